/*
 * Runs pictures through the load and save entry points and checks the bytes, stream positions,
 * result codes and files that come out. Input is mostly built in memory: Paint or Compressed makes
 * an image, a save turns it into PNG bytes, and PaintingFile can wrap those for another load. The
 * layered PSD and the damaged files come from the test data folder. The fixture builds the codec
 * type lists before each test, because no codec format is detected without them.
 */
#include "framework/imaging/image_format_dispatch.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/painting_preview.h"
#include "framework/imaging/psd_io.h"
#include "platform/testing/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// EXPECT is used because the fatal gtest checks work only in functions returning void. A file that
// cannot be opened therefore marks the test as failed but still yields an empty vector, and the
// caller goes on with it.
Bytes ReadFixture(const std::string& name) {
  std::ifstream file(std::string(TINTORA_TESTDATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Writes the bytes, then moves to the position from which the test wants reading to start. A
// failed ASSERT leaves this helper only, not the test that called it.
void Fill(vCMemFile& stream, const Bytes& bytes, int64_t position = 0) {
  ASSERT_EQ(stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size())), kResultSuccess);
  ASSERT_EQ(stream.Seek(position), kResultSuccess);
}

// Copies the whole stream whatever its position, and does not move it. A stream with no block of
// its own gives an empty vector.
Bytes Contents(vCMemFile& stream) {
  const uint8_t* data = stream.OwnedBlockData();
  return data == nullptr ? Bytes() : Bytes(data, data + stream.GetLength());
}

// A small opaque picture with a different colour in every pixel.
void Paint(CImage& image, int32_t width = 4, int32_t height = 3) {
  ASSERT_EQ(image.Resize(width, height), kResultSuccess);
  auto* pixels = reinterpret_cast<CPixel*>(image.GetPixels());
  // Each step adds 0x10 to red, 0x20 to green and 0x30 to blue, with carries: pixel 1 is
  // 0xFF102030, pixel 2 is 0xFF204060, and the last of the default twelve is 0xFFB16210. The OR
  // keeps alpha at 0xFF.
  for (int32_t i = 0; i < width * height; ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x102030);
}

// An image large and plain enough to be held run-length compressed.
void Compressed(CImage& image) {
  ASSERT_EQ(image.Resize(64, 64), kResultSuccess);
  ASSERT_EQ(image.Compress(), kResultSuccess);
  // Asked separately, because the code Compress returns does not by itself show that the image is
  // now held compressed.
  ASSERT_NE(image.IsCompressed(), 0);
}

// The sizes are compared first, so memcmp runs only when they agree. The byte count is taken from
// the first image alone, so both must have the same depth and row length.
bool SamePixels(const CImageBase& a, const CImageBase& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
         std::memcmp(a.GetPixels(), b.GetPixels(), static_cast<size_t>(a.GetRowBytes()) * a.GetHeight()) == 0;
}

// The length test comes first and keeps std::equal from running past the end of a shorter output.
bool StartsWith(const Bytes& bytes, const Bytes& prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// A current painting file whose only preview is the given PNG.
Bytes PaintingFile(const Bytes& png) {
  Bytes out;
  const std::string head = "Vantrel Design Project file. \r\nTintora 2\r\n";
  out.insert(out.end(), head.begin(), head.end());
  // Appends the low byte first: put(7, 4) adds 07 00 00 00.
  auto put = [&out](uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(7, 4);  // version
  put(kPaintingLargePreviewTag, 4);
  // The size counts the PNG bytes alone, not the tag or the size field itself.
  put(png.size(), 8);
  out.insert(out.end(), png.begin(), png.end());
  return out;
}

const Bytes kPngSignature = {0x89, 'P', 'N', 'G'};
// The start marker FF D8 and the FF that opens the next marker. The byte after it differs between
// JPEG files, so it is left out.
const Bytes kJpegSignature = {0xFF, 0xD8, 0xFF};
const Bytes kPsdSignature = {'8', 'B', 'P', 'S'};

// The type lists live outside the fixture, so they are cleared after each test and the next one
// starts from lists it built itself.
class ImageFormatDispatch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess); }
  void TearDown() override { ClearCodecTypeLists(); }
};

}  // namespace

