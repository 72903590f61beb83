// The palette knife on real paint cells: its type clamps and the property
// list that follows the type, the head at pen down, the blade's scrape that
// spares thin films and dry paint, the carried paint, the bevel's mirror for
// symmetry copies, the first dab's pressure, the smudge types through the
// engine, its settings block, and the same cells inline and in bands.
#include "app/tools/painting/knife/palette_knife.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/cells/paint_cell_nav.h"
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

// Writes one identical paint cell over the whole rectangle. Gloss and metal stay zero, and a wet
// of 0 gives dry paint of the same colour and height, which the blade must treat differently.
void FillWet(Surface& surface, const Rect& rect, uint32_t colour, uint16_t height, int32_t wet = 1) {
  CPaintCell paint{};
  paint.colour = colour;
  paint.height = height;
  paint.SetFlag(wet);
  CPaintCellNav nav(surface.Map(), &rect);
  nav.FillCells(&paint);
}

// Runs every case inline with one worker unless the test asks for more. TearDown clears the
// document services before the fixture, and the documents member they point at, is destroyed. It
// also resets the threading, so a test that ends with eight workers does not pass them on.
struct PaletteKnife : tool_test::ToolFixture {
  dab_test::UndoDocuments documents;

  void SetUp() override {
    ToolFixture::SetUp();
    UseThreading(0, 1);
    SetCanvasDocumentServices(&documents);
    // This colour is strong in red and weak in blue, the reverse of the 0xFF2040C0 paint on the
    // canvas, so a test can tell carried paint from the tool's own.
    backbone.colour.red = 0.8f;
    backbone.colour.green = 0.7f;
    backbone.colour.blue = 0.1f;
  }
  void TearDown() override {
    SetCanvasDocumentServices(nullptr);
    UseThreading(1, 1);
    ToolFixture::TearDown();
  }
  // A blade of the size in pixels at full pressure.
  static void Prepare(CPaletteKnifeNew& tool, int32_t type, float pixels) {
    // The size goes straight into the field after SetProperty has already rebuilt the brush. A
    // type 0 knife therefore gets the profile for this size at the next ApplyPressureModulation,
    // not here.
    tool.Touch();
    tool.SetProperty(kPropertyKnifeType, static_cast<float>(type));
    // The inverse of minimum + size x (maximum - minimum): 30 pixels for a blade is 26 / 116,
    // about 0.224, and 50 pixels for a smudge type would be 47 / 147.
    tool.size = type < 2 ? (pixels - 4.0f) / 116.0f : (pixels - 3.0f) / 147.0f;
  }
};

