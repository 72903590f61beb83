// A gradient's tagged records, in the order written:
//   0xFF004384  the name: its UTF-16 units, CR LF and a 16-bit NUL (2 x length
//               + 6 bytes); an empty name has size 0 and no payload
//   0xFF004385  smoothness, float
//   0xFF0043A0  the number of colour stops, uint32 (only with colour stops)
//   0xFF0043A1  one colour stop, its nested records: 0xFF0043A2 kind (uint32),
//               0xFF0043A3 red, green, blue (3 floats), 0xFF0043A4 location,
//               0xFF0043A5 midpoint (floats); once per stop, in stop order
//   0xFF0043C0  the number of opacity stops, uint32 (only with opacity stops)
//   0xFF0043C1  one opacity stop: 0xFF0043C2 opacity, 0xFF0043C3 location,
//               0xFF0043C4 midpoint (floats)
// Records of other tags are skipped at every level; a stop record before its
// count record, or past the declared count, is passed over, and the counts
// then disagree with the stops read (17).
//
// A gradient file: chunk 100 the header text (a text line), 101 the version
// (int32 1), 102 a PNG preview of the ramp (230 x 40, optional, skipped when
// read), 103 the gradient's records as one block.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/tools/gradient/gradient.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr const char16_t* kTrimmedBlanks = u"\t \n\r";
// A name or header text is read no further than this: no name comes near.
constexpr int64_t kMostTextBytes = 1 << 20;

float Unit(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// The UTF-16 text of the next bytes up to the first NUL, at most `bytes`
// of them (a text line that runs to its record's end has no NUL).
ResultCode ReadTextOf(vCStream* stream, int64_t bytes, vCString* out) {
  const auto units = static_cast<size_t>(std::min(bytes, kMostTextBytes) / 2);
  std::u16string text(units + 1, u'\0');
  if (units > 0) {
    std::string raw(units * 2, '\0');
    const ResultCode read = stream->ReadRaw(raw.data(), static_cast<int32_t>(raw.size()));
    if (read != kResultSuccess) return read;
    for (size_t i = 0; i < units; ++i) {
      text[i] = static_cast<char16_t>(static_cast<uint8_t>(raw[2 * i]) | (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
    }
  }
  *out = vCString(text.c_str());
  out->TrimSet(vCString(kTrimmedBlanks));
  return kResultSuccess;
}

bool IsHeaderText(const vCString& text) { return SameTextIgnoringCase(text, vCString(kGradientFileHeader)); }

ResultCode WriteMemoryChunk(vCStream* stream, uint32_t tag, vCMemFile& content) {
  const int64_t length = content.GetLength();
  if (length > INT32_MAX) return kResultOutOfMemory;
  const uint8_t* bytes = content.OwnedBlockData();
  if (bytes == nullptr) return kResultOutOfMemory;
  return WriteChunkBytes(stream, tag, bytes, static_cast<int32_t>(length));
}

// The count record and one record of nested records a stop; nothing
// without stops.
template <typename Stop>
ResultCode WriteStops(vCStream* stream, const vCArray<Stop>& stops, uint32_t countTag, uint32_t stopTag,
                      ResultCode (*write)(const Stop&, vCStream*)) {
  if (stops.count == 0) return kResultSuccess;
  ResultCode code = WriteChunkUInt32(stream, countTag, static_cast<uint32_t>(stops.count));
  vCMemFile nested;
  for (int32_t i = 0; i < stops.count && code == kResultSuccess; ++i) {
    nested.Reset();
    code = write(stops.data[i], &nested);
    if (code == kResultSuccess) code = WriteMemoryChunk(stream, stopTag, nested);
  }
  return code;
}

// Walks the records of the next size bytes (the stream holding them all),
// handing each to the handler with the stream at its payload, and leaves the
// stream at their end. A record whose size reaches past the budget ends the
// walk. Stream failures are passed on.
template <typename Handler>
ResultCode WalkRecords(vCStream* stream, int64_t start, int64_t size, Handler handle) {
  int64_t consumed = 0;
  while (size - consumed >= kChunkHeaderSize) {
    uint32_t tag = 0;
    int64_t payload = 0;
    ResultCode code = stream->ReadUInt32(tag);
    if (code == kResultSuccess) code = stream->ReadInt64(payload);
    if (code != kResultSuccess) return code;
    if (payload < 0 || payload > size - consumed - kChunkHeaderSize) break;
    handle(tag, payload);
    consumed += kChunkHeaderSize + payload;
    code = stream->Seek(start + consumed);
    if (code != kResultSuccess) return code;
  }
  return stream->Seek(start + size);
}

bool HoldsBytes(vCStream* stream, int64_t size) {
  return size >= 0 && stream->GetLength() - stream->GetPosition() >= size;
}

// A stop read from records goes after the last when it is not before it, so
// that stops sharing a location keep the order they were written in (the
// sorted insert would put a third stop of the first location first); stops
// out of order are still sorted.
template <typename Stop>
ResultCode AddInRecordOrder(vCDictionary<Stop>& stops, const Stop& stop) {
  if (stops.count > 0 && stop.location >= stops.data[stops.count - 1].location) return stops.Add(stop);
  return stops.AddKey(stop);
}

ResultCode ReadUnit(vCStream* stream, int64_t payload, float* out) {
  if (payload < 4) return kResultFileReadWriteError;
  float value = 0.0f;
  const ResultCode read = stream->ReadFloat(value);
  if (read == kResultSuccess) *out = Unit(value);
  return read;
}

}  // namespace

// ---- records ----

ResultCode WriteColourStopRecords(const CTNGradientPoint& stop, vCStream* stream) {
  ResultCode code = WriteChunkUInt32(stream, kTagColourStopKind, static_cast<uint32_t>(stop.kind));
  if (code == kResultSuccess) code = WriteChunkFloat3(stream, kTagColourStopColour, stop.red, stop.green, stop.blue);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagColourStopLocation, stop.location);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagColourStopMidpoint, stop.midpoint);
  return code;
}

