// The perspective dialog over a fake front painting: the tool it makes
// current and the one it brings back, the snapshot Cancel hands back
// exactly, the guides shown while it is open, the vanishing points' tabs
// with their question, the divisions its sliders send and the colour's hold.
#include "app/ui/panes/perspective_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/mem_file.h"
#include "platform/input_state.h"

namespace perspective_panel_test {
namespace {

namespace pp = perspective_panel;

// The panel's own constants sit in an unnamed namespace and cannot be reached from here, so these
// copies have to be kept equal by hand.
constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr uint32_t kSelectTool = 0xFF000039u;
constexpr uint32_t kVisible = 0xFF0011D0u;
constexpr uint32_t kSetup = 0xFF0011D7u;
constexpr uint32_t kPointCount = 0xFF0011D8u;
constexpr uint32_t kWallCount = 0xFF0011D9u;
constexpr uint32_t kSnapshotWrite = 0xFF0011DAu;
constexpr uint32_t kSnapshotRead = 0xFF0011DBu;
constexpr uint32_t kDivisions = 0xFF0011D1u;
constexpr uint32_t kProperty = 0xFF001076u;
constexpr uint32_t kColour = 0xFF0011D3u;

TEST(PerspectiveValuesTest, DivisionsAndTheSetUpsOfTheVanishingPoints) {
  struct Row {
    float position;
    int32_t divisions;
  };
  // 0.26 is the row that does not land on a whole division: 5.2 goes to 5.
  for (const Row& row : {Row{0.0f, 0}, Row{0.5f, 10}, Row{0.26f, 5}, Row{1.0f, 20}})
    EXPECT_EQ(pp::DivisionsOf(row.position), row.divisions) << row.position;
  EXPECT_EQ(pp::PointModeSetup(1, 0), 0);
  EXPECT_EQ(pp::PointModeSetup(2, 0), 1);
  EXPECT_EQ(pp::PointModeSetup(1, 1), 2) << "Shift: without walls";
  EXPECT_EQ(pp::PointModeSetup(2, 1), 3);
}

// Stands in for the document: Answer serves the panel's questions from the fields below and
// records what the panel sends, so tests arrange a painting by setting fields before Open.
class PerspectivePanelTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // Has to be in place before a panel opens, since Setup asks its questions and takes the
    // snapshot during opening.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) { return Answer(message, param, set); };
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
  }
  void TearDown() override {
    // Clears the Shift key that a test may have left pressed, so it cannot affect the next one.
    plat::ResetInputStateForTesting();
    // Goes from the end so that a pane leaving the list does not shift those still to be closed.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  // A set of 0 asks and any other value writes. The parameter is usually an address, but
  // kSelectTool and kSetup carry the number itself, so word must not be followed in those two
  // cases.
  ResultCode Answer(uint32_t message, int64_t param, int32_t set) {
    auto* word = reinterpret_cast<int32_t*>(param);
    switch (message) {
      case kCurrentToolId:
        if (set == 0) *word = tool_id_;
        break;
      case kSelectTool:
        if (set != 0) tool_id_ = static_cast<int32_t>(param);
        break;
      case kVisible:
        if (set == 0) *word = visible_;
        if (set != 0) visible_ = *word;
        break;
      case kPointCount:
        if (set == 0) *word = points_;
        break;
      case kWallCount:
        if (set == 0) *word = walls_;
        break;
      case kSetup:
        if (set != 0) setups_.push_back(static_cast<int32_t>(param));
        break;
      case kDivisions:
        if (set == 0) {
          word[0] = divisions_[0];
          word[1] = divisions_[1];
        } else {
          divisions_[0] = word[0];
          divisions_[1] = word[1];
        }
        break;
      case kSnapshotWrite:
        if (set == 0) (void)reinterpret_cast<vCMemFile*>(param)->WriteRaw("SNAP", 4);
        break;
      case kSnapshotRead:
        if (set != 0) {
          auto* stream = reinterpret_cast<vCMemFile*>(param);
          char bytes[4] = {};
          // A failed read leaves a question mark, which differs both from the bytes written and
          // from the empty string that means no restore took place.
          restored_ = stream->ReadRaw(bytes, 4) == kResultSuccess ? std::string(bytes, 4) : std::string("?");
        }
        break;
      case kProperty:
        if (set == 0) reinterpret_cast<ToolPropertyPair*>(param)->value = 2.0f;
        break;
      case kColour:
        if (set == 0) *word = static_cast<int32_t>(colour_);
        // Records the colour without changing colour_, so a later question still gets the starting
        // one.
        if (set != 0) colours_set_.push_back(static_cast<uint32_t>(*word));
        break;
      default:
        break;
    }
    // Messages without a case succeed too but leave their data untouched, so the panel keeps its
    // defaults: the selection stays {-1, -1}, for instance, and the stretch slider is inactive.
    return kResultSuccess;
  }
  // Gives null when the pane did not open or has another type. The expectation inside does not
  // stop a test, so callers assert on the pointer.
  CTN5PerspectiveToolPanel* Open() {
    EXPECT_EQ(ui_.OpenPane(pp::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    return dynamic_cast<CTN5PerspectiveToolPanel*>(ui_.GetPane(pp::kPaneId));
  }
  // The panel deletes itself once closed, so its pointer must not be used after this call.
  void End(CTN5PerspectiveToolPanel* panel, int64_t result) {
    ASSERT_EQ(panel->EndWithResult(result), kResultSuccess);
    ui_.FlushClosedPanes();
  }

  ui_test::FakeBackbone backbone_;
  // None of the three tools that Setup declines to remember, so opening from it must store it.
  int32_t tool_id_ = 4900;
  int32_t visible_ = 0;
  int32_t points_ = 1;
  int32_t walls_ = 0;
  int32_t divisions_[2] = {4, 6};
  std::vector<int32_t> setups_;
  std::string restored_;
  uint32_t colour_ = 0xFF3366CCu;
  std::vector<uint32_t> colours_set_;
};

TEST_F(PerspectivePanelTest, CancelHandsTheSnapshotBackAndEitherEndRestoresTheToolAndTheGuides) {
  for (const int64_t result : {kPaneResultCancel, kPaneResultOK}) {
    SCOPED_TRACE(result);
    // Each round starts from the same state, otherwise values left by the Cancel round could make
    // the OK round pass or fail wrongly.
    tool_id_ = 4900;
    visible_ = 0;
    restored_.clear();
    CTN5PerspectiveToolPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(tool_id_, pp::kPerspectiveToolId);
    EXPECT_EQ(visible_, 1) << "the guides show while it is open";
    EXPECT_EQ(ui_.GetRememberedToolId(), 4900);
    End(panel, result);
    EXPECT_EQ(restored_, result == kPaneResultCancel ? "SNAP" : "") << "only Cancel puts the snapshot back";
    EXPECT_EQ(tool_id_, 4900);
    EXPECT_EQ(visible_, 0);
    EXPECT_EQ(ui_.GetRememberedToolId(), -1);
  }
}

TEST_F(PerspectivePanelTest, OpeningFromThePassingToolsKeepsTheRememberedTool) {
  for (const int32_t passing : {4910, 4924, 4926}) {
    // Set again on every pass, because closing the panel resets the remembered tool to -1.
    ui_.SetRememberedToolId(4903);
    tool_id_ = passing;
    CTN5PerspectiveToolPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(ui_.GetRememberedToolId(), 4903) << passing;
    End(panel, kPaneResultOK);
  }
}

TEST_F(PerspectivePanelTest, TheOtherTabAsksFirstOnlyWhenWallsWouldGoAndNoPutsItBack) {
  CTN5PerspectiveToolPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  auto* tabs = dynamic_cast<CTN4TabControl*>(panel->FindControl(pp::kPointTabs));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetSelectedIndex(), 0);
  (void)panel->OnValueChanged(tabs, 0.0f, 1);
  EXPECT_TRUE(setups_.empty()) << "the mode there is";
  (void)panel->OnValueChanged(tabs, 1.0f, 1);
  EXPECT_EQ(setups_, std::vector<int32_t>{3}) << "no walls to lose: no question";

  // points_ remains 1 although set-up 3 was sent, so the panel still counts one point and choosing
  // the second tab again is a real change, this time with walls at stake.
  walls_ = 2;
  setups_.clear();
  (void)tabs->SelectTab(1, 0);
  (void)panel->OnValueChanged(tabs, 1.0f, 1);
  EXPECT_TRUE(setups_.empty()) << "asked first";
  // A bare pane is enough to play the dialog, since the panel looks only at the sender's type and
  // title id.
  CTN5Pane question;
  question.titleStringId = pp::kModeQuestion;
  (void)panel->HandleMessage(0xFF00113Du, &question, 0, 0, 1);
  EXPECT_EQ(tabs->GetSelectedIndex(), 0) << "no puts the tab back";
  (void)tabs->SelectTab(1, 0);
  // The panel reads the key when the answer arrives, so it must be down before the message is
  // sent. Tab 1 then gives 2 - 1 + 2 = 3.
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyShift, true);
  (void)panel->HandleMessage(0xFF00113Du, &question, 1, 0, 1);
  EXPECT_EQ(setups_, std::vector<int32_t>{3}) << "yes with Shift: two points without walls";
}

TEST_F(PerspectivePanelTest, ADivisionSliderReplacesItsOwnHalfOfThePairAndTabGoesToTheOther) {
  CTN5PerspectiveToolPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  auto* across = dynamic_cast<CTN4Slider*>(panel->FindControl(pp::kFirstDivisions));
  auto* down = dynamic_cast<CTN4Slider*>(panel->FindControl(pp::kSecondDivisions));
  ASSERT_NE(across, nullptr);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(across->GetNextSlider(), down);
  EXPECT_EQ(across->GetPreviousSlider(), down);
  EXPECT_EQ(down->GetNextSlider(), across);
  EXPECT_EQ(down->GetPreviousSlider(), across);
  (void)panel->OnValueChanged(panel->FindControl(pp::kSecondDivisions), 0.5f, 1);
  // The fake starts with {4, 6}, so a 4 here shows that the panel read the pair before writing it,
  // and 0.5 * 20 gives the 10.
  EXPECT_EQ(divisions_[0], 4);
  EXPECT_EQ(divisions_[1], 10);
}

TEST_F(PerspectivePanelTest, TheColourHeldPastHalfASecondFloatsTheColourPickerWhoseAnswerColoursTheGuides) {
  CTN5PerspectiveToolPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  CTN3Control* swatch = panel->FindControl(pp::kColour);
  ASSERT_NE(swatch, nullptr);
  // Each pump step is 10 ms of the press.
  app_.button_down = true;
  // 40 steps make 400 ms, short of the 500 ms limit; the 60 used further down pass it.
  app_.release_after = 40;
  EXPECT_EQ(panel->OnControlPressed(swatch, Point{2, 2}), kResultSuccess) << "400 ms: a click";
  EXPECT_TRUE(colours_set_.empty());
  // Held 600 ms and let go where it opened: the floating colour hands the
  // colour it started with back to the dialog, which gives it to the guides.
  app_.button_down = true;
  app_.release_after = 60;
  EXPECT_EQ(panel->OnControlPressed(swatch, Point{2, 2}), 3) << "600 ms: the press is the hold's";
  app_.button_down = false;
  ui_.FlushClosedPanes();
  // Equality holds because colour_ is already opaque: the way back through the colour record
  // forces full alpha, which would alter a translucent colour.
  EXPECT_EQ(colours_set_, std::vector<uint32_t>{colour_});
}

}  // namespace
}  // namespace perspective_panel_test
