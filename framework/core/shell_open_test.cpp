#include "framework/core/shell_open.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/folder_ref.h"
#include "framework/core/app_services_test_support.h"
#include "platform/native_path.h"
#include "platform/shell.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::ShellOpenResult;

class ShellOpenTest : public tintora_test::TempFolderTest {
 protected:
  ShellOpenTest() : TempFolderTest("shell") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    Make("notes.txt", "x");
    plat::HeadlessShell::Reset();
  }
  void TearDown() override {
    plat::HeadlessShell::Reset();
    TempFolderTest::TearDown();
  }

  vCString Path(const std::string& relative) const { return vCString(TempFolderTest::Path(relative).c_str()); }
};

TEST_F(ShellOpenTest, ATextThatNamesNothingIsNotHandedOn) {
  EXPECT_EQ(ShellOpenPath(Path("missing.txt")), kResultFileNotFound);
  EXPECT_EQ(ShellOpenPath(u"C:\\nothing\\here.txt"), kResultFileNotFound);
  EXPECT_EQ(ShellOpenPath(vCString()), kResultFileNotFound);
  EXPECT_TRUE(plat::HeadlessShell::Opened().empty());
}

TEST_F(ShellOpenTest, FilesFoldersAndAddressesAreHandedToTheShell) {
  tintora_test::FakeAppServices app;
  app.main_window = reinterpret_cast<plat::WindowHandle>(0x42);

  EXPECT_EQ(ShellOpenPath(Path("NOTES.TXT")), kResultSuccess);
  EXPECT_EQ(ShellOpenRef(vCFolderRef(Path("")), u"--new-window"), kResultSuccess);
  EXPECT_EQ(vCFRef(Path("notes.txt")).OpenInShell(), kResultSuccess);
  EXPECT_EQ(ShellOpen(u"https://example.org/help?topic=brushes", vCString()), kResultSuccess);

  const std::vector<plat::ShellOpenRecord> opened = plat::HeadlessShell::Opened();
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[0].target, Path("NOTES.TXT").c_str());
  EXPECT_EQ(opened[0].owner, reinterpret_cast<plat::WindowHandle>(0x42));
  EXPECT_EQ(opened[1].parameters, u"--new-window");
  EXPECT_EQ(opened[2].parameters, u"");
  EXPECT_EQ(opened[3].target, u"https://example.org/help?topic=brushes");
}

TEST_F(ShellOpenTest, TheShellsAnswersBecomeResultCodes) {
  const struct {
    ShellOpenResult shell;
    ResultCode code;
  } cases[] = {
      {ShellOpenResult::kStarted, kResultSuccess},          {ShellOpenResult::kNotFound, kResultFileNotFound},
      {ShellOpenResult::kAccessDenied, kResultBadParameter}, {ShellOpenResult::kNoAssociation, kResultBadParameter},
      {ShellOpenResult::kOutOfMemory, kResultOutOfMemory},   {ShellOpenResult::kBadFormat, kResultDamagedObject},
  };
  for (const auto& item : cases) {
    plat::HeadlessShell::QueueResult(item.shell);
    EXPECT_EQ(ShellOpenPath(Path("notes.txt")), item.code) << static_cast<int>(item.shell);
  }
}

TEST(ShortcutTest, ShortcutNamesAreRecognisedButNeverFollowed) {
  const struct {
    const char16_t* name;
    bool shortcut;
  } cases[] = {{u".lnk", true}, {u"Brushes.lnk", true}, {u"a.LNK", false}, {u"PIC.LNK", false},
               {u"lnk", false}, {u"a.lnk.txt", false},  {u"", false}};
  for (const auto& item : cases) EXPECT_EQ(IsShortcutName(item.name), item.shortcut);

  vCFRef marker;
  vCFolderRef folder_marker;
  vCFRef* file = &marker;
  vCFolderRef* folder = &folder_marker;
  EXPECT_EQ(ResolveShortcut(u"C:\\Links\\Brushes.lnk", &file, &folder), kResultGenericFailure);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(folder, nullptr);
}

}  // namespace
