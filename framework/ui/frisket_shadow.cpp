/*
 * Builds a blurred shadow from the alpha of an image widget's picture and draws the two together.
 * UpdateFromContent fills the buffer for the state in use and records the margin and state it was
 * built with; Render maps widget coordinates into the buffer by those records. The lifted path
 * averages 4 x 4 blocks and blurs them with CascadeBlur8, while the resting path blurs at full
 * size and codes the result. Changing the state asks the widget for a rebuild, whereas offsets and
 * strength take effect when drawing.
 */
#include "framework/ui/frisket_shadow.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/imaging/blur.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/effect_pixels.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"

namespace {

// The owner draws nothing of its own once the shadow is built: the shadow's
// render lays the picture over the shadow.
ResultCode DrawNothing(void*, CWidget*, const Rect&, CImage*, int32_t) { return kResultSuccess; }

// The type tag is checked before the static_cast, which checks nothing itself. Building and
// drawing both take null as nothing to do.
CImWidget* OwnerPicture(CWidget* widget) {
  if (widget == nullptr || widget->GetTypeTag() != WidgetTypeTag::kImWidget) return nullptr;
  return static_cast<CImWidget*>(widget);
}

// The shadow's reach in whole pixels on each side: softness 7.0 gives 18.9, so 18. The cap of 1024
// bounds the buffer size and keeps the cast in range.
int32_t MarginFor(float softness) {
  const double m = 2.7 * static_cast<double>(softness);
  if (!(m > 0.0)) return 0;  // NaN too
  return m < 1024.0 ? static_cast<int32_t>(m) : 1024;
}

// The first stride and weight for a radius: e = log2(r') + 1, the stride
// 2^trunc(e), the weight trunc(frac(e) x 65536); r' lifts small radii.
void CascadeStart(float radius, int32_t* stride, uint32_t* weight) {
  // Radii below 1 map to 0.5 and up, so e does not fall below 0. Radius 6 gives e = 3.585: stride
  // 8 and weight 38336. Radius 1 gives e = 1: stride 2 and weight 0.
  const double r = radius < 1.0f ? 0.5 * radius + 0.5 : static_cast<double>(radius);
  const double e = std::log(r) / std::log(2.0) + 1.0;
  const double whole = std::floor(e);
  // The limit of 30 keeps 1 << shift within int32_t.
  const int32_t shift = whole < 0.0 ? 0 : (whole > 30.0 ? 30 : static_cast<int32_t>(whole));
  *stride = 1 << shift;
  *weight = static_cast<uint32_t>((e - whole) * 65536.0);
}

// The passes of one direction: lines of n values, `pitch` bytes apart along
// a line, `lines` of them `next` bytes apart. Every pass reads a copy of the
// buffer, so each value is computed from the values before the pass; a pass
// walks the buffer in memory order whichever the direction. The weighted
// pass makes v (65536 - 2w) + w (a + b) >> 16 of a value and its neighbours
// `stride` away (w = 0 leaves it), the others (a + 2v + b + 2) >> 2; the
// ends of a line repeat.
void CascadeDirection(uint8_t* pixels, int32_t n, int32_t lines, int32_t pitch, int32_t next, float radius,
                      std::vector<uint8_t>& scratch) {
  int32_t stride = 1;
  uint32_t q = 0;
  CascadeStart(radius, &stride, &q);
  // A stride longer than the line is halved until it fits. The first pass then gets the full
  // weight, which makes it an ordinary [1 2 1] pass: w = 16384 and keep = 32768.
  while (stride > n && stride > 1) {
    stride /= 2;
    q = 65536u;
  }
  const size_t total = static_cast<size_t>(n) * static_cast<size_t>(lines);
  scratch.resize(total);
  // keep + 2w is 65536, so a line of equal values comes out unchanged. w is at most 16384, so keep
  // cannot go negative.
  const uint32_t w = q >> 2;
  const uint32_t keep = 65536u - 2u * w;
  auto pass = [&](int32_t s, bool weighted) {
    // The copy covers n x lines bytes from the start, which is the whole buffer in both directions
    // because its rows lie back to back.
    std::memcpy(scratch.data(), pixels, total);
    const uint8_t* in = scratch.data();
    if (pitch == 1) {
      for (int32_t l = 0; l < lines; ++l) {
        const uint8_t* v = in + static_cast<size_t>(l) * next;
        uint8_t* out = pixels + static_cast<size_t>(l) * next;
        for (int32_t i = 0; i < n; ++i) {
          const uint32_t a = v[i - s < 0 ? 0 : i - s];
          const uint32_t b = v[i + s >= n ? n - 1 : i + s];
          out[i] = weighted ? static_cast<uint8_t>((v[i] * keep + w * (a + b)) >> 16)
                            : static_cast<uint8_t>((a + 2u * v[i] + b + 2u) >> 2);
        }
      }
      return;
    }
    // Along columns: every column of one row of the buffer at once.
    for (int32_t i = 0; i < n; ++i) {
      // The three source rows are clamped to the first and last row. The loops below index
      // neighbouring lines as neighbouring bytes, so this branch needs next to be 1.
      const uint8_t* a = in + static_cast<size_t>(i - s < 0 ? 0 : i - s) * pitch;
      const uint8_t* v = in + static_cast<size_t>(i) * pitch;
      const uint8_t* b = in + static_cast<size_t>(i + s >= n ? n - 1 : i + s) * pitch;
      uint8_t* out = pixels + static_cast<size_t>(i) * pitch;
      if (weighted) {
        for (int32_t l = 0; l < lines; ++l)
          out[l] = static_cast<uint8_t>((v[l] * keep + w * (static_cast<uint32_t>(a[l]) + b[l])) >> 16);
      } else {
        for (int32_t l = 0; l < lines; ++l) out[l] = static_cast<uint8_t>((a[l] + 2u * v[l] + b[l] + 2u) >> 2);
      }
    }
  };
  if (w != 0) pass(stride, true);
  // For radius 6 the weighted pass at stride 8 is followed by passes at 4, 2 and 1. A starting
  // stride of 1 leaves nothing for this loop.
  for (int32_t s = stride / 2; s >= 1; s /= 2) pass(s, false);
}

}  // namespace

