// Undo snapshots: a stroke saves each 16 x 16 block of cells (or of the
// selection mask) the first time it is about to touch it, into the scratch
// file, and the blocks become one record at pen up. Applying such a record
// swaps the saved cells with the canvas's, so the same record serves undo
// and redo. Sticker layers stage sticker elements the same way.
//
// Paint block element (2,056 bytes): i32 column, i32 row, then the cells of
// the part of the block inside the layer, 8 bytes each, rows of the clipped
// width with no gap. Mask block element (264 bytes): the same with the high
// byte of each mask value. Sticker element (88): i32 index and the 84-byte
// placement; a sticker move (92) adds the index after the move.
//
// Work items stage blocks through SnapshotRegionLocked: the block byte is
// read without the lock (a saved block costs nothing), then tested again,
// staged and set under the program-wide naming lock. The main thread stages
// without the lock, before a segment is split into work items.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_selection.h"
#include "app/canvas/canvas_view_services.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/undo_temp_files.h"
#include "app/document/undo_bytes.h"
#include "app/document/undo_manager.h"
#include "app/layers/paint_layer.h"
#include "framework/core/progress.h"
#include "framework/core/string_table.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/region.h"

namespace {

constexpr int32_t kCellBytes = 8;
// Staged data of any length passes through a stack buffer of this size, the last piece being
// shorter: 20,000 bytes go as 16,384 and then 3,616.
constexpr int32_t kCopyPiece = 16384;
constexpr int32_t kProgressBlocks = 5000;

// Reads exactly count bytes: a file read cut short by the end answers 0.
ResultCode ReadExact(vCFile& file, void* buffer, int32_t count) {
  int32_t got = 0;
  const ResultCode code = file.ReadCounted(buffer, count, got);
  if (code != kResultSuccess) return code;
  return got == count ? kResultSuccess : kResultFileReadWriteError;
}

// The part of block (column, row) inside a rectangle of cells.
Rect BlockIn(int32_t column, int32_t row, int32_t width, int32_t height) {
  // Clips at the right and bottom alone. With a width of 60, column 3 gives cells 48 to 60, so its
  // rows are 12 cells wide; column 4 gives left 64 and right 60, which callers must take as empty.
  // A negative column or row comes back as a negative left or top, so code that reads blocks from
  // a file has to test for it.
  const int32_t left = column * kUndoBlockCells;
  const int32_t top = row * kUndoBlockCells;
  return Rect{left, top, std::min(left + kUndoBlockCells, width), std::min(top + kUndoBlockCells, height)};
}

// Records of these types also carry the canvas's selection flag in their header: the one before
// the stroke as first, the one after it as second.
bool IsMaskType(int32_t type) { return type == kUndoMaskBlocks || type == kUndoMaskBlocksAlt; }

// An empty stored cell: no alpha and nothing in the second word.
bool IsEmptyCell(const uint8_t* cell) {
  // The cell is copied out because stored cells lie in a plain byte buffer, which need not have
  // the alignment of a CPaintCell.
  CPaintCell c;
  std::memcpy(&c, cell, kCellBytes);
  return c.IsEmpty() != 0;
}

}  // namespace

// ---- the canvas's slots ----

int32_t CKDWUndoManager::CanvasSlots::IsRecordFileOpen() { return owner_->IsScratchOpen(); }
// Answers for a stroke's snapshot; a record opened through BeginRecord is tracked by recordOpen_
// and does not count here.
int32_t CKDWUndoManager::CanvasSlots::IsRecordOpen() { return owner_->snapshotOpen_; }
ResultCode CKDWUndoManager::CanvasSlots::BeginLayerSnapshot(int32_t type, int32_t layerIndex, int32_t parameter) {
  return owner_->BeginLayerSnapshot(type, layerIndex, parameter);
}
// The canvas argument is not used. With a null context the cells come from the layer whose index
// the snapshot was begun with.
ResultCode CKDWUndoManager::CanvasSlots::SnapshotRegion(CCanvas*, const Rect& rect) {
  return owner_->SnapshotRegion(rect, nullptr);
}
ResultCode CKDWUndoManager::CanvasSlots::SnapshotRegionLocked(CCanvas*, const Rect& rect) {
  return owner_->SnapshotRegionLocked(rect, nullptr);
}
ResultCode CKDWUndoManager::CanvasSlots::CommitLayerSnapshot() { return owner_->CommitLayerSnapshot(); }
ResultCode CKDWUndoManager::CanvasSlots::RestoreBlocks(void* record) {
  return owner_->RestoreBlocks(static_cast<const CanvasOpRecord*>(record));
}
// The value named kind is passed on as the sticker's index, the first field of the staged element.
ResultCode CKDWUndoManager::CanvasSlots::RecordSticker(int32_t kind, const void* placement) {
  return owner_->RecordSticker(kind, placement);
}
ResultCode CKDWUndoManager::CanvasSlots::WriteInt32(int32_t value) {
  // The index after a sticker move, after the element RecordSticker staged.
  if (owner_->snapshotOpen_ == 0 || owner_->IsScratchOpen() == 0) return kResultHandled;
  uint8_t bytes[4];
  UndoStore32(bytes, value);
  // These four bytes belong to an element that is already counted, so header_.size stays as it is
  // and only staged_ grows. After a failed write staged_ is unchanged, and the next write lands on
  // the same place.
  ResultCode code = owner_->scratch_->Seek(owner_->staged_);
  if (code == kResultSuccess) code = owner_->scratch_->WriteRaw(bytes, 4);
  if (code != kResultSuccess) return code;
  owner_->staged_ += 4;
  return kResultSuccess;
}
ResultCode CKDWUndoManager::CanvasSlots::BeginRecord(int32_t type, int32_t first, int32_t second) {
  // The stream itself is not handed out here, only whether there is one: kResultHandled tells the
  // caller that nothing is being recorded.
  return owner_->BeginRecord(type, first, second) != nullptr ? kResultSuccess : kResultHandled;
}
ResultCode CKDWUndoManager::CanvasSlots::CommitRecord() { return owner_->CommitRecord(); }
// This is the same exclusive lock that SnapshotRegionLocked takes for each unsaved block. It is
// not recursive, so a thread that holds it through this call must not stage with the locked
// variant before UnlockSnapshots.
void CKDWUndoManager::CanvasSlots::LockSnapshots() { UndoNamingLock().AcquireExclusive(); }
void CKDWUndoManager::CanvasSlots::UnlockSnapshots() { UndoNamingLock().ReleaseExclusive(); }
int32_t CKDWUndoManager::CanvasSlots::GetLastRecordType() { return owner_->lastType_; }
ResultCode CKDWUndoManager::CanvasSlots::RecordGuideSet(int32_t id, const vCMemFile& earlier) {
  return owner_->RecordGuideSet(id, earlier);
}

