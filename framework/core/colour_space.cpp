/*
 * Converts float colours between RGB and CMYK, HLS, HSV, XYZ and Lab without keeping any state.
 * The Lab conversions go through XYZ: RGBToLab linearises the channels, applies a matrix and then
 * LabForward, while LabToRGB undoes these steps in reverse order and limits the result to 0..1.
 * Hue is a fraction of a full turn. Lab lightness runs from 0 to 1, and a and b are plain
 * differences without the customary factors 500 and 200. Inputs are passed by value, so a caller
 * may have its own input variables overwritten by the results.
 */
#include "framework/core/colour_space.h"

#include <cmath>

namespace {

// The constants are single-precision values; powers are taken in double
// precision on the float values and brought back to float.
constexpr float kOneSixth = 0.16666667f;
constexpr float kOneThird = 0.33333334f;
constexpr float kTwoThirds = 0.6666667f;

// The D65 white point relative to Y = 1, which is why XYZToLab divides x and z but leaves y as it
// is.
constexpr float kWhiteX = 0.95047f;
constexpr float kWhiteZ = 1.08883f;

float Power(float base, float exponent) {
  return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

// sRGB transfer curve, encoded to linear.
float ToLinear(float c) {
  if (c > 0.04045f) return Power((c + 0.055f) / 1.055f, 2.4f);
  return c / 12.92f;
}

// sRGB transfer curve, linear to encoded.
float FromLinear(float c) {
  // Colours outside the RGB range can give negative linear values. They take the straight part
  // below, so Power never sees a negative base.
  if (c > 0.0031308f) return 1.055f * Power(c, 0.41666666f) - 0.055f;
  return 12.92f * c;
}

float LimitUnit(float c) {
  if (c >= 1.0f) return 1.0f;
  if (c <= 0.0f) return 0.0f;
  return c;
}

float LabForward(float t) {
  // Cube root above the threshold, a straight line below it; the two meet at about 0.2069. At t =
  // 0 the line gives 0.13793103, which XYZToLab turns into lightness 0.
  if (t > 0.008856f) return Power(t, kOneThird);
  return 7.787f * t + 0.13793103f;
}

float LabInverse(float t) {
  // The threshold is the value LabForward reaches at 0.008856, so each branch undoes its
  // counterpart.
  if (t > 0.20689304f) return t * t * t;
  return (t - 0.13793103f) / 7.787f;
}

// One channel of an HLS colour; t is the hue moved by the channel's offset.
float HueChannel(float m1, float m2, float t) {
  // One turn of correction is enough for a hue in 0..1, because the offsets are at most a third: t
  // stays between -1/3 and 4/3.
  if (t >= 1.0f) t -= 1.0f;
  if (t < 0.0f) t += 1.0f;
  // Over one turn the channel climbs from m1 to m2 in the first sixth, holds m2 until one half,
  // falls back by two thirds and then rests at m1.
  if (t < kOneSixth) return m1 + (m2 - m1) * t * 6.0f;
  if (t < 0.5f) return m2;
  if (t < kTwoThirds) return m1 + (m2 - m1) * (kTwoThirds - t) * 6.0f;
  return m1;
}

}  // namespace

// The results are not limited: c = 0.8 with k = 0.5 gives a red of -0.3.
void CMYKToRGB(float c, float m, float y, float k, float* r, float* g, float* b) {
  *r = 1.0f - (c + k);
  *g = 1.0f - (m + k);
  *b = 1.0f - (y + k);
}

void RGBToHLS(float r, float g, float b, float* h, float* l, float* s) {
  const float max = std::fmax(r, std::fmax(g, b));
  const float min = std::fmin(r, std::fmin(g, b));
  *l = (max + min) * 0.5f;
  // A grey has no hue, and the divisions by d below would be divisions by zero.
  if (max == min) {
    *s = 0.0f;
    *h = 0.0f;
    return;
  }
  const float d = max - min;
  *s = *l < 0.5f ? d / (max + min) : d / (2.0f - max - min);
  float hue;
  // Hue is counted in sixths of a turn from the largest channel: red at 0, green at 2, blue at 4.
  // Cyan (0, 1, 1) takes the green branch and gives 2 + 1 = 3, half a turn.
  if (r == max) {
    hue = (g - b) / d;
  } else if (g != max) {
    hue = 4.0f + (r - g) / d;
  } else {
    hue = 2.0f + (b - r) / d;
  }
  hue *= kOneSixth;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 sixths, which becomes about
  // 0.917.
  if (hue < 0.0f) hue += 1.0f;
  *h = hue;
}

void HLSToRGB(float h, float l, float s, float* r, float* g, float* b) {
  if (s == 0.0f) {
    *r = *g = *b = l;
    return;
  }
  // m2 is the largest channel value and m1 the smallest, with l midway between them. For l = 0.5
  // and s = 1 they are 1 and 0.
  const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  const float m1 = 2.0f * l - m2;
  *r = HueChannel(m1, m2, h + kOneThird);
  *g = HueChannel(m1, m2, h);
  *b = HueChannel(m1, m2, h - kOneThird);
}

void HSVToRGB(float h, float s, float v, float* r, float* g, float* b) {
  if (s == 0.0f) {
    *r = *g = *b = v;
    return;
  }
  // Hue 1 is the same red as hue 0. Left at 6 it would fall into the last sector with f = 0, and
  // red would turn into magenta.
  const float h6 = h == 1.0f ? 0.0f : h * 6.0f;
  // The sector is the hue truncated toward zero. It is kept as a float so
  // that a hue far outside 0..1 (or not a number) cannot overflow an integer;
  // such hues fall into the last sector like any other out-of-range one.
  const float sector = std::trunc(h6);
  // f is the position inside the sector; p is the low channel, q the falling one and t the rising
  // one. For h = 0.25 and s = v = 1, h6 is 1.5, so sector 1 with f = 0.5 gives (0.5, 1, 0).
  const float f = h6 - sector;
  const float p = (1.0f - s) * v;
  const float q = (1.0f - f * s) * v;
  const float t = (1.0f - (1.0f - f) * s) * v;
  if (sector == 0.0f) {
    *r = v, *g = t, *b = p;
  } else if (sector == 1.0f) {
    *r = q, *g = v, *b = p;
  } else if (sector == 2.0f) {
    *r = p, *g = v, *b = t;
  } else if (sector == 3.0f) {
    *r = p, *g = q, *b = v;
  } else if (sector == 4.0f) {
    *r = t, *g = p, *b = v;
  } else {
    *r = v, *g = p, *b = q;
  }
}

XYZColour RGBToXYZ(float r, float g, float b) {
  r = ToLinear(r);
  g = ToLinear(g);
  b = ToLinear(b);
  // The rows sum to about 0.9505, 1 and 1.089, so RGB white lands on the white point and gets a
  // and b close to 0.
  return XYZColour{0.4124f * r + 0.3576f * g + 0.1805f * b,
                   0.2126f * r + 0.7152f * g + 0.0722f * b,
                   0.0193f * r + 0.1192f * g + 0.9505f * b};
}

// Limiting comes last and works on each channel separately, so a colour outside the RGB range does
// not survive a round trip.
void XYZToRGB(XYZColour xyz, float* r, float* g, float* b) {
  const float lr = 3.2406f * xyz.x - 1.5372f * xyz.y - 0.4986f * xyz.z;
  const float lg = -0.9689f * xyz.x + 1.8758f * xyz.y + 0.0415f * xyz.z;
  const float lb = 0.0557f * xyz.x - 0.2040f * xyz.y + 1.0570f * xyz.z;
  *r = LimitUnit(FromLinear(lr));
  *g = LimitUnit(FromLinear(lg));
  *b = LimitUnit(FromLinear(lb));
}

void XYZToLab(XYZColour xyz, float* lightness, float* a, float* b) {
  const float fx = LabForward(xyz.x / kWhiteX);
  const float fy = LabForward(xyz.y);
  const float fz = LabForward(xyz.z / kWhiteZ);
  *lightness = 1.16f * fy - 0.16f;
  *a = fx - fy;
  *b = fy - fz;
}

XYZColour LabToXYZ(float lightness, float a, float b) {
  // The y term comes first because a and b are stored as offsets from it.
  const float fy = (lightness + 0.16f) / 1.16f;
  const float fx = fy + a;
  const float fz = fy - b;
  return XYZColour{LabInverse(fx) * kWhiteX, LabInverse(fy), LabInverse(fz) * kWhiteZ};
}

void LabToRGB(float lightness, float a, float b, float* red, float* green, float* blue) {
  XYZToRGB(LabToXYZ(lightness, a, b), red, green, blue);
}

void RGBToLab(float red, float green, float blue, float* lightness, float* a, float* b) {
  XYZToLab(RGBToXYZ(red, green, blue), lightness, a, b);
}
