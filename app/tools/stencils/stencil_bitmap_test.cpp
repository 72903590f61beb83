#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/tools/stencils/stencil_test_support.h"

namespace {

using stencil_test::Bench;
using stencil_test::Picture;
using stencil_test::Solid;

// The low bytes of a mask image, row by row.
std::vector<uint32_t> LowBytes(CImage16* mask) {
  CImNav16 nav(mask);
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < nav.GetHeight(); ++y)
    for (int32_t x = 0; x < nav.GetWidth(); ++x) out.push_back(nav.GetRow(y)[x] & 0xFFu);
  return out;
}

TEST(StencilBitmap, ThePyramidHalvesWhileTheShorterSideIsEightOrMore) {
  CFrisketWidget widget;
  ASSERT_EQ(widget.SetMaskImage(Solid(9, 9, 255)), kResultSuccess);
  ASSERT_EQ(widget.GetLevelCount(), 2);
  {
    CImNav8 level(widget.GetLevel(1));
    ASSERT_EQ(level.GetWidth(), 5);
    ASSERT_EQ(level.GetHeight(), 5);
    EXPECT_EQ(level.GetRow(0)[0], 255);
    EXPECT_EQ(level.GetRow(0)[4], 127) << "the last column sums two pixels";
    EXPECT_EQ(level.GetRow(4)[0], 127) << "the last row too";
    EXPECT_EQ(level.GetRow(4)[4], 63) << "the corner one";
  }
  EXPECT_EQ(widget.kind, kStencilBitmap);
  EXPECT_EQ(widget.bitmapBounds, (Rect{0, 0, 9, 9}));

  ASSERT_EQ(widget.SetMaskImage(Solid(64, 40, 255)), kResultSuccess);
  EXPECT_EQ(widget.GetLevelCount(), 4) << "64x40, 32x20, 16x10, 8x5";

  // One level only: such a stencil neither shows nor masks.
  Bench bench(60, 60);
  CFrisketWidget* thin = bench.Place(Solid(7, 100, 255), kStencilMask, 30, 30);
  ASSERT_NE(thin, nullptr);
  EXPECT_EQ(thin->GetLevelCount(), 1);
  EXPECT_EQ(thin->RenderMask(bench.canvas.selectionMask, Rect{0, 0, 60, 60}), kResultSuccess);
  for (uint32_t v : LowBytes(bench.canvas.selectionMask)) ASSERT_EQ(v, 0u);
}

TEST(StencilBitmap, TheMaskIsTheCoverageUnderTheStencilAndTheHighByteStays) {
  Bench bench(80, 60);
  // A square of full coverage whose left half is clear.
  CFrisketWidget* w =
      bench.Place(Picture(20, 20, [](int32_t x, int32_t) { return x < 10 ? 0 : 255; }), kStencilMask, 40, 30);
  ASSERT_NE(w, nullptr);
  // The stencil's cells are those of its picture: 30..49 across, 20..39 down.
  EXPECT_EQ(bench.Paint(45, 30), 255u);
  EXPECT_EQ(bench.Paint(35, 30), 0u);
  EXPECT_EQ(bench.Paint(60, 30), 0u);
  EXPECT_EQ(bench.canvas.stencilFlag, 1);

  // Inverted it covers its rectangle where the picture did not.
  StencilIntRequest invert{w, 1};
  const int64_t p = ParamFromPointer(&invert);
  ASSERT_EQ(bench.manager.HandleMessage(stencil_msg::kInvert, nullptr, ParamLow(p), ParamHigh(p), 1), kResultSuccess);
  EXPECT_EQ(bench.Paint(35, 30), 255u);
  EXPECT_EQ(bench.Paint(45, 30), 0u);
  EXPECT_EQ(bench.Paint(60, 30), 0u) << "outside the rectangle nothing";

  // The high byte is the selection's: no stencil changes it.
  CImage16 mask(80, 60);
  CImNav16 nav(&mask);
  nav.Fill(0xAB00);
  ASSERT_EQ(w->RenderMask(&mask, Rect{0, 0, 80, 60}), kResultSuccess);
  w->kind = kStencilRuler;
  w->Rot = 0.3f;
  ASSERT_EQ(w->RenderMask(&mask, Rect{0, 0, 80, 60}), kResultSuccess);
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 80; ++x) ASSERT_EQ(nav.GetRow(y)[x] >> 8, 0xABu) << x << "," << y;
}

