#pragma once
// How one level of an open pop-up menu looks (platform/menus.h): where its
// items lie, where it opens on the screen, and its picture. The desktop's
// menu windows are made from this; it asks nothing of the system.
//
// A level is a frame with the items stacked inside: a gutter for the tick on
// the left, the labels, the shortcut texts in a column of their own after the
// widest label, and room for a sub-menu's arrow on the right.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/menus.h"
#include "platform/windows.h"

namespace plat {

struct MenuItemPlace {
  int32_t top = 0;  // in the level's window, bottom exclusive
  int32_t bottom = 0;
  bool separator = false;
};

struct MenuLayout {
  int32_t width = 0;
  int32_t height = 0;
  int32_t label_x = 0;     // where the labels start
  int32_t shortcut_x = 0;  // where the shortcut texts start
  int32_t line_height = 0;
  std::vector<MenuItemPlace> items;  // one for each item, in order
};

// The label and the shortcut text of an item's text (parted by its first tab).
void SplitMenuText(const std::u16string& text, std::u16string& label, std::u16string& shortcut);

// Measures through the painter (null: about 7 pixels a character).
MenuLayout LayOutMenu(const std::vector<MenuItem>& items, MenuTextPainter* painter);

// The item at the point of the level's window; -1 on the frame, a
// separator's edge or outside.
int32_t MenuItemAt(const MenuLayout& layout, int32_t x, int32_t y);

// The next item that can be highlighted from the one at from (-1: none yet)
// going step (1 down, -1 up), round the ends; separators are passed over.
// -1 when there is none.
int32_t NextMenuItem(const std::vector<MenuItem>& items, int32_t from, int32_t step);

// Where a level of the size opens for the point and the track flags: moved to
// the other side of the point where it would cross the area's edge, and kept
// inside the area as far as it fits.
WindowRect PlaceMenu(int32_t x, int32_t y, uint32_t flags, int32_t width, int32_t height, const WindowRect& area);
// A sub-menu beside the item (top and bottom in screen pixels) of its parent
// level: on the right, else on the left where the right has no room.
WindowRect PlaceSubmenu(const WindowRect& parent, int32_t item_top, int32_t width, int32_t height,
                        const WindowRect& area);

// The level's picture, layout.width x layout.height opaque ARGB pixels, with
// the item at highlighted (-1: none) highlighted.
void PaintMenu(const MenuLayout& layout, const std::vector<MenuItem>& items, int32_t highlighted,
               MenuTextPainter* painter, std::vector<uint32_t>& pixels);

// The colours of the picture.
inline constexpr uint32_t kMenuBackground = 0xFFF2F2F2u;
inline constexpr uint32_t kMenuFrame = 0xFF979797u;
inline constexpr uint32_t kMenuHighlight = 0xFF91C9F7u;
inline constexpr uint32_t kMenuText = 0xFF000000u;
inline constexpr uint32_t kMenuDisabledText = 0xFF6D6D6Du;
inline constexpr uint32_t kMenuSeparator = 0xFFC8C8C8u;

}  // namespace plat
