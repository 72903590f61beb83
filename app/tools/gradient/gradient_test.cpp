/*
 * Checks the gradient model from evaluation at one position up to a ramp drawn into an image.
 * Evaluation is tried on two stops, then with opacity stops, the current colour pair and several
 * stops at one location; the stored order, the ids and the segment search have tests of their own.
 * The fixture registers a small backbone that supplies the colour pair and sets the shared stop
 * counter to 0, so the expected ids do not depend on which test ran before.
 */
#include "app/tools/gradient/gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/core/colour_record.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// The backbone's colour pair as the gradient asks for it.
class GradientColoursBackbone : public vCCmdTarget {
 public:
  // The low and high parameters together carry the address of the caller's ColourState, which the
  // reply fills. Other messages, and this one with set not 0, return success too but write
  // nothing.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == 0xFF001187u && set == 0) *PointerFromParam<ColourState>(low, high) = colours;
    return kResultSuccess;
  }
  // Copied out at each request, so a test can change the pair between two evaluations of the same
  // gradient.
  ColourState colours;
};

class GradientModelTest : public ::testing::Test {
 protected:
  // The counter outlives a gradient, hence the reset: the first stop inserted in a test gets id 0.
  void SetUp() override {
    SetColourRGB(backbone_.colours.primary, 1.0f, 1.0f, 0.0f);    // yellow foreground
    SetColourRGB(backbone_.colours.secondary, 0.0f, 0.0f, 1.0f);  // blue background
    SetGlobalBackbone(&backbone_);
    SetStopSerialCounter(0);
  }
  // backbone_ dies with the fixture, so a global pointer left set would dangle.
  void TearDown() override { SetGlobalBackbone(nullptr); }

  static CTNGradientPoint Colour(float location, float r, float g, float b, float midpoint = 0.5f,
                                 int32_t kind = kStopOwnColour) {
    CTNGradientPoint stop;
    stop.location = location;
    stop.midpoint = midpoint;
    stop.kind = kind;
    SetStopColour(stop, r, g, b);
    return stop;
  }
  static CTNAlphaPoint Alpha(float location, float opacity, float midpoint = 0.5f) {
    CTNAlphaPoint stop;
    stop.location = location;
    stop.opacity = opacity;
    stop.midpoint = midpoint;
    return stop;
  }

  GradientColoursBackbone backbone_;
};

void ExpectColour(const GradientColour& c, float r, float g, float b, float a, const char* what) {
  EXPECT_NEAR(c.red, r, 1e-5f) << what;
  EXPECT_NEAR(c.green, g, 1e-5f) << what;
  EXPECT_NEAR(c.blue, b, 1e-5f) << what;
  EXPECT_NEAR(c.opacity, a, 1e-5f) << what;
}

