/*
 * Shows the swatch manager's global and local swatches as two stacked groups of cells in a
 * scrolled area, and turns clicks, menus, drags and typed names into calls on that manager. The
 * manager holds the data: a cell carries a swatch id, and changes come back through OnMessage,
 * which updates the cells. After a change LayoutGroup sizes a group, StackGroupHeaders puts the
 * groups below one another, and UpdateScrollExtent keeps the area in bounds, in that order.
 * editing_ holds the id of the swatch being renamed and is negative when there is none.
 */
#include "app/ui/panes/swatch_pane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/ui/command_table.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/menu_manager.h"
#include "app/ui/toolbox/toolbox_panel.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/string_table.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "platform/clock.h"
#include "platform/input_state.h"

using namespace swatch_pane;

namespace swatch_pane {

// Works out where a group's cells go without touching a widget: one place per cell, and the height
// of the whole. The count includes the add cell. In the list the rows are one pixel apart and the
// gap after the last is taken off again, so three cells give 3 * kListCellHeight + 2, and none
// gives 0.
void PlaceGroupCells(int32_t cells, int32_t list_mode, GroupPlaces* out) {
  out->places.Free();
  if (list_mode != 0) {
    int32_t y = 0;
    for (int32_t i = 0; i < cells; ++i) {
      (void)out->places.Add(Point{0, y});
      y += kListCellHeight + 1;
    }
    out->height = std::max(0, y - 1);
    return;
  }
  int32_t x = 5;
  int32_t y = 4;
  for (int32_t i = 0; i < cells; ++i) {
    // The row breaks before a cell, not after one, so a full last row is not followed by a blank
    // one. The height comes to rows * kGridCell + 8: 4 above, 5 below, less 1. With no cells it is
    // 8.
    if (i > 0 && i % kGridColumns == 0) {
      x = 5;
      y += kGridCell;
    }
    (void)out->places.Add(Point{x, y});
    x += kGridCell;
  }
  // The row of the last cell (the add cell), then the margin below.
  if (cells > 0) y += kGridCell;
  y += 5;
  out->height = y - 1;
}

}  // namespace swatch_pane

namespace {

constexpr uint32_t kUIStateChanged = 0xFF000004u;
constexpr uint32_t kSwatchesRemoved = 0xFF001160u;
constexpr uint32_t kSwatchSetsChanged = 0xFF001161u;
constexpr uint32_t kSwatchAdded = 0xFF001162u;
constexpr uint32_t kSwatchChanged = 0xFF001163u;
constexpr uint32_t kSetColour = 0xFF001189u;
constexpr uint32_t kAddText = 0xB2D060D5u;
constexpr uint32_t kUnnamedText = 0xB2D05F1Du;
constexpr uint32_t kLocalTitle = 0xB2D060DFu;
// The name stored for a swatch that has none. It is compared literally; the cells and the name
// field show the text of kUnnamedText in its place.
constexpr char16_t kUnnamed[] = u"%%";
constexpr CommandId kAddGlobal = 0xB2DFA0E3u;
constexpr CommandId kAddLocal = 0xB2DFA0E4u;
// The whole 32-bit value is compared: 0x00FFFFFF is unset, while white with a full top byte,
// 0xFFFFFFFF, is a colour that can be picked.
constexpr uint32_t kUnsetColour = 0x00FFFFFFu;
constexpr int32_t kDragThreshold = 4;

// The local set's copy request of the UI manager's command.
struct SwatchCopy {
  int32_t reserved;
  uint32_t colour;
  // Borrowed from the swatch's own string, so a record is good only for the call it is built for.
  const char16_t* name;
};

CTN3SwatchManager* Swatches() {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetSwatchManager() : nullptr;
}

vCString TextOf(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

void SetColourOf(CWidget* widget, uint32_t colour) {
  // A cast from null, or from a widget of another kind, gives null, so callers may pass the result
  // of FindById unchecked.
  if (auto* plain = dynamic_cast<CCoWidget*>(widget)) plain->SetColour(colour, 0);
}

CWidget* MakeWidget(const char16_t* name) { return CreateWidgetByName(vCString(name), nullptr); }

// The result indexes headers_ and cells_: 1 for the local set, 0 for the global one and for
// whatever other value comes in.
int32_t GroupOfSet(int32_t set) { return set == CTN3SwatchManager::kLocalSet ? 1 : 0; }

}  // namespace

// The name field's entry: a press outside it, or the focus leaving it,
// keeps the name typed so far.
struct SwatchPaneHandlers {
  static int32_t EntryMessage(void* context, CWidget* widget, uint32_t message, CWidget* source, int32_t, int32_t) {
    auto* pane = static_cast<CTN3SwatchPane*>(context);
    if (pane == nullptr || pane->editing_ < 0) return 0;
    const bool pressed =
        message == kPressedOutsideLeft || message == kPressedOutsideMiddle || message == kPressedOutsideRight;
    const bool focus_lost = message == CTxEdWidget::kMessageFocusLost && source == widget;
    // A press counts only while the entry is the top modal widget, and a lost focus only when the
    // entry itself is the source. Other messages are answered 0 and change nothing.
    if ((pressed && TopModalWidget() == widget) || focus_lost) {
      (void)pane->EndNameEdit(1);
      return pressed ? 1 : 0;
    }
    return 0;
  }
};

CTN3SwatchPane::CTN3SwatchPane() {
  paneId = kPaneId;
  hasOptionsButton = 1;
  panelStateId = kPaneId;
}

CTN3SwatchPane::~CTN3SwatchPane() {
  // The pane's own control list does not hold these buttons, so the pane has to destroy them
  // itself before it lets go of the arrays.
  for (vCArray<CTN5BorderlessButton*>& group : cells_) {
    for (int32_t i = 0; i < group.count; ++i) group.data[i]->destroy(1);
    group.Free();
  }
}

// Answers 1 for the list and 0 for the grid. A pending mode, set while a change of mode is being
// announced, wins over the UI manager's setting; without a UI manager the answer is the grid.
int32_t CTN3SwatchPane::ListMode() const {
  if (pending_list_mode_ >= 0) return pending_list_mode_;
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr && ui->GetSwatchDisplayMode() != 0 ? 1 : 0;
}

ResultCode CTN3SwatchPane::Build(int32_t, int32_t) {
  CWidget* parts = contentWidget != nullptr ? contentWidget->FindById(kParts) : nullptr;
  if (parts == nullptr) return kResultResourceNotFound;
  // The add button and the name field may be missing from the layout. The viewport, the area and
  // the scroll bar may not: without one of them Build fails.
  if (CWidget* add = parts->FindById(kAddButton)) (void)AddPushButton(add, -1, kAddText, -1);
  viewport_ = parts->FindById(kViewport);
  area_ = viewport_ != nullptr ? viewport_->FindById(kArea) : nullptr;
  if (viewport_ == nullptr || area_ == nullptr) return kResultCreateFailed;
  scroll_bar_ = AddScrollBar(parts->FindById(kScrollBar), viewport_, area_, 0);
  if (scroll_bar_ == nullptr) return kResultCreateFailed;
  if (CWidget* field = parts->FindById(kNameField)) {
    auto* edit = new CTN3TextEdit();
    // An edit that cannot be attached or added is destroyed, and name_field_ stays null. The pane
    // still opens, but BeginNameEdit then has no field to show and renaming is not possible.
    if (edit != nullptr && (edit->Attach(field, this, 0, 0, -1) != kResultSuccess || controls.Add(edit) != kResultSuccess)) {
      edit->destroy(1);
      edit = nullptr;
    }
    name_field_ = edit;
    if (CTxEdWidget* entry = edit != nullptr ? edit->GetEntry() : nullptr) {
      // Enter and Escape come to the pane; the focus leaving and presses
      // outside to the handler.
      entry->listener = this;
      entry->SetMessageHandler(&SwatchPaneHandlers::EntryMessage, this);
      entry->AddEventMask(kMaskMessage, 1);
    }
    field->SetVisible(0, 0);
  }
  return kResultSuccess;
}

ResultCode CTN3SwatchPane::Setup(int32_t, int32_t, int32_t, int32_t) { return RebuildSwatches(); }

ResultCode CTN3SwatchPane::OnShadeChanged(int32_t new_shade) {
  const bool dark = new_shade != 0;
  if (scroll_bar_ != nullptr) (void)scroll_bar_->SetUIColour(dark ? 0xFF303030u : 0xFFFFFFFFu, 0);
  // Group 0 hides its bar, so only the local header's bar, title and indicator take new colours
  // here.
  if (CWidget* header = headers_[1]) {
    if (CWidget* bar = header->FindById(kHeaderBar)) bar->SetOpacity(dark ? 80 : 128, 0);
    SetColourOf(header->FindById(kHeaderTitle), dark ? 0xFFFFFFFFu : 0xFF000000u);
    SetColourOf(header->FindById(kHeaderIndicator), dark ? 0xFFFFFFFFu : 0xFF000000u);
  }
  (void)LayoutGroup(0);
  return kResultSuccess;
}

void CTN3SwatchPane::RunCommand(const char16_t* name, CommandId id, int64_t param) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  // A name, when given, replaces the id, which is why callers with a name pass kNoCommand. If the
  // lookup yields kNoCommand, nothing is run.
  if (name != nullptr) id = FindCommandIdByName(vCString(name));
  if (id == kNoCommand) return;
  ui->ExecuteCommand(id, ParamLow(param), ParamHigh(param), this, 0);
}

