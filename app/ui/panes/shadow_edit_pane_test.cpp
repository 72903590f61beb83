// The sticker shadow editor: the sliders' positions of a record and the
// fields of a position, the pad's offsets kept to the editor's range, the
// colour pickers' answers made opaque, and the round trip of an edited
// record through 0xFF001165 into the sticker spray, which holds it to its
// own ranges; Cancel sends nothing.
#include "app/ui/panes/shadow_edit_pane.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/tools/painting/sticker/sticker_gun.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/slider.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/colour_record.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/shadow_effects.h"

namespace {

namespace se = shadow_edit;

TEST(ShadowEditValues, SliderPositionsAndPadOffsetsMapToTheFieldsInTheirRanges) {
  ShadowSettings fresh;
  fresh.SetDefaults();
  EXPECT_FLOAT_EQ(se::SliderPosition(se::kRadius, fresh), 0.08f);
  EXPECT_FLOAT_EQ(se::SliderPosition(se::kOpacity, fresh), 0.625f);
  EXPECT_FLOAT_EQ(se::SliderPosition(se::kOffsetX, fresh), 0.52f);
  EXPECT_FLOAT_EQ(se::SliderPosition(se::kOffsetY, fresh), 0.52f);

  struct Case {
    int32_t slider;
    float position;
    float radius;
    float opacity;
    int32_t offset_x;
    int32_t offset_y;
  };
  const Case cases[] = {
      {se::kRadius, 0.5f, 25.0f, 0.625f, 2, 2},     {se::kRadius, 0.013f, 0.65f, 0.625f, 2, 2},
      {se::kOpacity, 0.3f, 4.0f, 0.3f, 2, 2},       {se::kOffsetX, 0.0f, 4.0f, 0.625f, -50, 2},
      {se::kOffsetX, 1.0f, 4.0f, 0.625f, 50, 2},    {se::kOffsetY, 0.515f, 4.0f, 0.625f, 2, 2},
      {se::kOffsetY, 0.504f, 4.0f, 0.625f, 2, 0},   {se::kOffsetY, 1.5f, 4.0f, 0.625f, 2, 50},
  };
  for (const Case& c : cases) {
    ShadowSettings settings;
    se::ApplySliderPosition(c.slider, c.position, &settings);
    EXPECT_FLOAT_EQ(settings.radius, c.radius) << c.slider << " " << c.position;
    EXPECT_FLOAT_EQ(settings.opacity, c.opacity) << c.slider << " " << c.position;
    EXPECT_EQ(settings.offsetX, c.offset_x) << c.slider << " " << c.position;
    EXPECT_EQ(settings.offsetY, c.offset_y) << c.slider << " " << c.position;
    EXPECT_EQ(settings.on, 1);
  }

  // Far beyond the pad's edges the offsets stop at -50 and 50; back again
  // they follow the pointer from the press, not from the clamped value.
  EXPECT_EQ(se::PadOffset(Point{2, 2}, 400, -400), (Point{50, -50}));
  EXPECT_EQ(se::PadOffset(Point{2, 2}, 10, -10), (Point{12, -8}));
  EXPECT_EQ(se::PadOffset(Point{-50, 50}, -2147483647, 2147483647), (Point{-50, 50}));
}

uint32_t ColourOf(const CCoWidget* widget) {
  uint32_t colour = 0;
  widget->GetColour(&colour);
  return colour;
}

// The requester as the tool settings pane is: the edited record goes on to
// the sticker spray.
class ShadowRequester : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message != se::kEdited) return kResultSuccess;
    ++answers;
    return tool.HandleMessage(sticker_gun_msg::kShadowSettings, this, low, high, set);
  }
  CStickerGun tool;
  int32_t answers = 0;
};

