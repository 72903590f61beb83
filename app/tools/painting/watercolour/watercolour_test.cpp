// The watercolour on real paint cells: its box sizes and scale, the paint
// that runs out along a stroke, the coverage threshold, the mask's growth
// through wet paint, the pick-up, the wet mark, the paint lock, the transit
// deposit, the same cells inline and in bands, its properties, settings and
// wet buffer.
#include "app/tools/painting/watercolour/watercolour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/cell_pass.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "platform/work_pool.h"

namespace {

using dab_test::At;
using dab_test::DrawStroke;
using dab_test::Line;
using dab_test::Surface;
using dab_test::UseThreading;

// Opaque, with red, green and blue in the bytes 0x20, 0x50 and 0xC0. SetUp gives the backbone the
// same three channels, so the tests can compare cells and buffer contents with this value
// directly.
constexpr uint32_t kBlue = 0xFF2050C0u;

// Paint of one colour over a rectangle, wet (the flag set) or dry.
void FillPaint(Surface& surface, const Rect& rect, uint32_t colour, int32_t wet) {
  CPaintCellNav nav(surface.Map(), &rect);
  CPaintCell cell{};
  cell.colour = colour;
  cell.SetFlag(wet != 0 ? 1 : 0);
  nav.FillCells(&cell);
}

// Coordinates are local to the wet buffer, where (40, 40) lies under the dab's centre. Rows are
// kTileSize cells apart even though loops over the buffer stop at kWetBufferSide, so the stride
// must not be taken from the side. The cell comes back as a copy, so one taken before a dab still
// holds the old value afterwards.
CPaintCell WetCell(const CWaterColour& tool, int32_t x, int32_t y) {
  return tool.wetBuffer.GetCells()[y * kTileSize + x];
}

// Drives the tool at two levels: Prepare and Dab place a single dab with a chosen count of dabs
// already painted, while the stroke tests go through the pen events. The undo documents belong to
// the fixture, so a test can read which rectangles were snapshotted.
struct Watercolour : tool_test::ToolFixture {
  dab_test::UndoDocuments documents;

  void SetUp() override {
    ToolFixture::SetUp();
    // Tests run inline unless they ask for workers, which is why a stroke test can expect no
    // locked snapshots at all.
    UseThreading(0, 1);
    SetCanvasDocumentServices(&documents);
    // Whole 255ths, so converting the floats back to bytes gives exactly kBlue and the tests can
    // compare for equality.
    backbone.colour.red = 0x20 / 255.0f;
    backbone.colour.green = 0x50 / 255.0f;
    backbone.colour.blue = 0xC0 / 255.0f;
  }
  void TearDown() override {
    // The services point at a member of this fixture, so the pointer is withdrawn before that
    // member is destroyed.
    SetCanvasDocumentServices(nullptr);
    UseThreading(1, 1);
    ToolFixture::TearDown();
  }

  // A tool as the backbone makes it, at a size in pixels (full pressure),
  // its wet buffer filled with the colour.
  static void Prepare(CWaterColour& tool, float pixels) {
    // The size is the inverse of 3 + 117 * size: 20 pixels give 17 / 117. The modulation must run
    // before the reset, because the reset takes the buffer's alpha from the modulated dilution and
    // not from the plain setting.
    tool.Touch();
    tool.size = (pixels - 3.0f) / 117.0f;
    tool.ApplyPressureModulation();
    tool.ResetBrushHead();
  }
  // One dab at (x, y) as the pen events place it, after `painted` dabs.
  static ResultCode Dab(CWaterColour& tool, Surface& surface, float x, float y, int32_t painted, Rect* rect) {
    tool.canvas = &surface.canvas;
    // The old current point moves to the previous one before the new one is set, since the
    // modulation reads the pressure of both. The modulation is applied again here, so a setting
    // changed after Prepare still counts for the dab.
    tool.previousState.point = tool.currentState.point;
    tool.currentState.point = StrokePoint(At(x, y));
    tool.segmentCount = painted;
    tool.ApplyPressureModulation();
    return tool.StrokeContinue(&surface.target, rect);
  }
  // The cells a dab may touch: both words of each.
  static std::vector<uint64_t> Around(Surface& surface, const Rect& rect) {
    std::vector<uint64_t> out;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) {
        const CPaintCell c = surface.CellAt(x, y);
        out.push_back((uint64_t{c.GetSecondWord()} << 32) | c.colour);
      }
    return out;
  }
};

