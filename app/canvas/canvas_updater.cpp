/*
 * Paints the part of a canvas view that needs redrawing, with its soft shadow and background, and
 * works out which parts of the widget to invalidate when the canvas moves or changes. Draw
 * prepares the shared state (falloff tables, display image, flags), splits the area into
 * horizontal bands for worker threads and then draws the selection and cursor on top. Each band
 * goes to the upright or the turned painter, which reads the state without changing it. The
 * invalidating half keeps ShadowRect and CoverRect in step with the view rectangle and turns
 * rectangles into regions that follow the canvas's rotation.
 */
#include "app/canvas/canvas_updater.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_selection.h"
#include "app/canvas/canvas_view_rows.h"
#include "app/canvas/highlight_overlays.h"
#include "app/canvas/renderer.h"
#include "framework/core/job_group.h"
#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/blend_rows.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"
#include "framework/imaging/region.h"
#include "framework/imaging/row_targets.h"
#include "framework/ui/app_base.h"
#include "framework/ui/tablet_manager.h"

namespace {

// Canvas rotation counts whole turns, so the product with this is in radians: 0.25 becomes about
// 1.5708.
constexpr double kTwoPi = 6.2831855;
// Zooms up to this average blocks of display pixels; larger ones other than 1 mix neighbouring
// pixels. A zoom of exactly 0.5, or one a rounding error above it, still takes the averaging path.
constexpr float kBoxZoomLimit = 0.5001f;

// Rectangles that do not overlap give a result with right below left or bottom below top, so
// callers test IsEmpty or run loops that then do nothing.
Rect IntersectRects(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Gives the bounding box of both. An empty operand is not left out, and its corners still stretch
// the result.
Rect UnionRects(const Rect& a, const Rect& b) {
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

Rect OffsetRect(const Rect& r, int32_t dx, int32_t dy) {
  return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

using view_rows::Channel;
using view_rows::MovePixelToward;
using view_rows::MoveToward;
using view_rows::Smoothstep;
using view_rows::Weights4;

inline uint32_t Alpha(CPixel p) { return p >> 24; }

// Straight-alpha top over bottom in 16-bit alpha arithmetic.
CPixel Over16(CPixel top, CPixel bottom) {
  // Multiplying by 257 spreads 0..255 over 0..65535 exactly, so a full alpha becomes 0xFFFF and
  // the early returns below can test for it.
  const uint32_t at = Alpha(top) * 257;
  const uint32_t ab = Alpha(bottom) * 257;
  if (at == 0) return bottom;
  if (at == 0xFFFF || ab == 0) return top;
  // Combined coverage is one minus the product of both transparencies. The early returns leave
  // both alphas above zero here, so a is not zero and the division below is defined.
  const uint32_t a = 0xFFFF - static_cast<uint32_t>((static_cast<uint64_t>(0xFFFF - at) * (0xFFFF - ab)) >> 16);
  const uint32_t bottomShare = static_cast<uint32_t>((static_cast<uint64_t>(0xFFFF - at) * ab) >> 16);
  // Scales the weighted colours so that the shift by 24 ends in 8 bits. White at alpha 128 over
  // opaque black has at = 32896, a = 65535 and n = 257, and 255 * 32896 * 257 >> 24 gives 128. The
  // min further down caps a channel that rounding would push past 255.
  const uint64_t n = 16843009ull / a;
  CPixel out = (a >> 8) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint64_t c = (static_cast<uint64_t>(Channel(top, shift)) * at +
                        static_cast<uint64_t>(Channel(bottom, shift)) * bottomShare) *
                       n;
    out |= static_cast<CPixel>(std::min<uint64_t>(c >> 24, 255)) << shift;
  }
  return out;
}

// The computed pixel goes under whatever the view already holds.
inline CPixel UnderExisting(CPixel existing, CPixel computed) {
  const uint32_t a = Alpha(existing);
  if (a == 255) return existing;
  if (a == 0) return computed;
  return Over16(existing, computed);
}

// The background colour tinted by one pattern pixel.
inline CPixel TintByPattern(CPixel background, CPixel pattern) {
  const uint32_t pa = Alpha(pattern);
  // A transparent pattern pixel changes nothing. Otherwise each channel is multiplied by pattern +
  // 1 over 256, so a white pattern channel keeps the background value exactly and a black one
  // gives 0.
  if (pa == 0) return background;
  CPixel tinted = background & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8)
    tinted |= ((Channel(background, shift) * (Channel(pattern, shift) + 1)) >> 8) << shift;
  if (pa == 255) return tinted;
  // The weight goes from the tinted colour back to the plain background, in 256ths, so it falls as
  // the pattern gets more opaque: alpha 1 gives 255, 128 gives 127 and 254 gives 1.
  const uint32_t w = 256 - ((pa * 4227199u) >> 22);
  return MovePixelToward(tinted, background, w);
}

// The background with a view pixel composited over it, keeping the
// background's alpha.
inline CPixel OverBackground(CPixel view, CPixel background) {
  // Stretches alpha to 0..256 so that an opaque view pixel replaces the background completely: 255
  // gives 256, 128 gives 128 and 0 gives 0.
  const uint32_t w = Alpha(view) * 256 / 255;
  CPixel out = background & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8)
    out |= MoveToward(Channel(background, shift), Channel(view, shift), w) << shift;
  return out;
}

// Tiles the pattern over the plane. The remainder takes the sign of the dividend in C++, so x = -1
// with a width of 8 gives -1 and is moved to column 7. Width and height must be above zero, which
// callers check through usePattern.
CPixel PatternPixel(CImNav* pattern, int32_t x, int32_t y) {
  const int32_t w = pattern->GetWidth();
  const int32_t h = pattern->GetHeight();
  int32_t px = x % w;
  int32_t py = y % h;
  if (px < 0) px += w;
  if (py < 0) py += h;
  return pattern->GetRow(py)[px];
}

// The renderer counts as active when its layer index is anything but -2. The display image then
// holds a preview laid out in view space, so the painters read it at view positions and do not
// scale it.
bool DynamicRendererActive() {
  CTN3Renderer* renderer = GetProgramRenderer();
  return renderer != nullptr && renderer->dynamicRenderer.layerIndex != -2;
}

CCanvasDocumentServices* Services() { return GetCanvasDocumentServices(); }

}  // namespace

CCanvasDirtyRectUpdater::~CCanvasDirtyRectUpdater() {
  columnWeights.SetSize(0, 0);
  rowWeights.SetSize(0, 0);
}

// ---- the shadow ----

void CCanvasDirtyRectUpdater::BuildEdgeFalloff() {
  // Building runs only when the tables are marked, and the mark is cleared at the very end. A
  // return for an empty rectangle or a failed allocation leaves it set, so a later call tries
  // again.
  if (tablesDirty == 0) return;
  const int32_t w = ShadowRect.Width();
  const int32_t h = ShadowRect.Height();
  if (w < 1 || h < 1) return;
  if (!columnWeights.SetSize(w, 0) || !rowWeights.SetSize(h, 0)) {
    // No shadow shows outside the canvas until the tables can be had.
    if (canvas != nullptr) ShadowRect = canvas->viewRect;
    return;
  }
  const double softness = shadowSoftness;
  const double spread = 3.5 * softness;
  const double s = 3.5 / std::max(spread, 0.5);
  // Turns the softness into a falloff length in pixels. Softness 5 gives a spread of 17.5, a reach
  // of 18 and a step s of 0.2, so the outermost step has i * s = 3.4 and a weight of about 0.003.
  // Softness 0 gives a reach of 0, no falloff steps and a hard edge; the max keeps the division
  // defined.
  const int32_t reach = static_cast<int32_t>(std::lround(spread));
  const uint32_t a = shadowColour >> 24;

  // Limits the falloff to half the width, rounded up, so the two sides meet and do not overrun
  // each other. With w = 9 and a longer reach, n is 5 and both sides write the middle column 4
  // with the same value, since both have i = 0 there.
  const int32_t n = std::min((w + 1) / 2, reach);
  std::fill(columnWeights.data, columnWeights.data + w, 65536u);
  for (int32_t i = 0; i < n; ++i) {
    const double g = std::exp(-(i * s) * (i * s) / 2.0);
    const uint32_t v = static_cast<uint32_t>(std::lround(g * 65536.0));
    // Step i = 0, with full weight, is the innermost one, and the weights fall towards both outer
    // edges. Columns are scaled to 65536.
    columnWeights.data[n - 1 - i] = v;
    columnWeights.data[w - n + i] = v;
  }
  const int32_t m = std::min((h + 1) / 2, reach);
  // Rows use the same curve, but scaled by the shadow colour's alpha. The product of a column and
  // a row entry then needs only a shift by 24 to come down to 8 bits, so a change of the shadow's
  // alpha needs these tables rebuilt.
  std::fill(rowWeights.data, rowWeights.data + h, a * 257);
  for (int32_t i = 0; i < m; ++i) {
    const double g = std::exp(-(i * s) * (i * s) / 2.0);
    const uint32_t v = static_cast<uint32_t>(std::lround(g * a * 257.0));
    rowWeights.data[m - 1 - i] = v;
    rowWeights.data[h - m + i] = v;
  }
  tablesDirty = 0;
}

