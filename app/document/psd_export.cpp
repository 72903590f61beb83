#include "app/document/psd_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/document/psd_text_layers.h"
#include "app/layers/layer_manager.h"
#include "app/layers/paint_layer.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/progress.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/psd_writes.h"
#include "framework/text/rich_text.h"

namespace {

using psd_writes::BeWriter;

constexpr uint16_t kChannelIds[4] = {0xFFFF, 0, 1, 2};  // transparency, red, green, blue
constexpr uint8_t kFlagsVisible = 8;
constexpr uint8_t kFlagsHidden = 10;
constexpr char16_t kPaperName[] = u"Paper";

uint8_t OpacityByte(float opacity) {
  return static_cast<uint8_t>(std::clamp<long>(std::lround(opacity * 255.0f), 0, 255));
}

// Whether the paper gets a layer of its own: it shows, and the bottom layer
// is one it lies under.
bool ExportsPaper(CCanvas* canvas) {
  CLayerManager& manager = canvas->layerManager;
  if (!(manager.paperOpacity > 0.0f) || manager.GetLayerCount() < 1) return false;
  const LayerType bottom = manager.GetLayer(0)->layerType;
  return IsPaintBearing(bottom) || bottom == kLayerTypeGroupEnd;
}

// The "luni", "lsct" and "iOpa" blocks: signature, key, length, payload.
void WriteBlockHeader(BeWriter& out, const char (&key)[5], uint32_t length) {
  out.Raw("8BIM", 4);
  out.Raw(key, 4);
  out.U32(length);
}

void WriteUnicodeName(BeWriter& out, const vCString& name) {
  const uint32_t n = static_cast<uint32_t>(name.GetLength());
  WriteBlockHeader(out, "luni", 2 * n + 4);
  out.U32(n);
  for (uint32_t i = 0; i < n; ++i) out.U16(static_cast<uint16_t>(name[static_cast<int32_t>(i)]));
}

// The text layer's type data: the block kept from an import as it stood,
// else the layer's text as a new one; an empty text gets none.
ResultCode AppendTypeData(vCMemFile& extra, CLayerBase* layer, vCPsdIO::CLayerRecord& record) {
  auto* text = dynamic_cast<CPsdTextLayer*>(layer);
  if (text == nullptr) return kResultSuccess;
  vCMemFile* kept = text->GetKeptPsdTypeData();
  if (kept != nullptr && kept->GetLength() > 0) {
    return extra.WriteRaw(kept->OwnedBlockData(), static_cast<int32_t>(kept->GetLength()));
  }
  const CRichText& rich = text->GetPsdRichText();
  if (rich.GetText().GetLength() < 1) return kResultSuccess;
  delete record.text;
  record.text = new vCPsdIO::CTextLayerData();
  if (record.text == nullptr) return kResultOutOfMemory;
  const PsdTextGeometry geometry = text->GetPsdTextGeometry();
  Point extent;
  const Vec2 anchor = PsdTextAnchor(geometry, *layer->GetExtent(&extent));
  record.text->x = anchor.x;
  record.text->y = anchor.y;
  record.text->rotation = geometry.rotation;
  ResultCode code = CopyRichText(record.text->richText, rich);
  if (code == kResultSuccess) code = vCPsdIO::WriteTextLayerBlock(extra, record);
  return code;
}

// The bounds, channel entries and blend fields of a record covering the
// canvas; the length fields are written as 0 and their positions kept.
ResultCode WriteRecordHead(vCStream& stream, CCanvas* canvas, vCPsdIO::CLayerRecord& record, uint32_t key,
                           uint8_t opacity, uint8_t flags) {
  record.left = 0;
  record.top = 0;
  record.right = canvas->width;
  record.bottom = canvas->height;
  if (record.channels.count < 4 && record.channels.SetCount(4) != kResultSuccess) return kResultOutOfMemory;
  BeWriter out(stream);
  out.U32(0);
  out.U32(0);
  out.U32(static_cast<uint32_t>(canvas->height));
  out.U32(static_cast<uint32_t>(canvas->width));
  out.U16(4);
  for (int32_t k = 0; k < 4; ++k) {
    vCPsdIO::CChannelEntry& entry = record.channels.data[k];
    entry.id = kChannelIds[k];
    entry.dataLength = 0;
    out.U16(entry.id);
    entry.position = out.Position();
    out.U32(0);
  }
  out.Raw("8BIM", 4);
  out.U32(key);
  out.U8(opacity);
  out.U8(0);  // clipping
  out.U8(flags);
  out.U8(0);  // filler
  return out.Code();
}

// The extra data built apart, then its length and bytes.
ResultCode WriteExtraData(vCStream& stream, vCMemFile& extra) {
  BeWriter out(stream);
  out.U32(static_cast<uint32_t>(extra.GetLength()));
  out.Raw(extra.OwnedBlockData(), static_cast<int32_t>(extra.GetLength()));
  return out.Code();
}

// Mask and blending-range lengths, the Pascal name and the Unicode name.
void WriteNames(BeWriter& out, const vCString& name) {
  out.U32(0);
  out.U32(0);
  uint8_t pascal[256];
  out.Raw(pascal, PsdPascalName(name, pascal));
  WriteUnicodeName(out, name);
}

void WriteFillOpacity(BeWriter& out) {
  WriteBlockHeader(out, "iOpa", 4);
  static constexpr uint8_t kFill[4] = {255, 0, 0, 0};
  out.Raw(kFill, 4);
}

ResultCode WritePaperRecord(vCStream& stream, CCanvas* canvas, vCPsdIO::CLayerRecord& record) {
  ResultCode code = WriteRecordHead(stream, canvas, record, PsdKey("norm"),
                                    OpacityByte(canvas->layerManager.paperOpacity), kFlagsVisible);
  if (code != kResultSuccess) return code;
  record.name = vCString(kPaperName);
  vCMemFile extra;
  if (!extra.HasData()) return kResultOutOfMemory;
  BeWriter out(extra);
  WriteNames(out, record.name);
  WriteFillOpacity(out);
  if (out.Code() != kResultSuccess) return out.Code();
  return WriteExtraData(stream, extra);
}

// Holds every layer out of the render so that the paper shows alone, at
// full strength: the record's opacity carries the paper's.
ResultCode RenderPaper(CCanvas* canvas, CImage* target) {
  CTN3Renderer* renderer = GetProgramRenderer();
  if (renderer == nullptr) return kResultCreateFailed;
  const vCArray<CLayerBase*>& layers = canvas->layerManager.GetLayers();
  vCArray<int32_t> visible;
  if (visible.SetCount(layers.count) != kResultSuccess) return kResultOutOfMemory;
  for (int32_t i = 0; i < layers.count; ++i) {
    visible.data[i] = layers.data[i]->effectiveVisible;
    layers.data[i]->effectiveVisible = 0;
  }
  static constexpr int32_t kOpaquePaper = 1;
  const ResultCode code = renderer->RenderRegion(target, canvas, 1, &kOpaquePaper, kSelectionAllLayers, nullptr, nullptr);
  for (int32_t i = 0; i < layers.count; ++i) layers.data[i]->effectiveVisible = visible.data[i];
  return code;
}

ResultCode RenderRecord(CCanvas* canvas, int32_t index, CImage* target) {
  CImNav clear(target);
  if (clear.IsValid() == 0) return kResultOutOfMemory;
  clear.Fill(0);
  if (index < 0) return RenderPaper(canvas, target);
  CLayerBase* layer = canvas->layerManager.GetLayer(index);
  // A group marker has no paint of its own: its channels stay clear.
  if (layer == nullptr || !IsPaintBearing(layer->layerType)) return kResultSuccess;
  if (GetProgramRenderer() == nullptr) return kResultCreateFailed;
  return canvas->RenderLayerAlone(index, target, Rect{0, 0, canvas->width, canvas->height});
}

// One channel of a rendered record, packed once: every row's PackBits into
// one block beside the rows' sizes, written packed when that is smaller than
// the raw rows, else raw.
class ChannelPacker {
 public:
  ResultCode Pack(CImNav& nav, int32_t channel) {
    nav_ = &nav;
    shift_ = kChannelShifts[channel];
    const int32_t w = nav.GetWidth();
    const int32_t h = nav.GetHeight();
    // Room for the packer's worst row: a row cut short would be written as
    // if whole, and read back short.
    const int64_t capacity = vCPsdIO::PackCapacity(w);
    if (capacity * h > INT32_MAX) return kResultOutOfMemory;
    if ((packed_.size < capacity * h && !packed_.SetSize(static_cast<int32_t>(capacity * h), 0)) ||
        (counts_.size < 2 * h && !counts_.SetSize(2 * h, 0)) || (row_.size < w && !row_.SetSize(w, 0))) {
      return kResultOutOfMemory;
    }
    used_ = 0;
    for (int32_t y = 0; y < h; ++y) {
      const int32_t n = vCPsdIO::PackChannelRow(nav.GetRow(y), w, shift_, packed_.data + used_,
                                                static_cast<int32_t>(capacity));
      counts_.data[2 * y] = static_cast<uint8_t>(n >> 8);
      counts_.data[2 * y + 1] = static_cast<uint8_t>(n);
      used_ += n;
    }
    return kResultSuccess;
  }
  // The compression word and the data, the length patched into the entry's field.
  ResultCode Write(vCStream& stream, vCPsdIO::CChannelEntry& entry) {
    const int32_t w = nav_->GetWidth();
    const int32_t h = nav_->GetHeight();
    const int64_t raw = static_cast<int64_t>(w) * h;
    const int64_t size = used_ + 2 * static_cast<int64_t>(h);
    const bool packed = size < raw;
    entry.dataLength = static_cast<uint32_t>((packed ? size : raw) + 2);
    BeWriter out(stream);
    const int64_t here = out.Position();
    out.Seek(entry.position);
    out.U32(entry.dataLength);
    out.Seek(here);
    out.U16(packed ? 1 : 0);
    if (packed) {
      out.Raw(counts_.data, 2 * h);
      out.Raw(packed_.data, static_cast<int32_t>(used_));
      return out.Code();
    }
    for (int32_t y = 0; y < h && out.Code() == kResultSuccess; ++y) {
      const CPixel* pixels = nav_->GetRow(y);
      for (int32_t x = 0; x < w; ++x) row_.data[x] = static_cast<uint8_t>(pixels[x] >> shift_);
      out.Raw(row_.data, w);
    }
    return out.Code();
  }

