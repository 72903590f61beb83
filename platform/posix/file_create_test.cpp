#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files.h"
#include "platform/native_path.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Result = plat::ExclusiveCreateResult;

class CreateFileExclusiveTest : public tintora_test::TempFolderTest {
 protected:
  CreateFileExclusiveTest() : TempFolderTest("create") {}
};

TEST_F(CreateFileExclusiveTest, MakesAPrivateEmptyFileOnceAndNeverTouchesWhatExists) {
  EXPECT_EQ(plat::CreateFileExclusive(Path("new.tmp").c_str()), Result::kCreated);
  ASSERT_TRUE(fs::is_regular_file(root_ / "new.tmp"));
  EXPECT_EQ(fs::file_size(root_ / "new.tmp"), 0u);
  struct stat info;
  ASSERT_EQ(stat((root_ / "new.tmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);

  std::ofstream(root_ / "new.tmp", std::ios::binary) << "kept";
  EXPECT_EQ(plat::CreateFileExclusive(Path("new.tmp").c_str()), Result::kExists);
  EXPECT_EQ(Content("new.tmp"), "kept");

  fs::create_directory(root_ / "folder");
  EXPECT_EQ(plat::CreateFileExclusive(Path("folder").c_str()), Result::kExists);
  EXPECT_TRUE(fs::is_directory(root_ / "folder"));
}

TEST_F(CreateFileExclusiveTest, ALinkAtTheNameIsNotFollowed) {
  fs::create_symlink(root_ / "target.tmp", root_ / "link.tmp");
  EXPECT_EQ(plat::CreateFileExclusive(Path("link.tmp").c_str()), Result::kExists);
  EXPECT_FALSE(fs::exists(root_ / "target.tmp"));
}

TEST_F(CreateFileExclusiveTest, FolderInAnotherCaseAndFailures) {
  fs::create_directory(root_ / "Scratch");
  EXPECT_EQ(plat::CreateFileExclusive(Path("scratch/a.tmp").c_str()), Result::kCreated);
  EXPECT_TRUE(fs::exists(root_ / "Scratch" / "a.tmp"));

  EXPECT_EQ(plat::CreateFileExclusive(Path("missing/a.tmp").c_str()), Result::kFailed);
  EXPECT_EQ(plat::CreateFileExclusive(u""), Result::kFailed);
  EXPECT_EQ(plat::CreateFileExclusive(nullptr), Result::kFailed);
}

}  // namespace