// Red at 0.2 to blue at 0.8, the second stop's midpoint and the smoothness
// as the row says. The spline values are the Catmull-Rom polynomial's at
// s = 0.5 over (red, red, mid, blue) and (red, mid, blue, blue).
TEST_F(GradientModelTest, EvaluateFollowsTheMidpointTheSmoothnessAndTheEnds) {
  // Positions count relative to the segment: t = 0.35 lies (0.35 - 0.2) / 0.6 = 0.25 of the way
  // in. With midpoint 0.25 the even mix sits there, so 0.575, at 0.625, is half way through the
  // remaining 0.75 and gives 0.75 blue. On the spline a quarter in, red is (-1 + 9 * 1 + 9 * 0.5 -
  // 0) / 16 = 0.78125, and smoothness 0.5 averages that with the straight 0.75 to 0.765625.
  const struct {
    float midpoint, smoothness, t;
    int32_t reverse;
    float red, blue;
    const char* what;
  } cases[] = {
      {0.5f, 0.0f, 0.35f, 0, 0.75f, 0.25f, "straight, a quarter in"},
      {0.5f, 0.0f, 0.5f, 0, 0.5f, 0.5f, "straight, the middle"},
      {0.25f, 0.0f, 0.35f, 0, 0.5f, 0.5f, "the middle value at the midpoint"},
      {0.25f, 0.0f, 0.275f, 0, 0.75f, 0.25f, "half way to the midpoint"},
      {0.25f, 0.0f, 0.575f, 0, 0.25f, 0.75f, "half way from the midpoint"},
      {0.0f, 0.0f, 0.2f, 0, 0.5f, 0.5f, "midpoint 0 at the stop itself: the middle, not 0 / 0"},
      {0.0f, 0.0f, 0.5f, 0, 0.25f, 0.75f, "midpoint 0 further on"},
      {0.0f, 1.0f, 0.2f, 0, 0.5f, 0.5f, "midpoint 0 with the spline"},
      {1.0f, 0.0f, 0.5f, 0, 0.75f, 0.25f, "midpoint 1"},
      {1.0f, 0.0f, 0.8f, 0, 0.0f, 1.0f, "midpoint 1 at the last stop"},
      {0.5f, 1.0f, 0.35f, 0, 0.78125f, 0.21875f, "the spline, a quarter in"},
      {0.5f, 1.0f, 0.65f, 0, 0.21875f, 0.78125f, "the spline, three quarters in"},
      {0.5f, 1.0f, 0.5f, 0, 0.5f, 0.5f, "the spline through the middle value"},
      {0.5f, 0.5f, 0.35f, 0, 0.765625f, 0.234375f, "half of each"},
      {0.5f, 1.0f, 0.1f, 0, 1.0f, 0.0f, "before the first stop"},
      {0.5f, 1.0f, 0.9f, 0, 0.0f, 1.0f, "after the last stop"},
      {0.5f, 1.0f, -3.0f, 0, 1.0f, 0.0f, "below 0"},
      {0.5f, 1.0f, 7.0f, 0, 0.0f, 1.0f, "above 1"},
      {0.5f, 0.0f, 0.35f, 1, 0.25f, 0.75f, "reversed"},
      {0.5f, 0.0f, 0.1f, 1, 0.0f, 1.0f, "reversed, before the first stop"},
  };
  for (const auto& c : cases) {
    CTNGradient gradient;
    gradient.SetSmoothness(c.smoothness);
    ASSERT_EQ(kResultSuccess, gradient.AddColourStop(Colour(0.2f, 1, 0, 0)));
    ASSERT_EQ(kResultSuccess, gradient.AddColourStop(Colour(0.8f, 0, 0, 1, c.midpoint)));
    const GradientColour value = gradient.Evaluate(c.t, c.reverse);
    ExpectColour(value, c.red, 0.0f, c.blue, 1.0f, c.what);
    // A midpoint of 0 or 1 leaves one side of the segment without length, where a plain division
    // would give 0 / 0.
    EXPECT_FALSE(std::isnan(value.red)) << c.what;
  }
}

TEST_F(GradientModelTest, OpacityStopsTheEmptyGradientAndTheColourPair) {
  CTNGradient empty;
  ExpectColour(empty.Evaluate(0.0f, 0), 1, 1, 0, 1, "the foreground at 0");
  ExpectColour(empty.Evaluate(1.0f, 0), 0, 0, 1, 1, "the background at 1");
  ExpectColour(empty.Evaluate(0.5f, 0), 0.5f, 0.5f, 0.5f, 1, "their mean in the middle");

  // One opacity stop of 0 hides every colour.
  CTNGradient hidden;
  hidden.AddColourStop(Colour(0.0f, 1, 0, 0));
  hidden.AddOpacityStop(Alpha(0.3f, 0.0f));
  // At opacity 0 the colour channels are expected to be 0 too, although the stop is red. Partly
  // transparent values are not multiplied by their opacity: the pair below keeps red at 0.75 with
  // opacity 0.75.
  for (const float t : {0.0f, 0.5f, 1.0f}) ExpectColour(hidden.Evaluate(t, 0), 0, 0, 0, 0, "no opacity");

  // Opacity ramps apart from the colours; stops of kinds 1 and 2 follow the
  // colour pair when it changes.
  CTNGradient pair;
  pair.SetSmoothness(0.0f);
  // The 0.3 grey must not show in a result: stops of these kinds take their colour from the
  // backbone and not from their own channels.
  pair.AddColourStop(Colour(0.0f, 0.3f, 0.3f, 0.3f, 0.5f, kStopForeground));
  pair.AddColourStop(Colour(1.0f, 0.3f, 0.3f, 0.3f, 0.5f, kStopBackground));
  pair.AddOpacityStop(Alpha(0.0f, 1.0f));
  pair.AddOpacityStop(Alpha(1.0f, 0.0f));
  ExpectColour(pair.Evaluate(0.25f, 0), 0.75f, 0.75f, 0.25f, 0.75f, "yellow to blue");
  SetColourRGB(backbone_.colours.primary, 0.0f, 1.0f, 0.0f);
  ExpectColour(pair.Evaluate(0.25f, 0), 0.0f, 0.75f, 0.25f, 0.75f, "green to blue");
  ExpectColour(pair.Evaluate(1.0f, 0), 0, 0, 0, 0, "transparent at the end");
}

