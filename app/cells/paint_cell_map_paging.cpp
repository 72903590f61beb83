// Paging of a whole paint-cell map to a temporary file and back.
//
// The page file is raw: a 4-byte little-endian count of the map's tile
// positions (for information only; paging in does not read it), then one
// 131,072-byte block per present tile in ascending position order, each the
// tile's 128 rows of 128 cells in the cell layout, and after them any blocks
// StoreTile appended. While paged out, entry i of the tile table holds the
// offset of tile i's block (4, 131,076, ...) or 0 when the position has no
// tile. Offsets are signed 32-bit, so a file addresses at most 16,384 blocks.
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "app/cells/paint_cell_map.h"
#include "app/cells/undo_temp_files.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_block.h"
#include "framework/core/path.h"

namespace {

using Tile = CPaintCellMap::CPaintCellTile;

constexpr int32_t kBlockBytes = kTileArea * static_cast<int32_t>(sizeof(CPaintCell));
constexpr int64_t kFirstBlock = 4;
constexpr int64_t kLastAddressable = std::numeric_limits<int32_t>::max();

static_assert(kBlockBytes == 131072);
// The tiles' bytes are written and read as they lie in memory, which is the
// file's cell layout only on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

Tile* EntryFor(int64_t offset) { return reinterpret_cast<Tile*>(static_cast<uintptr_t>(offset)); }

int64_t OffsetIn(const Tile* entry) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(entry)); }

// Reads one whole block at the file's position; a block cut short by the end
// of the file is a read failure, never a tile of zeros.
ResultCode ReadBlock(vCFile& file, int64_t offset, Tile* tile) {
  ResultCode result = file.Seek(offset);
  if (result != kResultSuccess) return result;
  void* pixels = nullptr;
  if (tile->LockPixels(&pixels, nullptr) != kResultSuccess || pixels == nullptr) return kResultOutOfMemory;
  int32_t got = 0;
  result = file.ReadCounted(pixels, kBlockBytes, got);
  tile->UnlockPixels(nullptr);
  if (result == kResultSuccess && got != kBlockBytes) result = kResultFileReadWriteError;
  return result;
}

}  // namespace

ResultCode CPaintCellMap::PageOut() {
  if (IsPagedOut() != 0) return kResultSuccess;
  plat::SrwLockGuard guard(lock_);
  // Another caller may have paged it out while this one waited.
  if (IsPagedOut() != 0) return kResultSuccess;

  int32_t present = 0;
  for (int32_t i = 0; i < tiles_.size; ++i) {
    if (tiles_.data[i].load(std::memory_order_acquire) != nullptr) ++present;
  }
  // More blocks than the offsets can address: the map stays in memory and
  // nothing is written. 2 says nothing was done.
  if (present > kMaxPagedTiles) return kResultHandled;

  // The name comes with its file already made, exclusively, so no existing
  // file is ever opened or replaced here.
  const vCString name = MakeUndoTempFileName();
  if (name.IsEmpty()) return kResultCreateFailed;
  vCFRef* reference = new vCFRef(name);
  if (reference == nullptr || !reference->HasPath()) {
    delete reference;
    DeleteTempFile(name);
    return kResultCreateFailed;
  }

  ResultCode result;
  {
    vCFile file;
    result = file.Open(reference, kFileAccessWrite);
    if (result == kResultSuccess) result = file.WriteUInt32(static_cast<uint32_t>(tiles_.size));
    for (int32_t i = 0; i < tiles_.size && result == kResultSuccess; ++i) {
      Tile* tile = tiles_.data[i].load(std::memory_order_acquire);
      if (tile == nullptr) continue;
      void* pixels = nullptr;
      if (tile->GetStoreBytes() != kBlockBytes || tile->LockPixels(&pixels, nullptr) != kResultSuccess ||
          pixels == nullptr) {
        result = kResultFileReadWriteError;
        break;
      }
      if (file.WriteRaw(pixels, kBlockBytes) != kResultSuccess) result = kResultFileReadWriteError;
      tile->UnlockPixels(nullptr);
    }
    // A file that does not close cleanly is not trusted with the paint.
    const ResultCode closed = file.Close();
    if (result == kResultSuccess) result = closed;
  }
  if (result != kResultSuccess) {
    // The tiles were not touched: the map stays resident, and no partial
    // file is left behind.
    DeleteTempFile(reference->GetPath());
    delete reference;
    return result;
  }

  int64_t offset = kFirstBlock;
  for (int32_t i = 0; i < tiles_.size; ++i) {
    Tile* tile = tiles_.data[i].load(std::memory_order_acquire);
    if (tile == nullptr) continue;
    tiles_.data[i].store(EntryFor(offset), std::memory_order_release);
    tile->destroy(1);
    offset += kBlockBytes;
  }
  pageFile_.store(reference, std::memory_order_release);
  return kResultSuccess;
}

ResultCode CPaintCellMap::PageIn() {
  int32_t pagedIn = 0;
  return PageInReporting(&pagedIn);
}

