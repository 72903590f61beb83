#pragma once
// What a painting program built on libmypaint does to show a dab: the tiles
// the dab touched, converted from libmypaint's 15-bit premultiplied pixels to
// 8-bit straight ARGB in the window's image. The benchmarks that put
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

// The tiles of the rectangle into the window image (clipped to it).
inline void ShowTiles(MyPaintTiledSurface* tiled, const MyPaintRectangle& roi, const Reciprocals& reciprocals,
                      CImNav& out) {
  if (roi.width <= 0 || roi.height <= 0) return;
  constexpr int32_t kSide = MYPAINT_TILE_SIZE;
  const int32_t right = out.GetWidth() - 1;
  const int32_t bottom = out.GetHeight() - 1;
  for (int32_t ty = roi.y / kSide; ty <= (roi.y + roi.height - 1) / kSide; ++ty) {
    for (int32_t tx = roi.x / kSide; tx <= (roi.x + roi.width - 1) / kSide; ++tx) {
      MyPaintTileRequest request;
      mypaint_tile_request_init(&request, 0, tx, ty, TRUE);
      mypaint_tiled_surface_tile_request_start(tiled, &request);
      if (request.buffer != nullptr) {
        for (int32_t row = 0; row < kSide; ++row) {
          const int32_t wy = std::min(ty * kSide + row, bottom);
          CPixel* line = out.GetRow(wy);
          const uint16_t* cells = request.buffer + row * kSide * 4;
          for (int32_t col = 0; col < kSide; ++col) {
            const uint32_t a = std::min<uint32_t>(cells[4 * col + 3], 1u << 15);
            const int32_t wx = std::min(tx * kSide + col, right);
            line[wx] = a == 0 ? 0u
                              : (((a * 255 + (1u << 14)) >> 15) << 24 | reciprocals.To8(cells[4 * col], a) << 16 |
                                 reciprocals.To8(cells[4 * col + 1], a) << 8 | reciprocals.To8(cells[4 * col + 2], a));
          }
        }
      }
      mypaint_tiled_surface_tile_request_end(tiled, &request);
    }
  }
}

}  // namespace mypaint_window
