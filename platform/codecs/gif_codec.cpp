// GIF through giflib: the first frame, placed on the logical screen with
// its transparency; written as one frame of at most 256 colours.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "platform/codecs/codec_internal.h"

namespace plat::codecs {

namespace {

// giflib's read callback; UserData is the stream that was passed to DGifOpen. giflib compares the
// returned count with the one it asked for, so a short read makes the running call fail.
int GifInput(GifFileType* gif, GifByteType* buffer, int n) {
  if (n <= 0) return 0;
  return static_cast<int>(ReadSome(static_cast<CodecStream*>(gif->UserData), buffer, static_cast<uint32_t>(n)));
}

// Reports all or nothing: a partly written block counts as 0, which giflib takes for a write
// error.
int GifOutput(GifFileType* gif, const GifByteType* data, int n) {
  if (n <= 0) return 0;
  return WriteAll(static_cast<CodecStream*>(gif->UserData), data, static_cast<size_t>(n)) ? n : 0;
}

// Opening normally reads just the header and screen size; the first frame is decoded when a row is
// first asked for, and later rows come from that buffer. This class takes no reference to the
// stream itself, so the stream must outlive it.
class GifDecoder : public BufferedDecoder {
 public:
  ~GifDecoder() override {
    int error = 0;
    if (gif_ != nullptr) DGifCloseFile(gif_, &error);
  }

  bool Open(CodecStream* stream) {
    int error = 0;
    gif_ = DGifOpen(stream, GifInput, &error);
    if (gif_ == nullptr) return false;
    width = gif_->SWidth;
    height = gif_->SHeight;
    layout = RowLayout::kBgra8;
    // Rows are served from a complete picture in memory, so they may be asked for in any order.
    sequential = false;
    // A screen of no size takes the first frame's.
    if (width < 1 || height < 1) {
      // Both are reset because ReadFirstFrame tests width alone. A screen of 10 by 0 would
      // otherwise keep its width and never get a height.
      width = height = 0;
      if (!ReadFirstFrame()) return false;
    }
    return SizeAllowed(width, height);
  }

  bool ReadRow(int32_t y, uint8_t* out) override {
    if (!read_) {
      // One attempt only: after a failure giflib stands somewhere inside the data and can't start
      // again.
      if (attempted_) return false;
      attempted_ = true;
      if (!ReadFirstFrame()) return false;
    }
    return BufferedDecoder::ReadRow(y, out);
  }

 private:
  // Walks the records up to the first frame and decodes it; what lies outside
  // the frame stays transparent.
  bool ReadFirstFrame() {
    attempted_ = true;
    // -1 stands for no transparent entry. If several control blocks precede the frame, the last
    // one counts.
    int transparent = -1;
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return false;
      if (type == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return false;
        // The first byte of a block is its length, and the data follows. A control block needs 4
        // bytes of data, so shorter ones are ignored.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
          GraphicsControlBlock control;
          if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
        }
        // The remaining blocks must be read too, or the next record type would be taken from the
        // middle of this extension.
        while (block != nullptr) {
          if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return false;
        }
        continue;
      }
      if (type != IMAGE_DESC_RECORD_TYPE) return false;  // the end, or garbage, before any frame
      if (DGifGetImageDesc(gif_) == GIF_ERROR) return false;
      break;
    }
    const GifImageDesc& frame = gif_->Image;
    if (!SizeAllowed(frame.Width, frame.Height) || frame.Left < 0 || frame.Top < 0) return false;
    if (width == 0) {
      width = frame.Width;
      height = frame.Height;
    }
    // A frame's own colour map takes precedence over the one of the screen.
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif_->SColorMap;
    if (map == nullptr || map->Colors == nullptr) return false;
    uint32_t colours[256];
    // Fills all 256 entries, because a pixel byte may exceed the colours in the map. Such pixels
    // come out opaque black and never index past the table.
    for (int i = 0; i < 256; ++i) {
      colours[i] = 0xFF000000u;
      if (i < map->ColorCount) {
        const GifColorType& c = map->Colors[i];
        colours[i] |= (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
      }
    }
    // Clears alpha and keeps the colour: 0xFF102030 becomes 0x00102030.
    if (transparent >= 0 && transparent < 256) colours[transparent] &= 0x00FFFFFFu;

    HeapBuffer line;
    // The pixels are allocated only here, since width and height may have just been taken from the
    // frame.
    if (!AllocatePixels() || !line.Allocate(static_cast<size_t>(frame.Width))) return false;
    // Interlaced frames come in four passes: every 8th row from 0, every 8th
    // from 4, every 4th from 2, every 2nd from 1.
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    // For an interlaced frame of 10 rows the data holds rows 0, 8, then 4, then 2, 6, then 1, 3,
    // 5, 7, 9.
    for (int pass = 0; pass < passes; ++pass) {
      const int start = frame.Interlace ? kStart[pass] : 0;
      const int step = frame.Interlace ? kStep[pass] : 1;
      for (int r = start; r < frame.Height; r += step) {
        if (DGifGetLine(gif_, line.data(), frame.Width) == GIF_ERROR) return false;
        const int64_t y = int64_t{frame.Top} + r;
        // A row below the screen is skipped only after it was decoded, as the compressed data is
        // one continuous run. Leaving the loop here would lose the later passes of an interlaced
        // frame.
        if (y >= height) continue;
        auto* out = reinterpret_cast<uint32_t*>(Row(static_cast<int32_t>(y)));
        // Cuts the row at the screen's right edge: with a screen of 100, a frame of 20 at 90 shows
        // 10 pixels. At 120 the result is -20 and the loop doesn't run.
        const int64_t visible = std::min<int64_t>(frame.Width, int64_t{width} - frame.Left);
        for (int64_t x = 0; x < visible; ++x) out[frame.Left + x] = colours[line.data()[x]];
      }
    }
    // Set after the last row, so a frame that breaks off yields no rows at all.
    read_ = true;
    return true;
  }

