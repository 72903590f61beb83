// The hand-written perspective events played onto the perspective of the
// current painting's document.
#include <gtest/gtest.h>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/script_event_test_support.h"
#include "app/document/script_manager.h"
#include "app/tools/perspective/perspective_guides.h"

namespace {

// Plays event lines through the script manager of a document that has a real canvas and a default
// perspective, so the tests can compare the perspective's fields directly after each line.
class PerspectiveEventsTest : public script_test::CommandEventFixture {
 protected:
  PerspectiveEventsTest() : CommandEventFixture("perspective-events") {}
  void SetUp() override {
    CommandEventFixture::SetUp();
    ASSERT_EQ(document_.CreateCanvas(), kResultSuccess);
    // The canvas needs a size before it is used; 400 by 300 serves all the tests here.
    ASSERT_EQ(document_.canvas->SetUp(CProjectInfo(400, 300, vCString(), vCString(), nullptr)), kResultSuccess);
    // Two vanishing points, each with walls.
    ASSERT_EQ(perspective().SetupDefault(1), kResultSuccess);
    // The event reader asks for the current canvas and reaches the perspective through its
    // document; without one it cancels, as the last check of this file shows.
    currentCanvas = document_.canvas;
  }
  void TearDown() override {
    // The canvas belongs to document_, which is destroyed after TearDown, so the pointer is
    // dropped first.
    currentCanvas = nullptr;
    CommandEventFixture::TearDown();
  }
  CPerspectiveManager& perspective() { return document_.perspective; }
  ResultCode Play(const std::u16string& line) { return PlayEvent(*document_.scriptManager, line); }

  CDocument document_;
};

TEST_F(PerspectiveEventsTest, TheParametersAreHeldToTheirRanges) {
  // Starts from a valid selection, so the -1 seen later must come from the event.
  perspective().Select(1, 0);
  ASSERT_EQ(Play(u"CommandID: PerspectiveParam\tVisible: NO\tOpac: 1.5\tColour: 0x000123456\tGrid (25, 3)"
                 u"\tVPIdx: 7\tWallIdx: 0"),
            kResultSuccess);
  // 25 is held to 20, while 3 is in range and passes unchanged.
  EXPECT_EQ(perspective().gridU, 20);
  EXPECT_EQ(perspective().gridV, 3);
  EXPECT_FLOAT_EQ(perspective().opacity, 1.0f);
  EXPECT_EQ(perspective().colour, 0xFF123456u) << "made opaque";
  EXPECT_EQ(perspective().selectedPoint, -1) << "a vanishing point out of range";
  // What a line leaves out stays as it was.
  ASSERT_EQ(Play(u"CommandID: PerspectiveParam\tOpac: 0.25\tVPIdx: 0\tWallIdx: 0"), kResultSuccess);
  // The reader starts from the present values and overwrites only the fields it finds, so the grid
  // and colour are set again to what they were.
  EXPECT_EQ(perspective().gridU, 20);
  EXPECT_EQ(perspective().colour, 0xFF123456u);
  EXPECT_FLOAT_EQ(perspective().opacity, 0.25f);
  EXPECT_EQ(perspective().selectedPoint, 0);
}

TEST_F(PerspectiveEventsTest, PointsWallsAndLinesFollowTheirEvents) {
  CPerspectiveManager& set = perspective();
  ASSERT_GE(set.points.count, 2);
  set.Select(1, 0);
  ASSERT_EQ(Play(u"CommandID: PerspectiveVanishingPoint\tVPIdx: -1\tLoc: (0.25, 0)"), kResultSuccess);
  EXPECT_FLOAT_EQ(set.points.data[1]->location.x, 0.25f) << "-1: the current vanishing point";
  ASSERT_EQ(Play(u"CommandID: PerspectiveVanishingPoint\tVPIdx: 0\tLoc: (40, 0)"), kResultSuccess);
  // 40 is held to 10.
  EXPECT_FLOAT_EQ(set.points.data[0]->location.x, 10.0f);

  // Both heights are taken before the event, as the check needs the distance the horizon travels:
  // the point must move by 0.5 less the old height.
  const float before = set.points.data[0]->location.y;
  const float horizon = set.horizonA.y;
  ASSERT_EQ(Play(u"CommandID: PerspectiveHorizon\tEndA: (0, 0.5)"), kResultSuccess);
  EXPECT_FLOAT_EQ(set.horizonA.y, 0.5f);
  EXPECT_FLOAT_EQ(set.points.data[0]->location.y, before + 0.5f - horizon) << "the points move with it";

  const int32_t walls = set.points.data[0]->walls.count;
  ASSERT_EQ(Play(u"CommandID: PerspectiveWall\tVPIdx: 0\tWallIdx: 99\tEndA: (0.1, 0.1)\tEndB: (0.2, 0.3)"),
            kResultSuccess);
  ASSERT_EQ(set.points.data[0]->walls.count, walls + 1) << "a wall index naming none adds one";
  // Builds the index as a single digit, which works while the point has fewer than ten walls. The
  // new wall is last, so its index is the old count.
  ASSERT_EQ(Play(u"CommandID: PerspectiveConstructionLine\tVPIdx: 0\tWallIdx: " +
                 std::u16string(1, static_cast<char16_t>(u'0' + walls)) + u"\tLong: YES\tPos: 1.5"),
            kResultSuccess);
  CPerspectiveManager::CPerspWall* added = set.points.data[0]->walls.data[walls];
  // LineIdx is left out and so stays -1, which adds a line; its position 1.5 is held to 1.
  ASSERT_EQ(added->longLines.count, 1);
  EXPECT_FLOAT_EQ(added->longLines.data[0], 1.0f);
  // A line index below 0 deletes the wall itself, which brings the count back to where it began.
  ASSERT_EQ(Play(u"CommandID: PerspectiveDeleteObject\tVPIdx: 0\tWallIdx: 0\tLineIdx: -1"), kResultSuccess);
  EXPECT_EQ(set.points.data[0]->walls.count, walls);
  EXPECT_EQ(Play(u"CommandID: PerspectiveDeleteObject\tVPIdx: -1\tWallIdx: 0\tLineIdx: -1"), kResultSuccess);
  EXPECT_EQ(set.points.data[0]->walls.count, walls) << "-1 names no vanishing point for a deletion";

  set.gridU = 7;
  ASSERT_EQ(Play(u"CommandID: PerspectiveResetSet"), kResultSuccess);
  EXPECT_EQ(set.points.count, 0);
  EXPECT_EQ(set.gridU, 7) << "the look stays";
  // An unknown event word matches no branch and counts as success.
  EXPECT_EQ(Play(u"CommandID: PerspectiveSomethingElse"), kResultSuccess);
  currentCanvas = nullptr;
  EXPECT_EQ(Play(u"CommandID: PerspectiveResetSet"), kResultCancelled) << "no painting";
}

}  // namespace
