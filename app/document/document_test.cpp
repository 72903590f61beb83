/*
 * Drives a document by the messages it answers and by direct calls, then reads its aids, canvas,
 * sticker list and script manager back. The fixture gives its tests a document with a canvas of
 * 200 by 100 and two logging receivers, the backbone and the ui, whose logs show what the document
 * sent on. Later tests put a document manager and its services in between, so that a press, a
 * resize or a transform on a canvas has to find its way back to the document. Script events are
 * caught by script managers that claim to be recording and keep the arguments they are given.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/tracing_manager.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/document_services.h"
#include "app/document/document_test_support.h"
#include "app/document/script_manager.h"
#include "app/layers/text_layer.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"

namespace {

using document_test::Received;
using document_test::Send;
using document_test::SendValue;

// Ids by which the tests pick the backbone's log apart; other messages that arrive in between do
// not disturb the counts.
constexpr uint32_t kFrontCanvasChanged = 0xFF001007;
constexpr uint32_t kPaintingModified = 0xFF00000D;

class DocumentTest : public document_test::ReceiverFixture {
 protected:
  // The canvas has to exist before it can be given its size. The logs are emptied last, because
  // making a canvas itself sends messages and the tests count from here on.
  void SetUp() override {
    ReceiverFixture::SetUp();
    ASSERT_EQ(kResultSuccess, document.CreateCanvas());
    ASSERT_EQ(kResultSuccess, document.canvas->SetUp(CProjectInfo(200, 100, vCString(), vCString(), nullptr)));
    backbone.log.clear();
    ui.log.clear();
  }
  // Grid lines every 40 cells, snapping on.
  void SnapToGrid() {
    // Both flags are needed: a grid that snaps but is hidden pulls no point.
    document.grid.visible = 1;
    document.grid.snap = 1;
    document.grid.spacing = 40;
  }
  // A running total since SetUp, so a test takes it before and after a step and compares the
  // difference.
  int32_t Modified() const { return static_cast<int32_t>(backbone.Of(kPaintingModified).size()); }

  CDocument document;
};

// The fixture's document is built before the test body runs, so the one made here draws the serial
// right after it. Canvas and script manager are null until CreateCanvas.
TEST_F(DocumentTest, ANewDocumentTakesTheNextSerialAndItsCanvasReachesEveryAid) {
  CDocument next;
  EXPECT_EQ(next.serial, document.serial + 1);
  EXPECT_EQ(next.canvas, nullptr);
  EXPECT_EQ(next.scriptManager, nullptr);
  EXPECT_TRUE(next.projectInfo.name == u"%%%");

  ASSERT_NE(document.scriptManager, nullptr);
  // The canvas points back at its document, and the aids hold the canvas pointer themselves.
  // CreateCanvas therefore has to hand a new canvas to them all, or they would go on using the old
  // one.
  EXPECT_EQ(document.canvas->document, &document);
  EXPECT_EQ(document.guides.canvas, document.canvas);
  EXPECT_EQ(document.grid.canvas, document.canvas);
  EXPECT_EQ(document.perspective.canvas, document.canvas);
  EXPECT_EQ(document.symmetry.GetCanvas(), document.canvas);

  // A second canvas: the backbone hears that the old one went, then of the new one.
  ASSERT_EQ(kResultSuccess, document.CreateCanvas());
  const std::vector<Received> changes = backbone.Of(kFrontCanvasChanged);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].param, 0);
  EXPECT_EQ(changes[1].param, ParamFromPointer(document.canvas));
  EXPECT_EQ(changes[1].sender, &document);
  // The aids are the same objects as before; just their canvas pointer moved on to the second
  // canvas.
  EXPECT_EQ(document.guides.canvas, document.canvas);
}

TEST_F(DocumentTest, GuidesAreAddedOnlyOnTheCanvasAndMarkThePaintingModified) {
  // Both edges count as on the canvas: a horizontal guide may lie at 0 to 100, a vertical one at 0
  // to 200. The last position would become 0 if it were cut to 32 bits, and 0 is accepted, so the
  // range has to be checked on the full 64-bit value.
  const struct {
    uint32_t message;
    int64_t position;
    int32_t added;
  } cases[] = {
      {0xFF0011E3, 0, 1},   {0xFF0011E3, 100, 1}, {0xFF0011E3, 101, 0}, {0xFF0011E3, -1, 0},
      {0xFF0011E4, 200, 1}, {0xFF0011E4, 201, 0}, {0xFF0011E4, 0x100000000LL, 0},
  };
  for (const auto& c : cases) {
    CGuideManager& guides = document.guides;
    // A refused position still answers success, so the number of guides and the modified messages
    // are what tell whether one was added.
    const int32_t before = guides.horizontal.count + guides.vertical.count;
    const int32_t modified = Modified();
    EXPECT_EQ(kResultSuccess, SendValue(document, c.message, c.position, 1));
    EXPECT_EQ(guides.horizontal.count + guides.vertical.count - before, c.added) << c.position;
    EXPECT_EQ(Modified() - modified, c.added) << c.position;
  }
  EXPECT_EQ(document.guides.horizontal.count, 2);
  EXPECT_EQ(document.guides.PositionAt(kGuideVertical, 0), 200);
  // The pair adds only its horizontal guide when x lies off the canvas.
  int32_t pair[2] = {250, 40};
  // The pair is x, then y. 250 lies beyond the width of 200 and is dropped, 40 goes in between the
  // horizontal guides at 0 and 100 and so gets index 1. The message marks the painting modified
  // once.
  const int32_t modified = Modified();
  EXPECT_EQ(kResultSuccess, Send(document, 0xFF0011E5, pair, 1));
  EXPECT_EQ(document.guides.vertical.count, 1);
  EXPECT_EQ(document.guides.horizontal.count, 3);
  EXPECT_EQ(document.guides.PositionAt(kGuideHorizontal, 1), 40);
  EXPECT_EQ(Modified() - modified, 1);
  // A query is no command.
  EXPECT_EQ(kResultSuccess, SendValue(document, 0xFF0011E3, 50, 0));
  EXPECT_EQ(document.guides.horizontal.count, 3);
}

// The kind, clamped to 0..3, chooses the default set-up: 0 a square of walls
// about one vanishing point, 2 one and 3 two vanishing points without walls.
// While the script records, every guide added on the canvas is an event of
// the current guides' set.
TEST_F(DocumentTest, GuidesAddedWhileRecordingAreWrittenAsEvents) {
  // Stands in for the document's script manager: it reports that it records at all times, and
  // keeps the arguments of an event instead of writing them.
  struct GuideEventScript : CScriptManager {
    ScriptState GetState() const override { return kScriptRecording; }
    ResultCode WriteGuideEvent(int32_t index, int32_t horizontal, int32_t position, int32_t kind,
                               int32_t setId) override {
      events.push_back({index, horizontal, position, kind, setId});
      return kResultSuccess;
    }
    std::vector<std::vector<int32_t>> events;
  };
  auto* script = new GuideEventScript();
  document.SetScriptManager(script);
  // A direct call writes no event; the guide at 10 is missing from the expected list. It does take
  // index 0, which is why the vertical guide at 50 is reported with index 1.
  document.guides.AddGuide(kGuideVertical, 10, 0);
  int32_t pair[2] = {50, 20};
  EXPECT_EQ(kResultSuccess, Send(document, 0xFF0011E5, pair, 1));
  EXPECT_EQ(kResultSuccess, SendValue(document, 0xFF0011E3, 100, 1));
  const int32_t set = document.guides.id;
  // The pair writes its vertical guide before its horizontal one. The index is the guide's place
  // in the sorted list after it went in: 20 is the first horizontal guide and gets 0, 100 comes
  // after it and gets 1.
  EXPECT_EQ(script->events, (std::vector<std::vector<int32_t>>{{1, 0, 50, 0, set}, {0, 1, 20, 0, set}, {1, 1, 100, 0, set}}));
}

TEST_F(DocumentTest, ThePerspectiveSetUpKindIsClampedAndShown) {
  // 7 is clamped to 3 and gives two points without walls; -2 is clamped to 0 and gives one point
  // with four walls.
  const struct {
    int64_t param;
    int32_t points;
    int32_t walls;
  } cases[] = {{7, 2, 0}, {-2, 1, 4}, {2, 1, 0}};
  for (const auto& c : cases) {
    // Hidden again before each message, so that the 1 read afterwards must come from the message
    // itself.
    document.perspective.visible = 0;
    EXPECT_EQ(kResultSuccess, SendValue(document, 0xFF0011D7, c.param, 1));
    EXPECT_EQ(document.perspective.points.count, c.points) << c.param;
    EXPECT_EQ(document.perspective.WallCount(), c.walls) << c.param;
    EXPECT_EQ(document.perspective.visible, 1);
  }
  const std::vector<Received> shown = ui.Of(0xFF0011D0);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].param, 1);
}

TEST_F(DocumentTest, NamedSetsAreMadeFoundNamedAppliedAndDeleted) {
  // 17 marks the current grid: a set copied from it has 17, while a set made fresh has the default
  // of 10.
  document.grid.spacing = 17;
  AidSetQuery empty;
  empty.name = u"Empty";
  // The query goes both ways: the caller fills in the name, the document adds the set and hands
  // back its pointer and its id as the key.
  ASSERT_EQ(kResultSuccess, Send(document, 0xFF0011F9, &empty, 1));
  AidSetQuery copy;
  copy.name = u"Copy";
  ASSERT_EQ(kResultSuccess, Send(document, 0xFF0011FC, &copy, 1));
  ASSERT_EQ(document.gridSets.count, 2);
  auto* copied = static_cast<CCanvasGridManager*>(copy.set);
  // The list holds pointers, so a set stays where it is when the list grows and empty.set can
  // still be used after the second set was added.
  EXPECT_EQ(copied, document.gridSets.data[1]);
  EXPECT_EQ(copy.key, static_cast<int32_t>(copied->id));
  EXPECT_EQ(copied->spacing, 17);
  EXPECT_EQ(static_cast<CCanvasGridManager*>(empty.set)->spacing, 10);
  EXPECT_EQ(copied->canvas, document.canvas);

  int32_t count = 0;
  ASSERT_EQ(kResultSuccess, Send(document, 0xFF0011EA, &count, 0));
  EXPECT_EQ(count, 2);

  // By id: an unknown id and -1 stand for the current grid.
  const struct {
    uint32_t message;
    int32_t key;
    CCanvasGridManager* set;
    const char16_t* name;
  } lookups[] = {
      {0xFF0011ED, copy.key, copied, u"Copy"},
      {0xFF0011ED, -1, &document.grid, u""},
      {0xFF0011ED, 123456, &document.grid, u""},
      {0xFF0011F0, 0, static_cast<CCanvasGridManager*>(empty.set), u"Empty"},
      {0xFF0011F0, -1, &document.grid, u""},
      {0xFF0011F0, 2, &document.grid, u""},
  };
  for (const auto& l : lookups) {
    AidSetQuery query;
    query.key = l.key;
    // Filled beforehand so that a lookup which leaves the name untouched is noticed, also where it
    // falls back to the current grid.
    query.name = u"stale";
    ASSERT_EQ(kResultSuccess, Send(document, l.message, &query, 0));
    EXPECT_EQ(query.set, l.set) << l.key;
    EXPECT_TRUE(query.name == l.name) << l.key;
  }

  // One message does both: with a last argument of 1 it names the set with that id, with 0 it
  // fills in the name the set has.
  AidSetName rename{copy.key, u"Renamed"};
  ASSERT_EQ(kResultSuccess, Send(document, 0xFF0011FF, &rename, 1));
  EXPECT_TRUE(copied->name == u"Renamed");
  AidSetName asked{copy.key, vCString()};
  ASSERT_EQ(kResultSuccess, Send(document, 0xFF0011FF, &asked, 0));
  EXPECT_TRUE(asked.name == u"Renamed");

  // Applying copies the set into the current grid; the current one's own id
  // changes nothing.
  static_cast<CCanvasGridManager*>(empty.set)->spacing = 33;
  ASSERT_EQ(kResultSuccess, SendValue(document, 0xFF0011F3, empty.key, 1));
  EXPECT_EQ(document.grid.spacing, 33);
  // 5 differs from the spacing of both sets, 33 and 17, so a copy made by mistake would show.
  document.grid.spacing = 5;
  ASSERT_EQ(kResultSuccess, SendValue(document, 0xFF0011F3, static_cast<int32_t>(document.grid.id), 1));
  ASSERT_EQ(kResultSuccess, SendValue(document, 0xFF0011F3, -1, 1));
  EXPECT_EQ(document.grid.spacing, 5);

  // Deletion goes by id and closes the gap in the list. With -1 the remaining set goes as well,
  // although in a lookup -1 stands for the current grid.
  ASSERT_EQ(kResultSuccess, SendValue(document, 0xFF0011F6, empty.key, 1));
  ASSERT_EQ(document.gridSets.count, 1);
  EXPECT_EQ(document.gridSets.data[0], copied);
  ASSERT_EQ(kResultSuccess, SendValue(document, 0xFF0011F6, -1, 1));
  EXPECT_EQ(document.gridSets.count, 0);

  // The guides and the perspective keep sets the same way.
  document.guides.AddGuide(kGuideVertical, 12, 0);
  AidSetQuery guides;
  ASSERT_EQ(kResultSuccess, Send(document, 0xFF0011FD, &guides, 1));
  ASSERT_EQ(document.guideSets.count, 1);
  EXPECT_EQ(static_cast<CGuideManager*>(guides.set)->PositionAt(kGuideVertical, 0), 12);
  AidSetQuery perspective;
  ASSERT_EQ(kResultSuccess, Send(document, 0xFF0011FB, &perspective, 1));
  EXPECT_EQ(document.perspectiveSets.count, 1);
  EXPECT_EQ(perspective.key, static_cast<int32_t>(document.perspectiveSets.data[0]->id));
}

TEST_F(DocumentTest, TheLayerRequestMarkIsRaisedWhileTheRequestIsPassedOn) {
  // The mark is a global that is up just during the call, so it is sampled inside the backbone's
  // answer. The -1 tells a request that was never passed on from a mark that was down.
  int32_t markSeen = -1;
  backbone.answer = [&](uint32_t message, vCCmdTarget*, int64_t, int32_t) {
    if (message == 0xFF001020) markSeen = LayerRequestMark;
    return kResultSuccess;
  };
  EXPECT_EQ(kResultSuccess, SendValue(document, 0xFF001202, 0, 1));
  EXPECT_EQ(markSeen, 1);
  EXPECT_EQ(LayerRequestMark, 0);
}

TEST_F(DocumentTest, SnappingTakesTheNearerOfGridAndGuidesAndTheGuideOnATie) {
  SnapToGrid();
  document.guides.AddGuide(kGuideVertical, 43, 0);
  document.guides.AddGuide(kGuideHorizontal, 20, 0);
  // Grid lines lie at 40 and 80, the guides at x 43 and y 20. At 46.5 the guide is 3.5 away and in
  // reach, the grid 6.5 away and out of reach; at 36 the grid is 4 away and the guide 7. A y of 60
  // is 20 from the nearest grid line and stays. The axes snap separately, and count is the number
  // of axes that did.
  const struct {
    float x, y;
    float expectedX, expectedY;
    int32_t count;
  } cases[] = {
      {41.5f, 60.0f, 43.0f, 60.0f, 1},  // both 1.5 away: the guide
      {40.5f, 60.0f, 40.0f, 60.0f, 1},  // the grid is nearer
      {42.6f, 60.0f, 43.0f, 60.0f, 1},  // the guide is nearer
      {46.5f, 60.0f, 43.0f, 60.0f, 1},  // only the guide in reach
      {36.0f, 60.0f, 40.0f, 60.0f, 1},  // only the grid in reach
      {60.0f, 60.0f, 60.0f, 60.0f, 0},  // neither
      {36.0f, 21.0f, 40.0f, 20.0f, 2},  // x from the grid, y from a guide
  };
  for (const auto& c : cases) {
    int32_t count = -1;
    const Vec2 snapped = document.SnapPointToGuides(Vec2{c.x, c.y}, &count);
    EXPECT_FLOAT_EQ(snapped.x, c.expectedX) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(snapped.y, c.expectedY) << c.x << "," << c.y;
    EXPECT_EQ(count, c.count) << c.x << "," << c.y;
    // SnapPoint moves the point in place and gives no count, but has to land on the same spot as
    // the counting call.
    Vec2 point{c.x, c.y};
    document.SnapPoint(&point);
    EXPECT_EQ(point, snapped);
  }
  // The reach is the snap distance on the screen: zoomed in, less of the canvas.
  document.canvas->zoom = 2.0f;
  int32_t count = 0;
  EXPECT_FLOAT_EQ(document.SnapPointToGuides(Vec2{36.0f, 60.0f}, &count).x, 36.0f);
  document.canvas->zoom = 1.0f;

  // With no aid both shown and snapping, points stay.
  document.grid.snap = 0;
  document.guides.snap = 0;
  EXPECT_EQ(document.AnyAidSnaps(), 0);
  Vec2 point{41.5f, 21.0f};
  document.SnapPoint(&point);
  EXPECT_EQ(point, (Vec2{41.5f, 21.0f}));
}

TEST_F(DocumentTest, AGroupOfPointsSnapsByItsNearestOffset) {
  SnapToGrid();
  document.guides.AddGuide(kGuideVertical, 43, 0);
  // The group moves as a whole, so one offset comes back and the points stay as they are. 41 is 1
  // from the grid line at 40 and 2 from the guide at 43, 70 is 10 from the line at 80; the
  // smallest, -1, wins.
  vCArray<Vec2> points;
  points.Add(Vec2{41.0f, 60.0f});
  points.Add(Vec2{70.0f, 60.0f});
  int32_t mode = -1;
  Vec2 offset = document.SnapPoints(points, &mode);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(offset, (Vec2{-1.0f, 0.0f}));  // the grid's 40 beats the guide's 43

  // An empty group tries the point (0, 0) alone.
  document.grid.snap = 0;
  document.guides.Clear(0);
  document.guides.AddGuide(kGuideVertical, 3, 0);
  vCArray<Vec2> none;
  offset = document.SnapPoints(none, &mode);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(offset, (Vec2{3.0f, 0.0f}));
  // Nothing snaps any more. The mode still holds 1 from the call before, so the 0 shows that it is
  // written in this case too.
  document.guides.snap = 0;
  offset = document.SnapPoints(points, &mode);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(offset, (Vec2{0.0f, 0.0f}));
}

TEST_F(DocumentTest, AidVisibilityNeedsShownAidsThatCanBeSeen) {
  document.guides.Clear(0);
  document.grid.visible = 0;
  document.perspective.visible = 0;
  EXPECT_EQ(document.AnyAidVisible(), 0);  // shown guides, but none
  document.guides.AddGuide(kGuideHorizontal, 5, 0);
  EXPECT_EQ(document.AnyAidVisible(), 1);
  // A guide drawn with no opacity cannot be seen and does not count, though its set is still
  // marked visible.
  document.guides.opacity = 0.0f;
  EXPECT_EQ(document.AnyAidVisible(), 0);
  // The guides are still transparent, so this answer comes from the perspective alone.
  document.perspective.visible = 1;
  EXPECT_EQ(document.AnyAidVisible(), 1);
  // Leftovers of an earlier snap. The reset puts the kind to 0, the wall to -1 and the distance to
  // a value far beyond the size of a canvas, and returns the document's own perspective.
  document.perspective.snapState.kind = 5;
  document.perspective.snapState.wall = 2;
  EXPECT_EQ(document.ResetSnapState(), &document.perspective);
  EXPECT_EQ(document.perspective.snapState.kind, 0);
  EXPECT_EQ(document.perspective.snapState.wall, -1);
  EXPECT_FLOAT_EQ(document.perspective.snapState.distance, 1.0e11f);
}

// The grid records of a painting with three grids, a foreign chunk and a
// fourth grid after it.
void WriteGrids(vCMemFile& stream, std::initializer_list<int32_t> spacings) {
  // The records are appended at the stream's position, so repeated calls build one longer run. A
  // failed ASSERT leaves this helper, not the test that called it.
  for (const int32_t spacing : spacings) {
    CCanvasGridManager grid;
    grid.spacing = spacing;
    grid.name = vCString(u"Grid ") + vCString(spacing);
    ASSERT_EQ(kResultSuccess, grid.Write(&stream));
  }
}

TEST_F(DocumentTest, TheFirstAidChunkOfAKindIsTheCurrentAidAndTheOthersBecomeSetsInFileOrder) {
  vCMemFile stream;
  WriteGrids(stream, {11, 22, 33});
  ASSERT_EQ(kResultSuccess, WriteChunkInt32(&stream, 0x12345678, 0));
  WriteGrids(stream, {44});
  // Taken over the whole stream, with the foreign chunk and the fourth grid in it. What ends the
  // reading is therefore the unknown tag and not the range.
  const int64_t length = stream.GetLength();
  ASSERT_EQ(kResultSuccess, stream.Rewind());

  CDocument read;
  ASSERT_EQ(kResultSuccess, read.CreateCanvas());
  // Stopping at a chunk of another kind is no failure: the answer is success and what was read
  // before it is kept.
  EXPECT_EQ(kResultSuccess, read.ReadAidChunks(&stream, length));
  EXPECT_EQ(read.grid.spacing, 11);
  ASSERT_EQ(read.gridSets.count, 2);  // the chunk after the foreign one is not read
  EXPECT_EQ(read.gridSets.data[0]->spacing, 22);
  EXPECT_EQ(read.gridSets.data[1]->spacing, 33);
  EXPECT_TRUE(read.gridSets.data[1]->name == u"Grid 33");
  // A set made while reading is tied to the reading document's canvas, just like one made by a
  // message.
  EXPECT_EQ(read.gridSets.data[1]->canvas, read.canvas);

  // Written again and read back: the same aids in the same order.
  read.guides.AddGuide(kGuideVertical, 9, 0);
  read.guides.name = u"Mine";
  AidSetQuery guideSet;
  // A second guide set beside the current guides, so that the order matters on the way back: the
  // named current guides have to come first to be read as the current aid again.
  ASSERT_EQ(kResultSuccess, Send(read, 0xFF0011FA, &guideSet, 1));
  vCMemFile again;
  ASSERT_EQ(kResultSuccess, read.WriteAids(&again));
  ASSERT_EQ(kResultSuccess, again.Rewind());
  // This document has no canvas; the aids can be read without one.
  CDocument twice;
  EXPECT_EQ(kResultSuccess, twice.ReadAidChunks(&again, again.GetLength()));
  EXPECT_EQ(twice.grid.spacing, 11);
  ASSERT_EQ(twice.gridSets.count, 2);
  EXPECT_EQ(twice.gridSets.data[0]->spacing, 22);
  EXPECT_EQ(twice.gridSets.data[1]->spacing, 33);
  EXPECT_TRUE(twice.guides.name == u"Mine");
  ASSERT_EQ(twice.guides.vertical.count, 1);
  EXPECT_EQ(twice.guides.PositionAt(kGuideVertical, 0), 9);
  EXPECT_EQ(twice.guideSets.count, 1);
  EXPECT_EQ(twice.perspectiveSets.count, 0);

  // A range that ends inside a chunk leaves that chunk alone.
  vCMemFile first;
  WriteGrids(first, {11});
  ASSERT_EQ(kResultSuccess, stream.Rewind());
  CDocument cut;
  // The range covers the first record and 20 bytes of the second. The grid of 22 does not fit in
  // it, so it is not begun, and the answer is still success.
  EXPECT_EQ(kResultSuccess, cut.ReadAidChunks(&stream, first.GetLength() + 20));
  EXPECT_EQ(cut.grid.spacing, 11);
  EXPECT_EQ(cut.gridSets.count, 0);
}

TEST_F(DocumentTest, AGuideSetReadsBackWhatItWrote) {
  CGuideManager guides;
  guides.name = u"Frame";
  guides.visible = 0;
  guides.snap = 1;
  guides.opacity = 0.5f;
  guides.colour = 0x00123456;
  // Guides are kept sorted and equal positions are not merged: 30, 10, 20, 10 becomes 10, 10, 20,
  // 30.
  for (const int32_t x : {30, 10, 20, 10}) guides.AddGuide(kGuideVertical, x, 0);
  guides.AddGuide(kGuideHorizontal, 7, 0);
  EXPECT_EQ(guides.vertical.count, 4);
  EXPECT_EQ(guides.PositionAt(kGuideVertical, 0), 10);
  EXPECT_EQ(guides.PositionAt(kGuideVertical, 3), 30);
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, guides.Write(&stream));
  ASSERT_EQ(kResultSuccess, stream.Rewind());
  CGuideManager read;
  // Reading replaces what the set held: this guide at 99 is gone afterwards and the stored one at
  // 7 is the sole horizontal guide.
  read.AddGuide(kGuideHorizontal, 99, 0);
  ASSERT_EQ(kResultSuccess, read.Read(&stream));
  EXPECT_EQ(read.id, guides.id);
  EXPECT_TRUE(read.name == u"Frame");
  EXPECT_EQ(read.visible, 0);
  EXPECT_FLOAT_EQ(read.opacity, 0.5f);
  // The top byte of the colour comes back as FF whatever was stored, 00 here; the three bytes
  // below it are kept.
  EXPECT_EQ(read.colour, 0xFF123456u);
  ASSERT_EQ(read.vertical.count, 4);
  EXPECT_EQ(read.PositionAt(kGuideVertical, 1), 10);
  ASSERT_EQ(read.horizontal.count, 1);
  EXPECT_EQ(read.PositionAt(kGuideHorizontal, 0), 7);
  // A stored id never comes again from a set made later.
  EXPECT_GT(CGuideManager().id, guides.id);
}

TEST_F(DocumentTest, AStoredGuideSetIdAtTheTopOfTheRangeLeavesTheCounterToWrapRound) {
  // The counter is the program's own: put back for the tests after this one,
  // whatever this one asserts.
  struct KeepCounter {
    // The destructor runs on the way out of the test, also when a failed ASSERT returns early.
    int32_t saved = GuideSetIdCounter;
    ~KeepCounter() { GuideSetIdCounter = saved; }
  } keep;
  CGuideManager stored;
  stored.id = INT32_MAX - 1;
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, stored.Write(&stream));
  ASSERT_EQ(kResultSuccess, stream.Rewind());
  CGuideManager read;
  ASSERT_EQ(kResultSuccess, read.Read(&stream));
  EXPECT_EQ(read.id, INT32_MAX - 1);
  // Reading leaves the counter at the top value, and the next set after that gets the lowest one.
  // Signed overflow is undefined in C++, so the step has to be made in a way that wraps by
  // definition.
  EXPECT_EQ(CGuideManager().id, INT32_MAX);
  EXPECT_EQ(CGuideManager().id, INT32_MIN);
}

TEST_F(DocumentTest, GuidesFollowACanvasResize) {
  for (const int32_t x : {10, 150, 190}) document.guides.AddGuide(kGuideVertical, x, 0);
  document.guides.AddGuide(kGuideHorizontal, 50, 0);
  AidSetQuery set;
  ASSERT_EQ(kResultSuccess, Send(document, 0xFF0011FD, &set, 1));
  // The content moves 20 to the left: 10 becomes -10 and 190 becomes 170, both off a canvas 160
  // wide, while 150 becomes 130 and stays. The stored set follows along with the current guides.
  CanvasResizeRecord moved;
  moved.newWidth = 160;
  moved.newHeight = 100;
  moved.offsetX = -20;
  document.ResizeGuides(moved, Point{200, 100});
  ASSERT_EQ(document.guides.vertical.count, 1);  // -10 and 170 left the canvas
  EXPECT_EQ(document.guides.PositionAt(kGuideVertical, 0), 130);
  EXPECT_EQ(document.guideSets.data[0]->vertical.count, 1);
  // Stretching scales by new size over the old size passed in: 130 * 260 / 130 is 260, right on
  // the new edge and kept, and 50 * 50 / 100 is 25.
  CanvasResizeRecord scaled;
  scaled.newWidth = 260;
  scaled.newHeight = 50;
  scaled.stretch = 1;
  document.ResizeGuides(scaled, Point{130, 100});
  EXPECT_EQ(document.guides.PositionAt(kGuideVertical, 0), 260);
  EXPECT_EQ(document.guides.PositionAt(kGuideHorizontal, 0), 25);
}

TEST_F(DocumentTest, AStickerSheetIsListedOnceByItsGuidAndHeldWhileListed) {
  const uint8_t seven[kStickerGuidBytes] = {0, 0, 7};
  const uint8_t one[kStickerGuidBytes] = {0, 0, 0, 1};
  // A new sheet starts with one use, its maker's. Listing it adds a second one, which the list
  // gives back when the sheet is removed.
  auto* first = new CStickerSheet();
  first->SetGuid(seven);
  auto* same = new CStickerSheet();
  same->SetGuid(seven);
  auto* other = new CStickerSheet();
  other->SetGuid(one);
  EXPECT_EQ(kResultBadParameter, document.AddStickerSheet(nullptr));
  EXPECT_EQ(kResultSuccess, document.AddStickerSheet(first));
  // Another object with the same guid: the call succeeds but adds nothing and takes no use.
  // HoldsStickerSheet asks for the object itself, so it answers 0 although a sheet with that guid
  // is listed.
  EXPECT_EQ(kResultSuccess, document.AddStickerSheet(same));
  EXPECT_EQ(kResultSuccess, document.AddStickerSheet(other));
  ASSERT_EQ(document.stickerSheets.GetCount(), 2);
  EXPECT_EQ(document.GetStickerSheetAt(1), other);
  EXPECT_EQ(document.HoldsStickerSheet(same), 0);
  EXPECT_EQ(first->GetUseCount(), 2);
  EXPECT_EQ(same->GetUseCount(), 1);
  same->Release();
  // The list's use keeps a sheet its maker gave up.
  first->Release();
  other->Release();
  EXPECT_EQ(document.GetStickerSheetAt(0)->GetGuid()[2], 7);
  // An index past the end is ignored. Removing index 0 ends the last use of the first sheet, so
  // its pointer must not be used after that.
  document.RemoveStickerSheetAt(5);
  document.RemoveStickerSheetAt(0);
  ASSERT_EQ(document.stickerSheets.GetCount(), 1);
  EXPECT_EQ(document.GetStickerSheetAt(0), other);
  // Keeps the sheet alive over the deletion, so that its count can still be read: 1 means the list
  // gave back its use.
  other->Retain();
  document.DeleteStickerSheets();
  EXPECT_EQ(document.stickerSheets.GetCount(), 0);
  EXPECT_EQ(other->GetUseCount(), 1);
  other->Release();
}

TEST_F(DocumentTest, OtherMessagesReachTheCanvasAndAStoppingAnswerEndsThem) {
  // The canvas answers its own query with itself.
  CCanvas* asked = nullptr;
  // The document has no answer of its own to this id and passes it to the canvas, with the
  // caller's pointer for the result.
  EXPECT_EQ(kResultSuccess, Send(document, 0xFF001144, &asked, 0));
  EXPECT_EQ(asked, document.canvas);
  // An id nobody answers is 0.
  EXPECT_EQ(kResultSuccess, SendValue(document, 0xFF00ABCD, 1, 1));
}

}  // namespace

namespace {

TEST_F(DocumentTest, TheToolsServicesAnswerForTheCanvasesDocument) {
  CDocumentManager documents;
  // This manager was given no document. The right answers can thus come only by way of the
  // canvas's own document pointer, not through a front document.
  CDocumentServices services(&documents);
  document.canvas->document = &document;
  // The tool a stroke paints with is the application's token itself.
  tool_test::TestTool tool;
  EXPECT_EQ(static_cast<CCanvasTool*>(&tool), services.GetCanvasTool(&tool));
  EXPECT_EQ(0, services.HasPaintTarget(document.canvas));
  SnapToGrid();
  EXPECT_EQ(1, services.HasPaintTarget(document.canvas)) << "while the grid snaps";
  document.grid.visible = 0;
  EXPECT_EQ(0, services.HasPaintTarget(document.canvas)) << "a hidden grid snaps nothing";
  const int32_t modified = Modified();
  services.SetChangeMark(document.canvas);
  EXPECT_EQ(Modified() - modified, 1);
}

}  // namespace

namespace {

// A crop (a resize whose content is placed, not scaled) moves the front
// painting's guides and symmetry centre with the painting. A scaled resize
// keeps the centre's fractions.
TEST(DocumentCanvasResize, TheGuidesAndTheSymmetryCentreFollowACrop) {
  // The services hold a pointer to the manager, so they are declared after it and destroyed before
  // it. They also have to live during the resize, since the canvas reaches the document through
  // them.
  CDocumentManager documents;
  CDocumentServices services(&documents);
  ASSERT_EQ(kResultSuccess, documents.NewDocument());
  CDocument* front = documents.GetFrontDocument();
  ASSERT_NE(front, nullptr);
  CCanvas* canvas = front->canvas;
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(kResultSuccess, canvas->SetUp(CProjectInfo(320, 100, vCString(), vCString(), nullptr)));
  ASSERT_GT(canvas->layerManager.GetLayerCount(), 0);
  const int32_t width = canvas->width;
  front->guides.AddGuide(kGuideVertical, width / 2, 0);
  front->symmetry.SetCentre(Vec2{static_cast<float>(width / 2) / static_cast<float>(canvas->width), 0.5f}, 0);

  // With a width of 320 the new width is 160 and the content moves by -40. The guide goes from 160
  // to 120, which is 3 * 320 / 8, and the centre, also at 160, lands on 120 of 160, a fraction of
  // 0.75.
  CanvasResizeRecord crop;
  crop.newWidth = width / 2;
  crop.newHeight = canvas->height;
  crop.offsetX = -width / 8;
  ASSERT_EQ(kResultSuccess, canvas->ResizeCanvas(crop, 0));
  ASSERT_EQ(front->guides.vertical.count, 1);
  EXPECT_EQ(front->guides.PositionAt(kGuideVertical, 0), 3 * width / 8);
  EXPECT_FLOAT_EQ(front->symmetry.centreX, 0.75f) << "over the same column of the painting";
  EXPECT_FLOAT_EQ(front->symmetry.centreY, 0.5f);

  CanvasResizeRecord scaled;
  scaled.newWidth = canvas->width * 2;
  scaled.newHeight = canvas->height;
  // Stretched, the centre's column and the width double together, 120 of 160 to 240 of 320, so the
  // fraction is unchanged.
  scaled.stretch = 1;
  const float before = front->symmetry.centreX;
  ASSERT_EQ(kResultSuccess, canvas->ResizeCanvas(scaled, 0));
  EXPECT_FLOAT_EQ(front->symmetry.centreX, before);
}

// Claims to be recording at all times and keeps the arguments of the two events the tests below
// look for, in the order they arrive.
class RecordingScript : public CScriptManager {
 public:
  ScriptState GetState() const override { return kScriptRecording; }
  ResultCode WriteTracingXForm(float scale, Point offset) override {
    placements.emplace_back(scale, offset);
    return kResultSuccess;
  }
  ResultCode RecordTextLayerAutoAdded(int32_t index) override {
    text_layers.push_back(index);
    return kResultSuccess;
  }
  std::vector<std::pair<float, Point>> placements;
  std::vector<int32_t> text_layers;
};

// The text tool's press beside every text layer adds one above the current
// layer; a recording names it, so that its playback has the layer the text
// event after it names by index.
TEST(DocumentScriptRecorder, ATextLayerAddedByAPressIsRecorded) {
  CDocumentManager documents;
  CDocumentServices services(&documents);
  ASSERT_EQ(kResultSuccess, documents.NewDocument());
  CDocument* front = documents.GetFrontDocument();
  CCanvas* canvas = front->canvas;
  ASSERT_EQ(kResultSuccess, canvas->SetUp(CProjectInfo(320, 200, vCString(), vCString(), nullptr)));
  CLayerManager& layers = canvas->layerManager;
  ASSERT_EQ(kResultSuccess, layers.AddLayer(1, 0, kLayerTypePaint, 1, 0));
  // The lower of two layers is made current, so that a layer added right above it gets index 1,
  // which differs from the top of the stack at 2.
  layers.SetCurrentLayer(0);
  auto* script = new RecordingScript();
  front->SetScriptManager(script);

  ASSERT_EQ(kResultSuccess, services.PressTextLayer(canvas, layers.GetCurrentLayer(), Point{40, 40}));
  ASSERT_EQ(layers.GetLayerCount(), 3);
  EXPECT_EQ(layers.GetCurrentIndex(), 1);
  ASSERT_NE(dynamic_cast<CTextLayer*>(layers.GetLayer(1)), nullptr);
  EXPECT_EQ(script->text_layers, std::vector<int32_t>{1});
}

// The layers, the canvas and the tracing image write their script events to
// the front painting's script manager.
TEST(DocumentScriptRecorder, TheTracingImagesPlacementIsRecordedByTheFrontPaintingsScript) {
  CDocumentManager documents;
  CDocumentServices services(&documents);
  // Without a front painting there is no recorder, so a caller has to reckon with null.
  EXPECT_EQ(services.GetFrontScriptRecorder(), nullptr) << "no painting";
  ASSERT_EQ(kResultSuccess, documents.NewDocument());
  CDocument* front = documents.GetFrontDocument();
  ASSERT_NE(front, nullptr);
  auto* script = new RecordingScript();
  front->SetScriptManager(script);
  EXPECT_EQ(services.GetFrontScriptRecorder(), script);

  CTracingManager& tracing = front->canvas->tracingManager;
  // Differs from the scale of the transform, so the 2.0 in the event shows that the transform's
  // scale is written, neither the old one nor the product of both.
  tracing.definition.scale = 0.5f;
  TransformState state;
  InitTransformState(&state);
  state.scaleX = 2.0f;
  // The translation is a point on the canvas, while the event holds the offset from the canvas's
  // centre: centre plus 7 and minus 3 is recorded as 7 and -3.
  state.translation = Vec2{static_cast<float>(front->canvas->width / 2 + 7), static_cast<float>(front->canvas->height / 2 - 3)};
  // An EXPECT and not an ASSERT, so that the state is destroyed even if the call fails.
  EXPECT_EQ(kResultSuccess, CTracingManager::OnTransform(&tracing, 0, &state, kTransformPhaseEnd));
  DestroyTransformState(&state);
  ASSERT_EQ(script->placements.size(), 1u);
  EXPECT_EQ(script->placements[0].first, 2.0f);
  EXPECT_EQ(script->placements[0].second, (Point{7, -3}));
}

}  // namespace
