#pragma once
// CTN3ResourceCollection and CTN3ResourceCategory: the program's library of
// one kind of resource file (the presets of one tool, patterns, custom
// pickers, gradients, stickers, ...), backed by two folders. The built-in
// folder inside the program's resources names the categories that ship; the
// user folder holds the user's files and the user's own categories. A
// category is one folder's worth of files: its main folder (a sub-folder of
// the built-in folder, the built-in folder itself for the root category, or
// a sub-folder of the user folder) and, for a built-in category, the user's
// copy of it inside the user folder. Only files in the user folder are
// listed: the files that ship become items once they are copied there
// (CopyBuiltInItems, or the first start's installation of the default
// resources), so the built-in files are never changed, renamed or deleted.
//
// Categories of both folders merge by name without regard to case; items
// are kept in the order of their names. The owner decides what counts as an
// item through the item check, which reads the opened file. A collection
// also keeps the files used last (at most ten, most recent first), the
// current category and the current item, and writes them into the settings
// file and reads them back at its next opening (resource_collection_menus.cpp,
// with the category menus).
//
// Category keys are unique for the run (from 1000) and valid until the
// collection's next scan, which makes every category anew.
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
class CTN3ResourceCategory;
class CTN3ResourceCollection;
class vCStream;

// Nonzero accepts the file, open for reading at its start, as an item; the
// category is null when the collection checks a recent item.
using ResourceItemCheck = int32_t (*)(vCStream* file, CTN3ResourceCategory* category);
// May change the category folders a scan found in the built-in folder
// (owned by the list: an entry it removes it deletes).
using ResourceFolderListHook = void (*)(vCArray<vCFolderRef*>* folders);
// The owner's action for an item chosen from a category menu.
using ResourceItemChosenHandler = ResultCode (*)(CTN3ResourceCollection* collection, int32_t category_key,
                                                 int32_t index);
// Nonzero when a new category may bear the name.
using ResourceCategoryNameCheck = int32_t (*)(const vCString& name);

// Moves the file's name to the first free one: the name, then "name 2" up to
// "name 998" (folder and extension kept). 2 with the reference on the free
// name (its own when that was free), 24 with it unchanged when all are taken.
ResultCode MakeUniqueFileName(vCFRef* file);

class CTN3ResourceCategory : public vCCmdTarget {
 public:
  // An empty category with the next key, not read from disk yet.
  CTN3ResourceCategory();
  ~CTN3ResourceCategory() override;
  CTN3ResourceCategory(const CTN3ResourceCategory&) = delete;
  CTN3ResourceCategory& operator=(const CTN3ResourceCategory&) = delete;

  // Binds the category and takes both folders (either may be null): 6 for
  // no collection, or no main folder on a category with a folder (the
  // folders then stay the caller's).
  ResultCode Init(CTN3ResourceCollection* collection, vCFolderRef* main_folder, vCFolderRef* user_folder);
  // Rereads the items: the files of the main folder when it lies in the
  // collection's user folder, and of the user-side folder; every file that
  // opens and passes the item check, in name order. With notify set the
  // backbone hears 0xFF001157 with the key. 0.
  ResultCode ScanFolder(int32_t notify);
  ResultCode ClearItems();
  // The user-side folder takes the folder's path (made when there is none);
  // the items are read again. 6 for null, 24 when it cannot be made.
  ResultCode SetUserFolder(const vCBasePath* folder);
  // The folder new items of the category go to, made on disk when missing;
  // null without one (a category of the built-in folder has one only with
  // create set). Items are not read again: the caller writes its file there
  // and then scans.
  vCFolderRef* GetFolder(int32_t create);
  // The category folder that holds the item, or null.
  vCFolderRef* GetItemFolder(int32_t index);
  // The category's name: the last name of its main folder, else of its
  // user-side folder; empty for the recent items.
  ResultCode GetPath(vCString& out) const;
  vCString GetPathText() const;
  // These read the items first when they were not read yet. Names are the
  // file names without folder and extension, compared without regard to
  // case.
  int32_t GetItemCount();
  vCFRef* GetItemAt(int32_t index);
  vCFRef* FindItem(const vCString& name);
  int32_t IndexOfItem(const vCString& name);
  // Takes the file (always: it is deleted when refused) and inserts it at
  // the position (-1 appends; others are kept to 0..count) when it opens
  // and the item check accepts it, else 6. Neither sorted nor checked for
  // duplicates.
  ResultCode AddItem(vCFRef* file, int32_t position);
  // The entry goes; its file stays on disk. An index outside does nothing. 0.
  ResultCode RemoveItemAt(int32_t index);
  // Drops the entries whose files are gone, without reading the folders. 0.
  ResultCode RemoveMissingItems();
  // A built-in category gets a user-side folder holding copies of the
  // built-in files it does not hold yet, and is read again: 0, 6 without a
  // main folder, 24 when the folder cannot be made, or the listing's code.
  ResultCode CopyBuiltInItems();

