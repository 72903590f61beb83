// The PSD writer: one flat 8-bit image, RGB or greyscale, with a transparent
// "Background " layer when a colour image is not fully opaque.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/psd_io.h"
#include "framework/imaging/psd_writes.h"

namespace {

using psd_writes::BeWriter;

// PackBits over a row whose byte i is at(i). With a null output only the size
// is counted; otherwise packing stops before a piece that would not fit.
template <typename At>
int32_t Pack(At at, int32_t n, uint8_t* out, int32_t capacity) {
  int32_t size = 0;
  int32_t a = 0;
  // Each pass emits one piece, a run if the byte at a repeats, otherwise a literal. The pieces are
  // the same whether or not there is an output, so a counting pass gives the exact size a later
  // packing pass writes, provided the capacity is large enough.
  while (a < n) {
    // The last byte has no successor to compare with, so it skips the run test and goes out as a
    // literal of one.
    if (a < n - 1) {
      const uint8_t b = at(a);
      int32_t r = 1;
      while (a + r < n && r < 127 && at(a + r) == b) ++r;
      if (r > 1) {
        if (out != nullptr) {
          // A piece goes out whole or not at all. The size returned here covers just the pieces
          // already written and looks like a normal result, so callers size the buffer with
          // PackCapacity.
          if (size + 2 > capacity) return size;
          // PackBits marks a run of r equal bytes with the signed control byte 1 - r. Runs are
          // capped at 127, so the byte lies between -1 and -126: five equal bytes give -4, stored
          // as 0xFC, then the value.
          out[size] = static_cast<uint8_t>(static_cast<int8_t>(1 - r));
          out[size + 1] = b;
        }
        size += 2;
        a += r;
        continue;
      }
    }
    // The literal grows while neighbouring bytes differ and so takes in the first byte of a
    // following pair. A B B B becomes the literal A B and then a run of two B, which decodes to
    // the same row.
    int32_t j = 1;
    while (a + j - 1 < n - 1 && j < 127 && at(a + j - 1) != at(a + j)) ++j;
    if (out != nullptr) {
      if (size + 1 + j > capacity) return size;
      // The literal's control byte is its length less one, 0 to 126, which a decoder tells from a
      // run by the clear top bit.
      out[size] = static_cast<uint8_t>(j - 1);
      for (int32_t k = 0; k < j; ++k) out[size + 1 + k] = at(a + k);
    }
    size += 1 + j;
    a += j;
  }
  return size;
}

// The index is a channel's place in the layer record, not its PSD id, and has to keep the order of
// kIds in WriteFlatLayerRecord. The merged image has its own order, in Write.
constexpr int32_t kChannelShift[4] = {24, 16, 8, 0};  // alpha, red, green, blue

struct ByteAt {
  const uint8_t* bytes;
  uint8_t operator()(int32_t i) const { return bytes[i]; }
};

// Lets Pack read one colour plane straight out of 32-bit pixels without copying it first. With
// shift 8 the pixel 0xFF336699 yields 0x66.
struct ChannelAt {
  const uint32_t* pixels;
  int32_t shift;
  uint8_t operator()(int32_t i) const { return static_cast<uint8_t>(pixels[i] >> shift); }
};

// A buffer of the allocation hooks, released at the end of its scope.
class Buffer {
 public:
  // A size that is zero, negative or above INT32_MAX makes no allocation and leaves Get() null, so
  // callers need only the one null check for a bad size and for a failed allocation.
  explicit Buffer(int64_t size)
      : data_(size > 0 && size <= INT32_MAX ? static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(size)))
                                            : nullptr) {}
  ~Buffer() { MemFree(data_); }
  // The destructor frees data_, so a copy would free the same block twice.
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  uint8_t* Get() const { return data_; }

 private:
  uint8_t* data_;
};

