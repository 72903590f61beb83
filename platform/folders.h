#pragma once
// Folders of the system: the user's special folders, making, testing, removing
// and listing folders. Paths are in the program's own form ('\' between folders,
// see platform/native_path.h); where a path does not exist as written, an
// existing one in another letter case is used.
#include <cstdint>
#include <string>

namespace plat {

// ---- special folders ----

enum class SpecialFolder : int32_t {
  kDesktop = 0,
  kDocuments = 1,
  // Made (with its missing parents) when it does not exist yet.
  kPictures = 2,
  // $XDG_DATA_HOME, else ~/.local/share.
  kAppData = 3,
  // $TMPDIR, else /tmp.
  kTemporary = 4,
};

// The folder's path as the user has it now, without a closing separator (the
// root alone keeps its one separator). Desktop, documents and pictures come from
// $XDG_DESKTOP_DIR, $XDG_DOCUMENTS_DIR and $XDG_PICTURES_DIR, else from the user's
// user-dirs.dirs ($XDG_CONFIG_HOME, else ~/.config), else from ~/Desktop,
// ~/Documents and ~/Pictures. Relative texts in the variables are ignored, as
// the XDG rules ask. The documents and pictures folders are made when missing.
// False (and out untouched) when the folder cannot be told (no home folder) or
// the documents or pictures folder cannot be made.
bool GetSpecialFolder(SpecialFolder folder, std::u16string& out);

// The system's own folder, into which the program must not save. This system
// has none, so the answer is false unless a test set one.
bool GetSystemFolder(std::u16string& out);
// Makes GetSystemFolder answer the text (copied); null: none again. For tests.
void SetSystemFolderForTesting(const char16_t* folder);

// ---- tests and changes ----

// The path names a folder that can be entered (searched). Asks the file system;
// the process's current folder is never changed. False for null or empty.
bool IsFolderAccessible(const char16_t* path);

// The path itself (a closing separator ignored) is a symbolic link.
bool IsSymbolicLink(const char16_t* path);

// The folder `inner` is the folder `outer` or lies somewhere below it, as the
// file system sees it: links, letter case and spelling do not hide it. `inner`
// need not exist yet; its nearest existing folder decides. False when outer
// does not exist or either text is empty.
bool IsSameOrInsideFolder(const char16_t* inner, const char16_t* outer);

// Makes the one folder (its parent must exist). False when it cannot be made,
// also when something of that name exists already.
bool MakeFolder(const char16_t* path);

// Removes the folder when it is empty. False otherwise.
bool RemoveFolder(const char16_t* path);

// ---- listing ----

struct FolderListing;

struct FolderEntry {
  std::u16string name;     // the entry's name alone, "." and ".." included
  bool isFolder = false;   // a folder, or a link to one
  bool isLink = false;     // a symbolic link (to anything, or dangling)
};

// Starts listing the folder; null when it cannot be listed. Entries come in the
// order the system gives them, hidden ones included.
FolderListing* OpenFolderListing(const char16_t* folder);
// The next entry; false when there are no more. Names that the program's text
// form cannot hold exactly are passed over.
bool NextFolderEntry(FolderListing* listing, FolderEntry& entry);
// A null listing does nothing.
void CloseFolderListing(FolderListing* listing);

}  // namespace plat
