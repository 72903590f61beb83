#include "platform/shell.h"

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/headless/headless_shell.h"
#include "platform/posix/shell_open.h"

namespace plat {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// "scheme:..." with a scheme of two characters or more (a letter, then letters,
// digits, '+', '-' or '.'), so that a drive letter never reads as one.
bool IsAddress(const char16_t* target) {
  if (!IsAsciiLetter(target[0])) return false;
  int32_t i = 1;
  for (; target[i] != 0; ++i) {
    const char16_t c = target[i];
    if (c == u':') return i >= 2;
    if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return false;
  }
  return false;
}

}  // namespace

ShellOpenResult ShellOpen(WindowHandle owner, const char16_t* target, const char16_t* parameters) {
  if (target == nullptr || target[0] == 0) return ShellOpenResult::kNotFound;
  const bool is_address = IsAddress(target);
  if (!is_address && !PathExists(target)) return ShellOpenResult::kNotFound;
  if (CurrentBackend() == Backend::kHeadless) return headless::ShellOpen(owner, target, parameters);
  return posix::StartShellOpen(target, is_address, nullptr);
}

}  // namespace plat
