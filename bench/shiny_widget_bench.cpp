// A 1920 x 1080 shiny widget over a rounded slab with soft corners, lit by the
// two default lights, without and with a reflected environment picture.
//
//   BM_ShinyFullRender   heights built and blurred, then shaded and resampled
//   BM_ShinyReshade      only the shading and the resampling (a light or the
//                        angle changed), the case of an animated button
//   BM_ShinyFloor        the yardstick of the reshade: the same steps (normals
//                        from the slopes, base light, reflection, two lights
//                        with highlight and diffuse terms, the spill into
//                        white, the turned bilinear resampling) as an AVX2
//                        loop of eight pixels in single precision with fused
//                        multiply-adds, one thread, without the widget's
//                        exact integers (on an AVX2 processor only)
// items_per_second is widget pixels per second.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/shiny_widget.h"

namespace {

// The floor relies on this width: FloorResample writes only whole blocks of eight, and 1920 is 240
// of them. A width that is no multiple of eight would leave up to seven columns at the right
// unwritten.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kCorner = 120;

// Returns a new image. Scene passes it to its widget, while BM_ShinyFloor copies the pixels out
// and destroys it itself.
CImage* Slab() {
  auto* image = new CImage(kWidth, kHeight);
  CImNav nav(image);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      // Steps into the corner zone, counted from 1 at its inner edge to 120 at the picture's edge,
      // the same on both sides: x = 119 and x = 1800 both give 1, x = 0 and x = 1919 both give
      // 120. Between the zones it is 0.
      const int32_t dx = x < kCorner ? kCorner - x : (x >= kWidth - kCorner ? x - kWidth + kCorner + 1 : 0);
      const int32_t dy = y < kCorner ? kCorner - y : (y >= kHeight - kCorner ? y - kHeight + kCorner + 1 : 0);
      // Because the test includes equality, the outermost row and column are clear all round: at
      // (0, 500) dx is 120 and 14400 >= 14400, while (1, 500) has 119 and stays opaque.
      nav.GetRow(y)[x] = dx * dx + dy * dy >= kCorner * kCorner ? 0 : 0xFF3868B0u;
    }
  }
  return image;
}

// The angle, curvature and environment gradient are repeated by hand in BM_ShinyFloor. Change them
// in both places, or the floor no longer measures the same scene.
struct Scene {
  explicit Scene(bool with_environment) {
    widget.SetSize(kWidth, kHeight, 0);
    widget.SetSourceImage(Slab(), 0);
    widget.angle = 0.05f;
    widget.curvature = 0.2f;
    if (with_environment) {
      widget.environment_image = new CImage(256, 256);
      CImNav nav(widget.environment_image);
      for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x)
          nav.GetRow(y)[x] = 0xFF000000u | (static_cast<uint32_t>(x) << 16) | static_cast<uint32_t>(y);
    }
  }
  CShinyWidget widget;
};

