// The paint layer's record: what painting files, the layer clipboard and the
// undo records hold of a paint layer.
//
//   layer record (GetRecordTag)
//     property record      0xFF003087  the paper and grain values, 56 bytes
//     document grain       0xFF003088  PNG
//     layer grain          0xFF003E09 (with the document paper) or 0xFF003088
//     plane count          0xFF003089  int32 5, then five plane chunks 0xFF00308A
//     perspective block    0xFF004803  48 bytes
//     layer offset         0xFF00330D  float pair
//     negative depth       0xFF003200  int32 1
//     effect records, then the subclass's own chunks
//   base property record (siblings of the layer record, not inside it)
#include <cmath>
#include <cstring>

#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "framework/core/mem_file.h"
#include "framework/core/progress.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// Written as the plane count and also the upper bound when reading: the fixed arrays in ReadPlanes
// have this many slots, so a larger stored count has to be refused there.
constexpr int32_t kPlaneCount = 5;
// Progress weights of the planes: colour, height, flag, gloss, metal.
constexpr int32_t kPlaneWeights[kPlaneCount] = {4, 2, 2, 1, 1};
// The property record's first ten values are required; older files end there.
constexpr int64_t kRequiredPropertyBytes = 40;

// Runs a write only while every earlier one succeeded.
class WriteChain {
 public:
  // Takes a callable that returns a ResultCode. Once one fails, the later ones are not called, so
  // Code() gives the first failure. ReadPropertyRecord chains its reads the same way.
  template <typename Write>
  WriteChain& Then(Write write) {
    if (code_ == kResultSuccess) code_ = write();
    return *this;
  }
  ResultCode Code() const { return code_; }

 private:
  ResultCode code_ = kResultSuccess;
};

// The document's paper, as the backbone answers it: the record travels as
// the message's second argument.
PaperSettings FetchDocumentPaper(vCCmdTarget* sender) {
  // The backbone fills this local record through the pointer, so the cast is only a means of
  // transport and the receiver has to treat the argument as PaperSettings. The message's result is
  // not looked at; an unanswered message leaves the record as constructed.
  PaperSettings paper;
  sender->SendToBackbone(kMessagePaperSettings, reinterpret_cast<vCCmdTarget*>(&paper), -1, -1);
  return paper;
}

// The bounding box of the mask's selected values (high byte below 0xFF);
// false when nothing is selected.
bool SelectedBounds(CImage16* mask, Rect* out) {
  if (mask == nullptr || mask->HasPixels() == 0) return false;
  CImNav16 nav(mask);
  if (nav.IsValid() == 0) return false;
  // The limits start inverted, so the first selected pixel sets all four of them.
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    const uint16_t* row = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      // Only the high byte decides: 0xFEFF is still selected, 0xFF00 is not.
      if ((row[x] & 0xFF00) >= 0xFF00) continue;
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
  }
  // maxX is still -1 when no pixel passed, and out is then left untouched. Otherwise right and
  // bottom become exclusive: a single selected pixel at (3, 5) gives {3, 5, 4, 6}.
  if (maxX < 0) return false;
  *out = Rect{minX, minY, maxX + 1, maxY + 1};
  return true;
}

// The perspective block as stored: the four corners (x, y floats), then the
// four words of the rectangle, little-endian.
constexpr int32_t kPerspectiveBytes = 48;

