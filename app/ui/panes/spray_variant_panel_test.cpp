// The spray variant panel over a real sticker spray behind a backbone of the
// test's: the pies of the weights, the ring of the info overlay, the grid on
// the program's layout bound to the tool, pip drags, the grid's, a row's and
// a column's changes through the tool with the one notification they owe
// it, the prompt's answers, the pip menu, the info's fade on the manual
// clock, the ramp over the info labels, and the colours of either shade.
#include "app/ui/panes/spray_variant_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/tools/painting/sticker/sticker_gun.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/image_widget.h"
#include "platform/clock.h"
#include "platform/menus.h"

namespace {

namespace sv = spray_variant;

uint32_t PixelOf(const CImage& image, int32_t x, int32_t y) {
  return reinterpret_cast<const uint32_t*>(image.GetPixels() + static_cast<intptr_t>(y) * image.GetStoredRowBytes())[x];
}

void Flatten(CImage8* mask, uint8_t level) {
  for (int32_t y = 0; y < mask->GetHeight(); ++y) {
    for (int32_t x = 0; x < mask->GetWidth(); ++x) mask->GetPixels()[static_cast<intptr_t>(y) * mask->GetStoredRowBytes() + x] = level;
  }
}

// A colour through a full mask: each channel times 255 / 256, truncated.
uint32_t Shaded(uint32_t colour, uint32_t mask = 255) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) out |= (((colour >> shift) & 0xFFu) * mask / 256u) << shift;
  return out;
}

TEST(SprayVariantPie, TheLightSectorCoversTheWeightsShareClockwiseFromTwelve) {
  CImage8 full(16, 16);
  Flatten(&full, 255);
  constexpr uint32_t kGreen = 0xD3FF4Eu, kDarkGreen = 0x7F992Fu, kRed = 0xFF8888u, kDarkRed = 0x9C4848u;
  // The pixels at half past one, half past seven and half past ten: an
  // eighth, five eighths and seven eighths of a turn.
  struct Case {
    float weight;
    uint32_t at_1_30, at_7_30, at_10_30;
  };
  const Case cases[] = {
      {0.25f, kGreen, kDarkGreen, kDarkGreen}, {-0.25f, kRed, kDarkRed, kDarkRed},
      {0.8f, kGreen, kGreen, kDarkGreen},      {1.0f, kGreen, kGreen, kGreen},
      {-3.0f, kRed, kRed, kRed},
  };
  for (const Case& c : cases) {
    CImage value(16, 16);
    ASSERT_TRUE(sv::DrawPie(&value, &full, c.weight)) << c.weight;
    EXPECT_EQ(PixelOf(value, 12, 4) & 0xFFFFFFu, Shaded(c.at_1_30)) << c.weight;
    EXPECT_EQ(PixelOf(value, 4, 12) & 0xFFFFFFu, Shaded(c.at_7_30)) << c.weight;
    EXPECT_EQ(PixelOf(value, 4, 4) & 0xFFFFFFu, Shaded(c.at_10_30)) << c.weight;
  }

  // The mask shades each channel and the alpha stays; a mask of another
  // size leaves the picture as it was.
  CImage value(16, 16);
  CImage8 half(16, 16);
  Flatten(&half, 128);
  ASSERT_TRUE(sv::DrawPie(&value, &half, 1.0f));
  EXPECT_EQ(PixelOf(value, 8, 8) & 0xFFFFFFu, Shaded(kGreen, 128));
  const uint32_t before = PixelOf(value, 8, 8);
  CImage8 other(12, 12);
  Flatten(&other, 255);
  EXPECT_FALSE(sv::DrawPie(&value, &other, -1.0f));
  EXPECT_EQ(PixelOf(value, 8, 8), before);
}

