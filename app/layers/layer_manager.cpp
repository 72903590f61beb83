/*
 * Owns the layer list and the paper and surface images, and hands undo records to the front
 * recorder. Settings pass through record structures in both directions: reading gives out the
 * manager's own image pointers, while writing stores copies of the images. A grain or surface
 * image may belong to a resource pool, so both are released through their Drop methods and not
 * destroyed directly. The reduced surface is derived from the surface image and its scale, and is
 * rebuilt when a new image is taken. The lookups accept indexes outside the list.
 */
#include "app/layers/layer_manager.h"

#include <cmath>

#include "app/layers/layer_services.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_scaling.h"

namespace {

// The marker that precedes each layer's data in an undo record.
constexpr int32_t kUndoLayerMarker = 33;
constexpr int32_t kUndoRecordLayerCreation = 4;

void DestroyImage(CImageBase* image) {
  if (image != nullptr) image->destroy(1);
}

}  // namespace

CLayerManager::CLayerManager() = default;

// The pool is cleared after the grain is dropped, because DropPaperGrain asks the pool whether it
// holds that image.
CLayerManager::~CLayerManager() {
  DestroyAllLayers();
  layers_.Free();
  if (compositeCache_ != nullptr) compositeCache_->destroy(1);
  compositeCache_ = nullptr;
  DropPlugInImages();
  DropPaperGrain();
  DropSurfaceImage();
  pool_.Clear();
  secondName.Free();
  paperName.Free();
}

void CLayerManager::DestroyAllLayers() {
  // From the top, each entry leaving the list as its layer goes, so the list
  // never holds a pointer to a destroyed layer.
  while (layers_.count > 0) {
    CLayerBase* layer = layers_.data[layers_.count - 1];
    layers_.RemoveAt(layers_.count - 1);
    if (layer != nullptr) layer->destroy(1);
  }
}

// ---- paper and surface ----

ResultCode CLayerManager::SetDefaultPaperImage(CImageBase* image) {
  // PaperSettingsIO gives out this very pointer when it reads, so a record that is read and
  // written back ends here and the grain is not copied again.
  if (image == paperGrain) return kResultSuccess;
  CImage8* copy = nullptr;
  if (image != nullptr) {
    // The manager keeps its own 8-bit copy, so the caller's image stays the caller's. The copy is
    // made before the old grain is dropped.
    copy = new CImage8(image->GetWidth(), image->GetHeight());
    if (copy == nullptr || copy->HasPixels() == 0 || CopyImageOverlap(copy, image) != kResultSuccess) {
      DestroyImage(copy);
      copy = nullptr;
    }
  }
  DropPaperGrain();
  paperGrain = copy;
  // A null image just clears the grain and is a success. If the copy fails, the old grain is gone
  // as well and the manager has none.
  return image != nullptr && copy == nullptr ? kResultOutOfMemory : kResultSuccess;
}

// A non-zero set writes the record into the manager, zero fills the record from it. The grain
// pointer filled in still belongs to the manager.
ResultCode CLayerManager::PaperSettingsIO(PaperSettings* record, int32_t set) {
  if (record == nullptr) return kResultSuccess;
  if (set != 0) {
    paperScale = record->scale;
    paperColour = record->colour;
    paperShine = record->shine;
    paperReflect = record->reflect;
    paperDepth = record->depth;
    // The record holds opacity as 0 to 255, the manager as 0 to 1. Rounding on the way out makes
    // the trip exact: 128 becomes about 0.502 and comes back as 128.
    paperOpacity = static_cast<float>(record->opacity) / 255.0f;
    paperName = record->name;
    if (canvas_ != nullptr) canvas_->SetCanvasFlag(record->canvasFlag);
    // A record without a grain image keeps the present grain; it does not clear it.
    if (record->grainImage != nullptr) SetDefaultPaperImage(record->grainImage);
  } else {
    record->scale = paperScale;
    record->colour = paperColour;
    record->shine = paperShine;
    record->reflect = paperReflect;
    record->depth = paperDepth;
    record->opacity = static_cast<int32_t>(std::lround(paperOpacity * 255.0f));
    record->name = paperName;
    record->canvasFlag = canvas_ != nullptr ? canvas_->GetCanvasFlag() : 0;
    record->grainImage = paperGrain;
  }
  if (record->surface != nullptr) SurfaceSettingsIO(record->surface, set, 1);
  return kResultSuccess;
}

