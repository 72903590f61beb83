/*
 * Checks the memory stream through its public calls, mostly by filling a small stream, editing or
 * moving in it, and comparing bytes, length, position and block size. The block sizes expected
 * here follow from the growth margin of 2,048 and the spare byte of SetLength, so changing either
 * rule changes these numbers. Other tests put the stream over a lent block, over memory that
 * cannot grow and over no storage at all, where result codes and unchanged state matter most.
 */
#include "framework/core/mem_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/mem_file_test_support.h"

namespace {

using stream_test::Bytes;

// Turns the stream's bytes into a string so that they can be compared with literals.
std::string Text(const vCMemFile& s) {
  std::vector<uint8_t> b = Bytes(s);
  return std::string(b.begin(), b.end());
}

// Writes at the current position and leaves the stream positioned behind the text, without a
// closing NUL. A failed ASSERT here leaves only this helper; the calling test goes on.
void Fill(vCMemFile& s, const std::string& text) {
  ASSERT_EQ(s.WriteRaw(text.data(), static_cast<int32_t>(text.size())), kResultSuccess);
}

TEST(MemFileTest, NewStreamIsEmptyWithAMarginBlock) {
  vCMemFile s;
  EXPECT_EQ(s.GetKind(), kStreamMemoryOwned);
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetPosition(), 0);
  ASSERT_TRUE(s.HasData());
  EXPECT_EQ(s.GetBlock()->size, 2048);
  // The end is judged by the length of 0, not by the 2,048 bytes in the block.
  EXPECT_EQ(s.IsAtEnd(), 1);
  uint32_t v = 0x12345678;
  EXPECT_EQ(s.ReadUInt32(v), kResultFileReadWriteError);
  // A read that fails at the end leaves the caller's value untouched.
  EXPECT_EQ(v, 0x12345678u);
}

TEST(MemFileTest, WritesGrowTheBlockByTheMargin) {
  struct Case {
    int32_t written, block;
  };
  // 2,047 bytes still leave one spare in the first block; 2,048 fill it, so it becomes 2,048 +
  // 2,048; 3,000 gives 3,000 + 2,048.
  for (const Case& c : {Case{2047, 2048}, Case{2048, 4096}, Case{3000, 5048}}) {
    vCMemFile s;
    std::vector<uint8_t> data(static_cast<size_t>(c.written), 0x5A);
    ASSERT_EQ(s.WriteRaw(data.data(), c.written), kResultSuccess);
    EXPECT_EQ(s.GetBlock()->size, c.block) << c.written;
    EXPECT_EQ(s.GetLength(), c.written);
    EXPECT_EQ(s.GetPosition(), c.written);
  }

  // Written a few bytes at a time, the block grows once per margin, never per write.
  vCMemFile s;
  int32_t resizes = 0;
  int32_t last_size = s.GetBlock()->size;
  for (int32_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(s.WriteUInt16(static_cast<uint16_t>(i)), kResultSuccess);
    if (s.GetBlock()->size != last_size) {
      ++resizes;
      last_size = s.GetBlock()->size;
    }
  }
  EXPECT_EQ(s.GetLength(), 6000);
  // The block grows when the length reaches 2,048 and again at 4,096, to 6,144 bytes, which hold
  // all 6,000. The limit leaves room for one more.
  EXPECT_LE(resizes, 3);
}

TEST(MemFileTest, TypedValuesAreStoredLeastSignificantByteFirst) {
  vCMemFile s;
  ASSERT_EQ(s.WriteUInt32(0x01020304u), kResultSuccess);
  ASSERT_EQ(s.WriteInt16(-2), kResultSuccess);
  ASSERT_EQ(s.WriteUInt8(0x7F), kResultSuccess);
  ASSERT_EQ(s.WriteUInt64(0x1122334455667788ull), kResultSuccess);
  ASSERT_EQ(s.WriteFloat(1.0f), kResultSuccess);
  ASSERT_EQ(s.WriteDouble(-2.0), kResultSuccess);
  // -2 is stored as FE FF, 1.0f (0x3F800000) as 00 00 80 3F, and -2.0 has just its highest byte
  // set, C0, which comes last.
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0x7F, 0x88, 0x77, 0x66, 0x55, 0x44,
                                            0x33, 0x22, 0x11, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0}));
  ASSERT_EQ(s.Rewind(), kResultSuccess);
  int32_t i32 = 0;
  int16_t i16 = 0;
  int8_t i8 = 0;
  int64_t i64 = 0;
  float f = 0;
  double d = 0;
  // The reads follow the order and widths of the writes; a different width would shift every later
  // value.
  EXPECT_EQ(s.ReadLong(i32), kResultSuccess);
  EXPECT_EQ(s.ReadInt16(i16), kResultSuccess);
  EXPECT_EQ(s.ReadInt8(i8), kResultSuccess);
  EXPECT_EQ(s.ReadInt64(i64), kResultSuccess);
  EXPECT_EQ(s.ReadFloat(f), kResultSuccess);
  EXPECT_EQ(s.ReadDouble(d), kResultSuccess);
  EXPECT_EQ(i32, 0x01020304);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(i8, 0x7F);
  EXPECT_EQ(i64, 0x1122334455667788ll);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(d, -2.0);
  // All 27 bytes have been consumed.
  EXPECT_EQ(s.IsAtEnd(), 1);
}

