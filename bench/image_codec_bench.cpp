// Saving and loading a large painting as PNG and JPEG through the codecs, from
// and to memory streams: 4096 x 4096 pixels of 32 bits.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr int32_t kSide = 4096;

// Smooth ramps with a little noise, as a painting has: neither flat (which
// compresses to nothing) nor random (which does not compress at all).
void Paint(CImage& image) {
  image.Resize(kSide, kSide);
  CImNav navigator(&image);
  uint32_t noise = 12345;
  for (int32_t y = 0; y < kSide; ++y) {
    CPixel* row = navigator.GetRow(y);
    for (int32_t x = 0; x < kSide; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const uint32_t n = (noise >> 28) & 7;
      const uint32_t r = ((x >> 4) + n) & 0xFF;
      const uint32_t g = ((y >> 4) + n) & 0xFF;
      const uint32_t b = (((x + y) >> 5) + n) & 0xFF;
      row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
}

FileTypeEntry EntryFor(const char16_t* name) {
  FileTypeEntry entry;
  FindWritableTypeByName(name, entry);
  return entry;
}

void Encode(benchmark::State& state, const char16_t* format) {
  BuildCodecTypeLists();
  const FileTypeEntry entry = EntryFor(format);
  CImage image;
  Paint(image);
  int64_t bytes = 0;
  for (auto _ : state) {
    vCMemFile stream;
    if (EncodeWithGdiplus(&stream, &image, entry, &DefaultImageSaveOptions) != kResultSuccess) {
      state.SkipWithError("encoding failed");
      break;
    }
    bytes = stream.GetLength();
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
  ClearCodecTypeLists();
}

void Decode(benchmark::State& state, const char16_t* format) {
  BuildCodecTypeLists();
  vCMemFile stream;
  {
    CImage image;
    Paint(image);
    EncodeWithGdiplus(&stream, &image, EntryFor(format), &DefaultImageSaveOptions);
  }
  // The first decode allocates the image's pixels; the timed ones reuse them,
  // so that the codec is measured rather than the first touch of fresh memory.
  CImage image;
  stream.Rewind();
  DecodeWithGdiplus(&stream, &image, nullptr);
  for (auto _ : state) {
    stream.Rewind();
    if (DecodeWithGdiplus(&stream, &image, nullptr) != kResultSuccess) {
      state.SkipWithError("decoding failed");
      break;
    }
    benchmark::DoNotOptimize(image.GetPixels());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
  ClearCodecTypeLists();
}

void BM_EncodePng(benchmark::State& state) { Encode(state, u"PNG"); }
void BM_DecodePng(benchmark::State& state) { Decode(state, u"PNG"); }
void BM_EncodeJpeg(benchmark::State& state) { Encode(state, u"JPEG"); }
void BM_DecodeJpeg(benchmark::State& state) { Decode(state, u"JPEG"); }

BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
