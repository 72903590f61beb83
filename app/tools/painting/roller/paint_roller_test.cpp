// The paint roller on real paint cells: its flat bristle table, the head at
// pen down, the pick-up, the short square caps, the scraping under pressure,
// its properties and settings block, and the same cells inline and in bands.
#include "app/tools/painting/roller/paint_roller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/cells/paint_mixing.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "app/tools/painting/oil/oil_brush.h"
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

// Each test starts with threading switched off and a mostly green current colour. A test may
// change the threading freely, since TearDown puts it back to (1, 1).
struct PaintRoller : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    UseThreading(0, 1);
    backbone.colour.red = 0.1f;
    backbone.colour.green = 0.6f;
    backbone.colour.blue = 0.2f;
  }
  void TearDown() override {
    UseThreading(1, 1);
    ToolFixture::TearDown();
  }
  // Inverts the size mapping of 3 + 397 x size, so 40 pixels become 37 / 397, about 0.0932. The
  // effective size is set by hand as well, because some tests call PathDab or PaintDab directly,
  // without a stroke that would derive it from the pressure row.
  static void Prepare(CPaintRoller& tool, float pixels) {
    tool.Touch();
    tool.size = (pixels - 3.0f) / 397.0f;
    tool.effectiveSize = tool.size;
    tool.RebuildBrush();
  }
};

// Takes the stroke by value, so the caller's samples stay as they are. With one pressure at every
// sample, the mean of two neighbouring points is that same pressure.
std::vector<StrokeSample> Pressed(std::vector<StrokeSample> stroke, float pressure) {
  for (StrokeSample& s : stroke) s.pressure = pressure;
  return stroke;
}

// Flag 1 marks the paint as wet, the state in which PathDab lets a bristle take paint from a cell.
// Only the cells of the given rect are filled, so a test can leave part of its surface empty.
void FillWet(Surface& surface, const Rect& rect, uint32_t colour, uint16_t height) {
  CPaintCell paint{};
  paint.colour = colour;
  paint.height = height;
  paint.SetFlag(1);
  CPaintCellNav nav(surface.Map(), &rect);
  nav.FillCells(&paint);
}

TEST_F(PaintRoller, TheHeadIsEvenAcrossAndFallsOffOnlyAtItsEnds) {
  CPaintRoller tool;
  tool.size = 1.0f;
  tool.RebuildBrush();
  EXPECT_FLOAT_EQ(0.0f, tool.bristleOffsets[0].x);
  EXPECT_FLOAT_EQ(0.0f, tool.bristleOffsets[119].x);
  EXPECT_FLOAT_EQ(tool.bristleOffsets[5].x, tool.bristleOffsets[60].x);
  EXPECT_FLOAT_EQ(tool.bristleOffsets[114].x, tool.bristleOffsets[60].x);
  // About 0.9594, the plateau value that bristles 5, 60 and 114 share; the two outermost bristles
  // are at 0.
  EXPECT_NEAR(0.97f * 0.96f / (1.0f - 0.03f * 0.97959185f), tool.bristleOffsets[60].x, 1e-6f);
  EXPECT_LT(tool.bristleOffsets[2].x, tool.bristleOffsets[4].x);
  EXPECT_FLOAT_EQ(1.0f, tool.bristleOffsets[0].y) << "the end bristles' profile";
  // 3550 for size 1. The default effective size of 0.5 would give 3195, so the rebuild has to take
  // the new size into account.
  EXPECT_FLOAT_EQ(710.0f + 2840.0f, tool.noiseFrequency);

  // The pressure row drives the effective size from the mean pressure.
  tool.InitModulationRows();
  tool.size = 0.5f;
  // The mean of these two pressures is 0.75, the value behind the expectations below.
  tool.currentState.point.pressure = 1.0f;
  tool.previousState.point.pressure = 0.5f;
  StrokeSample sample;
  // 201.5 pixels: with an amount of 0 the pressure has no influence.
  EXPECT_FLOAT_EQ(3.0f + 397.0f * 0.5f, tool.GetSizeInPixels(&sample)) << "amount 0: the size";
  tool.EditModulationEntry(kModulationPressure, kPropertyToolSize, 1.0f);
  // The full amount scales the size by the mean pressure: 3 + 198.5 x 0.75 = 151.875 pixels. The
  // minimum of 3 is added afterwards and isn't scaled.
  EXPECT_FLOAT_EQ(3.0f + 397.0f * 0.5f * 0.75f, tool.GetSizeInPixels(&sample));
  tool.EditModulationEntry(kModulationPressure, kPropertyToolSize, -0.5f);
  tool.ApplyPressureModulation();
  // A negative amount shrinks the size as the pressure rises: the factor is 1 - 0.75 x 0.5 =
  // 0.625, so the effective size is 0.3125 and the noise frequency below 3061.875.
  EXPECT_FLOAT_EQ(0.5f * (1.0f - 0.75f * 0.5f), tool.effectiveSize);
  EXPECT_FLOAT_EQ(tool.effectiveSize * 710.0f + 2840.0f, tool.noiseFrequency);
}

