/*
 * Keeps a canvas's paint as a table of tile pointers, one entry per square, where null means no
 * paint and tiles are made on first write. A second table with the same indexing holds the transit
 * tiles. Readers load entries without a lock, while workers create tiles under lock_ and publish
 * them when complete. While the map is paged out, the paint entries hold file positions instead of
 * pointers, so code that destroys, takes or places tiles checks for that first. Moving or swapping
 * paint between maps passes the entries and the page file reference together, because positions
 * mean nothing without their file.
 */
#include "app/cells/paint_cell_map.h"

#include <algorithm>
#include <utility>

#include "app/cells/undo_temp_files.h"
#include "framework/core/file_utils.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/path.h"
#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/gamma_mix.h"

namespace {

// A tile whose pixel store could not be had is given back at once: kept in
// the table it would swallow every later write to its square for the life of
// the map, while an empty entry lets the next write try again.
template <typename Tile, typename... Args>
Tile* MakeTile(Args... args) {
  Tile* tile = new Tile(args...);
  // destroy(1) is used instead of delete, as for the other tiles given up in this map.
  if (tile != nullptr && tile->HasPixels() == 0) {
    tile->destroy(1);
    tile = nullptr;
  }
  return tile;
}

// The unsigned comparison also rejects negative indices, since -1 becomes 4294967295. The acquire
// load pairs with the release store that publishes a tile, so a reader that sees the pointer also
// sees the finished tile.
template <typename Tile>
Tile* LoadEntry(const std::atomic<Tile*>* entries, int32_t count, int32_t index) {
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(count)) return nullptr;
  return entries[index].load(std::memory_order_acquire);
}

}  // namespace

// ---------------------------------------------------------------------------
// Tiles

CTransitTile::CTransitTile(int32_t format) : CTileImage(format != 0 ? 32 : 16) {}

CTransitTile::~CTransitTile() = default;

ResultCode CTransitTile::GetFromRes(const vCString&, vCStream*, ResourceFileIndex*) { return kResultNotImplemented; }

ResultCode CTransitTile::GetFromRes(int32_t, vCStream*, ResourceFileIndex*) { return kResultNotImplemented; }

// 64 bits match the eight bytes of a CPaintCell.
CPaintCellMap::CPaintCellTile::CPaintCellTile() : CTileImage(64) {}

CPaintCellMap::CPaintCellTile::~CPaintCellTile() = default;

ResultCode CPaintCellMap::CPaintCellTile::GetFromRes(const vCString&, vCStream*, ResourceFileIndex*) {
  return kResultNotImplemented;
}

ResultCode CPaintCellMap::CPaintCellTile::GetFromRes(int32_t, vCStream*, ResourceFileIndex*) {
  return kResultNotImplemented;
}

// Both tiles stay locked for the whole pass and are released in reverse order. A missing or
// invalid mask, or a missing other tile, counts as nothing to do and returns success.
ResultCode CPaintCellMap::CPaintCellTile::BlendThroughMask(CPaintCellTile* other, CImNav16* mask) {
  if (mask == nullptr || mask->IsValid() == 0 || other == nullptr) return kResultSuccess;
  void* mine = nullptr;
  void* theirs = nullptr;
  if (LockPixels(&mine, nullptr) != kResultSuccess || mine == nullptr) return kResultOutOfMemory;
  if (other->LockPixels(&theirs, nullptr) != kResultSuccess || theirs == nullptr) {
    // The first lock is already held here and must be given back before leaving.
    UnlockPixels(nullptr);
    return kResultOutOfMemory;
  }
  CPaintCell* cells = static_cast<CPaintCell*>(mine);
  const CPaintCell* sources = static_cast<const CPaintCell*>(theirs);
  // A mask smaller than the tile blends only the part it covers; cells beyond it stay unchanged.
  const int32_t rows = std::min(kTileSize, mask->GetHeight());
  const int32_t columns = std::min(kTileSize, mask->GetWidth());
  for (int32_t i = 0; i < rows; ++i) {
    const uint16_t* levels = mask->GetRow(i);
    for (int32_t j = 0; j < columns; ++j) {
      // The two bytes of a level are separate strengths that add up like two layers of cover: 128
      // and 0 give 128, while 128 and 128 give 255 - 127 x 127 / 255 = 192.
      const uint32_t hi = levels[j] >> 8;
      const uint32_t lo = levels[j] & 0xFF;
      // Either byte at full strength gives the full weight.
      const uint32_t weight = 255 - (255 - hi) * (255 - lo) / 255;
      if (weight != 0) cells[i * kTileSize + j].Blend(sources[i * kTileSize + j], weight);
    }
  }
  other->UnlockPixels(nullptr);
  UnlockPixels(nullptr);
  return kResultSuccess;
}

