// The scaled read of a navigator's cells into a filter plug-in's sample
// buffer: what a plug-in gets when it asks for a layer area at another size
// than the area's own (previews, proxies).
#include <algorithm>
#include <cstring>

#include "app/canvas/paint_cell_nav.h"
#include "app/canvas/plane_buffer.h"
#include "framework/imaging/bilinear_mix.h"

namespace {

// The smoothstep weight of a 16.16 position's fraction, 0..65535. The
// product stays below 2^32 over the whole range.
uint32_t SmoothWeight16(int64_t position) {
  // The mask also works for a negative position, where it gives the distance from the next lower
  // whole cell: -0x4000 becomes 0xC000.
  const uint32_t f = static_cast<uint32_t>(position & 0xFFFF);
  // This is f * f * (3 - 2f) in fixed point, with 0x18000 for 1.5 and the factor 2 taken outside.
  // A quarter, 0x4000, gives 0x1000 * 0x28000 >> 16 = 0x2800, and a half stays a half.
  return (((f * f) >> 16) * (0x18000u - f) * 2u) >> 16;
}

// An 8-bit ARGB colour with every channel stretched to 16 bits (x 257).
uint64_t Widen(CPixel colour) {
  // 257 maps 255 to exactly 65535 and 0x80 to 0x8080, so full and empty channels stay exact.
  const auto channel = [colour](int32_t shift) -> uint64_t { return ((colour >> shift) & 0xFFu) * 257u; };
  return (channel(24) << 48) | (channel(16) << 32) | (channel(8) << 16) | channel(0);
}

// 0..65535 into the plug-in range 0..32768.
uint16_t ToPlugIn16(uint64_t value) { return static_cast<uint16_t>(value * 32768u / 65535u); }

void Put16(uint8_t* at, uint64_t value) {
  const uint16_t sample = ToPlugIn16(value);
  // Copied bytewise because the plug-in's data pointer and stride need not be aligned for 16-bit
  // samples.
  std::memcpy(at, &sample, sizeof(sample));
}

// Channels of a colour by plane number: 0 red, 1 green, 2 blue, 3 alpha.
void Planes8(CPixel colour, uint32_t out[4]) {
  out[0] = (colour >> 16) & 0xFFu;
  out[1] = (colour >> 8) & 0xFFu;
  out[2] = colour & 0xFFu;
  out[3] = colour >> 24;
}
void Planes16(uint64_t colour, uint64_t out[4]) {
  out[0] = (colour >> 32) & 0xFFFFu;
  out[1] = (colour >> 16) & 0xFFFFu;
  out[2] = colour & 0xFFFFu;
  out[3] = colour >> 48;
}

// A checked buffer with the planes wanted from it. It only points at the plug-in's buffer, so it
// must not outlive the request.
struct Target {
  const CPSFilterImageBuffer* buffer;
  int32_t first;
  int32_t last;
  int32_t pixelBytes;
};

// Writes one pixel. Gray is the plain mean of the three colours, so 30, 60, 90 gives 60; a single
// gray channel holds that mean if the first plane is red and alpha otherwise. In the RGB modes the
// planes are packed from first to last, and channels beyond them are left untouched.
void Store8(const Target& target, uint8_t* out, CPixel colour) {
  uint32_t planes[4];
  Planes8(colour, planes);
  if (target.buffer->mode == kPlaneBufferGray8) {
    const uint32_t gray = (planes[0] + planes[1] + planes[2]) / 3;
    if (target.buffer->channels == 2) {
      out[0] = static_cast<uint8_t>(gray);
      out[1] = static_cast<uint8_t>(planes[3]);
    } else {
      out[0] = static_cast<uint8_t>(target.first == kPlaneRed ? gray : planes[3]);
    }
    return;
  }
  for (int32_t plane = target.first; plane <= target.last; ++plane) {
    *out++ = static_cast<uint8_t>(planes[3] == 0 ? 0 : planes[plane]);
  }
}

void Store16(const Target& target, uint8_t* out, uint64_t colour) {
  uint64_t planes[4];
  Planes16(colour, planes);
  if (target.buffer->mode == kPlaneBufferGray16) {
    const uint64_t gray = (planes[0] + planes[1] + planes[2]) / 3;
    if (target.buffer->channels == 2) {
      Put16(out, gray);
      Put16(out + 2, planes[3]);
    } else {
      Put16(out, target.first == kPlaneRed ? gray : planes[3]);
    }
    return;
  }
  for (int32_t plane = target.first; plane <= target.last; ++plane, out += 2) {
    // A fully transparent colour is written as zero in each plane, so the colour hidden under zero
    // alpha does not reach the plug-in.
    Put16(out, planes[3] == 0 ? 0 : planes[plane]);
  }
}

// The buffer comes from a plug-in: its layout is checked before any sample is
// written so that a wrong rectangle, stride or plane range can never write
// past the buffer's memory.
ResultCode CheckTarget(const CPSFilterImageBuffer& buffer, int32_t first, int32_t last, Target* target) {
  if (buffer.mode < kPlaneBufferGray8 || buffer.mode > kPlaneBufferRGB16) return kResultBadParameter;
  // The odd modes are the 16-bit ones, so the numbering of the mode constants matters here.
  const int32_t bytes = (buffer.mode & 1) != 0 ? 2 : 1;
  if (buffer.bytesPerChannel != bytes || buffer.data == nullptr) return kResultBadParameter;
  const bool gray = buffer.mode == kPlaneBufferGray8 || buffer.mode == kPlaneBufferGray16;
  if (gray) {
    if (buffer.channels != 1 && buffer.channels != 2) return kResultBadParameter;
  } else if (first < kPlaneRed || last > kPlaneAlpha || last < first || buffer.channels < last - first + 1) {
    return kResultBadParameter;
  }
  if (buffer.width < 0 || buffer.height < 0) return kResultBadParameter;
  // Widened to 64 bits so that a large width or channel count cannot wrap round and pass the
  // stride test. As the product is never negative, a negative stride is refused too.
  const int64_t pixelBytes = int64_t{bytes} * buffer.channels;
  if (int64_t{buffer.rowBytes} < pixelBytes * buffer.width) return kResultBadParameter;
  const Rect& area = buffer.rect;
  // The area must lie inside the buffer, because RowOf adds its corner to the data pointer without
  // another test.
  if (area.left < 0 || area.top < 0 || area.right > buffer.width || area.bottom > buffer.height) {
    return kResultBadParameter;
  }
  *target = Target{&buffer, first, last, static_cast<int32_t>(pixelBytes)};
  return kResultSuccess;
}

uint8_t* RowOf(const Target& target, int32_t row) {
  const CPSFilterImageBuffer& buffer = *target.buffer;
  // Rows count from the top of the area. The casts come before the products so that large offsets
  // are not worked out in 32 bits.
  return buffer.data + static_cast<ptrdiff_t>(buffer.rect.top + row) * buffer.rowBytes +
         static_cast<ptrdiff_t>(buffer.rect.left) * target.pixelBytes;
}

}  // namespace