void BM_ShinyFullRender(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  for (auto _ : state) {
    scene.widget.height_dirty = 1;
    benchmark::DoNotOptimize(scene.widget.PaintImage());
  }
  // The product runs from left to right starting with the 64-bit iteration count. In 32 bits it
  // would overflow after 1035 iterations of 2,073,600 pixels.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ShinyFullRender)->Arg(0)->Arg(1)->ArgName("environment")->Unit(benchmark::kMillisecond);

void BM_ShinyReshade(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  // One paint before the timed loop builds the heights, so the first timed iteration doesn't pay
  // for them.
  scene.widget.PaintImage();
  for (auto _ : state) {
    scene.widget.shine_dirty = 1;
    benchmark::DoNotOptimize(scene.widget.PaintImage());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ShinyReshade)->Arg(0)->Arg(1)->ArgName("environment")->Unit(benchmark::kMillisecond);

// ---- The floor ----

struct FloorLight {
  // Both direction and half are unit vectors, and colour is red, green, blue from 0 to 1, already
  // scaled by the light's alpha.
  float direction[3];
  float half[3];
  float colour[3];
  float specular, exponent;
};

FloorLight MakeFloorLight(float x, float y, float z, uint32_t colour) {
  FloorLight l{};
  const float length = std::sqrt(x * x + y * y + z * z);
  const float d[3] = {x / length, y / length, z / length};
  // The viewer looks along (0, 0, 1), so adding 1 to z and normalising gives the half vector. The
  // light at (-50, 50, 40) has direction (-0.615, 0.615, 0.492) and half vector (-0.356, 0.356,
  // 0.864). The input must not be the zero vector or point along negative z, since either divides
  // by zero.
  const float hz = d[2] + 1.0f;
  const float half_length = std::sqrt(d[0] * d[0] + d[1] * d[1] + hz * hz);
  const float h[3] = {d[0] / half_length, d[1] / half_length, hz / half_length};
  const float alpha = static_cast<float>(colour >> 24) / 255.0f;
  for (int c = 0; c < 3; ++c) {
    l.direction[c] = d[c];
    l.half[c] = h[c];
    // The shift runs 16, 8, 0 for red, green, blue. For 0x80D0D0FF alpha is 0.502, so red becomes
    // 0.502 * 208 / 255 = 0.409.
    l.colour[c] = alpha * static_cast<float>((colour >> (16 - 8 * c)) & 255) / 255.0f;
  }
  l.specular = 0.8f;
  l.exponent = 42.0f;
  return l;
}

// AVX2 eight pixels at a time, in single precision.
#define TINTORA_FLOOR __attribute__((target("avx2,fma"), always_inline)) inline
using F = __m256;
using N = __m256i;
TINTORA_FLOOR F Splat(float v) { return _mm256_set1_ps(v); }
// The shift is logical, so a top byte of 255 comes out as 255 at shift 24 and not as a negative
// number.
TINTORA_FLOOR F Byte(N p, int shift) {
  return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, shift), _mm256_set1_epi32(255)));
}
TINTORA_FLOOR F Mix(F a, F b, F t) { return _mm256_fmadd_ps(_mm256_sub_ps(b, a), t, a); }
TINTORA_FLOOR F Dot(F x, F y, F z, const float* v) {
  return _mm256_fmadd_ps(x, Splat(v[0]), _mm256_fmadd_ps(y, Splat(v[1]), _mm256_mul_ps(z, Splat(v[2]))));
}
// The four neighbours of each (x, y) of a picture, gathered once.
struct Corners {
  // The first digit is the row and the second the column: p01 lies to the right of p00 and p10
  // below it. Pixels stay packed so that all the channels share one set of four gathers.
  N p00, p01, p10, p11;
};
// Indices count pixels, not bytes. Each must have a column to its right and a row below it, which
// the callers ensure by clamping their coordinates first.
TINTORA_FLOOR Corners Gather(const uint32_t* picture, N at, int stride) {
  const auto* base = reinterpret_cast<const int*>(picture);
  return {_mm256_i32gather_epi32(base, at, 4), _mm256_i32gather_epi32(base, _mm256_add_epi32(at, _mm256_set1_epi32(1)), 4),
          _mm256_i32gather_epi32(base, _mm256_add_epi32(at, _mm256_set1_epi32(stride)), 4),
          _mm256_i32gather_epi32(base, _mm256_add_epi32(at, _mm256_set1_epi32(stride + 1)), 4)};
}
// One channel of the corners mixed by (fx, fy).
TINTORA_FLOOR F Bilinear(const Corners& q, F fx, F fy, int shift) {
  return Mix(Mix(Byte(q.p00, shift), Byte(q.p01, shift), fx), Mix(Byte(q.p10, shift), Byte(q.p11, shift), fx), fy);
}

