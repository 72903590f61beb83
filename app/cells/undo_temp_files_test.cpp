#include "app/cells/undo_temp_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/cells/scratch_folder_test_support.h"
#include "framework/core/cmd_target.h"
#include "platform/clock.h"
#include "platform/native_path.h"

namespace {

namespace fs = std::filesystem;

// The six characters of a counter value, worked out apart from the code.
std::string NameCode(uint32_t counter) {
  static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string code;
  for (int k = 0; k < 6; ++k) code += alphabet[(counter >> (5 * k)) & 31u];
  return code;
}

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

class UndoTempNameTest : public cell_test::ScratchFolderTest {
 protected:
  UndoTempNameTest() : ScratchFolderTest("names") {}
  void SetUp() override {
    ScratchFolderTest::SetUp();
    plat::ManualClock::SetMilliseconds(0);  // the counter starts at 0
  }
  void TearDown() override {
    plat::ManualClock::Reset();
    ScratchFolderTest::TearDown();
  }

  std::string In(const char* folder, uint32_t counter) const {
    return (root_ / folder / ("TNU_" + NameCode(counter) + ".tmp")).string();
  }
  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

};

TEST_F(UndoTempNameTest, NamesFollowTheCounterAndAreMadeEmpty) {
  EXPECT_EQ(NameCode(0), "AAAAAA");
  EXPECT_EQ(NameCode(1), "BAAAAA");
  EXPECT_EQ(NameCode(33), "BBAAAA");
  EXPECT_EQ(NameCode(0x3FFFFFFFu), "999999");

  for (uint32_t counter = 0; counter < 3; ++counter) {
    const std::string name = Native(MakeUndoTempFileName());
    EXPECT_EQ(name, In("scratch", counter));
    ASSERT_TRUE(fs::is_regular_file(name)) << name;
    EXPECT_EQ(fs::file_size(name), 0u);
  }
}

TEST_F(UndoTempNameTest, CounterIsSeededFromTheMillisecondClock) {
  plat::ManualClock::SetMilliseconds(123457);
  EXPECT_EQ(Native(MakeUndoTempFileName()), In("scratch", 123457u * 50u));
  // Seeded once: the clock is not read again.
  plat::ManualClock::SetMilliseconds(5);
  EXPECT_EQ(Native(MakeUndoTempFileName()), In("scratch", 123457u * 50u + 1));
}

TEST_F(UndoTempNameTest, TakenNamesAreSkippedAndNeverTouched) {
  std::ofstream(In("scratch", 0), std::ios::binary) << "first";
  fs::create_directory(In("scratch", 1));
  fs::create_symlink(root_ / "elsewhere", In("scratch", 2));
  EXPECT_EQ(Native(MakeUndoTempFileName()), In("scratch", 3));
  EXPECT_EQ(Content(In("scratch", 0)), "first");
  EXPECT_TRUE(fs::is_directory(In("scratch", 1)));
  EXPECT_FALSE(fs::exists(root_ / "elsewhere"));
}

TEST_F(UndoTempNameTest, GivesUpAfterAHundredTakenNames) {
  for (uint32_t counter = 0; counter < 100; ++counter) std::ofstream(In("scratch", counter)) << "x";
  EXPECT_TRUE(MakeUndoTempFileName().IsEmpty());
  // The counter has moved past every name tried.
  EXPECT_EQ(Native(MakeUndoTempFileName()), In("scratch", 100));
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
    plat::ManualClock::SetMilliseconds(0);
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

}  // namespace
