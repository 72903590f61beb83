// The oil brush on real paint cells: its sizes, its bristle table, its head
// between strokes, the pick-up of wet paint, the body and the wet mark it
// leaves, the lift-off at pen up, its properties and settings block.
#include "app/tools/painting/oil/oil_brush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/cells/paint_mixing.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"

namespace {

using dab_test::At;
using dab_test::DrawStroke;
using dab_test::Line;
using dab_test::Surface;

struct OilBrush : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    MultithreadingEnabled = 0;
    // A dark red paint colour.
    backbone.colour.red = 0.6f;
    backbone.colour.green = 0.1f;
    backbone.colour.blue = 0.1f;
  }
  void TearDown() override {
    // Puts back what SetUp turned off, so that tests run later do not inherit the single-threaded
    // setting.
    MultithreadingEnabled = 1;
    ToolFixture::TearDown();
  }
  // A tool as the backbone makes it: touched, so its first stroke takes the
  // current colour whole.
  static void Prepare(COilPaintNew& tool, float pixels) {
    tool.Touch();
    // Inverts the size formula, pixels = size * 0.8 * (120 - 1.6) + 1.6, so a test can ask for a
    // width in pixels. For 20 pixels the size is 18.4 / 94.72, about 0.194. A size of 1 gives only
    // 96.32 pixels, and a request below 1.6 would give a negative size. The width holds at full
    // pressure and past the start ramp.
    tool.size = (pixels - 1.6f) / (0.8f * (120.0f - 1.6f));
  }
};

// A sample that differs from the default in its pressure alone, for calling the size methods
// directly without a stroke.
StrokeSample Pressed(float pressure) {
  StrokeSample s;
  s.pressure = pressure;
  return s;
}