TEST(MemFileTest, AReadPastTheEndCopiesWhatIsThere) {
  vCMemFile s;
  Fill(s, "abcdef");
  ASSERT_EQ(s.Seek(4), kResultSuccess);
  uint32_t v = 0xAAAAAAAAu;
  EXPECT_EQ(s.ReadUInt32(v), kResultSuccess);
  // Only "ef" (65 66) is left, and it fills the two low bytes; the upper two keep their AA.
  EXPECT_EQ(v, 0xAAAA6665u);
  EXPECT_EQ(s.GetPosition(), 6);
  v = 1;
  EXPECT_EQ(s.ReadUInt32(v), kResultFileReadWriteError);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(s.ReadRaw(&v, 0), kResultSuccess);  // a count of 0 answers before the end test

  int32_t count = -1;
  // The call succeeds even at the end; only the count of 0 shows that nothing was read.
  EXPECT_EQ(s.ReadCounted(&v, 4, count), kResultSuccess);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(s.Seek(3), kResultSuccess);
  // Zeroed so that the three bytes read end up as a terminated string.
  char buffer[8] = {};
  EXPECT_EQ(s.ReadCounted(buffer, 8, count), kResultSuccess);
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(buffer, "def");
}

TEST(MemFileTest, SeekExtendsTheStream) {
  vCMemFile s;
  EXPECT_EQ(s.Seek(-1), kResultBadParameter);
  ASSERT_EQ(s.Seek(10), kResultSuccess);
  EXPECT_EQ(s.GetLength(), 10);
  EXPECT_EQ(s.GetPosition(), 10);
  // Seeking back moves the position alone; the length gained before stays.
  ASSERT_EQ(s.Seek(4), kResultSuccess);
  EXPECT_EQ(s.GetLength(), 10);
  ASSERT_EQ(s.SeekToEnd(), kResultSuccess);
  EXPECT_EQ(s.GetPosition(), 10);
  int64_t p64 = 0;
  uint32_t p32 = 0;
  EXPECT_EQ(s.GetPosition64(p64), kResultSuccess);
  EXPECT_EQ(s.GetPosition32(p32), kResultSuccess);
  EXPECT_EQ(p64, 10);
  EXPECT_EQ(p32, 10u);
}

TEST(MemFileTest, FarSeeksAndNegativeExtendsAreRefused) {
  vCMemFile s;
  Fill(s, "0123456789");
  // A skip over a corrupt length: the whole distance counts, not its low 32 bits,
  // so the stream neither wraps round to a small size nor shrinks.
  const int64_t far_positions[] = {(int64_t{1} << 32) + 16, int64_t{3} << 30, INT64_MAX};
  for (int64_t far : far_positions) {
    // Extend refuses the distance before it touches the block, so length and position both stay at
    // 10.
    EXPECT_EQ(s.Seek(far), kResultOutOfMemory) << far;
    EXPECT_EQ(s.GetLength(), 10);
    EXPECT_EQ(s.GetPosition(), 10);
  }
  EXPECT_EQ(s.Extend(-5), kResultBadParameter);
  EXPECT_EQ(s.GetLength(), 10);
  // Extend moves the length and not the position, unlike a seek.
  EXPECT_EQ(s.Extend(5), kResultSuccess);
  EXPECT_EQ(s.GetLength(), 15);
  EXPECT_EQ(s.GetPosition(), 10);
}

