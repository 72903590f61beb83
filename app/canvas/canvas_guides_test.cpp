#include "app/canvas/canvas_guides.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_stroke_services.h"
#include "app/canvas/undo_snapshots_test_support.h"
#include "app/cells/paint_cell_nav.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/resource_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_renderer.h"
#include "platform/fonts.h"
#include "platform/native_path.h"

namespace {

// The undo records and script events the guides hand their document.
struct GuideRecords final : AcceptingUndoSnapshots {
  ResultCode RecordGuideSet(int32_t id, const vCMemFile& earlier) override {
    vCMemFile& copy = const_cast<vCMemFile&>(earlier);
    undoIds.push_back(id);
    undoLengths.push_back(copy.GetLength());
    return kResultSuccess;
  }
  std::vector<int32_t> undoIds;
  std::vector<int64_t> undoLengths;
};

struct GuideServices final : CCanvasDocumentServices {
  GuideServices() { SetCanvasDocumentServices(this); }
  ~GuideServices() { SetCanvasDocumentServices(nullptr); }
  CCanvasUndoSnapshots* GetFrontUndo() override { return &records; }
  CCanvasUndoSnapshots* GetDocumentUndo(CCanvas*) override { return &records; }
  int32_t GetScriptState(CCanvas*) override { return scriptState; }
  ResultCode WriteGuideEvent(CCanvas*, int32_t index, int32_t horizontal, int32_t position, int32_t kind,
                             int32_t setId) override {
    events.push_back(std::to_string(kind) + (horizontal != 0 ? " H " : " V ") + std::to_string(index) + " " +
                     std::to_string(position) + " set " + std::to_string(setId));
    return kResultSuccess;
  }
  GuideRecords records;
  int32_t scriptState = 0;
  std::vector<std::string> events;
};

// Guides on a canvas of 200 x 100 shown at the zoom, with the default snap
// distance of 6 view pixels.
class GuideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas.width = 200;
    canvas.height = 100;
    canvas.zoom = 1.0f;
    guides.SetCanvas(&canvas);
    SnapDistance = 6;
  }
  std::vector<int32_t> Positions(int32_t orientation) const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < guides.ListOf(orientation).count; ++i) out.push_back(guides.PositionAt(orientation, i));
    return out;
  }
  // The guides' record with the chunks of the set in it replaced, added or
  // dropped as the test writes them.
  static void Chunk(vCMemFile& out, uint32_t tag, uint32_t value) { ASSERT_EQ(WriteChunkUInt32(&out, tag, value), kResultSuccess); }

  GuideServices services;
  CCanvas canvas;
  CGuideManager guides;
};

TEST_F(GuideTest, GuidesKeepAscendingOrderWithEqualPositionsBesideEachOther) {
  EXPECT_EQ(guides.AddGuide(kGuideVertical, 50, 0), 0);
  EXPECT_EQ(guides.AddGuide(kGuideVertical, 20, 0), 0);
  EXPECT_EQ(guides.AddGuide(kGuideVertical, 80, 0), 2);
  EXPECT_EQ(guides.AddGuide(kGuideVertical, 50, 0), 1);  // met in the middle: before its equal
  EXPECT_EQ(guides.AddGuide(kGuideVertical, 80, 0), 4);  // equal to the last: after it
  EXPECT_EQ(guides.AddGuide(kGuideVertical, 20, 0), 0);  // equal to the first: before it
  EXPECT_EQ(Positions(kGuideVertical), (std::vector<int32_t>{20, 20, 50, 50, 80, 80}));
  EXPECT_TRUE(Positions(kGuideHorizontal).empty());
  for (int32_t i = 0; i < guides.vertical.count; ++i) {
    const CImage* label = guides.vertical.data[i]->label;
    ASSERT_NE(label, nullptr) << i;
    EXPECT_EQ(label->GetHeight(), 13);
    EXPECT_NE(label->HasPixels(), 0);
  }

  // A move takes the guide out and places it again.
  EXPECT_EQ(guides.MoveGuide(0, kGuideVertical, 60, 0), 3);
  EXPECT_EQ(Positions(kGuideVertical), (std::vector<int32_t>{20, 50, 50, 60, 80, 80}));
  EXPECT_EQ(guides.MoveGuide(3, kGuideVertical, 60, 0), 3) << "unchanged";
  EXPECT_EQ(guides.MoveGuide(6, kGuideVertical, 10, 0), -1);
  EXPECT_EQ(guides.MoveGuide(-1, kGuideVertical, 10, 0), -1);
  EXPECT_EQ(guides.AddGuide(kGuideVertical, kNoGuidePosition, 0), -1) << "a guide without a position";
}

