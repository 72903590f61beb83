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

  picker->TrackPoint({220, 120});
  EXPECT_NEAR(picker->GetColour().hue, 0.1875f, 1e-4f);
  EXPECT_NEAR(picker->GetColour().lightness, 0.4f, 1e-4f);
  EXPECT_NEAR(picker->GetColour().saturation, 0.6f, 1e-4f);
  picker->TrackPoint({120, 120});  // the starting colour's swatch
  EXPECT_NEAR(picker->GetColour().hue, 0.9f, 1e-4f);

  // Let go: the target hears the colour, itself the sender.
  picker->TrackPoint({120, 20});
  ASSERT_EQ(picker->OnDismissed(0), kResultSuccess);
  ASSERT_EQ(answers_.answers.size(), 1u);
  EXPECT_EQ(answers_.answers[0].message, CTN3FloatingColourPicker::kAnswer);
  EXPECT_EQ(answers_.answers[0].sender, &answers_);
  ColourRecord expected = start;
  SetColourHLS(expected, 0.5f, 0.4f, 0.6f);
  EXPECT_EQ(answers_.answers[0].colour, ColourToARGB(expected));
  picker->destroy(1);
}

}  // namespace
