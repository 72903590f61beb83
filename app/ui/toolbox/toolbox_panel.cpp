#include "app/ui/toolbox/toolbox_panel.h"

#include <algorithm>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/menu_manager.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "platform/events.h"

using namespace toolbox_panel;

namespace {

constexpr uint32_t kSwatchNamesSetting = 0xFF00111Eu;
constexpr uint32_t kSwatchesRemoved = 0xFF001160u;
constexpr uint32_t kSwatchSetsChanged = 0xFF001161u;
constexpr uint32_t kSwatchAdded = 0xFF001162u;
constexpr uint32_t kSwatchChanged = 0xFF001163u;
constexpr uint32_t kSetColour = 0xFF001189u;
constexpr CommandId kAddLocalSwatch = 0xB2DFA0E4u;
constexpr uint32_t kSwatchesTitle = 0xB2D060DFu;
constexpr uint32_t kAddSwatchText = 0xB2D060D5u;
constexpr uint32_t kUnnamedSwatchText = 0xB2D05F1Du;

constexpr int32_t kGridColumns = 8;
constexpr int32_t kGridCell = 22;
constexpr int32_t kListCellHeight = 30;
constexpr uint32_t kDark = 0xFF303030u;
constexpr uint32_t kListBackground = 0xFFE6E6E6u;

int32_t SectionKind(const CWidget* section) { return static_cast<int32_t>(section->GetUserData(kKindSlot)); }

void SetColourOf(CWidget* widget, uint32_t colour) {
  if (auto* coloured = dynamic_cast<CCoWidget*>(widget)) coloured->SetColour(colour, 0);
}

void SetTextOf(CWidget* widget, const vCString& text) {
  if (auto* caption = dynamic_cast<CTxWidget*>(widget)) caption->SetText(text, 1, 0);
}

// Cells and sections are made by their entries' names, which carry their
// classes.
CWidget* MakeWidget(const char16_t* name) { return CreateWidgetByName(vCString(name), nullptr); }

}  // namespace

namespace toolbox_panel {

DropSlot ItemDropSlot(int32_t y, int32_t area_height, int32_t cells, int32_t own_index) {
  DropSlot drop;
  if (cells <= 0) return drop;
  const int32_t pitch = std::max(1, (area_height - cells + 1) / cells);
  int32_t slot = (y - 1) / pitch;
  if ((y - 1) % pitch > pitch / 2) ++slot;
  drop.slot = std::clamp(slot, 0, cells);
  drop.target = own_index < drop.slot ? drop.slot - 1 : drop.slot;
  return drop;
}

DropSlot SwatchListDropSlot(int32_t y, int32_t area_height, int32_t cells, int32_t own_index) {
  DropSlot drop;
  if (cells <= 0) return drop;
  const int32_t pitch = std::max(1, area_height / cells);
  int32_t slot = (y - 1) / pitch;
  if ((y - 1) % pitch > pitch / 2) ++slot;
  drop.slot = std::clamp(slot, 0, cells - 1);
  drop.target = own_index < drop.slot ? drop.slot - 1 : drop.slot;
  return drop;
}

DropSlot SwatchGridDropSlot(Point point, int32_t section_width, int32_t area_height, int32_t cells, int32_t own_index) {
  DropSlot drop;
  if (cells <= 0) return drop;
  const int32_t pitch = std::max(1, (section_width - 8) / kGridColumns);
  const int32_t rows = std::max(1, area_height / pitch);
  const int32_t row = std::clamp(point.y / pitch, 0, rows - 1);
  int32_t column = point.x / pitch;
  if (point.x - column * pitch - 4 > pitch / 2) ++column;
  const int32_t last = cells - 1;
  if (row * kGridColumns + column > last) column = last - row * kGridColumns;
  drop.slot = row * kGridColumns + column;
  int32_t target = own_index < drop.slot ? drop.slot - 1 : drop.slot;
  drop.target = std::clamp(target, row * kGridColumns - 1, cells);
  return drop;
}

void LayoutSwatchCells(int32_t cells, int32_t with_names, int32_t area_width, SwatchLayout* out) {
  out->places.Free();
  if (with_names != 0) {
    int32_t y = 1;
    for (int32_t i = 0; i < cells; ++i) {
      out->places.Add(Point{0, y});
      y += kListCellHeight + 1;
    }
    out->height = y;
    return;
  }
  (void)area_width;
  int32_t x = 4;
  int32_t y = 4;
  for (int32_t i = 0; i < cells; ++i) {
    if (i > 0 && i % kGridColumns == 0) {
      x = 4;
      y += kGridCell;
    }
    out->places.Add(Point{x, y});
    x += kGridCell;
  }
  if (cells > 0) y += kGridCell;
  out->height = y + 4;
}

}  // namespace toolbox_panel

