// A script's sound files: played streamed from their file on the
// application's sound player, one at a time, and stopped with their file
// closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/document/script_manager.h"
#include "framework/ui/app_base.h"
#include "framework/ui/sound.h"
#include "platform/sound.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fake = plat::headless_sound;
using tintora_test::MakeTempFolder;
using tintora_test::PathBelow;

// Writes the lowest byte first, as WAV files need: 22050 is 0x5622 and becomes 22 56 00 00. bytes
// may be at most 4, since a shift by 32 is undefined.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A mono 16-bit WAV file of the samples' bytes.
std::vector<uint8_t> WavFile(uint32_t data_bytes) {
  std::vector<uint8_t> out;
  for (const char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  // The RIFF size leaves out its own field and the tag before it: 44 header bytes less 8 is 36, so
  // 40000 data bytes give 40036.
  PutLe(out, 36 + data_bytes, 4);
  for (const char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, 1, 2);
  PutLe(out, 22050, 4);
  // Bytes per second: 22050 samples of one channel at 2 bytes each. It has to agree with the rate
  // before it and the block size after it.
  PutLe(out, 44100, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  for (const char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  PutLe(out, data_bytes, 4);
  for (uint32_t i = 0; i < data_bytes; ++i) out.push_back(static_cast<uint8_t>(i * 7));
  return out;
}

class ScriptAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    player_ = new CSoundPlayer();
    SetSoundPlayer(player_);
    folder_ = MakeTempFolder("script-audio");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    // The global pointer is cleared before the player is deleted, so that nothing can reach it
    // afterwards. The folder goes last, as voices may be streaming from its files.
    SetSoundPlayer(nullptr);
    delete player_;
    fake::Reset();
    std::filesystem::remove_all(folder_);
  }
  vCString Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before its path is returned.
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return vCString(PathBelow(folder_, name).c_str());
  }

  CAppBase app_;
  CSoundPlayer* player_ = nullptr;
  std::filesystem::path folder_;
};

TEST_F(ScriptAudioTest, ASoundFilePlaysFromItsFileUntilTheNextOneOrTheStop) {
  const vCString first = Write("first.wav", WavFile(40000));
  const vCString second = Write("second.wav", WavFile(20000));
  CScriptAnnotationManager audio;
  EXPECT_EQ(audio.IsIdle(), 1);
  ASSERT_EQ(audio.PlayAudioFile(first), kResultSuccess);
  EXPECT_EQ(audio.IsIdle(), 0);
  EXPECT_EQ(audio.HasAudioFile(), 1);
  ASSERT_EQ(player_->GetVoices().count, 1);
  const CSoundVoice* voice = player_->GetVoices().data[0];
  ASSERT_NE(voice->sound, nullptr);
  EXPECT_EQ(voice->sound->GetDataSize(), 40000u);
  EXPECT_TRUE(voice->sound->IsStreamed()) << "its samples stay in the file";

  // The second stops the first: one voice sounds, the second file's.
  ASSERT_EQ(audio.PlayAudioFile(second), kResultSuccess);
  // A stopped voice may still be in the list, so finished ones are freed first and the loop skips
  // those without a sound. The two files differ in size, which tells whose voice is left.
  player_->FreeFinishedVoices();
  int32_t sounding = 0;
  for (int32_t i = 0; i < player_->GetVoices().count; ++i) {
    const CSoundVoice* v = player_->GetVoices().data[i];
    if (v->sound != nullptr && v->finished == 0) {
      ++sounding;
      EXPECT_EQ(v->sound->GetDataSize(), 20000u);
    }
  }
  EXPECT_EQ(sounding, 1);

  audio.StopAudio();
  EXPECT_EQ(audio.IsIdle(), 1);
  EXPECT_EQ(audio.HasAudioFile(), 0);
  player_->FreeFinishedVoices();
  // The list may keep its entries after the stop, so what is checked is that none of them holds a
  // sound.
  for (int32_t i = 0; i < player_->GetVoices().count; ++i) EXPECT_EQ(player_->GetVoices().data[i]->sound, nullptr);
}

TEST_F(ScriptAudioTest, AFileThatIsMissingOrNoSoundPlaysNothingAndStaysClosed) {
  const vCString text = Write("notes.wav", std::vector<uint8_t>(64, 'x'));
  std::vector<uint8_t> header = WavFile(100);
  // Thirty bytes are the 12 of the RIFF head, the 8 that open the format chunk and 10 of its 16,
  // so the file ends inside the format.
  header.resize(30);
  const vCString cut = Write("cut.wav", header);
  CScriptAnnotationManager audio;
  // One manager tries all three, so a failure must also leave it fit for the next file.
  for (const vCString& path : {vCString(PathBelow(folder_, "none.wav").c_str()), text, cut}) {
    EXPECT_NE(audio.PlayAudioFile(path), kResultSuccess) << path.ToNarrow();
    EXPECT_EQ(audio.IsIdle(), 1);
    EXPECT_EQ(audio.HasAudioFile(), 0);
  }
  EXPECT_EQ(player_->GetVoices().count, 0);
}

}  // namespace
