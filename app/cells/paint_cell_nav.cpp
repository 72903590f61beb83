/*
 * Walks a paint-cell map through 128 by 128 tiles and runs whole-map queries and edits over them.
 * The navigator holds at most one paint tile and one transit tile locked, and a non-null cursor is
 * its record that the lock is held. The map operations visit tiles by index: in memory through
 * PeekTile or the table entries, and for a paged-out map mostly through a PageFileReader, since
 * its entries are then file offsets and not pointers. The rotations do need the tiles in memory.
 * They rebuild the paint in a scratch map and then move the tiles back.
 */
#include "app/cells/paint_cell_nav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "framework/core/memory_hooks.h"
#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/pixel_navigator.h"

// ---------------------------------------------------------------------------
// The navigator

CPaintCellNav::CPaintCellNav(CPaintCellMap* map, const Rect* rect) : map_(map) {
  const Rect bounds = map->GetBounds();
  rect_ = rect == nullptr ? bounds : ClipRectToRect(*rect, bounds);
  width_ = rect_.right - rect_.left;
  height_ = rect_.bottom - rect_.top;
  transitFormat_ = map->GetTransitFormat();
  // Tile indices count across the whole map, so this comes from the map's width even when the
  // rectangle is narrower.
  columns_ = TileColumns(bounds.right);
  // The walk needs the tiles in memory. A map that cannot be brought in
  // keeps file offsets in its entries, so its walk is refused rather than read.
  if (map->IsPagedOut() != 0 && map->PageInReporting(&pagedIn_) != kResultSuccess) valid_ = 0;
}

// The locks go first, so that no cursor of this navigator points into a tile when the map is paged
// out.
CPaintCellNav::~CPaintCellNav() {
  ReleaseLocks();
  // Only the navigator that brought the map in sends it back out; one made
  // over a map already in memory leaves it so.
  if (pagedIn_ != 0) map_->PageOut();
}

void CPaintCellNav::destroy(int32_t flags) {
  // The cast yields the start of the complete object even when called through a base. It has to
  // happen before the destructor runs, because afterwards the dynamic type is gone. Bit 0 must
  // stay clear for a navigator on the stack.
  void* block = dynamic_cast<void*>(this);
  this->~CPaintCellNav();
  if ((flags & 1) != 0) MemFree(block);
}

void CPaintCellNav::ReleaseLocks() {
  // The cursor is tested rather than the tile, as only a non-null cursor stands for a held lock.
  // Both are cleared afterwards, which makes a second call do nothing.
  if (cursor_ != nullptr) {
    tile_->UnlockPixels(nullptr);
    cursor_ = nullptr;
  }
  tile_ = nullptr;
  if (transitCursor_ != nullptr) {
    transitTile_->UnlockPixels(nullptr);
    transitCursor_ = nullptr;
  }
  transitTile_ = nullptr;
}

void CPaintCellNav::Take(int32_t column) {
  if (cursor_ != nullptr) {
    tile_->UnlockPixels(nullptr);
    cursor_ = nullptr;
  }
  // The second argument 1 means do not create, so a walk over unpainted areas adds no tiles. A
  // refused walk gets null here without touching the map's entries.
  tile_ = valid_ != 0 ? map_->GetTile(tileIndex_, 1) : nullptr;
  if (tile_ == nullptr) return;
  void* pixels = nullptr;
  // A tile that cannot be locked is treated as a missing one, and the walk then hands out null
  // cells for it.
  if (tile_->LockPixels(&pixels, nullptr) != kResultSuccess || pixels == nullptr) {
    tile_ = nullptr;
    return;
  }
  // For cell (130, 5) the column within the tile is 2 and rowOffset_ is 5 * 128 = 640, which puts
  // the cursor on cell 642 of tile column 1.
  cursor_ = static_cast<CPaintCell*>(pixels) + rowOffset_ + column;
}

