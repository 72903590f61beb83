/*
 * Builds and runs the toolbox pane: collapsible sections, one per kind of item, holding a cell for
 * each kept item, plus a section of local swatches. The toolbox owns the items, and a cell carries
 * just the item's serial, kind and the id of the thing shown in its user data, so clicks, drags
 * and menu choices look the item up again when they need it. Messages from the toolbox add or
 * remove cells or rebuild them all; messages about layers, tools, stencils and reference panes
 * refresh previews and the lit preset. Layout runs from the inside out: cells give the area
 * height, areas the section height, sections the list height, and that the scroll limits. Cell
 * buttons live in their own arrays apart from the pane's controls, and each is destroyed before
 * its widget is deleted.
 */
#include "app/ui/toolbox/toolbox_panel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "app/layers/layer_manager.h"
#include "app/layers/project_info.h"
#include "app/tools/stencils/stencil_manager.h"
#include "app/tools/stencils/stencil_widget.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/command_table.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/reference_pane.h"
#include "app/document/resource_collection.h"
#include "app/ui/tool_preset.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/toolbox/toolbox_panel_widgets.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "platform/clock.h"
#include "platform/events.h"

using namespace toolbox_panel;
using namespace toolbox_panel_widgets;
using ui_backbone::Ask;

namespace {

constexpr uint32_t kApplySettings = 0xFF000002u;  // the painting's description, or null
constexpr uint32_t kLayerCellsChanged = 0xFF000011u;
constexpr uint32_t kTracingToPaint = 0xFF00003Du;
constexpr uint32_t kCurrentLayerChanged = 0xFF001005u;
constexpr uint32_t kLayerCleared = 0xFF001013u;
constexpr uint32_t kLayerPainted = 0xFF001087u;
constexpr uint32_t kToolChanged = 0xFF000039u;
constexpr uint32_t kPaintingOpened = 0xFF001203u;
constexpr uint32_t kToolSettingChanging = 0xFF001120u;
constexpr uint32_t kCurrentToolQuery = 0xFF00110Cu;
constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr uint32_t kFrontDescription = 0xFF000005u;

constexpr uint32_t kAddSwatchText = 0xB2D060D5u;
constexpr uint32_t kSwatchesTitle = 0xB2D060DFu;
constexpr CommandId kAddLocalSwatch = 0xB2DFA0E4u;
// Side of the square that layer previews are fitted into: an 800 x 400 painting gets a 50 x 25
// picture.
constexpr int32_t kLayerBox = 50;
constexpr int32_t kDragThreshold = 4;
constexpr int32_t kLitFirstStrength = 100;
constexpr int32_t kLitSecondStrength = 220;

// The name of the folder that holds the file ("Brushes" of "C:\Brushes\Thick.tpr").
vCString HoldingFolderName(const vCFPath& file) {
  const vCString folder = file.GetFolder();
  int32_t end = folder.GetLength();
  // The name is cut the same way whether or not the folder text ends in a backslash. For "C:\" the
  // end moves to 2 and the colon stops the scan at once, so a file in a drive's root gives an
  // empty name.
  if (end > 0 && folder[end - 1] == u'\\') --end;
  int32_t start = end;
  while (start > 0 && folder[start - 1] != u'\\' && folder[start - 1] != u':') --start;
  return folder.Mid(start, end - start);
}

bool SameIgnoringCase(const vCString& a, const vCString& b) { return UpperCased(a) == UpperCased(b); }

}  // namespace

namespace toolbox_panel {

// Finds the gap between stacked cells where a dragged item would land. Cells are one pixel apart,
// so the gaps are taken off before dividing: three cells of 40 make an area of 122, and (122 - 3 +
// 1) / 3 is 40 again. At y 70, 69 / 40 is 1 and the remainder 29 is past the half, so the slot is
// 2.
DropSlot ItemDropSlot(int32_t y, int32_t area_height, int32_t cells, int32_t own_index) {
  DropSlot drop;
  if (cells <= 0) return drop;
  drop.pitch = std::max(1, (area_height - cells + 1) / cells);
  int32_t slot = (y - 1) / drop.pitch;
  if ((y - 1) % drop.pitch > drop.pitch / 2) ++slot;
  drop.slot = std::clamp(slot, 0, cells);
  // The slot counts gaps with the dragged cell still in place, the target is the index once it has
  // been taken out. Cell 0 dropped at slot 2 of three therefore ends at index 1, while a cell
  // moving up keeps the slot's number.
  drop.target = own_index < drop.slot ? drop.slot - 1 : drop.slot;
  return drop;
}

// Same rounding as for item cells, but the cells touch, so no gaps are taken off the height, and
// the slot ends at cells - 1. With four cells in 80 pixels the pitch is 20; y 75 gives 3 with a
// remainder of 14, which rounds up to 4 and is held at 3.
DropSlot SwatchListDropSlot(int32_t y, int32_t area_height, int32_t cells, int32_t own_index) {
  DropSlot drop;
  if (cells <= 0) return drop;
  drop.pitch = std::max(1, area_height / cells);
  int32_t slot = (y - 1) / drop.pitch;
  if ((y - 1) % drop.pitch > drop.pitch / 2) ++slot;
  drop.slot = std::clamp(slot, 0, cells - 1);
  drop.target = own_index < drop.slot ? drop.slot - 1 : drop.slot;
  return drop;
}

// Works out row and column separately: the row is the one under the pointer, without rounding, and
// the column rounds to the nearer edge. With a pitch of 20 and x 35, the column starts at 1, and
// 35 - 20 - 4 = 11 is over 10, so it becomes 2.
DropSlot SwatchGridDropSlot(Point point, int32_t section_width, int32_t area_height, int32_t cells, int32_t own_index) {
  DropSlot drop;
  if (cells <= 0) return drop;
  // The 8 pixels taken off the width are the grid's margins; the 4 in the column test below allows
  // for the left one. The lower bound of 1 keeps a very narrow section from causing a division by
  // zero.
  drop.pitch = std::max(1, (section_width - 8) / kSwatchGridColumns);
  const int32_t rows = std::max(1, area_height / drop.pitch);
  const int32_t row = std::clamp(point.y / drop.pitch, 0, rows - 1);
  int32_t column = point.x / drop.pitch;
  if (point.x - column * drop.pitch - 4 > drop.pitch / 2) ++column;
  const int32_t last = cells - 1;
  // The last row may be partly filled, so a column beyond the last cell is pulled back until the
  // slot equals that cell's index.
  if (row * kSwatchGridColumns + column > last) column = last - row * kSwatchGridColumns;
  drop.row = row;
  drop.column = column;
  drop.slot = row * kSwatchGridColumns + column;
  const int32_t target = own_index < drop.slot ? drop.slot - 1 : drop.slot;
  drop.target = std::clamp(target, row * kSwatchGridColumns - 1, cells);
  return drop;
}

// Gives the list position that just brings a cell into view, with the cell's edges measured in the
// frame. At list_y -100 a cell top of -20 gives -80, and in a frame of 200 a bottom of 230 gives
// -130. The top is tested first, so a cell taller than the frame shows its beginning.
int32_t ScrollToShow(int32_t list_y, int32_t cell_top, int32_t cell_bottom, int32_t frame_height) {
  if (cell_top < 0) return list_y - cell_top;
  if (cell_bottom > frame_height) return list_y - (cell_bottom - frame_height);
  return list_y;
}

// A null item or one of another kind fails the cast and gives false. The names are compared
// without case, since the wanted category may come from a folder name on disk while the item
// carries its own stored spelling.
bool IsPreset(const CTN4ToolboxObject* item, const PresetIdentity& wanted) {
  const auto* preset = dynamic_cast<const CTN4ToolboxPreset*>(item);
  return preset != nullptr && preset->tool_command == wanted.tool_command &&
         SameIgnoringCase(preset->item_name, wanted.name) && SameIgnoringCase(preset->collection_name, wanted.category);
}

}  // namespace toolbox_panel

CTN4ToolboxPanel::CTN4ToolboxPanel() {
  paneId = kPaneId;
  panelStateId = static_cast<int32_t>(0xFF003EA1u);
  resizable = 1;
  minContentHeight = 160;
  hasOptionsButton = 1;
}

