// The perspective guides on the view: the lines rendered into the overlay
// widget's mask whenever the model or the view changes, the mask tinted with
// the set's colour when the widget is drawn, and, while the perspective tool
// is current, the handles and the pulsing highlight of the selection.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/perspective/perspective_guides.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"
#include "framework/imaging/round_areas.h"
#include "framework/imaging/triangle_fill.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/input_state.h"

namespace {

using CPerspWall = CPerspectiveManager::CPerspWall;

// Null until SetPerspectiveOverlayWidget stores one, so the functions below test it before use.
CMaskWidget* overlayWidget = nullptr;
// The set whose handlers the widget holds: a set that goes takes them with it.
CPerspectiveManager* installedSet = nullptr;

// The highlight's pulse: 0 to 1 and back over a second, held while the
// primary button is down.
struct HighlightState {
  // Lives at file scope, so one value serves all sets; DrawDecorations writes it and turns it into
  // the highlight's colour.
  float value = 0.0f;
  // Clock reading at the last pulse repaint, which OnHeartbeat uses to space the repaints.
  uint32_t lastTick = 0;
};
HighlightState highlight;

constexpr float kStarHalf = 5.0f;
// This is 5 / sqrt(2), so the slanted arms of a star are as long as the straight ones.
constexpr float kStarDiagonal = 3.535534f;
// Smallest drop in distance to the vanishing point, in view units, from one depth line to the
// next; below it the lines count as crowded.
constexpr float kDenseLines = 1.2f;
// Bounds the grid loop for a wall whose depth lines neither crowd together nor reach a cut.
constexpr int32_t kGridRounds = 100;

Vec2 Sub(Vec2 a, Vec2 b) { return Vec2{a.x - b.x, a.y - b.y}; }
float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The marker for a missing point sits in x alone; the finite tests also drop results of a division
// by zero in a mapping.
bool Exists(Vec2 p) { return p.x != CDistortion::kNoPoint && std::isfinite(p.x) && std::isfinite(p.y); }

// What the overlay draws goes through a pen that skips what does not exist.
struct MaskPen {
  CPerspectiveOverlaySink* sink;
  void Line(Vec2 a, Vec2 b, float intensity) const {
    // The intensity test is negated so that NaN is dropped along with zero and negative values.
    if (!Exists(a) || !Exists(b) || !(intensity > 0.0f)) return;
    sink->Line(a, b, std::min(intensity, 1.0f));
  }
  void Star(Vec2 v, float intensity) const {
    Line(Vec2{v.x - kStarHalf, v.y}, Vec2{v.x + kStarHalf, v.y}, intensity);
    Line(Vec2{v.x, v.y - kStarHalf}, Vec2{v.x, v.y + kStarHalf}, intensity);
    Line(Vec2{v.x - kStarDiagonal, v.y - kStarDiagonal}, Vec2{v.x + kStarDiagonal, v.y + kStarDiagonal}, intensity);
    Line(Vec2{v.x - kStarDiagonal, v.y + kStarDiagonal}, Vec2{v.x + kStarDiagonal, v.y - kStarDiagonal}, intensity);
  }
  void Triangle(Vec2 a, uint32_t va, Vec2 b, uint32_t vb, Vec2 c, uint32_t vc) const {
    if (!Exists(a) || !Exists(b) || !Exists(c)) return;
    // FadeCoverage can return up to 271, while a corner has one byte for its coverage.
    sink->Triangle(a, std::min(va, 255u), b, std::min(vb, 255u), c, std::min(vc, 255u));
  }
};

// Lines into the mask keep the larger coverage where they cross.
class MaskSink final : public CPerspectiveOverlaySink {
 public:
  explicit MaskSink(CImNav8* nav) : nav_(nav) {}
  void Line(Vec2 a, Vec2 b, float intensity) override {
    (void)DrawMaskLineMax(a.x, a.y, b.x, b.y, intensity, nav_);
  }
  void Triangle(Vec2 a, uint32_t va, Vec2 b, uint32_t vb, Vec2 c, uint32_t vc) override {
    CColourTriangle triangle;
    // Coverage travels in the top byte of the corner's colour: 181 becomes 0xB5000000. A value
    // above 255 would lose its high bits in the shift, so it has to be capped before it gets here,
    // as MaskPen does.
    triangle.corners[0] = {a.x, a.y, va << 24};
    triangle.corners[1] = {b.x, b.y, vb << 24};
    triangle.corners[2] = {c.x, c.y, vc << 24};
    static const int32_t kKeepLarger = 1;
    (void)triangle.Fill(nav_, &kKeepLarger);
  }