void CPaintCellNav::TakeTransit(int32_t column) {
  if (transitCursor_ != nullptr) {
    transitTile_->UnlockPixels(nullptr);
    transitCursor_ = nullptr;
  }
  transitTile_ = map_->GetTransitTileLocked(transitIndex_, 1);
  if (transitTile_ == nullptr) return;
  void* pixels = nullptr;
  if (transitTile_->LockPixels(&pixels, nullptr) != kResultSuccess || pixels == nullptr) {
    transitTile_ = nullptr;
    return;
  }
  // The width follows the format read at construction, so the format must hold still during the
  // walk. Cell 642 starts at byte 1284 for 16-bit coverage and at byte 2568 for 32-bit colour.
  const int32_t bytes = transitFormat_ != 0 ? 4 : 2;
  transitCursor_ = static_cast<uint8_t*>(pixels) + static_cast<intptr_t>(transitRowOffset_ + column) * bytes;
}

// ---------------------------------------------------------------------------
// Whole-map operations

namespace {

// Bounding box of the cells for which hit(tile, cell index, x, y) holds, over
// the tiles get(index) answers non-null. Tiles whose square already lies
// inside the box found so far are skipped, and rows inside its vertical
// extent are scanned only from the edges in to the current left and right.
template <typename Get, typename Hit>
Rect FindBounds(const Rect& bounds, Get get, Hit hit) {
  const int32_t columns = TileColumns(bounds.right);
  const int32_t rows = TileRows(bounds.bottom);
  bool found = false;
  // The right and bottom edges are exclusive. If nothing is hit the box comes back with -1 on all
  // sides, which differs from the all-zero rectangle the callers give when a page file or mask
  // cannot be read.
  Rect box{-1, -1, -1, -1};
  for (int32_t ty = 0; ty < rows; ++ty) {
    for (int32_t tx = 0; tx < columns; ++tx) {
      const int32_t x0 = tx * kTileSize;
      const int32_t y0 = ty * kTileSize;
      // Edge tiles reach past the map and their surplus cells must not count. With a width of 300
      // the third tile starts at 256 and is scanned only up to 299.
      const int32_t x1 = std::min(x0 + kTileSize, bounds.right);
      const int32_t y1 = std::min(y0 + kTileSize, bounds.bottom);
      if (x0 >= x1 || y0 >= y1) continue;
      // This test comes before get, so for a paged-out map a tile that cannot widen the box costs
      // no read.
      if (found && x0 >= box.left && x1 <= box.right && y0 >= box.top && y1 <= box.bottom) continue;
      auto* tile = get(ty * columns + tx);
      if (tile == nullptr) continue;
      for (int32_t y = y0; y < y1; ++y) {
        // Biased by -x0 so that adding the map column gives the cell index. In a tile with x0 128,
        // its third row has base 256 - 128 = 128, and column 130 gives cell 258, which is 2 * 128
        // + 2.
        const int32_t base = (y - y0) * kTileSize - x0;
        // Rows above the box do turn up later: if the first tile has its first hit at row 50, rows
        // 0 to 49 of the tile to its right are still unknown and need a full scan.
        if (!found || y < box.top || y >= box.bottom) {
          int32_t first = -1;
          int32_t last = -1;
          for (int32_t x = x0; x < x1; ++x) {
            if (hit(tile, base + x, x, y)) {
              first = x;
              break;
            }
          }
          if (first < 0) continue;
          // Going down to first always ends on a hit, as long as hit answers the same for the same
          // cell, so last is set whenever first is.
          for (int32_t x = x1 - 1; x >= first; --x) {
            if (hit(tile, base + x, x, y)) {
              last = x;
              break;
            }
          }
          if (!found) {
            box = Rect{first, y, last + 1, y + 1};
            found = true;
          } else {
            box.left = std::min(box.left, first);
            box.right = std::max(box.right, last + 1);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y + 1);
          }
          continue;
        }
        // This row is already within the vertical extent, so only cells outside the left and right
        // edges can change the box. With box.left at 40 the first tile is tested on columns 0 to
        // 39, and the first hit is the outermost one.
        for (int32_t x = x0, end = std::min(box.left, x1); x < end; ++x) {
          if (hit(tile, base + x, x, y)) {
            box.left = x;
            break;
          }
        }
        // box.right is exclusive, so the column with that number is the nearest one still outside
        // the box and has to be tested too.
        for (int32_t x = x1 - 1, end = std::max(box.right, x0); x >= end; --x) {
          if (hit(tile, base + x, x, y)) {
            box.right = x + 1;
            break;
          }
        }
      }
    }
  }
  return box;
}

