/*
 * Checks what the stream base class builds on raw reads and writes: byte order, composite layouts,
 * clamping and copying. The storage underneath is a plain byte vector with one position shared by
 * reads and writes, so a test that writes and then reads back has to rewind in between. Tests
 * compare the values, the result codes and the bytes left in the vector. The stream kind passed to
 * the constructor selects the path a copy takes, a write budget forces failures part way, and a
 * read counter shows how the source was used.
 */
#include "framework/core/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A byte vector behind the storage operations, following the common contract:
// short reads copy what is there and answer 0, reads at the end answer 16.
// Writes can be made to fail after a budget of successful ones.
class FakeStream : public vCStream {
 public:
  explicit FakeStream(StreamKind kind = kStreamDiskFile) : vCStream(kind) {}
  FakeStream(std::vector<uint8_t> data, StreamKind kind = kStreamDiskFile) : vCStream(kind), bytes(std::move(data)) {}

  std::vector<uint8_t> bytes;
  int64_t position = 0;
  int32_t writes_left = -1;  // -1: no limit
  int32_t reads = 0;

  // A short read still answers success: with two bytes left, a four-byte read stores those two,
  // moves by two, and leaves the rest of the buffer alone. Only the next read reports the end.
  ResultCode ReadRaw(void* buffer, int32_t count) override {
    if (count <= 0) return kResultSuccess;
    // Seek accepts positions past the end, so this check also keeps the remaining length computed
    // below from going negative and turning into a huge size.
    if (IsAtEnd()) return kResultFileReadWriteError;
    ++reads;
    int64_t n = std::min<int64_t>(count, static_cast<int64_t>(bytes.size()) - position);
    std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
    position += n;
    return kResultSuccess;
  }
  ResultCode WriteRaw(const void* data, int32_t count) override {
    if (count <= 0) return kResultSuccess;
    // A budget of -1 passes both tests and never runs down. At 0 the write fails before the vector
    // is touched, so the bytes show exactly what the earlier writes stored.
    if (writes_left == 0) return kResultFileReadWriteError;
    if (writes_left > 0) --writes_left;
    // The vector only grows here; a write inside the existing bytes overwrites them and keeps the
    // length.
    if (position + count > static_cast<int64_t>(bytes.size())) bytes.resize(static_cast<size_t>(position + count));
    std::memcpy(bytes.data() + position, data, static_cast<size_t>(count));
    position += count;
    return kResultSuccess;
  }
  // The pointer refers to the vector's own storage, so it holds only until a write or SetLength
  // resizes the vector.
  const uint8_t* OwnedBlockData() const override {
    return GetKind() == kStreamMemoryOwned ? bytes.data() : nullptr;
  }

  ResultCode ReadLine8(vCString&) override { return kResultNotImplemented; }
  ResultCode ReadString(vCString&) override { return kResultNotImplemented; }
  ResultCode ReadLine(vCString&) override { return kResultNotImplemented; }
  ResultCode WriteLine8(const vCString&, int32_t) override { return kResultNotImplemented; }
  ResultCode WriteTextLine(const vCString&, int32_t) override { return kResultNotImplemented; }
  ResultCode Rewind() override { return Seek(0); }
  ResultCode SeekToEnd() override { return Seek(GetLength()); }
  int64_t GetPosition() override { return position; }
  ResultCode GetPosition64(int64_t& out) override {
    out = position;
    return kResultSuccess;
  }
  ResultCode GetPosition32(uint32_t& out) override {
    out = static_cast<uint32_t>(position);
    return kResultSuccess;
  }
  ResultCode Seek(int64_t p) override {
    if (p < 0) return kResultBadParameter;
    position = p;
    return kResultSuccess;
  }
  ResultCode SetLength(int64_t n) override {
    bytes.resize(static_cast<size_t>(n));
    position = n;
    return kResultSuccess;
  }
  int32_t IsAtEnd() override { return position >= GetLength() ? 1 : 0; }
  int64_t GetLength() override { return static_cast<int64_t>(bytes.size()); }
  ResultCode RemoveRange(int64_t, int64_t) override { return kResultNotImplemented; }
  ResultCode InsertAt(int64_t, const void*, int64_t) override { return kResultNotImplemented; }
  ResultCode ReplaceRange(int64_t, int64_t, const void*, int64_t) override { return kResultNotImplemented; }
};

// Builds the stored form by shifting, least significant byte first: 258 becomes 02 01 00 00.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return out;
}