// Turns heights into normals and lights the source colour with them, leaving the result unturned
// for FloorResample. The environment switch is a template argument, so the inner loop carries no
// test for it and the false form never reads env.
template <bool kEnvironment>
__attribute__((target("avx2,fma"))) void FloorShade(const float* heights, const uint32_t* source,
                                                    const uint32_t* env, int env_w, int env_h,
                                                    const FloorLight* lights, int width, int height,
                                                    float curvature, uint32_t* shaded) {
  const float k = 8.0f * curvature;
  const F lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  for (int y = 0; y < height; ++y) {
    const float* row = heights + y * width;
    // At the first and last row the missing neighbour is replaced by the row itself, so the slope
    // there spans one pixel instead of two.
    const float* up = heights + std::max(y - 1, 0) * width;
    const float* down = heights + std::min(y + 1, height - 1) * width;
    const float cy = static_cast<float>(y - height / 2);
    // Starting at 1 and stopping while x + 8 < width keeps the reads at x - 1 and x + 1 inside the
    // row. At 1920 the last block starts at 1905, so column 0 and columns 1913 to 1919 are not
    // written and keep the zeros of the caller's buffer.
    for (int x = 1; x + 8 < width; x += 8) {
      const N p = _mm256_loadu_si256(reinterpret_cast<const N*>(source + y * width + x));
      const F cx = _mm256_add_ps(Splat(static_cast<float>(x - width / 2)), lanes);
      // Left minus right tilts the normal away from rising ground, and the curvature term tilts it
      // outward from the centre. In the middle row at x = 5 the rim gives -8192 and the curvature
      // -955 * 1.6 = -1528, so gx is about -9720, nx -0.889 and nz 0.457.
      const F gx = _mm256_fmadd_ps(cx, Splat(k), _mm256_sub_ps(_mm256_loadu_ps(row + x - 1), _mm256_loadu_ps(row + x + 1)));
      // The sign is opposite to that of gx because positive y of the normal points up the picture
      // while rows count downwards.
      const F gy = _mm256_sub_ps(_mm256_sub_ps(_mm256_loadu_ps(down + x), _mm256_loadu_ps(up + x)), Splat(cy * k));
      // The constant is 5000 squared, the fixed z part of the normal, so the root can't be zero
      // even on flat ground.
      const F inverse =
          _mm256_div_ps(Splat(1.0f), _mm256_sqrt_ps(_mm256_fmadd_ps(gx, gx, _mm256_fmadd_ps(gy, gy, Splat(25000000.0f)))));
      const F nx = _mm256_mul_ps(gx, inverse), ny = _mm256_mul_ps(gy, inverse), nz = _mm256_mul_ps(Splat(5000.0f), inverse);
      F f[3], sum[3];
      for (int c = 0; c < 3; ++c) {
        f[c] = _mm256_mul_ps(Byte(p, 16 - 8 * c), Splat(1.0f / 255.0f));
        sum[c] = _mm256_mul_ps(f[c], Splat(0.2f));
      }
      if constexpr (kEnvironment) {
        const float ex = static_cast<float>(env_w - 1), ey = static_cast<float>(env_h - 1);
        // Maps nx from -1..1 to the picture's columns. The upper clamp stops just short of the
        // last column so that the right neighbour exists: with 256 columns u ends at 254.999,
        // which reads columns 254 and 255.
        const F u = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_fmadd_ps(nx, Splat(0.5f), Splat(0.5f)), Splat(ex)),
                                                _mm256_setzero_ps()), Splat(ex - 0.001f));
        // The negated term flips the axis, so a normal pointing up reads the environment's top
        // row.
        const F v = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_fnmadd_ps(ny, Splat(0.5f), Splat(0.5f)), Splat(ey)),
                                                _mm256_setzero_ps()), Splat(ey - 0.001f));
        const F iu = _mm256_floor_ps(u), iv = _mm256_floor_ps(v);
        const N at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_cvttps_epi32(iv), _mm256_set1_epi32(env_w)),
                                      _mm256_cvttps_epi32(iu));
        const Corners corners = Gather(env, at, env_w);
        for (int c = 0; c < 3; ++c) {
          const F e = Bilinear(corners, _mm256_sub_ps(u, iu), _mm256_sub_ps(v, iv), 16 - 8 * c);
          // e is still 0 to 255 while f is 0 to 1; the factor is (200 / 255) / 255, so a full
          // environment channel adds 0.784 of the surface colour.
          sum[c] = _mm256_fmadd_ps(_mm256_mul_ps(e, Splat(200.0f / 65025.0f)), f[c], sum[c]);
        }
      }
      for (int i = 0; i < 2; ++i) {
        const FloorLight& l = lights[i];
        const F v = _mm256_max_ps(Dot(nx, ny, nz, l.half), _mm256_setzero_ps());
        const F w = _mm256_div_ps(_mm256_mul_ps(v, Splat(l.specular)),
                                  _mm256_fmadd_ps(_mm256_sub_ps(Splat(1.0f), v), Splat(l.exponent), v));
        const F d = _mm256_max_ps(Dot(nx, ny, nz, l.direction), _mm256_setzero_ps());
        for (int c = 0; c < 3; ++c) {
          // f is tinted in place and carried to the next light, so the order of the lights affects
          // the result.
          f[c] = _mm256_mul_ps(f[c], Splat(l.colour[c]));
          sum[c] = _mm256_fmadd_ps(_mm256_fmadd_ps(d, Splat(l.colour[c]), w), f[c], sum[c]);
        }
      }
      // What passes full intensity whitens the others.
      const F spill = _mm256_mul_ps(
          _mm256_sub_ps(_mm256_max_ps(_mm256_max_ps(sum[0], sum[1]), _mm256_max_ps(sum[2], Splat(1.0f))), Splat(1.0f)),
          Splat(0.5f));
      N colour = _mm256_and_si256(p, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
      for (int c = 0; c < 3; ++c) {
        // Sums of (1.4, 0.6, 0.2) spill 0.2 and become (1, 0.8, 0.4). The cap at 1 must come
        // before the scaling, or a channel would run into its neighbour's bits.
        const N byte = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_min_ps(_mm256_add_ps(sum[c], spill), Splat(1.0f)), Splat(255.0f)));
        colour = _mm256_or_si256(colour, _mm256_slli_epi32(byte, 16 - 8 * c));
      }
      // The ambient and light terms ignore alpha, so fully clear pixels are forced to zero here.
      // The intrinsic inverts its first operand, so the mask must come first.
      const N clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(p, 24), _mm256_setzero_si256());
      _mm256_storeu_si256(reinterpret_cast<N*>(shaded + y * width + x), _mm256_andnot_si256(clear, colour));
    }
  }
}

