// The bitmap brush designer on the program's layouts with a real bitmap
// brush: the typed and dragged size, the swatch's hold, the colour image
// toggle's say over the colour controls, the second bitmap's sliders, and the
// brush's old settings given back on every close but OK; the preset bar's
// name and picture and the add-preset dialog for a new preset.
#include "app/ui/panes/bitmap_brush_designer_pane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/core/backbone.h"
#include "app/tools/painting/bitmap/bitmap_brush.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/tool_preset.h"
#include "app/ui/ui_setup_records.h"
#include "app/ui/ui_test_support.h"
#include "framework/imaging/image.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"

namespace {

namespace bbd = bitmap_brush_designer;

// The last row is a lone minus sign: it parses as no number, so it is refused like the empty text.
// A whole number outside 0..500 is clamped instead, so "600" becomes 500 / 100 = 5.0 and "-20"
// becomes 0.0. Spaces round a number are accepted, while "12.5" is refused rather than cut to 12.
TEST(BitmapDesignerSizeTest, ATypedSizeIsAnIntegerKeptToFiveHundred) {
  const struct {
    const char16_t* text;
    bool taken;
    float size;
  } rows[] = {{u"600", true, 5.0f}, {u"-20", true, 0.0f}, {u"35", true, 0.35f}, {u" 50 ", true, 0.5f},
              {u"12.5", false, 0.0f}, {u"abc", false, 0.0f}, {u"", false, 0.0f}, {u"-", false, 0.0f}};
  for (const auto& row : rows) {
    // The -1 can be no result of a taken text, since those lie in 0.0 .. 5.0, so a call that
    // answers true without writing the size fails below. For a refused text the value is not
    // looked at.
    float size = -1.0f;
    EXPECT_EQ(bbd::SizeFromText(vCString(row.text), &size), row.taken) << vCString(row.text).ToNarrow();
    if (row.taken) {
      EXPECT_FLOAT_EQ(size, row.size) << vCString(row.text).ToNarrow();
    }
  }
}

// The change is counted from the edge of the dead zone, 103 here, and not from the press at 100.
// Pointer 104 gives 1 / 2 = 0 steps, 105 gives 1, 108 gives 5 / 2 = 2, and 99 gives -4 / 2 = -2,
// hence 0.48. The edge stays on the side where the drag began even when the pointer crosses the
// press point.
TEST(BitmapDesignerSizeTest, ADragStartsPastThreeUnitsAndEveryTwoMoreChangeTheSizeByAHundredth) {
  bbd::CSizeDrag right(0.5f, 100);
  float size = -1.0f;
  EXPECT_FALSE(right.Move(103, &size)) << "three units do nothing";
  EXPECT_FALSE(right.Move(97, &size));
  ASSERT_TRUE(right.Move(104, &size)) << "the fourth starts the drag";
  EXPECT_FLOAT_EQ(size, 0.5f);
  EXPECT_FALSE(right.Move(104, &size)) << "no move, no change";
  ASSERT_TRUE(right.Move(105, &size));
  EXPECT_FLOAT_EQ(size, 0.51f);
  ASSERT_TRUE(right.Move(108, &size));
  EXPECT_FLOAT_EQ(size, 0.52f);
  ASSERT_TRUE(right.Move(99, &size)) << "back past the start";
  EXPECT_FLOAT_EQ(size, 0.48f);

  // To the left the edge lies at 97, so 96 is one unit past it and 95 is two, the first whole step
  // down.
  bbd::CSizeDrag left(0.5f, 100);
  ASSERT_TRUE(left.Move(96, &size));
  EXPECT_FLOAT_EQ(size, 0.5f) << "-1 / 2 rounds toward zero";
  ASSERT_TRUE(left.Move(95, &size));
  EXPECT_FLOAT_EQ(size, 0.49f);

  // Pointer 500 is 497 / 2 = 248 steps, which would be 3.46 and is held at 1.0. Pointer -500 is
  // -251 steps from the starting 0.98, held at 0.0.
  bbd::CSizeDrag far(0.98f, 0);
  ASSERT_TRUE(far.Move(500, &size));
  EXPECT_FLOAT_EQ(size, 1.0f);
  ASSERT_TRUE(far.Move(-500, &size));
  EXPECT_FLOAT_EQ(size, 0.0f);
}

// Property ids such as 0xB2D0608B have their top bit set and come back as negative int32_t values,
// so a caller has to compare with -1 exactly and must not treat every negative answer as "no
// property".
TEST(BitmapDesignerSizeTest, TheControlsMapToTheirPropertiesAndTheColourImageDecidesTheColourControls) {
  EXPECT_EQ(bbd::PropertyForControl(155521), static_cast<int32_t>(0xB2D0608Bu));
  EXPECT_EQ(bbd::PropertyForControl(155581), static_cast<int32_t>(0xB2D05E47u));
  EXPECT_EQ(bbd::PropertyForControl(155587), 150182);
  for (int32_t none : {155520, 155531, 155558, 155560, 155588, 155521 + 67}) EXPECT_EQ(bbd::PropertyForControl(none), -1) << none;
  // The middle value 0.5 tells the two kinds of rule apart: 155583 and 155584 need exactly 1.0,
  // whereas 155585 and 155586 work for anything but 0.0. With the end values alone the four would
  // look the same.
  const struct {
    float value;
    bool c581, c583, c584, c585, c586;
  } rows[] = {{1.0f, false, true, true, true, true}, {0.5f, false, false, false, true, true},
              {0.0f, true, false, false, false, false}};
  for (const auto& row : rows) {
    EXPECT_EQ(bbd::ActiveForColourImage(155581, row.value), row.c581) << row.value;
    EXPECT_EQ(bbd::ActiveForColourImage(155583, row.value), row.c583) << row.value;
    EXPECT_EQ(bbd::ActiveForColourImage(155584, row.value), row.c584) << row.value;
    EXPECT_EQ(bbd::ActiveForColourImage(155585, row.value), row.c585) << row.value;
    EXPECT_EQ(bbd::ActiveForColourImage(155586, row.value), row.c586) << row.value;
  }
  // The limit itself counts as a hold, so 199 and 200 are the two sides of the boundary.
  EXPECT_FALSE(bbd::IsSwatchHold(199));
  EXPECT_TRUE(bbd::IsSwatchHold(200));
}

// The brush, which keeps the sizes it is asked for.
class SizeKeepingBrush : public CBitmapBrush {
 public:
  // The value is noted before the base class sees it, so the list holds what the pane asked for,
  // whatever the brush then makes of it.
  ResultCode SetSize(float value) override {
    asked.push_back(value);
    return CBitmapBrush::SetSize(value);
  }
  std::vector<float> asked;
};

// Opens the designer through the UI manager for every test, with a fake backbone that hands out
// brush_ as the tool. The tests then call the pane's handlers directly and read the results from
// the brush or the controls.
class BitmapBrushDesignerTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // The pane finds its tool by sending this message with a pointer to a request packed into the
    // parameter. The answer has to be in place before the pane opens, or the pane would have no
    // tool. Requests for other tool ids keep their tool field as it was.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t) -> ResultCode {
      if (message == 0xFF001110u) {
        auto* request = reinterpret_cast<FindToolRequest*>(static_cast<intptr_t>(param));
        if (request != nullptr && request->id == bbd::kToolId) request->tool = &brush_;
      }
      return kResultSuccess;
    };
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
    ASSERT_EQ(ui_.OpenPane(bbd::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    pane_ = dynamic_cast<CTN5BitmapBrushDesignerPane*>(ui_.GetPane(bbd::kPaneId));
    ASSERT_NE(pane_, nullptr);
    ASSERT_EQ(pane_->GetTool(), &brush_);
  }
  void TearDown() override {
    // Walking from the end keeps the remaining indexes right when a closed pane leaves the list.
    // The panes go while brush_ and the backbone's answer still stand, because the designer holds
    // a plain pointer to the brush.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    // The answer captures this fixture, so it is dropped before the base class tears down.
    backbone_.answer = nullptr;
    ResourceControlTest::TearDown();
  }
  // A control that is not there reports a failure of its own and reads as inactive. Without that
  // report, a check that expects an inactive control would pass on a missing one.
  bool Active(int32_t id) {
    CTN3Control* control = pane_->FindControl(id);
    EXPECT_NE(control, nullptr) << id;
    return control != nullptr && control->IsActive() != 0;
  }
  float Property(uint32_t id) { return brush_.GetProperty(id); }

  ui_test::FakeBackbone backbone_;
  SizeKeepingBrush brush_;
  CTN5BitmapBrushDesignerPane* pane_ = nullptr;
};

