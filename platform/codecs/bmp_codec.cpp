// Windows bitmaps, read and written here without a library: the core, info
// and V2 to V5 headers; 1, 4 and 8 bits through a palette, 16 and 32 bits with
// or without bit-field masks, 24 bits; RLE8 and RLE4.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/codecs/codec_internal.h"

namespace plat::codecs {

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// Run-length pictures of up to this many pixels are decoded whatever their
// data holds.
constexpr uint64_t kRleAlwaysReadPixels = uint64_t{1} << 20;

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kV4HeaderBytes = 108;

// The readers and writers work byte by byte, lowest byte first, so they need no alignment and do
// not depend on the machine's byte order.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// One channel of a bit-field pixel, scaled to 8 bits; a channel without a mask
// reads as `missing`.
struct Channel {
  // A mask of 0 marks an absent channel. Otherwise shift is the position of its lowest set bit,
  // and maximum is the largest value its number of set bits can hold.
  uint32_t mask = 0;
  int32_t shift = 0;
  uint64_t maximum = 0;

  void SetMask(uint32_t m) {
    mask = m;
    if (m == 0) return;
    shift = std::countr_zero(m);
    const int32_t bits = std::popcount(m);
    // Built in 64 bits because a mask may have all 32 bits set, and a 32-bit shift by 32 would be
    // undefined.
    maximum = (uint64_t{1} << bits) - 1;
  }
  uint8_t Read(uint32_t pixel, uint8_t missing) const {
    if (mask == 0) return missing;
    // Mask 0x7C00 gives shift 10 and maximum 31, so a channel value of 16 becomes (16 * 255 + 15)
    // / 31 = 132. A gapped mask such as 0x5 has two bits and maximum 3 but can yield 5, which is
    // cut to 3 so that the result stays within 255.
    uint64_t value = (pixel & mask) >> shift;
    if (value > maximum) value = maximum;  // a mask with gaps
    return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
  }
};

// Open checks the header and prepares masks, palette and row size; ReadRow relies on all of them,
// so it may run only after Open has succeeded. Plain pictures are read a row at a time from the
// stream, while run-length pictures are expanded whole at the first row asked for. This class
// keeps the stream as a plain pointer and adds no reference.
class BmpDecoder : public BufferedDecoder {
 public:
  explicit BmpDecoder(CodecStream* stream) : stream_(stream) {}