ResultCode CPaintCellNav::StretchToPlaneBuffer(const PlaneBufferRequest& request) {
  if (valid_ == 0) return kResultInvalidObject;
  const CPSFilterImageBuffer* buffer = request.buffer;
  if (buffer == nullptr) return kResultBadParameter;
  // The edges come from the plug-in and may lie further apart than 32 bits can hold, so they are
  // subtracted in 64.
  const int64_t dw64 = int64_t{buffer->rect.right} - buffer->rect.left;
  const int64_t dh64 = int64_t{buffer->rect.bottom} - buffer->rect.top;
  // An empty source or area succeeds with nothing written, before the layout is even looked at.
  if (width_ <= 0 || height_ <= 0 || dw64 <= 0 || dh64 <= 0) return kResultSuccess;
  Target target{};
  const ResultCode check = CheckTarget(*buffer, request.firstPlane, request.lastPlane, &target);
  if (check != kResultSuccess) return check;
  const int32_t dw = static_cast<int32_t>(dw64);
  const int32_t dh = static_cast<int32_t>(dh64);
  const bool wide = buffer->bytesPerChannel == 2;
  const ResampleAxis ax(width_, dw);
  const ResampleAxis ay(height_, dh);

  // If either axis shrinks, both are averaged over blocks, unless the request insists on bilinear.
  if (request.forceBilinear != 0 || (!ax.Shrinks() && !ay.Shrinks())) {
    for (int32_t i = 0; i < dh; ++i) {
      int32_t y0, y1;
      ay.Neighbours(i, &y0, &y1);
      const uint32_t wy = SmoothWeight16(ay.Position(i));
      uint8_t* out = RowOf(target, i);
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
          // The 8-bit mix takes weights of 0..255, so the low byte is dropped.
          Store8(target, out, BilinearARGB(c00, c10, c01, c11, wx >> 8, wy >> 8));
        }
      }
    }
    return kResultSuccess;
  }

  for (int32_t i = 0; i < dh; ++i) {
    const int32_t y0 = ay.BlockFirst(i);
    // The last block may reach past the source, so its end is cut off at the edge.
    const int32_t y1 = std::min(ay.BlockEnd(i), height_);
    uint8_t* out = RowOf(target, i);
    for (int32_t j = 0; j < dw; ++j, out += target.pixelBytes) {
      const int32_t x0 = ax.BlockFirst(j);
      const int32_t x1 = std::min(ax.BlockEnd(j), width_);
      uint64_t alpha = 0, red = 0, green = 0, blue = 0;
      for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
          const CPixel c = ReadCell(x, y).colour;
          const uint32_t a = c >> 24;
          alpha += a;
          // Colours are weighted by alpha so that transparent cells do not tint the result: an
          // opaque red cell beside a transparent green one gives pure red at alpha 255 / 2 = 127.
          red += a * ((c >> 16) & 0xFFu);
          green += a * ((c >> 8) & 0xFFu);
          blue += a * (c & 0xFFu);
        }
      }
      const uint64_t n = static_cast<uint64_t>(std::max(0, x1 - x0)) * static_cast<uint64_t>(std::max(0, y1 - y0));
      if (wide) {
        uint64_t colour = 0;
        // Alpha is the divisor for the colours, so a wholly transparent block stays zero.
        if (alpha != 0 && n != 0) {
          // Scaling by 257 before dividing keeps the fraction an 8-bit mean would lose. Each
          // weighted sum is at most 255 * alpha, so a channel never exceeds 65535 and cannot spill
          // into its neighbour.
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
