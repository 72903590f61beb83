/*
 * Holds what all layers share: size and properties, their tagged record in a stream, and the steps
 * that merge a group. Layers without pixels of their own get neutral defaults for most operations.
 * Properties are written as chunks inside a container chunk and read back by a walk that skips
 * tags it does not know. In a merge the group's closing marker comes first and redirects the
 * output into a buffer kept by the opening marker; the opening marker's later step restores the
 * output and blends the buffer onto it. Those buffers and saved pointers are reached under the
 * layer's lock.
 */
#include "app/layers/layer_base.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "app/cells/paint_cell_nav.h"
#include "framework/core/progress.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/gamma_tables.h"

namespace {

std::atomic<int32_t> nextUniqueId{0};

// Stream operations stop at the first failure, whose code is kept.
struct FirstFailure {
  ResultCode code = kResultSuccess;
  // The argument is evaluated before this call, so the functor cannot stop a write by itself.
  // Callers test code first to keep later writes from running.
  void operator()(ResultCode result) {
    if (code == kResultSuccess) code = result;
  }
};

// The group's buffered pixel p with its alpha scaled by k (0..256): the top
// byte of (p >> 8) x k.
CPixel ScaleAlpha(CPixel p, uint32_t k) {
  // The largest product, 0xFFFFFF x 256 = 0xFFFFFF00, still fits in 32 bits. For p = 0xFF000000, k
  // = 256 keeps alpha 255 and k = 128 gives 127.
  const uint32_t alpha = ((p >> 8) * k) >> 24;
  return (p & 0x00FFFFFFu) | (alpha << 24);
}

uint32_t GroupOpacityWeight(float opacity, float factor) {
  // Opacity 0.5 inside a factor of 0.5 gives 64. Products that round to 0 make the group
  // invisible, and anything over 256 is capped so that ScaleAlpha cannot overflow.
  const long k = std::lround(static_cast<double>(opacity) * 256.0 * static_cast<double>(factor));
  if (k <= 0) return 0;
  return k > 256 ? 256u : static_cast<uint32_t>(k);
}

}  // namespace

// fetch_add returns the value before the increment, so the first layer gets 0 and layers created
// on different threads get different ids.
CLayerBase::CLayerBase() { uniqueId = nextUniqueId.fetch_add(1); }

CLayerBase::~CLayerBase() {
  FreeGroupRowBuffers();
  name.Free();
}

// Reserves nothing: another layer created in the meantime takes this id.
int32_t CLayerBase::PeekNextUniqueId() { return nextUniqueId.load(); }

int32_t CLayerBase::IsPaintLayer(const CLayerBase* layer) {
  return layer != nullptr && IsPaintBearing(layer->layerType) ? 1 : 0;
}

ResultCode CLayerBase::SetSizeFromPair(const CanvasResizeRecord& record) {
  return SetSize(record.newWidth, record.newHeight);
}

// Both directions of a quarter turn swap width and height, so the argument is not needed here.
ResultCode CLayerBase::Rotate90(int32_t) { return SetSize(height, width); }
ResultCode CLayerBase::Flip() { return kResultSuccess; }
int32_t CLayerBase::IsEmpty() { return 1; }
int32_t CLayerBase::GetWidth() const { return width; }
int32_t CLayerBase::GetHeight() const { return height; }

Point* CLayerBase::GetExtent(Point* out) const {
  out->x = GetWidth();
  out->y = GetHeight();
  return out;
}

ResultCode CLayerBase::SetSize(int32_t newWidth, int32_t newHeight) {
  width = newWidth;
  height = newHeight;
  return kResultSuccess;
}

ResultCode CLayerBase::ResizeImage(int32_t, int32_t) { return kResultSuccess; }

