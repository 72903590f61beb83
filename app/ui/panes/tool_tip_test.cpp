/*
 * Drives the tool tip pane through the UI manager's own show and hide operations and checks its
 * place, its text and what closes it. The fixture fixes the monitor and the string table, and Show
 * sets the pointer before it asks for a tip, since the pane reads the pointer while it takes the
 * text. Plate turns the window's place into the visible plate that the placement checks compare.
 * The closing checks move the faked pointer or button, then run a heartbeat by hand.
 */
#include "app/ui/panes/tool_tip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/string_table.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/palette_window.h"
#include "platform/monitors.h"
#include "platform/windows.h"

namespace {

// The tip on the program's own layout, shown through the UI manager's real
// operations (the test's manager only records what a control asks for).
class ToolTipPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // The work area ends at 1000 while the monitor goes on to 1024, so a tip held only inside the
    // monitor would fail the bottom edge checks.
    plat::SetMonitorsForTesting({{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}}});
    ui_test::LoadStrings(strings_, {{0xB2D05F1Cu, u"Click for the colour menu"}});
    previous_strings_ = GetGlobalStringTable();
    SetGlobalStringTable(&strings_);
  }
  void TearDown() override {
    // The global table points at a member of this fixture, so the earlier one goes back before
    // that member is destroyed.
    SetGlobalStringTable(previous_strings_);
    ResourceControlTest::TearDown();
  }
  ResultCode Show(const std::u16string& text, Point pointer = {300, 200}) {
    app_.cursor = pointer;
    // The qualified call skips the test manager's override, which would only record the text, and
    // runs the real operation.
    return ui_.CTN3UIManager::ShowToolTip(vCString(text.c_str()));
  }
  CTN3ToolTip* Tip() const { return ui_.GetToolTip(); }
  bool Shown() const { return Tip() != nullptr && Tip()->IsShown(); }
  std::u16string ShownText() const {
    vCString text;
    Tip()->GetTextWidget()->GetText(text);
    return text.c_str();
  }
  // The plate on the screen: the window's client area less its margin.
  Rect Plate() const {
    const plat::WindowRect at = plat::ClientRect(Tip()->GetWindow()->GetWindowHandle());
    CWidget* root = Tip()->GetRootWidget();
    // Right and bottom come from the root widget's size, so the margin on the far sides stays out
    // of the plate.
    return {at.left + kPaneWindowMargin, at.top + kPaneWindowMargin, at.left + kPaneWindowMargin + root->GetWidth(),
            at.top + kPaneWindowMargin + root->GetHeight()};
  }

  vCStringTable strings_;
  vCStringTable* previous_strings_ = nullptr;
};

TEST_F(ToolTipPaneTest, ShowsTheTextBelowRightOfThePointerAndTakesANewTextWhileShown) {
  ASSERT_EQ(Show(u"Oil Brush"), kResultSuccess);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(ShownText(), u"Oil Brush");
  const Rect first = Plate();
  EXPECT_EQ(first.left, 300 + kPaneWindowMargin);
  EXPECT_EQ(first.top, 200 + kPaneWindowMargin);
  EXPECT_EQ(first.Width(), Tip()->GetTextWidget()->GetWidth() + CTN3ToolTip::kTextMargin);
  // Clicks pass through it to what lies below.
  EXPECT_EQ(Tip()->GetWindow()->HitTestPoint({30, 30}), CPaletteWindow::kHitTransparent);

  // A longer text while it shows: the same tip, wider, where the pointer is now.
  CTN3ToolTip* tip = Tip();
  ASSERT_EQ(Show(u"Click to close, right-click to float or dock", {310, 210}), kResultSuccess);
  // The same pointer shows that the second text reused the pane instead of making another.
  EXPECT_EQ(Tip(), tip);
  EXPECT_EQ(ShownText(), u"Click to close, right-click to float or dock");
  EXPECT_GT(Plate().Width(), first.Width() + 100);
  EXPECT_EQ(Plate().left, 310 + kPaneWindowMargin);
}

TEST_F(ToolTipPaneTest, NearTheWorkAreasRightOrBottomEdgeItMovesInside) {
  // left and up tell on which axis the tip must give way. At {1270, 300} only x does: the plate's
  // right side lands on 1280 while its top stays at 300 plus the margin.
  struct Case {
    Point pointer;
    bool left, up;
  } const kCases[] = {{{1270, 300}, true, false}, {{400, 995}, false, true}, {{1279, 999}, true, true},
                      {{640, 500}, false, false}};
  for (const Case& c : kCases) {
    ASSERT_EQ(Show(u"Palette Knife", c.pointer), kResultSuccess);
    const Rect plate = Plate();
    EXPECT_LE(plate.right, 1280) << c.pointer.x;
    EXPECT_LE(plate.bottom, 1000) << c.pointer.y;
    if (c.left) {
      EXPECT_EQ(plate.right, 1280) << "as far left as it takes, no further";
    } else {
      EXPECT_EQ(plate.left, c.pointer.x + kPaneWindowMargin);
    }
    if (c.up) {
      EXPECT_EQ(plate.bottom, 1000);
    } else {
      EXPECT_EQ(plate.top, c.pointer.y + kPaneWindowMargin);
    }
    // Closing between cases makes each one a fresh show, not a new text in a tip still standing.
    ASSERT_EQ(ui_.CTN3UIManager::HideToolTip(0), kResultSuccess);
  }
}

