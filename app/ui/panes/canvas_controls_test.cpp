/*
 * Drives the canvas controls pane in its modal and modeless modes and checks what comes of a
 * control's change. Modal builds a pane that edits a private preset and answers to owner_;
 * Modeless opens one through the UI manager against backbone_, which plays the front painting.
 * Change then calls OnValueChanged directly, as a control's report would, and the tests read the
 * outcome from the private preset, the papers handed to the owner, the backbone's records or the
 * widgets. TearDown disposes of whichever pane a test left behind.
 */
#include "app/ui/panes/canvas_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/cells/transform_records.h"
#include "app/layers/layer_services.h"
#include "app/ui/canvas_preset.h"
#include "app/ui/command_test_support.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/slider.h"
#include "app/ui/panes/canvas_pane_test_support.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/colour_record.h"
#include "framework/ui/co_widget.h"

namespace {


// The owner a modal pane hands its edited preset to.
class PresetOwner : public vCCmdTarget {
 public:
  // Keeps the paper by value, so a test can read it after the pane has changed or freed its
  // preset. A null preset adds a default paper and a 1 in handed_null, which keeps the two vectors
  // in step, index by index.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    if (message != canvas_controls::kPresetEdited) return kResultSuccess;
    const auto* preset = PointerFromParam<const CTN3CanvasPreset>(low, high);
    handed.push_back(preset != nullptr ? *const_cast<CTN3CanvasPreset*>(preset)->GetPaper() : PaperSettings{});
    handed_null.push_back(preset == nullptr ? 1 : 0);
    return kResultSuccess;
  }
  std::vector<PaperSettings> handed;
  std::vector<int32_t> handed_null;
};

// backbone_ is declared ahead of delegate_ and owner_, so it is destroyed after them. modal_ is a
// bare pointer that TearDown has to release.
class CanvasControlsTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ui_.SetDelegate(&delegate_);
  }
  // The panes go first, while the delegate and the base fixture are still in place. A modal pane
  // is taken down by hand because it was made with deleteWhenClosed off; a modeless one is looked
  // up by its id, dismissed and then flushed from the closed panes. A test that opened neither
  // passes straight through.
  void TearDown() override {
    if (modal_ != nullptr) {
      modal_->DestroyWidgets();
      modal_->destroy(1);
      modal_ = nullptr;
    }
    if (CTN5Pane* pane = ui_.GetPane(canvas_controls::kPaneId)) (void)pane->Dismiss(0, 1, 0);
    ui_.FlushClosedPanes();
    ui_.SetDelegate(nullptr);
    ResourceControlTest::TearDown();
  }

  // The pane as the new-painting dialog makes it, editing a copy of the
  // preset.
  CTN4CanvasControls* Modal(const CTN3CanvasPreset& preset) {
    modal_ = new CTN4CanvasControls();
    // The flag has to be up before SetPreset, which takes a preset in modal mode only.
    modal_->modal = 1;
    // Keeps the pane alive after Dismiss, so a test can close it with OK and show the same object
    // again.
    modal_->deleteWhenClosed = 0;
    modal_->panelStateId = -1;
    EXPECT_EQ(modal_->Create(&owner_, nullptr, 0, 0), kResultSuccess);
    EXPECT_EQ(modal_->SetPreset(&preset), kResultSuccess);
    EXPECT_EQ(modal_->Show(0, 1, 0, 0, &owner_), kResultSuccess);
    return modal_;
  }
  // The pane opened by itself, on the front canvas.
  CTN4CanvasControls* Modeless() {
    (void)ui_.OpenPane(canvas_controls::kPaneId, 0, 0, nullptr, 0, nullptr);
    // Null when the pane did not open or is of another class, which is why the callers assert on
    // the result first.
    return dynamic_cast<CTN4CanvasControls*>(ui_.GetPane(canvas_controls::kPaneId));
  }
  // A control's report of its new position.
  static void Change(CTN4CanvasControls* pane, int32_t id, float position, int32_t final) {
    CTN3Control* control = pane->FindControl(id);
    // A fatal assertion returns from this helper only: the test is marked as failed but runs on
    // after the call.
    ASSERT_NE(control, nullptr) << id;
    (void)pane->OnValueChanged(control, position, final);
  }
  static float PositionOf(CTN4CanvasControls* pane, int32_t id) {
    const auto* slider = dynamic_cast<const CTN4Slider*>(pane->FindControl(id));
    // A missing slider gives -1, outside the 0..1 a position can take, so the comparison fails
    // instead of passing by chance.
    return slider != nullptr ? slider->GetPosition() : -1.0f;
  }

  canvas_pane_test::PaintingBackbone backbone_;
  ui_test::KeepingDelegate delegate_;
  PresetOwner owner_;
  CTN4CanvasControls* modal_ = nullptr;
};

