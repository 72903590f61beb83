#include "app/document/psd_import.h"

#include <algorithm>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/psd_text_layers.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "framework/core/app_services.h"
#include "framework/core/mem_block.h"
#include "framework/core/progress.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/psd_reads.h"
#include "platform/inflate.h"

namespace {

using namespace psd_reads;

constexpr uint32_t kFileSignature = PsdKey("8BPS");
constexpr uint32_t kBlockSignature = PsdKey("8BIM");
constexpr uint16_t kModeGrey = 1;
constexpr uint16_t kModeRgb = 3;
constexpr uint16_t kResolutionResource = 1005;
constexpr uint16_t kTransparencyChannel = 0xFFFF;
// The relief an imported layer's opaque paint gets, as for placed pictures.
constexpr int32_t kImportSurfaceLevel = 60;
constexpr char16_t kNameBlanks[] = u"\t \r\n";

struct Header {
  uint16_t channels = 0;
  int32_t height = 0;
  int32_t width = 0;
  uint16_t depth = 0;
  uint16_t mode = 0;
};

ResultCode ReadHeader(vCStream& stream, Header& header) {
  uint32_t signature = 0;
  uint16_t version = 0;
  ResultCode code = ReadU32(stream, signature);
  if (code == kResultSuccess) code = ReadU16(stream, version);
  if (code != kResultSuccess) return code;
  if (signature != kFileSignature || version != 1) return kResultInvalidFile;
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
  if (header.height < kPsdMinimumSide || header.width < kPsdMinimumSide) return kResultBadParameter;
  if (header.channels > vCPsdIO::kMaxChannels) return kResultInvalidFile;
  return kResultSuccess;
}

void ReportPosition(vCProgress* progress, vCStream& stream) {
  if (progress == nullptr) return;
  const int64_t length = stream.GetLength();
  if (length <= 0) return;
  progress->Report(static_cast<float>(static_cast<double>(stream.GetPosition()) / static_cast<double>(length)));
}

// The image resources, the stream at the section's length. Resource 1005
// gives the painting its resolution.
ResultCode ReadImageResources(vCStream& stream, CCanvas* canvas, vCProgress* progress) {
  uint32_t section = 0;
  ResultCode code = ReadU32(stream, section);
  if (code == kResultSuccess) code = Claim(stream, section);
  if (code != kResultSuccess) return code;
  const int64_t end = stream.GetPosition() + section;
  while (stream.GetPosition() < end) {
    ReportPosition(progress, stream);
    uint32_t signature = 0;
    uint16_t id = 0;
    uint8_t name_length = 0;
    code = ReadU32(stream, signature);
    if (code != kResultSuccess) return code;
    if (signature != kBlockSignature) return kResultInvalidFile;
    code = ReadU16(stream, id);
    if (code == kResultSuccess) code = ReadU8(stream, name_length);
    // The name and its length byte take an even number of bytes.
    if (code == kResultSuccess) code = Skip(stream, name_length + ((name_length & 1) == 0 ? 1 : 0), kResultInvalidFile);
    uint32_t size = 0;
    if (code == kResultSuccess) code = ReadU32(stream, size);
    if (code != kResultSuccess) return code;
    const int64_t data = stream.GetPosition();
    const int64_t padded = static_cast<int64_t>(size) + (size & 1);
    if (data + static_cast<int64_t>(size) > end) return kResultInvalidFile;
    code = vCPsdIO::ReadImageResource(stream, id, size);
    if (code != kResultSuccess) return code;
    if (id == kResolutionResource && size >= 16) {
      float resolution = static_cast<float>(static_cast<double>(PsdResolutionInfo.hRes) / 65536.0);
      code = canvas->SendToBackboneFlagged(kMessagePsdResolution, canvas, ParamLow(ParamFromPointer(&resolution)),
                                           ParamHigh(ParamFromPointer(&resolution)));
      if (code != kResultSuccess && code != kResultHandled) return code;
    }
    code = stream.Seek(std::min(data + padded, end));
    if (code != kResultSuccess) return code;
  }
  return stream.Seek(end);
}

// ---- the channels of one layer record ----

// The part of a record's area the canvas holds, and how its rows map.
struct ChannelArea {
  int64_t left = 0;   // the record's bounds
  int64_t top = 0;
  int64_t width = 0;
  int64_t height = 0;
  Rect visible;       // canvas cells the record reaches, right and bottom exclusive
};

// Writes sample values of row `row` of the record into the cells: every
// sample of the visible columns, one byte each (the high byte of a 16-bit
// sample comes first in the file).
void StoreChannelRow(CPaintCellNav& nav, const ChannelArea& area, int64_t row, const uint8_t* samples,
                     int32_t step, uint16_t channel) {
  const int64_t y = area.top + row;
  if (y < area.visible.top || y >= area.visible.bottom || area.visible.IsEmpty()) return;
  const int32_t first = area.visible.left;
  const int32_t last = area.visible.right;
  nav.BeginRow(static_cast<int32_t>(y - nav.GetRect().top), first - nav.GetRect().left);
  const uint8_t* sample = samples + (first - area.left) * step;
  for (int32_t x = first; x < last; ++x, sample += step) {
    const uint32_t v = *sample;
    // A missing tile reads as empty cells: a 0 needs none.
    CPaintCell* cell = nav.NextWritable(v != 0);
    if (cell == nullptr) continue;
    switch (channel) {
      case 0: cell->colour = (cell->colour & 0xFF00FFFFu) | (v << 16); break;
      case 1: cell->colour = (cell->colour & 0xFFFF00FFu) | (v << 8); break;
      case 2: cell->colour = (cell->colour & 0xFFFFFF00u) | v; break;
      case 3: cell->colour = (cell->colour & 0xFF000000u) | (v * 0x010101u); break;
      case kTransparencyChannel: cell->colour = (cell->colour & 0x00FFFFFFu) | (v << 24); break;
      default: break;
    }
  }
}

// The channel's compressed bytes for the inflater, up to the channel's end.
struct ChannelBytes {
  vCStream* stream;
  int64_t end;
  static int32_t Give(void* context, uint8_t* buffer, int32_t capacity) {
    ChannelBytes& bytes = *static_cast<ChannelBytes*>(context);
    const int64_t left = bytes.end - bytes.stream->GetPosition();
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(left, 0, capacity));
    if (n == 0 || bytes.stream->ReadRaw(buffer, n) != kResultSuccess) return 0;
    return n;
  }
};

