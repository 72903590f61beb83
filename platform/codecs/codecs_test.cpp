/*
 * Tests the codec interface from the outside: pictures are encoded into and decoded from byte
 * vectors, and pixels and status codes are compared with expected values. A reference-counting
 * stream over a vector takes the place of a file, and small helpers encode a picture with
 * predictable colours, assemble BMP files field by field, and load a file and copy out its pixels.
 * The tests cover the codec tables, access to rows of a decoded picture, bitmaps in memory and
 * their saving, and sound and broken BMP files. A loaded bitmap holds a reference to its stream,
 * so it must be disposed of before the stream goes away.
 */
#include "platform/codecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A byte stream in memory, counting its references.
class MemoryStream final : public plat::CodecStream {
 public:
  explicit MemoryStream(Bytes bytes = {}) : data(std::move(bytes)) {}

  plat::StreamResult QueryInterface(const plat::CodecGuid&, void** out) override {
    *out = nullptr;
    return plat::kStreamNoInterface;
  }
  // The count is only recorded. Release never deletes, because the streams live on the stack of a
  // test, which reads the count to see who still holds on.
  uint32_t AddRef() override { return static_cast<uint32_t>(++references); }
  uint32_t Release() override { return static_cast<uint32_t>(--references); }
  plat::StreamResult Read(void* buffer, uint32_t n, uint32_t* count) override {
    // A seek may leave the position past the end; the subtraction would then wrap around, so
    // nothing is left instead.
    const size_t left = position < data.size() ? data.size() - position : 0;
    const size_t k = std::min<size_t>(n, left);
    if (k > 0) std::memcpy(buffer, data.data() + position, k);
    position += k;
    // A read at the end still succeeds; the caller learns of the end from a count below n. With 10
    // bytes and position 8, a read of 4 gives 2.
    if (count != nullptr) *count = static_cast<uint32_t>(k);
    return plat::kStreamOk;
  }
  plat::StreamResult Write(const void* bytes, uint32_t n, uint32_t* count) override {
    // Grows the data only when the write passes its end. Overwriting 3 bytes at position 4 of 10
    // keeps the last 3, so an encoder can go back and fill in a header. After a seek past the end,
    // the gap is filled with zeros.
    if (position + n > data.size()) data.resize(position + n);
    std::memcpy(data.data() + position, bytes, n);
    position += n;
    if (count != nullptr) *count = n;
    return plat::kStreamOk;
  }
  plat::StreamResult Seek(int64_t offset, uint32_t origin, uint64_t* reached) override {
    // An origin that is neither the start nor the current position counts from the end.
    const int64_t base = origin == plat::kStreamSeekSet ? 0
                         : origin == plat::kStreamSeekCurrent ? static_cast<int64_t>(position)
                                                              : static_cast<int64_t>(data.size());
    // A target before the start is refused and leaves the position alone; one past the end is
    // allowed.
    if (base + offset < 0) return plat::kStreamInvalidFunction;
    position = static_cast<size_t>(base + offset);
    if (reached != nullptr) *reached = position;
    return plat::kStreamOk;
  }
  plat::StreamResult SetSize(uint64_t size) override {
    data.resize(size);
    return plat::kStreamOk;
  }
  plat::StreamResult CopyTo(plat::CodecStream*, uint64_t, uint64_t*, uint64_t*) override {
    return plat::kStreamNotImplemented;
  }
  plat::StreamResult Commit(uint32_t) override { return plat::kStreamNotImplemented; }
  plat::StreamResult Revert() override { return plat::kStreamNotImplemented; }
  plat::StreamResult LockRegion(uint64_t, uint64_t, uint32_t) override { return plat::kStreamNotImplemented; }
  plat::StreamResult UnlockRegion(uint64_t, uint64_t, uint32_t) override { return plat::kStreamNotImplemented; }
  plat::StreamResult Stat(plat::StreamStatistics*, uint32_t) override { return plat::kStreamNotImplemented; }
  plat::StreamResult Clone(plat::CodecStream**) override { return plat::kStreamNotImplemented; }

  Bytes data;
  size_t position = 0;
  // Starts at 1 for the test's own hold, so 2 means that one other holder exists.
  int references = 1;
};

// Disposes of the bitmap when the scope ends, also when an ASSERT returns early. Declare it after
// the stream the bitmap reads from: locals are destroyed in reverse order, so the bitmap then
// releases a stream that still exists.
struct Disposer {
  plat::CodecBitmap* bitmap = nullptr;
  ~Disposer() { plat::DisposeCodecBitmap(bitmap); }
};

