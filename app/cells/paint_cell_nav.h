#pragma once
// A row-by-row walk over a rectangle of a paint-cell map and its transit
// table. Users build one on the stack for one operation: positioning on a row
// finds the tile once, then each step hands out the next cell and crosses into
// the next tile only every 128 cells. A missing tile hands out null cells and
// is never created by the walk; writers that need a tile ask the map for it
// (GetTileLocked with noCreate 0) only when the value they write is not empty.
//
// A navigator is also the guard that keeps its map resident: the one that
// found the map paged out brings it in and sends it back out when it goes.
// Navigators over one map nest strictly (inner ones made after and destroyed
// before the outer one).
#include <cstdint>

#include "app/cells/cell_resampling.h"
#include "app/cells/paint_cell.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/tile_image.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/imaging/pixel_navigator.h"

struct PlaneBufferRequest;
struct TransformRecord;
class CImage16;

// A whole-canvas resize as the paint of a layer sees it.
struct CanvasResizeRecord {
  int32_t newWidth = 0;
  int32_t newHeight = 0;
  int32_t reserved[2] = {0, 0};
  int32_t stretch = 0;    // non-zero: scale the paint to the new size
  int32_t offsetX = 0;    // where the old top-left cell lands without stretching
  int32_t offsetY = 0;
  int32_t smoothing = 0;  // 1: linear weights when stretching, else smooth ones
};

class CPaintCellNav : public vCBaseObject {
 public:
  // The rectangle is the map's bounds when null, otherwise the given one
  // clipped to them; an inverted clip leaves a width or height of zero or
  // less and the walk visits nothing.
  explicit CPaintCellNav(CPaintCellMap* map, const Rect* rect = nullptr);
  virtual ~CPaintCellNav();
  // Runs the destructors; bit 0 of flags also frees the object's block.
  virtual void destroy(int32_t flags);
  // Unlocks the current tile and transit tile and clears both cursors.
  virtual void ReleaseLocks();

  CPaintCellNav(const CPaintCellNav&) = delete;
  CPaintCellNav& operator=(const CPaintCellNav&) = delete;