TEST(SprayVariantPie, TheEdgeBlendsNearTheCentreAndNarrowsOutward) {
  CImage8 full(64, 64);
  Flatten(&full, 255);
  CImage value(64, 64);
  // At 3 o'clock the sector of a quarter turn ends: right at the boundary
  // the channels stand between the dark and the light colour.
  ASSERT_TRUE(sv::DrawPie(&value, &full, 0.25f));
  const uint32_t near = PixelOf(value, 34, 32) & 0xFF0000u;
  const uint32_t far = PixelOf(value, 62, 32) & 0xFF0000u;
  const uint32_t dark = (0x7Fu * 255u / 256u) << 16;
  const uint32_t light = (0xD3u * 255u / 256u) << 16;
  EXPECT_GT(near, dark);
  EXPECT_LT(near, light);
  EXPECT_GT(far, dark);
  EXPECT_LT(far, light);
}

TEST(SprayVariantRing, TheRingMaskHoldsARingRoundTheCentre) {
  CImage8 mask(64, 64);
  // A pip 16 high: outer radius 15.75, inner 14.25.
  sv::RenderRingMask((32.0f + 1.5f) / 63.0f, (32.0f - 1.5f) / 63.0f, &mask);
  const auto at = [&](int32_t x, int32_t y) { return mask.GetPixels()[static_cast<intptr_t>(y) * mask.GetStoredRowBytes() + x]; };
  EXPECT_EQ(at(32, 32), 0);
  EXPECT_EQ(at(31, 31), 0);
  EXPECT_EQ(at(31 + 15, 31), 255) << "on the ring, right of the centre";
  EXPECT_EQ(at(31, 31 - 15), 255) << "above";
  EXPECT_EQ(at(31 + 10, 31), 0) << "inside the ring";
  EXPECT_EQ(at(0, 0), 0);
}

TEST(SprayVariantValues, DragsAndPromptAnswersStayInTheRange) {
  EXPECT_FLOAT_EQ(sv::DraggedWeight(0.0f, -50), 0.5f);
  EXPECT_FLOAT_EQ(sv::DraggedWeight(0.3f, 20), 0.1f);
  EXPECT_FLOAT_EQ(sv::DraggedWeight(0.8f, -150), 1.0f);
  EXPECT_FLOAT_EQ(sv::DraggedWeight(-0.8f, 500), -1.0f);
  EXPECT_FLOAT_EQ(sv::PromptWeight(vCString(u"50")), 0.5f);
  EXPECT_FLOAT_EQ(sv::PromptWeight(vCString(u"-100")), -1.0f);
  EXPECT_FLOAT_EQ(sv::PromptWeight(vCString(u"250")), 1.0f);
  EXPECT_FLOAT_EQ(sv::PromptWeight(vCString(u"0")), 0.0f);
}

// The backbone as the program's is to the panel: the current tool's id and
// the tool itself, the weights handed to the sticker spray, and a set passed
// on to the panel with its sender, as the UI manager passes it to its panes.
class SprayBackbone : public vCCmdTarget {
 public:
  SprayBackbone() { SetGlobalBackbone(this); }
  ~SprayBackbone() override {
    if (GetGlobalBackbone() == this) SetGlobalBackbone(nullptr);
  }
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    switch (message) {
      case sv::kCurrentToolId:
        if (auto* id = PointerFromParam<int32_t>(low, high)) *id = tool_id;
        return kResultSuccess;
      case sv::kCurrentTool:
        if (auto* tool = PointerFromParam<CToolBase*>(low, high)) *tool = &spray;
        return kResultSuccess;
      case sv::kWeight: {
        const auto* record = PointerFromParam<const SprayWeightRecord>(low, high);
        if (set != 0 && record != nullptr) sets.push_back(*record);
        const ResultCode answer = spray.HandleMessage(message, sender, low, high, set);
        if (set != 0 && panel != nullptr) (void)panel->HandleMessage(message, sender, low, high, set);
        return answer;
      }
      case sv::kApplyPreset:
        presets.push_back(low);
        return kResultSuccess;
      default:
        if (set != 0) ++others;
        return kResultSuccess;
    }
  }
  // The sets that told the tool to announce its change.
  int32_t Notified() const {
    int32_t n = 0;
    for (const SprayWeightRecord& r : sets) n += r.notify;
    return n;
  }

  CStickerGun spray;
  int32_t tool_id = sv::kStickerSprayId;
  CTN5Pane* panel = nullptr;
  std::vector<SprayWeightRecord> sets;
  std::vector<int32_t> presets;
  int32_t others = 0;
};

class SprayVariantPanelTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    plat::HeadlessMenus::Reset();
    for (int32_t v = 0; v < kSprayVariantCount; ++v)
      for (int32_t i = 0; i < kSprayInputCount; ++i) (void)backbone_.spray.SetWeight(v, i, 0.0f);
  }
  void TearDown() override {
    backbone_.panel = nullptr;
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    plat::HeadlessMenus::Reset();
    ResourceControlTest::TearDown();
  }
  CTN3SprayVariantPanel* Open() {
    EXPECT_EQ(ui_.OpenPane(sv::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    auto* panel = dynamic_cast<CTN3SprayVariantPanel*>(ui_.GetPane(sv::kPaneId));
    backbone_.panel = panel;
    return panel;
  }
  static bool ValueShown(CTN3SprayVariantPanel* panel, int32_t row, int32_t column) {
    CWidget* value = panel->PipAt(row, column)->GetWidget()->FindById(sv::kPipValue);
    return value != nullptr && value->IsVisible() != 0;
  }
  static vCString LabelTextOf(CTN3SprayVariantPanel* panel, uint32_t id) {
    CWidget* label = panel->GetOverlay()->FindById(static_cast<int32_t>(id));
    auto* text = label != nullptr && label->GetChildCount() > 0 ? dynamic_cast<CTxWidget*>(label->GetChild(0)) : nullptr;
    vCString out;
    if (text != nullptr) text->GetText(out);
    return out;
  }
  // A press on the pip as the painter makes it, the pointer then moved up
  // (negative) or down by dy in steps and let go.
  void DragPip(CTN3SprayVariantPanel* panel, int32_t row, int32_t column, int32_t dy) {
    CWidget* pip = panel->PipAt(row, column)->GetWidget();
    auto* backdrop = dynamic_cast<CBackdrop*>(pip->GetRootBackdrop());
    ASSERT_NE(backdrop, nullptr);
    (void)backdrop->SetSize(1000, 1000, 0);
    const Point local{pip->GetWidth() / 2, pip->GetHeight() / 2};
    Point screen = local;
    pip->LocalToScreen(&screen);
    std::vector<Point> path;
    for (int32_t step = 1; step <= 5; ++step) path.push_back(Point{screen.x, screen.y + dy * step / 5});
    PressAlong(backdrop, pip, local, path);
  }

  SprayBackbone backbone_;
};

TEST_F(SprayVariantPanelTest, TheGridShowsTheSpraysWeightsAndGoesWithAnotherTool) {
  (void)backbone_.spray.SetWeight(kSprayScale, kSprayPressure, 0.5f);
  (void)backbone_.spray.SetWeight(kSprayOpacity, kSprayRandom, 0.004f);
  CTN3SprayVariantPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->CountRows(), kSprayVariantCount);
  ASSERT_EQ(panel->CountColumns(), kSprayInputCount);
  CTextList* variants = LoadTextList(sv::kVariantList, nullptr, nullptr, nullptr);
  CTextList* inputs = LoadTextList(sv::kInputList, nullptr, nullptr, nullptr);
  ASSERT_NE(variants, nullptr);
  ASSERT_NE(inputs, nullptr);
  // The pips one pixel apart, each naming its row's and column's values.
  CWidget* first = panel->PipAt(0, 0)->GetWidget();
  CWidget* next = panel->PipAt(1, 1)->GetWidget();
  EXPECT_EQ(next->GetPosition().x, first->GetWidth() + 1);
  EXPECT_EQ(next->GetPosition().y, first->GetHeight() + 1);
  EXPECT_EQ(next->GetUserData(0), variants->GetValue(1));
  EXPECT_EQ(next->GetUserData(1), inputs->GetValue(1));
  EXPECT_EQ(next->GetOpacity(), 128u) << "a pip rests at half opacity";
  EXPECT_EQ(panel->RowHeaders().count, kSprayVariantCount);
  EXPECT_EQ(panel->ColumnHeaders().count, kSprayInputCount);

  EXPECT_TRUE(ValueShown(panel, kSprayScale, kSprayPressure));
  EXPECT_FALSE(ValueShown(panel, kSprayOpacity, kSprayRandom)) << "below 0.005 nothing shows";
  EXPECT_FALSE(ValueShown(panel, 0, 0));
  CWidget* no_spray = panel->GetContentWidget()->FindById(sv::kNoTool);
  ASSERT_NE(no_spray, nullptr);
  EXPECT_EQ(no_spray->IsVisible(), 0);
  EXPECT_EQ(panel->GetPipGrid()->IsVisible(), 1);

  // Another tool: the note instead of the grid; the spray again: every pip
  // drawn from the tool as it is now.
  backbone_.tool_id = 4900;
  (void)panel->HandleMessage(sv::kToolSelected, nullptr, 4900, 0, 1);
  EXPECT_EQ(panel->GetPipGrid()->IsVisible(), 0);
  EXPECT_EQ(no_spray->IsVisible(), 1);
  (void)backbone_.spray.SetWeight(0, 0, -0.5f);
  backbone_.tool_id = sv::kStickerSprayId;
  (void)panel->HandleMessage(sv::kToolSelected, nullptr, sv::kStickerSprayId, 0, 1);
  EXPECT_EQ(panel->GetPipGrid()->IsVisible(), 1);
  EXPECT_EQ(no_spray->IsVisible(), 0);
  EXPECT_TRUE(ValueShown(panel, 0, 0));
}

