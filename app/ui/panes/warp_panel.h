#pragma once
// CTN5WarpToolPanel: the dialog of a warp of the current layer (156000),
// which "Show Warp Panel" opens. While it is open the warp tool is the
// current tool: the painter pushes the layer's paint about on the canvas,
// sets the tool's size, hardness, move, expand and swirl and its restore
// switch with the panel's sliders and toggle, and picks warp presets from
// the preset area. OK applies the warp as one undo step, Cancel (or Escape)
// gives the layer its paint back; either way the tool of before is current
// again. A hidden or locked layer is refused with the window's notice, and a
// text or sticker layer is first offered to be made a paint layer. Main
// thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"

class CTN3ToolPreset;
class CTextList;
class CToolBase;

namespace warp_panel {
inline constexpr int32_t kPaneId = 156000;
inline constexpr int32_t kPanelStateId = static_cast<int32_t>(0xFF003EAEu);
// The controls and the tool property each sets.
inline constexpr int32_t kSizeSlider = 156010;
inline constexpr int32_t kPressureSlider = 156011;
inline constexpr int32_t kHardnessSlider = 156012;
inline constexpr int32_t kSpareSlider = 156013;  // shows, sets nothing
inline constexpr int32_t kMoveSlider = 156014;
inline constexpr int32_t kExpandSlider = 156015;
inline constexpr int32_t kSwirlSlider = 156016;
inline constexpr int32_t kRestoreToggle = 156018;
inline constexpr int32_t kPresetArea = 150203;
inline constexpr int32_t kPresetPicture = 150204;
inline constexpr int32_t kPresetName = 150205;
inline constexpr int32_t kShadedChild = 150206;
inline constexpr uint32_t kRestoreProperty = 150176;
// The question whether to make a text or sticker layer a paint layer.
inline constexpr int32_t kRasteriseQuestion = static_cast<int32_t>(0xB2D05FEDu);
inline constexpr uint32_t kRasteriseText = 0xB2D05FEEu;
inline constexpr uint32_t kShowWarpPanel = 0xB2DFA0B9u;
inline constexpr uint32_t kNoPresetText = 0xB2D060C1u;

// A control's row: its tool property (0: none), whether its slider runs
// from -100 to 100 about its middle, and its label's string (0: none).
struct WarpControl {
  int32_t control;
  uint32_t property;
  int32_t centred;
  uint32_t label;
};
// The row of the control, or null.
const WarpControl* FindWarpControl(int32_t control);
// What the control sends the tool for a slider position or toggle value.
float WarpValueOf(const WarpControl& row, float position);
}  // namespace warp_panel

class CTN5WarpToolPanel : public CTN5Pane {
 public:
  CTN5WarpToolPanel();
  ~CTN5WarpToolPanel() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // Refuses the show (2) for no layer, a hidden or locked one and one to be
  // made a paint layer first; else the warp tool becomes current. 0.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDismiss(int32_t animate, int32_t refresh, int64_t result) override;
  ResultCode OnDismissed(int64_t result) override;
  ResultCode OnEndRequest(int64_t result) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  // The controls (-1: all, else the one of the id) take the tool's values.
  ResultCode SyncFromTool(int32_t control_id, int32_t refresh);
  void EnableDetailSliders(int32_t enable, int32_t refresh);
  // The preset area shows the preset (none: the string 0xB2D060C1); from
  // the tool without a preset, the warp tool's preset in use. 0.
  ResultCode UpdatePresetArea(const CTN3ToolPreset* preset, int32_t from_tool);

  CToolBase* GetWarpTool() const { return warp_tool_; }
  int32_t GetPreviousToolId() const { return previous_tool_id_; }

 private:
  int32_t previous_tool_id_ = -1;
  CToolBase* warp_tool_ = nullptr;
  CTextList* preset_menu_ = nullptr;  // owned
  CWidget* preset_area_ = nullptr;
};