// Pins how a float becomes a type, which rows each type lists, and which messages a type change
// sends.
TEST_F(PaletteKnife, TheTypeIsClampedAndTheListFollowsIt) {
  CPaletteKnifeNew tool;
  // The float is rounded, not cut off, so 0.6 selects type 1 and 2.4 type 2. Out of range values
  // go to the nearest end and NaN to 0. A negative type therefore ends at 0 here, while the same
  // value in a settings block reads as 1.
  const struct {
    float set;
    int32_t type;
  } cases[] = {{7.0f, 4}, {-1.0f, 0}, {2.4f, 2}, {0.6f, 1}, {3.0f, 3}, {NAN, 0}};
  for (const auto& c : cases) {
    tool.SetProperty(kPropertyKnifeType, c.set);
    EXPECT_EQ(c.type, tool.knifeType) << c.set;
    EXPECT_FLOAT_EQ(static_cast<float>(c.type), tool.GetProperty(kPropertyKnifeType));
  }

  // Each type lists its own properties between the common head and the size.
  const struct {
    int32_t type;
    int32_t fixedAngleOn;
    std::vector<uint32_t> middle;
  } lists[] = {
      {0, 0, {0xB2D05E36, 0xB2D05E3F, kPropertySeparator, 0xB2D0607D}},
      {1, 1, {0xB2D05E36, 0xB2D05E3F, kPropertySeparator, 0xB2D0607D, 0xB2D05E49}},
      {2, 0, {0xB2D05E61}},
      {3, 0, {0xB2D05E37}},
      {4, 0, {0xB2D05E5A, kPropertySeparator, 0xB2D05E5B, 0xB2D05E5C, 0xB2D05E5D, kPropertySeparator, 0xB2D05E5E}},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.type);
    // Both fields are written directly so that the list is built from exactly this state. The
    // bevel row has the fixed angle switched on and expects one id more than the blade row,
    // 0xB2D05E49.
    tool.knifeType = l.type;
    tool.fixedAngleOn = l.fixedAngleOn;
    ToolPropertyList list;
    ASSERT_EQ(kResultSuccess, tool.ListProperties(&list));
    // The four extra rows are the type, 0xB2D05E34 and a separator in front and the size at the
    // end, so scatter with its seven middle rows gives 11.
    ASSERT_EQ(static_cast<int32_t>(l.middle.size()) + 4, list.count);
    EXPECT_EQ(0xB2D05E60u, list.data[0]->id);
    EXPECT_EQ(kToolPropertyListedChoice, list.data[0]->kind);
    // One choice for each type from 0 to 4.
    EXPECT_EQ(5, list.data[0]->count);
    EXPECT_EQ(0xB2D05E34u, list.data[1]->id);
    EXPECT_EQ(kPropertySeparator, list.data[2]->id);
    for (size_t i = 0; i < l.middle.size(); ++i) EXPECT_EQ(l.middle[i], list.data[3 + i]->id) << i;
    EXPECT_EQ(0xB2D05E64u, list.data[list.count - 1]->id);
    EXPECT_EQ(kToolPropertySize, list.data[list.count - 1]->kind);
    // The list is local to the pass, so its entries are released before the next pass makes a new
    // one.
    FreeToolProperties(&list);
  }
  // A null list is accepted and answered with success.
  EXPECT_EQ(kResultSuccess, tool.ListProperties(nullptr));

  // A type change tells the UI manager to list again, and whether the knife
  // counts as enabled: the smudge types always do.
  tool.enabled = 0;
  // The type changes at the top of the test would otherwise be counted with the two below. The
  // loop above left the type at 4, so setting 1 and then 3 are both real changes.
  ui.log.clear();
  tool.SetProperty(kPropertyKnifeType, 1.0f);
  tool.SetProperty(kPropertyKnifeType, 3.0f);
  const std::vector<tool_test::Sent> lists_ = ui.Of(kMessageToolPropertiesChanged);
  ASSERT_EQ(2u, lists_.size());
  EXPECT_EQ(static_cast<int32_t>(0xB2D05E60), lists_[0].low);
  const std::vector<tool_test::Sent> enabled = ui.Of(kMessageToolEnabled);
  ASSERT_EQ(2u, enabled.size());
  // With enabled at 0 the bevel reports 0, but blur reports 1 although the field has not changed.
  EXPECT_EQ(0, enabled[0].word);
  EXPECT_EQ(1, enabled[1].word);
}