// The merged image of a colour image: the planes by their shifts, packed when
// the packed rows and their sizes come to less than the raw rows.
void WriteMergedColour(BeWriter& out, CImNav& nav, const int32_t* shifts, int32_t planes) {
  const int32_t w = nav.GetWidth();
  const int32_t h = nav.GetHeight();
  int64_t packed = 0;
  // A counting pass over all planes comes first because the merged image has a single compression
  // code at its start: either all planes are packed or none is.
  for (int32_t p = 0; p < planes; ++p)
    for (int32_t y = 0; y < h; ++y) packed += vCPsdIO::PackedChannelRowSize(nav.GetRow(y), w, shifts[p]);
  const int64_t raw = static_cast<int64_t>(h) * planes * w;
  // The same row buffer serves the packed and the raw branch, as PackCapacity(w) is never less
  // than w.
  Buffer row(vCPsdIO::PackCapacity(w));
  if (row.Get() == nullptr) return out.Fail(kResultOutOfMemory);
  // The packed form also needs a 16-bit size for each row of each plane. A 2x2 image with three
  // planes has 12 raw bytes and 12 bytes of sizes alone, so it stays raw; a tie stays raw too.
  if (packed + 2 * static_cast<int64_t>(h) * planes < raw) {
    out.U16(1);
    // The sizes of all rows in all planes stand together ahead of the first packed row, so the
    // planes are walked once for the sizes and again for the data.
    for (int32_t p = 0; p < planes; ++p)
      for (int32_t y = 0; y < h; ++y)
        out.U16(static_cast<uint16_t>(vCPsdIO::PackedChannelRowSize(nav.GetRow(y), w, shifts[p])));
    for (int32_t p = 0; p < planes; ++p)
      for (int32_t y = 0; y < h; ++y)
        out.Raw(row.Get(), vCPsdIO::PackChannelRow(nav.GetRow(y), w, shifts[p], row.Get(), vCPsdIO::PackCapacity(w)));
  } else {
    out.U16(0);
    for (int32_t p = 0; p < planes; ++p)
      for (int32_t y = 0; y < h; ++y) {
        const CPixel* pixels = nav.GetRow(y);
        for (int32_t x = 0; x < w; ++x) row.Get()[x] = static_cast<uint8_t>(pixels[x] >> shifts[p]);
        out.Raw(row.Get(), w);
      }
  }
}

// Decides between packed and raw rows as WriteMergedColour does, for a single plane. A 200x6 image
// whose rows hold four flat bands packs to 8 bytes a row, 48 plus 12 for the sizes against 1200
// raw.
void WriteMergedGrey(BeWriter& out, CImNav8& nav) {
  const int32_t w = nav.GetWidth();
  const int32_t h = nav.GetHeight();
  int64_t packed = 0;
  for (int32_t y = 0; y < h; ++y) packed += vCPsdIO::PackedRowSize(nav.GetRow(y), w);
  if (packed + 2 * static_cast<int64_t>(h) < static_cast<int64_t>(h) * w) {
    Buffer row(vCPsdIO::PackCapacity(w));
    if (row.Get() == nullptr) return out.Fail(kResultOutOfMemory);
    out.U16(1);
    for (int32_t y = 0; y < h; ++y) out.U16(static_cast<uint16_t>(vCPsdIO::PackedRowSize(nav.GetRow(y), w)));
    for (int32_t y = 0; y < h; ++y)
      out.Raw(row.Get(), vCPsdIO::PackRow(nav.GetRow(y), w, row.Get(), vCPsdIO::PackCapacity(w)));
  } else {
    out.U16(0);
    // Grey rows are already one byte per pixel and go out directly, which is why only the packed
    // branch allocates a row buffer.
    for (int32_t y = 0; y < h; ++y) out.Raw(nav.GetRow(y), w);
  }
}

}  // namespace

// A literal ends with the first byte that equals its successor, so A B B
// takes a literal of two and one of one, five bytes for three: at worst a
// header for every two bytes.
int32_t vCPsdIO::PackCapacity(int32_t count) { return count + (count + 1) / 2 + 2; }

