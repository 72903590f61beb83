/*
 * Draws a small canvas through its updater into images in memory and compares pixels, rectangles
 * and dirty regions with expected ones. A test writes zoom, rotation, mirrors and view rectangle
 * straight into the canvas of a ViewFixture, calls Draw for a view area and reads the result back
 * with PixelAt. No setter runs on that path, so tests that depend on the shadow after such a
 * change call UpdateShadowRect and then BuildEdgeFalloff themselves. Document services, the worker
 * count and the row target are shared by the whole process, so a test that replaces one puts it
 * back at its end.
 */
#include "app/canvas/canvas_updater.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_updater_test_support.h"
#include "app/canvas/highlight_overlays.h"
#include "framework/core/job_group.h"
#include "framework/imaging/raster.h"
#include "framework/imaging/region.h"
#include "framework/imaging/row_targets.h"

namespace {

using updater_test::PixelAt;
using updater_test::ViewFixture;

// A cleared view as large as the fixture's default widget, so image coordinates are view
// coordinates. Starting from 0 means a pixel the draw skipped reads as transparent and not as
// leftover memory.
struct ViewImage {
  CImage image{400, 300};
  ViewImage() {
    CImNav nav(&image);
    nav.Fill(0);
  }
};

// Alpha is the top byte and red the next one: 0xFF640000 gives red 0x64, which is 100, and alpha
// 255.
uint32_t Red(CPixel p) { return (p >> 16) & 0xFF; }
uint32_t Alpha(CPixel p) { return p >> 24; }

TEST(CanvasUpdater, ZoomOneShowsTheDisplayPixelsUnchangedAndMirrorsColumns) {
  ViewFixture f(8, 6);
  // The factors keep every channel inside its byte, x * 20 reaching 140 and y * 30 reaching 150.
  // All 48 pixels therefore differ, and a shift by one row or column shows.
  f.FillDisplay([](int32_t x, int32_t y) { return 0xFF000000u | (x * 20u) << 16 | (y * 30u) << 8; });
  f.canvas.viewRect = Rect{10, 20, 18, 26};
  ViewImage view;
  ASSERT_EQ(kResultSuccess, f.canvas.updater.Draw(Rect{0, 0, 400, 300}, &view.image));
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ(PixelAt(f.canvas.displayImage, x, y), PixelAt(&view.image, 10 + x, 20 + y)) << x << "," << y;

  // The rectangle covers view columns 10 to 17, so a mirrored canvas column x lands on 17 - x. Row
  // 3 stays at 20 + 3.
  f.canvas.flipX = 1;
  ViewImage mirrored;
  ASSERT_EQ(kResultSuccess, f.canvas.updater.Draw(Rect{0, 0, 400, 300}, &mirrored.image));
  EXPECT_EQ(PixelAt(f.canvas.displayImage, 0, 3), PixelAt(&mirrored.image, 17, 23)) << "column 0 at the right edge";
  EXPECT_EQ(PixelAt(f.canvas.displayImage, 7, 3), PixelAt(&mirrored.image, 10, 23));
}

TEST(CanvasUpdater, HalfZoomTakesTheBoxMeanAndJustAboveItMixes) {
  ViewFixture f(8, 8);
  // Columns alternate 0 and 200 in red.
  f.FillDisplay([](int32_t x, int32_t) { return 0xFF000000u | ((x & 1) != 0 ? 200u << 16 : 0u); });
  // Writing zoom directly does not resize the view rectangle, so it is set by hand to 8 * 0.5 = 4
  // pixels a side.
  f.canvas.zoom = 0.5f;
  f.canvas.viewRect = Rect{0, 0, 4, 4};
  ViewImage box;
  ASSERT_EQ(kResultSuccess, f.canvas.updater.Draw(Rect{0, 0, 400, 300}, &box.image));
  // View column x covers canvas columns 2x and 2x + 1, one of 0 and one of 200, hence (0 + 200) /
  // 2 = 100. Reading a single column would give 0 or 200.
  for (int32_t x = 0; x < 4; ++x) {
    EXPECT_EQ(100u, Red(PixelAt(&box.image, x, 1))) << x;
    EXPECT_EQ(255u, Alpha(PixelAt(&box.image, x, 1)));
  }

  // Slightly above one half the mean no longer applies. Canvas column 0 has red 0 while the mean
  // would still give 100, so this one value tells the two paths apart.
  f.canvas.zoom = 0.5002f;
  ViewImage mixed;
  ASSERT_EQ(kResultSuccess, f.canvas.updater.Draw(Rect{0, 0, 400, 300}, &mixed.image));
  EXPECT_EQ(0u, Red(PixelAt(&mixed.image, 0, 1))) << "the bilinear path starts on column 0 itself";
}

TEST(CanvasUpdater, DoubleZoomMixesNeighboursBySmoothstep) {
  ViewFixture f(4, 4);
  // At zoom 2 view column v reads canvas position v / 2. Column 1 is at 0.5, between 0 and 200,
  // and column 2 falls exactly on 200. Column 7 is at 3.5 with no column 4 to mix in, and 240 *
  // 255 / 256 is about 239.
  const uint32_t reds[4] = {0, 200, 40, 240};
  f.FillDisplay([&](int32_t x, int32_t) { return 0xFF000000u | reds[x] << 16; });
  f.canvas.zoom = 2.0f;
  f.canvas.viewRect = Rect{0, 0, 8, 8};
  ViewImage view;
  ASSERT_EQ(kResultSuccess, f.canvas.updater.Draw(Rect{0, 0, 400, 300}, &view.image));
  EXPECT_EQ(0u, Red(PixelAt(&view.image, 0, 3)));
  EXPECT_EQ(100u, Red(PixelAt(&view.image, 1, 3))) << "halfway: the smoothstep weight is 128";
  EXPECT_EQ(200u, Red(PixelAt(&view.image, 2, 3)));
  // Past the last pair the last pixel is read at the weight 255.
  EXPECT_EQ(239u, Red(PixelAt(&view.image, 7, 3)));
}

TEST(CanvasUpdater, HalfTurnWithBothMirrorsIsTheIdentityAndAlonePointsTheOtherWay) {
  ViewFixture f(6, 4);
  f.FillDisplay([](int32_t x, int32_t y) { return 0xFF000000u | (x * 40u) << 16 | (y * 60u) << 8; });
  f.canvas.viewRect = Rect{0, 0, 6, 4};
  // Rotation is counted in whole turns, so 0.5 is 180 degrees. In a 6 by 4 rectangle view pixel
  // (0, 0) then shows canvas pixel (5, 3).
  f.canvas.rotation = 0.5f;
  ViewImage turned;
  ASSERT_EQ(kResultSuccess, f.canvas.updater.Draw(Rect{0, 0, 6, 4}, &turned.image));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x)
      EXPECT_EQ(PixelAt(f.canvas.displayImage, 5 - x, 3 - y), PixelAt(&turned.image, x, y)) << x << "," << y;

