// The benchmarks' own main: TINTORA_BENCH_ROWS=plain|avx2|avx512|reference
// makes every row loop run that form, so that a machine with AVX-512 can also
// time the form an AVX2-only processor runs. A form the processor lacks is
// refused before anything is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/imaging/row_targets.h"

namespace {

struct NamedTarget {
  const char* name;
  RowTarget target;
};

constexpr NamedTarget kTargets[] = {
    {"reference", kRowReference}, {"plain", kRowPlain}, {"avx2", kRowAvx2}, {"avx512", kRowAvx512}};

bool ChooseRows() {
  const char* wanted = std::getenv("TINTORA_BENCH_ROWS");
  if (wanted == nullptr || *wanted == '\0') return true;
  for (const NamedTarget& named : kTargets) {
    if (std::strcmp(named.name, wanted) != 0) continue;
    if (SetRowTarget(named.target)) return true;
    std::fprintf(stderr, "this processor has no %s rows\n", wanted);
    return false;
  }
  std::fprintf(stderr, "TINTORA_BENCH_ROWS=%s: not one of reference, plain, avx2, avx512\n", wanted);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ChooseRows()) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
