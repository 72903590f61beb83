#include "framework/imaging/procedural_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/imaging/seeded_noise.h"
#include "framework/imaging/value_noise.h"

// Hashes, lattice arithmetic and fixed-point products are unsigned 32-bit and
// wrap; floating-point work is single precision unless a step says otherwise.
namespace {

constexpr uint32_t kGolden = 0x9E3779B9u;
constexpr uint32_t kLattice = 214013u;
constexpr uint32_t kMix = 0xD5B132B9u;
constexpr float kPi = 3.14159265f;

NoiseGradientFloat g_float_gradients[kNoiseTableSize];
NoiseGradientInt g_int_gradients[kNoiseTableSize];
RandomGen g_seed;

// The octave count of the last scale NoiseTurbulence saw.
float g_turbulence_scale = -1000.0f;
float g_turbulence_octaves = 1.0f;

inline uint32_t Seed() { return g_seed.z; }

// v ^ (v >> 16) of the lattice hash of a cell: its low 12 bits index the
// tables, its low 16 bits are the cell's hash value, bits 3 to 15 a 13-bit
// number.
inline uint32_t CellHash(uint32_t cx, uint32_t cy) {
  const uint32_t hx = (Seed() + cx * kLattice + kGolden) * (cx + kGolden) * kMix;
  const uint32_t hy = (cy * kLattice + kGolden) * (cy + kGolden);
  const uint32_t v = hx ^ (hy * hx);
  return v ^ (v >> 16);
}
inline uint32_t CellHash(int32_t cx, int32_t cy) {
  return CellHash(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy));
}
inline uint32_t Bits13(uint32_t h) { return (h >> 3) & 0x1FFFu; }

// Nearest integer, halves to even. Out-of-range and NaN inputs give an
// unspecified but defined value; patterns only ever wrap or clamp it.
// Coordinates wrap round like the lattice arithmetic.
inline int32_t Round(float v) { return static_cast<int32_t>(std::lrint(v)); }
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// Cell indexes are kept within +-2^30 (NaN at the low end), so that the
// neighbour and shifted cells around them never overflow.
inline int32_t Floor(float v) {
  constexpr float kLimit = 1073741824.0f;
  if (!(v > -kLimit)) return -(1 << 30);
  if (v > kLimit) return 1 << 30;
  return static_cast<int32_t>(std::lrint(std::floor(v)));
}

// round(v) modulo 65536; 0 for values that are not finite.
inline uint32_t RoundWrap16(float v) {
  if (!std::isfinite(v)) return 0;
  if (std::fabs(v) >= 2147483648.0f) v = std::fmod(v, 65536.0f);
  return static_cast<uint32_t>(std::lrint(v)) & 0xFFFFu;
}

inline uint32_t Clamp16(int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 0xFFFF)); }

// t^2 (3 - 2t) on a 16-bit fraction; values from 0x10000 on give 0xFFFF.
inline uint32_t Smooth16(uint32_t f) {
  if (f > 0xFFFFu) return 0xFFFFu;
  return ((((f * f) >> 16) * (0x18000u - f)) * 2) >> 16;
}

inline uint32_t ValueAt(int32_t x, int32_t y) { return ValueNoise2D(Seed(), x, y); }

// The lattice value of a whole cell, from the 2-D value noise.
inline uint32_t LatticeValue(int32_t cx, int32_t cy) {
  return ValueAt(static_cast<int32_t>(static_cast<uint32_t>(cx) << 16),
                 static_cast<int32_t>(static_cast<uint32_t>(cy) << 16));
}

// ---- Cellular noise -------------------------------------------------------

// The feature point of a cell in 1/8192 of a cell from the cell's corner. The
// k-th of several points of a cell hashes the cell shifted by 7k.
struct CellPoint {
  int32_t x;
  int32_t y;
};
inline CellPoint FeaturePoint(int32_t ci, int32_t cj, int32_t k = 0) {
  const int32_t px = static_cast<int32_t>(Bits13(CellHash(ci + 33 + 7 * k, cj + 77)));
  const int32_t py = static_cast<int32_t>(Bits13(CellHash(cj + 77 + 7 * k, ci + 33)));
  return {8192 - px, 8192 - py};
}

// A sample placed on a grid of cells: its cell and its offsets in the cell in
// 1/8192 of a cell, rounded to nearest.
struct CellSample {
  int32_t i;
  int32_t j;
  int32_t sx;
  int32_t sy;
};
inline CellSample PlaceOnCells(float x, float y, float per_unit_x, float per_unit_y) {
  const float u = x * per_unit_x;
  const float v = y * per_unit_y;
  CellSample s;
  s.i = Floor(u);
  s.j = Floor(v);
  // Offsets stay within the cell also for coordinates beyond the cell range.
  s.sx = std::clamp(Round((u - static_cast<float>(s.i)) * 8192.0f), 0, 8192);
  s.sy = std::clamp(Round((v - static_cast<float>(s.j)) * 8192.0f), 0, 8192);
  return s;
}

// Squared distance in 1/8192 of a cell from a sample to a point of the cell
// (di, dj) away from the sample's cell.
inline int64_t SquaredDistance(const CellSample& s, int32_t di, int32_t dj, CellPoint p) {
  const int64_t dx = static_cast<int64_t>(di) * 8192 + p.x - s.sx;
  const int64_t dy = static_cast<int64_t>(dj) * 8192 + p.y - s.sy;
  return dx * dx + dy * dy;
}

struct NearestPoints {
  int64_t f1 = INT64_MAX;  // nearest squared distance
  int64_t f2 = INT64_MAX;  // second nearest
  int32_t cell_i = 0;      // the cell whose point is nearest
  int32_t cell_j = 0;
};