 private:
  CImNav8* nav_;
};

// A fade of 1 gives 181 and a fade of 0.2 gives 36, so the fill stays weaker than the outlines.
// The clamp also keeps the conversion to unsigned from seeing a negative number.
uint32_t FadeCoverage(float fade) { return static_cast<uint32_t>(std::lround(std::clamp(fade, 0.0f, 1.5f) * 190.0f * 0.95f)); }

// The converging grid lines of the band from depth `from` to `to` (or to
// the vanishing point for a negative `to`).
void ConvergingLines(const MaskPen& pen, const CPerspWall& wall, Vec2 v, int32_t g2, float from, float to,
                     float intensity) {
  // The sides at 0 and 1 belong to the wall's outline, so only inner lines are drawn: 4 divisions
  // give 0.25, 0.5 and 0.75. With 0 or 1 divisions the loop does not run, which also avoids a
  // division by zero.
  for (int32_t k = 1; k < g2; ++k) {
    const float at = static_cast<float>(k) / static_cast<float>(g2);
    pen.Line(wall.Forward(from, at), to < 0.0f ? v : wall.Forward(to, at), intensity);
  }
}

// Draws one wall: its outline, its own long and depth lines, the regular grid, and last a soft
// fill from where the grid stopped. The vanishing point v is in view coordinates. Forward takes a
// depth and a position along the edge, with depth 0 on the edge itself, so the wall mappings have
// to be current; InstallViewHooks rebuilds them before it renders.
void RenderWall(const CPerspectiveManager& set, const MaskPen& pen, const CPerspWall& wall, Vec2 v) {
  const Vec2 a = set.canvas->NormalizedToView(wall.endA);
  const Vec2 b = set.canvas->NormalizedToView(wall.endB);
  const bool cut = wall.IsCut();
  Vec2 c = v;
  Vec2 d = v;
  Vec2 cutAt{0.0f, 0.0f};
  set.CutLine(wall, v, &c, &d, &cutAt);
  // For an uncut wall -1 is only a placeholder; each use of the depth below is guarded by the cut
  // flag.
  const float cutDepth = cut ? cutAt.x : -1.0f;

  pen.Line(a, b, 1.0f);
  if (cut) {
    pen.Line(c, d, 1.0f);
    // Past the cut the sides go on to the vanishing point as faint guides only.
    pen.Line(c, v, 0.15f);
    pen.Line(d, v, 0.15f);
    pen.Line(a, c, 0.9f);
    pen.Line(b, d, 0.9f);
  } else {
    pen.Line(a, v, 0.9f);
    pen.Line(b, v, 0.9f);
  }
  for (int32_t i = 0; i < wall.longLines.count; ++i) {
    const float t = wall.longLines.data[i];
    pen.Line(wall.Forward(0.0f, t), cut ? wall.Forward(cutDepth, t) : v, 0.9f);
  }
  for (int32_t i = 0; i < wall.depthLines.count; ++i) {
    const float depth = wall.depthLines.data[i];
    // Lines at or behind the cut lie outside the visible part of the wall; DrawDecorations skips
    // their handles by the same test.
    if (cut && depth >= cutDepth) continue;
    pen.Line(wall.Forward(depth, 0.0f), wall.Forward(depth, 1.0f), 0.9f);
  }

  // The grid fades towards the vanishing point and stops where its lines
  // crowd together. A vanishing point on the edge's line gives no wall.
  const float e = DistanceToLine(a, b, v);
  // Every fade below divides by e, so zero and NaN must leave here. The outline and the wall's own
  // lines are already drawn by then.
  if (!(e > 1e-3f) || !std::isfinite(e)) return;
  const int32_t g1 = set.gridU;
  const int32_t g2 = set.gridV;
  // Measures how far the line at a depth still is from the vanishing point. The result -1 marks a
  // line without usable ends, and the loops stop on it.
  const auto distanceAt = [&](float depth) {
    const Vec2 p0 = wall.Forward(depth, 0.0f);
    const Vec2 p1 = wall.Forward(depth, 1.0f);
    if (!Exists(p0) || !Exists(p1)) return -1.0f;
    return DistanceToLine(p0, p1, v);
  };
  float previous = e;
  float lastDepth = 0.0f;
  float lastFade = 1.0f;
  bool toVanishingPoint = true;
  // Each round handles the band between depths n and n + 1 and compares its far line with the one
  // before. The three variables set at the end of a round remember the last whole line drawn,
  // where the fill starts.
  for (int32_t n = 0; n < kGridRounds; ++n) {
    const float depth = static_cast<float>(n + 1);
    const float dn = distanceAt(depth);
    if (dn < 0.0f) break;
    const float fade = dn / e * 0.8f + 0.2f;
    // Once the next line would crowd, no more depth lines follow and the converging lines run
    // straight on to the vanishing point.
    if (previous - dn < kDenseLines) {
      ConvergingLines(pen, wall, v, g2, static_cast<float>(n), -1.0f, fade * 0.4f);
      break;
    }
    // The last band before the cut is shortened to end on it. Clearing the flag makes the fill
    // below stop at the cut as well.
    if (cut && depth >= cutDepth) {
      ConvergingLines(pen, wall, v, g2, static_cast<float>(n), cutDepth, fade * 0.4f);
      toVanishingPoint = false;
      break;
    }
    pen.Line(wall.Forward(depth, 0.0f), wall.Forward(depth, 1.0f), fade * 0.95f);
    ConvergingLines(pen, wall, v, g2, static_cast<float>(n), depth, fade * 0.4f);
    if (g1 > 1) {
      // Finer lines are measured against their own predecessor, starting from the near line of the
      // band, so they can give out while whole depth lines still go on.
      float before = previous;
      for (int32_t k = 1; k < g1; ++k) {
        // With 4 divisions, band 2 gets lines at 2.25, 2.5 and 2.75; depth 3 is already drawn
        // above.
        const float fine = static_cast<float>(n) + static_cast<float>(k) / static_cast<float>(g1);
        const float distance = distanceAt(fine);
        if (distance < 0.0f || before - distance < kDenseLines) break;
        pen.Line(wall.Forward(fine, 0.0f), wall.Forward(fine, 1.0f), distance / e * 0.4f);
        before = distance;
      }
    }
    previous = dn;
    lastDepth = depth;
    lastFade = fade;
  }
  if (!(lastFade > 0.0f)) return;
  // If the loop stopped in its first round the last depth is still 0, and the fill starts at the
  // edge itself.
  const Vec2 l0 = wall.Forward(lastDepth, 0.0f);
  const Vec2 l1 = wall.Forward(lastDepth, 1.0f);
  const uint32_t near = FadeCoverage(lastFade);
  if (!cut || toVanishingPoint) {
    pen.Triangle(l0, near, l1, near, v, 0x32);
    return;
  }
  const float cutDistance = DistanceToLine(c, d, v);
  const uint32_t far = FadeCoverage(cutDistance / e * 0.8f + 0.2f);
  // The area between the last grid line and the cut has four corners, so two triangles sharing the
  // diagonal from l0 to d fill it.
  pen.Triangle(l0, near, l1, near, d, far);
  pen.Triangle(l0, near, d, far, c, far);
}

// The colour of the highlight at the pulse's value.
uint32_t HighlightColour(float value) {
  const int32_t b = static_cast<int32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  // The two ends are returned as exact colours; the steps between them are blended with integers.
  if (b == 0) return 0xFF700000u;
  if (b == 255) return 0xFFC0C0FFu;
  // Stretches 0..255 to 0..256 so that the shifts by 8 below divide by the full range. For a value
  // of 0.5, b is 128 and w is 129, which gives red 152, green 97 and blue 128.
  const uint32_t w = (static_cast<uint32_t>(b) * 4227199u) >> 22;
  const uint32_t red = 0x70u + ((w * 80u + 128u) >> 8);
  const uint32_t green = (w * 192u + 128u) >> 8;
  const uint32_t blue = (w * 255u + 128u) >> 8;
  return 0xFF000000u | (std::min(red, 255u) << 16) | (std::min(green, 255u) << 8) | std::min(blue, 255u);
}

bool PerspectiveToolCurrent(const CCanvas* canvas) {
  return canvas != nullptr && canvas->currentTool != nullptr && canvas->currentTool->GetToolId() == kToolIdPerspective;
}

// The depth handle's triangle on the edge (or the cut line) of the wall.
bool DepthHandle(const CPerspectiveManager& set, const CPerspWall& wall, Vec2 v, Vec2 out[3]) {
  Vec2 from = set.canvas->NormalizedToView(wall.endA);
  Vec2 to = set.canvas->NormalizedToView(wall.endB);
  if (wall.IsCut()) {
    Vec2 coordinates;
    set.CutLine(wall, v, &from, &to, &coordinates);
  }
  const float length = Length(Sub(to, from));
  // Has to come before the division by length; the negated comparison also catches NaN.
  if (!(length > 0.0f) || !Exists(from) || !Exists(to)) return false;
  const Vec2 m{(from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f};
  const Vec2 n{(to.x - from.x) / length, (to.y - from.y) / length};
  constexpr float kHalf = 4.5f;
  out[0] = Vec2{m.x - n.x * kHalf, m.y - n.y * kHalf};
  out[1] = Vec2{m.x + n.x * kHalf, m.y + n.y * kHalf};
  // The sign tells on which side of the edge v lies, and that picks the side for the tip.
  const Vec2 normal = Cross2D(out[0], out[1], v) > 0.0f ? Vec2{n.y, -n.x} : Vec2{-n.y, n.x};
  // Height of an equilateral triangle with sides of 9: 4.5 * sqrt(3) is about 7.8.
  const float h = kHalf * std::sqrt(3.0f);
  out[2] = Vec2{m.x + normal.x * h, m.y + normal.y * h};
  return true;
}

ResultCode DrawOverlayHandler(void* context, CWidget* widget, const Rect& rect, CImage* image, int32_t alpha) {
  // The context is the raw set pointer given to SetDrawHandler, so the set must call
  // ReleaseOverlay before it goes away.
  return CPerspectiveManager::DrawOverlay(static_cast<CPerspectiveManager*>(context), widget, rect, image, alpha);
}

int32_t OverlayHeartbeat(void* context, CWidget*) {
  static_cast<CPerspectiveManager*>(context)->OnHeartbeat();
  return 0;
}

}  // namespace

CMaskWidget* GetPerspectiveOverlayWidget() { return overlayWidget; }

// Forgets which set was installed, after which ReleaseOverlay does nothing. A set that still has
// handlers on the old widget must therefore be released before the swap.
void SetPerspectiveOverlayWidget(CMaskWidget* widget) {
  overlayWidget = widget;
  installedSet = nullptr;
}

void CPerspectiveManager::ReleaseOverlay() {
  // Another set may have taken the widget over since; its handlers must stay.
  if (installedSet != this) return;
  installedSet = nullptr;
  if (overlayWidget == nullptr) return;
  overlayWidget->SetDrawHandler(nullptr, nullptr);
  overlayWidget->SetHeartbeatHandler(nullptr, nullptr);
  ReleaseEditingHandlers(overlayWidget);
  overlayWidget->SetHitOpacity(256);
  overlayWidget->SetVisible(0, 0);
}

// Brings the widget in line with the set and the current tool; to be called after a change of
// view, visibility, colour or tool. A failed render returns early and leaves the handlers and the
// widget's state as they were.
ResultCode CPerspectiveManager::InstallViewHooks(int32_t refresh) {
  // Hit testing and snapping work on the mappings whether or not the set is
  // shown, so they follow every view change.
  RebuildWallMappings();
  CMaskWidget* widget = overlayWidget;
  if (widget == nullptr) return kResultSuccess;
  if (visible != 0) {
    const ResultCode rendered = RenderMask();
    if (rendered != kResultSuccess) return rendered;
    widget->SetDrawHandler(&DrawOverlayHandler, this);
    widget->SetHeartbeatHandler(&OverlayHeartbeat, this);
    InstallEditingHandlers(widget);
    installedSet = this;
  }
  // The widget takes the pointer only at 0, so the painting tools keep working through visible
  // guides until the perspective tool is current.
  widget->SetHitOpacity(visible != 0 && PerspectiveToolCurrent(canvas) ? 0u : 256u);
  // The widget's own colour keeps alpha 0: a new size fills its mask with
  // that alpha until the lines are rendered again, and the draw handler
  // tints with the set's colour.
  widget->SetColour(colour & 0xFFFFFFu, 0);
  // An opacity of 0.5 becomes 128; values outside 0..1 are clamped first.
  widget->SetOpacity(static_cast<uint32_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f)), 0);
  widget->SetVisible(visible != 0 ? 1 : 0, 0);
  widget->InvalidateRect(Rect{0, 0, widget->GetWidth(), widget->GetHeight()}, refresh);
  return kResultSuccess;
}

