#pragma once
// Files and folders of the system, named by path texts in the program's own form
// (see platform/native_path.h).
#include <cstdint>

namespace plat {

// True when the 0-terminated path names something that exists, a file or a
// folder (existence only, no access rights asked). A path that exists only in
// another letter case counts (ResolveExistingNativePath). False for a null or
// empty path and for one too long for the system.
bool PathExists(const char16_t* path);

// ---- open files ----
//
// An open file with a position of its own. Positions and lengths are 64-bit.
// Reads go through a small buffer of the handle; every write goes straight to
// the system, so a write that has returned is in the system's hands and nothing
// waits in a buffer to be flushed. One thread uses a handle at a time.
struct FileHandle;

enum class FileOpenMode : int32_t {
  kReadWrite = 0,        // an existing file, read and written
  kReadWriteCreate = 1,  // read and written; created when missing, never emptied
  kRead = 2,             // an existing file, read only
  kWrite = 3,            // written only; created when missing, emptied when it exists
  kAppend = 4,           // written only; created when missing; every write goes to the end
};

// Opens the file the 0-terminated path names. Where the path does not exist as
// written, an existing file in another letter case is opened instead (and for a
// file that is created, its folder may differ in case). Folders are not files.
// Null when the file cannot be opened. The position starts at 0.
FileHandle* OpenFile(const char16_t* path, FileOpenMode mode);

// Closes and releases the handle, also when the system reports a failure (the
// answer is then false); a null handle answers true.
bool CloseFile(FileHandle* file);

// What an exclusive creation met.
enum class ExclusiveCreateResult : int32_t {
  kCreated = 0,  // a new empty file now stands at the path
  kExists = 1,   // something (a file, a folder, a link, even a dangling one) stood there; untouched
  kFailed = 2,   // the file could not be made (no such folder, not permitted, bad path)
};

// Makes a new empty file at the 0-terminated path, readable and writable by
// the user only, in one step that fails when anything already has that name,
// so no existing file is ever opened, emptied or followed through a link. The
// folder is looked up in any letter case, as for files that OpenFile creates;
// the name is taken as written.
ExclusiveCreateResult CreateFileExclusive(const char16_t* path);

// ---- held files ----
//
// A file this process holds while it uses it, by an advisory lock that the
// system drops when the process ends, however it ends: another process can so
// tell a file still in use from one that a process which died left behind.
struct HeldFile;

// Makes a new empty file at the path as CreateFileExclusive does and holds it;
// *held is the hold when the answer is kCreated, else null. A name that
// another process is clearing as a leftover at that moment counts as taken.
ExclusiveCreateResult CreateHeldFile(const char16_t* path, HeldFile** held);

// Ends the hold; the file stays as it is. Null does nothing.
void ReleaseHeldFile(HeldFile* held);

// Deletes the file at the path when it is a regular file of this user that no
// process holds; true when it was deleted. A file held, missing, of another
// kind or another user, or that cannot be deleted is left (false). The
// question is asked under the hold itself, so a file that some process holds
// or is just making is never taken away from it.
bool DeleteFileUnlessHeld(const char16_t* path);

// Reads up to count bytes at the position into buffer and moves the position
// past them; answers the number read. Fewer than count means the data ended
// (reached_end is then true) or the system failed (false).
int64_t ReadFileBytes(FileHandle* file, void* buffer, int64_t count, bool* reached_end);

// Writes count bytes at the position (append mode: at the end) and moves the
// position past them. False when not all of them were written; the position is
// then past the bytes that were.
bool WriteFileBytes(FileHandle* file, const void* data, int64_t count);

int64_t GetFilePosition(const FileHandle* file);
// Any position from 0 on, also beyond the end: a later write there leaves a gap
// that reads as zeros. False for a negative position.
bool SetFilePosition(FileHandle* file, int64_t position);

// The file's size in bytes; -1 when the system cannot tell.
int64_t GetFileLength(FileHandle* file);
// The position is at or past the end of the file (or the size cannot be had).
// Cheaper than comparing with GetFileLength while reading through the file.
bool IsFilePositionAtEnd(FileHandle* file);
// Cuts or extends (with zeros) the file to length bytes; the position stays.
bool SetFileLength(FileHandle* file, int64_t length);

// ---- whole files ----

// What a copy, move or deletion met. Every call changes nothing it does not
// report: a failed copy leaves no half-written file that it created.
enum class FileOpResult : int32_t {
  kSuccess = 0,
  kNotFound = 1,      // the source does not exist
  kExists = 2,        // the target exists and is not replaced
  kInUse = 3,         // the system holds the file busy
  kAccessDenied = 4,  // not permitted
  kFailed = 5,        // anything else
};

// Copies the file's content (and its permission bits) to the target path.
// With fail_if_exists an existing target is never touched (the target is
// created exclusively); else an existing file is overwritten, though never the
// source itself. Folders are not copied.
FileOpResult CopyFile(const char16_t* source, const char16_t* target, bool fail_if_exists);

// Moves or renames a file or folder. An existing target is never replaced. A
// file moves across file systems by copying and removing the source; a folder
// does not.
FileOpResult MoveFile(const char16_t* source, const char16_t* target);

// Deletes the file (not a folder). False when it cannot.
bool DeleteFile(const char16_t* path);

// Gives the file a second name (a hard link): both names then lead to the same
// content, and removing one leaves the other. An existing new name is never
// replaced (kExists). kAccessDenied or kFailed where the file system keeps no
// second names (FAT, some network shares); folders are refused (kFailed).
FileOpResult LinkFile(const char16_t* existing, const char16_t* new_name);

// Moves the source file onto the target's name in one step of the file
// system: whoever opens the target meanwhile finds its old content or the
// source's, never neither, even when the process dies halfway. An existing
// target file is replaced; a folder at either end is refused (kFailed). Both
// names must lie on one file system (kFailed otherwise, nothing moved).
FileOpResult ReplaceFile(const char16_t* source, const char16_t* target);

}  // namespace plat