NearestPoints FindNearestPoints(float x, float y, float per_unit) {
  const CellSample s = PlaceOnCells(x, y, per_unit, per_unit);
  NearestPoints n;
  for (int32_t dj = -1; dj <= 1; ++dj) {
    for (int32_t di = -1; di <= 1; ++di) {
      const int64_t d = SquaredDistance(s, di, dj, FeaturePoint(s.i + di, s.j + dj));
      if (d < n.f1) {
        n.f2 = n.f1;
        n.f1 = d;
        n.cell_i = s.i + di;
        n.cell_j = s.j + dj;
      } else if (d < n.f2) {
        n.f2 = d;
      }
    }
  }
  return n;
}

// ---- Scattered points -----------------------------------------------------

// Calls visit(point index k, squared distance in 1/8192 of a cell, point) for
// every point of the 3 x 3 cells around the sample, a cell holding count(cell)
// points (0 for none).
template <typename Count, typename Visit>
void VisitScatteredPoints(const CellSample& s, Count count, Visit visit) {
  for (int32_t dj = -1; dj <= 1; ++dj) {
    for (int32_t di = -1; di <= 1; ++di) {
      const int32_t ci = s.i + di, cj = s.j + dj;
      const int32_t n = count(ci, cj);
      for (int32_t k = 0; k < n; ++k) {
        const CellPoint p = FeaturePoint(ci, cj, k);
        visit(ci, cj, k, SquaredDistance(s, di, dj, p), p);
      }
    }
  }
}

// A cell's value noise at a lattice position of its own, away from the
// lattice the patterns sample.
inline uint32_t CellValue(int32_t ci, int32_t cj) { return LatticeValue(ci + 32, cj + 76); }

// The disc count of a ring or ripple cell: 1 to 3 discs when its 4-bit hash
// count is at most 2, else none.
inline int32_t DiscCount(int32_t ci, int32_t cj) {
  const uint32_t n = CellHash(ci + 76, cj + 32) & 0xFu;
  return n <= 2 ? static_cast<int32_t>(n) + 1 : 0;
}
inline uint32_t DiscHash(int32_t ci, int32_t cj, int32_t k) { return CellHash(ci + 32 + 7 * k, cj + 76); }

constexpr int64_t kOneCellSquared = 8192LL * 8192LL;

// ---- Julia tiles ----------------------------------------------------------

// 1 inside the filled set, falling off with the escape speed, 0 for points
// that leave early.
float JuliaValue(double zr, double zi) {
  for (int round = 0; round < 4; ++round) {
    if (zr * zr + zi * zi > 4.0) return 0.0f;
    for (int step = 0; step < 4; ++step) {
      const double r = zr * zr - zi * zi;
      zi = 2.0 * zr * zi + 1.0;
      zr = r;
    }
  }
  for (int step = 0; step < 2; ++step) {
    const double r = zr * zr - zi * zi;
    zi = 2.0 * zr * zi + 1.0;
    zr = r;
  }
  const double m = zr * zr + zi * zi;
  if (m <= 2.0) return 1.0f;
  const float v = 1.0f - 0.35621f * static_cast<float>(std::log(std::log(m)));
  if (!(v > 0.0f)) return 0.0f;  // also NaN from an overflowing orbit
  return v > 1.0f ? 1.0f : v;
}

uint32_t JuliaTiles(float x, float y, bool scaled) {
  const float u = x * 0.001f, v = y * 0.001f;
  const int32_t cx = Floor(u + 0.5f), cy = Floor(v + 0.5f);
  // Even cells look at their four edge neighbours, odd ones at the three
  // neighbours toward the sample.
  struct Offset {
    int32_t di, dj;
  };
  Offset cells[5];
  int32_t n = 0;
  cells[n++] = {0, 0};
  if ((WrapAdd(cx, cy) & 1) == 0) {
    cells[n++] = {1, 0};
    cells[n++] = {-1, 0};
    cells[n++] = {0, 1};
    cells[n++] = {0, -1};
  } else {
    const int32_t sx = u >= static_cast<float>(cx) ? 1 : -1;
    const int32_t sy = v >= static_cast<float>(cy) ? 1 : -1;
    cells[n++] = {sx, 0};
    cells[n++] = {0, sy};
    cells[n++] = {sx, sy};
  }
  float best = 0.0f;
  for (int32_t c = 0; c < n; ++c) {
    const int32_t ci = cx + cells[c].di, cj = cy + cells[c].dj;
    const float dx = u - static_cast<float>(ci), dy = v - static_cast<float>(cj);
    const float r = static_cast<float>(CellHash(ci, cj) & 0xFFFFu) / 65536.0f;
    const float s = 2.0f * r - 1.0f;
    const float a = 1.0f - std::fabs(s);
    float zr = a * dy + s * dx;
    float zi = s * dy - a * dx;
    if (scaled) {
      const float k = 4.0f + 4.0f * static_cast<float>(CellHash(ci + 32, cj + 76) & 0xFFFFu) / 65536.0f;
      zr *= k;
      zi *= k;
    }
    best = std::max(best, JuliaValue(zr, zi));
  }
  return static_cast<uint32_t>(Round(best * 65535.0f));
}

// ---- Patterns -------------------------------------------------------------

inline uint32_t Wave(float value) { return static_cast<uint32_t>(Clamp16(Round(value * 32767.0f + 32767.0f))); }

