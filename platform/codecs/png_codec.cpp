// PNG through libpng. Errors inside libpng jump back to the small functions
// that set the jump point (they hold nothing that needs destroying); the
// decoder and encoder objects outside them own libpng's structures.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/codecs/codec_internal.h"

namespace plat::codecs {

namespace {

// libpng requires that an error handler does not return. The jump lands in whichever small
// function set the jump point last, so that function must still be running.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, size_t n) {
  auto* stream = static_cast<CodecStream*>(png_get_io_ptr(png));
  // ReadExact takes a 32-bit count, so a larger one is refused before the cast could cut it short.
  // png_error does not return: a short read ends the running jump-point function with false.
  if (n > 0xFFFFFFFFu || !ReadExact(stream, data, static_cast<uint32_t>(n))) png_error(png, "data ends early");
}

void PngWrite(png_structp png, png_bytep data, size_t n) {
  auto* stream = static_cast<CodecStream*>(png_get_io_ptr(png));
  if (!WriteAll(stream, data, n)) png_error(png, "write failed");
}

// Given explicitly because libpng, without a flush function, may fall back on one that treats the
// stream as a C FILE.
void PngFlush(png_structp) {}

// What the header says once the transformations to the row layout are set.
struct PngHeader {
  png_uint_32 width;
  png_uint_32 height;
  // The depth stored in the file, so 1, 2 and 4 are possible; rowBytes and channels describe the
  // rows after conversion.
  int bitDepth;
  int interlaced;
  png_uint_32 resolutionX;  // pixels per metre, 0 when not given
  png_uint_32 resolutionY;
  size_t rowBytes;
  int channels;
};

// ---- jump points (trivial locals only)

bool ReadPngHeader(png_structp png, png_infop info, PngHeader* header) {
  // An error in any call below returns here a second time with a nonzero value. The header may be
  // half filled by then and must not be used.
  if (setjmp(png_jmpbuf(png))) return false;
  // Set before the header is read, so that libpng itself rejects a larger picture.
  png_set_user_limits(png, static_cast<png_uint_32>(kMaxImageSide), static_cast<png_uint_32>(kMaxImageSide));
  png_read_info(png, info);
  int colour_type = 0;
  int interlace = 0;
  png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &colour_type, &interlace, nullptr,
               nullptr);
  header->interlaced = interlace != PNG_INTERLACE_NONE;
  png_uint_32 x = 0;
  png_uint_32 y = 0;
  int unit = 0;
  header->resolutionX = header->resolutionY = 0;
  // A pHYs chunk with an unknown unit gives only the shape of a pixel, not a density, so it counts
  // as not given.
  if (png_get_pHYs(png, info, &x, &y, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
    header->resolutionX = x;
    header->resolutionY = y;
  }
  // Every source to blue, green, red, alpha (8 bits) or red, green, blue,
  // alpha (16 bits, machine order).
  png_set_expand(png);
  // png_set_expand turns palettes into RGB but leaves grey as one channel, and the layouts need
  // three colours.
  if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // PNG stores 16-bit samples high byte first, hence the swap. Only 8-bit rows are turned to blue
  // first.
  if (header->bitDepth == 16) {
    png_set_swap(png);
  } else {
    png_set_bgr(png);
  }
  // A tRNS chunk counts as alpha because png_set_expand makes a full channel of it. Adding a
  // filler as well would be wrong, while a picture with neither needs an opaque one to reach four
  // channels.
  const bool has_alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (!has_alpha) png_set_filler(png, header->bitDepth == 16 ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Puts the requested conversions into the info structure. The row size and channel count read
  // next would describe the unconverted rows without it.
  png_read_update_info(png, info);
  header->rowBytes = png_get_rowbytes(png, info);
  header->channels = png_get_channels(png, info);
  return true;
}

// Delivers the next row in file order; libpng keeps the position.
bool ReadPngRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

// Runs all the interlace passes, which is why it needs every row's memory at once.
bool ReadPngImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

class PngDecoder : public BufferedDecoder {
 public:
  ~PngDecoder() override {
    // Safe with a null info, the state left when creating the info structure failed.
    if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
  }

  // Reads up to the picture data and leaves libpng at the first row. The stream is kept as
  // libpng's I/O pointer, so it must outlive the reading of rows.
  bool Open(CodecStream* stream) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png_ == nullptr) return false;
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) return false;
    png_set_read_fn(png_, stream, PngRead);
    PngHeader header{};
    if (!ReadPngHeader(png_, info_, &header)) return false;
    if (!SizeAllowed(header.width, header.height)) return false;
    width = static_cast<int32_t>(header.width);
    height = static_cast<int32_t>(header.height);
    layout = header.bitDepth == 16 ? RowLayout::kRgba16 : RowLayout::kBgra8;
    // ReadPngRow writes rowBytes straight into the caller's row, so the size must match the layout
    // exactly: 400 bytes for 100 pixels of 8 bits, 800 for 16 bits.
    if (header.channels != 4 ||
        header.rowBytes != static_cast<size_t>(width) * static_cast<size_t>(LayoutPixelBytes(layout)))
      return false;
    // The two directions are taken separately; one that is not given keeps the value the object
    // already had.
    if (header.resolutionX > 0) dpiX = InchesFromMetres(header.resolutionX);
    if (header.resolutionY > 0) dpiY = InchesFromMetres(header.resolutionY);
    interlaced_ = header.interlaced != 0;
    sequential = !interlaced_;
    return true;
  }

  bool ReadRow(int32_t y, uint8_t* out) override {
    // The row number is not looked at here: without interlacing, rows must be asked for once each,
    // from the top down, as sequential tells the caller.
    if (!interlaced_) return ReadPngRow(png_, out);
    // Interlaced rows are only complete after the last pass: the picture is
    // decoded whole on the first request.
    if (!decoded_) {
      // libpng cannot start over after a failed read, so one failure makes all later requests
      // fail.
      if (attempted_) return false;
      attempted_ = true;
      // The table of row pointers is needed only during the read; the pixels themselves stay with
      // the base class.
      HeapBuffer pointers;
      if (!AllocatePixels() || !pointers.Allocate(sizeof(png_bytep) * static_cast<size_t>(height))) return false;
      auto* rows = reinterpret_cast<png_bytepp>(pointers.data());
      for (int32_t r = 0; r < height; ++r) rows[r] = Row(r);
      if (!ReadPngImage(png_, rows)) return false;
      decoded_ = true;
    }
    return BufferedDecoder::ReadRow(y, out);
  }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  bool interlaced_ = false;
  bool attempted_ = false;
  bool decoded_ = false;
};

