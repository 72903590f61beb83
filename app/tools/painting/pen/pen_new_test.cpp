// The pen on real paint cells: its ink colour, width and bristle table, the
// deposit's limits, darkening and soaking, inline and in bands, its
// properties and settings block.
#include "app/tools/painting/pen/pen_new.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"

namespace {

using dab_test::DrawStroke;
using dab_test::Line;
using dab_test::Surface;

// Exercises the pen at three levels: its ink and width calculations alone, PaintDab on a single
// cell, and whole strokes drawn on a surface. The fixture turns multithreading off before a test
// and puts the global thread settings back afterwards, so a test that changes them does not affect
// the next. Ready brings a pen to the state PaintDab expects without drawing a stroke.
struct Pen : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    MultithreadingEnabled = 0;
  }
  void TearDown() override {
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    ToolFixture::TearDown();
  }
  void Colour(float r, float g, float b) {
    backbone.colour.red = r;
    backbone.colour.green = g;
    backbone.colour.blue = b;
  }
  // A pen ready to paint one cell: its head loaded, its table built.
  static void Ready(CPenNew& pen) {
    pen.Touch();
    // Comes before the table is built, because it sets the effective wetness the table reads.
    pen.ApplyPressureModulation();
    pen.ResetBrushHead();
    // Both ends of the segment get the same head, so the result does not depend on where along it
    // the cell lies.
    std::copy(std::begin(pen.currentState.brushHead), std::end(pen.currentState.brushHead),
              pen.previousState.brushHead);
    // Needed even after the modulation step, which skips the rebuild when wetness and thinning
    // have not changed.
    pen.RebuildBrush();
    pen.SegmentKind = kSegmentMiddle;
  }
};

TEST_F(Pen, LightInkBecomesATranslucentMidToneUnlessItIsOpaque) {
  const auto ink = [&](float r, float g, float b, int32_t opaque, uint32_t* chosen) {
    Colour(r, g, b);
    CPenNew pen;
    pen.opaqueInk = opaque;
    pen.ResetBrushHead();
    pen.GetCurrentColourARGB(chosen);
    // One bristle stands for the head, which is filled with a single entry.
    EXPECT_EQ(pen.penColour, pen.currentState.brushHead[77].colour);
    EXPECT_EQ(0, pen.currentState.brushHead[77].value);
    return pen.penColour;
  };
  uint32_t chosen = 0;
  // White has lightness 1, so the wash factor is 0 and so is the alpha; with no saturation the
  // colour falls back to mid-grey.
  EXPECT_EQ(0x00808080u, ink(1.0f, 1.0f, 1.0f, 0, &chosen)) << "white: grey 128 without alpha";
  EXPECT_EQ(chosen, ink(1.0f, 1.0f, 1.0f, 1, &chosen)) << "opaque ink as chosen";
  EXPECT_EQ(chosen, ink(0.5f, 0.0f, 0.0f, 0, &chosen)) << "a dark colour as chosen";
  // Lightness 0.75: d = 0.5 / 1.6666667, alpha 255 x 0.3; the hue at
  // lightness 0.5 is pure blue.
  const uint32_t light = ink(0.5f, 0.5f, 1.0f, 0, &chosen);
  EXPECT_EQ(0x0000FFu, light & 0xFFFFFFu);
  // The product lies on a half, so the tolerance accepts both 76 and 77.
  EXPECT_NEAR(76.5, static_cast<double>(light >> 24), 0.6);
}

TEST_F(Pen, ThinningNarrowsALightLineDownToItsFloor) {
  CPenNew pen;
  pen.InitModulationRows();
  pen.size = 0.5f;
  StrokeSample s;
  pen.thinningInForce = 1.0f;
  s.pressure = 0.0f;
  // Full thinning at no pressure gives a width of 0; the floor applies to the returned size but
  // not to rawDiameter.
  EXPECT_FLOAT_EQ(2.5f, pen.GetSizeInPixels(&s));
  EXPECT_FLOAT_EQ(0.0f, pen.rawDiameter);
  s.pressure = 1.0f;
  // Full pressure cancels the thinning, leaving 50 x (0.5 + 0.01).
  EXPECT_FLOAT_EQ(25.5f, pen.GetSizeInPixels(&s));
  pen.thinningInForce = 0.0f;
  // Without thinning, pressure must not affect the width, as the pen's pressure row does not list
  // size.
  for (float p : {0.0f, 0.3f, 1.0f}) {
    s.pressure = p;
    EXPECT_FLOAT_EQ(25.5f, pen.GetSizeInPixels(&s)) << p;
  }
}

TEST_F(Pen, ADepositReachesAtMost210OrWithOpaqueInkAllTheWay) {
  Colour(0.0f, 0.0f, 0.0f);
  for (int32_t opaque = 0; opaque < 2; ++opaque) {
    SCOPED_TRACE(opaque);
    CPenNew pen;
    pen.opaqueInk = opaque;
    // Full wetness selects the even deposit, so grain and pressure cannot pull the result below
    // the cap.
    pen.wetness = 1.0f;
    Ready(pen);
    CPaintCell cell{};
    const Vec2 at{0.5f, 0.5f};
    pen.PaintDab(&cell, 0, &at, 10.0f, 256);
    // Opaque ink is capped at 210 as well, then scaled by 255 / 210.
    EXPECT_EQ(opaque != 0 ? 255u : 210u, cell.colour >> 24);
  }
}

