#pragma once
// CCanvasDirtyRectUpdater carries the canvas's display image into the pixels
// of the view widget that shows it: placed by the canvas's view state (view
// rectangle, zoom, rotation, mirroring), shrunk by box means or enlarged by
// smoothstep-weighted bilinear mixing, over the backdrop's background and a
// soft drop shadow, with the tracing image, grid, guides, text decorations,
// selection outline and cursor drawn over it. It also turns canvas and view
// rectangles into invalidated widget areas and moves the canvas in the view by
// scrolling pixels. Each canvas embeds one.
//
// The shadow is a separable Gaussian held in two weight tables, so a shadow
// pixel costs one product at draw time. Large redraws are split into bands of
// rows run as work items; each band writes only its own rows.
#include <cstdint>

#include "app/canvas/canvas_view_services.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_block.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/pixel.h"

class CCanvas;
class CImage;
class CRegion;

// One band of a Draw.
struct DrawBandRecord {
  CImage* view = nullptr;
  Rect rect;
  int32_t shadow = 0;
  int32_t background = 0;
  // Filled in by the band.
  ResultCode result = kResultSuccess;
};

class CCanvasDirtyRectUpdater : public vCCmdTarget, public CCanvasViewUpdater {
 public:
  CCanvasDirtyRectUpdater() = default;
  ~CCanvasDirtyRectUpdater() override;
  CCanvasDirtyRectUpdater(const CCanvasDirtyRectUpdater&) = delete;
  CCanvasDirtyRectUpdater& operator=(const CCanvasDirtyRectUpdater&) = delete;

  // ---- the view's updater ----
  void SetCanvas(CCanvas* target) override { canvas = target; }
  CCanvas* GetCanvas() override { return canvas; }
  void MarkEdgeTablesDirty() override { tablesDirty = 1; }
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    return vCCmdTarget::HandleMessage(message, sender, low, high, set);
  }

  // 24 without a canvas; 8 while a layer transform is previewed and the view
  // image's size differs from the display image's; else the first failing
  // band's result.
  ResultCode Draw(const Rect& rect, CImage* view) override;
  // 5 when the view image cannot be navigated. Draw takes the canvas's
  // display image before it runs the bands, which only read it.
  ResultCode DrawBand(const Rect& rect, CImage* view, int32_t shadow, int32_t background);
  static ResultCode DrawBandJob(void* updater, void* band);
  ResultCode DrawUnrotated(const Rect& rect, CImage* view, int32_t shadow, int32_t background);
  ResultCode DrawRotated(const Rect& rect, CImage* view, int32_t shadow, int32_t background);

  // Moves the canvas's view rectangle's top-left to (x, y), kept in reach,
  // scrolling the pixels that stay and invalidating the shadow ring.
  void MoveCanvasTo(int32_t x, int32_t y) override;

  void InvalidateView(int32_t repaint) override;
  void InvalidateCanvasArea(int32_t repaint);
  // A rectangle of the zoomed canvas, relative to its top-left.
  void InvalidateCanvasRect(const Rect& rect, int32_t repaint);
  // A rectangle of the unrotated view space.
  void InvalidateRegion(const Rect& rect) override;

  // The view pixels that show a rectangle of the zoomed canvas; (0, 0, 0, 0)
  // when none do.
  Rect CanvasRectToView(const Rect& rect);
  // A rectangle of the unrotated view space as view strips: outer covers every
  // view pixel the turned rectangle touches, inner lies within it.
  ResultCode ViewRectToRegion(const Rect& rect, CRegion* region, int32_t outer);
  // Places the shadow for the current view; answers the cover rectangle.
  Rect UpdateShadowRect();
  void BuildEdgeFalloff() override;

  // The shadow's alpha (0..255) at a point of the unrotated view space.
  uint32_t ShadowAlphaAt(int32_t x, int32_t y) const;

  // ---- fields ----
  CCanvas* canvas = nullptr;
  CImage* displayImage = nullptr;
  CPixel shadowColour = 0x60000000;
  float shadowSoftness = 4.0f;
  Point shadowOffset{2, 2};
  Rect ShadowRect;
  Rect CoverRect;
  CMemBlockT<uint32_t> columnWeights;
  CMemBlockT<uint32_t> rowWeights;
  int32_t tablesDirty = 1;
  vCArray<DrawBandRecord> bands;

 private:
  void RebuildTablesWhenMarked() {
    if (tablesDirty != 0) BuildEdgeFalloff();
  }
  // The shadow's alpha from the tables read with linear interpolation at a
  // fractional point of the unrotated view space.
  uint32_t ShadowAlphaAtF(double x, double y) const;
  CPixel BackgroundColour() const;
  void DrawOverlays(const Rect& rect, CImage* view, int32_t inside);
  void RepaintRoot();
};
