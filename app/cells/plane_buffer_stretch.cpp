// The scaled read of a navigator's cells into a filter plug-in's sample
// buffer: what a plug-in gets when it asks for a layer area at another size
// than the area's own (previews, proxies).
#include <algorithm>
#include <cstring>

#include "app/cells/paint_cell_nav.h"
#include "app/cells/plane_buffer.h"
#include "app/cells/plane_buffer_samples.h"
#include "framework/imaging/bilinear_mix.h"

namespace {

using namespace plane_samples;

// The smoothstep weight of a 16.16 position's fraction, 0..65535. The
// product stays below 2^32 over the whole range.
uint32_t SmoothWeight16(int64_t position) {
  // The mask also gives the fraction above the next lower cell for negative positions, so -0.25
  // yields 0xC000. Worked for a quarter, f = 0x4000: 0x1000 * 0x14000 * 2 >> 16 = 10240, which is
  // 40 once cut to 8 bits.
  const uint32_t f = static_cast<uint32_t>(position & 0xFFFF);
  return (((f * f) >> 16) * (0x18000u - f) * 2u) >> 16;
}

// An 8-bit ARGB colour with every channel stretched to 16 bits (x 257).
uint64_t Widen(CPixel colour) {
  // 257 maps 0xFF exactly to 0xFFFF and 0x80 to 0x8080, so full channels stay full.
  const auto channel = [colour](int32_t shift) -> uint64_t { return ((colour >> shift) & 0xFFu) * 257u; };
  return (channel(24) << 48) | (channel(16) << 32) | (channel(8) << 16) | channel(0);
}

}  // namespace

ResultCode CPaintCellNav::StretchToPlaneBuffer(const PlaneBufferRequest& request) {
  if (valid_ == 0) return kResultInvalidObject;
  const CPSFilterImageBuffer* buffer = request.buffer;
  if (buffer == nullptr) return kResultBadParameter;
  // The rectangle is still unchecked here, so its differences are taken in 64 bits where extreme
  // edges can't overflow.
  const int64_t dw64 = int64_t{buffer->rect.right} - buffer->rect.left;
  const int64_t dh64 = int64_t{buffer->rect.bottom} - buffer->rect.top;
  // Tested before CheckTarget, so an empty area succeeds even when the rest of the layout is bad.
  if (width_ <= 0 || height_ <= 0 || dw64 <= 0 || dh64 <= 0) return kResultSuccess;
  Target target{};
  const ResultCode check = CheckTarget(*buffer, request.firstPlane, request.lastPlane, &target);
  if (check != kResultSuccess) return check;
  // CheckTarget has bounded the rectangle by the buffer's 32-bit width and height, so the
  // narrowing loses nothing.
  const int32_t dw = static_cast<int32_t>(dw64);
  const int32_t dh = static_cast<int32_t>(dh64);
  const bool wide = buffer->bytesPerChannel == 2;
  const ResampleAxis ax(width_, dw);
  const ResampleAxis ay(height_, dh);

  // One shrinking axis is enough to choose block averaging for both.
  if (request.forceBilinear != 0 || (!ax.Shrinks() && !ay.Shrinks())) {
    for (int32_t i = 0; i < dh; ++i) {
      int32_t y0, y1;
      ay.Neighbours(i, &y0, &y1);
      const uint32_t wy = SmoothWeight16(ay.Position(i));
      uint8_t* out = RowOf(target, i);
      // The step covers all channels of a pixel; those beyond the requested planes keep their old
      // bytes.
      for (int32_t j = 0; j < dw; ++j, out += target.pixelBytes) {
        int32_t x0, x1;
        ax.Neighbours(j, &x0, &x1);
        const uint32_t wx = SmoothWeight16(ax.Position(j));
        const CPixel c00 = ReadCell(x0, y0).colour;
        const CPixel c10 = ReadCell(x1, y0).colour;
        const CPixel c01 = ReadCell(x0, y1).colour;
        const CPixel c11 = ReadCell(x1, y1).colour;
        if (wide) {
          Store16(target, out, BilinearARGB64(Widen(c00), Widen(c10), Widen(c01), Widen(c11), wx, wy));
        } else {
          Store8(target, out, BilinearARGB(c00, c10, c01, c11, wx >> 8, wy >> 8));
        }
      }
    }
    return kResultSuccess;
  }

  for (int32_t i = 0; i < dh; ++i) {
    const int32_t y0 = ay.BlockFirst(i);
    const int32_t y1 = std::min(ay.BlockEnd(i), height_);
    uint8_t* out = RowOf(target, i);
    for (int32_t j = 0; j < dw; ++j, out += target.pixelBytes) {
      const int32_t x0 = ax.BlockFirst(j);
      const int32_t x1 = std::min(ax.BlockEnd(j), width_);
      // Colours are summed weighted by alpha. 64 bits are needed: at up to 255 * 255 a cell, 32
      // bits would overflow after some 66000 cells.
      uint64_t alpha = 0, red = 0, green = 0, blue = 0;
      for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
          const CPixel c = ReadCell(x, y).colour;
          const uint32_t a = c >> 24;
          alpha += a;
          red += a * ((c >> 16) & 0xFFu);
          green += a * ((c >> 8) & 0xFFu);
          blue += a * (c & 0xFFu);
        }
      }
      // Transparent cells count too, so they thin the average alpha but leave the colours alone.
      const uint64_t n = static_cast<uint64_t>(std::max(0, x1 - x0)) * static_cast<uint64_t>(std::max(0, y1 - y0));
      if (wide) {
        uint64_t colour = 0;
        if (alpha != 0 && n != 0) {
          // Multiplying before dividing keeps the fraction: 510 * 257 / 4 is 32767, while 510 / 4
          // * 257 would be 32639.
          colour = ((alpha * 257 / n) << 48) | ((red * 257 / alpha) << 32) | ((green * 257 / alpha) << 16) |
                   (blue * 257 / alpha);
        }
        Store16(target, out, colour);
      } else {
        CPixel colour = 0;
        if (alpha != 0 && n != 0) {
          colour = static_cast<CPixel>(((alpha / n) << 24) | ((red / alpha) << 16) | ((green / alpha) << 8) |
                                       (blue / alpha));
        }
        Store8(target, out, colour);
      }
    }
  }
  return kResultSuccess;
}
