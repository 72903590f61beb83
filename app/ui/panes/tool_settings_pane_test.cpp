/*
 * Checks the tool settings pane from the outside: a fake backbone plays the current tool, and the
 * tests compare the controls the pane builds, the values it writes back and its header with what
 * that tool listed. A test fills listed_, values_ or colours_ first and then calls Open, because
 * the pane asks for them through Answer while it is being built and shown. After that the test
 * drives the pane through HandleMessage, in the place of a control or of the program. Writes from
 * the pane land in writes_ and values_, tool commands in settings_ui_. Two tests take real tools
 * from the factory and destroy them themselves.
 */
#include "app/ui/panes/tool_settings_pane.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/core/backbone.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_properties.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/grid_control.h"
#include "app/ui/controls/pattern_picker.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/controls/sample_controls.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/tool_preset.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/caption_widget.h"

namespace {

namespace msg = control_msg;

constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr uint32_t kListProperties = 0xFF001075u;
// Goes both ways: the pane asks for a value with set 0 and writes one with set 1 through the
// backbone, and a test sends it to the pane as the notice that a value changed elsewhere.
constexpr uint32_t kProperty = 0xFF001076u;
constexpr uint32_t kColourProperty = 0xFF001077u;
constexpr uint32_t kToolShown = 0xFF00105Au;
constexpr uint32_t kListChanged = 0xFF00107Au;
constexpr uint32_t kToolSelected = 0xFF000039u;
constexpr uint32_t kCurrentTool = 0xFF00110Cu;
constexpr uint32_t kSettingsChanged = 0xFF001120u;

// Lists of the program's resources: a few entries with pictures, a few
// without, and many.
constexpr int32_t kAlignments = 50160;
constexpr int32_t kAlignmentPictures = 50165;
constexpr int32_t kFillModes = 150100;
constexpr int32_t kBlendModes = 50144;

// One property as the fake tool lists it. In the cases below, list names the resource list of the
// choices and second the list that goes with it, such as the pictures of a grid; 0 stands for
// none.
struct Listed {
  uint32_t id;
  int32_t kind;
  int32_t list = 0;
  int32_t second = 0;
};

// The UI manager of the control tests, also recording the tool commands.
class SettingsUIManager : public control_test::RecordingUIManager {
 public:
  // Keeps the id and runs nothing, so a test can compare the order of the commands without one of
  // them changing the tool.
  ResultCode RunToolCommand(CommandId id, int32_t, int32_t, vCCmdTarget*) override {
    commands.push_back(id);
    return kResultSuccess;
  }
};

// The pane on the program's own layouts over a backbone whose current tool
// lists `listed` and keeps the values written to it.
class ToolSettingsPaneTest : public control_test::ResourceControlTest {
 protected:
  // The recording manager and the answer function have to be in place before a test calls Open,
  // since the pane asks for its tool and its list while it is created and shown.
  void SetUp() override {
    ResourceControlTest::SetUp();
    SetAppUIManager(&settings_ui_);
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) { return Answer(message, param, set); };
  }
  // The pane goes first, while the strings and the manager it was created with still exist. Only
  // then is the base class's manager put back for the base teardown.
  void TearDown() override {
    pane_.reset();
    strings_.reset();
    SetAppUIManager(&ui_);
    ResourceControlTest::TearDown();
  }

