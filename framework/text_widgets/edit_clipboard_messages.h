#pragma once
// The clipboard messages every editable text widget answers, each acting on
// the widget's own selection. Other messages are not these widgets' concern
// and answer 0.
#include <cstdint>

#include "framework/core/result_codes.h"

class vCString;

// Scoped: the layers name their own clipboard messages alike.
namespace edit_clipboard {
enum : uint32_t {
  kMessageCut = 0xF000000A,
  kMessageCopy = 0xF000000B,
  kMessagePaste = 0xF000000C,
};
}  // namespace edit_clipboard

template <typename Widget>
ResultCode HandleEditClipboardMessage(Widget& widget, uint32_t message) {
  switch (message) {
    case edit_clipboard::kMessageCut:
      return widget.Cut();
    case edit_clipboard::kMessageCopy:
      return widget.Copy();
    case edit_clipboard::kMessagePaste:
      return widget.Paste();
    default:
      return kResultSuccess;
  }
}

// The copy step of Copy and Cut: a selection's text onto the clipboard. An
// empty selection puts nothing there and answers 0; a failure is reported
// with the operation's message ("Failed to copy the requested text." or the
// cut's) and answered.
ResultCode CopyEditTextToClipboard(const vCString& text, bool cut);
