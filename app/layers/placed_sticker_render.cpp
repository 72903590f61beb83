// The render of a placed sticker into a picture of its own.
//
// With the sheet's largest sticker W x H and the sticker's own w x h:
//   s = base size / max(W, H) x size factor x scale, the pixel scale (brought
//       down so that the sticker's diagonal stays within the painting's),
//   (tw, th) = (w s, h s), the relief scale r = s max(W, H) / 200, the turn
//   theta = angle x 2 pi; the output rectangle is the turned box of the
//   target rectangle about the position, widened to whole pixels
//   (trunc(min - 1), trunc(max + 1.5)), with the sticker's centre at (dx, dy)
//   inside it.
// The lower set of planes (4 to 7) is resampled into images of the output's
// size and composed, then the upper set (0 to 3) over it: a set with any map
// is lit (the renderer's relief lighting of its height, gloss and second
// gloss, sparkles gathered in a half-size highlight map), a set of colour
// alone laid over as it is; both recoloured by the hue, lightness and
// saturation shifts. The highlights then glow, and the alpha of both colour
// planes, blurred in 16 bits and offset, is laid behind as the shadow.
//
// The resampling runs one work item a plane, the passes in row bands of the
// job group. Bands of the lit rows begin on even rows of the picture, so no
// two of them touch one row of the highlight map: the result is the same on
// any number of workers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/layers/layer_render_services.h"
#include "app/layers/placed_sticker.h"
#include "framework/core/colour_space.h"
#include "framework/core/job_group.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/blur.h"
#include "framework/imaging/channel_lerp.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"
#include "framework/imaging/row_targets.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Farther than this from the painting a sticker shows nowhere: it draws
// nothing rather than coordinates no rectangle can hold.
constexpr double kFarthestPosition = 1 << 20;

inline uint32_t Ch(CPixel p, int shift) { return (p >> shift) & 0xFFu; }

// Rounds to the nearest whole number, with halves going to the even one in the default rounding
// mode: 127.5 gives 128 and 2.5 gives 2.
int32_t RoundToInt(double v) { return static_cast<int32_t>(std::lrint(v)); }

