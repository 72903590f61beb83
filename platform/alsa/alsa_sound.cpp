// Sound on ALSA's "default" device. Each playing static buffer and each wave
// output owns a PCM handle and a thread that feeds it; only that thread touches
// the handle. A device that cannot be opened leaves the program silent.
#include <alsa/asoundlib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound_backend.h"

namespace plat {
namespace {

constexpr const char* kDeviceName = "default";
// How long a feeding thread waits on the device before it looks at its flags.
constexpr int kWaitMilliseconds = 20;

// The library reports its troubles on standard error (a machine without a sound
// card prints several lines at every open); the program writes no such output,
// and every failure already reaches its caller as a result.
void QuietAlsaReport(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaReports() {
  static const bool silenced = [] {
    snd_lib_error_set_handler(&QuietAlsaReport);
    return true;
  }();
  (void)silenced;
}

snd_pcm_t* OpenPcm(const PcmFormat& format) {
  SilenceAlsaReports();
  if (format.channels < 1 || format.channels > 2) return nullptr;
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return nullptr;
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, kDeviceName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  const snd_pcm_format_t sample = format.bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
  // A quarter of a second of latency is plenty for interface sounds.
  if (snd_pcm_set_params(pcm, sample, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels, format.samplesPerSecond, 1,
                         250000) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

// Writes frames until they are all gone or stop() says so; false on a device
// error that recovery could not mend.
template <typename StopFn>
bool WriteFrames(snd_pcm_t* pcm, const uint8_t* data, uint32_t bytes, uint32_t frame_bytes, StopFn stop) {
  snd_pcm_uframes_t left = bytes / frame_bytes;
  while (left > 0) {
    if (stop()) return true;
    const snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, left);
    if (written == -EAGAIN) {
      snd_pcm_wait(pcm, kWaitMilliseconds);
      continue;
    }
    if (written < 0) {
      if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) return false;
      continue;
    }
    left -= static_cast<snd_pcm_uframes_t>(written);
    data += static_cast<size_t>(written) * frame_bytes;
  }
  return true;
}

// Waits for what the device holds to play out, or for stop().
template <typename StopFn>
void Drain(snd_pcm_t* pcm, StopFn stop) {
  while (!stop()) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0) return;
    snd_pcm_wait(pcm, kWaitMilliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMilliseconds));
  }
}

uint32_t FrameBytes(const PcmFormat& format) {
  const uint32_t bytes = static_cast<uint32_t>(format.channels) * (format.bitsPerSample / 8u);
  return bytes != 0 ? bytes : 1;
}

class AlsaStaticBuffer : public StaticSoundBuffer {
 public:
  AlsaStaticBuffer(const PcmFormat& format, uint32_t bytes) : format_(format), bytes_(bytes, 0) {}
  ~AlsaStaticBuffer() override { Stop(); }

  uint8_t* Lock(uint32_t* bytes) override {
    Stop();
    *bytes = static_cast<uint32_t>(bytes_.size());
    return bytes_.data();
  }
  void Unlock(uint32_t) override {}

  bool Play() override {
    if (playing_.load()) return true;
    Join();
    stop_.store(false);
    playing_.store(true);
    thread_ = std::thread([this] { Feed(); });
    return true;
  }

  void Stop() override {
    stop_.store(true);
    Join();
  }

  bool IsPlaying() override { return playing_.load(); }

 private:
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  void Feed() {
    snd_pcm_t* pcm = OpenPcm(format_);
    if (pcm != nullptr) {
      const uint32_t frame = FrameBytes(format_);
      const uint32_t start = position_ - position_ % frame;
      auto stop = [this] { return stop_.load(); };
      // Written in slices so that a stop keeps the position it reached.
      uint32_t at = start;
      const uint32_t slice = frame * 1024;
      bool ok = true;
      while (ok && at < bytes_.size() && !stop()) {
        const uint32_t count = std::min<uint32_t>(slice, static_cast<uint32_t>(bytes_.size()) - at);
        ok = WriteFrames(pcm, bytes_.data() + at, count, frame, stop);
        at += count;
      }
      if (ok) Drain(pcm, stop);
      // A sound played to its end starts from the beginning next time.
      position_ = stop() && at < bytes_.size() ? at : 0;
      snd_pcm_drop(pcm);
      snd_pcm_close(pcm);
    }
    playing_.store(false);
  }