// The cell buttons are not in the pane's controls, so they have to be destroyed here. Freeing the
// sections drops just the array of pointers; the section widgets are children of the list.
CTN4ToolboxPanel::~CTN4ToolboxPanel() {
  for (int32_t i = 0; i < item_cells_.count; ++i) item_cells_.data[i]->destroy(1);
  for (int32_t i = 0; i < swatch_cells_.count; ++i) swatch_cells_.data[i]->destroy(1);
  item_cells_.Free();
  swatch_cells_.Free();
  sections_.Free();
}

// ---- building ----

ResultCode CTN4ToolboxPanel::Build(int32_t, int32_t) {
  // Connects the pane to widgets that already exist under its root. The add button is optional,
  // and a failure there is passed over, but the toolbox, the frame, the list and the scroll track
  // are required.
  CTN3UIManager* ui = GetAppUIManager();
  toolbox_ = ui != nullptr ? ui->GetToolbox() : nullptr;
  if (toolbox_ == nullptr) return kResultBadParameter;
  if (rootWidget == nullptr) return kResultCreateFailed;
  if (CWidget* add = rootWidget->FindById(kAddSwatchButton)) {
    // The pane's frame and content pass the button's presses down to it, as
    // they do a cell's; on an empty panel no cell has made them yet.
    add->AddEventMask(add->GetEventMask(), 1);
    auto* button = new CTN3PushButton();
    if (button != nullptr) {
      if (button->Attach(add, this, kAddSwatchText, 0, -1) != kResultSuccess || controls.Add(button) != kResultSuccess) {
        button->destroy(1);
      } else if (ui != nullptr) {
        button->SetUIColour(ui->GetInterfaceTint(), 0);
        button->SetShade(ui->GetUILightingMode(), 0);
      }
    }
  }
  frame_ = rootWidget->FindById(kListFrame);
  list_ = rootWidget->FindById(kList);
  CWidget* track = rootWidget->FindById(kScrollTrack);
  if (frame_ == nullptr || list_ == nullptr || track == nullptr) return kResultCreateFailed;
  track->AddEventMask(track->GetEventMask(), 1);
  // The record is a local whose address travels as an integer, so it holds good just for the
  // Attach call below and ends with this method. It needs the frame and the list, which is why
  // both are checked first.
  CTN3ScrollBarConstruction record(frame_, list_);
  scroll_bar_ = new CTN3ScrollBar();
  if (scroll_bar_ == nullptr) return kResultCreateFailed;
  if (scroll_bar_->Attach(track, this, reinterpret_cast<int64_t>(&record), 0, -1) != kResultSuccess ||
      controls.Add(scroll_bar_) != kResultSuccess) {
    // A scroll bar that could not be attached or kept is destroyed and the pointer cleared,
    // because the layout methods take a non-null pointer as a working scroll bar.
    scroll_bar_->destroy(1);
    scroll_bar_ = nullptr;
    return kResultCreateFailed;
  }
  SetUpNameField();
  return kResultSuccess;
}

ResultCode CTN4ToolboxPanel::Setup(int32_t, int32_t, int32_t, int32_t) {
  // Loading is ended first because Redraw does nothing while the flag is set. The rebuild must
  // come before the search for the current layer's cell, since it deletes the old cells and clears
  // that pointer.
  loading_ = 0;
  Rebuild(0);
  FindCurrentLayerCell(-1);
  FitLayerPreviews(nullptr);
  RedrawPreview(current_layer_cell_);
  return kResultSuccess;
}

// Puts a button on the widget and keeps it in the given list, or in the pane's controls when the
// list is null. On failure the button is destroyed and null returned, but the widget is left for
// the caller to delete.
CTN3Control* CTN4ToolboxPanel::AttachButton(CWidget* widget, vCArray<CTN3Control*>* list) {
  auto* button = new CTN5BorderlessButton();
  if (button == nullptr) return nullptr;
  // The pane's frame and content pass the widget's events down to it.
  widget->AddEventMask(widget->GetEventMask(), 1);
  vCArray<CTN3Control*>& keep = list != nullptr ? *list : controls;
  if (button->Attach(widget, this, 0, 0, -1) != kResultSuccess || keep.Add(button) != kResultSuccess) {
    button->destroy(1);
    return nullptr;
  }
  return button;
}

// Destroys the control that sits on the widget, not the widget itself, so it has to run while the
// widget still exists. Walking backwards keeps the remaining indices right after RemoveAt.
void CTN4ToolboxPanel::DeleteCellControl(CWidget* cell, vCArray<CTN3Control*>* list) {
  for (int32_t i = list->count - 1; i >= 0; --i) {
    if (list->data[i]->GetWidget() != cell) continue;
    list->data[i]->destroy(1);
    list->RemoveAt(i);
  }
}

void CTN4ToolboxPanel::Redraw() {
  // Requests made while a file loads are dropped, not queued; the message that ends the loading
  // redraws once for all of them.
  if (rootWidget != nullptr && loading_ == 0) rootWidget->InvalidateExtent(1);
}

CBackdrop* CTN4ToolboxPanel::HeldWhileLoading() const {
  // Null outside loading, so the hold objects made from this result act just while a file is being
  // read and many cells arrive in a row.
  return loading_ != 0 && rootWidget != nullptr ? dynamic_cast<CBackdrop*>(rootWidget->GetRootBackdrop()) : nullptr;
}

// The title is both the section's label and its sort key. It is fetched anew on each call, and a
// kind without a title gives an empty string, which puts its section last.
vCString CTN4ToolboxPanel::SectionTitle(int32_t kind) const {
  switch (kind) {
    case toolbox::kPreset:
      return toolbox::TextOf(112160);
    case toolbox::kSwatches:
      return toolbox::TextOf(kSwatchesTitle);
    case toolbox::kLayer:
      return toolbox::TextOf(113001);
    case toolbox::kStencil:
      return toolbox::TextOf(124000);
    case toolbox::kReference:
      return toolbox::TextOf(124200);
    case toolbox::kTracing:
      return toolbox::TextOf(2011);
    case toolbox::kPicker:
      return toolbox::TextOf(0xB2D0601Au);
    default:
      return vCString();
  }
}

// Passes null through, so callers can chain it straight onto FindSection and test the result once.
CWidget* CTN4ToolboxPanel::AreaOf(CWidget* section) const {
  return section != nullptr ? section->FindById(kSectionArea) : nullptr;
}

// Keeps the sections in the order of their upper-case titles, compared by character code. With
// LAYERS and PRESETS present, PICKERS is not before LAYERS but is before PRESETS, so it goes in at
// index 1.
void CTN4ToolboxPanel::InsertSectionInOrder(CWidget* section) {
  const vCString title = SectionTitle(KindOf(section));
  const vCString upper = UpperCased(title);
  int32_t at = sections_.count;
  if (!title.IsEmpty()) {
    for (int32_t i = 0; i < sections_.count; ++i) {
      const vCString other = SectionTitle(KindOf(sections_.data[i]));
      // Sections without a title go last; equal titles keep their arrival.
      if (other.IsEmpty() || std::u16string_view(UpperCased(other).c_str()) > std::u16string_view(upper.c_str())) {
        at = i;
        break;
      }
    }
  }
  sections_.InsertAt(at, section);
}

// Returns the one section of a kind, building it on demand when create is set. A new section
// starts expanded, belongs to the list once added, and is put in title order; its place on screen
// is set later by LayoutSections.
CWidget* CTN4ToolboxPanel::FindSection(int32_t kind, int32_t create) {
  for (int32_t i = 0; i < sections_.count; ++i) {
    if (KindOf(sections_.data[i]) == kind) return sections_.data[i];
  }
  if (create == 0 || list_ == nullptr) return nullptr;
  CWidget* section = MakeWidget(u"ToolboxSection");
  if (section == nullptr) return nullptr;
  section->SetUserData(kKindSlot, kind, 0);
  section->SetUserData(kCollapsedSlot, 0, 0);
  if (list_->AddChild(section, 0) != kResultSuccess) {
    section->destroy(1);
    return nullptr;
  }
  if (CWidget* header = section->FindById(kSectionHeader)) {
    // A click reports the header widget, not the section, so the header needs its own copy of the
    // kind for ClickWidget to know what to toggle.
    header->SetUserData(kKindSlot, kind, 0);
    AttachButton(header, nullptr);
  }
  SetTextOf(section->FindById(kSectionLabel), SectionTitle(kind));
  ShadeSection(section);
  InsertSectionInOrder(section);
  // The swatches section holds its cell for adding a swatch from the start, which is why
  // RemoveSection counts one child there as empty.
  if (kind == toolbox::kSwatches) AddNewSwatchCell(section);
  return section;
}

