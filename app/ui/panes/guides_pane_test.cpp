/*
 * Drives the guides pane against faked surroundings and checks both directions of its traffic. The
 * fake backbone answers the pane's queries from the fixture's tables and logs what is set on the
 * document, while the fake UI manager logs the commands the pane runs. The tests feed control
 * values into the pane as messages, then read the widgets and the two logs. Because the fixture's
 * tables stand for the document, a test changes a table first and tells the pane afterwards.
 */
#include "app/ui/panes/guides_pane.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/canvas_grid.h"
#include "app/document/document.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/co_widget.h"

namespace {

// The internal commands the pane runs, with the first word their value points to.
struct RanCommand {
  // The value arrives as a bare pointer with no type, so its first four bytes are kept both as an
  // integer and as a float. A test compares the member that suits the command; the other one then
  // holds the same bits read the wrong way.
  CommandId id;
  int32_t word;
  float value;
};
class GuidesUIManager : public control_test::RecordingUIManager {
 public:
  ResultCode RunToolCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget*) override {
    const auto* word = PointerFromParam<const int32_t>(low, high);
    const auto* value = PointerFromParam<const float>(low, high);
    // The value is copied out during the call, so the log does not depend on how long the pane
    // keeps it alive. A null pointer is logged as 0.
    ran.push_back({id, word != nullptr ? *word : 0, value != nullptr ? *value : 0.0f});
    return kResultSuccess;
  }
  std::vector<RanCommand> ran;
};

class GuidesPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    SetAppUIManager(&guides_ui_);
    // With set nonzero the message is a change and is only logged; otherwise param is the address
    // of a record to fill. A message found in no table leaves the record as the pane prepared it
    // and still succeeds.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) {
      void* record = reinterpret_cast<void*>(param);
      if (set != 0) {
        notified.emplace_back(message, param);
        return kResultSuccess;
      }
      if (message == 0xFF0011EAu) {
        *static_cast<int32_t*>(record) = static_cast<int32_t>(grid_sets_.size());
      } else if (message == 0xFF0011F0u) {
        // The key is used as an index into grid_sets_, so it must stay below the count answered
        // for 0xFF0011EA. The set is handed out by address, so the vector must not be resized
        // while the pane may use it.
        auto* query = static_cast<AidSetQuery*>(record);
        query->set = &grid_sets_[static_cast<size_t>(query->key)];
        query->name = grid_sets_[static_cast<size_t>(query->key)].name;
      } else if (values_.count(message) != 0) {
        *static_cast<int32_t*>(record) = values_[message];
      } else if (floats_.count(message) != 0) {
        *static_cast<float*>(record) = floats_[message];
      } else if (message == 0xFF0011CAu) {
        static_cast<int32_t*>(record)[0] = 8;
        static_cast<int32_t*>(record)[1] = 12;
      }
      return kResultSuccess;
    };
  }
  void TearDown() override {
    // The pane was created with guides_ui_, so it is destroyed while that is still the
    // application's UI manager.
    pane_.reset();
    SetAppUIManager(&ui_);
    ResourceControlTest::TearDown();
  }
  CTN5GuidesPane* Open() {
    pane_ = std::make_unique<CTN5GuidesPane>();
    EXPECT_EQ(pane_->Create(&guides_ui_, nullptr, 0, 0), kResultSuccess);
    EXPECT_EQ(pane_->Show(0, 1, 0, 0, nullptr), kResultSuccess);
    return pane_.get();
  }
  void Value(int32_t control, float value) {
    // The address of the by-value parameter is sent, which holds only until HandleMessage returns.
    const int64_t param = ParamFromPointer(&value);
    (void)pane_->HandleMessage(pane_msg::kValueChanged, pane_->FindControl(control), ParamLow(param),
                               ParamHigh(param), 1);
  }
  int32_t Toggle(int32_t id) const { return dynamic_cast<CTN4ToggleControl*>(pane_->FindControl(id))->GetState(); }
  float Position(int32_t id) const { return dynamic_cast<CTN4Slider*>(pane_->FindControl(id))->GetPosition(); }
  CWidget* Widget(int32_t id) const { return pane_->FindControl(id)->GetWidget(); }
  std::u16string ToggleLabel(int32_t id) const {
    vCString text;
    dynamic_cast<CTxWidget*>(Widget(id)->FindById(CTN4ToggleControl::kLabelId))->GetText(text);
    return text.c_str();
  }

  GuidesUIManager guides_ui_;
  ui_test::FakeBackbone backbone_;
  ui_test::AppStrings strings_{{{0xB2DFA180u, u"Show Grid"}, {0xB2DFA186u, u"Show Guides"},
                                {0xB2D06169u, u"One Point"}, {0xB2DFA191u, u"Save Grid..."}}};
  // The front document's answers: grid shown and snapping, guides hidden.
  std::map<uint32_t, int32_t> values_{{0xFF0011C3u, 1}, {0xFF0011C7u, 1}, {0xFF0011DEu, 0}, {0xFF0011E1u, 1},
                                      {0xFF0011C6u, 0x00204080}, {0xFF0011CDu, 34}, {0xFF0011C4u, 50},
                                      {0xFF0011C9u, 0}};
  std::map<uint32_t, float> floats_{{0xFF0011C5u, 0.25f}, {0xFF0011DFu, 0.75f}};
  std::vector<CCanvasGridManager> grid_sets_ = std::vector<CCanvasGridManager>(3);
  std::vector<std::pair<uint32_t, int64_t>> notified;
  std::unique_ptr<CTN5GuidesPane> pane_;
};

