#include "app/core/default_resources.h"

#include <cstring>

#include "app/core/kdw_app.h"
#include "app/core/user_folders.h"
#include "framework/core/app_services.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/folder_ref.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"

namespace {

constexpr char16_t kMessageCaption[] = u"Message";
constexpr char16_t kMarkerBlanks[] = u"\t \n\r";
// A marker is a few dozen bytes; more is not looked at.
constexpr int32_t kMarkerReadLimit = 512;

vCString Part(uint32_t id, int32_t part) {
  vCString text;
  GetResourceString(text, id, part);
  return IsMissingString(text) ? vCString() : text;
}

void ShowMessage(const vCString& text) { ShowMessageBox(text, vCString(kMessageCaption)); }

// The user's resources folder; 0, or the failure of the per-user folder
// (24) or of the name (22).
ResultCode GetUserResourcesFolder(vCFolderRef& folder) {
  const ResultCode code = GetUserDataFolder(&folder);
  if (code != kResultSuccess) return code;
  const vCString name = Part(kStringResourceFolders, 1);
  if (name.IsEmpty()) return kResultResourceNotFound;
  return folder.AppendSubPath(name);
}

ResultCode GetMarkerRef(vCFRef& marker) {
  vCFolderRef folder;
  const ResultCode code = GetUserResourcesFolder(folder);
  if (code != kResultSuccess) return code;
  folder.MakeChildRef(vCString(kInstalledMarkerName), marker);
  return kResultSuccess;
}

// The older installation's resources folder in the documents folder.
ResultCode GetOlderResourcesFolder(vCFolderRef& folder) {
  ResultCode code = GetPersonalFolderPath(folder);
  if (code != kResultSuccess) return code;
  for (uint32_t id : {kStringOlderProductFolder, kStringOlderResourcesFolder}) {
    const vCString name = Part(id, 0);
    if (name.IsEmpty()) return kResultResourceNotFound;
    code = folder.AppendSubPath(name);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

}  // namespace

bool AreDefaultResourcesInstalled() {
  vCFRef marker;
  if (GetMarkerRef(marker) != kResultSuccess || !marker.Exists()) return false;
  vCFile file;
  if (file.Open(&marker, kFileAccessRead) != kResultSuccess) return true;
  uint8_t bytes[kMarkerReadLimit + 2] = {};
  int32_t count = 0;
  if (file.ReadCounted(bytes, kMarkerReadLimit, count) != kResultSuccess) return false;
  // The text from the start up to its first NUL unit.
  char16_t units[kMarkerReadLimit / 2 + 1] = {};
  for (int32_t i = 0; i + 1 < count && (bytes[i] | bytes[i + 1]) != 0; i += 2)
    units[i / 2] = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  vCString text(units);
  text.TrimSet(vCString(kMarkerBlanks));
  if (text == kInstalledMarkerText) return false;
  if (count < 4) return false;
  int32_t first;
  std::memcpy(&first, bytes, 4);
  return first >= 1;
}

void WriteInstalledMarker() {
  vCFRef marker;
  const ResultCode formed = GetMarkerRef(marker);
  bool written = false;
  if (formed == kResultSuccess) {
    vCFile file;
    const vCString text(kInstalledMarkerText);
    written = file.Open(&marker, kFileAccessReadWrite) == kResultSuccess && file.WriteUInt32(1) == kResultSuccess &&
              file.WriteRaw(text.c_str(), 2 * text.GetLength()) == kResultSuccess && file.Close() == kResultSuccess;
  }
  if (written) return;
  vCString message = Part(kStringResourcesNotInstalled, 0);
  message.Append(vCString(u"\n\n"));
  if (formed == kResultSuccess) {
    message.Append(Part(kStringResourcesNotInstalled, 1));
    message.Append(marker.GetPath());
  } else {
    message.Append(Part(kStringResourcesNotInstalled, 2));
  }
  ShowMessage(message);
}

ResultCode InstallDefaultResources(CKDWApp& app) {
  if (AreDefaultResourcesInstalled()) return kResultSuccess;
  (void)app.ShowStringIdMessage(static_cast<int32_t>(kStringInstallingResources));

  const vCString defaults = Part(kStringResourceFolders, 0);
  if (!defaults.IsEmpty()) {
    vCFolderRef source;
    source.SetInAppFolder(defaults, 0);
    vCFolderRef user;
    if (GetUserResourcesFolder(user) != kResultSuccess || (!user.Exists() && user.Create() != kResultSuccess)) {
      ShowMessage(Part(kStringResourcesNotInstalled, 0));
      return kResultSuccess;
    }
    // What an earlier installation kept in the documents folder comes first,
    // so that the defaults replace files of the same name.
    vCFolderRef older;
    const ResultCode found = GetOlderResourcesFolder(older);
    if (found != kResultSuccess) return found;
    if (!older.GetPath().IsEmpty() && older.Exists() && user.Exists() &&
        CopyFolder(older, user, 1) != kResultSuccess) {
      ShowMessage(Part(kStringResourcesNotMigrated, 0));
    }
    if (CopyFolder(source, user, 1) != kResultSuccess) {
      ShowMessage(Part(kStringResourcesNotInstalled, 0));
      return kResultSuccess;
    }
  }
  WriteInstalledMarker();
  return kResultSuccess;
}