// Goes both ways between a slider's position p and the stored value. A scale slider shows the
// factor 0.5 + 3.5p, which the inverse curve turns into the stored 0..1: p = 1/7 gives a factor of
// 1, stored as 0.5.
TEST_F(CanvasControlsTest, PositionsMapToThePaperAndBack) {
  CTN3CanvasPreset preset;
  CTN4CanvasControls* pane = Modal(preset);
  ASSERT_NE(pane->GetPrivatePreset(), nullptr);
  // The default paper shows as a factor of 1 for its scale, the depth 0.5
  // three quarters along, the opacity whole.
  EXPECT_NEAR(PositionOf(pane, canvas_controls::kGrainScale), (1.0f - 0.5f) / 3.5f, 1e-5f);
  // A depth d sits at (d + 1) / 2, so 0.5 gives 0.75.
  EXPECT_NEAR(PositionOf(pane, canvas_controls::kGrainDepth), 0.75f, 1e-6f);
  EXPECT_FLOAT_EQ(PositionOf(pane, canvas_controls::kOpacity), 1.0f);

  // Both pointers are taken once and read after each change, so the test also relies on the pane
  // editing its preset in place.
  const PaperSettings* paper = pane->GetPrivatePreset()->GetPaper();
  const SurfaceSettings* surface = pane->GetPrivatePreset()->GetSurface();
  struct Case {
    int32_t control;
    float position;
    float expected;
  };
  // The cases run in order on one pane with no reset between them. The last grain scale case
  // leaves the scale at 1, which the checks after the loop depend on. For the others, opacity 0.25
  // gives 63.75, rounded to 64, and depth 0.25 gives 2 * 0.25 - 1 = -0.5.
  const Case cases[] = {
      {canvas_controls::kOpacity, 0.5f, 128.0f},  // 127.5 rounds to the even 128
      {canvas_controls::kOpacity, 0.25f, 64.0f},
      {canvas_controls::kOpacity, 0.0f, 0.0f},
      {canvas_controls::kReflect, 0.3f, 0.3f},
      {canvas_controls::kGrainScale, 0.0f, 0.0f},  // a factor of 0.5
      {canvas_controls::kGrainScale, (1.0f - 0.5f) / 3.5f, 0.5f},
      {canvas_controls::kGrainScale, (2.0f - 0.5f) / 3.5f, InverseQuadraticScaleCurve(2.0f)},
      {canvas_controls::kGrainScale, 1.0f, 1.0f},  // a factor of 4
      {canvas_controls::kGrainDepth, 0.25f, -0.5f},
      {canvas_controls::kGrainDepth, 1.0f, 1.0f},
      {canvas_controls::kPatternOpacity, 0.4f, 0.4f},
      {canvas_controls::kPatternScale, (3.0f - 0.5f) / 3.5f, InverseQuadraticScaleCurve(3.0f)},
      {canvas_controls::kLighting, 0.0f, 0.0f},
      {canvas_controls::kLighting, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.control) + " at " + std::to_string(c.position));
    Change(pane, c.control, c.position, 1);
    float stored = 0.0f;
    switch (c.control) {
      case canvas_controls::kOpacity: stored = static_cast<float>(paper->opacity); break;
      case canvas_controls::kReflect: stored = paper->reflect; break;
      case canvas_controls::kGrainScale: stored = paper->scale; break;
      case canvas_controls::kGrainDepth: stored = paper->depth; break;
      case canvas_controls::kPatternOpacity: stored = surface->opacity; break;
      case canvas_controls::kPatternScale: stored = surface->scale; break;
      // The lighting switch is the one control left for the default branch; its 0 or 1 lands in
      // canvasFlag.
      default: stored = static_cast<float>(paper->canvasFlag); break;
    }
    EXPECT_NEAR(stored, c.expected, 1e-5f);
  }
  // The scale's stored value shows again as its factor.
  pane->SyncControls(-1, 0);
  EXPECT_NEAR(QuadraticScaleCurve(paper->scale), 4.0f, 1e-5f);
  EXPECT_NEAR(PositionOf(pane, canvas_controls::kGrainScale), 1.0f, 1e-5f);
}