 private:
  static constexpr int32_t kChannelShifts[4] = {24, 16, 8, 0};  // transparency, red, green, blue
  CImNav* nav_ = nullptr;
  int32_t shift_ = 0;
  int64_t used_ = 0;
  CMemBlockT<uint8_t> packed_;
  CMemBlockT<uint8_t> counts_;
  CMemBlockT<uint8_t> row_;
};

}  // namespace

int32_t PsdPascalName(const vCString& name, uint8_t out[256]) {
  const vCString text = name.IsEmpty() ? vCString(u" ") : name;
  int32_t length = 0;
  char* narrow = text.ToNarrowAlloc(&length);
  // A longer name keeps its first 255 bytes; the Unicode name keeps it whole.
  length = narrow != nullptr ? std::min(length, 255) : 0;
  out[0] = static_cast<uint8_t>(length);
  if (length > 0) std::memcpy(out + 1, narrow, static_cast<size_t>(length));
  MemFree(narrow);
  int32_t total = 1 + length;
  while ((total & 3) != 0) out[total++] = 0;
  return total;
}

Vec2 PsdTextAnchor(const PsdTextGeometry& geometry, Point extent) {
  float x = -geometry.boxWidth / 2.0f;
  float y = -geometry.boxHeight / 2.0f;
  if (geometry.alignment == 2) {
    x += geometry.boxWidth;
  } else if (geometry.alignment == 1) {
    x += geometry.boxWidth * 0.5f;
  }
  y += geometry.verticalOffset;
  const float a = geometry.rotation * static_cast<float>(-2.0 * std::numbers::pi);
  const float turnedX = std::cos(a) * x - std::sin(a) * y;
  const float turnedY = std::sin(a) * x + std::cos(a) * y;
  return Vec2{geometry.point.x + turnedX + static_cast<float>(extent.x) / 2.0f,
              geometry.point.y + turnedY + static_cast<float>(extent.y) / 2.0f};
}