// Looks at the full tile, including cells of an edge tile that lie beyond the map. Paint there
// keeps a tile alive although FindBounds would not report it.
bool AllEmpty(const CPaintCell* cells) {
  for (int32_t i = 0; i < kTileArea; ++i) {
    if (cells[i].IsEmpty() == 0) return false;
  }
  return true;
}

// A cell may have any colour here, even none; a single non-zero second word is enough to fail the
// tile.
bool OnlyColour(const CPaintCell* cells) {
  for (int32_t i = 0; i < kTileArea; ++i) {
    if (cells[i].GetSecondWord() != 0) return false;
  }
  return true;
}

// The painted bounds over the tiles get(index) answers.
template <typename Get>
void PaintedBoundsOf(const Rect& bounds, Rect* out, CImageBase* mask, Get get) {
  using Tile = CPaintCellMap::CPaintCellTile;
  // A mask of another depth or size is ignored without an error, and the bounds are then those of
  // all paint. The exact size match is what lets the test below index the mask with map
  // coordinates.
  const bool useMask = mask != nullptr && mask->GetBitsPerPixel() == 16 && mask->GetWidth() == bounds.right &&
                       mask->GetHeight() == bounds.bottom;
  if (useMask) {
    CImNav16 levels(mask);
    if (levels.IsValid() == 0) {
      *out = Rect{0, 0, 0, 0};
      return;
    }
    *out = FindBounds(bounds, get, [&levels](const Tile* tile, int32_t i, int32_t x, int32_t y) {
      // Only the high byte of the level decides: a painted cell under 0xFF00 is left out, one
      // under 0xFEFF still counts.
      return tile->GetCells()[i].IsEmpty() == 0 && (levels.GetRow(y)[x] >> 8) != 0xFF;
    });
    return;
  }
  *out = FindBounds(bounds, get,
                    [](const Tile* tile, int32_t i, int32_t, int32_t) { return tile->GetCells()[i].IsEmpty() == 0; });
}

template <typename Get>
Rect OpaqueBoundsOf(const Rect& bounds, Get get) {
  return FindBounds(bounds, get, [](const CPaintCellMap::CPaintCellTile* tile, int32_t i, int32_t, int32_t) {
    // The alpha is the top byte, so this accepts alpha 127 and up whatever the other channels
    // hold: 0x7F000000 passes and 0x7EFFFFFF does not.
    return tile->GetCells()[i].colour > 0x7EFFFFFFu;
  });
}

}  // namespace

CPaintCellMap::CPaintCellTile* CPaintCellMap::PeekTile(int32_t index) const {
  // The unsigned comparison also turns away negative indices, since -1 becomes 4294967295. A
  // paged-out map answers null for every index, because its entries must not be followed as
  // pointers.
  if (IsPagedOut() != 0 || static_cast<uint32_t>(index) >= static_cast<uint32_t>(tiles_.size)) return nullptr;
  CPaintCellTile* tile = tiles_.data[index].load(std::memory_order_acquire);
  return tile != nullptr && tile->GetCells() != nullptr ? tile : nullptr;
}

