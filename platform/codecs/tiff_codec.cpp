// TIFF through libtiff: the first page. Strips of 8- or 16-bit grey or RGB,
// with or without alpha, are read line by line; everything else libtiff can
// show (palettes, tiles, YCbCr, CMYK, odd bit depths) through its RGBA reader.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>

#include "platform/codecs/codec_internal.h"

namespace plat::codecs {

namespace {

// No single block libtiff allocates for a picture may be larger.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t{1} << 30;

// libtiff hands this back to the callbacks as a bare pointer, so it must stay at the same address,
// and its stream must stay open, until TIFFClose has returned.
struct TiffIo {
  CodecStream* stream;
  bool reading;
  uint64_t length;  // when reading: seeks stay inside it
};

// Keeps asking until n bytes have arrived or ReadSome gives less than it was asked for. The end of
// the stream and a failed read both show up as a short count, which libtiff compares with what it
// wanted.
tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t n) {
  auto* io = static_cast<TiffIo*>(handle);
  tmsize_t total = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (total < n) {
    // The cap of 2^30 bytes keeps the cast to uint32_t exact, however large the request.
    const uint32_t piece = static_cast<uint32_t>(std::min<tmsize_t>(n - total, tmsize_t{1} << 30));
    const uint32_t got = ReadSome(io->stream, bytes + total, piece);
    total += got;
    if (got < piece) break;
  }
  return total;
}

tmsize_t TiffWrite(thandle_t handle, void* data, tmsize_t n) {
  auto* io = static_cast<TiffIo*>(handle);
  // The negative count is refused before the cast to size_t would turn it into a huge one. The
  // result is n or -1, not a partial count.
  if (io->reading || n < 0) return -1;
  return WriteAll(io->stream, data, static_cast<size_t>(n)) ? n : -1;
}

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* io = static_cast<TiffIo*>(handle);
  uint64_t base = 0;
  if (whence == SEEK_CUR) {
    if (!TellPosition(io->stream, &base)) return static_cast<toff_t>(-1);
  } else if (whence == SEEK_END) {
    if (!StreamLength(io->stream, &base)) return static_cast<toff_t>(-1);
  } else if (whence != SEEK_SET) {
    return static_cast<toff_t>(-1);
  }
  // Relative offsets may be negative, carried in the unsigned offset.
  const uint64_t target = whence == SEEK_SET ? offset : base + offset;
  // Checks the wrapped sum. From base 100 an offset of -20 wraps to 80 and is accepted; from base
  // 10 it wraps to almost 2^64, which is above base, and is refused.
  if (whence != SEEK_SET && static_cast<int64_t>(offset) < 0 && target > base) return static_cast<toff_t>(-1);
  // Seeking exactly to the end is allowed, one byte further is not. When writing, length is 0 and
  // must not be consulted, or a seek to anywhere but the start would fail.
  if (io->reading && target > io->length) return static_cast<toff_t>(-1);
  return SeekTo(io->stream, target) ? target : static_cast<toff_t>(-1);
}

// TIFFClose calls this; the stream stays open, since neither the decoder nor the encoder owns it.
int TiffClose(thandle_t) { return 0; }

toff_t TiffSize(thandle_t handle) {
  auto* io = static_cast<TiffIo*>(handle);
  uint64_t length = 0;
  return StreamLength(io->stream, &length) ? length : 0;
}