// Places the shadow around the view rectangle in the canvas's own unrotated space and returns the
// area that canvas and shadow cover together. Without a canvas the last CoverRect comes back
// unchanged.
Rect CCanvasDirtyRectUpdater::UpdateShadowRect() {
  if (canvas == nullptr) return CoverRect;
  // Turns the offset backwards by the canvas's rotation, because drawing turns the whole shadow
  // forwards again and it would otherwise swing round with the canvas. At a quarter turn an offset
  // of (0, 8) is stored as (8, 0) and shows on screen as (0, 8).
  const double angle = -static_cast<double>(canvas->rotation) * kTwoPi;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const int32_t dx = static_cast<int32_t>(std::lround(shadowOffset.x * c - shadowOffset.y * s));
  const int32_t dy = static_cast<int32_t>(std::lround(shadowOffset.y * c + shadowOffset.x * s));
  const int32_t grow = static_cast<int32_t>(shadowSoftness * 2.4f);
  const Rect& v = canvas->viewRect;
  const Rect moved = OffsetRect(v, dx, dy);
  const Rect shadow{moved.left - grow, moved.top - grow, moved.right + grow, moved.bottom + grow};
  // The tables are indexed from the shadow's corner, so only a new size makes them stale; a shadow
  // that just moves keeps them.
  if (shadow.Width() != ShadowRect.Width() || shadow.Height() != ShadowRect.Height()) tablesDirty = 1;
  ShadowRect = shadow;
  CoverRect = UnionRects(v, ShadowRect);
  return CoverRect;
}

uint32_t CCanvasDirtyRectUpdater::ShadowAlphaAt(int32_t x, int32_t y) const {
  const int32_t cx = x - ShadowRect.left;
  const int32_t cy = y - ShadowRect.top;
  // Checks the tables' sizes as well as the rectangle's, since the two can differ until the tables
  // are rebuilt. A position outside either has no shadow.
  if (cx < 0 || cy < 0 || cx >= columnWeights.size || cy >= rowWeights.size) return 0;
  if (cx >= ShadowRect.Width() || cy >= ShadowRect.Height()) return 0;
  // In the middle of an opaque black shadow the entries are 65536 and 65535, so k is 255 and the
  // returned alpha is 254.
  const uint64_t k = (static_cast<uint64_t>(columnWeights.data[cx]) * rowWeights.data[cy]) >> 24;
  return static_cast<uint32_t>(((static_cast<uint64_t>(shadowColour >> 8)) * k) >> 24) & 0xFFu;
}

// The lookup for a turned canvas, where view pixels fall between table entries. Each table is read
// with linear interpolation before the two weights are multiplied as in ShadowAlphaAt.
uint32_t CCanvasDirtyRectUpdater::ShadowAlphaAtF(double x, double y) const {
  const double fx = x - ShadowRect.left;
  const double fy = y - ShadowRect.top;
  const int32_t w = std::min(ShadowRect.Width(), columnWeights.size);
  const int32_t h = std::min(ShadowRect.Height(), rowWeights.size);
  // Positions up to one pixel before the first entry are let through. The interpolation treats a
  // missing neighbour as 0, so the border fades over one pixel: half a pixel outside reads half of
  // the first entry.
  if (w < 1 || h < 1 || fx < -1.0 || fy < -1.0 || fx >= w || fy >= h) return 0;
  auto read = [](const uint32_t* table, int32_t count, double f) -> double {
    const int32_t i0 = static_cast<int32_t>(std::floor(f));
    const double t = f - i0;
    const double a = (i0 >= 0 && i0 < count) ? table[i0] : 0.0;
    const double b = (i0 + 1 >= 0 && i0 + 1 < count) ? table[i0 + 1] : 0.0;
    return a + (b - a) * t;
  };
  const double c = read(columnWeights.data, w, fx);
  const double r = read(rowWeights.data, h, fy);
  const uint64_t k = static_cast<uint64_t>(c * r) >> 24;
  return static_cast<uint32_t>(((static_cast<uint64_t>(shadowColour >> 8)) * k) >> 24) & 0xFFu;
}

CPixel CCanvasDirtyRectUpdater::BackgroundColour() const {
  // Forces full alpha. OverBackground keeps the alpha of its background, so pixels composited on
  // this colour come out opaque as well.
  return GetCanvasViewHost()->GetBackgroundColour() | 0xFF000000u;
}

// ---- drawing ----

ResultCode CCanvasDirtyRectUpdater::Draw(const Rect& rect, CImage* view) {
  if (canvas == nullptr) return kResultCreateFailed;
  // Has to come before the bands start, as they read the shadow tables from several threads
  // without a lock.
  RebuildTablesWhenMarked();
  // Both parts are drawn unless the document services switch them off. The shadow flag also
  // decides whether a band starts from nothing or is drawn under what the view already holds.
  int32_t shadow = 1;
  int32_t background = 1;
  if (CCanvasDocumentServices* services = Services()) services->GetDrawFlags(canvas, &shadow, &background);
  // The preview is copied to the view position by position, so its image must have the view's
  // exact size; otherwise nothing is drawn.
  if (DynamicRendererActive() && canvas->displayImage != nullptr && view != nullptr &&
      (view->GetWidth() != canvas->displayImage->GetWidth() || view->GetHeight() != canvas->displayImage->GetHeight()))
    return kResultInvalidObject;

  ResultCode result = kResultSuccess;
  const int32_t w = rect.Width();
  const int32_t h = rect.Height();
  // Taken here, before any band runs: the bands then only read it.
  displayImage = canvas->displayImage;
  if (MultithreadingEnabled != 0 && WorkerCount >= 2 && w >= 80 && h >= 80) {
    // Makes more bands than workers so that an uneven load evens out. With 4 workers and 400 rows,
    // count is 9 and a band has 400 / 8 + 1 = 51 rows, so eight bands do, the last with 43.
    // Dividing by count - 1 and adding one makes count - 1 bands enough to reach the bottom. With
    // at least 2 workers, count is 5 or more, so the divisor is not zero.
    const int32_t count = std::min(2 * WorkerCount + 1, 16);
    const int32_t rowsPerBand = std::max(h / (count - 1) + 1, 20);
    // Grown before anything is queued, because the jobs hold pointers to the records and resizing
    // later could move them under a running worker.
    if (bands.count < count && bands.SetCount(count) != kResultSuccess) return kResultOutOfMemory;
    int32_t used = 0;
    int32_t top = rect.top;
    for (int32_t i = 0; i < count && top < rect.bottom; ++i) {
      DrawBandRecord& band = bands.data[i];
      band.view = view;
      band.rect = Rect{rect.left, top, rect.right, std::min(top + rowsPerBand, rect.bottom)};
      band.shadow = shadow;
      band.background = background;
      band.result = kResultSuccess;
      top = band.rect.bottom;
      ++used;
    }
    WorkJob job(0xFFFFFFFFu);
    for (int32_t i = 0; i < used; ++i) {
      const ResultCode queued = job.Queue(&CCanvasDirtyRectUpdater::DrawBandJob, this, &bands.data[i]);
      // A band that could not be queued is not drawn. Its record carries the failure, and the loop
      // goes on so that the bands already queued are still waited for below.
      if (queued != kResultSuccess) bands.data[i].result = queued;
    }
    job.Wait();
    job.Close();
    // The first band that failed is the answer.
    for (int32_t i = 0; i < used && result == kResultSuccess; ++i) result = bands.data[i].result;
  } else {
    result = DrawBand(rect, view, shadow, background);
  }
  // What follows is painted over the finished bands, on the calling thread and for the whole area
  // at once, in the order text decorations, selection, cursor. It also runs when a band failed,
  // and the bands' result is what the caller gets.
  if (canvas->skipProjectImage != 0) return result;

  CCanvasDocumentServices* services = Services();
  CCanvasViewHost* host = GetCanvasViewHost();
  if (services != nullptr) {
    CLayerBase* layer = canvas->GetCurrentLayer();
    if (layer != nullptr && layer->layerType == kLayerTypeText) services->DrawTextDecorations(canvas, rect, view);
  }
  GetCanvasSelectionServices()->RenderSelectionOverlay(SelectionOverlayBand{view, rect}, canvas,
                                                       host->GetSelectionBackdrop());
  if (services != nullptr) {
    int32_t selectionCursor = 0;
    // The selection cursor is asked for only with the selection tool in mode 2 and no pen button
    // held. Without an app or a tablet manager the flag stays 0.
    if (canvas->currentTool != nullptr && host->GetToolId(canvas->currentTool) == kToolSelection &&
        host->GetSelectionMode(canvas->currentTool) == 2) {
      CAppBase* app = GetApp();
      TabletManager* tablet = app != nullptr ? app->GetTabletManager() : nullptr;
      if (tablet != nullptr && tablet->GetPenButtons() == 0) selectionCursor = 1;
    }
    services->DrawCursor(canvas, rect, view, selectionCursor);
  }
  return result;
}