// At size 0.5 a blade measures 4 + 0.5 x 116 = 62 pixels and a smudge type 3 + 0.5 x 147 = 76.5.
// The blade's spacing grows with its size, 62 / 50 + 2 = 3.24, while the smudge types answer 5
// here. Smear and scatter differ in IsBuildUpOff alone.
TEST_F(PaletteKnife, SizesSpacingAndCapsAnswerByType) {
  CPaletteKnifeNew tool;
  tool.InitModulationRows();
  tool.size = 0.5f;
  StrokeSample s;
  const struct {
    int32_t type;
    float pixels, spacing, cap, medium;
    int32_t path, buildUp, buildUpOff, wet;
  } cases[] = {{0, 4.0f + 58.0f, 62.0f / 50.0f + 2.0f, 0.1f, 0.05f, 1, 0, 0, 1},
               {1, 4.0f + 58.0f, 62.0f / 50.0f + 2.0f, 0.1f, 0.05f, 1, 0, 0, 1},
               {2, 3.0f + 73.5f, 5.0f, 1.0f, 1.0f, 0, 1, 1, 0},
               {4, 3.0f + 73.5f, 5.0f, 1.0f, 1.0f, 0, 1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    tool.knifeType = c.type;
    EXPECT_FLOAT_EQ(c.pixels, tool.GetSizeInPixels(&s));
    EXPECT_FLOAT_EQ(c.spacing, tool.GetDabSpacing(c.pixels));
    EXPECT_FLOAT_EQ(c.cap, tool.GetStartCapFactor());
    EXPECT_FLOAT_EQ(c.cap, tool.GetCornerCapFactor());
    EXPECT_FLOAT_EQ(c.cap, tool.GetEndCapFactor());
    EXPECT_FLOAT_EQ(c.medium, tool.GetMediumFactor());
    EXPECT_EQ(c.path, tool.PathHook());
    EXPECT_EQ(c.buildUp, tool.IsBuildUp());
    EXPECT_EQ(c.buildUpOff, tool.IsBuildUpOff());
    EXPECT_EQ(c.wet, tool.IsWetTool());
  }
}

// The previous factor is normally the factor of the dab before. At the start of a stroke that is a
// leftover of the last stroke, so the first dab must use its own pressure for both.
TEST_F(PaletteKnife, TheFirstDabTakesItsOwnPressureAsThePrevious) {
  CPaletteKnifeNew tool;
  tool.InitModulationRows();
  tool.currentState.point.pressure = 0.4f;
  tool.previousState.point.pressure = 0.4f;
  // A leftover factor that must not show up as the previous one; 0.4 is expected in both places.
  tool.pressureFactor = 0.9f;
  // The spline cursor may have moved on already; the dabs painted decide.
  tool.dabCount = 3.0f;
  // dabCount is already 3 while segmentCount is still 0, so a check on the wrong counter would
  // take 0.9 as the previous factor.
  tool.segmentCount = 0;
  tool.ApplyPressureModulation();
  EXPECT_FLOAT_EQ(0.4f, tool.pressureFactor);
  EXPECT_FLOAT_EQ(0.4f, tool.previousPressureFactor);
  EXPECT_FLOAT_EQ(0.4f, tool.inputs.previousPressure);
  tool.segmentCount = 1;
  // The previous point keeps 0.4, so the new factor is (0.8 + 0.4) / 2 = 0.6, and the 0.4 worked
  // out by the call before becomes the previous factor.
  tool.currentState.point.pressure = 0.8f;
  tool.ApplyPressureModulation();
  EXPECT_FLOAT_EQ(0.6f, tool.pressureFactor) << "the mean of the two points";
  EXPECT_FLOAT_EQ(0.4f, tool.previousPressureFactor);
}

// The same leftover head is taken through pen down twice, once without blade load, where it must
// be emptied, and once with it, where old and new colour mix.
TEST_F(PaletteKnife, WithoutBladeLoadAnEnabledKnifeStartsEveryStrokeEmpty) {
  Surface surface(120, 80);
  for (const float load : {0.0f, 0.5f}) {
    SCOPED_TRACE(load);
    CPaletteKnifeNew tool;
    Prepare(tool, 0, 30.0f);
    tool.bladeLoad = load;
    // Paint left on the head by an earlier stroke. It must vanish at load 0 and still show in the
    // mix at load 0.5.
    for (BrushHeadEntry& entry : tool.currentState.brushHead) entry.colour = 0xFF204080u;
    // With changed at 0 the loaded head keeps most of what it carried, which the mixed colour
    // expected below depends on.
    tool.changed = 0;
    tool.strokeCount = 1;  // not the first stroke, which starts clean anyway
    StrokeSample s = At(60, 40);
    ASSERT_EQ(kResultSuccess, tool.PenDown(&surface.canvas, &surface.target, &s));
    const BrushHeadEntry& entry = tool.currentState.brushHead[60];
    if (load == 0.0f) {
      EXPECT_EQ(0u, entry.colour);
      EXPECT_EQ(0u, COilPaintNew::HeadAmount(entry));
    } else {
      CPixel expected = 0;
      uint32_t colour = 0;
      tool.GetCurrentColourARGB(&colour);
      // The weight 50 / 255 is about 0.196, so four fifths of the leftover colour remain.
      LerpPaintColours(&expected, 0xFF204080u, colour, 50.0f / 255.0f);
      EXPECT_EQ(expected, entry.colour) << "a fifth of the way toward the colour";
      // The head counts in units of 20, so 2500 stands for 50000 of paint.
      EXPECT_EQ(2500u, COilPaintNew::HeadAmount(entry));
    }
    EXPECT_EQ(250, entry.wordA);
    ASSERT_EQ(kResultSuccess, tool.PenUp(&surface.canvas, &surface.target, &s));
  }
}

// Calls PaintDab on single cells without a stroke, so everything the stroke would have prepared is
// set by hand: the profile, both heads, the segment kind and the two pressure factors.
TEST_F(PaletteKnife, TheBladeScrapesWetPaintButNeverBelowAFilmAndNotDryPaint) {
  CPaletteKnifeNew tool;
  tool.size = 0.5f;
  // No ApplyPressureModulation runs in this test, so the profile for the size just written has to
  // be built here.
  tool.RebuildBrush();
  // A head of opaque paint that lays no height of its own.
  for (int32_t i = 0; i < kBrushHeadBristles; ++i) {
    tool.currentState.brushHead[i].colour = 0xFF808080u;
    tool.currentState.brushHead[i].value = 0;
    // Both ends of the segment carry the same head, so the cell's place along the segment cannot
    // change the paint it receives.
    tool.previousState.brushHead[i] = tool.currentState.brushHead[i];
  }
  tool.SegmentKind = kSegmentMiddle;
  tool.pressureFactor = 1.0f;
  tool.previousPressureFactor = 1.0f;
  // A height of 5 is the film the blade leaves. 3000 must drop but not under 5, 6 may lose at most
  // one, and 5 has nothing to give. The dry row has equal bounds because its height must not move
  // at all.
  const struct {
    const char* name;
    uint16_t height;
    int32_t wet;
    int32_t lowest, highest;
  } cases[] = {
      {"thick wet paint is scraped", 3000, 1, 5, 2999},
      {"a wet film below 6 stays", 5, 1, 5, 5},
      {"a wet cell of 6 keeps 5", 6, 1, 5, 6},
      {"dry paint is not scraped", 3000, 0, 3000, 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintCell cell{};
    cell.colour = 0xFF2040C0u;
    cell.height = c.height;
    cell.SetFlag(c.wet);
    const Vec2 at{0.5f, 0.5f};
    // The cell lies in the middle of the piece both ways, with full coverage of 256 and a grain of
    // 0.
    tool.PaintDab(&cell, 0, &at, 40.0f, 256);
    EXPECT_GE(cell.height, c.lowest);
    EXPECT_LE(cell.height, c.highest);
  }
}

// The paint ends at x = 110 and the stroke runs on to 220, so whatever lies beyond the edge was
// brought there by the head. Blade load is left at its default of 0, so the knife adds no colour
// of its own.
TEST_F(PaletteKnife, TheBladeCarriesWetPaintOntoBareCanvasAndFlattensIt) {
  Surface surface(260, 100);
  FillWet(surface, Rect{0, 0, 110, 100}, 0xFF2040C0u, 6000);
  CPaletteKnifeNew tool;
  Prepare(tool, 0, 30.0f);
  ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(40, 50, 220, 50)).result);
  int32_t carried = 0;
  int64_t under = 0;
  // Starts ten cells past the paint's edge, so that the edge itself is not counted as carried
  // paint.
  for (int32_t x = 120; x < 220; ++x) {
    const CPaintCell cell = surface.CellAt(x, 50);
    if ((cell.colour >> 24) != 0) {
      ++carried;
      EXPECT_GT(PixelBlue(cell.colour), PixelRed(cell.colour)) << "only the canvas's blue, at " << x;
    }
  }
  // Sums 50 cells along the middle of the stroke. Untouched they would give 300000, an average of
  // 6000.
  for (int32_t x = 50; x < 100; ++x) under += surface.CellAt(x, 50).height;
  EXPECT_GT(carried, 5) << "blue dragged past the paint's edge";
  EXPECT_LT(under / 50, 6000) << "the blade flattens the paint it passes over";
  // This cell is 40 rows from the stroke's line, while the 30 pixel blade reaches about 15 to
  // either side.
  EXPECT_EQ(6000, surface.CellAt(60, 10).height) << "paint outside the blade stays";
}