void CLayerManager::DropPaperGrain() {
  // A grain the pool holds is the pool's to destroy.
  if (paperGrain != nullptr && pool_.IndexOf(paperGrain) < 0) DestroyImage(paperGrain);
  paperGrain = nullptr;
}

void CLayerManager::DropReducedSurface() {
  DestroyImage(reducedSurface_);
  reducedSurface_ = nullptr;
}

void CLayerManager::DropSurfaceImage() {
  // An image a resource pool owns is the pool's to destroy.
  if (surface_.image != nullptr && surface_.image->GetResourceId() == 0) DestroyImage(surface_.image);
  surface_.image = nullptr;
  // The reduced copy was made from the image just dropped, so it goes too.
  DropReducedSurface();
}

// Keeps a smaller copy of the surface image for factors up to 0.5. The old copy is dropped first,
// so every early return leaves no reduced surface instead of an outdated one.
void CLayerManager::BuildReducedSurface() {
  DropReducedSurface();
  CImage* image = surface_.image;
  const float factor = SurfaceScaleFactor(surface_);
  if (image == nullptr || image->HasPixels() == 0 || factor > 0.5f) return;
  auto side = [factor](int32_t size) {
    int32_t reduced = static_cast<int32_t>(std::lround(static_cast<float>(size) * factor));
    // Rounded sides below 6 become 5, but a side never grows beyond the original. At factor 0.25 a
    // side of 200 gives 50, a side of 8 gives 2 and so 5, and a side of 3 stays 3.
    if (reduced < 6) reduced = 5;
    return reduced > size ? size : reduced;
  };
  const int32_t w = side(image->GetWidth());
  const int32_t h = side(image->GetHeight());
  if (w <= 0 || h <= 0) return;
  auto* reduced = new CImage(w, h);
  if (reduced == nullptr) return;
  if (reduced->HasPixels() == 0 || CopyImageInto(reduced, image, 1) != kResultSuccess) {
    reduced->destroy(1);
    return;
  }
  reducedSurface_ = reduced;
}

// When writing, a zero takeImage changes only the numbers and leaves the image and its reduced
// copy as they are. With takeImage set, a record without a usable image removes the present one.
ResultCode CLayerManager::SurfaceSettingsIO(SurfaceSettings* record, int32_t set, int32_t takeImage) {
  if (record == nullptr) return kResultSuccess;
  if (set == 0) {
    record->image = surface_.image;
    record->scale = surface_.scale;
    record->offsetX = surface_.offsetX;
    record->offsetY = surface_.offsetY;
    record->opacity = surface_.opacity;
    return kResultSuccess;
  }
  // The copy is made before the old image goes: the record may hold it.
  CImage* copy = nullptr;
  if (takeImage != 0 && record->image != nullptr && record->image->HasPixels() != 0) {
    copy = new CImage(static_cast<const CImageBase*>(record->image));
    if (copy != nullptr && copy->HasPixels() == 0) {
      copy->destroy(1);
      copy = nullptr;
    }
  }
  if (takeImage != 0) DropSurfaceImage();
  surface_.scale = record->scale;
  surface_.offsetX = record->offsetX;
  surface_.offsetY = record->offsetY;
  const float opacity = record->opacity;
  // Written so that a NaN fails the first comparison and ends as 0.
  surface_.opacity = opacity >= 0.0f ? (opacity > 1.0f ? 1.0f : opacity) : 0.0f;
  if (takeImage != 0) {
    surface_.image = copy;
    // Must follow the new scale and the new image, since it reads both.
    BuildReducedSurface();
  }
  return kResultSuccess;
}