CTN4ToolboxPanel::CTN4ToolboxPanel() {
  paneId = kPaneId;
  panelStateId = static_cast<int32_t>(0xFF003EA1u);
  resizable = 1;
  minContentHeight = 160;
  hasOptionsButton = 1;
}

CTN4ToolboxPanel::~CTN4ToolboxPanel() {
  for (int32_t i = 0; i < item_cells_.count; ++i) item_cells_.data[i]->destroy(1);
  for (int32_t i = 0; i < swatch_cells_.count; ++i) swatch_cells_.data[i]->destroy(1);
  item_cells_.Free();
  swatch_cells_.Free();
  sections_.Free();
}

// ---- building ----

ResultCode CTN4ToolboxPanel::Build(int32_t, int32_t) {
  CTN3UIManager* ui = GetAppUIManager();
  toolbox_ = ui != nullptr ? ui->GetToolbox() : nullptr;
  if (toolbox_ == nullptr) return kResultBadParameter;
  if (rootWidget == nullptr) return kResultCreateFailed;
  frame_ = rootWidget->FindById(kListFrame);
  list_ = rootWidget->FindById(kList);
  if (frame_ == nullptr || list_ == nullptr) return kResultCreateFailed;
  if (CWidget* add = rootWidget->FindById(kAddSwatchButton)) {
    SetTextOf(add, toolbox::TextOf(kAddSwatchText));
    AttachButton(add, nullptr);
  }
  return kResultSuccess;
}

ResultCode CTN4ToolboxPanel::Setup(int32_t, int32_t, int32_t, int32_t) {
  loading_ = 0;
  return Rebuild(0);
}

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

void CTN4ToolboxPanel::DeleteCellControl(CWidget* cell, vCArray<CTN3Control*>* list) {
  for (int32_t i = list->count - 1; i >= 0; --i) {
    if (list->data[i]->GetWidget() != cell) continue;
    list->data[i]->destroy(1);
    list->RemoveAt(i);
  }
}

void CTN4ToolboxPanel::Redraw() {
  if (rootWidget != nullptr && loading_ == 0) rootWidget->InvalidateExtent(1);
}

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

CWidget* CTN4ToolboxPanel::AreaOf(CWidget* section) const {
  return section != nullptr ? section->FindById(kSectionArea) : nullptr;
}

void CTN4ToolboxPanel::InsertSectionInOrder(CWidget* section) {
  const vCString title = SectionTitle(SectionKind(section));
  const vCString upper = UpperCased(title);
  int32_t at = sections_.count;
  if (!title.IsEmpty()) {
    for (int32_t i = 0; i < sections_.count; ++i) {
      const vCString other = SectionTitle(SectionKind(sections_.data[i]));
      // Sections without a title go last; equal titles keep their arrival.
      if (other.IsEmpty() || std::u16string_view(UpperCased(other).c_str()) > std::u16string_view(upper.c_str())) {
        at = i;
        break;
      }
    }
  }
  sections_.InsertAt(at, section);
}

CWidget* CTN4ToolboxPanel::FindSection(int32_t kind, int32_t create) {
  for (int32_t i = 0; i < sections_.count; ++i) {
    if (SectionKind(sections_.data[i]) == kind) return sections_.data[i];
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
    header->SetUserData(kKindSlot, kind, 0);
    AttachButton(header, nullptr);
  }
  SetTextOf(section->FindById(kSectionLabel), SectionTitle(kind));
  ShadeSection(section);
  InsertSectionInOrder(section);
  if (kind == toolbox::kSwatches) AddNewSwatchCell(section);
  return section;
}