TEST_F(OilBrush, AStrokeStartsAtAFewPercentOfItsSizeAndGrowsOverItsFirstCells) {
  struct Case {
    const char* name;
    float length;
    int32_t blunt;
    float loading;
    float share;  // of the full size
  };
  // The expected ramp is ln(1.09 + 0.4 * length) / ln(20), held at 1 once the logarithm's argument
  // reaches 20, at about 47.3 cells. At 10 cells the argument is 5.09 and the share about 0.54, or
  // 26.6 pixels. At length 0 the formula gives only 1.41 pixels, so the floor of 1.5 pixels
  // decides. Blunt ends and a loading of 0 each skip the ramp.
  const Case cases[] = {
      {"touch-down", 0.0f, 0, 0.5f, 1.5f / 48.96f},  // ln(1.09) / ln(20) of it is below the least 1.5
      {"10 cells on", 10.0f, 0, 0.5f, std::log(5.09f) / std::log(20.0f)},
      {"nearly there", 47.0f, 0, 0.5f, std::log(19.89f) / std::log(20.0f)},
      {"past the ramp", 50.0f, 0, 0.5f, 1.0f},
      {"blunt ends start whole", 0.0f, 1, 0.5f, 1.0f},
      {"a dry brush starts whole", 0.0f, 0, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COilPaintNew tool;
    tool.size = 0.5f;  // 48.96 pixels at full pressure
    // The pressure factor is read from row 0 and is 1 without an entry there, so the rows have to
    // be filled before a size can answer to pressure.
    tool.InitModulationRows();
    tool.strokeLength = c.length;
    tool.bluntEnds = c.blunt;
    tool.loading = c.loading;
    const StrokeSample full = Pressed(1.0f);
    EXPECT_NEAR(48.96f * c.share, tool.GetSizeInPixels(&full), 1e-3f);
  }
  // Pressure drives the size through row 0.
  COilPaintNew tool;
  tool.size = 0.5f;
  tool.InitModulationRows();
  // Past the end of the ramp, so pressure alone scales the size. Half pressure halves the part
  // above the minimum but not the 1.6 itself: 23.68 + 1.6 = 25.28 pixels, where full pressure
  // gives 48.96.
  tool.strokeLength = 100.0f;
  const StrokeSample half = Pressed(0.5f);
  EXPECT_NEAR(0.5f * 0.8f * 0.5f * 118.4f + 1.6f, tool.GetSizeInPixels(&half), 1e-4f);
  EXPECT_NEAR(0.8f * 0.5f * 118.4f + 1.6f, tool.GetSizeInPixelsA(&half), 1e-4f) << "the A size ignores pressure";
}

TEST_F(OilBrush, AFlatBrushNarrowsWithTheDirectionEveryHalfTurn) {
  COilPaintNew tool;
  tool.size = 0.5f;
  tool.InitModulationRows();
  tool.strokeLength = 100.0f;
  const StrokeSample sample = Pressed(1.0f);
  const float full = 48.96f;
  // Along the y axis the flat side leads: narrowest; across it, whole.
  const struct {
    // No segment has been painted yet in these cases, so the narrowing takes each direction at
    // once and the order of the cases does not matter. With roundness 0.5 the most it takes off is
    // 0.9 * (1 - 0.5) = 0.45, leaving 0.55. The diagonal loses half of that, leaving 0.775.
    // Opposite directions give the same width.
    Vec2 direction;
    float share;
  } cases[] = {{{0, 1}, 0.55f}, {{1, 0}, 1.0f}, {{0, -1}, 0.55f}, {{-1, 0}, 1.0f}, {{0.7071068f, 0.7071068f}, 0.775f}};
  for (const auto& c : cases) {
    tool.currentState.direction = c.direction;
    tool.roundness = 0.5f;
    EXPECT_NEAR(full * c.share, tool.GetSizeInPixels(&sample), 1e-3f) << c.direction.x << ", " << c.direction.y;
    tool.roundness = 1.0f;
    EXPECT_NEAR(full, tool.GetSizeInPixels(&sample), 1e-4f) << "a round brush";
  }
  // Once segments exist the narrowing follows a turn by a tenth a segment.
  tool.roundness = 0.5f;
  // Starts from full narrowing (1) in segment 0, then asks in segment 1 for a direction that needs
  // none (0). One step of a tenth brings the weight to 0.9, so the share is 1 - 0.45 * 0.9 =
  // 0.595, or about 29.1 pixels.
  tool.segmentCount = 1;
  tool.lastNarrowing = 1.0f;
  tool.lastNarrowingSegment = 0;
  tool.currentState.direction = Vec2{1, 0};
  EXPECT_NEAR(full * (1.0f - 0.45f * 0.9f), tool.GetSizeInPixels(&sample), 1e-3f);
  // The size can be asked for several times within one segment, and only the first call may
  // advance the smoothing. A second step would take the weight to 0.81 and widen the dab to a
  // share of about 0.64.
  EXPECT_NEAR(full * (1.0f - 0.45f * 0.9f), tool.GetSizeInPixels(&sample), 1e-3f) << "the same segment";
}

TEST_F(OilBrush, ThinnerPaintFlattensTheBristles) {
  COilPaintNew tool;
  tool.size = 1.0f;
  // RebuildBrush works from currentThinners, the modulated value, not from the thinners property.
  // Outside a stroke nothing fills it in, so the test sets it by hand.
  tool.currentThinners = 0.25f;
  tool.RebuildBrush();
  EXPECT_FLOAT_EQ(0.0f, tool.bristleOffsets[0].x) << "the edge bristle carries nothing";
  EXPECT_FLOAT_EQ(1.0f, tool.bristleOffsets[60].x);
  EXPECT_FLOAT_EQ(1.0f, tool.bristleOffsets[12].x) << "a tenth in, the load is whole at full size";
  EXPECT_FLOAT_EQ(1.0f * 7100.0f + 28400.0f, tool.noiseFrequency);
  // Kept before the next rebuild overwrites the table, because the flattened profile is expected
  // relative to this one.
  const float middleProfile = tool.bristleOffsets[60].y;
  tool.currentThinners = 1.0f;
  tool.RebuildBrush();
  // At full thinners each load checked here moves nine tenths of the way toward 0.8: the edge from
  // 0 to 0.72, the middle from 1 to 0.82. The profile moves by the same nine tenths toward 0.6.
  // The bristles end up nearly alike, but not equal.
  EXPECT_NEAR(0.72f, tool.bristleOffsets[0].x, 1e-6f);
  EXPECT_NEAR(0.82f, tool.bristleOffsets[60].x, 1e-6f);
  EXPECT_NEAR((0.6f - middleProfile) * 0.9f + middleProfile, tool.bristleOffsets[60].y, 1e-6f);
}

TEST_F(OilBrush, TheHeadKeepsItsPaintAndMovesAFifthOfTheWayTowardANewColour) {
  Surface surface(200, 100);
  COilPaintNew tool;
  Prepare(tool, 20.0f);
  StrokeSample s = At(20, 50);
  ASSERT_EQ(kResultSuccess, tool.PenDown(&surface.canvas, &surface.target, &s));
  const uint32_t red = tool.currentState.brushHead[60].colour;
  EXPECT_EQ(0xFF991A1Au, red) << "a changed tool takes the colour whole";
  // The amount follows the square of the loading: 0.5 * 0.5 * 55000 = 13750.
  EXPECT_EQ(55000u / 4u, COilPaintNew::HeadAmount(tool.currentState.brushHead[60])) << "loading 0.5 squared";
  ASSERT_EQ(kResultSuccess, tool.PenUp(&surface.canvas, &surface.target, &s));

  // Only the paint colour changes here, not a setting of the tool, so the next pen down blends
  // instead of replacing. The new colour is 0xFF1A1ACC, since 0.8 * 255 = 204 (0xCC).
  backbone.colour.red = 0.1f;
  backbone.colour.blue = 0.8f;
  ASSERT_EQ(kResultSuccess, tool.PenDown(&surface.canvas, &surface.target, &s));
  CPixel expected = 0;
  // The fifth is 50 of 255, about 0.196, mixed as paint. The expected value goes through the same
  // mixing function because a plain average of the channels need not agree with it.
  LerpPaintColours(&expected, red, 0xFF1A1ACCu, 50.0f / 255.0f);
  EXPECT_EQ(expected, tool.currentState.brushHead[60].colour);
  ASSERT_EQ(kResultSuccess, tool.PenUp(&surface.canvas, &surface.target, &s));

  // With the settings marked as changed, the same colour that was only blended in a moment ago is
  // now taken whole.
  tool.MarkChanged();
  ASSERT_EQ(kResultSuccess, tool.PenDown(&surface.canvas, &surface.target, &s));
  EXPECT_EQ(0xFF1A1ACCu, tool.currentState.brushHead[60].colour) << "after a settings change";
  ASSERT_EQ(kResultSuccess, tool.PenUp(&surface.canvas, &surface.target, &s));
}

TEST_F(OilBrush, ADryBrushOnlyMovesPaintAndAFullOneNeverRunsDry) {
  Surface surface(240, 100);
  // Thick wet blue paint on the left.
  CPaintCell paint{};
  // Blue stands apart from the fixture's dark red, so the colour of a dragged cell tells whether
  // its paint came from the canvas or from the brush. The flag marks the paint wet, which is what
  // lets the brush pick it up.
  paint.colour = 0xFF2040C0u;
  paint.height = 3000;
  paint.SetFlag(1);
  {
    const Rect left{0, 0, 100, 100};
    CPaintCellNav nav(surface.Map(), &left);
    nav.FillCells(&paint);
  }
  COilPaintNew dry;
  Prepare(dry, 24.0f);
  dry.loading = 0.0f;
  StrokeSample s = At(60, 50);
  ASSERT_EQ(kResultSuccess, dry.PenDown(&surface.canvas, &surface.target, &s));
  // With a loading of 0 the head starts with no colour of its own: alpha is 0 in every bristle,
  // even though a paint colour is set.
  for (const BrushHeadEntry& entry : dry.currentState.brushHead) EXPECT_EQ(0u, entry.colour >> 24);
  ASSERT_EQ(kResultSuccess, dry.PenUp(&surface.canvas, &surface.target, &s));
  ASSERT_EQ(kResultSuccess, DrawStroke(dry, surface, Line(60, 50, 200, 50)).result);
  int32_t dragged = 0;
  // Starts ten cells past the painted area, so any colour found here was carried over by the
  // stroke. Bare cells are skipped, as the bristles need not leave an unbroken trail.
  for (int32_t x = 110; x < 200; ++x) {
    const CPaintCell cell = surface.CellAt(x, 50);
    if ((cell.colour >> 24) == 0) continue;
    ++dragged;
    EXPECT_GT(PixelBlue(cell.colour), PixelRed(cell.colour)) << "only the canvas's blue, at " << x;
  }
  EXPECT_GT(dragged, 5) << "the blue is dragged out onto the bare canvas";

  COilPaintNew full;
  Prepare(full, 24.0f);
  full.loading = 1.0f;
  ASSERT_EQ(kResultSuccess, DrawStroke(full, surface, Line(20, 20, 220, 80)).result);
  // Bristle 0 takes half its neighbour's amount in every diffusion.
  for (int32_t i = 1; i < kBrushHeadBristles; ++i)
    EXPECT_EQ(55000u, COilPaintNew::HeadAmount(full.currentState.brushHead[i])) << i;
  COilPaintNew half;
  Prepare(half, 24.0f);
  ASSERT_EQ(kResultSuccess, DrawStroke(half, surface, Line(20, 20, 220, 80)).result);
  // A loading of 0.5 starts at 13750, so anything below that is a net loss over the stroke, even
  // counting what the bristle picked up on the way.
  EXPECT_LT(COilPaintNew::HeadAmount(half.currentState.brushHead[60]), 55000u / 4u) << "paint given off";
}

TEST_F(OilBrush, WetPaintIsPickedUpUnlessInstantDryIsOn) {
  for (const int32_t instantDry : {0, 1}) {
    SCOPED_TRACE(instantDry);
    COilPaintNew tool;
    Prepare(tool, 20.0f);
    tool.instantDry = instantDry;
    // PathDab is called here outside a stroke, so the state it works with is prepared by hand: the
    // thinners in effect, the bristle table built from them, and the pressure of the current
    // point.
    tool.currentThinners = tool.thinners;
    tool.RebuildBrush();
    tool.currentState.point.pressure = 1.0f;
    BrushHeadEntry entry;
    entry.colour = 0xFFD02020u;
    COilPaintNew::SetHeadAmount(&entry, 5000);
    CPaintCell wet{};
    wet.colour = 0xFF2040C0u;
    wet.height = 3000;
    wet.SetFlag(1);
    tool.PathDab(&wet, &entry, 60);
    if (instantDry == 0) {
      EXPECT_NE(0xFFD02020u, entry.colour) << "the blue mixes into the bristle";
      // The bristle's own blue is 0x20 and the canvas's is 0xC0, so a rise above 0x20 can only
      // come from the wet cell.
      EXPECT_GT(PixelBlue(entry.colour), 0x20u);
    } else {
      EXPECT_EQ(0xFFD02020u, entry.colour) << "dry paint stays on the canvas";
    }
  }

  for (const int32_t instantDry : {0, 1}) {
    SCOPED_TRACE(instantDry);
    Surface surface(200, 100);
    COilPaintNew tool;
    Prepare(tool, 30.0f);
    tool.instantDry = instantDry;
    ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(20, 50, 180, 50)).result);
    int32_t painted = 0;
    int32_t wetCells = 0;
    int32_t raised = 0;
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        const CPaintCell cell = surface.CellAt(x, y);
        painted += (cell.colour >> 24) != 0 ? 1 : 0;
        // The flag is 0 or 1, so the sum counts the wet cells. With instant dry on, not a single
        // one may remain.
        wetCells += cell.GetFlag();
        raised += cell.height > 0 ? 1 : 0;
      }
    EXPECT_GT(painted, 2000);
    EXPECT_GT(raised, 1000) << "the paint has body";
    if (instantDry != 0)
      EXPECT_EQ(0, wetCells);
    else
      EXPECT_GT(wetCells, 1000);
  }
}

