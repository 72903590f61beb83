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

namespace selection_rows {

// One row into the mask with the combine rule `rule` on selected amounts,
// sixteen cells (one undo block's width) at a time: the new values are made
// first, and only a run that changes is snapshotted and stored.
template <typename Coverage, typename Rule>
void CombineRow(uint16_t* row, int32_t width, int32_t y, const Coverage* coverage, CellSnapshots* snapshots,
                int32_t* masked, Rule rule) {
  uint32_t anyMasked = 0;
  for (int32_t start = 0; start < width; start += 16) {
    const int32_t n = width - start < 16 ? width - start : 16;
    uint16_t next[16];
    uint32_t changed = 0;
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t old = row[start + i];
      const uint32_t kept = static_cast<uint32_t>(
          255 - rule(static_cast<int32_t>((coverage[start + i] >> 8) & 0xFFu), 255 - static_cast<int32_t>(old >> 8)));
      const uint32_t value = ((kept & 0xFFu) << 8) | (old & 0xFFu);
      anyMasked |= kept & 0xFFu;
      changed |= value ^ old;
      next[i] = static_cast<uint16_t>(value);
    }
    if (changed == 0) continue;
    for (int32_t i = 0; i < n; ++i) {
      if (next[i] == row[start + i]) continue;
      snapshots->BeforeChange(start + i, y);
      break;
    }
    for (int32_t i = 0; i < n; ++i) row[start + i] = next[i];
  }
  if (anyMasked != 0) *masked = 1;
}

}  // namespace selection_rows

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
  using selection_rows::CombineRow;
  // The rule is chosen once a row, not once a cell.
  switch (tool.combine) {
    case kCombineReplace:
      return CombineRow(row, width, y, coverage, snapshots, masked, [](int32_t v, int32_t) { return v; });
    case kCombineAdd:
      return CombineRow(row, width, y, coverage, snapshots, masked,
                        [](int32_t v, int32_t e) { return CombineSelectionValues(kCombineAdd, v, e); });
    case kCombineSubtract:
      return CombineRow(row, width, y, coverage, snapshots, masked,
                        [](int32_t v, int32_t e) { return CombineSelectionValues(kCombineSubtract, v, e); });
    case kCombineDifference:
      return CombineRow(row, width, y, coverage, snapshots, masked,
                        [](int32_t v, int32_t e) { return CombineSelectionValues(kCombineDifference, v, e); });
    case kCombineIntersect:
      return CombineRow(row, width, y, coverage, snapshots, masked,
                        [](int32_t v, int32_t e) { return CombineSelectionValues(kCombineIntersect, v, e); });
    default:
      return CombineRow(row, width, y, coverage, snapshots, masked,
                        [&tool](int32_t v, int32_t e) { return tool.CombineMaskValue(v, e); });
  }
}
