/*
 * Checks the sound effects against a headless sound player that counts plays. The fixture builds a
 * small resource file in memory with one effect left out and makes it the application's, so
 * loading takes its usual way; Ask then sends play requests and the counts show what was heard.
 * The last test does without the fixture and loads the effects from the shipped resource file.
 */
#include "app/ui/sound_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_test_support.h"
#include "framework/ui/app_base.h"
#include "framework/ui/sound.h"
#include "platform/sound.h"

namespace {

namespace fake = plat::headless_sound;
using test_resources::U32;

// An 8-bit mono WAV file of the given number of samples.
std::string Wav(uint32_t samples) {
  // The lengths are given because the literals contain zero bytes, at which a plain conversion
  // would stop. One channel of one byte a sample makes the byte rate equal to the sample rate.
  std::string fmt = "fmt " + U32(16) + std::string("\x01\x00\x01\x00", 4) + U32(22050) + U32(22050) +
                    std::string("\x01\x00\x08\x00", 4);
  std::string data = "data" + U32(samples) + std::string(samples, '\x80');
  std::string body = "WAVE" + fmt + data;
  // The RIFF size counts everything after itself: for 10 samples 4 + 24 + 18 = 46 bytes.
  return "RIFF" + U32(static_cast<uint32_t>(body.size())) + body;
}

// The main resource file with the effects 90000 to 90006 but 90003; effect i
// has 10 + i samples.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    SetSoundPlayer(&player_);
    test_resources::ResourceFileBuilder builder;
    for (int32_t i = 0; i < 7; ++i) {
      if (i == 3) continue;
      const std::string wav = Wav(10 + static_cast<uint32_t>(i));
      // The entry's data is the WAV file with its length in front. The differing sample counts let
      // a test tell by size which effect landed at which index.
      builder.Entry(CSound::kTypeTag, 90000 + i, u"effect", U32(static_cast<uint32_t>(wav.size())) + wav);
    }
    builder.WriteTo(file_);
    ASSERT_EQ(index_.Read(&file_), kResultSuccess);
    AppResourceFiles files;
    files.main_file = &file_;
    files.main_index = &index_;
    SetAppResourceFiles(files);
    SetAppUIManager(&manager_);
  }
  void TearDown() override {
    // The globals point at members of the fixture, so they are cleared before those members go.
    SetAppUIManager(nullptr);
    SetAppResourceFiles(AppResourceFiles());
    player_.StopAll();
    SetSoundPlayer(nullptr);
    fake::Reset();
  }

  int32_t Plays(const CKDWSound& sounds, int32_t index) {
    CSound* sound = sounds.GetSounds().data[index];
    // -1 marks a missing effect, as distinct from one that was loaded and not played.
    return sound != nullptr ? fake::PlayCount(sound->GetBuffer()) : -1;
  }
  int32_t TotalPlays(const CKDWSound& sounds) {
    int32_t total = 0;
    for (int32_t i = 0; i < sounds.GetSounds().count; ++i) total += Plays(sounds, i) > 0 ? Plays(sounds, i) : 0;
    return total;
  }
  ResultCode Ask(CKDWSound& sounds, int64_t index) {
    // Splits the index into the two halves a message carries, so indexes beyond 32 bits can be
    // sent as well.
    return sounds.HandleMessage(ui_msg::kPlaySound, nullptr, ParamLow(index), ParamHigh(index), 1);
  }

  CAppBase app_;
  CSoundPlayer player_;
  vCMemFile file_;
  ResourceFileIndex index_;
  CTN3UIManager manager_;
};

TEST_F(SoundManagerTest, LoadsTheSevenEffectsInOrderAndKeepsAHoleForAMissingOne) {
  CKDWSound sounds;
  EXPECT_EQ(sounds.LoadSounds(), kResultSuccess);
  ASSERT_EQ(sounds.GetSounds().count, CKDWSound::kEffectCount);
  for (int32_t i = 0; i < CKDWSound::kEffectCount; ++i) {
    SCOPED_TRACE(i);
    CSound* sound = sounds.GetSounds().data[i];
    if (i == 3) {
      EXPECT_EQ(sound, nullptr);
    } else {
      ASSERT_NE(sound, nullptr);
      // Effect 4 must have 14 samples, which shows that the hole at 3 did not shift the later
      // ones.
      EXPECT_EQ(sound->GetDataSize(), 10u + static_cast<uint32_t>(i));
    }
  }
}

