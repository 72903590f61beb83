#include "platform/events.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/events_internal.h"
#include "platform/headless/headless_windows.h"
#include "platform/x11/x11_events.h"

namespace plat {
namespace {

struct MessageQueue {
  std::mutex mutex;
  std::condition_variable posted;  // headless waits on it
  std::deque<Message> messages;
  bool quit_pending = false;
  int32_t quit_code = 0;
  std::vector<WindowHandle> paints;  // at most one entry per window
  uint8_t keys_down[256] = {};
  // Button releases queued since the start, and how many of them came before
  // the last press taken: its own release is the next one.
  bool press_taken = false;
  uint64_t releases_queued = 0;
  uint64_t releases_before_taken_press = 0;
  TakenPress last_taken_press;
};

MessageQueue& Queue() {
  static MessageQueue queue;
  return queue;
}

// A signal handler may neither take the queue's lock nor make the
// descriptor, so it reaches both through these words.
std::atomic<int64_t> g_session_end_reason{0};
// Set with the first session end noted and kept until the queue is reset,
// also once the note has become its queue message.
std::atomic<bool> g_session_ending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers need lock-free words");
std::atomic<int> g_wake_descriptor{-1};
static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "signal handlers need lock-free words");

// The real backend's waits sleep in poll(); a post from another thread wakes
// them through this descriptor. Made once, kept for the run.
int WakeDescriptor() {
  static const int descriptor = [] {
    const int made = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    g_wake_descriptor.store(made);
    return made;
  }();
  return descriptor;
}

void WakeWaiter() {
  if (CurrentBackend() == Backend::kHeadless) {
    Queue().posted.notify_all();
    return;
  }
  const int descriptor = WakeDescriptor();
  if (descriptor < 0) return;
  const uint64_t one = 1;
  // A full counter still wakes the waiter, so a failed write loses nothing.
  while (write(descriptor, &one, sizeof(one)) < 0 && errno == EINTR) {
  }
}

void ClearWake() {
  const int descriptor = WakeDescriptor();
  if (descriptor < 0) return;
  uint64_t count = 0;
  while (read(descriptor, &count, sizeof(count)) < 0 && errno == EINTR) {
  }
}

bool InRange(uint32_t number, uint32_t first, uint32_t last) {
  if (first == 0 && last == 0) return true;
  return number >= first && number <= last;
}

bool Matches(const Message& message, WindowHandle window, uint32_t first, uint32_t last) {
  if (window != nullptr && message.window != window) return false;
  return InRange(message.message, first, last);
}

void NoteKey(MessageQueue& queue, const Message& message) {
  const uint32_t key = static_cast<uint32_t>(message.wparam) & 0xFF;
  switch (message.message) {
    case kKeyDownMessage:
    case kSysKeyDownMessage:
      queue.keys_down[key] = 1;
      break;
    case kKeyUpMessage:
    case kSysKeyUpMessage:
      queue.keys_down[key] = 0;
      break;
    default:
      break;
  }
}

// Called with the queue's lock held.
bool TakeLocked(MessageQueue& queue, Message& out, WindowHandle window, uint32_t first, uint32_t last,
                bool remove) {
  for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
    if (!Matches(*it, window, first, last)) continue;
    out = *it;
    if (remove) {
      if (IsButtonPressMessage(out.message)) {
        uint64_t after = 0;
        for (auto later = it + 1; later != queue.messages.end(); ++later)
          after += IsButtonReleaseMessage(later->message) ? 1 : 0;
        queue.releases_before_taken_press = queue.releases_queued - after;
        queue.press_taken = true;
        queue.last_taken_press = {queue.last_taken_press.number + 1, out.stamped, out.stamp};
      }
      queue.messages.erase(it);
      NoteKey(queue, out);
    }
    return true;
  }
  if (queue.quit_pending && InRange(kQuitMessage, first, last)) {
    out = Message();
    out.message = kQuitMessage;
    out.wparam = static_cast<uint64_t>(static_cast<int64_t>(queue.quit_code));
    out.time = MillisecondClock();
    if (remove) queue.quit_pending = false;
    return true;
  }
  if (InRange(kPaintMessage, first, last)) {
    for (auto it = queue.paints.begin(); it != queue.paints.end(); ++it) {
      if (window != nullptr && *it != window) continue;
      out = Message();
      out.window = *it;
      out.message = kPaintMessage;
      out.time = MillisecondClock();
      if (remove) queue.paints.erase(it);
      return true;
    }
  }
  if (InRange(kTimerMessage, first, last)) {
    const uint32_t now = MillisecondClock();
    WindowHandle owner = nullptr;
    uint32_t id = 0;
    if (headless::TakeDueTimer(window, now, remove, &owner, &id)) {
      out = Message();
      out.window = owner;
      out.message = kTimerMessage;
      out.wparam = id;
      out.time = now;
      return true;
    }
  }
  return false;
}