void CascadeBlur8(uint8_t* pixels, int32_t width, int32_t height, float radius) {
  // The radius test is written negated so that NaN is turned away as well.
  if (pixels == nullptr || width <= 0 || height <= 0 || !(radius >= 0.000001f)) return;
  std::vector<uint8_t> scratch;
  CascadeDirection(pixels, width, height, 1, width, radius, scratch);
  // For columns the roles swap: n is the height, neighbours along a line are a row apart and the
  // lines are one byte apart.
  CascadeDirection(pixels, height, width, width, 1, radius, scratch);
}

CWidgetEffectFrisketShadow::CWidgetEffectFrisketShadow() = default;

CWidgetEffectFrisketShadow::~CWidgetEffectFrisketShadow() { delete buffer_; }

// Follows the state set now, which can differ from the built one until the widget rebuilds; Render
// therefore uses built_margin_ instead.
int32_t CWidgetEffectFrisketShadow::GetMargin() const {
  return MarginFor(lifted_ != 0 ? lifted_softness_ : resting_softness_);
}

// Strength is applied while drawing, so a repaint is enough and the buffer stays as built.
void CWidgetEffectFrisketShadow::SetStrength(int32_t strength) {
  strength_ = strength < 0 ? 0 : (strength > 255 ? 255 : strength);
  if (widget_ != nullptr) widget_->InvalidateExtent(0);
}

ResultCode CWidgetEffectFrisketShadow::SetRestingOffset(Point offset, int32_t refresh) {
  const Point old = resting_offset_;
  resting_offset_ = offset;
  // The buffer holds no offset, so moving the rectangle by the difference is enough: from (1, 1)
  // to (9, 9) it moves by (8, 8).
  if (lifted_ == 0) {
    SetRect(effect_pixels::Move(GetRect(), offset.x - old.x, offset.y - old.y));
    if (widget_ != nullptr) widget_->InvalidateExtent(refresh);
  }
  return kResultSuccess;
}

