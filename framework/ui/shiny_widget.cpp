/*
 * Lights a flat picture as though it were embossed, and leaves the result, turned and scaled, in
 * the widget's image. Setting a source or receiving the shine message just raises a dirty flag;
 * the next Draw sees it and repaints through PaintImage. The source's alpha is blurred into a
 * height map, differences between neighbouring heights give each pixel a normal, and the normals
 * pick up the base light, the environment picture and the lights. Shading runs at the height map's
 * size into a temporary picture, which is then resampled into the widget image. The pixel code
 * here and the vector rows must agree to the last bit, so a change to the arithmetic of one has to
 * be made in the other.
 */
#include "framework/ui/shiny_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/core/geometry.h"
#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/blur.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/row_targets.h"
#include "framework/ui/shiny_shading_simd.h"

namespace {

constexpr int32_t kFull = 0xFFFFFF;  // a channel sum at full intensity, before its top byte is taken

// Pooled images belong to their pool and are merely let go of; others are destroyed here. The
// caller's pointer is nulled either way, so a second call does nothing.
void ReleaseUnlessPooled(CImage*& image) {
  if (image != nullptr && image->IsPooled() == 0) image->destroy(1);
  image = nullptr;
}

int32_t Rnd(double v) { return RoundToEven(v); }

// Normals hold 1.0 as 16384, so the shift by 14 returns the product to the scale of v: (0, 0,
// 16384) with v[2] = 65536 gives 65536. The sum is taken in 64 bits because the products can pass
// 32. The shift floors, so a sum of -1 gives -1, not 0.
int32_t Dot14(const ShinyNormal& n, const int32_t* v) {
  const int64_t d = static_cast<int64_t>(n.x) * v[0] + static_cast<int64_t>(n.y) * v[1] +
                    static_cast<int64_t>(n.z) * v[2];
  return static_cast<int32_t>(d >> 14);
}

// One step of the environment's bilinear mix, rounded.
int32_t Lerp8(int32_t a, int32_t b, int32_t fraction) { return a + (((b - a) * fraction + 127) >> 8); }

// The environment colour at (u, v) in 1/256 pixel, edge pixels repeated outward.
void EnvironmentColour(const CImNav& env, int32_t u, int32_t v, int32_t out[3]) {
  const int32_t w = env.GetWidth(), h = env.GetHeight();
  // Both neighbours are clamped separately, so off the edge they become the same pixel and the
  // fraction no longer matters. For u = -100 the shift gives -1 and the fraction 156, yet x0 and
  // x1 are both 0.
  const int32_t x0 = std::clamp(u >> 8, 0, w - 1), x1 = std::clamp((u >> 8) + 1, 0, w - 1);
  const int32_t y0 = std::clamp(v >> 8, 0, h - 1), y1 = std::clamp((v >> 8) + 1, 0, h - 1);
  const int32_t fx = u & 255, fy = v & 255;
  const CPixel tl = env.GetRow(y0)[x0], tr = env.GetRow(y0)[x1];
  const CPixel bl = env.GetRow(y1)[x0], br = env.GetRow(y1)[x1];
  for (int32_t c = 0; c < 3; ++c) {
    const int32_t shift = 16 - 8 * c;
    const auto ch = [shift](CPixel p) { return static_cast<int32_t>((p >> shift) & 0xFF); };
    const int32_t top = Lerp8(ch(tl), ch(tr), fx);
    const int32_t bottom = Lerp8(ch(bl), ch(br), fx);
    out[c] = Lerp8(top, bottom, fy);
  }
}

// Pushes what passes full intensity in one channel into the other two, so a
// hot highlight whitens instead of clipping to a hue.
void SpreadOverflow(int64_t& r, int64_t& g, int64_t& b) {
  // The order is red, blue, green, and each step relies on the ones before it. A red of kFull +
  // 1000 becomes kFull, and green and blue gain 500 each.
  if (r > kFull) {
    const int64_t half = (r - kFull) >> 1;
    r = kFull;
    g += half;
    b += half;
  }
  if (b > kFull) {
    const int64_t half = (b - kFull) >> 1;
    b = kFull;
    r += half;
    g += half;
    // Red may have been full already, in which case its share of blue's excess moves on to green.
    // Green is handled last so that it can take this in first.
    if (r > kFull) {
      g += r - kFull;
      r = kFull;
    }
  }
  if (g > kFull) {
    const int64_t half = (g - kFull) >> 1;
    g = kFull;
    r += half;
    b += half;
    if (r > kFull) {
      b += r - kFull;
      r = kFull;
    } else if (b > kFull) {
      r += b - kFull;
      b = kFull;
    }
  }
}

}  // namespace