// A channel packed with zlib (compression 2), its rows as the raw ones are,
// or with prediction too (3): each sample then holds its difference from the
// one before it in the row, 16-bit samples as big-endian words. Rows the
// data does not make whole stay as far as they were made, the rest empty.
template <typename Sink>
ResultCode ReadZipChannel(vCStream& stream, const ChannelArea& area, int32_t bytes_per_sample, bool predicted,
                          int64_t end, CMemBlock& row, Sink store) {
  ChannelBytes bytes{&stream, end};
  plat::Inflater inflater(&ChannelBytes::Give, &bytes);
  const int64_t row_bytes = area.width * bytes_per_sample;
  for (int64_t r = 0; r < area.height; ++r) {
    const int64_t made = inflater.Read(row.data, row_bytes);
    if (made <= 0) break;
    std::memset(row.data + made, 0, static_cast<size_t>(row_bytes - made));
    if (predicted && bytes_per_sample == 1) {
      for (int64_t i = 1; i < made; ++i) row.data[i] = static_cast<uint8_t>(row.data[i] + row.data[i - 1]);
    } else if (predicted) {
      uint16_t previous = 0;
      for (int64_t i = 0; i + 1 < made; i += 2) {
        previous = static_cast<uint16_t>(previous + ((row.data[i] << 8) | row.data[i + 1]));
        row.data[i] = static_cast<uint8_t>(previous >> 8);
        row.data[i + 1] = static_cast<uint8_t>(previous);
      }
    }
    store(r, row.data);
    if (made < row_bytes) break;
  }
  return kResultSuccess;
}

