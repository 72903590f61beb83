/*
 * Runs the block reader and the text parsers on inputs built in memory and compares result codes,
 * outputs and reports. The fixture writes a block to a memory stream and reads it back through a
 * small parser that keeps the values it meets. Reports are observed as recorded message boxes, a
 * record that outlives a single test, so it is cleared around each test and before each table case
 * that checks it. The tables also state what a failure must leave untouched.
 */
#include "framework/ui/widget_data_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/resource_test_support.h"
#include "framework/core/stream.h"
#include "platform/dialogs.h"

namespace {

using test_resources::Name16;
using test_resources::U32;

// Goes through the float's bits so that it is stored in the same byte order as the tags: 1.5f is
// written as U32(0x3FC00000).
std::string F32(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return U32(bits);
}

// The detail lines of the reports shown so far.
std::vector<std::u16string> Reports() {
  std::vector<std::u16string> out;
  for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes()) {
    const size_t line = box.text.find(u'\n');
    out.push_back(line == std::u16string::npos ? std::u16string() : box.text.substr(line + 1));
  }
  return out;
}

// Knows 'xpos' and 'hier'; records the x values in order.
class TestParser : public CDataBlockChunkParser {
 public:
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    if (tag == 0x78706F73) {
      float x = 0;
      const ResultCode code = ReadChunkFloat(block, x, u"Widget xpsp.");
      if (code == kResultSuccess) xs.push_back(x);
      return code;
    }
    if (tag == 0x68696572) return ReadHierarchyChunk(block, holder);
    return ReportUnknownChunk(tag);
  }
  std::vector<float> xs;
};

class DataBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::HeadlessDialogs::Reset(); }
  void TearDown() override { plat::HeadlessDialogs::Reset(); }

  // Only the stream starts afresh on each call. The parser's xs and the holder's children pile up
  // over several calls in one test, so exact checks on them need a single Read before them.
  ResultCode Read(const std::string& bytes, const DataBlockTexts& texts = kWidgetBlockTexts) {
    stream_.Reset();
    if (!bytes.empty()) stream_.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream_.Rewind();
    return ReadDataBlock(stream_, texts, parser_, holder_);
  }
  static std::string Block(const std::string& chunks) {
    return U32(static_cast<uint32_t>(chunks.size())) + chunks;
  }

  vCMemFile stream_;
  TestParser parser_;
  CWidgetDataHolder holder_;
};

TEST_F(DataBlockTest, ChunksAreReadInOrderAndTheStreamLeftAfterTheBlock) {
  // An xpos on either side of the hierarchy shows that its payload is consumed exactly; a wrong
  // length would misplace the next tag.
  const std::string chunks = U32(0x78706F73) + F32(1.5f) + U32(0x68696572) + U32(2) + Name16(u"Knob") +
                             U32(0x696D7767) + Name16(u"Label") + U32(0x74787767) + U32(0x78706F73) + F32(-2.0f);
  // The four bytes after the block must stay unread, which the position check below confirms: 4
  // for the size plus the chunks.
  ASSERT_EQ(Read(Block(chunks) + "tail"), kResultSuccess);
  EXPECT_EQ(parser_.xs, (std::vector<float>{1.5f, -2.0f}));
  ASSERT_EQ(holder_.GetChildCount(), 2);
  EXPECT_TRUE(holder_.GetChildName(0) == u"Knob");
  EXPECT_EQ(holder_.GetChildType(1), 0x74787767u);
  EXPECT_EQ(stream_.GetPosition(), static_cast<int64_t>(4 + chunks.size()));
  EXPECT_TRUE(Reports().empty());
}

TEST_F(DataBlockTest, FailuresAreReportedAndAnswered) {
  struct Case {
    std::string bytes;
    ResultCode code;
    std::vector<std::u16string> reports;
  };
  // Inner reports come before the block's own. In the third case the size claims 12 bytes with 4
  // left, so it is refused before the block is read. The text dcba is the tag 0x61626364 with its
  // low byte first, hence abcd in the report. The B is given with an explicit length because the
  // zero byte would otherwise end the string.
  const Case cases[] = {
      {"", kResultFileReadWriteError, {u"Error reading widget data block size."}},
      {U32(0), kResultFileReadWriteError, {u"Error reading widget data chunk type."}},
      {U32(12) + U32(0x78706F73), kResultFileReadWriteError, {u"Error reading widget data block."}},
      // The unknown tag stops the block: the chunk after it is never read.
      {Block(U32(0x78706F73) + F32(1.0f) + "dcba" + U32(0x78706F73) + F32(2.0f)),
       kResultBadParameter,
       {u"Unrecognised chunk in widget: abcd", u"Error parsing widget data chunk type."}},
      {Block(U32(0x68696572) + U32(2) + Name16(u"A") + U32(0x696D7767) + std::string("B\0", 2)),
       kResultFileReadWriteError,
       {u"Widget hierarchy names.", u"Error parsing widget data chunk type."}},
      // Payloads are cut short only where the block ends: the memory stream
      // answers a read that runs past its end with what there is.
      {Block(U32(0x68696572) + U32(1) + Name16(u"A")),
       kResultFileReadWriteError,
       {u"Widget hierarchy type.", u"Error parsing widget data chunk type."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())));
    plat::HeadlessDialogs::Reset();
    EXPECT_EQ(Read(c.bytes), c.code);
    EXPECT_EQ(Reports(), c.reports);
  }
  plat::HeadlessDialogs::Reset();
  EXPECT_EQ(Read(U32(0), kBackdropBlockTexts), kResultFileReadWriteError);
  EXPECT_EQ(Reports(), std::vector<std::u16string>{u"Error reading backdrop data chunk type."});
}