// ---- the cells ----

CWidget* CTN3SwatchPane::MakeHeader(int32_t group) {
  // A header is made once and then reused. RebuildSwatches clears the swatch cells but keeps the
  // headers, so a collapsed group stays collapsed through a rebuild.
  if (headers_[group] != nullptr || area_ == nullptr) return headers_[group];
  CWidget* header = MakeWidget(u"SwatchGroupHeader");
  if (header == nullptr) return nullptr;
  header->SetUserData(kGroupSlot, group, 0);
  header->SetUserData(kCollapsedSlot, 0, 0);
  // The header is this method's to delete until the area has taken it as a child; headers_ is set
  // after that, so it does not keep a pointer to a deleted widget.
  if (area_->AddChild(header, 0) != kResultSuccess) {
    delete header;
    return nullptr;
  }
  headers_[group] = header;
  CWidget* bar = header->FindById(kHeaderBar);
  CWidget* cells = header->FindById(kCells);
  if (group == 0) {
    // The global swatches come first, without a bar of their own.
    if (bar != nullptr) bar->SetVisible(0, 0);
    if (cells != nullptr) cells->SetPosition(0, 0, 0);
  } else if (bar != nullptr) {
    if (CTN5BorderlessButton* button = AddBorderlessButton(bar, -1, 0, -1)) {
      (void)button;
      bar->AddEventMask(bar->GetEventMask(), 1);
    }
    if (auto* title = dynamic_cast<CTxWidget*>(header->FindById(kHeaderTitle))) title->SetText(TextOf(kLocalTitle), 1, 0);
    bar->SetOpacity(shade != 0 ? 80 : 128, 0);
  }
  // The add cell, always after the group's last swatch.
  if (cells != nullptr) {
    // The add cell is built from the same widget as a swatch cell and told apart by its resource
    // id, which OnButton and GetAddCell look for. Its button is not put in cells_, so RemoveCells
    // leaves it standing when the swatches go.
    if (CWidget* add = MakeWidget(u"ToolboxSwatchCell")) {
      add->SetResourceId(kAddCell);
      add->SetOpacity(180, 0);
      add->SetUserData(kGroupSlot, group, 0);
      CWidget* patch = add->FindById(kPatch);
      SetColourOf(patch, 0xFFAAAAAAu);
      if (CWidget* mark = patch != nullptr ? MakeWidget(u"ToolboxAddSwatchMark") : nullptr) {
        if (patch->AddChild(mark, 0) != kResultSuccess) delete mark;
      }
      if (auto* label = dynamic_cast<CTxWidget*>(add->FindById(kName))) label->SetText(TextOf(kAddText), 1, 0);
      if (cells->AddChild(add, 0) != kResultSuccess) {
        delete add;
      } else {
        cells->SetUserData(0, 0, 0);
        CTN5BorderlessButton* button = AddBorderlessButton(add, -1, 0, -1);
        if (button != nullptr) add->AddEventMask(add->GetEventMask(), 1);
      }
    }
  }
  return header;
}

