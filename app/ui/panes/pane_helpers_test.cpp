/*
 * Checks the string helpers, the black and white colouring and the cleared layout spec on widgets
 * made on the spot, without an application or a window.
 */
#include "app/ui/panes/pane_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"

namespace {

std::u16string Text(const vCString& text) { return std::u16string(text.c_str()); }

TEST(PaneHelpers, NumbersAreWrittenUnsignedAndJoinedToTexts) {
  EXPECT_EQ(Text(StringFromNumber(0)), u"0");
  EXPECT_EQ(Text(StringFromNumber(7)), u"7");
  EXPECT_EQ(Text(StringFromNumber(1000)), u"1000");
  EXPECT_EQ(Text(StringFromNumber(0xFFFFFFFFu)), u"4294967295");
  EXPECT_EQ(Text(StringFromNumber(0x80000000u)), u"2147483648") << "the top bit set is never negative";
  EXPECT_EQ(Text(StringPlusNumber(vCString(u"Layer "), 3)), u"Layer 3");
  EXPECT_EQ(Text(StringPlusNumber(vCString(), 12)), u"12");
  EXPECT_EQ(Text(ConcatTextAndString(u"Copy of ", vCString(u"Sky"))), u"Copy of Sky");
  EXPECT_EQ(Text(ConcatTextAndString(nullptr, vCString(u"Sky"))), u"Sky");
  EXPECT_EQ(Text(ConcatTextAndString(u"", vCString(u"Sky"))), u"Sky");
}

TEST(PaneHelpers, BlackOrWhiteOnlyWhenTheColourDiffers) {
  CCoWidget widget;
  uint32_t colour = 0;
  // The rows share one widget and depend on their order: mode 2 changes nothing, so it must still
  // find the white that mode 1 left.
  for (const auto& [mode, wanted] : {std::pair<int32_t, uint32_t>{0, 0xFF000000u}, {1, 0xFFFFFFFFu}, {2, 0xFFFFFFFFu}}) {
    SetWidgetColourBlackWhite(&widget, mode);
    widget.GetColour(&colour);
    EXPECT_EQ(colour, wanted) << mode;
  }
  // Nothing is expected of these two calls but that they return: a null widget and one without a
  // colour are both passed over.
  SetWidgetColourBlackWhite(nullptr, 0);
  CWidget plain;
  SetWidgetColourBlackWhite(&plain, 0);
}

TEST(PaneHelpers, AClearedPositionSpecIsANewWidgets) {
  CWidget widget;
  WidgetLayoutSpec& spec = widget.GetLayoutSpec();
  spec.x_value = 12.0f;
  spec.width_inset = 1;
  spec.y_centred = 1;
  // The addresses are compared because the function must clear the caller's record and hand back
  // that same one, not a copy.
  EXPECT_EQ(&ClearPositionSpec(spec), &spec);
  const CWidget fresh;
  const WidgetLayoutSpec& made = const_cast<CWidget&>(fresh).GetLayoutSpec();
  EXPECT_EQ(spec.x_value, made.x_value);
  EXPECT_EQ(spec.width_inset, made.width_inset);
  EXPECT_EQ(spec.y_centred, made.y_centred);
  EXPECT_EQ(spec.width_value, 0.0f);
}

}  // namespace