// ---- encoding

struct PngLayout {
  png_uint_32 width;
  png_uint_32 height;
  int bitDepth;
  int colourType;
  int bgr;   // rows are blue, green, red, alpha
  int swap;  // 16-bit samples in machine order
  png_uint_32 resolutionX;
  png_uint_32 resolutionY;
  png_color palette[256];
  png_byte alphas[256];
  // Zero unless the picture is written with a palette; an alphaCount of 0 also means that no entry
  // is transparent.
  int paletteCount;
  int alphaCount;
};

bool WritePngHeader(png_structp png, png_infop info, const PngLayout* layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, layout->width, layout->height, layout->bitDepth, layout->colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout->colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, layout->palette, layout->paletteCount);
    // The tRNS chunk may be shorter than the palette, and entries past its end are opaque.
    if (layout->alphaCount > 0) png_set_tRNS(png, info, layout->alphas, layout->alphaCount, nullptr);
  }
  // One chunk holds both directions, so a density known for only one of them is not written.
  if (layout->resolutionX > 0 && layout->resolutionY > 0)
    png_set_pHYs(png, info, layout->resolutionX, layout->resolutionY, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // These describe the rows that follow: blue-first pixels are stored red first, and 16-bit
  // samples high byte first.
  if (layout->bgr) png_set_bgr(png);
  if (layout->swap) png_set_swap(png);
  return true;
}

bool WritePngRow(png_structp png, png_const_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, row);
  return true;
}

