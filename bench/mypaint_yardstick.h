#pragma once
// libmypaint's tiled surface that the tool benchmarks paint their yardstick
// dabs on: made once, at the first benchmark's size, and kept for the run.
#include <libmypaint/mypaint-fixed-tiled-surface.h>

namespace mypaint_yardstick {

inline MyPaintSurface* SharedSurface(int width, int height) {
  static MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(width, height);
  return mypaint_fixed_tiled_surface_interface(surface);
}

}  // namespace mypaint_yardstick
