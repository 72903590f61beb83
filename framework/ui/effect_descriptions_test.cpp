#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/resource_test_support.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/shadow_effects.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/widget_resource_test_support.h"
#include "platform/dialogs.h"

namespace {

using test_resources::I32;
using test_resources::U32;
using tintora_test::Chunks;
using tintora_test::ReportDetails;

std::string F32(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return U32(bits);
}

// index, colour, radius, x, y, opacity, clip, list
std::string ShapeFields(uint32_t index, uint32_t colour, float radius, int32_t x, int32_t y, uint32_t opacity,
                        uint32_t clip, uint32_t list) {
  return U32(index) + U32(colour) + F32(radius) + I32(x) + I32(y) + U32(opacity) + U32(clip) + U32(list);
}

std::string BorderFields(uint32_t index, const uint32_t colours[4], const uint32_t active[4], uint32_t style,
                         float width, uint32_t opacity, uint32_t list) {
  std::string out = U32(index);
  for (int i = 0; i < 4; ++i) out += U32(colours[i]);
  for (int i = 0; i < 4; ++i) out += U32(active[i]);
  return out + U32(style) + F32(width) + U32(opacity) + U32(list);
}

class EffectDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    widget_.SetSize(10, 8, 0);
    widget_.SetVisible(1, 0);
  }
  void TearDown() override { plat::HeadlessDialogs::Reset(); }

  CWidgetEffectBase* Parse(const char* tag, const std::string& bytes, CWidget* owner) {
    stream_.Reset();
    if (!bytes.empty()) stream_.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream_.Rewind();
    return ParseWidgetEffect(Chunks::TagOf(tag), owner, &stream_);
  }

  CCoWidget widget_;
  vCMemFile stream_;
};

TEST_F(EffectDescriptionTest, ShadowAndGlowFieldsAndTheirListAndPlace) {
  CWidgetEffectBase* shadow = Parse("shad", ShapeFields(2, 0x12345678, 2.5f, -3, 4, 90, 1, 1), &widget_);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(widget_.GetEffect2(2), shadow);  // overlay 1: over the children
  auto* s = static_cast<CWidgetEffectShadow*>(shadow);
  EXPECT_EQ(s->GetColour(), 0xFF345678u);  // the effect's own alpha stays
  EXPECT_EQ(s->GetRadius(), 2.5f);
  EXPECT_EQ(s->GetOffsetX(), -3);
  EXPECT_EQ(s->GetOffsetY(), 4);
  EXPECT_EQ(s->GetOpacity(), 90);
  EXPECT_EQ(s->GetClip(), 1);
  EXPECT_EQ(s->GetKnockOut(), 0);
  EXPECT_EQ(s->GetList(), 2);
  EXPECT_EQ(s->GetWidget(), &widget_);

  // Clip modes: 2 knocks out, 3 changes nothing; overlay 0 and 7 pick lists 0 and 1.
  CWidgetEffectBase* glow = Parse("glow", ShapeFields(0, 0x00FF0000, 4.0f, 0, 0, 50, 2, 7), &widget_);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->GetTypeTag(), CWidgetEffectGlow::kTypeTag);
  EXPECT_EQ(widget_.GetEffect1(0), glow);
  EXPECT_EQ(static_cast<CWidgetEffectGlow*>(glow)->GetColour(), 0xFFFF0000u);
  EXPECT_EQ(static_cast<CWidgetEffectGlow*>(glow)->GetKnockOut(), 1);
  CWidgetEffectBase* plain = Parse("shad", ShapeFields(1, 0, 1.0f, 0, 0, 255, 3, 0), &widget_);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(widget_.GetEffect0(1), plain);
  EXPECT_EQ(static_cast<CWidgetEffectShadow*>(plain)->GetClip(), 0);
  EXPECT_EQ(static_cast<CWidgetEffectShadow*>(plain)->GetKnockOut(), 0);
  EXPECT_TRUE(ReportDetails().empty());
}

