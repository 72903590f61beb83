/*
 * Shows a category of saved gradients as cells and turns imported gradients into files of that
 * category. BuildItemCell opens a gradient file per cell and renders its ramp, and OnItemChosen
 * sends a click either to the import command or to the picker logic, which can close the pane with
 * OK. Imported gradients come back as a message in PreviewNotification, which hands them to
 * WriteImportedGradients; that one creates the files, scans the folder again and selects the
 * category anew. The collection and the current type, both reached through the base pane, decide
 * what is shown and where files go.
 */
#include "app/ui/panes/gradient_collection_pane.h"

#include "app/document/gradient_manager.h"
#include "app/document/resource_collection.h"
#include "app/tools/gradient/gradient.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/gradient_control.h"
#include "app/ui/gradient_services.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/resource_packages.h"
#include "app/ui/ui_manager.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/folder_ref.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace gradient_collection_pane {

using resource_cells::TextOf;

// Each test that fails clears the working copy, and an empty copy at the end is replaced by the
// default text. So "$$$/Sunset" and "" both end as the default name, while "Sunset" passes through
// unchanged.
vCString ImportedGradientName(const vCString& name) {
  vCString taken = name;
  if (taken.GetLength() >= 3 && taken[0] == u'$' && taken[1] == u'$' && taken[2] == u'$') taken = vCString();
  // A name from the file becomes a file name only as one plain component.
  if (!taken.IsEmpty() && !IsSafePackageName(taken)) taken = vCString();
  // Clearing the copy inside the loop also ends it, since the length is read again on each pass.
  for (int32_t i = 0; i < taken.GetLength() && !taken.IsEmpty(); ++i) {
    if (resource_pane::IsForbiddenNameCharacter(taken[i])) taken = vCString();
  }
  return taken.IsEmpty() ? TextOf(kDefaultNameText) : taken;
}

}  // namespace gradient_collection_pane

namespace {

using namespace gradient_collection_pane;

constexpr CommandId kAddGradientCategory = 0xB2DFA17Au;

}  // namespace

CTN4GradientCollectionPane::CTN4GradientCollectionPane() {
  paneId = kPaneId;
  titleStringId = static_cast<int32_t>(kDefaultNameText);
  column_count_ = 1;
  modal = 1;
  hasButtonBar = 1;
  hasCloseButton = 0;
  hasOptionsButton = 1;
}

CTN3ResourceCollection* CTN4GradientCollectionPane::GetCollection() { return GetGradientCollection(); }

// The array's address arrives split over low and high. The result is kResultSuccess whether or not
// gradients were written, so it tells the sender nothing about the import.
ResultCode CTN4GradientCollectionPane::PreviewNotification(uint32_t message, vCCmdTarget*, int32_t low, int32_t high) {
  if (message == gradient_control::kGradientsArrived) {
    const auto* gradients = PointerFromParam<const vCArray<CTNGradient*>>(low, high);
    if (gradients != nullptr && gradients->count > 0) (void)WriteImportedGradients(*gradients);
  }
  return kResultSuccess;
}

ResultCode CTN4GradientCollectionPane::AddSpecialCategories() {
  return AddSpecialCategoryButton(resource_pane::kRecentType, resource_cells::kRecentText);
}

// The import button is searched for from the content widget, or from the root when there is no
// content widget. A layout without the button is accepted.
ResultCode CTN4GradientCollectionPane::BuildExtras() {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (CWidget* import = root != nullptr ? root->FindById(kImportButton) : nullptr) (void)AddActionButton(import);
  return kResultSuccess;
}

ResultCode CTN4GradientCollectionPane::OnCategoryShown(int32_t type) {
  resource_cells::ActiveUnlessRecent(this, kImportButton, type);
  return kResultSuccess;
}

// Returns null when the cell cannot be made or the item's file cannot be opened. A file that opens
// but does not read as a gradient still gives a cell, with its ramp left unrendered.
CWidget* CTN4GradientCollectionPane::BuildItemCell(int32_t, int32_t index, CWidget* grid, int32_t) {
  CWidget* cell = resource_cells::AddCell(grid, kCellEntry);
  if (cell == nullptr) return nullptr;
  // The index is clamped to the list: with 5 items, index 7 looks up item 4. With no items it
  // becomes 0, so the item is tested for null before use.
  const vCFRef* item = ItemAt(std::max(0, std::min(index, CountItems() - 1)));
  CTN3ResourceCollection* collection = GetCollection();
  auto* ramp = dynamic_cast<CImWidget*>(cell->FindById(kRamp));
  if (ramp != nullptr && collection != nullptr && item != nullptr) {
    vCFile file;
    // The grid already holds the cell by now, so a failed open has to take it out through the grid
    // before null is returned.
    if (file.Open(item, kFileAccessRead) != kResultSuccess) {
      (void)grid->DeleteChild(cell, 0);
      return nullptr;
    }
    CTNGradient gradient;
    if (gradient.ReadFile(&file) == kResultSuccess && ramp->GetImage() != nullptr) {
      CImNav navigator(ramp->GetImage());
      if (navigator.IsValid() != 0 && gradient.RenderRamp(&navigator, 0, 0) == kResultSuccess)
        (void)ramp->UpdateAndInvalidate(0);
    }
  }
  resource_cells::ShowBuiltInMark(cell, collection, item);
  resource_cells::ShowChosenLook(cell, resource_cells::IsCurrentItem(this, item));
  // The clamp above can give an index past the end the last item's ramp, but just a real index
  // gets a name.
  if (index < CountItems()) {
    CWidget* label = cell->FindById(kName);
    CWidget* mark = cell->FindById(resource_cells::kBuiltInMark);
    // A visible mark pushes the label right by its own width and 2 more: a label at 4 beside a
    // mark 12 wide moves to 18.
    if (label != nullptr && mark != nullptr && mark->IsVisible() != 0)
      (void)label->SetX(label->GetPosition().x + mark->GetWidth() + 2, 0);
    if (auto* text = dynamic_cast<CTxWidget*>(label); text != nullptr && item != nullptr)
      (void)text->SetText(item->ExtractName(), 1, 0);
  }
  return cell;
}

