/*
 * Keeps a category's list of files: gathered from its folders, reduced to those that open and pass
 * the collection's check, and sorted by name. The list is filled on first need, since the count
 * and the lookups scan when no scan has been done, while adding and removing work on the list as
 * it stands. The category owns its two folder references and its items, so a pointer it handed out
 * is dead once a new scan or a removal deletes it. Built-in files reach the user's folder through
 * CopyBuiltInItems, which ends with a new scan.
 */
#include <algorithm>
#include <initializer_list>
#include <cstddef>
#include <vector>

#include "app/document/resource_collection.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"

namespace {

// Keys are unique for the whole run.
int32_t g_next_category_key = 1000;

constexpr uint32_t kCategoryScanned = 0xFF001157u;
constexpr int32_t kLastUniqueNumber = 998;

// A folder reference ending with its separator; null when memory runs out.
vCFolderRef* NewFolder(const vCString& text) {
  auto* folder = new vCFolderRef();
  if (folder != nullptr) (void)folder->SetPath(text);
  return folder;
}

// The file opens for reading and the collection's check, when there is a
// collection, accepts it.
bool PassesItemCheck(const vCFRef& file, CTN3ResourceCollection* collection, CTN3ResourceCategory* category) {
  vCFile stream;
  // A file that cannot be opened is refused even when there is no collection to ask.
  if (stream.Open(&file, kFileAccessRead) != kResultSuccess) return false;
  if (collection == nullptr) return true;
  const ResourceItemCheck check = collection->GetItemCheck();
  // A collection without a check accepts nothing.
  return check != nullptr && check(&stream, category) != 0;
}

}  // namespace

// Keys count up from 1000 and are not given out again when a category is destroyed.
CTN3ResourceCategory::CTN3ResourceCategory() : key_(g_next_category_key++) {}

CTN3ResourceCategory::~CTN3ResourceCategory() {
  delete main_folder_;
  delete user_folder_;
  (void)ClearItems();
}

ResultCode CTN3ResourceCategory::Init(CTN3ResourceCollection* collection, vCFolderRef* main_folder,
                                      vCFolderRef* user_folder) {
  // On this failure the folders stay the caller's; on success the category takes over both and
  // deletes them later.
  if (collection == nullptr || (has_folder_ != 0 && main_folder == nullptr)) return kResultBadParameter;
  collection_ = collection;
  // Being handed the folder it already holds must not delete it, hence the comparison.
  if (main_folder_ != main_folder) delete main_folder_;
  if (user_folder_ != user_folder) delete user_folder_;
  main_folder_ = main_folder;
  user_folder_ = user_folder;
  return kResultSuccess;
}

// Leaves scanned_ alone, so after an earlier scan the list stays empty until ScanFolder is called
// again.
ResultCode CTN3ResourceCategory::ClearItems() {
  for (int32_t i = 0; i < items_.count; ++i) delete items_.data[i];
  items_.Free();
  return kResultSuccess;
}

void CTN3ResourceCategory::ListFiles(const vCFolderRef& folder) {
  vCArray<vCFRef*> files;
  // A folder that cannot be listed adds what it gave, maybe nothing.
  (void)EnumerateFolder(folder, &files, nullptr);
  for (int32_t i = 0; i < files.count; ++i) {
    // The references pass from the temporary array to items_; one that cannot be added has no
    // owner left and is deleted here.
    if (items_.Add(files.data[i]) != kResultSuccess) delete files.data[i];
  }
  files.Free();
}

ResultCode CTN3ResourceCategory::ScanFolder(int32_t notify) {
  // Without folders the items are those AddItem put in, so they must not be cleared.
  if (has_folder_ == 0) return kResultSuccess;
  (void)ClearItems();
  const vCFolderRef* user_root = collection_ != nullptr ? collection_->GetUserFolder() : nullptr;
  // The main folder is listed only while there is no user folder and it lies within the user's
  // root; a main folder elsewhere adds nothing.
  if (main_folder_ != nullptr && user_folder_ == nullptr && user_root != nullptr && user_root->HasPath() &&
      main_folder_->IsInFolder(*user_root)) {
    ListFiles(*main_folder_);
  }
  if (user_folder_ != nullptr) ListFiles(*user_folder_);

  // Runs backwards, so that removing an item does not move one that is still to be checked.
  for (int32_t i = items_.count - 1; i >= 0; --i) {
    vCFRef* item = items_.data[i];
    if (item != nullptr && PassesItemCheck(*item, collection_, this)) continue;
    delete item;
    items_.RemoveAt(i);
  }
  // One upper-cased name per item, so that the sort compares each pair once.
  struct Keyed {
    vCString name;
    vCFRef* item;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<size_t>(items_.count));
  for (int32_t i = 0; i < items_.count; ++i) keyed.push_back({UpperCased(items_.data[i]->ExtractName()), items_.data[i]});
  // Compares 16-bit units of the upper-cased names. The closing zero sorts lowest, so "AB" comes
  // before "ABC", and digits go one by one, so "PEN 10" comes before "PEN 2". Names equal but for
  // case keep the order in which they were listed.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    const char16_t* x = a.name.c_str();
    const char16_t* y = b.name.c_str();
    while (*x != u'\0' && *x == *y) {
      ++x;
      ++y;
    }
    return *x < *y;
  });
  for (size_t i = 0; i < keyed.size(); ++i) items_.data[i] = keyed[i].item;
  // Set before the message goes out, so that a receiver who asks for items gets this list and does
  // not start another scan.
  scanned_ = 1;
  if (notify != 0 && collection_ != nullptr) {
    (void)collection_->SendToBackboneFlagged(kCategoryScanned, this, key_, key_ < 0 ? -1 : 0);
  }
  return kResultSuccess;
}

