#pragma once
// The file-system helpers that work through path objects, so that no caller
// talks to the system itself. Main thread.
//
// Codes: 9 a source that does not exist; 14 a file held busy by the system
// (moving); 16 any other failure of copying, moving, deleting and listing; 18 a
// target that exists and is not replaced; 5 for want of memory. The helpers
// that ask for a name pass on the dialogs' 2 for a cancel: nothing is opened.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCBasePath;
class vCFPath;
class vCFRef;
class vCFile;
class vCFolderRef;
class vCFRelative;
class vCFTypeList;
class vCStream;

// ---- tests ----

// True when the file at the relative text opens for reading; it is closed again
// at once.
bool AppFileExists(const vCString& relative_text, int32_t folder_selector);

// True when the folder holds nothing but "." and "..", and when it cannot be
// listed at all.
bool IsFolderEmpty(const vCFolderRef& folder);

// ---- files ----

// Copies the file. With fail_if_exists set an existing target is left as it was
// (18).
ResultCode CopyFileText(const vCString& source, const vCString& target, int32_t fail_if_exists);
ResultCode CopyFileRef(const vCBasePath& source, const vCBasePath& target, int32_t fail_if_exists);
// Into the folder, under the source's file name (name and extension).
ResultCode CopyFileToFolder(const vCFPath& source, const vCBasePath& folder, int32_t fail_if_exists);

// Deletes the file; 16 when it cannot.
ResultCode DeleteFileText(const vCString& text);
ResultCode DeleteFileRef(const vCBasePath& path);

// Moves or renames a file or folder; an existing target is never replaced (18).
ResultCode MoveFileText(const vCString& source, const vCString& target);
ResultCode MoveFileRef(const vCBasePath& source, const vCBasePath& target);
// A second name for the file (an existing name is never replaced, 18); 16
// also where the file system keeps no second names.
ResultCode LinkFileText(const vCString& existing, const vCString& new_name);
// Moves the file onto the target's name in one step, replacing a file there:
// the target's name never stands empty meanwhile. 16 for a folder at either
// end or names on two file systems.
ResultCode ReplaceFileText(const vCString& source, const vCString& target);

// The target's path with the suffix appended to its name ("a_Tmp.ptg" for
// "a.ptg"), again and again while a file of that name exists; no path at all
// when the name with the suffix makes the path too long.
vCFRef FreeSiblingName(const vCFRef& target, const char16_t* suffix);

// Writes the content (the whole stream) as the file's new content without
// ever leaving the file half-written: the bytes go to a free sibling name
// ending in "_Tmp" first, which then takes the file's name in one step. A
// failure leaves the file as it was and removes the sibling. The settings,
// toolbox and shortcut files are written so.
ResultCode WriteFileReplacing(const vCFPath& target, vCStream& content);
// The same, except that a file not there yet whose name leaves no room for
// the sibling is written in place, since it replaces nothing. Pictures the
// user exports are written so.
ResultCode WriteFileKeepingOld(const vCFPath& target, vCStream& content);

// Copies the whole of the source file into the destination stream from the
// source's start, in pieces of at most 262,144 bytes, whatever its size. 0, or
// the first failing code of the source or the destination.
ResultCode CopyStreamContents(vCFile& source, vCStream& destination);

// ---- folders ----

// Lists the folder: new vCFRef objects for its files into the file list, new
// vCFolderRef objects (ending with '\') for its folders into the folder list;
// either list may be null, and its kind of entry is then passed over. Entries
// come in the system's order, hidden ones included, "." and ".." left out. The
// caller owns (and deletes) what the lists receive, also after a failure. 16
// when the folder cannot be listed, 5 when memory runs out.
ResultCode EnumerateFolder(const vCBasePath& folder, vCArray<vCFRef*>* files, vCArray<vCFolderRef*>* folders);

// Copies the files of the source folder into the destination folder, which must
// exist (an existing file there is overwritten), and with recursive set every
// sub-folder likewise, made where missing. Contents only: times and attributes
// are not carried over. Folders reached through a link are not entered, and a
// destination that is the source or lies inside it is refused (16), so a copy
// always ends. 1 when the source has no text, 0 when it does not exist; the
// first failure ends the copy (what was copied stays).
ResultCode CopyFolder(const vCFolderRef& source, const vCFolderRef& destination, int32_t recursive);

// Removes the folder when it is empty; 16 otherwise.
ResultCode RemoveFolder(const vCFolderRef& folder);

// ---- opening files ----

// Opens the file at the relative text ("Resources:Languages:Strings.vsf") in the
// folder the selector chooses (0 the program folder) with vCFile::OpenPath; 6
// for an empty text. The framework's resource and string files are opened so.
ResultCode OpenRelativeFile(vCFile& file, const vCString& relative_text, int32_t access_mode, int32_t folder_selector);

// vCFile::OpenPath for the object when it has a text, else 6.
ResultCode OpenRelativeRef(vCFile& file, const vCFRelative& path, int32_t access_mode);

// Opens the path's file; a path without text asks for one with the open dialog
// first (the dialog's failure or cancel answered). 6 when there is still no text.
ResultCode OpenFileRef(vCFile& file, vCFPath& path, vCFTypeList* list, int32_t access_mode);

// As OpenFileRef with the save dialog: the document, settings and script code
// write their files through it.
ResultCode RunFileDialogIfNeeded(vCFile& file, vCFPath& path, vCFTypeList* list, int32_t access_mode);

// The open dialog for the path, which takes the chosen text: 0, the dialog's
// failure or cancel, or 6 when nothing was chosen.
ResultCode RunOpenDialogForPath(vCFPath& path, vCFTypeList* list);

// The save dialog for the path: 0 when the path then has a text, the dialog's
// failure or cancel, else 6.
ResultCode BrowseForFileRef(vCFPath& path, vCFTypeList* list);
