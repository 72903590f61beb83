/*
 * Turns requests made with path objects or plain texts into platform calls and answers the
 * framework's result codes. For copying, moving and deleting, the variants that take path objects
 * reduce them to texts and hand on to the text ones. Replacing a file runs in a fixed order: find
 * a free sibling name, write and close it, then put it over the destination. Copying a folder
 * lists it completely first, then streams its files through one reader and one writer, and last
 * goes down into the sub-folders. The lists hold plain pointers, so ownership of an object is
 * settled at each step, on failure too.
 */
#include "framework/core/file_utils.h"

#include <string>

#include "framework/core/file_dialogs.h"
#include "framework/core/file_stream.h"
#include "framework/core/folder_ref.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/relative_path.h"
#include "framework/core/shell_open.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace {

// The largest piece CopyStreamContents reads at once, and so the limit of its buffer. It has to
// fit an int32_t, the type in which the reads and writes count.
constexpr int32_t kCopyPiece = 262144;

// A listing of the folder's text, closed on every way out.
class Listing {
 public:
  explicit Listing(const vCString& folder_text) : listing_(plat::OpenFolderListing(folder_text.c_str())) {}
  // Runs with a null handle too, when the opening failed. Copying is deleted because two objects
  // would close the same listing twice.
  ~Listing() { plat::CloseFolderListing(listing_); }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  bool IsOpen() const { return listing_ != nullptr; }
  bool Next(plat::FolderEntry& entry) { return plat::NextFolderEntry(listing_, entry); }

 private:
  plat::FolderListing* listing_;
};

// Compares the whole name, so a hidden entry such as ".hidden" is an ordinary one.
bool IsDotEntry(const std::u16string& name) { return name == u"." || name == u".."; }

// Entries before from count as deleted or handed on already; the rest are deleted and then the
// array itself is released. With from at 0 the whole list goes.
template <typename T>
void DeleteAll(vCArray<T*>& list, int32_t from) {
  for (int32_t i = from; i < list.count; ++i) delete list.data[i];
  list.Free();
}

// Appends the object to the list; on failure it is deleted and the code answered.
template <typename T>
ResultCode Append(vCArray<T*>* list, T* object) {
  // After the call the object is either in the list or gone, so on a failure the caller must
  // neither use nor delete it.
  const ResultCode added = list->Add(object);
  if (added != kResultSuccess) delete object;
  return added;
}

}  // namespace

// ---- tests ----

bool AppFileExists(const vCString& relative_text, int32_t folder_selector) {
  // A file that is there but cannot be opened for reading counts as missing.
  const vCFRelative path(relative_text, folder_selector);
  vCFile file;
  // The destructor closes the file.
  return file.OpenPath(&path, kFileAccessRead) == kResultSuccess;
}

bool IsFolderEmpty(const vCFolderRef& folder) {
  Listing listing(folder.GetPath());
  if (!listing.IsOpen()) return true;
  plat::FolderEntry entry;
  // The first entry that is not a dot entry settles the answer, so a large folder is not read to
  // its end.
  while (listing.Next(entry))
    if (!IsDotEntry(entry.name)) return false;
  return true;
}

// ---- files ----

ResultCode CopyFileText(const vCString& source, const vCString& target, int32_t fail_if_exists) {
  switch (plat::CopyFile(source.c_str(), target.c_str(), fail_if_exists != 0)) {
    case plat::FileOpResult::kSuccess:
      return kResultSuccess;
    case plat::FileOpResult::kNotFound:
      return kResultFileNotFound;
    case plat::FileOpResult::kExists:
      return kResultTargetExists;
    // A file in use has no case here and gets the general code, while FromFileOpResult answers
    // kResultFileOpenError for it. Merging the two switches would change what copying reports.
    default:
      return kResultFileReadWriteError;
  }
}

ResultCode CopyFileRef(const vCBasePath& source, const vCBasePath& target, int32_t fail_if_exists) {
  return CopyFileText(source.GetPath(), target.GetPath(), fail_if_exists);
}

ResultCode CopyFileToFolder(const vCFPath& source, const vCBasePath& folder, int32_t fail_if_exists) {
  // The two texts are joined with nothing between them, so the folder's text must end with a
  // separator: "into\" and "a.txt" give "into\a.txt", but "into" would give "intoa.txt".
  return CopyFileText(source.GetPath(), folder.GetPath() + source.GetFileName(), fail_if_exists);
}

ResultCode DeleteFileText(const vCString& text) {
  // The platform answers only yes or no, so a missing file gets the same code as one that cannot
  // be deleted.
  return plat::DeleteFile(text.c_str()) ? kResultSuccess : kResultFileReadWriteError;
}

ResultCode DeleteFileRef(const vCBasePath& path) { return DeleteFileText(path.GetPath()); }

