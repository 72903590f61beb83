// The clone brush: Alt and the first stroke set the source, the anchor at
// pen down aligned or not, the copy laid at the stroke's end, the proxy
// canvas, the marker's fade on the manual clock, its properties and
// settings block.
#include "app/tools/painting/clone/clone_brush.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "app/tools/painting/airbrush/spray_test_support.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/ui/image_widget.h"
#include "platform/clock.h"
#include "platform/input_state.h"

namespace {

using dab_test::DrawStroke;
using dab_test::Line;
using dab_test::Surface;

// Drives a CCloneBrush through whole strokes on a small surface and compares the cells, the source
// and the anchor afterwards. Other tests call OnTick, OnMessage and the settings methods directly,
// with a clock moved by hand, so the fade is checked at exact times. Receivers put in place of the
// backbone and the script services answer questions or record calls; tests that install one put
// the fixture's own back before theirs goes out of scope.
constexpr uint32_t kAlt = 0x12;

// Runs each test with multithreading off and puts it back on afterwards. Alt is released in
// TearDown rather than in the tests, so an assertion that ends a test early cannot leave the key
// held for the next one.
struct Clone : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    MultithreadingEnabled = 0;
  }
  void TearDown() override {
    plat::SetAsyncKeyDownForTesting(kAlt, false);
    MultithreadingEnabled = 1;
    ToolFixture::TearDown();
  }
};

// Gives the strokes a known width and hardness, on which the cell checks below depend.
void Prepare(CCloneBrush& tool) {
  tool.Touch();
  tool.size = 0.1f;  // about 16 cells
  tool.hardnessSetting = 0.8f;
}

TEST_F(Clone, AltAndAStrokeSetTheSourceAndPaintNothing) {
  Surface surface(120, 60);
  surface.Fill(Rect{0, 0, 60, 60}, 0xFFC02010u);
  CCloneBrush tool;
  Prepare(tool);
  plat::SetAsyncKeyDownForTesting(kAlt, true);
  // Copied before the stroke so that the whole surface can be compared, not just the cells under
  // the line.
  const std::vector<uint64_t> before = surface.Cells();
  ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(20, 30, 26, 30)).result);
  EXPECT_EQ(before, surface.Cells());
  // Taken from the tool's own state, as the source is set from there and not from the last point
  // of the drawn line.
  const Point end{SprayRound(tool.currentState.point.x), SprayRound(tool.currentState.point.y)};
  EXPECT_EQ(end, tool.sourcePoint) << "where the stroke ended";
  EXPECT_EQ(&surface.canvas, tool.GetSourceCanvas());
  // No anchor yet, so the next pen down has to take one.
  EXPECT_EQ(kCloneUnset, tool.anchorPoint.x);

  // Without Alt the next stroke copies the source, offset from its anchor.
  plat::SetAsyncKeyDownForTesting(kAlt, false);
  ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(90, 30, 96, 30)).result);
  // The anchor is the point where the pen went down, not where the stroke ended.
  EXPECT_EQ((Point{90, 30}), tool.anchorPoint);
  EXPECT_EQ((Point{90 - end.x, 30 - end.y}), tool.GetCloneOffset());
  // If the source ended at x 26, the offset is 64 and this cell copies x 28, well inside the
  // painted left half.
  const uint32_t copied = surface.CellAt(92, 30).colour;
  // Over the transparent cells there the coverage is the paint's alpha: the
  // spray's middle, not quite whole at hardness 0.8.
  EXPECT_GE(copied >> 24, 250u) << "the source's paint under the spray's middle";
  // The red channel may be off by 2 from rounding; green is expected exactly.
  EXPECT_NEAR(0xC0, static_cast<int32_t>((copied >> 16) & 0xFF), 2);
  EXPECT_EQ(0x20u, (copied >> 8) & 0xFF);
  // Row 5 is 25 rows above the line, beyond a spray about 16 cells across.
  EXPECT_EQ(0u, surface.CellAt(92, 5).colour) << "nothing outside the spray";
}

