/*
 * Turns a widget tree into a window's picture and routes the window's input back into that tree.
 * Invalidated rectangles and queued blits pile up until Refresh moves the old pixels, redraws the
 * dirty parts, adds the custom cursor and hands the result to the platform layer. Pointer moves
 * and left-button events go to a drag capture first, then to the modal stack, then to the tree;
 * other input starts at the modal stack. The modal stack and the list of live backdrops are shared
 * by every window. SetSize has to create the image and SetReady has to be called before Refresh
 * draws anything.
 */
#include "framework/ui/backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/core/app_services.h"
#include "framework/core/error_report.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_win.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"
#include "platform/windows.h"

namespace {

// The stack does not own its widgets, and the ForgetWidget path does not take entries out of it,
// so a widget has to be popped before it is destroyed. PopModal removes whatever is on top, so
// pushes and pops must nest.
vCArray<CWidget*> modal_stack;
// Every backdrop alive: the top of the program-wide modal stack may lie in
// another window, so a backdrop's focus and hover may name a widget of any
// window's tree, which all must forget when it goes.
vCArray<CBackdrop*> live_backdrops;

// Sent by SetFocusChain through the app services: the loss goes to the old widget first, then the
// gain to the new one.
constexpr uint32_t kFocusGained = 0xF0000000;
constexpr uint32_t kFocusLost = 0xF0000001;

// Collapses an empty overlap to a default Rect, so callers may loop over the result or test
// IsEmpty without meeting inverted edges.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r = ClipRectToRect(a, b);
  if (r.IsEmpty()) return {};
  return r;
}

Rect Offset(const Rect& r, Point by) { return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

}  // namespace

CWidget* TopModalWidget() { return modal_stack.count > 0 ? modal_stack.data[modal_stack.count - 1] : nullptr; }

CBackdrop::CBackdrop() {
  event_mask_ = 0xFFFFFFFFu;
  (void)live_backdrops.Add(this);
}

CBackdrop::~CBackdrop() {
  // Leaves the list before ForgetWidget runs, so that call visits this backdrop once directly and
  // then only the others that are still alive.
  for (int32_t i = live_backdrops.count - 1; i >= 0; --i) {
    if (live_backdrops.data[i] == this) live_backdrops.RemoveAt(i);
  }
  // The palette's root itself may be what another backdrop hovers.
  ForgetWidget(this);
  delete window_image_;
  window_image_ = nullptr;
  // A pooled cursor belongs to the cursors_ list and is deleted by the loop below; deleting it
  // here as well would free it twice.
  if (cursor_widget_ != nullptr && !cursor_widget_->IsPooled()) delete cursor_widget_;
  cursor_widget_ = nullptr;
  for (int32_t i = 0; i < cursors_.count; ++i) delete cursors_.data[i].widget;
  cursors_.Free();
  content_widgets_.Free();
  // The tree has nothing left to draw into.
  DeleteChildrenQuiet();
}

CBackdrop* CBackdrop::NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  CBackdrop* backdrop = new CBackdrop;
  if (backdrop == nullptr) return nullptr;
  if (CreateFromResourceName(*backdrop, name, stream, index) != kResultSuccess) {
    // The destructor copes with a backdrop whose description was only partly loaded, so a failed
    // load needs no other cleanup.
    delete backdrop;
    return nullptr;
  }
  return backdrop;
}

uint32_t CBackdrop::GetTypeTag() const { return WidgetTypeTag::kBackdrop; }

ResultCode CBackdrop::SetSize(int32_t width, int32_t height, int32_t refresh) {
  if (window_image_ != nullptr) {
    // A failed resize returns before the dirty region and the widget's own size are touched, so
    // the backdrop keeps its previous frame.
    const ResultCode resized = window_image_->Resize(width, height);
    if (resized != kResultSuccess) return resized;
  } else {
    window_image_ = new CImage(width, height, 1);
    if (window_image_ == nullptr) return kResultOutOfMemory;
    if (!window_image_->HasPixels()) {
      delete window_image_;
      window_image_ = nullptr;
      return kResultOutOfMemory;
    }
    // Calls the base version on purpose: CBackdrop::SetVisible would also show the window, while
    // here only the widget's own flag should change.
    CWidget::SetVisible(1, 0);
  }
  // Emptied before the base call, so that anything the base marks dirty for the new size survives.
  ClearDirtyRegion();
  return CWidget::SetSize(width, height, refresh);
}

// While dirty marking is suppressed the rectangle is dropped, not kept for later. A refresh that
// was asked for still runs when nothing was added, and so shows rectangles collected by earlier
// calls.
void CBackdrop::InvalidateRect(const Rect& rect, int32_t refresh) {
  if (suppress_count_ <= 0) {
    const Rect r = Intersect(rect, frame_);
    if (!r.IsEmpty()) dirty_region_.AddRect(r);
  }
  if (refresh) Refresh();
}

