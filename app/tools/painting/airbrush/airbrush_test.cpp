// The airbrush on real paint cells: the shared tables, the spray's size and
// fade, its coverage in the transit tiles, the droplets, the tilt, the
// bands, its properties and its settings block.
#include "app/tools/painting/airbrush/airbrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/canvas/canvas_helpers.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "app/tools/painting/airbrush/spray_tables.h"
#include "app/tools/painting/airbrush/spray_test_support.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using dab_test::At;
using dab_test::DrawStroke;
using dab_test::Line;
using dab_test::Surface;
using spray_test::AllCoverage;
using spray_test::Coverage;
using spray_test::Place;
using spray_test::SprayOnce;

// Each test starts inline, with a fixed colour and a default table key, because the multithreading
// switch, the worker count and the shared tables outlive a test. TearDown puts multithreading back
// on with one worker for whatever runs next.
struct Airbrush : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    MultithreadingEnabled = 0;
    // As bytes this colour is CC 33 1A (0.8 * 255 = 204, 0.2 * 255 = 51, 0.1 * 255 = 25.5 rounded
    // up), the value the stroke tests look for in the cells.
    backbone.colour.red = 0.8f;
    backbone.colour.green = 0.2f;
    backbone.colour.blue = 0.1f;
    SprayTablesKey = SprayTableKey{};
  }
  void TearDown() override {
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    ToolFixture::TearDown();
  }
};

// A tool as the backbone makes it, of a diameter in pixels at full pressure.
void Prepare(CAirBrushNew& tool, float pixels) {
  tool.Touch();
  // Inverts the size rule, diameter = 1 + 149 * size: 30 pixels need a size of 29 / 149, about
  // 0.195.
  tool.size = (pixels - 1.0f) / 149.0f;
}

TEST_F(Airbrush, TheFalloffIsASoftGaussianBiasedOutwardByTheSpatter) {
  // The table is indexed by squared distance and 39999 is its last entry, so dividing by this root
  // puts the rim at e = 3.5 and index 10000 at half the radius, e = 1.75.
  const float root = std::sqrt(39999.0f);
  for (float spatter : {0.0f, 0.5f, 0.9f}) {
    SCOPED_TRACE(spatter);
    PrepareAirbrushSprayTables(0.0f, spatter, kToolAirbrushId);
    for (int32_t i : {0, 1, 100, 10000, 39999}) {
      const double e = 3.5 * std::sqrt(static_cast<double>(i)) / root;
      const double g = std::exp(-e * e / 2.0);
      // Without spatter the divisor is 1 and the plain Gaussian remains. At spatter 0.5 the centre
      // is 0.6, and a Gaussian of 0.5 becomes 0.5 / (2 * 0.5 + 1) * 0.6 = 0.15. At spatter 1 the
      // term 0.5 - spatter / 2 is 0 and cannot be divided by, so that case is checked apart, below
      // the loop.
      const double expected = g / ((1.0 / (0.5 - spatter / 2.0) - 2.0) * (1.0 - g) + 1.0) * (1.0 - 0.8 * spatter);
      EXPECT_NEAR(expected, SprayFalloffTable[i], 1e-6) << i;
    }
    EXPECT_FLOAT_EQ(SprayFalloffTable[39999], SprayFalloffFloor) << "the rim is the smallest entry";
  }
  PrepareAirbrushSprayTables(0.0f, 1.0f, kToolAirbrushId);
  EXPECT_EQ(0.0f, SprayFalloffTable[0]) << "full spatter has no soft spray";
  EXPECT_EQ(0.0f, SprayFalloffFloor);

  // The clone brush sprays the plain Gaussian; the airbrush takes its own
  // back at its next step although hardness and spatter did not change.
  PrepareCloneSprayTable(kToolCloneBrushId);
  // The expected value is about 0.216. Index 9999 lies a hair inside the exact quarter, hence the
  // wider tolerance here than for the other entries.
  EXPECT_NEAR(std::exp(-3.5 * 3.5 / 8.0), SprayFalloffTable[9999] , 1e-3) << "e = 1.75 at a quarter of the radius squared";
  EXPECT_NEAR(std::exp(-3.5 * 3.5 / 2.0), SprayFalloffFloor, 1e-6);
  PrepareAirbrushSprayTables(0.0f, 1.0f, kToolAirbrushId);
  EXPECT_EQ(0.0f, SprayFalloffTable[9999]);
}

