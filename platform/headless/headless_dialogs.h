#pragma once
// Scripted message boxes and file and folder dialogs, behind platform/dialogs.h.
#include <cstdint>

#include "platform/dialogs.h"

namespace plat::headless {

int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                   MessageBoxButtons buttons);
FileDialogAnswer RunFileDialog(const FileDialogRequest& request);
FolderDialogAnswer RunFolderDialog(const FolderDialogRequest& request);

}  // namespace plat::headless