  // Mirroring both axes also sends (x, y) to (5 - x, 3 - y), so it cancels the half turn. This
  // holds to the pixel only if mirrors and rotation work about the same centre.
  f.canvas.flipX = 1;
  f.canvas.flipY = 1;
  ViewImage both;
  ASSERT_EQ(kResultSuccess, f.canvas.updater.Draw(Rect{0, 0, 6, 4}, &both.image));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x)
      EXPECT_EQ(PixelAt(f.canvas.displayImage, x, y), PixelAt(&both.image, x, y)) << x << "," << y;
}

TEST(CanvasUpdater, ShadowFadesOverFourteenPixelsAndFallsToTheLowerRightAtAnyTurn) {
  ViewFixture f(200, 200);
  CCanvasDirtyRectUpdater& u = f.canvas.updater;
  f.canvas.viewRect = Rect{100, 50, 300, 250};
  // The canvas rectangle moves to (102, 52, 302, 252) and then grows by 9 on each side.
  u.UpdateShadowRect();
  EXPECT_EQ((Rect{93, 43, 311, 261}), u.ShadowRect) << "offset (2, 2), grown by 9";
  EXPECT_EQ((Rect{93, 43, 311, 261}), u.CoverRect);
  u.BuildEdgeFalloff();
  EXPECT_EQ(0, u.tablesDirty);
  // The weights rise from the outer edge inwards, and the fourteenth, at index 13, has the full
  // value 65536.
  EXPECT_EQ(65536u, u.columnWeights.data[13]);
  EXPECT_LT(u.columnWeights.data[0], 65536u / 10);
  EXPECT_EQ(36u, u.ShadowAlphaAt(200, 150)) << "the middle: 0x60 of strength at most 36";
  // 311 is the exclusive right edge of the shadow, so this column is already outside it.
  EXPECT_EQ(0u, u.ShadowAlphaAt(311, 150));
  // Columns 302 and 97 are both the third pixel outside the canvas. The offset puts 302 eight
  // columns in from the shadow's last column, 310, but 97 just four in from its first, 93, so the
  // fade is further along on the right.
  EXPECT_GT(u.ShadowAlphaAt(302, 150), u.ShadowAlphaAt(97, 150)) << "more shadow to the right";

  // The canvas is square, so quarter turns leave its outline in place and the same probe pixels
  // serve for each turn. Rotation is written before UpdateShadowRect because the shadow has to
  // fall the same way on screen however the canvas is turned.
  for (const float turn : {0.0f, 0.25f, 0.5f, 0.75f}) {
    f.canvas.rotation = turn;
    u.UpdateShadowRect();
    u.BuildEdgeFalloff();
    ViewImage view;
    ASSERT_EQ(kResultSuccess, u.Draw(Rect{0, 0, 400, 300}, &view.image));
    // On screen, right of and below the canvas is darker than left and above.
    EXPECT_LT(Red(PixelAt(&view.image, 303, 150)), Red(PixelAt(&view.image, 96, 150))) << turn;
    EXPECT_LT(Red(PixelAt(&view.image, 200, 253)), Red(PixelAt(&view.image, 200, 46))) << turn;
  }
}

