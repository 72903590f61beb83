// The cursor manager's brush outline and selection outlines: the record's
// update, the bands of view pixels it marks dirty and its drawing into the
// view image.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_helpers.h"
#include "app/tools/base/tool_base.h"
#include "app/ui/cursor_manager.h"
#include "app/ui/outline_ellipse.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/window_base.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace {

// Tool ids with a case of their own in MarkOutline and DrawOutline. A positive id not listed there
// falls to the default case and gets the plain circle. The two switches have to agree, or a shape
// is drawn on pixels that were not marked.
constexpr int32_t kIdOil = 4900;
constexpr int32_t kIdKnife = 4905;
constexpr int32_t kIdSampler = 4909;
constexpr int32_t kIdGlitter = 4913;
constexpr int32_t kIdAirbrush = 4914;
constexpr int32_t kIdRoller = 4915;
constexpr int32_t kIdInkPen = 4917;
constexpr int32_t kIdClone = 4923;
// Asked of the tool in UpdateOutline: a flat tip other than 0, or a knife mode of 2 or more, sets
// the record's variant to 1 instead of -1, which the switches below read as "not round".
constexpr uint32_t kPropertyFlatTip = 0xB2D05E4Au;
constexpr uint32_t kPropertyKnifeMode = 0xB2D05E60u;

constexpr float kHalfPi = 1.5707963267948966f;
constexpr float kPi = 3.14159265358979f;
// The marked band's line width, and the margin around a thin line.
constexpr float kLineWidth = 4.5f;
// 4.5 / 2 + 1 = 3.25 pixels on either side of the line. It must stay larger than kDrawHalfWidth,
// so that the marked band holds what the drawing touches.
constexpr float kMargin = kLineWidth / 2.0f + 1.0f;
constexpr float kDrawHalfWidth = 1.7f;
// The grey bytes 0x30 and 0xD0 are 48 and 208, the same two ends between which ShadePixel blends.
// A change here needs the matching change in its formula.
constexpr uint32_t kDarkLine = 0xB8303030u;
constexpr uint32_t kLightLine = 0xB8D0D0D0u;

Rect Shifted(const Rect& r, int32_t dx, int32_t dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Rounds towards minus infinity, which matters left of and above the view's origin: -0.5 gives -1,
// where a plain cast would give 0 and lose a column or row.
int32_t Floor(float v) { return static_cast<int32_t>(std::floor(v)); }
int32_t Nearest(float v) { return static_cast<int32_t>(std::lround(v)); }

bool ShiftDown() { return plat::IsAsyncKeyDown(plat::kVirtualKeyShift); }

// Whatever else waits to be drawn in the main window, which the view's
// refresh shows too.
bool MainWindowHasSomethingToDraw() {
  CWindowBase* main = GetMainWindow();
  const CBackdrop* backdrop = main != nullptr ? main->GetBackdrop() : nullptr;
  return backdrop != nullptr && (backdrop->GetDirtyRegion().GetCount() > 0 || backdrop->GetScrollList().count > 0);
}

// Shared by the marking and the drawing of the circle so that both use one radius. Knife and
// roller take the full radius, the others nine tenths of it: 50 becomes 45.
float CircleRadius(const BrushOutline& record) {
  return record.kind == kIdKnife || record.kind == kIdRoller ? record.radius : record.radius * 0.9f;
}

// The short half-axis. With toolForm set it is kept at a tenth of the long one or more, so a very
// flat brush still shows: radius 100 and radius2 5 give a = 90 and 4.5, raised to 9. Selections
// pass 0 and keep their true shape.
float EllipseMinor(const BrushOutline& record, int32_t toolForm, float a) {
  float h = record.radius2 * 0.9f;
  if (toolForm != 0) h = std::max(h, a / 10.0f);
  return h;
}

// The shade of a pixel diff away from the outline, moved towards by its
// coverage: dark inside, light outside, the pixel's alpha kept.
void ShadePixel(CPixel* pixel, float diff) {
  // The grey runs from dark to light across one pixel around the border: diff -0.5 or less gives
  // 48, diff 0 gives k = 128 and level 128, diff 0.5 or more gives k = 256 and level 208.
  uint32_t grey = kDarkLine;
  if (diff > -0.5f) {
    const int32_t k = Nearest(std::min(diff + 0.5f, 1.0f) * 256.0f);
    const uint32_t level = static_cast<uint32_t>(48 + (k * 160) / 256);
    grey = 0xB8000000u | (level << 16) | (level << 8) | level;
  }
  // Full strength up to 0.7 pixels from the border, then a linear fade that reaches nothing at
  // 1.7, where the pixel is left as it was.
  const int32_t s = Nearest(std::min((kDrawHalfWidth - std::fabs(diff)) * 255.0f, 255.0f));
  if (s <= 0) return;
  // Scales the shade's own alpha by the coverage. At s = 255 the factor is 256 and the result is
  // the full 0xB8, or 184; smaller coverages give proportionally less.
  const uint32_t a = static_cast<uint32_t>((static_cast<uint64_t>(grey >> 8) * static_cast<uint32_t>(s + 1)) >> 24) & 0xFFu;
  if (a == 0) return;
  if (a >= 255) {
    *pixel = grey | 0xFF000000u;
    return;
  }
  if ((*pixel & 0x00FFFFFFu) == (grey & 0x00FFFFFFu)) return;
  // Stretches the 0 to 255 alpha to a weight out of 256, so that the shift by 8 below can stand
  // for the division: 184 becomes 185 and 255 becomes 256.
  const uint32_t k = (a * 4227199u) / 4194304u;
  uint32_t out = *pixel & 0xFF000000u;
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    const int32_t v = static_cast<int32_t>((*pixel >> shift) & 0xFFu);
    const int32_t g = static_cast<int32_t>((grey >> shift) & 0xFFu);
    // The two directions are handled apart so that the shifted product is not negative and rounds
    // alike both ways. For v = 255, g = 48 and k = 185 the step is (207 * 185 + 127) >> 8 = 150,
    // which leaves 105.
    int32_t moved = g >= v ? v + static_cast<int32_t>(((g - v) * static_cast<int32_t>(k) + 127) >> 8)
                           : v - static_cast<int32_t>(((v - g) * static_cast<int32_t>(k) + 127) >> 8);
    moved = std::clamp(moved, 0, 255);
    out |= static_cast<uint32_t>(moved) << shift;
  }
  *pixel = out;
}