// For size 9.4 the box is 9 + 2 = 11, and the active area is 13 wide and starts at 40 - 13 / 2 =
// 34. At size 76 the area is 80 wide and starts at 0, so the buffer is used up. Size 77 still
// covers 79 canvas cells but holds only 78, a scale of 78 / 79.
TEST_F(Watercolour, BoxSizesHoldLargeDabsAtAScale) {
  struct Case {
    float size;
    int32_t box;
    int32_t held;
    int32_t areaLeft;
  };
  // M = max(round(S) + 2, 10), L = min(M, 78), the active area L + 2 around
  // local cell 40.
  const Case cases[] = {{3.0f, 10, 10, 34}, {9.4f, 11, 11, 34}, {20.0f, 22, 22, 28},
                        {76.0f, 78, 78, 0}, {77.0f, 79, 78, 0},  {120.0f, 122, 78, 0}};
  CWaterColour tool;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const WetDab dab = tool.MeasureDab(100.0f, 100.0f, c.size, 400, 400);
    EXPECT_EQ(c.box, dab.box);
    EXPECT_EQ(c.held, dab.held);
    EXPECT_FLOAT_EQ(static_cast<float>(c.held) / static_cast<float>(c.box), dab.scale);
    EXPECT_EQ(c.areaLeft, dab.area.left);
    EXPECT_EQ(c.held + 2, dab.area.right - dab.area.left);
    EXPECT_EQ(100 - c.box / 2, dab.rect.left);
    EXPECT_EQ(dab.rect.left + c.box, dab.rect.right);
  }
  // The rectangle is clipped to the canvas and centred on the rounded point.
  const WetDab edge = tool.MeasureDab(2.4f, 50.6f, 20.0f, 60, 60);
  // The point rounds to (2, 51) and the box is 22, so the unclipped rectangle runs from (-9, 40)
  // to (13, 62). Clipping to 60 by 60 moves the left side to 0 and the bottom to 60.
  EXPECT_EQ((Rect{0, 40, 13, 60}), edge.rect);
}

TEST_F(Watercolour, ADabOffTheCanvasPaintsNothingButStillCountsItsDistance) {
  Surface surface(64, 64);
  CWaterColour tool;
  Prepare(tool, 20.0f);
  tool.currentState.point = StrokePoint(At(-100.0f, 30.0f));
  // The stroke stands at y 30 and the dab comes at y 10 with the same x, so the length must grow
  // by exactly 20 although no cell is touched.
  tool.previousMidpoint = Vec2{-100.0f, 30.0f};
  Rect rect;
  EXPECT_EQ(kResultHandled, Dab(tool, surface, -100.0f, 10.0f, 1, &rect));
  EXPECT_TRUE(rect.IsEmpty());
  EXPECT_FLOAT_EQ(20.0f, tool.strokeLength);
  EXPECT_EQ((Rect{0, 0, 0, 0}), surface.Map()->GetTileBounds());
  EXPECT_TRUE(documents.undo.rects.empty());
}

TEST_F(Watercolour, ThePaintRunsOutAfterItsDabsUnlessTheLoadIsFull) {
  CWaterColour tool;
  struct Case {
    float load;
    int32_t painted;
    int32_t factor;
  };
  // 1000 / 65536 less a dab at load 0; half that runs out as fast at 0.2
  // (1 - 0.2 / 0.4).
  const Case cases[] = {{0.0f, 0, 0x10000},   {0.0f, 33, 0x10000 - 33000}, {0.0f, 65, 536}, {0.0f, 66, 0},
                        {0.0f, 500, 0},       {0.2f, 10, 0x10000 - 5000},   {1.0f, 0, 0x10000}, {1.0f, 100000, 0x10000}};
  for (const Case& c : cases) {
    tool.modulatedPaintLoad = c.load;
    EXPECT_EQ(c.factor, tool.PaintLeftFactor(c.painted)) << c.load << " after " << c.painted;
  }
  tool.uniformCoverage = 1;
  tool.modulatedPaintLoad = 0.0f;
  EXPECT_EQ(0x10000, tool.PaintLeftFactor(500)) << "uniform coverage never runs out";

  // On the canvas: with no load, once 33 dabs are painted no cell is covered
  // more than half, so nothing is laid; the pick-up goes on until 66.
  const struct {
    // After 32 dabs 33536 is left, just above the half of 32768 that a cell needs, so paint is
    // laid. After 33 it is 32536 and even the fullest cell falls short. The pick-up has no such
    // threshold: the 536 left after 65 dabs is enough, the 0 after 66 is not.
    int32_t painted;
    bool lays;
    bool picks;
  } dabs[] = {{32, true, true}, {33, false, true}, {65, false, true}, {66, false, false}};
  for (const auto& d : dabs) {
    SCOPED_TRACE(d.painted);
    Surface surface(64, 64);
    FillPaint(surface, Rect{0, 0, 64, 32}, 0xFFE0C020u, 1);  // wet yellow above
    CWaterColour dry;
    Prepare(dry, 30.0f);
    // Set after Prepare; Dab applies the modulation again and so brings the new load into force.
    dry.paintLoad = 0.0f;
    const std::vector<uint64_t> before = Around(surface, Rect{0, 0, 64, 64});
    const CPaintCell buffer = WetCell(dry, 40, 40);
    Rect rect;
    ASSERT_EQ(kResultHandled, Dab(dry, surface, 32.0f, 32.0f, d.painted, &rect));
    // The mask grows up into the wet paint, where its fullest cells lie.
    EXPECT_EQ(d.lays, Around(surface, Rect{0, 0, 64, 64}) != before) << "paint laid";
    // Local (40, 34) is six cells above the dab's centre, which is canvas cell (32, 26), inside
    // the yellow. The dab is held at full scale here, so local and canvas cells match one to one.
    // Alpha is masked out, because only a change of colour shows that yellow was mixed in.
    EXPECT_EQ(d.picks, (WetCell(dry, 40, 34).colour & 0xFFFFFF) != (buffer.colour & 0xFFFFFF))
        << "the yellow taken into the buffer";
  }
}

