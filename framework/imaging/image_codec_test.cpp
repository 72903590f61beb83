/*
 * Checks the codec entry points end to end against fixture pictures and against images painted in
 * memory. A test fills a memory stream with bytes, or lets an encoder fill it, puts the position
 * at the picture's first byte, then decodes or detects and compares pixels, result codes or stream
 * position. The codec type lists are shared program state: the test class builds them before a
 * test body and clears them after it, and both detection and the lookup of a writable type depend
 * on them. Expected pixels come from companion files stored beside the fixtures, so a decoder is
 * not judged by its own output.
 */
#include "framework/imaging/image_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A missing file is reported as a failure but the test goes on with an empty vector, because a
// helper that returns a value cannot use the ASSERT macros. Callers that index the result check
// its size first or rely on the fixture being there.
Bytes ReadFixture(const std::string& name) {
  std::ifstream file(std::string(TINTORA_TESTDATA_DIR) + "/codecs/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// An owned memory stream holding the bytes, positioned at `position`.
void Fill(vCMemFile& stream, const Bytes& bytes, int64_t position = 0) {
  // An empty vector may give a null data pointer, so nothing is written and the stream stays at
  // length 0.
  if (!bytes.empty()) {
    // A failing ASSERT leaves only this helper, not the calling test, which then carries on with a
    // stream that is not filled.
    ASSERT_EQ(stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size())), kResultSuccess);
  }
  ASSERT_EQ(stream.Seek(position), kResultSuccess);
}

// Copies the whole stream from its first byte, wherever the position stands. A stream that has no
// block yet gives an empty vector.
Bytes Contents(vCMemFile& stream) {
  const uint8_t* data = stream.OwnedBlockData();
  return data == nullptr ? Bytes() : Bytes(data, data + stream.GetLength());
}

// When the name is not found the failure is recorded and a default entry is returned, so the
// encode that follows is likely to fail as well.
FileTypeEntry Writable(const char16_t* name) {
  FileTypeEntry entry;
  EXPECT_EQ(FindWritableTypeByName(name, entry), kResultSuccess);
  return entry;
}

// Steps by the image's own row size, so padded rows are read correctly. It takes four bytes per
// pixel and checks no bounds: use it only on 32-bit images with coordinates inside the picture.
CPixel PixelAt(const CImageBase& image, int32_t x, int32_t y) {
  CPixel pixel;
  std::memcpy(&pixel, image.GetPixels() + static_cast<size_t>(y) * image.GetRowBytes() + 4 * x, 4);
  return pixel;
}

// The reference pixels (R, G, B, A bytes) as CPixel values.
std::vector<CPixel> Reference(const std::string& name) {
  // The suffix is added to the full file name, so "rgba.png" is compared with "rgba.png.rgba".
  const Bytes rgba = ReadFixture(name + ".rgba");
  std::vector<CPixel> pixels(rgba.size() / 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Each byte is widened to CPixel before the shift; a plain byte would become a signed int, and
    // an alpha of 255 shifted by 24 would not fit in it. The bytes 10, 20, 30, FF (hexadecimal)
    // become 0xFF102030.
    pixels[i] = (CPixel{rgba[4 * i + 3]} << 24) | (CPixel{rgba[4 * i]} << 16) | (CPixel{rgba[4 * i + 1]} << 8) |
                rgba[4 * i + 2];
  }
  return pixels;
}

