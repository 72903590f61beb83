/*
 * Holds one stencil's placement over a canvas and draws it as a widget in the view. Loc counts
 * canvas cells from the canvas's centre, Pin counts cells from Loc, and Rot is in turns. The
 * setters change these fields and set dirty; UpdateOutline then turns them into a box in the view,
 * redraws the image if dirty is set and repaints the old and new areas. The masks belong to the
 * manager: ApplyState and ShowStencil ask it to update them, while the setters for rotation, scale
 * and the like do not. Opacity comes from two fades, one for the stencil and one for its pin,
 * which OnHeartbeat copies to the widgets.
 */
#include "app/tools/stencils/stencil_widget.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/tools/stencils/stencil_manager.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/frisket_shadow.h"

int32_t g_stencilIdCounter = 0;

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct ModeLook {
  uint32_t tint;
  int32_t opacity;
};
// Indexed by the mode, so an index must be checked against 0..2 first, as SetMode does.
constexpr ModeLook kModeLooks[3] = {{0xFFFF0909u, 180}, {0xFFFFFFFFu, 200}, {0xFF4CADFFu, 180}};

// The angle is in radians. With y pointing down, a positive angle turns clockwise on the screen: a
// quarter turn takes (1, 0) to (0, 1).
Vec2 Turn(Vec2 p, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return Vec2{static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c)};
}

float Finite(float value, float otherwise) { return std::isfinite(value) ? value : otherwise; }

float KeepPosition(float value) {
  if (!std::isfinite(value)) return 0.0f;
  return std::clamp(value, -kStencilMaxPosition, kStencilMaxPosition);
}

// The negated comparison also catches NaN, which gives the lower limit. Stopping at a thousand
// million either way leaves room in 32 bits for the small margins callers add and for the
// difference of two results.
int32_t RoundToInt(double v) {
  if (!(v > -1.0e9)) return -1000000000;
  if (v > 1.0e9) return 1000000000;
  return static_cast<int32_t>(std::lround(v));
}

}  // namespace

// Brings any rotation into 0 up to but not including 1: 1.25 gives 0.25 and -0.25 gives 0.75,
// since fmod keeps the sign. NaN and infinity give 0.
float WrapTurns(float turns) {
  if (!std::isfinite(turns)) return 0.0f;
  float f = std::fmod(turns, 1.0f);
  if (f < 0.0f) f += 1.0f;
  // A tiny negative fraction plus one rounds to 1.
  return f >= 1.0f ? 0.0f : f;
}

CFrisketWidget::CFrisketWidget() {
  Idx = g_stencilIdCounter++;
  ++g_frisketCount;
  SetOpacity(static_cast<uint32_t>(kModeLooks[0].opacity), 0);
  SetColour(kModeLooks[0].tint, 0);
}

// The levels go first, so GetBitmap answers null if it is called while the manager removes the
// stencil.
CFrisketWidget::~CFrisketWidget() {
  DeleteLevels();
  if (manager != nullptr) (void)manager->RemoveStencil(this);
  levels_.Free();
  --g_frisketCount;
}

// The stencil owns its levels. The count drops to 0 so that GetBitmap and GetLevel can't return a
// destroyed image.
void CFrisketWidget::DeleteLevels() {
  for (int32_t i = 0; i < levels_.count; ++i)
    if (levels_.data[i] != nullptr) levels_.data[i]->destroy(1);
  levels_.count = 0;
}

CImage8* CFrisketWidget::GetBitmap() const { return levels_.count > 0 ? levels_.data[0] : nullptr; }

CImage8* CFrisketWidget::GetLevel(int32_t index) const {
  return index >= 0 && index < levels_.count ? levels_.data[index] : nullptr;
}

// Bitmap is refused here along with unknown kinds. Nothing is redrawn until the next
// UpdateOutline.
ResultCode CFrisketWidget::SetShapeKind(int32_t value) {
  if (value != kStencilRuler && value != kStencilCircle) return kResultBadParameter;
  kind = value;
  dirty = 1;
  return kResultSuccess;
}

