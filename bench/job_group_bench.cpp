// Queues many small job groups the way banded pixel work does: a group per
// pass, a handful of short bands each, waited for at once. items_per_second
// in the report is groups per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "framework/core/job_group.h"
#include "platform/work_pool.h"

namespace {

struct Band {
  uint32_t* row;
  int32_t length;
};

// A few hundred nanoseconds of work, so that the queuing cost dominates.
ResultCode FillBand(void* first, void* second) {
  auto* band = static_cast<Band*>(first);
  const auto seed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(second));
  uint32_t value = seed;
  for (int32_t i = 0; i < band->length; ++i) {
    value = value * 1664525u + 1013904223u;
    band->row[i] = value;
  }
  return 0;
}

void QueueSmallGroups(benchmark::State& state, int32_t multithreading) {
  const auto bands_per_group = static_cast<int>(state.range(0));
  const auto workers = static_cast<int>(state.range(1));
  plat::SetWorkPoolThreadCount(workers);
  MultithreadingEnabled = multithreading;
  std::vector<uint32_t> pixels(static_cast<size_t>(bands_per_group) * 64);
  std::vector<Band> bands(static_cast<size_t>(bands_per_group));
  for (int i = 0; i < bands_per_group; ++i) bands[i] = {pixels.data() + i * 64, 64};

  for (auto _ : state) {
    WorkJob job(0xFFFFFFFFu);
    for (int i = 0; i < bands_per_group; ++i)
      job.Queue(FillBand, &bands[i], reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
    job.Wait();
    job.Close();
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
  MultithreadingEnabled = 1;
  plat::SetWorkPoolThreadCount(0);
}

void BM_QueueSmallGroups(benchmark::State& state) { QueueSmallGroups(state, 1); }
void BM_QueueSmallGroupsInline(benchmark::State& state) { QueueSmallGroups(state, 0); }

// {bands per group, pool threads}
BENCHMARK(BM_QueueSmallGroups)->Args({4, 2})->Args({16, 2})->Args({16, 8})->UseRealTime();
BENCHMARK(BM_QueueSmallGroupsInline)->Args({16, 2})->UseRealTime();

}  // namespace
