// The gloop pen: its flow, its blend words handed to the stroke buffer, the
// coverage with its threshold, the grain, small dabs and the upright pen,
// the bands, its properties and settings block.
#include "app/tools/painting/gloop/gloop_pen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/canvas/soft_falloff_table.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "app/tools/painting/airbrush/spray_test_support.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"

namespace {

using dab_test::Surface;
using spray_test::AllCoverage;
using spray_test::Coverage;
using spray_test::Place;
using spray_test::SprayOnce;

// Runs the tests without worker threads unless one asks for them. Both threading settings are
// global, so TearDown puts them back; otherwise a test that raised them would affect the ones
// after it.
struct Gloop : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    MultithreadingEnabled = 0;
  }
  void TearDown() override {
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    ToolFixture::TearDown();
  }
};

TEST_F(Gloop, TheFlowFollowsThePressureRowOrTheSecondParameter) {
  struct Case {
    const char* what;
    bool row;       // the pressure row keeps its entry
    float amount;
    float second;
    float pressure;
    float flow;
  };
  // Traced through the code: amount 0 gives 0.3 x 0 + 1 = 1, and easing leaves it at 1. Amounts 1
  // and -1 both give 0.5 at half pressure, eased to 0.75. Without an entry the parameter 0.5 takes
  // the same path, and the pressure of 0.9 plays no part.
  const Case cases[] = {
      {"amount 0: full whatever the parameter", true, 0.0f, 0.1f, 0.3f, 1.0f},
      {"amount 1 at half pressure", true, 1.0f, 0.9f, 0.5f, 0.75f},
      {"amount -1 at half pressure", true, -1.0f, 0.9f, 0.5f, 0.75f},
      {"no entry: the parameter, eased", false, 0.0f, 0.5f, 0.9f, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGloopPen tool;
    tool.Touch();
    if (c.row) {
      tool.EditModulationEntry(kModulationPressure, kPropertyPressure, c.amount);
    } else {
      // Replaces the row by one without a pressure entry, which is not the same as an amount of 0:
      // here the flow has to come from secondParameter.
      const ModulationEntry sizeOnly[] = {{kPropertyToolSize, 0.0f}};
      ASSERT_EQ(kResultSuccess, tool.AssignModulationRow(kModulationPressure, sizeOnly, 1));
    }
    tool.secondParameter = c.second;
    // Both samples are set because the flow uses the mean of the two pressures.
    tool.previousState.point.pressure = tool.currentState.point.pressure = c.pressure;
    tool.ApplyPressureModulation();
    EXPECT_FLOAT_EQ(c.flow, tool.flow);
  }
}

TEST_F(Gloop, ItsBlendWordsGoToTheStrokeBufferAndSurviveAReset) {
  CGloopPen tool;
  tool.Touch();
  // Run on a new tool and again after the reset, so both paths must give the same mode and words.
  const auto check = [&tool] {
    EXPECT_EQ(27, tool.blendMode);
    EXPECT_EQ(1, tool.blendParameters[0]);
    const float expected[] = {0.5f, 0.08f, 0.265f, 0.249f, 0.84f};
    for (int32_t i = 1; i < 6; ++i) EXPECT_FLOAT_EQ(expected[i - 1], tool.GetBlendFloat(i)) << i;
  };
  check();
  // Moves the mode and one word off their defaults, so that the reset has something to undo.
  tool.blendMode = 3;
  tool.SetProperty(kPropertyGloopFall, 0.4f);
  tool.ResetDefaults();
  check();

  Surface surface(40, 40);
  // One word is changed before the pen goes down. The curve on the map must then show 0.2 for the
  // rise beside the default threshold and floor, which proves that the words are handed over and
  // not constants.
  tool.SetProperty(kPropertyGloopRise, 0.2f);
  StrokeSample s = dab_test::At(20.0f, 20.0f);
  ASSERT_EQ(kResultSuccess, tool.PenDown(&surface.canvas, &surface.target, &s));
  CPaintCellMap* map = surface.Map();
  EXPECT_EQ(1, map->IsTransitCurveOn());
  EXPECT_FLOAT_EQ(0.5f, map->GetTransitCurve().threshold);
  EXPECT_FLOAT_EQ(0.2f, map->GetTransitCurve().riseFraction);
  EXPECT_FLOAT_EQ(0.84f, map->GetTransitCurve().floorLevel);
  ASSERT_EQ(kResultSuccess, tool.PenUp(&surface.canvas, &surface.target, &s));
}

TEST_F(Gloop, CoverageUnderTheThresholdIsWrittenButMarksNothing) {
  Surface surface(80, 60);
  CGloopPen tool;
  tool.Touch();
  tool.size = 0.2f;
  // At full pressure an amount of 0.1 gives a flow of 0.1, eased to 0.19, so the strength is about
  // 3800, far under the threshold of 32768.
  tool.EditModulationEntry(kModulationPressure, kPropertyPressure, 0.1f);  // a weak flow
  Place(tool, 40.0f, 30.0f, 1.0f);
  // Clears what was marked before, so the check below sees this step alone.
  surface.canvas.ResetDirtySpans();
  ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
  const uint16_t weak = Coverage(surface, 40, 30);
  EXPECT_GT(weak, 0);
  EXPECT_LT(weak, 32768);
  // A first dirty row greater than the last one means that no row is marked.
  EXPECT_GT(surface.canvas.dirtyRowMin, surface.canvas.dirtyRowMax) << "nothing shows yet";

  tool.EditModulationEntry(kModulationPressure, kPropertyPressure, 1.0f);
  // Four dabs at full flow on top of the weak one, since a single one adds only about 20000.
  for (int32_t i = 0; i < 4; ++i) ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
  EXPECT_GE(Coverage(surface, 40, 30), 32768);
  EXPECT_LE(surface.canvas.dirtyRowMin, 30);
  EXPECT_GE(surface.canvas.dirtyRowMax, 30);
}

TEST_F(Gloop, TheCentreIsFullStrengthAnUprightPenIsTiltOneAndSmallDabsAreWeaker) {
  struct Case {
    const char* what;
    float size;
    float tilt;
    float scale;
  };
  // The last case has a size of 1 + 149 x 0.01 = 2.49, which is drawn at 3 pixels with 0.83 of the
  // strength.
  const Case cases[] = {
      {"tilt 1", 0.2f, 1.0f, 1.0f},
      {"tilt 0 reads as 1", 0.2f, 0.0f, 1.0f},
      {"a dab of 2.49 pixels at 3", 0.01f, 1.0f, (1.0f + 149.0f * 0.01f) / 3.0f},
  };
  std::vector<uint16_t> upright;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface surface(60, 60);
    CGloopPen tool;
    tool.Touch();
    tool.size = c.size;
    Place(tool, 30.0f, 30.0f, 1.0f, c.tilt);
    ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
    // Flow 1: strength 20000 at the centre, scaled for a small dab.
    const auto amount = static_cast<uint32_t>(std::nearbyint(SoftFalloffTable[0] * 20000.0f * c.scale));
    // The first dab on an empty cell fills a share of the whole range: an amount of 20000 gives
    // 65535 x 20000 / 65536, cut to 19999.
    EXPECT_EQ((65535u * amount) >> 16, Coverage(surface, 30, 30));
    // Dabs of the same size can be compared over the whole surface. The first stores the
    // reference, and the one with a tilt of 0 must match it.
    if (c.size == 0.2f) {
      if (upright.empty())
        upright = AllCoverage(surface);
      else
        EXPECT_EQ(upright, AllCoverage(surface));
    }
  }
  // Nearly flat, the bias at the centre is taken as its limit.
  Surface surface(60, 60);
  CGloopPen tool;
  tool.Touch();
  tool.size = 0.2f;
  // A tilt this small brings the bias at the centre down to about 5e-13, and the centre cell must
  // still receive coverage.
  Place(tool, 30.0f, 30.0f, 1.0f, 1e-6f);
  ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
  EXPECT_GT(Coverage(surface, 30, 30), 0);
}

