#pragma once
// Sounds: short interface sounds kept in memory (played by the sound device
// from a static buffer) and longer sounds streamed from a WAV file on disk
// (played by a voice: an output of its own fed two 32 KB halves that its
// completion callback refills on the audio thread).
//
// The application owns the one sound player; sounds reach it through
// GetSoundPlayer. Finished voices are freed by the idle handler's clean-up, never
// on the audio thread.
#include <atomic>
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/mem_block.h"
#include "framework/core/resource_file.h"
#include "framework/core/result_codes.h"
#include "framework/core/stream.h"
#include "platform/locks.h"
#include "platform/sound.h"

class CSound : public vCResourceObject {
 public:
  // The resource type code 'audi'.
  static constexpr uint32_t kTypeTag = 0x61756469u;
  static constexpr int32_t kDefaultSampleRate = 22000;

  CSound();
  ~CSound() override;

  // Resource loading: the entry's u32 size, then a WAV file. A null file (or the
  // main resource file) means the main resource file with its index.
  ResultCode LoadByName(const vCString& name, vCStream* file, ResourceFileIndex* index);
  ResultCode LoadById(int32_t id, vCStream* file, ResourceFileIndex* index);
  // A WAV file from the stream's position, loaded into memory: 17 when fewer than
  // 20 bytes remain or the file is malformed, 10 when it is no RIFF file at all.
  ResultCode LoadWav(vCStream* stream);

  // Stores the format, stops playback, sizes the data to frames and makes the
  // device's buffer for it.
  ResultCode SetFormat(int32_t bits, int32_t stereo, int32_t rate, int32_t frames);
  ResultCode SetFrameCount(int32_t frames);

  // The voice id of a streamed sound (-1 when it could not start), 0 for an
  // in-memory sound that played (or has no buffer), -1 when that play failed or
  // there is no application.
  int32_t Play(float semitones);
  void Stop();

  int32_t Is16Bit() const { return is16Bit_; }
  int32_t IsStereo() const { return stereo_; }
  int32_t GetSampleRate() const { return sampleRate_; }
  int32_t GetFrameSize() const { return frameSize_; }
  uint32_t GetDataSize() const { return dataSize_; }
  int64_t GetDataStart() const { return dataStart_; }
  vCStream* GetSourceStream() const { return sourceStream_; }
  int32_t GetSerial() const { return serial_; }
  plat::StaticSoundBuffer* GetBuffer() const { return buffer_; }
  bool IsStreamed() const { return sourceStream_ != nullptr; }

  // The PCM format of the sound's samples.
  plat::PcmFormat GetPcmFormat() const;

 private:
  friend ResultCode LoadWavFromMemory(CMemBlock& block, CSound& sound);
  friend ResultCode OpenStreamedSound(vCStream& stream, CSound& sound);
  ResultCode LoadIntoMemory(vCStream& stream);
  ResultCode CreateBuffer();
  void StoreFormat(int32_t bits, int32_t stereo, int32_t rate);

  CMemBlock data_;
  plat::StaticSoundBuffer* buffer_ = nullptr;
  int32_t is16Bit_ = 0;
  int32_t stereo_ = 0;
  int32_t sampleRate_ = kDefaultSampleRate;
  int32_t frameSize_ = 1;
  vCStream* sourceStream_ = nullptr;
  int64_t dataStart_ = 0;
  uint32_t dataSize_ = 0;
  int32_t serial_;
};

// The RIFF check and the memory load of a WAV file held in a block, without
// stopping the sound first.
ResultCode LoadWavFromMemory(CMemBlock& block, CSound& sound);
// Reads the WAV header of an open file and makes the sound a streamed one,
// starting at the stream's position after the header. The stream must stay open
// while the sound plays, and nothing else may read it meanwhile.
ResultCode OpenStreamedSound(vCStream& stream, CSound& sound);

// A new sound loaded by id, or null (no application, no memory, or the load
// failed).
CSound* NewSoundById(int32_t id, vCStream* file, ResourceFileIndex* index);

// One streamed playback.
struct CSoundVoice : public vCBaseObject {
  static constexpr uint32_t kHalfBytes = 32768;

  // Written on the audio thread, read by the main thread's clean-up.
  std::atomic<int32_t> finished{0};
  // Set by the main thread before it resets and closes the output.
  std::atomic<int32_t> stopping{0};
  int32_t id = 0;
  plat::SrwLock lock;
  float pitch = 1.0f;
  double position = 0.0;
  int32_t playCount = 1;
  CSound* sound = nullptr;
  uint8_t buffer[2 * kHalfBytes] = {};
  plat::WaveOutput* device = nullptr;
  uint32_t headerLength[2] = {0, 0};

  // Fills one half under the voice's lock; answers the bytes written.
  uint32_t FillHalf(int32_t half);
};

class CSoundPlayer {
 public:
  CSoundPlayer();
  ~CSoundPlayer();
  CSoundPlayer(const CSoundPlayer&) = delete;
  CSoundPlayer& operator=(const CSoundPlayer&) = delete;

  int32_t Play(CSound* sound, float semitones);
  void StopSound(CSound* sound);
  // Stops, frees and forgets every voice whose finished flag is set.
  void FreeFinishedVoices();
  // Stops and frees every voice.
  void StopAll();

  plat::SoundDevice* GetDevice() const { return device_; }
  const vCArray<CSoundVoice*>& GetVoices() const { return voices_; }

 private:
  vCArray<CSoundVoice*> voices_;
  plat::SoundDevice* device_ = nullptr;
};

// The application's sound player, registered by the application while it lives;
// null without one.
CSoundPlayer* GetSoundPlayer();
void SetSoundPlayer(CSoundPlayer* player);
