/*
 * Keeps a library of resource files as categories merged from a built-in and a user folder, and
 * changes files on disk first, the lists after. Open binds the folders; ScanFolders builds the
 * categories, at once or at the first query that goes through EnsureScanned. Methods that delete,
 * rename, copy or move an item look it up by category key and index without scanning, and find
 * nothing for a key from before the last scan, which deletes the old categories with their items.
 * The recent items sit in a category of their own outside that list, so key lookups do not reach
 * them.
 */
#include "app/document/resource_collection.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "app/document/resource_collection_services.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/string_table.h"

namespace {

// Gives each collection its own number for the run; the names of its menu lists contain it, which
// keeps two collections with equal category names apart.
int32_t g_next_collection_serial = 1000;
// Not owned. While it is null, name conflicts are still refused but no dialog appears.
CResourceCollectionServices* g_services = nullptr;

constexpr uint32_t kCategoryAdded = 0xFF001157u;
constexpr uint32_t kRecentItemAdded = 0xFF001156u;
constexpr uint32_t kReservedCategoryText = 0xB2D05F5Bu;
// Title and button ids are passed as int32_t; the cast keeps the bits, so these values are
// negative and must not be tested with "< 0" for "none".
constexpr int32_t kRenameConflictTitle = static_cast<int32_t>(0xB2D060AAu);
constexpr int32_t kCopyConflictTitle = static_cast<int32_t>(0xB2D06129u);
constexpr uint32_t kConflictMessageText = 0xB2D060ABu;
constexpr int32_t kConflictButtonLabel = static_cast<int32_t>(0xB2D05E0Fu);

// The caller owns the result. A path that cannot be set still yields an object, so users of the
// folder test HasPath before relying on it.
vCFolderRef* NewFolder(const vCString& text) {
  auto* folder = new vCFolderRef();
  if (folder != nullptr) (void)folder->SetPath(text);
  return folder;
}

// For lists that own their elements: Free alone gives up the array and would leak the objects.
template <typename T>
void DeleteAll(vCArray<T*>& list) {
  for (int32_t i = 0; i < list.count; ++i) delete list.data[i];
  list.Free();
}

// The folders from the index on in the order of their names, letter case
// aside: the file system lists them in an order of its own.
void SortByName(vCArray<vCFolderRef*>& folders, int32_t from) {
  // ScanFolders passes 1 when the root category stands first, so the root keeps its place and only
  // the sub-folders are sorted.
  if (folders.count - from < 2) return;
  std::stable_sort(folders.data + from, folders.data + folders.count, [](const vCFolderRef* a, const vCFolderRef* b) {
    // The views point into the temporary upper-cased strings, which live until the end of this
    // full expression. Storing a view in a variable first would leave it dangling.
    return std::u16string_view(UpperCased(a->GetLastComponent()).c_str()) <
           std::u16string_view(UpperCased(b->GetLastComponent()).c_str());
  });
}

// A text that starts with "%%" counts as a string the table does not have.
bool IsMissingText(const vCString& text) { return text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%'; }

// A name the user gives an item stays a name: it may not reach into another
// folder.
bool IsPlainName(const vCString& name) {
  // A dot inside a name is fine: "my.set" passes, while "..", "a/b" and "c:x" are refused.
  if (name.IsEmpty() || name == u"." || name == u"..") return false;
  for (int32_t i = 0; i < name.GetLength(); ++i) {
    const char16_t c = name[i];
    if (c == u'\\' || c == u'/' || c == u':' || c < 0x20) return false;
  }
  return true;
}

}  // namespace

CResourceCollectionServices* GetResourceCollectionServices() { return g_services; }
void SetResourceCollectionServices(CResourceCollectionServices* services) { g_services = services; }

// The recent items must be marked folderless before Init, which refuses a category that should
// have a folder but gets no main folder.
CTN3ResourceCollection::CTN3ResourceCollection() : serial_(g_next_collection_serial++) {
  recent_.MarkFolderless();
  (void)recent_.Init(this, nullptr, nullptr);
}

CTN3ResourceCollection::~CTN3ResourceCollection() {
  delete builtin_folder_;
  delete user_folder_;
  (void)ClearCategories();
  // Lists still in the pool are the pool's.
  pool_entries_.Free();
}

// These setters only store the pointer: categories and items already listed stay as they are until
// they are read again.
void CTN3ResourceCollection::SetItemCheck(ResourceItemCheck check) { item_check_ = check; }
void CTN3ResourceCollection::SetFolderListHook(ResourceFolderListHook hook) { folder_list_hook_ = hook; }
void CTN3ResourceCollection::SetItemChosenHandler(ResourceItemChosenHandler handler) { item_chosen_ = handler; }
void CTN3ResourceCollection::SetCategoryNameCheck(ResourceCategoryNameCheck check) { category_name_check_ = check; }

ResultCode CTN3ResourceCollection::Open(int32_t id, vCCmdTarget* owner, const vCBasePath* builtin_folder,
                                        const vCBasePath* user_folder, int32_t scan_now, int32_t persistency_id) {
  if (owner == nullptr || builtin_folder == nullptr || user_folder == nullptr) return kResultBadParameter;
  id_ = id;
  owner_ = owner;
  persistency_id_ = persistency_id;
  // Both new references are made before the old ones go: a failure keeps the previous folders, and
  // the arguments may be the collection's own current folders.
  vCFolderRef* builtin = NewFolder(builtin_folder->GetPath());
  vCFolderRef* user = NewFolder(user_folder->GetPath());
  if (builtin == nullptr || user == nullptr) {
    delete builtin;
    delete user;
    return kResultCreateFailed;
  }
  delete builtin_folder_;
  delete user_folder_;
  builtin_folder_ = builtin;
  user_folder_ = user;
  (void)ClearCategories();
  // The old categories are gone, so without scan_now the first query has to scan the new folders.
  scanned_ = 0;
  for (vCFolderRef* folder : {builtin_folder_, user_folder_}) {
    if (folder->HasPath() && !folder->Exists()) (void)folder->Create();
  }
  if (scan_now != 0) (void)ScanFolders();
  (void)ReadState();
  return kResultSuccess;
}

// Makes all category pointers and keys invalid. It leaves scanned_ alone, so on a scanned
// collection the queries then see an empty list until ScanFolders runs.
ResultCode CTN3ResourceCollection::ClearCategories() {
  DeleteAll(categories_);
  return kResultSuccess;
}

// Lists the built-in sub-folders, pairs them by name with the user's, appends the user folders
// without a partner and finally turns each pair into a category. Until that last step the folder
// references belong to the local lists, so every way out has to delete them or hand them on.
ResultCode CTN3ResourceCollection::ScanFolders() {
  (void)ClearCategories();
  (void)recent_.RemoveMissingItems();
  if (builtin_folder_ == nullptr) return kResultSuccess;

  vCArray<vCFolderRef*> found;  // the categories' main folders
  if (root_as_category_ != 0) {
    vCFolderRef* root = NewFolder(builtin_folder_->GetPath());
    if (root == nullptr || found.Add(root) != kResultSuccess) {
      delete root;
      return kResultCreateFailed;
    }
  }
  // 1 when the root was added above, else 0.
  const int32_t first_listed = found.count;
  if (EnumerateFolder(*builtin_folder_, nullptr, &found) != kResultSuccess) {
    // Without the built-in folder there are no categories at all.
    DeleteAll(found);
    return kResultSuccess;
  }
  SortByName(found, first_listed);
  // Runs after the sort, so the order the hook leaves is the order of the built-in categories, and
  // before user_side is sized, so the hook may add or remove entries.
  if (folder_list_hook_ != nullptr) folder_list_hook_(&found);

  vCArray<vCFolderRef*> user_side;  // parallel to found; null where none
  for (int32_t i = 0; i < found.count; ++i) (void)user_side.Add(nullptr);
  // Captures the list by reference, so it also finds user folders appended later. The null test
  // allows for entries the hook emptied.
  const auto find = [&found](const vCString& name) {
    for (int32_t j = 0; j < found.count; ++j) {
      if (found.data[j] != nullptr && SameTextIgnoringCase(found.data[j]->GetLastComponent(), name)) return j;
    }
    return -1;
  };
  if (user_folder_ != nullptr && user_folder_->HasPath() && user_folder_->Exists()) {
    if (root_as_category_ != 0) {
      // The two roots form one category when their folder names agree.
      const int32_t j = find(user_folder_->GetLastComponent());
      if (j >= 0 && j < user_side.count) user_side.data[j] = NewFolder(user_folder_->GetPath());
    }
    vCArray<vCFolderRef*> subfolders;
    (void)EnumerateFolder(*user_folder_, nullptr, &subfolders);
    SortByName(subfolders, 0);
    // Entries below this index can take a user-side folder; those from it on are user folders
    // themselves. With the root, "Basic" and "Soft" found, the count is 3: a user folder "basic"
    // pairs with index 1, "Mine" is appended at index 3, and a further "MINE" finds index 3 and is
    // deleted.
    const int32_t builtin_count = found.count;
    for (int32_t i = 0; i < subfolders.count; ++i) {
      vCFolderRef* folder = subfolders.data[i];
      const int32_t j = find(folder->GetLastComponent());
      if (j >= 0 && j < builtin_count && user_side.data[j] == nullptr) {
        user_side.data[j] = folder;
      } else if (j >= 0) {
        delete folder;  // a second copy of one category in another case
      } else if (found.Add(folder) != kResultSuccess || user_side.Add(nullptr) != kResultSuccess) {
        // The first Add may have worked and the second failed; the entry has to leave the list
        // before its folder is deleted, or the loop below would use a dead pointer.
        if (found.count > user_side.count) found.RemoveAt(found.count - 1);
        delete folder;
      }
    }
    // Frees the array only: each folder has moved to another list or been deleted.
    subfolders.Free();
  }

  for (int32_t j = 0; j < found.count; ++j) {
    vCFolderRef* main = found.data[j];
    vCFolderRef* user = j < user_side.count ? user_side.data[j] : nullptr;
    if (main == nullptr) {
      delete user;
      continue;
    }
    auto* category = new CTN3ResourceCategory();
    if (category == nullptr || category->Init(this, main, user) != kResultSuccess ||
        categories_.Add(category) != kResultSuccess) {
      // Init takes the folders only when it succeeds. If the category holds main, deleting the
      // category frees both folders; otherwise they are still ours to delete.
      if (category == nullptr || category->GetMainFolder() != main) {
        delete main;
        delete user;
      }
      delete category;
    }
  }
  found.Free();
  user_side.Free();
  // Reached only after a full pass; the early returns leave the flag unset, so a later query tries
  // again.
  scanned_ = 1;
  return kResultSuccess;
}

void CTN3ResourceCollection::EnsureScanned() {
  if (scanned_ == 0) (void)ScanFolders();
}

int32_t CTN3ResourceCollection::GetCategoryCount() {
  EnsureScanned();
  return categories_.count;
}

CTN3ResourceCategory* CTN3ResourceCollection::GetCategoryAt(int32_t index) {
  EnsureScanned();
  return index >= 0 && index < categories_.count ? categories_.data[index] : nullptr;
}

// Does not scan, since a key can only come from categories that already exist.
int32_t CTN3ResourceCollection::IndexOfCategoryByKey(int32_t key) const {
  for (int32_t i = 0; i < categories_.count; ++i) {
    if (categories_.data[i]->GetKey() == key) return i;
  }
  return -1;
}

CTN3ResourceCategory* CTN3ResourceCollection::FindCategoryByKey(int32_t key) const {
  const int32_t index = IndexOfCategoryByKey(key);
  return index >= 0 ? categories_.data[index] : nullptr;
}

int32_t CTN3ResourceCollection::IndexOfCategoryByName(const vCString& name) const {
  for (int32_t i = 0; i < categories_.count; ++i) {
    if (SameTextIgnoringCase(categories_.data[i]->GetPathText(), name)) return categories_.data[i]->GetKey();
  }
  return -1;
}

CTN3ResourceCategory* CTN3ResourceCollection::FindCategoryByName(const vCString& name) {
  EnsureScanned();
  // The lookup by name yields a key, not a position; -1 for no match is no category's key and so
  // gives null.
  return FindCategoryByKey(IndexOfCategoryByName(name));
}

int32_t CTN3ResourceCollection::IsValidCategoryName(const vCString& name) const {
  vCString reserved;
  GetResourceString(reserved, kReservedCategoryText, 0);
  // Without the reserved text in the string table there is no name to reserve, and the marker text
  // must not be compared as if it were one.
  if (!IsMissingText(reserved) && SameTextIgnoringCase(reserved, name)) return 0;
  if (category_name_check_ == nullptr) return 1;
  const vCString copy(name);
  return category_name_check_(copy);
}

// Works on a cleaned name: "a/b.c" becomes "a-b c". A built-in category of that name gains a
// user-side folder; otherwise a new category is made with the new folder as its main folder.
ResultCode CTN3ResourceCollection::GetOrAddCategory(const vCString& name, int32_t notify) {
  // A category is one folder: its name reaches into no other.
  vCString normal(name);
  (void)normal.ReplaceChar(u'\\', u'-');
  (void)normal.ReplaceChar(u'/', u'-');
  (void)normal.ReplaceChar(u'.', u' ');
  (void)normal.ReplaceChar(u':', u'-');
  CTN3ResourceCategory* category = FindCategoryByName(normal);
  const auto announce = [this, notify](CTN3ResourceCategory* which) {
    if (notify != 0 && which != nullptr) {
      (void)SendToBackboneFlagged(kCategoryAdded, this, which->GetKey(), which->GetKey() < 0 ? -1 : 0);
    }
  };
  // With no user folder nothing can be made, and nothing is announced even for a category that
  // exists.
  if (user_folder_ == nullptr || !user_folder_->HasPath()) return kResultSuccess;
  if (normal.IsEmpty()) return kResultBadParameter;
  if (IsValidCategoryName(normal) == 0) {
    announce(category);
    return kResultSuccess;
  }
  vCFolderRef folder;
  (void)folder.SetPath(user_folder_->GetPath());
  (void)folder.AppendSubPath(normal);
  if (folder.Exists()) {
    // A folder made behind the collection's back joins at the next scan.
    announce(category);
    return kResultSuccess;
  }
  const ResultCode made = folder.Create();
  if (made != kResultSuccess) return made;
  if (category != nullptr) {
    (void)category->SetUserFolder(&folder);
  } else {
    vCFolderRef* main = NewFolder(folder.GetPath());
    category = new CTN3ResourceCategory();
    if (main == nullptr || category == nullptr || category->Init(this, main, nullptr) != kResultSuccess) {
      // Init failed or never ran, so main is not the category's yet and needs its own delete.
      delete main;
      delete category;
      return kResultCreateFailed;
    }
    // From here the category owns main, and deleting the category is enough. The new category goes
    // last, out of name order until the next scan.
    if (categories_.Add(category) != kResultSuccess) {
      delete category;
      return kResultCreateFailed;
    }
  }
  announce(category);
  return kResultSuccess;
}

int32_t CTN3ResourceCollection::IsCategoryFolder(const vCBasePath* folder) {
  if (folder == nullptr) return 0;
  const vCString path = folder->GetPath();
  for (int32_t i = 0; i < categories_.count; ++i) {
    CTN3ResourceCategory* category = categories_.data[i];
    if (category->main_folder_ != nullptr && category->main_folder_->GetPath() == path) return 1;
    vCFolderRef* user = category->user_folder_;
    if (user != nullptr) {
      // This query can change the disk: a missing user-side folder is made again on the way, even
      // when the path asked for is another one.
      if (!user->Exists()) (void)user->Create();
      if (user->GetPath() == path) return 1;
    }
  }
  return 0;
}

vCFRef* CTN3ResourceCollection::GetItem(int32_t category_key, int32_t index) {
  EnsureScanned();
  CTN3ResourceCategory* category = FindCategoryByKey(category_key);
  return category != nullptr ? category->GetItemAt(index) : nullptr;
}

ResultCode CTN3ResourceCollection::FindItemsByName(const vCString& name, vCArray<vCFRef*>* out) {
  if (out == nullptr) return kResultBadParameter;
  EnsureScanned();
  for (int32_t i = 0; i < categories_.count; ++i) {
    if (vCFRef* item = categories_.data[i]->FindItem(name)) {
      // The list receives the categories' own pointers: the caller must not delete them, and they
      // die with the next scan. On a failure the items added so far stay in it.
      if (out->Add(item) != kResultSuccess) return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

int32_t CTN3ResourceCollection::IsBuiltInItem(const vCFPath* file) const {
  if (file == nullptr || builtin_folder_ == nullptr || !builtin_folder_->HasPath()) return 0;
  vCFolderRef folder;
  if (file->GetFolderRef(folder) != kResultSuccess || !folder.HasPath()) return 0;
  return folder.IsInFolder(*builtin_folder_) ? 1 : 0;
}

ResultCode CTN3ResourceCollection::AddRecentItem(const vCFPath* file) {
  if (file == nullptr || item_check_ == nullptr || !file->HasPath()) return kResultSuccess;
  const vCString path = file->GetPath();
  {
    // The inner scope ends the stream before AddItem opens the same file for its own check.
    vCFile stream;
    if (stream.Open(file, kFileAccessRead) != kResultSuccess || item_check_(&stream, nullptr) == 0) {
      return kResultSuccess;
    }
  }
  for (int32_t i = 0; i < recent_.items_.count; ++i) {
    // A path already listed keeps its position; it does not move to the front.
    if (recent_.items_.data[i] != nullptr && recent_.items_.data[i]->GetPath() == path) return kResultSuccess;
  }
  while (recent_.items_.count >= kMaxRecentItems) (void)recent_.RemoveItemAt(recent_.items_.count - 1);
  // AddItem takes the reference even when it refuses the file, so there is no delete here. With
  // ten entries the loop above has dropped index 9, the new one goes to index 0, and the message
  // carries 9.
  auto* ref = new vCFRef(path);
  if (ref == nullptr || recent_.AddItem(ref, 0) != kResultSuccess) return kResultSuccess;
  const int32_t last = recent_.items_.count - 1;
  (void)SendToUIManagerFlagged(kRecentItemAdded, this, last, 0);
  return kResultSuccess;
}

ResultCode CTN3ResourceCollection::DeleteItem(int32_t category_key, int32_t index) {
  CTN3ResourceCategory* category = FindCategoryByKey(category_key);
  vCFRef* item = category != nullptr ? category->GetItemAt(index) : nullptr;
  if (item == nullptr || IsBuiltInItem(item) != 0) return kResultBadParameter;
  // The entry goes only after its file is deleted, so a failure leaves the item listed.
  if (DeleteFileRef(*item) != kResultSuccess) return kResultGenericFailure;
  return category->RemoveItemAt(index);
}

void CTN3ResourceCollection::ShowNameConflict(int32_t title_string_id) {
  if (g_services == nullptr) return;
  // The text marks line breaks with "@". The dialog's answer is not used: the callers change
  // nothing either way.
  vCString message;
  GetResourceString(message, kConflictMessageText, 0);
  (void)message.Replace(vCString(u"@"), vCString(u"\n"));
  (void)g_services->ShowMessageDialog(title_string_id, message, kConflictButtonLabel, this);
}

ResultCode CTN3ResourceCollection::RenameItem(int32_t category_key, int32_t index, const vCString& name) {
  CTN3ResourceCategory* category = FindCategoryByKey(category_key);
  vCFRef* item = category != nullptr ? category->GetItemAt(index) : nullptr;
  if (item == nullptr || !IsPlainName(name)) return kResultBadParameter;
  // The new name is tried on a copy, so the listed item keeps its old path until the file has
  // really moved.
  vCFRef target(*item);
  const ResultCode named = target.SetName(name);
  if (named != kResultSuccess) return named;
  // The item's present name also ends here, because its own file is found. A successful rename
  // keeps the item's index; the list is not sorted again.
  if (target.Exists()) {
    ShowNameConflict(kRenameConflictTitle);
    return kResultSuccess;
  }
  const ResultCode moved = MoveFileRef(*item, target);
  if (moved != kResultSuccess) return moved;
  (void)item->SetPathText(target.GetPath());
  return kResultSuccess;
}

ResultCode CTN3ResourceCollection::DuplicateItemAt(int32_t category_key, int32_t index, const vCFPath* target) {
  // Tested before the arguments, so with duplicating off even an unknown item gives success.
  if (duplicate_enabled_ == 0) return kResultSuccess;
  CTN3ResourceCategory* category = FindCategoryByKey(category_key);
  vCFRef* item = category != nullptr ? category->GetItemAt(index) : nullptr;
  if (item == nullptr || target == nullptr || !target->HasPath()) return kResultBadParameter;
  vCFRef copy(*target);
  if (copy.Exists()) {
    ShowNameConflict(kCopyConflictTitle);
    return kResultSuccess;
  }
  // The copy is listed only once it exists on disk, because AddItem opens the file. It goes last,
  // not in name order.
  const ResultCode copied = CopyFileRef(*item, copy, 1);
  if (copied != kResultSuccess) return copied;
  (void)category->AddItem(new vCFRef(copy.GetPath()), -1);
  return kResultSuccess;
}

ResultCode CTN3ResourceCollection::DuplicateItem(int32_t category_key, const vCString& name, const vCFPath* target) {
  if (duplicate_enabled_ == 0) return kResultSuccess;
  CTN3ResourceCategory* category = FindCategoryByKey(category_key);
  const int32_t index = category != nullptr ? category->IndexOfItem(name) : -1;
  if (index < 0) return kResultBadParameter;
  return DuplicateItemAt(category_key, index, target);
}

ResultCode CTN3ResourceCollection::MoveItem(int32_t category_key, int32_t index, const vCFPath* target,
                                            int32_t target_key) {
  CTN3ResourceCategory* from = FindCategoryByKey(category_key);
  CTN3ResourceCategory* to = FindCategoryByKey(target_key);
  vCFRef* item = from != nullptr ? from->GetItemAt(index) : nullptr;
  if (item == nullptr || to == nullptr || target == nullptr || !target->HasPath()) return kResultBadParameter;
  if (IsBuiltInItem(item) != 0) return kResultHandled;
  vCFRef moved_to(*target);
  if (moved_to.Exists()) {
    ShowNameConflict(kCopyConflictTitle);
    return kResultSuccess;
  }
  // Until the file has moved neither list is touched, so a failure leaves both as they were.
  const ResultCode moved = MoveFileRef(*item, moved_to);
  if (moved != kResultSuccess) return moved;
  (void)to->AddItem(new vCFRef(moved_to.GetPath()), -1);
  // The moved entry keeps its index: AddItem appends.
  return from->RemoveItemAt(index);
}

ResultCode CTN3ResourceCollection::SetCurrentItem(int32_t category_key, int32_t index) {
  // The current item is kept as texts, not as key and index, so it survives a scan. Clearing first
  // means an unknown key leaves no current item, and an index without an item leaves the category
  // alone set.
  current_category_ = vCString();
  current_item_ = vCString();
  CTN3ResourceCategory* category = FindCategoryByKey(category_key);
  if (category == nullptr) return kResultSuccess;
  current_category_ = category->GetPathText();
  if (const vCFRef* item = category->GetItemAt(index)) current_item_ = item->GetPath();
  return kResultSuccess;
}

ResultCode CTN3ResourceCollection::ClearCurrentItem(int32_t keep_category) {
  current_item_ = vCString();
  if (keep_category == 0) current_category_ = vCString();
  return kResultSuccess;
}

ResultCode CTN3ResourceCollection::SetCurrentCategory(const vCString& name) {
  // An unknown name keeps the previous category. The caller's spelling is stored, which may differ
  // in letter case from the folder's, and the current item is not touched.
  if (FindCategoryByName(name) != nullptr) current_category_ = name;
  return kResultSuccess;
}