ResultCode CLayerBase::CopyFrom(CLayerBase* other) {
  // Properties move only between layers of the same type. The size is set before anything else, so
  // a failure there leaves the remaining properties as they were.
  if (other == nullptr || other->layerType != layerType) return kResultBadParameter;
  const ResultCode sized = SetSize(other->GetWidth(), other->GetHeight());
  if (sized != kResultSuccess) return sized;
  // Name, unique id and the place in the group hierarchy are not copied; the target keeps its own.
  opacity = other->opacity;
  visible = other->visible;
  blendMode = other->blendMode;
  bumpBlendMode = other->bumpBlendMode;
  preserveTransparency = other->preserveTransparency;
  extraFlag = other->extraFlag;
  preservePixels = other->preservePixels;
  preservePosition = other->preservePosition;
  lockAll = other->lockAll;
  return kResultSuccess;
}

ResultCode CLayerBase::BeginTransformAt(Vec2) { return kResultHandled; }
ResultCode CLayerBase::HitTest(Vec2) { return kResultHandled; }
void CLayerBase::AdjustForCanvasResize(const CanvasResizeRecord&, Point) {}

ResultCode CLayerBase::Write(vCStream* stream, int32_t, int32_t, CImage16*, int32_t skipLockFlags, vCProgress*) {
  return WriteProperties(stream, 0, skipLockFlags);
}

// Pads the name and includes the lock flags, unlike Write, which never pads and lets its caller
// leave the flags out.
ResultCode CLayerBase::WriteVariant(vCStream* stream) { return WriteProperties(stream, 1, 0); }
ResultCode CLayerBase::WriteRasterCopy(vCStream*, int32_t, int32_t, vCProgress*) { return kResultSuccess; }
ResultCode CLayerBase::BeginTransform() { return kResultSuccess; }
void CLayerBase::CapturePerspectivePlane() {}
ResultCode CLayerBase::PageOut() { return kResultSuccess; }
ResultCode CLayerBase::PageIn() { return kResultSuccess; }
// Matches the empty PageOut and PageIn above: with no pixels to move out, the base layer counts as
// resident.
int32_t CLayerBase::IsResident() { return 1; }
ResultCode CLayerBase::UpdateEffects(const Rect&, CLayerManagerCanvas*) { return kResultSuccess; }
void CLayerBase::SetCanvas(CLayerManagerCanvas*) {}

ResultCode CLayerBase::SendLockedNotice() { return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0); }

// ---- the property record ----

ResultCode CLayerBase::WriteProperties(vCStream* stream, int32_t pad, int32_t skipLocks) {
  if (stream == nullptr) return kResultBadParameter;
  // Shortens the layer's own name, not just the written copy. The padding size below relies on
  // this to stay at zero or more.
  if (name.GetLength() > kMaxLayerNameLength) name = name.Left(kMaxLayerNameLength);
  // The outer tag depends on the layer type, but ReadProperties treats all three as plain
  // containers.
  uint32_t outer = kTagPaintProperties;
  if (IsGroupMarker(layerType)) {
    outer = kTagGroupProperties;
  } else if (layerType == kLayerTypeText || layerType == kLayerTypeSticker) {
    outer = kTagExtraProperties;
  }
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, outer, &start);
  if (code != kResultSuccess) return code;
  FirstFailure failure;
  failure(WriteChunkString(stream, kTagLayerName, name));
  if (pad != 0 && failure.code == kResultSuccess) {
    // Undo records keep every name in the same room, so a rename can be
    // patched in place.
    static const uint16_t zeros[kMaxLayerNameLength] = {};
    // Two bytes for each unused character, so name and padding together take the same room
    // whatever the name's length. Readers pass over this chunk as an unknown tag.
    failure(WriteChunkBytes(stream, kTagNamePadding, zeros, (kMaxLayerNameLength - name.GetLength()) * 2));
  }
  if (failure.code == kResultSuccess) failure(WriteChunkInt32(stream, kTagBlendMode, blendMode));
  if (failure.code == kResultSuccess) failure(WriteChunkInt32(stream, kTagBumpBlendMode, bumpBlendMode));
  if (failure.code == kResultSuccess) failure(WriteChunkInt32(stream, kTagVisible, visible));
  if (failure.code == kResultSuccess) failure(WriteChunkFloat(stream, kTagOpacity, opacity));
  if (failure.code == kResultSuccess) failure(WriteChunkInt32(stream, kTagLayerType, layerType));
  // When the flags are left out, reading the record leaves those five fields at whatever the layer
  // already had.
  if (skipLocks == 0) {
    if (failure.code == kResultSuccess) failure(WriteChunkInt32(stream, kTagPreserveTransparency, preserveTransparency));
    if (failure.code == kResultSuccess) failure(WriteChunkInt32(stream, kTagExtraFlag, extraFlag));
    if (failure.code == kResultSuccess) failure(WriteChunkInt32(stream, kTagPreservePixels, preservePixels));
    if (failure.code == kResultSuccess) failure(WriteChunkInt32(stream, kTagPreservePosition, preservePosition));
    if (failure.code == kResultSuccess) failure(WriteChunkInt32(stream, kTagLockAll, lockAll));
  }
  if (failure.code != kResultSuccess) return failure.code;
  return EndChunk(stream, start);
}