  PcmFormat format_;
  std::vector<uint8_t> bytes_;
  uint32_t position_ = 0;  // read and written by the feeding thread only while it runs
  std::atomic<bool> playing_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class AlsaDevice : public SoundDevice {
 public:
  StaticSoundBuffer* CreateStatic(const PcmFormat& format, uint32_t bytes) override {
    return new AlsaStaticBuffer(format, bytes);
  }
};

class AlsaWaveOutput : public WaveOutput {
 public:
  AlsaWaveOutput(snd_pcm_t* pcm, const PcmFormat& format, WaveDoneCallback callback, void* user)
      : pcm_(pcm), frame_bytes_(FrameBytes(format)), callback_(callback), user_(user) {
    thread_ = std::thread([this] { Run(); });
  }

  ~AlsaWaveOutput() override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      closing_ = true;
      queue_.clear();
      ++reset_generation_;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    snd_pcm_close(pcm_);
  }

  bool Write(int32_t buffer_index, const uint8_t* data, uint32_t bytes) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (closing_) return false;
      queue_.push_back({buffer_index, data, bytes});
    }
    wake_.notify_all();
    return true;
  }

  // Forgets the queue and waits until the feeding thread has let go of the
  // buffer it was playing, so the caller may reuse every byte at once. Called
  // from the feeding thread itself (a callback resetting), it only forgets.
  void Reset() override {
    std::unique_lock<std::mutex> guard(mutex_);
    queue_.clear();
    ++reset_generation_;
    if (std::this_thread::get_id() == thread_.get_id()) return;
    wake_.notify_all();
    idle_.wait(guard, [this] { return !busy_ || closing_; });
  }

 private:
  struct Pending {
    int32_t index;
    const uint8_t* data;
    uint32_t bytes;
  };

  void Run() {
    for (;;) {
      Pending pending{};
      uint64_t generation = 0;
      {
        std::unique_lock<std::mutex> guard(mutex_);
        busy_ = false;
        idle_.notify_all();
        wake_.wait(guard, [this] { return closing_ || !queue_.empty(); });
        if (closing_) return;
        pending = queue_.front();
        queue_.pop_front();
        generation = reset_generation_;
        busy_ = true;
      }
      auto reset = [this, generation] {
        std::lock_guard<std::mutex> guard(mutex_);
        return reset_generation_ != generation || closing_;
      };
      const bool ok = WriteFrames(pcm_, pending.data, pending.bytes, frame_bytes_, reset);
      if (reset()) {
        snd_pcm_drop(pcm_);
        snd_pcm_prepare(pcm_);
        continue;
      }
      if (!ok) snd_pcm_prepare(pcm_);
      // Once nothing more is queued the device drains what it holds, so the
      // last buffer is announced only when it has been heard.
      bool last = false;
      {
        std::lock_guard<std::mutex> guard(mutex_);
        last = queue_.empty();
      }
      if (last) Drain(pcm_, reset);
      if (reset()) continue;
      callback_(user_, pending.index);
    }
  }

  snd_pcm_t* pcm_;
  uint32_t frame_bytes_;
  WaveDoneCallback callback_;
  void* user_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Pending> queue_;
  uint64_t reset_generation_ = 0;
  bool busy_ = false;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace

namespace alsa {

SoundDevice* OpenSoundDevice() {
  SilenceAlsaReports();
  // The device is only there when a playback PCM opens.
  snd_pcm_t* probe = nullptr;
  if (snd_pcm_open(&probe, kDeviceName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  snd_pcm_close(probe);
  return new AlsaDevice();
}

WaveOutput* OpenWaveOutput(const PcmFormat& format, WaveDoneCallback callback, void* user) {
  snd_pcm_t* pcm = OpenPcm(format);
  if (pcm == nullptr) return nullptr;
  return new AlsaWaveOutput(pcm, format, callback, user);
}

}  // namespace alsa

}  // namespace plat