int32_t CPaintCellMap::IsEmpty() const {
  if (IsPagedOut() != 0) {
    // Read in place. Paint that cannot be read may still be there: a caller
    // told "empty" could drop the layer, so an unreadable file or block
    // counts as paint.
    PageFileReader reader(*this);
    if (reader.GetStatus() != kResultSuccess) return 0;
    for (int32_t i = 0; i < tiles_.size; ++i) {
      ResultCode code = kResultSuccess;
      // A null tile alone is ambiguous, so the code is checked first: null with success means
      // there is no paint at this index.
      const CPaintCellTile* tile = reader.Read(i, &code);
      if (code != kResultSuccess) return 0;
      if (tile != nullptr && !AllEmpty(tile->GetCells())) return 0;
    }
    return 1;
  }
  for (int32_t i = 0; i < tiles_.size; ++i) {
    const CPaintCellTile* tile = PeekTile(i);
    if (tile != nullptr && !AllEmpty(tile->GetCells())) return 0;
  }
  return 1;
}

// Answers 1 when no paint is left and 0 when some remains or the page file cannot be opened.
int32_t CPaintCellMap::ReleaseEmptyTiles() {
  if (IsPagedOut() != 0) {
    // The entry of an all-empty block is dropped; its space in the file is
    // not reclaimed. A block that cannot be read may hold paint, so it stays
    // and counts as paint left.
    PageFileReader reader(*this);
    if (reader.GetStatus() != kResultSuccess) return 0;
    int32_t remaining = 0;
    for (int32_t i = 0; i < tiles_.size; ++i) {
      if (tiles_.data[i].load(std::memory_order_acquire) == nullptr) continue;
      // Null entries were passed over above, so a null result here means that the block could not
      // be read.
      const CPaintCellTile* tile = reader.Read(i);
      if (tile == nullptr || !AllEmpty(tile->GetCells())) {
        remaining = 1;
        continue;
      }
      tiles_.data[i].store(nullptr, std::memory_order_release);
    }
    return remaining != 0 ? 0 : 1;
  }
  int32_t left = 0;
  for (int32_t i = 0; i < tiles_.size; ++i) {
    CPaintCellTile* tile = tiles_.data[i].load(std::memory_order_acquire);
    if (tile == nullptr) continue;
    // A tile object without cells holds no paint and is released along with the empty ones.
    if (tile->GetCells() != nullptr && !AllEmpty(tile->GetCells())) {
      left = 1;
      continue;
    }
    // The entry is cleared before the tile is destroyed, so that a load from here on finds null
    // and not a dying tile.
    tiles_.data[i].store(nullptr, std::memory_order_release);
    tile->destroy(1);
  }
  return left != 0 ? 0 : 1;
}

// Answers 0 for a tile with paint, and also when the page file cannot be opened. A 1 does not
// prove that the entry is null: a tile that cannot be locked or read gives 1 and stays in the
// table.
int32_t CPaintCellMap::ReleaseTileIfEmpty(uint32_t index) {
  if (index >= static_cast<uint32_t>(tiles_.size)) return 1;
  CPaintCellTile* tile = tiles_.data[index].load(std::memory_order_acquire);
  if (tile == nullptr) return 1;
  if (IsPagedOut() != 0) {
    // The entry is a file offset; a block that cannot be read answers as a
    // tile that cannot be locked does in memory, and its entry stays.
    PageFileReader reader(*this);
    if (reader.GetStatus() != kResultSuccess) return 0;
    const CPaintCellTile* read = reader.Read(static_cast<int32_t>(index));
    if (read == nullptr) return 1;
    if (!AllEmpty(read->GetCells())) return 0;
    tiles_.data[index].store(nullptr, std::memory_order_release);
    return 1;
  }
  void* pixels = nullptr;
  if (tile->LockPixels(&pixels, nullptr) != kResultSuccess || pixels == nullptr) return 1;
  // The result is kept in a local so that the pixels can be unlocked before the tile is destroyed.
  const bool empty = AllEmpty(static_cast<const CPaintCell*>(pixels));
  tile->UnlockPixels(nullptr);
  if (!empty) return 0;
  tiles_.data[index].store(nullptr, std::memory_order_release);
  tile->destroy(1);
  return 1;
}