TEST(CanvasUpdater, LargeRectanglesAreDrawnInBandsWithTheSamePixels) {
  const int32_t savedWorkers = WorkerCount;
  ViewFixture f(120, 120);
  f.FillDisplay([](int32_t x, int32_t y) { return 0xFF000000u | (x * 2u) << 16 | (y * 2u); });
  f.canvas.viewRect = Rect{20, 20, 140, 140};
  f.canvas.rotation = 0.1f;
  // With one worker nothing is split, as the count of 0 shows. This picture is the reference for
  // the banded one.
  WorkerCount = 1;
  ViewImage inline_;
  ASSERT_EQ(kResultSuccess, f.canvas.updater.Draw(Rect{0, 0, 200, 200}, &inline_.image));
  EXPECT_EQ(0, f.canvas.updater.bands.count);

  // With four workers the width decides as well: 79 columns stay in one piece, while the 200 by
  // 200 area is cut into 9 bands.
  WorkerCount = 4;
  ViewImage narrow;
  ASSERT_EQ(kResultSuccess, f.canvas.updater.Draw(Rect{0, 0, 79, 200}, &narrow.image));
  EXPECT_EQ(0, f.canvas.updater.bands.count) << "79 wide: one band";
  ViewImage banded;
  ASSERT_EQ(kResultSuccess, f.canvas.updater.Draw(Rect{0, 0, 200, 200}, &banded.image));
  EXPECT_EQ(9, f.canvas.updater.bands.count);
  // Restored before the comparison, because ASSERT_EQ leaves the test at the first mismatch.
  WorkerCount = savedWorkers;
  // Steps of 7 and 5 check 29 rows of 40 pixels, which fall in different bands.
  for (int32_t y = 0; y < 200; y += 7)
    for (int32_t x = 0; x < 200; x += 5)
      ASSERT_EQ(PixelAt(&inline_.image, x, y), PixelAt(&banded.image, x, y)) << x << "," << y;
}

