#pragma once
// CTN3ResourceCollection: a collection of resource files (patterns, custom
// pickers, presets, ...) in categories. A category is a folder of the same
// name inside the collection's built-in folder, its user folder, or both; its
// items are the files in those folders that the collection's item filter
// accepts. New categories and imported items go to the user folder, so the
// built-in resources are never written.
//
// This is the least form the UI-side managers build on until the resource
// packages arrive: the collection's state (its current item) is not stored,
// and nothing is announced when the folders change.
//
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/folder_ref.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CTextList;
class vCStream;

// Whether a file belongs in the collection.
using ResourceItemFilter = bool (*)(const vCString& path);

// The filter of the image collections: the file opens and the image codecs
// know its data.
bool IsReadableImageItem(const vCString& path);

class CTN3ResourceCategory : public vCBaseObject {
 public:
  CTN3ResourceCategory(int32_t key, const vCString& name);
  virtual ~CTN3ResourceCategory();
  CTN3ResourceCategory(const CTN3ResourceCategory&) = delete;
  CTN3ResourceCategory& operator=(const CTN3ResourceCategory&) = delete;

  int32_t GetKey() const { return key_; }
  const vCString& GetName() const { return name_; }
  // The category's folder in the collection's user folder, made when asked:
  // 0; 6 without a user folder; 24 when it cannot be made; 9 when it does
  // not exist and was not to be made.
  ResultCode GetFolder(int32_t create, vCFolderRef* out) const;
  // Rereads the items of both folders (built-in first), each in name order.
  // 0, or 5 when memory runs out (the items read so far stay).
  ResultCode ScanFolder(int32_t flag);
  int32_t GetItemCount() const { return items_.count; }
  vCFRef* GetItem(int32_t index) const;
  // The item whose file name (with its extension) matches without regard to
  // case; null, or -1, when none does.
  vCFRef* FindItem(const vCString& name) const;
  int32_t IndexOfItem(const vCString& name) const;

 private:
  friend class CTN3ResourceCollection;
  void FreeItems();

  int32_t key_;
  vCString name_;
  vCFolderRef builtin_folder_;  // empty when the built-in folder has no such category
  vCFolderRef user_folder_;     // the user folder's place for it, made or not
  ResourceItemFilter filter_ = nullptr;
  vCArray<vCFRef*> items_;
};

class CTN3ResourceCollection : public vCCmdTarget {
 public:
  CTN3ResourceCollection() = default;
  ~CTN3ResourceCollection() override;
  CTN3ResourceCollection(const CTN3ResourceCollection&) = delete;
  CTN3ResourceCollection& operator=(const CTN3ResourceCollection&) = delete;

  // Null accepts every file.
  void SetItemFilter(ResourceItemFilter filter) { filter_ = filter; }
  // Takes the folders (the user folder may be empty: the collection then
  // adds nothing) and, with scan_now, scans them. 0; 6 without a built-in
  // folder; a scan's failure.
  ResultCode Open(uint32_t id, vCCmdTarget* owner, const vCFolderRef& builtin_folder,
                  const vCFolderRef& user_folder, int32_t scan_now, uint32_t persistency_id);
  // Rereads the categories of both folders in name order; a category keeps
  // its key for as long as the collection lives. 0, 5 when memory runs out.
  virtual ResultCode ScanFolders();
  // Reads the folders of the category of that index again; 0 also for an
  // index outside the categories.
  virtual ResultCode ScanCategory(int32_t index);
  // These scan first when the collection has not been scanned yet.
  int32_t GetCategoryCount();
  CTN3ResourceCategory* GetCategoryAt(int32_t index);
  CTN3ResourceCategory* FindCategoryByKey(int32_t key);
  CTN3ResourceCategory* FindCategoryByName(const vCString& name);
  int32_t IndexOfCategoryByName(const vCString& name);
  // The category of that name (letter case aside), made with its user
  // folder when missing: 0; 6 for an empty name or no user folder; 24 when
  // the folder cannot be made; 5 when memory runs out.
  ResultCode GetOrAddCategory(const vCString& name, CTN3ResourceCategory** out);
  // Appends the categories and their entries to a menu list (a category's
  // menu id is its key + 100, an entry's value its index + 100): 6 without
  // a list. The sub-menus are not built yet, so the list stays as it was.
  virtual ResultCode BuildCategoryMenu(CTextList* list);
  // The file of the category's entry, null when there is none.
  virtual vCFRef* FindItem(int32_t category_key, int32_t index);
  // The current selection: a category and one of its entries.
  void SetCurrentItem(int32_t category_key, int32_t index);
  void ClearCurrentItem(int32_t notify);
  // The file name of the current entry, and the current category's name;
  // empty without a selection.
  vCString GetLabel();
  vCString GetName();
  // The state is not kept yet: nothing is written. 0.
  ResultCode WriteState(vCStream* stream);

  uint32_t GetId() const { return id_; }
  uint32_t GetPersistencyId() const { return persistency_id_; }
  vCCmdTarget* GetOwner() const { return owner_; }
  const vCFolderRef& GetBuiltinFolder() const { return builtin_folder_; }
  const vCFolderRef& GetUserFolder() const { return user_folder_; }

 private:
  void FreeCategories();
  ResultCode EnsureScanned();

  uint32_t id_ = 0;
  uint32_t persistency_id_ = 0;
  vCCmdTarget* owner_ = nullptr;
  vCFolderRef builtin_folder_;
  vCFolderRef user_folder_;
  ResourceItemFilter filter_ = nullptr;
  vCArray<CTN3ResourceCategory*> categories_;
  int32_t scanned_ = 0;
  int32_t next_key_ = 0;
  int32_t current_key_ = -1;
  int32_t current_index_ = -1;
};