void CTN4ToolboxPanel::ShadeSection(CWidget* section) {
  const bool dark = shade != 0;
  CWidget* header = section->FindById(kSectionHeader);
  SetColourOf(header, dark ? kBlack : kWhite);
  if (CWidgetEffectBase* effect = header != nullptr ? header->GetEffect1(0) : nullptr) {
    effect->SetOpacity(dark ? 80 : 128, 0);
  }
  SetColourOf(section->FindById(kSectionLabel), dark ? kWhite : kBlack);
  SetColourOf(section->FindById(kSectionArrow), dark ? kWhite : kBlack);
}

void CTN4ToolboxPanel::ShadeCell(CWidget* cell) {
  const bool dark = shade != 0;
  SetColourOf(cell, dark ? kDark : kWhite);
  SetColourOf(cell->FindById(kItemLabel), dark ? kWhite : kBlack);
}

ResultCode CTN4ToolboxPanel::OnShadeChanged(int32_t new_shade) {
  shade = new_shade;
  for (int32_t i = 0; i < sections_.count; ++i) ShadeSection(sections_.data[i]);
  for (int32_t i = 0; i < item_cells_.count; ++i) ShadeCell(item_cells_.data[i]->GetWidget());
  // Looked up without creating, so a change of shade does not bring an empty swatches section into
  // being. The swatches are laid out again instead of being shaded like item cells.
  if (CWidget* swatches = FindSection(toolbox::kSwatches, 0)) LayoutSwatches(swatches);
  return kResultSuccess;
}

ResultCode CTN4ToolboxPanel::OnUIState(const void* ui_state) {
  // The lit preset takes the UI colour; the pane base gives it to the
  // controls.
  if (const auto* colour = static_cast<const uint32_t*>(ui_state)) ui_colour_ = *colour;
  if (CWidget* presets = AreaOf(FindSection(toolbox::kPreset, 0))) {
    for (int32_t i = 0; i < presets->GetChildCount(); ++i) {
      CWidget* cell = presets->GetChild(i);
      CWidgetEffectBase* lit = cell->GetEffect1(0);
      // The opacity of the first effect serves as the record of which cell is lit. Lighting such a
      // cell again gives it the new colour without having to work out the current preset.
      if (lit != nullptr && lit->GetOpacity() != 0) LightPresetCell(cell, true);
    }
  }
  return kResultSuccess;
}

void CTN4ToolboxPanel::OnContentResized(int32_t, int32_t) {
  // The scroll bar is null until Build has made it, and stays so when that failed.
  if (scroll_bar_ != nullptr) scroll_bar_->Relayout(0);
}

// ---- item cells ----

CWidget* CTN4ToolboxPanel::FindItemCell(uint32_t serial) const {
  for (int32_t i = 0; i < item_cells_.count; ++i) {
    CWidget* cell = item_cells_.data[i]->GetWidget();
    // The serial is stored as a signed number, so it is cast back before comparing; otherwise
    // 0x80000000 and above would read back negative and never match.
    if (cell != nullptr && static_cast<uint32_t>(cell->GetUserData(kSerialSlot)) == serial) return cell;
  }
  return nullptr;
}

void CTN4ToolboxPanel::SetCellLabel(CWidget* cell, const CTN4ToolboxObject* item) {
  auto* label = dynamic_cast<CTxWidget*>(cell->FindById(kItemLabel));
  if (label == nullptr || item == nullptr) return;
  vCString name;
  item->GetDisplayName(&name);
  label->SetText(name, 1, 0);
  FitWidgetText(label, 0, 14.0f, 10.0f);
}

// Makes the cell for one item, creating or opening its section as needed. The section is laid out
// each time, but with relayout 0 the placing of the sections is left to the caller, as Rebuild
// does once after adding all items.
ResultCode CTN4ToolboxPanel::AddItemCell(CTN4ToolboxObject* item, int32_t relayout, int32_t redraw) {
  if (item == nullptr) return kResultBadParameter;
  HoldBackdrop hold(HeldWhileLoading());
  CWidget* section = FindSection(item->GetKind(), 1);
  CWidget* area = AreaOf(section);
  CWidget* cell = area != nullptr ? MakeWidget(u"ToolboxItemCell") : nullptr;
  if (cell == nullptr) return kResultCreateFailed;
  if (area->AddChild(cell, 0) != kResultSuccess) {
    // Still without a parent, the cell has to be destroyed directly. After AddChild it belongs to
    // the area, so the next failure removes it through DeleteChild instead.
    cell->destroy(1);
    return kResultCreateFailed;
  }
  if (AttachButton(cell, &item_cells_) == nullptr) {
    area->DeleteChild(cell, 0);
    return kResultCreateFailed;
  }
  ShadeCell(cell);
  CWidget* picture = cell->FindById(kItemPicture);
  if (item->GetKind() == toolbox::kLayer) {
    // A layer's picture takes the painting's proportions, so it is sized before the preview is
    // drawn. The box is a square as high as the cell.
    const Rect box{0, 0, cell->GetHeight(), cell->GetHeight()};
    item->FitPreview(picture, &box);
  }
  item->DrawPreview(picture, 0);
  // These slots are what later lookups rely on: the serial leads back to the item, and kind and
  // thing together let a message about a layer, stencil or pane find its cells.
  cell->SetUserData(kSerialSlot, static_cast<int32_t>(item->GetSerial()), 0);
  cell->SetUserData(kKindSlot, item->GetKind(), 0);
  if (const auto* layer = dynamic_cast<const CTN4ToolboxLayer*>(item))
    cell->SetUserData(kThingSlot, layer->layer_id, 0);
  if (const auto* stencil = dynamic_cast<const CTN4ToolboxStencil*>(item)) {
    cell->SetUserData(kThingSlot, static_cast<int32_t>(stencil->stencil_serial), 0);
  }
  if (const auto* reference = dynamic_cast<const CTN4ToolboxRef*>(item)) {
    cell->SetUserData(kThingSlot, static_cast<int32_t>(reference->reference_serial), 0);
  }
  // Passing the cell as the single one limits the update to it, leaving the lighting of the other
  // presets as it was. The serial must already be stored, as the match looks the item up by it.
  if (item->GetKind() == toolbox::kPreset) HighlightCurrentPreset(nullptr, 0, 1, cell);
  SetCellLabel(cell, item);
  // A collapsed section is opened so that the new cell can be seen.
  if (section->GetUserData(kCollapsedSlot) != 0) ToggleSection(item->GetKind(), 0);
  LayoutSection(item->GetKind(), 0);
  if (relayout != 0) {
    // The sections must have their places before scrolling, because ScrollToCell works from the
    // cell's actual position in the pane.
    LayoutSections(0, -1);
    ScrollToCell(cell, redraw);
  }
  return kResultSuccess;
}

