#pragma once
// vCFolderRef: a path object that names a folder (kind 4). Every text stored
// through ReplacePath (SetPath, SetPathText, AppendSubPath, ...) ends with a
// separator; the constructors and Assign store a text as given.
//
// Around it: the user's special folders, the folder test, the application's own
// folders and the folder browser. Main thread.
#include <cstdint>

#include "framework/core/path.h"

class vCFRef;

class vCFolderRef : public vCBasePath {
 public:
  vCFolderRef();
  explicit vCFolderRef(const vCString& text);
  // The other object's kind and full text (Assign).
  explicit vCFolderRef(const vCBasePath& other);
  vCFolderRef(const vCFolderRef& other);

  // The folder exists and can be entered (IsFolderAccessible).
  bool Exists() const override;
  // Makes the folder and every missing folder above it: 0, also when it exists
  // already; 2 when the text has no parent (a root, or a text without its closing
  // separator that does not exist); 24 when the folder cannot be made.
  ResultCode Create() override;
  // The text with '\' appended unless it ends with '\' or '/' (an empty text
  // becomes "\"). Always 0; when memory for the longer text runs out the old
  // text stays.
  ResultCode ReplacePath(const vCString& text) override;
  // As ReplacePath.
  ResultCode SetPath(const vCString& text) { return ReplacePath(text); }

  // A new folder reference for this folder's text followed by the name (ending
  // with '\'); null when this one has no text or memory runs out.
  vCFolderRef* NewSubFolderRef(const vCString& name) const;
  // A new file reference for this folder's text followed by the name, every ':'
  // of the name turned into '\'; null when memory runs out.
  vCFRef* NewFileRef(const vCString& name) const;
};

// The user's special folders, stored through SetPathText (so a folder reference
// ends with '\'): 0, or 24 when the system cannot tell (the path object then
// stays as it was).
ResultCode GetDesktopFolder(vCBasePath& path);
ResultCode GetPersonalFolderPath(vCBasePath& path);  // documents
ResultCode GetPicturesFolder(vCBasePath& path);      // made when missing
ResultCode GetAppDataFolder(vCBasePath& path);       // the per-user application data

// The object's full text names a folder that can be entered. False for no text.
// The file system is asked; the current directory is never changed.
bool IsFolderAccessible(const vCBasePath& path);

// The relative text (':' between names) inside the program folder (selector 0)
// or the support folder: 0 when that folder is accessible, else the result of
// making it (vCFolderRef::Create).
ResultCode CreateAppFolder(const vCString& relative_text, int32_t folder_selector);
// The relative text (':' turned into '\') directly after the program or support
// folder text names an accessible folder.
bool IsAppFolderAccessible(const vCString& relative_text, int32_t folder_selector);

// The folder browser, owned by the main window and opened at the object's
// folder when it has a text: 0 with the chosen folder stored through
// SetPathText; 2 when cancelled (the object unchanged); 24 when the choice is
// no folder of the file system.
ResultCode BrowseForFolder(vCBasePath& folder);
