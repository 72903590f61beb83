// Effect descriptions written by the compiler and read back by the program's
// own widget loader.
#include <gtest/gtest.h>

#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/shadow_effects.h"
#include "framework/ui/widget_resource.h"
#include "platform/dialogs.h"
#include "tools/resource_compiler/resource_tool_test_support.h"

namespace {

// One panel carries an effect of each kind, compiled from text, loaded through the resource index
// and then compared field by field. The expected values differ from the written ones where the
// loader converts them.
TEST(EffectRoundTrip, EveryEffectChunkComesBackAsWritten) {
  plat::HeadlessDialogs::Reset();
  const std::vector<uint8_t> bytes = rc_test::Compile(
      "widget cowg 1 \"Panel\"\n"
      "  xsiz 20.0\n"
      "  ysiz 10.0\n"
      "  vsbl 1\n"
      "  shad index 1 colour 0x40102030 radius 2.5 xoff -2 yoff 3 opacity 128 clip 2 list 1\n"
      "  glow index 0 colour 0xFF00FF00 radius 4.0 xoff 1 yoff 0 opacity 60 clip 1 list 0\n"
      "  ctot index 3 colour 0xFF0000FF radius 1.5 xoff 2 yoff 2 opacity 200 list 5\n"
      "  grdf index 2 angle 0.125 blend 7 type 2 centrex 0.25 centrey 0.75 opacity 99 list 5\n"
      "    point 0xFFFF0000 0.0\n"
      "    point 0xFF00FF00 0.5\n"
      "  end\n"
      "  brde index 0 top 0xFF000001 left 0xFF000002 right 0xFF000003 bottom 0xFF000004 topactive 1 "
      "leftactive 0 rightactive 1 bottomactive 0 style 1 width 1.5 opacity 255 list 1\n"
      "end\n");
  vCMemFile stream;
  rc_test::Fill(stream, bytes);
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&stream), kResultSuccess);
  // Reading the index moved the stream, and the loader is given it from the start.
  stream.Rewind();
  CCoWidget* panel = NewCoWidgetByName(vCString(u"Panel"), &stream, &index);
  ASSERT_NE(panel, nullptr);
  // No message box was recorded while the widget was loaded.
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());

  // The index picks the effect and the list number picks the getter: list 1 is read through
  // GetEffect2, list 0 through GetEffect0 and list 5 through GetEffect1.
  auto* shadow = static_cast<CWidgetEffectShadow*>(panel->GetEffect2(1));
  ASSERT_NE(shadow, nullptr);
  // The static_cast checks nothing, so the type tag has to match before a getter of the derived
  // class is used.
  ASSERT_EQ(shadow->GetTypeTag(), CWidgetEffectShadow::kTypeTag);
  // The colour comes back opaque: 0x40102030 was written, and the alpha 0x40 reads as 0xFF.
  EXPECT_EQ(shadow->GetColour(), 0xFF102030u);
  EXPECT_EQ(shadow->GetRadius(), 2.5f);
  EXPECT_EQ(shadow->GetOffsetX(), -2);
  EXPECT_EQ(shadow->GetOffsetY(), 3);
  EXPECT_EQ(shadow->GetOpacity(), 128);
  // The one written clip value feeds two getters. Here 2 gives knock-out 1 and clip 0, while the
  // glow's 1 gives clip 1.
  EXPECT_EQ(shadow->GetKnockOut(), 1);
  EXPECT_EQ(shadow->GetClip(), 0);

  auto* glow = static_cast<CWidgetEffectGlow*>(panel->GetEffect0(0));
  ASSERT_NE(glow, nullptr);
  ASSERT_EQ(glow->GetTypeTag(), CWidgetEffectGlow::kTypeTag);
  EXPECT_EQ(glow->GetColour(), 0xFF00FF00u);
  EXPECT_EQ(glow->GetRadius(), 4.0f);
  EXPECT_EQ(glow->GetOffsetX(), 1);
  EXPECT_EQ(glow->GetOpacity(), 60);
  EXPECT_EQ(glow->GetClip(), 1);

  auto* cutout = static_cast<CWidgetEffectCutout*>(panel->GetEffect1(3));
  ASSERT_NE(cutout, nullptr);
  ASSERT_EQ(cutout->GetTypeTag(), CWidgetEffectCutout::kTypeTag);
  EXPECT_EQ(cutout->GetRadius(), 1.5f);
  EXPECT_EQ(cutout->GetOffsetX(), 2);
  EXPECT_EQ(cutout->GetOpacity(), 200);

  auto* gradient = static_cast<CWidgetEffectGradient*>(panel->GetEffect1(2));
  ASSERT_NE(gradient, nullptr);
  ASSERT_EQ(gradient->GetTypeTag(), CWidgetEffectGradient::kTypeTag);
  EXPECT_EQ(gradient->GetAngle(), 0.125f);
  EXPECT_EQ(gradient->GetBlend(), 7);
  EXPECT_EQ(gradient->GetType(), 2);
  EXPECT_EQ(gradient->GetCentreX(), 0.25f);
  EXPECT_EQ(gradient->GetCentreY(), 0.75f);
  EXPECT_EQ(gradient->GetOpacity(), 99);
  ASSERT_EQ(gradient->GetGradient().GetPointCount(), 3);  // red replaces black; green before white
  EXPECT_EQ(gradient->GetGradient().GetPoint(0).colour, 0xFFFF0000u);
  EXPECT_EQ(gradient->GetGradient().GetPoint(1).colour, 0xFF00FF00u);

  auto* border = static_cast<CWidgetEffectBorder*>(panel->GetEffect2(0));
  ASSERT_NE(border, nullptr);
  ASSERT_EQ(border->GetTypeTag(), CWidgetEffectBorder::kTypeTag);
  EXPECT_EQ(border->GetEdgeColour(0), 0xFF000001u);
  EXPECT_EQ(border->GetEdgeColour(1), 0xFF000002u);
  // The widget counts the edges top, left, bottom, right, but the source line gives right before
  // bottom. Edge 2 is therefore the fourth colour and edge 3 the third.
  EXPECT_EQ(border->GetEdgeColour(2), 0xFF000004u);
  EXPECT_EQ(border->GetEdgeColour(3), 0xFF000003u);
  // With style 1 the active edges, top and right, read as alternating bits, and the inactive left
  // edge as all ones.
  EXPECT_EQ(border->GetEdgePattern(0), 0x55555555u);
  EXPECT_EQ(border->GetEdgePattern(1), 0xFFFFFFFFu);
  EXPECT_EQ(border->GetEdgePattern(3), 0x55555555u);
  EXPECT_EQ(border->GetWidth(), 1.5f);
  // The test owns the panel; the effects fetched from it are not used after this.
  delete panel;
  plat::HeadlessDialogs::Reset();
}

}  // namespace