// Entry point for a worker. The outcome goes into the band's record, where Draw looks for it after
// waiting, so the job itself reports success even when the drawing failed.
ResultCode CCanvasDirtyRectUpdater::DrawBandJob(void* updater, void* band) {
  DrawBandRecord* record = static_cast<DrawBandRecord*>(band);
  record->result = static_cast<CCanvasDirtyRectUpdater*>(updater)->DrawBand(record->rect, record->view, record->shadow,
                                                                            record->background);
  return kResultSuccess;
}

ResultCode CCanvasDirtyRectUpdater::DrawBand(const Rect& rect, CImage* view, int32_t shadow, int32_t background) {
  if (canvas == nullptr) return kResultCreateFailed;
  // The pixel-by-pixel forms draw under what the view holds once the band is
  // cleared; the row forms write every pixel they draw and clear only the rest.
  if (shadow != 0 && CurrentRowTarget() == kRowReference) {
    CImNav nav(view, &rect);
    if (nav.IsValid() == 0) return kResultOutOfMemory;
    nav.Fill(0);
  }
  // The unrotated painter steps along whole rows and columns of the display, which holds only for
  // a rotation of exactly 0. The smallest turn takes the other path.
  if (canvas->rotation != 0.0f) return DrawRotated(rect, view, shadow, background);
  return DrawUnrotated(rect, view, shadow, background);
}

// Tracing and grid expect an area relative to the view rectangle's corner, guides one in widget
// coordinates. The unrotated painter passes 0 for inside because it draws the first two itself,
// over the canvas part only.
void CCanvasDirtyRectUpdater::DrawOverlays(const Rect& rect, CImage* view, int32_t inside) {
  CCanvasDocumentServices* services = Services();
  if (services == nullptr) return;
  if (inside != 0) {
    const Rect& v = canvas->viewRect;
    const Rect relative = OffsetRect(rect, -v.left, -v.top);
    services->DrawTracing(canvas, relative, view);
    services->DrawGrid(canvas, relative, view);
  }
  services->DrawGuides(canvas, rect, view);
}