TEST_F(Airbrush, TheSpatterProfileAndTheStampsFollowTheHardness) {
  for (float hardness : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(hardness);
    PrepareAirbrushSprayTables(hardness, 0.5f, kToolAirbrushId);
    const double f = 0.8 * hardness;
    // This table is indexed by plain distance, not by its square. Up to the reach the profile is
    // 1, then a Gaussian falls over what is left: at hardness 0.5 the reach is index 80, and index
    // 120 gives m = 3.5 * 40 / 120 and a profile near 0.51. As f stops at 0.8, the divisor below
    // stays above 0.
    const double reach = f * std::sqrt(39999.0);
    for (int32_t i : {0, 50, 120, 160, 199}) {
      const double m = 3.5 * (i - reach) / ((1.0 - f) * std::sqrt(39999.0));
      EXPECT_NEAR(i <= reach ? 1.0 : std::exp(-m * m / 2.0), SpatterProfileTable[i], 1e-6) << i;
    }
  }
  // Eight stamps of 18 x 18 whose fullest pixel is 65535; the hardness
  // steepens the rim about its middle, so a harder spray has more nearly
  // full pixels (the half-way level itself stays where it was).
  const auto fullPixels = [](float hardness) {
    PrepareAirbrushSprayTables(hardness, 0.5f, kToolAirbrushId);
    int32_t full = 0;
    for (CImage16& stamp : DropletStamps) {
      EXPECT_EQ(kDropletStampSide, stamp.GetWidth());
      EXPECT_EQ(kDropletStampSide, stamp.GetHeight());
      CImNav16 nav(&stamp);
      uint16_t largest = 0;
      for (int32_t y = 0; y < nav.GetHeight(); ++y)
        for (int32_t x = 0; x < nav.GetWidth(); ++x) {
          largest = std::max(largest, nav.GetRow(y)[x]);
          // 58982 is nine tenths of 65535, so a pixel counts as nearly full from 90 percent
          // coverage.
          if (nav.GetRow(y)[x] >= 58982) ++full;
        }
      EXPECT_EQ(65535, largest);
    }
    return full;
  };
  EXPECT_GT(fullPixels(1.0f), fullPixels(0.0f));
}

TEST_F(Airbrush, TablesAreDerivedOnlyWhenTheValuesInForceChange) {
  PrepareAirbrushSprayTables(0.25f, 0.25f, kToolAirbrushId);
  const float falloff = SprayFalloffTable[100];
  const float profile = SpatterProfileTable[150];
  // Marks left in the tables stay while the key matches...
  SprayFalloffTable[100] = -1.0f;
  // Neither formula can yield a negative number, so reading -1 back proves that the table was left
  // alone, and anything else that it was derived again.
  SpatterProfileTable[150] = -1.0f;
  PrepareAirbrushSprayTables(0.25f, 0.25f, kToolAirbrushId);
  EXPECT_EQ(-1.0f, SprayFalloffTable[100]);
  EXPECT_EQ(-1.0f, SpatterProfileTable[150]);
  // ...a new hardness derives the profile alone, a new spatter the falloff.
  PrepareAirbrushSprayTables(0.5f, 0.25f, kToolAirbrushId);
  EXPECT_EQ(-1.0f, SprayFalloffTable[100]);
  EXPECT_NE(-1.0f, SpatterProfileTable[150]);
  PrepareAirbrushSprayTables(0.25f, 0.25f, kToolAirbrushId);
  EXPECT_FLOAT_EQ(profile, SpatterProfileTable[150]);
  // Going to another spatter and back forces the falloff to be derived anew, which wipes the mark
  // at index 100. The value must then equal the one read before the mark was set.
  PrepareAirbrushSprayTables(0.25f, 0.5f, kToolAirbrushId);
  PrepareAirbrushSprayTables(0.25f, 0.25f, kToolAirbrushId);
  EXPECT_FLOAT_EQ(falloff, SprayFalloffTable[100]) << "derived again, by value";
  // Without spatter no droplet is sprayed: the hardness pressure moves at
  // every step leaves the stamps and the profile for a step with spatter.
  SpatterProfileTable[150] = -1.0f;
  for (float hardness : {0.1f, 0.2f, 0.3f}) PrepareAirbrushSprayTables(hardness, 0.0f, kToolAirbrushId);
  EXPECT_EQ(-1.0f, SpatterProfileTable[150]);
  // The hardness is the same 0.3 as in the last call without spatter. Had that call noted 0.3 as
  // done while the profile stayed old, the mark could survive this step and the droplets would
  // follow a stale hardness.
  PrepareAirbrushSprayTables(0.3f, 0.1f, kToolAirbrushId);
  EXPECT_NE(-1.0f, SpatterProfileTable[150]);
  EXPECT_FLOAT_EQ(0.3f, SprayTablesKey.hardness);
}