TEST_F(Watercolour, ACellCoveredHalfOrLessIsLeftAsItWas) {
  Surface surface(64, 64);
  CWaterColour tool;
  Prepare(tool, 40.0f);
  tool.canvas = &surface.canvas;
  tool.modulatedDilution = 0.5f;
  // The deposit is called directly, so the test fills in the parts of the dab it reads: the
  // measurements, the colour, the grain range, the mask and the wet buffer's cells.
  tool.dab_ = tool.MeasureDab(32.0f, 32.0f, 40.0f, 64, 64);
  tool.dab_.colour = kBlue;
  // Grain under every cell: 100 x a flat 50 above the range's floor.
  CImNav8 flat(&surface.grainImage);
  flat.Fill(50);
  surface.target.grainDepth = 100;
  tool.dab_.grainMinimum = 0;
  tool.dab_.grainMaximum = 10000;

  // The mask by hand: q - grain is 32767 in row 30, 32768 in row 31, and
  // with the grain off the bare mask value counts.
  CImNav16 mask(&tool.dabMask, &tool.dab_.area);
  mask.Fill(0);
  const auto setMask = [&](int32_t y, uint16_t value) {
    // Turns a canvas row into a mask row. The dab's centre, row 32, is local row 40, and the mask
    // starts at the top of the active area. A 40 pixel dab has a box of 42 and an area of 44
    // starting at 18, so canvas row 30 is local row 38 and mask row 20.
    for (int32_t x = 0; x < mask.GetWidth(); ++x) mask.GetRow(y - 32 + 40 - tool.dab_.area.top)[x] = value;
  };
  // The grain is 100 * 50 = 5000, so adding it here leaves 32767 and 32768 after it is subtracted,
  // one on either side of the threshold.
  setMask(30, 5000 + 32767);
  setMask(31, 5000 + 32768);
  // These two rows are for the second deposit. In the first one the grain brings them down to
  // 27767 and 27768, both under the half, so they are still unpainted when the grain is turned
  // off.
  setMask(33, 32767);
  setMask(34, 32768);
  CPaintCellMap::CPaintCellTileNav wet(&tool.wetBuffer, &tool.dab_.area);
  tool.dab_.mask = &mask;
  tool.dab_.wet = &wet;
  // One job over the full height of the dab's rectangle, so the deposit runs as a single band.
  const DabBandJob job{&surface.target, tool.dab_.rect, 40.0f, 0, tool.dab_.rect.bottom - tool.dab_.rect.top};
  ASSERT_EQ(kResultSuccess, tool.DepositWetPaint(job));
  EXPECT_EQ(0u, surface.CellAt(32, 30).colour);
  EXPECT_EQ(0, surface.CellAt(32, 30).GetFlag());
  EXPECT_EQ(1, surface.CellAt(32, 31).GetFlag()) << "just over a half: painted, marked wet";

  surface.target.grainDepth = 0;
  ASSERT_EQ(kResultSuccess, tool.DepositWetPaint(job));
  EXPECT_EQ(0, surface.CellAt(32, 33).GetFlag());
  EXPECT_EQ(1, surface.CellAt(32, 34).GetFlag());
  // The tool was declared before the mask and the navigator and outlives them, so the borrowed
  // pointers are cleared before those two go out of scope.
  tool.dab_.mask = nullptr;
  tool.dab_.wet = nullptr;
}

TEST_F(Watercolour, TheMaskGrowsThroughWetPaintOnlyAndTheDryLayerGivesNothingUp) {
  struct Case {
    const char* name;
    int32_t wet;      // the layer's paint wet
    int32_t transit;  // the transit deposit on, with coverage in the transit tiles
    int32_t coverage;
  };
  const Case cases[] = {{"dry paint", 0, 0, 0}, {"wet paint", 1, 0, 0},
                        {"wet marks without transit", 1, 1, 0}, {"transit coverage", 0, 1, 1}};
  // Set by the first case and compared with in the third, so the dry case has to stay ahead of the
  // transit one in the table.
  uint32_t dryEdge = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface(100, 100);
    FillPaint(surface, Rect{0, 0, 100, 100}, 0xFFE0C020u, c.wet);
    if (c.coverage != 0) {
      // Coverage is written over the whole canvas, so wherever the mask tries to grow in this case
      // it meets the transit deposit's own kind of wetness while the layer's paint is dry.
      TransitAccess transit(surface.Map(), 0);
      for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) transit.Write(x, y, 40000);
    }
    CWaterColour tool;
    Prepare(tool, 60.0f);
    tool.transitDeposit = c.transit;
    tool.canvas = &surface.canvas;
    tool.dab_ = tool.MeasureDab(50.0f, 50.0f, 60.0f, 100, 100);
    tool.dab_.pressure = 1.0f;
    {
      CImNav16 mask(&tool.dabMask, &tool.dab_.area);
      tool.BuildDabMask(&surface.target, &mask);
    }
    tool.NormaliseDabMask();
    CImNav16 mask(&tool.dabMask, &tool.dab_.area);
    // Takes local buffer coordinates and subtracts the area's origin. A 60 pixel dab has an area
    // of 64 starting at 8, so at(12, 40) reads column 4 of the mask.
    const auto at = [&](int32_t x, int32_t y) { return mask.GetRow(y - tool.dab_.area.top)[x - tool.dab_.area.left]; };
    EXPECT_EQ(0xFFFF, at(40, 40)) << "the disc, normalised";
    // 28 cells out to the side, beyond the disc of radius 15 and its blur.
    const uint32_t edge = at(40 - 28, 40);
    if (c.wet == 0 && c.coverage == 0) {
      dryEdge = edge;
      EXPECT_LT(edge, 0x1000u);
    } else if (c.transit != 0 && c.coverage == 0) {
      // Exactly equal, not merely close: with the transit deposit on, wet cells must give the same
      // mask as dry ones, because growth then follows the transit coverage instead of the layer's
      // flags.
      EXPECT_EQ(dryEdge, edge) << "the wet marks do not count for a transit deposit";
    } else {
      EXPECT_GT(edge, 0x8000u) << "grown through the wet paint";
    }
  }

  // A dab over dry paint picks nothing up: the buffer keeps its colour.
  Surface surface(100, 100);
  FillPaint(surface, Rect{0, 0, 100, 100}, 0xFFE0C020u, 0);
  CWaterColour tool;
  Prepare(tool, 30.0f);
  const CPaintCell before = WetCell(tool, 40, 40);
  Rect rect;
  ASSERT_EQ(kResultHandled, Dab(tool, surface, 50.0f, 50.0f, 1, &rect));
  EXPECT_EQ(before.colour, WetCell(tool, 40, 40).colour);
}

