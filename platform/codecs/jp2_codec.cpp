// JPEG 2000 through OpenJPEG: JP2 files and bare codestreams read, JP2 files
// written. Grey, grey with alpha, RGB and RGBA of up to 16 bits a sample;
// subsampled components are spread over the picture.
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/codecs/codec_internal.h"

namespace plat::codecs {

namespace {

// Decoded components are 32-bit samples, so the decoder's own memory is
// bounded apart from the picture's size.
constexpr uint64_t kMaxSampleBytes = uint64_t{1} << 31;

// The library reads and writes through a buffer of this size.
constexpr OPJ_SIZE_T kStreamChunkBytes = 65536;

// Open compares a file's first 12 bytes with this table. A full match selects the JP2 reader;
// anything else is handed over as a bare codestream.
constexpr uint8_t kJp2Box[12] = {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

// The user data behind the four stream callbacks. The length bounds seeks and skips only while
// reading; the encoder sets it to 0 and the callbacks then ignore it.
struct Jp2Io {
  CodecStream* stream;
  bool reading;
  uint64_t length;
};

// OpenJPEG takes -1, not 0, as the end of the data, so an empty read is turned into -1. A read
// shorter than asked is passed on as it is. The cap of 1 << 30 keeps the count within the 32 bits
// that ReadSome takes.
OPJ_SIZE_T Jp2Read(void* buffer, OPJ_SIZE_T n, void* user) {
  auto* io = static_cast<Jp2Io*>(user);
  const uint32_t got = ReadSome(io->stream, buffer, static_cast<uint32_t>(std::min<OPJ_SIZE_T>(n, 1u << 30)));
  return got > 0 ? got : static_cast<OPJ_SIZE_T>(-1);
}

// Reports either the whole block or failure, never a partial count.
OPJ_SIZE_T Jp2Write(void* data, OPJ_SIZE_T n, void* user) {
  auto* io = static_cast<Jp2Io*>(user);
  return WriteAll(io->stream, data, n) ? n : static_cast<OPJ_SIZE_T>(-1);
}

// While reading, a position equal to the length is accepted and one beyond it is refused. While
// writing there is no upper bound.
OPJ_BOOL Jp2Seek(OPJ_OFF_T position, void* user) {
  auto* io = static_cast<Jp2Io*>(user);
  if (position < 0 || (io->reading && static_cast<uint64_t>(position) > io->length)) return OPJ_FALSE;
  return SeekTo(io->stream, static_cast<uint64_t>(position)) ? OPJ_TRUE : OPJ_FALSE;
}

// Returns the distance really moved, or -1 on failure. A skip past the end while reading stops at
// the end: with 100 bytes, at position 90, a skip of 20 moves to 100 and returns 10.
OPJ_OFF_T Jp2Skip(OPJ_OFF_T n, void* user) {
  auto* io = static_cast<Jp2Io*>(user);
  uint64_t here = 0;
  if (!TellPosition(io->stream, &here)) return -1;
  int64_t target = static_cast<int64_t>(here) + n;
  if (target < 0) return -1;
  if (io->reading && static_cast<uint64_t>(target) > io->length) target = static_cast<int64_t>(io->length);
  return SeekTo(io->stream, static_cast<uint64_t>(target)) ? target - static_cast<int64_t>(here) : -1;
}

void Jp2Quiet(const char*, void*) {}

// With all three handlers silent, a failure shows only in the return value of the library call, so
// those values have to be checked.
void SetQuiet(opj_codec_t* codec) {
  opj_set_error_handler(codec, Jp2Quiet, nullptr);
  opj_set_warning_handler(codec, Jp2Quiet, nullptr);
  opj_set_info_handler(codec, Jp2Quiet, nullptr);
}

// Shared by reading and writing; io->reading decides which callbacks are set. The null free
// function leaves io with the caller, so it must stay valid for as long as the library uses the
// stream.
opj_stream_t* MakeStream(Jp2Io* io) {
  opj_stream_t* stream = opj_stream_create(kStreamChunkBytes, io->reading ? OPJ_TRUE : OPJ_FALSE);
  if (stream == nullptr) return nullptr;
  opj_stream_set_user_data(stream, io, nullptr);
  if (io->reading) {
    opj_stream_set_read_function(stream, Jp2Read);
    // OpenJPEG checks sizes claimed in the data against the bytes left, which it works out from
    // this length.
    opj_stream_set_user_data_length(stream, io->length);
  } else {
    opj_stream_set_write_function(stream, Jp2Write);
  }
  opj_stream_set_skip_function(stream, Jp2Skip);
  opj_stream_set_seek_function(stream, Jp2Seek);
  return stream;
}

class Jp2Decoder : public BufferedDecoder {
 public:
  // Open can fail at several points and leave some of these null, hence the separate checks.
  ~Jp2Decoder() override {
    if (stream_ != nullptr) opj_stream_destroy(stream_);
    if (codec_ != nullptr) opj_destroy_codec(codec_);
    if (image_ != nullptr) opj_image_destroy(image_);
  }

  // Reads the header only and settles size and layout from it; the samples wait for the first
  // ReadRow. On false the object is fit only for deletion, and the destructor frees what was made.
  bool Open(CodecStream* stream) {
    io_.stream = stream;
    io_.reading = true;
    uint8_t head[12] = {};
    // A stream of fewer than 12 bytes fails here. The seek back matters because the library must
    // see the data from its first byte.
    if (!StreamLength(stream, &io_.length) || !ReadExact(stream, head, sizeof(head)) || !SeekTo(stream, 0)) return false;
    const bool jp2 = std::memcmp(head, kJp2Box, sizeof(kJp2Box)) == 0;
    stream_ = MakeStream(&io_);
    codec_ = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (stream_ == nullptr || codec_ == nullptr) return false;
    SetQuiet(codec_);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (opj_setup_decoder(codec_, &parameters) != OPJ_TRUE) return false;
    if (opj_read_header(stream_, codec_, &image_) != OPJ_TRUE || image_ == nullptr) return false;
    // The corners are unsigned, so an empty or reversed area has to be refused before the
    // subtractions below, which would wrap to a huge size.
    if (image_->x1 <= image_->x0 || image_->y1 <= image_->y0) return false;
    const uint64_t w = image_->x1 - image_->x0;
    const uint64_t h = image_->y1 - image_->y0;
    if (!SizeAllowed(static_cast<int64_t>(w), static_cast<int64_t>(h))) return false;
    if (image_->numcomps < 1 || image_->numcomps > 4 || image_->comps == nullptr) return false;
    uint64_t sample_bytes = 0;
    bool deep = false;
    for (uint32_t c = 0; c < image_->numcomps; ++c) {
      const opj_image_comp_t& comp = image_->comps[c];
      // Sample depends on these limits: it divides by dx and dy, clamps to w - 1 and h - 1, and
      // shifts by the precision.
      if (comp.prec < 1 || comp.prec > 16 || comp.dx < 1 || comp.dy < 1 || comp.w < 1 || comp.h < 1) return false;
      sample_bytes += uint64_t{comp.w} * comp.h * 4;
      // One component of more than 8 bits makes the whole picture 16-bit, so 12-bit colour with
      // 8-bit alpha loses nothing.
      deep = deep || comp.prec > 8;
    }
    // Three components of 10000 by 10000 take 1.2 GB and pass; three of 14000 by 14000 take about
    // 2.35 GB and are refused.
    if (sample_bytes > kMaxSampleBytes) return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    layout = deep ? RowLayout::kRgba16 : RowLayout::kBgra8;
    sequential = false;
    return true;
  }

  // The first request, for whichever row, decodes the whole picture; later ones read from the
  // stored pixels, so rows may come in any order.
  bool ReadRow(int32_t y, uint8_t* out) override {
    if (!decoded_) {
      // The decode is tried once. After a failure every later row fails too, without touching the
      // half-used codec again.
      if (attempted_) return false;
      attempted_ = true;
      if (opj_decode(codec_, stream_, image_) != OPJ_TRUE || opj_end_decompress(codec_, stream_) != OPJ_TRUE ||
          !AllocatePixels() || !Spread())
        return false;
      decoded_ = true;
    }
    return BufferedDecoder::ReadRow(y, out);
  }

 private:
  // One component's sample at a picture pixel, as 0..65535.
  static uint32_t Sample(const opj_image_t& image, const opj_image_comp_t& comp, int64_t x, int64_t y) {
    // Goes from the picture pixel to the reference grid, then to the component's own samples. With
    // dx 2 and both origins 0, pixels 4 and 5 share sample 2. With x0 1, dx 2 and comp.x0 1, pixel
    // 0 gives -1, which the clamp brings to 0.
    int64_t cx = (int64_t{image.x0} + x) / comp.dx - comp.x0;
    int64_t cy = (int64_t{image.y0} + y) / comp.dy - comp.y0;
    cx = std::clamp<int64_t>(cx, 0, comp.w - 1);
    cy = std::clamp<int64_t>(cy, 0, comp.h - 1);
    int64_t value = comp.data[static_cast<size_t>(cy) * comp.w + static_cast<size_t>(cx)];
    // Signed samples are shifted to start at 0: at 8 bits, -128 becomes 0 and 127 becomes 255.
    if (comp.sgnd) value += int64_t{1} << (comp.prec - 1);
    const int64_t maximum = (int64_t{1} << comp.prec) - 1;
    value = std::clamp<int64_t>(value, 0, maximum);
    // Scales to the full 16 bits with rounding: 8-bit 128 becomes 32896, 12-bit 2048 becomes
    // 32776, and the maximum of any precision becomes 65535.
    return static_cast<uint32_t>((value * 65535 + maximum / 2) / maximum);
  }

  // Fills the pixels that AllocatePixels has set up, so it must run after it and after the decode.
  bool Spread() {
    const uint32_t n = image_->numcomps;
    for (uint32_t c = 0; c < n; ++c) {
      // Sample reads the data without a check of its own, so a component without samples has to
      // end the work here.
      if (image_->comps[c].data == nullptr) return false;
    }
    const bool colour = n >= 3;
    // Alpha is the last component when there are two or four; otherwise the pixel is made opaque.
    const bool alpha = n == 2 || n == 4;
    const bool ycc = colour && image_->color_space == OPJ_CLRSPC_SYCC;
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = Row(y);
      for (int32_t x = 0; x < width; ++x) {
        uint32_t rgba[4];
        if (colour) {
          for (uint32_t c = 0; c < 3; ++c) rgba[c] = Sample(*image_, image_->comps[c], x, y);
          if (ycc) YccToRgb(rgba);
        } else {
          rgba[0] = rgba[1] = rgba[2] = Sample(*image_, image_->comps[0], x, y);
        }
        rgba[3] = alpha ? Sample(*image_, image_->comps[n - 1], x, y) : 65535;
        if (layout == RowLayout::kRgba16) {
          // The pointer counts 16-bit samples, so 4 * x steps 8 bytes a pixel. This layout is red
          // first, the 8-bit one below blue first.
          auto* out = reinterpret_cast<uint16_t*>(row) + 4 * x;
          for (int c = 0; c < 4; ++c) out[c] = static_cast<uint16_t>(rgba[c]);
        } else {
          uint8_t* out = row + 4 * x;
          out[0] = Reduce16To8(rgba[2]);
          out[1] = Reduce16To8(rgba[1]);
          out[2] = Reduce16To8(rgba[0]);
          out[3] = Reduce16To8(rgba[3]);
        }
      }
    }
    return true;
  }

  // Works in place on 16-bit samples whose chroma is neutral at 32768. Luma 32768, cb 32768 and cr
  // 65535 give red 78707, clamped to 65535, green 9368 and blue 32768.
  static void YccToRgb(uint32_t* sample) {
    const double luma = sample[0];
    const double cb = sample[1] - 32768.0;
    const double cr = sample[2] - 32768.0;
    const double rgb[3] = {luma + 1.402 * cr, luma - 0.344136 * cb - 0.714136 * cr, luma + 1.772 * cb};
    for (int c = 0; c < 3; ++c) sample[c] = static_cast<uint32_t>(std::clamp(std::lround(rgb[c]), 0L, 65535L));
  }

  Jp2Io io_{};
  opj_stream_t* stream_ = nullptr;
  opj_codec_t* codec_ = nullptr;
  opj_image_t* image_ = nullptr;
  bool attempted_ = false;
  bool decoded_ = false;
};

// Releases the library's objects on each way out of EncodeJp2, including the early failures.
class Jp2Writer {
 public:
  ~Jp2Writer() {
    if (stream != nullptr) opj_stream_destroy(stream);
    if (codec != nullptr) opj_destroy_codec(codec);
    if (image != nullptr) opj_image_destroy(image);
  }
  opj_stream_t* stream = nullptr;
  opj_codec_t* codec = nullptr;
  opj_image_t* image = nullptr;
};

}  // namespace

// The caller owns the result. Null means that memory ran out or that Open refused the stream.
ImageDecoder* OpenJp2Decoder(CodecStream* stream) {
  auto* decoder = new (std::nothrow) Jp2Decoder;
  if (decoder != nullptr && !decoder->Open(stream)) {
    delete decoder;
    decoder = nullptr;
  }
  return decoder;
}

// 32 bits ARGB as RGBA; grey sources as one grey component of 16 bits (16-bit
// grey) or 8; other palettes as RGB. Quality 100, or none, is lossless; below
// that the compression ratio doubles every 10 steps.
bool EncodeJp2(const EncodeSource& source, CodecStream* stream) {
  uint32_t components;
  uint32_t precision = 8;
  OPJ_COLOR_SPACE space;
  if (source.format == kPixelFormat32bppARGB) {
    components = 4;
    space = OPJ_CLRSPC_SRGB;
  } else if (source.IsGrey()) {
    components = 1;
    space = OPJ_CLRSPC_GRAY;
    if (source.format == kPixelFormat16bppGrayScale && source.colorDepth != 8) precision = 16;
  } else {
    components = 3;
    space = OPJ_CLRSPC_SRGB;
  }
  opj_image_cmptparm_t parameters[4];
  // Fields not set below stay zero, among them the sign flag, so the samples are unsigned.
  std::memset(parameters, 0, sizeof(parameters));
  for (uint32_t c = 0; c < components; ++c) {
    parameters[c].dx = parameters[c].dy = 1;
    parameters[c].w = static_cast<OPJ_UINT32>(source.width);
    parameters[c].h = static_cast<OPJ_UINT32>(source.height);
    parameters[c].prec = precision;
  }
  Jp2Writer writer;
  writer.image = opj_image_create(components, parameters, space);
  if (writer.image == nullptr) return false;
  opj_image_t* image = writer.image;
  image->x0 = image->y0 = 0;
  image->x1 = static_cast<OPJ_UINT32>(source.width);
  image->y1 = static_cast<OPJ_UINT32>(source.height);
  // Marks the fourth component as opacity; otherwise it would be just another channel.
  if (components == 4) image->comps[3].alpha = 1;

  HeapBuffer row;
  // Four bytes a pixel is enough for a BGRA row and more than enough for a grey one.
  if (!row.Allocate(static_cast<size_t>(source.width) * 4)) return false;
  for (int32_t y = 0; y < source.height; ++y) {
    const size_t base = static_cast<size_t>(y) * static_cast<size_t>(source.width);
    if (components == 1 && precision == 16) {
      const auto* grey = reinterpret_cast<const uint16_t*>(source.RowPointer(y));
      for (int32_t x = 0; x < source.width; ++x) image->comps[0].data[base + x] = grey[x];
    } else if (components == 1) {
      source.RowToGrey8(y, row.data());
      for (int32_t x = 0; x < source.width; ++x) image->comps[0].data[base + x] = row.data()[x];
    } else {
      source.RowToBgra8(y, row.data());
      const uint8_t* p = row.data();
      for (int32_t x = 0; x < source.width; ++x, p += 4) {
        image->comps[0].data[base + x] = p[2];
        image->comps[1].data[base + x] = p[1];
        image->comps[2].data[base + x] = p[0];
        if (components == 4) image->comps[3].data[base + x] = p[3];
      }
    }
  }

  opj_cparameters_t settings;
  opj_set_default_encoder_parameters(&settings);
  settings.tcp_numlayers = 1;
  // Makes the encoder allocate by the rates in tcp_rates; a rate of 0 there asks for no loss.
  settings.cp_disto_alloc = 1;
  const int32_t quality = source.quality;
  if (quality >= 0 && quality < 100) {
    settings.irreversible = 1;
    // Quality 90 gives a ratio of 2, 80 gives 4, 50 gives 32 and 0 gives 1024.
    settings.tcp_rates[0] = static_cast<float>(std::pow(2.0, (100 - quality) / 10.0));
  } else {
    settings.tcp_rates[0] = 0;  // lossless
  }
  // The colour transform mixes the first three components, so grey must go without it.
  settings.tcp_mct = components >= 3 ? 1 : 0;
  // Every resolution level needs at least one sample a side.
  int levels = 1;
  while (levels < 6 && (std::min(source.width, source.height) >> levels) > 0) ++levels;
  // A shorter side of 5 gives 3 levels (5, 2, 1), a side of 1 gives 1, and 32 or more gives the
  // full 6.
  settings.numresolution = levels;

  Jp2Io io{stream, false, 0};
  writer.codec = opj_create_compress(OPJ_CODEC_JP2);
  writer.stream = MakeStream(&io);
  if (writer.codec == nullptr || writer.stream == nullptr) return false;
  SetQuiet(writer.codec);
  // The steps must run in this order, and the first failure stops the rest. The JP2 writer seeks
  // back to fill in lengths, so the output has to be seekable. Bytes already written stay there on
  // failure.
  return opj_setup_encoder(writer.codec, &settings, image) == OPJ_TRUE &&
         opj_start_compress(writer.codec, image, writer.stream) == OPJ_TRUE &&
         opj_encode(writer.codec, writer.stream) == OPJ_TRUE && opj_end_compress(writer.codec, writer.stream) == OPJ_TRUE;
}

}  // namespace plat::codecs