// Zero says that there is no mapping, so libtiff falls back on TiffRead and TiffSeek, and
// TiffUnmap has nothing to undo.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// A nonzero result marks the message as handled, which keeps libtiff from passing it on to its
// global handlers. Errors still reach this code through the return values of the calls.
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff copies the options while opening, so they can be freed at once whether or not that
// worked. Opening for reading already parses the first directory through io, so io must be filled
// in before the call.
TIFF* OpenTiff(TiffIo* io, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
  TIFF* tiff = TIFFClientOpenExt("stream", mode, io, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                 TiffUnmap, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

// Gives dots per inch, or 0 when the value is missing, not finite or not positive, or when the
// file names no unit. 100 dots per centimetre become 254.
float ResolutionOf(TIFF* tiff, ttag_t tag, uint16_t unit) {
  float value = 0;
  if (unit == RESUNIT_NONE || TIFFGetField(tiff, tag, &value) != 1 || !std::isfinite(value) || value <= 0) return 0;
  return unit == RESUNIT_CENTIMETER ? value * 2.54f : value;
}

// Open chooses one of two routes. With lines_ set, ReadRow decodes one scanline into line_ and
// converts it straight into the caller's row. Otherwise the first ReadRow decodes the whole
// picture into the base class's pixels, and rows are served from there. The object owns tiff_,
// which points back at io_, so it must not be copied or moved after Open.
class TiffDecoder : public BufferedDecoder {
 public:
  ~TiffDecoder() override {
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }

  // A failure does no cleaning up: a TIFF that is already open stays in tiff_ for the destructor.
  bool Open(CodecStream* stream) {
    io_.stream = stream;
    io_.reading = true;
    if (!StreamLength(stream, &io_.length)) return false;
    // The "m" turns off memory mapping.
    tiff_ = OpenTiff(&io_, "rm");
    if (tiff_ == nullptr) return false;
    uint32_t w = 0;
    uint32_t h = 0;
    if (TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &w) != 1 || TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &h) != 1 ||
        !SizeAllowed(w, h))
      return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_RESOLUTIONUNIT, &unit);
    dpiX = ResolutionOf(tiff_, TIFFTAG_XRESOLUTION, unit);
    dpiY = ResolutionOf(tiff_, TIFFTAG_YRESOLUTION, unit);

    uint16_t samples = 1, bits = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT,
             format = SAMPLEFORMAT_UINT, extra_count = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
    // This tag has no default. Leaving 0 would mean PHOTOMETRIC_MINISWHITE, so a value that
    // matches neither grey nor RGB is used and the file goes to the RGBA reader.
    if (TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric) != 1) photometric = 0xFFFF;
    const uint16_t alpha = extra_count > 0 && extra != nullptr ? extra[0] : EXTRASAMPLE_UNSPECIFIED;
    has_alpha_ = alpha == EXTRASAMPLE_ASSOCALPHA || alpha == EXTRASAMPLE_UNASSALPHA;

    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    colours_ = grey ? 1 : 3;
    // ReadLine handles exactly this layout and checks nothing itself. The sample beyond the
    // colours must be declared as an extra one, so RGB with four samples needs an extra_count of
    // 1. The size test ties line_ to ReadLine's steps: 10 pixels of 16-bit RGB with alpha must
    // make 10 * 4 * 2 = 80 bytes, as a shorter scanline would be overrun.
    if ((grey || photometric == PHOTOMETRIC_RGB) && !TIFFIsTiled(tiff_) && planar == PLANARCONFIG_CONTIG &&
        orientation == ORIENTATION_TOPLEFT && format == SAMPLEFORMAT_UINT && (bits == 8 || bits == 16) &&
        samples >= colours_ && samples <= colours_ + 1 && extra_count == samples - colours_ &&
        TIFFScanlineSize64(tiff_) == uint64_t{w} * samples * (bits / 8u)) {
      lines_ = true;
      samples_ = samples;
      white_is_zero_ = photometric == PHOTOMETRIC_MINISWHITE;
      premultiplied_ = alpha == EXTRASAMPLE_ASSOCALPHA;
      if (samples == colours_) has_alpha_ = false;
      layout = bits == 16 ? RowLayout::kRgba16 : RowLayout::kBgra8;
      // libtiff decodes a compressed strip from its start, so going back to an earlier row means
      // decoding the strip again.
      sequential = true;
      return line_.Allocate(static_cast<size_t>(TIFFScanlineSize64(tiff_)));
    }
    // libtiff writes its reason for a refusal here and expects room for 1024 characters.
    char message[1024];
    if (TIFFRGBAImageOK(tiff_, message) != 1) return false;
    layout = RowLayout::kBgra8;
    sequential = false;
    return true;
  }

  bool ReadRow(int32_t y, uint8_t* out) override {
    if (lines_) return ReadLine(y, out);
    if (!read_) {
      // Set before the work starts, attempted_ remembers a failure, so that later rows fail at
      // once instead of decoding the whole picture again. read_ follows only when all rows are
      // converted.
      if (attempted_) return false;
      attempted_ = true;
      if (!AllocatePixels()) return false;
      // libtiff fills width * height pixels from here as one block, so the rows must lie end to
      // end with no padding.
      auto* raster = reinterpret_cast<uint32_t*>(Row(0));
      // Without the orientation argument libtiff would put the bottom row first. The final 1 makes
      // it stop at the first error, so a damaged picture fails rather than coming out half filled.
      if (TIFFReadRGBAImageOriented(tiff_, static_cast<uint32_t>(width), static_cast<uint32_t>(height), raster,
                                    ORIENTATION_TOPLEFT, 1) != 1)
        return false;
      // The reader gives red, green, blue, alpha bytes, with alpha premultiplied.
      for (int32_t r = 0; r < height; ++r) {
        uint8_t* p = Row(r);
        for (int32_t x = 0; x < width; ++x) std::swap(p[4 * x], p[4 * x + 2]);
        if (has_alpha_) UnpremultiplyBgra8(p, width);
      }
      read_ = true;
    }
    return BufferedDecoder::ReadRow(y, out);
  }

 private:
  bool ReadLine(int32_t y, uint8_t* out) {
    if (TIFFReadScanline(tiff_, line_.data(), static_cast<uint32_t>(y), 0) != 1) return false;
    const bool alpha = samples_ > colours_;
    if (layout == RowLayout::kBgra8) {
      const uint8_t* in = line_.data();
      for (int32_t x = 0; x < width; ++x, in += samples_, out += 4) {
        if (colours_ == 1) {
          // Where white is stored as 0 the scale is turned round: 0 becomes 255 and 255 becomes 0.
          out[0] = out[1] = out[2] = white_is_zero_ ? static_cast<uint8_t>(255 - in[0]) : in[0];
        } else {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        }
        // The alpha sample follows the colours, at index 1 for grey and 3 for RGB. An extra sample
        // of another kind is stepped over and the pixel is opaque.
        out[3] = alpha && has_alpha_ ? in[colours_] : 255;
      }
      // The loop has moved out past the row, so it is taken back by width pixels of 4 bytes.
      if (premultiplied_ && has_alpha_) UnpremultiplyBgra8(out - 4 * static_cast<ptrdiff_t>(width), width);
      return true;
    }
    // libtiff has already put 16-bit samples into the machine's byte order. Red stays first here,
    // unlike in the 8-bit rows.
    const auto* in = reinterpret_cast<const uint16_t*>(line_.data());
    auto* samples = reinterpret_cast<uint16_t*>(out);
    for (int32_t x = 0; x < width; ++x, in += samples_, samples += 4) {
      if (colours_ == 1) {
        samples[0] = samples[1] = samples[2] = white_is_zero_ ? static_cast<uint16_t>(65535 - in[0]) : in[0];
      } else {
        samples[0] = in[0];
        samples[1] = in[1];
        samples[2] = in[2];
      }
      samples[3] = alpha && has_alpha_ ? in[colours_] : 65535;
    }
    // The loop advanced samples, not out, so out still points at the start of the row.
    if (premultiplied_ && has_alpha_) UnpremultiplyRgba16(reinterpret_cast<uint16_t*>(out), width);
    return true;
  }

  TiffIo io_{};
  TIFF* tiff_ = nullptr;
  bool lines_ = false;
  bool has_alpha_ = false;
  bool premultiplied_ = false;
  bool white_is_zero_ = false;
  bool attempted_ = false;
  bool read_ = false;
  uint16_t samples_ = 0;
  uint16_t colours_ = 0;
  HeapBuffer line_;
};