// Returns the bytes written. With at least PackCapacity(count) of room this equals PackedRowSize
// for the same row, which the size tables rely on.
int32_t vCPsdIO::PackRow(const uint8_t* bytes, int32_t count, uint8_t* output, int32_t capacity) {
  return Pack(ByteAt{bytes}, count, output, capacity);
}

int32_t vCPsdIO::PackChannelRow(const uint32_t* pixels, int32_t count, int32_t shift, uint8_t* output,
                                int32_t capacity) {
  return Pack(ChannelAt{pixels, shift}, count, output, capacity);
}

int32_t vCPsdIO::PackedRowSize(const uint8_t* bytes, int32_t count) {
  return Pack(ByteAt{bytes}, count, nullptr, 0);
}

int32_t vCPsdIO::PackedChannelRowSize(const uint32_t* pixels, int32_t count, int32_t shift) {
  return Pack(ChannelAt{pixels, shift}, count, nullptr, 0);
}

// The size of one layer channel in packed form, with 2 bytes a row for the table WriteChannelRows
// puts in front. The channel's compression code is not included. An unknown channel counts as 0.
int64_t vCPsdIO::PackedChannelSize(CImNav& nav, int32_t channel) {
  if (channel < 0 || channel > 3) return 0;
  int64_t total = 0;
  for (int32_t y = 0; y < nav.GetHeight(); ++y)
    total += (PackedChannelRowSize(nav.GetRow(y), nav.GetWidth(), kChannelShift[channel]) % 65536) + 2;
  return total;
}

// Writes the rows of one channel, 0 for alpha and 1 to 3 for red, green and blue, but not the
// compression code in front of them: the caller must write that first, and it has to agree with
// packed.
ResultCode vCPsdIO::WriteChannelRows(vCStream& stream, CImNav& nav, int32_t channel, int32_t packed) {
  if (channel < 0 || channel > 3) return kResultBadParameter;
  const int32_t shift = kChannelShift[channel];
  const int32_t w = nav.GetWidth();
  const int32_t h = nav.GetHeight();
  BeWriter out(stream);
  Buffer row(vCPsdIO::PackCapacity(w));
  if (row.Get() == nullptr) return kResultOutOfMemory;
  if (packed != 0) {
    for (int32_t y = 0; y < h; ++y) out.U16(static_cast<uint16_t>(PackedChannelRowSize(nav.GetRow(y), w, shift)));
    for (int32_t y = 0; y < h; ++y) out.Raw(row.Get(), PackChannelRow(nav.GetRow(y), w, shift, row.Get(), vCPsdIO::PackCapacity(w)));
  } else {
    for (int32_t y = 0; y < h; ++y) {
      const CPixel* pixels = nav.GetRow(y);
      for (int32_t x = 0; x < w; ++x) row.Get()[x] = static_cast<uint8_t>(pixels[x] >> shift);
      out.Raw(row.Get(), w);
    }
  }
  return out.Code();
}

