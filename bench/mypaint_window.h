#pragma once
// What a painting program built on libmypaint does to show a dab: the pixels
// the dab changed, converted from libmypaint's 15-bit premultiplied pixels in
// its tiles to 8-bit straight ARGB in the window's image. The benchmarks that put
// libmypaint beside the canvas's pen-to-pixel path use it.
extern "C" {
#include <libmypaint/mypaint-tiled-surface.h>
}

#include <algorithm>
#include <cstdint>
#include <memory>

#include "framework/imaging/pixel_navigator.h"

namespace mypaint_window {

// 15-bit premultiplied to 8-bit straight, rounded: a channel times the
// alpha's reciprocal (255 / alpha in 16.16 fixed point, from a table made once
// for every alpha of the 15-bit range), so that a pixel costs no division.
class Reciprocals {
 public:
  Reciprocals() : table_(new uint32_t[(1u << 15) + 1]) {
    table_[0] = 0;
    for (uint32_t a = 1; a <= 1u << 15; ++a) table_[a] = static_cast<uint32_t>(((255ull << 16) + a / 2) / a);
  }
  uint32_t To8(uint32_t value, uint32_t alpha) const {
    return static_cast<uint32_t>(
        std::min<uint64_t>((uint64_t{value} * table_[alpha] + (1u << 15)) >> 16, 255));
  }

 private:
  std::unique_ptr<uint32_t[]> table_;
};

// The pixels of the rectangle (clipped to the window image) from the tiles
// that hold them: only the changed rectangle, as the canvas's side draws only
// what a dab invalidated.
inline void ShowTiles(MyPaintTiledSurface* tiled, const MyPaintRectangle& roi, const Reciprocals& reciprocals,
                      CImNav& out) {
  const int32_t left = std::max(roi.x, 0);
  const int32_t top = std::max(roi.y, 0);
  const int32_t right = std::min(roi.x + roi.width, out.GetWidth());
  const int32_t bottom = std::min(roi.y + roi.height, out.GetHeight());
  if (right <= left || bottom <= top) return;
  constexpr int32_t kSide = MYPAINT_TILE_SIZE;
  for (int32_t ty = top / kSide; ty <= (bottom - 1) / kSide; ++ty) {
    for (int32_t tx = left / kSide; tx <= (right - 1) / kSide; ++tx) {
      MyPaintTileRequest request;
      mypaint_tile_request_init(&request, 0, tx, ty, TRUE);
      mypaint_tiled_surface_tile_request_start(tiled, &request);
      if (request.buffer != nullptr) {
        const int32_t y0 = std::max(top, ty * kSide);
        const int32_t y1 = std::min(bottom, (ty + 1) * kSide);
        const int32_t x0 = std::max(left, tx * kSide);
        const int32_t x1 = std::min(right, (tx + 1) * kSide);
        for (int32_t wy = y0; wy < y1; ++wy) {
          CPixel* line = out.GetRow(wy);
          const uint16_t* cells = request.buffer + (wy - ty * kSide) * kSide * 4 - tx * kSide * 4;
          for (int32_t wx = x0; wx < x1; ++wx) {
            const uint32_t a = std::min<uint32_t>(cells[4 * wx + 3], 1u << 15);
            line[wx] = a == 0 ? 0u
                              : (((a * 255 + (1u << 14)) >> 15) << 24 | reciprocals.To8(cells[4 * wx], a) << 16 |
                                 reciprocals.To8(cells[4 * wx + 1], a) << 8 | reciprocals.To8(cells[4 * wx + 2], a));
          }
        }
      }
      mypaint_tiled_surface_tile_request_end(tiled, &request);
    }
  }
}

}  // namespace mypaint_window
