// Gradients: the stored record and the points of a resource, each turned
// into the colour table drawing code indexes. A record read writes and reads
// back to the same ramp.
#include "framework/imaging/gradient.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

void MustWriteAndReadBack(CGradient& ramp) {
  CGradient again(0, 0);
  fuzz::WriteAndReadAgain(ramp, again, "Gradient");
  if (again.GetGreyMode() != ramp.GetGreyMode() || again.GetInterpolation() != ramp.GetInterpolation())
    fuzz::RoundTripBroken("Gradient", "its modes");
  if (again.GetPointCount() != ramp.GetPointCount()) fuzz::RoundTripBroken("Gradient", "its point count");
  for (int32_t i = 0; i < ramp.GetPointCount(); ++i) {
    const GradientPoint a = ramp.GetPoint(i);
    const GradientPoint b = again.GetPoint(i);
    if (a.colour != b.colour || !fuzz::SameBits(a.position, b.position)) fuzz::RoundTripBroken("Gradient", "a point");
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
    CGradient ramp(0xFF000000u, 0xFFFFFFFFu);
    if (ramp.Read(&input.stream()) == kResultSuccess) MustWriteAndReadBack(ramp);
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