TEST_F(Gloop, TheGrainSettlesTheGloopAndADepthOfZeroSkipsIt) {
  Surface flat(60, 60);
  Surface grained(60, 60);
  // The grain depth is the one difference between the two surfaces, so a difference in coverage
  // can come from nothing else.
  grained.target.grainDepth = 512;
  std::vector<uint16_t> cells[2];
  for (int32_t k = 0; k < 2; ++k) {
    Surface& surface = k == 0 ? flat : grained;
    CGloopPen tool;
    tool.Touch();
    tool.size = 0.3f;
    Place(tool, 30.0f, 30.0f);
    ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
    cells[k] = AllCoverage(surface);
    if (k == 0) {
      EXPECT_EQ(0, tool.currentState.grainMinimum);
      EXPECT_EQ(0, tool.currentState.grainMaximum) << "no grain range measured";
    } else {
      // A real range must have been measured, or the grain would have no proper middle to settle
      // around.
      EXPECT_GT(tool.currentState.grainMaximum, tool.currentState.grainMinimum);
    }
  }
  EXPECT_NE(cells[0], cells[1]);
}

TEST_F(Gloop, AStrokeIsTheSameInBandsAsInline) {
  std::vector<uint16_t> inline_;
  // One worker runs the rows inline and stores the reference; eight workers must then give the
  // same coverage in every cell.
  for (int32_t workers : {1, 8}) {
    SCOPED_TRACE(workers);
    MultithreadingEnabled = workers > 1 ? 1 : 0;
    WorkerCount = workers;
    Surface surface(160, 120);
    // The grain is on so that the range measured in bands is tested too, and the negative depth
    // covers the other sign.
    surface.target.grainDepth = -300;
    CGloopPen tool;
    tool.Touch();
    tool.size = 0.4f;
    tool.canvas = &surface.canvas;
    std::vector<StrokeSample> samples = dab_test::Line(30, 50, 130, 70, 4.0f);
    StrokeSample s = samples.front();
    // Goes through the pen calls, not a single sprayed step, so the spacing and the state carried
    // from dab to dab are part of the comparison.
    ASSERT_EQ(kResultSuccess, tool.PenDown(&surface.canvas, &surface.target, &s));
    for (size_t i = 1; i < samples.size(); ++i) {
      s = samples[i];
      ASSERT_EQ(kResultSuccess, tool.PenMove(&surface.canvas, &surface.target, &s, 0));
    }
    // The coverage before the stroke's end lays it.
    const std::vector<uint16_t> cells = AllCoverage(surface);
    // The middle of the line from (30, 50) to (130, 70). It makes sure that two empty surfaces
    // can't pass as equal.
    EXPECT_GT(Coverage(surface, 80, 60), 0);
    if (workers == 1)
      inline_ = cells;
    else
      EXPECT_EQ(inline_, cells);
    ASSERT_EQ(kResultSuccess, tool.PenUp(&surface.canvas, &surface.target, &s));
  }
}