CPaintCellMap::CPaintCellTileNav::~CPaintCellTileNav() = default;

void CPaintCellMap::CPaintCellTileNav::Fill(const CPaintCell& cell) {
  if (valid_ == 0) return;
  for (int32_t y = 0; y < height_; ++y) std::fill_n(GetRow(y), width_, cell);
}

// Coordinates are 16.16 fixed point, and the top eight bits of the fraction are the mixing
// weights: x = 0x28000 is column 2 with weight 128 toward column 3. An invalid view yields
// transparent.
CPixel* CPaintCellMap::CPaintCellTileNav::SampleColour(CPixel* out, int32_t x, int32_t y) const {
  *out = 0;
  if (valid_ == 0) return out;
  // The shift rounds toward minus infinity, so x = -0x8000 gives column -1 with a fraction of one
  // half, not column 0.
  const int32_t cx = x >> 16;
  const int32_t cy = y >> 16;
  // Column and row -1 are let through because their right or lower neighbour is still inside.
  // Cells outside read as 0, so the colour fades out across the border instead of stopping
  // sharply.
  if (cx < -1 || cx >= width_ || cy < -1 || cy >= height_) return out;
  auto colourAt = [this](int32_t px, int32_t py) -> CPixel {
    if (px < 0 || py < 0 || px >= width_ || py >= height_) return 0;
    return GetRow(py)[px].colour;
  };
  *out = BilinearARGB(colourAt(cx, cy), colourAt(cx + 1, cy), colourAt(cx, cy + 1), colourAt(cx + 1, cy + 1),
                      static_cast<uint32_t>((x >> 8) & 0xFF), static_cast<uint32_t>((y >> 8) & 0xFF));
  return out;
}

// ---------------------------------------------------------------------------
// The map

CPaintCellMap::CPaintCellMap() : colourMixer_(&GammaMixPixel) {}

// A constructor returns no code, so a failed Resize shows only in the state of the map.
CPaintCellMap::CPaintCellMap(int32_t width, int32_t height) : CPaintCellMap() { Resize(width, height); }

CPaintCellMap::~CPaintCellMap() {
  DeleteTransitTiles();
  // The check decides what the entries are. Calling destroy on a file position would treat a
  // number as an object.
  if (IsPagedOut() != 0) {
    DiscardPageFile();
  } else {
    DeleteTiles();
  }
}

void CPaintCellMap::destroy(int32_t flags) {
  // The cast finds the start of the complete object, which is the address to free. It has to come
  // before the destructor, because it needs a live object. Without bit 0 of flags the object is
  // destroyed but its memory is kept.
  void* block = dynamic_cast<void*>(this);
  this->~CPaintCellMap();
  if ((flags & 1) != 0) MemFree(block);
}

ResultCode CPaintCellMap::Resize(int32_t width, int32_t height) {
  // Asking for the current size keeps the paint; a change to another valid size discards it all.
  if (sized_ != 0 && bounds_.right == width && bounds_.bottom == height) return kResultSuccess;
  if (width < 0 || height < 0) return kResultBadParameter;
  // The map counts as unsized until both tables are ready. The old tiles must go before SetSize,
  // while the table still holds the pointers to them.
  sized_ = 0;
  Clear();
  DeleteTransitTiles();
  const int32_t count = TileTableCount(width, height);
  if (count < 0 || !tiles_.SetSize(count, 1) || !transitTiles_.SetSize(count, 1)) {
    // Both tables empty, so that an unsized map never offers positions.
    tiles_.SetSize(0, 0);
    transitTiles_.SetSize(0, 0);
    bounds_ = Rect{};
    return kResultOutOfMemory;
  }
  bounds_ = Rect{0, 0, width, height};
  sized_ = 1;
  return kResultSuccess;
}

// Size and bounds stay, so the map can be painted on again at once. Transit tiles are not touched.
void CPaintCellMap::Clear() {
  if (IsPagedOut() != 0) {
    // The entries are file positions, not tiles.
    DiscardPageFile();
    for (int32_t i = 0; i < tiles_.size; ++i) tiles_.data[i].store(nullptr, std::memory_order_relaxed);
  } else {
    DeleteTiles();
  }
}

void CPaintCellMap::DeleteTiles() {
  for (int32_t i = 0; i < tiles_.size; ++i) {
    // The exchange empties the entry and hands over the pointer in one step, so a tile cannot be
    // destroyed twice.
    CPaintCellTile* tile = tiles_.data[i].exchange(nullptr, std::memory_order_acq_rel);
    if (tile != nullptr) tile->destroy(1);
  }
}