  int32_t GetKey() const { return key_; }
  CTN3ResourceCollection* GetCollection() const { return collection_; }
  const vCFolderRef* GetMainFolder() const { return main_folder_; }
  const vCFolderRef* GetUserSideFolder() const { return user_folder_; }
  int32_t IsScanned() const { return scanned_; }

 private:
  friend class CTN3ResourceCollection;
  // The collection's embedded recent items, never read from disk.
  void MarkFolderless() { has_folder_ = 0; }
  void EnsureScanned();
  // Appends the folder's files to the items (unchecked).
  void ListFiles(const vCFolderRef& folder);

  int32_t key_;
  CTN3ResourceCollection* collection_ = nullptr;
  vCFolderRef* main_folder_ = nullptr;  // owned
  vCFolderRef* user_folder_ = nullptr;  // owned
  vCArray<vCFRef*> items_;              // owned
  int32_t has_folder_ = 1;
  int32_t scanned_ = 0;
};

class CTN3ResourceCollection : public vCCmdTarget {
 public:
  // At most this many recent items are kept.
  static constexpr int32_t kMaxRecentItems = 10;

  CTN3ResourceCollection();
  ~CTN3ResourceCollection() override;
  CTN3ResourceCollection(const CTN3ResourceCollection&) = delete;
  CTN3ResourceCollection& operator=(const CTN3ResourceCollection&) = delete;

  virtual void SetItemCheck(ResourceItemCheck check);
  virtual void SetFolderListHook(ResourceFolderListHook hook);
  virtual void SetItemChosenHandler(ResourceItemChosenHandler handler);
  virtual void SetCategoryNameCheck(ResourceCategoryNameCheck check);

  // Binds the collection to its owner and folders (each made on disk when
  // missing; that failing is ignored), scans when asked and reads the state
  // the settings file keeps under the persistency id (-1: none). 6 for a
  // missing owner or path object.
  ResultCode Open(int32_t id, vCCmdTarget* owner, const vCBasePath* builtin_folder, const vCBasePath* user_folder,
                  int32_t scan_now, int32_t persistency_id);
  // Makes the category list anew from both folders (the items are read
  // later, when asked for). 0, also when the built-in folder cannot be
  // listed: the collection then has no categories and the next query scans
  // again; 24 when the root's folder reference cannot be made.
  virtual ResultCode ScanFolders();
  ResultCode ClearCategories();

  // Those that scan first do so when the collection was not scanned yet.
  int32_t GetCategoryCount();                          // scans first
  CTN3ResourceCategory* GetCategoryAt(int32_t index);  // scans first
  CTN3ResourceCategory* FindCategoryByKey(int32_t key) const;
  int32_t IndexOfCategoryByKey(int32_t key) const;
  CTN3ResourceCategory* FindCategoryByName(const vCString& name);  // scans first
  // The key (not the position) of the category of that name, -1 for none.
  int32_t IndexOfCategoryByName(const vCString& name) const;
  // Makes sure a category of the name exists in the user folder; "\", "/"
  // and ":" become "-", "." a blank. 0 also when the name is refused or the
  // folder exists already; 6 for an empty name; the folder's failure code.
  // With notify the backbone hears 0xFF001157 with the category's key.
  ResultCode GetOrAddCategory(const vCString& name, int32_t notify);
  // 0 for the reserved name (any case), else the owner's check (1 without).
  int32_t IsValidCategoryName(const vCString& name) const;
  // 1 when the folder is exactly one category's main or user-side folder.
  int32_t IsCategoryFolder(const vCBasePath* folder);

