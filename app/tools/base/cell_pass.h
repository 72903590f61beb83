#pragma once
// A direct tool's way into the layer's cells during one band of a pass (the
// watercolour's passes, the smudge engine's): cells by canvas position with
// their tile looked up again only when the position leaves it, missing tiles
// made through the map's lock for writing and never for reading, the
// protection under a selection with the backup copy of a tile before its
// first change, the paint lock, and the dirty spans of the rows changed.
//
// One object per band, made and ended on the thread that runs the band; what
// it shares with the other bands (tile creation, backup copies, the canvas's
// dirty state) goes through the map's lock and the tool's lock. The rows of
// different bands must be disjoint.
//
// Protection: a writing pass leaves a cell whose protection weight is 255
// (dab_rendering.h) alone and, for a weight between, copies the cell's tile
// into the backup map first; a reading pass takes a cell whose protection
// value is 0xFF00 or more, or whose low byte is 0xFF, as not there.
//
// Paint lock: a written cell keeps its old alpha and takes the paper colour
// in what the paint took away (KeepAlphaColour); its height is as written.
#include <climits>
#include <cstdint>

#include "app/canvas/canvas_stroke_services.h"
#include "app/cells/paint_cell.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/dab_rendering.h"
#include "framework/imaging/pixel.h"

class CToolBase;

// The canvas's rectangle {0, 0, width, height}, or without a canvas the
// layer map's bounds (empty without either).
Rect CanvasBoundsOf(const CToolBase* tool, const CanvasOpRecord* target);

class CLayerCellPass {
 public:
  CLayerCellPass(CToolBase* tool, const CanvasOpRecord* target);
  // Hands the last marks over (Finish).
  ~CLayerCellPass();
  CLayerCellPass(const CLayerCellPass&) = delete;
  CLayerCellPass& operator=(const CLayerCellPass&) = delete;

  // 0 without a paint map, or when its tiles could not be brought in: then
  // nothing may be read or written.
  int32_t IsValid() const { return valid_; }
  CPaintCellMap* GetMap() const { return map_; }
  // The paintable area: the map's width and height.
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t Contains(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ ? 1 : 0;
  }

  // The cell at (x, y) to read; null off the map or in a missing tile.
  CPaintCell* Find(int32_t x, int32_t y);
  // The cell to write; a missing tile is made (null off the map, or when the
  // tile cannot be made).
  CPaintCell* Make(int32_t x, int32_t y);

  // Whether a protection mask applies at all (only with a backup map).
  int32_t IsProtected() const { return protection_ != nullptr ? 1 : 0; }
  // The protection weight at the cell, 0 without protection.
  uint32_t ProtectionAt(int32_t x, int32_t y) const;
  // A writing pass's test: 1 when the cell must be left alone (weight 255);
  // for a weight between 0 and 255 the cell's tile is first copied into the
  // backup map (once per tile). Call before changing the cell.
  int32_t KeepsOut(int32_t x, int32_t y);
  // A reading pass's test: 1 when the cell counts as not there.
  int32_t HidesFromReading(int32_t x, int32_t y) const;

  // After the cell at (x, y) was written: the paint lock against its old
  // colour, then a change of either word marks the column on its row.
  // Answers 1 when the cell changed.
  int32_t Wrote(CPaintCell* cell, const CPaintCell& old, int32_t x, int32_t y);
  // Marks the column changed on its row without a look at the cell.
  void MarkChanged(int32_t x, int32_t y);
  // Hands the marks over to the canvas, widening the dirty rows; again
  // later only what was marked since.
  void Finish();

  int32_t HasPaintLock() const { return paintLock_; }
  CPixel GetPaper() const { return paper_; }

 private:
  CPaintCellMap::CPaintCellTile* TileAt(int32_t x, int32_t y, int32_t create);
  void FlushRow();

