// JPEG through libjpeg-turbo. Its errors jump back to the small functions that
// set the jump point; the library's structures live in plain records owned by
// the decoder and encoder objects outside them.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/codecs/codec_internal.h"

namespace plat::codecs {

namespace {

constexpr size_t kBufferBytes = 65536;
// A progressive picture of more scans than this is taken as made to keep the
// decoder busy.
constexpr int kMaxScans = 1000;

struct JpegError {
  jpeg_error_mgr base;
  jmp_buf jump;
  // The entropy decoder needed bits the data did not hold (or lost its
  // restart markers) and filled the blocks with zeros.
  bool dataShort;
};

void JpegErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegOutputMessage(j_common_ptr) {}
// Warnings are kept quiet; the two that say blocks were made up are noted.
void JpegEmitMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  auto* error = reinterpret_cast<JpegError*>(info->err);
  const int code = error->base.msg_code;
  if (code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC) error->dataShort = true;
  ++error->base.num_warnings;
}

void JpegProgress(j_common_ptr info) {
  if (info->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
    info->err->error_exit(info);
  }
}

// ---- reading

struct JpegSource {
  jpeg_source_mgr base;
  CodecStream* stream;
  JOCTET* buffer;
  bool ended;  // the data ran out and an end marker was made up
};

void SourceInit(j_decompress_ptr) {}
void SourceTerm(j_decompress_ptr) {}

boolean SourceFill(j_decompress_ptr info) {
  auto* source = reinterpret_cast<JpegSource*>(info->src);
  uint32_t n = ReadSome(source->stream, source->buffer, kBufferBytes);
  if (n == 0) {
    source->ended = true;
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    n = 2;
  }
  source->base.next_input_byte = source->buffer;
  source->base.bytes_in_buffer = n;
  return TRUE;
}

void SourceSkip(j_decompress_ptr info, long count) {
  auto* source = reinterpret_cast<JpegSource*>(info->src);
  if (count <= 0) return;
  size_t remaining = static_cast<size_t>(count);
  while (remaining > source->base.bytes_in_buffer) {
    remaining -= source->base.bytes_in_buffer;
    SourceFill(info);
    if (source->ended) return;
  }
  source->base.next_input_byte += remaining;
  source->base.bytes_in_buffer -= remaining;
}

struct JpegReadState {
  jpeg_decompress_struct info;
  JpegError error;
  JpegSource source;
  jpeg_progress_mgr progress;
  bool created;
};

// ---- jump points (trivial locals only)

// The header only: recognition reads no further.
bool ReadJpegHeader(JpegReadState* state) {
  if (setjmp(state->error.jump)) return false;
  jpeg_create_decompress(&state->info);
  state->created = true;
  state->info.src = &state->source.base;
  state->info.progress = &state->progress;
  if (jpeg_read_header(&state->info, TRUE) != JPEG_HEADER_OK) return false;
  if (!SizeAllowed(state->info.image_width, state->info.image_height)) return false;
  const bool cmyk = state->info.jpeg_color_space == JCS_CMYK || state->info.jpeg_color_space == JCS_YCCK;
  state->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_calc_output_dimensions(&state->info);
  return state->info.output_components == 4;
}

// A progressive picture is read whole here.
bool StartJpegDecode(JpegReadState* state) {
  if (setjmp(state->error.jump)) return false;
  jpeg_start_decompress(&state->info);
  return state->info.output_components == 4;
}

bool ReadJpegRow(JpegReadState* state, uint8_t* row) {
  if (setjmp(state->error.jump)) return false;
  JSAMPROW rows[1] = {row};
  return jpeg_read_scanlines(&state->info, rows, 1) == 1;
}

class JpegDecoder : public ImageDecoder {
 public:
  ~JpegDecoder() override {
    if (state_ != nullptr && state_->created) jpeg_destroy_decompress(&state_->info);
    delete state_;
  }