TEST_F(GradientModelTest, StopsAtOneLocationMakeAHardEdge) {
  CTNGradient gradient;
  gradient.SetSmoothness(0.0f);
  gradient.AddColourStop(Colour(0.0f, 1, 0, 0));
  // Green has to be stored before blue: the first stop at 0.5 ends the segment from red, the last
  // one begins the segment to white. The other order would change the colours on both sides.
  gradient.AddColourStop(Colour(0.5f, 0, 1, 0));
  gradient.AddColourStop(Colour(0.5f, 0, 0, 1));
  gradient.AddColourStop(Colour(1.0f, 1, 1, 1));
  ExpectColour(gradient.Evaluate(0.25f, 0), 0.5f, 0.5f, 0, 1, "red to green below the edge");
  ExpectColour(gradient.Evaluate(0.5f, 0), 0, 0, 1, 1, "the last stop of the edge at it");
  ExpectColour(gradient.Evaluate(0.75f, 0), 0.5f, 0.5f, 1, 1, "blue to white above it");
  // The spline takes no neighbour across the edge: green would pull the
  // green channel up.
  gradient.SetSmoothness(1.0f);
  // 0.625 is a quarter into the segment from 0.5 to 1. With blue repeated as the outer point, red
  // runs over 0, 0, 0.5, 1 and gives (9 * 0.5 - 1) / 16 = 0.21875.
  ExpectColour(gradient.Evaluate(0.625f, 0), 0.21875f, 0.21875f, 1, 1, "the spline after the edge");
}