// One channel, the stream at its compression word, inside [start, end):
// each row the data holds goes to the sink (row index, samples); rows it does
// not hold are left out, and nothing is read past the end.
template <typename Sink>
ResultCode ReadChannel(vCStream& stream, const ChannelArea& area, int32_t bytes_per_sample, int64_t end,
                       CMemBlock& row, Sink store) {
  if (end - stream.GetPosition() < 2) return kResultSuccess;
  int16_t compression = 0;
  ResultCode code = ReadI16(stream, compression);
  if (code != kResultSuccess || area.width == 0 || area.height == 0) return code;
  const int64_t row_bytes = area.width * bytes_per_sample;
  if (compression == 0) {
    for (int64_t r = 0; r < area.height; ++r) {
      if (end - stream.GetPosition() < row_bytes) return kResultSuccess;
      code = stream.ReadRaw(row.data, static_cast<int32_t>(row_bytes));
      if (code != kResultSuccess) return code;
      store(r, row.data);
    }
    return kResultSuccess;
  }
  if (compression == 2 || compression == 3)
    return ReadZipChannel(stream, area, bytes_per_sample, compression == 3, end, row, store);
  if (compression != 1) return kResultSuccess;
  // The packed size of every row comes first.
  if (end - stream.GetPosition() < area.height * 2) return kResultSuccess;
  CMemBlockT<uint8_t> counts;
  if (!counts.SetSize(static_cast<int32_t>(area.height * 2), 1)) return kResultOutOfMemory;
  code = stream.ReadRaw(counts.data, counts.size);
  if (code != kResultSuccess) return code;
  for (int64_t r = 0; r < area.height; ++r) {
    const uint32_t packed = (static_cast<uint32_t>(counts.data[2 * r]) << 8) | counts.data[2 * r + 1];
    if (packed == 0) continue;
    if (end - stream.GetPosition() < packed) return kResultSuccess;
    std::memset(row.data, 0, static_cast<size_t>(row_bytes));
    // A row that would run past its end keeps what it had produced.
    (void)vCPsdIO::UnpackRleRow(stream, row, bytes_per_sample, packed);
    store(r, row.data);
  }
  return kResultSuccess;
}

// ---- layer masks ----

constexpr uint16_t kMaskChannel = 0xFFFE;
constexpr uint16_t kUserMaskChannel = 0xFFFD;
constexpr uint8_t kMaskRelative = 1;
constexpr uint8_t kMaskDisabled = 2;

// Every cell's alpha of row y between columns x0 and x1 (clipped to the
// visible cells) scaled by a mask value: one a column from values (a sample
// of step bytes each, the high byte first), or the constant without them.
void MaskCellRow(CPaintCellNav& nav, const Rect& visible, int64_t y, int64_t x0, int64_t x1, const uint8_t* values,
                 int32_t step, uint8_t constant) {
  if (y < visible.top || y >= visible.bottom) return;
  const int64_t first = std::max<int64_t>(x0, visible.left);
  const int64_t last = std::min<int64_t>(x1, visible.right);
  if (first >= last) return;
  nav.BeginRow(static_cast<int32_t>(y - nav.GetRect().top), static_cast<int32_t>(first - nav.GetRect().left));
  for (int64_t x = first; x < last; ++x) {
    const uint32_t m = values != nullptr ? values[(x - x0) * step] : constant;
    // A missing tile holds empty cells, which no mask changes.
    CPaintCell* cell = nav.NextWritable(false);
    if (cell == nullptr || m == 255) continue;
    const uint32_t alpha = cell->colour >> 24;
    cell->colour = (cell->colour & 0x00FFFFFFu) | (((alpha * m + 127) / 255) << 24);
  }
}

