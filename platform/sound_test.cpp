#include "platform/sound.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/testing/temp_folder.h"

namespace {

// The desktop backend talks to ALSA's default device. Machines without one
// (build servers) must come out silent, with nothing made and nothing failing.
class DesktopSoundTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::SelectBackend(plat::Backend::kX11); }
  void TearDown() override { plat::SelectBackend(plat::Backend::kHeadless); }
};

void CountDone(void* user, int32_t) { static_cast<std::atomic<int32_t>*>(user)->fetch_add(1); }

// The device's feeding threads, run against whatever "default" is here.
void ExerciseDefaultDevice() {
  plat::PcmFormat format;
  format.channels = 1;
  format.samplesPerSecond = 8000;
  format.averageBytesPerSecond = 8000;
  format.blockAlign = 1;
  format.bitsPerSample = 8;
  std::vector<uint8_t> quiet(800, 128);  // a tenth of a second of silence

  plat::SoundDevice* device = plat::OpenSoundDevice();
  std::atomic<int32_t> done{0};
  plat::WaveOutput* output = plat::OpenWaveOutput(format, CountDone, &done);
  if (device == nullptr) {
    EXPECT_EQ(plat::CreateStaticSoundBuffer(device, format, 800), nullptr);
    EXPECT_FALSE(plat::PlayStaticSoundBuffer(nullptr));
    EXPECT_FALSE(plat::WriteWaveBuffer(output, 0, quiet.data(), 800));
    plat::CloseWaveOutput(output);
    return;
  }

  plat::StaticSoundBuffer* buffer = plat::CreateStaticSoundBuffer(device, format, 800);
  ASSERT_NE(buffer, nullptr);
  uint32_t size = 0;
  uint8_t* bytes = plat::LockStaticSoundBuffer(buffer, &size);
  ASSERT_EQ(size, 800u);
  std::copy(quiet.begin(), quiet.end(), bytes);
  plat::UnlockStaticSoundBuffer(buffer, 800);
  EXPECT_TRUE(plat::PlayStaticSoundBuffer(buffer));
  plat::StopStaticSoundBuffer(buffer);
  EXPECT_FALSE(plat::IsStaticSoundBufferPlaying(buffer));
  plat::DestroyStaticSoundBuffer(buffer);

  if (output != nullptr) {
    ASSERT_TRUE(plat::WriteWaveBuffer(output, 0, quiet.data(), 800));
    ASSERT_TRUE(plat::WriteWaveBuffer(output, 1, quiet.data(), 800));
    for (int i = 0; i < 200 && done.load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(done.load(), 2);
    plat::CloseWaveOutput(output);
  }
  plat::CloseSoundDevice(device);
}

TEST_F(DesktopSoundTest, PlaysOnTheDefaultDeviceOrStaysSilentWithoutOne) { ExerciseDefaultDevice(); }

// ALSA's null device swallows what it is given at the device's pace, so the
// feeding threads run for real on any machine. Each test runs in a process of
// its own, so the configuration read here is the first this process reads.
TEST_F(DesktopSoundTest, FeedsANullDevice) {
  tintora_test::TempFolder folder("alsa");
  ASSERT_FALSE(folder.root().empty());
  folder.Make("asound.conf", "pcm.!default { type null }\n");
  const std::string config = (folder.root() / "asound.conf").string();
  setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  ExerciseDefaultDevice();
  unsetenv("ALSA_CONFIG_PATH");
}

}  // namespace
