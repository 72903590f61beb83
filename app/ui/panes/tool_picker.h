#pragma once
// CTN5ToolPicker: the floating tool picker (155700) the menu bar's tool
// button and "Show Floating Tool Picker" open: every painting tool as a
// picture button of the tool bar's pictures (image list 120145, the move
// tool's left out), five to a row, the current tool's lit, and above them the
// preset area naming the current tool's preset in use, whose click opens the
// preset menu. A click on a button selects its tool; opened as the menu
// bar's pop-up the picker closes once a tool is chosen. Main thread only.
#include <cstdint>

#include "app/ui/command_table.h"
#include "app/ui/panes/pane.h"

class CTN3ToolPreset;
class CTxWidget;

namespace tool_picker {
inline constexpr int32_t kPaneId = 155700;
inline constexpr int32_t kPanelStateId = static_cast<int32_t>(0xFF003EADu);
inline constexpr int32_t kPresetArea = 155713;
inline constexpr int32_t kPresetLabel = 155714;
inline constexpr int32_t kShadedChild = 150206;
inline constexpr int32_t kCell = 155710;
inline constexpr char16_t kCellName[] = u"ToolPickerCell";
inline constexpr int32_t kToolPictures = 120145;
inline constexpr int32_t kLeftOutPicture = 120162;  // the move tool's
inline constexpr uint32_t kNoPresetText = 0xB2D060C1u;
inline constexpr int32_t kColumns = 5;
inline constexpr int32_t kMargin = 10;
inline constexpr int32_t kGap = 5;
// The preset area while the tool keeps no presets.
inline constexpr uint32_t kDimmedOpacity = 80;
}  // namespace tool_picker

class CTN5ToolPicker : public CTN5Pane {
 public:
  CTN5ToolPicker();
  ~CTN5ToolPicker() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnShadeChanged(int32_t shade) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;

  // Lights the buttons of the select command (-1: the current tool's); a
  // tool without a command changes nothing. 0.
  ResultCode HighlightTool(int32_t command, int32_t refresh);
  // The label names the preset (none: string 0xB2D060C1); from_tool without
  // a preset shows the current tool's preset in use, the area dimmed and
  // off for a tool without presets. 0.
  ResultCode UpdatePresetLabel(const CTN3ToolPreset* preset, int32_t refresh, int32_t from_tool);

  int32_t CountToolButtons() const { return tool_buttons_.count; }
  CTN3PushButton* ToolButtonAt(int32_t index) const {
    return index >= 0 && index < tool_buttons_.count ? tool_buttons_.data[index] : nullptr;
  }
  CTxWidget* GetPresetLabel() const { return preset_label_; }

 private:
  vCArray<CTN3PushButton*> tool_buttons_;  // in the controls
  CTxWidget* preset_label_ = nullptr;
};