ResultCode CCanvasDirtyRectUpdater::DrawUnrotated(const Rect& r, CImage* view, int32_t shadow, int32_t background) {
  CImNav nav(view, &r);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  // The band as the navigator clipped it, in the widget's coordinates.
  const Point origin = view->GetOrigin();
  const Rect band = OffsetRect(nav.GetRect(), -origin.x, -origin.y);
  if (band.IsEmpty()) return kResultSuccess;
  // Takes widget coordinates and does no range check, so x and y must lie inside band. The loops
  // below keep to that by working on rectangles intersected with it.
  auto pixel = [&](int32_t x, int32_t y) -> CPixel& { return nav.GetRow(y - band.top)[x - band.left]; };

  const Rect& v = canvas->viewRect;
  const CPixel b = BackgroundColour();
  CCanvasDocumentServices* services = Services();
  CImage* patternImage = services != nullptr ? services->GetBackgroundPattern() : nullptr;
  CImNav pattern(patternImage);
  const bool usePattern =
      patternImage != nullptr && pattern.IsValid() != 0 && pattern.GetWidth() > 0 && pattern.GetHeight() > 0;

  const bool rows = CurrentRowTarget() != kRowReference;
  // Clears a rectangle of the band where the row forms draw under nothing.
  auto clear = [&](const Rect& area) {
    // Nothing to clear in two cases: with the shadow off, the view's pixels must survive to be
    // drawn under, and in the pixel-by-pixel form DrawBand has already cleared the whole band.
    if (!rows || shadow == 0) return;
    for (int32_t y = area.top; y < area.bottom; ++y) std::fill_n(&pixel(area.left, y), area.Width(), 0u);
  };

  Rect outside[4];
  // Up to four pieces of the band lie outside the view rectangle. They show only shadow and
  // background, while the part inside is painted from the display image further down.
  const int32_t pieces = SubtractRect(band, v, outside);
  // Cleared pieces hold only the shadow's colour at some alpha, which the
  // plain background turns into one of 256 pixels.
  CPixel overBackground[256];
  const bool byAlpha = rows && shadow != 0 && background != 0 && !usePattern;
  if (byAlpha) {
    // An opaque shadow pixel is taken as it is, matching the slower loop below, which skips pixels
    // with alpha 255.
    for (uint32_t a = 0; a < 256; ++a) {
      const CPixel p = (shadowColour & 0x00FFFFFFu) | (a << 24);
      overBackground[a] = a == 255 ? p : OverBackground(p, b);
    }
  }
  for (int32_t k = 0; k < pieces && byAlpha; ++k) {
    const Rect& piece = outside[k];
    const Rect s = IntersectRects(piece, ShadowRect);
    // Beside the shadow every pixel is the one of alpha 0.
    for (int32_t y = piece.top; y < piece.bottom; ++y) {
      CPixel* row = &pixel(piece.left, y);
      const bool shaded = y >= s.top && y < s.bottom && s.left < s.right;
      // Splits the row into plain, shaded and plain runs. On a row the shadow misses, both ends
      // are piece.right, so the first fill covers the whole row and the other two runs are empty.
      const int32_t from = shaded ? s.left : piece.right;
      const int32_t to = shaded ? s.right : piece.right;
      std::fill(row, row + (from - piece.left), overBackground[0]);
      for (int32_t x = from; x < to; ++x) row[x - piece.left] = overBackground[ShadowAlphaAt(x, y)];
      std::fill(row + (to - piece.left), row + (piece.right - piece.left), overBackground[0]);
    }
  }
  // The general way for these pieces: with a pattern, without a background, without a shadow, or
  // in the pixel-by-pixel form. The shadow is written first and the background is then worked in
  // beneath it.
  for (int32_t k = 0; k < pieces && !byAlpha; ++k) {
    const Rect& piece = outside[k];
    clear(piece);
    if (shadow != 0) {
      const Rect s = IntersectRects(piece, ShadowRect);
      for (int32_t y = s.top; y < s.bottom; ++y)
        for (int32_t x = s.left; x < s.right; ++x)
          pixel(x, y) = (shadowColour & 0x00FFFFFFu) | (ShadowAlphaAt(x, y) << 24);
    }
    if (background != 0) {
      for (int32_t y = piece.top; y < piece.bottom; ++y) {
        for (int32_t x = piece.left; x < piece.right; ++x) {
          CPixel& p = pixel(x, y);
          if (Alpha(p) == 255) continue;
          const CPixel under = usePattern ? TintByPattern(b, PatternPixel(&pattern, x, y)) : b;
          p = OverBackground(p, under);
        }
      }
    }
  }

  const Rect s = IntersectRects(band, v);
  // With no canvas in this band, or no display image, only the guides remain to be drawn. The
  // inner part is still cleared, so that the row forms leave no old pixels behind.
  if (s.IsEmpty() || displayImage == nullptr) {
    clear(s);
    if (shadow != 0) DrawOverlays(band, view, 0);
    return kResultSuccess;
  }
  CImNav display(displayImage);
  if (display.IsValid() == 0) return kResultOutOfMemory;
  const int32_t W = display.GetWidth();
  const int32_t H = display.GetHeight();
  const float z = canvas->zoom;
  const int32_t fx = canvas->flipX;
  const int32_t fy = canvas->flipY;
  const bool dynamic = DynamicRendererActive();
  // Display cells per view pixel in 16.16: zoom 0.5 gives 131072, zoom 0.25 gives 262144. At other
  // zooms it stays 0 and the block helpers are not used.
  const int64_t boxStep = z <= kBoxZoomLimit ? std::lround(65536.0 / z) : 0;
  // The display cells [first, end) that view pixel `index` averages along
  // one axis of `extent` cells, mirrored when `flip` is set.
  const auto block = [boxStep](int64_t index, int32_t extent, int32_t flip, int32_t& first, int32_t& end) {
    // One block's end is the next one's first, so no cell is skipped or counted twice. At zoom 0.3
    // the step is 218453 and the blocks start as [0, 3), [3, 6), [6, 9), [9, 13). Past the edge of
    // the display, end does not exceed first, which callers read as an empty block.
    first = static_cast<int32_t>((index * boxStep) >> 16);
    end = std::min(static_cast<int32_t>(((index + 1) * boxStep) >> 16), extent);
    // Mirrors the whole half-open range: with an extent of 10, [0, 2) becomes [8, 10).
    if (flip != 0) {
      const int32_t mirrored = extent - end;
      end = extent - first;
      first = mirrored;
    }
    first = std::max(first, 0);
    end = std::min(end, extent);
  };
  // The opaque mean of display cells [c0, c1) x [r0, r1); false for none.
  const auto boxMean = [&display](int32_t c0, int32_t c1, int32_t r0, int32_t r1, CPixel* mean) {
    // Leaves mean untouched when there is nothing to average, so the caller's starting value
    // stands. The alpha of the display cells is not read; the result is written as opaque.
    if (c1 <= c0 || r1 <= r0) return false;
    uint64_t sums[3] = {0, 0, 0};
    for (int32_t yy = r0; yy < r1; ++yy) {
      const CPixel* row = display.GetRow(yy);
      for (int32_t xx = c0; xx < c1; ++xx) {
        sums[0] += Channel(row[xx], 16);
        sums[1] += Channel(row[xx], 8);
        sums[2] += Channel(row[xx], 0);
      }
    }
    const uint64_t area = static_cast<uint64_t>(c1 - c0) * (r1 - r0);
    *mean = 0xFF000000u | static_cast<CPixel>((sums[0] / area) << 16) | static_cast<CPixel>((sums[1] / area) << 8) |
            static_cast<CPixel>(sums[2] / area);
    return true;
  };
  // The bilinear zoom: a position before the first pixel reads it whole;
  // one at or past the last pair reads the last pixel whole.
  auto place = [](int64_t position, int32_t size, int32_t* index, uint32_t* fraction) {
    // Whenever the size is at least 2, the index is at most size - 2, so the caller can read index
    // + 1 without a check. With one pixel the index is 0 and callers use that pixel for both
    // halves of the pair.
    const int64_t i = position >> 16;
    if (position < 0 || size < 2) {
      *index = 0;
      *fraction = 0;
    } else if (i >= size - 1) {
      *index = size - 2;
      *fraction = 0xFFFF;
    } else {
      *index = static_cast<int32_t>(i);
      *fraction = static_cast<uint32_t>(position & 0xFFFF);
    }
  };
  const double left = s.left - v.left;
  const double top = s.top - v.top;
  const int64_t mixStep = std::lround(65536.0 / z);
  // A mirrored row starts from the far end and walks backwards. For W = 300 at zoom 2 with left =
  // 0 it starts at 299 and moves by -0.5, so the next view pixel reads at 298.5.
  const int64_t xStart = fx != 0 ? std::llround((W - 1 - left / z) * 65536.0) : std::llround((left / z) * 65536.0);
  const int64_t xStep = fx != 0 ? -mixStep : mixStep;
  auto mixRow = [&](int32_t y, int32_t* ry, uint32_t* wy) {
    const double j = y - s.top;
    int64_t sy = static_cast<int64_t>((j / z + top / z) * 65536.0);
    // Mirrors the row position about the image in 16.16: with H = 200, position 0 becomes 199 *
    // 65536, the last row.
    if (fy != 0) sy = static_cast<int64_t>(H) * 65536 - sy - 65536;
    uint32_t fry;
    place(sy, H, ry, &fry);
    *wy = Smoothstep(fry);
  };

  // The row forms of the three zooms; any other answer than success leaves
  // the band to the pixel-by-pixel forms.
  auto drawByRows = [&]() -> ResultCode {
    const bool cleared = shadow != 0;
    const int32_t n = s.Width();
    // Scratch: the gathered pairs, two mixed rows, the computed row, the
    // column table and its weights.
    CMemBlockT<CPixel> scratch;
    // One block holds everything: five pixel rows, two index rows and, in the remaining 2 * n
    // entries, the weights. That leaves 8 bytes a column for a Weights4, so a larger one needs a
    // larger factor here. The allocations in this lambda come before any pixel is written, so a
    // failure lets the pixel forms start on an untouched band.
    if (!scratch.SetSize(n * 9, 0)) return kResultOutOfMemory;
    CPixel* const gatheredA = scratch.data;
    CPixel* const gatheredB = gatheredA + n;
    CPixel* const mixed[2] = {gatheredB + n, gatheredB + 2 * n};
    CPixel* const computed = gatheredB + 3 * n;
    auto* const columns = reinterpret_cast<int32_t*>(computed + n);
    auto* const columnsNext = columns + n;
    auto* const weights = reinterpret_cast<Weights4*>(columnsNext + n);
    // Puts computed pixels [0, count) at x of row y; with cleared the band
    // holds nothing to draw under.
    auto put = [&](int32_t x, int32_t y, const CPixel* from, int32_t count) {
      CPixel* out = &pixel(x, y);
      if (cleared) {
        CopyPixelRow(from, out, count);
      } else {
        for (int32_t i = 0; i < count; ++i) out[i] = UnderExisting(out[i], from[i]);
      }
    };
    auto blank = [&](int32_t x0, int32_t x1, int32_t y) {
      if (cleared && x1 > x0) std::fill_n(&pixel(x0, y), x1 - x0, 0u);
    };

    if (z == 1.0f) {
      // Columns [lo, hi) are those the display covers; the rest of the part is blanked. Clamping
      // hi from lo upwards keeps the range from turning negative when the display ends before the
      // band.
      const int32_t lo = std::clamp(v.left, s.left, s.right);
      const int32_t hi = std::clamp(v.left + W, lo, s.right);
      for (int32_t y = s.top; y < s.bottom; ++y) {
        int32_t row = y - v.top;
        if (fy != 0) row = H - 1 - row;
        if (row < 0 || row >= H) {
          blank(s.left, s.right, y);
          continue;
        }
        const CPixel* source = display.GetRow(row);
        blank(s.left, lo, y);
        blank(hi, s.right, y);
        if (fx == 0) {
          put(lo, y, source + (lo - v.left), hi - lo);
        } else {
          for (int32_t x = lo; x < hi; ++x) computed[x - lo] = source[W - 1 - (x - v.left)];
          put(lo, y, computed, hi - lo);
        }
      }
      return kResultSuccess;
    }

    if (z <= kBoxZoomLimit) {
      // Two by two blocks side by side, the half zoom, go by pairs of rows;
      // every other block is summed from the sums of its display columns
      // over the block's rows, each column summed once a view row.
      const bool halves = boxStep == 2 * 65536 && fx == 0 && fy == 0;
      // Only whole pairs of columns go through the halving. With W = 9 that is 4 view pixels, and
      // an odd last column is left to the general code below.
      const int32_t halvesEnd = std::clamp(v.left + W / 2, s.left, s.right);
      // The blocks' columns, the same on every row: columns and columnsNext
      // hold each view pixel's [first, end), over the display columns
      // [spanFirst, spanEnd).
      int32_t spanFirst = W;
      int32_t spanEnd = 0;
      // The column blocks depend only on x, so they are worked out once. Empty blocks are kept out
      // of the span, because their bounds can lie past the image.
      for (int32_t i = 0; i < n; ++i) {
        block(s.left + i - v.left, W, fx, columns[i], columnsNext[i]);
        if (columnsNext[i] > columns[i]) {
          spanFirst = std::min(spanFirst, columns[i]);
          spanEnd = std::max(spanEnd, columnsNext[i]);
        }
      }
      const int32_t span = std::max(spanEnd - spanFirst, 0);
      CMemBlockT<uint32_t> sums;
      if (!sums.SetSize(3 * (span + 1), 0)) return kResultOutOfMemory;
      uint32_t* const sum[3] = {sums.data, sums.data + span + 1, sums.data + 2 * (span + 1)};
      // The blocks take a few areas only, each one's reciprocal kept.
      uint32_t areas[8] = {};
      uint64_t reciprocals[8] = {};
      // A small cache with the low three bits of the area as its slot: areas 9, 12 and 16 sit in
      // slots 1, 4 and 0. Two areas sharing a slot push each other out, which costs time but not
      // correctness, as the stored area is compared first. Area 0 would match an unused slot, so
      // the caller must not ask for it.
      auto reciprocal = [&](uint32_t area) {
        const uint32_t slot = area & 7u;
        if (areas[slot] != area) {
          areas[slot] = area;
          reciprocals[slot] = view_rows::ReciprocalOf(area);
        }
        return reciprocals[slot];
      };
      for (int32_t y = s.top; y < s.bottom; ++y) {
        int32_t r0 = 0, r1 = 0;
        block(y - v.top, H, fy, r0, r1);
        if (r1 <= r0) {
          blank(s.left, s.right, y);
          continue;
        }
        int32_t x = s.left;
        // Needs two full display rows. The last row of an odd height has only one, so it goes
        // through the general sums instead.
        if (halves && r1 - r0 == 2 && halvesEnd > x) {
          view_rows::HalveRow(display.GetRow(r0) + 2 * (x - v.left), display.GetRow(r0 + 1) + 2 * (x - v.left),
                              computed, halvesEnd - x);
          put(x, y, computed, halvesEnd - x);
          x = halvesEnd;
        }
        if (x >= s.right) continue;
        // Running sums over the span: a block's is the difference of two,
        // exact in wrapping 32-bit arithmetic as the block's own sum fits.
        std::fill_n(sums.data, 3 * (span + 1), 0u);
        // The sums are added from index 1 on, so entry 0 stays 0 and, after the running addition,
        // entry c holds the total of the first c columns. Columns of 5, 7 and 9 give 0, 5, 12, 21,
        // and the block [1, 3) is 21 - 5 = 16.
        for (int32_t yy = r0; yy < r1; ++yy)
          view_rows::AddColumnSums(display.GetRow(yy) + spanFirst, sum[0] + 1, sum[1] + 1, sum[2] + 1, span);
        for (int32_t c = 1; c <= span; ++c) {
          sum[0][c] += sum[0][c - 1];
          sum[1][c] += sum[1][c - 1];
          sum[2][c] += sum[2][c - 1];
        }
        const int32_t first = x;
        for (; x < s.right; ++x) {
          const int32_t i = x - s.left;
          const int32_t c0 = columns[i];
          const int32_t c1 = columnsNext[i];
          CPixel& mean = computed[x - first];
          const uint64_t area = c1 > c0 ? static_cast<uint64_t>(c1 - c0) * static_cast<uint64_t>(r1 - r0) : 0;
          // Blocks too large for the reciprocal are averaged cell by cell. An empty block gives 0,
          // which in a cleared band is written out as a blank pixel.
          if (area == 0 || area > view_rows::kReciprocalLimit) {
            mean = 0;
            if (area != 0) boxMean(c0, c1, r0, r1, &mean);
            continue;
          }
          const uint64_t m = reciprocal(static_cast<uint32_t>(area));
          const int32_t a0 = c0 - spanFirst;
          const int32_t a1 = c1 - spanFirst;
          mean = 0xFF000000u | view_rows::DivideBy(sum[0][a1] - sum[0][a0], m) << 16 |
                 view_rows::DivideBy(sum[1][a1] - sum[1][a0], m) << 8 | view_rows::DivideBy(sum[2][a1] - sum[2][a0], m);
        }
        if (cleared) {
          put(first, y, computed, s.right - first);
        } else {
          // A block without cells leaves the pixel the view holds.
          for (int32_t at = first; at < s.right; ++at) {
            const int32_t i = at - s.left;
            if (columnsNext[i] > columns[i]) put(at, y, computed + (at - first), 1);
          }
        }
      }
      return kResultSuccess;
    }

    // The mix of each column's pair is the same on every row, so each
    // display row is mixed across once and kept while the rows below use it.
    int64_t sx = xStart;
    for (int32_t i = 0; i < n; ++i, sx += xStep) {
      uint32_t fraction;
      // Fills the index and weight tables from the same positions the pixel form below uses; they
      // depend only on the column and serve every row of the band.
      place(sx, W, &columns[i], &fraction);
      columnsNext[i] = W > 1 ? columns[i] + 1 : columns[i];
      weights[i] = view_rows::MakeWeights4(Smoothstep(fraction));
    }
    int32_t held[2] = {-1, -1};
    // Returns the display row mixed across, from one of two slots. Keep names the other row of the
    // pair, whose slot must not be overwritten while the caller holds a pointer to it. Going from
    // rows 4 and 5 to 5 and 6, row 5 is found and row 6 replaces row 4, so each step down costs
    // one new mix.
    auto mixedRow = [&](int32_t row, int32_t keep) -> const CPixel* {
      for (int32_t k = 0; k < 2; ++k)
        if (held[k] == row) return mixed[k];
      const int32_t k = held[0] == keep ? 1 : 0;
      const CPixel* source = display.GetRow(row);
      if (W > 1) {
        // Every pair is a pixel and the next one.
        view_rows::MixColumnPairsRow(source, columns, weights, mixed[k], n);
      } else {
        for (int32_t i = 0; i < n; ++i) {
          gatheredA[i] = source[columns[i]];
          gatheredB[i] = source[columnsNext[i]];
        }
        view_rows::MoveRowToward(gatheredA, gatheredB, weights, mixed[k], n);
      }
      held[k] = row;
      return mixed[k];
    };
    for (int32_t y = s.top; y < s.bottom; ++y) {
      int32_t ry;
      uint32_t wy;
      mixRow(y, &ry, &wy);
      // An image of a single row is mixed with itself, which keeps the read inside the display.
      const int32_t below = H > 1 ? ry + 1 : ry;
      const CPixel* upper = mixedRow(ry, below);
      const CPixel* lower = mixedRow(below, ry);
      if (cleared && wy == 0) {
        // A weight of 0 keeps the upper row: every other row at zoom 2.
        std::copy_n(upper, n, &pixel(s.left, y));
      } else if (cleared) {
        view_rows::MoveRowTowardBy(upper, lower, wy, &pixel(s.left, y), n);
      } else {
        view_rows::MoveRowTowardBy(upper, lower, wy, computed, n);
        put(s.left, y, computed, n);
      }
    }
    return kResultSuccess;
  };

  // When the row forms succeed, this branch has nothing left to do. When they run out of memory,
  // control falls to one of the pixel forms, which clear the part themselves. A preview never goes
  // through the row forms.
  if (rows && !dynamic && drawByRows() == kResultSuccess) {
    // Drawn.
  } else if (dynamic) {
    clear(s);
    // The display holds the preview in view space.
    for (int32_t y = s.top; y < s.bottom; ++y) {
      for (int32_t x = s.left; x < s.right; ++x) {
        // Reads the preview at the widget position itself, without taking off the view rectangle's
        // corner. A preview pixel that is not fully opaque is replaced by the plain background
        // colour.
        const CPixel d = (x >= 0 && y >= 0 && x < W && y < H) ? display.GetRow(y)[x] : 0;
        pixel(x, y) = UnderExisting(pixel(x, y), Alpha(d) == 255 ? d : b);
      }
    }
  } else if (z == 1.0f) {
    clear(s);
    for (int32_t y = s.top; y < s.bottom; ++y) {
      int32_t row = y - v.top;
      if (fy != 0) row = H - 1 - row;
      if (row < 0 || row >= H) continue;
      const CPixel* source = display.GetRow(row);
      for (int32_t x = s.left; x < s.right; ++x) {
        int32_t column = x - v.left;
        if (fx != 0) column = W - 1 - column;
        if (column < 0 || column >= W) continue;
        pixel(x, y) = UnderExisting(pixel(x, y), source[column]);
      }
    }
  } else if (z <= kBoxZoomLimit) {
    clear(s);
    for (int32_t y = s.top; y < s.bottom; ++y) {
      int32_t r0 = 0, r1 = 0;
      block(y - v.top, H, fy, r0, r1);
      for (int32_t x = s.left; x < s.right; ++x) {
        int32_t c0 = 0, c1 = 0;
        block(x - v.left, W, fx, c0, c1);
        CPixel mean = 0;
        if (boxMean(c0, c1, r0, r1, &mean)) pixel(x, y) = UnderExisting(pixel(x, y), mean);
      }
    }
  } else {
    clear(s);
    for (int32_t y = s.top; y < s.bottom; ++y) {
      int32_t ry;
      uint32_t wy;
      mixRow(y, &ry, &wy);
      // The pair of rows comes from mixRow, as in the row form, and the columns from place with
      // the same start and step, so the two forms sample the same positions.
      const CPixel* row0 = display.GetRow(ry);
      const CPixel* row1 = display.GetRow(H > 1 ? ry + 1 : ry);
      int64_t sx = xStart;
      for (int32_t x = s.left; x < s.right; ++x, sx += xStep) {
        int32_t cx;
        uint32_t fcx;
        place(sx, W, &cx, &fcx);
        const uint32_t wx = Smoothstep(fcx);
        const int32_t cx1 = W > 1 ? cx + 1 : cx;
        const CPixel top0 = MovePixelToward(row0[cx], row0[cx1], wx);
        const CPixel bottom0 = MovePixelToward(row1[cx], row1[cx1], wx);
        pixel(x, y) = UnderExisting(pixel(x, y), MovePixelToward(top0, bottom0, wy));
      }
    }
  }
  if (shadow != 0) {
    CCanvasDocumentServices* overlays = Services();
    if (overlays != nullptr) {
      // Tracing and grid are limited to the part inside the view rectangle and drawn over the
      // finished pixels; the guides that follow may cross the whole band. With the shadow flag off
      // none of the three is drawn.
      const Rect relative = OffsetRect(s, -v.left, -v.top);
      overlays->DrawTracing(canvas, relative, view);
      overlays->DrawGrid(canvas, relative, view);
    }
    DrawOverlays(band, view, 0);
  }
  return kResultSuccess;
}