ResultCode CTN4ToolboxPanel::RemoveItemCells(int64_t serial) {
  if (serial == -1) return Rebuild(1);
  // The kinds of the deleted cells are remembered so that layout runs after the loop, when no
  // section is still being emptied.
  vCArray<int32_t> kinds;
  for (int32_t i = item_cells_.count - 1; i >= 0; --i) {
    CWidget* cell = item_cells_.data[i]->GetWidget();
    if (cell == nullptr || static_cast<uint32_t>(cell->GetUserData(kSerialSlot)) != static_cast<uint32_t>(serial)) {
      continue;
    }
    // Cleared before the widget is deleted; otherwise the next refresh of the current layer would
    // use a dead pointer.
    if (cell == current_layer_cell_) current_layer_cell_ = nullptr;
    kinds.Add(static_cast<int32_t>(cell->GetUserData(kKindSlot)));
    item_cells_.data[i]->destroy(1);
    item_cells_.RemoveAt(i);
    if (CWidget* area = AreaOf(FindSection(kinds.data[kinds.count - 1], 0))) area->DeleteChild(cell, 0);
  }
  for (int32_t i = 0; i < kinds.count; ++i) {
    CWidget* area = AreaOf(FindSection(kinds.data[i], 0));
    if (area != nullptr && area->GetChildCount() > 0) {
      // A section that still has cells closes the gap; one that has none left is taken away. A
      // kind listed twice does no harm, since both calls return quietly when the section is gone.
      LayoutSection(kinds.data[i], 0);
    } else {
      RemoveSection(kinds.data[i], 0);
    }
  }
  if (kinds.count > 0) LayoutSections(1, -1);
  kinds.Free();
  return kResultSuccess;
}

void CTN4ToolboxPanel::RemoveSection(int32_t kind, int32_t redraw) {
  CWidget* section = FindSection(kind, 0);
  CWidget* area = AreaOf(section);
  if (section == nullptr) return;
  // The cell for adding a swatch does not count as content, so the swatches section may go while
  // that one child remains.
  const int32_t allowed = kind == toolbox::kSwatches ? 1 : 0;
  if (area != nullptr && area->GetChildCount() > allowed) return;
  if (area != nullptr) {
    for (int32_t i = area->GetChildCount() - 1; i >= 0; --i) {
      CWidget* cell = area->GetChild(i);
      if (cell == current_layer_cell_) current_layer_cell_ = nullptr;
      // The remaining child's button may be in any of the three arrays, and each array without it
      // is left unchanged. It has to go before the section widget takes the child with it.
      DeleteCellControl(cell, &swatch_cells_);
      DeleteCellControl(cell, &item_cells_);
      DeleteCellControl(cell, &controls);
    }
  }
  DeleteCellControl(section->FindById(kSectionHeader), &controls);
  for (int32_t i = 0; i < sections_.count; ++i) {
    if (sections_.data[i] == section) {
      sections_.RemoveAt(i);
      break;
    }
  }
  list_->DeleteChild(section, 0);
  LayoutSections(redraw, -1);
}

// Stacks the cells in the order of the toolbox's group, so after a move in the group this call
// alone brings the screen into line. Three cells of 40 land at 0, 41 and 82, and the area becomes
// 122 high.
ResultCode CTN4ToolboxPanel::LayoutSection(int32_t kind, int32_t relayout) {
  CWidget* section = FindSection(kind, 0);
  if (section == nullptr) return kResultSuccess;
  if (kind == toolbox::kSwatches) return LayoutSwatches(section);
  CWidget* area = AreaOf(section);
  CWidget* header = section->FindById(kSectionHeader);
  if (area == nullptr || header == nullptr) return kResultSuccess;
  int32_t y = 0;
  vCArray<CWidget*> placed;
  if (const CTN4ToolboxObjectHolder* group = toolbox_ != nullptr ? toolbox_->FindGroup(kind, 0) : nullptr) {
    for (int32_t i = 0; i < group->items.count; ++i) {
      CWidget* cell = FindItemCell(group->items.data[i]->GetSerial());
      if (cell == nullptr) continue;
      cell->SetPosition(0, y, 0);
      y += cell->GetHeight() + 1;
      placed.Add(cell);
    }
  }
  // Cells whose item is no longer in the group follow.
  for (int32_t i = 0; i < area->GetChildCount(); ++i) {
    CWidget* cell = area->GetChild(i);
    bool done = false;
    for (int32_t j = 0; j < placed.count && !done; ++j) done = placed.data[j] == cell;
    if (done) continue;
    cell->SetPosition(0, y, 0);
    y += cell->GetHeight() + 1;
  }
  placed.Free();
  // The last cell's gap is taken off again; with no cells that would give -1, hence the lower
  // bound.
  const int32_t area_height = std::max(0, y - 1);
  area->SetHeight(area_height, 0);
  area->SetY(header->GetHeight(), 0);
  const bool collapsed = section->GetUserData(kCollapsedSlot) != 0;
  // A collapsed section is only as high as its header, but the area keeps its full height, which
  // ToggleSection reads when it opens the section.
  section->SetHeight(header->GetHeight() + (collapsed ? 0 : area_height), 0);
  if (relayout != 0) LayoutSections(0, kind);
  return kResultSuccess;
}

// Needs the section heights to be up to date already. Each section is followed by a one pixel gap,
// the last one too: heights of 20 and 60 give positions 0 and 21 and a list height of 82.
ResultCode CTN4ToolboxPanel::LayoutSections(int32_t redraw, int32_t) {
  int32_t y = 0;
  for (int32_t i = 0; i < sections_.count; ++i) {
    sections_.data[i]->SetPosition(0, y, 0);
    y += sections_.data[i]->GetHeight() + 1;
  }
  SetListHeight(sections_.count > 0 ? y : 0, redraw);
  return kResultSuccess;
}

void CTN4ToolboxPanel::SetListHeight(int32_t height, int32_t redraw) {
  if (list_ == nullptr || frame_ == nullptr) return;
  list_->SetHeight(height, 0);
  // Read after the new height is set, so the bottom is the current one. In a frame of 300, a list
  // at -200 that shrinks from 500 to 400 ends at 200, and is moved to -100 so that its end meets
  // the frame's.
  const Rect place = list_->GetFrame();
  // A list shorter than the frame sits at the top; a longer one never leaves
  // a gap below its end.
  if (place.bottom < frame_->GetHeight()) list_->SetY(std::min(0, frame_->GetHeight() - height), 0);
  if (scroll_bar_ != nullptr) scroll_bar_->Relayout(0);
  // The name field does not move with the list by itself, so it is put back over the swatch being
  // edited after each change of layout or scroll position.
  if (editing_swatch_ >= 0) MoveNameField(FindSwatchCell(editing_swatch_));
  if (redraw != 0) Redraw();
}

ResultCode CTN4ToolboxPanel::ToggleSection(int32_t kind, int32_t redraw) {
  CWidget* section = FindSection(kind, 0);
  CWidget* area = AreaOf(section);
  CWidget* header = section != nullptr ? section->FindById(kSectionHeader) : nullptr;
  if (area == nullptr || header == nullptr) return kResultSuccess;
  // Holds the state before the click, so each choice below reads the other way round: collapsed
  // here means the section is about to open. The stored area height is reused, with no need to lay
  // out the cells again.
  const bool collapsed = section->GetUserData(kCollapsedSlot) != 0;
  area->SetVisible(collapsed ? 1 : 0, 0);
  section->SetHeight(header->GetHeight() + (collapsed ? area->GetHeight() : 0), 0);
  section->SetUserData(kCollapsedSlot, collapsed ? 0 : 1, 0);
  if (CWidget* arrow = section->FindById(kSectionArrow)) arrow->SetOpacity(collapsed ? 255 : 128, 0);
  return LayoutSections(redraw, kind);
}

ResultCode CTN4ToolboxPanel::Rebuild(int32_t redraw) {
  HoldBackdrop hold(HeldWhileLoading());
  // An edit in progress is ended while the cell under the name field still exists.
  if (editing_swatch_ >= 0) EndNameEdit(0);
  current_layer_cell_ = nullptr;
  // The buttons go before the widgets they sit on. The header buttons are in the pane's controls
  // and have to be found through the sections, so the section array is freed after that loop and
  // the widgets are deleted last.
  for (int32_t i = 0; i < item_cells_.count; ++i) item_cells_.data[i]->destroy(1);
  item_cells_.Free();
  for (int32_t i = 0; i < swatch_cells_.count; ++i) swatch_cells_.data[i]->destroy(1);
  swatch_cells_.Free();
  for (int32_t i = 0; i < sections_.count; ++i)
    DeleteCellControl(sections_.data[i]->FindById(kSectionHeader), &controls);
  sections_.Free();
  if (list_ != nullptr) list_->DeleteAllChildren(0);
  if (toolbox_ != nullptr && list_ != nullptr) {
    RebuildSwatches(0);
    vCArray<CTN4ToolboxObject*> items;
    toolbox_->CollectObjects(&items);
    // Cells are added without placing the sections, and the single call after the loop does it for
    // all. That call also runs without a toolbox, where it sets the list height to 0.
    for (int32_t i = 0; i < items.count; ++i) AddItemCell(items.data[i], 0, 0);
    items.Free();
  }
  LayoutSections(redraw, -1);
  return kResultSuccess;
}

