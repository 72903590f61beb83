#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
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
using plat::FileOpResult;

class FileOpsTest : public tintora_test::TempFolderTest {
 protected:
  FileOpsTest() : TempFolderTest("fileops") {}
};

TEST_F(FileOpsTest, CopyKeepsAnExistingTargetWhenAskedAndNeverEmptiesTheSource) {
  Make("a.txt", "alpha");
  Make("b.txt", "bravo");
  fs::permissions(root_ / "a.txt", fs::perms(0640));

  EXPECT_EQ(plat::CopyFile(Path("a.txt").c_str(), Path("b.txt").c_str(), true), FileOpResult::kExists);
  EXPECT_EQ(Content("b.txt"), "bravo");
  EXPECT_EQ(plat::CopyFile(Path("a.txt").c_str(), Path("b.txt").c_str(), false), FileOpResult::kSuccess);
  EXPECT_EQ(Content("b.txt"), "alpha");

  // A longer file is replaced whole, not just overwritten at its start.
  Make("long.txt", "a much longer text");
  EXPECT_EQ(plat::CopyFile(Path("a.txt").c_str(), Path("long.txt").c_str(), false), FileOpResult::kSuccess);
  EXPECT_EQ(Content("long.txt"), "alpha");

  EXPECT_EQ(plat::CopyFile(Path("a.txt").c_str(), Path("new.txt").c_str(), true), FileOpResult::kSuccess);
  EXPECT_EQ(Content("new.txt"), "alpha");
  EXPECT_EQ(fs::status(root_ / "new.txt").permissions() & fs::perms::all, fs::perms(0640));

  // Onto itself (also in another letter case) the file stays whole.
  EXPECT_EQ(plat::CopyFile(Path("a.txt").c_str(), Path("a.txt").c_str(), false), FileOpResult::kFailed);
  EXPECT_EQ(plat::CopyFile(Path("a.txt").c_str(), Path("A.TXT").c_str(), false), FileOpResult::kFailed);
  EXPECT_EQ(Content("a.txt"), "alpha");
}

TEST_F(FileOpsTest, CopyFailuresAreToldApartAndLeaveNothingBehind) {
  Make("a.txt", "alpha");
  fs::create_directories(root_ / "folder");
  EXPECT_EQ(plat::CopyFile(Path("missing.txt").c_str(), Path("x.txt").c_str(), false), FileOpResult::kNotFound);
  EXPECT_FALSE(fs::exists(root_ / "x.txt"));
  // A missing target folder is no missing source.
  EXPECT_EQ(plat::CopyFile(Path("a.txt").c_str(), Path("nowhere/x.txt").c_str(), false), FileOpResult::kFailed);
  // Folders are not copied, and a folder is no file to overwrite.
  EXPECT_EQ(plat::CopyFile(Path("folder").c_str(), Path("copy").c_str(), false), FileOpResult::kFailed);
  EXPECT_FALSE(fs::exists(root_ / "copy"));
  EXPECT_EQ(plat::CopyFile(Path("a.txt").c_str(), Path("folder").c_str(), false), FileOpResult::kFailed);
  EXPECT_EQ(plat::CopyFile(Path("a.txt").c_str(), Path("folder").c_str(), true), FileOpResult::kExists);
}

TEST_F(FileOpsTest, MoveNeverReplacesATarget) {
  Make("a.txt", "alpha");
  Make("b.txt", "bravo");
  EXPECT_EQ(plat::MoveFile(Path("a.txt").c_str(), Path("b.txt").c_str()), FileOpResult::kExists);
  EXPECT_EQ(Content("a.txt"), "alpha");
  EXPECT_EQ(Content("b.txt"), "bravo");

  EXPECT_EQ(plat::MoveFile(Path("a.txt").c_str(), Path("c.txt").c_str()), FileOpResult::kSuccess);
  EXPECT_FALSE(fs::exists(root_ / "a.txt"));
  EXPECT_EQ(Content("c.txt"), "alpha");
  EXPECT_EQ(plat::MoveFile(Path("a.txt").c_str(), Path("d.txt").c_str()), FileOpResult::kNotFound);

  // Folders move too, with what they hold; a folder in the way stops it.
  Make("one/inner.txt", "inner");
  fs::create_directories(root_ / "two");
  EXPECT_EQ(plat::MoveFile(Path("one").c_str(), Path("two").c_str()), FileOpResult::kExists);
  EXPECT_EQ(plat::MoveFile(Path("one\\").c_str(), Path("three\\").c_str()), FileOpResult::kSuccess);
  EXPECT_EQ(Content("three/inner.txt"), "inner");
}