uint32_t Pattern0(float x, float y) {
  // Checkerboard of 200-unit squares, mirrored across the axes.
  bool a = (x < 0.0f) != (y < 0.0f);
  a = a != ((std::lrint(std::trunc(x / 200.0f)) & 1) != 0);
  const bool b = (std::lrint(std::trunc(y / 200.0f)) & 1) != 0;
  return a != b ? 0xFFFFu : 0u;
}

uint32_t Pattern1(float x, float y) {
  return Clamp16(Round((std::cos(0.02f * x) * std::sin(0.02f * y) + 1.0f) * 32767.0f));
}

uint32_t Pattern2(float x, float y) { return ValueAt(Round(1024.0f * x), Round(1024.0f * y)); }

uint32_t Pattern3(float x, float y) {
  // The fractal sum can reach 67455; a pattern value is 16-bit.
  return std::min<uint32_t>(FractalValueNoise2D(g_seed, Round(5024.0f * x), Round(5024.0f * y)), 0xFFFFu);
}

uint32_t Pattern4(float x, float y) {
  const int32_t r = 2 * static_cast<int32_t>(Pattern3(x, y)) - 0x10000;
  return static_cast<uint32_t>(r >= 0 && r <= 0x10000 ? r : ~r);
}

uint32_t Pattern5(float x, float y) { return NoiseCurve(g_seed, Round(5024.0f * x), Round(5024.0f * y)); }

// The two warp values of types 6 and 7: 1-D noise of the value noise along
// the diagonals.
void WarpValues(float x, float y, float factor, int32_t& w1, int32_t& w2) {
  const uint32_t a1 = ValueAt(Round((x + y + 30000.0f) * factor), Round((y - x + 30000.0f) * factor));
  const uint32_t a2 = ValueAt(Round((y - x + 30000.5f) * factor), Round((x + y + 30000.5f) * factor));
  w1 = ValueNoise1D(Seed(), static_cast<int32_t>(a1));
  w2 = ValueNoise1D(Seed(), static_cast<int32_t>(a2));
}

uint32_t Pattern6(float x, float y) {
  int32_t w1, w2;
  WarpValues(x, y, 502.0f, w1, w2);
  return ValueAt(WrapAdd(Round(524.0f * x), 3 * w1), WrapAdd(Round(524.0f * y), 3 * w2));
}

uint32_t Pattern7(float x, float y) {
  int32_t w1, w2;
  WarpValues(x, y, 102.0f, w1, w2);
  return ValueAt(30 * w1, 30 * w2);
}

uint32_t Pattern8(float x, float y) { return NoiseCells(x, y, 10); }
uint32_t Pattern9(float x, float y) { return NoiseCells(x, y, 9); }

uint32_t Pattern10(float x, float y) {
  const NearestPoints n = FindNearestPoints(x, y, 0.01f);
  const int32_t d = Round(7.0f * std::sqrt(static_cast<float>(n.f1)));
  return d < 0x10000 ? Smooth16(static_cast<uint32_t>(d)) : 0xFFFFu;
}

// Random discs on cells of 65536/480 units: the squared distance from the
// cell centre in 1/65536 of a cell, or -1 outside the disc.
int64_t DiscDistance(float x, float y, uint32_t& hash) {
  const uint32_t px = static_cast<uint32_t>(Round(x * 480.0f));
  const uint32_t py = static_cast<uint32_t>(Round(y * 480.0f));
  const int64_t dx = static_cast<int64_t>(px & 0xFFFFu) - 0x8000;
  const int64_t dy = static_cast<int64_t>(py & 0xFFFFu) - 0x8000;
  const int64_t d = dx * dx + dy * dy;
  if (d > 0x3FFFFFFE) return -1;
  hash = CellHash(static_cast<int32_t>(px) >> 16, static_cast<int32_t>(py) >> 16) & 0xFFFFu;
  return d;
}

uint32_t Pattern11(float x, float y) {
  uint32_t hash = 0;
  return DiscDistance(x, y, hash) < 0 ? 0u : hash;
}

uint32_t Pattern12(float x, float y) { return NoiseGradient2D(x, y); }
uint32_t Pattern13(float x, float y) { return NoiseFractal2D(x, y); }

uint32_t Pattern14(float x, float y) {
  int32_t sum = 0;
  for (int k = 0; k < 5; ++k) {
    const float f = static_cast<float>(1 << k);
    sum += static_cast<int32_t>(NoiseGradient2D(f * x, f * y)) << (4 - k);
  }
  const int32_t v = (sum >> 4) - 0xFFFF;
  return static_cast<uint32_t>(v >= 0 && v <= 0x10000 ? v : ~v);
}

uint32_t Pattern15(float x, float y) {
  return Wave(std::sin(static_cast<float>(NoiseFractal2D(x, y)) / 2550.0f + x / 20.0f));
}

uint32_t Pattern16(float x, float y) {
  const float u = static_cast<float>(NoiseGradient2D(x, y)) / 50.0f;
  const float v = static_cast<float>(NoiseGradient2D(2.0f * y, 2.0f * x)) / 57.0f;
  return NoiseGradient2D(u, v);
}

// Whirls on cells of 230.5 units; the radial term is 5 x distance or, for
// logarithmic spirals, the log of the squared distance.
uint32_t Whirl(float x, float y, bool logarithmic) {
  const float u = x / 230.5f, v = y / 230.5f;
  const int32_t i = Floor(u), j = Floor(v);
  const float dx = u - static_cast<float>(i) - 0.5f;
  const float dy = v - static_cast<float>(j) - 0.5f;
  const uint32_t h = CellHash(i, j) & 0xFFFFu;
  float a = std::atan2(dy, dx) / (2.0f * kPi) + 0.5f;
  if ((h & 3u) == 3u) a = 1.0f - a;
  const float squared = dx * dx + dy * dy;
  const float radial = logarithmic ? std::log(squared) : 5.0f * std::sqrt(squared);
  uint32_t value = RoundWrap16(radial * static_cast<float>(h) + a * 65536.0f);
  if ((h & 1u) == 0) value = 0xFFFFu - value;
  return value;
}