Rect UnionOf(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Asks about one set of four, the upper from plane 0 or the lower from plane 4. Render gathers
// highlights only for a set that is complete.
bool AllPlanes(const CSticker* sticker, int32_t first) {
  for (int32_t i = first; i < first + 4; ++i)
    if (sticker->GetPlane(i) == nullptr) return false;
  return true;
}

// ---- pixels ----

// The colour shifted in hue, lightness and saturation; the alpha stays.
CPixel AdjustColour(CPixel colour, const StickerPlacement& p) {
  float h = 0.0f;
  float l = 0.0f;
  float s = 0.0f;
  RGBToHLS(static_cast<float>(Ch(colour, 16)) / 255.0f, static_cast<float>(Ch(colour, 8)) / 255.0f,
           static_cast<float>(Ch(colour, 0)) / 255.0f, &h, &l, &s);
  h += p.hueShift;
  // One step is enough: a hue in 0..1 and a shift in -1..1 sum to no less than -1 and no more than
  // 2. A hue of 0.9 shifted by 0.3 comes to 1.2 and wraps to 0.2.
  if (h < 0.0f) {
    h += 1.0f;
  } else if (h > 1.0f) {
    h -= 1.0f;
  }
  s = std::clamp(s + p.saturationShift, 0.0f, 1.0f);
  l = std::clamp(l + p.lightnessShift, 0.0f, 1.0f);
  uint32_t r;
  uint32_t g;
  uint32_t b;
  // Without saturation the hue has no effect and the three channels are the lightness alone: 0.5
  // gives 128 in each.
  if (s != 0.0f) {
    float fr = 0.0f;
    float fg = 0.0f;
    float fb = 0.0f;
    HLSToRGB(h, l, s, &fr, &fg, &fb);
    // The clamp keeps a channel within its byte. A value above 255 would otherwise run into the
    // neighbouring channel when the three are put together.
    const auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(RoundToInt(v * 255.0), 0, 255)); };
    r = channel(fr);
    g = channel(fg);
    b = channel(fb);
  } else {
    r = g = b = static_cast<uint32_t>(std::clamp(RoundToInt(l * 255.0), 0, 255));
  }
  return (colour & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// The normal blend of a colour with alpha a (1..255) over the pixel.
CPixel BlendOver(CPixel source, uint32_t a, CPixel out) {
  const uint32_t outAlpha = out >> 24;
  // Over nothing, or at full strength, the source replaces the pixel outright. This also keeps the
  // divisor further down away from zero, as both alphas are at least 1 there.
  if (outAlpha == 0 || a == 255) return (a << 24) | (source & 0x00FFFFFFu);
  if (outAlpha == 255) {
    // Stretches the alpha from 0..255 to 0..256 so that a shift by 8 can stand for the division:
    // 128 becomes 129.
    const uint32_t k = (a * 4227199u) >> 22;
    CPixel result = 0xFF000000u;
    for (const int shift : {16, 8, 0}) {
      const int32_t s = static_cast<int32_t>(Ch(source, shift));
      const int32_t o = static_cast<int32_t>(Ch(out, shift));
      // The step is taken from the absolute difference and then added or subtracted, so it rounds
      // alike in both directions. From 100 towards 200 with k = 129 it is (100 x 129 + 127) >> 8 =
      // 50, which gives 150.
      const int32_t step = static_cast<int32_t>((static_cast<uint32_t>(std::abs(s - o)) * k + 127) >> 8);
      result |= static_cast<CPixel>(s >= o ? o + step : o - step) << shift;
    }
    return result;
  }
  // Multiplying by 257 takes 0..255 exactly onto 0..65535. Two alphas of 128 become 32896 each,
  // and together they cover 65535 - 32639 x 32639 / 65536 = 49280, which is 192 in 8 bits.
  const uint64_t as = uint64_t{a} * 257;
  const uint64_t ao = uint64_t{outAlpha} * 257;
  const uint64_t alpha = 65535 - (65535 - as) * (65535 - ao) / 65536;
  // Equal colours need no mixing, and leaving them alone keeps rounding from shifting them.
  if ((source & 0x00FFFFFFu) == (out & 0x00FFFFFFu)) return static_cast<CPixel>((alpha >> 8) << 24) | (out & 0x00FFFFFFu);
  const uint64_t aoShare = (65535 - as) * ao / 65536;
  // One division serves the three channels: each weighted sum is multiplied by this and shifted
  // down by 24 bits. For an alpha of 49280 it is 341. The numerator is slightly more than 2 to the
  // power 24, which is why the result is capped at 255.
  const uint64_t reciprocal = 16843009u / alpha;
  CPixel result = static_cast<CPixel>((alpha >> 8) << 24);
  for (const int shift : {16, 8, 0}) {
    const uint64_t mixed = ((Ch(source, shift) * as + Ch(out, shift) * aoShare) * reciprocal) >> 24;
    result |= static_cast<CPixel>(std::min<uint64_t>(mixed, 255)) << shift;
  }
  return result;
}

// A shadow pixel of alpha sa (1..255) laid behind the pixel.
CPixel BlendBehind(CPixel shadow, uint32_t sa, CPixel pixel) {
  // The mirror of BlendOver: here the pixel already present is on top, so an opaque one hides the
  // shadow entirely and an empty one becomes pure shadow.
  const uint32_t pixelAlpha = pixel >> 24;
  if (pixelAlpha == 0) return (sa << 24) | (shadow & 0x00FFFFFFu);
  if (pixelAlpha == 255) return pixel;
  const uint64_t as = uint64_t{sa} * 257;
  const uint64_t ap = uint64_t{pixelAlpha} * 257;
  const uint64_t alpha = 65535 - (65535 - as) * (65535 - ap) / 65536;
  if ((shadow & 0x00FFFFFFu) == (pixel & 0x00FFFFFFu)) {
    return static_cast<CPixel>((alpha >> 8) << 24) | (pixel & 0x00FFFFFFu);
  }
  // The shadow counts only as far as the pixel lets it through. A half transparent white pixel
  // (128) over a black shadow of 128 gives alpha 192 and channels of 255 x 32896 / 49280 = 170.
  const uint64_t asShare = as * (65535 - ap) / 65536;
  CPixel result = static_cast<CPixel>((alpha >> 8) << 24);
  for (const int shift : {16, 8, 0}) {
    const uint64_t mixed = (Ch(pixel, shift) * ap + Ch(shadow, shift) * asShare) / alpha;
    result |= static_cast<CPixel>(std::min<uint64_t>(mixed, 255)) << shift;
  }
  return result;
}

// ---- the passes' shared records, made on the main thread ----

struct TransformPass {
  // The owner is carried for its placement's mirroring, which TransformPlane reads. The work items
  // hold a pointer to this one record on Render's stack, so the job must be waited for before
  // Render goes on.
  PlacedSticker* owner;
  const CSticker* sticker;
  Vec2 centre;
  float angle;
  Vec2 size;
};

// The pointers are borrowed from images and navigators in ComposePlanes and hold until its RunRows
// returns. A plane or highlight map that is absent stays null, and the row routines test for that.
struct ComposePass {
  const StickerPlacement* placement;
  CPixel* out;
  intptr_t outStride;
  int32_t width;
  int32_t height;
  // The output's place in the picture, and the picture's halved size.
  int32_t left;
  int32_t top;
  int32_t halfWidth;
  int32_t halfHeight;
  const CPixel* colour;
  intptr_t colourStride;
  const uint8_t* maps[3];  // height, gloss, second gloss
  intptr_t mapStride[3];
  CPixel* highlight;
  intptr_t highlightStride;
  const CLayerRenderServices* lighting;
  const CImNav8* environment;
  int64_t reliefLevel;
  double slopeX;
  double slopeY;
  bool adjust;
};

// The map has half the picture's size, so its column m serves the picture's columns 2m and 2m + 1,
// and the rows likewise.
struct GlowPass {
  CPixel* image;
  intptr_t imageStride;
  int32_t width;
  const CPixel* map;
  intptr_t mapStride;
};

struct ShadowPass {
  CPixel* image;  // the mask's place in the picture
  intptr_t imageStride;
  int32_t width;
  const uint16_t* mask;
  intptr_t maskStride;
  // At most 65536, so that its product with a 16-bit mask value, at the most 4294901760, still
  // fits in 32 bits.
  uint32_t opacity;  // rint(opacity x 65536)
  CPixel colour;
};

// ---- row routines ----

ResultCode ColourRows(const void* record, int32_t first, int32_t last) {
  const auto& pass = *static_cast<const ComposePass*>(record);
  const float opacity = pass.placement->opacity;
  for (int32_t y = first; y <= last; ++y) {
    const CPixel* in = pass.colour + y * pass.colourStride;
    CPixel* out = pass.out + y * pass.outStride;
    for (int32_t x = 0; x < pass.width; ++x) {
      // The opacity acts on the alpha only, and the colour is adjusted after the test for zero, so
      // the costly conversion is spent on visible pixels. BlendOver also relies on an alpha of at
      // least 1.
      const uint32_t a = static_cast<uint32_t>(std::clamp(RoundToInt(Ch(in[x], 24) * static_cast<double>(opacity)), 0, 255));
      if (a == 0) continue;
      const CPixel colour = pass.adjust ? AdjustColour(in[x], *pass.placement) : in[x];
      out[x] = BlendOver(colour, a, out[x]);
    }
  }
  return kResultSuccess;
}

ResultCode LitRows(const void* record, int32_t first, int32_t last) {
  const auto& pass = *static_cast<const ComposePass*>(record);
  const double opacity = pass.placement->opacity;
  const uint8_t* heights = pass.maps[0];
  const uint8_t* gloss = pass.maps[1];
  const uint8_t* gloss2 = pass.maps[2];
  // The reference form does without the shortcut below and lights each pixel of the box.
  const bool fast = CurrentRowTarget() != kRowReference;
  for (int32_t y = first; y <= last; ++y) {
    CPixel* out = pass.out + y * pass.outStride;
    const CPixel* colourRow = pass.colour != nullptr ? pass.colour + y * pass.colourStride : nullptr;
    const uint8_t* glossRow = gloss != nullptr ? gloss + y * pass.mapStride[1] : nullptr;
    const uint8_t* gloss2Row = gloss2 != nullptr ? gloss2 + y * pass.mapStride[2] : nullptr;
    const uint8_t* heightRow = heights != nullptr ? heights + y * pass.mapStride[0] : nullptr;
    // At the top and bottom edges the row itself stands in for the missing neighbour, so no read
    // leaves the map. The columns are held in the same way below.
    const uint8_t* above = heights != nullptr ? heights + std::max(y - 1, 0) * pass.mapStride[0] : nullptr;
    const uint8_t* below = heights != nullptr ? heights + std::min(y + 1, pass.height - 1) * pass.mapStride[0] : nullptr;
    const int32_t pictureRow = pass.top + y;
    // Counted from the picture's top, not the output's: picture rows 6 and 7 both write highlight
    // row 3. This sharing is why RunRows starts its later bands on even picture rows.
    CPixel* highlightRow = pass.highlight != nullptr ? pass.highlight + (pictureRow >> 1) * pass.highlightStride : nullptr;
    for (int32_t x = 0; x < pass.width; ++x) {
      CPixel colour = colourRow != nullptr ? colourRow[x] : 0;
      // Lighting leaves a transparent pixel without gloss transparent, and
      // most of a turned sticker's box is such pixels (the reference form
      // lights every one).
      if (fast && (colour >> 24) == 0 &&
          (glossRow != nullptr ? glossRow[x] : gloss2Row != nullptr ? gloss2Row[x] : 0) == 0) {
        continue;
      }
      const uint32_t a = static_cast<uint32_t>(std::clamp(RoundToInt(Ch(colour, 24) * opacity), 0, 255));
      if (a != 0 && pass.adjust) colour = AdjustColour(colour, *pass.placement);
      const uint32_t second = gloss2Row != nullptr ? gloss2Row[x] : 0;
      // The gloss falls back in steps: the first map, then the second, then the pixel's own alpha
      // when there is a colour with a height map, else none. A sticker with relief but no gloss is
      // therefore lit where it is opaque.
      const uint32_t first = glossRow != nullptr    ? glossRow[x]
                             : gloss2Row != nullptr ? gloss2Row[x]
                             : (colourRow != nullptr && heightRow != nullptr) ? a
                                                                             : 0;
      // Without a height map the surface is flat and this normal serves for the whole set.
      LightVector normal{0.0f, 0.0f, -1.0f};
      if (heightRow != nullptr) {
        const int32_t left = heightRow[std::max(x - 1, 0)];
        const int32_t right = heightRow[std::min(x + 1, pass.width - 1)];
        // The slope comes from the neighbours on both sides: heights of 120 and 100 at a relief
        // level of 1794 give 20 x 1794 = 35880. The second term adds a slight curve across the
        // sticker, zero at column halfWidth, and vanishes without an environment map.
        const double across = static_cast<double>(left - right) * static_cast<double>(pass.reliefLevel) -
                              (x - pass.halfWidth) * pass.slopeX;
        const double down = static_cast<double>(above[x] - below[x]) * static_cast<double>(pass.reliefLevel) -
                            (y - pass.halfHeight) * pass.slopeY;
        normal = ReliefNormalOf(across, down);
      }
      CPixel* glow = highlightRow != nullptr ? highlightRow + ((pass.left + x) >> 1) : nullptr;
      const CPixel lit = pass.lighting != nullptr
                             ? pass.lighting->ShadeStickerPixel(normal, colour, pass.environment, first, second + 1, glow)
                             : colour;
      // Taken from the lit pixel rather than from a above, because lighting may change the alpha:
      // gloss can show where the colour is transparent.
      const uint32_t alpha = static_cast<uint32_t>(std::clamp(RoundToInt(Ch(lit, 24) * opacity), 0, 255));
      if (alpha == 0) continue;
      out[x] = BlendOver(lit, alpha, out[x]);
    }
  }
  return kResultSuccess;
}

// Adds k - min(k, 15) of k = min(h x 2200 >> 8, 270) to each channel, and
// spills what passes 255 into the other channels.
CPixel GlowPixel(CPixel pixel, uint32_t hr, uint32_t hg, uint32_t hb) {
  // A highlight of 1 gives k = 8 and adds nothing, 20 gives 171 - 15 = 156, and from 32 on the
  // lift is the full 255.
  const auto lift = [](uint32_t h) {
    const int64_t k = std::min<int64_t>((int64_t{h} * 2200) >> 8, 270);
    return k - std::min<int64_t>(k, 15);
  };
  int64_t r = Ch(pixel, 16) + lift(hr);
  int64_t g = Ch(pixel, 8) + lift(hg);
  int64_t b = Ch(pixel, 0) + lift(hb);
  // Half of the excess goes to each of the other two channels, which turns an overdriven colour
  // towards white. Red 356 with green and blue at 50 becomes 255, 100, 100.
  if (r > 255) {
    const int64_t e = (r - 255) >> 1;
    g += e;
    b += e;
    r = 255;
  }
  if (g > 255) {
    int64_t e = (g - 255) >> 1;
    r += e;
    // What red cannot take is passed on to blue. With red at 255 and green at 305, e is 25, red
    // overflows by 25, and blue receives 50.
    if (r > 255) {
      e += r - 255;
      r = 255;
    }
    b += e;
    g = 255;
  }
  // Blue comes last, after red and green have been settled, so its excess may overflow them once
  // more. What neither can take is dropped.
  if (b > 255) {
    int64_t e = (b - 255) >> 1;
    r += e;
    if (r > 255) {
      e += r - 255;
      r = 255;
    }
    g += e;
    b = 255;
    if (g > 255) {
      r = std::min<int64_t>(255, r + (g - 255));
      g = 255;
    }
  }
  // The alpha is kept, so the glow does not show outside the sticker's own pixels.
  return (pixel & 0xFF000000u) | static_cast<CPixel>((r << 16) | (g << 8) | b);
}

ResultCode GlowRows(const void* record, int32_t first, int32_t last) {
  const auto& pass = *static_cast<const GlowPass*>(record);
  for (int32_t y = first; y <= last; ++y) {
    CPixel* row = pass.image + y * pass.imageStride;
    const CPixel* mapRow = pass.map + (y >> 1) * pass.mapStride;
    const CPixel* mapBelow = mapRow + pass.mapStride;
    for (int32_t x = 0; x < pass.width; ++x) {
      // A white pixel cannot get brighter, so the map need not be read for it.
      if ((row[x] & 0x00FFFFFFu) == 0x00FFFFFFu) continue;
      const int32_t m = x >> 1;
      uint32_t h[3];
      for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const bool oddColumn = (x & 1) != 0;
        const bool oddRow = (y & 1) != 0;
        // Even columns and rows fall on a map sample, odd ones halfway between two. Pixel (5, 4)
        // averages columns 2 and 3 of map row 2, and with both odd four samples are averaged. The
        // extra column and row that Render gives the map make the neighbours readable at the
        // edges.
        uint32_t sum = Ch(mapRow[m], shift);
        if (oddColumn) sum += Ch(mapRow[m + 1], shift);
        if (oddRow) sum += Ch(mapBelow[m], shift);
        if (oddColumn && oddRow) sum += Ch(mapBelow[m + 1], shift);
        h[c] = sum >> ((oddColumn ? 1 : 0) + (oddRow ? 1 : 0));
      }
      row[x] = GlowPixel(row[x], h[0], h[1], h[2]);
    }
  }
  return kResultSuccess;
}