// A point snaps to the nearest guide strictly within the snap distance over
// the zoom; halfway between two it takes the upper one; a coordinate that
// does not snap keeps its fraction.
TEST_F(GuideTest, SnappingTiesTakeTheUpperGuideAndTheReachIsStrict) {
  guides.AddGuide(kGuideVertical, 10, 0);
  guides.AddGuide(kGuideVertical, 20, 0);
  guides.AddGuide(kGuideHorizontal, 40, 0);
  const struct {
    float x, y, zoom;
    float expectedX, expectedY;
    int32_t snappedX, snappedY;
  } cases[] = {
      {15.0f, 70.0f, 1.0f, 20.0f, 70.0f, 1, 0},   // halfway: the upper guide
      {14.4f, 70.0f, 1.0f, 10.0f, 70.0f, 1, 0},   // rounds to 14, nearer the lower
      {4.0f, 70.0f, 1.0f, 4.0f, 70.0f, 0, 0},     // exactly the reach below the first
      {5.0f, 70.0f, 1.0f, 10.0f, 70.0f, 1, 0},    // just inside it
      {26.0f, 70.0f, 1.0f, 26.0f, 70.0f, 0, 0},   // exactly the reach past the last
      {25.4f, 34.6f, 1.0f, 20.0f, 40.0f, 1, 1},   // rounds into reach on both axes
      {47.3f, 46.5f, 1.0f, 47.3f, 46.5f, 0, 0},   // nothing near: the fractions stay
      {13.0f, 42.0f, 2.0f, 13.0f, 40.0f, 0, 1},   // zoomed in, the reach is 3 canvas pixels
      {12.0f, 70.0f, 2.0f, 10.0f, 70.0f, 1, 0},
  };
  for (const auto& c : cases) {
    canvas.zoom = c.zoom;
    int32_t sx = -1;
    int32_t sy = -1;
    const Vec2 out = guides.SnapPoint(Vec2{c.x, c.y}, &sx, &sy);
    EXPECT_FLOAT_EQ(out.x, c.expectedX) << c.x << "," << c.y << " at " << c.zoom;
    EXPECT_FLOAT_EQ(out.y, c.expectedY) << c.x << "," << c.y << " at " << c.zoom;
    EXPECT_EQ(sx, c.snappedX) << c.x;
    EXPECT_EQ(sy, c.snappedY) << c.y;
  }
  // Shown with snapping on, or nothing.
  canvas.zoom = 1.0f;
  int32_t sx = 0;
  int32_t sy = 0;
  guides.visible = 0;
  EXPECT_EQ(guides.SnapPoint(Vec2{11.0f, 41.0f}, &sx, &sy), (Vec2{11.0f, 41.0f}));
  guides.visible = 1;
  guides.snap = 0;
  EXPECT_EQ(guides.SnapPoint(Vec2{11.0f, 41.0f}, &sx, &sy), (Vec2{11.0f, 41.0f}));
  EXPECT_EQ(sx + sy, 0);
}

TEST_F(GuideTest, HitTestingTakesVerticalGuidesFirstAndTheToleranceInViewPixels) {
  guides.AddGuide(kGuideVertical, 50, 0);
  guides.AddGuide(kGuideHorizontal, 30, 0);
  int32_t orientation = -1;
  EXPECT_EQ(guides.HitTest(Vec2{52.0f, 31.0f}, 4.0f, &orientation), 0);
  EXPECT_EQ(orientation, kGuideVertical);
  EXPECT_EQ(guides.HitTest(Vec2{120.0f, 33.0f}, 4.0f, &orientation), 0);
  EXPECT_EQ(orientation, kGuideHorizontal);
  EXPECT_EQ(guides.HitTest(Vec2{120.0f, 34.0f}, 4.0f, &orientation), -1);
  // At zoom 2 the 4 view pixels are 2 canvas pixels: the view x 102 is the
  // canvas x 51, within them; 104 is 52, not strictly within.
  canvas.zoom = 2.0f;
  EXPECT_EQ(guides.HitTest(Vec2{102.0f, 0.0f}, 4.0f, &orientation), 0);
  EXPECT_EQ(guides.HitTest(Vec2{104.0f, 0.0f}, 4.0f, &orientation), -1);
  canvas.zoom = 1.0f;
  guides.visible = 0;
  EXPECT_EQ(guides.HitTest(Vec2{50.0f, 30.0f}, 4.0f, &orientation), -1) << "hidden guides";
}

