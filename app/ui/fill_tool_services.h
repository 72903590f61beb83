#pragma once
// CTN3FillToolServices: what the fill tool asks of the program, answered by
// the backbone's gradient manager and texture-fill manager and the UI
// manager's menus and file locations. The program makes one for its whole
// run; it registers itself while it lives.
//
// The script part keeps the least answers of CFillToolServices: no script
// manager records or replays an interrupted fill yet.
//
// Main thread only.
#include <cstdint>

#include "app/tools/painting/fill/fill_services.h"
#include "framework/core/cmd_target.h"

class CGradientManager;
class CTextureFillManager;

class CTN3FillToolServices final : public CFillToolServices {
 public:
  // textures: the manager to use; null for the backbone's, looked up at
  // each call since the backbone comes and goes within the program's run.
  // gradients: the same for the gradient manager.
  explicit CTN3FillToolServices(CTextureFillManager* textures = nullptr, CGradientManager* gradients = nullptr);
  ~CTN3FillToolServices();
  CTN3FillToolServices(const CTN3FillToolServices&) = delete;
  CTN3FillToolServices& operator=(const CTN3FillToolServices&) = delete;

  // The canvas's document's script: the line of a fill interrupted while it
  // records, what it recorded of the fill it plays.
  ResultCode WriteFillInterrupted(CCanvas* canvas, int32_t count, float rate) override;
  FillInterruption GetFillInterruption(CCanvas* canvas) override;

  void* GetCurrentGradient() override;
  int32_t GradientColourAt(float t, int32_t reverse, ColourRecord* out) override;
  float GetGradientParameter() override;
  void SetGradientParameter(float value) override;
  void ResetCurrentGradient() override;
  ResultCode WriteCurrentGradientChunk(vCStream* stream) override;
  ResultCode ReadCurrentGradient(vCStream* stream, int64_t size) override;

  CImage* GetFillTexture() override;
  CImageBase* GetFillTextureLevel(double scale) override;
  ResultCode LoadFillTexture(vCStream* file, const vCString& name) override;
  ResultCode WriteFillTextureChunk(vCStream* stream) override;
  ResultCode ReadFillTexture(vCStream* stream, int64_t size) override;

  ResultCode ResolveFileLocation(uint32_t location, int32_t ask, vCFRef* out) override;
  ResultCode ShowPopupMenu(CTextList* items, int32_t menuId, vCCmdTarget* target) override;

  // The menu manager hands a choice to its target with the menu's list as
  // sender and the item as parameter; the fill tool takes (menu id, item) as
  // its two parameters. The relay opens the menus and passes each choice on
  // in the tool's form.
  class MenuRelay : public vCCmdTarget {
   public:
    ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
    vCCmdTarget* target = nullptr;
    int32_t menuId = 0;
  };
  MenuRelay& GetMenuRelay() { return relay_; }

 private:
  CTextureFillManager* Textures() const;
  CGradientManager* Gradients() const;

  CTextureFillManager* textures_;
  CGradientManager* gradients_;
  MenuRelay relay_;
};