// The pixels of the box within the clip and the image.
template <typename Visit>
void VisitBox(const Rect& clip, CImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom, Visit visit) {
  // The walk below steps through rows of 32-bit pixels, so an image of another depth, or one
  // without pixels, is left untouched.
  if (image == nullptr || image->GetPixels() == nullptr || image->GetBitsPerPixel() != 32) return;
  // The image's origin is where the view's (0, 0) lies in it.
  const Point o = image->GetOrigin();
  // Box and clip are in view coordinates, so the image's bounds are brought there too by taking
  // the origin off. With an origin of (10, 20) the view's (0, 0) is the image's pixel (10, 20).
  const Rect area = ClipRectToRect(ClipRectToRect(Rect{left, top, right, bottom}, clip),
                                   Shifted(image->GetBounds(), -o.x, -o.y));
  if (area.IsEmpty()) return;
  CImNav nav(image);
  if (nav.IsValid() == 0) return;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    // Adds the origin back, so that row can be indexed with the view's x. The visitor gets view
    // coordinates together with the image's pixel.
    CPixel* row = nav.GetRow(y + o.y) + o.x;
    for (int32_t x = area.left; x < area.right; ++x) visit(x, y, &row[x]);
  }
}

// The pixel moved towards the colour by the coverage (0..1).
void MixPixel(CPixel* pixel, uint32_t level, float coverage) {
  if (coverage <= 0.0f) return;
  // As a weight out of 256, full coverage lands exactly on the level. Half coverage of 35 over 200
  // adds (-165 * 128) >> 8 = -83 and gives 117.
  const int32_t c = std::clamp(Nearest(coverage * 256.0f), 0, 256);
  uint32_t out = *pixel & 0xFF000000u;
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    const int32_t v = static_cast<int32_t>((*pixel >> shift) & 0xFFu);
    const int32_t mixed = v + (((static_cast<int32_t>(level) - v) * c) >> 8);
    out |= static_cast<uint32_t>(std::clamp(mixed, 0, 255)) << shift;
  }
  *pixel = out;
}

}  // namespace

float OutlinePressureFactor(int32_t toolId, float pressure) {
  // The curve's program-wide input belongs to the stroke being painted: it
  // is put back, or a pointer move would change the paint of the stroke.
  const float kept = GetBiasCurveInput();
  SetBiasCurveInput(std::clamp(pressure, 0.0f, 1.0f));
  const float w = BiasCurve();
  SetBiasCurveInput(kept);
  float b;
  if (toolId == kIdOil) {
    b = w < 0.5f ? w * 1.4f + 0.05f : std::min((2.0f * w - 1.0f) * 0.25f + 0.75f, 1.0f);
  } else {
    b = w < 0.5f ? w * 1.9f + 0.05f : std::min((2.0f * w - 1.0f) * 2.74f + 1.0f, 1.224f);
  }
  return std::clamp(b, 0.0f, 1.0f);
}

// ---- the record ----