TEST_F(Airbrush, TheSprayFadesAlongTheStrokeAndNeverFallsBelowThreePixels) {
  CAirBrushNew tool;
  tool.Touch();
  tool.size = 0.2f;
  const StrokeSample full = At(0, 0, 1.0f);
  const float whole = 1.0f + 149.0f * 0.2f;
  struct Case {
    const char* name;
    float fade;
    float length;
    float pixels;
  };
  const float reach = (0.5f + 0.015f) * 0.2f * 4000.0f;  // 412 cells
  // With a size of 0.2 the whole spray is 30.8 pixels. The fade scales the size setting and not
  // the diameter, so halfway gives 1 + 149 * 0.1 = 15.9 rather than 15.4. Past the end the result
  // is 0, which the lower bound of 3 must not lift, or a faded stroke would go on painting.
  const Case cases[] = {
      {"no fade", 0.0f, 1e9f, whole},
      {"a fade not yet begun", 0.5f, 0.0f, whole},
      {"halfway", 0.5f, reach / 2.0f, 1.0f + 149.0f * 0.5f * 0.2f},
      {"past its end", 0.5f, reach, 0.0f},
      {"far past it", 0.5f, reach * 3.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tool.fadeLength = c.fade;
    tool.strokeLength = c.length;
    EXPECT_NEAR(c.pixels, tool.GetSizeInPixels(&full), 1e-3f);
  }
  // The smallest tool is 2.49 pixels: sprayed at 3, its size remembered.
  tool.fadeLength = 0.0f;
  // SetSize turns 0 into the smallest setting, 0.01, which a plain assignment to the field would
  // not do.
  tool.SetSize(0.0f);
  EXPECT_FLOAT_EQ(3.0f, tool.GetSizeInPixels(&full));
  // The size before the bound must survive, since the spray's strength is scaled by it: 2.49 / 3 =
  // 0.83, as the next test checks.
  EXPECT_FLOAT_EQ(1.0f + 149.0f * 0.01f, tool.lastSpraySize);
  // The default rows: pressure drives the strength, not the size.
  tool.size = 0.2f;
  const StrokeSample light = At(0, 0, 0.25f);
  // A quarter of the pressure still gives the full 30.8 pixels.
  EXPECT_FLOAT_EQ(whole, tool.GetSizeInPixels(&light));
}

TEST_F(Airbrush, TheCentreTakesTheWholeFalloffAndSmallSpraysAreWeaker) {
  struct Case {
    const char* name;
    float size;       // tool size
    float expectedScale;
  };
  // The second spray covers more cells than its size asks for, so its strength is cut to 0.83 to
  // make up for it.
  const Case cases[] = {{"30 pixels", (30.0f - 1.0f) / 149.0f, 1.0f},
                        {"2.49 pixels, sprayed at 3", 0.01f, (1.0f + 149.0f * 0.01f) / 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface(80, 60);
    CAirBrushNew tool;
    tool.Touch();
    tool.size = c.size;
    // The centre falls exactly on a cell, so that cell has distance 0 and reads entry 0 of the
    // falloff.
    Place(tool, 40.0f, 30.0f);
    ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
    // Full pressure through the gain row: strength 65535, scaled for a small
    // spray; the upright pen leans nowhere (bias 1/2).
    const float value = SprayFalloffTable[0] - SprayFalloffFloor;
    const auto amount = static_cast<uint32_t>(std::nearbyint(value * 65535.0f * c.expectedScale));
    // An untouched cell takes the amount as a share of its free coverage: for the large spray the
    // amount is 65392, and (65535 * 65392) >> 16 leaves 65391.
    EXPECT_EQ((65535u * amount) >> 16, Coverage(surface, 40, 30));
    // The corner is 50 cells from the centre, far outside either radius.
    EXPECT_EQ(0, Coverage(surface, 0, 0));
    EXPECT_EQ(1, surface.Map()->IsEmpty()) << "the cells wait for the stroke's end";
  }
}

TEST_F(Airbrush, SpatterOneLaysOnlyDropletsAndHardnessOneMakesThemFull) {
  Surface surface(120, 100);
  CAirBrushNew tool;
  Prepare(tool, 60.0f);
  // At spatter 1 the falloff is 0 throughout, so whatever coverage is found below comes from
  // droplets. Hardness 1 is needed too, since a softer droplet would leave partly covered cells.
  tool.spatterSetting = 1.0f;
  tool.hardnessSetting = 1.0f;
  Place(tool, 60.0f, 50.0f);
  ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
  int32_t covered = 0;
  for (uint16_t c : AllCoverage(surface)) {
    if (c == 0) continue;
    ++covered;
    EXPECT_EQ(65535, c) << "a hard droplet cell is full or untouched";
  }
  EXPECT_GT(covered, 20);
  // The bound is the square around the spray. A filled cloud would come near it, droplets must
  // stay under it.
  EXPECT_LT(covered, 60 * 60) << "droplets, not a cloud";

  // A soft spatter mixes droplets of partial coverage into the cloud.
  Surface soft(120, 100);
  CAirBrushNew mixed;
  Prepare(mixed, 60.0f);
  mixed.spatterSetting = 0.5f;
  Place(mixed, 60.0f, 50.0f);
  ASSERT_EQ(kResultHandled, SprayOnce(mixed, soft));
  EXPECT_GT(Coverage(soft, 60, 50), 0);
}

TEST_F(Airbrush, ATiltOfZeroOrBelowSpraysAsAnUprightPen) {
  std::vector<uint16_t> upright;
  // The footprint reaches back by r / sqrt(tilt), which is infinite for 0 and has no value below
  // it. Both must therefore read as 1, and the coverage must match the upright pen's cell for
  // cell.
  for (float tilt : {1.0f, 0.0f, -0.5f}) {
    SCOPED_TRACE(tilt);
    Surface surface(80, 80);
    CAirBrushNew tool;
    Prepare(tool, 40.0f);
    tool.currentState.point.azimuth = 0.3f;
    Place(tool, 40.0f, 40.0f, 1.0f, tilt);
    ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
    EXPECT_FLOAT_EQ(1.0f, tool.GetSampleTilt(&tool.currentState.point));
    const std::vector<uint16_t> cells = AllCoverage(surface);
    if (upright.empty())
      upright = cells;
    else
      EXPECT_EQ(upright, cells);
  }
  // A leaning pen stretches the cloud away from where it leans.
  Surface surface(80, 80);
  CAirBrushNew tool;
  Prepare(tool, 40.0f);
  Place(tool, 40.0f, 40.0f, 1.0f, 0.3f);
  ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
  EXPECT_NE(upright, AllCoverage(surface));
}

TEST_F(Airbrush, AStepOffTheCanvasPaintsNothingButTheStrokeGoesOn) {
  Surface surface(50, 50);
  CAirBrushNew tool;
  Prepare(tool, 20.0f);
  Place(tool, -200.0f, -200.0f);
  // The previous point lies 10 cells below the pen, so the step has a length to count although it
  // paints nothing.
  tool.previousMidpoint = Vec2{-200.0f, -190.0f};
  tool.canvas = &surface.canvas;
  // StrokeContinue is called directly here, so the hardness and spatter in force have to be set
  // first.
  tool.ApplyPressureModulation();
  Rect changed;
  ASSERT_EQ(kResultHandled, tool.StrokeContinue(&surface.target, &changed));
  EXPECT_TRUE(changed.IsEmpty());
  // Travel off the canvas counts toward the fade; otherwise a stroke that leaves and returns would
  // come back larger than its length allows.
  EXPECT_FLOAT_EQ(10.0f, tool.strokeLength);
  // The step has to give up before a transit tile is made.
  EXPECT_EQ(0, surface.Map()->IsTransitPresent());
}

TEST_F(Airbrush, AStrokeLaysTheCurrentColourAndIsTheSameInBandsAsInline) {
  // Holds the cells of the first, inline pass; the pass with 8 workers must reproduce them
  // exactly. With spatter on, this also demands the same droplets in both passes, and that no row
  // is sprayed twice or left out where bands meet.
  std::vector<uint64_t> inline_;
  for (int32_t workers : {1, 8}) {
    SCOPED_TRACE(workers);
    MultithreadingEnabled = workers > 1 ? 1 : 0;
    WorkerCount = workers;
    Surface surface(240, 160);
    CAirBrushNew tool;
    Prepare(tool, 80.0f);  // steps large enough to be split into bands
    tool.spatterSetting = 0.4f;
    tool.hardnessSetting = 0.6f;
    const dab_test::StrokeRun run = DrawStroke(tool, surface, Line(40, 60, 200, 100, 4.0f));
    ASSERT_EQ(kResultSuccess, run.result);
    EXPECT_EQ(0, surface.Map()->IsTransitPresent()) << "committed at pen up";
    // (120, 80) is the midpoint of the line. The cell checked further down, (120, 5), is over 70
    // cells from the line, well outside the radius of 40.
    const CPaintCell middle = surface.CellAt(120, 80);
    EXPECT_EQ(0xFFCC331Au, middle.colour) << "full coverage on the line lays the colour whole";
    EXPECT_EQ(0u, surface.CellAt(120, 5).colour);
    EXPECT_FALSE(run.changed.IsEmpty());
    if (workers == 1)
      inline_ = surface.Cells();
    else
      EXPECT_EQ(inline_, surface.Cells());
  }
}

// Where the spray thins out over a transparent layer it lays the colour
// fainter, not darker: the cells under the soft edge keep the paint's own
// colour and take the coverage as their alpha. Over opaque paint the spray
// mixes as before.
TEST_F(Airbrush, TheSoftEdgeOverTransparentCellsFadesByAlphaNotThroughBlack) {
  Surface surface(240, 160);
  // The opaque row is 20 cells below the stroke and the radius is 25, so the soft edge touches it
  // without covering it fully. The loop below stops at row 119 to keep it apart from the
  // transparent cells.
  surface.Fill(Rect{0, 120, 240, 121}, 0xFF2040C0u);
  CAirBrushNew tool;
  Prepare(tool, 50.0f);
  const dab_test::StrokeRun run = DrawStroke(tool, surface, Line(40, 100, 200, 100, 4.0f));
  ASSERT_EQ(kResultSuccess, run.result);
  int32_t faint = 0;
  for (int32_t y = 70; y < 120; ++y) {
    const CPaintCell cell = surface.CellAt(120, y);
    // Rows the spray did not reach are still 0 and have no paint colour to compare.
    if (cell.colour == 0u) continue;
    SCOPED_TRACE(y);
    // The alpha is masked off: even the faintest cell must carry the exact paint colour, since a
    // mix with the transparent cell's zero channels would darken it.
    EXPECT_EQ(0x00CC331Au, cell.colour & 0x00FFFFFFu);
    faint += (cell.colour >> 24) < 255u ? 1 : 0;
  }
  EXPECT_GT(faint, 4) << "the edge fades by its alpha";
  // The opaque row the spray's edge reaches is mixed toward the paint and stays opaque.
  const uint32_t under = surface.CellAt(120, 120).colour;
  EXPECT_EQ(0xFFu, under >> 24);
  // The paint is CC 33 1A over 20 40 C0, so mixing toward it must raise the red and lower the
  // blue.
  EXPECT_GT((under >> 16) & 0xFFu, 0x20u);
  EXPECT_LT(under & 0xFFu, 0xC0u);
}

// With the layer's transparency preserved a translucent cell keeps its alpha
// and its colour moves toward the paint as an opaque cell's of the same
// colour does: by the coverage alone.
TEST_F(Airbrush, OverPreservedTransparencyTheColourMovesByTheCoverageAlone) {
  // Index 0 collects the column over opaque cells, index 1 the one over translucent cells with
  // transparency preserved. Both start from the same red, green and blue.
  std::vector<uint32_t> colours[2];
  for (const int32_t translucent : {0, 1}) {
    Surface surface(240, 160);
    surface.Fill(Rect{0, 60, 240, 140}, translucent != 0 ? 0x802040C0u : 0xFF2040C0u);
    surface.layer->preserveTransparency = translucent;
    CAirBrushNew tool;
    Prepare(tool, 50.0f);
    ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(40, 100, 200, 100, 4.0f)).result);
    for (int32_t y = 70; y < 130; ++y) {
      const uint32_t colour = surface.CellAt(120, y).colour;
      if (translucent != 0) {
        EXPECT_EQ(0x80u, colour >> 24) << y;
      }
      colours[translucent].push_back(colour & 0x00FFFFFFu);
    }
  }
  EXPECT_EQ(colours[0], colours[1]);
  // The first sample, row 70, is 30 cells from the line and outside the radius of 25; the middle
  // one is row 100, on the line. If they were equal nothing had been sprayed, and the match above
  // would prove nothing.
  EXPECT_NE(colours[0].front(), colours[0][colours[0].size() / 2]) << "the spray reaches the cells";
}

