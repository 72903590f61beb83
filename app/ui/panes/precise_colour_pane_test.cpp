// The precise colour pane: its field and strip in each mode, the picks on
// them and from the screen, the mode menu, and the diamond's colours.
#include <gtest/gtest.h>

#include <cmath>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/slider.h"
#include "app/ui/panes/precise_colour_pane.h"
#include "app/ui/pods/pod_geometry.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/colour_record.h"
#include "framework/imaging/image.h"
#include "framework/ui/image_widget.h"
#include "platform/input_state.h"

namespace {

namespace pc = precise_colour;

// Steps down by GetRowBytes, a stride in bytes, and only then treats the row as 32-bit pixels. Row
// 0 is the top of the picture. The mask drops the top byte, so expected values can be written as
// plain 0xRRGGBB whatever the alpha.
uint32_t PixelOf(CImWidget* widget, int32_t x, int32_t y) {
  CImage* image = widget->GetImage();
  const auto* row = reinterpret_cast<const uint32_t*>(image->GetPixels() + static_cast<intptr_t>(y) * image->GetRowBytes());
  return row[x] & 0xFFFFFFu;
}

// Takes lightness before saturation, the order used throughout these tests: Hls(0.6, 0.3, 0.8) is
// lightness 0.3 and saturation 0.8.
ColourRecord Hls(float hue, float lightness, float saturation) {
  ColourRecord c;
  SetColourHLS(c, hue, lightness, saturation);
  return c;
}

class PreciseColourPaneTest : public control_test::ResourceControlTest {
 protected:
  // Closed panes are flushed before the base fixture is torn down, while ui_ can still be used.
  void TearDown() override {
    plat::ResetInputStateForTesting();
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  CTN3PreciseColourPane* Open(const ColourRecord& start) {
    auto* pane = dynamic_cast<CTN3PreciseColourPane*>(ui_.CreatePane(CTN3PreciseColourPane::kPaneId, nullptr, nullptr));
    // ASSERT_NE returns without a value, so it can't stand in a function that returns a pointer.
    // The failure is recorded here and the callers assert on the null.
    EXPECT_NE(pane, nullptr);
    if (pane == nullptr) return nullptr;
    ColourRecord record = start;
    // Show takes the record's address as two 32-bit halves. The record is a local, so that address
    // is good only until Open returns.
    const int64_t param = ParamFromPointer(&record);
    EXPECT_EQ(pane->Show(0, 1, ParamLow(param), ParamHigh(param), &ui_), kResultSuccess);
    return pane;
  }

  ui_test::FakeBackbone backbone_;
};

// The field's corners and the strip's ends in every mode, for a colour of
// hue 0.6: only the modes that keep a channel of it show that channel.
TEST_F(PreciseColourPaneTest, TheFieldAndTheStripShowTheirModesChannels) {
  const ColourRecord current = Hls(0.6f, 0.3f, 0.8f);
  const uint32_t hue_mid = pods::HLSToRGB(0.6f, 0.5f, 1.0f);
  // The corners run clockwise from the bottom left, (0,0), (0,1), (1,1), (1,0), with y growing
  // upwards.
  const struct {
    int32_t mode;
    uint32_t bottom_left, top_left, top_right, bottom_right;  // field
    uint32_t strip_low, strip_high;                            // strip at 0 and 1
  } kModes[] = {
      {pc::kModeHLS, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x4C4C4C, pods::HLSToRGB(0.6f, 0.3f, 1.0f)},
      {pc::kModeHSL, 0x808080, 0xFF0000, 0xFF0000, 0x808080, 0x000000, 0xFFFFFF},
      {pc::kModeLSH, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFF0000, 0xFF0000},
      {pc::kModeRGB, 0x000000, 0x00FF00, 0xFFFF00, 0xFF0000, 0x000000, 0x0000FF},
      {pc::kModeRBG, 0x000000, 0x0000FF, 0xFF00FF, 0xFF0000, 0x000000, 0x00FF00},
      {pc::kModeBGR, 0x000000, 0x00FF00, 0x00FFFF, 0x0000FF, 0x000000, 0xFF0000},
  };
  for (const auto& m : kModes) {
    SCOPED_TRACE(m.mode);
    EXPECT_EQ(pc::FieldPixel(m.mode, 0, 0, current), m.bottom_left);
    EXPECT_EQ(pc::FieldPixel(m.mode, 0, 1, current), m.top_left);
    EXPECT_EQ(pc::FieldPixel(m.mode, 1, 1, current), m.top_right);
    EXPECT_EQ(pc::FieldPixel(m.mode, 1, 0, current), m.bottom_right);
    EXPECT_EQ(pc::StripPixel(m.mode, 0, current), m.strip_low);
    EXPECT_EQ(pc::StripPixel(m.mode, 1, current), m.strip_high);
  }
  EXPECT_EQ(pc::FieldPixel(pc::kModeLSH, 0.5f, 0.5f, current), pods::HLSToRGB(0.6f, 0.5f, 0.5f)) << "the colour's own hue";
  // The hue strip is drawn at half lightness and full saturation, whatever the colour's own 0.3
  // and 0.8.
  EXPECT_EQ(pc::StripPixel(pc::kModeLSH, 0.6f, current), hue_mid);

  // The pane draws them so: in mode 2 the bottom row is a grey ramp, the
  // strip stands with hue 0 at its bottom.
  auto* pane = Open(current);
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetField(), nullptr);
  ASSERT_NE(pane->GetStrip(), nullptr);
  pane->SetMode(pc::kModeLSH);
  CImWidget* field = pane->GetField();
  const int32_t w = field->GetWidth();
  const int32_t h = field->GetHeight();
  // Image rows count downwards while FieldPixel's y counts upwards, so row h - 1 is y = 0.
  EXPECT_EQ(PixelOf(field, 0, h - 1), 0x000000u);
  EXPECT_EQ(PixelOf(field, w - 1, h - 1), 0xFFFFFFu);
  const uint32_t middle = PixelOf(field, (w - 1) / 2, h - 1);
  EXPECT_EQ(middle & 0xFF, (middle >> 16) & 0xFF) << "grey";
  // For an even width the middle column falls just short of half: at width 200 it is 99/199, about
  // 126.9 of 255. Hence the tolerance.
  EXPECT_NEAR(static_cast<int>(middle & 0xFF), 127, 2);
  CImWidget* strip = pane->GetStrip();
  EXPECT_EQ(PixelOf(strip, 0, strip->GetHeight() - 1), 0xFF0000u);
  pane->SetMode(pc::kModeRGB);
  EXPECT_EQ(PixelOf(field, w - 1, 0), 0xFFFF00u) << "red across, green up";
  EXPECT_EQ(PixelOf(strip, 0, 0), 0x0000FFu) << "blue at the top";
}

TEST_F(PreciseColourPaneTest, APickOnTheFieldOrTheStripSetsTheModesChannels) {
  const ColourRecord start = Hls(0.25f, 0.4f, 0.6f);
  auto* pane = Open(start);
  ASSERT_NE(pane, nullptr);
  CImWidget* field = pane->GetField();
  ASSERT_NE(field, nullptr);
  const int32_t w = field->GetWidth();
  const int32_t h = field->GetHeight();

  pane->SetMode(pc::kModeLSH);
  pane->PickAt(field, {w - 1, 0});  // white corner: lightness 1, saturation 1
  // White has no hue of its own, so the 0.25 checked next can only survive if the pane keeps hue,
  // lightness and saturation, not just the RGB value.
  EXPECT_FLOAT_EQ(pane->GetColour().lightness, 1.0f);
  EXPECT_FLOAT_EQ(pane->GetColour().hue, 0.25f) << "the hue kept";
  pane->PickAt(field, {-40, h + 40});  // outside: clamped to the bottom-left
  EXPECT_FLOAT_EQ(pane->GetColour().lightness, 0.0f);
  EXPECT_FLOAT_EQ(pane->GetColour().saturation, 0.0f);
  EXPECT_FLOAT_EQ(pane->GetSlider(1)->GetPosition(), 0.0f) << "the sliders follow";

  pane->SetMode(pc::kModeRGB);
  CImWidget* strip = pane->GetStrip();
  pane->PickAt(strip, {0, 0});  // the top of the strip: blue 1
  EXPECT_FLOAT_EQ(pane->GetColour().blue, 1.0f);
  EXPECT_EQ(backbone_.Notified(CTN3PreciseColourPane::kCurrentColour).size(), 0u) << "the dialog keeps its edits";

  // OK: the tools' colour, opaque.
  ASSERT_EQ(pane->Dismiss(0, 1, kPaneResultOK), kResultSuccess);
  // Exactly one notice, sent by the OK; the picks before it sent none.
  ASSERT_EQ(backbone_.Notified(CTN3PreciseColourPane::kCurrentColour).size(), 1u);
}

TEST_F(PreciseColourPaneTest, TheScreenPickKeepsTheHueOfGreysAndTheSaturationOfBlackAndWhite) {
  const ColourRecord start = Hls(0.7f, 0.5f, 0.4f);
  const struct {
    uint32_t pixel;
    float hue, lightness, saturation;
  } kPixels[] = {
      {0xFF0000u, 0.0f, 0.5f, 1.0f},  // a colour: all three taken
      {0x808080u, 0.7f, 128 / 255.0f, 0.0f},  // grey: the hue kept
      {0x000000u, 0.7f, 0.0f, 0.4f},  // black: hue and saturation kept
      {0xFFFFFFu, 0.7f, 1.0f, 0.4f},
  };
  for (const auto& p : kPixels) {
    const ColourRecord c = pc::FromScreenPixel(p.pixel, start);
    EXPECT_NEAR(c.hue, p.hue, 1e-3f) << std::hex << p.pixel;
    EXPECT_NEAR(c.lightness, p.lightness, 1e-3f) << std::hex << p.pixel;
    EXPECT_NEAR(c.saturation, p.saturation, 1e-3f) << std::hex << p.pixel;
  }

  // Over a desktop picture: each point the pointer passes gives its colour.
  auto* pane = Open(start);
  ASSERT_NE(pane, nullptr);
  // The screen colours are planted before the picks, so the result doesn't depend on the real
  // desktop.
  plat::SetScreenColourForTesting(700, 20, 0x2060A0u);
  plat::SetScreenColourForTesting(701, 20, 0x808080u);
  pane->PickScreenPoint({700, 20});
  EXPECT_EQ(ColourToARGB(pane->GetColour()) & 0xFFFFFFu, 0x2060A0u);
  // The hue of 0x2060A0 is about 0.583, not the 0.7 the pane opened with. The grey picked next
  // must therefore keep the hue of the latest colour, not that of the first.
  const float hue = pane->GetColour().hue;
  pane->PickScreenPoint({701, 20});
  EXPECT_EQ(ColourToARGB(pane->GetColour()) & 0xFFFFFFu, 0x808080u);
  EXPECT_FLOAT_EQ(pane->GetColour().hue, hue);
  ASSERT_EQ(pane->Dismiss(0, 1, kPaneResultCancel), kResultSuccess);
  EXPECT_EQ(backbone_.Notified(CTN3PreciseColourPane::kCurrentColour).size(), 0u) << "cancelled: nothing sent";
}

TEST_F(PreciseColourPaneTest, TheModeMenuSetsTheModeTheUIManagerKeeps) {
  auto* pane = Open(Hls(0.1f, 0.5f, 0.5f));
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetDiamond().GetContainer(), nullptr);
  EXPECT_EQ(pane->GetMode(), ui_.GetPreciseColourMode());