ResultCode ShadowRows(const void* record, int32_t first, int32_t last) {
  const auto& pass = *static_cast<const ShadowPass*>(record);
  const uint32_t shadowAlpha = pass.colour >> 24;
  for (int32_t y = first; y <= last; ++y) {
    CPixel* row = pass.image + y * pass.imageStride;
    const uint16_t* mask = pass.mask + y * pass.maskStride;
    for (int32_t x = 0; x < pass.width; ++x) {
      const uint32_t weight = pass.opacity * mask[x];
      // Anything up to 255 would vanish in the division by 256 below.
      if (weight <= 255) continue;
      // Dividing first keeps the product within 32 bits. A full mask at full opacity gives
      // 16776960, which with a shadow alpha of 0xA0 comes to 159.
      const uint32_t alpha = ((weight / 256) * shadowAlpha) >> 24;
      if (alpha == 0) continue;
      row[x] = BlendBehind(pass.colour, alpha, row[x]);
    }
  }
  return kResultSuccess;
}

// ---- running the bands ----

ResultCode RunBandItem(void* first, void*) {
  const auto* item = static_cast<const StickerBandItem*>(first);
  return item->run(item->pass, item->firstRow, item->lastRow);
}

// Rows 0..rows-1 in bands of the job group when banded, else inline (whose
// error is answered). A band after the first begins on an even row of the
// picture, where row 0 is the picture's row `pictureRow`.
ResultCode RunRows(vCArray<StickerBandItem>* items, const void* pass, int32_t rows, bool banded, int32_t pictureRow,
                   ResultCode (*run)(const void*, int32_t, int32_t)) {
  if (rows <= 0) return kResultSuccess;
  if (!banded) {
    if (items->SetCount(0) != kResultSuccess) return kResultOutOfMemory;
    return run(pass, 0, rows - 1);
  }
  const int32_t jobs = BandJobCount();
  int32_t lines = BandLines(rows, jobs, 4);
  // Bands of even height keep the later starts on even picture rows once the first band has been
  // set right.
  lines += lines & 1;
  const int32_t shift = pictureRow & 1;
  if (items->SetCount(0) != kResultSuccess) return kResultOutOfMemory;
  for (int32_t start = 0; start < rows;) {
    // The first band is one row shorter when the output starts on an odd picture row. With 8 lines
    // and picture row 3 it covers rows 0 to 6, and the next starts at row 7, which is picture row
    // 10.
    int32_t end = start == 0 ? lines - shift : start + lines;
    if (end <= start) end = start + lines;
    end = std::min(end, rows);
    StickerBandItem item;
    item.pass = pass;
    item.firstRow = start;
    item.lastRow = end - 1;
    item.run = run;
    if (items->Add(item) != kResultSuccess) return kResultOutOfMemory;
    start = end;
  }
  WorkJob job(0xFFFFFFFFu);
  // Queued only after the list is complete: the job holds pointers into the array, and adding
  // another item could move it.
  for (int32_t i = 0; i < items->count; ++i) {
    // An item that cannot be queued runs here.
    if (job.Queue(RunBandItem, &items->data[i], nullptr) != kResultSuccess) (void)RunBandItem(&items->data[i], nullptr);
  }
  // The pass record and the navigators behind it belong to the callers' stacks, so no band may
  // still be running when this returns.
  job.Wait();
  job.Close();
  return kResultSuccess;
}

