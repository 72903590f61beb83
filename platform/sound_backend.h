/*
 * Abstract bases behind the opaque sound types: each backend derives from them, and a caller's
 * pointer reaches the right code by virtual call. Both backends offer the same two opening
 * functions, kept apart from each other and from the public ones by their namespaces.
 */
#pragma once
// What each sound backend implements behind platform/sound.h.
#include "platform/sound.h"

namespace plat {

struct StaticSoundBuffer {
  virtual ~StaticSoundBuffer() = default;
  virtual uint8_t* Lock(uint32_t* bytes) = 0;
  virtual void Unlock(uint32_t bytes_written) = 0;
  virtual bool Play() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() = 0;
};

struct SoundDevice {
  // Virtual, so that deleting through this base also runs the backend's own destructor.
  virtual ~SoundDevice() = default;
  virtual StaticSoundBuffer* CreateStatic(const PcmFormat& format, uint32_t bytes) = 0;
};

struct WaveOutput {
  virtual ~WaveOutput() = default;
  virtual bool Write(int32_t buffer_index, const uint8_t* data, uint32_t bytes) = 0;
  virtual void Reset() = 0;
};

namespace headless {
SoundDevice* OpenSoundDevice();
WaveOutput* OpenWaveOutput(const PcmFormat& format, WaveDoneCallback callback, void* user);
}  // namespace headless

namespace alsa {
SoundDevice* OpenSoundDevice();
WaveOutput* OpenWaveOutput(const PcmFormat& format, WaveDoneCallback callback, void* user);
}  // namespace alsa

}  // namespace plat
