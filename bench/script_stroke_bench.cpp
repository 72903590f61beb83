// Recording strokes into a script and playing them back, and the decode of a
// script's data block beside zlib's inflate of the same bytes.
//
//   BM_RecordSampleLine
//       One pen sample recorded into an open stroke block: its line built
//       (the wait and the six point fields, each with the digits that read
//       back as the same float) and kept with the stroke's others.
//       budget_share: the sample's cost over the pen move's 30 ms budget.
//   BM_RecordStroke/1000
//       A whole stroke of 1000 samples recorded: its header, its sample lines
//       and its end, where the stroke's lines go to the file in one write.
//       per_sample_us; budget_share: the whole stroke over one 30 ms budget.
//   BM_ReplaySession
//       A 2-minute session (40 strokes of the oil brush at 40 px over a
//       1600 x 1200 painting, 2 s of samples at 100 Hz each, a second apart),
//       recorded through the brush's own pen events, then played back as
//       fast as playback allows (no recorded wait kept) through the script
//       language, the stroke replay and the brush on a fresh painting of the
//       same size. recorded_s: the session's length; replay_s: the playback;
//       realtime_x: recorded_s over replay_s; painted_cells: the cells the
//       playback painted.
//   BM_DecodeDataBlock
//       A 50 MB start-up painting's data block (the painted cells of the
//       session's painting, repeated to 50 MB) read line by line from its
//       script file, 200 bytes a line, into the manager's byte buffer: MB/s
//       of bytes.
//   BM_ZlibInflate
//       zlib's inflate of the same 50 MB (deflated beforehand at level 6),
//       the floor of a byte-per-byte decode: MB/s of bytes out.
// zlib is the yardstick of this benchmark's decode here.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/script_file.h"
#include "app/document/script_manager.h"
#include "app/layers/paint_layer.h"
#include "app/layers/project_info.h"
#include "app/script/script_interpreter.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/painting/oil/oil_brush.h"
#include "framework/core/path.h"
#include "platform/backend.h"
#include "platform/clock.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 1600;
constexpr int32_t kHeight = 1200;
constexpr int32_t kStrokes = 40;
constexpr int32_t kStrokeSamples = 200;
constexpr uint32_t kSampleMs = 10;
constexpr uint32_t kPauseMs = 1000;
constexpr double kBudgetMs = 30.0;
constexpr size_t kBlockBytes = 50u * 1000u * 1000u;