TEST_F(SprayVariantPanelTest, APipDraggedUpOrDownChangesItsWeightOnceItHasMovedThreePixels) {
  CTN3SprayVariantPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  struct Drag {
    float from;
    int32_t dy;
    float to;
  };
  const Drag drags[] = {{0.2f, -3, 0.2f}, {0.2f, 2, 0.2f}, {0.0f, -50, 0.5f}, {0.0f, 50, -0.5f}, {0.8f, -150, 1.0f},
                        {-0.9f, 40, -1.0f}};
  for (const Drag& d : drags) {
    (void)backbone_.spray.SetWeight(kSprayRotation, kSprayTilt, d.from);
    backbone_.sets.clear();
    DragPip(panel, kSprayRotation, kSprayTilt, d.dy);
    EXPECT_NEAR(backbone_.spray.GetWeight(kSprayRotation, kSprayTilt), d.to, 1e-5f) << d.from << " " << d.dy;
    if (d.from == d.to) {
      EXPECT_TRUE(backbone_.sets.empty()) << d.dy;
    }
  }
  // The drag's sets come back from the pip: the pip shows its new weight
  // and its info.
  EXPECT_TRUE(ValueShown(panel, kSprayRotation, kSprayTilt));
  EXPECT_EQ(panel->GetOverlay()->IsVisible(), 1);
  EXPECT_EQ(LabelTextOf(panel, sv::kWeightText), vCString(u"-100%"));
}

