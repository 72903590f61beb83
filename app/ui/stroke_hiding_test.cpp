// The panels and bars under the pen while a stroke is painted: the areas the
// panels hand in are clipped to the canvas view, the pen hides what it
// passes over (edges included), and the stroke's end shows them all again.
#include <gtest/gtest.h>

#include "app/ui/command_test_support.h"
#include "app/ui/panel_hiding.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"
#include "framework/ui/widget.h"

namespace {

// A pane that keeps whether it is shown, without a window.
class VisiblePane : public CTN5Pane {
 public:
  ResultCode SetVisible(int32_t visible, int32_t) override {
    visible_ = visible;
    return kResultSuccess;
  }
  int32_t visible_ = 1;
};

class StrokeHidingTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    view_.SetSize(1000, 800, 0);
    manager_.SetDelegate(&view_);
  }
  CTN3PanelHideData* Record(CWidget* widget, CTN5Pane* pane, Rect area) {
    auto* record = new CTN3PanelHideData();
    record->widget = widget;
    record->pane = pane;
    record->area = area;
    return record;
  }
  CWidget view_;
};

TEST_F(StrokeHidingTest, AreasAreClippedToTheViewAndThoseLeftWithoutSizeAreDropped) {
  CWidget panel;
  struct Case {
    Rect area;
    bool queued;
    Rect clipped;
  };
  const Case cases[] = {
      {{100, 100, 300, 200}, true, {100, 100, 300, 200}},
      {{-50, 700, 120, 900}, true, {0, 700, 120, 800}},
      {{1000, 100, 1200, 200}, false, {}},  // just beside the view: no width
      {{1100, 100, 1200, 200}, false, {}},  // further off: it would clip to a negative width
      {{10, 10, 10, 50}, false, {}},
  };
  for (const Case& c : cases) {
    manager_.ClearHideRecords();
    EXPECT_EQ(manager_.QueuePanelHide(Record(&panel, nullptr, c.area)), kResultSuccess);
    ASSERT_EQ(manager_.GetHideAreas().count, c.queued ? 1 : 0) << c.area.left;
    if (c.queued) {
      EXPECT_EQ(manager_.GetHideAreas().data[0]->area, c.clipped);
    }
  }
  // A record without a panel is not kept.
  manager_.ClearHideRecords();
  EXPECT_EQ(manager_.QueuePanelHide(Record(nullptr, nullptr, {0, 0, 50, 50})), kResultSuccess);
  EXPECT_EQ(manager_.GetHideAreas().count, 0);
  EXPECT_EQ(manager_.QueuePanelHide(nullptr), kResultBadParameter);
}

TEST_F(StrokeHidingTest, ThePenHidesWhatItPassesOverAndTheStrokesEndShowsEverythingAgain) {
  CWidget content;
  content.SetVisible(1, 0);
  VisiblePane pane;
  CWidget bar;
  bar.SetVisible(1, 0);
  ASSERT_EQ(manager_.QueuePanelHide(Record(&content, nullptr, {100, 100, 300, 200})), kResultSuccess);
  ASSERT_EQ(manager_.QueuePanelHide(Record(nullptr, &pane, {600, 100, 800, 200})), kResultSuccess);
  ASSERT_EQ(manager_.AddStrokeWidget(&bar, {0, 0, 1000, 40}), kResultSuccess);

  manager_.HideUnderPoint(50, 150);  // over nothing
  EXPECT_NE(content.IsVisible(), 0);
  manager_.HideUnderPoint(300, 200);  // the panel's corner
  EXPECT_EQ(content.IsVisible(), 0);
  EXPECT_EQ(manager_.GetHideAreas().count, 1);
  manager_.HideUnderPoint(700, 150);
  EXPECT_EQ(pane.visible_, 0);
  manager_.HideUnderPoint(500, 40);  // the bar's lower edge
  EXPECT_EQ(bar.IsVisible(), 0);
  EXPECT_EQ(manager_.GetHideAreas().count, 0);

  manager_.ShowHiddenPanels();
  EXPECT_NE(content.IsVisible(), 0);
  EXPECT_EQ(pane.visible_, 1);
  EXPECT_NE(bar.IsVisible(), 0);
  EXPECT_EQ(manager_.GetHiddenPanes().count, 0);
  // Nothing is left over for the next stroke.
  manager_.HideUnderPoint(500, 20);
  EXPECT_NE(bar.IsVisible(), 0);
}

}  // namespace
