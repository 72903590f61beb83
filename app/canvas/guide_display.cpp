// The guides on the view: each guide's line clipped to the guide area and its
// label placed on the area's edge, their drawing into the view image, the
// cursor over them and the drags out of the guide buttons and across the
// canvas.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_gesture_services.h"
#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_guides.h"
#include "app/canvas/canvas_selection.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/canvas/canvas_stroke_services.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/blend_rows.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"
#include "framework/ui/app_base.h"
#include "framework/ui/window_base.h"
#include "platform/clock.h"
#include "platform/input_state.h"
#include "platform/windows.h"

namespace {

// Stored in all four viewLine values of a guide that misses the area. Rounded and taken relative
// to the drawn band it falls outside, so the unrotated drawing skips that guide without a separate
// flag.
constexpr float kOffView = -10000.0f;
// Used in two ways: a second press sooner than this after the first is a double click, and a press
// held this long becomes a drag even without movement.
constexpr uint32_t kDoubleClickMs = 500;
constexpr float kHitTolerance = 4.0f;
constexpr uint32_t kKeyEscape = 0x1B;
constexpr uint32_t kMessageDocumentChanged = 0xFF00000D;
constexpr uint32_t kMessageOnCanvasDrag = 0xFF0011E7;  // to the UI manager: {x, y, phase}

// One guide drag at a time, on the main thread: what it needs between its
// press, its moves and its release.
struct GuideDragState {
  // press and last are in view coordinates. last is the point of the previous call, so a move that
  // stays on the same pixel can be ignored.
  Vec2 press;
  Vec2 last;
  // Index the guide had at the press, or -1 when the drag itself makes the guide. The release uses
  // it to tell a moved guide from an added one.
  int32_t startVertical = -1;
  int32_t startHorizontal = -1;
  // Nonzero when the release has a change to record. Cancelling sets it back to 0, so the release
  // then records nothing.
  int32_t moved = 0;
  // Set by a first press and left set by a quick release, so the next press can see that it may be
  // the second half of a double click.
  int32_t doubleClickMark = 0;
  uint32_t pressTime = 0;
  // In canvas coordinates: the selection or painted bounds found by the first press. A double
  // click frames this rectangle as it stands and does not compute it again.
  Rect snapRect;
  CCaptureHolder* capture = nullptr;
};
// Kept for the whole run and shared by every guide manager. The mark, the press time and the snap
// rectangle must outlive a release, because the next press reads them.
GuideDragState drag;

Rect OffsetRect(const Rect& r, int32_t dx, int32_t dy) { return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

Rect IntersectRects(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4. NaN
// becomes 0, and the clamp comes before the cast because converting a value outside the int32_t
// range is undefined.
int32_t RoundToInt(float value) {
  const double r = std::nearbyint(static_cast<double>(value));
  if (std::isnan(r)) return 0;
  return static_cast<int32_t>(std::clamp(r, -2.0e9, 2.0e9));
}

bool SamePoint(Vec2 a, Vec2 b) { return RoundToInt(a.x) == RoundToInt(b.x) && RoundToInt(a.y) == RoundToInt(b.y); }

// The difference is taken modulo 2^32, so it stays right when the clock wraps between the press
// and now.
uint32_t SincePress() { return plat::MillisecondClock() - drag.pressTime; }

// The guide area: the view less the insets the pods' bars take.
Rect GuideArea(const CCanvas* canvas, Point insets) {
  // The insets count on the left and top only; right and bottom are the view's own size. Without a
  // canvas, a view or a view size the result is empty, which the caller takes as nowhere to show
  // guides.
  Point size{};
  if (canvas == nullptr || canvas->viewWidget == nullptr || canvas->viewWidget->GetViewSize(&size) == 0)
    return Rect{};
  return Rect{insets.x, insets.y, size.x, size.y};
}

void NotifyOnCanvasDrag(CCanvas* canvas, Vec2 point, int32_t phase) {
  if (canvas == nullptr) return;
  // The record lives on this stack frame, so its address is good only until the function returns.
  int32_t record[3] = {RoundToInt(point.x), RoundToInt(point.y), phase};
  const int64_t param = ParamFromPointer(record);
  (void)canvas->SendToUIManagerFlagged(kMessageOnCanvasDrag, canvas, ParamLow(param), ParamHigh(param));
}

// The pixel moved toward the colour by t (0..256), as the unrotated lines
// are blended.
CPixel TowardColour(CPixel pixel, CPixel colour, uint32_t t) {
  // Each of the three low channels moves by its distance times t / 256, rounded; the pixel keeps
  // its own alpha. From 0x80 to 0x50 with t = 192: (48 * 192 + 127) >> 8 = 36, and 128 - 36 =
  // 0x5C.
  if ((pixel & 0xFFFFFFu) == (colour & 0xFFFFFFu)) return pixel;
  CPixel out = pixel & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = (pixel >> shift) & 0xFFu;
    const uint32_t target = (colour >> shift) & 0xFFu;
    // The channels are unsigned, so the smaller is always taken from the larger and the step is
    // then added or subtracted. A plain target - c would wrap when the colour is darker.
    const uint32_t value = target > c ? c + (((target - c) * t + 127u) >> 8) : c - (((c - target) * t + 127u) >> 8);
    out |= value << shift;
  }
  return out;
}

// One run of a straight guide: step 1 walks along a row, the image's stride walks down a column.
// The index is widened before the multiplication so that a long column cannot overflow 32 bits.
void PaintRun(CPixel* pixels, int32_t count, int32_t step, CPixel colour) {
  const uint32_t alpha = colour >> 24;
  // An opaque colour replaces the whole pixel, its alpha included; the blended path below leaves
  // the pixel's alpha alone.
  if (alpha == 255) {
    for (int32_t i = 0; i < count; ++i) pixels[static_cast<intptr_t>(i) * step] = colour;
    return;
  }
  // Scales alpha 0..255 to a weight of 0..256 without a division: 0 gives 0, 191 gives 192 and 255
  // gives 256. The largest product stays below 2^32.
  const uint32_t t = (alpha * 0x40807Fu) >> 22;
  for (int32_t i = 0; i < count; ++i) {
    CPixel& p = pixels[static_cast<intptr_t>(i) * step];
    p = TowardColour(p, colour, t);
  }
}

}  // namespace

// ---- the two helpers ----

void LineF::Draw(uint32_t colour, CImNav* nav) const { (void)DrawThinLine(x0, y0, x1, y1, colour, nav); }

// Marks the small rectangles along the line instead of its bounding box, which for a slanted line
// could cover most of the view. The lambda captures nothing and gets the widget through the
// context pointer.
void LineF::Invalidate(float width, CCanvasViewWidget* widget) const {
  Point size{};
  if (widget == nullptr || widget->GetViewSize(&size) == 0) return;
  ForEachRectAlongLine(
      x0, y0, x1, y1, width, size.x, size.y,
      [](const Rect& rect, void* context) {
        if (!rect.IsEmpty()) static_cast<CCanvasViewWidget*>(context)->InvalidateRect(rect, 0);
      },
      widget);
}

Vec2 LineF::Intersect(Vec2 a, Vec2 b) const {
  Vec2 out{};
  IntersectLines(&out, Vec2{x0, y0}, Vec2{x1, y1}, a, b);
  return out;
}

CCaptureHolder::CCaptureHolder() {
  // Without a main window, or before it has a handle, no capture is tried. held_ becomes 1 only
  // when the capture was really taken.
  CWindowBase* window = GetMainWindow();
  if (window != nullptr && window->GetWindowHandle() != nullptr)
    held_ = plat::SetCapture(window->GetWindowHandle()) ? 1 : 0;
}

void CCaptureHolder::Release() {
  // Clearing held_ makes a second call harmless: a capture taken by someone else later is not
  // dropped by this holder.
  if (held_ != 0) plat::ReleaseCapture();
  held_ = 0;
}

// ---- geometry ----

void CGuideManager::UpdateGuideGeometry(int32_t orientation, int32_t index) {
  // Works out from the guide's canvas position what Draw and InvalidateGuide use, viewLine and
  // labelRect. It must run again whenever the position, the insets or the canvas's place on the
  // view change, or both keep using the old spot.
  GuideList& list = ListOf(orientation);
  if (index < 0 || index >= list.count) return;
  CGuide* guide = list.data[index];
  const Rect area = GuideArea(canvas, insets);
  // Moves the line and the label out of the view. The label's rectangle keeps its size and is only
  // shifted, so it no longer meets a drawn area.
  const auto offView = [&] {
    for (float& v : guide->viewLine) v = kOffView;
    guide->labelRect = guide->label != nullptr ? OffsetRect(guide->label->GetBounds(), -10000, -10000) : Rect{};
  };
  if (canvas == nullptr || area.IsEmpty()) {
    offView();
    return;
  }
  const float at = static_cast<float>(guide->position);
  const float w = static_cast<float>(canvas->width);
  const float h = static_cast<float>(canvas->height);
  // The guide runs ten canvas lengths to both sides of the canvas origin, so that it reaches well
  // past the canvas before clipping. On a canvas 100 high, a vertical guide at 100 runs from (100,
  // -1000) to (100, 1000).
  Vec2 a = orientation == kGuideVertical ? Vec2{at, -10.0f * h} : Vec2{-10.0f * w, at};
  Vec2 b = orientation == kGuideVertical ? Vec2{at, 10.0f * h} : Vec2{10.0f * w, at};
  canvas->CanvasToViewLine(&a, &b);
  // Clips a and b in place. With the canvas corner at (50, 20), zoom 1 and insets of 5 in a view
  // 600 high, that guide becomes x = 150 from y = 5 to y = 599. Any other result than success
  // means the line misses the area.
  if (ClipLineToRect(&a.x, &a.y, &b.x, &b.y, area) != kResultSuccess) {
    offView();
    return;
  }
  guide->viewLine[0] = a.x;
  guide->viewLine[1] = a.y;
  guide->viewLine[2] = b.x;
  guide->viewLine[3] = b.y;
  // Emptied first, so that the returns below leave no label behind from an earlier place.
  guide->labelRect = Rect{};
  if (guide->label == nullptr || guide->label->HasPixels() == 0) return;

  // The label sits where the guide meets the area's top edge (vertical
  // guides) or its left edge (horizontal ones), else the opposite edge, else
  // the remaining one.
  const LineF line(a, b);
  const float l = static_cast<float>(area.left);
  const float t = static_cast<float>(area.top);
  const float r = static_cast<float>(area.right);
  const float bo = static_cast<float>(area.bottom);
  Vec2 anchor{};
  if (orientation == kGuideVertical) {
    anchor = line.Intersect(Vec2{l, t}, Vec2{r, t});
    // The crossing is computed with the edge's line, so it can lie beyond the edge's ends. The
    // range check finds that and moves on to the next edge.
    if (anchor.x < l || anchor.x > r) anchor = line.Intersect(Vec2{l, bo}, Vec2{r, bo});
    if (anchor.x < l || anchor.x > r) anchor = line.Intersect(Vec2{l, t}, Vec2{l, bo});
  } else {
    anchor = line.Intersect(Vec2{l, t}, Vec2{l, bo});
    if (anchor.y < t || anchor.y > bo) anchor = line.Intersect(Vec2{r, t}, Vec2{r, bo});
    if (anchor.y < t || anchor.y > bo) anchor = line.Intersect(Vec2{l, t}, Vec2{r, t});
  }
  if (anchor.x <= -1.0f || anchor.y <= -1.0f) return;
  const int32_t lw = guide->label->GetWidth();
  const int32_t lh = guide->label->GetHeight();
  Rect label;
  // Centres the label on the anchor; the halves are whole-number divisions, so an odd width puts
  // the extra pixel on the right.
  label.left = RoundToInt(anchor.x) - lw / 2;
  label.right = label.left + lw;
  label.top = RoundToInt(anchor.y) - lh / 2;
  label.bottom = label.top + lh;
  // A label centred on an edge sticks out by half its size. It is shifted so that it begins 2
  // pixels outside the area: with area.left 5, a label at -10 moves by 13 to 3.
  if (label.left < area.left) {
    label = OffsetRect(label, area.left - 2 - label.left, 0);
  } else if (label.right > area.right) {
    label = OffsetRect(label, area.right + 2 - label.right, 0);
  }
  if (label.top < area.top) {
    label = OffsetRect(label, 0, area.top - 2 - label.top);
  } else if (label.bottom > area.bottom) {
    label = OffsetRect(label, 0, 2);
  }
  guide->labelRect = label;
}

void CGuideManager::UpdateAllGeometry() {
  for (int32_t i = 0; i < vertical.count; ++i) UpdateGuideGeometry(kGuideVertical, i);
  for (int32_t i = 0; i < horizontal.count; ++i) UpdateGuideGeometry(kGuideHorizontal, i);
}

// Marks the place last stored by UpdateGuideGeometry. A guide that changes place therefore needs
// one call before the update for the old place and one after it for the new.
void CGuideManager::InvalidateGuide(int32_t orientation, int32_t index, int32_t refresh) {
  const GuideList& list = ListOf(orientation);
  if (index < 0 || index >= list.count || canvas == nullptr) return;
  CCanvasViewWidget* view = canvas->viewWidget;
  if (view == nullptr) return;
  const CGuide* guide = list.data[index];
  const float* v = guide->viewLine;
  LineF(Vec2{v[0], v[1]}, Vec2{v[2], v[3]}).Invalidate(1.0f, view);
  const Rect& label = guide->labelRect;
  if (label.left < label.right && label.top < label.bottom) view->InvalidateRect(label, 0);
  if (refresh != 0) (void)view->Refresh();
}

// Passes refresh 0 for the single guides and refreshes once at the end, so the view is not
// repainted once per guide.
void CGuideManager::InvalidateAll(int32_t refresh) {
  for (int32_t i = 0; i < vertical.count; ++i) InvalidateGuide(kGuideVertical, i, 0);
  for (int32_t i = 0; i < horizontal.count; ++i) InvalidateGuide(kGuideHorizontal, i, 0);
  if (refresh != 0 && canvas != nullptr && canvas->viewWidget != nullptr) (void)canvas->viewWidget->Refresh();
}

// ---- drawing ----

ResultCode CGuideManager::Draw(const Rect& dirty, CImNav* nav) const {
  // Writing the opacity test as a negated comparison also turns away NaN. Nothing to draw counts
  // as success, not as an error.
  if (visible == 0 || !(opacity > 0.0f) || nav == nullptr || nav->IsValid() == 0 || canvas == nullptr)
    return kResultSuccess;
  const uint32_t a = static_cast<uint32_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 256.0f));
  // Multiplies the colour's upper three bytes by the opacity and keeps the top byte as the new
  // alpha. With 0xFF50A0FF and opacity 0.75, a is 192 and the alpha 191; at opacity 1 it stays
  // 255. Even 0xFFFFFF * 256 fits in 32 bits.
  const uint32_t alpha = ((colour >> 8) * a) >> 24;
  if (alpha == 0) return kResultSuccess;
  const CPixel drawColour = (colour & 0xFFFFFFu) | (alpha << 24);
  // The navigator's area in view coordinates: the dirty rectangle as the
  // view image clipped it.
  const Point origin = nav->GetImage()->GetOrigin();
  const Rect area = OffsetRect(nav->GetRect(), -origin.x, -origin.y);
  const int32_t width = nav->GetWidth();
  const int32_t height = nav->GetHeight();
  const bool rotated = canvas->rotation != 0.0f;
  // Without rotation each guide is exactly one row or one column, so the pixels are written
  // directly instead of going through the line drawing.
  if (!rotated) {
    const int32_t stride = nav->GetStride();
    int32_t drawn = 0;
    for (int32_t i = 0; i < horizontal.count; ++i) {
      const int32_t row = RoundToInt(horizontal.data[i]->viewLine[1]) - area.top;
      if (row < 0 || row >= height) {
        // Counts on the list being ordered by position: guides before the band are skipped, and
        // the first one past it ends the loop.
        if (drawn != 0) break;
        continue;
      }
      // Starts the run at the inset, so the strip the bars take is not painted. With an inset of
      // 5, a band starting at x = 0 is painted from 5 and one starting at x = 100 from its first
      // pixel.
      const int32_t from = std::max(0, insets.x - area.left);
      if (from < width) PaintRun(nav->GetRow(row) + from, width - from, 1, drawColour);
      drawn = 1;
    }
    drawn = 0;
    for (int32_t i = 0; i < vertical.count; ++i) {
      const int32_t column = RoundToInt(vertical.data[i]->viewLine[0]) - area.left;
      if (column < 0 || column >= width) {
        if (drawn != 0) break;
        continue;
      }
      const int32_t from = std::max(0, insets.y - area.top);
      // The row is fetched only after the check that the start lies inside the band; stepping by
      // the stride then walks down the column.
      if (from < height) PaintRun(nav->GetRow(from) + column, height - from, stride, drawColour);
      drawn = 1;
    }
  } else {
    const Vec2 corner{static_cast<float>(area.left), static_cast<float>(area.top)};
    // On a turned view a guide is neither a row nor a column, and its order in the list says
    // nothing about the band, so every guide is drawn as a line with no early end.
    for (const GuideList* list : {&horizontal, &vertical}) {
      for (int32_t i = 0; i < list->count; ++i) {
        const float* v = list->data[i]->viewLine;
        LineF(Vec2{v[0], v[1]}, Vec2{v[2], v[3]}).Offset(corner).Draw(drawColour, nav);
      }
    }
  }

  // Labels sit in a strip along the area's left edge (horizontal guides) and
  // its top edge (vertical ones); other dirty rectangles have none.
  CImageBase* image = nav->GetImage();
  const auto labels = [&](const GuideList& list) -> ResultCode {
    int32_t drawn = 0;
    for (int32_t i = 0; i < list.count; ++i) {
      const CGuide* guide = list.data[i];
      // Only the part of the label inside the dirty area is drawn, and the same part is then cut
      // out of the label's own image. A label at {139, 3, 161, 16} in an area starting at x = 150
      // gives part {150, 3, 161, 16} and inLabel {11, 0, 22, 13}.
      const Rect part = IntersectRects(guide->labelRect, area);
      if (part.IsEmpty() || guide->label == nullptr) {
        if (drawn != 0) break;
        continue;
      }
      CImNav target(image, &part);
      const Rect inLabel = OffsetRect(part, -guide->labelRect.left, -guide->labelRect.top);
      CImNav source(guide->label, &inLabel);
      if (target.IsValid() == 0 || source.IsValid() == 0) return kResultOutOfMemory;
      if (target.GetWidth() == 0 || source.GetWidth() == 0) break;
      // The smaller of the two sizes keeps the row blending inside both images, should one
      // navigator have been clipped more than the other.
      const int32_t w = std::min(target.GetWidth(), source.GetWidth());
      const int32_t h = std::min(target.GetHeight(), source.GetHeight());
      for (int32_t y = 0; y < h; ++y) BlendRowNormal(target.GetRow(y), source.GetRow(y), target.GetRow(y), w);
      drawn = 1;
    }
    return kResultSuccess;
  };
  ResultCode code = kResultSuccess;
  // The strip tests hold only for an unrotated view; on a rotated one the labels can lie anywhere
  // along the edges, so both lists are always tried.
  if (rotated || dirty.left < insets.x + 30) code = labels(horizontal);
  if (code == kResultSuccess && (rotated || dirty.top < insets.y + 13)) code = labels(vertical);
  return code;
}

