#pragma once
// What the fill tool asks of the subsystems above the tools: the script
// manager's record of an interrupted fill, the backbone's current gradient
// (kept by the gradient manager), the backbone's fill texture (kept by the
// texture-fill manager), and the UI manager's pop-up menus and file
// locations.
//
// The application registers one CFillToolServices when it starts. With none
// registered the fill runs as in a program without those subsystems: no
// script records or replays an interruption, there is no current gradient
// and no fill texture (gradient and texture fills paint nothing, and the
// settings record carries neither), and the texture menu and the file
// location answer as cancelled.
#include <cstdint>

#include "framework/core/result_codes.h"

class CCanvas;
class CImage;
class CImageBase;
class CTextList;
class vCCmdTarget;
class vCFRef;
class vCStream;
class vCString;
struct ColourRecord;

// What a playing script recorded about an interrupted fill.
struct FillInterruption {
  int32_t count = 0;          // the seeds taken before the interruption; 0 for none
  float rate = 0.0f;          // the animation rate of that fill, 0..1
  int32_t replayRate = 0;     // playback was started with the switch that replays the animation
};

class CFillToolServices {
 public:
  // ---- scripts of the canvas's document ----
  // While it records: the line "\tFill Interrupted Count: " count
  // "\tRate: " rate ("%g").
  virtual ResultCode WriteFillInterrupted(CCanvas* /*canvas*/, int32_t /*count*/, float /*rate*/) {
    return kResultSuccess;
  }
  // While it plays: what the script recorded for the fill being replayed;
  // count 0 otherwise.
  virtual FillInterruption GetFillInterruption(CCanvas* /*canvas*/) { return FillInterruption{}; }

  // ---- the backbone's current gradient ----
  // The address the gradient messages carry (0xFF001192); null without one.
  virtual void* GetCurrentGradient() { return nullptr; }
  // The colour at t (clamped to 0..1; reverse reads 1 - t), channels and
  // alpha 0..1; 0 without a gradient, else 1.
  virtual int32_t GradientColourAt(float /*t*/, int32_t /*reverse*/, ColourRecord* /*out*/) { return 0; }
  // The gradient's float parameter, which a new gradient sets to 1.0.
  virtual float GetGradientParameter() { return 1.0f; }
  virtual void SetGradientParameter(float /*value*/) {}
  // A new, empty gradient becomes the current one (0xFF001193).
  virtual void ResetCurrentGradient() {}
  // Chunk 0xFF004383 with the current gradient; nothing without one.
  virtual ResultCode WriteCurrentGradientChunk(vCStream* /*stream*/) { return kResultSuccess; }
  // The current gradient read from a chunk's payload of size bytes.
  virtual ResultCode ReadCurrentGradient(vCStream* /*stream*/, int64_t /*size*/) { return kResultSuccess; }

  // ---- the backbone's fill texture ----
  // The texture's image; null without one.
  virtual CImage* GetFillTexture() { return nullptr; }
  // The texture's Gaussian pyramid level for a scale below 0.5; null when
  // there is none.
  virtual CImageBase* GetFillTextureLevel(double /*scale*/) { return nullptr; }
  // A cleared texture record loaded from the open file at its position,
  // named, and handed to the backbone (0xFF001196), which takes it as the
  // fill texture.
  virtual ResultCode LoadFillTexture(vCStream* /*file*/, const vCString& /*name*/) { return kResultSuccess; }
  // Chunk 0xFF004480 with the current texture; nothing without one.
  virtual ResultCode WriteFillTextureChunk(vCStream* /*stream*/) { return kResultSuccess; }
  // The texture record read from a chunk's payload of size bytes, and the
  // pyramid rebuilt from its image.
  virtual ResultCode ReadFillTexture(vCStream* /*stream*/, int64_t /*size*/) { return kResultSuccess; }

  // ---- the UI manager ----
  // The file of a location id, asking the user when ask is set: 0 with the
  // file, 2 when the user cancels, else a failure.
  virtual ResultCode ResolveFileLocation(uint32_t /*location*/, int32_t /*ask*/, vCFRef* /*out*/) {
    return kResultHandled;
  }
  // Shows the items as a pop-up menu of the id; the choice comes back to the
  // target as 0xFF001135 (menu id, item).
  virtual ResultCode ShowPopupMenu(CTextList* /*items*/, int32_t /*menuId*/, vCCmdTarget* /*target*/) {
    return kResultSuccess;
  }

 protected:
  ~CFillToolServices() = default;
};

// Never null: the answers of a program without those subsystems until the
// application registers its own (and after it unregisters with null).
CFillToolServices* GetFillToolServices();
void SetFillToolServices(CFillToolServices* services);