ResultCode CKDWUndoManager::CanvasSlots::RecordPerspectiveSet(int32_t id, const vCMemFile& earlier) {
  return owner_->RecordPerspectiveSet(id, earlier);
}

// ---- staging ----

void CKDWUndoManager::ClearBlockMap() {
  if (blockMap_.data != nullptr) std::memset(blockMap_.data, 0, static_cast<size_t>(blockMap_.size));
}

// Opens the staging area: the header is kept in memory and written at commit, when its size is
// known. Without a scratch file the answer is success although nothing was opened, so a caller
// that depends on an open snapshot has to test snapshotOpen_ as well.
ResultCode CKDWUndoManager::BeginLayerSnapshot(int32_t type, int32_t first, int32_t second) {
  if (IsScratchOpen() == 0) return kResultSuccess;
  // One record at a time: a second begin would take the open one's header
  // and blocks.
  if (snapshotOpen_ != 0 || recordOpen_ != 0 || applying_ != 0) return kResultHandled;
  // The pending visibility record has to go out before the new header is set and the snapshot
  // opens: it is older than the stroke, and a record begun during a snapshot waits until after the
  // stroke's.
  FlushPendingCapture();
  header_ = Header{type, first, second, 0};
  lastType_ = type;
  // The caller's first parameter is replaced for mask types by the selection flag before the
  // stroke, which undo sets again in RestoreMaskBlocks.
  if (IsMaskType(type)) header_.first = canvas_ != nullptr ? canvas_->hasSelection : 0;
  ResultCode code = scratch_->Seek(0);
  // The scratch file is not shortened. Bytes of an earlier snapshot may still lie in it, and
  // staged_ alone says how many count.
  staged_ = 0;
  // Blocks left marked by a snapshot that never committed would never be
  // saved again.
  ClearBlockMap();
  snapshotOpen_ = 1;
  return code;
}

CKDWUndoManager::StageSource CKDWUndoManager::SourceFor(const CanvasOpRecord* context) const {
  StageSource source;
  // A context replaces the layer lookup completely: when it has no cell navigator, cells stays
  // null and StagePaintBlock stages nothing, instead of falling back to the canvas's layer.
  if (context != nullptr) {
    if (context->cells != nullptr) source.cells = context->cells->GetMap();
    // The second map and the coverage are set together or not at all, since blending needs both.
    if (context->composite != nullptr && context->selection != nullptr && context->selection->IsValid() != 0) {
      source.second = context->composite->GetMap();
      source.coverage = context->selection;
    }
    return source;
  }
  if (canvas_ == nullptr) return source;
  if (CLayer* layer = AsPaintLayer(canvas_->layerManager.GetLayer(header_.first))) source.cells = &layer->cells;
  return source;
}

ResultCode CKDWUndoManager::SnapshotRegion(const Rect& rect, const CanvasOpRecord* context) {
  return SnapshotBlocks(rect, context, false);
}

ResultCode CKDWUndoManager::SnapshotRegionLocked(const Rect& rect, const CanvasOpRecord* context) {
  return SnapshotBlocks(rect, context, true);
}

