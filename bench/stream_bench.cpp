// Small typed writes and reads: how record writers fill a stream field by field.
#include <benchmark/benchmark.h>

#include "framework/core/mem_file.h"
#include "framework/core/wide_string.h"

namespace {

constexpr int64_t kWrites = 100000;

void BM_MemFileTypedWrites(benchmark::State& state) {
  for (auto _ : state) {
    vCMemFile stream;
    for (int64_t i = 0; i < kWrites; i += 4) {
      stream.WriteUInt32(static_cast<uint32_t>(i));
      stream.WriteUInt16(static_cast<uint16_t>(i));
      stream.WriteFloat(static_cast<float>(i));
      stream.WriteUInt8(static_cast<uint8_t>(i));
    }
    benchmark::DoNotOptimize(stream.GetLength());
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_MemFileTypedWrites);

void BM_MemFileTypedReads(benchmark::State& state) {
  vCMemFile stream;
  for (int64_t i = 0; i < kWrites; ++i) stream.WriteUInt32(static_cast<uint32_t>(i));
  for (auto _ : state) {
    stream.Rewind();
    uint32_t value = 0;
    for (int64_t i = 0; i < kWrites; ++i) stream.ReadUInt32(value);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_MemFileTypedReads);

void BM_MemFileTextLines(benchmark::State& state) {
  const vCString line(u"a line of a script file, of ordinary length");
  vCMemFile stream;
  for (int64_t i = 0; i < 1000; ++i) stream.WriteTextLine(line, 1);
  vCString read;
  for (auto _ : state) {
    stream.Rewind();
    // Each line is followed by its NUL, which reads as an empty line.
    while (stream.ReadLine(read) == kResultSuccess) benchmark::DoNotOptimize(read.GetBuffer());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MemFileTextLines);

}  // namespace
