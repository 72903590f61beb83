// The pencil on real paint cells: the graphite line with its grain, scraping
// and lean, the smooth line's soft dab and its smoothed re-render, its
// properties and settings block.
#include "app/tools/painting/pencil/pencil_new.h"

#include <gtest/gtest.h>

#include <cmath>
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

// MultithreadingEnabled and WorkerCount are globals shared with every other test in the program,
// so the fixture sets the first before a test and puts both back afterwards.
struct Pencil : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    // Painting starts out inline on the calling thread; the test that compares inline with bands
    // sets both globals itself.
    MultithreadingEnabled = 0;
    // Blue is three times red and green, so a cell that took paint can be told by comparing its
    // channels.
    backbone.colour.red = 0.2f;
    backbone.colour.green = 0.2f;
    backbone.colour.blue = 0.6f;
  }
  void TearDown() override {
    // The band comparison leaves its last worker count behind, and later suites would inherit it
    // without this reset.
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    ToolFixture::TearDown();
  }
};

// A zigzag along y = 40 from x = 20 to 180.
std::vector<StrokeSample> Zigzag() {
  // 41 samples, 4 cells apart: even ones at y = 36, odd ones at y = 44. Sample 10 is therefore a
  // corner at (60, 36), the cell the smoothing test probes.
  std::vector<StrokeSample> out;
  for (int32_t i = 0; i <= 40; ++i) out.push_back(At(20.0f + 4.0f * i, (i % 2) != 0 ? 44.0f : 36.0f));
  return out;
}

TEST_F(Pencil, GraphiteLaysColourOnTheLineAndScrapesTheCellsItPasses) {
  Surface surface(200, 80);
  // Opaque white shows any deposit, and a height of 1000 everywhere gives the lead something to
  // scrape off.
  surface.Fill(Rect{0, 0, 200, 80}, 0xFFFFFFFFu, 1000);
  CPencilNew tool;
  tool.Touch();
  ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(40, 40, 160, 40, 3)).result);
  // The width is (2 + 0.3 + 6 x 0.5) x 3 = 15.9 cells at full pressure.
  int32_t painted = 0;
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      const CPaintCell cell = surface.CellAt(x, y);
      // A loss of height alone counts as a change, so a cell outside the box that was scraped but
      // not coloured fails too.
      const bool changed = cell.colour != 0xFFFFFFFFu || cell.height != 1000;
      // Half of 15.9 is 7.95, so the line covers about y = 32 to 48 and the box adds a cell on
      // each side. Along the line it leaves 12 cells beyond each end for the rounded caps.
      if (x < 28 || x > 172 || y < 31 || y > 49) {
        EXPECT_FALSE(changed) << x << ", " << y;
        continue;
      }
      // The reverse is not asked: a cell at the line's edge may lose height and still keep its
      // colour.
      if (cell.colour != 0xFFFFFFFFu) {
        ++painted;
        EXPECT_LT(cell.height, 1000) << "painted cells are scraped";
        EXPECT_EQ(0, cell.GetFlag());
      }
    }
  }
  // A lower bound only: 6 painted rows over the 120 cells of the line, well under the 15.9 of the
  // full width, because the profile fades towards the edges.
  EXPECT_GT(painted, 120 * 6);
  const CPaintCell middle = surface.CellAt(100, 40);
  // Colours are packed with alpha in the top byte, then red, green and blue, so the low byte is
  // blue and bits 16 to 23 are red.
  EXPECT_GT(middle.colour & 0xFF, (middle.colour >> 16) & 0xFF) << "the blue of the lead";
}

