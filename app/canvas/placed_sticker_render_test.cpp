// The render of placed stickers with the program's renderer lighting them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/canvas/renderer.h"
#include "app/layers/placed_sticker.h"
#include "app/layers/sticker_test_support.h"
#include "framework/core/job_group.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/row_targets.h"

namespace placed_sticker_render_test {

using namespace sticker_test;

// The default placement (200, 150) is the centre of this painting, and its diagonal is 500, which
// the size limit test relies on.
constexpr Point kPainting{400, 300};

// Lends its own renderer to the program for the length of one test and puts back the global worker
// settings afterwards, so a test may change them freely. Sheets made through SheetOf live until
// TearDown, which outlasts the stickers that are locals of the test bodies.
class StickerRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    workers_ = WorkerCount;
    multithreading_ = MultithreadingEnabled;
    // The lights must be set up before the renderer is handed to the program, since lit stickers
    // are drawn with it.
    ASSERT_EQ(renderer_.SetUpLights(), kResultSuccess);
    SetProgramRenderer(&renderer_);
  }
  void TearDown() override {
    // The program's pointer is cleared first because the renderer is a member of this fixture and
    // dies with it.
    SetProgramRenderer(nullptr);
    WorkerCount = workers_;
    MultithreadingEnabled = multithreading_;
    for (CStickerSheet* sheet : sheets_) sheet->Release();
  }

  // A sheet of one sticker made of the given planes (taken).
  CStickerSheet* SheetOf(std::initializer_list<std::pair<uint32_t, CImageBase*>> planes) {
    auto* sheet = new CStickerSheet();
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a sheet.
    for (const auto& plane : planes) EXPECT_EQ(sheet->SetStickerPlane(0, plane.first, plane.second), kResultSuccess);
    // The sheet takes the size of its only sticker, so at least one plane has to be given; without
    // one there would be no sticker 0 to ask.
    const Point size = sheet->GetStickerAt(0)->GetSize();
    sheet->SetSize(size.x, size.y);
    sheets_.push_back(sheet);
    return sheet;
  }
  // A placement of the sheet's sticker 0 at (200, 150), no shadow.
  static void Place(PlacedSticker* sticker, CStickerSheet* sheet, float baseSize) {
    sticker->placement.sheet.Reset(sheet);
    sticker->placement.positionX = 200.0f;
    sticker->placement.positionY = 150.0f;
    sticker->placement.baseSize = baseSize;
    sticker->placement.shadowColour = 0;
  }
  // Reads the pixels row by row through a copy, so the sticker's own image is left as Render made
  // it. A null image gives an empty vector, so two missing images would compare equal unless the
  // caller checks for that.
  static std::vector<CPixel> PixelsOf(CImage* image) {
    std::vector<CPixel> out;
    if (image == nullptr) return out;
    CImage copy(static_cast<const CImageBase*>(image));
    CImNav nav(&copy);
    for (int32_t y = 0; y < nav.GetHeight(); ++y) out.insert(out.end(), nav.GetRow(y), nav.GetRow(y) + nav.GetWidth());
    return out;
  }

  CTN3Renderer renderer_;
  std::vector<CStickerSheet*> sheets_;
  int32_t workers_ = 1;
  int32_t multithreading_ = 1;
};