TEST_F(BitmapBrushDesignerTest, TheColourImageToggleDecidesWhichColourControlsWork) {
  ASSERT_EQ(pane_->ShowSection(155540, 0), kResultSuccess);
  // The order matters for the last row: after 0.0 has switched 155585 and 155586 off and 155581
  // on, 0.5 has to turn all three round, which shows that the change through the control reached
  // them.
  const struct {
    float value;
    bool c581, c583, c584, c585, c586;
  } rows[] = {{1.0f, false, true, true, true, true}, {0.0f, true, false, false, false, false},
              {0.5f, false, false, false, true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    if (row.value == 0.5f) {
      // A value between the two ends comes from the control (the brush keeps on or off).
      (void)pane_->OnValueChanged(pane_->FindControl(bbd::kColourImageToggle), row.value, 1);
    } else {
      // Read from the brush into the controls.
      ASSERT_EQ(brush_.SetProperty(bbd::kColourImageProperty, row.value), kResultSuccess);
      // With -1 for both the control and the section, no single one is picked and all the controls
      // are read from the brush.
      ASSERT_EQ(pane_->SyncControls(-1, 0, -1), kResultSuccess);
    }
    EXPECT_EQ(Active(155581), row.c581);
    EXPECT_EQ(Active(155583), row.c583);
    EXPECT_EQ(Active(155584), row.c584);
    EXPECT_EQ(Active(155585), row.c585);
    EXPECT_EQ(Active(155586), row.c586);
  }
  // Set by the user through the toggle, the brush takes it.
  ASSERT_NE(pane_->FindControl(bbd::kColourImageToggle), nullptr);
  (void)pane_->OnValueChanged(pane_->FindControl(bbd::kColourImageToggle), 1.0f, 1);
  EXPECT_FLOAT_EQ(Property(bbd::kColourImageProperty), 1.0f);
  EXPECT_TRUE(Active(155583));
  EXPECT_FALSE(Active(155581));
}

// The menu entry is cast to int32_t first, so it reaches the 64-bit parameter as a negative
// number, the form in which the menu entry constants of the header are kept.
TEST_F(BitmapBrushDesignerTest, ClearingTheSecondBitmapRestsItsSlidersAndEmptiesItsPicture) {
  ASSERT_EQ(pane_->ShowSection(bbd::kFirstSection, 0), kResultSuccess);
  ASSERT_NE(pane_->FindControl(bbd::kSecondBitmapButton), nullptr);
  (void)pane_->OnMenuChoice(bbd::kSecondBitmapMenu, static_cast<int32_t>(0xB2D0615Bu));
  // A bitmap counts as empty when it has no pixels or no width; either will do here.
  EXPECT_FALSE(brush_.textureMask.HasPixels() != 0 && brush_.textureMask.GetWidth() > 0);
  for (int32_t id = bbd::kFirstTextureSlider; id <= bbd::kLastTextureSlider; ++id) EXPECT_FALSE(Active(id)) << id;
  // The first bitmap keeps its dot and its sliders are not the second's.
  EXPECT_GT(brush_.shapeMask.GetWidth(), 0);
  EXPECT_TRUE(Active(155521));
}

// The answer of the string prompt arrives as a message whose parameter is a pointer split into two
// halves. The custom data pairs the purpose key with the size prompt's title, which marks the text
// as a size. Both objects live on the stack, which is enough because the message is handled before
// the lambda returns.
TEST_F(BitmapBrushDesignerTest, TheTypedSizeIsAskedOfTheBrushAndANonNumberChangesNothing) {
  auto answer = [&](const char16_t* text) {
    CTN4DialogCustomDataArray data;
    ASSERT_EQ(AddDialogData(data, CTN4DialogCustomData(bbd::kPurposeKey, bbd::kSizePromptTitle, -1)), kResultSuccess);
    StringPromptAnswer typed;
    typed.text = vCString(text);
    typed.custom_data = &data;
    const int64_t param = ParamFromPointer(&typed);
    (void)pane_->HandleMessage(0xFF001063u, nullptr, ParamLow(param), ParamHigh(param), 1);
  };
  brush_.asked.clear();
  answer(u"600");
  answer(u"-20");
  answer(u"tall");
  // Two entries for three answers: "600" and "-20" are clamped and passed on, and "tall" never
  // reaches the brush.
  EXPECT_EQ(brush_.asked, (std::vector<float>{5.0f, 0.0f}));
}

TEST_F(BitmapBrushDesignerTest, HoldingTheSwatchTwoHundredMillisecondsIsAHoldAndLessAClick) {
  CTN3Control* swatch = pane_->FindControl(bbd::kSwatch);
  ASSERT_NE(swatch, nullptr);
  // With the 10 ms of the pump step the two holds last 199 and 200 ms. Success lets the press go
  // on as a click, and Handled says the hold has used it up.
  for (const auto& [extra, result] : {std::pair{189, kResultSuccess}, std::pair{190, kResultHandled}}) {
    // One pump step (10 ms) and the rest of the hold, then the button goes up.
    app_.button_down = true;
    // The button goes up after one pump step, so the hook moves the manual clock once and the test
    // does not wait in real time.
    app_.release_after = 1;
    app_.hook = [extra = extra] { plat::ManualClock::Advance(static_cast<uint32_t>(extra)); };
    EXPECT_EQ(pane_->OnControlPressed(swatch, Point{2, 2}), result) << 10 + extra << " ms";
    app_.hook = nullptr;
    app_.button_down = false;
  }
}

TEST_F(BitmapBrushDesignerTest, EveryCloseButOkGivesTheBrushItsSettingsBack) {
  const float spacing = Property(0xB2D0608Bu);
  // Cancel has to come first. OK leaves 0.9 in the brush, and a cancel after it would restore that
  // 0.9 and not the spacing read at the start.
  for (const int64_t result : {static_cast<int64_t>(0), kPaneResultOK}) {
    // Setup takes the snapshot afresh for each round. OnDismissed is called directly, so the pane
    // itself stays open for the next one.
    ASSERT_EQ(pane_->Setup(0, 0, 0, 0), kResultSuccess);
    (void)pane_->OnValueChanged(pane_->FindControl(155521), 0.9f, 1);
    // Confirms that the slider's value got to the brush; otherwise the cancel round would pass
    // without anything to restore.
    ASSERT_FLOAT_EQ(Property(0xB2D0608Bu), 0.9f);
    (void)pane_->OnMenuChoice(bbd::kSecondBitmapMenu, static_cast<int32_t>(0xB2D0615Bu));
    ASSERT_EQ(pane_->OnDismissed(result), kResultSuccess);
    if (result == kPaneResultOK) {
      EXPECT_FLOAT_EQ(Property(0xB2D0608Bu), 0.9f) << "OK keeps the new settings";
    } else {
      EXPECT_FLOAT_EQ(Property(0xB2D0608Bu), spacing) << "cancel restores";
    }
  }
}

TEST_F(BitmapBrushDesignerTest, DraggingTheSizeReadoutSetsTheSizeAndAShortPressIsAClick) {
  CTN3Control* readout = pane_->FindControl(bbd::kSizeReadout);
  ASSERT_NE(readout, nullptr);
  ASSERT_EQ(brush_.SetSize(0.5f), kResultSuccess);
  auto drag = [&](int32_t by) {
    // The list also holds the 0.5 that the test set through the same override, so it is emptied
    // before each drag.
    brush_.asked.clear();
    app_.cursor = Point{300, 200};
    app_.button_down = true;
    app_.release_after = 3;
    // The hook sets a fixed place and does not add to the last one, so the later pump steps repeat
    // the same x and change nothing more.
    app_.hook = [this, by] { app_.cursor = Point{300 + by, 200}; };
    const ResultCode answer = pane_->OnControlPressed(readout, Point{0, 0});
    app_.hook = nullptr;
    app_.button_down = false;
    return answer;
  };
  // The first drag leaves the size at 0.5, so the second one starts from the same value.
  EXPECT_EQ(drag(3), kResultSuccess) << "three units: a click, the size prompt follows";
  EXPECT_TRUE(brush_.asked.empty());
  EXPECT_EQ(drag(9), kResultHandled);
  ASSERT_FALSE(brush_.asked.empty());
  EXPECT_FLOAT_EQ(brush_.asked.back(), 0.53f) << "(9 - 3) / 2 hundredths";
}

TEST_F(BitmapBrushDesignerTest, ThePresetMenusResetGivesTheBrushItsDefaultsAndTheControlsShowThem) {
  // The brush is new, so this reading is its default and can be compared with the value after the
  // reset.
  const float spacing = Property(0xB2D0608Bu);
  ASSERT_EQ(pane_->Setup(0, 0, 0, 0), kResultSuccess);
  (void)pane_->OnValueChanged(pane_->FindControl(155521), 0.9f, 1);
  ASSERT_FLOAT_EQ(Property(0xB2D0608Bu), 0.9f);
  EXPECT_EQ(pane_->OnMenuChoice(bbd::kPresetMenu, bbd::kResetToolEntry), kResultHandled);
  EXPECT_FLOAT_EQ(Property(0xB2D0608Bu), spacing);
  float shown = -1.0f;
  const int64_t param = ParamFromPointer(&shown);
  // The control writes the value it shows through the pointer packed into the parameter, so the
  // test reads the slider itself and not the brush behind it.
  ASSERT_EQ(pane_->FindControl(155521)->HandleMessage(0xFF001046u, nullptr, ParamLow(param), ParamHigh(param), 0),
            kResultSuccess);
  EXPECT_NEAR(shown, spacing, 0.01f) << "the slider shows the default again";
  // Another entry of the preset menu is the menu's own command to run.
  EXPECT_EQ(pane_->OnMenuChoice(bbd::kPresetMenu, static_cast<int32_t>(0xB2DFA11Fu)), kResultSuccess);
}

// The add-preset dialog of the test, on a layout of the program's (the
// new-painting dialog's), keeping what its show record carried.
class AddPresetStandIn : public ui_test::LoggingPane {
 public:
  AddPresetStandIn() : LoggingPane(kStandInLayout) {}
  static constexpr int32_t kStandInLayout = 2000;
};

TEST_F(BitmapBrushDesignerTest, CreateNewPresetOpensTheAddPresetDialogForTheBrush) {
  ui_test::ScopedPaneClass dialog{bbd::kAddPresetDialog, [] { return static_cast<CTN5Pane*>(new AddPresetStandIn()); }};
  EXPECT_EQ(pane_->OnMenuChoice(bbd::kPresetMenu, bbd::kCreatePresetEntry), kResultHandled);
  AddPresetStandIn* shown = nullptr;
  for (int32_t i = 0; i < ui_.GetPaneList().count; ++i) {
    if (auto* pane = dynamic_cast<AddPresetStandIn*>(ui_.GetPaneList().data[i])) shown = pane;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown->IsShown(), 0);
  EXPECT_EQ(shown->setup_value, bbd::kToolId) << "the brush's presets, whichever tool is current";
  // The designer is the dialog's target, so what the dialog reports goes to this pane.
  EXPECT_EQ(shown->target, pane_);
}

TEST_F(BitmapBrushDesignerTest, ThePresetBarShowsTheAppliedPresetsNameAndIconElseNoPreset) {
  CTN3ToolPreset preset;
  const vCFRef file(vCString(u"/presets/Wet Dots.tpr"));
  // The preset has no separate name here: the bar is expected to show the file's name without
  // folder and extension.
  ASSERT_EQ(preset.SetFileRef(&file), kResultSuccess);
  CImage icon(8, 8);
  ASSERT_NE(icon.GetPixels(), nullptr);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      const uint32_t red = 0xFFFF0000u;
      // Rows are stepped by GetRowBytes, since a row may be longer than its 8 * 4 bytes of pixels.
      std::memcpy(icon.GetPixels() + static_cast<ptrdiff_t>(y) * icon.GetRowBytes() + 4 * x, &red, 4);
    }
  }
  ASSERT_EQ(preset.SetIcon(&icon), kResultSuccess);
  CWidget* bar = pane_->GetRootWidget()->FindById(bbd::kPresetBar);
  ASSERT_NE(bar, nullptr);
  auto* name = dynamic_cast<CTxWidget*>(bar->FindById(bbd::kPresetName));
  auto* picture = dynamic_cast<CImWidget*>(bar->FindById(bbd::kPresetPicture));
  ASSERT_NE(name, nullptr);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->GetImage(), nullptr);

  // The pointer loses its type in the integer, so it is cast to the tool base first, the type in
  // which the receiver takes tools; the address of a derived object need not be that of its base.
  const int64_t tool = ParamFromPointer(static_cast<CToolBase*>(&brush_));
  (void)pane_->HandleMessage(0xFF001120u, &preset, ParamLow(tool), ParamHigh(tool), 1);
  vCString text;
  name->GetText(text);
  EXPECT_EQ(text, vCString(u"Wet Dots"));
  EXPECT_EQ(picture->IsVisible(), 1);
  uint32_t pixel = 0;
  // The middle pixel is sampled because the icon is square and evenly red: however it was scaled
  // into the picture, its centre covers this place.
  CImage* shown = picture->GetImage();
  std::memcpy(&pixel, shown->GetPixels() + static_cast<ptrdiff_t>(shown->GetHeight() / 2) * shown->GetRowBytes() +
                          4 * (shown->GetWidth() / 2),
              4);
  EXPECT_EQ(pixel, 0xFFFF0000u) << std::hex << pixel;

  // Called without a preset it falls back to the brush's current one. The message above only
  // showed a preset and did not make it current, so the old name must go.
  ASSERT_EQ(pane_->ShowPresetInfo(), kResultSuccess);
  name->GetText(text);
  EXPECT_NE(text, vCString(u"Wet Dots")) << "no preset is current";
}

}  // namespace
