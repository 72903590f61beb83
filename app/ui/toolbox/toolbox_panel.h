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
// colour current (Alt deletes it), clicking a header folds its section. The
// panel follows the toolbox's and the swatch manager's notices.
//
// Main thread only.
#include <cstdint>

#include "app/ui/pane.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"

class CTN3Control;
class CTN3ScrollBar;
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
// The menus: the panel's own, and those of item cells.
inline constexpr int32_t kPaneMenu = 150557;
inline constexpr int32_t kCellMenu = 150564;
inline constexpr int32_t kLayerCellMenu = 10058;
inline constexpr int32_t kRemoveEntry = static_cast<int32_t>(0xB2D060D8u);
inline constexpr int32_t kSeparatorEntry = static_cast<int32_t>(0xB2D05E19u);
inline constexpr int32_t kExpandAll = static_cast<int32_t>(0xB2D05FA0u);
inline constexpr int32_t kCollapseAll = static_cast<int32_t>(0xB2D05FA1u);

// User data slots of cells and sections.
inline constexpr int32_t kSerialSlot = 0;
inline constexpr int32_t kKindSlot = 1;
inline constexpr int32_t kCollapsedSlot = 2;
inline constexpr int32_t kThingSlot = 3;

// The drop slot of an item dragged inside its section, from the pointer's y
// in the item area: the slot (0 .. cells) and the target index in the group.
struct DropSlot {
  int32_t slot = 0;
  int32_t target = 0;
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
}  // namespace toolbox_panel

class CTN4ToolboxPanel : public CTN5Pane {
 public:
  CTN4ToolboxPanel();
  ~CTN4ToolboxPanel() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnShadeChanged(int32_t shade) override;
  ResultCode OnControlRightClicked(CTN3Control* control, Point point) override;
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  // The context menu of an item cell, and the panel's own menu at the widget.
  ResultCode ShowCellMenu(CWidget* cell);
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

  const vCArray<CWidget*>& GetSections() const { return sections_; }
  CWidget* GetList() const { return list_; }
  CWidget* FindItemCell(uint32_t serial) const;
  CWidget* FindSwatchCell(int32_t swatch_id) const;

 private:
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
  void ShadeCell(CWidget* cell);
  void ShadeSection(CWidget* section);
  void Redraw();

  CTN4Toolbox* toolbox_ = nullptr;
  CWidget* frame_ = nullptr;
  CWidget* list_ = nullptr;
  vCArray<CWidget*> sections_;
  vCArray<CTN3Control*> item_cells_;    // owned
  vCArray<CTN3Control*> swatch_cells_;  // owned
  CTN3ScrollBar* scroll_bar_ = nullptr;
  int32_t loading_ = 0;
  int32_t names_pending_ = -1;
};