TEST_F(StickerRenderTest, BoundsAreTheTurnedOutputAndTheShadowsMargin) {
  // The base size sets the longer side: 40 x 20 at 100 becomes 100 x 50, which covers 150..250 by
  // 125..175 about the centre. One more pixel on each side gives the output rectangle below.
  CStickerSheet* sheet = SheetOf({{4, SolidImage(40, 20, 0xFF2060A0u)}});
  // 40 x 20 drawn at 100 x 50 about (200, 150).
  const Rect output{149, 124, 251, 176};
  const struct {
    uint32_t shadow;
    float sizeFactor;
    float baseSize;
    Rect bounds;
  } cases[] = {
      {0x00000000u, 1.0f, 100.0f, output},
      // The default shadow: rint(7.5) = 8 pixels around, moved by (2, 2).
      {0xA0000000u, 1.0f, 100.0f, {143, 118, 261, 186}},
      // Twice the size factor at half the base size: the same sticker, the
      // shadow's margin rint(15) and offset (4, 4).
      {0xA0000000u, 2.0f, 50.0f, {138, 113, 270, 195}},
  };
  // The expected shadow bounds follow from the output: with margin 8 and offset 2, left is 149 - 8
  // + 2 = 143 and right is 251 + 8 + 2 = 261. With margin 15 and offset 4 they become 138 and 270.
  for (const auto& c : cases) {
    PlacedSticker sticker;
    Place(&sticker, sheet, c.baseSize);
    sticker.placement.shadowColour = c.shadow;
    (void)sticker.placement.SetSizeFactor(c.sizeFactor);
    ASSERT_EQ(sticker.Render(1, kPainting), kResultSuccess);
    EXPECT_EQ(sticker.bounds, c.bounds) << c.shadow << " " << c.sizeFactor;
    ASSERT_NE(sticker.image, nullptr);
    EXPECT_EQ(sticker.image->GetWidth(), c.bounds.Width());
    EXPECT_EQ(sticker.image->IsCompressed(), 1);
  }
  // A quarter turn stands the output on its side.
  PlacedSticker turned;
  Place(&turned, sheet, 100.0f);
  // Angles count in whole turns, so 0.25 swaps width and height. One pixel of tolerance leaves
  // room for rounding in the rotation.
  turned.placement.angle = 0.25f;
  ASSERT_EQ(turned.Render(0, kPainting), kResultSuccess);
  EXPECT_NEAR(turned.bounds.Width(), output.Height(), 1);
  EXPECT_NEAR(turned.bounds.Height(), output.Width(), 1);
}

TEST_F(StickerRenderTest, NothingIsDrawnWithoutASheetOrStickerAndNothingOutgrowsThePainting) {
  CStickerSheet* sheet = SheetOf({{4, SolidImage(40, 20, 0xFF2060A0u)}});
  PlacedSticker none;
  // Having nothing to draw counts as success; the null image is the only sign of it.
  EXPECT_EQ(none.Render(1, kPainting), kResultSuccess);
  EXPECT_EQ(none.image, nullptr);
  PlacedSticker missing;
  Place(&missing, sheet, 100.0f);
  // The sheet holds sticker 0 alone, so index 1 names none.
  missing.placement.stickerIndex = 1;
  EXPECT_EQ(missing.Render(1, kPainting), kResultSuccess);
  EXPECT_EQ(missing.image, nullptr);
  PlacedSticker far;
  Place(&far, sheet, 100.0f);
  // 3e9 lies beyond the largest 32-bit integer, 2147483647, so this also covers a position that
  // cannot be turned into a pixel coordinate.
  far.placement.positionX = 3e9f;
  EXPECT_EQ(far.Render(1, kPainting), kResultSuccess);
  EXPECT_EQ(far.image, nullptr);
  // A size no painting holds is brought down to the painting's.
  PlacedSticker huge;
  Place(&huge, sheet, 2000.0f);
  // Base size, scale and size factor multiply to 2000 * 1000 * 1000, far past any image that could
  // be allocated.
  huge.placement.scale = 1000.0f;
  (void)huge.placement.SetSizeFactor(1000.0f);
  huge.placement.shadowColour = 0xA0000000u;
  ASSERT_EQ(huge.Render(1, kPainting), kResultSuccess);
  ASSERT_NE(huge.image, nullptr);
  // 500 is the diagonal of the 400 x 300 painting, so even with its shadow the sticker stays
  // within 1508 pixels a side.
  EXPECT_LE(huge.bounds.Width(), 3 * 500 + 8);
  EXPECT_LE(huge.bounds.Height(), 3 * 500 + 8);
}

