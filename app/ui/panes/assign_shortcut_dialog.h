// The small modal dialog in which the user presses the key combination for a
// command of the shortcut editor. Its pane comes with the dialogs; what the
// shortcut handler needs of it is here: while it shows, the handler's assign
// mode is on and every key press comes to the dialog instead of running its
// shortcut.
#pragma once

#include <cstdint>

#include "app/ui/panes/pane.h"
#include "app/ui/shortcut_manager.h"
#include "framework/core/result_codes.h"

inline constexpr int32_t kAssignShortcutPaneId = 124820;

class CTN3AssignShortcutDialog : public CTN5Pane {
 public:
  CTN3AssignShortcutDialog() {
    paneId = kAssignShortcutPaneId;
    modal = 1;
  }
  // The handler's assign mode goes on with the dialog and off with its result.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDismissed(int64_t result) override;
  // Takes every key and answers 2: Enter ends the dialog with OK, Escape
  // without; the space bar and the codes -236 to -229 are passed over;
  // Backspace counts as Delete; any other key is the new combination.
  virtual ResultCode CaptureKey(int32_t key_code, int32_t shift, int32_t ctrl, int32_t alt);
  const CShortcutKeyData& GetCombination() const { return combination_; }

 private:
  CShortcutKeyData combination_;
};
