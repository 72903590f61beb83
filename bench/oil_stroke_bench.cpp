// The oil brush painting a recorded tablet stroke through the canvas's stroke
// loop on the real clock, beside libmypaint painting the same samples.
//
//   BM_OilStrokeLoop/<brush size in pixels>
//       A stroke of 2,000 samples recorded at 200 Hz (10 s, a looping path
//       over a 4000 x 3000 canvas at zoom 1, the pressure swinging between
//       0.25 and 1) is fed by a device thread, each packet at its time, into
//       the tablet manager, while the canvas's stroke loop paints it with the
//       oil brush of that size (at full pressure), on every worker, with an
//       undo snapshot of every 16 x 16 block the stroke touches.
//       pen_moves: every PenMove call (the loop calls it once a pump step,
//       also when no new sample came, and between samples sleeps until the
//       next one or the tool's own time); painting_moves: those that painted;
//       pen_move_median_ms, pen_move_p99_ms: the duration of those that
//       painted; over_30ms, over_60ms: the share of them past the budgets;
//       samples_taken: the samples that became stroke points (the loop takes
//       the newest packet at each poll; the tool polls again while it
//       renders); points_dropped: samples that came while 40 points waited;
//       latency_median_ms, latency_p99_ms: from a sample's time on the
//       device until the window image shows the paint past it, for every
//       sample of the stroke; paint_seconds: the pen moves that painted and
//       the pen up together; idle_move_seconds: the pen moves that found
//       nothing to paint (the pump here has no messages to wait for);
//       loop_cpu_seconds: the processor time of the thread that runs the
//       stroke loop, from the press to the pen up; process_cpu_seconds: that
//       of the whole process meanwhile (the workers and the device thread
//       too); undo_blocks: the 16 x 16 blocks saved for undo.
//   BM_MyPaintSamples/<brush size in pixels>
//       libmypaint's default brush with the same radius painting the same
//       2,000 samples on its 4000 x 3000 fixed tiled surface, one atomic
//       batch a sample as a program built on it paints each pen event, the
//       rectangle it changed then shown in the window's pixels.
//       sample_median_ms, sample_p99_ms: one sample from stroke_to to the
//       window;
//       paint_seconds: the whole stroke.
// libmypaint is linked by this benchmark only.
#include <benchmark/benchmark.h>
#include <libmypaint/mypaint-brush.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/painting/oil/oil_brush.h"
#include "bench/bench_view_widget.h"
#include "bench/mypaint_window.h"
#include "framework/core/job_group.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/widget.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/pen_input.h"
#include "platform/system_info.h"

namespace {

using bench_view::WidgetView;

using Clock = std::chrono::steady_clock;

constexpr int32_t kCanvasWidth = 4000;
constexpr int32_t kCanvasHeight = 3000;
constexpr int32_t kViewWidth = 1600;
constexpr int32_t kViewHeight = 1000;
constexpr int32_t kSamples = 2000;
constexpr auto kSamplePeriod = std::chrono::milliseconds(5);
constexpr float kTwoPi = 6.2831853f;
// The sample's index rides in its azimuth, which the oil brush barely turns
// by (a fiftieth of a turn over the whole stroke).
constexpr float kIndexScale = 1e-5f;

struct Sample {
  float x, y, pressure;
};

// The recorded stroke: a loop within the view, the pressure swinging.
std::vector<Sample> RecordedStroke() {
  std::vector<Sample> out;
  for (int32_t i = 0; i < kSamples; ++i) {
    const float t = static_cast<float>(i) * 0.005f;
    out.push_back({800.0f + 650.0f * std::sin(kTwoPi * t / 5.0f), 500.0f + 380.0f * std::sin(kTwoPi * t / 3.3f),
                   0.625f + 0.375f * std::sin(kTwoPi * t / 2.1f)});
  }
  return out;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<size_t>(std::min(p * static_cast<double>(v.size()), static_cast<double>(v.size() - 1)));
  return v[i];
}

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// An undo record of the layer's 16 x 16 blocks: the first time a block is
// touched its cells are copied out, as the undo manager will.
class BlockSnapshots final : public CCanvasUndoSnapshots {
 public:
  explicit BlockSnapshots(CLayer* layer)
      : layer_(layer), columns_((kCanvasWidth + 15) / 16), saved_(static_cast<size_t>(columns_) * ((kCanvasHeight + 15) / 16)) {}
  int32_t IsRecordFileOpen() override { return 1; }
  int32_t IsRecordOpen() override { return open_; }
  ResultCode BeginLayerSnapshot(int32_t, int32_t, int32_t) override {
    open_ = 1;
    return kResultSuccess;
  }
  ResultCode SnapshotRegion(CCanvas*, const Rect& rect) override {
    if (open_ == 0) return kResultSuccess;
    const int32_t c0 = std::max(rect.left, 0) / 16;
    const int32_t c1 = (std::min(rect.right, kCanvasWidth) - 1) / 16;
    const int32_t r0 = std::max(rect.top, 0) / 16;
    const int32_t r1 = (std::min(rect.bottom, kCanvasHeight) - 1) / 16;
    for (int32_t r = r0; r <= r1; ++r)
      for (int32_t c = c0; c <= c1; ++c) {
        const size_t i = static_cast<size_t>(r) * columns_ + c;
        if (saved_[i]) continue;
        saved_[i] = true;
        const Rect block{c * 16, r * 16, c * 16 + 16, r * 16 + 16};
        CPaintCellNav nav(layer_->GetCells(), &block);
        for (int32_t y = 0; y < nav.GetHeight(); ++y) {
          nav.BeginRow(y);
          for (int32_t x = 0; x < nav.GetWidth(); ++x) {
            const CPaintCell* cell = nav.Next();
            blocks_.push_back(cell != nullptr ? *cell : CPaintCell{});
          }
        }
      }
    return kResultSuccess;
  }
  ResultCode CommitLayerSnapshot() override {
    open_ = 0;
    return kResultSuccess;
  }
  ResultCode RestoreBlocks(void*) override { return kResultSuccess; }
  ResultCode RecordSticker(int32_t, const void*) override { return kResultSuccess; }
  ResultCode WriteInt32(int32_t) override { return kResultSuccess; }
  ResultCode BeginRecord(int32_t, int32_t, int32_t) override { return kResultSuccess; }
  ResultCode CommitRecord() override { return kResultSuccess; }
  void LockSnapshots() override { lock_.lock(); }
  void UnlockSnapshots() override { lock_.unlock(); }
  size_t SavedCells() const { return blocks_.size(); }