bool PoolUsable() { return MultithreadingEnabled != 0 && WorkerCount >= 2; }

// The steps i of 0..count whose coordinate start + i x step (16.16) falls in
// lo <= c < hi, as [*first, *end); an empty span has *first >= *end.
int64_t FloorDivide(int64_t n, int64_t d) {
  // Division in C++ rounds towards zero, while the spans need rounding down: -7 / 2 gives -3 and
  // is corrected to -4.
  const int64_t q = n / d;
  return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
}

void StepsInside(int64_t start, int64_t step, int64_t lo, int64_t hi, int32_t count, int32_t* first, int32_t* end) {
  int64_t from = 0;
  int64_t to = count;
  // A coordinate that does not change along the row is inside for the whole row or for none of it.
  if (step == 0) {
    if (start < lo || start >= hi) to = 0;
  } else if (step > 0) {
    // In whole pixels, a start of -2 with step 1 and the range -1 to 3 gives from = 1 and to = 5:
    // step 1 stands on -1, which counts, and step 5 on 3, which does not.
    from = -FloorDivide(start - lo, step);  // ceil((lo - start) / step)
    to = -FloorDivide(start - hi, step);    // ceil((hi - start) / step)
  } else {
    // Falling coordinates enter at the upper end, which is exclusive, hence the added 1. From 4 by
    // -1 over the same range the steps are 2 to 5, on 2 down to -1.
    from = FloorDivide(start - hi, -step) + 1;
    to = FloorDivide(start - lo, -step) + 1;
  }
  *first = static_cast<int32_t>(std::clamp<int64_t>(from, 0, count));
  *end = static_cast<int32_t>(std::clamp<int64_t>(to, 0, count));
}

}  // namespace

// ---- resampling one plane ----

