#pragma once
// The rows of region rendering: the lighting of the relief a row at a time,
// with the pixel arithmetic it shares with the renderer's ShadePixel, and the
// common row of a layer's colour. Each row gives, word for word, what the
// pixel-by-pixel forms give: the lighting the same double operations in the
// same order, the normal rounded to float where the pixel form rounds it, the
// integer sums in 32 bits only for lights whose terms cannot leave them
// (ReliefLights::rowsUsable); the AVX2 and AVX-512 lighting works in floats where bounds
// on their error prove the byte the double operations give, with the
// reflection of metallic paint by the pixel form's own operations, and by
// those operations elsewhere (region_rows.cpp). The rows are built for plain x86-64, AVX2 and
// AVX-512 and run the form the processor has (framework/imaging/row_targets.h);
// kRowReference makes the renderer work pixel by pixel, which the tests hold
// the rows to.
#include <algorithm>
#include <cstdint>

#include "app/canvas/renderer.h"
#include "app/cells/paint_cell.h"
#include "framework/imaging/pixel_navigator.h"

namespace relief_lighting {

inline uint32_t Ch(CPixel p, int shift) { return (p >> shift) & 0xFFu; }

// Rounded to nearest, halves away from zero, for the non-negative light
// terms; inline, because the library call costs more than the lighting.
inline int64_t RoundUp(double value) { return static_cast<int64_t>(value + 0.5); }

// The environment term's sample: the texel under the normal x 256, bilinear
// in 16.16 fixed point.
inline uint32_t EnvironmentTexel(const CImNav8& map, const LightVector& normal) {
  const int32_t width = map.GetWidth();
  const int32_t height = map.GetHeight();
  const int64_t u = RoundUp((static_cast<double>(normal.x) + 1.0) * 32768.0 * (width - 1));
  const int64_t v = RoundUp((static_cast<double>(normal.y) + 1.0) * 32768.0 * (height - 1));
  const int32_t column = static_cast<int32_t>(std::clamp<int64_t>(u >> 16, 0, width - 2));
  const int32_t row = static_cast<int32_t>(std::clamp<int64_t>(v >> 16, 0, height - 2));
  const int32_t fx = static_cast<int32_t>(u & 0xFFFF);
  const int32_t fy = static_cast<int32_t>(v & 0xFFFF);
  const uint8_t* r0 = map.GetRow(row);
  const uint8_t* r1 = map.GetRow(row + 1);
  const int32_t upper = ((r0[column] << 16) + (r0[column + 1] - r0[column]) * fx) & 0xFFFFFF;
  const int32_t lower = ((r1[column] << 16) + (r1[column + 1] - r1[column]) * fx) & 0xFFFFFF;
  return static_cast<uint32_t>(((((lower - upper) >> 12) * fy) + (upper << 4)) >> 12) & 0xFFFFu;
}

// The reflected share of a channel over the environment sample D.
inline int64_t EnvironmentChannel(uint32_t d, int64_t c, int64_t b) {
  if (d > 32768) {
    const int64_t e = d - 32768;
    return (c + (((260 - c) * e) >> 15)) * c * b;
  }
  const int64_t e = (static_cast<int64_t>(d) * b) >> 7;
  return (e * c * c) >> 8;
}

// Moves the glow pixel toward the sparkle colour by weight 1..255 (255 replaces).
inline void WriteSparkle(CPixel* glow, CPixel sparkle, int32_t weight) {
  if (weight >= 255) {
    *glow = sparkle;
    return;
  }
  const CPixel g = *glow;
  if (((g ^ sparkle) & 0x00FFFFFFu) == 0) return;
  const uint32_t w = (static_cast<uint32_t>(weight) * 4227199u) >> 22;
  CPixel out = g & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= CellStep(Ch(g, shift), Ch(sparkle, shift), w) << shift;
  *glow = out;
}

inline CPixel SparkleColour(uint32_t r, uint32_t g, uint32_t b) {
  const uint32_t q = (2 * (r + g + b)) / 3;
  if (q < 256) {
    const uint32_t k = (256 - q) / 6;
    return MakePixel(255, std::min(r + k, 255u), std::min(g + k, 255u), std::min(b + k, 255u));
  }
  const uint32_t k = 768 - q;
  return MakePixel(255, (k * r) >> 9, (k * g) >> 9, (k * b) >> 9);
}

// The strength of a highlight that sparkles into the glow, or 0 for none.
inline int64_t SparkleWeight(int64_t highlight) {
  const int64_t h = ((highlight * highlight * 3) >> 16) - 256;
  return h > 0 ? std::min<int64_t>(h, 255) : 0;
}

}  // namespace relief_lighting