// The mask of one channel over the layer's visible cells: the mask's rows
// where the channel holds them, the mask's own value around its rectangle,
// and a row the data does not hold as an empty one. A mask that is off, or
// whose rectangle breaks the format's limits, changes nothing.
ResultCode ApplyMaskChannel(vCStream& stream, CPaintCellNav& nav, const ChannelArea& layer,
                            const vCPsdIO::CMaskArea& mask, int32_t bytes_per_sample, int64_t end, CMemBlock& row) {
  if (mask.present == 0 || (mask.flags & kMaskDisabled) != 0) return kResultSuccess;
  const Rect& visible = layer.visible;
  ChannelArea area;
  // A mask placed relative to its layer (flag 1) moves with the layer's corner.
  const bool relative = (mask.flags & kMaskRelative) != 0;
  area.left = mask.left + (relative ? layer.left : 0);
  area.top = mask.top + (relative ? layer.top : 0);
  area.width = static_cast<int64_t>(mask.right) - mask.left;
  area.height = static_cast<int64_t>(mask.bottom) - mask.top;
  if (area.width > vCPsdIO::kMaxSide || area.height > vCPsdIO::kMaxSide) return kResultSuccess;
  if (area.width > 0 && row.size < area.width * bytes_per_sample &&
      !row.SetSize(static_cast<int32_t>(area.width * bytes_per_sample), 1))
    return kResultOutOfMemory;
  // Rows of the mask the data held; the format's limit bounds their count.
  CMemBlockT<uint8_t> held;
  if (area.height > 0 && !held.SetSize(static_cast<int32_t>(area.height), 1)) return kResultOutOfMemory;
  ResultCode code = ReadChannel(stream, area, bytes_per_sample, end, row, [&](int64_t r, const uint8_t* samples) {
    held.data[r] = 1;
    MaskCellRow(nav, visible, area.top + r, area.left, area.left + area.width, samples, bytes_per_sample, 0);
  });
  if (code != kResultSuccess) return code;
  for (int64_t y = visible.top; y < visible.bottom; ++y) {
    const int64_t r = y - area.top;
    if (r < 0 || r >= area.height) {
      MaskCellRow(nav, visible, y, visible.left, visible.right, nullptr, 0, mask.defaultValue);
      continue;
    }
    if (held.data[r] == 0) MaskCellRow(nav, visible, y, area.left, area.left + area.width, nullptr, 0, 0);
    MaskCellRow(nav, visible, y, visible.left, area.left, nullptr, 0, mask.defaultValue);
    MaskCellRow(nav, visible, y, area.left + area.width, visible.right, nullptr, 0, mask.defaultValue);
  }
  return kResultSuccess;
}

// The channels of one record into the layer's cells; the stream at the
// record's first channel, and afterwards past its last.
ResultCode ReadRecordChannels(vCStream& stream, CLayer* layer, const vCPsdIO::CLayerRecord& record,
                              int32_t bytes_per_sample) {
  ChannelArea area;
  area.left = record.left;
  area.top = record.top;
  area.width = static_cast<int64_t>(record.right) - record.left;
  area.height = static_cast<int64_t>(record.bottom) - record.top;
  // A layer may reach past the canvas, but no side of it past the format's limit.
  if (area.width > vCPsdIO::kMaxSide || area.height > vCPsdIO::kMaxSide) return kResultInvalidFile;

  CPaintCellMap* map = layer != nullptr ? layer->GetCells() : nullptr;
  int64_t position = stream.GetPosition();
  if (map == nullptr) {
    for (int32_t k = 0; k < record.channels.count; ++k) position += record.channels.data[k].dataLength;
    return position > stream.GetLength() ? kResultFileReadWriteError : stream.Seek(position);
  }
  const Rect bounds = map->GetBounds();
  area.visible.left = static_cast<int32_t>(std::clamp<int64_t>(area.left, bounds.left, bounds.right));
  area.visible.top = static_cast<int32_t>(std::clamp<int64_t>(area.top, bounds.top, bounds.bottom));
  area.visible.right = static_cast<int32_t>(std::clamp<int64_t>(area.left + area.width, bounds.left, bounds.right));
  area.visible.bottom = static_cast<int32_t>(std::clamp<int64_t>(area.top + area.height, bounds.top, bounds.bottom));

  CMemBlock row;
  if (area.width > 0 && !row.SetSize(static_cast<int32_t>(area.width * bytes_per_sample), 1)) return kResultOutOfMemory;
  CPaintCellNav nav(map, &area.visible);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  bool transparency = false;
  const int64_t first_channel = position;
  for (int32_t k = 0; k < record.channels.count; ++k) {
    const vCPsdIO::CChannelEntry& entry = record.channels.data[k];
    if (entry.id == kTransparencyChannel) transparency = true;
    const int64_t end = position + entry.dataLength;
    if (end > stream.GetLength()) return kResultFileReadWriteError;
    ResultCode code = stream.Seek(position);
    const bool wanted = entry.id <= 3 || entry.id == kTransparencyChannel;
    if (code == kResultSuccess && wanted) {
      code = ReadChannel(stream, area, bytes_per_sample, end, row, [&](int64_t r, const uint8_t* samples) {
        StoreChannelRow(nav, area, r, samples, bytes_per_sample, entry.id);
      });
      nav.ReleaseLocks();
    }
    if (code != kResultSuccess) return code;
    position = end;
  }
  if (!transparency) nav.MakeOpaque();
  nav.ReleaseLocks();
  // The masks go over the layer's transparency once it is whole, whatever
  // the order of the channels: the layer shows as the program that wrote it
  // shows it, its masks not kept as masks.
  int64_t at = first_channel;
  for (int32_t k = 0; k < record.channels.count; ++k) {
    const vCPsdIO::CChannelEntry& entry = record.channels.data[k];
    const int64_t end = at + entry.dataLength;
    if (entry.id == kMaskChannel || entry.id == kUserMaskChannel) {
      ResultCode code = stream.Seek(at);
      if (code == kResultSuccess) {
        code = ApplyMaskChannel(stream, nav, area, entry.id == kMaskChannel ? record.mask : record.userMask,
                                bytes_per_sample, end, row);
      }
      nav.ReleaseLocks();
      if (code != kResultSuccess) return code;
    }
    at = end;
  }
  map->ReleaseEmptyTiles();
  const ResultCode surface = layer->ApplySurfaceHeight(kImportSurfaceLevel);
  if (surface != kResultSuccess) return surface;
  return stream.Seek(position);
}