ResultCode CCanvasDirtyRectUpdater::DrawRotated(const Rect& r, CImage* view, int32_t shadow, int32_t background) {
  CImNav nav(view, &r);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  const Point origin = view->GetOrigin();
  const Rect band = OffsetRect(nav.GetRect(), -origin.x, -origin.y);
  if (band.IsEmpty()) return kResultSuccess;
  CImNav display(displayImage);
  // A missing display does not end the drawing: every pixel then counts as unpainted and shows
  // shadow and background.
  const bool haveDisplay = displayImage != nullptr && display.IsValid() != 0;
  const int32_t W = haveDisplay ? display.GetWidth() : 0;
  const int32_t H = haveDisplay ? display.GetHeight() : 0;

  const Rect& v = canvas->viewRect;
  const double a = -static_cast<double>(canvas->rotation) * kTwoPi;
  const double ca = std::cos(a);
  const double sa = std::sin(a);
  // The centre pixel of the view rectangle faces the canvas's centre cell, so
  // that a turn close to 0 leaves every pixel where it was.
  const double mx = (v.left + v.right - 1) * 0.5;
  const double my = (v.top + v.bottom - 1) * 0.5;
  const double iz = 1.0 / canvas->zoom;
  const bool mirrorX = canvas->flipX != 0;
  const bool mirrorY = canvas->flipY != 0;
  const bool dynamic = DynamicRendererActive();
  const bool box = canvas->zoom <= kBoxZoomLimit;
  const bool linear = canvas->busy != 0;
  // At least one display pixel wide, so a block in the averaging form has a positive size.
  const int64_t boxStep = std::max<int64_t>(std::llround(iz * 65536.0), 65536);

  const CPixel b = BackgroundColour();
  CCanvasDocumentServices* services = Services();
  CImage* patternImage = services != nullptr ? services->GetBackgroundPattern() : nullptr;
  CImNav pattern(patternImage);
  const bool usePattern =
      patternImage != nullptr && pattern.IsValid() != 0 && pattern.GetWidth() > 0 && pattern.GetHeight() > 0;

  // Steps of the source position per view column, in 16.16.
  const int64_t dxCol = std::llround(ca * iz * 65536.0 * (mirrorX ? -1.0 : 1.0));
  const int64_t dyCol = std::llround(sa * iz * 65536.0 * (mirrorY ? -1.0 : 1.0));
  auto sourceAt = [&](double x, double y, int64_t* sx, int64_t* sy) {
    double fxs = W / 2.0 - 0.5 - ((mx - x) * ca - (my - y) * sa) * iz;
    double fys = H / 2.0 - 0.5 - ((my - y) * ca + (mx - x) * sa) * iz;
    if (mirrorX) fxs = W - 1 - fxs;
    if (mirrorY) fys = H - 1 - fys;
    *sx = std::llround(fxs * 65536.0);
    *sy = std::llround(fys * 65536.0);
  };
  auto read = [&](int32_t x, int32_t y) -> CPixel {
    // Outside the image the answer is a transparent pixel, so the mixes at the border fade out and
    // do not repeat the edge.
    if (x < 0 || y < 0 || x >= W || y >= H) return 0;
    return display.GetRow(y)[x];
  };

  // The shadow's alpha at view (x, y), taken at the point in the unrotated
  // view space.
  auto shadowAlphaAt = [&](int32_t x, int32_t y) -> uint32_t {
    const double ux = (x - mx) * ca - (y - my) * sa + mx;
    const double uy = (x - mx) * sa + (y - my) * ca + my;
    return ShadowAlphaAtF(ux, uy);
  };
  // Paint p over the shadow of that alpha over what lies under the canvas,
  // drawn under target.
  auto compose = [&](CPixel target, CPixel p, CPixel under, uint32_t alpha) -> CPixel {
    // Layers are joined from the bottom up: shadow over background, paint over that, and what the
    // view holds on top. If everything is transparent, the target is returned unchanged.
    if (alpha != 0) under = Over16((shadowColour & 0x00FFFFFFu) | (alpha << 24), under);
    const CPixel result = Over16(target, Over16(p, under));
    return Alpha(result) > 0 ? result : target;
  };
  // The pixel at view (x, y) reading the display at (sx, sy) in 16.16, drawn
  // under what the view holds there.
  auto shade = [&](int32_t x, int32_t y, int64_t sx, int64_t sy, CPixel target) -> CPixel {
    // Nothing can show beneath an opaque pixel, so the costly part is skipped.
    if (Alpha(target) == 255) return target;
    CPixel p = 0;
    if (haveDisplay) {
      const int32_t ix = static_cast<int32_t>(sx >> 16);
      const int32_t iy = static_cast<int32_t>(sy >> 16);
      if (dynamic) {
        // The position in the display only decides whether the pixel lies on the canvas. The
        // colour comes from view (x, y), because the preview is already turned.
        p = (sx >= 0 && sy >= 0 && ix < W && iy < H) ? read(x, y) : 0x00FFFFFFu;
      } else if (box) {
        p = 0x00FFFFFFu;
        const int32_t x0 = ix;
        const int32_t y0 = iy;
        const int32_t x1 = static_cast<int32_t>((sx + boxStep) >> 16);
        const int32_t y1 = static_cast<int32_t>((sy + boxStep) >> 16);
        const int32_t cx0 = std::max(x0, 0), cy0 = std::max(y0, 0);
        const int32_t cx1 = std::min(x1, W), cy1 = std::min(y1, H);
        if (cx1 > cx0 && cy1 > cy0) {
          uint64_t sums[3] = {0, 0, 0};
          uint64_t alphaSum = 0;
          for (int32_t yy = cy0; yy < cy1; ++yy) {
            const CPixel* row = display.GetRow(yy);
            for (int32_t xx = cx0; xx < cx1; ++xx) {
              const uint32_t al = Alpha(row[xx]);
              alphaSum += al;
              // Colours are weighted by alpha, so transparent cells do not darken the mean;
              // dividing by alphaSum afterwards takes the weight out again.
              sums[0] += static_cast<uint64_t>(Channel(row[xx], 16)) * al;
              sums[1] += static_cast<uint64_t>(Channel(row[xx], 8)) * al;
              sums[2] += static_cast<uint64_t>(Channel(row[xx], 0)) * al;
            }
          }
          // The area of the whole block, including cells outside the image. A 2 by 2 block with
          // one opaque column inside has alphaSum 510 over area 4 and gets alpha 127, which
          // softens the canvas border.
          const uint64_t area = static_cast<uint64_t>(std::max(x1 - x0, 1)) * std::max(y1 - y0, 1);
          if (alphaSum > 0) {
            p = static_cast<CPixel>(std::min<uint64_t>(alphaSum / area, 255) << 24) |
                static_cast<CPixel>((sums[0] / alphaSum) << 16) | static_cast<CPixel>((sums[1] / alphaSum) << 8) |
                static_cast<CPixel>(sums[2] / alphaSum);
          }
        }
      } else if (ix >= -1 && iy >= -1 && ix < W && iy < H) {
        // Up to one pixel outside the image the edge pixels mix with
        // transparency, which antialiases the canvas border.
        const uint32_t fxw = static_cast<uint32_t>(sx & 0xFFFF);
        const uint32_t fyw = static_cast<uint32_t>(sy & 0xFFFF);
        // While the canvas is busy, the top eight bits of the fraction serve as the weight
        // directly; otherwise they are eased by Smoothstep. The row form makes the same choice
        // through mix.
        const uint32_t wx = linear ? (fxw >> 8) : Smoothstep(fxw);
        const uint32_t wy = linear ? (fyw >> 8) : Smoothstep(fyw);
        if (ix >= 0 && iy >= 0 && ix + 1 < W && iy + 1 < H) {
          const CPixel* r0 = display.GetRow(iy) + ix;
          const CPixel* r1 = display.GetRow(iy + 1) + ix;
          // Inside opaque paint, the common case, the mix needs no alpha
          // weighting.
          if ((r0[0] & r0[1] & r1[0] & r1[1]) >= 0xFF000000u)
            p = MovePixelToward(MovePixelToward(r0[0], r0[1], wx), MovePixelToward(r1[0], r1[1], wx), wy);
          else
            p = BilinearARGB(r0[0], r0[1], r1[0], r1[1], wx, wy);
        } else {
          p = BilinearARGB(read(ix, iy), read(ix + 1, iy), read(ix, iy + 1), read(ix + 1, iy + 1), wx, wy);
        }
      }
    }
    // Opaque paint hides shadow and background, so the shadow lookup is made only for pixels that
    // let something through.
    if (Alpha(p) == 255) return UnderExisting(target, p);
    CPixel under = 0;
    if (background != 0)
      under = usePattern ? TintByPattern(b, PatternPixel(&pattern, x - band.left, y - band.top)) : b;
    return compose(target, p, under, shadow != 0 ? shadowAlphaAt(x, y) : 0);
  };

  // The row form: pixels whose four display pixels lie inside and are
  // opaque, most of a turned canvas, are gathered and mixed (or, at half
  // zoom, averaged) a row at a time; every other pixel is shaded alone. The
  // band is drawn under nothing when the shadow is drawn, else under what it
  // holds.
  const int32_t n = band.Width();
  CMemBlockT<CPixel> scratch;
  const bool halves = box && boxStep == 2 * 65536;
  // The allocation is tested last, so it is made only when the other conditions hold, and its
  // failure simply selects the pixel form. Of the averaging zooms only the exact half has a row
  // form.
  const bool rows = CurrentRowTarget() != kRowReference && haveDisplay && !dynamic && (halves || !box) &&
                    scratch.SetSize(n * 3, 0);
  CPixel* const computed = scratch.data;
  auto* const alone = reinterpret_cast<int32_t*>(computed + n);
  CPixel* const held = reinterpret_cast<CPixel*>(alone + n);
  const bool cleared = shadow != 0;
  // Only the pixel-by-pixel form has the band cleared before it draws.
  const bool unclearedBand = cleared && CurrentRowTarget() != kRowReference;
  const int32_t mix = halves ? view_rows::kTurnedHalves : linear ? view_rows::kTurnedLinear : view_rows::kTurnedSmooth;
  // Whether the display gives no paint at all at (sx, sy), as shade reads it.
  auto readsNothing = [&](int64_t sx, int64_t sy) {
    const int32_t ix = static_cast<int32_t>(sx >> 16);
    const int32_t iy = static_cast<int32_t>(sy >> 16);
    if (box) {
      const int32_t x1 = static_cast<int32_t>((sx + boxStep) >> 16);
      const int32_t y1 = static_cast<int32_t>((sy + boxStep) >> 16);
      return !(std::min(x1, W) > std::max(ix, 0) && std::min(y1, H) > std::max(iy, 0));
    }
    return !(ix >= -1 && iy >= -1 && ix < W && iy < H);
  };
  // Drawn under nothing over the plain background, a pixel without paint is
  // one of 256, by the shadow's alpha there.
  const bool byAlpha = rows && cleared && !usePattern;
  CPixel bareByAlpha[256];
  if (byAlpha) {
    // Filled through compose, so the table holds what shade would give for a pixel without paint.
    // A pattern rules it out, since the background then differs from pixel to pixel.
    for (uint32_t alpha = 0; alpha < 256; ++alpha) bareByAlpha[alpha] = compose(0, 0, background != 0 ? b : 0, alpha);
  }

  for (int32_t y = band.top; y < band.bottom; ++y) {
    CPixel* out = nav.GetRow(y - band.top);
    // Each row starts afresh, so that a band's pixels do not depend on where
    // the band begins.
    int64_t sx = 0;
    int64_t sy = 0;
    sourceAt(band.left, y, &sx, &sy);
    if (!rows) {
      for (int32_t x = band.left; x < band.right; ++x, sx += dxCol, sy += dyCol) {
        CPixel& target = out[x - band.left];
        target = shade(x, y, sx, sy, unclearedBand ? 0u : target);
      }
      continue;
    }
    const view_rows::TurnedWalk walk{display.GetRow(0), display.GetStride(), W, H, sx, sy, dxCol, dyCol};
    int32_t lone = 0;
    if (cleared) {
      // Mixes the pixels it can and writes the offsets of the others to alone, with their number
      // in lone. The entries it leaves out are filled by the loop at the end.
      view_rows::TurnedRow(walk, mix, out, alone, &lone, n);
    } else {
      view_rows::TurnedRow(walk, mix, computed, alone, &lone, n);
      // Saves the view's pixels at the skipped offsets first, because the next loop merges
      // computed into the whole row, including entries that were not computed. The shading below
      // then draws under the saved values.
      for (int32_t k = 0; k < lone; ++k) held[k] = out[alone[k]];
      for (int32_t i = 0; i < n; ++i) out[i] = UnderExisting(out[i], computed[i]);
    }
    // The rest, at the positions the walk along the row gives them.
    for (int32_t k = 0; k < lone; ++k) {
      const int32_t i = alone[k];
      // Multiplying the 64-bit step by the offset gives the position that i additions would reach,
      // so a pixel shaded alone fits its mixed neighbours without a seam.
      const int64_t ax = sx + i * dxCol;
      const int64_t ay = sy + i * dyCol;
      if (byAlpha && readsNothing(ax, ay)) {
        out[i] = bareByAlpha[shadowAlphaAt(band.left + i, y)];
      } else {
        out[i] = shade(band.left + i, y, ax, ay, cleared ? 0u : held[k]);
      }
    }
  }
  if (shadow != 0) {
    CCanvasDocumentServices* overlays = Services();
    if (overlays != nullptr) {
      // The area passed on is the whole band, measured from the view rectangle's corner but not
      // turned. The guides get the band in widget coordinates.
      const Rect relative = OffsetRect(band, -v.left, -v.top);
      overlays->DrawTracing(canvas, relative, view);
      overlays->DrawGrid(canvas, relative, view);
      overlays->DrawGuides(canvas, band, view);
    }
  }
  return kResultSuccess;
}