TEST_F(GuideTest, NearbyGuideLinesFillEachSideOnlyStrictlyWithinTheSnapDistance) {
  guides.AddGuide(kGuideVertical, 40, 0);
  guides.AddGuide(kGuideVertical, 45, 0);
  guides.AddGuide(kGuideHorizontal, 20, 0);
  canvas.zoom = 2.0f;  // view = canvas x 2; the reach is 3 canvas pixels
  GuideSnapLine above;
  GuideSnapLine below;
  GuideSnapLine left;
  GuideSnapLine right;
  guides.GetNearbyGuideLines(Vec2{86.0f, 38.0f}, &above, &below, &left, &right);  // canvas (43, 19)
  EXPECT_EQ(left.index, -1) << "3 canvas pixels to the left is not within 3";
  EXPECT_EQ(right.index, 1);
  EXPECT_EQ(right.orientation, kGuideVertical);
  EXPECT_FLOAT_EQ(right.distance, 4.0f);  // 2 canvas pixels at zoom 2
  EXPECT_FLOAT_EQ(right.x0, 90.0f);
  EXPECT_FLOAT_EQ(right.y0, -8.0f * 100.0f * 2.0f);
  EXPECT_FLOAT_EQ(right.y1, 9.0f * 100.0f * 2.0f);
  // y 19 lies above the guide at 20: it is the guide below.
  EXPECT_EQ(above.index, -1);
  EXPECT_FLOAT_EQ(above.distance, 1.0e11f);
  EXPECT_EQ(below.index, 0);
  EXPECT_EQ(below.orientation, kGuideHorizontal);
  EXPECT_FLOAT_EQ(below.y0, 40.0f);
  EXPECT_FLOAT_EQ(below.x0, -8.0f * 200.0f * 2.0f);
  EXPECT_FLOAT_EQ(below.distance, 2.0f);
}

// Five scalar chunks of 16 bytes after the 12-byte header; the name adds a
// chunk; guides follow the order of their lists.
TEST_F(GuideTest, TheRecordOfAnEmptySetIsEightyBytesAfterItsHeaderAndReadsBack) {
  vCMemFile empty;
  ASSERT_EQ(guides.Write(&empty), kResultSuccess);
  EXPECT_EQ(empty.GetLength(), 12 + 80);

  guides.name = u"Frame";
  guides.opacity = 0.5f;
  guides.snap = 0;
  for (const int32_t x : {30, 10, 20, 10}) guides.AddGuide(kGuideVertical, x, 0);
  guides.AddGuide(kGuideHorizontal, 7, 0);
  vCMemFile stream;
  ASSERT_EQ(guides.Write(&stream), kResultSuccess);
  ASSERT_EQ(stream.Rewind(), kResultSuccess);
  CGuideManager read;
  read.AddGuide(kGuideHorizontal, 99, 0);
  ASSERT_EQ(read.Read(&stream), kResultSuccess);
  EXPECT_EQ(read.id, guides.id);
  EXPECT_TRUE(read.name == u"Frame");
  EXPECT_FLOAT_EQ(read.opacity, 0.5f);
  EXPECT_EQ(read.snap, 0);
  for (int32_t i = 0; i < read.vertical.count; ++i) EXPECT_NE(read.vertical.data[i]->label, nullptr);
  std::vector<int32_t> vertical;
  for (int32_t i = 0; i < read.vertical.count; ++i) vertical.push_back(read.PositionAt(kGuideVertical, i));
  EXPECT_EQ(vertical, (std::vector<int32_t>{10, 10, 20, 30}));
  ASSERT_EQ(read.horizontal.count, 1);
  EXPECT_EQ(read.PositionAt(kGuideHorizontal, 0), 7);
}