ResultCode CKDWUndoManager::SnapshotBlocks(const Rect& rect, const CanvasOpRecord* context, bool locked) {
  if (IsScratchOpen() == 0 || snapshotOpen_ == 0) return kResultSuccess;
  // Turns the cell rectangle into a range of blocks, rounding outwards. Left 20 and right 40 give
  // c0 = 1 and c1 = 55 >> 4 = 3, so columns 1 and 2 are saved, cells 16 to 47. A negative left or
  // top starts at block 0.
  const int32_t c0 = rect.left < kUndoBlockCells ? 0 : rect.left >> 4;
  const int32_t r0 = rect.top < kUndoBlockCells ? 0 : rect.top >> 4;
  // The sum is made in 64 bits because adding 15 to a right edge near the 32-bit limit would
  // overflow. The clamp keeps the block byte inside the map, and before a map exists the range
  // comes out empty.
  const int32_t c1 = static_cast<int32_t>(std::min<int64_t>((static_cast<int64_t>(rect.right) + 15) >> 4, blockColumns_));
  const int32_t r1 = static_cast<int32_t>(std::min<int64_t>((static_cast<int64_t>(rect.bottom) + 15) >> 4, blockRows_));
  if (c0 >= c1 || r0 >= r1) return kResultSuccess;
  const StageSource source = SourceFor(context);
  // Done once for the whole rectangle and before the first tile is read. The locked variant leaves
  // this step out.
  if (!locked && source.cells != nullptr && source.cells->IsPagedOut() != 0) {
    const ResultCode in = source.cells->PageIn();
    if (in != kResultSuccess) return in;
  }
  ResultCode result = kResultSuccess;
  for (int32_t row = r0; row < r1; ++row) {
    for (int32_t column = c0; column < c1; ++column) {
      // The byte is the hand-over between threads. It is set with release after the block is in
      // the scratch file, so a work item that reads 1 with acquire knows the old cells are saved
      // and can paint over them.
      std::atomic_ref<uint8_t> saved(*BlockByte(column, row));
      if (saved.load(std::memory_order_acquire) != 0) continue;
      ResultCode code;
      if (locked) {
        // The lock covers more than the byte: WriteBlock uses the shared element_ buffer, the
        // scratch file's position, staged_ and header_.size. Two work items may both read 0 above;
        // the second waits here, then finds 1 and moves on, so the block is staged once. The lock
        // is held for one block at a time.
        plat::SrwLockGuard guard(UndoNamingLock());
        if (saved.load(std::memory_order_relaxed) != 0) continue;
        code = WriteBlock(column, row, source);
        // A block that failed or was not stageable stays unmarked, so a later call over the same
        // area tries it again.
        if (code == kResultSuccess) saved.store(1, std::memory_order_release);
      } else {
        code = WriteBlock(column, row, source);
        if (code == kResultSuccess) saved.store(1, std::memory_order_release);
      }
      // kResultHandled means that nothing was staged and is no failure. The first real error is
      // kept for the caller while the remaining blocks still get their chance to be saved.
      if (code != kResultSuccess && code != kResultHandled && result == kResultSuccess) result = code;
    }
  }
  return result;
}

ResultCode CKDWUndoManager::WriteBlock(int32_t column, int32_t row, const StageSource& source) {
  if (IsScratchOpen() == 0) return kResultHandled;
  int32_t length;
  ResultCode code;
  // Each element is written at its full length. For a block clipped by the edge, the bytes after
  // its packed cells have no meaning; readers skip them by clipping in the same way, which holds
  // as long as the layer or mask has the same size when the record is applied.
  if (header_.type == kUndoPaintBlocks) {
    length = kUndoPaintElementBytes;
    code = StagePaintBlock(column, row, source, element_);
  } else if (IsMaskType(header_.type)) {
    length = kUndoMaskElementBytes;
    code = StageMaskBlock(column, row, element_);
  } else {
    // Sticker and layer-creation snapshots hold no blocks: one staged here
    // would break their elements apart.
    return kResultHandled;
  }
  if (code != kResultSuccess) return code;
  // Count and length grow only after the whole element is written, so a partial one is overwritten
  // by the next. With two paint blocks staged, the third is written at 4,112 and leaves staged_ at
  // 6,168 and the size at 3.
  code = scratch_->Seek(staged_);
  if (code == kResultSuccess) code = scratch_->WriteRaw(element_, length);
  if (code != kResultSuccess) return code;
  ++header_.size;
  staged_ += length;
  return kResultSuccess;
}

