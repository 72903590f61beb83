/*
 * Checks the pod and picker arithmetic with plain numbers, without creating a widget. Most tests
 * run a small table of cases through one function and name the failing case in the message. The
 * corner tests share one builder of entries, and the picking tests share one starting colour.
 * Picking is checked in both directions: a colour is picked at a point, and the marker values read
 * from it must lead back to that point.
 */
#include "app/ui/pods/pod_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pods;

std::string Narrow(const vCString& text) { return text.ToNarrow(); }

TEST(PodPress, AHoldOf250MillisecondsIsAClickAnd251ALongPress) {
  EXPECT_FALSE(IsLongPress(0));
  EXPECT_FALSE(IsLongPress(250));
  EXPECT_TRUE(IsLongPress(251));
  ToolPodPress press;
  press.Begin(0.5f, 100, 1000);
  // The press began at 1000, so 1250 is exactly 250 milliseconds and the comparison is strict.
  EXPECT_FALSE(press.TimedOut(1250));
  EXPECT_TRUE(press.TimedOut(1251));
}

TEST(PodPress, TheToolPodDragsAfterMoreThanFivePixelsAndCountsFromThere) {
  ToolPodPress press;
  press.Begin(0.5f, 100, 0);
  // Moves of exactly 5 pixels to either side stay below the strict threshold and leave the press
  // able to become a long one.
  EXPECT_FALSE(press.Move(105));
  EXPECT_FALSE(press.Move(95));
  EXPECT_FALSE(press.IsDragging()) << "5 pixels either way is still a press";
  EXPECT_FALSE(press.Move(106)) << "the drag starts here, without a change";
  EXPECT_TRUE(press.IsDragging());
  EXPECT_FALSE(press.TimedOut(10000)) << "a drag never turns into a long press";
  // Counted from 106, where the drag started: 10 pixels add 0.10. Counting from the press at 100
  // would give 0.66.
  EXPECT_TRUE(press.Move(116));
  EXPECT_NEAR(press.Size(), 0.6f, 1e-6f);
  EXPECT_FALSE(press.Move(116));
  // From 116 back to 96 is 20 pixels to the left, so 0.6 falls to 0.4.
  EXPECT_TRUE(press.Move(96));
  EXPECT_NEAR(press.Size(), 0.4f, 1e-6f);
}

TEST(PodPress, DraggedSizesStayWithinWhatTheToolsTakeAndTheFirstUnit) {
  struct Case {
    float start;
    int32_t travel;
    float expected;
  };
  for (const Case c : {Case{0.98f, 50, 1.0f}, Case{0.03f, -50, kMinToolSize}, Case{0.2f, -10, 0.1f}}) {
    ToolPodPress press;
    press.Begin(c.start, 0, 0);
    // The first move of 6 pixels only starts the drag; the second one carries the whole travel, so
    // each case measures exactly its own number of pixels.
    press.Move(c.travel > 0 ? 6 : -6);
    press.Move((c.travel > 0 ? 6 : -6) + c.travel);
    EXPECT_NEAR(press.Size(), c.expected, 1e-5f) << c.start << " " << c.travel;
  }
  EXPECT_EQ(ClampDragSize(-1.0f), kMinToolSize);
  EXPECT_EQ(ClampDragSize(3.0f), 1.0f);
}

TEST(PreviewDrag, ThreePixelsAreAClickFourStartADragAndTwoPixelsMakeOnePercent) {
  PreviewSizeDrag drag;
  drag.Begin(0.5f, 50);
  EXPECT_FALSE(drag.Move(53));
  EXPECT_TRUE(drag.IsClickAt(53));
  EXPECT_TRUE(drag.IsClickAt(47));
  // No move to 54 has been reported yet, so this one fails on distance alone, 4 pixels against the
  // 3 allowed.
  EXPECT_FALSE(drag.IsClickAt(54));
  drag.Move(54);
  EXPECT_TRUE(drag.IsDragging());
  // The pointer is back at the press point, but the drag flag stays set until the next Begin.
  EXPECT_FALSE(drag.IsClickAt(50)) << "a released drag is no click";

  PreviewSizeDrag right;
  right.Begin(0.5f, 50);
  // A single move both starts the drag and changes the size. Seven pixels past the anchor at 53
  // halve to 3 steps.
  EXPECT_TRUE(right.Move(53 + 7)) << "7 pixels right of the anchor";
  EXPECT_NEAR(right.Size(), 0.53f, 1e-5f);
  PreviewSizeDrag left;
  left.Begin(0.5f, 50);
  // Seven pixels left of the anchor at 47 truncate to -3 steps, mirroring the right side. Rounding
  // down would give -4 and a size of 0.46.
  left.Move(47 - 7);
  EXPECT_NEAR(left.Size(), 0.47f, 1e-5f);
}

