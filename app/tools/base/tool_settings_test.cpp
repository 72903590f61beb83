/*
 * Checks the byte layout that WriteSettings produces and how ReadSettings takes records that are
 * shorter, longer, damaged or followed by other data. Expected and input records are built by hand
 * with Bytes, so that a mistake shared by the writer and the reader can't hide. Reading tests put
 * such a record into the fixture's memory stream through Load and then look at the tool's fields,
 * its modulation rows and the stream position. The position matters because a caller goes on
 * reading where the record ends. The painting load scale is shared state that a read multiplies
 * into the size, so the fixture resets it after a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "app/layers/layer_services.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/mem_file_test_support.h"

namespace {

using tool_test::kPropertyAlpha;
using tool_test::kPropertyBeta;
using tool_test::kTestToolId;
using tool_test::TestTool;
using tool_test::ToolFixture;

// A tool with no rows and no block of its own.
class PlainTool : public TestTool {
 public:
  // Leaves the rows unfilled, so WriteSettings totals 0 entries and returns before it begins a
  // chunk.
  ResultCode InitModulationRows() override { return kResultSuccess; }
  ResultCode WriteToolSettings(vCStream*) override { return kResultSuccess; }
  // ReadSettings calls this only when T is not 0, and seeks to the end of the block itself
  // afterwards.
  ResultCode ReadToolSettings(vCStream*, int64_t) override { return kResultSuccess; }
};

// Little-endian record bytes, written by hand.
struct Bytes {
  std::vector<uint8_t> data;
  // Shifting puts the low byte first whatever the host's byte order; returning the object lets the
  // fields of a record be chained.
  Bytes& U32(uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& I64(int64_t v) {
    // The cast to unsigned comes before the shift so that a negative size, such as the -8 used
    // below, goes out as its plain bit pattern.
    for (int32_t i = 0; i < 8; ++i) data.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& F32(float f) {
    uint32_t v;
    // Copies the bits instead of converting the value, so a NaN can be stored too.
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  // The id, a base block of the given fields (each a 32-bit word) and an own
  // block.
  static Bytes Record(uint32_t id, std::vector<uint32_t> base, std::vector<uint32_t> own) {
    Bytes b;
    // B counts the fields only, not the id or B itself: six words give 24.
    b.U32(id).U32(static_cast<uint32_t>(base.size() * 4));
    for (uint32_t w : base) b.U32(w);
    b.U32(static_cast<uint32_t>(own.size() * 4));
    for (uint32_t w : own) b.U32(w);
    return b;
  }
};

// Lets a float stand among the integer words of a list passed to Record.
uint32_t Word(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

struct ToolSettings : ToolFixture {
  vCMemFile stream;

  void TearDown() override {
    SetPaintingLoadScale(1.0f);
    ToolFixture::TearDown();
  }
  void Load(const Bytes& bytes) {
    // Emptying the stream first matters when a test loads twice: bytes left from a longer record
    // would count in the reader's length and end checks.
    stream.SetLength(0);
    stream.WriteRaw(bytes.data.data(), static_cast<int32_t>(bytes.data.size()));
    stream.Seek(0);
  }
  std::vector<uint8_t> Written() const { return stream_test::Bytes(stream); }
};

TEST_F(ToolSettings, AToolWithoutRowsWritesTheBareRecordByteForByte) {
  PlainTool tool;
  tool.SetStrokeCount(3);
  tool.SetSize(2.5f);
  tool.bristleOrder = 1;
  // Four different bytes with the top bit set show both the byte order and that the value is
  // stored unsigned.
  tool.noisePhase = 0xFEDCBA98u;
  tool.secondParameter = 0.75f;
  tool.enabled = 0;
  ASSERT_EQ(kResultSuccess, tool.WriteSettings(&stream));
  const Bytes expected = Bytes::Record(kTestToolId, {3, Word(2.5f), 1, 0xFEDCBA98u, Word(0.75f), 0}, {});
  EXPECT_EQ(expected.data, Written());
  // 4 for the id, 4 for B, 24 for the base block and 4 for a T of 0.
  EXPECT_EQ(36, stream.GetLength());
}

TEST_F(ToolSettings, TheModulationChunkFollowsTheToolsBlockRowByRow) {
  TestTool tool;
  // WriteSettings writes the rows as they stand and doesn't fill them, so the defaults are set up
  // here; ReadSettings does this for itself.
  tool.InitModulationRows();
  tool.alpha = 0.5f;
  tool.beta = 1;
  ASSERT_EQ(kResultSuccess, tool.WriteSettings(&stream));
  Bytes expected = Bytes::Record(kTestToolId, {0, Word(0.5f), 0, 0, Word(0.5f), 1}, {Word(0.5f), 1});
  // Four entries of 12 bytes and the 4-byte count make a size of 52; the tag and the size field
  // are not counted in it.
  expected.U32(0xFF004500).I64(12 * 4 + 4).U32(4);
  expected.U32(0).U32(kPropertyToolSize).F32(1.0f).U32(0).U32(kPropertyAlpha).F32(0.5f);
  expected.U32(1).U32(kPropertyAlpha).F32(-0.5f).U32(1).U32(kPropertyBeta).F32(1.0f);
  EXPECT_EQ(expected.data, Written());
}

TEST_F(ToolSettings, ARecordComesBackIntoTheSameTool) {
  TestTool written;
  written.InitModulationRows();
  written.SetStrokeCount(77);
  written.SetSize(4.0f);
  written.bristleOrder = 1;
  written.noisePhase = 123456789u;
  written.secondParameter = 0.2f;
  written.enabled = 0;
  written.alpha = 0.9f;
  written.beta = 1;
  // An entry read back only changes the amount of a property that the freshly filled row already
  // holds, so the edits are made to properties of the default rows.
  written.EditModulationEntry(kModulationPressure, kPropertyAlpha, -0.75f);
  written.EditModulationEntry(kModulationWheel, kPropertyBeta, 0.25f);
  ASSERT_EQ(kResultSuccess, written.WriteSettings(&stream));
  stream.Seek(0);
  TestTool read;
  ASSERT_EQ(kResultSuccess, read.ReadSettings(&stream, 1));
  EXPECT_EQ(77, read.GetStrokeCount());
  EXPECT_FLOAT_EQ(4.0f, read.GetSize());
  EXPECT_EQ(1, read.bristleOrder);
  EXPECT_EQ(123456789u, read.noisePhase);
  EXPECT_FLOAT_EQ(0.2f, read.secondParameter);
  EXPECT_EQ(0, read.enabled);
  EXPECT_FLOAT_EQ(0.9f, read.alpha);
  EXPECT_EQ(1, read.beta);
  EXPECT_FLOAT_EQ(-0.75f, read.LookupModulation(kModulationPressure, kPropertyAlpha));
  EXPECT_FLOAT_EQ(1.0f, read.LookupModulation(kModulationPressure, kPropertyToolSize));
  EXPECT_FLOAT_EQ(0.25f, read.LookupModulation(kModulationWheel, kPropertyBeta));
  // The chunk was taken to its last byte, with nothing left over for the next reader.
  EXPECT_EQ(stream.GetLength(), stream.GetPosition());
}

TEST_F(ToolSettings, ShorterAndLongerBlocksReadWhatTheyHold) {
  // The tool's values before each read.
  auto fresh = [] {
    auto tool = std::make_unique<TestTool>();
    tool->bristleOrder = 1;
    tool->noisePhase = 5;
    tool->secondParameter = 0.3f;
    tool->enabled = 1;
    tool->alpha = 0.25f;
    tool->beta = 0;
    return tool;
  };
  {
    // B = 8: the stroke count and the size only.
    auto tool = fresh();
    // Both values are out of range and neither is in the 8-byte block; the reader still brings
    // them into range, 1.5 to 1 and 3 to 1.
    tool->secondParameter = 1.5f;
    tool->enabled = 3;
    Load(Bytes::Record(kTestToolId, {9, Word(6.0f)}, {}));
    ASSERT_EQ(kResultSuccess, tool->ReadSettings(&stream, 1));
    EXPECT_EQ(9, tool->strokeCount);
    EXPECT_FLOAT_EQ(6.0f, tool->size);
    EXPECT_EQ(1, tool->bristleOrder);
    EXPECT_EQ(5u, tool->noisePhase);
    EXPECT_FLOAT_EQ(1.0f, tool->secondParameter) << "clamped even when not read";
    EXPECT_EQ(1, tool->enabled);
  }
  {
    // B = 32: the six fields, then 8 bytes of a newer writer.
    auto tool = fresh();
    // After the sixth field the reader seeks to the start of the block plus B, so the two extra
    // words are not mistaken for T and the tool's block.
    Load(Bytes::Record(kTestToolId, {2, Word(1.5f), 0, 44, Word(0.6f), 0, 0xAAAAAAAA, 0xBBBBBBBB},
                       {Word(0.125f), 1}));
    ASSERT_EQ(kResultSuccess, tool->ReadSettings(&stream, 1));
    EXPECT_FLOAT_EQ(1.5f, tool->size);
    EXPECT_EQ(0, tool->bristleOrder);
    EXPECT_EQ(44u, tool->noisePhase);
    EXPECT_FLOAT_EQ(0.6f, tool->secondParameter);
    EXPECT_EQ(0, tool->enabled);
    EXPECT_FLOAT_EQ(0.125f, tool->alpha);
    EXPECT_EQ(1, tool->beta);
  }
  {
    // A short own block: alpha only, beta stays; apply size 0 keeps the size.
    auto tool = fresh();
    tool->size = 0.7f;
    Load(Bytes::Record(kTestToolId, {2, Word(9.0f), 0, 44, Word(0.6f), 1}, {Word(0.375f)}));
    // The stored 9.0 is still read, to keep the later fields in step, and then dropped.
    ASSERT_EQ(kResultSuccess, tool->ReadSettings(&stream, 0));
    EXPECT_FLOAT_EQ(0.7f, tool->size);
    EXPECT_FLOAT_EQ(0.375f, tool->alpha);
    EXPECT_EQ(0, tool->beta);
  }
}

TEST_F(ToolSettings, AReadSizeKeepsToTheToolsRangeAfterTheLoadScale) {
  struct Case {
    // The stored size is limited to 0..50, then scaled, then limited to 0.01..10: 80 becomes 50
    // and then 10, 5 at scale 3 gives 15 and then 10, and a NaN takes the lower bound 0 and ends
    // at 0.01.
    float stored, loadScale, size;
  } const cases[] = {{80.0f, 1.0f, 10.0f},  {5.0f, 3.0f, 10.0f}, {0.3f, 2.0f, 0.6f}, {0.0f, 1.0f, 0.01f},
                     {-4.0f, 1.0f, 0.01f},  {0.5f, 0.5f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.01f}};
  for (const Case& c : cases) {
    PlainTool tool;
    SetPaintingLoadScale(c.loadScale);
    Load(Bytes::Record(kTestToolId, {0, Word(c.stored), 0, 0, Word(0.5f), 1}, {}));
    ASSERT_EQ(kResultSuccess, tool.ReadSettings(&stream, 1));
    EXPECT_FLOAT_EQ(c.size, tool.GetSize()) << c.stored << " at " << c.loadScale;
  }
  PlainTool tool;
  // The second parameter -2 is raised to 0, and an enabled word of 7 is stored as 1.
  Load(Bytes::Record(kTestToolId, {0, Word(1.0f), 0, 0, Word(-2.0f), 7}, {}));
  ASSERT_EQ(kResultSuccess, tool.ReadSettings(&stream, 1));
  EXPECT_FLOAT_EQ(0.0f, tool.secondParameter);
  EXPECT_EQ(1, tool.enabled);
}

TEST_F(ToolSettings, AnotherToolsRecordChangesNothing) {
  TestTool tool;
  tool.SetStrokeCount(4);
  // Every field differs from the tool's own, so a value taken before the id was compared would
  // show.
  Load(Bytes::Record(kTestToolId + 1, {9, Word(6.0f), 1, 1, Word(0.1f), 0}, {Word(0.9f), 1}));
  EXPECT_EQ(kResultFileReadWriteError, tool.ReadSettings(&stream, 1));
  EXPECT_EQ(4, stream.GetPosition()) << "just past the id";
  EXPECT_EQ(4, tool.GetStrokeCount());
  EXPECT_FLOAT_EQ(0.5f, tool.GetSize());
  EXPECT_FLOAT_EQ(0.25f, tool.alpha);
}

TEST_F(ToolSettings, BlocksThatRunPastTheStreamAreRefused) {
  TestTool tool;
  Bytes base = Bytes::Record(kTestToolId, {1, Word(2.0f)}, {});
  // Byte 4 is the low byte of B. The block starts at offset 8 and the stream is 20 bytes long, so
  // 8 + 200 runs past its end.
  base.data[4] = 200;  // B = 200
  Load(base);
  EXPECT_EQ(kResultFileReadWriteError, tool.ReadSettings(&stream, 1));
  // With a base block of 8 bytes, T lies at offsets 16 to 19, after the id, B and the two fields.
  Bytes own = Bytes::Record(kTestToolId, {1, Word(2.0f)}, {Word(0.5f)});
  own.data[16] = 0xFF;  // T = 0xFF000004
  own.data[19] = 0xFF;
  Load(own);
  EXPECT_EQ(kResultFileReadWriteError, tool.ReadSettings(&stream, 1));
  EXPECT_EQ(static_cast<int64_t>(own.data.size()), stream.GetLength()) << "not grown to the claimed length";
}

TEST_F(ToolSettings, ABadModulationChunkIsRefusedAfterTheEntriesBeforeIt) {
  struct Entry {
    uint32_t row;
    uint32_t id;
    float amount;
  };
  // Comes first in the chunk and changes an amount whose default is 1, so the test can tell
  // whether the entries were reached.
  const Entry good{1, kPropertyBeta, 0.5f};
  struct Case {
    const char* what;
    // The count -1 is paired with -8 because 12 * -1 + 4 = -8: size and count agree there, and
    // only the lower limit of 4 on the size refuses it.
    int64_t size;  // 0: 12 n + 4
    int32_t count;
    Entry bad;
    ResultCode answer;
  } const cases[] = {
      {"row 5", 0, 2, {5, kPropertyAlpha, 0.5f}, kResultFileReadWriteError},
      {"row -1", 0, 2, {0xFFFFFFFF, kPropertyAlpha, 0.5f}, kResultFileReadWriteError},
      {"amount above 1", 0, 2, {0, kPropertyAlpha, 1.5f}, kResultFileReadWriteError},
      {"amount below -1", 0, 2, {0, kPropertyAlpha, -1.01f}, kResultFileReadWriteError},
      {"amount not a number", 0, 2, {0, kPropertyAlpha, std::numeric_limits<float>::quiet_NaN()},
       kResultFileReadWriteError},
      {"size and count disagree", 12 * 2 + 8, 2, {0, kPropertyAlpha, 0.5f}, kResultFileReadWriteError},
      {"size past the end", 1000, 2, {0, kPropertyAlpha, 0.5f}, kResultFileReadWriteError},
      {"size below the count", -8, -1, {0, kPropertyAlpha, 0.5f}, kResultFileReadWriteError},
      {"an unknown property is skipped", 0, 2, {3, kPropertyAlpha, -1.0f}, kResultSuccess},
  };
  for (const Case& c : cases) {
    TestTool tool;
    Bytes bytes = Bytes::Record(kTestToolId, {0, Word(0.5f), 0, 0, Word(0.5f), 1}, {Word(0.5f), 0});
    bytes.U32(0xFF004500).I64(c.size != 0 ? c.size : 12 * 2 + 4).U32(static_cast<uint32_t>(c.count));
    bytes.U32(good.row).U32(good.id).F32(good.amount);
    bytes.U32(c.bad.row).U32(c.bad.id).F32(c.bad.amount);
    Load(bytes);
    EXPECT_EQ(c.answer, tool.ReadSettings(&stream, 1)) << c.what;
    EXPECT_FLOAT_EQ(0.5f, tool.alpha) << c.what << ": the block is read by then";
    // The cases that give their own size are refused before the first entry is read, so the
    // default 1 stays; in the others the good entry has already been applied, and a later refusal
    // doesn't undo it.
    const bool entriesRead = c.size == 0;
    EXPECT_FLOAT_EQ(entriesRead ? 0.5f : 1.0f, tool.LookupModulation(kModulationWheel, kPropertyBeta)) << c.what;
    EXPECT_FLOAT_EQ(0.5f, tool.LookupModulation(kModulationPressure, kPropertyAlpha)) << c.what << ": the defaults";
  }
}

TEST_F(ToolSettings, AForeignChunkAfterTheRecordIsLeftForItsReader) {
  TestTool tool;
  Bytes bytes = Bytes::Record(kTestToolId, {0, Word(0.5f), 0, 0, Word(0.5f), 1}, {Word(0.5f), 0});
  const int64_t end = static_cast<int64_t>(bytes.data.size());
  // The reader has to read a tag to know whose chunk it is; on a foreign one it steps back 4
  // bytes, so the position is again the end of the record.
  bytes.U32(0xFF003082).I64(4).U32(99);
  Load(bytes);
  ASSERT_EQ(kResultSuccess, tool.ReadSettings(&stream, 1));
  EXPECT_EQ(end, stream.GetPosition());
  EXPECT_FLOAT_EQ(1.0f, tool.LookupModulation(kModulationPressure, kPropertyToolSize)) << "the default rows";
  // A modulation chunk is read to its end, so what follows it is next.
  Bytes chunked = Bytes::Record(kTestToolId, {0, Word(0.5f), 0, 0, Word(0.5f), 1}, {Word(0.5f), 0});
  chunked.U32(0xFF004500).I64(16).U32(1).U32(0).U32(kPropertyToolSize).F32(-0.5f);
  const int64_t afterChunk = static_cast<int64_t>(chunked.data.size());
  chunked.U32(0xFF003082).I64(0);
  // The same tool is read again: ReadSettings fills the rows anew before it applies the chunk's
  // single entry.
  Load(chunked);
  ASSERT_EQ(kResultSuccess, tool.ReadSettings(&stream, 1));
  EXPECT_EQ(afterChunk, stream.GetPosition());
  EXPECT_FLOAT_EQ(-0.5f, tool.LookupModulation(kModulationPressure, kPropertyToolSize));
}

}  // namespace
