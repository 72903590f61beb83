/*
 * Supplies the resource pane with custom pickers: it builds their cells, answers clicks on cells
 * and header buttons, and passes the actual work to the custom picker manager, its collection, the
 * toolbox or a UI command. The manager and collection are looked up again at each use and not
 * stored, and either may be null, so the methods check before using them. A cell carries its
 * position in user data 0, which a click turns back into a file through ItemAt. New pickers can be
 * asked for from the header button or the pane menu, and both ways meet in
 * CreatePickerForCategory.
 */
#include "app/ui/panes/custom_picker_pane.h"

#include "app/document/resource_collection.h"
#include "app/ui/controls/control.h"
#include "app/ui/custom_picker_manager.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/panes/resource_cells.h"
#include "app/ui/panes/sticker_pane.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/toolbox/toolbox_items.h"
#include "app/ui/ui_manager.h"
#include "framework/core/error_report.h"
#include "framework/core/folder_ref.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"

namespace {

using namespace custom_picker_pane;

constexpr CommandId kAddCustomPickerCategory = 0xB2DFA0E1u;
constexpr CommandId kCreatePickerForCategory = 0xB2DFA1DFu;
constexpr uint32_t kCategoryChanged = 0xFF001158u;
constexpr uint32_t kNotMadeText = 0xB2D05EF7u;
constexpr uint32_t kNotAddedText = 0xB2D060DBu;

using resource_cells::ReportWithText;

}  // namespace

CTN3CustomPickerPane::CTN3CustomPickerPane() {
  paneId = kPaneId;
  item_menu_variant_ = 1;
  hasOptionsButton = 1;
  panelStateId = kPaneId;
}

CTN3CustomPickerManager* CTN3CustomPickerPane::Manager() const {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetCustomPickerManager() : nullptr;
}

CTN3ResourceCollection* CTN3CustomPickerPane::GetCollection() {
  CTN3CustomPickerManager* manager = Manager();
  return manager != nullptr ? manager->GetCollection() : nullptr;
}

// Reads the shown category again when the message names it in low, or when low and high are both
// -1, which stands for any category. A low of -1 with another high is ignored unless -1 is itself
// the current type.
ResultCode CTN3CustomPickerPane::PreviewNotification(uint32_t message, vCCmdTarget*, int32_t low, int32_t high) {
  if (message == kCategoryChanged && (low == GetCurrentType() || (low == -1 && high == -1)))
    (void)SelectCategory(GetCurrentType(), 1);
  return kResultSuccess;
}

ResultCode CTN3CustomPickerPane::AddSpecialCategories() {
  return AddSpecialCategoryButton(resource_pane::kRecentType, resource_cells::kRecentText);
}

ResultCode CTN3CustomPickerPane::BuildExtras() {
  // Falls back to the root widget when the pane has no separate content widget.
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (root == nullptr) return kResultSuccess;
  // A button that is missing or cannot be made is left out.
  for (int32_t id : {kImportButton, kCreateButton}) {
    if (CWidget* button = root->FindById(id)) (void)AddActionButton(button);
  }
  return kResultSuccess;
}

ResultCode CTN3CustomPickerPane::OnCategoryShown(int32_t type) {
  resource_cells::ActiveUnlessRecent(this, kImportButton, type);
  resource_cells::ActiveUnlessRecent(this, kCreateButton, type);
  return kResultSuccess;
}

// Null means no cell was made, and a cell already put into the grid is deleted from it first.
// Without an item or a manager the cell is kept, but the picture step is passed over.
CWidget* CTN3CustomPickerPane::BuildItemCell(int32_t, int32_t index, CWidget* grid, int32_t) {
  CWidget* cell = resource_cells::AddCell(grid, kCellEntry);
  if (cell == nullptr) return nullptr;
  const vCFRef* item = ItemAt(index);
  CWidget* thumbnail = cell->FindById(kThumbnail);
  if (thumbnail != nullptr && item != nullptr && Manager() != nullptr) {
    resource_cells::ShowBuiltInMark(cell, GetCollection(), item);
    CImage picture;
    // A file that is gone is not an error: the picture stays empty, the thumbnail is hidden below
    // and the cell keeps its name. A file that exists but cannot be read costs the whole cell.
    if (item->Exists() && LoadImageFromFile(item, &picture, nullptr) != kResultSuccess) {
      (void)grid->DeleteChild(cell, 0);
      return nullptr;
    }
    if (picture.GetWidth() <= 0 || picture.GetHeight() <= 0) {
      thumbnail->SetVisible(0, 0);
    } else if (resource_cells::ShowFittedPicture(cell, thumbnail, &picture) != kResultSuccess) {
      (void)grid->DeleteChild(cell, 0);
      return nullptr;
    }
  }
  if (auto* label = dynamic_cast<CTxWidget*>(cell->FindById(kName)); label != nullptr && item != nullptr) {
    (void)label->SetText(item->ExtractName(), 1, 0);
    CTN3StickerPane::FitNameLabel(label, cell->GetWidth());
  }
  return cell;
}

