// Pen and touch input:
//   BM_PacketToPenState        one tablet packet queued and read back through
//                              GetPenState on the headless clock (time per
//                              packet: the handler's own cost).
//   BM_PacketWakesStrokeWait   a packet queued on another thread while the main
//                              thread waits in GetPenState at pen down, on the
//                              real clock (manual time: queue to return;
//                              counters median_us and p90_us of the wake-ups).
//   BM_ContactRecordsThroughLock  taps made on an input thread while the main
//                              thread takes records (items_per_second: records
//                              taken through the queue's lock).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

#include "framework/ui/stylus_plugin.h"
#include "framework/ui/tablet_manager.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/pen_input.h"

namespace {

class BenchHost : public TabletHost {
 public:
  bool HasMainWindow() override { return true; }
  Point SystemCursorPosition() override { return {}; }
  Point ScreenToRoot(Point p) override { return p; }
  Point RootToScreen(Point p) override { return p; }
  int32_t IsPrimaryButtonDown() override { return 0; }
  StylusAdapter* MainStylusAdapter() override { return nullptr; }
  void RemoveOneLeftButtonDown() override {}
};

class NullWindow : public StylusWindow {
 public:
  Point ClientOrigin() override { return {}; }
  bool MouseEndWaiting() override { return false; }
  void PenDownEvent() override {}
  void Gesture(const GestureRecord&, float, float, Point, int32_t) override {}
};

plat::PenDeviceCaps Caps() {
  plat::PenDeviceCaps caps;
  caps.pressure_max = 1024;
  caps.press_threshold = 10;
  caps.tip_button = 0;
  caps.has_tilt = true;
  return caps;
}

void BM_PacketToPenState(benchmark::State& state) {
  plat::SelectBackend(plat::Backend::kHeadless);
  plat::ResetPenInput();
  plat::PenDeviceCaps caps = Caps();
  plat::SetPenDeviceForTesting(&caps);
  BenchHost host;
  TabletManager manager;
  manager.SetHost(&host);
  manager.StartTabletInput();
  manager.BeginStroke();
  plat::PenEvent e;
  e.buttons = 1;
  PenState s;
  float sum = 0;
  for (auto _ : state) {
    e.pressure = static_cast<float>(state.iterations() % 1000);
    e.time = plat::MillisecondClock();
    plat::QueuePenEvent(e);
    manager.GetPenState(s);
    sum += s.pressure;
  }
  benchmark::DoNotOptimize(sum);
  plat::ResetPenInput();
}
BENCHMARK(BM_PacketToPenState);

void BM_PacketWakesStrokeWait(benchmark::State& state) {
  plat::SelectBackend(plat::Backend::kX11);  // the real clock; no display is opened
  plat::ResetPenInput();
  plat::PenDeviceCaps caps = Caps();
  plat::SetPenDeviceForTesting(&caps);
  BenchHost host;
  TabletManager manager;
  manager.SetHost(&host);
  manager.StartTabletInput();
  using Clock = std::chrono::steady_clock;
  // Each packet presses differently from the one before, so that the state
  // read back shows whether it has been taken: a flag set after queueing
  // would leave the waiting thread, woken before the flag, to wait out its
  // timeout.
  float pressure = 0.0f;
  float last_seen = std::numeric_limits<float>::quiet_NaN();
  std::vector<double> wakes;
  wakes.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    pressure = pressure == 500.0f ? 600.0f : 500.0f;
    std::atomic<bool> running{false};
    std::atomic<int64_t> queued_at{0};
    std::thread input([&] {
      running = true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      plat::PenEvent e;
      e.buttons = 1;
      e.pressure = pressure;
      e.time = plat::MillisecondClock();
      queued_at = Clock::now().time_since_epoch().count();
      plat::QueuePenEvent(e);
    });
    while (!running) std::this_thread::yield();
    PenState s;
    // A loaded machine may start the thread late, and a wait may end before
    // its packet: wait again until the packet has been taken, so that the
    // time runs from queue to return.
    do {
      manager.BeginStroke();
    } while (manager.GetPenState(s) != 0 || s.pressure == last_seen);
    last_seen = s.pressure;
    const int64_t done = Clock::now().time_since_epoch().count();
    input.join();
    const double seconds = static_cast<double>(done - queued_at.load()) * 1e-9;
    state.SetIterationTime(seconds);
    wakes.push_back(seconds * 1e6);
  }
  // A few wake-ups that a loaded machine delays by a scheduler slice move
  // the mean far from the usual case: the median and the 90th percentile
  // say what a stroke's first packet meets.
  if (!wakes.empty()) {
    std::sort(wakes.begin(), wakes.end());
    state.counters["median_us"] = wakes[wakes.size() / 2];
    state.counters["p90_us"] = wakes[wakes.size() * 9 / 10];
  }
  plat::ResetPenInput();
  plat::SelectBackend(plat::Backend::kHeadless);
}
// Each iteration spends some 250 us of real time for a few microseconds of
// measured time: a fixed count keeps the run short.
BENCHMARK(BM_PacketWakesStrokeWait)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_ContactRecordsThroughLock(benchmark::State& state) {
  plat::SelectBackend(plat::Backend::kHeadless);
  NullWindow window;
  CSyncEventHandlerRTS plugin(&window);
  plugin.SetAttached(1);
  std::atomic<bool> stop{false};
  std::thread input([&] {
    StylusSample s;
    s.id = 1;
    while (!stop.load(std::memory_order_relaxed)) {
      if (plugin.QueuedRecords() > CSyncEventHandlerRTS::kQueueCapacity - 4) {
        std::this_thread::yield();
        continue;
      }
      plugin.StylusDown(s);
      plugin.StylusUp(s.id);
    }
  });
  int64_t taken = 0;
  for (auto _ : state) {
    if (plugin.QueuedRecords() > 0) {
      plugin.TakeRecord();
      ++taken;
    }
  }
  stop = true;
  input.join();
  state.SetItemsProcessed(taken);
}
BENCHMARK(BM_ContactRecordsThroughLock);

}  // namespace