// Lowest byte first, whatever the machine's own byte order: 0x11223344 is stored as 44 33 22 11.
void StoreWord(uint8_t* out, uint32_t value) {
  for (int32_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a byte of 0x80 or
// more shifted by 24 would run into the sign bit.
uint32_t LoadWord(const uint8_t* in) {
  return uint32_t{in[0]} | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16) | (uint32_t{in[3]} << 24);
}

// Corner i takes bytes 8i to 8i + 7, x before y, and rectangle word i starts at 32 + 4i. The last
// word starts at 44 and so ends exactly at the 48 bytes of the block. DecodePerspective has to
// keep the same layout.
void EncodePerspective(const PerspectiveBlock& block, uint8_t out[kPerspectiveBytes]) {
  for (int32_t i = 0; i < 4; ++i) {
    uint32_t x = 0;
    uint32_t y = 0;
    // Copies the float's bits without converting the value, so what is read back is bit for bit
    // what was written.
    std::memcpy(&x, &block.corners[i].x, 4);
    std::memcpy(&y, &block.corners[i].y, 4);
    StoreWord(out + 8 * i, x);
    StoreWord(out + 8 * i + 4, y);
  }
  for (int32_t i = 0; i < 4; ++i) StoreWord(out + 32 + 4 * i, static_cast<uint32_t>(block.rect[i]));
}

// The inverse of EncodePerspective. It reads all 48 bytes without a length check, so the caller
// makes sure they are there, as ReadChunk does. The coordinates are not range-checked.
PerspectiveBlock DecodePerspective(const uint8_t in[kPerspectiveBytes]) {
  PerspectiveBlock block;
  for (int32_t i = 0; i < 4; ++i) {
    const uint32_t x = LoadWord(in + 8 * i);
    const uint32_t y = LoadWord(in + 8 * i + 4);
    std::memcpy(&block.corners[i].x, &x, 4);
    std::memcpy(&block.corners[i].y, &y, 4);
  }
  for (int32_t i = 0; i < 4; ++i) block.rect[i] = static_cast<int32_t>(LoadWord(in + 32 + 4 * i));
  return block;
}

// The setting is not linear in size, so it is turned into a factor, scaled and turned back. The
// factor has a floor of 0.5: a curve value of 0.8 at a load scale of 0.5 gives 0.4, which is
// raised to 0.5 before the inverse curve.
float ScaleSettingForLoad(float setting) {
  float factor = QuadraticScaleCurve(setting) * GetPaintingLoadScale();
  if (factor < 0.5f) factor = 0.5f;
  return InverseQuadraticScaleCurve(factor);
}

// Keeps the layer resident for a write and restores its paging on every path.
class ResidentForWrite {
 public:
  // Notes the paging state at construction, so the object has to be made before PageIn is called.
  // Made afterwards, it would find the layer resident and leave a hidden layer in memory.
  explicit ResidentForWrite(CLayer* layer) : layer_(layer), wasResident_(layer->IsResident()) {}
  ~ResidentForWrite() {
    // Runs after the writer's result is settled; the result of paging out is dropped.
    if (wasResident_ == 0) layer_->PageOut();
  }
  // A copy would page the layer out a second time, possibly while the first is still writing.
  ResidentForWrite(const ResidentForWrite&) = delete;
  ResidentForWrite& operator=(const ResidentForWrite&) = delete;

 private:
  CLayer* layer_;
  int32_t wasResident_;
};

}  // namespace

// Ten 4-byte values (40 bytes), then depth and scale (8) and the offset pair (8) make the 56
// bytes. Without the document paper, the paper's depth and scale slots carry the layer's own grain
// values and the other paper slots are 0. ReadPropertyRecord reads in this same order, so the two
// must change together.
ResultCode CLayer::WritePaintProperties(vCStream* stream, int32_t absoluteDepth, int32_t withDocumentPaper) {
  if (stream == nullptr) return kResultBadParameter;
  // WriteRecord asks for the absolute depth and files the sign in a chunk of its own; WriteVariant
  // keeps the sign here. A depth of -0.5 goes out as 0.5 in the first case and as -0.5 in the
  // second.
  const float ownDepth = absoluteDepth != 0 ? std::fabs(grainDepth) : grainDepth;
  PaperSettings paper;
  if (withDocumentPaper != 0) paper = FetchDocumentPaper(this);
  const bool document = withDocumentPaper != 0;
  const float paperDepth = absoluteDepth != 0 ? std::fabs(paper.depth) : paper.depth;
  WriteChain chain;
  // The colour keeps its bits through the cast to int32, and ReadPropertyRecord casts it back. The
  // paper's opacity is brought from 0..255 to 0..1 further down: 51 is written as 0.2.
  chain.Then([&] { return stream->WriteInt32(document ? static_cast<int32_t>(paper.colour) : 0); })
      .Then([&] { return stream->WriteFloat(document ? paper.shine : 0.0f); })
      .Then([&] { return stream->WriteFloat(document ? paperDepth : ownDepth); })
      .Then([&] { return stream->WriteFloat(document ? paper.reflect : 0.0f); })
      .Then([&] { return stream->WriteFloat(document ? paper.scale : grainScale); })
      .Then([&] { return stream->WriteFloat(0.0f); })
      .Then([&] { return stream->WriteFloat(opacity); })
      .Then([&] { return stream->WriteFloat(document ? static_cast<float>(paper.opacity) / 255.0f : 0.0f); })
      .Then([&] { return stream->WriteInt32(visible); })
      .Then([&] { return stream->WriteInt32(document ? 1 : 0); })
      .Then([&] { return stream->WriteFloat(ownDepth); })
      .Then([&] { return stream->WriteFloat(grainScale); })
      .Then([&] { return stream->WriteFloatPair(grainOffset); });
  return chain.Code();
}

