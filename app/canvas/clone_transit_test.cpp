/*
 * Runs CommitCloneTransit on small canvases with a scripted brush and checks single cells
 * afterwards. The fixture makes the brush read and paint the same canvas, and tests replace the
 * source where they need another. Each test paints source cells, lays coverage with Cover,
 * commits, then reads the result back. Expected colours come from Mix, which calls GammaMixPixel
 * itself, so the tests check what is fed to the mixer and not the mixing.
 */
#include <gtest/gtest.h>

#include "app/canvas/canvas.h"
#include "app/canvas/clone_source.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/gamma_mix.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;
using cell_test::Read;

struct FakeCloneBrush : CCloneBrushSource {
  int32_t GetToolId() override { return toolId; }
  CImage* GetSourceImage() override { return image; }
  CCanvas* GetSourceCanvas() override { return source; }
  CCanvas* GetOwnCanvas() override { return own; }
  int32_t SamplesCurrentLayerOnly() override { return currentOnly; }
  int32_t IncludesCurrentLayer() override { return includeCurrent; }
  Point GetCloneOffset() override { return offset; }

  int32_t toolId = kToolIdCloneBrush;
  CImage* image = nullptr;
  CCanvas* source = nullptr;
  CCanvas* own = nullptr;
  int32_t currentOnly = 1;
  int32_t includeCurrent = 1;
  Point offset{0, 0};
};

// Lays 16-bit coverage on one cell, so the map's transit format must be 0. Passing 0 to
// GetTransitTileLocked is expected to create the tile if there is none. A failed assertion leaves
// only this helper, not the calling test.
void Cover(CPaintCellMap& map, int32_t x, int32_t y, uint16_t value) {
  CTransitTile* tile = map.GetTransitTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
  ASSERT_NE(nullptr, tile);
  reinterpret_cast<uint16_t*>(tile->GetPixels())[(y & kTileMask) * kTileSize + (x & kTileMask)] = value;
}

CPixel Mix(CPixel cell, CPixel paint) {
  CPixel out = 0;
  GammaMixPixel(&out, cell, paint, &ProgramGammaTable);
  return out;
}

class CloneCommit : public ::testing::Test {
 protected:
  void SetUp() override {
    CProjectInfo project;
    project.width = 16;
    project.height = 30;
    ASSERT_EQ(kResultSuccess, canvas.SetUp(project));
    brush.source = &canvas;
    brush.own = &canvas;
  }
  // Looks up the current layer on each call, so it follows a later SetCurrentLayer.
  CPaintCellMap& Map() { return AsPaintLayer(canvas.GetCurrentLayer())->cells; }

  CCanvas canvas;
  FakeCloneBrush brush;
};

TEST_F(CloneCommit, RefusesColourTransitAndFreesWithoutASource) {
  Map().SetTransitFormat(1);
  Map().GetTransitTileLocked(0, 0);
  EXPECT_EQ(kResultBadParameter, Map().CommitCloneTransit(&brush, 0));
  EXPECT_EQ(1, Map().IsTransitPresent());
  // The refused commit kept its tiles, so they are dropped here. The success expected below also
  // relies on this putting the format back to 0.
  Map().FreeTransitTiles();
  Cover(Map(), 2, 2, 65535);
  brush.toolId = 4900;
  EXPECT_EQ(kResultSuccess, Map().CommitCloneTransit(&brush, 0));
  EXPECT_EQ(0, Map().IsTransitPresent());
  EXPECT_TRUE(cell_test::Same(Cell(0), Read(Map(), 2, 2)));
}

TEST_F(CloneCommit, SameLayerOffsetDownCopiesEachRowOnce) {
  CPaintCell original[30];
  for (int32_t y = 0; y < 30; ++y) {
    // Each row gets distinct values that still fit their fields: at row 29 the height is 2900 and
    // the two byte values are 232 and 145.
    original[y] = Cell(0xFF000000u | static_cast<uint32_t>(y * 0x080401), static_cast<uint16_t>(y * 100),
                       static_cast<uint8_t>(y * 8), static_cast<uint8_t>(y * 5));
    Paint(Map(), 3, y, original[y]);
  }
  for (int32_t y = 5; y < 30; ++y) Cover(Map(), 3, y, 65535);
  brush.offset = Point{0, 5};
  ASSERT_EQ(kResultSuccess, Map().CommitCloneTransit(&brush, 0));
  EXPECT_EQ(0, Map().IsTransitPresent());
  for (int32_t y = 0; y < 5; ++y) EXPECT_TRUE(cell_test::Same(original[y], Read(Map(), 3, y))) << y;
  // U = rint(65535 x 255 / 65535.9) = 255 for an opaque source.
  for (int32_t y = 5; y < 30; ++y) {
    const CPaintCell got = Read(Map(), 3, y);
    const CPaintCell& from = original[y - 5];
    // Compares against the unpainted row five above. A top-down pass would fail from row 10 on,
    // where the source row has already been painted.
    EXPECT_EQ(Mix(original[y].colour, (from.colour & 0x00FFFFFFu) | 0xFF000000u), got.colour) << y;
    const int32_t h = original[y].height;
    // Heights fall by 500 here, and at u = 255 the step is 498: row 5 goes from 500 to 2.
    EXPECT_EQ(h + ((255 * (from.height - h) - 128) >> 8) + 1, got.height) << y;
  }
}

