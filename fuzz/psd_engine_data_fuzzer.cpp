// The engine data of a PSD text layer: the PostScript-like text its styles are
// kept in, read to the end of the input.
#include "framework/imaging/psd_engine_data.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  CRichText text;
  CPsdEngineDataParser parser;
  parser.Parse(input.stream(), text, 0);
  fuzz::ForgetReports();
  return 0;
}
