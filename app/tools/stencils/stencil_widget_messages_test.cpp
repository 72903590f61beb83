/*
 * Sends messages to a stencil through HandleMessage and checks what comes out of it. Pointers and
 * entry ids are split into low and high halves, just as the handler expects them. Requests for a
 * change are read from the list the bench's backbone keeps, calls to the user interface from the
 * fake's lists, and a ruler's units from the widget's field. The backbone's list is cleared before
 * each message whose requests are counted, so a count belongs to one message.
 */
#include <gtest/gtest.h>

#include "app/tools/stencils/stencil_test_support.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace {

using stencil_test::Bench;
using stencil_test::FakeStencilUI;
using stencil_test::Solid;

constexpr uint32_t kMessagesSpace = 0x20;
constexpr int32_t kNope = 0x6E6F7065;

int32_t AskCursor(CFrisketWidget* w, vCCmdTarget* about) {
  // No cursor has the value -7, so finding it afterwards proves that the handler wrote nothing.
  int32_t answer = -7;
  const int64_t p = ParamFromPointer(&answer);
  (void)w->HandleMessage(stencil_msg::kCursorQuery, about, ParamLow(p), ParamHigh(p), 0);
  return answer;
}

TEST(StencilMessages, TheCursorFollowsTheKeysThenTheTool) {
  Bench bench;
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMask, 60, 45);
  ASSERT_NE(w, nullptr);
  struct Case {
    const char* what;
    uint32_t key;
    int32_t tool;
    int32_t cursor;
  };
  // Tool 4901 is none of the move, rotate and zoom tools, so in its rows the key alone decides.
  // The space bar is paired with the rotate tool to show that move is tested first.
  for (const Case& c : {Case{"a painting tool: the tool's own", 0, 4901, kNope},
                        Case{"the space bar moves whatever the tool", kMessagesSpace, 4911, 35},
                        Case{"the move tool", 0, 4910, 35}, Case{"Alt turns", plat::kVirtualKeyMenu, 4901, 40},
                        Case{"the rotate tool", 0, 4911, 40}, Case{"Ctrl scales", plat::kVirtualKeyControl, 4901, 42},
                        Case{"the zoom tool", 0, 4912, 42}}) {
    SCOPED_TRACE(c.what);
    // Without the reset the space bar of the second row would stay down and turn every later
    // answer into move.
    plat::ResetInputStateForTesting();
    if (c.key != 0) plat::SetAsyncKeyDownForTesting(c.key, true);
    bench.backbone.toolId = c.tool;
    EXPECT_EQ(AskCursor(w, w), c.cursor);
  }
  plat::ResetInputStateForTesting();
  // The zoom tool is still set from the last row, so a stencil that answered would give 42.
  EXPECT_EQ(AskCursor(w, &bench.host), -7) << "a query about another widget is not the stencil's";
}

TEST(StencilMessages, ATypedTurnIsWholeDegreesFromNoneToAFullTurn) {
  Bench bench;
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMask, 60, 45);
  ASSERT_NE(w, nullptr);
  struct Case {
    const char16_t* text;
    float turns;
  };
  // Values outside 0 to 360 go to the nearer end, and a text without a number counts as 0 degrees.
  for (const Case& c : {Case{u"400", 1.0f}, Case{u"-20", 0.0f}, Case{u"90", 0.25f}, Case{u"360", 1.0f},
                        Case{u"not a number", 0.0f}}) {
    bench.backbone.heard.clear();
    const vCString text(c.text);
    const int64_t p = ParamFromPointer(&text);
    ASSERT_EQ(w->HandleMessage(stencil_msg::kTextEntered, nullptr, ParamLow(p), ParamHigh(p), 1), kResultSuccess);
    ASSERT_EQ(bench.backbone.Count(stencil_msg::kRotation), 1);
    EXPECT_FLOAT_EQ(bench.backbone.heard.back().floatValue, c.turns);
    EXPECT_EQ(bench.backbone.heard.back().set, 1);
  }
}

TEST(StencilMessages, TheMenusEntriesAskTheBackboneOrTheUserInterface) {
  Bench bench(200, 160);
  // Not handed to the bench: the widget finds it through GetStencilUIServices, so it has to live
  // as long as entries are chosen.
  FakeStencilUI ui;
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMaskAndEdge, 100, 80);
  ASSERT_NE(w, nullptr);
  // The menu's id takes the sender's place as a cast number and is never followed as a pointer.
  const auto choose = [&](int32_t menu, uint32_t item) {
    bench.backbone.heard.clear();
    const int64_t v = static_cast<int64_t>(item);
    return w->HandleMessage(stencil_msg::kMenuChoice, reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(menu)),
                            ParamLow(v), ParamHigh(v), 1);
  };
  EXPECT_EQ(choose(kStencilMenu, kStencilModeItems[1]), kResultHandled);
  EXPECT_EQ(bench.backbone.Count(stencil_msg::kMode), 0) << "the mode it has already: nothing";
  (void)choose(kStencilMenu, kStencilModeItems[2]);
  ASSERT_EQ(bench.backbone.Count(stencil_msg::kMode), 1);
  EXPECT_EQ(bench.backbone.heard.back().intValue, 2);
  (void)choose(kStencilMenu, kStencilFlipHItem);
  ASSERT_EQ(bench.backbone.Count(stencil_msg::kFlipHorizontal), 1);
  // The stencil starts unflipped, so the toggle asks for 1.
  EXPECT_EQ(bench.backbone.heard.back().intValue, 1);
  (void)choose(kStencilMenu, kStencilResetScaleItem);
  ASSERT_EQ(bench.backbone.Count(stencil_msg::kResetScale), 1);
  EXPECT_FLOAT_EQ(bench.backbone.heard.back().floatValue, 1.0f);

  w->Rot = 0.3f;
  (void)choose(kStencilMenu, kStencilTypeRotationItem);
  ASSERT_EQ(ui.prompts.size(), 1u);
  EXPECT_EQ(ui.prompts[0].second, 108) << "the turn in whole degrees";
  (void)choose(kStencilMenu, kStencilToolboxItem);
  EXPECT_EQ(ui.toolboxItems.size(), 1u);
  (void)choose(kStencilMenu, kStencilAddToLibraryItem);
  EXPECT_EQ(ui.libraryDialogs.size(), 1u) << "a bitmap goes to the library";
  (void)choose(kStencilMenu, kStencilDeleteItem);
  ASSERT_EQ(ui.commands.size(), 1u);
  EXPECT_EQ(ui.commands[0].command, 0xB2DFA1E6u);

  // The unit menus are a ruler's only.
  (void)choose(kRulerUnitsAMenu, kStencilUnitAItems[2]);
  // The entry stands for unit 2, but this stencil is a bitmap, so its unit keeps the starting
  // value 0.
  EXPECT_EQ(w->UnitA, 0);
  CFrisketWidget* ruler =
      bench.manager.AddStencil(nullptr, kStencilRuler, kStencilEdge, vCString(), &bench.canvas, 100, 80);
  ASSERT_NE(ruler, nullptr);
  // Sent by hand because `choose` is tied to the bitmap stencil. The second edge starts at unit 1,
  // so a 3 can only come from this choice.
  const int64_t item = static_cast<int64_t>(kStencilUnitBItems[3]);
  (void)ruler->HandleMessage(stencil_msg::kMenuChoice,
                             reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(kRulerUnitsBMenu)), ParamLow(item),
                             ParamHigh(item), 1);
  EXPECT_EQ(ruler->UnitB, 3);
}

}  // namespace
