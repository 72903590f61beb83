#pragma once
// Sound output. Two kinds of playback:
//  - static sound buffers hold a whole sound in memory and are played by the
//    device's own mixer, once, from where they stand;
//  - wave outputs play a stream of buffers the caller hands them; each buffer
//    is announced back through a callback, on the output's own thread, once it
//    has been played, so the caller can refill and write it again.
// On the real backend both go to ALSA's "default" device; when no device opens,
// nothing is created and callers stay silent. On the headless backend a fake
// device records everything and tests announce played buffers themselves.
#include <cstdint>
#include <vector>

namespace plat {

// Linear PCM, little-endian, interleaved.
struct PcmFormat {
  uint16_t channels = 1;
  uint32_t samplesPerSecond = 22050;
  uint32_t averageBytesPerSecond = 22050;
  uint16_t blockAlign = 1;
  uint16_t bitsPerSample = 8;
};

struct SoundDevice;
struct StaticSoundBuffer;
struct WaveOutput;

// The program's sound device; null when there is none to open.
SoundDevice* OpenSoundDevice();
void CloseSoundDevice(SoundDevice* device);

// A buffer of bytes of sound in the format; null when the device cannot make it.
StaticSoundBuffer* CreateStaticSoundBuffer(SoundDevice* device, const PcmFormat& format, uint32_t bytes);
void DestroyStaticSoundBuffer(StaticSoundBuffer* buffer);
// The whole buffer for writing (null on failure); its size goes to bytes.
uint8_t* LockStaticSoundBuffer(StaticSoundBuffer* buffer, uint32_t* bytes);
void UnlockStaticSoundBuffer(StaticSoundBuffer* buffer, uint32_t bytes_written);
// Plays once from the current position; a buffer already playing goes on.
bool PlayStaticSoundBuffer(StaticSoundBuffer* buffer);
void StopStaticSoundBuffer(StaticSoundBuffer* buffer);
bool IsStaticSoundBufferPlaying(StaticSoundBuffer* buffer);

// Called on the output's thread with the index the buffer was written with.
using WaveDoneCallback = void (*)(void* user, int32_t buffer_index);

// An output of its own for one voice; null when none opens.
WaveOutput* OpenWaveOutput(const PcmFormat& format, WaveDoneCallback callback, void* user);
// Queues bytes to play after what is queued. The bytes must stay untouched until
// their buffer is announced as played (or the output is reset).
bool WriteWaveBuffer(WaveOutput* output, int32_t buffer_index, const uint8_t* data, uint32_t bytes);
// Stops at once and forgets what is queued.
void ResetWaveOutput(WaveOutput* output);
// Resets and closes; no callback runs after it returns.
void CloseWaveOutput(WaveOutput* output);

// The fake device of the headless backend.
namespace headless_sound {

// Whether the device, static buffers and wave outputs can be made (all true
// after Reset).
void SetDeviceAvailable(bool available);
void SetWaveOutputAvailable(bool available);
// The next n writes fail.
void FailNextWrites(int32_t count);
void Reset();

struct QueuedWaveBuffer {
  int32_t index;
  std::vector<uint8_t> bytes;
};
// The wave outputs open now, oldest first.
std::vector<WaveOutput*> OpenOutputs();
PcmFormat FormatOf(WaveOutput* output);
// What is queued on the output, oldest first.
std::vector<QueuedWaveBuffer> Queued(WaveOutput* output);
// Announces the oldest queued buffer as played, as the device's thread would;
// false when nothing is queued.
bool CompleteOldest(WaveOutput* output);

int32_t PlayCount(StaticSoundBuffer* buffer);
std::vector<uint8_t> Contents(StaticSoundBuffer* buffer);
PcmFormat FormatOf(StaticSoundBuffer* buffer);
// Ends the playing of every static buffer, as reaching their ends would.
void FinishStaticPlayback();

}  // namespace headless_sound

}  // namespace plat