  // 0 when the map could not be made resident: such a walk must not be used.
  int32_t IsValid() const { return valid_; }
  void GetRect(Rect* out) const { *out = rect_; }
  const Rect& GetRect() const { return rect_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  CPaintCellMap* GetMap() const { return map_; }
  int32_t GetTransitFormat() const { return transitFormat_; }
  int32_t HasPagedIn() const { return pagedIn_; }

  // Positions the walk on row `row` of the rectangle at column `column`
  // (both relative to the rectangle). Rows and columns outside the map are
  // the caller's to avoid.
  void BeginRow(int32_t row, int32_t column = 0) {
    const int32_t y = rect_.top + row;
    const int32_t x = rect_.left + column;
    columns_ = TileColumns(map_->GetBounds().right);
    tileIndex_ = TileIndexOf(x, y, columns_);
    remaining_ = kTileMask - (x & kTileMask);
    rowOffset_ = (y & kTileMask) * kTileSize;
    Take(x & kTileMask);
  }
  // The cell under the walk, then one step on; null in a missing tile.
  CPaintCell* Next() {
    if (remaining_ < 0) {
      ++tileIndex_;
      remaining_ = kTileMask;
      Take(0);
    }
    --remaining_;
    CPaintCell* cell = cursor_;
    if (cursor_ != nullptr) ++cursor_;
    return cell;
  }

  // The walk a run at a time: RunLength crosses into the next tile when this
  // one's row is used up and says how many cells of the tile's row are left
  // under the walk (at most limit); RunPresent whether that tile is present.
  // NextRun hands out that many cells (null in a missing tile) and steps
  // past them; NextWritableRun does the same, making a missing tile first.
  int32_t RunLength(int32_t limit) {
    if (remaining_ < 0) {
      ++tileIndex_;
      remaining_ = kTileMask;
      Take(0);
    }
    return limit < remaining_ + 1 ? limit : remaining_ + 1;
  }
  bool RunPresent() const { return cursor_ != nullptr; }
  CPaintCell* NextRun(int32_t count) {
    remaining_ -= count;
    CPaintCell* cells = cursor_;
    if (cursor_ != nullptr) cursor_ += count;
    return cells;
  }
  CPaintCell* NextWritableRun(int32_t count);

  // The same walk over the transit table: values of 2 bytes (16-bit
  // coverage) or 4 bytes (32-bit colour) as the transit format says.
  void BeginTransitRow(int32_t row, int32_t column = 0) {
    const int32_t y = rect_.top + row;
    const int32_t x = rect_.left + column;
    columns_ = TileColumns(map_->GetBounds().right);
    transitIndex_ = TileIndexOf(x, y, columns_);
    transitRemaining_ = kTileMask - (x & kTileMask);
    transitRowOffset_ = (y & kTileMask) * kTileSize;
    TakeTransit(x & kTileMask);
  }
  void* NextTransit() {
    if (transitRemaining_ < 0) {
      ++transitIndex_;
      transitRemaining_ = kTileMask;
      TakeTransit(0);
    }
    --transitRemaining_;
    uint8_t* value = transitCursor_;
    if (transitCursor_ != nullptr) transitCursor_ += transitFormat_ != 0 ? 4 : 2;
    return value;
  }

  // Bulk operations over the rectangle. Positions are relative to it; cells
  // outside it and in missing tiles read as empty, and a missing tile is made
  // only for a value that is not empty (a tile that cannot be made drops its
  // cells). Copies from a zero-sized image or source answer 0 at once. A walk
  // that is not valid (its map could not be brought in) answers 8 and touches
  // nothing.

  // Writes one field of the cell under the walk and steps on (the caller
  // placed the walk with BeginRow).
  void WriteCellField(uint32_t value, CellFieldKind kind);
  // The cell under the walk for writing, then one step on. In a missing tile
  // the tile is made when `create` is set; null when it is not (or cannot be).
  CPaintCell* NextWritable(bool create);
  // Every cell a copy of the given one, or empty when null.
  void FillCells(const CPaintCell* cell = nullptr);
  // Alpha 255 everywhere; missing tiles are made and turn opaque black.
  void MakeOpaque();
  // Image pixels into the cells' colours (second word 0), top-left aligned,
  // over the smaller of the two sizes; and back, 0 where a tile is missing.
  ResultCode CopyFromImage(CImNav* image);
  ResultCode CopyToImage(CImNav* image);
  // The image repeated over the rectangle, centred one pixel early.
  ResultCode TileFromImage(CImNav* image);
  // All eight bytes of each source cell, top-left aligned.
  ResultCode CopyFromNav(CPaintCellNav* source);
  // Samplers at 16.16 positions (and fractional ones for SampleCellAt).
  CPixel SampleColour(int32_t x, int32_t y);
  // SampleColour with each of the four cells read on its own.
  CPixel SampleColourByCells(int32_t x, int32_t y);
  CPaintCell SampleCell(int32_t x, int32_t y);
  CPaintCell SampleCellAt(float x, float y);
  // The source rectangle scaled onto this one: box averages when shrinking
  // by 2 or more, else bilinear with linear or smooth weights.
  ResultCode StretchFromNav(CPaintCellNav* source, int32_t linear);
  // An image scaled onto the rectangle (edge columns mixed vertically only),
  // and the rectangle's colours scaled into an image.
  ResultCode StretchFromImage(CImNav* image);
  ResultCode StretchToImage(CImNav* image);
  // The rectangle's cells scaled into the buffer rectangle of a filter
  // plug-in's plane buffer, the request's planes only.
  ResultCode StretchToPlaneBuffer(const PlaneBufferRequest& request);

  // Every cell of this rectangle filled with the source's paint carried
  // through the record; a 16-bit mask in cell coordinates says how much paint
  // goes (0) or stays (255, high byte). 24 when a distortion cannot be made.
  // With takeSourceTiles the source map is not needed afterwards: a move by
  // whole cells over the whole map takes the source's tiles for its new ones
  // as soon as it has read them for the last time.
  ResultCode RenderTransformed(CPaintCellNav* source, const TransformRecord& record, CImage16* mask,
                               int32_t takeSourceTiles = 0);

 private:
  // Releases the current tile and locks the one at tileIndex_, cursor at
  // column `column` of the current row.
  void Take(int32_t column);
  void TakeTransit(int32_t column);
  // Cell (x, y) of the rectangle, empty outside it or in a missing tile.
  CPaintCell ReadCell(int32_t x, int32_t y);
  // Writes cell (x, y) of the map, making its tile only for a non-empty cell.
  void WriteMapCell(int32_t x, int32_t y, const CPaintCell& cell);

  Rect rect_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t remaining_ = 0;
  int32_t tileIndex_ = -1;
  int32_t rowOffset_ = 0;
  CPaintCellMap* map_;
  CPaintCellMap::CPaintCellTile* tile_ = nullptr;
  CPaintCell* cursor_ = nullptr;
  CTransitTile* transitTile_ = nullptr;
  uint8_t* transitCursor_ = nullptr;
  int32_t transitFormat_ = 0;
  int32_t pagedIn_ = 0;
  int32_t valid_ = 1;
  int32_t columns_ = 1;
  int32_t transitRemaining_ = 0;
  int32_t transitIndex_ = -1;
  int32_t transitRowOffset_ = 0;
};