TEST(MemFileTest, SetLengthSizesTheBlockAndClearsTheNewBytes) {
  vCMemFile s;
  Fill(s, "0123456789");
  // Dirties the margin so that the zeros checked below can only come from SetLength.
  std::memset(s.GetBlock()->data + 10, 0xEE, static_cast<size_t>(s.GetBlock()->size - 10));
  ASSERT_EQ(s.SetLength(100), kResultSuccess);
  EXPECT_EQ(s.GetBlock()->size, 101);
  EXPECT_EQ(s.GetLength(), 100);
  EXPECT_EQ(s.GetPosition(), 100);
  EXPECT_EQ(Text(s).substr(0, 10), "0123456789");
  // Index 100 is included: the spare byte behind the length is cleared too.
  for (int i = 10; i <= 100; ++i) EXPECT_EQ(s.GetBlock()->data[i], 0) << i;

  ASSERT_EQ(s.SetLength(500), kResultSuccess);  // beyond the old size + 1
  EXPECT_EQ(s.GetBlock()->size, 500 + 2048);
  ASSERT_EQ(s.SetLength(4), kResultSuccess);
  // Shortening gives memory back: 4 bytes and the spare one.
  EXPECT_EQ(s.GetBlock()->size, 5);
  EXPECT_EQ(Text(s), "0123");
  EXPECT_EQ(s.GetPosition(), 4);
  EXPECT_EQ(s.SetLength(-1), kResultBadParameter);
  EXPECT_EQ(s.GetLength(), 4);
}

TEST(MemFileTest, RemoveRange) {
  vCMemFile s;
  Fill(s, "abcdefgh");
  // "fgh" closes the gap, and the position goes to the new end, 5.
  ASSERT_EQ(s.RemoveRange(2, 3), kResultSuccess);
  EXPECT_EQ(Text(s), "abfgh");
  EXPECT_EQ(s.GetPosition(), 5);
  // Three bytes from 3 would end at 6, past the length of 5.
  EXPECT_EQ(s.RemoveRange(3, 3), kResultBadParameter);
  EXPECT_EQ(s.RemoveRange(1, 0), kResultSuccess);
  EXPECT_EQ(s.RemoveRange(-1, 2), kResultBadParameter);
  EXPECT_EQ(s.RemoveRange(1, -1), kResultBadParameter);
  EXPECT_EQ(Text(s), "abfgh");
  // Removing everything is allowed and leaves an empty stream.
  ASSERT_EQ(s.RemoveRange(0, 5), kResultSuccess);
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetPosition(), 0);
}

TEST(MemFileTest, InsertAt) {
  vCMemFile s;
  Fill(s, "abcd");
  ASSERT_EQ(s.InsertAt(2, "XY", 2), kResultSuccess);
  EXPECT_EQ(Text(s), "abXYcd");
  // The position ends up behind the inserted bytes, at 2 + 2, not at the end of the stream.
  EXPECT_EQ(s.GetPosition(), 4);
  EXPECT_EQ(s.GetBlock()->size, 7);  // no byte beyond the new length and its spare byte
  // The length is 6, so 7 lies beyond the end, while inserting at 6 itself appends.
  EXPECT_EQ(s.InsertAt(7, "Z", 1), kResultBadParameter);
  EXPECT_EQ(s.InsertAt(1, "Z", 0), kResultSuccess);
  ASSERT_EQ(s.InsertAt(6, "!", 1), kResultSuccess);
  EXPECT_EQ(Text(s), "abXYcd!");

  vCMemFile empty;
  // Inserting into an empty stream takes the plain write path.
  ASSERT_EQ(empty.InsertAt(0, "hello", 5), kResultSuccess);
  EXPECT_EQ(Text(empty), "hello");
  EXPECT_EQ(empty.GetPosition(), 5);
}

TEST(MemFileTest, ReplaceRange) {
  struct Case {
    int64_t position, old_count;
    const char* data;
    int64_t new_count;
    ResultCode code;
    const char* expected;
    int64_t expected_position;
  };
  // Fill leaves the position at 5, so a case expecting 5 with "abcde" shows that the call changed
  // nothing. The others end at position + new_count, as in 1 + 4 for "WXYZ".
  for (const Case& c : {Case{1, 2, "WXYZ", 4, kResultSuccess, "aWXYZde", 5},
                        Case{1, 2, "QR", 2, kResultSuccess, "aQRde", 3},
                        Case{1, 3, "Q", 1, kResultSuccess, "aQe", 2},
                        Case{1, 2, "WXYZ", 0, kResultSuccess, "abcde", 5},
                        Case{2, 0, "12", 2, kResultSuccess, "ab12cde", 4},
                        Case{4, 2, "12", 2, kResultBadParameter, "abcde", 5},
                        Case{0, 5, "", 0, kResultSuccess, "abcde", 5},
                        Case{0, 5, "z", 1, kResultSuccess, "z", 1}}) {
    // A fresh stream for each case, so that no edit carries over to the next.
    vCMemFile s;
    Fill(s, "abcde");
    EXPECT_EQ(s.ReplaceRange(c.position, c.old_count, c.data, c.new_count), c.code) << c.expected;
    EXPECT_EQ(Text(s), c.expected);
    EXPECT_EQ(s.GetPosition(), c.expected_position) << c.expected;
  }
}

