#pragma once
// CTN4ToolboxPanel: the pane (150550) that shows the toolbox. One scrolling
// list of collapsible sections, one per item kind in the toolbox and one for
// the painting's local swatches, stacked in the order of their titles. An
// item section holds a cell per item (its preview and name) in its group's
// order; the swatch section holds a cell per local swatch and an add-swatch
// cell, as a list with names or a grid of chips by the UI manager's
// swatch-name setting.
//
// Clicking a cell uses the item (Alt removes it), clicking a swatch makes its
// colour current (Alt deletes it), clicking a header folds its section. A
// press that moves the pointer more than 4 pixels drags the item or swatch to
// another place in its group or set, the list scrolling while the pointer is
// held above or below it; a swatch's name is edited in a field over its
// cell. The panel follows the toolbox's and the swatch manager's notices,
// keeps the layer cells' previews in step with the painting and lights the
// preset cell of the preset last applied to the current tool.
//
// Main thread only.
#include <cstdint>
#include <functional>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"

class CBackdrop;
class CTN3Control;
class CTN3ScrollBar;
class CTN3TextEdit;
class CTN4Toolbox;
class CTN4ToolboxObject;
class CWidget;
struct CTN3SwatchInfo;

namespace toolbox_panel {
inline constexpr int32_t kPaneId = 150550;
inline constexpr int32_t kListFrame = 150551;
inline constexpr int32_t kList = 150552;
inline constexpr int32_t kScrollTrack = 150553;
inline constexpr int32_t kAddSwatchButton = 150556;
inline constexpr int32_t kSection = 150570;
inline constexpr int32_t kSectionHeader = 150571;
inline constexpr int32_t kSectionArea = 150572;
inline constexpr int32_t kSectionLabel = 150573;
inline constexpr int32_t kSectionArrow = 150574;
inline constexpr int32_t kItemCell = 150560;
inline constexpr int32_t kItemPicture = 150561;
inline constexpr int32_t kItemLabel = 150562;
inline constexpr int32_t kSwatchCell = 119030;
inline constexpr int32_t kSwatchChip = 119031;
inline constexpr int32_t kSwatchLabel = 119032;
inline constexpr int32_t kSwatchRow = 119033;
inline constexpr int32_t kAddSwatchCell = 119052;
inline constexpr int32_t kNameField = 119045;
inline constexpr int32_t kNameEntry = 130502;
inline constexpr int32_t kListMarker = 119057;
inline constexpr int32_t kGridMarker = 119055;
// The menus: the panel's own, and those of item cells.
inline constexpr int32_t kPaneMenu = 150557;
inline constexpr int32_t kCellMenu = 150564;
inline constexpr int32_t kLayerCellMenu = 10058;
inline constexpr int32_t kReferenceCellMenu = 10060;
inline constexpr int32_t kStencilCellMenu = 10062;
inline constexpr int32_t kSwatchMenu = 119051;
inline constexpr int32_t kDeleteSwatchEntry = static_cast<int32_t>(0xB2D05F1Eu);
inline constexpr int32_t kRenameSwatchEntry = static_cast<int32_t>(0xB2D05F1Fu);
inline constexpr int32_t kRemoveEntry = static_cast<int32_t>(0xB2D060D8u);
inline constexpr int32_t kSeparatorEntry = static_cast<int32_t>(0xB2D05E19u);
// The things' own "Add to Toolbox", which their items' menus grey.
inline constexpr int32_t kAddToToolboxEntry = static_cast<int32_t>(0xB2D060D9u);
inline constexpr int32_t kExpandAll = static_cast<int32_t>(0xB2D05FA0u);
inline constexpr int32_t kCollapseAll = static_cast<int32_t>(0xB2D05FA1u);

// User data slots of cells and sections.
inline constexpr int32_t kSerialSlot = 0;
inline constexpr int32_t kKindSlot = 1;
inline constexpr int32_t kCollapsedSlot = 2;
inline constexpr int32_t kThingSlot = 3;

inline constexpr int32_t kSwatchGridColumns = 8;

// The drop slot of an item dragged inside its section, from the pointer's y
// in the item area: the slot (0 .. cells) and the target index in the group,
// with the row pitch the slot was measured in (and, in the swatch grid, the
// slot's row and column).
struct DropSlot {
  int32_t slot = 0;
  int32_t target = 0;
  int32_t pitch = 1;
  int32_t row = 0;
  int32_t column = 0;
};
DropSlot ItemDropSlot(int32_t y, int32_t area_height, int32_t cells, int32_t own_index);
// The same for swatches shown as a list (cells counts the add-swatch cell).
DropSlot SwatchListDropSlot(int32_t y, int32_t area_height, int32_t cells, int32_t own_index);
// And as a grid of eight to a row; the slot is the cell index the marker
// stands before.
DropSlot SwatchGridDropSlot(Point point, int32_t section_width, int32_t area_height, int32_t cells, int32_t own_index);

// Where the swatch section's cells go, the add-swatch cell last, and the
// item area's height.
struct SwatchLayout {
  vCArray<Point> places;
  int32_t height = 0;
};
void LayoutSwatchCells(int32_t cells, int32_t with_names, int32_t area_width, SwatchLayout* out);

// The offset of the list inside its frame that shows the whole cell (its top
// and bottom in the frame's coordinates) with the least move.
int32_t ScrollToShow(int32_t list_y, int32_t cell_top, int32_t cell_bottom, int32_t frame_height);
// What a preset cell stands for, and whether an item is that: the tool
// command, the preset's name and its category, names compared without
// regard to case.
struct PresetIdentity {
  int32_t tool_command = -1;
  vCString name;
  vCString category;
};
bool IsPreset(const CTN4ToolboxObject* item, const PresetIdentity& wanted);
}  // namespace toolbox_panel