ResultCode CLayer::Write(vCStream* stream, int32_t, int32_t withDocumentPaper, CImage16* mask16, int32_t skipLockFlags,
                         vCProgress* progress) {
  if (stream == nullptr) return kResultBadParameter;
  const ResidentForWrite residency(this);
  ResultCode code = PageIn();
  if (code != kResultSuccess) return code;
  code = WriteRecord(stream, withDocumentPaper, mask16, progress, 0);
  if (code != kResultSuccess) return code;
  // WriteRecord has closed its chunk by now, which is what makes the base properties siblings of
  // the layer record.
  return WriteProperties(stream, 0, skipLockFlags);
}

ResultCode CLayer::WriteRasterCopy(vCStream* stream, int32_t, int32_t withDocumentPaper, vCProgress* progress) {
  // Tested before the stream, so a plain paint layer succeeds with nothing written even for a null
  // stream. Its planes are already part of what Write puts out.
  if (layerType == kLayerTypePaint) return kResultSuccess;
  if (stream == nullptr) return kResultBadParameter;
  const ResidentForWrite residency(this);
  ResultCode code = PageIn();
  if (code != kResultSuccess) return code;
  code = WriteChunkInt32(stream, kTagRasterCopyMarker, 1);
  if (code != kResultSuccess) return code;
  code = WriteRecord(stream, withDocumentPaper, nullptr, progress, 1);
  if (code != kResultSuccess) return code;
  return WriteProperties(stream, 0, 0);
}

