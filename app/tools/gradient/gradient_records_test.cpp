/*
 * Checks gradient records and gradient files from both sides: bytes built by hand with LeBytes are
 * held against what CTNGradient writes, and the same kind of bytes, whole or damaged, are fed to
 * its readers. The record and stop builders nest into each other as the format does, and
 * SmallGradient and SmallRecords are one gradient in its two forms, so a change to one needs the
 * same change to the other. The record tests work on bare records in a memory stream. The
 * fixture's tests wrap those records in the chunks of a file and need the codec lists for the
 * preview.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/tools/gradient/gradient.h"
#include "app/tools/gradient/gradient_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using gradient_test::LeBytes;

// Copies the bytes out, so the result stays valid whatever later happens to the stream. A null
// block gives an empty vector, which then fails the comparison instead of being dereferenced.
std::vector<uint8_t> BytesOf(vCMemFile& stream) {
  const uint8_t* data = stream.OwnedBlockData();
  return data == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(data, data + stream.GetLength());
}

// "Ab" gives a payload of 2 x 2 + 6 = 10 bytes, 22 with the 12-byte chunk header. An empty name
// still gets its record, with size 0, as WriteRecords does it.
LeBytes NameRecord(const std::u16string& name) {
  LeBytes payload;
  if (!name.empty()) payload.Text(name).U16(13).U16(10).U16(0);
  return LeBytes().Chunk(kTagGradientName, payload);
}

// The nested records must stay in the order of WriteColourStopRecords, since the results are
// compared byte for byte. Values go in unclamped and the kind as a raw uint32, so tests can also
// store values that are out of range.
LeBytes ColourStopRecord(uint32_t kind, float r, float g, float b, float location, float midpoint) {
  LeBytes nested;
  nested.Chunk(kTagColourStopKind, LeBytes().U32(kind))
      .Chunk(kTagColourStopColour, LeBytes().F32(r).F32(g).F32(b))
      .Chunk(kTagColourStopLocation, LeBytes().F32(location))
      .Chunk(kTagColourStopMidpoint, LeBytes().F32(midpoint));
  return LeBytes().Chunk(kTagColourStop, nested);
}

// Same order as in WriteOpacityStopRecords: opacity, location, midpoint. The nested part is three
// records of 12 + 4 bytes, 48 in all.
LeBytes OpacityStopRecord(float opacity, float location, float midpoint) {
  LeBytes nested;
  nested.Chunk(kTagOpacityStopOpacity, LeBytes().F32(opacity))
      .Chunk(kTagOpacityStopLocation, LeBytes().F32(location))
      .Chunk(kTagOpacityStopMidpoint, LeBytes().F32(midpoint));
  return LeBytes().Chunk(kTagOpacityStop, nested);
}

// "Ab", smoothness 0.5, one stop of each kind.
CTNGradient SmallGradient() {
  CTNGradient gradient;
  gradient.SetName(vCString(u"Ab"));
  gradient.SetSmoothness(0.5f);
  CTNGradientPoint colour;
  // The midpoint is left at its default, which SmallRecords spells out as 0.5. A different default
  // would break the byte comparison.
  colour.location = 0.25f;
  colour.kind = kStopOwnColour;
  SetStopColour(colour, 1.0f, 0.5f, 0.0f);
  gradient.AddColourStop(colour);
  CTNAlphaPoint alpha;
  alpha.opacity = 0.75f;
  alpha.location = 1.0f;
  alpha.midpoint = 0.4f;
  gradient.AddOpacityStop(alpha);
  return gradient;
}

LeBytes SmallRecords() {
  LeBytes r = NameRecord(u"Ab");
  r.Chunk(kTagGradientSmoothness, LeBytes().F32(0.5f));
  // The count has to come before its stops: the reader starts from a declared count of 0 and
  // passes over a stop at or past that count.
  r.Chunk(kTagColourStopCount, LeBytes().U32(1)).Append(ColourStopRecord(0, 1.0f, 0.5f, 0.0f, 0.25f, 0.5f));
  r.Chunk(kTagOpacityStopCount, LeBytes().U32(1)).Append(OpacityStopRecord(0.75f, 1.0f, 0.4f));
  return r;
}

// Reads the records into a gradient that held something before.
ResultCode ReadRecords(const LeBytes& records, CTNGradient* out) {
  vCMemFile stream;
  gradient_test::Load(stream, records.bytes);
  // ReadFromStream clears the gradient before it walks the records, so "before" must be gone even
  // when the records hold no name at all.
  out->SetName(vCString(u"before"));
  const ResultCode code = out->ReadFromStream(&stream, static_cast<int64_t>(records.bytes.size()));
  // The walk ends with a seek to start + size, also when it stops early or the counts disagree. A
  // caller can therefore carry on behind the block whatever the result.
  EXPECT_EQ(stream.GetPosition(), static_cast<int64_t>(records.bytes.size()));
  return code;
}

// Floats are compared exactly, because values inside 0..1 are stored and read back as the same 32
// bits. Ids are left out, as they are not part of the records.
void ExpectSameGradient(const CTNGradient& a, const CTNGradient& b) {
  EXPECT_EQ(std::u16string(a.GetName().c_str()), std::u16string(b.GetName().c_str()));
  EXPECT_EQ(a.GetSmoothness(), b.GetSmoothness());
  // The counts are asserted so that the loops below never index past the stops of b. A failed
  // assertion leaves only this helper, and the calling test runs on.
  ASSERT_EQ(a.GetColourStopCount(), b.GetColourStopCount());
  ASSERT_EQ(a.GetOpacityStopCount(), b.GetOpacityStopCount());
  for (int32_t i = 0; i < a.GetColourStopCount(); ++i) {
    const CTNGradientPoint* x = a.GetColourStopAt(i);
    const CTNGradientPoint* y = b.GetColourStopAt(i);
    EXPECT_EQ(x->location, y->location);
    EXPECT_EQ(x->midpoint, y->midpoint);
    EXPECT_EQ(x->kind, y->kind);
    EXPECT_EQ(x->red, y->red);
    EXPECT_EQ(x->green, y->green);
    EXPECT_EQ(x->blue, y->blue);
  }
  for (int32_t i = 0; i < a.GetOpacityStopCount(); ++i) {
    EXPECT_EQ(a.GetOpacityStopAt(i)->opacity, b.GetOpacityStopAt(i)->opacity);
    EXPECT_EQ(a.GetOpacityStopAt(i)->location, b.GetOpacityStopAt(i)->location);
    EXPECT_EQ(a.GetOpacityStopAt(i)->midpoint, b.GetOpacityStopAt(i)->midpoint);
  }
}

TEST(GradientRecords, AreWrittenByteForByteAndReadBack) {
  vCMemFile written;
  ASSERT_EQ(kResultSuccess, SmallGradient().WriteRecords(&written));
  EXPECT_EQ(BytesOf(written), SmallRecords().bytes);

  CTNGradient read;
  ASSERT_EQ(kResultSuccess, ReadRecords(SmallRecords(), &read));
  ExpectSameGradient(read, SmallGradient());
  EXPECT_EQ(read.GetColourStopAt(0)->id, 0) << "ids are not stored";

  // Without stops only the name and the smoothness are written.
  CTNGradient bare;
  vCMemFile plain;
  ASSERT_EQ(kResultSuccess, bare.WriteRecords(&plain));
  LeBytes expected = NameRecord(u"");
  expected.Chunk(kTagGradientSmoothness, LeBytes().F32(1.0f));
  EXPECT_EQ(BytesOf(plain), expected.bytes);
  // The gradient still holds the two stops of the first read here, so the zero count below also
  // shows that reading replaces old stops instead of adding to them.
  ASSERT_EQ(kResultSuccess, ReadRecords(expected, &read));
  EXPECT_EQ(read.GetColourStopCount() + read.GetOpacityStopCount(), 0);
}

TEST(GradientRecords, NamesKindsAndValuesAreTakenAsTheReaderAllowsThem) {
  CTNGradient read;
  const struct {
    LeBytes name;
    std::u16string expected;
  } names[] = {
      {NameRecord(u""), u"Nuvo"},
      {LeBytes(), u""},
      {NameRecord(u" \tDawn sky \t"), u"Dawn sky"},
      // A text without its line end and NUL stops at the record's end.
      {LeBytes().Chunk(kTagGradientName, LeBytes().Text(u"Dusk")), u"Dusk"},
  };
  for (const auto& n : names) {
    ASSERT_EQ(kResultSuccess, ReadRecords(n.name, &read));
    EXPECT_EQ(std::u16string(read.GetName().c_str()), n.expected);
  }

  const float nan = std::numeric_limits<float>::quiet_NaN();
  LeBytes stops;
  // Smoothness goes through Unit, which clamps to 0..1, so 3.0 reads back as 1.0.
  stops.Chunk(kTagGradientSmoothness, LeBytes().F32(3.0f));
  stops.Chunk(kTagColourStopCount, LeBytes().U32(3));
  // Out of location order, and with kinds and values past the ranges.
  stops.Append(ColourStopRecord(7, 1.5f, -2.0f, nan, 0.9f, 2.0f));
  // The kind is read as a signed number: 0xFFFFFFFF becomes -1 and falls back to the stop's own
  // colour, while 7 in the stop before is positive and becomes the background.
  stops.Append(ColourStopRecord(0xFFFFFFFFu, 0.5f, 0.5f, 0.5f, 0.1f, -1.0f));
  stops.Append(ColourStopRecord(1, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f));
  ASSERT_EQ(kResultSuccess, ReadRecords(stops, &read));
  EXPECT_EQ(read.GetSmoothness(), 1.0f);
  ASSERT_EQ(read.GetColourStopCount(), 3);
  // The stops come in at 0.9, 0.1 and 0.5. Neither 0.1 nor 0.5 reaches the last held location,
  // 0.9, so both take the sorted insert and the order becomes 0.1, 0.5, 0.9.
  EXPECT_EQ(read.GetColourStopAt(0)->location, 0.1f);
  EXPECT_EQ(read.GetColourStopAt(0)->kind, kStopOwnColour);
  EXPECT_EQ(read.GetColourStopAt(0)->midpoint, 0.0f);
  EXPECT_EQ(read.GetColourStopAt(1)->kind, kStopForeground);
  const CTNGradientPoint* last = read.GetColourStopAt(2);
  EXPECT_EQ(last->kind, kStopBackground);
  EXPECT_EQ(last->red, 1.0f);
  EXPECT_EQ(last->green, 0.0f);
  // The stored blue is NaN, which must come out as 0 and not travel on into the ramp.
  EXPECT_EQ(last->blue, 0.0f);
  EXPECT_EQ(last->midpoint, 1.0f);
}

// Three stops at one location: read back, they keep their order (and so
// the colour the gradient takes at that location), where a sorted insert
// would put the third first.
TEST(GradientRecords, StopsSharingALocationKeepTheirOrderThroughAFile) {
  CTNGradient gradient;
  gradient.SetName(vCString(u"Edge"));
  gradient.SetSmoothness(0.0f);
  for (const float red : {0.1f, 0.2f, 0.3f}) {
    CTNGradientPoint stop;
    stop.location = 0.0f;
    stop.kind = kStopOwnColour;
    SetStopColour(stop, red, 0.0f, 0.0f);
    gradient.AddColourStop(stop);
  }
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, gradient.WriteRecords(&stream));
  // Writing leaves the stream at its end, and ReadFromStream measures its budget from the current
  // position, so without the rewind the read would be refused for lack of bytes.
  stream.Rewind();
  CTNGradient read;
  ASSERT_EQ(kResultSuccess, read.ReadFromStream(&stream, stream.GetLength()));
  ExpectSameGradient(read, gradient);
  EXPECT_EQ(read.Evaluate(0.0f, 0, ColourState{}).red, gradient.Evaluate(0.0f, 0, ColourState{}).red);
}

TEST(GradientRecords, StopsTheCountsDoNotAllowEndTheReadWith17) {
  const LeBytes stop = ColourStopRecord(0, 1, 1, 1, 0.5f, 0.5f);
  LeBytes early;  // the stop before its count: not taken
  early.Append(stop).Chunk(kTagColourStopCount, LeBytes().U32(1));
  LeBytes second;  // a second count once stops are held: refused
  second.Chunk(kTagColourStopCount, LeBytes().U32(2)).Append(stop).Chunk(kTagColourStopCount, LeBytes().U32(1));
  LeBytes beyond;  // more stops than declared: the surplus is passed over
  beyond.Chunk(kTagColourStopCount, LeBytes().U32(1)).Append(stop).Append(stop);
  LeBytes huge;  // a count past the limit
  huge.Chunk(kTagOpacityStopCount, LeBytes().U32(kMaxGradientStops + 1));
  LeBytes orphan;  // stop records without any count are passed over
  orphan.Append(OpacityStopRecord(1, 0, 0.5f));
  // Only a mismatch with an accepted count is an error. In "early" 1 is declared and 0 stops are
  // held; in "second" the 2 stands, as the later count is ignored, and 1 stop is held. The counts
  // in "huge" and "orphan" stay 0 and match the 0 stops held, so those reads succeed.
  const struct {
    const LeBytes* records;
    ResultCode code;
    int32_t stops;
  } cases[] = {{&early, kResultInvalidFile, 0},
               {&second, kResultInvalidFile, 1},
               {&beyond, kResultSuccess, 1},
               {&huge, kResultSuccess, 0},
               {&orphan, kResultSuccess, 0}};
  for (const auto& c : cases) {
    CTNGradient read;
    EXPECT_EQ(ReadRecords(*c.records, &read), c.code);
    EXPECT_EQ(read.GetColourStopCount(), c.stops);
  }
}

TEST(GradientRecords, TheBudgetBoundsTheRead) {
  // A budget the stream cannot hold changes nothing.
  CTNGradient gradient = SmallGradient();
  vCMemFile stream;
  gradient_test::Load(stream, SmallRecords().bytes);
  // The size is checked against the stream before Clear runs, which is why the old content
  // survives this failure. An error found later, during the walk, comes after the clearing.
  EXPECT_EQ(gradient.ReadFromStream(&stream, 100000), kResultFileReadWriteError);
  ExpectSameGradient(gradient, SmallGradient());

  // A record reaching past the budget ends the walk: the bytes after the
  // budget are not taken even though the stream holds them.
  LeBytes cut = NameRecord(u"Ab");
  // The name record takes 22 bytes, so the budget is 34 and ends right behind the smoothness
  // record's header. Its payload of 4 exceeds the 0 bytes left, the walk stops, and the smoothness
  // keeps its default of 1.0.
  const int64_t budget = static_cast<int64_t>(cut.bytes.size()) + 12;
  cut.Chunk(kTagGradientSmoothness, LeBytes().F32(0.25f));
  gradient_test::Load(stream, cut.bytes);
  CTNGradient read;
  EXPECT_EQ(read.ReadFromStream(&stream, budget), kResultSuccess);
  EXPECT_EQ(read.GetSmoothness(), 1.0f);
  EXPECT_EQ(stream.GetPosition(), budget);
}

// WriteFile quietly leaves the preview out when the image cannot be written, so codec lists that
// were not built would show up only as a wrong tag in the preview test. They are built and cleared
// around each test.
class GradientFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(kResultSuccess, BuildCodecTypeLists()); }
  void TearDown() override { ClearCodecTypeLists(); }

  // A file of the given chunks.
  static LeBytes File(bool header, int32_t version, const LeBytes& records, bool recordsFirst = false) {
    // A negative version leaves the version chunk out. The header text differs from the constant
    // in case and outer blanks, which the reader must accept since it trims the text and ignores
    // case.
    LeBytes file;
    const LeBytes block = LeBytes().Chunk(kGradientFileRecordsTag, records);
    if (recordsFirst) file.Append(block);
    if (header) {
      file.Chunk(kGradientFileHeaderTag, LeBytes().Text(u"  TINTORA gradient FILE\t").U16(13).U16(10).U16(0));
    }
    if (version >= 0) file.Chunk(kGradientFileVersionTag, LeBytes().I32(version));
    if (!recordsFirst) file.Append(block);
    return file;
  }
};

TEST_F(GradientFileTest, AFileHoldsItsHeaderVersionPreviewAndRecords) {
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, SmallGradient().WriteFile(&file));
  const std::vector<uint8_t> bytes = BytesOf(file);
  LeBytes head;
  head.Chunk(kGradientFileHeaderTag, LeBytes().Text(kGradientFileHeader).U16(13).U16(10).U16(0));
  head.Chunk(kGradientFileVersionTag, LeBytes().I32(1));
  // Guards the reads of the next chunk header below, 4 bytes of tag and 8 of size.
  ASSERT_GT(bytes.size(), head.bytes.size() + 12);
  EXPECT_TRUE(std::equal(head.bytes.begin(), head.bytes.end(), bytes.begin()));

  // The preview: a 230 x 40 PNG of the ramp.
  size_t at = head.bytes.size();
  uint32_t tag = 0;
  int64_t size = 0;
  // Copied with memcpy because the header may lie at an unaligned offset. The values come out
  // right only on a little-endian host, as the file's bytes are little-endian.
  std::memcpy(&tag, &bytes[at], 4);
  std::memcpy(&size, &bytes[at + 4], 8);
  ASSERT_EQ(tag, static_cast<uint32_t>(kGradientFilePreviewTag));
  vCMemFile png;
  png.WriteRaw(&bytes[at + 12], static_cast<int32_t>(size));
  png.Rewind();
  CImage preview;
  ASSERT_EQ(kResultSuccess, LoadImageFromStream(&png, &preview, nullptr));
  EXPECT_EQ(preview.GetWidth(), kGradientPreviewWidth);
  EXPECT_EQ(preview.GetHeight(), kGradientPreviewHeight);

  at += 12 + static_cast<size_t>(size);
  const LeBytes records = LeBytes().Chunk(kGradientFileRecordsTag, SmallRecords());
  // Compares up to the end of the file, so this also proves that nothing follows the records
  // chunk.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end()), records.bytes);

  file.Rewind();
  // IsGradientFile rewinds the stream when it is done, so ReadFile, which scans from the current
  // position, can follow directly.
  EXPECT_TRUE(IsGradientFile(&file));
  CTNGradient read;
  ASSERT_EQ(kResultSuccess, read.ReadFile(&file));
  ExpectSameGradient(read, SmallGradient());
}

TEST_F(GradientFileTest, ABadOrIncompleteFileLeavesTheGradientAsItWas) {
  LeBytes foreign;
  foreign.Chunk(kGradientFileHeaderTag, LeBytes().Text(u"Tintora Brush File")).Append(File(false, 1, SmallRecords()));
  LeBytes cut = File(true, 1, SmallRecords());
  // The chunk header still states the full size, so the block now reaches past the end. The scan
  // stops before reading any record, and the file counts as one without a gradient.
  cut.bytes.resize(cut.bytes.size() - 10);
  LeBytes huge = File(true, 1, LeBytes());
  // The records block claims far more than the file holds.
  const int64_t claimed = int64_t{1} << 40;
  // With an empty records block the file ends in that chunk's 12-byte header, so its last 8 bytes
  // are the size field.
  std::memcpy(&huge.bytes[huge.bytes.size() - 8], &claimed, 8);
  const struct {
    LeBytes file;
    ResultCode code;
    const char* what;
  } cases[] = {
      {File(true, 1, SmallRecords()), kResultSuccess, "a header in other letters and blanks"},
      {File(true, 1, SmallRecords(), true), kResultBadParameter, "the records before the header"},
      {File(true, 2, SmallRecords()), kResultBadParameter, "another version"},
      {File(true, -1, SmallRecords()), kResultBadParameter, "no version"},
      {foreign, kResultBadParameter, "a foreign header"},
      {File(true, 1, LeBytes()), kResultSuccess, "an empty records block"},
      {cut, kResultInvalidFile, "the records cut short"},
      {huge, kResultInvalidFile, "a records block past the end"},
  };
  for (const auto& c : cases) {
    CTNGradient gradient;
    gradient.SetName(vCString(u"kept"));
    vCMemFile stream;
    gradient_test::Load(stream, c.file.bytes);
    EXPECT_EQ(gradient.ReadFile(&stream), c.code) << c.what;
    // A successful read replaces the name, so "kept" is expected only after a failure. ReadFile
    // fills a gradient of its own and assigns it at the very end, which keeps the target untouched
    // until then.
    if (c.code != kResultSuccess) {
      EXPECT_EQ(std::u16string(gradient.GetName().c_str()), u"kept") << c.what;
    }
  }

  // Header and version but no gradient: nothing is loaded.
  LeBytes headerOnly;
  // This text has no line end or NUL and runs to the end of its chunk, and it must still be
  // recognised as the header.
  headerOnly.Chunk(kGradientFileHeaderTag, LeBytes().Text(kGradientFileHeader));
  headerOnly.Chunk(kGradientFileVersionTag, LeBytes().I32(1));
  CTNGradient gradient = SmallGradient();
  vCMemFile stream;
  gradient_test::Load(stream, headerOnly.bytes);
  EXPECT_EQ(gradient.ReadFile(&stream), kResultInvalidFile);
  ExpectSameGradient(gradient, SmallGradient());
  // ReadFile leaves the stream where its scan ended, here at the end, and IsGradientFile would
  // find no chunk from there.
  stream.Rewind();
  EXPECT_TRUE(IsGradientFile(&stream));
}

TEST_F(GradientFileTest, WritingOverALongerFileLeavesNoTail) {
  vCMemFile stream;
  const std::vector<uint8_t> junk(20000, 0xAB);
  gradient_test::Load(stream, junk);
  CTNGradient bare;
  ASSERT_EQ(kResultSuccess, bare.WriteFile(&stream));
  EXPECT_LT(stream.GetLength(), 20000);
  // WriteFile starts by rewinding and ends by cutting the stream at its position, so both agree
  // only if the old bytes behind the new file are gone.
  EXPECT_EQ(stream.GetLength(), stream.GetPosition());
  stream.Rewind();
  // Starts with stops of its own, so the zero count below shows that they were replaced.
  CTNGradient read = SmallGradient();
  ASSERT_EQ(kResultSuccess, read.ReadFile(&stream));
  EXPECT_EQ(read.GetColourStopCount(), 0);
  EXPECT_EQ(std::u16string(read.GetName().c_str()), u"Nuvo") << "an empty name reads back so";
  EXPECT_EQ(bare.WriteFile(nullptr), kResultBadParameter);
}

}  // namespace