ResultCode CTN2CursorManager::UpdateOutline(const StrokeSample* sample, int32_t refresh) {
  // Builds the record for the tool's present state in up to two passes: pass 0 marks the pixels of
  // the old outline, pass 1 stores the new record and marks its pixels. One refresh then wipes the
  // one and draws the other. The result is 2 when there is no outline to update.
  if (canvas_ == nullptr || canvas_->viewWidget == nullptr) return 2;
  const bool shift = ShiftDown();
  // A hidden record goes on even with the outline switched off, so that the flag
  // EndEllipseSelection leaves behind can be cleared at the end.
  if (outline_mode_ == 0 && !shift && outline_.hidden == 0) return 2;
  const int32_t pressed = PenPressed();
  // Copied because pass 1 overwrites outline_, while both passes compare against the state before
  // the call.
  const BrushOutline old = outline_;
  bool marked = false;
  // Kind -1 means that no outline was showing, so there is nothing to wipe and pass 0 is skipped.
  for (int32_t pass = outline_.kind == -1 ? 1 : 0; pass < 2; ++pass) {
    CToolBase* tool = OutlineTool();
    if (tool == nullptr) {
      outline_.kind = -1;
      return 2;
    }
    // A copy by value: the position and pressure changed below must not reach the tool's own
    // state.
    StrokeSample s = sample != nullptr ? *sample : static_cast<const StrokeSample&>(tool->currentState.point);
    // The tool's last sample is where it last painted or hovered; the
    // outline belongs where the pointer is now.
    if (sample == nullptr && canvas_->strokeActive == 0) {
      if (CAppBase* app = GetApp()) {
        // From screen to view to canvas, because a sample holds canvas coordinates; CanvasToView
        // below turns the position back for the record.
        Point at = app->GetCursorPosition();
        canvas_->viewWidget->ScreenToView(&at);
        Vec2 p{static_cast<float>(at.x), static_cast<float>(at.y)};
        canvas_->ViewToCanvas(&p);
        s.x = p.x;
        s.y = p.y;
      }
    }
    const int32_t toolId = tool->GetToolId();
    BrushOutline next;
    // The tool's pressure setting through the curve a mouse stroke paints
    // with: away from a stroke the outline shows the size the next one takes.
    next.pressure = OutlinePressureFactor(toolId, tool->GetSecondParameter());
    // A sample handed in keeps its own pressure; the factor replaces it just for the sample taken
    // from the tool.
    if (sample == nullptr) s.pressure = next.pressure;
    const float zoom = canvas_->zoom > 0.0f ? canvas_->zoom : 1.0f;
    float size;
    if (toolId == kIdOil && (pressed == 0 || tool->strokeLength * zoom <= 1.0f)) {
      // Between strokes the oil brush shows its full size, not the start of
      // a stroke that grows with its length.
      const float kept = tool->strokeLength;
      // The stroke's length is raised for the one size query and put back at once, since it
      // belongs to the stroke and later paint would otherwise go by the false length.
      tool->strokeLength = 10000.0f;
      size = tool->GetSizeInPixels(&s);
      tool->strokeLength = kept;
    } else {
      size = tool->GetSizeInPixels(&s);
    }
    // The radius is in view pixels: a size of 40 at zoom 2 gives 40.
    float radius = size * zoom * 0.5f;
    Vec2 centre{s.x, s.y};
    canvas_->CanvasToView(&centre);
    next.x = centre.x;
    next.y = centre.y;
    next.tilt = tool->GetSampleTilt(&s);
    if ((toolId == kIdOil || toolId == kIdKnife || toolId == kIdRoller) && pressed != 0 &&
        tool->strokeLength > 0.0f)
      next.tilt = 1.0f;
    // With Shift held between strokes the angle is a quarter turn. The rectangle and blade code
    // rotate by kHalfPi minus the angle, so this makes their turn zero and the blade stands
    // upright.
    next.angle = shift && canvas_->strokeActive == 0 ? kHalfPi : tool->GetBrushAngle(&s);
    next.azimuth = s.azimuth;
    next.penData = s.penData;
    next.rotation = s.rotation;
    next.wheel = s.wheel;
    next.kind = toolId;
    next.variant = -1;
    if ((toolId == kIdOil || toolId == kIdInkPen) && tool->GetProperty(kPropertyFlatTip) != 0.0f) next.variant = 1;
    if (toolId == kIdKnife && tool->GetProperty(kPropertyKnifeMode) >= 2.0f) next.variant = 1;
    next.zoom = zoom;
    next.radius = radius;
    // The half-extent across the brush; radius is the one along it. Equal values make the ellipse
    // a circle.
    next.radius2 = radius * tool->GetMediumFactor();
    next.pressed = pressed;
    // Outlines below this radius in view pixels are not shown: a size of 8 at zoom 1 gives 4 and
    // is too small. The sampler has a lower limit and is then grown by a pixel, with equal
    // extents, so its rectangle is a square.
    float threshold = 5.0f;
    if (toolId == kIdSampler) {
      threshold = 2.5f;
      next.radius = radius + 1.0f;
      next.radius2 = radius + 1.0f;
    }
    if (radius < threshold) {
      next.kind = -1;
      // When the stored record is hidden the passes go on with kind -1, which pass 1 stores.
      // DrawOutline then draws nothing and the hidden flag still gets cleared below.
      if (outline_.hidden == 0) return 2;
    }
    if (pass == 1) {
      // The flag is carried over the assignment because the comparison below and a draw during the
      // refresh still need it.
      const int32_t hidden = outline_.hidden;
      outline_ = next;
      outline_.hidden = hidden;
    }
    BrushOutline compared = next;
    // Levelled before comparing, so that a difference in the hidden flag alone does not count as a
    // changed outline.
    compared.hidden = old.hidden;
    if (SameOutline(compared, old) && outline_.hidden == 0) continue;
    // The new record has to be marked last. The marking functions leave their corners or line ends
    // in points_, and the drawing reads them from there, so the reverse order would draw the new
    // outline with the old one's corners.
    MarkOutline(pass == 0 ? old : outline_, pass, pressed);
    marked = true;
  }
  CAppBase* app = GetApp();
  // Done after the marking: the pixels are already dirty, so the refresh draws the view without
  // the outline while the custom cursor is showing.
  if (outline_drawn_ != 0 && app != nullptr && app->IsCustomCursorShown() != 0) outline_.kind = -1;
  // An outline that stayed where it was draws nothing: a refresh for it
  // would still count as drawing, and the heartbeat, which asks for the
  // cursor, would never rest while the pointer rests over the canvas.
  if (refresh != 0 && (marked || MainWindowHasSomethingToDraw())) RefreshView();
  // Stored after both passes, because MarkOutline compares the present press with the one of the
  // update before.
  last_pressed_ = pressed;
  outline_.hidden = 0;
  return kResultSuccess;
}