fs::path Folder() {
  static const fs::path folder = [] {
    const fs::path f = fs::temp_directory_path() / ("script_stroke_bench_" + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

vCString ProgramPath(const fs::path& file) {
  std::u16string text;
  for (char c : file.string()) text.push_back(c == '/' ? u'\\' : static_cast<char16_t>(c));
  return vCString(text.c_str());
}

// The backbone of a program with one painting and one tool.
class BenchBackbone final : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    void* record = reinterpret_cast<void*>(static_cast<intptr_t>(JoinParam(low, high)));
    if (set != 0 || record == nullptr) return kResultSuccess;
    if (message == script_msg::kCurrentTool) *static_cast<CToolBase**>(record) = tool;
    if (message == script_msg::kCurrentCanvas) *static_cast<CCanvas**>(record) = canvas;
    if (message == script_msg::kFrontProjectInfo) *static_cast<CProjectInfo**>(record) = project;
    return kResultSuccess;
  }
  CToolBase* tool = nullptr;
  CCanvas* canvas = nullptr;
  CProjectInfo* project = nullptr;
};

// The documents' side of the tools: the recording manager takes the strokes.
class RecordingServices final : public CToolDocumentServices {
 public:
  int32_t GetScriptState(CCanvas*) override { return manager != nullptr ? manager->GetState() : 0; }
  ResultCode RecordStrokeStart(CCanvas*, const StrokeStartRecord& record) override {
    manager->RecordStrokeStart(record);
    return kResultSuccess;
  }
  ResultCode RecordStrokeSample(CCanvas*, const StrokePoint& point, CToolBase* tool) override {
    manager->RecordStrokeSample(point, tool);
    return kResultSuccess;
  }
  ResultCode RecordStrokeEnd(CCanvas*, const StrokePoint& point, CToolBase* tool) override {
    manager->RecordStrokeEnd(point, tool);
    return kResultSuccess;
  }
  CScriptManager* manager = nullptr;
};

class SaveTo final : public CScriptManagerServices {
 public:
  ResultCode ChooseScriptFile(int32_t, const vCString&, vCFRef* out) override {
    out->SetPathText(path);
    return kResultSuccess;
  }
  vCString path;
};

// A painting of the session's size with the oil brush as its tool.
struct Painting {
  CProjectInfo project;
  std::unique_ptr<CCanvas> canvas = std::make_unique<CCanvas>();
  COilPaintNew oil;
  BenchBackbone backbone;
  Painting() {
    project.width = kWidth;
    project.height = kHeight;
    (void)canvas->SetUp(project);
    canvas->GetCurrentLayer()->autoAdded = 0;
    oil.Touch();
    oil.SetSize((40.0f - 1.6f) / (0.8f * (120.0f - 1.6f)));
    canvas->currentTool = &oil;
    backbone.tool = &oil;
    backbone.canvas = canvas.get();
    backbone.project = &project;
    SetGlobalBackbone(&backbone);
  }
  ~Painting() {
    canvas->currentTool = nullptr;
    SetGlobalBackbone(nullptr);
  }
  CLayer* Layer() { return AsPaintLayer(canvas->GetCurrentLayer()); }
};

StrokeSample SessionSample(int32_t stroke, int32_t i) {
  const float t = static_cast<float>(i) / static_cast<float>(kStrokeSamples - 1);
  const float row = 80.0f + 26.0f * static_cast<float>(stroke);
  StrokeSample s;
  s.x = 100.0f + 1400.0f * t;
  s.y = row + 30.0f * std::sin(t * 9.0f + static_cast<float>(stroke));
  s.pressure = 0.6f + 0.4f * std::sin(t * 3.14159f);
  return s;
}

// Paints the session with the brush's own pen events while the painting's
// manager records, and saves the recording: the file.
fs::path RecordSession() {
  const fs::path file = Folder() / "session.tsc";
  if (fs::exists(file)) return file;
  plat::ManualClock::Reset();
  Painting painting;
  CScriptManager manager;
  RecordingServices services;
  services.manager = &manager;
  SetToolDocumentServices(&services);
  SaveTo save;
  save.path = ProgramPath(file);
  SetScriptManagerServices(&save);
  (void)manager.StartRecording(0);
  for (int32_t k = 0; k < kStrokes; ++k) {
    plat::ManualClock::Advance(kPauseMs);
    CanvasOpContext context;
    (void)context.Build(painting.canvas.get(), painting.Layer());
    (void)painting.canvas->BeginLayerSnapshot(0);
    StrokeSample sample = SessionSample(k, 0);
    (void)painting.oil.PenDown(painting.canvas.get(), &context.record, &sample);
    for (int32_t i = 1; i < kStrokeSamples; ++i) {
      plat::ManualClock::Advance(kSampleMs);
      sample = SessionSample(k, i);
      (void)painting.oil.PenMove(painting.canvas.get(), &context.record, &sample, 0);
    }
    (void)painting.oil.PenUp(painting.canvas.get(), &context.record, &sample);
    (void)painting.canvas->CommitLayerSnapshot();
  }
  (void)manager.Stop();
  SetScriptManagerServices(nullptr);
  SetToolDocumentServices(nullptr);
  return file;
}

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  plat::SelectBackend(plat::Backend::kHeadless);
  InstallScriptLanguage();
  setenv("TMPDIR", Folder().c_str(), 1);
}

// ---- recording ----

