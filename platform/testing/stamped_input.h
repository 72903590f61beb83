#pragma once
// Test support: a button message queued as the X11 backend queues one, with
// the window system's stamp of it, so that a test can play presses a busy
// program takes late. Only tests include this.
#include <cstdint>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/events_internal.h"

namespace tintora_test {

inline bool QueueStampedButtonMessage(plat::WindowHandle window, uint32_t message, uint32_t stamp) {
  plat::Message entry;
  entry.window = window;
  entry.message = message;
  entry.time = plat::MillisecondClock();
  entry.stamped = true;
  entry.stamp = stamp;
  return plat::detail::EnqueueMessage(entry);
}

}  // namespace tintora_test