// The X11 backend turns what the X connection has delivered into queue
// messages before every look at the queue; a noted session end becomes its
// message here, on the main thread.
void FillFromSystem() {
  if (CurrentBackend() == Backend::kX11) x11::TranslatePendingEvents();
  const int64_t reason = g_session_end_reason.exchange(0);
  if (reason != 0) (void)PostThreadMessageOnce(kEndSessionMessage, 1, reason);
}

void OnSessionEndSignal(int) {
  const int saved_errno = errno;
  detail::NoteSessionEnd(kEndSessionLogoff);
  errno = saved_errno;
}

constexpr int kSessionEndSignals[] = {SIGTERM, SIGHUP};

}  // namespace

namespace detail {

bool EnqueueMessage(const Message& message) {
  MessageQueue& queue = Queue();
  {
    std::lock_guard<std::mutex> guard(queue.mutex);
    // push_back of a deque reports a failed allocation by throwing.
    try {
      queue.messages.push_back(message);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (IsButtonReleaseMessage(message.message)) ++queue.releases_queued;
  }
  WakeWaiter();
  return true;
}

void NoteSessionEnd(int64_t reason) {
  g_session_ending.store(true);
  g_session_end_reason.fetch_or(reason);
  const int descriptor = g_wake_descriptor.load();
  if (descriptor < 0) return;
  const uint64_t one = 1;
  // A full counter still wakes the waiter; nothing here may block.
  (void)!write(descriptor, &one, sizeof(one));
}

bool IsSessionEndNoted() { return g_session_ending.load(); }

void ForgetWindowMessages(WindowHandle window) {
  if (window == nullptr) return;
  MessageQueue& queue = Queue();
  std::lock_guard<std::mutex> guard(queue.mutex);
  for (auto it = queue.messages.begin(); it != queue.messages.end();) {
    if (it->window != window) {
      ++it;
    } else if (it->message == kKeyUpMessage || it->message == kSysKeyUpMessage) {
      // The key was let go all the same: its release stays, for no window.
      it->window = nullptr;
      ++it;
    } else {
      it = queue.messages.erase(it);
    }
  }
  for (auto it = queue.paints.begin(); it != queue.paints.end();) {
    it = *it == window ? queue.paints.erase(it) : it + 1;
  }
}

}  // namespace detail

bool GetMessage(Message& out, WindowHandle window, uint32_t first, uint32_t last) {
  MessageQueue& queue = Queue();
  for (;;) {
    FillFromSystem();
    {
      std::unique_lock<std::mutex> lock(queue.mutex);
      if (TakeLocked(queue, out, window, first, last, true)) return out.message != kQuitMessage;
      if (CurrentBackend() == Backend::kHeadless) {
        // Only another thread can post now; it notifies under no lock, so the
        // predicate is checked again after every wake.
        queue.posted.wait(lock);
        continue;
      }
    }
    // The wait ends when the next timer falls due at the latest.
    x11::WaitForInput(WakeDescriptor(), headless::MillisecondsToNextTimer(MillisecondClock()));
    ClearWake();
  }
}

bool PeekMessage(Message& out, WindowHandle window, uint32_t first, uint32_t last, bool remove) {
  FillFromSystem();
  MessageQueue& queue = Queue();
  std::lock_guard<std::mutex> guard(queue.mutex);
  return TakeLocked(queue, out, window, first, last, remove);
}

bool PostMessage(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) {
  Message entry;
  entry.window = window;
  entry.message = message;
  entry.wparam = wparam;
  entry.lparam = lparam;
  entry.time = MillisecondClock();
  return detail::EnqueueMessage(entry);
}

bool PostThreadMessage(uint32_t message, uint64_t wparam, int64_t lparam) {
  return PostMessage(nullptr, message, wparam, lparam);
}

bool PostThreadMessageOnce(uint32_t message, uint64_t wparam, int64_t lparam) {
  MessageQueue& queue = Queue();
  {
    std::lock_guard<std::mutex> guard(queue.mutex);
    for (const Message& queued : queue.messages) {
      if (queued.window == nullptr && queued.message == message && queued.wparam == wparam) return true;
    }
    Message entry;
    entry.message = message;
    entry.wparam = wparam;
    entry.lparam = lparam;
    entry.time = MillisecondClock();
    try {
      queue.messages.push_back(entry);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  WakeWaiter();
  return true;
}

void PostQuitMessage(int32_t exit_code) {
  MessageQueue& queue = Queue();
  {
    std::lock_guard<std::mutex> guard(queue.mutex);
    queue.quit_pending = true;
    queue.quit_code = exit_code;
  }
  WakeWaiter();
}

bool WatchSessionEndSignals() {
  (void)WakeDescriptor();  // the handler cannot make it
  struct sigaction action = {};
  action.sa_handler = OnSessionEndSignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kSessionEndSignals) sigaddset(&action.sa_mask, signal_number);
  action.sa_flags = SA_RESTART;
  for (int signal_number : kSessionEndSignals) {
    if (sigaction(signal_number, &action, nullptr) != 0) {
      StopWatchingSessionEndSignals();
      return false;
    }
  }
  return true;
}

void StopWatchingSessionEndSignals() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kSessionEndSignals) (void)sigaction(signal_number, &action, nullptr);
}

