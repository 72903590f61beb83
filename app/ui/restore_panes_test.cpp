// The panels that were open when the program last ran open again at start,
// all but the script player and the panes of one moment; the pickers
// docked in the pods' corners are the pods' to bring back, and a panel the
// program does not make yet stays closed without a word.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/ui/command_test_support.h"
#include "app/ui/panel_state_manager.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/ui_manager.h"

namespace {

template <int32_t kId>
CTN5Pane* MakeLogging() {
  return new ui_test::LoggingPane(kId);
}

constexpr uint32_t Key(int32_t slot) { return panel_state::kFirstPanelKey + static_cast<uint32_t>(slot); }

class RestorePanesTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    stand_ins_[0].emplace(124400, &MakeLogging<124400>);
    stand_ins_[1].emplace(124000, &MakeLogging<124000>);
    stand_ins_[2].emplace(129850, &MakeLogging<129850>);
    stand_ins_[3].emplace(122300, &MakeLogging<122300>);
  }
  void TearDown() override {
    for (std::optional<ui_test::ScopedPaneClass>& stand_in : stand_ins_) stand_in.reset();
    CommandTest::TearDown();
  }
  void Mark(int32_t slot, int32_t shown, int32_t docked, int32_t embedded = 0) {
    CTN3PanelState* state = manager_.GetPanelStateManager()->FindPanelState(Key(slot), 1);
    ASSERT_NE(state, nullptr);
    state->shown = shown;
    state->docked = docked;
    state->embedded = embedded;
  }
  bool IsOpen(int32_t pane_id) {
    CTN5Pane* pane = manager_.GetPane(pane_id);
    return pane != nullptr && pane->IsShown();
  }
  ui_test::PaneResources layouts_{124400, 124000, 129850, 122300};
  std::optional<ui_test::ScopedPaneClass> stand_ins_[4];
};

TEST_F(RestorePanesTest, PanelsMarkedOpenOpenAgainBarThoseThatNeverDo) {
  Mark(13, 1, 0);  // 124400
  Mark(16, 0, 0);  // 124000, closed when the program ended
  Mark(25, 1, 0);  // the script player
  Mark(1, 1, 0, 1);  // the colour picker in the main window, as on a first run
  Mark(15, 1, 0);  // 119001, not made by the program yet
  EXPECT_EQ(manager_.RestoreOpenPanes(), kResultSuccess);
  EXPECT_TRUE(IsOpen(124400));
  EXPECT_FALSE(IsOpen(124000));
  EXPECT_FALSE(IsOpen(129850));
  EXPECT_FALSE(IsOpen(122300));
  EXPECT_TRUE(ui_test::BoxTexts().empty());
}

}  // namespace
