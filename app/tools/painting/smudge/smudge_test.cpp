// The smudge engine on real paint cells: the first dab, the smear that drags
// paint and never lays what it did not pick up, the blur's uniformity marks
// and write-back, the scatter stamp's shapes, the paint lock, and the same
// cells inline and in bands.
#include "app/tools/painting/smudge/smudge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/job_group.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/work_pool.h"

namespace {

using dab_test::At;
using dab_test::DrawStroke;
using dab_test::Line;
using dab_test::Surface;
using dab_test::UseThreading;

// Both paints are opaque, with alpha in the top byte. Red holds 0xD0 in its red channel over 0x10
// in blue and kBlue the reverse, so comparing PixelRed with PixelBlue tells which paint dominates
// a mixed cell.
constexpr uint32_t kRed = 0xFFD02010u;
constexpr uint32_t kBlue = 0xFF1030D0u;

// Paint of one cell over a rectangle of the layer.
void FillCells(Surface& surface, const Rect& rect, const CPaintCell& cell) {
  CPaintCellNav nav(surface.Map(), &rect);
  nav.FillCells(&cell);
}
CPaintCell Paint(uint32_t colour, uint16_t height = 0, uint8_t gloss = 0, uint8_t metal = 0) {
  CPaintCell cell{};
  cell.colour = colour;
  cell.height = height;
  cell.gloss = gloss;
  cell.metal = metal;
  return cell;
}

// Gives each test inline execution and its own undo recorder, with helpers that set the engine's
// stroke state by hand. Start and then Dab follow the order of a real stroke, while DrawStroke
// runs a whole one.
struct Smudge : tool_test::ToolFixture {
  dab_test::UndoDocuments documents;

  void SetUp() override {
    ToolFixture::SetUp();
    UseThreading(0, 1);
    SetCanvasDocumentServices(&documents);
  }
  void TearDown() override {
    // The services pointer refers to a member of this fixture, so it is cleared while that member
    // is still alive. The threading state is put back as well, because a test may have raised the
    // worker count.
    SetCanvasDocumentServices(nullptr);
    UseThreading(1, 1);
    ToolFixture::TearDown();
  }

