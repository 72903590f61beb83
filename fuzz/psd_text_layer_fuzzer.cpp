// The text of a PSD text layer: one additional-information block's payload, in
// the newer form (action descriptors with the engine data) or the older
// type-tool form, chosen by the first byte.
#include "framework/imaging/psd_io.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t key = (data[0] & 1) != 0 ? PsdKey("tySh") : PsdKey("TySh");
  fuzz::InputStream input(data + 1, size - 1);
  vCPsdIO::CLayerRecord record;
  vCPsdIO::ReadTextLayerBlock(input.stream(), record, key);
  fuzz::ForgetReports();
  return 0;
}