// Shift 0 gives blue, 8 green, 16 red and 24 alpha. The result is signed so that two channels can
// be subtracted.
int Channel(CPixel pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// Largest channel difference; the colour of a pixel transparent in both
// carries no meaning and is not compared.
int Difference(CPixel a, CPixel b) {
  int most = std::abs(Channel(a, 24) - Channel(b, 24));
  // Only pixels transparent on both sides skip the colour comparison. If one side has alpha 0 and
  // the other 255, the difference is already 255 from the line above.
  if (Channel(a, 24) == 0 && Channel(b, 24) == 0) return most;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
  return most;
}

// The expected pixels are packed row after row without padding and must number at least width
// times height; a shorter vector would be read past its end. An image without rows or columns
// gives 0.
int MostDifference(const CImageBase& image, const std::vector<CPixel>& expected) {
  int most = 0;
  for (int32_t y = 0; y < image.GetHeight(); ++y)
    for (int32_t x = 0; x < image.GetWidth(); ++x)
      most = std::max(most, Difference(PixelAt(image, x, y), expected[static_cast<size_t>(y) * image.GetWidth() + x]));
  return most;
}

// A 32-bit picture with every kind of pixel: colour ramps, an alpha ramp and a
// transparent corner; blue changes sharply from pixel to pixel unless smooth.
void PaintSample(CImage& image, int32_t width, int32_t height, bool alpha, bool smooth = false) {
  // The resize comes before the navigator is made, since the navigator works on the pixels the
  // image has at that time.
  ASSERT_EQ(image.Resize(width, height), kResultSuccess);
  CImNav navigator(&image);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Alpha climbs from 64 in the first column to 255 in the last: at width 19, column 9 gets 64
      // + 191 * 9 / 18 = 159. The max with 1 keeps a picture one pixel wide from dividing by zero.
      uint32_t a = alpha ? static_cast<uint32_t>(64 + 191 * x / std::max(1, width - 1)) : 255;
      // The corner keeps the colours worked out below although its alpha is 0, which is why
      // comparisons must ignore colour there.
      if (alpha && x < 2 && y < 2) a = 0;
      const uint32_t r = static_cast<uint32_t>(255 * x / std::max(1, width - 1));
      const uint32_t g = static_cast<uint32_t>(255 * y / std::max(1, height - 1));
      // The sharp variant wraps at 256: in row 0, column 6 has blue 222 and column 7 has 259 &
      // 0xFF = 3. Lossy codecs smear such jumps, so their tests ask for the smooth ramp, which
      // rises evenly along the diagonal.
      const uint32_t b = smooth ? static_cast<uint32_t>(255 * (x + y) / std::max(1, width + height - 2))
                                : static_cast<uint32_t>((x * 37 + y * 11) & 0xFF);
      navigator.GetRow(y)[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

class ImageCodec : public ::testing::Test {
 protected:
  // A failed build stops the test before its body runs, so no body works with missing lists.
  void SetUp() override { ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess); }
  void TearDown() override { ClearCodecTypeLists(); }
};

}  // namespace

TEST_F(ImageCodec, DecodedReferencePicturesMatchTheIndependentReader) {
  struct Case {
    const char* name;
    int tolerance;
  };
  // Lossy formats go through the same library on both sides but may be
  // upsampled or rounded differently; premultiplied alpha loses a little; the
  // other reader takes 16-bit samples to 8 bits by an approximation of the
  // rounding.
  const Case cases[] = {
      {"rgba.png", 0},        {"rgba16.png", 1},     {"gray.png", 0},       {"gray16.png", 1},
      {"interlaced.png", 0},  {"palette.png", 0},    {"photo.jpg", 2},      {"progressive.jpg", 2},
      {"gray.jpg", 2},        {"cmyk.jpg", 3},       {"transparent.gif", 0}, {"pages.tif", 0},
      {"tiled.tif", 2},       {"picture.jp2", 0},    {"rgb24.bmp", 0},      {"argb32.bmp", 0},
      {"rle8.bmp", 0},
  };
  // The size is asserted before the pixels are compared, because the comparison indexes the
  // reference by the decoded width and height.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vCMemFile stream;
    Fill(stream, ReadFixture(c.name));
    CImage image;
    ASSERT_EQ(DecodeWithGdiplus(&stream, &image, nullptr), kResultSuccess);
    ASSERT_EQ(image.GetWidth(), 8);
    ASSERT_EQ(image.GetHeight(), 6);
    EXPECT_LE(MostDifference(image, Reference(c.name)), c.tolerance);
  }
}

