#pragma once
// CTN5PerspectiveToolPanel (155200): the dialog in which the painter edits
// the front painting's perspective guides. Opening it makes the perspective
// tool current, shows the guides and keeps a snapshot of the perspective;
// Cancel puts the snapshot back, and closing it either way brings back the
// tool of before and the guides' visibility. Its controls choose the
// tool's mode, one or two vanishing points (asking first when the
// perspective's walls would go), the guides' opacity, colour, snapping, grid
// divisions and the selected wall's stretch, and its sets button saves,
// manages and applies the saved perspective sets and lays out the default
// set-ups. Every value is read from the document through the backbone; the
// colour, opacity and snapping go through the commands the guides pane
// runs, so that scripts record them. Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"

class CTextList;
class vCMemFile;

namespace perspective_panel {
inline constexpr int32_t kPaneId = 155200;
inline constexpr int32_t kPanelStateId = static_cast<int32_t>(0xFF003EAAu);
inline constexpr int32_t kModeGrid = 155210;
inline constexpr int32_t kControlsBox = 155230;
inline constexpr int32_t kOpacity = 155235;
inline constexpr int32_t kFirstDivisions = 155236;
inline constexpr int32_t kSecondDivisions = 155237;
inline constexpr int32_t kStretch = 155238;
inline constexpr int32_t kColour = 155239;
inline constexpr int32_t kFlipButton = 155240;
inline constexpr int32_t kSnap = 155241;
inline constexpr int32_t kPointTabs = 155242;
inline constexpr int32_t kSetsButton = 155228;
inline constexpr int32_t kSetsMenu = 155242;
inline constexpr int32_t kModeQuestion = static_cast<int32_t>(0xB2D06167u);
inline constexpr uint32_t kModeProperty = 0xB2D0607Fu;
inline constexpr int32_t kPerspectiveToolId = 4924;
// The divisions a slider's position stands for, 0 to 20.
int32_t DivisionsOf(float position);
// What 0xFF0011D7 is sent for a change to one (1) or two (2) vanishing
// points with their default walls; Shift held on the question's yes adds 2
// (the set-up without walls).
int32_t PointModeSetup(int32_t points, int32_t shift);
}  // namespace perspective_panel

class CTN5PerspectiveToolPanel : public CTN5Pane {
 public:
  CTN5PerspectiveToolPanel();
  ~CTN5PerspectiveToolPanel() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDismiss(int32_t animate, int32_t refresh, int64_t result) override;
  ResultCode OnDismissed(int64_t result) override;
  ResultCode OnEndRequest(int64_t result) override;
  // The colour held down floats the colour picker; a click opens the
  // precise one.
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  // The controls of the id (-1: all) take the document's values.
  void RefreshControls(int32_t control_id, int32_t redraw);
  // The sets button's menu as it opens, and the values it shows disabled.
  CTextList* BuildSetsMenu(vCArray<int32_t>* disabled);

  int32_t GetPreviousToolId() const { return previous_tool_id_; }
  int32_t GetPointMode() const { return point_mode_; }
  const vCMemFile* GetSnapshot() const { return snapshot_; }

 private:
  int32_t AskInt(uint32_t message);
  void Run(uint32_t command, const void* value);
  void SetControlValue(CTN3Control* control, float value);
  void EnableStretch(int32_t low, int32_t high, int32_t redraw);

  int32_t previous_tool_id_ = -1;
  int32_t saved_visibility_ = 1;
  int32_t point_mode_ = 1;
  vCMemFile* snapshot_ = nullptr;   // owned
  CTextList* sets_menu_ = nullptr;  // owned
};