  virtual vCFRef* GetItem(int32_t category_key, int32_t index);  // scans first
  // Appends the first item of the name of every category, in their order.
  ResultCode FindItemsByName(const vCString& name, vCArray<vCFRef*>* out);
  // 1 when the file lies in the built-in folder.
  int32_t IsBuiltInItem(const vCFPath* file) const;
  // The file goes first in the recent items when it exists and passes the
  // item check (a path already there changes nothing); the oldest goes past
  // ten, and the UI manager hears 0xFF001156 with the count - 1. 0.
  ResultCode AddRecentItem(const vCFPath* file);
  // 6 for a missing or built-in item; 1 when the file cannot be deleted.
  ResultCode DeleteItem(int32_t category_key, int32_t index);
  // The file keeps its folder and extension; a name taken already shows
  // the name-conflict message and changes nothing (0).
  ResultCode RenameItem(int32_t category_key, int32_t index, const vCString& name);
  // Copies the item to the target (never over a file: the conflict message,
  // 0) and lists the copy in the same category; nothing (0) when duplicating
  // is off.
  ResultCode DuplicateItemAt(int32_t category_key, int32_t index, const vCFPath* target);
  ResultCode DuplicateItem(int32_t category_key, const vCString& name, const vCFPath* target);
  // Moves the item's file to the target into another category: 2 for a
  // built-in item; the conflict message (0) for a target that exists.
  ResultCode MoveItem(int32_t category_key, int32_t index, const vCFPath* target, int32_t target_key);

  ResultCode SetCurrentItem(int32_t category_key, int32_t index);
  ResultCode ClearCurrentItem(int32_t keep_category);
  ResultCode SetCurrentCategory(const vCString& name);  // scans first
  void SetCurrentItemPath(const vCString& path) { current_item_ = path; }
  // The current item's full path, and the current category's name.
  void GetLabel(vCString& out) const { out = current_item_; }
  void GetName(vCString& out) const { out = current_category_; }

  // ---- menus and saved state (resource_collection_menus.cpp) ----
  // Appends a separator and then, per category with items, an entry that
  // opens the sub-menu of its items: the list "TN3RCMG_<serial>_<name>" of
  // id key + 100, an item's value its index + 100, held in the application's
  // list pool until the next menu or ReleasePoolEntries. 6 without a list or
  // without a UI manager.
  virtual ResultCode BuildCategoryMenu(CTextList* list);
  ResultCode ReleasePoolEntries();
  // The state record (the recent items, the current category and item) as
  // one chunk tagged with the persistency id; nothing without recent items.
  ResultCode WriteState(vCStream* stream);
  // 0, or 2 after telling the user of a damaged record.
  ResultCode ReadState();

  int32_t GetId() const { return id_; }
  int32_t GetSerial() const { return serial_; }
  vCCmdTarget* GetOwner() const { return owner_; }
  int32_t GetPersistencyId() const { return persistency_id_; }
  const vCFolderRef* GetBuiltInFolder() const { return builtin_folder_; }
  const vCFolderRef* GetUserFolder() const { return user_folder_; }
  CTN3ResourceCategory* GetRecentItems() { return &recent_; }
  ResourceItemCheck GetItemCheck() const { return item_check_; }
  ResourceItemChosenHandler GetItemChosenHandler() const { return item_chosen_; }
  void SetRootAsCategory(int32_t on) { root_as_category_ = on; }
  void SetDuplicateEnabled(int32_t on) { duplicate_enabled_ = on; }
  int32_t IsDuplicateEnabled() const { return duplicate_enabled_; }
  int32_t IsScanned() const { return scanned_; }

 private:
  void EnsureScanned();
  // The yes/no dialog telling that the target's name is taken.
  void ShowNameConflict(int32_t title_string_id);

  int32_t id_ = -1;
  int32_t serial_;
  vCCmdTarget* owner_ = nullptr;
  vCFolderRef* builtin_folder_ = nullptr;  // owned
  vCFolderRef* user_folder_ = nullptr;     // owned
  int32_t root_as_category_ = 1;
  int32_t scanned_ = 0;
  vCArray<CTN3ResourceCategory*> categories_;  // owned
  CTN3ResourceCategory recent_;
  int32_t persistency_id_ = -1;
  ResourceItemCheck item_check_ = nullptr;
  ResourceFolderListHook folder_list_hook_ = nullptr;
  ResourceItemChosenHandler item_chosen_ = nullptr;
  ResourceCategoryNameCheck category_name_check_ = nullptr;
  vCArray<CTextList*> pool_entries_;  // registered in the list pool, owned by it
  vCString current_category_;
  vCString current_item_;
  int32_t duplicate_enabled_ = 1;
};
