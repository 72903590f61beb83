// The layer manager's passes over the whole list when the canvas changes size
// or orientation, and the move tool's search for the layer under a point.
#include <cmath>

#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/image.h"

namespace {

// A layer the move tool may not pick: locked in place, invisible or clear.
bool SkippedForPicking(const CLayerBase* layer) {
  // The null test must come first, since the other tests read through the pointer. The effective
  // opacity and visibility are read here, so a layer whose own fields were changed is judged by
  // the old values until the layer groups are updated.
  return layer == nullptr || layer->lockAll != 0 || layer->preservePosition != 0 || layer->effectiveOpacity <= 0.0f ||
         layer->effectiveVisible == 0;
}

// The ratio applies to the scale factor, not to the setting, so the setting goes through the curve
// and back. Setting 0.5 stands for factor 1.0; with ratio 0.5 the factor becomes 0.5, which is
// setting 0. Smaller factors are held at 0.5, so repeated shrinking stops there.
float RescaledSetting(float setting, float ratio) {
  float factor = QuadraticScaleCurve(setting) * ratio;
  if (factor < 0.5f) factor = 0.5f;
  return InverseQuadraticScaleCurve(factor);
}

}  // namespace

// Works in two phases: first every layer takes the new size, then the manager's own grain, surface
// and cache follow. The grain and surface change only after the last layer has succeeded, so the
// rollback has only layers to restore.
ResultCode CLayerManager::ResizeAllLayers(const CanvasResizeRecord& record, Point oldSize) {
  for (int32_t i = 0; i < layers_.count; ++i) {
    CLayerBase* layer = layers_.data[i];
    if (layer == nullptr) continue;
    const ResultCode code = layer->SetSizeFromPair(record);
    if (code == kResultSuccess) {
      layer->AdjustForCanvasResize(record, oldSize);
      continue;
    }
    // Canvas and layers must keep one size: the layers already changed go
    // back by the opposite change. Their cut-off content is in the undo
    // record the canvas wrote before.
    CanvasResizeRecord back = record;
    // For the way back the old size becomes the target and the offsets change sign, while the
    // stretch flag stays as copied. A move by (3, 4) is undone by (-3, -4).
    back.newWidth = oldSize.x;
    back.newHeight = oldSize.y;
    back.offsetX = -record.offsetX;
    back.offsetY = -record.offsetY;
    const Point newSize{record.newWidth, record.newHeight};
    for (int32_t j = 0; j < i; ++j) {
      CLayerBase* done = layers_.data[j];
      // A layer that cannot go back is passed over, and the caller still gets the code of the
      // first failure.
      if (done == nullptr || done->SetSizeFromPair(back) != kResultSuccess) continue;
      done->AdjustForCanvasResize(back, newSize);
    }
    return code;
  }

  // Half the size difference keeps the pattern centred. Going from 100 to 200 wide gives (100 -
  // 200) * 0.5 = -50, and a placed offset of 3 makes it -47. Stretched content has no placement,
  // so the record's offset is left out.
  const float dx = static_cast<float>(oldSize.x - record.newWidth) * 0.5f;
  const float dy = static_cast<float>(oldSize.y - record.newHeight) * 0.5f;
  const Vec2 shift = record.stretch == 0
                         ? Vec2{dx + static_cast<float>(record.offsetX), dy + static_cast<float>(record.offsetY)}
                         : Vec2{dx, dy};
  grainOffset.x += shift.x;
  grainOffset.y += shift.y;
  surface_.offsetX += shift.x;
  surface_.offsetY += shift.y;
  // The old sizes are divisors, hence the test for zero. The pattern has one scale for both axes,
  // so the two ratios are averaged: 200x100 to 100x100 gives (1.0 + 0.5) * 0.5 = 0.75.
  if (record.stretch != 0 && oldSize.x > 0 && oldSize.y > 0) {
    const float ratio = (static_cast<float>(record.newHeight) / static_cast<float>(oldSize.y) +
                         static_cast<float>(record.newWidth) / static_cast<float>(oldSize.x)) *
                        0.5f;
    paperScale = RescaledSetting(paperScale, ratio);
    surface_.scale = RescaledSetting(surface_.scale, ratio);
  }
  return EnsureCompositeCache(record.newWidth, record.newHeight);
}

// The direction must be 0 or 1, because the rollback gets the opposite turn from 1 - direction.
ResultCode CLayerManager::RotateAllLayers(int32_t direction) {
  for (int32_t i = 0; i < layers_.count; ++i) {
    CLayerBase* layer = layers_.data[i];
    if (layer == nullptr) continue;
    const ResultCode code = layer->Rotate90(direction);
    if (code != kResultSuccess) {
      // The layers already turned go back, so all keep the canvas's shape.
      for (int32_t j = 0; j < i; ++j) {
        if (layers_.data[j] != nullptr) layers_.data[j]->Rotate90(1 - direction);
      }
      return code;
    }
  }
  // The cache takes its size from the canvas, so the caller must turn the canvas before this call.
  if (canvas_ == nullptr) return kResultSuccess;
  return EnsureCompositeCache(canvas_->GetCanvasWidth(), canvas_->GetCanvasHeight());
}

