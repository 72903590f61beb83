#pragma once
// The shiny widget's shading of a row in AVX2 vector form (four pixels at a
// time) and in AVX-512 form (eight), the normals and the shading in double
// precision, where every integer of the widget's own arithmetic (64-bit
// sums, shifts that floor, a division that truncates) is held exactly. So each pixel comes out as the pixel form
// (ShinyShadePixel) gives it, as long as the settings keep every value within
// what a double holds exactly; ShinyVectorSetup says when they do. Internal to
// the framework's widgets.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/imaging/light_source.h"
#include "framework/imaging/pixel.h"

// What a row needs besides its pixels, made once per shading.
struct ShinyVectorSetup {
  // The active lights, in order, with what the shading reads of them.
  struct Light {
    double channels[3];
    double half[3];
    double scaled[3];
    double specular;  // 0: no highlight
    double exponent;
    bool negative;
    bool metallic;
  };
  static constexpr int32_t kMaxLights = 16;
  Light lights[kMaxLights];
  int32_t light_count = 0;
  double base[3] = {0, 0, 0};
  // The environment, or null; its width and height at least 1.
  const CPixel* environment = nullptr;
  int32_t environment_stride = 0;  // in pixels
  int32_t environment_width = 0;
  int32_t environment_height = 0;
  double environment_strength = 0;
  double s16 = 0;
  double c16 = 65536;
  double slope_factor = 1;
  int32_t curvature = 0;  // k
  int32_t reflection_x = 0;  // ex
  int32_t reflection_y = 0;  // ey
};

// Fills the setup; false when the vector form may not shade these settings
// exactly (dome normals, more lights than it holds, or values past the
// bounds of exact doubles), and the pixel form is to be used.
bool ShinyVectorSetupFor(const vCArray<CLight>& lights, const int32_t* base, const CPixel* environment,
                         int32_t environment_stride, int32_t environment_width, int32_t environment_height,
                         int32_t environment_strength, int32_t s16, int32_t c16, float slope_factor, int32_t curvature,
                         int32_t reflection_x, int32_t reflection_y, int32_t dome_normals, ShinyVectorSetup& setup);

// Shades columns from `first` (at least 1) of row y, four at a time, while
// four fit before `end` (at most width - 1, the last column being unshaded),
// into out; pixels with a clear source become clear (0). up, here and down
// are the height rows above, of and below the row (the row itself at the
// edges). Answers the first column not shaded, for the pixel form to finish.
// Needs AVX2 and FMA.
int32_t ShinyShadeRowAvx2(const ShinyVectorSetup& setup, const CPixel* source, const CPixel* up, const CPixel* here,
                          const CPixel* down, int32_t y, int32_t width, int32_t height, int32_t first, int32_t end,
                          CPixel* out);

// The same eight pixels at a time, on AVX-512.
int32_t ShinyShadeRowAvx512(const ShinyVectorSetup& setup, const CPixel* source, const CPixel* up, const CPixel* here,
                            const CPixel* down, int32_t y, int32_t width, int32_t height, int32_t first, int32_t end,
                            CPixel* out);

// The turned and scaled face drawn into a row of the widget image, columns
// left up to right, as the pixel form does it: each visited pixel's centre
// mapped into the shaded picture (sx = ox + ((x + 0.5 - centre_x) c - dy s)
// inv, sy likewise with s and c), skipped outside it or over four clear
// pixels (written clear), else mixed bilinearly from its four neighbours
// (BilinearARGB): every pixel from left to right is written.
// The shaded picture is at most 16384 pixels a side.
struct ShinyResampleSetup {
  const CPixel* shaded = nullptr;
  int32_t stride = 0;  // in pixels
  int32_t width = 0;
  int32_t height = 0;
  double origin_x = 0;  // width x 0.5 - 0.5
  double origin_y = 0;
  double centre_x = 0;
  double c = 1, s = 0;
  double inverse_scale = 1;
};
void ShinyResampleRowAvx2(const ShinyResampleSetup& setup, double dy, int32_t left, int32_t right, CPixel* dest);
// The same eight pixels at a time, on AVX-512.
void ShinyResampleRowAvx512(const ShinyResampleSetup& setup, double dy, int32_t left, int32_t right, CPixel* dest);
