#pragma once
// Modal message boxes.
//
// On the headless backend a box is never drawn: it is recorded (owner, text,
// caption, buttons) and answers the next answer a test queued, OK when none is
// queued. A test can also be called back while the box counts as open, to see
// what happens when something arrives during a modal box.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace plat {

enum class MessageBoxButtons : int32_t { kOk = 0 };

// The button the user pressed.
inline constexpr int32_t kMessageBoxAnswerOk = 1;

// Shows a modal box over the owner (or over no window when it is null) and
// returns when the user closes it, with the button pressed.
int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                   MessageBoxButtons buttons);

struct MessageBoxRecord {
  WindowHandle owner = nullptr;
  std::u16string text;
  std::u16string caption;
  MessageBoxButtons buttons = MessageBoxButtons::kOk;
};

// The headless backend's scripted boxes.
class HeadlessDialogs {
 public:
  // Answers are taken first in, first out.
  static void QueueMessageBoxAnswer(int32_t answer);
  // Called with the box's record while the box is open (before it answers);
  // an empty function removes the callback.
  static void SetMessageBoxOpenCallback(std::function<void(const MessageBoxRecord&)> callback);
  // Every box shown since the last Reset, in order.
  static std::vector<MessageBoxRecord> MessageBoxes();
  // Forgets the records, the queued answers and the callback.
  static void Reset();
};

}  // namespace plat