ResultCode CPerspectiveManager::RenderMask() {
  CMaskWidget* widget = overlayWidget;
  if (widget == nullptr || canvas == nullptr) return kResultSuccess;
  CImage8* mask = widget->GetImage();
  // The mask must match the widget's size, since the lines are rendered in view coordinates.
  if (mask == nullptr || mask->GetWidth() != widget->GetWidth() || mask->GetHeight() != widget->GetHeight()) {
    (void)widget->OnSized();
    mask = widget->GetImage();
  }
  if (mask == nullptr || mask->HasPixels() == 0) return kResultOutOfMemory;
  return RenderMaskInto(mask);
}

ResultCode CPerspectiveManager::RenderMaskInto(CImage8* mask) const {
  CImNav8 nav(mask);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  // Lines keep the larger coverage, so without clearing, those of the last render would stay.
  for (int32_t y = 0; y < nav.GetHeight(); ++y) std::fill_n(nav.GetRow(y), nav.GetWidth(), uint8_t{0});
  MaskSink sink(&nav);
  TraceOverlay(&sink);
  return kResultSuccess;
}

// Sends the horizon, the stars and the walls to any sink, so the geometry is not tied to the mask.
// Each wall is drawn with the view position of the point that owns it.
void CPerspectiveManager::TraceOverlay(CPerspectiveOverlaySink* sink) const {
  if (canvas == nullptr || sink == nullptr) return;
  const MaskPen pen{sink};
  Vec2 h0;
  Vec2 h1;
  HorizonLine(&h0, &h1);
  pen.Line(h0, h1, 0.3f);
  for (int32_t i = 0; i < points.count; ++i) {
    const CVanishingPoint& point = *points.data[i];
    const Vec2 v = canvas->NormalizedToView(point.location);
    pen.Star(v, 1.0f);
    for (int32_t j = 0; j < point.walls.count; ++j) RenderWall(*this, pen, *point.walls.data[j], v);
  }
}

