#pragma once
// What the layer model asks of the program's renderer, which stands above it
// with the canvas: the pending layer transform that the live preview shows
// while the transform overlay is dragged, the drawing of that preview, and
// one layer rendered alone into a canvas's display for the filter plug-ins.
//
// The renderer registers itself here when the application core installs it
// as the program's renderer (SetProgramRenderer) and withdraws with it. With
// nothing registered the layer model does what the program does without a
// renderer: no transform is pending, no preview is drawn, and the filter
// exchange reads a layer's own cells. Main thread only.
#include <cstdint>

#include "app/cells/transform_records.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CLayerManagerCanvas;
class CRegion;

// The pending transform of the layers: the record the overlay edits, the
// layer it applies to (-2: none, -1: every layer, else a layer or a group's
// opening marker) and whether it is centred on the layer's own size rather
// than on the selection. The renderer's live preview holds it and shows it;
// the layers write it into their paint when the transform is finished.
class CPendingLayerTransform {
 public:
  TransformRecord record;
  int32_t layerIndex = -2;
  int32_t layerCentred = 0;

  // Back to the identity transform and layer index -2; the second
  // perspective and whatever the preview kept of the last frame go too.
  virtual void Reset() = 0;
  // A perspective applied after the record's own distortion (its rectangle
  // points onto the corners).
  virtual void SetSecondQuad(const Vec2* corners, const RRect& rect) = 0;

 protected:
  ~CPendingLayerTransform() = default;
};

class CLayerRenderServices {
 public:
  virtual CPendingLayerTransform* GetPendingTransform() = 0;
  // Draws the preview of the pending transform over the region (view
  // rectangles) into the canvas's display; the layers above lastLayer are
  // left out. A canvas the renderer does not draw answers 0 with nothing done.
  virtual ResultCode RenderTransformPreview(CLayerManagerCanvas* canvas, const CRegion& region, int32_t layerIndex,
                                            int32_t layerCentred, int32_t lastLayer) = 0;
  // The layer alone, composited and lit, into the whole of the canvas's
  // display. A canvas the renderer does not draw answers 0 with nothing done.
  virtual ResultCode RenderLayerIntoDisplay(CLayerManagerCanvas* canvas, int32_t layerIndex) = 0;

 protected:
  ~CLayerRenderServices() = default;
};

// The program's renderer, or null while none is installed.
CLayerRenderServices* GetLayerRenderServices();
void SetLayerRenderServices(CLayerRenderServices* services);
// Its pending transform; null without a renderer.
CPendingLayerTransform* GetPendingLayerTransform();