  // The parameter is the address of the asker's record, which is cast to the type the message
  // calls for and filled in place. With tool_ set, the list and the values come from that real
  // tool; colours still come from colours_. A message without a case succeeds and leaves its
  // record as it was.
  ResultCode Answer(uint32_t message, int64_t param, int32_t set) {
    void* record = reinterpret_cast<void*>(param);
    if (tool_ != nullptr && (message == kListProperties || message == kProperty)) {
      return tool_->HandleMessage(message, nullptr, ParamLow(param), ParamHigh(param), set);
    }
    switch (message) {
      case kCurrentToolId:
        *static_cast<int32_t*>(record) = tool_id_;
        return kResultSuccess;
      case kCurrentTool:
        *static_cast<CToolBase**>(record) = current_tool_;
        return kResultSuccess;
      case kListProperties:
        for (const Listed& l : listed_) {
          (void)AddToolProperty(static_cast<ToolPropertyList*>(record), l.id, l.kind, 0, l.list, l.second);
        }
        return kResultSuccess;
      case kProperty: {
        auto* pair = static_cast<ToolPropertyPair*>(record);
        if (set == 0) {
          // A property without an entry reads as 0.0. The count is asked first because the map's
          // index operator would add the missing entry.
          pair->value = values_.count(pair->id) != 0 ? values_[pair->id] : 0.0f;
          return kResultSuccess;
        }
        // The write is stored as well as recorded, so a later rebuild reads back what the control
        // wrote.
        writes_.push_back(*pair);
        values_[pair->id] = pair->value;
        return kResultSuccess;
      }
      case kColourProperty: {
        auto* pair = static_cast<ToolColourPair*>(record);
        // An id without an entry reads as 0. A colour written with set 1 succeeds but is neither
        // stored nor recorded, so writes_ says nothing about colours.
        if (set == 0) pair->colour = colours_.count(pair->id) != 0 ? colours_[pair->id] : 0;
        return kResultSuccess;
      }
      default:
        return kResultSuccess;
    }
  }

  // Creates and shows a new pane in place of the one before. The pointer returned is borrowed:
  // pane_ keeps the ownership, and the next Open deletes the pane it points to.
  CTN3ToolSettingsPane* Open() {
    pane_ = std::make_unique<CTN3ToolSettingsPane>();
    EXPECT_EQ(pane_->Create(&settings_ui_, nullptr, 0, 0), kResultSuccess);
    EXPECT_EQ(pane_->Show(0, 1, 0, 0, nullptr), kResultSuccess);
    return pane_.get();
  }
  CTN2Control* Control(uint32_t id) const { return pane_->FindPropertyControl(id); }
  // Tells the pane what a control of it told it: a value, a click.
  void ValueFrom(CTN2Control* control, float value) {
    // The message carries the address of the local value in two halves, so it is good only until
    // HandleMessage returns.
    const int64_t param = ParamFromPointer(&value);
    (void)pane_->HandleMessage(msg::kValueChanged, control, ParamLow(param), ParamHigh(param), 1);
  }

  SettingsUIManager settings_ui_;
  ui_test::FakeBackbone backbone_;
  std::vector<Listed> listed_;
  int32_t tool_id_ = 4900;
  // A real tool that answers for its own list and values, or null to use listed_ and values_. Not
  // owned.
  CToolBase* tool_ = nullptr;
  // The tool object handed out for kCurrentTool. It is separate from tool_, so a test can give the
  // header a real tool while the controls still come from listed_. Not owned.
  CToolBase* current_tool_ = nullptr;
  std::map<uint32_t, float> values_;
  std::map<uint32_t, uint32_t> colours_;
  std::vector<ToolPropertyPair> writes_;
  std::unique_ptr<ui_test::AppStrings> strings_;
  std::unique_ptr<CTN3ToolSettingsPane> pane_;
};

