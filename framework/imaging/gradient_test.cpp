/*
 * Checks the ramp from four sides: the rendered table and its lookups, the rules for adding and
 * changing points, the binary record, and loading from resource files. Most tests build a
 * black-to-white ramp, or load an exact point list through a record held in a memory file, and
 * compare single entries with values worked out by hand. GradientResourceTest also captures the
 * message boxes that error reports raise and clears the application's resource files after each
 * test. The resource tests build small files in which several entries share an id or name.
 */
#include "framework/imaging/gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_test_support.h"
#include "platform/dialogs.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Position comes first, as in the record; GradientPoint has colour first, so the two brace forms
// are not interchangeable.
struct StoredPoint {
  float position;
  uint32_t colour;
};

// A ramp record as a file would hold it.
void WriteRecord(vCMemFile& file, uint32_t tag, int32_t version, uint32_t grey, uint32_t interpolation,
                 uint32_t count, std::initializer_list<StoredPoint> points) {
  file.WriteUInt32(tag);
  file.WriteInt32(version);
  file.WriteUInt32(grey);
  file.WriteUInt32(interpolation);
  // The count is given separately from the points, so that a test can make the two disagree.
  file.WriteUInt32(count);
  for (const StoredPoint& p : points) {
    file.WriteFloat(p.position);
    file.WriteUInt32(p.colour);
  }
  // Read starts at the current position, so the file must stand at the tag again.
  file.Rewind();
}

std::vector<GradientPoint> PointsOf(const CGradient& g) {
  std::vector<GradientPoint> points;
  for (int32_t i = 0; i < g.GetPointCount(); ++i) points.push_back(g.GetPoint(i));
  return points;
}

void ExpectPoints(const CGradient& g, std::initializer_list<GradientPoint> expected) {
  const std::vector<GradientPoint> points = PointsOf(g);
  // A fatal failure here leaves only this helper, which is enough to keep the loop below from
  // indexing past a shorter list.
  ASSERT_EQ(points.size(), expected.size());
  size_t i = 0;
  for (const GradientPoint& e : expected) {
    EXPECT_EQ(points[i].colour, e.colour) << "point " << i;
    // Exact comparison is right for these floats: positions are stored and copied, never computed.
    EXPECT_EQ(points[i].position, e.position) << "point " << i;
    ++i;
  }
}

// A ramp holding exactly the given points, loaded through its record.
void LoadPoints(CGradient& g, std::initializer_list<StoredPoint> points, int32_t interpolation = 0,
                uint32_t grey = 0) {
  vCMemFile file;
  WriteRecord(file, CGradient::kTypeTag, 1, grey, static_cast<uint32_t>(interpolation),
              static_cast<uint32_t>(points.size()), points);
  // Read replaces the whole list, constructor points included, so a test can set up orders and
  // positions that AddPoint would refuse or rearrange.
  ASSERT_EQ(g.Read(&file), kResultSuccess);
}

TEST(GradientTableTest, NewRampRunsFromBlackToWhite) {
  CGradient g(kBlack, kWhite);
  EXPECT_EQ(g.IsTableOutOfDate(), 1);
  const uint32_t* table = g.GetTable();
  EXPECT_EQ(g.IsTableOutOfDate(), 0);
  EXPECT_EQ(table[0], kBlack);
  // 2048 * 256 / 4095 gives fraction 128, hence weight 129, and 255 * 129 >> 8 is 128, or 0x80.
  EXPECT_EQ(table[2048], 0xFF808080u);
  EXPECT_EQ(table[4095], kWhite);
  // The extra entry must still be 0 after a rebuild, because LookupInterpolated blends with it.
  EXPECT_EQ(table[4096], 0u);
  for (int i = 1; i < 4096; ++i) ASSERT_GE(table[i] & 0xFF, table[i - 1] & 0xFF) << i;
}

