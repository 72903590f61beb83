#include <cstring>

#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/psd_io.h"
#include "framework/imaging/psd_reads.h"

PsdResolutionRecord PsdResolutionInfo;

namespace {

using namespace psd_reads;

constexpr uint32_t kFileSignature = PsdKey("8BPS");
constexpr uint32_t kBlockSignature = PsdKey("8BIM");
constexpr uint16_t kModeGrey = 1;
constexpr uint16_t kModeRgb = 3;
constexpr uint16_t kResolutionResource = 1005;

// The least a layer record takes before its reading can end: the bounds, the
// channel count and the blend signature.
constexpr int64_t kMinLayerRecordBytes = 22;
constexpr int64_t kChannelEntryBytes = 6;
constexpr int64_t kBlockHeaderBytes = 12;

// ---- the blend keys ----

struct KeyMode {
  uint32_t key;
  int32_t mode;
};

// The layer model's blend mode of each key.
constexpr KeyMode kModeOfKey[] = {
    {PsdKey("norm"), 0},  {PsdKey("dark"), 1},  {PsdKey("lite"), 2},  {PsdKey("hue "), 3},
    {PsdKey("sat "), 4},  {PsdKey("colr"), 5},  {PsdKey("lum "), 6},  {PsdKey("mul "), 25},
    {PsdKey("scrn"), 23}, {PsdKey("diss"), 9},  {PsdKey("over"), 10}, {PsdKey("hLit"), 11},
    {PsdKey("sLit"), 12}, {PsdKey("diff"), 13}, {PsdKey("smud"), 14}, {PsdKey("div "), 15},
    {PsdKey("idiv"), 16}, {PsdKey("lbrn"), 24}, {PsdKey("lddg"), 18}, {PsdKey("vLit"), 19},
    {PsdKey("lLit"), 20}, {PsdKey("pLit"), 21}, {PsdKey("hMix"), 22}, {PsdKey("pass"), 26},
};

// The key each layer blend mode 0..27 is written as. The layer model has three
// pairs of modes that PSD knows as one (7 and 25, 8 and 23, 17 and 24) and a
// mode 27 it has no key for.
constexpr uint32_t kKeyOfMode[] = {
    PsdKey("norm"), PsdKey("dark"), PsdKey("lite"), PsdKey("hue "), PsdKey("sat "), PsdKey("colr"),
    PsdKey("lum "), PsdKey("mul "), PsdKey("scrn"), PsdKey("diss"), PsdKey("over"), PsdKey("hLit"),
    PsdKey("sLit"), PsdKey("diff"), PsdKey("smud"), PsdKey("div "), PsdKey("idiv"), PsdKey("lbrn"),
    PsdKey("lddg"), PsdKey("vLit"), PsdKey("lLit"), PsdKey("pLit"), PsdKey("hMix"), PsdKey("scrn"),
    PsdKey("lbrn"), PsdKey("mul "), PsdKey("pass"), PsdKey("norm"),
};

// ---- header and sections ----

struct Header {
  uint16_t channels = 0;
  int32_t height = 0;
  int32_t width = 0;
  uint16_t depth = 0;
  uint16_t mode = 0;
};

ResultCode ReadHeader(vCStream& stream, Header& header) {
  uint32_t signature = 0;
  ResultCode code = ReadU32(stream, signature);
  if (code != kResultSuccess) return code;
  if (signature != kFileSignature) return kResultInvalidFile;
  uint16_t version = 0;
  code = ReadU16(stream, version);
  if (code != kResultSuccess) return code;
  if (version != 1) return kResultInvalidFile;
  code = Skip(stream, 6, kResultFileReadWriteError);
  if (code == kResultSuccess) code = ReadU16(stream, header.channels);
  if (code == kResultSuccess) code = ReadI32(stream, header.height);
  if (code == kResultSuccess) code = ReadI32(stream, header.width);
  if (code == kResultSuccess) code = ReadU16(stream, header.depth);
  if (code == kResultSuccess) code = ReadU16(stream, header.mode);
  if (code != kResultSuccess) return code;

  if (header.mode != kModeGrey && header.mode != kModeRgb) return kResultNotImplemented;
  if (header.depth != 8 && header.depth != 16) return kResultNotImplemented;
  if (header.height > vCPsdIO::kMaxSide || header.width > vCPsdIO::kMaxSide) return kResultInvalidFile;
  if (header.height < 1 || header.width < 1) return kResultNotImplemented;
  if (header.channels > vCPsdIO::kMaxChannels) return kResultInvalidFile;
  return kResultSuccess;
}

// A section led by its 4-byte length, skipped; 17 when it runs past the file.
ResultCode SkipSection(vCStream& stream) {
  uint32_t length = 0;
  const ResultCode code = ReadU32(stream, length);
  return code != kResultSuccess ? code : Skip(stream, length, kResultInvalidFile);
}

// The same inside a part of the file that ends at `end`.
ResultCode SkipSectionBefore(vCStream& stream, int64_t end) {
  uint32_t length = 0;
  const ResultCode code = ReadU32(stream, length);
  if (code != kResultSuccess) return code;
  const int64_t after = stream.GetPosition() + length;
  return after <= end ? stream.Seek(after) : kResultInvalidFile;
}

// A merged image in a compression the reader has no unpacking for: ZIP (2 and
// 3) is a PSD form it does not read, anything else no PSD form at all. Read as
// a blank picture it would be a failure passed off as one.
ResultCode UnreadableCompression(int16_t compression) {
  return compression == 2 || compression == 3 ? kResultNotImplemented : kResultInvalidFile;
}

// Whether the merged image, whose compression field the stream is at, can hold
// the planes the header promises; the position does not move. Raw rows must
// all be there; packed rows need their table of counts and at least one byte
// each; a compression the reader cannot unpack is refused.
ResultCode CheckMergedImage(vCStream& stream, const Header& header, int32_t planes) {
  const int64_t start = stream.GetPosition();
  int16_t compression = 0;
  ResultCode code = ReadI16(stream, compression);
  if (code != kResultSuccess) return code;
  if (compression != 0 && compression != 1) return UnreadableCompression(compression);
  if (planes > header.channels) return kResultInvalidFile;
  const int64_t rows = static_cast<int64_t>(planes) * header.height;
  const int64_t needed = compression == 0 ? rows * header.width * (header.depth / 8)
                                          : static_cast<int64_t>(header.channels) * header.height * 2 + rows;
  if (Remaining(stream) < needed) return kResultFileReadWriteError;
  return stream.Seek(start);
}

// ---- layer records ----

ResultCode ReadAdditionalBlocks(vCStream& stream, vCPsdIO::CLayerRecord& record, int64_t end) {
  while (end - stream.GetPosition() >= kBlockHeaderBytes) {
    const int64_t start = stream.GetPosition();
    uint32_t signature = 0;
    uint32_t key = 0;
    uint32_t length = 0;
    ResultCode code = ReadU32(stream, signature);
    if (code != kResultSuccess) return code;
    if (signature != kBlockSignature) break;
    code = ReadU32(stream, key);
    if (code == kResultSuccess) code = ReadU32(stream, length);
    if (code != kResultSuccess) return code;
    if (length > end - start - kBlockHeaderBytes) break;

    if (key == PsdKey("lsct")) {
      // A block too short for its type is no section marker.
      if (length >= 4) {
        code = ReadI32(stream, record.sectionType);
        if (code != kResultSuccess) return code;
        if (length == 12) {
          uint32_t blend_signature = 0;
          code = ReadU32(stream, blend_signature);
          if (code == kResultSuccess && blend_signature == kBlockSignature) code = ReadU32(stream, record.blendKey);
          if (code != kResultSuccess) return code;
        } else {
          record.blendKey = PsdKey("pass");
        }
      }
    } else if (key == PsdKey("luni")) {
      // A name that cannot be read leaves the Pascal name.
      if (length >= 4) vCPsdIO::ReadUnicodeString(stream, record.name, static_cast<int32_t>((length - 4) / 2), 1);
    } else if (key == PsdKey("TySh") || key == PsdKey("tySh")) {
      if (length > static_cast<uint32_t>(INT32_MAX) - kBlockHeaderBytes) return kResultInvalidFile;
      if (record.text == nullptr) {
        record.text = new vCPsdIO::CTextLayerData();
        if (record.text == nullptr) return kResultOutOfMemory;
      }
      vCMemFile* block = new vCMemFile();
      if (block == nullptr || !block->HasData()) {
        delete block;
        return kResultOutOfMemory;
      }
      delete record.text->rawBlock;
      record.text->rawBlock = block;
      // The block as it stands in the file, kept for writing the layer back.
      const uint8_t header[kBlockHeaderBytes] = {
          static_cast<uint8_t>(signature >> 24), static_cast<uint8_t>(signature >> 16),
          static_cast<uint8_t>(signature >> 8),  static_cast<uint8_t>(signature),
          static_cast<uint8_t>(key >> 24),       static_cast<uint8_t>(key >> 16),
          static_cast<uint8_t>(key >> 8),        static_cast<uint8_t>(key),
          static_cast<uint8_t>(length >> 24),    static_cast<uint8_t>(length >> 16),
          static_cast<uint8_t>(length >> 8),     static_cast<uint8_t>(length)};
      code = block->WriteRaw(header, kBlockHeaderBytes);
      if (code == kResultSuccess) code = block->Extend(length);
      if (code == kResultSuccess) code = ReadBytes(stream, block->GetBlock()->data + kBlockHeaderBytes,
                                                   static_cast<int32_t>(length));
      if (code == kResultSuccess) code = block->Seek(kBlockHeaderBytes);
      if (code == kResultSuccess) code = vCPsdIO::ReadTextLayerBlock(*block, record, key);
      if (code != kResultSuccess) return code;
    }
    code = stream.Seek(start + kBlockHeaderBytes + length);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// A mask's rectangle (top, left, bottom, right as in the file); an empty
// or inverted one covers nothing.
ResultCode ReadMaskRectangle(vCStream& stream, vCPsdIO::CMaskArea& mask) {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  ResultCode code = ReadI32(stream, top);
  if (code == kResultSuccess) code = ReadI32(stream, left);
  if (code == kResultSuccess) code = ReadI32(stream, bottom);
  if (code == kResultSuccess) code = ReadI32(stream, right);
  if (code != kResultSuccess) return code;
  if (right < left || bottom < top) top = left = bottom = right = 0;
  mask.left = left;
  mask.top = top;
  mask.right = right;
  mask.bottom = bottom;
  return kResultSuccess;
}

// The layer mask data, the stream at its length: the mask's rectangle, its
// value outside it and its flags; when the data goes on past the mask
// parameters, the user's own mask, which stands beside a mask rendered from
// a vector mask (flag 8). Data too short for a field leaves the masks
// without it.
ResultCode ReadMaskData(vCStream& stream, vCPsdIO::CLayerRecord& record, int64_t end) {
  uint32_t length = 0;
  ResultCode code = ReadU32(stream, length);
  if (code != kResultSuccess) return code;
  const int64_t data = stream.GetPosition();
  const int64_t after = data + length;
  if (after > end) return kResultInvalidFile;
  if (length >= 18) {
    code = ReadMaskRectangle(stream, record.mask);
    if (code == kResultSuccess) code = ReadU8(stream, record.mask.defaultValue);
    if (code == kResultSuccess) code = ReadU8(stream, record.mask.flags);
    if (code != kResultSuccess) return code;
    record.mask.present = 1;
    // The parameters' bits name the fields that follow them: densities of
    // one byte, feathers of eight.
    int64_t parameters = 0;
    if ((record.mask.flags & 16) != 0 && stream.GetPosition() < after) {
      uint8_t which = 0;
      code = ReadU8(stream, which);
      if (code != kResultSuccess) return code;
      parameters = 1 + ((which & 1) != 0 ? 1 : 0) + ((which & 2) != 0 ? 8 : 0) + ((which & 4) != 0 ? 1 : 0) +
                   ((which & 8) != 0 ? 8 : 0);
    }
    const int64_t user = data + 18 + parameters;
    if (user + 18 <= after) {
      code = stream.Seek(user);
      if (code == kResultSuccess) code = ReadU8(stream, record.userMask.flags);
      if (code == kResultSuccess) code = ReadU8(stream, record.userMask.defaultValue);
      if (code == kResultSuccess) code = ReadMaskRectangle(stream, record.userMask);
      if (code != kResultSuccess) return code;
      record.userMask.present = 1;
    }
  }
  return stream.Seek(after);
}

// One record. `stop` is set when the record has no blend signature: the
// layer reading ends there.
ResultCode ReadLayerRecord(vCStream& stream, vCPsdIO::CLayerRecord& record, int32_t colour_mode, bool& stop) {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  ResultCode code = ReadI32(stream, top);
  if (code == kResultSuccess) code = ReadI32(stream, left);
  if (code == kResultSuccess) code = ReadI32(stream, bottom);
  if (code == kResultSuccess) code = ReadI32(stream, right);
  if (code != kResultSuccess) return code;
  if (right < left || bottom < top) top = left = bottom = right = 0;
  record.left = left;
  record.top = top;
  record.right = right;
  record.bottom = bottom;

  uint16_t channel_count = 0;
  code = ReadU16(stream, channel_count);
  if (code != kResultSuccess) return code;
  if (channel_count > vCPsdIO::kMaxLayerChannels) return kResultInvalidFile;
  code = Claim(stream, channel_count * kChannelEntryBytes);
  if (code != kResultSuccess) return code;
  code = record.channels.SetCount(channel_count);
  if (code != kResultSuccess) return code;
  const int64_t file_length = stream.GetLength();
  for (int32_t i = 0; i < channel_count; ++i) {
    vCPsdIO::CChannelEntry& channel = record.channels.data[i];
    code = ReadU16(stream, channel.id);
    if (code == kResultSuccess) code = ReadU32(stream, channel.dataLength);
    if (code != kResultSuccess) return code;
    if (channel.dataLength > file_length) return kResultInvalidFile;
    if (colour_mode == kModeGrey && channel.id == 0) channel.id = 3;
    channel.position = 0;
  }

  uint32_t signature = 0;
  code = ReadU32(stream, signature);
  if (code != kResultSuccess) return code;
  if (signature != kBlockSignature) {
    stop = true;
    return kResultSuccess;
  }
  uint32_t key = 0;
  uint8_t opacity = 0;
  uint8_t flags = 0;
  code = ReadU32(stream, key);
  if (code == kResultSuccess) code = ReadU8(stream, opacity);
  if (code == kResultSuccess) code = Skip(stream, 1, kResultFileReadWriteError);  // clipping
  if (code == kResultSuccess) code = ReadU8(stream, flags);
  if (code == kResultSuccess) code = Skip(stream, 1, kResultFileReadWriteError);  // filler
  if (code != kResultSuccess) return code;
  record.blendKey = key;
  record.opacity = opacity;
  record.flags = flags;

  uint32_t extra = 0;
  code = ReadU32(stream, extra);
  if (code != kResultSuccess || extra == 0) return code;
  code = Claim(stream, extra);
  if (code != kResultSuccess) return code;
  const int64_t end = stream.GetPosition() + extra;
  code = ReadMaskData(stream, record, end);
  if (code == kResultSuccess) code = SkipSectionBefore(stream, end);  // blending ranges
  if (code != kResultSuccess) return code;

  // The name: a Pascal string padded to a multiple of 4 bytes. Extra data that
  // ends before it simply has no name.
  const int64_t name_start = stream.GetPosition();
  if (name_start < end) {
    uint8_t name_length = 0;
    code = ReadU8(stream, name_length);
    if (code != kResultSuccess) return code;
    if (name_length > 0) {
      if (name_start + 1 + name_length > end) return kResultInvalidFile;
      char bytes[256];
      code = stream.ReadRaw(bytes, name_length);
      if (code == kResultSuccess) code = record.name.AssignNarrow(bytes, name_length);
      if (code != kResultSuccess) return code;
    }
    int64_t after_name = name_start + ((name_length + 4) & ~3);
    if (after_name > end) after_name = end;
    code = stream.Seek(after_name);
    if (code != kResultSuccess) return code;
    code = ReadAdditionalBlocks(stream, record, end);
    if (code != kResultSuccess) return code;
  }
  return stream.Seek(end);
}

// ---- merged image rows ----

// Stores the samples of one row of plane `plane` into row y of the target.
void StoreRow(const CImNavBase& nav, int32_t y, int32_t plane, int32_t colour_mode, const uint8_t* samples,
              int32_t bytes_per_channel, bool opaque_with_red) {
  uint8_t* row = static_cast<uint8_t*>(nav.GetRowPointer()) + static_cast<intptr_t>(y) * nav.GetRowBytes();
  const int32_t width = nav.GetWidth();
  // A 16-bit sample is big-endian: its high byte comes first.
  const int32_t step = bytes_per_channel;
  if (nav.GetBytesPerPixel() == 4) {
    CPixel* pixels = reinterpret_cast<CPixel*>(row);
    if (colour_mode == kModeGrey) {
      if (plane == 0) {
        for (int32_t x = 0; x < width; ++x) pixels[x] = 0xFF000000u | samples[x * step] * 0x010101u;
      } else if (plane == 1) {
        for (int32_t x = 0; x < width; ++x) pixels[x] = (pixels[x] & 0x00FFFFFFu) | (CPixel{samples[x * step]} << 24);
      }
      return;
    }
    if (plane > 3) return;
    const int32_t shift = plane == 3 ? 24 : 16 - 8 * plane;
    CPixel keep = ~(CPixel{0xFF} << shift);
    CPixel set = 0;
    if (plane == 0 && opaque_with_red) {
      keep &= 0x00FFFFFFu;
      set = 0xFF000000u;
    }
    for (int32_t x = 0; x < width; ++x) pixels[x] = (pixels[x] & keep) | set | (CPixel{samples[x * step]} << shift);
    return;
  }
  // One byte a pixel: the grey value, or the running mean of red, green and blue.
  if (plane == 0) {
    for (int32_t x = 0; x < width; ++x) row[x] = samples[x * step];
  } else if (colour_mode == kModeRgb && plane == 1) {
    for (int32_t x = 0; x < width; ++x) row[x] = static_cast<uint8_t>((row[x] + samples[x * step]) / 2);
  } else if (colour_mode == kModeRgb && plane == 2) {
    for (int32_t x = 0; x < width; ++x) row[x] = static_cast<uint8_t>((2 * row[x] + samples[x * step]) / 3);
  }
}

}  // namespace

// ---- blend keys ----

int32_t vCPsdIO::LayerBlendModeFromKey(uint32_t key) {
  for (const KeyMode& entry : kModeOfKey) {
    if (entry.key == key) return entry.mode;
  }
  return 0;
}

uint32_t vCPsdIO::KeyFromLayerBlendMode(int32_t mode) {
  constexpr int32_t kCount = static_cast<int32_t>(sizeof(kKeyOfMode) / sizeof(kKeyOfMode[0]));
  return mode >= 0 && mode < kCount ? kKeyOfMode[mode] : PsdKey("norm");
}

// ---- the file ----

int32_t vCPsdIO::IsPsdStream(vCStream& stream) {
  const int64_t position = stream.GetPosition();
  uint32_t value = 0;
  if (ReadU32(stream, value) != kResultSuccess) value = 0;
  stream.Seek(position);
  return value == kFileSignature ? 1 : 0;
}

ResultCode vCPsdIO::Read(vCStream& stream, CImageBase* target) {
  if (target == nullptr) return kResultBadParameter;
  Header header;
  ResultCode code = ReadHeader(stream, header);
  if (code != kResultSuccess) return code;

  code = SkipSection(stream);  // colour mode data
  if (code == kResultSuccess) code = SkipSection(stream);  // image resources
  uint32_t layer_and_mask = 0;
  if (code == kResultSuccess) code = ReadU32(stream, layer_and_mask);
  if (code != kResultSuccess) return code;
  code = Claim(stream, layer_and_mask);
  if (code != kResultSuccess) return code;
  const int64_t layers_end = stream.GetPosition() + layer_and_mask;

  int32_t merged_alpha = 0;
  if (layer_and_mask != 0 && target->GetBitsPerPixel() >= 32) {
    uint32_t layer_info = 0;
    if (layer_and_mask < 4) return kResultInvalidFile;
    code = ReadU32(stream, layer_info);
    if (code != kResultSuccess) return code;
    if (layer_info != 0) {
      const int64_t info_end = stream.GetPosition() + layer_info;
      if (info_end > layers_end) return kResultInvalidFile;
      vCArray<CLayerRecord*> records;
      code = ReadLayerRecords(stream, records, header.mode, merged_alpha);
      for (int32_t i = 0; i < records.count; ++i) delete records.data[i];
      records.Free();
      if (code != kResultSuccess) return code;
      code = stream.Seek(info_end);
      if (code != kResultSuccess) return code;
    }
  }
  code = stream.Seek(layers_end);
  if (code != kResultSuccess) return code;

  // The target is sized from the header only once the file is known to hold
  // the rows it promises.
  code = CheckMergedImage(stream, header, header.mode + (merged_alpha != 0 ? 1 : 0));
  if (code != kResultSuccess) return code;
  code = target->Resize(header.width, header.height);
  if (code != kResultSuccess) return code;
  return ReadMergedImage(stream, target, header.mode, header.depth / 8, header.channels, merged_alpha);
}

ResultCode vCPsdIO::ReadImageResource(vCStream& stream, uint32_t id, uint32_t length) {
  if (length == 0) return kResultSuccess;
  if (length > static_cast<uint32_t>(INT32_MAX)) return kResultInvalidFile;
  ResultCode code = Claim(stream, length);
  if (code != kResultSuccess) return code;
  uint8_t* payload = static_cast<uint8_t*>(MemAlloc(length));
  if (payload == nullptr) return kResultOutOfMemory;
  code = stream.ReadRaw(payload, static_cast<int32_t>(length));
  if (code == kResultSuccess && id == kResolutionResource && length >= 16) {
    auto u16 = [payload](int32_t at) { return static_cast<uint16_t>((payload[at] << 8) | payload[at + 1]); };
    auto u32 = [payload](int32_t at) {
      return (static_cast<uint32_t>(payload[at]) << 24) | (static_cast<uint32_t>(payload[at + 1]) << 16) |
             (static_cast<uint32_t>(payload[at + 2]) << 8) | payload[at + 3];
    };
    PsdResolutionInfo.hRes = u32(0);
    PsdResolutionInfo.hResUnit = u16(4);
    PsdResolutionInfo.widthUnit = u16(6);
    PsdResolutionInfo.vRes = u32(8);
    PsdResolutionInfo.vResUnit = u16(12);
    PsdResolutionInfo.heightUnit = u16(14);
  }
  MemFree(payload);
  return code;
}

ResultCode vCPsdIO::ReadLayerRecords(vCStream& stream, vCArray<CLayerRecord*>& records, int32_t colour_mode,
                                     int32_t& merged_alpha) {
  int16_t signed_count = 0;
  ResultCode code = ReadI16(stream, signed_count);
  if (code != kResultSuccess) return code;
  merged_alpha = signed_count < 0 ? 1 : 0;
  const int32_t count = signed_count < 0 ? -static_cast<int32_t>(signed_count) : signed_count;
  if (count == 0) return kResultSuccess;
  // Every record the count declares must fit in the file before any is made.
  code = Claim(stream, count * kMinLayerRecordBytes);
  if (code != kResultSuccess) return code;

  const int32_t first = records.count;
  code = records.SetCount(first + count);
  if (code != kResultSuccess) return code;
  for (int32_t i = 0; i < count; ++i) {
    CLayerRecord* record = new CLayerRecord();
    if (record == nullptr) {
      for (int32_t j = 0; j < i; ++j) delete records.data[first + j];
      records.SetCount(first);
      return kResultOutOfMemory;
    }
    records.data[first + i] = record;
  }

  for (int32_t i = 0; i < count; ++i) {
    bool stop = false;
    code = ReadLayerRecord(stream, *records.data[first + i], colour_mode, stop);
    if (code != kResultSuccess || stop) return code;
  }
  return kResultSuccess;
}

ResultCode vCPsdIO::ReadMergedImage(vCStream& stream, CImageBase* target, int32_t colour_mode,
                                    int32_t bytes_per_channel, int32_t file_channels, int32_t merged_alpha) {
  if (target == nullptr) return kResultBadParameter;
  if (colour_mode != kModeGrey && colour_mode != kModeRgb) return kResultBadParameter;
  if (bytes_per_channel != 1 && bytes_per_channel != 2) return kResultBadParameter;
  const bool four_bytes = target->GetBitsPerPixel() == 32;
  if (merged_alpha == 0 && four_bytes) {
    CImNav fill(target);
    if (fill.IsValid()) fill.Fill(0xFF000000u);
  }
  int16_t compression = 0;
  ResultCode code = ReadI16(stream, compression);
  if (code != kResultSuccess) return code;
  const int32_t planes = colour_mode + (merged_alpha != 0 ? 1 : 0);
  CImNavBase nav(target);
  if (!nav.IsValid()) return kResultOutOfMemory;
  if (compression != 0 && compression != 1) return UnreadableCompression(compression);
  // Planes the file does not have would be read from whatever follows.
  if (planes > file_channels) return kResultInvalidFile;

  const int32_t width = nav.GetWidth();
  const int32_t height = nav.GetHeight();
  const int64_t row_bytes = static_cast<int64_t>(width) * bytes_per_channel;
  if (row_bytes > INT32_MAX) return kResultOutOfMemory;
  CMemBlock row;
  if (!row.SetSize(static_cast<int32_t>(row_bytes), 1)) return kResultOutOfMemory;

  if (compression == 0) {
    for (int32_t plane = 0; plane < planes; ++plane) {
      for (int32_t y = 0; y < height; ++y) {
        code = ReadBytes(stream, row.data, row.size);
        if (code != kResultSuccess) return code;
        StoreRow(nav, y, plane, colour_mode, row.data, bytes_per_channel, false);
      }
    }
    return kResultSuccess;
  }

  // The row counts of every channel of the file come first, channel by channel.
  const int64_t entries = static_cast<int64_t>(height) * file_channels;
  code = Need(stream, entries * 2);
  if (code != kResultSuccess) return code;
  if (entries * 2 > INT32_MAX) return kResultOutOfMemory;
  uint8_t* table = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(entries * 2)));
  if (table == nullptr) return kResultOutOfMemory;
  code = stream.ReadRaw(table, static_cast<int32_t>(entries * 2));
  for (int32_t plane = 0; plane < planes && code == kResultSuccess; ++plane) {
    for (int32_t y = 0; y < height && code == kResultSuccess; ++y) {
      const int64_t at = (static_cast<int64_t>(plane) * height + y) * 2;
      const uint32_t packed = (static_cast<uint32_t>(table[at]) << 8) | table[at + 1];
      code = UnpackRleRow(stream, row, bytes_per_channel, packed);
      if (code == kResultSuccess) StoreRow(nav, y, plane, colour_mode, row.data, bytes_per_channel, true);
    }
  }
  MemFree(table);
  return code;
}