// Closes the TIFF on each way out of EncodeTiff, early returns included.
class TiffWriter {
 public:
  ~TiffWriter() {
    if (tiff != nullptr) TIFFClose(tiff);
  }
  TIFF* tiff = nullptr;
};

}  // namespace

ImageDecoder* OpenTiffDecoder(CodecStream* stream) {
  auto* decoder = new (std::nothrow) TiffDecoder;
  if (decoder != nullptr && !decoder->Open(stream)) {
    delete decoder;
    decoder = nullptr;
  }
  return decoder;
}

// 32 bits ARGB as RGB with unassociated alpha; 16-bit grey as 16-bit grey (8
// with colour depth 8); indexed grey as 8-bit grey; other palettes as a
// palette. LZW throughout.
bool EncodeTiff(const EncodeSource& source, CodecStream* stream) {
  // Declared before writer and so destroyed after it: TIFFClose may still write through io.
  TiffIo io{stream, false, 0};
  TiffWriter writer;
  writer.tiff = OpenTiff(&io, "w");
  TIFF* tiff = writer.tiff;
  if (tiff == nullptr) return false;

  enum class Rows { kRgba, kGrey16, kGrey8, kIndexes } rows;
  uint16_t samples = 1;
  uint16_t bits = 8;
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  // The order of the tests matters: 16-bit grey with a colour depth of 8 fails the second one and
  // goes on to IsGrey. Whatever is left is copied as one palette index per byte.
  if (source.format == kPixelFormat32bppARGB) {
    rows = Rows::kRgba;
    samples = 4;
    photometric = PHOTOMETRIC_RGB;
  } else if (source.format == kPixelFormat16bppGrayScale && source.colorDepth != 8) {
    rows = Rows::kGrey16;
    bits = 16;
  } else if (source.IsGrey()) {
    rows = Rows::kGrey8;
  } else {
    rows = Rows::kIndexes;
    photometric = PHOTOMETRIC_PALETTE;
  }
  // These come before the other tags because libtiff uses them there: the sample count bounds
  // EXTRASAMPLES, and the bit depth sets the length of COLORMAP, 2^8 = 256 entries per channel.
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(source.width)) == 1 &&
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(source.height)) == 1 &&
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits) == 1 &&
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples) == 1 &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric) == 1 &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1 &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) == 1;
  if (ok && rows == Rows::kRgba) {
    const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    ok = TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra) == 1;
  }
  uint16_t red[256], green[256], blue[256];
  if (ok && rows == Rows::kIndexes) {
    for (uint32_t i = 0; i < 256; ++i) {
      // Indexes beyond the palette, or all of them without one, become black. The entry's alpha is
      // dropped, as a TIFF colour map has none.
      const uint32_t colour =
          source.palette != nullptr && i < source.palette->count ? source.palette->entries[i] : 0xFF000000u;
      // Colour maps hold 16-bit values. Multiplying by 257 repeats the byte, so 0x80 becomes
      // 0x8080 and 0xFF becomes 0xFFFF, the full range.
      red[i] = static_cast<uint16_t>(((colour >> 16) & 0xFF) * 257);
      green[i] = static_cast<uint16_t>(((colour >> 8) & 0xFF) * 257);
      blue[i] = static_cast<uint16_t>((colour & 0xFF) * 257);
    }
    ok = TIFFSetField(tiff, TIFFTAG_COLORMAP, red, green, blue) == 1;
  }
  if (ok && source.dpiX > 0 && source.dpiY > 0) {
    ok = TIFFSetField(tiff, TIFFTAG_XRESOLUTION, source.dpiX) == 1 &&
         TIFFSetField(tiff, TIFFTAG_YRESOLUTION, source.dpiY) == 1 &&
         TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1;
  }
  // The default is worked out from the size of a scanline, so width, depth and samples must be set
  // by now.
  if (ok) ok = TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0)) == 1;

  HeapBuffer line;
  if (!ok || !line.Allocate(static_cast<size_t>(source.width) * samples * (bits / 8u))) return false;
  for (int32_t y = 0; ok && y < source.height; ++y) {
    const uint8_t* in = source.RowPointer(y);
    uint8_t* out = line.data();
    switch (rows) {
      case Rows::kRgba:
        for (int32_t x = 0; x < source.width; ++x, in += 4, out += 4) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
          out[3] = in[3];
        }
        break;
      case Rows::kGrey16:
        std::memcpy(out, in, static_cast<size_t>(source.width) * 2);
        break;
      case Rows::kGrey8:
        source.RowToGrey8(y, out);
        break;
      case Rows::kIndexes:
        std::memcpy(out, in, static_cast<size_t>(source.width));
        break;
    }
    // Rows go in from the top down, as compressed strips can't be filled in random order. libtiff
    // may alter the buffer it is given, which is harmless to line but would not be to the source.
    ok = TIFFWriteScanline(tiff, line.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  // The directory is written on flushing.
  ok = ok && TIFFFlush(tiff) == 1;
  // TIFFClose returns nothing, so a failed write has to be noticed by the flush, before writer
  // closes the file.
  return ok;
}

}  // namespace plat::codecs
