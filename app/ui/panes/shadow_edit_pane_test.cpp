// The sticker shadow editor: the sliders' positions of a record and the
// fields of a position, the pad's offsets kept to the editor's range and its
// drag ended by the release the window system queued, the swatch's hold and
// click, the colour pickers' answers made opaque, and the round trip of an
// edited record through 0xFF001165 into the sticker spray, which holds it to
// its own ranges; Cancel sends nothing.
#include "app/ui/panes/shadow_edit_pane.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/tools/painting/sticker/sticker_gun.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/slider.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/colour_record.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/shadow_effects.h"
#include "platform/events.h"

namespace {

namespace se = shadow_edit;

TEST(ShadowEditValues, SliderPositionsAndPadOffsetsMapToTheFieldsInTheirRanges) {
  ShadowSettings fresh;
  fresh.SetDefaults();
  // The default record has radius 4, opacity 0.625 and both offsets 2: 4 / 50 = 0.08, and (2 + 50)
  // / 100 = 0.52.
  EXPECT_FLOAT_EQ(se::SliderPosition(se::kRadius, fresh), 0.08f);
  EXPECT_FLOAT_EQ(se::SliderPosition(se::kOpacity, fresh), 0.625f);
  EXPECT_FLOAT_EQ(se::SliderPosition(se::kOffsetX, fresh), 0.52f);
  EXPECT_FLOAT_EQ(se::SliderPosition(se::kOffsetY, fresh), 0.52f);

  // One slider move and the whole record expected after it, so that a move which also touched
  // another field would show.
  struct Case {
    int32_t slider;
    float position;
    float radius;
    float opacity;
    int32_t offset_x;
    int32_t offset_y;
  };
  // 0.013 gives a radius of 0.65, as the radius is not rounded. For the offsets 0.515 lands on
  // 51.5, rounded up to 52 and so 2, while 0.504 lands on 50.4 and so 0. The last row's 1.5 is
  // beyond the slider's end and is held to 1, an offset of 50.
  const Case cases[] = {
      {se::kRadius, 0.5f, 25.0f, 0.625f, 2, 2},     {se::kRadius, 0.013f, 0.65f, 0.625f, 2, 2},
      {se::kOpacity, 0.3f, 4.0f, 0.3f, 2, 2},       {se::kOffsetX, 0.0f, 4.0f, 0.625f, -50, 2},
      {se::kOffsetX, 1.0f, 4.0f, 0.625f, 50, 2},    {se::kOffsetY, 0.515f, 4.0f, 0.625f, 2, 2},
      {se::kOffsetY, 0.504f, 4.0f, 0.625f, 2, 0},   {se::kOffsetY, 1.5f, 4.0f, 0.625f, 2, 50},
  };
  for (const Case& c : cases) {
    // A new record for each row, so no row sees the change of the one before. SetDefaults is not
    // called: the untouched fields show that a newly made record has the default values already.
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
  // Moves near the limits of 32 bits: -50 - 2147483647 does not fit in an int32_t, so a sum made
  // in that type would overflow before the clamp.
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
    // Counted before the record is passed on, so the tests can tell one answer from none or two.
    // Other messages are neither counted nor forwarded.
    ++answers;
    return tool.HandleMessage(sticker_gun_msg::kShadowSettings, this, low, high, set);
  }
  CStickerGun tool;
  int32_t answers = 0;
};

class ShadowEditPaneTest : public control_test::ResourceControlTest {
 protected:
  void TearDown() override {
    // Closed panes are flushed before the base class takes down what they were opened in.
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  // Opens the editor by its command, with requester_ as the sender that the answer later goes to.
  // The set-up record is a local of this helper, which is enough because the pane copies the
  // settings while it opens. A null result means no editor is open.
  CTN3ShadowEditPane* Open(const ShadowSettings& settings) {
    CTN3ShadowEditSetup setup;
    setup.item = 0;
    setup.settings = &settings;
    const int64_t param = ParamFromPointer(&setup);
    ui_.ExecuteCommand(static_cast<CommandId>(0xB2DFA1CCu), ParamLow(param), ParamHigh(param), &requester_, 0);
    return dynamic_cast<CTN3ShadowEditPane*>(ui_.GetPane(se::kPaneId));
  }
  // Sends the pane what a moved slider would send, so the value goes through OnValueChanged and on
  // to the preview. The slider widget itself is not dragged.
  void Slide(CTN3ShadowEditPane* pane, int32_t slider, float position) {
    const int64_t param = ParamFromPointer(&position);
    (void)pane->HandleMessage(pane_msg::kValueChanged, pane->FindControl(slider), ParamLow(param), ParamHigh(param), 1);
  }
  static float Position(CTN3ShadowEditPane* pane, int32_t slider) {
    auto* control = dynamic_cast<CTN4Slider*>(pane->FindControl(slider));
    // -1 lies outside 0..1, so a missing slider cannot match an expected position.
    return control != nullptr ? control->GetPosition() : -1.0f;
  }

  ui_test::FakeBackbone backbone_;
  ShadowRequester requester_;
};

TEST_F(ShadowEditPaneTest, OkHandsTheEditedCopyToTheRequesterAndTheSprayKeepsItToItsRange) {
  ShadowSettings mine;
  mine.SetDefaults();
  // The opposite of the default 1, so that a switch reset on the way would be noticed. The
  // colour's alpha of 0x80 does the same for the colour.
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
  // Position 0 is the low end, -50; 0.75 gives 75 - 50 = 25 for the other offset.
  Slide(pane, se::kOffsetX, 0.0f);
  Slide(pane, se::kOffsetY, 0.75f);
  Slide(pane, se::kOpacity, 0.4f);
  auto* preview = pane->GetContentWidget()->FindById(se::kPreview);
  ASSERT_NE(preview, nullptr);
  auto* shadow = dynamic_cast<CWidgetEffectShadow*>(preview->GetEffect0(0));
  ASSERT_NE(shadow, nullptr);
  // The preview's effect has the full 50 of the editor's range. Its opacity is on a 0..255 scale:
  // 0.4 * 255 = 102.
  EXPECT_FLOAT_EQ(shadow->GetRadius(), 50.0f);
  EXPECT_EQ(shadow->GetOffsetX(), -50);
  EXPECT_EQ(shadow->GetOffsetY(), 25);
  EXPECT_EQ(shadow->GetOpacity(), 102);

  // A colour from the precise colour pane arrives opaque; one from a
  // floating picker counts only when it names the editor.
  ColourRecord chosen;
  // An alpha of 0x20, to show that the reply's own alpha is not kept.
  SetColourFromARGB(chosen, 0x20FF8000u);
  const int64_t colour_param = ParamFromPointer(&chosen);
  (void)pane->HandleMessage(se::kFloatingColour, &requester_, ParamLow(colour_param), ParamHigh(colour_param), 1);
  // The sender here is the requester and not the editor, so the floating picker's colour is passed
  // over. The same sender is accepted for the precise colour next, where the sender is not looked
  // at.
  EXPECT_EQ(pane->GetSettings()->colour, 0x80123456u);
  (void)pane->HandleMessage(se::kPreciseColour, &requester_, ParamLow(colour_param), ParamHigh(colour_param), 1);
  EXPECT_EQ(pane->GetSettings()->colour, 0xFFFF8000u);
  EXPECT_EQ(ColourOf(swatch), 0xFFFF8000u);
  EXPECT_EQ(mine.radius, 4.0f) << "the caller's record is never written";

  ASSERT_EQ(pane->EndWithResult(kPaneResultOK), kResultSuccess);
  // Read before any flush: the answer is sent while the pane is closing, inside EndWithResult.
  EXPECT_EQ(requester_.answers, 1);
  ShadowSettings kept;
  // With 0 as the last argument the tool writes its settings into the record; the requester's
  // call, with 1, stored them.
  const int64_t param = ParamFromPointer(&kept);
  (void)requester_.tool.HandleMessage(sticker_gun_msg::kShadowSettings, nullptr, ParamLow(param), ParamHigh(param), 0);
  EXPECT_EQ(kept.on, 0) << "the switch comes through as it was";
  // The editor sent 50 and the spray holds it to 30, so the two ranges differ. The offsets and the
  // opacity come through unchanged.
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
  // An edit is made first, so that Cancel has something to throw away.
  Slide(pane, se::kRadius, 0.9f);
  ASSERT_EQ(pane->EndWithResult(kPaneResultCancel), kResultSuccess);
  EXPECT_EQ(requester_.answers, 0);
  ui_.FlushClosedPanes();

  // Set up directly, without being built or opened. That works here because Setup refuses the
  // record before it makes its copy or touches a control.
  CTN3ShadowEditPane bare;
  CTN3ShadowEditSetup empty;
  const int64_t param = ParamFromPointer(&empty);
  // The first call has a record without settings, the second no record at all; both get the same
  // refusal, and no copy is left behind.
  EXPECT_EQ(bare.Setup(0, 0, ParamLow(param), ParamHigh(param)), kResultBadParameter);
  EXPECT_EQ(bare.Setup(0, 0, 0, 0), kResultBadParameter);
  EXPECT_EQ(bare.GetSettings(), nullptr);
}

TEST_F(ShadowEditPaneTest, ThePadMovesTheShadowFromThePressUntilTheReleaseTheWindowSystemQueued) {
  ShadowSettings mine;
  mine.SetDefaults();
  CTN3ShadowEditPane* pane = Open(mine);
  ASSERT_NE(pane, nullptr);
  CWidget* pad = pane->GetContentWidget()->FindById(se::kPad);
  ASSERT_NE(pad, nullptr);
  auto* backdrop = dynamic_cast<CBackdrop*>(pad->GetRootBackdrop());
  ASSERT_NE(backdrop, nullptr);
  (void)backdrop->SetSize(1000, 1000, 0);
  // The middle of the pad in two systems: at, from the root, for the messages and the dispatched
  // press, and local, on the screen, for the cursor the program reads.
  Point local{pad->GetWidth() / 2, pad->GetHeight() / 2};
  Point at = local;
  pad->LocalToRoot(&at);
  pad->LocalToScreen(&local);
  // The press as the program took it from the queue.
  plat::ResetMessageQueue();
  const plat::WindowHandle handle = main_->GetWindowHandle();
  // Posted and then taken out again, so that the press counts as one already taken from the queue.
  // The drag asks about the release of that press.
  ASSERT_TRUE(plat::PostMessage(handle, plat::kLeftDownMessage, plat::kMouseFlagLeft, plat::PointParam(at.x, at.y)));
  plat::Message taken;
  ASSERT_TRUE(plat::PeekMessage(taken, nullptr, plat::kLeftDownMessage, plat::kLeftDownMessage, true));

  // Far beyond the pad's corner, back near the press; then the release is
  // queued while the busy program still reads the button down, and the
  // pointer goes on elsewhere.
  app_.cursor = local;
  app_.button_down = true;
  int32_t step = 0;
  Point far_offset{};
  // Each call moves the pointer one stage on while the drag loop is running, which is the only way
  // in, as the press does not return before the drag ends.
  app_.hook = [&] {
    switch (++step) {
      case 1:
        app_.cursor = Point{local.x + 400, local.y - 400};
        break;
      case 2:
        // Read at the second step, when the loop has applied the far position of the first; 2 +
        // 400 and 2 - 400 are held to 50 and -50.
        far_offset = Point{pane->GetSettings()->offsetX, pane->GetSettings()->offsetY};
        app_.cursor = Point{local.x + 10, local.y - 10};
        break;
      case 3:
        (void)plat::PostMessage(handle, plat::kLeftUpMessage, 0, plat::PointParam(at.x + 10, at.y - 10));
        // Placed at the opposite side after the release is queued. Were this position still
        // followed, the offsets would end at -50 and 50, not at 12 and -8.
        app_.cursor = Point{local.x - 300, local.y + 300};
        break;
      default:
        // Lets the button go at the eighth step, so a drag that missed the queued release still
        // ends and the test fails instead of hanging.
        app_.button_down = step < 8;
        break;
    }
  };
  backdrop->UpdateHover();
  CWidget* out = nullptr;
  (void)backdrop->DispatchLeftDown(&out, at);
  app_.button_down = false;
  // The hook refers to locals of this test, so it is removed before they go.
  app_.hook = nullptr;
  plat::ResetMessageQueue();

  EXPECT_EQ(far_offset, (Point{50, -50})) << "held to the editor's range";
  // The offset at the press was 2 on both axes, and the last position before the release was 10
  // right and 10 up: 2 + 10 = 12 and 2 - 10 = -8.
  EXPECT_EQ(pane->GetSettings()->offsetX, 12) << "from the press, not from the held value";
  EXPECT_EQ(pane->GetSettings()->offsetY, -8);
  auto* shadow = dynamic_cast<CWidgetEffectShadow*>(pane->GetContentWidget()->FindById(se::kPreview)->GetEffect0(0));
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->GetOffsetX(), 12);
  EXPECT_EQ(shadow->GetOffsetY(), -8);
  // The sliders follow the pad: (12 + 50) / 100 = 0.62 and (-8 + 50) / 100 = 0.42.
  EXPECT_FLOAT_EQ(Position(pane, se::kOffsetX), 0.62f);
  EXPECT_FLOAT_EQ(Position(pane, se::kOffsetY), 0.42f);
}

// The colour commands the editor runs, with their records.
class ColourCommandsUI : public control_test::RecordingUIManager {
 public:
  // Notes the command instead of opening a picker. The colour is read out at once, because the
  // record belongs to the caller and is gone after the call. Both lists grow together, so equal
  // indexes belong to the same command; a missing record is noted as 0.
  ResultCode RunToolCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget*) override {
    const auto* record = PointerFromParam<const ColourRecord>(low, high);
    ran.push_back(id);
    colours.push_back(record != nullptr ? ColourToARGB(*record) : 0u);
    return kResultSuccess;
  }
  std::vector<CommandId> ran;
  std::vector<uint32_t> colours;
};