TEST_F(StickerRenderTest, PlanesAreResampledOnWorkersFromFortyRowsAndFromThePyramidAtHalfSize) {
  WorkerCount = 4;
  MultithreadingEnabled = 1;
  CStickerSheet* sheet = SheetOf({{4, SolidImage(73, 73, 0xFF808080u)}, {5, MakeMap(73, 73, [](int32_t x, int32_t) {
                                                                              return x * 3;
                                                                            })}});
  const struct {
    float baseSize;
    int32_t rows;
    // The two sizes lie on either side of the threshold: 39 rows are resampled without work items,
    // 40 rows are split into two.
    int32_t items;
  } cases[] = {{36.6f, 39, 0}, {37.2f, 40, 2}};
  for (const auto& c : cases) {
    PlacedSticker sticker;
    Place(&sticker, sheet, c.baseSize);
    ASSERT_EQ(sticker.Render(1, kPainting), kResultSuccess);
    EXPECT_EQ(sticker.bounds.Height(), c.rows);
    EXPECT_EQ(sticker.planeItems.count, c.items) << c.rows;
  }

  // Columns of black and white: at half size the pyramid's grey, a little
  // more and the columns themselves.
  CStickerSheet* stripes = SheetOf({{4, MakeImage(64, 64, [](int32_t x, int32_t) {
                                       return (x & 1) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
                                     })}});
  const struct {
    float baseSize;
    bool even;
  } scales[] = {{32.0f, true}, {32.64f, false}};
  // 32 of 64 is exactly half size and 32.64 is a scale of 0.51, just above it. The first has to
  // read the averaged level and the second the full image.
  for (const auto& s : scales) {
    PlacedSticker sticker;
    Place(&sticker, stripes, s.baseSize);
    ASSERT_EQ(sticker.Render(0, kPainting), kResultSuccess);
    const std::vector<CPixel> pixels = PixelsOf(sticker.image);
    const int32_t width = sticker.bounds.Width();
    int32_t lowest = 255;
    int32_t highest = 0;
    // Eight pixels are left out along each edge so that the border, where the sticker fades into
    // transparency, does not widen the range. The picture is grey, so one channel is enough to
    // measure it.
    for (int32_t y = 8; y < sticker.bounds.Height() - 8; ++y) {
      for (int32_t x = 8; x < width - 8; ++x) {
        const int32_t green = static_cast<int32_t>(PixelGreen(pixels[static_cast<size_t>(y * width + x)]));
        lowest = std::min(lowest, green);
        highest = std::max(highest, green);
      }
    }
    if (s.even) {
      EXPECT_LT(highest - lowest, 24) << s.baseSize;
    } else {
      EXPECT_GT(highest - lowest, 96) << s.baseSize;
    }
  }
}

TEST_F(StickerRenderTest, ColourAloneIsLaidOverAndAnyMapLightsTheSet) {
  WorkerCount = 4;
  MultithreadingEnabled = 1;
  // The two sheets differ only in the map on plane 1, so a change of drawing path can come from
  // that map alone.
  CStickerSheet* flat = SheetOf({{0, SolidImage(40, 40, 0xFFC04020u)}});
  CStickerSheet* relief = SheetOf({{0, SolidImage(40, 40, 0xFFC04020u)}, {1, MakeMap(40, 40, [](int32_t x, int32_t y) {
                                                                              return (x * 7 + y * 3) & 0xFF;
                                                                            })}});
  PlacedSticker laid;
  Place(&laid, flat, 40.0f);
  ASSERT_EQ(laid.Render(0, kPainting), kResultSuccess);
  // The item counts show which path ran: colour items for a sticker that is laid over, lit items
  // for one that is lighted. More than one item means the work was really shared out.
  EXPECT_GT(laid.colourItems.count, 1);
  EXPECT_EQ(laid.litItems.count, 0);
  // The colour as it is, in the middle.
  EXPECT_EQ(PixelAt(laid.image, laid.bounds.Width() / 2, laid.bounds.Height() / 2), 0xFFC04020u);
  PlacedSticker lit;
  Place(&lit, relief, 40.0f);
  ASSERT_EQ(lit.Render(0, kPainting), kResultSuccess);
  EXPECT_EQ(lit.colourItems.count, 0);
  EXPECT_GT(lit.litItems.count, 1);
  EXPECT_NE(PixelAt(lit.image, lit.bounds.Width() / 2, lit.bounds.Height() / 2), 0xFFC04020u);

  // Plane 0 is drawn over plane 4, and both cast the shadow.
  CStickerSheet* halves = SheetOf({{4, MakeImage(40, 40, [](int32_t x, int32_t) {
                                      return x < 20 ? 0xFFFF0000u : 0x00000000u;
                                    })},
                                   {0, MakeImage(40, 40, [](int32_t x, int32_t) {
                                      return x >= 10 ? 0xFF0000FFu : 0x00000000u;
                                    })}});
  PlacedSticker both;
  Place(&both, halves, 40.0f);
  both.placement.shadowColour = 0xFF000000u;
  both.placement.shadowOffsetX = 0;
  // Moved straight down by 10, the shadow reaches y = 180, so row 176 lies below the sticker's
  // edge at 170 and shows shadow only.
  both.placement.shadowOffsetY = 10;
  ASSERT_EQ(both.Render(0, kPainting), kResultSuccess);
  // Takes painting coordinates; the image starts at the bounds' corner, which lies outside the
  // sticker because of the shadow.
  const auto at = [&](int32_t x, int32_t y) { return PixelAt(both.image, x - both.bounds.left, y - both.bounds.top); };
  // x = 185 is red alone, 195 lies in the overlap where blue must win, and 215 is blue alone.
  EXPECT_EQ(at(185, 150), 0xFFFF0000u);
  EXPECT_EQ(at(195, 150), 0xFF0000FFu);
  EXPECT_EQ(at(215, 150), 0xFF0000FFu);
  // Below the sticker, under its left and its right end.
  EXPECT_GT(at(183, 176) >> 24, 0x40u);
  EXPECT_GT(at(217, 176) >> 24, 0x40u);
}