// Lists every kind from 0 to 17 in one tool, kinds 4 and 12 twice: once with a list short enough
// for the grid or the tabs, and once with kBlendModes, which is long enough to become a pop-up
// list.
TEST_F(ToolSettingsPaneTest, EveryKindGetsItsControlOnItsLayoutFilledWithTheToolsValue) {
  const struct {
    Listed property;
    int32_t type_code;  // -1: no control
    int32_t widget_id;  // the layout's, or the property's own
  } kCases[] = {
      {{101, 0}, kControlSlider, 150320},
      {{102, 2}, kControlToggle, 150300},
      {{103, 3}, kControlPushButton, 103},
      {{104, 4, kAlignments, kAlignmentPictures}, kControlGrid, 150840},
      {{105, 4, kBlendModes, 50145}, kControlPopupList, 130425},
      {{106, 5}, kControlSlider, 150320},
      {{107, 7, kBlendModes}, kControlPopupList, 130425},
      {{108, 8}, kControlFontSize, 130560},
      {{109, 9}, kControlStickerSheetList, 109},
      {{110, 10}, kControlGradient, 150240},
      {{111, 11}, kControlPatternPicker, 111},
      {{112, 12, kFillModes, 150101}, kControlTabControl, 150810},
      {{113, 12, kBlendModes, 50145}, kControlPopupList, 130425},
      {{114, 13}, kControlFontButton, 114},
      {{kPropertySeparator, 14}, 0, 155003},
      {{115, 15}, kControlSample, 115},
      {{116, 16}, kControlFillBorderSample, 116},
      {{117, 1}, -1, 0},
      {{kPropertyToolSize, 6}, -1, 0},
      {{118, 17}, -1, 0},
  };
  for (const auto& c : kCases) listed_.push_back(c.property);
  values_ = {{101, 0.25f}, {102, 1.0f}, {104, 2.0f}, {106, 0.75f}, {107, 4.0f}, {108, 36.0f}, {112, 1.0f}};
  colours_ = {{115, 0xFF204060u}};
  Open();

  int32_t shown = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.property.id);
    if (c.type_code < 0) {
      EXPECT_EQ(Control(c.property.id), nullptr);
      continue;
    }
    ++shown;
    // The separator is fetched by its place in the stack: the 14 entries before it each get a
    // control, so it stands at index 14.
    CTN2Control* control = c.property.kind == 14 ? pane_->GetPropertyControl(14) : Control(c.property.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetTypeCode(), c.type_code);
    ASSERT_NE(control->GetWidget(), nullptr);
    EXPECT_EQ(control->GetWidget()->GetResourceId(), c.widget_id);
    // Each stands in a row of its own as wide as the content.
    CWidget* row = control->GetWidget()->GetParent();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::u16string(row->GetName().c_str()), u"TN3P_Shaded");
    EXPECT_EQ(row->GetWidth(), pane_->contentWidget->GetWidth());
  }
  // The pane holds nothing beyond the table's controls: 20 entries less the 3 without a control
  // make 17.
  EXPECT_EQ(pane_->GetPropertyControlCount(), shown);
  // The tool's values, and its colour, as the controls show them.
  EXPECT_FLOAT_EQ(dynamic_cast<CTN4Slider*>(Control(101))->GetPosition(), 0.25f);
  EXPECT_EQ(dynamic_cast<CTN4ToggleControl*>(Control(102))->GetState(), 1);
  EXPECT_EQ(dynamic_cast<CTN5GridControl*>(Control(104))->GetSelectedIndex(), 2);
  EXPECT_FLOAT_EQ(dynamic_cast<CTN4Slider*>(Control(106))->GetPosition(), 0.75f);
  EXPECT_EQ(dynamic_cast<CTN3PopupListControl*>(Control(107))->GetCurrentIndex(), 4);
  EXPECT_EQ(dynamic_cast<CTN3FontSize*>(Control(108))->GetShownSize(), 36);
  EXPECT_EQ(dynamic_cast<CTN4TabControl*>(Control(112))->GetSelectedIndex(), 1);
  EXPECT_EQ(dynamic_cast<CTN5SampleControl*>(Control(115))->GetShownColour(), 0xFF204060u);
  // The rows follow each other down the content, which holds them all.
  int32_t last_bottom = 0;
  for (int32_t i = 0; i < pane_->GetPropertyControlCount(); ++i) {
    const CWidget* row = pane_->GetPropertyControl(i)->GetWidget()->GetParent();
    // A row may reach up to 15 pixels into the one before: after a row that ends at 100, the next
    // may start at 85 but not at 84.
    EXPECT_GE(row->GetPosition().y + 15, last_bottom) << i;
    last_bottom = row->GetFrame().bottom;
  }
  EXPECT_GE(pane_->contentWidget->GetHeight(), last_bottom);
}