ResultCode WritePsdLayerRecord(vCStream& stream, int32_t index, CCanvas* canvas, vCPsdIO::CLayerRecord& record) {
  if (canvas == nullptr) return kResultBadParameter;
  if (index < 0) return WritePaperRecord(stream, canvas, record);
  CLayerBase* layer = canvas->layerManager.GetLayer(index);
  if (layer == nullptr) return kResultBadParameter;
  const uint32_t key = vCPsdIO::KeyFromLayerBlendMode(layer->blendMode);
  ResultCode code = WriteRecordHead(stream, canvas, record, key, OpacityByte(layer->opacity),
                                    layer->visible != 0 ? kFlagsVisible : kFlagsHidden);
  if (code != kResultSuccess) return code;
  record.name = layer->name.IsEmpty() ? vCString(u" ") : layer->name;
  vCMemFile extra;
  if (!extra.HasData()) return kResultOutOfMemory;
  {
    BeWriter out(extra);
    WriteNames(out, record.name);
    if (out.Code() != kResultSuccess) return out.Code();
  }
  if (layer->layerType == kLayerTypeText) {
    code = AppendTypeData(extra, layer, record);
    if (code != kResultSuccess) return code;
  }
  BeWriter out(extra);
  if (IsGroupMarker(layer->layerType)) {
    WriteBlockHeader(out, "lsct", 12);
    out.U32(static_cast<uint32_t>(layer->layerType));
    out.Raw("8BIM", 4);
    out.U32(key);
    record.sectionType = layer->layerType;
  }
  WriteFillOpacity(out);
  if (out.Code() != kResultSuccess) return out.Code();
  return WriteExtraData(stream, extra);
}

