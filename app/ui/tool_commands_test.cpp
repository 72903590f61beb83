#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/ui/command_test_support.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_setup_records.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/path.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

// The string prompt's stand-in: it keeps what its set-up asked.
struct PromptSeen {
  int32_t title = 0;
  std::u16string text;
  int32_t entry_mode = 0;
  int64_t purpose = 0;
  int64_t subject = 0;
  int32_t shown = 0;
};
// A global, because the pane is built by the factory function and the tests hold no object of
// their own to read; SetUp clears it for each test.
PromptSeen g_prompt;

class StringPrompt : public CTN5Pane {
 public:
  StringPrompt() { paneId = kStringPromptPaneId; }
  ResultCode Setup(int32_t, int32_t, int32_t value, int32_t record) override {
    const auto* setup = SetupRecord<CTN3StringPromptSetup>(value, record);
    if (setup == nullptr) return kResultBadParameter;
    g_prompt.title = setup->title_string_id;
    g_prompt.text = setup->default_text.c_str();
    g_prompt.entry_mode = setup->entry_mode;
    const CTN4DialogCustomData* purpose = FindCommandParameter(&setup->custom_data, kCustomDataPurpose);
    const CTN4DialogCustomData* subject = FindCommandParameter(&setup->custom_data, kCustomDataSubject);
    g_prompt.purpose = purpose != nullptr ? purpose->value : 0;
    g_prompt.subject = subject != nullptr ? subject->value : 0;
    ++g_prompt.shown;
    return kResultSuccess;
  }
};

class ToolCommandsTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // g_prompt outlives the fixture, so what an earlier test left there must go before this one
    // runs.
    g_prompt = PromptSeen{};
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) {
      return Answer(message, ParamLow(param), ParamHigh(param), set);
    };
  }
  // Plays the backbone. With set at 0 the message is a question and the answer is written into the
  // caller's record; otherwise it is a change, and its payload is copied into groups, floats or
  // ints for the test to compare.
  ResultCode Answer(uint32_t message, int32_t low, int32_t high, int32_t set) {
    // Some messages carry a plain number here, such as the layer index 4, and then this is no real
    // address. Only a case that knows its message has a record may read through it.
    void* record = PointerFromParam<void>(low, high);
    if (set == 0) {
      switch (message) {
        case 0xFF00100Bu: {
          auto* info = static_cast<LayerHierarchyInfo*>(record);
          info->layerType = group_state;
          info->groupIndex = holding_group;
          break;
        }
        case 0xFF00100Eu:
          static_cast<LayerPropertyParam*>(record)->SetFloat(opacity);
          break;
        case 0xFF00101Eu:
          *static_cast<vCString*>(static_cast<LayerPropertyParam*>(record)->object) = layer_name.c_str();
          break;
        case 0xFF001004u:
          *static_cast<int32_t*>(record) = 5;
          break;
        case 0xFF0011C3u:
          *static_cast<int32_t*>(record) = grid_shown;
          break;
        // An unlisted question still succeeds but leaves the record as the asker set it up.
        default:
          break;
      }
      return kResultSuccess;
    }
    switch (message) {
      case 0xFF001023u: {
        const auto* state = static_cast<LayerPropertyParam*>(record);
        groups.push_back({state->index, state->Integer()});
        break;
      }
      case 0xFF001014u: {
        const auto* pair = static_cast<LayerPairRecord*>(record);
        groups.push_back({pair->first, pair->second});
        break;
      }
      case 0xFF001076u:
        floats.push_back(static_cast<float*>(record)[1]);
        break;
      // The grid and the snap distance share one list in order of arrival, so a test clears it
      // before turning to the other.
      case 0xFF0011C3u:
      case 0xFF0011CDu:
        ints.push_back(*static_cast<int32_t*>(record));
        break;
      default:
        break;
    }
    return kResultSuccess;
  }
  // Splits the parameter into the two halves a command takes. The sender is the same object each
  // time, so a test can compare a message's sender with &sender_.
  ResultCode Run(CommandId id, int64_t param = 0) {
    return manager_.RunToolCommand(id, ParamLow(param), ParamHigh(param), &sender_);
  }
  ResultCode RunWith(CommandId id, const void* record) { return Run(id, ParamFromPointer(record)); }

  ui_test::PaneResources layouts_{kStringPromptPaneId, kSavePromptPaneId};
  // Stand-ins that keep what the commands hand the prompts.
  ui_test::ScopedPaneClass string_prompt_{kStringPromptPaneId,
                                          [] { return static_cast<CTN5Pane*>(new StringPrompt()); }};
  ui_test::ScopedPaneClass save_prompt_{kSavePromptPaneId,
                                        [] { return static_cast<CTN5Pane*>(new ui_test::LoggingPane(1000)); }};
  vCCmdTarget sender_;
  // What Answer gives out. As set here a layer has group state 0, lies in no group, is fully
  // opaque and has no name, and the grid is shown.
  int32_t group_state = 0;
  int32_t holding_group = -1;
  float opacity = 1.0f;
  std::u16string layer_name;
  int32_t grid_shown = 1;
  // What Answer logged. A pair is (layer, new state) or (layer, layer below), according to the
  // message.
  std::vector<std::pair<int32_t, int32_t>> groups;
  std::vector<float> floats;
  std::vector<int32_t> ints;
};