TEST_F(OilBrush, TheSameStrokeCountPaintsTheSameCells) {
  const std::vector<StrokeSample> stroke = Line(20, 30, 170, 80, 4);
  // Each run gets a new surface and a new tool, so the stroke count is the only thing that differs
  // between runs. The checks inside are EXPECT because a gtest ASSERT returns void and cannot be
  // used in a lambda that returns a value.
  const auto paint = [&](int32_t count) {
    Surface surface(200, 120);
    COilPaintNew tool;
    Prepare(tool, 26.0f);
    tool.streakiness = 0.9f;
    tool.SetStrokeCount(count);
    tool.CountFinishedStroke();  // seeded as after the stroke before
    EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, stroke).result);
    return surface.Cells();
  };
  const std::vector<uint64_t> first = paint(4);
  EXPECT_TRUE(first == paint(4));
  EXPECT_FALSE(first == paint(5)) << "another count, other bristle noise";
}

// Notes the pressure of every segment it paints.
class TaperProbe : public COilPaintNew {
 public:
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override {
    pressures.push_back(currentState.point.pressure);
    return COilPaintNew::StrokeContinue(target, rect);
  }
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override {
    pressures.push_back(currentState.point.pressure);
    return COilPaintNew::StrokeEnd(target, rect);
  }
  std::vector<float> pressures;
};