TEST_F(ToolTipPaneTest, ItClosesOnceThePointerMovesMoreThanFourPixelsAndCanShowAgain) {
  // A control whose tip counts as shown, so that the close can let it go.
  CCoWidget* widget = AddWidget({100, 100, 200, 140}, 77);
  CTN3Control control;
  ASSERT_EQ(control.Attach(widget, &target_, 0, 0, -1), kResultSuccess);
  widget->SetHeartbeatHandler(&CTN2Control::ToolTipHeartbeat, &control);
  control.SetToolTipText(vCString(u"Paints"));
  MovePointer({120, 120});
  for (int i = 0; i < 7; ++i) Tick(100);
  ASSERT_EQ(CTN2Control::GetShownToolTipControl(), &control);

  ASSERT_EQ(Show(u"Paints", {120, 120}), kResultSuccess);
  struct Move {
    Point to;
    // The distance counts from {120, 120}, where the text was shown, not from the last move. So
    // 124 and 116 are both 4 away and stay, though 8 apart, while y 125 is 5 away and closes.
    bool stays;
  } const kMoves[] = {{{124, 124}, true}, {{116, 116}, true}, {{120, 125}, false}};
  for (const Move& m : kMoves) {
    app_.cursor = m.to;
    Tip()->TrackCursor();
    EXPECT_EQ(Shown(), m.stays) << m.to.x << "," << m.to.y;
  }
  EXPECT_EQ(CTN2Control::GetShownToolTipControl(), nullptr) << "the next hover may show a tip again";
  EXPECT_EQ(CTN2Control::GetLastHoveredControl(), nullptr);

  // Shown again, it follows the pointer again.
  ASSERT_EQ(Show(u"Paints", {400, 300}), kResultSuccess);
  ASSERT_TRUE(Shown());
  app_.cursor = {400, 320};
  // Goes through the root's heartbeat handler instead of calling TrackCursor: closing removed that
  // handler, so this passes only if showing again put it back.
  Tip()->GetRootWidget()->DispatchHeartbeat();
  EXPECT_FALSE(Shown());

  // A press where it appeared takes it away: it never stands over a click.
  ASSERT_EQ(Show(u"Paints", {400, 300}), kResultSuccess);
  // The pointer has not left {400, 300}, so the button alone must close the tip.
  app_.button_down = true;
  Tip()->TrackCursor();
  EXPECT_FALSE(Shown());
  app_.button_down = false;
}

TEST_F(ToolTipPaneTest, MissingOrEmptyTextsShowNothingAndACommandsTipFindsItsText) {
  ASSERT_EQ(Show(u"%%String Table Error"), kResultSuccess);
  EXPECT_FALSE(Shown());
  ASSERT_EQ(Show(u""), kResultSuccess);
  EXPECT_FALSE(Shown());

  // The interface's text of a command, else the application's string; the
  // test's manager records what would show.
  ui_.SetStringTable(ui_test::NewStringTable({{0xB2DFA072u, u"Oil Brush"}}));
  EXPECT_EQ(ui_.CTN3UIManager::ShowCommandToolTip(0xB2DFA072u), kResultSuccess);
  EXPECT_EQ(ui_.CTN3UIManager::ShowCommandToolTip(0xB2D05F1Cu), kResultSuccess);
  // Neither table holds this id, so an empty text is recorded for it.
  EXPECT_EQ(ui_.CTN3UIManager::ShowCommandToolTip(0xB2D05F1Du), kResultSuccess);
  EXPECT_EQ(ui_.tips, (std::vector<std::u16string>{u"Oil Brush", u"Click for the colour menu", u""}));
}

TEST_F(ToolTipPaneTest, HidingClosesTheShownTipAndLetsTheInterfaceTick) {
  ASSERT_EQ(Show(u"Eraser"), kResultSuccess);
  ASSERT_TRUE(Shown());
  const int32_t ticks = app_.ticks;
  EXPECT_EQ(ui_.CTN3UIManager::HideToolTip(0), kResultSuccess);
  EXPECT_FALSE(Shown());
  // The one tick belongs to a hide that really closed a tip; the second hide below must add none.
  EXPECT_EQ(app_.ticks, ticks + 1);
  ASSERT_NE(Tip(), nullptr) << "kept for the next tip";
  EXPECT_EQ(ui_.CTN3UIManager::HideToolTip(0), kResultSuccess);
  EXPECT_EQ(app_.ticks, ticks + 1) << "nothing to hide, no tick";
}

}  // namespace