TEST(StencilBitmap, ARulerIsTheSameUnderAHalfTurn) {
  Bench bench(200, 120);
  CFrisketWidget* ruler = bench.manager.AddStencil(nullptr, kStencilRuler, kStencilMaskAndEdge, vCString(),
                                                   &bench.canvas, 100, 60);
  ASSERT_NE(ruler, nullptr);
  ruler->Loc = Vec2{0, 0};
  ruler->Len = 120.0f;
  ruler->Scale = 0.3f;
  CImage16 a(200, 120), b(200, 120);
  CImNav16(&a).Fill(0);
  CImNav16(&b).Fill(0);
  for (const float turn : {0.0f, 0.125f}) {
    ruler->Rot = turn;
    ASSERT_EQ(ruler->RenderMask(&a, Rect{0, 0, 200, 120}), kResultSuccess);
    ruler->Rot = turn + 0.5f;
    ASSERT_EQ(ruler->RenderMask(&b, Rect{0, 0, 200, 120}), kResultSuccess);
    EXPECT_EQ(LowBytes(&a), LowBytes(&b)) << turn;
  }
  // Its interior is covered, its ends and outside are not.
  ruler->Rot = 0.0f;
  CImNav16(&a).Fill(0);
  ASSERT_EQ(ruler->RenderMask(&a, Rect{0, 0, 200, 120}), kResultSuccess);
  CImNav16 nav(&a);
  EXPECT_EQ(nav.GetRow(60)[100] & 0xFFu, 255u);
  EXPECT_EQ(nav.GetRow(60)[165] & 0xFFu, 0u);
  EXPECT_EQ(nav.GetRow(80)[100] & 0xFFu, 0u);
}

// The direct path copies the stencil's own view picture; the other renders
// it into the cells. They differ only where the view picture's softening
// reaches: within a cell of the edge.
TEST(StencilBitmap, TheCopiedMaskAndTheRenderedMaskAgree) {
  Bench bench(90, 70);
  const auto disc = [](int32_t x, int32_t y) {
    const double d = std::hypot(x - 15.5, y - 12.5);
    return d < 11.0 ? 255 : (d < 13.0 ? 120 : 0);
  };
  CFrisketWidget* w = bench.Place(Picture(32, 26, disc), kStencilMask, 45, 35);
  ASSERT_NE(w, nullptr);
  const std::vector<uint32_t> copied = LowBytes(bench.canvas.selectionMask);
  CImage16 rendered(90, 70);
  CImNav16(&rendered).Fill(0);
  ASSERT_EQ(w->RenderMask(&rendered, Rect{0, 0, 90, 70}), kResultSuccess);
  const std::vector<uint32_t> drawn = LowBytes(&rendered);
  int32_t interior = 0;
  for (int32_t y = 1; y < 69; ++y) {
    for (int32_t x = 1; x < 89; ++x) {
      bool flat = true;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) flat = flat && drawn[(y + dy) * 90 + x + dx] == drawn[y * 90 + x];
      const uint32_t a = copied[y * 90 + x];
      const uint32_t b = drawn[y * 90 + x];
      if (flat) {
        ASSERT_EQ(a, b) << x << "," << y;
        interior += b == 255u ? 1 : 0;
      } else {
        ASSERT_LE(std::abs(static_cast<int32_t>(a) - static_cast<int32_t>(b)), 96) << x << "," << y;
      }
    }
  }
  EXPECT_GT(interior, 200);
  // Turned, the view takes the rendering path, and the cells are the same
  // as drawn.
  bench.canvas.rotation = 0.25f;
  w->dirty = 1;
  ASSERT_EQ(w->UpdateOutline(0), kResultSuccess);
  ASSERT_EQ(bench.manager.RebuildAllMasks(), kResultSuccess);
  EXPECT_EQ(LowBytes(bench.canvas.selectionMask), drawn);
}

TEST(StencilBitmap, TheOverlayIsTintedShadedAndLitFromTheUpperLeft) {
  Bench bench(100, 80);
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMask, 50, 40);
  ASSERT_NE(w, nullptr);
  CImNav overlay(w->GetImage());
  ASSERT_EQ(overlay.IsValid(), 1);
  const Rect frame = w->GetFrame();
  const auto at = [&](int32_t cx, int32_t cy) { return overlay.GetRow(cy - frame.top)[cx - frame.left]; };
  // Inside, full coverage in the red of mode 0, lighter at the top.
  const CPixel top = at(50, 22);
  const CPixel bottom = at(50, 57);
  EXPECT_EQ(top >> 24, 255u);
  EXPECT_GT((top >> 16) & 255u, 200u);
  EXPECT_GT((top >> 8) & 255u, (bottom >> 8) & 255u);
  // The upper-left edge catches the light, the lower-right one the shade.
  const CPixel lit = at(31, 31);
  const CPixel shaded = at(68, 48);
  EXPECT_GT((lit >> 8) & 255u, (at(40, 31) >> 8) & 255u);
  EXPECT_LT((shaded >> 16) & 255u, (at(60, 48) >> 16) & 255u);
  // The overlay's margin, beside the stencil, stays clear.
  ASSERT_LT(frame.left, 29);
  EXPECT_EQ(at(frame.left, 40) >> 24, 0u) << "outside the stencil, clear";
}

}  // namespace