TEST_F(GuidesPaneTest, TheSharedRowShowsThePagesAidAndSendsItsCommands) {
  Open();
  EXPECT_EQ(pane_->GetCurrentPage(), CTN5GuidesPane::kGridPage);
  EXPECT_EQ(Toggle(CTN5GuidesPane::kShowId), 1);
  EXPECT_EQ(ToggleLabel(CTN5GuidesPane::kShowId), u"Show Grid");
  EXPECT_FLOAT_EQ(Position(CTN5GuidesPane::kOpacityId), 0.25f);
  uint32_t swatch = 0;
  dynamic_cast<CCoWidget*>(Widget(CTN5GuidesPane::kColourId))->GetColour(&swatch);
  // The table holds 0x00204080 with no alpha; the swatch must show the same colour made opaque.
  EXPECT_EQ(swatch, 0xFF204080u);
  // Type 0: the spacing shows, the divisions do not.
  EXPECT_NE(Widget(CTN5GuidesPane::kGridSpacingId)->IsVisible(), 0);
  EXPECT_EQ(Widget(CTN5GuidesPane::kGridAcrossId)->IsVisible(), 0);

  Value(CTN5GuidesPane::kShowId, 0.0f);
  Value(CTN5GuidesPane::kOpacityId, 0.5f);
  // Two changes must run exactly two commands; the assertion also stops the test before the
  // indexing below could pass the end.
  ASSERT_EQ(guides_ui_.ran.size(), 2u);
  EXPECT_EQ(guides_ui_.ran[0].id, 0xB2DFA200u);
  EXPECT_EQ(guides_ui_.ran[0].word, 0);
  EXPECT_EQ(guides_ui_.ran[1].id, 0xB2DFA202u);
  EXPECT_FLOAT_EQ(guides_ui_.ran[1].value, 0.5f);

  // The guides' tab: the row follows the guides, which are hidden, so their
  // controls are off and the swatch dimmed; the snap distance shows 34.
  Value(CTN5GuidesPane::kTabsId, 1.0f);
  EXPECT_EQ(pane_->GetCurrentPage(), CTN5GuidesPane::kGuidesPage);
  EXPECT_EQ(ToggleLabel(CTN5GuidesPane::kShowId), u"Show Guides");
  EXPECT_EQ(Toggle(CTN5GuidesPane::kShowId), 0);
  EXPECT_FLOAT_EQ(Position(CTN5GuidesPane::kOpacityId), 0.75f);
  // The slider's 0 to 1 stands for a distance of 1 to 100, so 34 sits at (34 - 1) / 99. The other
  // way, position 1 below must send 1 + 99 = 100.
  EXPECT_FLOAT_EQ(Position(CTN5GuidesPane::kSnapDistanceId), 33.0f / 99.0f);
  EXPECT_EQ(pane_->FindControl(CTN5GuidesPane::kOpacityId)->IsActive(), 0);
  EXPECT_EQ(Widget(CTN5GuidesPane::kColourId)->GetOpacity(), 100u);
  Value(CTN5GuidesPane::kSnapId, 1.0f);
  Value(CTN5GuidesPane::kSnapDistanceId, 1.0f);
  // Finding the snap command at index 2 also shows that changing the tab ran no command of its
  // own.
  EXPECT_EQ(guides_ui_.ran[2].id, 0xB2DFA208u);
  EXPECT_EQ(guides_ui_.ran[2].word, 1);
  EXPECT_EQ(guides_ui_.ran[3].id, 0xB2DFA20Fu);
  EXPECT_FLOAT_EQ(guides_ui_.ran[3].value, 100.0f);
  // The tab of the page shown changes nothing.
  const size_t ran = guides_ui_.ran.size();
  Value(CTN5GuidesPane::kTabsId, 1.0f);
  EXPECT_EQ(guides_ui_.ran.size(), ran);

  // A grid of divisions shows the two division sliders in place of the spacing.
  Value(CTN5GuidesPane::kTabsId, 0.0f);
  // The table changes before the message is sent, since the pane answers the message by asking the
  // document again.
  values_[0xFF0011C9u] = 1;
  (void)pane_->HandleMessage(0xFF0011C9u, nullptr, 0, 0, 1);
  EXPECT_EQ(Widget(CTN5GuidesPane::kGridSpacingId)->IsVisible(), 0);
  EXPECT_NE(Widget(CTN5GuidesPane::kGridAcrossId)->IsVisible(), 0);
  Value(CTN5GuidesPane::kGridDownId, 0.0f);
  EXPECT_EQ(guides_ui_.ran.back().id, 0xB2DFA206u);
  // The command carries both divisions, across first. Moving the down slider must therefore send
  // the 8 that the document answers for 0xFF0011CA, not a zero.
  EXPECT_EQ(guides_ui_.ran.back().word, 8) << "the across value stays";
}

