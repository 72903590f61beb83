/*
 * Checks exclusive creation, held files and the deletion of unheld ones against a real temporary
 * folder. Results are compared with what the standard library and stat see on disk, so a wrong
 * return value and a wrong side effect both show. The hold is tried first within one process, then
 * against a forked child that is killed while holding its file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
  // The file is created with mode 0600, and a umask can only clear bits, so 0600 & 0077 stays 0
  // under any umask.
  EXPECT_EQ(info.st_mode & 0077, 0u);

  // Content is put in so that an open that truncated the file would be noticed.
  std::ofstream(root_ / "new.tmp", std::ios::binary) << "kept";
  EXPECT_EQ(plat::CreateFileExclusive(Path("new.tmp").c_str()), Result::kExists);
  EXPECT_EQ(Content("new.tmp"), "kept");

  fs::create_directory(root_ / "folder");
  EXPECT_EQ(plat::CreateFileExclusive(Path("folder").c_str()), Result::kExists);
  EXPECT_TRUE(fs::is_directory(root_ / "folder"));
}

TEST_F(CreateFileExclusiveTest, ALinkAtTheNameIsNotFollowed) {
  // The link dangles on purpose: an open that followed it would create target.tmp.
  fs::create_symlink(root_ / "target.tmp", root_ / "link.tmp");
  EXPECT_EQ(plat::CreateFileExclusive(Path("link.tmp").c_str()), Result::kExists);
  EXPECT_FALSE(fs::exists(root_ / "target.tmp"));
}

TEST_F(CreateFileExclusiveTest, FolderInAnotherCaseAndFailures) {
  fs::create_directory(root_ / "Scratch");
  // Only the folder part is matched without regard to case; the new name a.tmp is kept as written.
  EXPECT_EQ(plat::CreateFileExclusive(Path("scratch/a.tmp").c_str()), Result::kCreated);
  EXPECT_TRUE(fs::exists(root_ / "Scratch" / "a.tmp"));

  EXPECT_EQ(plat::CreateFileExclusive(Path("missing/a.tmp").c_str()), Result::kFailed);
  EXPECT_EQ(plat::CreateFileExclusive(u""), Result::kFailed);
  EXPECT_EQ(plat::CreateFileExclusive(nullptr), Result::kFailed);
}

TEST_F(CreateFileExclusiveTest, AHeldFileIsMadeAsAnExclusiveOne) {
  plat::HeldFile* held = nullptr;
  ASSERT_EQ(plat::CreateHeldFile(Path("held.tmp").c_str(), &held), Result::kCreated);
  ASSERT_NE(held, nullptr);
  struct stat info;
  ASSERT_EQ(stat((root_ / "held.tmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);

  plat::HeldFile* again = nullptr;
  EXPECT_EQ(plat::CreateHeldFile(Path("held.tmp").c_str(), &again), Result::kExists);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(plat::CreateHeldFile(Path("missing/a.tmp").c_str(), &again), Result::kFailed);
  // The null result pointer is refused before anything is created.
  EXPECT_EQ(plat::CreateHeldFile(Path("other.tmp").c_str(), nullptr), Result::kFailed);
  plat::ReleaseHeldFile(held);
  plat::ReleaseHeldFile(nullptr);
  // Releasing closes the descriptor and drops the lock, but leaves the name in place.
  EXPECT_TRUE(fs::exists(root_ / "held.tmp"));
}

// The hold outlives the file's other descriptors (the program's file objects
// open and close it by name all along) and ends with the holder, however the
// holder ends.
TEST_F(CreateFileExclusiveTest, AFileIsDeletedAsUnheldOnlyOnceNoProcessHoldsIt) {
  plat::HeldFile* held = nullptr;
  ASSERT_EQ(plat::CreateHeldFile(Path("mine.tmp").c_str(), &held), Result::kCreated);
  plat::FileHandle* file = plat::OpenFile(Path("mine.tmp").c_str(), plat::FileOpenMode::kReadWrite);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(plat::CloseFile(file));
  // The deletion opens the file anew, and flock() conflicts between separate opens even within one
  // process, so the hold counts here too.
  EXPECT_FALSE(plat::DeleteFileUnlessHeld(Path("mine.tmp").c_str()));
  EXPECT_TRUE(fs::exists(root_ / "mine.tmp"));
  plat::ReleaseHeldFile(held);
  EXPECT_TRUE(plat::DeleteFileUnlessHeld(Path("mine.tmp").c_str()));
  EXPECT_FALSE(fs::exists(root_ / "mine.tmp"));

  // The child's byte tells the parent that the lock is already taken; without it the deletion
  // below could run before the file exists.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    plat::HeldFile* theirs = nullptr;
    const bool made = plat::CreateHeldFile(Path("theirs.tmp").c_str(), &theirs) == Result::kCreated;
    (void)!write(ready[1], made ? "y" : "n", 1);
    pause();  // until killed
    _exit(0);
  }
  ASSERT_GT(child, 0);
  // With the parent's write end closed, a child that dies early makes the read return 0 instead of
  // blocking forever.
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  ASSERT_EQ(answer, 'y');
  EXPECT_FALSE(plat::DeleteFileUnlessHeld(Path("theirs.tmp").c_str()));
  EXPECT_TRUE(fs::exists(root_ / "theirs.tmp"));
  kill(child, SIGKILL);
  // The wait must come before the deletion: only once the child has ended is its descriptor, and
  // with it the lock, surely gone.
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(plat::DeleteFileUnlessHeld(Path("theirs.tmp").c_str()));
  EXPECT_FALSE(fs::exists(root_ / "theirs.tmp"));
}

TEST_F(CreateFileExclusiveTest, OnlyRegularFilesAreDeletedAsUnheld) {
  fs::create_directory(root_ / "folder");
  Make("target", "kept");
  fs::create_symlink(root_ / "target", root_ / "link");
  ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0600), 0);
  // The link fails at the open (O_NOFOLLOW), as does the missing name; the folder and the pipe
  // open but are turned away by the regular file check. The pipe has no writer, so a blocking open
  // would hang here.
  for (const char* name : {"folder", "link", "pipe", "missing"}) {
    EXPECT_FALSE(plat::DeleteFileUnlessHeld(Path(name).c_str())) << name;
  }
  EXPECT_TRUE(fs::is_directory(root_ / "folder"));
  EXPECT_TRUE(fs::is_symlink(root_ / "link"));
  EXPECT_TRUE(fs::exists(root_ / "pipe"));
  EXPECT_EQ(Content("target"), "kept");
  EXPECT_FALSE(plat::DeleteFileUnlessHeld(u""));
  EXPECT_FALSE(plat::DeleteFileUnlessHeld(nullptr));
}

}  // namespace