TEST_F(Pencil, ACellWhoseAlphaRoundsToNothingKeepsItsColourButIsStillScraped) {
  CPencilNew tool;
  tool.Touch();
  // PaintDab reads fields that this call prepares, so a test that paints a dab without a stroke
  // has to make it first.
  tool.ApplyPressureModulation();
  tool.SegmentKind = kSegmentMiddle;
  CPaintCell cell{};
  cell.colour = 0xFF808080u;
  cell.height = 5000;
  // Halfway along the segment and on its centre line, where an upright pen's profile is a full 1,
  // so the coverage argument alone decides how faint the deposit is.
  const Vec2 at{0.5f, 0.5f};
  // Coverage runs to 256, so 1 leaves an alpha too small to survive rounding; the scrape must not
  // depend on it.
  tool.PaintDab(&cell, 0, &at, 16.0f, 1);
  EXPECT_EQ(0xFF808080u, cell.colour);
  EXPECT_LT(cell.height, 5000);
  // Full coverage on the centre line paints.
  tool.PaintDab(&cell, 0, &at, 16.0f, 256);
  EXPECT_NE(0xFF808080u, cell.colour);
}

TEST_F(Pencil, TheGrainsPeaksTakeTheGraphite) {
  // The same cell on the centre line at the top and the bottom of the grain
  // window under the dab.
  const auto alphaAt = [](int32_t grain) {
    CPencilNew tool;
    tool.Touch();
    tool.ApplyPressureModulation();
    tool.SegmentKind = kSegmentMiddle;
    // The window is the same at both ends of the segment, so the position along it cannot shift
    // the result.
    tool.previousState.grainMinimum = tool.currentState.grainMinimum = 0;
    tool.previousState.grainMaximum = tool.currentState.grainMaximum = 100;
    tool.currentState.point.pressure = tool.previousState.point.pressure = 0.5f;
    // The cell starts fully transparent, so its alpha after the dab measures the deposit alone.
    CPaintCell cell{};
    const Vec2 at{0.5f, 0.5f};
    tool.PaintDab(&cell, grain, &at, 16.0f, 256);
    return cell.colour >> 24;
  };
  EXPECT_GT(alphaAt(100), alphaAt(50));
  EXPECT_GT(alphaAt(50), alphaAt(0));
  // Grain 250 lies above the window's top of 100 and is clamped to it, so it deposits no more than
  // 100 does.
  EXPECT_EQ(alphaAt(100), alphaAt(250)) << "held to the window";
}

TEST_F(Pencil, TheLineProfileLeansWithATiltedPen) {
  CPencilNew tool;
  tool.currentState.direction = Vec2{1, 0};
  tool.previousState.direction = Vec2{1, 0};
  // Upright: symmetric, empty at the edges, full in the middle.
  EXPECT_FLOAT_EQ(1.0f, tool.LineProfile(0.5f, 0.5f));
  // The second argument runs across the line from 0 to 1 with the centre at 0.5. At the default
  // softness the profile has already reached zero 0.3 from the centre, so the visible line is
  // narrower than the nominal width.
  EXPECT_FLOAT_EQ(0.0f, tool.LineProfile(0.5f, 0.2f));
  EXPECT_FLOAT_EQ(tool.LineProfile(0.5f, 0.4f), tool.LineProfile(0.5f, 0.6f));
  // Heavy shading of a pen leaning across the stroke: one side carries more.
  tool.effectiveTiltShading = 1.0f;
  // The effective values are set by hand at both ends of the segment, as ApplyPressureModulation
  // is not run here.
  tool.previousTiltShading = 1.0f;
  tool.currentState.point.penData = 1;
  tool.currentState.point.azimuth = 0.0f;
  // 0.35 and 0.65 mirror each other about the centre and would match for an upright pen, so a
  // difference comes from the lean. Which side carries more is left open.
  const float a = tool.LineProfile(0.5f, 0.35f);
  const float b = tool.LineProfile(0.5f, 0.65f);
  EXPECT_NE(a, b);
}