  GifFileType* gif_ = nullptr;
  bool attempted_ = false;
  bool read_ = false;
};

// Up to 256 distinct colours keep their values; more go through giflib's
// quantiser. Pixels below half opacity become the transparent entry.
class GifPalette {
 public:
  // Exact colours of a 32-bit source; false when there are too many.
  bool Collect(const EncodeSource& source, uint8_t* indexes, bool& transparent) {
    transparent = false;
    // Transparency has to be known for the whole picture first, because it decides whether index
    // 255 is free for a colour.
    for (int32_t y = 0; y < source.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(source.RowPointer(y));
      for (int32_t x = 0; x < source.width; ++x) {
        if ((row[x] >> 24) < 128) transparent = true;
      }
    }
    const int limit = transparent ? 255 : 256;
    std::fill(std::begin(slots_), std::end(slots_), -1);
    count = 0;
    for (int32_t y = 0; y < source.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(source.RowPointer(y));
      uint8_t* out = indexes + static_cast<size_t>(y) * static_cast<size_t>(source.width);
      for (int32_t x = 0; x < source.width; ++x) {
        if ((row[x] >> 24) < 128) {
          // Reached only if transparency was found, so limit is 255 here and fits a byte.
          out[x] = static_cast<uint8_t>(limit);
          continue;
        }
        const uint32_t colour = row[x] & 0xFFFFFF;
        // A multiplicative hash: the top 10 bits of the product give a slot from 0 to 1023. At
        // most 256 slots get filled, so the search below always meets a match or an empty one.
        uint32_t slot = (colour * 2654435761u) >> 22;  // 1,024 slots
        while (slots_[slot] >= 0 && colours[slots_[slot]] != colour) slot = (slot + 1) & 1023;
        if (slots_[slot] < 0) {
          // Leaves indexes partly filled, which is harmless as Quantise writes them anew;
          // transparent is already final.
          if (count == limit) return false;
          colours[count] = colour;
          slots_[slot] = count++;
        }
        out[x] = static_cast<uint8_t>(slots_[slot]);
      }
    }
    return true;
  }

  uint32_t colours[256] = {};
  int count = 0;

 private:
  // Each slot holds a position in colours, or -1 when empty. Collect sets them all before use.
  int32_t slots_[1024];
};

// Reduces the picture to 256 colours, or 255 beside a transparent entry. giflib wants the three
// channels as separate planes, so the rows are split first.
bool Quantise(const EncodeSource& source, uint8_t* indexes, bool transparent, GifColorType* map, int& count) {
  const size_t pixels = static_cast<size_t>(source.width) * static_cast<size_t>(source.height);
  HeapBuffer red, green, blue;
  if (!red.Allocate(pixels) || !green.Allocate(pixels) || !blue.Allocate(pixels)) return false;
  for (int32_t y = 0; y < source.height; ++y) {
    const uint8_t* row = source.RowPointer(y);
    const size_t base = static_cast<size_t>(y) * static_cast<size_t>(source.width);
    for (int32_t x = 0; x < source.width; ++x) {
      blue.data()[base + x] = row[4 * x];
      green.data()[base + x] = row[4 * x + 1];
      red.data()[base + x] = row[4 * x + 2];
    }
  }
  count = transparent ? 255 : 256;
  if (GifQuantizeBuffer(static_cast<unsigned>(source.width), static_cast<unsigned>(source.height), &count, red.data(),
                        green.data(), blue.data(), indexes, map) == GIF_ERROR)
    return false;
  // Done after quantising, which gave these pixels ordinary indexes. Their hidden colours
  // therefore still had a part in the choice of palette.
  if (transparent) {
    for (int32_t y = 0; y < source.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(source.RowPointer(y));
      uint8_t* out = indexes + static_cast<size_t>(y) * static_cast<size_t>(source.width);
      for (int32_t x = 0; x < source.width; ++x) {
        if ((row[x] >> 24) < 128) out[x] = 255;
      }
    }
  }
  return true;
}

class GifWriter {
 public:
  ~GifWriter() {
    int error = 0;
    if (gif != nullptr) EGifCloseFile(gif, &error);
  }
  // Closing writes the trailer; the answer says whether everything went out.
  bool Close() {
    int error = 0;
    // Cleared before the close, so the destructor can't close the same file again. The caller must
    // make sure that gif isn't null.
    GifFileType* closing = gif;
    gif = nullptr;
    return EGifCloseFile(closing, &error) == GIF_OK;
  }
  GifFileType* gif = nullptr;
};

}  // namespace

