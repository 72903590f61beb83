/*
 * Opens the layer effects pane on a real effect manager and checks both sides: what the controls
 * show and what the manager holds. Messages go in through the pane's HandleMessage, as clicks,
 * value changes, presses and colour answers. What the pane sends out passes through the fake
 * backbone, which notes changes and hands effect messages to the manager, while the commands it
 * runs are caught by a recording UI manager. The manager belongs to the fixture and outlives a
 * pane, so a test can open a second pane on what the first one left.
 */
#include "app/ui/panes/layer_effects_pane.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/layers/layer_effect_manager.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/colour_record.h"
#include "framework/core/path.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/fill_effects.h"
#include "platform/testing/temp_folder.h"

namespace {

using Pane = CTN5LayerEffectsPane;

// A change the pane sent to the layer: the message and the record's value.
struct EffectChange {
  uint32_t message;
  int32_t layer;
  // Both this and the float below are taken from the record's one value; the message decides which
  // reading means something.
  int32_t word;
  float value;
};

// The commands the pane runs, with the colour record they carry.
class EffectsUIManager : public control_test::RecordingUIManager {
 public:
  ResultCode RunToolCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget*) override {
    // The two halves are joined back into the record's address. The record is copied below, so a
    // test can read the colour after the call has returned.
    const auto* record = PointerFromParam<const ColourRecord>(low, high);
    ran.push_back(id);
    // A command without a record adds to ran alone, so the two lists share indexes only while each
    // command carries a colour.
    if (record != nullptr) colours.push_back(*record);
    return kResultSuccess;
  }
  std::vector<CommandId> ran;
  std::vector<ColourRecord> colours;
};

// The pane over a real effect manager, which the backbone hands every effect
// message as the layer manager would; the global angle is the canvas's.
class LayerEffectsPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // Must follow the base set-up and come before a pane opens, so that the pane's commands reach
    // the recorder.
    SetAppUIManager(&effects_ui_);
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      auto* record = reinterpret_cast<LayerEffectMessageParam*>(param);
      // Relies on the effect message ids lying in one run from begin-edit to global angle. Others,
      // and messages without a record, are answered with success and leave the manager alone.
      if (record == nullptr || message < kMessageEffectBeginEdit || message > kMessageGlobalAngle) return kResultSuccess;
      // Queries are not noted, so a growing list means the pane tried to change something. The
      // entry is made before the manager handles the message and does not prove that it was
      // accepted.
      if (set != 0) changes.push_back({message, record->layerIndex, record->value.i, record->value.f});
      // The global angle is kept by the fixture, not the manager, so it is answered here: a query
      // fills the caller's record, a change replaces the stored angle.
      if (message == kMessageGlobalAngle) {
        if (set == 0) record->value.f = global_angle_;
        if (set != 0) global_angle_ = record->value.f;
        return kResultSuccess;
      }
      return effects_.HandleMessage(message, nullptr, ParamLow(param), ParamHigh(param), set);
    };
  }
  void TearDown() override {
    // The pane goes first, while the UI manager and backbone it talks to are still in place.
    pane_.reset();
    // The base fixture gets its own manager back before its teardown, and the application keeps no
    // pointer to effects_ui_.
    SetAppUIManager(&ui_);
    ResourceControlTest::TearDown();
  }
  Pane* Open(int32_t layer = 3) {
    pane_ = std::make_unique<Pane>();
    EXPECT_EQ(pane_->Create(&effects_ui_, nullptr, 0, 0), kResultSuccess);
    // The layer travels as the set-up value, which is how Setup learns whose edit to begin.
    EXPECT_EQ(pane_->Show(0, 1, layer, 0, nullptr), kResultSuccess);
    return pane_.get();
  }
  // Asks with create 0, so looking for the panel cannot make one and upset the panel counts the
  // tests check.
  CWidget* Panel() const { return pane_->FindEffectPanel(pane_->GetCurrentEffect(), 0); }
  // The search is limited to the shown panel because row ids repeat: the drop shadow and the inner
  // shadow both have an angle row.
  CTN3Control* Control(int32_t id) const { return pane_->FindPanelControl(id, Panel()); }
  void Value(int32_t id, float value) {
    const int64_t param = ParamFromPointer(&value);
    // A failed assertion here leaves only this helper; the calling test runs on. The helper sends
    // the message without moving the control, so a position read afterwards is what the pane or
    // the layer's values gave it.
    ASSERT_NE(Control(id), nullptr) << id;
    (void)pane_->HandleMessage(pane_msg::kValueChanged, Control(id), ParamLow(param), ParamHigh(param), 1);
  }
  void Click(CTN3Control* control) {
    Point at;
    const int64_t param = ParamFromPointer(&at);
    (void)pane_->HandleMessage(pane_msg::kControlClicked, control, ParamLow(param), ParamHigh(param), 1);
  }
  // The id must name a slider row of the shown panel, since the cast is not checked.
  float Position(int32_t id) const { return dynamic_cast<CTN4Slider*>(Control(id))->GetPosition(); }
  // The entry the list shows, by its string id.
  int32_t ListValue(int32_t id) const {
    auto* list = dynamic_cast<CTN3PopupListControl*>(Control(id));
    return list->GetTextList()->GetValue(list->GetCurrentIndex());
  }
  // Gives the place in the list, which is what a value change carries, not the entry's value; -1
  // when the entry is missing. The comparison is unsigned because the string ids have their top
  // bit set.
  int32_t IndexOfValue(int32_t id, uint32_t value) const {
    CTextList* entries = dynamic_cast<CTN3PopupListControl*>(Control(id))->GetTextList();
    for (int32_t i = 0; i < entries->GetCount(); ++i) {
      if (static_cast<uint32_t>(entries->GetValue(i)) == value) return i;
    }
    return -1;
  }
  uint32_t SwatchColour(int32_t id) const {
    // Starts as 0, so a colour that was not filled in cannot pass for one of the opaque colours
    // expected.
    uint32_t colour = 0;
    dynamic_cast<CCoWidget*>(Control(id)->GetWidget()->GetChild(0))->GetColour(&colour);
    return colour;
  }
  // The row of a swatch: what dims with its effect.
  uint32_t SwatchOpacity(int32_t id) const { return Control(id)->GetWidget()->GetParent()->GetOpacity(); }

  EffectsUIManager effects_ui_;
  ui_test::FakeBackbone backbone_;
  ui_test::AppStrings strings_{{{0xB2D0618Au, u"Outer Glow"}}};
  // Holds the settings across panes: what an OK kept is the starting point of the next Open.
  CLayerEffectManager effects_;
  // Differs from the drop shadow's own 0.375, so the angle slider's position tells which of the
  // two is shown.
  float global_angle_ = 0.25f;
  std::vector<EffectChange> changes;
  // Declared last and so destroyed first, before the members it uses.
  std::unique_ptr<Pane> pane_;
};