TEST(CanvasUpdater, AViewImageWithoutPixelsFailsTheDraw) {
  ViewFixture f(20, 20);
  CImage empty;
  EXPECT_EQ(kResultOutOfMemory, f.canvas.updater.Draw(Rect{0, 0, 10, 10}, &empty));
  // This updater was not given a canvas. The image is the same empty one, yet the code differs, so
  // the lack of a canvas is reported ahead of the lack of pixels.
  CCanvasDirtyRectUpdater alone;
  EXPECT_EQ(kResultCreateFailed, alone.Draw(Rect{0, 0, 10, 10}, &empty));
}

TEST(CanvasUpdater, CanvasRectToViewMirrorsClipsAndEmptiesOutside) {
  ViewFixture f(100, 80);
  f.canvas.viewRect = Rect{10, 10, 110, 90};
  CCanvasDirtyRectUpdater& u = f.canvas.updater;
  // At zoom 1 the view position is the canvas position plus the rectangle's corner: 5 + 10 = 15
  // and 2 + 10 = 12.
  EXPECT_EQ((Rect{15, 12, 25, 22}), u.CanvasRectToView(Rect{5, 2, 15, 12}));
  // Column 200 lies beyond the 100 columns of the canvas. Such a result is all zeros, not an
  // inverted or zero-width rectangle somewhere else.
  EXPECT_EQ((Rect{0, 0, 0, 0}), u.CanvasRectToView(Rect{200, 5, 220, 10}));
  // Mirrored columns count back from the right edge: 110 - 15 = 95 and 110 - 5 = 105. The rows do
  // not change.
  f.canvas.flipX = 1;
  EXPECT_EQ((Rect{95, 12, 105, 22}), u.CanvasRectToView(Rect{5, 2, 15, 12}));
}

TEST(CanvasUpdater, ViewRectToRegionIsExactUnturnedAndBracketsTheTurnedRectangle) {
  ViewFixture f(100, 100);
  f.canvas.viewRect = Rect{50, 50, 250, 250};
  CCanvasDirtyRectUpdater& u = f.canvas.updater;
  const Rect rect{80, 90, 200, 160};
  CRegion region;
  ASSERT_EQ(kResultSuccess, u.ViewRectToRegion(rect, &region, 1));
  ASSERT_EQ(1, region.GetCount());
  EXPECT_EQ(rect, region.GetRect(0));

  // Once turned, the rectangle's edges cut through pixels, so the last argument matters: 1 asks
  // for a region that covers the rectangle, 0 for one that stays inside that cover.
  f.canvas.rotation = 0.1f;
  CRegion outer;
  CRegion inner;
  ASSERT_EQ(kResultSuccess, u.ViewRectToRegion(rect, &outer, 1));
  ASSERT_EQ(kResultSuccess, u.ViewRectToRegion(rect, &inner, 0));
  EXPECT_GT(outer.GetCount(), 0);
  EXPECT_GT(inner.GetCount(), 0);
  // Region rectangles are half open, so right and bottom do not count as covered.
  auto covers = [](const CRegion& r, int32_t x, int32_t y) {
    for (int32_t i = 0; i < r.GetCount(); ++i) {
      const Rect& q = r.GetRect(i);
      if (x >= q.left && x < q.right && y >= q.top && y < q.bottom) return true;
    }
    return false;
  };
  // This is the centre of the view rectangle, (50 + 250) / 2, and not the centre of rect, which is
  // (140, 125). Turning about the wrong one would shift the expected corners.
  const Vec2 centre{150.0f, 150.0f};
  Vec2 corners[4];
  RotateRectCorners(rect, 0.1f * 6.2831855f, centre, corners);
  // Every point of the turned rectangle lies in a pixel of the outer region.
  for (float a = 0.0f; a <= 1.0f; a += 0.05f) {
    // Corners 1 and 3 are both neighbours of corner 0, so a and b run along two sides and together
    // reach the inside; a = b = 0.5 is the middle.
    for (float b = 0.0f; b <= 1.0f; b += 0.05f) {
      const float x = corners[0].x + (corners[1].x - corners[0].x) * a + (corners[3].x - corners[0].x) * b;
      const float y = corners[0].y + (corners[1].y - corners[0].y) * a + (corners[3].y - corners[0].y) * b;
      ASSERT_TRUE(covers(outer, static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))))
          << x << "," << y;
    }
  }
  // Every pixel of the inner region is covered by the outer one.
  for (int32_t i = 0; i < inner.GetCount(); ++i) {
    const Rect& q = inner.GetRect(i);
    for (int32_t y = q.top; y < q.bottom; ++y)
      for (int32_t x = q.left; x < q.right; ++x) ASSERT_TRUE(covers(outer, x, y)) << x << "," << y;
  }
}