ResultCode CPaintCellMap::PageInReporting(int32_t* pagedIn) {
  *pagedIn = 0;
  if (IsPagedOut() == 0) return kResultSuccess;
  plat::SrwLockGuard guard(lock_);
  // Another caller may have brought it in while this one waited.
  if (IsPagedOut() == 0) return kResultSuccess;

  // Tiles are read aside and take their positions only once all of them are
  // in: a failure part-way leaves every entry an offset, the map wholly paged
  // out with its file, ready for another try.
  CMemBlockT<Tile*> loaded;
  if (!loaded.SetSize(tiles_.size, 1)) return kResultOutOfMemory;
  ResultCode result;
  {
    vCFile file;
    result = file.Open(pageFile_.load(std::memory_order_acquire), kFileAccessRead);
    if (result != kResultSuccess) return result;
    for (int32_t i = 0; i < tiles_.size && result == kResultSuccess; ++i) {
      const int64_t offset = OffsetIn(tiles_.data[i].load(std::memory_order_acquire));
      if (offset == 0) continue;
      Tile* tile = new Tile();
      if (tile == nullptr) {
        result = kResultCreateFailed;
        break;
      }
      loaded.data[i] = tile;
      // A tile without cells would lose its block's paint unnoticed.
      if (tile->HasPixels() == 0) {
        result = kResultOutOfMemory;
        break;
      }
      result = ReadBlock(file, offset, tile);
    }
    file.Close();
  }
  if (result != kResultSuccess) {
    for (int32_t i = 0; i < loaded.size; ++i) {
      if (loaded.data[i] != nullptr) loaded.data[i]->destroy(1);
    }
    return result;
  }

  for (int32_t i = 0; i < tiles_.size; ++i) tiles_.data[i].store(loaded.data[i], std::memory_order_release);
  DiscardPageFile();
  *pagedIn = 1;
  return kResultSuccess;
}

ResultCode CPaintCellMap::StoreTile(int32_t index, CPaintCellTile* tile) {
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(tiles_.size)) return kResultBadParameter;
  if (tile == nullptr || tile->HasPixels() == 0) return kResultSuccess;

  if (IsPagedOut() == 0) {
    CPaintCellTile* to = GetTile(index, 0);
    if (to == nullptr) return kResultOutOfMemory;
    void* from = nullptr;
    if (tile->LockPixels(&from, nullptr) != kResultSuccess || from == nullptr) return kResultOutOfMemory;
    const int32_t bytes = tile->GetStoreBytes() < to->GetStoreBytes() ? tile->GetStoreBytes() : to->GetStoreBytes();
    std::memcpy(to->GetCells(), from, static_cast<size_t>(bytes));
    tile->UnlockPixels(nullptr);
    return kResultSuccess;
  }

  // Opening for update would make a missing file anew, and a block appended
  // to an empty file would sit at offset 0, which means "no tile".
  if (!pageFile_.load(std::memory_order_acquire)->Exists()) return kResultFileOpenError;
  if (tile->GetStoreBytes() != kBlockBytes) return kResultBadParameter;
  vCFile file;
  ResultCode result = file.Open(pageFile_.load(std::memory_order_acquire), kFileAccessReadWrite);
  if (result != kResultSuccess) return result;
  int64_t offset = OffsetIn(tiles_.data[index].load(std::memory_order_acquire));
  const bool append = offset == 0;
  if (append) {
    offset = file.GetLength();
    // Past the last offset the file can address the block could never be
    // found again: nothing is written.
    if (offset < kFirstBlock || offset > kLastAddressable) return kResultFileReadWriteError;
  }
  result = file.Seek(offset);
  if (result != kResultSuccess) return result;
  void* pixels = nullptr;
  if (tile->LockPixels(&pixels, nullptr) != kResultSuccess || pixels == nullptr) return kResultOutOfMemory;
  result = file.WriteRaw(pixels, kBlockBytes);
  tile->UnlockPixels(nullptr);
  const ResultCode closed = file.Close();
  if (result == kResultSuccess) result = closed;
  // An appended block is recorded only once it is wholly written, so a failed
  // append never points the entry at a short block.
  if (result == kResultSuccess && append) tiles_.data[index].store(EntryFor(offset), std::memory_order_release);
  return result;
}

// ---------------------------------------------------------------------------
// Reading a paged-out map in place

CPaintCellMap::PageFileReader::PageFileReader(const CPaintCellMap& map) : map_(map) {
  file_ = new vCFile();
  if (file_ == nullptr) {
    status_ = kResultCreateFailed;
    return;
  }
  scratch_ = new CPaintCellTile();
  if (scratch_ == nullptr) {
    status_ = kResultCreateFailed;
    return;
  }
  if (scratch_->HasPixels() == 0) {
    status_ = kResultOutOfMemory;
    return;
  }
  status_ = file_->Open(map.pageFile_.load(std::memory_order_acquire), kFileAccessRead);
}

CPaintCellMap::PageFileReader::~PageFileReader() {
  delete file_;
  if (scratch_ != nullptr) scratch_->destroy(1);
}

CPaintCellMap::CPaintCellTile* CPaintCellMap::PageFileReader::Read(int32_t index, ResultCode* result) {
  ResultCode code = status_;
  CPaintCellTile* tile = nullptr;
  if (code == kResultSuccess && static_cast<uint32_t>(index) < static_cast<uint32_t>(map_.tiles_.size)) {
    const int64_t offset = OffsetIn(map_.tiles_.data[index].load(std::memory_order_acquire));
    if (offset != 0) {
      code = ReadBlock(*file_, offset, scratch_);
      if (code == kResultSuccess) tile = scratch_;
    }
  }
  if (result != nullptr) *result = code;
  return tile;
}