TEST(MemFileTest, LentBlockStaysTheOwnersAndFollowsItsShrinking) {
  CMemBlock block;
  ASSERT_TRUE(block.SetSize(100, 1));
  // Each byte holds its own index, so a value read later tells where it came from.
  for (int i = 0; i < 100; ++i) block.data[i] = static_cast<uint8_t>(i);
  {
    vCMemFile s(&block);
    EXPECT_EQ(s.GetKind(), kStreamMemoryLent);
    EXPECT_EQ(s.GetLength(), 100);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.OwnedBlockData(), nullptr);

    ASSERT_TRUE(block.SetSize(50, 0));
    ASSERT_EQ(s.Seek(60), kResultSuccess);  // within the old length, brought down first
    // The length was cut to 50 and then extended by 10, which also enlarged the shared block.
    EXPECT_EQ(s.GetLength(), 60);

    vCMemFile t(&block);
    ASSERT_TRUE(block.SetSize(40, 0));
    // The length drops to 40 before the position is set; nothing needs to grow.
    ASSERT_EQ(t.Seek(10), kResultSuccess);
    uint8_t b = 0;
    EXPECT_EQ(t.ReadUInt8(b), kResultSuccess);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(t.GetLength(), 40);

    // Writing inside the old length must not run past the shrunk block.
    vCMemFile u(&block);
    ASSERT_EQ(u.Seek(18), kResultSuccess);
    ASSERT_TRUE(block.SetSize(20, 0));
    ASSERT_EQ(u.WriteUInt32(0xFFFFFFFFu), kResultSuccess);
    // The length falls to 20, and the 4 bytes from 18 need 22, so the block is extended by 2
    // before the write.
    EXPECT_EQ(u.GetLength(), 22);
    EXPECT_GE(block.size, 22);
  }
  EXPECT_NE(block.data, nullptr);  // the streams did not delete it
}

TEST(MemFileTest, BytesInPlaceAreTheOwnedBlocksOwnExtendedToCoverThem) {
  vCMemFile s;
  ASSERT_EQ(s.WriteUInt32(0x04030201u), kResultSuccess);
  // The value was stored low byte first, so offset 1 holds 2.
  uint8_t* inside = s.BytesInPlace(1, 2);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside[0], 2);
  EXPECT_EQ(s.GetLength(), 4);
  // Past the end: the stream grows to cover the range; the position stays.
  uint8_t* beyond = s.BytesInPlace(2, 5000);
  ASSERT_NE(beyond, nullptr);
  // 2 + 5,000 bytes are covered. The growth may have moved the block, so the earlier pointer must
  // no longer be used.
  EXPECT_EQ(s.GetLength(), 5002);
  EXPECT_EQ(s.GetPosition(), 4);
  // Offset 4,999 from position 2 is byte 5,001 of the stream, the one read back below.
  beyond[4999] = 0xAB;
  ASSERT_EQ(s.Seek(5001), kResultSuccess);
  uint8_t last = 0;
  ASSERT_EQ(s.ReadUInt8(last), kResultSuccess);
  EXPECT_EQ(last, 0xAB);
  EXPECT_EQ(s.BytesInPlace(-1, 2), nullptr);
  EXPECT_EQ(s.BytesInPlace(0, -2), nullptr);
  // The end would pass the largest block size, so the call is refused before it extends anything.
  EXPECT_EQ(s.BytesInPlace(INT32_MAX, 2), nullptr);
  EXPECT_EQ(s.GetLength(), 5002);

  // A lent block may shrink behind the stream's back: it gives none.
  CMemBlock block;
  ASSERT_TRUE(block.SetSize(16, 1));
  vCMemFile lent(&block);
  EXPECT_EQ(lent.BytesInPlace(0, 4), nullptr);
  CMemBlock no_data;
  vCMemFile without_data(&no_data);
  EXPECT_EQ(without_data.BytesInPlace(0, 0), nullptr);
}