// ---- scrolling ----

void CTN4ToolboxPanel::ScrollListTo(int32_t y) {
  if (list_ == nullptr || frame_ == nullptr) return;
  // Never past either end, as the scroll bar keeps it.
  const int32_t lowest = std::min(0, frame_->GetHeight() - list_->GetHeight());
  list_->SetY(std::clamp(y, lowest, 0), 0);
  if (editing_swatch_ >= 0) MoveNameField(FindSwatchCell(editing_swatch_));
  if (scroll_bar_ != nullptr) scroll_bar_->Relayout(0);
}

ResultCode CTN4ToolboxPanel::ScrollToCell(CWidget* cell, int32_t redraw) {
  if (cell == nullptr || list_ == nullptr || frame_ == nullptr) return kResultSuccess;
  Rect place{0, 0, cell->GetWidth(), cell->GetHeight()};
  // The rectangle goes through root coordinates into those of the frame, so it tells where the
  // cell is in the visible window at the present scroll position, as ScrollToShow expects.
  cell->LocalRectToRoot(&place);
  frame_->RootRectToLocal(&place);
  ScrollListTo(ScrollToShow(list_->GetFrame().top, place.top, place.bottom, frame_->GetHeight()));
  if (redraw != 0) Redraw();
  return kResultSuccess;
}

void CTN4ToolboxPanel::AutoScroll(Point pointer, float* step, uint32_t* step_time) {
  const uint32_t now = plat::MillisecondClock();
  if (pointer.y > 0 && pointer.y < frame_->GetHeight()) {
    *step = 0.0f;
    *step_time = now;
    return;
  }
  const int32_t pixels = static_cast<int32_t>(std::lround(*step + 1.0f));
  // Above the frame the list moves down to show earlier cells, below it moves up. ScrollListTo
  // stops it at either end.
  ScrollListTo(list_->GetFrame().top + (pointer.y < 1 ? pixels : -pixels));
  if (now - *step_time > 100) {
    *step = std::min(5.0f, *step + 0.2f);
    *step_time = now;
  }
}

// ---- dragging ----

bool CTN4ToolboxPanel::PressBecomesDrag() {
  // Waits here, handling events, until the button is released or the pointer has moved far enough.
  // Cells can be deleted meanwhile, so callers must not use a cell pointer they got before the
  // call.
  const Point press = PointerInWidget(nullptr);
  while (PumpWhileButtonDown()) {
    const Point now = PointerInWidget(nullptr);
    // Either direction is enough by itself, and the distance must be exceeded: 4 pixels is still a
    // click, 5 starts the drag.
    if (std::abs(now.x - press.x) > kDragThreshold || std::abs(now.y - press.y) > kDragThreshold) return true;
  }
  return false;
}

// Takes over the widget: it ends up as a child of the pane's root, or is destroyed and null
// returned. A null from MakeWidget passes through, so the two calls can be nested.
CWidget* CTN4ToolboxPanel::AddToRoot(CWidget* widget) {
  if (widget == nullptr) return nullptr;
  if (rootWidget == nullptr || rootWidget->AddChild(widget, 0) != kResultSuccess) {
    widget->destroy(1);
    return nullptr;
  }
  // Over everything the pane shows.
  widget->MakeFirstChild(0);
  return widget;
}

void CTN4ToolboxPanel::RemoveFromRoot(CWidget* widget) {
  if (widget != nullptr && rootWidget != nullptr) rootWidget->DeleteChild(widget, 0);
}

Point CTN4ToolboxPanel::AreaToRoot(CWidget* area, Point point) const {
  // The drag widgets are children of the pane's root widget, so the point first goes up to the
  // common root and then down into that widget's coordinates.
  area->LocalToRoot(&point);
  rootWidget->RootToLocal(&point);
  return point;
}

// Runs the drag until the button is released and tells whether the pointer was ever over the
// section. The slot callback both records the drop place for the caller and returns where the
// marker goes. The picture and marker are removed here; giving the dimmed cell its opacity back is
// left to the caller.
bool CTN4ToolboxPanel::FollowDrag(CWidget* section, CWidget* area, CWidget* cell, CWidget* picture, CWidget* marker,
                                  const std::function<Point(Point in_area)>& slot) {
  if (marker != nullptr) marker->SetVisible(0, 0);
  cell->SetOpacity(40, 0);
  Redraw();
  bool entered = false;
  float step = 0.0f;
  uint32_t step_time = plat::MillisecondClock();
  // A position no pointer can have, so the first pass is always taken as a move.
  Point last{INT_MIN, INT_MIN};
  while (PumpWhileButtonDown()) {
    // Measured in the list, so scrolling the list changes the value even when the mouse rests.
    // That keeps the automatic scroll going while the pointer is held outside the frame, until the
    // list reaches its end and stops moving.
    const Point pointer = PointerInWidget(list_);
    if (pointer.x == last.x && pointer.y == last.y) continue;
    last = pointer;
    AutoScroll(PointerInWidget(frame_), &step, &step_time);
    // Outside the section the callback is not asked, so the last slot found stays and is the one
    // used if the button is released there.
    if (!PointerInside(section)) continue;
    const Point marker_at = slot(PointerInWidget(area));
    entered = true;
    if (marker != nullptr) marker->SetVisible(1, 0);
    if (PlaceDragWidgets(rootWidget, picture, marker, AreaToRoot(area, marker_at))) Redraw();
  }
  RemoveFromRoot(picture);
  RemoveFromRoot(marker);
  return entered;
}

ResultCode CTN4ToolboxPanel::DragItem(uint32_t serial, CWidget* cell) {
  CTN4ToolboxObject* item = toolbox_ != nullptr ? toolbox_->FindObject(serial) : nullptr;
  CTN4ToolboxObjectHolder* group = item != nullptr ? toolbox_->FindGroup(item->GetKind(), 0) : nullptr;
  CWidget* section = item != nullptr ? FindSection(item->GetKind(), 0) : nullptr;
  CWidget* area = AreaOf(section);
  // The index is taken before the drag and is the position ItemDropSlot compares with; an item not
  // in its group cannot be dragged.
  const int32_t index = group != nullptr ? group->IndexOf(serial) : -1;
  if (area == nullptr || index < 0 || cell == nullptr || rootWidget == nullptr) return kResultSuccess;

  CWidget* picture = AddToRoot(MakeWidget(u"ToolboxItemPicture"));
  if (picture != nullptr) item->DrawPreview(picture, 0);
  CWidget* marker = AddToRoot(MakeWidget(u"ToolboxInsertMarker"));
  const int32_t cells = area->GetChildCount();
  const int32_t area_height = area->GetHeight();
  const int32_t marker_height = marker != nullptr ? marker->GetHeight() : 0;
  DropSlot drop;
  const bool entered = FollowDrag(section, area, cell, picture, marker, [&](Point in_area) {
    drop = ItemDropSlot(in_area.y, area_height, cells, index);
    // Centres the marker on the gap before the slot. With a pitch of 40 and a marker 4 high, slot
    // 2 gives 2 * 41 - 2 - 1 = 79, which straddles the one pixel gap at 81.
    return Point{2, drop.slot * (drop.pitch + 1) - marker_height / 2 - 1};
  });

  // The loop ran the interface: only what is still there is touched.
  if (FindItemCell(serial) == cell) cell->SetOpacity(255, 0);
  // The item pointer is used again only if its serial still leads to the same object; otherwise
  // the kind stays -1 and the drop is ignored. The group is fetched anew for the same reason.
  const int32_t kind = toolbox_->FindObject(serial) == item ? item->GetKind() : -1;
  group = kind != -1 ? toolbox_->FindGroup(kind, 0) : nullptr;
  if (entered && group != nullptr && group->Move(serial, drop.target) != kResultHandled) LayoutSection(kind, 1);
  Redraw();
  return kResultSuccess;
}