  // An engine of the type at a size in pixels (at full pressure).
  static void Prepare(CSmudgeNew& tool, int32_t type, float pixels) {
    tool.Touch();
    tool.knifeType = type;
    // Inverts size in pixels = 3 + 147 * size: 30 pixels give 27 / 147, about 0.184, and 150
    // pixels give exactly 1.
    tool.size = (pixels - 3.0f) / 147.0f;
  }
  // One dab at (x, y) after the previous one, as the pen events place it.
  static ResultCode Dab(CSmudgeNew& tool, Surface& surface, float x, float y, Rect* rect) {
    tool.canvas = &surface.canvas;
    // The old current point has to move to previousState before it is overwritten. The pair is the
    // segment the dab travels, and after Start it begins at Start's point.
    tool.previousState.point = tool.currentState.point;
    tool.currentState.point = StrokePoint(At(x, y));
    // A count of 0 belongs to the stroke's first dab, which paints nothing, so it is raised to at
    // least 1 before StrokeContinue.
    tool.segmentCount = std::max(tool.segmentCount, 1);
    tool.ApplyPressureModulation();
    return tool.StrokeContinue(&surface.target, rect);
  }
  // Places the stroke at (x, y) as its first dab does.
  static void Start(CSmudgeNew& tool, Surface& surface, float x, float y) {
    tool.canvas = &surface.canvas;
    tool.currentState.point = StrokePoint(At(x, y));
    // The count is 0 while StrokeBegin runs and becomes 1 only afterwards, so that a following Dab
    // counts as a continuation.
    tool.segmentCount = 0;
    tool.ApplyPressureModulation();
    Rect rect;
    tool.StrokeBegin(&surface.target, &rect);
    tool.segmentCount = 1;
  }
};

TEST_F(Smudge, SizesSpacingAndProperties) {
  CSmudgeNew tool;
  tool.Touch();
  // A quarter pressure makes a pressure-scaled size differ from the unscaled one. At size 0 the
  // result is the 3 pixel minimum whatever the modulation.
  StrokeSample light = At(0, 0, 0.25f);
  tool.size = 0.0f;
  EXPECT_FLOAT_EQ(3.0f, tool.GetSizeInPixels(&light));
  tool.size = 1.0f;
  // The base's pressure row scales the size by the pressure.
  const float amount = tool.LookupModulation(kModulationPressure, kPropertyToolSize);
  // The expectation follows whatever the modulation table holds: with no pressure row the size
  // stays 150, otherwise only the 147 pixel part is scaled and the 3 pixel base is kept.
  const float expected = amount > kNoModulation ? 3.0f + 147.0f * CToolBase::ModulatedValue(0.25f, amount) : 150.0f;
  EXPECT_FLOAT_EQ(std::max(expected, 3.0f), tool.GetSizeInPixels(&light));
  EXPECT_FLOAT_EQ(tool.lastDabSize, tool.GetSizeInPixels(&light));
  // The spacing steps from 1 to 2 right at 16 pixels, with 15.9 still below the step, and reaches
  // 10 at the largest dab of 150.
  EXPECT_FLOAT_EQ(1.0f, tool.GetDabSpacing(15.9f));
  EXPECT_FLOAT_EQ(2.0f, tool.GetDabSpacing(16.0f));
  EXPECT_FLOAT_EQ(10.0f, tool.GetDabSpacing(150.0f));
  for (int32_t type : {kSmudgeSmear, kSmudgeBlur, kSmudgeScatter}) {
    tool.knifeType = type;
    // Only the smear reports build-up as off, although IsBuildUp answers 1 for all three types;
    // the two queries are independent.
    EXPECT_EQ(type == kSmudgeSmear ? 1 : 0, tool.IsBuildUpOff()) << type;
    EXPECT_EQ(1, tool.IsBuildUp());
  }

  ToolPropertyList list;
  ASSERT_EQ(kResultSuccess, tool.ListProperties(&list));
  ASSERT_EQ(2, list.count);
  EXPECT_EQ(kPropertyPressure, list.data[0]->id);
  EXPECT_EQ(kPropertyToolSize, list.data[1]->id);
  FreeToolProperties(&list);
  EXPECT_EQ(kResultSuccess, tool.SetProperty(kPropertyPressure, 0.25f));
  EXPECT_FLOAT_EQ(0.25f, tool.GetProperty(kPropertyPressure));
  // Setting a property that the engine does not hold still returns success, yet reading it back
  // gives 0. The result code alone therefore does not show that a value was kept.
  EXPECT_EQ(kResultSuccess, tool.SetProperty(kPropertySmudgeSmearStrength, 0.9f));
  EXPECT_FLOAT_EQ(0.0f, tool.GetProperty(kPropertySmudgeSmearStrength)) << "the knife's, not the engine's";

  // Both strengths are moved away from their defaults first, so that the checks below can only
  // pass if ResetDefaults wrote them.
  tool.blurStrength = 0.7f;
  tool.smearStrength = 0.7f;
  tool.ResetDefaults();
  EXPECT_FLOAT_EQ(0.1f, tool.blurStrength);
  EXPECT_FLOAT_EQ(0.2f, tool.smearStrength);
}

TEST_F(Smudge, TheFirstDabOfAStrokePaintsNothing) {
  for (int32_t type : {kSmudgeSmear, kSmudgeBlur, kSmudgeScatter}) {
    SCOPED_TRACE(type);
    Surface surface(64, 64);
    // The colour border runs through the dab's centre, so a dab that did paint would have two
    // different paints to mix, drag or scatter.
    FillCells(surface, Rect{0, 0, 32, 64}, Paint(kRed));
    FillCells(surface, Rect{32, 0, 64, 64}, Paint(kBlue));
    const std::vector<uint64_t> before = surface.Cells();
    CSmudgeNew tool;
    Prepare(tool, type, 30.0f);
    tool.canvas = &surface.canvas;
    tool.currentState.point = StrokePoint(At(32, 32));
    tool.segmentCount = 0;
    // The rectangle starts non-empty, so finding it empty proves that StrokeBegin cleared it
    // rather than left it alone.
    Rect rect{1, 1, 2, 2};
    EXPECT_EQ(kResultSuccess, tool.StrokeBegin(&surface.target, &rect));
    EXPECT_TRUE(rect.IsEmpty());
    // The end of a tap is the same first dab.
    EXPECT_EQ(kResultSuccess, tool.StrokeEnd(&surface.target, &rect));
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_EQ(before, surface.Cells());
    // No undo rectangle may be recorded either: a tap that changes no cell must not leave an undo
    // step behind.
    EXPECT_TRUE(documents.undo.rects.empty());
  }
}

TEST_F(Smudge, ASmearDragsPaintAlongTheStroke) {
  Surface surface(120, 60);
  // Paint ends at x = 40 and the rest of the layer is empty, so any paint found further right must
  // have been carried there by the stroke.
  FillCells(surface, Rect{0, 0, 40, 60}, Paint(kRed, 200));
  CSmudgeNew tool;
  Prepare(tool, kSmudgeSmear, 20.0f);
  tool.smearStrength = 0.9f;
  const dab_test::StrokeRun run = DrawStroke(tool, surface, Line(25, 30, 90, 30, 2.0f));
  ASSERT_EQ(kResultSuccess, run.result);
  // Red reaches past where it was, thinning out along the way.
  const CPaintCell dragged = surface.CellAt(50, 30);
  EXPECT_GT(PixelAlpha(dragged.colour), 0u);
  EXPECT_GT(PixelRed(dragged.colour), PixelBlue(dragged.colour));
  EXPECT_GT(dragged.height, 0);
  EXPECT_GT(PixelAlpha(dragged.colour), PixelAlpha(surface.CellAt(90, 30).colour));
  // The dab's radius is 10, so a stroke ending at x = 90 stops short of x = 100. In the next
  // check, y = 5 is 25 cells off the axis and equally out of reach.
  EXPECT_EQ(0u, surface.CellAt(100, 30).colour) << "past the stroke's end";
  EXPECT_EQ(0u, surface.CellAt(50, 5).colour) << "beside the stroke";
  // The changed rectangle must cover both the cells that lost paint and those that gained it: from
  // 30 or less to 55 or more.
  EXPECT_LE(run.changed.left, 30);
  EXPECT_GE(run.changed.right, 55);
  EXPECT_FALSE(documents.undo.rects.empty());
}

TEST_F(Smudge, ASmearLaysNoBufferCellThatPickedUpNothing) {
  Surface surface(64, 64);
  FillCells(surface, Rect{0, 0, 64, 64}, Paint(kBlue));
  CSmudgeNew tool;
  Prepare(tool, kSmudgeSmear, 20.0f);
  tool.canvas = &surface.canvas;
  // SmearLayDown is called directly here, so the size, the pressure and the buffer that it reads
  // have to be filled in by hand first.
  tool.dabSize_ = 20.0f;
  tool.meanPressure_ = 1.0f;
  ASSERT_EQ(kResultSuccess, tool.smearBuffer.Resize(24, 24));
  // Unset is different from transparent. If these cells were laid down as empty paint they would
  // thin the blue under the whole disc, and the comparison below would fail.
  tool.smearBuffer.FillUnset(24, 24);
  // One buffer cell holds red; every other one is unset.
  tool.smearBuffer.Row(12)[12] = Paint(kRed);
  SmearBandJob job;
  job.target = &surface.target;
  // The box is 24 cells a side to match the buffer, with its corner at (20, 20). Buffer cell (12,
  // 12) therefore lands on canvas cell (32, 32), which is also the disc's centre.
  job.box = Rect{20, 20, 44, 44};
  job.bufferLeft = 20;
  job.bufferTop = 20;
  job.sourceLeft = 20;
  job.centre = Vec2{32.0f, 32.0f};
  job.radius = 10.0f;
  job.rowCount = 24;
  const std::vector<uint64_t> before = surface.Cells();
  ASSERT_EQ(kResultSuccess, tool.SmearLayDown(job));
  const std::vector<uint64_t> after = surface.Cells();
  for (size_t i = 0; i < before.size(); ++i) {
    // Index 32 * 64 + 32 = 2080 is the cell under the single red buffer cell, the only one allowed
    // to change.
    if (i == 32u * 64u + 32u) continue;
    ASSERT_EQ(before[i], after[i]) << "cell " << i % 64 << ", " << i / 64;
  }
  EXPECT_NE(before[32 * 64 + 32], after[32 * 64 + 32]);
  EXPECT_GT(PixelRed(surface.CellAt(32, 32).colour), PixelRed(kBlue));
}

TEST_F(Smudge, ASmearWithoutDistanceSkipsItsDab) {
  Surface surface(64, 64);
  FillCells(surface, Rect{0, 0, 32, 64}, Paint(kRed));
  const std::vector<uint64_t> before = surface.Cells();
  CSmudgeNew tool;
  Prepare(tool, kSmudgeSmear, 20.0f);
  Start(tool, surface, 32, 32);
  Rect rect;
  // The second dab on the same point: no direction to smear in.
  EXPECT_EQ(kResultHandled, Dab(tool, surface, 32, 32, &rect));
  EXPECT_TRUE(rect.IsEmpty());
  EXPECT_EQ(before, surface.Cells());
  EXPECT_FLOAT_EQ(0.0f, tool.strokeLength);
}

// Checks the summary that BlurGather makes of a box: whether there is any paint, whether something
// is not opaque, and which of height, gloss and metal differ. The uniform values are reported so
// that they can be written back exactly.
TEST_F(Smudge, TheBlurMarksWhatVariesOverItsBox) {
  struct Case {
    const char* name;
    CPaintCell left;
    CPaintCell right;
    int32_t missingTile;
    BlurUniformity expected;
  };
  // In the expected marks, value stands for the height (300), flag for the gloss (0x46) and last
  // for the metal (0x21).
  const CPaintCell base = Paint(kRed, 300, 0x46, 0x21);
  // A varying entry still reports the left paint's value, as with 300 in the heights case. The
  // metal case also changes red to blue and gets no extra mark, so colour differences are not
  // tracked. A missing tile only makes the box not opaque, since it has no values to compare, and
  // a box without paint leaves all three values at -1.
  const Case cases[] = {
      {"uniform", base, base, 0, {0, 1, 0, 0, 0, 300, 0x46, 0x21}},
      {"heights", base, Paint(kRed, 20, 0x46, 0x21), 0, {0, 1, 1, 0, 0, 300, 0x46, 0x21}},
      {"gloss", base, Paint(kRed, 300, 0x47, 0x21), 0, {0, 1, 0, 1, 0, 300, 0x46, 0x21}},
      {"metal", base, Paint(kBlue, 300, 0x46, 0x80), 0, {0, 1, 0, 0, 1, 300, 0x46, 0x21}},
      {"thin", base, Paint(0x40D02010u, 300, 0x46, 0x21), 0, {1, 1, 0, 0, 0, 300, 0x46, 0x21}},
      {"no tile", base, base, 1, {1, 1, 0, 0, 0, 300, 0x46, 0x21}},
      {"empty", Paint(0), Paint(0), 0, {1, 0, 0, 0, 0, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The box straddles the tile border at x = 128; without its right tile
    // the right half has no cells.
    Surface surface(256, 40);
    FillCells(surface, Rect{0, 0, 128, 40}, c.left);
    if (c.missingTile == 0) FillCells(surface, Rect{128, 0, 256, 40}, c.right);
    CSmudgeNew tool;
    Prepare(tool, kSmudgeBlur, 20.0f);
    tool.canvas = &surface.canvas;
    // Ten columns fall on each side of x = 128, so the left and right paints both enter the box.
    // The four images get the box's 20 by 20 size because BlurGather is called without the dab
    // that would prepare them.
    const Rect box{118, 10, 138, 30};
    for (CImageBase* image : {static_cast<CImageBase*>(&tool.blurA), static_cast<CImageBase*>(&tool.blurB),
                              static_cast<CImageBase*>(&tool.blurC), static_cast<CImageBase*>(&tool.blurD)})
      ASSERT_EQ(kResultSuccess, image->Resize(20, 20));
    BlurUniformity u;
    // Two bands, merged as the workers merge them.
    BlurBandJob job{&surface.target, box, &u, 0, 7};
    ASSERT_EQ(kResultSuccess, tool.BlurGather(job));
    job.firstRow = 7;
    job.rowCount = 13;
    ASSERT_EQ(kResultSuccess, tool.BlurGather(job));
    EXPECT_EQ(c.expected.notOpaque, u.notOpaque);
    EXPECT_EQ(c.expected.somePaint, u.somePaint);
    EXPECT_EQ(c.expected.valueVaries, u.valueVaries);
    EXPECT_EQ(c.expected.flagVaries, u.flagVaries);
    EXPECT_EQ(c.expected.lastVaries, u.lastVaries);
    EXPECT_EQ(c.expected.value, u.value);
    EXPECT_EQ(c.expected.flag, u.flag);
    EXPECT_EQ(c.expected.last, u.last);
  }
}

TEST_F(Smudge, TheBlurKeepsUniformPaintAndSoftensAnEdge) {
  // Uniform paint: the blurred box writes back the same cells, second word
  // and all, and marks nothing.
  {
    Surface surface(64, 64);
    FillCells(surface, Rect{0, 0, 64, 64}, Paint(kRed, 300, 0x46, 0x21));
    CSmudgeNew tool;
    Prepare(tool, kSmudgeBlur, 30.0f);
    Start(tool, surface, 30, 30);
    // The fill and the start may have marked rows themselves. Clearing the spans makes the later
    // -1 speak for this one dab alone.
    surface.canvas.ResetDirtySpans();
    const std::vector<uint64_t> before = surface.Cells();
    Rect rect;
    ASSERT_EQ(kResultHandled, Dab(tool, surface, 32, 32, &rect));
    // The rectangle is the disc's box, 32 - 15 to 32 + 15, and is reported in full even though no
    // cell in it changed.
    EXPECT_EQ((Rect{17, 17, 47, 47}), rect);
    EXPECT_EQ(before, surface.Cells());
    EXPECT_EQ(-1, surface.canvas.dirtyRowMax);
  }
  // Red beside blue, heights differing: the edge mixes, the gloss stays.
  {
    Surface surface(64, 64);
    FillCells(surface, Rect{0, 0, 32, 64}, Paint(kRed, 400, 0x46));
    FillCells(surface, Rect{32, 0, 64, 64}, Paint(kBlue, 0, 0x46));
    CSmudgeNew tool;
    Prepare(tool, kSmudgeBlur, 40.0f);
    tool.blurStrength = 1.0f;
    Start(tool, surface, 30, 32);
    Rect rect;
    ASSERT_EQ(kResultHandled, Dab(tool, surface, 32, 32, &rect));
    // Column 31 is the last red one, directly at the border. It must take up blue and lose height,
    // but stay opaque because both sides are.
    const CPaintCell edge = surface.CellAt(31, 32);
    EXPECT_EQ(255u, PixelAlpha(edge.colour));
    EXPECT_LT(PixelRed(edge.colour), PixelRed(kRed));
    EXPECT_GT(PixelBlue(edge.colour), PixelBlue(kRed));
    EXPECT_LT(edge.height, 400);
    EXPECT_GT(edge.height, 0);
    // The gloss is 0x46 on both sides, so it has to come back exactly and not as a rounded
    // average.
    EXPECT_EQ(0x46, edge.gloss);
    // With a 40 pixel dab the radius is 20, and x = 5 is 27 cells from the centre.
    EXPECT_EQ(kRed, surface.CellAt(5, 32).colour) << "outside the disc";
  }
}

TEST_F(Smudge, ScatterStampShapes) {
  CSmudgeNew tool;
  // Answers -1 when the stamp has no pixels, a value no stamp cell can hold, so a missing stamp
  // fails the checks instead of being read through a null pointer.
  const auto at = [&](int32_t x, int32_t y) { return tool.stamp.GetPixels() == nullptr ? -1 :
      static_cast<int32_t>(reinterpret_cast<const uint16_t*>(tool.stamp.GetPixels())[y * kScatterStampSide + x]); };
  // Polar position in the stamp: angle in degrees from +x, radius 0..1.
  const auto polar = [&](float degrees, float r) {
    const float a = degrees * 3.14159265f / 180.0f;
    // Radius 1 spans 24.5 cells around 24.5, so it covers indexes 0 to 49. For example polar(0,
    // 0.6) gives x = 39.2 and y = 24.5, rounded to cell (39, 25).
    return at(static_cast<int32_t>(std::lround(24.5f + 24.5f * r * std::cos(a))),
              static_cast<int32_t>(std::lround(24.5f + 24.5f * r * std::sin(a))));
  };

  // A hard disc at softness 0, full everywhere inside.
  tool.inputs.particleShape = 0.0f;
  tool.inputs.particleSoftness = 0.0f;
  ASSERT_EQ(kResultSuccess, tool.BuildScatterStamp());
  ASSERT_EQ(kScatterStampSide, tool.stamp.GetWidth());
  EXPECT_EQ(65535, polar(0, 0.0f));
  EXPECT_EQ(65535, polar(37, 0.95f));
  // The corner is about 34.6 cells from the centre, well past the 24.5 cell radius.
  EXPECT_EQ(0, at(0, 0)) << "outside the disc";

  // Softness 1 falls from the centre to nothing at the rim, the same at every angle.
  tool.inputs.particleSoftness = 1.0f;
  ASSERT_EQ(kResultSuccess, tool.BuildScatterStamp());
  // The sample rounds to cell (25, 25), half a cell off the centre on both axes, so a falling
  // profile need not be at its full 65535 there.
  EXPECT_GT(polar(0, 0.0f), 65000);
  EXPECT_LT(polar(0, 0.6f), 65535);
  EXPECT_GT(polar(0, 0.6f), polar(0, 0.9f));
  // The rounded samples are mirror images, (39, 25) against (25, 39) and (35, 35) against (14,
  // 35). Each pair is equally far from 24.5, which is why exact equality can be asked for.
  EXPECT_EQ(polar(0, 0.6f), polar(90, 0.6f));
  EXPECT_EQ(polar(45, 0.6f), polar(135, 0.6f));

  // A triangle: corners at 0, 120 and 240 degrees, sides midway between,
  // at half the corners' reach.
  tool.inputs.particleShape = 0.5f;
  tool.inputs.particleSoftness = 0.0f;
  ASSERT_EQ(kResultSuccess, tool.BuildScatterStamp());
  for (float corner : {0.0f, 120.0f, 240.0f}) {
    SCOPED_TRACE(corner);
    EXPECT_EQ(65535, polar(corner, 0.85f));
    // The side midway between two corners lies at radius 0.5, and the samples at 0.6 and 0.4
    // bracket it from outside and inside.
    EXPECT_EQ(0, polar(corner + 60.0f, 0.6f));
    EXPECT_EQ(65535, polar(corner + 60.0f, 0.4f));
  }

  // A star: long points at the corners, the same on both sides of each.
  tool.inputs.particleShape = 1.0f;
  ASSERT_EQ(kResultSuccess, tool.BuildScatterStamp());
  for (float corner : {0.0f, 120.0f, 240.0f}) {
    SCOPED_TRACE(corner);
    EXPECT_EQ(65535, polar(corner, 0.85f));
    // At 60 degrees from a corner the triangle was still full at radius 0.4, while the star is
    // already empty at 0.3. That notch is what separates the two shapes.
    EXPECT_EQ(0, polar(corner + 60.0f, 0.3f));
    // Both flanks of a point alike.
    for (float side : {-1.0f, 1.0f}) {
      EXPECT_EQ(65535, polar(corner + side * 20.0f, 0.4f)) << side;
      EXPECT_EQ(0, polar(corner + side * 40.0f, 0.3f)) << side;
    }
  }

  // Kept while the shape and softness stay.
  reinterpret_cast<uint16_t*>(tool.stamp.GetPixels())[0] = 7;
  ASSERT_EQ(kResultSuccess, tool.BuildScatterStamp());
  EXPECT_EQ(7, at(0, 0));
  tool.inputs.particleSoftness = 0.25f;
  ASSERT_EQ(kResultSuccess, tool.BuildScatterStamp());
  EXPECT_EQ(0, at(0, 0));
}

TEST_F(Smudge, ScatterMovesPaintInsideTheDabOnly) {
  Surface surface(100, 100);
  FillCells(surface, Rect{0, 0, 50, 100}, Paint(kRed, 100));
  FillCells(surface, Rect{50, 0, 100, 100}, Paint(kBlue));
  CSmudgeNew tool;
  Prepare(tool, kSmudgeScatter, 60.0f);
  tool.scatter[1] = 0.1f;  // small particles, many of them
  // Start and Dab share one point on purpose: unlike the smear, a scatter dab needs no travelled
  // distance to move paint.
  Start(tool, surface, 50, 50);
  const std::vector<uint64_t> before = surface.Cells();
  Rect rect;
  ASSERT_EQ(kResultHandled, Dab(tool, surface, 50, 50, &rect));
  // The rectangle reaches 31 cells from the centre, the radius of 30 and one more cell on each
  // side, while the changed cells themselves must stay strictly within 30.
  EXPECT_EQ((Rect{19, 19, 81, 81}), rect);
  const std::vector<uint64_t> after = surface.Cells();
  int32_t changed = 0;
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      const size_t i = static_cast<size_t>(y) * 100 + x;
      if (before[i] == after[i]) continue;
      ++changed;
      ASSERT_LT((x - 50) * (x - 50) + (y - 50) * (y - 50), 30 * 30) << x << ", " << y;
    }
  EXPECT_GT(changed, 50);

  // Particles too large to move two cells inside a small dab are all skipped.
  const std::vector<uint64_t> kept = surface.Cells();
  CSmudgeNew big;
  Prepare(big, kSmudgeScatter, 8.0f);
  // At the largest particle size in an 8 pixel dab no particle has room to move. The dab still
  // returns handled, so only the cells show that nothing happened.
  big.scatter[1] = 1.0f;
  Start(big, surface, 50, 50);
  ASSERT_EQ(kResultHandled, Dab(big, surface, 50, 50, &rect));
  EXPECT_EQ(kept, surface.Cells());
}

// The cells of one stroke of each type, inline and at 8 workers.
TEST_F(Smudge, CellsAreTheSameInlineAndInBands) {
  struct Case {
    int32_t type;
    float pixels;
    float particleSize;
  };
  // Large particles reach the banded scatter (box side 40 and more); the
  // smear's and the blur's passes are banded from 4096 cells (a side of 64).
  const Case cases[] = {{kSmudgeSmear, 40.0f, 0.5f},   {kSmudgeSmear, 80.0f, 0.5f},
                        {kSmudgeBlur, 50.0f, 0.5f},    {kSmudgeBlur, 80.0f, 0.5f},
                        {kSmudgeScatter, 120.0f, 1.0f}, {kSmudgeScatter, 60.0f, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<uint64_t> results[2];
    for (int32_t threaded = 0; threaded < 2; ++threaded) {
      UseThreading(threaded, threaded != 0 ? 8 : 1);
      // A new surface and a new engine for each run keep buffers and stroke state from leaking
      // from the inline run into the banded one.
      Surface surface(200, 160);
      FillCells(surface, Rect{0, 0, 100, 160}, Paint(kRed, 300, 0x10, 0x20));
      // Leaves the lower right quarter empty, so the stroke crosses opaque paint, half-transparent
      // paint and bare layer, with different height, gloss and metal in each.
      FillCells(surface, Rect{100, 0, 200, 80}, Paint(0x801030D0u, 20, 0x31, 0x05));
      CSmudgeNew tool;
      Prepare(tool, c.type, c.pixels);
      tool.scatter[1] = c.particleSize;
      tool.blurStrength = 0.8f;
      const std::vector<uint64_t> before = surface.Cells();
      ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(60, 60, 150, 100, 4.0f)).result);
      results[threaded] = surface.Cells();
      // Without this check, two runs that both painted nothing would compare equal and the test
      // would prove nothing.
      EXPECT_NE(before, results[threaded]) << "the stroke moved paint";
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

TEST_F(Smudge, ProtectedCellsStayAndPartlyProtectedTilesAreBackedUp) {
  for (int32_t type : {kSmudgeSmear, kSmudgeBlur, kSmudgeScatter}) {
    SCOPED_TRACE(type);
    Surface surface(160, 80);
    FillCells(surface, Rect{0, 0, 80, 80}, Paint(kRed, 100));
    FillCells(surface, Rect{80, 0, 160, 80}, Paint(kBlue, 10));
    // Whole protection right of x = 90, a partial strip just left of it.
    CImage16 mask(160, 80);
    CImNav16 protection(&mask);
    for (int32_t y = 0; y < 80; ++y)
      for (int32_t x = 0; x < 160; ++x) protection.GetRow(y)[x] = x >= 90 ? 0xFFFF : x >= 70 ? 0x4040 : 0;
    CPaintCellMap backupMap(160, 80);
    CPaintCellNav backup(&backupMap);
    // The target takes the protection through selection and the place for backup copies through
    // composite; both must be set before the stroke begins.
    surface.target.selection = &protection;
    surface.target.composite = &backup;
    const std::vector<uint64_t> before = surface.Cells();
    CSmudgeNew tool;
    Prepare(tool, type, 40.0f);
    tool.blurStrength = 1.0f;
    tool.smearStrength = 0.9f;
    // The stroke runs from x = 50 to x = 130, so it passes through free cells, the partial strip
    // from 70 to 89 and the fully protected part.
    ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(50, 40, 130, 40, 3.0f)).result);
    const std::vector<uint64_t> after = surface.Cells();
    int32_t changed = 0;
    for (int32_t y = 0; y < 80; ++y)
      for (int32_t x = 0; x < 160; ++x) {
        const size_t i = static_cast<size_t>(y) * 160 + x;
        if (x >= 90) {
          ASSERT_EQ(before[i], after[i]) << x << ", " << y;
        }
        if (before[i] != after[i]) ++changed;
      }
    // Cells from x = 90 on were just shown to be unchanged, so this count comes entirely from the
    // free and partly protected columns.
    EXPECT_GT(changed, 0);
    EXPECT_NE(nullptr, backupMap.GetTile(0, 1)) << "the tile was copied before its first change";
  }
}

TEST_F(Smudge, UnderThePaintLockNoAlphaChanges) {
  for (int32_t type : {kSmudgeSmear, kSmudgeBlur, kSmudgeScatter}) {
    SCOPED_TRACE(type);
    Surface surface(100, 80);
    FillCells(surface, Rect{0, 0, 50, 80}, Paint(kRed, 100));
    // Together with the red this gives three alphas to preserve: 0xFF on the left, 0x60 at the
    // upper right and 0 at the lower right. The stroke runs along y = 40, the border between the
    // last two.
    FillCells(surface, Rect{50, 0, 100, 40}, Paint(0x601030D0u));
    surface.layer->preserveTransparency = 1;
    const std::vector<uint64_t> before = surface.Cells();
    CSmudgeNew tool;
    Prepare(tool, type, 40.0f);
    tool.blurStrength = 1.0f;
    ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(30, 40, 80, 40, 3.0f)).result);
    const std::vector<uint64_t> after = surface.Cells();
    int32_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      // The colour is the low 32 bits of the cell's word, so bits 24 to 31 are its alpha. In the
      // bare quarter this means that alpha stays 0 and no paint may appear.
      ASSERT_EQ(before[i] >> 24 & 0xFF, after[i] >> 24 & 0xFF) << "cell " << i % 100 << ", " << i / 100;
      if (before[i] != after[i]) ++changed;
    }
    // The lock holds alpha alone; colour must still move, so a stroke that changed nothing at all
    // would be wrong as well.
    EXPECT_GT(changed, 0);
  }
}

}  // namespace
