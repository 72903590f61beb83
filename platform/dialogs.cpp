#include "platform/dialogs.h"

#include "platform/backend.h"
#include "platform/headless/headless_dialogs.h"

namespace plat {

int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                   MessageBoxButtons buttons) {
  if (CurrentBackend() == Backend::kHeadless) return headless::MessageBox(owner, text, caption, buttons);
  // The drawn X11 box comes with the X11 window layer; until then the box is not
  // shown and answers as a user who presses OK at once would.
  return kMessageBoxAnswerOk;
}

}  // namespace plat
