#include "app/cells/undo_temp_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/cells/scratch_folder_test_support.h"
#include "framework/core/cmd_target.h"
#include "platform/native_path.h"

namespace {

namespace fs = std::filesystem;
using cell_test::TempNameCode;

std::string Native(const vCString& text) {
  char out[4096];
  if (text.IsEmpty() || plat::ToNativePath(text.c_str(), -1, out, sizeof(out)) == 0) return std::string();
  return out;
}

vCString Program(const fs::path& native) {
  char16_t out[4096];
  if (plat::FromNativePath(native.c_str(), -1, out, 4096) == 0) return vCString();
  return vCString(out);
}

// The counter value of a name's six characters; -1 for a name of no code.
int64_t NameCounterOf(const std::string& path) {
  static const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  const std::string name = fs::path(path).filename().string();
  const size_t start = name.find('_');
  if (start == std::string::npos || name.size() < start + 7) return -1;
  int64_t counter = 0;
  for (int k = 0; k < 6; ++k) {
    const size_t digit = alphabet.find(name[start + 1 + k]);
    if (digit == std::string::npos) return -1;
    counter |= static_cast<int64_t>(digit) << (5 * k);
  }
  return counter;
}

// Every line a pipe gives until it closes.
std::vector<std::string> NamingLinesFrom(int descriptor) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(descriptor, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(got));
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(text.substr(from, end - from));
  }
  return lines;
}

void WriteNamingLine(int descriptor, const std::string& line) {
  const std::string text = line + "\n";
  (void)!write(descriptor, text.data(), text.size());
}

// Another run of the program making one temporary file and holding it until
// it is killed or told to end (Finish).
class NamingChild {
 public:
  NamingChild() {
    int names[2];
    int hold[2];
    if (pipe(names) != 0 || pipe(hold) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(names[0]);
      close(hold[1]);
      // As a process of its own would start: naming from scratch.
      ResetUndoTempNamingForTesting();
      WriteNamingLine(names[1], Native(MakeUndoTempFileName()));
      close(names[1]);
      char byte;
      while (read(hold[0], &byte, 1) > 0) {
      }
      // Nothing of the test's own exit runs in the child; the file stays.
      _exit(0);
    }
    close(names[1]);
    close(hold[0]);
    hold_ = hold[1];
    const std::vector<std::string> lines = NamingLinesFrom(names[0]);
    close(names[0]);
    if (!lines.empty()) name_ = lines[0];
  }
  ~NamingChild() { Finish(); }
  const std::string& name() const { return name_; }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  void Finish() {
    if (hold_ >= 0) close(hold_);
    hold_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  std::string name_;
};

class UndoTempNameTest : public cell_test::ScratchFolderTest {
 protected:
  UndoTempNameTest() : ScratchFolderTest("names") {}
  void SetUp() override {
    ScratchFolderTest::SetUp();
    SetTempNameCounterForTesting(0);
  }

  std::string In(const char* folder, uint32_t counter, const char* prefix = "TNU") const {
    return (root_ / folder / (std::string(prefix) + "_" + TempNameCode(counter) + ".tmp")).string();
  }
  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int FilesIn(const char* folder) const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(root_ / folder)) count += entry.is_regular_file() ? 1 : 0;
    return count;
  }
};

TEST_F(UndoTempNameTest, NamesFollowTheCounterAndAreMadeEmpty) {
  EXPECT_EQ(TempNameCode(0), "AAAAAA");
  EXPECT_EQ(TempNameCode(1), "BAAAAA");
  EXPECT_EQ(TempNameCode(33), "BBAAAA");
  EXPECT_EQ(TempNameCode(0x3FFFFFFFu), "999999");

  for (uint32_t counter = 0; counter < 3; ++counter) {
    const std::string name = Native(MakeUndoTempFileName());
    EXPECT_EQ(name, In("scratch", counter));
    ASSERT_TRUE(fs::is_regular_file(name)) << name;
    EXPECT_EQ(fs::file_size(name), 0u);
  }
  // Other users name theirs with a prefix of their own, in the folder they
  // ask for, on the same counter.
  EXPECT_EQ(Native(MakeTempFile(u"TNmx", TempFileFolder::kSystem)), In("system", 3, "TNmx"));
  EXPECT_EQ(Native(MakeTempFile(u"TNmx", TempFileFolder::kScratch)), In("scratch", 4, "TNmx"));
  for (const char16_t* prefix : {static_cast<const char16_t*>(nullptr), u"", u"a\\b", u"a/b"}) {
    EXPECT_TRUE(MakeTempFile(prefix, TempFileFolder::kSystem).IsEmpty());
  }
  EXPECT_EQ(FilesIn("scratch") + FilesIn("system"), 5);
}

