// The toolbox panel's section of the painting's local swatches: the cells,
// their list and grid layouts, clicks and menu, renaming in place and the
// drag that moves a swatch inside its set.
#include <algorithm>

#include "app/ui/controls/control.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/menu_manager.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/toolbox/toolbox_panel.h"
#include "app/ui/toolbox/toolbox_panel_widgets.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_setup_records.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"

using namespace toolbox_panel;
using namespace toolbox_panel_widgets;

namespace {

constexpr uint32_t kSwatchNamesSetting = 0xFF00111Eu;
constexpr uint32_t kSwatchesRemoved = 0xFF001160u;
constexpr uint32_t kSwatchSetsChanged = 0xFF001161u;
constexpr uint32_t kSwatchAdded = 0xFF001162u;
constexpr uint32_t kSwatchChanged = 0xFF001163u;
constexpr uint32_t kSetColour = 0xFF001189u;
constexpr uint32_t kAddSwatchText = 0xB2D060D5u;
constexpr uint32_t kUnnamedSwatchText = 0xB2D05F1Du;
// Stored in place of a name when a swatch has none. The cell and the name field show the
// kUnnamedSwatchText string for it, and EndNameEdit writes it back when the entry is left empty or
// still holds that string.
constexpr char16_t kUnnamed[] = u"%%";

// Both the size of a grid cell and the step to the next one, so grid cells touch. List rows are 30
// high but step by 31, which leaves a one pixel line between them.
constexpr int32_t kGridCell = 22;
constexpr int32_t kListCellHeight = 30;
constexpr uint32_t kListBackground = 0xFFE6E6E6u;
constexpr uint32_t kAddCellChip = 0xFFAAAAAAu;

// Null while there is no UI manager, and callers check for that before using the result.
CTN3SwatchManager* Swatches() {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetSwatchManager() : nullptr;
}

}  // namespace

// The name field's entry: a press outside it, or the focus leaving it,
// keeps the name typed so far.
struct ToolboxPanelHandlers {
  // Returns 1 for a press that ended the edit and 0 for everything else, lost focus included. The
  // test of editing_swatch_ also stops recursion: EndNameEdit clears it before taking the focus
  // away, so the focus message that causes finds no edit to end.
  static int32_t EntryMessage(void* context, CWidget* widget, uint32_t message, CWidget* source, int32_t, int32_t) {
    auto* panel = static_cast<CTN4ToolboxPanel*>(context);
    if (panel == nullptr || panel->editing_swatch_ < 0) return 0;
    const bool pressed_outside =
        message == kPressedOutsideLeft || message == kPressedOutsideMiddle || message == kPressedOutsideRight;
    const bool focus_lost = message == CTxEdWidget::kMessageFocusLost && source == widget;
    // A press outside counts only while the entry is the top modal widget; with something else
    // stacked above it, the edit goes on. Lost focus has no such condition, but must come from the
    // entry itself.
    if ((pressed_outside && TopModalWidget() == widget) || focus_lost) {
      panel->EndNameEdit(1);
      return pressed_outside ? 1 : 0;
    }
    return 0;
  }
};

// Fills one place per cell, in cell order, plus the height of the whole area. The places are
// relative to the area, and the caller frees them.
void toolbox_panel::LayoutSwatchCells(int32_t cells, int32_t with_names, int32_t, SwatchLayout* out) {
  out->places.Free();
  if (with_names != 0) {
    int32_t y = 1;
    for (int32_t i = 0; i < cells; ++i) {
      out->places.Add(Point{0, y});
      y += kListCellHeight + 1;
    }
    // The step after the last row is kept as the bottom margin: two rows stand at 1 and 32, and
    // the height is 63.
    out->height = y;
    return;
  }
  int32_t x = 4;
  int32_t y = 4;
  for (int32_t i = 0; i < cells; ++i) {
    // The wrap is made before placing a cell, not after, so a row that is exactly full adds no
    // empty one. With eight columns, the eighth cell is at x 158 in a height of 30, and the ninth
    // starts at (4, 26).
    if (i > 0 && i % kSwatchGridColumns == 0) {
      x = 4;
      y += kGridCell;
    }
    out->places.Add(Point{x, y});
    x += kGridCell;
  }
  // Here y is still the top of the last row, so that row's height has to be added: nine cells in
  // eight columns give 26 + 22 + 4 = 52. Without cells only the two margins remain, 8 in all.
  if (cells > 0) y += kGridCell;
  out->height = y + 4;
}