// The plain table serves as the reference. A mirrored copy must hold it in reverse order, so that
// its bristle 0 has the height of plain bristle 119.
TEST_F(PaletteKnife, TheBevelRisesAcrossTheBladeAndIsMirroredForOddCopies) {
  CPaletteKnifeNew tool;
  tool.knifeType = kKnifeBevel;
  tool.RebuildBrush();
  EXPECT_FLOAT_EQ(0.95f, tool.bristleOffsets[0].y);
  EXPECT_LT(tool.bristleOffsets[119].y, tool.bristleOffsets[60].y);
  EXPECT_LT(tool.bristleOffsets[10].x, tool.bristleOffsets[110].x);
  Vec2 plain[kBrushHeadBristles];
  std::copy(tool.bristleOffsets, tool.bristleOffsets + kBrushHeadBristles, plain);

  // Only an odd copy under a mirroring symmetry is reversed: index 2 is even, and type 3 leaves
  // even index 1 as it is.
  const struct {
    int32_t index;
    int32_t symmetry;
    bool mirrored;
  } cases[] = {{1, 4, true}, {2, 4, false}, {1, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    backbone.symmetryType = c.symmetry;
    CPaletteKnifeNew copy;
    copy.knifeType = kKnifeBevel;
    copy.symmetryIndex = c.index;
    copy.RebuildBrush();
    for (int32_t i = 0; i < kBrushHeadBristles; ++i) {
      const Vec2 expected = c.mirrored ? plain[kBrushHeadBristles - 1 - i] : plain[i];
      EXPECT_FLOAT_EQ(expected.y, copy.bristleOffsets[i].y) << i;
    }
  }

  // A symmetry setting changed while bevelled rebuilds at the next dab.
  tool.symmetryIndex = 1;
  backbone.symmetryType = 4;
  EXPECT_EQ(kResultSuccess, tool.OnMessage(0xFF00117F, nullptr, 0, 0, 0));
  EXPECT_EQ(0, tool.rebuildMark) << "a query changes nothing";
  // The message just sets the mark. The rebuild waits for ApplyPressureModulation, which also
  // clears the mark, so a setting that changes several times between two dabs costs one rebuild.
  EXPECT_EQ(kResultSuccess, tool.OnMessage(0xFF00117E, nullptr, 0, 0, 1));
  EXPECT_EQ(1, tool.rebuildMark);
  tool.ApplyPressureModulation();
  EXPECT_EQ(0, tool.rebuildMark);
  EXPECT_FLOAT_EQ(plain[119].y, tool.bristleOffsets[0].y);
}

// Runs the same stroke over the same cells twice, first with the bare engine and then with the
// knife, and wants equal cells. This holds as long as the knife does no more than fill the
// engine's inputs in these types.
TEST_F(PaletteKnife, TheSmudgeTypesPaintWhatTheEngineDoes) {
  for (const int32_t type : {kSmudgeSmear, kSmudgeBlur, kSmudgeScatter}) {
    SCOPED_TRACE(type);
    std::vector<uint64_t> cells[2];
    for (int32_t k = 0; k < 2; ++k) {
      Surface surface(200, 120);
      FillWet(surface, Rect{0, 0, 100, 120}, 0xFFD02010u, 300);
      // Translucent thin paint beside opaque thicker paint, over bare canvas in the lower right,
      // gives the stroke edges in colour, alpha and height to work on.
      FillWet(surface, Rect{100, 0, 200, 60}, 0x801030D0u, 20);
      CSmudgeNew engine;
      CPaletteKnifeNew knife;
      // Both tools are driven through the base class, so the two runs differ only in the overrides
      // that the knife brings.
      CSmudgeNew& tool = k == 0 ? engine : static_cast<CSmudgeNew&>(knife);
      tool.Touch();
      tool.knifeType = type;
      tool.size = (50.0f - 3.0f) / 147.0f;
      tool.blurStrength = 0.8f;
      // Kept to show that the stroke changed something; otherwise two untouched surfaces would
      // pass as equal.
      const std::vector<uint64_t> before = surface.Cells();
      ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(60, 60, 150, 90, 4.0f)).result);
      cells[k] = surface.Cells();
      EXPECT_NE(before, cells[k]);
    }
    EXPECT_TRUE(cells[0] == cells[1]);
  }
}

