// The per-stylus tool states as the settings file and a stylus-settings
// import hold them: the list of state chunks, read by the backbone, pictures
// and all.
#include "app/core/backbone.h"
#include "framework/core/file_types.h"
#include "fuzz/fuzz_support.h"

namespace {

CKDWBackbone* backbone = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  (void)BuildCodecTypeLists();
  backbone = new CKDWBackbone();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  (void)backbone->ReadStylusStates(&input.stream(), 0);
  fuzz::ForgetReports();
  return 0;
}
