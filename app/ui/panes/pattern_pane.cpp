/*
 * Supplies the pattern picker's answers to the hooks of the resource pane base. The collection and
 * the import go through the UI manager's pattern manager, looked up at each use, while cells,
 * marks and menus lean on the shared resource_cells helpers. A change notice from the manager
 * selects the current category again. Clicks arrive in OnItemChosen, which either imports a
 * picture or passes the cell to the click tracker and may close the pane.
 */
#include "app/ui/panes/pattern_pane.h"

#include "app/document/resource_collection.h"
#include "app/ui/controls/control.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/pattern_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace pattern_pane;

constexpr CommandId kAddPatternCategory = 0xB2DFA178u;

}  // namespace

CTN4PatternPane::CTN4PatternPane() {
  paneId = kPaneId;
  modal = 1;
  hasButtonBar = 1;
  hasCloseButton = 0;
  hasOptionsButton = 1;
}

// Null when there is no UI manager, so callers test the result before using it.
CTN4PatternManager* CTN4PatternPane::Manager() const {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetPatternManager() : nullptr;
}

CTN3ResourceCollection* CTN4PatternPane::GetCollection() {
  CTN4PatternManager* manager = Manager();
  return manager != nullptr ? manager->GetCollection() : nullptr;
}

ResultCode CTN4PatternPane::PreviewNotification(uint32_t message, vCCmdTarget*, int32_t low, int32_t high) {
  // Low names the changed category, and -1 in both values means whichever is shown. With category
  // 5 on show, (5, 0) and (-1, -1) refresh it, while (6, 0) is ignored.
  if (message == pattern_manager::kCategoryChanged && (low == GetCurrentType() || (low == -1 && high == -1)))
    (void)SelectCategory(GetCurrentType(), 1);
  return kResultSuccess;
}

ResultCode CTN4PatternPane::AddSpecialCategories() {
  return AddSpecialCategoryButton(resource_pane::kRecentType, resource_cells::kRecentText);
}

ResultCode CTN4PatternPane::BuildExtras() {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  // A layout without the import button is accepted and still counts as success.
  if (CWidget* import = root != nullptr ? root->FindById(kImportButton) : nullptr) (void)AddActionButton(import);
  return kResultSuccess;
}

ResultCode CTN4PatternPane::OnCategoryShown(int32_t type) {
  resource_cells::ActiveUnlessRecent(this, kImportButton, type);
  return kResultSuccess;
}

CWidget* CTN4PatternPane::BuildItemCell(int32_t, int32_t index, CWidget* grid, int32_t) {
  CWidget* cell = resource_cells::AddCell(grid, kCellEntry);
  if (cell == nullptr) return nullptr;
  const vCFRef* item = ItemAt(index);
  CWidget* thumbnail = cell->FindById(kThumbnail);
  if (thumbnail != nullptr && item != nullptr) {
    resource_cells::ShowBuiltInMark(cell, GetCollection(), item);
    CImage pattern;
    // A missing file skips the load and leaves the image empty, which ends in the inactive cell
    // below. A file that exists but fails to load takes its cell out of the grid again and returns
    // null.
    if (item->Exists() && LoadImageFromFile(item, &pattern, nullptr) != kResultSuccess) {
      (void)grid->DeleteChild(cell, 0);
      return nullptr;
    }
    if (pattern.HasPixels() == 0 || pattern.GetWidth() <= 0 || pattern.GetHeight() <= 0) {
      // A pattern that is gone or empty shows no picture and takes no click.
      cell->SetActive(0);
    } else if (resource_cells::ShowFittedPicture(cell, thumbnail, &pattern) != kResultSuccess) {
      (void)grid->DeleteChild(cell, 0);
      return nullptr;
    }
  }
  resource_cells::ShowChosenLook(cell, resource_cells::IsCurrentItem(this, item));
  if (auto* label = dynamic_cast<CTxWidget*>(cell->FindById(kName)); label != nullptr && item != nullptr) {
    (void)label->SetText(item->ExtractName(), 1, 0);
    FitWidgetText(label, 0, -1.0f, 10.0f);
  }
  return cell;
}

// Handled is returned for the import button and for pattern cells, even when no manager is there
// to act; other widgets get plain success.
ResultCode CTN4PatternPane::OnItemChosen(CTN3Control* control) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  if (widget->GetResourceId() == kImportButton) {
    if (CTN4PatternManager* manager = Manager()) (void)manager->ImportIntoCategory(GetCurrentType());
    return kResultHandled;
  }
  if (widget->GetResourceId() != kCell) return kResultSuccess;
  if (resource_cells::ChoosePickerCell(this, control, &clicks_, Manager() != nullptr)) (void)CloseWithResult(kPaneResultOK);
  return kResultHandled;
}

ResultCode CTN4PatternPane::Reserved() { return kResultSuccess; }

ResultCode CTN4PatternPane::CloseWithResult(int64_t result) { return Dismiss(0, 1, result); }

ResultCode CTN4PatternPane::OnItemContextMenu(CTN3Control* control) {
  resource_cells::ShowCellMenu(this, control, kCell);
  return kResultSuccess;
}

ResultCode CTN4PatternPane::OnAddCategory() { return resource_cells::RunCommand(this, kAddPatternCategory); }

ResultCode CTN4PatternPane::AddPaneMenuEntries(CTextList* list) { return resource_cells::AppendTextList(list, kPaneMenu); }

void CTN4PatternPane::ApplyCellShade(CWidget* cell, int32_t shade_value) {
  // Any nonzero shade counts as 1, so 7 and 1 give the name the same colour.
  if (cell != nullptr) SetWidgetColourBlackWhite(cell->FindById(kName), shade_value != 0 ? 1 : 0);
}
