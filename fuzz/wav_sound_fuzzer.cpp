// WAV files: loaded into memory, and opened as a streamed sound.
#include "framework/ui/sound.h"
#include "fuzz/fuzz_support.h"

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
    OpenStreamedSound(input.stream(), streamed);
  }
  fuzz::ForgetReports();
  return 0;
}