void CTN4ToolboxPanel::ShadeSection(CWidget* section) {
  const bool dark = shade != 0;
  CWidget* header = section->FindById(kSectionHeader);
  SetColourOf(header, dark ? 0xFF000000u : 0xFFFFFFFFu);
  SetColourOf(section->FindById(kSectionLabel), dark ? 0xFFFFFFFFu : 0xFF000000u);
  SetColourOf(section->FindById(kSectionArrow), dark ? 0xFFFFFFFFu : 0xFF000000u);
}

void CTN4ToolboxPanel::ShadeCell(CWidget* cell) {
  const bool dark = shade != 0;
  SetColourOf(cell, dark ? kDark : 0xFFFFFFFFu);
  SetColourOf(cell->FindById(kItemLabel), dark ? 0xFFFFFFFFu : 0xFF000000u);
}

ResultCode CTN4ToolboxPanel::OnShadeChanged(int32_t new_shade) {
  shade = new_shade;
  for (int32_t i = 0; i < sections_.count; ++i) ShadeSection(sections_.data[i]);
  for (int32_t i = 0; i < item_cells_.count; ++i) ShadeCell(item_cells_.data[i]->GetWidget());
  if (CWidget* swatches = FindSection(toolbox::kSwatches, 0)) LayoutSwatches(swatches);
  return kResultSuccess;
}

// ---- item cells ----