std::vector<uint8_t> Floats(std::initializer_list<float> values) {
  std::vector<uint8_t> out(values.size() * 4);
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

TEST(StreamTest, BigEndianReadsReverseTheMachineOrderRead) {
  // The fields take 2 + 4 + 8 + 8 + 2 = 24 bytes, which is the whole vector, so the sixth read
  // below starts exactly at the end.
  FakeStream s({0x12, 0x34, 0x00, 0x00, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE});
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  double d = 0;
  int16_t i16 = 0;
  EXPECT_EQ(s.ReadUInt16BE(u16), kResultSuccess);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(s.ReadUInt32BE(u32), kResultSuccess);
  EXPECT_EQ(u32, 258u);
  EXPECT_EQ(s.ReadUInt64BE(u64), kResultSuccess);
  EXPECT_EQ(u64, 0x0102030405060708ull);
  EXPECT_EQ(s.ReadDoubleBE(d), kResultSuccess);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(s.ReadInt16BE(i16), kResultSuccess);
  EXPECT_EQ(i16, -2);

  // At the end the read fails and leaves the value; the reversal still happens.
  u16 = 0x1234;
  EXPECT_EQ(s.ReadUInt16BE(u16), kResultFileReadWriteError);
  EXPECT_EQ(u16, 0x3412);
}

TEST(StreamTest, RectanglesAreStoredTopLeftBottomRight) {
  FakeStream s(Words({1, 2, 3, 4}));
  Rect r;
  ASSERT_EQ(s.ReadRect(r), kResultSuccess);
  // The initializer runs left, top, right, bottom, while the stored words run top, left, bottom,
  // right; stored 1, 2, 3, 4 therefore gives left 2, top 1, right 4, bottom 3.
  EXPECT_EQ(r, (Rect{2, 1, 4, 3}));

  FakeStream out;
  ASSERT_EQ(out.WriteRect(r), kResultSuccess);
  EXPECT_EQ(out.bytes, Words({1, 2, 3, 4}));

  FakeStream fs(Floats({1.0f, 2.0f, 3.0f, 4.0f}));
  RRect fr;
  ASSERT_EQ(fs.ReadFloatRect(fr), kResultSuccess);
  EXPECT_EQ(fr, (RRect{2.0f, 1.0f, 4.0f, 3.0f}));
  FakeStream fout;
  ASSERT_EQ(fout.WriteFloatRect(fr), kResultSuccess);
  EXPECT_EQ(fout.bytes, Floats({1.0f, 2.0f, 3.0f, 4.0f}));
}

TEST(StreamTest, FloatPairsAreStoredInFieldOrder) {
  // The same four floats as in the rectangle test, but here they come back unswapped, which tells
  // the two layouts apart.
  FakeStream s(Floats({1.0f, 2.0f, 3.0f, 4.0f}));
  RRect r;
  ASSERT_EQ(s.ReadFloatPairs(r), kResultSuccess);
  EXPECT_EQ(r, (RRect{1.0f, 2.0f, 3.0f, 4.0f}));
  FakeStream out;
  ASSERT_EQ(out.WriteFloatPairs(r), kResultSuccess);
  EXPECT_EQ(out.bytes, Floats({1.0f, 2.0f, 3.0f, 4.0f}));
}

TEST(StreamTest, PairsAndTriplesRoundTrip) {
  FakeStream s;
  // The all-ones word, like the -5 in the point below, checks that values with the top bit set
  // survive the trip.
  const uint32_t triple[3] = {7, 8, 0xFFFFFFFFu};
  const float f3[3] = {0.5f, -1.0f, 2.0f};
  ASSERT_EQ(s.WriteUInt32Pair(Point{-5, 6}), kResultSuccess);
  ASSERT_EQ(s.WriteFloatPair(Vec2{1.5f, 2.5f}), kResultSuccess);
  ASSERT_EQ(s.WriteUInt32Triple(triple), kResultSuccess);
  ASSERT_EQ(s.WriteFloat3(f3), kResultSuccess);
  EXPECT_EQ(s.GetLength(), 8 + 8 + 12 + 12);
  // Writing left the position at 40, the end of the data, where the first read would fail.
  ASSERT_EQ(s.Rewind(), kResultSuccess);

  Point p;
  Vec2 v;
  uint32_t t[3] = {};
  float g[3] = {};
  ASSERT_EQ(s.ReadUInt32Pair(p), kResultSuccess);
  ASSERT_EQ(s.ReadFloatPair(v), kResultSuccess);
  ASSERT_EQ(s.ReadUInt32Triple(t), kResultSuccess);
  ASSERT_EQ(s.ReadFloat3(g), kResultSuccess);
  EXPECT_EQ(p, (Point{-5, 6}));
  EXPECT_EQ(v, (Vec2{1.5f, 2.5f}));
  EXPECT_EQ(t[2], 0xFFFFFFFFu);
  EXPECT_EQ(g[1], -1.0f);
}

TEST(StreamTest, CompositeReadStopsAtTheFirstFailingElement) {
  FakeStream s(Words({1, 2}));
  // Two words cover top and left only. The -1 in the other fields shows that the read gave up at
  // bottom and never went on to right.
  Rect r{-1, -1, -1, -1};
  EXPECT_EQ(s.ReadRect(r), kResultFileReadWriteError);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, -1);
  EXPECT_EQ(r.right, -1);

  // A short element read fills only its first bytes; the rest keep the old field.
  FakeStream half({0x34, 0x12});
  // The bytes 34 12 replace the low half of 0xAABBCCDD, giving 0xAABB1234. That short read answers
  // success; the error comes from the second element, which starts at the end.
  Point p{static_cast<int32_t>(0xAABBCCDD), 0};
  EXPECT_EQ(half.ReadUInt32Pair(p), kResultFileReadWriteError);
  EXPECT_EQ(static_cast<uint32_t>(p.x), 0xAABB1234u);
}