// The type tag is compared before the cast, because the list can hold other effects and may have
// empty places. The first match wins.
CWidgetEffectFrisketShadow* CFrisketWidget::GetShadow() const {
  for (int32_t i = 0; i < kEffectsPerList; ++i) {
    CWidgetEffectBase* effect = GetEffect0(i);
    if (effect != nullptr && effect->GetTypeTag() == CWidgetEffectFrisketShadow::kTypeTag)
      return static_cast<CWidgetEffectFrisketShadow*>(effect);
  }
  return nullptr;
}

// Callers divide by this, so a missing canvas or a zoom of 0 or less counts as 1.
float CFrisketWidget::ViewZoom() const { return canvas != nullptr && canvas->zoom > 0.0f ? canvas->zoom : 1.0f; }
float CFrisketWidget::ViewRotation() const { return canvas != nullptr ? canvas->rotation : 0.0f; }

// Moves the origin from the canvas's centre to its corner before asking the manager: on a canvas
// of 120 by 90, (0, 0) becomes the cell (60, 45). Without a manager or canvas the point comes back
// unchanged.
Vec2 CFrisketWidget::ViewPointOf(Vec2 fromCentre) const {
  if (manager == nullptr || canvas == nullptr) return fromCentre;
  const Vec2 p{fromCentre.x + static_cast<float>(canvas->width) / 2.0f,
               fromCentre.y + static_cast<float>(canvas->height) / 2.0f};
  return manager->CanvasToView(p);
}

// The size in canvas cells before rotation, without margins.
Vec2 CFrisketWidget::LocalSize() const {
  const float z = ViewZoom();
  switch (kind) {
    case kStencilBitmap: {
      // Splitting the aspect as a square root over both sides keeps the area: 100 by 50 at scale 1
      // and aspect 4 becomes 200 by 25.
      const float root = std::sqrt(Aspect);
      return Vec2{static_cast<float>(bitmapBounds.Width()) * Scale * root,
                  static_cast<float>(bitmapBounds.Height()) * Scale / root};
    }
    case kStencilRuler:
      // The minimum of 10 by 2 holds in view pixels, hence the multiplication by the zoom and the
      // division after it. At zoom 0.01 a length of 350 would show as 3.5 pixels, so it is raised
      // to 10, which is 1000 cells.
      return Vec2{std::max(10.0f, Len * Scale * z) / z, std::max(2.0f, 65.0f * Scale * z) / z};
    case kStencilCircle:
      return Vec2{300.0f * Scale * Aspect, 300.0f * Scale};
    default:
      return Vec2{};
  }
}

// Keeps the longer side of the picture at 20 cells or more: a side of 200 allows scales down to
// 0.1, and a side of 10 needs at least 2. Stencils without a picture get 0.001.
float CFrisketWidget::SmallestScale() const {
  const int32_t side = std::max(bitmapBounds.Width(), bitmapBounds.Height());
  return side > 0 ? 20.0f / static_cast<float>(side) : 0.001f;
}

void CFrisketWidget::KeepInLimits() {
  // std::clamp needs its lower limit not to exceed the upper one, and a tiny picture can have a
  // large smallest scale, hence the min. Finite comes first because NaN would pass through the
  // clamp.
  Scale = std::clamp(Finite(Scale, 1.0f), std::min(SmallestScale(), kStencilMaxScale), kStencilMaxScale);
  Aspect = std::clamp(Finite(Aspect, 1.0f), kStencilMinAspect, kStencilMaxAspect);
  Rot = WrapTurns(Rot);
  Len = std::clamp(Finite(Len, 350.0f), kStencilMinLength, kStencilMaxLength);
  Loc = Vec2{KeepPosition(Loc.x), KeepPosition(Loc.y)};
  Pin = Vec2{KeepPosition(Pin.x), KeepPosition(Pin.y)};
  if (kind < kStencilKindNone || kind > kStencilCircle) kind = kStencilKindNone;
  UnitA = std::clamp(UnitA, 0, 4);
  UnitB = std::clamp(UnitB, 0, 4);
  MirH = MirH != 0 ? 1 : 0;
  MirV = MirV != 0 ? 1 : 0;
  Invert = Invert != 0 ? 1 : 0;
}

// ---- the transform ----

