// The ink pen on real paint cells: the nib's coverage, its angle filter, the
// taper and the samples put in at the end of a stroke, the re-render, its
// properties and settings block.
#include "app/tools/painting/ink/ink_pen.h"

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

// Runs the ink pen both through direct calls and through whole strokes, and compares coverage,
// angles, taper, samples, properties and saved settings with worked numbers. Single-dab tests set
// the pen's state by hand, modulate it and read raw coverage from the transit tiles, while stroke
// tests go through DrawStroke and read the committed cells. The globals for multithreading and the
// last wheel value outlive a test, so the fixture sets them before each one and puts threading
// back to one worker afterwards. Only the banding test turns the workers on.
struct InkPen : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    MultithreadingEnabled = 0;
    InkPenLastWheel = 1.0f;
  }
  void TearDown() override {
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    ToolFixture::TearDown();
  }
};

// The coverage of every cell after one dab of the pen at (x, y).
std::vector<uint32_t> OneDab(CInkPen& pen, Surface& surface, float x, float y) {
  pen.currentState.point = StrokePoint(At(x, y));
  // Both ends of the segment are the same point, so the dab has no movement that could influence
  // its pressure or its angle.
  pen.previousState.point = pen.currentState.point;
  // Modulation has to run before the dab is drawn, because it works out the nib angle and the
  // effective nib width.
  pen.ApplyPressureModulation();
  Rect rect;
  // An EXPECT is used because a fatal ASSERT returns without a value, which does not compile in a
  // function that returns a vector.
  EXPECT_EQ(kResultHandled, pen.RenderInkDab(&surface.target, &rect, 0, 0));
  std::vector<uint32_t> out;
  CPaintCellMap* map = surface.Map();
  const Rect bounds = map->GetBounds();
  for (int32_t cy = 0; cy < bounds.bottom; ++cy) {
    for (int32_t cx = 0; cx < bounds.right; ++cx) {
      CTransitTile* tile = map->GetTransitTileLocked(TileIndexOf(cx, cy, map->GetTileColumns()), 1);
      // Coverage is one 16-bit value a cell. The mask reduces canvas coordinates to coordinates
      // within the tile, and a cell whose tile does not exist counts as zero.
      out.push_back(tile != nullptr
                        ? reinterpret_cast<const uint16_t*>(tile->GetPixels())[(cy & kTileMask) * kTileSize + (cx & kTileMask)]
                        : 0u);
    }
  }
  return out;
}