void CTN3ResourceCategory::EnsureScanned() {
  if (scanned_ == 0) (void)ScanFolder(0);
}

ResultCode CTN3ResourceCategory::SetUserFolder(const vCBasePath* folder) {
  if (folder == nullptr) return kResultBadParameter;
  // An existing reference is given the new path and not replaced, so pointers to it stay valid;
  // the items are replaced by the scan that follows.
  if (user_folder_ == nullptr) {
    user_folder_ = new vCFolderRef();
    if (user_folder_ == nullptr) return kResultCreateFailed;
  }
  (void)user_folder_->SetPath(folder->GetPath());
  return ScanFolder(0);
}

vCFolderRef* CTN3ResourceCategory::GetFolder(int32_t create) {
  // A folder that cannot be made is no folder to write into.
  const auto made = [](vCFolderRef* folder) -> vCFolderRef* {
    if (!folder->Exists() && folder->Create() != kResultSuccess) return nullptr;
    return folder->Exists() ? folder : nullptr;
  };
  // A user folder that is already set is used, and made on disk if need be, whatever create says.
  if (user_folder_ != nullptr) return made(user_folder_);
  if (create == 0 || collection_ == nullptr || main_folder_ == nullptr) return nullptr;
  const vCFolderRef* user_root = collection_->GetUserFolder();
  if (user_root == nullptr || !user_root->HasPath()) return nullptr;
  user_folder_ = NewFolder(user_root->GetPath());
  if (user_folder_ == nullptr) return nullptr;
  const vCFolderRef* builtin = collection_->GetBuiltInFolder();
  // A main folder that is the built-in root itself maps to the user's root. Another one maps to a
  // folder of the same last name below it, so a main folder "Pens" gives "Pens" in the user's
  // root.
  if (builtin != nullptr && main_folder_->GetPath() == builtin->GetPath()) return made(user_folder_);
  (void)user_folder_->AppendSubPath(main_folder_->GetLastComponent());
  if (user_folder_->GetPath() == main_folder_->GetPath()) {
    // The category lives in the user folder already.
    delete user_folder_;
    // Two references to the same folder are not kept; with this one null, ScanFolder lists the
    // main folder itself.
    user_folder_ = nullptr;
    return made(main_folder_);
  }
  return made(user_folder_);
}

// Answers the category's own reference, which the caller must not delete, or null when the item
// lies in neither folder, as one put in by AddItem may.
vCFolderRef* CTN3ResourceCategory::GetItemFolder(int32_t index) {
  const vCFRef* item = GetItemAt(index);
  if (item == nullptr) return nullptr;
  const vCString folder = item->GetFolder();
  for (vCFolderRef* candidate : {main_folder_, user_folder_}) {
    if (candidate != nullptr && SameTextIgnoringCase(candidate->GetPath(), folder)) return candidate;
  }
  return nullptr;
}

// Gives only the folder's last name, not the whole path, and prefers the main folder when both are
// set.
ResultCode CTN3ResourceCategory::GetPath(vCString& out) const {
  if (main_folder_ != nullptr) {
    out = main_folder_->GetLastComponent();
  } else if (user_folder_ != nullptr) {
    out = user_folder_->GetLastComponent();
  } else {
    out = vCString();
  }
  return kResultSuccess;
}

vCString CTN3ResourceCategory::GetPathText() const {
  vCString name;
  (void)GetPath(name);
  return name;
}

int32_t CTN3ResourceCategory::GetItemCount() {
  EnsureScanned();
  return items_.count;
}

vCFRef* CTN3ResourceCategory::GetItemAt(int32_t index) {
  EnsureScanned();
  return index >= 0 && index < items_.count ? items_.data[index] : nullptr;
}