// Fills the buffer with the block's position and its cells as they are before the stroke changes
// them. The layer is only read: the blend further down works on the copy in the buffer.
ResultCode CKDWUndoManager::StagePaintBlock(int32_t column, int32_t row, const StageSource& source, uint8_t* element) {
  if (source.cells == nullptr) return kResultHandled;
  UndoStore32(element, column);
  UndoStore32(element + 4, row);
  const Rect bounds = source.cells->GetBounds();
  const Rect part = BlockIn(column, row, bounds.right, bounds.bottom);
  // A block past the layer's edge still becomes an element, with its position set and no cells.
  // RestoreBlocks and SwapBlockCells skip it by the same test.
  if (part.right <= part.left || part.bottom <= part.top) return kResultSuccess;
  const int32_t width = part.right - part.left;
  const int32_t columns = source.cells->GetTileColumns();
  const int32_t tileIndex = TileIndexOf(part.left, part.top, columns);
  // A 16-aligned block lies inside one tile.
  CPaintCellMap::CPaintCellTile* tile = source.cells->GetTile(tileIndex, 1);
  const CPaintCell* cells = tile != nullptr ? tile->GetCells() : nullptr;
  uint8_t* out = element + 8;
  for (int32_t y = part.top; y < part.bottom; ++y) {
    if (cells != nullptr) {
      std::memcpy(out, cells + (y & kTileMask) * kTileSize + (part.left & kTileMask),
                  static_cast<size_t>(width) * kCellBytes);
    } else {
      // Where the layer has no tile, zeros stand for empty cells. The restoring code recognises
      // them and makes no tile for a block that holds nothing else.
      std::memset(out, 0, static_cast<size_t>(width) * kCellBytes);
    }
    out += width * kCellBytes;
  }
  if (source.second == nullptr || source.coverage == nullptr) return kResultSuccess;
  // Cells under the selection are kept in the second map while the stroke
  // runs; what the layer shows there is the blend of the two.
  CPaintCellMap::CPaintCellTile* secondTile =
      source.second->GetBounds() == bounds ? source.second->GetTile(tileIndex, 1) : nullptr;
  const CPaintCell* seconds = secondTile != nullptr ? secondTile->GetCells() : nullptr;
  // Without a tile in the second map, or with a second map of other bounds, there is nothing to
  // blend and the layer's own cells stand.
  if (seconds == nullptr) return kResultSuccess;
  out = element + 8;
  for (int32_t y = part.top; y < part.bottom; ++y) {
    const uint16_t* coverage = y < source.coverage->GetHeight() ? source.coverage->GetRow(y) : nullptr;
    for (int32_t x = part.left; x < part.right; ++x, out += kCellBytes) {
      // The coverage image may be smaller than the layer; cells outside it keep the layer's value.
      // The loop header still moves out forward, so the packing is kept.
      if (coverage == nullptr || x >= source.coverage->GetWidth()) continue;
      const uint32_t value = coverage[x];
      if (value == 0) continue;
      // The two bytes of the coverage value are joined as two opacities laid over each other. For
      // 0x8040, high is 128 and low 64: 127 * 191 / 255 is 95, and the opacity becomes 160. If
      // either byte is 255 the result is 255.
      const uint32_t high = value >> 8;
      const uint32_t low = value & 0xFF;
      const uint32_t opacity = 255 - ((255 - high) * (255 - low)) / 255;
      CPaintCell cell;
      std::memcpy(&cell, out, kCellBytes);
      cell.Blend(seconds[(y & kTileMask) * kTileSize + (x & kTileMask)], opacity);
      std::memcpy(out, &cell, kCellBytes);
    }
  }
  return kResultSuccess;
}

ResultCode CKDWUndoManager::StageMaskBlock(int32_t column, int32_t row, uint8_t* element) {
  CImage16* mask = canvas_ != nullptr ? canvas_->selectionMask : nullptr;
  // With no mask there is nothing to save, and the answer leaves the block unmarked.
  if (mask == nullptr) return kResultHandled;
  CImNav16 nav(mask);
  if (nav.IsValid() == 0) return kResultHandled;
  UndoStore32(element, column);
  UndoStore32(element + 4, row);
  const Rect part = BlockIn(column, row, nav.GetWidth(), nav.GetHeight());
  uint8_t* out = element + 8;
  for (int32_t y = part.top; y < part.bottom; ++y) {
    const uint16_t* values = nav.GetRow(y);
    // Half of each mask value is kept: 0x1234 is stored as 0x12. RestoreMaskBlocks puts back the
    // high byte and leaves the low byte that is in the mask.
    for (int32_t x = part.left; x < part.right; ++x) *out++ = static_cast<uint8_t>(values[x] >> 8);
  }
  return kResultSuccess;
}

// Adds one element to the open snapshot without consulting the block map, so the same index can be
// staged several times and each entry counts. The placement must point to at least
// kUndoStickerPlacementBytes readable bytes, and the snapshot must have been begun with a sticker
// type, which is not tested here.
ResultCode CKDWUndoManager::RecordSticker(int32_t index, const void* placement) {
  if (IsScratchOpen() == 0 || snapshotOpen_ == 0 || placement == nullptr) return kResultHandled;
  uint8_t element[kUndoStickerElementBytes];
  UndoStore32(element, index);
  std::memcpy(element + 4, placement, kUndoStickerPlacementBytes);
  ResultCode code = scratch_->Seek(staged_);
  if (code == kResultSuccess) code = scratch_->WriteRaw(element, kUndoStickerElementBytes);
  // Only what is in the file counts: a count ahead of the bytes would make
  // the record read past its elements.
  if (code != kResultSuccess) return code;
  ++header_.size;
  staged_ += kUndoStickerElementBytes;
  return kResultSuccess;
}