TEST_F(SprayVariantPanelTest, OnlyChangedWeightsAreSentAndTheLastSentTellsTheTool) {
  CTN3SprayVariantPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  CTextList* variants = LoadTextList(sv::kVariantList, nullptr, nullptr, nullptr);
  CTextList* inputs = LoadTextList(sv::kInputList, nullptr, nullptr, nullptr);
  const int32_t row = variants->GetValue(kSprayHueShift);
  const int32_t column = inputs->GetValue(kSprayDirection);

  // A row whose last pip is 0 already: the earlier changes carry the flag
  // on the last of them.
  (void)backbone_.spray.SetWeight(kSprayHueShift, 2, 0.4f);
  (void)backbone_.spray.SetWeight(kSprayHueShift, 9, -0.3f);
  backbone_.sets.clear();
  ASSERT_EQ(panel->SetWeights(0.0f, -1, row), kResultSuccess);
  ASSERT_EQ(backbone_.sets.size(), 2u);
  EXPECT_EQ(backbone_.sets[0].input, 2);
  EXPECT_EQ(backbone_.sets[0].notify, 0);
  EXPECT_EQ(backbone_.sets[1].input, 9);
  EXPECT_EQ(backbone_.sets[1].notify, 1);
  EXPECT_FLOAT_EQ(backbone_.spray.GetWeight(kSprayHueShift, 9), 0.0f);
  // Cleared again: nothing to send.
  backbone_.sets.clear();
  ASSERT_EQ(panel->SetWeights(0.0f, -1, row), kResultSuccess);
  EXPECT_TRUE(backbone_.sets.empty());

  // A column set to 0.6: every variant of it, in order, one notification.
  ASSERT_EQ(panel->SetWeights(0.6f, column, -1), kResultSuccess);
  ASSERT_EQ(backbone_.sets.size(), static_cast<size_t>(kSprayVariantCount));
  EXPECT_EQ(backbone_.Notified(), 1);
  EXPECT_EQ(backbone_.sets.back().variant, kSprayVariantCount - 1);
  for (int32_t v = 0; v < kSprayVariantCount; ++v) EXPECT_TRUE(ValueShown(panel, v, kSprayDirection)) << v;

  // The grid inverted: only the weights that are not 0 change.
  (void)backbone_.spray.SetWeight(kSprayScatter, kSprayDirection, 0.0f);
  backbone_.sets.clear();
  ASSERT_EQ(panel->InvertWeights(-1, -1), kResultSuccess);
  EXPECT_EQ(backbone_.sets.size(), static_cast<size_t>(kSprayVariantCount - 1));
  EXPECT_EQ(backbone_.Notified(), 1);
  EXPECT_FLOAT_EQ(backbone_.spray.GetWeight(kSprayScale, kSprayDirection), -0.6f);
  EXPECT_FLOAT_EQ(backbone_.spray.GetWeight(kSprayScatter, kSprayDirection), 0.0f);

  // One pip: sent with its flag; the panel hears its own sets back and
  // leaves them.
  backbone_.sets.clear();
  ASSERT_EQ(panel->SetWeights(0.25f, column, row), kResultSuccess);
  ASSERT_EQ(backbone_.sets.size(), 1u);
  EXPECT_EQ(backbone_.sets[0].notify, 1);
  EXPECT_EQ(panel->GetOverlay()->IsVisible(), 0) << "its own sets show no info";
}