TEST(TypedSize, PercentagesUpTo500BecomeSizesTheToolsTake) {
  struct Case {
    const char16_t* text;
    bool read;
    float size;
  };
  // The readable cases cover clamping at both ends, spaces around the digits and a number too long
  // for 32 bits. The others fail for lack of digits or because something other than a space
  // follows them.
  const Case cases[] = {
      {u"750", true, 5.0f}, {u"500", true, 5.0f}, {u"35", true, 0.35f}, {u" 12 ", true, 0.12f},
      {u"-20", true, kMinToolSize}, {u"0", true, kMinToolSize}, {u"99999999999", true, 5.0f},
      {u"", false, 0.0f}, {u"abc", false, 0.0f}, {u"12a", false, 0.0f}, {u"1.5", false, 0.0f}, {u"-", false, 0.0f},
  };
  for (const Case& c : cases) {
    float size = -1.0f;
    EXPECT_EQ(TypedToolSize(vCString(c.text), &size), c.read) << Narrow(vCString(c.text));
    // For rejected text the expected size in the table is only a filler, so it is not compared.
    if (c.read) {
      EXPECT_NEAR(size, c.size, 1e-6f) << Narrow(vCString(c.text));
    }
  }
}

TEST(PodLabels, SizesShowWholePercentagesOfAtLeastOne) {
  struct Case {
    float size;
    const char* text;
  };
  // 0.004 and 0 would both round to 0% and are raised to 1%, while 5.0 shows that the label is not
  // held to the drag limit.
  for (const Case c : {Case{0.004f, "1%"}, Case{0.015f, "2%"}, Case{1.0f, "100%"}, Case{0.35f, "35%"},
                       Case{0.0f, "1%"}, Case{5.0f, "500%"}}) {
    EXPECT_EQ(Narrow(SizeLabelText(c.size)), c.text) << c.size;
  }
}

TEST(GlassTint, EachChannelMovesAboutAThirdOfTheWayAndNeverBorrowsFromItsNeighbour) {
  // White toward black loses 80 of 255 and leaves 175, or AF; black toward white in the next check
  // gains 80, or 50 in hexadecimal.
  EXPECT_EQ(GlassBlend(0xFFFFFFFFu, 0xFF000000u), 0xFFAFAFAFu);
  EXPECT_EQ(GlassBlend(0xFF000000u, 0xFFFFFFFFu), 0xFF505050u);
  // Channels going opposite ways: a packed sum would carry between them.
  EXPECT_EQ(GlassBlend(0xFFFF00FFu, 0xFF00FF00u), 0xFFAF50AFu);
  // Steps of 3 reach both ends, since 255 is 3 * 85, so the extremes are part of the sweep.
  for (uint32_t base = 0; base < 256; base += 3) {
    for (uint32_t colour = 0; colour < 256; colour += 3) {
      const uint32_t b = base * 0x010101u;
      const uint32_t c = colour * 0x010101u;
      const uint32_t mixed = GlassBlend(b, c) & 0xFFu;
      // The result must lie between the two inputs, whichever is larger; when they are equal this
      // pins it to that very value.
      EXPECT_GE(mixed, std::min(base, colour)) << base << " " << colour;
      EXPECT_LE(mixed, std::max(base, colour)) << base << " " << colour;
      // All three channels start equal and must end equal. A carry or borrow between neighbours
      // would make them differ.
      EXPECT_EQ(GlassBlend(b, c) & 0xFFFFFFu, mixed * 0x010101u);
    }
  }
}

TEST(Thumbnails, APictureKeepsItsAspectAndASizeThatFits) {
  struct Case {
    int32_t w, h, box_w, box_h, fit_w, fit_h;
  };
  // In order: a picture that already fits, two limited by width, one limited by height, one whose
  // height would round to 0 but is kept at 1, and an empty one that stays empty.
  for (const Case c : {Case{25, 20, 50, 30, 25, 20}, Case{1000, 500, 50, 30, 50, 25}, Case{1000, 500, 44, 28, 44, 22},
                       Case{100, 1000, 50, 30, 3, 30}, Case{10000, 1, 50, 30, 50, 1}, Case{0, 10, 50, 30, 0, 0}}) {
    const Extent fitted = FitInto(c.w, c.h, c.box_w, c.box_h);
    EXPECT_EQ(fitted.width, c.fit_w) << c.w << "x" << c.h;
    EXPECT_EQ(fitted.height, c.fit_h) << c.w << "x" << c.h;
  }
}

