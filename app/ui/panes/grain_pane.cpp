/*
 * Supplies the paper grain part of a resource pane: the collection shown, the look of a cell and
 * the response to a press. The collection and the import both go through the canvas preset
 * manager, looked up at each use, so without a manager there is no collection and an import does
 * nothing. A press reaches OnItemChosen, which tells the import button from a cell by the widget's
 * resource id. For a cell the shared picker code decides, with the help of clicks_, whether the
 * pane now closes with OK.
 */
#include "app/ui/panes/grain_pane.h"

#include "app/document/resource_collection.h"
#include "app/ui/canvas_preset_manager.h"
#include "app/ui/controls/control.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/ui_manager.h"
#include "framework/core/path.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace grain_pane;

constexpr CommandId kAddPaperGrainCategory = 0xB2DFA09Eu;

}  // namespace

CTN3GrainPane::CTN3GrainPane() {
  paneId = kPaneId;
  modal = 1;
  hasButtonBar = 1;
  hasCloseButton = 0;
  hasOptionsButton = 1;
}

// May be null, as the UI manager or its preset manager can be absent; callers test for it.
CTN3CanvasPresetManager* CTN3GrainPane::Manager() const {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetCanvasPresetManager() : nullptr;
}

CTN3ResourceCollection* CTN3GrainPane::GetCollection() {
  CTN3CanvasPresetManager* manager = Manager();
  return manager != nullptr ? manager->GetGrainCollection() : nullptr;
}

// low holds the category type that changed. Only the category on show is selected again, which
// refreshes its cells; changes to others are ignored.
ResultCode CTN3GrainPane::PreviewNotification(uint32_t message, vCCmdTarget*, int32_t low, int32_t) {
  if (message == canvas_preset_manager::kGrainCategoryChanged && low == GetCurrentType())
    (void)SelectCategory(GetCurrentType(), 1);
  return kResultSuccess;
}

ResultCode CTN3GrainPane::AddSpecialCategories() {
  return AddSpecialCategoryButton(resource_pane::kRecentType, resource_cells::kRecentText);
}

ResultCode CTN3GrainPane::BuildExtras() {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  // Without the button the pane works on without an import.
  if (CWidget* import = root != nullptr ? root->FindById(kImportButton) : nullptr) (void)AddActionButton(import);
  return kResultSuccess;
}

ResultCode CTN3GrainPane::OnCategoryShown(int32_t type) {
  resource_cells::ActiveUnlessRecent(this, kImportButton, type);
  return kResultSuccess;
}

// Returns null when no cell could be made or its picture failed. If the thumbnail widget or the
// item is missing, the cell stays in the grid without a picture.
CWidget* CTN3GrainPane::BuildItemCell(int32_t, int32_t index, CWidget* grid, int32_t) {
  CWidget* cell = resource_cells::AddCell(grid, kCellEntry);
  if (cell == nullptr) return nullptr;
  const vCFRef* item = ItemAt(index);
  CWidget* thumbnail = cell->FindById(kThumbnail);
  if (thumbnail != nullptr && item != nullptr) {
    resource_cells::ShowBuiltInMark(cell, GetCollection(), item);
    // A grain that is gone or does not load takes no cell.
    CImage8 grain;
    // The cell is already a child of the grid at this point, so a failure has to take it out
    // again; otherwise an empty cell would remain although null is returned.
    if (LoadImageFromFile(item, &grain, nullptr) != kResultSuccess ||
        resource_cells::ShowFittedPicture(cell, thumbnail, &grain) != kResultSuccess) {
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

ResultCode CTN3GrainPane::OnItemChosen(CTN3Control* control) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  if (widget->GetResourceId() == kImportButton) {
    // The picture goes into the category now on show, so the type is read at the press.
    if (CTN3CanvasPresetManager* manager = Manager()) (void)manager->ImportGrainFile(GetCurrentType());
    return kResultHandled;
  }
  if (widget->GetResourceId() != kCell) return kResultSuccess;
  // clicks_ belongs to the pane and so lasts from one press to the next, which lets a second press
  // on a cell be told from a first.
  if (resource_cells::ChoosePickerCell(this, control, &clicks_, Manager() != nullptr)) (void)CloseWithResult(kPaneResultOK);
  return kResultHandled;
}

ResultCode CTN3GrainPane::CloseWithResult(int64_t result) { return Dismiss(0, 1, result); }

ResultCode CTN3GrainPane::OnItemContextMenu(CTN3Control* control) {
  resource_cells::ShowCellMenu(this, control, kCell);
  return kResultSuccess;
}

ResultCode CTN3GrainPane::OnAddCategory() { return resource_cells::RunCommand(this, kAddPaperGrainCategory); }

ResultCode CTN3GrainPane::AddPaneMenuEntries(CTextList* list) { return resource_cells::AppendTextList(list, kPaneMenu); }

void CTN3GrainPane::ApplyCellShade(CWidget* cell, int32_t shade_value) {
  if (cell != nullptr) SetWidgetColourBlackWhite(cell->FindById(kName), shade_value != 0 ? 1 : 0);
}