// Whether the swatches are a list with names (1) or a grid (0). A pending value of 0 or 1 wins
// over the UI manager's setting, which is still the old one while a change is being announced; -1
// means nothing is pending.
int32_t CTN4ToolboxPanel::SwatchNames() const {
  if (names_pending_ >= 0) return names_pending_;
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr && ui->GetSwatchDisplayMode() != 0 ? 1 : 0;
}

// Looks through swatch_cells_ for the id kept in each cell's user data. The add-swatch cell is not
// in that list, so it is never returned.
CWidget* CTN4ToolboxPanel::FindSwatchCell(int32_t swatch_id) const {
  for (int32_t i = 0; i < swatch_cells_.count; ++i) {
    CWidget* cell = swatch_cells_.data[i]->GetWidget();
    if (cell != nullptr && cell->GetUserData(kSerialSlot) == swatch_id) return cell;
  }
  return nullptr;
}

// This cell is kept out of swatch_cells_: RemoveSwatchCells passes it by, and a section holding
// nothing else counts as empty. LayoutSwatches finds it by its resource id instead and places it
// last.
CWidget* CTN4ToolboxPanel::AddNewSwatchCell(CWidget* section) {
  CWidget* area = AreaOf(section);
  CWidget* cell = area != nullptr ? MakeWidget(u"ToolboxSwatchCell") : nullptr;
  if (cell == nullptr) return nullptr;
  cell->SetResourceId(kAddSwatchCell);
  cell->SetOpacity(180, 0);
  CWidget* chip = cell->FindById(kSwatchChip);
  SetColourOf(chip, kAddCellChip);
  if (CWidget* mark = chip != nullptr ? MakeWidget(u"ToolboxAddSwatchMark") : nullptr) {
    // A widget its parent refused is still owned here and must be destroyed; once added, it
    // belongs to the parent.
    if (chip->AddChild(mark, 0) != kResultSuccess) mark->destroy(1);
  }
  SetTextOf(cell->FindById(kSwatchLabel), toolbox::TextOf(kAddSwatchText));
  if (area->AddChild(cell, 0) != kResultSuccess) {
    cell->destroy(1);
    return nullptr;
  }
  AttachButton(cell, nullptr);
  return cell;
}

// Refreshes the text and colour only. In the grid the cell's own name is copied from the label by
// LayoutSwatches, so a layout has to follow a change of name.
void CTN4ToolboxPanel::UpdateSwatchCell(const CTN3SwatchInfo* swatch, CWidget* cell) {
  if (swatch == nullptr || cell == nullptr) return;
  auto* label = dynamic_cast<CTxWidget*>(cell->FindById(kSwatchLabel));
  if (label != nullptr) {
    if (swatch->name == kUnnamed) {
      label->SetText(toolbox::TextOf(kUnnamedSwatchText), 1, 0);
      label->SetOpacity(80, 0);
    } else {
      label->SetText(swatch->name, 1, 0);
      FitWidgetText(label, 0, 14.0f, 10.0f);
      label->SetOpacity(170, 0);
    }
  }
  // The alpha byte is forced to full so that the chip is opaque. A colour never set, 0x00FFFFFF,
  // therefore shows as white.
  SetColourOf(cell->FindById(kSwatchChip), swatch->colour | 0xFF000000u);
}

