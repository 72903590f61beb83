// RTF from the clipboard and from stored text layers: read as bytes (8-bit
// text mode) into a fresh model, and as 16-bit units inserted into a model
// that already holds text.
#include "framework/text/rtf_parser.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    fuzz::InputStream input(data, size);
    input.stream().SetTextMode(1);
    CRichText text;
    CRTFParser().Parse(input.stream(), text, 0);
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