// Builds the whole layer chunk between BeginChunk and EndChunk. A raster copy is filed under the
// paint layer's tag whatever the class, ignores selections, and leaves out the perspective block,
// the effects and the subclass chunks.
ResultCode CLayer::WriteRecord(vCStream* stream, int32_t withDocumentPaper, CImage16* mask16, vCProgress* progress,
                               int32_t rasterCopy) {
  // The values are gathered in memory first, because WriteChunkBytes needs their length together
  // with the bytes.
  vCMemFile properties;
  ResultCode code = WritePaintProperties(&properties, 1, withDocumentPaper);
  if (code != kResultSuccess) return code;

  int64_t start = 0;
  code = BeginChunk(stream, rasterCopy != 0 ? kTagPaintLayerRecord : GetRecordTag(), &start);
  if (code != kResultSuccess) return code;
  const CMemBlock* block = properties.GetBlock();
  code = WriteChunkBytes(stream, kTagPaintPropertyRecord, block != nullptr ? block->data : nullptr,
                         static_cast<int32_t>(properties.GetLength()));
  if (code != kResultSuccess) return code;

  const vCString png(u"PNG");
  if (withDocumentPaper != 0) {
    PaperSettings paper = FetchDocumentPaper(this);
    if (paper.grainImage != nullptr) {
      code = WriteChunkImage(stream, kTagDocumentGrain, paper.grainImage, png);
      if (code != kResultSuccess) return code;
    }
  }
  // A raster copy with the document paper carries only the document's grain.
  if (grainImage != nullptr && !(rasterCopy != 0 && withDocumentPaper != 0)) {
    // With the document paper, the document's grain already uses kTagDocumentGrain, so the layer's
    // goes under its own tag. It follows the document's on purpose: the reader passes both tags to
    // ReadGrainChunk, and the later image replaces the earlier.
    code = WriteChunkImage(stream, withDocumentPaper != 0 ? kTagLayerGrain : kTagDocumentGrain, grainImage, png);
    if (code != kResultSuccess) return code;
  }

  // The whole layer unless a selection narrows it; the layer offset below is worked out from this
  // area.
  Rect area{0, 0, GetWidth(), GetHeight()};
  CImNav16* maskNav = nullptr;
  Rect selected;
  if (rasterCopy == 0 && SelectedBounds(mask16, &selected)) {
    area = selected;
    maskNav = new CImNav16(mask16, &area);
    if (maskNav == nullptr) return kResultOutOfMemory;
  }
  struct NavHolder {
    // Frees the navigator on each return below; a null one is fine to delete.
    CImNav16* nav;
    ~NavHolder() { delete nav; }
  } holder{maskNav};

  // The short circuit matters, since ReleaseEmptyTiles also changes the map: it is called only for
  // a plain paint layer outside a raster copy. A non-zero answer leaves out the plane count, the
  // planes and the perspective block together.
  const bool planes = rasterCopy != 0 || (layerType == kLayerTypePaint && cells.ReleaseEmptyTiles() == 0);
  if (planes) {
    code = WriteChunkInt32(stream, kTagPlaneCount, kPlaneCount);
    uint64_t sizes[kPlaneCount] = {};
    int32_t runLength[kPlaneCount] = {};
    // Fills sizes and runLength, which WritePlanes then takes, so it has to come first and with
    // the same mask navigator.
    if (code == kResultSuccess) cells.EstimatePlaneSizes(maskNav, kPlaneCount, sizes, runLength);
    if (code == kResultSuccess) code = cells.WritePlanes(stream, maskNav, kPlaneCount, sizes, runLength, kTagPlane);
    // Progress moves only once all planes are written, by 10 units in total.
    for (int32_t kind = 0; kind < kPlaneCount && code == kResultSuccess; ++kind) {
      if (progress != nullptr) progress->Advance(kPlaneWeights[kind]);
    }
    if (code != kResultSuccess) return code;
    if (rasterCopy == 0) {
      PerspectiveBlock perspective;
      // The block is optional: without a front document's services, or when they give no plane for
      // this layer, the record simply lacks it.
      CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
      if (services != nullptr && services->FillPerspectivePlane(this, maskNav, &perspective) != 0) {
        uint8_t stored[kPerspectiveBytes];
        EncodePerspective(perspective, stored);
        code = WriteChunkBytes(stream, kTagPerspectiveBlock, stored, kPerspectiveBytes);
        if (code != kResultSuccess) return code;
      }
    }
  }
  if (layerType == kLayerTypePaint || rasterCopy != 0) {
    Vec2 offset;
    if (rasterCopy == 0) {
      // The distance from the layer's centre to the area's centre. In a 100 x 80 layer with the
      // selection {10, 20, 50, 60}, the area's centre is (30, 40) and the layer's (50, 40), so the
      // offset is (-20, 0). An unselected write gives (0, 0).
      offset.x = static_cast<float>(area.left + area.right) * 0.5f - static_cast<float>(GetWidth()) * 0.5f;
      offset.y = static_cast<float>(area.top + area.bottom) * 0.5f - static_cast<float>(GetHeight()) * 0.5f;
    }
    code = WriteChunkFloatPair(stream, kTagLayerOffset, offset.x, offset.y);
    if (code != kResultSuccess) return code;
  }
  // The property record above carries only the absolute depth. This chunk has to come after it,
  // because reading that record sets grainDepth anew.
  if (grainDepth < 0.0f) {
    code = WriteChunkInt32(stream, kTagNegativeDepth, 1);
    if (code != kResultSuccess) return code;
  }
  if (rasterCopy == 0) {
    code = effects.WriteRecords(stream);
    if (code != kResultSuccess) return code;
    code = WriteExtraChunks(stream, maskNav);
    if (code != kResultSuccess) return code;
  }
  return EndChunk(stream, start);
}

// A light record of the layer's values without planes, effects or the document paper. The grain
// goes in as the address of its image instead of its pixels, so it means something only within the
// running program.
ResultCode CLayer::WriteVariant(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  vCMemFile properties;
  ResultCode code = WritePaintProperties(&properties, 0, 0);
  if (code != kResultSuccess) return code;
  const CMemBlock* block = properties.GetBlock();
  code = WriteChunkBytes(stream, kTagPaintPropertyRecord, block != nullptr ? block->data : nullptr,
                         static_cast<int32_t>(properties.GetLength()));
  if (code != kResultSuccess) return code;
  // Only ever compared with the images that are alive when it is read back.
  code = WriteChunkInt64(stream, kTagGrainAddress, static_cast<int64_t>(reinterpret_cast<intptr_t>(grainImage)));
  if (code != kResultSuccess) return code;
  return WriteProperties(stream, 1, 0);
}