TEST_F(CanvasControlsTest, AModalPaneChangesNothingOfThePaintingAndHandsItsPresetBackOnOK) {
  CTN3CanvasPreset preset;
  preset.GetPaper()->colour = 0xFF808080u;
  CTN4CanvasControls* pane = Modal(preset);
  Change(pane, canvas_controls::kOpacity, 0.5f, 1);
  Change(pane, canvas_controls::kGrainDepth, 0.0f, 1);
  Change(pane, canvas_controls::kPatternScale, 1.0f, 1);
  Change(pane, canvas_controls::kPatternOpacity, 0.5f, 1);
  ColourRecord colour;
  // The alpha here is 0 on purpose: the paper handed back must still be opaque.
  SetColourFromARGB(colour, 0x00112233u);
  (void)pane->HandleMessage(canvas_controls::kColourChosen, nullptr, ParamLow(ParamFromPointer(&colour)),
                            ParamHigh(ParamFromPointer(&colour)), 1);
  // Told counts only messages sent with the set flag, so the pane may still ask the backbone for
  // values without failing here.
  for (uint32_t message : {canvas_controls::kPaperSettings, canvas_controls::kPatternScaleSet, canvas_controls::kPatternOpacitySet, canvas_controls::kPresetNameCleared, canvas_controls::kPatternChanged}) {
    EXPECT_FALSE(backbone_.Told(message)) << std::hex << message;
  }
  EXPECT_EQ(preset.GetPaper()->opacity, 255) << "the preset handed in is not the one edited";

  (void)pane->Dismiss(0, 1, kPaneResultOK);
  // Stops the test when nothing was handed over, since the next lines index the first entry.
  ASSERT_EQ(owner_.handed.size(), 1u);
  EXPECT_EQ(owner_.handed_null[0], 0);
  EXPECT_EQ(owner_.handed[0].opacity, 128);
  // Position 0 is the far end of the depth slider: 2 * 0 - 1 = -1.
  EXPECT_FLOAT_EQ(owner_.handed[0].depth, -1.0f);
  EXPECT_EQ(owner_.handed[0].colour, 0xFF112233u) << "the colour's alpha is forced";
  // Cancelled, it hands nothing.
  (void)pane->Show(0, 1, 0, 0, &owner_);
  (void)pane->Dismiss(0, 1, kPaneResultCancel);
  EXPECT_EQ(owner_.handed.size(), 1u);
}

