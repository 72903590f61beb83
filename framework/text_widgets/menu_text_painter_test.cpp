// The desktop's menus measure and draw their texts with the program's text
// renderer, in the interface's face.
#include "framework/text_widgets/menu_text_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/text_widgets/font_test_support.h"
#include "platform/menu_drawing.h"
#include "platform/menus.h"

namespace {

// Registers a test font under the name the painter asks for, then installs the painter for the
// length of one test. The font's bytes stay in file_, a member, so they outlive the registration
// made from them.
class MenuTextPainterTest : public font_test::FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    // The interface's face, as the program's resource file gives it.
    const std::string bytes = font_test::TestFontBytes();
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(file_.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size())), kResultSuccess);
    // Writing leaves the position at the end, and the font is to be read from the start.
    file_.Rewind();
    ASSERT_EQ(RegisterFontFromFile(vCString(u"Helvetica"), &file_), kResultSuccess);
    InstallMenuTextPainter();
  }
  void TearDown() override {
    // The painter goes first, so the menus have no painter left by the time the fonts are torn
    // down.
    RemoveMenuTextPainter();
    FontTest::TearDown();
  }
  vCMemFile file_;
};

TEST_F(MenuTextPainterTest, TextsAreMeasuredAndDrawnInTheirColourInsideTheirLine) {
  plat::MenuTextPainter* painter = plat::GetMenuTextPainter();
  ASSERT_NE(painter, nullptr);
  const int32_t open = painter->MenuTextWidth(u"Open");
  EXPECT_GT(open, 15);
  EXPECT_GT(painter->MenuTextWidth(u"Open Recent"), open);
  const int32_t line = painter->MenuLineHeight();
  EXPECT_GE(line, 13);
  EXPECT_LE(line, 24);

  const int32_t w = 80;
  const int32_t h = 40;
  // Starting from the plain background lets each changed pixel be counted as ink.
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, plat::kMenuBackground);
  painter->DrawMenuText(u"Open", 10, 8, 0xFFC00000u, pixels.data(), w, h);
  int32_t inked = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
      if (p == plat::kMenuBackground) continue;
      ++inked;
      EXPECT_GE(x, 10);
      // Ink may reach one pixel past the measured width but no further.
      EXPECT_LT(x, 10 + open + 1);
      EXPECT_GE(y, 8);
      EXPECT_LT(y, 8 + line);
      // Holds for faint edge pixels too, since red mixed into grey still raises red above green.
      EXPECT_GT((p >> 16) & 0xFF, (p >> 8) & 0xFF) << "red, blended over the grey";
      EXPECT_EQ(p >> 24, 0xFFu);
    }
  }
  EXPECT_GT(inked, 30);

  // A whole menu level shows its labels through it.
  plat::MenuItem item;
  // The tab parts the label from the shortcut, which is laid out in a column of its own.
  item.text = u"Open\tCtrl+O";
  const plat::MenuLayout layout = plat::LayOutMenu({item}, painter);
  EXPECT_GE(layout.shortcut_x, layout.label_x + open);
  std::vector<uint32_t> menu;
  plat::PaintMenu(layout, {item}, -1, painter, menu);
  int32_t dark = 0;
  for (int32_t y = layout.items[0].top; y < layout.items[0].bottom; ++y) {
    for (int32_t x = layout.shortcut_x; x < layout.width; ++x) {
      // Only the columns from shortcut_x on are searched, so the label's ink cannot satisfy the
      // check.
      dark += (menu[static_cast<size_t>(y) * layout.width + x] & 0xFF) < 0x80 ? 1 : 0;
    }
  }
  EXPECT_GT(dark, 10) << "the shortcut's text";
}

}  // namespace
