// The least forms of the precise and the floating colour pickers, as the
// colour samples of the tool settings use them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/sample_controls.h"
#include "app/ui/controls/slider.h"
#include "app/ui/panes/floating_colour_picker.h"
#include "app/ui/panes/precise_colour_pane.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/colour_record.h"

namespace {

// Keeps the colour each answer carried, and who sent it.
class AnswerTarget : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) override {
    if (message != CTN3PreciseColourPane::kColourChosen && message != CTN3FloatingColourPicker::kAnswer) {
      return kResultSuccess;
    }
    if (const auto* record = PointerFromParam<const ColourRecord>(low, high)) {
      answers.push_back({message, sender, ColourToARGB(*record)});
    }
    return kResultSuccess;
  }
  struct Answer {
    uint32_t message;
    vCCmdTarget* sender;
    uint32_t colour;
  };
  std::vector<Answer> answers;
};

class ColourPickersTest : public control_test::ResourceControlTest {
 protected:
  void TearDown() override {
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  // The precise picker made and shown as its command shows it, with the
  // starting colour and the target.
  CTN3PreciseColourPane* OpenPrecise(uint32_t start, vCCmdTarget* target) {
    auto* pane = dynamic_cast<CTN3PreciseColourPane*>(ui_.CreatePane(CTN3PreciseColourPane::kPaneId, target, nullptr));
    EXPECT_NE(pane, nullptr);
    if (pane == nullptr) return nullptr;
    ColourRecord record;
    SetColourFromARGB(record, start);
    const int64_t param = ParamFromPointer(&record);
    EXPECT_EQ(pane->Show(0, 1, ParamLow(param), ParamHigh(param), target), kResultSuccess);
    return pane;
  }

  ui_test::FakeBackbone backbone_;
  AnswerTarget answers_;
};

TEST_F(ColourPickersTest, ThePreciseColoursSlidersSetTheColourThatOKHandsToItsOwner) {
  auto* pane = OpenPrecise(0xFF336699u, &answers_);
  // Red, green and blue as bytes; hue, lightness and saturation too.
  EXPECT_FLOAT_EQ(pane->GetSlider(3)->GetPosition(), 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(pane->GetSlider(5)->GetPosition(), 0x99 / 255.0f);
  // Red to the end of its slider; a position past it counts as the end.
  float value = 1.5f;
  const int64_t param = ParamFromPointer(&value);
  (void)pane->HandleMessage(control_msg::kValueChanged, pane->GetSlider(3), ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(ColourToARGB(pane->GetColour()), 0xFFFF6699u);
  EXPECT_FLOAT_EQ(pane->GetSlider(0)->GetPosition(), pane->GetColour().hue) << "the other sliders follow";
  ASSERT_EQ(pane->Dismiss(0, 1, kPaneResultOK), kResultSuccess);
  ASSERT_EQ(answers_.answers.size(), 1u);
  EXPECT_EQ(answers_.answers[0].message, CTN3PreciseColourPane::kColourChosen);
  EXPECT_EQ(answers_.answers[0].colour, 0xFFFF6699u);

  // Cancelled, it hands nothing over.
  pane = OpenPrecise(0xFF102030u, &answers_);
  ASSERT_EQ(pane->Dismiss(0, 1, kPaneResultCancel), kResultSuccess);
  EXPECT_EQ(answers_.answers.size(), 1u);
}

// A sample whose picker is still open when the sample goes (its tool
// changed) is not answered afterwards.
TEST_F(ColourPickersTest, APickerOfASampleThatWentAnswersNobody) {
  CWidget* row = AddLayout(u"PropertySample", {10, 10});
  auto sample = std::make_unique<CTN5SampleControl>();
  ASSERT_EQ(sample->Attach(row, &target_, 0, 0, 9700), kResultSuccess);
  CTN5Pane* pane = ui_.CreatePane(CTN3PreciseColourPane::kPaneId, sample.get(), nullptr);
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->Show(0, 1, 0, 0, sample.get()), kResultSuccess);
  sample.reset();
  EXPECT_EQ(pane->GetTarget(), nullptr);
  ASSERT_EQ(pane->Dismiss(0, 1, kPaneResultOK), kResultSuccess);
  EXPECT_TRUE(backbone_.Notified(CTN3PreciseColourPane::kCurrentColour).empty()) << "nor the tools' colour";
}

TEST_F(ColourPickersTest, TheFloatingRingTakesTheHueUnderThePointerAndTheSwatchTheStartAgain) {
  auto* picker = new CTN3FloatingColourPicker();
  ASSERT_EQ(picker->Create(&answers_, nullptr, 0, 0), kResultSuccess);
  ColourRecord start;
  SetColourHLS(start, 0.9f, 0.4f, 0.6f);
  const int64_t param = ParamFromPointer(&start);
  ASSERT_EQ(picker->Setup(0, 0, ParamLow(param), ParamHigh(param)), kResultSuccess);

  // Around the ring's centre (120, 120): the gap at the bottom, hue 0 just
  // right of it, a quarter turn to the right, the top half way round.
  const struct {
    Point at;
    float hue;
  } kPoints[] = {{{120, 220}, -1.0f}, {{220, 120}, 0.1875f}, {{120, 20}, 0.5f}, {{120, 120}, -1.0f}};
  for (const auto& p : kPoints) EXPECT_NEAR(picker->HueAt(p.at), p.hue, 1e-4f) << p.at.x << "," << p.at.y;

  // The pane's content holds the ring 20 pixels in from its corner.
  EXPECT_TRUE(picker->TrackPoint({240, 140}));
  EXPECT_NEAR(picker->GetColour().hue, 0.1875f, 1e-4f);
  EXPECT_NEAR(picker->GetColour().lightness, 0.4f, 1e-4f);
  EXPECT_NEAR(picker->GetColour().saturation, 0.6f, 1e-4f);
  EXPECT_TRUE(picker->TrackPoint({140, 140}));  // the starting colour's swatch
  EXPECT_NEAR(picker->GetColour().hue, 0.9f, 1e-4f);

  // Let go: the target hears the colour, itself the sender.
  EXPECT_FALSE(picker->TrackPoint({140, 240})) << "the gap changes nothing";
  EXPECT_TRUE(picker->TrackPoint({140, 40}));
  ASSERT_EQ(picker->OnDismissed(0), kResultSuccess);
  ASSERT_EQ(answers_.answers.size(), 1u);
  EXPECT_EQ(answers_.answers[0].message, CTN3FloatingColourPicker::kAnswer);
  EXPECT_EQ(answers_.answers[0].sender, &answers_);
  ColourRecord expected = start;
  SetColourHLS(expected, 0.5f, 0.4f, 0.6f);
  EXPECT_EQ(answers_.answers[0].colour, ColourToARGB(expected));
  picker->destroy(1);
}

// The diamond (150 pixels square, 65 in from the content's corner): its
// corners give lightness and saturation 0 and 1; beyond its upper and lower
// edges it follows the nearest edge for 3 pixels, then nothing changes.
TEST_F(ColourPickersTest, TheFloatingDiamondsCornersGiveTheEndsOfLightnessAndSaturation) {
  auto* picker = new CTN3FloatingColourPicker();
  ASSERT_EQ(picker->Create(&answers_, nullptr, 0, 0), kResultSuccess);
  ColourRecord start;
  SetColourHLS(start, 0.3f, 0.4f, 0.6f);
  const int64_t param = ParamFromPointer(&start);
  ASSERT_EQ(picker->Setup(0, 0, ParamLow(param), ParamHigh(param)), kResultSuccess);
  ASSERT_NE(picker->GetDiamond(), nullptr);
  const struct {
    Point at;
    float lightness, saturation;
  } kPoints[] = {{{66, 139}, 0.0f, -1.0f},  {{213, 139}, 1.0f, -1.0f}, {{140, 66}, 0.5f, 1.0f},
                 {{140, 213}, 0.5f, 0.0f}, {{120, 139}, 0.366f, 0.5f},  {{100, 174}, 0.23f, 0.0f}};
  for (const auto& p : kPoints) {
    SCOPED_TRACE(testing::Message() << p.at.x << "," << p.at.y);
    EXPECT_TRUE(picker->TrackPoint(p.at));
    EXPECT_NEAR(picker->GetColour().lightness, p.lightness, 0.02f);
    if (p.saturation >= 0.0f) {
      EXPECT_NEAR(picker->GetColour().saturation, p.saturation, 0.02f);
    }
    EXPECT_NEAR(picker->GetColour().hue, 0.3f, 1e-5f) << "the hue kept";
  }
  // A corner's grey whatever the saturation; far below, nothing changes.
  EXPECT_TRUE(picker->TrackPoint({66, 139}));
  EXPECT_EQ(ColourToARGB(picker->GetColour()) & 0xFFFFFFu, 0u);
  EXPECT_FALSE(picker->TrackPoint({100, 200}));
  EXPECT_EQ(ColourToARGB(picker->GetColour()) & 0xFFFFFFu, 0u);

  // The marker follows the colour; the pointer sits on the ring at the hue.
  EXPECT_TRUE(picker->TrackPoint({213, 139}));
  const Rect marker = picker->GetMarker()->GetFrame();
  EXPECT_NEAR((marker.left + marker.right) / 2, 213, 2);
  EXPECT_TRUE(picker->TrackPoint({140, 40}));  // the top of the ring: hue 0.5
  const Rect pointer = picker->GetPointer()->GetFrame();
  EXPECT_NEAR((pointer.left + pointer.right) / 2, 140, 1);
  EXPECT_NEAR((pointer.top + pointer.bottom) / 2, 140 - 117, 1);
  picker->destroy(1);
}

// The diamond's side corners have no height: the division there is guarded.
TEST(FloatingDiamondColours, TheSideCornersColumnsAreDrawnWithoutDividingByZero) {
  uint32_t pixels[9 * 9];
  for (uint32_t& p : pixels) p = 0xFF000000u;
  floating_picker::DrawDiamondColours(pixels, 9, 9, 9, 0.0f);  // e = 2.5: the side columns lie past it
  float l = 0.0f;
  float s = 0.0f;
  floating_picker::DiamondValuesAt(0, 4, 9, 9, 2.5f, &l, &s);
  EXPECT_EQ(l, 0.0f);
  EXPECT_TRUE(s == s) << "a number";
  EXPECT_EQ(pixels[4 * 9] & 0xFFFFFFu, 0u) << "black on the left";
  EXPECT_EQ(pixels[4 * 9 + 8] & 0xFFFFFFu, 0xFFFFFFu) << "white on the right";
}

}  // namespace
