// Cost of the blur over a 4096 x 4096 32-bit image (the low halves, as most
// callers blur), on the work pool with one worker per processor and on the
// calling thread. ms_per_MP is wall-clock milliseconds per megapixel blurred.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "framework/core/job_group.h"
#include "framework/imaging/blur.h"
#include "framework/imaging/image.h"
#include "platform/system_info.h"
#include "platform/work_pool.h"

namespace {

constexpr int32_t kSide = 4096;
// A benchmark argument is an integer, so runs pass an index into this table: 3 selects radius 50.
constexpr float kRadii[] = {0.5f, 1.0f, 5.0f, 50.0f, 500.0f};

// Built on the first call and kept for the life of the process. The fixed seed gives the same
// noise in each process, and the pixels are not refilled between runs, so a blur starts from
// whatever earlier ones left there.
CImage& SharedImage() {
  static CImage* image = [] {
    auto* made = new CImage(kSide, kSide);
    auto* p = reinterpret_cast<uint32_t*>(made->GetPixels());
    uint32_t value = 1;
    for (int64_t i = 0; i < int64_t{kSide} * kSide; ++i) {
      value = value * 1664525u + 1013904223u;
      p[i] = value;
    }
    return made;
  }();
  return *image;
}

// The callable takes the image and the radius and must return 1 on success; any other result marks
// the run as an error.
template <class Blur>
void RunBlur(benchmark::State& state, Blur blur) {
  const float radius = kRadii[state.range(0)];
  const bool threaded = state.range(1) != 0;
  MultithreadingEnabled = threaded ? 1 : 0;
  WorkerCount = threaded ? plat::ProcessorCount() : 1;
  plat::SetWorkPoolThreadCount(0);
  CImage& image = SharedImage();
  if (image.HasPixels() == 0) {
    state.SkipWithError("no memory for the image");
    return;
  }
  // Started after SharedImage() so that filling the image on first use is not counted.
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (blur(&image, radius) != 1) state.SkipWithError("blur failed");
    benchmark::ClobberMemory();
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // One iteration is 16.777216 megapixels, so 100 ms spent on it reports about 5.96 ms_per_MP.
  const double megapixels = static_cast<double>(state.iterations()) * kSide * kSide / 1e6;
  state.counters["ms_per_MP"] = megapixels > 0 ? ms / megapixels : 0;
  state.counters["radius"] = radius;
  // Has to come before WorkerCount is put back to 1 below, or threaded runs would report one
  // worker.
  state.counters["workers"] = WorkerCount;
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
  MultithreadingEnabled = 1;
  WorkerCount = 1;
}

void BM_BlurImage32(benchmark::State& state) {
  RunBlur(state, [](CImage* image, float radius) { return BlurImage32(image, radius, 0); });
}

void BM_BlurNav32Both(benchmark::State& state) {
  RunBlur(state, [](CImage* image, float radius) {
    CImNav nav(image);
    return BlurNav32Both(&nav, radius);
  });
}

// {index of the radius, multithreaded}
void Arguments(benchmark::internal::Benchmark* b) {
  for (int64_t threaded : {1, 0})
    for (int64_t r = 0; r < static_cast<int64_t>(std::size(kRadii)); ++r) b->Args({r, threaded});
  // Real time is used because the calling thread's CPU time would leave out work done on pool
  // threads.
  b->ArgNames({"radius_index", "threaded"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_BlurImage32)->Apply(Arguments);
BENCHMARK(BM_BlurNav32Both)->Apply(Arguments);

}  // namespace