// ---- reading ----

ResultCode CLayer::ReadChunk(vCStream* stream, uint32_t tag, int64_t* size, vCProgress* progress) {
  // size is also an output: ReadPlanes enlarges it to cover the plane chunks it consumes. Cases
  // that return success without reading their bytes rely on the caller moving on by this size.
  switch (tag) {
    case kTagPaintPropertyRecord: return ReadPropertyRecord(stream, *size);
    case kTagDocumentGrain: {
      const PaintingReadPosition reading = GetPaintingReadPosition();
      // In current painting files the bottom layer's copy is the document's
      // grain, which the painting reader takes from the paper chunk.
      if (reading.layerIndex == 0 && reading.fileVersion >= kPaintingVersionCurrent) return kResultSuccess;
      return ReadGrainChunk(stream, *size);
    }
    case kTagLayerGrain: return ReadGrainChunk(stream, *size);
    case kTagPlaneCount: return ReadPlanes(stream, size, progress);
    case kTagNegativeDepth: {
      if (*size < 4) return kResultFileReadWriteError;
      int32_t flag = 0;
      const ResultCode code = stream->ReadInt32(flag);
      if (code != kResultSuccess) return code;
      // Taking the absolute value first keeps the depth negative if it already was.
      if (flag != 0) grainDepth = -std::fabs(grainDepth);
      return kResultSuccess;
    }
    case kTagGrainAddress: {
      if (*size < 8) return kResultFileReadWriteError;
      int64_t address = 0;
      const ResultCode code = stream->ReadInt64(address);
      if (code != kResultSuccess) return code;
      if (address == 0) return kResultSuccess;
      // The address is the backbone's to compare with the images it holds;
      // nothing here looks behind it before the backbone has answered.
      int32_t live = 0;
      auto* image = reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(address));
      // The address of live travels as two halves in the low and high parameters. It starts at 0,
      // so an image counts as live only when the message succeeds and the backbone has set it.
      const ResultCode asked = SendToBackbone(kMessageIsLiveGrainImage, image, ParamLow(ParamFromPointer(&live)),
                                              ParamHigh(ParamFromPointer(&live)));
      // SetGrainImage makes a copy, so the layer does not come to share the image with its holder.
      if (asked == kResultSuccess && live != 0) return SetGrainImage(reinterpret_cast<CImage8*>(image));
      return kResultSuccess;
    }
    case kTagLayerOffset: {
      Vec2 pair;
      // A short or unreadable offset falls back to the default pair and does not fail the load.
      if (*size < 8 || stream->ReadFloatPair(pair) != kResultSuccess) pair = Vec2{};
      storedOffset = pair;
      return kResultSuccess;
    }
    case kTagPerspectiveBlock: {
      // A block that is too short or cannot be read is passed over. storedBlockPresent is set only
      // after all 48 bytes were decoded, so storedBlock holds a read block whenever this method
      // sets the flag.
      if (*size < kPerspectiveBytes) return kResultSuccess;
      uint8_t stored[kPerspectiveBytes];
      if (stream->ReadRaw(stored, kPerspectiveBytes) == kResultSuccess) {
        storedBlock = DecodePerspective(stored);
        storedBlockPresent = 1;
      }
      return kResultSuccess;
    }
    case kTagLayerEffects: return effects.ReadRecord(stream, *size);
    default: return CLayerBase::ReadChunk(stream, tag, size, progress);
  }
}