TEST_F(Watercolour, WetPaintIsPickedUpIntoTheBufferOncePerDiffusion) {
  Surface surface(100, 100);
  FillPaint(surface, Rect{0, 0, 100, 100}, 0xFFE0C020u, 1);
  CWaterColour tool;
  Prepare(tool, 30.0f);
  const CPaintCell before = WetCell(tool, 40, 40);
  Rect rect;
  ASSERT_EQ(kResultHandled, Dab(tool, surface, 50.0f, 50.0f, 1, &rect));
  const CPaintCell after = WetCell(tool, 40, 40);
  EXPECT_NE(before.colour & 0xFFFFFF, after.colour & 0xFFFFFF) << "the yellow mixed in";
  // The gloss byte of a buffer cell serves as its "already picked up" mark. The column pass of the
  // diffusion clears it, so a mark still set after the dab means that no such pass followed the
  // pick-up.
  EXPECT_EQ(1, after.gloss) << "taken once until the next diffusion";
  // A 30 pixel dab has an area of 34 cells starting at local 23, so (2, 2) is well outside it.
  EXPECT_EQ(0, WetCell(tool, 2, 2).gloss) << "outside the dab";
}

TEST_F(Watercolour, AStrokeLaysWetPaintOfTheBrushColour) {
  Surface surface(120, 80);
  CWaterColour tool;
  Prepare(tool, 20.0f);
  tool.dilution = 0.0f;
  const dab_test::StrokeRun run = DrawStroke(tool, surface, Line(20, 40, 100, 40));
  ASSERT_EQ(kResultSuccess, run.result);
  const CPaintCell middle = surface.CellAt(60, 40);
  EXPECT_EQ(1, middle.GetFlag()) << "the wet mark";
  EXPECT_GT(PixelAlpha(middle.colour), 100u);
  EXPECT_NEAR(0x20, static_cast<int32_t>(PixelRed(middle.colour)), 6);
  EXPECT_NEAR(0xC0, static_cast<int32_t>(PixelBlue(middle.colour)), 6);
  EXPECT_EQ(0u, surface.CellAt(60, 10).colour) << "far from the stroke";
  // Only a lower limit on the reported rectangle: it must span at least x 50 to 70 around the
  // painted cell checked above.
  EXPECT_LE(run.changed.left, 50);
  EXPECT_GE(run.changed.right, 70);
  EXPECT_FALSE(documents.undo.rects.empty());
  EXPECT_EQ(0, documents.undo.lockedSnapshots) << "inline: the plain snapshot";
}

TEST_F(Watercolour, AnUnchangedCellIsNotWrittenNorMarked) {
  // Uniform coverage lays the buffer's own colour; over exactly that paint
  // (no height, gloss or metal) nothing changes.
  Surface surface(64, 64);
  FillPaint(surface, Rect{0, 0, 64, 64}, kBlue, 0);
  CWaterColour tool;
  Prepare(tool, 20.0f);
  tool.dilution = 0.0f;
  tool.uniformCoverage = 1;
  // The second call is needed because the buffer is filled during the reset. The first filled it
  // at the default dilution, which thins the alpha; with dilution 0 the refill is opaque kBlue,
  // the same as the paint on the layer.
  Prepare(tool, 20.0f);
  // Cleared just before the dab, so bounds still at -1 afterwards show that the dab itself marked
  // nothing.
  surface.canvas.ResetDirtySpans();
  const std::vector<uint64_t> before = surface.Cells();
  Rect rect;
  ASSERT_EQ(kResultHandled, Dab(tool, surface, 32.0f, 32.0f, 3, &rect));
  // The layer was filled dry, so equal cells also mean that the wet flag was not set on paint that
  // did not change.
  EXPECT_EQ(before, surface.Cells());
  EXPECT_EQ(-1, surface.canvas.dirtyRowMax);
  EXPECT_EQ(-1, surface.canvas.dirtyColMax);
}

