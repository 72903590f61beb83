// Tools working on a layer narrower than its canvas: the canvas clips their
// work, the layer's own edge must too, or cells past it land in the next
// tile row of the layer, outside the stroke's undo snapshot.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "app/cells/paint_cell_map.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "app/tools/painting/airbrush/airbrush.h"
#include "app/tools/painting/airbrush/spray_tables.h"
#include "app/tools/painting/airbrush/spray_test_support.h"
#include "app/tools/painting/bitmap/bitmap_brush.h"
#include "app/tools/painting/glitter/glitter_gun.h"
#include "app/tools/painting/gloop/gloop_pen.h"
#include "app/tools/painting/watercolour/watercolour.h"
#include "framework/core/job_group.h"

namespace {

using dab_test::Surface;
using spray_test::Place;
using spray_test::SprayOnce;

// Work runs inline, and the spray table key is cleared so that no test starts from the key another
// one left. TearDown drops the pointer to documents before that member is destroyed and puts the
// threading globals back.
struct NarrowLayer : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    MultithreadingEnabled = 0;
    SprayTablesKey = SprayTableKey{};
    SetCanvasDocumentServices(&documents);
  }
  void TearDown() override {
    SetCanvasDocumentServices(nullptr);
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    ToolFixture::TearDown();
  }
  dab_test::UndoDocuments documents;
};

// The canvas 300 x 300, its layer only 100 wide.
void Narrow(Surface& s) {
  // Resizing the layer leaves the surface's navigator on the old layout, so it is replaced. The
  // target holds the same pointer and has to be updated too, or it would point at the deleted
  // navigator.
  ASSERT_EQ(kResultSuccess, s.layer->SetSize(100, 300));
  delete s.cells;
  s.cells = new CPaintCellNav(s.layer->GetCells());
  s.target.cells = s.cells;
}

// Counts the cells with a nonzero 16-bit coverage in the layer's transit tiles. A tile that does
// not exist holds no coverage and is skipped.
int32_t CoveredCells(CPaintCellMap* map) {
  int32_t n = 0;
  const Rect b = map->GetBounds();
  for (int32_t y = 0; y < b.bottom; ++y) {
    for (int32_t x = 0; x < b.right; ++x) {
      CTransitTile* tile = map->GetTransitTileLocked(TileIndexOf(x, y, map->GetTileColumns()), 1);
      if (tile == nullptr) continue;
      n += reinterpret_cast<const uint16_t*>(tile->GetPixels())[(y & kTileMask) * kTileSize + (x & kTileMask)] != 0;
    }
  }
  return n;
}

// Each tool works wholly right of the layer, around (200, 40).
TEST_F(NarrowLayer, SprayingAndStampingPastItsEdgeLeaveNoCoverageOnIt) {
  // Each case sets up its tool and checks that the tool really did its work, so that a count of
  // zero cannot come from a tool that refused to paint.
  struct Case {
    const char* tool;
    std::function<void(Surface&)> work;
  } cases[] = {
      {"airbrush",
       [](Surface& s) {
         CAirBrushNew tool;
         tool.Touch();
         tool.size = (40.0f - 1.0f) / 149.0f;
         Place(tool, 200.0f, 40.0f);
         EXPECT_EQ(kResultHandled, SprayOnce(tool, s));
       }},
      {"gloop pen",
       [](Surface& s) {
         CGloopPen tool;
         tool.Touch();
         tool.size = 0.3f;
         Place(tool, 200.0f, 40.0f);
         EXPECT_EQ(kResultHandled, SprayOnce(tool, s));
       }},
      {"watercolour laying transit paint",
       [](Surface& s) {
         CWaterColour tool;
         tool.Touch();
         tool.size = (24.0f - 3.0f) / 117.0f;
         tool.ApplyPressureModulation();
         tool.ResetBrushHead();
         // Sends the paint to the transit tiles, which is where CoveredCells looks.
         tool.transitDeposit = 1;
         tool.canvas = &s.canvas;
         StrokeSample down = dab_test::At(190, 40);
         ASSERT_EQ(kResultSuccess, tool.PenDown(&s.canvas, &s.target, &down));
         // The 24 pixel brush starts at x = 190, so even its left side stays far beyond the
         // layer's edge at 100.
         for (int32_t x = 192; x <= 240; x += 3) {
           StrokeSample move = dab_test::At(static_cast<float>(x), 40);
           ASSERT_EQ(kResultSuccess, tool.PenMove(&s.canvas, &s.target, &move, 0));
         }
       }},
      {"bitmap brush without its colour image",
       [](Surface& s) {
         CBitmapBrush brush;
         brush.Touch();
         brush.size = 0.2f;
         brush.colourImageOff = 1;
         brush.currentState.point = StrokePoint(dab_test::At(200.0f, 40.0f));
         // Previous and current point are the same, so the stamp stays in one place.
         brush.previousState.point = brush.currentState.point;
         brush.canvas = &s.canvas;
         brush.ApplyPressureModulation();
         Rect rect;
         brush.BeginStamps(&rect);
         EXPECT_EQ(kResultHandled, brush.PaintStamp(&s.target, &rect, 0, 1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    SprayTablesKey = SprayTableKey{};
    Surface surface(300, 300);
    Narrow(surface);
    c.work(surface);
    EXPECT_EQ(0, CoveredCells(surface.Map()));
  }
}

// Flakes are checked in the layer's cells themselves, not in the transit coverage that the test
// above counts.
TEST_F(NarrowLayer, GlitterFlakesPastItsEdgeLayNothingOnIt) {
  Surface surface(300, 300);
  Narrow(surface);
  CGlitterGun tool;
  tool.Touch();
  tool.size = 0.3f;
  tool.secondParameter = 1.0f;
  tool.flakeSizeSetting = 0.5f;
  tool.glitterType = kGlitterSquare;
  // A fixed seed lays the same flakes on every run.
  tool.random.Seed(11, 29);
  Place(tool, 200.0f, 40.0f);
  ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
  // Flakes were laid, so an unpainted layer can only mean that they were clipped.
  EXPECT_GT(tool.flakesLaid[kGlitterSquare], 0);
  int32_t painted = 0;
  // The low half of a packed cell is its colour, and the mask picks the alpha byte.
  for (uint64_t cell : surface.Cells()) painted += (cell & 0xFF000000u) != 0;
  EXPECT_EQ(0, painted);
}

}  // namespace