TEST(CanvasUpdater, DraggingTheCanvasOutOfTheContainerStopsAtHalfOfIt) {
  ViewFixture f(200, 100);
  CCanvasDirtyRectUpdater& u = f.canvas.updater;
  f.canvas.viewRect = Rect{0, 0, 200, 100};
  // The container is 400 by 300, so left may reach max(400 - 200, 400 / 2) = 200. Top 50 is within
  // its limit of max(300 - 100, 300 / 2) = 200 and stays. ClampViewRect in canvas_view.cpp arrives
  // at the same limits.
  u.MoveCanvasTo(1000, 50);
  EXPECT_EQ(200, f.canvas.viewRect.left) << "half the 400-wide container stays covered";
  EXPECT_EQ(50, f.canvas.viewRect.top);
  EXPECT_EQ(400, f.canvas.viewRect.right);
  // On the other side the right edge may not fall below min(200, 400 / 2) = 200, nor the bottom
  // below min(100, 300 / 2) = 100.
  u.MoveCanvasTo(-1000, -1000);
  EXPECT_EQ(200, f.canvas.viewRect.right);
  EXPECT_EQ(100, f.canvas.viewRect.bottom) << "the canvas's own height when that is less than half";
  EXPECT_EQ(f.canvas.viewRect.left - 7, u.ShadowRect.left) << "the shadow moves with the canvas";
}

TEST(CanvasUpdater, InvalidateCanvasRectMarksWhatShowsTheRectangle) {
  ViewFixture f(100, 100);
  f.canvas.viewRect = Rect{10, 10, 110, 110};
  // Without this, areas marked while the widgets were set up would widen the bounds compared
  // below.
  f.root.ClearDirtyRegion();
  f.canvas.updater.InvalidateCanvasRect(Rect{0, 0, 5, 5}, 0);
  EXPECT_EQ((Rect{10, 10, 15, 15}), f.root.GetDirtyRegion().GetBounds());
}

// The document's grid and the backbone's highlight overlay.
class OverlayServices final : public CCanvasDocumentServices {
 public:
  CCanvasUndoSnapshots* GetFrontUndo() override { return nullptr; }
  CCanvasUndoSnapshots* GetDocumentUndo(CCanvas*) override { return nullptr; }
  CCanvasGridManager* GetGridManager(CCanvas*) override { return grid; }
  CCanvasHighlightOverlayManager* GetHighlightManager() override { return highlight; }
  // Neither pointer is owned. Null means that the document has no such overlay.
  CCanvasGridManager* grid = nullptr;
  CCanvasHighlightOverlayManager* highlight = nullptr;
};

