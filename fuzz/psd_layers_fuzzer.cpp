// The layer records of a PSD file read on their own, from the layer count on,
// so that mutations go straight at records, channels, names and their
// additional-information blocks. The first byte chooses grey or RGB.
#include "framework/imaging/psd_io.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t colour_mode = (data[0] & 1) != 0 ? 3 : 1;
  fuzz::InputStream input(data + 1, size - 1);
  vCArray<vCPsdIO::CLayerRecord*> records;
  int32_t merged_alpha = 0;
  vCPsdIO::ReadLayerRecords(input.stream(), records, colour_mode, merged_alpha);
  for (int32_t i = 0; i < records.count; ++i) delete records.data[i];
  fuzz::ForgetReports();
  return 0;
}