TEST_F(UndoTempNameTest, TakenNamesAreSkippedAndNeverTouched) {
  std::ofstream(In("scratch", 0), std::ios::binary) << "first";
  fs::create_directory(In("scratch", 1));
  fs::create_symlink(root_ / "elsewhere", In("scratch", 2));
  const std::string name = Native(MakeUndoTempFileName());
  EXPECT_TRUE(fs::is_regular_file(name)) << name;
  EXPECT_EQ(fs::path(name).parent_path(), root_ / "scratch");
  EXPECT_NE(name, In("scratch", 0));
  EXPECT_EQ(Content(In("scratch", 0)), "first");
  EXPECT_TRUE(fs::is_directory(In("scratch", 1)));
  EXPECT_FALSE(fs::exists(root_ / "elsewhere"));
}

// Killed runs that all began at one point leave a thousand names taken from
// there: the naming goes on past them without touching one.
TEST_F(UndoTempNameTest, AThousandTakenNamesDoNotStopTheNaming) {
  cell_test::TakeFirstTempNames(root_ / "scratch", 1000);
  std::set<std::string> made;
  for (int i = 0; i < 20; ++i) {
    const std::string name = Native(MakeUndoTempFileName());
    ASSERT_FALSE(name.empty()) << i;
    EXPECT_GE(NameCounterOf(name), 1000) << name;
    EXPECT_EQ(fs::file_size(name), 0u) << name;
    made.insert(name);
  }
  EXPECT_EQ(made.size(), 20u);
  EXPECT_EQ(FilesIn("scratch"), 1020);
  EXPECT_EQ(Content(In("scratch", 999)), "left");
}

// Processes started at one moment of the same clock (the headless clock of
// every test program reads alike) never share a name, and start their
// counters apart: alone in a folder each, their first names differ.
TEST_F(UndoTempNameTest, ProcessesNamingAtOnceStartApartAndNeverShareAName) {
  constexpr int kProcesses = 4;
  constexpr int kEach = 40;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<std::pair<pid_t, int>> children;
  for (int p = 0; p < kProcesses; ++p) {
    const fs::path alone = root_ / ("alone" + std::to_string(p));
    fs::create_directory(alone);
    int names[2];
    ASSERT_EQ(pipe(names), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(start[1]);
      close(names[0]);
      char byte;
      while (read(start[0], &byte, 1) > 0) {
      }
      ResetUndoTempNamingForTesting();
      backbone_.folder = Program(alone);
      WriteNamingLine(names[1], Native(MakeUndoTempFileName()));
      ForgetUndoTempFolder();
      backbone_.folder = Program(root_ / "scratch");
      for (int i = 0; i < kEach; ++i) WriteNamingLine(names[1], Native(MakeUndoTempFileName()));
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    close(names[1]);
    children.emplace_back(pid, names[0]);
  }
  close(start[0]);
  close(start[1]);  // all of them go at once

  std::set<std::string> first_codes;
  std::set<std::string> shared;
  for (auto& [pid, names] : children) {
    const std::vector<std::string> lines = NamingLinesFrom(names);
    close(names);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kEach + 1));
    first_codes.insert(fs::path(lines[0]).filename().string());
    for (size_t i = 1; i < lines.size(); ++i) {
      EXPECT_TRUE(fs::is_regular_file(lines[i])) << lines[i];
      shared.insert(lines[i]);
    }
  }
  EXPECT_EQ(first_codes.size(), static_cast<size_t>(kProcesses));
  EXPECT_EQ(shared.size(), static_cast<size_t>(kProcesses * kEach));
  EXPECT_EQ(FilesIn("scratch"), kProcesses * kEach);
}

TEST_F(UndoTempNameTest, MissingScratchFolderIsMade) {
  backbone_.folder = Program(root_ / "scratch" / "deeper");
  EXPECT_EQ(Native(MakeUndoTempFileName()), In("scratch/deeper", 0));
}