ResultCode CFrisketWidget::SetRotation(float turns, int32_t keepPin, int32_t update) {
  // With keepPin the pin's point on the canvas stays put and the centre moves round it. For Loc
  // (10, 0) and Pin (5, 0), a quarter turn gives Loc (15, -5) and Pin (0, 5), and their sum is
  // still (15, 0). Without keepPin neither of them changes.
  const float value = WrapTurns(turns);
  if (value != Rot) {
    dirty = 1;
    if (keepPin != 0 && manager != nullptr && document != nullptr) {
      const double angle = (static_cast<double>(value) - Rot) * kTwoPi;
      const Vec2 pinPoint{Loc.x + Pin.x, Loc.y + Pin.y};
      const Vec2 away = Turn(Vec2{Loc.x - pinPoint.x, Loc.y - pinPoint.y}, angle);
      Loc = Vec2{pinPoint.x + away.x, pinPoint.y + away.y};
      Pin = Turn(Pin, angle);
    }
    Rot = value;
  }
  // With update 0 dirty stays set, and the new rotation shows at the next UpdateOutline.
  return update != 0 ? UpdateOutline(1) : kResultSuccess;
}

ResultCode CFrisketWidget::SetScale(float value, int32_t keepPin, int32_t update) {
  const float smallest = SmallestScale();
  if (!(value >= smallest)) value = smallest;  // NaN too
  if (!std::isfinite(value)) value = kStencilMaxScale;
  if (value != Scale) {
    dirty = 1;
    // The pin's offset grows with the stencil and Loc gives way, so the pin's point stays: from
    // scale 1 to 2, Loc (0, 0) and Pin (10, 0) become (-10, 0) and (20, 0). The check on Scale
    // guards the division.
    if (keepPin != 0 && Scale > 0.0f) {
      const Vec2 pinPoint{Loc.x + Pin.x, Loc.y + Pin.y};
      const float ratio = value / Scale;
      Pin = Vec2{Pin.x * ratio, Pin.y * ratio};
      Loc = Vec2{pinPoint.x - Pin.x, pinPoint.y - Pin.y};
    }
    Scale = value;
  }
  return update != 0 ? UpdateOutline(1) : kResultSuccess;
}

ResultCode CFrisketWidget::SetAspect(float value, int32_t update) {
  // A value that isn't finite leaves the aspect as it was.
  if (std::isfinite(value)) {
    value = std::clamp(value, kStencilMinAspect, kStencilMaxAspect);
    if (value != Aspect) {
      dirty = 1;
      Aspect = value;
    }
  }
  return update != 0 ? UpdateOutline(1) : kResultSuccess;
}

// Turns the stencil about the canvas's centre, not about its pin. Swapping components keeps the
// positions exact, where sine and cosine would round: clockwise, (30, 10) becomes (-10, 30).
ResultCode CFrisketWidget::TurnQuarter(int32_t clockwise) {
  Rot = WrapTurns(Rot + (clockwise != 0 ? 0.25f : -0.25f));
  dirty = 1;
  if (manager != nullptr && document != nullptr) {
    const auto turn = [clockwise](Vec2 p) { return clockwise != 0 ? Vec2{-p.y, p.x} : Vec2{p.y, -p.x}; };
    Loc = turn(Loc);
    Pin = turn(Pin);
  }
  return UpdateOutline(1);
}

// Half a turn about the canvas's centre, which negates both offsets.
ResultCode CFrisketWidget::TurnHalf() {
  Rot = WrapTurns(Rot + 0.5f);
  dirty = 1;
  Loc = Vec2{-Loc.x, -Loc.y};
  Pin = Vec2{-Pin.x, -Pin.y};
  return UpdateOutline(1);
}

ResultCode CFrisketWidget::SetFlipHorizontal(int32_t on) {
  on = on != 0 ? 1 : 0;
  if (on != MirH) {
    dirty = 1;
    MirH = on;
    // The pin changes sides within the stencil but keeps its point on the canvas: Loc.x 10 and
    // Pin.x 5 become 20 and -5, both adding up to 15.
    const float old = Pin.x;
    Pin.x = -Pin.x;
    Loc.x += 2.0f * old;
    // A mirror reverses the sense of rotation. Rot may be negative from here until something wraps
    // it; Turn gives the same result either way.
    Rot = -Rot;
  }
  return UpdateOutline(1);
}

ResultCode CFrisketWidget::SetFlipVertical(int32_t on) {
  on = on != 0 ? 1 : 0;
  if (on != MirV) {
    dirty = 1;
    MirV = on;
    const float old = Pin.y;
    Pin.y = -Pin.y;
    Loc.y += 2.0f * old;
    Rot = -Rot;
  }
  return UpdateOutline(1);
}