TEST_F(Pen, AFlatCellLosesAlphaToThePenEvenWhereNoInkLands) {
  Colour(0.0f, 0.0f, 0.5f);
  CPenNew pen;
  Ready(pen);
  CPaintCell cell{};
  cell.colour = 0xFF808080u;
  const Vec2 at{0.5f, 0.5f};
  // Coverage 0 makes the deposit 0, so any change comes from the soaking step alone.
  pen.PaintDab(&cell, 0, &at, 10.0f, 0);
  EXPECT_LT(cell.colour >> 24, 255u);
  EXPECT_EQ(0x808080u, cell.colour & 0xFFFFFFu) << "its colour as it was";
  // With height the cell keeps its alpha.
  CPaintCell raised{};
  raised.colour = 0xFF808080u;
  // Pressing removes at most 0.4 of the height, so the cell cannot become flat and be soaked.
  raised.height = 4000;
  pen.PaintDab(&raised, 0, &at, 10.0f, 0);
  EXPECT_EQ(0xFF808080u, raised.colour);
}

TEST_F(Pen, InkOnlyDarkensAndIsTheSameInlineAndInBands) {
  Colour(0.9f, 0.2f, 0.1f);
  const auto paint = [&](int32_t multithreading, int32_t workers) {
    MultithreadingEnabled = multithreading;
    WorkerCount = workers;
    Surface surface(200, 120);
    surface.Fill(Rect{0, 0, 200, 120}, 0xFFC0C0C0u, 300);
    CPenNew pen;
    pen.Touch();
    pen.size = 0.6f;
    EXPECT_EQ(kResultSuccess, DrawStroke(pen, surface, Line(20, 30, 180, 90, 4)).result);
    return surface.Cells();
  };
  const std::vector<uint64_t> alone = paint(0, 1);
  int32_t inked = 0;
  for (uint64_t cell : alone) {
    const auto colour = static_cast<uint32_t>(cell);
    if (colour == 0xFFC0C0C0u) continue;
    ++inked;
    // One step above the background's 0xC0 is allowed for rounding.
    for (int32_t shift : {16, 8, 0}) EXPECT_LE((colour >> shift) & 0xFF, 0xC1u) << std::hex << colour;
  }
  // Guards against the loop above passing on a surface that was never painted.
  EXPECT_GT(inked, 500);
  // Compares whole 64-bit cells, not just their colours.
  EXPECT_TRUE(alone == paint(1, 4));
}

TEST_F(Pen, ItListsSetsAndAnswersItsPropertiesAndKeepsItsSettings) {
  CPenNew pen;
  ToolPropertyList list;
  ASSERT_EQ(kResultSuccess, pen.ListProperties(&list));
  // Written as numbers so that a changed id or order fails here, even if the constants change with
  // it.
  const uint32_t ids[] = {0xB2D05E34, kPropertySeparator, 0xB2D05E37, 0xB2D05E38,
                          kPropertySeparator, 0xB2D05E43, 0xB2D05E64};
  const int32_t kinds[] = {5, 14, 5, 5, 14, 2, 6};
  ASSERT_EQ(7, list.count);
  for (int32_t i = 0; i < list.count; ++i) {
    EXPECT_EQ(ids[i], list.data[i]->id) << i;
    EXPECT_EQ(kinds[i], list.data[i]->kind) << i;
  }
  FreeToolProperties(&list);
  const struct {
    uint32_t id;
    float set;
    float got;
  } cases[] = {{0xB2D05E34, 0.3f, 0.3f}, {0xB2D05E37, 0.8f, 0.8f}, {0xB2D05E38, 0.2f, 0.2f},
               {0xB2D05E43, 0.5f, 1.0f}, {0xB2D05E64, 0.7f, 0.7f}, {0x12345, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(kResultSuccess, pen.SetProperty(c.id, c.set));
    EXPECT_FLOAT_EQ(c.got, pen.GetProperty(c.id)) << std::hex << c.id;
  }

  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, pen.WriteToolSettings(&stream));
  ASSERT_EQ(12, stream.GetLength());
  // Eight bytes hold only the two fractions, so the ink switch must keep its default.
  for (const int64_t length : {8, 12}) {
    CPenNew read;
    ASSERT_EQ(kResultSuccess, stream.Seek(0));
    ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, length));
    EXPECT_FLOAT_EQ(0.8f, read.pressureThinning);
    EXPECT_FLOAT_EQ(0.2f, read.wetness);
    EXPECT_EQ(length == 12 ? 1 : 0, read.opaqueInk);
  }
  vCMemFile out;
  // Out-of-range fractions are clamped on reading: 7 becomes 1 and -7 becomes 0.
  ASSERT_EQ(kResultSuccess, out.WriteFloat(7.0f));
  ASSERT_EQ(kResultSuccess, out.WriteFloat(-7.0f));
  ASSERT_EQ(kResultSuccess, out.Seek(0));
  CPenNew read;
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&out, 8));
  EXPECT_FLOAT_EQ(1.0f, read.pressureThinning);
  EXPECT_FLOAT_EQ(0.0f, read.wetness);
  // Only four bytes remain here, fewer than the length claimed, so the read must fail.
  ASSERT_EQ(kResultSuccess, out.Seek(4));
  EXPECT_NE(kResultSuccess, read.ReadToolSettings(&out, 12));

  read.wetness = 0.9f;
  read.ResetDefaults();
  EXPECT_FLOAT_EQ(0.5f, read.wetness);
  EXPECT_FLOAT_EQ(0.5f, read.pressureThinning);
  EXPECT_EQ(0, read.opaqueInk);
}

}  // namespace
