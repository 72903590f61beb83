/*
 * Sends each time call to the headless or the posix clock, asking for the current backend anew on
 * every call. The timer resolution count is kept here instead, in one atomic shared by both
 * backends.
 */
#include "platform/clock.h"

#include <atomic>

#include "platform/backend.h"
#include "platform/headless/headless_clock.h"
#include "platform/posix/posix_clock.h"

namespace plat {
namespace {

bool Headless() { return CurrentBackend() == Backend::kHeadless; }

std::atomic<int32_t> g_resolution_requests{0};

}  // namespace

uint32_t MillisecondClock() { return Headless() ? headless::MillisecondClock() : posix::MillisecondClock(); }

int64_t PerformanceCounter() { return Headless() ? headless::PerformanceCounter() : posix::PerformanceCounter(); }

int64_t PerformanceFrequency() {
  return Headless() ? headless::PerformanceFrequency() : posix::PerformanceFrequency();
}

int64_t CalendarSeconds() { return Headless() ? headless::CalendarSeconds() : posix::CalendarSeconds(); }

void Sleep(uint32_t milliseconds) {
  if (Headless()) {
    headless::Sleep(milliseconds);
  } else {
    posix::Sleep(milliseconds);
  }
}

// The requested period is ignored; only the number of requests matters.
void BeginTimerResolution(uint32_t) { g_resolution_requests.fetch_add(1); }

// An end without a begin is ignored, so the count never goes below zero.
void EndTimerResolution(uint32_t) {
  // A failed exchange reloads count, so the test against zero is repeated on the fresh value. With
  // two ends racing for a count of 1, one takes it to 0 and the other stops.
  int32_t count = g_resolution_requests.load();
  while (count > 0 && !g_resolution_requests.compare_exchange_weak(count, count - 1)) {
  }
}

int32_t ActiveTimerResolutionRequests() { return g_resolution_requests.load(); }

}  // namespace plat
