// Queues many small job groups the way banded pixel work does: a group per
// pass, a handful of short bands each, waited for at once. items_per_second
// in the report is groups per second; the round trip of 16 empty items is
// the overhead a segment's bands pay. A last family measures the cost of
// Queue + Wait per item over one group of 10^5 items that do nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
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

ResultCode EmptyItem(void*, void*) { return 0; }

// The round trip a banded pass pays on top of its work: a group, 16 items
// that do nothing, the wait and the close. Thousands of these run a second
// while a stroke paints (one or two a segment).
void GroupRoundTrip(benchmark::State& state, int32_t multithreading) {
  const auto workers = static_cast<int>(state.range(0));
  plat::SetWorkPoolThreadCount(workers);
  MultithreadingEnabled = multithreading;
  for (auto _ : state) {
    WorkJob job(0xFFFFFFFFu);
    for (int i = 0; i < 16; ++i) job.Queue(EmptyItem, nullptr, nullptr);
    job.Wait();
    job.Close();
  }
  state.SetItemsProcessed(state.iterations());
  MultithreadingEnabled = 1;
  plat::SetWorkPoolThreadCount(0);
}

void BM_GroupRoundTrip16Empty(benchmark::State& state) { GroupRoundTrip(state, 1); }
void BM_GroupRoundTrip16EmptyInline(benchmark::State& state) { GroupRoundTrip(state, 0); }

// {pool threads}
BENCHMARK(BM_GroupRoundTrip16Empty)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
BENCHMARK(BM_GroupRoundTrip16EmptyInline)->Arg(2)->UseRealTime();

constexpr int32_t kTrivialItems = 100000;

ResultCode TrivialItem(void* first, void*) {
  static_cast<std::atomic<int64_t>*>(first)->fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void QueueTrivialItems(benchmark::State& state, int32_t multithreading) {
  const auto workers = static_cast<int>(state.range(0));
  plat::SetWorkPoolThreadCount(workers);
  MultithreadingEnabled = multithreading;
  std::atomic<int64_t> ran{0};
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    WorkJob job(0xFFFFFFFFu);
    for (int32_t i = 0; i < kTrivialItems; ++i) job.Queue(TrivialItem, &ran, nullptr);
    job.Wait();
    job.Close();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const double items = static_cast<double>(state.iterations()) * kTrivialItems;
  if (ran.load() != static_cast<int64_t>(items)) state.SkipWithError("items lost");
  state.counters["ns_per_item"] = items > 0 ? ns / items : 0;
  state.SetItemsProcessed(state.iterations() * kTrivialItems);
  MultithreadingEnabled = 1;
  plat::SetWorkPoolThreadCount(0);
}

void BM_QueueWaitPerItem(benchmark::State& state) { QueueTrivialItems(state, 1); }
void BM_QueueWaitPerItemInline(benchmark::State& state) { QueueTrivialItems(state, 0); }

// {pool threads}
BENCHMARK(BM_QueueWaitPerItem)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueueWaitPerItemInline)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