TEST_F(SoundManagerTest, PlaysTheEffectOfAnIndexInsideTheList) {
  CKDWSound sounds;
  sounds.LoadSounds();
  EXPECT_EQ(Ask(sounds, 0), kResultSuccess);
  EXPECT_EQ(Ask(sounds, 6), kResultSuccess);
  EXPECT_EQ(Ask(sounds, 6), kResultSuccess);
  EXPECT_EQ(Plays(sounds, 0), 1);
  EXPECT_EQ(Plays(sounds, 6), 2);
  EXPECT_EQ(TotalPlays(sounds), 3);
  // Outside the list, a missing effect, another message: nothing, and 0.
  for (int64_t index : {int64_t{3}, int64_t{7}, int64_t{-1}, int64_t{1} << 32, (int64_t{1} << 32) + 4,
                        int64_t{INT32_MIN}}) {
    // 1 << 32 has a low half of 0, and adding 4 makes it 4. Looking at the low half alone would
    // play effect 0 or 4.
    SCOPED_TRACE(index);
    EXPECT_EQ(Ask(sounds, index), kResultSuccess);
  }
  EXPECT_EQ(sounds.HandleMessage(ui_msg::kPlaySound + 1, nullptr, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(TotalPlays(sounds), 3);
}

TEST_F(SoundManagerTest, TheUIManagersSoundSwitchSilencesEveryEffect) {
  CKDWSound sounds;
  sounds.LoadSounds();
  manager_.SetSoundSwitch(0);
  EXPECT_EQ(Ask(sounds, 0), kResultSuccess);
  EXPECT_EQ(TotalPlays(sounds), 0);
  manager_.SetSoundSwitch(1);
  // The switch is on again here, so the silence comes from there being no application UI manager
  // to ask.
  SetAppUIManager(nullptr);
  EXPECT_EQ(Ask(sounds, 0), kResultSuccess);
  EXPECT_EQ(TotalPlays(sounds), 0);
  SetAppUIManager(&manager_);
  EXPECT_EQ(Ask(sounds, 0), kResultSuccess);
  EXPECT_EQ(TotalPlays(sounds), 1);
}

TEST_F(SoundManagerTest, TheUIManagerMakesTheSoundsWhileItInitialisesAndHandsThemTheRequests) {
  // Without a sound object the request answers 0.
  EXPECT_EQ(manager_.HandleMessage(ui_msg::kPlaySound, nullptr, 1, 0, 1), kResultSuccess);
  // The initialisation stops later, at the UI string file that cannot be named
  // without the application's strings; the sounds exist by then.
  EXPECT_NE(manager_.Initialise(), kResultSuccess);
  // The sounds must exist even though the initialisation failed, and the request that did nothing
  // before now plays effect 1.
  ASSERT_NE(manager_.GetSound(), nullptr);
  ASSERT_EQ(manager_.GetSound()->GetSounds().count, CKDWSound::kEffectCount);
  EXPECT_EQ(manager_.HandleMessage(ui_msg::kPlaySound, nullptr, 1, 0, 1), kResultSuccess);
  EXPECT_EQ(Plays(*manager_.GetSound(), 1), 1);
}

TEST(SoundManagerResources, TheMainResourceFileHoldsAllSevenEffects) {
  fake::Reset();
  CAppBase app;
  CSoundPlayer player;
  SetSoundPlayer(&player);
  std::ifstream in(std::string(TINTORA_RESOURCES_DIR) + "/system.vrf", std::ios::binary);
  ASSERT_TRUE(in.good());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  vCMemFile file;
  file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  file.Rewind();
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&file), kResultSuccess);
  AppResourceFiles files;
  files.main_file = &file;
  files.main_index = &index;
  SetAppResourceFiles(files);
  {
    // The inner block ends the sounds' life while the player and the resource files are still set.
    CKDWSound sounds;
    sounds.LoadSounds();
    ASSERT_EQ(sounds.GetSounds().count, CKDWSound::kEffectCount);
    for (int32_t i = 0; i < CKDWSound::kEffectCount; ++i) {
      SCOPED_TRACE(i);
      CSound* sound = sounds.GetSounds().data[i];
      ASSERT_NE(sound, nullptr);
      EXPECT_EQ(sound->Is16Bit(), 1);
      EXPECT_EQ(sound->IsStereo(), 0);
      EXPECT_EQ(sound->GetSampleRate(), 22050);
      // A lower bound only, so an effect may be exchanged for another of the same format.
      EXPECT_GT(sound->GetDataSize(), 1000u);
    }
  }
  SetAppResourceFiles(AppResourceFiles());
  SetSoundPlayer(nullptr);
  fake::Reset();
}

}  // namespace