// The normal is (a f, b f, 5000) brought to a length of 16383, 25000000 being 5000 squared. With a
// = 5000, b = 0 and f = 1 it comes to (11585, 0, 11585), a lean of 45 degrees. The constant term
// also keeps the root above 0 when f is 0.
ShinyNormal ShinyNormalFromGradient(int32_t a, int32_t b, float f) {
  if (a == 0 && b == 0) return {0, 0, 16384};
  const double af = static_cast<double>(a) * f, bf = static_cast<double>(b) * f;
  const double e = 16383.0 / std::sqrt(af * af + bf * bf + 25000000.0);
  return {Rnd(e * af), Rnd(e * bf), Rnd(e * 5000.0)};
}

// Here the height itself sets z, with 32767 as level, and the slopes share what is left of the
// unit length. For a = 3, b = 4, h = 32767 and f = 1, d is 0 and g is 0.2, giving (9830, 13106,
// 0). At h = 65535 d is 1, so the slopes vanish and the normal points straight out.
ShinyNormal ShinyNormalFromHeight(int32_t a, int32_t b, int32_t h, float f) {
  const int32_t hp = h - 32767;
  if (a == 0 && b == 0) return {0, 0, hp >> 1};
  const double d = hp / 32768.0;
  const double af = static_cast<double>(a) * f, bf = static_cast<double>(b) * f;
  const double denominator = bf * bf + af * af;
  // A slope factor of 0 flattens both slopes: the height alone remains.
  if (!(denominator > 0.0)) return {0, 0, Rnd(16383.0 * d)};
  const double g = std::sqrt(std::max(1.0 - d * d, 0.0) / denominator);
  return {Rnd(16383.0 * g * af), Rnd(16383.0 * g * bf), Rnd(16383.0 * d)};
}

// Shared by the widgets that have no lights of their own; Shade falls back to it when the widget's
// list is empty.
vCArray<CLight> LightList;

namespace {

// The default light, then a bluish one from the lower right: a copy of each
// in that order. Nothing more is added once memory runs out.
ResultCode AddDefaultLights() {
  CLight light;
  const ResultCode r = LightList.Add(light);
  if (r != kResultSuccess) return r;
  // The same object is changed and added again, so whatever these two setters leave alone carries
  // over from the first light.
  light.SetDirection(100.0f, -100.0f, 10.0f);
  light.SetColour(0x80D0D0FFu);
  return LightList.Add(light);
}

// Built when the program starts, before any widget shines. The list itself
// needs no construction, so a widget of another file's start-up would find
// it empty rather than unmade.
[[maybe_unused]] const ResultCode g_default_lights_added = AddDefaultLights();

}  // namespace