 private:
  CLayer* layer_;
  int32_t columns_;
  std::vector<bool> saved_;
  std::vector<CPaintCell> blocks_;
  int32_t open_ = 0;
  std::mutex lock_;
};

class BenchServices final : public CCanvasDocumentServices {
 public:
  explicit BenchServices(CCanvasUndoSnapshots* undo) : undo_(undo) {}
  CCanvasUndoSnapshots* GetFrontUndo() override { return undo_; }
  CCanvasUndoSnapshots* GetDocumentUndo(CCanvas*) override { return undo_; }
  CCanvasTool* GetCanvasTool(CToolBase* token) override { return token; }

 private:
  CCanvasUndoSnapshots* undo_;
};

// The pen's button is held until the stroke's last sample has come.
class DeviceHost final : public TabletHost {
 public:
  bool HasMainWindow() override { return true; }
  Point SystemCursorPosition() override { return Point{}; }
  Point ScreenToRoot(Point p) override { return p; }
  Point RootToScreen(Point p) override { return p; }
  int32_t IsPrimaryButtonDown() override { return Clock::now() < releaseAt ? 1 : 0; }
  StylusAdapter* MainStylusAdapter() override { return nullptr; }
  void RemoveOneLeftButtonDown() override {}
  Clock::time_point releaseAt;
};

// The application: its pump has nothing to pump here.
class BenchApp final : public CAppBase {
 public:
  explicit BenchApp(TabletManager* tablet) { tablet_manager_ = tablet; }
  ~BenchApp() override { tablet_manager_ = nullptr; }
  ResultCode YieldToMessages(int32_t) override { return kResultSuccess; }
  void DiscardMouseMessages() override {}
};

// What the stroke's samples went through, by index.
struct StrokeLog {
  std::vector<Clock::time_point> sent = std::vector<Clock::time_point>(kSamples);
  std::vector<double> latency;  // ms, by sample as the paint passes it
  std::set<int32_t> points;     // the samples that became stroke points
  int32_t passed = -1;          // the paint has passed every sample up to this one
  int32_t reaching = -1;        // the walk's latest piece ends at this sample
};

int32_t IndexOf(const StrokeSample& s) { return static_cast<int32_t>(std::lround(s.azimuth / kIndexScale)); }

// The oil brush, timing its pen moves and noting where its walk is.
class TimedOil final : public COilPaintNew {
 public:
  explicit TimedOil(StrokeLog* log) : log_(log) {}
  ResultCode PenMove(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample, int32_t poll) override {
    if (strokePath.count >= 40) ++dropped;
    const int32_t segments = segmentCount;
    const Clock::time_point start = Clock::now();
    const ResultCode r = COilPaintNew::PenMove(c, target, sample, poll);
    const double ms = MillisecondsSince(start);
    ++moves;
    total += ms;
    if (segmentCount != segments) rendering.push_back(ms);
    for (int32_t i = 0; i < strokePath.count; ++i) log_->points.insert(IndexOf(strokePath.data[i]));
    return r;
  }
  ResultCode PenUp(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample) override {
    const Clock::time_point start = Clock::now();
    const ResultCode r = COilPaintNew::PenUp(c, target, sample);
    up = MillisecondsSince(start);
    return r;
  }
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override {
    // An emitted position carries the words of its piece's end point.
    log_->reaching = std::max(log_->reaching, IndexOf(currentState.point));
    return COilPaintNew::StrokeContinue(target, rect);
  }
  int64_t moves = 0;
  double total = 0.0;              // ms, every pen move
  std::vector<double> rendering;   // ms, each pen move that painted
  double up = 0.0;
  int32_t dropped = 0;

