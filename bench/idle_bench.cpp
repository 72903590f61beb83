// What the program costs while nobody uses it: a run with its main window on
// the desktop (run under tools/with_xvfb.sh or on a desktop; without a display
// every benchmark reports the skip), measured over ten seconds in which
// nothing happens once start-up has settled:
//
//   BM_IdleRun/caret:0    nothing on the window needs the heartbeat
//   BM_IdleRun/caret:1    a text field has the focus and its caret blinks
//
// wakeups_per_s counts the context switches of every thread of the process
// (each sleep that ends is one), cpu_s its user and system seconds, core_% the
// share of one core that makes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/window_base.h"
#include "platform/backend.h"
#include "platform/events.h"

namespace {

// Longer than the heartbeat goes on after the last drawing of start-up.
constexpr auto kSettle = std::chrono::seconds(3);
constexpr auto kMeasured = std::chrono::seconds(10);

struct Usage {
  double cpu_seconds = 0.0;
  int64_t switches = 0;
};

Usage TakeUsage() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  Usage out;
  out.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  out.switches = usage.ru_nvcsw + usage.ru_nivcsw;
  return out;
}

// The run of the program in its least form: a main window with a plain
// backdrop (and the field), ticks on once start-up is done; a thread of the
// benchmark takes the figures and ends the run with the quit request.
class IdleApp : public CApp {
 public:
  explicit IdleApp(bool caret) : caret_(caret) {}
  ResultCode StartUp(vCString) override {
    CBackdrop* backdrop = new CBackdrop();
    const ResultCode r = CreateMainWindowSized(backdrop, 0, 640, 480, "Idle", 1);
    if (r != kResultSuccess) return r;
    if (caret_) {
      CTxEdWidget* field = new CTxEdWidget();
      field->SetPosition(40, 40, 0);
      field->SetSize(200, 24, 0);
      field->SetVisible(1, 0);
      backdrop->AddChild(field, 0);
      (void)field->SetText(vCString(u"Tintora"), 1, 0);
      (void)field->CollapseSelection(0);
      field->SetFocus(0);
    }
    backdrop->InvalidateFrame(1);
    SetTicksOn();
    measure_ = std::thread([this] {
      std::this_thread::sleep_for(kSettle);
      const Usage start = TakeUsage();
      std::this_thread::sleep_for(kMeasured);
      const Usage end = TakeUsage();
      cpu_seconds = end.cpu_seconds - start.cpu_seconds;
      wakeups = end.switches - start.switches;
      plat::PostQuitMessage(0);
    });
    return kResultSuccess;
  }
  ~IdleApp() override {
    if (measure_.joinable()) measure_.join();
  }
  void Join() {
    if (measure_.joinable()) measure_.join();
  }

  double cpu_seconds = 0.0;
  int64_t wakeups = 0;

 private:
  bool caret_;
  std::thread measure_;
};

void BM_IdleRun(benchmark::State& state) {
  static const bool started = plat::StartRealBackend();
  if (!started) {
    state.SkipWithError("no X display");
    return;
  }
  for (auto _ : state) {
    IdleApp app(state.range(0) != 0);
    const ResultCode r = app.Run(nullptr, nullptr, vCString(), 1);
    app.Join();
    if (r != kResultSuccess) {
      state.SkipWithError("the run failed");
      return;
    }
    const double seconds = std::chrono::duration<double>(kMeasured).count();
    state.counters["wakeups_per_s"] = static_cast<double>(app.wakeups) / seconds;
    state.counters["cpu_s"] = app.cpu_seconds;
    state.counters["core_%"] = 100.0 * app.cpu_seconds / seconds;
  }
}
BENCHMARK(BM_IdleRun)->ArgName("caret")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
