/*
 * Checks the transform tools through their calls, comparing their fields, the two program-wide
 * values and the messages the fixture logs. Changes go in by property, message or record, and the
 * tests look at both the resulting state and what was announced. A written record is read by a
 * second tool that starts with other values, which shows which fields the reading really sets. The
 * program-wide values outlive a test, so the fixture sets them back at the end.
 */
#include "app/tools/transform/transform_tools.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/tools/base/tool_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/mem_file_test_support.h"

namespace {

using tool_test::ToolFixture;

struct TransformTools : ToolFixture {
  CMoveTool tool;
  void TearDown() override {
    TransformTargetSetting = -2;
    TransformOverlaySwitch = 0;
    ToolFixture::TearDown();
  }
  // Gives the modes in the order they were announced, so one comparison checks both their number
  // and their values.
  std::vector<int32_t> Announced() const {
    std::vector<int32_t> modes;
    for (const auto& sent : backbone.Of(kMessageTransformModeChanged)) modes.push_back(sent.low);
    return modes;
  }
};

TEST_F(TransformTools, TheThreeToolsDifferOnlyInTheirIds) {
  std::unique_ptr<CTransToolBase> tools[] = {std::make_unique<CMoveTool>(), std::make_unique<CRotateTool>(),
                                             std::make_unique<CZoomTool>()};
  const int32_t ids[] = {4910, 4911, 4912};
  for (int32_t i = 0; i < 3; ++i) {
    CTransToolBase& t = *tools[i];
    EXPECT_EQ(ids[i], t.GetToolId());
    EXPECT_EQ(0, t.PaintsOnCanvas());
    EXPECT_EQ(0, t.optionSwitch);
    EXPECT_EQ(1, t.notifyWord);
    EXPECT_EQ(0, t.transformMode);
    EXPECT_EQ(1, t.HasProperty(kPropertyOptionSwitch));
    EXPECT_FLOAT_EQ(1.0f, t.GetSizeInPixels(nullptr));
  }
  ToolPropertyList list;
  ASSERT_EQ(kResultSuccess, tool.ListProperties(&list));
  ASSERT_EQ(1, list.count);
  EXPECT_EQ(kPropertyOptionSwitch, list.data[0]->id);
  EXPECT_EQ(kToolPropertyToggle, list.data[0]->kind);
  FreeToolProperties(&list);
}

TEST_F(TransformTools, TheModeIsAnnouncedWhenItChanges) {
  // 1.7 and then 1.2 both truncate to mode 1, so the second write finds no change and one
  // announcement remains in the log.
  EXPECT_EQ(kResultSuccess, tool.SetProperty(kPropertyTransformMode, 1.7f));
  EXPECT_EQ(1, tool.transformMode);
  tool.SetProperty(kPropertyTransformMode, 1.2f);
  EXPECT_EQ(std::vector<int32_t>{1}, Announced());
  EXPECT_EQ(1, backbone.Of(kMessageTransformModeChanged)[0].set);
  EXPECT_FLOAT_EQ(1.0f, tool.GetProperty(kPropertyTransformMode));
  // The overlay switch announces the mode even when it stays.
  tool.SetProperty(kPropertyTransformOverlay, 0.5f);
  EXPECT_EQ(1, TransformOverlaySwitch);
  EXPECT_FLOAT_EQ(1.0f, tool.GetProperty(kPropertyTransformOverlay));
  EXPECT_EQ((std::vector<int32_t>{1, 1}), Announced());
  tool.SetProperty(kPropertyOptionSwitch, -3.0f);
  EXPECT_FLOAT_EQ(1.0f, tool.GetProperty(kPropertyOptionSwitch));
  tool.SetProperty(0xB2D05E35, 1.0f);
  EXPECT_FLOAT_EQ(0.0f, tool.GetProperty(0xB2D05E35));
  EXPECT_EQ(2u, Announced().size());
}

TEST_F(TransformTools, AResetReturnsTheProgramWideValues) {
  // Each value set here differs from its default, so a field that the reset left alone would show.
  TransformTargetSetting = 3;
  TransformOverlaySwitch = 1;
  tool.optionSwitch = 1;
  tool.notifyWord = 0;
  tool.transformMode = 2;
  tool.secondParameter = 0.1f;
  tool.ResetDefaults();
  EXPECT_EQ(-2, TransformTargetSetting);
  EXPECT_EQ(0, TransformOverlaySwitch);
  EXPECT_EQ(0, tool.optionSwitch);
  EXPECT_EQ(1, tool.notifyWord);
  EXPECT_EQ(0, tool.transformMode);
  EXPECT_FLOAT_EQ(0.5f, tool.secondParameter) << "and the base's reset";
}

TEST_F(TransformTools, TheRecordBringsTheModeBackAndTheSwitchAsZero) {
  struct Case {
    // The reading tool starts at mode 1, so 0, 1 and 2 are taken over while 3 and 7 leave that 1
    // in place.
    int32_t stored, mode;
  } const cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {7, 1}};
  for (const Case& c : cases) {
    CMoveTool written;
    written.optionSwitch = 1;
    written.transformMode = c.stored;
    vCMemFile stream;
    ASSERT_EQ(kResultSuccess, written.WriteSettings(&stream));
    ASSERT_EQ(44, stream.GetLength()) << "an 8-byte block";
    // The block's length stands at byte 32 and its two words at 36 and 40, so the record ends at
    // 36 + 8 = 44.
    EXPECT_EQ(8u, stream_test::WordAt(stream, 32));
    EXPECT_EQ(1u, stream_test::WordAt(stream, 36));
    EXPECT_EQ(static_cast<uint32_t>(c.stored), stream_test::WordAt(stream, 40));
    stream.Seek(0);
    CMoveTool read;
    read.transformMode = 1;
    read.optionSwitch = 1;
    ASSERT_EQ(kResultSuccess, read.ReadSettings(&stream, 1));
    EXPECT_EQ(c.mode, read.transformMode) << c.stored;
    EXPECT_EQ(0, read.optionSwitch);
  }
  // A block of the switch alone keeps the mode.
  CRotateTool rotate;
  rotate.transformMode = 2;
  vCMemFile stream;
  // The ninth word is the block's length, 4, and the tenth is the switch; with no bytes left for a
  // mode, the 2 set above must stay.
  const uint32_t record[] = {4911, 24, 0, 0x3F000000, 0, 0, 0x3F000000, 1, 4, 1};
  stream.WriteRaw(record, sizeof record);
  stream.Seek(0);
  ASSERT_EQ(kResultSuccess, rotate.ReadSettings(&stream, 1));
  EXPECT_EQ(2, rotate.transformMode);
  EXPECT_EQ(0, rotate.optionSwitch);
}

