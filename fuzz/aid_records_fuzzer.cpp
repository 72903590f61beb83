// The painting aids of a painting file or an undo record: grid, guide and
// perspective chunks one after the other, read by a document as the first of
// each kind and its named sets.
#include "app/document/document.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  CDocument document;
  (void)document.ReadAidChunks(&input.stream(), input.stream().GetLength());
  fuzz::ForgetReports();
  return 0;
}