// The swatch must not be null. The section is looked up with the flag that the other lookups leave
// at 0, so a first swatch can bring its section with it. The new cell has no position or size for
// the current mode until LayoutSwatches runs.
CWidget* CTN4ToolboxPanel::AddSwatchCell(const CTN3SwatchInfo* swatch) {
  CWidget* section = FindSection(toolbox::kSwatches, 1);
  CWidget* area = AreaOf(section);
  CWidget* cell = area != nullptr ? MakeWidget(u"ToolboxSwatchCell") : nullptr;
  if (cell == nullptr) return nullptr;
  cell->SetUserData(kSerialSlot, swatch->id, 0);
  if (area->AddChild(cell, 0) != kResultSuccess) {
    cell->destroy(1);
    return nullptr;
  }
  if (AttachButton(cell, &swatch_cells_) == nullptr) {
    // By now the area owns the cell, so it is removed through the area and not destroyed directly
    // as above.
    area->DeleteChild(cell, 0);
    return nullptr;
  }
  UpdateSwatchCell(swatch, cell);
  return cell;
}

// With relayout 0 the section stays even if its last swatch went, which lets RebuildSwatches
// refill it. Otherwise the remaining cells are laid out again, or the empty section is removed.
void CTN4ToolboxPanel::RemoveSwatchCells(int32_t swatch_id, int32_t set, int32_t relayout) {
  CWidget* section = FindSection(toolbox::kSwatches, 0);
  CWidget* area = AreaOf(section);
  // Only a record of the local set without a swatch says the whole set went;
  // one swatch deleted from it comes with its own id, and the others stay.
  const bool whole_set = set == CTN3SwatchManager::kLocalSet && swatch_id == -1;
  // Backwards, because RemoveAt shifts the later entries down; going forwards would skip the one
  // after each removal.
  for (int32_t i = swatch_cells_.count - 1; i >= 0; --i) {
    CWidget* cell = swatch_cells_.data[i]->GetWidget();
    if (!whole_set && (cell == nullptr || cell->GetUserData(kSerialSlot) != swatch_id)) continue;
    // The name being typed is dropped, not kept, since its swatch is going. This must come before
    // the cell is deleted.
    if (cell != nullptr && cell->GetUserData(kSerialSlot) == editing_swatch_) EndNameEdit(0);
    // The button goes before the widget it is attached to; the widget's pointer was fetched from
    // it above, while it still existed.
    swatch_cells_.data[i]->destroy(1);
    swatch_cells_.RemoveAt(i);
    if (area != nullptr && cell != nullptr) area->DeleteChild(cell, 0);
  }
  if (relayout == 0 || section == nullptr) return;
  if (swatch_cells_.count > 0) {
    LayoutSwatches(section);
  } else {
    RemoveSection(toolbox::kSwatches, 0);
  }
  LayoutSections(1, -1);
}

// Drops every swatch cell and makes new ones in the manager's order, so it serves changes of order
// and of display mode as well as of content.
ResultCode CTN4ToolboxPanel::RebuildSwatches(int32_t relayout) {
  CTN3SwatchManager* swatches = Swatches();
  if (swatches == nullptr) return kResultSuccess;
  // Lives until the function returns, so the removal, the new cells and the layout all fall under
  // one hold.
  HoldBackdrop hold(HeldWhileLoading());
  // No relayout here: it would find the list empty and remove the section just before the new
  // cells need it.
  RemoveSwatchCells(-1, CTN3SwatchManager::kLocalSet, 0);
  for (int32_t i = 0; i < swatches->CountSwatches(CTN3SwatchManager::kLocalSet); ++i) {
    AddSwatchCell(swatches->SwatchAt(CTN3SwatchManager::kLocalSet, i));
  }
  CWidget* section = FindSection(toolbox::kSwatches, 0);
  if (section != nullptr && swatch_cells_.count == 0) {
    RemoveSection(toolbox::kSwatches, 0);
  } else if (section != nullptr) {
    LayoutSwatches(section);
  }
  if (relayout != 0) LayoutSections(1, -1);
  return kResultSuccess;
}

