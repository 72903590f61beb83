#include "platform/inflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// 1000 bytes of (i mod 10) x 20, deflated by zlib at level 9.
const std::vector<uint8_t> kPacked = {0x78, 0xDA, 0x63, 0x10, 0xD1, 0xB0, 0x09, 0x48, 0xA9, 0xE8, 0x59, 0xB0, 0x85, 0x61,
                                      0x94, 0x35, 0xCA, 0x1A, 0x65, 0x0D, 0x53, 0x16, 0x00, 0xFC, 0x7C, 0x5F, 0xA0};

uint8_t Unpacked(int32_t i) { return static_cast<uint8_t>((i % 10) * 20); }

// The bytes of a vector, a few at a time, as a file's reader would give them.
struct Feed {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
  int32_t piece = 5;
  static int32_t Give(void* context, uint8_t* buffer, int32_t capacity) {
    Feed& f = *static_cast<Feed*>(context);
    const size_t n = std::min({static_cast<size_t>(capacity), static_cast<size_t>(f.piece), f.bytes->size() - f.at});
    std::copy_n(f.bytes->begin() + static_cast<std::ptrdiff_t>(f.at), n, buffer);
    f.at += n;
    return static_cast<int32_t>(n);
  }
};

TEST(InflaterTest, RowsComeOutOneByOneFromInputGivenInPieces) {
  Feed feed{&kPacked};
  plat::Inflater inflater(&Feed::Give, &feed);
  std::vector<uint8_t> row(64);
  int32_t total = 0;
  for (int32_t r = 0; r < 16; ++r) {
    const int64_t want = std::min<int64_t>(64, 1000 - total);
    ASSERT_EQ(want, inflater.Read(row.data(), 64)) << r;
    for (int64_t i = 0; i < want; ++i) ASSERT_EQ(Unpacked(total + static_cast<int32_t>(i)), row[static_cast<size_t>(i)]);
    total += static_cast<int32_t>(want);
  }
  EXPECT_EQ(1000, total);
  EXPECT_TRUE(inflater.Ended());
  EXPECT_FALSE(inflater.Failed());
  EXPECT_EQ(0, inflater.Read(row.data(), 64));
}

TEST(InflaterTest, BrokenOrShortDataGivesWhatItMadeAndThenNothing) {
  std::vector<uint8_t> out(2000, 0xEE);
  {
    // Cut before the end: the bytes made so far, then a failure.
    const std::vector<uint8_t> cut(kPacked.begin(), kPacked.begin() + 14);
    Feed feed{&cut};
    plat::Inflater inflater(&Feed::Give, &feed);
    const int64_t made = inflater.Read(out.data(), 2000);
    EXPECT_LT(made, 1000);
    for (int64_t i = 0; i < made; ++i) ASSERT_EQ(Unpacked(static_cast<int32_t>(i)), out[static_cast<size_t>(i)]);
    EXPECT_EQ(0xEE, out[static_cast<size_t>(made)]);
    EXPECT_TRUE(inflater.Failed());
    EXPECT_FALSE(inflater.Ended());
    EXPECT_EQ(0, inflater.Read(out.data(), 2000));
  }
  {
    // Not a zlib stream at all.
    const std::vector<uint8_t> junk(40, 0x5A);
    Feed feed{&junk, 0, 40};
    plat::Inflater inflater(&Feed::Give, &feed);
    EXPECT_EQ(0, inflater.Read(out.data(), 2000));
    EXPECT_TRUE(inflater.Failed());
  }
  {
    // A damaged checksum still gives the data, but the stream fails at its end.
    std::vector<uint8_t> bad = kPacked;
    bad.back() ^= 0xFF;
    Feed feed{&bad, 0, 64};
    plat::Inflater inflater(&Feed::Give, &feed);
    EXPECT_EQ(1000, inflater.Read(out.data(), 2000));
    EXPECT_TRUE(inflater.Failed());
  }
}

}  // namespace
