/*
 * Checks the shadow panel's weights against the bell formula, its drawn pixels against hand-worked
 * colours, and its loading from a resource file. The weights are built either by calling
 * ComputeWeights directly or by the first Draw after a change, and the dirty flag shows which
 * changes are still waiting.
 */
#include "framework/ui/shadow_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/widget_data_block.h"
#include "framework/ui/widget_resource_test_support.h"
#include "framework/ui/widget_test_support.h"
#include "platform/dialogs.h"

namespace {

using tintora_test::Chunks;
using tintora_test::FillImage;
using tintora_test::Place;

// The formula is written out again here so that the expected weights do not come from the code
// under test.
float Bell(double x) { return static_cast<float>(std::exp(-x * x / 2.0)); }

TEST(ShadowPanel, DefaultsFadeDownTheWholeHeight) {
  CShadWidget panel;
  Place(&panel, {0, 0, 100, 20});
  CImage target(100, 20);
  FillImage(&target, 0xFFFFFFFF);
  EXPECT_TRUE(panel.AreWeightsDirty());
  ASSERT_EQ(panel.Draw({0, 0, 100, 20}, &target, 200), kResultSuccess);
  EXPECT_FALSE(panel.AreWeightsDirty());
  // The default fades toward the bottom alone, so the columns keep full strength.
  EXPECT_EQ(panel.GetColumnWeights(), std::vector<float>(100, 1.0f));
  EXPECT_EQ(panel.GetRowWeights()[0], 1.0f);
  EXPECT_NEAR(panel.GetRowWeights()[19], 0.0022f, 0.0001f);
  CImNav nav(&target);
  // Black at alpha 200 over white, then at alpha round(0.0022 x 200) = 0.
  EXPECT_EQ(nav.GetRow(0)[50], 0xFF373737u);
  EXPECT_EQ(nav.GetRow(19)[50], 0xFFFFFFFFu);
}

TEST(ShadowPanel, WeightsByRadiusAndSides) {
  CShadWidget panel;
  Place(&panel, {0, 0, 8, 20});
  panel.SetFadeRadius(2.0f, 0);
  ASSERT_EQ(panel.ComputeWeights(), kResultSuccess);
  const std::vector<float>& rows = panel.GetRowWeights();
  // At radius 2 the fade covers the last 7 rows, 13 to 19, in steps of half a deviation. Row 13 is
  // its inner end, Bell(0), and therefore still exactly 1.
  for (int32_t y = 0; y <= 13; ++y) EXPECT_EQ(rows[y], 1.0f) << y;
  EXPECT_NEAR(rows[14], Bell(0.5), 1e-6f);
  EXPECT_NEAR(rows[19], Bell(3.0), 1e-6f);

  panel.SetFadeRadius(0.0f, 0);
  ASSERT_EQ(panel.ComputeWeights(), kResultSuccess);
  EXPECT_EQ(panel.GetRowWeights(), std::vector<float>(20, 1.0f));

  // Every side, automatic: a bell strongest in the middle.
  panel.SetSides(15, 0);
  panel.SetFadeRadius(-1.0f, 0);
  ASSERT_EQ(panel.ComputeWeights(), kResultSuccess);
  EXPECT_NEAR(panel.GetColumnWeights()[0], Bell(3.5), 1e-6f);
  EXPECT_NEAR(panel.GetColumnWeights()[7], Bell(3.5), 1e-6f);
  EXPECT_GT(panel.GetColumnWeights()[4], panel.GetColumnWeights()[1]);
  // Row 10 of 20 sits about 0.18 deviations from the centre, for a weight near 0.98.
  EXPECT_GT(panel.GetRowWeights()[10], 0.9f);

  // The start side only mirrors the end side; the sides are a bit set.
  panel.SetSides(CShadWidget::kSideTop, 0);
  panel.AddSides(CShadWidget::kSideLeft, 0);
  panel.RemoveSides(CShadWidget::kSideLeft, 0);
  // Adding and then removing the left side must leave the top bit alone.
  EXPECT_EQ(panel.GetSides(), CShadWidget::kSideTop);
  ASSERT_EQ(panel.ComputeWeights(), kResultSuccess);
  EXPECT_NEAR(panel.GetRowWeights()[0], Bell(3.5), 1e-6f);
  EXPECT_EQ(panel.GetRowWeights()[19], 1.0f);
}

TEST(ShadowPanel, AOnePixelAxisKeepsFullStrength) {
  CShadWidget panel;
  Place(&panel, {0, 0, 3, 1});
  panel.SetSides(15, 0);
  CImage target(3, 1);
  FillImage(&target, 0xFFFFFFFF);
  ASSERT_EQ(panel.Draw({0, 0, 3, 1}, &target, 255), kResultSuccess);
  EXPECT_EQ(panel.GetRowWeights(), std::vector<float>(1, 1.0f));
  CImNav nav(&target);
  // Three columns put the middle one at the centre of the bell with weight 1; its neighbours are
  // at 3.5 deviations and almost clear, so this is the pixel that shows the row's full strength.
  EXPECT_EQ(nav.GetRow(0)[1], 0xFF000000u);
}

TEST(ShadowPanel, OnlyTheColoursRGBCountsAndResizesRecomputeOnce) {
  CShadWidget panel;
  Place(&panel, {0, 0, 4, 4});
  panel.SetSides(0, 0);
  panel.SetColour(0x00FF0000, 0);
  CImage target(4, 4);
  FillImage(&target, 0xFF000000);
  ASSERT_EQ(panel.Draw({0, 0, 4, 4}, &target, 255), kResultSuccess);
  // With no sides every weight is 1, so the panel paints solid red although the colour's own alpha
  // byte is 0.
  EXPECT_EQ(CImNav(&target).GetRow(2)[2], 0xFFFF0000u);
  // Several resizes only mark the weights; the next drawing sizes them.
  panel.SetSize(6, 3, 0);
  panel.SetSize(7, 5, 0);
  EXPECT_TRUE(panel.AreWeightsDirty());
  // The lists still have the size of the last drawing, which proves that resizing computes
  // nothing.
  EXPECT_EQ(panel.GetColumnWeights().size(), 4u);
  CImage wider(7, 5);
  ASSERT_EQ(panel.Draw({0, 0, 7, 5}, &wider, 255), kResultSuccess);
  EXPECT_EQ(panel.GetColumnWeights().size(), 7u);
  EXPECT_EQ(panel.GetRowWeights().size(), 5u);
  // An empty widget computes nothing and stays dirty.
  panel.SetSize(0, 5, 0);
  EXPECT_EQ(panel.ComputeWeights(), kResultSuccess);
  EXPECT_TRUE(panel.AreWeightsDirty());
}

TEST(ShadowPanel, ItsChunksFromAResourceFile) {
  // Clears reports left by other tests, since exactly one is expected below.
  plat::HeadlessDialogs::Reset();
  test_resources::ResourceFileBuilder file;
  // Bottom is on by default, so the 0 for "swsb" tests removal, while "colr" is no tag of the
  // panel's own and tests the hand-over to the general parser.
  file.Entry(Chunks::TagOf("shwg"), 3, u"Shade",
             Chunks().Real("swrd", 1.5f).Int("swst", 1).Int("swsb", 0).Int("swsr", 1).Int("colr", 0x80102030).Block());
  vCMemFile stream;
  file.WriteTo(stream);
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&stream), kResultSuccess);
  // Reading the index moved the stream, which NewByName uses next.
  stream.Rewind();
  CShadWidget* panel = CShadWidget::NewByName(vCString(u"Shade"), &stream, &index);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetFadeRadius(), 1.5f);
  EXPECT_EQ(panel->GetSides(), CShadWidget::kSideTop | CShadWidget::kSideRight);
  uint32_t colour = 0;
  panel->GetColour(&colour);
  EXPECT_EQ(colour, 0x80102030u);
  // The panel came from NewByName and has no parent here, so the test frees it.
  delete panel;
  // A payload that cannot be read is reported with the chunk's message.
  CShadWidget other;
  vCMemFile block;
  block.Reset();
  // Two bytes are also fewer than a float needs.
  block.WriteRaw("\x01\x02", 2);  // and the stream stands at its end
  CWidgetDataHolder holder;
  EXPECT_NE(other.ParseChunk(Chunks::TagOf("swrd"), block, holder), kResultSuccess);
  const std::vector<std::u16string> details = tintora_test::ReportDetails();
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0], u"ShadWidget swrd.");
  plat::HeadlessDialogs::Reset();
}

}  // namespace
