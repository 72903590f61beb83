// The rasteriser's cell rules: the grain under each cell, protection and the
// backup copies it needs, and the paint lock.
#include "app/tools/base/dab_rendering.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/job_group.h"

namespace {

using dab_test::QuadTool;
using dab_test::Surface;

struct DabRendering : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    MultithreadingEnabled = 0;
  }
  void TearDown() override {
    MultithreadingEnabled = 1;
    ToolFixture::TearDown();
  }
};

// A square quad of a stroke to the right over [left, right) x [top, bottom).
void PlaceQuad(CToolBase& tool, float left, float top, float right, float bottom) {
  tool.previousState.leftEdge = Vec2{left, top};
  tool.previousState.rightEdge = Vec2{left, bottom};
  tool.currentState.leftEdge = Vec2{right, top};
  tool.currentState.rightEdge = Vec2{right, bottom};
}

// Keeps the grain value it is handed in the cell.
class GrainTool : public QuadTool {
 public:
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2*, float, int32_t) override {
    cell->colour = 0xFF000000u;
    cell->SetSecondWord(static_cast<uint32_t>(grain));
  }
};

TEST_F(DabRendering, TheGrainValueFollowsTheWrappedGrainImage) {
  Surface surface(4, 4);
  CImage8 image(2, 2);
  CImNav8 nav(&image);
  nav.GetRow(0)[0] = 0;
  nav.GetRow(0)[1] = 100;
  nav.GetRow(1)[0] = 200;
  nav.GetRow(1)[1] = 50;
  CImNav8 grain(&image);
  CanvasOpRecord target = surface.target;
  target.grain = &grain;
  target.grainScale = 32768;  // half a grain cell per cell
  target.grainDepth = 256;
  // The grain image is centred on the canvas: cell (1, 1) sits on its first
  // cell, (2, 1) halfway to the next.
  EXPECT_EQ(0, GrainValueAt(&target, 4, 4, 1, 1, 1));
  EXPECT_EQ(50, GrainValueAt(&target, 4, 4, 2, 1, 1));
  EXPECT_EQ(100, GrainValueAt(&target, 4, 4, 3, 1, 1));
  EXPECT_EQ(50, GrainValueAt(&target, 4, 4, 0, 1, 1)) << "the last column's neighbour wraps to the first";
  target.grainDepth = -256;
  EXPECT_EQ(205, GrainValueAt(&target, 4, 4, 2, 1, 1)) << "a negative depth inverts the grain";
  EXPECT_EQ(-205 * 256, -GrainValueAt(&target, 4, 4, 2, 1, 0)) << "unshifted";
  target.grainDepth = 0;
  EXPECT_EQ(0, GrainValueAt(&target, 4, 4, 2, 1, 1));
}