// While the stroke goes on the spray shows in the current colour; at its end
// the cells take the source's, and every cell that changed is drawn again,
// or the window would go on showing the spray.
TEST_F(Clone, TheStrokesEndDrawsAgainEveryCellTheCopyChanged) {
  Surface surface(120, 60);
  surface.Fill(Rect{0, 20, 40, 40}, 0xFF2040C0u);
  CCloneBrush tool;
  Prepare(tool);
  // Set directly, without an Alt stroke. The anchor is still unset, so pen down takes (70, 30),
  // and the cells from x 70 to 90 copy x 10 to 30, inside the filled block.
  tool.source = &surface.canvas;
  tool.sourcePoint = Point{10, 30};
  const std::vector<uint64_t> before = surface.Cells();
  surface.canvas.noteMarks = 1;
  ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(70, 30, 90, 30)).result);
  const std::vector<uint64_t> after = surface.Cells();
  ASSERT_EQ(before.size(), after.size());
  // One mark for each cell, so the loop can use the same index for both.
  ASSERT_EQ(after.size(), surface.canvas.lastMarked.size());
  int32_t changed = 0;
  int32_t missed = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    // A cell marked without having changed is no failure; the test looks for changed cells that
    // were not marked.
    if (after[i] == before[i]) continue;
    ++changed;
    missed += surface.canvas.lastMarked[i] == 0 ? 1 : 0;
  }
  // Without this the test would also pass if the stroke had painted nothing.
  EXPECT_GT(changed, 100) << "the copy laid some paint";
  EXPECT_EQ(0, missed) << "of " << changed << " cells the copy changed";
}

// Alt is not held here: the missing source alone makes StrokeContinue return early and StrokeEnd
// store the point.
TEST_F(Clone, WithoutASourceTheFirstStrokeOnlySetsIt) {
  Surface surface(80, 40);
  CCloneBrush tool;
  Prepare(tool);
  const std::vector<uint64_t> before = surface.Cells();
  ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(10, 20, 30, 20)).result);
  EXPECT_EQ(before, surface.Cells());
  EXPECT_EQ((Point{SprayRound(tool.currentState.point.x), 20}), tool.sourcePoint);
  // The line runs from x 10 to 30, so a value above 25 rules out the point where the pen went
  // down.
  EXPECT_GT(tool.sourcePoint.x, 25) << "at the stroke's end";
}

TEST_F(Clone, AlignedKeepsTheAnchorAcrossStrokesAndUnalignedTakesANewOne) {
  // A new surface and tool for each pass, so no anchor is carried from the aligned case into the
  // other.
  for (int32_t aligned : {1, 0}) {
    SCOPED_TRACE(aligned);
    Surface surface(120, 60);
    CCloneBrush tool;
    Prepare(tool);
    // Comes before the source and the strokes, because setting this property also drops the
    // anchor.
    tool.SetProperty(kPropertyCloneAligned, static_cast<float>(aligned));
    tool.source = &surface.canvas;
    tool.sourcePoint = Point{10, 10};
    ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(50, 30, 55, 30)).result);
    EXPECT_EQ((Point{50, 30}), tool.anchorPoint);
    ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(80, 40, 85, 40)).result);
    // The second pen down is at (80, 40): aligned, the first anchor stays and the offset with it;
    // unaligned, the new point replaces it.
    EXPECT_EQ(aligned != 0 ? (Point{50, 30}) : (Point{80, 40}), tool.anchorPoint);
  }
  // Turning the switch forgets the anchor.
  CCloneBrush tool;
  tool.anchorPoint = Point{3, 4};
  // The switch is already 1, which shows that setting it to the same value forgets the anchor too.
  tool.SetProperty(kPropertyCloneAligned, 1.0f);
  EXPECT_EQ(kCloneUnset, tool.anchorPoint.x);
}

TEST_F(Clone, OnAProxyCanvasItSpraysWithoutASource) {
  Surface surface(60, 60);
  // Mode word 1 is the proxy kind, for which StrokeContinue skips the tests for a source and Alt.
  surface.canvas.modeWord = 1;
  CCloneBrush tool;
  Prepare(tool);
  spray_test::Place(tool, 30.0f, 30.0f);
  ASSERT_EQ(kResultHandled, spray_test::SprayOnce(tool, surface));
  EXPECT_GT(spray_test::Coverage(surface, 30, 30), 0);
  // The spray went down without the stroke taking this canvas as its source.
  EXPECT_EQ(nullptr, tool.source);
}