// Applies the current mode to every cell and sets the section's own height. It does not move the
// sections below, so callers follow it with LayoutSections when that height may have changed. Both
// branches set visibility, because a cell that outlives a change of mode, such as the add-swatch
// cell, still carries the other mode's state.
ResultCode CTN4ToolboxPanel::LayoutSwatches(CWidget* section) {
  CWidget* area = AreaOf(section);
  CWidget* header = section != nullptr ? section->FindById(kSectionHeader) : nullptr;
  if (area == nullptr || header == nullptr) return kResultSuccess;
  const int32_t names = SwatchNames();
  const bool dark = shade != 0;
  SetColourOf(area, names != 0 ? kListBackground : dark ? kDark : kWhite);
  vCArray<CWidget*> cells;
  for (int32_t i = 0; i < swatch_cells_.count; ++i) cells.Add(swatch_cells_.data[i]->GetWidget());
  // Added last, so it takes the place after the final swatch in either mode; the index into cells
  // is also the index into the places.
  if (CWidget* add = area->FindById(kAddSwatchCell)) cells.Add(add);
  SwatchLayout layout;
  LayoutSwatchCells(cells.count, names, area->GetWidth(), &layout);
  for (int32_t i = 0; i < cells.count; ++i) {
    CWidget* cell = cells.data[i];
    CWidget* label = cell->FindById(kSwatchLabel);
    CWidget* chip = cell->FindById(kSwatchChip);
    CWidget* row = cell->FindById(kSwatchRow);
    // In the grid a cell is called by its hidden label's text.
    vCString called;
    if (auto* text = dynamic_cast<CTxWidget*>(label); text != nullptr && names == 0) text->GetText(called);
    cell->SetName(called);
    if (names != 0) {
      cell->SetSize(area->GetWidth(), kListCellHeight, 0);
      if (label != nullptr) {
        label->SetVisible(1, 0);
        SetColourOf(label, dark ? kWhite : kBlack);
      }
      if (chip != nullptr) chip->SetX(5, 0);
      if (row != nullptr) {
        row->SetVisible(1, 0);
        SetColourOf(row, dark ? kDark : kWhite);
      }
    } else {
      cell->SetSize(kGridCell, kGridCell, 0);
      if (label != nullptr) label->SetVisible(0, 0);
      if (chip != nullptr)
        chip->SetPosition(kGridCell / 2 - chip->GetWidth() / 2, kGridCell / 2 - chip->GetHeight() / 2, 0);
      if (row != nullptr) row->SetVisible(0, 0);
    }
    cell->SetPosition(layout.places.data[i].x, layout.places.data[i].y, 0);
  }
  cells.Free();
  layout.places.Free();
  // The area keeps its full height even when the section is folded. Folding only shortens the
  // section to its header, so two list rows give an area of 63 and a section of the header plus 63
  // or the header alone.
  area->SetHeight(layout.height, 0);
  area->SetY(header->GetHeight(), 0);
  const bool collapsed = section->GetUserData(kCollapsedSlot) != 0;
  section->SetHeight(header->GetHeight() + (collapsed ? 0 : layout.height), 0);
  return kResultSuccess;
}

// ---- clicks, notices and the menu ----