// Finds an encoder by its description, such as u"PNG". An unknown name marks the test as failed
// but still returns the first entry, since a reference has to refer to something.
const plat::ImageCodecInfo& Encoder(const char16_t* description) {
  int32_t count = 0;
  const plat::ImageCodecInfo* encoders = plat::ImageEncoders(count);
  for (int32_t i = 0; i < count; ++i)
    if (std::u16string(encoders[i].formatDescription) == description) return encoders[i];
  ADD_FAILURE() << "no encoder";
  return encoders[0];
}

// A 32-bit bitmap in memory with a distinct colour at every pixel, encoded.
Bytes EncodeSample(const char16_t* format, int32_t width, int32_t height, std::vector<uint32_t>* pixels = nullptr) {
  std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
  // Pixel i has red 3*i, green 5*i and blue 7*i. In the 7 by 5 sample the last one, i = 34, gives
  // 102, 170 and 238, so no channel carries into the next and alpha stays 0xFF. Its 35 colours
  // also fit into a GIF palette without loss.
  for (int32_t i = 0; i < width * height; ++i) argb[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030507);
  Disposer bitmap;
  // The bitmap is laid over argb and not given pixels of its own, so argb must stay in place until
  // the save is done.
  EXPECT_EQ(plat::CreateCodecBitmapOver(width, height, width * 4, plat::kPixelFormat32bppARGB, argb.data(),
                                        &bitmap.bitmap),
            plat::CodecStatus::kOk);
  MemoryStream stream;
  EXPECT_EQ(plat::SaveCodecBitmap(bitmap.bitmap, &stream, Encoder(format).classId, nullptr, 0), plat::CodecStatus::kOk);
  if (pixels != nullptr) *pixels = argb;
  return stream.data;
}

// A BMP: file header, an info header of 40 bytes with the given fields, then
// the palette (B, G, R, 0 each) and the pixel bytes.
Bytes Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const std::vector<uint32_t>& palette,
          const Bytes& pixels, const std::vector<uint32_t>& masks = {}) {
  // 14 bytes of file header and 40 of info header, all zero until filled in below.
  Bytes bytes(54, 0);
  // Addresses the bytes by offset on every call, so it still works after the inserts have moved
  // the vector's storage. The values go out in the machine's byte order, which must be
  // little-endian to suit BMP.
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  // A negative height marks rows stored from the top down; the cast keeps its bit pattern, so -2
  // is stored as 0xFFFFFFFE.
  put32(22, static_cast<uint32_t>(height));
  bytes[26] = 1;
  bytes[28] = static_cast<uint8_t>(bits);
  put32(30, compression);
  put32(46, static_cast<uint32_t>(palette.size()));
  // Masks come directly after the info header and before the palette, where bit fields are looked
  // for with a header of 40 bytes.
  for (uint32_t mask : masks) bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&mask), reinterpret_cast<uint8_t*>(&mask) + 4);
  for (uint32_t colour : palette) {
    // Drops the alpha of the test colours, because the fourth byte of a palette entry is reserved.
    // Red, 0xFFFF0000, becomes the bytes 00 00 FF 00.
    const uint32_t entry = colour & 0xFFFFFF;
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&entry), reinterpret_cast<const uint8_t*>(&entry) + 4);
  }
  // The pixel offset can be written only now, between the palette and the pixels. With two palette
  // entries and no masks it is 54 + 8 = 62. The file size at offset 2 likewise waits for the last
  // byte.
  put32(10, static_cast<uint32_t>(bytes.size()));
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  put32(2, static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// Loads a file, checks its size and copies the whole picture as 32-bit ARGB. It returns the first
// status that is not kOk, whether from loading or from locking, so a caller can't tell the two
// steps apart. The expected height is positive even for a top-down file.
plat::CodecStatus DecodeAll(const Bytes& file, int32_t width, int32_t height, std::vector<uint32_t>& pixels) {
  MemoryStream stream(file);
  Disposer bitmap;
  const plat::CodecStatus loaded = plat::LoadCodecImage(&stream, &bitmap.bitmap);
  if (loaded != plat::CodecStatus::kOk) return loaded;
  int32_t w = 0, h = 0;
  plat::GetCodecImageSize(bitmap.bitmap, &w, &h);
  // Checked before the lock, because the copy below trusts width and height for the number of
  // pixels.
  if (w != width || h != height) return plat::CodecStatus::kGenericError;
  plat::LockedBits locked;
  const plat::CodecStatus status =
      plat::LockCodecBitmap(bitmap.bitmap, {0, 0, width, height}, plat::kLockRead, plat::kPixelFormat32bppARGB, &locked);
  if (status != plat::CodecStatus::kOk) return status;
  // Copies before the unlock, while scan0 is valid, and treats the rows as lying directly after
  // one another: a stride of width * 4.
  pixels.assign(static_cast<const uint32_t*>(locked.scan0), static_cast<const uint32_t*>(locked.scan0) + width * height);
  return plat::UnlockCodecBitmap(bitmap.bitmap, &locked);
}

}  // namespace

