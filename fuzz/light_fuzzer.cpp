// The light record of the lit shine ('lght' and its sub-records).
#include "framework/imaging/light_source.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  CLight light;
  light.Read(&input.stream());
  fuzz::ForgetReports();
  return 0;
}
