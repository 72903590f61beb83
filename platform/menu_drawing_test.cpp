// The look of a menu level: where its items lie, where it opens, its picture.
#include "platform/menu_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/menu_items.h"

namespace {

using plat::MenuItem;
using tintora_test::SeparatorItem;
using tintora_test::TextItem;

// Ten pixels a character, lines 14 high; each text becomes a solid bar in its
// colour, and every call is kept.
class BarPainter : public plat::MenuTextPainter {
 public:
  struct Call {
    std::u16string text;
    int32_t x;
    int32_t y;
    uint32_t colour;
  };
  int32_t MenuTextWidth(const std::u16string& text) override { return static_cast<int32_t>(text.size()) * 10; }
  int32_t MenuLineHeight() override { return 14; }
  void DrawMenuText(const std::u16string& text, int32_t x, int32_t y, uint32_t colour, uint32_t* pixels,
                    int32_t width, int32_t height) override {
    calls.push_back({text, x, y, colour});
    for (int32_t yy = y; yy < y + 14 && yy < height; ++yy) {
      for (int32_t xx = x; xx < x + MenuTextWidth(text) && xx < width; ++xx) pixels[yy * width + xx] = colour;
    }
  }
  virtual ~BarPainter() = default;
  std::vector<Call> calls;
};

std::vector<MenuItem> Items() {
  MenuItem sub = TextItem(u"More");
  sub.submenu = plat::MenuFromParam(77);  // only its presence counts here
  return {TextItem(u"Open\tCtrl+O"), SeparatorItem(),
          TextItem(u"Close", 0, plat::kMenuStateDisabled | plat::kMenuStateGrayed),
          TextItem(u"Grid", 0, plat::kMenuStateChecked), sub};
}

uint32_t At(const std::vector<uint32_t>& pixels, const plat::MenuLayout& layout, int32_t x, int32_t y) {
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(layout.width) + static_cast<size_t>(x)];
}

TEST(MenuDrawing, ItemsStackWithTheShortcutsInAColumnAfterTheWidestLabel) {
  BarPainter painter;
  const std::vector<MenuItem> items = Items();
  const plat::MenuLayout layout = plat::LayOutMenu(items, &painter);
  ASSERT_EQ(layout.items.size(), items.size());
  EXPECT_EQ(layout.items[0].top, 3);
  for (size_t i = 1; i < items.size(); ++i) EXPECT_EQ(layout.items[i].top, layout.items[i - 1].bottom);
  EXPECT_TRUE(layout.items[1].separator);
  EXPECT_LT(layout.items[1].bottom - layout.items[1].top, layout.items[0].bottom - layout.items[0].top);
  EXPECT_GE(layout.items[0].bottom - layout.items[0].top, 14);
  // The widest label is "Close" (50 pixels); the shortcut "Ctrl+O" after it.
  EXPECT_GE(layout.shortcut_x, layout.label_x + 50);
  EXPECT_GE(layout.width, layout.shortcut_x + 60);
  EXPECT_EQ(layout.height, layout.items.back().bottom + 3);

  // Hits: an item's whole row, never the frame or a separator.
  EXPECT_EQ(plat::MenuItemAt(layout, layout.width / 2, layout.items[0].top), 0);
  EXPECT_EQ(plat::MenuItemAt(layout, layout.width / 2, layout.items[3].bottom - 1), 3);
  EXPECT_EQ(plat::MenuItemAt(layout, layout.width / 2, layout.items[1].top + 2), -1);
  EXPECT_EQ(plat::MenuItemAt(layout, 0, layout.items[0].top + 2), -1);
  EXPECT_EQ(plat::MenuItemAt(layout, layout.width / 2, layout.height - 1), -1);
  EXPECT_EQ(plat::MenuItemAt(layout, layout.width, layout.items[0].top + 2), -1);

  // Without a painter the places stay (7 pixels a character).
  const plat::MenuLayout plain = plat::LayOutMenu(items, nullptr);
  EXPECT_EQ(plain.items.size(), items.size());
  EXPECT_GE(plain.shortcut_x, plain.label_x + 35);
}

TEST(MenuDrawing, TheKeysPassOverSeparatorsAndGoRoundTheEnds) {
  const std::vector<MenuItem> items = Items();
  EXPECT_EQ(plat::NextMenuItem(items, -1, 1), 0);
  EXPECT_EQ(plat::NextMenuItem(items, 0, 1), 2);
  EXPECT_EQ(plat::NextMenuItem(items, 2, -1), 0);
  EXPECT_EQ(plat::NextMenuItem(items, 4, 1), 0);
  EXPECT_EQ(plat::NextMenuItem(items, 0, -1), 4);
  EXPECT_EQ(plat::NextMenuItem(items, -1, -1), 4);
  EXPECT_EQ(plat::NextMenuItem({SeparatorItem(), SeparatorItem()}, -1, 1), -1);
  EXPECT_EQ(plat::NextMenuItem({}, -1, 1), -1);
}