TEST_F(InkPen, RoundAndFlatNibsCoverTheirShapeSoftOrHard) {
  struct Case {
    const char* name;
    int32_t flat;
    int32_t antialias;
    float nibWidth;
    double area;  // in full cells
  };
  // A nib of length 40.5 at full size: b = 20.25. Coverage ramps over the
  // cell inside each edge, so the round nib at full width covers a disc of
  // radius b - 0.5, the flat one at half width (t = 10.125) a rectangle of
  // 2t - 1 by 2b - 1.
  const Case cases[] = {
      {"round, soft", 0, 1, 1.0f, 3.14159 * 19.75 * 19.75},
      {"round, hard", 0, 0, 1.0f, 3.14159 * 19.75 * 19.75},
      {"flat, soft", 1, 1, 0.5f, 19.25 * 39.5},
      {"flat, hard", 1, 0, 0.5f, 19.25 * 39.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface(100, 100);
    CInkPen pen;
    pen.Touch();
    pen.flatNib = c.flat;
    pen.antialias = c.antialias;
    pen.nibWidth = c.nibWidth;
    // The nib length is size * 149.5 + 0.5, so this size gives the 40.5 cells used above.
    pen.size = 40.0f / 149.5f;
    const std::vector<uint32_t> cov = OneDab(pen, surface, 50, 50);
    double sum = 0.0;
    int32_t partial = 0;
    for (uint32_t v : cov) {
      // Full coverage is 65535, so the sum comes out in whole cells and can be compared with an
      // area.
      sum += v / 65535.0;
      if (v != 0 && v != 65535) ++partial;
    }
    // Three percent leaves about 37 cells of play for the round nib (area near 1225) and about 23
    // for the flat one (area near 760), enough for the stepped edge of a hard nib.
    EXPECT_NEAR(c.area, sum, c.area * 0.03);
    if (c.antialias == 0) EXPECT_EQ(0, partial) << "all or nothing";
    else EXPECT_GT(partial, 10) << "a soft edge";
    EXPECT_EQ(65535u, cov[50 * 100 + 50]);
    // This cell lies 25 to the right of the centre, past the half length of 20.25.
    EXPECT_EQ(0u, cov[50 * 100 + 50 + 25]) << "nothing beyond the nib";
  }

  // Below a nib length of 2 the dab keeps its 2 cells but fades.
  Surface surface(20, 20);
  CInkPen pen;
  pen.Touch();
  pen.size = 0.5f / 149.5f;  // length 0.5 + 0.5 = 1
  const std::vector<uint32_t> faint = OneDab(pen, surface, 10, 10);
  // Half of full coverage is the length 1 divided by the minimum of 2.
  EXPECT_NEAR(0.5 * 65535.0, faint[10 * 20 + 10], 2.0);
}

TEST_F(InkPen, TheNibTurnsTheShortWayAndAFastTurnWidensIt) {
  CInkPen pen;
  pen.Touch();
  pen.nibWidth = 0.2f;
  // A non-zero segment count marks a sample inside a stroke, which is what makes the angle filter
  // run.
  pen.segmentCount = 1;
  pen.previousNibAngle = 0.95f;
  pen.fixedAngle = 0.8f;  // 0.8 + 0.25 wraps to 0.05, a tenth of a turn on
  pen.ApplyPressureModulation();
  // The filter moves a tenth of the way: the short gap from 0.95 to 0.05 is +0.1, so the angle
  // becomes 0.95 + 0.01. Going the long way round would give 0.86 instead.
  EXPECT_NEAR(0.96f, pen.nibAngle, 1e-5f);
  EXPECT_NEAR(0.96f, pen.previousNibAngle, 1e-5f);
  // A turn of a hundredth: d = 0.02, k = 0.08.
  EXPECT_NEAR(0.2f + 0.8f * 0.08f, pen.effectiveNibWidth, 1e-4f);
  // The first sample of a stroke takes the angle as it is.
  pen.segmentCount = 0;
  pen.ApplyPressureModulation();
  // The earlier 0.96 is ignored here. If it were filtered in, every new stroke would start at an
  // angle left over from the last one.
  EXPECT_NEAR(0.05f, pen.nibAngle, 1e-5f);
  // With no turn measured there is nothing to widen, so the set width of 0.2 stays.
  EXPECT_FLOAT_EQ(0.2f, pen.effectiveNibWidth);
}

TEST_F(InkPen, TheTaperProfilesFollowTheBalance) {
  CInkPen pen;
  // At full taper the factor is the bare profile, so the table can list its values directly.
  pen.taper = 1.0f;
  const struct {
    float balance;
    float start;
    float middle;
    float end;
  } cases[] = {
      {0.005f, 1.0f, 0.5f, 0.0f},  // the end only
      {0.995f, 0.0f, 0.5f, 1.0f},  // the start only
      {0.5f, 0.0f, 1.0f, 0.0f},    // both ends
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.balance);
    pen.taperBalance = c.balance;
    EXPECT_NEAR(c.start, pen.TaperFactor(0.0f), 1e-6f);
    EXPECT_NEAR(c.middle, pen.TaperFactor(0.5f), 1e-6f);
    EXPECT_NEAR(c.end, pen.TaperFactor(1.0f), 1e-6f);
  }
  pen.taperBalance = 0.5f;
  EXPECT_FLOAT_EQ(pen.TaperFactor(0.2f), pen.TaperFactor(0.8f)) << "symmetric";
  pen.taper = 0.25f;
  // The taper scales the drop from 1: the profile is 0 at the start, so 1 - 0.25 * (1 - 0) leaves
  // 0.75.
  EXPECT_NEAR(0.75f, pen.TaperFactor(0.0f), 1e-6f) << "a light taper keeps three quarters";
}

