#include "app/ui/script_manager_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/command_test_support.h"
#include "app/ui/file_location_manager.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

class ScriptChoiceTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    environment_.Set("HOME", (folder_.root() / "home").string().c_str());
    environment_.Set("XDG_DATA_HOME", (folder_.root() / "data").string().c_str());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) environment_.Set(name, nullptr);
    std::filesystem::create_directories(folder_.root() / "home" / "Documents");
    ASSERT_EQ(manager_.GetFileLocationManager()->Initialise(), kResultSuccess);
  }

  tintora_test::TempFolder folder_{"script-choice"};
  tintora_test::ScopedEnvironment environment_;
  ui_test::AppStrings strings_{{{292, u".tsc"},
                                {0xB2D06063u, u"Tintora scripts"},
                                {150167, u"TintoraTest"},
                                {150175, u"Resources:Default Resources|Content"}}};
};

// A recording is saved, and a script chosen to play, in the scripts
// folder's own dialogs.
TEST_F(ScriptChoiceTest, TheScriptManagersChooseInTheScriptsFolder) {
  CTN3ScriptManagerServices services;
  EXPECT_EQ(GetScriptManagerServices(), &services);
  const std::u16string chosen = folder_.Path("home/Documents/walk.tsc");
  for (const int32_t save : {1, 0}) {
    plat::HeadlessDialogs::Reset();
    plat::FileDialogAnswer answer;
    answer.outcome = plat::FileDialogOutcome::kChosen;
    answer.path = chosen;
    plat::HeadlessDialogs::QueueFileDialogAnswer(answer);
    vCFRef out;
    ASSERT_EQ(services.ChooseScriptFile(save, vCString(u"Walk"), &out), kResultSuccess);
    EXPECT_EQ(std::u16string(out.GetPath().c_str()), chosen);
    const auto dialogs = plat::HeadlessDialogs::FileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, save != 0 ? plat::FileDialogKind::kSave : plat::FileDialogKind::kOpen);
    ASSERT_FALSE(dialogs[0].filters.empty());
    EXPECT_NE(dialogs[0].filters[0].patterns.find(u"*.tsc"), std::u16string::npos);
  }
  // A cancelled dialog is the manager's cancel.
  plat::HeadlessDialogs::Reset();
  vCFRef out;
  EXPECT_EQ(services.ChooseScriptFile(1, vCString(u"Walk"), &out), kResultHandled);
}

}  // namespace