// ---- moving and invalidating ----

void CCanvasDirtyRectUpdater::RepaintRoot() { GetCanvasViewHost()->RefreshRoot(); }

// Moves the view rectangle to (x, y) by scrolling the pixels already on screen and invalidating
// only the rim. The target is clamped, so the canvas may stop short of the requested place.
void CCanvasDirtyRectUpdater::MoveCanvasTo(int32_t x, int32_t y) {
  if (canvas == nullptr || canvas->viewWidget == nullptr) return;
  RebuildTablesWhenMarked();
  // Brings CoverRect up to date for the old position. The regions below are taken from it before
  // the view rectangle changes.
  UpdateShadowRect();
  Rect& v = canvas->viewRect;
  if (DynamicRendererActive() && canvas->displayImage != nullptr) {
    CImNav nav(canvas->displayImage);
    if (nav.IsValid() != 0) ScrollNavigatorWrapped(&nav, Point{x - v.left, y - v.top});
  }
  CRegion cover;
  CRegion inside;
  // The cover is made generously and the inside sparingly: only strips within the canvas are
  // scrolled, and what lies between the two regions is repainted. If either region fails, the
  // canvas is not moved.
  const bool regionsMade =
      ViewRectToRegion(CoverRect, &cover, 1) == kResultSuccess && ViewRectToRegion(v, &inside, 0) == kResultSuccess;
  if (regionsMade) {
    const Point old{v.left, v.top};
    const int32_t w = v.Width();
    const int32_t h = v.Height();
    v = Rect{x, y, x + w, y + h};
    // Kept in reach: half the container (or the canvas, when smaller) stays
    // covered.
    Point container{};
    if (canvas->viewWidget->GetContainerSize(&container) == 0) canvas->viewWidget->GetViewSize(&container);
    const Rect turned = RotatedRectBounds(v, static_cast<float>(canvas->rotation * kTwoPi));
    auto clampAxis = [](int32_t* lo, int32_t* hi, int32_t bounds, int32_t size, int32_t containerSize) {
      // Works on the unrotated rectangle but limits its turned bounds, which stick out by half of
      // extra on each side. For size and bounds 600 in a container of 1000, low may not pass 500
      // nor high fall below 500. A canvas of 200 gets the limits 800 and 200, so it stays wholly
      // in view.
      const int32_t extra = bounds - size;
      const int32_t maxLow = std::max(containerSize - bounds, containerSize / 2) + extra / 2;
      const int32_t minHigh = std::min(bounds, containerSize / 2) - extra / 2;
      if (*lo > maxLow) {
        *hi += maxLow - *lo;
        *lo = maxLow;
      } else if (*hi < minHigh) {
        *lo += minHigh - *hi;
        *hi = minHigh;
      }
    };
    clampAxis(&v.left, &v.right, turned.Width(), w, container.x);
    clampAxis(&v.top, &v.bottom, turned.Height(), h, container.y);
    // Measured after clamping, so the scroll, both rectangles and the invalidated rim follow the
    // distance really moved.
    const int32_t dx = v.left - old.x;
    const int32_t dy = v.top - old.y;
    ShadowRect = OffsetRect(ShadowRect, dx, dy);
    CoverRect = OffsetRect(CoverRect, dx, dy);

    // The floating canvas widget would be scrolled with the pixels under it.
    CCanvasDocumentServices* services = Services();
    CCanvasViewHost* host = GetCanvasViewHost();
    host->HoldBackdrop(1);
    const int32_t floating = services != nullptr ? services->SetFloatingCanvasWidgetVisible(0) : 0;
    host->HoldBackdrop(0);
    canvas->viewWidget->ScrollArea(inside, Point{dx, dy});
    // The rim holds the shadow and the canvas's edge strips. It is invalidated where it was, to
    // wipe it, and where it goes, to draw it.
    if (cover.SubtractRegion(inside) == kResultSuccess) {
      for (int32_t i = 0; i < cover.GetCount(); ++i) {
        const Rect& ring = cover.GetRect(i);
        canvas->viewWidget->InvalidateRect(ring, 0);
        canvas->viewWidget->InvalidateRect(OffsetRect(ring, dx, dy), 0);
      }
    }
    // A nonzero value can only come from services that exist, so the pointer is valid here. The
    // widget returns once the scroll is done, and only if it was hidden above.
    if (floating != 0) services->SetFloatingCanvasWidgetVisible(1);
  }
  RepaintRoot();
}

