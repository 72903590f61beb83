// The document's grid: its settings, messages, snapping, drawing and record.
#include "app/canvas/canvas_grid.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell.h"
#include "framework/core/stream.h"
#include "framework/imaging/raster.h"

// Turns one document's grid settings into lines over the canvas view, snapped points and a chunk
// record. A message stores a setting and, unless it concerns snapping, ends in UpdateViews, which
// asks for a redraw; the lines themselves appear when DrawGrid runs. DrawGrid walks rows and
// columns of an upright view and hands a rotated one to DrawGridTransformed, which also serves
// images without a canvas. Both take cell size, origin, thinning and line strength from the same
// helpers, so a grid looks alike in either. The id counter, the registered services and the snap
// distance are shared by all grids without a lock.
int32_t SnapDistance = 6;

namespace {

// The id the next grid receives. The constructor counts it up, and ReadChunk lifts it past any
// larger id found in a file.
uint32_t gridCounter = 0;

struct NoGridServices final : CCanvasGridServices {};
NoGridServices defaultServices;
// Not owned: a registered object has to stay alive until another one, or null, takes its place.
CCanvasGridServices* registeredServices = nullptr;

int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Steps are kept on a 1/65536 lattice so that the remainders the line
// strengths test come out exact for whole-pixel steps.
double Quantise(double v) { return std::rint(v * 65536.0) / 65536.0; }

// Cells at or below this size are refused. A step of 0 would make fmod return NaN and keep the
// drawing loops from advancing.
constexpr double kDegenerateStep = 0.001;
constexpr double kMinDrawnStep = 5.0;

// The step drawn for a base step whose on-screen size is base x scale: every
// 5th line, then every 10th, 20th... until lines lie at least 5 view pixels
// apart.
double DrawnStep(double base, double scale) {
  // With base 10 and scale 0.4 the lines would lie 4 pixels apart, so the step becomes 50, which
  // is 20 pixels. With base 0.5 at scale 1, five cells give only 2.5 pixels and one doubling makes
  // the step 5. Multiplying by 5 first keeps each thinned line on a medium or major line of the
  // full grid.
  double step = base;
  if (step * scale < kMinDrawnStep) {
    step *= 5.0;
    // Bounded: a scale of at least 1e-30 reaches 5 pixels within 128 doublings.
    for (int32_t i = 0; i < 128 && step * scale < kMinDrawnStep; ++i) step *= 2.0;
  }
  return Quantise(step);
}

// Accepts a remainder of less than one pixel, so a fractional step still hits a whole row: with
// step 7.5 the rows at 0, 8, 15 and 23 match. fmod keeps the sign of d, so rows before the origin
// match in mirror image, -8 but not -7.
bool OnLine(double d, double step) { return std::trunc(std::fmod(d, step)) == 0.0; }

// Blends one line pixel. A partly transparent line changes only red, green and blue and leaves the
// pixel's own alpha, so a transparent layer image does not become opaque under the grid.
void PaintPixel(CPixel* pixel, CPixel line) {
  const uint32_t a = line >> 24;
  if (a == 0) return;
  if (a == 255) {
    *pixel = line;
    return;
  }
  const uint32_t p = *pixel;
  if ((p & 0xFFFFFF) == (line & 0xFFFFFF)) return;
  // Stretches the alpha by about 257/255 towards a 256-based weight: 200 becomes 201 and 45 stays
  // 45. Even for 255 the product fits in 32 bits.
  const uint32_t w = (a * 4227199u) >> 22;
  const uint32_t r = CellStep((p >> 16) & 0xFF, (line >> 16) & 0xFF, w);
  const uint32_t g = CellStep((p >> 8) & 0xFF, (line >> 8) & 0xFF, w);
  const uint32_t b = CellStep(p & 0xFF, line & 0xFF, w);
  *pixel = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

}  // namespace

// Does not return null, so callers use the result unchecked.
CCanvasGridServices* GetCanvasGridServices() {
  return registeredServices != nullptr ? registeredServices : &defaultServices;
}

// Null brings the default services back, which tell no pane.
void SetCanvasGridServices(CCanvasGridServices* services) { registeredServices = services; }

CCanvasGridManager::CCanvasGridManager() : id(gridCounter++) {}

void CCanvasGridManager::SetCanvas(CCanvas* target) {
  canvas = target;
  // The message and the file reader clamp divisions to at least 4, so a pair of ones means that
  // nobody has chosen any. The derivation happens once: attaching null first fixes 16 x 16, and a
  // canvas attached later no longer changes it.
  if (divisionsX != 1 || divisionsY != 1) return;
  if (canvas == nullptr) {
    divisionsX = 16;
    divisionsY = 16;
    return;
  }
  divisionsX = ClampInt(static_cast<int32_t>(std::rint(canvas->width / 20.0)), 4, 200);
  divisionsY = ClampInt(static_cast<int32_t>(std::rint(canvas->height / 20.0)), 4, 200);
}

// Copies the values as they are, without clamping and without asking for a redraw; a target
// already on screen shows them after its next UpdateViews.
ResultCode CCanvasGridManager::CopyFrom(const CCanvasGridManager& other) {
  name = other.name;
  visible = other.visible;
  opacity = other.opacity;
  colour = other.colour;
  spacing = other.spacing;
  divisionsX = other.divisionsX;
  divisionsY = other.divisionsY;
  floatA = other.floatA;
  floatB = other.floatB;
  snap = other.snap;
  centred = other.centred;
  type = other.type;
  return kResultSuccess;
}

ResultCode CCanvasGridManager::HandleMessage(uint32_t message, void* value, int32_t, int32_t set) {
  // Handled ahead of the null check because this message carries no value.
  if (message == kMessageGridSnapOff) {
    snap = 0;
    return kResultSuccess;
  }
  if (value == nullptr) return kResultSuccess;
  // Most messages point at an int32. Opacity casts the pointer to float instead, and divisions
  // reads two int32 in a row.
  int32_t* integer = static_cast<int32_t*>(value);
  switch (message) {
    case kMessageGridVisible: {
      if (set == 0) {
        *integer = visible;
        return kResultSuccess;
      }
      // Remembered before the store, since only the change from shown to hidden needs the extra
      // invalidation below.
      const int32_t was = visible;
      visible = *integer;
      UpdateViews();
      // Hidden now, so UpdateViews drew nothing: the old lines still need
      // to go from the view.
      if (was != 0 && visible == 0 && canvas != nullptr && canvas->viewWidget != nullptr) {
        Point root;
        if (canvas->viewUpdater != nullptr && GetCanvasViewHost()->GetRootSize(&root) != 0) {
          // UpdateViews has already refreshed the widget, but before anything was invalidated, so
          // the refresh is repeated after the invalidation.
          canvas->viewUpdater->InvalidateView(0);
          canvas->viewWidget->Refresh();
        }
      }
      return kResultSuccess;
    }
    case kMessageGridSpacing:
      if (set == 0) {
        *integer = spacing;
      } else {
        // Narrower than the file's range of 4..1000: a spacing of 600 that was read from a
        // painting stays until a message sets a new one.
        spacing = ClampInt(*integer, 4, 200);
        UpdateViews();
      }
      return kResultSuccess;
    case kMessageGridOpacity: {
      float* f = static_cast<float*>(value);
      if (set == 0) {
        *f = DrawOpacity();
      } else {
        // Stored unclamped; DrawOpacity limits it for each reader, so 3.0 is kept but answered and
        // drawn as 1.0.
        opacity = *f;
        UpdateViews();
      }
      return kResultSuccess;
    }
    case kMessageGridColour:
      if (set == 0) {
        *integer = static_cast<int32_t>(colour);
      } else {
        colour = static_cast<uint32_t>(*integer);
        UpdateViews();
      }
      return kResultSuccess;
    case kMessageGridSnap:
      if (set == 0) {
        *integer = snap;
      } else {
        // No UpdateViews here, because snapping changes no pixel.
        snap = *integer;
      }
      return kResultSuccess;
    case kMessageGridCentred:
      if (set == 0) {
        *integer = centred;
      } else {
        centred = *integer;
        UpdateViews();
      }
      return kResultSuccess;
    case kMessageGridType:
      if (set == 0) {
        *integer = type;
      } else {
        type = ClampInt(*integer, 0, 2);
        UpdateViews();
      }
      return kResultSuccess;
    case kMessageGridDivisions:
      if (set == 0) {
        integer[0] = divisionsX;
        integer[1] = divisionsY;
      } else {
        divisionsX = ClampInt(integer[0], 4, 200);
        divisionsY = ClampInt(integer[1], 4, 200);
        UpdateViews();
      }
      return kResultSuccess;
    default: return kResultSuccess;
  }
}

// Asks for a redraw and draws nothing itself. The reference panes are told even when the grid is
// hidden, while the view is invalidated only for a visible one, whose lines would change.
void CCanvasGridManager::UpdateViews() {
  if (canvas == nullptr) {
    if (otherView != nullptr) {
      otherView->InvalidateFrame(0);
      otherView->Refresh();
    }
    return;
  }
  // The panes get the whole canvas rectangle, since a changed setting can move lines anywhere on
  // it.
  if (canvas->GetSkipProjectImage() == 0) {
    GetCanvasGridServices()->UpdateReferences(canvas, Rect{0, 0, canvas->width, canvas->height});
  }
  Point root;
  if (visible != 0 && canvas->viewWidget != nullptr && canvas->viewUpdater != nullptr &&
      GetCanvasViewHost()->GetRootSize(&root) != 0) {
    canvas->viewUpdater->InvalidateView(0);
  }
  if (canvas->viewWidget != nullptr) canvas->viewWidget->Refresh();
}

float CCanvasGridManager::DrawOpacity() const { return std::clamp(opacity, 0.0f, 1.0f); }

// Only type 1 divides the canvas: 300 pixels in 4 divisions give cells 75 wide, and 100 in 16 give
// 6.25. Every other type uses square cells of the spacing, including type 3, which only a file can
// bring in.
Vec2 CCanvasGridManager::CellSize(Point size) const {
  if (type == 1) {
    return Vec2{static_cast<float>(size.x) / static_cast<float>(divisionsX),
                static_cast<float>(size.y) / static_cast<float>(divisionsY)};
  }
  return Vec2{static_cast<float>(spacing), static_cast<float>(spacing)};
}

Point CCanvasGridManager::Origin(Point size) const {
  if (centred == 0) return Point{0, 0};
  // Integer halves keep the central line on a whole pixel: a width of 101 puts it at 50.
  return Point{size.x / 2, size.y / 2};
}

// Strength counts base cells, not drawn steps, so a line keeps its rank when zooming out thins its
// neighbours. d and s must be in the same unit; every 10th line is major and every 5th medium,
// with the same one-pixel tolerance as OnLine.
CPixel CCanvasGridManager::LineColour(double d, double s) const {
  // An opacity set above 1 or below 0 by message would overflow the alpha.
  const float o = DrawOpacity();
  uint32_t strength;
  if (std::trunc(std::fmod(d, 10.0 * s)) == 0.0) {
    strength = static_cast<uint32_t>(std::rint(200.0f * o));
  } else if (std::trunc(std::fmod(d, 5.0 * s)) == 0.0) {
    strength = static_cast<uint32_t>(std::rint(120.0f * o));
  } else {
    strength = static_cast<uint32_t>(std::rint(60.0f * o));
  }
  // The colour's own alpha is replaced by 255, so a colour set as 0x00123456 still draws. The
  // result equals the strength: at opacity 0.75 a major line has 150, and (151 x 0xFF8080) >> 24
  // is 150. With at most 201 as factor the product stays within 32 bits.
  const uint32_t alpha = ((strength + 1) * ((colour | 0xFF000000u) >> 8)) >> 24;
  return (alpha << 24) | (colour & 0xFFFFFF);
}

Vec2 CCanvasGridManager::SnapPoint(Vec2* out, Vec2 point, int32_t* snappedX, int32_t* snappedY) const {
  *snappedX = 0;
  *snappedY = 0;
  *out = point;
  // The negated comparison also turns away a NaN zoom, which would otherwise reach the division
  // below.
  if (snap == 0 || visible == 0 || canvas == nullptr || !(canvas->zoom > 0.0f)) return *out;
  const Point size{canvas->width, canvas->height};
  // Snapping uses the full cell, not the thinned step, so a zoomed-out view also snaps to lines
  // that are not drawn.
  const Vec2 cell = CellSize(size);
  const Point origin = Origin(size);
  // View pixels turned into canvas pixels, so the pull feels the same at every zoom: 6 pixels at
  // zoom 4 are 1.5 on the canvas.
  const double threshold = static_cast<double>(SnapDistance) / canvas->zoom;
  auto snapAxis = [threshold](float p, int32_t o, float c, float* result, int32_t* flag) {
    if (!(c > kDegenerateStep)) return;
    // The index of the nearest line, counted from the origin and negative before it. For p = 14
    // and cells of 10 it is 1, the candidate is 10, and the distance 4 lies within 6.
    const double q = std::rint((static_cast<double>(p) - o) / c);
    const double candidate = o + std::rint(q * c);
    // The limit itself still snaps, and a point already on a line raises its flag too.
    if (std::fabs(candidate - p) <= threshold) {
      *result = static_cast<float>(candidate);
      *flag = 1;
    }
  };
  snapAxis(point.x, origin.x, cell.x, &out->x, snappedX);
  snapAxis(point.y, origin.y, cell.y, &out->y, snappedY);
  return *out;
}

ResultCode CCanvasGridManager::DrawGrid(const Rect& rect, CImNav* nav) const {
  // These cases succeed before the navigator is looked at, so a hidden grid reports no error for a
  // bad one.
  if (visible == 0 || opacity == 0.0f || canvas == nullptr) return kResultSuccess;
  if (nav == nullptr || !nav->IsValid()) return kResultOutOfMemory;
  const Point size{canvas->width, canvas->height};
  // Rows and columns cannot follow a rotated view. That path ignores rect and takes its area from
  // the navigator.
  if (canvas->rotation != 0.0f) {
    return DrawGridTransformed(nav->GetImage(), size, nav->GetRect(), canvas->zoom, Vec2{}, canvas);
  }
  const double zoom = canvas->zoom;
  const Vec2 cell = CellSize(size);
  // The base step is in view pixels here, which is why DrawnStep gets a scale of 1 below.
  // DrawGridTransformed keeps its steps in canvas pixels instead.
  const double baseX = Quantise(cell.x * zoom);
  const double baseY = Quantise(cell.y * zoom);
  if (baseX <= kDegenerateStep || baseY <= kDegenerateStep) return kResultInvalidObject;
  const double stepX = DrawnStep(baseX, 1.0);
  const double stepY = DrawnStep(baseY, 1.0);
  const Point origin = Origin(size);
  // A mirrored view shows the canvas's origin at the far edge; the lattice
  // of lines is the same seen from there.
  const double ox = std::rint((canvas->flipX != 0 ? size.x - origin.x : origin.x) * zoom);
  // Both origins are rounded to whole view pixels, so the row distances below are whole numbers
  // and the line through the origin leaves remainder 0.
  const double oy = std::rint((canvas->flipY != 0 ? size.y - origin.y : origin.y) * zoom);

  // Limited by both sizes, so a rect larger than the navigator cannot lead past its pixels.
  const int32_t w = std::min(nav->GetWidth(), rect.Width());
  const int32_t h = std::min(nav->GetHeight(), rect.Height());
  if (w <= 0 || h <= 0) return kResultSuccess;
  for (int32_t j = 0; j < h; ++j) {
    const double d = static_cast<double>(rect.top + j) - oy;
    if (!OnLine(d, stepY)) continue;
    const CPixel line = LineColour(d, baseY);
    CPixel* row = nav->GetRow(j);
    for (int32_t i = 0; i < w; ++i) PaintPixel(row + i, line);
  }
  // Index of the first line at or after the left edge: for left 15, origin 0 and step 10 it is 2,
  // so x starts at 20 and paints column 5.
  const double first = std::ceil((static_cast<double>(rect.left) - ox) / stepX);
  for (double x = ox + first * stepX; x < rect.left + w; x += stepX) {
    const int32_t column = static_cast<int32_t>(x) - rect.left;
    // Rounding in the division can place a line just outside the area; the test keeps the write
    // inside the row.
    if (column < 0 || column >= w) continue;
    const CPixel line = LineColour(x - ox, baseX);
    // Columns come after the rows, so a crossing is blended twice and comes out stronger than
    // either line.
    for (int32_t j = 0; j < h; ++j) PaintPixel(nav->GetRow(j) + column, line);
  }
  return kResultSuccess;
}

ResultCode CCanvasGridManager::DrawGridTransformed(CImageBase* image, Point canvasSize, const Rect& rect,
                                                   float scaleValue, Vec2 viewOrigin, CCanvas* target) const {
  if (visible == 0 || opacity == 0.0f) return kResultSuccess;
  if (canvasSize.x < 1 || canvasSize.y < 1) return kResultBadParameter;
  if (image == nullptr) return kResultOutOfMemory;
  double scaleX;
  double scaleY;
  // With a canvas the zoom serves only to thin the lines; positions go through the canvas's own
  // mapping, which includes the rotation.
  if (target != nullptr) {
    scaleX = target->zoom;
    scaleY = target->zoom;
  } else {
    scaleX = static_cast<double>(image->GetWidth()) / canvasSize.x * scaleValue;
    scaleY = static_cast<double>(image->GetHeight()) / canvasSize.y * scaleValue;
  }
  // Written so that NaN fails as well. The lower bound is what lets the doublings in DrawnStep
  // reach 5 pixels within their limit.
  if (!(scaleX > 1e-30 && scaleY > 1e-30) || !std::isfinite(scaleX) || !std::isfinite(scaleY)) {
    return kResultInvalidObject;
  }
  const Vec2 cell = CellSize(canvasSize);
  const double baseX = Quantise(cell.x);
  const double baseY = Quantise(cell.y);
  if (baseX <= kDegenerateStep || baseY <= kDegenerateStep) return kResultInvalidObject;
  const double stepX = DrawnStep(baseX, scaleX);
  const double stepY = DrawnStep(baseY, scaleY);

  auto toCanvas = [&](float x, float y) {
    Vec2 p{x, y};
    if (target != nullptr) {
      target->ViewToCanvas(&p);
    } else {
      p = Vec2{static_cast<float>(x / scaleX + viewOrigin.x), static_cast<float>(y / scaleY + viewOrigin.y)};
    }
    return p;
  };
  auto toView = [&](double x, double y) {
    Vec2 p{static_cast<float>(x), static_cast<float>(y)};
    if (target != nullptr) {
      target->CanvasToView(&p);
    } else {
      p = Vec2{static_cast<float>((x - viewOrigin.x) * scaleX), static_cast<float>((y - viewOrigin.y) * scaleY)};
    }
    return p;
  };
  // In a rotated view any corner may be the extreme one, so all four are mapped and the box around
  // them decides which lines are visited.
  const Vec2 corners[4] = {toCanvas(rect.left, rect.top), toCanvas(rect.right, rect.top),
                           toCanvas(rect.right, rect.bottom), toCanvas(rect.left, rect.bottom)};
  double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (const Vec2& c : corners) {
    left = std::min(left, static_cast<double>(c.x));
    right = std::max(right, static_cast<double>(c.x));
    top = std::min(top, static_cast<double>(c.y));
    bottom = std::max(bottom, static_cast<double>(c.y));
  }
  // Two spare canvas pixels make up for rounding in the mapping; the limits then cut the box back
  // to the canvas.
  left = std::max(left - 2.0, 0.0);
  top = std::max(top - 2.0, 0.0);
  right = std::min(right + 2.0, static_cast<double>(canvasSize.x));
  bottom = std::min(bottom + 2.0, static_cast<double>(canvasSize.y));
  // The area shows nothing of the canvas, which is no error.
  if (!(left < right && top < bottom)) return kResultSuccess;

  CImNav nav(image, &rect);
  if (!nav.IsValid()) return kResultOutOfMemory;
  // The mapping yields image coordinates, while the line is drawn relative to the navigator's
  // top-left corner.
  const float dx = static_cast<float>(nav.GetRect().left);
  const float dy = static_cast<float>(nav.GetRect().top);
  const Point origin = Origin(canvasSize);
  // Negative before a centred origin: with left 0, origin 50 and step 50 the index is -1 and the
  // first line lies at 0.
  const double firstX = std::ceil((left - origin.x) / stepX);
  // The right limit is included, so a line on the canvas's far edge is drawn too.
  for (double x = origin.x + firstX * stepX; x <= right; x += stepX) {
    const Vec2 a = toView(x, 0.0);
    const Vec2 b = toView(x, canvasSize.y);
    DrawThinLine(a.x - dx, a.y - dy, b.x - dx, b.y - dy, LineColour(x - origin.x, baseX), &nav);
  }
  const double firstY = std::ceil((top - origin.y) / stepY);
  for (double y = origin.y + firstY * stepY; y <= bottom; y += stepY) {
    const Vec2 a = toView(0.0, y);
    const Vec2 b = toView(canvasSize.x, y);
    DrawThinLine(a.x - dx, a.y - dy, b.x - dx, b.y - dy, LineColour(y - origin.y, baseY), &nav);
  }
  return kResultSuccess;
}

// The first failure skips all later chunks and returns without closing the frame. Settings are
// written as they stand, and the clamping is left to ReadChunk.
ResultCode CCanvasGridManager::Write(vCStream* stream) const {
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kTagGridRecord, &start);
  if (code != kResultSuccess) return code;
  code = WriteChunkUInt32(stream, kTagGridId, id);
  // An empty name writes no chunk, so reading the record leaves the reader's name as it was.
  if (code == kResultSuccess && !name.IsEmpty()) code = WriteChunkString(stream, kTagGridName, name);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagGridVisible, visible);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagGridSpacing, spacing);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagGridOpacity, opacity);
  if (code == kResultSuccess) code = WriteChunkUInt32(stream, kTagGridColour, colour);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagGridSnap, snap);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagGridCentred, centred);
  if (code == kResultSuccess) code = WriteChunkUInt32(stream, kTagGridType, static_cast<uint32_t>(type));
  if (code == kResultSuccess) {
    code = WriteChunkUInt32Pair(stream, kTagGridDivisions, static_cast<uint32_t>(divisionsX),
                                static_cast<uint32_t>(divisionsY));
  }
  if (code == kResultSuccess) code = WriteChunkFloatPair(stream, kTagGridFloats, floatA, floatB);
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

