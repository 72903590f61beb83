/*
 * Switches the shortcut handler's assign mode on at set-up and off at dismissal, whatever the
 * result, and in between stores each accepted key press as the combination, the latest replacing
 * the one before.
 */
#include "app/ui/panes/assign_shortcut_dialog.h"

#include "app/ui/ui_manager.h"

namespace {

// Without a manager or a handler the call does nothing.
void SetAssignMode(int32_t on) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3ShortcutManager* shortcuts = ui != nullptr ? ui->GetShortcutManager() : nullptr;
  if (CTN3ShortcutHandler* handler = shortcuts != nullptr ? shortcuts->GetHandler() : nullptr)
    handler->SetAlwaysActive(on);
}

}  // namespace

ResultCode CTN3AssignShortcutDialog::Setup(int32_t, int32_t, int32_t, int32_t) {
  SetAssignMode(1);
  return kResultSuccess;
}

ResultCode CTN3AssignShortcutDialog::OnDismissed(int64_t) {
  SetAssignMode(0);
  return kResultSuccess;
}

ResultCode CTN3AssignShortcutDialog::CaptureKey(int32_t key_code, int32_t shift, int32_t ctrl, int32_t alt) {
  if (key_code == 13 || key_code == 27) {
    (void)EndWithResult(key_code == 13 ? kPaneResultOK : kPaneResultCancel);
    return kResultHandled;
  }
  // The space bar and the keys of the input methods make no combination.
  if (key_code == 32 || (key_code >= -236 && key_code <= -229)) return kResultHandled;
  // Backspace (8) is stored as 127, with the three modifiers unchanged.
  combination_ = CShortcutKeyData(key_code == 8 ? 127 : key_code, shift, ctrl, alt);
  return kResultHandled;
}