TEST_F(GradientModelTest, StopsAreKeptInOrderAndAddressedByTheirIds) {
  CTNGradient gradient;
  // Inserted out of order, three at one location: with one stored an equal
  // one goes after it, with two or more before the first.
  CTNGradientPoint a = Colour(0.5f, 1, 0, 0);
  CTNGradientPoint b = Colour(0.5f, 0, 1, 0);
  CTNGradientPoint c = Colour(0.5f, 0, 0, 1);
  CTNGradientPoint d = Colour(0.1f, 1, 1, 1);
  CTNGradientPoint e = Colour(0.9f, 0, 0, 0);
  for (CTNGradientPoint* stop : {&a, &b, &c, &d, &e}) ASSERT_EQ(kResultSuccess, gradient.InsertColourStop(*stop));
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < gradient.GetColourStopCount(); ++i) ids.push_back(gradient.GetColourStopAt(i)->id);
  // Ids follow the order of insertion, a to e getting 0 to 4, while the storage grows as a; a b; c
  // a b; d c a b; d c a b e.
  EXPECT_EQ((std::vector<int32_t>{3, 2, 0, 1, 4}), ids);
  // Indexes outside the list are brought to its nearest end, as long as it holds a stop; the
  // emptied copy below answers null.
  EXPECT_EQ(gradient.GetColourStopAt(-5)->id, 3);
  EXPECT_EQ(gradient.GetColourStopAt(99)->id, 4);
  EXPECT_EQ(GetStopSerialCounter(), 5);

  // Moved past its neighbours it keeps its id and colour.
  ASSERT_EQ(kResultSuccess, gradient.MoveColourStop(3, 2.0f));
  EXPECT_EQ(gradient.GetColourStopAt(4)->id, 3);
  // The requested 2.0 is limited to 1, the end of the gradient.
  EXPECT_EQ(gradient.GetColourStopAt(4)->location, 1.0f);
  EXPECT_EQ(gradient.GetColourStopAt(4)->red, 1.0f);
  EXPECT_EQ(gradient.MoveColourStop(77, 0.5f), kResultHandled);
  EXPECT_EQ(gradient.RemoveColourStop(77), kResultHandled);
  EXPECT_EQ(gradient.RemoveColourStop(2), kResultSuccess);
  EXPECT_EQ(gradient.IndexOfColourPoint(2), -1);
  EXPECT_EQ(gradient.GetColourStopCount(), 4);

  CTNAlphaPoint alpha = Alpha(0.4f, 0.5f);
  ASSERT_EQ(kResultSuccess, gradient.InsertOpacityStop(alpha));
  // Both kinds of stop draw their ids from one counter, so FindPoint needs no more than the id.
  // The result has to be cast to the right kind; stopType is 1 for an opacity stop and 0 for a
  // colour stop.
  EXPECT_EQ(static_cast<CTNAlphaPoint*>(gradient.FindPoint(alpha.id))->stopType, 1);
  EXPECT_EQ(static_cast<CTNGradientPoint*>(gradient.FindPoint(0))->stopType, 0);
  EXPECT_EQ(gradient.FindPoint(99), nullptr);

  // Numbering starts again at 0 with the colour stops first: the four left take 0 to 3, the
  // opacity stop 4, and the counter ends at 5.
  gradient.RenumberStops();
  EXPECT_EQ(gradient.GetColourStopAt(0)->id, 0);
  EXPECT_EQ(gradient.GetOpacityStopAt(0)->id, 4);
  EXPECT_EQ(GetStopSerialCounter(), 5);

  // A copy is a copy: changing it leaves the original.
  CTNGradient copy(gradient);
  copy.RemoveOpacityStop(4);
  EXPECT_EQ(gradient.GetOpacityStopCount(), 1);
  copy.Clear();
  EXPECT_EQ(copy.GetSmoothness(), 1.0f);
  EXPECT_EQ(copy.GetColourStopAt(0), nullptr);
  EXPECT_EQ(kResultSuccess, copy.AddColourStop(Colour(0.3f, 1, 0, 0)));
}

TEST_F(GradientModelTest, TheSegmentIsTheLastStopAtOrBeforeTheLocation) {
  CTNGradient gradient;
  for (const float at : {0.1f, 0.3f, 0.3f, 0.6f, 0.9f}) gradient.AddColourStop(Colour(at, 0, 0, 0));
  const struct {
    float at;
    int32_t segment;
  } cases[] = {{0.0f, -1}, {0.1f, 0}, {0.2f, 0}, {0.3f, 1}, {0.5f, 2}, {0.6f, 3}, {0.89f, 3}, {0.9f, 4}, {1.0f, 4}};
  for (const auto& c : cases) {
    const int32_t found = gradient.FindColourSegment(Colour(c.at, 0, 0, 0));
    // The search may land on either stop of 0.3; the evaluation steps on over
    // stops of the same location.
    if (c.at == 0.3f) {
      EXPECT_TRUE(found == 1 || found == 2) << c.at;
    } else {
      EXPECT_EQ(found, c.segment) << c.at;
    }
  }
  CTNGradient one;
  one.AddOpacityStop(Alpha(0.5f, 1.0f));
  EXPECT_EQ(one.FindOpacitySegment(Alpha(0.4f, 0)), -1);
  EXPECT_EQ(one.FindOpacitySegment(Alpha(0.5f, 0)), 0);
  EXPECT_EQ(CTNGradient().FindOpacitySegment(Alpha(0.5f, 0)), -1);
}