 private:
  StrokeLog* log_;
};

// A canvas whose redraws go on into the window's pixels, where the painter
// sees them.
class WindowCanvas final : public CCanvas {
 public:
  WindowCanvas(StrokeLog* log) : log_(log), window_(kViewWidth, kViewHeight) {}
  ResultCode RenderRect(const Rect& rect, int32_t flag) override {
    const ResultCode r = CCanvas::RenderRect(rect, flag);
    if (r != kResultSuccess) return r;
    const Rect shown = updater.CanvasRectToView(Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1});
    const ResultCode drawn = updater.Draw(shown, &window_);
    if (drawn != kResultSuccess) return drawn;
    // The walk's piece ends at `reaching`, so the paint has passed the point
    // before it.
    auto it = log_->points.lower_bound(log_->reaching);
    if (it == log_->points.begin()) return kResultSuccess;
    const int32_t passed = *std::prev(it);
    const Clock::time_point now = Clock::now();
    for (int32_t k = log_->passed + 1; k <= passed; ++k)
      log_->latency.push_back(std::chrono::duration<double, std::milli>(now - log_->sent[k]).count());
    log_->passed = std::max(log_->passed, passed);
    return kResultSuccess;
  }

 private:
  StrokeLog* log_;
  CImage window_;
};

float PixelsToSize(float pixels) { return (pixels - 1.6f) / (0.8f * (120.0f - 1.6f)); }