TEST_F(Airbrush, PressureModulatesHardnessAndSpatterAndTheSpacingFollows) {
  CAirBrushNew tool;
  tool.Touch();
  tool.hardnessSetting = 0.8f;
  tool.spatterSetting = 0.6f;
  tool.currentState.point.pressure = 0.5f;
  tool.ApplyPressureModulation();
  EXPECT_FLOAT_EQ(0.8f, tool.hardness) << "an amount of 0 leaves the setting";
  // At pressure 0.5 an amount of 1 halves the hardness, 0.8 to 0.4. The spatter's amount of -0.5
  // takes off only a quarter, 0.6 to 0.45.
  tool.EditModulationEntry(kModulationPressure, kPropertyHardness, 1.0f);
  tool.EditModulationEntry(kModulationPressure, kPropertyAirbrushSpatter, -0.5f);
  tool.ApplyPressureModulation();
  EXPECT_FLOAT_EQ(0.4f, tool.hardness);
  EXPECT_FLOAT_EQ(0.6f * 0.75f, tool.spatter);
  tool.spatterSetting = 0.003f;
  // 0.003 is under 1/255, about 0.0039, even before pressure lowers it, so the spatter in force
  // becomes exactly 0 and not merely small.
  tool.ApplyPressureModulation();
  EXPECT_EQ(0.0f, tool.spatter) << "below 1/255 no droplet is sprayed";

  // The values in force are set by hand because the spacing goes by them and not by the settings.
  // A size of 64 then gives 1 + 64 / 16 = 5 for the soft spray.
  tool.hardness = 1.0f;
  tool.spatter = 0.0f;
  EXPECT_FLOAT_EQ(1.0f, tool.GetDabSpacing(64.0f)) << "hard without spatter: every cell";
  tool.hardness = 0.0f;
  EXPECT_FLOAT_EQ(5.0f, tool.GetDabSpacing(64.0f));
}