// Stored values out of range come back corrected; guides stored out of order
// read back sorted; a stored id raises the counter past it.
TEST_F(GuideTest, ReadingCorrectsStoredValuesAndRaisesTheSetIdCounter) {
  struct KeepCounter {
    int32_t saved = GuideSetIdCounter;
    ~KeepCounter() { GuideSetIdCounter = saved; }
  } keep;
  const auto readWith = [&](float opacity, uint32_t visible, uint32_t colour) {
    vCMemFile stream;
    int64_t start = 0;
    EXPECT_EQ(BeginChunk(&stream, kTagGuideSet, &start), kResultSuccess);
    Chunk(stream, kTagGuideSetId, 40);
    Chunk(stream, kTagGuideVisible, visible);
    EXPECT_EQ(WriteChunkFloat(&stream, kTagGuideOpacity, opacity), kResultSuccess);
    Chunk(stream, kTagGuideColour, colour);
    for (const uint32_t x : {70u, 5u, 30u}) Chunk(stream, kTagGuideVertical, x);
    EXPECT_EQ(EndChunk(&stream, start), kResultSuccess);
    EXPECT_EQ(stream.Rewind(), kResultSuccess);
    EXPECT_EQ(guides.Read(&stream), kResultSuccess);
  };
  GuideSetIdCounter = 3;
  readWith(1.7f, 5, 0x00123456u);
  EXPECT_EQ(guides.visible, 1);
  EXPECT_FLOAT_EQ(guides.opacity, 1.0f);
  EXPECT_EQ(guides.colour, 0xFF123456u);
  EXPECT_EQ(Positions(kGuideVertical), (std::vector<int32_t>{5, 30, 70}));
  EXPECT_EQ(guides.id, 40);
  EXPECT_EQ(CGuideManager().id, 41);
  readWith(-0.3f, 0, 0x80000000u);
  EXPECT_EQ(guides.visible, 0);
  EXPECT_FLOAT_EQ(guides.opacity, 0.0f);
  EXPECT_EQ(guides.colour, 0xFF000000u);
  EXPECT_EQ(CGuideManager().id, 42) << "a counter already past the id stays";

  // A record cut short fails.
  vCMemFile whole;
  ASSERT_EQ(guides.Write(&whole), kResultSuccess);
  vCMemFile cut;
  ASSERT_EQ(cut.WriteRaw(whole.OwnedBlockData(), static_cast<int32_t>(whole.GetLength() - 8)), kResultSuccess);
  ASSERT_EQ(cut.Rewind(), kResultSuccess);
  CGuideManager partial;
  EXPECT_EQ(partial.Read(&cut), kResultFileReadWriteError);
}

// One rule for every way of placing a guide: 0 <= position <= size.
TEST_F(GuideTest, AResizeMovesGuidesAndRemovesOnlyThoseThatLeaveTheCanvas) {
  for (const int32_t x : {10, 30, 150, 190}) guides.AddGuide(kGuideVertical, x, 0);
  guides.AddGuide(kGuideHorizontal, 50, 0);
  CanvasResizeRecord moved;
  moved.newWidth = 170;
  moved.newHeight = 100;
  moved.offsetX = -20;
  ASSERT_EQ(guides.OnCanvasResized(moved, Point{200, 100}), kResultSuccess);
  EXPECT_EQ(Positions(kGuideVertical), (std::vector<int32_t>{10, 130, 170})) << "-10 gone, 170 on the new edge kept";
  EXPECT_EQ(Positions(kGuideHorizontal), (std::vector<int32_t>{50}));
  ASSERT_NE(guides.vertical.data[2]->label, nullptr);

  CanvasResizeRecord scaled;
  scaled.newWidth = 340;
  scaled.newHeight = 25;
  scaled.stretch = 1;
  ASSERT_EQ(guides.OnCanvasResized(scaled, Point{170, 100}), kResultSuccess);
  EXPECT_EQ(Positions(kGuideVertical), (std::vector<int32_t>{20, 260, 340}));
  EXPECT_EQ(Positions(kGuideHorizontal), (std::vector<int32_t>{12}));  // 12.5 rounds to even
  EXPECT_TRUE(services.records.undoIds.empty()) << "a resize records no guide undo";
}