int32_t CGuideManager::GetCursorAt() const {
  // -1 means that no guide is under the pointer, or that guides are hidden or absent, and leaves
  // the choice of cursor to the caller.
  if (visible == 0 || HasGuides() == 0 || canvas == nullptr || canvas->viewWidget == nullptr) return -1;
  CAppBase* app = GetApp();
  if (app == nullptr) return -1;
  Point p = app->GetCursorPosition();
  canvas->viewWidget->ScreenToView(&p);
  int32_t orientation = kGuideVertical;
  if (HitTest(Vec2{static_cast<float>(p.x), static_cast<float>(p.y)}, kHitTolerance, &orientation) < 0) return -1;
  return GuideCursorFor(orientation, canvas->rotation);
}

int32_t GuideCursorFor(int32_t orientation, float rotation) {
  // A rotation of 0.125 is one step of eight. C++ keeps the sign of a remainder, so 8 is added and
  // the remainder taken again: -0.25 gives -2, then 6, and a horizontal guide uses entry 7.
  const int32_t k = ((RoundToInt(rotation * 8.0f) % 8) + 8) % 8;
  return kGuideCursors[(k + (orientation == kGuideHorizontal ? 1 : 3)) % 8];
}

// ---- dragging ----

Point CGuideManager::SnapDraggedPoint(Vec2 c) const {
  float tolerance = 0.0f;
  // SnapDistance is in view pixels and is converted to canvas pixels: 6 at zoom 2 reaches 3 canvas
  // pixels. Without a usable zoom the tolerance stays 0 and nothing snaps.
  if (canvas != nullptr && canvas->zoom > 0.0f) tolerance = static_cast<float>(SnapDistance) / canvas->zoom;
  float bestX = c.x;
  float bestY = c.y;
  float distanceX = tolerance;
  float distanceY = tolerance;
  // Each accepted candidate lowers the limit for the next, so the nearest one wins whatever the
  // order, and the first one tried wins a tie. The comparison is strict: a candidate exactly at
  // the tolerance does not snap.
  const auto tryX = [&](float candidate) {
    const float d = std::fabs(c.x - candidate);
    if (d < distanceX) {
      bestX = candidate;
      distanceX = d;
    }
  };
  const auto tryY = [&](float candidate) {
    const float d = std::fabs(c.y - candidate);
    if (d < distanceY) {
      bestY = candidate;
      distanceY = d;
    }
  };
  const Rect& r = drag.snapRect;
  tryX(static_cast<float>(r.left));
  tryX(static_cast<float>(r.right));
  tryX(static_cast<float>((r.left + r.right) >> 1));
  tryY(static_cast<float>(r.top));
  tryY(static_cast<float>(r.bottom));
  tryY(static_cast<float>((r.top + r.bottom) >> 1));
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  if (services != nullptr && canvas != nullptr) {
    if (const CCanvasGridManager* grid = services->GetGridManager(canvas)) {
      int32_t sx = 0;
      int32_t sy = 0;
      Vec2 out = c;
      // The grid and the perspective points report per axis whether they found something. Their
      // results only compete with the rectangle's candidates, so x may snap to the grid while y
      // snaps to an edge.
      grid->SnapPoint(&out, c, &sx, &sy);
      if (sx != 0) tryX(out.x);
      if (sy != 0) tryY(out.y);
    }
    int32_t sx = 0;
    int32_t sy = 0;
    Vec2 out = c;
    if (services->SnapToPerspectivePoints(canvas, c, &out, &sx, &sy) != 0) {
      if (sx != 0) tryX(out.x);
      if (sy != 0) tryY(out.y);
    }
  }
  return Point{RoundToInt(bestX), RoundToInt(bestY)};
}

