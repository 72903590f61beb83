// The message pump on the real backend's clock and queue (no display needed):
//   BM_TicksThroughPump      ticks per second that the tick thread and the pump
//                            deliver to the idle handler (items_per_second);
//                            the goal is one per 3 ms sleep plus scheduling.
//   BM_PostToDispatchLatency time from a post on another thread to its dispatch
//                            by the pump (manual time per message).
//   BM_IdleWakeUps           wake-ups of the pump per second with nothing to do;
//                            extra_wakeups counts those that were not a tick
//                            (the goal is none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/ui/app_win.h"
#include "platform/backend.h"
#include "platform/events.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchApp : public CApp {
 public:
  int64_t ticks = 0;
  int64_t others = 0;
  Clock::time_point dispatched;
  ResultCode OnAppTick() override {
    ++ticks;
    return kResultSuccess;
  }
  ResultCode PreTranslateMessage(const plat::Message& message) override {
    if (message.message == 0x8400) {
      dispatched = Clock::now();
      ++others;
    } else if (message.message != plat::kTimerMessage) {
      ++others;
    }
    return kResultSuccess;
  }
  void Begin() {
    running_.store(1);
    tick_pending_.store(0);
    StartTickThread();
  }
  void End() { StopTickThread(); }
};

void UseRealBackend() {
  plat::SelectBackend(plat::Backend::kX11);
  plat::ResetMessageQueue();
}

void BM_TicksThroughPump(benchmark::State& state) {
  UseRealBackend();
  BenchApp app;
  app.SetTicksOn();
  app.Begin();
  for (auto _ : state) benchmark::DoNotOptimize(app.PumpMessage());
  app.End();
  state.SetItemsProcessed(app.ticks);
}
BENCHMARK(BM_TicksThroughPump)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

void BM_PostToDispatchLatency(benchmark::State& state) {
  UseRealBackend();
  BenchApp app;
  std::mutex mutex;
  std::condition_variable wake;
  bool post = false;
  bool stop = false;
  Clock::time_point posted;
  std::thread poster([&] {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, [&] { return post || stop; });
      if (stop) return;
      post = false;
      posted = Clock::now();
      lock.unlock();
      plat::PostThreadMessage(0x8400, 0, 0);
    }
  });
  for (auto _ : state) {
    const int64_t before = app.others;
    {
      std::lock_guard<std::mutex> lock(mutex);
      post = true;
    }
    wake.notify_one();
    while (app.others == before) app.PumpMessage();
    std::lock_guard<std::mutex> lock(mutex);
    state.SetIterationTime(std::chrono::duration<double>(app.dispatched - posted).count());
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  wake.notify_one();
  poster.join();
}
BENCHMARK(BM_PostToDispatchLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_IdleWakeUps(benchmark::State& state) {
  UseRealBackend();
  BenchApp app;
  app.SetTicksOn();
  app.Begin();
  int64_t wake_ups = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(200)) {
      app.PumpMessage();
      ++wake_ups;
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  app.End();
  state.counters["wakeups_per_second"] = static_cast<double>(wake_ups) / seconds;
  state.counters["extra_wakeups"] = static_cast<double>(wake_ups - app.ticks);
}
BENCHMARK(BM_IdleWakeUps)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