// Entry 1024 tells the curves apart, a quarter of the way along: linear gives 63, smooth 39 and
// spline 52. Near the middle all three reach 0x80. In grey mode entry 2048 has the fraction 32776,
// and 65535 * 32776 >> 16 is 32775.
TEST(GradientTableTest, InterpolationModes) {
  struct Case {
    int32_t mode;
    uint32_t grey;
    uint32_t entry1024;
    uint32_t entry2048;
  };
  const Case cases[] = {
      {CGradient::kInterpolationLinear, 0, 0xFF3F3F3Fu, 0xFF808080u},
      {CGradient::kInterpolationSmooth, 0, 0xFF272727u, 0xFF808080u},
      {CGradient::kInterpolationSpline, 0, 0xFF343434u, 0xFF808080u},
      // Grey mode: alpha in the top byte, a 16-bit grey level in the low half.
      {CGradient::kInterpolationLinear, 1, 0xFF000000u | (65535u * ((1024u * 65536u / 4095u) & 0xFFFF) >> 16),
       0xFF000000u | 32775u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CGradient g(kBlack, kWhite);
    g.SetInterpolation(c.mode);
    g.SetGreyMode(static_cast<int32_t>(c.grey));
    const uint32_t* table = g.GetTable();
    EXPECT_EQ(table[1024], c.entry1024);
    EXPECT_EQ(table[2048], c.entry2048);
    EXPECT_EQ(table[0], kBlack);
    // Grey white has bits 16 to 23 clear, so it differs from the ARGB white.
    EXPECT_EQ(table[4095], c.grey ? 0xFF00FFFFu : kWhite);
  }
}

TEST(GradientTableTest, UnknownInterpolationDrawsNothingBetweenPoints) {
  CGradient g(kBlack, kWhite);
  g.SetInterpolation(5);
  const uint32_t* table = g.GetTable();
  // The zeros come from the constructor, as nothing has filled the table before. Only the last
  // entry is written, by RenderTable itself.
  EXPECT_EQ(table[1], 0u);
  EXPECT_EQ(table[4094], 0u);
  EXPECT_EQ(table[4095], kWhite);
}

TEST(GradientTableTest, StepsTruncateTowardTheStartAndAlphaAloneRounds) {
  // Falling channels are truncated toward the start value, not rounded down.
  CGradient falling(kWhite, kBlack);
  // The step is again 128, taken down from 255, which leaves 127 where the rising ramp has 128.
  EXPECT_EQ(falling.GetTable()[2048], 0xFF7F7F7Fu);
  // The same colour at both ends moves only its alpha, rounded.
  CGradient fading(0x00FF0000u, 0xFFFF0000u);
  // Alpha goes from 0 to 255 at weight 129: (32895 + 127) >> 8 is 128, or 0x80, and the red stays
  // as it was.
  EXPECT_EQ(fading.GetTable()[2048], 0x80FF0000u);
}

// 0.25 falls on entry 1024, so the black-to-red stretch has 1,024 entries. Entry 512 is at
// fraction 128 and gets red 0x80; entry 1023 has red close to full, and the point's own colour
// starts at 1024.
TEST(GradientTableTest, FirstPointAfterTheStartRampsUpFromBlack) {
  CGradient g(kBlack, kWhite);
  LoadPoints(g, {{0.25f, kRed}, {1.0f, kBlue}});
  const uint32_t* table = g.GetTable();
  EXPECT_EQ(table[0], kBlack);
  EXPECT_EQ(table[512], 0xFF800000u);
  EXPECT_EQ(table[1023] & 0xFFFF, 0u);
  EXPECT_GT(table[1023] >> 16 & 0xFF, 0xF0u);
  EXPECT_EQ(table[1024], kRed);
  EXPECT_EQ(table[4095], kBlue);
}

// 0.5 falls on entry 2048, leaving 2,047 entries on the way to white. Entry 3071 is the 1,023rd
// step, with weight 127, so red has reached 126 while blue stays full.
TEST(GradientTableTest, LastPointBeforeTheEndRunsOnToWhite) {
  CGradient g(kBlack, kWhite);
  LoadPoints(g, {{0.0f, kRed}, {0.5f, kBlue}});
  const uint32_t* table = g.GetTable();
  EXPECT_EQ(table[2048], kBlue);
  EXPECT_EQ(table[3071] & 0xFF, 0xFFu);
  EXPECT_GT(table[3071] >> 16 & 0xFF, 0x70u);
  EXPECT_EQ(table[4095], kWhite);
}

TEST(GradientTableTest, PositionsOutsideTheRampStayInsideTheTable) {
  // Read takes positions as stored; none may reach past the table.
  CGradient g(kBlack, kWhite);
  // -3.0 and NaN both map to entry 0 and 7.0 to entry 4095. The whole table therefore runs from
  // the second point to the third, and the entry past the end stays 0.
  LoadPoints(g, {{-3.0f, kRed}, {std::numeric_limits<float>::quiet_NaN(), kBlue}, {7.0f, 0xFF00FF00u}});
  const uint32_t* table = g.GetTable();
  EXPECT_EQ(table[4095], 0xFF00FF00u);
  EXPECT_EQ(table[4096], 0u);
}

TEST(GradientTableTest, LookupBlendsNeighbouringEntries) {
  CGradient g(kBlack, kWhite);
  uint32_t colour = 0;
  // No GetTable call comes first: the lookup has to rebuild the table on its own.
  g.LookupInterpolated(colour, 2047 * 256 + 128);
  // Entries 2047 and 2048 are 0x7E and 0x80; half of the step, truncated.
  EXPECT_EQ(colour, 0xFF7F7F7Fu);
  g.LookupInterpolated(colour, -5);
  EXPECT_EQ(colour, kBlack);
  // The last entry blends with the zero entry past it, and nothing beyond is read.
  g.LookupInterpolated(colour, 4095 * 256 + 128);
  EXPECT_EQ(colour, 0x7F7F7F7Fu);
  // The index is held at entry 4095 with fraction 255, whose weight of 256 takes the zero entry
  // completely.
  g.LookupInterpolated(colour, INT32_MAX);
  EXPECT_EQ(colour, 0u);

  CGradient grey(kBlack, kWhite);
  grey.SetGreyMode(1);
  grey.LookupInterpolated(colour, 2048 * 256 + 128);
  const uint32_t a = grey.GetTable()[2048] & 0xFFFF, b = grey.GetTable()[2049] & 0xFFFF;
  // Grey mode uses the fraction directly, without the 0..256 weight: the entries are 32775 and
  // 32791, and half of the difference of 16 gives 32783.
  EXPECT_EQ(colour, 0xFF000000u | (a + ((b - a) * 128 >> 8)));
}

TEST(GradientTableTest, ColourAtIndexesOrBlendsByLength) {
  CGradient g(kBlack, kWhite);
  const uint32_t* table = g.GetTable();
  uint32_t colour = 0;
  g.ColourAt(colour, 0, 100);
  EXPECT_EQ(colour, table[0]);
  g.ColourAt(colour, 99, 100);
  // 99 * 4096 / 100 is 4055, so a short run does not reach the last entry within its length.
  EXPECT_EQ(colour, table[4055]);
  g.ColourAt(colour, 2048, 4096);  // 2048 * 4095 / 4096 entries: 2047 and a half
  uint32_t blended = 0;
  g.LookupInterpolated(blended, 2047 * 256 + 128);
  EXPECT_EQ(colour, blended);
  // Out of the run, or no run at all: the nearest end, never outside the table.
  g.ColourAt(colour, 500, 100);
  EXPECT_EQ(colour, table[4095]);
  g.ColourAt(colour, -1, 100);
  EXPECT_EQ(colour, table[0]);
  g.ColourAt(colour, 5, 0);
  EXPECT_EQ(colour, table[0]);
}

// Each block starts from a fresh ramp, because the answers depend on which points are already
// there. The expected numbers are indexes into the list after the call.
TEST(GradientPointsTest, AddPointRules) {
  {
    CGradient g(kBlack, kWhite);
    EXPECT_EQ(g.AddPoint(kRed, 0.5f), 1);
    EXPECT_EQ(g.AddPoint(kBlue, 0.5f), 1);  // same position: replaced
    // 0.25 goes in front of 0.5 and takes index 1, so the older point moves on to index 2.
    EXPECT_EQ(g.AddPoint(kRed, 0.25f), 1);
    ExpectPoints(g, {{kBlack, 0.0f}, {kRed, 0.25f}, {kBlue, 0.5f}, {kWhite, 1.0f}});
    EXPECT_EQ(g.AddPoint(kRed, 1.5f), 3);  // replaces the last point, position kept
    EXPECT_EQ(g.GetPoint(3).position, 1.5f);
    EXPECT_EQ(g.GetPoint(3).colour, kRed);
  }
  {
    // 0.0 replaces the first point wherever it stood.
    CGradient g(kBlack, kWhite);
    LoadPoints(g, {{0.25f, kRed}, {0.75f, kBlue}});
    EXPECT_EQ(g.AddPoint(kWhite, 0.0f), 0);
    ExpectPoints(g, {{kWhite, 0.0f}, {kBlue, 0.75f}});
  }
  {
    // No point at or beyond the position: nothing changes.
    CGradient g(kBlack, kWhite);
    LoadPoints(g, {{0.0f, kBlack}, {0.25f, kRed}});
    // Rendering clears the flag, so the check below shows that even a refused point marks the
    // table out of date.
    g.GetTable();
    EXPECT_EQ(g.AddPoint(kBlue, 0.5f), -1);
    ExpectPoints(g, {{kBlack, 0.0f}, {kRed, 0.25f}});
    EXPECT_EQ(g.IsTableOutOfDate(), 1);
  }
  {
    // A ramp read with no points takes its first point from AddPoint.
    CGradient g(kBlack, kWhite);
    LoadPoints(g, {});
    // An empty ramp accepts only 0.0 or a position from 1.0 up to 2.0, so 0.5 is refused first.
    EXPECT_EQ(g.AddPoint(kBlue, 0.5f), -1);
    EXPECT_EQ(g.AddPoint(kRed, 0.0f), 0);
    ExpectPoints(g, {{kRed, 0.0f}});
    // Index 7 is clamped to the single point, whose position stays 0.0.
    EXPECT_EQ(g.SetPointColour(7, kBlue), kBlue);
    ExpectPoints(g, {{kBlue, 0.0f}});
  }
}

// Index 9 is clamped to the last point and -2 to the first. The table is rendered beforehand, so
// that the flag at the end can only come from the colour changes.
TEST(GradientPointsTest, SetPointColourClampsTheIndex) {
  CGradient g(kBlack, kWhite);
  g.GetTable();
  g.SetPointColour(9, kRed);
  g.SetPointColour(-2, kBlue);
  ExpectPoints(g, {{kBlue, 0.0f}, {kRed, 1.0f}});
  EXPECT_EQ(g.IsTableOutOfDate(), 1);
  EXPECT_EQ(g.GetPoint(40).colour, kRed);
}

TEST(GradientRecordTest, WritesTheExactBytes) {
  CGradient g(kBlack, kWhite);
  g.SetInterpolation(CGradient::kInterpolationSmooth);
  vCMemFile file;
  ASSERT_EQ(g.Write(&file), kResultSuccess);
  // 36 bytes: five 32-bit header words and two points of 8 bytes. The values are little-endian, so
  // the tag 0x67726164 reads 64 61 72 67; the mode -1 is four FF bytes, and 1.0 ends in 80 3F.
  const uint8_t expected[] = {0x64, 0x61, 0x72, 0x67, 1, 0, 0, 0,    0,    0,    0,    0,    0xFF, 0xFF,
                              0xFF, 0xFF, 2,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0x80, 0x3F,
                              0xFF, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(file.GetLength(), static_cast<int64_t>(sizeof(expected)));
  EXPECT_EQ(std::memcmp(file.OwnedBlockData(), expected, sizeof(expected)), 0);
}

TEST(GradientRecordTest, RoundTripKeepsPointsInStoredOrder) {
  CGradient g(kBlack, kWhite);
  // The positions fall and then rise again on purpose: a Read that sorted or merged the points
  // would change this list.
  LoadPoints(g, {{0.75f, kRed}, {0.25f, kBlue}, {1.0f, 0x80123456u}}, CGradient::kInterpolationSpline, 1);
  vCMemFile file;
  ASSERT_EQ(g.Write(&file), kResultSuccess);
  file.Rewind();
  CGradient copy(kWhite, kBlack);
  // The copy is rendered first, so the flag checked at the end must have been set by Read.
  copy.GetTable();
  ASSERT_EQ(copy.Read(&file), kResultSuccess);
  // Reaching the end shows that Read consumes exactly the bytes Write produced.
  EXPECT_TRUE(file.IsAtEnd());
  ExpectPoints(copy, {{kRed, 0.75f}, {kBlue, 0.25f}, {0x80123456u, 1.0f}});
  EXPECT_EQ(copy.GetGreyMode(), 1);
  EXPECT_EQ(copy.GetInterpolation(), CGradient::kInterpolationSpline);
  EXPECT_EQ(copy.IsTableOutOfDate(), 1);
}

TEST(GradientRecordTest, DamagedRecordsLeaveTheRampAsItWas) {
  struct Case {
    const char* name;
    uint32_t tag;
    int32_t version;
    uint32_t count;
    std::initializer_list<StoredPoint> points;
    ResultCode expected;
  };
  const Case cases[] = {
      {"other tag", 0x67726165u, 1, 1, {{0.5f, kRed}}, kResultBadParameter},
      {"other version", CGradient::kTypeTag, 2, 1, {{0.5f, kRed}}, kResultBadParameter},
      // A count far beyond the data is refused before anything is allocated.
      {"huge count", CGradient::kTypeTag, 1, 0xFFFFFFF0u, {{0.5f, kRed}}, kResultFileReadWriteError},
      {"one point short", CGradient::kTypeTag, 1, 3, {{0.5f, kRed}, {0.7f, kBlue}}, kResultFileReadWriteError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vCMemFile file;
    // Grey mode and interpolation are both written as 1, unlike the defaults of a new ramp, so a
    // Read that stored them before failing would be noticed below.
    WriteRecord(file, c.tag, c.version, 1, 1, c.count, c.points);
    CGradient g(kRed, kBlue);
    EXPECT_EQ(g.Read(&file), c.expected);
    ExpectPoints(g, {{kRed, 0.0f}, {kBlue, 1.0f}});
    EXPECT_EQ(g.GetGreyMode(), 0);
    EXPECT_EQ(g.GetInterpolation(), CGradient::kInterpolationLinear);
  }
  // A record cut off inside its last point.
  vCMemFile file;
  WriteRecord(file, CGradient::kTypeTag, 1, 0, 0, 1, {{0.5f, kRed}});
  // Removes the colour of the only point. 4 bytes are left where the count asks for 8.
  ASSERT_EQ(file.SetLength(file.GetLength() - 4), kResultSuccess);
  file.Rewind();
  CGradient g(kRed, kBlue);
  EXPECT_NE(g.Read(&file), kResultSuccess);
  ExpectPoints(g, {{kRed, 0.0f}, {kBlue, 1.0f}});
  EXPECT_EQ(g.Read(nullptr), kResultBadParameter);
  EXPECT_EQ(g.Write(nullptr), kResultBadParameter);
}

// Error reports appear as recorded message boxes here. They are cleared before and after each
// test, so that a test counts only its own.
class GradientResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::HeadlessDialogs::Reset(); }
  void TearDown() override {
    // Tests install pointers to their local streams and indexes, which are gone by now; the next
    // test must not find them.
    SetAppResourceFiles({});
    plat::HeadlessDialogs::Reset();
  }

  static std::vector<std::u16string> Reports() {
    std::vector<std::u16string> texts;
    for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }
};

// The point at 0.5 is inserted between the two end points, while the one at 1.0 replaces white, so
// two stored points make a ramp of three.
TEST_F(GradientResourceTest, ReadPointsMergesColourThenPosition) {
  vCMemFile file;
  file.WriteUInt32(2);
  file.WriteUInt32(kRed);
  file.WriteFloat(0.5f);
  file.WriteUInt32(kBlue);
  file.WriteFloat(1.0f);
  file.Rewind();
  CGradient g(kBlack, kWhite);
  ASSERT_EQ(g.ReadPoints(&file), kResultSuccess);
  ExpectPoints(g, {{kBlack, 0.0f}, {kRed, 0.5f}, {kBlue, 1.0f}});
  EXPECT_TRUE(Reports().empty());
}

// The data ends in turn before the count, before the second point's colour and before a position;
// these answer the stream's code. The last case is complete, but no point lies at or beyond 2.5,
// so AddPoint refuses it and the resource code comes back. The text in the box has the same prefix
// for all four.
TEST_F(GradientResourceTest, ReadPointsReportsEachFailure) {
  const std::u16string prefix = u"An error occurred reading data from a binary resource file.\n";
  struct Case {
    const char* name;
    std::vector<uint32_t> words;
    bool cut_last_word;
    ResultCode expected;
    const char16_t* detail;
  };
  // The cases hold plain 32-bit words, so positions are given as the bit patterns of their floats.
  const uint32_t half = 0x3F000000u;  // 0.5f
  const uint32_t beyond = 0x40200000u;  // 2.5f
  const Case cases[] = {
      {"no count", {}, false, kResultFileReadWriteError, u"Error reading number of gradient items."},
      {"no colour", {2, kRed, half}, false, kResultFileReadWriteError, u"Error reading gradient point colour."},
      {"no position", {1, kRed}, false, kResultFileReadWriteError, u"Error reading gradient position."},
      {"beyond the last point", {1, kRed, beyond}, false, kResultResourceReadError, u"Error adding gradient point."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::HeadlessDialogs::Reset();
    vCMemFile file;
    for (uint32_t w : c.words) file.WriteUInt32(w);
    file.Rewind();
    CGradient g(kBlack, kWhite);
    EXPECT_EQ(g.ReadPoints(&file), c.expected);
    // Each case must report exactly once, and the check also protects the access to the first text
    // below.
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], prefix + c.detail);
  }
}