// A mode outside 0..2 is stored but keeps the previous colour and opacity. The caller has to call
// UpdateOutline, as ChangeMode does.
void CFrisketWidget::SetMode(int32_t mode) {
  if (mode == Mode) return;
  Mode = mode;
  dirty = 1;
  if (mode < 0 || mode > 2) return;
  SetColour(kModeLooks[mode].tint, 0);
  SetOpacity(static_cast<uint32_t>(kModeLooks[mode].opacity), 0);
  // FadeIn fades towards this value, so it has to follow the mode.
  fullOpacity = kModeLooks[mode].opacity;
}

ResultCode CFrisketWidget::ChangeMode(int32_t mode) {
  if (mode == Mode) return kResultSuccess;
  SetMode(mode);
  return UpdateOutline(0);
}

// A value that can't be used is ignored and still reports success.
ResultCode CFrisketWidget::SetUnitB(int32_t units, int32_t update) {
  if (kind != kStencilRuler || units < 0 || units > 3 || units == UnitB) return kResultSuccess;
  UnitB = units;
  dirty = 1;
  return UpdateOutline(update);
}

ResultCode CFrisketWidget::ApplyState(float scale, int32_t mode, Vec2 location, float rotation, float aspect,
                                      int32_t mirrorH, int32_t mirrorV, int32_t invert, float length, int32_t unitA,
                                      int32_t unitB, Vec2 pin) {
  // Sent before any field changes, so a handler that reads the stencil during the call finds the
  // old state.
  const int64_t self = ParamFromPointer(this);
  (void)SendToBackboneFlagged(stencil_msg::kRecordState, this, ParamLow(self), ParamHigh(self));
  // Both old areas are taken now, because the masks must be renewed where the stencil was as well
  // as where it ends up. The frame is in view pixels and the bounds in canvas cells.
  const Rect oldView = GetFrame();
  const Rect oldCanvas = GetCanvasBounds();
  SetMode(mode);
  Scale = scale;
  Loc = location;
  Rot = rotation;
  Aspect = aspect;
  MirH = mirrorH;
  MirV = mirrorV;
  Invert = invert;
  Len = length;
  UnitA = unitA;
  UnitB = unitB;
  Pin = pin;
  // The values were stored as given, so they must be brought into range before UpdateOutline
  // computes with them.
  KeepInLimits();
  dirty = 1;
  ResultCode code = UpdateOutline(1);
  if (code != kResultSuccess || manager == nullptr) return code;
  code = manager->UpdatePaintMask(oldCanvas, GetCanvasBounds());
  if (code == kResultSuccess) code = manager->UpdateEdgeMask(oldView, GetFrame());
  return code;
}

// ---- showing ----

ResultCode CFrisketWidget::ShowStencil(int32_t visible, int32_t animate, int32_t refresh) {
  visible = visible != 0 ? 1 : 0;
  if (visible != IsVisible() && manager != nullptr) {
    // This is the wish to show the stencil, kept apart from the widget's visibility:
    // SetDocumentActive hides the widget without touching it and reads it to bring the stencil
    // back.
    shown = visible;
    SetVisible(visible, 0);
    const Rect bounds = GetCanvasBounds();
    const Rect frame = GetFrame();
    // The visibility is already switched when the manager rebuilds the masks. The stencil hasn't
    // moved, so the old and new areas are the same.
    if (Mode == kStencilMask || Mode == kStencilMaskAndEdge) (void)manager->UpdatePaintMask(bounds, bounds);
    if (Mode == kStencilMaskAndEdge || Mode == kStencilEdge) (void)manager->UpdateEdgeMask(frame, frame);
    if (CStencilServices* services = GetStencilServices()) services->EndTransformSession(manager);
  }
  if (visible != 0) {
    FadeIn(animate);
  } else if (pinWidget != nullptr) {
    // Holding the fade at 0 matters as well as hiding, since OnHeartbeat sets the pin's opacity
    // and visibility from the fade.
    pinFade.Hold(0.0f);
    pinWidget->SetVisible(0, 0);
  }
  const int64_t self = ParamFromPointer(this);
  const ResultCode told = SendToUIManagerFlagged(stencil_msg::kShownChanged, this, ParamLow(self), ParamHigh(self));
  if (refresh != 0) return Refresh();
  return told;
}

