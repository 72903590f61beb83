#pragma once
// What the wet-paint tool benchmarks share: a 1024 x 1024 canvas whose left
// half holds wet paint and whose right half is bare, the 600-cell stroke
// across it, and the worker settings of a run.
#include <cstdint>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/dab_test_support.h"
#include "bench/bench_workers.h"
#include "framework/core/job_group.h"
#include "platform/work_pool.h"

namespace wet_canvas {

inline constexpr int32_t kCanvasSide = 1024;
inline constexpr float kFrom = 212.0f;
inline constexpr float kTo = 812.0f;

using bench_workers::UseWorkers;

// The program's start-up settings again.
inline void Restore() {
  UseWorkers(1);
  MultithreadingEnabled = 1;
  plat::SetWorkPoolThreadCount(0);
}

// Wet paint of the height on the left half, bare paper on the right.
inline void PaintLeftHalf(dab_test::Surface& surface, uint16_t height) {
  const Rect left{0, 0, kCanvasSide / 2, kCanvasSide};
  CPaintCellNav nav(surface.Map(), &left);
  CPaintCell cell{};
  cell.colour = 0xFFC04020u;
  cell.height = height;
  cell.SetFlag(1);
  nav.FillCells(&cell);
}

// From the wet half into the bare one, slightly downhill.
inline std::vector<StrokeSample> StrokeSamples() {
  return dab_test::Line(kFrom, kCanvasSide / 2.0f, kTo, kCanvasSide / 2.0f + 40.0f, 3.0f);
}

}  // namespace wet_canvas