CWidget* CTN3SwatchPane::GetAddCell(int32_t group) const {
  CWidget* header = GetHeader(group);
  CWidget* cells = header != nullptr ? header->FindById(kCells) : nullptr;
  return cells != nullptr ? cells->FindById(kAddCell) : nullptr;
}

void CTN3SwatchPane::UpdateSwatchCell(const CTN3SwatchInfo* swatch, CWidget* cell) {
  if (swatch == nullptr || cell == nullptr) return;
  if (auto* label = dynamic_cast<CTxWidget*>(cell->FindById(kName))) {
    // An unnamed swatch shows the placeholder text, fainter than a real name: opacity 80 against
    // 170.
    if (swatch->name == kUnnamed) {
      label->SetText(TextOf(kUnnamedText), 1, 0);
      label->SetOpacity(80, 0);
    } else {
      label->SetText(swatch->name, 1, 0);
      FitWidgetText(label, 0, 14.0f, 10.0f);
      label->SetOpacity(170, 0);
    }
  }
  // The top byte is forced to full, so a colour stored as 0x00336699 is painted as 0xFF336699.
  SetColourOf(cell->FindById(kPatch), swatch->colour | 0xFF000000u);
}

// Makes the cell of one swatch and appends it to its group, creating the header when needed. The
// cell gets no place here: the caller has to run LayoutGroup and StackGroupHeaders afterwards.
// Null means that nothing was added, as a failure part-way is undone.
CWidget* CTN3SwatchPane::AddSwatchCell(const CTN3SwatchInfo* swatch, int32_t group) {
  CWidget* header = MakeHeader(group);
  CWidget* cells = header != nullptr ? header->FindById(kCells) : nullptr;
  CWidget* cell = cells != nullptr && swatch != nullptr ? MakeWidget(u"ToolboxSwatchCell") : nullptr;
  if (cell == nullptr) return nullptr;
  cell->SetUserData(kIdSlot, swatch->id, 0);
  cell->SetUserData(kGroupSlot, group, 0);
  if (cells->AddChild(cell, 0) != kResultSuccess) {
    delete cell;
    return nullptr;
  }
  auto* button = new CTN5BorderlessButton();
  cell->AddEventMask(cell->GetEventMask(), 1);
  if (button == nullptr || button->Attach(cell, this, 0, 0, -1) != kResultSuccess ||
      cells_[group].Add(button) != kResultSuccess) {
    // The button goes before the widget it is attached to, the same order as in RemoveCells.
    if (button != nullptr) button->destroy(1);
    (void)cells->DeleteChild(cell, 0);
    return nullptr;
  }
  UpdateSwatchCell(swatch, cell);
  return cell;
}

// Looks through the swatch cells of both groups. The add cells are not in cells_ and so cannot be
// found by an id. Null when the swatch has no cell, for instance before it has been added to the
// pane.
CWidget* CTN3SwatchPane::FindCell(int32_t swatch_id) const {
  for (const vCArray<CTN5BorderlessButton*>& group : cells_) {
    for (int32_t i = 0; i < group.count; ++i) {
      CWidget* cell = group.data[i]->GetWidget();
      if (cell != nullptr && cell->GetUserData(kIdSlot) == swatch_id) return cell;
    }
  }
  return nullptr;
}

// In both arguments -1 matches everything: (1, -1) empties the local group, (-1, 7) removes swatch
// 7 from whichever group has it. The remaining cells keep their places until the groups are laid
// out again.
void CTN3SwatchPane::RemoveCells(int32_t group, int32_t swatch_id) {
  for (int32_t g = 0; g < 2; ++g) {
    if (group != -1 && g != group) continue;
    // Counting down keeps the indexes still to be visited valid when RemoveAt closes the gap.
    for (int32_t i = cells_[g].count - 1; i >= 0; --i) {
      CWidget* cell = cells_[g].data[i]->GetWidget();
      if (swatch_id != -1 && (cell == nullptr || cell->GetUserData(kIdSlot) != swatch_id)) continue;
      // A name edit open over this cell is dropped unsaved while the cell still exists. The widget
      // pointer was fetched above because the button, once destroyed, can no longer be asked for
      // it.
      if (cell != nullptr && cell->GetUserData(kIdSlot) == editing_) (void)EndNameEdit(0);
      cells_[g].data[i]->destroy(1);
      cells_[g].RemoveAt(i);
      if (cell != nullptr && cell->GetParent() != nullptr) (void)cell->GetParent()->DeleteChild(cell, 0);
    }
  }
}

// Makes the swatch cells anew from the manager, in the manager's order. An open name edit is lost
// on the way, since RemoveCells ends it without keeping the text. Without a manager the present
// cells stay.
ResultCode CTN3SwatchPane::RebuildSwatches() {
  CTN3SwatchManager* swatches = Swatches();
  if (swatches == nullptr) return kResultSuccess;
  for (int32_t group = 0; group < 2; ++group) {
    RemoveCells(group, -1);
    (void)MakeHeader(group);
    const int32_t set = group == 1 ? CTN3SwatchManager::kLocalSet : CTN3SwatchManager::kGlobalSet;
    for (int32_t i = 0; i < swatches->CountSwatches(set); ++i) (void)AddSwatchCell(swatches->SwatchAt(set, i), group);
  }
  (void)LayoutGroup(0);
  (void)LayoutGroup(1);
  StackGroupHeaders();
  if (rootWidget != nullptr && IsShown()) rootWidget->InvalidateExtent(1);
  return kResultSuccess;
}