// Marks what DrawOutline may have painted for the record. Knife and roller change shape with the
// press, so p, the press now, and q, the press at the last update, choose which shapes are marked.
// The last shape marked also fills points_ for the drawing.
void CTN2CursorManager::MarkOutline(const BrushOutline& record, int32_t pass, int32_t pressed) {
  const bool p = pressed != 0;
  const bool q = last_pressed_ != 0;
  const bool round = record.variant == -1;
  switch (record.kind) {
    case -1:
      return;
    case kIdOil:
    case kIdInkPen:
      if (round) {
        InvalidateEllipseOutline(record, 1);
      } else {
        InvalidateRectOutline(record);
      }
      return;
    case kIdKnife:
      if (q && p) {
        if (!round) InvalidateCircleOutline(record);
        if (round) InvalidateBladeLine(1.0f, record);
      } else if (q) {
        InvalidateCircleOutline(record);
        if (round) {
          InvalidateBladeLine(1.0f, record);
          // The short line comes after the full one on purpose: points_ then holds the 0.6 ends,
          // which are the ones drawn once the pen is up.
          InvalidateBladeLine(0.6f, record);
        }
      } else if (p) {
        if (pass == 0) InvalidateCircleOutline(record);
        // The full line runs along the same axis as the 0.6 one drawn with the pen up, so marking
        // it covers the shorter line too.
        if (round) InvalidateBladeLine(1.0f, record);
      } else {
        InvalidateCircleOutline(record);
        if (round) InvalidateBladeLine(0.6f, record);
      }
      return;
    case kIdSampler:
      InvalidateRectOutline(record);
      return;
    case kIdGlitter:
    case kIdAirbrush:
    case kIdClone:
      InvalidateSprayOutline(record);
      return;
    case kIdRoller:
      if (q && p) {
        InvalidateRectOutline(record);
      } else if (q) {
        // The pen has just been lifted: the old rectangle is marked first, then the circle and the
        // blade line, so points_ ends with the two ends of the line and not with the corners.
        if (pass == 0) InvalidateRectOutline(record);
        InvalidateCircleOutline(record);
        InvalidateBladeLine(0.6f, record);
      } else if (!p) {
        InvalidateCircleOutline(record);
        InvalidateBladeLine(0.6f, record);
      } else if (pass == 0) {
        // The pen has just gone down: what showed with the pen up is wiped, and the rectangle
        // comes last so that points_ holds four corners.
        InvalidateCircleOutline(record);
        InvalidateBladeLine(0.6f, record);
        InvalidateRectOutline(record);
      } else {
        InvalidateRectOutline(record);
      }
      return;
    // A selection outline that a tool outline replaces goes with it.
    case kOutlineKindEllipseSelection:
      InvalidateEllipseOutline(record, 0);
      return;
    case kOutlineKindPointTrail:
      MarkTrailSegments();
      return;
    default:
      InvalidateCircleOutline(record);
      return;
  }
}

// ---- dirty marking ----

void CTN2CursorManager::InvalidateViewRect(const Rect& rect) {
  if (canvas_ == nullptr || canvas_->viewWidget == nullptr || rect.IsEmpty()) return;
  canvas_->viewWidget->InvalidateRect(rect, 0);
}

void CTN2CursorManager::RefreshView() {
  if (canvas_ != nullptr && canvas_->viewWidget != nullptr) (void)canvas_->viewWidget->Refresh();
}

void CTN2CursorManager::InvalidateCircleOutline(const BrushOutline& record) {
  if (canvas_ == nullptr || canvas_->viewWidget == nullptr) return;
  Rect pieces[4];
  const int32_t count = RingCoverRects(record.x, record.y, CircleRadius(record), kLineWidth, pieces);
  for (int32_t i = 0; i < count; ++i) InvalidateViewRect(pieces[i]);
}

void CTN2CursorManager::InvalidateSegment(float x0, float y0, float x1, float y1) {
  if (canvas_ == nullptr || canvas_->viewWidget == nullptr) return;
  Point size;
  if (canvas_->viewWidget->GetViewSize(&size) == 0) return;
  // The callback captures nothing and gets the widget through the context pointer. The view's size
  // goes along as the limits of the walk.
  ForEachRectAlongLine(
      x0, y0, x1, y1, kLineWidth, size.x, size.y,
      [](const Rect& rect, void* context) {
        if (!rect.IsEmpty()) static_cast<CCanvasViewWidget*>(context)->InvalidateRect(rect, 0);
      },
      canvas_->viewWidget);
}

void CTN2CursorManager::InvalidateRectOutline(const BrushOutline& record) {
  // Turns a rectangle of half-width radius2 and half-length radius about the record's centre. At
  // an angle of kHalfPi the turn is zero and the corners are x ± radius2, y ± radius. They stay in
  // points_ for DrawRectOutline, listed in order around the shape so that neighbours form its
  // edges.
  const float c = kHalfPi - record.angle;
  const float cs = std::cos(c);
  const float sn = std::sin(c);
  const Vec2 local[4] = {{record.radius2, -record.radius},
                         {record.radius2, record.radius},
                         {-record.radius2, record.radius},
                         {-record.radius2, -record.radius}};
  for (int32_t i = 0; i < 4; ++i)
    points_[i] = Vec2{record.x + local[i].x * cs - local[i].y * sn, record.y + local[i].x * sn + local[i].y * cs};
  for (int32_t i = 0; i < 4; ++i) {
    const Vec2& a = points_[i];
    const Vec2& b = points_[(i + 1) % 4];
    InvalidateSegment(a.x, a.y, b.x, b.y);
  }
}

void CTN2CursorManager::InvalidateBladeLine(float factor, const BrushOutline& record) {
  // The line runs through the centre along the brush's length. With radius 50, factor 0.6 and an
  // upright angle the ends are 30 pixels above and below it. They stay in the first two entries of
  // points_, from which DrawOutline takes the line.
  const float c = kHalfPi - record.angle;
  const float cs = std::cos(c);
  const float sn = std::sin(c);
  const float y = record.radius * factor;
  points_[0] = Vec2{record.x + y * sn, record.y - y * cs};
  points_[1] = Vec2{record.x - y * sn, record.y + y * cs};
  InvalidateSegment(points_[0].x, points_[0].y, points_[1].x, points_[1].y);
}