TEST_F(TransformTools, TheEndOfATransformDuringALayerRequestTurnsToTheLayerTransform) {
  struct Case {
    // Just the first case has both the parameter and the mark set; either of them alone leaves
    // mode and overlay at 0.
    int32_t parameter, mark, mode, overlay;
  } const cases[] = {{1, 1, 2, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    tool.transformMode = 0;
    TransformOverlaySwitch = 0;
    LayerRequestMark = c.mark;
    ui.log.clear();
    EXPECT_EQ(kResultSuccess, tool.HandleMessage(kMessageTransformEnded, nullptr, c.parameter, 0, 1));
    EXPECT_EQ(c.mode, tool.transformMode) << c.parameter << " " << c.mark;
    EXPECT_EQ(c.overlay, TransformOverlaySwitch);
    EXPECT_EQ(1u, ui.Of(kMessageToolSettingsApplied).size()) << "the notice is sent every time";
    EXPECT_EQ(1, tool.notifyWord) << "the word comes back";
  }
}

TEST_F(TransformTools, TheOverlaySwitchIsExchangedThroughAWord) {
  TransformOverlaySwitch = 1;
  int32_t word = 0;
  // The word's address travels as two 32-bit halves, so the word must live through the calls.
  const int64_t param = ParamFromPointer(&word);
  tool.HandleMessage(kMessageOverlaySwitchExchange, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(1, word) << "the set flag copies the switch out";
  word = 0;
  tool.HandleMessage(kMessageOverlaySwitchExchange, nullptr, ParamLow(param), ParamHigh(param), 0);
  EXPECT_EQ(0, TransformOverlaySwitch);
  // Two zero halves make a null address, which the tool must not follow.
  tool.HandleMessage(kMessageOverlaySwitchExchange, nullptr, 0, 0, 1);
  EXPECT_EQ(0, TransformOverlaySwitch) << "nothing to exchange with";
}

}  // namespace