ResultCode CTN4ToolboxPanel::ClickSwatch(CWidget* cell, int32_t alt) {
  CTN3SwatchManager* swatches = Swatches();
  const int32_t id = static_cast<int32_t>(cell->GetUserData(kSerialSlot));
  const CTN3SwatchInfo* swatch = swatches != nullptr ? swatches->FindSwatch(id, nullptr, nullptr) : nullptr;
  if (swatch == nullptr) return kResultHandled;
  if (alt != 0) {
    // The cell is not touched here; it goes when the kSwatchesRemoved record reaches
    // OnSwatchMessage. The swatch pointer is not used after this call.
    swatches->RemoveSwatch(id, 1);
    return kResultHandled;
  }
  // A swatch whose colour was never set has nothing to give.
  if (swatch->colour == 0xFFFFFFu) return kResultHandled;
  // Red, green and blue as fractions of 255, with alpha left out: 0xFF3366CC becomes 0.2, 0.4,
  // 0.8.
  float rgb[3] = {static_cast<float>((swatch->colour >> 16) & 0xFFu) / 255.0f,
                  static_cast<float>((swatch->colour >> 8) & 0xFFu) / 255.0f,
                  static_cast<float>(swatch->colour & 0xFFu) / 255.0f};
  // The message carries the address of a local array, split into two halves, so a receiver must
  // read the values before this method returns.
  const int64_t param = ParamFromPointer(rgb);
  SendToBackboneFlagged(kSetColour, this, ParamLow(param), ParamHigh(param));
  return kResultHandled;
}

// Serves new swatches as well as changed ones: a local swatch without a cell gets one. Swatches of
// other sets are ignored.
void CTN4ToolboxPanel::OnSwatchChanged(int32_t swatch_id) {
  CTN3SwatchManager* swatches = Swatches();
  int32_t set = -1;
  const CTN3SwatchInfo* swatch = swatches != nullptr ? swatches->FindSwatch(swatch_id, &set, nullptr) : nullptr;
  if (swatch == nullptr || set != CTN3SwatchManager::kLocalSet) return;
  CWidget* cell = FindSwatchCell(swatch->id);
  // Noted before cell is reassigned, because only a newly made cell is scrolled to, and only once
  // the layouts have given it its place.
  const bool made = cell == nullptr;
  if (cell != nullptr) {
    UpdateSwatchCell(swatch, cell);
  } else {
    cell = AddSwatchCell(swatch);
  }
  if (CWidget* section = FindSection(toolbox::kSwatches, 0)) LayoutSwatches(section);
  LayoutSections(1, toolbox::kSwatches);
  if (made) ScrollToSwatch(swatch->id);
}

void CTN4ToolboxPanel::OnSwatchMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) {
  const int64_t param = JoinParam(low, high);
  switch (message) {
    case kSwatchNamesSetting:
      // The UI manager keeps the new setting only after telling everyone:
      // the message carries it.
      if (const int32_t* mode = PointerFromParam<const int32_t>(low, high)) names_pending_ = *mode != 0 ? 1 : 0;
      // The rebuild asks SwatchNames for the mode, so the pending value must be set before it and
      // cleared after it; left set, it would hide later changes of the manager's setting.
      RebuildSwatches(1);
      names_pending_ = -1;
      break;
    case kSwatchesRemoved:
      if (const int32_t* record = PointerFromParam<const int32_t>(low, high); record != nullptr && IsShown()) {
        // The record holds the swatch's id, then its set.
        RemoveSwatchCells(record[0], record[1], 1);
      }
      break;
    case kSwatchSetsChanged:
      if (param == 1 || param == 3) RebuildSwatches(1);
      break;
    case kSwatchAdded:
      // Named at once when the user added it here or through a command.
      if ((sender == GetAppUIManager() || sender == this) && Swatches() != nullptr) {
        // Does nothing in the grid or when the swatch has no cell, so the cell must exist before
        // this notice arrives.
        EditSwatchName(static_cast<int32_t>(param), 1);
      }
      break;
    case kSwatchChanged:
      OnSwatchChanged(static_cast<int32_t>(param));
      break;
    case CTxEdWidget::kMessageEnter:
    case CTxEdWidget::kMessageEscape:
      if (name_field_ != nullptr && sender == name_field_->GetEntry()) {
        EndNameEdit(message == CTxEdWidget::kMessageEnter ? 1 : 0);
      }
      break;
    default:
      break;
  }
}

