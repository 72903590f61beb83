#include "framework/core/file_utils.h"

#include "framework/core/file_stream.h"
#include "framework/core/relative_path.h"

ResultCode OpenRelativeFile(vCFile& file, const vCString& relative_text, int32_t access_mode, int32_t folder_selector) {
  const vCFRelative path(relative_text, folder_selector);
  if (!path.HasPath()) return kResultBadParameter;
  return file.OpenPath(&path, access_mode);
}

ResultCode OpenRelativeRef(vCFile& file, const vCFRelative& path, int32_t access_mode) {
  if (!path.HasPath()) return kResultBadParameter;
  return file.OpenPath(&path, access_mode);
}

bool AppFileExists(const vCString& relative_text, int32_t folder_selector) {
  const vCFRelative path(relative_text, folder_selector);
  vCFile file;
  // The destructor closes the file.
  return file.OpenPath(&path, kFileAccessRead) == kResultSuccess;
}