ResultCode CPerspectiveManager::DrawOverlay(CPerspectiveManager* set, CWidget* widget, const Rect& area, CImage* target,
                                            int32_t alpha) {
  if (set == nullptr || alpha == 0 || target == nullptr) return kResultSuccess;
  // Combines the colour's own alpha with the caller's: 255 with 255 stays 255, and 128 with 127
  // gives 64. A result of 0 also leaves out the handles and the highlight.
  const uint32_t effective = ((set->colour >> 24) * static_cast<uint32_t>(alpha + 1)) >> 8;
  if (effective == 0) return kResultSuccess;
  auto* maskWidget = dynamic_cast<CMaskWidget*>(widget);
  CImage8* mask = maskWidget != nullptr ? maskWidget->GetImage() : nullptr;
  const Rect part = mask != nullptr ? ClipRectToRect(area, mask->GetBounds()) : Rect{};
  if (mask != nullptr && !part.IsEmpty()) {
    // Both navigators cover the same part, so one x and y address matching pixels in the target
    // and the mask.
    CImNav pixels(target, &part);
    CImNav8 coverage(mask, &part);
    if (pixels.IsValid() == 0 || coverage.IsValid() == 0) return kResultOutOfMemory;
    const uint32_t rgb = set->colour & 0xFFFFFFu;
    const int32_t w = std::min(pixels.GetWidth(), coverage.GetWidth());
    const int32_t h = std::min(pixels.GetHeight(), coverage.GetHeight());
    for (int32_t y = 0; y < h; ++y) {
      CPixel* row = pixels.GetRow(y);
      const uint8_t* m = coverage.GetRow(y);
      for (int32_t x = 0; x < w; ++x) {
        // A mask byte of 0 always gives 0 here, as the effective alpha is at most 255, so bare
        // pixels are skipped.
        const uint32_t source = (effective * (m[x] + 1u)) >> 8;
        if (source == 0) continue;
        if (source >= 255) {
          row[x] = (row[x] & 0xFF000000u) | rgb;
          continue;
        }
        // Stretches the alpha to a weight out of 256; 128 becomes 129.
        const uint32_t t = (source * 4227199u) >> 22;
        CPixel out = row[x] & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
          const int32_t c = static_cast<int32_t>((row[x] >> shift) & 0xFFu);
          const int32_t goal = static_cast<int32_t>((rgb >> shift) & 0xFFu);
          // Moves the channel from its old value towards the set's colour: from 0 to 255 with a
          // weight of 127 it becomes 127. The target's alpha byte is carried over unchanged.
          const int32_t moved = c + (((goal - c) * static_cast<int32_t>(t) + 127) >> 8);
          out |= static_cast<uint32_t>(std::clamp(moved, 0, 255)) << shift;
        }
        row[x] = out;
      }
    }
  }
  if (PerspectiveToolCurrent(set->canvas)) set->DrawDecorations(area, target);
  return kResultSuccess;
}