// A map without tiles answers 1, since there is nothing to speak against it.
int32_t CPaintCellMap::HasOnlyColour() const {
  if (IsPagedOut() != 0) {
    PageFileReader reader(*this);
    if (reader.GetStatus() != kResultSuccess) return 0;
    for (int32_t i = 0; i < tiles_.size; ++i) {
      const CPaintCellTile* tile = reader.Read(i);
      if (tile != nullptr && !OnlyColour(tile->GetCells())) return 0;
    }
    return 1;
  }
  for (int32_t i = 0; i < tiles_.size; ++i) {
    const CPaintCellTile* tile = PeekTile(i);
    if (tile != nullptr && !OnlyColour(tile->GetCells())) return 0;
  }
  return 1;
}

void CPaintCellMap::GetPaintedBounds(Rect* out, CImageBase* mask) const {
  if (IsPagedOut() != 0) {
    PageFileReader reader(*this);
    if (reader.GetStatus() != kResultSuccess) {
      *out = Rect{0, 0, 0, 0};
      return;
    }
    // The reader is captured by reference and has to outlive the scan, which is why each branch
    // makes its own call while its source is in scope.
    PaintedBoundsOf(bounds_, out, mask, [&reader](int32_t index) { return reader.Read(index); });
    return;
  }
  PaintedBoundsOf(bounds_, out, mask, [this](int32_t index) { return PeekTile(index); });
}

void CPaintCellMap::GetOpaqueBounds(Rect* out) const {
  if (IsPagedOut() != 0) {
    PageFileReader reader(*this);
    *out = reader.GetStatus() != kResultSuccess
               ? Rect{0, 0, 0, 0}
               : OpaqueBoundsOf(bounds_, [&reader](int32_t index) { return reader.Read(index); });
    return;
  }
  *out = OpaqueBoundsOf(bounds_, [this](int32_t index) { return PeekTile(index); });
}

void CPaintCellMap::GetTransitBounds(Rect* out) const {
  auto get = [this](int32_t index) -> CTransitTile* {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(transitTiles_.size)) return nullptr;
    CTransitTile* tile = transitTiles_.data[index].load(std::memory_order_acquire);
    return tile != nullptr && tile->GetPixels() != nullptr ? tile : nullptr;
  };
  // Each tile says its own value width, whatever the map's format is now.
  *out = FindBounds(bounds_, get, [](const CTransitTile* tile, int32_t i, int32_t, int32_t) {
    if (tile->GetBitsPerPixel() == 32) {
      uint32_t colour;
      // The pixels are a byte pointer, and copying the bytes out avoids reading them through a
      // pointer of another type.
      std::memcpy(&colour, tile->GetPixels() + static_cast<intptr_t>(i) * 4, sizeof colour);
      // In a 32-bit tile only the alpha counts, so 0x00FFFFFF is outside the bounds. In a 16-bit
      // tile any non-zero coverage is inside.
      return (colour >> 24) != 0;
    }
    uint16_t coverage;
    std::memcpy(&coverage, tile->GetPixels() + static_cast<intptr_t>(i) * 2, sizeof coverage);
    return coverage != 0;
  });
}

void CPaintCellMap::SampleColour(CPixel* out, float x, float y) const {
  *out = 0;
  // Floor rather than truncation keeps the fraction positive left of zero: x = -0.25 gives column
  // -1 and fraction 0.75, so the first column fades out across the edge. This is why -1 is
  // accepted below.
  const float fx = std::floor(x);
  const float fy = std::floor(y);
  // Compared as floats first so that huge or non-finite positions never reach
  // an integer conversion.
  if (!(fx >= -1.0f && fx < static_cast<float>(bounds_.right) && fy >= -1.0f &&
        fy < static_cast<float>(bounds_.bottom))) {
    return;
  }
  const int32_t ix = static_cast<int32_t>(fx);
  const int32_t iy = static_cast<int32_t>(fy);
  const int32_t columns = GetTileColumns();
  auto colourAt = [this, columns](int32_t cx, int32_t cy) -> CPixel {
    // Neighbours outside the map read as 0, which lets positions in the last row and column mix
    // with transparent. Missing tiles do the same, and so does a whole map that is paged out.
    if (cx < 0 || cy < 0 || cx >= bounds_.right || cy >= bounds_.bottom) return 0;
    const CPaintCellTile* tile = PeekTile(TileIndexOf(cx, cy, columns));
    if (tile == nullptr) return 0;
    return tile->GetCells()[(cy & kTileMask) * kTileSize + (cx & kTileMask)].colour;
  };
  // Weights run from 0 to 255: x = 10.25 gives 64 from 63.75. A fraction under 1/510 rounds to 0
  // and counts as an exact hit below.
  const uint32_t a = static_cast<uint32_t>(std::rint((x - fx) * 255.0f));
  const uint32_t b = static_cast<uint32_t>(std::rint((y - fy) * 255.0f));
  if (a == 0 && b == 0 && ix >= 0 && iy >= 0) {
    *out = colourAt(ix, iy);
    return;
  }
  *out = BilinearARGB(colourAt(ix, iy), colourAt(ix + 1, iy), colourAt(ix, iy + 1), colourAt(ix + 1, iy + 1), a, b);
}