namespace {

// The thumbnail payload of resource 1036: its header, then the JPEG of the
// image fitted into 112 pixels. Nothing for an image without pixels.
ResultCode BuildThumbnail(CImageBase* image, vCMemFile& payload) {
  // Returning success with the payload untouched makes the caller write a block of length 0
  // instead of failing the save.
  if (image == nullptr || !image->HasPixels() || image->GetWidth() < 1 || image->GetHeight() < 1)
    return kResultSuccess;
  const int32_t w = image->GetWidth();
  const int32_t h = image->GetHeight();
  // The smaller of the two factors makes both sides fit. It is not capped at 1, so small images
  // are enlarged. For 100x400 the factors are 1.12 and 0.28, and the result is 28x112.
  const float e = 112.0f / static_cast<float>(w) > 112.0f / static_cast<float>(h) ? 112.0f / static_cast<float>(h)
                                                                                 : 112.0f / static_cast<float>(w);
  // Halves to even. A very thin image would round its short side to no
  // pixels, which no encoder takes: it keeps one.
  const int32_t tw = std::max<int32_t>(1, static_cast<int32_t>(std::nearbyint(static_cast<float>(w) * e)));
  const int32_t th = std::max<int32_t>(1, static_cast<int32_t>(std::nearbyint(static_cast<float>(h) * e)));

  CImage thumbnail(tw, th);
  if (!thumbnail.HasPixels()) return kResultOutOfMemory;
  ResultCode code = CopyImageInto(&thumbnail, image, 1);
  if (code != kResultSuccess) return code;
  FileTypeEntry jpeg;
  // The lookup depends on the codec type lists. If JPEG cannot be found the error goes up through
  // WriteImageResource and ends the whole save.
  code = FindWritableTypeByName(u"JPG", jpeg);
  if (code != kResultSuccess) return code;
  vCMemFile encoded;
  if (!encoded.HasData()) return kResultOutOfMemory;
  code = EncodeWithGdiplus(&encoded, &thumbnail, jpeg, &DefaultImageSaveOptions);
  if (code != kResultSuccess) return code;

  // The JPEG's size stands in the header before its bytes, so the image is encoded into memory
  // first.
  const int64_t jpeg_size = encoded.GetLength();
  // The bytes of an uncompressed 24-bit row, rounded up to a multiple of four. A width of 5 gives
  // (120 + 31) / 32 * 4 = 16 for 15 bytes of pixels.
  const uint32_t row_bytes = static_cast<uint32_t>((tw * 24 + 31) / 32 * 4);
  BeWriter out(payload);
  out.U32(1);  // format: JPEG
  out.U32(static_cast<uint32_t>(tw));
  out.U32(static_cast<uint32_t>(th));
  out.U32(row_bytes);
  out.U32(row_bytes * static_cast<uint32_t>(th));
  out.U32(static_cast<uint32_t>(jpeg_size));
  out.U16(24);  // bits per pixel
  out.U16(1);   // planes
  out.Raw(encoded.OwnedBlockData(), static_cast<int32_t>(jpeg_size));
  return out.Code();
}

// "8BIM", the id, an empty Pascal name padded to an even count, the length
// and the payload, with a 0 byte after an odd payload that the length counts.
ResultCode WriteResourceBlock(vCStream& stream, uint32_t id, const uint8_t* payload, int32_t length) {
  BeWriter out(stream);
  out.Raw("8BIM", 4);
  out.U16(static_cast<uint16_t>(id));
  // Two bytes: the zero length of the empty name and the byte that makes it even.
  out.U16(0);
  // A payload of one byte is stated as 2, so stepping by the length from the end of the 12-byte
  // header lands on the next block.
  out.U32(static_cast<uint32_t>(length + (length & 1)));
  out.Raw(payload, length);
  if (length & 1) out.U8(0);
  return out.Code();
}

}  // namespace

// The image matters only for id 1036 and may be null for the others. An id that the switch does
// not list still gives a valid block, with an empty payload.
ResultCode vCPsdIO::WriteImageResource(vCStream& stream, uint32_t id, CImageBase* image,
                                       const PsdResolutionRecord& resolution) {
  if (id == 1036) {
    vCMemFile thumbnail;
    if (!thumbnail.HasData()) return kResultOutOfMemory;
    // The thumbnail is finished in memory before the block header is written, so a failure here
    // leaves the stream as it was.
    const ResultCode code = BuildThumbnail(image, thumbnail);
    if (code != kResultSuccess) return code;
    return WriteResourceBlock(stream, id, thumbnail.OwnedBlockData(), static_cast<int32_t>(thumbnail.GetLength()));
  }
  // Sixteen bytes is exactly what id 1005 fills, and put16 and put32 do not check the end: a
  // longer payload needs a larger array. The zero fill matters, as some cases set only the length.
  uint8_t payload[16] = {};
  int32_t length = 0;
  auto put16 = [&](uint16_t v) {
    payload[length++] = static_cast<uint8_t>(v >> 8);
    payload[length++] = static_cast<uint8_t>(v);
  };
  auto put32 = [&](uint32_t v) {
    put16(static_cast<uint16_t>(v >> 16));
    put16(static_cast<uint16_t>(v));
  };
  switch (id) {
    case 1005:
      put32(resolution.hRes);
      put16(resolution.hResUnit);
      put16(resolution.widthUnit);
      put32(resolution.vRes);
      put16(resolution.vResUnit);
      put16(resolution.heightUnit);
      break;
    case 1011: length = 8; break;
    case 1034: length = 1; break;
    case 1037: put32(30); break;
    case 1044: put32(0); break;
    case 10000:
      put16(1);
      length += 2;  // two 0 bytes
      put32(0);
      put16(2);
      break;
    default: break;
  }
  return WriteResourceBlock(stream, id, payload, length);
}