TEST_F(OilBrush, WithoutBluntEndsTheStrokeLiftsOffToAPoint) {
  // The pressures of the segments that pen up paints, for a stroke of the
  // samples with and without blunt ends.
  const auto finish = [this](const std::vector<StrokeSample>& stroke, int32_t blunt, StrokeSample up) {
    Surface surface(260, 100);
    TaperProbe tool;
    // A thin brush: its spacing is short, so a piece holds many segments.
    Prepare(tool, 3.0f);
    tool.bluntEnds = blunt;
    StrokeSample s = stroke.front();
    EXPECT_EQ(kResultSuccess, tool.PenDown(&surface.canvas, &surface.target, &s));
    for (size_t i = 1; i < stroke.size(); ++i) {
      s = stroke[i];
      EXPECT_EQ(kResultSuccess, tool.PenMove(&surface.canvas, &surface.target, &s, 0));
    }
    const size_t beforeUp = tool.pressures.size();
    EXPECT_EQ(kResultSuccess, tool.PenUp(&surface.canvas, &surface.target, &up));
    return std::vector<float>(tool.pressures.begin() + static_cast<std::ptrdiff_t>(beforeUp), tool.pressures.end());
  };

  // The pen lifts 40 cells past the last point: every segment of that last
  // piece is lighter than the one before, until the pressure falls below 0.1
  // and the rest of the piece is left.
  const std::vector<StrokeSample> stroke = Line(20, 50, 120, 50, 6);
  const std::vector<float> tapered = finish(stroke, 0, At(160, 50));
  const std::vector<float> blunt = finish(stroke, 1, At(160, 50));
  ASSERT_GT(tapered.size(), 10u);
  size_t first = 0;
  while (first < tapered.size() && tapered[first] == 1.0f) ++first;
  ASSERT_LT(first, tapered.size());
  EXPECT_FLOAT_EQ(0.95f, tapered[first]);
  for (size_t i = first + 1; i < tapered.size(); ++i) EXPECT_LT(tapered[i], tapered[i - 1]) << i;
  // The last entry is the end cap, so the segment on which the loop stopped is the one before it.
  // The size check above keeps this index valid.
  EXPECT_LT(tapered[tapered.size() - 2], 0.1f) << "the segment that stopped the loop";
  for (float p : blunt) EXPECT_FLOAT_EQ(1.0f, p);
  EXPECT_GT(blunt.size(), tapered.size()) << "blunt ends paint the whole path";

  // A long stroke: its tail and its end cap take the taper's first steps.
  const std::vector<float> tail = finish(Line(20, 50, 240, 50, 6), 0, At(240, 50));
  ASSERT_GE(tail.size(), 2u);
  EXPECT_FLOAT_EQ(0.95f, tail[tail.size() - 2]);
  // The second step multiplies by 0.9999 and gives 0.949905, just under the 0.95 before it. The
  // taper starts very gently, and a stroke with no path left at pen up shows no more of it than
  // this.
  EXPECT_FLOAT_EQ(0.95f * (0.95f + 0.0499f), tail.back());
  for (float p : finish(Line(20, 50, 240, 50, 6), 1, At(240, 50))) EXPECT_FLOAT_EQ(1.0f, p);
}

