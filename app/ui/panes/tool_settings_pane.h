#pragma once
// CTN3ToolSettingsPane (pane 150200, "Toggle Settings Panel", the Settings
// pod): the settings of the current tool as a stack of controls, one per
// property the tool lists (0xFF001075), in the tool's order. It keeps no
// settings of its own: each rebuild asks the tool for its list, makes the
// control each property's kind calls for, fills it with the tool's value
// (0xFF001076 asked) and from then on writes every change the user makes to
// the tool (0xFF001076 set, then 0xFF00105A so that the tool pod follows).
// Values the tool takes from elsewhere (a command, a script, the text being
// edited) reach the controls of their property as they change.
//
// Kinds and controls (the layout each control's widget is made from):
//   0, 5   slider (150320), the row less the margins; 0..1 in percent, but
//          0xB2D05E93 0.2..4.0 and 150192 0..50 in its own unit
//   2      toggle (150300)                      3   push button (130300)
//   4      grid of pictures (150840); 12 tabs (150810); either becomes a
//          pop-up list when its text list has more than 6 entries
//   7      pop-up list (130425)                 8   font size (130560)
//   9      sticker-sheet list (130570)          10  gradient strip (150240)
//   11     pattern picker (150821)              13  font button (130300)
//   14     separator (155003; two in a row show one)
//   15     colour sample (156500)               16  fill-border sample (156500)
//   6 (every tool's size, which the tool pod shows) and any other kind:
//   no control.
// Each control stands centred in a row widget named "TN3P_Shaded" as wide as
// the content, 10 pixels under the one before; the pane's height follows the
// stack. A tool without settings shows the notice 150201 instead.
//
// The header strip (150203: the picture 150204, the title 150205) names the
// tool preset in use, or says that no preset is, and opens the preset menu.
// With the fill tool the pane keeps its gradient strip, pattern picker and
// border sample in step with the program's gradient, pattern and border
// colour.
//
// The controls are rebuilt from scratch when the tool, the painting or the
// tool's settings as a whole change; when the tool reports that its list
// changed shape because of a control in use (0xFF00107A with the property),
// that control is kept alive and in its place while the others are rebuilt.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"

class CToolProperty;
class CTN2Control;

class CTN3ToolSettingsPane : public CTN5Pane {
 public:
  static constexpr int32_t kPaneId = 150200;
  static constexpr int32_t kNoSettingsId = 150201;
  static constexpr int32_t kHeaderId = 150203;
  static constexpr int32_t kHeaderPictureId = 150204;
  static constexpr int32_t kHeaderTitleId = 150205;
  static constexpr int32_t kHeaderShadeId = 150206;
  static constexpr int32_t kPanelStateKey = static_cast<int32_t>(0xFF003E86u);
  static constexpr int32_t kOptionsMenu = 100029;
  static constexpr int32_t kMargin = 10;
  static constexpr int32_t kRowGap = 10;
  static constexpr uint32_t kNoPresetTitle = 0xB2D060C1u;
  static constexpr float kTitleSize = 16.0f;
  static constexpr float kSmallestTitleSize = 10.0f;
  // More entries than this make a grid or tab choice a pop-up list.
  static constexpr int32_t kMostShownChoices = 6;
  // The row widgets' name.
  static constexpr const char16_t* kRowName = u"TN3P_Shaded";

  CTN3ToolSettingsPane();
  ~CTN3ToolSettingsPane() override;

  // The header's button. 0.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The header, then the controls of the current tool.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode Rebuild() override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnUIState(const void* ui_state) override;
  ResultCode OnShadeChanged(int32_t shade) override;
  // The fill tool's extras, now that the pane shows.
  ResultCode OnShown() override;
  ResultCode OnFadeFinished() override;
  // At the pointer (2).
  ResultCode GetPlacement(CTN5PanePositioner* positioner) override;
  // The header's press opens the preset menu (2).
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnControlRightClicked(CTN3Control* control, Point point) override;
  // The settings menu at the options button.
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;

  // The stack from the current tool's list; store goes to the final resize.
  ResultCode RebuildControls(int32_t store);
  // The stack rebuilt around the control of the property, which stays as it
  // is (0: a plain rebuild). A control whose property the new list lacks
  // goes with its row.
  ResultCode RebuildKeeping(uint32_t property_id);
  // The property's control in a new row, filled with the tool's value: its
  // widget, or null for a kind without a control or a failure.
  CWidget* CreatePropertyControl(CToolProperty* property);
  // Deletes every property control and its row.
  void DestroyPropertyControls();
  // The header for the preset (none: the tool's own), redrawn when asked;
  // with reopen the tool's current preset is read again. With a tool given,
  // only when it is the current tool.
  void UpdateHeader(vCCmdTarget* preset, int32_t redraw, int32_t reopen, vCCmdTarget* tool);
  // The fill tool's gradient strip, pattern picker and border sample from
  // the program's state; nothing while the pane is hidden.
  void UpdateFillExtras(int32_t redraw);

  int32_t GetPropertyControlCount() const { return propertyControls.count; }
  CTN2Control* GetPropertyControl(int32_t index) const;
  // The first property control of the id, or null.
  CTN2Control* FindPropertyControl(uint32_t property_id) const;
  CWidget* GetHeader() const { return header; }

  // ---- fields, after the pane base's ----
  vCArray<CTN2Control*> propertyControls;  // owned, in the list's order
  CWidget* header = nullptr;               // the content's child; not owned
  int32_t margin = kMargin;

 private:
  // The tool's answer to a value or colour written from a control.
  ResultCode WriteValue(uint32_t property_id, float value);
  ResultCode WriteColour(uint32_t property_id, uint32_t colour);
  int32_t CurrentToolId();
  // The menu of the tool's presets at the header's top-right corner.
  void ShowPresetMenu();
};
