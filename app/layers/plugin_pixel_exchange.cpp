// A filter plug-in's run on a layer after its images are made: the planes it
// reads from its own layer, other layers, the composite and the selection
// mask and hands back, and the end of the run, which writes the filtered
// image into the layer's cells with undo.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/cells/paint_cell_nav.h"
#include "app/cells/plane_buffer.h"
#include "app/cells/plane_buffer_samples.h"
#include "app/layers/image_wrappers.h"
#include "app/layers/layer_manager.h"
#include "app/layers/paint_layer.h"
#include "framework/core/mem_block.h"
#include "framework/core/progress.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using plane_samples::RowOf;
using plane_samples::Target;

// Names the image an exchange works on. Only the plug-in's own images can be written;
// ExchangeImagePlanes turns away writes to the other two.
enum ImageSource : int32_t { kSourceMask = 0, kSourceComposite = 1, kSourcePlugIn = 2 };

// 8-bit values into the plug-in range 0..32768 and back; a plug-in's sample
// above the range saturates instead of wrapping into a dark value.
uint32_t Widen(uint32_t v) { return v * 32768u / 255u; }
// Full scale, 32768 * 255 >> 15, is 255. A sample of 65535 would come to 509, which the cap holds
// at 255.
uint32_t Narrow(uint32_t w) { return std::min<uint32_t>((w * 255u) >> 15, 255u); }

bool IsGrey(const CPSFilterImageBuffer& buffer) {
  return buffer.mode == kPlaneBufferGray8 || buffer.mode == kPlaneBufferGray16;
}

// The buffer comes from a plug-in: its layout is checked before a sample is
// touched. Colour planes beyond alpha are allowed here: they keep their
// sample place but carry nothing.
bool CheckImageTarget(const CPSFilterImageBuffer& buffer, int32_t first, int32_t last, Target* target) {
  if (buffer.mode < kPlaneBufferGray8 || buffer.mode > kPlaneBufferRGB16 || buffer.data == nullptr) return false;
  // Odd modes carry two bytes per channel and even ones a single byte. The buffer's
  // bytesPerChannel has to agree, because the sample functions go by that field.
  const int32_t bytes = (buffer.mode & 1) != 0 ? 2 : 1;
  if (buffer.bytesPerChannel != bytes || buffer.width < 0 || buffer.height < 0) return false;
  // The plane range does not matter for the layout of grey buffers, but colour buffers need a
  // sample place for each plane from first to last. The count is taken in 64 bits so that extreme
  // plane numbers cannot overflow.
  if (IsGrey(buffer)) {
    if (buffer.channels != 1 && buffer.channels != 2) return false;
  } else if (first < 0 || last < first || int64_t{buffer.channels} < int64_t{last} - first + 1) {
    return false;
  }
  // Rows may be padded but not shorter than their pixels: three channels of two bytes at width 100
  // need at least 600 bytes a row.
  const int64_t pixelBytes = int64_t{bytes} * buffer.channels;
  if (pixelBytes <= 0 || int64_t{buffer.rowBytes} < pixelBytes * buffer.width) return false;
  // The window is part of the check, so callers set buffer.rect first. An empty or inverted window
  // is not refused here; both callers drop it before they call.
  const Rect& area = buffer.rect;
  if (area.left < 0 || area.top < 0 || area.right > buffer.width || area.bottom > buffer.height) return false;
  *target = Target{&buffer, first, last, static_cast<int32_t>(pixelBytes)};
  return true;
}

// Red, green, blue and alpha of a pixel as the source stores it: the plug-in
// images with red in the low byte, the composite as 0xAARRGGBB.
void Channels(uint32_t p, int32_t source, uint32_t out[4]) {
  // Just red and blue trade places: 0x80112233 has red 0x33 in a plug-in image and red 0x11 in the
  // composite, with alpha 0x80 in both.
  if (source == kSourcePlugIn) {
    out[0] = p & 0xFFu;
    out[2] = (p >> 16) & 0xFFu;
  } else {
    out[0] = (p >> 16) & 0xFFu;
    out[2] = p & 0xFFu;
  }
  out[1] = (p >> 8) & 0xFFu;
  out[3] = p >> 24;
}

// The selected amount of a mask word: 255 fully selected.
uint32_t Selected(uint16_t word) { return (255u - (word >> 8)) * (255u - (word & 0xFFu)) / 255u; }
// Worked out from the word in one division, which keeps steps that widening an 8-bit amount would
// lose: 0x8000 gives 127 * 255 * 32768 / 65025 = 16319. The largest product, 65025 * 32768, still
// fits 32 bits.
uint32_t Selected16(uint16_t word) {
  return (255u - (word >> 8)) * (255u - (word & 0xFFu)) * 32768u / 65025u;
}

// The value must already be in the buffer's range, as nothing is widened here. The copy by memcpy
// allows for a plug-in's rows that start at an odd address.
void PutSample(const Target& target, uint8_t* at, int32_t i, uint32_t value) {
  if (target.buffer->bytesPerChannel == 2) {
    const auto sample = static_cast<uint16_t>(value);
    std::memcpy(at + 2 * i, &sample, 2);
  } else {
    at[i] = static_cast<uint8_t>(value);
  }
}