class ShadowEditPaneTest : public control_test::ResourceControlTest {
 protected:
  void TearDown() override {
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  CTN3ShadowEditPane* Open(const ShadowSettings& settings) {
    CTN3ShadowEditSetup setup;
    setup.item = 0;
    setup.settings = &settings;
    const int64_t param = ParamFromPointer(&setup);
    ui_.ExecuteCommand(static_cast<CommandId>(0xB2DFA1CCu), ParamLow(param), ParamHigh(param), &requester_, 0);
    return dynamic_cast<CTN3ShadowEditPane*>(ui_.GetPane(se::kPaneId));
  }
  void Slide(CTN3ShadowEditPane* pane, int32_t slider, float position) {
    const int64_t param = ParamFromPointer(&position);
    (void)pane->HandleMessage(pane_msg::kValueChanged, pane->FindControl(slider), ParamLow(param), ParamHigh(param), 1);
  }
  static float Position(CTN3ShadowEditPane* pane, int32_t slider) {
    auto* control = dynamic_cast<CTN4Slider*>(pane->FindControl(slider));
    return control != nullptr ? control->GetPosition() : -1.0f;
  }

  ui_test::FakeBackbone backbone_;
  ShadowRequester requester_;
};

TEST_F(ShadowEditPaneTest, OkHandsTheEditedCopyToTheRequesterAndTheSprayKeepsItToItsRange) {
  ShadowSettings mine;
  mine.SetDefaults();
  mine.on = 0;
  mine.colour = 0x80123456u;
  CTN3ShadowEditPane* pane = Open(mine);
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->IsShown());
  EXPECT_FLOAT_EQ(Position(pane, se::kRadius), 0.08f);
  EXPECT_FLOAT_EQ(Position(pane, se::kOpacity), 0.625f);
  EXPECT_FLOAT_EQ(Position(pane, se::kOffsetX), 0.52f);
  EXPECT_FLOAT_EQ(Position(pane, se::kOffsetY), 0.52f);
  auto* swatch = dynamic_cast<CCoWidget*>(pane->FindControl(se::kSwatch)->GetWidget());
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(ColourOf(swatch), 0x80123456u) << "the swatch shows the colour as it came";

  // The radius to the end of its slider, the offsets to theirs; the preview
  // follows.
  Slide(pane, se::kRadius, 1.0f);
  Slide(pane, se::kOffsetX, 0.0f);
  Slide(pane, se::kOffsetY, 0.75f);
  Slide(pane, se::kOpacity, 0.4f);
  auto* preview = pane->GetContentWidget()->FindById(se::kPreview);
  ASSERT_NE(preview, nullptr);
  auto* shadow = dynamic_cast<CWidgetEffectShadow*>(preview->GetEffect0(0));
  ASSERT_NE(shadow, nullptr);
  EXPECT_FLOAT_EQ(shadow->GetRadius(), 50.0f);
  EXPECT_EQ(shadow->GetOffsetX(), -50);
  EXPECT_EQ(shadow->GetOffsetY(), 25);
  EXPECT_EQ(shadow->GetOpacity(), 102);

  // A colour from the precise colour pane arrives opaque; one from a
  // floating picker counts only when it names the editor.
  ColourRecord chosen;
  SetColourFromARGB(chosen, 0x20FF8000u);
  const int64_t colour_param = ParamFromPointer(&chosen);
  (void)pane->HandleMessage(se::kFloatingColour, &requester_, ParamLow(colour_param), ParamHigh(colour_param), 1);
  EXPECT_EQ(pane->GetSettings()->colour, 0x80123456u);
  (void)pane->HandleMessage(se::kPreciseColour, &requester_, ParamLow(colour_param), ParamHigh(colour_param), 1);
  EXPECT_EQ(pane->GetSettings()->colour, 0xFFFF8000u);
  EXPECT_EQ(ColourOf(swatch), 0xFFFF8000u);
  EXPECT_EQ(mine.radius, 4.0f) << "the caller's record is never written";

  ASSERT_EQ(pane->EndWithResult(kPaneResultOK), kResultSuccess);
  EXPECT_EQ(requester_.answers, 1);
  ShadowSettings kept;
  const int64_t param = ParamFromPointer(&kept);
  (void)requester_.tool.HandleMessage(sticker_gun_msg::kShadowSettings, nullptr, ParamLow(param), ParamHigh(param), 0);
  EXPECT_EQ(kept.on, 0) << "the switch comes through as it was";
  EXPECT_FLOAT_EQ(kept.radius, 30.0f) << "the spray's own range";
  EXPECT_EQ(kept.offsetX, -50);
  EXPECT_EQ(kept.offsetY, 25);
  EXPECT_FLOAT_EQ(kept.opacity, 0.4f);
  EXPECT_EQ(kept.colour, 0xFFFF8000u);
}

TEST_F(ShadowEditPaneTest, CancelSendsNothingAndASetupWithoutSettingsIsRefused) {
  ShadowSettings mine;
  CTN3ShadowEditPane* pane = Open(mine);
  ASSERT_NE(pane, nullptr);
  Slide(pane, se::kRadius, 0.9f);
  ASSERT_EQ(pane->EndWithResult(kPaneResultCancel), kResultSuccess);
  EXPECT_EQ(requester_.answers, 0);
  ui_.FlushClosedPanes();

  CTN3ShadowEditPane bare;
  CTN3ShadowEditSetup empty;
  const int64_t param = ParamFromPointer(&empty);
  EXPECT_EQ(bare.Setup(0, 0, ParamLow(param), ParamHigh(param)), kResultBadParameter);
  EXPECT_EQ(bare.Setup(0, 0, 0, 0), kResultBadParameter);
  EXPECT_EQ(bare.GetSettings(), nullptr);
}

}  // namespace
