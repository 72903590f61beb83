/*
 * Drives the settings store through its public calls, on files in a temporary folder: round trips,
 * refused input, and damaged or unwritable files. The fixture points both hives there before each
 * test and removes the overrides afterwards, since they hold for the whole process and would carry
 * over into later tests.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/testing/temp_folder.h"

namespace {

using plat::SettingsHive;

class SettingsStoreTest : public tintora_test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    user_ = Path("user/hive.dat");
    machine_ = Path("machine.dat");
    plat::SetSettingsFilesForTesting(user_.c_str(), machine_.c_str());
  }
  void TearDown() override {
    plat::SetSettingsFilesForTesting(nullptr, nullptr);
    TempFolderTest::TearDown();
  }
  std::u16string user_;
  std::u16string machine_;
};

TEST_F(SettingsStoreTest, ValuesRoundTripByKindWithKeysInAnyCase) {
  const char16_t* key = u"Software\\Vantrel Design\\Tintora";
  ASSERT_TRUE(plat::WriteSettingString(SettingsHive::kUser, key, u"Name", u"Ann \u00e9"));
  ASSERT_TRUE(plat::WriteSettingNumber(SettingsHive::kUser, key, u"Count", 42));
  ASSERT_TRUE(plat::WriteSettingNumber(SettingsHive::kUser, key, u"count", 43));  // replaces
  ASSERT_TRUE(plat::WriteSettingString(SettingsHive::kUser, key, u"", u""));      // the default value

  std::u16string text;
  uint32_t number = 0;
  // Key and name both differ in case from what was written, and the match has to ignore it in
  // each.
  EXPECT_TRUE(plat::ReadSettingString(SettingsHive::kUser, u"SOFTWARE\\vantrel design\\TINTORA", u"name", text));
  EXPECT_EQ(text, u"Ann \u00e9");
  EXPECT_TRUE(plat::ReadSettingNumber(SettingsHive::kUser, key, u"Count", number));
  EXPECT_EQ(number, 43u);
  EXPECT_TRUE(plat::ReadSettingString(SettingsHive::kUser, key, u"", text));
  EXPECT_EQ(text, u"");
  // The wrong kind, a missing value, a missing key.
  EXPECT_FALSE(plat::ReadSettingNumber(SettingsHive::kUser, key, u"Name", number));
  EXPECT_FALSE(plat::ReadSettingString(SettingsHive::kUser, key, u"Other", text));
  // Keys are compared whole, so the first part of a stored key does not find its values.
  EXPECT_FALSE(plat::ReadSettingString(SettingsHive::kUser, u"Software", u"Name", text));
  // No stray temporary file stays beside the hive.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "user")) {
    const std::string name = entry.path().filename().string();
    if (name != "hive.dat" && name != "hive.dat.lock") ADD_FAILURE() << name;
    ++files;
  }
  // The hive and its lock file, which Store leaves in place after unlocking.
  EXPECT_EQ(files, 2);
}

TEST_F(SettingsStoreTest, MachineHiveIsReadOnlyAndBadInputIsRefused) {
  EXPECT_FALSE(plat::WriteSettingNumber(SettingsHive::kMachine, u"Software", u"A", 1));
  EXPECT_FALSE(plat::WriteSettingNumber(SettingsHive::kUser, u"", u"A", 1));
  EXPECT_FALSE(plat::WriteSettingString(SettingsHive::kUser, u"Software", u"A", nullptr));
  uint32_t number = 0;
  EXPECT_FALSE(plat::ReadSettingNumber(SettingsHive::kMachine, u"Software", u"A", number));

  // A machine file written elsewhere reads like the user's.
  plat::SetSettingsFilesForTesting(machine_.c_str(), nullptr);
  // Writes to the machine hive are refused, so the file is made by passing it off as the user's.
  // Once the overrides are swapped back, the same bytes are read as the machine's.
  ASSERT_TRUE(plat::WriteSettingNumber(SettingsHive::kUser, u"Software", u"A", 9));
  plat::SetSettingsFilesForTesting(user_.c_str(), machine_.c_str());
  EXPECT_TRUE(plat::ReadSettingNumber(SettingsHive::kMachine, u"Software", u"A", number));
  EXPECT_EQ(number, 9u);
}

TEST_F(SettingsStoreTest, ADamagedFileIsSetAsideAndAnUnwrittenOneKeepsTheOld) {
  ASSERT_TRUE(plat::WriteSettingNumber(SettingsHive::kUser, u"K", u"A", 1));
  const std::string good = Content("user/hive.dat");
  ASSERT_FALSE(good.empty());

  // Every cut of the file is refused whole, never read as fewer values.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    // cut is the number of bytes kept, from none to one short of the whole. The file holds one
    // number and is 25 bytes long, so the cuts fall in the 12-byte header as well as in the entry.
    Make("user/hive.dat", good.substr(0, cut));
    uint32_t number = 0;
    EXPECT_FALSE(plat::ReadSettingNumber(SettingsHive::kUser, u"K", u"A", number)) << cut;
  }
  Make("user/hive.dat", "garbage");
  // Reading a damaged file fails, but writing to it succeeds: the old bytes are moved aside and
  // the new hive starts with B alone.
  ASSERT_TRUE(plat::WriteSettingNumber(SettingsHive::kUser, u"K", u"B", 2));
  EXPECT_EQ(Content("user/hive.dat.damaged"), "garbage");

  // Where the new file cannot be made, the old one stays as it was.
  const std::string before = Content("user/hive.dat");
  // Without write permission on the folder no temporary file can be made. The lock file exists
  // from the earlier writes and can still be opened, so the failure comes at the replacement
  // itself.
  std::filesystem::permissions(root_ / "user", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool written = plat::WriteSettingNumber(SettingsHive::kUser, u"K", u"C", 3);
  std::filesystem::permissions(root_ / "user", std::filesystem::perms::owner_all);
  if (getuid() != 0) {
    EXPECT_FALSE(written);  // root writes anywhere
  }
  // When run as root the write may succeed, and then the content has rightly changed.
  if (!written) {
    EXPECT_EQ(Content("user/hive.dat"), before);
  }
}

}  // namespace