// Every tool the factory makes gets a control for each property it lists
// but its size, and a separator for each run of separators: the layouts,
// lists and pictures the tools name are all in the program's resources.
TEST_F(ToolSettingsPaneTest, EveryBuiltToolGetsAControlForEachOfItsProperties) {
  // The choices that give a tool another list: the fill's modes, the
  // selection's shapes.
  const struct {
    int32_t tool;
    uint32_t property;
    // How many modes are tried, counted from 0: 3 tries the modes 0, 1 and 2.
    int32_t values;
  } kModes[] = {{4921, 150150u, 3}, {4922, 0xB2D05E6Bu, 6}};
  CKDWBackbone factory;
  // Made the global backbone once the factory exists, so that the pane's questions go to Answer;
  // the factory only makes the tools.
  SetGlobalBackbone(&backbone_);
  int32_t tools = 0;
  for (int32_t index = 0; index <= 26; ++index) {
    CToolBase* tool = factory.ToolFactory(index);
    if (tool == nullptr) continue;
    ++tools;
    tool_ = tool;
    tool_id_ = 4900 + index;
    uint32_t mode_property = 0;
    int32_t modes = 1;
    for (const auto& m : kModes) {
      if (m.tool == tool_id_) {
        mode_property = m.property;
        modes = m.values;
      }
    }
    for (int32_t mode = 0; mode < modes; ++mode) {
      // A failure names the tool and its mode in one number: 49212 is tool 4921 in mode 2.
      SCOPED_TRACE(tool_id_ * 10 + mode);
      // Set before the list is read, because the mode decides which properties the tool lists.
      if (mode_property != 0) (void)tool->SetProperty(mode_property, static_cast<float>(mode));
      ToolPropertyList list;
      ASSERT_EQ(tool->ListProperties(&list), kResultSuccess);
      int32_t expected = 0;
      for (int32_t i = 0; i < list.count; ++i) {
        const int32_t kind = list.data[i]->kind;
        // Only the size and repeated separators are left out of the count, so a tool that lists
        // any other kind without a control fails the comparison below.
        if (kind == kToolPropertySize) continue;
        if (kind == kToolPropertySeparator && i > 0 && list.data[i - 1]->kind == kToolPropertySeparator) continue;
        ++expected;
      }
      // This list belongs to the test, which has to free it; the pane asks the tool for one of its
      // own in Open.
      FreeToolProperties(&list);
      Open();
      EXPECT_EQ(pane_->GetPropertyControlCount(), expected);
      // The pane goes before its tool does: after the last mode tool_ is cleared and the tool
      // destroyed.
      pane_.reset();
    }
    tool_ = nullptr;
    tool->destroy(1);
  }
  // The factory may return null for an index, which the loop skips. This keeps the test from
  // passing with few tools or none at all.
  EXPECT_GT(tools, 15);
}

TEST_F(ToolSettingsPaneTest, SeparatorsInARowShowOneAndATheListWithoutSettingsShowsTheNotice) {
  listed_ = {{101, 5}, {kPropertySeparator, 14}, {kPropertySeparator, 14}, {kPropertySeparator, 14}, {102, 2}};
  Open();
  // Five entries make three controls: the slider, one separator for the run of three, and the
  // toggle.
  ASSERT_EQ(pane_->GetPropertyControlCount(), 3);
  EXPECT_EQ(pane_->GetPropertyControl(1)->GetWidget()->GetResourceId(), 155003);
  CWidget* notice = pane_->contentWidget->FindById(CTN3ToolSettingsPane::kNoSettingsId);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->IsVisible(), 0);

  // A tool whose list holds only its size: the notice, and the content ends
  // 10 under it.
  listed_ = {{kPropertyToolSize, 6}};
  (void)pane_->HandleMessage(kToolSelected, nullptr, 4901, 0, 1);
  // The new list was set before the message because the pane asks for it while handling the
  // message. The notice is the widget found earlier, so it has to survive the rebuild.
  EXPECT_EQ(pane_->GetPropertyControlCount(), 0);
  EXPECT_NE(notice->IsVisible(), 0);
  EXPECT_EQ(pane_->contentWidget->GetHeight(), notice->GetFrame().bottom + 10);
}

