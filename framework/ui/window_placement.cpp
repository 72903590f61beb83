/*
 * Finds monitor rectangles, computes window positions from them and moves a window along with the
 * mouse. The monitor queries go from a window or point to a monitor index and on to a rectangle,
 * with fallbacks on the way. The CWindowBase methods form two families: one clamps an explicit
 * size to PlacementArea, the other lets ComputePlacement turn flags, a size and a point into a
 * rectangle that ApplyPlacement carries out. Both end in MoveWindowTo, which places the client
 * area. They share the stored width_ and height_, which MoveTo reuses, and the flag family also
 * keeps maximised_, which SetWholeMonitor reads later.
 */
#include "framework/ui/window_placement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/ui/app_base.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"
#include "platform/input_state.h"
#include "platform/monitors.h"
#include "platform/windows.h"

namespace {

// Swaps crossed edges, so that Width() and Height() of the result are not negative.
Rect Normalised(const plat::WindowRect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Halves to the even neighbour, from a single-precision product.
int32_t RoundEven(float value) { return static_cast<int32_t>(std::nearbyint(value)); }

// The main window may be missing too, so the result can still be null and callers have to check
// it.
const CWindowBase* OrMain(const CWindowBase* window) { return window != nullptr ? window : GetMainWindow(); }

// The answer -2 means there was no window or no native handle to ask about. GetMonitorRect tells
// it apart from an index that is merely not in the list.
int32_t MonitorOf(const CWindowBase* window) {
  window = OrMain(window);
  if (window == nullptr || window->GetWindowHandle() == nullptr) return -2;
  return plat::MonitorOfWindow(window->GetWindowHandle());
}

// The list is asked afresh on the desktop, so a monitor unplugged between
// the two questions is no monitor.
bool MonitorInfoAt(int32_t index, plat::MonitorInfo* out) {
  // Takes in the -2 of MonitorOf. On a false return *out is left as it was.
  if (index < 0) return false;
  const std::vector<plat::MonitorInfo> monitors = plat::Monitors();
  if (static_cast<size_t>(index) >= monitors.size()) return false;
  *out = monitors[static_cast<size_t>(index)];
  return true;
}

}  // namespace

void GetMonitorWorkArea(Rect* out, const CWindowBase* window) {
  // A window without a handle and a monitor gone from the list both end at the system work area;
  // here the two cases need no distinction.
  plat::MonitorInfo info;
  *out = Normalised(MonitorInfoAt(MonitorOf(window), &info) ? info.work : plat::SystemWorkArea());
}

void GetMonitorRect(Rect* out, const CWindowBase* window) {
  const int32_t monitor = MonitorOf(window);
  plat::MonitorInfo info;
  // Without a window the answer is the primary screen, while a monitor that vanished after the
  // lookup gives the system work area instead.
  if (monitor == -2) {
    *out = Normalised(plat::PrimaryScreenRect());
  } else if (!MonitorInfoAt(monitor, &info)) {
    *out = Normalised(plat::SystemWorkArea());
  } else {
    *out = Normalised(info.whole);
  }
}

void GetMonitorWorkAreaAt(Rect* out, int32_t x, int32_t y, int32_t whole) {
  plat::MonitorInfo info;
  // The empty rectangle is the sign of a miss: ComputePlacement tests for a zero width or height
  // and then picks another monitor.
  if (!MonitorInfoAt(plat::MonitorAtPoint(x, y), &info)) {
    *out = {};
    return;
  }
  *out = Normalised(whole != 0 ? info.whole : info.work);
}

void GetVirtualScreenRect(Rect* out) { *out = Normalised(plat::VirtualScreenRect()); }

namespace {

// The address is that of a local in DragWindowWithMouse, so it is good only during the call; a
// receiver that wants the rectangle later must copy it. Changes written into it do not steer the
// drag, since each move is computed from the starting rectangle.
int32_t SendDrag(CAppBase* app, uint32_t message, CBackdrop* backdrop, Rect* rect) {
  const int64_t address = static_cast<int64_t>(reinterpret_cast<intptr_t>(rect));
  return app->SendToUIManager(message, backdrop, ParamLow(address), ParamHigh(address));
}

}  // namespace

int32_t DragWindowWithMouse(void*, CWidget* widget, CWidget** out, Point point) {
  CAppWin* const app = dynamic_cast<CAppWin*>(GetApp());
  if (app == nullptr || widget == nullptr) return 0;
  // The drag starts where the press was (the widget's own point), not where
  // the pointer is by now: a busy program takes the press late, with the
  // pointer already on its way.
  Point start = point;
  widget->LocalToScreen(&start);
  CBackdrop* const backdrop = dynamic_cast<CBackdrop*>(widget->GetRootBackdrop());
  CWindowBase* const window = backdrop != nullptr ? backdrop->GetWindow() : nullptr;
  if (window == nullptr) return 0;
  // Kept unchanged for the whole drag. Each position is this rectangle plus the total offset from
  // the press, so errors of single steps cannot add up.
  const Rect begun = window->GetClientScreenRect();
  Rect r = begun;
  if (const int32_t answer = SendDrag(app, kWindowDragBegins, backdrop, &r)) return answer;
  Point last = start;
  auto follow = [&](Point now) -> int32_t {
    // A pointer at rest sends no message. As last begins at start, a press without movement gives
    // only the begin and end messages.
    if (now == last) return 0;
    const int32_t dx = now.x - start.x;
    const int32_t dy = now.y - start.y;
    // With a press at (205, 105), a pointer at (235, 125) and a start of (200, 100, 300, 180), the
    // offset is (30, 20) and the result (230, 120, 330, 200).
    r = {begun.left + dx, begun.top + dy, begun.right + dx, begun.bottom + dy};
    // MoveTo places the outer rectangle; the client area is what follows
    // the cursor, so a framed window does not jump by its frame.
    const plat::WindowFrame frame = plat::FrameExtents(window->GetWindowHandle());
    (void)window->MoveTo(r.left - frame.left, r.top - frame.top, 1);
    last = now;
    return SendDrag(app, kWindowDragMoved, backdrop, &r);
  };
  while (app->IsAnyButtonHeld() != 0) {
    // The answer is checked on every step, so a refusal leaves the window at its latest position
    // and sends no end message.
    if (const int32_t answer = follow(app->GetCursorPosition())) return answer;
    (void)app->YieldToMessages(1);
  }
  // A program busy with a step can see the button up before it sees the
  // pointer's last moves: the window ends where the button came up, as the
  // window system saw it. Not under the pointer, which may be on its way to
  // the next click by now; not at the up message's point either, which is of
  // the window as it stood then.
  int32_t up_x = 0;
  int32_t up_y = 0;
  if (plat::LastButtonReleasePoint(plat::kVirtualKeyLeftButton, &up_x, &up_y)) {
    if (const int32_t answer = follow({up_x, up_y})) return answer;
  }
  // Read back from the window, so the end message tells where it really stands and not where the
  // last move asked it to go.
  r = window->GetClientScreenRect();
  if (const int32_t answer = SendDrag(app, kWindowDragEnded, backdrop, &r)) return answer;
  // Written only when the drag runs to its end; each earlier return leaves *out untouched.
  if (out != nullptr) *out = widget;
  return 0;
}

// ---- the rectangle family ----

Rect CWindowBase::PlacementArea() const {
  // Passing null below asks for the main window's monitor, even when this window stands on another
  // one.
  Rect area;
  if (backdrop_ != nullptr && backdrop_->GetFullMonitor() != 0) {
    GetMonitorRect(&area, nullptr);
  } else {
    GetMonitorWorkArea(&area, nullptr);
  }
  return area;
}

// The system places the client area; the window manager's frame lies around it.
ResultCode CWindowBase::MoveWindowTo(int32_t x, int32_t y, int32_t width, int32_t height, int32_t repaint) {
  // The repaint request comes only after the platform has accepted the rectangle.
  if (!plat::SetClientRect(window_handle_, {x, y, x + width, y + height})) return kResultBadParameter;
  if (repaint != 0) plat::InvalidateNativeWindow(window_handle_);
  return kResultSuccess;
}

ResultCode CWindowBase::SetPlacement(int32_t x, int32_t y, int32_t width, int32_t height, int32_t repaint) {
  const Rect area = PlacementArea();
  // Refused before the stored size or the style is touched.
  if (width <= 0 || height <= 0) return kResultGenericFailure;
  width_ = std::min(width, area.Width());
  height_ = std::min(height, area.Height());
  plat::WindowStyle style = plat::GetWindowStyle(window_handle_);
  // Both directions must reach the area. In an area of 1000 x 800, a request for 5000 x 700 is cut
  // to 1000 x 700 and keeps its caption rule and its position.
  if (width_ == area.Width() && height_ == area.Height()) {
    style.caption = false;
    plat::SetWindowStyle(window_handle_, style);
    (void)MoveWindowTo(0, 0, area.Width(), area.Height(), repaint);
    return kResultSuccess;
  }
  // A window without a backdrop counts as having the standard frame.
  style.caption = backdrop_ == nullptr || backdrop_->GetStandardFrame() != 0;
  plat::SetWindowStyle(window_handle_, style);
  return MoveWindowTo(x, y, width_, height_, repaint);
}

ResultCode CWindowBase::CentreWithSize(int32_t width, int32_t height, int32_t repaint) {
  const Rect area = PlacementArea();
  // Each half is truncated by itself: 301 in a width of 1000 gives 500 - 150 = 350, where Centre
  // would compute 699 / 2 = 349.
  return SetPlacement(area.Width() / 2 - width / 2, area.Height() / 2 - height / 2, width, height, repaint);
}

ResultCode CWindowBase::CentreWithFraction(float fraction_x, float fraction_y, int32_t repaint) {
  const Rect area = PlacementArea();
  // The casts cut off the fraction, unlike the flag family, which rounds with RoundEven.
  return CentreWithSize(static_cast<int32_t>(static_cast<float>(area.Width()) * fraction_x),
                        static_cast<int32_t>(static_cast<float>(area.Height()) * fraction_y), repaint);
}

ResultCode CWindowBase::Centre(int32_t repaint) {
  const Rect area = PlacementArea();
  // Goes through MoveTo, so the corner computed here is that of the outer rectangle;
  // CentreWithSize places the client area's corner instead.
  return MoveTo((area.Width() - width_) / 2, (area.Height() - height_) / 2, repaint);
}

// The position is the outer rectangle's: the client area lies inside the
// window manager's frame.
ResultCode CWindowBase::MoveTo(int32_t x, int32_t y, int32_t repaint) {
  const plat::WindowFrame frame = plat::FrameExtents(window_handle_);
  // The client area takes the stored width_ and height_, not the size it has on screen. These must
  // be right before a move or a drag, or the window changes size with it.
  return MoveWindowTo(x + frame.left, y + frame.top, width_, height_, repaint);
}

ResultCode CWindowBase::MoveToFraction(float fraction_x, float fraction_y, int32_t repaint) {
  if (fraction_x < 0.0f || fraction_y < 0.0f || (fraction_x > 1.0f && fraction_y > 1.0f)) return kResultBadParameter;
  const Rect area = PlacementArea();
  return MoveTo(static_cast<int32_t>(static_cast<float>(area.Width()) * fraction_x),
                static_cast<int32_t>(static_cast<float>(area.Height()) * fraction_y), repaint);
}

// ---- the flag family ----

Rect CWindowBase::ComputePlacement(int32_t flags, float a, float b, const PlacementPoint* point) {
  // Set afresh on each call, and raised again below when the size turns out to cover the area.
  // ApplyPlacement depends on this side effect.
  maximised_ = (flags & kPlaceFill) != 0 ? 1 : 0;
  // One centring flag is enough to drop the point for both directions; the other direction then
  // takes the backdrop's own position.
  if ((flags & (kPlaceCentreX | kPlaceCentreY)) != 0) point = nullptr;
  Rect area;
  if (maximised_ == 0) {
    if (point != nullptr) {
      // The point picks the monitor by its raw value, even if it holds fractions: (0.5, 0.25)
      // rounds to (0, 0) and selects the monitor there.
      GetMonitorWorkAreaAt(&area, RoundEven(point->x), RoundEven(point->y), 0);
      if (area.Width() == 0 || area.Height() == 0) GetMonitorWorkArea(&area, nullptr);
    } else {
      GetMonitorWorkArea(&area, this);
    }
  } else if (point != nullptr) {
    // whole_monitor_ counts only for a filling window; the branch above uses the work area
    // whatever its value.
    GetMonitorWorkAreaAt(&area, RoundEven(point->x), RoundEven(point->y), whole_monitor_);
    if (area.Width() == 0 || area.Height() == 0) {
      if (whole_monitor_ != 0) {
        GetMonitorRect(&area, nullptr);
      } else {
        GetMonitorWorkArea(&area, nullptr);
      }
    }
  } else if (whole_monitor_ != 0) {
    GetMonitorRect(&area, this);
  } else {
    GetMonitorWorkArea(&area, this);
  }
  if (maximised_ != 0) return area;

  const int32_t area_w = area.Width();
  const int32_t area_h = area.Height();
  int32_t w;
  int32_t h;
  // Both values must lie above -1 to count as a size. Otherwise the stored size is used, clamped
  // to the area.
  if (a > -1.0f && b > -1.0f) {
    if ((flags & kPlaceSizeFraction) != 0) {
      w = RoundEven(static_cast<float>(area_w) * std::clamp(a, 0.0f, 1.0f));
      h = RoundEven(static_cast<float>(area_h) * std::clamp(b, 0.0f, 1.0f));
    } else {
      w = std::min(RoundEven(a), area_w);
      h = std::min(RoundEven(b), area_h);
    }
  } else if (area_w < 1 && area_h < 1) {
    maximised_ = 1;
    return area;
  } else {
    w = std::min(width_, area_w);
    h = std::min(height_, area_h);
  }
  // A size that covers the area in one direction only is clamped and stays an ordinary window.
  if (w >= area_w && h >= area_h) {
    maximised_ = 1;
    return area;
  }

  // Stays (0, 0) when there is no backdrop to ask.
  Point own{0, 0};
  if (point == nullptr && backdrop_ != nullptr) backdrop_->LocalToScreen(&own);
  int32_t x;
  int32_t y;
  if ((flags & kPlaceCentreX) != 0) {
    // In the area (1000, 30, 2000, 600) a size of 200 x 100 gives x = 1000 + 500 - 100 = 1400 and,
    // below, y = 30 + 285 - 50 = 265.
    x = area.left + area_w / 2 - w / 2;
  } else if (point == nullptr) {
    x = own.x;
  } else if ((flags & kPlacePointFraction) != 0) {
    x = area.left + RoundEven(static_cast<float>(area_w) * point->x);
  } else {
    x = RoundEven(point->x);
  }
  if ((flags & kPlaceCentreY) != 0) {
    y = area.top + area_h / 2 - h / 2;
  } else if (point == nullptr) {
    y = own.y;
  } else if ((flags & kPlacePointFraction) != 0) {
    y = area.top + RoundEven(static_cast<float>(area_h) * point->y);
  } else {
    y = RoundEven(point->y);
  }
  return {x, y, x + w, y + h};
}

ResultCode CWindowBase::ApplyPlacement(int32_t flags, float a, float b, const PlacementPoint* point,
                                       int32_t repaint) {
  // Has to come first, because it decides maximised_, which selects the style.
  const Rect rect = ComputePlacement(flags, a, b, point);
  width_ = rect.Width();
  height_ = rect.Height();
  plat::WindowStyle style;
  if (maximised_ != 0) {
    style = {false, false, true};
    plat::SetWindowStyle(window_handle_, style);
    (void)MoveWindowTo(rect.left, rect.top, width_, height_, repaint);
  } else {
    const bool framed = backdrop_ == nullptr || backdrop_->GetStandardFrame() != 0;
    // A resizable border needs the standard frame as well; resizable_ alone has no effect.
    style = {framed, framed && resizable_ != 0, false};
    plat::SetWindowStyle(window_handle_, style);
    const ResultCode moved = MoveWindowTo(rect.left, rect.top, width_, height_, repaint);
    // Leaves before Resize, so a refused move does not resize the widget tree.
    if (moved != kResultSuccess) return moved;
  }
  Resize(width_, height_);
  return kResultSuccess;
}

void CWindowBase::SetWholeMonitor(int32_t flag, int32_t repaint) {
  if (flag == whole_monitor_) return;
  // Stored before the hook and the refill, since ComputePlacement reads it to choose between the
  // whole monitor and the work area.
  whole_monitor_ = flag;
  OnWholeMonitorChanged(flag, repaint);
  if (maximised_ != 0) (void)ApplyPlacement(kPlaceFill, -1.0f, -1.0f, nullptr, 1);
}

// Does nothing by itself; a derived window overrides it to react before a filling window is placed
// again.
void CWindowBase::OnWholeMonitorChanged(int32_t, int32_t) {}
