// WAV files: loaded into memory, and opened as a streamed sound whose voice
// is filled until it ends. A voice playing a sound once delivers no more bytes
// than the sound's data holds: what follows the data is no sound.
#include <cstdio>
#include <cstdlib>

#include "framework/ui/sound.h"
#include "fuzz/fuzz_support.h"

namespace {

void MustEndWithItsData(CSound& sound) {
  CSoundVoice voice;
  voice.sound = &sound;
  int64_t delivered = 0;
  for (int32_t half = 0; half < 64; ++half) {
    const uint32_t bytes = voice.FillHalf(half & 1);
    if (bytes == 0) break;
    delivered += bytes;
  }
  if (delivered > static_cast<int64_t>(sound.GetDataSize())) {
    std::fprintf(stderr, "Streamed sound: %lld bytes delivered of %u\n", static_cast<long long>(delivered),
                 sound.GetDataSize());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    fuzz::InputStream input(data, size);
    CSound sound;
    sound.LoadWav(&input.stream());
  }
  {
    fuzz::InputStream input(data, size);
    CSound streamed;
    if (OpenStreamedSound(input.stream(), streamed) == kResultSuccess) MustEndWithItsData(streamed);
  }
  fuzz::ForgetReports();
  return 0;
}
