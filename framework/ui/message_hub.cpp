#include "framework/ui/message_hub.h"

#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "platform/events.h"
#include "platform/keyboard_layout.h"

int32_t CMessageHub::HandleAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) {
  const int32_t count = listeners_.count;
  if (count == 0) return 0;
  // The listeners of the call are fixed at its start. A copy on the stack
  // serves the usual short list; a long one is copied to the heap.
  constexpr int32_t kInline = 16;
  vCCmdTarget* inline_copy[kInline];
  vCArray<vCCmdTarget*> heap_copy;
  vCCmdTarget** targets = inline_copy;
  if (count > kInline) {
    for (int32_t i = 0; i < count; ++i) {
      if (heap_copy.Add(listeners_.data[i]) != kResultSuccess) return 0;
    }
    targets = heap_copy.data;
  } else {
    for (int32_t i = 0; i < count; ++i) inline_copy[i] = listeners_.data[i];
  }
  const uint32_t removals_at_start = removals_;
  for (int32_t i = 0; i < count; ++i) {
    vCCmdTarget* target = targets[i];
    if (removals_ != removals_at_start) {
      // Something was removed during the call: ask the target only while it
      // is still on the list (it may have been deleted since).
      bool listed = false;
      for (int32_t j = 0; j < listeners_.count && !listed; ++j) listed = listeners_.data[j] == target;
      if (!listed) continue;
    }
    const int32_t answer = target->HandleAppMessage(message, sender, low, high);
    if (answer != 0) return answer;
  }
  return 0;
}

void CMessageHub::AddListener(vCCmdTarget* target) { (void)listeners_.Add(target); }

void CMessageHub::RemoveListener(vCCmdTarget* target) {
  for (int32_t i = 0; i < listeners_.count; ++i) {
    if (listeners_.data[i] == target) {
      listeners_.RemoveAt(i);
      ++removals_;
      return;
    }
  }
}

// ---- shortcuts ----

namespace {

struct KeyCodePair {
  uint32_t virtual_key;
  int32_t key_code;
};

constexpr KeyCodePair kKeyCodes[] = {
    {0x7B, -237}, {0x7A, -238}, {0x79, -239}, {0x78, -240}, {0x77, -241}, {0x76, -242},
    {0x75, -243}, {0x74, -244}, {0x73, -245}, {0x72, -246}, {0x71, -247}, {0x70, -248},
    {0x2E, 127},  {0x2D, -228}, {0x25, -256}, {0x27, -255}, {0x26, -254}, {0x28, -253},
    {0x24, -252}, {0x23, -251}, {0x21, -250}, {0x22, -249},
};

bool IsModifierKey(uint32_t virtual_key) {
  switch (virtual_key) {
    case 0x10:  // Shift
    case 0x11:  // Control
    case 0x12:  // Alt
    case 0x5B:  // the left and right system keys
    case 0x5C:
    case 0xA0:  // left and right Shift, Control, Alt
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5:
      return true;
    default:
      return false;
  }
}

int32_t Held(uint32_t virtual_key) { return plat::GetKeyState(virtual_key) < 0 ? 1 : 0; }

}  // namespace

int32_t KeyCodeFromVirtualKey(uint32_t virtual_key, uint32_t scan_code) {
  for (const KeyCodePair& pair : kKeyCodes)
    if (pair.virtual_key == virtual_key) return pair.key_code;
  return static_cast<int32_t>(plat::KeyCharacter(virtual_key, scan_code));
}

CShortcutManagerBase::~CShortcutManagerBase() {
  CAppBase* app = GetApp();
  if (app != nullptr && app->GetShortcutManager() == this) app->SetShortcutManager(nullptr);
}

ResultCode CShortcutManagerBase::HandleKeyDown(uint32_t virtual_key, uint32_t scan_code) {
  if (IsModifierKey(virtual_key)) return kResultSuccess;
  const int32_t key_code = KeyCodeFromVirtualKey(virtual_key, scan_code);
  if (always_active_ == 0 && TopModalWidget() != nullptr) return kResultSuccess;
  // A command that pumps messages before it returns (a slide, a dialog) may
  // hand on the key's own character and release while it runs: they are
  // swallowed then, and a flag they cleared stays clear, or the next key's
  // character would be taken for them.
  consumed_ = 1;
  const ResultCode r =
      HandleShortcut(key_code, Held(plat::kVirtualKeyShift), Held(plat::kVirtualKeyControl), Held(plat::kVirtualKeyMenu));
  if (r != kResultHandled) consumed_ = 0;
  return r;
}

ResultCode CShortcutManagerBase::HandleShortcut(int32_t, int32_t, int32_t, int32_t) { return kResultSuccess; }
