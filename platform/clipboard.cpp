/*
 * Sends each clipboard call either to the X11 module or to an in-memory table, asking for the
 * current backend anew every time. The X11 branch returns before the table's mutex is taken.
 * Format names are kept apart from both, under their own mutex, so their numbers do not depend on
 * the backend.
 */
#include "platform/clipboard.h"

#include <map>
#include <mutex>

#include "platform/backend.h"
#include "platform/x11/x11_clipboard.h"

namespace plat {
namespace {

struct FormatNames {
  std::mutex mutex;
  // Only ever appended to: a name's position is its number, so removing or reordering entries
  // would change numbers already handed out. The third name registered gets 0xC002.
  std::vector<std::u16string> names;  // index = format - kFirstRegisteredClipboardFormat
};
FormatNames& Names() {
  static FormatNames names;
  return names;
}

struct HeadlessClipboard {
  std::mutex mutex;
  std::map<ClipboardFormat, std::vector<uint8_t>> formats;
  bool refusing = false;
};
HeadlessClipboard& Headless() {
  static HeadlessClipboard clipboard;
  return clipboard;
}

bool OnX11() { return CurrentBackend() == Backend::kX11; }

}  // namespace

ClipboardFormat RegisterClipboardFormat(const char16_t* name) {
  if (name == nullptr || name[0] == u'\0') return 0;
  FormatNames& names = Names();
  // Held over both the search and the append, so two threads registering the same new name cannot
  // add it twice.
  std::lock_guard<std::mutex> lock(names.mutex);
  for (size_t i = 0; i < names.names.size(); ++i) {
    if (names.names[i] == name) return kFirstRegisteredClipboardFormat + static_cast<ClipboardFormat>(i);
  }
  names.names.emplace_back(name);
  return kFirstRegisteredClipboardFormat + static_cast<ClipboardFormat>(names.names.size() - 1);
}

std::u16string ClipboardFormatName(ClipboardFormat format) {
  // Standard formats such as 13 have no entry here, and the unsigned subtraction below would wrap
  // around for them.
  if (format < kFirstRegisteredClipboardFormat) return {};
  FormatNames& names = Names();
  std::lock_guard<std::mutex> lock(names.mutex);
  const size_t index = format - kFirstRegisteredClipboardFormat;
  return index < names.names.size() ? names.names[index] : std::u16string();
}

bool ClearClipboard() {
  if (OnX11()) return x11::ClearClipboard();
  HeadlessClipboard& clipboard = Headless();
  std::lock_guard<std::mutex> lock(clipboard.mutex);
  if (clipboard.refusing) return false;
  clipboard.formats.clear();
  return true;
}

bool SetClipboard(const std::vector<ClipboardItem>& items) {
  if (OnX11()) return x11::SetClipboard(items);
  HeadlessClipboard& clipboard = Headless();
  std::lock_guard<std::mutex> lock(clipboard.mutex);
  if (clipboard.refusing) return false;
  clipboard.formats.clear();
  for (const ClipboardItem& item : items) clipboard.formats[item.format] = item.bytes;
  return true;
}

bool IsClipboardFormatAvailable(ClipboardFormat format) {
  if (OnX11()) return x11::IsClipboardFormatAvailable(format);
  HeadlessClipboard& clipboard = Headless();
  std::lock_guard<std::mutex> lock(clipboard.mutex);
  // A refusing clipboard looks the same as one without the format; GetClipboardData tells the two
  // apart with kFailed and kAbsent.
  return !clipboard.refusing && clipboard.formats.count(format) != 0;
}

ClipboardRead GetClipboardData(ClipboardFormat format, std::vector<uint8_t>& out) {
  if (OnX11()) return x11::GetClipboardData(format, out);
  HeadlessClipboard& clipboard = Headless();
  std::lock_guard<std::mutex> lock(clipboard.mutex);
  if (clipboard.refusing) return ClipboardRead::kFailed;
  // Uses find because operator[] would insert an empty entry, and the format would then count as
  // available.
  const auto it = clipboard.formats.find(format);
  if (it == clipboard.formats.end()) return ClipboardRead::kAbsent;
  out = it->second;
  return ClipboardRead::kOk;
}

namespace headless {

void SetClipboardRefusing(bool refusing) {
  HeadlessClipboard& clipboard = Headless();
  std::lock_guard<std::mutex> lock(clipboard.mutex);
  // The stored formats are kept while refusing, so they can be read again once it is turned off.
  clipboard.refusing = refusing;
}

// Works even while the clipboard is refusing, unlike ClearClipboard. Registered names and their
// numbers stay.
void ResetClipboard() {
  HeadlessClipboard& clipboard = Headless();
  std::lock_guard<std::mutex> lock(clipboard.mutex);
  clipboard.formats.clear();
  clipboard.refusing = false;
}

}  // namespace headless
}  // namespace plat