TEST(CanvasUpdater, TheDocumentsGridIsDrawnOverTheCanvasOnly) {
  ViewFixture f(40, 30);
  f.FillDisplay([](int32_t, int32_t) { return 0xFFFFFFFFu; });
  f.canvas.viewRect = Rect{10, 20, 50, 50};
  // Drawn before the services are registered, so this picture holds no grid.
  ViewImage plain;
  ASSERT_EQ(kResultSuccess, f.canvas.updater.Draw(Rect{0, 0, 400, 300}, &plain.image));

  CCanvasGridManager grid;
  grid.SetCanvas(&f.canvas);
  grid.visible = 1;
  OverlayServices services;
  services.grid = &grid;
  SetCanvasDocumentServices(&services);
  ViewImage gridded;
  ASSERT_EQ(kResultSuccess, f.canvas.updater.Draw(Rect{0, 0, 400, 300}, &gridded.image));
  // The registered services are a local object, so they are taken out before the test ends and
  // before the grid is drawn by hand.
  SetCanvasDocumentServices(nullptr);

  // What the grid draws by itself over the canvas's part of the plain view.
  const Rect shown{10, 20, 50, 50};
  {
    // The navigator is limited to the canvas's part of the view, so the grid's (0, 0) falls on
    // view pixel (10, 20).
    CImNav nav(&plain.image, &shown);
    ASSERT_EQ(kResultSuccess, grid.DrawGrid(Rect{0, 0, 40, 30}, &nav));
  }
  // Counts canvas pixels that are no longer white. The comparison alone would also pass if neither
  // picture had any grid lines.
  int32_t lined = 0;
  for (int32_t y = 0; y < 300; ++y) {
    for (int32_t x = 0; x < 400; ++x) {
      ASSERT_EQ(PixelAt(&plain.image, x, y), PixelAt(&gridded.image, x, y)) << x << "," << y;
      if (x >= 10 && x < 50 && y >= 20 && y < 50 && PixelAt(&gridded.image, x, y) != 0xFFFFFFFFu) ++lined;
    }
  }
  EXPECT_GT(lined, 0);
}

TEST(CanvasUpdater, InvalidatingTheViewTakesAShownSpotlightsArea) {
  ViewFixture f(40, 30);
  f.canvas.viewRect = Rect{100, 100, 140, 130};
  CCanvasHighlightOverlayManager highlight;
  highlight.canvas = &f.canvas;
  // Left of the canvas, so far that nothing else the view invalidates
  // reaches its ring: at view (40, 120), radius 10.
  ASSERT_EQ(kResultSuccess, highlight.StartHighlight(10.0f, 0xFFFF0000u, 0, -60.0f, 20.0f));
  ASSERT_EQ(kResultSuccess, highlight.TickFade());
  OverlayServices services;
  SetCanvasDocumentServices(&services);
  // Clears the dirty region before invalidating, so marks from an earlier call cannot answer for
  // this one.
  auto ringInvalidated = [&] {
    f.root.ClearDirtyRegion();
    f.canvas.updater.InvalidateView(0);
    // The leftmost point of the ring, 40 - 10 = 30. The canvas starts at column 100 and its shadow
    // 7 pixels before that, far to the right.
    const Point onRing{30, 120};
    const CRegion& dirty = f.root.GetDirtyRegion();
    for (int32_t i = 0; i < dirty.GetCount(); ++i) {
      const Rect& r = dirty.GetRect(i);
      if (onRing.x >= r.left && onRing.x < r.right && onRing.y >= r.top && onRing.y < r.bottom) return true;
    }
    return false;
  };
  EXPECT_FALSE(ringInvalidated()) << "without a spotlight";
  services.highlight = &highlight;
  EXPECT_TRUE(ringInvalidated());
  SetCanvasDocumentServices(nullptr);
}

// The view's row forms against its pixel-by-pixel form.

