/*
 * Finds the folder of the running executable once, from /proc/self/exe, and keeps it in the
 * program's own path form. Tests can lay a second buffer over it, and an atomic flag decides which
 * of the two is handed out.
 */
#include "platform/program_folder.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "platform/native_path.h"

namespace plat {

namespace {

constexpr int32_t kFolderChars = 4096;

char16_t g_realFolder[kFolderChars];
std::once_flag g_realFolderOnce;
char16_t g_testFolder[kFolderChars];
std::atomic<bool> g_useTestFolder{false};

// A link to /opt/app/tool gives /opt/app/. The early returns leave the zero-filled buffer, so a
// failure shows as an empty string.
void FindRealFolder() {
  char native[PATH_MAX + 1];
  const ssize_t length = readlink("/proc/self/exe", native, PATH_MAX);
  if (length <= 0) return;
  // The folder ends at the last '/', which stays as the closing separator.
  ssize_t end = length;
  while (end > 0 && native[end - 1] != '/') --end;
  if (end == 0) return;
  native[end] = 0;
  if (FromNativePath(native, -1, g_realFolder, kFolderChars) == 0) g_realFolder[0] = 0;
}

}  // namespace

const char16_t* ProgramFolder() {
  if (g_useTestFolder.load(std::memory_order_acquire)) return g_testFolder;
  std::call_once(g_realFolderOnce, FindRealFolder);
  return g_realFolder;
}

void SetProgramFolderForTesting(const char16_t* folder) {
  if (folder == nullptr) {
    g_useTestFolder.store(false, std::memory_order_release);
    return;
  }
  int32_t i = 0;
  for (; i < kFolderChars - 1 && folder[i] != 0; ++i) g_testFolder[i] = folder[i];
  g_testFolder[i] = 0;
  // Stored last, with release order, so that a thread seeing the flag newly set also sees the
  // text.
  g_useTestFolder.store(true, std::memory_order_release);
}

}  // namespace plat