ResultCode CKDWUndoManager::RecordStickerMove(int32_t layer, int32_t from, int32_t to, const void* placement) {
  // A begin without a scratch file answers success and opens nothing, hence the second test.
  if (BeginLayerSnapshot(kUndoStickerMoved, layer, 0) != kResultSuccess || snapshotOpen_ == 0) {
    return kResultHandled;
  }
  ResultCode code = RecordSticker(from, placement);
  if (code == kResultSuccess) {
    code = slots_.WriteInt32(to);
    if (code != kResultSuccess) {
      // The element without its second index would be cut in two.
      --header_.size;
      staged_ -= kUndoStickerElementBytes;
    }
  }
  // Runs after a failed element too, because the commit is what closes the snapshot; left open, it
  // would make every later begin answer kResultHandled.
  const ResultCode committed = CommitLayerSnapshot();
  return code != kResultSuccess ? code : committed;
}

ResultCode CKDWUndoManager::CopySnapshotData(vCStream* stream) {
  uint8_t piece[kCopyPiece];
  ResultCode code = scratch_->Rewind();
  for (int64_t done = 0; code == kResultSuccess && done < staged_;) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kCopyPiece, staged_ - done));
    code = ReadExact(*scratch_, piece, n);
    if (code == kResultSuccess) code = stream->WriteRaw(piece, n);
    done += n;
  }
  // The rewind is tried even after a failed copy, but the copy's error is the one reported.
  const ResultCode rewound = scratch_->Rewind();
  return code != kResultSuccess ? code : rewound;
}

ResultCode CKDWUndoManager::CommitLayerSnapshot() {
  if (snapshotOpen_ == 0) return kResultSuccess;
  // Cleared before anything can fail, so every way out of this method leaves the snapshot closed.
  snapshotOpen_ = 0;
  if (IsScratchOpen() == 0) return kResultSuccess;
  // Only paint records are dropped when empty. Layer-creation snapshots have no elements by
  // design, and their header alone is the record. Commands that waited for the stroke are written
  // in either case.
  if (header_.type == kUndoPaintBlocks && header_.size == 0) {
    staged_ = 0;
    ClearBlockMap();
    return queued_.count > 0 ? WriteQueuedRecords() : kResultSuccess;
  }
  ResultCode code = PrepareWrite();
  if (chain_.IsOpen()) {
    // The flag after the stroke, for redo. It has to be set before the first header is written,
    // since header and trailer must be equal for the history to be walked both ways.
    if (IsMaskType(header_.type) && canvas_ != nullptr) header_.second = canvas_->hasSelection;
    code = chain_.Seek(recordPos_);
    if (code == kResultSuccess) {
      // While the record is being written, the file's end is noted as the record's start, so a
      // failure part of the way leaves the history ending before it.
      segments_.data[fileIndex_] = recordPos_;
      code = WriteHeader(&chain_, header_);
    }
    if (code == kResultSuccess) code = CopySnapshotData(&chain_);
    if (code == kResultSuccess) code = WriteHeader(&chain_, header_);
    if (code == kResultSuccess) {
      // Only now does the record count. Two paint blocks written at position 0 take 16 + 4,112 +
      // 16 bytes, so the next record starts at 4,144.
      recordPos_ = chain_.GetPosition();
      segments_.data[fileIndex_] = recordPos_;
    } else {
      // recordPos_ has not moved, so the next record overwrites the incomplete one.
      chain_.Seek(recordPos_);
    }
  }
  staged_ = 0;
  ClearBlockMap();
  // The records of commands handled during the stroke come after it.
  if (queued_.count > 0) {
    const ResultCode queued = WriteQueuedRecords();
    return code != kResultSuccess ? code : queued;
  }
  SendStateChanged();
  return code;
}

ResultCode CKDWUndoManager::RestoreBlocks(const CanvasOpRecord* context) {
  // Paint blocks only: mask and sticker elements have other lengths.
  if (IsScratchOpen() == 0 || snapshotOpen_ == 0 || header_.type != kUndoPaintBlocks) return kResultSuccess;
  // Less than one whole paint element means there is nothing to put back.
  if (staged_ < kUndoPaintElementBytes) return kResultSuccess;
  const StageSource source = SourceFor(context);
  CPaintCellMap* map = source.cells;
  if (map == nullptr) return kResultSuccess;
  const Rect bounds = map->GetBounds();
  const int32_t columns = map->GetTileColumns();
  ResultCode code = scratch_->Rewind();
  uint8_t element[kUndoPaintElementBytes];
  // Copies rather than swaps: the scratch file and the block bytes stay as they are, so the same
  // blocks can be put back again later in the stroke and are still there for the commit.
  for (int64_t at = 0; code == kResultSuccess && at + kUndoPaintElementBytes <= staged_;
       at += kUndoPaintElementBytes) {
    code = ReadExact(*scratch_, element, kUndoPaintElementBytes);
    if (code != kResultSuccess) break;
    const Rect part = BlockIn(UndoLoad32(element), UndoLoad32(element + 4), bounds.right, bounds.bottom);
    // The element was read in full, so skipping it leaves the file at the next one.
    if (part.right <= part.left || part.bottom <= part.top) continue;
    const int32_t tileIndex = TileIndexOf(part.left, part.top, columns);
    CPaintCellMap::CPaintCellTile* tile = map->GetTile(tileIndex, 1);
    const uint8_t* in = element + 8;
    for (int32_t y = part.top; y < part.bottom; ++y) {
      for (int32_t x = part.left; x < part.right; ++x, in += kCellBytes) {
        if (tile == nullptr) {
          // An empty cell needs no tile. The tile is made at the first cell with content, and a
          // block of empty cells over a missing tile changes nothing.
          if (IsEmptyCell(in)) continue;
          tile = map->GetTileLocked(tileIndex, 0);
          if (tile == nullptr) return kResultOutOfMemory;
        }
        CPaintCell* cells = tile->GetCells();
        if (cells == nullptr) return kResultOutOfMemory;
        std::memcpy(&cells[(y & kTileMask) * kTileSize + (x & kTileMask)], in, kCellBytes);
      }
    }
  }
  const ResultCode back = scratch_->Seek(staged_);
  return code != kResultSuccess ? code : back;
}