// Writes the record of a layer that covers the whole image and notes in record where each
// channel's length field lies. WriteFlatLayerChannels needs those positions, so it must follow
// with the same stream and record.
ResultCode vCPsdIO::WriteFlatLayerRecord(vCStream& stream, CImageBase* image, CLayerRecord& record) {
  if (image == nullptr) return kResultBadParameter;
  record.left = 0;
  record.top = 0;
  record.right = image->GetWidth();
  record.bottom = image->GetHeight();
  if (record.channels.SetCount(4) != kResultSuccess) return kResultOutOfMemory;
  BeWriter out(stream);
  out.U32(static_cast<uint32_t>(record.top));
  out.U32(static_cast<uint32_t>(record.left));
  out.U32(static_cast<uint32_t>(record.bottom));
  out.U32(static_cast<uint32_t>(record.right));
  out.U16(4);
  // Read as signed, 0xFFFF is -1, the transparency channel; 0, 1 and 2 are red, green and blue.
  static constexpr uint16_t kIds[4] = {0xFFFF, 0, 1, 2};
  for (int32_t i = 0; i < 4; ++i) {
    CChannelEntry& entry = record.channels.data[i];
    entry.id = kIds[i];
    entry.dataLength = 0;
    out.U16(entry.id);
    // The position is taken just before the zero placeholder, so that a later seek lands on the
    // field itself.
    entry.position = out.Position();
    out.U32(0);
  }
  out.Raw("8BIM", 4);
  out.Raw("norm", 4);
  out.U8(255);  // opacity
  out.U8(0);    // clipping
  out.U8(8);    // flags
  out.U8(0);    // filler
  // 4 bytes for the empty mask, 4 for the empty blending ranges and 12 for the name with its
  // length byte. Twelve is a multiple of four, so the name needs no padding; a name of another
  // length changes this sum.
  out.U32(20);  // extra data: mask, blending ranges, name
  out.U32(0);
  out.U32(0);
  static constexpr char kName[] = "Background ";
  out.U8(11);
  out.Raw(kName, 11);
  return out.Code();
}

ResultCode vCPsdIO::WriteFlatLayerChannels(vCStream& stream, CImageBase* image, CLayerRecord& record) {
  if (image == nullptr || record.channels.count < 4) return kResultBadParameter;
  CImNav nav(image);
  if (!nav.IsValid()) return kResultOutOfMemory;
  const int64_t raw = static_cast<int64_t>(nav.GetHeight()) * nav.GetWidth();
  BeWriter out(stream);
  for (int32_t i = 0; i < 4 && out.Code() == kResultSuccess; ++i) {
    const int64_t t = PackedChannelSize(nav, i);
    // Chosen for each channel on its own, with the row table already counted in t. In a 4x2 image
    // a constant channel packs to 2 + 2 bytes a row, 8 in all, which does not beat 8 raw bytes, so
    // it stays raw.
    const int32_t packed = t < raw ? 1 : 0;
    // The stated length includes the 2 bytes of the compression code written below.
    const uint32_t length = static_cast<uint32_t>((packed ? t : raw) + 2);
    record.channels.data[i].dataLength = length;
    const int64_t here = out.Position();
    // Fills in the placeholder in the layer record, then returns to the end of the data. The
    // stream must therefore be able to seek backwards.
    out.Seek(record.channels.data[i].position);
    out.U32(length);
    out.Seek(here);
    out.U16(static_cast<uint16_t>(packed));
    // The result is handed to the writer so that the loop condition and the final return see a
    // failure from the nested call.
    if (out.Code() == kResultSuccess) out.Fail(WriteChannelRows(stream, nav, i, packed));
  }
  return out.Code();
}