TEST_F(InkPen, SamplesArePutInByTheNibsSpacingAndALongJumpStaysBounded) {
  CInkPen pen;
  pen.Touch();
  // Smoothing would move the samples, and the exact x positions checked below would no longer
  // hold.
  pen.smoothing = 0.0f;
  pen.taper = 0.5f;
  pen.flatNib = 1;  // spacing 1
  pen.recordedSamples.Add(At(0, 0));
  pen.recordedSamples.Add(At(10, 0));
  pen.recordedSamples.Add(At(20, 0));
  pen.SmoothAndTaperStroke();
  // round(10 - 0.5) = 10 steps a pair: 9 new samples in each.
  ASSERT_EQ(3 + 2 * 9, pen.recordedSamples.count);
  // One sample a cell from 0 to 20 means that each index equals its x, which also shows that the
  // original samples kept their places and order.
  for (int32_t i = 0; i < pen.recordedSamples.count; ++i) EXPECT_NEAR(static_cast<float>(i), pen.recordedSamples.data[i].x, 1e-4f);
  // Sample 10 is the middle of the 21, where the default balance of 0.5 leaves full pressure,
  // while the first sample is reduced by the taper.
  EXPECT_LT(pen.recordedSamples.data[0].pressure, pen.recordedSamples.data[10].pressure) << "tapered before";

  // A thin round nib's spacing is a fraction of a cell; a jump across the
  // canvas gets no more than a sample per cell.
  CInkPen thin;
  thin.Touch();
  thin.taper = 0.5f;
  thin.smoothing = 0.0f;
  // The nib length is then about 2 cells (0.01 * 149.5 + 0.5).
  thin.size = 0.01f;
  thin.recordedSamples.Add(At(0, 0));
  thin.recordedSamples.Add(At(1, 0));
  thin.recordedSamples.Add(At(4001, 0));
  thin.SmoothAndTaperStroke();
  // The lower bound shows that the jump really is filled, so that a pen which skipped long gaps
  // would fail.
  EXPECT_GT(thin.recordedSamples.count, 2000);
  // The three recorded samples plus at most one for each of the 4000 cells of the jump make 4003.
  EXPECT_LE(thin.recordedSamples.count, 4003);
}

// Counts the nib sizes asked for (one a dab) at the end of the stroke.
class CountingPen : public CInkPen {
 public:
  // The call is counted and then passed on, so the pen draws exactly as it would without the
  // counter.
  float GetSizeInPixels(const StrokeSample* sample) override {
    ++sized;
    return CInkPen::GetSizeInPixels(sample);
  }
  // Taking the difference around the base call leaves out the live dabs already counted in sized,
  // and lets one pen draw several strokes without a reset.
  ResultCode NewStroke(CCanvas* canvas, CanvasOpRecord* target) override {
    const int32_t before = sized;
    const ResultCode code = CInkPen::NewStroke(canvas, target);
    atEnd = sized - before;
    return code;
  }
  int32_t sized = 0;
  int32_t atEnd = 0;
};

TEST_F(InkPen, ASingleSampleIsDrawnOnceAndALongerStrokeAgainAtTheEnd) {
  Surface surface(200, 100);
  CountingPen pen;
  pen.Touch();
  pen.taper = 0.5f;
  pen.size = 0.1f;
  ASSERT_EQ(kResultSuccess, DrawStroke(pen, surface, {At(50, 50)}).result);
  EXPECT_EQ(0, pen.atEnd) << "no re-render of a tap";
  // No transit layer may remain once the stroke has been committed to the cells.
  EXPECT_EQ(0, surface.Map()->IsTransitPresent());
  EXPECT_NE(0u, surface.CellAt(50, 50).colour >> 24) << "the tap is committed";

  ASSERT_EQ(kResultSuccess, DrawStroke(pen, surface, Line(20, 30, 180, 30, 4)).result);
  EXPECT_GT(pen.atEnd, 40) << "measured and drawn again";
  // The replay mark and the recorded samples must be cleared, or the next stroke of the same pen
  // would start with this one's data.
  EXPECT_EQ(0, pen.replaying);
  EXPECT_EQ(0, pen.recordedSamples.count);
  EXPECT_EQ(0, surface.Map()->IsTransitPresent());
  EXPECT_NE(0u, surface.CellAt(100, 30).colour >> 24);

  // Without smoothing and taper the live stroke is final.
  pen.smoothing = 0.0f;
  pen.taper = 0.0f;
  ASSERT_EQ(kResultSuccess, DrawStroke(pen, surface, Line(20, 70, 180, 70, 4)).result);
  EXPECT_EQ(0, pen.atEnd);
  EXPECT_NE(0u, surface.CellAt(100, 70).colour >> 24);
}

