#pragma once
// The source pictures a sticker sheet is cut from, as the sticker importer
// and the sticker creator keep them: one picture per plane (planes 0 and 4
// 32-bit colour, the others 8-bit maps), cut along a grid of columns and
// rows into one sticker per cell, plane k of the pictures becoming plane k
// of every sticker. A sheet can be laid back out into full-size pictures to
// change its grid or planes and be cut again.
//
// A sheet without a grid has stickers at places of their own. Laid out, it
// keeps their rectangles: cut again while its grid has not been changed, it
// gives the same stickers at the same places (a 1 x 1 grid would melt them
// into one sticker). A change of the grid cuts along the grid.
//
// Sheets come from strangers: a sheet whose area would make pictures of
// more than kMaxSheetPlanePixels pixels is not laid out.
//
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"

class CImageBase;
class CStickerSheet;

// The largest area a laid-out plane picture may have.
inline constexpr int64_t kMaxSheetPlanePixels = 4096 * 4096;

class CStickerPlaneSet {
 public:
  // Grids of 1 .. most_cells columns and rows.
  explicit CStickerPlaneSet(int32_t most_cells);
  ~CStickerPlaneSet();
  CStickerPlaneSet(const CStickerPlaneSet&) = delete;
  CStickerPlaneSet& operator=(const CStickerPlaneSet&) = delete;

  // Null for an empty plane or an index outside 0..7.
  CImageBase* GetPlane(int32_t plane) const;
  // The plane's picture goes; a new empty one of the plane's depth takes
  // its place and is answered (null without memory or for a bad index).
  CImageBase* NewPlane(int32_t plane);
  void ClearPlane(int32_t plane);
  void FreePlanes();
  // The picture of the file into the plane: the open's error or 17 for a
  // file no codec reads (the plane as it was), else the decoding's result
  // (the plane empty after a failure).
  ResultCode LoadPlaneFile(int32_t plane, const vCFPath& file);
  // The first plane holding a picture in the order the rows are tried
  // (0, 4, 1, 5, 2, 6, 3, 7), or -1.
  int32_t FirstFilledPlane() const;

  Point GetGrid() const { return grid_; }
  int32_t GetMostCells() const { return most_cells_; }
  // The count held to 1 .. most cells.
  int32_t ClampCells(int32_t count) const;
  // The grid held to the bounds; a grid that differs from the one laid out
  // drops the places of a gridless sheet's stickers.
  void SetGrid(int32_t columns, int32_t rows);
  // Whether a gridless sheet's sticker places are kept for the next cut.
  bool KeepsStickerPlaces() const { return kept_.count > 0; }

  // Cuts the pictures into the sheet: along the kept places, else along the
  // grid, whose source (plane 0, else plane 4) must have pixels and be at
  // least two pixels a cell (2 otherwise, nothing made). The sheet's area
  // becomes the largest sticker times the grid (the laid-out area for kept
  // places) and its preview is built. The first failure ends it; the
  // stickers made so far stay.
  ResultCode SliceIntoSheet(CStickerSheet* sheet) const;
  // The cell (column, row) of the picture, in the picture's own proportions,
  // into plane k of sticker columns x row + column; an unset grid position
  // becomes the cell's centre. A cell of no pixels is passed over (0); 5
  // for a picture without pixels or without memory.
  ResultCode SliceCell(CStickerSheet* sheet, CImageBase* image, int32_t column, int32_t row, uint32_t plane) const;
  // The pictures anew from the sheet's stickers, each at its place on a
  // picture of the sheet's area (a later sticker over an earlier one), and
  // the sheet's grid held to the bounds (1 x 1 without one). 16 for an area
  // too large to lay out (nothing changed), 5 without memory.
  ResultCode LoadSheet(CStickerSheet* sheet);

 private:
  // A gridless sheet's sticker: its slot, rectangle in the laid-out area and
  // grid position.
  struct KeptPlace {
    int32_t index = 0;
    Rect rect;
    float x = 0.0f;
    float y = 0.0f;
  };
  ResultCode SliceKeptPlaces(CStickerSheet* sheet) const;
  // The part of the picture's rectangle into the plane of the sticker; 0
  // for an empty part.
  static ResultCode CutInto(CStickerSheet* sheet, CImageBase* image, const Rect& cell, int32_t sticker, uint32_t plane);

  int32_t most_cells_;
  Point grid_{1, 1};
  CImageBase* planes_[8] = {};
  vCArray<KeptPlace> kept_;
  Point kept_area_;
  Point kept_grid_;
};

// The sheet as a sheet file (header and record) written beside the target
// and moved onto its name once whole, so a failure leaves an old file as it
// was. 2 for a sheet without a sticker to write (nothing written), else the
// writing's result.
ResultCode WriteStickerSheetFile(CStickerSheet* sheet, const vCFPath& target);
