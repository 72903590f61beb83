#include "app/cells/undo_temp_files.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/cmd_target.h"
#include "framework/core/file_utils.h"
#include "framework/core/folder_ref.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/system_info.h"

namespace {

constexpr char16_t kNameAlphabet[] = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int32_t kCodeLength = 6;
constexpr char16_t kNameEnd[] = u".tmp";
constexpr int32_t kMaxFreshPoints = 10000;

plat::SrwLock g_naming_lock;
// Guarded by g_naming_lock.
uint32_t g_name_counter = 0;
bool g_counter_seeded = false;
uint64_t g_fresh_points = 0;
bool g_use_system_folder = false;
// The scratch folder as the backbone last named it, with its separator. Work
// items name page files too, and must not ask the backbone from their thread.
vCString g_cached_folder;
bool g_folder_cached = false;
// The files made and not deleted yet, with their holds.
std::vector<std::pair<vCString, plat::HeldFile*>> g_held;

// splitmix64's finaliser: every bit of the input reaches every bit of the
// answer, so seeds that differ in a few bits give unrelated counters.
uint64_t Mix(uint64_t value) {
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

// A counter value far from the last, and from what another process draws.
uint32_t FreshPoint() {
  ++g_fresh_points;
  return static_cast<uint32_t>(Mix(plat::ProcessUniqueSeed() ^ Mix(g_fresh_points)) >> 32);
}

bool IsPrefixUsable(const char16_t* prefix) {
  if (prefix == nullptr || prefix[0] == 0) return false;
  for (const char16_t* c = prefix; *c != 0; ++c) {
    if (*c == u'\\' || *c == u'/' || *c == u':') return false;
  }
  return true;
}

// The six characters of a counter value.
void AppendNameCode(vCString& name, uint32_t counter) {
  char16_t code[kCodeLength + 1];
  for (int32_t k = 0; k < kCodeLength; ++k) code[k] = kNameAlphabet[(counter >> (5 * k)) & 31u];
  code[kCodeLength] = 0;
  name.Append(vCString(code));
}

// The name is prefix "_" six characters of the alphabet ".tmp", exactly.
bool IsNameOfPrefix(const std::u16string& name, const char16_t* prefix) {
  const std::u16string start = std::u16string(prefix) + u'_';
  const std::u16string end = kNameEnd;
  if (name.size() != start.size() + kCodeLength + end.size()) return false;
  if (name.compare(0, start.size(), start) != 0) return false;
  if (name.compare(name.size() - end.size(), end.size(), end) != 0) return false;
  for (size_t i = start.size(); i < start.size() + kCodeLength; ++i) {
    if (std::u16string_view(kNameAlphabet).find(name[i]) == std::u16string_view::npos) return false;
  }
  return true;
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

// The folder for the next name, with its separator; empty when there is none.
vCString FolderFor(TempFileFolder where) {
  if (where == TempFileFolder::kScratch && !g_folder_cached && !g_use_system_folder) {
    const vCString scratch = ScratchFolder();
    if (scratch.IsEmpty()) {
      g_use_system_folder = true;
    } else {
      g_cached_folder = WithSeparator(scratch);
      g_folder_cached = true;
    }
  }
  if (where == TempFileFolder::kScratch && !g_use_system_folder) return g_cached_folder;
  const vCString system = SystemTemporaryFolder();
  return system.IsEmpty() ? vCString() : WithSeparator(system);
}

// Deletes the leftovers of the prefixes in the folder; how many went.
int32_t RemoveStaleIn(const vCString& folder) {
  plat::FolderListing* listing = plat::OpenFolderListing(folder.c_str());
  if (listing == nullptr) return 0;
  const vCString base = WithSeparator(folder);
  int32_t removed = 0;
  plat::FolderEntry entry;
  while (plat::NextFolderEntry(listing, entry)) {
    if (entry.isFolder || entry.isLink) continue;
    bool ours = false;
    for (const char16_t* prefix : kTempFilePrefixes) ours = ours || IsNameOfPrefix(entry.name, prefix);
    if (!ours) continue;
    vCString path = base;
    path.Append(vCString(entry.name.c_str()));
    if (plat::DeleteFileUnlessHeld(path.c_str())) ++removed;
  }
  plat::CloseFolderListing(listing);
  return removed;
}

}  // namespace

plat::SrwLock& UndoNamingLock() { return g_naming_lock; }

vCString MakeTempFile(const char16_t* prefix, TempFileFolder where) {
  if (!IsPrefixUsable(prefix)) return vCString();
  plat::SrwLockGuard guard(g_naming_lock);
  if (!g_counter_seeded) {
    g_name_counter = FreshPoint();
    g_counter_seeded = true;
  }
  vCString folder = FolderFor(where);
  if (folder.IsEmpty()) return vCString();

  int32_t fresh_points = 0;
  while (fresh_points < kMaxFreshPoints) {
    vCString name = folder;
    name.Append(vCString(prefix));
    name.Append(vCString(u"_"));
    AppendNameCode(name, g_name_counter);
    ++g_name_counter;
    name.Append(vCString(kNameEnd));

    plat::HeldFile* hold = nullptr;
    switch (plat::CreateHeldFile(name.c_str(), &hold)) {
      case plat::ExclusiveCreateResult::kCreated:
        g_held.emplace_back(name, hold);
        return name;
      case plat::ExclusiveCreateResult::kExists:
        // Where one name is taken its neighbours likely are too (the
        // leftovers of a run that started from the same point, another
        // process walking the same stretch): the next try is elsewhere.
        g_name_counter = FreshPoint();
        ++fresh_points;
        break;
      case plat::ExclusiveCreateResult::kFailed:
        // A scratch folder in which nothing can be made is as unusable as a
        // missing one; the system's folder is the last resort.
        if (where == TempFileFolder::kSystem || g_use_system_folder) return vCString();
        g_use_system_folder = true;
        folder = FolderFor(where);
        if (folder.IsEmpty()) return vCString();
        break;
    }
  }
  return vCString();
}

vCString MakeUndoTempFileName() { return MakeTempFile(kUndoTempPrefix, TempFileFolder::kScratch); }

ResultCode DeleteTempFile(const vCString& name) {
  plat::HeldFile* hold = nullptr;
  {
    plat::SrwLockGuard guard(g_naming_lock);
    for (size_t i = 0; i < g_held.size(); ++i) {
      if (g_held[i].first == name) {
        hold = g_held[i].second;
        g_held[i] = std::move(g_held.back());
        g_held.pop_back();
        break;
      }
    }
  }
  // Outside the lock, which the tools' snapshots share: a large file takes a
  // while to go. The name goes before the hold, so that a file is never
  // unheld while it stands under its name for a start clearing leftovers.
  const ResultCode deleted = DeleteFileText(name);
  plat::ReleaseHeldFile(hold);
  return deleted;
}

int32_t RemoveStaleTempFiles() {
  // The scratch folder as the backbone names it now, asked on the caller's
  // thread, which is the main thread at start.
  const vCString scratch = ScratchFolder();
  const vCString system = SystemTemporaryFolder();
  plat::SrwLockGuard guard(g_naming_lock);
  int32_t removed = 0;
  if (!scratch.IsEmpty()) removed += RemoveStaleIn(scratch);
  if (!system.IsEmpty() && !(WithSeparator(system) == WithSeparator(scratch))) removed += RemoveStaleIn(system);
  return removed;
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
  for (auto& held : g_held) plat::ReleaseHeldFile(held.second);
  g_held.clear();
}

void SetTempNameCounterForTesting(uint32_t counter) {
  plat::SrwLockGuard guard(g_naming_lock);
  g_name_counter = counter;
  g_counter_seeded = true;
}

int32_t HeldTempFileCountForTesting() {
  plat::SrwLockGuard guard(g_naming_lock);
  return static_cast<int32_t>(g_held.size());
}