TEST_F(CanvasControlsTest, ADragReachesTheCanvasOnlyAtItsEndUnlessShiftIsHeld) {
  CTN4CanvasControls* pane = Modeless();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetPrivatePreset(), nullptr);
  // Puts a preset's name on the paper the backbone answers with, so that a pane reading the canvas
  // afresh has a name to clear.
  backbone_.paper.name = u"C:\\Presets\\Linen.cpr";

  Change(pane, canvas_controls::kOpacity, 0.5f, 0);
  EXPECT_TRUE(backbone_.applied_papers.empty()) << "a step of a drag shows in the preview only";
  // Shift is held for this one step only. The next change is sent as final, so it reaches the
  // canvas without the key.
  app_.shift = true;
  Change(pane, canvas_controls::kOpacity, 0.5f, 0);
  app_.shift = false;
  ASSERT_EQ(backbone_.applied_papers.size(), 1u);
  Change(pane, canvas_controls::kReflect, 0.75f, 1);
  ASSERT_EQ(backbone_.applied_papers.size(), 2u);
  EXPECT_EQ(backbone_.applied_papers[0].opacity, 128);
  EXPECT_FLOAT_EQ(backbone_.applied_papers[1].reflect, 0.75f);
  // A 0 means the paper came without a surface pointer.
  EXPECT_EQ(backbone_.applied_with_surface, (std::vector<int32_t>{0, 0})) << "the pattern stays as it is";
  EXPECT_TRUE(backbone_.applied_papers[1].name.IsEmpty()) << "the canvas follows no named preset any more";
  EXPECT_TRUE(backbone_.Told(canvas_controls::kPresetNameCleared));

  // The pattern's values travel as floats in messages of their own, not with the paper. They
  // follow the same rule for drags, and the pattern's opacity stays 0..1 where the paper's becomes
  // 0..255.
  Change(pane, canvas_controls::kPatternScale, 1.0f, 0);
  EXPECT_TRUE(backbone_.pattern_values.empty());
  Change(pane, canvas_controls::kPatternScale, 1.0f, 1);
  Change(pane, canvas_controls::kPatternOpacity, 0.25f, 1);
  ASSERT_EQ(backbone_.pattern_values.size(), 2u);
  EXPECT_EQ(backbone_.pattern_values[0].first, canvas_controls::kPatternScaleSet);
  EXPECT_FLOAT_EQ(backbone_.pattern_values[0].second, 1.0f);
  EXPECT_EQ(backbone_.pattern_values[1].first, canvas_controls::kPatternOpacitySet);
  EXPECT_FLOAT_EQ(backbone_.pattern_values[1].second, 0.25f);
}

// The sender of a picker's reply is the target the colour is meant for, so the pane has to compare
// it with itself before it applies anything. The alpha of 0x80 comes out as 0xFF.
TEST_F(CanvasControlsTest, AColourReplyCountsOnlyForThePaneItNames) {
  CTN4CanvasControls* pane = Modeless();
  ASSERT_NE(pane, nullptr);
  ColourRecord colour;
  SetColourFromARGB(colour, 0x80ABCDEFu);
  const int64_t param = ParamFromPointer(&colour);
  vCCmdTarget other;
  (void)pane->HandleMessage(canvas_controls::kColourFromPicker, &other, ParamLow(param), ParamHigh(param), 1);
  EXPECT_TRUE(backbone_.applied_papers.empty()) << "the reply of another pane's picker";
  (void)pane->HandleMessage(canvas_controls::kColourFromPicker, pane, ParamLow(param), ParamHigh(param), 1);
  ASSERT_EQ(backbone_.applied_papers.size(), 1u);
  EXPECT_EQ(backbone_.applied_papers[0].colour, 0xFFABCDEFu);
}

TEST_F(CanvasControlsTest, TheTabsShowOneSectionAndThePaneFollowsItsHeight) {
  CTN3CanvasPreset preset;
  CTN4CanvasControls* pane = Modal(preset);
  CWidget* content = pane->GetContentWidget();
  CWidget* grain = content->FindById(canvas_controls::kGrainSection);
  CWidget* pattern = content->FindById(canvas_controls::kPatternSection);
  EXPECT_EQ(pane->GetSection(), canvas_controls::kGrainSection);
  EXPECT_TRUE(grain->IsVisible());
  EXPECT_FALSE(pattern->IsVisible());
  // The tabs report their choice as a position: 1 picks the pattern section, in place of the grain
  // section shown at first.
  Change(pane, canvas_controls::kTabs, 1.0f, 1);
  EXPECT_EQ(pane->GetSection(), canvas_controls::kPatternSection);
  EXPECT_FALSE(grain->IsVisible());
  EXPECT_TRUE(pattern->IsVisible());
  // The content ends where the visible section ends, so its height is that section's top plus the
  // section's own height.
  EXPECT_EQ(content->GetHeight(), pattern->GetPosition().y + pattern->GetHeight());
  const int32_t height = content->GetHeight();
  pane->SelectSection(canvas_controls::kPatternSection, 1);
  EXPECT_EQ(content->GetHeight(), height) << "the section shown already changes nothing";
}

}  // namespace
