/*
 * Runs the first-start installation of the default resources against a scratch folder tree and
 * examines what it leaves behind. The fixture points HOME into that tree, makes an application
 * there and loads a small string table, so that the folder names and messages are known. A test
 * then lays out files under root_, calls the installation or one of its marker functions, and
 * compares the resulting files, the marker and the message boxes the headless dialogs recorded.
 */
#include "app/core/default_resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/app_core_test_support.h"
#include "framework/core/mem_file.h"
#include "platform/dialogs.h"

namespace {

using core_test::StringFile;
using core_test::Utf16Bytes;

// The base fixture supplies the folder tree; app_ lives strictly inside it, made after the base
// set-up and dropped before the base tear-down.
class DefaultResourcesTest : public core_test::CoreFolderTest {
 protected:
  void SetUp() override {
    CoreFolderTest::SetUp();
    // The old value is copied into a std::string before setenv, because the pointer getenv returns
    // need not survive a change to the variable.
    const char* old = getenv("HOME");
    had_home_ = old != nullptr;
    if (old != nullptr) old_home_ = old;
    setenv("HOME", (root_ / "home").string().c_str(), 1);
    std::filesystem::create_directories(root_ / "home/Documents");
    // Made once the program folder is the test's: the application takes it when made.
    app_ = std::make_unique<core_test::TestApp>();
    // These strings and kUser belong together: "Resources:Defaults" leads to
    // program/Resources/Defaults, and the second part names the last folder of kUser. Change one
    // and the paths the tests look at no longer match.
    Load({{150167, "UserFolder", u"TintoraTest"},
          {kStringResourceFolders, "Folders", u"Resources:Defaults|User Resources"},
          {kStringOlderProductFolder, "Older", u"Tintora"},
          {kStringOlderResourcesFolder, "OlderResources", u"Resources"},
          {kStringResourcesNotInstalled, "NotInstalled", u"Not installed|Marker: |No folder"},
          {kStringResourcesNotMigrated, "NotMigrated", u"Not migrated"}});
  }
  void TearDown() override {
    app_.reset();
    // A HOME that was not set is removed again rather than left empty, which other code could tell
    // apart.
    if (had_home_) {
      setenv("HOME", old_home_.c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    CoreFolderTest::TearDown();
  }
  void Load(const std::vector<core_test::StringEntry>& entries) {
    vCMemFile strings;
    const std::string bytes = StringFile(entries);
    strings.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Writing leaves the position behind the last byte, so the stream is rewound before the table
    // reads it.
    strings.Seek(0);
    ASSERT_EQ(kResultSuccess, app_->GetStringTable().LoadFromStream(&strings, 1));
  }
  // The bytes are 01 00 00 00 and then 25 characters of two bytes, 54 bytes in all.
  static std::string Marker() { return std::string(4, '\0').replace(0, 1, 1, '\x01') + Utf16Bytes(kInstalledMarkerText); }
  const std::string kUser = "data/Vantrel Design/TintoraTest/User Resources/";

  std::unique_ptr<core_test::TestApp> app_;
  bool had_home_ = false;
  std::string old_home_;
};

TEST_F(DefaultResourcesTest, TheMarkersFormsDecideWhetherToInstall) {
  struct Row {
    std::string marker;
    bool installed;
  };
  // The lengths are given explicitly, since a string built from the bare literal would end at its
  // first zero byte. Read as a number, the older form would begin with 'D' and 'e', bytes 44 00 65
  // 00, or 0x00650044, which is positive; so the number alone cannot decide, and the text has to
  // be recognised too.
  const Row rows[] = {
      {Marker(), true},
      {std::string("\x07\0\0\0", 4) + Utf16Bytes(u"whatever"), true},
      {Utf16Bytes(u"Default Resources Written"), false},  // the older form
      {Utf16Bytes(u" Default Resources Written\r\n"), false},
      {std::string("\0\0\0\0", 4), false},
      {std::string("\xFF\xFF\xFF\xFF", 4), false},  // negative
      {std::string("\x01\0", 2), false},            // too short for its number
  };
  for (const Row& row : rows) {
    Make(kUser + "resources_installed.prs", row.marker);
    EXPECT_EQ(row.installed, AreDefaultResourcesInstalled()) << row.marker.size();
  }
  // The file has to go first: a missing marker is tested next, and then a directory takes the same
  // name.
  std::filesystem::remove(root_ / (kUser + "resources_installed.prs"));
  EXPECT_FALSE(AreDefaultResourcesInstalled());
  // A marker that cannot be read counts as installed.
  std::filesystem::create_directories(root_ / (kUser + "resources_installed.prs"));
  EXPECT_TRUE(AreDefaultResourcesInstalled());
}

TEST_F(DefaultResourcesTest, TheDefaultsWinOverAnEarlierInstallationsFilesAndTheMarkerFollows) {
  Make("program/Resources/Defaults/Papers/rough.txt", "default rough");
  Make("program/Resources/Defaults/readme.txt", "defaults");
  Make("home/Documents/Tintora/Resources/Papers/rough.txt", "older rough");
  Make("home/Documents/Tintora/Resources/Papers/mine.txt", "mine");
  // The older marker is there to show that it does not stop the installation and that the new form
  // replaces it.
  Make(kUser + "resources_installed.prs", Utf16Bytes(u"Default Resources Written"));
  ASSERT_EQ(kResultSuccess, InstallDefaultResources(*app_));
  EXPECT_EQ("default rough", Content(kUser + "Papers/rough.txt"));
  EXPECT_EQ("mine", Content(kUser + "Papers/mine.txt"));
  EXPECT_EQ("defaults", Content(kUser + "readme.txt"));
  EXPECT_EQ(Marker(), Content(kUser + "resources_installed.prs"));
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());

  // Once marked, nothing is copied again.
  Make("program/Resources/Defaults/later.txt", "later");
  // The new default file would be copied if the folders were walked again, so its absence shows
  // that the marker ended the call early.
  ASSERT_EQ(kResultSuccess, InstallDefaultResources(*app_));
  EXPECT_FALSE(std::filesystem::exists(root_ / (kUser + "later.txt")));
}

// No folder of an earlier installation exists here, and that alone is no failure: the marker is
// still written.
TEST_F(DefaultResourcesTest, WithoutAnEarlierInstallationOnlyTheDefaultsAreCopied) {
  Make("program/Resources/Defaults/brush.txt", "brush");
  ASSERT_EQ(kResultSuccess, InstallDefaultResources(*app_));
  EXPECT_EQ("brush", Content(kUser + "brush.txt"));
  EXPECT_TRUE(AreDefaultResourcesInstalled());
}

TEST_F(DefaultResourcesTest, FailuresAreToldAndLeaveNoMarker) {
  // The user's resources folder cannot be made: a file stands in its place.
  Make("data/Vantrel Design/TintoraTest/User Resources", "in the way");
  ASSERT_EQ(kResultSuccess, InstallDefaultResources(*app_));
  ASSERT_EQ(1u, plat::HeadlessDialogs::MessageBoxes().size());
  EXPECT_EQ(u"Not installed", plat::HeadlessDialogs::MessageBoxes()[0].text);
  EXPECT_EQ(u"Message", plat::HeadlessDialogs::MessageBoxes()[0].caption);
  EXPECT_FALSE(AreDefaultResourcesInstalled());
  // The obstacle is cleared so that the second half can fail only through the missing name.
  std::filesystem::remove(root_ / "data/Vantrel Design/TintoraTest/User Resources");

  // Without the names of the earlier installation's folders: nothing at all.
  plat::HeadlessDialogs::Reset();
  // A text that begins with "%%" is how a missing table entry reads, so loading one under this id
  // makes the folder name unavailable.
  Load({{kStringOlderResourcesFolder, "OlderResources", u"%%String Table Error"}});
  EXPECT_NE(kResultSuccess, InstallDefaultResources(*app_));
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  EXPECT_FALSE(AreDefaultResourcesInstalled());
}

TEST_F(DefaultResourcesTest, AMarkerThatCannotBeWrittenNamesItsPath) {
  // A directory under the marker's name lets the path be built but keeps a file from being written
  // there.
  std::filesystem::create_directories(root_ / (kUser + "resources_installed.prs"));
  WriteInstalledMarker();
  ASSERT_EQ(1u, plat::HeadlessDialogs::MessageBoxes().size());
  const std::u16string text = plat::HeadlessDialogs::MessageBoxes()[0].text;
  // Position 0 means the message begins this way: the first part of the string, an empty line,
  // then the lead-in that the path follows.
  EXPECT_EQ(0u, text.find(u"Not installed\n\nMarker: "));
  EXPECT_NE(std::u16string::npos, text.find(u"resources_installed.prs"));
}

}  // namespace