uint32_t Pattern17(float x, float y) { return Whirl(x, y, false); }
uint32_t Pattern18(float x, float y) { return Whirl(x, y, true); }

// The vein measure of types 19 and 20.
uint32_t VeinDistance(uint32_t a, uint32_t b, uint32_t r) {
  const uint32_t hi = std::max(a, b), lo = std::min(a, b);
  return r >= lo ? (hi > r ? hi - r : r - hi) : hi - lo;
}

uint32_t Pattern19(float x, float y) {
  const uint32_t a = NoiseGradient2D(x, y + 100000.0f);
  const uint32_t b = NoiseGradient2D(x + y, y + 100000.0f - x);
  const uint32_t r = NoiseGradient2D(2.0f * (y + 100000.0f), 2.0f * x);
  const uint32_t m = 3 * VeinDistance(a, b, r);
  return m >= 0x10000u ? 0u : 0xFFFFu - m;
}

uint32_t VeinWave(float p, float q) {
  const float c = std::cos(0.02f * static_cast<float>(NoiseGradient2D(p, q)) / 50.0f);
  const float s = std::sin(0.02f * static_cast<float>(NoiseGradient2D(q, p)) / 57.0f);
  return Clamp16(Round((c * s + 1.0f) * 32767.0f));
}

uint32_t Pattern20(float x, float y) {
  const uint32_t a = VeinWave(x, y);
  const uint32_t b = VeinWave(x + y, y + 100000.0f - x);
  const uint32_t r = NoiseGradient2D(2.0f * (y + 100000.0f), 2.0f * x);
  return 0xFFFFu - std::min<uint32_t>(VeinDistance(a, b, r), 0xFFFFu);
}

uint32_t Pattern21(float x, float y) {
  // Boards: rows of planks along x, each block of 16384 in x split into a
  // board whose edges the cell hash places and bends.
  const int32_t px = Round(104.0f * x), py = Round(104.0f * y);
  const uint32_t c = (ValueAt(px, py) + 8u * static_cast<uint32_t>(py)) & 0xFFFFFu;
  const int32_t band = static_cast<int32_t>(c >> 17);
  const int32_t block = px >> 14;
  const uint32_t h = CellHash(block, band);
  const int32_t first = static_cast<int32_t>(h & 7u);
  const int32_t second = (first + 1 + static_cast<int32_t>((h >> 3) & 3u)) & 7;
  const int32_t low = std::min(first, second), high = std::max(first, second);
  // The lower edge follows an S-shaped curve across the block, a quarter of
  // a level up or down.
  const uint32_t along = (static_cast<uint32_t>(px) & 0x3FFFu) << 2;
  const int32_t bend = (static_cast<int32_t>(Smooth16(along)) - 0x8000) >> 3;
  const int32_t edge = (band * 8 + low) * 0x4000 + bend;
  const int32_t width = ((high - low) & ~1) * 0x4000;
  int32_t u = static_cast<int32_t>(c) - edge;
  if (u >= 0 && u < width) u = std::min(u, width - u);  // reflected inside the board
  const uint32_t phase = static_cast<uint32_t>(u) & 0x3FFFu;
  const uint32_t triangle = (phase < 0x2000u ? phase : 0x4000u - phase) * 8;
  return Smooth16(std::min(triangle, 0xFFFFu));
}

uint32_t Pattern22(float x, float y) {
  const NearestPoints n = FindNearestPoints(x, y, 0.005f);
  return Smooth16(static_cast<uint32_t>(std::min<int64_t>(n.f1 >> 11, 0x10000)));
}

uint32_t Pattern23(float x, float y) {
  const NearestPoints n = FindNearestPoints(x, y, 0.005f);
  return CellHash(n.cell_i, n.cell_j) & 0xFFFFu;
}

uint32_t Pattern24(float x, float y) { return JuliaTiles(x, y, true); }
uint32_t Pattern25(float x, float y) { return JuliaTiles(x, y, false); }

uint32_t Pattern26(float x, float y) {
  const uint32_t a = ValueAt(Round(4096.0f * x), Round(205.0f * y));
  const uint32_t b = ValueAt(Round(4096.0f * y), Round(205.0f * x));
  return (a * b) >> 16;
}

uint32_t Pattern27(float x, float y) { return Wave(std::sin(std::sqrt((x * x + y * y) / 2000.0f))); }

uint32_t Pattern28(float x, float) { return Wave(std::cos(x / 50.0f)); }

uint32_t Pattern29(float x, float y) {
  // Bricks of 256 by 128 units, every other row shifted by half a brick.
  uint32_t px = static_cast<uint32_t>(Round(x * 256.0f));
  const uint32_t py = static_cast<uint32_t>(Round(y * 512.0f));
  if (((py >> 16) & 1u) != 0) px += 0x8000u;
  const int32_t fx = static_cast<int32_t>(px & 0xFFFFu), fy = static_cast<int32_t>(py & 0xFFFFu);
  const uint32_t tx = static_cast<uint32_t>(std::abs(2 * fx - 0xFFFF));
  const uint32_t ty = static_cast<uint32_t>(std::abs(2 * fy - 0xFFFF));
  return 0xFFFFu - Smooth16(std::max(tx, ty));
}

