// The crayon on real paint cells: pressure and softness limits, flat paper,
// the clean stick, deposits inside the stroke and the same inline and in
// bands, its properties and settings block.
#include "app/tools/painting/crayon/crayon_new.h"

#include <gtest/gtest.h>

#include <vector>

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

// Checks the crayon at two levels: single calls of PaintDab and PathDab on hand-made state, and
// whole strokes on a painted surface. Ready prepares the first kind by setting both ends of a
// segment alike, so the result does not depend on the place along it. The stroke tests compare
// finished surfaces or bristle colours between runs that differ in one respect, such as worker
// count or clean stick. Threading switches and the current colour are shared state, which SetUp
// sets before each test and TearDown partly restores.
struct Crayon : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    // Painting stays inline unless a test turns the workers on itself.
    MultithreadingEnabled = 0;
    backbone.colour.red = 0.8f;
    backbone.colour.green = 0.3f;
    backbone.colour.blue = 0.1f;
  }
  void TearDown() override {
    // These outlive the fixture, so a test that changed them would otherwise affect the next one.
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    ToolFixture::TearDown();
  }
  // A crayon ready to paint one cell at the pressure, its head loaded.
  static void Ready(CCrayonNew& crayon, float pressure) {
    crayon.Touch();
    crayon.currentState.point.pressure = pressure;
    crayon.previousState.point.pressure = pressure;
    // Has to follow the pressures, since it derives softness, wedge and profile from them.
    crayon.ApplyPressureModulation();
    for (BrushHeadEntry& entry : crayon.currentState.brushHead) entry.colour = 0xFFC04010u;
    // Equal opaque heads at both ends leave the alpha limits to pressure and softness alone.
    std::copy(std::begin(crayon.currentState.brushHead), std::end(crayon.currentState.brushHead),
              crayon.previousState.brushHead);
    crayon.SegmentKind = kSegmentMiddle;
  }
};