namespace region_rows {

constexpr int32_t kMaxRowLights = 8;

// n / d for the linear-light mix of partly covered pixels (n below 2^30, d
// from 1 to 65535), as vector lanes divide: in doubles, where a quotient
// that is not whole lies at least 1 / d below the next integer, far above the
// rounding of the division.
inline uint32_t DivideMix(uint32_t n, uint32_t d) {
  return static_cast<uint32_t>(static_cast<double>(n) / static_cast<double>(d));
}

// The lights' terms in the doubles the lighting multiplies by.
struct ReliefLights {
  int32_t count = 0;
  // 0 when some light's terms could leave the 32-bit sums of the row.
  int32_t rowsUsable = 0;
  double halfwayX[kMaxRowLights] = {};
  double halfwayY[kMaxRowLights] = {};
  double halfwayZ[kMaxRowLights] = {};
  double directionX[kMaxRowLights] = {};
  double directionY[kMaxRowLights] = {};
  double directionZ[kMaxRowLights] = {};
  double shininess[kMaxRowLights] = {};
  double strength[kMaxRowLights] = {};
  double diffuse[kMaxRowLights] = {};
  int32_t specular[kMaxRowLights] = {};
  // The lights in floats for the lighting that proves its bytes
  // (region_rows.cpp); provable is set when every light's bounds hold.
  int32_t provable = 0;
  float halfwayXF[kMaxRowLights] = {};
  float halfwayYF[kMaxRowLights] = {};
  float halfwayZF[kMaxRowLights] = {};
  float shininessF[kMaxRowLights] = {};
  float shininessLessOneF[kMaxRowLights] = {};
  // 0 for a light without highlight.
  float strengthF[kMaxRowLights] = {};
  // The root of the highlight's bound per unit of 1 / den^2 over den, as a
  // line in the quotient q = s / den: 1 / den is (1 + (n - 1) q) / n.
  float rootBaseF[kMaxRowLights] = {};
  float rootRateF[kMaxRowLights] = {};
  // The direction times the diffuse strength, and the diffuse share's bound
  // per unit of matte weight (with the bound's own roundings).
  float diffuseXF[kMaxRowLights] = {};
  float diffuseYF[kMaxRowLights] = {};
  float diffuseZF[kMaxRowLights] = {};
  float diffuseSpreadF[kMaxRowLights] = {};
};

ReliefLights PrepareReliefLights(const LightRecord* lights, int32_t count);

// One row of the lighting: heights of the rows above, at and below, shine
// words and composited pixels (lit in place) over columns first..last.
struct ReliefRow {
  const int32_t* paintUp = nullptr;
  const int32_t* paintMid = nullptr;
  const int32_t* paintDown = nullptr;
  const int32_t* paperUp = nullptr;
  const int32_t* paperMid = nullptr;
  const int32_t* paperDown = nullptr;
  // 1 when the paper's rows hold only 0 (a paper without grain), which the
  // rows may then leave unread.
  int32_t paperFlat = 0;
  const ShineWord* shine = nullptr;
  CPixel* pixels = nullptr;
  int32_t first = 0;
  int32_t last = -1;
  // The row's width: its end columns take their own heights for the missing neighbour.
  int32_t width = 0;
  // The canvas's curvature: dx loses (x - halfWidth) * kx, dy loses dyBend.
  int32_t halfWidth = 0;
  double kx = 0.0;
  double dyBend = 0.0;
  // Null, or (x - halfWidth) x kx of each column x of the row, which the
  // rows then read rather than work out.
  const double* columnBend = nullptr;
  const CImNav8* environment = nullptr;
  // The glow image's row of this row, or null.
  CPixel* glowRow = nullptr;
};

// Lights the row as ShadePixel lights each pixel with the normal of
// CTN3Renderer::ReliefNormal; the lights must be rowsUsable.
void ShadeReliefRow(const ReliefRow& row, const ReliefLights& lights);

// The common row of a normal paint layer: each cell's colour, its alpha
// scaled by level (at most 256), laid over out in linear light as the
// renderer's default blend lays it, and, with shine, each shine word moved
// toward the cell's gloss and metal; cells whose scaled alpha is 0 change
// neither.
void OverCellsRow(const CPaintCell* cells, CPixel* out, ShineWord* shine, int32_t count, uint32_t level);

// The same with, where heights is not null, the cells' heights merged into
// heights as HeightCellsRow merges them, while the cells are read for their
// colours.
void OverCellsRow(const CPaintCell* cells, CPixel* out, ShineWord* shine, int32_t* heights, int32_t count,
                  uint32_t level, int32_t bump);

// The same over a row of one pixel, under, and of one shine word, shineUnder
// (where shine is not null), rather than over out's and shine's own, which
// are then only written: a plain paper's row, laid once, lies under a band's
// first layer without being laid into each row first. The heights, where not
// null, hold nothing yet either: each takes its cell's as merged onto 0.
void OverCellsRow(const CPaintCell* cells, const CPixel* under, const ShineWord* shineUnder, CPixel* out,
                  ShineWord* shine, int32_t* heights, int32_t count, uint32_t level, int32_t bump);

// The common row of a paint layer's relief: each cell's height weighted by
// its alpha scaled by level merged into heights by the layer's bump mode
// (BumpWeighted for 1, BumpAdd for 2, BumpMax for any other, which a cell of
// no coverage leaves alone).
void HeightCellsRow(const CPaintCell* cells, int32_t* heights, int32_t count, uint32_t level, int32_t bump);

// The glow's [1 2 1] / 4 blur of three rows (or of a row's neighbours):
// out[i] takes a[i], b[i] twice and c[i], each channel's sum shifted down by
// 2, alpha 255; with threshold, opaque black where a[i] and c[i] both have
// R + G + B below 192. *blurred is the number of pixels blurred.
void GlowBlurRow(const CPixel* a, const CPixel* b, const CPixel* c, CPixel* out, int32_t count, int32_t threshold,
                 int32_t* blurred);

}  // namespace region_rows