void CPerspectiveManager::DrawDecorations(const Rect& area, CImage* target) {
  CImNav nav(target, &area);
  if (nav.IsValid() == 0) return;
  const Point origin = target->GetOrigin();
  const Rect inImage = nav.GetRect();
  // Lines are drawn in the navigator's own coordinates. With the origin at 0 and an area starting
  // at x = 30, a view position of 50 becomes 20. The rings take the area and the view position as
  // they are.
  const Vec2 corner{static_cast<float>(inImage.left - origin.x), static_cast<float>(inImage.top - origin.y)};
  const auto local = [&](Vec2 p) { return Vec2{p.x - corner.x, p.y - corner.y}; };
  const auto handle = [&](Vec2 p) {
    if (!Exists(p)) return;
    (void)DrawRingOutline(area, target, 255, p, 4.0f, &ProgramGammaTable);
  };
  if (mode == 0) {
    decorationsDrawn = 1;
    for (int32_t i = 0; i < points.count; ++i) {
      const CVanishingPoint& point = *points.data[i];
      const Vec2 v = canvas->NormalizedToView(point.location);
      handle(v);
      for (int32_t j = 0; j < point.walls.count; ++j) {
        const CPerspWall& wall = *point.walls.data[j];
        handle(canvas->NormalizedToView(wall.endA));
        handle(canvas->NormalizedToView(wall.endB));
        Vec2 c;
        Vec2 d;
        Vec2 cutAt;
        CutLine(wall, v, &c, &d, &cutAt);
        if (wall.IsCut()) {
          handle(c);
          handle(d);
        }
        for (int32_t k = 0; k < wall.longLines.count; ++k) handle(wall.Forward(0.0f, wall.longLines.data[k]));
        for (int32_t k = 0; k < wall.depthLines.count; ++k) {
          const float depth = wall.depthLines.data[k];
          if (wall.IsCut() && depth >= cutAt.x) continue;
          handle(wall.Forward(depth, 0.0f));
          handle(wall.Forward(depth, 1.0f));
        }
      }
    }
  }
  // The selection can name no point, and the index is used unchecked below.
  if (!NamesVanishingPoint(selectedPoint)) return;
  if (!plat::IsAsyncKeyDown(plat::kVirtualKeyLeftButton)) highlight.value = HighlightValue();
  // Tells the heartbeat that decorations are on screen, so that one more repaint follows even
  // after the tool is put away.
  decorationsDrawn = 1;
  const CPixel colourNow = HighlightColour(highlight.value);
  const CVanishingPoint& point = *points.data[selectedPoint];
  const Vec2 v = canvas->NormalizedToView(point.location);
  const auto line = [&](Vec2 a, Vec2 b, CPixel c) {
    if (!Exists(a) || !Exists(b)) return;
    const Vec2 la = local(a);
    const Vec2 lb = local(b);
    (void)DrawThinLine(la.x, la.y, lb.x, lb.y, c, &nav);
  };
  line(Vec2{v.x - kStarHalf, v.y}, Vec2{v.x + kStarHalf, v.y}, colourNow);
  line(Vec2{v.x, v.y - kStarHalf}, Vec2{v.x, v.y + kStarHalf}, colourNow);
  line(Vec2{v.x - kStarDiagonal, v.y - kStarDiagonal}, Vec2{v.x + kStarDiagonal, v.y + kStarDiagonal}, colourNow);
  line(Vec2{v.x - kStarDiagonal, v.y + kStarDiagonal}, Vec2{v.x + kStarDiagonal, v.y - kStarDiagonal}, colourNow);
  const CPerspWall* wall = WallAt(selectedPoint, selectedWall);
  if (wall == nullptr) return;
  const Vec2 a = canvas->NormalizedToView(wall->endA);
  const Vec2 b = canvas->NormalizedToView(wall->endB);
  line(a, b, colourNow);
  Vec2 from = a;
  Vec2 to = b;
  CPixel towards = colourNow;
  if (wall->IsCut()) {
    Vec2 cutAt;
    CutLine(*wall, v, &from, &to, &cutAt);
    line(from, to, colourNow);
    line(a, from, colourNow);
    line(b, to, colourNow);
    // Past the cut the lines keep the pulse's colour with about a fifth of its alpha: 255 becomes
    // 50.
    towards = (colourNow & 0xFFFFFFu) | ((((colourNow >> 24) * 51u) >> 8) << 24);
  }
  line(from, v, towards);
  line(to, v, towards);
  Vec2 triangle[3];
  if (DepthHandle(*this, *wall, v, triangle)) {
    line(triangle[0], triangle[2], colourNow);
    line(triangle[1], triangle[2], colourNow);
  }
}