// Opacity, visibility and colour are read into locals, so a failed read leaves the layer's own
// values alone. The paper values go straight into storedPaper, which is reset first so that
// nothing of an earlier record remains.
ResultCode CLayer::ReadPropertyRecord(vCStream* stream, int64_t size) {
  storedPaper = StoredPaper{};
  if (size < kRequiredPropertyBytes) return kResultFileReadWriteError;
  int32_t colour = 0;
  float ignored = 0.0f;
  float readOpacity = 0.0f;
  int32_t readVisible = 0;
  int32_t flag = 0;
  WriteChain chain;
  chain.Then([&] { return stream->ReadInt32(colour); })
      .Then([&] { return stream->ReadFloat(storedPaper.shine); })
      .Then([&] { return stream->ReadFloat(storedPaper.depth); })
      .Then([&] { return stream->ReadFloat(storedPaper.reflect); })
      .Then([&] { return stream->ReadFloat(storedPaper.scale); })
      .Then([&] { return stream->ReadFloat(ignored); })
      .Then([&] { return stream->ReadFloat(readOpacity); })
      .Then([&] { return stream->ReadFloat(storedPaper.opacity); })
      .Then([&] { return stream->ReadInt32(readVisible); })
      .Then([&] { return stream->ReadInt32(flag); });
  if (chain.Code() != kResultSuccess) return chain.Code();
  storedPaper.colour = static_cast<uint32_t>(colour);
  // Clamps to 0..1, and the form of the test also turns a NaN into 0, since NaN >= 0 is false.
  opacity = readOpacity >= 0.0f ? (readOpacity > 1.0f ? 1.0f : readOpacity) : 0.0f;
  visible = readVisible != 0 ? 1 : 0;

  // Older files end here: their layers keep the grain they were given.
  int64_t left = size - kRequiredPropertyBytes;
  // A size of 40 leaves 0 and skips both parts, 48 brings depth and scale, 56 brings the offset
  // pair as well.
  if (left >= 8) {
    float depth = 0.0f;
    float scale = 0.0f;
    ResultCode code = stream->ReadFloat(depth);
    if (code == kResultSuccess) code = stream->ReadFloat(scale);
    if (code != kResultSuccess) return code;
    // Assigned only once both values have been read, so a failure between them does not leave a
    // new depth beside the old scale.
    grainDepth = depth;
    grainScale = ScaleSettingForLoad(scale);
    left -= 8;
    if (left >= 8) {
      Vec2 offset;
      code = stream->ReadFloatPair(offset);
      if (code != kResultSuccess) return code;
      const float loadScale = GetPaintingLoadScale();
      // The offset is a distance and scales directly: at a load scale of 0.5, (40, -10) becomes
      // (20, -5). The flag set next keeps the grain from being centred over it, both below and in
      // ReadGrainChunk.
      grainOffset = Vec2{offset.x * loadScale, offset.y * loadScale};
      storedOffsetPresent = 1;
    }
  }
  // Marks the whole cell area stale, so the thumbnail is rendered again with the new values.
  previewDirty = cells.GetBounds();
  if (storedOffsetPresent == 0) UpdateGrainOffset();
  return kResultSuccess;
}

ResultCode CLayer::ReadGrainChunk(vCStream* stream, int64_t size) {
  // A grain that cannot be read is left out; the layer keeps its grain.
  if (size <= 0 || size > INT32_MAX) return kResultSuccess;
  vCMemFile bytes;
  // The decoder works on a copy of just this chunk, so it cannot run on into the next one.
  // Comparing the lengths catches a stream that ended early.
  if (bytes.CopyFrom(*stream, stream->GetPosition(), size) != kResultSuccess || bytes.GetLength() != size) {
    return kResultSuccess;
  }
  bytes.Rewind();
  auto* image = new CImage8();
  if (image == nullptr) return kResultSuccess;
  if (LoadImageFromStream(&bytes, image, nullptr) == kResultSuccess && image->HasPixels() != 0) {
    SetGrainImage(image);
    if (storedOffsetPresent == 0) UpdateGrainOffset();
  }
  // Released here whether or not it was decoded, because SetGrainImage took its own copy.
  image->destroy(1);
  return kResultSuccess;
}

