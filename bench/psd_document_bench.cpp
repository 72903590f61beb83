// A layered painting of 4000 x 3000 with 20 layers written as a PSD file and
// opened from it, beside ImageMagick reading the same file (every layer and
// the merged image, as MagickReadImageBlob does) in the same run. Each layer
// holds a shaded rectangle of a fifth of the painting with a soft edge, so
// the channels pack as a painting's do: long runs and detail.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/psd_export.h"
#include "app/document/psd_import.h"
#include "app/layers/paint_layer.h"
#include "bench/magick_psd_reader.h"
#include "framework/core/cmd_target.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image_codec.h"
#include "platform/system_info.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int32_t kLayers = 20;

// Sets the painting up from the description and answers the resolution.
class Backbone : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == kMessagePsdSetUpPainting && canvas != nullptr) return canvas->SetUp(*PointerFromParam<CProjectInfo>(low, high));
    if (message == kMessagePsdExportResolution && set == 0) *PointerFromParam<float>(low, high) = 300.0f;
    return kResultSuccess;
  }
  CCanvas* canvas = nullptr;
};

struct Painting {
  Painting() {
    // As the program after its start-up: a worker a processor.
    WorkerCount = std::max(1, plat::ProcessorCount());
    BuildCodecTypeLists();
    SetGlobalBackbone(&backbone);
    SetProgramRenderer(&renderer);
    CProjectInfo project;
    project.width = kWidth;
    project.height = kHeight;
    canvas.SetUp(project);
    CLayerManager& layers = canvas.layerManager;
    for (int32_t i = 0; i < kLayers; ++i) {
      if (i > 0) layers.AddLayer(0, 0, kLayerTypePaint, layers.GetLayerCount(), 0);
      CLayer* layer = AsPaintLayer(layers.GetLayer(i));
      layer->blendMode = i % 3 == 1 ? 25 : 0;
      layer->opacity = 0.5f + 0.025f * static_cast<float>(i);
      const Rect rect{(i * 170) % 2400, (i * 110) % 1800, (i * 170) % 2400 + 1600, (i * 110) % 1800 + 1200};
      CPaintCellNav cells(layer->GetCells(), &rect);
      for (int32_t y = 0; y < cells.GetHeight(); ++y) {
        cells.BeginRow(y);
        for (int32_t x = 0; x < cells.GetWidth(); ++x) {
          const int32_t edge = std::min(std::min(x, cells.GetWidth() - 1 - x), std::min(y, cells.GetHeight() - 1 - y));
          const uint32_t alpha = edge < 40 ? static_cast<uint32_t>(edge * 255 / 40) : 255u;
          const uint32_t red = static_cast<uint32_t>((x / 8 + i * 12) & 0xFF);
          const uint32_t green = static_cast<uint32_t>((y / 6) & 0xFF);
          const uint32_t blue = static_cast<uint32_t>(((x ^ y) >> 4 & 0x3F) + i * 8) & 0xFF;
          cells.NextWritable(true)->colour = alpha << 24 | red << 16 | green << 8 | blue;
        }
      }
    }
    layers.UpdateLayerGroups();
    ExportPaintingAsPsd(file, &canvas);
  }
  ~Painting() {
    SetProgramRenderer(nullptr);
    SetGlobalBackbone(nullptr);
  }
  Backbone backbone;
  CTN3Renderer renderer;
  CCanvas canvas;
  vCMemFile file;
};

Painting& ThePainting() {
  static Painting painting;
  return painting;
}

void BM_ExportPsd(benchmark::State& state) {
  Painting& painting = ThePainting();
  for (auto _ : state) {
    vCMemFile out;
    if (ExportPaintingAsPsd(out, &painting.canvas) != kResultSuccess) state.SkipWithError("export failed");
    benchmark::DoNotOptimize(out.GetLength());
  }
  state.SetBytesProcessed(state.iterations() * painting.file.GetLength());
  state.counters["file_MB"] = static_cast<double>(painting.file.GetLength()) / 1e6;
}
BENCHMARK(BM_ExportPsd)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportPsd(benchmark::State& state) {
  Painting& painting = ThePainting();
  for (auto _ : state) {
    CCanvas canvas;
    painting.backbone.canvas = &canvas;
    CProjectInfo project;
    painting.file.Seek(0);
    if (ImportPsdIntoCanvas(painting.file, &canvas, &project) != kResultSuccess ||
        canvas.layerManager.GetLayerCount() != kLayers + 1) {  // and the paper
      state.SkipWithError("import failed");
    }
    painting.backbone.canvas = nullptr;
  }
  state.SetBytesProcessed(state.iterations() * painting.file.GetLength());
}
BENCHMARK(BM_ImportPsd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: ImageMagick decoding every layer and the merged image of the same bytes.
void BM_ImageMagickReadsPsd(benchmark::State& state) {
  Painting& painting = ThePainting();
  StartMagick();
  for (auto _ : state) {
    const size_t images = MagickReadPsd(painting.file.OwnedBlockData(), static_cast<size_t>(painting.file.GetLength()));
    // The merged image, the paper and every layer.
    if (images != kLayers + 2) state.SkipWithError("ImageMagick did not read every layer");
  }
  StopMagick();
  state.SetBytesProcessed(state.iterations() * painting.file.GetLength());
}
BENCHMARK(BM_ImageMagickReadsPsd)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