ResultCode CWidgetEffectFrisketShadow::SetLiftedOffset(Point offset, int32_t refresh) {
  const Point old = lifted_offset_;
  lifted_offset_ = offset;
  if (lifted_ != 0) {
    SetRect(effect_pixels::Move(GetRect(), offset.x - old.x, offset.y - old.y));
    if (widget_ != nullptr) widget_->InvalidateExtent(refresh);
  }
  return kResultSuccess;
}

ResultCode CWidgetEffectFrisketShadow::SetLifted(int32_t lifted) {
  // Any nonzero value counts as 1, so passing 2 while lifted is no change and causes no rebuild.
  lifted = lifted != 0 ? 1 : 0;
  if (lifted == lifted_) return kResultSuccess;
  // Stored before the widget is told, because the rebuild reads lifted_ to choose its path, margin
  // and offset.
  lifted_ = lifted;
  return widget_ != nullptr ? widget_->EffectChanged(this, 0) : kResultSuccess;
}

ResultCode CWidgetEffectFrisketShadow::UpdateFromContent(CImage* content) {
  if (OwnerPicture(widget_) == nullptr || content == nullptr) return kResultSuccess;
  widget_->SetDrawHandler(&DrawNothing, this);
  const int32_t w = content->GetWidth();
  const int32_t h = content->GetHeight();
  const int32_t m = GetMargin();
  const Rect grown{-m, -m, w + m, h + m};
  const int32_t big_w = w + 2 * m;
  const int32_t big_h = h + 2 * m;
  CImNav source(content);

  if (lifted_ != 0) {
    // A buffer from an earlier build is reused, so successive steps of a drag need no new object.
    CRLE8* buffer = buffer_ != nullptr ? buffer_ : new CRLE8;
    if (buffer == nullptr) return kResultOutOfMemory;
    const int32_t bw = big_w / 4;
    const int32_t bh = big_h / 4;
    if (buffer->SetRaw(bw, bh) != kResultSuccess) {
      // Only a buffer made in this call is deleted here; an existing one still belongs to buffer_.
      if (buffer != buffer_) delete buffer;
      return kResultOutOfMemory;
    }
    buffer_ = buffer;
    built_margin_ = m;
    built_lifted_ = 1;
    // The place is set before the test for tiny pictures, so those still get a rectangle and a
    // buffer, with no shadow written into it.
    SetRect(effect_pixels::Move(grown, lifted_offset_.x, lifted_offset_.y));
    if (w < 3 || h < 3 || !source.IsValid()) return kResultSuccess;
    // Only blocks wholly inside the picture are sampled. For a width of 40 and a margin of 10
    // these are 9 blocks, written to cells 2 to 10 of 15.
    uint8_t* pixels = buffer->data;
    // Blocks of 4 x 4 from two pixels in, each the mean of its alphas.
    for (int32_t by = 0; 2 + 4 * by + 3 < h && m / 4 + by < bh; ++by) {
      uint8_t* out = pixels + static_cast<size_t>(m / 4 + by) * bw;
      for (int32_t bx = 0; 2 + 4 * bx + 3 < w && m / 4 + bx < bw; ++bx) {
        uint32_t sum = 0;
        for (int32_t j = 0; j < 4; ++j) {
          const CPixel* row = source.GetRow(2 + 4 * by + j) + 2 + 4 * bx;
          sum += (row[0] >> 24) + (row[1] >> 24) + (row[2] >> 24) + (row[3] >> 24);
        }
        // Sixteen alphas add up to at most 4080, and 4080 >> 4 is 255.
        out[m / 4 + bx] = static_cast<uint8_t>(sum >> 4);
      }
    }
    // The buffer is a quarter of the size, so the radius is too: softness 4.0 blurs here with 1.0.
    CascadeBlur8(pixels, bw, bh, lifted_softness_ / 4.0f);
    return kResultSuccess;
  }

  CImage shape(big_w, big_h);
  if (big_w > 0 && big_h > 0 && shape.HasPixels() == 0) return kResultOutOfMemory;
  CImNav nav(&shape);
  if (!nav.IsValid()) return kResultOutOfMemory;
  // The margin must start transparent, since the loop below writes the picture's area alone.
  nav.Fill(0);
  if (source.IsValid()) {
    for (int32_t y = 0; y < h; ++y) {
      const CPixel* in = source.GetRow(y);
      CPixel* out = nav.GetRow(y + m) + m;
      // Multiplying by 257 repeats the alpha in two bytes, 0x80 becoming 0x8080, which gives the
      // blur a copy in bits 8 to 15.
      for (int32_t x = 0; x < w; ++x) out[x] = (in[x] >> 24) * 257u;
    }
  }
  if (BlurNav32(&nav, resting_softness_, 0) == 0) return kResultOutOfMemory;
  CRLE8* coded = new CRLE8;
  if (coded == nullptr) return kResultOutOfMemory;
  // Bits 8 to 15 of alpha x 257 hold the blurred alpha.
  const ResultCode code = coded->EncodeImage(&shape, 0);
  if (code != kResultSuccess) {
    delete coded;
    return code;
  }
  // The old buffer goes only after the new one is coded, so a failure above leaves buffer, margin
  // and state matching each other.
  delete buffer_;
  buffer_ = coded;
  built_margin_ = m;
  built_lifted_ = 0;
  SetRect(effect_pixels::Move(grown, resting_offset_.x, resting_offset_.y));
  return kResultSuccess;
}

