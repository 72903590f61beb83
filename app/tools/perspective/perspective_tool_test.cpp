#include "app/tools/perspective/perspective_tool.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/canvas/canvas_view_services.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/perspective/perspective_guides.h"

namespace {

// The document's perspective for every canvas, and the root's redraws.
class ToolPerspectiveHost final : public CCanvasViewHost {
 public:
  // The document argument is ignored, so the canvas needs no document of its own for the lookup to
  // succeed.
  vCCmdTarget* GetPerspectiveManager(CDocument*) override { return set; }
  void InvalidateRoot(int32_t) override { ++invalidations; }
  CPerspectiveManager* set = nullptr;
  int32_t invalidations = 0;
};

// The property pairs the tool hands the UI manager.
class ToolPairListener final : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    // Copied here because the sender's pair is gone once the send returns.
    if (message == kMessageToolProperty) pairs.push_back(*PointerFromParam<ToolPropertyPair>(low, high));
    return kResultSuccess;
  }
  std::vector<ToolPropertyPair> pairs;
};

class PerspectiveToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCanvasViewHost(&host);
    SetGlobalUIManager(&ui);
    canvas.width = 400;
    canvas.height = 300;
    set.SetCanvas(&canvas);
    host.set = &set;
  }
  // Both globals point at members of the fixture, so they are cleared before those members are
  // destroyed.
  void TearDown() override {
    SetGlobalUIManager(nullptr);
    SetCanvasViewHost(nullptr);
  }
  ToolPerspectiveHost host;
  ToolPairListener ui;
  CCanvas canvas;
  CPerspectiveManager set;
  CPerspectiveTool tool;
};

TEST_F(PerspectiveToolTest, TheModeIsRoundedAndKeptWithinItsSixChoices) {
  tool.canvas = &canvas;
  struct Case {
    float value;
    int32_t mode;
  };
  // The first two values lie outside the range and end on its limits, and 2.4 rounds down. The tie
  // at 3.5 goes to the even neighbour, 4, in the default rounding mode.
  const Case cases[] = {{7.6f, 5}, {-2.0f, 0}, {2.4f, 2}, {3.5f, 4}};
  for (const Case& c : cases) {
    ASSERT_EQ(tool.SetProperty(kPropertyPerspectiveMode, c.value), kResultSuccess);
    EXPECT_EQ(set.mode, c.mode) << c.value;
    EXPECT_EQ(tool.GetProperty(kPropertyPerspectiveMode), static_cast<float>(c.mode));
  }
  // One redraw for each accepted write. Reading the mode back adds none.
  EXPECT_EQ(host.invalidations, 4);
  ASSERT_EQ(tool.SetProperty(0xB2D05E34, 3.0f), kResultSuccess);
  EXPECT_EQ(set.mode, 4) << "other properties are ignored";
}

TEST_F(PerspectiveToolTest, WithoutACanvasOrADocumentTheModeReadsZero) {
  // The set holds 3 so that a result of 0 proves it was not reached: the tool has no canvas and
  // the fixture supplies no backbone answer.
  set.mode = 3;
  EXPECT_EQ(tool.GetProperty(kPropertyPerspectiveMode), 0.0f);
  EXPECT_EQ(tool.canvas, nullptr);
  EXPECT_EQ(tool.GetToolId(), kToolIdPerspective);
}

TEST_F(PerspectiveToolTest, ItListsTheModeChooserAndRelaysTheSelectedWallsStretch) {
  ToolPropertyList list;
  ASSERT_EQ(tool.ListProperties(&list), kResultSuccess);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.data[0]->id, kPropertyPerspectiveMode);
  EXPECT_EQ(list.data[0]->kind, kToolPropertyListedChoice);
  EXPECT_EQ(list.data[0]->count, 4);
  EXPECT_EQ(list.data[0]->listResource, 155216);
  EXPECT_EQ(list.data[0]->secondResource, 155215);
  FreeToolProperties(&list);
  EXPECT_EQ(tool.ListProperties(nullptr), kResultSuccess);

  tool.canvas = &canvas;
  ASSERT_EQ(set.SetupDefault(0), kResultSuccess);
  set.selectedPoint = 0;
  set.selectedWall = 1;
  // Written straight into the wall that the two indexes above select, so the value in the pair
  // must have been read from the set.
  set.points.data[0]->walls.data[1]->stretch = 0.25f;
  // The two sends differ only in their last argument, so the empty list pins the early return on a
  // zero set flag.
  ASSERT_EQ(tool.HandleMessage(kMessagePerspectiveSelection, nullptr, 0, 0, 0), kResultSuccess);
  EXPECT_TRUE(ui.pairs.empty()) << "only a set message";
  ASSERT_EQ(tool.HandleMessage(kMessagePerspectiveSelection, nullptr, 0, 0, 1), kResultSuccess);
  ASSERT_EQ(ui.pairs.size(), 1u);
  EXPECT_EQ(ui.pairs[0].id, kPropertyPerspectiveStretch);
  EXPECT_FLOAT_EQ(ui.pairs[0].value, 0.25f);
}

}  // namespace
