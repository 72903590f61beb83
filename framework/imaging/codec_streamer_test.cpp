#include "framework/imaging/codec_streamer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/memory_hooks.h"
#include "platform/clock.h"

namespace {

// A memory stream standing in for a disk file: its kind says disk, its
// storage is memory.
class DiskLikeStream : public vCMemFile {
 public:
  DiskLikeStream() { kind_ = kStreamDiskFile; }
};

// A stream that takes no more bytes.
class FullStream : public vCMemFile {
 public:
  ResultCode WriteRaw(const void*, int32_t) override { return kResultFileReadWriteError; }
};

void Fill(vCStream& stream, int32_t n, int64_t position) {
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  ASSERT_EQ(stream.WriteRaw(bytes.data(), n), kResultSuccess);
  ASSERT_EQ(stream.Seek(position), kResultSuccess);
}

}  // namespace

TEST(CStreamer, PositionZeroIsWhereTheStreamStood) {
  vCMemFile stream;
  Fill(stream, 100, 30);
  CStreamer streamer(&stream);
  uint64_t position = 99;
  ASSERT_EQ(streamer.Seek(0, plat::kStreamSeekCurrent, &position), plat::kStreamOk);
  EXPECT_EQ(position, 0u);

  uint8_t buffer[8] = {};
  uint32_t count = 0;
  ASSERT_EQ(streamer.Read(buffer, 4, &count), plat::kStreamOk);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(buffer[0], 30);

  // From the start, from here, from the end (n before the end).
  struct Case {
    int64_t offset;
    uint32_t origin;
    uint64_t reached;
  };
  const Case cases[] = {{10, plat::kStreamSeekSet, 10}, {5, plat::kStreamSeekCurrent, 15},
                        {-3, plat::kStreamSeekCurrent, 12}, {-6, plat::kStreamSeekEnd, 64},
                        {0, plat::kStreamSeekEnd, 70}};
  for (const Case& c : cases) {
    ASSERT_EQ(streamer.Seek(c.offset, c.origin, &position), plat::kStreamOk) << c.offset;
    EXPECT_EQ(position, c.reached) << c.offset;
    EXPECT_EQ(stream.GetPosition(), 30 + static_cast<int64_t>(c.reached));
  }
  ASSERT_EQ(streamer.Seek(-6, plat::kStreamSeekEnd, nullptr), plat::kStreamOk);
  ASSERT_EQ(streamer.Read(buffer, 8, &count), plat::kStreamOk);
  EXPECT_EQ(count, 6u);  // only what is left
  EXPECT_EQ(buffer[0], 94);
  ASSERT_EQ(streamer.Read(buffer, 8, &count), plat::kStreamOk);
  EXPECT_EQ(count, 0u);

  // Before the picture is out of reach; so are unknown origins.
  EXPECT_EQ(streamer.Seek(-1, plat::kStreamSeekSet, &position), plat::kStreamInvalidFunction);
  EXPECT_EQ(streamer.Seek(-71, plat::kStreamSeekEnd, &position), plat::kStreamInvalidFunction);
  EXPECT_EQ(streamer.Seek(0, 3, &position), plat::kStreamInvalidFunction);
  EXPECT_EQ(stream.GetPosition(), 100);
}

