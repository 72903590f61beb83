/*
 * Drives the warp tool with synthetic pen strokes and compares layer colours, displacement offsets
 * and sent messages with what they should be. The fixture stands in for the application: one
 * object answers the tool's canvas query, another receives the undo and script records, and both
 * note what reaches them. Every cell is painted with a colour that encodes its position, so a test
 * can read from a warped cell where its paint came from. A test points the backbone at a canvas,
 * activates the tool, draws, then commits, swaps or replays. Threading, key and pen state are
 * globals, so set-up and tear-down put them to known values.
 */
#include "app/tools/warp/warp_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/canvas/canvas_helpers.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/ui/tablet_manager.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace {

// Both sizes are limited by Gradient, whose channels hold 8 bits: the last column gives red 95 * 2
// = 190 and the last row green 71 * 3 = 213. A surface wider than 128 or higher than 85 cells
// would need another encoding.
constexpr int32_t kW = 96;
constexpr int32_t kH = 72;

// A colour that tells every cell apart, so a moved cell shows where it came from.
uint32_t Gradient(int32_t x, int32_t y) {
  // Halving the red channel gives back the column and a third of the green one the row; cell (45,
  // 36) has red 90 and green 108.
  return 0xFF000000u | (static_cast<uint32_t>(x * 2) << 16) | (static_cast<uint32_t>(y * 3) << 8) | 0x40u;
}

void PaintGradient(dab_test::Surface& surface) {
  CPaintCellNav nav(surface.Map());
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    nav.BeginRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      CPaintCell* cell = nav.NextWritable(true);
      cell->colour = Gradient(x, y);
    }
  }
}

// The backbone that answers the canvas query with the test's canvas.
class WarpBackbone : public tool_test::Receiver {
 public:
  // Only the query form, with set at 0, is answered, by writing through the pointer carried in low
  // and high. The message still goes on to Receiver, because tests look up sent messages
  // afterwards.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (message == kMessageWarpAskCanvas && set == 0) *PointerFromParam<CCanvas*>(low, high) = canvas;
    return Receiver::HandleMessage(message, sender, low, high, set);
  }
  // Not owned. Null plays the application without a canvas; tests that use a second surface must
  // repoint this before Activate or a replay, or the tool works on the wrong canvas.
  CCanvas* canvas = nullptr;
};

// The undo manager and script as the tool hands them its records.
class RecordingServices : public CWarpToolServices {
 public:
  // Everything is copied out during the call, since the layer holds its pre-warp paint only until
  // the call returns and the record belongs to the tool.
  ResultCode RecordWarp(CCanvas*, CLayer* layer, const WarpVectorRecord& record) override {
    ++undoRecords;
    layerIndex = record.layerIndex;
    mapSize = Point{record.mapWidth, record.mapHeight};
    bytes.assign(record.vectorMap.data, record.vectorMap.data + record.vectorMap.size);
    CPaintCellNav nav(layer->GetCells());
    seenCells.clear();
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      nav.BeginRow(y);
      for (int32_t x = 0; x < nav.GetWidth(); ++x) {
        const CPaintCell* cell = nav.Next();
        // A missing cell counts as 0, so the list keeps one entry per cell in row order and can be
        // compared index by index with Colours.
        seenCells.push_back(cell != nullptr ? cell->colour : 0);
      }
    }
    return kResultSuccess;
  }
  ResultCode WriteWarpVector(CCanvas*, const WarpVectorRecord&) override {
    ++scriptRecords;
    return kResultSuccess;
  }
  int32_t undoRecords = 0;
  int32_t scriptRecords = 0;
  // Neither a real index nor -1, which a record uses for the current layer, so a test can tell
  // that no record has arrived.
  int32_t layerIndex = -2;
  Point mapSize;
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> seenCells;
};