// Draw flags and a background pattern as a multi-document view gives them.
class DrawFlagServices final : public CCanvasDocumentServices {
 public:
  CCanvasUndoSnapshots* GetFrontUndo() override { return nullptr; }
  CCanvasUndoSnapshots* GetDocumentUndo(CCanvas*) override { return nullptr; }
  void GetDrawFlags(CCanvas*, int32_t* shadowOn, int32_t* backgroundOn) override {
    *shadowOn = shadow;
    *backgroundOn = background;
  }
  CImage* GetBackgroundPattern() override { return pattern; }
  // The defaults give shadow and plain background; a null pattern means none.
  int32_t shadow = 1;
  int32_t background = 1;
  CImage* pattern = nullptr;
};

TEST(CanvasUpdater, EveryRowFormDrawsThePixelsOfThePixelByPixelForm) {
  constexpr int32_t kViewW = 230;
  constexpr int32_t kViewH = 170;
  ViewFixture f(150, 110, kViewW, kViewH);
  // Opaque noise with a translucent band, a transparent corner and an
  // opaque block of one colour.
  uint32_t seed = 7;
  f.FillDisplay([&](int32_t x, int32_t y) {
    // The seed advances before the branches, once per pixel. As FillDisplay goes row by row, the
    // picture is the same on each run.
    seed = seed * 1664525u + 1013904223u;
    if (x > 120 && y < 20) return 0u;
    // The alpha lies between 1 and 128, so the band holds neither fully transparent nor opaque
    // pixels.
    if (y >= 60 && y < 75) return (seed & 0x00FFFFFFu) | (((seed >> 24) & 0x7Fu) + 1) << 24;
    if (x < 30 && y > 80) return 0xFF4080C0u;
    return 0xFF000000u | (seed >> 8);
  });
  CImage pattern(7, 5);
  {
    CImNav nav(&pattern);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 7; ++x) nav.GetRow(y)[x] = static_cast<CPixel>((x * 37 + y * 71) * 0x01030507u);
  }
  DrawFlagServices services;
  SetCanvasDocumentServices(&services);
  // The view rectangle must be given at its zoomed size, since nothing derives it from zoom: 150
  // by 110 at 0.5 is 75 by 55, as in {40, 30, 115, 85}. Turn is in whole turns, and the integers
  // are switches.
  struct Case {
    float zoom;
    float turn;
    int32_t flipX, flipY, busy;
    int32_t shadow, background, pattern;
    Rect viewRect;
  };
  const Rect centred{40, 30, 190, 140};
  // Several rectangles hang over the 230 by 170 view. {190, 150, 265, 205} shows 40 by 20 of its
  // pixels, and {-60, -40, 240, 180} covers the view completely.
  const Case cases[] = {
      {1.0f, 0.0f, 0, 0, 0, 1, 1, 0, centred},
      {1.0f, 0.0f, 1, 1, 0, 0, 1, 1, Rect{-20, -9, 130, 101}},
      {1.0f, 0.0f, 0, 1, 0, 1, 0, 0, Rect{100, 90, 250, 200}},
      {0.5f, 0.0f, 0, 0, 0, 1, 1, 0, Rect{40, 30, 115, 85}},
      {0.5f, 0.0f, 1, 0, 0, 0, 1, 1, Rect{-3, 5, 72, 60}},
      {0.5f, 0.0f, 0, 0, 0, 1, 1, 1, Rect{190, 150, 265, 205}},
      {0.3f, 0.0f, 0, 1, 0, 1, 1, 0, Rect{30, 30, 75, 63}},
      {0.07f, 0.0f, 1, 0, 0, 0, 1, 0, Rect{50, 40, 61, 48}},
      {2.0f, 0.0f, 0, 0, 0, 1, 1, 0, Rect{-60, -40, 240, 180}},
      {2.0f, 0.0f, 1, 1, 0, 0, 0, 0, Rect{-60, -40, 240, 180}},
      {1.37f, 0.0f, 0, 1, 0, 1, 1, 1, Rect{10, 20, 215, 171}},
      {0.7f, 0.0f, 1, 0, 0, 1, 1, 0, Rect{20, 20, 125, 97}},
      {1.0f, 0.1f, 0, 0, 0, 1, 1, 0, centred},
      {1.0f, 0.37f, 1, 0, 1, 0, 1, 1, centred},
      {1.0f, 0.3f, 0, 0, 0, 1, 0, 0, centred},
      {0.5f, 0.7f, 1, 0, 1, 1, 1, 0, Rect{30, 50, 105, 105}},
      {0.5f, 0.1f, 0, 0, 0, 1, 1, 0, Rect{40, 30, 115, 85}},
      {0.5f, 0.9f, 0, 1, 0, 0, 1, 0, Rect{40, 30, 115, 85}},
      {0.4f, 0.2f, 0, 0, 0, 1, 1, 0, Rect{40, 30, 100, 74}},
      {2.0f, 0.1f, 0, 0, 0, 1, 1, 0, Rect{-60, -40, 240, 180}},
      {2.0f, 0.63f, 1, 1, 1, 1, 0, 1, Rect{-60, -40, 240, 180}},
      {1.6f, 0.05f, 0, 0, 0, 0, 0, 0, Rect{0, 0, 240, 176}},
  };
  // Returns the whole view and not just the area, so a row form that writes outside the area is
  // caught too. The best row target is set again after each draw.
  auto draw = [&](RowTarget target, const Rect& area) {
    EXPECT_TRUE(SetRowTarget(target));
    CImage view(kViewW, kViewH);
    CImNav nav(&view);
    // What the view held before, which the draws without the shadow keep under the canvas.
    for (int32_t y = 0; y < kViewH; ++y)
      for (int32_t x = 0; x < kViewW; ++x) nav.GetRow(y)[x] = static_cast<CPixel>((x * 13 + y * 29) * 0x02040801u);
    EXPECT_EQ(kResultSuccess, f.canvas.updater.Draw(area, &view));
    std::vector<CPixel> pixels;
    for (int32_t y = 0; y < kViewH; ++y) pixels.insert(pixels.end(), nav.GetRow(y), nav.GetRow(y) + kViewW);
    SetRowTarget(BestRowTarget());
    return pixels;
  };
  for (const Case& c : cases) {
    f.canvas.zoom = c.zoom;
    f.canvas.rotation = c.turn;
    f.canvas.flipX = c.flipX;
    f.canvas.flipY = c.flipY;
    f.canvas.busy = c.busy;
    f.canvas.viewRect = c.viewRect;
    services.shadow = c.shadow;
    services.background = c.background;
    services.pattern = c.pattern != 0 ? &pattern : nullptr;
    // The fields above were written directly, so the shadow rectangle and then the falloff are
    // brought up to date before drawing.
    f.canvas.updater.UpdateShadowRect();
    f.canvas.updater.BuildEdgeFalloff();
    // The second area starts at column 37 and row 21, inside the view, so rows begin and end away
    // from the image's edges.
    for (const Rect& area : {Rect{0, 0, kViewW, kViewH}, Rect{37, 21, 141, 95}}) {
      SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " turn " << c.turn << " flips " << c.flipX
                                        << c.flipY << " busy " << c.busy << " shadow " << c.shadow << " background "
                                        << c.background << " pattern " << c.pattern << " area " << area.left);
      const std::vector<CPixel> expected = draw(kRowReference, area);
      for (RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
        // Row targets are ordered, and those above the best one available here are skipped.
        if (target > BestRowTarget()) continue;
        const std::vector<CPixel> got = draw(target, area);
        int32_t wrong = 0;
        for (size_t i = 0; i < got.size(); ++i) {
          if (got[i] == expected[i]) continue;
          // Prints the first three differences and just counts the rest, as a broken form could
          // differ in all 39100 pixels. Index 500 is column 40 of row 2.
          if (wrong++ < 3)
            ADD_FAILURE() << "row form " << target << " at " << i % kViewW << "," << i / kViewW << std::hex
                          << ": " << got[i] << " instead of " << expected[i];
        }
        EXPECT_EQ(0, wrong) << "row form " << target;
      }
    }
  }
  SetCanvasDocumentServices(nullptr);
}

}  // namespace