ResultCode CTN4ToolboxPanel::ShowSwatchMenu(CWidget* cell) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  CTextList* list = ui != nullptr ? ui->LoadUITextList(kSwatchMenu) : nullptr;
  const int32_t id = cell != nullptr ? static_cast<int32_t>(cell->GetUserData(kSerialSlot)) : -1;
  CTN3SwatchManager* swatches = Swatches();
  if (menus == nullptr || list == nullptr || swatches == nullptr || swatches->FindSwatch(id, nullptr, nullptr) == nullptr)
    return kResultSuccess;
  vCArray<int32_t> disabled;
  // Names are hidden in the grid, where EditSwatchName would refuse to open the field.
  if (SwatchNames() == 0) disabled.Add(kRenameSwatchEntry);
  CTN3MenuInfo info;
  info.menu_list = list;
  info.menu_resource_id = kSwatchMenu;
  info.disabled_ids = &disabled;
  info.anchor_widget = cell;
  // The menu carries the swatch's id, not a pointer to the swatch or its cell, because either may
  // be gone when the choice comes back.
  AddMenuCustomData(info.custom_data, CTN3MenuCustomData(toolbox::kItemKey, id));
  menus->ShowPopupMenu(&info, this);
  disabled.Free();
  return kResultSuccess;
}

// The swatch is looked up again, since it may have been deleted while the menu was open.
void CTN4ToolboxPanel::SwatchMenuChoice(int32_t swatch_id, int64_t value) {
  CTN3SwatchManager* swatches = Swatches();
  if (swatches == nullptr || swatches->FindSwatch(swatch_id, nullptr, nullptr) == nullptr) return;
  if (value == kDeleteSwatchEntry) {
    swatches->RemoveSwatch(swatch_id, 1);
    Redraw();
  } else if (value == kRenameSwatchEntry) {
    EditSwatchName(swatch_id, 1);
  }
}

// ---- the name in place ----

CWidget* CTN4ToolboxPanel::GetNameField() const { return name_field_ != nullptr ? name_field_->GetWidget() : nullptr; }

// Attaches the panel's one name field, hidden and shared by all the swatches. The controls list
// holds the edit control, and name_field_ only points to it; if either step fails the control is
// destroyed and name_field_ stays null, so no name can be edited.
void CTN4ToolboxPanel::SetUpNameField() {
  CWidget* field = rootWidget != nullptr ? rootWidget->FindById(kNameField) : nullptr;
  if (field == nullptr) return;
  auto* edit = new CTN3TextEdit();
  if (edit == nullptr) return;
  if (edit->Attach(field, this, 0, 0, -1) != kResultSuccess || controls.Add(edit) != kResultSuccess) {
    edit->destroy(1);
    return;
  }
  name_field_ = edit;
  if (CTxEdWidget* entry = edit->GetEntry()) {
    // Enter and Escape come to the panel; the focus leaving and presses
    // outside to the handler.
    entry->listener = this;
    entry->SetMessageHandler(&ToolboxPanelHandlers::EntryMessage, this);
    entry->AddEventMask(kMaskMessage, 1);
  }
  field->SetVisible(0, 0);
  field->SetUserData(kSerialSlot, -1, 0);
}

void CTN4ToolboxPanel::MoveNameField(CWidget* cell) {
  CWidget* field = GetNameField();
  CWidget* parent = field != nullptr ? field->GetParent() : nullptr;
  if (cell == nullptr || parent == nullptr) return;
  // Over the cell's name, centred on its height.
  CWidget* label = cell->FindById(kSwatchLabel);
  // In the cell's own coordinates. A field 20 high in a list row of 30 would get a top of 5.
  Point at{label != nullptr ? label->GetFrame().left - 3 : 0, cell->GetHeight() / 2 - field->GetHeight() / 2};
  // The field is not a child of the cell, so the point goes through root coordinates, which take
  // the list's scroll position into account.
  cell->LocalToRoot(&at);
  parent->RootToLocal(&at);
  field->SetPosition(at.x, at.y, 0);
}