ResultCode CTN4ToolboxPanel::OnControlPressed(CTN3Control* control, Point) {
  CWidget* cell = control != nullptr ? control->GetWidget() : nullptr;
  if (cell == nullptr) return kResultSuccess;
  const int32_t id = cell->GetResourceId();
  if (id != kItemCell && id != kSwatchCell) return kResultSuccess;
  // The key is read before waiting for the drag, because it is what finds the cell again
  // afterwards.
  const int64_t key = cell->GetUserData(kSerialSlot);
  // A release before the pointer moved far is a click.
  if (!PressBecomesDrag()) return kResultSuccess;
  if (id == kItemCell) {
    const auto serial = static_cast<uint32_t>(key);
    // The events handled while waiting may have rebuilt the pane, so the drag starts with the cell
    // that carries the serial now, or not at all.
    if (CWidget* again = FindItemCell(serial)) DragItem(serial, again);
  } else {
    const auto swatch = static_cast<int32_t>(key);
    if (CWidget* again = FindSwatchCell(swatch)) DragSwatch(swatch, again);
  }
  return kResultHandled;
}

// ---- previews ----

void CTN4ToolboxPanel::RedrawPreview(CWidget* cell) {
  if (cell == nullptr || toolbox_ == nullptr) return;
  if (CTN4ToolboxObject* item = toolbox_->FindObject(static_cast<uint32_t>(cell->GetUserData(kSerialSlot)))) {
    item->DrawPreview(cell->FindById(kItemPicture), 0);
  }
}

// Matches on kind and thing together, because a stencil and a reference pane may carry the same
// number. Several items can stand for one thing, so the search does not stop at the first.
void CTN4ToolboxPanel::RedrawThingPreviews(int32_t kind, uint32_t thing) {
  if (toolbox_ == nullptr) return;
  for (int32_t i = 0; i < item_cells_.count; ++i) {
    CWidget* cell = item_cells_.data[i]->GetWidget();
    if (cell == nullptr || cell->GetUserData(kKindSlot) != kind ||
        static_cast<uint32_t>(cell->GetUserData(kThingSlot)) != thing)
      continue;
    if (CTN4ToolboxObject* item = toolbox_->FindObject(static_cast<uint32_t>(cell->GetUserData(kSerialSlot))))
      (void)item->DrawPreview(cell->FindById(kItemPicture), 1);
  }
}

// Turns a layer index, or -1 for the current layer, into the layer's unique id and looks for the
// cell holding it. Cells keep the id because an index changes when layers are moved. The result is
// null when the question goes unanswered, the id is 0 or the layer has no cell.
void CTN4ToolboxPanel::FindCurrentLayerCell(int32_t layer_index) {
  current_layer_cell_ = nullptr;
  if (layer_index == -1) Ask(this, kMessageCurrentLayerIndex, &layer_index);
  if (layer_index < 0) return;
  LayerPropertyParam record;
  record.index = layer_index;
  Ask(this, kMessageLayerUniqueId, &record);
  if (record.second == 0) return;
  for (int32_t i = 0; i < item_cells_.count; ++i) {
    CWidget* cell = item_cells_.data[i]->GetWidget();
    if (cell != nullptr && cell->GetUserData(kKindSlot) == toolbox::kLayer &&
        static_cast<int32_t>(cell->GetUserData(kThingSlot)) == record.second) {
      current_layer_cell_ = cell;
      return;
    }
  }
}

// Resizes the layer pictures to the painting's proportions, asking for the front painting when
// none is given. A size with an empty side leaves the pictures alone.
void CTN4ToolboxPanel::FitLayerPreviews(const void* painting) {
  const auto* info = static_cast<const CProjectInfo*>(painting);
  CProjectInfo* front = nullptr;
  if (info == nullptr) {
    Ask(this, kFrontDescription, &front);
    info = front;
  }
  if (info == nullptr) return;
  const Point size = toolbox::FitWithin(info->width, info->height, kLayerBox, kLayerBox);
  if (size.x <= 0 || size.y <= 0) return;
  for (int32_t i = 0; i < item_cells_.count; ++i) {
    CWidget* cell = item_cells_.data[i]->GetWidget();
    if (cell == nullptr || cell->GetUserData(kKindSlot) != toolbox::kLayer) continue;
    CWidget* picture = cell->FindById(kItemPicture);
    // A picture that already has the right size is not drawn again, so repeated calls cost little.
    if (picture == nullptr || (picture->GetWidth() == size.x && picture->GetHeight() == size.y)) continue;
    picture->SetSize(size.x, size.y, 0);
    RedrawPreview(cell);
  }
}

void CTN4ToolboxPanel::RedrawLayerPreviews() {
  for (int32_t i = 0; i < item_cells_.count; ++i) {
    CWidget* cell = item_cells_.data[i]->GetWidget();
    if (cell != nullptr && cell->GetUserData(kKindSlot) == toolbox::kLayer) RedrawPreview(cell);
  }
  Redraw();
}

// ---- the current preset ----

void CTN4ToolboxPanel::LightPresetCell(CWidget* cell, bool lit) {
  // The first effect's opacity must be 0 when unlit, since OnUIState takes any other value as lit.
  if (CWidgetEffectBase* first = cell->GetEffect1(0)) first->SetOpacity(lit ? kLitFirstStrength : 0, 0);
  if (CWidgetEffectBase* second = cell->GetEffect2(0)) {
    TintGradientEffect(second, ui_colour_, -1);
    second->SetOpacity(lit ? kLitSecondStrength : 0, 0);
  }
}

// Works out which preset is current and lights its cell. An applied preset tells its own tool,
// name and folder; without one, force decides between leaving all as it is and asking for the
// current tool's collection. A single cell confines the change to that cell.
ResultCode CTN4ToolboxPanel::HighlightCurrentPreset(const vCCmdTarget* preset, int32_t redraw, int32_t force,
                                                    CWidget* single) {
  PresetIdentity wanted;
  if (const auto* applied = dynamic_cast<const CTN3ToolPreset*>(preset)) {
    wanted.tool_command = applied->GetTool();
    applied->GetName(wanted.name);
    if (applied->GetFileRef() != nullptr) wanted.category = HoldingFolderName(*applied->GetFileRef());
  } else if (force == 0) {
    return kResultSuccess;
  } else {
    CTN3UIManager* ui = GetAppUIManager();
    CTN3PresetManager* presets = ui != nullptr ? ui->GetPresetManager() : nullptr;
    int32_t tool_id = -1;
    Ask(this, kCurrentToolId, &tool_id);
    const int32_t index = tool_id - static_cast<int32_t>(CTN3UIManager::kFirstToolId);
    // The tool id becomes an index counted from the first tool; outside 0 to 26 there is no
    // collection to ask for, and the lighting stays as it was.
    if (presets == nullptr || index < 0 || index > 26) return kResultSuccess;
    CTN3ResourceCollection* collection = presets->GetToolPresetCollection(static_cast<int32_t>(ToolIndexToCommand(index)), 0);
    if (collection == nullptr) return kResultSuccess;
    wanted.tool_command = collection->GetId();
    vCString current;
    collection->GetLabel(current);
    // The label is read as a file name, so that what is compared is the bare name, as in an item.
    wanted.name = vCFRef(current).ExtractName();
    collection->GetName(wanted.category);
  }
  CWidget* area = AreaOf(FindSection(toolbox::kPreset, 0));
  if (area == nullptr || toolbox_ == nullptr) return kResultSuccess;
  bool found = false;
  for (int32_t i = 0; i < area->GetChildCount(); ++i) {
    CWidget* cell = area->GetChild(i);
    if (single != nullptr && cell != single) continue;
    // Only the first match is lit, and the loop goes on so that the cell lit before is put out.
    const bool lit =
        !found && IsPreset(toolbox_->FindObject(static_cast<uint32_t>(cell->GetUserData(kSerialSlot))), wanted);
    found = found || lit;
    LightPresetCell(cell, lit);
  }
  if (redraw != 0) Redraw();
  return kResultSuccess;
}

// ---- what the user does ----