// Places and colours one group's cells for the current mode and shade, then fits the header round
// them. The header's height may change, but the other header does not move until StackGroupHeaders
// runs.
ResultCode CTN3SwatchPane::LayoutGroup(int32_t group) {
  CWidget* header = GetHeader(group);
  CWidget* cells = header != nullptr ? header->FindById(kCells) : nullptr;
  if (cells == nullptr) return kResultBadParameter;
  const int32_t list = ListMode();
  const bool dark = shade != 0;
  SetColourOf(cells, list != 0 ? 0xFFB4B4B4u : dark ? 0xFF303030u : 0xFFFFFFFFu);
  vCArray<CWidget*> order;
  // The add cell goes last, and the places computed below are matched to this array by index, so
  // both must use the same order and count.
  for (int32_t i = 0; i < cells_[group].count; ++i) (void)order.Add(cells_[group].data[i]->GetWidget());
  if (CWidget* add = cells->FindById(kAddCell)) (void)order.Add(add);
  GroupPlaces layout;
  PlaceGroupCells(order.count, list, &layout);
  for (int32_t i = 0; i < order.count; ++i) {
    CWidget* cell = order.data[i];
    CWidget* label = cell->FindById(kName);
    CWidget* patch = cell->FindById(kPatch);
    CWidget* row = cell->FindById(kSecondText);
    if (list != 0) {
      cell->SetSize(cells->GetWidth(), kListCellHeight, 0);
      if (label != nullptr) {
        label->SetVisible(1, 0);
        SetColourOf(label, dark ? 0xFFFFFFFFu : 0xFF000000u);
      }
      if (patch != nullptr) patch->SetPosition(5, (kListCellHeight - patch->GetHeight()) / 2, 0);
      if (row != nullptr) {
        row->SetVisible(1, 0);
        SetColourOf(row, dark ? 0xFF303030u : 0xFFFFFFFFu);
      }
    } else {
      cell->SetSize(kGridCell, kGridCell, 0);
      if (label != nullptr) label->SetVisible(0, 0);
      if (patch != nullptr) patch->SetPosition(kGridCell / 2 - patch->GetWidth() / 2, kGridCell / 2 - patch->GetHeight() / 2, 0);
      if (row != nullptr) row->SetVisible(0, 0);
    }
    cell->SetPosition(layout.places.data[i].x, layout.places.data[i].y, 0);
  }
  order.Free();
  layout.places.Free();
  cells->SetSize(cells->GetWidth(), layout.height, 0);
  CWidget* bar = header->FindById(kHeaderBar);
  // A hidden bar counts as no height, so the global group's cells start at the top of their
  // header.
  const int32_t bar_height = bar != nullptr && bar->IsVisible() ? bar->GetHeight() : 0;
  cells->SetPosition(0, bar_height, 0);
  const bool collapsed = header->GetUserData(kCollapsedSlot) != 0;
  cells->SetVisible(collapsed ? 0 : 1, 0);
  // A collapsed group keeps its laid-out cells but hides them, and its header shrinks to the bar:
  // with a bar of 20 and cells of 100 the header is 120 high when open and 20 when collapsed.
  header->SetSize(header->GetWidth(), bar_height + (collapsed ? 0 : layout.height), 0);
  return kResultSuccess;
}

// Leaves one pixel between the headers and fits the area to them. With header heights of 108 and
// 58 the second starts at 109 and the area becomes 167 high. The heights must be current, so
// LayoutGroup comes first.
void CTN3SwatchPane::StackGroupHeaders() {
  int32_t y = 0;
  for (CWidget* header : headers_) {
    if (header == nullptr) continue;
    header->SetPosition(0, y, 0);
    y = header->GetFrame().bottom + 1;
  }
  if (area_ != nullptr) area_->SetSize(area_->GetWidth(), std::max(0, y - 1), 0);
  UpdateScrollExtent();
}

void CTN3SwatchPane::UpdateScrollExtent() {
  if (area_ == nullptr || viewport_ == nullptr) return;
  // The area never leaves room below its end, nor starts below the top.
  int32_t top = area_->GetPosition().y;
  // With a viewport of 200, an area of 300 at -150 would end at 150, so it is moved to -100. An
  // area of just 120 would get 80 here, and the limit of 0 that follows brings it back to the top;
  // the two steps cannot be swapped.
  if (top + area_->GetHeight() < viewport_->GetHeight()) top = viewport_->GetHeight() - area_->GetHeight();
  top = std::min(top, 0);
  area_->SetPosition(area_->GetPosition().x, top, 0);
  if (scroll_bar_ != nullptr) scroll_bar_->UpdateLayout();
}

void CTN3SwatchPane::ToggleGroupCollapsed(int32_t group) {
  CWidget* header = GetHeader(group);
  if (header == nullptr) return;
  // The flag is flipped before the layout, because LayoutGroup reads it to decide the header's
  // height.
  const int32_t collapsed = header->GetUserData(kCollapsedSlot) != 0 ? 0 : 1;
  header->SetUserData(kCollapsedSlot, collapsed, 0);
  if (CWidget* indicator = header->FindById(kHeaderIndicator)) indicator->SetOpacity(collapsed != 0 ? 110 : 255, 0);
  (void)LayoutGroup(group);
  StackGroupHeaders();
  if (rootWidget != nullptr && IsShown()) rootWidget->InvalidateExtent(1);
}

