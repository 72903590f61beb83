/*
 * Checks the line drawing against pixel values worked out by hand, and the marking of a widget
 * along a line against exact rectangles. Mask results are read back as a map of non-zero pixels,
 * so one comparison covers both the wanted values and any stray ones. Tests that draw through the
 * program-wide pixel hooks share a fixture that restores them, and recording hooks show what a
 * line sends out. Dashed lines are tested for phase, clipping and coverage. A fake widget collects
 * the rectangles for the last two tests.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "framework/imaging/image_depths.h"
#include "framework/imaging/raster.h"

namespace {

using PixelMap = std::map<std::pair<int32_t, int32_t>, int32_t>;  // (x, y) -> value

// Every pixel of the mask that is not 0, as (x, y) -> value.
PixelMap MaskPixels(CImage8& image) {
  PixelMap found;
  CImNav8 nav(&image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      if (nav.GetRow(y)[x] != 0) found[{x, y}] = nav.GetRow(y)[x];
    }
  }
  return found;
}

void FillImage(CImage& image, CPixel colour) {
  CImNav nav(&image);
  nav.Fill(colour);
}

CPixel PixelAt(CImage& image, int32_t x, int32_t y) {
  CImNav nav(&image);
  return nav.GetRow(y)[x];
}

// Keeps the program's pixel hooks as they were, whatever a test installs.
class PixelHookTest : public ::testing::Test {
 protected:
  // GoogleTest runs this even when a failed ASSERT leaves the test early, so a recording hook
  // cannot leak into the next test. The saved values are taken when the fixture is built, before
  // the test body starts.
  void TearDown() override {
    PixelHook = saved_pixel_;
    CoveragePixelHook = saved_coverage_;
  }

 private:
  PixelHookFn saved_pixel_ = PixelHook;
  CoveragePixelHookFn saved_coverage_ = CoveragePixelHook;
};

struct Plotted {
  CPixel* pixel;
  int32_t coverage;
  CPixel colour;
};
// The hooks are plain function pointers and cannot carry state, so the recording goes to globals.
// They outlive a test; one that reads them has to clear them first.
std::vector<Plotted> g_plotted;
int g_pixel_hook_calls = 0;

void RecordCoverage(CPixel* pixel, int32_t coverage, CPixel colour) { g_plotted.push_back({pixel, coverage, colour}); }
void CountPixel(CPixel*, CPixel) { ++g_pixel_hook_calls; }

}  // namespace

TEST(DrawMaskLineMax, CoverageWorkedByHand) {
  struct Case {
    const char* what;
    float x0, y0, x1, y1, opacity;
    PixelMap want;
  };
  // Full intensity is 256. An inner column on a row gets (255 * 256) >> 8 = 255, while the start
  // column is also weighted by 255 of 256 and drops to 254. Between two rows f is 128, which
  // splits a column into 127 and 128. An end at 3.5 gives column 4 half weight, 127.
  const Case cases[] = {
      {"horizontal on pixel centres", 1, 2, 4, 2, 1.0f, {{{1, 2}, 254}, {{2, 2}, 255}, {{3, 2}, 255}, {{4, 2}, 255}}},
      {"the same drawn backwards", 4, 2, 1, 2, 1.0f, {{{1, 2}, 254}, {{2, 2}, 255}, {{3, 2}, 255}, {{4, 2}, 255}}},
      {"half opacity", 1, 2, 4, 2, 0.5f, {{{1, 2}, 127}, {{2, 2}, 127}, {{3, 2}, 127}, {{4, 2}, 127}}},
      {"between two rows",
       1, 2.5f, 4, 2.5f, 1.0f,
       {{{1, 2}, 126}, {{2, 2}, 127}, {{3, 2}, 127}, {{4, 2}, 127},
        {{1, 3}, 127}, {{2, 3}, 128}, {{3, 3}, 128}, {{4, 3}, 128}}},
      {"ending half-way into a column",
       1, 2, 3.5f, 2, 1.0f, {{{1, 2}, 254}, {{2, 2}, 255}, {{3, 2}, 255}, {{4, 2}, 127}}},
      {"vertical", 2, 1, 2, 4, 1.0f, {{{2, 1}, 254}, {{2, 2}, 255}, {{2, 3}, 255}, {{2, 4}, 255}}},
      {"a slope of one half",
       0, 0, 4, 2, 1.0f,
       {{{0, 0}, 254}, {{1, 0}, 128}, {{1, 1}, 127}, {{2, 1}, 255}, {{3, 1}, 128}, {{3, 2}, 127}, {{4, 2}, 255}}},
      {"a falling slope",
       0, 2, 4, 0, 1.0f,
       {{{0, 2}, 254}, {{1, 1}, 127}, {{1, 2}, 128}, {{2, 1}, 255}, {{3, 0}, 127}, {{3, 1}, 128}, {{4, 0}, 255}}},
      {"the slope with the axes exchanged",
       0, 0, 2, 4, 1.0f,
       {{{0, 0}, 254}, {{0, 1}, 128}, {{1, 1}, 127}, {{1, 2}, 255}, {{1, 3}, 128}, {{2, 3}, 127}, {{2, 4}, 255}}},
      {"shorter than a pixel, on a row", 2.25f, 1, 2.75f, 1, 1.0f, {{{2, 1}, 127}}},
      {"shorter than a pixel, between rows", 2.25f, 1.5f, 2.75f, 1.5f, 1.0f, {{{2, 1}, 63}, {{2, 2}, 64}}},
      {"no length", 3, 3, 3, 3, 1.0f, {}},
      {"opacity above one is full", 1, 2, 4, 2, 3.0f, {{{1, 2}, 254}, {{2, 2}, 255}, {{3, 2}, 255}, {{4, 2}, 255}}},
      {"negative opacity draws nothing", 1, 2, 4, 2, -1.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh mask for each case, so that no pixel of an earlier line can hide a missing one.
    CImage8 mask(6, 5);
    CImNav8 nav(&mask);
    // A line of no length or of negative opacity also answers success; only the empty map shows
    // that nothing was drawn.
    EXPECT_EQ(DrawMaskLineMax(c.x0, c.y0, c.x1, c.y1, c.opacity, &nav), kResultSuccess);
    EXPECT_EQ(MaskPixels(mask), c.want);
  }
}

TEST(DrawMaskLine, UnionAddsAndMaxKeepsTheLarger) {
  CImage8 a(6, 5);
  CImage8 b(6, 5);
  for (CImage8* image : {&a, &b}) {
    CImNav8 nav(image);
    // One value below and one above the line's 127, so that the two forms must differ. The union
    // gives 100 + 77 = 177 and 200 + 27 = 227; the maximum gives 127 and 200.
    nav.GetRow(2)[2] = 100;
    nav.GetRow(2)[3] = 200;
  }
  CImNav8 union_nav(&a);
  CImNav8 max_nav(&b);
  ASSERT_EQ(DrawMaskLineUnion(1, 2, 4, 2, 0.5f, &union_nav), kResultSuccess);
  ASSERT_EQ(DrawMaskLineMax(1, 2, 4, 2, 0.5f, &max_nav), kResultSuccess);
  EXPECT_EQ(MaskPixels(a), (PixelMap{{{1, 2}, 127}, {{2, 2}, 177}, {{3, 2}, 227}, {{4, 2}, 127}}));
  EXPECT_EQ(MaskPixels(b), (PixelMap{{{1, 2}, 127}, {{2, 2}, 127}, {{3, 2}, 200}, {{4, 2}, 127}}));
}

TEST_F(PixelHookTest, LinesNeverWriteOutsideTheirArea) {
  // The area is the middle of a larger image; lines run out of it on every
  // side, right to the clipping windows' edges and far beyond.
  const Rect area{2, 2, 10, 10};
  // Coordinates count from the corner of the area, which is 8 by 8. So -1 and 8 are the outermost
  // positions the mask and thin forms keep, and 7.9 shades towards a row or column that is just
  // outside.
  const float lines[][4] = {
      {-1, -1, 8, 8},    {-50, 3, 60, 5},  {3, -50, 5, 60},  {-1, 4, 8, 4},     {4, -1, 4, 8},
      {8, 0, 0, 8},      {-30, 40, 40, -30}, {7.9f, 7.9f, 8, 8}, {-0.5f, -0.5f, 0.3f, 0.2f},
      {0, 7.5f, 7.9f, 7.9f}, {7.5f, 0, 7.9f, 7.9f}, {-1, 8, 8, -1},
  };
  CoveragePixelHook = DefaultCoveragePixelHook;
  for (const auto& l : lines) {
    SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " " << l[2] << "," << l[3]);
    CImage8 union_mask(12, 12);
    CImage8 max_mask(12, 12);
    CImage thin(12, 12);
    CImage over(12, 12);
    {
      CImNav8 u(&union_mask, &area);
      CImNav8 m(&max_mask, &area);
      CImNav t(&thin, &area);
      CImNav o(&over, &area);
      DrawMaskLineUnion(l[0], l[1], l[2], l[3], 1.0f, &u);
      DrawMaskLineMax(l[0], l[1], l[2], l[3], 1.0f, &m);
      DrawThinLine(l[0], l[1], l[2], l[3], 0xFFFFFFFF, &t);
      DrawAntialiasedLineOver(l[0], l[1], l[2], l[3], 0xFFFFFFFF, &o);
    }
    bool drew = false;
    for (int32_t y = 0; y < 12; ++y) {
      for (int32_t x = 0; x < 12; ++x) {
        const bool inside = x >= 2 && x < 10 && y >= 2 && y < 10;
        // The masks and images are 12 by 12 and start at 0, so any other value means that one of
        // the four forms wrote there.
        const bool touched = MaskPixels(union_mask).count({x, y}) + MaskPixels(max_mask).count({x, y}) > 0 ||
                             PixelAt(thin, x, y) != 0 || PixelAt(over, x, y) != 0;
        if (!inside) {
          EXPECT_FALSE(touched) << x << "," << y;
        }
        drew = drew || touched;
      }
    }
    // Without this a line that drew nothing at all would pass the test above.
    EXPECT_TRUE(drew);
  }
}

TEST_F(PixelHookTest, ClippedAwayLinesAnswerHandled) {
  CImage8 mask(6, 5);
  CImage image(6, 5);
  CImNav8 m(&mask);
  CImNav n(&image);
  // The mask and thin forms keep one pixel beyond each edge; the over form does not.
  EXPECT_EQ(DrawMaskLineMax(-2, 0, -2, 4, 1.0f, &m), kResultHandled);
  // The mask is 5 rows high, so the widened window ends at row 5 and row 6 is already outside.
  EXPECT_EQ(DrawMaskLineUnion(0, 6, 5, 6, 1.0f, &m), kResultHandled);
  // Success means that the line survived clipping, not that it left a mark: exactly on column -1
  // it shades no pixel of the mask.
  EXPECT_EQ(DrawMaskLineMax(-1, 0, -1, 4, 1.0f, &m), kResultSuccess);
  EXPECT_EQ(DrawThinLine(6, 0, 6, 4, 0xFFFFFFFF, &n), kResultSuccess);
  EXPECT_EQ(DrawThinLine(7, 0, 7, 4, 0xFFFFFFFF, &n), kResultHandled);
  // The same line that the thin form accepts two lines up. The over window ends at column 5, the
  // last one of the image.
  EXPECT_EQ(DrawAntialiasedLineOver(6, 0, 6, 4, 0xFFFFFFFF, &n), kResultHandled);
  EXPECT_EQ(DrawAntialiasedLineOver(5, 0, 5, 4, 0xFFFFFFFF, &n), kResultSuccess);
  // No navigator to draw into.
  EXPECT_EQ(DrawThinLine(0, 0, 4, 4, 0xFFFFFFFF, nullptr), kResultHandled);
  EXPECT_EQ(DrawMaskLineMax(0, 0, 4, 4, 1.0f, nullptr), kResultHandled);
  CImNav invalid(nullptr);
  EXPECT_EQ(DrawAntialiasedLineOver(0, 0, 4, 4, 0xFFFFFFFF, &invalid), kResultHandled);
}

TEST_F(PixelHookTest, ThinLinesGoThroughTheCoverageHook) {
  CImage image(6, 5);
  CImNav nav(&image);
  g_plotted.clear();
  CoveragePixelHook = RecordCoverage;
  ASSERT_EQ(DrawThinLine(1, 2, 4, 2, 0x80112233, &nav), kResultSuccess);
  // Alpha 128 is an intensity of 129 out of 256.
  ASSERT_EQ(g_plotted.size(), 4u);
  // The start column is (255 * 129 * 255) >> 16 = 127 and the others (255 * 129) >> 8 = 128.
  const int32_t coverage[] = {127, 128, 128, 128};
  for (int32_t i = 0; i < 4; ++i) {
    // The pointers also fix the order: pixels arrive from left to right along the row.
    EXPECT_EQ(g_plotted[static_cast<size_t>(i)].pixel, nav.GetRow(2) + 1 + i);
    EXPECT_EQ(g_plotted[static_cast<size_t>(i)].coverage, coverage[i]);
    EXPECT_EQ(g_plotted[static_cast<size_t>(i)].colour, 0x80112233u);
  }
}

TEST_F(PixelHookTest, ThinLinesMixIntoOpaquePixelsWithTheDefaultHooks) {
  CImage image(6, 5);
  FillImage(image, 0xFFFFFFFF);
  CImNav nav(&image);
  // No hook is installed here, so this runs with the ones the program has at the start of the
  // test.
  ASSERT_EQ(DrawThinLine(1, 2, 4, 2, 0xFF000000, &nav), kResultSuccess);
  EXPECT_EQ(PixelAt(image, 0, 2), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(image, 1, 2), 0xFF010101u);  // coverage 254
  EXPECT_EQ(PixelAt(image, 2, 2), 0xFF000000u);
  EXPECT_EQ(PixelAt(image, 4, 2), 0xFF000000u);
  EXPECT_EQ(PixelAt(image, 5, 2), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(image, 2, 1), 0xFFFFFFFFu);
}

TEST_F(PixelHookTest, OverLinesCompositeAndPutTheHooksBack) {
  g_pixel_hook_calls = 0;
  g_plotted.clear();
  // Neither of these may be called: the over form has to replace both while it draws and put these
  // same two back afterwards.
  PixelHook = CountPixel;
  CoveragePixelHook = RecordCoverage;
  CImage image(6, 5);
  CImNav nav(&image);
  // From outside the left edge: the over form clips to column 0, so the line
  // fades in there; the thin form starts a column further out.
  ASSERT_EQ(DrawAntialiasedLineOver(-1, 2, 4, 2, 0xFF112233, &nav), kResultSuccess);
  EXPECT_EQ(PixelHook, &CountPixel);
  EXPECT_EQ(CoveragePixelHook, &RecordCoverage);
  EXPECT_TRUE(g_plotted.empty());
  EXPECT_EQ(g_pixel_hook_calls, 0);
  // The start column has coverage 254 of an opaque colour on an empty pixel, so alpha is 0xFE and
  // the colour itself is unchanged.
  EXPECT_EQ(PixelAt(image, 0, 2), 0xFE112233u);
  for (int32_t x = 1; x <= 4; ++x) EXPECT_EQ(PixelAt(image, x, 2), 0xFF112233u) << x;
  EXPECT_EQ(PixelAt(image, 5, 2), 0u);

  // Put back on the clipped-away path too.
  ASSERT_EQ(DrawAntialiasedLineOver(0, -3, 5, -3, 0xFF112233, &nav), kResultHandled);
  EXPECT_EQ(PixelHook, &CountPixel);
  EXPECT_EQ(CoveragePixelHook, &RecordCoverage);

  // The point form is the same call.
  CImage other(6, 5);
  CImNav other_nav(&other);
  ASSERT_EQ(DrawAntialiasedLineOverPoints({-1, 2}, {4, 2}, 0xFF112233, &other_nav), kResultSuccess);
  // Column 5 is part of the comparison, so a point form that drew too far would show up as well.
  for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(other, x, 2), PixelAt(image, x, 2)) << x;
}

TEST_F(PixelHookTest, LinesInARectangleUseImageCoordinates) {
  CoveragePixelHook = DefaultCoveragePixelHook;
  CImage image(10, 10);
  FillImage(image, 0xFFFFFFFF);
  // Covers columns and rows 3 to 7. The line from (4, 5) is at (1, 2) inside it, and its start
  // column is the slightly weaker one, as in an image of its own.
  const Rect rect{3, 3, 8, 8};
  ASSERT_EQ(DrawAntialiasedLineInRect(4, 5, 7, 5, 0xFF000000, rect, &image), kResultSuccess);
  EXPECT_EQ(PixelAt(image, 4, 5), 0xFF010101u);
  EXPECT_EQ(PixelAt(image, 5, 5), 0xFF000000u);
  EXPECT_EQ(PixelAt(image, 7, 5), 0xFF000000u);
  // Running past the rectangle stops at it.
  ASSERT_EQ(DrawAntialiasedLineInRect(0, 6, 10, 6, 0xFF000000, rect, &image), kResultSuccess);
  EXPECT_EQ(PixelAt(image, 2, 6), 0xFFFFFFFFu);
  // Full black, not 0xFF010101: the line is cut one pixel outside the rectangle, so its weaker
  // start column falls at column 2, where nothing is drawn.
  EXPECT_EQ(PixelAt(image, 3, 6), 0xFF000000u);
  EXPECT_EQ(PixelAt(image, 7, 6), 0xFF000000u);
  EXPECT_EQ(PixelAt(image, 8, 6), 0xFFFFFFFFu);
  // A null image is answered, not followed.
  EXPECT_EQ(DrawAntialiasedLineInRect(0, 0, 5, 5, 0xFF000000, rect, nullptr), kResultHandled);
}

namespace {

constexpr CPixel kRed = 0xFFFF0000;
constexpr CPixel kBlue = 0xFF0000FF;
constexpr CPixel kBlack = 0xFF000000;

}  // namespace

TEST(DrawDashedLine, RunsOfEightAnchoredAtTheFirstEndpoint) {
  CImage image(32, 5);
  FillImage(image, kBlack);
  const Rect whole{0, 0, 32, 5};
  // The first colour is used where the distance from the start has bit 8 set, so columns 0 to 7
  // are blue and 8 to 15 red. The line lies exactly on row 2 and must leave rows 1 and 3 black.
  ASSERT_EQ(DrawDashedLine({kRed, kBlue, 0, 2, 31, 2, &whole, &image}), kResultSuccess);
  for (int32_t x = 0; x < 32; ++x) {
    EXPECT_EQ(PixelAt(image, x, 2), (x & 8) != 0 ? kRed : kBlue) << x;
    EXPECT_EQ(PixelAt(image, x, 1), kBlack) << x;
    EXPECT_EQ(PixelAt(image, x, 3), kBlack) << x;
  }

  // Clipped by a smaller rectangle: the same pixels get the same colours.
  CImage clipped(32, 5);
  FillImage(clipped, kBlack);
  // Column 8 is column 3 of this rectangle, but the start is then at -5, so the distance is still
  // 8 and the colour still red. A phase taken from the clipped end would fail here.
  const Rect part{5, 0, 20, 5};
  ASSERT_EQ(DrawDashedLine({kRed, kBlue, 0, 2, 31, 2, &part, &clipped}), kResultSuccess);
  for (int32_t x = 0; x < 32; ++x) {
    const CPixel want = x >= 5 && x < 20 ? PixelAt(image, x, 2) : kBlack;
    EXPECT_EQ(PixelAt(clipped, x, 2), want) << x;
  }

  // Starting eight pixels off the image shifts the pattern by one run.
  CImage shifted(32, 5);
  FillImage(shifted, kBlack);
  // Column 0 is now eight pixels from the start and opens with a red run.
  ASSERT_EQ(DrawDashedLine({kRed, kBlue, -8, 2, 31, 2, &whole, &shifted}), kResultSuccess);
  for (int32_t x = 0; x < 32; ++x) EXPECT_EQ(PixelAt(shifted, x, 2), (x & 8) != 0 ? kBlue : kRed) << x;
}

TEST(DrawDashedLine, CoverageFadesAcrossRowsAndColumns) {
  // Between rows: 192 and 64 of 256 make alphas 191 and 63 over black.
  CImage image(32, 5);
  FillImage(image, kBlack);
  const Rect whole{0, 0, 32, 5};
  ASSERT_EQ(DrawDashedLine({kRed, kBlue, 0, 2.25f, 31, 2.25f, &whole, &image}), kResultSuccess);
  EXPECT_EQ(PixelAt(image, 8, 2), 0xFFBF0000u);
  EXPECT_EQ(PixelAt(image, 8, 3), 0xFF3F0000u);
  EXPECT_EQ(PixelAt(image, 0, 2), 0xFF0000BFu);
  // Row 1 is 1.25 pixels away from the line, so its coverage is clamped to 0.
  EXPECT_EQ(PixelAt(image, 0, 1), kBlack);

  // Vertical: one column, the runs counted down the rows.
  CImage tall(8, 10);
  FillImage(tall, kBlack);
  const Rect tall_rect{0, 0, 8, 10};
  // Drawn upwards on purpose. The ends are sorted downwards for drawing, yet the dashes must still
  // count from (3, 9): row 2 is at distance 7 and blue, row 1 at distance 8 and red.
  ASSERT_EQ(DrawDashedLine({kRed, kBlue, 3, 9, 3, 0, &tall_rect, &tall}), kResultSuccess);
  for (int32_t y = 0; y < 10; ++y) {
    EXPECT_EQ(PixelAt(tall, 3, y), y <= 1 ? kRed : kBlue) << y;  // counted from (3, 9)
    // The neighbouring columns are exactly one pixel away, where coverage has just reached 0.
    EXPECT_EQ(PixelAt(tall, 2, y), kBlack) << y;
    EXPECT_EQ(PixelAt(tall, 4, y), kBlack) << y;
  }
}

TEST(DrawDashedLine, MissesAndDegenerateLines) {
  CImage image(8, 8);
  FillImage(image, kBlack);
  const Rect rect{0, 0, 8, 8};
  // Missing the rectangle and having no rectangle both answer kResultHandled. A missing image or a
  // line of no length is noticed only after clipping and answers success.
  EXPECT_EQ(DrawDashedLine({kRed, kBlue, 20, 0, 20, 7, &rect, &image}), kResultHandled);
  EXPECT_EQ(DrawDashedLine({kRed, kBlue, 0, 0, 7, 7, nullptr, &image}), kResultHandled);
  EXPECT_EQ(DrawDashedLine({kRed, kBlue, 0, 0, 7, 7, &rect, nullptr}), kResultSuccess);
  EXPECT_EQ(DrawDashedLine({kRed, kBlue, 3, 3, 3, 3, &rect, &image}), kResultSuccess);
  CImNav nav(&image);
  // Looks at the image after all four calls together, since none of them may have drawn.
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(nav.GetRow(y)[x], kBlack);
  }
  // A diagonal draws only inside and leaves the far corners alone.
  EXPECT_EQ(DrawDashedLine({kRed, kBlue, -5, -5, 12, 12, &rect, &image}), kResultSuccess);
  EXPECT_NE(PixelAt(image, 4, 4), kBlack);
  // These corners are about five pixels from the diagonal, far outside its reach.
  EXPECT_EQ(PixelAt(image, 7, 0), kBlack);
  EXPECT_EQ(PixelAt(image, 0, 7), kBlack);
}

namespace {

// Offers the size, InvalidateRect and Refresh to the widget templates and keeps what it is told.
// Rectangles stay in call order, so comparing the vectors checks the order too.
class FakeWidget {
 public:
  FakeWidget(int32_t width, int32_t height) : width_(width), height_(height) {}
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  void InvalidateRect(const Rect& rect, int32_t refresh) {
    rects.push_back(rect);
    // The rectangles must be marked without asking for a refresh; a refresh is counted separately.
    EXPECT_EQ(refresh, 0);
  }
  void Refresh() { ++refreshes; }

  std::vector<Rect> rects;
  int refreshes = 0;

 private:
  int32_t width_;
  int32_t height_;
};

}  // namespace

TEST(InvalidateAlongLine, MarksStepsAlongTheLine) {
  struct Case {
    const char* what;
    int32_t width, height;
    float x0, y0, x1, y1, thickness;
    std::vector<Rect> want;
  };
  // The first rectangle of each drawn case is empty along the line, because the walk starts with a
  // piece from its start to its start. In the shallow case the steps are 20 * 90 / 30 = 60 long,
  // from -1 to 59, and the last piece ends at 92. Drawing backwards gives the same list because
  // the ends are sorted first.
  const Case cases[] = {
      {"horizontal: one step covers it", 100, 50, 10, 20, 50, 20, 4, {{8, 17, 8, 24}, {8, 17, 54, 24}}},
      {"shallow: steps of 20 x dx / dy",
       100, 100, 0, 0, 90, 30, 2, {{-1, -2, -1, 2}, {-1, -2, 59, 22}, {59, 17, 92, 33}}},
      {"the same drawn backwards",
       100, 100, 90, 30, 0, 0, 2, {{-1, -2, -1, 2}, {-1, -2, 59, 22}, {59, 17, 92, 33}}},
      {"steep: the axes exchanged",
       100, 100, 0, 0, 30, 90, 2, {{-2, -1, 2, -1}, {-2, -1, 22, 59}, {17, 59, 33, 92}}},
      {"clipped to the widget first", 100, 50, -50, 20, 50, 20, 4, {{-2, 17, -2, 24}, {-2, 17, 54, 24}}},
      {"outside the widget", 100, 50, 0, 60, 90, 60, 4, {}},
      {"no length", 100, 50, 5, 5, 5, 5, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWidget widget(c.width, c.height);
    InvalidateAlongLine(WidgetLineRecord<FakeWidget>{c.x0, c.y0, c.x1, c.y1, c.thickness, &widget, 1});
    EXPECT_EQ(widget.rects, c.want);
    // One refresh is expected even when no rectangle was marked, as for the line outside the
    // widget.
    EXPECT_EQ(widget.refreshes, 1);

    FakeWidget quiet(c.width, c.height);
    InvalidateAlongLine(WidgetLineRecord<FakeWidget>{c.x0, c.y0, c.x1, c.y1, c.thickness, &quiet, 0});
    EXPECT_EQ(quiet.rects, c.want);
    EXPECT_EQ(quiet.refreshes, 0);
  }
  // No widget to mark; the call only has to return.
  InvalidateAlongLine(WidgetLineRecord<FakeWidget>{0, 0, 10, 10, 2, nullptr, 1});
}

TEST(InvalidateAlongLine, AbsurdThicknessesStillFinish) {
  // At -1000 the walk would start at 500, past the end, so just the closing rectangle is sent.
  // 1e12 is cut to 2^24, which leaves a finite number of steps. With NaN the start becomes 0 and
  // the step 1.
  for (float thickness : {-1000.0f, 1e12f, std::nanf("")}) {
    FakeWidget widget(100, 100);
    InvalidateAlongLine(WidgetLineRecord<FakeWidget>{0, 0, 90, 30, thickness, &widget, 0});
    EXPECT_FALSE(widget.rects.empty()) << thickness;
  }
}