TEST_F(Clone, TheMarkerStaysForAboutTwoAndAHalfSecondsAndFadesOverOneMore) {
  CCloneBrush tool;
  tool.RestartMarkerFade();
  // The same rounding and clamp as in OnTick, so the fade can be checked without a widget.
  const auto opacity = [&tool] { return std::clamp(SprayRound(tool.markerFade.GetValue()), 0, 255); };
  EXPECT_EQ(255, opacity());
  // 59 steps of 40 ms take 800 down to about 260.6, still above 255.
  plat::ManualClock::Advance(2360);
  EXPECT_EQ(255, opacity());
  // 2520 ms are 63 steps, which leave 224.
  plat::ManualClock::Advance(160);
  EXPECT_LT(opacity(), 255);
  EXPECT_GT(opacity(), 0);
  // 3520 ms are past the fade's 3500, so the value has reached 0.
  plat::ManualClock::Advance(1000);
  EXPECT_EQ(0, opacity());
  // Without the main window's overlay the marker cannot be made; strokes
  // spray all the same (see above).
  EXPECT_EQ(kResultCreateFailed, tool.OnTick());
  // A failed OnTick leaves the pointer null, so a later tick can try again.
  EXPECT_EQ(nullptr, tool.marker);
  // A restart shows it whole again.
  tool.RestartMarkerFade();
  EXPECT_EQ(255, opacity());
}

TEST_F(Clone, CurrentLayerOnlyDropsTheCompositeOptionsAndTellsThePane) {
  CCloneBrush tool;
  tool.Touch();
  const std::vector<uint32_t> all = tool_test::ListedPropertyIds(tool);
  // The blend mode, eleven fixed rows, the three composite rows and the size.
  ASSERT_EQ(16u, all.size());
  EXPECT_EQ(kPropertySeparator, all[12]) << "one more separator before the composite's options";
  EXPECT_EQ(kPropertyCloneCompositeFlag, all[13]);
  EXPECT_EQ(kPropertyCloneCompositeLimitOff, all[14]);
  tool.SetProperty(kPropertyCloneCurrentLayerOnly, 1.0f);
  EXPECT_EQ(1, tool.SamplesCurrentLayerOnly());
  // The pane is told exactly once, so that it lists the options again.
  EXPECT_EQ(1u, ui.Of(0xFF00107A).size());
  const std::vector<uint32_t> fewer = tool_test::ListedPropertyIds(tool);
  // The separator goes together with the two options, and the size stays last.
  EXPECT_EQ(13u, fewer.size());
  EXPECT_EQ(kPropertyToolSize, fewer.back());
  // The clone brush answers 0 itself here instead of passing the id to the airbrush.
  EXPECT_EQ(0.0f, tool.GetProperty(kPropertyAirbrushSpatter));
}

TEST_F(Clone, TheSourceGoneMessageClearsIt) {
  CCloneBrush tool;
  // Any address will do, since OnMessage compares the pointer and never follows it.
  int32_t canvasStandIn = 0;
  tool.source = &canvasStandIn;
  tool.sourcePoint = Point{5, 5};
  // The tool's own address serves as an object that is not the source.
  const int64_t other = ParamFromPointer(&tool);
  tool.OnMessage(0xFF0010BD, nullptr, ParamLow(other), ParamHigh(other), 1);
  EXPECT_EQ(&canvasStandIn, tool.source) << "another object went";
  const int64_t param = ParamFromPointer(&canvasStandIn);
  // The right object but with set at 0, so just the last message may clear the source.
  tool.OnMessage(0xFF0010BD, nullptr, ParamLow(param), ParamHigh(param), 0);
  EXPECT_EQ(&canvasStandIn, tool.source) << "a question changes nothing";
  tool.OnMessage(0xFF0010BD, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(nullptr, tool.source);
  EXPECT_EQ(kCloneUnset, tool.sourcePoint.x);
}

TEST_F(Clone, TheSettingsBlock) {
  CCloneBrush written;
  // The four clone switches all differ from a new brush's values, so a field that was not read
  // back would show.
  written.buildUpOff = 1;
  written.blendMode = 4;
  written.blendOpacity = 0.6f;
  written.hardnessSetting = 0.3f;
  written.aligned = 0;
  written.currentLayerOnly = 1;
  written.compositeLimitOff = 0;
  written.compositeFlag = 1;
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, written.WriteToolSettings(&stream));
  // Eight fields of four bytes each.
  ASSERT_EQ(32, stream.GetLength());
  stream.Seek(0);
  CCloneBrush read;
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, 32));
  EXPECT_EQ(1, read.buildUpOff);
  EXPECT_EQ(4, read.blendMode);
  EXPECT_FLOAT_EQ(0.6f, read.blendOpacity);
  EXPECT_FLOAT_EQ(0.3f, read.hardnessSetting);
  EXPECT_EQ(0, read.aligned);
  EXPECT_EQ(1, read.currentLayerOnly);
  EXPECT_EQ(0, read.compositeLimitOff);
  EXPECT_EQ(1, read.compositeFlag);

  // Three words and then the end, so the read fails at the hardness. The mode and opacity before
  // it have been taken by then, each brought into range: 31 becomes 0 and 5.0 becomes 1.0.
  vCMemFile odd;
  odd.WriteInt32(7);
  odd.WriteUInt32(31);
  odd.WriteFloat(5.0f);
  odd.Seek(0);
  EXPECT_NE(kResultSuccess, read.ReadToolSettings(&odd, 32)) << "cut short";
  EXPECT_EQ(0, read.blendMode);
  EXPECT_FLOAT_EQ(1.0f, read.blendOpacity);
}