uint32_t Pattern30(float x, float y) {
  const float d = 6.0f * std::sqrt(static_cast<float>(NoiseCellBorders(x, y)));
  return d >= 65535.0f ? 0xFFFFu : static_cast<uint32_t>(d);
}

uint32_t Pattern31(float x, float y) {
  const uint32_t b = NoiseCellBorders(x, y);
  return b >= 0x4000000u ? 0xFFFFu : Smooth16(b >> 10);
}

uint32_t Pattern32(float x, float y) {
  // Bubbles: a sine bump around every point of the busier cells.
  const CellSample s = PlaceOnCells(x, y, 0.005f, 0.005f);
  int64_t sum = 0;
  VisitScatteredPoints(
      s,
      [](int32_t ci, int32_t cj) {
        const uint32_t value = CellValue(ci, cj);
        return value >= 0x8000u ? static_cast<int32_t>(value >> 13) + 1 : 0;
      },
      [&sum](int32_t, int32_t, int32_t, int64_t d2, CellPoint) {
        if (d2 >= kOneCellSquared) return;
        const float d = std::sqrt(static_cast<float>(d2)) / 8192.0f;
        sum += Round(std::sin(kPi * d) * 2816.0f + 2816.0f);
      });
  return Clamp16(sum);
}

uint32_t Pattern33(float x, float y) {
  // Soft dots, each folded into the running value by absolute difference.
  const CellSample s = PlaceOnCells(x, y, 0.005f, 0.005f);
  int64_t v = 0;
  VisitScatteredPoints(
      s,
      [](int32_t ci, int32_t cj) {
        const uint32_t value = CellValue(ci, cj);
        return value < 0xC000u ? static_cast<int32_t>(value >> 14) + 1 : 0;
      },
      [&v](int32_t, int32_t, int32_t, int64_t d2, CellPoint) {
        if (d2 >= kOneCellSquared) return;
        const int64_t g = Round(std::exp(-static_cast<float>(d2) / 8000000.0f) * 65535.0f);
        v = std::llabs(v - g);
      });
  return Clamp16(v);
}

uint32_t Pattern34(float x, float y) {
  // Ink spots on cells of 200 by 333 units, each darkened by a fractal noise
  // sampled at the spot's own offset.
  const CellSample s = PlaceOnCells(x, y, 0.005f, 0.003f);
  const int32_t fx = Round(9024.0f * x), fy = Round(8023.0f * y);
  int64_t v = 0;
  VisitScatteredPoints(
      s,
      [](int32_t ci, int32_t cj) {
        const uint32_t value = CellValue(ci, cj);
        return value <= 0x7FFFu ? static_cast<int32_t>(value >> 13) + 1 : 0;
      },
      [&v, fx, fy](int32_t, int32_t, int32_t k, int64_t d2, CellPoint p) {
        if (d2 >= kOneCellSquared) return;
        const int64_t f = FractalValueNoise2D(g_seed, WrapAdd(fx, p.x * 8), WrapAdd(fy, p.y * 8));
        const int64_t part = (k & 1) != 0 ? f / 4 : f / 2;
        v = std::llabs(v - ((part * (0xFFFF - (d2 >> 10))) >> 16));
      });
  return Clamp16(v);
}

uint32_t Pattern35(float x, float y) {
  // Rings: a bump across every disc, laid over the running value like a screen.
  const CellSample s = PlaceOnCells(x, y, 0.005f, 0.005f);
  int64_t v = 0;
  VisitScatteredPoints(s, DiscCount, [&v](int32_t ci, int32_t cj, int32_t k, int64_t d2, CellPoint) {
    const int64_t r = static_cast<int64_t>(((DiscHash(ci, cj, k) >> 4) & 0xFFFu) | 0x1000u);
    if (d2 >= r * r) return;
    const int64_t q = Round(static_cast<float>(static_cast<double>(d2) / static_cast<double>(r * r) * 65536.0));
    int64_t bump = ((65536 - q) * q) >> 17;
    if ((k & 1) != 0) bump >>= 1;
    v += ((0xFFFF - v) * bump) >> 16;
  });
  return Clamp16(v);
}

uint32_t Pattern36(float x, float y) {
  // Ripples: a cosine wave inside every disc, summed about the middle grey.
  const CellSample s = PlaceOnCells(x, y, 0.005f, 0.005f);
  int64_t sum = 0;
  VisitScatteredPoints(s, DiscCount, [&sum](int32_t ci, int32_t cj, int32_t k, int64_t d2, CellPoint) {
    const int64_t radius = 4096 + static_cast<int64_t>(Bits13(DiscHash(ci, cj, k)));
    if (d2 >= radius * radius) return;
    const float d = std::sqrt(static_cast<float>(d2));
    const float r = static_cast<float>(radius);
    const int64_t q = Round(static_cast<float>(static_cast<double>(d2) / static_cast<double>(radius * radius) * 65536.0));
    const int64_t w = Round(std::cos((r - d) / 256.0f) * 32767.0f * 4096.0f / r);
    const int64_t k2 = ((65536 - q) * (65536 - q)) >> 16;
    sum += (k2 * ((((w * q) >> 16) * k2) >> 16)) >> 15;
  });
  return Clamp16(sum + 0x7FFF);
}

uint32_t Pattern37(float x, float y) {
  uint32_t hash = 0;
  const int64_t d = DiscDistance(x, y, hash);
  if (d < 0) return 0;
  return static_cast<uint32_t>((static_cast<int64_t>(hash) * (0x10000 - (d >> 14))) >> 16);
}