void CPaintCellMap::DeleteTransitTiles() {
  for (int32_t i = 0; i < transitTiles_.size; ++i) {
    CTransitTile* tile = transitTiles_.data[i].exchange(nullptr, std::memory_order_acq_rel);
    if (tile != nullptr) tile->destroy(1);
  }
}

void CPaintCellMap::DiscardPageFile() {
  // The file is this map's alone; once its entries are dropped nobody can
  // read it again.
  vCFRef* reference = pageFile_.exchange(nullptr, std::memory_order_acq_rel);
  // The path comes from the reference, so the file is deleted before the reference is.
  if (reference != nullptr) DeleteTempFile(reference->GetPath());
  delete reference;
}

template <typename Tile, typename Make>
Tile* CPaintCellMap::CreateOnce(std::atomic<Tile*>& entry, plat::SrwLock& lock, Make make) {
  // The caller has already looked without the lock, so this is reached only for an entry that
  // seemed empty. Both tables use the same lock, so workers creating tiles for different squares
  // also wait for each other. When make returns null the entry stays empty and a later call tries
  // again.
  plat::SrwLockGuard guard(lock);
  // A worker that took the lock first may have made it meanwhile.
  Tile* tile = entry.load(std::memory_order_acquire);
  if (tile == nullptr) {
    tile = make();
    // Published only now that the tile is complete.
    if (tile != nullptr) entry.store(tile, std::memory_order_release);
  }
  return tile;
}

// An entry that is already filled is returned without taking the lock, which keeps the common case
// cheap. With noCreate set, an empty square gives null; an index outside the table gives null
// either way.
CPaintCellMap::CPaintCellTile* CPaintCellMap::GetTileLocked(int32_t index, int32_t noCreate) {
  CPaintCellTile* tile = LoadEntry(tiles_.data, tiles_.size, index);
  if (tile != nullptr || noCreate != 0 || static_cast<uint32_t>(index) >= static_cast<uint32_t>(tiles_.size)) {
    return tile;
  }
  // A worker that waited for a page-out finds the entries turned into file
  // offsets: a tile made now would sit among them as if it were one. It gets
  // none, as when memory runs out.
  return CreateOnce(tiles_.data[index], lock_,
                    [this]() -> CPaintCellTile* { return IsPagedOut() != 0 ? nullptr : MakeTile<CPaintCellTile>(); });
}

// Creates without lock_ and without a second look at the entry, so it suits only callers that know
// no other thread can create the same tile and that the map is not paged out. Workers sharing a
// map go through GetTileLocked.
CPaintCellMap::CPaintCellTile* CPaintCellMap::GetTile(int32_t index, int32_t noCreate) {
  CPaintCellTile* tile = LoadEntry(tiles_.data, tiles_.size, index);
  if (tile != nullptr || noCreate != 0 || static_cast<uint32_t>(index) >= static_cast<uint32_t>(tiles_.size)) {
    return tile;
  }
  tile = MakeTile<CPaintCellTile>();
  if (tile != nullptr) tiles_.data[index].store(tile, std::memory_order_release);
  return tile;
}

// The caller becomes the owner and must place the tile again or destroy it. The square is empty
// from then on. Null means paged out, out of range or no tile.
CPaintCellMap::CPaintCellTile* CPaintCellMap::TakeTile(int32_t index) {
  if (IsPagedOut() != 0 || static_cast<uint32_t>(index) >= static_cast<uint32_t>(tiles_.size)) return nullptr;
  return tiles_.data[index].exchange(nullptr, std::memory_order_acq_rel);
}

// The map owns the tile only if this returns true; after false it still belongs to the caller.
bool CPaintCellMap::PlaceTile(int32_t index, CPaintCellTile* tile) {
  if (tile == nullptr || IsPagedOut() != 0 || static_cast<uint32_t>(index) >= static_cast<uint32_t>(tiles_.size)) {
    return false;
  }
  CPaintCellTile* empty = nullptr;
  // Stores only into an empty entry, so a tile already there is neither overwritten nor leaked.
  return tiles_.data[index].compare_exchange_strong(empty, tile, std::memory_order_acq_rel);
}

CTransitTile* CPaintCellMap::GetTransitTileLocked(int32_t index, int32_t noCreate) {
  CTransitTile* tile = LoadEntry(transitTiles_.data, transitTiles_.size, index);
  if (tile != nullptr || noCreate != 0 ||
      static_cast<uint32_t>(index) >= static_cast<uint32_t>(transitTiles_.size)) {
    return tile;
  }
  // Each new tile takes the format current at this call; tiles that already exist keep the one
  // they were made with.
  const int32_t format = transitFormat_;
  tile = CreateOnce(transitTiles_.data[index], lock_, [format] { return MakeTile<CTransitTile>(format); });
  // Set after the tile is in its entry, so a thread that reads the flag with acquire and sees 1
  // also finds the tile.
  if (tile != nullptr) transitPresent_.store(1, std::memory_order_release);
  return tile;
}