// Keeps the low 32 bits of each 64-bit cell, the part that compares equal to the colours gathered
// in seenCells; the upper half takes no part in any comparison.
std::vector<uint32_t> Colours(dab_test::Surface& surface) {
  std::vector<uint32_t> out;
  for (uint64_t cell : surface.Cells()) out.push_back(static_cast<uint32_t>(cell));
  return out;
}

// A record of a map of the size whose every cell holds the offset.
void FillRecord(WarpVectorRecord* record, int32_t width, int32_t height, Vec2 offset) {
  // Returns void because the ASSERT macros need it; a failed one leaves only this helper, and the
  // calling test runs on.
  CWarpVectorMap map;
  ASSERT_EQ(kResultSuccess, map.SetSize(width, height));
  for (int32_t i = 0; i < map.GetTileCount(); ++i) {
    // Whole tiles are filled, including the part beyond the map's width and height, so
    // interpolation near the map's edge meets no zero offset.
    Vec2* values = map.GetTileLocked(i, 0)->GetValues();
    for (int32_t k = 0; k < kTileArea; ++k) values[k] = offset;
  }
  // Room for one byte per tile, 20 bytes more and 8 bytes per cell of each tile, the two floats of
  // an offset. With one tile that is 21 + kTileArea * 8 bytes.
  ASSERT_TRUE(record->vectorMap.SetSize(map.GetTileCount() + 20 + kTileArea * 8 * map.GetTileCount(), 0));
  vCMemFile file(&record->vectorMap);
  ASSERT_EQ(kResultSuccess, map.Write(&file));
  record->mapWidth = width;
  record->mapHeight = height;
}

// The tool is declared last, so it is destroyed first, while the surface, services and backbone it
// works with still exist.
class WarpToolTest : public tool_test::ToolFixture {
 protected:
  void SetUp() override {
    ToolFixture::SetUp();
    SetGlobalBackbone(&warpBackbone);
    SetWarpToolServices(&services);
    warpBackbone.canvas = &surface.canvas;
    // Dabs run inline on the calling thread unless a test turns the workers on itself.
    MultithreadingEnabled = 0;
    WorkerCount = 1;
    SetBiasCurveInput(0.5f);
    PaintGradient(surface);
    tool.SetSize(0.2f);  // a dab of 30.8 cells
  }
  void TearDown() override {
    // A test can end early at a failed ASSERT with the control key down, the pen inverted or the
    // workers on, so these are reset here and not at the end of the tests.
    plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, false);
    PenInverted = 0;
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    // The services object is a member of the fixture and dies with it, so the global pointer must
    // be cleared first.
    SetWarpToolServices(nullptr);
    ToolFixture::TearDown();
  }
  // Gives every sample the same pressure, so strength stays constant along the stroke; 0 is used
  // to test a dab without strength.
  dab_test::StrokeRun Stroke(float x0, float y0, float x1, float y1, float pressure = 1.0f) {
    std::vector<StrokeSample> samples = dab_test::Line(x0, y0, x1, y1, 2.0f);
    for (StrokeSample& s : samples) s.pressure = pressure;
    return dab_test::DrawStroke(tool, surface, samples);
  }
  // Turns the stored fractions into cells: an x offset of 0.1 is 0.1 * 95 = 9.5 cells. It holds
  // only for maps of kW by kH.
  float OffsetLength(int32_t x, int32_t y) {
    const Vec2 d = tool.displacement.ValueAt(x, y);
    return std::hypot(d.x * (kW - 1), d.y * (kH - 1));
  }

  WarpBackbone warpBackbone;
  RecordingServices services;
  dab_test::Surface surface{kW, kH};
  CWarpTool tool;
};