// One step of a drag: phase 0 is the press, 1 a move and every other value the release. point is
// in view coordinates. given holds the index of an existing vertical and horizontal guide, -1 for
// none; without one the drag makes new guides according to source.
ResultCode CGuideManager::TrackGuideDrag(int32_t source, Vec2 point, int32_t phase, const int32_t given[2]) {
  if (canvas == nullptr) return kResultSuccess;
  const int32_t givenVertical = given != nullptr ? given[0] : -1;
  const int32_t givenHorizontal = given != nullptr ? given[1] : -1;
  const bool guideGiven = givenVertical >= 0 || givenHorizontal >= 0;
  Vec2 c = point;
  canvas->ViewToCanvas(&c);
  CCanvasDocumentServices* services = GetCanvasDocumentServices();

  if (phase == 0) {
    drag.moved = 0;
    drag.press = drag.last = point;
    drag.startVertical = drag.startHorizontal = -1;
    if (visible == 0) {
      visible = 1;
      InvalidateAll(1);
    }
    // Taken before the press changes a guide, because CancelDrag reads it back and the release
    // hands it to the undo as the earlier state.
    snapshot.Reset();
    const ResultCode written = Write(&snapshot);
    if (written != kResultSuccess) return written;
    // The second press of a double click on a guide button frames the rectangle instead of
    // starting a drag. The mark is cleared afterwards, so a third quick press counts as a first
    // one again.
    if (!guideGiven && drag.doubleClickMark != 0 && SincePress() < kDoubleClickMs) {
      // A selection or a painted area already framed adds nothing, and
      // then the drag records nothing either.
      const int32_t before = vertical.count + horizontal.count;
      const ResultCode framed = AddGuidesAroundRect(source, drag.snapRect);
      drag.doubleClickMark = 0;
      drag.moved = vertical.count + horizontal.count != before ? 1 : 0;
      if (framed != kResultSuccess) return framed;
    } else {
      drag.doubleClickMark = 1;
      drag.pressTime = plat::MillisecondClock();
      // Without a selection or a paint layer the rectangle is empty (the
      // whole canvas once the drag moves): one kept from an earlier press
      // may be of another painting.
      drag.snapRect = Rect{};
      if (canvas->hasSelection != 0) {
        drag.snapRect = GetSelectionMaskBounds(canvas, 127);
      } else if (CLayerBase* layer = canvas->GetCurrentLayer(); CLayerBase::IsPaintLayer(layer) != 0) {
        AsPaintLayer(layer)->cells.GetPaintedBounds(&drag.snapRect);
      }
      // An existing guide is being dragged from the press on; DragGuide itself waits for enough
      // movement before it sends the first move.
      if (guideGiven) {
        dragging = 1;
        drag.startVertical = draggedVertical = givenVertical;
        drag.startHorizontal = draggedHorizontal = givenHorizontal;
      }
    }
    // Paired with PopModal in the release. The error returns above come before it, so a press that
    // failed must not be followed by a release.
    if (canvas->viewWidget != nullptr) canvas->viewWidget->PushModal();
    // Frees a holder left over from a press that never got its release; deleting a null pointer
    // does nothing.
    delete drag.capture;
    drag.capture = new CCaptureHolder();
    NotifyOnCanvasDrag(canvas, point, 0);
    return kResultSuccess;
  }

  if (phase == 1) {
    if (!guideGiven && dragging == 0) {
      const float dx = point.x - static_cast<float>(RoundToInt(drag.press.x));
      const float dy = point.y - static_cast<float>(RoundToInt(drag.press.y));
      // New guides appear only after more than 4 pixels or 500 ms. From (12, 12) to (13, 14) the
      // squared distance is 5, so it is still a click; clearing the mark keeps the next press from
      // counting as a double click.
      if (dx * dx + dy * dy > 16.0f || SincePress() >= kDoubleClickMs) {
        drag.doubleClickMark = 0;
        dragging = 1;
        if (source == kGuidePodBoth || source == kGuidePodVertical)
          draggedVertical = AddGuide(kGuideVertical, RoundToInt(c.x), 1);
        if (source == kGuidePodBoth || source == kGuidePodHorizontal)
          draggedHorizontal = AddGuide(kGuideHorizontal, RoundToInt(c.y), 1);
      }
    }
    if ((draggedVertical >= 0 || draggedHorizontal >= 0) && !SamePoint(point, drag.last)) {
      // An empty snap rectangle becomes the canvas up to its last pixel: {0, 0, 199, 99} for 200 x
      // 100, so the right edge snaps to 199 and the centre to 99.
      if (drag.snapRect.left == drag.snapRect.right || drag.snapRect.top == drag.snapRect.bottom)
        drag.snapRect = Rect{0, 0, canvas->width - 1, canvas->height - 1};
      const Point s = SnapDraggedPoint(c);
      // The index returned by MoveGuide replaces the dragged one, so the next move addresses the
      // guide where the list now has it.
      if (draggedVertical >= 0)
        draggedVertical = MoveGuide(draggedVertical, kGuideVertical, s.x, draggedHorizontal < 0 ? 1 : 0);
      if (draggedHorizontal >= 0) draggedHorizontal = MoveGuide(draggedHorizontal, kGuideHorizontal, s.y, 1);
      drag.moved = 1;
    }
    if (plat::IsAsyncKeyDown(plat::kVirtualKeyRightButton) || plat::IsAsyncKeyDown(kKeyEscape)) {
      // Cancelling clears the dragged indices but leaves dragging set. Later moves of the same
      // drag therefore neither make new guides nor move any, and the release finds nothing to drop
      // or record.
      CancelDrag();
      drag.moved = 0;
    }
    drag.last = point;
    NotifyOnCanvasDrag(canvas, point, 1);
    return kResultSuccess;
  }

  // The release.
  NotifyOnCanvasDrag(canvas, point, 2);
  delete drag.capture;
  drag.capture = nullptr;
  if (canvas->viewWidget != nullptr) canvas->viewWidget->PopModal();
  // A press held this long was no click, so it cannot be the first half of a double click.
  if (SincePress() >= kDoubleClickMs) drag.doubleClickMark = 0;
  const bool recording = services != nullptr && services->GetScriptState(canvas) == 1;
  ResultCode code = kResultSuccess;
  if (dragging != 0) {
    // A guide let go off the canvas goes; one on its edge stays.
    const auto dropOff = [&](int32_t orientation, int32_t* index, int32_t start) {
      const GuideList& list = ListOf(orientation);
      if (*index < 0 || *index >= list.count) return;
      // Read before RemoveGuide, since the event still needs the position once the guide is gone.
      const int32_t position = list.data[*index]->position;
      const int32_t limit = orientation == kGuideHorizontal ? canvas->height : canvas->width;
      if (position >= 0 && position <= limit) return;
      RemoveGuide(orientation, *index);
      *index = -1;
      drag.moved = 1;
      canvas->RefreshView();
      // Only a guide that existed before the press gets a removal event, of kind 2. One made and
      // dropped in the same drag was never recorded as added.
      if (recording && start >= 0 && code == kResultSuccess)
        code = services->WriteGuideEvent(canvas, start, orientation == kGuideHorizontal ? 1 : 0, position, 2, id);
    };
    dropOff(kGuideHorizontal, &draggedHorizontal, drag.startHorizontal);
    dropOff(kGuideVertical, &draggedVertical, drag.startVertical);
  }
  if (code == kResultSuccess && drag.moved != 0) {
    if (recording && dragging != 0) {
      const auto write = [&](int32_t orientation, int32_t index, int32_t start) {
        if (index < 0 || code != kResultSuccess) return;
        const int32_t position = PositionAt(orientation, index);
        const int32_t horizontalFlag = orientation == kGuideHorizontal ? 1 : 0;
        // An existing guide is written as kind 1 under its index from the press, a new one as kind
        // 0 under its present index. An index set to -1 by dropOff is skipped, so a removed guide
        // is not written twice.
        code = start >= 0 ? services->WriteGuideEvent(canvas, start, horizontalFlag, position, 1, id)
                          : services->WriteGuideEvent(canvas, index, horizontalFlag, position, 0, id);
      };
      write(kGuideVertical, draggedVertical, drag.startVertical);
      write(kGuideHorizontal, draggedHorizontal, drag.startHorizontal);
    }
    if (code == kResultSuccess) {
      CCanvasUndoSnapshots* undo = services != nullptr ? services->GetDocumentUndo(canvas) : nullptr;
      // The undo gets the guides as they were before the press, so a whole drag makes one step
      // however many moves it had.
      if (undo != nullptr) (void)undo->RecordGuideSet(id, snapshot);
      (void)canvas->SendToBackboneFlagged(kMessageDocumentChanged, nullptr, 0, 0);
    }
  }
  // Reached after a failed event too, so the next press does not inherit guide indices or a
  // snapshot from this drag.
  snapshot.Reset();
  dragging = 0;
  draggedVertical = draggedHorizontal = -1;
  drag.moved = 0;
  return code;
}

