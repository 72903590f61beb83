// The noise texture record ('nois', its sub-records and its gradient), then
// one sample of the pattern it chose.
#include "framework/imaging/procedural_noise.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  CNoise noise;
  noise.Read(&input.stream());
  if (NoisePatternFunction pattern = noise.GetPatternFunction()) pattern(noise.GetPanX(), noise.GetPanY());
  noise.GetRamp().GetTable();
  fuzz::ForgetReports();
  return 0;
}