TEST_F(SprayVariantPanelTest, ThePromptSetsTheGridAndThePipMenuOffersOnlyWhatAWeightAllows) {
  CTN3SprayVariantPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  // "Set Weights..." of the panel's menu names the whole grid.
  EXPECT_EQ(panel->OnMenuChoice(sv::kPanelMenu, sv::kSetEntry), kResultHandled);
  StringPromptAnswer answer;
  answer.text = vCString(u"250");
  const int64_t param = ParamFromPointer(&answer);
  (void)panel->HandleMessage(sv::kPromptAnswer, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_FLOAT_EQ(backbone_.spray.GetWeight(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(backbone_.spray.GetWeight(kSprayVariantCount - 1, kSprayInputCount - 1), 1.0f);
  answer.text = vCString(u"0");
  (void)panel->HandleMessage(sv::kPromptAnswer, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_FLOAT_EQ(backbone_.spray.GetWeight(3, 7), 0.0f);

  // The presets go to the tool.
  EXPECT_EQ(panel->OnMenuChoice(sv::kPanelMenu, sv::kStampingEntry), kResultHandled);
  EXPECT_EQ(backbone_.presets, std::vector<int32_t>{1});
  EXPECT_EQ(panel->OnMenuChoice(12345, sv::kStampingEntry), kResultSuccess) << "another list's entry";

  // A pip of weight 0 cannot be cleared or inverted.
  const auto pip_menu = [&](int32_t row, int32_t column) {
    plat::HeadlessMenus::Reset();
    (void)panel->OnControlRightClicked(panel->PipAt(row, column), Point{4, 4});
    std::vector<uint32_t> states;
    const auto tracked = plat::HeadlessMenus::TrackedMenus();
    if (!tracked.empty()) {
      for (const auto& item : tracked.back().tree.items) states.push_back(item.item.state & plat::kMenuStateDisabled);
    }
    return states;
  };
  const uint32_t off = plat::kMenuStateDisabled;
  EXPECT_EQ(pip_menu(2, 3), (std::vector<uint32_t>{0, off, off}));
  (void)backbone_.spray.SetWeight(2, 3, 0.5f);
  EXPECT_EQ(pip_menu(2, 3), (std::vector<uint32_t>{0, 0, 0}));
}

TEST_F(SprayVariantPanelTest, TheInfoFollowsAWeightChangedElsewhereAndFadesOutIn800Milliseconds) {
  ui_test::AppStrings strings({{122045u, u"Lightness"}, {122061u, u"Canvas X"}});
  CTN3SprayVariantPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  CWidget* overlay = panel->GetOverlay();
  ASSERT_NE(overlay, nullptr);
  const auto beat = [&](uint32_t ms) {
    plat::ManualClock::Advance(ms);
    (void)CTN3SprayVariantPanel::OnHeartbeat(panel, panel->GetPipGrid());
  };
  beat(0);
  EXPECT_EQ(overlay->IsVisible(), 0) << "nothing to show before the first info";

  // The tool-settings pane changed a weight: the pip and its info show.
  (void)backbone_.spray.SetWeight(kSprayLightnessShift, kSprayCanvasX, -0.42f);
  SprayWeightRecord record{kSprayLightnessShift, kSprayCanvasX, -0.42f, 1};
  const int64_t param = ParamFromPointer(&record);
  (void)panel->HandleMessage(sv::kWeight, &backbone_.spray, ParamLow(param), ParamHigh(param), 1);
  EXPECT_TRUE(ValueShown(panel, kSprayLightnessShift, kSprayCanvasX));
  EXPECT_EQ(overlay->IsVisible(), 1);
  EXPECT_EQ(overlay->GetOpacity(), 255u);
  EXPECT_EQ(LabelTextOf(panel, sv::kWeightText), vCString(u"-42%"));
  EXPECT_EQ(LabelTextOf(panel, sv::kVariantName), vCString(u"Lightness"));
  EXPECT_EQ(LabelTextOf(panel, sv::kInputName), vCString(u"Canvas X"));

  beat(400);
  EXPECT_GT(overlay->GetOpacity(), 0u);
  EXPECT_LT(overlay->GetOpacity(), 255u);
  EXPECT_EQ(overlay->IsVisible(), 1);
  beat(420);
  EXPECT_EQ(overlay->GetOpacity(), 0u);
  EXPECT_EQ(overlay->IsVisible(), 0);
}

TEST_F(SprayVariantPanelTest, TheLabelsChangeSideOnlyNearTheGridsEdges) {
  CTN3SprayVariantPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->LabelsOnLeft(), 1);
  struct Step {
    int32_t input;
    int32_t left;
  };
  // Near the left edge they go right; in the middle they stay; near the
  // right edge they come back left, and stay in the middle again.
  for (const Step& s : {Step{0, 0}, Step{8, 0}, Step{15, 1}, Step{8, 1}, Step{1, 0}}) {
    ASSERT_EQ(panel->ShowPipInfo(0, s.input), kResultSuccess);
    EXPECT_EQ(panel->LabelsOnLeft(), s.left) << s.input;
    CWidget* label = panel->GetOverlay()->FindById(static_cast<int32_t>(sv::kVariantName));
    const int32_t middle = panel->GetOverlay()->GetWidth() / 2;
    if (s.left != 0) {
      EXPECT_LE(label->GetPosition().x + label->GetWidth(), middle) << s.input;
    } else {
      EXPECT_GE(label->GetPosition().x, middle) << s.input;
    }
  }
}

uint32_t ColourOfWidget(CWidget* widget) {
  uint32_t colour = 0;
  if (auto* coloured = dynamic_cast<CCoWidget*>(widget)) coloured->GetColour(&colour);
  return colour;
}

TEST_F(SprayVariantPanelTest, TheInfoLabelsFillIsShadedByAFaintRampWithinItsRoundedShape) {
  CTN3SprayVariantPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  // The label as wide as its text.
  (void)backbone_.spray.SetWeight(2, 3, -0.75f);
  ASSERT_EQ(panel->ShowPipInfo(2, 3), kResultSuccess);
  CWidget* overlay = panel->GetOverlay();
  CWidget* label = overlay->FindById(static_cast<int32_t>(sv::kWeightText));
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->GetWidth(), 75);
  CImage drawn(overlay->GetWidth(), overlay->GetHeight());
  ASSERT_TRUE(drawn.HasPixels() != 0);
  ASSERT_EQ(label->Render(Rect{0, 0, overlay->GetWidth(), overlay->GetHeight()}, &drawn, 255), kResultSuccess);
  // Either end of the fill beside the text: the ramp runs from black to
  // white over the label's grey, a tenth strong.
  const Point at = label->GetPosition();
  const int32_t y = at.y + label->GetHeight() / 2;
  const uint32_t one_end = PixelOf(drawn, at.x + 2, y) & 0xFFu;
  const uint32_t other_end = PixelOf(drawn, at.x + label->GetWidth() - 3, y) & 0xFFu;
  EXPECT_NE(one_end, other_end) << "the ramp shows";
  for (uint32_t blue : {one_end, other_end}) {
    EXPECT_GT(blue, 0x34u - 0x20u);
    EXPECT_LT(blue, 0x34u + 0x20u);
  }
  // Outside the rounded corner the ramp lays nothing.
  auto* ramp = dynamic_cast<CWidgetEffectGradient*>(label->GetEffect1(1));
  ASSERT_NE(ramp, nullptr);
  ASSERT_NE(ramp->GetCache(), nullptr);
  EXPECT_EQ(ramp->GetCache()->GetWidth(), label->GetWidth());
  EXPECT_EQ(PixelOf(*ramp->GetCache(), 0, 0) >> 24, 0u);
  EXPECT_GT(PixelOf(*ramp->GetCache(), label->GetWidth() / 2, y - at.y) >> 24, 0u);
}

TEST_F(SprayVariantPanelTest, TheShadeColoursThePipsTheHeadersAndTheInfo) {
  CTN3SprayVariantPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  struct Shade {
    int32_t shade;
    uint32_t back;  // the pips and the header cells
    uint32_t ink;   // the header labels, the ring and the info labels' fill
  };
  for (const Shade& s : {Shade{1, 0xFF303030u, 0xFFFFFFFFu}, Shade{0, 0xFFFFFFFFu, 0xFF000000u}}) {
    ASSERT_EQ(panel->ApplyTextShade(s.shade), kResultSuccess);
    EXPECT_EQ(ColourOfWidget(panel->PipAt(3, 4)->GetWidget()), s.back) << s.shade;
    for (const vCArray<CTN5BorderlessButton*>* headers : {&panel->RowHeaders(), &panel->ColumnHeaders()}) {
      ASSERT_GT(headers->count, 2);
      CWidget* header = headers->data[2]->GetWidget();
      EXPECT_EQ(ColourOfWidget(header), s.ink) << s.shade;
      EXPECT_EQ(ColourOfWidget(header->GetParent()), s.back) << s.shade;
    }
    CWidget* overlay = panel->GetOverlay();
    EXPECT_EQ(ColourOfWidget(overlay->FindById(static_cast<int32_t>(sv::kRingId))), s.ink) << s.shade;
    CWidget* label = overlay->FindById(static_cast<int32_t>(sv::kInputName));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ColourOfWidget(label), s.ink) << s.shade;
    EXPECT_EQ(ColourOfWidget(label->GetChild(0)), s.ink ^ 0x00FFFFFFu) << "the text the other way round";
  }
}

}  // namespace
