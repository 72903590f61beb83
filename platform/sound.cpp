/*
 * Puts plain functions in front of the headless and ALSA sound backends. The current backend is
 * asked only when a device or wave output is opened; later calls go through the object that was
 * returned, and static buffers come from their device. The caller owns each object until it passes
 * it to the matching close or destroy function.
 */
#include "platform/sound.h"

#include "platform/backend.h"
#include "platform/sound_backend.h"

namespace plat {

SoundDevice* OpenSoundDevice() {
  return CurrentBackend() == Backend::kHeadless ? headless::OpenSoundDevice() : alsa::OpenSoundDevice();
}

// Deleting null does nothing, so the result of a failed open may be passed here.
void CloseSoundDevice(SoundDevice* device) { delete device; }

StaticSoundBuffer* CreateStaticSoundBuffer(SoundDevice* device, const PcmFormat& format, uint32_t bytes) {
  if (device == nullptr || bytes == 0) return nullptr;
  return device->CreateStatic(format, bytes);
}

void DestroyStaticSoundBuffer(StaticSoundBuffer* buffer) { delete buffer; }

// The size is cleared first, so a null buffer answers null with a size of 0. The size pointer
// itself must not be null.
uint8_t* LockStaticSoundBuffer(StaticSoundBuffer* buffer, uint32_t* bytes) {
  *bytes = 0;
  return buffer != nullptr ? buffer->Lock(bytes) : nullptr;
}

void UnlockStaticSoundBuffer(StaticSoundBuffer* buffer, uint32_t bytes_written) {
  if (buffer != nullptr) buffer->Unlock(bytes_written);
}

bool PlayStaticSoundBuffer(StaticSoundBuffer* buffer) { return buffer != nullptr && buffer->Play(); }

void StopStaticSoundBuffer(StaticSoundBuffer* buffer) {
  if (buffer != nullptr) buffer->Stop();
}

bool IsStaticSoundBufferPlaying(StaticSoundBuffer* buffer) { return buffer != nullptr && buffer->IsPlaying(); }

WaveOutput* OpenWaveOutput(const PcmFormat& format, WaveDoneCallback callback, void* user) {
  // A missing callback is refused before either backend opens anything.
  if (callback == nullptr) return nullptr;
  return CurrentBackend() == Backend::kHeadless ? headless::OpenWaveOutput(format, callback, user)
                                                : alsa::OpenWaveOutput(format, callback, user);
}

bool WriteWaveBuffer(WaveOutput* output, int32_t buffer_index, const uint8_t* data, uint32_t bytes) {
  return output != nullptr && data != nullptr && output->Write(buffer_index, data, bytes);
}

void ResetWaveOutput(WaveOutput* output) {
  if (output != nullptr) output->Reset();
}

void CloseWaveOutput(WaveOutput* output) {
  if (output == nullptr) return;
  // Reset runs while the object still exists, so callers need not reset before closing.
  output->Reset();
  delete output;
}

}  // namespace plat