ResultCode CPaintCellMap::CopyFrom(const CPaintCellMap* source) {
  if (source == nullptr || source == this || source->sized_ == 0) return kResultBadParameter;
  // A paged-out source is read in place. Its file is opened before this
  // map's paint is dropped, so a source that cannot be read costs nothing.
  std::optional<PageFileReader> reader;
  if (source->IsPagedOut() != 0) {
    reader.emplace(*source);
    if (reader->GetStatus() != kResultSuccess) return reader->GetStatus();
  }
  // Taken now because Clear or Resize below starts the map afresh, and the state could not be told
  // afterwards.
  const int32_t wasPagedOut = IsPagedOut();
  const Rect size = source->GetBounds();
  if (sized_ != 0 && bounds_ == size) {
    Clear();
  } else {
    const ResultCode result = Resize(size.right, size.bottom);
    if (result != kResultSuccess) return result;
  }
  // A map that was paged out stays so: it starts again from an empty page
  // file and the copied tiles are appended to it in position order.
  if (wasPagedOut != 0) {
    const ResultCode result = PageOut();
    if (result != kResultSuccess) return result;
  }
  for (int32_t i = 0; i < source->tiles_.size; ++i) {
    CPaintCellTile* from = nullptr;
    if (reader.has_value()) {
      ResultCode result = kResultSuccess;
      from = reader->Read(i, &result);
      // From here on a failure leaves a partial copy: the old paint is gone and the tiles before
      // this index have already arrived.
      if (result != kResultSuccess) return result;
    } else {
      from = source->PeekTile(i);
    }
    // All-empty source tiles are skipped, so the copy can hold fewer tiles than its source while
    // reading the same.
    if (from == nullptr || AllEmpty(from->GetCells())) continue;
    if (IsPagedOut() != 0) {
      const ResultCode result = StoreTile(i, from);
      if (result != kResultSuccess) return result;
      continue;
    }
    // The same index fits both maps because they now have equal sizes and so equal tile columns.
    // The 0 asks for the tile to be made.
    CPaintCellTile* to = GetTile(i, 0);
    if (to == nullptr) return kResultOutOfMemory;
    std::memcpy(to->GetCells(), from->GetCells(), static_cast<size_t>(to->GetStoreBytes()));
  }
  return kResultSuccess;
}

