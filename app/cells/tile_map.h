#pragma once
// A width x height grid of plain values of one type, kept like the paint of a
// paint-cell map: in tiles of 128 x 128 values created on first write under
// one lock per map, with no transit tiles and no paging. Layer effects keep
// 16-bit levels in it, the fill tool bytes, the warp tool displacements.
//
// T is a trivially copyable value of 1, 2 or 8 bytes whose all-zero bit
// pattern is the untouched value: a missing tile reads as 128 x 128 zeros.
// Values are copied as plain memory.
//
// Threads as for the paint-cell map: workers create tiles at once through
// GetTileLocked (a second look under the lock, publication with release,
// entries read with acquire); everything else runs where no worker uses the map.
//
// Write and Read keep a map in a stream, all integers little-endian:
//   width, height        int32 each
//   128, 128             int32 each: the tile size
//   n                    int32: the tile count, ((height >> 7) + 1) x ((width >> 7) + 1)
//   n bytes              255 for a tile that exists, 0 for one that does not
//   the existing tiles   in index order, each its 128 x 128 values row by row
//
// CTileMapNavBase walks a rectangle of a map row by row, one tile look-up per
// 128 values:
//
//   CTileMapNavBase<T> nav(&map, &rect);
//   for (int32_t r = 0; r < nav.GetHeight(); ++r) {
//     nav.StartRow(r, 0);
//     for (int32_t c = 0; c < nav.GetWidth(); ++c) {
//       T* value = nav.Next();  // null where the tile is missing
//       ...
//     }
//   }
#include <atomic>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "app/cells/tile_image.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_block.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/result_codes.h"
#include "framework/core/stream.h"
#include "platform/locks.h"