// The answer is in 8 bits whatever the buffer's depth, so LoadPixel needs no separate path for
// wide samples.
uint32_t GetSample(const Target& target, const uint8_t* at, int32_t i) {
  if (target.buffer->bytesPerChannel == 2) {
    uint16_t sample = 0;
    std::memcpy(&sample, at + 2 * i, 2);
    return Narrow(sample);
  }
  return at[i];
}

// One pixel's samples from 8-bit channels, widened for 16-bit buffers.
void StorePixel(const Target& target, uint8_t* at, const uint32_t ch[4]) {
  const CPSFilterImageBuffer& buffer = *target.buffer;
  const bool wide = buffer.bytesPerChannel == 2;
  auto put = [&](int32_t i, uint32_t v) { PutSample(target, at, i, wide ? Widen(v) : v); };
  if (IsGrey(buffer)) {
    const uint32_t grey = (ch[0] + ch[1] + ch[2]) / 3;
    if (buffer.channels == 2) {
      put(0, grey);
      put(1, ch[3]);
    } else {
      // A single grey channel carries grey when the request starts at red and alpha for any other
      // first plane; LoadPixel reads it back by the same rule.
      put(0, target.first == kPlaneRed ? grey : ch[3]);
    }
    return;
  }
  for (int32_t plane = target.first; plane <= target.last; ++plane) {
    if (plane > kPlaneAlpha) continue;
    // Samples are counted from the first requested plane: for planes 1 to 3, green is sample 0. A
    // fully transparent pixel gives 0 in its colour planes, so leftover colour under it does not
    // reach the filter.
    put(plane - target.first, ch[3] == 0 ? 0u : ch[plane]);
  }
}

// One pixel's samples into a 32-bit working pixel (bytes red, green, blue,
// alpha) or a 3-byte one.
void LoadPixel(const Target& target, const uint8_t* at, uint8_t* pixel, bool packed) {
  const CPSFilterImageBuffer& buffer = *target.buffer;
  if (IsGrey(buffer)) {
    const uint32_t grey = GetSample(target, at, 0);
    const bool transparencyOnly = buffer.channels == 1 && target.first != kPlaneRed;
    if (packed) {
      // A 3-byte pixel has no place for alpha, so a request for transparency alone changes
      // nothing.
      if (transparencyOnly) return;
      pixel[0] = pixel[1] = pixel[2] = static_cast<uint8_t>(grey);
      return;
    }
    if (transparencyOnly) {
      pixel[3] = static_cast<uint8_t>(grey);
      return;
    }
    pixel[0] = pixel[1] = pixel[2] = static_cast<uint8_t>(grey);
    // Grey that comes without an alpha channel makes the pixel opaque.
    pixel[3] = buffer.channels == 2 ? static_cast<uint8_t>(GetSample(target, at, 1)) : 0xFF;
    return;
  }
  // Bytes of planes outside the request are not touched, so a caller that passes in the old pixel
  // keeps them.
  for (int32_t plane = target.first; plane <= target.last; ++plane) {
    // In a 3-byte image pixel[3] already belongs to the next pixel, or lies past the last one, so
    // alpha has to be skipped there.
    if (plane > (packed ? 2 : kPlaneAlpha)) continue;
    pixel[plane] = static_cast<uint8_t>(GetSample(target, at, plane - target.first));
  }
}

// The smoothstep weight that replaces a bilinear position's fraction.
int32_t Smooth(int32_t position) {
  // With f as a fraction of 65536, w is 3f^2 - 2f^3: 0x4000 becomes 0x2800 and 0x8000 stays
  // 0x8000. Masking keeps the whole part for negative positions too, so -0x8000 stays -0x8000.
  const int64_t f = position & 0xFFFF;
  const int64_t w = ((((f * f) >> 16) * (0x18000 - f) * 2) >> 16);
  return static_cast<int32_t>((static_cast<int64_t>(position) & ~int64_t{0xFFFF}) | (w & 0xFFFF));
}

// Moves b toward c by w 256ths. The difference is taken as a positive amount both ways, so up and
// down round alike: from 0 to 255 at weight 128 the step is 127, and from 255 to 0 as well.
int32_t Toward(int32_t b, int32_t c, int32_t w) {
  return c >= b ? b + (((c - b) * w + 127) >> 8) : b - (((b - c) * w + 127) >> 8);
}

// A pixel laid over an opaque backdrop (both 0xAARRGGBB), opaque after.
uint32_t OverBackdrop(uint32_t p, uint32_t backdrop) {
  const uint32_t alpha = p >> 24;
  if (alpha == 0 || (p & 0xFFFFFFu) == (backdrop & 0xFFFFFFu)) return backdrop | 0xFF000000u;
  if (alpha == 255) return p;
  // Turns alpha 1..254 into a weight in 256ths without a division: 128 gives 129 and 254 gives
  // 255. The two end values have already returned above.
  const auto w = static_cast<int32_t>((alpha * 4227199u) >> 22);
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    out |= static_cast<uint32_t>(Toward(static_cast<int32_t>((backdrop >> shift) & 0xFF),
                                        static_cast<int32_t>((p >> shift) & 0xFF), w))
           << shift;
  }
  return out;
}