TEST_F(ShadowEditPaneTest, TheSwatchHeldOpensTheFloatingPickerAndAClickThePreciseOne) {
  ShadowSettings mine;
  mine.SetDefaults();
  mine.colour = 0x80123456u;
  CTN3ShadowEditPane* pane = Open(mine);
  ASSERT_NE(pane, nullptr);
  CTN3Control* swatch = pane->FindControl(se::kSwatch);
  ASSERT_NE(swatch, nullptr);
  ColourCommandsUI colours;
  // Swapped only after the editor has opened through ui_, so the recorder sees nothing but the
  // editor's colour commands.
  SetAppUIManager(&colours);
  const plat::WindowHandle handle = main_->GetWindowHandle();
  struct Hold {
    // The limit is 500 ms: 20 steps make 200 ms and stay a click, 60 steps make 600 ms and float
    // the picker. The third case also runs 60 steps, but its release is in the queue from the
    // start, so it must stay a click.
    int32_t steps;        // 10 ms each
    bool queued_release;  // the window system had the button up at once
    bool floats;
  };
  // A press the program is too late to follow is a click, however long it
  // took to get to it.
  for (const Hold& h : {Hold{20, false, false}, Hold{60, false, true}, Hold{60, true, false}}) {
    colours.ran.clear();
    colours.colours.clear();
    plat::ResetMessageQueue();
    ASSERT_TRUE(plat::PostMessage(handle, plat::kLeftDownMessage, plat::kMouseFlagLeft, 0));
    plat::Message taken;
    // Takes only the press; a release posted after it stays in the queue for the hold to find.
    ASSERT_TRUE(plat::PeekMessage(taken, nullptr, plat::kLeftDownMessage, plat::kLeftDownMessage, true));
    if (h.queued_release) {
      ASSERT_TRUE(plat::PostMessage(handle, plat::kLeftUpMessage, 0, 0));
    }
    app_.button_down = true;
    // Lets the button go after this many steps, so that the hold's loop ends in the cases where no
    // release is queued.
    app_.release_after = h.steps;
    Point at;
    const int64_t param = ParamFromPointer(&at);
    const ResultCode answer =
        pane->HandleMessage(pane_msg::kControlPressed, swatch, ParamLow(param), ParamHigh(param), 1);
    app_.button_down = false;
    app_.release_after = 0;
    if (h.floats) {
      ASSERT_EQ(colours.ran.size(), 1u) << h.steps;
      EXPECT_EQ(colours.ran[0], se::kTriggerFloatingColour);
      EXPECT_EQ(colours.colours[0], 0xFF123456u) << "always opaque";
      EXPECT_EQ(answer, kResultHandled) << "no click follows";
    } else {
      // A short press runs no command by itself: it is left unhandled, and the click that would
      // follow is sent separately at the end of the test.
      EXPECT_TRUE(colours.ran.empty()) << h.steps << " " << h.queued_release;
    }
  }
  plat::ResetMessageQueue();
  colours.ran.clear();
  colours.colours.clear();
  Point at;
  const int64_t param = ParamFromPointer(&at);
  (void)pane->HandleMessage(pane_msg::kControlClicked, swatch, ParamLow(param), ParamHigh(param), 1);
  ASSERT_EQ(colours.ran.size(), 1u);
  EXPECT_EQ(colours.ran[0], se::kShowPreciseColour);
  // The alpha of 0x80 is still there, unlike in the floating picker's record above.
  EXPECT_EQ(colours.colours[0], 0x80123456u) << "the colour as it is kept";
  // The recorder is a local, so the program's manager is set back before it goes out of scope.
  SetAppUIManager(&ui_);
}

}  // namespace
