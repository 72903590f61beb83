/*
 * Checks the colour sampler through its properties, its messages to the UI manager and its
 * settings block. The fixture's UI log records what the tool sends, so tests clear it just before
 * the step whose messages they count. Area sizes are checked both as stored values and as cell
 * counts. The settings tests write a block to a memory stream, rewind it and read it into another
 * sampler, so values can't survive merely by staying in the same object.
 */
#include "app/tools/painting/sampler/sample_tool.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/tools/base/tool_test_support.h"
#include "framework/core/mem_file.h"

namespace {

// The test framework builds a new fixture for each test, so every test starts with a newly
// constructed sampler.
class SampleToolTest : public tool_test::ToolFixture {
 protected:
  std::vector<uint32_t> ListedIds() { return tool_test::ListedPropertyIds(tool); }
  CSampleTool tool;
};

TEST_F(SampleToolTest, ANewOrResetSamplerTakesEverythingFromOneCellOfAllLayers) {
  // Pass 0 looks at a new sampler. Pass 1 first moves the settings off their defaults and resets
  // them, and then has to meet the same expectations.
  for (int32_t reset = 0; reset < 2; ++reset) {
    SCOPED_TRACE(reset);
    if (reset != 0) {
      for (uint32_t id : std::vector<uint32_t>{kPropertySampleCurrentLayerOnly, kPropertyTakeHue,
                                               kPropertyTakeLightness, kPropertyTakeSaturation,
                                               kPropertyTakePaintParameter})
        tool.SetProperty(id, id == kPropertySampleCurrentLayerOnly ? 1.0f : 0.0f);
      tool.SetProperty(kPropertySampleRelief, 0.0f);
      tool.SetSize(0.7f);
      tool.ResetDefaults();
    }
    EXPECT_EQ(4909, tool.GetToolId());
    EXPECT_FLOAT_EQ(0.0f, tool.GetSize());
    EXPECT_FLOAT_EQ(1.0f, tool.GetSizeInPixels(nullptr));
    EXPECT_FLOAT_EQ(0.0f, tool.GetProperty(kPropertySampleCurrentLayerOnly));
    EXPECT_FLOAT_EQ(1.0f, tool.GetProperty(kPropertySampleRelief));
    EXPECT_EQ(1, tool.TakesHue());
    EXPECT_EQ(1, tool.TakesLightness());
    EXPECT_EQ(1, tool.TakesSaturation());
    EXPECT_EQ(1, tool.TakesPaintParameter());
  }
}

TEST_F(SampleToolTest, TheAreaIsAnOddSquareFromOneToFortyNine) {
  // Size 0.05 gives 2.45, cut to 2 and raised to 3 cells. Values outside 0..1 are stored as the
  // nearest end, and NaN as 0.
  struct Case {
    float size;
    float stored;
    float cells;
  } cases[] = {{0.0f, 0.0f, 1}, {0.05f, 0.05f, 3}, {0.5f, 0.5f, 25}, {1.0f, 1.0f, 49},
               {-3.0f, 0.0f, 1}, {7.0f, 1.0f, 49}, {NAN, 0.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    tool.SetProperty(kPropertySampleArea, c.size);
    EXPECT_FLOAT_EQ(c.stored, tool.GetProperty(kPropertySampleArea));
    EXPECT_FLOAT_EQ(c.stored, tool.GetProperty(kPropertyToolSize));
    EXPECT_FLOAT_EQ(c.cells, tool.GetSizeInPixels(nullptr));
  }
  // A size set elsewhere reaches the area slider.
  float half = 0.5f;
  // Drops what the loop above may have logged, so the single message expected below belongs to
  // this send.
  ui.log.clear();
  ASSERT_EQ(kResultSuccess, Send(tool, kMessageToolSize, &half, 1));
  const auto sent = ui.Of(kMessageToolProperty);
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(kPropertySampleArea, sent[0].pair.id);
  EXPECT_FLOAT_EQ(0.5f, sent[0].pair.value);
}

TEST_F(SampleToolTest, ThePaintParameterIsListedOnlyForUnlitSamples) {
  // The order counts, since whole vectors are compared. The paint parameter comes last when
  // listed, which is why the unlit list is this one with one id appended.
  const std::vector<uint32_t> lit{kPropertySampleCurrentLayerOnly, kPropertySampleRelief, kPropertySeparator,
                                  kPropertySampleArea, kPropertySeparator, kPropertyTakeHue, kPropertyTakeLightness,
                                  kPropertyTakeSaturation};
  EXPECT_EQ(lit, ListedIds());
  ui.log.clear();
  tool.SetProperty(kPropertySampleRelief, 0.0f);
  std::vector<uint32_t> unlit = lit;
  unlit.push_back(kPropertyTakePaintParameter);
  EXPECT_EQ(unlit, ListedIds());
  const auto changed = ui.Of(kMessageToolPropertiesChanged);
  // One toggle sends exactly one message, carrying the id of the switch in its low part and -1 in
  // its high part.
  ASSERT_EQ(1u, changed.size());
  EXPECT_EQ(static_cast<int32_t>(kPropertySampleRelief), changed[0].low);
  EXPECT_EQ(-1, changed[0].high);
  tool.SetProperty(kPropertySampleRelief, 1.0f);
  EXPECT_EQ(lit, ListedIds());
}

TEST_F(SampleToolTest, TheSettingsBlockAndAnOlderTwoSwitchBlock) {
  // These three calls each move a switch off its default, giving 1, 1, 1, 0, 1, 0 in stored order.
  tool.SetProperty(kPropertySampleCurrentLayerOnly, 1.0f);
  tool.SetProperty(kPropertyTakeLightness, 0.0f);
  tool.SetProperty(kPropertyTakePaintParameter, 0.0f);
  vCMemFile out;
  ASSERT_EQ(kResultSuccess, tool.WriteToolSettings(&out));
  ASSERT_EQ(24, out.GetLength());
  const int32_t* words = reinterpret_cast<const int32_t*>(out.GetBlock()->data);
  EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 0, 1, 0}), std::vector<int32_t>(words, words + 6));

  CSampleTool read;
  ASSERT_EQ(kResultSuccess, out.Rewind());
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&out, 24));
  EXPECT_EQ(0, read.TakesLightness());
  EXPECT_EQ(0, read.TakesPaintParameter());
  EXPECT_FLOAT_EQ(1.0f, read.GetProperty(kPropertySampleCurrentLayerOnly));

  // Eight bytes set the first two switches only.
  vCMemFile older;
  ASSERT_EQ(kResultSuccess, older.WriteInt32(1));
  ASSERT_EQ(kResultSuccess, older.WriteInt32(0));
  ASSERT_EQ(kResultSuccess, older.WriteInt32(0));  // what follows the block
  ASSERT_EQ(kResultSuccess, older.Rewind());
  CSampleTool fromOlder;
  // Hue is set to 0, not its default of 1, so the check below can tell a switch left alone from
  // one put back to its default.
  fromOlder.SetProperty(kPropertyTakeHue, 0.0f);
  ASSERT_EQ(kResultSuccess, fromOlder.ReadToolSettings(&older, 8));
  // Position 8 shows that the reader stopped at the block's end and left the third integer for
  // whoever reads next.
  EXPECT_EQ(8, older.GetPosition());
  EXPECT_FLOAT_EQ(1.0f, fromOlder.GetProperty(kPropertySampleCurrentLayerOnly));
  EXPECT_FLOAT_EQ(0.0f, fromOlder.GetProperty(kPropertySampleRelief));
  EXPECT_EQ(0, fromOlder.TakesHue()) << "left as it was";
  EXPECT_EQ(1, fromOlder.TakesLightness());
}

}  // namespace
