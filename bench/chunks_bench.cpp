// Walking a long chunk list from memory, the way record files are read once
// they are in a memory stream: a handler that switches on the tag and reads a
// value, and unknown chunks skipped.
#include <benchmark/benchmark.h>

#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"

namespace {

constexpr int32_t kChunks = 100000;

class SumReader : public vCPersistencyUtils {
 public:
  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t) override {
    switch (tag) {
      case 1: {
        uint32_t value = 0;
        ResultCode code = stream->ReadUInt32(value);
        sum += value;
        return code;
      }
      case 2: {
        float x = 0;
        ResultCode code = stream->ReadFloat(x);
        sum += static_cast<uint64_t>(x);
        return code;
      }
      default:
        return kResultSuccess;
    }
  }
  uint64_t sum = 0;
};

void BM_ReadChunkList(benchmark::State& state) {
  vCMemFile stream;
  const uint8_t skipped[16] = {};
  for (int32_t i = 0; i < kChunks; ++i) {
    switch (i % 3) {
      case 0: WriteChunkUInt32(&stream, 1, static_cast<uint32_t>(i)); break;
      case 1: WriteChunkFloat(&stream, 2, static_cast<float>(i)); break;
      default: WriteChunkBytes(&stream, 3, skipped, sizeof(skipped)); break;
    }
  }
  const int64_t list_size = stream.GetLength();
  for (auto _ : state) {
    stream.Rewind();
    SumReader reader;
    benchmark::DoNotOptimize(reader.ReadChunks(&stream, list_size));
    benchmark::DoNotOptimize(reader.sum);
  }
  state.SetItemsProcessed(state.iterations() * kChunks);
  state.SetBytesProcessed(state.iterations() * list_size);
}
BENCHMARK(BM_ReadChunkList);

}  // namespace