// Runs a whole drag of an existing guide in its own loop, polling the pointer and feeding
// TrackGuideDrag, and returns only after the buttons are up or the secondary button is pressed.
ResultCode CGuideManager::DragGuide(int32_t index, int32_t horizontal) {
  const int32_t orientation = horizontal != 0 ? kGuideHorizontal : kGuideVertical;
  if (index < 0 || index >= ListOf(orientation).count || canvas == nullptr) return kResultSuccess;
  CCanvasGestureHost* host = GetCanvasGestureHost();
  const auto pointer = [&] {
    Point p{};
    (void)host->GetCursorPosition(&p);
    if (canvas->viewWidget != nullptr) canvas->viewWidget->RootToView(&p);
    return Vec2{static_cast<float>(p.x), static_cast<float>(p.y)};
  };
  const int32_t source = horizontal != 0 ? kGuidePodHorizontal : kGuidePodVertical;
  const int32_t given[2] = {horizontal != 0 ? -1 : index, horizontal != 0 ? index : -1};
  Vec2 p = pointer();
  const ResultCode pressed = TrackGuideDrag(source, p, 0, given);
  if (pressed != kResultSuccess) return pressed;
  // The drag starts once the pointer has gone more than 2 pixels from the
  // press, so that a click on a guide leaves it where it was.
  Vec2 handled = p;
  int32_t started = 0;
  do {
    p = pointer();
    const int32_t secondary = host->IsSecondaryButtonDown();
    // The secondary button forces a move call even when the pointer rests, so TrackGuideDrag gets
    // a chance to see the cancel before the loop ends with the release.
    if (!SamePoint(p, handled) || secondary != 0) {
      const float dx = p.x - handled.x;
      const float dy = p.y - handled.y;
      if (started != 0 || dx * dx + dy * dy > 4.0f || secondary != 0) {
        started = 1;
        (void)TrackGuideDrag(source, p, 1, given);
        // Advances only with a handled move. Until the drag has started it stays at the press, so
        // slow movement adds up to the 2 pixel threshold.
        handled = p;
      }
    }
    if (secondary != 0) break;
    (void)host->PumpStep();
  } while (host->IsPrimaryButtonDown() != 0 || host->IsPenButtonDown() != 0);
  (void)TrackGuideDrag(source, p, 2, given);
  return kResultSuccess;
}