// Applying it twice gives the first value back, so it converts between the plug-in's byte order
// and 0xAARRGGBB in either direction.
uint32_t SwapRedBlue(uint32_t colour) {
  return (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
}

uint32_t Clamp8(int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

// A moving toward B by the 16-bit weight, rounded.
int32_t Move16(int32_t a, int32_t b, int32_t w) {
  const int32_t step = static_cast<int32_t>((int64_t{std::abs(b - a)} * w + 0x7FFF) >> 16);
  return b >= a ? a + step : a - step;
}

// The written colour with the cell's old alpha A kept: where the write took
// coverage away, it shows over the paper instead.
uint32_t PreserveTransparency(uint32_t written, uint32_t oldAlpha, uint32_t paper) {
  const uint32_t n = written >> 24;
  const uint32_t keep = oldAlpha << 24;
  // Past this line n is below oldAlpha and so below 255, which keeps the divisor 255 - n further
  // down from being zero.
  if (n >= oldAlpha) return keep | (written & 0xFFFFFFu);
  if (n == 0) return keep | (paper & 0xFFFFFFu);
  if ((written & 0xFFFFFFu) == (paper & 0xFFFFFFu)) return keep | (paper & 0xFFFFFFu);
  // t is the amount of paper needed under the written colour to bring coverage back to the old
  // alpha. For oldAlpha 200 and n 100 it is 100 * 255 / 155 = 164, and 100 + 155 * 164 / 255 is
  // about 200 again.
  const uint32_t t = ((oldAlpha - n) * 255u / (255u - n)) & 0xFFu;
  if (t == 0) return keep | (written & 0xFFFFFFu);
  if (t == 255) return keep | (OverBackdrop((n << 24) | (written & 0xFFFFFFu), paper) & 0xFFFFFFu);
  // wp weighs the written colour, wk the paper that shows through it, and s2 is their joint
  // coverage. Both n and t are at least 1 here, so s2 is not zero. Multiplying by 0x1010101 / s2
  // turns the weighted sum back into an ordinary colour value.
  const uint64_t wp = uint64_t{n} * 257u;
  const uint64_t wk = (uint64_t{t} * 257u * (65535u - wp)) >> 16;
  const uint64_t s2 = 65535u - (((65535u - uint64_t{t} * 257u) * (65535u - wp)) >> 16);
  const uint64_t scale = 0x1010101u / s2;
  uint32_t out = keep;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint64_t k = (paper >> shift) & 0xFFu;
    const uint64_t v = (written >> shift) & 0xFFu;
    out |= static_cast<uint32_t>(std::min<uint64_t>(((k * wk + v * wp) * scale) >> 24, 255u)) << shift;
  }
  return out;
}

// The filtered pixel into a cell under a partial selection s (1..254).
uint32_t BlendSelected(uint32_t old, uint32_t pixel, uint32_t s) {
  // Puts s on a scale that ends at 65536, so that shifting by 16 takes the share: 128 gives 32897.
  const int32_t w = static_cast<int32_t>(s * 257u + 1u);
  const int32_t A = static_cast<int32_t>(old >> 24);
  const int32_t a = static_cast<int32_t>(pixel >> 24);
  // An empty cell has no colour worth mixing in, so the pixel's colour is taken whole and only its
  // alpha is scaled: alpha 200 at s = 128 becomes 100. The next line does the reverse for a pixel
  // the filter made transparent.
  if (A == 0) return (pixel & 0xFFFFFFu) | (static_cast<uint32_t>((a * w) >> 16) << 24);
  if (a == 0) return (old & 0xFFFFFFu) | (static_cast<uint32_t>((A * (65536 - w)) >> 16) << 24);
  const int32_t alpha = Move16(A, a, w);
  uint32_t out = static_cast<uint32_t>(alpha) << 24;
  // The colours are mixed after multiplying them by their alpha, and this reciprocal divides the
  // new alpha out again. For alpha 127 it is 131072, which doubles the mixed value.
  const int64_t inverse = (int64_t{1} << 24) / (alpha + 1);
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t before = static_cast<int32_t>(((old >> shift) & 0xFFu) * static_cast<uint32_t>(A + 1) >> 8);
    const int32_t after = static_cast<int32_t>(((pixel >> shift) & 0xFFu) * static_cast<uint32_t>(a + 1) >> 8);
    const int64_t value = Move16(before, after, w);
    // Rounding can carry one past 255: that is full, not black.
    out |= static_cast<uint32_t>(std::min<int64_t>((value * inverse) >> 16, 255)) << shift;
  }
  return out;
}

}  // namespace

// Picks the source from the request: the mask flag comes first, then a valid layer index, and an
// index outside the list means the composite. A write to the mask is accepted without effect,
// while one to the composite is refused.
ResultCode CLayerManager::ExchangePlugInPlanes(PlaneBufferRequest* request, int32_t write) {
  if (request == nullptr || request->buffer == nullptr) return kResultBadParameter;
  if (request->maskFlag != 0) {
    if (write == 0) ExchangeImagePlanes(request, kSourceMask, 0);
    return kResultSuccess;
  }
  const int32_t index = request->layerIndex;
  if (index >= 0 && index < layers_.count) {
    CLayerBase* entry = layers_.data[index];
    if (entry == nullptr || !IsPaintBearing(entry->layerType)) return kResultBadParameter;
    // The layer being filtered is served from the plug-in's images and not from its cells, which
    // take the result only in EndPlugInExchange.
    if (index == plugInLayerIndex) return ExchangeImagePlanes(request, kSourcePlugIn, write);
    CLayer* layer = AsPaintLayer(entry);
    if (layer == nullptr) return kResultBadParameter;
    const ResultCode code = layer->ExchangePlaneBuffer(*request, write);
    if (code == kResultSuccess) request->done = 1;
    return code;
  }
  if (write != 0) return kResultBadParameter;
  return ExchangeImagePlanes(request, kSourceComposite, 0);
}