TEST_F(CloneCommit, ANarrowerSourceLayerGivesEmptyCellsBeyondItsWidth) {
  CProjectInfo big;
  big.width = 300;
  big.height = 300;
  CCanvas source;
  ASSERT_EQ(kResultSuccess, source.SetUp(big));
  CLayer* narrow = AsPaintLayer(source.GetCurrentLayer());
  ASSERT_EQ(kResultSuccess, narrow->SetSize(100, 300));
  // This is the cell a read of (200, 0) would hit without the width limit: in a layer one tile
  // wide, tile column 1 becomes tile 1, the first of the next tile row, and 200 lies 72 cells into
  // its tile.
  Paint(narrow->cells, 72, 128, Cell(0xFFFF0000u));  // tile row 1, column 0
  CCanvas target;
  ASSERT_EQ(kResultSuccess, target.SetUp(big));
  CPaintCellMap& map = AsPaintLayer(target.GetCurrentLayer())->cells;
  Cover(map, 200, 0, 65535);  // source (200, 0) lies beyond the layer
  brush.source = &source;
  brush.own = &target;
  ASSERT_EQ(kResultSuccess, map.CommitCloneTransit(&brush, 0));
  EXPECT_EQ(0u, Read(map, 200, 0).colour);
  EXPECT_EQ(0, map.IsTransitPresent());
}

TEST_F(CloneCommit, ImageSourceAndPreservedTransparency) {
  CImage image(16, 30);
  CImNav(&image).Fill(0xFF3366CCu);
  // SetUp also gave the brush a source canvas; the image takes precedence over it.
  brush.image = &image;
  brush.offset = Point{2, 0};
  Cover(Map(), 1, 4, 65535);  // its source column -1 lies outside the image
  // With an offset of 2 this reads image column 4.
  Cover(Map(), 6, 4, 65535);
  ASSERT_EQ(kResultSuccess, Map().CommitCloneTransit(&brush, 1));
  EXPECT_TRUE(cell_test::Same(Cell(0), Read(Map(), 1, 4)));
  const CPaintCell cell = Read(Map(), 6, 4);
  // The cell was empty and transparency is kept, so its alpha stays 0 although its colour is
  // painted.
  EXPECT_EQ(0u, cell.colour >> 24);
  EXPECT_EQ(Mix(0, 0xFF3366CCu) & 0x00FFFFFFu, cell.colour & 0x00FFFFFFu);
}

TEST_F(CloneCommit, CompositeSourceLeavesTheCurrentLayerOutWhenAsked) {
  ASSERT_EQ(kResultSuccess, canvas.layerManager.CreateLayer(1, kLayerTypePaint));
  canvas.layerManager.UpdateLayerGroups();
  // From here Map() is layer 1, which makes it both the layer painted on and the one left out of
  // the composite.
  canvas.layerManager.SetCurrentLayer(1);
  Paint(AsPaintLayer(canvas.layerManager.GetLayer(0))->cells, 4, 4, Cell(0xFF00FF00u));
  Paint(AsPaintLayer(canvas.layerManager.GetLayer(1))->cells, 4, 4, Cell(0xFFFF0000u));
  brush.currentOnly = 0;
  brush.includeCurrent = 0;
  brush.offset = Point{1, 1};
  Cover(Map(), 5, 5, 65535);
  ASSERT_EQ(kResultSuccess, Map().CommitCloneTransit(&brush, 0));
  // Only the green of layer 0 at (4, 4) may arrive; the red at the same place belongs to the layer
  // left out.
  EXPECT_EQ(Mix(0, 0xFF00FF00u), Read(Map(), 5, 5).colour);
}

}  // namespace
