// The test that tells a gradient file from any other file the collection
// pane or a drop hands over: it walks the file's chunks by their sizes.
#include "app/tools/gradient/gradient.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  (void)IsGradientFile(&input.stream());
  return 0;
}
