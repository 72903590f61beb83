// Font resources: a resource file whose font entries are opened with FreeType
// and sized, as the text widgets do with the faces the program ships, and
// then draw and measure wrapped text as captions do, into an image too narrow
// for a single character and into one a few characters wide.
#include <memory>

#include "framework/core/resource_file.h"
#include "framework/core/resource_pool.h"
#include "framework/imaging/image_depths.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_renderer.h"
#include "fuzz/fuzz_support.h"

namespace {

CResourcePoolSet g_pools;

void DrawWrapped() {
  CTextRenderer renderer;
  renderer.font_name = u"Fuzzed Face";
  renderer.pixel_size = 13;
  renderer.word_wrap = 1;
  const vCString text(u"Wrap me, please:\r\nline-by-line text");
  for (int32_t width : {1, 48}) {
    CImage8 image(width, 24);
    renderer.RenderText(text, &image, 0);
    renderer.DrawText(text, &image);
    renderer.MeasureHeight(text, width);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  StartFreeType();
  SetAppResourcePools(&g_pools);
  BuildCoverageTables(1.0f);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  ResourceFileIndex index;
  if (index.Read(&input.stream()) == kResultSuccess) {
    for (int32_t id = 1; id <= 2; ++id) {
      input.stream().Rewind();
      std::unique_ptr<vCFont> font(new vCFont);
      if (font->LoadById(id, &input.stream(), &index) != kResultSuccess) continue;
      font->SetPixelSize(13, 1.0f);
      font->SetCharSize(9.5f, 0.8f);
      font->SetName(vCString(u"Fuzzed Face"));
      if (AddToResourcePool(kResourcePoolFonts, font.get()) != kResultSuccess) continue;
      font.release();
      DrawWrapped();
      g_pools.Clear();
    }
  }
  fuzz::ForgetReports();
  return 0;
}
