/*
 * Loads WAV data and plays it along one of two paths, chosen by whether the sound has a source
 * stream. ReadWavHeader checks the header for both; LoadIntoMemory then copies the samples into a
 * device buffer, while OpenStreamedSound only notes where they start. For a streamed sound
 * CSoundPlayer::Play makes a voice, StartVoice queues its first data, and VoiceDone refills each
 * half as it comes back. The voice's lock guards its position, play count and half lengths; its
 * two flags are atomics. StopSound picks its path by the source stream too, so LoadWav and
 * OpenStreamedSound call Stop before that stream changes.
 */
#include "framework/ui/sound.h"

#include <cmath>
#include <cstring>

#include "framework/core/error_report.h"
#include "framework/core/mem_file.h"
#include "framework/ui/app_base.h"
#include "platform/clock.h"

namespace {

std::atomic<int32_t> g_next_serial{0};
std::atomic<int32_t> g_next_voice_id{0};
// Not owned here: SetSoundPlayer stores it, and the player's destructor clears it if it is still
// the registered one.
CSoundPlayer* g_player = nullptr;

// The first character lands in the lowest byte, as a little-endian 32-bit read of the file gives
// it: 'R','I','F','F' becomes 0x46464952. The casts to uint8_t keep a negative char from spreading
// its sign into the higher bytes.
constexpr uint32_t Tag(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

constexpr uint32_t kRiff = Tag('R', 'I', 'F', 'F');
constexpr uint32_t kWave = Tag('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = Tag('f', 'm', 't', ' ');
constexpr uint32_t kFact = Tag('f', 'a', 'c', 't');
constexpr uint32_t kData = Tag('d', 'a', 't', 'a');

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The sub-format of extensible PCM: 00000001-0000-0010-8000-00AA00389B71.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// An in-memory sound's stop waits this long at most for the device to let go.
constexpr int64_t kStopWaitSeconds = 2;

// ReadWavHeader fills this only after every check has passed, so a refused file leaves the
// defaults in place.
struct WavHeader {
  int32_t bits = 8;
  int32_t channels = 1;
  int32_t rate = 0;
  uint32_t dataSize = 0;
};

ResultCode Read32(vCStream& stream, uint32_t& out) { return stream.ReadUInt32(out); }

// Reads a WAV header up to the first sample byte. Only what the device can play
// as it is passes: linear PCM (plain or extensible) of 8 or 16 bits in one or two
// channels; anything else would play as noise.
ResultCode ReadWavHeader(vCStream& stream, WavHeader& header) {
  uint32_t tag = 0, size = 0;
  if (Read32(stream, tag) != kResultSuccess || tag != kRiff) return kResultInvalidFile;
  if (Read32(stream, size) != kResultSuccess) return kResultInvalidFile;
  // The stream may hold more than the RIFF chunk, as a resource file does, so only too few bytes
  // are refused. The size counts what follows it: a 108-byte file states 100.
  if (stream.GetLength() - stream.GetPosition() < static_cast<int64_t>(size)) return kResultInvalidFile;
  if (Read32(stream, tag) != kResultSuccess || tag != kWave) return kResultInvalidFile;

  // The chunks are expected in a fixed order: fmt, at most one fact, then data. Another chunk
  // between them is refused, not skipped.
  if (Read32(stream, tag) != kResultSuccess || tag != kFmt) return kResultInvalidFile;
  uint32_t fmt_size = 0;
  if (Read32(stream, fmt_size) != kResultSuccess || fmt_size < 16) return kResultInvalidFile;
  // Remembered so that the seek below can land right after the chunk, however many of its bytes
  // were read. A chunk of 18 bytes has 2 left over after the 16 of the plain fields.
  const int64_t fmt_start = stream.GetPosition();
  if (stream.GetLength() - fmt_start < static_cast<int64_t>(fmt_size)) return kResultInvalidFile;
  uint16_t format_tag = 0, channels = 0, block_align = 0, bits = 0;
  uint32_t rate = 0, average = 0;
  if (stream.ReadUInt16(format_tag) != kResultSuccess || stream.ReadUInt16(channels) != kResultSuccess ||
      stream.ReadUInt32(rate) != kResultSuccess || stream.ReadUInt32(average) != kResultSuccess ||
      stream.ReadUInt16(block_align) != kResultSuccess || stream.ReadUInt16(bits) != kResultSuccess)
    return kResultInvalidFile;
  if (format_tag == kFormatExtensible) {
    // cbSize, valid bits, channel mask, then the sub-format.
    uint16_t extra = 0, valid_bits = 0;
    uint32_t channel_mask = 0;
    uint8_t sub_format[16];
    // The extension adds 24 bytes to the 16 already read (2 + 2 + 4 + 16), hence 40; its own size
    // field leaves itself out, hence 22. The conditions read the stream as they go, so their order
    // is the order of the fields.
    if (fmt_size < 40 || stream.ReadUInt16(extra) != kResultSuccess || extra < 22 ||
        stream.ReadUInt16(valid_bits) != kResultSuccess || stream.ReadUInt32(channel_mask) != kResultSuccess ||
        stream.ReadRaw(sub_format, 16) != kResultSuccess || std::memcmp(sub_format, kPcmSubFormat, 16) != 0)
      return kResultInvalidFile;
  } else if (format_tag != kFormatPcm) {
    return kResultInvalidFile;
  }
  if (stream.Seek(fmt_start + fmt_size) != kResultSuccess) return kResultInvalidFile;

  // A missing bit depth is taken as 8 when a frame is one byte. This has to come before the block
  // align check, which would otherwise compare 1 with 0.
  if (bits == 0 && block_align == 1) bits = 8;
  if (block_align == 0) return kResultInvalidFile;
  // The product is taken in 64 bits because two large 16-bit fields would overflow an int. 16 bits
  // in 2 channels must give 4.
  if (block_align != int64_t{bits} * channels / 8) return kResultInvalidFile;
  if ((bits != 8 && bits != 16) || (channels != 1 && channels != 2)) return kResultInvalidFile;

  if (Read32(stream, tag) != kResultSuccess) return kResultInvalidFile;
  if (tag == kFact) {
    uint32_t fact_size = 0;
    if (Read32(stream, fact_size) != kResultSuccess) return kResultInvalidFile;
    // Added in 64 bits, so a huge chunk size is caught by the length check and cannot wrap round
    // to a position inside the file.
    const int64_t after = stream.GetPosition() + fact_size;
    if (after > stream.GetLength() || stream.Seek(after) != kResultSuccess) return kResultInvalidFile;
    if (Read32(stream, tag) != kResultSuccess) return kResultInvalidFile;
  }
  if (tag != kData) return kResultInvalidFile;
  uint32_t data_size = 0;
  if (Read32(stream, data_size) != kResultSuccess) return kResultInvalidFile;
  // The upper limit matters because later steps pass sizes and frame counts as int32_t. The second
  // test keeps a later read of the samples within the stream.
  if (data_size > static_cast<uint32_t>(INT32_MAX) ||
      stream.GetLength() - stream.GetPosition() < static_cast<int64_t>(data_size))
    return kResultInvalidFile;

  header.bits = bits;
  header.channels = channels;
  header.rate = static_cast<int32_t>(rate);
  header.dataSize = data_size;
  return kResultSuccess;
}

// Floats become whole numbers to the nearest, halves to even.
int64_t RoundHalfEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// The flag goes up before the reset, so that a callback arriving while the output shuts down
// returns at once and queues nothing more. A voice whose output never opened has a null device and
// only gets the flag.
void StopVoice(CSoundVoice* voice) {
  voice->stopping.store(1);
  if (voice->device != nullptr) {
    plat::ResetWaveOutput(voice->device);
    plat::CloseWaveOutput(voice->device);
    voice->device = nullptr;
  }
}

void FreeVoice(CSoundVoice* voice) {
  StopVoice(voice);
  delete voice;
}

// Called when the output has finished with a half: it refills that half and queues it again. A
// failed write ends the voice here by setting finished; the voice is not freed, since its output
// is still open and the clean-up on the main thread closes it.
void VoiceDone(void* user, int32_t half) {
  CSoundVoice* voice = static_cast<CSoundVoice*>(user);
  if (voice->stopping.load() != 0 || half < 0 || half > 1) return;
  const uint32_t length = voice->FillHalf(half);
  if (length != 0) {
    if (!plat::WriteWaveBuffer(voice->device, half, voice->buffer + half * CSoundVoice::kHalfBytes, length)) {
      voice->id = -1;
      voice->finished.store(1);
    }
    return;
  }
  // Nothing was left for this half, but the other may still be playing. Its recorded length stays
  // non-zero until it comes back and is filled with nothing, so the voice counts as finished only
  // when both are 0.
  uint32_t other = 0;
  {
    plat::SrwLockGuard guard(voice->lock);
    other = voice->headerLength[1 - half];
  }
  if (other == 0) voice->finished.store(1);
}

void StartVoice(CSoundVoice* voice, CSound* sound, int32_t play_count, float semitones) {
  voice->sound = sound;
  voice->playCount = play_count;
  // Twelve semitones double the pitch: this is 2 to the power semitones / 12. 0 gives exactly 1.0,
  // the one value FillHalf copies samples for, and 12 gives about 2.
  voice->pitch = static_cast<float>(std::pow(10.0, std::log10(2.0) / 12.0 * static_cast<double>(semitones)));
  // A failed start still leaves a voice that can be listed: finished makes the next clean-up free
  // it, and the id of -1 becomes the answer of Play.
  auto fail = [voice] {
    voice->finished.store(1);
    voice->id = -1;
  };
  voice->device = plat::OpenWaveOutput(sound->GetPcmFormat(), VoiceDone, voice);
  if (voice->device == nullptr) return fail();
  const uint32_t first = voice->FillHalf(0);
  if (!plat::WriteWaveBuffer(voice->device, 0, voice->buffer, first)) return fail();
  // The first half is already queued, so its callback may be changing the position on another
  // thread; hence the lock for a single read.
  double position = 0.0;
  {
    plat::SrwLockGuard guard(voice->lock);
    position = voice->position;
  }
  // A sound that ended within the first half gets no second buffer. Its headerLength[1] is then
  // still 0, so the return of half 0 alone finishes the voice.
  if (position < 1.0) {
    const uint32_t second = voice->FillHalf(1);
    if (!plat::WriteWaveBuffer(voice->device, 1, voice->buffer + CSoundVoice::kHalfBytes, second)) return fail();
  }
}

}  // namespace

// ---- voice ----

uint32_t CSoundVoice::FillHalf(int32_t half) {
  // Held for the whole fill, file reads included, because the first fills run in StartVoice and
  // later ones in the callback. Both move the same position and the same stream.
  plat::SrwLockGuard guard(lock);
  uint32_t written = 0;
  // Recording 0 here is what lets VoiceDone see that this half is no longer out.
  if (sound == nullptr || position >= 1.0 || playCount == 0) {
    headerLength[half] = 0;
    return 0;
  }
  const uint32_t frame = static_cast<uint32_t>(sound->GetFrameSize() > 0 ? sound->GetFrameSize() : 1);
  const int64_t total = sound->GetDataSize() / frame;
  uint8_t* out = buffer + half * kHalfBytes;
  vCStream* stream = sound->GetSourceStream();
  for (;;) {
    int64_t frames = (kHalfBytes - written) / frame;
    // The half counts as full when fewer than 256 frames fit. With 4-byte frames that leaves up to
    // 1,020 bytes unused at its end.
    if (frames < 256) break;
    double start = 0.0;
    if (total >= 3) {
      // The position is a fraction of the first total - 2 frames. For 20,000 frames last is
      // 19,998, and one full half of 8,192 frames moves the position to about 0.41. Having at
      // least 3 frames keeps last at 1 or more, so the division below never has a zero divisor.
      const double last = static_cast<double>(total - 2);
      start = last * position;
      double end = start + static_cast<double>(pitch) * static_cast<double>(frames);
      if (end > last) end = last;
      // The end may have been cut to last, so the count is worked out again: from frame 16,384 of
      // 20,000 only 3,614 remain. Rounding also takes out the small error of storing the position
      // as a fraction.
      frames = RoundHalfEven((end - start) / static_cast<double>(pitch));
      position = end / last;
      if (position > 1.0) position = 1.0;
    } else {
      // A sound of two frames or fewer is played whole, from its start, once
      // a play: the stream goes on past its data with whatever else the file
      // holds, which is no sound.
      if (frames > total) frames = total;
      position = 1.0;
    }
    // The play count is settled before the samples are copied, while start and frames still
    // describe the piece to copy. A count of -1 loops for good; otherwise each end uses up one
    // play, and after the last the position stays at 1.
    if (position >= 1.0) {
      if (playCount == -1) {
        position = 0.0;
      } else if (playCount >= 2) {
        --playCount;
        position = 0.0;
      } else if (playCount == 1) {
        playCount = 0;
      }
    }
    // Only streamed sounds at their own pitch are copied; no caller asks for
    // another pitch, and a voice that cannot deliver ends.
    if (pitch != 1.0f || stream == nullptr) {
      written = 0;
      break;
    }
    // Sought anew for each piece, because a repeated play jumps back to the start of the data.
    // dataStart_ is the stream position just after the WAV header.
    if (stream->Seek(sound->GetDataStart() + static_cast<int64_t>(frame) * RoundHalfEven(start)) != kResultSuccess) {
      written = 0;
      break;
    }
    const int64_t bytes = frames * frame;
    // The piece must fit into what is left of this half. With no bytes to copy the stream is not
    // read at all.
    if (bytes < 0 || bytes > static_cast<int64_t>(kHalfBytes - written) ||
        (bytes > 0 && stream->ReadRaw(out + written, static_cast<int32_t>(bytes)) != kResultSuccess)) {
      written = 0;
      break;
    }
    written += static_cast<uint32_t>(bytes);
    // With plays left, the loop goes on and puts the start of the next play into the same half, so
    // there is no gap. Sounds of two frames or fewer take one half per play instead.
    if (total <= 2 || playCount == 0) break;
  }
  // A fill that broke off stores 0 too, giving up whatever it had copied before the failure.
  headerLength[half] = written;
  return written;
}

// ---- sound ----

CSound::CSound() : serial_(g_next_serial.fetch_add(1)) {}

// Stop has to come first: it frees the voices that point at this sound and halts the buffer that
// is destroyed next.
CSound::~CSound() {
  Stop();
  plat::DestroyStaticSoundBuffer(buffer_);
  buffer_ = nullptr;
}

plat::PcmFormat CSound::GetPcmFormat() const {
  plat::PcmFormat format;
  format.channels = static_cast<uint16_t>(stereo_ != 0 ? 2 : 1);
  format.samplesPerSecond = static_cast<uint32_t>(sampleRate_);
  format.bitsPerSample = static_cast<uint16_t>(is16Bit_ != 0 ? 16 : 8);
  format.blockAlign = static_cast<uint16_t>(frameSize_);
  format.averageBytesPerSecond = static_cast<uint32_t>(sampleRate_) * static_cast<uint32_t>(frameSize_);
  return format;
}

// Any depth other than 16 is stored as 8 bits. The frame size can therefore only be 1, 2 or 4,
// never 0, which the divisions by it rely on.
void CSound::StoreFormat(int32_t bits, int32_t stereo, int32_t rate) {
  is16Bit_ = bits == 16 ? 1 : 0;
  stereo_ = stereo != 0 ? 1 : 0;
  sampleRate_ = rate;
  frameSize_ = (is16Bit_ != 0 ? 2 : 1) * (stereo_ != 0 ? 2 : 1);
}

// The format is stored first because SetFrameCount turns frames into bytes with the new frame
// size.
ResultCode CSound::SetFormat(int32_t bits, int32_t stereo, int32_t rate, int32_t frames) {
  StoreFormat(bits, stereo, rate);
  return SetFrameCount(frames);
}

// A refused count returns before Stop, leaving playback, size and buffer as they were. The product
// is checked in 64 bits: INT32_MAX frames of 4 bytes would not fit into 32.
ResultCode CSound::SetFrameCount(int32_t frames) {
  if (frames < 0 || static_cast<int64_t>(frames) * frameSize_ > static_cast<int64_t>(INT32_MAX))
    return kResultBadParameter;
  Stop();
  dataSize_ = static_cast<uint32_t>(frames) * static_cast<uint32_t>(frameSize_);
  return CreateBuffer();
}

// Replaces the buffer by one for the current format and size, without any samples yet. The device
// is checked before the old buffer goes. A size of 0 is a success that leaves no buffer, so users
// of buffer_ must expect null.
ResultCode CSound::CreateBuffer() {
  CSoundPlayer* player = GetSoundPlayer();
  plat::SoundDevice* device = player != nullptr ? player->GetDevice() : nullptr;
  if (device == nullptr) return kResultCreateFailed;
  plat::DestroyStaticSoundBuffer(buffer_);
  buffer_ = nullptr;
  if (dataSize_ == 0) return kResultSuccess;
  const uint32_t bytes = dataSize_ - dataSize_ % static_cast<uint32_t>(frameSize_);
  buffer_ = plat::CreateStaticSoundBuffer(device, GetPcmFormat(), bytes);
  return buffer_ != nullptr ? kResultSuccess : kResultCreateFailed;
}

// Clearing the source stream turns the sound into an in-memory one, so Play and StopSound use the
// buffer from here on. The samples are copied, so the stream is not needed after the return.
ResultCode CSound::LoadIntoMemory(vCStream& stream) {
  sourceStream_ = nullptr;
  WavHeader header;
  ResultCode code = ReadWavHeader(stream, header);
  if (code != kResultSuccess) return code;
  StoreFormat(header.bits, header.channels == 2 ? 1 : 0, header.rate);
  // The division drops an incomplete last frame: 65 bytes of 16-bit mono become 32 frames, and
  // dataSize_ becomes 64.
  code = SetFrameCount(static_cast<int32_t>(header.dataSize / static_cast<uint32_t>(frameSize_)));
  if (code != kResultSuccess) return code;
  // There is no buffer to lock in this case.
  if (dataSize_ == 0) return kResultSuccess;
  uint32_t capacity = 0;
  uint8_t* target = plat::LockStaticSoundBuffer(buffer_, &capacity);
  if (target == nullptr || capacity < dataSize_) {
    plat::UnlockStaticSoundBuffer(buffer_, 0);
    return kResultOutOfMemory;
  }
  code = stream.ReadRaw(target, static_cast<int32_t>(dataSize_));
  plat::UnlockStaticSoundBuffer(buffer_, dataSize_);
  return code;
}

// Stop runs while the sound may still be a streamed one; after LoadIntoMemory has cleared the
// stream, StopSound would no longer look for its voices.
ResultCode CSound::LoadWav(vCStream* stream) {
  Stop();
  if (stream == nullptr) return kResultBadParameter;
  const int64_t start = stream->GetPosition();
  if (stream->GetLength() - start < 20) return kResultInvalidFile;
  uint32_t tag = 0;
  ResultCode code = stream->ReadUInt32(tag);
  if (code != kResultSuccess) return code;
  // The tag was only peeked at. Going back lets ReadWavHeader start at it, and leaves a stream
  // that is no RIFF file where the caller had it.
  code = stream->Seek(start);
  if (code != kResultSuccess) return code;
  if (tag != kRiff) return kResultNotImplemented;
  return LoadIntoMemory(*stream);
}

ResultCode LoadWavFromMemory(CMemBlock& block, CSound& sound) {
  vCMemFile stream(&block);
  if (stream.GetLength() < 20) return kResultInvalidFile;
  uint32_t tag = 0;
  ResultCode code = stream.ReadUInt32(tag);
  if (code != kResultSuccess) return code;
  if (tag != kRiff) return kResultNotImplemented;
  code = stream.Seek(0);
  if (code != kResultSuccess) return code;
  return sound.LoadIntoMemory(stream);
}

// The header is read before the sound is touched, so a refused file leaves the sound as it was.
// Stop comes before the new stream is set, because it must act on the earlier kind of playback.
// The stream is borrowed, not owned.
ResultCode OpenStreamedSound(vCStream& stream, CSound& sound) {
  WavHeader header;
  const ResultCode code = ReadWavHeader(stream, header);
  if (code != kResultSuccess) return code;
  sound.Stop();
  plat::DestroyStaticSoundBuffer(sound.buffer_);
  sound.buffer_ = nullptr;
  sound.StoreFormat(header.bits, header.channels == 2 ? 1 : 0, header.rate);
  sound.dataSize_ = header.dataSize;
  sound.sourceStream_ = &stream;
  sound.dataStart_ = stream.GetPosition();
  return kResultSuccess;
}

namespace {

// The common path of the two resource loads once the file is at the entry.
ResultCode LoadAfterLocate(CSound& sound, vCStream* stream) {
  // The size is read only to get past it; the WAV header brings its own lengths.
  uint32_t size = 0;
  const ResultCode code = stream->ReadUInt32(size);
  if (code != kResultSuccess) {
    ReportError(kResultResourceReadError, vCString(u"Sound load size failed."));
    return code;
  }
  return sound.LoadWav(stream);
}

}  // namespace

// Finding the entry leaves the stream at its size field, which is where LoadAfterLocate goes on.
ResultCode CSound::LoadById(int32_t id, vCStream* file, ResourceFileIndex* index) {
  if (GetApp() == nullptr) return kResultGenericFailure;
  const ResourceSource source = ChooseResourceSource(file, index);
  if (source.stream == nullptr) return kResultBadParameter;
  const ResultCode code = LocateResourceById(*this, kTypeTag, id, source);
  if (code != kResultSuccess) return code;
  return LoadAfterLocate(*this, source.stream);
}

ResultCode CSound::LoadByName(const vCString& name, vCStream* file, ResourceFileIndex* index) {
  if (GetApp() == nullptr) return kResultGenericFailure;
  const ResourceSource source = ChooseResourceSource(file, index);
  if (source.stream == nullptr) return kResultBadParameter;
  const ResultCode code = LocateResourceByName(*this, kTypeTag, name, source);
  if (code != kResultSuccess) return code;
  return LoadAfterLocate(*this, source.stream);
}

CSound* NewSoundById(int32_t id, vCStream* file, ResourceFileIndex* index) {
  if (GetApp() == nullptr) return nullptr;
  CSound* sound = new CSound();
  if (sound == nullptr) return nullptr;
  if (sound->LoadById(id, file, index) != kResultSuccess) {
    sound->destroy(1);
    return nullptr;
  }
  return sound;
}

int32_t CSound::Play(float semitones) {
  CSoundPlayer* player = GetSoundPlayer();
  if (GetApp() == nullptr || player == nullptr) return -1;
  return player->Play(this, semitones);
}

// Does nothing without a player, so sounds may be destroyed after it.
void CSound::Stop() {
  if (CSoundPlayer* player = GetSoundPlayer()) player->StopSound(this);
}

// ---- player ----

CSoundPlayer::CSoundPlayer() : device_(plat::OpenSoundDevice()) {}

// The voices go before the device. The registration is cleared only if it is this player's own, so
// one registered in its place stays.
CSoundPlayer::~CSoundPlayer() {
  StopAll();
  plat::CloseSoundDevice(device_);
  device_ = nullptr;
  if (GetSoundPlayer() == this) SetSoundPlayer(nullptr);
}

int32_t CSoundPlayer::Play(CSound* sound, float semitones) {
  if (sound == nullptr) return -1;
  if (sound->IsStreamed()) {
    CSoundVoice* voice = new CSoundVoice();
    if (voice == nullptr) return -1;
    // Set before the start, since StartVoice overwrites it with -1 on failure.
    voice->id = g_next_voice_id.fetch_add(1);
    StartVoice(voice, sound, 1, semitones);
    // A voice that failed to start is listed as well and waits for the clean-up; only a voice that
    // cannot be listed is freed here.
    if (voices_.Add(voice) != kResultSuccess) {
      FreeVoice(voice);
      return -1;
    }
    return voice->id;
  }
  if (sound->GetBuffer() == nullptr) return 0;
  return plat::PlayStaticSoundBuffer(sound->GetBuffer()) ? 0 : -1;
}

void CSoundPlayer::StopSound(CSound* sound) {
  if (sound == nullptr) return;
  if (sound->IsStreamed()) {
    // Walks backwards so that removing an entry does not shift those still to be visited. One
    // sound can have several voices, so the loop does not stop at the first match.
    for (int32_t i = voices_.count - 1; i >= 0; --i) {
      if (voices_.data[i]->sound != sound) continue;
      FreeVoice(voices_.data[i]);
      voices_.RemoveAt(i);
    }
    return;
  }
  plat::StaticSoundBuffer* buffer = sound->GetBuffer();
  if (buffer == nullptr) return;
  plat::StopStaticSoundBuffer(buffer);
  const int64_t began = plat::CalendarSeconds();
  while (plat::IsStaticSoundBufferPlaying(buffer) && plat::CalendarSeconds() - began < kStopWaitSeconds)
    plat::Sleep(0);
}

void CSoundPlayer::FreeFinishedVoices() {
  for (int32_t i = voices_.count - 1; i >= 0; --i) {
    // The flag is the only thing the callback tells this thread; the output is still open until
    // FreeVoice closes it.
    if (voices_.data[i]->finished.load() == 0) continue;
    FreeVoice(voices_.data[i]);
    voices_.RemoveAt(i);
  }
}

void CSoundPlayer::StopAll() {
  // The list holds freed pointers until the count is set to 0 just after.
  for (int32_t i = voices_.count - 1; i >= 0; --i) FreeVoice(voices_.data[i]);
  voices_.SetCount(0);
}

CSoundPlayer* GetSoundPlayer() { return g_player; }

void SetSoundPlayer(CSoundPlayer* player) { g_player = player; }
