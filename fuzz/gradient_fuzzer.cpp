// Gradients: the stored record and the points of a resource, each turned
// into the colour table drawing code indexes.
#include "framework/imaging/gradient.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    fuzz::InputStream input(data, size);
    CGradient ramp(0xFF000000u, 0xFFFFFFFFu);
    ramp.Read(&input.stream());
    ramp.GetTable();
    uint32_t colour = 0;
    ramp.LookupInterpolated(colour, 2048 * 256 + 128);
    ramp.ColourAt(colour, 3000, 4000);
  }
  {
    fuzz::InputStream input(data, size);
    CGradient ramp(0xFF000000u, 0xFFFFFFFFu);
    ramp.ReadPoints(&input.stream());
    ramp.SetGreyMode(1);
    ramp.GetTable();
  }
  fuzz::ForgetReports();
  return 0;
}
