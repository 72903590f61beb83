#pragma once
// CTN3PodToolPicker: the pane the tool pod opens (109200), docked in the
// bottom-left corner of the pod container in place of the tool pod, or
// floating in a window of its own (its title's menu, pod_picker_docking.h).
// Twenty cells, each the picture of its tool, select their tools through the
// command dispatch and name them in their tips; the cell of the current tool
// (and the one under the pointer) glows behind its picture, which keeps its
// colours. A size label shows the tool size, and the preview
// area shows a sample stroke of the current tool (a proxy canvas) and
// changes the size by a horizontal drag (0.01 for every two pixels) or,
// clicked, asks for a typed size in percent (up to 500). Main thread only.
#include <cstdint>

#include "app/ui/command_table.h"
#include "app/ui/panes/pane.h"
#include "app/ui/pods/pod_geometry.h"

class CProxyCanvas;
class CToolPreviewView;

namespace tool_picker_id {
inline constexpr int32_t kBackground = 109201;
inline constexpr int32_t kTitle = 109205;
inline constexpr int32_t kPreview = 109210;
inline constexpr int32_t kSizeLabel = 109212;
inline constexpr int32_t kCellControl = 109260;
inline constexpr int32_t kFirstCell = 109261;
inline constexpr int32_t kCells = 20;
// The widget's user-data entry that holds a cell's command.
inline constexpr int32_t kCommandSlot = 7;
}  // namespace tool_picker_id

// The select-tool command of cell i (0 to 19), kNoCommand outside them.
CommandId ToolPickerCellCommand(int32_t cell);
// The icon image of a select-tool command in the cells, 0 for none.
int32_t ToolPickerIconOf(CommandId command);

class CTN3PodToolPicker : public CTN5Pane {
 public:
  static constexpr uint32_t kPreviewBackground = 0xFF6070A0u;
  static constexpr uint32_t kSizePromptText = 0xB2D05E80u;
  static constexpr uint32_t kTitleText = 0xB2D05F17u;
  // The cells' highlight when the UI colour is too grey to show on them.
  static constexpr uint32_t kGreyUIColourHighlight = 0xFFD3FF4Cu;

  CTN3PodToolPicker();
  // The preview canvas goes before the pane's widgets.
  ~CTN3PodToolPicker() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The cells take the UI colour, or the standard highlight when the colour
  // is nearly grey; the other controls the colour itself. 3.
  ResultCode OnUIState(const void* ui_state) override;
  // The background and the title follow the light or dark interface.
  ResultCode OnShadeChanged(int32_t shade) override;
  // A reload resets every control's look, and the current tool's cell is lit
  // again after it. 3.
  ResultCode OnRefresh() override;
  // The current tool to the preview, its cell lit, its size, its stroke.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnControlNotice(CTN3Control* control, int64_t parameter) override;
  ResultCode OnClosed() override;

  // Lights the cell of the tool (-1: the current tool).
  ResultCode SelectCell(int32_t tool_id, int32_t redraw);
  // The preview's sample stroke again (mode 1 shows it at once), while the
  // pane shows or when forced.
  ResultCode RefreshPreview(int32_t mode, int32_t force);
  // The label shows the size (-1.0: asked of the backbone).
  ResultCode UpdateSizeLabel(float size);
  // The size drag on the preview while the mouse button is held.
  ResultCode DragSize();
  // The same from touch and pen phases (0 begin, 1 move, 2 end).
  ResultCode DragSizePhase(int32_t x, int32_t phase);
  // A typed size in percent.
  ResultCode TypedSize(const vCString& text);

  CWidget* GetPreview() const { return preview_; }
  CProxyCanvas* GetPreviewCanvas() const { return preview_canvas_; }
  CWidget* GetSizeLabel() const { return size_label_; }
  // The cell lit now, -1 for none.
  int32_t LitCell() const;

 private:
  // The proxy canvas bound to the preview; none when it cannot be made.
  void MakePreviewCanvas();
  void DeletePreviewCanvas();
  // The current tool to the preview canvas, its cell and its size.
  void ShowCurrentTool();
  bool ToolHasSize();
  // Sends the size to the tool and tells the pods.
  ResultCode SendSize(float size);
  ResultCode OpenSizePrompt();

  CWidget* preview_ = nullptr;
  CProxyCanvas* preview_canvas_ = nullptr;   // owned
  CToolPreviewView* preview_view_ = nullptr;  // owned
  CWidget* size_label_ = nullptr;
  pods::PreviewSizeDrag drag_;
  int32_t phase_active_ = 0;
};