TEST_F(Gloop, PropertiesAndTheSettingsBlock) {
  CGloopPen tool;
  tool.Touch();
  // The blend mode comes first although it is not in the pen's own table; the shared helper that
  // builds the list adds it.
  const std::vector<uint32_t> expected = {
      kPropertyBlendMode, kPropertyBlendOpacity,  kPropertySeparator, kPropertyPressure,
      kPropertySeparator, kPropertyGloopRise,     kPropertyGloopPlateau, kPropertyGloopFall,
      kPropertySeparator, kPropertyGloopFloor,    kPropertyToolSize};
  EXPECT_EQ(expected, tool_test::ListedPropertyIds(tool));
  tool.SetProperty(kPropertyGloopFloor, 0.6f);
  EXPECT_FLOAT_EQ(0.6f, tool.GetProperty(kPropertyGloopFloor));
  // An id the pen does not know reads as 0.
  EXPECT_FLOAT_EQ(0.0f, tool.GetProperty(0xB2D05E4C));

  tool.blendOpacity = 0.7f;
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, tool.WriteToolSettings(&stream));
  ASSERT_EQ(28, stream.GetLength()) << "the mode, the opacity and five floats";
  stream.Seek(0);
  CGloopPen read;
  // Turns the switch off before the read, as a new tool has it at 1 and would hide a read that set
  // it. The bits of 0.0 are the integer 0.
  read.SetBlendFloat(0, 0.0f);
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, 28));
  EXPECT_EQ(27, read.blendMode);
  EXPECT_FLOAT_EQ(0.7f, read.blendOpacity);
  EXPECT_FLOAT_EQ(0.6f, read.GetBlendFloat(5));
  EXPECT_EQ(0, read.blendParameters[0]) << "the switch is not stored";

  // Holds the mode, the opacity and two of the five floats, so the read fails at word 3. What came
  // before is kept: mode 99 becomes 27, -2 is raised to 0, 3 is lowered to 1 and 0.1 stays.
  vCMemFile odd;
  odd.WriteUInt32(99);
  odd.WriteFloat(-2.0f);
  for (float f : {3.0f, 0.1f}) odd.WriteFloat(f);
  odd.Seek(0);
  ASSERT_NE(kResultSuccess, read.ReadToolSettings(&odd, 28)) << "the block ends early";
  EXPECT_EQ(27, read.blendMode) << "an unknown mode reads as gloop";
  EXPECT_FLOAT_EQ(0.0f, read.blendOpacity);
  EXPECT_FLOAT_EQ(1.0f, read.GetBlendFloat(1));
  EXPECT_FLOAT_EQ(0.1f, read.GetBlendFloat(2));
}

}  // namespace