TEST_F(Airbrush, AGainAmountOfZeroTakesTheStrengthFromThePressureCurve) {
  for (float input : {0.2f, 0.9f}) {
    SCOPED_TRACE(input);
    SetBiasCurveInput(input);
    Surface surface(60, 60);
    CAirBrushNew tool;
    Prepare(tool, 30.0f);
    tool.EditModulationEntry(kModulationPressure, kPropertyPressure, 0.0f);
    // The pen's own pressure is a light 0.1. It must not show in the result, which has to follow
    // the curve's input alone.
    Place(tool, 30.0f, 30.0f, 0.1f);
    ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
    const float l = BiasCurve();
    // The two pieces meet at 0.65 when the curve gives 0.5, and the upper one ends at 1. The
    // strength goes by the square: h = 0.65 gives 66000 * 0.4225 = 27885, and the cap of 65535
    // takes hold just below h = 1.
    const float h = l < 0.5f ? 1.2f * l + 0.05f : std::min(1.0f, 0.35f * (2.0f * l - 1.0f) + 0.65f);
    const float strength = std::min(66000.0f * h * h, 65535.0f);
    const auto amount =
        static_cast<uint32_t>(std::nearbyint((SprayFalloffTable[0] - SprayFalloffFloor) * strength));
    EXPECT_EQ((65535u * amount) >> 16, Coverage(surface, 30, 30));
  }
  // The curve's input is not part of the tool, so it is put back for the tests that follow.
  SetBiasCurveInput(0.5f);
}