TEST(ImageCodecRegistry, SixCodecsInAFixedOrder) {
  const char16_t* const formats[] = {u"BMP", u"JPEG", u"GIF", u"TIFF", u"PNG", u"JP2"};
  const plat::CodecGuid ids[] = {plat::kImageFormatBmp,  plat::kImageFormatJpeg, plat::kImageFormatGif,
                                 plat::kImageFormatTiff, plat::kImageFormatPng,  plat::kImageFormatJp2};
  int32_t decoder_count = 0;
  int32_t encoder_count = 0;
  const plat::ImageCodecInfo* decoders = plat::ImageDecoders(decoder_count);
  const plat::ImageCodecInfo* encoders = plat::ImageEncoders(encoder_count);
  // Fatal on purpose: the loop below indexes both tables up to 5.
  ASSERT_EQ(decoder_count, 6);
  ASSERT_EQ(encoder_count, 6);
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::u16string(decoders[i].formatDescription), formats[i]);
    EXPECT_EQ(std::u16string(encoders[i].formatDescription), formats[i]);
    EXPECT_EQ(decoders[i].formatId, ids[i]);
    // One class id names both directions of a codec, so the two tables have to agree entry by
    // entry.
    EXPECT_EQ(decoders[i].classId, encoders[i].classId);
    EXPECT_EQ(decoders[i].flags, plat::kCodecDecoder | plat::kCodecSupportsBitmap);
    EXPECT_EQ(encoders[i].flags, plat::kCodecEncoder | plat::kCodecSupportsBitmap);
    // What each encoder writes, its decoder recognises as its format.
    MemoryStream stream(EncodeSample(formats[i], 5, 3));
    Disposer bitmap;
    // Nothing tells the loader which format to expect; it has to find out from the bytes.
    ASSERT_EQ(plat::LoadCodecImage(&stream, &bitmap.bitmap), plat::CodecStatus::kOk);
    plat::CodecGuid format;
    ASSERT_EQ(plat::GetCodecImageFormat(bitmap.bitmap, &format), plat::CodecStatus::kOk);
    EXPECT_EQ(format, ids[i]);
  }
}

