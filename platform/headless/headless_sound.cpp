// The headless backend's sound device: buffers in memory, nothing audible. Tests
// play the device's thread themselves by announcing queued buffers as played.
#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/sound_backend.h"

namespace plat {
namespace {

// Shared by all fake sound objects and the headless_sound controls. The two lists hold plain
// pointers without owning them: objects enter themselves on construction and leave on destruction,
// so a listed pointer is a live object.
struct FakeState {
  std::mutex mutex;
  bool device_available = true;
  bool wave_available = true;
  int32_t failing_writes = 0;
  std::vector<WaveOutput*> outputs;
  std::vector<StaticSoundBuffer*> statics;
};

FakeState& State() {
  static FakeState state;
  return state;
}

// The sound is plain memory, and playing is just a flag and a counter. Playback has no length of
// its own: it lasts until Stop() or FinishStaticPlayback().
class FakeStaticBuffer : public StaticSoundBuffer {
 public:
  // Takes the state's lock itself, so it must not be constructed by code that already holds it.
  FakeStaticBuffer(const PcmFormat& format, uint32_t bytes) : format_(format), bytes_(bytes, 0) {
    std::lock_guard<std::mutex> guard(State().mutex);
    State().statics.push_back(this);
  }
  ~FakeStaticBuffer() override {
    std::lock_guard<std::mutex> guard(State().mutex);
    auto& list = State().statics;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // Hands out the entire buffer, whatever part the caller means to fill. Writes land directly in
  // bytes_, which leaves Unlock nothing to do.
  uint8_t* Lock(uint32_t* bytes) override {
    *bytes = static_cast<uint32_t>(bytes_.size());
    return bytes_.data();
  }
  void Unlock(uint32_t) override {}
  bool Play() override {
    ++plays_;
    playing_ = true;
    return true;
  }
  void Stop() override { playing_ = false; }
  bool IsPlaying() override { return playing_; }

  PcmFormat format_;
  std::vector<uint8_t> bytes_;
  int32_t plays_ = 0;
  bool playing_ = false;
};

class FakeDevice : public SoundDevice {
 public:
  StaticSoundBuffer* CreateStatic(const PcmFormat& format, uint32_t bytes) override {
    {
      // The inner scope ends before the buffer is made, since its constructor locks the same
      // non-recursive mutex. The check runs on each call, so an already open device also stops
      // giving out buffers once availability is turned off.
      std::lock_guard<std::mutex> guard(State().mutex);
      if (!State().device_available) return nullptr;
    }
    return new FakeStaticBuffer(format, bytes);
  }
};

class FakeWaveOutput : public WaveOutput {
 public:
  FakeWaveOutput(const PcmFormat& format, WaveDoneCallback callback, void* user)
      : format_(format), callback_(callback), user_(user) {
    // No lock here, unlike in FakeStaticBuffer: OpenWaveOutput already holds it, and locking again
    // would deadlock.
    State().outputs.push_back(this);
  }
  ~FakeWaveOutput() override {
    std::lock_guard<std::mutex> guard(State().mutex);
    auto& list = State().outputs;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  bool Write(int32_t buffer_index, const uint8_t* data, uint32_t bytes) override {
    std::lock_guard<std::mutex> guard(State().mutex);
    // The failure count is shared by all outputs. After FailNextWrites(2) the next two writes
    // return false and queue nothing, and the third succeeds.
    if (State().failing_writes > 0) {
      --State().failing_writes;
      return false;
    }
    // The bytes are copied, so the caller may reuse its memory at once.
    queued_.push_back({buffer_index, std::vector<uint8_t>(data, data + bytes)});
    return true;
  }
  // Discards the queued buffers without calling the done callback for them.
  void Reset() override {
    std::lock_guard<std::mutex> guard(State().mutex);
    queued_.clear();
  }

  PcmFormat format_;
  WaveDoneCallback callback_;
  void* user_;
  std::deque<headless_sound::QueuedWaveBuffer> queued_;
};

// Compares the pointer with the list before casting, so an output already destroyed gives null and
// is never dereferenced. The caller must hold the state's lock.
FakeWaveOutput* Find(WaveOutput* output) {
  auto& list = State().outputs;
  return std::find(list.begin(), list.end(), output) != list.end() ? static_cast<FakeWaveOutput*>(output) : nullptr;
}

FakeStaticBuffer* FindStatic(StaticSoundBuffer* buffer) {
  auto& list = State().statics;
  return std::find(list.begin(), list.end(), buffer) != list.end() ? static_cast<FakeStaticBuffer*>(buffer) : nullptr;
}

}  // namespace

namespace headless {

SoundDevice* OpenSoundDevice() {
  std::lock_guard<std::mutex> guard(State().mutex);
  return State().device_available ? new FakeDevice() : nullptr;
}

// The lock is held across the construction because the FakeWaveOutput constructor relies on it.
WaveOutput* OpenWaveOutput(const PcmFormat& format, WaveDoneCallback callback, void* user) {
  std::lock_guard<std::mutex> guard(State().mutex);
  if (!State().wave_available) return nullptr;
  return new FakeWaveOutput(format, callback, user);
}

}  // namespace headless

namespace headless_sound {

void SetDeviceAvailable(bool available) {
  std::lock_guard<std::mutex> guard(State().mutex);
  State().device_available = available;
}

void SetWaveOutputAvailable(bool available) {
  std::lock_guard<std::mutex> guard(State().mutex);
  State().wave_available = available;
}

// Sets the count and does not add to it; 0 cancels failures still pending.
void FailNextWrites(int32_t count) {
  std::lock_guard<std::mutex> guard(State().mutex);
  State().failing_writes = count;
}

// Restores the switches only. Outputs and buffers stay listed, because they belong to objects that
// are still alive and remove themselves.
void Reset() {
  std::lock_guard<std::mutex> guard(State().mutex);
  State().device_available = true;
  State().wave_available = true;
  State().failing_writes = 0;
}

std::vector<WaveOutput*> OpenOutputs() {
  std::lock_guard<std::mutex> guard(State().mutex);
  return State().outputs;
}

PcmFormat FormatOf(WaveOutput* output) {
  std::lock_guard<std::mutex> guard(State().mutex);
  FakeWaveOutput* fake = Find(output);
  return fake != nullptr ? fake->format_ : PcmFormat();
}

// A copy with the oldest buffer first; empty for an output that is not listed.
std::vector<QueuedWaveBuffer> Queued(WaveOutput* output) {
  std::lock_guard<std::mutex> guard(State().mutex);
  FakeWaveOutput* fake = Find(output);
  if (fake == nullptr) return {};
  return std::vector<QueuedWaveBuffer>(fake->queued_.begin(), fake->queued_.end());
}

// Plays the part of the device finishing one buffer. With buffers 0, 1 and 2 queued it removes 0,
// calls the callback with index 0 and leaves 1 and 2. Returns false, without a callback, when the
// output is unknown or has nothing queued.
bool CompleteOldest(WaveOutput* output) {
  WaveDoneCallback callback = nullptr;
  void* user = nullptr;
  int32_t index = 0;
  {
    std::lock_guard<std::mutex> guard(State().mutex);
    FakeWaveOutput* fake = Find(output);
    if (fake == nullptr || fake->queued_.empty()) return false;
    index = fake->queued_.front().index;
    fake->queued_.pop_front();
    // Callback and user are copied out under the lock, so the output itself is not touched after
    // the lock is released.
    callback = fake->callback_;
    user = fake->user_;
  }
  // Outside the state's lock: the callback writes to the output again.
  callback(user, index);
  return true;
}

int32_t PlayCount(StaticSoundBuffer* buffer) {
  std::lock_guard<std::mutex> guard(State().mutex);
  FakeStaticBuffer* fake = FindStatic(buffer);
  return fake != nullptr ? fake->plays_ : 0;
}

std::vector<uint8_t> Contents(StaticSoundBuffer* buffer) {
  std::lock_guard<std::mutex> guard(State().mutex);
  FakeStaticBuffer* fake = FindStatic(buffer);
  return fake != nullptr ? fake->bytes_ : std::vector<uint8_t>();
}

PcmFormat FormatOf(StaticSoundBuffer* buffer) {
  std::lock_guard<std::mutex> guard(State().mutex);
  FakeStaticBuffer* fake = FindStatic(buffer);
  return fake != nullptr ? fake->format_ : PcmFormat();
}

// Ends playback on all live static buffers at once; their play counts stay as they are.
void FinishStaticPlayback() {
  std::lock_guard<std::mutex> guard(State().mutex);
  for (StaticSoundBuffer* buffer : State().statics) static_cast<FakeStaticBuffer*>(buffer)->playing_ = false;
}

}  // namespace headless_sound

}  // namespace plat