ResultCode CCanvasDocumentServices::DrawGrid(CCanvas* canvas, const Rect& rect, CImage* view) {
  CCanvasGridManager* grid = GetGridManager(canvas);
  if (grid == nullptr || canvas == nullptr || view == nullptr) return kResultSuccess;
  // The grid takes the area relative to the view rectangle and a navigator
  // over the same pixels of the view image.
  const Rect& v = canvas->viewRect;
  // Goes to widget coordinates to clip against the view image, then back for the grid. With the
  // view rectangle at (40, 30), a relative area starting at (0, 0) is clipped as one starting at
  // (40, 30), and the navigator covers those same pixels.
  const Rect area = ClipRectToRect(OffsetRect(rect, v.left, v.top), Rect{0, 0, view->GetWidth(), view->GetHeight()});
  if (area.IsEmpty()) return kResultSuccess;
  CImNav nav(view, &area);
  return grid->DrawGrid(OffsetRect(area, -v.left, -v.top), &nav);
}

ResultCode CCanvasDocumentServices::DrawTracing(CCanvas* canvas, const Rect& rect, CImage* view) {
  if (canvas == nullptr) return kResultSuccess;
  if (canvas->rotation != 0.0f) return canvas->tracingManager.DrawIntoRotatedView(rect, view);
  return canvas->tracingManager.DrawIntoView(rect, view);
}