TEST_F(GuideTest, GuidesAroundARectangleSkipEdgesThatHaveOneAndRecordOnlyWhatWasAdded) {
  services.scriptState = 1;
  guides.AddGuide(kGuideHorizontal, 10, 0);
  ASSERT_EQ(guides.AddGuidesAroundRect(kGuidePodBoth, Rect{20, 10, 60, 40}), kResultSuccess);
  EXPECT_EQ(Positions(kGuideHorizontal), (std::vector<int32_t>{10, 40}));
  EXPECT_EQ(Positions(kGuideVertical), (std::vector<int32_t>{20, 60}));
  const std::string set = " set " + std::to_string(guides.id);
  EXPECT_EQ(services.events, (std::vector<std::string>{"0 H 1 40" + set, "0 V 0 20" + set, "0 V 1 60" + set}));
  // Afterwards duplicates are welcome again; an empty rectangle adds nothing.
  EXPECT_EQ(guides.AddGuide(kGuideVertical, 20, 0), 0);
  services.events.clear();
  ASSERT_EQ(guides.AddGuidesAroundRect(kGuidePodVertical, Rect{100, 10, 100, 40}), kResultSuccess);
  ASSERT_EQ(guides.AddGuidesAroundRect(kGuidePodHorizontal, Rect{0, 70, 5, 80}), kResultSuccess);
  EXPECT_EQ(Positions(kGuideHorizontal), (std::vector<int32_t>{10, 40, 70, 80}));
  EXPECT_EQ(Positions(kGuideVertical), (std::vector<int32_t>{20, 20, 60}));
  EXPECT_EQ(services.events.size(), 2u);
  services.scriptState = 0;
  ASSERT_EQ(guides.AddGuidesAroundRect(kGuidePodVertical, Rect{90, 0, 95, 5}), kResultSuccess);
  EXPECT_EQ(services.events.size(), 2u) << "nothing written while not recording";
}

// Replayed events record their undo step first; a move off the canvas
// removes the guide, an add off the canvas adds nothing, the edge is on it.
TEST_F(GuideTest, ReplayedGuideEventsKeepToTheCanvasAndRecordTheirUndo) {
  guides.AddGuide(kGuideVertical, 50, 0);
  guides.AddGuide(kGuideVertical, 80, 0);
  EXPECT_EQ(guides.ScriptSetGuide(0, kGuideVertical, 200, 1), kResultSuccess);
  EXPECT_EQ(Positions(kGuideVertical), (std::vector<int32_t>{80, 200})) << "moved onto the right edge";
  EXPECT_EQ(guides.ScriptSetGuide(0, kGuideVertical, 201, 1), kResultSuccess);
  EXPECT_EQ(Positions(kGuideVertical), (std::vector<int32_t>{200})) << "moved off: removed";
  EXPECT_EQ(guides.ScriptSetGuide(0, kGuideHorizontal, -1, 0), kResultSuccess);
  EXPECT_EQ(guides.ScriptSetGuide(0, kGuideHorizontal, 100, 0), kResultSuccess);
  EXPECT_EQ(Positions(kGuideHorizontal), (std::vector<int32_t>{100}));
  EXPECT_EQ(guides.ScriptSetGuide(7, kGuideVertical, 30, 1), kResultSuccess) << "no guide 7: an add";
  EXPECT_EQ(Positions(kGuideVertical), (std::vector<int32_t>{30, 200}));
  EXPECT_EQ(services.records.undoIds.size(), 5u);
  EXPECT_EQ(services.records.undoIds[0], guides.id);

  EXPECT_EQ(guides.ScriptRemoveGuide(2, kGuideVertical), kResultSuccess);
  EXPECT_EQ(services.records.undoIds.size(), 5u) << "no guide there, no undo step";
  EXPECT_EQ(guides.ScriptRemoveGuide(0, kGuideVertical), kResultSuccess);
  EXPECT_EQ(Positions(kGuideVertical), (std::vector<int32_t>{200}));
  EXPECT_EQ(services.records.undoIds.size(), 6u);
}