TEST_F(GuidesPaneTest, TheSetsMenuLeavesOutUnnamedSetsAndNumbersTheOthersFrom100) {
  // The ids differ from the positions 0, 1 and 2, so a menu built from positions would fail.
  grid_sets_[0].id = 4;
  grid_sets_[0].name = u"Thirds";
  grid_sets_[1].id = 5;
  grid_sets_[2].id = 9;
  grid_sets_[2].name = u"Fine";
  Open();
  CTextList* menu = pane_->BuildSetsMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<int32_t> values;
  for (int32_t i = 0; i < menu->GetCount(); ++i) values.push_back(menu->GetValue(i));
  // Three fixed entries come first, then 100 + id for each named set: 4 gives 104 and 9 gives 109,
  // while the unnamed 5 is missing. Choosing 109 must send the document 109 - 100 = 9.
  EXPECT_EQ(values, (std::vector<int32_t>{static_cast<int32_t>(0xB2DFA191u), static_cast<int32_t>(0xB2DFA194u),
                                          static_cast<int32_t>(0xB2D05E19u), 104, 109}));
  (void)pane_->OnMenuChoice(CTN5GuidesPane::kSetsMenu, 109);
  ASSERT_FALSE(notified.empty());
  EXPECT_EQ(notified.back(), (std::pair<uint32_t, int64_t>{0xFF0011F3u, 9}));

  // The perspective page adds its set-ups, which go to the document.
  Value(CTN5GuidesPane::kTabsId, 2.0f);
  EXPECT_EQ(pane_->GetCurrentPage(), CTN5GuidesPane::kPerspectivePage);
  menu = pane_->BuildSetsMenu();
  EXPECT_EQ(menu->GetCount(), 2 + 6);
  (void)pane_->OnMenuChoice(CTN5GuidesPane::kSetsMenu, 0xB2D0616Bu);
  // The unsigned literal widens to a positive 64-bit value, unlike the negative 32-bit ids
  // compared above, so the pane has to accept a text id in this form.
  EXPECT_EQ(notified.back(), (std::pair<uint32_t, int64_t>{0xFF0011D7u, 2}));
}

}  // namespace