  bool Open() {
    uint8_t file_header[kFileHeaderBytes];
    uint8_t info[124] = {};
    if (!ReadExact(stream_, file_header, sizeof(file_header)) || file_header[0] != 'B' || file_header[1] != 'M')
      return false;
    pixel_offset_ = Get32(file_header + 10);
    // The header's first four bytes give its own size, which decides the layout of the rest.
    if (!ReadExact(stream_, info, 4)) return false;
    const uint32_t header_size = Get32(info);
    if (header_size != 12 && header_size != 40 && header_size != 52 && header_size != 56 && header_size != 64 &&
        header_size != 108 && header_size != 124)
      return false;
    const uint32_t kept = std::min<uint32_t>(header_size, sizeof(info));
    if (!ReadExact(stream_, info + 4, kept - 4)) return false;
    if (!StreamLength(stream_, &length_)) return false;

    // Held in 64 bits so that negating the lowest 32-bit height does not overflow; that height is
    // refused below.
    int64_t raw_height;
    uint32_t palette_entry_bytes = 4;
    uint32_t colours_used = 0;
    if (header_size == 12) {
      // The 12-byte header has 16-bit unsigned sizes, so such a picture is never top-down, and its
      // palette entries have three bytes instead of four.
      width = Get16(info + 4);
      raw_height = Get16(info + 6);
      bits_ = Get16(info + 10);
      compression_ = kBiRgb;
      palette_entry_bytes = 3;
    } else {
      width = static_cast<int32_t>(Get32(info + 4));
      raw_height = static_cast<int32_t>(Get32(info + 8));
      bits_ = Get16(info + 14);
      compression_ = Get32(info + 16);
      const int32_t ppm_x = static_cast<int32_t>(Get32(info + 24));
      const int32_t ppm_y = static_cast<int32_t>(Get32(info + 28));
      if (ppm_x > 0) dpiX = InchesFromMetres(ppm_x);
      if (ppm_y > 0) dpiY = InchesFromMetres(ppm_y);
      colours_used = Get32(info + 32);
      // The OS/2 header numbers its own compressions from 3 on.
      if (header_size == 64 && compression_ > kBiRle4) return false;
    }
    top_down_ = raw_height < 0;
    height = static_cast<int32_t>(top_down_ ? -raw_height : raw_height);
    // Width and height must pass here before any size is computed from them; the arithmetic below
    // counts on height being at least 1.
    if (raw_height == INT32_MIN || !SizeAllowed(width, height)) return false;

    switch (compression_) {
      case kBiRgb:
        if (bits_ != 1 && bits_ != 4 && bits_ != 8 && bits_ != 16 && bits_ != 24 && bits_ != 32) return false;
        break;
      case kBiRle8:
      case kBiRle4:
        // Run-length data moves upwards from the bottom row, so a top-down height is refused along
        // with the wrong depth.
        if (bits_ != (compression_ == kBiRle8 ? 8 : 4) || top_down_) return false;
        break;
      case kBiBitfields:
      case kBiAlphaBitfields:
        if (bits_ != 16 && bits_ != 32) return false;
        break;
      default:
        return false;
    }

    // Masks: inside the V2 and later headers, after the info header otherwise.
    uint64_t after_header = uint64_t{kFileHeaderBytes} + header_size;
    if (compression_ == kBiBitfields || compression_ == kBiAlphaBitfields) {
      uint8_t masks[16] = {};
      if (header_size >= 52) {
        std::memcpy(masks, info + 40, header_size >= 56 ? 16 : 12);
      } else {
        const uint32_t n = compression_ == kBiAlphaBitfields ? 16 : 12;
        // There is no seek before this read: the masks follow the header, so the stream must still
        // stand right behind it. after_header then moves past them to where a palette would begin.
        if (!ReadExact(stream_, masks, n)) return false;
        after_header += n;
      }
      red_.SetMask(Get32(masks));
      green_.SetMask(Get32(masks + 4));
      blue_.SetMask(Get32(masks + 8));
      alpha_.SetMask(Get32(masks + 12));
    } else if (bits_ == 16) {
      // Without masks a 16-bit pixel has five bits a channel, and its top bit is ignored. The
      // alpha mask stays 0, so ReadRow gives opaque pixels.
      red_.SetMask(0x7C00);
      green_.SetMask(0x03E0);
      blue_.SetMask(0x001F);
    } else if (bits_ == 32) {
      // The fourth byte of a plain 32-bit pixel is unused.
      red_.SetMask(0xFF0000);
      green_.SetMask(0xFF00);
      blue_.SetMask(0xFF);
    }

    if (bits_ <= 8) {
      const uint32_t most = 1u << bits_;
      // A count of 0 means the full palette, and a larger count than the depth can index is cut,
      // which also keeps the read within entries. At 4 bits, 0 gives 16 entries and 300 gives 16
      // as well.
      const uint32_t count = colours_used == 0 ? most : std::min(colours_used, most);
      uint8_t entries[256 * 4];
      if (!SeekTo(stream_, after_header) || !ReadExact(stream_, entries, count * palette_entry_bytes)) return false;
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries + i * palette_entry_bytes;
        palette_[i] = 0xFF000000u | (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
      }
      // Pixels may still use indexes past the stored entries; those show as opaque black.
      for (uint32_t i = count; i < 256; ++i) palette_[i] = 0xFF000000u;
    }

    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which gives (120 + 31) / 32
    // = 4 words, or 16 bytes.
    stride_ = ((static_cast<uint64_t>(width) * bits_ + 31) / 32) * 4;
    if (compression_ == kBiRle8 || compression_ == kBiRle4) {
      // Also guarantees that the subtractions of the offset from the length, here and in
      // ExpandRle, cannot wrap.
      if (pixel_offset_ >= length_) return false;
      // Two bytes of run-length data fill at most a run of 255 pixels or the
      // rest of a row. A picture larger than its data can fill so is refused
      // before its pixels are allocated: a few moves and an early end of
      // bitmap would otherwise stand for all of a huge declared picture.
      // Small pictures are read whatever their data.
      const uint64_t pairs = (length_ - pixel_offset_ + 1) / 2;
      const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
      // A 2000 x 1000 picture has 2000000 pixels, above the 1048576 always read. With 1000 bytes
      // of data there are 500 pairs, enough for 500 * 2000 = 1000000 pixels, so it is refused.
      if (pixels > kRleAlwaysReadPixels && pixels > pairs * std::max<uint64_t>(255, static_cast<uint64_t>(width)))
        return false;
    } else {
      // The last row may go without its padding.
      const uint64_t last_row = (static_cast<uint64_t>(width) * bits_ + 7) / 8;
      if (pixel_offset_ + stride_ * static_cast<uint64_t>(height - 1) + last_row > length_) return false;
    }
    layout = RowLayout::kBgra8;
    sequential = false;
    return true;
  }