// Stores one setting per call and asks for no redraw. The payload size is tested before the stream
// is read, so a chunk too short for its value changes no field.
ResultCode CCanvasGridManager::ReadChunk(vCStream* stream, int32_t tag, int64_t payload_size) {
  ResultCode error = kResultSuccess;
  ChunkFieldCheck field(&error, payload_size);
  int32_t value = 0;
  switch (static_cast<uint32_t>(tag)) {
    // Reading id 7 while the counter stands at 3 raises the counter to 8. UINT32_MAX is left out
    // because adding 1 would wrap the counter to 0.
    case kTagGridId: {
      uint32_t stored = 0;
      if (!field.Need(4) || !field.Keep(stream->ReadUInt32(stored))) return error;
      id = stored;
      // New grids must not take an id a stored one already has.
      if (gridCounter <= stored && stored != UINT32_MAX) gridCounter = stored + 1;
      return kResultSuccess;
    }
    case kTagGridName: {
      // Characters take two bytes, so half the payload size is the longest name the chunk can
      // hold.
      vCString text;
      if (!field.Keep(stream->ReadString(text))) return error;
      // A line without its end must not take in the chunks after it.
      if (text.GetLength() > payload_size / 2) text = text.Left(static_cast<int32_t>(payload_size / 2));
      text.TrimRightSet(u"\r\n");
      name = text;
      return kResultSuccess;
    }
    case kTagGridVisible:
    case kTagGridSpacing:
    case kTagGridSnap:
    case kTagGridCentred:
    case kTagGridType:
      // Five tags share one int32 read; the tests below let exactly one of them store the value.
      if (!field.Need(4) || !field.Keep(stream->ReadInt32(value))) return error;
      if (tag == static_cast<int32_t>(kTagGridVisible)) visible = value != 0 ? 1 : 0;
      if (tag == static_cast<int32_t>(kTagGridSpacing)) spacing = ClampInt(value, 4, 1000);
      if (tag == static_cast<int32_t>(kTagGridSnap)) snap = value != 0 ? 1 : 0;
      if (tag == static_cast<int32_t>(kTagGridCentred)) centred = value != 0 ? 1 : 0;
      // Wider than the message's 0..2, so a stored type 3 survives loading and saving.
      if (tag == static_cast<int32_t>(kTagGridType)) type = ClampInt(value, 0, 3);
      return kResultSuccess;
    case kTagGridOpacity: {
      float f = 0.0f;
      if (!field.Need(4) || !field.Keep(stream->ReadFloat(f))) return error;
      // A NaN from the file becomes 0.
      opacity = f >= 0.0f ? std::min(f, 1.0f) : 0.0f;
      return kResultSuccess;
    }
    case kTagGridColour: {
      uint32_t c = 0;
      if (!field.Need(4) || !field.Keep(stream->ReadUInt32(c))) return error;
      // The stored alpha is dropped: 0x00ABCDEF becomes 0xFFABCDEF.
      colour = c | 0xFF000000u;
      return kResultSuccess;
    }
    case kTagGridDivisions: {
      Point pair;
      if (!field.Need(8) || !field.Keep(stream->ReadUInt32Pair(pair))) return error;
      // The unsigned pair lands in signed fields, so 0xFFFFFFFF arrives as -1 and becomes 4.
      divisionsX = ClampInt(pair.x, 4, 200);
      divisionsY = ClampInt(pair.y, 4, 200);
      return kResultSuccess;
    }
    case kTagGridFloats: {
      Vec2 pair;
      if (!field.Need(8) || !field.Keep(stream->ReadFloatPair(pair))) return error;
      floatA = pair.x;
      floatB = pair.y;
      return kResultSuccess;
    }
    // An unknown tag counts as success, so one new chunk does not stop the rest of the record from
    // loading.
    default: return kResultSuccess;
  }
}
