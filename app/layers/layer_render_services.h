#pragma once
// What the layer model asks of the program's renderer, which stands above it
// with the canvas: the pending layer transform that the live preview shows
// while the transform overlay is dragged, the drawing of that preview, one
// layer rendered alone into a canvas's display for the filter plug-ins, and
// the relief lighting and glow that placed stickers are rendered with.
//
// The renderer registers itself here when the application core installs it
// as the program's renderer (SetProgramRenderer) and withdraws with it. With
// nothing registered the layer model does what the program does without a
// renderer: no transform is pending, no preview is drawn, the filter
// exchange reads a layer's own cells, and stickers are drawn unlit. Main
// thread only, but for the lighting of one pixel, which the bands of a
// sticker's render call at once.
#include <cstdint>

#include "app/cells/transform_records.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/pixel.h"

class CImage8;
class CImNav;
class CImNav8;
class CLayerManagerCanvas;
class CRegion;

// A unit vector of the lighting arithmetic.
struct LightVector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// The surface normal of a relief from its two height differences:
// normalise(dx, dy, -112680); exactly (0, 0, -1) for a flat surface.
inline LightVector ReliefNormalOf(double dx, double dy) {
  if (dx == 0.0 && dy == 0.0) return {0.0f, 0.0f, -1.0f};
  const double inverse = 1.0 / __builtin_sqrt(dx * dx + dy * dy + 112680.0 * 112680.0);
  return {static_cast<float>(dx * inverse), static_cast<float>(dy * inverse), static_cast<float>(-112680.0 * inverse)};
}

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

  // ---- placed stickers ----
  // The lit colour of one sticker pixel (a transparent colour lit as black;
  // a strong highlight raises the alpha; a transparent colour without gloss
  // stays transparent and adds no sparkle); gloss 0..255, reflectivityPlusOne
  // 1..256; a sparkle may be added to *glow (null: none).
  virtual CPixel ShadeStickerPixel(const LightVector& normal, CPixel colour, const CImNav8* environment,
                                   uint32_t gloss, uint32_t reflectivityPlusOne, CPixel* glow) const = 0;
  // The reflection map the normal looks up, or null.
  virtual CImage8* GetEnvironmentMap() const = 0;
  // The glow filter over an area, in place: across with the brightness
  // threshold, then down; 0 when the first pass keeps no pixel.
  virtual int32_t BlurGlow(CImNav* area) = 0;

 protected:
  ~CLayerRenderServices() = default;
};

// The program's renderer, or null while none is installed.
CLayerRenderServices* GetLayerRenderServices();
void SetLayerRenderServices(CLayerRenderServices* services);
// Its pending transform; null without a renderer.
CPendingLayerTransform* GetPendingLayerTransform();
