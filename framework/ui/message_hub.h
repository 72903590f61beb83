#pragma once
// Two small classes between the application object and the rest of the
// program. Main thread only.
//
// CMessageHub: the application's list of message listeners. An application
// message goes to each listener in registration order until one answers with a
// value other than 0. The hub does not own its listeners.
//
// CShortcutManagerBase: the base of the user-interface layer's keyboard-shortcut
// manager. The window's key handling gives it every key press first; it turns
// the virtual key into a framework key code, adds the modifier state and asks
// the derived manager, and remembers whether the press was consumed so that the
// character and key-up that follow can be swallowed.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CMessageHub : public vCCmdTarget {
 public:
  // The first non-zero answer of the listeners' HandleAppMessage, else 0. The
  // listeners asked are those registered when the call began, in their order:
  // one added during the call is not asked by it, and one removed during the
  // call (before its turn) is not asked either, so a listener may remove
  // itself or another and then be deleted.
  int32_t HandleAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) override;

  // Appends the target (a target may stand in the list twice); when memory runs
  // out the target is not added.
  void AddListener(vCCmdTarget* target);
  // Removes the first entry of the target; nothing when it is not there.
  void RemoveListener(vCCmdTarget* target);
  int32_t GetListenerCount() const { return listeners_.count; }

 private:
  vCArray<vCCmdTarget*> listeners_;
  // Bumped by every removal, so a call in progress knows when to look again
  // whether the listener whose turn it is is still registered.
  uint32_t removals_ = 0;
};

// Framework key codes of the keys that have no character.
enum : int32_t {
  kKeyCodeLeft = -256,
  kKeyCodeRight = -255,
  kKeyCodeUp = -254,
  kKeyCodeDown = -253,
  kKeyCodeHome = -252,
  kKeyCodeEnd = -251,
  kKeyCodePageUp = -250,
  kKeyCodePageDown = -249,
  kKeyCodeF1 = -248,  // F2 to F20 follow: -247 to -229
  kKeyCodeInsert = -228,
  kKeyCodeDelete = 127,
};

class CShortcutManagerBase : public vCCmdTarget {
 public:
  CShortcutManagerBase() = default;
  // Clears the application's reference when it is this manager.
  ~CShortcutManagerBase() override;

  // 2 when a shortcut consumed the key, else the derived manager's answer or 0.
  // Modifier keys alone answer 0 without asking; so does every key while a
  // modal widget is open, unless the manager is always active.
  // The scan code (bits 16 to 23 of the key message's parameter) tells which
  // key of the layout in use was pressed.
  ResultCode HandleKeyDown(uint32_t virtual_key, uint32_t scan_code = 0);
  // The derived manager runs the command of the key and answers 2; the base
  // has none and answers 0. Each modifier is 0 or 1.
  virtual ResultCode HandleShortcut(int32_t key_code, int32_t shift, int32_t control, int32_t alt);

  int32_t WasConsumed() const { return consumed_; }
  // The character or release that follows a consumed key has been swallowed.
  void ClearConsumed() { consumed_ = 0; }
  int32_t IsAlwaysActive() const { return always_active_; }
  void SetAlwaysActive(int32_t flag) { always_active_ = flag; }

 private:
  int32_t consumed_ = 0;
  int32_t always_active_ = 0;
};

// The framework key code of a virtual key as a key press reports it: the code
// of the keys above for the function, arrow, paging, Insert and Delete keys,
// else the unshifted character of the key in the layout in use (0 for keys
// without one).
int32_t KeyCodeFromVirtualKey(uint32_t virtual_key, uint32_t scan_code = 0);
