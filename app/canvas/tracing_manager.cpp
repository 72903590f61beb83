#include "app/canvas/tracing_manager.h"

#include "app/canvas/canvas.h"
#include "framework/imaging/image.h"

namespace {

constexpr uint32_t kMessageMarkModified = 0xFF00000D;

template <typename T>
T* ParamRecord(int32_t low, int32_t high) {
  return PointerFromParam<T>(low, high);
}

}  // namespace

CTracingManager::~CTracingManager() { ReleaseImage(); }

void CTracingManager::ReleaseImage() {
  if (definition.image != nullptr && definition.borrowed == 0) definition.image->destroy(1);
  definition.image = nullptr;
  definition.borrowed = 0;
}

void CTracingManager::SetImage(CImage* image) {
  ReleaseImage();
  definition.image = image;
  if (canvas != nullptr) canvas->RefreshView();
}

void CTracingManager::Clear() {
  ReleaseImage();
  definition.path = vCString();
}

ResultCode CTracingManager::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) {
  CTracingImageDef& def = definition;
  // A stored setting that changes what is drawn repaints when there is an image.
  auto redraw = [&] {
    if (def.image != nullptr && canvas != nullptr) canvas->RefreshView();
  };
  switch (message) {
    case kMessageTracingSetImage:
      SetImage(ParamRecord<CImage>(low, high));
      return kResultSuccess;
    case kMessageTracingNoImage:
      SetImage(nullptr);
      return kResultSuccess;
    case kMessageTracingShow:
      if (set == 0) {
        if (int32_t* out = ParamRecord<int32_t>(low, high)) *out = def.shown;
        return kResultSuccess;
      }
      if (low == 2) return SendToBackboneFlagged(kMessageTracingShow, this, def.shown != 0 ? 0 : 1, 0);
      if ((low != 0 ? 1 : 0) != def.shown) {
        def.shown = low != 0 ? 1 : 0;
        redraw();
      }
      return kResultSuccess;
    case kMessageTracingImageQuery:
      if (set == 0) {
        if (CImage** out = ParamRecord<CImage*>(low, high)) *out = def.image;
      }
      return kResultSuccess;
    default:
      break;
  }
  void* record = ParamRecord<void>(low, high);
  if (record == nullptr) return kResultSuccess;
  switch (message) {
    case kMessageTracingAuto:
      if (set != 0) {
        def.autoTrace = *static_cast<int32_t*>(record);
      } else {
        *static_cast<int32_t*>(record) = def.autoTrace;
      }
      return kResultSuccess;
    case kMessageTracingFit:
      if (set != 0) {
        SendToBackboneFlagged(kMessageMarkModified, this, 0, 0);
        def.fitMode = *static_cast<int32_t*>(record);
        redraw();
      } else {
        *static_cast<int32_t*>(record) = def.fitMode;
      }
      return kResultSuccess;
    case kMessageTracingStrengthValue:
    case kMessageTracingScaleValue:
    case kMessageTracingReservedValue: {
      float* value = message == kMessageTracingStrengthValue ? &def.strength
                     : message == kMessageTracingScaleValue  ? &def.scale
                                                             : &def.reserved;
      if (set != 0) {
        SendToBackboneFlagged(kMessageMarkModified, this, 0, 0);
        *value = *static_cast<float*>(record);
        if (def.shown != 0) redraw();
      } else {
        *static_cast<float*>(record) = *value;
      }
      return kResultSuccess;
    }
    case kMessageTracingOffsetValue: {
      auto* pair = static_cast<int32_t*>(record);
      if (set != 0) {
        SendToBackboneFlagged(kMessageMarkModified, this, 0, 0);
        def.offset = Point{pair[0], pair[1]};
        if (def.shown != 0) redraw();
      } else {
        pair[0] = def.offset.x;
        pair[1] = def.offset.y;
      }
      return kResultSuccess;
    }
    case kMessageTracingPathText:
      if (set != 0) {
        def.path = *static_cast<vCString*>(record);
      } else {
        *static_cast<vCString*>(record) = def.path;
      }
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

// Placing the image over the painting is the tracing tools' work; without
// them no image is ever set and there is nothing to sample or draw.
ResultCode CTracingManager::PostSampledColour(Vec2) { return kResultSuccess; }

ResultCode CTracingManager::DrawUnrotated(const Rect&, CImNav*) { return kResultSuccess; }

ResultCode CTracingManager::DrawRotated(const Rect&, CImNav*) { return kResultSuccess; }