// Plane 0 is read by itself, the rest in one pass if the cells accept that, otherwise one at a
// time. Both ways advance next and *size by each chunk's header and stated size, which keeps the
// caller's walk in step.
ResultCode CLayer::ReadPlanes(vCStream* stream, int64_t* size, vCProgress* progress) {
  if (*size < 4) return kResultFileReadWriteError;
  int32_t count = 0;
  ResultCode code = stream->ReadInt32(count);
  if (code != kResultSuccess) return code;
  // A count of 0 is accepted: no plane is read, and the size and preview are still refreshed at
  // the end.
  if (count < 0 || count > kPlaneCount) return kResultFileReadWriteError;
  previewDirty = cells.GetBounds();
  // The planes follow the count chunk as chunks of their own; the count
  // chunk's size grows by each of them so that the walk goes on after the last.
  int64_t next = stream->GetPosition() + (*size - 4);
  const int64_t length = stream->GetLength();
  // The chunk header at `at`: its plane's size, checked against the stream.
  auto planeChunk = [&](int64_t at, int64_t* planeSize) -> ResultCode {
    ResultCode read = stream->Seek(at);
    if (read != kResultSuccess) return read;
    // Has to precede the size test below, whose right side would otherwise be negative. That test
    // subtracts instead of adding to planeSize, so a huge stored size cannot overflow: with 100
    // bytes left behind the header, 101 is refused.
    if (length - at < kChunkHeaderSize) return kResultFileReadWriteError;
    uint32_t tag = 0;
    read = stream->ReadUInt32(tag);
    if (read == kResultSuccess) read = stream->ReadInt64(*planeSize);
    if (read != kResultSuccess) return read;
    if (tag != kTagPlane || *planeSize < 0 || *planeSize > length - at - kChunkHeaderSize) {
      return kResultFileReadWriteError;
    }
    // On success the stream stands just behind the header, where ReadPlane expects the plane's
    // data.
    return kResultSuccess;
  };
  for (int32_t kind = 0; kind < count; ++kind) {
    int64_t planeSize = 0;
    code = planeChunk(next, &planeSize);
    if (code != kResultSuccess) return code;
    if (kind == 1) {
      // The planes after the colours all go into the cells' second words: one
      // walk over the cells takes them together when they have the map's size.
      int64_t starts[kPlaneCount] = {};
      int64_t sizes[kPlaneCount] = {};
      int64_t ends[kPlaneCount] = {};
      int64_t at = next;
      for (int32_t k = kind; k < count; ++k) {
        // The first plane's size is already known from the call above; the others' headers are
        // checked here, so every start and size is valid before any cell is changed by the joint
        // pass.
        if (k > kind) code = planeChunk(at, &sizes[k]);
        if (code != kResultSuccess) return code;
        if (k == kind) sizes[k] = planeSize;
        starts[k] = at + kChunkHeaderSize;
        at += kChunkHeaderSize + sizes[k];
      }
      int32_t together = 0;
      code = cells.ReadPlanesTogether(stream, kind, count - kind, starts + kind, ends + kind, &together);
      if (code != kResultSuccess) return code;
      if (together != 0) {
        for (int32_t k = kind; k < count; ++k) {
          // A plane must end where its chunk says.
          if (ends[k] > starts[k] + sizes[k]) return kResultFileReadWriteError;
          *size += kChunkHeaderSize + sizes[k];
        }
        // at already lies behind the last plane, so the loop has nothing left to read.
        next = at;
        if (progress != nullptr && length > 0) {
          progress->Report(static_cast<float>(static_cast<double>(next) / static_cast<double>(length)));
        }
        break;
      }
      // The header scan and the joint attempt moved the stream. Reading the header again puts it
      // back at this plane's data; the later planes then come through the loop singly.
      code = planeChunk(next, &planeSize);
      if (code != kResultSuccess) return code;
    }
    code = cells.ReadPlane(stream, kind);
    if (code != kResultSuccess) return code;
    // A plane must end where its chunk says.
    if (stream->GetPosition() > next + kChunkHeaderSize + planeSize) return kResultFileReadWriteError;
    // Advances by the chunk's stated size, not the stream position, so bytes a plane left unread
    // are skipped.
    next += kChunkHeaderSize + planeSize;
    *size += kChunkHeaderSize + planeSize;
    if (progress != nullptr && length > 0) {
      progress->Report(static_cast<float>(static_cast<double>(next) / static_cast<double>(length)));
    }
  }
  // Taken after the planes, which may come in another size than the map had before.
  width = GetWidth();
  height = GetHeight();
  Point extent;
  return RenderPreviewRect(cells.GetBounds(), *GetExtent(&extent), nullptr, nullptr);
}
