// The renderer object, its lights and the lighting of one pixel, the relief
// normal and the glow passes.
#include "app/canvas/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/canvas/region_rows.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/row_targets.h"

namespace {

// Borrowed, not owned: SetProgramRenderer replaces it without deleting the old one, and a renderer
// that dies while set here clears it.
CTN3Renderer* programRenderer = nullptr;

// The environment texture among the image resources.
constexpr int32_t kEnvironmentResource = 10;

LightVector Normalise(double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  // A zero vector has no direction, and dividing by its length would fill the result with NaNs.
  if (length == 0.0) return {};
  return {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
}

using relief_lighting::Ch;
using relief_lighting::EnvironmentChannel;
using relief_lighting::EnvironmentTexel;
using relief_lighting::RoundUp;
using relief_lighting::SparkleColour;
using relief_lighting::WriteSparkle;

// Shininess n of the Schlick curve: s / (n - n s + s).
inline double Schlick(double s, double n) { return s / (n - n * s + s); }

// The dot product subtracts the y and z parts, so a normal that faces a light of positive z has a
// negative z itself. The curve gives 1 at s = 1, so the peak is specularStrength; at s = 0.5 with
// shininess 208 it is 0.5 / 104.5, under 0.005.
inline double Highlight(const LightRecord& light, const LightVector& n) {
  const double s = static_cast<double>(light.halfway.x) * n.x - static_cast<double>(light.halfway.y) * n.y -
                   static_cast<double>(light.halfway.z) * n.z;
  if (s <= 0.0) return 0.0;
  return Schlick(s, light.shininess) * light.specularStrength;
}

// Only the top byte of the light's colour counts, as its brightness; the colour bytes below it are
// not used. The result runs from 0 to about 255, and callers multiply it by the share of light not
// reflected.
inline double Diffuse(const LightRecord& light, const LightVector& n) {
  const double d = (static_cast<double>(light.direction.x) * n.x - static_cast<double>(light.direction.y) * n.y -
                    static_cast<double>(light.direction.z) * n.z) *
                   static_cast<double>(light.colour >> 24);
  return d < 0.0 ? 0.0 : d;
}

}  // namespace

// Brings three non-negative sums down to the cap by handing a channel's excess to the other two,
// half each, so that overbright colours drift toward white. With cap 255, (355, 100, 0) becomes
// (255, 150, 50). The channels are settled in the order red, green, blue, and each later step must
// leave the earlier ones at or under the cap.
void SpillOverflow(int64_t* red, int64_t* green, int64_t* blue, int64_t cap) {
  if (*red > cap) {
    const int64_t half = (*red - cap) >> 1;
    *green += half;
    *blue += half;
    *red = cap;
  }
  if (*green > cap) {
    int64_t share = (*green - cap) >> 1;
    *red += share;
    // What red cannot take goes on to blue: with cap 255, (255, 355, 0) has a share of 50, red
    // refuses it, and blue gets 100.
    if (*red > cap) {
      share += *red - cap;
      *red = cap;
    }
    *blue += share;
    *green = cap;
  }
  if (*blue > cap) {
    int64_t share = (*blue - cap) >> 1;
    *red += share;
    if (*red > cap) {
      share += *red - cap;
      *red = cap;
    }
    *green += share;
    *blue = cap;
    // Blue is settled last, so green's excess can only go back to red; what red has no room for is
    // dropped.
    if (*green > cap) {
      *red = std::min(cap, *red + (*green - cap));
      *green = cap;
    }
  }
}

LightRecord MakeLightRecord(float dx, float dy, float dz, int32_t shininess, int32_t specularLevel, CPixel colour) {
  LightRecord light;
  light.direction = Normalise(dx, dy, dz);
  // Halfway between the light and a viewer along positive z. Adding 1 to z gives the middle of the
  // two only because the direction already has unit length.
  light.halfway = Normalise(light.direction.x, light.direction.y, static_cast<double>(light.direction.z) + 1.0);
  light.shininessLevel = shininess;
  light.shininess = static_cast<float>(shininess);
  light.specularLevel = specularLevel;
  // A level of 144 gives a strength of 36; at gloss 254 the shading multiplies by 255, for a peak
  // highlight of 9180.
  light.specularStrength = static_cast<float>(specularLevel) / 4.0f;
  light.colour = colour;
  return light;
}

LightRecord DefaultLightRecord() { return MakeLightRecord(-50.0f, 50.0f, 50.0f, 32, 128, 0x80FFFFFFu); }

CTN3Renderer* GetProgramRenderer() { return programRenderer; }
// Also hands the renderer to the layers, so that both pointers change together; null withdraws it
// from both.
void SetProgramRenderer(CTN3Renderer* renderer) {
  programRenderer = renderer;
  SetLayerRenderServices(renderer);
}

CTN3Renderer::CTN3Renderer() = default;

CTN3Renderer::~CTN3Renderer() {
  // The 1 describes the new, null map; whether the old one is destroyed depends on the flag stored
  // with it.
  SetEnvironmentMap(nullptr, 1);
  // The array holds pointers, so its elements must be deleted before its storage is freed.
  for (int32_t i = 0; i < scratch_.count; ++i) delete scratch_.data[i];
  scratch_.Free();
  lights_.Free();
  if (programRenderer == this) SetProgramRenderer(nullptr);
}

ResultCode CTN3Renderer::RenderTransformPreview(CLayerManagerCanvas* canvas, const CRegion& region, int32_t layerIndex,
                                                int32_t layerCentred, int32_t lastLayer) {
  auto* shown = dynamic_cast<CCanvas*>(canvas);
  // A canvas of another kind, or none, has no display image to draw into; that counts as success,
  // not as an error.
  if (shown == nullptr) return kResultSuccess;
  return dynamicRenderer.Render(shown->displayImage, shown, region, layerIndex, layerCentred, 0, lastLayer);
}

ResultCode CTN3Renderer::RenderLayerIntoDisplay(CLayerManagerCanvas* canvas, int32_t layerIndex) {
  auto* shown = dynamic_cast<CCanvas*>(canvas);
  if (shown == nullptr) return kResultSuccess;
  return RenderRegion(shown->displayImage, shown, 1, nullptr, layerIndex, nullptr, nullptr);
}

void CTN3Renderer::SetEnvironmentMap(CImage8* map, int32_t owned) {
  // Setting the same map again must not destroy it, since the pointer is kept; such a call only
  // changes who owns it.
  if (environment_ != nullptr && ownsEnvironment_ != 0 && environment_ != map) environment_->destroy(1);
  environment_ = map;
  ownsEnvironment_ = owned;
}

ResultCode CTN3Renderer::AddLight(const LightRecord& record) { return lights_.Add(record); }

ResultCode CTN3Renderer::SetUpLights() {
  // Starting from no lights lets this be called again without piling them up. When adding fails,
  // the lights added so far stay.
  lights_.SetCount(0);
  if (AddLight(MakeLightRecord(-50.0f, 50.0f, 65.0f, 208, 144, 0xFFFFFFFFu)) != kResultSuccess) {
    return kResultOutOfMemory;
  }
  if (AddLight(MakeLightRecord(40.0f, 0.0f, 20.0f, 255, 88, 0xB0FFFFFFu)) != kResultSuccess) {
    return kResultOutOfMemory;
  }
  colourWord_ = 0x00FFFFFFu;
  SetEnvironmentMap(nullptr, 1);
  // The pool keeps the image; a missing texture only leaves the reflection out.
  CImage8* map = LoadImage8Resource(kEnvironmentResource, nullptr, nullptr);
  if (map != nullptr && map->GetWidth() >= 2 && map->GetHeight() >= 2) SetEnvironmentMap(map, 0);
  return kResultSuccess;
}

// Sums each channel at 65536 times its byte value, then spills and shifts down. Gloss 0 gives no
// highlight; reflectivityPlusOne runs from 1, no reflection, to 256, where the diffuse share is
// zero. The row forms are tested to give the same bytes, so a change to the arithmetic or its
// rounding here must be made there too.
CPixel CTN3Renderer::ShadePixel(const LightVector& normal, CPixel colour, const CImNav8* environment,
                                uint32_t gloss, uint32_t reflectivityPlusOne, CPixel* glow) const {
  // A fully transparent pixel loses its colour bits as well and writes no sparkle.
  if ((colour >> 24) == 0) return 0;
  const int64_t r = Ch(colour, 16);
  const int64_t g = Ch(colour, 8);
  const int64_t b = Ch(colour, 0);
  const int64_t a = gloss;
  const int64_t reflect = reflectivityPlusOne;

  int64_t envR = 0;
  int64_t envG = 0;
  int64_t envB = 0;
  if (environment != nullptr && environment->IsValid() != 0 && environment->GetWidth() >= 2 &&
      environment->GetHeight() >= 2 && reflect > 1) {
    const uint32_t d = EnvironmentTexel(*environment, normal);
    envR = EnvironmentChannel(d, r, reflect);
    envG = EnvironmentChannel(d, g, reflect);
    envB = EnvironmentChannel(d, b, reflect);
  }
  // Only pixels with nearly full gloss and full reflectivity feed the glow.
  const bool full = a >= 254 && reflect == 256;

  int64_t specular = 0;
  int64_t diffuse = 0;
  CPixel sparkle = 0;
  bool sparkleMade = false;
  for (int32_t i = 0; i < lights_.count; ++i) {
    const LightRecord& light = lights_.data[i];
    if (a > 0 && light.specularLevel != 0) {
      // Each light's term is rounded before it is added; rounding the total once could turn a
      // byte.
      const int64_t highlight = RoundUp(static_cast<double>(a + 1) * Highlight(light, normal));
      if (highlight > 0) {
        specular += highlight;
        if (full && glow != nullptr) {
          // Sparkles start at a highlight of 2370, where h is 1, and reach the limit of 255 at
          // 3342.
          const int64_t h = ((highlight * highlight * 3) >> 16) - 256;
          if (h > 0) {
            // The sparkle's colour depends on the pixel alone, so one serves all lights.
            if (!sparkleMade) {
              sparkle = SparkleColour(static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b));
              sparkleMade = true;
            }
            WriteSparkle(glow, sparkle, static_cast<int32_t>(std::min<int64_t>(h, 255)));
          }
        }
      }
    }
    diffuse += RoundUp(Diffuse(light, normal) * static_cast<double>(256 - reflect));
  }