TEST_F(WarpToolTest, AStrokeCarriesThePaintAlongAndTheLayerFollowsTheMap) {
  ASSERT_EQ(kResultSuccess, tool.Activate());
  const std::vector<uint32_t> before = Colours(surface);
  ASSERT_EQ(kResultSuccess, Stroke(30, 36, 60, 36).result);
  // Behind the stroke's path the cells take paint from further back.
  const Vec2 d = tool.displacement.ValueAt(45, 36);
  EXPECT_LT(d.x * (kW - 1), -1.0f) << "the cell samples from where the pen came from";
  EXPECT_NEAR(0.0f, d.y * (kH - 1), 0.5f);
  EXPECT_NE(before, Colours(surface));
  // Far from the stroke nothing moved and no offset exists.
  EXPECT_EQ(Gradient(5, 5), surface.CellAt(5, 5).colour);
  // The stroke's nearest point, (30, 36), is about 40 cells away, while a dab reaches only some 15
  // from its centre.
  EXPECT_EQ(0.0f, OffsetLength(5, 5));
  // Every cell equals the copy seen through its offset.
  const CPaintCell cell = surface.CellAt(45, 36);
  const float sourceX = 45.0f + d.x * (kW - 1);
  // One step of red is half a cell, so a source column of 40.3 can read back as 40 or 40.5; the
  // tolerance covers this rounding.
  EXPECT_NEAR(static_cast<float>((cell.colour >> 16) & 0xFF) / 2.0f, sourceX, 0.6f);
}

TEST_F(WarpToolTest, ZeroStrengthKeepsTheOffsetsButStillResamples) {
  ASSERT_EQ(kResultSuccess, tool.Activate());
  surface.Fill(Rect{40, 30, 50, 40}, 0xFFFF0000u);  // paint the copy does not hold
  ASSERT_EQ(kResultSuccess, Stroke(44, 34, 46, 36, 0.0f).result);
  for (int32_t y = 30; y < 40; ++y)
    for (int32_t x = 40; x < 50; ++x) EXPECT_EQ(0.0f, OffsetLength(x, y)) << x << "," << y;
  EXPECT_EQ(Gradient(45, 35), surface.CellAt(45, 35).colour) << "resampled from the pre-warp copy";
}

// The last test shows that pressure 0 normally leaves the offsets alone. Here pressure and curve
// input are both 0, and the row's zero amounts must still let the stroke move paint.
TEST_F(WarpToolTest, ARowAmountOfZeroTakesTheSharedCurveAndNeverGivesZeroStrength) {
  const ModulationEntry row[] = {{kPropertyPressure, 0.0f}, {kPropertyToolSize, 0.0f}};
  ASSERT_EQ(kResultSuccess, tool.AssignModulationRow(kModulationPressure, row, 2));
  SetBiasCurveInput(0.0f);
  ASSERT_EQ(kResultSuccess, tool.Activate());
  ASSERT_EQ(kResultSuccess, Stroke(30, 36, 60, 36, 0.0f).result);
  EXPECT_GT(OffsetLength(45, 36), 0.01f);
}

TEST_F(WarpToolTest, RestoreShrinksOffsetsAndVisitsNoUntouchedTile) {
  ASSERT_EQ(kResultSuccess, tool.Activate());
  ASSERT_EQ(kResultSuccess, Stroke(20, 36, 50, 36).result);
  const float pushed = OffsetLength(35, 36);
  ASSERT_GT(pushed, 1.0f);
  // Three independent ways into restore mode. Each pass sets all three switches, so the one left
  // on by the pass before is off again and only the named one is tested.
  struct Case {
    const char* how;
    int32_t property, control, eraser;
  } cases[] = {{"setting", 1, 0, 0}, {"ctrl", 0, 1, 0}, {"eraser end", 0, 0, 1}};
  // Carried from case to case: all three work on the same offsets, so each must shrink them
  // further than the one before did.
  float last = pushed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    tool.SetProperty(kPropertyWarpRestore, static_cast<float>(c.property));
    plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyControl, c.control != 0);
    PenInverted = c.eraser;
    ASSERT_EQ(kResultSuccess, Stroke(30, 36, 40, 36).result);
    EXPECT_LT(OffsetLength(35, 36), last);
    last = OffsetLength(35, 36);
  }
  // The map's second tile row (y >= 128) does not exist on this canvas; the
  // far corner tile of a wider map is the case: restore there makes nothing.
  tool.SetProperty(kPropertyWarpRestore, 1.0f);
  // With tiles 128 cells wide, tile 2 starts at column 256, and the stroke from 250 to 270 crosses
  // into it. Since nothing was warped there, restore has nothing to shrink and must not create the
  // tile.
  CWarpTool wide;
  dab_test::Surface big(300, 60);
  warpBackbone.canvas = &big.canvas;
  wide.SetSize(0.2f);
  wide.SetProperty(kPropertyWarpRestore, 1.0f);
  ASSERT_EQ(kResultSuccess, wide.Activate());
  ASSERT_EQ(kResultSuccess, dab_test::DrawStroke(wide, big, dab_test::Line(250, 30, 270, 30)).result);
  EXPECT_EQ(0, wide.displacement.HasTile(2));
}