// Each channel is summed with 16 fraction bits and its top byte taken at the end: a channel of 200
// under a base of 65536, with nothing added, comes back as 200. The source's alpha passes through
// unchanged.
uint32_t ShinyShadePixel(uint32_t source, const ShinyNormal& lighting, const ShinyNormal& reflection,
                         const ShinyShadeInputs& inputs) {
  const int32_t channel[3] = {static_cast<int32_t>(PixelRed(source)), static_cast<int32_t>(PixelGreen(source)),
                              static_cast<int32_t>(PixelBlue(source))};
  const int32_t* base = GetBackgroundLightChannels();
  int64_t sum[3];
  for (int32_t c = 0; c < 3; ++c) sum[c] = static_cast<int64_t>(channel[c]) * base[c];

  if (inputs.environment != nullptr) {
    const CImNav& env = *inputs.environment;
    const int64_t ew = env.GetWidth() - 1, eh = env.GetHeight() - 1;
    // The reflection is turned by the widget's angle in 16.16 fixed point. Its y is negated
    // because normals count y upward while picture rows run downward.
    const int64_t rx = (static_cast<int64_t>(reflection.x) * inputs.c16 - static_cast<int64_t>(reflection.y) * inputs.s16) >> 16;
    const int64_t ry = (-(static_cast<int64_t>(reflection.x) * inputs.s16 + static_cast<int64_t>(reflection.y) * inputs.c16)) >> 16;
    // A level normal reads the middle of the environment, and a component of 16384 reaches its
    // edge. With a width of 257, ew is 256: rx = 0 gives 32768, which is column 128 in 1/256
    // pixel, and rx = 16384 gives 65536, column 256, the last.
    const int64_t u = (ew * 8192 + rx * (ew >> 1)) >> 6;
    const int64_t v = (eh * 8192 + ry * (eh >> 1)) >> 6;
    // Far-off reflection points only ever read the edge; keep them in range of 32 bits.
    const auto clamp_point = [](int64_t p, int64_t extent) {
      return static_cast<int32_t>(std::clamp<int64_t>(p, -256, (extent + 1) * 256));
    };
    int32_t colour[3];
    EnvironmentColour(env, clamp_point(u, ew), clamp_point(v, eh), colour);
    for (int32_t c = 0; c < 3; ++c)
      sum[c] += static_cast<int64_t>(colour[c]) * channel[c] * inputs.environment_strength;
  }

  // The surface colour as tinted by the lights so far. It carries over from one active light to
  // the next, so their order matters: a channel of 200 under two lights of 128 becomes 101, then
  // 51.
  int64_t factor[3] = {channel[0], channel[1], channel[2]};
  if (inputs.lights != nullptr) {
    for (int32_t i = 0; i < inputs.lights->count; ++i) {
      const CLight& light = inputs.lights->data[i];
      if (light.GetActive() == 0) continue;
      const int32_t* lc = light.GetColourChannels();
      const bool negative = light.GetFurtherFlag() != 0;
      for (int32_t c = 0; c < 3; ++c) factor[c] = ((factor[c] * lc[c]) >> 8) + 1;
      // A specular value of 0 skips the highlight but not the diffuse part below.
      const int64_t t = light.GetSpecularFixed();
      if (t != 0) {
        const int64_t v = Dot14(lighting, light.GetHalfVector());
        int64_t w = 0;
        if (v > 0) {
          const int64_t k = light.GetSpecularExponent();
          // A record's size can make the exponent so large that the
          // denominator comes to 0: no highlight then, rather than a fault.
          const int64_t denominator = v + (65536 - v) * k;
          // A highlight curve made without a power function: at v = 65536 it gives the full t, and
          // a larger k makes it drop faster. At v = 32768 with k = 9 the denominator is 327680,
          // leaving a tenth of t.
          w = denominator != 0 ? v * t / denominator : 0;
          if (negative) w = -w;
        }
        // A metallic light's highlight takes on the surface colour through factor; otherwise it
        // keeps the light's own colour.
        for (int32_t c = 0; c < 3; ++c) sum[c] += w * (light.GetMetallic() != 0 ? factor[c] : lc[c]);
      }
      // Surfaces facing away count as 0 instead of taking light away. A light with its further
      // flag set has the sign turned round, so it darkens what it faces.
      int64_t d = std::max(Dot14(lighting, light.GetScaledDirection()), 0);
      if (negative) d = -d;
      // With d = -1 the factor d + 1 is 0 and nothing would be added.
      if (d != -1) {
        for (int32_t c = 0; c < 3; ++c) sum[c] += factor[c] * (((d + 1) * lc[c]) >> 8);
      }
    }
  }

  for (int64_t& s : sum) {
    // Sums from -1 down to -2^28 have this bit set, so a channel driven below zero by negative
    // lights becomes 0. Sums from 2^28 to 2^29 - 1 have it too and also become 0. This has to come
    // before the total is tested.
    if ((s & (int64_t{1} << 28)) != 0) s = 0;
  }
  const uint32_t alpha = source & 0xFF000000u;
  // With this much light in total all three channels would fill up, so the answer is plain white
  // without any spreading.
  if (sum[0] + sum[1] + sum[2] >= 3 * (int64_t{1} << 24)) return alpha | 0xFFFFFFu;
  SpreadOverflow(sum[0], sum[1], sum[2]);
  const auto byte = [](int64_t s) { return static_cast<uint32_t>((s >> 16) & 0xFF); };
  return alpha | (byte(sum[0]) << 16) | (byte(sum[1]) << 8) | byte(sum[2]);
}

