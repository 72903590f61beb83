#pragma once
// CTN3SwatchPane (pane 119001, "Toggle Swatch Panel"): the colour swatches
// of the swatch manager in two groups, the global swatches at the top and
// the painting's local ones below them under a header that folds them away.
// A click on a swatch makes its colour the current one (Alt held removes
// it, Ctrl held copies a global swatch into the painting's); the add cell
// at the end of each group and the add button add the current colour; a
// swatch dragged more than 4 pixels moves, within its group or into the
// other; a cell's menu deletes, renames (in list mode, in a field over the
// name) or copies it into the painting's swatches. The swatches show as a
// grid of patches, eight to a row, or as a list of named rows, as the UI
// manager's display mode says. The pane keeps no swatch of its own: every
// change goes to the swatch manager, and the cells follow its notices.
//
// Main thread only; the drag is a nested message pump.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"

class CTN3TextEdit;
class CTN3ScrollBar;
class CTN5BorderlessButton;
struct CTN3SwatchInfo;

namespace swatch_pane {
inline constexpr int32_t kPaneId = 119001;
inline constexpr int32_t kParts = 119003;
inline constexpr int32_t kAddButton = 119015;
inline constexpr int32_t kViewport = 119020;
inline constexpr int32_t kArea = 119021;
inline constexpr int32_t kScrollBar = 119022;
inline constexpr int32_t kNameField = 119045;
inline constexpr int32_t kHeader = 119010;
inline constexpr int32_t kHeaderBar = 150571;
inline constexpr int32_t kCells = 150572;
inline constexpr int32_t kHeaderTitle = 150573;
inline constexpr int32_t kHeaderIndicator = 150574;
inline constexpr int32_t kCell = 119030;
inline constexpr int32_t kPatch = 119031;
inline constexpr int32_t kName = 119032;
inline constexpr int32_t kSecondText = 119033;
inline constexpr int32_t kAddCell = 119052;
inline constexpr int32_t kGridIndicator = 119055;
inline constexpr int32_t kListIndicator = 119057;
inline constexpr int32_t kDragPreview = 119058;
inline constexpr int32_t kGlobalMenu = 119050;
inline constexpr int32_t kLocalMenu = 119051;
inline constexpr int32_t kPaneMenu = 100039;
inline constexpr int64_t kDeleteItem = 0xB2D05F1E;
inline constexpr int64_t kRenameItem = 0xB2D05F1F;
inline constexpr int64_t kCopyToLocalItem = 0xB2D060D7;
// Cells: the swatch id in slot 0, the group in slot 1; headers: the group
// in slot 1, the collapsed mark in slot 2.
inline constexpr int32_t kIdSlot = 0;
inline constexpr int32_t kGroupSlot = 1;
inline constexpr int32_t kCollapsedSlot = 2;
inline constexpr int32_t kGridCell = 22;
inline constexpr int32_t kListCellHeight = 30;
inline constexpr int32_t kGridColumns = 8;

// Where the cells of a group go in grid mode (the add cell last), and the
// container's height.
struct GroupPlaces {
  vCArray<Point> places;
  int32_t height = 0;
};
void PlaceGroupCells(int32_t cells, int32_t list_mode, GroupPlaces* out);
}  // namespace swatch_pane

class CTN3SwatchPane : public CTN5Pane {
 public:
  CTN3SwatchPane();
  ~CTN3SwatchPane() override;

  // 22 without the parts' container; 24 without the viewport, the area or
  // the scroll bar.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnShadeChanged(int32_t shade) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // A press on a swatch cell that moves more than 4 pixels drags it.
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnControlRightPressed(CTN3Control* control, int64_t parameter) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;

  ResultCode RebuildSwatches();
  // The cells of the group laid out; 6 without its cell container.
  ResultCode LayoutGroup(int32_t group);
  void StackGroupHeaders();
  void ToggleGroupCollapsed(int32_t group);
  // A click on a cell (Alt and Ctrl as held).
  void ClickSwatch(CWidget* cell, int32_t alt, int32_t ctrl);
  void ClickAddCell(int32_t group);
  // The name field over the swatch's cell (list mode only); 22 without it.
  ResultCode BeginNameEdit(int32_t swatch_id);
  ResultCode EndNameEdit(int32_t keep);
  void ScrollCellIntoView(CWidget* cell);
  // The drop of a dragged swatch at a point of the swatch area: the target
  // group (-1: none) and index.
  void DropTarget(int32_t swatch_id, Point in_area, int32_t* group, int32_t* index, Point* indicator) const;
  void ShowCellMenu(CWidget* cell);

  CWidget* FindCell(int32_t swatch_id) const;
  CWidget* GetHeader(int32_t group) const { return group >= 0 && group < 2 ? headers_[group] : nullptr; }
  CWidget* GetAddCell(int32_t group) const;
  CWidget* GetArea() const { return area_; }
  CWidget* GetNameFieldWidget() const;
  int32_t GetEditingSwatch() const { return editing_; }
  int32_t ListMode() const;

 private:
  friend struct SwatchPaneHandlers;
  CWidget* MakeHeader(int32_t group);
  CWidget* AddSwatchCell(const CTN3SwatchInfo* swatch, int32_t group);
  void UpdateSwatchCell(const CTN3SwatchInfo* swatch, CWidget* cell);
  void RemoveCells(int32_t group, int32_t swatch_id);
  void DragSwatch(int32_t swatch_id, CWidget* cell);
  void UpdateScrollExtent();
  void RunCommand(const char16_t* name, CommandId id, int64_t param);

  CWidget* viewport_ = nullptr;
  CWidget* area_ = nullptr;
  CTN3ScrollBar* scroll_bar_ = nullptr;
  CTN3TextEdit* name_field_ = nullptr;
  vCArray<CTN5BorderlessButton*> cells_[2];  // owned
  CWidget* headers_[2] = {nullptr, nullptr};
  int32_t menu_swatch_ = -1;
  int32_t no_scroll_ = 0;
  int32_t own_copy_ = 0;
  int32_t editing_ = -1;
  int32_t pending_list_mode_ = -1;
};
