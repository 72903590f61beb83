// Guide changes in the document's history: each user change of the guides
// is one step, undone and redone on the set it was made to.
#include <gtest/gtest.h>

#include <vector>

#include "app/document/undo_test_support.h"

namespace {

std::vector<int32_t> GuidePositions(const CGuideManager& guides, int32_t orientation) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < guides.ListOf(orientation).count; ++i) out.push_back(guides.PositionAt(orientation, i));
  return out;
}

class GuideUndoTest : public undo_test::UndoFixture {
 protected:
  // The point travels as an address split into two 32-bit halves, so the array has to live until
  // HandleMessage returns. The point (30, 40) asks for a vertical guide at 30 and a horizontal one
  // at 40.
  ResultCode AddAtPoint(int32_t x, int32_t y) {
    int32_t point[2] = {x, y};
    const int64_t param = ParamFromPointer(point);
    return document->HandleMessage(0xFF0011E5, nullptr, ParamLow(param), ParamHigh(param), 1);
  }
};

TEST_F(GuideUndoTest, GuidesAddedAtAPointAreOneStepBackAndForth) {
  ASSERT_EQ(AddAtPoint(30, 40), kResultSuccess);
  ASSERT_EQ(AddAtPoint(60, 70), kResultSuccess);
  CGuideManager& guides = document->guides;
  EXPECT_EQ(GuidePositions(guides, kGuideVertical), (std::vector<int32_t>{30, 60}));
  EXPECT_EQ(GuidePositions(guides, kGuideHorizontal), (std::vector<int32_t>{40, 70}));
  // One Undo takes away both 60 and 70, so the two guides of a point form a single step.
  Undo();
  EXPECT_EQ(GuidePositions(guides, kGuideVertical), (std::vector<int32_t>{30}));
  EXPECT_EQ(GuidePositions(guides, kGuideHorizontal), (std::vector<int32_t>{40}));
  Undo();
  EXPECT_EQ(guides.HasGuides(), 0);
  EXPECT_EQ(undo().CanUndo(), 0);
  Redo();
  Redo();
  EXPECT_EQ(GuidePositions(guides, kGuideVertical), (std::vector<int32_t>{30, 60}));
  EXPECT_EQ(GuidePositions(guides, kGuideHorizontal), (std::vector<int32_t>{40, 70}));
  // Index 1 is the guide at 60, which two undos removed and two redos rebuilt.
  ASSERT_NE(guides.vertical.data[1]->label, nullptr) << "a guide brought back has its label";
  // A point off the canvas adds nothing and records nothing.
  ASSERT_EQ(AddAtPoint(-1, height_), kResultSuccess);
  // The coordinates are judged one by one. An x of -1 or width_ + 1 and a y of -2 give no guide,
  // while y equal to height_ still gives a horizontal one, the second 70 below.
  ASSERT_EQ(AddAtPoint(width_ + 1, -2), kResultSuccess);
  EXPECT_EQ(GuidePositions(guides, kGuideHorizontal), (std::vector<int32_t>{40, 70, 70}));
  EXPECT_EQ(GuidePositions(guides, kGuideVertical), (std::vector<int32_t>{30, 60}));
  // A single Undo removes that second 70, which shows that the call with both coordinates outside
  // left no step behind.
  Undo();
  EXPECT_EQ(GuidePositions(guides, kGuideHorizontal), (std::vector<int32_t>{40, 70}));
}

TEST_F(GuideUndoTest, ClearingTheGuidesAndAReplayOnASavedSetAreUndoneWhereTheyHappened) {
  CGuideManager& guides = document->guides;
  ASSERT_GE(guides.AddGuide(kGuideVertical, 12, 0), 0);
  guides.snap = 1;
  // Clearing also resets snap, so the undone step has to bring back the flag along with the guide
  // at 12.
  ASSERT_EQ(guides.HandleMessage(kMessageClearGuides, nullptr, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(guides.HasGuides(), 0);
  EXPECT_EQ(guides.snap, 0);
  Undo();
  EXPECT_EQ(GuidePositions(guides, kGuideVertical), (std::vector<int32_t>{12}));
  EXPECT_EQ(guides.snap, 1);

  // The query hands out a set other than the document's current guides. The step made on it must
  // be undone there, although the same history holds it.
  AidSetQuery query;
  const int64_t param = ParamFromPointer(&query);
  ASSERT_EQ(document->HandleMessage(0xFF0011FA, nullptr, ParamLow(param), ParamHigh(param), 1), kResultSuccess);
  auto* saved = static_cast<CGuideManager*>(query.set);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->ScriptSetGuide(0, kGuideHorizontal, 33, 0), kResultSuccess);
  EXPECT_EQ(GuidePositions(*saved, kGuideHorizontal), (std::vector<int32_t>{33}));
  Undo();
  EXPECT_EQ(saved->HasGuides(), 0) << "the saved set's own step";
  EXPECT_EQ(GuidePositions(guides, kGuideVertical), (std::vector<int32_t>{12})) << "the current guides untouched";
}

}  // namespace