TEST_F(OilBrush, ItListsSetsAndAnswersItsProperties) {
  COilPaintNew tool;
  ToolPropertyList list;
  ASSERT_EQ(kResultSuccess, tool.ListProperties(&list));
  // The order counts as well as the content, since ids and kinds are compared position by
  // position. Separators are entries of their own (kind 14) and are part of the 14.
  const uint32_t ids[] = {0xB2D05E34, kPropertySeparator, 0xB2D05E35, 0xB2D05E36, kPropertySeparator,
                          0xB2D05E40, 0xB2D05E3F,         kPropertySeparator, 0xB2D05E4A, 0xB2D05E48,
                          0xB2D05E49, kPropertySeparator, 150158,     0xB2D05E64};
  const int32_t kinds[] = {5, 14, 5, 5, 14, 2, 2, 14, 2, 5, 5, 14, 5, 6};
  ASSERT_EQ(14, list.count);
  for (int32_t i = 0; i < list.count; ++i) {
    EXPECT_EQ(ids[i], list.data[i]->id) << i;
    EXPECT_EQ(kinds[i], list.data[i]->kind) << i;
  }
  // The entries belong to the list until this call, so they have to be compared before it.
  FreeToolProperties(&list);

  // Switches turn any value other than 0 into 1, so 5 and -1 both read back as 1, while the
  // fractions come back unchanged. Setting an unknown id still reports success, and reading it
  // gives 0.
  const struct {
    uint32_t id;
    float set;
    float got;
  } cases[] = {{0xB2D05E34, 0.3f, 0.3f}, {0xB2D05E35, 0.7f, 0.7f},  {0xB2D05E36, 0.2f, 0.2f},
               {0xB2D05E40, 5.0f, 1.0f}, {0xB2D05E3F, 0.0f, 0.0f},  {0xB2D05E4A, -1.0f, 1.0f},
               {0xB2D05E48, 0.4f, 0.4f}, {0xB2D05E49, 0.25f, 0.25f}, {150158, 0.8f, 0.8f},
               {0xB2D05E64, 0.6f, 0.6f}, {0x12345, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(kResultSuccess, tool.SetProperty(c.id, c.set));
    EXPECT_FLOAT_EQ(c.got, tool.GetProperty(c.id)) << std::hex << c.id;
  }
  // Relies on the values the loop above left behind: 0.4 * 2 + 0.3 = 1.1.
  EXPECT_FLOAT_EQ(0.4f * 2.0f + 0.3f, tool.GetEndCapFactor()) << "roundness 0.4 with blunt ends";
  EXPECT_FLOAT_EQ(0.4f, tool.GetMediumFactor());

  tool.ResetDefaults();
  EXPECT_FLOAT_EQ(0.5f, tool.loading);
  EXPECT_FLOAT_EQ(0.25f, tool.thinners);
  EXPECT_EQ(1, tool.enabled);
  EXPECT_EQ(0, tool.bluntEnds);
  EXPECT_FLOAT_EQ(1.0f, tool.roundness);
  EXPECT_FLOAT_EQ(0.5f, tool.streakiness);
  // ResetDefaults also restores this marker, so the next modulation rebuilds the bristle table
  // even if the thinners did not change.
  EXPECT_FLOAT_EQ(-2.0f, tool.lastThinners);
}

TEST_F(OilBrush, ItsSettingsBlockComesBackAndShortBlocksKeepTheRest) {
  COilPaintNew written;
  // Every value differs from its default, so a field that was read can be told from one that kept
  // its default.
  written.thinners = 0.6f;
  written.loading = 0.9f;
  written.bluntEnds = 1;
  written.instantDry = 1;
  written.roundness = 0.3f;
  written.fixedAngle = 0.125f;
  written.streakiness = 0.7f;
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, written.WriteToolSettings(&stream));
  // Seven values of four bytes each. A change in this length changes the format of stored
  // settings.
  ASSERT_EQ(28, stream.GetLength());

  // Every length a block can have: the groups it holds are read.
  const struct {
    int64_t length;
    int32_t blunt;
    float roundness;
    float streakiness;
  } cases[] = {{8, 0, 1.0f, 0.5f}, {12, 1, 1.0f, 0.5f}, {16, 1, 1.0f, 0.5f}, {24, 1, 0.3f, 0.5f}, {28, 1, 0.3f, 0.7f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    COilPaintNew read;
    ASSERT_EQ(kResultSuccess, stream.Seek(0));
    ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, c.length));
    EXPECT_FLOAT_EQ(0.6f, read.thinners);
    EXPECT_FLOAT_EQ(0.9f, read.loading);
    EXPECT_EQ(c.blunt, read.bluntEnds);
    EXPECT_FLOAT_EQ(c.roundness, read.roundness);
    EXPECT_FLOAT_EQ(c.streakiness, read.streakiness);
    // The reader must stop exactly at the end of its block, or whatever follows it in the stream
    // would be read from the wrong place.
    EXPECT_EQ(c.length, stream.GetPosition());
  }

  // Out of range values are brought into range.
  vCMemFile out;
  // The values are written in block order: thinners 3 is clamped to 1, loading -1 to 0, and the
  // blunt ends switch 7 becomes 1.
  ASSERT_EQ(kResultSuccess, out.WriteFloat(3.0f));
  ASSERT_EQ(kResultSuccess, out.WriteFloat(-1.0f));
  ASSERT_EQ(kResultSuccess, out.WriteInt32(7));
  ASSERT_EQ(kResultSuccess, out.Seek(0));
  COilPaintNew read;
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&out, 12));
  EXPECT_FLOAT_EQ(1.0f, read.thinners);
  EXPECT_FLOAT_EQ(0.0f, read.loading);
  EXPECT_EQ(1, read.bluntEnds);
  // A block cut short by the stream is a failure.
  ASSERT_EQ(kResultSuccess, out.Seek(8));
  EXPECT_NE(kResultSuccess, read.ReadToolSettings(&out, 28));
}

}  // namespace