TEST_F(ToolCommandsTest, LayerIndexCommandsPassTheIndexOnAndRecordIt) {
  struct Row {
    CommandId id;
    uint32_t message;
    const char* event;
  };
  const Row rows[] = {
      {0xB2DFA1A2u, 0xFF001012u, "CID_DeleteSpecificLayer|uint32|4"},
      {0xB2DFA1A3u, 0xFF001013u, "CID_ClearSpecificLayer|uint32|4"},
      {0xB2DFA1A8u, 0xFF001018u, "CID_MergeSpecificGroup|uint32|4"},
      {0xB2DFA1B1u, 0xFF001031u, "CID_RasteriseSpecificLayer|uint32|4"},
  };
  for (const Row& row : rows) {
    backbone_.sent.clear();
    script_.events.clear();
    EXPECT_EQ(Run(row.id, 4), kResultSuccess);
    ASSERT_EQ(backbone_.Notified(row.message).size(), 1u) << std::hex << row.id;
    EXPECT_EQ(backbone_.Notified(row.message)[0].param, 4);
    EXPECT_EQ(script_.events, std::vector<std::string>{row.event});
  }
  // Revealing is the interface's: it goes to the UI manager with the command's sender.
  Run(0xB2DFA1A1u, 2);
  ASSERT_EQ(delegate_.Of(0xFF00100Du).size(), 1u);
  EXPECT_EQ(delegate_.Of(0xFF00100Du)[0].sender, &sender_);
  EXPECT_EQ(delegate_.Of(0xFF00100Du)[0].param, 2);
}

