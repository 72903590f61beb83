/*
 * Runs main commands by id against a faked backbone and checks what comes out: the notifications
 * and their senders, the numbers sent in records, the script events, and the messages to the
 * delegate. The fixture plays the painting: its fields answer the queries a command makes, and
 * what the command then sends is kept in vectors for the test to compare. A test therefore sets
 * the fields first, runs the command, and reads the logs afterwards. The logs grow across runs
 * within one test, so several tests clear them between steps or count on the running total.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/ui/command_test_support.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"

namespace {

using ui_test::SentMessage;

constexpr uint32_t kCurrentLayer = 0xFF001004u;
constexpr int32_t kTransformPane = 156100;

// The transform pane's stand-in: it keeps the layer its set-up names.
int32_t g_transform_layer = -99;
class TransformPane : public CTN5Pane {
 public:
  TransformPane() { paneId = kTransformPane; }
  // Leaves a trace in a global because the pane itself may be gone when the test looks: a layer
  // index from the record, or -1 when no record came. The starting -99 is neither, so it shows
  // that Setup did not run at all.
  ResultCode Setup(int32_t, int32_t, int32_t value, int32_t record) override {
    const auto* setup = SetupRecord<CTN5TransformPaneSetup>(value, record);
    g_transform_layer = setup != nullptr ? setup->layer_index : -1;
    return kResultSuccess;
  }
};

class MainCommandsTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The optional delays the registration until the base fixture is ready, and its reset in
    // TearDown ends the registration at a fixed point instead of at the fixture's destruction.
    transform_class_.emplace(kTransformPane, [] { return static_cast<CTN5Pane*>(new TransformPane()); });
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) {
      return Answer(message, ParamLow(param), ParamHigh(param), set);
    };
  }
  void TearDown() override {
    transform_class_.reset();
    CommandTest::TearDown();
  }

  // The painting the backbone stands for: a current layer, layer flags by
  // index, the tool's size and pressure. Every float a notification carries
  // is kept as it was sent.
  ResultCode Answer(uint32_t message, int32_t low, int32_t high, int32_t set) {
    // A notification carries its record as a pointer split into two 32-bit halves. What it points
    // to depends on the message, so the casts below must match the type the command sends.
    void* record = PointerFromParam<void>(low, high);
    // With set at 0 the command is asking and the record is filled in; otherwise it is telling,
    // and the record is only read.
    if (set == 0) {
      switch (message) {
        case kCurrentLayer:
          *static_cast<int32_t*>(record) = current_layer;
          break;
        case 0xFF001002u:
          *static_cast<int32_t*>(record) = layer_count;
          break;
        case 0xFF00002Au:
          *static_cast<float*>(record) = size;
          break;
        case 0xFF001076u:
          // The pressure travels in the second float of its record, both here and when it is sent
          // back; the first is left as it came.
          static_cast<float*>(record)[1] = pressure;
          break;
        case 0xFF00100Fu:
        case 0xFF001010u:
          static_cast<LayerPropertyParam*>(record)->SetFloat(shown);
          break;
        case 0xFF001033u: {
          auto* query = static_cast<LayerPropertyParam*>(record);
          // An index past the end of the list counts as unlocked, so an empty list means that no
          // layer is locked.
          query->SetInteger(query->index < static_cast<int32_t>(locked.size()) ? locked[query->index] : 0);
          break;
        }
        default:
          break;
      }
      return kResultSuccess;
    }
    switch (message) {
      case 0xFF00002Au:
        floats.push_back(*static_cast<float*>(record));
        break;
      case 0xFF001076u:
        floats.push_back(static_cast<float*>(record)[1]);
        break;
      case 0xFF00100Fu:
        floats.push_back(static_cast<LayerPropertyParam*>(record)->Float());
        break;
      case kCurrentLayer:
        selected.push_back(*static_cast<int32_t*>(record));
        break;
      case 0xFF001014u:
      case 0xFF001016u: {
        const auto* pair = static_cast<LayerPairRecord*>(record);
        pairs.push_back({pair->first, pair->second});
        break;
      }
      default:
        break;
    }
    return kResultSuccess;
  }
  // The test passes its own target as the sender, yet the notifications are expected from the
  // manager or from nobody.
  ResultCode Run(CommandId id) { return manager_.RunMainCommand(id, &sender_); }

  ui_test::PaneResources layouts_{kTransformPane};
  std::optional<ui_test::ScopedPaneClass> transform_class_;
  vCCmdTarget sender_;
  int32_t current_layer = 3;
  int32_t layer_count = 4;
  float size = 1.0f;
  float pressure = 0.5f;
  float shown = 1.0f;
  std::vector<int32_t> locked;
  std::vector<float> floats;
  std::vector<int32_t> selected;
  std::vector<std::pair<int32_t, int32_t>> pairs;
};

// Table of commands that end in exactly one notification. Params of 3 are the fixture's current
// layer, so Cut, Copy and Clear prove that they asked for it first.
TEST_F(MainCommandsTest, CommandsThatSendOneNotification) {
  struct Row {
    CommandId id;
    uint32_t message;
    int64_t param;
    bool from_ui_manager;  // else no sender
    const char* event;     // "" when nothing is recorded
  };
  const Row rows[] = {
      {0xB2DFA048u, 0xFF000009u, 0, true, ""},  // "File Print"
      {0xB2DFA04Au, 0xFF0010D0u, 0, true, ""},  // "Clear Recent File list"
      {0xB2DFA051u, 0xFF0010BDu, 0, true, "Remove All References"},
      {0xB2DFA055u, 0xFF001011u, -1, true, "Add New Layer"},
      {0xB2DFA05Fu, 0xFF001017u, 0, true, "Merge All Layers"},
      {0xB2DFA063u, 0xFF001011u, 2, true, "Add Layer Group"},
      {0xB2DFA0AAu, 0xFF000007u, 0, true, "Undo"},
      {0xB2DFA0ABu, 0xFF000008u, 0, true, "Redo"},
      {0xB2DFA0ACu, 0xFF00102Fu, 3, true, "Cut"},
      {0xB2DFA0ADu, 0xFF00101Fu, 3, true, "Copy"},
      {0xB2DFA0AEu, 0xFF001020u, 0, false, "Paste"},
      {0xB2DFA0AFu, 0xFF00112Bu, 0, false, "Crop To Selection"},
      {0xB2DFA0B0u, 0xFF001030u, 3, true, "Clear"},
      {0xB2DFA12Du, 0xFF001126u, 0, true, "Deselect All"},
      {0xB2DFA12Eu, 0xFF001125u, 0, true, "Select All"},
      {0xB2DFA12Fu, 0xFF001127u, 0, true, "Invert Selection"},
      {0xB2DFA130u, 0xFF001128u, 0, true, "Select Layer Contents"},
      {0xB2DFA199u, 0xFF00120Fu, 0, true, ""},  // "Next Document"
      {0xB2DFA19Au, 0xFF00120Fu, 1, true, ""},  // "Previous Document"
  };
  for (const Row& row : rows) {
    // Both logs start empty for each row; otherwise the event comparison would also see the events
    // of the rows before it.
    backbone_.sent.clear();
    script_.events.clear();
    EXPECT_EQ(Run(row.id), kResultSuccess) << std::hex << row.id;
    // Filtered by message, because a command may also send queries such as the one for the current
    // layer.
    const std::vector<SentMessage> sent = backbone_.Notified(row.message);
    // An assertion that stops the test, since the next lines index the first entry.
    ASSERT_EQ(sent.size(), 1u) << std::hex << row.id;
    EXPECT_EQ(sent[0].param, row.param) << std::hex << row.id;
    EXPECT_EQ(sent[0].sender, row.from_ui_manager ? static_cast<vCCmdTarget*>(&manager_) : nullptr)
        << std::hex << row.id;
    if (row.event[0] == '\0') {
      EXPECT_TRUE(script_.events.empty()) << std::hex << row.id;
    } else {
      EXPECT_EQ(script_.events, std::vector<std::string>{row.event}) << std::hex << row.id;
    }
  }
  // "Reset Current Tool" tells the backbone twice, the second time without a sender.
  backbone_.sent.clear();
  EXPECT_EQ(Run(0xB2DFA071u), kResultSuccess);
  ASSERT_EQ(backbone_.Notified(0xFF001079u).size(), 1u);
  ASSERT_EQ(backbone_.Notified(0xFF00105Au).size(), 1u);
  EXPECT_EQ(backbone_.Notified(0xFF00105Au)[0].sender, nullptr);
}

// Checks which layer a command picks. The fake records a selection without changing current_layer,
// so each command starts again from 3: next gives 4 and previous gives 2, not 3.
TEST_F(MainCommandsTest, LayerCommandsActOnTheContextLayerThroughTheInternalCommands) {
  EXPECT_EQ(Run(0xB2DFA056u), kResultSuccess);  // "Delete Layer"
  ASSERT_EQ(backbone_.Notified(0xFF001012u).size(), 1u);
  EXPECT_EQ(backbone_.Notified(0xFF001012u)[0].param, 3);
  Run(0xB2DFA058u);  // "Duplicate Layer"
  Run(0xB2DFA05Eu);  // "Merge Layer Down"
  // Each pair starts with the layer acted on: duplicating 3 names 4 as the second index, merging
  // it down names 2.
  EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int32_t>>{{3, 4}, {3, 2}}));
  Run(0xB2DFA067u);  // "Select Next Layer"
  Run(0xB2DFA068u);  // "Select Previous Layer"
  current_layer = 0;
  // From layer 0 the previous one is -1, and it is sent as it is.
  Run(0xB2DFA068u);  // the range check is the layer model's
  EXPECT_EQ(selected, (std::vector<int32_t>{4, 2, -1}));
  // The layer an open context menu was opened on wins over the current one,
  // except for the commands of the current layer.
  CTN3MenuCustomDataArray entries;
  // The menu's subject is layer 7 while the current layer is 0, so the param alone tells which of
  // the two a command used.
  ASSERT_EQ(AddMenuCustomData(entries, CTN3MenuCustomData(kCustomDataSubject, 7)), kResultSuccess);
  ASSERT_EQ(manager_.GetMenuManager()->SetMenuEntries(entries), kResultSuccess);
  backbone_.sent.clear();
  Run(0xB2DFA057u);  // "Clear Layer"
  ASSERT_EQ(backbone_.Notified(0xFF001013u).size(), 1u);
  EXPECT_EQ(backbone_.Notified(0xFF001013u)[0].param, 7);
  Run(0xB2DFA0ACu);  // "Cut"
  EXPECT_EQ(backbone_.Notified(0xFF00102Fu)[0].param, 0);
  // The events were not cleared on the way, so the first one is still that of the deletion at the
  // top of the test.
  EXPECT_EQ(script_.events[0], "CID_DeleteSpecificLayer|uint32|3");
}

TEST_F(MainCommandsTest, VisibilityAndLockTogglesSendTheFlippedAnswer) {
  struct Case {
    float answer;
    float sent;
  };
  for (const Case& c : {Case{0.0f, 1.0f}, Case{1.0f, 0.0f}, Case{0.5f, 0.0f}}) {
    shown = c.answer;
    floats.clear();
    EXPECT_EQ(Run(0xB2DFA069u), kResultSuccess);
    ASSERT_EQ(floats.size(), 1u);
    EXPECT_EQ(floats[0], c.sent) << c.answer;
  }
  // The last case sent 0 for layer 3, and the event holds these two numbers in that order.
  EXPECT_EQ(script_.events.back(), "CID_ToggleSpecificLayerVisible|LayerProp|3, 0");
  // These four flags use one message id for both question and change, so the set field is what
  // separates the two entries. The fake leaves their records unanswered, hence only the traffic is
  // checked here.
  for (CommandId id : {0xB2DFA06Au, 0xB2DFA06Bu, 0xB2DFA06Cu, 0xB2DFA06Du}) {
    backbone_.sent.clear();
    Run(id);
    const uint32_t query = id == 0xB2DFA06Au   ? 0xFF001029u
                           : id == 0xB2DFA06Bu ? 0xFF00102Cu
                           : id == 0xB2DFA06Cu ? 0xFF00102Bu
                                               : 0xFF00102Du;
    ASSERT_EQ(backbone_.sent.size(), 3u) << std::hex << id;  // the current layer, the query, the change
    EXPECT_EQ(backbone_.sent[1].message, query);
    EXPECT_EQ(backbone_.sent[1].set, 0);
    EXPECT_EQ(backbone_.sent[2].message, query);
    EXPECT_EQ(backbone_.sent[2].set, 1);
  }
}

// Each case writes its start value into the field the fake answers from, so the command computes
// from it. Size 4.95 plus 0.1 would be 5.05 and stops at 5; size 0.05 minus 0.1 stops at 0;
// pressure stops at 1.
TEST_F(MainCommandsTest, ToolSizeAndPressureStepsStopAtTheirLimits) {
  struct Case {
    CommandId id;
    float* value;
    float start;
    float sent;
  };
  const Case cases[] = {
      {0xB2DFA08Cu, &size, 4.95f, 5.0f},      // "Tool Size +10%"
      {0xB2DFA08Bu, &size, 1.0f, 1.01f},      // "Tool Size +1%"
      {0xB2DFA08Eu, &size, 0.05f, 0.0f},      // "Tool Size -10%"
      {0xB2DFA08Du, &size, 0.5f, 0.49f},      // "Tool Size -1%"
      {0xB2DFA092u, &pressure, 0.05f, 0.0f},  // "Tool Pressure -10%"
      {0xB2DFA08Fu, &pressure, 1.0f, 1.0f},   // "Tool Pressure +1%"
      {0xB2DFA090u, &pressure, 0.5f, 0.6f},   // "Tool Pressure +10%"
  };
  for (const Case& c : cases) {
    *c.value = c.start;
    floats.clear();
    EXPECT_EQ(Run(c.id), kResultSuccess);
    ASSERT_EQ(floats.size(), 1u) << std::hex << c.id;
    // Compared with a tolerance because steps such as 0.01 have no exact float form.
    EXPECT_NEAR(floats[0], c.sent, 1e-6f) << std::hex << c.id;
  }
}

// The tool ids do not follow the command ids by a fixed distance: 0xB2DFA072 gives 4900, while
// 0xB2DFA07B, nine further on, gives 4903. That is why the samples are spread over the range.
TEST_F(MainCommandsTest, SelectToolCommandsSelectTheirToolAndTheRestDoNothing) {
  struct Case {
    CommandId id;
    int64_t tool;
  };
  for (const Case& c : {Case{0xB2DFA072u, 4900}, Case{0xB2DFA086u, 4922}, Case{0xB2DFA07Bu, 4903},
                        Case{0xB2DFA089u, 4925}, Case{0xB2DFA083u, 4910}}) {
    backbone_.sent.clear();
    EXPECT_EQ(Run(c.id), kResultSuccess);
    ASSERT_EQ(backbone_.Notified(0xFF000039u).size(), 1u) << std::hex << c.id;
    EXPECT_EQ(backbone_.Notified(0xFF000039u)[0].param, c.tool);
  }
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the text after the bracket open.
  EXPECT_EQ(script_.events.back().rfind("CID_ToolSelect|ToolID|4910 (", 0), 0u);
  // "Rotate", "Scale", "Warp Brush", "File Print Preferences", "Order Prints",
  // headings and the separator do nothing.
  backbone_.sent.clear();
  for (CommandId id : {0xB2DFA084u, 0xB2DFA085u, 0xB2DFA08Au, 0xB2DFA049u, 0xB2DFA04Bu, 0xB2DFA054u, 0xB2DFA19Bu,
                       0x80000000u}) {
    EXPECT_EQ(Run(id), kResultSuccess) << std::hex << id;
  }
  // Nothing at all may be sent, not even a query, although each command still reports success.
  EXPECT_TRUE(backbone_.sent.empty());
}

// A refused transform still returns success, so the refusal shows only in the message to the
// delegate and in the missing pane. One message stands for a locked layer and another for a hidden
// one.
TEST_F(MainCommandsTest, TransformCommandsStopAtLockedOrHiddenLayers) {
  locked = {0, 0, 0, 1};
  shown = 1.0f;
  EXPECT_EQ(Run(0xB2DFA05Bu), kResultSuccess);  // layer 3 is locked
  EXPECT_EQ(delegate_.Of(0xFF0010D9u).size(), 1u);
  EXPECT_EQ(manager_.GetPane(kTransformPane), nullptr);
  current_layer = 1;
  shown = 0.0f;
  EXPECT_EQ(Run(0xB2DFA05Bu), kResultSuccess);
  EXPECT_EQ(delegate_.Of(0xFF0010D1u).size(), 1u);
  EXPECT_EQ(manager_.GetPane(kTransformPane), nullptr);
  shown = 1.0f;
  EXPECT_EQ(Run(0xB2DFA05Bu), kResultSuccess);
  ASSERT_NE(manager_.GetPane(kTransformPane), nullptr);
  EXPECT_EQ(g_transform_layer, 1);
  // Dismissed so that the next start has to set up a pane again instead of meeting an open one.
  manager_.GetPane(kTransformPane)->Dismiss(0, 1, 0);

  // All layers: the first unlocked layer lets it start, for all of them.
  locked = {1, 0};
  layer_count = 2;
  // Put back to its mark, so that the -1 below can only come from a new Setup call.
  g_transform_layer = -99;
  EXPECT_EQ(Run(0xB2DFA05Cu), kResultSuccess);
  EXPECT_EQ(g_transform_layer, -1);  // no set-up record
  manager_.GetPane(kTransformPane)->Dismiss(0, 1, 0);
  // With both layers locked nothing is left to transform. The message count is a running total:
  // one from the locked layer 3 above, one from here.
  locked = {1, 1};
  EXPECT_EQ(Run(0xB2DFA05Cu), kResultSuccess);
  EXPECT_EQ(delegate_.Of(0xFF0010D9u).size(), 2u);
  // A painting without layers is refused in the same way as one with locked layers only.
  layer_count = 0;
  EXPECT_EQ(Run(0xB2DFA05Cu), kResultSuccess);
  EXPECT_EQ(delegate_.Of(0xFF0010D9u).size(), 3u);
}

// Two runs bring the switch back to 0, and each of them tells the delegate once.
TEST_F(MainCommandsTest, LargeLayerToggleFlipsTheSwitchAndTellsTheInterface) {
  EXPECT_EQ(manager_.GetLargeLayerDisplay(), 0);
  EXPECT_EQ(Run(0xB2DFA06Fu), kResultSuccess);
  EXPECT_EQ(manager_.GetLargeLayerDisplay(), 1);
  Run(0xB2DFA06Fu);
  EXPECT_EQ(manager_.GetLargeLayerDisplay(), 0);
  EXPECT_EQ(delegate_.Of(0xFF00103Bu).size(), 2u);
}

// Undo is recorded in another test, so its silence here comes from the playing state. The two ids
// that stay unwritten are tried while recording, which shows that they are excluded by id.
TEST_F(MainCommandsTest, CommandEventsAreWrittenOnlyWhileRecording) {
  script_.state = kScriptPlaying;
  Run(0xB2DFA0AAu);
  EXPECT_TRUE(script_.events.empty());
  script_.state = kScriptRecording;
  manager_.RecordCommand(0xB2DFA095u);  // "Canvas Zoom In" is never written
  manager_.RecordCommand(0xB2DFA0A5u);  // nor "Rotate 180"
  EXPECT_TRUE(script_.events.empty());
  manager_.RecordCommand(0xB2DFA097u);
  EXPECT_EQ(script_.events, std::vector<std::string>{"Canvas Zoom 100"});
  manager_.script = nullptr;  // no painting
  Run(0xB2DFA0AAu);
  // Still the single event from before: without a script the command runs and has nowhere to
  // write.
  EXPECT_EQ(script_.events.size(), 1u);
}

}  // namespace
