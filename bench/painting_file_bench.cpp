// A painting of 4000 x 3000 with 10 layers, each painted over half its area,
// saved over its earlier file as File Save does and opened again, beside the
// disk floor: the same number of bytes written as a file, read back, and the
// file copied. Each run reports the file's size and the process's peak
// resident memory; the painting itself is resident before the first run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/painting_file.h"
#include "app/document/painting_host_test_support.h"
#include "app/layers/paint_layer.h"
#include "framework/core/cmd_target.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/file_utils.h"
#include "framework/core/job_group.h"
#include "platform/native_path.h"
#include "platform/system_info.h"

namespace {

// Builds one large layered painting, saves it once, then times saving it, loading it and three
// plain disk jobs on a file of the same size. The painting is made the first time a benchmark asks
// for it and then shared, so any one of them can run alone. The plain write, read and copy take
// their length and bytes from the file the setup saved, and all five benchmarks end by reporting
// the same counters.
constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int32_t kLayers = 10;

// The buffer has one UTF-16 unit per byte plus a terminator, which is enough for a UTF-8 path
// because UTF-8 never takes fewer bytes than UTF-16 takes units. It starts zero-filled, and the
// resize cuts it at the first null, so no padding stays in the path.
std::u16string ProgramPath(const std::string& native) {
  std::u16string out(native.size() + 1, u'\0');
  plat::FromNativePath(native.c_str(), -1, out.data(), static_cast<int32_t>(out.size()));
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

// Linux gives ru_maxrss in kilobytes, so 2048000 becomes 2000.0. It is a high-water mark for the
// whole process and never falls: a benchmark that runs later also shows the peaks of those before
// it.
double PeakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Holds the painting together with the program globals that saving and loading rely on. The
// constructor publishes addresses of its own members, so the object must stay where it was built
// until the destructor withdraws them.
struct Painting {
  Painting() {
    backbone.documents = &documents;
    backbone.keepLog = false;
    host.documents = &documents;
    WorkerCount = std::max(1, plat::ProcessorCount());
    BuildCodecTypeLists();
    SetGlobalUIManager(&ui);
    SetGlobalBackbone(&backbone);
    SetProgramRenderer(&renderer);
    SetPaintingFileHost(&host);
    // The process id keeps two runs at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("tintora-ptg-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    documents.Reset();
    CDocument* document = documents.GetFrontDocument();
    document->projectInfo.width = kWidth;
    document->projectInfo.height = kHeight;
    document->projectInfo.name = u"Bench";
    document->canvas->SetUp(document->projectInfo);
    CLayerManager& layers = document->canvas->layerManager;
    for (int32_t i = 0; i < kLayers; ++i) {
      // Layer 0 is expected to exist once the canvas is set up, so ten layers need nine additions.
      // Passing the current count as the position lets GetLayer(i) find the new one.
      if (i > 0) layers.AddLayer(0, 0, kLayerTypePaint, layers.GetLayerCount(), 0);
      CLayer* layer = AsPaintLayer(layers.GetLayer(i));
      // Half of the painting: alternately its left and its top half, shaded,
      // with relief, gloss and metal as brush strokes leave them.
      const Rect rect = i % 2 == 0 ? Rect{0, 0, kWidth / 2, kHeight} : Rect{0, 0, kWidth, kHeight / 2};
      CPaintCellNav cells(layer->GetCells(), &rect);
      for (int32_t y = 0; y < cells.GetHeight(); ++y) {
        cells.BeginRow(y);
        for (int32_t x = 0; x < cells.GetWidth(); ++x) {
          CPaintCell* cell = cells.NextWritable(true);
          const uint32_t red = static_cast<uint32_t>((x / 8 + i * 12) & 0xFF);
          const uint32_t green = static_cast<uint32_t>((y / 6) & 0xFF);
          // The shift binds before the mask, giving 0 to 63, and the layer adds up to 72. For x =
          // 100, y = 36 on layer 3: 100 ^ 36 is 64, shifted 4, plus 24 makes 28.
          const uint32_t blue = static_cast<uint32_t>(((x ^ y) >> 4 & 0x3F) + i * 8) & 0xFF;
          cell->colour = 0xFF000000u | red << 16 | green << 8 | blue;
          cell->height = static_cast<uint16_t>((x * 7 + y * 3 + i) & 0x3FF);
          // The mask clears the lowest bit, so gloss takes even values from 0 to 126.
          cell->gloss = static_cast<uint8_t>(((x + y) & 0x7E));
          cell->metal = static_cast<uint8_t>(i * 10);
        }
      }
    }
    layers.UpdateLayerGroups();
    target = folder / "painting.ptg";
    request.file.SetPath(vCString(ProgramPath(target.string()).c_str()));
    request.name = u"Bench";
    // This first save gives the save benchmark an earlier file to replace, the load benchmark a
    // file to open, and the disk runs their size.
    SavePainting(&request);
    fileBytes = static_cast<int64_t>(std::filesystem::file_size(target));
    // Read after the first save, so the figure includes the memory that save needed at its peak.
    residentBefore = PeakResidentMB();
  }
  // The globals are cleared before the members they point to are destroyed. The error code
  // overload keeps a failed removal from throwing out of the destructor.
  ~Painting() {
    SetPaintingFileHost(nullptr);
    SetProgramRenderer(nullptr);
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  vCCmdTarget ui;
  // Declared before backbone and host, which keep its address, so it is destroyed after them.
  CDocumentManager documents;
  painting_test::StandInBackbone backbone;
  painting_test::TestHost host;
  CTN3Renderer renderer;
  std::filesystem::path folder;
  std::filesystem::path target;
  CProjectInfo request;
  int64_t fileBytes = 0;
  double residentBefore = 0.0;
};

// Each benchmark calls this ahead of its loop, which keeps the costly setup out of the timings.
Painting& ThePainting() {
  static Painting painting;
  return painting;
}

// file_MB counts millions of bytes, while the two memory counters count units of 1024 kilobytes.
void Report(benchmark::State& state, const Painting& painting) {
  state.SetBytesProcessed(state.iterations() * painting.fileBytes);
  state.counters["file_MB"] = static_cast<double>(painting.fileBytes) / 1e6;
  state.counters["painting_MB"] = painting.residentBefore;
  state.counters["peak_MB"] = PeakResidentMB();
}

// File Save over the painting's earlier file: written beside it, then put in place.
void BM_SavePainting(benchmark::State& state) {
  Painting& painting = ThePainting();
  for (auto _ : state) {
    // A fresh copy per run, so nothing a save changes in its request carries over to the next.
    CProjectInfo request = painting.request;
    if (SavePainting(&request) != kResultSuccess) state.SkipWithError("save failed");
  }
  Report(state, painting);
}
BENCHMARK(BM_SavePainting)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening it into a new document, which goes again afterwards.
void BM_LoadPainting(benchmark::State& state) {
  Painting& painting = ThePainting();
  CDocumentManager& documents = painting.documents;
  for (auto _ : state) {
    documents.NewDocument();
    CProjectInfo request = painting.request;
    if (LoadPainting(&request) != kResultSuccess ||
        documents.GetFrontDocument()->canvas->layerManager.GetLayerCount() != kLayers) {
      state.SkipWithError("load failed");
    }
    // Closing is left out of the timing, but it has to happen in each run, or the loaded documents
    // would pile up and raise the peak memory.
    state.PauseTiming();
    documents.HandleMessage(kMessageCloseFrontDocument, nullptr, 0, 0, 1);
    state.ResumeTiming();
  }
  Report(state, painting);
}
BENCHMARK(BM_LoadPainting)->Unit(benchmark::kMillisecond)->Iterations(3);

// The disk floor: the file's bytes written as a new file in pieces of a
// megabyte, read back the same way, and the file copied.
void BM_DiskFloorWrite(benchmark::State& state) {
  Painting& painting = ThePainting();
  // The whole file is read into memory before the loop, so reading it is not timed, though the
  // buffer does count towards peak memory.
  std::vector<char> bytes(static_cast<size_t>(painting.fileBytes));
  std::ifstream(painting.target, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::filesystem::path copy = painting.folder / "floor.bin";
  for (auto _ : state) {
    vCFRef ref(vCString(ProgramPath(copy.string()).c_str()));
    vCFile file;
    if (file.Open(&ref, kFileAccessWrite) != kResultSuccess) state.SkipWithError("open failed");
    for (size_t at = 0; at < bytes.size(); at += 1 << 20) {
      // The last piece takes what is left: 2621440 bytes go out as 1048576, 1048576 and 524288.
      const int32_t n = static_cast<int32_t>(std::min<size_t>(1 << 20, bytes.size() - at));
      if (file.WriteRaw(bytes.data() + at, n) != kResultSuccess) state.SkipWithError("write failed");
    }
    file.Close();
  }
  Report(state, painting);
}
BENCHMARK(BM_DiskFloorWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DiskFloorRead(benchmark::State& state) {
  Painting& painting = ThePainting();
  // One buffer of a megabyte is reused for all pieces, so memory does not grow with the file.
  std::vector<char> bytes(1 << 20);
  for (auto _ : state) {
    vCFRef ref(vCString(ProgramPath(painting.target.string()).c_str()));
    vCFile file;
    if (file.Open(&ref, kFileAccessRead) != kResultSuccess) state.SkipWithError("open failed");
    for (int64_t at = 0; at < painting.fileBytes; at += 1 << 20) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(1 << 20, painting.fileBytes - at));
      if (file.ReadRaw(bytes.data(), n) != kResultSuccess) state.SkipWithError("read failed");
    }
  }
  Report(state, painting);
}
BENCHMARK(BM_DiskFloorRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DiskFloorCopy(benchmark::State& state) {
  Painting& painting = ThePainting();
  // Both paths are converted ahead of the loop, which leaves just the copy in the timing.
  const vCString source(ProgramPath(painting.target.string()).c_str());
  const vCString copy(ProgramPath((painting.folder / "copy.ptg").string()).c_str());
  for (auto _ : state) {
    if (CopyFileText(source, copy, 0) != kResultSuccess) state.SkipWithError("copy failed");
  }
  Report(state, painting);
}
BENCHMARK(BM_DiskFloorCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
