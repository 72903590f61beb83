#pragma once
// The sample layout of a filter plug-in's plane buffer, shared by the same-size
// exchange and the scaled read: where a row of the buffer's area starts, how a
// colour's planes are stored in 8 or 16 bits, and the check that makes sure a
// buffer handed in by a plug-in is never written outside its memory.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/cells/plane_buffer.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/pixel.h"

namespace plane_samples {

// 0..65535 into the plug-in range 0..32768.
inline uint16_t ToPlugIn16(uint64_t value) { return static_cast<uint16_t>(value * 32768u / 65535u); }

inline void Put16(uint8_t* at, uint64_t value) {
  const uint16_t sample = ToPlugIn16(value);
  std::memcpy(at, &sample, sizeof(sample));
}

// Channels of a colour by plane number: 0 red, 1 green, 2 blue, 3 alpha.
inline void Planes8(CPixel colour, uint32_t out[4]) {
  out[0] = (colour >> 16) & 0xFFu;
  out[1] = (colour >> 8) & 0xFFu;
  out[2] = colour & 0xFFu;
  out[3] = colour >> 24;
}
inline void Planes16(uint64_t colour, uint64_t out[4]) {
  out[0] = (colour >> 32) & 0xFFFFu;
  out[1] = (colour >> 16) & 0xFFFFu;
  out[2] = colour & 0xFFFFu;
  out[3] = colour >> 48;
}

struct Target {
  const CPSFilterImageBuffer* buffer;
  int32_t first;
  int32_t last;
  int32_t pixelBytes;
};

inline void Store8(const Target& target, uint8_t* out, CPixel colour) {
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

inline void Store16(const Target& target, uint8_t* out, uint64_t colour) {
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
    Put16(out, planes[3] == 0 ? 0 : planes[plane]);
  }
}

// The buffer comes from a plug-in: its layout is checked before any sample is
// written so that a wrong rectangle, stride or plane range can never write
// past the buffer's memory.
inline ResultCode CheckTarget(const CPSFilterImageBuffer& buffer, int32_t first, int32_t last, Target* target) {
  if (buffer.mode < kPlaneBufferGray8 || buffer.mode > kPlaneBufferRGB16) return kResultBadParameter;
  const int32_t bytes = (buffer.mode & 1) != 0 ? 2 : 1;
  if (buffer.bytesPerChannel != bytes || buffer.data == nullptr) return kResultBadParameter;
  const bool gray = buffer.mode == kPlaneBufferGray8 || buffer.mode == kPlaneBufferGray16;
  if (gray) {
    if (buffer.channels != 1 && buffer.channels != 2) return kResultBadParameter;
  } else if (first < kPlaneRed || last > kPlaneAlpha || last < first || buffer.channels < last - first + 1) {
    return kResultBadParameter;
  }
  if (buffer.width < 0 || buffer.height < 0) return kResultBadParameter;
  const int64_t pixelBytes = int64_t{bytes} * buffer.channels;
  if (int64_t{buffer.rowBytes} < pixelBytes * buffer.width) return kResultBadParameter;
  const Rect& area = buffer.rect;
  if (area.left < 0 || area.top < 0 || area.right > buffer.width || area.bottom > buffer.height) {
    return kResultBadParameter;
  }
  *target = Target{&buffer, first, last, static_cast<int32_t>(pixelBytes)};
  return kResultSuccess;
}

inline uint8_t* RowOf(const Target& target, int32_t row) {
  const CPSFilterImageBuffer& buffer = *target.buffer;
  return buffer.data + static_cast<ptrdiff_t>(buffer.rect.top + row) * buffer.rowBytes +
         static_cast<ptrdiff_t>(buffer.rect.left) * target.pixelBytes;
}

}  // namespace plane_samples