ResultCode WritePsdLayerChannels(vCStream& stream, int32_t index, CCanvas* canvas, vCPsdIO::CLayerRecord& record,
                                 CImage* scratch) {
  if (canvas == nullptr || scratch == nullptr || record.channels.count < 4) return kResultBadParameter;
  // A layer's channels are its paint, not its paint as the relief lights it:
  // lit, every trip through the file would light it again. The paper keeps
  // its look, which is all it has.
  const int32_t relief = canvas->reliefSwitch;
  if (index >= 0) canvas->reliefSwitch = 0;
  ResultCode code = RenderRecord(canvas, index, scratch);
  canvas->reliefSwitch = relief;
  if (code != kResultSuccess) return code;
  CImNav nav(scratch);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  ChannelPacker packer;
  for (int32_t k = 0; k < 4; ++k) {
    code = packer.Pack(nav, k);
    if (code == kResultSuccess) code = packer.Write(stream, record.channels.data[k]);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

namespace {

void FreeRecords(vCArray<vCPsdIO::CLayerRecord*>& records) {
  for (int32_t i = 0; i < records.count; ++i) delete records.data[i];
  records.Free();
}

ResultCode WriteResources(vCStream& stream, CCanvas* canvas) {
  float resolution = 75.0f;
  const ResultCode asked = canvas->SendToBackbone(kMessagePsdExportResolution, canvas,
                                                  ParamLow(ParamFromPointer(&resolution)),
                                                  ParamHigh(ParamFromPointer(&resolution)));
  if (asked != kResultSuccess && asked != kResultHandled) return asked;
  PsdResolutionRecord record;
  const double fixed = std::clamp(static_cast<double>(resolution) * 65536.0, 0.0, 4294967295.0);
  record.hRes = static_cast<uint32_t>(fixed);
  record.vRes = record.hRes;
  vCMemFile resources;
  if (!resources.HasData()) return kResultOutOfMemory;
  static constexpr uint32_t kIds[4] = {1005, 1037, 1034, 1036};
  for (uint32_t id : kIds) {
    const ResultCode code = vCPsdIO::WriteImageResource(resources, id, canvas->displayImage, record);
    if (code != kResultSuccess) return code;
  }
  BeWriter out(stream);
  out.U32(static_cast<uint32_t>(resources.GetLength()));
  out.Raw(resources.OwnedBlockData(), static_cast<int32_t>(resources.GetLength()));
  return out.Code();
}

// The layer records and their channels; the stream at the layer count.
ResultCode WriteLayers(vCStream& stream, CCanvas* canvas) {
  CLayerManager& manager = canvas->layerManager;
  const int32_t count = manager.GetLayerCount();
  const bool paper = ExportsPaper(canvas);
  BeWriter out(stream);
  out.U16(static_cast<uint16_t>(count + (paper ? 1 : 0)));
  if (out.Code() != kResultSuccess) return out.Code();

  vCArray<vCPsdIO::CLayerRecord*> records;
  if (records.SetCount(count) != kResultSuccess) return kResultOutOfMemory;
  for (int32_t i = 0; i < count; ++i) records.data[i] = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    records.data[i] = new vCPsdIO::CLayerRecord();
    if (records.data[i] == nullptr) {
      FreeRecords(records);
      return kResultOutOfMemory;
    }
  }
  vCPsdIO::CLayerRecord paperRecord;
  ResultCode code = paper ? WritePsdLayerRecord(stream, -1, canvas, paperRecord) : kResultSuccess;
  for (int32_t i = 0; i < count && code == kResultSuccess; ++i)
    code = WritePsdLayerRecord(stream, i, canvas, *records.data[i]);

  CImage scratch(canvas->width, canvas->height);
  if (code == kResultSuccess && !scratch.HasPixels()) code = kResultOutOfMemory;
  if (code == kResultSuccess && paper) code = WritePsdLayerChannels(stream, -1, canvas, paperRecord, &scratch);
  for (int32_t i = 0; i < count && code == kResultSuccess; ++i)
    code = WritePsdLayerChannels(stream, i, canvas, *records.data[i], &scratch);
  FreeRecords(records);
  return code;
}

// Red, green and blue planes of the composite, raw, and its transparency
// when any of it shows through (the paper off or thin): the header's
// channel count, at channels, then says 4 and the layer count, at layers,
// is made negative, as the format marks a merged image with transparency.
ResultCode WriteMergedImage(vCStream& stream, CCanvas* canvas, int64_t channels, int64_t layers) {
  ResultCode code = canvas->RenderLayerRect(kSelectionAllLayers, nullptr, nullptr);
  if (code != kResultSuccess) return code;
  CImNav nav(canvas->displayImage);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  const int32_t w = nav.GetWidth();
  bool transparent = false;
  for (int32_t y = 0; y < nav.GetHeight() && !transparent; ++y) {
    const CPixel* pixels = nav.GetRow(y);
    for (int32_t x = 0; x < w && !transparent; ++x) transparent = (pixels[x] >> 24) != 0xFF;
  }
  uint8_t* row = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(std::max(w, 1))));
  if (row == nullptr) return kResultOutOfMemory;
  BeWriter out(stream);
  if (transparent) {
    const int64_t end = out.Position();
    out.Seek(channels);
    out.U16(4);
    out.Seek(layers);
    const uint16_t count = static_cast<uint16_t>(canvas->layerManager.GetLayerCount() + (ExportsPaper(canvas) ? 1 : 0));
    out.U16(static_cast<uint16_t>(0x10000u - count));
    out.Seek(end);
  }
  out.U16(0);
  static constexpr int32_t kShifts[4] = {16, 8, 0, 24};
  for (int32_t plane = 0; plane < (transparent ? 4 : 3); ++plane) {
    const int32_t shift = kShifts[plane];
    for (int32_t y = 0; y < nav.GetHeight() && out.Code() == kResultSuccess; ++y) {
      const CPixel* pixels = nav.GetRow(y);
      for (int32_t x = 0; x < w; ++x) row[x] = static_cast<uint8_t>(pixels[x] >> shift);
      out.Raw(row, w);
    }
  }
  MemFree(row);
  return out.Code();
}

}  // namespace