ResultCode CCanvasDocumentServices::PostTracingColour(CCanvas* canvas, Vec2 point) {
  return canvas != nullptr ? canvas->tracingManager.PostSampledCanvasColour(point) : kResultSuccess;
}

void CCanvasDocumentServices::InvalidateHighlight(CCanvas*) {
  CCanvasHighlightOverlayManager* highlight = GetHighlightManager();
  if (highlight != nullptr && highlight->IsActive() != 0) highlight->RedrawArea(0);
}

void CCanvasDirtyRectUpdater::InvalidateView(int32_t repaint) {
  if (canvas == nullptr) return;
  CCanvasDocumentServices* services = Services();
  if (services != nullptr) services->InvalidateHighlight(canvas);
  if (canvas->viewRect.IsEmpty()) return;
  if (services != nullptr && services->IsSymmetryOn(canvas) != 0) services->ShowSymmetryControl(canvas);
  // The order matters: updating the rectangle may mark the tables as stale and sets their size,
  // the falloff is then built for it, and only afterwards is CoverRect invalidated.
  UpdateShadowRect();
  BuildEdgeFalloff();
  InvalidateRegion(CoverRect);
  if (repaint != 0) RepaintRoot();
}

void CCanvasDirtyRectUpdater::InvalidateCanvasArea(int32_t repaint) {
  if (canvas == nullptr) return;
  RebuildTablesWhenMarked();
  // Covers the canvas without its shadow, for changes that leave the surroundings as they are.
  // Turning is taken care of in InvalidateRegion.
  if (canvas->viewWidget != nullptr && !canvas->viewRect.IsEmpty()) InvalidateRegion(canvas->viewRect);
  if (repaint != 0) RepaintRoot();
}

void CCanvasDirtyRectUpdater::InvalidateCanvasRect(const Rect& rect, int32_t repaint) {
  if (canvas == nullptr || canvas->viewWidget == nullptr || canvas->viewRect.IsEmpty()) return;
  RebuildTablesWhenMarked();
  // The rectangle is measured in view pixels from the view rectangle's corner, already at the
  // current zoom; the conversion mirrors, shifts and turns it but does not scale.
  const Rect v = CanvasRectToView(rect);
  if (!v.IsEmpty()) canvas->viewWidget->InvalidateRect(v, 0);
  if (repaint != 0) RepaintRoot();
}

Rect CCanvasDirtyRectUpdater::CanvasRectToView(const Rect& rect) {
  if (canvas == nullptr) return Rect{};
  const Rect& v = canvas->viewRect;
  Rect r = rect;
  // Mirrors within the view rectangle's width: with a width of 600, columns 10 to 50 become 550 to
  // 590. Left and right change places, so the result keeps left below right.
  if (canvas->flipX != 0) r = Rect{v.Width() - rect.right, r.top, v.Width() - rect.left, r.bottom};
  if (canvas->flipY != 0) r = Rect{r.left, v.Height() - rect.bottom, r.right, v.Height() - rect.top};
  r = IntersectRects(OffsetRect(r, v.left, v.top), v);
  if (r.IsEmpty()) return Rect{};
  if (canvas->rotation == 0.0f) return r;
  Vec2 corners[4];
  const Vec2 centre{static_cast<float>((v.left + v.right) >> 1), static_cast<float>((v.top + v.bottom) >> 1)};
  RotateRectCorners(r, static_cast<float>(canvas->rotation * kTwoPi), centre, corners);
  // A turned rectangle is reported as the upright box around its four corners, so the result
  // covers more than the rectangle itself. Coordinates are widened slightly before rounding and
  // kept within the widget.
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  Point size{};
  if (canvas->viewWidget != nullptr) canvas->viewWidget->GetViewSize(&size);
  const float w = static_cast<float>(std::max(size.x - 1, 0));
  const float h = static_cast<float>(std::max(size.y - 1, 0));
  return Rect{static_cast<int32_t>(std::lround(std::clamp(minX - 0.5f, 0.0f, w))),
              static_cast<int32_t>(std::lround(std::clamp(minY - 0.5f, 0.0f, h))),
              static_cast<int32_t>(std::lround(std::clamp(maxX + 1.0f, 0.0f, w))),
              static_cast<int32_t>(std::lround(std::clamp(maxY + 1.0f, 0.0f, h)))};
}

void CCanvasDirtyRectUpdater::InvalidateRegion(const Rect& rect) {
  if (canvas == nullptr || canvas->viewWidget == nullptr) return;
  CRegion region;
  if (ViewRectToRegion(rect, &region, 1) != kResultSuccess) return;
  for (int32_t i = 0; i < region.GetCount(); ++i) canvas->viewWidget->InvalidateRect(region.GetRect(i), 0);
}

// Describes a rectangle in the canvas's space as widget rectangles. Upright it is just the one;
// turned, the shape is cut into ten horizontal strips. With outer set the strips reach around the
// shape, otherwise they stay at its narrower width. The old contents are dropped first, and
// without a widget the region stays empty and the call succeeds.
ResultCode CCanvasDirtyRectUpdater::ViewRectToRegion(const Rect& rect, CRegion* region, int32_t outer) {
  region->Clear();
  if (canvas == nullptr || canvas->viewWidget == nullptr) return kResultSuccess;
  if (canvas->rotation == 0.0f) return region->AddRect(rect);
  const Rect& v = canvas->viewRect;
  const Vec2 centre{static_cast<float>((v.left + v.right) >> 1), static_cast<float>((v.top + v.bottom) >> 1)};
  Vec2 c[4];
  RotateRectCorners(rect, static_cast<float>(canvas->rotation * kTwoPi), centre, c);
  float minY = c[0].y, maxY = c[0].y;
  for (const Vec2& p : c) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  Point size{};
  canvas->viewWidget->GetViewSize(&size);
  const int32_t height = size.y;
  const int32_t top = static_cast<int32_t>(std::clamp(minY - 0.5f, 0.0f, static_cast<float>(std::max(height - 1, 0))));
  const int32_t bottom = static_cast<int32_t>(std::clamp(maxY + 1.0f, 0.0f, static_cast<float>(height)));
  const int32_t span = bottom - top;
  for (int32_t k = 0; k < 10; ++k) {
    // Multiplying before dividing makes each strip begin where the last one ended: top 0 and span
    // 105 give 0, 10, 21, 31 and so on up to 105. A span below 10 makes some strips empty, and
    // these are skipped.
    const int32_t y0 = top + k * span / 10;
    const int32_t y1 = top + (k + 1) * span / 10;
    Rect strip;
    if (outer != 0) {
      double xmin = 1e20, xmax = -1e20;
      for (const Vec2& p : c) {
        // A corner inside the strip can stick out further than the edges do at its top and bottom
        // lines, so it has to count towards the outer width.
        if (p.y >= y0 && p.y <= y1) {
          xmin = std::min<double>(xmin, p.x);
          xmax = std::max<double>(xmax, p.x);
        }
      }
      for (int32_t e = 0; e < 4; ++e) {
        for (const int32_t line : {y0, y1}) {
          const float x = EdgeCrossingX(c[e], c[(e + 1) & 3], static_cast<float>(line));
          if (x == kNoIntersection) continue;
          xmin = std::min<double>(xmin, x);
          xmax = std::max<double>(xmax, x);
        }
      }
      if (xmin > xmax) continue;
      // One pixel is added on both sides to make up for the cut to whole numbers.
      strip = Rect{static_cast<int32_t>(xmin - 1), y0, static_cast<int32_t>(xmax + 1), y1};
    } else {
      double minima[2] = {1e20, 1e20};
      double maxima[2] = {-1e20, -1e20};
      const int32_t lines[2] = {y0, y1};
      for (int32_t l = 0; l < 2; ++l) {
        for (int32_t e = 0; e < 4; ++e) {
          const float x = EdgeCrossingX(c[e], c[(e + 1) & 3], static_cast<float>(lines[l]));
          if (x == kNoIntersection) continue;
          minima[l] = std::min<double>(minima[l], x);
          maxima[l] = std::max<double>(maxima[l], x);
        }
      }
      // If either line misses the shape, as in a strip that holds its topmost corner, the strip is
      // left out. MoveCanvasTo then repaints that part with the rim and does not scroll it.
      if (minima[0] > maxima[0] || minima[1] > maxima[1]) continue;
      // Takes the larger of the two left ends and the smaller of the two right ends. The shape is
      // convex, so what lies within it at both lines lies within it at every height between.
      strip = Rect{static_cast<int32_t>(std::max(minima[0], minima[1]) + 1), y0,
                   static_cast<int32_t>(std::min(maxima[0], maxima[1]) + 1), y1};
    }
    if (strip.IsEmpty()) continue;
    const ResultCode result = region->AppendRect(strip);
    // On failure the region keeps the strips added so far, so callers must look at the result
    // before using it.
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}