void CGuideManager::CancelDrag() {
  if ((draggedVertical >= 0 || draggedHorizontal >= 0) && snapshot.GetLength() > 0) {
    // Cleared before Read replaces the guides, because the indices belong to the list that is
    // about to go.
    draggedVertical = draggedHorizontal = -1;
    (void)snapshot.Seek(0);
    (void)Read(&snapshot);
    snapshot.Reset();
    UpdateAllGeometry();
    if (canvas != nullptr && canvas->viewWidget != nullptr) {
      // The whole frame is marked, since the places of the dragged guides are no longer known once
      // the lists have been read back.
      canvas->viewWidget->InvalidateFrame(0);
      (void)canvas->viewWidget->Refresh();
    }
  }
  drag.moved = 0;
  if (CAppBase* app = GetApp()) app->FlushTabletInput();
}

ResultCode CGuideManager::HandleButtonEvent(int32_t widgetId, Point rootPoint, int32_t phase, int32_t dragged[2]) {
  Point p = rootPoint;
  if (canvas != nullptr && canvas->viewWidget != nullptr) canvas->viewWidget->RootToView(&p);
  const int32_t none[2] = {-1, -1};
  const ResultCode code =
      TrackGuideDrag(widgetId, Vec2{static_cast<float>(p.x), static_cast<float>(p.y)}, phase, none);
  // Filled after the call, so the caller sees the guides made by this very step; after a release
  // both are -1.
  if (dragged != nullptr) {
    dragged[0] = draggedVertical;
    dragged[1] = draggedHorizontal;
  }
  return code;
}

// ---- the view's drawing of the canvas's guides ----

ResultCode CCanvasDocumentServices::DrawGuides(CCanvas* canvas, const Rect& rect, CImage* view) {
  const CGuideManager* guides = GetGuideManager(canvas);
  if (guides == nullptr || view == nullptr || guides->visible == 0 || guides->HasGuides() == 0) return kResultSuccess;
  // The navigator clips the rectangle to the view image. One that could not be set up is reported
  // as out of memory, while an empty one just means there is nothing to draw.
  CImNav nav(view, &rect);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  if (nav.GetWidth() == 0 || nav.GetHeight() == 0) return kResultSuccess;
  return guides->Draw(rect, &nav);
}