// A corner as the standard set gives it: the corner pod, three pods over
// it, the separator and one along the bottom.
std::vector<CornerEntry> StandardCorner(bool corner_visible, bool corner_hidden) {
  std::vector<CornerEntry> entries(6);
  // A corner pod that does not show keeps its size of 72 but gets an empty extent, so it takes no
  // room in the stack.
  entries[0] = {false, corner_hidden, corner_visible, {72, 72}, corner_visible ? Extent{72, 72} : Extent{}};
  for (int i = 1; i <= 3; ++i) entries[i] = {false, false, true, {56, 56}, {56, 56}};
  entries[4].separator = true;
  entries[5] = {false, false, true, {56, 56}, {56, 56}};
  return entries;
}

TEST(CornerLayout, PodsStackOverTheCornerPodAndRunAlongTheBottomPastIt) {
  const std::vector<CornerPlace> places = LayoutCorner(StandardCorner(true, false), {72, 72});
  // Each stacked pod starts 10 past the one before: 10 + 72 + 10 = 92, then steps of 66. The last
  // pod follows the separator and starts at 72 + 20 = 92 along the bottom; the fifth pair is a
  // filler for the separator.
  const int expected[][2] = {{10, 10}, {10, 92}, {10, 158}, {10, 224}, {0, 0}, {92, 10}};
  for (size_t i = 0; i < places.size(); ++i) {
    if (i == 4) {
      EXPECT_FALSE(places[i].placed);
      continue;
    }
    EXPECT_TRUE(places[i].placed) << i;
    EXPECT_EQ(places[i].x, expected[i][0]) << i;
    EXPECT_EQ(places[i].y, expected[i][1]) << i;
  }
}

TEST(CornerLayout, AUserHiddenCornerPodTakesNoRoomAndTheRunStartsPastTheFirstPod) {
  const std::vector<CornerPlace> places = LayoutCorner(StandardCorner(false, true), {});
  EXPECT_FALSE(places[0].placed);
  EXPECT_EQ(places[1].y, 10);
  EXPECT_EQ(places[2].y, 76);
  // The corner extent is empty, so the width comes from the first pod that was placed, which is 56
  // wide.
  EXPECT_EQ(places[5].x, 56 + 20);
}

TEST(CornerLayout, ADockedPickerTakesTheCornerPodsPlace) {
  // The picker of 260 x 300 stands in for the hidden corner pod.
  std::vector<CornerEntry> entries = StandardCorner(false, false);
  // Only the extent changes; the entry itself still does not show. This separates taking room from
  // being placed.
  entries[0].extent = {240, 280};
  const std::vector<CornerPlace> places = LayoutCorner(entries, {240, 280});
  EXPECT_FALSE(places[0].placed);
  EXPECT_EQ(places[1].y, 300) << "the stack starts at the picker's height";
  // The corner width of 240 plus 20, taken from the extent passed in rather than from the 72 of
  // the entry's own size.
  EXPECT_EQ(places[5].x, 260) << "the run starts past the picker";
}

TEST(CornerLayout, LaterSeparatorsAreIgnored) {
  std::vector<CornerEntry> entries = StandardCorner(true, false);
  CornerEntry separator;
  separator.separator = true;
  // Inserted right after the first separator, which moves the bottom pod from index 5 to 6.
  entries.insert(entries.begin() + 5, separator);
  const std::vector<CornerPlace> places = LayoutCorner(entries, {72, 72});
  EXPECT_EQ(places[6].x, 92);
  EXPECT_EQ(places[6].y, 10);
}