void CTN3SwatchPane::ScrollCellIntoView(CWidget* cell) {
  if (no_scroll_ != 0 || cell == nullptr || viewport_ == nullptr || area_ == nullptr) return;
  Rect r{0, 0, cell->GetWidth(), cell->GetHeight()};
  // The cell's rectangle goes through root coordinates into the viewport's. If the viewport is 200
  // high and the cell ends at 222, an area at -40 moves up by 22 to -62; a cell already in view
  // leaves the area as it is.
  cell->LocalRectToRoot(&r);
  viewport_->RootRectToLocal(&r);
  int32_t top = area_->GetPosition().y;
  if (r.top < 0) {
    top -= r.top;
  } else if (r.bottom > viewport_->GetHeight()) {
    top -= r.bottom - viewport_->GetHeight();
  }
  area_->SetPosition(area_->GetPosition().x, top, 0);
  UpdateScrollExtent();
  // This method and BeginNameEdit call each other without looping: for the swatch already being
  // edited, BeginNameEdit moves the field and returns, without scrolling again.
  if (editing_ >= 0 && FindCell(editing_) == cell) {
    // The open name field goes along with its cell.
    (void)BeginNameEdit(editing_);
  }
}

// ---- clicks ----

ResultCode CTN3SwatchPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  const int64_t param = JoinParam(low, high);
  // The cells' buttons are kept apart from the pane's own controls, which the
  // pane base alone hands on.
  for (vCArray<CTN5BorderlessButton*>& group : cells_) {
    for (int32_t i = 0; i < group.count; ++i) {
      if (group.data[i] != sender) continue;
      const Point* point = PointerFromParam<const Point>(low, high);
      const Point at = point != nullptr ? *point : Point{};
      switch (message) {
        case pane_msg::kControlPressed:
          // OnControlPressed answers kResultHandled only after a drag, so a plain press is passed
          // on as not handled.
          return OnControlPressed(group.data[i], at) == kResultHandled ? kResultHandled : kResultSuccess;
        case pane_msg::kControlClicked:
          (void)OnButton(group.data[i], at);
          return 3;
        case pane_msg::kControlRightPressed:
          (void)OnControlRightPressed(group.data[i], param);
          return 3;
        default:
          return kResultSuccess;
      }
    }
  }
  switch (message) {
    case kUIStateChanged:
    case kSwatchSetsChanged:
      if (IsShown()) (void)RebuildSwatches();
      return kResultSuccess;
    case ui_msg::kSwatchDisplayMode:
      if (set != 0) {
        // The UI manager keeps the new mode only after telling everyone.
        if (const int32_t* mode = PointerFromParam<const int32_t>(low, high)) pending_list_mode_ = *mode != 0 ? 1 : 0;
        (void)RebuildSwatches();
        pending_list_mode_ = -1;
      }
      return kResultSuccess;
    case kSwatchesRemoved: {
      const int32_t* record = PointerFromParam<const int32_t>(low, high);
      if (record == nullptr || !IsShown()) return kResultSuccess;
      // A record starting with -1 clears the whole group of the set in its second entry. Otherwise
      // the first entry is a swatch id, and as its group is not given both groups are searched and
      // laid out again.
      RemoveCells(record[0] == -1 ? GroupOfSet(record[1]) : -1, record[0]);
      (void)LayoutGroup(0);
      (void)LayoutGroup(1);
      StackGroupHeaders();
      if (rootWidget != nullptr) rootWidget->InvalidateExtent(1);
      return kResultSuccess;
    }
    case kSwatchAdded:
      // A swatch added by the UI manager or this pane opens for naming at once, unless it is the
      // copy made from the cell menu. BeginNameEdit needs the cell to exist, so the cell has to be
      // made before this message arrives.
      if (own_copy_ == 0 && (sender == GetAppUIManager() || sender == this)) {
        (void)BeginNameEdit(static_cast<int32_t>(param));
      }
      return kResultSuccess;
    case kSwatchChanged: {
      CTN3SwatchManager* swatches = Swatches();
      int32_t swatch_set = -1;
      const CTN3SwatchInfo* swatch =
          swatches != nullptr ? swatches->FindSwatch(static_cast<int32_t>(param), &swatch_set, nullptr) : nullptr;
      if (swatch == nullptr) return kResultSuccess;
      const int32_t group = GroupOfSet(swatch_set);
      // A change to a swatch that has no cell yet is treated as an addition, and its cell goes
      // after the group's other swatches.
      CWidget* cell = FindCell(swatch->id);
      const bool made = cell == nullptr;
      if (cell != nullptr) {
        UpdateSwatchCell(swatch, cell);
      } else {
        cell = AddSwatchCell(swatch, group);
      }
      (void)LayoutGroup(group);
      StackGroupHeaders();
      // Scrolling waits for the layout, since a new cell has no proper position before it.
      if (made) ScrollCellIntoView(cell);
      if (rootWidget != nullptr && IsShown()) rootWidget->InvalidateExtent(1);
      return kResultSuccess;
    }
    case CTxEdWidget::kMessageEnter:
    case CTxEdWidget::kMessageEscape:
      if (name_field_ != nullptr && sender == name_field_->GetEntry()) {
        (void)EndNameEdit(message == CTxEdWidget::kMessageEnter ? 1 : 0);
        return kResultHandled;
      }
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

void CTN3SwatchPane::ClickSwatch(CWidget* cell, int32_t alt, int32_t ctrl) {
  CTN3SwatchManager* swatches = Swatches();
  if (cell == nullptr || swatches == nullptr) return;
  const auto id = static_cast<int32_t>(cell->GetUserData(kIdSlot));
  int32_t set = -1;
  const CTN3SwatchInfo* swatch = swatches->FindSwatch(id, &set, nullptr);
  if (swatch == nullptr) return;
  // Alt is tested before Ctrl, so with both held the swatch is removed and not copied.
  if (alt != 0) {
    (void)swatches->RemoveSwatch(id, 1);
    return;
  }
  if (ctrl != 0) {
    // Ctrl copies a global swatch into the painting's; a local one has
    // nowhere to go.
    if (set != CTN3SwatchManager::kGlobalSet) return;
    SwatchCopy copy{0, swatch->colour, swatch->name.c_str()};
    RunCommand(u"CID_AddLocalSwatch", kNoCommand, ParamFromPointer(&copy));
    return;
  }
  // A swatch whose colour was never set has nothing to give.
  if (swatch->colour == kUnsetColour) return;
  // Red, green and blue as fractions of 255: 0xFFFF8000 gives 1.0, about 0.502 and 0.0. The array
  // is a local passed by address, so receivers have to read it during the call.
  float rgb[3] = {static_cast<float>((swatch->colour >> 16) & 0xFFu) / 255.0f,
                  static_cast<float>((swatch->colour >> 8) & 0xFFu) / 255.0f,
                  static_cast<float>(swatch->colour & 0xFFu) / 255.0f};
  const int64_t param = ParamFromPointer(rgb);
  (void)SendToBackboneFlagged(kSetColour, this, ParamLow(param), ParamHigh(param));
}

void CTN3SwatchPane::ClickAddCell(int32_t group) {
  // While the command runs, the new swatch must not scroll itself into view; the add cell is
  // brought into view instead, ready for another click. The flag has to be cleared first, because
  // ScrollCellIntoView does nothing while it is set.
  no_scroll_ = 1;
  RunCommand(nullptr, group == 1 ? kAddLocal : kAddGlobal, 0);
  no_scroll_ = 0;
  ScrollCellIntoView(GetAddCell(group));
}

ResultCode CTN3SwatchPane::OnButton(CTN3Control* control, Point) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  // The widget's resource id, not the control, decides the action. The add button adds to the
  // global set, while an add cell adds to the set of the group stored in it.
  switch (widget->GetResourceId()) {
    case kAddButton:
      RunCommand(nullptr, kAddGlobal, 0);
      return kResultHandled;
    case kAddCell:
      ClickAddCell(static_cast<int32_t>(widget->GetUserData(kGroupSlot)));
      return kResultHandled;
    case kHeaderBar:
      // Only the local group's bar is given a button, so the group is fixed at 1.
      ToggleGroupCollapsed(1);
      return kResultHandled;
    case kCell:
      // A negative key state means that the key is down.
      ClickSwatch(widget, plat::GetKeyState(plat::kVirtualKeyMenu) < 0 ? 1 : 0,
                  plat::GetKeyState(plat::kVirtualKeyControl) < 0 ? 1 : 0);
      return kResultHandled;
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3SwatchPane::OnControlPressed(CTN3Control* control, Point) {
  CWidget* cell = control != nullptr ? control->GetWidget() : nullptr;
  if (cell == nullptr || cell->GetResourceId() != kCell) return kResultSuccess;
  CAppBase* app = GetApp();
  if (app == nullptr) return kResultSuccess;
  // Held and moved more than 4 pixels either way, the press drags the
  // swatch; let go first, it is a click.
  const Point start = app->GetCursorPosition();
  while (app->IsPrimaryButtonDown() != 0) {
    const Point now = app->GetCursorPosition();
    if (std::abs(now.x - start.x) > kDragThreshold || std::abs(now.y - start.y) > kDragThreshold) {
      DragSwatch(static_cast<int32_t>(cell->GetUserData(kIdSlot)), cell);
      return kResultHandled;
    }
    // Messages are served while the button is held. If that fails, the wait ends and the press
    // counts as a click.
    if (app->YieldToMessages(1) != kResultSuccess) break;
  }
  return kResultSuccess;
}

ResultCode CTN3SwatchPane::OnControlRightPressed(CTN3Control* control, int64_t) {
  CWidget* cell = control != nullptr ? control->GetWidget() : nullptr;
  if (cell == nullptr || cell->GetResourceId() != kCell) return kResultSuccess;
  ShowCellMenu(cell);
  return kResultHandled;
}

void CTN3SwatchPane::ShowCellMenu(CWidget* cell) {
  CTN3SwatchManager* swatches = Swatches();
  const auto id = static_cast<int32_t>(cell->GetUserData(kIdSlot));
  int32_t set = -1;
  if (swatches == nullptr || swatches->FindSwatch(id, &set, nullptr) == nullptr) return;
  // The id is remembered, not the cell, because OnMenuChoice gets nothing but the menu and the
  // item; it looks the swatch up again by this id.
  menu_swatch_ = id;
  vCArray<int32_t> greyed;
  // The grid hides the names, and BeginNameEdit does nothing there, so renaming is greyed out.
  if (ListMode() == 0) (void)greyed.Add(static_cast<int32_t>(kRenameItem));
  CTN3MenuInfo menu;
  menu.menu_resource_id = set == CTN3SwatchManager::kLocalSet ? kLocalMenu : kGlobalMenu;
  menu.anchor_widget = cell;
  menu.anchor_point = 6;
  menu.disabled_ids = &greyed;
  ShowControlMenu(menu, this);
}

ResultCode CTN3SwatchPane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != kGlobalMenu && text_list_id != kLocalMenu) return kResultSuccess;
  const int32_t id = menu_swatch_;
  // The remembered id is used once. If the swatch has gone since the menu opened, the lookup below
  // fails and the choice is dropped, still answered as handled.
  menu_swatch_ = -1;
  CTN3SwatchManager* swatches = Swatches();
  const CTN3SwatchInfo* swatch = swatches != nullptr ? swatches->FindSwatch(id, nullptr, nullptr) : nullptr;
  if (swatch == nullptr) return kResultHandled;
  if (value == kDeleteItem) {
    (void)swatches->RemoveSwatch(id, 1);
  } else if (value == kRenameItem) {
    (void)BeginNameEdit(id);
  } else if (value == kCopyToLocalItem) {
    SwatchCopy copy{0, swatch->colour, swatch->name.c_str()};
    // For messages that arrive during the command, own_copy_ keeps the copy from opening for
    // naming and no_scroll_ keeps the view where it is. Both are cleared straight after, so later
    // additions behave as usual.
    no_scroll_ = 1;
    own_copy_ = 1;
    RunCommand(u"CID_AddLocalSwatch", kNoCommand, ParamFromPointer(&copy));
    own_copy_ = 0;
    no_scroll_ = 0;
  }
  return kResultHandled;
}