TEST(MenuDrawing, AMenuOpensAtThePointAndTurnsAwayFromTheEdges) {
  const plat::WindowRect area{0, 0, 1000, 800};
  struct Case {
    int32_t x, y;
    uint32_t flags;
    plat::WindowRect expected;
  };
  const Case kCases[] = {
      {100, 100, 0, {100, 100, 300, 250}},
      {100, 100, plat::kTrackRightAlign, {100, 100, 300, 250}},  // no room on the left
      {500, 500, plat::kTrackRightAlign | plat::kTrackBottomAlign, {300, 350, 500, 500}},
      {900, 700, 0, {700, 550, 900, 700}},                         // turned at both far edges
      {50, 50, plat::kTrackRightAlign | plat::kTrackBottomAlign, {50, 50, 250, 200}},  // and at the near ones
      {990, 10, plat::kTrackBottomAlign, {790, 10, 990, 160}},
  };
  for (const Case& c : kCases) {
    const plat::WindowRect r = plat::PlaceMenu(c.x, c.y, c.flags, 200, 150, area);
    EXPECT_EQ(r.left, c.expected.left) << c.x << "," << c.y;
    EXPECT_EQ(r.top, c.expected.top) << c.x << "," << c.y;
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
  // Larger than the area: its top left inside.
  const plat::WindowRect big = plat::PlaceMenu(500, 400, 0, 1200, 900, area);
  EXPECT_EQ(big.left, 0);
  EXPECT_EQ(big.top, 0);

  // A sub-menu beside its item, on the left where the right has no room.
  const plat::WindowRect right = plat::PlaceSubmenu({100, 100, 300, 400}, 160, 200, 100, area);
  EXPECT_EQ(right.left, 298);
  EXPECT_EQ(right.top, 157);
  const plat::WindowRect left = plat::PlaceSubmenu({700, 100, 900, 400}, 750, 200, 100, area);
  EXPECT_EQ(left.right, 702);
  EXPECT_EQ(left.bottom, 800);
}

TEST(MenuDrawing, ThePictureShowsStatesHighlightAndTexts) {
  BarPainter painter;
  const std::vector<MenuItem> items = Items();
  const plat::MenuLayout layout = plat::LayOutMenu(items, &painter);
  std::vector<uint32_t> pixels;
  plat::PaintMenu(layout, items, 3, &painter, pixels);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height));

  EXPECT_EQ(At(pixels, layout, 0, 0), plat::kMenuFrame);
  EXPECT_EQ(At(pixels, layout, layout.width - 1, layout.height - 1), plat::kMenuFrame);
  const int32_t separator_middle = (layout.items[1].top + layout.items[1].bottom) / 2;
  EXPECT_EQ(At(pixels, layout, layout.width / 2, separator_middle), plat::kMenuSeparator);
  EXPECT_EQ(At(pixels, layout, layout.width / 2, separator_middle - 2), plat::kMenuBackground);
  // The highlighted row, the others on the background.
  EXPECT_EQ(At(pixels, layout, layout.width - 5, layout.items[3].top + 1), plat::kMenuHighlight);
  EXPECT_EQ(At(pixels, layout, layout.width - 5, layout.items[0].top + 1), plat::kMenuBackground);

  // Labels at the label column, the shortcut in its own; disabled in grey.
  ASSERT_EQ(painter.calls.size(), 5u);
  EXPECT_EQ(painter.calls[0].text, u"Open");
  EXPECT_EQ(painter.calls[0].x, layout.label_x);
  EXPECT_EQ(painter.calls[1].text, u"Ctrl+O");
  EXPECT_EQ(painter.calls[1].x, layout.shortcut_x);
  EXPECT_EQ(painter.calls[1].y, painter.calls[0].y);
  EXPECT_EQ(painter.calls[0].colour, plat::kMenuText);
  EXPECT_EQ(painter.calls[2].text, u"Close");
  EXPECT_EQ(painter.calls[2].colour, plat::kMenuDisabledText);
  EXPECT_EQ(painter.calls[4].text, u"More");

  // The tick in the gutter of the checked item only; the arrow of the
  // sub-menu's item at the right.
  auto inked = [&](size_t item, int32_t left, int32_t right) {
    int32_t n = 0;
    for (int32_t y = layout.items[item].top; y < layout.items[item].bottom; ++y) {
      for (int32_t x = left; x < right; ++x) n += At(pixels, layout, x, y) == plat::kMenuText ? 1 : 0;
    }
    return n;
  };
  EXPECT_GT(inked(3, 1, layout.label_x), 6);
  EXPECT_EQ(inked(0, 1, layout.label_x), 0);
  EXPECT_GT(inked(4, layout.width - 20, layout.width - 1), 6);
  EXPECT_EQ(inked(0, layout.width - 20, layout.width - 1), 0);
}

}  // namespace