ResultCode WriteOpacityStopRecords(const CTNAlphaPoint& stop, vCStream* stream) {
  ResultCode code = WriteChunkFloat(stream, kTagOpacityStopOpacity, stop.opacity);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagOpacityStopLocation, stop.location);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagOpacityStopMidpoint, stop.midpoint);
  return code;
}

ResultCode ReadColourStopRecords(CTNGradientPoint& stop, vCStream* stream, int64_t size) {
  if (stream == nullptr) return kResultBadParameter;
  if (!HoldsBytes(stream, size)) return kResultFileReadWriteError;
  return WalkRecords(stream, stream->GetPosition(), size, [&](uint32_t tag, int64_t payload) {
    switch (tag) {
      case kTagColourStopKind: {
        int32_t kind = 0;
        if (payload < 4 || stream->ReadInt32(kind) != kResultSuccess) return;
        // Kinds past the three known ones: positive ones follow the background.
        stop.kind = kind >= 0 && kind <= 2 ? kind : (kind > 0 ? kStopBackground : kStopOwnColour);
        return;
      }
      case kTagColourStopColour: {
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        if (payload < 12 || stream->ReadFloat3(rgb) != kResultSuccess) return;
        SetStopColour(stop, rgb[0], rgb[1], rgb[2]);
        return;
      }
      case kTagColourStopLocation:
        (void)ReadUnit(stream, payload, &stop.location);
        return;
      case kTagColourStopMidpoint:
        (void)ReadUnit(stream, payload, &stop.midpoint);
        return;
      default:
        return;
    }
  });
}