namespace {

// Shared by moving, linking and replacing, so that the three report the same outcome with the same
// code.
ResultCode FromFileOpResult(plat::FileOpResult result) {
  switch (result) {
    case plat::FileOpResult::kSuccess:
      return kResultSuccess;
    case plat::FileOpResult::kNotFound:
      return kResultFileNotFound;
    case plat::FileOpResult::kInUse:
      return kResultFileOpenError;
    case plat::FileOpResult::kExists:
      return kResultTargetExists;
    default:
      return kResultFileReadWriteError;
  }
}

}  // namespace

ResultCode MoveFileText(const vCString& source, const vCString& target) {
  return FromFileOpResult(plat::MoveFile(source.c_str(), target.c_str()));
}

ResultCode LinkFileText(const vCString& existing, const vCString& new_name) {
  return FromFileOpResult(plat::LinkFile(existing.c_str(), new_name.c_str()));
}

ResultCode ReplaceFileText(const vCString& source, const vCString& target) {
  return FromFileOpResult(plat::ReplaceFile(source.c_str(), target.c_str()));
}

vCFRef FreeSiblingName(const vCFRef& target, const char16_t* suffix) {
  vCFRef side(target);
  vCString name = side.ExtractName();
  // The suffix is added before the first test, so the target's own name is never the answer. Each
  // round lengthens the last name: with "a_Tmp.prs" taken, "a.prs" leads to "a_Tmp_Tmp.prs". The
  // loop ends at a free name or when SetName refuses; an empty suffix would never change the name
  // and must not be passed.
  do {
    name += vCString(suffix);
    // Left as it was, the name would be the target's own, and whatever is
    // written there would overwrite the file it was to keep safe.
    if (side.SetName(name) != kResultSuccess) return vCFRef();
  } while (side.Exists());
  return side;
}

namespace {

// The whole content as the file's content; the first failing code of the
// opening, the writing or the closing.
ResultCode WriteWholeFile(const vCFRef& file, vCStream& content) {
  vCFile out;
  ResultCode code = out.Open(&file, kFileAccessWrite);
  if (code != kResultSuccess) return code;
  code = out.CopyFrom(content, 0, content.GetLength());
  // Closed by hand although the destructor would do it: a failure on closing has to be reported,
  // and the callers go on to move or delete the file. An earlier failure takes precedence over the
  // closing one.
  const ResultCode closed = out.Close();
  return code != kResultSuccess ? code : closed;
}

// The content written under the sibling name, then moved onto the
// destination; a failure removes the sibling.
ResultCode WriteThroughSibling(const vCFRef& destination, const vCFRef& written, vCStream& content) {
  ResultCode code = WriteWholeFile(written, content);
  if (code == kResultSuccess) code = ReplaceFileText(written.GetPath(), destination.GetPath());
  // The outcome of the delete is dropped so that the caller gets the code of the step that failed.
  // It is tried even when the sibling could not be opened.
  if (code != kResultSuccess) (void)DeleteFileText(written.GetPath());
  return code;
}

}  // namespace

ResultCode WriteFileReplacing(const vCFPath& target, vCStream& content) {
  const vCFRef destination(target);
  // Two different failures: a target without a text is a bad parameter, a name with no room for
  // the suffix is a path error.
  if (!destination.HasPath()) return kResultBadParameter;
  const vCFRef written = FreeSiblingName(destination, u"_Tmp");
  if (!written.HasPath()) return kResultPathError;
  return WriteThroughSibling(destination, written, content);
}

ResultCode WriteFileKeepingOld(const vCFPath& target, vCStream& content) {
  const vCFRef destination(target);
  if (!destination.HasPath()) return kResultBadParameter;
  const vCFRef written = FreeSiblingName(destination, u"_Tmp");
  if (written.HasPath()) return WriteThroughSibling(destination, written, content);
  return destination.Exists() ? kResultPathError : WriteWholeFile(destination, content);
}

ResultCode MoveFileRef(const vCBasePath& source, const vCBasePath& target) {
  return MoveFileText(source.GetPath(), target.GetPath());
}

