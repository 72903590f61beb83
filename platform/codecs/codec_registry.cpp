// The registry of image codecs, the bitmaps they decode into and encode from,
// and the row locks through which callers read and write those bitmaps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "platform/codecs.h"
#include "platform/codecs/codec_internal.h"

namespace plat {

// Ids match when all their bytes do. Both the encoder lookup and the parameter categories in Save
// rest on this test.
bool operator==(const CodecGuid& a, const CodecGuid& b) { return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0; }

const CodecGuid kCodecObjectId = MakeCodecGuid(0x7A1E0F00, 0x5C3B, 0x4D21, 0x9A6F3E08C1D24B00ull);
const CodecGuid kSequentialStreamId = MakeCodecGuid(0x7A1E0F01, 0x5C3B, 0x4D21, 0x9A6F3E08C1D24B01ull);
const CodecGuid kCodecStreamId = MakeCodecGuid(0x7A1E0F02, 0x5C3B, 0x4D21, 0x9A6F3E08C1D24B02ull);

// These ids name a file format, and GetCodecImageFormat reports them for decoded pictures. They
// are distinct from the class ids below, which Save compares with its encoder argument, so passing
// a format id to Save ends in kUnknownEncoder.
const CodecGuid kImageFormatBmp = MakeCodecGuid(0x7A1E0001, 0x5C3B, 0x4D21, 0x9A6F3E08C1D20001ull);
const CodecGuid kImageFormatJpeg = MakeCodecGuid(0x7A1E0002, 0x5C3B, 0x4D21, 0x9A6F3E08C1D20002ull);
const CodecGuid kImageFormatGif = MakeCodecGuid(0x7A1E0003, 0x5C3B, 0x4D21, 0x9A6F3E08C1D20003ull);
const CodecGuid kImageFormatTiff = MakeCodecGuid(0x7A1E0004, 0x5C3B, 0x4D21, 0x9A6F3E08C1D20004ull);
const CodecGuid kImageFormatPng = MakeCodecGuid(0x7A1E0005, 0x5C3B, 0x4D21, 0x9A6F3E08C1D20005ull);
const CodecGuid kImageFormatJp2 = MakeCodecGuid(0x7A1E0006, 0x5C3B, 0x4D21, 0x9A6F3E08C1D20006ull);

// Save accepts these two parameter categories and answers kNotSupported for any other.
const CodecGuid kEncoderQuality = MakeCodecGuid(0x1D5BE4B5, 0xFA4A, 0x452D, 0x9CDD5DB35105E7EBull);
const CodecGuid kEncoderColorDepth = MakeCodecGuid(0x66087055, 0xAD66, 0x4C7C, 0x9A1838A2310B8337ull);

uint64_t StreamTimeNow() {
  // 1601-01-01 lies 11,644,473,600 seconds before 1970-01-01.
  const int64_t seconds = CalendarSeconds() + 11644473600LL;
  // The result counts steps of 100 nanoseconds, ten million to the second: a clock reading of 0
  // seconds since 1970 gives 116444736000000000. A sum at or below zero answers 0, because the
  // unsigned cast would turn a negative one into a huge time.
  return seconds > 0 ? static_cast<uint64_t>(seconds) * 10000000ull : 0;
}

namespace {

using codecs::ImageDecoder;
using codecs::OpenDecoderFunction;
using codecs::EncodeFunction;
using codecs::RowLayout;

// One class id per codec: the decoder and the encoder of a format share it.
const CodecGuid kBmpCodec = MakeCodecGuid(0x7A1E0101, 0x5C3B, 0x4D21, 0x9A6F3E08C1D20101ull);
const CodecGuid kJpegCodec = MakeCodecGuid(0x7A1E0102, 0x5C3B, 0x4D21, 0x9A6F3E08C1D20102ull);
const CodecGuid kGifCodec = MakeCodecGuid(0x7A1E0103, 0x5C3B, 0x4D21, 0x9A6F3E08C1D20103ull);
const CodecGuid kTiffCodec = MakeCodecGuid(0x7A1E0104, 0x5C3B, 0x4D21, 0x9A6F3E08C1D20104ull);
const CodecGuid kPngCodec = MakeCodecGuid(0x7A1E0105, 0x5C3B, 0x4D21, 0x9A6F3E08C1D20105ull);
const CodecGuid kJp2Codec = MakeCodecGuid(0x7A1E0106, 0x5C3B, 0x4D21, 0x9A6F3E08C1D20106ull);

constexpr uint8_t kBmpSignature[] = {'B', 'M'};
constexpr uint8_t kBmpMask[] = {0xFF, 0xFF};
constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};
constexpr uint8_t kJpegMask[] = {0xFF, 0xFF, 0xFF};
constexpr uint8_t kGifSignatures[] = {'G', 'I', 'F', '8', '7', 'a', 'G', 'I', 'F', '8', '9', 'a'};
constexpr uint8_t kGifMasks[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// Classic and big TIFF, both byte orders.
constexpr uint8_t kTiffSignatures[] = {'I', 'I', 42, 0, 'M', 'M', 0, 42, 'I', 'I', 43, 0, 'M', 'M', 0, 43};
constexpr uint8_t kTiffMasks[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kPngMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// The JP2 signature box, and a bare codestream (start of codestream, size marker).
constexpr uint8_t kJp2Signatures[] = {0x00, 0x00, 0x00, 0x0C, 'j',  'P',  ' ',  ' ',  0x0D, 0x0A, 0x87, 0x0A,
                                      0xFF, 0x4F, 0xFF, 0x51, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t kJp2Masks[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// This is the length of the longest signature in the tables, that of JP2. LoadCodecImage reads
// just this many bytes, so a longer signature needs a larger value here, or its tested bytes past
// the end count as missing and it cannot match.
constexpr uint32_t kSignatureBytesNeeded = 12;

// count is the number of alternative patterns and size the bytes in each, so sig and mask must
// both hold count * size bytes. For GIF, 2 patterns of 6 bytes fill the 12 bytes of each array.
#define TINTORA_CODEC(cls, fmt, name, desc, ext, mime, flags, sig, mask, count, size) \
  {cls, fmt, name, desc, ext, mime, flags, 1, count, size, sig, mask}

constexpr uint32_t kDecoderFlags = kCodecDecoder | kCodecSupportsBitmap;
constexpr uint32_t kEncoderFlags = kCodecEncoder | kCodecSupportsBitmap;

// The codecs in their fixed order; decoders and encoders share every field
// but the flags.
#define TINTORA_CODECS(flags) \
    TINTORA_CODEC(kBmpCodec, kImageFormatBmp, u"BMP Codec", u"BMP", u"*.BMP;*.DIB;*.RLE", u"image/bmp", \
                  flags, kBmpSignature, kBmpMask, 1, 2), \
    TINTORA_CODEC(kJpegCodec, kImageFormatJpeg, u"JPEG Codec", u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg", \
                  flags, kJpegSignature, kJpegMask, 1, 3), \
    TINTORA_CODEC(kGifCodec, kImageFormatGif, u"GIF Codec", u"GIF", u"*.GIF", u"image/gif", flags, \
                  kGifSignatures, kGifMasks, 2, 6), \
    TINTORA_CODEC(kTiffCodec, kImageFormatTiff, u"TIFF Codec", u"TIFF", u"*.TIF;*.TIFF", u"image/tiff", \
                  flags, kTiffSignatures, kTiffMasks, 4, 4), \
    TINTORA_CODEC(kPngCodec, kImageFormatPng, u"PNG Codec", u"PNG", u"*.PNG", u"image/png", flags, \
                  kPngSignature, kPngMask, 1, 8), \
    TINTORA_CODEC(kJp2Codec, kImageFormatJp2, u"JPEG 2000 Codec", u"JP2", u"*.JP2;*.J2K;*.J2C;*.JPC", u"image/jp2", \
                  flags, kJp2Signatures, kJp2Masks, 2, 12),

// Index i ties this table to kDecoderFunctions, as it ties kEncoders to kEncoderFunctions. The
// assertions below compare lengths and cannot notice a changed order, so a new codec goes at the
// same place in the list and in both function arrays.
const ImageCodecInfo kDecoders[] = {TINTORA_CODECS(kDecoderFlags)};
const OpenDecoderFunction kDecoderFunctions[] = {
    codecs::OpenBmpDecoder,  codecs::OpenJpegDecoder, codecs::OpenGifDecoder,
    codecs::OpenTiffDecoder, codecs::OpenPngDecoder,  codecs::OpenJp2Decoder,
};

const ImageCodecInfo kEncoders[] = {TINTORA_CODECS(kEncoderFlags)};
const EncodeFunction kEncoderFunctions[] = {
    codecs::EncodeBmp, codecs::EncodeJpeg, codecs::EncodeGif, codecs::EncodeTiff, codecs::EncodePng, codecs::EncodeJp2,
};
#undef TINTORA_CODECS
#undef TINTORA_CODEC

constexpr int32_t kCodecCount = static_cast<int32_t>(sizeof(kDecoders) / sizeof(kDecoders[0]));
static_assert(sizeof(kDecoderFunctions) / sizeof(kDecoderFunctions[0]) == kCodecCount);
static_assert(sizeof(kEncoders) / sizeof(kEncoders[0]) == kCodecCount);
static_assert(sizeof(kEncoderFunctions) / sizeof(kEncoderFunctions[0]) == kCodecCount);

// Answers true as soon as one alternative fits. A tested byte beyond what the stream delivered
// counts as a mismatch, so a file holding only 'B' is not taken for a BMP.
bool SignatureMatches(const ImageCodecInfo& codec, const uint8_t* head, uint32_t available) {
  for (uint32_t s = 0; s < codec.signatureCount; ++s) {
    const uint8_t* pattern = codec.signaturePatterns + s * codec.signatureSize;
    const uint8_t* mask = codec.signatureMasks + s * codec.signatureSize;
    bool match = true;
    for (uint32_t i = 0; i < codec.signatureSize && match; ++i) {
      // A zero mask byte is skipped before the length test, so it need not even exist in the data:
      // the bare JP2 codestream pattern is padded to 12 bytes but matches on its first 4.
      if (mask[i] == 0) continue;
      // Only the data is masked, so a pattern byte must have no bit set outside its mask, or it
      // could not match anything.
      match = i < available && (head[i] & mask[i]) == pattern[i];
    }
    if (match) return true;
  }
  return false;
}

// The 0 for an unknown format doubles as the validity test in Lock, CreateCodecBitmap and
// CreateCodecBitmapOver.
int32_t PixelFormatBytes(PixelFormat format) {
  switch (format) {
    case kPixelFormat8bppIndexed:
      return 1;
    case kPixelFormat16bppGrayScale:
      return 2;
    case kPixelFormat32bppARGB:
      return 4;
  }
  return 0;
}

// Entry i is opaque grey of level i, for example 0xFF808080 for 128. HasGreyRamp compares against
// the same formula, so an indexed bitmap that keeps this palette is encoded as grey; change the
// two together.
void GreyRamp(ImagePalette& palette) {
  palette.flags = kPaletteGrayScale;
  palette.count = 256;
  for (uint32_t i = 0; i < 256; ++i) palette.entries[i] = 0xFF000000u + i * 0x010101u;
}

// Converts count pixels of a decoder row into a lock format.
void ConvertRow(RowLayout layout, const uint8_t* in, PixelFormat format, uint8_t* out, int32_t count) {
  // Any format other than 32 bits ARGB is written as 16-bit grey here, which holds because Lock
  // refuses 8 bits indexed and unknown formats for decoded pictures before it converts.
  if (layout == RowLayout::kBgra8) {
    if (format == kPixelFormat32bppARGB) {
      std::memcpy(out, in, static_cast<size_t>(count) * 4);
      return;
    }
    auto* grey = reinterpret_cast<uint16_t*>(out);
    for (int32_t x = 0; x < count; ++x, in += 4) {
      // Multiplying by 257 before dividing by 3 keeps the fraction of the average: bytes 10, 20
      // and 31 give 61 * 257 / 3 = 5225, where averaging first would give 20 * 257 = 5140. White
      // gives 765 * 257 / 3 = 65535, so the full range is reached without overflow. Alpha is
      // ignored.
      grey[x] = static_cast<uint16_t>((uint32_t{in[0]} + in[1] + in[2]) * 257u / 3u);
    }
    return;
  }
  const auto* samples = reinterpret_cast<const uint16_t*>(in);
  if (format == kPixelFormat32bppARGB) {
    for (int32_t x = 0; x < count; ++x, samples += 4, out += 4) {
      // The samples come as red, green, blue, alpha and leave as blue, green, red, alpha, hence
      // the crossed indices 2 and 0.
      out[0] = codecs::Reduce16To8(samples[2]);
      out[1] = codecs::Reduce16To8(samples[1]);
      out[2] = codecs::Reduce16To8(samples[0]);
      out[3] = codecs::Reduce16To8(samples[3]);
    }
    return;
  }
  auto* grey = reinterpret_cast<uint16_t*>(out);
  for (int32_t x = 0; x < count; ++x, samples += 4) {
    // The sum is taken in 32 bits, since three samples can reach 196605, which no longer fits 16
    // bits.
    grey[x] = static_cast<uint16_t>((uint32_t{samples[0]} + samples[1] + samples[2]) / 3u);
  }
}

}  // namespace

// A decoded picture or a bitmap in memory.
class CodecBitmap {
 public:
  // The kind decides which group of fields below is in use. A decoded picture gives read locks on
  // converted copies and cannot be saved; a bitmap in memory locks its own pixels, in its own
  // format only, and can be saved.
  enum class Kind { kDecoded, kMemory };

  explicit CodecBitmap(Kind kind) : kind_(kind) {}
  ~CodecBitmap() {
    // The decoder was opened on stream_, so it goes first, while this object's reference still
    // keeps the stream alive.
    delete decoder_;
    if (stream_ != nullptr) stream_->Release();
    // Memory passed to UseMemory belongs to the caller and is left alone.
    if (owns_pixels_) std::free(pixels_);
  }
  CodecBitmap(const CodecBitmap&) = delete;
  CodecBitmap& operator=(const CodecBitmap&) = delete;

  // ---- decoded pictures

  void AttachDecoder(CodecStream* stream, OpenDecoderFunction open, const CodecGuid& format, ImageDecoder* decoder) {
    // The bitmap takes over the decoder and adds its own reference to the stream, so the caller
    // may release its reference afterwards.
    stream_ = stream;
    stream_->AddRef();
    open_ = open;
    format_id_ = format;
    decoder_ = decoder;
    // Layout and size are copied because a failed restart in DecodeRow leaves decoder_ null while
    // the size getters and Lock still need them, and because a reopened decoder is checked against
    // them.
    layout_ = decoder->layout;
    width_ = decoder->width;
    height_ = decoder->height;
    dpi_x_ = decoder->dpiX;
    dpi_y_ = decoder->dpiY;
  }

  // ---- bitmaps in memory

  bool AllocateMemory(int32_t width, int32_t height, PixelFormat format) {
    // The caller has checked format and size already. Under those bounds the stride is at most
    // 65535 * 4 = 262140, so the 32-bit product holds.
    const int32_t bytes = PixelFormatBytes(format);
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = width * bytes;
    // Cleared memory makes a new ARGB bitmap fully transparent, and a grey or indexed one black.
    pixels_ = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride_) * static_cast<size_t>(height), 1));
    owns_pixels_ = true;
    GreyRamp(palette_);
    return pixels_ != nullptr;
  }

  // The pixels are borrowed: they must outlive the bitmap and every lock on it, and a later Save
  // reads whatever they hold by then.
  void UseMemory(int32_t width, int32_t height, int32_t stride, PixelFormat format, void* scan0) {
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = stride;
    pixels_ = static_cast<uint8_t*>(scan0);
    owns_pixels_ = false;
    GreyRamp(palette_);
  }

  CodecStatus Lock(const BitmapRect& rect, uint32_t mode, PixelFormat format, LockedBits* out) {
    if (out == nullptr) return CodecStatus::kInvalidParameter;
    // One lock at a time, even for reading: a second lock on a decoded picture would overwrite or
    // free the buffer that the first one handed out.
    if (locked_) return CodecStatus::kWrongState;
    // Subtracting instead of adding x and width keeps huge values from overflowing. In a picture
    // 100 wide, a rectangle 40 wide may start at x = 60 at most.
    if (rect.width < 1 || rect.height < 1 || rect.x < 0 || rect.y < 0 || rect.x > width_ - rect.width ||
        rect.y > height_ - rect.height)
      return CodecStatus::kInvalidParameter;
    if ((mode & (kLockRead | kLockWrite)) == 0) return CodecStatus::kInvalidParameter;
    const int32_t bytes = PixelFormatBytes(format);
    if (bytes == 0) return CodecStatus::kInvalidParameter;

    if (kind_ == Kind::kMemory) {
      // The caller works directly on the stored pixels, so there is no step at which another
      // format could be converted.
      if (format != format_) return CodecStatus::kNotSupported;
      out->width = rect.width;
      out->height = rect.height;
      out->stride = stride_;
      out->format = format;
      // The stride stays that of the whole bitmap, so adding it leads to the next row of the
      // rectangle. With 4-byte pixels and a stride of 400, x = 10 and y = 2 start at byte 840.
      out->scan0 = pixels_ + static_cast<ptrdiff_t>(rect.y) * stride_ + static_cast<ptrdiff_t>(rect.x) * bytes;
      locked_ = true;
      return CodecStatus::kOk;
    }

    // The decoded rows are a copy with no way back into the picture, so write locks are refused.
    if ((mode & kLockWrite) != 0 || format == kPixelFormat8bppIndexed) return CodecStatus::kNotSupported;
    const size_t row_bytes = static_cast<size_t>(rect.width) * bytes;
    if (!lock_buffer_.Reserve(row_bytes * static_cast<size_t>(rect.height))) return CodecStatus::kOutOfMemory;
    const RowLayout layout = layout_;
    // When the decoder's rows already have the wanted form, they go straight into the lock buffer.
    // The full width is required because ReadRow writes a whole row and would run past a narrower
    // target.
    const bool direct = layout == RowLayout::kBgra8 && format == kPixelFormat32bppARGB && rect.x == 0 &&
                        rect.width == width_;
    // Also the target of the rows a sequential decoder skips.
    if (!row_scratch_.Reserve(static_cast<size_t>(width_) * static_cast<size_t>(codecs::LayoutPixelBytes(layout))))
      return CodecStatus::kOutOfMemory;
    for (int32_t r = 0; r < rect.height; ++r) {
      uint8_t* target = lock_buffer_.data() + row_bytes * static_cast<size_t>(r);
      uint8_t* source = direct ? target : row_scratch_.data();
      // Returning here leaves locked_ false and out untouched, so a failed lock must not be
      // followed by Unlock.
      if (!DecodeRow(rect.y + r, source)) return CodecStatus::kDecodeFailed;
      if (!direct) {
        ConvertRow(layout, source + static_cast<size_t>(rect.x) * codecs::LayoutPixelBytes(layout), format,
                   target, rect.width);
      }
    }
    out->width = rect.width;
    out->height = rect.height;
    out->stride = static_cast<int32_t>(row_bytes);
    out->format = format;
    // The pointer leads into a buffer this bitmap owns. The next Lock may refill or replace that
    // buffer, and disposing of the bitmap frees it.
    out->scan0 = lock_buffer_.data();
    locked_ = true;
    return CodecStatus::kOk;
  }

  // Only the flag changes. Writes through a memory lock are already in the pixels, and the buffer
  // of a decoded picture is kept for reuse by the next Lock.
  CodecStatus Unlock(LockedBits* locked) {
    if (locked == nullptr) return CodecStatus::kInvalidParameter;
    if (!locked_) return CodecStatus::kWrongState;
    locked_ = false;
    return CodecStatus::kOk;
  }

  CodecStatus Save(CodecStream* stream, const CodecGuid& encoder, const EncoderParameter* parameters,
                   int32_t parameter_count) {
    if (stream == nullptr) return CodecStatus::kInvalidParameter;
    // A held lock may mean that the caller is still writing pixels, so saving has to wait for
    // Unlock.
    if (kind_ != Kind::kMemory || locked_) return CodecStatus::kWrongState;
    EncodeFunction encode = nullptr;
    for (int32_t i = 0; i < kCodecCount; ++i) {
      if (kEncoders[i].classId == encoder) encode = kEncoderFunctions[i];
    }
    if (encode == nullptr) return CodecStatus::kUnknownEncoder;
    // The source only points at this bitmap's pixels and palette; that is enough because encode
    // runs to its end inside this call.
    codecs::EncodeSource source;
    source.width = width_;
    source.height = height_;
    source.format = format_;
    source.scan0 = pixels_;
    source.stride = stride_;
    source.palette = &palette_;
    source.dpiX = dpi_x_;
    source.dpiY = dpi_y_;
    // A null list counts as empty. Every entry is checked before encode runs, so a bad one fails
    // without writing to the stream, and if a category appears twice the later value wins.
    for (int32_t i = 0; parameters != nullptr && i < parameter_count; ++i) {
      const EncoderParameter& parameter = parameters[i];
      if (parameter.valueType != kEncoderValueLong) return CodecStatus::kInvalidParameter;
      if (parameter.category == kEncoderQuality) {
        // Clamping while the value is still unsigned means a huge one becomes 100 and cannot turn
        // negative, which would be mistaken for the -1 of a quality not given.
        source.quality = static_cast<int32_t>(std::min<uint32_t>(parameter.value, 100));
      } else if (parameter.category == kEncoderColorDepth) {
        source.colorDepth = static_cast<int32_t>(std::min<uint32_t>(parameter.value, 64));
      } else {
        return CodecStatus::kNotSupported;
      }
    }
    return encode(source, stream) ? CodecStatus::kOk : CodecStatus::kEncodeFailed;
  }

  Kind kind() const { return kind_; }
  PixelFormat format() const { return format_; }
  const CodecGuid& format_id() const { return format_id_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  float dpi_x() const { return dpi_x_; }
  float dpi_y() const { return dpi_y_; }
  void SetResolution(float x, float y) {
    dpi_x_ = x;
    dpi_y_ = y;
  }
  void SetPalette(const ImagePalette& palette) {
    palette_ = palette;
    if (palette_.count > 256) palette_.count = 256;
  }

 private:
  // Row y of the picture in the decoder's layout. A sequential decoder asked
  // for a row it has passed starts again from position 0; one that failed
  // stays failed.
  bool DecodeRow(int32_t y, uint8_t* out) {
    if (broken_ || decoder_ == nullptr) return false;
    if (decoder_->sequential) {
      // For example, after row 9 has been delivered next_row_ is 10. A request for row 4 then
      // reopens the decoder, reads rows 0 to 3 into the scratch row, and delivers row 4. Reading a
      // sequential picture from the bottom up therefore decodes it again for each row.
      if (y < next_row_) {
        delete decoder_;
        decoder_ = nullptr;
        next_row_ = 0;
        // The opener expects the stream at position 0. The new decoder must also agree with the
        // stored size and layout, because the buffers were sized from them; a stream whose content
        // has changed would otherwise overrun them.
        if (!codecs::SeekTo(stream_, 0) || (decoder_ = open_(stream_)) == nullptr || decoder_->width != width_ ||
            decoder_->height != height_ || decoder_->layout != layout_) {
          broken_ = true;
          return false;
        }
      }
      while (next_row_ < y) {
        // Skipped rows need a full-width target too, which is why Lock reserves row_scratch_ even
        // when it decodes directly.
        if (!decoder_->ReadRow(next_row_, row_scratch_.data())) {
          broken_ = true;
          return false;
        }
        ++next_row_;
      }
    }
    if (!decoder_->ReadRow(y, out)) {
      // This applies to decoders of either sort: after one failed row, every later Lock of the
      // picture that reaches DecodeRow answers kDecodeFailed.
      broken_ = true;
      return false;
    }
    next_row_ = y + 1;
    return true;
  }

  Kind kind_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  float dpi_x_ = 0;
  float dpi_y_ = 0;
  // Set by a successful Lock and cleared by Unlock; while it is set, Lock and Save answer
  // kWrongState.
  bool locked_ = false;

  // decoded pictures
  CodecStream* stream_ = nullptr;
  // Kept so that DecodeRow can open the same format again without repeating the signature search.
  OpenDecoderFunction open_ = nullptr;
  CodecGuid format_id_;
  ImageDecoder* decoder_ = nullptr;
  RowLayout layout_ = RowLayout::kBgra8;
  // The row a sequential decoder delivers next; earlier ones can be had only by a restart. It is
  // also updated for other decoders, but not consulted for them.
  int32_t next_row_ = 0;
  bool broken_ = false;
  // Holds the rows of the current lock, packed without padding. It grows when a larger rectangle
  // is asked for and is not shrunk.
  codecs::HeapBuffer lock_buffer_;
  // One row of the full picture width in the decoder's layout, the input of ConvertRow.
  codecs::HeapBuffer row_scratch_;

  // bitmaps in memory
  PixelFormat format_ = kPixelFormat32bppARGB;
  int32_t stride_ = 0;
  uint8_t* pixels_ = nullptr;
  bool owns_pixels_ = false;
  ImagePalette palette_;
};

// The table is static and shared, so callers must not free it; its order is also the order in
// which LoadCodecImage tries the formats.
const ImageCodecInfo* ImageDecoders(int32_t& count) {
  count = kCodecCount;
  return kDecoders;
}

const ImageCodecInfo* ImageEncoders(int32_t& count) {
  count = kCodecCount;
  return kEncoders;
}

// Finds candidates by signature and lets the matching decoder confirm by reading its header. A
// candidate that refuses does not end the search; only when none is left is the format reported as
// unknown. On success the caller owns the bitmap and gives it back through DisposeCodecBitmap.
CodecStatus LoadCodecImage(CodecStream* stream, CodecBitmap** out) {
  if (out == nullptr) return CodecStatus::kInvalidParameter;
  *out = nullptr;
  if (stream == nullptr) return CodecStatus::kInvalidParameter;
  uint8_t head[kSignatureBytesNeeded] = {};
  if (!codecs::SeekTo(stream, 0)) return CodecStatus::kUnknownImageFormat;
  // A short stream is no error here: SignatureMatches takes the number of bytes that came.
  const uint32_t available = codecs::ReadSome(stream, head, sizeof(head));
  for (int32_t i = 0; i < kCodecCount; ++i) {
    if (!SignatureMatches(kDecoders[i], head, available)) continue;
    // Reading the signature, or an earlier candidate that refused, has moved the stream, so each
    // opener gets it rewound.
    if (!codecs::SeekTo(stream, 0)) return CodecStatus::kUnknownImageFormat;
    ImageDecoder* decoder = kDecoderFunctions[i](stream);
    if (decoder == nullptr) continue;
    // Lock computes its buffer sizes from these sides, so the bounds are enforced here whatever
    // the opener accepted.
    if (!codecs::SizeAllowed(decoder->width, decoder->height)) {
      delete decoder;
      continue;
    }
    auto* bitmap = new (std::nothrow) CodecBitmap(CodecBitmap::Kind::kDecoded);
    if (bitmap == nullptr) {
      delete decoder;
      return CodecStatus::kOutOfMemory;
    }
    bitmap->AttachDecoder(stream, kDecoderFunctions[i], kDecoders[i].formatId, decoder);
    *out = bitmap;
    return CodecStatus::kOk;
  }
  return CodecStatus::kUnknownImageFormat;
}

CodecStatus GetCodecImageFormat(const CodecBitmap* bitmap, CodecGuid* format) {
  if (bitmap == nullptr || format == nullptr) return CodecStatus::kInvalidParameter;
  // A bitmap in memory has no file format; its format_id_ has not been set.
  if (bitmap->kind() != CodecBitmap::Kind::kDecoded) return CodecStatus::kWrongState;
  *format = bitmap->format_id();
  return CodecStatus::kOk;
}

CodecStatus GetCodecImageSize(const CodecBitmap* bitmap, int32_t* width, int32_t* height) {
  if (bitmap == nullptr || width == nullptr || height == nullptr) return CodecStatus::kInvalidParameter;
  *width = bitmap->width();
  *height = bitmap->height();
  return CodecStatus::kOk;
}

// Either value is 0 for a decoded picture that does not state its resolution, and for a bitmap in
// memory until SetCodecBitmapResolution is called.
CodecStatus GetCodecImageResolution(const CodecBitmap* bitmap, float* horizontal, float* vertical) {
  if (bitmap == nullptr || horizontal == nullptr || vertical == nullptr) return CodecStatus::kInvalidParameter;
  *horizontal = bitmap->dpi_x();
  *vertical = bitmap->dpi_y();
  return CodecStatus::kOk;
}

CodecStatus CreateCodecBitmap(int32_t width, int32_t height, PixelFormat format, CodecBitmap** out) {
  if (out == nullptr) return CodecStatus::kInvalidParameter;
  *out = nullptr;
  if (PixelFormatBytes(format) == 0 || !codecs::SizeAllowed(width, height)) return CodecStatus::kInvalidParameter;
  auto* bitmap = new (std::nothrow) CodecBitmap(CodecBitmap::Kind::kMemory);
  if (bitmap == nullptr) return CodecStatus::kOutOfMemory;
  // Deleting after a failed allocation is fine: the destructor then frees a null pointer, which
  // does nothing.
  if (!bitmap->AllocateMemory(width, height, format)) {
    delete bitmap;
    return CodecStatus::kOutOfMemory;
  }
  *out = bitmap;
  return CodecStatus::kOk;
}

CodecStatus CreateCodecBitmapOver(int32_t width, int32_t height, int32_t stride, PixelFormat format, void* scan0,
                                  CodecBitmap** out) {
  if (out == nullptr) return CodecStatus::kInvalidParameter;
  *out = nullptr;
  const int32_t bytes = PixelFormatBytes(format);
  // The row size is computed in 64 bits, since a width of 1000000000 at 4 bytes would overflow 32.
  // A larger stride is welcome as row padding; a negative one, for rows stored bottom up, is
  // refused.
  if (bytes == 0 || scan0 == nullptr || width < 1 || height < 1 || stride < int64_t{width} * bytes)
    return CodecStatus::kInvalidParameter;
  auto* bitmap = new (std::nothrow) CodecBitmap(CodecBitmap::Kind::kMemory);
  if (bitmap == nullptr) return CodecStatus::kOutOfMemory;
  bitmap->UseMemory(width, height, stride, format, scan0);
  *out = bitmap;
  return CodecStatus::kOk;
}

CodecStatus SetCodecBitmapPalette(CodecBitmap* bitmap, const ImagePalette& palette) {
  if (bitmap == nullptr || palette.count > 256) return CodecStatus::kInvalidParameter;
  if (bitmap->kind() != CodecBitmap::Kind::kMemory || bitmap->format() != kPixelFormat8bppIndexed)
    return CodecStatus::kWrongState;
  bitmap->SetPalette(palette);
  return CodecStatus::kOk;
}

CodecStatus SetCodecBitmapResolution(CodecBitmap* bitmap, float horizontal, float vertical) {
  // The comparisons are written negated so that NaN, for which every comparison is false, is
  // refused as well; infinity passes them and is caught by isfinite.
  if (bitmap == nullptr || !(horizontal > 0) || !(vertical > 0) || !std::isfinite(horizontal) ||
      !std::isfinite(vertical))
    return CodecStatus::kInvalidParameter;
  bitmap->SetResolution(horizontal, vertical);
  return CodecStatus::kOk;
}

CodecStatus LockCodecBitmap(CodecBitmap* bitmap, const BitmapRect& rect, uint32_t mode, PixelFormat format,
                            LockedBits* out) {
  if (bitmap == nullptr) return CodecStatus::kInvalidParameter;
  return bitmap->Lock(rect, mode, format, out);
}

CodecStatus UnlockCodecBitmap(CodecBitmap* bitmap, LockedBits* locked) {
  if (bitmap == nullptr) return CodecStatus::kInvalidParameter;
  return bitmap->Unlock(locked);
}

CodecStatus SaveCodecBitmap(CodecBitmap* bitmap, CodecStream* stream, const CodecGuid& encoder,
                            const EncoderParameter* parameters, int32_t parameter_count) {
  if (bitmap == nullptr) return CodecStatus::kInvalidParameter;
  return bitmap->Save(stream, encoder, parameters, parameter_count);
}

void DisposeCodecBitmap(CodecBitmap* bitmap) { delete bitmap; }

// ---------------------------------------------------------------------------
// Shared helpers of the glue

namespace codecs {

uint32_t ReadSome(CodecStream* stream, void* buffer, uint32_t n) {
  uint32_t total = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (total < n) {
    uint32_t got = 0;
    // The end of the stream and a failure both just stop the loop. Callers that need to notice
    // must compare the count, as ReadExact does.
    if (stream->Read(bytes + total, n - total, &got) < 0 || got == 0) break;
    // The cap keeps total from passing n even if the stream reports more bytes than were asked
    // for.
    total += std::min(got, n - total);
  }
  return total;
}

bool ReadExact(CodecStream* stream, void* buffer, uint32_t n) { return ReadSome(stream, buffer, n) == n; }

bool WriteAll(CodecStream* stream, const void* data, size_t n) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (n > 0) {
    // Write takes a 32-bit count, so large blocks go out in pieces of at most 1 GiB.
    const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(n, size_t{1} << 30));
    uint32_t written = 0;
    // Unlike ReadSome, this does not continue after a short write but treats it as a failure; part
    // of the data may be in the stream by then.
    if (stream->Write(bytes, piece, &written) < 0 || written != piece) return false;
    bytes += piece;
    n -= piece;
  }
  return true;
}

bool SeekTo(CodecStream* stream, uint64_t position) {
  // Seek takes a signed offset, so a larger position would arrive as a negative one.
  if (position > static_cast<uint64_t>(INT64_MAX)) return false;
  uint64_t reached = 0;
  // Landing anywhere other than the requested position counts as failure, even if the stream
  // reports success.
  return stream->Seek(static_cast<int64_t>(position), kStreamSeekSet, &reached) >= 0 && reached == position;
}

bool TellPosition(CodecStream* stream, uint64_t* position) {
  return stream->Seek(0, kStreamSeekCurrent, position) >= 0;
}

bool StreamLength(CodecStream* stream, uint64_t* length) {
  uint64_t here = 0;
  if (!TellPosition(stream, &here)) return false;
  // The length is filled in before the way back is tried, so a false answer can come with length
  // already written.
  if (stream->Seek(0, kStreamSeekEnd, length) < 0) return false;
  return SeekTo(stream, here);
}

bool BufferedDecoder::AllocatePixels() {
  // The product is formed in size_t because it can exceed 32 signed bits: the largest allowed
  // picture, 2^28 pixels of 8 bytes, takes 2^31 bytes.
  return pixels_.Allocate(static_cast<size_t>(width) * static_cast<size_t>(height) *
                          static_cast<size_t>(LayoutPixelBytes(layout)));
}

bool BufferedDecoder::ReadRow(int32_t y, uint8_t* out) {
  // Rows may be asked for in any order. The null test covers a decoder whose AllocatePixels failed
  // or was not called.
  if (y < 0 || y >= height || pixels_.data() == nullptr) return false;
  std::memcpy(out, Row(y), static_cast<size_t>(width) * LayoutPixelBytes(layout));
  return true;
}

void UnpremultiplyBgra8(uint8_t* row, int32_t width) {
  for (int32_t x = 0; x < width; ++x, row += 4) {
    const uint32_t alpha = row[3];
    // Alpha 0 would divide by zero and has no colour to recover; at 255 the samples are already
    // straight.
    if (alpha == 0 || alpha == 255) continue;
    // Half of alpha is added to round to nearest: 64 at alpha 128 becomes (16320 + 64) / 128 =
    // 128. A sample larger than its alpha, which proper premultiplied data does not contain, is
    // held at 255: 200 at alpha 100 would give 510.
    for (int c = 0; c < 3; ++c) row[c] = static_cast<uint8_t>(std::min<uint32_t>(255, (row[c] * 255u + alpha / 2) / alpha));
  }
}

void UnpremultiplyRgba16(uint16_t* row, int32_t width) {
  for (int32_t x = 0; x < width; ++x, row += 4) {
    const uint32_t alpha = row[3];
    if (alpha == 0 || alpha == 65535) continue;
    for (int c = 0; c < 3; ++c) {
      // The same rounding on the 16-bit scale: 16384 at alpha 32768 becomes 32768.
      row[c] = static_cast<uint16_t>(std::min<uint64_t>(65535, (uint64_t{row[c]} * 65535u + alpha / 2) / alpha));
    }
  }
}

bool EncodeSource::HasGreyRamp() const {
  // The palette's flags are not consulted, only its entries, and a ramp with fewer than 256
  // entries does not count.
  if (format != kPixelFormat8bppIndexed || palette == nullptr || palette->count != 256) return false;
  for (uint32_t i = 0; i < 256; ++i) {
    if (palette->entries[i] != 0xFF000000u + i * 0x010101u) return false;
  }
  return true;
}

void EncodeSource::RowToBgra8(int32_t y, uint8_t* out) const {
  const uint8_t* row = RowPointer(y);
  switch (format) {
    case kPixelFormat32bppARGB:
      std::memcpy(out, row, static_cast<size_t>(width) * 4);
      return;
    case kPixelFormat16bppGrayScale: {
      const auto* grey = reinterpret_cast<const uint16_t*>(row);
      for (int32_t x = 0; x < width; ++x, out += 4) {
        // Reduce16To8 rounds and undoes the factor 257 between the two scales: 51400 gives 200
        // again.
        out[0] = out[1] = out[2] = Reduce16To8(grey[x]);
        out[3] = 255;
      }
      return;
    }
    case kPixelFormat8bppIndexed:
      for (int32_t x = 0; x < width; ++x, out += 4) {
        // An index past the palette's end becomes opaque black, so index 20 with a 16-entry
        // palette reads nothing outside it.
        const uint32_t colour = palette != nullptr && row[x] < palette->count ? palette->entries[row[x]] : 0xFF000000u;
        // Shifting the bytes out fixes their order on any machine: 0xFF112233 is stored as 33, 22,
        // 11, FF.
        out[0] = static_cast<uint8_t>(colour);
        out[1] = static_cast<uint8_t>(colour >> 8);
        out[2] = static_cast<uint8_t>(colour >> 16);
        out[3] = static_cast<uint8_t>(colour >> 24);
      }
      return;
  }
}

void EncodeSource::RowToGrey8(int32_t y, uint8_t* out) const {
  const uint8_t* row = RowPointer(y);
  if (format == kPixelFormat16bppGrayScale) {
    const auto* grey = reinterpret_cast<const uint16_t*>(row);
    for (int32_t x = 0; x < width; ++x) out[x] = Reduce16To8(grey[x]);
    return;
  }
  if (HasGreyRamp()) {
    // With the grey ramp the index is itself the level, so the row can be copied as it is.
    std::memcpy(out, row, static_cast<size_t>(width));
    return;
  }
  for (int32_t x = 0; x < width; ++x) {
    uint32_t colour;
    if (format == kPixelFormat32bppARGB) {
      // Copying through memcpy reads the pixel without demanding 4-byte alignment, which memory
      // and stride supplied by a caller need not have.
      std::memcpy(&colour, row + 4 * x, 4);
    } else {
      colour = palette != nullptr && row[x] < palette->count ? palette->entries[row[x]] : 0xFF000000u;
    }
    // A plain average, rounded down and ignoring alpha: 10, 20 and 31 give 20.
    out[x] = static_cast<uint8_t>((((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF)) / 3);
  }
}

uint32_t PerMetreFromPerInch(float per_inch) {
  // Zero, negative, NaN and infinite input all give 0, the value that stands for an unknown
  // resolution in EncodeSource.
  if (!(per_inch > 0) || !std::isfinite(per_inch)) return 0;
  const double per_metre = std::round(static_cast<double>(per_inch) / 0.0254);
  // Converting a double beyond the range of uint32_t is undefined, so the limit is tested before
  // the cast. As an ordinary case, 96 per inch is 3779.53 per metre and gives 3780.
  return per_metre >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(per_metre);
}

}  // namespace codecs

}  // namespace plat