TEST_F(Watercolour, UnderThePaintLockNoAlphaChanges) {
  Surface surface(100, 60);
  FillPaint(surface, Rect{0, 0, 50, 60}, 0x80E0C020u, 1);  // half-clear wet yellow on the left
  surface.layer->preserveTransparency = 1;
  surface.canvas.layerManager.paperColour = 0xFFFFFFFFu;
  std::vector<uint32_t> alphas;
  // The colour is the low word of a packed cell and alpha is its top byte. The stroke runs from
  // half-clear paint on the left onto empty cells on the right, so the comparison covers alphas of
  // 0x80 and of 0.
  for (const uint64_t cell : surface.Cells()) alphas.push_back(static_cast<uint32_t>(cell) >> 24);
  CWaterColour tool;
  Prepare(tool, 30.0f);
  ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(10, 30, 90, 30)).result);
  std::vector<uint32_t> after;
  for (const uint64_t cell : surface.Cells()) after.push_back(static_cast<uint32_t>(cell) >> 24);
  EXPECT_EQ(alphas, after);
  EXPECT_NE(0xE0C020u, surface.CellAt(30, 30).colour & 0xFFFFFF) << "the colour still takes the paint";
}

TEST_F(Watercolour, TransitDepositGathersCoverageThatTheStrokeEndCommits) {
  Surface surface(100, 60);
  CWaterColour tool;
  Prepare(tool, 24.0f);
  tool.transitDeposit = 1;
  tool.canvas = &surface.canvas;
  StrokeSample down = At(20, 30);
  ASSERT_EQ(kResultSuccess, tool.PenDown(&surface.canvas, &surface.target, &down));
  for (int32_t x = 22; x <= 80; x += 3) {
    StrokeSample s = At(static_cast<float>(x), 30);
    ASSERT_EQ(kResultSuccess, tool.PenMove(&surface.canvas, &surface.target, &s, 0));
  }
  EXPECT_EQ(0u, surface.CellAt(50, 30).colour) << "nothing in the cells yet";
  // Has to be read before pen up: the commit moves the coverage into the cells, and no transit
  // tiles are present after it.
  EXPECT_GT(TransitAccess(surface.Map(), 0).CoverageAt(50, 30), 0x8000u);
  StrokeSample up = At(80, 30);
  ASSERT_EQ(kResultSuccess, tool.PenUp(&surface.canvas, &surface.target, &up));
  EXPECT_EQ(0, surface.Map()->IsTransitPresent());
  EXPECT_GT(PixelAlpha(surface.CellAt(50, 30).colour), 0u) << "committed in the brush colour";
}

