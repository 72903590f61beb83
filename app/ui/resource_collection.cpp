/*
 * Merges the sub-folders of a built-in and a user folder into one sorted list of categories, and
 * the files inside them into items. ScanFolders rebuilds the category list and gives each category
 * its two folders and the filter before ScanFolder reads the files. The category lookups scan on
 * first use through EnsureScanned, so callers need not scan after Open. The collection owns its
 * categories and they own their items; a category found again survives a rescan as the same
 * object, while its items are replaced.
 */
#include "app/ui/resource_collection.h"

#include <algorithm>
#include <string>

#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

// The last name of a folder's text, without its closing separator.
vCString LastName(const vCBasePath& folder) {
  // Works back from the end: "Res\Paper\" loses its closing separator, start walks from 9 down to
  // 4, and Mid(4, 5) gives "Paper". A path of separators alone gives an empty text, which
  // ScanFolders skips.
  vCString text = folder.GetPath();
  while (text.GetLength() > 0 && (text[text.GetLength() - 1] == u'\\' || text[text.GetLength() - 1] == u'/'))
    text = text.Left(text.GetLength() - 1);
  int32_t start = text.GetLength();
  while (start > 0 && text[start - 1] != u'\\' && text[start - 1] != u'/') --start;
  return text.Mid(start, text.GetLength() - start);
}

// Upper case makes the order independent of letter case; the comparison then goes by code unit, so
// "a10" sorts before "a2".
std::u16string SortKey(const vCString& text) { return std::u16string(UpperCased(text).c_str()); }

// The list must own what it points to. Null slots are harmless to delete, which ScanFolders relies
// on after taking categories out of the old list.
template <typename T>
void DeleteAll(vCArray<T*>& list) {
  for (int32_t i = 0; i < list.count; ++i) delete list.data[i];
  list.Free();
}

// The sub-folder of that name, or an empty reference without a parent.
vCFolderRef SubFolder(const vCFolderRef& parent, const vCString& name) {
  if (parent.GetPath().IsEmpty()) return vCFolderRef();
  vCFolderRef* made = parent.NewSubFolderRef(name);
  if (made == nullptr) return vCFolderRef();
  vCFolderRef copy(*made);
  delete made;
  return copy;
}

}  // namespace

bool IsReadableImageItem(const vCString& path) {
  vCFile file;
  const vCFRef ref(path);
  if (file.Open(&ref, kFileAccessRead) != kResultSuccess) return false;
  const bool readable = IsSupportedImage(&file) != 0;
  (void)file.Close();
  return readable;
}

// ---- categories ----

CTN3ResourceCategory::CTN3ResourceCategory(int32_t key, const vCString& name) : key_(key), name_(name) {}

CTN3ResourceCategory::~CTN3ResourceCategory() { FreeItems(); }

void CTN3ResourceCategory::FreeItems() { DeleteAll(items_); }

// Sets out only on success. A missing folder is made from a copy of the reference, as the method
// is const, and then looked for again.
ResultCode CTN3ResourceCategory::GetFolder(int32_t create, vCFolderRef* out) const {
  if (out == nullptr || user_folder_.GetPath().IsEmpty()) return kResultBadParameter;
  if (!user_folder_.Exists()) {
    if (create == 0) return kResultFileNotFound;
    vCFolderRef made(user_folder_);
    if (made.Create() != kResultSuccess || !made.Exists()) return kResultCreateFailed;
  }
  out->Assign(user_folder_);
  return kResultSuccess;
}