TEST(StreamTest, CompositeWriteStopsAtTheFirstFailingElement) {
  FakeStream s;
  // Two writes succeed, top and left, and the third is refused, so eight bytes remain.
  s.writes_left = 2;
  EXPECT_EQ(s.WriteRect(Rect{2, 1, 4, 3}), kResultFileReadWriteError);
  EXPECT_EQ(s.bytes, Words({1, 2}));
}

TEST(StreamTest, ClampedReads) {
  struct FloatCase {
    float stored, minimum, maximum, expected;
  };
  // The last three cases cross the bounds, minimum 2 above maximum 1. The maximum wins in each:
  // -7, 1.5 and 9 all give 1.
  for (const FloatCase& c : {FloatCase{1.5f, 0, 1, 1}, FloatCase{-0.5f, 0, 1, 0}, FloatCase{0.25f, 0, 1, 0.25f},
                             FloatCase{-7.0f, 2, 1, 1}, FloatCase{1.5f, 2, 1, 1}, FloatCase{9.0f, 2, 1, 1}}) {
    FakeStream s(Floats({c.stored}));
    float v = 0;
    EXPECT_EQ(s.ReadFloatClamped(v, c.minimum, c.maximum), kResultSuccess);
    EXPECT_EQ(v, c.expected) << c.stored << " in " << c.minimum << ".." << c.maximum;
  }
  {
    // A NaN compares false with both bounds, so it is expected to come through unclamped.
    FakeStream s(Floats({std::nanf("")}));
    float v = 0;
    EXPECT_EQ(s.ReadFloatClamped(v, 0, 1), kResultSuccess);
    EXPECT_TRUE(std::isnan(v));
  }

  struct UnitCase {
    float stored, expected;
  };
  for (const UnitCase& c : {UnitCase{-3, 0}, UnitCase{0, 0}, UnitCase{0.5f, 0.5f}, UnitCase{1, 1}, UnitCase{7, 1}}) {
    FakeStream s(Floats({c.stored}));
    float v = -1;
    EXPECT_EQ(s.ReadFloatUnit(v), kResultSuccess);
    EXPECT_EQ(v, c.expected) << c.stored;
  }

  struct UIntCase {
    uint32_t stored, minimum, maximum, expected;
  };
  // The last case crosses unsigned bounds: -5 is 4294967291, below the minimum -3, which is
  // 4294967293. The expected answer is that minimum although it exceeds the maximum 4, unlike the
  // float cases, where the maximum wins.
  for (const UIntCase& c : {UIntCase{5, 10, 20, 10}, UIntCase{25, 10, 20, 20}, UIntCase{15, 10, 20, 15},
                            UIntCase{10, 10, 20, 10}, UIntCase{20, 10, 20, 20},
                            UIntCase{static_cast<uint32_t>(-5), static_cast<uint32_t>(-3), 4,
                                     static_cast<uint32_t>(-3)}}) {
    FakeStream s(Words({c.stored}));
    uint32_t v = 0;
    EXPECT_EQ(s.ReadUInt32Clamped(v, c.minimum, c.maximum), kResultSuccess);
    EXPECT_EQ(v, c.expected) << c.stored;
  }

  // A failed read leaves the value as the read left it.
  FakeStream empty;
  // 42 lies outside 0..1, so clamping after the failed read would show up as 1.
  float v = 42;
  EXPECT_EQ(empty.ReadFloatClamped(v, 0, 1), kResultFileReadWriteError);
  EXPECT_EQ(v, 42);
}