// Each exit reports success, so a request that cannot be met shows only in samples left as they
// were.
ResultCode CLayerManager::ExchangeImagePlanes(PlaneBufferRequest* request, int32_t source, int32_t write) {
  if (request == nullptr || request->buffer == nullptr) return kResultSuccess;
  CPSFilterImageBuffer& buffer = *request->buffer;
  if (write != 0 && source != kSourcePlugIn) return kResultSuccess;
  if (plugInImage_ == nullptr || plugInObject_ == nullptr) return kResultSuccess;
  CImageBase* image = nullptr;
  switch (source) {
    case kSourceMask:
      if (canvas_ == nullptr || canvas_->IsSelectionInUse() == 0) return kResultSuccess;
      // The mask has one value per pixel, so it is given only to buffers with a single channel.
      if (buffer.channels > 1) return kResultSuccess;
      image = canvas_->GetSelectionMaskImage();
      break;
    case kSourceComposite:
      image = canvas_ != nullptr ? canvas_->GetDisplayImage() : nullptr;
      break;
    default:
      // Reads come from plugInObject_ and writes go to plugInImage_, the image EndPlugInExchange
      // finishes from.
      image = write != 0 ? plugInImage_ : plugInObject_;
      break;
  }
  if (image == nullptr || image->HasPixels() == 0) return kResultSuccess;
  const Rect& rect = request->rect;
  // The rectangle comes with the request and its edges may lie far apart, so its size is worked
  // out in 64 bits.
  const int64_t rw = int64_t{rect.right} - rect.left;
  const int64_t rh = int64_t{rect.bottom} - rect.top;
  if (rw <= 0 || rh <= 0) return kResultSuccess;
  const int32_t iw = image->GetWidth();
  const int32_t ih = image->GetHeight();

  if (buffer.width != rw || buffer.height != rh) {
    // Results are taken back only at their own size; scaling is for reading.
    if (write != 0) return kResultSuccess;
    // A scaled view of the area, clipped together with the buffer.
    const double sx = static_cast<double>(buffer.width) / static_cast<double>(rw);
    const double sy = static_cast<double>(buffer.height) / static_cast<double>(rh);
    double bl = 0, bt = 0, br = buffer.width, bb = buffer.height;
    double l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // Whatever is cut from the area takes a matching share from the window. An area from -10 to 90
    // shown in a buffer 50 wide has sx = 0.5, so the window starts at 5.
    if (l < 0) {
      bl = -l * sx;
      l = 0;
    }
    if (t < 0) {
      bt = -t * sy;
      t = 0;
    }
    if (r > iw) {
      br = buffer.width - (r - iw) * sx;
      r = iw;
    }
    if (b > ih) {
      bb = buffer.height - (b - ih) * sy;
      b = ih;
    }
    // A far-off rectangle scales its edges past the buffer: keep them inside
    // before they become integers.
    bl = std::clamp(bl, 0.0, static_cast<double>(buffer.width));
    bt = std::clamp(bt, 0.0, static_cast<double>(buffer.height));
    br = std::clamp(br, 0.0, static_cast<double>(buffer.width));
    bb = std::clamp(bb, 0.0, static_cast<double>(buffer.height));
    const Rect window{static_cast<int32_t>(std::lround(bl)), static_cast<int32_t>(std::lround(bt)),
                      static_cast<int32_t>(std::lround(br)), static_cast<int32_t>(std::lround(bb))};
    const Rect area{static_cast<int32_t>(std::lround(l)), static_cast<int32_t>(std::lround(t)),
                    static_cast<int32_t>(std::lround(r)), static_cast<int32_t>(std::lround(b))};
    if (window.IsEmpty() || area.IsEmpty()) return kResultSuccess;
    // Replaces the buffer's rectangle, where the same-size path below narrows the one it came
    // with. It stays changed after the return.
    buffer.rect = window;
    Target target{};
    if (!CheckImageTarget(buffer, request->firstPlane, request->lastPlane, &target)) return kResultSuccess;
    const int32_t outW = window.right - window.left;
    const int32_t outH = window.bottom - window.top;
    const bool mask = source == kSourceMask;
    const bool wide = buffer.bytesPerChannel == 2;
    // Only one of the two navigators gets an image; nav stands for that one wherever size and
    // validity are asked.
    CImNav pixels(mask ? nullptr : image, &area);
    CImNav16 maskNav(mask ? image : nullptr, &area);
    const CImNavBase& nav = mask ? static_cast<const CImNavBase&>(maskNav) : pixels;
    if (nav.IsValid() == 0 || nav.GetWidth() <= 0 || nav.GetHeight() <= 0) return kResultSuccess;
    // Source pixels per output pixel in 16.16 fixed point: 150 pixels into 100 give 0x18000 and
    // are interpolated, 100 into 50 give 0x20000 and are averaged unless bilinear is forced.
    const int32_t stepX = static_cast<int32_t>((int64_t{nav.GetWidth()} << 16) / outW);
    const int32_t stepY = static_cast<int32_t>((int64_t{nav.GetHeight()} << 16) / outH);
    // Takes the unselected amount, because both the sampled and the averaged mask values arrive
    // that way, and stores the selected rest in the buffer's range.
    auto storeMask = [&](uint8_t* at, uint32_t unselected) {
      PutSample(target, at, 0, wide ? 32768u - unselected * 32768u / 255u : 255u - unselected);
    };
    if ((stepX < 0x20000 && stepY < 0x20000) || request->forceBilinear != 0) {
      // The start moves with the step: 0x10000 begins exactly on pixel 0 and 0x18000 half a pixel
      // in, while strong enlargement begins no lower than -0x8000.
      const int32_t startX = stepX < 0x8000 ? -0x8000 : stepX - 0x10000;
      int32_t y = stepY < 0x8000 ? -0x8000 : stepY - 0x10000;
      for (int32_t row = 0; row < outH; ++row, y += stepY) {
        uint8_t* at = RowOf(target, row);
        int32_t x = startX;
        for (int32_t column = 0; column < outW; ++column, x += stepX, at += target.pixelBytes) {
          if (mask) {
            storeMask(at, maskNav.Sample(Smooth(x), Smooth(y), 1));
            continue;
          }
          CPixel p = 0;
          pixels.Sample(&p, Smooth(x), Smooth(y));
          uint32_t ch[4];
          Channels(p, source, ch);
          StorePixel(target, at, ch);
        }
      }
      return kResultSuccess;
    }
    // Shrinking by two or more: whole blocks averaged, colour weighted by alpha.
    for (int32_t row = 0; row < outH; ++row) {
      const int64_t y = int64_t{row} * stepY;
      // Blocks meet without a gap: at a step of 2.5, row 0 covers source rows 0 and 1, row 1
      // covers 2 to 4. The clamp gives at least one row even if this direction's step is below
      // one, so n is never zero.
      const int32_t y0 = std::min(static_cast<int32_t>(y >> 16), nav.GetHeight() - 1);
      const int32_t y1 = std::clamp(static_cast<int32_t>((y + stepY) >> 16), y0 + 1, nav.GetHeight());
      uint8_t* at = RowOf(target, row);
      for (int32_t column = 0; column < outW; ++column, at += target.pixelBytes) {
        const int64_t x = int64_t{column} * stepX;
        const int32_t x0 = std::min(static_cast<int32_t>(x >> 16), nav.GetWidth() - 1);
        const int32_t x1 = std::clamp(static_cast<int32_t>((x + stepX) >> 16), x0 + 1, nav.GetWidth());
        const uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
        if (mask) {
          uint64_t unselected = 0;
          for (int32_t yy = y0; yy < y1; ++yy) {
            for (int32_t xx = x0; xx < x1; ++xx) unselected += 255u - Selected(maskNav.GetRow(yy)[xx]);
          }
          storeMask(at, static_cast<uint32_t>(unselected / n));
          continue;
        }
        uint64_t sum[4] = {0, 0, 0, 0};
        for (int32_t yy = y0; yy < y1; ++yy) {
          for (int32_t xx = x0; xx < x1; ++xx) {
            uint32_t ch[4];
            Channels(pixels.GetRow(yy)[xx], source, ch);
            // Weighting by alpha keeps transparent pixels from darkening the mean: an opaque red
            // of 200 beside a transparent pixel gives red 200 at alpha 127.
            for (int i = 0; i < 3; ++i) sum[i] += uint64_t{ch[i]} * ch[3];
            sum[3] += ch[3];
          }
        }
        uint32_t ch[4] = {0, 0, 0, 0};
        // A block without any coverage stays all zero, which also avoids dividing by a zero alpha
        // sum.
        if (sum[3] != 0) {
          for (int i = 0; i < 3; ++i) ch[i] = static_cast<uint32_t>(sum[i] / sum[3]);
          ch[3] = static_cast<uint32_t>(sum[3] / n);
        }
        StorePixel(target, at, ch);
      }
    }
    return kResultSuccess;
  }

  // Same size: the area clipped to the image, the buffer's window with it.
  const Rect clipped = ClipRectToRect(rect, Rect{0, 0, iw, ih});
  if (clipped.IsEmpty()) return kResultSuccess;
  Rect window = buffer.rect;
  // The window loses the same edges as the area: a rectangle starting at -10 moves the window's
  // left edge 10 samples to the right.
  window.left += clipped.left - rect.left;
  window.top += clipped.top - rect.top;
  window.right -= static_cast<int32_t>(int64_t{rect.right} - clipped.right);
  window.bottom -= static_cast<int32_t>(int64_t{rect.bottom} - clipped.bottom);
  if (window.IsEmpty()) return kResultSuccess;
  buffer.rect = window;
  Target target{};
  if (!CheckImageTarget(buffer, request->firstPlane, request->lastPlane, &target)) return kResultSuccess;
  // The buffer's rectangle may have been smaller than the requested one, so the lesser size of the
  // two is copied.
  const int32_t width = std::min(clipped.right - clipped.left, window.right - window.left);
  const int32_t height = std::min(clipped.bottom - clipped.top, window.bottom - window.top);
  if (source == kSourceMask) {
    CImNav16 nav(image, &clipped);
    if (nav.IsValid() == 0) return kResultSuccess;
    const bool wide = buffer.bytesPerChannel == 2;
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* at = RowOf(target, y);
      const uint16_t* words = nav.GetRow(y);
      for (int32_t x = 0; x < width; ++x, at += target.pixelBytes) {
        PutSample(target, at, 0, wide ? Selected16(words[x]) : Selected(words[x]));
      }
    }
    return kResultSuccess;
  }
  if (image->GetBitsPerPixel() == 24) {
    CImNav24 nav(image, &clipped);
    if (nav.IsValid() == 0) return kResultSuccess;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* at = RowOf(target, y);
      uint8_t* pixel = nav.GetRow(y);
      for (int32_t x = 0; x < width; ++x, at += target.pixelBytes, pixel += 3) LoadPixel(target, at, pixel, true);
    }
    return kResultSuccess;
  }
  CImNav nav(image, &clipped);
  if (nav.IsValid() == 0) return kResultSuccess;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* at = RowOf(target, y);
    CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < width; ++x, at += target.pixelBytes) {
      if (write != 0) {
        // The old pixel is loaded first because LoadPixel may fill only some of its bytes; the
        // planes not sent back must survive.
        uint8_t bytes[4];
        std::memcpy(bytes, &row[x], 4);
        LoadPixel(target, at, bytes, false);
        std::memcpy(&row[x], bytes, 4);
      } else {
        uint32_t ch[4];
        Channels(row[x], source, ch);
        StorePixel(target, at, ch);
      }
    }
  }
  return kResultSuccess;
}