ResultCode ReadOpacityStopRecords(CTNAlphaPoint& stop, vCStream* stream, int64_t size) {
  if (stream == nullptr) return kResultBadParameter;
  if (!HoldsBytes(stream, size)) return kResultFileReadWriteError;
  return WalkRecords(stream, stream->GetPosition(), size, [&](uint32_t tag, int64_t payload) {
    switch (tag) {
      case kTagOpacityStopOpacity:
        (void)ReadUnit(stream, payload, &stop.opacity);
        return;
      case kTagOpacityStopLocation:
        (void)ReadUnit(stream, payload, &stop.location);
        return;
      case kTagOpacityStopMidpoint:
        (void)ReadUnit(stream, payload, &stop.midpoint);
        return;
      default:
        return;
    }
  });
}

ResultCode CTNGradient::WriteRecords(vCStream* stream) const {
  if (stream == nullptr) return kResultBadParameter;
  const int32_t length = name_.GetLength();
  ResultCode code = stream->WriteUInt32(kTagGradientName);
  if (code == kResultSuccess) code = stream->WriteInt64(length > 0 ? 2 * static_cast<int64_t>(length) + 6 : 0);
  for (int32_t i = 0; i < length && code == kResultSuccess; ++i) code = stream->WriteUInt16(name_[i]);
  if (length > 0) {
    for (const char16_t end : {u'\r', u'\n', u'\0'}) {
      if (code == kResultSuccess) code = stream->WriteUInt16(end);
    }
  }
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagGradientSmoothness, smoothness_);

  if (code == kResultSuccess) code = WriteStops(stream, colourStops_, kTagColourStopCount, kTagColourStop, WriteColourStopRecords);
  if (code == kResultSuccess) {
    code = WriteStops(stream, opacityStops_, kTagOpacityStopCount, kTagOpacityStop, WriteOpacityStopRecords);
  }
  return code;
}

ResultCode CTNGradient::ReadFromStream(vCStream* stream, int64_t size) {
  if (stream == nullptr) return kResultBadParameter;
  if (!HoldsBytes(stream, size)) return kResultFileReadWriteError;
  Clear();
  uint32_t declaredColours = 0;
  uint32_t declaredOpacities = 0;
  const ResultCode walked = WalkRecords(stream, stream->GetPosition(), size, [&](uint32_t tag, int64_t payload) {
    switch (tag) {
      case kTagGradientName:
        if (payload == 0) {
          name_ = vCString(kUnnamedGradient);
        } else {
          (void)ReadTextOf(stream, payload, &name_);
        }
        return;
      case kTagGradientSmoothness:
        (void)ReadUnit(stream, payload, &smoothness_);
        return;
      case kTagColourStopCount:
      case kTagOpacityStopCount: {
        const bool colour = tag == kTagColourStopCount;
        uint32_t count = 0;
        if (payload < 4 || stream->ReadUInt32(count) != kResultSuccess) return;
        if ((colour ? colourStops_.count : opacityStops_.count) > 0 || count > kMaxGradientStops) return;
        (colour ? declaredColours : declaredOpacities) = count;
        return;
      }
      case kTagColourStop: {
        if (static_cast<uint32_t>(colourStops_.count) >= declaredColours) return;
        CTNGradientPoint stop;
        InitColourStop(stop);
        if (ReadColourStopRecords(stop, stream, payload) == kResultSuccess) (void)AddInRecordOrder(colourStops_, stop);
        return;
      }
      case kTagOpacityStop: {
        if (static_cast<uint32_t>(opacityStops_.count) >= declaredOpacities) return;
        CTNAlphaPoint stop;
        InitOpacityStop(stop);
        if (ReadOpacityStopRecords(stop, stream, payload) == kResultSuccess) (void)AddInRecordOrder(opacityStops_, stop);
        return;
      }
      default:
        return;
    }
  });
  if (walked != kResultSuccess) return walked;
  if (static_cast<uint32_t>(colourStops_.count) != declaredColours ||
      static_cast<uint32_t>(opacityStops_.count) != declaredOpacities) {
    return kResultInvalidFile;
  }
  return kResultSuccess;
}

// ---- gradient files ----

