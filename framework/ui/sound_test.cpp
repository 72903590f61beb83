/*
 * Tests loading and playing of sounds against the headless sound device, whose state can be
 * inspected and made to fail. MakeWav turns a WavSpec into the bytes of a file, MemoryStream holds
 * them, and the tests load or stream them from there. For streamed sounds CompleteOldest stands in
 * for the device finishing a buffer, so each refill happens at a known moment; some tests call
 * FillHalf directly, with no output at all. The fake device's state is shared by all tests, which
 * is why the fixture resets it before and after each.
 */
#include "framework/ui/sound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/resource_test_support.h"
#include "framework/ui/app_base.h"
#include "platform/sound.h"

namespace {

namespace fake = plat::headless_sound;

// Low byte first, as WAV files store numbers: 0x1234 is written as 34 12. Put32 keeps the same
// order by writing the low half first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The defaults describe a file that loads, 64 bytes of 8-bit mono, so a case needs to change only
// what it is about.
struct WavSpec {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 8;
  int32_t blockAlign = -1;  // -1: channels x bits / 8
  uint32_t dataBytes = 64;
  const char* chunkBeforeData = nullptr;  // "fact", "LIST" or none
  bool extensibleSubFormatPcm = true;
};

// A WAV file as other programs write them; data bytes count up from 0.
std::vector<uint8_t> MakeWav(const WavSpec& spec) {
  // The body is built first because the RIFF size counts everything after itself. By default that
  // is 4 + 24 + 72 = 100 bytes, in a file of 108.
  std::vector<uint8_t> body;
  PutTag(body, "WAVE");
  PutTag(body, "fmt ");
  const bool extensible = spec.format == 0xFFFE;
  // The extensible form adds 24 bytes to the 16 of the plain one: 2 + 2 + 4 + 16.
  Put32(body, extensible ? 40 : 16);
  Put16(body, spec.format);
  Put16(body, spec.channels);
  Put32(body, spec.rate);
  // A blockAlign of 0 or more is written as given, even when it contradicts the other fields; the
  // refusal cases depend on that.
  const uint16_t align =
      static_cast<uint16_t>(spec.blockAlign >= 0 ? spec.blockAlign : spec.channels * spec.bits / 8);
  Put32(body, spec.rate * align);
  Put16(body, align);
  Put16(body, spec.bits);
  if (extensible) {
    Put16(body, 22);
    Put16(body, spec.bits);
    Put32(body, spec.channels == 2 ? 3 : 4);
    const uint8_t pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    const uint8_t other[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    // The two differ in their first byte alone, so the refusal shows that the sub-format itself is
    // compared.
    const uint8_t* sub = spec.extensibleSubFormatPcm ? pcm : other;
    body.insert(body.end(), sub, sub + 16);
  }
  if (spec.chunkBeforeData != nullptr) {
    PutTag(body, spec.chunkBeforeData);
    Put32(body, 4);
    Put32(body, 0);
  }
  PutTag(body, "data");
  Put32(body, spec.dataBytes);
  // Byte i holds i modulo 256, so a test can tell from a value which part of the data it got.
  for (uint32_t i = 0; i < spec.dataBytes; ++i) body.push_back(static_cast<uint8_t>(i));
  std::vector<uint8_t> file;
  PutTag(file, "RIFF");
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

class MemoryStream {
 public:
  explicit MemoryStream(const std::vector<uint8_t>& bytes) {
    stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Writing leaves the position at the end; loads begin at the current position.
    stream.Rewind();
  }
  vCMemFile stream;
};

// Gives each test an application and a registered player, since Play and the resource loads refuse
// to work without an application. Sounds made in a test body are destroyed before TearDown, while
// the player they call in Stop still exists. app_ is a member, so it outlives the player.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    player_ = new CSoundPlayer();
    SetSoundPlayer(player_);
  }
  void TearDown() override {
    // The player's destructor also takes back its registration, so the next test starts with none.
    delete player_;
    fake::Reset();
  }

  CAppBase app_;
  CSoundPlayer* player_ = nullptr;
};

TEST_F(SoundTest, AcceptedAndRefusedWavFiles) {
  struct Case {
    const char* what;
    WavSpec spec;
    ResultCode expected;
    int32_t frameSize;
  };
  auto spec = [](auto change) {
    WavSpec s;
    change(s);
    return s;
  };
  // For refused files the frame size of 0 is not looked at. The 24-bit and three-channel files
  // have a block align that fits (3 in both), so it is the limits on depth and channels that
  // refuse them. The float and ADPCM files already fail on the format tag.
  const Case cases[] = {
      {"8-bit mono", spec([](WavSpec&) {}), kResultSuccess, 1},
      {"8-bit stereo", spec([](WavSpec& s) { s.channels = 2; }), kResultSuccess, 2},
      {"16-bit mono", spec([](WavSpec& s) { s.bits = 16; }), kResultSuccess, 2},
      {"16-bit stereo 44100", spec([](WavSpec& s) { s.bits = 16; s.channels = 2; s.rate = 44100; }), kResultSuccess, 4},
      {"extensible PCM", spec([](WavSpec& s) { s.format = 0xFFFE; s.bits = 16; s.channels = 2; }), kResultSuccess, 4},
      {"fact before data", spec([](WavSpec& s) { s.chunkBeforeData = "fact"; }), kResultSuccess, 1},
      {"LIST before data", spec([](WavSpec& s) { s.chunkBeforeData = "LIST"; }), kResultInvalidFile, 0},
      {"bits 0 with block align 1", spec([](WavSpec& s) { s.bits = 0; s.blockAlign = 1; }), kResultSuccess, 1},
      {"block align 0", spec([](WavSpec& s) { s.blockAlign = 0; }), kResultInvalidFile, 0},
      {"block align not bits x channels", spec([](WavSpec& s) { s.blockAlign = 2; }), kResultInvalidFile, 0},
      {"24-bit", spec([](WavSpec& s) { s.bits = 24; }), kResultInvalidFile, 0},
      {"float", spec([](WavSpec& s) { s.format = 3; s.bits = 32; }), kResultInvalidFile, 0},
      {"extensible float", spec([](WavSpec& s) { s.format = 0xFFFE; s.bits = 32; s.extensibleSubFormatPcm = false; }),
       kResultInvalidFile, 0},
      {"three channels", spec([](WavSpec& s) { s.channels = 3; }), kResultInvalidFile, 0},
      {"ADPCM", spec([](WavSpec& s) { s.format = 2; s.bits = 4; s.blockAlign = 0; }), kResultInvalidFile, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStream file(MakeWav(c.spec));
    CSound sound;
    EXPECT_EQ(sound.LoadWav(&file.stream), c.expected);
    if (c.expected == kResultSuccess) {
      EXPECT_EQ(sound.GetFrameSize(), c.frameSize);
      EXPECT_EQ(sound.GetSampleRate(), static_cast<int32_t>(c.spec.rate));
      ASSERT_NE(sound.GetBuffer(), nullptr);
      const std::vector<uint8_t> held = fake::Contents(sound.GetBuffer());
      // 64 bytes divide evenly by every frame size used here, so no case loses a partial frame.
      ASSERT_EQ(held.size(), c.spec.dataBytes - c.spec.dataBytes % c.frameSize);
      // The value 5 at index 5 shows that copying began at the first sample byte and not somewhere
      // in the header.
      EXPECT_EQ(held[5], 5);
      EXPECT_EQ(fake::FormatOf(sound.GetBuffer()).blockAlign, c.frameSize);
    }
  }
}

// Files written by another program (see testdata/wav/make_wav_fixtures.sh).
TEST_F(SoundTest, WavFilesOfAnotherProgram) {
  // The size check further down works from these numbers: 44,100 / 100 is 441 frames, and at 4
  // bytes each the file must hold 1,764 bytes of samples.
  struct Case {
    const char* file;
    ResultCode expected;
    int32_t frameSize;
    int32_t rate;
  };
  const Case cases[] = {
      {"u8_mono_8000.wav", kResultSuccess, 1, 8000},
      {"u8_stereo_8000.wav", kResultSuccess, 2, 8000},
      {"s16_mono_22050.wav", kResultSuccess, 2, 22050},
      {"s16_stereo_44100.wav", kResultSuccess, 4, 44100},
      {"s24_mono_8000.wav", kResultInvalidFile, 0, 0},
      {"f32_mono_8000.wav", kResultInvalidFile, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Opened as binary, because text mode may change line-end bytes on some platforms.
    std::ifstream in(std::string(TINTORA_TESTDATA_DIR) + "/wav/" + c.file, std::ios::binary);
    ASSERT_TRUE(in.good());
    MemoryStream file(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    CSound sound;
    EXPECT_EQ(sound.LoadWav(&file.stream), c.expected);
    if (c.expected != kResultSuccess) continue;
    EXPECT_EQ(sound.GetFrameSize(), c.frameSize);
    EXPECT_EQ(sound.GetSampleRate(), c.rate);
    // A hundredth of a second of samples.
    EXPECT_EQ(sound.GetDataSize(), static_cast<uint32_t>(c.rate / 100 * c.frameSize));
  }
}

TEST_F(SoundTest, ShortTruncatedAndForeignFiles) {
  const std::vector<uint8_t> good = MakeWav(WavSpec());
  {
    // One byte below the 20 that LoadWav asks for, so it is refused before any tag is read.
    MemoryStream file(std::vector<uint8_t>(good.begin(), good.begin() + 19));
    CSound sound;
    EXPECT_EQ(sound.LoadWav(&file.stream), kResultInvalidFile);
  }
  {
    // The data chunk claims more than the file holds.
    MemoryStream file(std::vector<uint8_t>(good.begin(), good.end() - 1));
    // 107 bytes are left of 108. The RIFF size of 100 already exceeds the 99 bytes that follow it,
    // so the refusal comes before the data chunk is reached.
    CSound sound;
    EXPECT_EQ(sound.LoadWav(&file.stream), kResultInvalidFile);
  }
  {
    // 40 bytes pass the length check, so it is the tag that decides.
    std::vector<uint8_t> png(40, 0);
    std::memcpy(png.data(), "\x89PNG", 4);
    MemoryStream file(png);
    CSound sound;
    EXPECT_EQ(sound.LoadWav(&file.stream), kResultNotImplemented);
    // LoadWav has gone back to where it started, so a caller could try the stream as something
    // else.
    EXPECT_EQ(file.stream.GetPosition(), 0);
  }
  {
    // A block takes the other way in, through LoadWavFromMemory, which wraps it in a stream of its
    // own.
    CMemBlock block;
    ASSERT_TRUE(block.SetSize(static_cast<int32_t>(good.size()), 0));
    std::memcpy(block.data, good.data(), good.size());
    CSound sound;
    EXPECT_EQ(LoadWavFromMemory(block, sound), kResultSuccess);
    EXPECT_EQ(sound.GetDataSize(), 64u);
  }
}

TEST_F(SoundTest, WithoutADeviceInMemorySoundsCannotBeMadeAndPlaySilently) {
  // The player from SetUp already has a device, so it is replaced after the fake has been told to
  // offer none. TearDown deletes the new one through the same pointer.
  delete player_;
  fake::SetDeviceAvailable(false);
  player_ = new CSoundPlayer();
  SetSoundPlayer(player_);
  EXPECT_EQ(player_->GetDevice(), nullptr);
  MemoryStream file(MakeWav(WavSpec()));
  CSound sound;
  // The file itself is accepted; it is CreateBuffer that fails for want of a device.
  EXPECT_EQ(sound.LoadWav(&file.stream), kResultCreateFailed);
  // A sound without a buffer counts as played, not as failed.
  EXPECT_EQ(sound.Play(0.0f), 0);
}

TEST_F(SoundTest, InMemorySoundsPlayTheirOneBuffer) {
  MemoryStream file(MakeWav(WavSpec()));
  CSound sound;
  ASSERT_EQ(sound.LoadWav(&file.stream), kResultSuccess);
  plat::StaticSoundBuffer* buffer = sound.GetBuffer();
  EXPECT_EQ(sound.Play(0.0f), 0);
  EXPECT_EQ(sound.Play(0.0f), 0);
  EXPECT_EQ(sound.GetBuffer(), buffer);
  // The second play reuses the buffer of the first, so both are counted on it.
  EXPECT_EQ(fake::PlayCount(buffer), 2);
  EXPECT_TRUE(plat::IsStaticSoundBufferPlaying(buffer));
  sound.Stop();
  EXPECT_FALSE(plat::IsStaticSoundBufferPlaying(buffer));
  // Voices are for streamed sounds only; an in-memory sound never adds one.
  EXPECT_TRUE(player_->GetVoices().count == 0);
}

TEST_F(SoundTest, SoundsLoadFromResourceEntries) {
  const std::vector<uint8_t> wav = MakeWav(WavSpec());
  test_resources::ResourceFileBuilder builder;
  // Has the same id as the sound but another type code and comes first, so a search that ignored
  // the type would find the wrong entry.
  builder.Entry(0x74657874u, 7, u"other", test_resources::U32(0));
  builder.Entry(CSound::kTypeTag, 7, u"click",
                test_resources::U32(static_cast<uint32_t>(wav.size())) + std::string(wav.begin(), wav.end()));
  builder.Entry(CSound::kTypeTag, 8, u"cut short", "");
  vCMemFile file;
  builder.WriteTo(file);

  CSound by_id;
  EXPECT_EQ(by_id.LoadById(7, &file, nullptr), kResultSuccess);
  EXPECT_EQ(by_id.GetDataSize(), 64u);
  EXPECT_EQ(by_id.GetName(), vCString(u"click"));
  // A load leaves the stream where its reading ended, so it goes back to the start before the next
  // search.
  file.Rewind();
  CSound by_name;
  EXPECT_EQ(by_name.LoadByName(vCString(u"click"), &file, nullptr), kResultSuccess);
  file.Rewind();
  CSound missing;
  // The file has no entry 9, and the failure of the search is passed on unchanged.
  EXPECT_EQ(missing.LoadById(9, &file, nullptr), kResultResourceNotFound);
  file.Rewind();
  CSound* made = NewSoundById(7, &file, nullptr);
  ASSERT_NE(made, nullptr);
  // The caller owns what NewSoundById returns and gives it up through destroy.
  made->destroy(1);
  file.Rewind();
  EXPECT_EQ(NewSoundById(9, &file, nullptr), nullptr);
  // Without any resource file there is nothing to read.
  CSound nowhere;
  EXPECT_EQ(nowhere.LoadById(7, nullptr, nullptr), kResultBadParameter);
}

// Uses no fixture on purpose: SoundTest would create an application. The assertion below makes
// sure none is left over from elsewhere.
TEST(SoundWithoutApplication, NothingLoadsOrPlays) {
  ASSERT_EQ(GetApp(), nullptr);
  CSound sound;
  vCMemFile file;
  EXPECT_EQ(sound.LoadById(7, &file, nullptr), kResultGenericFailure);
  EXPECT_EQ(sound.LoadByName(vCString(u"click"), &file, nullptr), kResultGenericFailure);
  EXPECT_EQ(NewSoundById(7, &file, nullptr), nullptr);
  // Here the answer is -1, unlike the 0 for a sound without a buffer, because the application is
  // checked first.
  EXPECT_EQ(sound.Play(0.0f), -1);
}

// A streamed sound of the given frames (16-bit stereo, so 4 bytes a frame).
class StreamedSound {
 public:
  // The header is read right here, so the stream stands at the first sample byte and the sound
  // counts as streamed from the start.
  explicit StreamedSound(uint32_t frames) : file(MakeWav(Spec(frames))) {
    EXPECT_EQ(OpenStreamedSound(file.stream, sound), kResultSuccess);
  }
  static WavSpec Spec(uint32_t frames) {
    WavSpec spec;
    spec.bits = 16;
    spec.channels = 2;
    spec.rate = 44100;
    spec.dataBytes = frames * 4;
    return spec;
  }
  // Declared before the sound, so it is destroyed after it. The sound's destructor stops the
  // voices that still read from this stream.
  MemoryStream file;
  CSound sound;
};

TEST_F(SoundTest, AStreamedVoicePlaysOutThroughBothHalvesAndIsFreedByTheCleanUp) {
  // 20,000 frames: the first half takes 8,192, the second 8,192, then 3,614
  // (the last two frames are never delivered).
  StreamedSound streamed(20000);
  ASSERT_TRUE(streamed.sound.IsStreamed());
  const int32_t id = streamed.sound.Play(0.0f);
  ASSERT_GE(id, 0);
  ASSERT_EQ(player_->GetVoices().count, 1);
  // Stays valid until FreeFinishedVoices below, which deletes the voice.
  CSoundVoice* voice = player_->GetVoices().data[0];
  const std::vector<plat::WaveOutput*> outputs = fake::OpenOutputs();
  ASSERT_EQ(outputs.size(), 1u);
  plat::WaveOutput* output = outputs[0];
  EXPECT_EQ(fake::FormatOf(output).channels, 2);
  EXPECT_EQ(fake::FormatOf(output).bitsPerSample, 16);

  // Play itself has queued both halves, 16,384 frames in all, before any buffer has completed.
  std::vector<fake::QueuedWaveBuffer> queued = fake::Queued(output);
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].index, 0);
  EXPECT_EQ(queued[0].bytes.size(), 32768u);
  EXPECT_EQ(queued[1].bytes.size(), 32768u);
  // The second half starts with frame 8,192: byte 32,768 of the data.
  EXPECT_EQ(queued[1].bytes[0], static_cast<uint8_t>(32768 % 256));

  ASSERT_TRUE(fake::CompleteOldest(output));  // half 0 refilled with the rest
  queued = fake::Queued(output);
  ASSERT_EQ(queued.size(), 2u);
  // Half 1 is now the oldest, and the refilled half 0 stands behind it.
  EXPECT_EQ(queued[1].index, 0);
  // 3,614 frames of 4 bytes, 14,456 in all.
  EXPECT_EQ(queued[1].bytes.size(), (20000u - 2u - 16384u) * 4u);
  EXPECT_EQ(voice->finished.load(), 0);

  ASSERT_TRUE(fake::CompleteOldest(output));  // half 1: nothing left, half 0 still out
  EXPECT_EQ(voice->finished.load(), 0);
  ASSERT_TRUE(fake::CompleteOldest(output));  // half 0 back: both empty
  EXPECT_EQ(voice->finished.load(), 1);
  EXPECT_TRUE(fake::Queued(output).empty());

  // Finishing only sets a flag; the output stays open until this call closes it and frees the
  // voice.
  player_->FreeFinishedVoices();
  EXPECT_EQ(player_->GetVoices().count, 0);
  EXPECT_TRUE(fake::OpenOutputs().empty());
}

TEST_F(SoundTest, VoicesThatCannotStartOrWriteEndQuietly) {
  // 5,000 frames fit into one half of 8,192, so a start that works writes a single buffer.
  StreamedSound streamed(5000);
  fake::SetWaveOutputAvailable(false);
  EXPECT_EQ(streamed.sound.Play(0.0f), -1);
  // The voice is kept although Play answered -1: it waits in the list, marked as finished, for the
  // clean-up.
  ASSERT_EQ(player_->GetVoices().count, 1);
  EXPECT_EQ(player_->GetVoices().data[0]->finished.load(), 1);
  player_->FreeFinishedVoices();
  EXPECT_EQ(player_->GetVoices().count, 0);

  fake::SetWaveOutputAvailable(true);
  // This time the output opens and the write of the first half fails, so the clean-up also has an
  // output to close.
  fake::FailNextWrites(1);
  EXPECT_EQ(streamed.sound.Play(0.0f), -1);
  player_->FreeFinishedVoices();
  EXPECT_TRUE(fake::OpenOutputs().empty());

  // A pitch other than the sound's own delivers nothing: the voice ends.
  const int32_t id = streamed.sound.Play(3.0f);
  // The start itself succeeds, as an empty first buffer is still accepted by the output.
  EXPECT_GE(id, 0);
  plat::WaveOutput* output = fake::OpenOutputs().at(0);
  // Its first fill reaches the end without data, so the second half is never sent.
  ASSERT_EQ(fake::Queued(output).size(), 1u);
  EXPECT_TRUE(fake::Queued(output)[0].bytes.empty());
  // Half 0 comes back and half 1 was never filled, so both lengths are 0 and the voice is
  // finished.
  fake::CompleteOldest(output);
  EXPECT_EQ(player_->GetVoices().data[0]->finished.load(), 1);
}

TEST_F(SoundTest, StoppingASoundStopsItsVoicesOnly) {
  // 50,000 frames are far more than the 16,384 that both halves hold, so all the voices are still
  // playing when the stop comes.
  StreamedSound first(50000);
  StreamedSound second(50000);
  first.sound.Play(0.0f);
  second.sound.Play(0.0f);
  first.sound.Play(0.0f);
  // The voices of the first sound stand on both sides of the second's, so the removal has to get
  // past an entry that stays.
  ASSERT_EQ(player_->GetVoices().count, 3);
  first.sound.Stop();
  ASSERT_EQ(player_->GetVoices().count, 1);
  EXPECT_EQ(player_->GetVoices().data[0]->sound, &second.sound);
  // A stopped voice's output is gone, so no late callback can reach it.
  EXPECT_EQ(fake::OpenOutputs().size(), 1u);
  StreamedSound silent(10);
  silent.sound.Stop();  // no voices: nothing happens
  EXPECT_EQ(player_->GetVoices().count, 1);
}

TEST_F(SoundTest, ALoopingVoiceStartsOverAndCountedPlaysCountDown) {
  StreamedSound streamed(4000);
  // FillHalf needs a sound but no output, so a voice can be tested without a player or a callback.
  CSoundVoice voice;
  voice.sound = &streamed.sound;
  voice.playCount = 2;
  // 4,000 frames fit into one half: the play count drops and the position goes
  // back to the start, and the same half goes on with the second play.
  EXPECT_EQ(voice.FillHalf(0), (3998u * 2u) * 4u);
  // Both plays went into the one half, so nothing is left for the other.
  EXPECT_EQ(voice.playCount, 0);
  EXPECT_EQ(voice.FillHalf(1), 0u);

  CSoundVoice looping;
  looping.sound = &streamed.sound;
  looping.playCount = -1;
  // Each play delivers 3,998 frames, or 15,992 bytes, and two make 31,984. The 784 bytes left hold
  // only 196 frames, below the 256 that FillHalf needs to go on.
  EXPECT_EQ(looping.FillHalf(0), (3998u * 2u) * 4u);
  EXPECT_EQ(looping.FillHalf(1), (3998u * 2u) * 4u);
  // The looping mark is never counted down, however often the sound starts over.
  EXPECT_EQ(looping.playCount, -1);
}

TEST_F(SoundTest, AStreamedSoundEndsWhereItsDataEnds) {
  // Two frames and then 64 KB of another chunk: the voice plays the two frames
  // of each play and nothing of what follows them.
  std::vector<uint8_t> bytes = MakeWav(StreamedSound::Spec(2));
  // Added behind the finished file, so the RIFF size does not cover it. The header check accepts
  // that, as it refuses only streams that are too short.
  PutTag(bytes, "LIST");
  Put32(bytes, 65536);
  // The filler differs from the counted sample bytes 0 to 7, so reading too far would show in the
  // values as well as in the length.
  bytes.resize(bytes.size() + 65536, 0x55);
  MemoryStream file(bytes);
  CSound sound;
  ASSERT_EQ(OpenStreamedSound(file.stream, sound), kResultSuccess);
  for (const int32_t plays : {1, 2}) {
    CSoundVoice voice;
    voice.sound = &sound;
    voice.playCount = plays;
    // A sound this short fills one half per play, 8 bytes each time. The plays take the halves in
    // turn, 0 and then 1.
    for (int32_t play = 0; play < plays; ++play) {
      ASSERT_EQ(voice.FillHalf(play & 1), 8u) << plays;
      EXPECT_EQ(voice.buffer[(play & 1) * CSoundVoice::kHalfBytes + 7], 7) << plays;  // the data counts up
    }
    // The last play has brought the count to 0, so every further fill is empty.
    EXPECT_EQ(voice.FillHalf(0), 0u) << plays;
  }
  // Without any data a voice delivers nothing.
  MemoryStream empty(MakeWav(StreamedSound::Spec(0)));
  CSound silent;
  ASSERT_EQ(OpenStreamedSound(empty.stream, silent), kResultSuccess);
  CSoundVoice voice;
  // With 0 frames there are no bytes to ask for, so the fill succeeds without reading the stream.
  voice.sound = &silent;
  EXPECT_EQ(voice.FillHalf(0), 0u);
}

TEST_F(SoundTest, SetFormatSizesTheBuffer) {
  CSound sound;
  EXPECT_EQ(sound.SetFormat(16, 1, 44100, 100), kResultSuccess);
  EXPECT_EQ(sound.GetFrameSize(), 4);
  // 100 frames of 4 bytes (16-bit stereo).
  EXPECT_EQ(sound.GetDataSize(), 400u);
  ASSERT_NE(sound.GetBuffer(), nullptr);
  EXPECT_EQ(fake::Contents(sound.GetBuffer()).size(), 400u);
  // No frames is a valid size: the old buffer is destroyed and none is made.
  EXPECT_EQ(sound.SetFrameCount(0), kResultSuccess);
  EXPECT_EQ(sound.GetBuffer(), nullptr);
  EXPECT_EQ(sound.SetFrameCount(-1), kResultBadParameter);
  // The frame size is still 4, so the byte count would pass the 32-bit limit.
  EXPECT_EQ(sound.SetFrameCount(INT32_MAX), kResultBadParameter);
}

}  // namespace