ResultCode CTN4ToolboxPanel::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  // The key state is negative while the Alt key is held, which turns the click into a removal.
  return ClickWidget(control->GetWidget(), plat::GetKeyState(plat::kVirtualKeyMenu) < 0 ? 1 : 0);
}

ResultCode CTN4ToolboxPanel::ClickWidget(CWidget* widget, int32_t alt) {
  if (widget == nullptr || toolbox_ == nullptr) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  switch (widget->GetResourceId()) {
    case kItemCell: {
      const uint32_t serial = static_cast<uint32_t>(widget->GetUserData(kSerialSlot));
      // Returns at once, because removing the item leads to a message that deletes this very cell.
      // The widget must not be used after the call.
      if (alt != 0) return toolbox_->RemoveObject(serial, 1);
      if (CTN4ToolboxObject* item = toolbox_->FindObject(serial)) item->Use();
      return kResultSuccess;
    }
    case kSectionHeader:
      return ToggleSection(static_cast<int32_t>(widget->GetUserData(kKindSlot)), 1);
    case kSwatchCell:
      return ClickSwatch(widget, alt);
    case kAddSwatchCell:
      if (ui != nullptr) ui->ExecuteCommand(kAddLocalSwatch, 0, 0, this, 0);
      return kResultSuccess;
    case kAddSwatchButton:
      if (ui != nullptr) ui->ExecuteCommand(kAddLocalSwatch, 0, 0, nullptr, 0);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

// Compares addresses without using the sender, which may be an object of any type or null. A null
// result means the message did not come from a cell.
CTN3Control* CTN4ToolboxPanel::CellControlOf(vCCmdTarget* sender) const {
  for (const vCArray<CTN3Control*>* cells : {&item_cells_, &swatch_cells_}) {
    for (int32_t i = 0; i < cells->count; ++i) {
      if (cells->data[i] == sender) return cells->data[i];
    }
  }
  return nullptr;
}

ResultCode CTN4ToolboxPanel::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) {
  const int64_t param = JoinParam(low, high);
  // The cells' buttons are kept apart from the pane's own controls, which
  // the pane base alone hands on.
  if (CTN3Control* cell = CellControlOf(sender)) {
    const Point* point = PointerFromParam<const Point>(low, high);
    // A message without a point counts as one at the origin.
    const Point at = point != nullptr ? *point : Point{};
    switch (message) {
      case pane_msg::kControlPressed:
        return OnControlPressed(cell, at) == kResultHandled ? kResultHandled : kResultSuccess;
      case pane_msg::kControlClicked:
        OnButton(cell, at);
        return 3;
      case pane_msg::kControlRightClicked:
        OnControlRightClicked(cell, at);
        return 3;
      default:
        return kResultSuccess;
    }
  }
  switch (message) {
    case toolbox::kItemReady:
      AddItemCell(PointerFromParam<CTN4ToolboxObject>(low, high), 1, 1);
      break;
    case toolbox::kItemRemoved:
      RemoveItemCells(static_cast<uint32_t>(param));
      break;
    case toolbox::kToolboxChanged:
      Rebuild(1);
      break;
    case toolbox::kLayerItemKept:
      if (auto* item = PointerFromParam<CTN4ToolboxObject>(low, high)) {
        if (CWidget* cell = FindItemCell(item->GetSerial())) item->DrawPreview(cell->FindById(kItemPicture), 1);
      }
      break;
    case reference_msg::kChanged:
      // The pane's picture or placement changed: its items show it anew.
      if (const auto* reference = dynamic_cast<const CTN2Reference*>(sender))
        RedrawThingPreviews(toolbox::kReference, reference->serial);
      break;
    case stencil_msg::kRendered:
      // The stencil's overlay was drawn anew: its items show it as it is now.
      if (const auto* stencil = dynamic_cast<const CFrisketWidget*>(sender))
        RedrawThingPreviews(toolbox::kStencil, static_cast<uint32_t>(stencil->Idx));
      break;
    case toolbox::kFileLoading:
      // A parameter of 0 starts the loading and any other ends it. The flag is cleared before the
      // redraw, which would otherwise be dropped.
      loading_ = param == 0 ? 1 : 0;
      if (param != 0) Redraw();
      break;
    case kApplySettings:
      if (IsShown()) {
        FindCurrentLayerCell(-1);
        FitLayerPreviews(PointerFromParam<const void>(low, high));
        RedrawPreview(current_layer_cell_);
        Redraw();
      }
      break;
    case kLayerCellsChanged:
    case kTracingToPaint:
    case kCurrentLayerChanged:
    case kLayerCleared:
      if (IsShown()) {
        // These messages carry a layer index in the low half; -1 makes the search ask for the
        // current layer.
        FindCurrentLayerCell(low);
        RedrawPreview(current_layer_cell_);
        Redraw();
      }
      break;
    case toolbox::kLayersChanged:
      if (IsShown() && param != 0) {
        FindCurrentLayerCell(-1);
        RedrawPreview(current_layer_cell_);
        Redraw();
      }
      break;
    case kLayerPainted:
      if (IsShown()) RedrawLayerPreviews();
      break;
    case kToolChanged:
    case kPaintingOpened:
      HighlightCurrentPreset(nullptr, 1, 1, nullptr);
      break;
    case kToolSettingChanging: {
      if (!IsShown()) break;
      void* current = nullptr;
      Ask(this, kCurrentToolQuery, &current);
      // The setting may belong to a tool that is not in use, so the parameter has to be the very
      // object given as the current tool. Force is 0 here: a sender that is not a preset changes
      // nothing.
      if (current != nullptr && current == PointerFromParam<void>(low, high)) {
        HighlightCurrentPreset(sender, 1, 0, nullptr);
      }
      break;
    }
    case control_msg::kScrolled:
      // The scroll bar moves the list without going through ScrollListTo, so the name field has to
      // be moved here.
      if (editing_swatch_ >= 0) MoveNameField(FindSwatchCell(editing_swatch_));
      break;
    default:
      OnSwatchMessage(message, sender, low, high);
      break;
  }
  return kResultSuccess;
}

// ---- menus ----

ResultCode CTN4ToolboxPanel::OnControlRightClicked(CTN3Control* control, Point) {
  CWidget* cell = control != nullptr ? control->GetWidget() : nullptr;
  if (cell == nullptr) return kResultSuccess;
  if (cell->GetResourceId() == kSwatchCell) {
    ShowSwatchMenu(cell);
    return kResultHandled;
  }
  if (cell->GetResourceId() != kItemCell) return kResultSuccess;
  ShowCellMenu(cell);
  return kResultHandled;
}

ResultCode CTN4ToolboxPanel::ShowCellMenu(CWidget* cell) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  const uint32_t serial = cell != nullptr ? static_cast<uint32_t>(cell->GetUserData(kSerialSlot)) : 0;
  CTN4ToolboxObject* item = toolbox_ != nullptr && cell != nullptr ? toolbox_->FindObject(serial) : nullptr;
  if (menus == nullptr || item == nullptr) return kResultSuccess;
  CTN3MenuInfo info;
  vCArray<int32_t> ticked;
  vCArray<int32_t> disabled;
  info.checked_ids = &ticked;
  info.disabled_ids = &disabled;
  info.anchor_widget = cell;
  // The menu carries the item's serial rather than a pointer. The handlers of the choice look it
  // up again and do nothing if the item has gone in the meantime.
  AddMenuCustomData(info.custom_data, CTN3MenuCustomData(toolbox::kItemKey, serial));
  if (auto* layer = dynamic_cast<CTN4ToolboxLayer*>(item)) {
    const int32_t index = layer->LayerIndex();
    // A layer that has gone has the index -1 and gets no menu.
    CTextList* list = index != -1 ? ui->LoadUITextList(kLayerCellMenu) : nullptr;
    if (list == nullptr) return kResultSuccess;
    // The shared list keeps the entries once they are added.
    if (list->GetCount() == 0 || list->GetValue(0) != kRemoveEntry) {
      list->InsertEntry(0, toolbox::TextOf(static_cast<uint32_t>(kRemoveEntry)), kRemoveEntry);
      list->InsertEntry(1, toolbox::TextOf(static_cast<uint32_t>(kSeparatorEntry)), kSeparatorEntry);
      layer->AddMenuEntries(list, &ticked, &disabled);
    }
    disabled.Add(static_cast<int32_t>(0xB2DFA176u));
    AddMenuCustomData(info.custom_data, CTN3MenuCustomData(kCustomDataSubject, index));
    info.menu_list = list;
    info.menu_resource_id = kLayerCellMenu;
  } else if (item->GetKind() == toolbox::kStencil || item->GetKind() == toolbox::kReference) {
    auto* stencil = dynamic_cast<CTN4ToolboxStencil*>(item);
    auto* reference = dynamic_cast<CTN4ToolboxRef*>(item);
    const bool there = stencil != nullptr ? stencil->FindStencil() != nullptr
                                          : reference != nullptr && reference->FindReference() != nullptr;
    const int32_t menu_id = stencil != nullptr ? kStencilCellMenu : kReferenceCellMenu;
    CTextList* list = there ? ui->LoadUITextList(menu_id) : nullptr;
    if (list == nullptr) return kResultSuccess;
    // The item's removal, then the thing's own menu.
    list->Clear();
    // Unlike the layer menu, this list is filled anew each time, because a ruler and the other
    // stencils add different entries to the same shared list.
    list->AddEntry(toolbox::TextOf(static_cast<uint32_t>(kRemoveEntry)), kRemoveEntry);
    list->AddEntry(toolbox::TextOf(static_cast<uint32_t>(kSeparatorEntry)), kSeparatorEntry);
    item->AddMenuEntries(list, &ticked, &disabled);
    // The thing is in the toolbox already, so its own entry for adding it is shown but cannot be
    // chosen.
    disabled.Add(kAddToToolboxEntry);
    // With no stencil the reference cannot be null here, as the list was loaded only after its
    // pane had been found.
    const uint32_t thing = stencil != nullptr ? stencil->stencil_serial : reference->reference_serial;
    AddMenuCustomData(info.custom_data, CTN3MenuCustomData(kCustomDataSubject, static_cast<int32_t>(thing)));
    info.menu_list = list;
    info.menu_resource_id = menu_id;
  } else {
    info.menu_resource_id = kCellMenu;
  }
  menus->ShowPopupMenu(&info, this);
  ticked.Free();
  disabled.Free();
  return kResultSuccess;
}

