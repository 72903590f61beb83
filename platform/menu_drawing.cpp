/*
 * Lays out, places and paints one menu level with plain arithmetic, keeping nothing between calls.
 * LayOutMenu stacks the items and fixes the columns; MenuItemAt and PaintMenu both read that
 * MenuLayout, so a hit and the picture agree on where a row lies. The layout is matched to the
 * items by index, so it must be made again when the items change. PlaceMenu and PlaceSubmenu need
 * only the finished size. Shapes are drawn through Canvas, texts by the caller's MenuTextPainter.
 */
#include "platform/menu_drawing.h"

#include <algorithm>
#include <cstdlib>

#include "platform/menus_internal.h"

namespace plat {
namespace {

constexpr int32_t kFrame = 1;
constexpr int32_t kPadY = 2;
constexpr int32_t kGutter = 26;       // the tick's column, left of the labels
constexpr int32_t kColumnGap = 28;    // between the widest label and the shortcuts
constexpr int32_t kArrowRoom = 22;    // right of everything, for a sub-menu's arrow
constexpr int32_t kSeparatorHeight = 9;
constexpr int32_t kItemMinHeight = 22;
constexpr int32_t kMinWidth = 80;
// Without the program's text renderer.
constexpr int32_t kFallbackCharWidth = 7;
constexpr int32_t kFallbackLineHeight = 13;

bool IsSeparator(const MenuItem& item) { return (item.type & kMenuItemSeparator) != 0; }

int32_t TextWidth(MenuTextPainter* painter, const std::u16string& text) {
  if (text.empty()) return 0;
  if (painter == nullptr) return static_cast<int32_t>(text.size()) * kFallbackCharWidth;
  // A negative width from the painter counts as 0.
  return std::max(painter->MenuTextWidth(text), 0);
}

// A view of the caller's pixels, stored row by row from the top. Set checks the coordinates but
// not the vector, which must already hold width x height entries.
struct Canvas {
  std::vector<uint32_t>& pixels;
  int32_t width;
  int32_t height;

  void Set(int32_t x, int32_t y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = colour;
  }
  // Right and bottom are exclusive. Clipping the loop bounds first keeps a rectangle far outside
  // the canvas from costing any time.
  void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
    for (int32_t y = std::max(top, 0); y < std::min(bottom, height); ++y) {
      for (int32_t x = std::max(left, 0); x < std::min(right, width); ++x) Set(x, y, colour);
    }
  }
  // Two pixels thick, from (x0, y0) to (x1, y1).
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    // One step for each pixel of the longer axis leaves no gaps. When both ends are the same point
    // steps is 0, and the tests below avoid dividing by it.
    const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int32_t i = 0; i <= steps; ++i) {
      const int32_t x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
      const int32_t y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
      Set(x, y, colour);
      Set(x, y + 1, colour);
    }
  }
};

}  // namespace

void SplitMenuText(const std::u16string& text, std::u16string& label, std::u16string& shortcut) {
  const size_t tab = text.find(u'\t');
  // Without a tab, find gives npos and this takes the whole text. Later tabs stay in the shortcut
  // part.
  label = text.substr(0, tab);
  shortcut = tab == std::u16string::npos ? std::u16string() : text.substr(tab + 1);
}