class CTN4ToolboxPanel : public CTN5Pane {
 public:
  CTN4ToolboxPanel();
  ~CTN4ToolboxPanel() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnShadeChanged(int32_t shade) override;
  ResultCode OnUIState(const void* ui_state) override;
  ResultCode OnControlRightClicked(CTN3Control* control, Point point) override;
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  void OnContentResized(int32_t width, int32_t height) override;

  // The context menu of an item or swatch cell, and the panel's own menu at
  // the widget.
  ResultCode ShowCellMenu(CWidget* cell);
  ResultCode ShowSwatchMenu(CWidget* cell);
  ResultCode ShowPaneMenu(CWidget* widget);

  // Remakes every cell and section.
  ResultCode Rebuild(int32_t redraw);
  // The section of the kind, made when asked and missing; null on failure.
  CWidget* FindSection(int32_t kind, int32_t create);
  ResultCode AddItemCell(CTN4ToolboxObject* item, int32_t relayout, int32_t redraw);
  // -1 removes every cell and rebuilds.
  ResultCode RemoveItemCells(int64_t serial);
  ResultCode LayoutSection(int32_t kind, int32_t relayout);
  // Stacks the sections from the kind's on (-1: all) and sizes the list.
  ResultCode LayoutSections(int32_t redraw, int32_t kind);
  ResultCode ToggleSection(int32_t kind, int32_t redraw);
  ResultCode RebuildSwatches(int32_t relayout);
  ResultCode LayoutSwatches(CWidget* section);
  // A click on a cell with the Alt key state given.
  ResultCode ClickWidget(CWidget* widget, int32_t alt);

  // Scrolls the list by the least amount that shows the whole cell.
  ResultCode ScrollToCell(CWidget* cell, int32_t redraw);
  ResultCode ScrollToSwatch(int32_t swatch_id);
  // Opens the name field over the swatch's cell; 22 without a name field.
  ResultCode EditSwatchName(int32_t swatch_id, int32_t redraw);
  // The drag loops, run while the left button stays down after a press on
  // a cell moved the pointer more than 4 pixels.
  ResultCode DragItem(uint32_t serial, CWidget* cell);
  ResultCode DragSwatch(int32_t swatch_id, CWidget* cell);

  // Lights the preset cells that stand for the preset (null: with force,
  // the current tool's current preset; without, nothing), one cell or all.
  ResultCode HighlightCurrentPreset(const vCCmdTarget* preset, int32_t redraw, int32_t force, CWidget* cell);
  // The layer cell of the layer at the index (-1: the current layer), or none.
  void FindCurrentLayerCell(int32_t layer_index);
  // Every layer picture takes the painting's size fitted into 50 x 50.
  void FitLayerPreviews(const void* painting);
  void RedrawLayerPreviews();