// Besides destroying the tiles this resets the format and the present flag, which
// DeleteTransitTiles alone leaves as they are.
void CPaintCellMap::FreeTransitTiles() {
  DeleteTransitTiles();
  transitFormat_ = 0;
  transitPresent_.store(0, std::memory_order_release);
}

// The target loses its own paint first, then takes over these entries, and this map is left empty
// with its bounds unchanged. Nothing is copied. The transfer goes entry by entry, so no other
// thread may use either map meanwhile. If the target cannot be resized, this map keeps its paint.
ResultCode CPaintCellMap::MoveTilesTo(CPaintCellMap* target) {
  if (target == nullptr || target == this || target->sized_ == 0) return kResultBadParameter;
  if (target->bounds_ == bounds_) {
    target->Clear();
  } else {
    const ResultCode result = target->Resize(bounds_.right, bounds_.bottom);
    if (result != kResultSuccess) return result;
  }
  const int32_t count = std::min(tiles_.size, target->tiles_.size);
  for (int32_t i = 0; i < count; ++i) {
    CPaintCellTile* entry = tiles_.data[i].exchange(nullptr, std::memory_order_acq_rel);
    if (entry != nullptr) target->tiles_.data[i].store(entry, std::memory_order_release);
  }
  // Entries may be file positions, so the reference to their file goes with them, and this map
  // must let go of it or both would delete the same file.
  target->pageFile_.store(pageFile_.exchange(nullptr, std::memory_order_acq_rel), std::memory_order_release);
  return kResultSuccess;
}

// Equal bounds are required because an index stands for the same square only when both tables have
// the same shape. Nothing is allocated, so once the checks pass the swap cannot fail halfway.
// Single entries are atomic but the swap as a whole is not, so both maps must be idle.
ResultCode CPaintCellMap::SwapTiles(CPaintCellMap* other) {
  if (other == nullptr || other->sized_ == 0 || sized_ == 0 || other->bounds_ != bounds_ ||
      other->tiles_.size != tiles_.size) {
    return kResultBadParameter;
  }
  for (int32_t i = 0; i < tiles_.size; ++i) {
    CPaintCellTile* mine = tiles_.data[i].load(std::memory_order_acquire);
    tiles_.data[i].store(other->tiles_.data[i].load(std::memory_order_acquire), std::memory_order_release);
    other->tiles_.data[i].store(mine, std::memory_order_release);
  }
  vCFRef* mine = pageFile_.load(std::memory_order_acquire);
  pageFile_.store(other->pageFile_.load(std::memory_order_acquire), std::memory_order_release);
  other->pageFile_.store(mine, std::memory_order_release);
  return kResultSuccess;
}

namespace {

// The union of the squares of a table's tiles, clipped to the bounds; empty
// without any.
template <typename Entry>
Rect SquaresOf(const Entry* entries, int32_t size, int32_t columns, const Rect& bounds) {
  // Entries are only tested for null and never followed. With an empty table the loop does not
  // run, so a column count of zero is not divided by.
  bool any = false;
  Rect box;
  for (int32_t i = 0; i < size; ++i) {
    if (entries[i].load(std::memory_order_acquire) == nullptr) continue;
    // With 4 columns, index 6 is column 2 of row 1.
    const int32_t left = (i % columns) * kTileSize;
    const int32_t top = (i / columns) * kTileSize;
    const Rect square{left, top, left + kTileSize, top + kTileSize};
    if (!any) {
      box = square;
      any = true;
    } else {
      box = Rect{std::min(box.left, square.left), std::min(box.top, square.top), std::max(box.right, square.right),
                 std::max(box.bottom, square.bottom)};
    }
  }
  if (!any) return Rect{};
  // Tiles on the right and bottom edges can reach past the canvas, so the union is cut back to the
  // bounds.
  return ClipRectToRect(box, bounds);
}

}  // namespace

// Works in whole tiles: a tile counts with its full square even if all its cells are empty, so the
// result can be larger than the painted area.
Rect CPaintCellMap::GetTileBounds() const { return SquaresOf(tiles_.data, tiles_.size, GetTileColumns(), bounds_); }

Rect CPaintCellMap::GetTransitTileBounds() const {
  return SquaresOf(transitTiles_.data, transitTiles_.size, GetTileColumns(), bounds_);
}