TEST(ImageCodecRegistry, RowsOfADecodedPictureLockInAnyOrder) {
  std::vector<uint32_t> pixels;
  MemoryStream stream(EncodeSample(u"PNG", 7, 5, &pixels));
  Disposer bitmap;
  ASSERT_EQ(plat::LoadCodecImage(&stream, &bitmap.bitmap), plat::CodecStatus::kOk);
  EXPECT_EQ(stream.references, 2);  // held while the bitmap lives
  // Rows after, before (the decoder starts again) and a part of a row.
  const plat::BitmapRect rects[] = {{0, 3, 7, 1}, {0, 1, 7, 2}, {2, 4, 3, 1}, {0, 0, 7, 5}};
  for (const plat::BitmapRect& rect : rects) {
    plat::LockedBits locked;
    ASSERT_EQ(plat::LockCodecBitmap(bitmap.bitmap, rect, plat::kLockRead, plat::kPixelFormat32bppARGB, &locked),
              plat::CodecStatus::kOk);
    EXPECT_EQ(locked.stride, rect.width * 4);
    for (int32_t y = 0; y < rect.height; ++y)
      for (int32_t x = 0; x < rect.width; ++x) {
        // The locked block starts at the rectangle's corner, while pixels holds the whole picture
        // of 7 columns. For {2, 4, 3, 1} the first value is compared with pixel 4 * 7 + 2 = 30,
        // which is 0xFF5A96D2.
        const uint32_t got = static_cast<const uint32_t*>(locked.scan0)[y * rect.width + x];
        EXPECT_EQ(got, pixels[(rect.y + y) * 7 + rect.x + x]) << rect.x + x << "," << rect.y + y;
      }
    ASSERT_EQ(plat::UnlockCodecBitmap(bitmap.bitmap, &locked), plat::CodecStatus::kOk);
  }
  // 16-bit grey: the average of the three colours, in 16 bits.
  plat::LockedBits locked;
  ASSERT_EQ(plat::LockCodecBitmap(bitmap.bitmap, {0, 2, 7, 1}, plat::kLockRead, plat::kPixelFormat16bppGrayScale,
                                  &locked),
            plat::CodecStatus::kOk);
  for (int32_t x = 0; x < 7; ++x) {
    // Row 2 starts at pixel 2 * 7 = 14. That pixel is 42, 70, 98, whose average of 70 becomes 70 *
    // 257 = 17990; the factor 257 stretches 255 to 65535. The sums here are multiples of 15, so
    // the division by 3 leaves no remainder.
    const uint32_t p = pixels[14 + x];
    EXPECT_EQ(static_cast<const uint16_t*>(locked.scan0)[x],
              (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) * 257 / 3);
  }
  // One lock at a time; reading only; no indexed view; inside the picture.
  EXPECT_EQ(plat::LockCodecBitmap(bitmap.bitmap, {0, 0, 7, 1}, plat::kLockRead, plat::kPixelFormat32bppARGB, &locked),
            plat::CodecStatus::kWrongState);
  // Ends the grey lock, which was still held for the check above. A second unlock finds nothing
  // locked.
  ASSERT_EQ(plat::UnlockCodecBitmap(bitmap.bitmap, &locked), plat::CodecStatus::kOk);
  EXPECT_EQ(plat::UnlockCodecBitmap(bitmap.bitmap, &locked), plat::CodecStatus::kWrongState);
  EXPECT_EQ(plat::LockCodecBitmap(bitmap.bitmap, {0, 0, 7, 1}, plat::kLockWrite, plat::kPixelFormat32bppARGB, &locked),
            plat::CodecStatus::kNotSupported);
  EXPECT_EQ(plat::LockCodecBitmap(bitmap.bitmap, {0, 0, 7, 1}, plat::kLockRead, plat::kPixelFormat8bppIndexed, &locked),
            plat::CodecStatus::kNotSupported);
  // In turn: a row below the last one, a right edge at column 8 of 7, no width, and a negative
  // left edge. No lock is held here, so the refusal is due to the rectangle alone.
  for (const plat::BitmapRect& outside : {plat::BitmapRect{0, 5, 7, 1}, plat::BitmapRect{1, 0, 7, 1},
                                          plat::BitmapRect{0, 0, 0, 1}, plat::BitmapRect{-1, 0, 2, 1}}) {
    EXPECT_EQ(plat::LockCodecBitmap(bitmap.bitmap, outside, plat::kLockRead, plat::kPixelFormat32bppARGB, &locked),
              plat::CodecStatus::kInvalidParameter);
  }
  // A decoded picture is not saved again.
  EXPECT_EQ(plat::SaveCodecBitmap(bitmap.bitmap, &stream, Encoder(u"PNG").classId, nullptr, 0),
            plat::CodecStatus::kWrongState);
  plat::DisposeCodecBitmap(bitmap.bitmap);
  // Cleared so that the destructor doesn't dispose of the same bitmap a second time.
  bitmap.bitmap = nullptr;
  EXPECT_EQ(stream.references, 1);
}

