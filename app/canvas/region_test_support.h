#pragma once
// What the region tests share: the row form they set, a small source of
// random words, and a row of heights to light.
#include <cstdint>
#include <vector>

#include "app/canvas/region_rows.h"
#include "framework/imaging/row_targets.h"

namespace region_test {

// Makes the rows use the target, and the best one again afterwards.
struct RowTargetSetting {
  ~RowTargetSetting() { SetRowTarget(BestRowTarget()); }
};

struct Random {
  uint32_t state = 12345;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state ^ (state >> 15);
  }
};

// The whole row of pixels to light over the paint's and the paper's heights
// of the rows above, of the row and below, on a canvas bent by kx across and
// by dyBend down.
inline region_rows::ReliefRow LightingRow(const std::vector<int32_t> (&paint)[3], const std::vector<int32_t>& paperUp,
                                          const std::vector<int32_t>& paperMid, const std::vector<int32_t>& paperDown,
                                          int32_t paperFlat, std::vector<ShineWord>& shine, std::vector<CPixel>& pixels,
                                          double kx, double dyBend) {
  region_rows::ReliefRow row;
  const auto width = static_cast<int32_t>(pixels.size());
  row.paintUp = paint[0].data();
  row.paintMid = paint[1].data();
  row.paintDown = paint[2].data();
  row.paperUp = paperUp.data();
  row.paperMid = paperMid.data();
  row.paperDown = paperDown.data();
  row.paperFlat = paperFlat;
  row.shine = shine.data();
  row.pixels = pixels.data();
  row.first = 0;
  row.last = width - 1;
  row.width = width;
  row.halfWidth = width / 2;
  row.kx = kx;
  row.dyBend = dyBend;
  return row;
}

}  // namespace region_test
