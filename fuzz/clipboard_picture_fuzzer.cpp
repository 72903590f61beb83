// Pictures from other programs' clipboards: the first byte says what the rest
// arrives as (0 a bitmap block, 1 a BMP file, 2 PNG data, 3 a TIFF file); it
// is turned into the clipboard's form as the desktop clipboard does and pasted
// through the application, as the paste command does. What was pasted is
// copied and pasted again, and must come back with the same pixels: a broken
// round trip stops the run like a crash.
#include <cstring>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/imaging/image.h"
#include "framework/ui/app_base.h"
#include "framework/ui/window_base.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"
#include "fuzz/round_trip.h"
#include "platform/clipboard.h"
#include "platform/x11/x11_clipboard.h"

namespace {

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A bitmap whose header, or whose compressed picture, declares more pixels
// than a fuzz run should spend its time on.
bool Huge(const std::vector<uint8_t>& block) {
  if (block.size() < 24) return false;
  const int64_t w = static_cast<int32_t>(Read32(block, 4));
  const int64_t h = static_cast<int32_t>(Read32(block, 8));
  if ((w < 0 ? -w : w) * (h < 0 ? -h : h) > fuzz::kMaxFuzzPixels) return true;
  if (block.size() > 136) {
    fuzz::InputStream compressed(block.data() + 136, block.size() - 136);
    if (fuzz::HugePicture(compressed.stream())) return true;
  }
  return false;
}

bool SamePixels(CImage& a, CImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  if (a.GetPixels() == nullptr || b.GetPixels() == nullptr) return a.GetPixels() == b.GetPixels();
  const size_t row = static_cast<size_t>(a.GetWidth()) * 4u;
  for (int32_t y = 0; y < a.GetHeight(); ++y) {
    if (std::memcmp(a.GetPixels() + static_cast<size_t>(y) * a.GetRowBytes(),
                    b.GetPixels() + static_cast<size_t>(y) * b.GetRowBytes(), row) != 0)
      return false;
  }
  return true;
}

void MustCopyAndPasteBack(CAppBase& app, CImage& pasted) {
  if (pasted.HasPixels() == 0 || pasted.GetPixels() == nullptr) return;
  if (app.CopyImageToClipboard(&pasted) != kResultSuccess) fuzz::RoundTripBroken("Clipboard picture", "its copy");
  CImage again;
  if (app.PasteImageFromClipboard(&again) != kResultSuccess) fuzz::RoundTripBroken("Clipboard picture", "its result");
  if (!SamePixels(pasted, again)) fuzz::RoundTripBroken("Clipboard picture", "its pixels");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  (void)BuildCodecTypeLists();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<uint8_t> rest(data + 1, data + size);
  plat::ClipboardItem item;
  namespace forms = plat::x11::clipboard_forms;
  switch (data[0] & 3) {
    case 0:
      item = {plat::kClipboardDibV5, rest};
      break;
    case 1:
      item = {plat::kClipboardDibV5, forms::DibOfBmpFile(rest)};
      break;
    case 2:
      item = {plat::kClipboardDibV5, forms::DibV5OfPng(rest)};
      break;
    default: {
      fuzz::InputStream tiff(rest.data(), rest.size());
      if (fuzz::HugePicture(tiff.stream())) return 0;
      item = {plat::kClipboardTiff, rest};
      break;
    }
  }
  if (item.format == plat::kClipboardDibV5 && Huge(item.bytes)) return 0;
  // What the program offers back of what it pasted.
  if (item.format == plat::kClipboardDibV5) {
    (void)forms::PngOfDibV5(item.bytes);
    (void)forms::BmpFileOfDibV5(item.bytes);
  }
  plat::headless::ResetClipboard();
  (void)plat::SetClipboard({item});
  {
    CAppBase app;
    CWindowBase window;
    SetMainWindow(&window);
    CImage image;
    if (app.PasteImageFromClipboard(&image) == kResultSuccess) MustCopyAndPasteBack(app, image);
    SetMainWindow(nullptr);
  }
  plat::headless::ResetClipboard();
  fuzz::ForgetReports();
  return 0;
}
