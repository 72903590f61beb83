// The spotlight highlight: placing, fading, invalidating and drawing.
#include "app/canvas/highlight_overlays.h"

#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/soft_falloff_table.h"
#include "app/cells/over_pixels.h"
#include "app/cells/paint_cell.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"

namespace {

// Keeps one spotlight ring, works out which view pixels it touches and blends it into the view
// image. StartHighlight and PlaceStep change the circle in canvas units, InvalidateHighlight turns
// old and new circles into view rectangles, and DrawHighlight later paints whatever circle is
// current. Strength travels separately: StartHighlight and StartFade only set the fade, and
// TickFade copies its value into strength, so a first highlight stays invisible until a tick.
// Dragging and script recording reach the application through the registered host, or through this
// do-nothing default when none is set.
struct NoHighlightHost final : CCanvasHighlightHost {};
NoHighlightHost defaultHost;
CCanvasHighlightHost* registeredHost = nullptr;

constexpr float kFadeMilliseconds = 500.0f;
constexpr float kFadeInterval = 20.0f;

}  // namespace

CCanvasHighlightHost* GetCanvasHighlightHost() {
  return registeredHost != nullptr ? registeredHost : &defaultHost;
}

// The pointer is not owned: a host must stay alive until another one, or null, replaces it. Null
// brings the default back, so GetCanvasHighlightHost never returns null.
void SetCanvasHighlightHost(CCanvasHighlightHost* host) { registeredHost = host; }

CCanvasHighlightOverlayManager::CCanvasHighlightOverlayManager() : fade(0.0f, 1.0f, 40.0f, 0.1f, 1) {}

int32_t CCanvasHighlightOverlayManager::IsActive() const {
  return enabled != 0 && strength > 0.0f && radius > 0.0f && fade.GetCurrent() != 0.0f ? 1 : 0;
}

ResultCode CCanvasHighlightOverlayManager::StartHighlight(float newRadius, uint32_t newColour, int32_t refresh,
                                                          float x, float y) {
  if (canvas == nullptr) return kResultSuccess;
  if (radius > 0.0f) {
    // The old ring has to be invalidated before the fields change, because RedrawArea reads the
    // current centre and radius. Done later, the old ring's area would not be marked.
    const ResultCode code = RedrawArea(0);
    if (code != kResultSuccess) return code;
  }
  radius = newRadius;
  radiusCopy = newRadius;
  centre = Vec2{x, y};
  anchor = centre;
  colour = newColour;
  if (newRadius > 0.0f) {
    const ResultCode code = RedrawArea(0);
    if (code != kResultSuccess) return code;
  }
  fade.Hold(baseStrength);
  if (refresh != 0 && canvas->viewWidget != nullptr) canvas->viewWidget->Refresh();
  return kResultSuccess;
}

ResultCode CCanvasHighlightOverlayManager::StartFade() {
  // A highlight that no tick has shown yet still has strength 0, so fading it here does nothing
  // and the held base strength appears at the next tick.
  if (canvas == nullptr || enabled == 0 || !(strength > 0.0f) || !(radius > 0.0f)) return kResultSuccess;
  if (fade.IsRunning() == 0 || fade.GetCurrent() != 0.0f) {
    fade.Start(baseStrength, 0.0f, kFadeMilliseconds, kFadeInterval);
  }
  return kResultSuccess;
}

ResultCode CCanvasHighlightOverlayManager::TickFade() {
  const float value = fade.IsRunning() != 0 ? fade.GetValue() : fade.GetCurrent();
  // An unchanged value costs no repaint. The step that reaches 0 still counts as a change, and
  // that redraw is what removes the last trace of the ring.
  if (value == strength) return kResultSuccess;
  strength = value;
  return RedrawArea(1);
}

ResultCode CCanvasHighlightOverlayManager::RedrawArea(int32_t refresh) {
  return InvalidateHighlight(refresh, centre, radius);
}