ResultCode CTN3SwatchPane::OnOptionsButton(CTN3Control* control, int64_t) {
  CTN3MenuInfo menu;
  menu.menu_resource_id = kPaneMenu;
  menu.anchor_widget = control != nullptr ? control->GetWidget() : nullptr;
  menu.anchor_point = 6;
  ShowControlMenu(menu, this);
  return kResultHandled;
}

// ---- the name field ----

CWidget* CTN3SwatchPane::GetNameFieldWidget() const { return name_field_ != nullptr ? name_field_->GetWidget() : nullptr; }

// Opens the name field over a swatch's cell, or moves it when that swatch is already being edited.
// It works in the list only, and a swatch without a cell is quietly ignored.
ResultCode CTN3SwatchPane::BeginNameEdit(int32_t swatch_id) {
  if (!IsShown() || ListMode() == 0) return kResultSuccess;
  CWidget* field = GetNameFieldWidget();
  CTxEdWidget* entry = name_field_ != nullptr ? name_field_->GetEntry() : nullptr;
  if (field == nullptr || entry == nullptr) return kResultResourceNotFound;
  CTN3SwatchManager* swatches = Swatches();
  const CTN3SwatchInfo* swatch = swatches != nullptr ? swatches->FindSwatch(swatch_id, nullptr, nullptr) : nullptr;
  CWidget* cell = swatch != nullptr ? FindCell(swatch_id) : nullptr;
  if (cell == nullptr) return kResultSuccess;
  // Moving on to another swatch keeps the name typed for the previous one.
  if (editing_ >= 0 && editing_ != swatch_id) (void)EndNameEdit(1);
  if (editing_ != swatch_id) {
    editing_ = -1;
    // Scrolling comes before the field's place is worked out, as it moves the cell. editing_ is
    // negative meanwhile, so ScrollCellIntoView does not call back here.
    ScrollCellIntoView(cell);
  }
  // Over the cell's name, centred on its height.
  CWidget* parent = field->GetParent();
  CWidget* label = cell->FindById(kName);
  // The point starts in the cell's coordinates and goes through the root's to those of the field's
  // parent. A cell 30 high and a field 20 high give a y of 5 within the cell.
  Point at{label != nullptr ? label->GetFrame().left - 3 : 0, cell->GetHeight() / 2 - field->GetHeight() / 2};
  cell->LocalToRoot(&at);
  if (parent != nullptr) parent->RootToLocal(&at);
  field->SetPosition(at.x, at.y, 0);
  // A field that is already open has only been moved; going on would replace the text typed so
  // far.
  if (editing_ == swatch_id) return kResultSuccess;
  editing_ = swatch_id;
  field->SetVisible(1, 0);
  entry->SetText(swatch->name == kUnnamed ? TextOf(kUnnamedText) : swatch->name, 1, 0);
  entry->SelectAll(0);
  entry->SetFocus(1);
  // On top of the widget stack it takes the keys first, and a press
  // elsewhere ends the edit.
  if (TopModalWidget() != entry) {
    if (CBackdrop* root = RootOrMainBackdrop(entry)) root->PushModalKeepHeartbeat(entry);
  }
  if (rootWidget != nullptr) rootWidget->InvalidateExtent(1);
  return kResultSuccess;
}

