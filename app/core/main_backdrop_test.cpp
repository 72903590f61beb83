#include <gtest/gtest.h>

#include <memory>

#include "app/core/app_core_test_support.h"
#include "app/core/main_backdrop.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

class MainBackdropTest : public core_test::CoreFolderTest {
 protected:
  void SetUp() override {
    CoreFolderTest::SetUp();
    plat::SetProgramFolderForTesting(tintora_test::ProgramPath(std::string(TINTORA_PROGRAM_DIR) + "/").c_str());
    app_ = std::make_unique<core_test::TestApp>();
    ASSERT_EQ(app_->Initialise(), kResultSuccess);
    backdrop_ = core_test::MainBackdropFromResources(*app_);
    ASSERT_NE(backdrop_, nullptr);
  }
  void TearDown() override {
    if (backdrop_ != nullptr) backdrop_->destroy(1);
    app_.reset();
    CoreFolderTest::TearDown();
  }
  uint32_t PixelAt(int32_t x, int32_t y) {
    CImNav nav(backdrop_->GetWindowImage());
    return nav.GetRow(y)[x];
  }
  std::unique_ptr<core_test::TestApp> app_;
  CKDWBackdrop* backdrop_ = nullptr;
};

TEST_F(MainBackdropTest, TheOverlayWidgetsAreClearOverThePaintingArea) {
  ASSERT_EQ(backdrop_->SetSize(200, 100, 0), kResultSuccess);
  backdrop_->SetBackgroundColour(0xFF123456u);
  ASSERT_EQ(backdrop_->RenderChildren(Rect{0, 0, 200, 100}), kResultSuccess);
  EXPECT_EQ(PixelAt(100, 50), 0xFF123456u);
}

}  // namespace