TEST_F(WarpToolTest, SwirlAloneTurnsAndExpandAlonePushesOutward) {
  struct Case {
    const char* what;
    float move, swirl, expand;
  } cases[] = {{"swirl", 0.0f, 1.0f, 0.0f}, {"expand", 0.0f, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CWarpTool t;
    // The second tool copies the layer as the swirl left it. That does not matter, because only
    // offsets are checked and each tool starts with a map of its own.
    t.SetSize(0.2f);
    t.SetProperty(kPropertyWarpMove, c.move);
    t.SetProperty(kPropertyWarpSwirl, c.swirl);
    t.SetProperty(kPropertyWarpExpand, c.expand);
    ASSERT_EQ(kResultSuccess, t.Activate());
    // A pen at rest: the dwell dabs have no movement to carry.
    std::vector<StrokeSample> samples(8, dab_test::At(48, 36));
    ASSERT_EQ(kResultSuccess, dab_test::DrawStroke(t, surface, samples).result);
    // This cell lies 8 cells right of the dab's centre, so a turn shows mainly in y and a push
    // only in x.
    const Vec2 right = t.displacement.ValueAt(56, 36);
    if (c.swirl != 0.0f) {
      EXPECT_NE(0.0f, right.y) << "turned about the centre";
      // A turn also shifts x a little: 8 cells out, an angle of 0.2 radians gives about 1.6 cells
      // in y and 0.16 in x. So x is only required to stay below y.
      EXPECT_NEAR(0.0f, right.x * (kW - 1), std::fabs(right.y * (kH - 1)));
    } else {
      EXPECT_GT(0.0f, right.x) << "a cell right of the centre samples nearer to it";
      EXPECT_NEAR(0.0f, right.y, 1e-6f);
    }
  }
}

TEST_F(WarpToolTest, UndoAndRedoOfTheLastStroke) {
  ASSERT_EQ(kResultSuccess, tool.Activate());
  const std::vector<uint32_t> original = Colours(surface);
  ASSERT_EQ(kResultSuccess, Stroke(20, 30, 50, 30).result);
  const std::vector<uint32_t> first = Colours(surface);
  ASSERT_EQ(kResultSuccess, Stroke(40, 50, 70, 40).result);
  const std::vector<uint32_t> second = Colours(surface);
  // Guards the checks below: if the second stroke changed nothing, undo and redo would pass
  // without doing anything.
  ASSERT_NE(first, second);

  // The id is above the int32_t range, so it is cast to travel in the message's signed low
  // parameter.
  int32_t undo = static_cast<int32_t>(kCommandWarpUndo);
  EXPECT_EQ(kResultHandled, tool.HandleMessage(kMessageWarpUndoRedo, nullptr, undo, 0, 1));
  EXPECT_EQ(first, Colours(surface));
  // Undo exchanges the stroke's tiles with their backups, so the same command sent twice acts as
  // redo. Only the last stroke can be reached; the first one stays.
  EXPECT_EQ(kResultHandled, tool.HandleMessage(kMessageWarpUndoRedo, nullptr, undo, 0, 1));
  EXPECT_EQ(second, Colours(surface)) << "the second swap cancels the first";

  // A stroke over offsets no earlier stroke had made is undone too.
  CWarpTool fresh;
  fresh.SetSize(0.2f);
  dab_test::Surface other(kW, kH);
  PaintGradient(other);
  warpBackbone.canvas = &other.canvas;
  ASSERT_EQ(kResultSuccess, fresh.Activate());
  ASSERT_EQ(kResultSuccess, dab_test::DrawStroke(fresh, other, dab_test::Line(20, 30, 50, 30)).result);
  // Comparing with the other surface's colours is valid because both were painted with the same
  // gradient.
  ASSERT_NE(original, Colours(other));
  EXPECT_EQ(kResultHandled, fresh.HandleMessage(kMessageWarpUndoRedo, nullptr, undo, 0, 1));
  EXPECT_EQ(original, Colours(other));
}

TEST_F(WarpToolTest, CommitRecordsTheWarpThatReplaysExactly) {
  tool_test::ScriptServices recording;
  // Puts the script into its recording state; WriteWarpVector is called only then, and
  // scriptRecords would otherwise stay 0.
  recording.state = 1;
  SetToolDocumentServices(&recording);
  ASSERT_EQ(kResultSuccess, tool.Activate());
  const std::vector<uint32_t> original = Colours(surface);
  ASSERT_EQ(kResultSuccess, Stroke(20, 30, 60, 45).result);
  const std::vector<uint32_t> warped = Colours(surface);
  ASSERT_EQ(kResultSuccess, tool.Commit(1));
  EXPECT_EQ(1, services.undoRecords);
  EXPECT_EQ(1, services.scriptRecords);
  EXPECT_EQ(0, services.layerIndex);
  EXPECT_EQ((Point{kW, kH}), services.mapSize);
  EXPECT_EQ(original, services.seenCells) << "the undo record sees the layer before the warp";
  EXPECT_EQ(warped, Colours(surface));
  // Commit ends the edit by dropping the copy, which is why the second commit below succeeds
  // without recording anything.
  EXPECT_EQ(nullptr, tool.preWarpPaint);
  EXPECT_EQ(1, warpBackbone.Of(kMessageWarpPaintingChanging).size());
  // A second commit has nothing to act on.
  EXPECT_EQ(kResultSuccess, tool.Commit(1));
  EXPECT_EQ(1, services.undoRecords);

  // The record on a painting as it was gives the same paint.
  dab_test::Surface replay(kW, kH);
  PaintGradient(replay);
  warpBackbone.canvas = &replay.canvas;
  // The map size fields stay 0, yet the replay must match, so the size has to come from the stored
  // map itself.
  WarpVectorRecord record;
  record.layerIndex = 0;
  record.noUndo = 1;
  ASSERT_TRUE(record.vectorMap.SetSize(static_cast<int32_t>(services.bytes.size()), 0));
  std::copy(services.bytes.begin(), services.bytes.end(), record.vectorMap.data);
  // Never activated: applying a record takes its own copy of the target layer's paint and needs no
  // edit in progress.
  CWarpTool player;
  player.returnToolId = 4900;
  // The record's address is split into two 32-bit halves, as a message carries no wider parameter.
  const int64_t param = ParamFromPointer(&record);
  EXPECT_EQ(kResultSuccess, player.HandleMessage(kMessageWarpApplyRecord, nullptr, ParamLow(param), ParamHigh(param), 1));
  EXPECT_EQ(warped, Colours(replay));
  EXPECT_EQ(1, services.undoRecords) << "no undo for a record that says so";
  const auto selected = warpBackbone.Of(kMessageWarpSelectTool);
  ASSERT_FALSE(selected.empty());
  EXPECT_EQ(4900, selected.back().low);
}

TEST_F(WarpToolTest, CancelGivesTheCopiedLayerItsPaintAndALayerSwitchLosesNothing) {
  ASSERT_EQ(kResultSuccess, tool.Activate());
  const std::vector<uint32_t> original = Colours(surface);
  ASSERT_EQ(kResultSuccess, Stroke(20, 30, 60, 30).result);
  ASSERT_NE(original, Colours(surface));

  // Layer B becomes current, with paint of its own.
  CLayerManager& layers = surface.canvas.layerManager;
  ASSERT_EQ(kResultSuccess, layers.CreateLayer(1, kLayerTypePaint));
  layers.SetCurrentLayer(1);
  CLayer* b = AsPaintLayer(layers.GetLayer(1));
  ASSERT_NE(nullptr, b);
  {
    CPaintCellNav nav(b->GetCells());
    CPaintCell cell{};
    cell.colour = 0xFF00FF00u;
    nav.FillCells(&cell);
  }
  CPaintCellNav bCells(b->GetCells());
  // The Stroke helper draws on the surface's own target, so this test sends the pen calls itself
  // with a target that differs only in layer and cells. The cell navigator must live until PenUp.
  CanvasOpRecord bTarget = surface.target;
  bTarget.layer = b;
  bTarget.cells = &bCells;
  std::vector<StrokeSample> samples = dab_test::Line(20, 50, 60, 50);
  StrokeSample s = samples.front();
  ASSERT_EQ(kResultSuccess, tool.PenDown(&surface.canvas, &bTarget, &s));
  for (size_t i = 1; i < samples.size(); ++i) {
    s = samples[i];
    ASSERT_EQ(kResultSuccess, tool.PenMove(&surface.canvas, &bTarget, &s, 0));
  }
  ASSERT_EQ(kResultSuccess, tool.PenUp(&surface.canvas, &bTarget, &s));
  CPaintCellNav check(b->GetCells());
  // SampleCell takes 16.16 fixed-point coordinates, hence the shifts. Cell (40, 50) lies in the
  // middle of the stroke drawn on B.
  EXPECT_EQ(0xFF00FF00u, check.SampleCell(40 << 16, 50 << 16).colour) << "layer B is not painted from A's copy";

  // B is still the current layer here, so Cancel must find the layer to put back from the copy's
  // record of it, not from the current index.
  ASSERT_EQ(kResultSuccess, tool.Commit(0));
  EXPECT_EQ(original, Colours(surface)) << "layer A has its own paint back";
  // This is the middle of the stroke drawn on A, where paint put back into the wrong layer would
  // show.
  EXPECT_EQ(0xFF00FF00u, check.SampleCell(40 << 16, 30 << 16).colour);
  EXPECT_EQ(0, services.undoRecords);
}

TEST_F(WarpToolTest, WithoutAUsableCopyCommitAndUndoChangeNothing) {
  warpBackbone.canvas = nullptr;
  EXPECT_EQ(kResultInvalidObject, tool.Activate());
  // A missing canvas is an error for Commit, while a canvas without a copy, tested next, is a
  // success that changes nothing.
  EXPECT_EQ(kResultInvalidObject, tool.Commit(1));
  warpBackbone.canvas = &surface.canvas;
  const std::vector<uint32_t> original = Colours(surface);
  EXPECT_EQ(kResultSuccess, tool.Commit(0)) << "no copy: nothing to put back";
  EXPECT_EQ(kResultSuccess, tool.SwapLastStroke());
  EXPECT_EQ(original, Colours(surface));
  ASSERT_EQ(kResultSuccess, Stroke(20, 30, 60, 30).result);
  EXPECT_EQ(original, Colours(surface)) << "strokes without a copy warp nothing";
  EXPECT_EQ(0, services.undoRecords);
  // An id the tool does not answer gives plain success, not kResultHandled.
  EXPECT_EQ(kResultSuccess, tool.HandleMessage(0xFF001234u, nullptr, 0, 0, 1));
}

TEST_F(WarpToolTest, RecordsOfAnotherSizeAreInterpolatedAndMalformedOnesRefused) {
  ASSERT_EQ(kResultSuccess, tool.Activate());
  const std::vector<uint32_t> original = Colours(surface);
  WarpVectorRecord bad;
  ASSERT_TRUE(bad.vectorMap.SetSize(20, 1));  // a 0 x 0 map
  EXPECT_EQ(kResultBadParameter, tool.ApplyWarpVectorRecord(&bad));
  EXPECT_EQ(original, Colours(surface));
  EXPECT_EQ(0, services.undoRecords);

  // Half the layer's size, every offset 12 cells to the right.
  WarpVectorRecord half;
  // Offsets are fractions, so they do not depend on the map's size: 12 / 95 is 12 cells on the
  // layer, though only about 6 on the 48-cell map.
  FillRecord(&half, kW / 2, kH / 2, Vec2{12.0f / (kW - 1), 0.0f});
  EXPECT_EQ(kResultSuccess, tool.ApplyWarpVectorRecord(&half));
  // Unlike the replay of the commit test, this record leaves noUndo at 0, so applying it is
  // recorded once.
  EXPECT_EQ(1, services.undoRecords);
  // Column 83 is the last one whose source, 83 + 12 = 95, still lies inside the layer.
  for (int32_t x : {0, 20, 50, 83}) {
    SCOPED_TRACE(x);
    const uint32_t got = surface.CellAt(x, 40).colour;
    const uint32_t want = Gradient(x + 12, 40);
    EXPECT_NEAR(static_cast<int32_t>((want >> 16) & 0xFF), static_cast<int32_t>((got >> 16) & 0xFF), 1);
    EXPECT_NEAR(static_cast<int32_t>((want >> 8) & 0xFF), static_cast<int32_t>((got >> 8) & 0xFF), 1);
  }
  // Offsets past the edge take the edge.
  EXPECT_EQ(Gradient(kW - 1, 40) & 0xFFFF0000u, surface.CellAt(kW - 3, 40).colour & 0xFFFF0000u);
}

TEST_F(WarpToolTest, BandedDabsGiveTheCellsOfInlineOnes) {
  std::vector<uint32_t> results[2];
  for (int32_t banded = 0; banded < 2; ++banded) {
    MultithreadingEnabled = banded;
    WorkerCount = banded != 0 ? 4 : 1;
    dab_test::Surface s(kW, kH);
    PaintGradient(s);
    warpBackbone.canvas = &s.canvas;
    CWarpTool t;
    t.SetSize(0.5f);
    t.SetProperty(kPropertyWarpSwirl, 0.5f);
    ASSERT_EQ(kResultSuccess, t.Activate());
    ASSERT_EQ(kResultSuccess, dab_test::DrawStroke(t, s, dab_test::Line(10, 10, 80, 60)).result);
    // Two swaps end where they began but render the layer again each time, so the re-render's
    // bands are compared as well as the dabs'.
    t.SwapLastStroke();
    t.SwapLastStroke();
    results[banded] = Colours(s);
    // Shows that each pass took the intended path; without it, equal colours could come from two
    // inline runs.
    EXPECT_EQ(banded != 0, t.warpJobs.count > 0);
  }
  EXPECT_EQ(results[0], results[1]);

  // A dab of 16 cells across is warped on the calling thread even with workers.
  MultithreadingEnabled = 1;
  WorkerCount = 4;
  warpBackbone.canvas = &surface.canvas;
  CWarpTool small;
  small.SetSize(0.1f);
  ASSERT_EQ(kResultSuccess, small.Activate());
  ASSERT_EQ(kResultSuccess, dab_test::DrawStroke(small, surface, dab_test::Line(10, 10, 80, 60)).result);
  // Bands are at least 10 rows high, so 16 rows do not give two, and no band job is made.
  EXPECT_EQ(0, small.warpJobs.count);
}

TEST_F(WarpToolTest, PropertiesAndTheSettingsBlock) {
  tool.SetProperty(kPropertyWarpExpand, -1.0f);
  tool.SetProperty(kPropertyWarpSwirl, 0.5f);
  tool.SetProperty(kPropertyWarpRestore, 0.25f);
  // SetProperty takes -1 to 1 and GetProperty answers (value + 1) / 2, so -1 reads as 0 and 0.5 as
  // 0.75. A value that was read must not be set again unconverted.
  EXPECT_FLOAT_EQ(0.0f, tool.GetProperty(kPropertyWarpExpand));
  EXPECT_FLOAT_EQ(0.75f, tool.GetProperty(kPropertyWarpSwirl));
  EXPECT_FLOAT_EQ(1.0f, tool.GetProperty(kPropertyWarpRestore));
  EXPECT_FLOAT_EQ(0.0f, tool.GetProperty(0xB2D05E47));

  // Stored values out of range are clamped, the switch made 0 or 1.
  vCMemFile stream;
  // The block's order is move, swirl, expand, hardness, restore: four floats and an integer, 20
  // bytes. NaN must end at the lower bound, -1 for expand.
  ASSERT_EQ(kResultSuccess, stream.WriteFloat(3.0f));
  ASSERT_EQ(kResultSuccess, stream.WriteFloat(-5.0f));
  ASSERT_EQ(kResultSuccess, stream.WriteFloat(NAN));
  ASSERT_EQ(kResultSuccess, stream.WriteFloat(2.0f));
  ASSERT_EQ(kResultSuccess, stream.WriteInt32(7));
  ASSERT_EQ(kResultSuccess, stream.Seek(0));
  ASSERT_EQ(kResultSuccess, tool.ReadToolSettings(&stream, 20));
  EXPECT_FLOAT_EQ(1.0f, tool.move);
  EXPECT_FLOAT_EQ(-1.0f, tool.swirl);
  EXPECT_FLOAT_EQ(-1.0f, tool.expand);
  EXPECT_FLOAT_EQ(1.0f, tool.hardness);
  EXPECT_EQ(1, tool.restore);

  vCMemFile out;
  ASSERT_EQ(kResultSuccess, tool.WriteToolSettings(&out));
  EXPECT_EQ(20, out.GetLength());
  // Without the reset, the values read back could be those the tool still held.
  tool.ResetDefaults();
  EXPECT_FLOAT_EQ(0.5f, tool.move);
  EXPECT_EQ(0, tool.restore);
  ASSERT_EQ(kResultSuccess, out.Seek(0));
  ASSERT_EQ(kResultSuccess, tool.ReadToolSettings(&out, 20));
  EXPECT_FLOAT_EQ(1.0f, tool.move);
  EXPECT_EQ(1, tool.restore);

  // The dab spacing runs from d / 16 + 1 at hardness 0 to 1 at hardness 1.
  tool.effectiveHardness = 0.0f;
  EXPECT_FLOAT_EQ(3.0f, tool.GetDabSpacing(32.0f));
  tool.effectiveHardness = 1.0f;
  EXPECT_FLOAT_EQ(1.0f, tool.GetDabSpacing(32.0f));
  tool.SetSize(0.01f);
  const StrokeSample sample = dab_test::At(0, 0);
  // The answer is raised to 3, but dabDiameter keeps the unraised 2.49.
  EXPECT_FLOAT_EQ(3.0f, tool.GetSizeInPixels(&sample)) << "the floor of 3";
  EXPECT_NEAR(2.49f, tool.dabDiameter, 1e-4);
}

}  // namespace