TEST(StreamTest, ReadBoolTakesAnyNonZeroAsOne) {
  // The last word has only its top bit set and would be negative as a signed value; it still has
  // to count as non-zero.
  FakeStream s(Words({7, 0, 0x80000000u}));
  int32_t b = -1;
  EXPECT_EQ(s.ReadBool(b), kResultSuccess);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(s.ReadBool(b), kResultSuccess);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(s.ReadBool(b), kResultSuccess);
  EXPECT_EQ(b, 1);
  // The three words are used up, so this read fails and 5 must stay 5 rather than become 1.
  b = 5;
  EXPECT_EQ(s.ReadBool(b), kResultFileReadWriteError);
  EXPECT_EQ(b, 5);
}

TEST(StreamTest, WriteBOMWritesFFFE) {
  FakeStream s;
  ASSERT_EQ(s.WriteBOM(), kResultSuccess);
  EXPECT_EQ(s.bytes, (std::vector<uint8_t>{0xFF, 0xFE}));
}

TEST(StreamTest, SetTextModeStoresTheFlagUnchanged) {
  FakeStream s;
  EXPECT_EQ(s.GetTextMode(), 0);
  EXPECT_EQ(s.GetByteSwap(), 0);
  s.SetTextMode(7);
  EXPECT_EQ(s.GetTextMode(), 7);
}

// Without the i / 256 term the pattern would repeat every 256 bytes, and 1,024-byte pieces copied
// in the wrong order would go unnoticed. With it, byte 1024 is 4 while byte 0 is 0.
std::vector<uint8_t> Sequence(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return v;
}

TEST(StreamTest, CopyFromCutsTheRangeToTheSource) {
  const std::vector<uint8_t> data = Sequence(3000);
  struct Case {
    int64_t start, count, expected_start, expected_count;
  };
  // A start of -5 moves to 0 but the count stays 10. A count of 5000 from 2000 shrinks to 1000,
  // and a start past the end becomes 3000 with nothing to copy, which still answers success.
  for (const Case& c : {Case{0, 3000, 0, 3000}, Case{100, 2500, 100, 2500}, Case{2000, 5000, 2000, 1000},
                        Case{-5, 10, 0, 10}, Case{4000, 10, 3000, 0}, Case{10, 0, 10, 0}}) {
    // Both kinds run the same cases, so the direct path and the piecewise path must agree.
    for (StreamKind kind : {kStreamDiskFile, kStreamMemoryOwned}) {
      FakeStream source(data, kind);
      FakeStream target;
      // The leading byte and position 1 show that the copy begins at the target's position and
      // leaves earlier bytes alone.
      target.bytes = {0xAA};
      target.position = 1;
      EXPECT_EQ(target.CopyFrom(source, c.start, c.count), kResultSuccess);
      std::vector<uint8_t> expected{0xAA};
      expected.insert(expected.end(), data.begin() + c.expected_start,
                      data.begin() + c.expected_start + c.expected_count);
      EXPECT_EQ(target.bytes, expected) << c.start << "," << c.count << " kind " << kind;
    }
  }
}

TEST(StreamTest, CopyFromReadsAnyOtherSourceInPiecesAndStopsAtTheFirstFailure) {
  FakeStream source(Sequence(3000));
  FakeStream target;
  ASSERT_EQ(target.CopyFrom(source, 0, 3000), kResultSuccess);
  EXPECT_EQ(source.reads, 3);  // 1,024-byte pieces
  EXPECT_EQ(target.bytes, source.bytes);

  FakeStream failing;
  failing.writes_left = 1;
  // The source still stands at its end from the first copy, so this also depends on CopyFrom
  // positioning it again. The first piece is written and stays; the second is refused.
  EXPECT_EQ(failing.CopyFrom(source, 0, 3000), kResultFileReadWriteError);
  EXPECT_EQ(failing.bytes.size(), 1024u);

  // The owned-block path writes straight from the block without reading.
  FakeStream owned(Sequence(3000), kStreamMemoryOwned);
  FakeStream t2;
  ASSERT_EQ(t2.CopyFrom(owned, 5, 10), kResultSuccess);
  EXPECT_EQ(owned.reads, 0);
  EXPECT_EQ(t2.bytes, std::vector<uint8_t>(owned.bytes.begin() + 5, owned.bytes.begin() + 15));
}

}  // namespace