void CTN2CursorManager::InvalidateSprayOutline(const BrushOutline& record) {
  // The margin is part of r from the start, so it is scaled along with the shape. At tilt 1 top is
  // -r and bottom is r, which makes the box a square. Its turned corners stay in points_, and
  // DrawSprayOutline takes its box from them.
  const float r = record.radius * 0.9f + kMargin;
  const float n = record.tilt;
  const float top = -r - 1.4f * r * (1.0f - n);
  const float bottom = r * (0.1f + 0.9f * n * n / (1.0f - 0.7654321f * (1.0f - n * n)));
  const Vec2 local[4] = {{-r, top}, {r, top}, {r, bottom}, {-r, bottom}};
  const SinCosPair sc = SinCosAt(record.angle);
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (int32_t i = 0; i < 4; ++i) {
    points_[i] = Vec2{record.x + local[i].x * sc.cosine + local[i].y * sc.sine,
                      record.y - local[i].x * sc.sine + local[i].y * sc.cosine};
    minX = std::min(minX, points_[i].x);
    minY = std::min(minY, points_[i].y);
    maxX = std::max(maxX, points_[i].x);
    maxY = std::max(maxY, points_[i].y);
  }
  InvalidateViewRect({static_cast<int32_t>(minX), static_cast<int32_t>(minY), Nearest(maxX + 1.0f), Nearest(maxY + 1.0f)});
}

void CTN2CursorManager::InvalidateEllipseOutline(const BrushOutline& record, int32_t toolForm) {
  const float a = record.radius * 0.9f;
  const float h = EllipseMinor(record, toolForm, a);
  const float c = record.angle - kHalfPi;
  const float cs = std::cos(c);
  const float sn = std::sin(c);
  // The long half-axis a lies along local y; with the turn by angle minus kHalfPi, an angle of 0
  // lays it along the view's x.
  const Vec2 local[4] = {{h, -a}, {h, a}, {-h, a}, {-h, -a}};
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (int32_t i = 0; i < 4; ++i) {
    points_[i] = Vec2{record.x + local[i].x * cs - local[i].y * sn, record.y + local[i].x * sn + local[i].y * cs};
    minX = std::min(minX, points_[i].x);
    minY = std::min(minY, points_[i].y);
    maxX = std::max(maxX, points_[i].x);
    maxY = std::max(maxY, points_[i].y);
  }
  const Rect box{Floor(minX - kMargin), Floor(minY - kMargin), Nearest(maxX + kMargin + 1.0f),
                 Nearest(maxY + kMargin + 1.0f)};
  // A thin ellipse, such as a = 90 with h = 20 at a ratio of 4.5, is marked as one box. The test
  // for h comes first, so that a zero height is not divided by.
  if (h <= 0.0f || a / h > 4.0f) {
    InvalidateViewRect(box);
    return;
  }
  // Rows of ring samples gathered into rectangles, left and right of the
  // centre apart: a ring as a few thin boxes, not its whole square.
  const OutlineEllipse shape(a, h, record.angle);
  // A rectangle growing downwards row by row; open tells whether it still waits to be marked.
  struct Run {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    bool open = false;
  };
  Run runs[2];
  auto flush = [this](Run& run) {
    if (run.open) InvalidateViewRect({run.left, run.top, run.right, run.bottom});
    run.open = false;
  };
  // Splits a row's samples into left and right. Without the split, one span would run from side to
  // side and take in the ring's empty middle.
  const int32_t cx = Floor(record.x);
  for (int32_t y = box.top; y < box.bottom; ++y) {
    int32_t lo[2] = {INT32_MAX, INT32_MAX};
    int32_t hi[2] = {INT32_MIN, INT32_MIN};
    // Steps of three save two thirds of the tests; the widening below makes up for the columns
    // left out.
    for (int32_t x = box.left; x < box.right; x += 3) {
      if (!shape.Contains(static_cast<float>(x) - record.x, static_cast<float>(y) - record.y, kMargin, nullptr)) continue;
      const int32_t side = x < cx ? 0 : 1;
      lo[side] = std::min(lo[side], x);
      hi[side] = std::max(hi[side], x);
    }
    for (int32_t side = 0; side < 2; ++side) {
      Run& run = runs[side];
      // A row without samples on this side ends its run, so a later part of the ring starts a
      // rectangle of its own.
      if (lo[side] == INT32_MAX) {
        flush(run);
        continue;
      }
      // A sample stands for the pixels up to the next ones on either side.
      const int32_t left = lo[side] - 3;
      const int32_t right = hi[side] + 4;
      // A row joins the run while it overlaps it sideways and the run is under 20 rows high. The
      // height limit keeps a slanting side from widening one rectangle across the ring.
      const bool continues = run.open && run.bottom - run.top < 20 && left <= run.right && right >= run.left;
      if (!continues) {
        flush(run);
        run = Run{left, right, y, y + 1, true};
      } else {
        run.left = std::min(run.left, left);
        run.right = std::max(run.right, right);
        run.bottom = y + 1;
      }
    }
  }
  // Runs still open at the box's last row have not been marked yet.
  flush(runs[0]);
  flush(runs[1]);
}

// ---- drawing ----