  // The diffuse light takes the pixel's colour, the highlight is mostly white: a specular sum of
  // 9180 alone gives 107 on a channel of 0 and 143 on one of 255.
  int64_t accR = envR + diffuse * r + specular * (r + 768);
  int64_t accG = envG + diffuse * g + specular * (g + 768);
  int64_t accB = envB + diffuse * b + specular * (b + 768);
  // The cap keeps each sum within 24 bits; a larger one would run into the neighbouring channel
  // when packed.
  SpillOverflow(&accR, &accG, &accB, 0xFFFFFF);
  return (colour & 0xFF000000u) | static_cast<CPixel>(((accR >> 16) << 16) | ((accG >> 16) << 8) | (accB >> 16));
}

// Unlike ShadePixel, goes on with a transparent pixel, taking its colour as black, so that a
// highlight can still appear there and raise the alpha.
CPixel CTN3Renderer::ShadeStickerPixel(const LightVector& normal, CPixel colour, const CImNav8* environment,
                                       uint32_t gloss, uint32_t reflectivityPlusOne, CPixel* glow) const {
  const int64_t alpha = colour >> 24;
  const int64_t r = alpha == 0 ? 0 : Ch(colour, 16);
  const int64_t g = alpha == 0 ? 0 : Ch(colour, 8);
  const int64_t b = alpha == 0 ? 0 : Ch(colour, 0);
  const int64_t a = gloss;
  const int64_t reflect = reflectivityPlusOne;

  int64_t envR = 0;
  int64_t envG = 0;
  int64_t envB = 0;
  if (environment != nullptr && environment->IsValid() != 0 && environment->GetWidth() >= 2 &&
      environment->GetHeight() >= 2 && reflect > 1) {
    const uint32_t d = EnvironmentTexel(*environment, normal);
    envR = EnvironmentChannel(d, r, reflect) >> 8;
    envG = EnvironmentChannel(d, g, reflect) >> 8;
    envB = EnvironmentChannel(d, b, reflect) >> 8;
  }
  const bool full = a >= 254 && reflect == 256;

  int64_t specular = 0;
  int64_t diffuse = 0;
  for (int32_t i = 0; i < lights_.count; ++i) {
    const LightRecord& light = lights_.data[i];
    if (a > 0 && light.specularLevel != 0) {
      const int64_t highlight = RoundUp(static_cast<double>(a + 1) * Highlight(light, normal));
      if (highlight > 0) {
        specular += highlight;
        if (full && glow != nullptr) {
          const int64_t h = ((highlight * highlight * 3) >> 16) - 256;
          if (h > 0) {
            WriteSparkle(glow, SparkleColour(static_cast<uint32_t>(r), static_cast<uint32_t>(g),
                                             static_cast<uint32_t>(b)),
                         static_cast<int32_t>(std::min<int64_t>(h, 255)));
          }
        }
      }
    }
    diffuse += RoundUp(Diffuse(light, normal) * static_cast<double>(256 - reflect));
  }

  // 16-bit sums: the 24-bit products of the pixel form, shifted down.
  int64_t accR = (envR + diffuse * r + specular * (r + 768)) >> 8;
  int64_t accG = (envG + diffuse * g + specular * (g + 768)) >> 8;
  int64_t accB = (envB + diffuse * b + specular * (b + 768)) >> 8;
  SpillOverflow(&accR, &accG, &accB, 0xFFFF);
  // Below 32 the highlight's own alpha, specular / 32, would be 0, so the sticker's alpha stays as
  // it is.
  if (specular <= 31) {
    return (colour & 0xFF000000u) | static_cast<CPixel>(((accR >> 8) << 16) | ((accG >> 8) << 8) | (accB >> 8));
  }
  // A strong highlight lifts the colour toward white and shows through
  // transparent parts of the sticker.
  int64_t channels[3] = {accR, accG, accB};
  for (int64_t& c : channels) {
    const int64_t covered = (c * alpha) >> 8;
    // The constant alone adds 0xC000 after the shift. A black channel ends at byte 192 under alpha
    // 255 and at 255 under alpha 0, where the uncovered part adds the rest.
    const int64_t lifted = covered + ((0xFFFF - covered) * (256 - alpha)) / 256 + 0x30000;
    c = std::min<int64_t>(0xFFFF, c + (lifted >> 2));
  }
  const CPixel rgb =
      static_cast<CPixel>(((channels[0] >> 8) << 16) | ((channels[1] >> 8) << 8) | (channels[2] >> 8));
  // From 8160 on, specular / 32 is at least 255, so the result is opaque whatever the sticker's
  // alpha.
  if (specular > 8159) return 0xFF000000u | rgb;
  const uint32_t highlightAlpha = static_cast<uint32_t>(std::min<int64_t>(specular / 32, 255));
  // The highlight laid over the sticker, rounded to nearest: highlight alpha 100 over alpha 128
  // gives 100 + 78 = 178.
  const uint32_t out = highlightAlpha + ((255 - highlightAlpha) * static_cast<uint32_t>(alpha) + 127) / 255;
  return (std::min(out, 255u) << 24) | rgb;
}