TEST_F(Watercolour, CellsAreTheSameInlineAndInBands) {
  struct Case {
    const char* name;
    float pixels;
    int32_t uniform;
    int32_t transit;
    bool banded;
  };
  // Dab rectangles of 8192 cells and more are banded; smaller ones stay
  // on the stroke's thread even with workers.
  const Case cases[] = {{"small", 20.0f, 0, 0, false},          {"held at a scale", 110.0f, 0, 0, true},
                        {"uniform", 40.0f, 1, 0, false},        {"uniform, banded", 120.0f, 1, 0, true},
                        {"transit", 70.0f, 0, 1, false},        {"transit, banded", 120.0f, 0, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint64_t> cells[2];
    std::vector<uint64_t> buffers[2];
    int32_t locked[2] = {0, 0};
    for (int32_t banded = 0; banded < 2; ++banded) {
      // Pass 0 is the inline reference and pass 1 repeats the same stroke with workers on. The
      // undo documents are shared by both passes, so their records are cleared first.
      UseThreading(banded, banded != 0 ? 8 : 1);
      documents.undo.rects.clear();
      documents.undo.lockedSnapshots = 0;
      Surface surface(240, 160);
      FillPaint(surface, Rect{0, 0, 240, 70}, 0xFFE0C020u, 1);
      FillPaint(surface, Rect{0, 90, 120, 160}, 0xA0802060u, 1);
      CImNav8 grain(&surface.grainImage);
      surface.target.grainDepth = 200;
      CWaterColour tool;
      Prepare(tool, c.pixels);
      tool.uniformCoverage = c.uniform;
      tool.transitDeposit = c.transit;
      tool.paintLoad = 0.4f;
      std::vector<StrokeSample> samples = Line(20, 80, 220, 75, 4.0f);
      // The changing pressure varies the dab size along the stroke, so a banded case mixes both
      // paths. At pressure 0.5 the 110 pixel tool makes dabs of 3 + 107 * 0.5 = 56.5 pixels, which
      // are under 3500 cells and are not split.
      for (size_t i = 0; i < samples.size(); ++i) samples[i].pressure = 0.5f + 0.5f * std::sin(static_cast<float>(i));
      StrokeSample down = samples.front();
      ASSERT_EQ(kResultSuccess, tool.PenDown(&surface.canvas, &surface.target, &down));
      for (size_t i = 1; i < samples.size(); ++i) {
        StrokeSample s = samples[i];
        ASSERT_EQ(kResultSuccess, tool.PenMove(&surface.canvas, &surface.target, &s, 0));
      }
      // Before pen up, so that a transit stroke shows its coverage too.
      cells[banded] = surface.Cells();
      TransitAccess transit(surface.Map(), 0);
      for (int32_t y = 0; y < 160; y += 3)
        for (int32_t x = 0; x < 240; x += 3) cells[banded].push_back(transit.CoverageAt(x, y));
      for (int32_t y = 0; y < kWetBufferSide; ++y)
        for (int32_t x = 0; x < kWetBufferSide; ++x) {
          const CPaintCell w = WetCell(tool, x, y);
          buffers[banded].push_back((uint64_t{w.GetSecondWord()} << 32) | w.colour);
        }
      StrokeSample up = samples.back();
      ASSERT_EQ(kResultSuccess, tool.PenUp(&surface.canvas, &surface.target, &up));
      locked[banded] = documents.undo.lockedSnapshots;
      EXPECT_FALSE(documents.undo.rects.empty());
    }
    EXPECT_TRUE(cells[0] == cells[1]);
    // The buffer must match as well as the canvas: a difference there would carry into later dabs
    // through the pick-up and the diffusion.
    EXPECT_TRUE(buffers[0] == buffers[1]);
    EXPECT_EQ(0, locked[0]);
    if (c.banded)
      EXPECT_GT(locked[1], 0) << "a work item's snapshot takes the undo manager's lock";
    else
      EXPECT_EQ(0, locked[1]) << "a small dab is snapshotted on the stroke's thread";
  }
}

TEST_F(Watercolour, TheDiffusionSpreadsTheBufferOneTwoOne) {
  CWaterColour tool;
  // Size 3 gives the smallest box, 10, and so an area of 12 cells. The row and column ranges
  // passed below count from the start of this area, so 0 to 12 is all of it.
  tool.dab_ = tool.MeasureDab(50.0f, 50.0f, 3.0f, 100, 100);  // area 34..46
  CPaintCell* cells = tool.wetBuffer.GetCells();
  for (int32_t y = 0; y < kWetBufferSide; ++y)
    for (int32_t x = 0; x < kWetBufferSide; ++x) cells[y * kTileSize + x] = CPaintCell{};
  CPaintCell& bright = cells[40 * kTileSize + 40];
  bright.colour = 0xFF000000u | 0x0000FF;
  bright.metal = 200;
  bright.gloss = 1;
  cells[34 * kTileSize + 34].colour = 0x00000064u;  // a corner of the area
  ASSERT_EQ(kResultSuccess, tool.DiffuseWetBufferRows(0, 12));
  EXPECT_EQ(128u, WetCell(tool, 40, 40).colour & 0xFF);  // (0 + 510 + 0 + 2) / 4
  // (255 + 0 + 0 + 2) / 4 = 64. The left neighbour must count with its value from before the pass;
  // with the 128 just written over it, the result would be 32.
  EXPECT_EQ(64u, WetCell(tool, 41, 40).colour & 0xFF);
  EXPECT_EQ(100u, WetCell(tool, 40, 40).metal);  // (0 + 400 + 0 + 1) / 4
  EXPECT_EQ(1, WetCell(tool, 40, 40).gloss) << "the rows leave the flag byte";
  // A cell at the end of a row has one neighbour, so it is averaged half and half: (100 + 0) / 2 =
  // 50.
  EXPECT_EQ(50u, WetCell(tool, 34, 34).colour & 0xFF) << "an end: the mean with its one neighbour";
  // Works on what the rows left, so the bright cell enters with 128. The columns must come last,
  // because they are the pass that clears the pick-up marks.
  ASSERT_EQ(kResultSuccess, tool.DiffuseWetBufferColumns(0, 12));
  EXPECT_EQ(64u, WetCell(tool, 40, 40).colour & 0xFF);  // (0 + 256 + 0 + 2) / 4
  EXPECT_EQ(50u, WetCell(tool, 40, 40).metal);          // (0 + 200 + 0 + 2) / 4
  EXPECT_EQ(0, WetCell(tool, 40, 40).gloss) << "ready for the next pick-up";
  EXPECT_EQ(0u, WetCell(tool, 33, 40).colour) << "outside the area";
}

TEST_F(Watercolour, TheWetBufferStartsFromTheColourThinnedByTheDilution) {
  const struct {
    float dilution;
    uint32_t alpha;
  } cases[] = {{0.0f, 255}, {0.5f, 153}, {1.0f, 0}};
  for (const auto& c : cases) {
    CWaterColour tool;
    tool.Touch();
    tool.modulatedDilution = c.dilution;
    tool.ResetBrushHead();
    EXPECT_EQ((c.alpha << 24) | (kBlue & 0xFFFFFF), WetCell(tool, 0, 0).colour) << c.dilution;
    // Local (79, 79) is the buffer's last cell, so the fill reaches beyond the active area of any
    // one dab.
    EXPECT_EQ(WetCell(tool, 0, 0).colour, WetCell(tool, 79, 79).colour);
  }
  // Enabled off and nothing changed: the last stroke's paint stays.
  CWaterColour tool;
  tool.Touch();
  tool.ResetBrushHead();
  tool.enabled = 0;
  tool.changed = 0;
  tool.wetBuffer.GetCells()[0].colour = 0x12345678u;
  tool.ResetBrushHead();
  EXPECT_EQ(0x12345678u, WetCell(tool, 0, 0).colour);
  // A change to the tool's settings forces a refill even with enabled off. The old paint is kept
  // only while both values are 0.
  tool.changed = 1;
  tool.ResetBrushHead();
  EXPECT_NE(0x12345678u, WetCell(tool, 0, 0).colour);
}

TEST_F(Watercolour, PressureDrivesTheSizeAndTheModulatedSettings) {
  CWaterColour tool;
  tool.Touch();
  tool.size = 0.5f;
  StrokeSample half = At(0, 0, 0.5f);
  // 0.25 is the size of 0.5 times the pressure of 0.5, giving 32.25 pixels. The pressure scales
  // only the part above the minimum of 3.
  EXPECT_FLOAT_EQ(3.0f + 117.0f * 0.25f, tool.GetSizeInPixels(&half));
  EXPECT_FLOAT_EQ(3.0f, tool.GetMinSize());
  EXPECT_FLOAT_EQ(120.0f, tool.GetMaxSize());
  EXPECT_FLOAT_EQ(2.1f, tool.GetDabSpacing(40.0f));

  tool.dilution = 0.8f;
  tool.paintLoad = 0.6f;
  tool.pickupComplement = 0.3f;
  tool.EditModulationEntry(kModulationPressure, kPropertyWaterDilution, 1.0f);
  tool.EditModulationEntry(kModulationPressure, kPropertyWaterPickup, -0.5f);
  // The modulation uses the mean of the two points' pressures, here (0.8 + 0.4) / 2 = 0.6.
  tool.currentState.point.pressure = 0.8f;
  tool.previousState.point.pressure = 0.4f;
  tool.ApplyPressureModulation();
  EXPECT_FLOAT_EQ(0.8f * 0.6f, tool.modulatedDilution);
  EXPECT_FLOAT_EQ(0.6f, tool.modulatedPaintLoad) << "no entry: unchanged";
  // The entry acts on the pickup, not on the stored complement. The pickup is 1 - 0.3 = 0.7, the
  // strength of -0.5 scales it by 1 - 0.6 * 0.5 = 0.7 to 0.49, and the complement becomes 0.51.
  EXPECT_FLOAT_EQ(1.0f - 0.7f * (1.0f - 0.6f * 0.5f), tool.modulatedPickupComplement);
}

TEST_F(Watercolour, PropertiesAndTheirList) {
  CWaterColour tool;
  EXPECT_EQ(kToolWaterColour, tool.GetToolId());
  EXPECT_EQ(1, tool.IsWetTool());
  EXPECT_EQ(27, tool.blendMode);
  const auto ids = [&]() {
    ToolPropertyList list;
    EXPECT_EQ(kResultSuccess, tool.ListProperties(&list));
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < list.count; ++i) out.push_back(list.data[i]->id);
    FreeToolProperties(&list);
    return out;
  };
  const std::vector<uint32_t> full = {kPropertyPressure,       kPropertySeparator,         kPropertyWaterDilution,
                                      kPropertyWaterPaintLoad, kPropertySeparator,         kPropertyWaterPickup,
                                      kPropertySeparator,      kPropertyWaterUniformCoverage, kPropertyWaterTransitDeposit,
                                      kPropertySeparator,      kPropertyWaterEnabled,      kPropertyToolSize};
  EXPECT_EQ(full, ids());
  EXPECT_EQ(kResultSuccess, tool.ListProperties(nullptr));

  EXPECT_EQ(kResultSuccess, tool.SetProperty(kPropertyWaterTransitDeposit, 1.0f));
  std::vector<uint32_t> transit = full;
  // Positions 5 and 6 are the pickup and the separator after it. Both go, or two separators would
  // stand next to each other.
  transit.erase(transit.begin() + 5, transit.begin() + 7);
  EXPECT_EQ(transit, ids()) << "no pickup while the paint goes to the transit tiles";
  const std::vector<tool_test::Sent> notices = ui.Of(kMessageToolPropertiesChanged);
  // One notice for the one switch set so far: it changes which properties are listed, so the
  // interface has to hear of it.
  ASSERT_EQ(1u, notices.size());
  EXPECT_EQ(static_cast<int32_t>(kPropertyWaterTransitDeposit), notices[0].low);
  EXPECT_EQ(-1, notices[0].high);

  tool.SetProperty(kPropertyWaterPickup, 0.25f);
  EXPECT_FLOAT_EQ(0.75f, tool.pickupComplement);
  EXPECT_FLOAT_EQ(0.25f, tool.GetProperty(kPropertyWaterPickup));
  tool.SetProperty(kPropertyWaterDilution, 1.5f);
  EXPECT_FLOAT_EQ(1.5f, tool.GetProperty(kPropertyWaterDilution)) << "not clamped on setting";
  tool.SetProperty(kPropertyWaterUniformCoverage, 2.0f);
  EXPECT_FLOAT_EQ(1.0f, tool.GetProperty(kPropertyWaterUniformCoverage));
  EXPECT_FLOAT_EQ(0.0f, tool.GetProperty(0xB2D05E99));

  // The calls above left the dilution at 1.5, the pickup at 0.25 and both deposit switches on, so
  // the checks on those four show values really being put back.
  tool.ResetDefaults();
  EXPECT_FLOAT_EQ(1.0f, tool.paintLoad);
  EXPECT_FLOAT_EQ(0.5f, tool.dilution);
  EXPECT_FLOAT_EQ(0.5f, tool.GetProperty(kPropertyWaterPickup));
  EXPECT_EQ(0, tool.transitDeposit);
  EXPECT_EQ(0, tool.uniformCoverage);
  EXPECT_EQ(1, tool.enabled);
}