MenuLayout LayOutMenu(const std::vector<MenuItem>& items, MenuTextPainter* painter) {
  MenuLayout layout;
  layout.line_height = painter != nullptr ? std::max(painter->MenuLineHeight(), 1) : kFallbackLineHeight;
  // Eight pixels are added to the line, but a row is never under 22: a line of 13 gives 22, one of
  // 20 gives 28.
  const int32_t item_height = std::max(layout.line_height + 8, kItemMinHeight);
  int32_t widest_label = 0;
  int32_t widest_shortcut = 0;
  int32_t y = kFrame + kPadY;
  for (const MenuItem& item : items) {
    MenuItemPlace place;
    place.separator = IsSeparator(item);
    place.top = y;
    y += place.separator ? kSeparatorHeight : item_height;
    place.bottom = y;
    // Separators get a place too, so that indexes here stay those of the items.
    layout.items.push_back(place);
    if (place.separator) continue;
    std::u16string label;
    std::u16string shortcut;
    SplitMenuText(item.text, label, shortcut);
    widest_label = std::max(widest_label, TextWidth(painter, label));
    widest_shortcut = std::max(widest_shortcut, TextWidth(painter, shortcut));
  }
  layout.height = y + kPadY + kFrame;
  layout.label_x = kFrame + kGutter;
  layout.shortcut_x = layout.label_x + widest_label + kColumnGap;
  // The gap before the shortcuts counts only if there is one. Without a painter, "Close" (35) and
  // "Ctrl+O" (42) as the widest give label_x 27, shortcut_x 90, content 132 and width 155.
  const int32_t content = widest_shortcut > 0 ? layout.shortcut_x + widest_shortcut : layout.label_x + widest_label;
  layout.width = std::max(content + kArrowRoom + kFrame, kMinWidth);
  return layout;
}

int32_t MenuItemAt(const MenuLayout& layout, int32_t x, int32_t y) {
  if (x < kFrame || x >= layout.width - kFrame) return -1;
  for (size_t i = 0; i < layout.items.size(); ++i) {
    const MenuItemPlace& place = layout.items[i];
    if (y >= place.top && y < place.bottom) return place.separator ? -1 : static_cast<int32_t>(i);
  }
  return -1;
}

int32_t NextMenuItem(const std::vector<MenuItem>& items, int32_t from, int32_t step) {
  const int32_t count = static_cast<int32_t>(items.size());
  if (count == 0) return -1;
  int32_t at = from;
  // A start outside the list becomes the place just before the first item or just after the last,
  // so the first step lands on an end.
  if (at < 0 || at >= count) at = step > 0 ? -1 : count;
  // At most count steps, so a list of separators ends; the last one tried is the starting item
  // itself.
  for (int32_t tried = 0; tried < count; ++tried) {
    // In C++ the remainder of a negative number is negative, hence the added count: from 0 going
    // up among 5 items, -1 becomes 4.
    at = ((at + step) % count + count) % count;
    if (!IsSeparator(items[static_cast<size_t>(at)])) return at;
  }
  return -1;
}

namespace {

// One axis: the span of the size at the point, the other side of the point
// where it crosses the area's far edge, then inside the area where it fits.
void PlaceSpan(int32_t at, bool end_at_point, int32_t size, int32_t area_start, int32_t area_end, int32_t& start) {
  start = end_at_point ? at - size : at;
  // Turns over only if the whole span fits on the other side: size 200 at 900 in 0 to 1000 would
  // end at 1100, so it starts at 700.
  if (!end_at_point && start + size > area_end && at - size >= area_start) start = at - size;
  if (end_at_point && start < area_start && at + size <= area_end) start = at;
  // The start edge is checked last and so wins when the span is larger than the area: size 1200 at
  // 500 in 0 to 1000 goes to -200 here, then to 0.
  if (start + size > area_end) start = area_end - size;
  if (start < area_start) start = area_start;
}

}  // namespace

WindowRect PlaceMenu(int32_t x, int32_t y, uint32_t flags, int32_t width, int32_t height, const WindowRect& area) {
  int32_t left = 0;
  int32_t top = 0;
  PlaceSpan(x, (flags & kTrackRightAlign) != 0, width, area.left, area.right, left);
  PlaceSpan(y, (flags & kTrackBottomAlign) != 0, height, area.top, area.bottom, top);
  return {left, top, left + width, top + height};
}

WindowRect PlaceSubmenu(const WindowRect& parent, int32_t item_top, int32_t width, int32_t height,
                        const WindowRect& area) {
  // The sub-menu's first item level with the parent's item; its frame just
  // over the parent's edge.
  int32_t left = parent.right - 2;
  // The left side keeps the same two-pixel overlap: a parent from 700 to 900 and a width of 200
  // give 502 to 702.
  if (left + width > area.right && parent.left + 2 - width >= area.left) left = parent.left + 2 - width;
  if (left + width > area.right) left = area.right - width;
  if (left < area.left) left = area.left;
  // Takes off the 3 pixels that LayOutMenu leaves above the first item, so an item at 160 opens
  // its sub-menu at 157.
  int32_t top = item_top - kFrame - kPadY;
  if (top + height > area.bottom) top = area.bottom - height;
  if (top < area.top) top = area.top;
  return {left, top, left + width, top + height};
}

