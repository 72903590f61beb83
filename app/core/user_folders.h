#pragma once
// The per-user data folder: the user's application-data folder (the XDG data
// home), "Vantrel Design", then the folder named by the application string
// 150167. It holds the settings, the language choice and the restart painting.
#include "framework/core/folder_ref.h"
#include "framework/core/result_codes.h"

inline constexpr uint32_t kUserFolderNameText = 150167;

// The folder, made when missing: 0; 6 without a reference; 24 when it cannot
// be had (no data home, the name string missing, or it cannot be made).
ResultCode GetUserDataFolder(vCFolderRef* folder);