TEST_F(DataBlockTest, FlagsNamesAndTexts) {
  // The reads below must follow the order of these pieces. The empty name at the end still has to
  // be read, and after it the stream has nothing left, which makes the last flag read fail.
  const std::string bytes = U32(2) + U32(1) + Name16(u"panel") + test_resources::Utf16(u"tile") + Name16(u"");
  stream_.Reset();
  stream_.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream_.Rewind();
  // 7 is neither flag value, so the 0 below must have been written by the reader.
  int32_t on = 7;
  ASSERT_EQ(ReadChunkFlag(stream_, on, u"Widget vsbl."), kResultSuccess);
  EXPECT_EQ(on, 0);  // only 1 is on
  ASSERT_EQ(ReadChunkFlag(stream_, on, u"Widget vsbl."), kResultSuccess);
  EXPECT_EQ(on, 1);
  vCString text;
  ASSERT_EQ(ReadChunkName(stream_, text, u"ImWidget imag."), kResultSuccess);
  EXPECT_TRUE(text == u"panel");
  ASSERT_EQ(ReadChunkText(stream_, text, u"Backdrop imag."), kResultSuccess);
  EXPECT_TRUE(text == u"tile");
  ASSERT_EQ(ReadChunkName(stream_, text, u"ImWidget imag."), kResultSuccess);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(ReadChunkFlag(stream_, on, u"Widget vsbl."), kResultFileReadWriteError);
  EXPECT_EQ(Reports(), std::vector<std::u16string>{u"Widget vsbl."});
}

TEST_F(DataBlockTest, UserDataTexts) {
  struct Case {
    const char16_t* text;
    ResultCode code;
    int32_t index;
    int64_t value;
    const char16_t* report;
  };
  // 0.25 has the float bits 0x3E800000. The text -1.5e2x is read up to the x as -150, bits
  // 0xC3160000. That literal and 0xFFFFFFFB are unsigned, so they widen to positive 64-bit values
  // and check that the high word is 0. In 1||2 the kind is empty, which matches neither word.
  const Case cases[] = {
      {u"3|real|0.25", kResultSuccess, 3, 0x3E800000, nullptr},
      {u"0|real|-1.5e2x", kResultSuccess, 0, 0xC3160000, nullptr},
      {u"7|int|-5", kResultSuccess, 7, 0xFFFFFFFB, nullptr},
      {u"1|int|0x10", kResultSuccess, 1, 16, nullptr},
      {u"9|real|1", kResultBadParameter, -1, 0, u"Widget usrd index too high."},
      {u"-1|int|1", kResultBadParameter, -1, 0, u"Widget usrd index too high."},
      {u"1|float|2", kResultBadParameter, -1, 0, u"Widget usrd."},
      {u"1||2", kResultBadParameter, -1, 0, u"Widget usrd."},
      {u"1|int", 2, -1, 0, u"Widget usrd."},
      {u"nothing", 2, -1, 0, u"Widget usrd."},
      {u"", 1, -1, 0, u"Widget usrd."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::u16string(c.text).size());
    plat::HeadlessDialogs::Reset();
    // The failing cases expect these starting values back, so a parser that writes too early is
    // caught.
    int32_t index = -1;
    int64_t value = 0;
    EXPECT_EQ(ParseUserDataText(vCString(c.text), index, value), c.code);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(Reports(), c.report == nullptr ? std::vector<std::u16string>{}
                                             : std::vector<std::u16string>{c.report});
  }
}

TEST_F(DataBlockTest, CursorTexts) {
  struct Case {
    const char16_t* text;
    ResultCode code;
    bool has_name;
    Point hotspot;
  };
  // Without a comma the code depends on what follows the bar: 3 holds no separator and gives 2, an
  // empty rest gives 1. Either way the name is found and the hotspot stays at its starting -9.
  const Case cases[] = {
      {u"arrow|3,4", kResultSuccess, true, {3, 4}},
      {u"arrow|3.9,-1.5", kResultSuccess, true, {3, -1}},
      {u"arrow| 7px,1e3", kResultSuccess, true, {7, 1000}},
      {u"arrow|x,", kResultSuccess, true, {0, 0}},
      {u"arrow|1e40,-1e40", kResultSuccess, true, {INT32_MAX, INT32_MIN}},
      {u"arrow|3", 2, true, {-9, -9}},
      {u"arrow|", 1, true, {-9, -9}},
      {u"arrow", 2, false, {-9, -9}},
      {u"", 1, false, {-9, -9}},
  };
  for (const Case& c : cases) {
    vCString name;
    Point hotspot{-9, -9};
    bool has_name = false;
    EXPECT_EQ(ParseCursorText(vCString(c.text), name, hotspot, has_name), c.code);
    EXPECT_EQ(has_name, c.has_name);
    EXPECT_EQ(hotspot, c.hotspot);
    if (c.has_name) {
      EXPECT_TRUE(name == u"arrow");
    }
  }
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
