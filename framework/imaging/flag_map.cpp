/*
 * Keeps one bit per pixel in tiles that are made on demand, and walks along rows of those bits.
 * SetSize lays out a table of null tile pointers, and GetTile fills an entry the first time a
 * caller allows it. The walker turns a position into tile index, row and bit, and locks the tile
 * only when a flag is first touched there. A non-null word_ means that tile_ is locked, so the
 * lock is given back before the walker drops its tile.
 */
#include "framework/imaging/flag_map.h"

#include <atomic>

#include "framework/core/srw_lock_holder.h"

// ---------------------------------------------------------------------------
// Tiles

CFlagMap::CMapTile::CMapTile() : CImage64(1, kTileRows) {
  // Fixed for the tile's life, so that locks need not record them.
  row_bytes_ = GetRowBytes();
  row_stride_ = 1;
}

CFlagMap::CMapTile::~CMapTile() = default;

ResultCode CFlagMap::CMapTile::LockPixels(void** pixels, const Point* at) {
  *pixels = nullptr;
  if (has_pixels_ == 0) return kResultGenericFailure;
  uint8_t* start = pixels_;
  // at->x plays no part, since a row is one word; y = 5 moves the pointer by 5 x 8 = 40 bytes.
  if (start != nullptr && at != nullptr) start += static_cast<intptr_t>(at->y) * row_bytes_;
  *pixels = start;
  return kResultSuccess;
}

// ---------------------------------------------------------------------------
// The map

CFlagMap::CFlagMap(int32_t width, int32_t height) { SetSize(width, height); }

CFlagMap::~CFlagMap() { DeleteTiles(); }

void CFlagMap::DeleteTiles() {
  for (int32_t i = 0; i < tiles_.size; ++i) {
    if (tiles_.data[i] != nullptr) {
      tiles_.data[i]->destroy(1);
      // A nulled entry keeps a second pass over the same table from destroying the tile again.
      tiles_.data[i] = nullptr;
    }
  }
}

ResultCode CFlagMap::SetSize(int32_t width, int32_t height) {
  // The size alone is not enough: after a failed resize bounds_ still holds the earlier size, and
  // sized_ = 0 forces a rebuild.
  if (sized_ != 0 && bounds_.Width() == width && bounds_.Height() == height) return kResultSuccess;
  DeleteTiles();
  sized_ = 0;
  // In 64 bits: the count of a huge size does not fit the table's int32 count.
  const int64_t count = (static_cast<int64_t>(width >> 6) + 1) * (static_cast<int64_t>(height >> 7) + 1);
  // 200 x 300 needs (3 + 1) x (2 + 1) = 12 entries; INT32_MAX both ways gives 2^25 x 2^24 = 2^49
  // and is refused.
  if (count < 0 || count > INT32_MAX || !tiles_.SetSize(static_cast<int32_t>(count), 1)) {
    // With an empty table, the range check in GetTile turns down any index.
    tiles_.SetSize(0, 0);
    return kResultOutOfMemory;
  }
  bounds_ = {0, 0, width, height};
  sized_ = 1;
  return kResultSuccess;
}

CFlagMap::CMapTile* CFlagMap::GetTile(int32_t index, int32_t existing_only) {
  if (index < 0 || index >= tiles_.size) return nullptr;
  // Readers outside the lock see either null or a tile whose cleared words
  // were written before it was published.
  std::atomic_ref<CMapTile*> entry(tiles_.data[index]);
  CMapTile* tile = entry.load(std::memory_order_acquire);
  if (tile != nullptr || existing_only != 0) return tile;

  SRWLockHolder holder;
  holder.Acquire(&lock_);
  // Another worker may have made the tile while this one waited; without the second look its tile
  // would be replaced and flags set in it lost.
  tile = entry.load(std::memory_order_acquire);
  if (tile == nullptr) {
    tile = new CMapTile();
    // A tile without pixel memory is dropped and the entry stays null, so a later call can try
    // again.
    if (tile != nullptr && tile->HasPixels() == 0) {
      tile->destroy(1);
      tile = nullptr;
    }
    if (tile != nullptr) entry.store(tile, std::memory_order_release);
  }
  holder.Release();
  return tile;
}

// ---------------------------------------------------------------------------
// The walker

CFlagMapNav::CFlagMapNav(CFlagMap* map, const Rect* rect) : map_(map) {
  const Rect bounds = map->GetBounds();
  if (rect != nullptr) {
    rect_ = ClipRectToRect(*rect, bounds);
    if (rect_.right < rect_.left || rect_.bottom < rect_.top) rect_ = {0, 0, 0, 0};
  } else {
    rect_ = bounds;
  }
  width_ = rect_.Width();
  height_ = rect_.Height();
}

CFlagMapNav::~CFlagMapNav() { CFlagMapNav::ReleaseTile(); }

void CFlagMapNav::ReleaseTile() {
  if (word_ != nullptr) {
    tile_->Unlock();
    word_ = nullptr;
  }
}

void CFlagMapNav::MoveTo(int32_t x, int32_t y) {
  const Rect bounds = map_->GetBounds();
  int32_t index = -1;
  if (x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom) {
    // With 4 tiles per row, (130, 129) gives 1 x 4 + 2 = 6, then row 1 and bit 61.
    index = ((y - bounds.top) >> 7) * map_->GetTilesPerRow() + ((x - bounds.left) >> 6);
  }
  const int32_t row = index < 0 ? 0 : (y - bounds.top) & (CFlagMap::kTileRows - 1);
  // Within one row of one tile the lock and word pointer stay valid, and only the bit changes.
  if (index != tile_index_ || row != row_in_tile_) {
    ReleaseTile();
    tile_ = nullptr;
  }
  tile_index_ = index;
  row_in_tile_ = row;
  bit_ = index < 0 ? 0 : 63 - ((x - bounds.left) & 63);
}

void CFlagMapNav::Next() {
  if (tile_index_ < 0) return;
  if (--bit_ >= 0) return;
  ReleaseTile();
  tile_ = nullptr;
  // Tiles of one row have consecutive indexes, so row_in_tile_ carries over unchanged.
  ++tile_index_;
  bit_ = 63;
}

bool CFlagMapNav::HoldTile(int32_t existing_only) {
  if (word_ != nullptr) return true;
  if (tile_index_ < 0) return false;
  tile_ = map_->GetTile(tile_index_, existing_only);
  if (tile_ == nullptr) return false;
  void* row = nullptr;
  if (tile_->Lock(&row) != kResultSuccess || row == nullptr) return false;
  word_ = static_cast<uint64_t*>(row) + row_in_tile_;
  return true;
}

int32_t CFlagMapNav::GetFlag() {
  if (!HoldTile(1)) return 0;
  return static_cast<int32_t>((*word_ >> bit_) & 1u);
}

void CFlagMapNav::SetFlag() {
  if (HoldTile(0)) *word_ |= uint64_t{1} << bit_;
}

void CFlagMapNav::ClearFlag() {
  if (HoldTile(1)) *word_ &= ~(uint64_t{1} << bit_);
}