TEST_F(DabRendering, EveryCellIsHandedTheGrainUnderIt) {
  struct Case {
    int32_t depth;
    int32_t step;
    int32_t offsetX;
    int32_t offsetY;
  };
  const Case cases[] = {{300, 65536, 0, 0}, {-300, 50000, 3, -7}, {512, 131072, -40, 11}, {100, -70000, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Surface surface(180, 150);
    surface.target.grainDepth = c.depth;
    surface.target.grainScale = c.step;
    surface.target.grainOffsetX = c.offsetX;
    surface.target.grainOffsetY = c.offsetY;
    GrainTool tool;
    tool.canvas = &surface.canvas;
    PlaceQuad(tool, 5, 3.5f, 170, 140.5f);
    ASSERT_EQ(kResultSuccess, RasteriseSegmentRows(&tool, &surface.target, kQuadPlain, Vec2{}, 0, 150));
    int32_t compared = 0;
    int32_t differing = 0;
    for (int32_t y = 0; y < 150; ++y)
      for (int32_t x = 0; x < 180; ++x) {
        const CPaintCell cell = surface.CellAt(x, y);
        if (cell.colour == 0) continue;
        ++compared;
        differing += static_cast<int32_t>(cell.GetSecondWord()) != GrainValueAt(&surface.target, 180, 150, x, y, 1);
      }
    EXPECT_GT(compared, 150 * 130);
    EXPECT_EQ(0, differing);
  }
}

// Halves the alpha of every cell it touches, keeping its colour; or lays a
// colour of its own at full strength.
class AlphaTool : public QuadTool {
 public:
  void PaintDab(CPaintCell* cell, int32_t, const Vec2*, float, int32_t) override {
    if (halve) {
      cell->colour = ((cell->colour >> 25) << 24) | (cell->colour & 0x00FFFFFFu);
    } else {
      cell->colour = paint;
    }
    cell->height = 1000;
  }
  bool halve = true;
  uint32_t paint = 0xFF00FF00u;
};

TEST_F(DabRendering, ThePaintLockKeepsEveryCellsAlpha) {
  Surface surface(64, 64);
  surface.layer->preserveTransparency = 1;
  surface.canvas.layerManager.paperColour = 0xFFFFFFFFu;
  surface.Fill(Rect{0, 0, 64, 32}, 0xC8FF0000u, 500);  // red at alpha 200
  AlphaTool tool;
  tool.canvas = &surface.canvas;
  PlaceQuad(tool, 4, 4.5f, 60, 59.5f);
  ASSERT_EQ(kResultSuccess, RasteriseSegmentRows(&tool, &surface.target, kQuadPlain, Vec2{}, 0, 64));

  // Alpha taken away shows the paper: the painted red at alpha 100 over
  // white at (200 - 100) x 255 / 155.
  const CPaintCell lowered = surface.CellAt(30, 20);
  EXPECT_EQ(200u, lowered.colour >> 24);
  EXPECT_EQ(255u, PixelRed(lowered.colour));
  EXPECT_GT(PixelGreen(lowered.colour), 90u);
  EXPECT_LT(PixelGreen(lowered.colour), 170u);
  EXPECT_EQ(PixelGreen(lowered.colour), PixelBlue(lowered.colour));
  // The height moves by the old alpha's share: 500 + 500 x 201 / 256.
  EXPECT_EQ(893, lowered.height);
  // Over empty cells nothing shows: alpha 0 and the height unmoved.
  const CPaintCell empty = surface.CellAt(30, 45);
  EXPECT_EQ(0u, empty.colour >> 24);
  EXPECT_EQ(0, empty.height);

  // Paint that does not lower the alpha keeps its own colour.
  tool.halve = false;
  ASSERT_EQ(kResultSuccess, RasteriseSegmentRows(&tool, &surface.target, kQuadPlain, Vec2{}, 0, 64));
  EXPECT_EQ(0xC800FF00u, surface.CellAt(30, 20).colour);
  EXPECT_EQ(0x0000FF00u, surface.CellAt(30, 45).colour);
}

TEST_F(DabRendering, ProtectedCellsAreSkippedAndPartlyProtectedTilesBackedUpFirst) {
  // Tiles (0, 0) and (1, 0) painted blue beforehand; the left half of tile 0
  // fully protected, a strip of tile 1 partly; tile (0, 1) free.
  Surface surface(256, 256);
  surface.Fill(Rect{0, 0, 256, 128}, 0xFF0000FFu);
  CImage16 mask(256, 256);
  {
    CImNav16 nav(&mask);
    for (int32_t y = 0; y < 128; ++y) {
      for (int32_t x = 0; x < 64; ++x) nav.GetRow(y)[x] = 0xFFFF;
      for (int32_t x = 150; x < 170; ++x) nav.GetRow(y)[x] = 0x0080;  // weight 128
    }
  }
  CPaintCellMap backupMap(256, 256);
  CPaintCellNav backup(&backupMap);
  CImNav16 protection(&mask);
  surface.target.composite = &backup;
  surface.target.selection = &protection;

  AlphaTool tool;
  tool.halve = false;
  tool.canvas = &surface.canvas;
  PlaceQuad(tool, 10, 10.5f, 240, 240.5f);
  ASSERT_EQ(kResultSuccess, RasteriseSegmentRows(&tool, &surface.target, kQuadPlain, Vec2{}, 0, 256));

  EXPECT_EQ(0xFF0000FFu, surface.CellAt(30, 50).colour) << "fully protected: never painted";
  EXPECT_EQ(0xFF00FF00u, surface.CellAt(100, 50).colour);
  EXPECT_EQ(0xFF00FF00u, surface.CellAt(160, 50).colour) << "partly protected cells are painted";
  EXPECT_EQ(0xFF00FF00u, surface.CellAt(100, 200).colour);
  // Only the tile with partly protected cells was copied, as it was before
  // the stroke.
  const int32_t columns = backupMap.GetTileColumns();
  EXPECT_EQ(nullptr, backupMap.GetTile(TileIndexOf(30, 50, columns), 1));
  EXPECT_EQ(nullptr, backupMap.GetTile(TileIndexOf(100, 200, columns), 1));
  CPaintCellMap::CPaintCellTile* copy = backupMap.GetTile(TileIndexOf(160, 50, columns), 1);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(0xFF0000FFu, copy->GetCells()[50 * kTileSize + (160 & kTileMask)].colour);
  EXPECT_EQ(0xFF0000FFu, copy->GetCells()[100 * kTileSize + (200 & kTileMask)].colour);
}

TEST_F(DabRendering, ATargetWithoutPaintOrGrainIsRefused) {
  Surface surface(32, 32);
  QuadTool tool;
  PlaceQuad(tool, 2, 2.5f, 20, 20.5f);
  CanvasOpRecord noGrain = surface.target;
  noGrain.grain = nullptr;
  CanvasOpRecord noCells = surface.target;
  noCells.cells = nullptr;
  EXPECT_EQ(kResultOutOfMemory, RasteriseSegmentRows(&tool, &noGrain, kQuadPlain, Vec2{}, 0, 32));
  EXPECT_EQ(kResultOutOfMemory, RasteriseSegmentRows(&tool, &noCells, kQuadPlain, Vec2{}, 0, 32));
  EXPECT_EQ(kResultOutOfMemory, tool.RenderSegmentLocked(&noGrain, kQuadPlain, Vec2{}));
  EXPECT_EQ((Rect{0, 0, 0, 0}), surface.Map()->GetTileBounds());
}

}  // namespace
