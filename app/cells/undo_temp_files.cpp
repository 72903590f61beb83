#include "app/cells/undo_temp_files.h"

#include <string>

#include "framework/core/cmd_target.h"
#include "framework/core/folder_ref.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace {

constexpr char16_t kNameAlphabet[] = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int32_t kMaxNameTries = 100;

plat::SrwLock g_naming_lock;
// Guarded by g_naming_lock.
uint32_t g_name_counter = 0;
bool g_counter_seeded = false;
bool g_use_system_folder = false;
// The scratch folder as the backbone last named it, with its separator. Work
// items name page files too, and must not ask the backbone from their thread.
vCString g_cached_folder;
bool g_folder_cached = false;

// The six characters of a counter value.
void AppendNameCode(vCString& name, uint32_t counter) {
  char16_t code[7];
  for (int32_t k = 0; k < 6; ++k) code[k] = kNameAlphabet[(counter >> (5 * k)) & 31u];
  code[6] = 0;
  name.Append(vCString(code));
}

// The scratch folder the backbone names, when it names one that exists or can
// be made; empty otherwise.
vCString ScratchFolder() {
  vCCmdTarget* backbone = GetGlobalBackbone();
  if (backbone == nullptr) return vCString();
  vCFolderRef folder;
  const int64_t param = ParamFromPointer(&folder);
  backbone->HandleMessage(kMessageGetTempFolder, nullptr, ParamLow(param), ParamHigh(param), 0);
  if (!folder.HasPath()) return vCString();
  if (!folder.Exists() && folder.Create() != kResultSuccess) return vCString();
  return folder.GetPath();
}

vCString SystemTemporaryFolder() {
  std::u16string path;
  if (!plat::GetSpecialFolder(plat::SpecialFolder::kTemporary, path)) return vCString();
  return vCString(path.c_str());
}

// The folder text with one separator at its end.
vCString WithSeparator(const vCString& folder) {
  vCString out = folder;
  const int32_t length = out.GetLength();
  if (length > 0 && out[length - 1] != u'\\' && out[length - 1] != u'/') out.Append(vCString(u"\\"));
  return out;
}

}  // namespace

plat::SrwLock& UndoNamingLock() { return g_naming_lock; }

vCString MakeUndoTempFileName() {
  plat::SrwLockGuard guard(g_naming_lock);
  if (!g_counter_seeded) {
    // Seeded at first use rather than at static start-up, when the real clock
    // is not yet the one in force.
    g_name_counter = plat::MillisecondClock() * 50u;
    g_counter_seeded = true;
  }

  if (!g_folder_cached && !g_use_system_folder) {
    const vCString scratch = ScratchFolder();
    if (scratch.IsEmpty()) {
      g_use_system_folder = true;
    } else {
      g_cached_folder = WithSeparator(scratch);
      g_folder_cached = true;
    }
  }
  vCString folder;
  if (g_use_system_folder) {
    folder = SystemTemporaryFolder();
    if (folder.IsEmpty()) return vCString();
    folder = WithSeparator(folder);
  } else {
    folder = g_cached_folder;
  }

  for (int32_t attempt = 0; attempt < kMaxNameTries; ++attempt) {
    vCString name = folder;
    name.Append(vCString(u"TNU_"));
    AppendNameCode(name, g_name_counter);
    ++g_name_counter;
    name.Append(vCString(u".tmp"));

    switch (plat::CreateFileExclusive(name.c_str())) {
      case plat::ExclusiveCreateResult::kCreated:
        return name;
      case plat::ExclusiveCreateResult::kExists:
        break;
      case plat::ExclusiveCreateResult::kFailed:
        // A scratch folder in which nothing can be made is as unusable as a
        // missing one; the system's folder is the last resort.
        if (g_use_system_folder) return vCString();
        g_use_system_folder = true;
        folder = SystemTemporaryFolder();
        if (folder.IsEmpty()) return vCString();
        folder = WithSeparator(folder);
        break;
    }
  }
  return vCString();
}

void ForgetUndoTempFolder() {
  plat::SrwLockGuard guard(g_naming_lock);
  g_cached_folder = vCString();
  g_folder_cached = false;
}

void ResetUndoTempNamingForTesting() {
  plat::SrwLockGuard guard(g_naming_lock);
  g_name_counter = 0;
  g_counter_seeded = false;
  g_use_system_folder = false;
  g_cached_folder = vCString();
  g_folder_cached = false;
}
