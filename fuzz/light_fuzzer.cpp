// The light record of the lit shine ('lght' and its sub-records). A record
// read writes and reads back to the same light.
#include "framework/imaging/light_source.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

// Takes a light whose read succeeded; `again` starts from its defaults, so a setting lost in
// writing shows up as a difference unless it equals the default.
void MustWriteAndReadBack(CLight& light) {
  CLight again;
  fuzz::WriteAndReadAgain(light, again, "Light");
  float a[3], b[3];
  light.GetDirection(a[0], a[1], a[2]);
  again.GetDirection(b[0], b[1], b[2]);
  if (!fuzz::SameBits(a, b)) fuzz::RoundTripBroken("Light", "its direction");
  if (light.GetColour() != again.GetColour()) fuzz::RoundTripBroken("Light", "its colour");
  // Compared through SameBits because a plain != would call a NaN strength different from itself
  // and report a faithful copy as broken.
  if (!fuzz::SameBits(light.GetDiffuseStrength(), again.GetDiffuseStrength()) ||
      !fuzz::SameBits(light.GetSpecularStrength(), again.GetSpecularStrength()) ||
      !fuzz::SameBits(light.GetSpecularSizeComplement(), again.GetSpecularSizeComplement()) ||
      !fuzz::SameBits(light.GetSpecularWeight(), again.GetSpecularWeight()))
    fuzz::RoundTripBroken("Light", "its strengths");
  if (light.GetMetallic() != again.GetMetallic() || light.GetActive() != again.GetActive())
    fuzz::RoundTripBroken("Light", "its switches");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  CLight light;
  // A refused record is an ordinary outcome, and its half-read light is never compared.
  if (light.Read(&input.stream()) == kResultSuccess) MustWriteAndReadBack(light);
  // Reached after a refused read too, so its reports don't pile up across inputs.
  fuzz::ForgetReports();
  return 0;
}
