// The bitmap brush's mask file comes from the file the user chooses at its
// file location; a cancelled choice is the brush's "cancelled".
#include "app/ui/bitmap_brush_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/ui/command_test_support.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/ui_manager.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

// Points the home and data folders into a temporary folder, so that the file locations are worked
// out there and not in the real user's folders.
class BitmapBrushServicesTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    environment_.Set("HOME", (folder_.root() / "home").string().c_str());
    environment_.Set("XDG_DATA_HOME", (folder_.root() / "data").string().c_str());
    // A null value is given for these so that settings of the machine running the test do not
    // override the folders above.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_PICTURES_DIR", "XDG_DOCUMENTS_DIR"}) environment_.Set(name, nullptr);
    std::filesystem::create_directories(folder_.root() / "home/Documents");
    std::filesystem::create_directories(folder_.root() / "home/Pictures");
    strings_ = std::make_unique<ui_test::AppStrings>(
        std::vector<std::pair<uint32_t, std::u16string>>{{150167, u"TintoraTest"}, {100, u"Test"}});
    // Comes last, after the environment, the folders and the strings are in place.
    manager_.GetFileLocationManager()->Initialise();
  }
  void TearDown() override {
    strings_.reset();
    CommandTest::TearDown();
  }

  // Declared first and so destroyed last, after the environment that points into it.
  tintora_test::TempFolder folder_{"bitmap-brush-services"};
  tintora_test::ScopedEnvironment environment_;
  std::unique_ptr<ui_test::AppStrings> strings_;
};

TEST_F(BitmapBrushServicesTest, TheMaskFileIsTheOneTheUserChooses) {
  CTN3BitmapBrushServices services;
  EXPECT_EQ(GetBitmapBrushServices(), &services);
  folder_.Make("home/Pictures/stamp.png", "picture");
  plat::FileDialogAnswer chosen;
  chosen.outcome = plat::FileDialogOutcome::kChosen;
  chosen.path = folder_.Path("home/Pictures/stamp.png");
  // The answer must be queued before the request, as no user is there to choose.
  plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  vCFRef file;
  ASSERT_EQ(services.ResolveFileLocation(kFileLocationBrushMask, 1, &file), kResultSuccess);
  EXPECT_EQ(file.GetPath(), vCString(folder_.Path("home/Pictures/stamp.png").c_str()));
  ASSERT_EQ(plat::HeadlessDialogs::FileDialogs().size(), 1u);
  EXPECT_EQ(plat::HeadlessDialogs::FileDialogs()[0].kind, plat::FileDialogKind::kOpen);

  // A default answer carries no choice and so stands for the user cancelling.
  plat::HeadlessDialogs::QueueFileDialogAnswer(plat::FileDialogAnswer{});
  EXPECT_EQ(services.ResolveFileLocation(kFileLocationBrushMask, 1, &file), kResultHandled);
  // Nothing is queued for this call: with ask at 0 it returns before any dialog is reached.
  EXPECT_EQ(services.ResolveFileLocation(kFileLocationBrushMask, 0, &file), kResultHandled);
}

}  // namespace