// Walks the target and finds for each pixel the place in the shaded picture it comes from, so the
// turned result has no holes.
__attribute__((target("avx2,fma"))) void FloorResample(const uint32_t* shaded, int width, int height, float angle,
                                                       uint32_t* target) {
  const float c = std::cos(angle), s = std::sin(angle);
  // The last usable position is two short of the size, which leaves room for the right and lower
  // neighbours that Gather reads.
  const F last_x = Splat(static_cast<float>(width - 2)), last_y = Splat(static_cast<float>(height - 2));
  const F lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  for (int y = 0; y < height; ++y) {
    const float dy = static_cast<float>(y) + 0.5f - height * 0.5f;
    for (int x = 0; x + 8 <= width; x += 8) {
      const F dx = _mm256_add_ps(Splat(static_cast<float>(x) + 0.5f - width * 0.5f), lanes);
      // Rotates about the picture's centre, measured at pixel centres. With angle 0, x = 0 gives
      // -959.5 + 959.5 = 0, so an unturned picture maps onto itself.
      const F sx = _mm256_fmadd_ps(dx, Splat(c), Splat(width * 0.5f - 0.5f - dy * s));
      const F sy = _mm256_fmadd_ps(dx, Splat(s), Splat(height * 0.5f - 0.5f + dy * c));
      const F inside = _mm256_and_ps(
          _mm256_and_ps(_mm256_cmp_ps(sx, _mm256_setzero_ps(), _CMP_GE_OQ), _mm256_cmp_ps(sy, _mm256_setzero_ps(), _CMP_GE_OQ)),
          _mm256_and_ps(_mm256_cmp_ps(sx, last_x, _CMP_LE_OQ), _mm256_cmp_ps(sy, last_y, _CMP_LE_OQ)));
      // Lanes outside the picture are gathered too, so their coordinates are clamped to valid
      // ones. The inside mask, taken before the clamp, later sets those pixels to zero.
      const F cx = _mm256_min_ps(_mm256_max_ps(sx, _mm256_setzero_ps()), last_x);
      const F cy = _mm256_min_ps(_mm256_max_ps(sy, _mm256_setzero_ps()), last_y);
      const F ix = _mm256_floor_ps(cx), iy = _mm256_floor_ps(cy);
      const N at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_cvttps_epi32(iy), _mm256_set1_epi32(width)),
                                    _mm256_cvttps_epi32(ix));
      N mixed = _mm256_setzero_si256();
      const Corners corners = Gather(shaded, at, width);
      for (int shift = 0; shift < 32; shift += 8) {
        const F channel = Bilinear(corners, _mm256_sub_ps(cx, ix), _mm256_sub_ps(cy, iy), shift);
        mixed = _mm256_or_si256(mixed, _mm256_slli_epi32(_mm256_cvttps_epi32(channel), shift));
      }
      _mm256_storeu_si256(reinterpret_cast<N*>(target + y * width + x),
                          _mm256_and_si256(_mm256_castps_si256(inside), mixed));
    }
  }
}