// Carries every cell to mapping(x, y) in a scratch map of the new size. Source tiles are destroyed
// one tile row at a time as the walk leaves them, so a tall map never needs room for two full
// copies. The mapping must send each cell to its own place inside width by height, as targets are
// not checked.
template <typename Mapping>
ResultCode CPaintCellMap::TurnInto(int32_t width, int32_t height, Mapping mapping) {
  // The caller brought the tiles into memory.
  CPaintCellMap scratch(width, height);
  if (scratch.IsSized() == 0) return kResultOutOfMemory;
  const int32_t scratchColumns = scratch.GetTileColumns();
  const int32_t columns = GetTileColumns();
  ResultCode result = kResultSuccess;
  {
    // The navigator lives in its own block so that it is gone before the map is cleared or resized
    // below.
    CPaintCellNav nav(this);
    const CPaintCell blank{0, 0, 0, 0};
    for (int32_t y = 0; y < nav.GetHeight() && result == kResultSuccess; ++y) {
      nav.BeginRow(y);
      int32_t cachedIndex = -1;
      CPaintCellTile* cached = nullptr;
      for (int32_t x = 0; x < nav.GetWidth(); ++x) {
        const CPaintCell* cell = nav.Next();
        const CPaintCell value = cell != nullptr ? *cell : blank;
        const Point to = mapping(x, y);
        const int32_t index = TileIndexOf(to.x, to.y, scratchColumns);
        // The last target tile is remembered, which saves a lookup for most cells. A null one is
        // asked for again at the next cell, because that cell may hold paint and call for the tile
        // to be made.
        if (index != cachedIndex || cached == nullptr) {
          // The emptiness of the value serves as the no-create flag, so only paint makes a tile. A
          // null answer is therefore harmless for an empty cell and means failure for a painted
          // one.
          cached = scratch.GetTile(index, value.IsEmpty());
          cachedIndex = index;
          if (cached == nullptr) {
            if (value.IsEmpty() != 0) continue;
            result = kResultOutOfMemory;
            break;
          }
        }
        cached->GetCells()[(to.y & kTileMask) * kTileSize + (to.x & kTileMask)] = value;
      }
      // A finished row of source tiles is no longer needed.
      if ((y & kTileMask) == kTileMask || y == nav.GetHeight() - 1) {
        // The walk still has the last tile of this row locked, and it must let go before the tile
        // is destroyed. The next BeginRow positions it anew.
        nav.ReleaseLocks();
        // With 3 tile columns, y = 255 gives tile row 1 and so entries 3 to 5.
        const int32_t first = (y >> kTileShift) * columns;
        for (int32_t i = first; i < first + columns && i < tiles_.size; ++i) {
          // The exchange empties the entry and takes the tile in one step, leaving this loop as
          // its only owner.
          CPaintCellTile* tile = tiles_.data[i].exchange(nullptr, std::memory_order_acq_rel);
          if (tile != nullptr) tile->destroy(1);
        }
      }
    }
  }
  if (result != kResultSuccess) {
    // Part of the paint is gone already: leave none rather than a torn copy.
    Clear();
    return result;
  }
  // The table is already empty at this point, so the resize only gives it the new shape that the
  // scratch tiles fit into.
  result = Resize(width, height);
  if (result != kResultSuccess) return result;
  return scratch.MoveTilesTo(this);
}

ResultCode CPaintCellMap::Rotate90(int32_t clockwise) {
  // Copied before the turn, because TurnInto resizes the map, and the mappings need the old size
  // throughout.
  const int32_t width = bounds_.right;
  const int32_t height = bounds_.bottom;
  return WithTilesResident([&] {
    if (clockwise != 0) {
      // On a map 4 wide and 3 high, turned clockwise to 3 by 4, cell (0, 0) goes to (2, 0) and
      // cell (3, 2) to (0, 3).
      return TurnInto(height, width, [height](int32_t x, int32_t y) { return Point{height - 1 - y, x}; });
    }
    // The opposite turn on the same map sends (0, 0) to (0, 3) and (3, 2) to (2, 0).
    return TurnInto(height, width, [width](int32_t x, int32_t y) { return Point{y, width - 1 - x}; });
  });
}

ResultCode CPaintCellMap::Rotate180() {
  const int32_t width = bounds_.right;
  const int32_t height = bounds_.bottom;
  return WithTilesResident([&] {
    // The size stays, but tiles cannot simply trade places unless the sides are multiples of 128.
    // With a width of 300, columns 0 to 127 land on 299 down to 172, which spans two target tiles.
    return TurnInto(width, height,
                    [width, height](int32_t x, int32_t y) { return Point{width - 1 - x, height - 1 - y}; });
  });
}