  bool Open(CodecStream* stream) {
    state_ = new (std::nothrow) JpegReadState{};
    if (state_ == nullptr || !buffer_.Allocate(kBufferBytes)) return false;
    state_->info.err = jpeg_std_error(&state_->error.base);
    state_->error.base.error_exit = JpegErrorExit;
    state_->error.base.output_message = JpegOutputMessage;
    state_->error.base.emit_message = JpegEmitMessage;
    state_->progress.progress_monitor = JpegProgress;
    state_->source.base.init_source = SourceInit;
    state_->source.base.fill_input_buffer = SourceFill;
    state_->source.base.skip_input_data = SourceSkip;
    state_->source.base.resync_to_restart = jpeg_resync_to_restart;
    state_->source.base.term_source = SourceTerm;
    state_->source.stream = stream;
    state_->source.buffer = buffer_.data();
    if (!ReadJpegHeader(state_)) return false;
    const jpeg_decompress_struct& info = state_->info;
    width = static_cast<int32_t>(info.output_width);
    height = static_cast<int32_t>(info.output_height);
    cmyk_ = info.out_color_space == JCS_CMYK;
    inverted_ = cmyk_ && info.saw_Adobe_marker;
    if (info.density_unit == 1 || info.density_unit == 2) {
      const float scale = info.density_unit == 2 ? 2.54f : 1.0f;
      dpiX = info.X_density * scale;
      dpiY = info.Y_density * scale;
    }
    layout = RowLayout::kBgra8;
    sequential = true;
    return true;
  }

  bool ReadRow(int32_t, uint8_t* out) override {
    if (!started_) {
      if (failed_) return false;
      failed_ = !StartJpegDecode(state_) || static_cast<int32_t>(state_->info.output_width) != width ||
                static_cast<int32_t>(state_->info.output_height) != height;
      if (failed_) return false;
      started_ = true;
    }
    // Rows of blocks the data did not hold would be made up: the picture is
    // broken. The Huffman decoders read ahead of the bits they use, so a
    // file that ends without its end marker runs out of bytes with every
    // bit of its picture there; they warn where a bit was missing.
    // Arithmetic coding fills in without a word, and ending early is broken.
    if (Broken() || !ReadJpegRow(state_, out) || Broken()) return false;
    if (cmyk_) CmykToBgra(out);
    return true;
  }

 private:
  // Adobe writes its CMYK inverted; either way each colour is the ink's
  // complement weighted by the black's.
  void CmykToBgra(uint8_t* row) const {
    for (int32_t x = 0; x < width; ++x, row += 4) {
      uint32_t c = row[0], m = row[1], y = row[2], k = row[3];
      if (!inverted_) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
      }
      row[0] = static_cast<uint8_t>((y * k + 127) / 255);
      row[1] = static_cast<uint8_t>((m * k + 127) / 255);
      row[2] = static_cast<uint8_t>((c * k + 127) / 255);
      row[3] = 255;
    }
  }

  bool Broken() const {
    return state_->error.dataShort || (state_->source.ended && state_->info.arith_code);
  }

  JpegReadState* state_ = nullptr;
  HeapBuffer buffer_;
  bool started_ = false;
  bool failed_ = false;
  bool cmyk_ = false;
  bool inverted_ = false;
};

// ---- writing

struct JpegDestination {
  jpeg_destination_mgr base;
  CodecStream* stream;
  JOCTET* buffer;
};

void DestinationInit(j_compress_ptr info) {
  auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
  destination->base.next_output_byte = destination->buffer;
  destination->base.free_in_buffer = kBufferBytes;
}

boolean DestinationEmpty(j_compress_ptr info) {
  auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
  if (!WriteAll(destination->stream, destination->buffer, kBufferBytes)) {
    info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
  }
  destination->base.next_output_byte = destination->buffer;
  destination->base.free_in_buffer = kBufferBytes;
  return TRUE;
}

void DestinationTerm(j_compress_ptr info) {
  auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
  const size_t n = kBufferBytes - destination->base.free_in_buffer;
  if (!WriteAll(destination->stream, destination->buffer, n)) {
    info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
  }
}

struct JpegWriteState {
  jpeg_compress_struct info;
  JpegError error;
  JpegDestination destination;
  bool created;
  // settings
  int width;
  int height;
  int grey;
  int quality;
  int densityX;  // pixels per inch, 0 when not given
  int densityY;
};