// Only compares the address with the pool's entries and never reads through it, so it can be asked
// about an image that may be gone.
int32_t CLayerManager::IsLiveGrainImage(int64_t address) const {
  if (address == 0) return 0;
  for (int32_t i = 0; i < pool_.GetCount(); ++i) {
    if (static_cast<int64_t>(reinterpret_cast<intptr_t>(pool_.GetAt(i))) == address) return 1;
  }
  return 0;
}

// ---- lookups ----

CLayerBase* CLayerManager::GetLayer(int32_t index) const {
  if (index < 0 || index >= layers_.count) return nullptr;
  return layers_.data[index];
}

// Brings the stored index into the list without changing it: 5 with three layers gives 2, and a
// negative one gives 0. For an empty list the raw value comes back.
int32_t CLayerManager::GetCurrentIndex() const {
  if (layers_.count <= 0) return currentIndex_;
  if (currentIndex_ < 0) return 0;
  return currentIndex_ >= layers_.count ? layers_.count - 1 : currentIndex_;
}

CLayerBase* CLayerManager::GetCurrentLayer() const {
  // Needed before the lookup, because GetCurrentIndex does not limit the index when the list is
  // empty.
  if (layers_.count <= 0) return nullptr;
  return layers_.data[GetCurrentIndex()];
}

int32_t CLayerManager::IndexOfLayer(const CLayerBase* layer) const {
  for (int32_t i = 0; i < layers_.count; ++i) {
    if (layers_.data[i] == layer) return i;
  }
  return -1;
}

// ---- shared helpers ----

void CopyTransformRecord(TransformRecord* target, const TransformRecord& source) {
  if (target == nullptr) return;
  *target = source;
  for (int32_t i = 0; i < 4; ++i) {
    target->corners[i] = source.corners[i];
    target->secondCorners[i] = source.secondCorners[i];
  }
}

// Without a recorder, or when no record begins, this counts as success, so creating a layer also
// works with no undo.
ResultCode RecordLayerCreation(int32_t index, CLayerBase* layer, vCProgress* progress) {
  CLayerUndoRecorder* undo = GetFrontUndoRecorder();
  if (undo == nullptr || layer == nullptr) return kResultSuccess;
  // A layer that was added automatically is recorded under its own type value, so that the record
  // differs from one for a layer of the same kind that was not.
  const int32_t type = layer->autoAdded != 0 ? kLayerTypeNewBlank : layer->layerType;
  vCStream* record = undo->BeginRecord(kUndoRecordLayerCreation, index, type);
  if (record == nullptr) return kResultSuccess;
  // The marker goes before the layer data, which is written only if the marker was. A record that
  // has begun is committed in either case, and that result is returned.
  if (record->WriteInt32(kUndoLayerMarker) == kResultSuccess) undo->WriteLayerToUndoRecord(layer, record, progress);
  return undo->CommitRecord();
}

ResultCode RecordAllLayersUndo(const vCArray<CLayerBase*>& layers, const TransformRecord& transform,
                               vCProgress* progress) {
  // As in the two functions below, having no recorder is a success, so callers need no check of
  // their own.
  CLayerUndoRecorder* undo = GetFrontUndoRecorder();
  return undo != nullptr ? undo->RecordAllLayers(layers, transform, progress) : kResultSuccess;
}

ResultCode RecordLayersDataUndo(int32_t index, const vCArray<CLayerBase*>& layers) {
  CLayerUndoRecorder* undo = GetFrontUndoRecorder();
  return undo != nullptr ? undo->RecordLayersData(index, layers) : kResultSuccess;
}

ResultCode RecordLayerRangeUndo(int32_t index, const TransformRecord& transform, vCProgress* progress) {
  CLayerUndoRecorder* undo = GetFrontUndoRecorder();
  return undo != nullptr ? undo->RecordLayerWithTransform(index, transform, progress) : kResultSuccess;
}