void CTN4ToolboxPanel::ThingMenuChoice(int32_t text_list_id, int64_t value) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  const CTN3MenuCustomData* item_entry = menus != nullptr ? menus->FindMenuEntry(toolbox::kItemKey) : nullptr;
  const CTN3MenuCustomData* thing_entry = menus != nullptr ? menus->FindMenuEntry(kCustomDataSubject) : nullptr;
  // The unit menus are submenus of a ruler and have no removal entry, so the toolbox item is not
  // checked for them; the stencil's serial is enough.
  const bool units = text_list_id == kRulerUnitsAMenu || text_list_id == kRulerUnitsBMenu;
  if (!units) {
    const uint32_t serial = item_entry != nullptr ? static_cast<uint32_t>(item_entry->value) : 0;
    if (item_entry == nullptr || toolbox_ == nullptr || toolbox_->FindObject(serial) == nullptr) return;
    if (value == kRemoveEntry) {
      toolbox_->RemoveObject(serial, 1);
      return;
    }
  }
  if (thing_entry == nullptr) return;
  const uint32_t thing = static_cast<uint32_t>(thing_entry->value);
  const auto choice = static_cast<int32_t>(value);
  if (text_list_id == kReferenceCellMenu) {
    if (CTN2Reference* reference = CTN4ToolboxRef::FindReferenceOf(thing))
      (void)reference->OnMenuChoice(reference->GetMenuId(), choice);
    return;
  }
  // Looked up by serial at the time of the choice, since the stencil may have been deleted while
  // the menu was open. The stencil is given its own menu's id, not that of the cell menu, so that
  // it reads the choice as its own; a unit menu's id is passed on as it is.
  CFrisketWidget* stencil = CTN4ToolboxStencil::FindStencilOf(thing);
  if (stencil == nullptr) return;
  (void)stencil->OnMenuCommand(units ? text_list_id : CTN4ToolboxStencil::MenuOf(*stencil), choice);
}

ResultCode CTN4ToolboxPanel::OnOptionsButton(CTN3Control* control, int64_t) {
  return ShowPaneMenu(control != nullptr ? control->GetWidget() : nullptr);
}

ResultCode CTN4ToolboxPanel::ShowPaneMenu(CWidget* widget) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  CTextList* list = ui != nullptr ? ui->LoadUITextList(kPaneMenu) : nullptr;
  if (menus == nullptr || list == nullptr) return kResultHandled;
  // The list is shared and keeps what is added. It ends in a separator only before the first call,
  // because the last entry added here is a command, so later calls do not add the entries again.
  if (list->GetCount() > 0 && list->GetValue(list->GetCount() - 1) == kSeparatorEntry) {
    const uint32_t appended[] = {0xB2DFA171u, 0xB2DFA172u, 0xB2D05E19u, 0xB2DFA173u,
                                 0xB2D05E19u, 0xB2DFA24Cu, 0xB2DFA0EDu};
    for (uint32_t value : appended) {
      // A command without a text of its own is shown by its name.
      vCString text = toolbox::TextOf(value);
      if (text.IsEmpty()) text = GetCommandName(value);
      list->AddEntry(text, static_cast<int32_t>(value));
    }
  }
  vCArray<int32_t> ticked;
  vCArray<int32_t> disabled;
  if (sections_.count == 0) {
    disabled.Add(kExpandAll);
    disabled.Add(kCollapseAll);
  }
  if (ui->GetSwatchDisplayMode() != 0) ticked.Add(static_cast<int32_t>(0xB2DFA0EDu));
  CTN3MenuInfo info;
  info.menu_list = list;
  info.menu_resource_id = kPaneMenu;
  info.checked_ids = &ticked;
  info.disabled_ids = &disabled;
  info.anchor_widget = widget;
  info.anchor_point = 2;
  menus->ShowPopupMenu(&info, this);
  ticked.Free();
  disabled.Free();
  return kResultHandled;
}

ResultCode CTN4ToolboxPanel::OnMenuChoice(int32_t text_list_id, int64_t value) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (text_list_id == kCellMenu || text_list_id == kLayerCellMenu) {
    const CTN3MenuCustomData* entry = menus != nullptr ? menus->FindMenuEntry(toolbox::kItemKey) : nullptr;
    const uint32_t serial = entry != nullptr ? static_cast<uint32_t>(entry->value) : 0;
    // Reported as handled when the item has gone, so the choice does not go on as a command about
    // something that no longer exists.
    if (entry == nullptr || toolbox_ == nullptr || toolbox_->FindObject(serial) == nullptr) return kResultHandled;
    if (value == kRemoveEntry) toolbox_->RemoveObject(serial, 1);
    // The other entries go on as commands.
    return kResultSuccess;
  }
  if (text_list_id == kStencilCellMenu || text_list_id == kReferenceCellMenu || text_list_id == kRulerUnitsAMenu ||
      text_list_id == kRulerUnitsBMenu) {
    ThingMenuChoice(text_list_id, value);
    return kResultHandled;
  }
  if (text_list_id == kSwatchMenu) {
    const CTN3MenuCustomData* entry = menus != nullptr ? menus->FindMenuEntry(toolbox::kItemKey) : nullptr;
    if (entry != nullptr) SwatchMenuChoice(static_cast<int32_t>(entry->value), value);
    return kResultHandled;
  }
  if (text_list_id == kPaneMenu && (value == kExpandAll || value == kCollapseAll)) {
    for (int32_t i = 0; i < sections_.count; ++i) {
      const bool collapsed = sections_.data[i]->GetUserData(kCollapsedSlot) != 0;
      // Toggles just the sections not yet in the wanted state: expanding picks the collapsed ones,
      // collapsing the open ones. The redraw is held back until the single layout after the loop.
      if (collapsed == (value == kExpandAll)) ToggleSection(KindOf(sections_.data[i]), 0);
    }
    LayoutSections(1, -1);
  }
  return kResultSuccess;
}