// Compares visible_ before and after the base call, so the window is told only about a real change
// and repeated calls with the same value do not reach it.
void CBackdrop::SetVisible(int32_t visible, int32_t refresh) {
  const int32_t before = visible_;
  CWidget::SetVisible(visible, refresh);
  if (window_ != nullptr && visible_ != before) window_->Show(visible_);
}

namespace {

// Without a window or a window handle the origin is (0, 0), so screen and local coordinates
// coincide and the conversions below leave points as they are.
Point ClientOriginOf(const CWindowBase* window) {
  if (window == nullptr || window->GetWindowHandle() == nullptr) return {};
  const plat::WindowPoint origin = plat::ClientOrigin(window->GetWindowHandle());
  return {origin.x, origin.y};
}

}  // namespace

// With the client area at screen (200, 100), the screen point (230, 140) becomes (30, 40);
// LocalToScreen is the exact inverse.
void CBackdrop::ScreenToLocal(Point* point) const {
  const Point origin = ClientOriginOf(window_);
  point->x -= origin.x;
  point->y -= origin.y;
}

void CBackdrop::ScreenRectToLocal(Rect* rect) const {
  const Point origin = ClientOriginOf(window_);
  *rect = Offset(*rect, {-origin.x, -origin.y});
}

void CBackdrop::LocalToScreen(Point* point) const {
  const Point origin = ClientOriginOf(window_);
  point->x += origin.x;
  point->y += origin.y;
}

void CBackdrop::LocalRectToScreen(Rect* rect) const { *rect = Offset(*rect, ClientOriginOf(window_)); }

ResultCode CBackdrop::Draw(const Rect& rect, CImage* image, int32_t) {
  return background_.Draw(rect, GetWidth(), GetHeight(), image);
}

int32_t CBackdrop::HitTest(Point point) {
  // A threshold of 0 makes every point a hit, even outside the image or before there is one.
  if (hit_opacity_ == 0) return 1;
  if (window_image_ == nullptr) return 0;
  CImNav nav(window_image_);
  if (!nav.IsValid() || point.x < 0 || point.y < 0 || point.x >= nav.GetWidth() || point.y >= nav.GetHeight()) {
    return 0;
  }
  // The top byte of a pixel is its alpha. With a threshold of 128, alpha 127 misses and alpha 128
  // hits.
  return (nav.GetRow(point.y)[point.x] >> 24) >= hit_opacity_ ? 1 : 0;
}

// Must give the same answers as HitTest for each point, so a change to one has to be made in both.
// The caller provides room for at least width bytes.
void CBackdrop::HitTestRow(int32_t y, int32_t width, uint8_t* hits) {
  if (width <= 0) return;
  // Fills in the answer for points without a pixel first. For a width of 300 over an image 200
  // wide, the loop below writes entries 0 to 199, and 200 to 299 keep the 0 set here.
  std::memset(hits, hit_opacity_ == 0 ? 1 : 0, static_cast<size_t>(width));
  if (hit_opacity_ == 0 || window_image_ == nullptr) return;
  CImNav nav(window_image_);
  if (!nav.IsValid() || y < 0 || y >= nav.GetHeight()) return;
  const CPixel* row = nav.GetRow(y);
  const int32_t inside = std::min(width, nav.GetWidth());
  for (int32_t x = 0; x < inside; ++x) hits[x] = (row[x] >> 24) >= hit_opacity_ ? 1 : 0;
}

ResultCode CBackdrop::RenderAlphaMask(CImageBase* mask) {
  // A mask that cannot be written pixel by pixel is left alone and counts as success.
  if (mask == nullptr || !mask->HasPixels() || mask->IsCompressed()) return kResultSuccess;
  CImNav8 nav(mask);
  if (!nav.IsValid()) return kResultOutOfMemory;
  // The mask is in the backdrop's own coordinates, so the frame's size is used but not its
  // position; clipping to both sizes keeps the fill inside the mask's rows.
  const Rect area = Intersect({0, 0, nav.GetWidth(), nav.GetHeight()}, {0, 0, frame_.Width(), frame_.Height()});
  for (int32_t y = area.top; y < area.bottom; ++y) {
    std::memset(nav.GetRow(y) + area.left, 255, static_cast<size_t>(area.Width()));
  }
  return kResultSuccess;
}

// Gives the raw 32-bit value with alpha in the top byte. In a layered window's image, parts
// already refreshed hold colours multiplied by their alpha.
void CBackdrop::GetImagePixel(uint32_t* pixel, Point point) const {
  *pixel = 0;
  if (window_image_ == nullptr) return;
  CImNav nav(window_image_);
  if (!nav.IsValid() || point.x < 0 || point.y < 0 || point.x >= nav.GetWidth() || point.y >= nav.GetHeight()) {
    return;
  }
  *pixel = nav.GetRow(point.y)[point.x];
}