// Returns a decoder that the caller owns, or null if memory runs out, the header can't be read or
// the size isn't allowed.
ImageDecoder* OpenGifDecoder(CodecStream* stream) {
  auto* decoder = new (std::nothrow) GifDecoder;
  if (decoder != nullptr && !decoder->Open(stream)) {
    delete decoder;
    decoder = nullptr;
  }
  return decoder;
}

bool EncodeGif(const EncodeSource& source, CodecStream* stream) {
  // GIF stores width and height in 16 bits.
  if (source.width > 65535 || source.height > 65535) return false;
  const size_t pixels = static_cast<size_t>(source.width) * static_cast<size_t>(source.height);
  HeapBuffer indexes;
  if (!indexes.Allocate(pixels)) return false;
  GifColorType map[256] = {};
  int transparent_index = -1;

  if (source.format == kPixelFormat32bppARGB) {
    // On the heap because its two tables take about 5 KB.
    auto* palette = new (std::nothrow) GifPalette;
    if (palette == nullptr) return false;
    bool transparent = false;
    const bool exact = palette->Collect(source, indexes.data(), transparent);
    if (exact) {
      for (int i = 0; i < palette->count; ++i) {
        map[i] = {static_cast<GifByteType>(palette->colours[i] >> 16), static_cast<GifByteType>(palette->colours[i] >> 8),
                  static_cast<GifByteType>(palette->colours[i])};
      }
    }
    delete palette;
    int count = 0;
    if (!exact && !Quantise(source, indexes.data(), transparent, map, count)) return false;
    // 255 is the index that both Collect and Quantise keep for transparent pixels.
    if (transparent) transparent_index = 255;
  } else if (source.IsGrey()) {
    // Every index stands for its own grey level, so the samples can serve as indexes unchanged.
    for (int i = 0; i < 256; ++i) map[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(i)};
    for (int32_t y = 0; y < source.height; ++y)
      source.RowToGrey8(y, indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(source.width));
  } else {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t colour = source.palette != nullptr && i < source.palette->count ? source.palette->entries[i] : 0xFF000000u;
      map[i] = {static_cast<GifByteType>(colour >> 16), static_cast<GifByteType>(colour >> 8), static_cast<GifByteType>(colour)};
      // GIF has room for one transparent index: the first entry with alpha below 128 gets it, and
      // any further such entries are written as opaque colours.
      if (transparent_index < 0 && (colour >> 24) < 128) transparent_index = static_cast<int>(i);
    }
    for (int32_t y = 0; y < source.height; ++y) {
      std::memcpy(indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(source.width), source.RowPointer(y),
                  static_cast<size_t>(source.width));
    }
  }

  // giflib takes only powers of two as a map size, so all 256 entries are written, however few are
  // in use.
  ColorMapObject* colour_map = GifMakeMapObject(256, map);
  if (colour_map == nullptr) return false;
  GifWriter writer;
  int error = 0;
  writer.gif = EGifOpen(stream, GifOutput, &error);
  bool ok = writer.gif != nullptr;
  if (ok) {
    // The control extension belongs to GIF89, and the version must be chosen before the screen
    // descriptor, which writes the signature.
    EGifSetGifVersion(writer.gif, true);
    ok = EGifPutScreenDesc(writer.gif, source.width, source.height, 8, 0, colour_map) == GIF_OK;
  }
  // The extension applies to the image that follows it, so it goes out before the image
  // descriptor.
  if (ok && transparent_index >= 0) {
    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = transparent_index;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    ok = EGifPutExtension(writer.gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
  }
  if (ok) ok = EGifPutImageDesc(writer.gif, 0, 0, source.width, source.height, false, nullptr) == GIF_OK;
  for (int32_t y = 0; ok && y < source.height; ++y) {
    ok = EGifPutLine(writer.gif, indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(source.width),
                     source.width) == GIF_OK;
  }
  // giflib made its own copy for the screen descriptor, so the map can go before the file is
  // closed.
  GifFreeMapObject(colour_map);
  if (writer.gif == nullptr) return false;
  // Close comes first so that it runs even if an earlier step failed; its result counts because
  // the trailer may fail to go out.
  return writer.Close() && ok;
}

}  // namespace plat::codecs