ResultCode CTNGradient::WriteFile(vCStream* stream) const {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = stream->Rewind();
  if (code != kResultSuccess) return code;
  if (WriteChunkString(stream, kGradientFileHeaderTag, vCString(kGradientFileHeader)) != kResultSuccess ||
      WriteChunkInt32(stream, kGradientFileVersionTag, kGradientFileVersion) != kResultSuccess) {
    return kResultFileReadWriteError;
  }

  // Without a preview the file is still whole.
  CImage preview(kGradientPreviewWidth, kGradientPreviewHeight);
  bool drawn = false;
  {
    CImNav nav(&preview);
    drawn = RenderRamp(&nav, 0, 0) == kResultSuccess;
  }
  vCMemFile png;
  if (drawn && WriteImage(&png, &preview, vCString(u"PNG"), nullptr) == kResultSuccess && png.GetLength() > 0) {
    code = WriteMemoryChunk(stream, kGradientFilePreviewTag, png);
    if (code != kResultSuccess) return code;
  }

  vCMemFile records;
  code = WriteRecords(&records);
  if (code == kResultSuccess) code = WriteMemoryChunk(stream, kGradientFileRecordsTag, records);
  // A longer file written before keeps no tail behind the new one.
  if (code == kResultSuccess && stream->GetLength() > stream->GetPosition()) code = stream->SetLength(stream->GetPosition());
  return code;
}

ResultCode CTNGradient::ReadFile(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  int64_t version = -1;
  bool header = false;
  bool found = false;
  CTNGradient read;
  const int64_t length = stream->GetLength();
  for (;;) {
    const int64_t at = stream->GetPosition();
    if (length - at < kChunkHeaderSize) break;
    uint32_t tag = 0;
    int64_t size = 0;
    if (stream->ReadUInt32(tag) != kResultSuccess || stream->ReadInt64(size) != kResultSuccess) break;
    // The sizes come from the file: a chunk must lie inside it.
    if (size < 0 || size > length - at - kChunkHeaderSize) break;
    switch (tag) {
      case kGradientFileHeaderTag: {
        vCString text;
        if (size < 2 || ReadTextOf(stream, size, &text) != kResultSuccess) return kResultFileReadWriteError;
        if (!IsHeaderText(text)) return kResultBadParameter;
        header = true;
        break;
      }
      case kGradientFileVersionTag: {
        uint32_t value = 0;
        if (size < 4 || stream->ReadUInt32(value) != kResultSuccess) return kResultFileReadWriteError;
        version = value;
        break;
      }
      case kGradientFileRecordsTag: {
        if (!header || version != kGradientFileVersion) return kResultBadParameter;
        const ResultCode code = read.ReadFromStream(stream, size);
        if (code != kResultSuccess) return code;
        found = true;
        break;
      }
      default:
        break;
    }
    if (stream->Seek(at + kChunkHeaderSize + size) != kResultSuccess) break;
  }
  if (!found) return kResultInvalidFile;
  return Assign(read);
}

bool IsGradientFile(vCStream* stream) {
  if (stream == nullptr) return false;
  const int64_t length = stream->GetLength();
  bool found = false;
  while (!found) {
    const int64_t at = stream->GetPosition();
    if (length - at < kChunkHeaderSize) break;
    uint32_t tag = 0;
    int64_t size = 0;
    if (stream->ReadUInt32(tag) != kResultSuccess || stream->ReadInt64(size) != kResultSuccess) break;
    if (size < 0 || size > length - at - kChunkHeaderSize) break;
    if (tag == kGradientFileHeaderTag) {
      vCString text;
      found = ReadTextOf(stream, size, &text) == kResultSuccess && IsHeaderText(text);
    }
    if (stream->Seek(at + kChunkHeaderSize + size) != kResultSuccess) break;
  }
  stream->Rewind();
  return found;
}

int32_t IsGradientFileCheck(vCStream* stream) { return IsGradientFile(stream) ? 1 : 0; }
