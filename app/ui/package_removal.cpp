/*
 * Reads the record's entries, deletes the files they name and then tidies their folders, checking
 * each path against a list of the kinds' folders gathered once beforehand. The two passes must
 * stay in this order, because a folder can be found empty only after its files are gone. A failed
 * deletion does not stop either pass; the latest failure code is returned at the end, and the
 * record is deleted only when there was none, so a removal can be repeated from it.
 */
#include "app/ui/package_removal.h"

#include "app/ui/resource_packages.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "platform/folders.h"

namespace {

bool Inside(const vCBasePath& inner, const vCBasePath& outer) {
  return plat::IsSameOrInsideFolder(inner.GetPath().c_str(), outer.GetPath().c_str());
}

// The kinds' own folders as they are now (the documents folder for kind 9).
void KindFolders(vCArray<vCString>* folders) {
  for (int32_t kind = 0; kind < kPackageKindCount; ++kind) {
    vCFolderRef folder;
    if (BuildKindFolder(kind, -2, 0, &folder) == kResultSuccess && folder.Exists()) (void)folders->Add(folder.GetPath());
  }
}

// Inside a kind's folder; with below, not that folder itself either.
bool InKindFolder(const vCFolderRef& folder, const vCArray<vCString>& kinds, bool below) {
  for (int32_t i = 0; i < kinds.count; ++i) {
    const vCFolderRef kind(kinds.data[i]);
    if (!Inside(folder, kind)) continue;
    // Containment in both directions means the same folder, so with below set this kind does not
    // match, though another kind's folder may.
    if (!below || !Inside(kind, folder)) return true;
  }
  return false;
}

}  // namespace

ResultCode RemoveInstalledPackage(const vCFRef& record, vCArray<CTN3UIManager::CollectionRescan>* kinds) {
  vCArray<vCString> entries;
  {
    // The inner scope destroys the file object before the record itself is deleted at the end.
    vCFile file;
    ResultCode code = file.Open(&record, kFileAccessRead);
    if (code == kResultSuccess) code = CTN3PackageFile::ReadInstalledRecord(&file, nullptr, nullptr, nullptr, nullptr, &entries);
    if (code != kResultSuccess) return code;
  }
  vCArray<vCString> kind_folders;
  KindFolders(&kind_folders);
  // The folders the files were written into, a path each, duplicates kept.
  vCArray<vCString> folders;
  ResultCode failure = kResultSuccess;
  for (int32_t i = 0; i < entries.count; ++i) {
    const vCString& entry = entries.data[i];
    if (entry.IsEmpty() || entry[0] == u'>') continue;
    vCString planned;
    vCString written;
    // An entry reads planned|written, and only the second part is used to find the file.
    if (entry.Split(planned, written, vCString(u"|")) != 0 || written.IsEmpty()) continue;
    const vCFRef file(written);
    vCFolderRef folder;
    if (file.GetFolderRef(folder) != kResultSuccess || !InKindFolder(folder, kind_folders, false)) continue;
    // A file already gone is no failure, and its folder is still noted, so a repeated removal can
    // tidy it.
    if (file.Exists()) {
      const ResultCode deleted = DeleteFileRef(file);
      if (deleted != kResultSuccess) failure = deleted;
    }
    (void)folders.Add(folder.GetPath());
  }
  for (int32_t i = 0; i < folders.count; ++i) {
    const vCFolderRef folder(folders.data[i]);
    // A duplicate of a folder removed earlier in this loop ends here.
    if (!folder.Exists()) continue;
    int32_t kind = -1;
    int32_t tool = -1;
    if (kinds != nullptr && FindGroupKindOfPath(folder.GetPath(), &kind, &tool) == kResultSuccess && kind != -1) {
      bool known = false;
      for (int32_t k = 0; k < kinds->count && !known; ++k)
        known = kinds->data[k].kind == kind && kinds->data[k].value == tool;
      if (!known) {
        CTN3UIManager::CollectionRescan rescan;
        rescan.kind = kind;
        rescan.value = tool;
        (void)kinds->Add(rescan);
      }
    }
    if (!InKindFolder(folder, kind_folders, true) || !IsFolderEmpty(folder)) continue;
    const ResultCode removed = RemoveFolder(folder);
    if (removed != kResultSuccess) failure = removed;
  }
  entries.Free();
  folders.Free();
  kind_folders.Free();
  if (failure != kResultSuccess) return failure;
  return DeleteFileRef(record);
}