ResultCode CBackdrop::SetWindowFrame(int32_t flag, int32_t repaint) {
  if (flag == standard_frame_) return kResultSuccess;
  // Recorded even without a window, so that one attached later can read it through
  // GetStandardFrame.
  standard_frame_ = flag;
  if (window_ == nullptr) return kResultSuccess;
  // The backdrop's (0, 0) is the client origin, so converting it to the screen yields where the
  // client area is now, and the placement keeps it there.
  Point top_left{0, 0};
  LocalToScreen(&top_left);
  return window_->SetPlacement(top_left.x, top_left.y, GetWidth(), GetHeight(), repaint);
}

void CBackdrop::ClearBackgroundImage() {
  background_.ClearImage();
  InvalidateFrame(1);
}

ResultCode CBackdrop::AddScrollRect(const Rect& rect, Point offset) {
  const ResultCode added = scroll_list_.Add({rect, offset});
  if (added != kResultSuccess) return added;
  // Pixels not yet redrawn in the source would land stale; redraw them where they go.
  vCArray<Rect> stale;
  // The moved parts are gathered in a separate array because InvalidateRect adds to the very
  // region being walked. For a source (0, 0, 100, 100) moved by (0, -20), a dirty part (0, 50,
  // 100, 70) also makes (0, 30, 100, 50) dirty. The original part stays dirty too.
  for (int32_t i = 0; i < dirty_region_.GetCount(); ++i) {
    const Rect part = Intersect(dirty_region_.GetRect(i), rect);
    if (!part.IsEmpty()) {
      const ResultCode kept = stale.Add(Offset(part, offset));
      if (kept != kResultSuccess) return kept;
    }
  }
  for (int32_t i = 0; i < stale.count; ++i) InvalidateRect(stale.data[i], 0);
  return kResultSuccess;
}

void CBackdrop::ApplyScrollsToImage() {
  if (window_image_ == nullptr) return;
  CImNav nav(window_image_);
  if (!nav.IsValid()) return;
  const Rect bounds{0, 0, nav.GetWidth(), nav.GetHeight()};
  // Queue order matters: a later blit may copy pixels that an earlier one has just put in place.
  for (int32_t i = 0; i < scroll_list_.count; ++i) {
    const ScrollEntry& entry = scroll_list_.data[i];
    // Clip the destination to the image, then the source, keeping them paired.
    Rect to = Intersect(Offset(entry.rect, entry.offset), bounds);
    // In a 100 by 100 image, moving (0, 0, 100, 100) by (0, -20) first gives the destination (0,
    // -20, 100, 80), clipped to (0, 0, 100, 80). The source is then (0, 20, 100, 100). Clipping
    // the source may shrink it again, so the destination is derived from it once more and both
    // keep the same size.
    Rect from = Intersect(Offset(to, {-entry.offset.x, -entry.offset.y}), bounds);
    to = Offset(from, entry.offset);
    if (from.IsEmpty()) continue;
    const size_t bytes = static_cast<size_t>(from.Width()) * sizeof(CPixel);
    // Rows in the order that never reads a row already overwritten.
    const bool downwards = entry.offset.y > 0;
    for (int32_t k = 0; k < from.Height(); ++k) {
      // Moving down copies the bottom row first, otherwise the top row first. When source and
      // destination overlap, the opposite order would smear one row over the rest.
      const int32_t row = downwards ? from.Height() - 1 - k : k;
      // memmove rather than memcpy, since a purely horizontal scroll overlaps within the same row.
      std::memmove(nav.GetRow(to.top + row) + to.left, nav.GetRow(from.top + row) + from.left, bytes);
    }
  }
}

ResultCode CBackdrop::RenderChildren(const Rect& rect) { return Composite(rect, this, window_image_); }