void BM_OilStrokeLoop(benchmark::State& state) {
  plat::SelectBackend(plat::Backend::kX11);  // the real clock; no display is opened
  MultithreadingEnabled = 1;
  WorkerCount = std::max(1, plat::ProcessorCount());
  const std::vector<Sample> stroke = RecordedStroke();
  const auto pixels = static_cast<float>(state.range(0));

  for (auto _ : state) {
    state.PauseTiming();
    StrokeLog log;
    CBackdrop root;
    root.SetSize(kViewWidth, kViewHeight, 0);
    root.SetVisible(1, 0);
    auto* view = new CWidget;
    view->SetSize(kViewWidth, kViewHeight, 0);
    view->SetVisible(1, 0);
    root.AddChild(view, 0);
    WidgetView shown(view);
    auto canvas = std::make_unique<WindowCanvas>(&log);
    CProjectInfo project;
    project.width = kCanvasWidth;
    project.height = kCanvasHeight;
    canvas->SetUp(project);
    canvas->viewWidget = &shown;
    canvas->updater.canvas = canvas.get();
    canvas->viewRect = Rect{0, 0, kCanvasWidth, kCanvasHeight};
    canvas->GetCurrentLayer()->autoAdded = 0;
    CTN3Renderer renderer;
    renderer.SetUpLights();
    SetProgramRenderer(&renderer);
    BlockSnapshots undo(AsPaintLayer(canvas->GetCurrentLayer()));
    BenchServices services(&undo);
    SetCanvasDocumentServices(&services);

    plat::ResetPenInput();
    plat::PenDeviceCaps caps;
    caps.pressure_min = 0.0f;
    caps.pressure_max = 1000.0f;
    caps.press_threshold = 0.0f;
    caps.tip_button = 0;
    caps.has_tilt = true;
    plat::SetPenDeviceForTesting(&caps);
    DeviceHost host;
    TabletManager tablet;
    tablet.SetHost(&host);
    BenchApp app(&tablet);
    WintabUsesCursorPos = 0;
    tablet.StartTabletInput();

    TimedOil oil(&log);
    oil.Touch();
    oil.SetSize(PixelsToSize(pixels));
    canvas->currentTool = &oil;

    // The device: each packet at its time.
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(20);
    host.releaseAt = start + kSamplePeriod * kSamples;
    std::atomic<bool> stop{false};
    std::thread device([&] {
      for (int32_t i = 0; i < kSamples && !stop; ++i) {
        std::this_thread::sleep_until(start + kSamplePeriod * i);
        plat::PenEvent packet;
        packet.x = stroke[static_cast<size_t>(i)].x;
        packet.y = stroke[static_cast<size_t>(i)].y;
        packet.pressure = stroke[static_cast<size_t>(i)].pressure * 1000.0f;
        packet.buttons = 1;
        packet.altitude = 1.0f;
        packet.azimuth = static_cast<float>(i) * kIndexScale;
        packet.time = plat::MillisecondClock();
        log.sent[static_cast<size_t>(i)] = Clock::now();
        plat::QueuePenEvent(packet);
      }
    });
    std::this_thread::sleep_until(start + std::chrono::milliseconds(1));
    state.ResumeTiming();

    int32_t handled = 0;
    const double loopCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const ResultCode result =
        canvas->OnLeftButtonDown(Point{static_cast<int32_t>(stroke[0].x), static_cast<int32_t>(stroke[0].y)}, &handled);
    const double loopCpuSeconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - loopCpu;
    const double processCpuSeconds = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpu;

    state.PauseTiming();
    stop = true;
    device.join();
    if (result != kResultSuccess) state.SkipWithError("the stroke failed");
    double paint = oil.up;
    for (double m : oil.rendering) paint += m;
    const auto share = [&](double budget) {
      double over = 0;
      for (double m : oil.rendering) over += m > budget ? 1.0 : 0.0;
      return oil.rendering.empty() ? 0.0 : over / static_cast<double>(oil.rendering.size());
    };
    state.counters["pen_moves"] = static_cast<double>(oil.moves);
    state.counters["painting_moves"] = static_cast<double>(oil.rendering.size());
    state.counters["pen_move_median_ms"] = Percentile(oil.rendering, 0.5);
    state.counters["pen_move_p99_ms"] = Percentile(oil.rendering, 0.99);
    state.counters["over_30ms"] = share(30.0);
    state.counters["over_60ms"] = share(60.0);
    state.counters["samples_taken"] = static_cast<double>(log.points.size());
    state.counters["points_dropped"] = oil.dropped;
    state.counters["latency_median_ms"] = Percentile(log.latency, 0.5);
    state.counters["latency_p99_ms"] = Percentile(log.latency, 0.99);
    state.counters["paint_seconds"] = paint / 1000.0;
    state.counters["idle_move_seconds"] = (oil.total - (paint - oil.up)) / 1000.0;
    state.counters["loop_cpu_seconds"] = loopCpuSeconds;
    state.counters["process_cpu_seconds"] = processCpuSeconds;
    state.counters["undo_blocks"] = static_cast<double>(undo.SavedCells()) / 256.0;
    SetCanvasDocumentServices(nullptr);
    SetProgramRenderer(nullptr);
    plat::SetPenDeviceForTesting(nullptr);
    plat::ResetPenInput();
    canvas->currentTool = nullptr;
    canvas->viewWidget = nullptr;
    canvas.reset();
    state.ResumeTiming();
  }
  WintabUsesCursorPos = 1;
}
BENCHMARK(BM_OilStrokeLoop)->Arg(20)->Arg(60)->Arg(120)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_MyPaintSamples(benchmark::State& state) {
  const std::vector<Sample> stroke = RecordedStroke();
  const mypaint_window::Reciprocals reciprocals;
  const float radius = static_cast<float>(state.range(0)) / 2.0f;
  for (auto _ : state) {
    state.PauseTiming();
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kCanvasWidth, kCanvasHeight);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
    MyPaintTiledSurface* tiled = reinterpret_cast<MyPaintTiledSurface*>(fixed);
    CImage window(kViewWidth, kViewHeight);
    CImNav out(&window);
    MyPaintBrush* brush = mypaint_brush_new();
    mypaint_brush_from_defaults(brush);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(radius));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_S, 0.8f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_V, 0.6f);
    mypaint_brush_new_stroke(brush);
    std::vector<double> times;
    times.reserve(kSamples);
    state.ResumeTiming();
    const Clock::time_point begin = Clock::now();
    for (const Sample& s : stroke) {
      const Clock::time_point start = Clock::now();
      mypaint_surface_begin_atomic(surface);
      mypaint_brush_stroke_to(brush, surface, s.x, s.y, s.pressure, 0.0f, 0.0f, 0.005);
      MyPaintRectangle changed;
      mypaint_surface_end_atomic(surface, &changed);
      mypaint_window::ShowTiles(tiled, changed, reciprocals, out);
      times.push_back(MillisecondsSince(start));
    }
    const double total = MillisecondsSince(begin);
    state.PauseTiming();
    state.counters["sample_median_ms"] = Percentile(times, 0.5);
    state.counters["sample_p99_ms"] = Percentile(times, 0.99);
    state.counters["paint_seconds"] = total / 1000.0;
    mypaint_brush_unref(brush);
    mypaint_surface_unref(surface);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MyPaintSamples)->Arg(20)->Arg(60)->Arg(120)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