bool IsDivider(int32_t section_type) { return section_type >= 1 && section_type <= 3; }

// A new layer on top of the list for the record: its divider type, a text
// layer for a record with text (a paint layer when text layers cannot be
// made), else a paint layer.
ResultCode AppendLayerFor(CLayerManager& manager, const vCPsdIO::CLayerRecord& record) {
  const int32_t top = manager.GetLayerCount();
  if (IsDivider(record.sectionType)) {
    const int32_t previous = manager.GetCurrentIndex();
    const ResultCode code = manager.AddLayer(1, 0, record.sectionType, top, 0);
    if (code != kResultSuccess) return code;
    manager.SetCurrentLayer(previous);
    return kResultSuccess;
  }
  if (top > 0) manager.SetCurrentLayer(top - 1);
  if (record.text != nullptr && manager.AddLayer(1, 0, kLayerTypeText, top, 0) == kResultSuccess) {
    if (auto* text = dynamic_cast<CPsdTextLayer*>(manager.GetLayer(top))) return text->SetFromImportedText(*record.text);
    return kResultSuccess;
  }
  return manager.AddLayer(1, 0, kLayerTypePaint, top, 0);
}

// The record's display values on its layer.
void ApplyRecordProperties(CLayerBase* layer, const vCPsdIO::CLayerRecord& record) {
  const LayerType type = layer->layerType;
  layer->opacity = type == kLayerTypeGroupEnd ? 1.0f : static_cast<float>(record.opacity) / 255.0f;
  layer->name = record.name.Trimmed(vCString(kNameBlanks));
  layer->blendMode = static_cast<LayerBlendModeId>(vCPsdIO::LayerBlendModeFromKey(record.blendKey));
  if (CLayer* paint = AsPaintLayer(layer)) {
    Point extent;
    paint->RenderPreview(*paint->GetExtent(&extent));
  }
  if ((record.flags & 2) != 0 && type != kLayerTypeGroupEnd) {
    if (CLayer* paint = AsPaintLayer(layer)) paint->effects.DropEffectMaps();
    SetLayerVisible(layer, 0);
  }
}

// Layer creation leaves the group pass to the end of the import: until the
// opening marker of a group arrives, its members would count as hidden.
class PaintingLoadingScope {
 public:
  PaintingLoadingScope() : previous_(IsPaintingLoading()) { SetPaintingLoading(1); }
  ~PaintingLoadingScope() { SetPaintingLoading(previous_); }
  PaintingLoadingScope(const PaintingLoadingScope&) = delete;
  PaintingLoadingScope& operator=(const PaintingLoadingScope&) = delete;

 private:
  int32_t previous_;
};

ResultCode ImportRecords(vCStream& stream, CLayerManager& manager, int32_t bytes_per_sample,
                         vCArray<vCPsdIO::CLayerRecord*>& records, vCProgress* progress) {
  for (int32_t i = 0; i < records.count; ++i) {
    ReportPosition(progress, stream);
    const vCPsdIO::CLayerRecord* record = records.data[i];
    if (record == nullptr) continue;
    if (i >= manager.GetLayerCount()) {
      const ResultCode made = AppendLayerFor(manager, *record);
      if (made != kResultSuccess) return made;
    }
    CLayerBase* layer = manager.GetLayer(i);
    // Group markers hold no paint: their channels are passed over.
    CLayer* paint = IsDivider(record->sectionType) ? nullptr : AsPaintLayer(layer);
    const ResultCode read = ReadRecordChannels(stream, paint, *record, bytes_per_sample);
    if (read != kResultSuccess) return read;
    if (layer != nullptr) ApplyRecordProperties(layer, *record);
  }
  return kResultSuccess;
}