TEST_F(EffectDescriptionTest, CutoutGradientAndBorder) {
  auto* cutout = static_cast<CWidgetEffectCutout*>(
      Parse("ctot", U32(0) + U32(0xFF0000FF) + F32(0.0f) + I32(2) + I32(3) + U32(128) + U32(0), &widget_));
  ASSERT_NE(cutout, nullptr);
  EXPECT_EQ(cutout->GetOffsetX(), 2);
  EXPECT_EQ(cutout->GetOffsetY(), 3);
  EXPECT_EQ(cutout->GetOpacity(), 128);
  ASSERT_NE(cutout->GetMask(), nullptr);  // built when the widget took it

  const std::string points = U32(2) + U32(0xFFFF0000) + F32(0.0f) + U32(0xFF0000FF) + F32(1.0f);
  auto* gradient = static_cast<CWidgetEffectGradient*>(Parse(
      "grdf", U32(1) + F32(0.25f) + U32(7) + U32(1) + F32(0.0f) + F32(1.0f) + points + U32(77) + U32(2), &widget_));
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(widget_.GetEffect1(1), gradient);
  EXPECT_EQ(gradient->GetAngle(), 0.25f);
  EXPECT_EQ(gradient->GetBlend(), 7);
  EXPECT_EQ(gradient->GetType(), 1);
  EXPECT_EQ(gradient->GetCentreX(), 0.0f);
  EXPECT_EQ(gradient->GetCentreY(), 1.0f);
  EXPECT_EQ(gradient->GetOpacity(), 77);
  EXPECT_EQ(gradient->GetGradient().GetPoint(0).colour, 0xFFFF0000u);
  EXPECT_EQ(gradient->GetGradient().GetPoint(gradient->GetGradient().GetPointCount() - 1).colour, 0xFF0000FFu);

  // No points: the black-to-white ramp it was made with.
  auto* plain = static_cast<CWidgetEffectGradient*>(
      Parse("grdf", U32(2) + F32(0.0f) + U32(0) + U32(0) + F32(0.5f) + F32(0.5f) + U32(0) + U32(255) + U32(0),
            &widget_));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetGradient().GetPointCount(), 2);
  EXPECT_EQ(plain->GetGradient().GetPoint(0).colour, 0xFF000000u);
  EXPECT_EQ(plain->GetGradient().GetPoint(1).colour, 0xFFFFFFFFu);

  const uint32_t colours[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};  // top, left, right, bottom
  const uint32_t active[4] = {1, 0, 2, 1};
  auto* border = static_cast<CWidgetEffectBorder*>(Parse("brde", BorderFields(3, colours, active, 2, 2.5f, 64, 1),
                                                         &widget_));
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(widget_.GetEffect2(3), border);
  // Edge order of the getters: top, left, bottom, right.
  EXPECT_EQ(border->GetEdgeColour(0), 0x11111111u);
  EXPECT_EQ(border->GetEdgeColour(1), 0x22222222u);
  EXPECT_EQ(border->GetEdgeColour(2), 0x44444444u);
  EXPECT_EQ(border->GetEdgeColour(3), 0x33333333u);
  EXPECT_EQ(border->GetEdgePattern(0), 0xCCCCCCCCu);
  EXPECT_EQ(border->GetEdgePattern(1), 0xFFFFFFFFu);
  EXPECT_EQ(border->GetEdgePattern(2), 0xCCCCCCCCu);
  EXPECT_EQ(border->GetEdgePattern(3), 0xFFFFFFFFu);  // only exactly 1 is active
  EXPECT_EQ(border->GetWidth(), 2.5f);
  EXPECT_EQ(border->GetOpacity(), 64);

  const uint32_t none[4] = {0, 0, 0, 0};
  auto* solid =
      static_cast<CWidgetEffectBorder*>(Parse("brde", BorderFields(0, colours, none, 3, 1.0f, 255, 0), &widget_));
  ASSERT_NE(solid, nullptr);
  for (int32_t edge = 0; edge < 4; ++edge) EXPECT_EQ(solid->GetEdgePattern(edge), 0xFFFFFFFFu);
  EXPECT_TRUE(ReportDetails().empty());
}

TEST_F(EffectDescriptionTest, WithoutStreamOrOwner) {
  // A texture has no fields: index 0 of list 0 with its defaults.
  CWidgetEffectBase* texture = ParseWidgetEffect(Chunks::TagOf("txtr"), &widget_, nullptr);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(widget_.GetEffect0(0), texture);
  EXPECT_EQ(static_cast<CWidgetEffectTexture*>(texture)->GetColour(), 0xFFFFFF00u);
  // Without an owner the effect comes back unattached.
  CWidgetEffectBase* loose = Parse("shad", ShapeFields(9, 0, 1.0f, 0, 0, 1, 0, 0), nullptr);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->GetWidget(), nullptr);
  delete loose;
}

TEST_F(EffectDescriptionTest, FailuresAreReportedAndLeaveNoEffect) {
  struct Case {
    const char* what;
    const char* tag;
    std::string bytes;
    std::u16string detail;
  };
  const uint32_t colours[4] = {0, 0, 0, 0};
  const Case cases[] = {
      {"unknown tag", "zzzz", "", u"Unrecognised type in widget constructor."},
      {"index past the four places", "shad", ShapeFields(4, 0, 1.0f, 0, 0, 1, 0, 0), u"Shadow layer."},
      {"glow index far past", "glow", ShapeFields(0x80000000u, 0, 1.0f, 0, 0, 1, 0, 0), u"Glow layer."},
      {"border index", "brde", BorderFields(5, colours, colours, 0, 1.0f, 1, 0), u"Border layer."},
      {"truncated shadow", "shad", U32(0) + U32(0) + F32(1.0f), u"Shadow XOff."},
      {"truncated cutout", "ctot", U32(0), u"Cutout colour."},
      {"gradient point count beyond the data", "grdf",
       U32(0) + F32(0.0f) + U32(0) + U32(0) + F32(0.5f) + F32(0.5f) + U32(1000000) + U32(0xFF00FF00),
       u"Gradient Effect Point loc."},
      {"border without its overlay", "brde", BorderFields(0, colours, colours, 0, 1.0f, 1, 0).substr(0, 48),
       u"Border Overlay."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::HeadlessDialogs::Reset();
    CCoWidget owner;
    owner.SetSize(4, 4, 0);
    EXPECT_EQ(Parse(c.tag, c.bytes, &owner), nullptr);
    const std::vector<std::u16string> details = ReportDetails();
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0], c.detail);
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(owner.GetEffect0(i), nullptr);
      EXPECT_EQ(owner.GetEffect1(i), nullptr);
      EXPECT_EQ(owner.GetEffect2(i), nullptr);
    }
  }
}

}  // namespace