ResultCode CopyStreamContents(vCFile& source, vCStream& destination) {
  // Only the source is rewound; the pieces go into the destination from wherever it stands.
  const int64_t length = source.GetLength();
  const ResultCode rewound = source.Rewind();
  if (rewound != kResultSuccess) return rewound;
  // An empty source succeeds without a buffer and without a single write.
  if (source.IsAtEnd() != 0 || length <= 0) return kResultSuccess;

  void* buffer = nullptr;
  ResultCode result = kResultSuccess;
  int64_t done = 0;
  // The length is taken once: a file that grows meanwhile is copied as it was,
  // and one that shrinks ends the copy where its data ends.
  while (done < length) {
    int64_t piece = length - done;
    // The limit also keeps the casts below in range for files longer than an int32_t can count.
    // 600,000 bytes go in pieces of 262,144, 262,144 and 75,712.
    if (piece > kCopyPiece) piece = kCopyPiece;
    // The first piece is the largest.
    if (buffer == nullptr) {
      // Sized by the first piece, so a file of 5,000 bytes takes a buffer of 5,000, and kept for
      // the later pieces.
      buffer = MemAlloc(static_cast<uint32_t>(piece));
      if (buffer == nullptr) return kResultOutOfMemory;
    }
    int32_t got = 0;
    result = source.ReadCounted(buffer, static_cast<int32_t>(piece), got);
    // A failed read writes nothing, and its code ends the loop just as a failed write does.
    if (result == kResultSuccess && got > 0) result = destination.WriteRaw(buffer, got);
    if (result != kResultSuccess) break;
    done += got;
    // Needed for the loop to end: if the file has shrunk, a read may bring 0 bytes, done would
    // stand still and the length taken at the start would never be reached.
    if (got < piece || source.IsAtEnd() != 0) break;
  }
  MemFree(buffer);
  return result;
}

// ---- folders ----

ResultCode EnumerateFolder(const vCBasePath& folder, vCArray<vCFRef*>* files, vCArray<vCFolderRef*>* folders) {
  vCString folder_text = folder.GetPath();
  // Opened with the text as given; the separator added below serves only to build the entries'
  // paths.
  Listing listing(folder_text);
  if (!listing.IsOpen()) return kResultFileReadWriteError;
  // The entries' texts are the folder's text followed by their names.
  if (!folder_text.IsEmpty() && folder_text[folder_text.GetLength() - 1] != u'\\' &&
      folder_text[folder_text.GetLength() - 1] != u'/')
    folder_text += vCString(u"\\");

  plat::FolderEntry entry;
  while (listing.Next(entry)) {
    const vCString name(entry.name.c_str());
    if (entry.isFolder) {
      // With no folder list nothing is allocated for a sub-folder, which is how a copy without
      // recursion passes them over.
      if (folders == nullptr || IsDotEntry(entry.name)) continue;
      vCFolderRef* sub = new vCFolderRef();
      if (sub == nullptr) return kResultOutOfMemory;
      sub->SetPathText(folder_text + name);
      const ResultCode added = Append(folders, sub);
      if (added != kResultSuccess) return added;
    } else if (IsShortcutName(name)) {
      // The lists receive what the shortcut leads to, not the shortcut file itself. Each of the
      // two targets goes to its own list or is deleted here when that list is null.
      vCFRef* target_file = nullptr;
      vCFolderRef* target_folder = nullptr;
      // A shortcut that does not resolve is passed over.
      if (ResolveShortcut(folder_text + name, &target_file, &target_folder) != kResultSuccess) continue;
      if (target_folder != nullptr) {
        if (folders == nullptr) {
          delete target_folder;
        } else {
          const ResultCode added = Append(folders, target_folder);
          if (added != kResultSuccess) {
            // Append has already deleted the folder, but the file target is in no list yet and
            // would be lost. In the opposite case below, the folder is already in the caller's
            // list and stays there.
            delete target_file;
            return added;
          }
        }
      }
      if (target_file != nullptr) {
        if (files == nullptr) {
          delete target_file;
        } else {
          const ResultCode added = Append(files, target_file);
          if (added != kResultSuccess) return added;
        }
      }
    } else {
      if (files == nullptr) continue;
      vCFRef* file = new vCFRef();
      if (file == nullptr) return kResultOutOfMemory;
      const ResultCode set = file->SetPath(folder_text + name);
      if (set != kResultSuccess) {
        // Not yet in a list, so it is deleted here; the entries added before it remain the
        // caller's.
        delete file;
        return set;
      }
      const ResultCode added = Append(files, file);
      if (added != kResultSuccess) return added;
    }
  }
  return kResultSuccess;
}

