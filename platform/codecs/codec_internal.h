#pragma once
// What the codec registry and the format glue share: bounds, stream helpers,
// the decoder interface, and the pixel source every encoder reads.
//
// Library glue rule: a function that calls setjmp holds only trivially
// destructible locals and calls nothing that could leave a C++ object behind
// when the library jumps out; the C++ objects a codec needs live in the frame
// that calls those functions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/codecs.h"

namespace plat::codecs {

// No side of a picture larger than this, and no picture of more pixels, is
// decoded: a header may claim anything.
inline constexpr int64_t kMaxImageSide = 65535;
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 28;

inline bool SizeAllowed(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

// A block from malloc that frees itself; Allocate answers false when memory runs out.
class HeapBuffer {
 public:
  HeapBuffer() = default;
  ~HeapBuffer() { std::free(data_); }
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;

  // Cleared bytes; the old contents go.
  bool Allocate(size_t size) {
    std::free(data_);
    data_ = static_cast<uint8_t*>(std::calloc(size > 0 ? size : 1, 1));
    size_ = data_ != nullptr ? size : 0;
    return data_ != nullptr;
  }
  // Keeps a block that is already large enough.
  bool Reserve(size_t size) { return size <= size_ ? true : Allocate(size); }
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// ---- stream helpers: position 0 is the start of the picture

// Reads up to n bytes, several reads if the stream delivers less at a time;
// answers how many came (fewer only at the end or on a failure).
uint32_t ReadSome(CodecStream* stream, void* buffer, uint32_t n);
bool ReadExact(CodecStream* stream, void* buffer, uint32_t n);
bool WriteAll(CodecStream* stream, const void* data, size_t n);
bool SeekTo(CodecStream* stream, uint64_t position);
bool TellPosition(CodecStream* stream, uint64_t* position);
// The stream's length from position 0, found by seeking to the end; the
// position is put back.
bool StreamLength(CodecStream* stream, uint64_t* length);

// ---- decoding

// The layout a decoder delivers its rows in: blue, green, red, alpha bytes (the
// memory of 32 bits ARGB), or red, green, blue, alpha 16-bit samples.
enum class RowLayout { kBgra8, kRgba16 };
inline int32_t LayoutPixelBytes(RowLayout layout) { return layout == RowLayout::kBgra8 ? 4 : 8; }

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;

  // Writes row y (width pixels of the layout). A sequential decoder is asked
  // for rows in rising order only (the registry restarts it for an earlier
  // row); false when the data is broken or ends before the row.
  virtual bool ReadRow(int32_t y, uint8_t* out) = 0;

  int32_t width = 0;
  int32_t height = 0;
  float dpiX = 0;  // 0 when the picture does not say
  float dpiY = 0;
  RowLayout layout = RowLayout::kBgra8;
  bool sequential = false;
};

// Each reads the header of its format from position 0; null when the data is
// not of the format, its header is broken or its size is out of bounds.
using OpenDecoderFunction = ImageDecoder* (*)(CodecStream* stream);
ImageDecoder* OpenBmpDecoder(CodecStream* stream);
ImageDecoder* OpenJpegDecoder(CodecStream* stream);
ImageDecoder* OpenGifDecoder(CodecStream* stream);
ImageDecoder* OpenTiffDecoder(CodecStream* stream);
ImageDecoder* OpenPngDecoder(CodecStream* stream);
ImageDecoder* OpenJp2Decoder(CodecStream* stream);

// A picture decoded whole by its library, handed out row by row.
class BufferedDecoder : public ImageDecoder {
 public:
  // width, height and layout set; false when memory runs out.
  bool AllocatePixels();
  uint8_t* Row(int32_t y) const {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * LayoutPixelBytes(layout);
  }
  bool ReadRow(int32_t y, uint8_t* out) override;

 private:
  HeapBuffer pixels_;
};

// Straight alpha from premultiplied samples.
void UnpremultiplyBgra8(uint8_t* row, int32_t width);
void UnpremultiplyRgba16(uint16_t* row, int32_t width);

// ---- encoding

struct EncodeSource {
  int32_t width = 0;
  int32_t height = 0;
  PixelFormat format = kPixelFormat32bppARGB;
  const uint8_t* scan0 = nullptr;
  int32_t stride = 0;
  const ImagePalette* palette = nullptr;  // 8 bits indexed only
  float dpiX = 0;
  float dpiY = 0;
  int32_t quality = -1;    // -1 when not given
  int32_t colorDepth = 0;  // 0 when not given

  const uint8_t* RowPointer(int32_t y) const { return scan0 + static_cast<ptrdiff_t>(y) * stride; }
  // An indexed bitmap whose palette is the 256 opaque grey levels in order.
  bool HasGreyRamp() const;
  // Grey sources: 16-bit grey, or indexed with the grey ramp.
  bool IsGrey() const { return format == kPixelFormat16bppGrayScale || HasGreyRamp(); }
  // Row y as blue, green, red, alpha bytes (any format).
  void RowToBgra8(int32_t y, uint8_t* out) const;
  // Row y as 8-bit grey levels (grey sources: the level; others: the average).
  void RowToGrey8(int32_t y, uint8_t* out) const;
};

inline uint8_t Reduce16To8(uint32_t value) { return static_cast<uint8_t>((value + 128) / 257); }

// Each writes the source at the stream's position; false on any failure.
using EncodeFunction = bool (*)(const EncodeSource& source, CodecStream* stream);
bool EncodeBmp(const EncodeSource& source, CodecStream* stream);
bool EncodeJpeg(const EncodeSource& source, CodecStream* stream);
bool EncodeGif(const EncodeSource& source, CodecStream* stream);
bool EncodeTiff(const EncodeSource& source, CodecStream* stream);
bool EncodePng(const EncodeSource& source, CodecStream* stream);
bool EncodeJp2(const EncodeSource& source, CodecStream* stream);

// Pixels per inch from pixels per metre, and back (rounded).
inline float InchesFromMetres(double per_metre) { return static_cast<float>(per_metre * 0.0254); }
uint32_t PerMetreFromPerInch(float per_inch);

}  // namespace plat::codecs
