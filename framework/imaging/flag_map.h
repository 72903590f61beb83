#pragma once
// One flag a pixel over an area as large as a painting, kept sparse: the map
// is cut into tiles of 64 columns by 128 rows and a tile exists only once a
// flag in it has been set. A missing tile reads as all clear.
//
// A tile is a 64-bit image 1 pixel wide and 128 rows high: one 64-bit word a
// row, whose most significant bit is the tile's left-most column. For a pixel
// (x, y) inside the bounds:
//   tiles per row = ((right - left) >> 6) + 1
//   tile index    = ((y - top) >> 7) x tiles per row + ((x - left) >> 6)
//   word          = row (y - top) & 127 of that tile
//   bit           = 63 - ((x - left) & 63)
//
// Threads: tile creation is the only locked change of the map. Several
// workers may ask for one missing tile at once; they all get the same tile.
// Setting and clearing bits in existing tiles takes no lock, so workers that
// run in parallel keep to their own rows (a word belongs to one row). Resizing
// and destroying the map are for one thread while no worker uses it.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_block.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/image_depths.h"
#include "platform/locks.h"

class CFlagMap : public vCCmdTarget {
 public:
  static constexpr int32_t kTileColumns = 64;
  static constexpr int32_t kTileRows = 128;

  // 128 words of 64 flags, zero when made. Its resource loads answer 10.
  class CMapTile : public CImage64 {
   public:
    CMapTile();
    ~CMapTile() override;

    // Answers the word pointer without recording the row bytes and stride
    // again: they never change for a tile (set when it is made), and workers
    // that lock one tile at once must not write to it.
    ResultCode LockPixels(void** pixels, const Point* at) override;
  };

  // A map that cannot get its table is left unsized: every tile reads clear
  // and nothing can be set.
  CFlagMap(int32_t width, int32_t height);
  ~CFlagMap() override;

  CFlagMap(const CFlagMap&) = delete;
  CFlagMap& operator=(const CFlagMap&) = delete;

  // The current size keeps every tile and flag. Another size clears all
  // flags: the tiles are deleted and the table holds
  // ((width >> 6) + 1) x ((height >> 7) + 1) missing tiles. 5 when the table
  // cannot be had; the map is then unsized and without tiles.
  ResultCode SetSize(int32_t width, int32_t height);

  Rect GetBounds() const { return bounds_; }
  Vec2 GetOrigin() const { return {static_cast<float>(bounds_.left), static_cast<float>(bounds_.top)}; }
  int32_t IsSized() const { return sized_; }
  int32_t GetTilesPerRow() const { return ((bounds_.right - bounds_.left) >> 6) + 1; }
  // Entries of the tile table, missing tiles included.
  int32_t GetTileCount() const { return tiles_.size; }

  // The tile of the index. A missing tile is made (under the map's lock,
  // looked up again inside it) unless existing_only is set; a caller about to
  // clear a flag passes 1, since a missing tile has nothing to clear. Null for
  // a missing tile with existing_only, for an index outside the table, and
  // when the tile cannot be made for want of memory.
  CMapTile* GetTile(int32_t index, int32_t existing_only);

 private:
  void DeleteTiles();

  CMemBlockT<CMapTile*> tiles_;
  int32_t sized_ = 0;
  Rect bounds_;
  plat::SrwLock lock_;  // taken only to make a missing tile
};

// A walker over the flags of a rectangle of a map. It holds at most one tile
// locked at a time (the tile of its position, once a flag of it was read or
// written) and releases it when it moves to another tile or ends. It does not
// own the map. Reading or clearing a flag never makes a tile; setting one does.
//
// Usage: MoveTo the first pixel of a row, then one flag operation and Next
// for each pixel along the row. Positions are map coordinates; a position
// outside the map's bounds reads clear and takes no change.
class CFlagMapNav : public vCBaseObject {
 public:
  // With a rectangle: the rectangle clipped to the map's bounds, or
  // (0, 0, 0, 0) when nothing of it is left. Without one: the map's bounds.
  explicit CFlagMapNav(CFlagMap* map, const Rect* rect = nullptr);
  virtual ~CFlagMapNav();

  CFlagMapNav(const CFlagMapNav&) = delete;
  CFlagMapNav& operator=(const CFlagMapNav&) = delete;

  // Unlocks the current tile when one is locked.
  virtual void ReleaseTile();

  // Goes to the pixel (x, y) of the map.
  void MoveTo(int32_t x, int32_t y);
  // Goes one pixel to the right; past bit 0 of a word the walker continues
  // with bit 63 of the next tile.
  void Next();

  // 1 when the flag at the position is set.
  int32_t GetFlag();
  // Makes the tile when it is missing; does nothing when it cannot be made.
  void SetFlag();
  void ClearFlag();

  const Rect& GetRect() const { return rect_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetBit() const { return bit_; }
  int32_t GetTileIndex() const { return tile_index_; }
  int32_t GetRowInTile() const { return row_in_tile_; }
  CFlagMap* GetMap() const { return map_; }
  CFlagMap::CMapTile* GetCurrentTile() const { return tile_; }
  uint64_t* GetWordPointer() const { return word_; }

 private:
  // Locks the tile of the position and points at its word; false when there
  // is no tile to hold (missing and not to be made, or none could be made).
  bool HoldTile(int32_t existing_only);

  Rect rect_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bit_ = 0;
  int32_t tile_index_ = -1;
  int32_t row_in_tile_ = 0;
  CFlagMap* map_ = nullptr;
  CFlagMap::CMapTile* tile_ = nullptr;
  uint64_t* word_ = nullptr;
};
