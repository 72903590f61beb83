#include "framework/core/file_utils.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/file_stream.h"
#include "framework/core/relative_path.h"
#include "platform/native_path.h"
#include "platform/program_folder.h"

namespace {

namespace fs = std::filesystem;

// A program folder of its own, holding Resources/Strings.vsf.
class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tintora-utils-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "Resources");
    std::ofstream(root_ / "Resources" / "Strings.vsf", std::ios::binary) << "strings";
    const std::string native = root_.string() + "/";
    std::u16string folder(native.size() + 1, u'\0');
    ASSERT_GT(plat::FromNativePath(native.c_str(), -1, folder.data(), static_cast<int32_t>(folder.size())), 0);
    plat::SetProgramFolderForTesting(folder.c_str());
  }
  void TearDown() override {
    plat::SetProgramFolderForTesting(nullptr);
    fs::remove_all(root_);
  }

  fs::path root_;
};

TEST_F(FileUtilsTest, RelativeFilesOpenInsideTheProgramFolder) {
  vCFile file;
  EXPECT_EQ(OpenRelativeFile(file, vCString(u"Resources:Strings.vsf"), kFileAccessRead, 0), kResultSuccess);
  EXPECT_EQ(file.GetLength(), 7);
  // The names of the program's own files were written for a file system that ignores case.
  EXPECT_EQ(OpenRelativeFile(file, vCString(u"resources:strings.VSF"), kFileAccessReadWrite, 1), kResultSuccess);
  EXPECT_EQ(file.GetLength(), 7);

  EXPECT_EQ(OpenRelativeFile(file, vCString(u"Resources:Missing.vsf"), kFileAccessRead, 0), kResultFileOpenError);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(OpenRelativeFile(file, vCString(), kFileAccessRead, 0), kResultBadParameter);
  EXPECT_EQ(OpenRelativeFile(file, vCString(u"Resources:Strings.vsf"), 7, 0), kResultBadParameter);

  const vCFRelative strings(u"Resources:Strings.vsf", 0);
  EXPECT_EQ(OpenRelativeRef(file, strings, kFileAccessRead), kResultSuccess);
  EXPECT_EQ(OpenRelativeRef(file, vCFRelative(), kFileAccessRead), kResultBadParameter);

  // A new file can be written there.
  EXPECT_EQ(OpenRelativeFile(file, vCString(u"Resources:New.txt"), kFileAccessWrite, 0), kResultSuccess);
  EXPECT_TRUE(fs::exists(root_ / "Resources" / "New.txt"));
}

TEST_F(FileUtilsTest, AppFileExistsWhenTheFileOpensForReading) {
  EXPECT_TRUE(AppFileExists(vCString(u"Resources:Strings.vsf"), 0));
  EXPECT_TRUE(AppFileExists(vCString(u"RESOURCES:Strings.vsf"), 0));
  EXPECT_FALSE(AppFileExists(vCString(u"Resources:Missing.vsf"), 0));
  EXPECT_FALSE(AppFileExists(vCString(u"Resources"), 0));  // a folder is not a file
  EXPECT_FALSE(AppFileExists(vCString(), 0));
  // Asking creates nothing.
  EXPECT_FALSE(fs::exists(root_ / "Resources" / "Missing.vsf"));
}

}  // namespace