TEST_F(Airbrush, ItsPropertiesAndTheInvertedBuildUpSwitch) {
  CAirBrushNew tool;
  tool.Touch();
  ToolPropertyList list;
  ASSERT_EQ(kResultSuccess, tool.ListProperties(&list));
  std::vector<uint32_t> ids;
  // The ids are copied out because the entries go when the list is freed below.
  for (int32_t i = 0; i < list.count; ++i) ids.push_back(list.data[i]->id);
  const std::vector<uint32_t> expected = {
      kPropertyBlendMode,         kPropertyBlendOpacity,       kPropertySeparator, kPropertyPressure,
      kPropertySeparator,         kPropertyAirbrushForcedTilt, kPropertyAirbrushFadeLength,
      kPropertySeparator,         kPropertyHardness,           kPropertyAirbrushSpatter,
      kPropertySeparator,         kPropertyAirbrushBuildUp,    kPropertyToolSize};
  EXPECT_EQ(expected, ids);
  EXPECT_EQ(23, list.data[0]->count);
  FreeToolProperties(&list);

  EXPECT_EQ(1.0f, tool.GetProperty(kPropertyAirbrushBuildUp));
  tool.SetProperty(kPropertyAirbrushBuildUp, 0.5f);
  EXPECT_EQ(1, tool.IsBuildUpOff()) << "only exactly 1.0 keeps build-up on";
  tool.SetProperty(kPropertyAirbrushBuildUp, 1.0f);
  EXPECT_EQ(0, tool.IsBuildUpOff());
  // An id the tool does not know is ignored when set and reads as 0.
  tool.SetProperty(0x12345678, 3.0f);
  EXPECT_EQ(0.0f, tool.GetProperty(0x12345678));
}

