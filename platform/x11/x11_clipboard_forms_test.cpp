// The clipboard's conversions to and from other programs' targets; no display
// needed.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/codecs.h"
#include "platform/x11/x11_clipboard.h"

namespace {

namespace forms = plat::x11::clipboard_forms;
using Bytes = std::vector<uint8_t>;

// These tests build small inputs byte by byte and compare the conversions' output with exact bytes
// or pixels. Units makes terminated UTF-16 text, and Dib, through Put, makes 32-bit version-5
// bitmaps whose pixels come from a callback. Text and BMP cases compare whole buffers, while the
// PNG case decodes the encoder's output again through a small stream and reads the pixels. The
// refusal cases start from an input and break one property, expecting an empty result.
Bytes Units(const std::u16string& text) {
  Bytes bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// Little-endian, like the bitmap fields; the bytes must already exist in b.
void Put(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// w x h, 32 bits, the given compression and height sign, pixels from a function.
Bytes Dib(int32_t w, int32_t h, uint32_t compression, uint32_t (*pixel)(int, int)) {
  // A negative height means top-down rows, so the storage size uses its absolute value while the
  // header keeps the sign.
  const int32_t rows = h < 0 ? -h : h;
  Bytes dib(124 + static_cast<size_t>(w) * static_cast<size_t>(rows) * 4, 0);
  Put(dib, 0, 124);
  Put(dib, 4, static_cast<uint32_t>(w));
  Put(dib, 8, static_cast<uint32_t>(h));
  dib[12] = 1;
  dib[14] = 32;
  Put(dib, 16, compression);
  // The masks, alpha included, are written whatever the compression; the converter reads them only
  // for compression 3.
  Put(dib, 40, 0x00FF0000);
  Put(dib, 44, 0x0000FF00);
  Put(dib, 48, 0x000000FF);
  Put(dib, 52, 0xFF000000);
  // y counts stored rows, not picture rows: with a positive height, y = 0 is the bottom of the
  // picture.
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < w; ++x) Put(dib, 124 + (static_cast<size_t>(y) * w + x) * 4, pixel(x, y));
  return dib;
}

TEST(ClipboardFormsTest, TextConversions) {
  // One character for each UTF-8 length: 1, 2, 3 and 4 bytes. The last takes two UTF-16 units, so
  // the text has five units before its terminator.
  const Bytes text = Units(u"A\u00e9\u20ac\U0001F600");
  EXPECT_EQ(forms::Utf8OfUnicodeText(text), "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  EXPECT_EQ(forms::Latin1OfUnicodeText(text), "A\xe9??");  // the pair is one character
  const std::string utf8 = "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  EXPECT_EQ(forms::UnicodeTextOfUtf8(Bytes(utf8.begin(), utf8.end())), text);
  EXPECT_EQ(forms::UnicodeTextOfLatin1({'A', 0xE9}), Units(u"A\u00e9"));
  // No input still produces the two bytes of a terminator.
  EXPECT_EQ(forms::UnicodeTextOfUtf8({}), Units(u""));
  // Text ends at its first terminator, whatever follows.
  EXPECT_EQ(forms::Utf8OfUnicodeText({'h', 0, 'i', 0, 0, 0, 'x', 0}), "hi");
  EXPECT_EQ(forms::UnicodeTextOfUtf8({'o', 'k', 0, 'x'}), Units(u"ok"));
}

TEST(ClipboardFormsTest, BmpFilesWrapAndUnwrapTheBitmap) {
  // One pixel makes a block of 124 + 4 = 128 bytes, hence a file of 142.
  const Bytes dib = Dib(1, 1, 3, [](int, int) { return 0xFF112233u; });
  const Bytes bmp = forms::BmpFileOfDibV5(dib);
  ASSERT_EQ(bmp.size(), 14 + dib.size());
  EXPECT_EQ(bmp[0], 'B');
  // The offset 138 fits in one byte, so looking at the low byte is enough.
  EXPECT_EQ(bmp[10], 14 + 124);
  EXPECT_EQ(forms::DibOfBmpFile(bmp), dib);
  // An older header with its colour table: the block starts at the header.
  Bytes paletted(14 + 40 + 8 + 4, 0);
  paletted[0] = 'B';
  paletted[1] = 'M';
  Put(paletted, 10, 14 + 40 + 8);
  Put(paletted, 14, 40);
  Put(paletted, 18, 1);
  Put(paletted, 22, 1);
  // Offset 28 is the bit count, 14 bytes into the header. The colour count stays 0, so the table
  // is 2 * 4 = 8 bytes and the pixels must start at 14 + 40 + 8 = 62.
  paletted[28] = 1;  // one bit a pixel: two palette entries
  EXPECT_EQ(forms::DibOfBmpFile(paletted), Bytes(paletted.begin() + 14, paletted.end()));
  // Pixels away from the table, or an unknown header, are refused.
  Bytes gap = paletted;
  Put(gap, 10, 14 + 40 + 8 + 2);
  EXPECT_TRUE(forms::DibOfBmpFile(gap).empty());
  Bytes odd = bmp;
  // Offset 14 holds the header's own size, and 64 is not among the accepted sizes.
  Put(odd, 14, 64);
  EXPECT_TRUE(forms::DibOfBmpFile(odd).empty());
  // 20 bytes cannot hold the file header and even the shortest bitmap header.
  EXPECT_TRUE(forms::DibOfBmpFile(Bytes(20, 'B')).empty());
  EXPECT_TRUE(forms::BmpFileOfDibV5(Bytes(50, 0)).empty());
}

TEST(ClipboardFormsTest, PngRoundTripKeepsPixelsAndRowOrder) {
  // Bottom-up: stored row 0 is the picture's last row.
  const Bytes dib = Dib(2, 2, 3, [](int x, int y) { return y == 0 ? 0xFF0000FFu : (x == 0 ? 0x80FF0000u : 0xFF00FF00u); });
  const Bytes png = forms::PngOfDibV5(dib);
  ASSERT_GT(png.size(), 24u);
  const Bytes wrapped = forms::DibV5OfPng(png);
  // The wrapper adds 124 header bytes and 12 for the masks, then carries the PNG unchanged, as the
  // memcmp below confirms.
  ASSERT_EQ(wrapped.size(), 136 + png.size());
  EXPECT_EQ(wrapped[16], 5);
  EXPECT_EQ(wrapped[4], 2);
  EXPECT_EQ(wrapped[8], 2);
  EXPECT_EQ(std::memcmp(wrapped.data() + 136, png.data(), png.size()), 0);
  EXPECT_TRUE(forms::DibV5OfPng({1, 2, 3}).empty());

  // Decode the PNG and look at the top-left pixel: the stored row 1.
  struct Stream final : plat::CodecStream {
    Bytes data;
    size_t at = 0;
    plat::StreamResult QueryInterface(const plat::CodecGuid&, void** o) override {
      *o = nullptr;
      return plat::kStreamNoInterface;
    }
    // The stream lives on the test's stack, so the counts are constant and nothing is ever
    // deleted.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    plat::StreamResult Read(void* b, uint32_t n, uint32_t* c) override {
      // At the end of the data this reads 0 bytes and still reports success; the end shows only in
      // the count.
      const size_t k = std::min<size_t>(n, data.size() - at);
      std::memcpy(b, data.data() + at, k);
      at += k;
      if (c) *c = static_cast<uint32_t>(k);
      return plat::kStreamOk;
    }
    // The stream serves decoding only, so writing and resizing are refused.
    plat::StreamResult Write(const void*, uint32_t, uint32_t*) override { return plat::kStreamNotImplemented; }
    plat::StreamResult Seek(int64_t o, uint32_t origin, uint64_t* r) override {
      const int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(at) : static_cast<int64_t>(data.size());
      at = static_cast<size_t>(base + o);
      if (r) *r = at;
      return plat::kStreamOk;
    }
    plat::StreamResult SetSize(uint64_t) override { return plat::kStreamNotImplemented; }
    plat::StreamResult CopyTo(plat::CodecStream*, uint64_t, uint64_t*, uint64_t*) override {
      return plat::kStreamNotImplemented;
    }
    plat::StreamResult Commit(uint32_t) override { return plat::kStreamOk; }
    plat::StreamResult Revert() override { return plat::kStreamNotImplemented; }
    plat::StreamResult LockRegion(uint64_t, uint64_t, uint32_t) override { return plat::kStreamNotImplemented; }
    plat::StreamResult UnlockRegion(uint64_t, uint64_t, uint32_t) override { return plat::kStreamNotImplemented; }
    plat::StreamResult Stat(plat::StreamStatistics* s, uint32_t) override {
      *s = plat::StreamStatistics{};
      s->size = data.size();
      return plat::kStreamOk;
    }
    plat::StreamResult Clone(plat::CodecStream** o) override {
      *o = nullptr;
      return plat::kStreamNotImplemented;
    }
  } stream;
  stream.data = png;
  plat::CodecBitmap* bitmap = nullptr;
  ASSERT_EQ(plat::LoadCodecImage(&stream, &bitmap), plat::CodecStatus::kOk);
  plat::LockedBits bits;
  // Asking for 32-bit ARGB makes the comparison independent of the format the decoder chose.
  ASSERT_EQ(plat::LockCodecBitmap(bitmap, {0, 0, 2, 2}, plat::kLockRead, plat::kPixelFormat32bppARGB, &bits),
            plat::CodecStatus::kOk);
  const uint32_t* rows = static_cast<const uint32_t*>(bits.scan0);
  // The alpha of 0x80 comes back with red still at 0xFF, so colours are not multiplied by alpha on
  // the way.
  EXPECT_EQ(rows[0], 0x80FF0000u);
  EXPECT_EQ(rows[1], 0xFF00FF00u);
  // The second row is reached through the stride, which is in bytes, because rows need not lie
  // directly after each other.
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(bits.scan0) + bits.stride), 0xFF0000FFu);
  // The lock is released before the bitmap it belongs to is disposed.
  plat::UnlockCodecBitmap(bitmap, &bits);
  plat::DisposeCodecBitmap(bitmap);
}

TEST(ClipboardFormsTest, PngRefusesBitmapsItCannotRead) {
  auto any = [](int, int) { return 0u; };
  EXPECT_TRUE(forms::PngOfDibV5(Dib(0, 1, 3, any)).empty());
  Bytes short_pixels = Dib(4, 4, 3, any);
  // A 4 x 4 picture needs 64 pixel bytes and only 10 remain.
  short_pixels.resize(124 + 10);
  EXPECT_TRUE(forms::PngOfDibV5(short_pixels).empty());
  // A header claiming a picture far larger than the block: sizes are checked in 64 bits.
  Bytes huge = Dib(1, 1, 3, any);
  // 0x10000 is the largest side still allowed, so the size comparison must do the refusing. In 32
  // bits, 65536 * 65536 * 4 would wrap to 0 and appear to fit.
  Put(huge, 4, 0x10000);
  Put(huge, 8, 0x10000);
  EXPECT_TRUE(forms::PngOfDibV5(huge).empty());
  // Size and depth are valid here, so compression 5 alone causes the refusal.
  Bytes png_compressed = Dib(1, 1, 5, any);
  EXPECT_TRUE(forms::PngOfDibV5(png_compressed).empty());
}

}  // namespace