TEST(MemFileTest, MemoryTheStreamCannotGrowLeavesItAsItWas) {
  uint8_t memory[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  vCOSMemBlock block(memory, 8);
  // The stream sits on borrowed memory whose SetSize always refuses.
  vCMemFile s(&block);
  uint32_t v = 0;
  ASSERT_EQ(s.ReadUInt32(v), kResultSuccess);
  EXPECT_EQ(v, 0x64636261u);
  // Bytes 4 and 5 lie inside the length, so the write needs no resize and lands directly in the
  // array.
  ASSERT_EQ(s.WriteUInt16(0x5A5A), kResultSuccess);
  EXPECT_EQ(memory[4], 0x5A);
  // Reaching the end needs a bigger block, which this one cannot give.
  EXPECT_EQ(s.WriteUInt32(1), kResultOutOfMemory);
  // The 4 bytes from position 6 would need a length of 10; the refused resize leaves both length
  // and position alone.
  EXPECT_EQ(s.GetLength(), 8);
  EXPECT_EQ(s.GetPosition(), 6);
  EXPECT_EQ(s.Seek(9), kResultOutOfMemory);
  EXPECT_EQ(s.GetPosition(), 6);
}

TEST(MemFileTest, StreamsWithoutStorageAnswerTheirCodes) {
  CMemBlock no_data;
  vCMemFile without_data(&no_data);
  vCMemFile without_block(nullptr);
  // One stream has a block without data, the other no block at all; these calls must answer alike
  // for both.
  for (vCMemFile* s : {&without_data, &without_block}) {
    uint8_t b = 0;
    int64_t p64 = 0;
    uint32_t p32 = 0;
    EXPECT_EQ(s->ReadUInt8(b), kResultInvalidFile);
    EXPECT_EQ(s->ReadRaw(&b, 1), kResultInvalidFile);
    EXPECT_EQ(s->Rewind(), kResultInvalidFile);
    EXPECT_EQ(s->GetPosition64(p64), kResultInvalidFile);
    EXPECT_EQ(s->GetPosition32(p32), kResultInvalidFile);
    EXPECT_EQ(s->IsAtEnd(), 1);
    EXPECT_EQ(s->Seek(1), kResultBadParameter);
    // Position 0 needs no storage, so this seek succeeds where Rewind does not.
    EXPECT_EQ(s->Seek(0), kResultSuccess);
  }
  // The write reaches Extend first, which answers out of memory when there is no block to grow.
  EXPECT_EQ(without_block.WriteUInt8(1), kResultOutOfMemory);
  EXPECT_EQ(without_block.Extend(1), kResultOutOfMemory);
  EXPECT_EQ(without_block.SetLength(1), kResultOutOfMemory);
  // With a length of 0, one byte from 0 is already outside the stream.
  EXPECT_EQ(without_block.RemoveRange(0, 1), kResultBadParameter);
  EXPECT_EQ(without_block.ReplaceRange(0, 1, "x", 1), kResultBadParameter);

  // A block without data gets some from the first write.
  ASSERT_EQ(without_data.WriteUInt8(7), kResultSuccess);
  EXPECT_TRUE(without_data.HasData());
  EXPECT_EQ(without_data.GetLength(), 1);
}

TEST(MemFileTest, CopyToEmptiesTheTargetAndPositionsItLikeTheSource) {
  vCMemFile s;
  Fill(s, "0123456789");
  ASSERT_EQ(s.Seek(4), kResultSuccess);
  struct Case {
    int32_t from_position;
    int64_t count;
    const char* expected;
    int64_t target_length;
  };
  // With the source at 4, copying 3 bytes or none leaves the target shorter than that, so it is
  // extended to 4. A count of 100 is cut to the 6 bytes after the position.
  for (const Case& c : {Case{0, -1, "0123456789", 10}, Case{1, -1, "456789", 6}, Case{0, 3, "012", 4},
                        Case{1, 2, "45", 4}, Case{1, 100, "456789", 6}, Case{0, 0, "", 4}}) {
    vCMemFile target;
    Fill(target, "old contents");
    ASSERT_EQ(s.CopyTo(target, c.from_position, c.count), kResultSuccess);
    // Only the copied part is compared, because bytes gained by extending are not cleared.
    EXPECT_EQ(Text(target).substr(0, std::strlen(c.expected)), c.expected) << c.from_position << "," << c.count;
    // The target is given the source's position, extended when it received less.
    EXPECT_EQ(target.GetLength(), c.target_length) << c.from_position << "," << c.count;
    EXPECT_EQ(target.GetPosition(), 4);
    EXPECT_EQ(target.GetBlock()->size, 2048);
  }
  EXPECT_EQ(s.GetPosition(), 4);
  // Refused before the target is emptied, so the contents survive, as the last check shows.
  EXPECT_EQ(s.CopyTo(s, 0, -1), kResultBadParameter);
  EXPECT_EQ(Text(s), "0123456789");
}

TEST(MemFileTest, CopyMemFileMakesAReadableOwningCopy) {
  CMemBlock block;
  ASSERT_TRUE(block.SetSize(6, 0));
  std::memcpy(block.data, "chunks", 6);
  vCMemFile source(&block);
  vCMemFile copy;
  Fill(copy, "to be replaced");
  ASSERT_EQ(copy.CopyMemFile(source), kResultSuccess);
  EXPECT_EQ(copy.GetKind(), kStreamMemoryOwned);
  EXPECT_EQ(copy.GetLength(), 6);
  EXPECT_EQ(copy.GetPosition(), 0);
  // The copy has a block of its own, so later changes to the lent one do not reach it.
  EXPECT_NE(copy.GetBlock(), &block);
  // The seventh byte stays zero and terminates the six that are read.
  char read[7] = {};
  ASSERT_EQ(copy.ReadRaw(read, 6), kResultSuccess);
  EXPECT_STREQ(read, "chunks");

  // A lent stream that copies becomes an owner; the lent block is left to its owner.
  vCMemFile lent(&block);
  ASSERT_EQ(lent.CopyMemFile(copy), kResultSuccess);
  EXPECT_EQ(lent.GetKind(), kStreamMemoryOwned);
  EXPECT_NE(lent.GetBlock(), &block);
  // The lender's block has neither been released nor resized.
  EXPECT_EQ(block.size, 6);

  // Works because the new block is filled before the old one is deleted.
  ASSERT_EQ(copy.CopyMemFile(copy), kResultSuccess);
  EXPECT_EQ(Text(copy), "chunks");
}

TEST(MemFileTest, CopyFromMemoryStreams) {
  std::vector<uint8_t> data(3000);
  // Multiplying by 13 makes neighbouring bytes differ, so a copy from a slightly wrong offset
  // would show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13);
  vCMemFile owned;
  ASSERT_EQ(owned.WriteRaw(data.data(), 3000), kResultSuccess);
  CMemBlock block;
  ASSERT_TRUE(block.SetSize(3000, 0));
  std::memcpy(block.data, data.data(), 3000);
  vCMemFile lent(&block);

  // An owned and a lent source must give the same result.
  for (vCMemFile* source : {&owned, &lent}) {
    vCMemFile target;
    Fill(target, "xy");
    ASSERT_EQ(target.CopyFrom(*source, 100, 2500), kResultSuccess);
    std::vector<uint8_t> expected{'x', 'y'};
    // Bytes 100 to 2,599 are expected behind the "xy" already there: the copy appends at the
    // target's position.
    expected.insert(expected.end(), data.begin() + 100, data.begin() + 2600);
    EXPECT_EQ(Bytes(target), expected);
    ASSERT_EQ(target.CopyFrom(*source, 2990, 50), kResultSuccess);
    // Only 10 bytes remain from 2,990 on, so the request for 50 adds just those.
    EXPECT_EQ(target.GetLength(), 2 + 2500 + 10);
  }
  EXPECT_EQ(owned.CopyFrom(owned, 0, 10), kResultBadParameter);
  EXPECT_EQ(owned.GetLength(), 3000);
}

TEST(MemFileTest, ResetEmptiesTheStream) {
  vCMemFile s;
  std::vector<uint8_t> data(5000, 1);
  // This grows the block to 7,048 bytes, so the size checked after the reset shows that it really
  // shrank.
  ASSERT_EQ(s.WriteRaw(data.data(), 5000), kResultSuccess);
  s.Reset();
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(s.GetBlock()->size, 2048);
  // The stream stays usable, and writing starts at 0 again.
  Fill(s, "again");
  EXPECT_EQ(Text(s), "again");
}

}  // namespace