TEST_F(ImageCodec, DepthOfTheTargetChoosesTheConversion) {
  // 8 bits: the integer average of red, green and blue; alpha dropped.
  {
    vCMemFile stream;
    Fill(stream, ReadFixture("rgba.png"));
    CImage8 image;
    ASSERT_EQ(DecodeWithGdiplus(&stream, &image, nullptr), kResultSuccess);
    const std::vector<CPixel> expected = Reference("rgba.png");
    // The 48 pixels are the 8 x 6 picture read as one run, which needs rows of exactly 8 bytes.
    // The division drops the remainder: 200, 100 and 51 add up to 351 and give 117, while a sum of
    // 352 also gives 117.
    for (int32_t i = 0; i < 48; ++i) {
      const CPixel p = expected[i];
      EXPECT_EQ(image.GetPixels()[i], (Channel(p, 16) + Channel(p, 8) + Channel(p, 0)) / 3) << i;
    }
  }
  // 16 bits: grey levels at full precision from a 16-bit source, 8-bit levels
  // times 257, colour averaged.
  {
    vCMemFile stream;
    Fill(stream, ReadFixture("gray16.png"));
    CImage16 image;
    ASSERT_EQ(DecodeWithGdiplus(&stream, &image, nullptr), kResultSuccess);
    const Bytes expected = ReadFixture("gray16.png.gray16");
    // 48 levels of two bytes each. The size is checked first so that the comparison cannot run
    // past a short fixture.
    ASSERT_EQ(expected.size(), 96u);
    EXPECT_EQ(std::memcmp(image.GetPixels(), expected.data(), 96), 0);
  }
  {
    vCMemFile stream;
    Fill(stream, ReadFixture("gray.png"));
    CImage16 image;
    ASSERT_EQ(DecodeWithGdiplus(&stream, &image, nullptr), kResultSuccess);
    const std::vector<CPixel> expected = Reference("gray.png");
    const auto* levels = reinterpret_cast<const uint16_t*>(image.GetPixels());
    // The factor 257 maps the 8-bit range exactly onto the 16-bit one: 0 stays 0 and 255 becomes
    // 65,535.
    for (int32_t i = 0; i < 48; ++i) EXPECT_EQ(levels[i], Channel(expected[i], 0) * 257) << i;
  }
  {
    vCMemFile stream;
    Fill(stream, ReadFixture("rgba16.png"));
    CImage16 image;
    ASSERT_EQ(DecodeWithGdiplus(&stream, &image, nullptr), kResultSuccess);
    const Bytes samples = ReadFixture("rgba16.png.rgba64");
    ASSERT_EQ(samples.size(), 48u * 8);
    const auto* levels = reinterpret_cast<const uint16_t*>(image.GetPixels());
    for (int32_t i = 0; i < 48; ++i) {
      uint16_t rgb[3];
      // Six of the eight bytes of a sample are copied: red, green and blue, with alpha left out.
      // The sum is formed as int, so three times 65,535 does not overflow.
      std::memcpy(rgb, samples.data() + 8 * i, 6);
      EXPECT_EQ(levels[i], (rgb[0] + rgb[1] + rgb[2]) / 3) << i;
    }
  }
  // Depths the conversion has no rows for are refused, the image untouched.
  {
    vCMemFile stream;
    Fill(stream, ReadFixture("rgba.png"));
    CImage24 image;
    EXPECT_EQ(DecodeWithGdiplus(&stream, &image, nullptr), kResultBadParameter);
    // The image still has no pixels, which shows that the depth is refused before any resize.
    EXPECT_EQ(image.HasPixels(), 0);
    EXPECT_EQ(DecodeWithGdiplus(&stream, nullptr, nullptr), kResultBadParameter);
  }
}

TEST_F(ImageCodec, ResolutionComesFromThePictureOr72) {
  struct Case {
    const char* name;
    int32_t horizontal;
    int32_t vertical;
  };
  // The JPEG has different values in the two directions, so swapping them would be noticed.
  const Case cases[] = {{"rgba.png", 150, 150}, {"photo.jpg", 300, 200}, {"transparent.gif", 72, 72}};
  for (const Case& c : cases) {
    vCMemFile stream;
    Fill(stream, ReadFixture(c.name));
    CImage image;
    // The -1 values cannot come from a successful load, so a field that was never filled fails the
    // comparison.
    ImageResolution resolution{-1, -1};
    ASSERT_EQ(DecodeWithGdiplus(&stream, &image, &resolution), kResultSuccess) << c.name;
    EXPECT_EQ(resolution.horizontal, c.horizontal) << c.name;
    EXPECT_EQ(resolution.vertical, c.vertical) << c.name;
  }
  // Values a picture may state but that make no sense arrive as 72.
  for (int32_t stated : {20000, 10001}) {
    CImage image;
    PaintSample(image, 4, 3, false);
    // Only the horizontal value is out of range, and 10,001 is the first one beyond the limit. The
    // vertical 300 must survive, so each direction is judged separately.
    const ImageSaveOptions options = {85, stated, 300};
    vCMemFile stream;
    ASSERT_EQ(EncodeWithGdiplus(&stream, &image, Writable(u"PNG"), &options), kResultSuccess);
    stream.Rewind();
    ImageResolution resolution{};
    ASSERT_EQ(DecodeWithGdiplus(&stream, &image, &resolution), kResultSuccess);
    EXPECT_EQ(resolution.horizontal, 72) << stated;
    EXPECT_EQ(resolution.vertical, 300);
  }
}