// Into a folder that is not there: the source is there, so the answer is no
// "not found", and the source stays.
TEST_F(FileOpsTest, AMissingTargetFolderIsNoMissingSource) {
  Make("a.txt", "alpha");
  EXPECT_EQ(plat::MoveFile(Path("a.txt").c_str(), Path("nowhere/b.txt").c_str()), FileOpResult::kFailed);
  EXPECT_EQ(plat::LinkFile(Path("a.txt").c_str(), Path("nowhere/b.txt").c_str()), FileOpResult::kFailed);
  EXPECT_EQ(Content("a.txt"), "alpha");
}

// A link that points nowhere is its name's own entry: the file whose name
// differs from it only in letter case is never taken for it.
TEST_F(FileOpsTest, ALinkToNothingIsNeverTakenForAFileOfAnotherCase) {
  Make("FOO", "kept");
  Make("new.txt", "new");
  fs::create_symlink(root_ / "gone", root_ / "foo");
  std::string native = (root_ / "foo").string();
  EXPECT_FALSE(plat::ResolveExistingNativePath(native.data()));
  EXPECT_EQ(native, (root_ / "foo").string());
  EXPECT_FALSE(plat::PathExists(Path("foo").c_str()));

  EXPECT_EQ(plat::ReplaceFile(Path("new.txt").c_str(), Path("foo").c_str()), FileOpResult::kSuccess);
  EXPECT_EQ(Content("foo"), "new");
  EXPECT_EQ(Content("FOO"), "kept");
  fs::remove(root_ / "foo");
  fs::create_symlink(root_ / "gone", root_ / "foo");
  EXPECT_TRUE(plat::DeleteFile(Path("foo").c_str()));
  EXPECT_FALSE(fs::is_symlink(root_ / "foo"));
  EXPECT_EQ(Content("FOO"), "kept");
}

TEST_F(FileOpsTest, DeleteRemovesFilesOnly) {
  Make("a.txt", "alpha");
  fs::create_directories(root_ / "folder");
  EXPECT_TRUE(plat::DeleteFile(Path("A.txt").c_str()));
  EXPECT_FALSE(fs::exists(root_ / "a.txt"));
  EXPECT_FALSE(plat::DeleteFile(Path("a.txt").c_str()));
  EXPECT_FALSE(plat::DeleteFile(Path("folder").c_str()));
  EXPECT_TRUE(fs::exists(root_ / "folder"));
  EXPECT_FALSE(plat::DeleteFile(u""));
}

TEST_F(FileOpsTest, ALinkIsASecondNameThatOutlivesTheFirst) {
  Make("a.txt", "alpha");
  Make("b.txt", "bravo");
  fs::create_directories(root_ / "folder");
  EXPECT_EQ(plat::LinkFile(Path("a.txt").c_str(), Path("b.txt").c_str()), FileOpResult::kExists);
  EXPECT_EQ(Content("b.txt"), "bravo");
  EXPECT_EQ(plat::LinkFile(Path("missing.txt").c_str(), Path("c.txt").c_str()), FileOpResult::kNotFound);
  EXPECT_EQ(plat::LinkFile(Path("folder").c_str(), Path("c").c_str()), FileOpResult::kFailed);
  ASSERT_EQ(plat::LinkFile(Path("a.txt").c_str(), Path("c.txt").c_str()), FileOpResult::kSuccess);
  EXPECT_TRUE(plat::DeleteFile(Path("a.txt").c_str()));
  EXPECT_EQ(Content("c.txt"), "alpha");
}

