// The small modal dialog in which the user presses the key combination for a
// command of the shortcut editor.
#pragma once

#include <cstdint>

#include "app/ui/pane.h"
#include "framework/core/result_codes.h"

inline constexpr int32_t kAssignShortcutPaneId = 124820;

class CTN3AssignShortcutDialog : public CTN5Pane {
 public:
  CTN3AssignShortcutDialog() { paneId = kAssignShortcutPaneId; }
  // While the shortcut handler's assign mode is on and the dialog shows, every
  // key press comes here instead of running its shortcut. The dialog keeps
  // the press, so the answer is always 2 (consumed).
  virtual ResultCode OnCapturedKey(int32_t key_code, int32_t shift, int32_t ctrl, int32_t alt) {
    (void)key_code;
    (void)shift;
    (void)ctrl;
    (void)alt;
    return kResultHandled;
  }
};