void CTN2CursorManager::DrawOutline(const Rect& clip, CImage* image) {
  // Cleared first, so that an early return leaves it at 0. UpdateOutline reads it to tell whether
  // an outline was really drawn.
  outline_drawn_ = 0;
  if (canvas_ == nullptr) return;
  const int32_t kind = outline_.kind;
  // Selection outlines are drawn even with the brush outline switched off and Shift up.
  const bool selection = kind == kOutlineKindEllipseSelection || kind == kOutlineKindPointTrail;
  if (outline_mode_ == 0 && !ShiftDown() && !selection) return;
  if (kind < 1 || outline_.hidden != 0) return;
  const bool round = outline_.variant == -1;
  switch (kind) {
    case kIdOil:
    case kIdInkPen:
      if (round) {
        DrawEllipseOutline(clip, image, 1);
      } else {
        DrawRectOutline(clip, image);
      }
      break;
    case kIdKnife:
      // A round knife shows the circle with the pen up and just its blade line while pressed; the
      // other variant shows the circle in both states. The line's ends are the ones the last
      // marking left in points_.
      if (outline_.pressed == 0 || !round) DrawCircleOutline(clip, image);
      if (round) DrawOutlineSegment(clip, image, points_[0], points_[1]);
      break;
    case kIdSampler:
      DrawRectOutline(clip, image);
      break;
    case kIdGlitter:
    case kIdAirbrush:
    case kIdClone:
      DrawSprayOutline(clip, image);
      break;
    case kIdRoller:
      if (outline_.pressed != 0) {
        DrawRectOutline(clip, image);
      } else {
        DrawCircleOutline(clip, image);
        DrawOutlineSegment(clip, image, points_[0], points_[1]);
      }
      break;
    case kOutlineKindEllipseSelection:
      DrawEllipseOutline(clip, image, 0);
      break;
    case kOutlineKindPointTrail:
      DrawPointTrail(clip, image);
      // Returns past the flag below because DrawPointTrail sets it itself.
      return;
    default:
      DrawCircleOutline(clip, image);
      break;
  }
  outline_drawn_ = 1;
}

void CTN2CursorManager::DrawCircleOutline(const Rect& clip, CImage* image) {
  const float r = CircleRadius(outline_);
  const float x = outline_.x;
  const float y = outline_.y;
  // The ring that shows on any paint: a dark line just inside the radius and
  // a light one just outside it.
  constexpr uint32_t kLight = 220;
  constexpr uint32_t kDark = 255 - kLight;
  VisitBox(clip, image, Floor(x - (r + 2.25f)), Floor(y - (r + 2.25f)), Floor(x + r + 2.75f) + 1,
           Floor(y + r + 2.75f) + 1, [&](int32_t px, int32_t py, CPixel* pixel) {
             const float dx = static_cast<float>(px) - x;
             const float dy = static_cast<float>(py) - y;
             const float d = std::sqrt(dx * dx + dy * dy);
             // Coverage is 1 on the line and falls to 0 one pixel away. For r = 20, a pixel at
             // distance 19.4 gets the full dark level 35, while one at 20 gets 0.4 of it and then
             // 0.4 of the light level 220.
             MixPixel(pixel, kDark, std::clamp(1.0f - std::fabs(d - (r - 0.6f)), 0.0f, 1.0f));
             MixPixel(pixel, kLight, std::clamp(1.0f - std::fabs(d - (r + 0.6f)), 0.0f, 1.0f));
           });
}

void CTN2CursorManager::DrawOutlineSegment(const Rect& clip, CImage* image, Vec2 p0, Vec2 p1) {
  const float dx = p1.x - p0.x;
  const float dy = p1.y - p0.y;
  const float length2 = dx * dx + dy * dy;
  // Also keeps the division below from a zero length, as for a trail whose last point is still a
  // copy of its first.
  if (length2 <= 0.05f || image == nullptr) return;
  const float length = std::sqrt(length2);
  // The unit normal, which puts the light line one pixel beside the dark one. For a segment
  // running right n is (0, -1), and the light line lies one pixel lower.
  const Vec2 n{dy / length, -dx / length};
  const Point o = image->GetOrigin();
  const float ox = static_cast<float>(o.x);
  const float oy = static_cast<float>(o.y);
  // The line function gets image coordinates, so the clip and the end points are moved by the
  // origin, and the clip is then cut to the image.
  const Rect area = ClipRectToRect(Shifted(clip, o.x, o.y), image->GetBounds());
  if (area.IsEmpty()) return;
  (void)DrawAntialiasedLineInRect(p0.x + ox, p0.y + oy, p1.x + ox, p1.y + oy, kDarkLine, area, image);
  (void)DrawAntialiasedLineInRect(p0.x - n.x + ox, p0.y - n.y + oy, p1.x - n.x + ox, p1.y - n.y + oy, kLightLine,
                                  area, image);
}

void CTN2CursorManager::DrawRectOutline(const Rect& clip, CImage* image) {
  for (int32_t i = 0; i < 4; ++i) DrawOutlineSegment(clip, image, points_[i], points_[(i + 1) % 4]);
}