// Opens the field over the swatch's cell with its present name selected. A hidden panel, the grid
// mode or a swatch without a cell is not an error: it returns success and opens nothing. Called
// again for the swatch already being edited, it starts over from the stored name.
ResultCode CTN4ToolboxPanel::EditSwatchName(int32_t swatch_id, int32_t redraw) {
  if (!IsShown()) return kResultSuccess;
  if (SwatchNames() == 0) {
    if (redraw != 0) Redraw();
    return kResultSuccess;
  }
  CTN3SwatchManager* swatches = Swatches();
  const CTN3SwatchInfo* swatch =
      swatch_id >= 0 && swatches != nullptr ? swatches->FindSwatch(swatch_id, nullptr, nullptr) : nullptr;
  CWidget* cell = swatch != nullptr ? FindSwatchCell(swatch_id) : nullptr;
  if (cell == nullptr) return kResultSuccess;
  CWidget* field = GetNameField();
  CTxEdWidget* entry = name_field_ != nullptr ? name_field_->GetEntry() : nullptr;
  if (field == nullptr || entry == nullptr) return kResultResourceNotFound;
  // A name being edited elsewhere keeps what was typed.
  if (editing_swatch_ >= 0 && editing_swatch_ != swatch_id) EndNameEdit(1);
  // Before MoveNameField, which takes the cell's position as it is now; scrolling afterwards would
  // leave the field behind.
  ScrollToSwatch(swatch_id);
  editing_swatch_ = swatch_id;
  MoveNameField(cell);
  field->SetVisible(1, 0);
  // The stored placeholder is never shown; the user sees the readable text for an unnamed swatch
  // instead.
  entry->SetText(swatch->name == kUnnamed ? toolbox::TextOf(kUnnamedSwatchText) : swatch->name, 1, 0);
  entry->SelectAll(0);
  entry->SetFocus(1);
  // On top of the widget stack it takes the keys first, and a press
  // elsewhere ends the edit.
  if (TopModalWidget() != entry) {
    if (CBackdrop* root = RootOrMainBackdrop(entry)) root->PushModalKeepHeartbeat(entry);
  }
  field->SetUserData(kSerialSlot, swatch_id, 0);
  if (redraw != 0) Redraw();
  return kResultSuccess;
}

// Closes the field and, with commit nonzero, stores the typed name. Calling it with no edit open
// does nothing, so the handler, the keys and the removal of a cell can all end an edit without
// checking first.
void CTN4ToolboxPanel::EndNameEdit(int32_t commit) {
  if (editing_swatch_ < 0 || name_field_ == nullptr) return;
  const int32_t id = editing_swatch_;
  // Cleared first: taking the focus away tells the handler again.
  editing_swatch_ = -1;
  vCString text;
  // Read before the entry loses the focus and its editing state.
  name_field_->GetText(text);
  if (CTxEdWidget* entry = name_field_->GetEntry()) {
    // Popped only when the entry is on top, as PopModal would otherwise take off another widget.
    if (TopModalWidget() == entry) {
      if (CBackdrop* root = RootOrMainBackdrop(entry)) root->PopModal();
    }
    ClearRootFocus(entry);
    EndEntryEditing(entry);
  }
  if (CWidget* field = GetNameField()) {
    field->SetVisible(0, 0);
    field->SetUserData(kSerialSlot, -1, 0);
  }
  CTN3SwatchManager* swatches = Swatches();
  // The swatch may have been deleted during the edit, in which case the typed name is dropped.
  if (commit != 0 && swatches != nullptr && swatches->FindSwatch(id, nullptr, nullptr) != nullptr) {
    // Left empty, or as the placeholder's text, the swatch stays unnamed.
    const bool unnamed = text.IsEmpty() || text == toolbox::TextOf(kUnnamedSwatchText);
    swatches->RenameSwatch(id, unnamed ? vCString(kUnnamed) : text);
  }
  Redraw();
}