TEST(LayerEffectsPaneValues, SlidersMapTheirSettingsBothWays) {
  struct Case {
    int32_t control;
    float position;
    float value;
  };
  // Sizes round to whole units: 0.375 gives 37.5 and is stored as 38, while 0.004 gives 0.4 and
  // becomes 0. Depths take position * 2 - 1, so 0.25 gives -0.5. Opacity and angle pass unchanged.
  const Case cases[] = {
      {Pane::kSizeId, 0.375f, 38.0f},        {Pane::kDistanceId, 0.004f, 0.0f},
      {Pane::kBevelExtraId, 1.0f, 100.0f},   {Pane::kBevelDepthId, 0.25f, -0.5f},
      {Pane::kBevelDepthId, 1.0f, 1.0f},     {Pane::kTextureDepthId, 0.0f, -1.0f},
      {Pane::kOpacityId, 0.3f, 0.3f},        {Pane::kAngleId, 0.625f, 0.625f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Pane::PositionToEffectValue(c.control, c.position), c.value) << c.control << " at " << c.position;
  }
  // A stored size of 38 shows at 0.38; a depth of 1 at the end of its track.
  EXPECT_FLOAT_EQ(Pane::EffectValueToPosition(Pane::kSizeId, 38.0f), 0.38f);
  EXPECT_FLOAT_EQ(Pane::EffectValueToPosition(Pane::kBevelDepthId, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(Pane::EffectValueToPosition(Pane::kTextureDepthId, -0.5f), 0.25f);
}

TEST_F(LayerEffectsPaneTest, OpensOnTheLayerWithItsEffectsAndTheDropShadowPanel) {
  (void)effects_.SetEnabled(kEffectOuterGlow, 1);
  (void)effects_.SetSize(kEffectDropShadow, 38);
  // The glow and the size were set beforehand because the controls take their values when the
  // panel is shown.
  Open(3);
  ASSERT_FALSE(changes.empty());
  // The begin must be the first change sent; a setting changed ahead of it would lie outside the
  // edit that cancel puts back.
  EXPECT_EQ(changes.front().message, kMessageEffectBeginEdit);
  EXPECT_EQ(changes.front().layer, 3);
  for (int32_t e = 0; e < Pane::kEffectCount; ++e) ASSERT_NE(pane_->GetTabButton(e), nullptr) << e;
  // The glow's switch is lit, the drop shadow's not; the first tab is chosen.
  EXPECT_EQ(pane_->GetTabSwitch(kEffectOuterGlow)->GetHighlightState(), kHighlightForcedOn);
  EXPECT_EQ(pane_->GetTabSwitch(kEffectDropShadow)->GetHighlightState(), kHighlightFollowsHover);
  EXPECT_EQ(pane_->GetTabButton(0)->GetHighlightState(), kHighlightForcedOn);
  EXPECT_EQ(pane_->GetCurrentEffect(), 0);
  EXPECT_EQ(pane_->GetPanelCount(), 1);
  // The name is not inside the button: both lie in the tab's widget, so the search starts from the
  // button's parent.
  auto* name = dynamic_cast<CTxWidget*>(pane_->GetTabButton(2)->GetWidget()->GetParent()->FindById(Pane::kTabNameId));
  vCString text;
  name->GetText(text);
  EXPECT_EQ(std::u16string(text.c_str()), u"Outer Glow");

  // The panel shows the layer's values.
  EXPECT_FLOAT_EQ(Position(Pane::kOpacityId), 0.75f);
  EXPECT_FLOAT_EQ(Position(Pane::kSizeId), 0.38f);
  EXPECT_FLOAT_EQ(Position(Pane::kDistanceId), 0.05f);
  EXPECT_EQ(dynamic_cast<CTN4ToggleControl*>(Control(Pane::kEnabledId))->GetState(), 0);
  EXPECT_EQ(ListValue(Pane::kBlendModeId), static_cast<int32_t>(kLayerBlendModeNameIds[7]));
  // The drop shadow keeps an angle of its own; the inner shadow follows the
  // global light.
  EXPECT_FLOAT_EQ(Position(Pane::kAngleId), 0.375f);

  Click(pane_->GetTabButton(kEffectInnerShadow));
  EXPECT_FLOAT_EQ(Position(Pane::kAngleId), 0.25f);

  // A click on a tab makes its panel once; the first stays.
  Click(pane_->GetTabButton(kEffectBevel));
  EXPECT_EQ(pane_->GetCurrentEffect(), kEffectBevel);
  // Drop shadow, inner shadow and bevel have been chosen by now; the two glows have no panel yet.
  EXPECT_EQ(pane_->GetPanelCount(), 3);
  EXPECT_EQ(pane_->FindEffectPanel(0, 0)->IsVisible(), 0);
  EXPECT_EQ(pane_->GetTabButton(0)->GetHighlightState(), kHighlightFollowsHover);
  Click(pane_->GetTabButton(0));
  Click(pane_->GetTabButton(kEffectBevel));
  EXPECT_EQ(pane_->GetPanelCount(), 3);
}

TEST_F(LayerEffectsPaneTest, ChangesReachTheLayerAtOnceInTheSettingsUnits) {
  Open();
  Value(Pane::kSizeId, 0.375f);
  EXPECT_EQ(effects_.GetEntry(0).size, 38);
  Value(Pane::kOpacityId, 0.5f);
  EXPECT_FLOAT_EQ(effects_.GetEntry(0).opacity, 0.5f);
  // Off the global light the angle is the effect's own; on it the slider
  // shows the global light's.
  Value(Pane::kAngleId, 0.125f);
  EXPECT_FLOAT_EQ(effects_.GetEntry(0).angle, 0.125f);
  Value(Pane::kGlobalAngleId, 1.0f);
  EXPECT_EQ(effects_.GetEntry(0).useGlobalAngle, 1);
  // Nothing moved this slider from 0.125 to 0.25: switching to the global light made the pane load
  // the angle again.
  EXPECT_FLOAT_EQ(Position(Pane::kAngleId), 0.25f);

  // Blend mode 27, named out of order, is stored as 27.
  const int32_t alpha_burn = IndexOfValue(Pane::kBlendModeId, 0xB2D05EC3u);
  ASSERT_GE(alpha_burn, 0);
  // The message carries the list index as a float. The pane has to turn it into the mode through
  // the entry's name, as list order and mode numbers differ.
  Value(Pane::kBlendModeId, static_cast<float>(alpha_burn));
  EXPECT_EQ(effects_.GetEntry(0).blendMode, 27);

  // The bevel: its shape half first, the shading half behind its tab.
  Click(pane_->GetTabButton(kEffectBevel));
  CWidget* shape = Panel()->FindById(Pane::kBevelShapePanel);
  CWidget* shading = Panel()->FindById(Pane::kBevelShadingPanel);
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shading, nullptr);
  EXPECT_NE(shape->IsVisible(), 0);
  Value(Pane::kBevelDepthId, 0.25f);
  EXPECT_FLOAT_EQ(effects_.bevelDepth, -0.5f);
  Value(Pane::kBevelStyleId, 2.0f);
  EXPECT_EQ(effects_.bevelStyle, kBevelEmboss);
  Value(Pane::kBevelTabsId, 1.0f);
  EXPECT_EQ(shape->IsVisible(), 0);
  EXPECT_NE(shading->IsVisible(), 0);
  Value(Pane::kTextureDepthId, 1.0f);
  EXPECT_FLOAT_EQ(effects_.textureDepth, 1.0f);
  // Here too the index is looked up by name, and the stored result is mode 3.
  Value(Pane::kHighlightModeId, static_cast<float>(IndexOfValue(Pane::kHighlightModeId, kLayerBlendModeNameIds[3])));
  EXPECT_EQ(effects_.GetEntries().highlightMode, 3);
  // Every change went to the pane's layer.
  for (const EffectChange& change : changes) EXPECT_EQ(change.layer, 3);
}

TEST_F(LayerEffectsPaneTest, TheTabSwitchTurnsTheEffectOnAndOffAndDimsItsPanel) {
  Open();
  Click(pane_->GetTabSwitch(0));
  EXPECT_EQ(effects_.GetEntry(0).enabled, 1);
  EXPECT_EQ(dynamic_cast<CTN4ToggleControl*>(Control(Pane::kEnabledId))->GetState(), 1);
  EXPECT_EQ(pane_->GetTabSwitch(0)->GetHighlightState(), kHighlightForcedOn);
  EXPECT_NE(Control(Pane::kOpacityId)->IsActive(), 0);
  // A swatch dims through its row's opacity, 255 when on and 128 when off, so the row is checked
  // and not only the control's active state.
  EXPECT_EQ(SwatchOpacity(Pane::kColourId), 255u);

  Click(pane_->GetTabSwitch(0));
  EXPECT_EQ(effects_.GetEntry(0).enabled, 0);
  EXPECT_EQ(dynamic_cast<CTN4ToggleControl*>(Control(Pane::kEnabledId))->GetState(), 0);
  EXPECT_EQ(Control(Pane::kOpacityId)->IsActive(), 0);
  EXPECT_EQ(Control(Pane::kBlendModeId)->IsActive(), 0);
  EXPECT_EQ(SwatchOpacity(Pane::kColourId), 128u);
  EXPECT_EQ(pane_->GetTabSwitch(0)->GetHighlightState(), kHighlightFollowsHover);
  // The panel's own switch stays usable, and brings the effect back.
  EXPECT_NE(Control(Pane::kEnabledId)->IsActive(), 0);
  // The panel's switch and the tab's switch show one setting, so a change through either must
  // update the other.
  Value(Pane::kEnabledId, 1.0f);
  EXPECT_EQ(effects_.GetEntry(0).enabled, 1);
  EXPECT_EQ(SwatchOpacity(Pane::kColourId), 255u);
  EXPECT_EQ(pane_->GetTabSwitch(0)->GetHighlightState(), kHighlightForcedOn);

  // Another effect's switch leaves the panel shown alone.
  Click(pane_->GetTabSwitch(kEffectInnerGlow));
  EXPECT_EQ(effects_.GetEntry(kEffectInnerGlow).enabled, 1);
  // A tab's switch only toggles its effect: it neither chooses the tab nor makes a panel.
  EXPECT_EQ(pane_->GetCurrentEffect(), 0);
  EXPECT_EQ(pane_->GetPanelCount(), 1);
}

TEST_F(LayerEffectsPaneTest, ASwatchAsksForAColourAndTheAnswerGoesToItsEffect) {
  (void)effects_.SetColour(1, 0xFF336699u);
  Open();
  // An answer before any swatch asked stores nothing.
  ColourRecord red;
  red.red = 1.0f;
  int64_t param = ParamFromPointer(&red);
  const size_t before = changes.size();
  (void)pane_->HandleMessage(0xFF001167u, nullptr, ParamLow(param), ParamHigh(param), 1);
  // No swatch has been clicked, so the pane has no target for the answer and must drop it.
  EXPECT_EQ(changes.size(), before);

  Click(pane_->GetTabButton(1));
  Click(Control(Pane::kColourId));
  ASSERT_EQ(effects_ui_.ran.size(), 1u);
  EXPECT_EQ(effects_ui_.ran[0], 0xB2DFA1CDu);
  // The command carries the swatch's present colour, each byte as a fraction of 255: 0x99 is 153,
  // so blue is 0.6.
  EXPECT_FLOAT_EQ(effects_ui_.colours[0].blue, 0x99 / 255.0f);
  EXPECT_EQ(SwatchColour(Pane::kColourId), 0xFF336699u);
  (void)pane_->HandleMessage(0xFF001167u, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(effects_.GetEntry(1).colour, 0xFFFF0000u);
  EXPECT_EQ(effects_.GetEntry(0).colour, 0xFF000000u);
  EXPECT_EQ(SwatchColour(Pane::kColourId), 0xFFFF0000u);
  // The floating colour's answer counts only from the pane's own request.
  ColourRecord green;
  green.green = 1.0f;
  param = ParamFromPointer(&green);
  (void)pane_->HandleMessage(0xFF00111Fu, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(effects_.GetEntry(1).colour, 0xFFFF0000u);

  // The bevel's highlight swatch.
  Click(pane_->GetTabButton(kEffectBevel));
  Value(Pane::kBevelTabsId, 1.0f);
  // The click makes the highlight the new target. The same green record that was ignored with a
  // null sender now counts, because the pane itself is the sender.
  Click(Control(Pane::kHighlightColourId));
  (void)pane_->HandleMessage(0xFF00111Fu, pane_.get(), ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(effects_.GetEntries().highlightColour, 0xFF00FF00u);
}

TEST_F(LayerEffectsPaneTest, HoldingASwatchOpensTheFloatingColourAndAShortPressLeavesTheClick) {
  Open();
  CTN3Control* swatch = Control(Pane::kColourId);
  ASSERT_NE(swatch, nullptr);
  Point at;
  const int64_t param = ParamFromPointer(&at);
  // 200 ms held: the press goes on as a click.
  app_.button_down = true;
  // One count stands for 10 ms, so 20 and the later 60 fall on either side of the half-second
  // limit.
  app_.release_after = 20;
  (void)pane_->HandleMessage(pane_msg::kControlPressed, swatch, ParamLow(param), ParamHigh(param), 1);
  EXPECT_TRUE(effects_ui_.ran.empty());
  // 600 ms: the floating colour opens with the swatch's colour.
  app_.button_down = true;
  app_.release_after = 60;
  (void)pane_->HandleMessage(pane_msg::kControlPressed, swatch, ParamLow(param), ParamHigh(param), 1);
  ASSERT_EQ(effects_ui_.ran.size(), 1u);
  EXPECT_EQ(effects_ui_.ran[0], 0xB2DFA1DEu);
  EXPECT_FLOAT_EQ(effects_ui_.colours[0].red, 0.0f);
  app_.button_down = false;
  // Its answer, from the pane's own request, colours the drop shadow.
  ColourRecord blue;
  blue.blue = 1.0f;
  const int64_t colour = ParamFromPointer(&blue);
  (void)pane_->HandleMessage(0xFF00111Fu, pane_.get(), ParamLow(colour), ParamHigh(colour), 1);
  EXPECT_EQ(effects_.GetEntry(0).colour, 0xFF0000FFu);
}

TEST_F(LayerEffectsPaneTest, OkKeepsTheEditAndCancelPutsItBack) {
  Open();
  Value(Pane::kOpacityId, 0.2f);
  (void)pane_->EndWithResult(kPaneResultOK);
  ASSERT_EQ(changes.back().message, kMessageEffectEndEdit);
  // The end message's word tells the outcome: 1 keeps the edit, 0 puts it back.
  EXPECT_EQ(changes.back().word, 1);
  EXPECT_FLOAT_EQ(effects_.GetEntry(0).opacity, 0.2f);

  changes.clear();
  Open();
  Value(Pane::kOpacityId, 0.9f);
  Value(Pane::kEnabledId, 1.0f);
  (void)pane_->EndWithResult(kPaneResultCancel);
  ASSERT_EQ(changes.back().message, kMessageEffectEndEdit);
  EXPECT_EQ(changes.back().word, 0);
  // Cancel returns to where this edit began, the 0.2 kept by the first pane, not to the opacity
  // the layer had before that.
  EXPECT_FLOAT_EQ(effects_.GetEntry(0).opacity, 0.2f);
  EXPECT_EQ(effects_.GetEntry(0).enabled, 0);
  // The edit ends once, whatever closes the pane afterwards.
  pane_.reset();
  // The backbone's own record was not cleared with changes, so it holds both ends, one from OK and
  // one from cancel. Destroying the two panes added no third.
  EXPECT_EQ(backbone_.Of(kMessageEffectEndEdit).size(), 2u);
}

TEST_F(LayerEffectsPaneTest, APictureBecomesTheBevelsTextureAndAnUnreadableOneChangesNothing) {
  tintora_test::TempFolder folder("effects_pane");
  CImage picture(4, 2);
  ASSERT_NE(picture.HasPixels(), 0);
  for (int32_t y = 0; y < 2; ++y) {
    // Rows are stepped by the stored row bytes, which may be more than four pixels' worth.
    auto* row = reinterpret_cast<uint32_t*>(picture.GetPixels() + y * picture.GetStoredRowBytes());
    for (int32_t x = 0; x < 4; ++x) row[x] = x < 2 ? 0xFF000000u : 0xFFFFFFFFu;
  }
  const vCFRef png(vCString(folder.Path("grain.png").c_str()));
  ASSERT_EQ(SaveImageToFile(&png, &picture, vCString(u"PNG"), nullptr), kResultSuccess);
  const vCFRef junk(vCString(folder.Path("junk.png").c_str()));
  // The name ends in .png but the content is text, so it is the reading of the picture that fails.
  folder.Make("junk.png", "not a picture");

  Open();
  // Only the bevel takes a texture.
  EXPECT_EQ(pane_->LoadEffectTexture(&png), kResultSuccess);
  // With the drop shadow shown the call still returns success, so only the manager's missing
  // texture shows that nothing was done.
  EXPECT_EQ(effects_.texture, nullptr);
  Click(pane_->GetTabButton(kEffectBevel));
  Value(Pane::kBevelTabsId, 1.0f);
  EXPECT_EQ(pane_->LoadEffectTexture(&junk), kResultSuccess);
  EXPECT_EQ(effects_.texture, nullptr);
  EXPECT_EQ(pane_->LoadEffectTexture(&png), kResultSuccess);
  ASSERT_NE(effects_.texture, nullptr);
  EXPECT_EQ(effects_.texture->GetWidth(), 4);
  // The swatch tiles it: dark, dark, light, light, dark...
  CWidget* swatch = Control(Pane::kTextureId)->GetWidget()->FindById(Pane::kTextureSwatchId);
  const auto* effect = dynamic_cast<CWidgetEffectTexture*>(swatch->GetEffect1(0));
  ASSERT_NE(effect, nullptr);
  ASSERT_NE(effect->GetTexture(), nullptr);
  const CImage* shown = effect->GetTexture();
  // With a texture four wide, swatch column x shows texture column x mod 4, so column 4 is dark
  // again like column 0. The lowest byte is enough to tell black from white.
  const auto* row = reinterpret_cast<const uint32_t*>(shown->GetPixels());
  EXPECT_EQ(row[0] & 0xFFu, 0u);
  EXPECT_EQ(row[2] & 0xFFu, 0xFFu);
  EXPECT_EQ(row[4] & 0xFFu, 0u);
  EXPECT_EQ(pane_->LoadEffectTexture(&junk), kResultSuccess);
  // A failed load after a good one leaves the earlier texture, still 4 wide, in place.
  EXPECT_EQ(effects_.texture->GetWidth(), 4);
}

}  // namespace
