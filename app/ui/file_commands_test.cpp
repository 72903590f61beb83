#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/layers/project_info.h"
#include "app/ui/command_test_support.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_test_support.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

constexpr uint32_t kSave = ui_msg::kSavePainting;
constexpr uint32_t kOpen = ui_msg::kOpenPainting;
constexpr uint32_t kGenerations = ui_msg::kMakeGenerations;

std::u16string Text(const vCString& text) { return text.c_str(); }

class FileCommandsTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The paintings' dialogs start in the documents folder.
    root_ = tintora_test::MakeTempFolder("file-commands");
    ASSERT_FALSE(root_.empty());
    environment_.Set("HOME", (root_ / "home").string().c_str());
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR"}) {
      environment_.Set(name, nullptr);
    }
    std::filesystem::create_directories(root_ / "home/Documents");
    // The painting file type, as the file location manager reads it.
    strings_ = std::make_unique<ui_test::AppStrings>(
        std::vector<std::pair<uint32_t, std::u16string>>{{210, u".ptg"}, {0xB2D06011u, u"Tintora Painting"}});
    manager_.GetFileLocationManager()->Initialise();
    front_.name = u"sea";
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      void* record = PointerFromParam<void>(ParamLow(param), ParamHigh(param));
      if (message == ui_msg::kFrontProjectInfo) {
        *static_cast<CProjectInfo**>(record) = has_front ? &front_ : nullptr;
        return kResultSuccess;
      }
      if (message == ui_msg::kDocumentCount) {
        *static_cast<int32_t*>(record) = documents;
        return kResultSuccess;
      }
      if ((message == kSave || message == kOpen) && set == 1) {
        const auto* info = static_cast<CProjectInfo*>(record);
        files.push_back(Text(info->file.GetPath()));
        names.push_back(Text(info->name));
        if (message == kOpen && answer != kResultSuccess && answer != kResultHandled) ++documents;  // half-loaded
        return answer;
      }
      return kResultSuccess;
    };
  }
  void TearDown() override {
    strings_.reset();
    CommandTest::TearDown();
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  std::filesystem::path root_;
  tintora_test::ScopedEnvironment environment_;
  std::unique_ptr<ui_test::AppStrings> strings_;
  CProjectInfo front_;
  bool has_front = true;
  int32_t documents = 1;
  ResultCode answer = kResultSuccess;
  std::vector<std::u16string> files;
  std::vector<std::u16string> names;
};

TEST_F(FileCommandsTest, SavingAPaintingWithAFileWritesItOnlyWhenItChanged) {
  front_.file.SetPathText(vCString(u"C:\\Paintings\\sea.ptg"));
  front_.modified = 0;
  EXPECT_EQ(manager_.RunMainCommand(0xB2DFA044u, nullptr), kResultSuccess);  // "File Save"
  EXPECT_FALSE(backbone_.Got(kSave));
  EXPECT_FALSE(backbone_.Got(kGenerations));
  front_.modified = 1;
  EXPECT_EQ(manager_.RunMainCommand(0xB2DFA044u, nullptr), kResultSuccess);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], u"C:\\Paintings\\sea.ptg");
  EXPECT_EQ(names[0], u"sea");
  // The generations are made first, then the save.
  std::vector<uint32_t> order;
  for (const ui_test::SentMessage& m : backbone_.sent) {
    if (m.message == kGenerations || m.message == kSave) order.push_back(m.message);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{kGenerations, kSave}));
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty());
  // Without a painting there is nothing to save.
  has_front = false;
  EXPECT_EQ(manager_.SaveDocument(0, nullptr), kResultBadParameter);
}

TEST_F(FileCommandsTest, SaveAsAndAPaintingWithoutAFileAskForOne) {
  plat::FileDialogAnswer chosen;
  chosen.outcome = plat::FileDialogOutcome::kChosen;
  chosen.path = tintora_test::PathBelow(root_, "home/Documents/harbour");
  plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  EXPECT_EQ(manager_.SaveDocument(0, nullptr), kResultSuccess);  // no file yet: as save-as
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], u"harbour");
  EXPECT_TRUE(ui_test::EndsWith(files[0], u"harbour.ptg"));
  ASSERT_EQ(plat::HeadlessDialogs::FileDialogs().size(), 1u);
  // Cancelled: handled, nothing written, nothing shown.
  plat::HeadlessDialogs::QueueFileDialogAnswer(plat::FileDialogAnswer{});
  EXPECT_EQ(manager_.SaveDocument(1, nullptr), kResultHandled);
  EXPECT_EQ(files.size(), 1u);
  EXPECT_TRUE(ui_test::BoxTexts().empty());
}

TEST_F(FileCommandsTest, AFailedSaveIsShown) {
  ui_test::AppStrings strings({{0xB2D05EF3u, u"The painting could not be saved."}});
  front_.file.SetPathText(vCString(u"C:\\Paintings\\sea.ptg"));
  front_.modified = 1;
  answer = kResultFileReadWriteError;
  EXPECT_EQ(manager_.SaveDocument(0, nullptr), kResultSuccess);
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"The painting could not be saved."));
}

TEST_F(FileCommandsTest, OpeningAFileTellsTheInterfaceOrDiscardsWhatFailedToLoad) {
  vCFRef file(vCString(u"C:\\Paintings\\boat.ptg"));
  const int64_t address = ParamFromPointer(&file);
  EXPECT_EQ(manager_.RunToolCommand(0xB2DFA1C4u, ParamLow(address), ParamHigh(address), nullptr), kResultSuccess);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], u"C:\\Paintings\\boat.ptg");
  EXPECT_EQ(names[0], u"boat");
  EXPECT_EQ(delegate_.Of(0xFF001203u).size(), 1u);  // a painting was opened

  ui_test::AppStrings strings({{0xB2D05EF1u, u"Not a painting."}, {0xB2D05EF2u, u"Could not open."}});
  answer = kResultInvalidFile;
  EXPECT_EQ(manager_.OpenDocument(&file), kResultSuccess);
  ASSERT_EQ(backbone_.Notified(ui_msg::kCloseFrontDocument).size(), 1u) << "the half-loaded painting goes";
  std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"Not a painting."));
  // Already open: brought to the front, nothing shown.
  answer = kResultHandled;
  plat::HeadlessDialogs::Reset();
  EXPECT_EQ(manager_.OpenDocument(&file), kResultSuccess);
  EXPECT_TRUE(ui_test::BoxTexts().empty());
  EXPECT_EQ(delegate_.Of(0xFF001203u).size(), 1u);
  // "File Open" asks for the file; cancelling it opens nothing.
  files.clear();
  EXPECT_EQ(manager_.RunMainCommand(0xB2DFA043u, nullptr), kResultSuccess);
  EXPECT_EQ(plat::HeadlessDialogs::FileDialogs().size(), 1u);
  EXPECT_TRUE(files.empty());
}

}  // namespace
