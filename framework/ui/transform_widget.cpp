/*
 * Carries out the mapping between the view and its scaled, rotated content, and routes input,
 * focus, invalidation and child management across that boundary. Pointer input arrives in parent
 * coordinates, goes through MapToContent to the container, and falls back to the CWidget dispatch
 * with the original point when the content neither handles it nor sets the out pointer. In the
 * other direction the container turns its coordinates into view coordinates and hands them on to
 * the owner, so its subtree sees one continuous parent chain. Setters and gestures change the
 * scale, rotation and origin, mark needs_render_ where the image must be redrawn, and leave the
 * fitting to UpdateView. Gesture progress sits in one file-wide record that phase 0 of each
 * gesture starts afresh.
 */
#include "framework/ui/transform_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/ui/backdrop.h"
#include "framework/ui/gesture_record.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_placement.h"

namespace {

// Radians in one full turn; rotations are kept in turns and multiplied by this just before the
// sine and cosine.
constexpr float kTurn = 6.2831855f;
// Stored before the rotation reset is announced, so that a receiver always
// sees a change.
constexpr float kRotationSentinel = -1.0e23f;

// A positive angle takes the x axis towards the y axis: a quarter turn maps (1, 0) to (0, 1),
// which is clockwise on screen where y grows downwards.
Vec2 Rotate(Vec2 v, float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Brings any finite number of turns into 0 <= r < 1: 1.25 gives 0.25, and -0.25 is truncated to
// itself and then raised to 0.75.
float WrapTurns(float r) {
  r = r - std::trunc(r);
  if (r < 0.0f) r += 1.0f;
  // A tiny negative value wraps to exactly 1.
  if (r >= 1.0f) r = 0.0f;
  return r;
}

// Rounded half to even; values far past any image are held at +-2^29 and NaN
// gives 0, so that a degenerate scale maps to far-away points.
constexpr int32_t kHeldLimit = 1 << 29;
// The limits are applied before the cast, because converting a double outside the int32_t range is
// undefined. Holding at 2^29 also leaves headroom: the sum or difference of two held values still
// fits in 32 bits.
int32_t RoundHeld(float v) {
  const double r = std::nearbyint(static_cast<double>(v));
  if (!(r == r)) return 0;
  if (r <= -kHeldLimit) return -kHeldLimit;
  if (r >= kHeldLimit) return kHeldLimit;
  return static_cast<int32_t>(r);
}

Point RoundPoint(Vec2 v) { return {RoundHeld(v.x), RoundHeld(v.y)}; }

// The gesture values kept between calls, shared by every transform widget.
struct GestureMemory {
  // Gesture translations count from the start of the gesture, so each call moves by the difference
  // from this value.
  Vec2 last_translation;
  // The rotation when the gesture began; the gesture's own rotation is applied to this and not to
  // the current value, so repeated calls don't add up.
  float start_rotation = 0.0f;
  float start_scale = 1.0f;
  // The limited gesture scale of the previous call, from which the next call may differ by a fifth
  // at most.
  float last_gesture_scale = 1.0f;
};
GestureMemory gesture_memory;

}  // namespace

// ---- the container ----

CXFormWidget::CXFWContainer::CXFWContainer(CXFormWidget* owner) : owner_(owner) {
  // This runs while the owner is still being constructed, since the container is one of its
  // members, so the owner pointer may be stored here but not used.
  visible_ = 1;
  event_mask_ = 0xFFFFFFFFu;
  colour_ = 0x00FFFFFFu;
  focus_on_click_ = 0;
  parent_ = owner;
}

CXFormWidget::CXFWContainer::~CXFWContainer() = default;

// The owner is always told to include its ancestors, so one request made deep in the content
// reaches the whole chain above the view.
void CXFormWidget::CXFWContainer::AddEventMask(uint32_t bits, int32_t include_ancestors) {
  event_mask_ |= bits;
  if (include_ancestors) owner_->AddEventMask(bits, 1);
}

CWidget* CXFormWidget::CXFWContainer::GetRootBackdrop() { return owner_->GetRootBackdrop(); }

void CXFormWidget::CXFWContainer::PointToParent(Point* point) const {
  *point = RoundPoint(owner_->ContentToView({static_cast<float>(point->x), static_cast<float>(point->y)}));
}

// A turned rectangle is no longer upright, so the result is the upright box around its four mapped
// corners and can be larger than the rectangle itself.
void CXFormWidget::CXFWContainer::RectToParent(Rect* rect) const {
  const RRect bounds = owner_->ContentRectToViewBounds(
      {static_cast<float>(rect->left), static_cast<float>(rect->top), static_cast<float>(rect->right),
       static_cast<float>(rect->bottom)});
  *rect = {RoundHeld(bounds.left), RoundHeld(bounds.top), RoundHeld(bounds.right), RoundHeld(bounds.bottom)};
}

void CXFormWidget::CXFWContainer::ViewPointToContent(Point* point) const {
  *point = RoundPoint(owner_->ViewToContent({static_cast<float>(point->x), static_cast<float>(point->y)}));
}

void CXFormWidget::CXFWContainer::ScreenRectToLocal(Rect* rect) const {
  owner_->ScreenRectToLocal(rect);
  RectFromParent(rect);
}
// Going inwards, the owner removes its own offset first and the view transform is undone last;
// LocalToScreen takes the same two steps in reverse. Swapping them would apply the scale and
// rotation to screen positions.
void CXFormWidget::CXFWContainer::ScreenToLocal(Point* point) const {
  owner_->ScreenToLocal(point);
  ViewPointToContent(point);
}
void CXFormWidget::CXFWContainer::LocalRectToScreen(Rect* rect) const {
  RectToParent(rect);
  owner_->LocalRectToScreen(rect);
}
void CXFormWidget::CXFWContainer::LocalToScreen(Point* point) const {
  PointToParent(point);
  owner_->LocalToScreen(point);
}
void CXFormWidget::CXFWContainer::RootRectToLocal(Rect* rect) const {
  owner_->RootRectToLocal(rect);
  RectFromParent(rect);
}
void CXFormWidget::CXFWContainer::RootToLocal(Point* point) const {
  owner_->RootToLocal(point);
  ViewPointToContent(point);
}
void CXFormWidget::CXFWContainer::LocalRectToRoot(Rect* rect) const {
  RectToParent(rect);
  owner_->LocalRectToRoot(rect);
}
void CXFormWidget::CXFWContainer::LocalToRoot(Point* point) const {
  PointToParent(point);
  owner_->LocalToRoot(point);
}

// A rectangle wholly outside the limit adds nothing to the dirty region, but a requested refresh
// still runs and picks up what was collected earlier.
void CXFormWidget::CXFWContainer::CollectDirty(const Rect& rect, const Rect& limit, int32_t refresh) {
  const Rect r = ClipRectToRect(rect, limit);
  if (!r.IsEmpty()) owner_->ContentDirtyRegion().AddRect(r);
  if (refresh) owner_->Refresh();
}

void CXFormWidget::CXFWContainer::InvalidateRect(const Rect& rect, int32_t refresh) {
  CollectDirty(rect, extent_, refresh);
}
// The frame lies at (0, 0) in content coordinates, so parent and frame rectangles need no shift
// here and share the same limit.
void CXFormWidget::CXFWContainer::InvalidateParentRect(const Rect& rect, int32_t refresh) {
  CollectDirty(rect, frame_, refresh);
}
void CXFormWidget::CXFWContainer::InvalidateFrameRect(const Rect& rect, int32_t refresh) {
  CollectDirty(rect, frame_, refresh);
}

ResultCode CXFormWidget::CXFWContainer::Refresh() { return owner_->Refresh(); }
int32_t CXFormWidget::CXFWContainer::HitTest(Point) { return 0; }

// The owner counts as an ancestor along with everything above it; the lookups by id and by name
// below also test the owner before going further up.
int32_t CXFormWidget::CXFWContainer::IsDescendantOf(const CWidget* widget) const {
  return widget == owner_ || owner_->IsDescendantOf(widget) ? 1 : 0;
}
int32_t CXFormWidget::CXFWContainer::HasAncestorId(int32_t id) const {
  return FindAncestorById(id) != nullptr ? 1 : 0;
}
int32_t CXFormWidget::CXFWContainer::HasAncestorNamed(const vCString& name) const {
  return FindAncestorByName(name) != nullptr ? 1 : 0;
}
CWidget* CXFormWidget::CXFWContainer::FindAncestorById(int32_t id) const {
  if (owner_->GetResourceId() == id) return owner_;
  return owner_->FindAncestorById(id);
}
CWidget* CXFormWidget::CXFWContainer::FindAncestorByName(const vCString& name) const {
  if (owner_->GetName() == name) return owner_;
  return owner_->FindAncestorByName(name);
}

// Builds the chain link by link: the container remembers the child, then names itself as the
// owner's focused child. The owner's key dispatch relies on this link leading into the container.
void CXFormWidget::CXFWContainer::SetFocusChain(CWidget* child, CWidget* focus, int32_t notify) {
  focused_child_ = child;
  owner_->SetFocusChain(this, focus, notify);
}

// ---- the transform widget ----

CXFormWidget::CXFormWidget() : container_(this) {
  event_mask_ = 0xFFFFFFFFu;
  colour_ = 0x00FFFFFFu;
}

CXFormWidget::~CXFormWidget() = default;

uint32_t CXFormWidget::GetTypeTag() const { return WidgetTypeTag::kXFormWidget; }
ResultCode CXFormWidget::PaintImage() { return kResultSuccess; }

// Halved as floats, so a content 5 wide has its centre at 2.5 and doesn't shift by half a pixel
// when turned.
Vec2 CXFormWidget::ContentCentre() const {
  return {static_cast<float>(container_.GetWidth()) / 2.0f, static_cast<float>(container_.GetHeight()) / 2.0f};
}

// Outside window mode origin_ is in parent coordinates: with origin_.x at 150 and frame_.left at
// 100, the content centre lies at 50 within the widget.
Vec2 CXFormWidget::LocalOrigin() const {
  if (window_mode_) return origin_;
  return {origin_.x - static_cast<float>(frame_.left), origin_.y - static_cast<float>(frame_.top)};
}

// Centre, scale, turn, then move. With a 200 x 100 content, scale 0.5, a quarter turn and a local
// origin of (60, 60), the point (200, 50) becomes (100, 0), then (50, 0), then (0, 50), and ends
// at (60, 110).
Vec2 CXFormWidget::ContentToView(Vec2 p) const {
  const Vec2 c = ContentCentre();
  const Vec2 o = LocalOrigin();
  const Vec2 turned = Rotate({scale_ * (p.x - c.x), scale_ * (p.y - c.y)}, rotation_ * kTurn);
  return {o.x + turned.x, o.y + turned.y};
}

// Undoes ContentToView step by step in reverse order. It divides by scale_, so a zero scale gives
// infinities or NaN, which RoundPoint turns into held values or 0 for the callers that round.
Vec2 CXFormWidget::ViewToContent(Vec2 q) const {
  const Vec2 c = ContentCentre();
  const Vec2 o = LocalOrigin();
  const Vec2 turned = Rotate({q.x - o.x, q.y - o.y}, -(rotation_ * kTurn));
  return {turned.x / scale_ + c.x, turned.y / scale_ + c.y};
}

ViewQuad CXFormWidget::ContentRectToViewQuad(const RRect& r) const {
  ViewQuad quad;
  quad.corner[0] = ContentToView({r.left, r.top});
  quad.corner[1] = ContentToView({r.right, r.top});
  quad.corner[2] = ContentToView({r.right, r.bottom});
  quad.corner[3] = ContentToView({r.left, r.bottom});
  return quad;
}

// At scale 1 and an eighth of a turn, a 100 x 100 rectangle gives bounds about 141.4 on each side.
// Starting from the first corner avoids the need for extreme starting values.
RRect CXFormWidget::ContentRectToViewBounds(const RRect& r) const {
  const ViewQuad quad = ContentRectToViewQuad(r);
  RRect bounds{quad.corner[0].x, quad.corner[0].y, quad.corner[0].x, quad.corner[0].y};
  for (const Vec2& p : quad.corner) {
    bounds.left = std::min(bounds.left, p.x);
    bounds.top = std::min(bounds.top, p.y);
    bounds.right = std::max(bounds.right, p.x);
    bounds.bottom = std::max(bounds.bottom, p.y);
  }
  return bounds;
}

// ---- setters ----

ResultCode CXFormWidget::Announce(uint32_t message, float* value) {
  // The pointer travels as two 32-bit halves of a 64-bit parameter. It points to a local variable
  // of the caller, so a receiver may read or write it during the call but must not keep it.
  const int64_t param = ParamFromPointer(value);
  return SendToUIManagerFlagged(message, this, ParamLow(param), ParamHigh(param));
}

// An update already passes the refresh flag on to UpdateView, so the plain refresh is used just
// when no update was asked for.
ResultCode CXFormWidget::UpdateOrRefresh(int32_t update, int32_t refresh) {
  if (update) return UpdateView(refresh);
  if (refresh) return Refresh();
  return kResultSuccess;
}

// Origin and pivot offset turn by the same angle, so their sum, the pivot, stays fixed. With
// origin (100, 100), offset (10, 0) and a quarter turn, the origin becomes (110, 90) and the
// offset (0, 10); both pairs add up to (110, 100).
void CXFormWidget::TurnAboutPivot(float radians) {
  const Vec2 pivot{origin_.x + pivot_offset_.x, origin_.y + pivot_offset_.y};
  const Vec2 arm = Rotate({origin_.x - pivot.x, origin_.y - pivot.y}, radians);
  origin_ = {pivot.x + arm.x, pivot.y + arm.y};
  pivot_offset_ = Rotate(pivot_offset_, radians);
}

ResultCode CXFormWidget::SetScale(float scale, int32_t keep_pivot, int32_t update, int32_t refresh) {
  const int32_t longer = std::max(container_.GetWidth(), container_.GetHeight());
  // Keeps the longer side of the content at 20 view pixels or more: a 200 x 100 content can't be
  // scaled below 0.1.
  const float limit = longer > 0 ? 20.0f / static_cast<float>(longer) : 0.001f;
  if (!(scale >= limit)) scale = limit;  // NaN fails the comparison too
  // An unchanged scale is neither announced nor marked for rendering, but the update and refresh
  // flags are still honoured at the end.
  if (scale != scale_) {
    needs_render_ = 1;
    if (keep_pivot) {
      const Vec2 pivot{origin_.x + pivot_offset_.x, origin_.y + pivot_offset_.y};
      // The offset is in view pixels, so it grows with the content. Going from scale 1 to 2 with
      // origin (100, 100) and offset (10, 0) gives offset (20, 0) and origin (90, 100), and the
      // pivot stays at (110, 100).
      pivot_offset_ = {pivot_offset_.x * (scale / scale_), pivot_offset_.y * (scale / scale_)};
      origin_ = {pivot.x - pivot_offset_.x, pivot.y - pivot_offset_.y};
      // A whole-pixel origin keeps unscaled views sharp; the pivot takes the fraction.
      const Vec2 whole{std::nearbyint(origin_.x), std::nearbyint(origin_.y)};
      // An origin of 90.4 becomes 90 and the offset gains 0.4, so their sum is unchanged.
      pivot_offset_ = {pivot_offset_.x + (origin_.x - whole.x), pivot_offset_.y + (origin_.y - whole.y)};
      origin_ = whole;
    }
    float announced = scale;
    const ResultCode answer = Announce(kMessageScaleChange, &announced);
    if (answer != kResultSuccess) return answer;
    scale_ = announced;
  }
  return UpdateOrRefresh(update, refresh);
}

ResultCode CXFormWidget::SetRotation(float rotation, int32_t keep_pivot, int32_t update, int32_t refresh) {
  // Wrapped before the comparison, so asking for 1.25 at a rotation of 0.25 is no change and sends
  // no announcement.
  rotation = WrapTurns(rotation);
  if (rotation != rotation_) {
    needs_render_ = 1;
    // The difference may take the long way round: from 0.9 to 0.1 it turns by -0.8, which ends at
    // the same place as +0.2.
    if (keep_pivot) TurnAboutPivot((rotation - rotation_) * kTurn);
    float announced = rotation;
    const ResultCode answer = Announce(kMessageRotationChange, &announced);
    if (answer != kResultSuccess) return answer;
    rotation_ = announced;
  }
  return UpdateOrRefresh(update, refresh);
}

// Moves the view without an announcement and without setting needs_render_; with both flags 0 the
// widget's rectangle isn't refitted by this call.
ResultCode CXFormWidget::SetOrigin(Vec2 origin, int32_t update, int32_t refresh) {
  origin_ = origin;
  return UpdateOrRefresh(update, refresh);
}

ResultCode CXFormWidget::SetWindowMode(int32_t flag, int32_t refresh) {
  // Reduced to 0 or 1 so that two different non-zero flags don't count as a change of mode.
  flag = flag != 0 ? 1 : 0;
  if (flag != window_mode_) {
    needs_render_ = 1;
    window_mode_ = flag;
    // A change of mode always refits the view, because LocalOrigin reads origin_ differently in
    // the two modes.
    return UpdateView(refresh);
  }
  if (refresh) return Refresh();
  return kResultSuccess;
}

ResultCode CXFormWidget::SetContentSize(int32_t width, int32_t height, int32_t refresh) {
  // Asking for the current size leaves the user's scale, rotation and origin alone; the view is
  // reset just for a real change.
  if (container_.GetWidth() == width && container_.GetHeight() == height) {
    if (refresh) return Refresh();
    return kResultSuccess;
  }
  const ResultCode sized = container_.SetSize(width, height, 0);
  if (sized != kResultSuccess) return sized;
  // The shift gives a whole-pixel centre: a frame from 100 to 301 gives 200, not 200.5.
  origin_ = {static_cast<float>((frame_.left + frame_.right) >> 1), static_cast<float>((frame_.top + frame_.bottom) >> 1)};
  // A content of no width would give an infinite scale; it keeps 1.
  float scale = GetWidth() != 0 && GetHeight() != 0 && width > 0
                    ? static_cast<float>(GetWidth()) / static_cast<float>(width)
                    : 1.0f;
  // The scale comes from the widths alone: a widget 400 wide with a content 1600 wide starts at
  // 0.25, whatever the heights. The scale is announced and stored before the rotation, so a
  // cancelled scale ends the call with the rotation untouched.
  ResultCode answer = Announce(kMessageScaleChange, &scale);
  if (answer != kResultSuccess) return answer;
  scale_ = scale;
  needs_render_ = 1;
  rotation_ = kRotationSentinel;
  float rotation = 0.0f;
  answer = Announce(kMessageRotationChange, &rotation);
  if (answer != kResultSuccess) return answer;
  rotation_ = rotation;
  return UpdateView(refresh);
}

ResultCode CXFormWidget::ResizeContent(int32_t width, int32_t height, int32_t refresh) {
  const int32_t old_width = container_.GetWidth();
  const int32_t old_height = container_.GetHeight();
  // Without an old area there is no placed content to keep still, so the view is set up from
  // scratch.
  if (old_width == 0 || old_height == 0) return SetContentSize(width, height, refresh);
  if (width == old_width && height == old_height) {
    if (refresh) return Refresh();
    return kResultSuccess;
  }
  const float dw = static_cast<float>(width - old_width);
  const float dh = static_cast<float>(height - old_height);
  const ResultCode sized = container_.SetSize(width, height, 0);
  if (sized != kResultSuccess) return sized;
  // The anchor is a fraction of the content size. A larger content moves its centre away from the
  // anchor, and the origin follows by the same amount in view pixels. With the default anchor
  // (0.5, 0), scale 0.5 and no rotation, 40 more rows move the origin down by 0.5 x 0.5 x 40 = 10,
  // and the top edge stays put.
  const Vec2 shift = Rotate({scale_ * (0.5f - resize_anchor_.x) * dw, scale_ * (0.5f - resize_anchor_.y) * dh},
                            rotation_ * kTurn);
  origin_ = {origin_.x + shift.x, origin_.y + shift.y};
  if (refresh) Refresh();
  const ResultCode updated = UpdateView(0);
  if (refresh) Refresh();
  return updated;
}

// ---- gestures ----

int32_t CXFormWidget::OnGesture(CWidget** out, Point, const GestureRecord* gesture, int32_t phase) {
  if (gesture == nullptr) return 0;
  GestureMemory& memory = gesture_memory;
  if (pan_) {
    const Vec2 t{gesture->dx, gesture->dy};
    CBackdrop* const windowed = WindowBackdrop();
    if (phase == 0) {
      // The first call just sets the baseline, so the view doesn't jump by a translation already
      // present in the record.
      memory.last_translation = t;
    } else if (windowed != nullptr && !(t == memory.last_translation)) {
      // A windowed view's pan moves its window, kept inside its monitor's
      // work area at its own size.
      CWindowBase* const window = windowed->GetWindow();
      Rect r = window->GetClientScreenRect();
      const int32_t dx = RoundHeld(t.x - memory.last_translation.x);
      const int32_t dy = RoundHeld(t.y - memory.last_translation.y);
      r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
      Rect area;
      GetMonitorWorkArea(&area, window);
      // The right edge is tested first, and likewise the bottom below. In a work area from 0 to
      // 1920, a window at 1700 to 2000 is shifted by -80 to 1620 to 1920; the size never changes.
      const int32_t shift_x = r.right > area.right ? area.right - r.right : r.left < area.left ? area.left - r.left : 0;
      const int32_t shift_y = r.bottom > area.bottom ? area.bottom - r.bottom : r.top < area.top ? area.top - r.top : 0;
      r = {r.left + shift_x, r.top + shift_y, r.right + shift_x, r.bottom + shift_y};
      PlaceWindow(windowed, r);
      memory.last_translation = t;
    } else if (!(t == memory.last_translation)) {
      // Outside a window the origin keeps the fractions of the pan, with no rounding to whole
      // pixels.
      origin_ = {origin_.x + (t.x - memory.last_translation.x), origin_.y + (t.y - memory.last_translation.y)};
      UpdateView(0);
      memory.last_translation = t;
    }
  }
  if (rotate_) {
    if (phase == 0) memory.start_rotation = rotation_;
    // The gesture's rotation counts against the view's: starting at 0.1, a gesture rotation of 0.2
    // gives -0.1, which wraps to 0.9.
    const float rotation = WrapTurns(memory.start_rotation - gesture->rotation);
    if (rotation != rotation_) {
      needs_render_ = 1;
      TurnAboutPivot((rotation - rotation_) * kTurn);
      float announced = rotation;
      if (Announce(kMessageRotationChange, &announced) == kResultSuccess) rotation_ = announced;
    }
  }
  if (zoom_) {
    if (phase == 0) {
      memory.start_scale = scale_;
      memory.last_gesture_scale = 1.0f;
    }
    // Evens out sudden jumps in the reported scale: after 1.0, a report of 1.5 is held at 1.2, and
    // a second 1.5 is held at 1.44.
    const float g = std::clamp(gesture->scale, memory.last_gesture_scale * 0.8f, memory.last_gesture_scale * 1.2f);
    memory.last_gesture_scale = g;
    // Gestures stay between 0.2 and 3, but SetScale may still raise the result: a content whose
    // longer side is 50 can't go below 0.4.
    const float scale = std::clamp(memory.start_scale * g, 0.2f, 3.0f);
    // Called without update or refresh, so a gesture that both turns and zooms is fitted and drawn
    // by the single UpdateView below.
    if (scale != scale_) SetScale(scale, 1, 0, 0);
  }
  if (needs_render_) UpdateView(1);
  // The widget claims the gesture through out while returning 0; the dispatch methods here take a
  // non-null out as a sign that the input has found its target.
  if (out != nullptr) *out = this;
  return 0;
}

// ---- forwarding ----

Point CXFormWidget::MapToContent(Point parent_point) const {
  // The point arrives in parent coordinates, while ViewToContent expects the widget's own, so the
  // frame's corner comes off first.
  const Vec2 local{static_cast<float>(parent_point.x - frame_.left), static_cast<float>(parent_point.y - frame_.top)};
  return RoundPoint(ViewToContent(local));
}

template <typename Call, typename Own>
int32_t CXFormWidget::Forward(CWidget** out, Point point, Call call, Own own) {
  // A hidden or inactive widget shuts its content off as well: the container isn't asked at all.
  // Callers must pass a valid out pointer, and it should hold null on entry, since an older target
  // in it would suppress the widget's own dispatch.
  if (!visible_ || !active_) return 0;
  const int32_t handled = call(MapToContent(point));
  if (handled != 0) return handled;
  if (*out != nullptr) return 0;
  return own(point);
}

// This and the other pointer dispatches name CWidget explicitly in the second lambda; an
// unqualified call would be virtual and come straight back here.
int32_t CXFormWidget::DispatchMouseMove(CWidget** out, Point point) {
  return Forward(
      out, point, [&](Point p) { return container_.DispatchMouseMove(out, p); },
      [&](Point p) { return CWidget::DispatchMouseMove(out, p); });
}
int32_t CXFormWidget::DispatchLeftDown(CWidget** out, Point point) {
  return Forward(
      out, point, [&](Point p) { return container_.DispatchLeftDown(out, p); },
      [&](Point p) { return CWidget::DispatchLeftDown(out, p); });
}
int32_t CXFormWidget::DispatchLeftUp(CWidget** out, Point point) {
  return Forward(
      out, point, [&](Point p) { return container_.DispatchLeftUp(out, p); },
      [&](Point p) { return CWidget::DispatchLeftUp(out, p); });
}
int32_t CXFormWidget::DispatchMiddleDown(CWidget** out, Point point) {
  return Forward(
      out, point, [&](Point p) { return container_.DispatchMiddleDown(out, p); },
      [&](Point p) { return CWidget::DispatchMiddleDown(out, p); });
}
int32_t CXFormWidget::DispatchMiddleUp(CWidget** out, Point point) {
  return Forward(
      out, point, [&](Point p) { return container_.DispatchMiddleUp(out, p); },
      [&](Point p) { return CWidget::DispatchMiddleUp(out, p); });
}
int32_t CXFormWidget::DispatchRightDown(CWidget** out, Point point) {
  return Forward(
      out, point, [&](Point p) { return container_.DispatchRightDown(out, p); },
      [&](Point p) { return CWidget::DispatchRightDown(out, p); });
}
int32_t CXFormWidget::DispatchRightUp(CWidget** out, Point point) {
  return Forward(
      out, point, [&](Point p) { return container_.DispatchRightUp(out, p); },
      [&](Point p) { return CWidget::DispatchRightUp(out, p); });
}
// Just the point is mapped; the wheel amounts reach the content unscaled and unturned.
int32_t CXFormWidget::DispatchWheel(CWidget** out, int32_t horizontal, int32_t vertical, Point point) {
  return Forward(
      out, point, [&](Point p) { return container_.DispatchWheel(out, horizontal, vertical, p); },
      [&](Point p) { return CWidget::DispatchWheel(out, horizontal, vertical, p); });
}

void CXFormWidget::FindDeepestAt(CWidget** out, Point point) {
  if (!visible_ || !active_) return;
  // There is no return value to test here, so the out pointer alone tells whether the content had
  // a match.
  container_.FindDeepestAt(out, MapToContent(point));
  if (*out == nullptr) CWidget::FindDeepestAt(out, point);
}

int32_t CXFormWidget::DispatchGesture(CWidget** out, Point point, const GestureRecord* gesture, int32_t phase) {
  if (!visible_ || !active_) return 0;
  GestureRecord mapped;
  if (gesture != nullptr) {
    // Works on a copy, because the widget's own dispatch at the end still needs the gesture in its
    // original coordinates.
    mapped = *gesture;
    const Vec2 moved = ViewToContent({gesture->dx, gesture->dy});
    mapped.dx = moved.x;
    mapped.dy = moved.y;
  }
  const int32_t handled =
      container_.DispatchGesture(out, MapToContent(point), gesture != nullptr ? &mapped : nullptr, phase);
  if (handled != 0) return handled;
  if (*out != nullptr) return 0;
  return CWidget::DispatchGesture(out, point, gesture, phase);
}

// The widget's own focus chain leads into the container, which has had the
// key already: the own dispatch runs without it.
int32_t CXFormWidget::DispatchKeyDown(CWidget** out, int32_t key) {
  const int32_t handled = container_.DispatchKeyDown(out, key);
  if (handled != 0 || *out != nullptr) return handled;
  CWidget* const focused = focused_child_;
  focused_child_ = nullptr;
  const int32_t own = CWidget::DispatchKeyDown(out, key);
  // The link must be restored before returning, or the widget would lose its path to the focused
  // content.
  focused_child_ = focused;
  return own;
}
int32_t CXFormWidget::DispatchKeyUp(CWidget** out, int32_t key) {
  const int32_t handled = container_.DispatchKeyUp(out, key);
  if (handled != 0 || *out != nullptr) return handled;
  CWidget* const focused = focused_child_;
  focused_child_ = nullptr;
  const int32_t own = CWidget::DispatchKeyUp(out, key);
  focused_child_ = focused;
  return own;
}
// Keys, timers and heartbeats carry no position, so nothing is mapped, and unlike the pointer
// methods these don't test visible_ or active_ before offering them to the container.
int32_t CXFormWidget::DispatchTimer(CWidget** out, int32_t value) {
  const int32_t handled = container_.DispatchTimer(out, value);
  if (handled != 0 || *out != nullptr) return handled;
  return CWidget::DispatchTimer(out, value);
}
int32_t CXFormWidget::DispatchHeartbeat() {
  const int32_t handled = container_.DispatchHeartbeat();
  if (handled != 0) return handled;
  return CWidget::DispatchHeartbeat();
}

// The order is reversed for messages: the widget goes first, and the content gets the message just
// when the widget answers 0.
int32_t CXFormWidget::DispatchMessage(uint32_t message, CWidget* source, int32_t low, int32_t high) {
  const int32_t handled = CWidget::DispatchMessage(message, source, low, high);
  if (handled != 0) return handled;
  return container_.DispatchMessage(message, source, low, high);
}

// This point is already in the widget's own coordinates, so unlike MapToContent nothing is
// subtracted for the frame.
CWidget* CXFormWidget::ChildAtPoint(Point point) {
  return container_.ChildAtPoint(RoundPoint(ViewToContent({static_cast<float>(point.x), static_cast<float>(point.y)})));
}

// ---- children: the container's ----

ResultCode CXFormWidget::AddChild(CWidget* child, int32_t refresh) { return container_.AddChild(child, refresh); }
// The base search goes first, so if a name occurs both there and in the content, the base match
// wins; FindById does the same.
CWidget* CXFormWidget::FindByName(const vCString& name) {
  if (CWidget* found = CWidget::FindByName(name)) return found;
  return container_.FindByName(name);
}
CWidget* CXFormWidget::FindById(int32_t id) {
  if (CWidget* found = CWidget::FindById(id)) return found;
  return container_.FindById(id);
}
int32_t CXFormWidget::IndexOfChild(const CWidget* child) const { return container_.IndexOfChild(child); }
// Returns the content's focused child; the widget's own focused_child_ would just name the
// container.
CWidget* CXFormWidget::GetFocusedChild() const { return container_.GetFocusedChild(); }
void CXFormWidget::SetFocus(int32_t notify) { container_.SetFocus(notify); }
int32_t CXFormWidget::GetChildCount() const { return container_.GetChildCount(); }
CWidget* CXFormWidget::GetChild(int32_t index) const { return container_.GetChild(index); }
ResultCode CXFormWidget::DeleteChildAt(int32_t index, int32_t refresh) { return container_.DeleteChildAt(index, refresh); }
ResultCode CXFormWidget::DeleteChild(CWidget* child, int32_t refresh) { return container_.DeleteChild(child, refresh); }
ResultCode CXFormWidget::DeleteChildByName(const vCString& name, int32_t refresh) {
  return container_.DeleteChildByName(name, refresh);
}
ResultCode CXFormWidget::DeleteChildById(int32_t id, int32_t refresh) { return container_.DeleteChildById(id, refresh); }
ResultCode CXFormWidget::DeleteAllChildren(int32_t refresh) { return container_.DeleteAllChildren(refresh); }
ResultCode CXFormWidget::DetachChildAt(int32_t index, int32_t refresh) { return container_.DetachChildAt(index, refresh); }
ResultCode CXFormWidget::DetachChild(CWidget* child, int32_t refresh) { return container_.DetachChild(child, refresh); }
int32_t CXFormWidget::CountWidgets() const { return container_.CountWidgets(); }

void CXFormWidget::SetVisible(int32_t visible, int32_t refresh) {
  // Kept so that the window is touched just when the base call really changed visible_; repeating
  // the same state leaves the window alone.
  const int32_t before = visible_;
  CWidget::SetVisible(visible, refresh);
  // A windowed view is its window's content: the window shows with it.
  if (window_mode_ == 0 || visible_ == before) return;
  // The cast gives null when the root is missing or is no backdrop, and a backdrop may have no
  // window; in both cases just the widget's own visibility changes.
  CBackdrop* const root = dynamic_cast<CBackdrop*>(GetRootBackdrop());
  if (root != nullptr && root->GetWindow() != nullptr) (void)root->GetWindow()->Show(visible_);
}