void CTN2CursorManager::DrawEllipseOutline(const Rect& clip, CImage* image, int32_t toolForm) {
  // Covers round brushes and a selection over a square box. The circle's radius has the same 0.9,
  // so the size does not jump between the two forms.
  if (outline_.radius == outline_.radius2) {
    DrawCircleOutline(clip, image);
    return;
  }
  const float a = outline_.radius * 0.9f;
  const float h = EllipseMinor(outline_, toolForm, a);
  const float x = outline_.x;
  const float y = outline_.y;
  // The box is a square of the long half-axis, so it holds the ellipse at whatever angle.
  const float reach = a + kDrawHalfWidth;
  const OutlineEllipse shape(a, h, outline_.angle);
  const int32_t left = Floor(x - reach);
  const int32_t top = Floor(y - reach);
  const int32_t right = Floor(x + reach) + 1;
  const int32_t bottom = Floor(y + reach) + 1;
  if (outline_.radius2 > 0.0f && outline_.radius / outline_.radius2 > 8.0f) {
    // Too thin for a ring: a dashed edge of the pixels the ellipse's border
    // crosses, four pixels a dash.
    auto inside = [&](float dx, float dy) {
      const float phi = std::atan2(-dx, dy) + outline_.angle - kPi;
      const SinCosPair sc = SinCosAt(phi);
      // The ellipse's polar form: a point is inside when its squared distance is below a²h² /
      // denom. Where the sine is 0 the limit is h², where the cosine is 0 it is a².
      const float denom = a * a * sc.cosine * sc.cosine + h * h * sc.sine * sc.sine;
      return denom > 0.0f && dx * dx + dy * dy < a * a * h * h / denom;
    };
    VisitBox(clip, image, left, top, right, bottom, [&](int32_t px, int32_t py, CPixel* pixel) {
      const float dx = static_cast<float>(px) - x;
      const float dy = static_cast<float>(py) - y;
      if (dx * dx + dy * dy > reach * reach || !inside(dx, dy)) return;
      int32_t count = 0;
      // Counts the 3 by 3 block around a pixel already known to be inside. Nine means that its
      // neighbours are inside too, so it is interior and is skipped; eight or fewer puts it on the
      // border.
      for (int32_t oy = -1; oy <= 1; ++oy)
        for (int32_t ox = -1; ox <= 1; ++ox) count += inside(dx + static_cast<float>(ox), dy + static_cast<float>(oy)) ? 1 : 0;
      if (count < 1 || count > 8) return;
      // phi times a serves as a length along the edge, and its bit of value 4 picks the shade: 0
      // to 3 light, 4 to 7 dark, and so on.
      const float phi = std::atan2(-dx, dy) + outline_.angle - kPi;
      *pixel = (Nearest(phi * a) & 4) != 0 ? 0xFF202020u : 0xFFB0B0B0u;
    });
    return;
  }
  VisitBox(clip, image, left, top, right, bottom, [&](int32_t px, int32_t py, CPixel* pixel) {
    float diff = 0.0f;
    if (shape.Contains(static_cast<float>(px) - x, static_cast<float>(py) - y, kDrawHalfWidth, &diff))
      ShadePixel(pixel, diff);
  });
}

void CTN2CursorManager::DrawSprayOutline(const Rect& clip, CImage* image) {
  const float r = outline_.radius * 0.9f;
  const float n = outline_.tilt;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  // The corners come from the last InvalidateSprayOutline, so the record must have been marked
  // before it is drawn.
  for (const Vec2& p : points_) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  const SinCosPair sc = SinCosAt(outline_.angle);
  // Compared as squares, so that a square root is taken just for the pixels within the line's
  // width.
  const float inner = (r - kDrawHalfWidth) * (r - kDrawHalfWidth);
  const float outer = (r + kDrawHalfWidth) * (r + kDrawHalfWidth);
  VisitBox(clip, image, Floor(minX), Floor(minY), Floor(maxX) + 1, Floor(maxY) + 1,
           [&](int32_t px, int32_t py, CPixel* pixel) {
             const float X = static_cast<float>(px) - outline_.x;
             const float Y = static_cast<float>(py) - outline_.y;
             // The pixel is turned back into the brush's own axes. At tilt 1 the shift is zero and
             // both factors are 1, which leaves a plain circle of radius r.
             const float along = X * sc.sine + Y * sc.cosine - 1.2f * r * (1.0f - n);
             const float across = (X * sc.cosine - Y * sc.sine) * (1.5f - 0.5f * n);
             const float d2 = along * along * (0.9375f + 0.0625f * n) + across * across;
             if (d2 < inner || d2 > outer) return;
             ShadePixel(pixel, std::sqrt(d2) - r);
           });
}

// ---- the point trail and the ellipse marquee ----

void CTN2CursorManager::StampTrailRecord() {
  // Turns the shared record into a trail, so that DrawOutline picks the trail and a later tool
  // outline wipes its segments through MarkOutline.
  outline_.kind = kOutlineKindPointTrail;
  outline_.pressed = PenPressed();
  outline_.hidden = 0;
}

void CTN2CursorManager::MarkTrailSegments() {
  // Written as i + 1 < count so that a trail of no points or one point gives no segment.
  for (int32_t i = 0; i + 1 < trail_.count; ++i)
    InvalidateSegment(trail_.data[i].x, trail_.data[i].y, trail_.data[i + 1].x, trail_.data[i + 1].y);
}

ResultCode CTN2CursorManager::BeginPointTrail(Vec2 point) {
  UpdateCursor(nullptr, nullptr, 1);
  trail_.SetCount(0);
  // A failure to add leaves the trail empty, and AppendTrailPoint can then still start it.
  return trail_.Add(point) == kResultSuccess ? kResultSuccess : kResultOutOfMemory;
}

ResultCode CTN2CursorManager::AppendTrailPoint(Vec2 point, int32_t refresh) {
  if (trail_.Add(point) != kResultSuccess) return kResultOutOfMemory;
  // One point makes no segment, so there is nothing to mark or draw yet.
  if (trail_.count == 1) return kResultSuccess;
  // Taken after the add, since growing the array may move its points.
  const Vec2& from = trail_.data[trail_.count - 2];
  InvalidateSegment(from.x, from.y, point.x, point.y);
  StampTrailRecord();
  if (refresh != 0) RefreshView();
  last_pressed_ = outline_.pressed;
  return kResultSuccess;
}

