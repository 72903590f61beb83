#pragma once
// The 8-bit interpolation shared by the byte samplers, the run-length row
// samplers and the scaled copies: a moves toward b by t / 256 (t 0 to 255),
// rounded, so a full step from 0 to 255 ends at 254. Channels of a 32-bit
// pixel are mixed one by one, without weighting by alpha.
#include <cstdint>

#include "framework/imaging/pixel.h"

// Written without branches, since neighbouring values of real pictures go up
// and down unpredictably: the step is rounded on its magnitude and then
// given the direction's sign.
inline int32_t Lerp8(int32_t a, int32_t b, int32_t t) {
  const int32_t d = b - a;
  const int32_t sign = d >> 31;  // 0 or -1
  const int32_t step = ((((d ^ sign) - sign) * t) + 127) >> 8;
  return a + ((step ^ sign) - sign);
}

// Horizontal first, then vertical.
inline int32_t Bilerp8(int32_t topLeft, int32_t topRight, int32_t bottomLeft, int32_t bottomRight, int32_t fx,
                       int32_t fy) {
  return Lerp8(Lerp8(topLeft, topRight, fx), Lerp8(bottomLeft, bottomRight, fx), fy);
}

inline CPixel LerpChannels(CPixel a, CPixel b, int32_t t) {
  CPixel out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int32_t ca = static_cast<int32_t>((a >> shift) & 0xFF);
    const int32_t cb = static_cast<int32_t>((b >> shift) & 0xFF);
    out |= static_cast<CPixel>(Lerp8(ca, cb, t)) << shift;
  }
  return out;
}

inline CPixel BilerpChannels(CPixel topLeft, CPixel topRight, CPixel bottomLeft, CPixel bottomRight, int32_t fx,
                             int32_t fy) {
  return LerpChannels(LerpChannels(topLeft, topRight, fx), LerpChannels(bottomLeft, bottomRight, fx), fy);
}

// The depth rules between 32-bit and byte pixels of the copies and tilings.
inline CPixel OpaqueGrey(uint32_t v) { return 0xFF000000u + v * 0x010101u; }
inline uint8_t GreyOf(CPixel p) { return static_cast<uint8_t>((PixelRed(p) + PixelGreen(p) + PixelBlue(p)) / 3); }