TEST_F(GradientModelTest, TheRampShowsTheCheckerboardThroughItsTransparentParts) {
  // Opaque red at the right, transparent at the left, half way in between.
  CTNGradient gradient;
  gradient.AddColourStop(Colour(0.0f, 1, 0, 0));
  gradient.AddOpacityStop(Alpha(0.0f, 0.0f));
  gradient.AddOpacityStop(Alpha(1.0f, 1.0f));
  gradient.SetSmoothness(0.0f);
  // With nine columns x = 0 shows the gradient at 0 and x = 8 shows it at 1, so the edge pixels
  // can be compared exactly.
  CImage image(9, 8);
  CImNav nav(&image);
  nav.Fill(0x12345678u);
  // Transparent throughout: the board of 4 x 4 squares.
  CTNGradient clear;
  clear.AddOpacityStop(Alpha(0.0f, 0.0f));
  ASSERT_EQ(kResultSuccess, clear.RenderRamp(&nav, 0, 0));
  const struct {
    int32_t x, y;
    uint32_t pixel;
  } board[] = {{0, 0, 0xFFC0C0C0u}, {3, 3, 0xFFC0C0C0u}, {4, 0, 0xFFF0F0F0u}, {0, 4, 0xFFF0F0F0u},
               {5, 1, 0xFFF0F0F0u}, {4, 4, 0xFFC0C0C0u}, {8, 7, 0xFFF0F0F0u}};
  // A square is the darker grey where x / 4 + y / 4 is even: (4, 4) gives 1 + 1 = 2 and 0xC0, (8,
  // 7) gives 2 + 1 = 3 and 0xF0.
  for (const auto& b : board) EXPECT_EQ(nav.GetRow(b.y)[b.x], b.pixel) << b.x << ", " << b.y;

  ASSERT_EQ(kResultSuccess, gradient.RenderRamp(&nav, 0, 0));
  EXPECT_EQ(nav.GetRow(0)[0], 0xFFC0C0C0u);
  EXPECT_EQ(nav.GetRow(4)[0], 0xFFF0F0F0u);
  for (int32_t y = 0; y < 8; ++y) EXPECT_EQ(nav.GetRow(y)[8], 0xFFFF0000u) << y;

  // 128 / 255 opaque red: 192 grey becomes 224 red and 95, 240 becomes 248
  // and 119.
  CTNGradient half;
  half.AddColourStop(Colour(0.0f, 1, 0, 0));
  half.AddOpacityStop(Alpha(0.0f, 0.5f));
  ASSERT_EQ(kResultSuccess, half.RenderRamp(&nav, 0, 0));
  EXPECT_EQ(nav.GetRow(0)[0], 0xFFE05F5Fu);
  EXPECT_EQ(nav.GetRow(0)[4], 0xFFF87777u);
  // A ramp colour equal to the board's shows the board.
  CTNGradient grey;
  grey.AddColourStop(Colour(0.0f, 192.0f / 255.0f, 192.0f / 255.0f, 192.0f / 255.0f));
  grey.AddOpacityStop(Alpha(0.0f, 0.5f));
  ASSERT_EQ(kResultSuccess, grey.RenderRamp(&nav, 0, 0));
  EXPECT_EQ(nav.GetRow(0)[0], 0xFFC0C0C0u);

  // Keeping the alpha writes the colour only.
  nav.Fill(0x11000000u);
  ASSERT_EQ(kResultSuccess, gradient.RenderRamp(&nav, 0, 1));
  // The last argument 1 keeps the 0x11 in the top byte; with 0 the ramp writes 0xFF there.
  EXPECT_EQ(nav.GetRow(3)[8], 0x11FF0000u);
  // Reversed, the opaque end is at the left.
  ASSERT_EQ(kResultSuccess, gradient.RenderRamp(&nav, 1, 0));
  EXPECT_EQ(nav.GetRow(0)[0], 0xFFFF0000u);
  EXPECT_EQ(nav.GetRow(0)[8], 0xFFC0C0C0u);

  // One pixel wide: the gradient at 0.
  const Rect column{2, 0, 3, 8};
  // This navigator covers column 2 alone, where there is no width - 1 to divide by. Reversed, the
  // value at 0 is the opaque red end; it is read back through nav, which counts columns from the
  // image's edge.
  CImNav narrow(&image, &column);
  ASSERT_EQ(kResultSuccess, gradient.RenderRamp(&narrow, 1, 0));
  EXPECT_EQ(nav.GetRow(0)[2], 0xFFFF0000u);

  CImage none;
  CImNav invalid(&none);
  EXPECT_EQ(gradient.RenderRamp(&invalid, 0, 0), kResultInvalidObject);
  EXPECT_EQ(gradient.RenderRamp(nullptr, 0, 0), kResultInvalidObject);
}

}  // namespace