TEST_F(Pencil, GraphiteIsTheSameInlineAndInBands) {
  float texture = 0.0f;
  // Each run gets a new surface and a new tool, so the threading settings are all that differs.
  // The texture amount is captured by reference and follows the loop below.
  const auto paint = [&](int32_t multithreading, int32_t workers) {
    MultithreadingEnabled = multithreading;
    WorkerCount = workers;
    Surface surface(200, 120);
    surface.Fill(Rect{0, 0, 200, 120}, 0xFFF0F0F0u, 800);
    CPencilNew tool;
    tool.Touch();
    tool.size = 2.0f;  // wide enough for bands
    tool.textureAmount = texture;
    tool.softness = 0.9f;
    EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(30, 30, 170, 95, 4)).result);
    return surface.Cells();
  };
  // The grain stays flat: the segment walk measures the grain range under a
  // dab per band.
  for (int32_t k = 0; k < 2; ++k) {
    texture = k != 0 ? 0.8f : 0.0f;
    SCOPED_TRACE(k);
    const std::vector<uint64_t> inline_ = paint(0, 1);
    // The comparison covers whole cells, height as well as colour, so a cell scraped twice or
    // missed where two bands meet would show.
    EXPECT_TRUE(inline_ == paint(1, 4));
    EXPECT_TRUE(inline_ == paint(1, 2));
  }
}

TEST_F(Pencil, TheSmoothLineDabIsNeverNarrowerThanThreeCellsButFainterBelowIt) {
  CPencilNew tool;
  tool.smoothLineMode = 1;
  tool.InitModulationRows();
  StrokeSample s;
  tool.size = 0.0f;
  EXPECT_FLOAT_EQ(3.0f, tool.GetSizeInPixels(&s));
  // The raw diameter is 2 + 6 x size, here 2, and is kept apart from the returned 3 so that the
  // dab can be made fainter by their ratio.
  EXPECT_FLOAT_EQ(2.0f, tool.rawDiameter);
  tool.size = 1.0f;
  EXPECT_FLOAT_EQ(8.0f, tool.GetSizeInPixels(&s));
  // The soft dab steps by an eighth of its diameter: 8 / 8 = 1.
  EXPECT_FLOAT_EQ(1.0f, tool.GetDabSpacing(8.0f));
  tool.smoothLineMode = 0;
  EXPECT_FLOAT_EQ((2.0f + 0.3f + 6.0f) * 3.0f, tool.GetSizeInPixels(&s));
  // Graphite uses a different rule: 24.9 / 12 + 0.333 is about 2.41 cells.
  EXPECT_FLOAT_EQ(24.9f / 12.0f + 0.333f, tool.GetDabSpacing(24.9f));

  // The faint dab: the same cells, less coverage.
  const auto centre = [&](float size) {
    Surface surface(40, 40);
    CPencilNew pencil;
    pencil.Touch();
    pencil.smoothLineMode = 1;
    pencil.size = size;
    pencil.currentState.point = StrokePoint(At(20, 20));
    pencil.previousState.point = pencil.currentState.point;
    pencil.ApplyPressureModulation();
    Rect rect;
    EXPECT_EQ(kResultHandled, pencil.RenderSoftDab(&surface.target, &rect, 0, 0));
    // 20 - 2.5 = 17.5 rounds to 18 and 20 + 2.5 = 22.5 rounds to 22.
    EXPECT_EQ((Rect{18, 18, 22, 22}), rect) << "radius 1.5 and a cell of margin, halves to even";
    CTransitTile* tile = surface.Map()->GetTransitTileLocked(0, 1);
    // Coverage is 16 bits a cell in rows of 128, so this is cell (20, 20), the dab's centre. A
    // missing tile reads as 0, which the check on the faint dab then catches.
    return tile != nullptr ? reinterpret_cast<const uint16_t*>(tile->GetPixels())[20 * 128 + 20] : 0;
  };
  const uint32_t faint = centre(0.0f);
  // Size 1/6 gives a raw diameter of 2 + 1 = 3, the narrowest dab that is not made fainter.
  const uint32_t full = centre(1.0f / 6.0f);
  EXPECT_GT(faint, 0u);
  EXPECT_NEAR(static_cast<double>(faint), full * 2.0 / 3.0, full * 0.2) << "raw 2 against raw 3";
}

