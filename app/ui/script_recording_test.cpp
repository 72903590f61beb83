#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/command_test_support.h"
#include "app/ui/ui_manager.h"

namespace {

using ScriptRecordingTest = ui_test::CommandTest;

TEST_F(ScriptRecordingTest, TheViewCommandsThatPlaybackSetsItselfAreNeverRecorded) {
  for (CommandId never : {0xB2DFA095u, 0xB2DFA096u, 0xB2DFA0A3u, 0xB2DFA0A4u, 0xB2DFA0A5u}) manager_.RecordCommand(never);
  EXPECT_TRUE(script_.events.empty());
  manager_.RecordCommand(0xB2DFA097u);
  EXPECT_EQ(script_.events, std::vector<std::string>{"Canvas Zoom 100"});
}

TEST_F(ScriptRecordingTest, OnlyARecordingScriptIsWrittenTo) {
  for (ScriptState state : {kScriptIdle, kScriptRecordingPaused, kScriptPlaying, kScriptPlayingPaused}) {
    script_.state = state;
    manager_.RecordCommand(0xB2DFA097u);
    manager_.RecordCommandPixel(0xB2DFA1C0u, 0x0000ABCDu);
    manager_.RecordLayerTwoOp(0xB2DFA1B2u, 1, 4);
  }
  EXPECT_TRUE(script_.events.empty());
  script_.state = kScriptRecording;
  manager_.RecordCommandPixel(0xB2DFA1C0u, 0x0000ABCDu);
  manager_.RecordLayerTwoOp(0xB2DFA1B2u, 1, 4);
  manager_.RecordLayerProp(0xB2DFA1ADu, 3, 0.25f);
  EXPECT_EQ(script_.events, (std::vector<std::string>{"CID_SetCanvasColour|Pixel|0x0000ABCD",
                                                      "CID_SetSpecificLayerBlend|LayerTwoOp|1, 4",
                                                      "CID_SetSpecificLayerOpacity|LayerProp|3, 0.25"}));
  // Without a document there is no script to write to.
  manager_.script = nullptr;
  manager_.RecordCommand(0xB2DFA097u);
  EXPECT_EQ(script_.events.size(), 3u);
}

}  // namespace