TEST_F(ToolSettingsPaneTest, ChangesGoToTheToolAndValuesChangedElsewhereReachTheirControls) {
  listed_ = {{101, 5}, {102, 3}, {111, 11}, {kPropertyPressure, 5}};
  Open();
  // Drops what the pane sent while opening, so the count below covers the one slider move.
  backbone_.sent.clear();

  // A slider's move is written, then the tool's display elsewhere follows.
  ValueFrom(Control(101), 0.6f);
  ASSERT_EQ(writes_.size(), 1u);
  EXPECT_EQ(writes_[0].id, 101u);
  EXPECT_FLOAT_EQ(writes_[0].value, 0.6f);
  // The write comes first and the notice second, so whoever follows the notice already reads the
  // new value.
  ASSERT_EQ(backbone_.sent.size(), 2u);
  EXPECT_EQ(backbone_.sent[1].message, kToolShown);
  // A button is written as 1.0; the pattern picker's notices as their own ids.
  Point at{1, 1};
  const int64_t point = ParamFromPointer(&at);
  (void)pane_->HandleMessage(msg::kClicked, Control(102), ParamLow(point), ParamHigh(point), 1);
  (void)pane_->HandleMessage(0xFF001048u, Control(111), 111, 0, 1);
  ASSERT_EQ(writes_.size(), 3u);
  EXPECT_EQ(writes_[1].id, 102u);
  EXPECT_FLOAT_EQ(writes_[1].value, 1.0f);
  EXPECT_EQ(writes_[2].id, 111u);
  // The notice 0xFF001048 read as a signed number: 4278194248 - 4294967296 = -16773048. Its size
  // is below 2^24, so a float holds it exactly; the unsigned number would be rounded to a multiple
  // of 256.
  EXPECT_FLOAT_EQ(writes_[2].value, -16773048.0f);

  // A value the tool took from elsewhere (a command, a script) shows in its
  // control; the pane's own write coming back does not move it.
  auto* pressure = dynamic_cast<CTN4Slider*>(Control(kPropertyPressure));
  ToolPropertyPair from_command{kPropertyPressure, 0.8f};
  int64_t param = ParamFromPointer(&from_command);
  (void)pane_->HandleMessage(kProperty, &settings_ui_, ParamLow(param), ParamHigh(param), 1);
  // values_ has no entry for the pressure and would answer 0.0, so 0.8 can only have come from the
  // pair in the message.
  EXPECT_FLOAT_EQ(pressure->GetPosition(), 0.8f);
  ToolPropertyPair echo{kPropertyPressure, 0.1f};
  param = ParamFromPointer(&echo);
  (void)pane_->HandleMessage(kProperty, pane_.get(), ParamLow(param), ParamHigh(param), 1);
  // The sender makes the difference: the same message with the pane itself as sender leaves the
  // slider at 0.8 and does not take it to 0.1.
  EXPECT_FLOAT_EQ(pressure->GetPosition(), 0.8f);
}

TEST_F(ToolSettingsPaneTest, TheButtonsOfTheirOwnRunTheirCommands) {
  listed_ = {{0xB2D05E54u, 13}, {0xB2D05E41u, 3}, {0xB2D06097u, 3}};
  Open();
  Point at{1, 1};
  const int64_t point = ParamFromPointer(&at);
  for (const uint32_t id : {0xB2D05E54u, 0xB2D05E41u, 0xB2D06097u}) {
    (void)pane_->HandleMessage(msg::kClicked, Control(id), ParamLow(point), ParamHigh(point), 1);
  }
  // Each of these ids runs a command in place of the usual write of 1.0, which is why writes_
  // stays empty.
  EXPECT_EQ(settings_ui_.commands, (std::vector<CommandId>{0xB2DFA1D6u, 0xB2DFA071u, 0xB2DFA093u}));
  EXPECT_TRUE(writes_.empty());
}