TEST_F(ImageCodec, RecognitionNamesTheReadableTypeAndKeepsThePosition) {
  struct Case {
    const char* name;
    const char16_t* format;
  };
  const Case cases[] = {{"rgb24.bmp", u"BMP"},    {"photo.jpg", u"JPEG"},    {"transparent.gif", u"GIF"},
                        {"pages.tif", u"TIFF"},   {"rgba.png", u"PNG"},      {"picture.jp2", u"JP2"}};
  for (const Case& c : cases) {
    vCMemFile stream;
    // Five foreign bytes stand before the picture, so a detector that started at the beginning of
    // the stream would not see the signature.
    Bytes bytes(5, 0xAB);
    const Bytes picture = ReadFixture(c.name);
    bytes.insert(bytes.end(), picture.begin(), picture.end());
    Fill(stream, bytes, 5);
    const int32_t id = DetectGdiplusFormat(&stream);
    EXPECT_EQ(stream.GetPosition(), 5) << c.name;
    FileTypeEntry entry;
    ASSERT_EQ(GetFileTypeEntry(id, entry), kResultSuccess) << c.name;
    // Readable and writable types have separate id ranges, and detection must answer from the
    // readable one, which ends where the writable one begins.
    EXPECT_GE(id, kReadableImageTypeBase);
    EXPECT_LT(id, kWritableImageTypeBase);
    vCString name = entry.description;
    // Both names go through the same normalisation, so the test does not depend on how the codec
    // list spells its descriptions.
    NormaliseFormatName(name);
    vCString wanted = c.format;
    NormaliseFormatName(wanted);
    EXPECT_EQ(name, wanted) << c.name;
  }
  // Data no decoder takes: 0, position kept. A PSD's signature is not ours.
  const Bytes junk[] = {Bytes(), Bytes(3, 0), {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3},
                        {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}};
  for (const Bytes& bytes : junk) {
    vCMemFile stream;
    Fill(stream, bytes, static_cast<int64_t>(bytes.size() / 2));
    EXPECT_EQ(DetectGdiplusFormat(&stream), 0);
    EXPECT_EQ(stream.GetPosition(), static_cast<int64_t>(bytes.size() / 2));
  }
  EXPECT_EQ(DetectGdiplusFormat(nullptr), 0);
  // Without the codec lists nothing is recognised.
  ClearCodecTypeLists();
  vCMemFile stream;
  Fill(stream, ReadFixture("rgba.png"));
  EXPECT_EQ(DetectGdiplusFormat(&stream), 0);
}

TEST_F(ImageCodec, EmbeddedPictureDecodesFromTheStreamsPosition) {
  // With 100 bytes in front, offsets counted from the start of the stream would land 100 bytes too
  // early. The 50 bytes behind the picture check that trailing data does not disturb the decoder.
  Bytes file(100, 0x5A);
  const Bytes picture = ReadFixture("pages.tif");  // its offsets count from its own start
  file.insert(file.end(), picture.begin(), picture.end());
  file.insert(file.end(), 50, 0xA5);
  vCMemFile stream;
  Fill(stream, file, 100);
  CImage image;
  ASSERT_EQ(DecodeWithGdiplus(&stream, &image, nullptr), kResultSuccess);
  EXPECT_EQ(MostDifference(image, Reference("pages.tif")), 0);
}

TEST_F(ImageCodec, BrokenOrTruncatedDataFailsInsteadOfLoadingBlank) {
  // Cut short inside the pixel data: the header decodes, the rows do not.
  struct Cut {
    const char* name;
    size_t keep;  // bytes kept from the end
  };
  const Cut cuts[] = {{"rgba.png", 40}, {"photo.jpg", 60}, {"transparent.gif", 20}, {"rle8.bmp", 20},
                      {"picture.jp2", 80}, {"tiled.tif", 0}};
  for (const Cut& cut : cuts) {
    Bytes bytes = ReadFixture(cut.name);
    // The number in the table is how many bytes are dropped from the end, so 40 leaves the size
    // minus 40. A 0 selects the other rule, which leaves only the first third of the file.
    bytes.resize(cut.keep == 0 ? bytes.size() / 3 : bytes.size() - cut.keep);
    vCMemFile stream;
    Fill(stream, bytes);
    CImage image;
    const ResultCode result = DecodeWithGdiplus(&stream, &image, nullptr);
    // Both codes are accepted because it depends on the format whether the cut is noticed while
    // opening the picture or while reading its rows.
    EXPECT_TRUE(result == kResultFileReadWriteError || result == kResultInvalidFile) << cut.name << " " << result;
  }
  // Nothing, or a header cut short: no picture at all.
  for (size_t keep : {size_t{0}, size_t{8}, size_t{20}}) {
    // A PNG signature takes 8 bytes, and the width and height follow at bytes 16 and 20. Keeping
    // 20 bytes therefore leaves the width but not the height.
    Bytes bytes = ReadFixture("rgba.png");
    bytes.resize(keep);
    vCMemFile stream;
    Fill(stream, bytes);
    CImage image;
    EXPECT_EQ(DecodeWithGdiplus(&stream, &image, nullptr), kResultInvalidFile) << keep;
  }
  CImage image;
  EXPECT_EQ(DecodeWithGdiplus(nullptr, &image, nullptr), kResultInvalidFile);
}