TEST_F(Airbrush, SettingsBlocksOfThreeFiveAndSevenValues) {
  CAirBrushNew written;
  written.forcedTilt = 0.3f;
  written.fadeLength = 0.4f;
  written.buildUpOff = 1;
  written.blendMode = 12;
  written.blendOpacity = 0.7f;
  written.hardnessSetting = 0.8f;
  written.spatterSetting = 0.2f;
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, written.WriteToolSettings(&stream));
  // Seven values of 4 bytes: forced tilt, fade length, build-up switch, blend mode, blend opacity,
  // hardness and spatter.
  ASSERT_EQ(28, stream.GetLength());
  struct Case {
    int64_t length;
    int32_t mode;
    float opacity;
    float hardness;
  };
  // A block of 12 bytes holds the first three values, 20 adds the blend mode and opacity, 28 the
  // hardness and spatter. What a shorter block lacks must keep the tool's current value, here mode
  // 5, opacity 0.9 and hardness 0.1.
  for (const Case& c : {Case{12, 5, 0.9f, 0.1f}, Case{20, 12, 0.7f, 0.1f}, Case{28, 12, 0.7f, 0.8f}}) {
    SCOPED_TRACE(c.length);
    CAirBrushNew read;
    read.blendMode = 5;
    read.blendOpacity = 0.9f;
    read.hardnessSetting = 0.1f;
    ASSERT_EQ(kResultSuccess, stream.Seek(0));
    ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, c.length));
    EXPECT_FLOAT_EQ(0.3f, read.forcedTilt);
    EXPECT_FLOAT_EQ(0.4f, read.fadeLength);
    EXPECT_EQ(1, read.buildUpOff);
    EXPECT_EQ(c.mode, read.blendMode);
    EXPECT_FLOAT_EQ(c.opacity, read.blendOpacity);
    EXPECT_FLOAT_EQ(c.hardness, read.hardnessSetting);
    // Reading has to stop at the given length even though the stream holds more, or whatever
    // follows the block would be read from the wrong place.
    EXPECT_EQ(c.length, stream.GetPosition());
  }
  // Out of range: floats clamped, the word a switch, an unknown mode normal.
  vCMemFile odd;
  // The 2 must come back as a forced tilt of 1 and the -1 as a fade length of 0. The NaN written
  // for the opacity must end as 0, which a plain min and max need not ensure.
  for (float f : {2.0f, -1.0f}) odd.WriteFloat(f);
  odd.WriteInt32(9);
  odd.WriteUInt32(40);
  odd.WriteFloat(std::nanf(""));
  odd.Seek(0);
  CAirBrushNew read;
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&odd, 20));
  EXPECT_FLOAT_EQ(1.0f, read.forcedTilt);
  EXPECT_FLOAT_EQ(0.0f, read.fadeLength);
  EXPECT_EQ(1, read.buildUpOff);
  EXPECT_EQ(0, read.blendMode);
  EXPECT_FLOAT_EQ(0.0f, read.blendOpacity);
  // A block the stream cuts short fails.
  odd.Seek(16);
  // From offset 16 of this 20-byte stream 4 bytes remain where 28 are asked for.
  EXPECT_NE(kResultSuccess, read.ReadToolSettings(&odd, 28));
}

