#pragma once
// What the selection's rasterisers, the wand and the brush share: the undo
// snapshots of the cells they change, and the writing of a row of coverage
// into a shape image or, combined, into the mask.
#include <cstdint>

#include "app/canvas/canvas.h"
#include "app/tools/selection/selection_tool.h"
#include "framework/core/array.h"
#include "framework/imaging/pixel_navigator.h"

// Gives the cells that are about to change to the canvas's undo snapshot.
// The undo manager keeps 16 x 16 blocks, so each block is asked for once per
// row of blocks; without room for the flags every cell is asked for. The
// locked form is for work items.
class CellSnapshots {
 public:
  CellSnapshots(CCanvas* canvas, int32_t locked, vCArray<uint8_t>* flags, int32_t width);
  void BeforeChange(int32_t x, int32_t y);

 private:
  CCanvas* canvas_;
  int32_t locked_;
  vCArray<uint8_t>* flags_;
  int32_t blockRow_ = -1;
};

// Row y of coverage (0..65535 a cell) into the target: stored as it is into a
// separate shape image; into the mask (direct) combined with each cell's
// selected amount by the tool's combine in force, keeping the low bytes. A
// cell left with a masked amount sets *masked.
template <typename Coverage>
void WriteCoverageRow(const CSelectionTool& tool, CImNav16* target, int32_t direct, int32_t y, const Coverage* coverage,
                      CellSnapshots* snapshots, int32_t* masked) {
  uint16_t* row = target->GetRow(y);
  const int32_t width = target->GetWidth();
  if (direct == 0) {
    for (int32_t x = 0; x < width; ++x) row[x] = static_cast<uint16_t>(coverage[x]);
    return;
  }
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t old = row[x];
    const int32_t kept = 255 - tool.CombineMaskValue(static_cast<int32_t>((coverage[x] >> 8) & 0xFFu),
                                                     255 - static_cast<int32_t>(old >> 8));
    const uint32_t value = (static_cast<uint32_t>(kept & 0xFF) << 8) | (old & 0xFFu);
    if ((value >> 8) != 0) *masked = 1;
    if (value != old) {
      snapshots->BeforeChange(x, y);
      row[x] = static_cast<uint16_t>(value);
    }
  }
}
