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

// The handlers a played command reaches, logged and not run.
class RunLoggingUIManager : public ui_test::ScriptedUIManager {
 public:
  ResultCode RunMainCommand(CommandId id, vCCmdTarget*) override {
    ran.push_back({id, 0});
    return kResultSuccess;
  }
  ResultCode RunToolCommand(CommandId id, int32_t low, int32_t, vCCmdTarget*) override {
    ran.push_back({id, low});
    return kResultSuccess;
  }
  std::vector<std::pair<CommandId, int32_t>> ran;
};
class RecordedCommandTest : public ui_test::CommandTestOf<RunLoggingUIManager> {};

// A script runs a parameter command only with the parameter the recorder
// writes it with: an integer where the handler takes the address of a float
// would be taken for an address.
TEST_F(RecordedCommandTest, APlayedCommandRunsOnlyWithTheParameterItIsRecordedWith) {
  CTN3ScriptManagerServices services;
  struct Row {
    CommandId id;
    const char16_t* type;
    bool runs;
  };
  for (const Row& row : {Row{0xB2DFA125u, u"", true},             // "Clean Brush"
                         Row{0xB2DFA044u, u"", false},            // "File Save"
                         Row{0xB2DFA1BBu, u"real", true},         // the tool's size
                         Row{0xB2DFA1BBu, u"int32", false},
                         Row{0xB2DFA1A2u, u"uint32", true},       // a layer by its index
                         Row{0xB2DFA1A2u, u"LayerProp", false},
                         Row{0xB2DFA1B4u, u"LayerTwoOp", true},
                         Row{0xB2DFA1C1u, u"flag", true},
                         Row{0xB2DFA1C4u, u"int32", false},       // a file by its reference
                         Row{0xB2DFA1C0u, u"Rect", false}}) {
    manager_.ran.clear();
    EXPECT_EQ(services.RunRecordedCommand(row.id, vCString(row.type), 7, 0), kResultSuccess);
    EXPECT_EQ(manager_.ran.size(), row.runs ? 1u : 0u) << std::hex << row.id;
  }
}

}  // namespace
