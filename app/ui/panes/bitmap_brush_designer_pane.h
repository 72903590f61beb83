#pragma once
// CTN5BitmapBrushDesignerPane: the settings panel of the bitmap brush. Its
// sections (chosen by tabs) hold sliders, toggles and a pop-up list, one a
// property of the brush; two buttons set its stamp bitmaps (from the brush
// bitmap picker, a file, inverted, reset or cleared); a test area is a scrap
// canvas to try strokes on; a swatch shows the paint colour and a readout the
// brush size, which a drag left or right or a typed number changes. The
// settings the brush had when the pane opened are kept: OK keeps the new
// ones (and a recording script hears of them), every other close gives the
// brush its old settings back. Main thread only.
#include <cstdint>

#include "app/document/scrap_canvas.h"
#include "app/ui/panes/pane.h"
#include "framework/core/array.h"

class CToolBase;
class CTextList;
class CTN3ToolPreset;
class vCFRef;
class vCMemFile;

namespace bitmap_brush_designer {
inline constexpr int32_t kPaneId = 155500;
inline constexpr int32_t kToolId = 4925;
inline constexpr int32_t kTestArea = 155501;
inline constexpr int32_t kPresetSection = 155502;
inline constexpr int32_t kTabs = 155504;
inline constexpr int32_t kSectionHost = 155505;
inline constexpr int32_t kHint = 155506;
inline constexpr int32_t kTabTexts = 155511;
inline constexpr int32_t kTabImages = 155510;
inline constexpr int32_t kClearButton = 155515;
inline constexpr int32_t kSwatch = 155516;
inline constexpr int32_t kSwatchColour = 155517;
inline constexpr int32_t kSizeReadout = 155518;
inline constexpr int32_t kFirstSection = 155520;
inline constexpr int32_t kBitmapGroup = 155531;
inline constexpr int32_t kFirstBitmapButton = 155533;
inline constexpr int32_t kSecondBitmapButton = 155534;
inline constexpr int32_t kBitmapImageChild = 155337;
inline constexpr int32_t kBitmapPicture = 155338;
inline constexpr int32_t kBitmapLabel = 155336;
inline constexpr int32_t kExplanation = 155563;
inline constexpr int32_t kPresetBar = 150203;
inline constexpr int32_t kPresetName = 150205;
inline constexpr int32_t kPresetPicture = 150204;
inline constexpr int32_t kPresetMenu = 100019;
// The bitmap brush's place among the tools (its select-tool command).
inline constexpr int32_t kToolIndex = 25;
inline constexpr int32_t kResetToolEntry = static_cast<int32_t>(0xB2DFA071u);
// The bitmap buttons' menus (also the picker's slot of each bitmap).
inline constexpr int32_t kFirstBitmapMenu = 155518;
inline constexpr int32_t kSecondBitmapMenu = 155519;
inline constexpr int32_t kBrushBitmapPicker = 155750;
// CTN3AddPresetDialog: saves the settings of the tool its show record names
// as a new preset of the tool.
inline constexpr int32_t kAddPresetDialog = 128200;
inline constexpr int32_t kCreatePresetEntry = static_cast<int32_t>(0xB2DFA11Fu);
// The property controls: their ids from the first, the toggle that decides
// which colour controls work, and the second bitmap's sliders.
inline constexpr int32_t kFirstPropertyControl = 155521;
inline constexpr int32_t kColourImageToggle = 155582;
inline constexpr uint32_t kColourImageProperty = 0xB2D06082u;
inline constexpr int32_t kFirstTextureSlider = 155527;
inline constexpr int32_t kLastTextureSlider = 155530;
// The size prompt's purpose and the readout's texts.
inline constexpr int32_t kSizePromptTitle = static_cast<int32_t>(0xB2D05E80u);
inline constexpr int32_t kPurposeKey = static_cast<int32_t>(0xB2DFA225u);
// A press on the swatch held this long is a hold, not a click.
inline constexpr uint32_t kHoldMilliseconds = 200;

// The tool property the control edits (a string id, which may read as a
// negative number); -1 for a control without one.
int32_t PropertyForControl(int32_t control_id);
// Whether the control is active for the colour image toggle's value: 155583
// and 155584 at 1.0, 155581 at 0.0, 155585 and 155586 at anything but 0.0;
// other controls are not decided by it (true).
bool ActiveForColourImage(int32_t control_id, float value);
// The typed size: an integer clamped to 0..500, as a tool size of n / 100.
// False for a text that is no integer.
bool SizeFromText(const vCString& text, float* size);
// A press on the swatch lasting this long opens the floating colour.
inline bool IsSwatchHold(uint32_t held_milliseconds) { return held_milliseconds >= kHoldMilliseconds; }

// The size readout's drag: nothing within 3 units of the press; past them
// every 2 units change the size by 0.01 from where the drag started, the
// size kept to 0 .. 1.
class CSizeDrag {
 public:
  CSizeDrag(float start_size, int32_t start_x) : start_size_(start_size), start_x_(start_x) {}
  // The size for the pointer at x; false while no drag has started or the
  // pointer has not moved since.
  bool Move(int32_t x, float* size);
  bool Dragging() const { return dragging_; }