struct Recording {
  Painting painting;
  CScriptManager manager;
  int32_t samples = 0;
  Recording() {
    plat::ManualClock::Reset();
    (void)manager.StartRecording(0);
  }
  ~Recording() { (void)manager.EndRecording(0); }
  StrokeStartRecord Start() {
    StrokeStartRecord record;
    record.tool = &painting.oil;
    record.sample = SessionSample(0, 0);
    for (int32_t i = 0; i < 3; ++i) (void)record.lookAhead.Add(StrokePoint(SessionSample(0, 0)));
    record.randomSecond = painting.oil.random.w;
    record.randomFirst = painting.oil.random.z;
    return record;
  }
  // A new file once it holds many strokes, so that the disk's state stays
  // out of the figures.
  void Renew() {
    (void)manager.EndRecording(0);
    (void)manager.StartRecording(0);
    samples = 0;
  }
};

void BM_RecordSampleLine(benchmark::State& state) {
  Prepare();
  Recording recording;
  recording.manager.RecordStrokeStart(recording.Start());
  int32_t i = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    plat::ManualClock::Advance(5);
    StrokePoint point(SessionSample(i % kStrokes, i % kStrokeSamples));
    point.x += static_cast<float>(i) * 1e-3f;
    recording.manager.RecordStrokeSample(point, &recording.painting.oil);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (++i % 50000 == 0) {
      state.PauseTiming();
      recording.manager.RecordStrokeEnd(point, &recording.painting.oil);
      recording.Renew();
      recording.manager.RecordStrokeStart(recording.Start());
      state.ResumeTiming();
    }
  }
  recording.manager.RecordStrokeEnd(StrokePoint(SessionSample(0, 0)), &recording.painting.oil);
  const double each = seconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["budget_share"] = each * 1000.0 / kBudgetMs;
}
BENCHMARK(BM_RecordSampleLine);

void BM_RecordStroke(benchmark::State& state) {
  Prepare();
  const auto samples = static_cast<int32_t>(state.range(0));
  Recording recording;
  int32_t strokes = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    recording.manager.RecordStrokeStart(recording.Start());
    for (int32_t i = 0; i < samples; ++i) {
      plat::ManualClock::Advance(5);
      StrokePoint point(SessionSample(strokes % kStrokes, i % kStrokeSamples));
      point.x += static_cast<float>(i) * 1e-3f;
      recording.manager.RecordStrokeSample(point, &recording.painting.oil);
    }
    recording.manager.RecordStrokeEnd(StrokePoint(SessionSample(0, 1)), &recording.painting.oil);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (++strokes % 50 == 0) {
      state.PauseTiming();
      recording.Renew();
      state.ResumeTiming();
    }
  }
  const double each = seconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["per_sample_us"] = each * 1e6 / samples;
  state.counters["budget_share"] = each * 1000.0 / kBudgetMs;
}
BENCHMARK(BM_RecordStroke)->Arg(1000);

// ---- playback ----

int64_t PaintedCells(CLayer* layer) {
  int64_t painted = 0;
  CPaintCellNav nav(layer->GetCells());
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    nav.BeginRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const CPaintCell* cell = nav.Next();
      if (cell != nullptr && (cell->colour != 0 || cell->height != 0)) ++painted;
    }
  }
  return painted;
}

void BM_ReplaySession(benchmark::State& state) {
  Prepare();
  const fs::path file = RecordSession();
  const double recorded = (kStrokes * (kPauseMs + (kStrokeSamples - 1) * kSampleMs)) / 1000.0;
  double seconds = 0.0;
  int64_t painted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    plat::ManualClock::Reset();
    auto painting = std::make_unique<Painting>();
    auto manager = std::make_unique<CScriptManager>();
    const vCFRef script(ProgramPath(file));
    if (manager->LoadScript(&script) != kResultSuccess || manager->Play(0) != kResultSuccess) {
      state.SkipWithError("the session does not load");
      break;
    }
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    while (manager->GetState() == kScriptPlaying) {
      (void)manager->PlaybackTick();
      plat::ManualClock::Advance(1);
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    state.PauseTiming();
    painted = PaintedCells(painting->Layer());
    manager.reset();
    painting.reset();
    state.ResumeTiming();
  }
  if (painted == 0) state.SkipWithError("the playback painted nothing");
  const double replay = seconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["recorded_s"] = recorded;
  state.counters["replay_s"] = replay;
  state.counters["realtime_x"] = replay > 0.0 ? recorded / replay : 0.0;
  state.counters["painted_cells"] = static_cast<double>(painted);
}
BENCHMARK(BM_ReplaySession)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- a data block ----