// The height map is destroyed without asking about a pool, because SetSourceImage created it for
// this widget alone.
CShinyWidget::~CShinyWidget() {
  ReleaseUnlessPooled(source_image);
  ReleaseUnlessPooled(environment_image);
  if (height_map != nullptr) height_map->destroy(1);
  height_map = nullptr;
}

uint32_t CShinyWidget::GetTypeTag() const { return WidgetTypeTag::kShinyWidget; }

// Just marks the shine as stale; the shading itself waits for the next Draw, so several messages
// in between cost one repaint.
int32_t CShinyWidget::HandleAppMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t) {
  if (message == kMessageShineChanged) shine_dirty = 1;
  return 0;
}

// A failed repaint returns before the base class draws. When an image is still lacking, PaintImage
// reports success with the flags left set, so later draws try again.
ResultCode CShinyWidget::Draw(const Rect& rect, CImage* image, int32_t alpha) {
  if (height_dirty != 0 || shine_dirty != 0) {
    const ResultCode code = PaintImage();
    if (code != kResultSuccess) return code;
  }
  return CImWidget::Draw(rect, image, alpha);
}

ResultCode CShinyWidget::SetSourceImage(CImage* image, int32_t refresh) {
  if (image == nullptr) return kResultBadParameter;
  // Setting the same image again must not free it; that path serves to refresh after its pixels
  // have changed.
  if (source_image != image) ReleaseUnlessPooled(source_image);
  // From here the widget holds the image even if a later step fails, and will release it unless it
  // is pooled, so the caller must not free it.
  source_image = image;
  if (height_map == nullptr) {
    height_map = new CImage;
    if (height_map == nullptr) return kResultOutOfMemory;
  }
  ResultCode code = height_map->Resize(image->GetWidth(), image->GetHeight());
  if (code != kResultSuccess) return code;
  if (image->IsCompressed() != 0 && (code = image->Decompress()) != kResultSuccess) return code;
  height_dirty = 1;
  InvalidateFrame(refresh);
  return kResultSuccess;
}

ResultCode CShinyWidget::BuildHeightMap() {
  CImNav heights(height_map);
  CImNav source(source_image);
  if (!heights.IsValid() || !source.IsValid()) return kResultOutOfMemory;
  const int32_t w = std::min(heights.GetWidth(), source.GetWidth());
  const int32_t h = std::min(heights.GetHeight(), source.GetHeight());
  for (int32_t y = 0; y < h; ++y) {
    const CPixel* in = source.GetRow(y);
    CPixel* out = heights.GetRow(y);
    // Multiplying by 257 spreads 8 bits over 16 exactly: 0 stays 0, 128 becomes 32896 and 255
    // becomes 65535.
    for (int32_t x = 0; x < w; ++x) out[x] = PixelAlpha(in[x]) * 257u;
  }
  // The blur turns the hard edges of the alpha into slopes, without which the interior would be
  // level right up to a one-pixel step. Its size follows the widget's scale.
  if (BlurImage32(height_map, scale * blur_factor, 0) == 0) return kResultOutOfMemory;
  return kResultSuccess;
}

ResultCode CShinyWidget::PaintImage() {
  CImage* image = GetImage();
  if (image == nullptr || image->HasPixels() == 0 || height_map == nullptr || height_map->HasPixels() == 0 ||
      source_image == nullptr || source_image->HasPixels() == 0)
    return kResultSuccess;
  // A change of light alone leaves height_dirty clear and reuses the blurred heights.
  if (height_dirty != 0) {
    const ResultCode code = BuildHeightMap();
    if (code != kResultSuccess) return code;
    height_dirty = 0;
  }
  const ResultCode code = Shade();
  if (code != kResultSuccess) return code;
  shine_dirty = 0;
  return kResultSuccess;
}

