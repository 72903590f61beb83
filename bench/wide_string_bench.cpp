// Repeated appends, replacements and narrow conversions: the string operations
// that the file readers and writers run per line and per record.
#include <benchmark/benchmark.h>

#include "framework/core/memory_hooks.h"
#include "framework/core/wide_string.h"

namespace {

void BM_AppendCharacters(benchmark::State& state) {
  const vCString piece(u"x");
  for (auto _ : state) {
    vCString text;
    for (int64_t i = 0; i < state.range(0); ++i) text.Append(piece);
    benchmark::DoNotOptimize(text.GetBuffer());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendCharacters)->Arg(64)->Arg(4096);

void BM_ReplaceEveryOccurrence(benchmark::State& state) {
  vCString source;
  // Each piece is three characters with one backslash, so the text holds exactly as many matches
  // as the argument, and the item count reports replacements.
  for (int64_t i = 0; i < state.range(0); ++i) source.Append(u"ab\\");
  const vCString find(u"\\"), replacement(u"/");
  for (auto _ : state) {
    // Replace changes the text in place, so each pass needs a fresh copy; a reused one would hold
    // no match after the first pass. The copying is part of the measured time.
    vCString text(source);
    benchmark::DoNotOptimize(text.Replace(find, replacement));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplaceEveryOccurrence)->Arg(100)->Arg(10000);

void BM_NarrowWholeText(benchmark::State& state) {
  vCString text;
  for (int64_t i = 0; i < state.range(0); ++i) text.Append(u"caf\u00e9 ");
  for (auto _ : state) {
    char* narrow = text.ToNarrowAlloc();
    benchmark::DoNotOptimize(narrow);
    MemFree(narrow);
  }
  // The factor 5 is the number of characters in one appended piece: an argument of 16 counts 80
  // per pass.
  state.SetBytesProcessed(state.iterations() * state.range(0) * 5);
}
BENCHMARK(BM_NarrowWholeText)->Arg(16)->Arg(2000);

}  // namespace