ResultCode CLayerBase::ReadProperties(vCStream* stream, int64_t payloadSize, vCProgress* progress) {
  if (stream == nullptr) return kResultBadParameter;
  const int64_t length = stream->GetLength();
  // A record without a blend mode chunk means normal blending. Opacity, visibility and the locks
  // are not reset and keep their values if their chunks are absent.
  blendMode = kLayerBlendNormal;
  storedOffset = Vec2{};
  storedOffsetPresent = 0;
  storedBlockPresent = 0;
  if (stream->IsAtEnd() != 0) return kResultSuccess;
  int64_t consumed = 0;
  // The budget counts headers as well as payloads. A container adds only its header, and its
  // children are counted as the walk reaches them, so no byte counts twice.
  while (consumed < payloadSize) {
    const int64_t position = stream->GetPosition();
    // A header cut short is a truncated record, not a chunk of garbage.
    if (length - position < kChunkHeaderSize) return kResultFileReadWriteError;
    uint32_t tag = 0;
    int64_t size = 0;
    ResultCode code = stream->ReadUInt32(tag);
    if (code == kResultSuccess) code = stream->ReadInt64(size);
    if (code != kResultSuccess) return code;
    // A chunk must fit in what the stream still holds after its header.
    if (size < 0 || size > length - position - kChunkHeaderSize) return kResultInvalidFile;
    switch (tag) {
      case kTagPaintProperties:
      case kTagPaintLayerRecord:
      case kTagStickerLayerRecord:
      case kTagExtraProperties:
      case kTagTextLayerRecord:
      case kTagGroupProperties:
        // Containers: their children follow as the next chunks of this walk.
        size = 0;
        break;
      default:
        code = ReadChunk(stream, tag, &size, progress);
        if (code != kResultSuccess) return code;
        break;
    }
    // Goes to the end of the chunk by its stated size, not to where ReadChunk stopped, so values
    // read short, read too far or not read at all do not shift the next header.
    code = stream->Seek(position + kChunkHeaderSize + size);
    if (code != kResultSuccess) return code;
    if (progress != nullptr && length > 0) {
      // Reports the position in the whole stream, not the share of this record.
      progress->Report(static_cast<float>(static_cast<double>(stream->GetPosition()) / static_cast<double>(length)));
    }
    consumed += kChunkHeaderSize + size;
    // Running out of stream exactly after a chunk ends the walk with success, even if payloadSize
    // promised more.
    if (stream->IsAtEnd() != 0) break;
  }
  return kResultSuccess;
}

