// The undo snapshot of a stroke over the whole of a painted 4000 x 3000 layer
// (47,000 blocks of 16 x 16 cells, 96.6 MB of staged elements):
//
//   BM_StageBlocks/<workers>  every block staged by 1, 2 or 8 threads, each
//                             taking tile-sized rectangles in turn as the
//                             stroke's work items do (the locked form).
//                             items_per_second is blocks staged per second;
//                             lock_held is the share of the wall time the
//                             naming lock is held (the same blocks staged
//                             without the lock on one thread, over the locked
//                             run), lock_wait the share of the workers' time
//                             spent waiting for it.
//   BM_UndoStroke, BM_RedoStroke  one undo (or redo) step of that record; the
//                             opposite step runs outside the timing.
//   BM_PlainCopy              memcpy of the same 96.6 MB, the floor.
//
// bytes_per_second compares all of them on the same bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/undo_temp_files.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/document_services.h"
#include "app/document/undo_manager.h"
#include "app/layers/paint_layer.h"
#include "framework/core/cmd_target.h"
#include "framework/core/folder_ref.h"
#include "platform/native_path.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int32_t kTile = 128;
constexpr int64_t kBlocks = static_cast<int64_t>((kWidth + 15) / 16) * ((kHeight + 15) / 16);
constexpr int64_t kBytes = kBlocks * kUndoPaintElementBytes;

std::u16string ProgramPath(const std::string& native) {
  std::u16string out(native.size() + 1, u'\0');
  plat::FromNativePath(native.c_str(), -1, out.data(), static_cast<int32_t>(out.size()));
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

// Names the benchmark's own scratch folder; answers nothing else.
class Backbone : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == kMessageGetTempFolder && set == 0) {
      PointerFromParam<vCFolderRef>(low, high)->SetPathText(vCString(folder.c_str()));
    }
    return kResultSuccess;
  }
  std::u16string folder;
};

struct Painting {
  Painting() {
    scratch = std::filesystem::temp_directory_path() / ("tintora-undo-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    backbone.folder = ProgramPath(scratch.string());
    SetGlobalUIManager(&ui);
    SetGlobalBackbone(&backbone);
    documents.NewDocument();
    document = documents.GetFrontDocument();
    canvas = document->canvas;
    canvas->SetUp(CProjectInfo(kWidth, kHeight, vCString(), vCString(), nullptr));
    document->projectInfo.width = kWidth;
    document->projectInfo.height = kHeight;
    CLayer* layer = AsPaintLayer(canvas->layerManager.GetLayer(0));
    layer->autoAdded = 0;
    CPaintCellNav cells(layer->GetCells(), nullptr);
    for (int32_t y = 0; y < cells.GetHeight(); ++y) {
      cells.BeginRow(y);
      for (int32_t x = 0; x < cells.GetWidth(); ++x) {
        CPaintCell* cell = cells.NextWritable(true);
        cell->colour = 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8;
        cell->height = static_cast<uint16_t>((x * 7 + y * 3) & 0x3FF);
        cell->gloss = static_cast<uint8_t>((x + y) & 0x7E);
      }
    }
    document->undoManager.Reset(kWidth, kHeight, canvas);
  }
  ~Painting() {
    document->undoManager.Close();
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }

  // Stages every block: by `workers` threads through the locked form, or on
  // this thread without the lock when workers is 0.
  void StageAll(int32_t workers) {
    const int32_t columns = (kWidth + kTile - 1) / kTile;
    const int32_t tiles = columns * ((kHeight + kTile - 1) / kTile);
    auto rect = [&](int32_t t) {
      const int32_t left = (t % columns) * kTile;
      const int32_t top = (t / columns) * kTile;
      return Rect{left, top, left + kTile, top + kTile};
    };
    if (workers == 0) {
      for (int32_t t = 0; t < tiles; ++t) canvas->SnapshotRegion(rect(t));
      return;
    }
    std::vector<std::thread> threads;
    for (int32_t w = 0; w < workers; ++w) {
      threads.emplace_back([&, w] {
        for (int32_t t = w; t < tiles; t += workers) canvas->SnapshotRegionLocked(rect(t));
      });
    }
    for (std::thread& thread : threads) thread.join();
  }

  // The snapshot ends as a record and the record is dropped again, so every
  // round starts from the same history.
  void EndSnapshot() {
    canvas->CommitLayerSnapshot();
    document->undoManager.PopRecord();
  }

  vCCmdTarget ui;
  Backbone backbone;
  CDocumentManager documents;
  CDocumentServices services{&documents};
  CDocument* document = nullptr;
  CCanvas* canvas = nullptr;
  std::filesystem::path scratch;
};

Painting& ThePainting() {
  static Painting painting;
  return painting;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_StageBlocks(benchmark::State& state) {
  Painting& painting = ThePainting();
  const auto workers = static_cast<int32_t>(state.range(0));
  double unlocked = 0.0;
  double locked = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    painting.canvas->BeginLayerSnapshot(0);
    auto start = std::chrono::steady_clock::now();
    painting.StageAll(0);
    unlocked += Seconds(std::chrono::steady_clock::now() - start);
    painting.EndSnapshot();
    painting.canvas->BeginLayerSnapshot(0);
    state.ResumeTiming();

    start = std::chrono::steady_clock::now();
    painting.StageAll(workers);
    locked += Seconds(std::chrono::steady_clock::now() - start);

    state.PauseTiming();
    if (painting.document->undoManager.GetStagedBytes() != kBytes) state.SkipWithError("blocks missing or twice");
    painting.EndSnapshot();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBlocks);
  state.SetBytesProcessed(state.iterations() * kBytes);
  if (locked > 0.0) {
    state.counters["lock_held"] = unlocked / locked;
    state.counters["lock_wait"] = 1.0 - unlocked / (locked * workers);
  }
}

// One step of the whole-layer record; the other direction runs untimed.
void Step(benchmark::State& state, int32_t undo) {
  Painting& painting = ThePainting();
  CKDWUndoManager& manager = painting.document->undoManager;
  painting.canvas->BeginLayerSnapshot(0);
  painting.StageAll(0);
  painting.canvas->CommitLayerSnapshot();
  if (undo == 0) manager.ApplyRecords(1);
  for (auto _ : state) {
    manager.ApplyRecords(undo);
    state.PauseTiming();
    manager.ApplyRecords(undo != 0 ? 0 : 1);
    state.ResumeTiming();
  }
  if (undo == 0) manager.ApplyRecords(0);
  manager.PopRecord();
  state.SetItemsProcessed(state.iterations() * kBlocks);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_UndoStroke(benchmark::State& state) { Step(state, 1); }
void BM_RedoStroke(benchmark::State& state) { Step(state, 0); }

void BM_PlainCopy(benchmark::State& state) {
  std::vector<uint8_t> from(static_cast<size_t>(kBytes), 0x5A);
  std::vector<uint8_t> to(static_cast<size_t>(kBytes), 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlocks);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

BENCHMARK(BM_StageBlocks)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UndoStroke)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedoStroke)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