void FreeRecords(vCArray<vCPsdIO::CLayerRecord*>& records) {
  for (int32_t i = 0; i < records.count; ++i) delete records.data[i];
  records.Free();
}

// Photoshop keeps the layers of a 16-bit document in a tagged block of its own
// ("Lr16") after the global layer mask, its layer information left empty:
// the block holds what that information would. Blocks before it are passed
// over by their lengths, rounded to an even count or, where no block starts
// there, to four.
template <typename ReadLayers>
ResultCode ReadLayersOf16BitDocument(vCStream& stream, int64_t at, int64_t section_end, ReadLayers read_layers) {
  uint32_t mask = 0;
  ResultCode code = stream.Seek(at);
  if (code == kResultSuccess) code = ReadU32(stream, mask);
  if (code != kResultSuccess) return kResultSuccess;
  at = stream.GetPosition() + mask;
  auto signature_at = [&](int64_t where) {
    uint32_t signature = 0;
    return where + 12 <= section_end && stream.Seek(where) == kResultSuccess &&
           ReadU32(stream, signature) == kResultSuccess &&
           (signature == kBlockSignature || signature == PsdKey("8B64"));
  };
  while (signature_at(at)) {
    uint32_t key = 0;
    uint32_t length = 0;
    if (ReadU32(stream, key) != kResultSuccess || ReadU32(stream, length) != kResultSuccess) break;
    const int64_t data = stream.GetPosition();
    if (length > section_end - data) break;
    if (key == PsdKey("Lr16")) return read_layers(data + length);
    const int64_t even = data + ((static_cast<int64_t>(length) + 1) & ~int64_t{1});
    at = signature_at(even) ? even : data + ((static_cast<int64_t>(length) + 3) & ~int64_t{3});
  }
  return kResultSuccess;
}

// The layer and mask section, the stream at its length: the layers when their
// records read and their channels fit the section (*read then 1). The stream
// ends past the section.
ResultCode ReadLayerSection(vCStream& stream, CCanvas* canvas, const Header& header, vCProgress* progress,
                            int32_t* read, int32_t* merged_alpha) {
  uint32_t section = 0;
  ResultCode code = ReadU32(stream, section);
  if (code == kResultSuccess) code = Claim(stream, section);
  if (code != kResultSuccess || section == 0) return code;
  const int64_t section_end = stream.GetPosition() + section;
  uint32_t info = 0;
  if (section >= 4) {
    code = ReadU32(stream, info);
    if (code != kResultSuccess) return code;
  }
  const int64_t info_end = stream.GetPosition() + info;
  // The layer count, records and channels, the stream at the count.
  auto read_layers = [&](int64_t end) -> ResultCode {
    vCArray<vCPsdIO::CLayerRecord*> records;
    const int32_t ok =
        vCPsdIO::ReadLayerRecords(stream, records, header.mode, *merged_alpha) == kResultSuccess && records.count > 0;
    // Records whose channels would reach past the layer information were
    // not read as the file meant: the merged image stands in for them.
    int64_t channels_end = stream.GetPosition();
    for (int32_t i = 0; i < records.count; ++i) {
      for (int32_t k = 0; k < records.data[i]->channels.count; ++k)
        channels_end += records.data[i]->channels.data[k].dataLength;
    }
    ResultCode result = kResultSuccess;
    if (ok && channels_end <= end) {
      result = ImportPsdLayers(stream, canvas, header.depth / 8, records, progress);
      if (result == kResultSuccess) *read = 1;
    }
    FreeRecords(records);
    return result;
  };
  if (info != 0 && info_end <= section_end) {
    code = read_layers(info_end);
    if (code != kResultSuccess) return code;
  } else if (info == 0 && header.depth == 16 && info_end <= section_end) {
    code = ReadLayersOf16BitDocument(stream, info_end, section_end, read_layers);
    if (code != kResultSuccess) return code;
  }
  return stream.Seek(section_end);
}

}  // namespace

