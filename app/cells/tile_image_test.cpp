/*
 * Dirties a tile, lets it go, then builds another of the same depth and checks that it takes over
 * the same store and still reads as zeros, at four depths and for both ways of giving the store
 * up.
 */
#include "app/cells/tile_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

class PlainTile final : public CTileImage {
 public:
  explicit PlainTile(int32_t bits) : CTileImage(bits) {}
  ResultCode GetFromRes(const vCString&, vCStream*, ResourceFileIndex*) override { return kResultNotImplemented; }
  ResultCode GetFromRes(int32_t, vCStream*, ResourceFileIndex*) override { return kResultNotImplemented; }
};

bool AllZero(const CTileImage& tile) {
  const uint8_t* bytes = tile.GetPixels();
  for (int32_t i = 0; i < tile.GetStoreBytes(); ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// A freed tile's store goes to the next tile of its depth, which must still
// start empty, whichever way the first one went (destroyed or its pixels freed).
TEST(TileImageTest, ATileOnAFreedStoreStartsEmpty) {
  for (const int32_t bits : {8, 16, 32, 64}) {
    for (const bool freePixels : {false, true}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, pixels freed " << freePixels);
      auto* used = new PlainTile(bits);
      ASSERT_NE(nullptr, used->GetPixels());
      std::memset(used->GetPixels(), 0xA5, static_cast<size_t>(used->GetStoreBytes()));
      // Noted before FreePixels, after which GetPixels answers null.
      const uint8_t* store = used->GetPixels();
      if (freePixels) {
        used->FreePixels();
        EXPECT_EQ(nullptr, used->GetPixels());
      }
      used->destroy(1);

      PlainTile next(bits);
      ASSERT_NE(nullptr, next.GetPixels());
      // The same address shows that the zero check below looks at the dirtied store, not at fresh
      // memory that might be zero anyway.
      EXPECT_EQ(store, next.GetPixels());
      EXPECT_EQ(1, next.HasPixels());
      // 128 pixels a row: 128 bytes at 8 bits, 1024 at 64.
      EXPECT_EQ(kTileSize * bits / 8, next.GetStoredRowBytes());
      EXPECT_TRUE(AllZero(next));
    }
  }
}

}  // namespace