void CFrisketWidget::SetDocumentActive(int32_t active) {
  if (manager == nullptr) return;
  if (active == 0) {
    if (CStencilServices* services = GetStencilServices()) services->EndTransformSession(manager);
    SetVisible(0, 0);
    if (pinWidget != nullptr) {
      pinFade.Hold(0.0f);
      pinWidget->SetVisible(0, 0);
    }
    return;
  }
  if (shown != 0) SetVisible(1, 0);
}

void CFrisketWidget::FadeIn(int32_t animate) {
  (void)MakeFirstChild(0);
  // Done after the stencil, so that the pin ends up ahead of it among the children.
  if (pinWidget != nullptr) (void)pinWidget->MakeFirstChild(0);
  const float full = static_cast<float>(fullOpacity);
  if (animate != 0) {
    ShowPin();
    // FadeValue caps at 255, so a value as high as 512 still shows as fully opaque.
    fade.Start(512.0f, full, 1000.0f, 40.0f);
  } else {
    // The fade and the opacity are set together; otherwise the next heartbeat would put the fade's
    // old value back.
    fade.Hold(full);
    SetOpacity(static_cast<uint32_t>(fullOpacity), 0);
  }
}

void CFrisketWidget::ShowPin() { pinFade.Start(800.0f, 0.0f, 3500.0f, 40.0f); }

namespace {

// A fade's value now, rounded and held to 0..255.
uint32_t FadeValue(CTimeStep& step) {
  const float value = step.IsRunning() != 0 ? step.GetValue() : step.GetCurrent();
  // Written as a negation so that NaN counts as 0 and never reaches lround.
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255u : static_cast<uint32_t>(std::lround(value));
}

}  // namespace

int32_t CFrisketWidget::OnHeartbeat() {
  if (pinWidget != nullptr) {
    if (CAppBase* app = GetApp(); app != nullptr && pinWidget->GetParent() != nullptr && pinWidget->IsVisible()) {
      Point at = app->GetCursorPosition();
      pinWidget->GetParent()->ScreenToLocal(&at);
      const Rect pin = pinWidget->GetFrame();
      // Restarting the fade on each heartbeat while the cursor is over the pin keeps the pin from
      // fading out. This comes before the value is read below.
      if (at.x >= pin.left && at.x < pin.right && at.y >= pin.top && at.y < pin.bottom) ShowPin();
    }
    const uint32_t c = FadeValue(pinFade);
    // The pin may appear only beside a visible stencil, even when its own fade is above 0.
    if (pinWidget->IsVisible() == 0 && c > 0 && IsVisible() != 0) pinWidget->SetVisible(1, 0);
    if (pinWidget->IsVisible() != 0 && c == 0) pinWidget->SetVisible(0, 0);
    if (pinWidget->GetOpacity() != c) pinWidget->SetOpacity(c, 0);
  }
  const uint32_t c = FadeValue(fade);
  if (IsVisible() == 0 && c > 0 && shown != 0) SetVisible(1, 0);
  // A fade that has reached 0 counts as hiding the stencil, so the wish to show it is dropped too.
  if (IsVisible() != 0 && c == 0) {
    SetVisible(0, 0);
    shown = 0;
  }
  if (GetOpacity() != c) SetOpacity(c, 0);
  return 0;
}

// ---- layout ----

Rect CFrisketWidget::GetCanvasBounds() const {
  Vec2 half{};
  // Other kinds keep a half size of 0 and get just the margin of 2 cells round Loc.
  if (kind == kStencilBitmap || kind == kStencilRuler) {
    const Vec2 size = LocalSize();
    half = Vec2{size.x / 2.0f, size.y / 2.0f};
  }
  // The sign of the angle makes no difference to the extent of a centred rectangle. Two
  // neighbouring corners are enough, the other two being their opposites. A picture of 100 by 50
  // at a quarter turn has extents 27 and 52 with the margin, so at the centre of a 120 by 90
  // canvas the bounds are (33, -7, 87, 97).
  const double angle = -static_cast<double>(Rot) * kTwoPi;
  const Vec2 a = Turn(half, angle);
  const Vec2 b = Turn(Vec2{half.x, -half.y}, angle);
  const double ex = std::max(std::fabs(a.x), std::fabs(b.x)) + 2.0;
  const double ey = std::max(std::fabs(a.y), std::fabs(b.y)) + 2.0;
  const double cx = static_cast<double>(Loc.x) + (canvas != nullptr ? canvas->width / 2.0 : 0.0);
  const double cy = static_cast<double>(Loc.y) + (canvas != nullptr ? canvas->height / 2.0 : 0.0);
  return Rect{RoundToInt(cx - ex), RoundToInt(cy - ey), RoundToInt(cx + ex), RoundToInt(cy + ey)};
}