// A JPEG's decoder reads ahead of the bits it uses: a file that lacks only
// its end marker holds its whole picture, and one whose scan stops before its
// rows do (an end marker too early) holds only some of it.
TEST_F(ImageCodec, AJpegIsBrokenWhereItsScanIsShortNotWhereItsEndMarkerIs) {
  for (const char* name : {"photo.jpg", "progressive.jpg", "gray.jpg"}) {
    Bytes bytes = ReadFixture(name);
    ASSERT_GE(bytes.size(), 2u);
    // The last two bytes must really be the end marker, FF D9; otherwise the resize below would
    // cut into the scan and test something else.
    ASSERT_EQ(0xFF, bytes[bytes.size() - 2]) << name;
    ASSERT_EQ(0xD9, bytes.back()) << name;
    bytes.resize(bytes.size() - 2);
    vCMemFile stream;
    Fill(stream, bytes);
    CImage image;
    ASSERT_EQ(kResultSuccess, DecodeWithGdiplus(&stream, &image, nullptr)) << name;
    EXPECT_LE(MostDifference(image, Reference(name)), 2) << name;
  }
  // The frame's height raised from 6 to 4000 rows: the scan and its end
  // marker stay as they were.
  Bytes bytes = ReadFixture("photo.jpg");
  const uint8_t frame[] = {0xFF, 0xC0};
  // The first FF C0 pair is taken as the baseline frame header. After the marker come two length
  // bytes and one precision byte, so the height lies at offsets 5 and 6, high byte first.
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(frame), std::end(frame));
  ASSERT_NE(bytes.end(), at);
  ASSERT_EQ(6, at[5] << 8 | at[6]);
  // 0x0FA0 is 4,000, well under kMaxPictureSide, so the side limit does not refuse the picture and
  // the decoder gets as far as the rows that are missing.
  at[5] = 0x0F;
  at[6] = 0xA0;
  vCMemFile stream;
  Fill(stream, bytes);
  CImage image;
  EXPECT_EQ(kResultFileReadWriteError, DecodeWithGdiplus(&stream, &image, nullptr));
}

// Every prefix and a spread of damaged bytes of every reference picture: the
// decoders answer success or a failure and never read or write out of bounds
// (the sanitizers watch).
TEST_F(ImageCodec, HostileDataNeverCrashes) {
  const char* names[] = {"rgba.png",    "rgba16.png", "interlaced.png", "palette.png", "photo.jpg",
                         "progressive.jpg", "cmyk.jpg", "transparent.gif", "pages.tif",  "tiled.tif",
                         "picture.jp2", "rgb24.bmp",  "argb32.bmp",     "rle8.bmp"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const Bytes original = ReadFixture(name);
    // Success is a permitted answer, since damage may hit a byte that does not matter. What is
    // ruled out is any code besides these three, or a success that leaves an image without width.
    auto decode = [](const Bytes& bytes) {
      vCMemFile stream;
      Fill(stream, bytes);
      CImage image;
      const ResultCode result = DecodeWithGdiplus(&stream, &image, nullptr);
      EXPECT_TRUE(result == kResultSuccess || result == kResultFileReadWriteError || result == kResultInvalidFile)
          << result;
      if (result == kResultSuccess) {
        EXPECT_GT(image.GetWidth(), 0);
      }
    };
    // The step keeps the work bounded for larger files: 1,000 bytes give a step of 6 and 167
    // positions. Files under 300 bytes are tried at every position.
    const size_t step = std::max<size_t>(1, original.size() / 150);
    for (size_t keep = 0; keep < original.size(); keep += step) decode(Bytes(original.begin(), original.begin() + keep));
    for (size_t at = 0; at < original.size(); at += step) {
      // The exclusive-or always changes the byte, whereas 0x00 and 0xFF may equal what is already
      // there and then decode the undamaged picture.
      for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, static_cast<uint8_t>(original[at] ^ 0x5A)}) {
        Bytes damaged = original;
        damaged[at] = value;
        decode(damaged);
      }
    }
  }
}

