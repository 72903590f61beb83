// Font resources: a resource file whose font entries are opened with FreeType
// and sized, as the text widgets do with the faces the program ships.
#include "framework/core/resource_file.h"
#include "framework/text_widgets/font_resource.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  StartFreeType();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  ResourceFileIndex index;
  if (index.Read(&input.stream()) == kResultSuccess) {
    for (int32_t id = 1; id <= 2; ++id) {
      input.stream().Rewind();
      vCFont font;
      if (font.LoadById(id, &input.stream(), &index) == kResultSuccess) {
        font.SetPixelSize(13, 1.0f);
        font.SetCharSize(9.5f, 0.8f);
      }
    }
  }
  fuzz::ForgetReports();
  return 0;
}