// ---- the glow passes ----

namespace {

inline uint32_t ChannelSum(CPixel p) { return Ch(p, 16) + Ch(p, 8) + Ch(p, 0); }

// The weights add up to 4, so no channel can overflow its byte. Division truncates: a lone 255
// spreads as 63, 127, 63.
inline CPixel Blur121(CPixel l, CPixel c, CPixel r) {
  CPixel out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= ((Ch(l, shift) + 2 * Ch(c, shift) + Ch(r, shift)) / 4) << shift;
  return out;
}

}  // namespace

// Blurs across from source into destination, then down within destination. Returns 0 for unusable
// images, a failed allocation, or, with a threshold, when the first pass found nothing to blur;
// destination may have been written by then.
int32_t CTN3Renderer::BlurGlowImage(CImNav* destination, CImNav* source, int32_t threshold) {
  if (destination == nullptr || source == nullptr || destination->IsValid() == 0 || source->IsValid() == 0) return 0;
  const int32_t width = std::min(destination->GetWidth(), source->GetWidth());
  const int32_t height = std::min(destination->GetHeight(), source->GetHeight());
  if (width <= 0 || height <= 0) return 0;
  if (CurrentRowTarget() != kRowReference) {
    // A row at a time through copies, so that either pass may run in place:
    // a row padded with its end pixels for the first, the rows above and at
    // the current one, as they were before it, for the second.
    CMemBlockT<CPixel> rows;
    // Holds the padded row of width + 2 pixels, then two rows of width for above and current.
    if (!rows.SetSize(3 * width + 2, 0)) return 0;
    CPixel* padded = rows.data;
    CPixel* above = rows.data + width + 2;
    CPixel* current = above + width;
    int32_t any = 0;
    for (int32_t y = 0; y < height; ++y) {
      const CPixel* in = source->GetRow(y);
      std::memcpy(padded + 1, in, static_cast<size_t>(width) * sizeof(CPixel));
      padded[0] = in[0];
      padded[width + 1] = in[width - 1];
      int32_t blurred = 0;
      // The three pointers are one pixel apart, so index x reads the left neighbour, the centre
      // and the right one.
      region_rows::GlowBlurRow(padded, padded + 1, padded + 2, destination->GetRow(y), width, threshold, &blurred);
      any |= blurred;
    }
    if (threshold != 0 && any == 0) return 0;
    // The top row serves as its own upper neighbour.
    std::memcpy(above, destination->GetRow(0), static_cast<size_t>(width) * sizeof(CPixel));
    for (int32_t y = 0; y < height; ++y) {
      CPixel* row = destination->GetRow(y);
      std::memcpy(current, row, static_cast<size_t>(width) * sizeof(CPixel));
      // The last row is its own lower neighbour, read from the copy because the row itself is
      // being overwritten.
      const CPixel* below = y + 1 < height ? destination->GetRow(y + 1) : current;
      int32_t blurred = 0;
      region_rows::GlowBlurRow(above, current, below, row, width, threshold, &blurred);
      // The unblurred copy becomes the next row's upper neighbour; the blurred row would smear
      // downward.
      std::swap(above, current);
    }
    return 1;
  }
  bool any = false;
  for (int32_t y = 0; y < height; ++y) {
    const CPixel* in = source->GetRow(y);
    CPixel* out = destination->GetRow(y);
    // The pass may run in place: the left neighbour is kept before it is overwritten.
    CPixel left = in[0];
    for (int32_t x = 0; x < width; ++x) {
      const CPixel centre = in[x];
      const CPixel right = x + 1 < width ? in[x + 1] : centre;
      // Any non-zero threshold switches on the same fixed test, which looks at the two neighbours
      // and not at the centre.
      if (threshold != 0 && ChannelSum(left) < 192 && ChannelSum(right) < 192) {
        out[x] = 0xFF000000u;
      } else {
        out[x] = Blur121(left, centre, right);
        any = true;
      }
      left = centre;
    }
  }
  if (threshold != 0 && !any) return 0;
  CMemBlockT<CPixel> above;
  if (!above.SetSize(width, 0)) return 0;
  std::memcpy(above.data, destination->GetRow(0), static_cast<size_t>(width) * sizeof(CPixel));
  for (int32_t y = 0; y < height; ++y) {
    CPixel* row = destination->GetRow(y);
    const CPixel* below = y + 1 < height ? destination->GetRow(y + 1) : row;
    for (int32_t x = 0; x < width; ++x) {
      const CPixel up = above.data[x];
      const CPixel centre = row[x];
      // Saved before the row is written, so the next row blurs from the unblurred pixel.
      above.data[x] = centre;
      if (threshold != 0 && ChannelSum(up) < 192 && ChannelSum(below[x]) < 192) {
        row[x] = 0xFF000000u;
      } else {
        row[x] = Blur121(up, centre, below[x]);
      }
    }
  }
  return 1;
}