constexpr NoisePatternFunction kPatterns[kNoisePatternCount] = {
    Pattern0,  Pattern1,  Pattern2,  Pattern3,  Pattern4,  Pattern5,  Pattern6,  Pattern7,  Pattern8,  Pattern9,
    Pattern10, Pattern11, Pattern12, Pattern13, Pattern14, Pattern15, Pattern16, Pattern17, Pattern18, Pattern19,
    Pattern20, Pattern21, Pattern22, Pattern23, Pattern24, Pattern25, Pattern26, Pattern27, Pattern28, Pattern29,
    Pattern30, Pattern31, Pattern32, Pattern33, Pattern34, Pattern35, Pattern36, Pattern37,
};

// ---- Blends ---------------------------------------------------------------

// (w x op + (65536 - w) x p) >> 16; at most 65536 x 65535, so 32 bits hold it.
inline void Weighted(uint16_t& p, uint32_t op, uint32_t w) {
  p = static_cast<uint16_t>((w * op + (65536u - w) * p) >> 16);
}

inline uint32_t Difference(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

void BlendReplace(uint16_t& p, uint32_t a, uint32_t w) { Weighted(p, a, w); }
void BlendAdd(uint16_t& p, uint32_t a, uint32_t w) { Weighted(p, std::min<uint32_t>(a + p, 0xFFFFu), w); }
void BlendSubtract(uint16_t& p, uint32_t a, uint32_t w) { Weighted(p, a < p ? p - a : 0u, w); }
void BlendMultiply(uint16_t& p, uint32_t a, uint32_t w) { Weighted(p, (a * p) >> 16, w); }
void BlendDifference(uint16_t& p, uint32_t a, uint32_t w) { Weighted(p, Difference(p, a), w); }
void BlendExclusion(uint16_t& p, uint32_t a, uint32_t w) { Weighted(p, 0xFFFFu - Difference(p, a), w); }
void BlendAverage(uint16_t& p, uint32_t a, uint32_t w) {
  const uint32_t op = (a + p) >> 1;
  p = static_cast<uint16_t>((((65536u - w) * p) >> 16) + ((w * op) >> 16));
}
void BlendLighten(uint16_t& p, uint32_t a, uint32_t w) { Weighted(p, std::max<uint32_t>(a, p), w); }
void BlendDarken(uint16_t& p, uint32_t a, uint32_t w) { Weighted(p, std::min<uint32_t>(a, p), w); }
void BlendOverlay(uint16_t& p, uint32_t a, uint32_t w) {
  const uint32_t op = p < 0x8000u ? a * p / 0x8000u : 0xFFFFu - (((0xFFFFu - a) * (0xFFFFu - p)) >> 15);
  Weighted(p, op, w);
}
void BlendSet(uint16_t& p, uint32_t a, uint32_t) { p = static_cast<uint16_t>(a); }

constexpr NoiseBlendFunction kBlends[12] = {
    BlendReplace, BlendAdd,     BlendSubtract, BlendMultiply, BlendDifference, BlendExclusion,
    BlendAverage, BlendLighten, BlendDarken,   BlendOverlay,  nullptr,         nullptr,
};

// ---- The record -----------------------------------------------------------

constexpr int32_t kTagScale = 0x7363616C;   // scal
constexpr int32_t kTagAngle = 0x616E676C;   // angl
constexpr int32_t kTagActive = 0x61637476;  // actv
constexpr int32_t kTagPan = 0x70616E6E;     // pann
constexpr int32_t kTagAmount = 0x626C616D;  // blam
constexpr int32_t kTagType = 0x74797065;    // type
constexpr int32_t kTagBlend = 0x626C6E64;   // blnd
constexpr int32_t kTagRamp = 0x67726164;    // grad
constexpr int32_t kTagSeed = 0x73656564;    // seed


}  // namespace

// ---- Tables and primitives --------------------------------------------------

void FillNoiseTables() {
  if (g_int_gradients[0].x != 0 || g_int_gradients[0].y != 0) return;
  uint32_t s1 = 10000, s2 = 0;
  for (int32_t i = 0; i < kNoiseTableSize; ++i) {
    s1 = 36969u * (s1 & 0xFFFFu) + (s1 >> 16) + kLattice;
    s2 = 18000u * (s2 & 0xFFFFu) + (s2 >> 16) + kGolden;
    uint32_t v = s1 ^ s2;
    v = (v ^ (v << 16)) & 0x0FFFFFFFu;
    const float angle = static_cast<float>(v) * (1.0f / 268435456.0f) * 6.2831855f;
    const float cx = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float cy = static_cast<float>(std::sin(static_cast<double>(angle)));
    g_float_gradients[i] = {cx, cy};
    g_int_gradients[i] = {static_cast<int32_t>(std::lrint(cx * 32767.0f)), static_cast<int32_t>(std::lrint(cy * 32767.0f))};
  }
}

const NoiseGradientFloat* GetNoiseFloatGradients() { return g_float_gradients; }
const NoiseGradientInt* GetNoiseIntGradients() { return g_int_gradients; }
RandomGen& NoiseSeed() { return g_seed; }