TEST_F(Watercolour, TheSettingsBlockClampsAndMayEndBeforeThePickup) {
  CWaterColour written;
  written.dilution = 0.3f;
  written.paintLoad = 0.7f;
  written.transitDeposit = 1;
  written.uniformCoverage = 0;
  written.pickupComplement = 0.9f;
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, written.WriteToolSettings(&stream));
  // Five values of four bytes each, in the order dilution, paint load, transit deposit, uniform
  // coverage and pickup complement. The pickup is last, so a 16 byte record can end before it.
  ASSERT_EQ(20, stream.GetLength());
  ASSERT_EQ(kResultSuccess, stream.Seek(0));
  CWaterColour read;
  // The opacity is not in the record. It is set to another value here to show that reading puts it
  // back to 1.
  read.blendOpacity = 0.3f;
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, 20));
  EXPECT_FLOAT_EQ(0.3f, read.dilution);
  EXPECT_FLOAT_EQ(0.7f, read.paintLoad);
  EXPECT_EQ(1, read.transitDeposit);
  EXPECT_EQ(0, read.uniformCoverage);
  EXPECT_FLOAT_EQ(0.9f, read.pickupComplement);
  EXPECT_FLOAT_EQ(1.0f, read.blendOpacity);

  // An older record of four values, out of range: clamped, the pickup kept.
  vCMemFile older;
  ASSERT_EQ(kResultSuccess, older.WriteFloat(-3.0f));
  ASSERT_EQ(kResultSuccess, older.WriteFloat(7.0f));
  ASSERT_EQ(kResultSuccess, older.WriteInt32(5));
  ASSERT_EQ(kResultSuccess, older.WriteInt32(-1));
  // Lies past the 16 bytes announced to the reader. If the length were ignored, this would become
  // the pickup complement and the stream would end at 20 instead of 16.
  ASSERT_EQ(kResultSuccess, older.WriteFloat(0.6f));  // the next record's
  ASSERT_EQ(kResultSuccess, older.Seek(0));
  CWaterColour old;
  old.pickupComplement = 0.2f;
  ASSERT_EQ(kResultSuccess, old.ReadToolSettings(&older, 16));
  EXPECT_FLOAT_EQ(0.0f, old.dilution);
  EXPECT_FLOAT_EQ(1.0f, old.paintLoad);
  EXPECT_EQ(1, old.transitDeposit);
  EXPECT_EQ(1, old.uniformCoverage);
  EXPECT_FLOAT_EQ(0.2f, old.pickupComplement) << "a record of four values keeps the pickup";
  EXPECT_EQ(16, older.GetPosition());

  // A record cut short answers the stream's error; what came before stays.
  CWaterColour broken;
  broken.dilution = 0.25f;
  // Leaves only the last four bytes, the pickup complement of 0.9. The reader takes them as the
  // dilution and then fails on the second value, so the dilution goes from 0.25 to 0.9.
  ASSERT_EQ(kResultSuccess, stream.Seek(16));
  EXPECT_NE(kResultSuccess, broken.ReadToolSettings(&stream, 20));
  EXPECT_FLOAT_EQ(0.9f, broken.dilution) << "the first value read stays";
}

}  // namespace