// Adds the half-size glow image to the display rows from firstRow to lastRow inclusive. Unless
// whole is set, each row is limited to the canvas's span, and an empty span, minimum above
// maximum, draws nothing.
ResultCode CTN3Renderer::AddGlowRows(CCanvas* canvas, CImNav* display, int32_t firstRow, int32_t lastRow,
                                     int32_t whole) {
  CImNav glow(canvas->glowBlurImage);
  if (glow.IsValid() == 0) return kResultOutOfMemory;
  const int32_t width = std::min(display->GetWidth(), canvas->width);
  const int32_t glowWidth = glow.GetWidth();
  const int32_t glowHeight = glow.GetHeight();
  for (int32_t y = firstRow; y <= lastRow; ++y) {
    int32_t x0 = 0;
    int32_t x1 = width - 1;
    if (whole == 0) {
      x0 = std::max(0, canvas->spanMin.data[y]);
      x1 = std::min(width - 1, canvas->spanMax.data[y]);
    }
    const int32_t gy = y >> 1;
    if (gy >= glowHeight) continue;
    const CPixel* g0 = glow.GetRow(gy);
    // Odd rows and columns lie between two glow pixels and average both; even ones take the same
    // pixel twice, so the sum always has four parts. Row 5 reads glow rows 2 and 3, row 4 reads
    // row 2 twice.
    const CPixel* g1 = (y & 1) != 0 && gy + 1 < glowHeight ? glow.GetRow(gy + 1) : g0;
    CPixel* row = display->GetRow(y);
    for (int32_t x = x0; x <= x1; ++x) {
      const CPixel p = row[x];
      // White cannot get brighter, and the spill would return it unchanged.
      if ((p & 0x00FFFFFFu) == 0x00FFFFFFu) continue;
      const int32_t gx = std::min(x >> 1, glowWidth - 1);
      const int32_t gx1 = (x & 1) != 0 && gx + 1 < glowWidth ? gx + 1 : gx;
      // Black glow, most of it away from the sparkles, adds nothing.
      if (((g0[gx] | g0[gx1] | g1[gx] | g1[gx1]) & 0x00FFFFFFu) == 0) continue;
      int64_t channel[3];
      for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const uint32_t sum = Ch(g0[gx], shift) + Ch(g0[gx1], shift) + Ch(g1[gx], shift) + Ch(g1[gx1], shift);
        const uint32_t value = sum / 4;
        // A gain of about 8.6, less 15: an average of 1 adds nothing, 2 adds 2, and 32 or more
        // adds the full 255.
        uint32_t add = std::min<uint32_t>((value * 2200) >> 8, 270);
        // Taking the smaller of the two keeps the unsigned value from wrapping below zero.
        add -= std::min<uint32_t>(add, 15);
        channel[c] = static_cast<int64_t>(Ch(p, shift)) + add;
      }
      SpillOverflow(&channel[0], &channel[1], &channel[2], 255);
      row[x] = (p & 0xFF000000u) | static_cast<CPixel>((channel[0] << 16) | (channel[1] << 8) | channel[2]);
    }
  }
  return kResultSuccess;
}
