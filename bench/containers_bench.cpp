// Cost of filling the growable array with automatic growth, of keeping a
// dictionary sorted while adding, and of a dictionary lookup.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/dictionary.h"

namespace {

void BM_ArrayAppend(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    // Built and destroyed inside the timed loop, so every iteration grows again from empty and
    // also pays for the destructor.
    vCArray<int32_t> array;
    for (int32_t i = 0; i < n; ++i) array.Add(i);
    benchmark::DoNotOptimize(array.data);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArrayAppend)->Arg(100)->Arg(10000)->Arg(1000000);

// The sign is the reverse of strcmp's: key 5 against element 3 gives -1. Comparing instead of
// subtracting cannot overflow.
int32_t CompareInts(const void* key, const int32_t* element, uintptr_t) {
  const int32_t k = *static_cast<const int32_t*>(key);
  return k > *element ? -1 : (k < *element ? 1 : 0);
}

void BM_DictionaryAddScrambled(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    vCDictionary<int32_t> dictionary;
    dictionary.SetKeyFunction(CompareInts, 0);
    // 7919 shares no factor with 100 or 10000, so each key from 0 to n - 1 is added exactly once,
    // out of order: for n = 100 the keys run 0, 19, 38. A new n must keep this, or duplicates
    // appear.
    for (int32_t i = 0; i < n; ++i) dictionary.AddKey(static_cast<int32_t>((i * 7919LL) % n));
    benchmark::DoNotOptimize(dictionary.data);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DictionaryAddScrambled)->Arg(100)->Arg(10000);

void BM_DictionaryFind(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  vCDictionary<int32_t> dictionary;
  dictionary.SetKeyFunction(CompareInts, 0);
  for (int32_t i = 0; i < n; ++i) dictionary.AddKey(2 * i);
  int32_t key = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dictionary.FindKey(&key));
    // Only even keys are stored, and the odd step over an even range flips the parity each time,
    // so lookups alternate between present and absent keys: 0, 7, 14.
    key = (key + 7) % (2 * n);
  }
}
BENCHMARK(BM_DictionaryFind)->Arg(100)->Arg(100000);

}  // namespace
