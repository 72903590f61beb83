#include "app/ui/script_annotations.h"

#include <gtest/gtest.h>

namespace {

TEST(BubbleTail, EachSideHasAPictureLeaningEitherWay) {
  struct Case {
    int32_t side;
    float place;
    int32_t variant;
  };
  const Case cases[] = {
      {kBubbleTailTop, 0.0f, 2},    {kBubbleTailTop, 0.49f, 2},   {kBubbleTailTop, 0.5f, 3},
      {kBubbleTailLeft, 0.2f, 1},   {kBubbleTailLeft, 0.75f, 0},  {kBubbleTailBottom, 0.1f, 6},
      {kBubbleTailBottom, 1.0f, 7}, {kBubbleTailRight, 0.3f, 5},  {kBubbleTailRight, 0.5f, 4},
      // An unknown side is the left.
      {9, 0.2f, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(BubbleTailVariant(c.side, c.place), c.variant) << c.side << " " << c.place;
}

// The tip stands on the pane's edge of its side, at the place along the
// body's edge; the picture leaning to the end stands one tail back, so that
// its tip corner is the same point.
TEST(BubbleTail, TheTipStandsOnItsSideAtThePlace) {
  constexpr int32_t t = kBubbleTailLength;
  struct Case {
    int32_t side;
    float place;
    Point tip;
    Point tail;
  };
  const Point body{200, 100};
  const Case cases[] = {
      {kBubbleTailTop, 0.25f, {t + 50, 0}, {t + 50, 0}},
      {kBubbleTailTop, 0.75f, {t + 150, 0}, {150, 0}},
      {kBubbleTailBottom, 0.0f, {t, 100 + 2 * t}, {t, t + 100}},
      {kBubbleTailLeft, 0.5f, {0, t + 50}, {0, 50}},
      {kBubbleTailRight, 0.2f, {200 + 2 * t, t + 20}, {t + 200, t + 20}},
      // The place is held to the side.
      {kBubbleTailRight, 3.0f, {200 + 2 * t, t + 100}, {t + 200, 100}},
      {kBubbleTailTop, -1.0f, {t, 0}, {t, 0}},
  };
  for (const Case& c : cases) {
    const BubbleGeometry g = LayOutBubble(body, c.side, c.place);
    EXPECT_EQ(g.body.x, t);
    EXPECT_EQ(g.paneSize.x, 200 + 2 * t);
    EXPECT_EQ(g.paneSize.y, 100 + 2 * t);
    EXPECT_EQ(g.tip.x, c.tip.x) << c.side << " " << c.place;
    EXPECT_EQ(g.tip.y, c.tip.y) << c.side << " " << c.place;
    EXPECT_EQ(g.tail.x, c.tail.x) << c.side << " " << c.place;
    EXPECT_EQ(g.tail.y, c.tail.y) << c.side << " " << c.place;
  }
}

}  // namespace
