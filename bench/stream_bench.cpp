// Small typed writes and reads: how record writers fill a stream field by field.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/wide_string.h"
#include "platform/native_path.h"

namespace {

// Times the same typed calls on a memory stream and on a disk stream. The write benchmarks make a
// new stream in each pass; the read benchmarks fill one stream before timing starts and rewind it
// at the top of each pass. kWrites counts typed calls, not loop turns: the write loops step by 4
// and make four calls a turn, so 25,000 turns give 100,000 calls. Keep it a multiple of 4, or the
// items reported no longer match the calls made.
constexpr int64_t kWrites = 100000;

void BM_MemFileTypedWrites(benchmark::State& state) {
  for (auto _ : state) {
    vCMemFile stream;
    for (int64_t i = 0; i < kWrites; i += 4) {
      stream.WriteUInt32(static_cast<uint32_t>(i));
      // The narrowing casts wrap by design of the language: at i = 65,536 this writes 0, and at i
      // = 300 the byte below is 44.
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
    // The fill, and later each pass, leaves the position at the end, so without the rewind there
    // would be nothing left to read.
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
  // Counts the 1,000 lines written, not the empty reads between them.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MemFileTextLines);

// A fresh file under the temporary folder, removed when the benchmark ends.
class TempFile {
 public:
  TempFile() {
    const char* folder = getenv("TMPDIR");
    native_ = std::string(folder != nullptr && folder[0] != 0 ? folder : "/tmp") + "/tintora-bench-XXXXXX";
    // mkstemp overwrites the six X's in place, so native_ must be a writable buffer and holds the
    // real name only after this call. It also creates and opens the file; only the name is wanted,
    // hence the close.
    const int fd = mkstemp(native_.data());
    if (fd >= 0) close(fd);
    // A UTF-8 name never takes more UTF-16 units than it has bytes, so this size leaves room for
    // the terminator.
    std::u16string text(native_.size() + 1, u'\0');
    plat::FromNativePath(native_.c_str(), -1, text.data(), static_cast<int32_t>(text.size()));
    ref_.SetPath(vCString(text.c_str()));
  }
  ~TempFile() { unlink(native_.c_str()); }
  const vCFRef& ref() const { return ref_; }

 private:
  std::string native_;
  vCFRef ref_;
};

// Every write goes to the system before it returns, so each is one system call.
void BM_DiskFileTypedWrites(benchmark::State& state) {
  // Declared before the stream so that it is destroyed after it: the name is unlinked once the
  // stream is gone.
  TempFile temp;
  for (auto _ : state) {
    // Construction, opening and destruction of the stream fall inside the timed pass, spread over
    // its 100,000 writes.
    vCFile stream;
    if (stream.Open(&temp.ref(), kFileAccessWrite) != kResultSuccess) {
      state.SkipWithError("cannot open the file");
      return;
    }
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
BENCHMARK(BM_DiskFileTypedWrites)->Unit(benchmark::kMillisecond);

void BM_DiskFileTypedReads(benchmark::State& state) {
  TempFile temp;
  vCFile stream;
  // Both accesses are needed, as this one stream is filled and then read back.
  if (stream.Open(&temp.ref(), kFileAccessReadWrite) != kResultSuccess) {
    state.SkipWithError("cannot open the file");
    return;
  }
  vCMemFile block;
  for (int64_t i = 0; i < kWrites; ++i) block.WriteUInt32(static_cast<uint32_t>(i));
  // The values are gathered in memory and handed over in one call, which spares the setup a system
  // call for each value.
  stream.CopyFrom(block, 0, block.GetLength());
  for (auto _ : state) {
    stream.Rewind();
    uint32_t value = 0;
    for (int64_t i = 0; i < kWrites; ++i) stream.ReadUInt32(value);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_DiskFileTypedReads);

}  // namespace