ResultCode CopyFolder(const vCFolderRef& source, const vCFolderRef& destination, int32_t recursive) {
  // The order decides the code: a source without text fails, a missing one succeeds before the
  // destination is even looked at.
  if (!source.HasPath()) return kResultGenericFailure;
  if (!source.Exists()) return kResultSuccess;
  // A destination inside the source would be listed and copied again and
  // again, until the disk is full.
  if (plat::IsSameOrInsideFolder(destination.GetPath().c_str(), source.GetPath().c_str()))
    return kResultFileReadWriteError;

  vCArray<vCFRef*> files;
  vCArray<vCFolderRef*> folders;
  // A failure is not returned at once: the lists may already hold objects. Both loops are then
  // skipped and the deletes at the end free everything.
  ResultCode result = EnumerateFolder(source, &files, recursive != 0 ? &folders : nullptr);

  vCFile reader;
  vCFile writer;
  int32_t next_file = 0;
  for (; result == kResultSuccess && next_file < files.count; ++next_file) {
    vCFRef* file = files.data[next_file];
    result = reader.Open(file, kFileAccessRead);
    if (result == kResultSuccess) {
      vCFRef* target = destination.NewFileRef(file->GetFileName());
      if (target == nullptr) {
        result = kResultOutOfMemory;
      } else {
        // The save dialog would come up only for a target without a text; otherwise this just
        // opens the file for writing.
        result = RunFileDialogIfNeeded(writer, *target, nullptr, kFileAccessWrite);
        delete target;
      }
    }
    if (result == kResultSuccess) result = CopyStreamContents(reader, writer);
    delete file;
    // The counter still advances after a failing round. If the second of three files fails,
    // next_file ends at 2 and DeleteAll frees only the third.
    files.data[next_file] = nullptr;
  }
  // Closed before the sub-folders are entered, so the levels of a deep tree do not each hold two
  // files open.
  reader.Close();
  writer.Close();

  int32_t next_folder = 0;
  for (; result == kResultSuccess && next_folder < folders.count; ++next_folder) {
    vCFolderRef* folder = folders.data[next_folder];
    // A folder reached through a link lies elsewhere (perhaps above the source
    // itself); it is not entered.
    if (!plat::IsSymbolicLink(folder->GetPath().c_str())) {
      vCFolderRef* target = destination.NewSubFolderRef(folder->GetLastComponent());
      if (target == nullptr) {
        result = kResultOutOfMemory;
      } else {
        // A sub-folder already there is kept and filled; only one that cannot be reached is
        // created, since the recursive call does not make its own destination.
        if (!IsFolderAccessible(*target)) result = target->Create();
        if (result == kResultSuccess) result = CopyFolder(*folder, *target, 1);
        delete target;
      }
    }
    delete folder;
    folders.data[next_folder] = nullptr;
  }

  // What a failure left unprocessed.
  DeleteAll(files, next_file);
  DeleteAll(folders, next_folder);
  return result;
}

ResultCode RemoveFolder(const vCFolderRef& folder) {
  const vCString text = folder.GetPath();
  return plat::RemoveFolder(text.c_str()) ? kResultSuccess : kResultFileReadWriteError;
}

// ---- opening files ----

ResultCode OpenRelativeFile(vCFile& file, const vCString& relative_text, int32_t access_mode, int32_t folder_selector) {
  const vCFRelative path(relative_text, folder_selector);
  if (!path.HasPath()) return kResultBadParameter;
  return file.OpenPath(&path, access_mode);
}

ResultCode OpenRelativeRef(vCFile& file, const vCFRelative& path, int32_t access_mode) {
  if (!path.HasPath()) return kResultBadParameter;
  return file.OpenPath(&path, access_mode);
}

ResultCode OpenFileRef(vCFile& file, vCFPath& path, vCFTypeList* list, int32_t access_mode) {
  if (!path.HasPath()) {
    // The chosen name is stored in the caller's path, so a later call with the same object opens
    // it without asking.
    const ResultCode asked = RunOpenDialogForPath(path, list);
    if (asked != kResultSuccess) return asked;
  }
  if (!path.HasPath()) return kResultBadParameter;
  return file.Open(&path, access_mode);
}

ResultCode RunFileDialogIfNeeded(vCFile& file, vCFPath& path, vCFTypeList* list, int32_t access_mode) {
  if (!path.HasPath()) {
    vCFileDlg dialog;
    const ResultCode asked = dialog.RunSaveDialog(path, list);
    if (asked != kResultSuccess) return asked;
    if (!path.HasPath()) return kResultBadParameter;
  }
  return file.Open(&path, access_mode);
}

ResultCode RunOpenDialogForPath(vCFPath& path, vCFTypeList* list) {
  // The dialog works on a copy of the text, so a cancel, a failure or an empty choice leaves the
  // path as it was.
  vCString text = path.GetPath();
  const ResultCode asked = RunOpenDialog(text, list);
  if (asked != kResultSuccess) return asked;
  if (text.IsEmpty()) return kResultBadParameter;
  path.SetPath(text);
  return path.HasPath() ? kResultSuccess : kResultBadParameter;
}

ResultCode BrowseForFileRef(vCFPath& path, vCFTypeList* list) {
  vCFileDlg dialog;
  // Asks even when the path already has a text, and opens nothing.
  const ResultCode asked = dialog.RunSaveDialog(path, list);
  if (asked != kResultSuccess) return asked;
  return path.HasPath() ? kResultSuccess : kResultBadParameter;
}
