#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/core/transform_overlay.h"
#include "app/ui/command_test_support.h"
#include "app/ui/ui_base_object.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/mem_file.h"

namespace {

using ScriptRecordingTest = ui_test::CommandTest;

TEST_F(ScriptRecordingTest, TheViewCommandsThatPlaybackSetsItselfAreNeverRecorded) {
  for (CommandId never : {0xB2DFA095u, 0xB2DFA096u, 0xB2DFA0A3u, 0xB2DFA0A4u, 0xB2DFA0A5u}) manager_.RecordCommand(never);
  EXPECT_TRUE(script_.events.empty());
  // The neighbouring zoom command is recorded, which shows that the empty list above comes from
  // the five ids and not from a script that takes nothing.
  manager_.RecordCommand(0xB2DFA097u);
  EXPECT_EQ(script_.events, std::vector<std::string>{"Canvas Zoom 100"});
}

// The same three calls run in each state that is not recording, then again while recording, so the
// state alone decides whether events appear.
TEST_F(ScriptRecordingTest, OnlyARecordingScriptIsWrittenTo) {
  for (ScriptState state : {kScriptIdle, kScriptRecordingPaused, kScriptPlaying, kScriptPlayingPaused}) {
    script_.state = state;
    manager_.RecordCommand(0xB2DFA097u);
    manager_.RecordCommandPixel(0xB2DFA1C0u, 0x0000ABCDu);
    manager_.RecordLayerTwoOp(0xB2DFA1B2u, 1, 4);
  }
  EXPECT_TRUE(script_.events.empty());
  script_.state = kScriptRecording;
  // The colour's text is "0x0" followed by eight digits, so 0x0000ABCD becomes 0x00000ABCD, nine
  // digits after the x.
  manager_.RecordCommandPixel(0xB2DFA1C0u, 0x0000ABCDu);
  manager_.RecordLayerTwoOp(0xB2DFA1B2u, 1, 4);
  manager_.RecordLayerProp(0xB2DFA1ADu, 3, 0.25f);
  EXPECT_EQ(script_.events, (std::vector<std::string>{"CID_SetCanvasColour|Pixel|0x00000ABCD",
                                                      "CID_SetSpecificLayerBlend|LayerTwoOp|1, 4",
                                                      "CID_SetSpecificLayerOpacity|LayerProp|3, 0.25"}));
  // Without a document there is no script to write to.
  manager_.script = nullptr;
  manager_.RecordCommand(0xB2DFA097u);
  EXPECT_EQ(script_.events.size(), 3u);
}

TEST_F(ScriptRecordingTest, ADataBlockRunsOnlyTheCommandsThatReadAStream) {
  vCMemFile data;
  const int64_t address = ParamFromPointer(&data);
  // The name is given in lower case and still finds its command; the stream's address must arrive
  // whole after travelling as two halves.
  EXPECT_EQ(manager_.RunStreamCommandByName(vCString(u"cid_createreferencefromstream"), &data), kResultSuccess);
  const auto made = backbone_.Notified(ui_msg::kCreateReferenceFromStream);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].param, address);
  // Emptied so that the check after the loop sees only what the refused names send.
  backbone_.sent.clear();
  // A main command, a name no command has, and the import that takes a file.
  for (const char16_t* name : {u"Canvas Zoom In", u"File Open", u"No Such Command", u"CID_FileImportFromStream"}) {
    EXPECT_EQ(manager_.RunStreamCommandByName(vCString(name), &data), kResultSuccess);
  }
  EXPECT_TRUE(backbone_.sent.empty());
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

// Keeps the script events the UI manager tells its objects of.
class ScriptListener : public CTN3UIBaseObject {
 public:
  // The value comes split in two 32-bit halves and is joined again; set must be 1, the flag of a
  // message that tells and does not ask.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == 0xFF00117Cu && set == 1) events.push_back(JoinParam(low, high));
    return kResultSuccess;
  }
  std::vector<int64_t> events;
};

// Counts its own destruction, so the test can see that the release deletes the object and does not
// merely forget it.
class HeldObject : public vCCmdTarget {
 public:
  explicit HeldObject(int32_t* gone) : gone_(gone) {}
  ~HeldObject() override { ++*gone_; }

 private:
  int32_t* gone_;
};

TEST_F(ScriptRecordingTest, ScriptEventsReachTheUIObjectsAndTheRecordingObjectGoesOnRelease) {
  ScriptListener listener;
  EXPECT_EQ(manager_.NotifyScriptEvent(7), kResultSuccess);
  EXPECT_EQ(listener.events, std::vector<int64_t>{7});

  int32_t gone = 0;
  manager_.SetRecordingObject(new HeldObject(&gone));
  EXPECT_EQ(manager_.ReleaseRecordingObject(), kResultSuccess);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(manager_.GetRecordingObject(), nullptr);
  EXPECT_EQ(manager_.ReleaseRecordingObject(), kResultSuccess);
}

TEST_F(ScriptRecordingTest, AnInputPaneThatCannotShowLetsThePausedScriptGoOn) {
  CScriptManager script;
  script.SetState(kScriptPlaying);
  script.BeginWaitForPane();
  manager_.script = &script;
  vCArray<void*> items;
  EXPECT_EQ(manager_.ShowScriptInputPane(vCString(u"How many?"), items), kResultSuccess);
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
  EXPECT_EQ(script.GetState(), kScriptPlaying);
  // The local script manager ends with this test, so the fixture's own is put back before the
  // pointer to it would dangle.
  manager_.script = &script_;
}

TEST_F(ScriptRecordingTest, TheSpotlightIsHeldOnTheCanvasUntilItFades) {
  // Without the overlay there is nothing to light.
  EXPECT_EQ(manager_.StartCanvasHighlight(Vec2{120.0f, 80.0f}, 30.0f, 0xFFFF0000u), kResultSuccess);
  EXPECT_EQ(manager_.EndCanvasHighlight(), kResultSuccess);

  CXFormOverlayManager overlay;
  CCanvas canvas;
  CCanvasHighlightOverlayManager& highlight = overlay.GetHighlight();
  highlight.canvas = &canvas;
  // Answers the overlay query by writing the overlay's pointer to the address carried in the
  // parameter, as an asking message (set 0) expects.
  backbone_.answer = [&overlay](uint32_t message, int64_t param, int32_t set) {
    if (message == 0xFF001152u && set == 0) *PointerFromParam<CXFormOverlayManager*>(ParamLow(param), ParamHigh(param)) = &overlay;
    return kResultSuccess;
  };
  manager_.StartCanvasHighlight(Vec2{120.0f, 80.0f}, 30.0f, 0xFFFF0000u);
  EXPECT_FLOAT_EQ(highlight.radius, 30.0f);
  EXPECT_FLOAT_EQ(highlight.centre.x, 120.0f);
  EXPECT_FLOAT_EQ(highlight.centre.y, 80.0f);
  EXPECT_EQ(highlight.colour, 0xFFFF0000u);
  EXPECT_EQ(highlight.fade.IsRunning(), 0) << "held until the fade";
  highlight.strength = highlight.fade.GetCurrent();  // as the overlay's tick takes it
  manager_.EndCanvasHighlight();
  EXPECT_NE(highlight.fade.IsRunning(), 0);
}

}  // namespace