 private:
  float start_size_;
  int32_t start_x_;
  int32_t reference_ = 0;
  int32_t last_x_ = 0;
  bool dragging_ = false;
};
}  // namespace bitmap_brush_designer

class CTN5BitmapBrushDesignerPane : public CTN5Pane, public CScrapCanvasOwner {
 public:
  CTN5BitmapBrushDesignerPane();
  ~CTN5BitmapBrushDesignerPane() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The bitmap pictures white on the dark shade, black on the light one.
  ResultCode OnShadeChanged(int32_t shade) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDismissed(int64_t result) override;
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  // The picked file as the first (155518) or second (155519) bitmap.
  virtual ResultCode SetBitmapFromPicker(const vCFRef* file, int32_t slot);

  ResultCode ShowSection(int32_t section_id, int32_t redraw);
  // The tool's values into the controls (one control, or those of a
  // section, or all); 6 without the tool.
  ResultCode SyncControls(int32_t control_id, int32_t redraw, int32_t section_id);
  ResultCode UpdateSizeText(float size, int32_t redraw);
  ResultCode SetColourSwatch(const uint32_t* colour, int32_t redraw);
  void SetToolProperty(uint32_t property, float value);
  // The preset bar's name and picture: of the preset given, else of the
  // brush's current preset; without one "No Preset" and the brush's own
  // picture.
  ResultCode ShowPresetInfo(const CTN3ToolPreset* given = nullptr);

  // The test canvas's picture shows in the test area.
  void OnScrapChanged(const Rect& rect) override;
  // A stroke of the brush on the test canvas while the button is held.
  ResultCode PaintTestStroke(Point from);

  CToolBase* GetTool() const { return tool_; }
  CScrapCanvas* GetTestCanvas() const { return test_canvas_; }
  int32_t GetPickerSlot() const { return picker_slot_; }

 private:
  ResultCode BuildSectionControls(CWidget* section);
  void ApplyColourImageState(float value);
  void SetControlActive(int32_t control_id, bool active);
  void RefreshBitmapButton(int32_t button_id);
  ResultCode DragSize(CTN3Control* control);
  ResultCode HoldSwatch(CTN3Control* control);
  void AskForSize();
  void PopUpList(int32_t list_id, CWidget* anchor, int32_t x, int32_t y);
  void MakeTestCanvas();
  void ShowPresetMenu(CWidget* bar);

  CToolBase* tool_ = nullptr;
  CScrapCanvas* test_canvas_ = nullptr;  // owned
  vCMemFile* snapshot_ = nullptr;        // owned
  int32_t picker_slot_ = bitmap_brush_designer::kFirstBitmapMenu;
  CWidget* preset_section_ = nullptr;
  CWidget* test_area_ = nullptr;
  CWidget* test_hint_ = nullptr;
  vCArray<CWidget*> sections_;
  CTextList* preset_menu_ = nullptr;  // owned
  // While the preset menu the pane opened is up: its sub-menus' choices are
  // presets of the brush.
  int32_t preset_menu_open_ = 0;
};