template <typename T>
class CTileMapBase : public vCCmdTarget {
  static_assert(std::is_trivially_copyable_v<T>, "tile-map values are copied as plain memory");
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 8, "tile-map values are 1, 2 or 8 bytes");
  // The stored tiles are the values' own bytes, which are the file's
  // little-endian form only on a little-endian machine.
  static_assert(std::endian::native == std::endian::little, "stored tiles are little-endian");

 public:
  // 128 x 128 values, 8 x sizeof(T) bits a pixel, allocated at construction.
  class CMapTile : public CTileImage {
   public:
    CMapTile() : CTileImage(static_cast<int32_t>(8 * sizeof(T))) {}
    ~CMapTile() override = default;

    // Nothing to load: both answer 0 and leave the tile as it is.
    ResultCode GetFromRes(const vCString&, vCStream*, ResourceFileIndex*) override { return kResultSuccess; }
    ResultCode GetFromRes(int32_t, vCStream*, ResourceFileIndex*) override { return kResultSuccess; }

    // Value (x, y) of the tile is element y x 128 + x; null without pixels.
    T* GetValues() const { return reinterpret_cast<T*>(pixels_); }
  };

  using TileEntry = std::atomic<CMapTile*>;
  static_assert(TileEntry::is_always_lock_free);

  // Sized at once; a failed sizing leaves it unsized (tested with IsSized).
  CTileMapBase(int32_t width, int32_t height) { SetSize(width, height); }
  ~CTileMapBase() override { Clear(); }

  CTileMapBase(const CTileMapBase&) = delete;
  CTileMapBase& operator=(const CTileMapBase&) = delete;

  // Always empties the map, even at its current size; then sizes the table
  // when the map is unsized or the size differs. 6 for a negative size, 5
  // when the table cannot be grown (the map is then unsized).
  ResultCode SetSize(int32_t width, int32_t height) {
    if (width < 0 || height < 0) return kResultBadParameter;
    Clear();
    if (sized_ != 0 && bounds_.right == width && bounds_.bottom == height) return kResultSuccess;
    sized_ = 0;
    const int32_t count = TileTableCount(width, height);
    if (count < 0 || !tiles_.SetSize(count, 1)) {
      tiles_.SetSize(0, 0);
      bounds_ = Rect{};
      return kResultOutOfMemory;
    }
    bounds_ = Rect{0, 0, width, height};
    sized_ = 1;
    return kResultSuccess;
  }

  // Deletes every tile.
  void Clear() {
    for (int32_t i = 0; i < tiles_.size; ++i) {
      CMapTile* tile = tiles_.data[i].exchange(nullptr, std::memory_order_acq_rel);
      if (tile != nullptr) tile->destroy(1);
    }
  }

  Rect GetBounds() const { return bounds_; }
  // {width, height}.
  Point GetSize() const { return {bounds_.right - bounds_.left, bounds_.bottom - bounds_.top}; }
  int32_t IsSized() const { return sized_; }

  int32_t GetTileCount() const { return tiles_.size; }
  int32_t GetTileColumns() const { return TileColumns(bounds_.right); }

  // The union of the 128 x 128 squares of the tiles that exist, clipped to
  // the bounds; {0, 0, 0, 0} (clipped the same way) without a tile.
  Rect GetUsedBounds() const {
    const int32_t columns = GetTileColumns();
    Rect used;
    bool any = false;
    for (int32_t i = 0; i < tiles_.size; ++i) {
      if (tiles_.data[i].load(std::memory_order_acquire) == nullptr) continue;
      const int32_t left = (i % columns) * kTileSize;
      const int32_t top = (i / columns) * kTileSize;
      if (!any) {
        used = Rect{left, top, left + kTileSize, top + kTileSize};
        any = true;
        continue;
      }
      used.left = left < used.left ? left : used.left;
      used.top = top < used.top ? top : used.top;
      used.right = left + kTileSize > used.right ? left + kTileSize : used.right;
      used.bottom = top + kTileSize > used.bottom ? top + kTileSize : used.bottom;
    }
    used.left = used.left > bounds_.left ? used.left : bounds_.left;
    used.top = used.top > bounds_.top ? used.top : bounds_.top;
    used.right = used.right < bounds_.right ? used.right : bounds_.right;
    used.bottom = used.bottom < bounds_.bottom ? used.bottom : bounds_.bottom;
    return used;
  }

  // The stored form (above); the first failing write's code.
  ResultCode Write(vCStream* stream) const {
    if (stream == nullptr) return kResultBadParameter;
    const Point size = GetSize();
    ResultCode code = stream->WriteInt32(size.x);
    if (code == kResultSuccess) code = stream->WriteInt32(size.y);
    if (code == kResultSuccess) code = stream->WriteInt32(kTileSize);
    if (code == kResultSuccess) code = stream->WriteInt32(kTileSize);
    if (code == kResultSuccess) code = stream->WriteInt32(tiles_.size);
    for (int32_t i = 0; i < tiles_.size && code == kResultSuccess; ++i)
      code = stream->WriteUInt8(tiles_.data[i].load(std::memory_order_acquire) != nullptr ? 255 : 0);
    for (int32_t i = 0; i < tiles_.size && code == kResultSuccess; ++i) {
      CMapTile* tile = tiles_.data[i].load(std::memory_order_acquire);
      if (tile == nullptr) continue;
      void* pixels = nullptr;
      if (tile->LockPixels(&pixels, nullptr) != kResultSuccess || pixels == nullptr) {
        // A tile that cannot be read is stored as the zeros it reads as.
        static const T zeros[kTileSize] = {};
        for (int32_t row = 0; row < kTileSize && code == kResultSuccess; ++row)
          code = stream->WriteRaw(zeros, static_cast<int32_t>(sizeof zeros));
        continue;
      }
      code = stream->WriteRaw(pixels, static_cast<int32_t>(kTileBytes));
      tile->UnlockPixels(nullptr);
    }
    return code;
  }

  // A map in the stored form from the stream's position. 6, with the map as
  // it was, for sizes outside 8..100000, a tile size other than 128 x 128, a
  // count that does not fit the size or less data left than the tiles
  // marked present need; 5 when the marks or a tile's values cannot be
  // held, 24 when a tile cannot be made; a failing read's code. The map is
  // emptied and sized once the checks have passed.
  ResultCode Read(vCStream* stream) {
    if (stream == nullptr) return kResultBadParameter;
    int32_t width = 0, height = 0, tileWidth = 0, tileHeight = 0, count = 0;
    ResultCode code = stream->ReadInt32(width);
    if (code == kResultSuccess) code = stream->ReadInt32(height);
    if (code == kResultSuccess) code = stream->ReadInt32(tileWidth);
    if (code == kResultSuccess) code = stream->ReadInt32(tileHeight);
    if (code == kResultSuccess) code = stream->ReadInt32(count);
    if (code != kResultSuccess) return code;
    if (width < 8 || width > 100000 || height < 8 || height > 100000 || tileWidth != kTileSize ||
        tileHeight != kTileSize || count != TileTableCount(width, height))
      return kResultBadParameter;
    CMemBlockT<uint8_t> present;
    if (!present.SetSize(count, 0)) return kResultOutOfMemory;
    code = stream->ReadRaw(present.data, count);
    if (code != kResultSuccess) return code;
    int64_t stored = 0;
    for (int32_t i = 0; i < count; ++i) stored += present.data[i] != 0 ? 1 : 0;
    // Up to about 611,000 tiles of up to 131,072 bytes: 64-bit throughout.
    if (stored * static_cast<int64_t>(kTileBytes) > stream->GetLength() - stream->GetPosition())
      return kResultBadParameter;
    code = SetSize(width, height);
    if (code != kResultSuccess) return code;
    if (tiles_.size != count) return kResultBadParameter;
    for (int32_t i = 0; i < count; ++i) {
      if (present.data[i] == 0) continue;
      auto* tile = new CMapTile();
      if (tile == nullptr) return kResultCreateFailed;
      void* pixels = nullptr;
      if (tile->HasPixels() == 0 || tile->LockPixels(&pixels, nullptr) != kResultSuccess || pixels == nullptr) {
        tile->destroy(1);
        return kResultOutOfMemory;
      }
      code = stream->ReadRaw(pixels, static_cast<int32_t>(kTileBytes));
      tile->UnlockPixels(nullptr);
      tiles_.data[i].store(tile, std::memory_order_release);
      if (code != kResultSuccess) return code;
    }
    return kResultSuccess;
  }

  // The tile at a position, created when missing unless noCreate is set
  // (null when it cannot be made, or for a position outside the table).
  CMapTile* GetTileLocked(int32_t index, int32_t noCreate) {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(tiles_.size)) return nullptr;
    TileEntry& entry = tiles_.data[index];
    CMapTile* tile = entry.load(std::memory_order_acquire);
    if (tile != nullptr || noCreate != 0) return tile;
    plat::SrwLockGuard guard(lock_);
    tile = entry.load(std::memory_order_acquire);
    if (tile == nullptr) {
      tile = new CMapTile();
      // A tile without pixels is not kept, so that a later write can try again.
      if (tile != nullptr && tile->HasPixels() == 0) {
        tile->destroy(1);
        tile = nullptr;
      }
      if (tile != nullptr) entry.store(tile, std::memory_order_release);
    }
    return tile;
  }

 protected:
  static constexpr int32_t kTileBytes = kTileArea * static_cast<int32_t>(sizeof(T));

  CMemBlockT<TileEntry> tiles_;
  Rect bounds_;
  plat::SrwLock lock_;
  int32_t sized_ = 0;
};