uint32_t NoiseGradient2D(float x, float y) {
  const int32_t px = Round(x * 204.0f), py = Round(y * 204.0f);
  const int32_t cx = px >> 15, cy = py >> 15;
  const int32_t fx = px & 0x7FFF, fy = py & 0x7FFF;
  const NoiseGradientInt& g00 = g_int_gradients[CellHash(cx, cy) & 0xFFFu];
  const NoiseGradientInt& g10 = g_int_gradients[CellHash(cx + 1, cy) & 0xFFFu];
  const NoiseGradientInt& g01 = g_int_gradients[CellHash(cx, cy + 1) & 0xFFFu];
  const NoiseGradientInt& g11 = g_int_gradients[CellHash(cx + 1, cy + 1) & 0xFFFu];
  // Each dot product fits 31 bits: unit vectors of 32767 against offsets
  // below 32768 on each axis.
  const uint32_t k = static_cast<uint32_t>(((g00.x * fx + g00.y * fy) >> 15) + 0x7FFF);
  const uint32_t l = static_cast<uint32_t>(((g10.x * (fx - 0x7FFF) + g10.y * fy) >> 15) + 0x7FFF);
  const uint32_t m = static_cast<uint32_t>(((g01.x * fx + g01.y * (fy - 0x7FFF)) >> 15) + 0x7FFF);
  const uint32_t n = static_cast<uint32_t>(((g11.x * (fx - 0x7FFF) + g11.y * (fy - 0x7FFF)) >> 15) + 0x7FFF);
  const uint32_t sx = 2u * static_cast<uint32_t>(fx), sy = 2u * static_cast<uint32_t>(fy);
  const uint32_t wx = ((((sx * sx) >> 16) * (0x18000u - sx)) * 2) >> 16;
  const uint32_t wy = ((((sy * sy) >> 16) * (0x18000u - sy)) * 2) >> 16;
  const uint32_t p = (k + (((l - k) * wx) >> 16)) & 0xFFFFu;
  const uint32_t q = (m + (((n - m) * wx) >> 16)) & 0xFFFFu;
  return (p + (((q - p) * wy) >> 16)) & 0xFFFFu;
}

uint32_t NoiseFractal2D(float x, float y) {
  uint32_t sum = 0;
  for (int k = 0; k < 5; ++k) {
    const float f = static_cast<float>(1 << k);
    sum += NoiseGradient2D(f * x, f * y) << (4 - k);
  }
  return sum >> 5;
}

float NoiseGradient2DFloat(float x, float y) {
  const int32_t px = Round(x * 204.0f), py = Round(y * 204.0f);
  const int32_t cx = px >> 15, cy = py >> 15;
  const float u = static_cast<float>(px & 0x7FFF) / 32767.0f;
  const float t = static_cast<float>(py & 0x7FFF) / 32767.0f;
  const NoiseGradientFloat& g00 = g_float_gradients[CellHash(cx, cy) & 0xFFFu];
  const NoiseGradientFloat& g10 = g_float_gradients[CellHash(cx + 1, cy) & 0xFFFu];
  const NoiseGradientFloat& g01 = g_float_gradients[CellHash(cx, cy + 1) & 0xFFFu];
  const NoiseGradientFloat& g11 = g_float_gradients[CellHash(cx + 1, cy + 1) & 0xFFFu];
  const float k = g00.x * u + g00.y * t;
  const float l = g10.x * (u - 1.0f) + g10.y * t;
  const float m = g01.x * u + g01.y * (t - 1.0f);
  const float n = g11.x * (u - 1.0f) + g11.y * (t - 1.0f);
  const float wu = (3.0f - 2.0f * u) * u * u;
  const float wt = (3.0f - 2.0f * t) * t * t;
  const float p = k + (l - k) * wu;
  const float q = m + (n - m) * wu;
  return p + (q - p) * wt;
}

float NoiseTurbulence(float x, float y, float scale) {
  if (scale != g_turbulence_scale) {
    g_turbulence_scale = scale;
    g_turbulence_octaves = static_cast<float>(7.0 - std::log(static_cast<double>(scale)) / std::log(2.0));
  }
  const float d = g_turbulence_octaves;
  float e = 16.0f * NoiseGradient2DFloat(x, y);
  for (int k = 1; k <= 4 && d > static_cast<float>(k); ++k) {
    const float f = static_cast<float>(1 << k);
    e += NoiseGradient2DFloat(f * x, f * y) * std::min(d - static_cast<float>(k), 1.0f) *
         static_cast<float>(1 << (4 - k));
  }
  return std::fabs(e) / 31.0f;
}

uint32_t NoiseCells(float x, float y, int32_t shift) {
  const NearestPoints n = FindNearestPoints(x, y, 0.01f);
  const int64_t v = n.f1 >> std::clamp(shift, 0, 62);
  return v <= 0xFFFF ? static_cast<uint32_t>(0xFFFF - v) : 0u;
}

uint32_t NoiseCellBorders(float x, float y) {
  const NearestPoints n = FindNearestPoints(x, y, 0.005f);
  return static_cast<uint32_t>(std::min<int64_t>(n.f2 - n.f1, 0x1FFFFFFF));
}

NoiseBlendFunction GetNoiseBlendFunction(int32_t mode) {
  if (mode >= 0 && mode < 12) return kBlends[mode];
  return BlendSet;
}

NoisePatternFunction GetNoisePatternFunction(int32_t type) {
  return type >= 0 && type < kNoisePatternCount ? kPatterns[type] : nullptr;
}

// ---- CNoise -------------------------------------------------------------------

CNoise::CNoise() : ramp_(0xFF000000u, 0xFFFFFFFFu) {
  ramp_.SetGreyMode(1);
  pattern_ = GetNoisePatternFunction(type_);
  blend_ = GetNoiseBlendFunction(blend_mode_);
  FillNoiseTables();
}

CNoise::~CNoise() = default;

void CNoise::SetType(int32_t type) {
  type_ = type;
  changed_ = 1;
  pattern_ = GetNoisePatternFunction(type);
}

void CNoise::SetBlendMode(int32_t mode) {
  blend_mode_ = mode;
  changed_ = 1;
  blend_ = GetNoiseBlendFunction(mode);
  if (mode == 11) {
    const int32_t second = static_cast<int32_t>((g_seed.Next16() * 38u) >> 16);
    const int32_t current = type_;
    SetType(second);
    second_pattern_ = pattern_;
    second_type_ = second;
    SetType(current);
  }
}

