// Cost of the four distance-field passes over a 2048 x 2048 field, the
// largest the passes take, banded on the work pool with one worker per
// processor and on the calling thread. Each pass is timed alone, on the
// field the passes before it left, and so is the whole run of four.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/core/job_group.h"
#include "framework/imaging/distance_field.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/system_info.h"
#include "platform/work_pool.h"

namespace {

constexpr int32_t kSide = 2048;
constexpr int32_t kThreshold = 0x7FFF;
constexpr size_t kWords = size_t{kSide} * kSide;

// Soft round blobs of coverage: every row and column crosses the threshold
// many times, at all sub-pixel offsets.
const std::vector<uint32_t>& MaskField() {
  static const std::vector<uint32_t> words = [] {
    std::vector<uint32_t> out(kWords);
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        const double v = std::sin(x * 0.013) * std::cos(y * 0.021) + 0.4 * std::sin((x - y) * 0.007);
        const double coverage = std::fmin(std::fmax((v + 1.4) / 2.8, 0.0), 1.0);
        out[size_t{static_cast<uint32_t>(y)} * kSide + x] = static_cast<uint32_t>(coverage * 65535.0) << 16;
      }
    }
    return out;
  }();
  return words;
}

void SetThreading(bool threaded) {
  MultithreadingEnabled = threaded ? 1 : 0;
  WorkerCount = threaded ? plat::ProcessorCount() : 1;
  plat::SetWorkPoolThreadCount(0);
}

using Pass = void (*)(CImNav*);

void MarkColumns(CImNav* n) { MarkColumnCrossings(n, kThreshold); }
void MarkColumnsMT(CImNav* n) { MarkColumnCrossingsMT(n, kThreshold); }
void MarkRows(CImNav* n) { MarkRowCrossings(n, kThreshold); }
void MarkRowsMT(CImNav* n) { MarkRowCrossingsMT(n, kThreshold); }

constexpr Pass kSingle[4] = {MarkColumns, DistanceAlongRows, MarkRows, DistanceAlongColumns};
constexpr Pass kBanded[4] = {MarkColumnsMT, DistanceAlongRowsMT, MarkRowsMT, DistanceAlongColumnsMT};

// range(0): the pass 0 to 3, or 4 for all four in order; range(1): banded.
void BM_DistanceFieldPass(benchmark::State& state) {
  const auto which = static_cast<int32_t>(state.range(0));
  const bool threaded = state.range(1) != 0;
  const Pass* passes = threaded ? kBanded : kSingle;
  SetThreading(threaded);
  CImage image(kSide, kSide);
  auto* pixels = reinterpret_cast<uint32_t*>(image.GetPixels());
  // The field as the passes before the timed one leave it.
  std::vector<uint32_t> start = MaskField();
  {
    std::memcpy(pixels, start.data(), kWords * 4);
    CImNav nav(&image);
    for (int32_t i = 0; i < which && which < 4; ++i) passes[i](&nav);
    std::memcpy(start.data(), pixels, kWords * 4);
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(pixels, start.data(), kWords * 4);
    state.ResumeTiming();
    CImNav nav(&image);
    if (which < 4) {
      passes[which](&nav);
    } else {
      for (int32_t i = 0; i < 4; ++i) passes[i](&nav);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWords));
  state.counters["workers"] = WorkerCount;
  SetThreading(false);
  MultithreadingEnabled = 1;
}
BENCHMARK(BM_DistanceFieldPass)
    ->ArgNames({"pass", "banded"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
