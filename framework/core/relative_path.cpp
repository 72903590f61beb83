/*
 * Keeps a path relative to one of the application's folders while answering with the full text.
 * Only the relative part and the folder selector are stored; GetPath looks the folder up and joins
 * it each time, so the answer follows the folder in force at the call. SetPath is the way back: it
 * takes that folder off a full text before handing the rest to the base class.
 */
#include "framework/core/relative_path.h"

#include "framework/core/app_services.h"
#include "platform/program_folder.h"

vCString GetAppFolderText(int32_t folder_selector) {
  // Before the application object exists (and in tools that have none) the
  // folder of the program file stands for both.
  const vCAppServices* app = GetAppServices();
  if (app == nullptr) return vCString(plat::ProgramFolder());
  return folder_selector == 0 ? app->GetProgramFolder() : app->GetSupportFolder();
}

vCFRelative::vCFRelative() : vCFPath(vCString(), kPathKindRelative, kUnsetTypeCode, kUnsetTypeCode) {}

vCFRelative::vCFRelative(const vCString& relative_text, int32_t folder_selector)
    : vCFPath(vCString(), kPathKindRelative, kUnsetTypeCode, kUnsetTypeCode), folderSelector_(folder_selector) {
  // The base constructor got an empty text because it cannot reach this class's ReplacePath;
  // storing the text here gives it the ':' conversion.
  vCFRelative::ReplacePath(relative_text);
}

void vCFRelative::Clear() {
  vCFPath::Clear();
  folderSelector_ = 0;
}

bool vCFRelative::Exists() const { return FileExists(*this); }

ResultCode vCFRelative::ReplacePath(const vCString& text) {
  vCString converted = text;
  // A copy that failed for want of memory leaves the old text.
  if (converted.GetLength() != text.GetLength()) return kResultSuccess;
  // Every ':' is turned, including one after a drive letter, so "C:\x" would be stored as "C\\x".
  converted.ReplaceChar(u':', u'\\');
  path_ = converted;
  return kResultSuccess;
}

vCString vCFRelative::GetPath() const {
  // Without this check an empty object would answer the bare folder, which normally exists, and so
  // would pass for a path to something.
  if (path_.IsEmpty()) return vCString();
  const vCString folder = GetAppFolderText(folderSelector_);
  if (folder.IsEmpty()) return path_;
  return folder + path_;
}

ResultCode vCFRelative::SetPath(const vCString& text) {
  const vCString folder = GetAppFolderText(folderSelector_);
  const int32_t folder_length = folder.GetLength();
  // With the folder "C:\Apps\Paint\" (14 characters), the 29 characters of
  // "C:\Apps\Paint\Resources\a.txt" leave the last 15, "Resources\a.txt". If the folder stayed in,
  // GetPath would put it in front a second time. A text equal to the folder is not longer than it
  // and goes on unchanged.
  if (folder_length > 0 && text.GetLength() > folder_length && text.Left(folder_length) == folder)
    return vCFPath::SetPath(text.Right(text.GetLength() - folder_length));
  return vCFPath::SetPath(text);
}

ResultCode vCFRelative::SetFullPath(const vCString& text) { return vCFRelative::SetPath(text); }