TEST_F(Airbrush, ARowsReachHoldsEveryCellOfTheTiltedFootprint) {
  // Against the cells' own test, over turns, tilts, radii and rows.
  int32_t rows = 0;
  for (float angle : {0.0f, 0.7f, 1.5708f, 2.9f, 4.4f})
    for (float t : {1.0f, 0.6f, 0.2f, 0.04f})
      for (float r : {1.5f, 10.0f, 75.0f}) {
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        // Scales cells to the tables' units, so that a distance of r has the square 39999, the
        // last index.
        const float k = std::sqrt(39999.0f) / r;
        const Vec2 centre{50.3f, 40.7f};
        const Rect area = SprayFootprint(centre, r, s, c, t);
        for (int32_t y = area.top; y < area.bottom; ++y) {
          const float v = (centre.y - static_cast<float>(y)) * k;
          int32_t from = 0;
          int32_t to = 0;
          SprayRowReach(v, k, centre.x, s, c, t, 39999.5f, area.left, area.right, &from, &to);
          for (int32_t x = area.left; x < area.right; ++x) {
            const float u = (centre.x - static_cast<float>(x)) * k;
            const float along = u * s + v * c;
            const float across = u * c - v * s;
            // Lowering the tilt shrinks the lengthwise term and so lengthens the footprint: at
            // 0.04 it reaches 5 radii. The check is one-sided, since a reach may hold columns too
            // many but must not drop one that would be painted.
            if (along * along * t + across * across < 39999.5f) {
              ASSERT_GE(x, from) << angle << " " << t << " " << r << " row " << y;
              ASSERT_LT(x, to) << angle << " " << t << " " << r << " row " << y;
            }
          }
          ++rows;
        }
      }
  // Guards against passing with empty footprints, where the loops would compare nothing.
  EXPECT_GT(rows, 1000);
}

}  // namespace
