#pragma once
// Square tiles of 128 x 128 values, the storage of every tiled map of the
// canvas model (paint cells, transit coverage, effect levels, scratch maps),
// and the tile geometry those maps share.
//
// A map of width w and height h has (w >> 7) + 1 columns and (h >> 7) + 1
// rows of tile positions (a width that is a multiple of 128 still gets one
// spare column), position (y >> 7) x columns + (x >> 7) holding cell (x, y)
// at row y & 127, column x & 127 of its tile.
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/imaging/image.h"

inline constexpr int32_t kTileShift = 7;
inline constexpr int32_t kTileSize = 1 << kTileShift;  // cells along each side
inline constexpr int32_t kTileMask = kTileSize - 1;
inline constexpr int32_t kTileArea = kTileSize * kTileSize;

inline constexpr int32_t TileColumns(int32_t width) { return (width >> kTileShift) + 1; }
inline constexpr int32_t TileRows(int32_t height) { return (height >> kTileShift) + 1; }
inline constexpr int32_t TileIndexOf(int32_t x, int32_t y, int32_t columns) {
  return (y >> kTileShift) * columns + (x >> kTileShift);
}

// The number of tile positions of a map of this size, or -1 for a negative
// size or one whose table would not fit a 32-bit count.
inline constexpr int32_t TileTableCount(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return -1;
  const int64_t count = int64_t{TileColumns(width)} * TileRows(height);
  return count > INT32_MAX ? -1 : static_cast<int32_t>(count);
}

// A heap image of 128 x 128 pixels allocated at construction (a failed
// allocation leaves a tile without pixels, which users skip). Tiles are
// locked by several workers at once, so locking here only answers the
// pointer: row bytes and stride are set once, at construction, and never
// written again.
//
// A freed tile's store is kept (up to a bound, for all tiles of the program
// together) for the next tile of its depth, which takes it instead of fresh
// memory from the heap.
class CTileImage : public CImageBase {
 public:
  explicit CTileImage(int32_t bitsPerPixel);
  ~CTileImage() override;

  void FreePixels() override;
  ResultCode LockPixels(void** pixels, const Point* at) override;

  // Bytes of the pixel store: 128 rows of 128 pixels.
  int32_t GetStoreBytes() const { return kTileSize * bytes_per_pixel_ * kTileSize; }

 private:
  void GiveStoreToPool();
};

// Gives every kept tile store back to the heap.
void ReleaseKeptTileStores();