// Writes the closing chunk, without which the file is incomplete. All rows must have been written
// by then.
bool WritePngEnd(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

class PngWriter {
 public:
  ~PngWriter() {
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  }
  png_structp png = nullptr;
  png_infop info = nullptr;
};

}  // namespace

ImageDecoder* OpenPngDecoder(CodecStream* stream) {
  auto* decoder = new (std::nothrow) PngDecoder;
  if (decoder != nullptr && !decoder->Open(stream)) {
    delete decoder;
    decoder = nullptr;
  }
  return decoder;
}

// 32 bits ARGB as 8-bit RGBA; 16-bit grey as 16-bit grey (8-bit with colour
// depth 8); indexed grey as 8-bit grey; any other palette as a palette with its
// transparency.
bool EncodePng(const EncodeSource& source, CodecStream* stream) {
  auto* layout = new (std::nothrow) PngLayout{};
  if (layout == nullptr) return false;
  // Frees the layout on every return below.
  struct Free {
    PngLayout* layout;
    ~Free() { delete layout; }
  } free_layout{layout};

  layout->width = static_cast<png_uint_32>(source.width);
  layout->height = static_cast<png_uint_32>(source.height);
  layout->resolutionX = PerMetreFromPerInch(source.dpiX);
  layout->resolutionY = PerMetreFromPerInch(source.dpiY);
  // kDirect passes the source's own rows to libpng; kGrey8 converts each into a buffer first.
  enum class Rows { kDirect, kGrey8 } rows = Rows::kDirect;
  switch (source.format) {
    case kPixelFormat32bppARGB:
      layout->bitDepth = 8;
      layout->colourType = PNG_COLOR_TYPE_RGB_ALPHA;
      layout->bgr = 1;
      break;
    case kPixelFormat16bppGrayScale:
      layout->colourType = PNG_COLOR_TYPE_GRAY;
      if (source.colorDepth == 8) {
        layout->bitDepth = 8;
        rows = Rows::kGrey8;
      } else {
        layout->bitDepth = 16;
        layout->swap = 1;
      }
      break;
    case kPixelFormat8bppIndexed:
      layout->bitDepth = 8;
      // With a grey ramp the indexes are written as grey levels, so neither a palette nor a
      // conversion is needed.
      if (source.HasGreyRamp()) {
        layout->colourType = PNG_COLOR_TYPE_GRAY;
        break;
      }
      layout->colourType = PNG_COLOR_TYPE_PALETTE;
      // Every index a row can hold has an entry.
      layout->paletteCount = 256;
      // Indexes beyond the source's palette, or all of them when it has none, become opaque black.
      for (int i = 0; i < 256; ++i) {
        const uint32_t colour =
            source.palette != nullptr && static_cast<uint32_t>(i) < source.palette->count ? source.palette->entries[i]
                                                                                            : 0xFF000000u;
        layout->palette[i] = {static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8),
                              static_cast<png_byte>(colour)};
        layout->alphas[i] = static_cast<png_byte>(colour >> 24);
        // Ends one past the last entry that is not opaque: if only entries 3 and 7 are transparent
        // the count is 8, and if all are opaque it stays 0.
        if (layout->alphas[i] != 255) layout->alphaCount = i + 1;
      }
      break;
  }

  PngWriter writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (writer.png == nullptr) return false;
  writer.info = png_create_info_struct(writer.png);
  if (writer.info == nullptr) return false;
  png_set_write_fn(writer.png, stream, PngWrite, PngFlush);
  if (!WritePngHeader(writer.png, writer.info, layout)) return false;

  HeapBuffer converted;
  // One byte a pixel; the other formats need no buffer.
  if (rows == Rows::kGrey8 && !converted.Allocate(static_cast<size_t>(source.width))) return false;
  for (int32_t y = 0; y < source.height; ++y) {
    const uint8_t* row = source.RowPointer(y);
    if (rows == Rows::kGrey8) {
      source.RowToGrey8(y, converted.data());
      row = converted.data();
    }
    // A failure here leaves what was already written in the stream.
    if (!WritePngRow(writer.png, row)) return false;
  }
  return WritePngEnd(writer.png, writer.info);
}

}  // namespace plat::codecs