TEST_F(ToolCommandsTest, MergeDownAndGroupTogglesSendNothingWhereThereIsNothingToDo) {
  Run(0xB2DFA1A7u, 0);  // nothing below layer 0
  EXPECT_FALSE(backbone_.Got(0xFF001014u));
  EXPECT_TRUE(script_.events.empty());
  Run(0xB2DFA1A7u, 1);
  EXPECT_EQ(groups, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
  groups.clear();

  struct Case {
    int32_t state;
    bool sends;
    int32_t new_state;
  };
  // States 1 and 2 change into each other: a layer in state 1 logs (6, 2). States 0 and 3 send and
  // record nothing, so the 0 given as their new state is never compared.
  for (const Case& c : {Case{1, true, 2}, Case{2, true, 1}, Case{0, false, 0}, Case{3, false, 0}}) {
    group_state = c.state;
    groups.clear();
    script_.events.clear();
    Run(0xB2DFA1A0u, 6);  // "CID_ToggleSpecificLayerGroupOpen"
    if (c.sends) {
      EXPECT_EQ(groups, (std::vector<std::pair<int32_t, int32_t>>{{6, c.new_state}})) << c.state;
      EXPECT_EQ(script_.events.size(), 1u);
    } else {
      EXPECT_TRUE(groups.empty()) << c.state;
      EXPECT_TRUE(script_.events.empty()) << c.state;
    }
  }
  groups.clear();
  holding_group = -1;
  Run(0xB2DFA19Fu, 6);  // "CID_CloseSpecificLayerGroup": in no group
  EXPECT_TRUE(groups.empty());
  // The message is about the group and not the layer asked for: layer 6 lies in group 2, so the
  // pair is group 2 with the new state 2.
  holding_group = 2;
  Run(0xB2DFA19Fu, 6);
  EXPECT_EQ(groups, (std::vector<std::pair<int32_t, int32_t>>{{2, 2}}));
}

TEST_F(ToolCommandsTest, PressureIsClampedButRecordedAsGiven) {
  struct Case {
    float given;
    float applied;
    const char* event;
  };
  // The script keeps the value as it was given and the tool gets the clamped one: 1.5 is applied
  // as 1.0 yet written as 1.5. 0.5 lies inside the range and goes through unchanged.
  for (const Case& c : {Case{1.5f, 1.0f, "1.5"}, Case{-0.25f, 0.0f, "-0.25"}, Case{0.5f, 0.5f, "0.5"}}) {
    floats.clear();
    script_.events.clear();
    EXPECT_EQ(RunWith(0xB2DFA1BCu, &c.given), kResultSuccess);
    ASSERT_EQ(floats.size(), 1u);
    EXPECT_EQ(floats[0], c.applied);
    EXPECT_EQ(script_.events, std::vector<std::string>{std::string("CID_SetSpecificToolPressure|real|") + c.event});
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  floats.clear();
  // The clamp lets NaN through. isnan is needed to see it, as NaN compares unequal even to itself.
  RunWith(0xB2DFA1BCu, &nan);
  ASSERT_EQ(floats.size(), 1u);
  EXPECT_TRUE(std::isnan(floats[0]));
  // Three cases and the NaN make four; the delegate's log is not cleared in this test.
  EXPECT_EQ(delegate_.Of(0xFF00105Au).size(), 4u);  // the tool settings changed, each time
}

TEST_F(ToolCommandsTest, AidSettersToggleWithoutAParameterAndTruncateTheSnapDistance) {
  // Shown now, so the command without a parameter must send 0. The next two runs send what they
  // are given, and 5 is not turned into 1: the list reads 0, 0, 5.
  grid_shown = 1;
  Run(0xB2DFA200u);  // "CID_GridSetVisibility" with no parameter flips the grid
  const int32_t hide = 0;
  RunWith(0xB2DFA200u, &hide);
  const int32_t show = 5;
  RunWith(0xB2DFA200u, &show);
  EXPECT_EQ(ints, (std::vector<int32_t>{0, 0, 5}));
  ints.clear();
  // Truncation goes toward zero: -2.5 gives -2, where rounding down would give -3.
  for (float distance : {7.9f, -2.5f}) RunWith(0xB2DFA20Fu, &distance);
  EXPECT_EQ(ints, (std::vector<int32_t>{7, -2}));
  // The plain setters pass the parameter on as it is.
  backbone_.sent.clear();
  Run(0xB2DFA1FAu, 77);  // "CID_SetSymmetryAngle"
  ASSERT_EQ(backbone_.Notified(0xFF001181u).size(), 1u);
  EXPECT_EQ(backbone_.Notified(0xFF001181u)[0].param, 77);
}

TEST_F(ToolCommandsTest, LayerPromptsCarryTheAskingCommandAndTheLayerBack) {
  opacity = 0.625f;  // 62.5 rounds to the even 62
  EXPECT_EQ(Run(0xB2DFA1ADu, 3), kResultSuccess);
  ASSERT_EQ(g_prompt.shown, 1);
  EXPECT_EQ(g_prompt.title, static_cast<int32_t>(0xB2D05F21u));
  EXPECT_EQ(g_prompt.text, u"62");
  EXPECT_EQ(g_prompt.entry_mode, 0);
  // The command id has its top bit set, so through int32_t it becomes a negative 64-bit value.
  // Compared with the plain unsigned id, the check would fail.
  EXPECT_EQ(g_prompt.purpose, static_cast<int64_t>(static_cast<int32_t>(0xB2DFA065u)));
  EXPECT_EQ(g_prompt.subject, 3);
  // Asking is not yet a change, so nothing is recorded while the prompt is up.
  EXPECT_TRUE(script_.events.empty());
  manager_.GetPane(kStringPromptPaneId)->Dismiss(0, 1, 0);

  ui_test::AppStrings strings({{0xB2D05F22u, u"Layer"}});
  layer_name = u"";
  EXPECT_EQ(Run(0xB2DFA1AEu, 1), kResultSuccess);
  EXPECT_EQ(g_prompt.text, u"Layer");
  EXPECT_EQ(g_prompt.entry_mode, -1);
  EXPECT_EQ(g_prompt.purpose, static_cast<int64_t>(static_cast<int32_t>(0xB2DFA066u)));
  EXPECT_EQ(g_prompt.subject, 1);
  manager_.GetPane(kStringPromptPaneId)->Dismiss(0, 1, 0);
  layer_name = u"Sky";
  Run(0xB2DFA1AEu, 1);
  EXPECT_EQ(g_prompt.text, u"Sky");
  // A prompt that cannot open is reported by the dispatch; the command still answers 0.
  ui_test::ScopedPaneClass no_prompt_class(kStringPromptPaneId, nullptr);
  manager_.GetPane(kStringPromptPaneId)->Dismiss(0, 1, 0);
  EXPECT_EQ(Run(0xB2DFA1AEu, 1), kResultSuccess);
}

TEST_F(ToolCommandsTest, LayerRecordCommandsWriteTheirPairsAndProperties) {
  LayerPropertyParam blend;
  blend.index = 1;
  blend.SetInteger(4);
  RunWith(0xB2DFA1B2u, &blend);  // "CID_SetSpecificLayerBlend"
  LayerPropertyParam visible;
  visible.index = 3;
  visible.SetFloat(0.25f);
  RunWith(0xB2DFA1AFu, &visible);
  // The event keeps the first and last values, 2 and 5; the 0 between them is not written.
  LayerPairRecord pair{2, 0, 5};
  RunWith(0xB2DFA1AAu, &pair);
  Run(0xB2DFA1AAu);  // no record: nothing sent, nothing written
  EXPECT_EQ(script_.events, (std::vector<std::string>{"CID_SetSpecificLayerBlend|LayerTwoOp|1, 4",
                                                      "CID_ToggleSpecificLayerVisible|LayerProp|3, 0.25",
                                                      "CID_DuplicateLayerWithLayerOp|LayerTwoOp|2, 5"}));
  // One message for two runs of the command, as the run without a record sent none.
  EXPECT_EQ(backbone_.Notified(0xFF001016u).size(), 1u);
}

TEST_F(ToolCommandsTest, TheRecordersFormatTheirValues) {
  // 4000000000 is past the largest int32_t, so the text shows that the value is treated as
  // unsigned.
  manager_.RecordCommandUInt32(0xB2DFA1A2u, 4000000000u);
  manager_.RecordCommandInt32(0xB2DFA1D2u, -5);
  manager_.RecordCommandReal(0xB2DFA1BFu, 0.5f);
  manager_.RecordCommandPixel(0xB2DFA1C0u, 0x00AB0C01u);
  // A flag is true for a value other than 0, here 2, and not just for 1.
  manager_.RecordCommandFlag(0xB2DFA1C1u, 2);
  manager_.RecordCommandFlag(0xB2DFA1C1u, 0);
  EXPECT_EQ(script_.events,
            (std::vector<std::string>{"CID_DeleteSpecificLayer|uint32|4000000000", "CID_SetPanelSoloMode|int32|-5",
                                      "CID_CanvasSetZoomLevel|real|0.5", "CID_SetCanvasColour|Pixel|0x000AB0C01",
                                      "CID_SetCanvasLightingState|flag|true",
                                      "CID_SetCanvasLightingState|flag|false"}));
  script_.events.clear();
  script_.state = kScriptIdle;
  manager_.RecordCommandReal(0xB2DFA1BFu, 0.5f);
  manager_.RecordLayerProp(0xB2DFA1AFu, 1, 1.0f);
  EXPECT_TRUE(script_.events.empty());
}

TEST_F(ToolCommandsTest, InterfaceStateCommandsKeepTheirValues) {
  Run(0xB2DFA1DAu, 3);  // "CID_ColourPickerSetMode"
  EXPECT_EQ(manager_.GetColourPickerMode(), 3);
  ASSERT_EQ(delegate_.Of(0xFF00111Du).size(), 1u);
  const int32_t names = 1;
  RunWith(0xB2DFA1E0u, &names);  // "CID_SetSwatchDisplayMode"
  EXPECT_EQ(manager_.GetSwatchDisplayMode(), 1);
  // Starting from a known layout matters, because the command switches from whichever is current:
  // pods to tray, then tray back to pods.
  manager_.SetLayoutMode(kLayoutPods, 0);
  EXPECT_EQ(Run(0xB2DFA1C8u, 1), kResultSuccess);  // "CID_SetClearCanvas" switches the layout
  EXPECT_EQ(manager_.GetLayoutMode(), kLayoutTray);
  Run(0xB2DFA1C8u, 0);  // whatever the flag
  EXPECT_EQ(manager_.GetLayoutMode(), kLayoutPods);
  // Opacity is held within 0 to 255, so 300 ends as 255 and -3 as 0.
  Run(0xB2DFA1ECu, 300);  // "CID_SetPreciseCursorOpacity"
  EXPECT_EQ(manager_.GetCursorManager()->GetCursorOpacity(), 255);
  Run(0xB2DFA1ECu, -3);
  EXPECT_EQ(manager_.GetCursorManager()->GetCursorOpacity(), 0);
  Run(0xB2DFA1E9u, 2);
  EXPECT_EQ(manager_.GetCursorManager()->GetOutlineMode(), 2);
  // The save prompt gets the parameter and its sign extension as set-up words.
  Run(0xB2DFA1C5u, 6);
  auto* prompt = static_cast<ui_test::LoggingPane*>(manager_.GetPane(kSavePromptPaneId));
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->setup_value, 6);
  EXPECT_EQ(prompt->setup_record, 0);
  EXPECT_EQ(prompt->GetTarget(), &sender_);
}

TEST_F(ToolCommandsTest, CommandsThatDoNothingAnswer0AndSendNothing) {
  for (CommandId id : {0xB2DFA19Du, 0xB2DFA1D7u, 0xB2DFA1FCu, 0xB2DFA210u, 0xB2DFA1C9u}) {
    EXPECT_EQ(Run(id, 1), kResultSuccess) << std::hex << id;
  }
  EXPECT_TRUE(backbone_.sent.empty());
  EXPECT_TRUE(delegate_.got.empty());
  EXPECT_TRUE(script_.events.empty());
}

// A file that is no picture makes no reference, and the painter hears why.
TEST_F(ToolCommandsTest, LoadingAReferenceImageThatIsNoPictureSaysSo) {
  ui_test::AppStrings strings({{0xB2D05EEEu, u"The image could not be read or written."}});
  tintora_test::TempFolder folder("reference_command");
  folder.Make("notes.png", "these are words, not pixels");
  const vCFRef file(vCString(folder.Path("notes.png").c_str()));
  EXPECT_EQ(RunWith(0xB2DFA19Cu, &file), kResultSuccess);
  const std::vector<plat::MessageBoxRecord> boxes = plat::HeadlessDialogs::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"The image could not be read or written."), std::u16string::npos);
  EXPECT_EQ(manager_.GetReferenceManager()->CountReferences(), 0);
}

TEST_F(ToolCommandsTest, ThePerspectiveToolsCommandSelectsIt) {
  EXPECT_EQ(Run(0xB2DFA1BDu, 0), kResultSuccess);
  ASSERT_EQ(backbone_.Notified(0xFF000039u).size(), 1u);
  // The command was run with 0, so the 4924 comes from the command and not from its parameter.
  EXPECT_EQ(backbone_.Notified(0xFF000039u)[0].param, 4924);
}

TEST_F(ToolCommandsTest, AddingTheCurrentLayerToTheToolboxAsksWhichItIs) {
  // -1 stands for the current layer, whose index has to be asked for; 2 names the layer itself, so
  // further down nothing is asked.
  Run(0xB2DFA1B8u, -1);
  ASSERT_EQ(backbone_.sent.size(), 1u);
  EXPECT_EQ(backbone_.sent[0].message, 0xFF001004u);
  EXPECT_EQ(backbone_.sent[0].set, 0);
  backbone_.sent.clear();
  Run(0xB2DFA1B8u, 2);
  EXPECT_TRUE(backbone_.sent.empty());
}

}  // namespace