ResultCode CLayerBase::ReadChunk(vCStream* stream, uint32_t tag, int64_t* size, vCProgress*) {
  int32_t value = 0;
  ResultCode code = kResultSuccess;
  // The memory streams answer a read cut short by the end with what they
  // had, so each value is first checked against its chunk.
  auto readInt = [&]() -> bool {
    // On failure the reason is left in code, which the callers return.
    if (*size < 4) {
      code = kResultFileReadWriteError;
      return false;
    }
    code = stream->ReadInt32(value);
    return code == kResultSuccess;
  };
  switch (tag) {
    case kTagLayerName: {
      vCString text;
      code = stream->ReadString(text);
      if (code != kResultSuccess) return code;
      // A line without its end must not take in the chunks after it.
      if (text.GetLength() > *size / 2) text = text.Left(static_cast<int32_t>(*size / 2));
      text.TrimRightSet(u"\t\n\r");
      name = text;
      return kResultSuccess;
    }
    case kTagBlendMode:
      if (!readInt()) return code;
      // Values out of range are clamped rather than refused: -5 becomes 0 and anything too high
      // becomes the last mode.
      blendMode = value > kLayerBlendModeCount - 1 ? kLayerBlendModeCount - 1 : (value < 0 ? 0 : value);
      return kResultSuccess;
    case kTagBumpBlendMode:
      if (!readInt()) return code;
      bumpBlendMode = value > 2 ? 2 : (value < 0 ? 0 : value);
      return kResultSuccess;
    case kTagLayerType:
      if (!readInt()) return code;
      // Only a marker is told by its record which marker it is; the creator
      // set every other type, and a layer made for paint stays one whatever
      // its record says (written as a marker, its properties would be read
      // back as a layer of their own).
      if (IsGroupMarker(value) && IsGroupMarker(layerType)) layerType = value;
      return kResultSuccess;
    case kTagVisible:
      if (!readInt()) return code;
      // Any nonzero value is stored as 1, here and for the flags below.
      visible = value != 0 ? 1 : 0;
      return kResultSuccess;
    case kTagOpacity: {
      if (*size < 4) return kResultFileReadWriteError;
      float read = 0.0f;
      code = stream->ReadFloat(read);
      if (code != kResultSuccess) return code;
      // NaN fails both comparisons and becomes 0.
      opacity = read >= 0.0f ? (read > 1.0f ? 1.0f : read) : 0.0f;
      return kResultSuccess;
    }
    case kTagPreserveTransparency:
      if (!readInt()) return code;
      preserveTransparency = value != 0 ? 1 : 0;
      return kResultSuccess;
    case kTagExtraFlag:
      if (!readInt()) return code;
      extraFlag = value != 0 ? 1 : 0;
      return kResultSuccess;
    case kTagPreservePixels:
      if (!readInt()) return code;
      preservePixels = value != 0 ? 1 : 0;
      return kResultSuccess;
    case kTagPreservePosition:
      if (!readInt()) return code;
      preservePosition = value != 0 ? 1 : 0;
      return kResultSuccess;
    case kTagLockAll:
      if (!readInt()) return code;
      lockAll = value != 0 ? 1 : 0;
      return kResultSuccess;
    default:
      // Unknown tags succeed, so the walk continues behind them.
      return kResultSuccess;
  }
}

void CLayerBase::GetHierarchyInfo(LayerHierarchyInfo* out) const {
  out->layerType = layerType;
  out->groupDepth = groupDepth;
  out->groupIndex = groupIndex;
  out->effectiveOpacity = effectiveOpacity;
  out->listed = listed;
  out->effectiveVisible = effectiveVisible;
}

// ---- group row buffers ----

GroupRowBuffer* CLayerBase::SlotEntryLocked(int32_t slot) {
  // The caller must hold the lock. The returned entry is valid only while it does, because a later
  // call may grow the array and move its entries.
  if (slot < 0) return nullptr;
  if (rowBuffers.count < slot + 1 && rowBuffers.SetCount(slot + 1) != kResultSuccess) return nullptr;
  // At least one pixel even for a layer without width, since CompositeGroupPixel writes one pixel
  // without checking the size.
  const int32_t pixels = width > 0 ? width : 1;
  // Visits all entries up to the slot, because growing the array may have added several that have
  // no row yet.
  for (int32_t i = 0; i <= slot; ++i) {
    CMemBlockT<CPixel>& block = rowBuffers.data[i].pixels;
    // Only short rows are set up again: a zero fill of a row in use would
    // wipe another band's work.
    if (block.size < pixels && !block.SetSize(pixels, 1)) return nullptr;
  }
  return &rowBuffers.data[slot];
}

