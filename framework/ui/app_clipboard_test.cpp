/*
 * Checks text and picture transfer between CAppBase and the clipboard, in both directions. The
 * tests either copy through the application and inspect the raw bytes, or place hand-built bytes
 * through the plat layer and paste them through the application, so a mistake shared by both
 * directions cannot hide. Put, Get, Dib and Units build and read those bytes, and PixelAt reads
 * the resulting image. The fixture empties the clipboard around a test and sets the main window
 * that the application's clipboard methods require.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/imaging/image.h"
#include "framework/ui/app_base.h"
#include "framework/ui/window_base.h"
#include "platform/clipboard.h"
#include "platform/x11/x11_clipboard.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes low byte first, as bitmap headers are stored; the buffer must already reach past at + 3.
void Put(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A version-5 header of w x h at the bit count and compression, then the
// given stored rows (4 bytes a pixel for 32 bits).
Bytes Dib(int32_t w, int32_t h, uint16_t bits, uint32_t compression, const std::vector<uint32_t>& stored) {
  // The stored values are laid down in the order given, so for a positive height the first row in
  // the list is the bottom one. The size field at offset 20 stays 0 unless a test sets it.
  Bytes dib(124 + stored.size() * 4, 0);
  Put(dib, 0, 124);
  Put(dib, 4, static_cast<uint32_t>(w));
  Put(dib, 8, static_cast<uint32_t>(h));
  dib[12] = 1;
  dib[14] = static_cast<uint8_t>(bits);
  Put(dib, 16, compression);
  // Masks are written for bit fields alone. With another compression the alpha mask stays 0, which
  // is what the opaque-alpha test relies on.
  if (compression == 3) {
    Put(dib, 40, 0x00FF0000);
    Put(dib, 44, 0x0000FF00);
    Put(dib, 48, 0x000000FF);
    Put(dib, 52, 0xFF000000);
  }
  for (size_t i = 0; i < stored.size(); ++i) Put(dib, 124 + 4 * i, stored[i]);
  return dib;
}

uint32_t PixelAt(const CImage& image, int x, int y) {
  uint32_t v = 0;
  // Rows are stepped by GetRowBytes, and the bytes are copied out so that no aligned pointer is
  // needed.
  std::memcpy(&v, image.GetPixels() + static_cast<size_t>(y) * image.GetRowBytes() + 4 * x, 4);
  return v;
}

// The expected clipboard form of a text: 16-bit units, low byte first, then a zero unit. u"kept"
// becomes 10 bytes.
Bytes Units(const std::u16string& text) {
  Bytes bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

class AppClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::ResetClipboard();
    SetMainWindow(&window_);
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  }
  void TearDown() override {
    // window_ is a member and still alive here, so the global pointer is cleared before its target
    // goes.
    SetMainWindow(nullptr);
    plat::headless::ResetClipboard();
  }
  // Needed even where a test does not name it, because GetMainWindow returns null without an
  // application object. Declared before window_, it is also destroyed after it.
  CAppBase app_;
  CWindowBase window_;
};

TEST_F(AppClipboardTest, WithoutAMainWindowEverythingFailsUntouched) {
  // Placed through the platform layer, which leaves something known to compare with once the five
  // refused calls have run.
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardUnicodeText, Units(u"kept")}}));
  SetMainWindow(nullptr);
  CImage image(1, 1);
  vCString text(u"old");
  EXPECT_EQ(app_.ClearClipboard(), kResultCreateFailed);
  EXPECT_EQ(app_.CopyTextToClipboard(vCString(u"new")), kResultCreateFailed);
  EXPECT_EQ(app_.PasteTextFromClipboard(text), kResultCreateFailed);
  EXPECT_EQ(app_.CopyImageToClipboard(&image), kResultCreateFailed);
  EXPECT_EQ(app_.PasteImageFromClipboard(&image), kResultCreateFailed);
  Bytes out;
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardUnicodeText, out), plat::ClipboardRead::kOk);
  EXPECT_EQ(out, Units(u"kept"));
  // A failed paste must leave the caller's string as it was.
  EXPECT_EQ(text, vCString(u"old"));
}

TEST_F(AppClipboardTest, TextGoesAsUnicodeAndComesFromEitherTextFormat) {
  // The accented letter and the euro sign check that whole 16-bit units are copied, not just low
  // bytes.
  ASSERT_EQ(app_.CopyTextToClipboard(vCString(u"h\u00e9 \u20ac")), kResultSuccess);
  Bytes raw;
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardUnicodeText, raw), plat::ClipboardRead::kOk);
  EXPECT_EQ(raw, Units(u"h\u00e9 \u20ac"));
  vCString text;
  ASSERT_EQ(app_.PasteTextFromClipboard(text), kResultSuccess);
  EXPECT_EQ(text, vCString(u"h\u00e9 \u20ac"));

  // 8-bit text is in the program's code page: 0x80 is the euro sign.
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardText, {'a', 0x80, 0, 'z'}}}));
  ASSERT_EQ(app_.PasteTextFromClipboard(text), kResultSuccess);
  // The text ends at the zero byte, so the 'z' behind it is dropped.
  EXPECT_EQ(text, vCString(u"a\u20ac"));

  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardDibV5, {1}}}));
  // A clipboard holding just a bitmap is no error for a text paste: the result is kResultHandled
  // and the old text stays.
  EXPECT_EQ(app_.PasteTextFromClipboard(text), kResultHandled);
  EXPECT_EQ(text, vCString(u"a\u20ac"));

  plat::headless::SetClipboardRefusing(true);
  // The main window is still set here, so these failures come from the platform's refusal and not
  // from the window check.
  EXPECT_EQ(app_.CopyTextToClipboard(vCString(u"x")), kResultCreateFailed);
  EXPECT_EQ(app_.ClearClipboard(), kResultCreateFailed);
}

TEST_F(AppClipboardTest, CopiedImageIsABottomUpBitFieldBitmap) {
  CImage one(1, 1);
  const uint32_t pixel = 0x80123456u;
  std::memcpy(one.GetPixels(), &pixel, 4);
  ASSERT_EQ(app_.CopyImageToClipboard(&one), kResultSuccess);
  Bytes block;
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardDibV5, block), plat::ClipboardRead::kOk);
  // 124 header bytes and one 4-byte pixel.
  ASSERT_EQ(block.size(), 128u);
  EXPECT_EQ(Get(block, 0), 124u);
  EXPECT_EQ(Get(block, 16), 3u);
  EXPECT_EQ(Get(block, 20), 4u);
  EXPECT_EQ(Get(block, 52), 0xFF000000u);
  EXPECT_EQ(Get(block, 56), 0x57696E20u);
  EXPECT_EQ(Get(block, 108), 4u);
  EXPECT_EQ(Get(block, 124), pixel);

  CImage two(1, 2);
  const uint32_t top = 0xFF0000FFu, bottom = 0x7F00FF00u;
  std::memcpy(two.GetPixels(), &top, 4);
  // The two rows differ in colour and alpha, so a swapped order or a lost alpha value shows up in
  // the checks below.
  std::memcpy(two.GetPixels() + two.GetRowBytes(), &bottom, 4);
  ASSERT_EQ(app_.CopyImageToClipboard(&two), kResultSuccess);
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardDibV5, block), plat::ClipboardRead::kOk);
  // The first pixel after the header belongs to the bottom row; pasting has to turn the order
  // round again.
  EXPECT_EQ(Get(block, 124), bottom);
  CImage back;
  ASSERT_EQ(app_.PasteImageFromClipboard(&back), kResultSuccess);
  ASSERT_EQ(back.GetHeight(), 2);
  EXPECT_EQ(PixelAt(back, 0, 0), top);
  EXPECT_EQ(PixelAt(back, 0, 1), bottom);  // alpha kept through the alpha mask

  CImage empty;
  // A default-constructed image has no pixels to copy. It is answered like a null pointer, with
  // kResultHandled and not a failure.
  EXPECT_EQ(app_.CopyImageToClipboard(&empty), kResultHandled);
  EXPECT_EQ(app_.CopyImageToClipboard(nullptr), kResultHandled);
}

TEST_F(AppClipboardTest, PastedBitmapsFollowTheirRowOrderAndAlphaRules) {
  CImage image;
  // Uncompressed 32 bits: alpha bytes of 0 still paste opaque.
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardDibV5, Dib(1, 2, 32, 0, {0x00000011u, 0x00000022u})}}));
  ASSERT_EQ(app_.PasteImageFromClipboard(&image), kResultSuccess);
  EXPECT_EQ(PixelAt(image, 0, 0), 0xFF000022u);  // bottom-up: the last stored row is the top
  EXPECT_EQ(PixelAt(image, 0, 1), 0xFF000011u);
  // A negative height stores the top row first.
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardDibV5, Dib(1, -2, 32, 3, {0x10000011u, 0x20000022u})}}));
  ASSERT_EQ(app_.PasteImageFromClipboard(&image), kResultSuccess);
  // Alpha 0x10 survives because Dib writes an alpha mask for compression 3, unlike the
  // uncompressed case above.
  EXPECT_EQ(PixelAt(image, 0, 0), 0x10000011u);
  EXPECT_EQ(PixelAt(image, 0, 1), 0x20000022u);
  // 24 bits go through the BMP reader and come out opaque.
  Bytes rgb = Dib(1, 1, 24, 0, {0x00332211u});
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardDibV5, rgb}}));
  ASSERT_EQ(app_.PasteImageFromClipboard(&image), kResultSuccess);
  // The stored word lies in memory as 11 22 33 00: blue, green, red and one byte that pads the
  // 3-byte row to 4.
  EXPECT_EQ(PixelAt(image, 0, 0), 0xFF332211u);
  // An older 40-byte header from another program: 1 bit a pixel, two palette
  // entries, then one padded row.
  Bytes old(40 + 8 + 4, 0);
  // A header size other than 124 sends the block to PasteOtherBitmap. Its colour count stays 0,
  // which for 1 bit a pixel means two entries, so the pixels start at byte 48 of the block.
  Put(old, 0, 40);
  Put(old, 4, 2);
  Put(old, 8, 1);
  old[12] = 1;
  old[14] = 1;
  Put(old, 40, 0x00102030u);
  Put(old, 44, 0x00A0B0C0u);
  // The highest bit is the leftmost pixel: 0x40 is 01000000 in binary, so pixel 0 reads 0 and
  // pixel 1 reads 1.
  old[48] = 0x40;  // pixels 0 and 1: palette entries 0 and 1
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardDibV5, old}}));
  ASSERT_EQ(app_.PasteImageFromClipboard(&image), kResultSuccess);
  ASSERT_EQ(image.GetWidth(), 2);
  EXPECT_EQ(PixelAt(image, 0, 0), 0xFF102030u);
  EXPECT_EQ(PixelAt(image, 1, 0), 0xFFA0B0C0u);
  // PNG data inside a bitmap, as pictures of other programs arrive.
  const Bytes png = plat::x11::clipboard_forms::PngOfDibV5(Dib(1, 1, 32, 3, {0x80AABBCCu}));
  ASSERT_FALSE(png.empty());
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardDibV5, plat::x11::clipboard_forms::DibV5OfPng(png)}}));
  ASSERT_EQ(app_.PasteImageFromClipboard(&image), kResultSuccess);
  // The alpha of 0x80 has to come through the PNG unchanged; this path does not force pixels
  // opaque.
  EXPECT_EQ(PixelAt(image, 0, 0), 0x80AABBCCu);
}

TEST_F(AppClipboardTest, BitmapSizesAreCheckedAgainstTheBlock) {
  CImage image;
  struct Case {
    const char* what;
    Bytes block;
  };
  Bytes overflowing = Dib(1, 1, 32, 0, {0});
  // In 64 bits the product is 17179869184 bytes, far more than the 4 that follow the header, so
  // the paste is refused before the image is resized.
  Put(overflowing, 4, 0x10000);  // 65536 x 65536 x 4 is 0 in 32 bits
  Put(overflowing, 8, 0x10000);
  // 2 x 2 pixels need 16 bytes, but three stored values give 12.
  Bytes too_tall = Dib(2, 2, 32, 0, {0, 0, 0});
  Bytes png_past_end = Dib(1, 1, 0, 5, {0});
  // The data would start at 136 and run to 1136, while the block ends at 128.
  Put(png_past_end, 20, 1000);
  const Case cases[] = {
      {"shorter than a header and a byte", Bytes(124, 0)},
      {"sizes overflowing 32 bits", overflowing},
      {"fewer pixels than the header says", too_tall},
      {"compressed data past the block", png_past_end},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardDibV5, c.block}}));
    // EXPECT lets the remaining cases run after a mismatch, and the text names the one that
    // failed.
    EXPECT_EQ(app_.PasteImageFromClipboard(&image), kResultHandled) << c.what;
  }
  // One byte below the 17 that a TIFF block must have at least, so it is turned away before
  // decoding.
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardTiff, Bytes(16, 0)}}));
  EXPECT_EQ(app_.PasteImageFromClipboard(&image), kResultHandled);
  ASSERT_TRUE(plat::ClearClipboard());
  // No picture format is on offer now, which counts as nothing to paste.
  EXPECT_EQ(app_.PasteImageFromClipboard(&image), kResultHandled);
  EXPECT_EQ(app_.PasteImageFromClipboard(nullptr), kResultHandled);
}

}  // namespace