// Covers the quad with ten horizontal bands, each as wide as the quad is there, so a long slanted
// stencil doesn't repaint its whole bounding box. The points are in the parent's coordinates.
void CFrisketWidget::InvalidateQuad(const Vec2 points[4]) {
  CWidget* parent = GetParent();
  if (parent == nullptr) return;
  float top = points[0].y;
  float bottom = points[0].y;
  for (int32_t i = 1; i < 4; ++i) {
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  if (!std::isfinite(top) || !std::isfinite(bottom)) return;
  top -= 0.5f;
  bottom += 1.0f;
  const float band = (bottom - top) / 10.0f;
  for (int32_t k = 0; k < 10; ++k) {
    const float t = top + band * static_cast<float>(k);
    // The last band ends exactly at the bottom, so rounding in the sums can't leave a strip out.
    const float b = k == 9 ? bottom : t + band;
    // Left starts beyond right; if no corner or edge touches the band, it stays so and the band is
    // skipped.
    float left = 1.0e9f;
    float right = -1.0e9f;
    for (int32_t i = 0; i < 4; ++i) {
      const Vec2 p = points[i];
      if (p.y >= t && p.y <= b) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
      }
      const Vec2 q = points[(i + 1) % 4];
      for (const float line : {t, b}) {
        // A positive product means both ends lie on the same side of the line. Level edges would
        // divide by zero, and their ends are already covered by the corner test.
        if ((p.y - line) * (q.y - line) > 0.0f || p.y == q.y) continue;
        // For an edge from (0, 0) to (10, 20), the line at 5 is crossed at x = 2.5.
        const float x = p.x + (q.x - p.x) * (line - p.y) / (q.y - p.y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    if (right < left) continue;
    const Rect r{RoundToInt(std::floor(left)) - 1, RoundToInt(std::floor(t)), RoundToInt(std::ceil(right)) + 2,
                 RoundToInt(std::ceil(b))};
    if (!r.IsEmpty()) parent->InvalidateRect(r, 0);
  }
}

ResultCode CFrisketWidget::UpdateOutline(int32_t refresh) {
  // A bitmap with fewer than two levels, or a stencil without manager or document, isn't laid out
  // yet. That is no error, and dirty stays set for a later call.
  if ((kind == kStencilBitmap && levels_.count < 2) || manager == nullptr || document == nullptr) {
    if (refresh != 0) (void)Refresh();
    return kResultSuccess;
  }
  const float z = ViewZoom();
  const Vec2 size = LocalSize();
  // The room the shadow needs beside the stencil.
  float roomX = 0.0f;
  float roomY = 0.0f;
  if (CWidgetEffectFrisketShadow* shadow = GetShadow()) {
    const Rect effect = shadow->GetRect();
    roomX = static_cast<float>(std::max(0, effect.Width() - GetWidth()));
    roomY = static_cast<float>(std::max(0, effect.Height() - GetHeight()));
  }
  // The room is in view pixels, so it is divided by the zoom to join a size in cells: 10 pixels at
  // zoom 2 add 3.5 cells on each side.
  const float hx = size.x / 2.0f + 2.0f + 0.7f / z * roomX;
  const float hy = size.y / 2.0f + 2.0f + 0.7f / z * roomY;
  const double angle = static_cast<double>(Rot) * kTwoPi;
  Vec2 corners[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  float left = 1.0e9f, top = 1.0e9f, right = -1.0e9f, bottom = -1.0e9f;
  for (Vec2& c : corners) {
    const Vec2 turned = Turn(c, angle);
    c = ViewPointOf(Vec2{turned.x + Loc.x, turned.y + Loc.y});
    left = std::min(left, c.x);
    top = std::min(top, c.y);
    right = std::max(right, c.x);
    bottom = std::max(bottom, c.y);
  }
  Rect box{RoundToInt(left) - 2, RoundToInt(top) - 2, RoundToInt(right) + 2, RoundToInt(bottom) + 2};
  CWidget* parent = GetParent();
  // The widget may reach 200 pixels past its parent and no further, which bounds the image's size
  // at high zoom.
  const Rect view = parent != nullptr ? Rect{-200, -200, parent->GetWidth() + 200, parent->GetHeight() + 200}
                                      : Rect{-200, -200, 4200, 4200};
  if (box.left < view.left || box.top < view.top || box.right > view.right || box.bottom > view.bottom) {
    const Rect clipped = ClipRectToRect(box, view);
    box = clipped.IsEmpty() ? Rect{std::clamp(box.left, view.left, view.right - 2),
                                   std::clamp(box.top, view.top, view.bottom - 2), 0, 0}
                            : clipped;
    if (clipped.IsEmpty()) {
      // A stencil wholly outside still gets a box of 2 by 2, so its image is never empty.
      box.right = box.left + 2;
      box.bottom = box.top + 2;
    }
    // A clipped box can stay the same while the stencil moves behind it, so comparing frames
    // wouldn't notice the change.
    dirty = 1;
  }

  const Rect before = GetFrame();
  const bool resized = box.Width() != before.Width() || box.Height() != before.Height();
  const bool moved = box.left != before.left || box.top != before.top;
  if (resized || moved) {
    const int32_t wasVisible = IsVisible();
    // The base class sees a hidden widget while its frame changes. The repaint follows below,
    // along the old and new outlines, and the visibility must be put back.
    visible_ = 0;
    if (resized) (void)CWidget::SetSize(box.Width(), box.Height(), 0);
    if (moved) (void)SetPosition(box.left, box.top, 0);
    visible_ = wasVisible;
    dirty = 1;
  }
  // The image must match the box before anything is drawn into it, even if the frame itself didn't
  // change.
  if (GetImage() == nullptr || GetImage()->GetWidth() != box.Width() || GetImage()->GetHeight() != box.Height()) {
    const ResultCode sized = OnSized();
    if (sized != kResultSuccess) return sized;
    dirty = 1;
  }

  if (dirty != 0) {
    ResultCode code = kResultSuccess;
    if (kind == kStencilBitmap) {
      code = RenderBitmap(GetImage());
    } else if (kind == kStencilRuler) {
      code = RenderRuler(GetImage());
    } else if (CImage* overlay = GetImage(); overlay != nullptr && overlay->HasPixels() != 0) {
      overlay->ClearPixels();
    }
    // Leaving here keeps dirty set and the old outline stored, so the next call tries again and
    // still repaints the old place.
    if (code != kResultSuccess) return code;
    (void)UpdateEffects();
    lastRenderFast = fastPreview;
    // A fast preview isn't announced to the backbone.
    if (fastPreview == 0) {
      code = SendToBackboneFlagged(stencil_msg::kRendered, this, 0, 0);
      if (code != kResultSuccess) return code;
    }
  }
  Vec2 now[4];
  for (int32_t i = 0; i < 4; ++i) now[i] = corners[i];
  if (resized || moved) {
    InvalidateQuad(outline);
    InvalidateQuad(now);
  } else if (dirty != 0) {
    InvalidateExtent(0);
  }
  if (pinWidget != nullptr) {
    // The widget is placed by its corner, so the offset of the pin's tip is taken off to bring the
    // tip onto the point.
    const Vec2 tip = ViewPointOf(Vec2{Loc.x + Pin.x, Loc.y + Pin.y});
    (void)pinWidget->SetPosition(RoundToInt(tip.x) - kPinTip.x, RoundToInt(tip.y) - kPinTip.y, 0);
  }
  if (refresh != 0) (void)Refresh();
  dirty = 0;
  for (int32_t i = 0; i < 4; ++i) outline[i] = now[i];
  return kResultSuccess;
}

// Answers 0 for the left end, 1 for the right end and -1 for neither. The point is relative to
// this widget.
int32_t CFrisketWidget::HitRulerEnd(Point point) {
  if (kind != kStencilRuler || HitTest(point) == 0) return -1;
  const Vec2 centre = ViewPointOf(Loc);
  const Vec2 p{static_cast<float>(point.x + GetFrame().left) - centre.x,
               static_cast<float>(point.y + GetFrame().top) - centre.y};
  // Undoes the stencil's and the view's rotation together, so that the ruler lies along x.
  const Vec2 local = Turn(p, -(static_cast<double>(Rot) + ViewRotation()) * kTwoPi);
  const float length = std::max(10.0f, ViewZoom() * Scale * Len);
  // At a length of 350 pixels an end starts 163 pixels from the centre. The outer side needs no
  // limit, since HitTest has already passed the point.
  if (std::fabs(local.y) <= 19.0f && std::fabs(local.x) >= length / 2.0f - 12.0f) return local.x > 0.0f ? 1 : 0;
  return -1;
}

void CFrisketWidget::DetachFromParent() {
  if (pinWidget != nullptr && pinWidget->GetParent() != nullptr) (void)pinWidget->CWidget::DetachFromParent(0);
  if (GetParent() != nullptr) (void)CWidget::DetachFromParent(0);
}

ResultCode CFrisketWidget::RecordTransform() {
  CStencilServices* services = GetStencilServices();
  return services != nullptr ? services->WriteStencilXFormEvent(canvas, this) : kResultSuccess;
}

// Runs the whole drag inside this call, until the button is released. The modal push and pop must
// stay paired, so nothing may return between them.
ResultCode CFrisketWidget::OnPinLeftDown() {
  CAppBase* app = GetApp();
  if (manager == nullptr || pinWidget == nullptr || app == nullptr || pinWidget->GetParent() == nullptr)
    return kResultSuccess;
  auto* root = static_cast<CBackdrop*>(pinWidget->GetRootBackdrop());
  if (root != nullptr) root->PushModal(pinWidget);
  const Point start = app->GetCursorPosition();
  const Point pinStart = pinWidget->GetPosition();
  (void)MakeFirstChild(0);
  (void)pinWidget->MakeFirstChild(0);
  pinWidget->SetOpacity(255, 0);
  ShowPin();
  // Replaces the fade just started, so that heartbeats during the drag leave the pin fully opaque.
  pinFade.Hold(255.0f);
  bool moved = false;
  while (app->IsPrimaryButtonDown() != 0) {
    (void)app->YieldToMessages(1);
    const Point now = app->GetCursorPosition();
    Point delta{now.x - start.x, now.y - start.y};
    // The state is recorded once, at the first movement and while Pin still has its old value. A
    // plain click records nothing.
    if (!moved && (delta.x != 0 || delta.y != 0)) {
      moved = true;
      const int64_t self = ParamFromPointer(this);
      (void)SendToBackboneFlagged(stencil_msg::kRecordState, this, ParamLow(self), ParamHigh(self));
    }
    if (app->IsShiftDown() != 0) {
      // Shift keeps the larger direction: (30, 8) becomes (30, 0), and a tie stays horizontal.
      // Measuring from the start each time lets the pin return when Shift is released.
      if (std::abs(delta.x) >= std::abs(delta.y))
        delta.y = 0;
      else
        delta.x = 0;
    }
    (void)pinWidget->SetPosition(pinStart.x + delta.x, pinStart.y + delta.y, 1);
  }
  if (root != nullptr) (void)root->PopModal();
  ShowPin();
  const Point tip{pinWidget->GetPosition().x + kPinTip.x, pinWidget->GetPosition().y + kPinTip.y};
  const Vec2 onCanvas = manager->ViewToCanvas(Vec2{static_cast<float>(tip.x), static_cast<float>(tip.y)});
  const float halfW = canvas != nullptr ? static_cast<float>(canvas->width) / 2.0f : 0.0f;
  const float halfH = canvas != nullptr ? static_cast<float>(canvas->height) / 2.0f : 0.0f;
  // Back to an offset from Loc: on a 120 by 90 canvas, a tip at the cell (80, 45) with Loc (10, 0)
  // gives Pin (10, 0).
  Pin = Vec2{KeepPosition(onCanvas.x - halfW - Loc.x), KeepPosition(onCanvas.y - halfH - Loc.y)};
  if (moved) return RecordTransform();
  return kResultSuccess;
}
