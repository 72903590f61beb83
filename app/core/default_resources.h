#pragma once
// The first start's installation of the default resources: the user's own
// resources folder inside the per-user data folder is filled from an earlier
// installation's folder in the documents folder and then from the defaults
// that ship beside the program, and a marker file records that it was done,
// so later starts skip it.
//
// The marker "resources_installed.prs" holds a 32-bit little-endian 1 and the
// text "Default Resources Written" in UTF-16 little-endian, without end. A
// marker of the text alone is of an older form and counts as not installed.
#include <cstdint>

#include "framework/core/result_codes.h"

class CKDWApp;

// Application strings of the installation.
enum : uint32_t {
  kStringResourceFolders = 150175,      // part 0 the defaults (program-relative), part 1 the user's folder
  kStringOlderProductFolder = 225,      // the earlier installation's folders inside the documents folder
  kStringOlderResourcesFolder = 284,
  kStringInstallingResources = 0xB2D06180,
  kStringResourcesNotInstalled = 0xB2D0617E,  // message | lead-in before a path | text without a path
  kStringResourcesNotMigrated = 0xB2D0617F,
};

inline constexpr char16_t kInstalledMarkerName[] = u"resources_installed.prs";
inline constexpr char16_t kInstalledMarkerText[] = u"Default Resources Written";

// 0, also when the defaults could not be installed (the user was told); a
// failing documents folder or name answers its code and leaves everything
// for the next start.
ResultCode InstallDefaultResources(CKDWApp& app);
bool AreDefaultResourcesInstalled();
// Writes the marker, or tells the user why it could not.
void WriteInstalledMarker();