TEST(ImageCodecRegistry, BitmapsInMemory) {
  Disposer grey;
  ASSERT_EQ(plat::CreateCodecBitmap(3, 2, plat::kPixelFormat16bppGrayScale, &grey.bitmap), plat::CodecStatus::kOk);
  plat::LockedBits locked;
  ASSERT_EQ(plat::LockCodecBitmap(grey.bitmap, {1, 1, 2, 1}, plat::kLockWrite, plat::kPixelFormat16bppGrayScale,
                                  &locked),
            plat::CodecStatus::kOk);
  // A bitmap in memory is locked in place, so the stride is that of its full row, 3 pixels of 2
  // bytes, and not the 4 bytes of the rectangle. A decoded picture, in the test above, gives rows
  // as wide as the rectangle.
  EXPECT_EQ(locked.stride, 6);
  EXPECT_EQ(static_cast<const uint16_t*>(locked.scan0)[0], 0);  // cleared
  ASSERT_EQ(plat::UnlockCodecBitmap(grey.bitmap, &locked), plat::CodecStatus::kOk);
  // In its own format only.
  EXPECT_EQ(plat::LockCodecBitmap(grey.bitmap, {0, 0, 3, 1}, plat::kLockRead, plat::kPixelFormat32bppARGB, &locked),
            plat::CodecStatus::kNotSupported);

  uint32_t pixels[4] = {};
  plat::CodecBitmap* over = nullptr;
  EXPECT_EQ(plat::CreateCodecBitmapOver(2, 2, 4, plat::kPixelFormat32bppARGB, pixels, &over),
            plat::CodecStatus::kInvalidParameter);  // a row needs 8 bytes
  EXPECT_EQ(over, nullptr);
  EXPECT_EQ(plat::CreateCodecBitmap(0, 2, plat::kPixelFormat32bppARGB, &over), plat::CodecStatus::kInvalidParameter);
  EXPECT_EQ(plat::CreateCodecBitmap(2, 2, static_cast<plat::PixelFormat>(0x21808), &over),
            plat::CodecStatus::kInvalidParameter);

  // Saving: a known encoder, long values of known settings.
  MemoryStream stream;
  const plat::CodecGuid nobody = plat::MakeCodecGuid(1, 2, 3, 4);
  EXPECT_EQ(plat::SaveCodecBitmap(grey.bitmap, &stream, nobody, nullptr, 0), plat::CodecStatus::kUnknownEncoder);
  // One parameter is changed field by field through the checks that follow, so their order
  // matters: first a wrong value type, then a good type with an unknown category, and at last a
  // valid setting.
  plat::EncoderParameter parameter;
  parameter.category = plat::kEncoderQuality;
  parameter.valueType = 3;
  parameter.value = 50;
  EXPECT_EQ(plat::SaveCodecBitmap(grey.bitmap, &stream, Encoder(u"JPEG").classId, &parameter, 1),
            plat::CodecStatus::kInvalidParameter);
  parameter.valueType = plat::kEncoderValueLong;
  parameter.category = nobody;
  EXPECT_EQ(plat::SaveCodecBitmap(grey.bitmap, &stream, Encoder(u"JPEG").classId, &parameter, 1),
            plat::CodecStatus::kNotSupported);
  // The refused saves must leave the stream untouched; the PNG below also relies on starting at
  // its first byte.
  EXPECT_TRUE(stream.data.empty());
  // Colour depth 8 writes a 16-bit grey bitmap with 8-bit samples.
  parameter.category = plat::kEncoderColorDepth;
  parameter.value = 8;
  ASSERT_EQ(plat::SaveCodecBitmap(grey.bitmap, &stream, Encoder(u"PNG").classId, &parameter, 1), plat::CodecStatus::kOk);
  // A PNG has 8 bytes of signature, 8 of chunk length and type, then width and height of 4 bytes
  // each. That puts the bit depth at offset 24 and the colour type at 25.
  ASSERT_GT(stream.data.size(), 25u);
  EXPECT_EQ(stream.data[24], 8);  // the header's bit depth
  EXPECT_EQ(stream.data[25], 0);  // grey
}