void CTN2CursorManager::ExtendPointTrail(Vec2 point) {
  if (canvas_ == nullptr || canvas_->viewWidget == nullptr || trail_.count == 0) return;
  // A trail of one point gets a copy of it: the first stays as the anchor and the copy follows the
  // pointer.
  if (trail_.count == 1 && trail_.Add(trail_.data[0]) != kResultSuccess) return;
  Vec2& last = trail_.data[trail_.count - 1];
  const Vec2& before = trail_.data[trail_.count - 2];
  // Marks the segment as it was, then again after the move. last refers into the array, so the
  // second call reads the new point.
  InvalidateSegment(before.x, before.y, last.x, last.y);
  last = point;
  InvalidateSegment(before.x, before.y, last.x, last.y);
  StampTrailRecord();
  RefreshView();
  last_pressed_ = outline_.pressed;
}

void CTN2CursorManager::MoveTrailPoint(int32_t index, Vec2 point) {
  if (canvas_ == nullptr || canvas_->viewWidget == nullptr || index < 0 || index >= trail_.count) return;
  // Marks the one or two segments that meet at the point. It reads the array when called, so the
  // call before the change marks the old place and the call after it the new one.
  auto mark_neighbours = [this, index]() {
    const Vec2& p = trail_.data[index];
    if (index > 0) InvalidateSegment(trail_.data[index - 1].x, trail_.data[index - 1].y, p.x, p.y);
    if (index < trail_.count - 1) InvalidateSegment(p.x, p.y, trail_.data[index + 1].x, trail_.data[index + 1].y);
  };
  if (trail_.count > 1) mark_neighbours();
  trail_.data[index] = point;
  if (trail_.count == 1) return;
  mark_neighbours();
  StampTrailRecord();
  RefreshView();
  last_pressed_ = outline_.pressed;
}

void CTN2CursorManager::EndPointTrail(int32_t refresh) {
  // Hidden during the refresh so that the view is drawn without the trail. The segments are marked
  // before the points are dropped, as MarkTrailSegments reads them.
  outline_.hidden = 1;
  outline_.kind = kOutlineKindPointTrail;
  outline_.pressed = PenPressed();
  MarkTrailSegments();
  trail_.SetCount(0);
  if (refresh != 0) RefreshView();
  last_pressed_ = outline_.pressed;
  outline_.hidden = 0;
}

void CTN2CursorManager::DrawPointTrail(const Rect& clip, CImage* image) {
  for (int32_t i = 0; i + 1 < trail_.count; ++i) DrawOutlineSegment(clip, image, trail_.data[i], trail_.data[i + 1]);
  outline_drawn_ = 1;
}

namespace {

// Makes the record of an ellipse that fills the box between two opposite corners, given in either
// order. Corners (10, 20) and (110, 60) give the centre (60, 40) and half-axes 50 and 20, stored
// as about 55.6 and 22.2. The minimum of 2 keeps an empty box from giving a zero axis.
BrushOutline EllipseRecord(Vec2 c1, Vec2 c2, int32_t pressed) {
  BrushOutline record;
  record.x = c1.x + (c2.x - c1.x) / 2.0f;
  record.y = c1.y + (c2.y - c1.y) / 2.0f;
  record.angle = 0.0f;
  // The drawing scales by 0.9; undone here so the ellipse touches the box.
  record.radius = std::max(std::fabs(c2.x - c1.x) * 0.5f, 2.0f) / 0.9f;
  record.radius2 = std::max(std::fabs(c2.y - c1.y) * 0.5f, 2.0f) / 0.9f;
  // The ellipse code takes radius as the long axis, so for a box taller than wide the two are
  // swapped and a quarter turn stands the ellipse up.
  if (record.radius < record.radius2) {
    std::swap(record.radius, record.radius2);
    record.angle = kHalfPi;
  }
  record.zoom = 1.0f;
  record.kind = kOutlineKindEllipseSelection;
  record.variant = -1;
  record.pressed = pressed;
  return record;
}

}  // namespace

void CTN2CursorManager::UpdateEllipseSelection(Vec2 c1, Vec2 c2) {
  if (canvas_ == nullptr || canvas_->viewWidget == nullptr) return;
  // The marquee keeps its last two corners in the trail's array, so a trail of exactly two points
  // is taken as the marquee shown before.
  const bool had_corners = trail_.count == 2;
  if (trail_.count != 2) {
    if (trail_.SetCount(2) != kResultSuccess) return;
    if (!had_corners) trail_.data[0] = trail_.data[1] = Vec2{};
  }
  const Vec2 s1 = trail_.data[0];
  const Vec2 s2 = trail_.data[1];
  const int32_t pressed = PenPressed();
  if (c1.x != s1.x || c1.y != s1.y || c2.x != s2.x || c2.y != s2.y) {
    // The old ellipse is rebuilt from the stored corners, as the shared record may hold another
    // outline by now.
    if (had_corners) InvalidateEllipseOutline(EllipseRecord(s1, s2, pressed), 0);
    outline_ = EllipseRecord(c1, c2, pressed);
    InvalidateEllipseOutline(outline_, 0);
  }
  trail_.data[0] = c1;
  trail_.data[1] = c2;
  // Set again even when the corners stand still, so that the record is the marquee's with the
  // present press state.
  outline_ = EllipseRecord(c1, c2, pressed);
  outline_.hidden = 0;
  RefreshView();
  last_pressed_ = pressed;
}

void CTN2CursorManager::EndEllipseSelection(Vec2 c1, Vec2 c2) {
  const int32_t pressed = PenPressed();
  outline_ = EllipseRecord(c1, c2, pressed);
  // The ellipse is marked but not drawn, so the refresh wipes it. The flag stays set after this
  // call; the next UpdateOutline that runs to its end clears it.
  outline_.hidden = 1;
  InvalidateEllipseOutline(outline_, 0);
  RefreshView();
  // Without this, the next selection would take these corners for a marquee still on show.
  trail_.SetCount(0);
  last_pressed_ = pressed;
}
