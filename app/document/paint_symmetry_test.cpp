// The symmetry settings' record, as painting files and undo records carry it.
#include <gtest/gtest.h>

#include "app/document/paint_symmetry.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"

namespace {

TEST(PaintSymmetryRecord, SevenChunksOf116BytesThatReadBackClampedAndWrapped) {
  CPaintSymmetryManager written;
  written.type = 2;
  written.segments = 7;
  written.rotation = 0.375f;
  written.centreX = 0.25f;
  written.axisDragging = 1;
  vCMemFile bare;
  ASSERT_EQ(kResultSuccess, written.Write(&bare, 1));
  EXPECT_EQ(bare.GetLength(), 116);
  vCMemFile chunk;
  ASSERT_EQ(kResultSuccess, written.Write(&chunk, 0));
  EXPECT_EQ(chunk.GetLength(), 128);

  CPaintSymmetryManager read;
  bare.Rewind();
  ASSERT_EQ(kResultSuccess, read.Read(&bare, bare.GetLength()));
  EXPECT_EQ(read.type, 2);
  EXPECT_EQ(read.segments, 7);
  EXPECT_FLOAT_EQ(read.rotation, 0.375f);
  EXPECT_FLOAT_EQ(read.centreX, 0.25f);
  EXPECT_EQ(read.axisDragging, 1);

  // Stored values out of range: segments within 2..100 (a file's count must
  // not build a billion tool copies), a turn and a quarter as a quarter, a
  // negative quarter as three quarters, the tiniest negative turn (which
  // comes to 1.0 once wrapped) as none.
  struct Case {
    float stored;
    float read;
    int32_t segments;
    int32_t segmentsRead;
  };
  for (const Case c : {Case{1.25f, 0.25f, 50, 50}, Case{-0.25f, 0.75f, 1000000000, 100}, Case{-1e-9f, 0.0f, 1, 2},
                       Case{2.0f, 0.0f, -5, 2}}) {
    written.rotation = c.stored;
    written.segments = c.segments;
    vCMemFile file;
    ASSERT_EQ(kResultSuccess, written.Write(&file, 1));
    file.Rewind();
    ASSERT_EQ(kResultSuccess, read.Read(&file, file.GetLength()));
    EXPECT_FLOAT_EQ(read.rotation, c.read) << c.stored;
    EXPECT_EQ(read.segments, c.segmentsRead);
  }

  // A chunk that claims more than the record holds: 16, and the stream at its end.
  vCMemFile damaged;
  ASSERT_EQ(kResultSuccess, WriteChunkInt32(&damaged, 0xFF004302, 3));
  damaged.Seek(4);
  damaged.WriteInt64(400);
  damaged.Rewind();
  EXPECT_EQ(kResultFileReadWriteError, read.Read(&damaged, damaged.GetLength()));
  EXPECT_EQ(damaged.GetPosition(), damaged.GetLength());
}

}  // namespace
