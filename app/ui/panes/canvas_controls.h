#pragma once
// CTN4CanvasControls (pane 150850, "Toggle Canvas Pane"): the paper of a
// painting: its colour, opacity and reflectance, the lighting switch, the
// grain (a picture with a scale and a depth) and the pattern (a picture with
// an opacity and a scale), with a preview of the paper and the canvas preset
// menu.
//
// Two modes, by the pane's modal flag:
// - modeless (opened by itself): each change reaches the front canvas at
//   once (a slider's drag only once it ends, unless Shift is held);
// - modal (the new-painting dialog's): the pane edits a private copy of the
//   preset it was handed (SetPreset), changes nothing of the open painting,
//   and on OK hands the edited preset back to its owner (0xFF001159).
//
// The scales are kept 0..1 and shown as factors 0.5..4 through the
// quadratic scale curve; the depth is kept -1..1 and shown -100..100; the
// opacity is kept 0..255 and shown in percent.
//
// Main thread only.
#include <cstdint>

#include "app/layers/paper_settings.h"
#include "app/layers/surface_settings.h"
#include "app/ui/panes/pane.h"

class CImage;
class CProxyCanvas;
class CTN3CanvasPreset;
class CTN4PatternPicker;
class CToolPreviewView;
class vCFRef;

namespace canvas_controls {
inline constexpr int32_t kPaneId = 150850;
inline constexpr int32_t kPanelStateId = static_cast<int32_t>(0xFF003EA2u);
// The controls; each control id is its widget's id.
inline constexpr int32_t kPresetPicker = 150855;
inline constexpr int32_t kLighting = 150856;
inline constexpr int32_t kOpacity = 150857;
inline constexpr int32_t kReflect = 150858;
inline constexpr int32_t kTabs = 150859;
inline constexpr int32_t kTabList = 150860;
inline constexpr int32_t kSwatch = 150861;
inline constexpr int32_t kSwatchColour = 150862;
inline constexpr int32_t kSwatchShade = 150863;
inline constexpr int32_t kGrainSection = 150865;
inline constexpr int32_t kGrainPicker = 150866;
inline constexpr int32_t kGrainScale = 150869;
inline constexpr int32_t kGrainDepth = 150870;
inline constexpr int32_t kPatternSection = 150875;
inline constexpr int32_t kPatternPicker = 150876;
inline constexpr int32_t kPatternOpacity = 150880;
inline constexpr int32_t kPatternScale = 150881;
inline constexpr int32_t kPresetMenu = 150882;
// The preset menu's entries.
inline constexpr int64_t kCanvasColourItem = 0xB2D05F86;
inline constexpr int64_t kCopyItem = 0xB2D05F87;
inline constexpr int64_t kForgetItem = 0xB2D05F88;
inline constexpr int64_t kPresetPaneItem = 0xB2D05F9F;
inline constexpr int64_t kAddToCategoryItem = 0xB2D060EF;
inline constexpr int64_t kPasteItem = 0xB2D0610A;
// The pane of canvas presets a menu entry opens.
inline constexpr int32_t kCanvasPresetPaneId = 124400;
inline constexpr int32_t kGrainPaneId = 124500;
inline constexpr int32_t kPatternPaneId = 150950;
// Messages.
inline constexpr uint32_t kPaperSettings = 0xFF001006u;      // PaperSettings, layer index -1
inline constexpr uint32_t kGrainInUse = 0xFF00100Au;         // ask: a CImage8*
inline constexpr uint32_t kSurfaceSettings = 0xFF00119Bu;    // a SurfaceSettings
inline constexpr uint32_t kPatternChanged = 0xFF00119Cu;     // set with null: no pattern
inline constexpr uint32_t kPatternScaleSet = 0xFF00119Du;    // a float 0..1
inline constexpr uint32_t kPatternOpacitySet = 0xFF00119Fu;  // a float 0..1
inline constexpr uint32_t kCanvasOwnColour = 0xFF00115Du;    // ask: a uint32
inline constexpr uint32_t kPresetNameCleared = 0xFF00115Eu;
inline constexpr uint32_t kLightingChanged = 0xFF0010CAu;
inline constexpr uint32_t kColourFromPicker = 0xFF00111Fu;   // a ColourRecord, the target as sender
inline constexpr uint32_t kColourChosen = 0xFF001167u;       // a ColourRecord
inline constexpr uint32_t kPresetEdited = 0xFF001159u;       // to the owner: the edited preset
inline constexpr uint32_t kCategoryFile = 0xFF00106Au;       // the add-to-category dialog's answer
inline constexpr int32_t kAddToCategorySetupId = static_cast<int32_t>(0xB2D060EFu);
// The sample stroke's colour.
inline constexpr uint32_t kSampleColour = 0xFF6060FFu;
}  // namespace canvas_controls