TEST_F(FileOpsTest, ReplaceMovesOntoAnExistingFileButNeverOntoAFolder) {
  Make("new.txt", "new");
  Make("old.txt", "old");
  fs::create_directories(root_ / "folder");
  // The target keeps the letter case it has.
  ASSERT_EQ(plat::ReplaceFile(Path("new.txt").c_str(), Path("OLD.txt").c_str()), FileOpResult::kSuccess);
  EXPECT_EQ(Content("old.txt"), "new");
  EXPECT_FALSE(fs::exists(root_ / "new.txt"));
  EXPECT_FALSE(fs::exists(root_ / "OLD.txt"));
  // Onto a name that is free it is a move.
  ASSERT_EQ(plat::ReplaceFile(Path("old.txt").c_str(), Path("moved.txt").c_str()), FileOpResult::kSuccess);
  EXPECT_EQ(Content("moved.txt"), "new");
  EXPECT_EQ(plat::ReplaceFile(Path("missing.txt").c_str(), Path("moved.txt").c_str()), FileOpResult::kNotFound);
  EXPECT_EQ(plat::ReplaceFile(Path("moved.txt").c_str(), Path("folder").c_str()), FileOpResult::kFailed);
  EXPECT_EQ(plat::ReplaceFile(Path("folder").c_str(), Path("moved.txt").c_str()), FileOpResult::kFailed);
  EXPECT_EQ(Content("moved.txt"), "new");
  EXPECT_TRUE(fs::is_directory(root_ / "folder"));
  // Onto a free name in a folder spelled in another case: the folder that is
  // there; a folder that is not there is no missing source.
  ASSERT_EQ(plat::ReplaceFile(Path("moved.txt").c_str(), Path("FOLDER\\inside.txt").c_str()), FileOpResult::kSuccess);
  EXPECT_EQ(Content("folder/inside.txt"), "new");
  Make("again.txt", "again");
  EXPECT_EQ(plat::ReplaceFile(Path("again.txt").c_str(), Path("nowhere\\x.txt").c_str()), FileOpResult::kFailed);
  EXPECT_EQ(Content("again.txt"), "again");
}

int g_syncs = 0;

// What a replace or a move to another file system writes is on the disk
// before the file it takes the place of, or its source, goes.
TEST_F(FileOpsTest, AReplaceAndAMoveToAnotherFileSystemSyncTheirFileFirst) {
  Make("new.txt", "new");
  Make("old.txt", "old");
  g_syncs = 0;
  ASSERT_EQ(plat::ReplaceFile(Path("new.txt").c_str(), Path("old.txt").c_str()), FileOpResult::kSuccess);
  EXPECT_GE(g_syncs, 1);
  struct stat here = {};
  struct stat shared = {};
  if (stat(root_.c_str(), &here) != 0 || stat("/dev/shm", &shared) != 0 || here.st_dev == shared.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  const fs::path away = fs::path("/dev/shm") / ("tintora-fileops-" + std::to_string(getpid()) + ".txt");
  fs::remove(away);
  const std::u16string target = tintora_test::ProgramPath(away.string());
  g_syncs = 0;
  ASSERT_EQ(plat::MoveFile(Path("old.txt").c_str(), target.c_str()), FileOpResult::kSuccess);
  EXPECT_GE(g_syncs, 1);
  EXPECT_FALSE(fs::exists(root_ / "old.txt"));
  std::ifstream in(away);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  fs::remove(away);
}

}  // namespace

// Counts the syncs of the test, then does them.
extern "C" int fsync(int fd) {
  ++g_syncs;
  using Sync = int (*)(int);
  static const auto real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
  return real != nullptr ? real(fd) : 0;
}