// A recording script that keeps the clone brush's source changes.
class SourceRecorder : public tool_test::ScriptServices {
 public:
  // Keeps each change in order and returns a result the test can choose, so a failing script can
  // be played as well.
  ResultCode WriteCloneSourceChange(CCanvas*, CToolBase* tool, Point sourcePoint, Point anchor, void* object,
                                    int32_t isReference) override {
    changes.push_back({tool, sourcePoint, anchor, object, isReference});
    return answer;
  }
  struct Change {
    CToolBase* tool;
    Point source;
    Point anchor;
    void* object;
    int32_t isReference;
  };
  std::vector<Change> changes;
  ResultCode answer = kResultSuccess;
};

TEST_F(Clone, ARecordingScriptGetsEverySourceChangeAndAFailureStopsThePenDown) {
  SourceRecorder recorder;
  // State 1 is the one in which RecordSourceChange writes.
  recorder.state = 1;
  SetToolDocumentServices(&recorder);
  Surface surface(80, 40);
  CCloneBrush tool;
  Prepare(tool);
  tool.source = &surface.canvas;
  tool.sourcePoint = Point{10, 10};
  ASSERT_EQ(kResultSuccess, DrawStroke(tool, surface, Line(40, 20, 44, 20)).result);
  // One change for the whole stroke: with the source already set, only pen down records.
  ASSERT_EQ(1u, recorder.changes.size()) << "the anchor taken at pen down";
  EXPECT_EQ(&tool, recorder.changes[0].tool);
  EXPECT_EQ((Point{10, 10}), recorder.changes[0].source);
  EXPECT_EQ((Point{40, 20}), recorder.changes[0].anchor);
  EXPECT_EQ(&surface.canvas, recorder.changes[0].object);
  EXPECT_EQ(0, recorder.changes[0].isReference);

  CImage picture(8, 8);
  // Recorded at once, without waiting for a stroke, and with the anchor still unset.
  ASSERT_EQ(kResultSuccess, tool.SetSourceFromReference(&picture, 3, 4));
  ASSERT_EQ(2u, recorder.changes.size());
  EXPECT_EQ(1, recorder.changes[1].isReference);
  EXPECT_EQ(&picture, tool.GetSourceImage());
  EXPECT_EQ(nullptr, tool.GetSourceCanvas());
  EXPECT_EQ(kCloneUnset, tool.anchorPoint.x);

  // The picture left the anchor unset, so this pen down takes one and has to record it. The
  // script's error comes back from PenDown unchanged.
  recorder.answer = kResultFileReadWriteError;
  StrokeSample s = dab_test::At(50.0f, 20.0f);
  EXPECT_EQ(kResultFileReadWriteError, tool.PenDown(&surface.canvas, &surface.target, &s));
  // The recorder is a local, so the fixture's services go back before the checks that do not need
  // it.
  SetToolDocumentServices(&script);

  // Script playback without a picture takes the current canvas; without
  // one the source goes.
  ASSERT_EQ(kResultSuccess, tool.SetSource(nullptr, 7.6f, 2.2f, 30, 31));
  // Nothing answers the question about the current canvas here, so the source is cleared although
  // the call succeeds.
  EXPECT_EQ(nullptr, tool.source);
  EXPECT_EQ(kCloneUnset, tool.sourcePoint.x);
  ASSERT_EQ(kResultSuccess, tool.SetSource(&picture, 7.6f, 2.2f, 30, 31));
  // 7.6 and 2.2 round to 8 and 2; the anchor is whole already and passes through.
  EXPECT_EQ((Point{8, 2}), tool.sourcePoint);
  EXPECT_EQ((Point{30, 31}), tool.anchorPoint);
  EXPECT_EQ(&picture, tool.GetSourceImage());
}