ResultCode ExportPaintingAsPsd(vCStream& stream, CCanvas* canvas) {
  if (canvas == nullptr) return kResultBadParameter;
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  CImage* composite = canvas->displayImage;
  if (composite == nullptr || !composite->HasPixels()) return kResultOutOfMemory;
  // No reader takes a larger document, ours among them.
  if (canvas->width > vCPsdIO::kMaxSide || canvas->height > vCPsdIO::kMaxSide) return kResultBadParameter;
  if (GetProgramRenderer() == nullptr) return kResultCreateFailed;

  BeWriter out(stream);
  out.Raw("8BPS", 4);
  out.U16(1);
  out.Raw("\0\0\0\0\0\0", 6);
  const int64_t channels = out.Position();
  out.U16(3);
  out.U32(static_cast<uint32_t>(canvas->height));
  out.U32(static_cast<uint32_t>(canvas->width));
  out.U16(8);
  out.U16(3);
  out.U32(0);  // colour mode data
  if (out.Code() != kResultSuccess) return out.Code();
  ResultCode code = WriteResources(stream, canvas);
  if (code != kResultSuccess) return code;

  const int64_t section = out.Position();
  out.U32(0);
  const int64_t info = out.Position();
  out.U32(0);
  if (out.Code() != kResultSuccess) return out.Code();
  code = WriteLayers(stream, canvas);
  if (code != kResultSuccess) return code;
  out.PatchLength(info);
  out.U32(0);  // global layer mask information
  out.PatchLength(section);
  if (out.Code() != kResultSuccess) return out.Code();

  code = WriteMergedImage(stream, canvas, channels, info + 4);
  // The display shows the painting as the view does again.
  const ResultCode shown = canvas->RenderLayerRect(kSelectionWithCheckerboard, nullptr, nullptr);
  return code != kResultSuccess ? code : shown;
}