TEST_F(ToolSettingsPaneTest, TabGoesRoundTheSlidersAndALoneSliderHasNoRing) {
  listed_ = {{101, 5}, {102, 2}, {103, 0}, {104, 5}};
  Open();
  auto* a = dynamic_cast<CTN4Slider*>(Control(101));
  auto* b = dynamic_cast<CTN4Slider*>(Control(103));
  auto* c = dynamic_cast<CTN4Slider*>(Control(104));
  // The ring follows the list and passes over the toggle: 101, 103, 104 and back to 101. Kinds 0
  // and 5 both take part.
  EXPECT_EQ(a->GetNextSlider(), b);
  EXPECT_EQ(b->GetNextSlider(), c);
  EXPECT_EQ(c->GetNextSlider(), a);
  EXPECT_EQ(a->GetPreviousSlider(), c);

  listed_ = {{101, 5}, {102, 2}};
  (void)pane_->HandleMessage(kToolSelected, nullptr, 4901, 0, 1);
  // Looked up again because the rebuild replaced the controls, so a, b and c must not be used from
  // here on. A slider alone gets null for its neighbours and is not linked to itself.
  auto* alone = dynamic_cast<CTN4Slider*>(Control(101));
  EXPECT_EQ(alone->GetNextSlider(), nullptr);
  EXPECT_EQ(alone->GetPreviousSlider(), nullptr);
}

// A choice that changes the tool's list keeps its control, in its place,
// while the rest is made anew; a control whose property left the list goes.
TEST_F(ToolSettingsPaneTest, AListThatChangesShapeKeepsTheControlInUse) {
  listed_ = {{150150, 12, kFillModes}, {101, 5}};
  Open();
  CTN2Control* mode = Control(150150);
  // Noted before the list changes, to show afterwards that the row in use did not move under the
  // pointer.
  const int32_t mode_y = mode->GetWidget()->GetParent()->GetPosition().y;
  listed_ = {{150150, 12, kFillModes}, {kPropertySeparator, 14}, {102, 2}, {103, 5}};
  (void)pane_->HandleMessage(kListChanged, mode, 150150, 0, 1);
  EXPECT_EQ(Control(150150), mode) << "the very control";
  EXPECT_EQ(mode->GetWidget()->GetParent()->GetPosition().y, mode_y);
  EXPECT_EQ(Control(101), nullptr);
  EXPECT_NE(Control(102), nullptr);
  EXPECT_NE(Control(103), nullptr);
  EXPECT_EQ(pane_->GetPropertyControlCount(), 4);
  // One row a control: the kept one's row went with nothing.
  int32_t rows = 0;
  for (int32_t i = 0; i < pane_->contentWidget->GetChildCount(); ++i) {
    rows += std::u16string(pane_->contentWidget->GetChild(i)->GetName().c_str()) == u"TN3P_Shaded" ? 1 : 0;
  }
  // Counts the rows by name, since the content has other children too. Four controls need exactly
  // four rows; a fifth would be one left over from the old stack.
  EXPECT_EQ(rows, 4);

  listed_ = {{102, 2}};
  (void)pane_->HandleMessage(kListChanged, Control(103), 103, 0, 1);
  // Here the property in use has itself left the list, so its control goes although it sent the
  // message. It is looked up by id again because the old pointer is no longer good.
  EXPECT_EQ(Control(103), nullptr);
  EXPECT_EQ(pane_->GetPropertyControlCount(), 1);
}

TEST_F(ToolSettingsPaneTest, TheFillToolsPatternPickerAndBorderSampleFollowTheProgram) {
  strings_ = std::make_unique<ui_test::AppStrings>(
      std::vector<std::pair<uint32_t, std::u16string>>{{150950u, u"Choose a pattern"}});
  // The fill tool's id, which the pane has to see while it opens for the picker and the border
  // sample to be filled from the program.
  tool_id_ = 4921;
  listed_ = {{150166, 11}, {150188, 16}};
  colours_ = {{150188, 0x00FF0000u}};
  Open();
  auto* picker = dynamic_cast<CTN4PatternPicker*>(Control(150166));
  ASSERT_NE(picker, nullptr);
  vCString caption;
  dynamic_cast<CTxWidget*>(picker->GetWidget()->FindById(150823))->GetText(caption);
  EXPECT_EQ(std::u16string(caption.c_str()), u"Choose a pattern...") << "no pattern chosen";
  auto* border = dynamic_cast<CTN5FillBorderSampleControl*>(Control(150188));
  ASSERT_NE(border, nullptr);
  // The colour 0x00FF0000 is red with alpha 0. The sample shows it as opaque red, 0xFFFF0000, and
  // leaves the transparency to the checkerboard at its full strength of 255.
  EXPECT_EQ(border->GetShownColour(), 0xFFFF0000u);
  EXPECT_EQ(border->GetCheckerStrength(), 255) << "a transparent border colour shows the checkerboard";
}