// PaintDab runs in the band workers, so its result may depend only on the cell and on tool state
// that stays fixed during the dab. A write to shared state there would make the two runs differ.
TEST_F(PaletteKnife, BandsPaintTheSameCellsAsInline) {
  for (const int32_t type : {kKnifeBlade, kKnifeBevel}) {
    SCOPED_TRACE(type);
    std::vector<uint64_t> cells[2];
    for (int32_t threaded = 0; threaded < 2; ++threaded) {
      UseThreading(threaded, threaded != 0 ? 8 : 1);
      Surface surface(240, 160);
      FillWet(surface, Rect{0, 0, 120, 160}, 0xFF2040C0u, 4000);
      CPaletteKnifeNew tool;
      Prepare(tool, type, 60.0f);
      tool.bladeLoad = 0.4f;
      EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(30, 40, 210, 120, 4)).result);
      // A tap with the same tool after a full stroke also covers the single dab and the state one
      // stroke hands to the next.
      EXPECT_EQ(kResultSuccess, DrawStroke(tool, surface, {At(180, 50)}).result);
      cells[threaded] = surface.Cells();
    }
    EXPECT_TRUE(cells[0] == cells[1]);
  }
}

// The block is twelve fields of four bytes: the type, blur, smear, five scatter values, then blade
// load, enabled and the fixed angle's switch and value. That makes 48 bytes.
TEST_F(PaletteKnife, ItsSettingsBlockComesBackAndShortBlocksKeepTheRest) {
  CPaletteKnifeNew written;
  written.knifeType = 3;
  written.blurStrength = 0.3f;
  written.smearStrength = 0.6f;
  for (int32_t n = 0; n < 5; ++n) written.scatter[n] = 0.1f * (n + 1);
  written.bladeLoad = 0.7f;
  written.enabled = 0;
  written.fixedAngleOn = 1;
  written.fixedAngle = 0.25f;
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, written.WriteToolSettings(&stream));
  ASSERT_EQ(48, stream.GetLength());

  // Every length ends where a group of fields ends. Fields beyond it keep the constructor's
  // values, so a length of 12 yields the stored smear of 0.6 but still a scatter of 1.0.
  const struct {
    int64_t length;
    float blur, smear, scatter0, load;
    int32_t enabled;
  } cases[] = {{4, 0.1f, 0.2f, 1.0f, 0.0f, 1},
               {8, 0.3f, 0.2f, 1.0f, 0.0f, 1},
               {12, 0.3f, 0.6f, 1.0f, 0.0f, 1},
               {32, 0.3f, 0.6f, 0.1f, 0.0f, 1},
               {48, 0.3f, 0.6f, 0.1f, 0.7f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    CPaletteKnifeNew read;
    ASSERT_EQ(kResultSuccess, stream.Seek(0));
    ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, c.length));
    EXPECT_EQ(3, read.knifeType);
    EXPECT_FLOAT_EQ(c.blur, read.blurStrength);
    EXPECT_FLOAT_EQ(c.smear, read.smearStrength);
    EXPECT_FLOAT_EQ(c.scatter0, read.scatter[0]);
    EXPECT_FLOAT_EQ(c.load, read.bladeLoad);
    EXPECT_EQ(c.enabled, read.enabled);
    // The reader must stop at the end of the block it was given, or whatever follows in the stream
    // would be read from the wrong place.
    EXPECT_EQ(c.length, stream.GetPosition());
  }

  // A negative stored type is the bevel, one above 4 the scatter; values
  // out of range are brought in.
  const struct {
    int32_t stored;
    int32_t type;
  } types[] = {{-1, 1}, {-7, 1}, {9, 4}, {0, 0}};
  for (const auto& t : types) {
    vCMemFile block;
    ASSERT_EQ(kResultSuccess, block.WriteInt32(t.stored));
    // Eight bytes hold the type and the blur strength; the blur of 5.0 must come back as 1.0.
    ASSERT_EQ(kResultSuccess, block.WriteFloat(5.0f));
    ASSERT_EQ(kResultSuccess, block.Seek(0));
    CPaletteKnifeNew read;
    ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&block, 8));
    EXPECT_EQ(t.type, read.knifeType) << t.stored;
    EXPECT_FLOAT_EQ(1.0f, read.blurStrength);
  }
  // A block cut short by the stream is a failure.
  ASSERT_EQ(kResultSuccess, stream.Seek(40));
  CPaletteKnifeNew read;
  EXPECT_NE(kResultSuccess, read.ReadToolSettings(&stream, 48));
}

}  // namespace