ResultCode CLayerBase::EnsureGroupRowBuffers(int32_t slot) {
  plat::SrwLockGuard hold(lock);
  // A negative slot is reported as out of memory too, as SlotEntryLocked answers null for both.
  return SlotEntryLocked(slot) != nullptr ? kResultSuccess : kResultOutOfMemory;
}

ResultCode CLayerBase::SetSavedRow(CPixel* row, int32_t slot) {
  plat::SrwLockGuard hold(lock);
  GroupRowBuffer* entry = SlotEntryLocked(slot);
  if (entry == nullptr) return kResultOutOfMemory;
  entry->savedRow = row;
  return kResultSuccess;
}

CPixel* CLayerBase::GetSavedRow(int32_t slot) {
  plat::SrwLockGuard hold(lock);
  // Asking for a slot that does not exist yet creates it, so null can mean a failed allocation as
  // well as a row that was never saved.
  GroupRowBuffer* entry = SlotEntryLocked(slot);
  return entry != nullptr ? entry->savedRow : nullptr;
}

CPixel* CLayerBase::GetRowBuffer(int32_t slot) {
  plat::SrwLockGuard hold(lock);
  GroupRowBuffer* entry = SlotEntryLocked(slot);
  return entry != nullptr ? entry->pixels.data : nullptr;
}

void CLayerBase::FreeGroupRowBuffers() {
  plat::SrwLockGuard hold(lock);
  rowBuffers.Free();
}

// ---- group steps of a merge ----

ResultCode CLayerBase::CompositeGroupRow(const vCArray<CLayerBase*>& layers, int32_t index, int32_t rowWidth,
                                         int32_t rowY, CPixel** destination, float* opacityFactor) {
  // groupIndex leads from the closing marker to its opening layer. A missing or mismatched partner
  // makes this step do nothing.
  if (layerType == kLayerTypeGroupEnd) {
    if (groupIndex < 0 || groupIndex >= layers.count) return kResultSuccess;
    CLayerBase* opening = layers.data[groupIndex];
    if (opening == nullptr || !IsGroupOpening(opening->layerType)) return kResultSuccess;
    if (opening->blendMode == kLayerBlendPassThrough) {
      // Pass-through groups need no buffer: their layers blend straight onto the destination with
      // a reduced factor. With a factor of 0.5 and group opacity 0.5, the members get 0.25, and
      // the opening step restores 0.5. The old factor must be stored before it is multiplied.
      opening->savedOpacityFactor.store(*opacityFactor, std::memory_order_relaxed);
      *opacityFactor *= opening->opacity;
      return kResultSuccess;
    }
    // The buffer is as wide as the layer was when it was set up, so a wider row would be cleared
    // and written past its end.
    if (rowWidth > opening->GetRowBufferPixels()) return kResultBadParameter;
    // Saves the current destination before it is replaced; for a nested group this is the outer
    // group's buffer.
    const ResultCode saved = opening->SetSavedRow(*destination, 0);
    if (saved != kResultSuccess) return saved;
    CPixel* buffer = opening->GetRowBuffer(0);
    if (buffer == nullptr) return kResultOutOfMemory;
    *destination = buffer;
    // The group starts fully transparent, so nothing from the previous row shows through.
    if (rowWidth > 0) std::memset(static_cast<void*>(buffer), 0, static_cast<size_t>(rowWidth) * sizeof(CPixel));
    return kResultSuccess;
  }
  if (!IsGroupOpening(layerType)) return kResultSuccess;

  // Together with x this numbers the pixel within the image: width 100, row 2, x 5 gives 205 for
  // index 0. The index term gives each layer another pattern. Unsigned arithmetic lets the sum
  // wrap without undefined behaviour.
  const uint32_t seed = static_cast<uint32_t>(rowWidth) * static_cast<uint32_t>(rowY) +
                        static_cast<uint32_t>(index) * 0x9E3779B9u;
  BaseCompositeFunction = GetDefaultBlendFunction(2);
  const LayerBlendFunction function = GetBlendFunction(blendMode, 2);
  if (blendMode == kLayerBlendPassThrough) {
    *opacityFactor = savedOpacityFactor.load(std::memory_order_relaxed);
    return kResultSuccess;
  }
  if (rowWidth > GetRowBufferPixels()) return kResultBadParameter;
  CPixel* saved = GetSavedRow(0);
  CPixel* buffer = GetRowBuffer(0);
  if (buffer == nullptr) return kResultOutOfMemory;
  // Without its closing marker's step the group has no row to go back to.
  if (saved == nullptr) return kResultInvalidObject;
  *destination = saved;
  const uint32_t k = GroupOpacityWeight(opacity, *opacityFactor);
  // The destination is already restored here, so a hidden or fully transparent group drops its
  // buffer while the layers after it still reach the right row.
  if (k == 0 || visible == 0) return kResultSuccess;
  for (int32_t x = 0; x < rowWidth; ++x) {
    const CPixel p = ScaleAlpha(buffer[x], k);
    // The test follows the scaling, because a faint pixel can lose its last alpha there: alpha 1
    // at half weight becomes 0.
    if ((p >> 24) == 0) continue;
    if (blendMode == kLayerBlendDissolve) MixSeed = seed + static_cast<uint32_t>(x);
    saved[x] = function(saved[x], p, &ProgramGammaTable);
  }
  return kResultSuccess;
}