TEST_F(PaintRoller, PenDownLoadsEveryBristleWithAFifthOfTheColour) {
  Surface surface(120, 80);
  CPaintRoller tool;
  Prepare(tool, 40.0f);
  StrokeSample s = At(60, 40);
  ASSERT_EQ(kResultSuccess, tool.PenDown(&surface.canvas, &surface.target, &s));
  const double size = std::min(tool.effectiveSize, 1.0f);
  // With an effective size of 37 / 397 this is 0.25 x (9550 - 623), rounded to 2232. At size 1 it
  // would be only 716, which is how a wide roller carries less paint per bristle. The factor 0.25
  // belongs to the default loading of 0.5.
  const auto amount = static_cast<uint32_t>(std::nearbyint(0.25 * (9550.0 - size * 6685.0)));
  for (const BrushHeadEntry& entry : tool.currentState.brushHead) {
    // An exact fifth of 255 would be 51; the mix lands one below it.
    EXPECT_EQ(50u, entry.colour >> 24) << "an empty head mixed with about a fifth of the colour";
    EXPECT_EQ(amount, COilPaintNew::HeadAmount(entry));
    EXPECT_LE(entry.value, 3);
    EXPECT_EQ(250, entry.wordA);
  }
  ASSERT_EQ(kResultSuccess, tool.PenUp(&surface.canvas, &surface.target, &s));
}

TEST_F(PaintRoller, ABristlePicksUpWetPaintAndGivesItsOwnOff) {
  CPaintRoller tool;
  Prepare(tool, 40.0f);
  tool.currentThinners = 0.5f;
  tool.currentState.point.pressure = 1.0f;
  // Off the canvas: the flow limit, 10 at full pressure, leaves the bristle.
  BrushHeadEntry dry;
  dry.colour = 0x80D02020u;
  // 100 units of 20, so the bristle carries 2000.
  COilPaintNew::SetHeadAmount(&dry, 100);
  // A null cell stands for a bristle outside the canvas: there is nothing to pick up, but the
  // bristle still gives paint off.
  tool.PathDab(nullptr, &dry, 60);
  EXPECT_EQ(10, dry.value);
  // 1990 / 20 is 99.5, cut to 99: the head stores whole units, so giving off 10 costs the bristle
  // a full unit here.
  EXPECT_EQ((2000u - 10u) / 20u, COilPaintNew::HeadAmount(dry));
  EXPECT_EQ(0xFFD02020u, dry.colour) << "a loaded bristle is opaque";

  // Thick wet blue paint: the bristle takes it and its gloss and metal.
  for (const int32_t wet : {1, 0}) {
    SCOPED_TRACE(wet);
    // The entry and the cell are built anew in each pass because PathDab changes the entry. The
    // two passes then differ in the cell's wet flag alone.
    BrushHeadEntry entry;
    entry.colour = 0xFFD02020u;
    entry.wordA = 250;
    entry.wordB = 0;
    COilPaintNew::SetHeadAmount(&entry, 10);
    CPaintCell cell{};
    cell.colour = 0xFF2040C0u;
    cell.height = 6000;
    cell.metal = 200;
    cell.SetGlossValue(40);
    cell.SetFlag(wet);
    tool.PathDab(&cell, &entry, 60);
    if (wet != 0) {
      // The bristle starts with a blue of 0x20 and the cell has 0xC0, so a higher value can only
      // come from the cell.
      EXPECT_GT(PixelBlue(entry.colour), 0x20u) << "blue mixed in";
      EXPECT_GT(entry.wordB, 0) << "metal taken on";
      // The gloss moves from the bristle's 250 toward the cell's 40.
      EXPECT_LT(entry.wordA, 250);
      EXPECT_GT(COilPaintNew::HeadAmount(entry), 10u) << "the wet paint's height joins the bristle's";
    } else {
      EXPECT_EQ(0x20u, PixelBlue(entry.colour)) << "dry paint stays on the canvas";
      EXPECT_EQ(0, entry.wordB);
    }
  }
}