ResultCode vCPsdIO::UnpackRleRow(vCStream& stream, CMemBlock& row, [[maybe_unused]] int32_t bytes_per_channel,
                                 uint32_t packed_bytes) {
  if (packed_bytes == 0) return kResultOutOfMemory;
  if (packed_bytes > static_cast<uint32_t>(INT32_MAX)) return kResultFileReadWriteError;
  ResultCode code = Need(stream, packed_bytes);
  if (code != kResultSuccess) return code;
  // Rows of ordinary widths unpack from the stack; longer ones from the hooks.
  uint8_t local[4096];
  uint8_t* packed = local;
  if (packed_bytes > sizeof(local)) {
    packed = static_cast<uint8_t*>(MemAlloc(packed_bytes));
    if (packed == nullptr) return kResultOutOfMemory;
  }
  code = stream.ReadRaw(packed, static_cast<int32_t>(packed_bytes));

  // PackBits counts bytes at every depth: the rows of 16-bit files that other
  // programs write run and copy single bytes of their big-endian samples.
  const int64_t size = row.size;
  const int64_t count = packed_bytes;
  int64_t out = 0;
  int64_t in = 0;
  while (code == kResultSuccess) {
    const int32_t header = static_cast<int8_t>(packed[in++]);
    if (header >= 0) {
      const int64_t n = header + 1;
      if (out + n > size || in + n > count) {
        code = kResultFileReadWriteError;
        break;
      }
      std::memcpy(row.data + out, packed + in, static_cast<size_t>(n));
      out += n;
      in += n;
    } else if (header != -128) {
      const int64_t repeats = 1 - header;
      if (out + repeats > size || in + 1 > count) {
        code = kResultFileReadWriteError;
        break;
      }
      std::memset(row.data + out, packed[in], static_cast<size_t>(repeats));
      out += repeats;
      in += 1;
    }
    if (in >= count) break;
  }
  if (packed != local) MemFree(packed);
  return code;
}