// Tells the import button, the create button and a cell apart by the widget's resource id; other
// widgets give kResultSuccess, which leaves the click unhandled here.
ResultCode CTN3CustomPickerPane::OnItemChosen(CTN3Control* control) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  CTN3CustomPickerManager* manager = Manager();
  switch (widget->GetResourceId()) {
    case kImportButton:
      if (manager != nullptr) (void)manager->ImportIntoCategory(GetCurrentType());
      return kResultHandled;
    case kCreateButton:
      (void)CreatePickerForCategory();
      return kResultHandled;
    case kCell: {
      // The stored position is clamped to the present list, as that may have shrunk since the cell
      // was built: position 7 in a list of 5 becomes 4. With an empty list the clamp gives 0, and
      // the null check below has to catch it.
      const vCFRef* listed = ItemAt(std::max(0, std::min(static_cast<int32_t>(widget->GetUserData(0)), CountItems() - 1)));
      if (listed == nullptr || manager == nullptr) return kResultHandled;
      // Activating may read the collection again: the item is held apart.
      vCFRef item(*listed);
      (void)manager->ActivateFromFile(&item);
      // The collection is fetched after the activation and not before, since that call may have
      // read it again. The item joins the recent ones whatever the activation returned.
      if (CTN3ResourceCollection* collection = GetCollection()) (void)collection->AddRecentItem(&item);
      return kResultHandled;
    }
    default:
      return kResultSuccess;
  }
}

// Types below kFirstCategoryKey are special ones without a category folder. kResultHandled says
// that the command was issued, not that it succeeded, because its result is dropped.
ResultCode CTN3CustomPickerPane::CreatePickerForCategory() {
  if (GetCurrentType() < resource_pane::kFirstCategoryKey) return kResultSuccess;
  CTN3ResourceCollection* collection = GetCollection();
  CTN3ResourceCategory* category = collection != nullptr ? collection->FindCategoryByKey(GetCurrentType()) : nullptr;
  vCFolderRef* folder = category != nullptr ? category->GetFolder(1) : nullptr;
  CTN3UIManager* ui = GetAppUIManager();
  if (folder == nullptr || ui == nullptr) return kResultSuccess;
  // The command takes two 32-bit values, so the folder's address is split into halves. The folder
  // stays the category's; the receiver must not free it.
  const int64_t param = ParamFromPointer(folder);
  (void)ui->ExecuteCommand(kCreatePickerForCategory, ParamLow(param), ParamHigh(param), this, 0);
  return kResultHandled;
}

ResultCode CTN3CustomPickerPane::OnPaneMenuCommand(int32_t entry) {
  if (entry != kCreatePickerEntry) return kResultSuccess;
  // Answered here either way: the menu does not run the plain command.
  (void)CreatePickerForCategory();
  return kResultHandled;
}

// The toolbox object refers to its picker by folder name and item name, not by a pointer into the
// collection.
void CTN3CustomPickerPane::OnItemExtraCommand(const vCString& folder_name, const vCString& item_name) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN4Toolbox* toolbox = ui != nullptr ? ui->GetToolbox() : nullptr;
  if (toolbox == nullptr) return;
  auto* picker = new CTN4ToolboxPicker();
  if (picker == nullptr) {
    ReportWithText(kResultCreateFailed, kNotMadeText);
    return;
  }
  picker->collection_name = folder_name;
  picker->item_name = item_name;
  // Once added, the object is the toolbox's; if adding fails it is still owned here and has to be
  // destroyed.
  if (toolbox->AddObject(picker, 0) != kResultSuccess) {
    ReportWithText(kResultCreateFailed, kNotAddedText);
    picker->destroy(1);
  }
}

ResultCode CTN3CustomPickerPane::OnItemContextMenu(CTN3Control* control) {
  resource_cells::ShowCellMenu(this, control, kCell);
  return kResultSuccess;
}

ResultCode CTN3CustomPickerPane::OnAddCategory() { return resource_cells::RunCommand(this, kAddCustomPickerCategory); }

ResultCode CTN3CustomPickerPane::AddPaneMenuEntries(CTextList* list) { return resource_cells::AppendTextList(list, kPaneMenu); }

void CTN3CustomPickerPane::ApplyCellShade(CWidget* cell, int32_t shade_value) {
  if (cell != nullptr) SetWidgetColourBlackWhite(cell->FindById(kName), shade_value != 0 ? 1 : 0);
}