  CToolBase* tool_;
  CPaintCellMap* map_ = nullptr;
  CPaintCellNav* resident_ = nullptr;  // keeps a paged-out map in while the band runs
  CPaintCellMap* backup_ = nullptr;
  const CImNav16* protection_ = nullptr;
  int32_t valid_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t columns_ = 1;
  int32_t paintLock_ = 0;
  CPixel paper_ = 0xFFFFFFFFu;
  // The tile of the last look-up, and whether it was made or backed up.
  int32_t tileIndex_ = -1;
  CPaintCellMap::CPaintCellTile* tile_ = nullptr;
  int32_t backedUpIndex_ = -1;
  CellDirtyMarks dirty_;
  int32_t rowY_ = INT_MIN;
  int32_t rowFirst_ = INT_MAX;
  int32_t rowLast_ = -1;
  int32_t changedFirst_ = INT_MAX;
  int32_t changedLast_ = INT_MIN;
};

// The transit entries of a map as coverage 0..65535, a cell at a time, with
// the tile looked up last kept: 16-bit entries hold the coverage, 32-bit
// ones a colour (the stroke's, given) with the coverage rounded into the
// alpha (at least 1, so that a covered cell stays covered). Only a write of
// a coverage above 0 makes a tile, through the map's lock. One thread each.
class TransitAccess {
 public:
  TransitAccess(CPaintCellMap* map, uint32_t colour)
      : map_(map),
        columns_(map->GetTileColumns()),
        bounds_(map->GetBounds()),
        wide_(map->GetTransitFormat() != 0),
        colour_(colour & 0xFFFFFFu) {}

  uint32_t CoverageAt(int32_t x, int32_t y) {
    const uint8_t* entries = Entries(x, y, 0);
    if (entries == nullptr) return 0;
    const int32_t at = (y & kTileMask) * kTileSize + (x & kTileMask);
    if (!wide_) return reinterpret_cast<const uint16_t*>(entries)[at];
    return (reinterpret_cast<const uint32_t*>(entries)[at] >> 24) * 257u;
  }
  int32_t IsTaken(int32_t x, int32_t y) {
    const uint8_t* entries = Entries(x, y, 0);
    if (entries == nullptr) return 0;
    const int32_t at = (y & kTileMask) * kTileSize + (x & kTileMask);
    if (!wide_) return reinterpret_cast<const uint16_t*>(entries)[at] != 0 ? 1 : 0;
    return reinterpret_cast<const uint32_t*>(entries)[at] != 0 ? 1 : 0;
  }
  // A coverage of 0 makes no tile; a tile that cannot be made drops it.
  void Write(int32_t x, int32_t y, uint32_t coverage) {
    uint8_t* entries = Entries(x, y, coverage != 0 ? 1 : 0);
    if (entries == nullptr) return;
    const int32_t at = (y & kTileMask) * kTileSize + (x & kTileMask);
    if (!wide_) {
      reinterpret_cast<uint16_t*>(entries)[at] = static_cast<uint16_t>(coverage);
      return;
    }
    uint32_t alpha = (coverage * 255u + 32767u) / 65535u;
    if (alpha == 0 && coverage != 0) alpha = 1;
    reinterpret_cast<uint32_t*>(entries)[at] = coverage != 0 ? (alpha << 24) | colour_ : 0;
  }

 private:
  // Off the map there is nothing: a layer can be narrower than its canvas,
  // and past its right edge the tile index would name the next tile row's.
  uint8_t* Entries(int32_t x, int32_t y, int32_t create) {
    if (x < 0 || y < 0 || x >= bounds_.right || y >= bounds_.bottom) return nullptr;
    const int32_t index = TileIndexOf(x, y, columns_);
    if (index != index_ || (entries_ == nullptr && create != 0)) {
      index_ = index;
      CTransitTile* tile = map_->GetTransitTileLocked(index, create != 0 ? 0 : 1);
      entries_ = tile != nullptr ? static_cast<uint8_t*>(tile->GetPixels()) : nullptr;
    }
    return entries_;
  }

  CPaintCellMap* map_;
  int32_t columns_;
  Rect bounds_;
  bool wide_;
  uint32_t colour_;
  int32_t index_ = -1;
  uint8_t* entries_ = nullptr;
};