// The session painting's cells, every byte of each, repeated to 50 MB.
const std::vector<uint8_t>& BlockBytes() {
  static const std::vector<uint8_t> bytes = [] {
    Prepare();
    const fs::path file = RecordSession();
    Painting painting;
    CScriptManager manager;
    const vCFRef script(ProgramPath(file));
    std::vector<uint8_t> cells;
    if (manager.LoadScript(&script) == kResultSuccess && manager.Play(0) == kResultSuccess) {
      while (manager.GetState() == kScriptPlaying) {
        (void)manager.PlaybackTick();
        plat::ManualClock::Advance(1);
      }
    }
    CPaintCellNav nav(painting.Layer()->GetCells());
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      nav.BeginRow(y);
      for (int32_t x = 0; x < nav.GetWidth(); ++x) {
        const CPaintCell* cell = nav.Next();
        CPaintCell value{};
        if (cell != nullptr) value = *cell;
        const auto* raw = reinterpret_cast<const uint8_t*>(&value);
        cells.insert(cells.end(), raw, raw + sizeof value);
      }
    }
    std::vector<uint8_t> out;
    out.reserve(kBlockBytes);
    while (out.size() < kBlockBytes) {
      const size_t take = std::min(cells.size(), kBlockBytes - out.size());
      out.insert(out.end(), cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return out;
  }();
  return bytes;
}

// The block's lines as a recording writes them, in a script file of their own.
fs::path BlockFile() {
  const fs::path file = Folder() / "block.tsc";
  if (fs::exists(file)) return file;
  const std::vector<uint8_t>& bytes = BlockBytes();
  std::u16string text = u"\uFEFF";
  text.reserve(bytes.size() + bytes.size() / 200 * 6 + 16);
  for (size_t at = 0; at < bytes.size(); at += 200) {
    text += u"\t\t\t\t";
    for (size_t i = at; i < std::min(bytes.size(), at + 200); ++i) text.push_back(static_cast<char16_t>(kScriptDataCharBase + bytes[i]));
    text += u"\r\n";
  }
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * 2));
  return file;
}

void BM_DecodeDataBlock(benchmark::State& state) {
  Prepare();
  const fs::path file = BlockFile();
  const size_t expected = BlockBytes().size();
  for (auto _ : state) {
    CScriptManager manager;
    const vCFRef script(ProgramPath(file));
    if (manager.LoadScript(&script) != kResultSuccess) {
      state.SkipWithError("the block does not load");
      break;
    }
    manager.BeginDataBlock(vCString(u"Script Startup Features"));
    while (manager.ReadNextLine() == kResultSuccess) {
      if (manager.ReadBinaryDataLine() != kResultHandled) break;
    }
    if (static_cast<size_t>(manager.dataBytes.count) != expected) {
      state.SkipWithError("the block lost bytes");
      break;
    }
    benchmark::DoNotOptimize(manager.dataBytes.data);
    manager.dataBytes.Free();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(expected));
}
BENCHMARK(BM_DecodeDataBlock)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = BlockBytes();
  uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, bytes.data(), static_cast<uLong>(bytes.size()), 6) != Z_OK) {
    state.SkipWithError("deflate failed");
    return;
  }
  std::vector<uint8_t> out(bytes.size());
  for (auto _ : state) {
    uLongf outSize = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &outSize, packed.data(), packedSize) != Z_OK || outSize != bytes.size()) {
      state.SkipWithError("inflate failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["packed_MB"] = static_cast<double>(packedSize) / 1e6;
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

}  // namespace