void CNoise::SetScaleX(float value) {
  scale_x_ = value;
  scale_y_ = value > 0.0f ? std::clamp(scale_y_, value / 30.0f, value * 30.0f) : value / 30.0f;
  changed_ = 1;
}

void CNoise::SetScaleY(float value) {
  scale_y_ = value;
  scale_x_ = value > 0.0f ? std::clamp(scale_x_, value / 30.0f, value * 30.0f) : value / 30.0f;
  changed_ = 1;
}

void CNoise::SetAngle(float angle) {
  angle_ = angle;
  changed_ = 1;
}

void CNoise::SetActive(int32_t active) {
  active_ = active;
  changed_ = 1;
}

void CNoise::SetPan(float x, float y) {
  pan_x_ = x;
  pan_y_ = y;
  changed_ = 1;
}

void CNoise::SetBlendAmount(float amount) {
  blend_amount_ = amount;
  changed_ = 1;
}

void CNoise::SetSeed(int64_t seed) {
  seed_ = seed;
  changed_ = 1;
}

ResultCode CNoise::Write(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  int64_t start = 0;
  ResultCode code;
  if ((code = BeginChunk(stream, kRecordTag, &start)) != kResultSuccess) return code;
  if ((code = WriteChunkFloatPair(stream, kTagScale, scale_x_, scale_y_)) != kResultSuccess) return code;
  if ((code = WriteChunkFloat(stream, kTagAngle, angle_)) != kResultSuccess) return code;
  if ((code = WriteChunkInt32(stream, kTagActive, active_)) != kResultSuccess) return code;
  if ((code = WriteChunkFloatPair(stream, kTagPan, pan_x_, pan_y_)) != kResultSuccess) return code;
  if ((code = WriteChunkFloat(stream, kTagAmount, blend_amount_)) != kResultSuccess) return code;
  if ((code = WriteChunkUInt32(stream, kTagType, static_cast<uint32_t>(type_))) != kResultSuccess) return code;
  if ((code = WriteChunkUInt32(stream, kTagBlend, static_cast<uint32_t>(blend_mode_))) != kResultSuccess) return code;
  int64_t ramp_start = 0;
  if ((code = BeginChunk(stream, static_cast<uint32_t>(kTagRamp), &ramp_start)) != kResultSuccess) return code;
  if ((code = ramp_.Write(stream)) != kResultSuccess) return code;
  if ((code = EndChunk(stream, ramp_start)) != kResultSuccess) return code;
  if ((code = WriteChunkInt64(stream, kTagSeed, seed_)) != kResultSuccess) return code;
  return EndChunk(stream, start);
}

ResultCode CNoise::Read(vCStream* stream) {
  int64_t size = 0;
  ResultCode code = ReadRecordHeader(stream, static_cast<uint32_t>(kRecordTag), &size);
  if (code != kResultSuccess || size == 0) return code;
  changed_ = 1;
  read_error_ = kResultSuccess;
  code = ReadChunks(stream, size);
  return read_error_ != kResultSuccess ? read_error_ : code;
}

ResultCode CNoise::ReadChunk(vCStream* stream, int32_t tag, int64_t payload_size) {
  // After the first failure the rest of the record is passed over.
  if (read_error_ != kResultSuccess) return read_error_;
  ChunkFieldCheck check(&read_error_, payload_size);
  switch (tag) {
    case kTagActive: {
      int32_t v = 0;
      if (check.Need(4) && check.Keep(stream->ReadInt32(v))) SetActive(v);
      break;
    }
    case kTagAngle: {
      float v = 0.0f;
      if (check.Need(4) && check.Keep(stream->ReadFloat(v))) SetAngle(v);
      break;
    }
    case kTagAmount: {
      float v = 0.0f;
      if (check.Need(4) && check.Keep(stream->ReadFloat(v))) SetBlendAmount(v);
      break;
    }
    case kTagBlend: {
      uint32_t v = 0;
      if (check.Need(4) && check.Keep(stream->ReadUInt32(v))) SetBlendMode(static_cast<int32_t>(v));
      break;
    }
    case kTagRamp: {
      // The ramp reads from its payload alone, so that its own counts cannot
      // reach into the sub-records after it.
      vCMemFile payload;
      const int64_t at = stream->GetPosition();
      if (check.Keep(payload.CopyFrom(*stream, at, payload_size)) && check.Keep(payload.Rewind()) && check.Keep(ramp_.Read(&payload))) {
        changed_ = 1;
      }
      break;
    }
    case kTagPan: {
      float x = 0.0f, y = 0.0f;
      if (check.Need(8) && check.Keep(stream->ReadFloat(x)) && check.Keep(stream->ReadFloat(y))) SetPan(x, y);
      break;
    }
    case kTagScale: {
      float x = 0.0f, y = 0.0f;
      if (check.Need(8) && check.Keep(stream->ReadFloat(x)) && check.Keep(stream->ReadFloat(y))) {
        SetScaleX(x);
        SetScaleY(y);
      }
      break;
    }
    case kTagSeed: {
      int64_t v = 0;
      if (check.Need(8) && check.Keep(stream->ReadInt64(v))) SetSeed(v);
      break;
    }
    case kTagType: {
      uint32_t v = 0;
      if (check.Need(4) && check.Keep(stream->ReadUInt32(v))) SetType(static_cast<int32_t>(v));
      break;
    }
    default:
      break;
  }
  return read_error_;
}