TEST_F(ImageCodec, HeadersClaimingHugePicturesAreRefused) {
  // A BMP of 60,000 x 60,000 pixels in 60 bytes, and one of 4,000 x 4,000 whose
  // pixels are not there.
  for (int32_t side : {60000, 4000}) {
    // The 54 header bytes leave room for only 6 bytes of pixels. The side of 60,000 exceeds
    // kMaxPictureSide; 4,000 does not, but its rows of 12,000 bytes would need 48,000,000 bytes.
    Bytes bmp(60, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Bytes 10 and 14 hold the offset of the pixels and the size of the info header, 18 and 22 the
    // width and height, 26 the planes and 28 the bits per pixel. The copies of the side rely on a
    // little-endian machine, as BMP stores its numbers that way.
    bmp[10] = 54;
    bmp[14] = 40;
    std::memcpy(&bmp[18], &side, 4);
    std::memcpy(&bmp[22], &side, 4);
    bmp[26] = 1;
    bmp[28] = 24;
    vCMemFile stream;
    Fill(stream, bmp);
    CImage image;
    EXPECT_EQ(DecodeWithGdiplus(&stream, &image, nullptr), kResultInvalidFile) << side;
    // No pixels means the refusal came before the image was resized.
    EXPECT_EQ(image.HasPixels(), 0);
  }
  // A PNG header of 70,000 x 70,000 pixels (with a valid checksum).
  Bytes png = ReadFixture("rgba.png");
  // 0x00011170 is 70,000, high byte first as PNG stores it, once for the width and once for the
  // height.
  const uint8_t header[] = {0x00, 0x01, 0x11, 0x70, 0x00, 0x01, 0x11, 0x70};
  std::memcpy(&png[16], header, sizeof(header));
  uint32_t crc = 0xFFFFFFFFu;
  // The checksum covers the chunk's type and data, 4 + 13 bytes from 12 to 28, and is stored high
  // byte first in bytes 29 to 32. With a stale checksum the decoder could refuse the header for
  // that reason, and the size would go untested.
  for (size_t i = 12; i < 29; ++i) {
    crc ^= png[i];
    // The subtraction makes a mask of all ones when the lowest bit is set and of zeros otherwise,
    // so the polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  vCMemFile stream;
  Fill(stream, png);
  CImage image;
  EXPECT_EQ(DecodeWithGdiplus(&stream, &image, nullptr), kResultInvalidFile);
}

TEST_F(ImageCodec, EncodedImagesDecodeBackInEveryFormatAndDepth) {
  struct Case {
    const char16_t* format;
    int32_t bits;
    int tolerance;     // per channel (per grey level of 8 bits)
    bool keepsAlpha;   // 32 bits
    bool keeps16Bits;  // 16 bits
  };
  const Case cases[] = {
      {u"PNG", 32, 0, true, false},   {u"PNG", 16, 0, false, true},  {u"PNG", 8, 0, false, false},
      {u"BMP", 32, 0, true, false},   {u"BMP", 16, 0, false, false}, {u"BMP", 8, 0, false, false},
      {u"TIFF", 32, 0, true, false},  {u"TIFF", 16, 0, false, true}, {u"TIFF", 8, 0, false, false},
      {u"JP2", 32, 0, true, false},   {u"JP2", 16, 0, false, true},  {u"JP2", 8, 0, false, false},
      {u"JPEG", 32, 16, false, false}, {u"JPG", 16, 6, false, false}, {u"jpeg", 8, 6, false, false},
      {u"GIF", 16, 0, false, false},  {u"GIF", 8, 0, false, false},
  };
  // Quality 100 is needed for the zero tolerance of JP2, which loses detail at lower values.
  const ImageSaveOptions lossless = {100, 72, 72};
  for (const Case& c : cases) {
    SCOPED_TRACE(vCString(c.format).ToNarrow() + std::string(" ") + std::to_string(c.bits));
    CImage colour;
    // Cases with a tolerance are the lossy ones and get the smooth blue ramp. Alpha is painted
    // only where the format is expected to return it.
    PaintSample(colour, 19, 7, c.keepsAlpha, c.tolerance > 0);
    CImageBase* source = &colour;
    CImage8 grey8(19, 7);
    CImage16 grey16(19, 7);
    for (int32_t i = 0; i < 19 * 7; ++i) {
      // The product wraps at 256, but 7 shares no factor with 256, so the 133 pixels have 133
      // different levels. These fit in a GIF palette, which is why GIF can be held to a tolerance
      // of 0.
      grey8.GetPixels()[i] = static_cast<uint8_t>(i * 7);
      // The largest level is 132 * 491 + 3 = 64,815, so nothing wraps. The low bytes vary, and a
      // format that kept only the high byte would fail the exact comparison.
      const uint16_t level = static_cast<uint16_t>(i * 491 + 3);
      std::memcpy(grey16.GetPixels() + 2 * i, &level, 2);
    }
    if (c.bits == 8) source = &grey8;
    if (c.bits == 16) source = &grey16;

    vCMemFile stream;
    ASSERT_EQ(EncodeWithGdiplus(&stream, source, Writable(c.format), &lossless), kResultSuccess);
    stream.Rewind();
    FileTypeEntry detected;
    ASSERT_EQ(GetFileTypeEntry(DetectGdiplusFormat(&stream), detected), kResultSuccess);
    // The decoder that recognises the output must belong to the same codec as the encoder that
    // wrote it; the two lists name a codec by the same class id.
    EXPECT_EQ(detected.decoderClassId, Writable(c.format).encoderClassId);

    if (c.bits == 32) {
      CImage back;
      ASSERT_EQ(DecodeWithGdiplus(&stream, &back, nullptr), kResultSuccess);
      std::vector<CPixel> expected(19 * 7);
      for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 19; ++x) expected[y * 19 + x] = PixelAt(colour, x, y);
      EXPECT_LE(MostDifference(back, expected), c.tolerance);
    } else if (c.bits == 16 && c.keeps16Bits) {
      CImage16 back;
      ASSERT_EQ(DecodeWithGdiplus(&stream, &back, nullptr), kResultSuccess);
      EXPECT_EQ(std::memcmp(back.GetPixels(), grey16.GetPixels(), 19 * 7 * 2), 0);
    } else {
      CImage8 back;
      ASSERT_EQ(DecodeWithGdiplus(&stream, &back, nullptr), kResultSuccess);
      int most = 0;
      for (int32_t i = 0; i < 19 * 7; ++i) {
        uint16_t level16;
        std::memcpy(&level16, grey16.GetPixels() + 2 * i, 2);
        // A 16-bit level is expected to be rounded, not cut, to 8 bits: 494 gives (494 + 128) /
        // 257 = 2, where plain division would give 1.
        const int want = c.bits == 8 ? grey8.GetPixels()[i] : (level16 + 128) / 257;
        most = std::max(most, std::abs(want - back.GetPixels()[i]));
      }
      EXPECT_LE(most, c.tolerance);
    }
  }
}

TEST_F(ImageCodec, GifOfManyColoursIsQuantisedAndKeepsItsTransparency) {
  CImage image;
  PaintSample(image, 40, 30, true);  // 1,200 colours
  vCMemFile stream;
  // Null options stand for the default settings.
  ASSERT_EQ(EncodeWithGdiplus(&stream, &image, Writable(u"GIF"), nullptr), kResultSuccess);
  stream.Rewind();
  CImage back;
  ASSERT_EQ(DecodeWithGdiplus(&stream, &back, nullptr), kResultSuccess);
  int most = 0;
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      const CPixel want = PixelAt(image, x, y);
      const CPixel got = PixelAt(back, x, y);
      // A GIF pixel is either transparent or opaque, with the boundary at 128. On this ramp column
      // 13 has alpha 127 and must vanish, while column 14 has 132 and must come back as 255.
      EXPECT_EQ(Channel(got, 24), Channel(want, 24) < 128 ? 0 : 255);
      if (Channel(want, 24) >= 128)
        for (int shift : {0, 8, 16}) most = std::max(most, std::abs(Channel(got, shift) - Channel(want, shift)));
    }
  }
  EXPECT_LE(most, 40);
}