// Builds the list anew, so item pointers taken earlier no longer hold. Each folder is sorted by
// itself: b.png and a.png built in, with A.png and c.png from the user, give a, b, A, c.
ResultCode CTN3ResourceCategory::ScanFolder(int32_t flag) {
  (void)flag;
  FreeItems();
  for (const vCFolderRef* folder : {&builtin_folder_, &user_folder_}) {
    if (folder->GetPath().IsEmpty() || !folder->Exists()) continue;
    vCArray<vCFRef*> files;
    const ResultCode listed = EnumerateFolder(*folder, &files, nullptr);
    std::sort(files.data, files.data + files.count,
              [](const vCFRef* a, const vCFRef* b) { return SortKey(a->GetFileName()) < SortKey(b->GetFileName()); });
    // Only lack of memory stops the scan; after another listing failure the files that were
    // listed, if any, are still used.
    ResultCode result = listed == kResultOutOfMemory ? listed : kResultSuccess;
    for (int32_t i = 0; i < files.count; ++i) {
      // Ownership leaves the array here: the pointer is either added to items_ or deleted. The
      // loop runs on after a failure so that the remaining references are deleted too.
      vCFRef* file = files.data[i];
      files.data[i] = nullptr;
      if (result != kResultSuccess || (filter_ != nullptr && !filter_(file->GetPath()))) {
        delete file;
        continue;
      }
      if (items_.Add(file) != kResultSuccess) {
        delete file;
        result = kResultOutOfMemory;
      }
    }
    files.Free();
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Null for an index out of range, which lets FindItem pass on the -1 of IndexOfItem unchecked.
vCFRef* CTN3ResourceCategory::GetItem(int32_t index) const {
  return index >= 0 && index < items_.count ? items_.data[index] : nullptr;
}

// Takes the first match, and built-in items come first, so a built-in file hides a user file of
// the same name.
int32_t CTN3ResourceCategory::IndexOfItem(const vCString& name) const {
  for (int32_t i = 0; i < items_.count; ++i) {
    if (SameTextIgnoringCase(items_.data[i]->GetFileName(), name)) return i;
  }
  return -1;
}

vCFRef* CTN3ResourceCategory::FindItem(const vCString& name) const { return GetItem(IndexOfItem(name)); }

// ---- the collection ----

CTN3ResourceCollection::~CTN3ResourceCollection() { FreeCategories(); }

void CTN3ResourceCollection::FreeCategories() { DeleteAll(categories_); }

ResultCode CTN3ResourceCollection::Open(uint32_t id, vCCmdTarget* owner, const vCFolderRef& builtin_folder,
                                        const vCFolderRef& user_folder, int32_t scan_now, uint32_t persistency_id) {
  if (builtin_folder.GetPath().IsEmpty()) return kResultBadParameter;
  id_ = id;
  owner_ = owner;
  builtin_folder_.Assign(builtin_folder);
  user_folder_.Assign(user_folder);
  persistency_id_ = persistency_id;
  // ScanFolders would otherwise reuse categories of the earlier folders by name. next_key_ runs
  // on, so a selection made before a second Open matches none of the new categories.
  FreeCategories();
  scanned_ = 0;
  return scan_now != 0 ? ScanFolders() : kResultSuccess;
}

ResultCode CTN3ResourceCollection::ScanFolders() {
  // The names of both folders' sub-folders, merged without regard to case.
  vCArray<vCString> names;
  ResultCode result = kResultSuccess;
  for (const vCFolderRef* root : {&builtin_folder_, &user_folder_}) {
    if (root->GetPath().IsEmpty() || !root->Exists()) continue;
    vCArray<vCFolderRef*> folders;
    if (EnumerateFolder(*root, nullptr, &folders) == kResultOutOfMemory) result = kResultOutOfMemory;
    for (int32_t i = 0; i < folders.count; ++i) {
      const vCString name = LastName(*folders.data[i]);
      bool known = name.IsEmpty();
      // The first spelling wins, and the built-in folder is read first: "Paper" there with "paper"
      // and "Ink" from the user leaves "Paper" and "Ink".
      for (int32_t j = 0; j < names.count && !known; ++j) known = SameTextIgnoringCase(names.data[j], name);
      if (!known && names.Add(name) != kResultSuccess) result = kResultOutOfMemory;
    }
    DeleteAll(folders);
  }
  std::sort(names.data, names.data + names.count,
            [](const vCString& a, const vCString& b) { return SortKey(a) < SortKey(b); });

  vCArray<CTN3ResourceCategory*> scanned;
  for (int32_t i = 0; i < names.count && result == kResultSuccess; ++i) {
    // A category seen before keeps its key.
    CTN3ResourceCategory* category = nullptr;
    for (int32_t j = 0; j < categories_.count; ++j) {
      if (categories_.data[j] != nullptr && SameTextIgnoringCase(categories_.data[j]->GetName(), names.data[i])) {
        category = categories_.data[j];
        // Emptying the slot moves ownership to the scanned list; otherwise FreeCategories below
        // would delete a category still in use.
        categories_.data[j] = nullptr;
        break;
      }
    }
    // Keys count up from 0 and are not handed out twice, so a stored key does not come to mean
    // another category.
    if (category == nullptr) category = new CTN3ResourceCategory(next_key_++, names.data[i]);
    if (category == nullptr || scanned.Add(category) != kResultSuccess) {
      delete category;
      result = kResultOutOfMemory;
      break;
    }
    const vCFolderRef builtin = SubFolder(builtin_folder_, category->GetName());
    // A missing built-in folder becomes an empty reference, but the user folder's place is kept
    // even when nothing is there, because GetFolder needs it to make the folder later.
    category->builtin_folder_.Assign(builtin.Exists() ? builtin : vCFolderRef());
    category->user_folder_.Assign(SubFolder(user_folder_, category->GetName()));
    category->filter_ = filter_;
    if (category->ScanFolder(0) != kResultSuccess) result = kResultOutOfMemory;
  }
  names.Free();
  // Deletes the old categories that no name claimed, or that were not reached after a failure.
  FreeCategories();
  for (int32_t i = 0; i < scanned.count; ++i) {
    if (categories_.Add(scanned.data[i]) != kResultSuccess) {
      delete scanned.data[i];
      result = kResultOutOfMemory;
    }
  }
  scanned.Free();
  // Set after a failed scan too, so the lookups work with what was read instead of scanning again
  // on each call.
  scanned_ = 1;
  return result;
}

ResultCode CTN3ResourceCollection::EnsureScanned() { return scanned_ != 0 ? kResultSuccess : ScanFolders(); }

int32_t CTN3ResourceCollection::GetCategoryCount() {
  (void)EnsureScanned();
  return categories_.count;
}

CTN3ResourceCategory* CTN3ResourceCollection::GetCategoryAt(int32_t index) {
  (void)EnsureScanned();
  return index >= 0 && index < categories_.count ? categories_.data[index] : nullptr;
}

CTN3ResourceCategory* CTN3ResourceCollection::FindCategoryByKey(int32_t key) {
  (void)EnsureScanned();
  for (int32_t i = 0; i < categories_.count; ++i) {
    if (categories_.data[i]->GetKey() == key) return categories_.data[i];
  }
  return nullptr;
}

int32_t CTN3ResourceCollection::IndexOfCategoryByName(const vCString& name) {
  (void)EnsureScanned();
  for (int32_t i = 0; i < categories_.count; ++i) {
    if (SameTextIgnoringCase(categories_.data[i]->GetName(), name)) return i;
  }
  return -1;
}

CTN3ResourceCategory* CTN3ResourceCollection::FindCategoryByName(const vCString& name) {
  return GetCategoryAt(IndexOfCategoryByName(name));
}

ResultCode CTN3ResourceCollection::GetOrAddCategory(const vCString& name, CTN3ResourceCategory** out) {
  if (out != nullptr) *out = nullptr;
  if (name.IsEmpty() || user_folder_.GetPath().IsEmpty()) return kResultBadParameter;
  CTN3ResourceCategory* category = FindCategoryByName(name);
  if (category == nullptr) {
    vCFolderRef folder = SubFolder(user_folder_, name);
    if (folder.GetPath().IsEmpty()) return kResultOutOfMemory;
    if (folder.Create() != kResultSuccess || !folder.Exists()) return kResultCreateFailed;
    // A full rescan, not an append, keeps the list in name order. Indices taken before can shift;
    // keys do not.
    const ResultCode scanned = ScanFolders();
    if (scanned != kResultSuccess) return scanned;
    category = FindCategoryByName(name);
    if (category == nullptr) return kResultCreateFailed;
  } else {
    // A built-in category gets its user folder now, so imports can go there.
    vCFolderRef folder;
    const ResultCode made = category->GetFolder(1, &folder);
    if (made != kResultSuccess) return made;
  }
  if (out != nullptr) *out = category;
  return kResultSuccess;
}

ResultCode CTN3ResourceCollection::BuildCategoryMenu(CTextList* list) {
  return list != nullptr ? kResultSuccess : kResultBadParameter;
}

ResultCode CTN3ResourceCollection::ScanCategory(int32_t index) {
  CTN3ResourceCategory* category = GetCategoryAt(index);
  return category != nullptr ? category->ScanFolder(1) : kResultSuccess;
}

vCFRef* CTN3ResourceCollection::FindItem(int32_t category_key, int32_t index) {
  const CTN3ResourceCategory* category = FindCategoryByKey(category_key);
  return category != nullptr ? category->GetItem(index) : nullptr;
}

// Stored without a check, as GetLabel and GetName look the values up when asked. The index is a
// position, so after a rescan it can stand for another file.
void CTN3ResourceCollection::SetCurrentItem(int32_t category_key, int32_t index) {
  current_key_ = category_key;
  current_index_ = index;
}

void CTN3ResourceCollection::ClearCurrentItem(int32_t notify) {
  (void)notify;  // nothing shows the selection yet
  current_key_ = -1;
  current_index_ = -1;
}

vCString CTN3ResourceCollection::GetLabel() {
  const vCFRef* item = FindItem(current_key_, current_index_);
  return item != nullptr ? item->GetFileName() : vCString();
}

vCString CTN3ResourceCollection::GetName() {
  // The test for a negative key avoids a needless first scan when nothing is selected.
  const CTN3ResourceCategory* category = current_key_ >= 0 ? FindCategoryByKey(current_key_) : nullptr;
  return category != nullptr ? category->GetName() : vCString();
}

ResultCode CTN3ResourceCollection::WriteState(vCStream* stream) {
  (void)stream;
  return kResultSuccess;
}