// The order of the steps matters: planes are interleaved, 3-byte pixels widened, the result is
// copied into the display image and its backdrop treated, then undo is recorded and the cells are
// written. The display image serves as working space, so the composite in it is overwritten.
ResultCode CLayerManager::EndPlugInExchange(int32_t index, int32_t matteMode, int32_t selectionFlag,
                                            int32_t planarFlag) {
  CLayerBase* entry = GetLayer(index);
  if (entry == nullptr || entry->layerType != kLayerTypePaint || plugInImage_ == nullptr || plugInBlock_ == nullptr) {
    return kResultSuccess;
  }
  CLayer* layer = AsPaintLayer(entry);
  if (layer == nullptr) return kResultSuccess;
  vCProgress progress(planarFlag != 0 ? 8 : 7, vCString(), vCProgress::kModeProgress);
  CImage* display = canvas_ != nullptr ? canvas_->GetDisplayImage() : nullptr;
  const int32_t w = plugInImage_->GetWidth();
  const int32_t h = plugInImage_->GetHeight();
  const bool packed = plugInImage_->GetBitsPerPixel() == 24;
  // Four bytes a pixel are asked for even when the image has three, because such an image is
  // widened inside the same block.
  const int64_t n = int64_t{w} * h;
  // The block must hold what the working image says it holds before any of
  // it is read.
  if (w <= 0 || h <= 0 || int64_t{plugInBlock_->size} < n * 4) return kResultSuccess;
  uint8_t* block = plugInBlock_->data;
  // Rows of 3-byte pixels are padded to a multiple of four: width 5 takes 16 bytes, not 15.
  const int64_t stride24 = ((int64_t{w} * 3) + 3) & ~int64_t{3};

  if (planarFlag != 0) {
    // Interleaving inside the block would overwrite planes not yet read, so the pixels are put
    // together in the display image first and copied back in a second pass.
    CImNav scratch(display);
    if (scratch.IsValid() != 0 && scratch.GetWidth() >= w && scratch.GetHeight() >= h) {
      for (int32_t y = 0; y < h; ++y) {
        CPixel* row = scratch.GetRow(y);
        for (int32_t x = 0; x < w; ++x) {
          const int64_t i = int64_t{y} * w + x;
          uint32_t p = 0;
          // The planes lie one after another, n bytes each. Going from the last down to the first
          // leaves plane 0 in the lowest byte, where the plug-in images keep red.
          for (int32_t k = packed ? 2 : 3; k >= 0; --k) p = (p << 8) | block[k * n + i];
          row[x] = p;
        }
      }
      for (int32_t y = 0; y < h; ++y) {
        const CPixel* row = scratch.GetRow(y);
        for (int32_t x = 0; x < w; ++x) {
          if (packed) {
            uint8_t* at = block + y * stride24 + int64_t{x} * 3;
            for (int32_t k = 0; k < 3; ++k) at[k] = static_cast<uint8_t>(row[x] >> (8 * k));
          } else {
            std::memcpy(block + (int64_t{y} * w + x) * 4, &row[x], 4);
          }
        }
      }
    }
    progress.Advance(1);
  }

  bool hasAlpha = true;
  if (packed) {
    // Widened in place from the end, so that no pixel is overwritten unread.
    auto* wide = new CImWrapper(w, h, block);
    if (wide == nullptr || wide->HasPixels() == 0) {
      if (wide != nullptr) wide->destroy(1);
      return kResultOutOfMemory;
    }
    for (int64_t y = h - 1; y >= 0; --y) {
      for (int64_t x = w - 1; x >= 0; --x) {
        // stride24 is at most 4 * w, so each widened pixel lands at or behind its own three bytes,
        // and only pixels already read are overwritten.
        const uint8_t* at = block + y * stride24 + x * 3;
        const uint32_t p = 0xFF000000u + (uint32_t{at[2]} << 16) + (uint32_t{at[1]} << 8) + at[0];
        std::memcpy(block + (y * w + x) * 4, &p, 4);
      }
    }
    plugInImage_->destroy(1);
    plugInImage_ = wide;
    // The filter had no alpha to change, so a write under a selection keeps the alpha of the
    // cells, unless a matte mode below sets this back.
    hasAlpha = false;
  }

  // The display image, the layer's cells and the result are walked with the same x and y from here
  // on, so their sizes must be equal.
  if (display == nullptr || display->GetWidth() != w || display->GetHeight() != h ||
      layer->cells.GetBounds().right - layer->cells.GetBounds().left != w ||
      layer->cells.GetBounds().bottom - layer->cells.GetBounds().top != h) {
    return kResultSuccess;
  }
  CImNav shown(display);
  if (shown.IsValid() == 0) return kResultSuccess;
  for (int32_t y = 0; y < h; ++y) {
    CPixel* row = shown.GetRow(y);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t p = 0;
      std::memcpy(&p, block + (int64_t{y} * w + x) * 4, 4);
      row[x] = SwapRedBlue(p);
    }
  }
  progress.Advance(1);

  CPaintCellNav cells(&layer->cells);
  if (cells.IsValid() == 0) return kResultSuccess;
  if (matteMode >= 2 && matteMode <= 4) {
    // The plug-in saw the layer over a backdrop: take the backdrop out again
    // where the layer was not opaque.
    static constexpr int32_t kBackdrop[3] = {0, 0x7F, 0xFF};
    // Modes 2, 3 and 4 stand for a backdrop of 0, 0x7F and 0xFF.
    const int32_t k = kBackdrop[matteMode - 2];
    for (int32_t y = 0; y < h; ++y) {
      cells.BeginRow(y);
      CPixel* row = shown.GetRow(y);
      for (int32_t x = 0; x < w; ++x) {
        const CPaintCell* cell = cells.Next();
        // Where the layer has no cell the result is cleared, so that the write below does not
        // create cells in empty parts.
        if (cell == nullptr) {
          row[x] = 0;
          continue;
        }
        const int32_t a = static_cast<int32_t>(cell->colour >> 24);
        uint32_t p = row[x] | 0xFF000000u;
        // An opaque cell is left out, as 255 - a would be a zero divisor.
        if (a < 255) {
          uint32_t out = 0xFF000000u;
          for (int shift = 0; shift <= 16; shift += 8) {
            const int32_t c = static_cast<int32_t>((p >> shift) & 0xFFu);
            // Clamped: a filter may leave values that no layer colour over
            // the backdrop could give, and those must not wrap around.
            out |= Clamp8((255 * c - a * k) / (255 - a)) << shift;
          }
          p = out;
        }
        row[x] = p;
      }
    }
  } else if (matteMode >= 6 && matteMode <= 11) {
    // Black stays for mode 6. The other modes choose a grey, white, the paper or the background
    // colour, except mode 9, which needs no backdrop because it just makes the pixels opaque.
    uint32_t backdrop = 0xFF000000u;
    switch (matteMode) {
      case 7: backdrop = 0xFF808080u; break;
      case 8: backdrop = 0xFFFFFFFFu; break;
      case 10: backdrop = paperColour | 0xFF000000u; break;
      case 11: {
        // White remains if nobody answers the message. The receiver writes through a pointer to
        // this local, passed in two halves, so the answer has to come before the call returns.
        uint32_t background = 0xFFFFFFFFu;
        const int64_t param = ParamFromPointer(&background);
        SendToBackbone(kMessageBackgroundColour, this, ParamLow(param), ParamHigh(param));
        backdrop = background | 0xFF000000u;
        break;
      }
      default: break;
    }
    for (int32_t y = 0; y < h; ++y) {
      CPixel* row = shown.GetRow(y);
      for (int32_t x = 0; x < w; ++x) row[x] = matteMode == 9 ? (row[x] | 0xFF000000u) : OverBackdrop(row[x], backdrop);
    }
    // Flattening made the pixels opaque, and that alpha has to reach the cells even if the filter
    // itself had none.
    hasAlpha = true;
  }
  progress.Advance(1);

  // The result is read from the display image from here on; the block must not be used after this
  // call.
  DropPlugInImages();

  // Undo: the layer's cells before the result goes in.
  if (canvas_ != nullptr) {
    // The snapshot is taken with the filtered layer as the current one, and the user's choice is
    // put back afterwards.
    const int32_t current = currentIndex_;
    currentIndex_ = index;
    // Refused while a stroke's snapshot is open, and then not committed,
    // which would end the stroke's record early.
    if (canvas_->BeginLayerSnapshot(0) == kResultSuccess) {
      canvas_->SnapshotRegion(Rect{0, 0, canvas_->GetCanvasWidth(), canvas_->GetCanvasHeight()});
      canvas_->CommitLayerSnapshot();
    }
    currentIndex_ = current;
  }
  progress.Advance(1);

  CImage16* mask = canvas_ != nullptr ? canvas_->GetSelectionMaskImage() : nullptr;
  CImNav16 selection(selectionFlag != 0 ? mask : nullptr);
  // The mask counts only if it covers the whole layer, since its rows are read by the layer's x
  // and y. Otherwise the result is written everywhere.
  const bool selective = selectionFlag != 0 && selection.IsValid() != 0 && selection.GetWidth() >= w &&
                         selection.GetHeight() >= h;
  const bool preserve = layer->preserveTransparency != 0;
  for (int32_t y = 0; y < h; ++y) {
    cells.BeginRow(y);
    const CPixel* row = shown.GetRow(y);
    const uint16_t* words = selective ? selection.GetRow(y) : nullptr;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t pixel = row[x];
      const uint32_t a = pixel >> 24;
      // Cells are asked for only where the pixel has some coverage. A null answer means there is
      // nothing here to clear, and the call still has to be made for each column to move on.
      CPaintCell* cell = cells.NextWritable(a > 0);
      if (cell == nullptr) continue;
      const uint32_t old = cell->colour;
      const uint32_t A = old >> 24;
      if (!selective) {
        cell->colour = pixel;
        cell->SetSecondWord(0);
      } else {
        // A high byte of 0 gives s = 255, which takes the pixel whole; 0xFF gives 0, which leaves
        // the colour alone.
        const uint32_t s = 255u - (words[x] >> 8);
        if (hasAlpha) {
          if (s == 255) {
            cell->colour = pixel;
          } else if (s != 0) {
            cell->colour = BlendSelected(old, pixel, s);
          }
        } else {
          // Turns s into a weight in 256ths, with 255 giving exactly 256 so that full selection
          // reaches the new colour. At s = 128 the weight is 129, and a value going from 100 to
          // 200 stops at 150.
          const uint32_t v = (s * 8454401u) >> 23;
          if ((old & 0xFFFFFFu) != (pixel & 0xFFFFFFu)) {
            uint32_t out = old & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
              const int32_t from = static_cast<int32_t>((old >> shift) & 0xFFu);
              const int32_t to = static_cast<int32_t>((pixel >> shift) & 0xFFu);
              const int32_t step = (std::abs(to - from) * static_cast<int32_t>(v)) >> 8;
              out |= static_cast<uint32_t>(to >= from ? from + step : from - step) << shift;
            }
            cell->colour = out;
          }
        }
        // The other cell values fade by the share the filter replaced: at s = 51, r is 204 and a
        // height of 1000 becomes 800.
        const uint32_t r = 255u - s;
        cell->height = static_cast<uint16_t>(uint32_t{cell->height} * r / 255u);
        cell->metal = static_cast<uint8_t>(uint32_t{cell->metal} * r / 255u);
        // The lowest bit is separate from the amount in the upper seven, so it is masked out
        // before scaling. It survives only where nothing is selected: 0xFF at s = 128 becomes
        // 0x7E.
        const auto gloss = static_cast<uint8_t>(((uint32_t{cell->gloss} & 0xFEu) * r / 255u) & 0xFEu);
        cell->gloss = static_cast<uint8_t>(gloss | (s == 0 ? (cell->gloss & 1u) : 0u));
      }
      // This comes last because it corrects whatever was written above, using the alpha A read
      // before the cell changed.
      if (preserve) cell->colour = PreserveTransparency(cell->colour, A, paperColour);
    }
  }
  progress.Advance(1);

  // The navigator gives up its locks before tiles are released; a transparent result can leave
  // whole tiles empty.
  cells.ReleaseLocks();
  layer->cells.ReleaseEmptyTiles();
  Point extent;
  layer->GetExtent(&extent);
  layer->RenderPreview(extent);
  progress.Advance(1);
  UpdateLayerGroups();
  ResultCode result = kResultSuccess;
  // Brings in the layers that will be seen. The first failure is kept as the result, but the loop
  // goes on and the messages are still sent, since the cells have already changed.
  for (int32_t i = 0; i < layers_.count; ++i) {
    CLayerBase* each = layers_.data[i];
    if (each == nullptr || each->effectiveVisible == 0 || each->effectiveOpacity <= 0.0f) continue;
    const ResultCode in = each->PageIn();
    if (in != kResultSuccess && result == kResultSuccess) result = in;
  }
  SendToBackboneFlagged(kMessageBeforeLayerChange, this, 0, 0);
  SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
  return result;
}

ResultCode CLayerManager::EndPlugInMessage(PlugInExchangeRecord* record) {
  if (record == nullptr) return kResultSuccess;
  // A width or height below 1 marks a run without a result. The code returned by EndPlugInExchange
  // is dropped, so the sender gets success either way.
  if (record->width >= 1 && record->height >= 1) {
    EndPlugInExchange(record->layerIndex, record->endMatteMode, record->useSelection, record->planar);
    return kResultSuccess;
  }
  // A cancelled or failed filter: the layer keeps its cells.
  SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
  return kResultSuccess;
}