CWidget* CTN4ToolboxPanel::FindItemCell(uint32_t serial) const {
  for (int32_t i = 0; i < item_cells_.count; ++i) {
    CWidget* cell = item_cells_.data[i]->GetWidget();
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

ResultCode CTN4ToolboxPanel::AddItemCell(CTN4ToolboxObject* item, int32_t relayout, int32_t redraw) {
  if (item == nullptr) return kResultBadParameter;
  CWidget* section = FindSection(item->GetKind(), 1);
  CWidget* area = AreaOf(section);
  CWidget* cell = area != nullptr ? MakeWidget(u"ToolboxItemCell") : nullptr;
  if (cell == nullptr) return kResultCreateFailed;
  if (area->AddChild(cell, 0) != kResultSuccess) {
    cell->destroy(1);
    return kResultCreateFailed;
  }
  if (AttachButton(cell, &item_cells_) == nullptr) {
    area->DeleteChild(cell, 0);
    return kResultCreateFailed;
  }
  ShadeCell(cell);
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
  CWidget* picture = cell->FindById(kItemPicture);
  if (item->GetKind() == toolbox::kLayer) {
    const Rect box{0, 0, cell->GetHeight(), cell->GetHeight()};
    item->FitPreview(picture, &box);
  }
  item->DrawPreview(picture, 0);
  SetCellLabel(cell, item);
  if (section->GetUserData(kCollapsedSlot) != 0) ToggleSection(item->GetKind(), 0);
  LayoutSection(item->GetKind(), 0);
  if (relayout != 0) LayoutSections(redraw, -1);
  return kResultSuccess;
}

ResultCode CTN4ToolboxPanel::RemoveItemCells(int64_t serial) {
  if (serial == -1) return Rebuild(1);
  vCArray<int32_t> kinds;
  for (int32_t i = item_cells_.count - 1; i >= 0; --i) {
    CWidget* cell = item_cells_.data[i]->GetWidget();
    if (cell == nullptr || static_cast<uint32_t>(cell->GetUserData(kSerialSlot)) != static_cast<uint32_t>(serial)) {
      continue;
    }
    kinds.Add(static_cast<int32_t>(cell->GetUserData(kKindSlot)));
    item_cells_.data[i]->destroy(1);
    item_cells_.RemoveAt(i);
    if (CWidget* area = AreaOf(FindSection(kinds.data[kinds.count - 1], 0))) area->DeleteChild(cell, 0);
  }
  for (int32_t i = 0; i < kinds.count; ++i) {
    CWidget* area = AreaOf(FindSection(kinds.data[i], 0));
    if (area != nullptr && area->GetChildCount() > 0) {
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
  const int32_t allowed = kind == toolbox::kSwatches ? 1 : 0;
  if (area != nullptr && area->GetChildCount() > allowed) return;
  if (area != nullptr) {
    for (int32_t i = area->GetChildCount() - 1; i >= 0; --i) {
      CWidget* cell = area->GetChild(i);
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
  const int32_t area_height = std::max(0, y - 1);
  area->SetHeight(area_height, 0);
  area->SetY(header->GetHeight(), 0);
  const bool collapsed = section->GetUserData(kCollapsedSlot) != 0;
  section->SetHeight(header->GetHeight() + (collapsed ? 0 : area_height), 0);
  if (relayout != 0) LayoutSections(0, kind);
  return kResultSuccess;
}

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
  const Rect place = list_->GetFrame();
  // A list shorter than the frame sits at the top; a longer one never leaves
  // a gap below its end.
  if (place.bottom < frame_->GetHeight()) list_->SetY(std::min(0, frame_->GetHeight() - height), 0);
  if (redraw != 0) Redraw();
}

ResultCode CTN4ToolboxPanel::ToggleSection(int32_t kind, int32_t redraw) {
  CWidget* section = FindSection(kind, 0);
  CWidget* area = AreaOf(section);
  CWidget* header = section != nullptr ? section->FindById(kSectionHeader) : nullptr;
  if (area == nullptr || header == nullptr) return kResultSuccess;
  const bool collapsed = section->GetUserData(kCollapsedSlot) != 0;
  area->SetVisible(collapsed ? 1 : 0, 0);
  section->SetHeight(header->GetHeight() + (collapsed ? area->GetHeight() : 0), 0);
  section->SetUserData(kCollapsedSlot, collapsed ? 0 : 1, 0);
  if (CWidget* arrow = section->FindById(kSectionArrow)) arrow->SetOpacity(collapsed ? 255 : 128, 0);
  return LayoutSections(redraw, kind);
}

ResultCode CTN4ToolboxPanel::Rebuild(int32_t redraw) {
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
    for (int32_t i = 0; i < items.count; ++i) AddItemCell(items.data[i], 0, 0);
    items.Free();
  }
  LayoutSections(redraw, -1);
  return kResultSuccess;
}

// ---- swatches ----

CWidget* CTN4ToolboxPanel::FindSwatchCell(int32_t swatch_id) const {
  for (int32_t i = 0; i < swatch_cells_.count; ++i) {
    CWidget* cell = swatch_cells_.data[i]->GetWidget();
    if (cell != nullptr && cell->GetUserData(kSerialSlot) == swatch_id) return cell;
  }
  return nullptr;
}

CWidget* CTN4ToolboxPanel::AddNewSwatchCell(CWidget* section) {
  CWidget* area = AreaOf(section);
  CWidget* cell = area != nullptr ? MakeWidget(u"ToolboxSwatchCell") : nullptr;
  if (cell == nullptr) return nullptr;
  cell->SetResourceId(kAddSwatchCell);
  cell->SetOpacity(180, 0);
  SetColourOf(cell->FindById(kSwatchChip), 0xFFAAAAAAu);
  SetTextOf(cell->FindById(kSwatchLabel), toolbox::TextOf(kAddSwatchText));
  if (area->AddChild(cell, 0) != kResultSuccess) {
    cell->destroy(1);
    return nullptr;
  }
  AttachButton(cell, nullptr);
  return cell;
}

void CTN4ToolboxPanel::UpdateSwatchCell(const CTN3SwatchInfo* swatch, CWidget* cell) {
  if (swatch == nullptr || cell == nullptr) return;
  auto* label = dynamic_cast<CTxWidget*>(cell->FindById(kSwatchLabel));
  if (label != nullptr) {
    if (swatch->name == u"%%") {
      label->SetText(toolbox::TextOf(kUnnamedSwatchText), 1, 0);
      label->SetOpacity(80, 0);
    } else {
      label->SetText(swatch->name, 1, 0);
      FitWidgetText(label, 0, 14.0f, 10.0f);
      label->SetOpacity(170, 0);
    }
  }
  SetColourOf(cell->FindById(kSwatchChip), swatch->colour | 0xFF000000u);
}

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
    area->DeleteChild(cell, 0);
    return nullptr;
  }
  UpdateSwatchCell(swatch, cell);
  return cell;
}

void CTN4ToolboxPanel::RemoveSwatchCells(int32_t swatch_id, int32_t set, int32_t relayout) {
  CWidget* section = FindSection(toolbox::kSwatches, 0);
  CWidget* area = AreaOf(section);
  for (int32_t i = swatch_cells_.count - 1; i >= 0; --i) {
    CWidget* cell = swatch_cells_.data[i]->GetWidget();
    if (set != CTN3SwatchManager::kLocalSet && (cell == nullptr || cell->GetUserData(kSerialSlot) != swatch_id)) {
      continue;
    }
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

ResultCode CTN4ToolboxPanel::RebuildSwatches(int32_t relayout) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3SwatchManager* swatches = ui != nullptr ? ui->GetSwatchManager() : nullptr;
  if (swatches == nullptr) return kResultSuccess;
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

ResultCode CTN4ToolboxPanel::LayoutSwatches(CWidget* section) {
  CWidget* area = AreaOf(section);
  CWidget* header = section != nullptr ? section->FindById(kSectionHeader) : nullptr;
  if (area == nullptr || header == nullptr) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  const int32_t names = names_pending_ >= 0 ? names_pending_ : ui != nullptr ? ui->GetSwatchDisplayMode() : 0;
  const bool dark = shade != 0;
  SetColourOf(area, names != 0 ? kListBackground : dark ? kDark : 0xFFFFFFFFu);
  vCArray<CWidget*> cells;
  for (int32_t i = 0; i < swatch_cells_.count; ++i) cells.Add(swatch_cells_.data[i]->GetWidget());
  if (CWidget* add = area->FindById(kAddSwatchCell)) cells.Add(add);
  SwatchLayout layout;
  LayoutSwatchCells(cells.count, names, area->GetWidth(), &layout);
  for (int32_t i = 0; i < cells.count; ++i) {
    CWidget* cell = cells.data[i];
    CWidget* label = cell->FindById(kSwatchLabel);
    CWidget* chip = cell->FindById(kSwatchChip);
    CWidget* row = cell->FindById(kSwatchRow);
    if (names != 0) {
      cell->SetSize(area->GetWidth(), kListCellHeight, 0);
      if (label != nullptr) {
        label->SetVisible(1, 0);
        SetColourOf(label, dark ? 0xFFFFFFFFu : 0xFF000000u);
      }
      if (chip != nullptr) chip->SetX(5, 0);
      if (row != nullptr) {
        row->SetVisible(1, 0);
        SetColourOf(row, dark ? kDark : 0xFFFFFFFFu);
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
  area->SetHeight(layout.height, 0);
  area->SetY(header->GetHeight(), 0);
  const bool collapsed = section->GetUserData(kCollapsedSlot) != 0;
  section->SetHeight(header->GetHeight() + (collapsed ? 0 : layout.height), 0);
  return kResultSuccess;
}

// ---- what the user does ----

ResultCode CTN4ToolboxPanel::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  return ClickWidget(control->GetWidget(), plat::GetKeyState(plat::kVirtualKeyMenu) < 0 ? 1 : 0);
}

ResultCode CTN4ToolboxPanel::ClickWidget(CWidget* widget, int32_t alt) {
  if (widget == nullptr || toolbox_ == nullptr) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  switch (widget->GetResourceId()) {
    case kItemCell: {
      const uint32_t serial = static_cast<uint32_t>(widget->GetUserData(kSerialSlot));
      if (alt != 0) return toolbox_->RemoveObject(serial, 1);
      if (CTN4ToolboxObject* item = toolbox_->FindObject(serial)) item->Use();
      return kResultSuccess;
    }
    case kSectionHeader:
      return ToggleSection(static_cast<int32_t>(widget->GetUserData(kKindSlot)), 1);
    case kSwatchCell: {
      CTN3SwatchManager* swatches = ui != nullptr ? ui->GetSwatchManager() : nullptr;
      const int32_t id = static_cast<int32_t>(widget->GetUserData(kSerialSlot));
      const CTN3SwatchInfo* swatch = swatches != nullptr ? swatches->FindSwatch(id, nullptr, nullptr) : nullptr;
      if (swatch == nullptr) return kResultHandled;
      if (alt != 0) {
        swatches->RemoveSwatch(id, 1);
        return kResultHandled;
      }
      // A swatch whose colour was never set has nothing to give.
      if (swatch->colour == 0xFFFFFFu) return kResultHandled;
      float rgb[3] = {static_cast<float>((swatch->colour >> 16) & 0xFFu) / 255.0f,
                      static_cast<float>((swatch->colour >> 8) & 0xFFu) / 255.0f,
                      static_cast<float>(swatch->colour & 0xFFu) / 255.0f};
      const int64_t param = ParamFromPointer(rgb);
      SendToBackboneFlagged(kSetColour, this, ParamLow(param), ParamHigh(param));
      return kResultHandled;
    }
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

ResultCode CTN4ToolboxPanel::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) {
  const int64_t param = JoinParam(low, high);
  CTN3UIManager* ui = GetAppUIManager();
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
    case toolbox::kFileLoading:
      loading_ = param == 0 ? 1 : 0;
      if (param != 0) Redraw();
      break;
    case kSwatchNamesSetting:
      // The UI manager keeps the new setting only after telling everyone:
      // the message carries it.
      if (const int32_t* mode = PointerFromParam<const int32_t>(low, high)) names_pending_ = *mode != 0 ? 1 : 0;
      RebuildSwatches(1);
      names_pending_ = -1;
      break;
    case kSwatchesRemoved:
      if (const int32_t* record = PointerFromParam<const int32_t>(low, high); record != nullptr && IsShown()) {
        RemoveSwatchCells(record[0], record[1], 1);
      }
      break;
    case kSwatchSetsChanged:
      if (param == 1 || param == 3) RebuildSwatches(1);
      break;
    case kSwatchAdded:
      (void)sender;
      break;
    case kSwatchChanged: {
      CTN3SwatchManager* swatches = ui != nullptr ? ui->GetSwatchManager() : nullptr;
      int32_t set = -1;
      const CTN3SwatchInfo* swatch =
          swatches != nullptr ? swatches->FindSwatch(static_cast<int32_t>(param), &set, nullptr) : nullptr;
      if (swatch == nullptr || set != CTN3SwatchManager::kLocalSet) break;
      if (CWidget* cell = FindSwatchCell(swatch->id)) {
        UpdateSwatchCell(swatch, cell);
      } else {
        AddSwatchCell(swatch);
      }
      if (CWidget* section = FindSection(toolbox::kSwatches, 0)) LayoutSwatches(section);
      LayoutSections(1, toolbox::kSwatches);
      break;
    }
    default:
      break;
  }
  return kResultSuccess;
}

// ---- menus ----

ResultCode CTN4ToolboxPanel::OnControlRightClicked(CTN3Control* control, Point) {
  CWidget* cell = control != nullptr ? control->GetWidget() : nullptr;
  if (cell == nullptr || cell->GetResourceId() != kItemCell) return kResultSuccess;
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
  AddMenuCustomData(info.custom_data, CTN3MenuCustomData(toolbox::kItemKey, serial));
  if (auto* layer = dynamic_cast<CTN4ToolboxLayer*>(item)) {
    const int32_t index = layer->LayerIndex();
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
    // Stencils and reference panes are not kept yet: theirs never exist.
    return kResultSuccess;
  } else {
    info.menu_resource_id = kCellMenu;
  }
  menus->ShowPopupMenu(&info, this);
  ticked.Free();
  disabled.Free();
  return kResultSuccess;
}

ResultCode CTN4ToolboxPanel::OnOptionsButton(CTN3Control* control, int64_t) {
  return ShowPaneMenu(control != nullptr ? control->GetWidget() : nullptr);
}

ResultCode CTN4ToolboxPanel::ShowPaneMenu(CWidget* widget) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  CTextList* list = ui != nullptr ? ui->LoadUITextList(kPaneMenu) : nullptr;
  if (menus == nullptr || list == nullptr) return kResultHandled;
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
    if (entry == nullptr || toolbox_ == nullptr || toolbox_->FindObject(serial) == nullptr) return kResultHandled;
    if (value == kRemoveEntry) toolbox_->RemoveObject(serial, 1);
    // The other entries go on as commands.
    return kResultSuccess;
  }
  if (text_list_id == kPaneMenu && (value == kExpandAll || value == kCollapseAll)) {
    for (int32_t i = 0; i < sections_.count; ++i) {
      const bool collapsed = sections_.data[i]->GetUserData(kCollapsedSlot) != 0;
      if (collapsed == (value == kExpandAll)) ToggleSection(SectionKind(sections_.data[i]), 0);
    }
    LayoutSections(1, -1);
  }
  return kResultSuccess;
}
