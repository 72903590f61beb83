// A save over an existing painting killed at any moment (SIGKILL: nothing of
// the program runs after it) leaves the old painting or the new one under the
// painting's name, each whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "app/document/painting_file_test_support.h"
#include "framework/core/file_stream.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class PaintingKillTest : public painting_test::PaintingFileTest {
 protected:
  ResultCode Save(const std::string& name) {
    CProjectInfo request;
    request.file.SetPath(vCString(folder.Path(name).c_str()));
    request.name = u"Large";
    return SavePainting(&request);
  }
  void PaintLayers(uint32_t colour) {
    for (int32_t i = 0; i < Layers().GetLayerCount(); ++i) {
      PaintRect(i, Rect{0, 0, 640, 200 + 100 * i}, colour + static_cast<uint32_t>(i));
    }
  }
  // The file read whole into the front painting: no chunk failed.
  bool OpensWhole(const std::string& name) {
    vCFRef ref(vCString(folder.Path(name).c_str()));
    vCFile file;
    if (file.Open(&ref, kFileAccessRead) != kResultSuccess) return false;
    plat::HeadlessDialogs::Reset();
    return ReadPaintingStream(&file, vCString(), file.GetLength(), &Description(), Canvas()) == kResultSuccess &&
           plat::HeadlessDialogs::MessageBoxes().empty() && Layers().GetLayerCount() == 3;
  }
  // Runs the save of a.ptg in a child process, killed after the delay (none:
  // it finishes). Whether it ended by itself.
  bool SaveInChild(std::chrono::microseconds delay, bool kill_it) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Nothing of the test's own exit runs in the child.
      _exit(Save("a.ptg") == kResultSuccess ? 0 : 1);
    }
    if (pid < 0) return false;
    int status = 0;
    if (kill_it) {
      std::this_thread::sleep_for(delay);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return WIFEXITED(status);
    }
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  tintora_test::TempFolder folder{"ptgkill"};
};

TEST_F(PaintingKillTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewPaintingWhole) {
  NewPainting(640, 480);
  ASSERT_EQ(kResultSuccess, CanvasAddLayer(Canvas(), 1, kLayerTypePaint, 1));
  ASSERT_EQ(kResultSuccess, CanvasAddLayer(Canvas(), 1, kLayerTypePaint, 2));
  PaintLayers(0xFF203040u);
  ASSERT_EQ(kResultSuccess, Save("a.ptg"));
  const std::string old_bytes = folder.Content("a.ptg");
  PaintLayers(0xFF807060u);
  const auto start = Clock::now();
  ASSERT_EQ(kResultSuccess, Save("new.ptg"));
  const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  const std::string new_bytes = folder.Content("new.ptg");
  ASSERT_NE(old_bytes, new_bytes);

  // Left alone, the child puts the new painting in place.
  ASSERT_TRUE(SaveInChild(std::chrono::microseconds(0), false));
  ASSERT_EQ(folder.Content("a.ptg"), new_bytes);

  std::mt19937 random(12345);
  std::uniform_int_distribution<int64_t> moment(0, duration.count() * 6 / 5);
  int32_t olds = 0;
  int32_t news = 0;
  for (int32_t trial = 0; trial < 8; ++trial) {
    folder.Make("a.ptg", old_bytes);
    (void)SaveInChild(std::chrono::microseconds(moment(random)), true);
    const std::string found = folder.Content("a.ptg");
    ASSERT_TRUE(found == old_bytes || found == new_bytes) << "trial " << trial << ": " << found.size() << " bytes";
    (found == old_bytes ? olds : news) += 1;
    // What a killed save leaves beside the painting is its own.
    for (const char* stray : {"a_Tmp.ptg", "a_Old.ptg"}) fs::remove(folder.root() / stray);
  }
  EXPECT_EQ(olds + news, 8);
  EXPECT_TRUE(OpensWhole("a.ptg"));
  folder.Make("a.ptg", old_bytes);
  EXPECT_TRUE(OpensWhole("a.ptg"));
}

}  // namespace