TEST(HideUnderPen, TheRectangleCountsWithItsEdges) {
  const Rect rect{10, 20, 66, 76};
  struct Case {
    int32_t x, y;
    bool inside;
  };
  // The four corners come first, then one point just beyond each side, so an exclusive comparison
  // on any side would fail a case.
  for (const Case c : {Case{10, 20, true}, Case{66, 76, true}, Case{66, 20, true}, Case{10, 76, true},
                       Case{9, 40, false}, Case{67, 40, false}, Case{30, 19, false}, Case{30, 77, false}}) {
    EXPECT_EQ(ContainsInclusive(rect, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST(PickerGeometry, AngleAndRadiusRunFromTheBottomRightPixel) {
  constexpr int32_t w = 200;
  EXPECT_FLOAT_EQ(PickerAngle(w, w, w - 1, w - 1), 0.0f);
  EXPECT_FLOAT_EQ(PickerDistance(w, w, w - 1, w - 1), 0.0f);
  EXPECT_FLOAT_EQ(DiscPickRadius(PickerDistance(w, w, w - 1, w - 1), w), 0.0f);
  EXPECT_FLOAT_EQ(PickerAngle(w, w, w - 1, 0), 1.0f) << "the top-right pixel";
  EXPECT_FLOAT_EQ(PickerAngle(w, w, 0, w - 1), 0.0f) << "the bottom-left pixel";
  // The point is 99 pixels from the corner pixel in both directions, so it lies on the diagonal
  // and gives half of the quarter turn.
  EXPECT_NEAR(PickerAngle(w, w, 100, 100), 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(DiscPickRadius(95.0f, w), 0.0f) << "nearer than 96 pixels";
  EXPECT_FLOAT_EQ(DiscPickRadius(96.0f, w), 0.0f);
  EXPECT_FLOAT_EQ(DiscPickRadius(static_cast<float>(w - 1), w), 1.0f) << "the edge";
  // A point beyond the rim is held at the full value rather than rejected.
  EXPECT_FLOAT_EQ(DiscPickRadius(400.0f, w), 1.0f);
  EXPECT_FLOAT_EQ(DiscDrawRadius(50.0f, w), 0.0f);
}

// Three different values away from 0 and 1, so that swapped or clamped components would show up in
// the comparisons.
ColourRecord Current() {
  ColourRecord c;
  SetColourHLS(c, 0.3f, 0.4f, 0.6f);
  return c;
}

TEST(PickerPicking, TheDiscSetsTwoComponentsByModeAndKeepsTheThird) {
  struct Case {
    int32_t mode;
    // Expected hue, lightness, saturation (HLS modes) or red, green, blue.
    float first, second, third;
    bool hls;
  };
  // Components that a mode does not pick are expected at their values in this colour. In mode 5
  // the angle of 0.25 belongs to blue and the radius of 0.75 to green.
  const ColourRecord c = Current();
  const Case cases[] = {
      {0, 0.25f, 0.75f, c.saturation, true}, {1, 0.25f, c.lightness, 0.75f, true},
      {2, c.hue, 0.25f, 0.75f, true},        {3, 0.25f, 0.75f, c.blue, false},
      {4, 0.25f, c.green, 0.75f, false},     {5, c.red, 0.75f, 0.25f, false},
  };
  for (const Case& k : cases) {
    ColourRecord picked = c;
    PickOnDisc(k.mode, 0.25f, 0.75f, &picked);
    if (k.hls) {
      EXPECT_NEAR(picked.hue, k.first, 1e-5f) << k.mode;
      EXPECT_NEAR(picked.lightness, k.second, 1e-5f) << k.mode;
      EXPECT_NEAR(picked.saturation, k.third, 1e-5f) << k.mode;
    } else {
      EXPECT_NEAR(picked.red, k.first, 1e-5f) << k.mode;
      EXPECT_NEAR(picked.green, k.second, 1e-5f) << k.mode;
      EXPECT_NEAR(picked.blue, k.third, 1e-5f) << k.mode;
    }
    // The round trip: the marker values read from the new colour must return the angle and radius
    // that were picked, which ties the two mode mappings together.
    const MarkerValues marker = MarkerValuesOf(k.mode, picked);
    EXPECT_NEAR(marker.disc_angle, 0.25f, 1e-4f) << "the marker stands where the pick was, mode " << k.mode;
    EXPECT_NEAR(marker.disc_radius, 0.75f, 1e-4f) << k.mode;
  }
}

TEST(PickerPicking, TheRingSetsTheThirdComponent) {
  const ColourRecord c = Current();
  // Stops before mode 6, for which neither picking nor the marker values have a case.
  for (int32_t mode = 0; mode < 6; ++mode) {
    ColourRecord picked = c;
    PickOnRing(mode, 0.2f, &picked);
    EXPECT_NEAR(MarkerValuesOf(mode, picked).ring, 0.2f, 1e-4f) << mode;
    // Moving along the ring must leave the disc marker's angle where it was.
    EXPECT_NEAR(MarkerValuesOf(mode, picked).disc_angle, MarkerValuesOf(mode, c).disc_angle, 1e-4f) << mode;
  }
}

TEST(PickerPicking, InModeTwoAGreyKeepsItsHue) {
  ColourRecord grey;
  SetColourHLS(grey, 0.6f, 0.5f, 0.0f);
  // A radius of 0 keeps the saturation at 0. Hue cannot be recovered from equal red, green and
  // blue, so it survives only because the stored one is passed on.
  PickOnDisc(2, 0.8f, 0.0f, &grey);
  EXPECT_NEAR(grey.hue, 0.6f, 1e-6f);
  EXPECT_NEAR(grey.lightness, 0.8f, 1e-6f);
  EXPECT_NEAR(grey.red, 0.8f, 1e-5f);
  EXPECT_NEAR(grey.blue, 0.8f, 1e-5f);
}

TEST(PickerDrawing, TheDiscAndRingShowTheirModesComponents) {
  const ColourRecord c = Current();
  EXPECT_EQ(DiscPixel(3, 1.0f, 0.0f, c), 0xFF0000u);
  EXPECT_EQ(DiscPixel(4, 0.0f, 1.0f, c), 0x0000FFu);
  EXPECT_EQ(DiscPixel(5, 1.0f, 1.0f, c), 0x00FFFFu);
  EXPECT_EQ(DiscPixel(0, 0.0f, 0.5f, c), 0xFF0000u) << "hue 0 at full saturation";
  // Half of 255 is 127.5, which rounds up to 128, or 80 in hexadecimal.
  EXPECT_EQ(DiscPixel(2, 0.5f, 0.0f, c), 0x808080u) << "a grey of the angle at radius 0";
  EXPECT_EQ(RingPixel(2, 0.0f, c), 0xFF0000u);
  EXPECT_EQ(RingPixel(3, 1.0f, c), 0x0000FFu);
  EXPECT_EQ(RingPixel(5, 1.0f, c), 0xFF0000u);
}

TEST(PickerMarkers, TheyStandOnTheirValuesRadiiAndAngles) {
  float x = 0.0f;
  float y = 0.0f;
  // At angle 0 and radius value 0 the marker lies on the bottom edge, 96 pixels left of the corner
  // pixel at 199.
  DiscMarkerCentre(200, {0.0f, 0.0f, 0.0f}, &x, &y);
  EXPECT_NEAR(x, 199.0f - 96.0f, 1e-4f);
  EXPECT_NEAR(y, 199.0f, 1e-4f);
  // A full angle and radius put it at the top of the right edge. The looser tolerance allows for
  // the cosine of a quarter turn not being exactly zero in float.
  DiscMarkerCentre(200, {1.0f, 1.0f, 0.0f}, &x, &y);
  EXPECT_NEAR(x, 199.0f, 1e-3f);
  EXPECT_NEAR(y, 0.0f, 1e-3f);
  RingMarkerCentre(240, 0.0f, &x, &y);
  // The ring runs from 214 to 240, and its middle is 227.
  EXPECT_NEAR(x, 239.0f - 227.0f, 1e-4f) << "midway through the ring";
  EXPECT_NEAR(y, 239.0f, 1e-4f);
  RingMarkerCentre(240, 1.0f, &x, &y);
  EXPECT_NEAR(x, 239.0f, 1e-3f);
  EXPECT_NEAR(y, 12.0f, 1e-3f);
}

TEST(MetallicRing, AValueOfHalfFillsUpToTheDiagonalWithAnEdgeThatNarrowsOutward) {
  constexpr int32_t ring = 90;
  // At distance 60 the edge reaches about 0.0041 to either side, so 0.01 away from the value is
  // already fully covered or fully clear.
  EXPECT_EQ(MetallicCover(0.49f, 60.0f, ring, 0.5f), 255);
  EXPECT_EQ(MetallicCover(0.51f, 60.0f, ring, 0.5f), 0);
  // The ramp gives 127.5 here, so a result of 127 or 128 is accepted.
  EXPECT_NEAR(MetallicCover(0.5f, 60.0f, ring, 0.5f), 127.5, 0.5) << "halfway at the diagonal";
  // Just past the diagonal, the soft edge still covers near the centre and not
  // at the rim.
  EXPECT_GT(MetallicCover(0.504f, 30.0f, ring, 0.5f), 0);
  // At distance 30 the half-width is about 0.0057 and takes in an angle 0.004 past the value; at
  // 89 it has shrunk to about 0.0030 and does not.
  EXPECT_EQ(MetallicCover(0.504f, 89.0f, ring, 0.5f), 0);
  // The edge is centred on the value even at the ends of the range, so a value of 0 still half
  // covers angle 0, and a value of 1 only half covers angle 1.
  EXPECT_NEAR(MetallicCover(0.0f, 60.0f, ring, 0.0f), 127.5, 0.5);
  EXPECT_NEAR(MetallicCover(1.0f, 60.0f, ring, 1.0f), 127.5, 0.5);
  EXPECT_EQ(MetallicCover(0.99f, 60.0f, ring, 1.0f), 255);
}

}  // namespace