  // The menu's values are the modes offset by kFirstModeCommand.
  EXPECT_EQ(pane->OnMenuChoice(pc::kModeMenu, pc::kFirstModeCommand + pc::kModeDiamond), kResultHandled);
  EXPECT_EQ(ui_.GetPreciseColourMode(), pc::kModeDiamond);
  EXPECT_TRUE(pane->GetDiamond().GetContainer()->IsVisible());
  EXPECT_FALSE(pane->GetField()->IsVisible());

  // The diamond's colour is the pane's, not yet the tools'.
  ColourRecord from_diamond = Hls(0.5f, 0.2f, 0.9f);
  // The colour travels as a pointer in two halves, so from_diamond must live until HandleMessage
  // returns.
  const int64_t param = ParamFromPointer(&from_diamond);
  (void)pane->HandleMessage(diamond::kOwnerColourMessage, &pane->GetDiamond(), ParamLow(param), ParamHigh(param), 1);
  EXPECT_NEAR(pane->GetColour().lightness, 0.2f, 1e-5f);
  EXPECT_EQ(backbone_.Notified(CTN3PreciseColourPane::kCurrentColour).size(), 0u);

  // An item that is no mode: the field and strip show, their marks at the
  // start.
  EXPECT_EQ(pane->OnMenuChoice(pc::kModeMenu, 0xB2DFA0E0), kResultHandled);
  // An entry that matches no mode gives -1, which is not the diamond's mode either, so the field
  // comes back.
  EXPECT_EQ(pane->GetMode(), -1);
  EXPECT_TRUE(pane->GetField()->IsVisible());
  CWidget* mark = pane->GetField()->GetChild(0);
  // A mark is centred on its point, so at x = 0 it starts half its width to the left. nearbyint
  // rounds halves to even by default: a mark 9 wide stands at -4, not -5.
  EXPECT_EQ(mark->GetPosition().x, static_cast<int32_t>(std::nearbyint(-mark->GetWidth() / 2.0f)));
  EXPECT_EQ(mark->GetPosition().y,
            static_cast<int32_t>(std::nearbyint(pane->GetField()->GetHeight() - 1 - mark->GetHeight() / 2.0f)));
  CWidget* strip_mark = pane->GetStrip()->GetChild(0);
  // The strip's mark is measured from the full height, the field's from the height less one.
  EXPECT_EQ(strip_mark->GetPosition().y,
            static_cast<int32_t>(std::nearbyint(pane->GetStrip()->GetHeight() - strip_mark->GetHeight() / 2.0f)));
  ASSERT_EQ(pane->Dismiss(0, 1, kPaneResultCancel), kResultSuccess);
}

}  // namespace
