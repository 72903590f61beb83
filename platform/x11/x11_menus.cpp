/*
 * Runs a pop-up menu as a modal loop over its own X windows. TrackXMenu builds a MenuLoop on the
 * stack, whose Run opens the root level, grabs pointer and keyboard, and then handles events until
 * something is chosen or the menu is dismissed. The open levels form a stack, root first, and
 * input works on it by hit-testing screen coordinates or by acting on the deepest level. Pictures
 * are painted into memory and sent to a window once its Expose event has come. The destructor
 * releases the grabs and windows on every way out.
 */
#include "platform/x11/x11_menus.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>

#include <vector>

#include "platform/events_internal.h"
#include "platform/menu_drawing.h"
#include "platform/monitors.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_windows.h"

namespace plat::x11 {
namespace {

// A server where another program holds the pointer (a window manager
// finishing the click that opened the menu) is asked again for a while.
constexpr int32_t kGrabAttempts = 40;
// 5 ms. With a pause after each of the 40 failed attempts, Grab gives up after about 200 ms.
constexpr long kGrabPauseNanoseconds = 5 * 1000 * 1000;
// The loop looks at the connection's health this often while nothing comes.
constexpr int kIdleWakeMs = 100;

// One open menu window. The items and layout are taken once, when the level opens, and rect is in
// screen coordinates. A highlighted of -1 means no item; pixels holds the latest picture, so that
// an Expose can be answered without painting again.
struct Level {
  MenuHandle menu = nullptr;
  std::vector<MenuItem> items;
  MenuLayout layout;
  WindowRect rect;
  Window window = 0;
  int32_t highlighted = -1;
  bool shown = false;      // its first picture is on the screen
  bool announced = false;  // to the test's callback
  std::vector<uint32_t> pixels;
};

// Right and bottom are outside: a rect from 10 to 20 holds 10 through 19, so rects that share an
// edge never both claim a point.
bool Contains(const WindowRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The monitor under the point, else the whole screen.
WindowRect ScreenAreaAt(Display* display, int32_t x, int32_t y) {
  const std::vector<MonitorInfo> monitors = Monitors();
  const int32_t at = MonitorAtPoint(x, y);
  if (at >= 0 && static_cast<size_t>(at) < monitors.size()) return monitors[static_cast<size_t>(at)].whole;
  const int screen = DefaultScreen(display);
  return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

// Serves a single menu from opening to closing. It owns the cursor, the windows and the grabs on
// the server, which is why it cannot be copied.
class MenuLoop {
 public:
  MenuLoop(Display* display, uint32_t flags) : display_(display), flags_(flags) {
    painter_ = GetMenuTextPainter();
    cursor_ = XCreateFontCursor(display_, XC_left_ptr);
  }
  // Also runs when Run returned kNotShown; ungrabbing without holding a grab has no effect in X.
  // The windows go before the cursor they use.
  ~MenuLoop() {
    XUngrabKeyboard(display_, CurrentTime);
    XUngrabPointer(display_, CurrentTime);
    while (!levels_.empty()) CloseDeepest();
    if (cursor_ != 0) XFreeCursor(display_, cursor_);
    // Done before the program goes on, so that what it does next (or
    // another program) finds the pointer and the keyboard free.
    XSync(display_, False);
  }
  MenuLoop(const MenuLoop&) = delete;
  MenuLoop& operator=(const MenuLoop&) = delete;

  MenuTrackResult Run(MenuHandle menu, int32_t x, int32_t y, MenuChoice* out) {
    // The window must exist and be mapped before Grab, which takes the root level's window as the
    // grab window.
    if (!Open(menu, nullptr, x, y)) return MenuTrackResult::kNotShown;
    if (!Grab()) return MenuTrackResult::kNotShown;
    while (!done_) {
      XEvent event;
      // XCheckIfEvent does not block and leaves events that fail the test in the queue. done_ is
      // tested first, so that no further event is taken out once the menu has ended.
      while (!done_ && XCheckIfEvent(display_, &event, IsMenuEvent, reinterpret_cast<XPointer>(this)))
        Handle(event);
      if (done_) break;
      // What the callback did is read already: look again before waiting.
      if (AnnounceShownLevels()) continue;
      // The session ends: the menu closes without a choice, so that the
      // program goes back to its queue, keeps the painting and ends.
      if (ConnectionLost() || detail::IsSessionEndNoted()) break;
      // The program's windows under the menu are drawn again meanwhile.
      detail::DispatchModalPaints();
      // Requests still in Xlib's buffer would otherwise wait there during the poll. Events that
      // Xlib has already read do not make the socket readable, so the timeout also bounds how long
      // one of those can wait.
      XFlush(display_);
      pollfd watched{ConnectionNumber(display_), POLLIN, 0};
      (void)poll(&watched, 1, kIdleWakeMs);
    }
    // Every end without a choice comes here, a lost connection included; out is then left
    // untouched.
    if (!chosen_) return MenuTrackResult::kDismissed;
    if (out != nullptr) *out = choice_;
    return MenuTrackResult::kChosen;
  }

 private:
  // Xlib calls this while it searches its queue, so it must not call Xlib itself; it only compares
  // window ids.
  static Bool IsMenuEvent(Display*, XEvent* event, XPointer arg) {
    // An extension's event has no window where the core events have one.
    if (event->type == GenericEvent) return False;
    const auto* loop = reinterpret_cast<const MenuLoop*>(arg);
    for (const Level& level : loop->levels_) {
      if (level.window == event->xany.window) return True;
    }
    return False;
  }

  // A level for the menu, beside the parent's highlighted item or at the
  // point; false when it cannot be made.
  bool Open(MenuHandle menu, const Level* parent, int32_t x, int32_t y) {
    Level level;
    level.menu = menu;
    const int32_t count = GetMenuItemCount(menu);
    for (int32_t i = 0; i < count; ++i) {
      MenuItem item;
      if (GetMenuItem(menu, i, item)) level.items.push_back(item);
    }
    level.layout = LayOutMenu(level.items, painter_);
    // A sub-menu is looked up by its parent's left edge and the item's height; x is not used when
    // there is a parent.
    const WindowRect area =
        parent != nullptr ? ScreenAreaAt(display_, parent->rect.left, y) : ScreenAreaAt(display_, x, y);
    if (parent != nullptr) {
      level.rect = PlaceSubmenu(parent->rect, y, level.layout.width, level.layout.height, area);
    } else {
      level.rect = PlaceMenu(x, y, flags_, level.layout.width, level.layout.height, area);
    }
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes = {};
    // Keeps the window manager from intercepting the mapping. The window is thus viewable as soon
    // as the server handles the map request, which XGrabPointer requires.
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixel = WhitePixel(display_, screen);
    attributes.cursor = cursor_;
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask;
    level.window = XCreateWindow(display_, RootWindow(display_, screen), level.rect.left, level.rect.top,
                                 static_cast<unsigned>(level.layout.width),
                                 static_cast<unsigned>(level.layout.height), 0, CopyFromParent, InputOutput,
                                 CopyFromParent,
                                 CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWCursor | CWEventMask, &attributes);
    if (level.window == 0) return false;
    // What it is, for a compositing manager's effects.
    const Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    const Atom popup = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    // Xlib expects format 32 data as an array of longs, and Atom is an unsigned long, so its
    // address can be passed as it is.
    XChangeProperty(display_, level.window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&popup), 1);
    // Painted before mapping, so the picture is ready when the first Expose arrives.
    PaintMenu(level.layout, level.items, level.highlighted, painter_, level.pixels);
    XMapRaised(display_, level.window);
    XFlush(display_);
    // May move the other levels in memory: parent, and any reference into levels_, must not be
    // used after this.
    levels_.push_back(std::move(level));
    return true;
  }

  // Both grabs pass False for owner_events, so the server reports pointer and key events to the
  // root level's window even when the pointer is over a sub-menu. That is why the handlers find
  // the level from x_root and y_root and not from the event's window.
  bool Grab() {
    const Window top = levels_.front().window;
    for (int32_t attempt = 0; attempt < kGrabAttempts; ++attempt) {
      if (XGrabPointer(display_, top, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                       GrabModeAsync, None, cursor_, CurrentTime) == GrabSuccess) {
        if (XGrabKeyboard(display_, top, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess)
          return true;
        // Either both grabs are held or neither: the pointer is not kept while waiting for the
        // keyboard.
        XUngrabPointer(display_, CurrentTime);
      }
      const timespec pause{0, kGrabPauseNanoseconds};
      nanosleep(&pause, nullptr);
    }
    return false;
  }

  // The loop calls this only while a sub-menu is open, so the root level stays until the
  // destructor. Hover and Key rely on that when they compute levels_.size() - 1.
  void CloseDeepest() {
    XDestroyWindow(display_, levels_.back().window);
    levels_.pop_back();
  }
  // The level at depth itself stays: with three levels open, depth 0 closes two.
  void CloseBelow(size_t depth) {
    while (levels_.size() > depth + 1) CloseDeepest();
  }

  void Present(Level& level) {
    const WindowImage image{level.pixels.data(), level.layout.width, level.layout.height, level.layout.width};
    const WindowRect whole{0, 0, level.layout.width, level.layout.height};
    (void)PresentToXWindow(level.window, image, &whole, 1);
  }

  void Highlight(size_t depth, int32_t item) {
    Level& level = levels_[depth];
    // Spares a repaint for each pointer motion within one item.
    if (level.highlighted == item) return;
    level.highlighted = item;
    PaintMenu(level.layout, level.items, level.highlighted, painter_, level.pixels);
    // Before the first Expose only pixels changes; the Expose handler then sends the newest
    // picture.
    if (level.shown) Present(level);
  }

  // The item's sub-menu as the next level, with its first item highlighted
  // when the keyboard opened it.
  void OpenSubmenu(size_t depth, int32_t item, bool first) {
    // Both references point into levels_ and are stale once Open has added a level, so the line
    // after it goes through levels_.back().
    const MenuItem& it = levels_[depth].items[static_cast<size_t>(item)];
    if (it.submenu == nullptr || !IsMenuItemEnabled(it) || !IsMenu(it.submenu)) return;
    const Level& parent = levels_[depth];
    const int32_t item_top = parent.rect.top + parent.layout.items[static_cast<size_t>(item)].top;
    if (!Open(it.submenu, &parent, 0, item_top)) return;
    // Starting from -1 and stepping by 1 makes the search begin at the top.
    if (first) Highlight(levels_.size() - 1, NextMenuItem(levels_.back().items, -1, 1));
  }

  // Whether the item's sub-menu is the next open level, recognised by its menu handle. The range
  // checks come first because they guard the indexing.
  bool Opens(size_t depth, int32_t item) const {
    return item >= 0 && depth + 1 < levels_.size() &&
           levels_[depth].items[static_cast<size_t>(item)].submenu == levels_[depth + 1].menu;
  }

  // The deepest level under the screen point, with the point in its window.
  bool LevelAt(int32_t x, int32_t y, size_t& depth, int32_t& local_x, int32_t& local_y) const {
    // Deepest first, since a sub-menu may overlap its parents and lies above them.
    for (size_t i = levels_.size(); i-- > 0;) {
      if (Contains(levels_[i].rect, x, y)) {
        depth = i;
        local_x = x - levels_[i].rect.left;
        local_y = y - levels_[i].rect.top;
        return true;
      }
    }
    return false;
  }

  void Hover(int32_t x, int32_t y) {
    size_t depth = 0;
    int32_t lx = 0;
    int32_t ly = 0;
    if (!LevelAt(x, y, depth, lx, ly)) {
      // Off the menus: the deepest level keeps only a highlight that holds
      // its sub-menu open.
      const size_t deepest = levels_.size() - 1;
      if (!Opens(deepest, levels_[deepest].highlighted)) Highlight(deepest, -1);
      return;
    }
    const int32_t item = MenuItemAt(levels_[depth].layout, lx, ly);
    // Returning from a sub-menu to the item that opened it keeps it open; any other place in this
    // level closes everything deeper.
    if (!Opens(depth, item)) CloseBelow(depth);
    Highlight(depth, item);
    // True only when nothing deeper is open, so further motion over the same item does not open
    // its sub-menu twice.
    if (item >= 0 && levels_.size() == depth + 1) OpenSubmenu(depth, item, false);
  }

  // Only records the choice and ends the loop; the windows are closed by the destructor. An item
  // that cannot be chosen leaves the menu open.
  void Choose(size_t depth, int32_t item) {
    const Level& level = levels_[depth];
    if (item < 0 || !IsMenuItemChoosable(level.items[static_cast<size_t>(item)])) return;
    choice_.menu = level.menu;
    choice_.position = item;
    chosen_ = true;
    done_ = true;
  }

  void Press(const XButtonEvent& button) {
    if (button.button > Button3) return;  // the wheel
    // A press inside the open menu counts like a movement, so its release may choose.
    moved_ = true;
    size_t depth = 0;
    int32_t lx = 0;
    int32_t ly = 0;
    // A press outside all levels dismisses the menu, whereas a release outside is ignored.
    if (!LevelAt(button.x_root, button.y_root, depth, lx, ly)) {
      done_ = true;
      return;
    }
    Hover(button.x_root, button.y_root);
  }

  void Release(const XButtonEvent& button) {
    // The release of the press that opened the menu, before the pointer has
    // moved, is no choice even where the menu came to lie under it.
    if (button.button > Button3 || !moved_) return;
    size_t depth = 0;
    int32_t lx = 0;
    int32_t ly = 0;
    if (!LevelAt(button.x_root, button.y_root, depth, lx, ly)) return;
    Choose(depth, MenuItemAt(levels_[depth].layout, lx, ly));
  }

  void Key(XKeyEvent& key) {
    // Index 0 asks for the unshifted symbol, so Shift and the lock keys do not change what a key
    // does here.
    const KeySym symbol = XLookupKeysym(&key, 0);
    const size_t deepest = levels_.size() - 1;
    Level& level = levels_[deepest];
    switch (symbol) {
      case XK_Escape:
      case XK_Left:
      case XK_KP_Left:
        // Escape and Left close one sub-menu at a time. At the root level Left does nothing and
        // Escape dismisses the menu.
        if (deepest > 0) {
          CloseDeepest();
        } else if (symbol == XK_Escape) {
          done_ = true;
        }
        break;
      case XK_Up:
      case XK_KP_Up:
        CloseBelow(deepest);
        Highlight(deepest, NextMenuItem(level.items, level.highlighted, -1));
        break;
      case XK_Down:
      case XK_KP_Down:
        CloseBelow(deepest);
        Highlight(deepest, NextMenuItem(level.items, level.highlighted, 1));
        break;
      case XK_Right:
      case XK_KP_Right:
        if (level.highlighted >= 0) OpenSubmenu(deepest, level.highlighted, true);
        break;
      case XK_Return:
      case XK_KP_Enter:
      case XK_space:
        if (level.highlighted < 0) break;
        // An item with a sub-menu opens it and is never itself the choice.
        if (level.items[static_cast<size_t>(level.highlighted)].submenu != nullptr) {
          OpenSubmenu(deepest, level.highlighted, true);
        } else {
          Choose(deepest, level.highlighted);
        }
        break;
      case XK_Alt_L:
      case XK_Alt_R:
      case XK_F10:
        done_ = true;
        break;
      default:
        break;
    }
  }

  void Handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        // count tells how many Expose events are still to follow for the window. The whole picture
        // is sent each time, so the last one is enough.
        if (event.xexpose.count != 0) break;
        for (Level& level : levels_) {
          if (level.window != event.xexpose.window) continue;
          Present(level);
          // From here on Highlight draws directly and AnnounceShownLevels may report the level.
          level.shown = true;
        }
        break;
      case MotionNotify:
        // A motion event that repeats the last position is not a movement, so it does not let
        // Release choose.
        if (event.xmotion.x_root != last_x_ || event.xmotion.y_root != last_y_) moved_ = true;
        last_x_ = event.xmotion.x_root;
        last_y_ = event.xmotion.y_root;
        Hover(event.xmotion.x_root, event.xmotion.y_root);
        break;
      case ButtonPress:
        Press(event.xbutton);
        break;
      case ButtonRelease:
        Release(event.xbutton);
        break;
      case KeyPress:
        Key(event.xkey);
        break;
      default:
        break;
    }
  }

  // True when the test's callback was called.
  bool AnnounceShownLevels() {
    bool called = false;
    for (size_t depth = 0; depth < levels_.size() && !done_; ++depth) {
      Level& level = levels_[depth];
      // A level is reported once, and only after its picture was sent.
      if (!level.shown || level.announced) continue;
      level.announced = true;
      ShownMenu shown;
      shown.menu = level.menu;
      shown.level = static_cast<int32_t>(depth);
      shown.system_id = level.window;
      shown.rect = level.rect;
      for (const MenuItemPlace& place : level.layout.items) {
        // Layout places are relative to the window; adding rect.top makes them screen positions.
        // An item at 40 in a menu at 100 is reported at 140, across the full width.
        shown.items.push_back(
            {level.rect.left, level.rect.top + place.top, level.rect.right, level.rect.top + place.bottom});
      }
      CallMenuShownCallback(shown);
      called = true;
    }
    return called;
  }

  Display* display_;
  uint32_t flags_;
  MenuTextPainter* painter_ = nullptr;
  Cursor cursor_ = 0;
  // The open levels, root at the front. Each further one was opened from an item of the one before
  // it.
  std::vector<Level> levels_;
  bool done_ = false;
  // Set only together with done_, after choice_ has been filled.
  bool chosen_ = false;
  // Set by a pointer movement or a press; until then Release ignores button releases.
  bool moved_ = false;
  int last_x_ = -1;
  int last_y_ = -1;
  MenuChoice choice_;
};

}  // namespace

MenuTrackResult TrackXMenu(MenuHandle menu, uint32_t flags, int32_t x, int32_t y, WindowHandle owner,
                           MenuChoice* out) {
  Display* display = GetConnection();
  if (display == nullptr || ConnectionLost() || owner == nullptr) return MenuTrackResult::kNotShown;
  // A local object, so its destructor has freed the grabs and closed the windows before the caller
  // sees the result.
  MenuLoop loop(display, flags);
  return loop.Run(menu, x, y, out);
}

}  // namespace plat::x11