// Closes the name field and, when keep is not 0, stores its text as the swatch's name. With no
// edit open it does nothing, so it may be called more than once. The result is that of the rename,
// or success when nothing was to be stored.
ResultCode CTN3SwatchPane::EndNameEdit(int32_t keep) {
  if (name_field_ == nullptr) return kResultResourceNotFound;
  if (editing_ < 0) return kResultSuccess;
  const int32_t id = editing_;
  // Cleared first: taking the focus away tells the handler again.
  editing_ = -1;
  vCString text;
  name_field_->GetText(text);
  if (CTxEdWidget* entry = name_field_->GetEntry()) {
    // The entry is popped only while it is on top, so that another modal widget above it is not
    // removed by mistake.
    if (TopModalWidget() == entry) {
      if (CBackdrop* root = RootOrMainBackdrop(entry)) root->PopModal();
    }
    ClearRootFocus(entry);
    EndEntryEditing(entry);
  }
  if (CWidget* field = GetNameFieldWidget()) field->SetVisible(0, 0);
  ResultCode result = kResultSuccess;
  CTN3SwatchManager* swatches = Swatches();
  // The swatch is looked up again, as it may have been removed while its name was being typed.
  if (keep != 0 && swatches != nullptr && swatches->FindSwatch(id, nullptr, nullptr) != nullptr) {
    // Left empty, or as the placeholder's text, the swatch stays unnamed.
    const bool unnamed = text.IsEmpty() || text == TextOf(kUnnamedText);
    result = swatches->RenameSwatch(id, unnamed ? vCString(kUnnamed) : text);
  }
  if (rootWidget != nullptr && IsShown()) rootWidget->InvalidateExtent(1);
  return result;
}

// ---- the drag ----