// A nonzero hold_swatch_scroll_ leaves the list where it is.
ResultCode CTN4ToolboxPanel::ScrollToSwatch(int32_t swatch_id) {
  CWidget* cell = FindSwatchCell(swatch_id);
  if (hold_swatch_scroll_ != 0 || cell == nullptr) return kResultSuccess;
  return ScrollToCell(cell, 0);
}

// ---- the drag ----

ResultCode CTN4ToolboxPanel::DragSwatch(int32_t swatch_id, CWidget* cell) {
  // Shows a colour chip and an insert marker while FollowDrag tracks the pointer, then moves the
  // swatch to the last drop place worked out. The swatch's index in its set is needed to turn a
  // slot between cells into a target.
  CTN3SwatchManager* swatches = Swatches();
  int32_t set = -1;
  int32_t index = -1;
  const CTN3SwatchInfo* swatch = swatches != nullptr ? swatches->FindSwatch(swatch_id, &set, &index) : nullptr;
  CWidget* section = FindSection(toolbox::kSwatches, 0);
  CWidget* area = AreaOf(section);
  if (swatch == nullptr || index < 0 || area == nullptr || cell == nullptr || rootWidget == nullptr)
    return kResultSuccess;
  const int32_t names = SwatchNames();

  CWidget* picture = AddToRoot(MakeWidget(u"ToolboxSwatchChip"));
  SetColourOf(picture, swatch->colour | 0xFF000000u);
  CWidget* marker = AddToRoot(MakeWidget(names != 0 ? u"ToolboxInsertMarker" : u"ToolboxGridInsertMarker"));
  // The add-swatch cell counts among the cells.
  const int32_t cells = area->GetChildCount();
  const int32_t area_height = area->GetHeight();
  const int32_t section_width = section->GetWidth();
  const int32_t marker_width = marker != nullptr ? marker->GetWidth() : 0;
  const int32_t marker_height = marker != nullptr ? marker->GetHeight() : 0;
  // The slot is the gap the marker shows, and the target is the index after the move. They differ
  // when moving down, since taking the swatch out shifts the rest: the first of three cells
  // dropped at slot 2 ends at index 1.
  DropSlot drop;
  // Gets the pointer's position in the area and returns the marker's. It writes drop by reference,
  // so the last position followed decides the move.
  const bool entered = FollowDrag(section, area, cell, picture, marker, [&](Point in_area) {
    if (names != 0) {
      drop = SwatchListDropSlot(in_area.y, area_height, cells, index);
      return Point{2, drop.pitch * drop.slot - marker_height / 2 - 1};
    }
    drop = SwatchGridDropSlot(in_area, section_width, area_height, cells, index);
    // With a pitch of 22, column 2 centres the marker on x 48, the left edge of the third cell,
    // and row 1 puts its top at 25, one pixel above that row's cells.
    return Point{drop.column * drop.pitch - marker_width / 2 + 4, drop.row * drop.pitch + 3};
  });

  // The cells may have been rebuilt during the drag, so the pointer is used only if it is still
  // this swatch's cell.
  if (FindSwatchCell(swatch_id) == cell) cell->SetOpacity(255, 0);
  // Moved, the swatch manager's notice rebuilds the cells.
  if (!entered || swatches->MoveSwatch(swatch_id, drop.target, CTN3SwatchManager::kLocalSet) == kResultHandled) {
    // Reached when the drag never entered the section, in which case MoveSwatch is not called, or
    // when MoveSwatch answers kResultHandled.
    Redraw();
  }
  return kResultSuccess;
}