void PaintMenu(const MenuLayout& layout, const std::vector<MenuItem>& items, int32_t highlighted,
               MenuTextPainter* painter, std::vector<uint32_t>& pixels) {
  // Sizes the vector and wipes its old contents, which must come before Canvas writes to it.
  pixels.assign(static_cast<size_t>(std::max(layout.width, 0)) * static_cast<size_t>(std::max(layout.height, 0)),
                kMenuBackground);
  Canvas canvas{pixels, layout.width, layout.height};
  canvas.Fill(0, 0, layout.width, kFrame, kMenuFrame);
  canvas.Fill(0, layout.height - kFrame, layout.width, layout.height, kMenuFrame);
  canvas.Fill(0, 0, kFrame, layout.height, kMenuFrame);
  canvas.Fill(layout.width - kFrame, 0, layout.width, layout.height, kMenuFrame);

  // Stops at the shorter list, so neither is read past its end if they differ.
  const size_t count = std::min(items.size(), layout.items.size());
  for (size_t i = 0; i < count; ++i) {
    const MenuItem& item = items[i];
    const MenuItemPlace& place = layout.items[i];
    if (place.separator) {
      const int32_t middle = (place.top + place.bottom) / 2;
      canvas.Fill(layout.label_x - 2, middle, layout.width - kFrame - 4, middle + 1, kMenuSeparator);
      continue;
    }
    // Painted before the tick, arrow and texts, which would otherwise be covered. A disabled item
    // can be highlighted as well.
    if (static_cast<int32_t>(i) == highlighted) {
      canvas.Fill(kFrame + 2, place.top, layout.width - kFrame - 2, place.bottom, kMenuHighlight);
    }
    const uint32_t colour = IsMenuItemEnabled(item) ? kMenuText : kMenuDisabledText;
    const int32_t centre_y = (place.top + place.bottom) / 2;
    const int32_t centre_x = kFrame + kGutter / 2;
    if ((item.state & kMenuStateChecked) != 0) {
      if ((item.type & kMenuItemRadioCheck) != 0) {
        for (int32_t dy = -3; dy <= 3; ++dy) {
          for (int32_t dx = -3; dx <= 3; ++dx) {
            // Rounds the 7 x 7 square into a dot: (3, 1) gives 10 and is painted, (3, 2) gives 13
            // and is not.
            if (dx * dx + dy * dy <= 10) canvas.Set(centre_x + dx, centre_y + dy, colour);
          }
        }
      } else {
        // The tick's short stroke down, then the long one up from the same point.
        canvas.Line(centre_x - 5, centre_y - 1, centre_x - 2, centre_y + 2, colour);
        canvas.Line(centre_x - 2, centre_y + 2, centre_x + 4, centre_y - 4, colour);
      }
    }
    if (item.submenu != nullptr) {
      const int32_t x0 = layout.width - kFrame - 13;
      for (int32_t dy = -3; dy <= 3; ++dy) {
        // Rows are 4 pixels wide in the middle and 1 at three rows above or below, a triangle
        // pointing right.
        canvas.Fill(x0, centre_y + dy, x0 + 4 - std::abs(dy), centre_y + dy + 1, colour);
      }
    }
    if (painter == nullptr) continue;
    std::u16string label;
    std::u16string shortcut;
    SplitMenuText(item.text, label, shortcut);
    // Centres the line in its row: 22 high from 3 with a line of 14 gives 7.
    const int32_t text_top = place.top + (place.bottom - place.top - layout.line_height) / 2;
    if (!label.empty())
      painter->DrawMenuText(label, layout.label_x, text_top, colour, pixels.data(), layout.width, layout.height);
    if (!shortcut.empty())
      painter->DrawMenuText(shortcut, layout.shortcut_x, text_top, colour, pixels.data(), layout.width, layout.height);
  }
}

}  // namespace plat