TEST_F(StickerRenderTest, TheSameStickerComesOutTheSameOnOneTwoAndFourWorkerThreads) {
  MultithreadingEnabled = 1;
  // A dome with its top of 255 at (30, 25), falling by a quarter of the squared distance: at (30,
  // 45) it is 255 - 400 / 4 = 155. Its slope changes at every pixel, so the lighting varies across
  // the rows.
  const auto height = [](int32_t x, int32_t y) {
    const double dx = x - 30.0;
    const double dy = y - 25.0;
    return static_cast<int32_t>(std::max(0.0, 255.0 - (dx * dx + dy * dy) / 4.0));
  };
  CStickerSheet* sheet = SheetOf({{4, MakeImage(60, 50, [](int32_t x, int32_t y) {
                                     // The largest values, 59 * 4 = 236 and 49 * 5 = 245, stay
                                     // below 256, so no channel spills into the next.
                                     return 0xFF000000u | static_cast<CPixel>(x * 4 << 16 | y * 5 << 8 | 0x40);
                                   })},
                                  {5, MakeMap(60, 50, height)},
                                  {6, MakeMap(60, 50, [](int32_t, int32_t) { return 255; })},
                                  // Full gloss and shine where the highlights sparkle.
                                  {7, MakeMap(60, 50, [](int32_t x, int32_t) { return x < 30 ? x * 4 : 255; })},
                                  {0, MakeImage(60, 50, [](int32_t x, int32_t y) {
                                     return (x + y) % 9 == 0 ? 0xC0FFE080u : 0x00000000u;
                                   })},
                                  {1, MakeMap(60, 50, height)},
                                  {2, MakeMap(60, 50, [](int32_t, int32_t) { return 255; })},
                                  {3, MakeMap(60, 50, [](int32_t, int32_t) { return 255; })}});
  std::vector<CPixel> first;
  Rect firstBounds;
  // One worker has to come first, since its picture is what the later rounds are compared with.
  for (const int32_t workers : {1, 2, 4}) {
    WorkerCount = workers;
    PlacedSticker sticker;
    Place(&sticker, sheet, 151.0f);
    sticker.placement.angle = 0.1f;
    sticker.placement.hueShift = 0.2f;
    sticker.placement.opacity = 0.9f;
    sticker.placement.flipHorizontal = 1;
    sticker.placement.shadowColour = 0xA0000000u;
    ASSERT_EQ(sticker.Render(1, kPainting), kResultSuccess);
    if (workers > 1) {
      // Without this the comparison could pass merely because the lighting was never divided among
      // workers.
      EXPECT_GT(sticker.litItems.count, 1);
    }
    const std::vector<CPixel> pixels = PixelsOf(sticker.image);
    if (workers == 1) {
      first = pixels;
      firstBounds = sticker.bounds;
      continue;
    }
    EXPECT_EQ(sticker.bounds, firstBounds);
    // The pixels must be equal to the bit, so no result may depend on where the rows were divided.
    EXPECT_TRUE(pixels == first) << workers << " workers";
  }
}