ResultCode CCanvasHighlightOverlayManager::InvalidateHighlight(int32_t refresh, Vec2 atCentre, float atRadius) {
  if (canvas == nullptr || canvas->viewWidget == nullptr) return kResultSuccess;
  CCanvasViewWidget* view = canvas->viewWidget;
  if (atRadius > 0.0f && enabled != 0) {
    Vec2 c = atCentre;
    canvas->CanvasToView(&c);
    // Zoom scales the radius only; ringWidth is already in view pixels, so the ring stays equally
    // wide at every zoom.
    const double r = static_cast<double>(canvas->zoom) * atRadius;
    const double half = ringWidth + r;
    // The outer bounds round outward and the inner ones inward, each with 2 pixels to spare. With
    // centre 100, radius 20, width 50 and zoom 1, half is 70 and outer spans 28 to 172; innerHalf
    // is 14.14 and inner spans 88 to 112.
    const Rect outer{static_cast<int32_t>(std::floor(c.x - half)) - 2, static_cast<int32_t>(std::floor(c.y - half)) - 2,
                     static_cast<int32_t>(std::ceil(c.x + half)) + 2, static_cast<int32_t>(std::ceil(c.y + half)) + 2};
    // The square inscribed in the circle is never drawn on.
    const double innerHalf = r / std::sqrt(2.0);
    const Rect inner{static_cast<int32_t>(std::ceil(c.x - innerHalf)) + 2,
                     static_cast<int32_t>(std::ceil(c.y - innerHalf)) + 2,
                     static_cast<int32_t>(std::floor(c.x + innerHalf)) - 2,
                     static_cast<int32_t>(std::floor(c.y + innerHalf)) - 2};
    if (outer.left < outer.right && outer.top < outer.bottom) {
      if (inner.left < inner.right && inner.top < inner.bottom) {
        Rect pieces[4];
        const int32_t count = SubtractRect(outer, inner, pieces);
        for (int32_t i = 0; i < count; ++i) view->InvalidateRect(pieces[i], 0);
      } else {
        view->InvalidateRect(outer, 0);
      }
    }
  }
  if (refresh != 0) view->Refresh();
  return kResultSuccess;
}

ResultCode CCanvasHighlightOverlayManager::DrawHighlight(const Rect& rect, CImageBase* image) {
  if (canvas == nullptr || strength == 0.0f || enabled == 0 || !(radius > 0.0f)) return kResultSuccess;
  CImNav nav(image, &rect);
  if (!nav.IsValid()) return kResultOutOfMemory;
  Vec2 c = centre;
  canvas->CanvasToView(&c);
  const double r = static_cast<double>(canvas->zoom) * radius;
  const double s = static_cast<double>(strength) * 256.0;
  const double w = ringWidth;
  const double inner2 = r * r;
  const double edge2 = (r + 1.0) * (r + 1.0);
  const double outer2 = (w + r) * (w + r);
  const Rect& area = nav.GetRect();
  for (int32_t j = 0; j < nav.GetHeight(); ++j) {
    const double dy = static_cast<double>(area.top + j) - c.y;
    CPixel* row = nav.GetRow(j);
    for (int32_t i = 0; i < nav.GetWidth(); ++i) {
      const double dx = static_cast<double>(area.left + i) - c.x;
      const double d2 = dx * dx + dy * dy;
      // Comparing squared distances spares a square root for pixels outside the ring.
      if (d2 < inner2 || d2 > outer2) continue;
      double level;
      if (d2 < edge2) {
        // Over the first pixel the level climbs linearly from 0 on the circle to the full
        // strength, which softens the inner edge.
        level = std::round((std::sqrt(d2) - r) * s);
      } else {
        // t is the percentage of the ring's width and its square is the table index: 25 pixels
        // into a ring of 50 gives t = 50 and entry 2500. A ring width of 0 never divides here,
        // since then only pixels exactly on the circle pass the range check, and they take the
        // branch above.
        const double t = (std::sqrt(d2) - r) * 100.0 / w;
        const double k = std::round(t * t);
        level = k <= kSoftFalloffEntries - 1 ? std::round(SoftFalloffTable[static_cast<int32_t>(k)] * s) : 0.0;
      }
      // Converting a negative double to an unsigned integer is undefined, so the level is clamped
      // first.
      if (level < 0.0) level = 0.0;
      const CPixel overlay = ScaleAlphaByLevel(colour, static_cast<uint32_t>(level));
      const uint32_t alpha = overlay >> 24;
      if (alpha == 0) continue;
      if (alpha == 255) {
        row[i] = overlay;
        continue;
      }
      // Stretches alpha from 0..254 to a weight of 0..255 out of 256 without dividing: 51 stays
      // 51, 128 becomes 129.
      const uint32_t h = (alpha * 4227199u) >> 22;
      const CPixel p = row[i];
      const uint32_t red = CellStep((p >> 16) & 0xFF, (overlay >> 16) & 0xFF, h);
      const uint32_t green = CellStep((p >> 8) & 0xFF, (overlay >> 8) & 0xFF, h);
      const uint32_t blue = CellStep(p & 0xFF, overlay & 0xFF, h);
      row[i] = (p & 0xFF000000u) | (red << 16) | (green << 8) | blue;
    }
  }
  return kResultSuccess;
}