TEST_F(PaintRoller, TheStartAndCornerCapsAreShortAndTheEndCapAHalfSize) {
  EXPECT_FLOAT_EQ(0.4f, CPaintRoller().GetStartCapFactor());
  EXPECT_FLOAT_EQ(0.4f, CPaintRoller().GetCornerCapFactor());
  EXPECT_FLOAT_EQ(1.0f, CPaintRoller().GetEndCapFactor());
  // A 60 px roller from x 100 to 200: the paint starts at most 0.4 x 30
  // cells before the first point and may run a half size past the last.
  Surface surface(320, 120);
  CPaintRoller tool;
  Prepare(tool, 60.0f);
  tool.loading = 1.0f;
  ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(100, 60, 200, 60)).result);
  // Both start values lie outside the possible results, so a surface without paint leaves last at
  // -1 and stops at the assertion below instead of passing the limits.
  int32_t first = 320, last = -1;
  // Rows 50 to 69 lie around the stroke's centre line at y 60, well inside the 60 pixel band, so
  // its upper and lower edges don't affect the result.
  for (int32_t x = 0; x < 320; ++x)
    for (int32_t y = 50; y < 70; ++y)
      if (surface.CellAt(x, y).colour >> 24 != 0) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  ASSERT_GE(last, 0);
  // Half of 60 is 30, and 0.4 x 30 = 12, so no painted cell may lie left of x 88.
  EXPECT_GE(first, 100 - 12);
  EXPECT_LT(first, 100) << "the start cap paints behind the first point";
  EXPECT_LE(last, 200 + 30);
}

TEST_F(PaintRoller, FullPressureScrapesThickWetPaintFlat) {
  // Each call builds its own surface and tool, so the second pressure meets the same untouched
  // paint as the first.
  const auto roll = [this](float pressure) {
    Surface surface(240, 100);
    FillWet(surface, Rect{0, 0, 240, 100}, 0xFFC03030u, 12000);
    CPaintRoller tool;
    Prepare(tool, 40.0f);
    EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, Pressed(Line(20, 50, 220, 50, 2.0f), pressure)).result);
    int64_t total = 0;
    // The average covers 20 rows by 80 columns in the middle of the stroke, away from its caps and
    // from the sides of the 40 pixel band.
    for (int32_t y = 40; y < 60; ++y)
      for (int32_t x = 80; x < 160; ++x) total += surface.CellAt(x, y).height;
    return total / (20 * 80);
  };
  const int64_t hard = roll(1.0f);
  const int64_t light = roll(0.3f);
  EXPECT_LT(hard, 12000) << "height scraped off";
  EXPECT_LT(hard, light) << "pressing harder flattens more";
}

TEST_F(PaintRoller, ScrapingPastTheHeightWearsThePaintItselfAway) {
  CPaintRoller tool;
  Prepare(tool, 40.0f);
  tool.currentThinners = 0.5f;
  // An opaque head that lays no height, pressed fully, over a grain whose
  // peaks reach 100 above the cell.
  for (int32_t i = 0; i < kBrushHeadBristles; ++i) {
    tool.currentState.brushHead[i].colour = 0xFF808080u;
    tool.currentState.brushHead[i].value = 0;
    tool.previousState.brushHead[i] = tool.currentState.brushHead[i];
  }
  // PaintDab is called without a stroke, so both ends of the segment are filled in by hand.
  // Bristles, pressure and grain range are the same at both ends, so a blend between them gives
  // the same values wherever the cell lies.
  tool.SegmentKind = kSegmentMiddle;
  tool.previousState.point.pressure = 1.0f;
  tool.currentState.point.pressure = 1.0f;
  tool.previousState.grainMaximum = tool.currentState.grainMaximum = 100;
  tool.previousState.grainMinimum = tool.currentState.grainMinimum = 0;
  const Vec2 at{0.5f, 0.5f};
  // The scrape takes coverage x (about 1 to 2) of the height: a cell's edge
  // loses height only, a fully covered cell everything.
  const struct {
    const char* name;
    uint16_t height;
    int32_t coverage;
    bool worn;
  } cases[] = {{"a cell's edge loses height only", 20000, 64, false},
               {"a covered cell of thick paint is worn through", 20000, 256, true},
               {"a covered cell of flat paint is worn through", 0, 256, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintCell cell{};
    cell.colour = 0xFF2040C0u;
    cell.height = c.height;
    cell.metal = 200;
    cell.SetGlossValue(120);
    cell.SetFlag(1);
    // Coverage 64 of 256 is a quarter, so the scrape takes roughly 5000 to 10000 of the 20000 and
    // height remains. At 256 it takes at least the whole height, and what is left of the scrape
    // wears the paint. A flat cell has no height to lose, so there the wear reaches the paint at
    // once.
    tool.PaintDab(&cell, 0, &at, 40.0f, c.coverage);
    if (c.worn) {
      EXPECT_EQ(0u, PixelAlpha(cell.colour));
      EXPECT_EQ(0, cell.metal);
      EXPECT_EQ(0, cell.GetGlossValue());
      EXPECT_EQ(0, cell.height);
    } else {
      EXPECT_LT(cell.height, c.height);
      // While height remains, the paint's own properties stay untouched.
      EXPECT_EQ(200, cell.metal);
      EXPECT_NE(0u, PixelAlpha(cell.colour));
    }
  }
}

TEST_F(PaintRoller, BandsPaintTheSameCellsAsInline) {
  // Runs the same two strokes inline for 0 and in bands for 1, each time with a new surface and a
  // new tool, so the threading is the only difference.
  const auto paint = [this](int32_t threaded) {
    UseThreading(threaded, threaded != 0 ? 8 : 1);
    Surface surface(260, 180);
    // Only the left half is wet, so the stroke from x 30 to 230 passes from wet paint onto empty
    // cells.
    FillWet(surface, Rect{0, 0, 130, 180}, 0xFF2040C0u, 3000);
    CPaintRoller tool;
    Prepare(tool, 70.0f);
    tool.SetStrokeCount(2);
    tool.CountFinishedStroke();
    EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(30, 40, 230, 140, 4)).result);
    // A stroke of a single sample with the same tool, which starts from whatever the first stroke
    // left in it.
    EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, {At(200, 60)}).result);
    return surface.Cells();
  };
  EXPECT_TRUE(paint(0) == paint(1));
}