ResultCode CShinyWidget::Shade() {
  CImage* image = GetImage();
  CImNav target(image);
  if (!target.IsValid()) return kResultOutOfMemory;
  // The widget image is cleared wherever the drawing below does not write;
  // every way out before the drawing clears it whole.
  const auto cleared = [&target](ResultCode code) {
    target.Fill(0);
    return code;
  };

  // The lights turn against the shape so that the light stays where it was
  // while the face rotates.
  const vCArray<CLight>& chosen = lights.count > 0 ? lights : LightList;
  // The lights are turned in working copies, so the chosen list, which may be the shared one,
  // keeps its directions and repeated paints do not add up their turns.
  ResultCode code = working_lights.SetCount(chosen.count);
  if (code != kResultSuccess) return cleared(code);
  const double s = std::sin(-static_cast<double>(angle));
  const double c = std::cos(-static_cast<double>(angle));
  for (int32_t i = 0; i < chosen.count; ++i) {
    CLight& light = working_lights.ElementAt(i);
    light.CopyFrom(chosen.data[i]);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    light.GetDirection(x, y, z);
    light.SetDirection(static_cast<float>(-x * s - y * c), static_cast<float>(y * s - x * c), z);
  }
  ShinyShadeInputs inputs;
  inputs.lights = &working_lights;
  inputs.s16 = Rnd(65536.0 * s);
  inputs.c16 = Rnd(65536.0 * c);
  inputs.environment_strength = environment_strength;

  // Taken from the widths alone, so the picture keeps its proportions whatever the image's height.
  // An image 200 wide with a source 400 wide and a scale of 1 gives 0.5. Zero, negative and
  // non-finite results are turned away before the resampling.
  const double source_scale =
      static_cast<double>(image->GetWidth()) / static_cast<double>(source_image->GetWidth()) * scale;

  CImage shaded(height_map->GetWidth(), height_map->GetHeight());
  CImNav out(&shaded);
  CImNav heights(height_map);
  CImNav source(source_image);
  if (!out.IsValid() || !heights.IsValid() || !source.IsValid()) return cleared(kResultOutOfMemory);
  // A null environment switches the reflection off in both the pixel form and the vector form.
  CImNav* environment = nullptr;
  CImNav env_nav(environment_image);
  if (environment_image != nullptr && environment_image->HasPixels() != 0 && environment_strength != 0 &&
      env_nav.IsValid() && env_nav.GetWidth() > 0 && env_nav.GetHeight() > 0)
    environment = &env_nav;
  inputs.environment = environment;

  const int32_t W = std::min(out.GetWidth(), source.GetWidth());
  const int32_t H = std::min(out.GetHeight(), source.GetHeight());
  // The rows below write every pixel of the shaded picture they cover.
  if (W != out.GetWidth() || H != out.GetHeight()) out.Fill(0);
  // Curvature bulges the whole face by adding a slope that grows with the distance from the
  // centre. With a curvature of 1, k is 8, so a pixel 10 to the right of the centre gains 80 in
  // its gradient.
  const int32_t k = Rnd(8.0 * curvature);
  int32_t ex = 0, ey = 0;
  // The reflection has a bulge of its own, in step with the environment's size: 256 wide with a
  // divisor of 8 gives 32 per pixel. A divisor of 0 leaves it with the heights' slopes alone.
  if (environment != nullptr && environment_divisor != 0.0f) {
    ex = Rnd(environment->GetWidth() / static_cast<double>(environment_divisor));
    ey = Rnd(environment->GetHeight() / static_cast<double>(environment_divisor));
  }
  const auto height_at = [&](int32_t x, int32_t y) { return static_cast<int32_t>(heights.GetRow(y)[x] & 0xFFFF); };
  // Needs x + 1 < W, since the right neighbour is read without a check; the left, upper and lower
  // neighbours repeat the pixel itself at the edges. gx is positive where the surface falls
  // towards the right, and gy where it falls towards the top.
  const auto shade_one = [&](int32_t x, int32_t y, int32_t up_y, int32_t down_y, CPixel p) {
    const int32_t left = height_at(x > 0 ? x - 1 : x, y);
    const int32_t right = height_at(x + 1, y);
    const int32_t gx = left - right;
    const int32_t gy = height_at(x, down_y) - height_at(x, up_y);
    const int32_t cx = x - W / 2;
    const int32_t cy = y - H / 2;
    const ShinyNormal lighting = dome_normals != 0
                                     ? ShinyNormalFromHeight(gx + cx * k, gy - cy * k, right, slope_factor)
                                     : ShinyNormalFromGradient(gx + cx * k, gy - cy * k, slope_factor);
    const ShinyNormal reflection =
        dome_normals != 0 ? lighting : ShinyNormalFromGradient(gx + cx * ex, gy - cy * ey, slope_factor);
    return ShinyShadePixel(p, lighting, reflection, inputs);
  };
  // The vector form shades four pixels at a time exactly as shade_one does,
  // where the processor has it (AVX2 with fused multiplies and adds) and the
  // settings stay within its bounds.
  ShinyVectorSetup vector;
  const bool vectors =
      CurrentRowTarget() >= kRowAvx2 && RowsHaveFma() &&
      ShinyVectorSetupFor(working_lights, GetBackgroundLightChannels(),
                          environment != nullptr ? environment->GetRow(0) : nullptr,
                          environment != nullptr ? environment->GetStride() : 0,
                          environment != nullptr ? environment->GetWidth() : 0,
                          environment != nullptr ? environment->GetHeight() : 0, environment_strength, inputs.s16,
                          inputs.c16, slope_factor, k, ex, ey, dome_normals, vector);
  for (int32_t y = 0; y < H; ++y) {
    const CPixel* in = source.GetRow(y);
    CPixel* row = out.GetRow(y);
    const int32_t up_y = y > 0 ? y - 1 : y;
    const int32_t down_y = y + 1 < H ? y + 1 : y;
    int32_t x = 0;
    if (vectors && W > 2) {
      // Column 0 has no left neighbour, and the vector rows start at column 1 at the earliest, so
      // it is shaded singly.
      row[0] = PixelAlpha(in[0]) != 0 ? shade_one(0, y, up_y, down_y, in[0]) : 0;
      x = 1;
      // Each form carries on at the column where the one before stopped. With W = 24, the
      // eight-wide form takes columns 1 to 16, the four-wide one 17 to 20, and the loop below 21
      // and 22.
      if (CurrentRowTarget() >= kRowAvx512) {
        x = ShinyShadeRowAvx512(vector, in, heights.GetRow(up_y), heights.GetRow(y), heights.GetRow(down_y), y, W, H,
                                x, W - 1, row);
      }
      x = ShinyShadeRowAvx2(vector, in, heights.GetRow(up_y), heights.GetRow(y), heights.GetRow(down_y), y, W, H, x,
                            W - 1, row);
    }
    for (; x + 1 < W; ++x) {
      const CPixel p = in[x];
      row[x] = PixelAlpha(p) != 0 ? shade_one(x, y, up_y, down_y, p) : 0;
    }
    if (W > 0) row[W - 1] = 0;  // the last column is not shaded
  }

  // Turn and scale the shaded face about both centres, visiting only the
  // bounding box of the turned source.
  if (!(source_scale > 0.0) || !std::isfinite(source_scale)) return cleared(kResultSuccess);
  const int32_t Wi = target.GetWidth(), Hi = target.GetHeight();
  const double hx = source_image->GetWidth() * 0.5 * source_scale;
  const double hy = source_image->GetHeight() * 0.5 * source_scale;
  // The half width and half height of the turned rectangle, as the larger reach of its two
  // distinct corners; the other two mirror them.
  const double bx = std::max(std::fabs(hx * c - hy * s), std::fabs(hx * c + hy * s));
  const double by = std::max(std::fabs(hx * s + hy * c), std::fabs(hy * c - hx * s));
  const double centre_x = Wi * 0.5, centre_y = Hi * 0.5;
  const auto clamp_coord = [](double v, int32_t limit) {
    // Written this way round so that NaN gives 0 too. The limit is tested as a double, before the
    // conversion, because a huge value would not fit an int32_t.
    if (!(v > 0.0)) return 0;
    return v >= limit ? limit : static_cast<int32_t>(v);
  };
  // The margin of 2 leaves room for rounding and the mixed rim. A source of 100 by 60, unturned at
  // scale 1 in an image 200 wide, visits columns 48 to 151.
  const int32_t left = clamp_coord(std::floor(centre_x - bx) - 2.0, Wi);
  const int32_t top = clamp_coord(std::floor(centre_y - by) - 2.0, Hi);
  const int32_t right = clamp_coord(std::ceil(centre_x + bx) + 2.0, Wi);
  const int32_t bottom = clamp_coord(std::ceil(centre_y + by) + 2.0, Hi);
  if (left >= right || top >= bottom) return cleared(kResultSuccess);
  // Outside the visited box the image is clear; inside it every pixel is written.
  for (int32_t Y = 0; Y < Hi; ++Y) {
    CPixel* dest = target.GetRow(Y);
    if (Y < top || Y >= bottom) {
      std::fill(dest, dest + Wi, 0u);
    } else {
      std::fill(dest, dest + left, 0u);
      std::fill(dest + right, dest + Wi, 0u);
    }
  }

  const int32_t Ws = out.GetWidth(), Hs = out.GetHeight();
  const auto at = [&](int32_t px, int32_t py) -> CPixel {
    // Reading clear pixels outside the picture lets its rim fade out instead of repeating.
    return (px >= 0 && py >= 0 && px < Ws && py < Hs) ? out.GetRow(py)[px] : 0;
  };
  const double inv = 1.0 / source_scale;
  ShinyResampleSetup resample;
  resample.shaded = out.GetRow(0);
  resample.stride = out.GetStride();
  resample.width = Ws;
  resample.height = Hs;
  resample.origin_x = Ws * 0.5 - 0.5;
  resample.origin_y = Hs * 0.5 - 0.5;
  resample.centre_x = centre_x;
  resample.c = c;
  resample.s = s;
  resample.inverse_scale = inv;
  // Larger pictures take the pixel loop below, being past the size the vector rows accept.
  const bool resample_vectors = CurrentRowTarget() >= kRowAvx2 && Ws <= 16384 && Hs <= 16384;
  for (int32_t Y = top; Y < bottom; ++Y) {
    CPixel* dest = target.GetRow(Y);
    // The visited pixel's centre, so that an unturned, unscaled face lands
    // pixel for pixel instead of half a pixel blurred.
    const double dy = Y + 0.5 - centre_y;
    if (resample_vectors) {
      if (CurrentRowTarget() >= kRowAvx512) {
        ShinyResampleRowAvx512(resample, dy, left, right, dest);
      } else {
        ShinyResampleRowAvx2(resample, dy, left, right, dest);
      }
      continue;
    }
    for (int32_t X = left; X < right; ++X) {
      const double dx = X + 0.5 - centre_x;
      // Each target pixel is mapped back into the shaded picture, so a turn leaves no holes. With
      // both pictures 100 wide and no turn or scaling, X = 0 gives dx = -49.5 and sx = 49.5 - 49.5
      // = 0.
      const double sx = Ws * 0.5 - 0.5 + (dx * c - dy * s) * inv;
      const double sy = Hs * 0.5 - 0.5 + (dx * s + dy * c) * inv;
      // Cleared first, so that both early exits below leave the pixel written.
      dest[X] = 0;
      if (sx < -1.0 || sy < -1.0 || sx > Ws - 1 || sy > Hs - 1) continue;
      // The floor matters left of 0, where a plain conversion would round towards zero. For sx =
      // -0.5 this gives -32768, hence ix = -1 and a fraction of 128: half clear, half column 0.
      const int32_t fx16 = static_cast<int32_t>(std::floor(sx * 65536.0));
      const int32_t fy16 = static_cast<int32_t>(std::floor(sy * 65536.0));
      const int32_t ix = fx16 >> 16, iy = fy16 >> 16;
      const CPixel tl = at(ix, iy), tr = at(ix + 1, iy), bl = at(ix, iy + 1), br = at(ix + 1, iy + 1);
      if (((tl | tr | bl | br) & 0xFF000000u) == 0) continue;
      dest[X] = BilinearARGB(tl, tr, bl, br, static_cast<uint32_t>((fx16 >> 8) & 255),
                             static_cast<uint32_t>((fy16 >> 8) & 255));
    }
  }
  return kResultSuccess;
}