ResultCode CLayerManager::FlipAllLayers() {
  for (int32_t i = 0; i < layers_.count; ++i) {
    CLayerBase* layer = layers_.data[i];
    if (layer == nullptr) continue;
    const ResultCode code = layer->Flip();
    if (code != kResultSuccess) {
      // A flip is its own inverse, so flipping the finished layers once more restores them.
      for (int32_t j = 0; j < i; ++j) {
        if (layers_.data[j] != nullptr) layers_.data[j]->Flip();
      }
      return code;
    }
  }
  if (canvas_ == nullptr) return kResultSuccess;
  return EnsureCompositeCache(canvas_->GetCanvasWidth(), canvas_->GetCanvasHeight());
}

// Searches from the top of the list down. kResultHandled from a layer means that it has nothing at
// the point and the search goes on; any other code ends it.
ResultCode CLayerManager::FindLayerAt(Vec2 point, int32_t* index) {
  if (index != nullptr) *index = -1;
  for (int32_t i = layers_.count - 1; i >= 0; --i) {
    CLayerBase* layer = layers_.data[i];
    if (SkippedForPicking(layer)) continue;
    const ResultCode code = layer->HitTest(point);
    if (code == kResultHandled) continue;
    // On a failure code the index keeps the -1 set at the start.
    if (code == kResultSuccess && index != nullptr) *index = i;
    return code;
  }
  return kResultHandled;
}

ResultCode CLayerManager::TransformLayerAt(Vec2 point, int32_t allLayers) {
  if (GetGlobalBackbone() == nullptr) return kResultSuccess;
  const int32_t hasSelection = canvas_ != nullptr && canvas_->GetActiveSelectionMask() != nullptr ? 1 : 0;
  CLayerBase* current = GetCurrentLayer();
  // A selection keeps the transform on the current layer even when all layers are asked for.
  // Without a current layer, or with a group marker as the current one, the search below runs in
  // either case.
  if ((allLayers == 0 || hasSelection != 0) && current != nullptr && !IsGroupMarker(current->layerType)) {
    if (hasSelection == 0) {
      if (current->BeginTransformAt(point) == kResultSuccess) return kResultSuccess;
      if (current->layerType == kLayerTypeSticker) {
        auto* stickers = dynamic_cast<CStickerLayerOperations*>(current);
        // In mode 1 the sticker's own result goes to the caller, and the transform command is not
        // sent.
        if (stickers != nullptr && stickers->GetStickerMode() == 1) return stickers->BeginStickerTransform(0);
      }
      if (IsPaintBearing(current->layerType) && current->IsEmpty() != 0) return kResultSuccess;
    }
    // Reached with a selection, or when the current layer did not start a transform at the point.
    // The cast gives null when there is no UI manager, and the call still reports success.
    if (auto* dispatch = dynamic_cast<CUICommandDispatch*>(GetGlobalUIManager()); dispatch != nullptr) {
      dispatch->ExecuteCommand(kCommandTransformLayer, 0, 0, nullptr);
    }
    return kResultSuccess;
  }
  for (int32_t i = layers_.count - 1; i >= 0; --i) {
    CLayerBase* layer = layers_.data[i];
    if (SkippedForPicking(layer)) continue;
    const ResultCode code = layer->BeginTransformAt(point);
    if (code == kResultHandled) continue;
    if (code != kResultSuccess) return code;
    // The message carries the address of this local variable split over its two parameters, so the
    // receiver has to read the index before the call returns.
    int32_t picked = i;
    SendToBackbone(kMessageSetCurrentLayer, this, ParamLow(ParamFromPointer(&picked)),
                   ParamHigh(ParamFromPointer(&picked)));
    return kResultSuccess;
  }
  return kResultHandled;
}

// The mask reaches 30 pixels beyond the paint on each side, so one pixel at (40, 50) gives a mask
// 61 wide with its origin at (10, 20). The caller destroys the returned mask.
CImage8* CLayerManager::GetLayerAlphaMask(int32_t index, Point* origin) {
  if (index < 0 || index >= layers_.count) return nullptr;
  CLayerBase* layer = layers_.data[index];
  if (layer == nullptr || !IsPaintBearing(layer->layerType)) return nullptr;
  CLayer* paint = AsPaintLayer(layer);
  return paint != nullptr ? paint->GetAlphaMask(30, origin) : nullptr;
}