// With no stream given and no application resource file set, there is nothing to search. The ramp
// keeps its points, and NewByName answers null.
TEST_F(GradientResourceTest, LoadingNeedsASource) {
  CGradient g(kBlack, kWhite);
  EXPECT_EQ(g.LoadByName(vCString(u"Sunset"), nullptr, nullptr), kResultBadParameter);
  EXPECT_EQ(g.LoadById(12, nullptr, nullptr), kResultBadParameter);
  EXPECT_EQ(CGradient::NewByName(vCString(u"Sunset"), nullptr, nullptr), nullptr);
  ExpectPoints(g, {{kBlack, 0.0f}, {kWhite, 1.0f}});
}

TEST(GradientLifeTest, MadeAndDestroyedThroughTheHooks) {
  CGradient* g = new CGradient(kRed, kBlue);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->AddPoint(kWhite, 0.5f), 1);
  g->destroy(1);  // the sanitizer build reports a leaked point list
}

// The resource data of a ramp: count, then colour and position per point.
std::string GradientData(std::initializer_list<GradientPoint> points) {
  std::string data = test_resources::U32(static_cast<uint32_t>(points.size()));
  for (const GradientPoint& p : points) {
    // The position is stored as the bit pattern of the float, which memcpy obtains without
    // breaking the aliasing rules.
    uint32_t bits = 0;
    std::memcpy(&bits, &p.position, sizeof(bits));
    data += test_resources::U32(p.colour) + test_resources::U32(bits);
  }
  return data;
}