TEST_F(Pencil, TheSmoothLineIsRedrawnSmoothedAndCommittedAtTheEnd) {
  const auto paint = [&](float smoothing, const std::vector<StrokeSample>& stroke, int32_t* redraws = nullptr) {
    Surface surface(200, 80);
    CPencilNew tool;
    tool.Touch();
    tool.smoothLineMode = 1;
    tool.smoothing = smoothing;
    tool.size = 0.5f;
    EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, stroke).result);
    EXPECT_EQ(0, surface.Map()->IsTransitPresent()) << "the coverage is committed";
    EXPECT_EQ(0, tool.recordedSamples.count);
    EXPECT_EQ(0, tool.replaying);
    if (redraws != nullptr) *redraws = surface.canvas.redraws;
    return surface.Cells();
  };
  // The live line is final below 0.006; above it the zigzag is calmed.
  const std::vector<uint64_t> live = paint(0.0f, Zigzag());
  // 0.005 is under kLeastReplaySetting, so this stroke takes the same path as 0 and must match it
  // cell for cell.
  const std::vector<uint64_t> barely = paint(0.005f, Zigzag());
  const std::vector<uint64_t> smoothed = paint(0.3f, Zigzag());
  EXPECT_TRUE(live == barely);
  EXPECT_FALSE(live == smoothed);
  const auto paintedAt = [](const std::vector<uint64_t>& cells, int32_t x, int32_t y) {
    // Alpha sits in bits 24 to 31 of the packed cell. The surface is not filled beforehand, so any
    // alpha there is paint.
    return (cells[static_cast<size_t>(y) * 200 + x] >> 24 & 0xFF) != 0;
  };
  EXPECT_TRUE(paintedAt(live, 60, 36)) << "the live zigzag reaches its corners";
  EXPECT_FALSE(paintedAt(smoothed, 60, 36));
  EXPECT_TRUE(paintedAt(smoothed, 60, 40));
  // Re-rendered but not smoothed just under 0.045; two samples likewise.
  EXPECT_TRUE(live == paint(0.044f, Zigzag()));
  const std::vector<StrokeSample> two = {At(50, 40), At(58, 40)};
  EXPECT_TRUE(paint(0.0f, two) == paint(0.3f, two));
}

TEST_F(Pencil, ItListsItsPropertiesByModeAndTellsTheSettingsPaneOfASwitch) {
  CPencilNew tool;
  const auto ids = [&]() {
    ToolPropertyList list;
    EXPECT_EQ(kResultSuccess, tool.ListProperties(&list));
    std::vector<uint32_t> out;
    // The ids are copied out before the list's properties are freed.
    for (int32_t i = 0; i < list.count; ++i) out.push_back(list.data[i]->id);
    FreeToolProperties(&list);
    return out;
  };
  const std::vector<uint32_t> graphite = {0xB2D05E34, kPropertySeparator, 0xB2D05E37, kPropertySeparator,
                                          0xB2D05E5F, 0xB2D05E39,         kPropertySeparator, 0xB2D06098,
                                          0xB2D06099, 0xB2D05E64};
  // Smoothing takes the place of tilt shading and the texture pair. The mode switch stays in both
  // lists, otherwise there would be no way back.
  const std::vector<uint32_t> smooth = {0xB2D05E34, kPropertySeparator, 0xB2D05E37, kPropertySeparator,
                                        0xB2D05E5F, 0xB2D05E4B,         0xB2D05E64};
  EXPECT_EQ(graphite, ids());
  EXPECT_EQ(kResultSuccess, tool.SetProperty(0xB2D05E5F, 0.7f));
  EXPECT_EQ(smooth, ids());
  // 0.7 has already turned the mode on, so 0.9 changes nothing and must send no second message.
  EXPECT_EQ(kResultSuccess, tool.SetProperty(0xB2D05E5F, 0.9f));
  ASSERT_EQ(1u, ui.Of(0xFF00107A).size()) << "only a change of mode is told";
  EXPECT_EQ(static_cast<int32_t>(0xB2D05E5F), ui.Of(0xFF00107A)[0].low);
  EXPECT_EQ(-1, ui.Of(0xFF00107A)[0].high);
  // The mode is kept as 0 or 1, so it reads back as 1 and not as the 0.9 that was set.
  EXPECT_FLOAT_EQ(1.0f, tool.GetProperty(0xB2D05E5F));

  const struct {
    uint32_t id;
    float value;
  } cases[] = {{0xB2D05E34, 0.3f}, {0xB2D05E37, 0.7f}, {0xB2D05E39, 0.4f}, {0xB2D05E4B, 0.2f},
               {0xB2D06098, 0.6f}, {0xB2D06099, 0.1f}, {0xB2D05E64, 0.8f}};
  for (const auto& c : cases) {
    EXPECT_EQ(kResultSuccess, tool.SetProperty(c.id, c.value));
    EXPECT_FLOAT_EQ(c.value, tool.GetProperty(c.id)) << std::hex << c.id;
  }
  // An unknown id is accepted without an error and reads back as 0.
  EXPECT_EQ(kResultSuccess, tool.SetProperty(0x12345, 1.0f));
  EXPECT_FLOAT_EQ(0.0f, tool.GetProperty(0x12345));
  tool.ResetDefaults();
  EXPECT_EQ(0, tool.smoothLineMode);
  EXPECT_FLOAT_EQ(0.3f, tool.smoothing);
  EXPECT_FLOAT_EQ(0.5f, tool.softness);
}