TEST_F(GuideTest, MessagesSetAndAskTheLookAndClearTheGuides) {
  const auto send = [&](uint32_t message, auto* value, int32_t set) {
    const int64_t param = ParamFromPointer(value);
    return guides.HandleMessage(message, nullptr, ParamLow(param), ParamHigh(param), set);
  };
  float opacity = 1.5f;
  send(kMessageGuidesOpacity, &opacity, 1);
  EXPECT_FLOAT_EQ(guides.opacity, 1.0f);
  uint32_t colour = 0x00336699u;
  send(kMessageGuidesColour, &colour, 1);
  EXPECT_EQ(guides.colour, 0xFF336699u);
  int32_t shown = 7;
  send(kMessageGuidesShown, &shown, 1);
  EXPECT_EQ(guides.visible, 1);
  int32_t asked = -1;
  send(kMessageGuidesSnap, &asked, 0);
  EXPECT_EQ(asked, 1);
  int32_t insets[2] = {12, 34};
  send(kMessageGuideInsets, insets, 1);
  EXPECT_EQ(guides.insets, (Point{12, 34}));

  // Clearing records the guides first, turns snapping off and shows them.
  send(kMessageClearGuides, &asked, 1);
  EXPECT_TRUE(services.records.undoIds.empty()) << "nothing to clear, nothing recorded";
  guides.AddGuide(kGuideVertical, 5, 0);
  guides.name = u"Kept";
  guides.visible = 0;
  send(kMessageClearGuides, &asked, 1);
  EXPECT_EQ(services.records.undoIds.size(), 1u);
  EXPECT_EQ(guides.HasGuides(), 0);
  EXPECT_EQ(guides.snap, 0);
  EXPECT_EQ(guides.visible, 1);
  EXPECT_TRUE(guides.name.IsEmpty());
}

// A label is as wide as its text: six characters need more than the 30
// pixels a shared work image of that width would give the halo.
TEST(GuideLabel, TheHaloCoversTheWholeOfAWideLabel) {
  CResourcePoolSet pools;
  SetAppResourcePools(&pools);
  SetAppResourceFiles({});
  ASSERT_EQ(StartFreeType(), kResultSuccess);
  BuildCoverageTables(1.0f);
  // The shipped face that the program's resources name "Helvetica".
  const std::string testdata = TINTORA_TESTDATA_DIR;
  const std::string root = testdata.substr(0, testdata.size() - std::string("app/canvas/testdata").size());
  const std::string native = root + "resources/fonts/liberation_sans_regular.ttf";
  const int32_t needed = plat::FromNativePath(native.c_str(), -1, nullptr, 0);
  std::u16string path(static_cast<size_t>(needed), u'\0');
  plat::FromNativePath(native.c_str(), -1, path.data(), needed);
  path.resize(static_cast<size_t>(needed - 1));
  plat::HeadlessFonts::SetInstalled({{u"Helvetica", plat::kFontStyleRegular, path, 0}});
  {
    CGuideManager::CGuide narrow(7);
    CGuideManager::CGuide wide(-123456);
    ASSERT_NE(narrow.label, nullptr);
    ASSERT_NE(wide.label, nullptr);
    EXPECT_LT(narrow.label->GetWidth(), 30);
    ASSERT_GT(wide.label->GetWidth(), 32);
    CImNav pixels(wide.label);
    ASSERT_NE(pixels.IsValid(), 0);
    // Dark digits, and about them a white halo.
    int32_t dark = 0;
    for (int32_t x = 0; x < wide.label->GetWidth(); ++x) {
      const CPixel p = pixels.GetRow(6)[x];
      if ((p >> 24) > 128 && (p & 0xFFu) < 128) ++dark;
    }
    EXPECT_GT(dark, 3);
    const CPixel edge = pixels.GetRow(6)[wide.label->GetWidth() - 2];
    EXPECT_GT(edge >> 24, 0u) << "the halo reaches past the 30th column";
    EXPECT_GT(edge & 0xFFu, 0x80u) << "white";
    // A new position draws a new label in place of the old one.
    ASSERT_EQ(wide.SetPosition(3), kResultSuccess);
    EXPECT_LT(wide.label->GetWidth(), 30);
  }
  pools.Clear();
  StopFreeType();
  SetAppResourcePools(nullptr);
  plat::HeadlessFonts::Reset();
}

}  // namespace