TEST_F(InkPen, LargeNibsAreTheSameInlineAndInBands) {
  // Each call builds its own surface and pen, so that the thread settings and the nib shape are
  // the only differences between two results.
  const auto paint = [&](int32_t multithreading, int32_t workers, int32_t flat) {
    MultithreadingEnabled = multithreading;
    WorkerCount = workers;
    Surface surface(240, 160);
    CInkPen pen;
    pen.Touch();
    pen.size = 0.7f;  // dabs large enough to be split into bands
    pen.flatNib = flat;
    pen.nibWidth = 0.3f;
    pen.fixedAngle = 0.1f;
    pen.taper = 0.6f;
    EXPECT_EQ(kResultSuccess, DrawStroke(pen, surface, Line(40, 40, 200, 120, 5)).result);
    return surface.Cells();
  };
  for (int32_t flat = 0; flat < 2; ++flat) {
    SCOPED_TRACE(flat);
    // The inline result is the reference. Every cell must match exactly, because bands that
    // overlapped or left a gap would alter cells at their borders.
    const std::vector<uint64_t> alone = paint(0, 1, flat);
    EXPECT_TRUE(alone == paint(1, 4, flat));
    EXPECT_TRUE(alone == paint(1, 1, flat)) << "one worker never bands";
  }
}