TEST_F(Pencil, ItsSettingsBlockComesBackAndShortBlocksKeepTheRest) {
  CPencilNew written;
  written.tiltShading = 0.25f;
  written.softness = 0.75f;
  written.smoothLineMode = 1;
  written.smoothing = 0.6f;
  written.textureAmount = 0.4f;
  written.textureScale = 0.9f;
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, written.WriteToolSettings(&stream));
  // Six values of four bytes, in the order tilt shading, softness, mode, smoothing, texture
  // amount, texture scale. The lengths below cut the block after the second, third, fourth and
  // sixth.
  ASSERT_EQ(24, stream.GetLength());
  const struct {
    int64_t length;
    int32_t mode;
    float smoothing;
    float texture;
  } cases[] = {{8, 0, 0.3f, 0.0f}, {12, 1, 0.3f, 0.0f}, {16, 1, 0.6f, 0.0f}, {24, 1, 0.6f, 0.4f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // A new tool for each length, so a value the block does not reach shows its default.
    CPencilNew read;
    ASSERT_EQ(kResultSuccess, stream.Seek(0));
    ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, c.length));
    EXPECT_FLOAT_EQ(0.25f, read.tiltShading);
    EXPECT_FLOAT_EQ(0.75f, read.softness);
    EXPECT_EQ(c.mode, read.smoothLineMode);
    EXPECT_FLOAT_EQ(c.smoothing, read.smoothing);
    EXPECT_FLOAT_EQ(c.texture, read.textureAmount);
  }
  vCMemFile out;
  // Out-of-range values are brought into range on reading: mode 5 becomes 1, smoothing 3 becomes
  // 1, texture amount -2 becomes 0 and texture scale 9 becomes 1.
  for (float v : {0.0f, 0.0f, 5.0f, 3.0f, -2.0f, 9.0f}) ASSERT_EQ(kResultSuccess, out.WriteFloat(v));
  ASSERT_EQ(kResultSuccess, out.Seek(0));
  CPencilNew read;
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&out, 24));
  EXPECT_EQ(1, read.smoothLineMode);
  EXPECT_FLOAT_EQ(1.0f, read.smoothing);
  EXPECT_FLOAT_EQ(0.0f, read.textureAmount);
  EXPECT_FLOAT_EQ(1.0f, read.textureScale);
  // Only 8 of the 24 bytes remain from here, so the stream runs out after two values although the
  // stated length promises six.
  ASSERT_EQ(kResultSuccess, out.Seek(16));
  EXPECT_NE(kResultSuccess, read.ReadToolSettings(&out, 24)) << "a block cut short by the stream";
}

}  // namespace