// ---- the restoring swaps ----

ResultCode CKDWUndoManager::SwapBlockCells(Rect* out, CPaintCellNav* nav, uint8_t* element) {
  // Exchanges the block's cells with those in the buffer, so that afterwards the element holds
  // what the canvas had. The caller writes the buffer back to the record, which turns an undo
  // record into its redo and back; applying it twice gives the first state again.
  CPaintCellMap* map = nav->GetMap();
  const Rect bounds = nav->GetRect();
  // The navigator covers the whole map; the stored rows have the width of
  // the block clipped to it.
  const Rect part = BlockIn(UndoLoad32(element), UndoLoad32(element + 4), bounds.right, bounds.bottom);
  // The position comes from the file and may be negative or past the edge. Such an element is
  // passed over with an empty rectangle and success, so the others are still applied.
  if (part.right <= part.left || part.bottom <= part.top || part.left < 0 || part.top < 0) {
    *out = Rect{};
    return kResultSuccess;
  }
  *out = part;
  const int32_t tileIndex = TileIndexOf(part.left, part.top, map->GetTileColumns());
  // The array has one byte per tile and is sized by RestorePaintBlocks, which must have run that
  // step before this method is called.
  if (tileIndex < 0 || tileIndex >= touchedTiles_.size) {
    *out = Rect{};
    return kResultSuccess;
  }
  touchedTiles_.data[tileIndex] = 1;
  const int32_t storedWidth = part.right - part.left;
  CPaintCellMap::CPaintCellTile* tile = map->GetTile(tileIndex, 1);
  if (tile == nullptr) {
    // The whole block is tested before any cell moves, because a swap needs a tile to write to as
    // soon as one stored cell has content.
    bool anyPaint = false;
    for (int32_t y = part.top; y < part.bottom && !anyPaint; ++y) {
      const uint8_t* in = element + 8 + ((y - part.top) * storedWidth) * kCellBytes;
      for (int32_t x = part.left; x < part.right; ++x, in += kCellBytes) {
        if (!IsEmptyCell(in)) {
          anyPaint = true;
          break;
        }
      }
    }
    // Empty cells over an area that never had a tile leave both as they are.
    if (!anyPaint) return kResultSuccess;
    tile = map->GetTileLocked(tileIndex, 0);
    if (tile == nullptr) return kResultOutOfMemory;
  }
  CPaintCell* cells = tile->GetCells();
  if (cells == nullptr) return kResultOutOfMemory;
  for (int32_t y = part.top; y < part.bottom; ++y) {
    uint8_t* in = element + 8 + ((y - part.top) * storedWidth) * kCellBytes;
    CPaintCell* row = cells + (y & kTileMask) * kTileSize;
    for (int32_t x = part.left; x < part.right; ++x, in += kCellBytes) {
      uint8_t held[kCellBytes];
      std::memcpy(held, &row[x & kTileMask], kCellBytes);
      std::memcpy(&row[x & kTileMask], in, kCellBytes);
      std::memcpy(in, held, kCellBytes);
    }
  }
  return kResultSuccess;
}

