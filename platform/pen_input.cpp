#include "platform/pen_input.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_pen_input.h"

namespace plat {
namespace {

struct PenQueue {
  std::mutex mutex;
  std::condition_variable arrived;
  PenEvent ring[kPenQueueCapacity];
  int32_t head = 0;
  int32_t count = 0;
  bool has_device = false;
  PenDeviceCaps caps;
  // Counts the namings of the device, so a reader can tell a replugged
  // tablet that got the old one's id.
  std::atomic<uint32_t> generation{0};

  PenEvent& At(int32_t i) { return ring[(head + i) % kPenQueueCapacity]; }
  void RemoveAt(int32_t i) {
    for (int32_t j = i; j + 1 < count; ++j) At(j) = At(j + 1);
    --count;
  }
};

PenQueue& Queue() {
  static PenQueue queue;
  return queue;
}

bool IsDue(const PenEvent& event, uint32_t now) { return static_cast<int32_t>(now - event.time) >= 0; }

// Events are queued in order of their due times, so the first is the next due.
int32_t FirstDue(PenQueue& q, uint32_t now) { return q.count > 0 && IsDue(q.At(0), now) ? 0 : -1; }

// What the desktop has sent of the pens but nobody has read yet: a long
// operation polls the pen without pumping messages, and must see it all the
// same. Everything else it has sent stays queued.
void TakeFromDesktop() {
  if (CurrentBackend() == Backend::kX11 && x11::GetConnection() != nullptr) x11::TakePendingPenInput();
}

}  // namespace

bool GetPenDevice(PenDeviceCaps& out) {
  PenQueue& q = Queue();
  std::lock_guard<std::mutex> guard(q.mutex);
  if (!q.has_device) return false;
  out = q.caps;
  return true;
}

// Read at every pen sample: no lock, only the counter.
uint32_t PenDeviceGeneration() { return Queue().generation.load(std::memory_order_acquire); }

bool WaitForPenEvent(uint32_t timeout_ms) {
  PenQueue& q = Queue();
  std::unique_lock<std::mutex> guard(q.mutex);
  uint32_t now = MillisecondClock();
  if (FirstDue(q, now) >= 0) return true;
  if (CurrentBackend() == Backend::kHeadless) {
    uint32_t step = timeout_ms;
    bool found = false;
    if (q.count > 0) {
      uint32_t wait = q.At(0).time - now;
      if (wait <= timeout_ms) {
        step = wait;
        found = true;
      }
    }
    guard.unlock();
    ManualClock::Advance(step);
    return found;
  }
  if (x11::GetConnection() != nullptr) {
    guard.unlock();
    return x11::WaitForPenInput(x11::GetConnection(), timeout_ms, [] {
      PenQueue& pq = Queue();
      std::lock_guard<std::mutex> g(pq.mutex);
      return FirstDue(pq, MillisecondClock()) >= 0;
    });
  }
  q.arrived.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                     [&q] { return FirstDue(q, MillisecondClock()) >= 0; });
  return FirstDue(q, MillisecondClock()) >= 0;
}

bool TakePenEvent(PenEvent& out) {
  PenQueue& q = Queue();
  std::unique_lock<std::mutex> guard(q.mutex);
  if (FirstDue(q, MillisecondClock()) < 0) {
    guard.unlock();
    TakeFromDesktop();
    guard.lock();
    if (FirstDue(q, MillisecondClock()) < 0) return false;
  }
  out = q.At(0);
  q.head = (q.head + 1) % kPenQueueCapacity;
  --q.count;
  return true;
}

int32_t CountPenPackets() {
  TakeFromDesktop();
  PenQueue& q = Queue();
  std::lock_guard<std::mutex> guard(q.mutex);
  uint32_t now = MillisecondClock();
  int32_t n = 0;
  for (int32_t i = 0; i < q.count && IsDue(q.At(i), now); ++i) {
    if (q.At(i).kind == PenEventKind::kPacket) ++n;
  }
  return n;
}

int32_t DiscardPenPackets(int32_t max) {
  TakeFromDesktop();
  PenQueue& q = Queue();
  std::lock_guard<std::mutex> guard(q.mutex);
  uint32_t now = MillisecondClock();
  int32_t removed = 0;
  int32_t i = 0;
  while (i < q.count && removed < max && IsDue(q.At(i), now)) {
    if (q.At(i).kind == PenEventKind::kPacket) {
      q.RemoveAt(i);
      ++removed;
    } else {
      ++i;
    }
  }
  return removed;
}

void QueuePenEvent(const PenEvent& event) {
  PenQueue& q = Queue();
  {
    std::lock_guard<std::mutex> guard(q.mutex);
    if (q.count == kPenQueueCapacity) {
      // Full: the oldest packet gives way; proximity changes are kept.
      int32_t oldest = -1;
      for (int32_t i = 0; i < q.count; ++i) {
        if (q.At(i).kind == PenEventKind::kPacket) {
          oldest = i;
          break;
        }
      }
      if (oldest < 0) return;
      q.RemoveAt(oldest);
    }
    // Keep the queue in due order (an event due earlier than the last one
    // queued goes before it).
    int32_t at = q.count;
    while (at > 0 && static_cast<int32_t>(event.time - q.At(at - 1).time) < 0) --at;
    for (int32_t j = q.count; j > at; --j) q.At(j) = q.At(j - 1);
    ++q.count;
    q.At(at) = event;
  }
  q.arrived.notify_one();
}

void SetAttachedPenDevice(const PenDeviceCaps* caps) { SetPenDeviceForTesting(caps); }

namespace {
std::atomic<TouchListener*> g_touch_listener{nullptr};
}  // namespace

void SetTouchListener(TouchListener* listener) { g_touch_listener.store(listener); }

void DeliverTouchEvent(const TouchEvent& event) {
  if (TouchListener* listener = g_touch_listener.load()) listener->OnTouch(event);
}

void SetPenDeviceForTesting(const PenDeviceCaps* caps) {
  PenQueue& q = Queue();
  std::lock_guard<std::mutex> guard(q.mutex);
  q.has_device = caps != nullptr;
  q.caps = caps != nullptr ? *caps : PenDeviceCaps{};
  q.generation.fetch_add(1, std::memory_order_release);
}

void ResetPenInput() {
  PenQueue& q = Queue();
  std::lock_guard<std::mutex> guard(q.mutex);
  q.head = 0;
  q.count = 0;
  q.has_device = false;
  q.caps = PenDeviceCaps{};
  q.generation.fetch_add(1, std::memory_order_release);
}

}  // namespace plat