ResultCode CCanvasHighlightOverlayManager::RecordToScript() {
  CCanvasHighlightHost* host = GetCanvasHighlightHost();
  if (host->IsScriptRecording() != 0 && IsActive() != 0) {
    host->RecordSpotlight(fade.GetCurrent(), radius, centre, colour);
  }
  return kResultSuccess;
}

ResultCode CCanvasHighlightOverlayManager::PlaceByDrag(Vec2 viewPoint) {
  if (placing == 0 || viewWidget == nullptr) return kResultSuccess;
  ResultCode code = PlaceStep(viewPoint, 0);
  if (code != kResultSuccess) return code;
  CCanvasHighlightHost* host = GetCanvasHighlightHost();
  // With the default host the button is never down, so only the press step runs. If placing is
  // cleared while messages are pumped, the steps do nothing but the loop still waits for the
  // release.
  while (host->IsPointerButtonDown() != 0) {
    const Vec2 point = host->RootToView(viewWidget, host->GetCursorPosition());
    code = PlaceStep(point, 1);
    if (code != kResultSuccess) return code;
    host->YieldToMessages();
  }
  return kResultSuccess;
}

ResultCode CCanvasHighlightOverlayManager::PlaceStep(Vec2 viewPoint, int32_t phase) {
  if (placing == 0 || canvas == nullptr) return kResultSuccess;
  CCanvasHighlightHost* host = GetCanvasHighlightHost();
  Vec2 point = viewPoint;
  canvas->ViewToCanvas(&point);
  if (phase == 0) {
    pressPoint_ = point;
    modifierHeld_ = host->IsModifierDown() != 0 ? 1 : 0;
    // Radius 0 clears the old ring at once and leaves the centre at the press point; the drag
    // steps then give it a size.
    if (modifierHeld_ == 0) return StartHighlight(0.0f, colour, 1, point.x, point.y);
    return kResultSuccess;
  }
  // The modifier sticks: once seen during a drag, the rest of that drag moves the circle even
  // after the key is released. Only the next press resets it.
  if (host->IsModifierDown() != 0) modifierHeld_ = 1;
  // Marks the old ring without a refresh, so that the call at the end repaints old and new
  // together.
  ResultCode code = InvalidateHighlight(0, centre, radius);
  if (code != kResultSuccess) return code;
  if (modifierHeld_ == 0) {
    const float dx = point.x - pressPoint_.x;
    const float dy = point.y - pressPoint_.y;
    radius = std::sqrt(dx * dx + dy * dy);
    radiusCopy = radius;
  } else {
    centre = point;
  }
  return InvalidateHighlight(1, centre, radius);
}