float CPerspectiveManager::HighlightValue() {
  // A ping-pong of 500 ms each way.
  const uint32_t phase = plat::MillisecondClock() % 1000u;
  // Phases 250 and 750 both give 0.5, and both branches meet at 1 for phase 500, so the pulse has
  // no jump.
  return phase < 500u ? static_cast<float>(phase) / 500.0f : static_cast<float>(1000u - phase) / 500.0f;
}

void CPerspectiveManager::OnHeartbeat() {
  // Decorations still on screen override the reasons to stay idle, since they have to be painted
  // away even when the set was just hidden.
  if (decorationsDrawn == 0 &&
      (canvas == nullptr || overlayWidget == nullptr || visible == 0 || canvas->busy != 0))
    return;
  const uint32_t now = plat::MillisecondClock();
  // Allows a repaint every 20 ms at most. The unsigned difference stays right when the clock wraps
  // around.
  if (now - highlight.lastTick <= 19u) return;
  highlight.lastTick = now;
  InvalidateHighlight(1);
}

// Marks only the areas whose look changes with the pulse. The shapes must match those in
// DrawDecorations: a highlight line added there but not here would not pulse. The rings do not use
// the pulse's colour and need no area of their own.
void CPerspectiveManager::InvalidateHighlight(int32_t refresh) {
  CMaskWidget* widget = overlayWidget;
  if (widget == nullptr || canvas == nullptr) return;
  if (decorationsDrawn == 0 && !PerspectiveToolCurrent(canvas)) return;
  // Drawing sets the flag again while the tool is current. Once it is not, the flag stays 0 and
  // the next call returns above.
  decorationsDrawn = 0;
  if (!NamesVanishingPoint(selectedPoint)) {
    if (refresh != 0) (void)widget->Refresh();
    return;
  }
  const Vec2 v = canvas->NormalizedToView(points.data[selectedPoint]->location);
  const auto box = [&](Vec2 p, float half) {
    if (!Exists(p)) return;
    // Rounds outwards to whole pixels: a centre of 100.5 with a half size of 6 covers 94 up to
    // 108.
    widget->InvalidateRect(Rect{static_cast<int32_t>(std::floor(p.x - half)), static_cast<int32_t>(std::floor(p.y - half)),
                                static_cast<int32_t>(std::ceil(p.x + half)) + 1,
                                static_cast<int32_t>(std::ceil(p.y + half)) + 1},
                           0);
  };
  const auto along = [&](Vec2 a, Vec2 b) {
    if (Exists(a) && Exists(b)) InvalidateLineArea(a, b, 1.0f, widget, 0);
  };
  // The star's arms reach 5 from the centre; the rest is a margin for the line's width.
  box(v, 6.0f);
  if (const CPerspWall* wall = WallAt(selectedPoint, selectedWall)) {
    const Vec2 a = canvas->NormalizedToView(wall->endA);
    const Vec2 b = canvas->NormalizedToView(wall->endB);
    along(a, b);
    Vec2 from = a;
    Vec2 to = b;
    if (wall->IsCut()) {
      Vec2 cutAt;
      CutLine(*wall, v, &from, &to, &cutAt);
      along(from, to);
      along(a, from);
      along(b, to);
    }
    along(from, v);
    along(to, v);
    Vec2 triangle[3];
    if (DepthHandle(*this, *wall, v, triangle)) {
      const float left = std::min({triangle[0].x, triangle[1].x, triangle[2].x}) - 1.0f;
      const float top = std::min({triangle[0].y, triangle[1].y, triangle[2].y}) - 1.0f;
      const float right = std::max({triangle[0].x, triangle[1].x, triangle[2].x}) + 2.0f;
      const float bottom = std::max({triangle[0].y, triangle[1].y, triangle[2].y}) + 2.0f;
      widget->InvalidateRect(Rect{static_cast<int32_t>(std::floor(left)), static_cast<int32_t>(std::floor(top)),
                                  static_cast<int32_t>(std::ceil(right)), static_cast<int32_t>(std::ceil(bottom))},
                             0);
    }
  }
  // The areas are collected without refreshing, so a single refresh paints them together.
  if (refresh != 0) (void)widget->Refresh();
}