// A file where the ramps share ids and names with other resources: the load
// must pick the 'grad' entry, not the first entry the id or name leads to.
struct GradientFile {
  static constexpr uint32_t kWidgetTag = 0x77646774u;  // 'wdgt'
  test_resources::ResourceFileBuilder file;
  int64_t second_dawn = 0;
  GradientFile() {
    // This entry has the id and name of the ramp "Sunset" and stands before it, so a search that
    // ignored the type tag would stop here.
    file.Entry(kWidgetTag, 9, u"Sunset", test_resources::U32(0));
    file.Entry(CGradient::kTypeTag, 3, u"Dawn", GradientData({{kRed, 0.5f}}));
    file.Entry(CGradient::kTypeTag, 9, u"Sunset", GradientData({{kRed, 0.25f}, {kBlue, 0.75f}}));
    // Keeps the position Entry answers, to which a test later moves its stream. The two "Dawn"
    // ramps differ only in colour, which shows which of them was loaded.
    second_dawn = file.Entry(CGradient::kTypeTag, 3, u"Dawn", GradientData({{kBlue, 0.5f}}));
  }
};

TEST_F(GradientResourceTest, LoadsFindTheRampEntryByNameOrId) {
  GradientFile built;
  // Two streams with the same content: main becomes the application's resource file with its
  // index, while other is searched without one.
  vCMemFile main, other;
  built.file.WriteTo(main);
  built.file.WriteTo(other);
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&main), kResultSuccess);
  SetAppResourceFiles({&main, &index, nullptr, nullptr});
  struct Case {
    const char* name;
    vCStream* source;
    bool by_id;
  };
  const Case cases[] = {
      {"main file by name", nullptr, false},
      {"main file by id", nullptr, true},
      {"main file given as the source", &main, true},
      {"other stream by name", &other, false},
      {"other stream by id", &other, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGradient g(kBlack, kWhite);
    const ResultCode code = c.by_id ? g.LoadById(9, c.source, nullptr) : g.LoadByName(u"Sunset", c.source, nullptr);
    ASSERT_EQ(code, kResultSuccess);
    // The stored points at 0.25 and 0.75 lie between the constructor's end points, which are kept.
    ExpectPoints(g, {{kBlack, 0.0f}, {kRed, 0.25f}, {kBlue, 0.75f}, {kWhite, 1.0f}});
    EXPECT_EQ(g.GetResourceId(), 9);
    EXPECT_EQ(g.GetName(), vCString(u"Sunset"));
  }
  CGradient* made = CGradient::NewByName(u"Dawn", &other, nullptr);
  ASSERT_NE(made, nullptr);
  // "Dawn" stores a single point, which joins the black and white of the new ramp.
  EXPECT_EQ(made->GetPointCount(), 3);
  made->destroy(1);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(GradientResourceTest, AnIndexLeadsToTheFirstEntryWhereTheWalkTakesTheNextOne) {
  GradientFile built;
  vCMemFile stream;
  built.file.WriteTo(stream);
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&stream), kResultSuccess);
  // Standing past the first "Dawn": the walk meets the second one first.
  for (const bool with_index : {true, false}) {
    SCOPED_TRACE(with_index ? "with index" : "without index");
    // Each round seeks again, because the load before it has moved the stream.
    ASSERT_EQ(stream.Seek(built.second_dawn), kResultSuccess);
    CGradient g(kBlack, kWhite);
    ASSERT_EQ(g.LoadById(3, &stream, with_index ? &index : nullptr), kResultSuccess);
    // Red belongs to the first "Dawn", reached through the index although the stream stood past
    // it; blue belongs to the second.
    ExpectPoints(g, {{kBlack, 0.0f}, {with_index ? kRed : kBlue, 0.5f}, {kWhite, 1.0f}});
  }
}

TEST_F(GradientResourceTest, MissingRampsAnswerTheWalksCode) {
  GradientFile built;
  vCMemFile stream;
  built.file.WriteTo(stream);
  CGradient g(kBlack, kWhite);
  EXPECT_EQ(g.LoadByName(u"Noon", &stream, nullptr), kResultResourceNotFound);
  EXPECT_EQ(g.LoadById(4, &stream, nullptr), kResultResourceNotFound);
  EXPECT_EQ(CGradient::NewByName(u"Noon", &stream, nullptr), nullptr);
  ExpectPoints(g, {{kBlack, 0.0f}, {kWhite, 1.0f}});
  // A ramp whose data is cut short is reported by the point reader.
  test_resources::ResourceFileBuilder cut;
  // The data promises two points but ends after the first colour, so the entry is found and the
  // failure comes from reading the position.
  cut.Entry(CGradient::kTypeTag, 5, u"Cut", test_resources::U32(2) + test_resources::U32(kRed));
  cut.WriteTo(stream);
  EXPECT_EQ(g.LoadById(5, &stream, nullptr), kResultFileReadWriteError);
  // A single report for the whole test also shows that the failed searches above raised none.
  ASSERT_EQ(Reports().size(), 1u);
}

}  // namespace
