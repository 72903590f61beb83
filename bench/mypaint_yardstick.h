#pragma once
// libmypaint's tiled surface that the tool benchmarks paint their yardstick
// dabs on: made once, at the first benchmark's size, and kept for the run.
#include <benchmark/benchmark.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>

#include <cstdint>

namespace mypaint_yardstick {

inline MyPaintSurface* SharedSurface(int width, int height) {
  static MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(width, height);
  return mypaint_fixed_tiled_surface_interface(surface);
}

// Paints one dab an iteration of the benchmark, `dab(step)` with the dab's
// number, and ends the surface's atomic section every 256 dabs, as a
// stroke's events would, so that the surface's tile work is timed too: the
// count of dabs painted, for the benchmark's rate.
template <typename Dab>
int64_t PaintDabsWhileTimed(benchmark::State& state, MyPaintSurface* surface, Dab dab) {
  int64_t step = 0;
  mypaint_surface_begin_atomic(surface);
  for (auto _ : state) {
    dab(step);
    ++step;
    if (step % 256 == 0) {
      MyPaintRectangle changed;
      mypaint_surface_end_atomic(surface, &changed);
      benchmark::DoNotOptimize(changed);
      mypaint_surface_begin_atomic(surface);
    }
  }
  MyPaintRectangle changed;
  mypaint_surface_end_atomic(surface, &changed);
  return step;
}

}  // namespace mypaint_yardstick
