/*
 * Fills a resource pane with sticker sheet files and carries out what is chosen in it. The base
 * class drives the overrides. Cells are built from the items of the current category, and a chosen
 * widget's resource id decides between opening a sheet, importing a file and starting a new one.
 * Nothing here holds on to the sticker manager: it is asked for over the backbone each time, and
 * code that uses it has to cope with getting none. Deletions and renames are passed on to that
 * manager so that its library follows the files.
 */
#include "app/ui/panes/sticker_pane.h"

#include <cmath>

#include "app/document/resource_collection.h"
#include "app/document/sticker_manager.h"
#include "app/layers/sticker_sheet.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace sticker_pane;

constexpr CommandId kAddStickerCategory = 0xB2DFA11Cu;
constexpr CommandId kCreateSheetForGroup = 0xB2DFA1F0u;
constexpr uint32_t kOpenFailedText = 0xB2D05EF2u;
constexpr uint32_t kNotASheetText = 0xB2D05EF1u;
constexpr uint32_t kSheetBackground = 0xFFFFFFFFu;

void ReportWithText(ResultCode code, uint32_t text_id) {
  vCString text;
  GetResourceString(text, text_id, 0);
  ReportError(code, text);
}

}  // namespace

CTN3StickerPane::CTN3StickerPane() {
  paneId = kPaneId;
  hasOptionsButton = 1;
  panelStateId = kPaneId;
}

// The address of a local pointer travels as two 32-bit halves, and whoever answers the message
// writes the manager through it. Without an answer the pointer stays null, which callers must
// check. The const_cast is there because the pane passes itself as the sender.
CStickerManager* CTN3StickerPane::Manager() const {
  CStickerManager* manager = nullptr;
  const int64_t param = ParamFromPointer(&manager);
  auto* self = const_cast<CTN3StickerPane*>(this);
  (void)self->SendToBackbone(sticker_msg::kStickerManager, self, ParamLow(param), ParamHigh(param));
  return manager;
}

CTN3ResourceCollection* CTN3StickerPane::GetCollection() {
  CStickerManager* manager = Manager();
  return manager != nullptr ? manager->GetCollection() : nullptr;
}

ResultCode CTN3StickerPane::PreviewNotification(uint32_t message, vCCmdTarget*, int32_t low, int32_t) {
  // The low half carries the category's key. The list is rebuilt before the selection, so a
  // category that was just added can already be found in it.
  if (message == kCategoryChanged) {
    (void)RebuildCategoryList();
    (void)SelectCategory(low, 1);
  }
  return kResultSuccess;
}

ResultCode CTN3StickerPane::AddSpecialCategories() { return AddSpecialCategoryButton(resource_pane::kRecentType, kRecentText); }

ResultCode CTN3StickerPane::BuildExtras() {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (root == nullptr) return kResultSuccess;
  // A button that cannot be made is left out.
  if (CWidget* import = root->FindById(kImportButton)) (void)AddActionButton(import);
  if (CWidget* make = root->FindById(kNewSheetButton)) (void)AddActionButton(make);
  return kResultSuccess;
}

ResultCode CTN3StickerPane::OnCategoryShown(int32_t type) {
  // The recent list is not a category a file can be imported into, so the import button is
  // inactive while it shows. The new sheet button is left as it is.
  if (CTN3Control* import = FindControl(kImportButton))
    (void)import->SetActive(type == resource_pane::kRecentType ? 0 : 1, 1, 0);
  return kResultSuccess;
}

void CTN3StickerPane::FitNameLabel(CWidget* widget, int32_t cell_width) {
  auto* label = dynamic_cast<CTxWidget*>(widget);
  if (label == nullptr) return;
  vCString text;
  label->GetText(text);
  float size = label->GetPointSize();
  // A label without a point size starts from its pixel size. The renderer's pixel size is then
  // cleared, so that measuring goes by the point size being tried.
  if (size <= 0.0f) size = static_cast<float>(label->GetPixelSize());
  CTextRenderer& renderer = label->GetTextRenderer();
  renderer.pixel_size = 0;
  renderer.point_size = size;
  // With a cell width of 80 the text may take 74. A label starting at 12 that never fits goes to
  // 11, 10 and 9 and stops there, since 9 is below 10. One starting at 20 runs out of steps at 14
  // and keeps its y.
  for (int32_t step = 0; step < 6 && renderer.MeasureWidth(text) > cell_width - 6 && size >= 10.0f; ++step) {
    size -= 1.0f;
    renderer.point_size = size;
  }
  (void)label->SetPointSize(size, 1, 0);
  // Fractional sizes are rounded first, halves upwards: 9.5 counts as 10 and gives y 2.
  switch (static_cast<int32_t>(std::lround(size))) {
    case 9: (void)label->SetY(3, 0); break;
    case 10:
    case 11: (void)label->SetY(2, 0); break;
    case 12: (void)label->SetY(1, 0); break;
    case 13: (void)label->SetY(0, 0); break;
    default: break;
  }
}