TEST_F(ImageCodec, SaveOptionsReachTheEncoders) {
  CImage image;
  PaintSample(image, 32, 24, false);
  // The default options write 72 pixels per inch: 2,835 per metre in a PNG.
  {
    vCMemFile stream;
    ASSERT_EQ(EncodeWithGdiplus(&stream, &image, Writable(u"PNG"), &DefaultImageSaveOptions), kResultSuccess);
    const Bytes png = Contents(stream);
    // The PNG resolution chunk: 0x0B13 is 2,835, given for both directions, and the final 1 says
    // the unit is the metre.
    const uint8_t phys[] = {'p', 'H', 'Y', 's', 0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1};
    EXPECT_NE(std::search(png.begin(), png.end(), std::begin(phys), std::end(phys)), png.end());
  }
  // Resolutions come back from every format that stores them.
  const ImageSaveOptions options = {85, 300, 150};
  for (const char16_t* format : {u"PNG", u"JPEG", u"TIFF", u"BMP"}) {
    vCMemFile stream;
    ASSERT_EQ(EncodeWithGdiplus(&stream, &image, Writable(format), &options), kResultSuccess);
    stream.Rewind();
    CImage back;
    ImageResolution resolution{};
    ASSERT_EQ(DecodeWithGdiplus(&stream, &back, &resolution), kResultSuccess);
    EXPECT_EQ(resolution.horizontal, 300) << vCString(format).ToNarrow();
    EXPECT_EQ(resolution.vertical, 150) << vCString(format).ToNarrow();
  }
  // Quality 85 reaches the JPEG quantisation: the first luminance step of the
  // standard table (16) scaled by 200 - 2 x 85 percent is 5.
  auto first_step = [](const Bytes& jpeg) {
    // After the FF DB marker come two length bytes and one byte naming the table, so the first
    // step is at offset 5. The loop bound keeps that offset inside the data, and -1 means no table
    // was found.
    for (size_t i = 0; i + 5 < jpeg.size(); ++i)
      if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB) return static_cast<int>(jpeg[i + 5]);
    return -1;
  };
  // Encodes the shared image into a fresh stream and returns its length. The step is read only
  // when asked for, as it exists only in a JPEG.
  auto encoded_size = [&](uint32_t quality, const char16_t* format, int* step) {
    const ImageSaveOptions with_quality = {quality, 72, 72};
    vCMemFile stream;
    EXPECT_EQ(EncodeWithGdiplus(&stream, &image, Writable(format), &with_quality), kResultSuccess);
    if (step != nullptr) *step = first_step(Contents(stream));
    return stream.GetLength();
  };
  int step = 0;
  const int64_t jpeg85 = encoded_size(85, u"JPEG", &step);
  EXPECT_EQ(step, 5);
  EXPECT_LT(encoded_size(20, u"JPEG", nullptr), jpeg85);
  // JPEG 2000: 100 is lossless, lower qualities smaller.
  EXPECT_LT(encoded_size(40, u"JP2", nullptr), encoded_size(100, u"JP2", nullptr));
  // Quality is for JPEG and JPEG 2000 only: a PNG is the same at any quality.
  EXPECT_EQ(encoded_size(5, u"PNG", nullptr), encoded_size(95, u"PNG", nullptr));
}