// Presses on other widgets return kResultSuccess and are left unhandled; the import button and the
// cells return kResultHandled, even when no UI manager is there to run the import.
ResultCode CTN4GradientCollectionPane::OnItemChosen(CTN3Control* control) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  if (widget->GetResourceId() == kImportButton) {
    if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->ImportPhotoshopGradients(this, 0);
    return kResultHandled;
  }
  if (widget->GetResourceId() != kCell) return kResultSuccess;
  // The click tracker is kept in the pane because a second click has to be compared with the one
  // before it. A true result here closes the pane with OK.
  if (resource_cells::ChoosePickerCell(this, control, &clicks_, GetAppUIManager() != nullptr))
    (void)CloseWithResult(kPaneResultOK);
  return kResultHandled;
}

ResultCode CTN4GradientCollectionPane::WriteImportedGradients(const vCArray<CTNGradient*>& gradients) {
  CTN3ResourceCollection* collection = GetCollection();
  // Types below kFirstCategoryKey are special ones without a category to write to, so the
  // gradients are dropped without a message.
  if (collection == nullptr || GetCurrentType() < resource_pane::kFirstCategoryKey) return kResultSuccess;
  CTN3ResourceCategory* category = collection->FindCategoryByKey(GetCurrentType());
  vCFolderRef* folder = category != nullptr ? category->GetFolder(1) : nullptr;
  if (folder == nullptr || !folder->Exists()) return kResultSuccess;
  const vCString extension = TextOf(kExtensionText);
  vCString failures;
  for (int32_t i = 0; i < gradients.count; ++i) {
    const CTNGradient* gradient = gradients.data[i];
    // A null entry is passed over and does not count as a failure.
    if (gradient == nullptr) continue;
    const vCString name = ImportedGradientName(gradient->GetName()) + extension;
    vCFRef target;
    (void)target.SetPath(folder->GetPath() + name);
    bool written = false;
    // A free name is kept as it is; a new one is made just when the target exists. Both
    // kResultSuccess and kResultHandled are accepted below as a usable name.
    const ResultCode unique = target.Exists() ? MakeUniqueFileName(&target) : kResultSuccess;
    vCFolderRef target_folder;
    // The file is made new, never over one there, and only inside the category's folder.
    if ((unique == kResultSuccess || unique == kResultHandled) && target.GetFolderRef(target_folder) == kResultSuccess &&
        plat::IsSameOrInsideFolder(target_folder.GetPath().c_str(), folder->GetPath().c_str()) &&
        plat::CreateFileExclusive(target.GetPath().c_str()) == plat::ExclusiveCreateResult::kCreated) {
      vCFile file;
      // Exclusive creation leaves an empty file on disk, which is opened again here for writing.
      // It is closed before the delete that follows a failed write.
      if (file.Open(&target, kFileAccessReadWrite) == kResultSuccess) {
        written = gradient->WriteFile(&file) == kResultSuccess;
        (void)file.Close();
      }
      if (!written) (void)DeleteFileRef(target);
    }
    // One flag covers a bad name, a refused folder, a failed creation and a failed write, so each
    // ends in the same list, and the loop goes on with the next gradient.
    if (!written) {
      if (!failures.IsEmpty()) failures += vCString(u", ");
      failures += name;
    }
  }
  if (!failures.IsEmpty()) ReportError(kResultFileReadWriteError, TextOf(kFailuresText) + failures);
  (void)category->ScanFolder(1);
  // The folder was scanned first so that the category is shown with the new files in it.
  return SelectCategory(GetCurrentType(), 1);
}

ResultCode CTN4GradientCollectionPane::Reserved() { return kResultSuccess; }

ResultCode CTN4GradientCollectionPane::CloseWithResult(int64_t result) { return Dismiss(0, 1, result); }

ResultCode CTN4GradientCollectionPane::OnItemContextMenu(CTN3Control* control) {
  resource_cells::ShowCellMenu(this, control, kCell);
  return kResultSuccess;
}

ResultCode CTN4GradientCollectionPane::OnAddCategory() { return resource_cells::RunCommand(this, kAddGradientCategory); }

ResultCode CTN4GradientCollectionPane::AddPaneMenuEntries(CTextList* list) {
  return resource_cells::AppendTextList(list, kPaneMenu);
}

// Any nonzero shade is passed on as 1, so just two looks of the name are possible.
void CTN4GradientCollectionPane::ApplyCellShade(CWidget* cell, int32_t shade_value) {
  if (cell != nullptr) SetWidgetColourBlackWhite(cell->FindById(kName), shade_value != 0 ? 1 : 0);
}