namespace {

// The stencil's pixel over its shadow of alpha s (0..255), as the picture
// lies on the sheet's shadow.
CPixel OverShadow(CPixel p, uint32_t s) {
  // The shadow is black, so it adds alpha but no colour. The cases below handle the extremes of
  // either alpha without the division at the end.
  const uint32_t a = p >> 24;
  if (a == 0) return s << 24;
  if (a == 255) return p;
  const uint32_t s16 = s * 257u;
  if (s16 == 0) return p;
  const uint32_t a16 = a * 257u;
  if (s16 == 65535u) {
    // Turns alpha 0..255 into a factor for >> 8: 128 gives 129, and a channel of 255 becomes (255
    // x 129 + 127) >> 8 = 128.
    const uint32_t scale = (a * 4227199u) >> 22;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t c = (p >> shift) & 0xFFu;
      out |= ((c * scale + 127u) >> 8) << shift;
    }
    return out;
  }
  // The joint alpha is 1 - (1 - s)(1 - a) in 16 bits. With s and a both 128 it is 49280, stored as
  // 192; a channel of 200 becomes 200 x 32896 / 49280 = 133.
  const uint32_t alpha =
      65535u - static_cast<uint32_t>((static_cast<uint64_t>(65535u - s16) * (65535u - a16)) >> 16);
  uint32_t out = (alpha >> 8) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (p >> shift) & 0xFFu;
    const uint32_t v = alpha != 0 ? static_cast<uint32_t>((static_cast<uint64_t>(c) * a16) / alpha) : 0u;
    out |= (v > 255u ? 255u : v) << shift;
  }
  return out;
}

}  // namespace

