/*
 * Sends messages to a small test tool through the tool base's HandleMessage and checks what comes
 * back: the answer, the tool's fields, and what was passed on. The fixture records the traffic: ui
 * and backbone log the messages that reach them, script holds the script state and its events, and
 * the tool notes its own sets and onMessages. Most tests set a state, clear a log, act once and
 * then compare. SymmetryCopyCount, StrokeStateStash and the pigment values are read and set
 * outside the tool object, so the tool's own fields do not show everything a message changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/cells/paint_mixing.h"
#include "app/tools/base/tool_test_support.h"

namespace {

using tool_test::kPropertyAlpha;
using tool_test::kPropertyBeta;
using tool_test::kTestToolId;
using tool_test::Sent;
using tool_test::TestTool;
using tool_test::ToolFixture;

struct ToolMessages : ToolFixture {
  TestTool tool;
  // The fixture's own setup runs first; the rows are then filled with the starting amounts that
  // the modulation tests count on, such as 0.5 for pressure on alpha and 1.0 for the wheel on
  // beta.
  void SetUp() override {
    ToolFixture::SetUp();
    tool.InitModulationRows();
  }
  // Sends one id and value with the set flag 1. The pair is a local, so a value written back into
  // it is lost; tests of a get build their own pair.
  ResultCode SetValue(uint32_t message, uint32_t id, float value) {
    ToolPropertyPair pair{id, value};
    return Send(tool, message, &pair, 1);
  }
  size_t Notices() const { return ui.Of(kMessageToolSettingChanging).size(); }
};

TEST_F(ToolMessages, APropertyChangeGoesToSetPropertyAloneAfterTheNotice) {
  // 33 differs from kResultSuccess, so the answer shows whether OnMessage was asked: the set below
  // must not give it, the get at the end must.
  tool.onMessageAnswer = 33;
  EXPECT_EQ(kResultSuccess, SetValue(kMessageToolProperty, kPropertyAlpha, 0.75f));
  EXPECT_FLOAT_EQ(0.75f, tool.alpha);
  EXPECT_TRUE(tool.onMessages.empty()) << "a change answers SetProperty's result";
  ASSERT_EQ(1u, Notices());
  const Sent notice = ui.Of(kMessageToolSettingChanging)[0];
  EXPECT_EQ(&tool, PointerFromParam<CToolBase>(notice.low, notice.high));
  EXPECT_EQ(1, notice.set);
  // The other two property messages change the value without a notice.
  EXPECT_EQ(kResultSuccess, SetValue(kMessageToolPropertyValue, kPropertyAlpha, 0.5f));
  // This property id doubles as a message id. Beta is compared as an integer, so the float 1.0
  // arrives as a switch value of 1.
  EXPECT_EQ(kResultSuccess, SetValue(kPropertyToolValue, kPropertyBeta, 1.0f));
  EXPECT_EQ(1u, Notices());
  EXPECT_FLOAT_EQ(0.5f, tool.alpha);
  EXPECT_EQ(1, tool.beta);
  // A get fills the value, then goes on to OnMessage, whose answer it gives.
  ToolPropertyPair pair{kPropertyAlpha, 0.0f};
  EXPECT_EQ(33, Send(tool, kMessageToolProperty, &pair, 0));
  EXPECT_FLOAT_EQ(0.5f, pair.value);
  EXPECT_EQ(std::vector<uint32_t>{kMessageToolProperty}, tool.onMessages);
}

TEST_F(ToolMessages, TheNoticeOfACopyIsLeftToTheToolItself) {
  // A tool counts as a copy only when there is more than one copy and its index is not 0. That is
  // why index 2 is silent with 3 copies but still sends its notice with 1.
  struct Case {
    int32_t copies, index;
    size_t notices;
  } const cases[] = {{1, 0, 1}, {3, 0, 1}, {3, 2, 0}, {1, 2, 1}};
  for (const Case& c : cases) {
    ui.log.clear();
    SymmetryCopyCount = c.copies;
    tool.symmetryIndex = c.index;
    SetValue(kMessageToolProperty, kPropertyAlpha, 0.4f);
    tool.secondParameter = 0.9f;
    Send<int32_t>(tool, kMessageResetTool, nullptr, 1);
    // Each case makes two changes, a property set and a reset, and each sends its own notice,
    // hence the factor 2.
    EXPECT_EQ(2 * c.notices, Notices()) << c.copies << " " << c.index;
    EXPECT_FLOAT_EQ(0.5f, tool.secondParameter) << "a copy still resets";
  }
}

TEST_F(ToolMessages, ARecordedSizePlaysBackScaledWithThePainting) {
  // Only state 3 takes the playback path. There the scales 2 and 4 still read back the sent 0.8
  // and 0.2, while 0.001 ends at 0.1.
  struct Case {
    int32_t state;
    float scale, value, size;
  } const cases[] = {{0, 2.0f, 0.8f, 0.8f}, {1, 2.0f, 0.8f, 0.8f}, {3, 2.0f, 0.8f, 0.8f}, {3, 0.001f, 0.8f, 0.1f},
                     {3, 4.0f, 0.2f, 0.2f}};
  for (const Case& c : cases) {
    script.state = c.state;
    script.scale = c.scale;
    // Starts from 0.5, a size no case expects, so a message that did nothing would fail the
    // comparison.
    tool.SetSize(0.5f);
    tool.sets.clear();
    EXPECT_EQ(kResultSuccess, SetValue(kMessageToolProperty, kPropertyToolSize, c.value));
    EXPECT_FLOAT_EQ(c.size, tool.GetSize()) << c.state << " " << c.scale;
    EXPECT_EQ(c.state == 3 ? 0u : 1u, tool.sets.size()) << "playback sets the size through the factors";
  }
  EXPECT_EQ(0u, Notices()) << "the size sends no notice";
}

TEST_F(ToolMessages, SizeRangeAndChangeMessages) {
  float value = 3.5f;
  Send(tool, kMessageToolSize, &value, 1);
  EXPECT_FLOAT_EQ(3.5f, tool.GetSize());
  value = 0.0f;
  Send(tool, kMessageToolSize, &value, 0);
  EXPECT_FLOAT_EQ(3.5f, value);
  Send(tool, kMessageToolMinimumSize, &value, 0);
  EXPECT_FLOAT_EQ(2.0f, value);
  // The set flag is 1 here, yet the float is filled with the largest size all the same.
  Send(tool, kMessageToolMaximumSize, &value, 1);
  EXPECT_FLOAT_EQ(200.0f, value);
  // These two messages follow two for the size and one for each limit, which makes the six that
  // OnMessage has noted by the end.
  for (uint32_t message : {kMessageToolChanged, kMessageColourSettingsChanged}) {
    tool.changed = 0;
    Send<int32_t>(tool, message, nullptr, 1);
    EXPECT_EQ(1, tool.changed);
  }
  // Every one of them ends in OnMessage.
  EXPECT_EQ(6u, tool.onMessages.size());
  // An id the base does not know goes to OnMessage at once.
  tool.onMessageAnswer = 44;
  EXPECT_EQ(44, tool.HandleMessage(0xFF001234, nullptr, 0, 0, 1));
}

TEST_F(ToolMessages, ThePaintMixersColoursAndSwitch) {
  CPixel colours[9];
  // Nine different words, so a colour copied to the wrong place would be noticed.
  for (int32_t i = 0; i < 9; ++i) colours[i] = 0xFF000000u + static_cast<CPixel>(i);
  Send(tool, kMessagePigmentColours, colours, 1);
  EXPECT_EQ(0xFF000004u, PigmentColours[4]);
  CPixel out[9] = {};
  Send(tool, kMessagePigmentColours, out, 0);
  EXPECT_TRUE(std::equal(colours, colours + 9, out));
  int32_t mixing = 1;
  Send(tool, kMessagePigmentMixing, &mixing, 1);
  EXPECT_EQ(1, PigmentMixing);
  // 7 is a marker that the get must overwrite with the stored 1.
  mixing = 7;
  Send(tool, kMessagePigmentMixing, &mixing, 0);
  EXPECT_EQ(1, mixing);
  InitPaintMixing();
}

TEST_F(ToolMessages, AModulationQueryReachesOnlyItsOwnTool) {
  ToolModulationQuery query{kTestToolId, kModulationWheel, kPropertyBeta, 0.0f};
  Send(tool, kMessageToolModulation, &query, 0);
  EXPECT_FLOAT_EQ(1.0f, query.amount);
  query.amount = -0.25f;
  Send(tool, kMessageToolModulation, &query, 1);
  EXPECT_FLOAT_EQ(-0.25f, tool.LookupModulation(kModulationWheel, kPropertyBeta));
  // Another tool's query leaves both alone.
  ToolModulationQuery other{kTestToolId + 1, kModulationWheel, kPropertyBeta, 0.75f};
  // The set must not reach the entry and the get must not fill the record, so the amount stays at
  // the 0.75 it was sent with.
  Send(tool, kMessageToolModulation, &other, 1);
  Send(tool, kMessageToolModulation, &other, 0);
  EXPECT_FLOAT_EQ(0.75f, other.amount);
  EXPECT_FLOAT_EQ(-0.25f, tool.LookupModulation(kModulationWheel, kPropertyBeta));
  // No entry, or a row outside 0..4, answers -2.
  for (int32_t row : {static_cast<int32_t>(kModulationTilt), -1, 5}) {
    ToolModulationQuery none{kTestToolId, row, kPropertyBeta, 0.0f};
    Send(tool, kMessageToolModulation, &none, 0);
    EXPECT_EQ(kNoModulation, none.amount) << row;
    none.amount = 0.5f;
    Send(tool, kMessageToolModulation, &none, 1);
  }
}

TEST_F(ToolMessages, ARecordingScriptNotesEveryRealModulationChange) {
  script.state = 1;
  // An event needs an existing entry and a new amount; 0.5 again, or a property the row lacks,
  // writes nothing.
  tool.EditModulationEntry(kModulationPressure, kPropertyAlpha, 0.5f);  // the amount it has
  tool.EditModulationEntry(kModulationPressure, kPropertyBeta, 0.5f);   // no such entry
  EXPECT_TRUE(script.events.empty());
  tool.EditModulationEntry(kModulationPressure, kPropertyAlpha, -0.5f);
  ASSERT_EQ(1u, script.events.size());
  EXPECT_EQ(kModulationPressure, script.events[0].row);
  EXPECT_EQ(kTestToolId, script.events[0].toolId);
  EXPECT_EQ(kPropertyAlpha, script.events[0].propertyId);
  EXPECT_FLOAT_EQ(-0.5f, script.events[0].amount);
  // First a copy edits while the script records, then the tool itself edits during playback.
  // Neither adds an event, but the last edit still changes the entry to 0.2.
  tool.symmetryIndex = 1;
  tool.EditModulationEntry(kModulationPressure, kPropertyAlpha, 0.1f);
  script.state = 3;
  tool.symmetryIndex = 0;
  tool.EditModulationEntry(kModulationPressure, kPropertyAlpha, 0.2f);
  EXPECT_EQ(1u, script.events.size()) << "copies and playback write no event";
  EXPECT_FLOAT_EQ(0.2f, tool.LookupModulation(kModulationPressure, kPropertyAlpha));
}

TEST_F(ToolMessages, TheWheelModulationSnapsNearItsEnds) {
  // A positive amount gives wheel times amount: 0.5 at 0.5 is 0.25. A negative one counts down
  // from 1: -0.5 at 1.0 is 0.5. The wheel is snapped before that, so 0.996 counts as 1 and amount
  // -1 gives exactly 0 instead of 0.004.
  struct Case {
    float amount, wheel, value;
  } const cases[] = {{-0.5f, 1.0f, 0.5f}, {-0.5f, 0.0f, 1.0f}, {1.0f, 0.995f, 1.0f}, {1.0f, 0.005f, 0.0f},
                     {0.5f, 0.5f, 0.25f}, {-1.0f, 0.996f, 0.0f}, {1.0f, 0.42f, 0.42f}};
  for (const Case& c : cases) {
    const ModulationEntry row[] = {{kPropertyAlpha, c.amount}};
    tool.AssignModulationRow(kModulationWheel, row, 1);
    backbone.log.clear();
    tool.ApplyWheelModulation(c.wheel);
    const auto sent = backbone.Of(kMessageToolProperty);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(kPropertyAlpha, sent[0].pair.id);
    EXPECT_FLOAT_EQ(c.value, sent[0].pair.value) << c.amount << " at " << c.wheel;
    EXPECT_EQ(1, sent[0].set);
  }
}

TEST_F(ToolMessages, TheWheelSkipsEmptyAmountsAndTellsTheBackboneOnceAStrokeEnds) {
  const ModulationEntry row[] = {{kPropertyAlpha, 0.0f}, {kPropertyBeta, kNoModulation}, {kPropertyToolSize, 1.0f}};
  tool.AssignModulationRow(kModulationWheel, row, 3);
  tool.ApplyWheelModulation(0.6f);
  ASSERT_EQ(1u, backbone.Of(kMessageToolProperty).size()) << "amounts 0 and -2 are never applied";
  EXPECT_EQ(kPropertyToolSize, backbone.Of(kMessageToolProperty)[0].pair.id);
  EXPECT_EQ(1u, backbone.Of(kMessageToolSettingsChanged).size());
  EXPECT_EQ(0, tool.modulationApplied);

  // During a stroke the notice waits for the stroke's end.
  backbone.log.clear();
  // With a stroke under way, modulationApplied remembers that a notice is owed; NewStroke sends it
  // and clears the mark.
  tool.inStroke = 1;
  tool.ApplyWheelModulation(0.7f);
  EXPECT_TRUE(backbone.Of(kMessageToolSettingsChanged).empty());
  EXPECT_EQ(1, tool.modulationApplied);
  tool.NewStroke(nullptr, nullptr);
  EXPECT_EQ(1u, backbone.Of(kMessageToolSettingsChanged).size());
  EXPECT_EQ(0, tool.modulationApplied);

  // A copy sets its property itself and tells nobody.
  backbone.log.clear();
  tool.symmetryIndex = 2;
  tool.sets.clear();
  tool.ApplyWheelModulation(0.3f);
  EXPECT_TRUE(backbone.log.empty());
  ASSERT_EQ(1u, tool.sets.size());
  EXPECT_FLOAT_EQ(0.3f, tool.sets[0].value);
}

TEST_F(ToolMessages, AssigningARowReplacesItsEntries) {
  // Id 1 appears twice on purpose: the row keeps both entries, and a lookup stops at the first,
  // 0.1 and not 0.3.
  const ModulationEntry three[] = {{1, 0.1f}, {2, 0.2f}, {1, 0.3f}};
  ASSERT_EQ(kResultSuccess, tool.AssignModulationRow(kModulationAzimuth, three, 3));
  EXPECT_EQ(3, tool.modulationRows[kModulationAzimuth].count);
  EXPECT_FLOAT_EQ(0.1f, tool.LookupModulation(kModulationAzimuth, 1)) << "the first entry of an id";
  ASSERT_EQ(kResultSuccess, tool.AssignModulationRow(kModulationAzimuth, three + 1, 1));
  EXPECT_EQ(kNoModulation, tool.LookupModulation(kModulationAzimuth, 1));
  ASSERT_EQ(kResultSuccess, tool.AssignModulationRow(kModulationAzimuth, nullptr, 0));
  EXPECT_EQ(nullptr, tool.modulationRows[kModulationAzimuth].data);
  // Rows run from 0 to 4, so 5 is refused.
  EXPECT_EQ(kResultBadParameter, tool.AssignModulationRow(5, three, 3));
  EXPECT_FLOAT_EQ(0.0f, CToolBase::ModulatedValue(0.0f, 1.0f));
  // The wheel position comes first, the amount second: 1 - 0.5 * 1.5 = 0.25.
  EXPECT_FLOAT_EQ(0.25f, CToolBase::ModulatedValue(0.5f, -1.5f));
}

TEST_F(ToolMessages, APausedPlaybackKeepsTheStrokeForItsResumption) {
  // Marks one value in each of four parts of the stroke state, to be zeroed after the stash is
  // filled and found again after the resumption.
  tool.lastPoint.x = 11.0f;
  tool.lookAheadPoints[1].y = 12.0f;
  tool.currentState.normal = Vec2{0.0f, 1.0f};
  tool.previousState.brushHead[3].colour = 0x11223344u;
  // State 4 with high word 0 fills the stash; state 3 with high word 0 copies it back and empties
  // it.
  tool.HandleMessage(kMessageScriptStateChanged, nullptr, 4, 0, 1);
  EXPECT_EQ(1, StrokeStateStash.filled);
  tool.lastPoint.x = 0.0f;
  tool.lookAheadPoints[1].y = 0.0f;
  tool.currentState.normal = Vec2{};
  tool.previousState.brushHead[3].colour = 0;
  tool.HandleMessage(kMessageScriptStateChanged, nullptr, 3, 0, 1);
  EXPECT_EQ(0, StrokeStateStash.filled);
  EXPECT_EQ(11.0f, tool.lastPoint.x);
  EXPECT_EQ(12.0f, tool.lookAheadPoints[1].y);
  EXPECT_EQ(1.0f, tool.currentState.normal.y);
  EXPECT_EQ(0x11223344u, tool.previousState.brushHead[3].colour);

  // Resuming without a kept stroke changes nothing; any other state empties it.
  tool.lastPoint.x = 5.0f;
  tool.HandleMessage(kMessageScriptStateChanged, nullptr, 3, 0, 1);
  EXPECT_EQ(5.0f, tool.lastPoint.x);
  // The second number is the high word. With 1 there, even states 4 and 3 only empty the stash,
  // which is filled afresh before each case.
  for (const auto& state : {std::pair<int32_t, int32_t>{4, 1}, {1, 0}, {3, 1}}) {
    tool.HandleMessage(kMessageScriptStateChanged, nullptr, 4, 0, 1);
    tool.HandleMessage(kMessageScriptStateChanged, nullptr, state.first, state.second, 1);
    EXPECT_EQ(0, StrokeStateStash.filled) << state.first << " " << state.second;
  }
}

TEST_F(ToolMessages, EnablingTellsTheUIManagerUnlessACopy) {
  tool.changed = 0;
  // Switching off does not count as a settings change, but the UI manager is told, which is why
  // two messages are logged after the next call.
  EXPECT_EQ(kResultSuccess, tool.SetEnabled(0));
  EXPECT_EQ(0, tool.changed);
  // The tool passes on the UI manager's answer, so 17 comes back from SetEnabled.
  ui.answer = 17;
  EXPECT_EQ(17, tool.SetEnabled(5));
  EXPECT_EQ(1, tool.changed);
  EXPECT_EQ(5, tool.IsEnabled());
  const auto sent = ui.Of(kMessageToolEnabled);
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(5, sent[1].word);
  SymmetryCopyCount = 2;
  tool.symmetryIndex = 1;
  // The copy's answer is its argument and no result code, so callers cannot test it for success.
  EXPECT_EQ(9, tool.SetEnabled(9)) << "a copy answers the value";
  EXPECT_EQ(2u, ui.Of(kMessageToolEnabled).size());
}

TEST_F(ToolMessages, ListingFillsTheCallersList) {
  ToolPropertyList list;
  ASSERT_EQ(kResultSuccess, Send(tool, kMessageListToolProperties, &list, 0));
  ASSERT_EQ(3, list.count);
  EXPECT_EQ(kPropertyToolSize, list.data[2]->id);
  EXPECT_EQ(kToolPropertySize, list.data[2]->kind);
  // The caller owns the descriptors, so the list has to be freed here.
  FreeToolProperties(&list);
  EXPECT_EQ(0, list.count);
  // Listing is answered by the base alone, unlike a property get, which goes on to OnMessage.
  EXPECT_TRUE(tool.onMessages.empty());
}

}  // namespace
