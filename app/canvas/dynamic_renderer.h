#pragma once
// The live preview of a layer transform. While the user drags a move, turn,
// scale, mirror or four-corner distortion, the paint stays as it is and the
// view shows the layer (a group, or every layer) sampled through the pending
// transform record. Only colours are drawn: no relief lighting, no effects.
//
// The background and the layers below the transformed part are rendered once
// into a cache image at the view's size and reused for every frame until the
// next Reset, so a frame only redraws the layers from the cache's mark on.
//
// Threads: Render runs on the main thread and splits each rectangle into
// bands on the job group; a band writes only its own rows of the target and
// reads the canvas, its layers, the record, the distortions and the cache,
// which nobody changes while Render waits.
#include <cstdint>

#include "app/cells/transform_records.h"
#include "app/layers/layer_render_services.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/quad_distortion.h"

class CCanvas;
class CImage;
class CImageBase;
class CImNav;
class CImNav16;
class CRegion;

class CDynamicRenderer;

// One band of a Render call.
struct DynamicBandJob {
  CDynamicRenderer* renderer = nullptr;
  CCanvas* canvas = nullptr;
  CImage* target = nullptr;
  Rect band;
  int32_t bandNumber = 0;
  int32_t startLayer = -1;
  int32_t lastLayer = 0;
};

// The work item of one band: renders the record's rectangle. Always 0.
ResultCode RenderDynamicBandJob(void* renderer, void* band);

// It holds the layers' pending transform (record, layerIndex, layerCentred)
// that the layer transforms edit while the overlay is dragged.
class CDynamicRenderer : public vCCmdTarget, public CPendingLayerTransform {
 public:
  CDynamicRenderer();
  ~CDynamicRenderer() override;
  CDynamicRenderer(const CDynamicRenderer&) = delete;
  CDynamicRenderer& operator=(const CDynamicRenderer&) = delete;

  // Back to the identity transform and layer index -2; drops the second
  // perspective and the cache. The quadrilaterals keep their values.
  void Reset() override;

  // A perspective applied after the record's own distortion (its rectangle
  // points onto the corners). Without memory for it there is none.
  void SetSecondQuad(const Vec2* corners, const RRect& rect) override;

  // Draws the preview of the region into the target, sized to the canvas's
  // view. layerIndex -1 transforms every layer; layerCentred centres the
  // transform on the layer's own size and ignores the selection; ignored is
  // unused (callers pass 0); the layers above lastLayer are left out. The
  // target's resize error, 24 when the cache or the distortion cannot be
  // made, 5 when the band records cannot grow; else 0.
  ResultCode Render(CImage* target, CCanvas* canvas, const CRegion& region, int32_t layerIndex, int32_t layerCentred,
                    int32_t ignored, int32_t lastLayer);

  // One rectangle of the target, from startLayer on over the cache (or, with
  // a negative start or no cache, over the background from layer 0).
  void RenderBand(CImage* target, CCanvas* canvas, const Rect& rect, int32_t bandNumber, int32_t startLayer,
                  int32_t lastLayer);

  // The cache and the index of the first layer it does not hold (-1 while it
  // is being built); for tests and callers that show it.
  CImage* GetCache() const { return cache_; }
  int32_t GetCacheMark() const { return cacheMark_; }
  // How many times the cache has been rendered since construction.
  int32_t GetCacheBuilds() const { return cacheBuilds_; }
  bool HasSecondPerspective() const { return second_ != nullptr; }
  // Drops a distortion object kept from the last frame; every region render
  // lets go of it, so a stale mapping never outlives its record.
  void ReleaseDistortion() { DropDistortion(); }

 private:
  ResultCode RenderRegionRects(CImage* target, CCanvas* canvas, const CRegion& region, int32_t startLayer,
                               int32_t lastLayer);
  void DropDistortion();

  CImage* cache_ = nullptr;
  int32_t cacheMark_ = -1;
  int32_t cacheBuilds_ = 0;
  vCArray<DynamicBandJob> bands_;
  CDistortion::CDistortionBase* distortion_ = nullptr;
  CDistortion::CPerspective* second_ = nullptr;
  // Navigators of the call in progress, made on the main thread for the bands.
  CImNav* targetNav_ = nullptr;
  CImNav* cacheNav_ = nullptr;
  CImNav16* maskNav_ = nullptr;
};
