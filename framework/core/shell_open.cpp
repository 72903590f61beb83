#include "framework/core/shell_open.h"

#include "framework/core/folder_ref.h"
#include "framework/core/app_services.h"
#include "platform/shell.h"

ResultCode ShellOpen(const vCString& file_text, const vCString& parameters) {
  const plat::WindowHandle owner = GetMainWindowHandle();
  switch (plat::ShellOpen(owner, file_text.c_str(), parameters.IsEmpty() ? nullptr : parameters.c_str())) {
    case plat::ShellOpenResult::kStarted:
      return kResultSuccess;
    case plat::ShellOpenResult::kNotFound:
      return kResultFileNotFound;
    case plat::ShellOpenResult::kAccessDenied:
    case plat::ShellOpenResult::kNoAssociation:
      return kResultBadParameter;
    case plat::ShellOpenResult::kOutOfMemory:
      return kResultOutOfMemory;
    case plat::ShellOpenResult::kBadFormat:
      return kResultDamagedObject;
  }
  return kResultSuccess;
}

ResultCode ShellOpenRef(const vCBasePath& path, const vCString& parameters) {
  return ShellOpen(path.GetPath(), parameters);
}

ResultCode ShellOpenPath(const vCString& text) { return ShellOpen(text, vCString()); }

ResultCode vCFPath::OpenInShell() const { return ShellOpen(GetPath(), vCString()); }

bool IsShortcutName(const vCString& name) {
  const int32_t length = name.GetLength();
  return length >= 4 && name.Right(4) == u".lnk";
}

ResultCode ResolveShortcut(const vCString& shortcut_text, vCFRef** file_out, vCFolderRef** folder_out) {
  (void)shortcut_text;
  if (file_out != nullptr) *file_out = nullptr;
  if (folder_out != nullptr) *folder_out = nullptr;
  return kResultGenericFailure;
}
