// RTF from the clipboard and from stored text layers: read as bytes (8-bit
// text mode) and as 16-bit units into a fresh model, and as 16-bit units
// inserted into a model that already holds text. What a read gives must write
// and read back to the same model: a broken round trip stops the run like a
// crash.
#include <cstdio>
#include <cstdlib>

#include "framework/text/rtf_parser.h"
#include "framework/text/rtf_test_support.h"
#include "fuzz/fuzz_support.h"

namespace {

void MustWriteAndReadBack(const CRichText& text) {
  const std::string difference = rtf_test::RoundTripDifference(text);
  if (difference.empty()) return;
  std::fprintf(stderr, "RTF round trip: the second read differs in its %s\n", difference.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int32_t eight_bit = 0; eight_bit <= 1; ++eight_bit) {
    fuzz::InputStream input(data, size);
    input.stream().SetTextMode(eight_bit);
    CRichText text;
    if (CRTFParser().Parse(input.stream(), text, 0) == kResultSuccess) MustWriteAndReadBack(text);
  }
  {
    fuzz::InputStream input(data, size);
    CRichText text;
    text.InsertPlainText(u"before after", 0);
    CRTFParser().Read(input.stream(), text, 0, 7);
  }
  fuzz::ForgetReports();
  return 0;
}