  const vCArray<CWidget*>& GetSections() const { return sections_; }
  CWidget* GetList() const { return list_; }
  CWidget* GetListFrame() const { return frame_; }
  CTN3ScrollBar* GetScrollBar() const { return scroll_bar_; }
  CWidget* GetNameField() const;
  CWidget* GetCurrentLayerCell() const { return current_layer_cell_; }
  CWidget* FindItemCell(uint32_t serial) const;
  CWidget* FindSwatchCell(int32_t swatch_id) const;
  int32_t IsLoading() const { return loading_; }

 private:
  friend struct ToolboxPanelHandlers;

  vCString SectionTitle(int32_t kind) const;
  void InsertSectionInOrder(CWidget* section);
  CWidget* AreaOf(CWidget* section) const;
  void RemoveSection(int32_t kind, int32_t redraw);
  void SetListHeight(int32_t height, int32_t redraw);
  void SetCellLabel(CWidget* cell, const CTN4ToolboxObject* item);
  CTN3Control* AttachButton(CWidget* widget, vCArray<CTN3Control*>* list);
  void DeleteCellControl(CWidget* cell, vCArray<CTN3Control*>* list);
  CWidget* AddSwatchCell(const CTN3SwatchInfo* swatch);
  CWidget* AddNewSwatchCell(CWidget* section);
  void UpdateSwatchCell(const CTN3SwatchInfo* swatch, CWidget* cell);
  void RemoveSwatchCells(int32_t swatch_id, int32_t set, int32_t relayout);
  void OnSwatchChanged(int32_t swatch_id);
  void ShadeCell(CWidget* cell);
  void ShadeSection(CWidget* section);
  void Redraw();
  // The swatch-name setting, as the UI manager has it or as its notice says.
  int32_t SwatchNames() const;
  // Waits for the left button's release or a move of more than 4 pixels:
  // true for the move.
  bool PressBecomesDrag();
  // The pane's backdrop while a toolbox file loads: cells are made with its
  // drawing held back.
  CBackdrop* HeldWhileLoading() const;
  ResultCode ClickSwatch(CWidget* cell, int32_t alt);
  // The button of an item or swatch cell that sent a message, or null.
  CTN3Control* CellControlOf(vCCmdTarget* sender) const;
  void OnSwatchMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high);
  void SwatchMenuChoice(int32_t swatch_id, int64_t value);
  // A choice of a stencil's or reference's item menu (or of a ruler's unit
  // sub-menu): the item's removal, else the thing's own entry.
  void ThingMenuChoice(int32_t text_list_id, int64_t value);
  // One step of a drag: the list scrolls when the pointer (in the list's
  // coordinates) is outside the frame.
  void AutoScroll(Point pointer, float* step, uint32_t* step_time);
  // The drag's loop, until the left button is released: the list scrolls
  // while the pointer is held above or below it, and over the section the
  // slot (the function, which says where the marker goes in the item area)
  // follows the pointer with the drag picture and the marker, which go at
  // the end. False when the pointer never came into the section.
  bool FollowDrag(CWidget* section, CWidget* area, CWidget* cell, CWidget* picture, CWidget* marker,
                  const std::function<Point(Point in_area)>& slot);
  // The drag picture and the insertion marker in the pane's root, and the
  // pane's root point of a point of the area.
  CWidget* AddToRoot(CWidget* widget);
  void RemoveFromRoot(CWidget* widget);
  Point AreaToRoot(CWidget* area, Point point) const;
  void SetUpNameField();
  void MoveNameField(CWidget* cell);
  void EndNameEdit(int32_t commit);
  void ScrollListTo(int32_t y);
  void RedrawPreview(CWidget* cell);
  // Draws again, on the screen, the previews of the items of that kind
  // that stand for that thing (a stencil's id or a reference pane's serial).
  void RedrawThingPreviews(int32_t kind, uint32_t thing);
  void LightPresetCell(CWidget* cell, bool lit);

  CTN4Toolbox* toolbox_ = nullptr;
  CWidget* frame_ = nullptr;
  CWidget* list_ = nullptr;
  vCArray<CWidget*> sections_;
  vCArray<CTN3Control*> item_cells_;    // owned
  vCArray<CTN3Control*> swatch_cells_;  // owned
  CTN3ScrollBar* scroll_bar_ = nullptr;
  CTN3TextEdit* name_field_ = nullptr;
  int32_t editing_swatch_ = -1;
  int32_t hold_swatch_scroll_ = 0;
  CWidget* current_layer_cell_ = nullptr;
  int32_t loading_ = 0;
  int32_t names_pending_ = -1;
  uint32_t ui_colour_ = 0xFFD3FF4Cu;
};