void CTN3SwatchPane::DropTarget(int32_t swatch_id, Point in_area, int32_t* group, int32_t* index,
                                Point* indicator) const {
  *group = -1;
  *index = -1;
  CTN3SwatchManager* swatches = Swatches();
  int32_t set = -1;
  int32_t own = -1;
  // own receives the swatch's index within its own set. A swatch that is no longer there has no
  // drop target, and group and index stay -1.
  if (swatches == nullptr || swatches->FindSwatch(swatch_id, &set, &own) == nullptr) return;
  // The local header first, then the global one.
  for (const int32_t g : {1, 0}) {
    CWidget* header = GetHeader(g);
    if (header == nullptr) continue;
    const Rect frame = header->GetFrame();
    // The right and bottom edges lie outside the frame, so a point in the pixel between the two
    // headers belongs to neither.
    if (in_area.x < frame.left || in_area.x >= frame.right || in_area.y < frame.top || in_area.y >= frame.bottom) continue;
    CWidget* cells = header->FindById(kCells);
    if (cells == nullptr || cells->GetChildCount() == 0) return;
    const Point in_cells{in_area.x - frame.left - cells->GetFrame().left, in_area.y - frame.top - cells->GetFrame().top};
    const int32_t count = cells->GetChildCount();  // the add cell among them
    // This also sets the highest index allowed. With 5 children, four swatches and the add cell, a
    // move within the group ends at 3 at most, while a swatch from the other group may go to 4,
    // behind the last one.
    const bool same = GroupOfSet(set) == g;
    const int32_t own_index = same ? own : count;
    toolbox_panel::DropSlot drop;
    if (ListMode() != 0) {
      drop = toolbox_panel::SwatchListDropSlot(in_cells.y, cells->GetHeight(), count, own_index);
      // The marker's point is in the cells' coordinates; DragSwatch converts it. In the list it
      // lies in the gap above the slot's row: a pitch of 25 and slot 3 give a y of 74.
      if (indicator != nullptr) *indicator = Point{2, drop.pitch * drop.slot - 1};
    } else {
      drop = toolbox_panel::SwatchGridDropSlot(in_cells, header->GetWidth(), cells->GetHeight(), count, own_index);
      if (indicator != nullptr) *indicator = Point{drop.column * drop.pitch + 4, drop.row * drop.pitch + 4};
    }
    *group = g;
    *index = std::clamp(drop.target, 0, same ? count - 2 : count - 1);
    return;
  }
}

// Runs the whole drag in a loop of its own until the button is released, then asks the manager for
// the move. The preview and the marker are optional: if one cannot be made, the drag goes on
// without it.
void CTN3SwatchPane::DragSwatch(int32_t swatch_id, CWidget* cell) {
  CTN3SwatchManager* swatches = Swatches();
  CAppBase* app = GetApp();
  const CTN3SwatchInfo* swatch = swatches != nullptr ? swatches->FindSwatch(swatch_id, nullptr, nullptr) : nullptr;
  if (swatch == nullptr || cell == nullptr || app == nullptr || rootWidget == nullptr || area_ == nullptr) return;
  const auto add_to_root = [this](CWidget* widget) -> CWidget* {
    if (widget == nullptr) return nullptr;
    widget->SetActive(0);
    if (rootWidget->AddChild(widget, 0) != kResultSuccess) {
      delete widget;
      return nullptr;
    }
    return widget;
  };
  CWidget* preview = add_to_root(MakeWidget(u"SwatchDragPreview"));
  SetColourOf(preview, swatch->colour | 0xFF000000u);
  CWidget* indicator = add_to_root(MakeWidget(ListMode() != 0 ? u"ToolboxInsertMarker" : u"ToolboxGridInsertMarker"));
  cell->SetOpacity(40, 0);
  // The last valid target is kept when the pointer leaves the groups, so a release outside them
  // drops the swatch where the marker was last shown.
  int32_t target_group = -1;
  int32_t target_index = -1;
  float speed = 0.0f;
  uint32_t mark = plat::MillisecondClock();
  {
    WidgetCapture capture(cell);
    while (PumpWhileButtonDown()) {
      // Held above or below the viewport, the area scrolls ever faster.
      const Point in_view = PointerInWidget(viewport_);
      if (in_view.y < 1 || in_view.y > viewport_->GetHeight()) {
        // Speed grows by 0.2 once more than 100 milliseconds have passed, up to 5, and the step is
        // 1 plus the speed, rounded: 1 pixel a pass at first, 2 at a speed of 0.6, 6 at the most.
        // Back inside the viewport it starts again from 0.
        if (plat::MillisecondClock() - mark > 100) {
          speed = std::min(5.0f, speed + 0.2f);
          mark = plat::MillisecondClock();
        }
        const auto step = static_cast<int32_t>(std::nearbyint(1.0f + speed));
        area_->SetPosition(area_->GetPosition().x, area_->GetPosition().y + (in_view.y < 1 ? step : -step), 0);
        UpdateScrollExtent();
      } else {
        speed = 0.0f;
      }
      // Read after the scrolling, because the area may just have moved under a pointer that stands
      // still.
      const Point in_area = PointerInWidget(area_);
      int32_t group = -1;
      int32_t index = -1;
      Point at{};
      DropTarget(swatch_id, in_area, &group, &index, &at);
      if (group >= 0) {
        target_group = group;
        target_index = index;
        if (indicator != nullptr) {
          // From the cells' coordinates to the root's.
          CWidget* cells = GetHeader(group)->FindById(kCells);
          Point p = at;
          cells->LocalToRoot(&p);
          rootWidget->RootToLocal(&p);
          indicator->SetPosition(p.x - indicator->GetWidth() / 2, p.y - indicator->GetHeight() / 2, 0);
        }
      }
      if (preview != nullptr) {
        const Point p = PointerInWidget(rootWidget);
        preview->SetPosition(p.x - preview->GetWidth() / 2, p.y - preview->GetHeight() / 2, 0);
      }
      rootWidget->InvalidateExtent(1);
    }
  }
  // Messages served during the drag may have replaced the cells. The pointer is therefore compared
  // with the swatch's present cell first, and the opacity is restored only if it is still the same
  // widget.
  if (FindCell(swatch_id) == cell) cell->SetOpacity(255, 0);
  if (preview != nullptr) (void)rootWidget->DeleteChild(preview, 0);
  if (indicator != nullptr) (void)rootWidget->DeleteChild(indicator, 0);
  // If the pointer was over neither group during the drag, both the index and the set go to the
  // manager as -1.
  const int32_t set = target_group == 1 ? CTN3SwatchManager::kLocalSet : target_group == 0 ? CTN3SwatchManager::kGlobalSet : -1;
  // Moved, the swatch manager's notice rebuilds the cells.
  if (swatches->MoveSwatch(swatch_id, target_group >= 0 ? target_index : -1, set) == kResultHandled) {
    rootWidget->InvalidateExtent(1);
  }
}
