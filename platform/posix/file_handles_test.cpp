#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files.h"
#include "platform/native_path.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class FileHandlesTest : public tintora_test::TempFolderTest {
 protected:
  FileHandlesTest() : TempFolderTest("files") {}
};

std::string ReadAll(plat::FileHandle* file, int64_t count, bool* end = nullptr) {
  std::string out(static_cast<size_t>(count), '\0');
  bool reached_end = false;
  out.resize(static_cast<size_t>(plat::ReadFileBytes(file, out.data(), count, &reached_end)));
  if (end != nullptr) *end = reached_end;
  return out;
}

TEST_F(FileHandlesTest, ModesCreateEmptyAndKeepFilesAsNamed) {
  using Mode = plat::FileOpenMode;
  struct Case {
    Mode mode;
    bool opens_missing;         // a missing file is created
    std::string content_after;  // of an existing "old" file after opening and writing "XY"
  };
  const Case cases[] = {
      {Mode::kReadWrite, false, "XYd"},
      {Mode::kReadWriteCreate, true, "XYd"},
      {Mode::kRead, false, "old"},
      {Mode::kWrite, true, "XY"},
      {Mode::kAppend, true, "oldXY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    fs::remove_all(root_ / "f");
    plat::FileHandle* missing = plat::OpenFile(Path("f").c_str(), c.mode);
    EXPECT_EQ(missing != nullptr, c.opens_missing);
    EXPECT_EQ(fs::exists(root_ / "f"), c.opens_missing);
    EXPECT_TRUE(plat::CloseFile(missing));

    Make("f", "old");
    plat::FileHandle* file = plat::OpenFile(Path("f").c_str(), c.mode);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(plat::GetFilePosition(file), 0);
    // Writing a read-only file fails and moves nothing.
    EXPECT_EQ(plat::WriteFileBytes(file, "XY", 2), c.mode != Mode::kRead);
    EXPECT_EQ(Content("f"), c.content_after);  // written bytes are in the file at once
    EXPECT_TRUE(plat::CloseFile(file));
  }
}

TEST_F(FileHandlesTest, AppendWritesAtTheEndWhateverThePosition) {
  Make("log", "abc");
  plat::FileHandle* file = plat::OpenFile(Path("log").c_str(), plat::FileOpenMode::kAppend);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(plat::SetFilePosition(file, 1));
  ASSERT_TRUE(plat::WriteFileBytes(file, "de", 2));
  EXPECT_EQ(plat::GetFilePosition(file), 5);
  EXPECT_EQ(Content("log"), "abcde");
  // The file is not open for reading: that is a failure, not the end of the data.
  ASSERT_TRUE(plat::SetFilePosition(file, 0));
  bool end = true;
  EXPECT_EQ(ReadAll(file, 2, &end), "");
  EXPECT_FALSE(end);
  plat::CloseFile(file);
}

TEST_F(FileHandlesTest, PathsResolveWithoutRegardToCase) {
  Make("Pictures/Paint.PNG", "pixels");
  // Reading finds the file in its own case.
  plat::FileHandle* file = plat::OpenFile(Path("pictures/paint.png").c_str(), plat::FileOpenMode::kRead);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(file, 100), "pixels");
  plat::CloseFile(file);

  // Writing an existing file in another case replaces it rather than making a second one.
  file = plat::OpenFile(Path("PICTURES/paint.Png").c_str(), plat::FileOpenMode::kWrite);
  ASSERT_NE(file, nullptr);
  plat::WriteFileBytes(file, "new", 3);
  plat::CloseFile(file);
  EXPECT_EQ(Content("Pictures/Paint.PNG"), "new");

  // A new file keeps its own name, in the folder as it exists.
  file = plat::OpenFile(Path("pictures/Second.png").c_str(), plat::FileOpenMode::kWrite);
  ASSERT_NE(file, nullptr);
  plat::CloseFile(file);
  EXPECT_TRUE(fs::exists(root_ / "Pictures/Second.png"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

TEST_F(FileHandlesTest, FoldersAndBadPathsDoNotOpen) {
  fs::create_directories(root_ / "folder");
  for (plat::FileOpenMode mode : {plat::FileOpenMode::kRead, plat::FileOpenMode::kReadWrite,
                                  plat::FileOpenMode::kReadWriteCreate, plat::FileOpenMode::kWrite}) {
    EXPECT_EQ(plat::OpenFile(Path("folder").c_str(), mode), nullptr);
  }
  EXPECT_EQ(plat::OpenFile(Path("missing/f").c_str(), plat::FileOpenMode::kWrite), nullptr);
  EXPECT_EQ(plat::OpenFile(nullptr, plat::FileOpenMode::kWrite), nullptr);
  EXPECT_EQ(plat::OpenFile(u"", plat::FileOpenMode::kWrite), nullptr);
}

TEST_F(FileHandlesTest, ReadsSeeWhatWasJustWrittenOrCut) {
  std::string data(40000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  Make("f", data);
  plat::FileHandle* file = plat::OpenFile(Path("f").c_str(), plat::FileOpenMode::kReadWrite);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(file, 4), "abcd");  // fills the read-ahead
  ASSERT_TRUE(plat::SetFilePosition(file, 2));
  ASSERT_TRUE(plat::WriteFileBytes(file, "XY", 2));
  ASSERT_TRUE(plat::SetFilePosition(file, 0));
  EXPECT_EQ(ReadAll(file, 6), "abXYef");

  // A read larger than the read-ahead, starting inside what it holds.
  ASSERT_TRUE(plat::SetFilePosition(file, 1));
  bool end = true;
  const std::string big = ReadAll(file, 39999, &end);
  EXPECT_FALSE(end);
  EXPECT_EQ(big, "bXY" + data.substr(4));

  ASSERT_TRUE(plat::SetFileLength(file, 3));
  EXPECT_EQ(plat::GetFileLength(file), 3);
  // What was read ahead before the cut is gone.
  ASSERT_TRUE(plat::SetFilePosition(file, 3));
  EXPECT_TRUE(plat::IsFilePositionAtEnd(file));
  ASSERT_TRUE(plat::SetFilePosition(file, 40000));
  EXPECT_EQ(plat::GetFilePosition(file), 40000);  // size changes leave the position
  ASSERT_TRUE(plat::SetFilePosition(file, 1));
  EXPECT_EQ(ReadAll(file, 10, &end), "bX");
  EXPECT_TRUE(end);
  EXPECT_EQ(plat::GetFilePosition(file), 3);

  EXPECT_FALSE(plat::SetFilePosition(file, -1));
  EXPECT_FALSE(plat::SetFileLength(file, -1));
  EXPECT_EQ(plat::GetFilePosition(file), 3);
  plat::CloseFile(file);
}

TEST_F(FileHandlesTest, TheEndIsToldForEveryMode) {
  Make("five", "12345");
  Make("Other Case.txt", "abc");
  for (const plat::FileOpenMode mode : {plat::FileOpenMode::kRead, plat::FileOpenMode::kReadWrite}) {
    plat::FileHandle* file = plat::OpenFile(Path("five").c_str(), mode);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(plat::IsFilePositionAtEnd(file));
    EXPECT_EQ(ReadAll(file, 5), "12345") << "served from what the look ahead read";
    EXPECT_TRUE(plat::IsFilePositionAtEnd(file));
    ASSERT_TRUE(plat::SetFilePosition(file, 9));
    EXPECT_TRUE(plat::IsFilePositionAtEnd(file));
    plat::CloseFile(file);
  }
  // A file open only for writing is asked for its length instead.
  plat::FileHandle* writing = plat::OpenFile(Path("five").c_str(), plat::FileOpenMode::kAppend);
  ASSERT_NE(writing, nullptr);
  EXPECT_FALSE(plat::IsFilePositionAtEnd(writing));
  ASSERT_TRUE(plat::SetFilePosition(writing, 5));
  EXPECT_TRUE(plat::IsFilePositionAtEnd(writing));
  plat::CloseFile(writing);
  // A name of another letter case still finds its file.
  plat::FileHandle* other = plat::OpenFile(Path("other case.TXT").c_str(), plat::FileOpenMode::kRead);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(ReadAll(other, 3), "abc");
  plat::CloseFile(other);
}

TEST_F(FileHandlesTest, AFullDeviceFailsTheWrite) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  plat::FileHandle* file = plat::OpenFile(u"\\dev\\full", plat::FileOpenMode::kWrite);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(plat::WriteFileBytes(file, "x", 1));
  EXPECT_TRUE(plat::CloseFile(file));
}

}  // namespace