void BM_ShinyFloor(benchmark::State& state) {
  // The shading functions are compiled for AVX2 and FMA whatever the build's target, so the
  // processor is asked before either is called.
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
    state.SkipWithError("the floor is an AVX2 loop");
    return;
  }
  CImage* slab = Slab();
  std::vector<uint32_t> source(static_cast<size_t>(kWidth) * kHeight), shaded(source.size()), target(source.size());
  std::vector<float> heights(source.size());
  {
    // The block ends the navigator's life before the slab is destroyed below.
    CImNav slab_nav(slab);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) source[y * kWidth + x] = slab_nav.GetRow(y)[x];
  }
  slab->destroy(1);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      // A rounded rim, as the blurred alpha gives.
      const float edge = static_cast<float>(std::min({x, y, kWidth - 1 - x, kHeight - 1 - y}));
      // A straight ramp over 16 pixels from the nearest side: 4 pixels in gives 16383.75, and from
      // 16 on it stays at 65535.
      heights[y * kWidth + x] = 65535.0f * std::min(edge / 16.0f, 1.0f);
    }
  }
  std::vector<uint32_t> env(256 * 256);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) env[y * 256 + x] = 0xFF000000u | (static_cast<uint32_t>(x) << 16) | y;
  const FloorLight lights[2] = {MakeFloorLight(-50, 50, 40, 0xFFFFFFFFu), MakeFloorLight(100, -100, 10, 0x80D0D0FFu)};
  for (auto _ : state) {
    // The choice is made once per picture, so its cost doesn't reach the pixel loops.
    if (state.range(0) != 0) {
      FloorShade<true>(heights.data(), source.data(), env.data(), 256, 256, lights, kWidth, kHeight, 0.2f,
                       shaded.data());
    } else {
      FloorShade<false>(heights.data(), source.data(), env.data(), 256, 256, lights, kWidth, kHeight, 0.2f,
                        shaded.data());
    }
    FloorResample(shaded.data(), kWidth, kHeight, 0.05f, target.data());
    // Exposing the pointer and then clobbering memory makes the compiler treat the stored pixels
    // as read, so the work can't be dropped.
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ShinyFloor)->Arg(0)->Arg(1)->ArgName("environment")->Unit(benchmark::kMillisecond);

}  // namespace
