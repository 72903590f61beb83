#pragma once
// CTN3NewFile (pane 2000, "File New" and Ctrl+N): the modal dialog that
// starts a new painting: its size (in pixels or a unit at a resolution, the
// size presets), its canvas preset (paper colour and grain, the pattern),
// shown as a paper sample and edited in the canvas controls pane, and a
// source picture whose pixels the painting starts from. It opens at the
// front painting's size, or at the size of a picture on the clipboard.
//
// OK asks the backbone for the painting (0xFF001204 with its CProjectInfo);
// cancel puts the front painting's unsaved-changes flag back as it was when
// the dialog opened, since editing the paper may have touched it.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/path.h"

class CImage;
class CProxyCanvas;
class CTN3CanvasPreset;
class CTN4CanvasControls;
class CTN4XYMeasure;

namespace new_file {
inline constexpr int32_t kPaneId = 2000;
inline constexpr int32_t kMeasure = 102009;
inline constexpr int32_t kBelowMeasure = 102010;
inline constexpr int32_t kGroup = 2001;
inline constexpr int32_t kPaperPreview = 2012;
inline constexpr int32_t kSourcePreview = 2013;
inline constexpr int32_t kPresetButton = 2014;
inline constexpr int32_t kSourceButton = 2015;
inline constexpr int32_t kNoSourceText = 2016;
inline constexpr int32_t kPaperLabel = 2010;
inline constexpr int32_t kSourceLabel = 2011;
inline constexpr int32_t kBottomSpace = 102035;
inline constexpr int32_t kSourceMenu = 2017;
inline constexpr int32_t kPresetMenu = 2018;
inline constexpr int64_t kChooseSourceItem = 0xB2D05F9D;
inline constexpr int64_t kClearSourceItem = 0xB2D05F9E;
inline constexpr int64_t kCanvasControlsItem = 150850;
inline constexpr uint32_t kNewPainting = 0xFF001204u;
inline constexpr uint32_t kModifiedWord = 0xFF00000Eu;
inline constexpr uint32_t kFrontPainting = 0xFF000005u;
inline constexpr uint32_t kReleaseStencils = 0xFF0010A4u;
inline constexpr int32_t kMinimumSide = 50;
inline constexpr int32_t kMaximumSide = 32000;
inline constexpr uint32_t kPreviewBackground = 0xFF6070A0u;
inline constexpr uint32_t kSampleColour = 0xFF6060FFu;
}  // namespace new_file

class CTN3NewFile : public CTN5Pane {
 public:
  CTN3NewFile();
  ~CTN3NewFile() override;

  // The size entry at the front painting's size (or the clipboard
  // picture's) and the paper and source rows: 24 without a front painting.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The unsaved-changes flag kept, the preset (the one the canvas preset
  // manager keeps, else the front canvas's paper), the paper sample, no
  // source picture.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // The typed size committed; the canvas controls pane goes.
  ResultCode OnDismiss(int32_t animate, int32_t refresh, int64_t result) override;
  ResultCode OnDismissed(int64_t result) override;
  // OK makes the painting; any other close puts the flag back.
  ResultCode OnClosed() override;
  // The width field takes the keyboard with its text selected.
  ResultCode OnShown() override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  // Kept for a pane deriving from this one; does nothing.
  virtual ResultCode Reserved();
  // A copy of the preset becomes the dialog's; the sample follows. 0.
  virtual ResultCode SetCanvasPreset(const CTN3CanvasPreset* preset);
  // The preset file is read into the dialog's preset; a failure is shown.
  // 24 when the preset cannot be made, else 0.
  virtual ResultCode LoadCanvasPresetFile(const vCFRef* file);

  void UpdatePaperPreview(int32_t redraw);
  void OpenCanvasControls();
  void ChooseSourceImage();
  void ClearSourceImage(int32_t redraw);
  void ShowSourceImage(CImage* image, int32_t redraw);

  CTN4XYMeasure* GetMeasure() const { return measure_; }
  CTN3CanvasPreset* GetCanvasPreset() const { return preset_; }
  CTN4CanvasControls* GetCanvasControls() const { return canvas_controls_; }
  const vCFRef* GetSourceFile() const { return source_; }
  Point GetSourceSize() const { return {source_width_, source_height_}; }
  int32_t GetSavedModified() const { return saved_modified_; }

 private:
  void DeleteCanvasControls();
  void DropSource();
  ResultCode MakePainting();

  int32_t saved_modified_ = 0;
  CTN3CanvasPreset* preset_ = nullptr;           // owned
  CProxyCanvas* preview_canvas_ = nullptr;       // owned
  CTN4CanvasControls* canvas_controls_ = nullptr;  // owned
  vCFRef* source_ = nullptr;                     // owned
  int32_t source_width_ = -1;
  int32_t source_height_ = -1;
  CTN4XYMeasure* measure_ = nullptr;             // one of the controls
  int64_t result_ = 0;
};