  bool ReadRow(int32_t y, uint8_t* out) override {
    if (compression_ == kBiRle8 || compression_ == kBiRle4) {
      // Success is remembered, so later rows come straight from the expanded pixels.
      if (!expanded_ && !(expanded_ = ExpandRle())) return false;
      return BufferedDecoder::ReadRow(y, out);
    }
    if (y < 0 || y >= height) return false;
    // Row 0 is the top for the caller but the last one in a bottom-up file.
    const uint64_t file_row = top_down_ ? static_cast<uint64_t>(y) : static_cast<uint64_t>(height - 1 - y);
    // Only the bytes that hold pixels are read, without padding, so a last row cut short there
    // still loads.
    const uint32_t bytes = static_cast<uint32_t>((static_cast<uint64_t>(width) * bits_ + 7) / 8);
    if (!row_.Reserve(bytes)) return false;
    if (!SeekTo(stream_, pixel_offset_ + file_row * stride_) || !ReadExact(stream_, row_.data(), bytes)) return false;
    const uint8_t* in = row_.data();
    for (int32_t x = 0; x < width; ++x, out += 4) {
      uint32_t colour;
      switch (bits_) {
        case 1:
          // The leftmost pixel is in the highest bit: x = 10 is bit 5 of byte 1.
          colour = palette_[(in[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          // Even pixels sit in the high half of the byte, odd ones in the low half.
          colour = palette_[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
          break;
        case 8:
          colour = palette_[in[x]];
          break;
        case 24:
          colour = 0xFF000000u | (uint32_t{in[3 * x + 2]} << 16) | (uint32_t{in[3 * x + 1]} << 8) | in[3 * x];
          break;
        default: {
          const uint32_t pixel = bits_ == 16 ? Get16(in + 2 * x) : Get32(in + 4 * x);
          colour = (uint32_t{alpha_.Read(pixel, 255)} << 24) | (uint32_t{red_.Read(pixel, 0)} << 16) |
                   (uint32_t{green_.Read(pixel, 0)} << 8) | blue_.Read(pixel, 0);
          break;
        }
      }
      Put32(out, colour);
    }
    return true;
  }

 private:
  // Decodes the run-length data whole. Pixels the data skips keep palette
  // entry 0; data that ends before the picture does is broken.
  bool ExpandRle() {
    const uint64_t available = length_ - pixel_offset_;
    // Both the byte count and the pixel memory are settled before the data is read; ReadExact is
    // given a 32-bit count, so longer data is refused.
    if (available > 0xFFFFFFFFu || !AllocatePixels()) return false;
    HeapBuffer data;
    HeapBuffer indexes;
    const size_t n = static_cast<size_t>(available);
    if (!data.Allocate(n) || !indexes.Allocate(static_cast<size_t>(width) * static_cast<size_t>(height))) return false;
    if (!SeekTo(stream_, pixel_offset_) || !ReadExact(stream_, data.data(), static_cast<uint32_t>(n))) return false;
    const uint8_t* d = data.data();
    const bool four = compression_ == kBiRle4;
    int64_t x = 0;
    int64_t y = 0;  // rows from the bottom
    auto put = [&](uint8_t index) {
      // Pixels past the right or top edge are dropped, but x still counts on, so oversized runs
      // and moves never write outside the buffer.
      if (x < width && y < height) {
        indexes.data()[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
            index;
      }
      ++x;
    };
    bool finished = false;
    size_t p = 0;
    while (!finished) {
      // Passing the top row completes the picture even without an end mark.
      if (y >= height) {
        finished = true;
        break;
      }
      // Running out of pairs here leaves finished false, so the picture is rejected below.
      if (p + 2 > n) break;
      const uint32_t count = d[p];
      const uint8_t value = d[p + 1];
      p += 2;
      if (count > 0) {
        // A run stops at the right edge and does not continue on the next row. At 4 bits the two
        // halves of the byte alternate: count 3 with value 0x12 gives 1, 2, 1.
        for (uint32_t i = 0; i < count && x < width; ++i) put(four ? ((i & 1) ? value & 0xF : value >> 4) : value);
        continue;
      }
      switch (value) {
        case 0:  // end of line
          x = 0;
          ++y;
          break;
        case 1:  // end of bitmap
          finished = true;
          break;
        case 2:  // move on
          if (p + 2 > n) return false;
          x += d[p];
          y += d[p + 1];
          p += 2;
          break;
        default: {  // a literal run of `value` pixels, padded to a 16-bit boundary
          // Five 4-bit pixels take 3 bytes, and p then advances by 4 to keep to the 16-bit
          // boundary. The check covers only the 3, so data may end without the padding byte.
          const size_t bytes = four ? (value + 1u) / 2u : value;
          if (p + bytes > n) return false;
          for (uint32_t i = 0; i < value; ++i) put(four ? ((i & 1) ? d[p + i / 2] & 0xF : d[p + i / 2] >> 4) : d[p + i]);
          p += bytes + (bytes & 1);
          break;
        }
      }
    }
    if (!finished) return false;
    // The palette is applied in a final pass, once the data has proved complete.
    for (int32_t row = 0; row < height; ++row) {
      const uint8_t* in = indexes.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
      uint8_t* out = Row(row);
      for (int32_t column = 0; column < width; ++column) Put32(out + 4 * column, palette_[in[column]]);
    }
    return true;
  }

  CodecStream* stream_;
  uint64_t length_ = 0;
  // Counted from position 0 of the stream, like the file's own offset field.
  uint64_t pixel_offset_ = 0;
  uint64_t stride_ = 0;
  uint32_t bits_ = 0;
  uint32_t compression_ = 0;
  bool top_down_ = false;
  bool expanded_ = false;
  uint32_t palette_[256] = {};
  Channel red_, green_, blue_, alpha_;
  // One row as stored in the file, reused from call to call.
  HeapBuffer row_;
};

}  // namespace

// Returns null both when memory runs out and when Open refuses the data. On success the caller
// owns the decoder.
ImageDecoder* OpenBmpDecoder(CodecStream* stream) {
  auto* decoder = new (std::nothrow) BmpDecoder(stream);
  if (decoder != nullptr && !decoder->Open()) {
    delete decoder;
    decoder = nullptr;
  }
  return decoder;
}

// 32 bits ARGB as a V4 header with bit-field masks, so that alpha survives;
// everything else as 8 bits through a palette (16-bit grey rounded to 8 bits).
bool EncodeBmp(const EncodeSource& source, CodecStream* stream) {
  const bool argb = source.format == kPixelFormat32bppARGB;
  const uint32_t header_bytes = argb ? kV4HeaderBytes : kInfoHeaderBytes;
  const uint32_t palette_bytes = argb ? 0 : 256 * 4;
  // Four-byte pixels need no padding; 8-bit rows are rounded up to a multiple of four, so width 5
  // takes 8 bytes.
  const uint64_t stride = argb ? uint64_t{4} * source.width : (uint64_t{static_cast<uint32_t>(source.width)} + 3) & ~uint64_t{3};
  const uint64_t offset = kFileHeaderBytes + header_bytes + palette_bytes;
  const uint64_t total = offset + stride * static_cast<uint64_t>(source.height);
  // The file size field has 32 bits, so a larger picture is refused before anything is written.
  if (total > 0xFFFFFFFFu) return false;

  // Sized for the larger header and a palette together, though no picture uses both: the pixels
  // begin at 14 + 108 = 122 for ARGB and at 14 + 40 + 1024 = 1078 otherwise.
  uint8_t head[kFileHeaderBytes + kV4HeaderBytes + 256 * 4] = {};
  head[0] = 'B';
  head[1] = 'M';
  Put32(head + 2, static_cast<uint32_t>(total));
  Put32(head + 10, static_cast<uint32_t>(offset));
  uint8_t* info = head + kFileHeaderBytes;
  Put32(info, header_bytes);
  Put32(info + 4, static_cast<uint32_t>(source.width));
  Put32(info + 8, static_cast<uint32_t>(source.height));  // bottom-up
  Put16(info + 12, 1);
  Put16(info + 14, argb ? 32 : 8);
  Put32(info + 16, argb ? kBiBitfields : kBiRgb);
  Put32(info + 20, static_cast<uint32_t>(stride * static_cast<uint64_t>(source.height)));
  Put32(info + 24, PerMetreFromPerInch(source.dpiX));
  Put32(info + 28, PerMetreFromPerInch(source.dpiY));
  if (argb) {
    Put32(info + 40, 0x00FF0000);
    Put32(info + 44, 0x0000FF00);
    Put32(info + 48, 0x000000FF);
    Put32(info + 52, 0xFF000000);
    Put32(info + 56, 0x73524742);  // 'sRGB'
  } else {
    Put32(info + 32, 256);
    uint8_t* palette = info + kInfoHeaderBytes;
    const bool own_palette = source.format == kPixelFormat8bppIndexed && source.palette != nullptr;
    for (uint32_t i = 0; i < 256; ++i) {
      // Entries past the palette's count are written as black. Without a palette the entries form
      // a grey ramp, so index 128 becomes 0x808080.
      const uint32_t colour = own_palette ? (i < source.palette->count ? source.palette->entries[i] : 0xFF000000u)
                                          : 0xFF000000u + i * 0x010101u;
      // The fourth byte of an entry is written as 0, so palette alpha is not kept.
      Put32(palette + 4 * i, colour & 0x00FFFFFFu);
    }
  }
  if (!WriteAll(stream, head, static_cast<size_t>(offset))) return false;

  HeapBuffer row;
  if (!row.Allocate(static_cast<size_t>(stride))) return false;
  // The height was stored as positive, so the bottom row has to go out first.
  for (int32_t y = source.height - 1; y >= 0; --y) {
    if (argb) {
      std::memcpy(row.data(), source.RowPointer(y), static_cast<size_t>(source.width) * 4);
    } else if (source.format == kPixelFormat8bppIndexed) {
      std::memcpy(row.data(), source.RowPointer(y), static_cast<size_t>(source.width));
    } else {
      source.RowToGrey8(y, row.data());
    }
    if (!WriteAll(stream, row.data(), static_cast<size_t>(stride))) return false;
  }
  return true;
}

}  // namespace plat::codecs