// Writes the sections in file order: header, colour mode data, resources, layers and masks, merged
// image. An image without pixels counts as success and writes nothing.
ResultCode vCPsdIO::Write(vCStream& stream, CImageBase* image, const PsdResolutionRecord& resolution) {
  if (image == nullptr || !image->HasPixels()) return kResultSuccess;
  const int32_t w = image->GetWidth();
  const int32_t h = image->GetHeight();
  if (w < 1 || h < 1) return kResultSuccess;
  // Readers, ours among them, refuse files larger than this: write none.
  if (w > kMaxSide || h > kMaxSide) return kResultBadParameter;
  const int32_t colour = image->GetBytesPerPixel() == 4;
  if (!colour && image->GetBytesPerPixel() != 1) return kResultNotImplemented;

  int32_t transparent = 0;
  if (colour) {
    CImNav nav(image);
    if (!nav.IsValid()) return kResultOutOfMemory;
    // Needed before the header, because it decides the channel count there, whether a layer is
    // written and how many planes the merged image has.
    transparent = nav.HasTransparency() ? 1 : 0;
  }

  BeWriter out(stream);
  out.Raw("8BPS", 4);
  out.U16(1);
  out.Raw("\0\0\0\0\0\0", 6);
  out.U16(static_cast<uint16_t>(colour ? (transparent ? 4 : 3) : 1));
  out.U32(static_cast<uint32_t>(h));
  out.U32(static_cast<uint32_t>(w));
  out.U16(8);
  out.U16(colour ? 3 : 1);
  out.U32(0);  // colour mode data
  if (out.Code() != kResultSuccess) return out.Code();

  {
    // The section starts with its length, so the blocks are collected in memory and copied out
    // once that is known.
    vCMemFile resources;
    if (!resources.HasData()) return kResultOutOfMemory;
    static constexpr uint32_t kResourceIds[4] = {1005, 1037, 1034, 1036};
    for (uint32_t id : kResourceIds) {
      const ResultCode code = WriteImageResource(resources, id, image, resolution);
      if (code != kResultSuccess) return code;
    }
    const int64_t length = resources.GetLength();
    out.U32(static_cast<uint32_t>(length));
    out.Raw(resources.OwnedBlockData(), static_cast<int32_t>(length));
  }

  const int64_t layer_and_mask = out.Position();
  // Left at zero for an opaque or grey image, which marks the section as empty.
  out.U32(0);
  if (transparent) {
    const int64_t layer_info = out.Position();
    out.U32(0);
    out.U16(0xFFFF);  // one layer; the merged image carries transparency
    if (out.Code() != kResultSuccess) return out.Code();
    CLayerRecord record;
    ResultCode code = WriteFlatLayerRecord(stream, image, record);
    if (code == kResultSuccess) code = WriteFlatLayerChannels(stream, image, record);
    if (code != kResultSuccess) return code;
    // Closed before the global mask is written, since that word belongs to the outer section but
    // not to the layer info. Swapping these steps would make the layer info four bytes too long.
    out.PatchLength(layer_info);
    out.U32(0);  // global mask
    out.PatchLength(layer_and_mask);
  }
  if (out.Code() != kResultSuccess) return out.Code();

  if (colour) {
    CImNav nav(image);
    if (!nav.IsValid()) return kResultOutOfMemory;
    // Red, green, blue and then alpha, unlike the layer, where alpha comes first. An opaque image
    // passes three planes and so drops the last entry.
    static constexpr int32_t kShifts[4] = {16, 8, 0, 24};
    WriteMergedColour(out, nav, kShifts, transparent ? 4 : 3);
  } else {
    CImNav8 nav(image);
    if (!nav.IsValid()) return kResultOutOfMemory;
    WriteMergedGrey(out, nav);
  }
  return out.Code();
}
