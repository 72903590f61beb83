// The noise texture record ('nois', its sub-records and its gradient), then
// one sample of the pattern it chose. A record read writes and reads back to
// the same description.
#include "framework/imaging/procedural_noise.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

void MustWriteAndReadBack(CNoise& noise) {
  CNoise again;
  fuzz::WriteAndReadAgain(noise, again, "Noise");
  if (!fuzz::SameBits(noise.GetScaleX(), again.GetScaleX()) || !fuzz::SameBits(noise.GetScaleY(), again.GetScaleY()))
    fuzz::RoundTripBroken("Noise", "its scale");
  if (!fuzz::SameBits(noise.GetAngle(), again.GetAngle()) || !fuzz::SameBits(noise.GetPanX(), again.GetPanX()) ||
      !fuzz::SameBits(noise.GetPanY(), again.GetPanY()) ||
      !fuzz::SameBits(noise.GetBlendAmount(), again.GetBlendAmount()))
    fuzz::RoundTripBroken("Noise", "its placement");
  // The second type of blend mode 11 is drawn from the program's shared seed
  // at each read: it is not part of the record.
  if (noise.GetSeed() != again.GetSeed() || noise.GetActive() != again.GetActive() ||
      noise.GetType() != again.GetType() || noise.GetBlendMode() != again.GetBlendMode())
    fuzz::RoundTripBroken("Noise", "its kind");
  const CGradient& a = noise.GetRamp();
  const CGradient& b = again.GetRamp();
  if (a.GetPointCount() != b.GetPointCount() || a.GetGreyMode() != b.GetGreyMode() ||
      a.GetInterpolation() != b.GetInterpolation())
    fuzz::RoundTripBroken("Noise", "its ramp");
  for (int32_t i = 0; i < a.GetPointCount(); ++i) {
    if (a.GetPoint(i).colour != b.GetPoint(i).colour || !fuzz::SameBits(a.GetPoint(i).position, b.GetPoint(i).position))
      fuzz::RoundTripBroken("Noise", "a point of its ramp");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  CNoise noise;
  if (noise.Read(&input.stream()) == kResultSuccess) MustWriteAndReadBack(noise);
  if (NoisePatternFunction pattern = noise.GetPatternFunction()) pattern(noise.GetPanX(), noise.GetPanY());
  noise.GetRamp().GetTable();
  fuzz::ForgetReports();
  return 0;
}