ResultCode CKDWUndoManager::RestorePaintBlocks(CRegion* region, CPaintCellNav* nav, int32_t undo) {
  region->Clear();
  CPaintCellMap* map = nav->GetMap();
  if (!touchedTiles_.SetSize(map->GetTileCount(), 1)) return kResultOutOfMemory;
  const int32_t count = header_.size;
  vCProgress* progress = nullptr;
  if (count > kProgressBlocks) progress = new vCProgress(count / 500 + 1, vCString(), vCProgress::kModeProgress);
  ResultCode code = kResultSuccess;
  // The order of the elements does not matter for undo or redo: the block map let each block be
  // staged once, so no two elements share a cell.
  for (int32_t i = 0; i < count; ++i) {
    const int64_t at = chain_.GetPosition();
    code = ReadExact(chain_, element_, kUndoPaintElementBytes);
    if (code != kResultSuccess) break;
    Rect changed;
    code = SwapBlockCells(&changed, nav, element_);
    if (code != kResultSuccess) break;
    // The block's position stays and only the cells are replaced. An element at 16 is read up to
    // 2,072; the seek goes to 24, and writing 2,048 bytes ends at 2,072 again, at the next
    // element.
    code = chain_.Seek(at + 8);
    if (code == kResultSuccess) code = chain_.WriteRaw(element_ + 8, kUndoPaintElementBytes - 8);
    if (code != kResultSuccess) break;
    if (changed.right > changed.left && changed.bottom > changed.top) region->AppendRect(changed);
    if (progress != nullptr && i % 1000 == 0) progress->Advance(1);
  }
  delete progress;
  // After a redo the record belongs to the past again, so the position moves over its trailer. An
  // undo leaves recordPos_ alone here.
  if (code == kResultSuccess && undo == 0) recordPos_ = chain_.GetPosition() + kUndoHeaderBytes;
  staged_ = 0;
  nav->ReleaseLocks();
  // Tiles are released after all blocks, since several blocks share one tile and a later one may
  // still fill it. Only tiles marked by the swap are tested. This also runs after a failure, once
  // the navigator has let go of its locks.
  for (int32_t t = 0; t < touchedTiles_.size; ++t) {
    if (touchedTiles_.data[t] != 0) map->ReleaseTileIfEmpty(static_cast<uint32_t>(t));
  }
  return code;
}

ResultCode CKDWUndoManager::RestoreMaskBlocks(int32_t undo) {
  if (canvas_ == nullptr || canvas_->selectionMask == nullptr) return kResultOutOfMemory;
  ResultCode code = kResultSuccess;
  {
    // The navigator lives in this block so that it is gone before the selection flag changes and
    // the view is rendered from the mask.
    CImNav16 nav(canvas_->selectionMask);
    if (nav.IsValid() == 0) return kResultOutOfMemory;
    uint8_t element[kUndoMaskElementBytes];
    for (int32_t i = 0; i < header_.size; ++i) {
      const int64_t at = chain_.GetPosition();
      code = ReadExact(chain_, element, kUndoMaskElementBytes);
      if (code != kResultSuccess) break;
      const Rect part = BlockIn(UndoLoad32(element), UndoLoad32(element + 4), nav.GetWidth(), nav.GetHeight());
      // Negative positions are passed over here; a block past the edge simply gives loops that do
      // not run.
      if (part.left >= 0 && part.top >= 0) {
        uint8_t* in = element + 8;
        for (int32_t y = part.top; y < part.bottom; ++y) {
          uint16_t* values = nav.GetRow(y);
          for (int32_t x = part.left; x < part.right; ++x, ++in) {
            // Exchanges the high bytes and keeps the mask's low byte. A mask value of 0xFF80 with
            // 0x00 stored becomes 0x0080, and the element then holds 0xFF for the next step.
            const uint8_t held = static_cast<uint8_t>(values[x] >> 8);
            values[x] = static_cast<uint16_t>((*in << 8) | (values[x] & 0xFF));
            *in = held;
          }
        }
      }
      // Done for skipped blocks too: besides storing the swapped values, it leaves the file at the
      // next element.
      code = chain_.Seek(at + 8);
      if (code == kResultSuccess) code = chain_.WriteRaw(element + 8, kUndoMaskElementBytes - 8);
      if (code != kResultSuccess) break;
    }
  }
  if (code == kResultSuccess && undo == 0) recordPos_ = chain_.GetPosition() + kUndoHeaderBytes;
  staged_ = 0;
  // Undo takes the flag stored when the snapshot began, redo the one stored at its commit. It must
  // be set before the branch below, which reads hasSelection.
  canvas_->SetSelectionFlag(undo != 0 ? header_.first : header_.second);
  CCanvasViewHost* host = GetCanvasViewHost();
  CSelectionBackdrop* backdrop = host != nullptr ? host->GetSelectionBackdrop() : nullptr;
  if (canvas_->hasSelection != 0) {
    GetCanvasSelectionServices()->RenderSelectionMaskToView(canvas_, backdrop);
  } else {
    if (backdrop != nullptr) {
      // With no selection left, the outline kept for the view is emptied and marked invalid before
      // the refresh.
      backdrop->outlineRect = Rect{};
      backdrop->outlineValid = 0;
    }
    canvas_->RefreshView();
  }
  return code;
}