// The header names the preset a tool's settings came from, until they change
// again; a tool without presets shows it dimmed.
TEST_F(ToolSettingsPaneTest, TheHeaderNamesThePresetInUseAndDimsForAToolWithoutPresets) {
  strings_ = std::make_unique<ui_test::AppStrings>(
      std::vector<std::pair<uint32_t, std::u16string>>{{0xB2D060C1u, u"No Preset"}});
  CKDWBackbone factory;
  SetGlobalBackbone(&backbone_);
  CToolBase* oil = factory.ToolFactory(0);
  CToolBase* move = factory.ToolFactory(10);
  ASSERT_NE(oil, nullptr);
  ASSERT_NE(move, nullptr);
  // tool_ stays null, so the real tool serves the header alone and the single slider comes from
  // listed_. The oil tool is index 0, which agrees with the fixture's id 4900.
  current_tool_ = oil;
  listed_ = {{101, 5}};
  Open();
  CWidget* header = pane_->GetHeader();
  ASSERT_NE(header, nullptr);
  const auto title = [&] {
    vCString text;
    dynamic_cast<CTxWidget*>(header->FindById(CTN3ToolSettingsPane::kHeaderTitleId))->GetText(text);
    return std::u16string(text.c_str());
  };
  EXPECT_EQ(header->GetOpacity(), 255u);
  EXPECT_EQ(title(), u"No Preset");

  CTN3ToolPreset preset;
  // The title comes from the file's name without folder and extension: this path gives "Thick
  // Impasto".
  const vCFRef file(vCString(u"\\presets\\Oil Brush\\Thick Impasto.tpr"));
  ASSERT_EQ(preset.SetFileRef(&file), kResultSuccess);
  // The sender is the preset and the parameter the tool it was applied to, which lets the pane
  // ignore a preset for a tool that is not the current one.
  const auto applied = [&](CToolBase* tool) {
    const int64_t param = ParamFromPointer(tool);
    (void)pane_->HandleMessage(kSettingsChanged, &preset, ParamLow(param), ParamHigh(param), 1);
  };
  applied(move);  // another tool's preset
  EXPECT_EQ(title(), u"No Preset");
  applied(oil);
  EXPECT_EQ(title(), u"Thick Impasto");
  // A setting changed by hand: no preset any more.
  const int64_t param = ParamFromPointer(oil);
  (void)pane_->HandleMessage(kSettingsChanged, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(title(), u"No Preset");
  // Hidden, the pane's header is left as it is.
  pane_->deleteWhenClosed = 0;
  // pane_ still owns the pane and shows it again below, so closing must not delete it; that is why
  // deleteWhenClosed is cleared first.
  ASSERT_EQ(pane_->Dismiss(0, 1, 0), kResultSuccess);
  applied(oil);
  EXPECT_EQ(title(), u"No Preset");

  (void)pane_->Show(0, 1, 0, 0, nullptr);
  current_tool_ = move;
  tool_id_ = 4910;
  (void)pane_->HandleMessage(kToolSelected, nullptr, 4910, 0, 1);
  EXPECT_EQ(header->GetOpacity(), 80u) << "the move tool keeps no presets";
  // Cleared before the tools are destroyed, because the pane lives on until TearDown and must not
  // be handed a destroyed tool if it asks again.
  current_tool_ = nullptr;
  oil->destroy(1);
  move->destroy(1);
}

}  // namespace