// Scales the pixels in place, so running it twice over the same pixels without redrawing them
// between would darken them twice.
void CBackdrop::PremultiplyRect(const Rect& rect) {
  if (window_image_ == nullptr) return;
  CImNav nav(window_image_);
  if (!nav.IsValid()) return;
  const Rect area = Intersect(rect, {0, 0, nav.GetWidth(), nav.GetHeight()});
  for (int32_t y = area.top; y < area.bottom; ++y) {
    CPixel* row = nav.GetRow(y);
    for (int32_t x = area.left; x < area.right; ++x) {
      const uint32_t pixel = row[x];
      const uint32_t a = pixel >> 24;
      // Opaque pixels must skip the arithmetic: the shift by 8 divides by 256, so 255 * 255 would
      // come out as 254.
      if (a == 0 || a == 255) continue;
      // With alpha 128 a channel of 255 becomes 32640 >> 8 = 127.
      const uint32_t r = (a * ((pixel >> 16) & 0xFF)) >> 8;
      const uint32_t g = (a * ((pixel >> 8) & 0xFF)) >> 8;
      const uint32_t b = (a * (pixel & 0xFF)) >> 8;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

ResultCode CBackdrop::Refresh() {
  // Returns without discarding anything, so rectangles and blits collected during a hold wait for
  // the first Refresh after it.
  if (hold_count_ > 0 || !ready_) return kResultSuccess;
  // Widgets drawn into a layered window's image build up its alpha.
  OverCompositingGuard* over = layered_ ? new OverCompositingGuard : nullptr;
  ApplyScrollsToImage();
  ResultCode result = kResultSuccess;
  for (int32_t i = 0; i < dirty_region_.GetCount() && result == kResultSuccess; ++i) {
    const Rect rect = dirty_region_.GetRect(i);
    // The order within a rectangle is fixed: the tree is drawn first, the cursor on top of it, and
    // premultiplying comes last because anything drawn after it would keep unscaled colours. The
    // first failure stops the remaining rectangles.
    result = PrePass(rect, window_image_, 255);
    if (result == kResultSuccess) result = RenderChildren(rect);
    if (result == kResultSuccess && cursor_widget_ != nullptr) result = cursor_widget_->Render(rect, window_image_, 255);
    if (result == kResultSuccess && layered_) PremultiplyRect(rect);
  }
  if (result != kResultSuccess) {
    ReportErrorCode(result);
  } else if (layered_) {
    if (window_ != nullptr && window_->GetWindowHandle() != nullptr && window_image_ != nullptr) {
      CImNav nav(window_image_);
      if (nav.IsValid()) {
        // A layered window gets the whole image each time, so no list of changed rectangles is
        // needed here.
        const plat::WindowImage image{nav.GetPixels(), nav.GetWidth(), nav.GetHeight(), nav.GetStride()};
        const double alpha = static_cast<double>(window_->GetOpacity()) * 255.0;
        // Clamped before the conversion, so that it fits a byte. An opacity of 0.5 gives 127.5,
        // which lround turns into 128.
        const int32_t constant = alpha <= 0.0 ? 0 : alpha >= 255.0 ? 255 : static_cast<int32_t>(std::lround(alpha));
        plat::PresentLayeredImage(window_->GetWindowHandle(), image, static_cast<uint8_t>(constant));
      }
    }
  } else {
    vCArray<Rect> shown;
    ResultCode listed = dirty_region_.CopyRectsTo(shown);
    // Blitted pixels changed in the image without being dirty, so the places they landed have to
    // be presented as well, or the window would go on showing the old contents there.
    for (int32_t i = 0; i < scroll_list_.count && listed == kResultSuccess; ++i) {
      const ScrollEntry& entry = scroll_list_.data[i];
      const Rect to = Intersect(Offset(entry.rect, entry.offset), frame_);
      if (!to.IsEmpty()) listed = shown.Add(to);
    }
    if (listed == kResultSuccess) result = PresentImage(shown);
  }
  scroll_list_.Free();
  dirty_region_.Clear();
  // Goes up after a failed render too, unlike in RenderDirtyRegion, which counts only a complete
  // pass.
  ++refresh_count_;
  delete over;
  return result;
}

// Works regardless of holds and readiness. It neither applies the queued blits nor draws the
// cursor widget, and it does not premultiply; the blits and the region are left for the next
// Refresh.
ResultCode CBackdrop::RenderDirtyRegion() {
  const int32_t count = dirty_region_.GetCount();
  for (int32_t i = 0; i < count; ++i) {
    const Rect rect = dirty_region_.GetRect(i);
    ResultCode result = PrePass(rect, window_image_, 255);
    if (result == kResultSuccess) result = RenderChildren(rect);
    if (result != kResultSuccess) {
      ReportErrorCode(result);
      return result;
    }
  }
  ++refresh_count_;
  return kResultSuccess;
}

// A window without a system window, or an image without pixels, shows
// nothing; that is no error of the drawing.
ResultCode CBackdrop::PresentImage(const vCArray<Rect>& rects) {
  if (window_ == nullptr || window_->GetWindowHandle() == nullptr || window_image_ == nullptr) return kResultSuccess;
  if (rects.count == 0) return kResultSuccess;
  CImNav nav(window_image_);
  if (!nav.IsValid()) return kResultSuccess;
  std::vector<plat::WindowRect> native;
  native.reserve(static_cast<size_t>(rects.count));
  for (int32_t i = 0; i < rects.count; ++i) {
    const Rect& r = rects.data[i];
    native.push_back({r.left, r.top, r.right, r.bottom});
  }
  const plat::WindowImage image{nav.GetPixels(), nav.GetWidth(), nav.GetHeight(), nav.GetStride()};
  plat::PresentImage(window_->GetWindowHandle(), image, native.data(), static_cast<int32_t>(native.size()));
  return kResultSuccess;
}

void CBackdrop::ClearDirtyRegion() { dirty_region_.Clear(); }
ResultCode CBackdrop::OnAttachedToWindow() { return kResultSuccess; }
// Nothing in the class sets this back to 0, so readiness lasts for the backdrop's lifetime.
void CBackdrop::SetReady() { ready_ = 1; }
int32_t CBackdrop::IsReady() const { return ready_; }
int32_t CBackdrop::IsHeld() const { return hold_count_ > 0 ? 1 : 0; }
// Holds are counted, so nested holders do not release each other: after two holds and one release
// the backdrop is still held. Dropping to 0 does not refresh, and a surplus release is ignored.
void CBackdrop::Hold(int32_t flag) {
  if (flag != 0) {
    ++hold_count_;
  } else if (hold_count_ > 0) {
    --hold_count_;
  }
}
int32_t CBackdrop::IsDirtySuppressed() const { return suppress_count_ > 0 ? 1 : 0; }
// Counted like Hold, but InvalidateRect discards what arrives meanwhile, so whoever suppresses has
// to invalidate the affected area afterwards.
void CBackdrop::SuppressDirty(int32_t flag) {
  if (flag != 0) {
    ++suppress_count_;
  } else if (suppress_count_ > 0) {
    --suppress_count_;
  }
}
int32_t CBackdrop::GetRefreshCount() const { return refresh_count_; }
void CBackdrop::OnMinMaxQuery() {}
void CBackdrop::OnWindowDestroyed() {}

void CBackdrop::SetFocusChain(CWidget* child, CWidget* focus, int32_t notify) {
  // A hidden or inactive backdrop keeps its focus exactly as it was.
  if (!visible_ || !active_) return;
  focused_child_ = child;
  if (focus == focus_widget_) return;
  CWidget* const previous = focus_widget_;
  // Stored before the messages go out, so a handler that asks for the focus widget already sees
  // the new one. The loss is sent whatever notify says; only the gain depends on it.
  focus_widget_ = focus;
  if (vCAppServices* app = GetAppServices()) {
    app->SendAppMessage(kFocusLost, previous, 0, 0);
    if (notify) app->SendAppMessage(kFocusGained, focus, 0, 0);
  }
}

void CBackdrop::ForgetWidget(CWidget* widget) {
  ForgetOwnWidget(widget);
  for (int32_t i = 0; i < live_backdrops.count; ++i) {
    if (live_backdrops.data[i] != this) live_backdrops.data[i]->ForgetOwnWidget(widget);
  }
}

// Tests descendants as well, because removing a container takes its whole subtree along and a
// pointer to something inside it would dangle. No focus message is sent.
void CBackdrop::ForgetOwnWidget(CWidget* widget) {
  if (focus_widget_ != nullptr && (focus_widget_ == widget || focus_widget_->IsDescendantOf(widget))) {
    focus_widget_ = nullptr;
  }
  if (hover_widget_ != nullptr && (hover_widget_ == widget || hover_widget_->IsDescendantOf(widget))) {
    hover_widget_ = nullptr;
  }
  if (foreign_hover_widget_ != nullptr &&
      (foreign_hover_widget_ == widget || foreign_hover_widget_->IsDescendantOf(widget))) {
    foreign_hover_widget_ = nullptr;
  }
}

void CBackdrop::PushModal(CWidget* widget) {
  if (widget == nullptr) return;
  // The flag is read back by DispatchHeartbeat: 0 confines heartbeats to this widget while it is
  // on top, and 1 lets them run through the whole tree.
  widget->SetModal(0);
  modal_stack.Add(widget);
}

void CBackdrop::PushModalKeepHeartbeat(CWidget* widget) {
  if (widget == nullptr) return;
  widget->SetModal(1);
  modal_stack.Add(widget);
}

int32_t CBackdrop::PopModal() {
  if (modal_stack.count == 0) return 0;
  modal_stack.RemoveAt(modal_stack.count - 1);
  if (modal_stack.count == 0) modal_stack.Free();
  // The depth is read after the removal, so 0 is returned both for popping the last entry and for
  // an empty stack.
  return modal_stack.count;
}

// ---- input: capture, then the modal stack, then the tree ----

Point CBackdrop::PointForModal(CWidget* top, Point point) const {
  LocalToScreen(&point);
  // The detour through screen coordinates is needed because the modal widget may live in another
  // window. With this client origin at (200, 100), point (30, 40) is screen (230, 140); if the
  // parent's origin is at screen (210, 120), the modal widget receives (20, 20).
  CWidget* const frame_of = top->GetParent() != nullptr ? top->GetParent() : top;
  frame_of->ScreenToLocal(&point);
  return point;
}

namespace {

enum ModalKind { kMove, kLeftDown, kLeftUp, kMiddleDown, kMiddleUp, kRightDown, kRightUp };

// Lets ModalPointer and ModalPress share one conversion and one call for all button kinds; an
// unknown kind counts as unhandled.
int32_t CallDispatch(CWidget* widget, int32_t kind, CWidget** out, Point point) {
  switch (kind) {
    case kMove: return widget->DispatchMouseMove(out, point);
    case kLeftDown: return widget->DispatchLeftDown(out, point);
    case kLeftUp: return widget->DispatchLeftUp(out, point);
    case kMiddleDown: return widget->DispatchMiddleDown(out, point);
    case kMiddleUp: return widget->DispatchMiddleUp(out, point);
    case kRightDown: return widget->DispatchRightDown(out, point);
    case kRightUp: return widget->DispatchRightUp(out, point);
    default: return 0;
  }
}

// The capture counts only while its widget has a drag handler.
DragHandler CapturingDragHandler(CWidget** widget, void** context) {
  *widget = GetDragCaptureWidget();
  if (*widget == nullptr) return nullptr;
  *context = (*widget)->GetHandlerContext(kEventDrag);
  // A null result, for a widget without a drag handler, makes the callers go on as if nothing were
  // captured.
  return reinterpret_cast<DragHandler>((*widget)->GetHandlerFunction(kEventDrag));
}

}  // namespace

// Needs a modal stack that is not empty, since top is used unchecked; callers test TopModalWidget
// first. The same holds for ModalPress.
int32_t CBackdrop::ModalPointer(int32_t kind, CWidget** out, Point point) {
  CWidget* const top = TopModalWidget();
  return CallDispatch(top, kind, out, PointForModal(top, point));
}

int32_t CBackdrop::ModalPress(int32_t kind, CWidget** out, Point point) {
  CWidget* const top = TopModalWidget();
  const Point converted = PointForModal(top, point);
  const int32_t handled = CallDispatch(top, kind, out, converted);
  // A widget reported through out counts as taken even when the result is 0. The caller therefore
  // has to pass out pointing at null, or a leftover value would hold back the outside message.
  if (handled != 0 || *out != nullptr) return handled;
  const uint32_t message = kind == kLeftDown     ? kPressedOutsideLeft
                           : kind == kMiddleDown ? kPressedOutsideMiddle
                                                 : kPressedOutsideRight;
  // Sent to the same widget that was asked, with the point in the coordinates its dispatch
  // received and this backdrop as the source.
  return top->DispatchMessage(message, this, converted.x, converted.y);
}

int32_t CBackdrop::DispatchMessage(uint32_t message, CWidget* source, int32_t low, int32_t high) {
  if (CWidget* top = TopModalWidget()) return top->DispatchMessage(message, source, low, high);
  return CWidget::DispatchMessage(message, source, low, high);
}

int32_t CBackdrop::DispatchKeyDown(CWidget** out, int32_t key) {
  if (CWidget* top = TopModalWidget()) return top->DispatchKeyDown(out, key);
  return CWidget::DispatchKeyDown(out, key);
}

int32_t CBackdrop::DispatchKeyUp(CWidget** out, int32_t key) {
  if (CWidget* top = TopModalWidget()) return top->DispatchKeyUp(out, key);
  return CWidget::DispatchKeyUp(out, key);
}

int32_t CBackdrop::DispatchTimer(CWidget** out, int32_t value) {
  if (CWidget* top = TopModalWidget()) return top->DispatchTimer(out, value);
  return CWidget::DispatchTimer(out, value);
}

int32_t CBackdrop::DispatchHeartbeat() {
  CWidget* const top = TopModalWidget();
  // Only a widget pushed with PushModal keeps the heartbeat to itself; for one pushed with
  // PushModalKeepHeartbeat the backdrop's own tree gets it.
  if (top != nullptr && top->IsModal() == 0) return top->DispatchHeartbeat();
  return CWidget::DispatchHeartbeat();
}

int32_t CBackdrop::DispatchMouseMove(CWidget** out, Point point) {
  CWidget* capturing = nullptr;
  void* context = nullptr;
  // The capture comes before the modal stack, so a drag goes on receiving moves wherever the
  // pointer is.
  if (DragHandler drag = CapturingDragHandler(&capturing, &context)) {
    Point local = point;
    LocalToScreen(&local);
    capturing->ScreenToLocal(&local);
    // The last argument tells the handler what happened: 1 for a move here, 2 for the release in
    // DispatchLeftUp.
    return drag(context, capturing, out, local, 1);
  }
  if (TopModalWidget() != nullptr) return ModalPointer(kMove, out, point);
  return CWidget::DispatchMouseMove(out, point);
}

int32_t CBackdrop::DispatchLeftUp(CWidget** out, Point point) {
  CWidget* capturing = nullptr;
  void* context = nullptr;
  if (DragHandler drag = CapturingDragHandler(&capturing, &context)) {
    Point local = point;
    capturing->RootToLocal(&local);
    const int32_t handled = drag(context, capturing, out, local, 2);
    // Cleared only after the handler has run, so during the release the widget is still the
    // capturing one.
    SetDragCaptureWidget(nullptr);
    return handled;
  }
  // Also drops a capture whose widget has no drag handler; the release then takes the normal
  // route.
  SetDragCaptureWidget(nullptr);
  if (TopModalWidget() != nullptr) return ModalPointer(kLeftUp, out, point);
  return CWidget::DispatchLeftUp(out, point);
}

int32_t CBackdrop::DispatchLeftDown(CWidget** out, Point point) {
  // A release the window never saw still ends the drag it belonged to.
  const int32_t lost = CBackdrop::DispatchLeftUp(out, point);
  // When the release was handled, the press itself goes no further.
  if (lost != 0) return lost;
  SetDragCaptureWidget(nullptr);
  if (TopModalWidget() != nullptr) return ModalPress(kLeftDown, out, point);
  return CWidget::DispatchLeftDown(out, point);
}

int32_t CBackdrop::DispatchMiddleDown(CWidget** out, Point point) {
  if (TopModalWidget() != nullptr) return ModalPress(kMiddleDown, out, point);
  return CWidget::DispatchMiddleDown(out, point);
}

int32_t CBackdrop::DispatchMiddleUp(CWidget** out, Point point) {
  if (TopModalWidget() != nullptr) return ModalPointer(kMiddleUp, out, point);
  return CWidget::DispatchMiddleUp(out, point);
}

int32_t CBackdrop::DispatchRightDown(CWidget** out, Point point) {
  if (TopModalWidget() != nullptr) return ModalPress(kRightDown, out, point);
  return CWidget::DispatchRightDown(out, point);
}

int32_t CBackdrop::DispatchRightUp(CWidget** out, Point point) {
  if (TopModalWidget() != nullptr) return ModalPointer(kRightUp, out, point);
  return CWidget::DispatchRightUp(out, point);
}

int32_t CBackdrop::DispatchWheel(CWidget** out, int32_t horizontal, int32_t vertical, Point point) {
  // Wheel and gesture points are converted like presses, but one the modal widget does not take
  // produces no outside message.
  if (CWidget* top = TopModalWidget()) return top->DispatchWheel(out, horizontal, vertical, PointForModal(top, point));
  return CWidget::DispatchWheel(out, horizontal, vertical, point);
}

int32_t CBackdrop::DispatchGesture(CWidget** out, Point point, const GestureRecord* gesture, int32_t phase) {
  if (CWidget* top = TopModalWidget()) return top->DispatchGesture(out, PointForModal(top, point), gesture, phase);
  return CWidget::DispatchGesture(out, point, gesture, phase);
}

// ---- cursors ----

ResultCode CBackdrop::AddCursor(CWidget* cursor, Point hotspot) {
  if (cursor == nullptr) return kResultBadParameter;
  // Marks the widget as owned by the list: SetCursorWidget leaves it alive when another cursor is
  // chosen, and the destructor deletes it.
  cursor->SetPooled(1);
  return cursors_.Add({cursor, hotspot});
}

// With duplicate names the entry added first wins; SetCursorById treats equal ids the same way.
ResultCode CBackdrop::SetCursorByName(const vCString& name) {
  for (int32_t i = 0; i < cursors_.count; ++i) {
    if (cursors_.data[i].widget->GetName() == name) return SetCursorByIndex(i);
  }
  return kResultBadParameter;
}

ResultCode CBackdrop::SetCursorById(int32_t id) {
  for (int32_t i = 0; i < cursors_.count; ++i) {
    if (cursors_.data[i].widget->GetResourceId() == id) return SetCursorByIndex(i);
  }
  return kResultBadParameter;
}

ResultCode CBackdrop::SetCursorByIndex(int32_t index) {
  if (index < 0 || index >= cursors_.count) return kResultBadParameter;
  SetCursorWidget(cursors_.data[index].widget, cursors_.data[index].hotspot);
  return kResultSuccess;
}

void CBackdrop::SetCursorWidget(CWidget* cursor, Point hotspot) {
  if (cursor_widget_ != nullptr) {
    if (cursor_widget_->IsVisible()) {
      // Marks the place the old cursor occupied, so the next Refresh paints it away.
      cursor_widget_->InvalidateExtent(0);
    } else {
      // A hidden pooled cursor comes back visible the next time it is chosen.
      cursor_widget_->SetVisible(1, 0);
    }
    // Chosen again (a new hotspot), the own cursor stays.
    if (!cursor_widget_->IsPooled() && cursor_widget_ != cursor) delete cursor_widget_;
    cursor_widget_ = nullptr;
  }
  CAppBase* const app = GetApp();
  if (cursor != nullptr) {
    if (app != nullptr) app->HideSystemCursor();
    cursor_widget_ = cursor;
    cursor->SetParent(this);
    // Widget and hotspot must both be stored before UpdateCursorPosition, which reads them to
    // place the cursor.
    cursor_hotspot_ = hotspot;
    cursor->InvalidateExtent(0);
    UpdateCursorPosition();
  } else if (app != nullptr) {
    app->ShowSystemCursor();
  }
}

void CBackdrop::UpdateCursorPosition() {
  if (window_ == nullptr || cursor_widget_ == nullptr) return;
  CAppWin* const app = dynamic_cast<CAppWin*>(GetApp());
  Point point{0, 0};
  if (app != nullptr) point = app->GetCursorPosition();
  ScreenToLocal(&point);
  // The hotspot is the cursor's own point that lies under the pointer: with the pointer at local
  // (100, 50) and a hotspot of (4, 4), the widget goes to (96, 46).
  cursor_widget_->SetPosition(point.x - cursor_hotspot_.x, point.y - cursor_hotspot_.y, 1);
}

// Acts on the custom cursor while there is one and leaves it chosen, so ShowCursor can bring the
// same widget back; otherwise the system cursor is switched.
void CBackdrop::HideCursor() {
  if (cursor_widget_ != nullptr) {
    cursor_widget_->SetVisible(0, 1);
  } else if (CAppBase* app = GetApp()) {
    app->HideSystemCursor();
  }
}

void CBackdrop::ShowCursor() {
  if (cursor_widget_ != nullptr) {
    cursor_widget_->SetVisible(1, 1);
  } else if (CAppBase* app = GetApp()) {
    app->ShowSystemCursor();
  }
}

int32_t CBackdrop::IsCursorShown() {
  if (cursor_widget_ != nullptr) return cursor_widget_->IsVisible();
  CAppBase* const app = GetApp();
  // Without an application object the system cursor is taken to be visible.
  return app != nullptr ? app->IsSystemCursorVisible() : 1;
}

CWidget* CBackdrop::GetCursorWidget() const { return cursor_widget_; }
int32_t CBackdrop::GetBackdropFlag() const { return backdrop_flag_; }
void CBackdrop::SetBackdropFlag(int32_t value) { backdrop_flag_ = value; }
int32_t CBackdrop::GetCursorCount() const { return cursors_.count; }
CWidget* CBackdrop::GetCursor(int32_t index) const {
  return index >= 0 && index < cursors_.count ? cursors_.data[index].widget : nullptr;
}

// ---- heartbeat and hover ----

void CBackdrop::SendHeartbeat() { DispatchHeartbeat(); }

// Switching in either direction drops the earlier finds, so no widget found before stays recorded
// once tracking is off.
void CBackdrop::SetHoverTracking(int32_t flag) {
  hover_tracking_ = flag;
  hover_widget_ = nullptr;
  foreign_hover_widget_ = nullptr;
}

int32_t CBackdrop::IsHoverTracking() const { return hover_tracking_; }
CWidget* CBackdrop::GetHoverWidget() const { return hover_widget_; }
CWidget* CBackdrop::GetForeignHoverWidget() const { return foreign_hover_widget_; }

namespace {

bool ProgramIsActive() {
  const CAppWin* app = dynamic_cast<const CAppWin*>(GetApp());
  return GetMainWindow() != nullptr && app != nullptr && app->IsAppActive() != 0;
}

}  // namespace

CWidget* CBackdrop::GetActiveHoverWidget() const { return ProgramIsActive() ? hover_widget_ : nullptr; }
CWidget* CBackdrop::GetActiveForeignHoverWidget() const {
  return ProgramIsActive() ? foreign_hover_widget_ : nullptr;
}

void CBackdrop::UpdateHover() {
  if (!hover_tracking_) return;
  // Cleared before the search, so a miss leaves null and not the previous find.
  hover_widget_ = nullptr;
  foreign_hover_widget_ = nullptr;
  CAppWin* const app = dynamic_cast<CAppWin*>(GetApp());
  Point point{0, 0};
  if (app != nullptr) point = app->GetCursorPosition();
  ScreenToLocal(&point);
  if (CWidget* top = TopModalWidget()) {
    if (top->GetParent() != nullptr) top->GetParent()->RootToLocal(&point);
    top->FindDeepestAt(&hover_widget_, point);
  } else {
    FindDeepestAt(&hover_widget_, point);
  }
  CWindowBase* const main = GetMainWindow();
  if (hover_widget_ != nullptr && main != nullptr && main->GetBackdrop() != this && main->GetBackdrop() != nullptr) {
    // Only an actual find is passed on, and only from a backdrop other than the main one. A miss
    // here leaves the main backdrop's value alone until its own UpdateHover, ClearHover or
    // ForgetWidget resets it.
    main->GetBackdrop()->foreign_hover_widget_ = hover_widget_;
  }
}

HoldBackdrop::HoldBackdrop(CBackdrop* backdrop) : backdrop_(backdrop) {
  if (backdrop_ != nullptr) backdrop_->Hold(1);
}

HoldBackdrop::~HoldBackdrop() { ReleaseBackdropHold(); }

// Clearing the pointer makes a second call harmless, so an early release is not repeated by the
// destructor. The backdrop has to outlive the holder unless it was released before.
void HoldBackdrop::ReleaseBackdropHold() {
  if (backdrop_ != nullptr) backdrop_->Hold(0);
  backdrop_ = nullptr;
}