ResultCode PlacedSticker::TransformPlane(CImageBase* target, const CSticker* sticker, int32_t plane, Vec2 centre,
                                         float angle, Vec2 size) {
  if (target == nullptr || sticker == nullptr || plane < 0 || plane >= kStickerPlaneCount) return kResultSuccess;
  CImageBase* source = sticker->GetPlane(plane);
  if (source == nullptr) return kResultSuccess;
  // The larger of the two ratios decides. A plane 400 wide drawn at 100 has a zoom of 0.25;
  // bilinear sampling reads just four neighbours, so at such sizes it would step over source
  // pixels and leave a coarse result.
  const double zoom = std::max(static_cast<double>(size.x) / source->GetWidth(),
                               static_cast<double>(size.y) / source->GetHeight());
  if (zoom <= 0.5) {
    // The pyramids must exist by now. Render has them prepared before any plane is resampled,
    // possibly on a worker.
    source = sticker->GetPyramid(plane)->GetLevelForScale(zoom);
    if (source == nullptr) return kResultDamagedObject;
  }
  // The depth selects the pair of navigators in use; the other pair is given null and is not
  // looked at again.
  const bool colour = source->GetBitsPerPixel() == 32;
  CImNav sourceColour(colour ? source : nullptr);
  CImNav8 sourceMap(colour ? nullptr : source);
  CImNav targetColour(colour ? target : nullptr);
  CImNav8 targetMap(colour ? nullptr : target);
  if (colour ? (sourceColour.IsValid() == 0 || targetColour.IsValid() == 0)
             : (sourceMap.IsValid() == 0 || targetMap.IsValid() == 0)) {
    return kResultOutOfMemory;
  }
  // Taken from the chosen source, which may be a pyramid level, as are the scales below. The
  // mapping thus fits any level without a correction.
  const double cx = source->GetWidth() * 0.5;
  const double cy = source->GetHeight() * 0.5;
  // Source pixels for one output pixel. A negative value walks the source backwards from its
  // centre, which mirrors the sticker in place.
  const double sx = source->GetWidth() / static_cast<double>(size.x) * (placement.flipHorizontal != 0 ? -1.0 : 1.0);
  const double sy = source->GetHeight() / static_cast<double>(size.y) * (placement.flipVertical != 0 ? -1.0 : 1.0);
  const SinCosPair turn = SinCosAt(angle);
  const double cosine = turn.cosine;
  const double sine = turn.sine;
  const auto fixed = [](double v) { return static_cast<int64_t>(std::llrint(v * 65536.0)); };
  // The source position of output pixel (0, 0) in 16.16 fixed point; the four steps below carry it
  // across and down. Unturned, a source 100 wide drawn at 200 with its centre at 101 starts at 50
  // - 0.5 x 101 = -0.5 and moves by 0.5 a pixel.
  const int64_t u0 = fixed(cx + sx * (-centre.x * cosine + centre.y * sine));
  const int64_t v0 = fixed(cy + sy * (-centre.x * sine - centre.y * cosine));
  const int64_t uAcross = fixed(sx * cosine);
  const int64_t vAcross = fixed(sy * sine);
  const int64_t uDown = fixed(-sx * sine);
  const int64_t vDown = fixed(sy * cosine);
  const auto sample = [](int64_t v) {
    // Sample takes 32-bit coordinates. A plain cast would wrap a far one round, perhaps back into
    // the source.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const int32_t width = target->GetWidth();
  const int32_t height = target->GetHeight();
  // A sample whose cell lies outside -1..size-1 is 0, and a turned sticker's
  // box holds many: each row samples only the span that reaches the source
  // and clears the rest. Past 32767 pixels a clamped coordinate could land
  // inside, so such sources (and the reference form) sample every pixel.
  const bool spans = CurrentRowTarget() != kRowReference && source->GetWidth() < 32767 &&
                     source->GetHeight() < 32767;
  // One pixel before the edge, since samples between -1 and 0 still mix the first column or row
  // with the emptiness outside and so soften the border.
  const int64_t lo = -65536;
  const int64_t uHi = int64_t{source->GetWidth()} * 65536;
  const int64_t vHi = int64_t{source->GetHeight()} * 65536;
  const size_t pixelBytes = colour ? sizeof(CPixel) : 1;
  int64_t rowU = u0;
  int64_t rowV = v0;
  for (int32_t j = 0; j < height; ++j, rowU += uDown, rowV += vDown) {
    int32_t first = 0;
    int32_t end = width;
    if (spans) {
      int32_t uFirst = 0, uEnd = 0, vFirst = 0, vEnd = 0;
      StepsInside(rowU, uAcross, lo, uHi, width, &uFirst, &uEnd);
      StepsInside(rowV, vAcross, lo, vHi, width, &vFirst, &vEnd);
      // A pixel needs both coordinates inside, so the two spans are intersected. The end is kept
      // from falling below the start, or the lengths cleared below would be wrong.
      first = std::max(uFirst, vFirst);
      end = std::max(first, std::min(uEnd, vEnd));
    }
    uint8_t* row = colour ? reinterpret_cast<uint8_t*>(targetColour.GetRow(j)) : targetMap.GetRow(j);
    // With what lies past the end, this writes the pixels that the sampling leaves out, so the
    // target may arrive with any content.
    std::memset(row, 0, static_cast<size_t>(first) * pixelBytes);
    std::memset(row + static_cast<size_t>(end) * pixelBytes, 0, static_cast<size_t>(width - end) * pixelBytes);
    // Within the span, the samples whose four neighbours all lie inside
    // read them directly, as Sample would.
    int32_t inner = end;
    int32_t innerEnd = end;
    if (spans && source->GetWidth() >= 2 && source->GetHeight() >= 2) {
      int32_t uFirst = 0, uEnd = 0, vFirst = 0, vEnd = 0;
      // One pixel short of the far edge, because the direct reads also take the right and lower
      // neighbours: in a source 100 wide, u stays below 99, so x + 1 is at most 99.
      StepsInside(rowU, uAcross, 0, uHi - 65536, width, &uFirst, &uEnd);
      StepsInside(rowV, vAcross, 0, vHi - 65536, width, &vFirst, &vEnd);
      // Keeps first <= inner <= innerEnd <= end, so the three loops below cover each pixel of the
      // span exactly once.
      inner = std::clamp(std::max(uFirst, vFirst), first, end);
      innerEnd = std::clamp(std::min(uEnd, vEnd), inner, end);
    }
    int64_t u = rowU + first * uAcross;
    int64_t v = rowV + first * vAcross;
    if (colour) {
      CPixel* out = targetColour.GetRow(j);
      int32_t i = first;
      for (; i < inner; ++i, u += uAcross, v += vAcross) sourceColour.Sample(&out[i], sample(u), sample(v));
      for (; i < innerEnd; ++i, u += uAcross, v += vAcross) {
        const int32_t x = static_cast<int32_t>(u >> 16);
        const CPixel* top = sourceColour.GetRow(static_cast<int32_t>(v >> 16)) + x;
        const CPixel* bottom = sourceColour.GetRow(static_cast<int32_t>(v >> 16) + 1) + x;
        // The eight bits below the whole pixel are the weight: 2.25 is 147456 in fixed point and
        // gives 64 of 256.
        out[i] = BilinearARGB(top[0], top[1], bottom[0], bottom[1], static_cast<uint32_t>((u >> 8) & 255),
                              static_cast<uint32_t>((v >> 8) & 255));
      }
      for (; i < end; ++i, u += uAcross, v += vAcross) sourceColour.Sample(&out[i], sample(u), sample(v));
    } else {
      uint8_t* out = targetMap.GetRow(j);
      int32_t i = first;
      for (; i < inner; ++i, u += uAcross, v += vAcross) out[i] = sourceMap.Sample(sample(u), sample(v));
      for (; i < innerEnd; ++i, u += uAcross, v += vAcross) {
        const int32_t x = static_cast<int32_t>(u >> 16);
        const uint8_t* top = sourceMap.GetRow(static_cast<int32_t>(v >> 16)) + x;
        const uint8_t* bottom = sourceMap.GetRow(static_cast<int32_t>(v >> 16) + 1) + x;
        out[i] = static_cast<uint8_t>(Bilerp8(top[0], top[1], bottom[0], bottom[1], static_cast<int32_t>((u >> 8) & 255),
                                              static_cast<int32_t>((v >> 8) & 255)));
      }
      for (; i < end; ++i, u += uAcross, v += vAcross) out[i] = sourceMap.Sample(sample(u), sample(v));
    }
  }
  return kResultSuccess;
}

namespace {

ResultCode RunPlaneItem(void* first, void*) {
  auto* item = static_cast<StickerPlaneItem*>(first);
  const auto* pass = static_cast<const TransformPass*>(item->pass);
  item->result = pass->owner->TransformPlane(item->target, pass->sticker, item->plane, pass->centre, pass->angle,
                                             pass->size);
  return item->result;
}

// The planes of one set resampled into images of the output's size, as work
// items when there is room for them.
ResultCode TransformSet(PlacedSticker* owner, const CSticker* sticker, int32_t firstPlane, Point outputSize,
                               const TransformPass& pass, CImageBase* images[4]) {
  // The images belong to the caller from the moment they are stored, also on failure. On an early
  // return the later entries are not set here, so the caller has to pass an array of nulls.
  int32_t present = 0;
  for (int32_t i = 0; i < 4; ++i) {
    images[i] = nullptr;
    if (sticker->GetPlane(firstPlane + i) == nullptr) continue;
    ++present;
    // The first plane of a set holds 32-bit colour, the other three 8-bit maps; TransformPlane
    // relies on the target having the depth of its source.
    images[i] = i == 0 ? static_cast<CImageBase*>(new CImage(outputSize.x, outputSize.y))
                       : static_cast<CImageBase*>(new CImage8(outputSize.x, outputSize.y));
    if (images[i] == nullptr || images[i]->HasPixels() == 0) return kResultOutOfMemory;
  }
  if (PoolUsable() && outputSize.y >= 40 && present >= 2) {
    // The upper set's items are added behind the lower set's. Starting at its own first item keeps
    // the earlier ones, whose images are gone by then, from running again.
    const int32_t first = owner->planeItems.count;
    for (int32_t i = 0; i < 4; ++i) {
      if (images[i] == nullptr) continue;
      StickerPlaneItem item;
      item.pass = &pass;
      item.target = images[i];
      item.plane = firstPlane + i;
      if (owner->planeItems.Add(item) != kResultSuccess) return kResultOutOfMemory;
    }
    WorkJob job(0xFFFFFFFFu);
    for (int32_t i = first; i < owner->planeItems.count; ++i) {
      if (job.Queue(RunPlaneItem, &owner->planeItems.data[i], nullptr) != kResultSuccess) {
        (void)RunPlaneItem(&owner->planeItems.data[i], nullptr);
      }
    }
    // The items point to the pass and to images that the caller reads next, so all of them must be
    // done.
    job.Wait();
    job.Close();
    return kResultSuccess;
  }
  for (int32_t i = 0; i < 4; ++i) {
    if (images[i] == nullptr) continue;
    const ResultCode code = owner->TransformPlane(images[i], sticker, firstPlane + i, pass.centre, pass.angle, pass.size);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

void FreeSet(CImageBase* images[4]) {
  for (int32_t i = 0; i < 4; ++i) {
    if (images[i] != nullptr) images[i]->destroy(1);
    // Cleared so that Render can free a set early and still call its common clean-up afterwards.
    images[i] = nullptr;
  }
}

}  // namespace

// ---- composing a set ----

ResultCode PlacedSticker::ComposePlanes(const CSticker* sticker, CImNav* output, CImageBase* const* planes,
                                        const StickerPlacement& parameters, double reliefScale, CImNav* highlight) {
  (void)sticker;
  if (output == nullptr || output->IsValid() == 0 || planes == nullptr) return kResultOutOfMemory;
  const bool maps = planes[1] != nullptr || planes[2] != nullptr || planes[3] != nullptr;
  if (!maps && planes[0] == nullptr) return kResultSuccess;

  ComposePass pass{};
  pass.placement = &parameters;
  pass.out = output->GetPixels();
  pass.outStride = output->GetStride();
  pass.width = output->GetWidth();
  pass.height = output->GetHeight();
  pass.left = output->GetRect().left;
  pass.top = output->GetRect().top;
  CImageBase* picture = output->GetImage();
  // Never 0, since the slopes below divide by them.
  pass.halfWidth = std::max(picture->GetWidth() / 2, 1);
  pass.halfHeight = std::max(picture->GetHeight() / 2, 1);
  // Without a shift the conversion to hue and back is left out, which is quicker and leaves the
  // colours exactly as they are.
  pass.adjust = parameters.hueShift != 0.0f || parameters.lightnessShift != 0.0f || parameters.saturationShift != 0.0f;

  // Made for missing planes as well and tested only where the plane exists. They must stay open
  // until RunRows returns, as the pass keeps their pixel pointers.
  CImNav colour(planes[0]);
  CImNav8 height(planes[1]);
  CImNav8 gloss(planes[2]);
  CImNav8 gloss2(planes[3]);
  if (planes[0] != nullptr) {
    if (colour.IsValid() == 0) return kResultOutOfMemory;
    pass.colour = colour.GetPixels();
    pass.colourStride = colour.GetStride();
  }
  CImNav8* mapNavigators[3] = {&height, &gloss, &gloss2};
  for (int32_t i = 0; i < 3; ++i) {
    if (planes[i + 1] == nullptr) continue;
    if (mapNavigators[i]->IsValid() == 0) return kResultOutOfMemory;
    pass.maps[i] = mapNavigators[i]->GetPixels();
    pass.mapStride[i] = mapNavigators[i]->GetStride();
  }

  const bool banded = PoolUsable() && pass.height > 11;
  if (!maps) return RunRows(&colourItems, &pass, pass.height, banded, pass.top, ColourRows);

  CLayerRenderServices* lighting = GetLayerRenderServices();
  pass.lighting = lighting;
  CImage8* environmentMap = lighting != nullptr ? lighting->GetEnvironmentMap() : nullptr;
  CImNav8 environment(environmentMap);
  pass.environment = environmentMap != nullptr && environment.IsValid() != 0 ? &environment : nullptr;
  // The strength of the relief grows with the drawn size: a relief scale of 1 gives 1794 and a
  // scale of 0.5 gives 897.
  pass.reliefLevel = RoundToInt(reliefScale * 1794.0);
  if (pass.environment != nullptr) {
    // Dividing by half the width makes the tilt at the edges the same for any size: 240000 / 87,
    // about 2759, to either side. For a picture 200 wide the slope is about -27.59 a column.
    pass.slopeX = -240000.0 / pass.halfWidth / 87.0;
    pass.slopeY = -240000.0 / pass.halfHeight / 87.0;
  }
  if (highlight != nullptr && highlight->IsValid() != 0) {
    pass.highlight = highlight->GetPixels();
    pass.highlightStride = highlight->GetStride();
  }
  return RunRows(&litItems, &pass, pass.height, banded, pass.top, LitRows);
}

// ---- the glow ----

ResultCode PlacedSticker::AddGlow(CImage* highlight) {
  if (image == nullptr || highlight == nullptr) return kResultSuccess;
  CLayerRenderServices* lighting = GetLayerRenderServices();
  CImNav map(highlight);
  if (map.IsValid() == 0) return kResultOutOfMemory;
  // Without the services, or when the blur reports nothing done, the picture stays without a glow
  // and that counts as success.
  if (lighting == nullptr || lighting->BlurGlow(&map) == 0) return kResultSuccess;
  CImNav picture(image);
  if (picture.IsValid() == 0) return kResultOutOfMemory;
  GlowPass pass{picture.GetPixels(), picture.GetStride(), picture.GetWidth(), map.GetPixels(), map.GetStride()};
  const int32_t rows = picture.GetHeight();
  return RunRows(&glowItems, &pass, rows, PoolUsable() && rows >= 12, 0, GlowRows);
}

// ---- the whole render ----

ResultCode PlacedSticker::Render(int32_t compress, Point paintingSize) {
  CStickerSheet* sheet = placement.sheet.Get();
  if (sheet == nullptr) return kResultSuccess;
  CSticker* sticker = sheet->GetStickerAt(placement.stickerIndex);
  if (sticker == nullptr || sticker->IsUsable() == 0 || placement.scale == 0.0f || placement.sizeFactor == 0.0f) {
    return kResultSuccess;
  }
  // Done here, before work is handed out, because the work items read the pyramids at the same
  // time.
  ResultCode code = sticker->PreparePyramids();
  if (code != kResultSuccess) return code;

  const Point largest = sheet->GetMaxStickerSize();
  const int32_t longest = std::max(largest.x, largest.y);
  if (longest <= 0) return kResultSuccess;
  const double px = placement.positionX;
  const double py = placement.positionY;
  if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > kFarthestPosition ||
      std::fabs(py) > kFarthestPosition) {
    return kResultSuccess;
  }
  // Measured against the sheet's largest sticker, so stickers of one sheet keep their relative
  // sizes. With base size 100, a largest sticker of 400 x 300 and both factors 1, s is 0.25 and a
  // sticker of 200 x 100 is drawn at 50 x 25.
  double s = placement.baseSize / longest * (static_cast<double>(placement.sizeFactor) * placement.scale);
  const Point own = sticker->GetSize();
  double tw = own.x * s;
  double th = own.y * s;
  // No sticker outgrows the painting it is placed on.
  const double paintingDiagonal = std::hypot(std::max(paintingSize.x, 1), std::max(paintingSize.y, 1));
  const double diagonal = std::hypot(tw, th);
  // Written as a negation so that a diagonal that is not a number comes in here too; it fails the
  // size test that follows. In a painting of 300 x 400, diagonal 500, a sticker of diagonal 1000
  // is halved, and s with it, so the relief shrinks alike.
  if (!(diagonal <= paintingDiagonal)) {
    const double factor = diagonal > 0.0 ? paintingDiagonal / diagonal : 0.0;
    s *= factor;
    tw *= factor;
    th *= factor;
  }
  if (!(tw > 0.0) || !(th > 0.0)) return kResultSuccess;
  const double relief = s * longest / 200.0;
  const float theta = static_cast<float>(placement.angle * kTwoPi);
  const SinCosPair turn = SinCosAt(theta);
  double minX = 0.0;
  double minY = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
  const double corners[4][2] = {{-tw / 2, -th / 2}, {tw / 2, -th / 2}, {tw / 2, th / 2}, {-tw / 2, th / 2}};
  for (int32_t i = 0; i < 4; ++i) {
    const double x = px + corners[i][0] * turn.cosine - corners[i][1] * turn.sine;
    const double y = py + corners[i][0] * turn.sine + corners[i][1] * turn.cosine;
    minX = i == 0 ? x : std::min(minX, x);
    minY = i == 0 ? y : std::min(minY, y);
    maxX = i == 0 ? x : std::max(maxX, x);
    maxY = i == 0 ? y : std::max(maxY, y);
  }
  if (!(maxX > minX) || !(maxY > minY)) return kResultSuccess;
  // Widened before the fraction is cut off, so the box covers the sticker on both sides of zero:
  // 10.3 gives 9 and -3.5 gives -4 on the left, and 50.2 gives 51 on the right.
  const Rect output{static_cast<int32_t>(std::trunc(minX - 1.0)), static_cast<int32_t>(std::trunc(minY - 1.0)),
                    static_cast<int32_t>(std::trunc(maxX + 1.5)), static_cast<int32_t>(std::trunc(maxY + 1.5))};
  const Point outputSize{output.Width(), output.Height()};
  TransformPass transform{this, sticker,
                          {static_cast<float>(px - output.left), static_cast<float>(py - output.top)},
                          theta,
                          {static_cast<float>(tw), static_cast<float>(th)}};

  CImageBase* lower[4] = {};
  CImageBase* upper[4] = {};
  CImage16* mask = nullptr;
  CImage* highlight = nullptr;
  // From here on each way out passes through this or through fail below, which calls it. The
  // pointers start as null, so it can run at any stage.
  const auto finish = [&](ResultCode result) {
    FreeSet(lower);
    FreeSet(upper);
    if (mask != nullptr) mask->destroy(1);
    if (highlight != nullptr) highlight->destroy(1);
    return result;
  };

  (void)planeItems.SetCount(0);
  // Resampled while the old picture still stands, so a failure up to this point changes neither
  // the picture nor the bounds.
  code = TransformSet(this, sticker, 4, outputSize, transform, lower);
  if (code != kResultSuccess) return finish(code);

  // The shadow's mask: both colour planes' alpha, J pixels beyond the output
  // on every side and moved by the offset.
  const bool shadow = (placement.shadowColour >> 24) != 0;
  // The painting's longer side limits the margin and the offsets, and with them the size of the
  // mask.
  const int32_t reach = std::max(paintingSize.x, paintingSize.y);
  Rect maskRect;
  int32_t margin = 0;
  if (shadow) {
    const auto bounded = [reach](double v) { return static_cast<int32_t>(std::clamp<double>(std::rint(v), -reach, reach)); };
    // A radius of 3 at a size factor of 2 gives 3 x 2.5 x 2 = 15 pixels of room for the blur on
    // each side.
    margin = std::max(0, bounded(placement.shadowRadius * 2.5 * placement.sizeFactor));
    const int32_t offsetX = bounded(placement.shadowOffsetX * static_cast<double>(placement.sizeFactor));
    const int32_t offsetY = bounded(placement.shadowOffsetY * static_cast<double>(placement.sizeFactor));
    // The offset lies in the rectangle alone. Inside the mask, output pixel (0, 0) is at (margin,
    // margin) whatever the offset is.
    maskRect = {output.left - margin + offsetX, output.top - margin + offsetY, output.right + margin + offsetX,
                output.bottom + margin + offsetY};
    mask = new CImage16(maskRect.Width(), maskRect.Height());
    if (mask == nullptr || mask->HasPixels() == 0) return finish(kResultOutOfMemory);
    CImNav16 maskNav(mask);
    if (maskNav.IsValid() == 0) return finish(kResultOutOfMemory);
    // The loops write only where the alpha is above 0 and do not touch the margin, so the mask has
    // to start empty.
    maskNav.Fill(0);
    if (lower[0] != nullptr) {
      CImNav colour(lower[0]);
      if (colour.IsValid() == 0) return finish(kResultOutOfMemory);
      for (int32_t y = 0; y < outputSize.y; ++y) {
        const CPixel* in = colour.GetRow(y);
        uint16_t* out = maskNav.GetRow(y + margin) + margin;
        for (int32_t x = 0; x < outputSize.x; ++x) {
          const uint32_t a = in[x] >> 24;
          if (a > 0) out[x] = static_cast<uint16_t>(a * 257);
        }
      }
    }
  }

  // The old picture goes only now. Errors after this point go through fail, which also removes the
  // unfinished new one.
  if (image != nullptr) image->destroy(1);
  image = nullptr;
  const Rect pictureRect = shadow ? UnionOf(maskRect, output) : output;
  image = new CImage(pictureRect.Width(), pictureRect.Height());
  if (image == nullptr || image->HasPixels() == 0) {
    if (image != nullptr) image->destroy(1);
    image = nullptr;
    return finish(kResultOutOfMemory);
  }
  const auto fail = [&](ResultCode result) {
    if (image != nullptr) image->destroy(1);
    image = nullptr;
    return finish(result);
  };
  const Rect outputPlace{output.left - pictureRect.left, output.top - pictureRect.top, output.right - pictureRect.left,
                         output.bottom - pictureRect.top};

  if (AllPlanes(sticker, 0) || AllPlanes(sticker, 4)) {
    // Half the picture and two more, since the glow also reads the sample after the last odd
    // column or row: in a picture 101 wide, column 99 reads samples 49 and 50. When the map cannot
    // be made, the sticker is rendered without highlights.
    highlight = new CImage(image->GetWidth() / 2 + 2, image->GetHeight() / 2 + 2);
    if (highlight != nullptr && highlight->HasPixels() == 0) {
      highlight->destroy(1);
      highlight = nullptr;
    }
  }
  {
    // Limited to the output's place, so row 0 of the composing is the output's top and the room
    // kept for the shadow stays untouched.
    CImNav outputNav(image, &outputPlace);
    CImNav highlightNav(highlight);
    if (outputNav.IsValid() == 0) return fail(kResultOutOfMemory);
    code = ComposePlanes(sticker, &outputNav, lower, placement, relief,
                         AllPlanes(sticker, 4) && highlight != nullptr ? &highlightNav : nullptr);
    if (code != kResultSuccess) return fail(code);
    // Freed before the upper set is made, so the images of the two sets never exist together.
    FreeSet(lower);

    code = TransformSet(this, sticker, 0, outputSize, transform, upper);
    if (code != kResultSuccess) return fail(code);
    if (shadow) {
      CImNav16 maskNav(mask);
      if (maskNav.IsValid() == 0) return fail(kResultOutOfMemory);
      if (upper[0] != nullptr) {
        CImNav colour(upper[0]);
        if (colour.IsValid() == 0) return fail(kResultOutOfMemory);
        for (int32_t y = 0; y < outputSize.y; ++y) {
          const CPixel* in = colour.GetRow(y);
          uint16_t* out = maskNav.GetRow(y + margin) + margin;
          for (int32_t x = 0; x < outputSize.x; ++x) {
            const uint32_t a = in[x] >> 24;
            // Joins the two alphas as one covering the other: 32896 over 32896 gives 49279, not a
            // sum that could pass 65535. The product of two 16-bit values still fits in 32
            // unsigned bits.
            if (a > 0) out[x] = static_cast<uint16_t>(out[x] + (a * 257 * (65535u - out[x])) / 65536);
          }
        }
      }
      (void)maskNav.Detach();
      // The blur reaches no farther than the margin kept for it.
      const double radius = std::min(static_cast<double>(placement.shadowRadius) * placement.sizeFactor, reach / 2.5);
      (void)BlurImage16(mask, static_cast<float>(radius));
    }
    code = ComposePlanes(sticker, &outputNav, upper, placement, relief,
                         AllPlanes(sticker, 0) && highlight != nullptr ? &highlightNav : nullptr);
    if (code != kResultSuccess) return fail(code);
  }
  if (highlight != nullptr) {
    // Comes after both sets, whose highlights share one map, and before the shadow is laid, so the
    // shadow is not brightened.
    code = AddGlow(highlight);
    if (code != kResultSuccess) return fail(code);
  }
  FreeSet(upper);

  if (shadow) {
    bounds = pictureRect;
    const Rect maskPlace{maskRect.left - pictureRect.left, maskRect.top - pictureRect.top,
                         maskRect.right - pictureRect.left, maskRect.bottom - pictureRect.top};
    // The mask lies wholly inside the picture, which was made as the union of mask and output, so
    // the two can be walked row by row together.
    CImNav picture(image, &maskPlace);
    CImNav16 maskNav(mask);
    if (picture.IsValid() == 0 || maskNav.IsValid() == 0) return fail(kResultOutOfMemory);
    const double opacity = placement.opacity;
    ShadowPass pass{picture.GetPixels(),
                    picture.GetStride(),
                    picture.GetWidth(),
                    maskNav.GetPixels(),
                    maskNav.GetStride(),
                    static_cast<uint32_t>(std::clamp(RoundToInt(opacity * 65536.0), 0, 65536)),
                    placement.shadowColour};
    const int32_t rows = picture.GetHeight();
    // Row 0 is passed as the picture row because these bands share no half-size map; it is enough
    // that their rows are disjoint.
    code = RunRows(&shadowItems, &pass, rows, PoolUsable() && rows >= 12, 0, ShadowRows);
    if (code != kResultSuccess) return fail(code);
  } else {
    bounds = output;
  }
  // Last, because the passes above work on plain pixels. A failure is passed over and leaves a
  // picture that HitTest reads through a navigator.
  if (compress != 0) (void)image->Compress();
  return finish(kResultSuccess);
}