TEST(ImageCodecRegistry, BmpVariants) {
  const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
  struct Case {
    const char* what;
    Bytes file;
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;  // top row first
  };
  std::vector<Case> cases;
  // 1 bit, bottom-up, rows padded to 4 bytes.
  cases.push_back({"1 bit", Bmp(3, 2, 1, 0, {red, blue}, {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}), 3, 2,
                   {red, blue, red, blue, red, blue}});
  // 4 bits, top-down.
  cases.push_back({"4 bits top-down", Bmp(3, -2, 4, 0, {red, green, blue}, {0x01, 0x20, 0, 0, 0x22, 0x10, 0, 0}), 3,
                   2, {red, green, blue, blue, blue, green}});
  // 16 bits 5-6-5 through bit fields (after the info header).
  cases.push_back({"565", Bmp(2, 1, 16, 3, {}, {0x00, 0xF8, 0x1F, 0x00}, {0xF800, 0x07E0, 0x001F}), 2, 1, {red, blue}});
  // 32 bits without masks: the fourth byte means nothing, the pixels are opaque.
  cases.push_back({"32 plain", Bmp(1, 1, 32, 0, {}, {0x10, 0x20, 0x30, 0x00}), 1, 1, {0xFF302010}});
  // 32 bits with an alpha mask.
  cases.push_back({"32 alpha", Bmp(1, 1, 32, 6, {}, {0x10, 0x20, 0x30, 0x40}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
                   1, 1, {0x40302010}});
  // RLE8 from the bottom row up: runs, end of line, a literal run of 3
  // (padded to 16 bits), a move, end of bitmap. What the data skips keeps
  // entry 0.
  cases.push_back({"rle8",
                   Bmp(4, 3, 8, 1, {red, green, blue},
                       {2, 1, 1, 2, 0, 0, 0, 3, 0, 2, 0, 0, 0, 0, 0, 2, 1, 0, 1, 2, 0, 1}),
                   4, 3, {red, blue, red, red, red, blue, red, red, green, green, blue, red}});
  // RLE4: runs alternate their two nibbles; a run past the row's end is cut.
  cases.push_back({"rle4", Bmp(3, 1, 4, 2, {red, green, blue}, {5, 0x12, 0, 1}), 3, 1, {green, blue, green}});
  for (const Case& c : cases) {
    std::vector<uint32_t> pixels;
    ASSERT_EQ(DecodeAll(c.file, c.width, c.height, pixels), plat::CodecStatus::kOk) << c.what;
    EXPECT_EQ(pixels, c.pixels) << c.what;
  }

  // Broken: run-length data that ends early; no masks; a depth that does not
  // exist; pixels that are not all there.
  const Bytes broken[] = {
      Bmp(4, 3, 8, 1, {red}, {2, 0, 0, 0}),
      Bmp(2, 1, 16, 3, {}, {0, 0, 0, 0}),
      Bmp(2, 1, 7, 0, {}, {0, 0, 0, 0}),
      Bmp(2, 2, 24, 0, {}, {0, 0, 0, 0, 0, 0, 0, 0}),
  };
  // The run-length file has another status than the rest, so the two kinds of failure stay
  // distinct.
  const plat::CodecStatus wanted[] = {plat::CodecStatus::kDecodeFailed, plat::CodecStatus::kUnknownImageFormat,
                                      plat::CodecStatus::kUnknownImageFormat, plat::CodecStatus::kUnknownImageFormat};
  for (size_t i = 0; i < std::size(broken); ++i) {
    std::vector<uint32_t> pixels;
    const Bytes& file = broken[i];
    // Reads the size back from the low bytes of the header fields, which is enough because these
    // pictures measure less than 256 either way.
    const int32_t height = static_cast<int32_t>(file[22]);
    EXPECT_EQ(DecodeAll(file, static_cast<int32_t>(file[18]), height, pixels), wanted[i]) << i;
  }

  // Two bytes of run-length data fill at most 255 pixels or the rest of a row:
  // a picture its data cannot fill so is refused at its header. Moves and an
  // end of bitmap stand for no more; a picture of up to a million pixels is
  // read whatever its data.
  Bytes moves;
  for (int i = 0; i < 100; ++i) moves.insert(moves.end(), {0, 2, 255, 255});
  moves.insert(moves.end(), {0, 1});
  // 402 bytes of data make 201 pairs. Even if each filled a whole row of 4000, that would be
  // 804,000 pixels out of 120 million.
  MemoryStream huge(Bmp(4000, 30000, 8, 1, {red}, moves));
  Disposer refused;
  EXPECT_EQ(plat::LoadCodecImage(&huge, &refused.bitmap), plat::CodecStatus::kUnknownImageFormat);
  Bytes rows;
  for (int i = 0; i < 3000; ++i) rows.insert(rows.end(), {0, 0});  // an end of line per row
  rows.insert(rows.end(), {0, 1});
  // 3000 ends of line, each good for the rest of a row of 4000, account for all 12 million pixels,
  // so this one passes.
  MemoryStream blank_rows(Bmp(4000, 3000, 8, 1, {red}, rows));
  Disposer read;
  EXPECT_EQ(plat::LoadCodecImage(&blank_rows, &read.bitmap), plat::CodecStatus::kOk);
  std::vector<uint32_t> pixels;
  // Exactly a million pixels with no more than an end of bitmap: it is within the limit and
  // decodes.
  EXPECT_EQ(DecodeAll(Bmp(1000, 1000, 8, 1, {red}, {0, 1}), 1000, 1000, pixels), plat::CodecStatus::kOk);
}