TEST_F(PaintRoller, ItListsSetsAndStoresItsProperties) {
  CPaintRoller tool;
  ToolPropertyList list;
  ASSERT_EQ(kResultSuccess, tool.ListProperties(&list));
  const uint32_t ids[] = {0xB2D05E34, kPropertySeparator, 0xB2D05E35, 0xB2D05E36,
                          kPropertySeparator, 0xB2D05E3F, 0xB2D05E64};
  // Paired with the ids by position; kind 14 falls on the two separators.
  const int32_t kinds[] = {5, 14, 5, 5, 14, 2, 6};
  // An assertion rather than an expectation, because the loop below indexes both arrays by the
  // list's count.
  ASSERT_EQ(7, list.count);
  for (int32_t i = 0; i < list.count; ++i) {
    EXPECT_EQ(ids[i], list.data[i]->id) << i;
    EXPECT_EQ(kinds[i], list.data[i]->kind) << i;
  }
  FreeToolProperties(&list);
  EXPECT_FLOAT_EQ(0.25f, tool.GetProperty(0xB2D05E34));
  const struct {
    uint32_t id;
    float set;
    float got;
  } cases[] = {{0xB2D05E34, 0.3f, 0.3f}, {0xB2D05E35, 0.7f, 0.7f}, {0xB2D05E36, 0.2f, 0.2f},
               {0xB2D05E3F, 0.0f, 0.0f}, {0xB2D05E64, 0.6f, 0.6f}, {0x12345, 1.0f, 0.0f}};
  // The last case is an unknown id: setting it succeeds without effect and reading it gives 0.
  for (const auto& c : cases) {
    EXPECT_EQ(kResultSuccess, tool.SetProperty(c.id, c.set));
    EXPECT_FLOAT_EQ(c.got, tool.GetProperty(c.id)) << std::hex << c.id;
  }
  // The cases above moved these settings off their defaults, so the values below must come from
  // the reset.
  tool.ResetDefaults();
  EXPECT_FLOAT_EQ(0.5f, tool.loading);
  EXPECT_FLOAT_EQ(0.5f, tool.thinners);
  EXPECT_FLOAT_EQ(0.25f, tool.secondParameter);
  EXPECT_EQ(1, tool.enabled);

  // The block: thinners then loading, clamped into 0..1.
  vCMemFile stream;
  // The two values clamp to opposite ends, 3 to 1 and -1 to 0, so swapped fields would show.
  ASSERT_EQ(kResultSuccess, stream.WriteFloat(3.0f));
  ASSERT_EQ(kResultSuccess, stream.WriteFloat(-1.0f));
  ASSERT_EQ(kResultSuccess, stream.Seek(0));
  CPaintRoller read;
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, 8));
  EXPECT_FLOAT_EQ(1.0f, read.thinners);
  EXPECT_FLOAT_EQ(0.0f, read.loading);
  vCMemFile out;
  ASSERT_EQ(kResultSuccess, tool.WriteToolSettings(&out));
  EXPECT_EQ(8, out.GetLength());
  // From position 4 just one float is left while the caller promises 8 bytes, so the second read
  // has to fail.
  ASSERT_EQ(kResultSuccess, out.Seek(4));
  EXPECT_NE(kResultSuccess, read.ReadToolSettings(&out, 8)) << "a block cut short by the stream";
}

}  // namespace