// The mask grows through the wet trail a stroke leaves behind it whichever
// way the stroke runs: the same stroke laid across, slanted and down the
// canvas covers the inside of its trail alike.
TEST_F(Watercolour, AStrokeCoversItsTrailAlikeInEveryDirection) {
  constexpr float kPi = 3.14159265f;
  const float degrees[] = {0.0f, 45.0f, 90.0f};
  double coverage[3] = {};
  for (int32_t d = 0; d < 3; ++d) {
    SCOPED_TRACE(degrees[d]);
    Surface surface(200, 200);
    CWaterColour tool;
    Prepare(tool, 30.0f);
    // (c, s) is the unit direction of the stroke. The line reaches 60 cells to either side of the
    // canvas centre, so all three strokes are 120 long and differ only in their angle.
    const float c = std::cos(degrees[d] * kPi / 180.0f);
    const float s = std::sin(degrees[d] * kPi / 180.0f);
    ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(100 - 60 * c, 100 - 60 * s, 100 + 60 * c, 100 + 60 * s)).result);
    // The interior: within a third of the radius of the stroke's line, away
    // from its ends.
    double sum = 0.0;
    int32_t cells = 0;
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        // The cell's offset from the centre, projected on the stroke's direction and on its
        // normal. The same two limits then cut out the same strip at any angle.
        const float along = (static_cast<float>(x) - 100.0f) * c + (static_cast<float>(y) - 100.0f) * s;
        const float across = -(static_cast<float>(x) - 100.0f) * s + (static_cast<float>(y) - 100.0f) * c;
        if (std::fabs(along) > 30.0f || std::fabs(across) > 5.0f) continue;
        sum += PixelAlpha(surface.CellAt(x, y).colour);
        ++cells;
      }
    // Guards the division below. The slanted strip may hold a different number of cells from the
    // straight ones, which is why means are compared and not sums.
    ASSERT_GT(cells, 0);
    coverage[d] = sum / cells;
  }
  // Needed before the comparison: the tolerance is a tenth of the first mean, so three blank
  // strokes would otherwise agree at 0.
  EXPECT_GT(coverage[0], 20.0) << "the wash lays paint";
  for (int32_t d = 1; d < 3; ++d) EXPECT_NEAR(coverage[0], coverage[d], coverage[0] * 0.1) << degrees[d] << " degrees";
}