// Replays the sticker elements on the layer named by the header and collects the areas they
// touched. Rendering follows once at the end for the whole region, not after each sticker.
ResultCode CKDWUndoManager::ApplyStickerElements(int32_t undo) {
  if (canvas_ == nullptr) return kResultBadParameter;
  CLayerManager& layers = canvas_->layerManager;
  const int32_t index = header_.first;
  CLayerBase* layer = layers.GetLayer(index);
  if (layer == nullptr) return kResultBadParameter;
  bool replaced = false;
  // The elements need a sticker layer that was not added automatically. Any other layer at the
  // index is replaced by a new sticker layer in the same place.
  if (layer->layerType != kLayerTypeSticker || layer->autoAdded != 0) {
    const int32_t current = layers.GetCurrentIndex();
    layers.DeleteLayer(index);
    const ResultCode added = layers.AddLayer(0, 0, kLayerTypeSticker, index, 0);
    // Deleting and adding can move the current layer, so the earlier index is set again, also when
    // adding failed.
    layers.SetCurrentLayer(current);
    if (added != kResultSuccess) return added;
    layer = layers.GetLayer(index);
    replaced = true;
  }
  auto* stickers = dynamic_cast<CStickerUndoOperations*>(layer);
  if (stickers == nullptr) return kResultBadParameter;
  const int32_t length = header_.type == kUndoStickerMoved ? kUndoStickerMoveElementBytes : kUndoStickerElementBytes;
  const int32_t count = header_.size;
  const int64_t first = chain_.GetPosition();
  canvas_->ResetDirtySpans();
  vCString title;
  GetResourceString(title, kStringStickerUndoTitle, 0);
  vCProgress progress(std::max(1, 2 * count), title, vCProgress::kModeProgress);
  CRegion region;
  ResultCode code = kResultSuccess;
  uint8_t element[kUndoStickerMoveElementBytes];
  for (int32_t k = 0; k < count && code == kResultSuccess; ++k) {
    // Undo runs from the last element to the first, because every index was valid at the moment it
    // was recorded. If stickers were added at 3 and then at 4, undo removes 4 and then 3.
    const int32_t i = undo != 0 ? count - 1 - k : k;
    const int64_t at = first + static_cast<int64_t>(i) * length;
    code = chain_.Seek(at);
    if (code == kResultSuccess) code = ReadExact(chain_, element, length);
    if (code != kResultSuccess) break;
    const int32_t stored = UndoLoad32(element);
    uint8_t* placement = element + 4;
    // Read again for each element, since the one before may have inserted or removed a sticker.
    const int32_t stickerCount = stickers->GetUndoStickerCount();
    Rect covered;
    bool changed = false;
    bool writeBack = false;
    // Redoing an addition and undoing an erasure insert; the two other combinations remove. The
    // value is not used for changes and moves.
    const bool insert = (header_.type == kUndoStickersAdded) == (undo == 0);
    switch (header_.type) {
      case kUndoStickersAdded:
      case kUndoStickersErased:
        if (insert) {
          // An insert may go right after the last sticker, so the count itself is allowed here; a
          // removal needs an index below it.
          if (stored >= 0 && stored <= stickerCount) {
            changed = stickers->InsertStickerAt(stored, placement, &covered) == kResultSuccess;
          }
        } else if (stored >= 0 && stored < stickerCount) {
          changed = stickers->RemoveStickerAt(stored, &covered) == kResultSuccess;
        }
        break;
      case kUndoStickersChanged:
        if (stored >= 0 && stored < stickerCount) {
          changed = stickers->ExchangeStickerPlacement(stored, placement, &covered) == kResultSuccess;
          writeBack = changed;
        }
        break;
      case kUndoStickerMoved: {
        // The sticker is looked up where it stands now. For a move from 2 to 5, redo exchanges the
        // placement at 2 and moves 2 to 5; undo exchanges it at 5 and moves 5 to 2. Both indices
        // must lie inside the list before anything is changed.
        const int32_t after = UndoLoad32(element + 4 + kUndoStickerPlacementBytes);
        const int32_t from = undo != 0 ? after : stored;
        const int32_t to = undo != 0 ? stored : after;
        if (from >= 0 && from < stickerCount && to >= 0 && to < stickerCount) {
          changed = stickers->ExchangeStickerPlacement(from, placement, &covered) == kResultSuccess;
          if (changed) stickers->StickerListMove(from, to);
          writeBack = changed;
        }
        break;
      }
      default: break;
    }
    if (writeBack) {
      // The exchange left the sticker's former placement in the buffer, and it goes back into the
      // record for the opposite step. The indices stay as written. Additions and erasures keep
      // their stored placement, which serves both directions.
      code = chain_.Seek(at + 4);
      if (code == kResultSuccess) code = chain_.WriteRaw(placement, kUndoStickerPlacementBytes);
    }
    if (changed && covered.right > covered.left && covered.bottom > covered.top) region.AddRect(covered);
    progress.Advance(1);
  }
  // The end is calculated because an undo finishes at the first element, and a write back leaves
  // the file inside an element. It lies past the trailer: three elements of length L from position
  // p end at p + 3L + 16.
  const int64_t end = first + static_cast<int64_t>(count) * length + kUndoHeaderBytes;
  if (code == kResultSuccess) code = chain_.Seek(end);
  if (code == kResultSuccess && undo == 0) recordPos_ = end;
  staged_ = 0;
  if (code != kResultSuccess) return code;
  vCProgress rendering(std::max(1, (region.GetCount() + stickers->GetUndoStickerCount()) * 2), title,
                       vCProgress::kModeProgress);
  rendering.Report(0.5f);
  code = stickers->RenderStickerRegion(region, &rendering);
  // The layer list is announced as changed only when a layer was replaced above; otherwise just
  // the stickers of an existing layer changed.
  if (replaced) SendToUIManagerFlagged(kMessageLayersChanged, this, 1, 0);
  return code;
}
