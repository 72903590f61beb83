#pragma once
// The layer effects a paint layer embeds, as far as the layer itself uses
// them: whether one is on, their records in the layer record, the update over
// a changed rectangle and the release of the effect maps. The effects
// themselves (their entries, maps and computation) are not built yet: a
// layer carries no effect, writes no effect record and passes effect records
// it reads over.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class vCStream;
class CLayer;
class CLayerManagerCanvas;

// First tag of the effect records inside a layer record.
inline constexpr uint32_t kTagLayerEffects = 0xFF004A00;

class CLayerEffectManager {
 public:
  CLayerEffectManager() = default;
  CLayerEffectManager(const CLayerEffectManager&) = delete;
  CLayerEffectManager& operator=(const CLayerEffectManager&) = delete;

  void SetOwner(CLayerManagerCanvas* canvas, CLayer* layer) {
    canvas_ = canvas;
    layer_ = layer;
  }
  CLayerManagerCanvas* GetCanvas() const { return canvas_; }
  CLayer* GetLayer() const { return layer_; }

  int32_t HasActiveEffects() const { return 0; }
  // Nothing is written while no effect exists.
  ResultCode WriteRecords(vCStream*) { return kResultSuccess; }
  // The record is passed over.
  ResultCode ReadRecord(vCStream*, int64_t) { return kResultSuccess; }
  ResultCode Update(const Rect&, CLayerManagerCanvas*) { return kResultSuccess; }
  // {-1, -1, -1, -1}: no effect reaches outside the paint.
  Rect GetEffectBounds() const { return Rect{-1, -1, -1, -1}; }
  void DropEffectMaps() {}
  void SuspendEffects() {}
  ResultCode ResumeEffects() { return kResultSuccess; }

 private:
  CLayerManagerCanvas* canvas_ = nullptr;
  CLayer* layer_ = nullptr;
};
