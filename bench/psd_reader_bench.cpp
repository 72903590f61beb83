// Reading a 4000 x 3000 layered RGB document with a transparent merged image
// into one 32-bit image, the way the image dispatch opens PSD files: the
// header, the layer records (with their channel data skipped) and the merged
// rows, packed or raw. The file is built in memory once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/psd_io.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int32_t kLayers = 3;

class Be {
 public:
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  void Key(const char* code) { bytes.insert(bytes.end(), code, code + 4); }
  void Patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
  }
  std::vector<uint8_t> bytes;
};

// PackBits: runs of equal bytes and literals, each at most 128 bytes.
void Pack(const uint8_t* row, int32_t n, std::vector<uint8_t>& out) {
  int32_t a = 0;
  while (a < n) {
    int32_t run = 1;
    while (a + run < n && run < 128 && row[a + run] == row[a]) ++run;
    if (run > 1) {
      out.push_back(static_cast<uint8_t>(1 - run));
      out.push_back(row[a]);
      a += run;
      continue;
    }
    int32_t literal = 1;
    while (a + literal < n && literal < 128 && (a + literal + 1 >= n || row[a + literal] != row[a + literal + 1]))
      ++literal;
    out.push_back(static_cast<uint8_t>(literal - 1));
    out.insert(out.end(), row + a, row + a + literal);
    a += literal;
  }
}

// A painting-like mix of flat areas (runs) and detail (literals) per channel.
uint8_t Sample(int32_t channel, int32_t x, int32_t y) {
  switch (channel) {
    case 0: return static_cast<uint8_t>(x / 16 + y / 8);
    case 1: return static_cast<uint8_t>(((x * 7) ^ (y * 13)) & 0xFF);
    case 2: return static_cast<uint8_t>(x < kWidth / 2 ? 40 : (x + y) & 0xFF);
    default: return static_cast<uint8_t>(x > 3000 && y < 500 ? 0 : 255);
  }
}

// The merged image: compression, then the four channels' rows.
void AppendMerged(Be& file, bool packed) {
  std::vector<uint8_t> row(kWidth);
  file.U16(packed ? 1 : 0);
  if (!packed) {
    for (int32_t c = 0; c < 4; ++c)
      for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) file.U8(Sample(c, x, y));
    return;
  }
  std::vector<uint8_t> data;
  std::vector<uint16_t> counts;
  for (int32_t c = 0; c < 4; ++c) {
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) row[static_cast<size_t>(x)] = Sample(c, x, y);
      const size_t before = data.size();
      Pack(row.data(), kWidth, data);
      counts.push_back(static_cast<uint16_t>(data.size() - before));
    }
  }
  for (uint16_t count : counts) file.U16(count);
  file.bytes.insert(file.bytes.end(), data.begin(), data.end());
}

std::vector<uint8_t> BuildFile(bool packed) {
  Be f;
  f.Key("8BPS");
  f.U16(1);
  f.U32(0);
  f.U16(0);
  f.U16(4);
  f.U32(kHeight);
  f.U32(kWidth);
  f.U16(8);
  f.U16(3);
  f.U32(0);  // colour mode data
  f.U32(0);  // image resources

  const size_t layer_and_mask_at = f.bytes.size();
  f.U32(0);
  const size_t layer_info_at = f.bytes.size();
  f.U32(0);
  f.U16(static_cast<uint16_t>(-kLayers));
  // Every layer covers a quarter of the document; its channels are packed
  // flat rows (two bytes each) behind their row counts.
  const int32_t layer_width = kWidth / 2;
  const int32_t layer_height = kHeight / 2;
  const uint32_t channel_length = 2 + static_cast<uint32_t>(layer_height) * 2 * 2 +
                                  static_cast<uint32_t>(layer_height) * ((layer_width + 127) / 128) * 2;
  for (int32_t i = 0; i < kLayers; ++i) {
    f.U32(static_cast<uint32_t>(i * 100));
    f.U32(static_cast<uint32_t>(i * 100));
    f.U32(static_cast<uint32_t>(i * 100 + layer_height));
    f.U32(static_cast<uint32_t>(i * 100 + layer_width));
    f.U16(4);
    for (uint16_t id : {0xFFFF, 0, 1, 2}) {
      f.U16(id);
      f.U32(channel_length);
    }
    f.Key("8BIM");
    f.Key(i == 1 ? "mul " : "norm");
    f.U8(255);
    f.U8(0);
    f.U8(8);
    f.U8(0);
    const std::string name = "Layer " + std::to_string(i + 1);
    f.U32(static_cast<uint32_t>(8 + 8 + 4 + 12 + name.size() * 2 + 4));
    f.U32(0);
    f.U32(0);
    f.U8(7);
    f.Key("Laye");
    f.U8('r');
    f.U8(' ');
    f.U8(static_cast<uint8_t>('1' + i));
    f.Key("8BIM");
    f.Key("luni");
    f.U32(static_cast<uint32_t>(4 + name.size() * 2 + 4));
    f.U32(static_cast<uint32_t>(name.size()));
    for (char ch : name) f.U16(static_cast<uint16_t>(ch));
    f.U32(0);
  }
  for (int32_t i = 0; i < kLayers * 4; ++i) {
    f.U16(1);
    const int32_t pieces = (layer_width + 127) / 128;
    for (int32_t y = 0; y < layer_height; ++y) f.U16(static_cast<uint16_t>(pieces * 2));
    for (int32_t y = 0; y < layer_height; ++y) {
      for (int32_t p = 0; p < pieces; ++p) {
        const int32_t n = p + 1 < pieces ? 128 : layer_width - p * 128;
        f.U8(static_cast<uint8_t>(1 - n));
        f.U8(static_cast<uint8_t>(i * 20));
      }
    }
  }
  f.Patch32(layer_info_at, static_cast<uint32_t>(f.bytes.size() - layer_info_at - 4));
  f.U32(0);  // global mask
  f.Patch32(layer_and_mask_at, static_cast<uint32_t>(f.bytes.size() - layer_and_mask_at - 4));
  AppendMerged(f, packed);
  return f.bytes;
}

void BM_ReadLayeredPsd(benchmark::State& state) {
  const bool packed = state.range(0) != 0;
  std::vector<uint8_t> bytes = BuildFile(packed);
  vCOSMemBlock block(bytes.data(), static_cast<int32_t>(bytes.size()));
  vCMemFile stream(&block);
  // One read ahead of the timing: the target then holds its pixels, as a
  // reused image does, and the first touch of 48 MB of fresh memory stays out
  // of the measurement.
  CImage image;
  {
    vCPsdIO io;
    if (io.Read(stream, &image) != kResultSuccess) state.SkipWithError("the file did not read");
  }
  for (auto _ : state) {
    stream.Seek(0);
    vCPsdIO io;
    if (io.Read(stream, &image) != kResultSuccess) {
      state.SkipWithError("the file did not read");
      break;
    }
    benchmark::DoNotOptimize(image.GetPixels());
  }
  state.SetLabel(packed ? "packed rows" : "raw rows");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["MB file"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ReadLayeredPsd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
