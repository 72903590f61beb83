// The custom guide events: their lines byte for byte, and a played event
// changing the guide set it names on the painting played on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_guides.h"
#include "app/document/document.h"
#include "app/document/document_test_support.h"
#include "app/document/script_manager.h"
#include "app/document/script_event_test_support.h"
#include "app/document/script_test_support.h"
#include "framework/core/path.h"
#include "platform/clock.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class GuideEventsTest : public script_test::CommandEventFixture {
 protected:
  GuideEventsTest() : CommandEventFixture("guide-events") {}
};

// The arguments are index, horizontal flag, position, kind and set id. Kind 0 writes an add, 1 a
// move and 2 a delete.
TEST_F(GuideEventsTest, EachGuideChangeIsWrittenAsItsLine) {
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  ASSERT_EQ(manager.WriteGuideEvent(0, 1, 300, 0, 7), kResultSuccess);
  // The position keeps its sign, but the set id is written unsigned, so -1 becomes 4294967295.
  ASSERT_EQ(manager.WriteGuideEvent(2, 0, -4, 1, -1), kResultSuccess);
  // The position 300 is passed but does not appear in the line, since a delete finds its guide by
  // index and orientation.
  ASSERT_EQ(manager.WriteGuideEvent(1, 1, 300, 2, 7), kResultSuccess);
  const std::u16string prefix = u"Wait: 0.000s\tEvType: Command\tCommandID: ";
  EXPECT_EQ(script_test::RecordedEventLines(manager), (std::vector<std::u16string>{
                                     prefix + u"CustomGuideAdd\tIdx: 0\tHoriz: YES\tPos: 300\tSetID: 7",
                                     prefix + u"CustomGuideMove\tIdx: 2\tHoriz: NO\tPos: -4\tSetID: 4294967295",
                                     prefix + u"CustomGuideDelete\tIdx: 1\tHoriz: YES\tSetID: 7",
                                 }));
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

TEST_F(GuideEventsTest, APlayedGuideLandsInItsSetScaledToThePainting) {
  CDocument document;
  ASSERT_EQ(kResultSuccess, document.CreateCanvas());
  ASSERT_EQ(kResultSuccess, document.canvas->SetUp(CProjectInfo(2000, 1000, vCString(), vCString(), nullptr)));
  CScriptManager* manager = document.scriptManager;
  // The id is turned to text as an unsigned number, the same form the writer uses. Its digits are
  // plain ASCII, so widening them one by one is enough.
  const std::string id = std::to_string(static_cast<uint32_t>(document.guides.id));
  const std::u16string set(id.begin(), id.end());
  // The canvas is asked for before the guide set is looked up, so without one the event is
  // cancelled even though the set id is right.
  EXPECT_EQ(PlayEvent(*manager, u"CommandID: CustomGuideAdd\tIdx: 0\tHoriz: YES\tPos: 300\tSetID: " + set), kResultCancelled)
      << "no painting open";
  currentCanvas = document.canvas;
  // Recorded on 1000 x 1000.
  CurrentPlaybackScale.width = 2.0f;
  // The scale is set by hand because no script header is read here: 2000 / 1000 gives 2 for the
  // width and 1000 / 1000 gives 1 for the height.
  CurrentPlaybackScale.height = 1.0f;
  EXPECT_EQ(PlayEvent(*manager, u"CommandID: CustomGuideAdd\tIdx: 0\tHoriz: NO\tPos: 300\tSetID: " + set), kResultSuccess);
  // Index 0 is used again because each orientation has its own list; this guide does not displace
  // the vertical one.
  EXPECT_EQ(PlayEvent(*manager, u"CommandID: CustomGuideAdd\tIdx: 0\tHoriz: YES\tPos: 300\tSetID: " + set), kResultSuccess);
  ASSERT_EQ(document.guides.vertical.count, 1);
  ASSERT_EQ(document.guides.horizontal.count, 1);
  EXPECT_EQ(document.guides.PositionAt(kGuideVertical, 0), 600) << "a width, twice as wide";
  EXPECT_EQ(document.guides.PositionAt(kGuideHorizontal, 0), 300) << "a height, as high";
  // A move is scaled as an add is: 100 * 2 puts the guide at 200.
  EXPECT_EQ(PlayEvent(*manager, u"CommandID: CustomGuideMove\tIdx: 0\tHoriz: NO\tPos: 100\tSetID: " + set), kResultSuccess);
  EXPECT_EQ(document.guides.PositionAt(kGuideVertical, 0), 200);
  // An unknown set id counts as success, so a script goes on past it. Had the event been applied,
  // the guide would stand at 100.
  EXPECT_EQ(PlayEvent(*manager, u"CommandID: CustomGuideMove\tIdx: 0\tHoriz: NO\tPos: 50\tSetID: 123456"), kResultSuccess);
  EXPECT_EQ(document.guides.PositionAt(kGuideVertical, 0), 200) << "no such set: nothing moves";
  // Both lists hold a guide at index 0, so the orientation alone decides which one is removed.
  EXPECT_EQ(PlayEvent(*manager, u"CommandID: CustomGuideDelete\tIdx: 0\tHoriz: YES\tSetID: " + set), kResultSuccess);
  EXPECT_EQ(document.guides.horizontal.count, 0);
  EXPECT_EQ(document.guides.vertical.count, 1);
  // The document is local to this test, so the fixture's pointer to its canvas is cleared before
  // the document goes.
  currentCanvas = nullptr;
}

}  // namespace