TEST_F(ImageFormatDispatch, DetectionNamesTheReaderAndKeepsThePosition) {
  CImage picture;
  Paint(picture);
  vCMemFile png;
  ASSERT_EQ(SaveImageToStream(&png, &picture, u"PNG", nullptr), kResultSuccess);
  FileTypeEntry png_reader;
  // PSD and painting files have fixed ids, but a codec's id comes from the type lists, so the
  // expected one is looked up.
  ASSERT_EQ(FindReadableTypeByDescription(u"PNG", png_reader), kResultSuccess);

  struct Case {
    const char* name;
    Bytes bytes;
    int32_t kind;
  };
  const Case cases[] = {
      {"PSD", ReadFixture("psd/im_rgb8_layers.psd"), kFileTypePsd},
      {"painting file", PaintingFile(Contents(png)), kFileTypePainting},
      {"PNG", Contents(png), png_reader.id},
      {"nothing known", Bytes(100, 0x5A), kFileTypeNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Behind two bytes of something else: detection reads from the position.
    Bytes bytes = {1, 2};
    bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
    vCMemFile stream;
    Fill(stream, bytes, 2);
    EXPECT_EQ(DetectImageFormat(&stream), c.kind);
    // Checked after each of the two calls: had the first one moved the stream, the second would be
    // judging other bytes.
    EXPECT_EQ(stream.GetPosition(), 2);
    EXPECT_EQ(IsSupportedImage(&stream), c.kind != kFileTypeNone ? 1 : 0);
    EXPECT_EQ(stream.GetPosition(), 2);
  }
  EXPECT_EQ(DetectImageFormat(nullptr), kFileTypeNone);
}

TEST_F(ImageFormatDispatch, LoadsGoToTheirReaderAndOnlyCodecsReportResolution) {
  CImage picture;
  Paint(picture);
  // The horizontal and vertical values differ, so a swap of the two on the way out or back in
  // would show.
  const ImageSaveOptions options = {85, 150, 120};
  vCMemFile png;
  ASSERT_EQ(SaveImageToStream(&png, &picture, u"png", &options), kResultSuccess);

  // A codec load reports the picture's resolution.
  {
    // Saving left the position behind the last byte, where there is nothing to detect.
    png.Rewind();
    CImage image;
    // Neither value can be mistaken for the 150 and 120 saved above, so a -1 still there
    // afterwards means that the reader did not write the record.
    ImageResolution resolution{-1, -1};
    ASSERT_EQ(LoadImageFromStream(&png, &image, &resolution), kResultSuccess);
    EXPECT_TRUE(SamePixels(image, picture));
    EXPECT_EQ(resolution.horizontal, 150);
    EXPECT_EQ(resolution.vertical, 120);
  }
  // PSD and painting-file loads leave it as it was.
  struct Case {
    const char* name;
    Bytes bytes;
    // 0 marks a picture whose pixels the test has nothing to compare with; for that one it is
    // enough that the loaded width is above 0.
    int32_t width;
  };
  const Case cases[] = {
      {"PSD", ReadFixture("psd/im_rgb8_layers.psd"), 0},
      {"painting file", PaintingFile(Contents(png)), picture.GetWidth()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vCMemFile stream;
    Fill(stream, c.bytes);
    CImage image;
    ImageResolution resolution{-1, -1};
    ASSERT_EQ(ReadImage(&stream, &image, &resolution), kResultSuccess);
    EXPECT_GT(image.GetWidth(), 0);
    if (c.width > 0) {
      EXPECT_TRUE(SamePixels(image, picture));
    }
    // The PNG inside the painting file was saved at 150 x 120, yet that resolution does not reach
    // the caller.
    EXPECT_EQ(resolution.horizontal, -1);
    EXPECT_EQ(resolution.vertical, -1);
  }
  // Data nothing recognises: 6, the image untouched.
  {
    vCMemFile stream;
    Fill(stream, Bytes(64, 0x5A));
    CImage image;
    Paint(image, 2, 2);
    CImage before(image);
    EXPECT_EQ(LoadImageFromStream(&stream, &image, nullptr), kResultBadParameter);
    EXPECT_TRUE(SamePixels(image, before));
    EXPECT_EQ(LoadImageFromStream(nullptr, &image, nullptr), kResultBadParameter);
  }
  // A memory block is read in place and stays the caller's.
  {
    const Bytes bytes = Contents(png);
    CMemBlock block;
    ASSERT_TRUE(block.SetSize(static_cast<int32_t>(bytes.size()), 0));
    std::memcpy(block.data, bytes.data(), bytes.size());
    // An 8-bit image loaded from a colour picture stays 8-bit, so its pixels cannot be compared
    // with the original and only the width is.
    CImage8 image;
    ASSERT_EQ(LoadImageFromMemory(&block, &image, nullptr), kResultSuccess);
    EXPECT_EQ(image.GetWidth(), picture.GetWidth());
    EXPECT_EQ(block.size, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(LoadImageFromMemory(nullptr, &image, nullptr), kResultBadParameter);
  }
}

TEST_F(ImageFormatDispatch, FormatNamesChooseTheWriter) {
  CImage picture;
  Paint(picture);
  struct Case {
    const char16_t* name;
    const Bytes* signature;
    const char* label;
  };
  // A format is found by its short name in upper or lower case, by a longer description such as
  // "PNG Image", and for JPEG by either usual spelling.
  const Case cases[] = {
      {u"PNG", &kPngSignature, "PNG"},    {u"png", &kPngSignature, "png"},
      {u"PNG Image", &kPngSignature, "PNG Image"},
      {u"JPG", &kJpegSignature, "JPG"},   {u"jpg", &kJpegSignature, "jpg"},
      {u"jpeg", &kJpegSignature, "jpeg"}, {u"PSD", &kPsdSignature, "PSD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    vCMemFile stream;
    ASSERT_EQ(WriteImage(&stream, &picture, c.name, nullptr), kResultSuccess);
    const Bytes written = Contents(stream);
    EXPECT_TRUE(StartsWith(written, *c.signature));
    // Whatever was written reads back at the picture's size.
    stream.Rewind();
    CImage image;
    ASSERT_EQ(LoadImageFromStream(&stream, &image, nullptr), kResultSuccess);
    // Only the size is compared, because JPEG is lossy and the pixels need not come back equal.
    EXPECT_EQ(image.GetWidth(), picture.GetWidth());
    EXPECT_EQ(image.GetHeight(), picture.GetHeight());
  }
  vCMemFile stream;
  // The name is refused at the lookup, before any writer runs, so the stream stays empty.
  EXPECT_EQ(SaveImageToStream(&stream, &picture, u"Paintomat", nullptr), kResultBadParameter);
  EXPECT_EQ(stream.GetLength(), 0);
}

TEST_F(ImageFormatDispatch, SavesByTypeIdAndTheirRefusals) {
  CImage picture;
  Paint(picture);
  FileTypeEntry png_writer;
  ASSERT_EQ(FindWritableTypeByName(u"PNG", png_writer), kResultSuccess);
  {
    vCMemFile stream;
    ASSERT_EQ(WriteImageByType(&stream, &picture, png_writer.id, nullptr), kResultSuccess);
    EXPECT_TRUE(StartsWith(Contents(stream), kPngSignature));
  }
  // PSD by id carries the resolution of the options as 16.16 pixels per inch.
  {
    const ImageSaveOptions options = {85, 300, 150};
    vCMemFile stream;
    ASSERT_EQ(SaveImageToStreamByType(&stream, &picture, kFileTypePsd, &options), kResultSuccess);
    // The resolution resource: "8BIM", id 1005, an empty name, its length, then the record.
    const Bytes bytes = Contents(stream);
    // The last two bytes are the id, high byte first: 0x03ED is 1005. Searching for signature and
    // id together passes over the other resources, which share the signature.
    const Bytes key = {'8', 'B', 'I', 'M', 0x03, 0xED};
    const auto found = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    ASSERT_NE(found, bytes.end());
    // Skips 4 bytes of signature, 2 of id, 2 for the empty padded name and 4 of length, 12 in all,
    // which leaves the stream on the record.
    ASSERT_EQ(stream.Seek((found - bytes.begin()) + 12), kResultSuccess);
    // The 16 bytes are two 4-byte resolutions and four 2-byte units. The result lands in the
    // global PsdResolutionInfo, which is why it is put back to a fresh record below.
    ASSERT_EQ(vCPsdIO::ReadImageResource(stream, 1005, 16), kResultSuccess);
    EXPECT_EQ(PsdResolutionInfo.hRes, 300u << 16);
    EXPECT_EQ(PsdResolutionInfo.vRes, 150u << 16);
    EXPECT_EQ(PsdResolutionInfo.widthUnit, 5);
    PsdResolutionInfo = PsdResolutionRecord();
  }

  CImage compressed;
  Compressed(compressed);
  CImage empty;
  // A resize to 0 x 0 still counts as having pixels, unlike no_pixels below, which was never given
  // a size. That is why the first is answered with success and the second refused.
  ASSERT_EQ(empty.Resize(0, 0), kResultSuccess);
  CImage no_pixels;
  struct Case {
    const char* name;
    CImageBase* image;
    int32_t type;
    ResultCode expected;
  };
  const Case cases[] = {
      {"painting file", &picture, kFileTypePainting, kResultBadParameter},
      {"unknown id", &picture, 0x7777, kResultBadParameter},
      {"codec index past its list", &picture, kWritableImageTypeBase + 999, kResultBadParameter},
      {"compressed", &compressed, png_writer.id, kResultBadParameter},
      {"no pixels", &no_pixels, png_writer.id, kResultBadParameter},
      {"null image", nullptr, png_writer.id, kResultBadParameter},
      {"0 x 0", &empty, png_writer.id, kResultSuccess},
      {"0 x 0 as PSD", &empty, kFileTypePsd, kResultSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vCMemFile stream;
    EXPECT_EQ(SaveImageToStreamByType(&stream, c.image, c.type, nullptr), c.expected);
    // Holds for the successes too: a 0 x 0 image is accepted but gives no bytes, so success alone
    // does not promise output.
    EXPECT_EQ(stream.GetLength(), 0);
  }
  vCMemFile stream;
  EXPECT_EQ(SaveImageToStream(&stream, &compressed, u"PNG", nullptr), kResultBadParameter);
  EXPECT_EQ(stream.GetLength(), 0);
}

TEST_F(ImageFormatDispatch, FilesAreSavedAndLoadedAndARefusedSaveKeepsTheOldFile) {
  const tintora_test::TempFolder folder("dispatch");
  ASSERT_FALSE(folder.root().empty());
  const vCFRef target(folder.Path("picture.png").c_str());

  CImage picture;
  Paint(picture);
  ASSERT_EQ(SaveImageToFile(&target, &picture, u"PNG", nullptr), kResultSuccess);
  CImage loaded;
  ASSERT_EQ(LoadImageFromFile(&target, &loaded, nullptr), kResultSuccess);
  EXPECT_TRUE(SamePixels(loaded, picture));

  // Opening for writing empties a file: a refused encoding must not get that far.
  const std::string saved = folder.Content("picture.png");
  CImage compressed;
  Compressed(compressed);
  EXPECT_EQ(SaveImageToFile(&target, &compressed, u"PNG", nullptr), kResultBadParameter);
  EXPECT_EQ(SaveImageToFile(&target, &picture, u"Paintomat", nullptr), kResultBadParameter);
  // This image passes the checks ahead of the writers and is turned down by the PSD writer itself,
  // so the case covers an encoding that fails after it has been started.
  CImage16 deep;
  ASSERT_EQ(deep.Resize(2, 2), kResultSuccess);
  EXPECT_EQ(SaveImageToFile(&target, &deep, u"PSD", nullptr), kResultNotImplemented);
  EXPECT_EQ(folder.Content("picture.png"), saved);
  ASSERT_EQ(LoadImageFromFile(&target, &loaded, nullptr), kResultSuccess);
  EXPECT_TRUE(SamePixels(loaded, picture));

  // Built without a path, so it is refused by the same check as a null pointer.
  const vCFRef none;
  const vCFRef missing(folder.Path("missing.png").c_str());
  const vCFRef unreachable(folder.Path("no-folder/picture.png").c_str());
  EXPECT_EQ(SaveImageToFile(&none, &picture, u"PNG", nullptr), kResultBadParameter);
  EXPECT_EQ(SaveImageToFile(nullptr, &picture, u"PNG", nullptr), kResultBadParameter);
  // The encoding succeeds in memory here; the code comes from the file, whose folder does not
  // exist.
  EXPECT_EQ(SaveImageToFile(&unreachable, &picture, u"PNG", nullptr), kResultFileOpenError);
  EXPECT_EQ(LoadImageFromFile(&none, &loaded, nullptr), kResultBadParameter);
  EXPECT_EQ(LoadImageFromFile(&missing, &loaded, nullptr), kResultFileOpenError);
}

TEST_F(ImageFormatDispatch, AWriteThatFailsKeepsTheOldFileAndLeavesNothingBesideIt) {
  const tintora_test::TempFolder folder("dispatch");
  ASSERT_FALSE(folder.root().empty());
  const vCFRef target(folder.Path("picture.png").c_str());
  CImage small;
  Paint(small);
  ASSERT_EQ(SaveImageToFile(&target, &small, u"PNG", nullptr), kResultSuccess);
  const std::string saved = folder.Content("picture.png");
  // Noise, whose PNG is far larger than the old one.
  CImage noise;
  ASSERT_EQ(noise.Resize(128, 128), kResultSuccess);
  auto* pixels = reinterpret_cast<CPixel*>(noise.GetPixels());
  uint32_t seed = 1;
  for (int32_t i = 0; i < 128 * 128; ++i) {
    // A linear congruential step gives values with hardly any repetition, which PNG cannot shrink
    // much: 128 x 128 pixels hold 49152 bytes of colour. The fixed seed makes the picture the same
    // on every run.
    seed = seed * 1664525u + 1013904223u;
    pixels[i] = seed | 0xFF000000u;
  }
  // No file may grow past a few bytes more than the old one, as on a full disk.
  rlimit limit{};
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &limit));
  rlimit full = limit;
  // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
  // soft limit again without special rights.
  full.rlim_cur = saved.size() + 200;
  // Growing a file past the limit raises SIGXFSZ, which by default ends the process. With the
  // signal ignored, the write fails with an error instead, and the save can answer with a code.
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &full));
  const ResultCode written = SaveImageToFile(&target, &noise, u"PNG", nullptr);
  // The limit applies to the whole process, so it is lifted before any check runs or another file
  // is written.
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_NE(written, kResultSuccess);
  EXPECT_EQ(folder.Content("picture.png"), saved);
  // The temporary name puts "_Tmp" in front of the extension, so this is the file a failed save
  // would leave behind.
  EXPECT_FALSE(std::filesystem::exists(folder.root() / "picture_Tmp.png"));

  // With room the new picture takes the name, and nothing stays beside it.
  ASSERT_EQ(SaveImageToFile(&target, &noise, u"PNG", nullptr), kResultSuccess);
  CImage loaded;
  ASSERT_EQ(LoadImageFromFile(&target, &loaded, nullptr), kResultSuccess);
  EXPECT_TRUE(SamePixels(loaded, noise));
  EXPECT_FALSE(std::filesystem::exists(folder.root() / "picture_Tmp.png"));
}

TEST_F(ImageFormatDispatch, ImageChunkSizeIsTheEncodedBytes) {
  CImage picture;
  Paint(picture);
  vCMemFile stream;
  Fill(stream, {9, 9, 9});
  // Fill went back to the start, and a chunk written there would overwrite the three bytes. They
  // shift the chunk to offset 3, so a size or position counted from the start of the stream would
  // come out wrong.
  ASSERT_EQ(stream.SeekToEnd(), kResultSuccess);
  ASSERT_EQ(WriteChunkImage(&stream, 0xFF003081, &picture, u"PNG"), kResultSuccess);
  const Bytes bytes = Contents(stream);
  // Filling in the size means going back to the header, so this checks that the stream ends up
  // behind the payload again.
  EXPECT_EQ(stream.GetPosition(), static_cast<int64_t>(bytes.size()));
  ASSERT_GT(bytes.size(), 15u);
  uint32_t tag = 0;
  uint64_t size = 0;
  // The tag lies at 3 to 6, the size at 7 to 14 and the payload from 15 on. Copying avoids
  // unaligned reads at these odd offsets.
  std::memcpy(&tag, bytes.data() + 3, 4);
  std::memcpy(&size, bytes.data() + 7, 8);
  EXPECT_EQ(tag, 0xFF003081u);
  EXPECT_EQ(size, bytes.size() - 15);
  ASSERT_EQ(stream.Seek(15), kResultSuccess);
  CImage image;
  // The payload is a complete picture by itself, so it loads from the middle of the stream without
  // the chunk header.
  ASSERT_EQ(ReadImage(&stream, &image, nullptr), kResultSuccess);
  EXPECT_TRUE(SamePixels(image, picture));

  // A refused encoding leaves the header with a size of 0.
  CImage compressed;
  Compressed(compressed);
  vCMemFile refused;
  EXPECT_EQ(WriteChunkImage(&refused, 7, &compressed, u"PNG"), kResultBadParameter);
  const Bytes header = Contents(refused);
  // 4 bytes of tag and 8 of size, with no payload behind them.
  ASSERT_EQ(header.size(), 12u);
  EXPECT_EQ(std::memcmp(header.data() + 4, "\0\0\0\0\0\0\0\0", 8), 0);
  EXPECT_EQ(WriteChunkImage(nullptr, 7, &picture, u"PNG"), kResultBadParameter);
}

namespace {

// Small damaged files whose headers declare huge pictures are refused before
// anything of that size is allocated; the allocation hooks would otherwise see
// hundreds of megabytes to gigabytes. A picture with a side longer than a
// painting's is refused also when its data would hold it.
TEST_F(ImageFormatDispatch, DeclaredSizesBeyondTheDataOrAPaintingAreRefusedFirst) {
  // Data that detection does not recognise answers kResultBadParameter. A direct
  // kResultInvalidFile therefore shows that a reader had been chosen and then turned the picture
  // down itself.
  const struct {
    const char* file;
    ResultCode code;
  } cases[] = {
      {"damaged/rle_bmp.bmp", kResultBadParameter},  // no codec takes the header for its data
      {"damaged/wide_jpeg.jpg", kResultInvalidFile},
      {"damaged/preview.ptg", kResultBadParameter},  // its preview is such a BMP
      {"damaged/merged_psd.psd", kResultInvalidFile},
  };
  for (const auto& c : cases) {
    Bytes bytes = ReadFixture(c.file);
    vCOSMemBlock block(bytes.data(), static_cast<int32_t>(bytes.size()));
    CImage image;
    EXPECT_EQ(LoadImageFromMemory(&block, &image, nullptr), c.code) << c.file;
    // The image starts without pixels, so having none afterwards shows that the refused load left
    // nothing allocated in it.
    EXPECT_EQ(image.HasPixels(), 0) << c.file;
    // The same load into an 8-bit image, because the refusal must not depend on the depth of the
    // target.
    CImage8 grey;
    EXPECT_EQ(LoadImageFromMemory(&block, &grey, nullptr), c.code) << c.file;
    EXPECT_EQ(grey.HasPixels(), 0) << c.file;
  }
}

}  // namespace