TEST_F(ImageCodec, EncodingRefusals) {
  vCMemFile stream;
  CImage empty;  // no pixels
  EXPECT_EQ(EncodeWithGdiplus(&stream, &empty, Writable(u"PNG"), nullptr), kResultBadParameter);
  EXPECT_EQ(EncodeWithGdiplus(&stream, nullptr, Writable(u"PNG"), nullptr), kResultBadParameter);
  // Unlike the image above, this one has its pixels flag set but no area. It counts as an empty
  // picture, so encoding succeeds and the stream stays at length 0.
  CImage none(0, 0);
  ASSERT_EQ(none.HasPixels(), 1);
  EXPECT_EQ(EncodeWithGdiplus(&stream, &none, Writable(u"PNG"), nullptr), kResultSuccess);
  EXPECT_EQ(stream.GetLength(), 0);
  CImage24 deep;
  // The resize gives this image pixels, so its depth is the only reason left to refuse it.
  ASSERT_EQ(deep.Resize(4, 4), kResultSuccess);
  EXPECT_EQ(EncodeWithGdiplus(&stream, &deep, Writable(u"PNG"), nullptr), kResultBadParameter);
  // An entry without an encoder, and a stream that takes nothing.
  CImage image(4, 4);
  FileTypeEntry psd;
  ASSERT_EQ(GetFileTypeEntry(kFileTypePsd, psd), kResultSuccess);
  EXPECT_EQ(EncodeWithGdiplus(&stream, &image, psd, nullptr), kResultFileReadWriteError);
  for (const char16_t* format : {u"PNG", u"JPEG", u"GIF", u"TIFF", u"BMP", u"JP2"})
    EXPECT_EQ(EncodeWithGdiplus(nullptr, &image, Writable(format), nullptr), kResultFileReadWriteError);
  // The stream was also passed to the calls refused for a bad image or a missing encoder, so none
  // of them may have written even a header.
  EXPECT_EQ(stream.GetLength(), 0);
}

TEST_F(ImageCodec, PictureWrittenInsideAFileLeavesTheRestAlone) {
  for (const char16_t* format : {u"TIFF", u"PNG", u"JP2"}) {
    SCOPED_TRACE(vCString(format).ToNarrow());
    vCMemFile stream;
    // The position is at the end of 64 marker bytes, so the picture is appended. An encoder that
    // goes back to fill in offsets must count them from there, or it would overwrite the markers.
    Fill(stream, Bytes(64, 0x77), 64);
    CImage image;
    PaintSample(image, 9, 5, true);
    ASSERT_EQ(EncodeWithGdiplus(&stream, &image, Writable(format), nullptr), kResultSuccess);
    const Bytes all = Contents(stream);
    EXPECT_EQ(std::count(all.begin(), all.begin() + 64, 0x77), 64);
    // The position after an encode is not relied on; the stream is put back to the picture's first
    // byte before decoding.
    ASSERT_EQ(stream.Seek(64), kResultSuccess);
    CImage back;
    ASSERT_EQ(DecodeWithGdiplus(&stream, &back, nullptr), kResultSuccess);
    EXPECT_EQ(back.GetWidth(), 9);
  }
}
