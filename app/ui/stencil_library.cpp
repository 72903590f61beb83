/*
 * Opens the collection of stencil pictures, shows it as a pop-up menu and has a chosen picture
 * laid through a command of the UI manager. Initialise comes first; without a collection the menu
 * still opens, but picture choices and imports have no effect. ShowLibraryMenu builds a fresh list
 * and raises a flag for as long as the menu is up, and HandleMessage passes a choice to
 * OnMenuCommand only under that flag. From there the collection's item handler leads to
 * LoadLibraryItem.
 */
#include "app/ui/stencil_library.h"

#include "app/ui/menu_manager.h"
#include "app/ui/picture_collections.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/file_stream.h"
#include "framework/core/text_list.h"

namespace {

using namespace stencil_library;

constexpr uint32_t kMenuChoice = 0xFF001135u;
constexpr uint32_t kLoadStencilFromStream = 0xB2DFA215u;
// Category keys and item indexes travel through the menu raised by 100: item 0 of the category
// with key 3 arrives as menu 103, value 100.
constexpr int32_t kListIdOffset = 100;
constexpr int32_t kEntryValueOffset = 100;

}  // namespace

CTN3StencilLibrary::~CTN3StencilLibrary() {
  delete menuList_;
  delete collection_;
}

ResultCode CTN3StencilLibrary::Initialise() {
  // A repeated call drops the earlier collection first. On failure the pointer goes back to null,
  // which the menu and import methods test for.
  delete collection_;
  collection_ = new CTN3ResourceCollection();
  if (collection_ == nullptr) return kResultCreateFailed;
  collection_->SetCategoryNameCheck(&CTN3StencilLibrary::IsUserCategory);
  collection_->SetItemChosenHandler(&CTN3StencilLibrary::LoadLibraryItem);
  const ResultCode opened =
      OpenPictureCollection(collection_, this, kFolderNamesText, file_location::kStencils, kStateRecordId);
  if (opened != kResultSuccess) {
    delete collection_;
    collection_ = nullptr;
    return kResultCreateFailed;
  }
  return kResultSuccess;
}

int32_t CTN3StencilLibrary::IsUserCategory(const vCString& name) {
  const vCString reserved = LoadAppString(kReservedCategoryText);
  // An empty reserved text matches nothing, so every name then counts as the user's.
  return !reserved.IsEmpty() && SameTextIgnoringCase(name, reserved) ? 0 : 1;
}

ResultCode CTN3StencilLibrary::ShowLibraryMenu(CWidget* anchor) {
  // The list outlives its showing: it is freed here at the next one, or in the destructor.
  delete menuList_;
  menuList_ = CTextList::New(kMenuList, nullptr, nullptr, nullptr);
  if (menuList_ == nullptr) return kResultCreateFailed;
  if (collection_ != nullptr && collection_->BuildCategoryMenu(menuList_) != kResultSuccess) {
    delete menuList_;
    menuList_ = nullptr;
    return kResultCreateFailed;
  }
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr) return kResultSuccess;
  CTN3MenuInfo info;
  info.menu_list = menuList_;
  info.menu_resource_id = kMenuList;
  if (anchor != nullptr) {
    info.anchor_widget = anchor;
    info.anchor_point = 6;
  }
  // The choice has to arrive while ShowPopupMenu is still running; one that comes after it returns
  // is ignored.
  menuOpen_ = 1;
  const ResultCode shown = menus->ShowPopupMenu(&info, this);
  menuOpen_ = 0;
  return shown;
}

ResultCode CTN3StencilLibrary::OnMenuCommand(int32_t menu, int32_t value) {
  if (menu == kMenuList) {
    if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->ExecuteCommand(static_cast<CommandId>(value), 0, 0, this, 0);
    return kResultHandled;
  }
  if (collection_ == nullptr) return kResultHandled;
  const int32_t key = menu - kListIdOffset;
  const int32_t index = value - kEntryValueOffset;
  (void)collection_->SetCurrentItem(key, index);
  if (ResourceItemChosenHandler chosen = collection_->GetItemChosenHandler()) (void)chosen(collection_, key, index);
  (void)collection_->ReleasePoolEntries();
  return kResultHandled;
}

ResultCode CTN3StencilLibrary::LoadLibraryItem(CTN3ResourceCollection* collection, int32_t category_key,
                                               int32_t index) {
  CTN3ResourceCategory* category = collection != nullptr ? collection->FindCategoryByKey(category_key) : nullptr;
  vCFRef* item = category != nullptr ? category->GetItemAt(index) : nullptr;
  CTN3UIManager* ui = GetAppUIManager();
  if (item == nullptr || ui == nullptr) return kResultBadParameter;
  vCFile file;
  const ResultCode opened = file.Open(item, kFileAccessRead);
  if (opened != kResultSuccess) return opened;
  StencilLoadRequest request;
  // The command gets the address of the request, split into two 32-bit halves. Request and open
  // file are locals, so both are good only until this method returns.
  request.stream = &file;
  request.name = item->ExtractName();
  const int64_t param = ParamFromPointer(&request);
  (void)ui->ExecuteCommand(static_cast<CommandId>(kLoadStencilFromStream), ParamLow(param), ParamHigh(param),
                           collection, 1);
  (void)collection->AddRecentItem(item);
  return kResultSuccess;
}

ResultCode CTN3StencilLibrary::ImportLibraryFile(int32_t category_key) {
  if (collection_ == nullptr || collection_->FindCategoryByKey(category_key) == nullptr) return kResultCreateFailed;
  return ImportPictureIntoCategory(collection_, category_key, file_location::kStencils, GetAppUIManager(), this,
                                   kCategoryChanged);
}

ResultCode CTN3StencilLibrary::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                             int32_t) {
  WriteStateWithSettings(collection_, message, low, high);
  if (message == kMenuChoice && menuOpen_ != 0) {
    // The flag drops before the command runs, so a second choice sent meanwhile is not taken. The
    // sender argument holds the menu's number here, not an object, and must not be followed as a
    // pointer.
    menuOpen_ = 0;
    return OnMenuCommand(static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)), low);
  }
  return kResultSuccess;
}