ResultCode ImportPsdIntoCanvas(vCStream& stream, CCanvas* canvas, CProjectInfo* project) {
  if (canvas == nullptr || project == nullptr) return kResultBadParameter;
  vCString title;
  GetResourceString(title, kStringPsdImportTitle, 0);
  if (title.GetLength() >= 2 && title[0] == u'%' && title[1] == u'%') title = vCString();
  vCProgress progress(100, title, vCProgress::kModeProgress);

  Header header;
  ResultCode code = ReadHeader(stream, header);
  if (code != kResultSuccess) return code;
  project->width = header.width;
  project->height = header.height;
  vCAppServices* app = GetAppServices();
  if (app == nullptr || app->AreTicksOn() == 0) canvas->SendToUIManagerFlagged(kMessagePsdEarlyOpen, canvas, 0, 0);
  code = canvas->SendToBackboneFlagged(kMessagePsdSetUpPainting, canvas, ParamLow(ParamFromPointer(project)),
                                       ParamHigh(ParamFromPointer(project)));
  if (code != kResultSuccess && code != kResultHandled) return code;
  // The file's rows are laid out by its own size: a painting of another size
  // would take them crosswise.
  if (canvas->width != header.width || canvas->height != header.height) return kResultCreateFailed;

  uint32_t colour_data = 0;
  code = ReadU32(stream, colour_data);
  if (code == kResultSuccess) code = Skip(stream, colour_data, kResultInvalidFile);
  if (code == kResultSuccess) code = ReadImageResources(stream, canvas, &progress);
  int32_t layers_read = 0;
  int32_t merged_alpha = 0;
  if (code == kResultSuccess) code = ReadLayerSection(stream, canvas, header, &progress, &layers_read, &merged_alpha);
  if (code == kResultSuccess && layers_read == 0) {
    code = ImportPsdMergedImage(stream, canvas, header.mode, header.depth / 8, header.channels, merged_alpha);
  }
  if (code != kResultSuccess) return code;
  ReportPosition(&progress, stream);
  return kResultSuccess;
}

ResultCode ImportPsdLayers(vCStream& stream, CCanvas* canvas, int32_t bytes_per_sample,
                           vCArray<vCPsdIO::CLayerRecord*>& records, vCProgress* progress) {
  if (canvas == nullptr) return kResultBadParameter;
  if (bytes_per_sample != 1 && bytes_per_sample != 2) return kResultBadParameter;
  CLayerManager& manager = canvas->layerManager;
  ResultCode code;
  {
    PaintingLoadingScope loading;
    // The blank layer of a new painting gives way to the file's.
    if (manager.GetLayerCount() == 1) manager.DeleteLayer(0);
    code = ImportRecords(stream, manager, bytes_per_sample, records, progress);
  }
  manager.UpdateLayerGroups();
  if (manager.GetLayerCount() > 0) manager.SetCurrentLayer(manager.GetLayerCount() - 1);
  if (code != kResultSuccess) return code;
  ReportPosition(progress, stream);
  return kResultSuccess;
}

ResultCode ImportPsdMergedImage(vCStream& stream, CCanvas* canvas, int32_t colour_mode, int32_t bytes_per_sample,
                                int32_t channel_count, int32_t merged_alpha) {
  if (canvas == nullptr) return kResultBadParameter;
  CLayerBase* first = canvas->layerManager.GetLayer(0);
  CLayer* layer = first != nullptr && first->layerType == kLayerTypePaint ? AsPaintLayer(first) : nullptr;
  if (layer == nullptr) return kResultBadParameter;
  const Rect bounds = layer->GetCells()->GetBounds();
  CImage image(bounds.right, bounds.bottom);
  if (!image.HasPixels()) return kResultOutOfMemory;
  ResultCode code = vCPsdIO::ReadMergedImage(stream, &image, colour_mode, bytes_per_sample, channel_count, merged_alpha);
  if (code != kResultSuccess) return code;
  {
    CImNav pixels(&image);
    CPaintCellNav cells(layer->GetCells());
    if (pixels.IsValid() == 0 || cells.IsValid() == 0) return kResultOutOfMemory;
    layer->GetCells()->Clear();
    code = cells.CopyFromImage(&pixels);
    if (code != kResultSuccess) return code;
  }
  layer->GetCells()->ReleaseEmptyTiles();
  return layer->ApplySurfaceHeight(kImportSurfaceLevel);
}