void InvalidateNativeWindow(WindowHandle window) {
  if (window == nullptr) return;
  MessageQueue& queue = Queue();
  {
    std::lock_guard<std::mutex> guard(queue.mutex);
    for (WindowHandle pending : queue.paints)
      if (pending == window) return;
    try {
      queue.paints.push_back(window);
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  WakeWaiter();
}

bool HasPendingPaint() {
  Message message;
  return PeekMessage(message, nullptr, kPaintMessage, kPaintMessage, false);
}

void ValidateNativeWindow(WindowHandle window) {
  MessageQueue& queue = Queue();
  std::lock_guard<std::mutex> guard(queue.mutex);
  for (auto it = queue.paints.begin(); it != queue.paints.end(); ++it) {
    if (*it == window) {
      queue.paints.erase(it);
      return;
    }
  }
}

namespace {

std::atomic<ModalDispatch> g_modal_dispatch{nullptr};
// A modal step is under way: the dispatch's own waits take no paints.
bool g_dispatching_modal_paints = false;

size_t PendingPaintCount() {
  MessageQueue& queue = Queue();
  std::lock_guard<std::mutex> guard(queue.mutex);
  return queue.paints.size();
}

// The first pending paint, taken; false when none is.
bool TakePendingPaint(WindowHandle& window) {
  MessageQueue& queue = Queue();
  std::lock_guard<std::mutex> guard(queue.mutex);
  if (queue.paints.empty()) return false;
  window = queue.paints.front();
  queue.paints.erase(queue.paints.begin());
  return true;
}

}  // namespace

void SetModalDispatch(ModalDispatch dispatch) { g_modal_dispatch.store(dispatch); }

namespace detail {

void DispatchModalPaints() {
  const ModalDispatch dispatch = g_modal_dispatch.load();
  if (dispatch == nullptr || g_dispatching_modal_paints) return;
  g_dispatching_modal_paints = true;
  if (CurrentBackend() == Backend::kX11) x11::TranslateExposures();
  // Only the paints pending now, each window's once: a window marked again
  // while it is drawn goes to the back of the list and waits for the next step.
  WindowHandle window = nullptr;
  for (size_t left = PendingPaintCount(); left > 0 && TakePendingPaint(window); --left) {
    Message message;
    message.window = window;
    message.message = kPaintMessage;
    message.time = MillisecondClock();
    dispatch(message);
  }
  g_dispatching_modal_paints = false;
}

// Only a wait whose steps read the connection may watch it: what they leave
// unread would keep it readable and the wait from ever sleeping.
int ModalWaitDescriptor() {
  if (g_modal_dispatch.load() == nullptr || g_dispatching_modal_paints || CurrentBackend() != Backend::kX11) return -1;
  return x11::ConnectionDescriptor();
}

}  // namespace detail

int16_t GetKeyState(uint32_t virtual_key) {
  MessageQueue& queue = Queue();
  std::lock_guard<std::mutex> guard(queue.mutex);
  return queue.keys_down[virtual_key & 0xFF] != 0 ? static_cast<int16_t>(-32768) : 0;
}

bool IsTakenPressReleased() {
  FillFromSystem();
  MessageQueue& queue = Queue();
  std::lock_guard<std::mutex> guard(queue.mutex);
  return queue.press_taken && queue.releases_queued > queue.releases_before_taken_press;
}

TakenPress LastTakenPress() {
  MessageQueue& queue = Queue();
  std::lock_guard<std::mutex> guard(queue.mutex);
  return queue.last_taken_press;
}

int32_t CountQueuedMessages(uint32_t first, uint32_t last) {
  MessageQueue& queue = Queue();
  std::lock_guard<std::mutex> guard(queue.mutex);
  int32_t count = 0;
  for (const Message& message : queue.messages)
    if (InRange(message.message, first, last)) ++count;
  return count;
}

void ResetMessageQueue() {
  MessageQueue& queue = Queue();
  std::lock_guard<std::mutex> guard(queue.mutex);
  queue.messages.clear();
  queue.quit_pending = false;
  queue.quit_code = 0;
  queue.paints.clear();
  for (uint8_t& key : queue.keys_down) key = 0;
  queue.press_taken = false;
  queue.releases_queued = 0;
  queue.releases_before_taken_press = 0;
  queue.last_taken_press = TakenPress();
  g_session_end_reason.store(0);
  g_session_ending.store(false);
}

uint32_t CurrentThreadId() {
  static std::atomic<uint32_t> next{1};
  thread_local const uint32_t id = next.fetch_add(1);
  return id;
}

}  // namespace plat
