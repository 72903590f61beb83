#pragma once
// The sample buffer through which a filter plug-in sees a layer, and the
// request with which the plug-in host asks for (or hands back) one area of it.
// Both are filled by the host; the canvas model only reads the request and
// writes samples into the buffer's rectangle.
#include <cstdint>

#include "framework/core/geometry.h"

// What one sample of the buffer holds. 16-bit samples use the plug-in range
// 0..32768.
enum PlaneBufferMode : int32_t {
  kPlaneBufferGray8 = 0,
  kPlaneBufferGray16 = 1,
  kPlaneBufferRGB8 = 2,
  kPlaneBufferRGB16 = 3,
};

// Planes of a request: 0 red (or grey), 1 green, 2 blue, 3 alpha.
inline constexpr int32_t kPlaneRed = 0;
inline constexpr int32_t kPlaneAlpha = 3;

struct CPSFilterImageBuffer {
  uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  // Grey buffers: 1 (one plane) or 2 (grey and transparency interleaved);
  // colour buffers: the samples of one pixel.
  int32_t channels = 0;
  int32_t bytesPerChannel = 0;  // 1 or 2
  int32_t rowBytes = 0;         // rounded up to a multiple of 4 by the host
  int32_t mode = kPlaneBufferGray8;
  // The area to fill, in samples of the buffer: row y of it starts at
  // data + (rect.top + y) * rowBytes + bytesPerChannel * channels * rect.left.
  Rect rect;

  void GetBounds(Rect* out) const { *out = Rect{0, 0, width, height}; }
};

struct PlaneBufferRequest {
  int32_t layerIndex = 0;  // an index outside the layer list means the composite
  CPSFilterImageBuffer* buffer = nullptr;
  int32_t firstPlane = 0;  // grey buffers with one channel: 0 grey, else transparency
  int32_t lastPlane = 0;
  int32_t forceBilinear = 0;  // non-zero: scaled reads mix bilinearly even when shrinking
  Rect rect;                  // the layer area, in canvas cells
  int32_t maskFlag = 0;       // non-zero: the selection mask instead of pixels
  int32_t done = 0;           // set to 1 when another layer's cells served the request
};