// The backbone's answer to the current-canvas question.
class CanvasAnswer : public tool_test::Receiver {
 public:
  // Writes the canvas through the pointer carried in the two parameters, which AskCurrentCanvas
  // reads once the send returns. The message still goes on to Receiver.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (message == 0xFF001144 && set == 0) *PointerFromParam<CCanvas*>(low, high) = canvas;
    return Receiver::HandleMessage(message, sender, low, high, set);
  }
  CCanvas* canvas = nullptr;
};

TEST_F(Clone, TheMarkerFollowsThePenAndFadesOnceNothingMoves) {
  Surface surface(80, 60);
  CanvasAnswer answer;
  answer.canvas = &surface.canvas;
  SetGlobalBackbone(&answer);
  CImWidget marker;
  ASSERT_EQ(kResultSuccess, marker.SetSize(24, 24, 0));
  // Hidden at the start, so the visibility checked below must come from the tick.
  marker.SetVisible(0, 0);
  CCloneBrush tool;
  Prepare(tool);
  // Given directly, so OnTick does not look for the main window's overlay.
  tool.marker = &marker;
  tool.source = &surface.canvas;
  tool.sourcePoint = Point{10, 10};
  tool.anchorPoint = Point{40, 20};
  spray_test::Place(tool, 45.0f, 27.0f);
  tool.RestartMarkerFade();
  ASSERT_EQ(kResultSuccess, tool.OnTick());
  // Aligned: the source point moved as the pen has moved from the anchor.
  Vec2 expected{15.0f, 17.0f};
  surface.canvas.CanvasToView(&expected);
  // Half of the marker's 24 is taken off after the change to view coordinates, in the same order
  // as in OnTick.
  const Point at{SprayRound(expected.x - 12.0f), SprayRound(expected.y - 12.0f)};
  EXPECT_EQ(at.x, marker.GetFrame().left);
  EXPECT_EQ(at.y, marker.GetFrame().top);
  EXPECT_EQ(1, marker.IsVisible());
  EXPECT_EQ(255u, marker.GetOpacity());

  // 62 whole steps leave about 233, below the cap of 255.
  plat::ManualClock::Advance(2500);
  ASSERT_EQ(kResultSuccess, tool.OnTick());
  EXPECT_LT(marker.GetOpacity(), 255u) << "fading after about 2.4 s";
  EXPECT_EQ(1, marker.IsVisible());
  // 3600 ms in all, past the fade's 3500. The pen has not moved, so nothing restarted the fade in
  // between.
  plat::ManualClock::Advance(1100);
  ASSERT_EQ(kResultSuccess, tool.OnTick());
  EXPECT_EQ(0, marker.IsVisible()) << "gone after about 3.5 s";

  // The pen moves: the marker follows and shows whole again.
  spray_test::Place(tool, 50.0f, 27.0f);
  ASSERT_EQ(kResultSuccess, tool.OnTick());
  // Five cells of pen movement shift the marker by five cells times the zoom, since its position
  // is in view coordinates.
  EXPECT_EQ(at.x + SprayRound(5.0f * surface.canvas.zoom), marker.GetFrame().left);
  EXPECT_EQ(1, marker.IsVisible());
  EXPECT_EQ(255u, marker.GetOpacity());

  ASSERT_EQ(kResultSuccess, tool.Deactivate());
  EXPECT_EQ(0, marker.IsVisible()) << "hidden when another tool is chosen";
  // The marker and the answering receiver are locals of this test, so neither may stay referenced
  // after it.
  tool.marker = nullptr;
  SetGlobalBackbone(&backbone);
}

}  // namespace