TEST_F(InkPen, ItListsSetsAndAnswersItsProperties) {
  CInkPen pen;
  ToolPropertyList list;
  ASSERT_EQ(kResultSuccess, pen.ListProperties(&list));
  const uint32_t ids[] = {0xB2D05E47, 0xB2D05E65, kPropertySeparator, 0xB2D05E34, kPropertySeparator,
                          0xB2D05E4A, 0xB2D05E48, 0xB2D05E49,         kPropertySeparator, 0xB2D05E4B,
                          0xB2D05E3A, 150159,     kPropertySeparator, 0xB2D05E58, 0xB2D05E64};
  const int32_t kinds[] = {4, 5, 14, 5, 14, 2, 5, 5, 14, 5, 5, 5, 14, 2, 6};
  // This must be fatal, since the loop below indexes the two 15-entry tables up to the list's own
  // count.
  ASSERT_EQ(15, list.count);
  for (int32_t i = 0; i < list.count; ++i) {
    EXPECT_EQ(ids[i], list.data[i]->id) << i;
    EXPECT_EQ(kinds[i], list.data[i]->kind) << i;
  }
  EXPECT_EQ(23, list.data[0]->count);
  EXPECT_EQ(50144, list.data[0]->listResource);
  EXPECT_EQ(50145, list.data[0]->secondResource);
  // The list owns its property records here, so they are freed once the checks are done.
  FreeToolProperties(&list);

  // The value 3.0 comes back as 1.0 because that property is a switch. The last id is unknown:
  // setting it still succeeds, and reading it gives 0.
  const struct {
    uint32_t id;
    float set;
    float got;
  } cases[] = {{0xB2D05E65, 0.4f, 0.4f}, {0xB2D05E34, 0.8f, 0.8f},  {0xB2D05E4A, 3.0f, 1.0f},
               {0xB2D05E48, 0.3f, 0.3f}, {0xB2D05E49, 0.2f, 0.2f},  {0xB2D05E4B, 0.6f, 0.6f},
               {0xB2D05E3A, 0.7f, 0.7f}, {150159, 0.1f, 0.1f},      {0xB2D05E58, 0.0f, 0.0f},
               {0xB2D05E64, 0.9f, 0.9f}, {0x12345, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(kResultSuccess, pen.SetProperty(c.id, c.set));
    EXPECT_FLOAT_EQ(c.got, pen.GetProperty(c.id)) << std::hex << c.id;
  }
  // Without the program's text lists the blend-mode choice changes nothing.
  pen.blendMode = 3;
  EXPECT_EQ(kResultSuccess, pen.SetProperty(0xB2D05E47, 99.0f));
  EXPECT_EQ(3, pen.blendMode);

  pen.ResetDefaults();
  EXPECT_FLOAT_EQ(1.0f, pen.nibWidth);
  EXPECT_FLOAT_EQ(0.1f, pen.smoothing);
  EXPECT_EQ(1, pen.antialias);
  EXPECT_FLOAT_EQ(0.5f, pen.taperBalance);
  // The angle filter's memory is cleared as well as the settings.
  EXPECT_FLOAT_EQ(0.0f, pen.previousNibAngle);
}

TEST_F(InkPen, ItsSettingsBlockComesBackAndShortBlocksKeepTheRest) {
  CInkPen written;
  written.nibWidth = 0.3f;
  written.fixedAngle = 0.4f;
  written.flatNib = 1;
  written.smoothing = 0.5f;
  written.blendMode = 7;
  written.blendOpacity = 0.6f;
  written.antialias = 0;
  written.taper = 0.7f;
  written.taperBalance = 0.2f;
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, written.WriteToolSettings(&stream));
  // Nine fields of four bytes each.
  ASSERT_EQ(36, stream.GetLength());
  // Each length ends after a whole field: 16 stops before the blend mode, 24 before antialias, 28
  // before the taper and 32 before the balance. Fields past the end keep the defaults of a new
  // pen.
  const struct {
    int64_t length;
    int32_t mode;
    int32_t antialias;
    float taper;
    float balance;
  } cases[] = {{16, 0, 1, 0.0f, 0.5f}, {24, 7, 1, 0.0f, 0.5f}, {28, 7, 0, 0.0f, 0.5f},
               {32, 7, 0, 0.7f, 0.5f}, {36, 7, 0, 0.7f, 0.2f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    CInkPen read;
    // Every read moves the stream, so it is rewound for each length.
    ASSERT_EQ(kResultSuccess, stream.Seek(0));
    ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, c.length));
    EXPECT_FLOAT_EQ(0.3f, read.nibWidth);
    EXPECT_FLOAT_EQ(0.4f, read.fixedAngle);
    EXPECT_EQ(1, read.flatNib);
    EXPECT_FLOAT_EQ(0.5f, read.smoothing);
    EXPECT_EQ(c.mode, read.blendMode);
    EXPECT_EQ(c.antialias, read.antialias);
    EXPECT_FLOAT_EQ(c.taper, read.taper);
    EXPECT_FLOAT_EQ(c.balance, read.taperBalance);
  }
  // A block written by hand with values out of range: fractions are held to 0..1, the switch value
  // 9 becomes 1, and the bad blend mode falls back to 0.
  vCMemFile out;
  ASSERT_EQ(kResultSuccess, out.WriteFloat(4.0f));
  ASSERT_EQ(kResultSuccess, out.WriteFloat(-4.0f));
  ASSERT_EQ(kResultSuccess, out.WriteInt32(9));
  ASSERT_EQ(kResultSuccess, out.WriteFloat(0.5f));
  ASSERT_EQ(kResultSuccess, out.WriteInt32(40));
  ASSERT_EQ(kResultSuccess, out.WriteFloat(2.0f));
  ASSERT_EQ(kResultSuccess, out.Seek(0));
  CInkPen read;
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&out, 24));
  EXPECT_FLOAT_EQ(1.0f, read.nibWidth);
  EXPECT_FLOAT_EQ(0.0f, read.fixedAngle);
  EXPECT_EQ(1, read.flatNib);
  EXPECT_EQ(0, read.blendMode) << "a mode outside 0..27";
  EXPECT_FLOAT_EQ(1.0f, read.blendOpacity);
  // From offset 12 just 12 bytes are left, while the call announces 36, so the read has to report
  // failure.
  ASSERT_EQ(kResultSuccess, out.Seek(12));
  EXPECT_NE(kResultSuccess, read.ReadToolSettings(&out, 36)) << "a block cut short by the stream";
}

}  // namespace