// At full pressure on flat paper the raw amount is far over the limit: with softness 0 and e =
// 0.9025, s is 0.4 and z is 1.17, so 230 x 1.17 / 0.4 is about 674 and the cap of 230 decides. At
// no pressure v is 0; with softness 1 s is 0 as well, which exercises the guard before the
// division.
TEST_F(Crayon, PressureAndSoftnessBoundTheDeposit) {
  const Vec2 middle{0.5f, 0.5f};
  const struct {
    const char* name;
    float pressure;
    float softness;
    uint32_t alpha;
  } cases[] = {
      {"no pressure, nothing", 0.0f, 0.5f, 0},
      {"no pressure at softness 1 (S = 0)", 0.0f, 1.0f, 0},
      {"softness 0 caps at 230", 1.0f, 0.0f, 230},
      {"softness 1 caps at 255", 1.0f, 1.0f, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCrayonNew crayon;
    crayon.softnessSetting = c.softness;
    Ready(crayon, c.pressure);
    CPaintCell cell{};
    // A flat paper (lowest = highest grain) still takes colour.
    crayon.PaintDab(&cell, 0, &middle, 20.0f, 256);
    EXPECT_EQ(c.alpha, cell.colour >> 24);
  }
  // The pick-up's refill never falls below 3 at no pressure.
  CCrayonNew crayon;
  Ready(crayon, 0.0f);
  BrushHeadEntry entry;
  entry.colour = 0xFF0000FFu;
  // The cell must exist, because a null sample returns before the refill. Its colour is 0, so with
  // no alpha to pick up a change can only come from the refill.
  CPaintCell sampled{};
  crayon.PathDab(&sampled, &entry, 60);
  EXPECT_NE(0xFF0000FFu, entry.colour) << "a refill of (3 + 1) / 256 of the colour";
}

TEST_F(Crayon, DepositsStayInTheStrokeAndAreTheSameInlineAndInBands) {
  // Each run starts from a new surface and a new crayon, so no bristle colour, paint or stroke
  // count carries over into the comparison.
  const auto paint = [&](int32_t multithreading, int32_t workers, int32_t clean, float texture) {
    MultithreadingEnabled = multithreading;
    WorkerCount = workers;
    Surface surface(220, 140);
    surface.Fill(Rect{0, 0, 220, 140}, 0xFFF8F8F8u, 500);
    CCrayonNew crayon;
    crayon.Touch();
    crayon.size = 0.4f;  // 2.5 + 72.5 x 0.4 x 0.8 = 25.7 cells at full pressure
    crayon.cleanStick = clean;
    crayon.texture = texture;
    std::vector<StrokeSample> stroke = Line(30, 40, 190, 100, 4);
    for (size_t i = 0; i < stroke.size(); ++i) {
      // Two tilts of 0.4 sum to less than 1, so the wedge takes the full value of the tilt row.
      stroke[i].tilt = 0.4f;  // a wedge
      stroke[i].azimuth = 0.1f;
    }
    EXPECT_EQ(kResultSuccess, DrawStroke(crayon, surface, stroke).result);
    // Nothing outside the stroke's reach: its half width and caps.
    for (int32_t y = 0; y < 140; ++y)
      for (int32_t x = 0; x < 220; ++x)
        if (x < 30 - 40 || x > 190 + 40 || y < 40 - 40 || y > 100 + 40) {
          const CPaintCell cell = surface.CellAt(x, y);
          EXPECT_EQ(0xFFF8F8F8u, cell.colour);
        }
    return surface.Cells();
  };
  for (int32_t k = 0; k < 4; ++k) {
    // The two low bits of k run through the four pairs of clean stick and texture; k = 3 is a
    // clean stick with texture 0.7.
    const int32_t clean = k & 1;
    const float texture = (k & 2) != 0 ? 0.7f : 0.0f;
    SCOPED_TRACE(k);
    const std::vector<uint64_t> alone = paint(0, 1, clean, texture);
    int32_t painted = 0;
    // The low 32 bits of a packed cell are its colour.
    for (uint64_t cell : alone) painted += static_cast<uint32_t>(cell) != 0xFFF8F8F8u ? 1 : 0;
    // Without this the comparisons below could pass on two blank surfaces.
    EXPECT_GT(painted, 1000);
    // Whole cells are compared, so the scatter of the clean stick has to match along with the
    // colour, whichever worker paints a cell.
    EXPECT_TRUE(alone == paint(1, 4, clean, texture));
    EXPECT_TRUE(alone == paint(1, 2, clean, texture));
  }
}

TEST_F(Crayon, ACleanStickKeepsItsHeadAndScattersItsDeposit) {
  Surface surface(200, 100);
  surface.Fill(Rect{0, 0, 200, 100}, 0xFF2040E0u, 200);
  CCrayonNew crayon;
  crayon.Touch();
  crayon.size = 0.3f;
  crayon.cleanStick = 1;
  StrokeSample s = At(30, 50);
  ASSERT_EQ(kResultSuccess, crayon.PenDown(&surface.canvas, &surface.target, &s));
  // Copied after PenDown, when the head has taken the stick's colour; index 60 is the middle
  // bristle, where the refill is strongest.
  const BrushHeadEntry loaded = crayon.currentState.brushHead[60];
  for (const StrokeSample& sample : Line(34, 50, 170, 50, 4)) {
    // The pen calls take a pointer to a sample that is not const, so they get a copy.
    s = sample;
    ASSERT_EQ(kResultSuccess, crayon.PenMove(&surface.canvas, &surface.target, &s, 0));
  }
  EXPECT_EQ(loaded.colour, crayon.currentState.brushHead[60].colour) << "nothing picked up";
  ASSERT_EQ(kResultSuccess, crayon.PenUp(&surface.canvas, &surface.target, &s));
  // The value bytes of the painted cells scatter.
  std::vector<int32_t> seen(256, 0);
  // The row runs along the stroke's centre line and stays 20 cells clear of both its ends.
  for (int32_t x = 50; x < 150; ++x) seen[surface.CellAt(x, 50).GetGlossValue()] = 1;
  int32_t distinct = 0;
  for (int32_t v : seen) distinct += v;
  // Surface and stroke are uniform along this row, so a wide spread of values points to the hash.
  EXPECT_GT(distinct, 5);

  // Without the clean stick the head takes on the blue it passes over.
  CCrayonNew dirty;
  dirty.Touch();
  dirty.size = 0.3f;
  Surface again(200, 100);
  again.Fill(Rect{0, 0, 200, 100}, 0xFF2040E0u, 200);
  s = At(30, 50);
  ASSERT_EQ(kResultSuccess, dirty.PenDown(&again.canvas, &again.target, &s));
  // The low byte is blue. The stick has little of it (0.1) and the surface 224, so picking up
  // colour must raise it.
  const uint32_t before = dirty.currentState.brushHead[60].colour;
  for (const StrokeSample& sample : Line(34, 50, 170, 50, 4)) {
    s = sample;
    ASSERT_EQ(kResultSuccess, dirty.PenMove(&again.canvas, &again.target, &s, 0));
  }
  EXPECT_GT(dirty.currentState.brushHead[60].colour & 0xFF, before & 0xFF);
  ASSERT_EQ(kResultSuccess, dirty.PenUp(&again.canvas, &again.target, &s));
}

TEST_F(Crayon, ItListsSetsAndAnswersItsPropertiesAndKeepsItsSettings) {
  CCrayonNew crayon;
  ToolPropertyList list;
  ASSERT_EQ(kResultSuccess, crayon.ListProperties(&list));
  // Written as numbers for the most part, so renumbering a property or a kind fails here. The
  // order matters as well, since the list is compared by index.
  const uint32_t ids[] = {4903, 0xB2D05E34, 0xB2D05E37, kPropertySeparator, 0xB2D06098, 0xB2D06099, 0xB2D05E64};
  const int32_t kinds[] = {12, 5, 5, 14, 5, 5, 6};
  ASSERT_EQ(7, list.count);
  for (int32_t i = 0; i < list.count; ++i) {
    EXPECT_EQ(ids[i], list.data[i]->id) << i;
    EXPECT_EQ(kinds[i], list.data[i]->kind) << i;
  }
  EXPECT_EQ(2, list.data[0]->count);
  EXPECT_EQ(150130, list.data[0]->listResource);
  FreeToolProperties(&list);
  const struct {
    uint32_t id;
    float set;
    float got;
  } cases[] = {{4903, 2.0f, 1.0f},       {0xB2D05E34, 0.3f, 0.3f}, {0xB2D05E37, 0.9f, 0.9f},
               {0xB2D06098, 0.4f, 0.4f}, {0xB2D06099, 0.6f, 0.6f}, {0xB2D05E64, 0.2f, 0.2f},
               {0x12345, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(kResultSuccess, crayon.SetProperty(c.id, c.set));
    EXPECT_FLOAT_EQ(c.got, crayon.GetProperty(c.id)) << std::hex << c.id;
  }

  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, crayon.WriteToolSettings(&stream));
  // Four fields of four bytes each.
  ASSERT_EQ(16, stream.GetLength());
  const struct {
    int64_t length;
    int32_t clean;
    // The stream holds 0.9, 1, 0.4 and 0.6 from the cases above. What a shorter length leaves out
    // keeps its default, so 8 bytes bring the switch but leave texture at 0.
    float texture;
  } reads[] = {{4, 0, 0.0f}, {8, 1, 0.0f}, {16, 1, 0.4f}};
  for (const auto& c : reads) {
    SCOPED_TRACE(c.length);
    CCrayonNew read;
    ASSERT_EQ(kResultSuccess, stream.Seek(0));
    ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, c.length));
    EXPECT_FLOAT_EQ(0.9f, read.softnessSetting);
    EXPECT_EQ(c.clean, read.cleanStick);
    EXPECT_FLOAT_EQ(c.texture, read.texture);
  }
  vCMemFile out;
  // Every field is out of range: fractions are clamped to 0 to 1, and any nonzero switch, even -3,
  // reads as 1.
  ASSERT_EQ(kResultSuccess, out.WriteFloat(9.0f));
  ASSERT_EQ(kResultSuccess, out.WriteInt32(-3));
  ASSERT_EQ(kResultSuccess, out.WriteFloat(-1.0f));
  ASSERT_EQ(kResultSuccess, out.WriteFloat(2.0f));
  ASSERT_EQ(kResultSuccess, out.Seek(0));
  CCrayonNew read;
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&out, 16));
  EXPECT_FLOAT_EQ(1.0f, read.softnessSetting);
  EXPECT_EQ(1, read.cleanStick);
  EXPECT_FLOAT_EQ(0.0f, read.texture);
  EXPECT_FLOAT_EQ(1.0f, read.textureFineness);
  // Only 8 bytes remain while 16 are announced, so the read has to report a failure.
  ASSERT_EQ(kResultSuccess, out.Seek(8));
  EXPECT_NE(kResultSuccess, read.ReadToolSettings(&out, 16));

  read.ResetDefaults();
  EXPECT_FLOAT_EQ(0.5f, read.softnessSetting);
  EXPECT_FLOAT_EQ(-1.0f, read.profileSize);
  EXPECT_EQ(0, read.cleanStick);
}

}  // namespace