ResultCode CWidgetEffectFrisketShadow::Render(const Rect& rect, CImage* target, int32_t opacity) {
  if (opacity <= 0 || buffer_ == nullptr || widget_ == nullptr || target == nullptr) return kResultSuccess;
  CImWidget* owner = OwnerPicture(widget_);
  if (owner == nullptr) return kResultSuccess;
  CImage* picture = owner->GetImage();
  if (picture == nullptr || picture->HasPixels() == 0) return kResultOutOfMemory;
  CImNav source(picture);
  if (!source.IsValid()) return kResultOutOfMemory;
  // A lifted shadow is read by index from plain bytes, which a coded buffer does not offer.
  if (built_lifted_ != 0 && buffer_->IsCoded() != 0) return kResultBadParameter;
  const int32_t strength = strength_ > 0 ? strength_ : 1;
  // The picture is at full opacity once the opacity reaches the strength, and the cap at 255 holds
  // it there. For strength 0 the divisor is 1.
  const uint32_t p = static_cast<uint32_t>(std::min<int64_t>(int64_t{opacity} * 256 / strength, 255));
  const uint32_t o1 = static_cast<uint32_t>(opacity) + 1u;
  const int32_t m = built_margin_;
  const int32_t w = source.GetWidth();
  const int32_t h = source.GetHeight();
  const int32_t bw = buffer_->GetWidth();
  const int32_t bh = buffer_->GetHeight();
  const Point offset = built_lifted_ != 0 ? lifted_offset_ : resting_offset_;
  const uint8_t* plain = buffer_->IsCoded() == 0 ? buffer_->data : nullptr;

  auto lifted_at = [&](int32_t x, int32_t y) -> uint32_t {
    // Quarter-size buffer, bilinear in 8.8.
    const int32_t fx = (x + m - offset.x - 4) * 64;
    // A full-size pixel is a quarter cell, 64 in 8.8. The 4 centres the blocks: with margin 12 and
    // no offset, pixel 4 gives 768, exactly cell 3, the block of pixels 2 to 5.
    const int32_t fy = (y + m - offset.y - 4) * 64;
    const int32_t ix = fx >> 8;
    const int32_t iy = fy >> 8;
    const uint32_t ax = static_cast<uint32_t>(fx & 255);
    const uint32_t ay = static_cast<uint32_t>(fy & 255);
    auto at = [&](int32_t cx, int32_t cy) -> uint32_t {
      // Cells outside the buffer count as 0, so the interpolation may ask for a neighbour past any
      // edge and fades out there.
      if (plain == nullptr || cx < 0 || cy < 0 || cx >= bw || cy >= bh) return 0;
      return plain[static_cast<size_t>(cy) * bw + cx];
    };
    const uint32_t top = (at(ix, iy) * (256u - ax) + at(ix + 1, iy) * ax + 127u) >> 8;
    const uint32_t bottom = (at(ix, iy + 1) * (256u - ax) + at(ix + 1, iy + 1) * ax + 127u) >> 8;
    return (top * (256u - ay) + bottom * ay + 127u) >> 8;
  };

  effect_pixels::ForEachRow(target, effect_pixels::Intersect(rect, GetRect()),
                            [&](int32_t y, int32_t x0, int32_t x1, CPixel* row) {
    const int32_t by = y + m - offset.y;
    int32_t bx = x0 + m - offset.x;
    const bool resting_row = built_lifted_ == 0 && by >= 0 && by < bh;
    bool placed = false;
    for (int32_t x = x0; x < x1; ++x, ++bx, ++row) {
      uint32_t g = 0;
      if (built_lifted_ != 0) {
        g = lifted_at(x, y);
      } else if (resting_row && bx >= 0 && bx < bw) {
        // The coded row is sought once and then read in sequence. Each pixel inside the buffer
        // must be read, even under an opaque picture, or later reads would slip out of step.
        if (!placed) {
          buffer_->SeekPixel(bx, by);
          placed = true;
        }
        g = buffer_->ReadPixel();
      }
      if (x >= 0 && y >= 0 && x < w && y < h) {
        // Under the picture the shadow takes strength and then p, beside it opacity alone, and the
        // two nearly meet at the edge. With strength 148, opacity 74 and g = 200 they give 57 and
        // 58.
        const uint32_t s = (g * static_cast<uint32_t>(strength_)) >> 8;
        const CPixel result = OverShadow(source.GetRow(y)[x], s);
        // p + 1 is at most 256, so the product of the 24-bit value fits in 32 bits.
        const uint32_t alpha = (((result >> 8) & 0x00FFFFFFu) * (p + 1u)) >> 24;
        if (alpha >= 1) CompositePixel(row, (alpha << 24) | (result & 0x00FFFFFFu));
      } else if (o1 * g > 255u) {
        CompositePixel(row, ((o1 * g) >> 8) << 24);
      }
    }
  });
  return kResultSuccess;
}