// The fast render skips what the reference form computes to nothing: the
// samples outside the source and the lighting of transparent pixels
// without gloss. Both must give the same picture, also where gloss lights
// a transparent part and where a row's span begins or ends on a sample
// just outside the source's last cell.
TEST_F(StickerRenderTest, TheFastRenderGivesTheReferencePixels) {
  // A disc of radius 15 about (24, 16), which leaves the corners of the 48 x 33 source
  // transparent.
  const auto round = [](int32_t x, int32_t y) { return (x - 24) * (x - 24) + (y - 16) * (y - 16) < 15 * 15; };
  CStickerSheet* sheet = SheetOf({{4, MakeImage(48, 33, [&](int32_t x, int32_t y) {
                                     return round(x, y) ? 0xFF000000u | static_cast<CPixel>(x * 5 << 16 | y * 7 << 8 | 0x50)
                                                        : 0x00000000u;
                                   })},
                                  {5, MakeMap(48, 33, [&](int32_t x, int32_t y) { return round(x, y) ? 40 + x : 0; })},
                                  // Gloss over a band of the transparent corners too.
                                  {6, MakeMap(48, 33, [](int32_t x, int32_t) { return x < 6 ? 255 : x < 40 ? x * 3 : 0; })},
                                  {7, MakeMap(48, 33, [](int32_t, int32_t y) { return y * 7; })}});
  struct Case {
    float x, y, baseSize, angle;
    int32_t flip;
  };
  const Case cases[] = {
      {200.0f, 150.0f, 151.0f, 0.0f, 0},    // upright, enlarged
      {200.5f, 150.25f, 97.0f, 0.25f, 1},   // a quarter turn, mirrored
      {190.3f, 140.7f, 130.0f, 0.37f, 0},   // an odd turn
      {205.0f, 151.0f, 20.0f, 0.9f, 0},     // shrunk past half: from the pyramid
      {3.0f, 297.0f, 180.0f, 0.6f, 1},      // across the painting's corner
  };
  // The row target is global and a failed ASSERT leaves the test at once, so a destructor puts the
  // best one back for the tests that follow.
  struct BestRowsAfterwards {
    ~BestRowsAfterwards() { SetRowTarget(BestRowTarget()); }
  } bestRowsAfterwards;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "angle " << c.angle << " size " << c.baseSize);
    std::vector<CPixel> pixels[2];
    Rect bounds[2];
    // The flag doubles as the index: element 1 holds the reference picture and element 0 the fast
    // one.
    for (const int32_t reference : {1, 0}) {
      ASSERT_TRUE(SetRowTarget(reference != 0 ? kRowReference : BestRowTarget()));
      PlacedSticker sticker;
      Place(&sticker, sheet, c.baseSize);
      sticker.placement.positionX = c.x;
      sticker.placement.positionY = c.y;
      sticker.placement.angle = c.angle;
      sticker.placement.flipVertical = c.flip;
      sticker.placement.shadowColour = 0xA0000000u;
      ASSERT_EQ(sticker.Render(0, kPainting), kResultSuccess);
      pixels[reference] = PixelsOf(sticker.image);
      bounds[reference] = sticker.bounds;
    }
    SetRowTarget(BestRowTarget());
    EXPECT_EQ(bounds[0], bounds[1]);
    // Two empty pictures would compare equal, so the reference must have drawn something.
    ASSERT_FALSE(pixels[1].empty());
    EXPECT_TRUE(pixels[0] == pixels[1]);
  }
}

TEST_F(StickerRenderTest, HighlightsGlowIntoEveryPixelButThePureWhiteOnes) {
  PlacedSticker sticker;
  // The left half is pure white and the right half dark grey, so one call covers both a pixel that
  // must stay and one that must brighten.
  sticker.image = MakeImage(16, 16, [](int32_t x, int32_t) { return x < 8 ? 0xFFFFFFFFu : 0xFF404040u; });
  sticker.bounds = {0, 0, 16, 16};
  // The bright block is surrounded by black, and at 10 x 10 the highlight need not have the size
  // of the sticker's image.
  CImage* highlight = MakeImage(10, 10, [](int32_t x, int32_t y) {
    return x >= 2 && x < 8 && y >= 2 && y < 8 ? 0xFFC0C0C0u : 0xFF000000u;
  });
  ASSERT_EQ(sticker.AddGlow(highlight), kResultSuccess);
  EXPECT_EQ(PixelAt(sticker.image, 6, 8), 0xFFFFFFFFu);
  const CPixel lifted = PixelAt(sticker.image, 10, 8);
  EXPECT_GT(PixelRed(lifted), 0x40u);
  // The glow changes the colour only; an opaque pixel stays opaque.
  EXPECT_EQ(lifted >> 24, 0xFFu);
  // AddGlow does not take the highlight over, so the test destroys it.
  highlight->destroy(1);
}

}  // namespace placed_sticker_render_test