TEST_F(UndoTempNameTest, WithoutAScratchFolderTheSystemFolderServesForTheRestOfTheRun) {
  const struct {
    const char* label;
    bool backbone;
    const char* folder;  // null: the backbone names none
  } cases[] = {
      {"no backbone", false, "scratch"},
      {"no path", true, nullptr},
      {"cannot be made", true, "file-in-the-way/sub"},
  };
  std::ofstream(root_ / "file-in-the-way") << "x";
  for (const auto& c : cases) {
    ResetUndoTempNamingForTesting();
    SetTempNameCounterForTesting(0);
    SetGlobalBackbone(c.backbone ? &backbone_ : nullptr);
    if (c.folder != nullptr) {
      backbone_.folder = Program(root_ / c.folder);
    } else {
      backbone_.folder.reset();
    }
    const std::string name = Native(MakeUndoTempFileName());
    EXPECT_EQ(name, In("system", 0)) << c.label;
    fs::remove(name);

    // A usable scratch folder later does not change the choice.
    SetGlobalBackbone(&backbone_);
    backbone_.folder = Program(root_ / "scratch");
    backbone_.asked = 0;
    const std::string second = Native(MakeUndoTempFileName());
    EXPECT_EQ(second, In("system", 1)) << c.label;
    EXPECT_EQ(backbone_.asked, 0) << c.label;
    fs::remove(second);
  }
}

TEST_F(UndoTempNameTest, ThreadsNamingAtOnceGetDistinctFiles) {
  constexpr int kThreads = 6;
  constexpr int kEach = 15;
  std::vector<std::vector<std::string>> names(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&names, t] {
      for (int i = 0; i < kEach; ++i) names[t].push_back(Native(MakeUndoTempFileName()));
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> all;
  for (const auto& list : names) {
    for (const auto& name : list) {
      EXPECT_TRUE(fs::is_regular_file(name)) << name;
      all.insert(name);
    }
  }
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

// What a start clears: the files of the program's naming that no running
// process holds, in the scratch folder and the system's folder; nothing else.
TEST_F(UndoTempNameTest, AStartRemovesTheLeftoversOfKilledRunsAndNothingHeld) {
  NamingChild killed;
  NamingChild running;
  ASSERT_FALSE(killed.name().empty());
  ASSERT_FALSE(running.name().empty());
  killed.Kill();
  const std::string own = Native(MakeUndoTempFileName());
  const std::string own_in_system = Native(MakeTempFile(kUndoTempPrefix, TempFileFolder::kSystem));
  // A leftover nobody ever held, as runs before the holds left them.
  const std::string old_leftover = In("system", 12345);
  std::ofstream(old_leftover) << "old";
  // Names of the naming's shape that are not its names, and what is no file.
  const std::vector<std::string> others = {"TNU_AAAA.tmp",       "TNUX_AAAAAA.tmp", "TNU_AAAAAA.tmp.keep",
                                           "tnu_AAAAAA.tmp",     "TNU_AAAAAI.tmp",  "TNU_aaaaaa.tmp",
                                           "TNmx_AAAAAA.tmp.bak", "notes.txt"};
  for (const std::string& other : others) std::ofstream(root_ / "scratch" / other) << "theirs";
  fs::create_directory(In("scratch", 7));
  std::ofstream(root_ / "target") << "target";
  fs::create_symlink(root_ / "target", In("scratch", 8));

  EXPECT_EQ(RemoveStaleTempFiles(), 2);
  EXPECT_FALSE(fs::exists(killed.name()));
  EXPECT_FALSE(fs::exists(old_leftover));
  EXPECT_TRUE(fs::exists(running.name()));
  EXPECT_TRUE(fs::exists(own));
  EXPECT_TRUE(fs::exists(own_in_system));
  for (const std::string& other : others) EXPECT_EQ(Content((root_ / "scratch" / other).string()), "theirs") << other;
  EXPECT_TRUE(fs::is_directory(In("scratch", 7)));
  EXPECT_TRUE(fs::is_symlink(In("scratch", 8)));
  EXPECT_EQ(Content((root_ / "target").string()), "target");

  // A file deleted by its maker is no longer held; one the maker ended
  // without deleting is a leftover for the next start.
  EXPECT_EQ(HeldTempFileCountForTesting(), 2);
  EXPECT_EQ(DeleteTempFile(Program(own)), kResultSuccess);
  EXPECT_FALSE(fs::exists(own));
  EXPECT_EQ(HeldTempFileCountForTesting(), 1);
  running.Finish();
  EXPECT_EQ(RemoveStaleTempFiles(), 1);
  EXPECT_FALSE(fs::exists(running.name()));
  EXPECT_TRUE(fs::exists(own_in_system));
}

}  // namespace
