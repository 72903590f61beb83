#pragma once
// What confines an adjustment to the selection: a copy of the layer's cells
// under the selection's bounds taken before anything changes, and the
// putting back of that copy wherever the selection does not reach (mixed
// where its mask is partial).
//
// The selection mask is 16 bits a pixel, canvas-sized; its high byte is 0
// inside the selection and 255 outside.
#include <cstdint>

#include "app/cells/paint_cell_map.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CImage16;

// The snapshot sized to the area (made when it is null) and the layer's
// cells inside the area copied into it, its cell (0, 0) the area's top-left
// corner. 5 when it cannot be made or a map made resident.
ResultCode TakeCellSnapshot(CPaintCellMap** snapshot, CPaintCellMap* cells, const Rect& area);

// For every cell of the rectangle whose mask byte m is above 0, the saved
// cell (from the snapshot at the cell's position less `origin`) is laid over
// the target cell with opacity m: 255 puts it back, less mixes; an empty
// saved cell counts as a clear one. A missing target tile is made only for a
// saved cell that is not empty. 5 when a map cannot be made resident or a
// tile made.
ResultCode RestoreUnselectedCells(CPaintCellMap* target, CPaintCellMap* snapshot, CImage16* mask, Rect rect,
                                  Point origin);
