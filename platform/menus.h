#pragma once
// Pop-up menus: trees of items that the program builds, opens at a screen
// point for one of its windows and tracks until the user chooses an item or
// dismisses the menu.
//
// A menu is a list of items. An item is a text (a tab parts the label from
// its shortcut text, which shows in a column of its own), a separator, or a
// text that opens a sub-menu; it may be checked (a radio-check item shows a
// dot instead of a tick) and disabled or grayed (shown grey, never chosen).
// An item carries an id and a 64-bit value of the program's; a menu carries
// a 64-bit value and its style.
//
// TrackPopupMenu runs the menu's own loop and returns once it has closed. The
// owner is then posted kUninitMenuPopupMessage (wparam: the menu) and, when
// an item was chosen, kMenuCommandMessage with the item's position in wparam
// and the menu that holds it (the one opened or a sub-menu; MenuParam) in
// lparam when that menu has the style kMenuStyleNotifyByPosition, else
// kCommandMessage with the item's id in wparam. The handles are never used
// again once destroyed, so a message about a menu destroyed meanwhile names
// no menu.
//
// On the desktop the layer draws the menus itself, each level in an
// override-redirect window of its own, with the program's text renderer
// (SetMenuTextPainter), and grabs the pointer and the keyboard while a menu is
// open: the arrow keys move through the items and into and out of sub-menus,
// Enter chooses, Escape closes a level (the last one with no choice), a
// pointer that rests on an item with a sub-menu opens it, a button let go on
// an item chooses it and a press outside the menus closes them with no
// choice. Other events wait, in order, until the menu has closed.
//
// The headless backend shows nothing: a track records the tree and answers
// the next scripted choice (HeadlessMenus). Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace plat {

struct NativeMenu;
// A menu of the layer; null stands for "no menu".
using MenuHandle = NativeMenu*;

inline constexpr uint32_t kCommandMessage = 0x111;
inline constexpr uint32_t kUninitMenuPopupMessage = 0x125;
inline constexpr uint32_t kMenuCommandMessage = 0x126;

// Item types.
inline constexpr uint32_t kMenuItemString = 0;
inline constexpr uint32_t kMenuItemRadioCheck = 0x200;
inline constexpr uint32_t kMenuItemSeparator = 0x800;
// Item states.
inline constexpr uint32_t kMenuStateGrayed = 0x1;
inline constexpr uint32_t kMenuStateDisabled = 0x2;
inline constexpr uint32_t kMenuStateChecked = 0x8;
// Menu style: a choice comes as kMenuCommandMessage (by position).
inline constexpr uint32_t kMenuStyleNotifyByPosition = 0x8000000;
// Track flags: the menu's right (bottom) edge at the point, not its left (top).
inline constexpr uint32_t kTrackRightAlign = 0x8;
inline constexpr uint32_t kTrackBottomAlign = 0x20;

struct MenuItem {
  uint32_t type = kMenuItemString;
  uint32_t state = 0;
  uint32_t id = 0;
  MenuHandle submenu = nullptr;  // owned by the menu from its insertion on
  uint64_t data = 0;
  std::u16string text;
};

struct MenuInfo {
  uint32_t style = 0;
  uint64_t data = 0;
};

// lparam of kMenuCommandMessage and back.
inline int64_t MenuParam(MenuHandle menu) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(menu)); }
inline MenuHandle MenuFromParam(int64_t lparam) {
  return reinterpret_cast<MenuHandle>(static_cast<uintptr_t>(lparam));
}

// A new empty menu to open (pop-up) or to hang under an item (sub-menu); the
// two differ in name only.
MenuHandle CreatePopupMenu();
MenuHandle CreateMenu();
// Ends the menu with its sub-menus; an item that held it holds none from then
// on. False when the handle names no menu.
bool DestroyMenu(MenuHandle menu);
bool IsMenu(MenuHandle menu);

bool SetMenuInfo(MenuHandle menu, const MenuInfo& info);
bool GetMenuInfo(MenuHandle menu, MenuInfo& out);

// -1 when the handle names no menu.
int32_t GetMenuItemCount(MenuHandle menu);
// Inserts before the item at the position; a position at or past the end (or
// negative) appends. False for no menu, or a sub-menu that is no menu, hangs
// under another item already, or would hold the menu itself.
bool InsertMenuItem(MenuHandle menu, int32_t position, const MenuItem& item);
// False for no menu or a position without an item.
bool GetMenuItem(MenuHandle menu, int32_t position, MenuItem& out);
bool SetMenuItemState(MenuHandle menu, int32_t position, uint32_t state);

// Opens the menu at the screen point for the owner and returns when it has
// closed; the choice is posted (above). False, with nothing posted, when the
// handle names no menu, the owner no window, or the desktop cannot show it
// (another program holds the pointer).
bool TrackPopupMenu(MenuHandle menu, uint32_t flags, int32_t x, int32_t y, WindowHandle owner);

// ---- the texts of the desktop's menus ----

// What the layer needs of the program's text renderer to draw the menus; the
// renderer's library fills it in when it starts. Without one the items keep
// their places (about 7 pixels a character, 13-pixel lines) but show no text.
class MenuTextPainter {
 public:
  // Width of the text as one line, in pixels.
  virtual int32_t MenuTextWidth(const std::u16string& text) = 0;
  virtual int32_t MenuLineHeight() = 0;
  // Draws the text as one line with the top left of its line at (x, y),
  // blended in the colour (0xAARRGGBB) over the opaque picture of
  // width x height pixels (rows without gaps), clipped to it.
  virtual void DrawMenuText(const std::u16string& text, int32_t x, int32_t y, uint32_t colour, uint32_t* pixels,
                            int32_t width, int32_t height) = 0;

 protected:
  ~MenuTextPainter() = default;
};
// Null takes it away. The painter must outlive its registration.
void SetMenuTextPainter(MenuTextPainter* painter);
MenuTextPainter* GetMenuTextPainter();

// ---- tests ----

// The desktop: called each time a level of a tracked menu is on the screen
// (its grabs taken), from inside the menu's loop, with where it and its items
// are; tests move and click the pointer from here. Empty removes it.
struct ShownMenu {
  MenuHandle menu = nullptr;
  int32_t level = 0;  // 0 the menu opened, 1 its sub-menu...
  unsigned long system_id = 0;  // the X window
  WindowRect rect;
  std::vector<WindowRect> items;  // in screen pixels, separators included
};
void SetMenuShownCallbackForTesting(std::function<void(const ShownMenu&)> callback);

// A menu as it was when tracked.
struct MenuRecord {
  MenuHandle menu = nullptr;
  MenuInfo info;
  struct Item {
    MenuItem item;
    std::vector<MenuRecord> submenu;  // one record when the item has one
  };
  std::vector<Item> items;
};
struct TrackedMenuRecord {
  WindowHandle owner = nullptr;
  uint32_t flags = 0;
  int32_t x = 0;
  int32_t y = 0;
  MenuRecord tree;
};

class HeadlessMenus {
 public:
  // The choice of the next track, first in first out: the item's position in
  // the menu opened, then in its sub-menu and so on. Empty (and no queued
  // choice at all) dismisses the menu; so does a choice of an item that a
  // user could not choose (a separator, a disabled or grayed item, one that
  // opens a sub-menu, a position without an item).
  static void QueueChoice(const std::vector<int32_t>& path);
  // Every track since the last Reset, in order.
  static std::vector<TrackedMenuRecord> TrackedMenus();
  // Forgets the records and the queued choices.
  static void Reset();
};

}  // namespace plat