int32_t CTN3ResourceCategory::IndexOfItem(const vCString& name) {
  EnsureScanned();
  for (int32_t i = 0; i < items_.count; ++i) {
    if (items_.data[i] != nullptr && SameTextIgnoringCase(items_.data[i]->ExtractName(), name)) return i;
  }
  return -1;
}

// A name that is not found gives -1, which GetItemAt answers with null.
vCFRef* CTN3ResourceCategory::FindItem(const vCString& name) { return GetItemAt(IndexOfItem(name)); }

// Takes over the file whether it succeeds or not: a refused file is deleted, so the caller must
// not use the pointer after a failure.
ResultCode CTN3ResourceCategory::AddItem(vCFRef* file, int32_t position) {
  if (file == nullptr) return kResultBadParameter;
  if (collection_ == nullptr || !PassesItemCheck(*file, collection_, this)) {
    delete file;
    return kResultBadParameter;
  }
  // -1 appends and other positions are clamped: with 3 items, 10 becomes 3 and -5 becomes 0. The
  // place holds only until the next scan, which builds the list anew in order of name.
  const int32_t at = position == -1 ? items_.count : std::clamp(position, 0, items_.count);
  if (items_.InsertAt(at, file) != kResultSuccess) {
    delete file;
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// An index out of range is no failure; there is simply nothing to remove.
ResultCode CTN3ResourceCategory::RemoveItemAt(int32_t index) {
  if (index < 0 || index >= items_.count || items_.data[index] == nullptr) return kResultSuccess;
  delete items_.data[index];
  items_.RemoveAt(index);
  return kResultSuccess;
}

ResultCode CTN3ResourceCategory::RemoveMissingItems() {
  for (int32_t i = items_.count - 1; i >= 0; --i) {
    vCFRef* item = items_.data[i];
    if (item != nullptr && item->Exists()) continue;
    delete item;
    items_.RemoveAt(i);
  }
  return kResultSuccess;
}

ResultCode CTN3ResourceCategory::CopyBuiltInItems() {
  if (user_folder_ == nullptr) {
    if (main_folder_ == nullptr) return kResultBadParameter;
    const vCFolderRef* builtin = collection_ != nullptr ? collection_->GetBuiltInFolder() : nullptr;
    const vCFolderRef* user_root = collection_ != nullptr ? collection_->GetUserFolder() : nullptr;
    // A category from outside the built-in folder has nothing to copy, which counts as success.
    if (builtin == nullptr || !builtin->HasPath() || !main_folder_->IsInFolder(*builtin)) return kResultSuccess;
    if (user_root == nullptr || !user_root->HasPath()) return kResultCreateFailed;
    vCFolderRef folder;
    (void)folder.SetPath(user_root->GetPath());
    (void)folder.AppendSubPath(GetPathText());
    if (folder.Create() != kResultSuccess) return kResultCreateFailed;
    const ResultCode set = SetUserFolder(&folder);
    if (set != kResultSuccess) return set;
  }
  if (!user_folder_->Exists()) (void)user_folder_->Create();
  if (main_folder_ == nullptr || user_folder_ == nullptr) return kResultBadParameter;
  vCArray<vCFRef*> files;
  const ResultCode listed = EnumerateFolder(*main_folder_, &files, nullptr);
  ResultCode result = listed;
  for (int32_t i = 0; i < files.count; ++i) {
    vCFRef* file = files.data[i];
    // The loop runs on after a failed listing, because the references already gathered still have
    // to be deleted.
    if (result == kResultSuccess) {
      vCFRef copy;
      user_folder_->MakeChildRef(file->GetFileName(), copy);
      // A file the user's folder already has is left as it is, so calling this again does not
      // overwrite the user's changes. A copy that fails is passed over and does not change the
      // result.
      if (!copy.Exists()) (void)CopyFileToFolder(*file, *user_folder_, 1);
    }
    delete file;
  }
  files.Free();
  if (result != kResultSuccess) return result;
  // SetUserFolder scanned before the files were copied, so the list is made again here.
  return ScanFolder(0);
}

ResultCode MakeUniqueFileName(vCFRef* file) {
  if (file == nullptr) return kResultBadParameter;
  // A free name is kept, with the same answer as when a new one has been found.
  if (!file->Exists()) return kResultHandled;
  const vCString base = file->ExtractName();
  vCFRef candidate(*file);
  // The number is added to the original name each time, so suffixes do not pile up: with "Pen" and
  // "Pen 2" taken, the result is "Pen 3".
  for (int32_t n = 2; n <= kLastUniqueNumber; ++n) {
    if (candidate.SetName(base + vCString(u" ") + vCString(n)) != kResultSuccess) return kResultCreateFailed;
    if (!candidate.Exists()) {
      (void)file->SetPathText(candidate.GetPath());
      return kResultHandled;
    }
  }
  // All 997 numbered names are taken; the caller's file still has its old name.
  return kResultCreateFailed;
}
