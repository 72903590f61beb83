// The splash on a real X server: start-up goes on without pumping once the
// splash is up, so the splash must show its picture and captions by then.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/core/app_core_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/text_widgets/text_widget_classes.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/windows.h"

namespace {

class SplashOnX11 : public core_test::CoreFolderTest {
 protected:
  void SetUp() override {
    CoreFolderTest::SetUp();
    if (!plat::StartRealBackend()) {
      plat::SelectBackend(plat::Backend::kHeadless);
      GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
    }
    started_ = true;
    plat::SetProgramFolderForTesting(tintora_test::ProgramPath(std::string(TINTORA_PROGRAM_DIR) + "/").c_str());
    ASSERT_EQ(RegisterTextWidgetClasses(), kResultSuccess);
    ASSERT_EQ(StartFreeType(), kResultSuccess);
    BuildCoverageTables(1.0f);
    plat::ResetMessageQueue();
  }
  void TearDown() override {
    if (started_) {
      StopFreeType();
      plat::StopRealBackend();
    }
    plat::ResetMessageQueue();
    plat::SelectBackend(plat::Backend::kHeadless);
    CoreFolderTest::TearDown();
  }
  bool started_ = false;
};

TEST_F(SplashOnX11, TheSplashShowsItsPictureBeforeStartUpGoesOn) {
  core_test::TestApp app;
  ASSERT_EQ(app.Initialise(), kResultSuccess);
  // Nothing ticks here: the splash's one pump step takes this.
  plat::PostThreadMessage(0x8400, 0, 0);
  ASSERT_EQ(app.ShowSplash(), kResultSuccess);
  CWindowBase* splash = app.GetSplashWindow();
  ASSERT_NE(splash, nullptr);
  const CImage* image = splash->GetBackdrop()->GetWindowImage();
  ASSERT_NE(image, nullptr);
  const int32_t width = image->GetWidth();
  const int32_t height = image->GetHeight();

  // What the screen shows now, with nothing pumped since: the window image,
  // opaque where no compositing manager runs.
  const std::vector<uint32_t> shown = plat::ReadBackWindowForTesting(splash->GetWindowHandle(), width, height);
  ASSERT_EQ(shown.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
  int32_t wrong = 0;
  int32_t distinct_rows = 0;
  {
    CImNav nav(const_cast<CImage*>(image));
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        if (shown[static_cast<size_t>(y) * width + x] != (nav.GetRow(y)[x] & 0xFFFFFF)) ++wrong;
      }
      if (y > 0 && nav.GetRow(y)[width / 2] != nav.GetRow(y - 1)[width / 2]) ++distinct_rows;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(distinct_rows, 0) << "the picture is more than one colour";
  EXPECT_EQ(app.CloseSplash(), kResultSuccess);
}

}  // namespace