TEST(CStreamer, WritesGoToTheStream) {
  vCMemFile stream;
  Fill(stream, 10, 10);
  CStreamer streamer(&stream);
  const uint8_t data[] = {1, 2, 3};
  uint32_t count = 0;
  ASSERT_EQ(streamer.Write(data, 3, &count), plat::kStreamOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(stream.GetLength(), 13);
  EXPECT_EQ(stream.OwnedBlockData()[10], 1);

  // A write the stream refuses: count 0, so the codec knows.
  FullStream full;
  CStreamer over_full(&full);
  count = 7;
  EXPECT_EQ(over_full.Write(data, 3, &count), plat::kStreamOk);
  EXPECT_EQ(count, 0u);
}

TEST(CStreamer, SetSizeCountsFromTheStartPosition) {
  // A disk file is cut to the picture's end, not below it, and the position stays.
  DiskLikeStream disk;
  Fill(disk, 100, 40);
  CStreamer on_disk(&disk);
  ASSERT_EQ(on_disk.Seek(5, plat::kStreamSeekSet, nullptr), plat::kStreamOk);
  EXPECT_EQ(on_disk.SetSize(10), kResultSuccess);
  EXPECT_EQ(disk.GetLength(), 50);
  EXPECT_EQ(disk.GetPosition(), 45);
  EXPECT_EQ(on_disk.SetSize(30), kResultSuccess);
  EXPECT_EQ(disk.GetLength(), 70);

  // A memory stream of its own only grows.
  vCMemFile memory;
  Fill(memory, 100, 40);
  CStreamer in_memory(&memory);
  EXPECT_EQ(in_memory.SetSize(80), kResultSuccess);
  EXPECT_EQ(memory.GetLength(), 120);
  EXPECT_EQ(memory.GetPosition(), 40);
  EXPECT_EQ(in_memory.SetSize(80), 22);
  EXPECT_EQ(in_memory.SetSize(10), 22);
  EXPECT_EQ(memory.GetLength(), 120);

  // Over a lent block nothing happens.
  CMemBlock block;
  ASSERT_TRUE(block.SetSize(16, 1));
  vCMemFile lent(&block);
  CStreamer over_lent(&lent);
  EXPECT_EQ(over_lent.SetSize(100), plat::kStreamOk);
  EXPECT_EQ(lent.GetLength(), 16);
}

TEST(CStreamer, StatisticsAreTakenAtConstruction) {
  plat::ManualClock::Reset();
  vCMemFile stream;
  Fill(stream, 50, 20);
  CStreamer streamer(&stream);
  Fill(stream, 10, 0);  // later growth is not seen
  plat::StreamStatistics statistics;
  statistics.name = u"x";
  ASSERT_EQ(streamer.Stat(&statistics, 0), plat::kStreamOk);
  EXPECT_EQ(statistics.name, nullptr);
  EXPECT_EQ(statistics.type, 2u);
  EXPECT_EQ(statistics.size, 30u);
  EXPECT_EQ(statistics.mode, 0x40u);
  // 100-ns steps since 1601 of the manual clock's start.
  const uint64_t expected = (uint64_t{plat::ManualClock::kStartCalendarSeconds} + 11644473600ull) * 10000000ull;
  EXPECT_EQ(statistics.modificationTime, expected);
  EXPECT_EQ(statistics.creationTime, expected);
  EXPECT_EQ(statistics.accessTime, expected);
  EXPECT_EQ(statistics.locksSupported, 0u);
  EXPECT_EQ(statistics.classId, plat::CodecGuid());
  EXPECT_EQ(streamer.Stat(nullptr, 0), plat::kStreamInvalidPointer);
}

TEST(CStreamer, InterfacesAndReferences) {
  vCMemFile stream;
  CStreamer streamer(&stream);
  void* out = nullptr;
  for (const plat::CodecGuid& id : {plat::kCodecObjectId, plat::kCodecStreamId}) {
    ASSERT_EQ(streamer.QueryInterface(id, &out), plat::kStreamOk);
    EXPECT_EQ(out, static_cast<plat::CodecStream*>(&streamer));
  }
  EXPECT_EQ(streamer.GetReferenceCount(), 3);
  out = &stream;
  EXPECT_EQ(streamer.QueryInterface(plat::kSequentialStreamId, &out), plat::kStreamNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(streamer.Release(), 2u);
  EXPECT_EQ(streamer.Release(), 1u);
  EXPECT_EQ(streamer.AddRef(), 2u);
  EXPECT_EQ(streamer.Release(), 1u);

  EXPECT_EQ(streamer.CopyTo(nullptr, 1, nullptr, nullptr), plat::kStreamNotImplemented);
  EXPECT_EQ(streamer.Commit(0), plat::kStreamNotImplemented);
  EXPECT_EQ(streamer.Revert(), plat::kStreamNotImplemented);
  EXPECT_EQ(streamer.LockRegion(0, 1, 0), plat::kStreamNotImplemented);
  EXPECT_EQ(streamer.UnlockRegion(0, 1, 0), plat::kStreamNotImplemented);
  plat::CodecStream* clone = nullptr;
  EXPECT_EQ(streamer.Clone(&clone), plat::kStreamNotImplemented);

  // One made with the allocation hooks goes with its last reference (the
  // sanitizer reports a leak otherwise).
  void* memory = MemAlloc(sizeof(CStreamer));
  ASSERT_NE(memory, nullptr);
  auto* made = new (memory) CStreamer(&stream);
  made->AddRef();
  EXPECT_EQ(made->Release(), 1u);
  EXPECT_EQ(made->Release(), 0u);
}

TEST(CStreamer, WithoutAStreamEverythingSucceedsAndDoesNothing) {
  CStreamer streamer(nullptr);
  uint8_t buffer[4] = {9, 9, 9, 9};
  uint32_t count = 5;
  EXPECT_EQ(streamer.Read(buffer, 4, &count), plat::kStreamOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(buffer[0], 9);
  EXPECT_EQ(streamer.Write(buffer, 4, &count), plat::kStreamOk);
  EXPECT_EQ(count, 0u);
  uint64_t position = 7;
  EXPECT_EQ(streamer.Seek(3, plat::kStreamSeekSet, &position), plat::kStreamOk);
  EXPECT_EQ(position, 7u);
  EXPECT_EQ(streamer.SetSize(10), plat::kStreamOk);
  plat::StreamStatistics statistics;
  EXPECT_EQ(streamer.Stat(&statistics, 1), plat::kStreamOk);
  EXPECT_EQ(statistics.size, 0u);
}