template <typename T>
class CTileMapNavBase : public vCBaseObject {
 public:
  using Map = CTileMapBase<T>;
  using Tile = typename Map::CMapTile;

  // The map's bounds, or the given rectangle clipped to them; a rectangle
  // outside the map leaves a width or height of 0 or less, and the walk then
  // visits nothing. A null map walks nothing either.
  CTileMapNavBase(Map* map, const Rect* rect) : map_(map) {
    if (map_ == nullptr) return;
    rect_ = rect != nullptr ? ClipRectToRect(*rect, map_->GetBounds()) : map_->GetBounds();
    width_ = rect_.right - rect_.left;
    height_ = rect_.bottom - rect_.top;
  }
  virtual ~CTileMapNavBase() { ReleaseLocks(); }

  CTileMapNavBase(const CTileMapNavBase&) = delete;
  CTileMapNavBase& operator=(const CTileMapNavBase&) = delete;

  // Runs the destructors; bit 0 of flags also frees the object's block.
  virtual void destroy(int32_t flags) {
    void* block = dynamic_cast<void*>(this);
    this->~CTileMapNavBase();
    if ((flags & 1) != 0) MemFree(block);
  }

  // Unlocks the current tile and clears the cursor.
  virtual void ReleaseLocks() {
    if (cursor_ != nullptr) {
      tile_->UnlockPixels(nullptr);
      cursor_ = nullptr;
    }
    tile_ = nullptr;
  }

  // Positions the walk at column `column` of row `row` of the rectangle.
  void StartRow(int32_t row, int32_t column) {
    ReleaseLocks();
    const int32_t x = rect_.left + column;
    const int32_t y = rect_.top + row;
    tileIndex_ = TileIndexOf(x, y, map_->GetTileColumns());
    remaining_ = kTileMask - (x & kTileMask);
    rowOffset_ = (y & kTileMask) * kTileSize;
    Attach(x & kTileMask);
  }

  // The current value (null where its tile is missing) and a step to the
  // next one along the row.
  T* Next() {
    if (remaining_ < 0) {
      ReleaseLocks();
      ++tileIndex_;
      remaining_ = kTileMask;
      Attach(0);
    }
    --remaining_;
    T* value = cursor_;
    if (cursor_ != nullptr) ++cursor_;
    return value;
  }

  const Rect& GetRect() const { return rect_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  Map* GetMap() const { return map_; }

 protected:
  // Takes the current tile, without creating it, and points the cursor at a
  // column of the current row.
  void Attach(int32_t column) {
    tile_ = map_->GetTileLocked(tileIndex_, 1);
    if (tile_ == nullptr) return;
    void* pixels = nullptr;
    if (tile_->LockPixels(&pixels, nullptr) != kResultSuccess || pixels == nullptr) {
      tile_ = nullptr;
      return;
    }
    cursor_ = static_cast<T*>(pixels) + rowOffset_ + column;
  }

  Rect rect_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t remaining_ = 0;
  int32_t tileIndex_ = -1;
  int32_t rowOffset_ = 0;
  Map* map_;
  Tile* tile_ = nullptr;
  T* cursor_ = nullptr;
};
