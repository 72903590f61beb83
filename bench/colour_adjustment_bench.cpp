// The colour adjustment of a 4000 x 3000 layer (brightness 0.3, contrast
// 0.4, saturation 0.5), beside ImageMagick (MagickWand) adjusting the same
// picture by `-modulate 130,150,100` and `-brightness-contrast 30x40`, in
// the same run.
//
// BM_ColourAdjustment/workers:N: the layer's cells adjusted into a second
// map (its tiles made by the first round), inline (0) and split by rows of
// tiles over 8 workers; TINTORA_BENCH_ROWS does not apply, the loop has one
// form.
// BM_ColourAdjustmentPlain: the definition, one colour at a time, over the
// same colours: what the prepared form's tables save.
// BM_MagickAdjustColours: ImageMagick's two operations in place on a copy of
// the picture made outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/features/adjustments/colour_adjustment.h"
#include "bench/bench_workers.h"
#include "bench/magick_modulate.h"
#include "bench/magick_psd_reader.h"
#include "bench/painted_cell_map.h"

namespace {

ColourAdjustment Adjustment() {
  ColourAdjustment a;
  a.brightness = 0.3f;
  a.contrast = 0.4f;
  a.saturation = 0.5f;
  return a;
}

CPaintCellMap& Layer() {
  static CPaintCellMap* map = [] {
    auto* m = new CPaintCellMap(bench_maps::kWidth, bench_maps::kHeight);
    bench_maps::PaintPattern(*m, false);
    return m;
  }();
  return *map;
}

// The layer's colours, row after row.
const std::vector<uint32_t>& Colours() {
  static const std::vector<uint32_t> colours = [] {
    std::vector<uint32_t> out;
    out.reserve(static_cast<size_t>(bench_maps::kWidth) * bench_maps::kHeight);
    CPaintCellNav nav(&Layer());
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      nav.BeginRow(y);
      for (int32_t x = 0; x < nav.GetWidth(); ++x) {
        const CPaintCell* cell = nav.Next();
        out.push_back(cell != nullptr ? cell->colour : 0);
      }
    }
    return out;
  }();
  return colours;
}

void BM_ColourAdjustment(benchmark::State& state) {
  bench_workers::UseWorkers(static_cast<int32_t>(state.range(0)));
  CPaintCellMap target(bench_maps::kWidth, bench_maps::kHeight);
  const Rect whole{0, 0, bench_maps::kWidth, bench_maps::kHeight};
  const ColourAdjustment adjustment = Adjustment();
  for (auto _ : state) {
    if (AdjustCellRect(&target, &Layer(), whole, adjustment) != kResultSuccess) state.SkipWithError("refused");
    benchmark::ClobberMemory();
  }
  bench_workers::RestoreWorkers();
  state.SetItemsProcessed(state.iterations() * bench_maps::kWidth * bench_maps::kHeight);
}
BENCHMARK(BM_ColourAdjustment)->ArgName("workers")->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColourAdjustmentPlain(benchmark::State& state) {
  const std::vector<uint32_t>& colours = Colours();
  std::vector<uint32_t> out(colours.size());
  const ColourAdjustment adjustment = Adjustment();
  for (auto _ : state) {
    for (size_t i = 0; i < colours.size(); ++i) out[i] = AdjustColour(colours[i], adjustment);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(colours.size()));
}
BENCHMARK(BM_ColourAdjustmentPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MagickAdjustColours(benchmark::State& state) {
  StartMagick();
  MagickPicture* picture = MagickPictureFromPixels(Colours().data(), bench_maps::kWidth, bench_maps::kHeight);
  if (picture == nullptr) {
    state.SkipWithError("ImageMagick refused the picture");
    StopMagick();
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    MagickPicture* copy = CopyMagickPicture(picture);
    state.ResumeTiming();
    if (!MagickAdjustColours(copy, 130.0, 150.0, 30.0, 40.0)) state.SkipWithError("ImageMagick refused");
    state.PauseTiming();
    FreeMagickPicture(copy);
    state.ResumeTiming();
  }
  FreeMagickPicture(picture);
  StopMagick();
  state.SetItemsProcessed(state.iterations() * bench_maps::kWidth * bench_maps::kHeight);
}
BENCHMARK(BM_MagickAdjustColours)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
