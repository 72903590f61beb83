/*
 * Builds PSD files byte by byte in memory and checks what vCPsdIO makes of them: pixels, layer
 * records, result codes and stream positions; the last tests do the same with files on disk.
 * Whole-file tests fill a PsdFile, turn it into bytes with Build and pass them through ReadInto,
 * while layer tests wrap records in CountAnd and call ReadRecords, which skips the header. Failure
 * cases matter as much as success: many pin down which code comes back and what the target or
 * stream looks like afterwards. PsdResolutionInfo is global state, so the test that changes it
 * puts it back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/file_stream.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/psd_io.h"
#include "framework/imaging/psd_test_support.h"
#include "platform/native_path.h"

namespace {

// ---- files built by hand: every number big-endian ----

using psd_test::Be;

// One entry of a record's channel table, six bytes once written. The length is only a declared
// number: LayerRecord writes no channel data, so a test may claim any length it likes.
struct Channel {
  uint16_t id;
  uint32_t length;
};

// One layer record: bounds, channels, "8BIM", key, opacity, clipping, flags,
// filler and the extra data (empty mask and blending ranges, the padded name,
// the blocks).
Be LayerRecord(const std::vector<Channel>& channels, const char* key = "norm", uint8_t opacity = 255,
               uint8_t flags = 0, const std::string& name = "", const Be& blocks = Be()) {
  // The defaults give a record of 46 bytes without channels: 16 of bounds, 2 of channel count, 12
  // from the signature to the filler, then a 4-byte length and 12 bytes of extra data. Tests that
  // patch or cut a record by offset depend on this layout.
  Be r;
  r.U32(1).U32(2).U32(5).U32(9);  // top, left, bottom, right
  r.U16(static_cast<uint16_t>(channels.size()));
  for (const Channel& c : channels) r.U16(c.id).U32(c.length);
  r.Key("8BIM").Key(key).U8(opacity).U8(0).U8(flags).U8(0);
  // Collected apart from the record because its total length has to be written ahead of it.
  Be extra;
  extra.U32(0).U32(0);
  // The length byte counts towards the padding, so the loop below leaves out only the 8 bytes of
  // the two empty fields. "Sky" takes 1 + 3 = 4 bytes and needs no filler, "abcd" takes 5 and gets
  // three zeros, and an empty name still takes 4.
  extra.U8(static_cast<uint8_t>(name.size())).Raw(name.data(), name.size());
  while ((extra.bytes.size() - 8) % 4 != 0) extra.U8(0);
  extra.Append(blocks);
  return r.Section(extra);
}

// The layer and mask section of records (without channel data).
Be LayerSection(int16_t count, const Be& records) {
  // The count is signed and its sign carries meaning: a negative value says that the merged image
  // has a transparency plane. The cast keeps the bit pattern, so -1 is written as 0xFFFF.
  Be info;
  info.U16(static_cast<uint16_t>(count)).Append(records);
  Be section;
  section.Section(info).U32(0);  // layer info, global mask
  return section;
}

// The defaults describe a valid header for a 2 x 2 RGB image of 8 bits, so a test sets only what
// it is about. The merged data starts out empty, and a test that expects pixels has to supply it.
struct PsdFile {
  uint16_t channels = 3;
  int32_t height = 2;
  int32_t width = 2;
  uint16_t depth = 8;
  uint16_t mode = 3;
  Be layers;  // the layer and mask section's content
  Be merged;  // compression and data
};

// Several tests patch the result by offset: version at 4, channels at 12, height at 14, width at
// 18, depth at 22, mode at 24, end of header at 26. With the fixed 4 bytes of colour mode and 4 +
// 6 of resources, the layer section's length sits at 40. Adding or resizing a field here moves
// those offsets.
std::vector<uint8_t> Build(const PsdFile& f) {
  Be b;
  b.Key("8BPS").U16(1).U32(0).U16(0).U16(f.channels).U32(static_cast<uint32_t>(f.height));
  b.U32(static_cast<uint32_t>(f.width)).U16(f.depth).U16(f.mode);
  b.U32(0);                   // colour mode data
  b.U32(6).Raw("abcdef", 6);  // image resources, skipped
  b.Section(f.layers).Append(f.merged);
  return b.bytes;
}

// Raw merged data: the planes given, each a row-major list of samples.
Be RawPlanes(const std::vector<std::vector<uint8_t>>& planes) {
  Be b;
  // Compression 0, meaning the samples follow unpacked, one whole plane after the other.
  b.U16(0);
  for (const auto& plane : planes) b.Raw(plane.data(), plane.size());
  return b;
}

// A memory file holding the given bytes, positioned at the start. The rewind is needed because
// writing leaves the position behind the last byte, where a reader would find nothing.
class Stream {
 public:
  explicit Stream(const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Seek(0);
  }
  vCMemFile file;
};

// A null target is handed on unchanged, since one test checks the code that it produces.
ResultCode ReadInto(const std::vector<uint8_t>& bytes, CImageBase* target) {
  Stream s(bytes);
  vCPsdIO io;
  return io.Read(s.file, target);
}

std::vector<CPixel> PixelsOf(CImage& image) {
  std::vector<CPixel> out;
  CImNav nav(&image);
  // An image that was never sized gives an empty list, so a comparison with expected pixels fails
  // instead of reading rows that do not exist.
  if (!nav.IsValid()) return out;
  for (int32_t y = 0; y < nav.GetHeight(); ++y)
    for (int32_t x = 0; x < nav.GetWidth(); ++x) out.push_back(nav.GetRow(y)[x]);
  return out;
}

// The one-byte counterpart of PixelsOf, for targets that hold a single value per pixel.
std::vector<uint8_t> BytesOf(CImage8& image) {
  std::vector<uint8_t> out;
  CImNav8 nav(&image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y)
    for (int32_t x = 0; x < nav.GetWidth(); ++x) out.push_back(nav.GetRow(y)[x]);
  return out;
}

// The records of a layer section, owned for the test.
struct Records {
  ~Records() {
    // The list holds plain pointers and this destructor deletes what they point to. It also covers
    // failed reads, which can leave records in the list.
    for (int32_t i = 0; i < list.count; ++i) delete list.data[i];
  }
  vCPsdIO::CLayerRecord& operator[](int32_t i) { return *list.data[i]; }
  vCArray<vCPsdIO::CLayerRecord*> list;
};

// Starts reading directly at the layer count, so a test needs neither header nor section lengths.
// The mode matters because it decides how channel ids are recorded.
ResultCode ReadRecords(const Be& info, Records& records, int32_t mode = 3, int32_t* merged_alpha = nullptr) {
  Stream s(info.bytes);
  // Neither 0 nor 1, so a test can tell a flag that the reader set from one it never touched.
  int32_t flag = -1;
  const ResultCode code = vCPsdIO::ReadLayerRecords(s.file, records.list, mode, flag);
  if (merged_alpha != nullptr) *merged_alpha = flag;
  return code;
}

// Only the content of the layer info, without the length that LayerSection would put before it,
// because ReadLayerRecords begins at the count.
Be CountAnd(int16_t count, const Be& records) {
  Be b;
  return b.U16(static_cast<uint16_t>(count)).Append(records);
}

// ---- the header ----

TEST(PsdReader, HeaderChecksComeInTheirOrder) {
  struct Case {
    const char* what;
    uint16_t channels;
    int32_t height;
    int32_t width;
    uint16_t depth;
    uint16_t mode;
    ResultCode expected;
  };
  // Rows with several faults fix the order of the checks, since each fault has its own code. Mode
  // comes first: 40000 is too wide, yet the CMYK row is not an invalid file. Then comes the upper
  // size limit (height 30001 wins over width 0), then the empty size, and the channel count after
  // that (width 0 wins over 25 channels).
  const Case cases[] = {
      {"CMYK, whatever else is wrong", 30, 0, 40000, 7, 4, kResultNotImplemented},
      {"bitmap mode", 1, 2, 2, 8, 0, kResultNotImplemented},
      {"32 bits a channel", 3, 2, 2, 32, 3, kResultNotImplemented},
      {"16-bit grey with 25 channels", 25, 2, 2, 16, 1, kResultInvalidFile},
      {"width 30001", 3, 2, 30001, 8, 3, kResultInvalidFile},
      {"height 30001 before a width of 0", 3, 30001, 0, 8, 3, kResultInvalidFile},
      {"height 0", 3, 0, 2, 8, 3, kResultNotImplemented},
      {"negative width", 3, 2, -5, 8, 3, kResultNotImplemented},
      {"an empty size before 25 channels", 25, 2, 0, 8, 3, kResultNotImplemented},
  };
  for (const Case& c : cases) {
    PsdFile f;
    f.channels = c.channels;
    f.height = c.height;
    f.width = c.width;
    f.depth = c.depth;
    f.mode = c.mode;
    // Complete data for a 2 x 2 RGB image, so a refusal comes from the header and not from missing
    // samples.
    f.merged = RawPlanes({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    CImage image;
    EXPECT_EQ(ReadInto(Build(f), &image), c.expected) << c.what;
  }

  std::vector<uint8_t> bytes = Build(PsdFile());
  // The version is a big-endian 16-bit number at offset 4, so its low byte is at 5.
  bytes[5] = 2;  // version 2
  CImage image;
  EXPECT_EQ(ReadInto(bytes, &image), kResultInvalidFile);
  bytes = Build(PsdFile());
  bytes[3] = 'T';
  EXPECT_EQ(ReadInto(bytes, &image), kResultInvalidFile);
  bytes = Build(PsdFile());
  // Byte 20 lies in the middle of the width field. A header cut short is a read error, unlike the
  // wrong version or signature above, which make the file invalid.
  bytes.resize(20);
  EXPECT_EQ(ReadInto(bytes, &image), kResultFileReadWriteError);
  EXPECT_EQ(ReadInto(Build(PsdFile()), nullptr), kResultBadParameter);
}

// The accepted side of the size limit; the header test covers 30001. Looking at the last pixel,
// 29999, shows that the row was filled to its end.
TEST(PsdReader, WidthOfThirtyThousandIsRead) {
  PsdFile f;
  f.channels = 1;
  f.mode = 1;
  f.height = 1;
  f.width = 30000;
  f.merged = RawPlanes({std::vector<uint8_t>(30000, 0x42)});
  CImage image;
  ASSERT_EQ(ReadInto(Build(f), &image), kResultSuccess);
  EXPECT_EQ(image.GetWidth(), 30000);
  CImNav nav(&image);
  EXPECT_EQ(nav.GetRow(0)[29999], 0xFF424242u);
}

// ---- the merged image ----

TEST(PsdReader, MergedAlphaComesFromTheExtraPlaneOnlyWithANegativeLayerCount) {
  const std::vector<std::vector<uint8_t>> planes = {
      {0x10, 0x11, 0x12, 0x13}, {0x20, 0x21, 0x22, 0x23}, {0x30, 0x31, 0x32, 0x33}, {0x00, 0x40, 0x80, 0xFF}};
  // Both rounds use the same four planes and a single layer record; only the sign of the count
  // differs. With -1 the fourth plane becomes alpha, so the first pixel is 0x00102030. With 1 that
  // plane is ignored and the same pixel is 0xFF102030.
  for (int16_t count : {-1, 1}) {
    PsdFile f;
    f.channels = 4;
    f.layers = LayerSection(count, LayerRecord({{0xFFFF, 0}, {0, 0}, {1, 0}, {2, 0}}));
    f.merged = RawPlanes(planes);
    CImage image;
    ASSERT_EQ(ReadInto(Build(f), &image), kResultSuccess) << count;
    if (count < 0) {
      EXPECT_EQ(PixelsOf(image), (std::vector<CPixel>{0x00102030, 0x40112131, 0x80122232, 0xFF132333}));
    } else {
      EXPECT_EQ(PixelsOf(image), (std::vector<CPixel>{0xFF102030, 0xFF112131, 0xFF122232, 0xFF132333}));
    }
  }
}

TEST(PsdReader, GreyAndColourIntoFourByteAndOneByteTargets) {
  PsdFile grey;
  grey.channels = 1;
  grey.mode = 1;
  grey.merged = RawPlanes({{0x00, 0x7F, 0x80, 0xFF}});
  CImage image;
  ASSERT_EQ(ReadInto(Build(grey), &image), kResultSuccess);
  EXPECT_EQ(PixelsOf(image), (std::vector<CPixel>{0xFF000000, 0xFF7F7F7F, 0xFF808080, 0xFFFFFFFF}));
  CImage8 bytes;
  ASSERT_EQ(ReadInto(Build(grey), &bytes), kResultSuccess);
  EXPECT_EQ(BytesOf(bytes), (std::vector<uint8_t>{0x00, 0x7F, 0x80, 0xFF}));

  // Colour into one byte a pixel is the running mean: r, (r + g) / 2, (2m + b) / 3.
  PsdFile colour;
  // The mean is taken step by step in whole numbers, so it can fall below the true average. For
  // 255, 0, 0 it goes 255, then 127, then 254 / 3 = 84, where a plain average gives 85. For 10,
  // 11, 255 it goes 10, then 10, then 275 / 3 = 91 instead of 92. Simplifying the formula would
  // change these results.
  colour.merged = RawPlanes({{255, 0, 90, 10}, {0, 255, 30, 11}, {0, 0, 60, 255}});
  ASSERT_EQ(ReadInto(Build(colour), &bytes), kResultSuccess);
  EXPECT_EQ(BytesOf(bytes), (std::vector<uint8_t>{84, 84, 60, 91}));
}

TEST(PsdReader, SixteenBitSamplesKeepTheirHighByteRawAndPacked) {
  PsdFile raw;
  raw.channels = 1;
  raw.mode = 1;
  raw.depth = 16;
  // Two bytes per sample, high byte first: 0x12FF becomes 0x12 and is cut, not rounded up to 0x13.
  raw.merged = RawPlanes({{0x12, 0xFF, 0x34, 0x00, 0xAB, 0xCD, 0x01, 0x02}});
  CImage image;
  ASSERT_EQ(ReadInto(Build(raw), &image), kResultSuccess);
  EXPECT_EQ(PixelsOf(image), (std::vector<CPixel>{0xFF121212, 0xFF343434, 0xFFABABAB, 0xFF010101}));

  // Packed bytes, as other programs pack 16-bit rows: a run of three 0x56
  // bytes and a literal byte, then a literal of two bytes and a run of two.
  PsdFile packed = raw;
  packed.merged = Be();
  // Compression 1, then the packed size of each row in bytes: 4 for the first and 5 for the
  // second.
  packed.merged.U16(1).U16(4).U16(5);
  // 0xFE stands for three copies and 0x00 for one literal byte, giving 56 56 56 78. As 16-bit
  // samples that is 0x5656 and 0x5678, so a run may cross from one sample into the next, and both
  // pixels come out as 0x56.
  packed.merged.U8(0xFE).U8(0x56).U8(0x00).U8(0x78);
  // 0x01 announces two literal bytes, 9A 00, and 0xFF two copies of 0x10. The samples are 0x9A00
  // and 0x1010.
  packed.merged.U8(0x01).U8(0x9A).U8(0x00).U8(0xFF).U8(0x10);
  ASSERT_EQ(ReadInto(Build(packed), &image), kResultSuccess);
  EXPECT_EQ(PixelsOf(image), (std::vector<CPixel>{0xFF565656, 0xFF565656, 0xFF9A9A9A, 0xFF101010}));
}

TEST(PsdReader, PackedColourRowsAndARowThatProducesNothing) {
  PsdFile f;
  f.channels = 3;
  f.width = 3;
  Be m;
  m.U16(1);
  // Row counts of the three channels, two rows each.
  m.U16(2).U16(1).U16(4).U16(2).U16(2).U16(2);
  m.U8(0xFE).U8(0xAA);            // red row 0: three 0xAA
  m.U8(0x80);                     // red row 1: nothing, the previous row stays
  m.U8(0x02).U8(1).U8(2).U8(3);   // green row 0: literal
  m.U8(0xFE).U8(0x44);            // green row 1
  // Both blue rows, three times 0x10 and then three times 0x20. They land on the right rows only
  // if the one-byte red row above advanced the data by exactly its counted size.
  m.U8(0xFE).U8(0x10).U8(0xFE).U8(0x20);
  f.merged = m;
  CImage image;
  ASSERT_EQ(ReadInto(Build(f), &image), kResultSuccess);
  EXPECT_EQ(PixelsOf(image),
            (std::vector<CPixel>{0xFFAA0110, 0xFFAA0210, 0xFFAA0310, 0xFFAA4420, 0xFFAA4420, 0xFFAA4420}));
}

TEST(PsdReader, OtherCompressionsAreRefusedBeforeTheTargetIsSized) {
  // ZIP is a form of the format the reader does not unpack; 32 is none.
  for (const auto& [compression, code] :
       {std::pair<uint16_t, ResultCode>{2, kResultNotImplemented}, {3, kResultNotImplemented}, {32, kResultInvalidFile}}) {
    PsdFile f;
    // The size is legal but would need a huge image. The width of 0 checked below shows that the
    // compression is judged before any of that memory is asked for.
    f.width = 30000;
    f.height = 30000;
    f.merged.U16(compression).U32(0xDEADBEEF);
    CImage image;
    EXPECT_EQ(ReadInto(Build(f), &image), code) << compression;
    EXPECT_EQ(image.GetWidth(), 0) << compression;
  }
  // Called directly on a sized target, the same answer.
  CImage image(2, 2);
  vCMemFile merged;
  // The two escapes are the bytes 0 and 3, which is compression 3 in big-endian order. The length
  // is passed explicitly because the first byte is a zero.
  merged.WriteRaw("\0\3", 2);
  merged.Rewind();
  EXPECT_EQ(vCPsdIO::ReadMergedImage(merged, &image, 3, 1, 3, 0), kResultNotImplemented);
}

TEST(PsdReader, MergedImageRefusesMissingPlanesAndShortData) {
  // A negative layer count asks for a transparency plane the file does not have.
  for (uint16_t compression : {0, 1}) {
    PsdFile f;
    f.channels = 3;
    f.layers = LayerSection(-1, LayerRecord({{0, 0}}));
    f.merged.U16(compression);
    // Forty bytes are more than the 16 that four raw 2 x 2 planes need. The refusal therefore
    // comes from the channel count of 3 and not from short data, which has a different code.
    for (int i = 0; i < 40; ++i) f.merged.U8(0);
    CImage image;
    EXPECT_EQ(ReadInto(Build(f), &image), kResultInvalidFile) << compression;
  }

  // A file claiming 30000 x 30000 pixels with a few bytes of rows is refused
  // before the target is sized for it.
  for (uint16_t compression : {0, 1}) {
    PsdFile f;
    f.width = 30000;
    f.height = 30000;
    // Four bytes follow the compression field. Three raw planes of this size need 2,700,000,000
    // bytes, more than a signed 32-bit number can hold, and the packed form needs 180,000 bytes
    // for its row counts alone.
    f.merged.U16(compression).U16(1).U16(1);
    CImage image;
    EXPECT_EQ(ReadInto(Build(f), &image), kResultFileReadWriteError) << compression;
    EXPECT_EQ(image.GetWidth(), 0);
  }

  // Called directly, the packed path checks the table against the data as well.
  CImage image(4, 4);
  Be m;
  // One row count where three channels of four rows need twelve, so the table itself is
  // incomplete.
  m.U16(1).U16(1);
  Stream s(m.bytes);
  EXPECT_EQ(vCPsdIO::ReadMergedImage(s.file, &image, 3, 1, 3, 0), kResultFileReadWriteError);
  // A target without a size has no pixels to write to. Called directly, ReadMergedImage reports
  // this as out of memory instead of sizing the image itself.
  CImage empty;
  Stream raw(RawPlanes({{0}}).bytes);
  EXPECT_EQ(vCPsdIO::ReadMergedImage(raw.file, &empty, 3, 1, 3, 0), kResultOutOfMemory);
}

TEST(PsdReader, SectionsRunningPastTheFileAreRefused) {
  // The layer and mask section claims more than the file holds.
  std::vector<uint8_t> bytes = Build(PsdFile());
  const size_t layer_length_at = 26 + 4 + 4 + 6;
  // The top byte of the section's length, which turns 0 into 0x7F000000.
  bytes[layer_length_at] = 0x7F;
  CImage image;
  EXPECT_EQ(ReadInto(bytes, &image), kResultInvalidFile);

  // The layer info claims more than its section.
  PsdFile f;
  // The section is 6 bytes long while the layer info inside it claims 100.
  f.layers.U32(100).U16(0);
  f.merged = RawPlanes({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  EXPECT_EQ(ReadInto(Build(f), &image), kResultInvalidFile);
}

// ---- layer records ----

TEST(PsdReader, LayerRecordFields) {
  Be blocks;
  blocks.Block("abcd", Be().U32(7));  // unknown: skipped
  Be records;
  records.Append(LayerRecord({{0xFFFF, 10}, {0, 20}, {1, 30}, {2, 40}}, "mul ", 128, 8, "Sky", blocks));
  records.Append(LayerRecord({{0, 5}}, "scrn", 7, 2, "Ground"));
  Records r;
  int32_t merged_alpha = -1;
  // The count of -2 means two records plus a transparency plane, so the list holds 2 and the flag
  // becomes 1. The channel lengths of 10 to 40 are recorded as declared although no channel data
  // follows.
  ASSERT_EQ(ReadRecords(CountAnd(-2, records), r, 3, &merged_alpha), kResultSuccess);
  EXPECT_EQ(merged_alpha, 1);
  ASSERT_EQ(r.list.count, 2);
  EXPECT_EQ(r[0].top, 1);
  EXPECT_EQ(r[0].left, 2);
  EXPECT_EQ(r[0].bottom, 5);
  EXPECT_EQ(r[0].right, 9);
  ASSERT_EQ(r[0].channels.count, 4);
  EXPECT_EQ(r[0].channels.data[0].id, 0xFFFF);
  EXPECT_EQ(r[0].channels.data[3].dataLength, 40u);
  EXPECT_EQ(r[0].blendKey, PsdKey("mul "));
  EXPECT_EQ(r[0].opacity, 128);
  EXPECT_EQ(r[0].flags, 8);
  EXPECT_EQ(r[0].name, vCString("Sky"));
  EXPECT_EQ(r[1].blendKey, PsdKey("scrn"));
  EXPECT_EQ(r[1].name, vCString("Ground"));
  EXPECT_EQ(r[1].channels.data[0].id, 0);

  // In a greyscale file the grey channel is recorded as 3.
  Records grey;
  // Only id 0 is changed to 3 in mode 1; the transparency id 0xFFFF stays as it is. The RGB
  // records above keep their 0.
  ASSERT_EQ(ReadRecords(CountAnd(1, LayerRecord({{0, 5}, {0xFFFF, 5}})), grey, 1, &merged_alpha), kResultSuccess);
  EXPECT_EQ(merged_alpha, 0);
  EXPECT_EQ(grey[0].channels.data[0].id, 3);
  EXPECT_EQ(grey[0].channels.data[1].id, 0xFFFF);
}

TEST(PsdReader, InvertedBoundsBecomeZero) {
  Be record = LayerRecord({});
  // bottom 5 -> 0, below the top of 1
  record.bytes[8] = record.bytes[9] = record.bytes[10] = record.bytes[11] = 0;
  Records r;
  ASSERT_EQ(ReadRecords(CountAnd(1, record), r), kResultSuccess);
  EXPECT_EQ(r[0].left, 0);
  EXPECT_EQ(r[0].top, 0);
  EXPECT_EQ(r[0].right, 0);
  EXPECT_EQ(r[0].bottom, 0);
}

TEST(PsdReader, RecordWithoutBlendSignatureEndsTheReadingWithSuccess) {
  Be records;
  // Bounds and one channel entry are intact, and "XXXX" stands where the blend signature belongs.
  // What was read before that point is kept, which the checks on the right edge and the channel
  // count show.
  records.U32(0).U32(0).U32(4).U32(4).U16(1).U16(0).U32(3).Key("XXXX");
  records.Append(LayerRecord({}, "diff", 9, 1, "never read"));
  Records r;
  ASSERT_EQ(ReadRecords(CountAnd(2, records), r), kResultSuccess);
  // The second record is in the list although its bytes were never interpreted. Code that walks
  // the list has to expect such records, which hold the defaults "norm", 255 and an empty name.
  ASSERT_EQ(r.list.count, 2);
  EXPECT_EQ(r[0].right, 4);
  EXPECT_EQ(r[0].channels.count, 1);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(r[i].blendKey, PsdKey("norm"));
    EXPECT_EQ(r[i].opacity, 255);
    EXPECT_TRUE(r[i].name.IsEmpty());
  }
}

TEST(PsdReader, NamesArePaddedToFourBytes) {
  // Each name is followed by a section block; it is found only when the
  // padding is skipped exactly.
  for (const std::string name : {"", "abc", "abcd", "abcdefgh"}) {
    Be blocks;
    // The block's "dark" replaces the record's own "norm". If the padding were skipped wrongly the
    // block would be missed, leaving section type 0 and "norm".
    blocks.Block("lsct", Be().U32(2).Key("8BIM").Key("dark"));
    Records r;
    ASSERT_EQ(ReadRecords(CountAnd(1, LayerRecord({}, "norm", 255, 0, name, blocks)), r), kResultSuccess);
    EXPECT_EQ(r[0].name, vCString(name.c_str())) << name;
    EXPECT_EQ(r[0].sectionType, 2) << name;
    EXPECT_EQ(r[0].blendKey, PsdKey("dark")) << name;
  }
}

TEST(PsdReader, SectionAndUnicodeNameBlocks) {
  struct Case {
    Be payload;
    int32_t section;
    uint32_t key;
  };
  // Each record starts with the key "lite", so a result of "lite" means the block left the key
  // alone. The block's own key is taken from the 12-byte payload signed "8BIM". The 16-byte
  // payload also carries "mul ", but a section of type 1 is expected to end up as "pass" there.
  // With the other signature the type still counts and only the key is passed over.
  const Case cases[] = {
      {Be().U32(1).Key("8BIM").Key("mul ").U32(0), 1, PsdKey("pass")},  // length 16
      {Be().U32(3).Key("8BIM").Key("mul "), 3, PsdKey("mul ")},         // length 12
      {Be().U32(2).Key("8B64").Key("mul "), 2, PsdKey("lite")},         // 12, other signature
      {Be().U32(1), 1, PsdKey("pass")},                                 // length 4
      {Be().U16(1), 0, PsdKey("lite")},                                 // too short: ignored
  };
  for (const Case& c : cases) {
    Be blocks;
    blocks.Block("lsct", c.payload);
    Records r;
    ASSERT_EQ(ReadRecords(CountAnd(1, LayerRecord({}, "lite", 255, 0, "", blocks)), r), kResultSuccess);
    EXPECT_EQ(r[0].sectionType, c.section);
    EXPECT_EQ(r[0].blendKey, c.key) << c.payload.bytes.size();
  }

  // The Unicode name replaces the Pascal one; one longer than its block is not read.
  Be good;
  // The count is in 16-bit units, not bytes: 3 units take 6 bytes, and the zero after them is
  // outside the name.
  good.Block("luni", Be().U32(3).U16(u'Ä').U16('b').U16('c').U16(0));
  Records r;
  ASSERT_EQ(ReadRecords(CountAnd(1, LayerRecord({}, "norm", 255, 0, "Abc", good)), r), kResultSuccess);
  EXPECT_EQ(r[0].name, vCString(u"\u00C4bc"));
  Be too_long;
  // Nine units would take 18 bytes while the block holds 4 after the count. The name read earlier
  // has to survive, so "Abc" is expected.
  too_long.Block("luni", Be().U32(9).U16('x').U16('y'));
  Records r2;
  ASSERT_EQ(ReadRecords(CountAnd(1, LayerRecord({}, "norm", 255, 0, "Abc", too_long)), r2), kResultSuccess);
  EXPECT_EQ(r2[0].name, vCString("Abc"));
}

TEST(PsdReader, BlocksThatOverrunTheExtraDataEndTheBlockLoop) {
  Be blocks;
  // The header claims 400 bytes and 4 follow. The block is dropped without an error, and the
  // second record must still be found, so the reader has to continue after the extra data and not
  // wherever the block loop stopped.
  blocks.Key("8BIM").Key("lsct").U32(400).U32(1);  // longer than what is left
  Be records;
  records.Append(LayerRecord({}, "norm", 255, 0, "A", blocks));
  records.Append(LayerRecord({}, "dark", 255, 0, "B"));
  Records r;
  ASSERT_EQ(ReadRecords(CountAnd(2, records), r), kResultSuccess);
  EXPECT_EQ(r[0].sectionType, 0);
  EXPECT_EQ(r[1].name, vCString("B"));
  EXPECT_EQ(r[1].blendKey, PsdKey("dark"));
}

TEST(PsdReader, TextLayerBlocksKeepTheirRawBytes) {
  // Version 2: the text reader leaves the block alone, the record keeps it.
  Be first;
  first.U16(2).U32(0x01020304);
  Be second;
  second.U16(2).U8(0x55);
  Be blocks;
  blocks.Block("TySh", first).Block("tySh", second);
  Records r;
  ASSERT_EQ(ReadRecords(CountAnd(1, LayerRecord({}, "norm", 255, 0, "T", blocks)), r), kResultSuccess);
  ASSERT_NE(r[0].text, nullptr);
  vCMemFile* raw = r[0].text->rawBlock;
  ASSERT_NE(raw, nullptr);
  // The later block replaced the earlier one.
  const Be expected = Be().Block("tySh", second);
  ASSERT_EQ(raw->GetLength(), static_cast<int64_t>(expected.bytes.size()));
  EXPECT_EQ(std::memcmp(raw->GetBlock()->data, expected.bytes.data(), expected.bytes.size()), 0);

  // A failure of the text reader ends the layer reading with its code.
  Be truncated;
  // Version 1 makes the text reader go on into the block, which ends after four more bytes.
  // Version 2 above is never parsed, so it cannot fail this way.
  truncated.Block("TySh", Be().U16(1).U32(0));
  Records bad;
  EXPECT_EQ(ReadRecords(CountAnd(1, LayerRecord({}, "norm", 255, 0, "T", truncated)), bad),
            kResultFileReadWriteError);
  // The record being read when the error came is already in the list and still has to be freed by
  // the list's owner.
  EXPECT_EQ(bad.list.count, 1);
}

TEST(PsdReader, LayerRecordRefusals) {
  struct Case {
    const char* what;
    Be info;
    ResultCode expected;
  };
  Be many_channels;
  many_channels.U32(0).U32(0).U32(1).U32(1).U16(1001);
  // All 1001 entries are really there, so the number of channels is the only thing to refuse.
  for (int i = 0; i < 1001; ++i) many_channels.U16(0).U32(0);
  Be long_channel = LayerRecord({{0, 0x7FFFFFFF}});
  Be few_entries;
  // 900 channels are within the limit but need 5400 bytes of entries, and a single entry of 6
  // follows.
  few_entries.U32(0).U32(0).U32(1).U32(1).U16(900).U16(0).U32(0);
  // The extra data claims more bytes than the file holds.
  Be long_extra;
  long_extra.U32(0).U32(0).U32(1).U32(1).U16(0).Key("8BIM").Key("norm").U32(0xFF000000).U32(5000).U32(0);
  // The layer mask data runs past the extra data.
  Be long_mask;
  long_mask.U32(0).U32(0).U32(1).U32(1).U16(0).Key("8BIM").Key("norm").U32(0xFF000000);
  // The extra data is 12 bytes long and the mask claims 20. Those 20 bytes do exist in the file,
  // so checking against the file's length alone would let this record through.
  long_mask.U32(12).U32(20).U32(0).U32(0).U32(0).U32(0).U32(0);
  // The name runs past the extra data.
  Be long_name;
  long_name.U32(0).U32(0).U32(1).U32(1).U16(0).Key("8BIM").Key("norm").U32(0xFF000000);
  // After the two empty fields and the name's length byte, 3 of the 12 extra bytes are left for a
  // name of 200.
  long_name.U32(12).U32(0).U32(0).U8(200).U8('a').U8('b').U8('c').U32(0).U32(0);
  Be cut_short = LayerRecord({}, "norm", 255, 0, "Name");
  cut_short.bytes.resize(26);  // ends after the blend key
  // Two kinds of failure are kept apart: a length or count that cannot be true makes the file
  // invalid, while data that simply stops in the middle of a record is a read error.
  const Case cases[] = {
      {"more than 1000 channels", CountAnd(1, many_channels), kResultInvalidFile},
      {"a channel longer than the file", CountAnd(1, long_channel), kResultInvalidFile},
      {"channel entries past the file", CountAnd(1, few_entries), kResultInvalidFile},
      {"extra data past the file", CountAnd(1, long_extra), kResultInvalidFile},
      {"mask data past the extra data", CountAnd(1, long_mask), kResultInvalidFile},
      {"a name past the extra data", CountAnd(1, long_name), kResultInvalidFile},
      {"more records than the file could hold", CountAnd(-3000, LayerRecord({})), kResultInvalidFile},
      {"a record cut short", CountAnd(1, cut_short), kResultFileReadWriteError},
  };
  for (const Case& c : cases) {
    Records r;
    EXPECT_EQ(ReadRecords(c.info, r), c.expected) << c.what;
  }
  Records none;
  int32_t merged_alpha = -1;
  // No layers is a valid section. The flag must still be written, so it changes from -1 to 0.
  EXPECT_EQ(ReadRecords(CountAnd(0, Be()), none, 3, &merged_alpha), kResultSuccess);
  EXPECT_EQ(none.list.count, 0);
  EXPECT_EQ(merged_alpha, 0);
}

TEST(PsdReader, ReadingAFileWithALayeredSectionAndATextLayer) {
  Be text;
  text.Block("TySh", Be().U16(2));
  PsdFile f;
  f.channels = 4;
  Be records;
  records.Append(LayerRecord({{0xFFFF, 2}, {0, 2}, {1, 2}, {2, 2}}, "norm", 255, 0, "Back"));
  records.Append(LayerRecord({{0xFFFF, 2}, {0, 2}, {1, 2}, {2, 2}}, "over", 200, 0, "Words", text));
  // Put together by hand instead of with LayerSection, because the channel data belongs inside the
  // layer info, behind the records.
  Be info;
  info.U16(static_cast<uint16_t>(-2)).Append(records);
  // Two layers with four channels each make eight fields of 2 bytes, matching the declared channel
  // lengths of 2.
  for (int i = 0; i < 8; ++i) info.U16(0);  // the channels' compression fields
  f.layers.Section(info).U32(0);
  f.merged = RawPlanes({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
  CImage image;
  ASSERT_EQ(ReadInto(Build(f), &image), kResultSuccess);
  // The fourth plane, 13 to 16, supplies alpha because the count is negative: the first pixel is
  // 0D, 01, 05, 09. The layer section has to be skipped exactly for these values to appear.
  EXPECT_EQ(PixelsOf(image), (std::vector<CPixel>{0x0D010509, 0x0E02060A, 0x0F03070B, 0x1004080C}));
}

// ---- run-length rows ----

TEST(PsdReader, UnpackRleRow) {
  struct Case {
    const char* what;
    std::vector<uint8_t> packed;
    int32_t bytes_per_channel;
    int32_t row_size;
    ResultCode expected;
    std::vector<uint8_t> row;  // the whole row afterwards (it starts as 0xEE)
  };
  // A control byte n up to 0x7F copies n + 1 literal bytes, and one above 0x80 repeats the next
  // byte 257 - n times: 0xFE gives 3 and 0xFD gives 4. Sizes count bytes even for 16-bit rows. A
  // step that does not fit is refused as a whole and writes nothing, while earlier steps stay, as
  // the 7 in the last case shows.
  const Case cases[] = {
      {"repeat", {0xFE, 0xAA}, 1, 4, kResultSuccess, {0xAA, 0xAA, 0xAA, 0xEE}},
      {"no-op ends the row", {0x80}, 1, 2, kResultSuccess, {0xEE, 0xEE}},
      {"literal then repeat", {0x01, 1, 2, 0xFF, 3}, 1, 4, kResultSuccess, {1, 2, 3, 3}},
      {"16-bit rows count bytes", {0xFD, 0xC8, 0x01, 0x1E, 0x00}, 2, 6, kResultSuccess, {0xC8, 0xC8, 0xC8, 0xC8, 0x1E, 0x00}},
      {"literal past the row", {0x03, 1, 2, 3, 4}, 1, 3, kResultFileReadWriteError, {0xEE, 0xEE, 0xEE}},
      {"repeat past the row", {0xFD, 9}, 1, 3, kResultFileReadWriteError, {0xEE, 0xEE, 0xEE}},
      {"literal past its packed bytes", {0x03, 1, 2}, 1, 4, kResultFileReadWriteError, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"repeat without its byte", {0x00, 7, 0xFE}, 1, 4, kResultFileReadWriteError, {7, 0xEE, 0xEE, 0xEE}},
  };
  for (const Case& c : cases) {
    // A byte after the row's packed bytes must not be taken for them.
    std::vector<uint8_t> bytes = c.packed;
    bytes.push_back(0x42);
    Stream s(bytes);
    CMemBlock row;
    ASSERT_TRUE(row.SetSize(c.row_size, 0));
    // The fill value shows which bytes were written, including those that must stay untouched
    // after a short row or an error.
    std::memset(row.data, 0xEE, static_cast<size_t>(c.row_size));
    EXPECT_EQ(vCPsdIO::UnpackRleRow(s.file, row, c.bytes_per_channel, static_cast<uint32_t>(c.packed.size())),
              c.expected)
        << c.what;
    EXPECT_EQ(std::vector<uint8_t>(row.data, row.data + row.size), c.row) << c.what;
    // The position ends right behind the packed bytes in every case, errors and the early 0x80
    // included, so the next row always starts where the size table says.
    EXPECT_EQ(s.file.GetPosition(), static_cast<int64_t>(c.packed.size())) << c.what;
  }

  Stream s({0xFE, 0xAA});
  CMemBlock row;
  ASSERT_TRUE(row.SetSize(4, 1));
  // A packed size of 0 is refused with the out of memory code, whereas the no-op case shows that a
  // row of one byte that produces nothing is accepted.
  EXPECT_EQ(vCPsdIO::UnpackRleRow(s.file, row, 1, 0), kResultOutOfMemory);
  // Three bytes are asked of a file of two. Its length is checked afterwards because a failed read
  // must not make the memory file grow.
  EXPECT_EQ(vCPsdIO::UnpackRleRow(s.file, row, 1, 3), kResultFileReadWriteError);
  EXPECT_EQ(s.file.GetLength(), 2);
}

// ---- resources, detection and blend keys ----

TEST(PsdReader, ResolutionResource) {
  // Reading the resource overwrites a global record. The copy restores it for other tests and
  // serves as the reference for the later checks that nothing changed.
  const PsdResolutionRecord saved = PsdResolutionInfo;
  EXPECT_EQ(saved.hRes, 75u << 16);
  EXPECT_EQ(saved.widthUnit, 5);

  Be payload;
  // Sixteen bytes in all. The resolutions are fixed-point numbers with the whole part in the upper
  // 16 bits, so 300 is written as 300 << 16.
  payload.U32(300u << 16).U16(2).U16(3).U32(150u << 16).U16(1).U16(4);
  {
    Stream s(payload.bytes);
    ASSERT_EQ(vCPsdIO::ReadImageResource(s.file, 1005, 16), kResultSuccess);
  }
  EXPECT_EQ(PsdResolutionInfo.hRes, 300u << 16);
  EXPECT_EQ(PsdResolutionInfo.hResUnit, 2);
  EXPECT_EQ(PsdResolutionInfo.widthUnit, 3);
  EXPECT_EQ(PsdResolutionInfo.vRes, 150u << 16);
  EXPECT_EQ(PsdResolutionInfo.vResUnit, 1);
  EXPECT_EQ(PsdResolutionInfo.heightUnit, 4);
  PsdResolutionInfo = saved;

  // Too short for the record, another id, and an empty payload read as nothing.
  Stream shorter(payload.bytes);
  EXPECT_EQ(vCPsdIO::ReadImageResource(shorter.file, 1005, 12), kResultSuccess);
  // The 12 bytes are consumed even though they are too few to use, so a caller walking the
  // resources stays in step.
  EXPECT_EQ(shorter.file.GetPosition(), 12);
  Stream other(payload.bytes);
  EXPECT_EQ(vCPsdIO::ReadImageResource(other.file, 1006, 16), kResultSuccess);
  EXPECT_EQ(PsdResolutionInfo.hRes, saved.hRes);
  Stream empty(payload.bytes);
  EXPECT_EQ(vCPsdIO::ReadImageResource(empty.file, 1005, 0), kResultSuccess);
  EXPECT_EQ(empty.file.GetPosition(), 0);
  Stream past(payload.bytes);
  // One byte more than the stream holds. This is the one length here that is an error, and the
  // global record has to remain unchanged.
  EXPECT_EQ(vCPsdIO::ReadImageResource(past.file, 1005, 17), kResultInvalidFile);
  EXPECT_EQ(PsdResolutionInfo.hRes, saved.hRes);
}

TEST(PsdReader, IsPsdStreamLeavesThePosition) {
  const std::vector<uint8_t> psd = {'x', '8', 'B', 'P', 'S', 0};
  Stream s(psd);
  EXPECT_EQ(vCPsdIO::IsPsdStream(s.file), 0);
  s.file.Seek(1);
  EXPECT_EQ(vCPsdIO::IsPsdStream(s.file), 1);
  EXPECT_EQ(s.file.GetPosition(), 1);
  // Three bytes remain from here, fewer than a signature. The short read counts as "not a PSD",
  // and the position still has to be put back.
  s.file.Seek(3);
  EXPECT_EQ(vCPsdIO::IsPsdStream(s.file), 0);
  EXPECT_EQ(s.file.GetPosition(), 3);
  Stream shorter({'8', 'B', 'P'});
  EXPECT_EQ(vCPsdIO::IsPsdStream(shorter.file), 0);
  EXPECT_EQ(shorter.file.GetPosition(), 0);
}

TEST(PsdReader, BlendKeyTable) {
  struct Row {
    const char* key;
    int32_t read;
    std::vector<int32_t> written;
  };
  // The two directions are not inverses. Several modes share a key, so mode 7 is written as "mul "
  // and read back as 25; likewise 8 becomes 23 and 17 becomes 24. The value -1 stands for a mode
  // outside the table, which is written as "norm".
  const Row rows[] = {
      {"norm", 0, {0, 27, 28, -1}}, {"dark", 1, {1}},   {"lite", 2, {2}},   {"hue ", 3, {3}},
      {"sat ", 4, {4}},             {"colr", 5, {5}},   {"lum ", 6, {6}},   {"mul ", 25, {7, 25}},
      {"scrn", 23, {8, 23}},        {"diss", 9, {9}},   {"over", 10, {10}}, {"hLit", 11, {11}},
      {"sLit", 12, {12}},           {"diff", 13, {13}}, {"smud", 14, {14}}, {"div ", 15, {15}},
      {"idiv", 16, {16}},           {"lbrn", 24, {17, 24}}, {"lddg", 18, {18}}, {"vLit", 19, {19}},
      {"lLit", 20, {20}},           {"pLit", 21, {21}}, {"hMix", 22, {22}}, {"pass", 26, {26}},
  };
  for (const Row& row : rows) {
    // Each character goes through uint8_t first, because a negative char would otherwise be
    // widened with set bits and spoil the bytes above it.
    const uint32_t key = (static_cast<uint32_t>(static_cast<uint8_t>(row.key[0])) << 24) |
                         (static_cast<uint32_t>(static_cast<uint8_t>(row.key[1])) << 16) |
                         (static_cast<uint32_t>(static_cast<uint8_t>(row.key[2])) << 8) |
                         static_cast<uint8_t>(row.key[3]);
    EXPECT_EQ(vCPsdIO::LayerBlendModeFromKey(key), row.read) << row.key;
    for (int32_t mode : row.written) EXPECT_EQ(vCPsdIO::KeyFromLayerBlendMode(mode), key) << mode;
  }
  // A key without an entry reads as mode 0, the same as "norm".
  EXPECT_EQ(vCPsdIO::LayerBlendModeFromKey(PsdKey("fsub")), 0);
}

// ---- files that other programs wrote ----

namespace fs = std::filesystem;

fs::path Fixture(const std::string& name) { return fs::path(TINTORA_TESTDATA_DIR) / "psd" / name; }

// Opens a fixture through the disk stream, as the image dispatch does.
bool OpenFixture(vCFile& file, const std::string& name) {
  const std::string native = Fixture(name).string();
  // One unit per byte of the path plus the terminator. UTF-8 never decodes to more UTF-16 units
  // than it has bytes, so such a path fits.
  std::u16string text(native.size() + 1, u'\0');
  if (plat::FromNativePath(native.c_str(), -1, text.data(), static_cast<int32_t>(text.size())) <= 0) return false;
  const vCFRef ref{vCString(text.c_str())};
  return file.Open(&ref, kFileAccessRead) == kResultSuccess;
}

// The merged image as its writer reads it back: 8-bit RGBA rows.
std::vector<CPixel> ExpectedPixels(const std::string& name) {
  // A file that cannot be opened gives an empty list, which the callers notice by comparing sizes.
  std::ifstream in(Fixture(name), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<CPixel> out;
  // Stops before an incomplete group of four at the end. The bytes 10 20 30 FF become the pixel
  // 0xFF102030, with alpha moved from last to first.
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    // The step through uint8_t keeps a byte such as 0x80 from being sign-extended and filling the
    // channels above it.
    const auto b = [&](size_t k) { return static_cast<CPixel>(static_cast<uint8_t>(bytes[i + k])); };
    out.push_back(b(3) << 24 | b(0) << 16 | b(1) << 8 | b(2));
  }
  return out;
}

TEST(PsdReaderFixtures, MergedImagesMatchWhatTheirWritersReadBack) {
  const char* names[] = {"im_rgb8_layers", "im_rgb8_alpha_raw", "im_rgb16", "im_rgb16_raw",
                         "im_grey8_layers", "gimp_rgb8_groups"};
  for (const std::string name : names) {
    SCOPED_TRACE(name);
    vCFile file;
    ASSERT_TRUE(OpenFixture(file, name + ".psd"));
    // Runs on the same stream just before the reading, which works only because the check leaves
    // the position at the start.
    EXPECT_EQ(vCPsdIO::IsPsdStream(file), 1);
    CImage image;
    vCPsdIO io;
    ASSERT_EQ(io.Read(file, &image), kResultSuccess);
    ASSERT_EQ(image.GetWidth(), 8);
    ASSERT_EQ(image.GetHeight(), 6);
    const std::vector<CPixel> expected = ExpectedPixels(name + ".rgba");
    // 8 x 6 pixels. This has to stop the test on failure, since the loop below indexes both lists
    // by this size.
    ASSERT_EQ(expected.size(), 48u);
    const std::vector<CPixel> got = PixelsOf(image);
    int32_t clear = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      // The colour of a fully clear pixel means nothing.
      if (PixelAlpha(expected[i]) == 0) {
        ++clear;
        EXPECT_EQ(PixelAlpha(got[i]), 0u) << i;
      } else {
        EXPECT_EQ(got[i], expected[i]) << i << std::hex << " got " << got[i] << " expected " << expected[i];
      }
    }
    // The transparent merged image has its clear surround.
    if (name == "im_rgb8_alpha_raw") {
      // Only 16 of the 48 pixels are visible. Counting the clear ones proves that the comparison
      // really went through transparent pixels in this file.
      EXPECT_EQ(clear, 48 - 16);
    }
  }

  // A greyscale file into one byte a pixel gives the grey values themselves.
  vCFile file;
  ASSERT_TRUE(OpenFixture(file, "im_grey8_layers.psd"));
  CImage8 grey;
  vCPsdIO io;
  ASSERT_EQ(io.Read(file, &grey), kResultSuccess);
  const std::vector<CPixel> expected = ExpectedPixels("im_grey8_layers.rgba");
  const std::vector<uint8_t> values = BytesOf(grey);
  ASSERT_EQ(values.size(), expected.size());
  // Red, green and blue are equal in a grey pixel, so any one of them can stand for the grey
  // value.
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], PixelRed(expected[i])) << i;
}

TEST(PsdReaderFixtures, LayerRecordsMatchWhatPsdToolsLists) {
  struct Layer {
    const char16_t* name;
    const char* key;
    uint8_t opacity;
    int32_t section;
  };
  struct File {
    const char* name;
    int32_t merged_alpha;
    std::vector<Layer> layers;
  };
  // Layers are listed in file order, from the bottom up. A group therefore starts with its closing
  // marker of type 3, followed by its content, and ends with the folder itself of type 1, so
  // "Glow" lies inside "Folder".
  const File files[] = {
      {"gimp_rgb8_groups.psd",
       0,
       {{u"Paper", "norm", 255, 0},
        {u"Ink", "mul ", 255, 0},
        {u"</Layer group>", "norm", 255, 3},
        {u"Glow", "scrn", 153, 0},
        {u"Folder", "norm", 255, 1}}},
      {"im_grey8_layers.psd", 1, {{u"Ground", "norm", 255, 0}, {u"Sky", "norm", 255, 0}}},
      {"im_rgb16.psd", 0, {{u"Ground", "norm", 255, 0}}},
      {"im_rgb8_alpha_raw.psd", 1, {{u"Sky", "norm", 255, 0}}},
      {"im_rgb8_layers.psd", 1, {{u"Ground", "norm", 255, 0}, {u"Sky", "norm", 255, 0}}},
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    vCFile file;
    ASSERT_TRUE(OpenFixture(file, f.name));
    // To the layer count: past the header, colour mode data and image
    // resources, then the layer and mask length and the layer info length.
    uint16_t mode = 0;
    uint32_t length = 0;
    // The mode is the last field of the 26-byte header. Reading it leaves the position at the
    // first of the two sections that the loop skips.
    ASSERT_EQ(file.Seek(24), kResultSuccess);
    ASSERT_EQ(file.ReadUInt16BE(mode), kResultSuccess);
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(file.ReadUInt32BE(length), kResultSuccess);
      // The position is taken after the length was read, so the length counts from the first byte
      // of the section's content.
      ASSERT_EQ(file.Seek(file.GetPosition() + length), kResultSuccess);
    }
    ASSERT_EQ(file.Seek(file.GetPosition() + 8), kResultSuccess);
    Records r;
    int32_t merged_alpha = -1;
    // The mode read from the file is passed on because it affects the channel ids. The stream must
    // stand exactly on the layer count here.
    ASSERT_EQ(vCPsdIO::ReadLayerRecords(file, r.list, mode, merged_alpha), kResultSuccess);
    EXPECT_EQ(merged_alpha, f.merged_alpha);
    ASSERT_EQ(r.list.count, static_cast<int32_t>(f.layers.size()));
    for (int32_t i = 0; i < r.list.count; ++i) {
      const Layer& want = f.layers[static_cast<size_t>(i)];
      EXPECT_EQ(r[i].name, vCString(want.name)) << i;
      EXPECT_EQ(r[i].blendKey, (static_cast<uint32_t>(want.key[0]) << 24 | static_cast<uint32_t>(want.key[1]) << 16 |
                                static_cast<uint32_t>(want.key[2]) << 8 | static_cast<uint32_t>(want.key[3])))
          << i;
      EXPECT_EQ(r[i].opacity, want.opacity) << i;
      EXPECT_EQ(r[i].sectionType, want.section) << i;
      EXPECT_EQ(r[i].text, nullptr);
    }
  }
}

}  // namespace