bool StartJpegEncode(JpegWriteState* state) {
  if (setjmp(state->error.jump)) return false;
  jpeg_create_compress(&state->info);
  state->created = true;
  state->info.dest = &state->destination.base;
  state->info.image_width = static_cast<JDIMENSION>(state->width);
  state->info.image_height = static_cast<JDIMENSION>(state->height);
  state->info.input_components = state->grey ? 1 : 4;
  state->info.in_color_space = state->grey ? JCS_GRAYSCALE : JCS_EXT_BGRA;
  jpeg_set_defaults(&state->info);
  jpeg_set_quality(&state->info, state->quality, TRUE);
  if (state->densityX > 0 && state->densityY > 0) {
    state->info.density_unit = 1;
    state->info.X_density = static_cast<UINT16>(state->densityX);
    state->info.Y_density = static_cast<UINT16>(state->densityY);
  }
  jpeg_start_compress(&state->info, TRUE);
  return true;
}

bool WriteJpegRow(JpegWriteState* state, const uint8_t* row) {
  if (setjmp(state->error.jump)) return false;
  JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};
  return jpeg_write_scanlines(&state->info, rows, 1) == 1;
}

bool FinishJpegEncode(JpegWriteState* state) {
  if (setjmp(state->error.jump)) return false;
  jpeg_finish_compress(&state->info);
  return true;
}

class JpegWriter {
 public:
  ~JpegWriter() {
    if (state != nullptr && state->created) jpeg_destroy_compress(&state->info);
    delete state;
  }
  JpegWriteState* state = nullptr;
};

int DensityOf(float per_inch) {
  if (!(per_inch > 0) || !std::isfinite(per_inch)) return 0;
  return static_cast<int>(std::clamp<double>(std::round(per_inch), 1, 65535));
}

}  // namespace

ImageDecoder* OpenJpegDecoder(CodecStream* stream) {
  auto* decoder = new (std::nothrow) JpegDecoder;
  if (decoder != nullptr && !decoder->Open(stream)) {
    delete decoder;
    decoder = nullptr;
  }
  return decoder;
}

// Colour as 8-bit YCbCr with the quality given (75 without one); grey
// sources as grey. Alpha is not kept.
bool EncodeJpeg(const EncodeSource& source, CodecStream* stream) {
  JpegWriter writer;
  writer.state = new (std::nothrow) JpegWriteState{};
  HeapBuffer buffer;
  HeapBuffer converted;
  if (writer.state == nullptr || !buffer.Allocate(kBufferBytes)) return false;
  JpegWriteState* state = writer.state;
  state->info.err = jpeg_std_error(&state->error.base);
  state->error.base.error_exit = JpegErrorExit;
  state->error.base.output_message = JpegOutputMessage;
  state->destination.base.init_destination = DestinationInit;
  state->destination.base.empty_output_buffer = DestinationEmpty;
  state->destination.base.term_destination = DestinationTerm;
  state->destination.stream = stream;
  state->destination.buffer = buffer.data();
  state->width = source.width;
  state->height = source.height;
  state->grey = source.IsGrey() ? 1 : 0;
  state->quality = source.quality >= 0 ? source.quality : 75;
  state->densityX = DensityOf(source.dpiX);
  state->densityY = DensityOf(source.dpiY);
  const bool direct = source.format == kPixelFormat32bppARGB || source.HasGreyRamp();
  if (!direct && !converted.Allocate(static_cast<size_t>(source.width) * 4)) return false;
  if (source.width > 65500 || source.height > 65500 || !StartJpegEncode(state)) return false;
  for (int32_t y = 0; y < source.height; ++y) {
    const uint8_t* row = source.RowPointer(y);
    if (!direct) {
      if (state->grey) {
        source.RowToGrey8(y, converted.data());
      } else {
        source.RowToBgra8(y, converted.data());
      }
      row = converted.data();
    }
    if (!WriteJpegRow(state, row)) return false;
  }
  return FinishJpegEncode(state);
}

}  // namespace plat::codecs
