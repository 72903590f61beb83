// Conversions between the clipboard's formats and the selection targets of
// other programs. No X here: the serving thread calls these with bytes only.
#include <algorithm>
#include <cstring>

#include "platform/code_page.h"
#include "platform/codecs.h"
#include "platform/x11/x11_clipboard.h"

namespace plat::x11::clipboard_forms {
namespace {

// Each conversion takes a whole byte vector and returns a new one, so no state is shared between
// calls. Text passes through a UTF-16 string cut at the first 0 unit, then goes out as UTF-8,
// Latin-1 or UTF-16 with a terminator. Pictures move between a bare bitmap block, the same block
// behind a BMP file header, and PNG data, which is either wrapped as it is or produced by the
// image encoder writing into an in-memory stream. Picture input that fails a check gives an empty
// vector, so callers must test for empty before offering the result.
constexpr size_t kDibHeaderSize = 124;
constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kPngDataOffset = 136;  // after the header and three 4-byte masks
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kCompressionPng = 5;
// Pictures beyond this side are refused rather than allocated.
constexpr int64_t kMaxPictureSide = 1 << 16;

// Bitmap and BMP fields are little-endian. Building the value byte by byte works at unaligned
// offsets and on any host byte order; the caller must have checked that four bytes exist.
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// PNG stores its integers big-endian, so the width and height in its header need this reader
// rather than Read32.
uint32_t Read32Big(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
// Overwrites bytes already in the vector and never grows it, so the caller sizes the buffer first.
void Write32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}
void Write16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The text's code units up to its first 0 unit (or its end).
std::u16string UnitsOf(const std::vector<uint8_t>& unicode_text) {
  std::u16string text;
  // Units are little-endian byte pairs. The i + 1 bound drops an odd last byte instead of reading
  // past the end.
  for (size_t i = 0; i + 1 < unicode_text.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(unicode_text[i] | (unicode_text[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// The buffer is zero-filled with room for one extra unit, so the terminator is there without being
// written: "A" becomes 41 00 00 00, and empty text becomes two zero bytes.
std::vector<uint8_t> BytesOfUnits(const std::u16string& text) {
  std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(text[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  return bytes;
}

// A memory stream the PNG encoder writes into.
class GrowingStream final : public CodecStream {
 public:
  std::vector<uint8_t> data;

  StreamResult QueryInterface(const CodecGuid&, void** out) override {
    *out = nullptr;
    return kStreamNoInterface;
  }
  // The count is kept only to answer the interface. Release never deletes, because PngOfDibV5
  // holds the stream as a local variable.
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override { return --references_; }
  StreamResult Read(void* buffer, uint32_t n, uint32_t* count) override {
    // A seek may leave the position past the end, so the remainder is tested before subtracting;
    // such a read succeeds with a count of 0.
    const size_t left = position_ < data.size() ? data.size() - position_ : 0;
    const size_t k = std::min<size_t>(n, left);
    if (k > 0) std::memcpy(buffer, data.data() + position_, k);
    position_ += k;
    if (count != nullptr) *count = static_cast<uint32_t>(k);
    return kStreamOk;
  }
  StreamResult Write(const void* bytes, uint32_t n, uint32_t* count) override {
    // Writing inside existing data overwrites it, and writing beyond the end grows the vector,
    // filling any gap left by a seek with zeros. An encoder can therefore go back and patch
    // earlier bytes.
    if (position_ + n > data.size()) data.resize(position_ + n);
    if (n > 0) std::memcpy(data.data() + position_, bytes, n);
    position_ += n;
    if (count != nullptr) *count = n;
    return kStreamOk;
  }
  StreamResult Seek(int64_t offset, uint32_t origin, uint64_t* reached) override {
    // Any origin other than set or current counts from the end. A target before the start is
    // refused with the position unchanged.
    const int64_t base = origin == kStreamSeekSet       ? 0
                         : origin == kStreamSeekCurrent ? static_cast<int64_t>(position_)
                                                        : static_cast<int64_t>(data.size());
    if (base + offset < 0) return kStreamInvalidFunction;
    position_ = static_cast<size_t>(base + offset);
    if (reached != nullptr) *reached = position_;
    return kStreamOk;
  }
  StreamResult SetSize(uint64_t size) override {
    data.resize(size);
    return kStreamOk;
  }
  StreamResult CopyTo(CodecStream*, uint64_t, uint64_t*, uint64_t*) override { return kStreamNotImplemented; }
  StreamResult Commit(uint32_t) override { return kStreamOk; }
  StreamResult Revert() override { return kStreamNotImplemented; }
  StreamResult LockRegion(uint64_t, uint64_t, uint32_t) override { return kStreamNotImplemented; }
  StreamResult UnlockRegion(uint64_t, uint64_t, uint32_t) override { return kStreamNotImplemented; }
  StreamResult Stat(StreamStatistics* out, uint32_t) override {
    *out = StreamStatistics{};
    out->type = kStreamStatisticsTypeStream;
    out->size = data.size();
    return kStreamOk;
  }
  StreamResult Clone(CodecStream** out) override {
    *out = nullptr;
    return kStreamNotImplemented;
  }

 private:
  uint32_t references_ = 1;
  size_t position_ = 0;
};

// Shift and width of a channel mask: the value is (v >> shift) & ((1 << bits) - 1).
void MaskShape(uint32_t mask, int& shift, int& bits) {
  // For 0x00FF0000 this gives shift 16 and 8 bits. Only the lowest unbroken run of ones is
  // counted, and a zero mask returns early because the first loop would never end on it.
  shift = 0;
  bits = 0;
  if (mask == 0) return;
  while ((mask & 1u) == 0) {
    mask >>= 1;
    ++shift;
  }
  while ((mask & 1u) != 0 && bits < 32) {
    mask >>= 1;
    ++bits;
  }
}

// Scales a channel of any width to 0..255. Wide ones keep their top 8 bits (10-bit 1023 >> 2 =
// 255); narrow ones are stretched so that full stays full (5-bit 31 gives 255, 16 gives 131).
uint32_t Channel(uint32_t value, int shift, int bits) {
  if (bits == 0) return 0;
  // Shifting a 32-bit 1 by 32 is undefined in C++, so a full-width mask is spelled out.
  const uint32_t raw = (value >> shift) & (bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1));
  if (bits >= 8) return raw >> (bits - 8);
  return bits == 0 ? 0 : (raw * 255u) / ((1u << bits) - 1);
}

}  // namespace

std::string Utf8OfUnicodeText(const std::vector<uint8_t>& unicode_text) {
  const std::u16string text = UnitsOf(unicode_text);
  if (text.empty()) return {};
  const int32_t count = static_cast<int32_t>(text.size());
  // The first call has no buffer and asks for the length; the second fills a string of that
  // length. A different count from the second call is treated as failure and gives an empty
  // string.
  const int32_t needed = WideToUtf8(text.data(), count, nullptr, 0);
  std::string out(static_cast<size_t>(needed), '\0');
  if (needed <= 0 || WideToUtf8(text.data(), count, out.data(), needed) != needed) return {};
  return out;
}

std::vector<uint8_t> UnicodeTextOfUtf8(const std::vector<uint8_t>& utf8) {
  size_t length = 0;
  while (length < utf8.size() && utf8[length] != 0) ++length;
  // Empty text still yields a lone terminator, not an empty vector.
  if (length == 0) return BytesOfUnits({});
  const char* bytes = reinterpret_cast<const char*>(utf8.data());
  // The converter takes a 32-bit signed count, so longer input is cut to fit.
  const int32_t count = static_cast<int32_t>(std::min<size_t>(length, 0x7FFFFFFF));
  return BytesOfUnits(Utf8ToWideString(bytes, count));
}

std::vector<uint8_t> UnicodeTextOfLatin1(const std::vector<uint8_t>& latin1) {
  std::u16string text;
  for (uint8_t byte : latin1) {
    if (byte == 0) break;
    // Latin-1 codes equal the first 256 Unicode code points, so widening each byte is the whole
    // conversion.
    text.push_back(static_cast<char16_t>(byte));
  }
  return BytesOfUnits(text);
}

std::string Latin1OfUnicodeText(const std::vector<uint8_t>& unicode_text) {
  const std::u16string text = UnitsOf(unicode_text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // Skipping the low half leaves unit holding the high half, which is above 0xFF and becomes the
    // single '?'. An unpaired surrogate also gives one '?'.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      ++i;  // one character, one '?'
    out.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
  }
  return out;
}

std::vector<uint8_t> BmpFileOfDibV5(const std::vector<uint8_t>& dib) {
  if (dib.size() < kDibHeaderSize || Read32(dib.data()) != kDibHeaderSize) return {};
  // PNG-compressed blocks such as those DibV5OfPng makes are refused here; only plain and
  // bit-field pixels go into a BMP file.
  const uint32_t compression = Read32(dib.data() + 16);
  if (compression != kCompressionRgb && compression != kCompressionBitFields) return {};
  std::vector<uint8_t> file(kBmpFileHeaderSize + dib.size(), 0);
  file[0] = 'B';
  file[1] = 'M';
  Write32(file, 2, static_cast<uint32_t>(std::min<size_t>(file.size(), 0xFFFFFFFFu)));
  // The pixel offset counts from the start of the file: 14 + 124 = 138. DibOfBmpFile compares this
  // same field with the header sizes.
  Write32(file, 10, static_cast<uint32_t>(kBmpFileHeaderSize + kDibHeaderSize));
  std::memcpy(file.data() + kBmpFileHeaderSize, dib.data(), dib.size());
  return file;
}

std::vector<uint8_t> DibOfBmpFile(const std::vector<uint8_t>& bmp) {
  constexpr size_t kOldestHeader = 40;
  if (bmp.size() < kBmpFileHeaderSize + kOldestHeader + 1 || bmp[0] != 'B' || bmp[1] != 'M') return {};
  const uint8_t* header = bmp.data() + kBmpFileHeaderSize;
  const uint32_t header_size = Read32(header);
  if (header_size != 40 && header_size != 52 && header_size != 56 && header_size != 108 &&
      header_size != kDibHeaderSize)
    return {};
  // The earlier length check covered only a 40-byte header; now that the real size is known, the
  // whole header and at least one byte after it must be present.
  if (bmp.size() < kBmpFileHeaderSize + header_size + 1) return {};
  const uint32_t bits = Read16(header + 14);
  const uint32_t compression = Read32(header + 16);
  uint64_t palette = 0;
  if (bits <= 8) {
    const uint32_t used = Read32(header + 32);
    // A colour count of 0 means the full table for the depth, at 4 bytes an entry: 1 bit gives 2
    // entries and 8 bytes, 8 bits give 256 entries and 1024 bytes.
    palette = 4ull * (used != 0 ? used : (1ull << bits));
  }
  // With the 40-byte header, the three 4-byte channel masks follow the header; the longer headers
  // hold them inside.
  if (compression == kCompressionBitFields && header_size == 40) palette = 12;
  // A bitmap block has its pixels right after the header and colour table;
  // a file with a gap before them would be read wrong.
  if (Read32(bmp.data() + 10) != kBmpFileHeaderSize + header_size + palette) return {};
  return std::vector<uint8_t>(bmp.begin() + kBmpFileHeaderSize, bmp.end());
}

std::vector<uint8_t> DibV5OfPng(const std::vector<uint8_t>& png) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The 24 bytes cover the 8-byte signature, the first chunk's length and name, and the width and
  // height at 16 and 20. Nothing later in the data is examined.
  if (png.size() < 24 || std::memcmp(png.data(), kSignature, 8) != 0 || std::memcmp(png.data() + 12, "IHDR", 4) != 0)
    return {};
  const uint32_t width = Read32Big(png.data() + 16);
  const uint32_t height = Read32Big(png.data() + 20);
  // Bitmap sides are signed 32-bit fields and the data size is an unsigned 32-bit one, so larger
  // values could not be stored.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || png.size() > 0xFFFFFFFFu) return {};
  std::vector<uint8_t> dib(kPngDataOffset + png.size(), 0);
  Write32(dib, 0, kDibHeaderSize);
  Write32(dib, 4, width);
  Write32(dib, 8, height);
  // The bit count at offset 14 stays 0, since the PNG data carries its own depth. PngOfDibV5
  // therefore does not accept this block back.
  Write16(dib, 12, 1);
  Write32(dib, 16, kCompressionPng);
  Write32(dib, 20, static_cast<uint32_t>(png.size()));
  Write32(dib, 56, 0x57696E20);  // 'Win '
  Write32(dib, 108, 4);          // pictures
  std::memcpy(dib.data() + kPngDataOffset, png.data(), png.size());
  return dib;
}

std::vector<uint8_t> PngOfDibV5(const std::vector<uint8_t>& dib) {
  if (dib.size() < kDibHeaderSize || Read32(dib.data()) != kDibHeaderSize) return {};
  // Going through int32_t keeps the sign, since a negative height marks top-down rows; widening to
  // 64 bits lets even the lowest height be negated.
  const int64_t width = static_cast<int32_t>(Read32(dib.data() + 4));
  const int64_t height = static_cast<int32_t>(Read32(dib.data() + 8));
  const uint16_t bits = Read16(dib.data() + 14);
  const uint32_t compression = Read32(dib.data() + 16);
  if (bits != 32 || (compression != kCompressionRgb && compression != kCompressionBitFields)) return {};
  const int64_t rows = height < 0 ? -height : height;
  if (width <= 0 || rows == 0 || width > kMaxPictureSide || rows > kMaxPictureSide) return {};
  // At the largest sides this is 65536 * 65536 * 4 = 2^34, which needs 64 bits. Rows of 32-bit
  // pixels have no padding, and extra bytes after them are tolerated.
  const uint64_t pixel_bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(rows) * 4u;
  if (pixel_bytes > dib.size() - kDibHeaderSize) return {};

  // Uncompressed pixels use this fixed layout, whose top byte is not alpha; the zero alpha mask
  // makes them opaque below.
  uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};
  if (compression == kCompressionBitFields) {
    for (int i = 0; i < 4; ++i) masks[i] = Read32(dib.data() + 40 + 4 * i);
  }
  int shifts[4];
  int widths[4];
  for (int i = 0; i < 4; ++i) MaskShape(masks[i], shifts[i], widths[i]);

  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(rows);
  std::vector<uint32_t> argb(w * h);
  const uint8_t* pixels = dib.data() + kDibHeaderSize;
  for (size_t y = 0; y < h; ++y) {
    // Positive heights store the bottom row first.
    const size_t source_row = height > 0 ? h - 1 - y : y;
    const uint8_t* row = pixels + source_row * w * 4;
    for (size_t x = 0; x < w; ++x) {
      const uint32_t v = Read32(row + 4 * x);
      // Channel returns 0 for a missing mask, which would make the picture fully transparent, so a
      // missing alpha mask means 255.
      const uint32_t alpha = widths[3] == 0 ? 255u : Channel(v, shifts[3], widths[3]);
      argb[y * w + x] = (alpha << 24) | (Channel(v, shifts[0], widths[0]) << 16) |
                        (Channel(v, shifts[1], widths[1]) << 8) | Channel(v, shifts[2], widths[2]);
    }
  }

  int32_t encoder_count = 0;
  const ImageCodecInfo* encoders = ImageEncoders(encoder_count);
  const ImageCodecInfo* png = nullptr;
  for (int32_t i = 0; i < encoder_count; ++i) {
    if (encoders[i].formatId == kImageFormatPng) png = &encoders[i];
  }
  if (png == nullptr) return {};
  CodecBitmap* bitmap = nullptr;
  // argb stays in scope until after the bitmap is disposed, so its pixels remain valid throughout
  // encoding.
  if (CreateCodecBitmapOver(static_cast<int32_t>(w), static_cast<int32_t>(h), static_cast<int32_t>(w * 4),
                            kPixelFormat32bppARGB, argb.data(), &bitmap) != CodecStatus::kOk)
    return {};
  GrowingStream stream;
  const CodecStatus status = SaveCodecBitmap(bitmap, &stream, png->classId, nullptr, 0);
  // Disposing before the status is tested releases the bitmap on both outcomes.
  DisposeCodecBitmap(bitmap);
  if (status != CodecStatus::kOk) return {};
  // A member of a local is not moved implicitly, so std::move avoids copying the encoded data.
  return std::move(stream.data);
}

}  // namespace plat::x11::clipboard_forms
