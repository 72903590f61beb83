/*
 * Checks the main backdrop's behaviour through its public calls and messages: painting, minimum
 * size, key handling, the notice's fade and the Escape key. Most tests build a fresh application
 * and a backdrop from the resources, call the backdrop directly and read the result back from its
 * widgets, images or state. The title test needs neither, as it calls a free function. The last
 * test instead uses a started application with a front document, because Escape acts on that
 * document's script.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/core/app_core_test_support.h"
#include "app/core/backbone.h"
#include "app/core/main_backdrop.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/image_widget.h"
#include "platform/clock.h"

namespace {

class MainBackdropTest : public core_test::CoreFolderTest {
 protected:
  // A failed ASSERT leaves this function at once and the test body is skipped, but TearDown still
  // runs, possibly with backdrop_ null.
  void SetUp() override {
    CoreFolderTest::SetUp();
    plat::SetProgramFolderForTesting(tintora_test::ProgramPath(std::string(TINTORA_PROGRAM_DIR) + "/").c_str());
    ASSERT_EQ(RegisterTextWidgetClasses(), kResultSuccess);
    ASSERT_EQ(StartFreeType(), kResultSuccess);
    app_ = std::make_unique<core_test::TestApp>();
    ASSERT_EQ(app_->Initialise(), kResultSuccess);
    backdrop_ = core_test::MainBackdropFromResources(*app_);
    ASSERT_NE(backdrop_, nullptr);
  }
  // The backdrop is a raw pointer, so it is destroyed by hand, while the application it was made
  // from still exists; the base's TearDown comes last, mirroring SetUp.
  void TearDown() override {
    if (backdrop_ != nullptr) backdrop_->destroy(1);
    app_.reset();
    StopFreeType();
    CoreFolderTest::TearDown();
  }
  uint32_t PixelAt(int32_t x, int32_t y) {
    CImNav nav(backdrop_->GetWindowImage());
    return nav.GetRow(y)[x];
  }
  std::unique_ptr<core_test::TestApp> app_;
  CKDWBackdrop* backdrop_ = nullptr;
};

// The sampled point is the middle of the 200 by 100 area. A child that painted there would replace
// the background colour, so finding the colour unchanged shows that nothing covers it.
TEST_F(MainBackdropTest, TheOverlayWidgetsAreClearOverThePaintingArea) {
  ASSERT_EQ(backdrop_->SetSize(200, 100, 0), kResultSuccess);
  backdrop_->SetBackgroundColour(0xFF123456u);
  ASSERT_EQ(backdrop_->RenderChildren(Rect{0, 0, 200, 100}), kResultSuccess);
  EXPECT_EQ(PixelAt(100, 50), 0xFF123456u);
}

// "Tintora 5" less one character is "Tintora " and gains the product name; less two it is
// "Tintora" and gains " - Harbour". "Painter XY" less two keeps its own space, hence the two
// spaces before the dash.
TEST(WindowTitle, AMissingBaseStringGivesTheBuiltInTextNotItsMark) {
  const vCString name(u"Harbour");
  struct Case {
    const char16_t* base;
    const vCString* painting;
    const char16_t* title;
  };
  for (const Case& c : {Case{u"Tintora 5", nullptr, u"Tintora Tintora"}, Case{u"Tintora 5", &name, u"Tintora - Harbour"},
                        Case{u"%%String Table Error", nullptr, u"Tintora Tintora"},
                        Case{u"%%String Table Error", &name, u"Tintora - Harbour"},
                        Case{u"Painter XY", &name, u"Painter  - Harbour"}}) {
    EXPECT_EQ(std::u16string(ComposeWindowTitle(vCString(c.base), vCString(u"Tintora"), c.painting).c_str()),
              std::u16string(c.title));
  }
}

TEST_F(MainBackdropTest, ASizeBelow30By30IsAppliedAs30By30WithSelectionImagesToMatch) {
  ASSERT_EQ(backdrop_->SetSize(20, 10, 0), kResultSuccess);
  EXPECT_EQ(backdrop_->GetWidth(), 30);
  EXPECT_EQ(backdrop_->GetHeight(), 30);
  ASSERT_NE(backdrop_->GetSelectionViewImage(), nullptr);
  EXPECT_EQ(backdrop_->GetSelectionViewImage()->GetWidth(), 30);
  EXPECT_EQ(backdrop_->GetSelectionViewImage()->GetHeight(), 30);
  Point size;
  ASSERT_EQ(backdrop_->GetSelectionBackdropSize(&size), 1);
  EXPECT_EQ(size.x, 30);
  // The script player may ask for more; never less than the backdrop.
  ASSERT_EQ(backdrop_->EnsureSelectionImageSize(100, 10, 1), kResultSuccess);
  // The sides are settled separately: the width grows from 30 to the requested 100, while the
  // requested height of 10 leaves the 30 in place.
  EXPECT_EQ(backdrop_->GetSelectionViewImage()->GetWidth(), 100);
  EXPECT_EQ(backdrop_->GetSelectionViewImage()->GetHeight(), 30);
}

// The state here is 1, requested but not yet running, and a key already cancels it.
TEST_F(MainBackdropTest, AnyKeyWhileTheAnimationRunsStopsItAndIsConsumed) {
  backdrop_->ToggleAnimation();
  ASSERT_EQ(backdrop_->GetAnimationState(), 1);
  CWidget* out = nullptr;
  EXPECT_EQ(backdrop_->OnKeyDown(&out, 'A'), 0);
  // Besides the 0 returned, the out widget names the backdrop as the one that took the key.
  EXPECT_EQ(out, backdrop_);
  EXPECT_EQ(backdrop_->GetAnimationState(), 0);
  // The message toggles it as the command does.
  EXPECT_EQ(backdrop_->HandleMessage(backdrop_msg::kToggleAnimation, nullptr, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(backdrop_->GetAnimationState(), 1);
  EXPECT_EQ(backdrop_->HandleMessage(backdrop_msg::kToggleAnimation, nullptr, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(backdrop_->GetAnimationState(), 0);
}

TEST_F(MainBackdropTest, AWarningNoticeShowsItsStatesCentredAndFadesAway) {
  plat::ManualClock::Reset();
  ASSERT_EQ(backdrop_->SetSize(800, 600, 0), kResultSuccess);
  struct Case {
    uint32_t message;
    int32_t state;
  };
  // Neighbouring cases expect different states, so an icon or text left over from the previous
  // message fails the check.
  for (const Case c : {Case{0xFF0010D7u, 3}, Case{0xFF0010D2u, 1}, Case{0xFF0010D1u, 0}, Case{0xFF0010D8u, 4}}) {
    ASSERT_EQ(backdrop_->HandleMessage(c.message, nullptr, 0, 0, 1), kResultSuccess);
    CWidget* notice = backdrop_->GetWarningNotice();
    ASSERT_NE(notice, nullptr);
    auto* icon = dynamic_cast<CImWidget*>(notice->FindById(kWarningNoticeIconId));
    auto* text = dynamic_cast<CTxWidget*>(notice->FindById(kWarningNoticeTextId));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(icon->GetImageIndex(), c.state) << std::hex << c.message;
    EXPECT_EQ(text->GetTextListIndex(), c.state) << std::hex << c.message;
    EXPECT_EQ(notice->IsVisible(), 1);
    EXPECT_EQ(notice->GetOpacity(), 255u);
    EXPECT_EQ(notice->GetPosition().x, (800 - notice->GetWidth()) / 2);
  }
  CWidget* notice = backdrop_->GetWarningNotice();
  // The clock did not move during the loop, so the fade is 875 ms on from the last message, and
  // the opacity must be near half of 255. At 1875 ms the notice must be hidden.
  plat::ManualClock::Advance(875);
  backdrop_->StepWarningNotice();
  EXPECT_GT(notice->GetOpacity(), 100u);
  EXPECT_LT(notice->GetOpacity(), 155u);
  plat::ManualClock::Advance(1000);
  backdrop_->StepWarningNotice();
  EXPECT_EQ(notice->IsVisible(), 0);
}

}  // namespace

namespace {

using core_test::StartedAppTest;

class CountedAnnotations : public CScriptAnnotationManager {
 public:
  explicit CountedAnnotations(int32_t* stops) : stops_(stops) {}
  void StopAudio() override { ++*stops_; }

 private:
  int32_t* stops_;
};

// The annotation object made by the base is destroyed before its pointer is overwritten, as
// nothing else here would release it.
class PlayingScript : public CScriptManager {
 public:
  explicit PlayingScript(int32_t* stops) {
    annotations->destroy(1);
    annotations = new CountedAnnotations(stops);
  }
};

// Escape, after the backbone has had it, stops the front painting's sound
// annotation and pauses its playback; other keys do neither.
TEST_F(StartedAppTest, EscapeStopsTheFrontPaintingsAnnotationsAndPausesItsPlayback) {
  CDocument* front = app->GetBackbone()->GetDocumentManager().GetFrontDocument();
  ASSERT_NE(front, nullptr);
  auto* backdrop = dynamic_cast<CKDWBackdrop*>(GetMainWindow()->GetBackdrop());
  ASSERT_NE(backdrop, nullptr);
  int32_t stops = 0;
  auto* script = new PlayingScript(&stops);
  front->SetScriptManager(script);
  script->SetState(kScriptPlaying);
  CWidget* out = nullptr;
  // An ordinary key goes first, to show that the count and the state change only with Escape, key
  // 27.
  EXPECT_EQ(backdrop->OnKeyDown(&out, 'Q'), kResultSuccess);
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(script->GetState(), kScriptPlaying);
  EXPECT_EQ(backdrop->OnKeyDown(&out, 27), kResultSuccess);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(script->GetState(), kScriptPlayingPaused);
}

}  // namespace