ResultCode CLayerBase::CompositeGroupPixel(int32_t slot, const vCArray<CLayerBase*>& layers, int32_t,
                                           CPixel** pixel, float* opacityFactor, LayerBlendFunction* function) {
  // The same two steps as CompositeGroupRow for a single pixel. The slot picks a separate buffer
  // and saved pointer, so callers using different slots do not overwrite each other's pixel.
  if (layerType == kLayerTypeGroupEnd) {
    if (groupIndex < 0 || groupIndex >= layers.count) return kResultSuccess;
    CLayerBase* opening = layers.data[groupIndex];
    if (opening == nullptr || !IsGroupOpening(opening->layerType)) return kResultSuccess;
    if (opening->blendMode == kLayerBlendPassThrough) {
      opening->savedOpacityFactor.store(*opacityFactor, std::memory_order_relaxed);
      *opacityFactor *= opening->opacity;
      return kResultSuccess;
    }
    const ResultCode saved = opening->SetSavedRow(*pixel, slot);
    if (saved != kResultSuccess) return saved;
    CPixel* buffer = opening->GetRowBuffer(slot);
    if (buffer == nullptr) return kResultOutOfMemory;
    *pixel = buffer;
    *buffer = 0;
    return kResultSuccess;
  }
  if (!IsGroupOpening(layerType)) return kResultSuccess;
  if (blendMode == kLayerBlendPassThrough) {
    *opacityFactor = savedOpacityFactor.load(std::memory_order_relaxed);
    return kResultSuccess;
  }
  // The saved pointer comes from the closing marker's step with the same slot; another slot would
  // not find it.
  CPixel* saved = GetSavedRow(slot);
  CPixel* buffer = GetRowBuffer(slot);
  if (buffer == nullptr) return kResultOutOfMemory;
  if (saved == nullptr) return kResultInvalidObject;
  *pixel = saved;
  const uint32_t k = GroupOpacityWeight(opacity, *opacityFactor);
  if (k == 0 || visible == 0) return kResultSuccess;
  const CPixel p = ScaleAlpha(*buffer, k);
  if ((p >> 24) == 0) return kResultSuccess;
  // A blend function handed in by the caller takes precedence. Without one, or with a null one,
  // the group's own blend mode decides.
  const LayerBlendFunction blend =
      function != nullptr && *function != nullptr ? *function : GetBlendFunction(blendMode, 2);
  *saved = blend(*saved, p, &ProgramGammaTable);
  return kResultSuccess;
}
