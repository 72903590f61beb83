// The grid settings record of a painting file, read into a grid of its own.
#include "app/canvas/canvas_grid.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  CCanvasGridManager grid;
  grid.ReadChunks(&input.stream(), 0);
  fuzz::ForgetReports();
  return 0;
}