class CTN4CanvasControls : public CTN5Pane {
 public:
  CTN4CanvasControls();
  ~CTN4CanvasControls() override;

  // The controls, the previews and the preview canvas: 24 without the
  // preset picker, a picker's picture or a preview's image.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The canvas's notices, colour replies, the pickers' requests and the
  // chosen presets and files.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // OK hands the owner the edited preset (null when modeless).
  ResultCode OnDismissed(int64_t result) override;
  // A press held 500 ms on the colour swatch floats a colour picker.
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  // A click on the colour swatch opens the precise colour picker.
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  // The preset menu (2 for each of its entries, 0 for a failed paste).
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  // Modal only: a private copy of the preset becomes what the pane edits.
  // 6 when the copy cannot be made.
  ResultCode SetPreset(const CTN3CanvasPreset* preset);
  // Every control (or the one of the id; -1 all) shows the settings.
  void SyncControls(int32_t control_id, int32_t redraw);
  void RenderPaperPreview(PaperSettings* settings, int32_t redraw);
  void UpdateGrainPreview(PaperSettings* settings);
  void UpdatePatternPreview(SurfaceSettings* surface, int32_t redraw);
  void SelectSection(int32_t section_id, int32_t flags);
  void ClearPresetCaption();
  void UpdatePresetCaption();
  ResultCode ApplyChosenPreset(const vCFRef* file);
  ResultCode LoadGrainFile();
  ResultCode LoadPatternFile();

  // The settings the pane edits now: the private preset's (modal), else the
  // canvas's as read now; null while modal without a preset.
  PaperSettings* CurrentSettings();
  SurfaceSettings* CurrentSurface();
  CTN3CanvasPreset* GetPrivatePreset() const { return private_preset_; }
  int32_t GetSection() const { return section_; }
  // Modal only: the canvas preset pane the pane keeps as its own picker.
  CTN5Pane* GetPresetPicker() const { return preset_picker_; }

 private:
  // A slider's factor of its position, and the position of a factor.
  static float SliderValue(const CTN3Control* slider, float position);
  void SetPosition(int32_t control_id, float position);
  // The sliders' keyboard order for the section shown.
  void LinkSliders();
  void ApplyPaper(PaperSettings* settings);
  ResultCode PasteCopiedPreset();
  ResultCode CopyCanvasPreset();
  void MakePreviewCanvas(CWidget* picture);
  void DeletePreviewCanvas();
  // The canvas preset pane: modeless, the program's browser, whose click
  // applies a preset to the painting; modal, a picker of the pane's own
  // (made on first use) that only answers with the preset chosen.
  void OpenPresetPane();

  int32_t section_ = -1;
  CImage* paper_preview_ = nullptr;    // owned
  CImage* grain_preview_ = nullptr;    // owned
  CImage* pattern_preview_ = nullptr;  // owned
  CProxyCanvas* preview_canvas_ = nullptr;    // owned
  CTN3CanvasPreset* private_preset_ = nullptr;  // owned
  CTN5Pane* preset_picker_ = nullptr;           // owned
  // The canvas's settings as last read, in modeless mode.
  PaperSettings canvas_paper_;
  SurfaceSettings canvas_surface_;
};