CWidget* CTN3StickerPane::BuildItemCell(int32_t, int32_t index, CWidget* grid, int32_t list_mode) {
  CStickerManager* manager = Manager();
  CWidget* cell = CreateWidgetByName(vCString(kCellEntry), nullptr);
  if (cell == nullptr || grid == nullptr) return cell;
  // Until the grid accepts the cell it belongs to this method, so a refused cell is destroyed
  // here. With no grid the cell is returned without a parent.
  if (grid->AddChild(cell, 0) != kResultSuccess) {
    cell->destroy(1);
    return nullptr;
  }
  // This must come before the name is fitted, because the fit uses the cell's width.
  if (list_mode != 0) (void)cell->SetWidth(grid->GetWidth(), 0);
  const vCFRef* item = ItemAt(index);
  auto* thumbnail = dynamic_cast<CImWidget*>(cell->FindById(kThumbnail));
  if (thumbnail != nullptr && manager != nullptr && item != nullptr) {
    CTN3ResourceCollection* collection = manager->GetCollection();
    if (CWidget* mark = cell->FindById(kBuiltInMark))
      mark->SetVisible(collection != nullptr && collection->IsBuiltInItem(item) != 0 ? 1 : 0, 0);
    // The sheet is drawn straight into the thumbnail's existing image. When the manager does not
    // know the file, or there is no image, the thumbnail stays as the cell resource made it.
    if (CStickerSheet* sheet = manager->FindSheetByFile(*item); sheet != nullptr && thumbnail->GetImage() != nullptr) {
      StickerSheetQuery query;
      query.sheetIndex = manager->IndexOfSheet(sheet);
      query.stickerIndex = -1;
      query.rendered = 1;
      query.target = thumbnail->GetImage();
      query.background = kSheetBackground;
      const int64_t param = ParamFromPointer(&query);
      (void)SendToBackbone(sticker_msg::kDrawSheet, this, ParamLow(param), ParamHigh(param));
      (void)thumbnail->CompressImage();
      (void)thumbnail->Refresh();
    }
  }
  if (CWidget* label = cell->FindById(kName); label != nullptr && item != nullptr) {
    // The text is set first because the fit reads it back from the label to measure it.
    if (auto* text = dynamic_cast<CTxWidget*>(label)) (void)text->SetText(ItemName(*item), 1, 0);
    FitNameLabel(label, cell->GetWidth());
  }
  return cell;
}

// The pane's own widgets return handled even when the action fails; other ids return success.
ResultCode CTN3StickerPane::OnItemChosen(CTN3Control* control) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  const int32_t id = widget->GetResourceId();
  if (id == kCell) {
    const vCFRef* item = ItemAt(static_cast<int32_t>(widget->GetUserData(0)));
    if (item == nullptr) return kResultHandled;
    vCFile file;
    if (file.Open(item, kFileAccessRead) != kResultSuccess) {
      ReportWithText(kResultFileReadWriteError, kOpenFailedText);
      return kResultHandled;
    }
    StickerSheetSummary summary;
    const ResultCode read = ReadStickerSheetSummary(&file, &summary);
    if (read != kResultSuccess) {
      // A failed read may already have made the preview, so it is deleted on this path too.
      delete summary.preview;
      ReportWithText(kResultFileReadWriteError, kNotASheetText);
      return kResultHandled;
    }
    CTN3UIManager* ui = GetAppUIManager();
    // The summary lives on the stack and its preview is deleted below, so the address is good only
    // during this call.
    if (ui != nullptr) ui->ShowFloatingStickerSheet(ParamFromPointer(&summary));
    if (CTN3ResourceCollection* collection = GetCollection()) (void)collection->AddRecentItem(item);
    // The pane is closed last, after the item pointer taken from it has been used.
    if (ui != nullptr) (void)CloseSoloPane(ui);
    delete summary.preview;
    return kResultHandled;
  }
  if (id == kImportButton) {
    if (CStickerManager* manager = Manager()) (void)manager->ImportSheetFile(GetCurrentType());
    return kResultHandled;
  }
  if (id == kNewSheetButton) {
    if (CTN3UIManager* ui = GetAppUIManager()) {
      const int64_t type = GetCurrentType();
      (void)ui->ExecuteCommand(kCreateSheetForGroup, ParamLow(type), ParamHigh(type), this, 0);
    }
    return kResultHandled;
  }
  return kResultSuccess;
}

ResultCode CTN3StickerPane::OnItemContextMenu(CTN3Control* control) {
  (void)ShowCellMenu(control, kCell);
  return kResultSuccess;
}

ResultCode CTN3StickerPane::OnAddCategory() { return RunCommand(kAddStickerCategory); }

ResultCode CTN3StickerPane::AddPaneMenuEntries(CTextList* list) { return AppendTextList(list, kPaneMenu); }

void CTN3StickerPane::AdjustPaneMenu(vCArray<int32_t>*, vCArray<int32_t>*, CTN3MenuInfo* info) {
  // The category is read when the menu is adjusted, so the entry carries the one shown at that
  // moment.
  if (info != nullptr) (void)AddMenuCustomData(info->custom_data, CTN3MenuCustomData(kMenuCategoryKey, GetCurrentType()));
}

void CTN3StickerPane::ApplyCellShade(CWidget* cell, int32_t shade) {
  CWidget* label = cell != nullptr ? cell->FindById(kName) : nullptr;
  if (auto* plain = dynamic_cast<CCoWidget*>(label)) plain->SetColour(shade != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
}

ResultCode CTN3StickerPane::OnItemDeleted(int32_t, const vCFRef* item) {
  CStickerManager* manager = Manager();
  if (manager == nullptr) return kResultBadParameter;
  return manager->RemoveSheetByFile(item);
}

void CTN3StickerPane::OnItemRenamed(int32_t, const vCFRef* item, const vCString& name) {
  CStickerManager* manager = Manager();
  if (manager == nullptr || item == nullptr) return;
  // The name is changed on a copy: the manager needs the old reference to find the sheet and the
  // new path to give it. If the name is refused, the library is not told.
  vCFRef renamed(*item);
  if (renamed.SetName(name) == kResultSuccess) (void)manager->RenameSheetFile(item, renamed.GetPath());
}
