/*
 * Draws three kinds of colour layer over a widget: a gradient, a flat colour or tiled texture, and
 * a one-pixel border. An update method records the covered area with SetRect, taken from the
 * widget's size. Render then clips the requested piece to that area and places each pixel relative
 * to the area's corner, so a widget drawn in pieces joins up. The gradient and the texture each
 * own an image made from the content's alpha in UpdateFromContent, which UpdateShape deletes.
 * Setters store their value and report to the widget without touching that image themselves.
 */
#include "framework/ui/fill_effects.h"

#include <cmath>

#include "framework/imaging/blend_modes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/effect_pixels.h"
#include "framework/ui/widget.h"

using effect_pixels::Intersect;

namespace {

// Effect angles are held in turns, so an angle of 0.25 times this constant is a quarter turn in
// radians.
constexpr double kTwoPi = 6.283185307179586;

// The origin is the widget's own corner, so right and bottom double as width and height for the
// callers.
Rect OwnRect(const CWidget* widget) { return {0, 0, widget->GetWidth(), widget->GetHeight()}; }

// A mode without a function falls back to normal blending, so setters can store any number and
// Render still has something to call.
PixelBlendFunction BlendOf(int32_t mode) {
  PixelBlendFunction blend = GetPixelBlendFunction(mode);
  return blend != nullptr ? blend : GetPixelBlendFunction(kBlendNormal);
}

// A source of zero alpha leaves the pixel as it is, whatever the mode would compute. The blend
// function returns a pointer to its result, which is copied out while the local is still alive.
inline void BlendInto(PixelBlendFunction blend, CPixel* pixel, CPixel source) {
  if (PixelAlpha(source) == 0) return;
  CPixel out = 0;
  *pixel = *blend(&out, source, *pixel);
}

// The alpha must be at most 255, or its high bits are shifted out. Callers get there with (a * (b
// + 1)) >> 8, which keeps full strength exact: 255 * 256 >> 8 is 255, and 255 * 1 >> 8 is 0.
inline CPixel WithAlpha(CPixel colour, uint32_t alpha) { return (alpha << 24) | (colour & 0x00FFFFFF); }

// An effect not yet attached to a widget just keeps the new value and reports success.
int32_t ChangedThrough(CWidgetEffectBase* effect, int32_t refresh) {
  CWidget* widget = effect->GetWidget();
  return widget != nullptr ? widget->EffectChanged(effect, refresh) : kResultSuccess;
}

}  // namespace

// ---- gradient ----

CWidgetEffectGradient::CWidgetEffectGradient() : gradient_(0xFF000000, 0xFFFFFFFF) {}

CWidgetEffectGradient::~CWidgetEffectGradient() { delete cache_; }

uint32_t CWidgetEffectGradient::GetTypeTag() const { return kTypeTag; }

// The result indexes the gradient's table directly, so each branch has to end within 0..4095.
int32_t CWidgetEffectGradient::RampIndex(int32_t x, int32_t y, int32_t width, int32_t height) const {
  double index = 0.0;
  if (type_ == kRadial) {
    const double cx = centre_x_ * width;
    const double cy = centre_y_ * height;
    // The distance to the farther side on each axis gives the farthest corner, where the ramp
    // ends. With the centre at 0,0 in 8 by 6 bounds the reach is 10, so position 4,3 at distance 5
    // gives 2047.5, cut to 2047.
    const double fx = width * (centre_x_ > 1.0f - centre_x_ ? centre_x_ : 1.0f - centre_x_);
    const double fy = height * (centre_y_ > 1.0f - centre_y_ ? centre_y_ : 1.0f - centre_y_);
    const double reach = std::sqrt(fx * fx + fy * fy);
    if (reach <= 0.0) return 0;
    index = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) * 4095.0 / reach;
  } else if (type_ == kAngular) {
    // The start is brought into 0..1 turn and then moved on by half a turn. As atan2 gives at
    // least minus half a turn, the sum below cannot be negative and one subtraction is enough to
    // wrap it. At angle 0 a point right of the centre has 1.25 turns, wrapped to 0.25, which is
    // index 1023.
    double start = std::fmod((1.0 - angle_ - 0.25) * kTwoPi, kTwoPi);
    if (start < 0.0) start += kTwoPi;
    start += kTwoPi / 2;
    double a = std::atan2(y - centre_y_ * height, x - centre_x_ * width) + start;
    if (a > kTwoPi) a -= kTwoPi;
    index = a * 4095.0 / kTwoPi;
  } else {
    // Linear, also for an angle of 0 and for unknown types: the ramp spans the
    // bounds' projection on the direction, the centre at its middle, stepped
    // in 16.16 fixed point.
    const double t = angle_ * kTwoPi;
    const double c = std::cos(t);
    const double s = std::sin(t);
    const double span = std::fabs(width * c) + std::fabs(height * s);
    if (span <= 0.0) return 2047;
    // The minus sign makes angle 0 run from 4095 at the left down towards 0 at the right, while a
    // quarter turn rises from top to bottom. For 8 by 4 bounds at angle 0 the span is 8 and each
    // column lowers the index by 511.875, so column 7 gets 511.
    const int64_t step_x = std::llround(-c / span * 4095.0 * 65536.0);
    const int64_t step_y = std::llround(s / span * 4095.0 * 65536.0);
    // Solved backwards from the middle of the bounds, which must come out at 2047.5 for any
    // direction.
    const int64_t start = std::llround(2047.5 * 65536.0) - step_x * width / 2 - step_y * height / 2;
    const int64_t fixed = start + step_x * x + step_y * y;
    // The shift rounds down, and rounded steps can land just outside the table, hence the clamp on
    // return.
    const int64_t whole = fixed >> 16;
    return static_cast<int32_t>(whole < 0 ? 0 : (whole > 4095 ? 4095 : whole));
  }
  // Written as a negated comparison so that a NaN also ends at 0 and does not reach the integer
  // cast.
  if (!(index > 0.0)) return 0;
  return index >= 4095.0 ? 4095 : static_cast<int32_t>(index);
}

ResultCode CWidgetEffectGradient::Render(const Rect& rect, CImage* target, int32_t opacity) {
  const Rect bounds = GetRect();
  const Rect area = Intersect(rect, bounds);
  if (area.IsEmpty() || opacity <= 0) return kResultSuccess;
  const uint32_t p = static_cast<uint32_t>(opacity > 255 ? 255 : opacity);
  const PixelBlendFunction blend = BlendOf(blend_);
  CImNav cache(cache_);
  // Without a usable cache the ramp is computed for each pixel over the whole bounds, with no
  // content shape applied.
  const int32_t cached = cache_ != nullptr && cache.IsValid();
  const uint32_t* table = gradient_.GetTable();
  effect_pixels::ForEachRow(target, area, [&](int32_t y, int32_t x0, int32_t x1, CPixel* row) {
    const int32_t cy = y - bounds.top;
    for (int32_t x = x0; x < x1; ++x, ++row) {
      const int32_t cx = x - bounds.left;
      CPixel colour = 0;
      if (cached) {
        // The bounds may be larger than the cache; pixels beyond it are skipped, and the loop
        // header still moves the row pointer on with x.
        if (cx >= cache.GetWidth() || cy >= cache.GetHeight()) continue;
        colour = cache.GetRow(cy)[cx];
      } else {
        colour = table[RampIndex(cx, cy, bounds.Width(), bounds.Height())];
      }
      // A cached colour already has the content's alpha multiplied in, so just the opacity is
      // applied here.
      BlendInto(blend, row, WithAlpha(colour, (PixelAlpha(colour) * (p + 1)) >> 8));
    }
  });
  return kResultSuccess;
}

// Bakes the ramp, with its present type, angle, centre and points, into an image of the widget's
// size. Points added through GetGradient afterwards do not show in cached drawing until the cache
// is rebuilt or dropped. Missing content or a hidden widget falls back to the plain rectangle.
ResultCode CWidgetEffectGradient::UpdateFromContent(CImage* content) {
  if (widget_ == nullptr) return kResultSuccess;
  if (content == nullptr || !widget_->IsVisible()) return UpdateShape();
  const Rect own = OwnRect(widget_);
  if (own.IsEmpty()) return kResultSuccess;
  CImage* cache = new CImage(own.right, own.bottom);
  if (cache == nullptr) return kResultOutOfMemory;
  CImNav out(cache);
  if (!out.IsValid()) {
    delete cache;
    return kResultOutOfMemory;
  }
  CImNav in(content);
  const uint32_t* table = gradient_.GetTable();
  for (int32_t y = 0; y < out.GetHeight(); ++y) {
    CPixel* row = out.GetRow(y);
    for (int32_t x = 0; x < out.GetWidth(); ++x) {
      // Positions the content does not cover count as transparent, so the ramp disappears there.
      const uint32_t shape =
          in.IsValid() && x < in.GetWidth() && y < in.GetHeight() ? PixelAlpha(in.GetRow(y)[x]) : 0;
      const CPixel colour = table[RampIndex(x, y, own.right, own.bottom)];
      row[x] = WithAlpha(colour, (PixelAlpha(colour) * (shape + 1)) >> 8);
    }
  }
  // The old cache is replaced once the new one is complete; a failure above leaves the effect
  // drawing as before.
  delete cache_;
  cache_ = cache;
  SetRect(own);
  return kResultSuccess;
}

ResultCode CWidgetEffectGradient::UpdateShape() {
  delete cache_;
  cache_ = nullptr;
  // A widget without area leaves the recorded rectangle unchanged.
  if (widget_ != nullptr && !OwnRect(widget_).IsEmpty()) SetRect(OwnRect(widget_));
  return kResultSuccess;
}

ResultCode CWidgetEffectGradient::Changed(int32_t refresh) { return ChangedThrough(this, refresh); }

ResultCode CWidgetEffectGradient::SetAngle(float angle, int32_t refresh) {
  angle_ = angle;
  return Changed(refresh);
}
ResultCode CWidgetEffectGradient::SetBlend(int32_t blend, int32_t refresh) {
  blend_ = blend;
  return Changed(refresh);
}
ResultCode CWidgetEffectGradient::SetType(int32_t type, int32_t refresh) {
  type_ = type;
  return Changed(refresh);
}
// The centre is a fraction of the bounds, 0.5 being the middle, and is not clamped. The linear
// ramp ignores it.
ResultCode CWidgetEffectGradient::SetCentreX(float x, int32_t refresh) {
  centre_x_ = x;
  return Changed(refresh);
}
ResultCode CWidgetEffectGradient::SetCentreY(float y, int32_t refresh) {
  centre_y_ = y;
  return Changed(refresh);
}

// ---- texture ----

CWidgetEffectTexture::CWidgetEffectTexture() = default;

CWidgetEffectTexture::~CWidgetEffectTexture() {
  delete mask_;
  DropTexture();
}

// The effect owns its texture unless a pool holds it, in which case just the pointer is let go.
void CWidgetEffectTexture::DropTexture() {
  if (texture_ != nullptr && !texture_->IsPooled()) delete texture_;
  texture_ = nullptr;
}

uint32_t CWidgetEffectTexture::GetTypeTag() const { return kTypeTag; }

ResultCode CWidgetEffectTexture::Render(const Rect& rect, CImage* target, int32_t opacity) {
  const Rect bounds = GetRect();
  const Rect area = Intersect(rect, bounds);
  if (area.IsEmpty() || opacity <= 0 || (mask_ == nullptr && texture_ == nullptr)) return kResultSuccess;
  const uint32_t p = static_cast<uint32_t>(opacity > 255 ? 255 : opacity);
  // The colour's alpha weakens the texture too, not just the flat colour: at alpha 0x80 and
  // opacity 255 this is 128, and an opaque texel is drawn at 128.
  const uint32_t e = (PixelAlpha(colour_) * (p + 1)) >> 8;
  const PixelBlendFunction blend = BlendOf(blend_);
  CImNav8 mask(mask_);
  const int32_t masked = mask_ != nullptr && mask.IsValid();
  CImNav texture(texture_);
  const int32_t textured = texture_ != nullptr && texture.IsValid() && texture.GetWidth() > 0 && texture.GetHeight() > 0;
  // The flat colour shows through a mask alone, so after UpdateShape an effect without a texture
  // draws nothing.
  if (!masked && !textured) return kResultSuccess;
  // The texture's centre sits on the bounds' centre.
  const int32_t shift_x = texture.GetWidth() / 2 - bounds.Width() / 2;
  const int32_t shift_y = texture.GetHeight() / 2 - bounds.Height() / 2;
  effect_pixels::ForEachRow(target, area, [&](int32_t y, int32_t x0, int32_t x1, CPixel* row) {
    const int32_t my = y - bounds.top;
    for (int32_t x = x0; x < x1; ++x, ++row) {
      const int32_t mx = x - bounds.left;
      uint32_t shape = 255;
      if (masked) shape = mx < mask.GetWidth() && my < mask.GetHeight() ? mask.GetRow(my)[mx] : 0;
      if (!textured) {
        BlendInto(blend, row, WithAlpha(colour_, (e * (shape + 1)) >> 8));
        continue;
      }
      // The remainder keeps the sign of the dividend, so negative positions are lifted back into
      // the tile. A texture 2 wide on bounds 4 wide has a shift of -1: column 0 gives -1, lifted
      // to 1, and column 2 gives 1 as well.
      int32_t tx = (mx + shift_x) % texture.GetWidth();
      int32_t ty = (my + shift_y) % texture.GetHeight();
      if (tx < 0) tx += texture.GetWidth();
      if (ty < 0) ty += texture.GetHeight();
      const CPixel texel = texture.GetRow(ty)[tx];
      uint32_t a = (PixelAlpha(texel) * (e + 1)) >> 8;
      if (masked) a = (a * (shape + 1)) >> 8;
      BlendInto(blend, row, WithAlpha(texel, a));
    }
  });
  return kResultSuccess;
}

// Copies just the content's alpha into the mask; colour and texture are combined with it in
// Render, so they are not baked in.
ResultCode CWidgetEffectTexture::UpdateFromContent(CImage* content) {
  if (widget_ == nullptr) return kResultSuccess;
  if (content == nullptr || !widget_->IsVisible()) return UpdateShape();
  const Rect own = OwnRect(widget_);
  if (own.IsEmpty()) return kResultSuccess;
  CImage8* mask = new CImage8(own.right, own.bottom);
  if (mask == nullptr) return kResultOutOfMemory;
  CImNav8 out(mask);
  if (!out.IsValid()) {
    delete mask;
    return kResultOutOfMemory;
  }
  // Clearing first makes whatever the content does not cover, or all of it if the content cannot
  // be read, transparent.
  out.Fill(0);
  CImNav in(content);
  if (in.IsValid()) {
    for (int32_t y = 0; y < out.GetHeight() && y < in.GetHeight(); ++y) {
      for (int32_t x = 0; x < out.GetWidth() && x < in.GetWidth(); ++x) {
        out.GetRow(y)[x] = static_cast<uint8_t>(PixelAlpha(in.GetRow(y)[x]));
      }
    }
  }
  delete mask_;
  mask_ = mask;
  SetRect(own);
  return kResultSuccess;
}

ResultCode CWidgetEffectTexture::UpdateShape() {
  delete mask_;
  mask_ = nullptr;
  if (widget_ != nullptr && !OwnRect(widget_).IsEmpty()) SetRect(OwnRect(widget_));
  return kResultSuccess;
}

ResultCode CWidgetEffectTexture::SetColour(uint32_t colour, int32_t refresh) {
  colour_ = colour;
  return ChangedThrough(this, refresh);
}

ResultCode CWidgetEffectTexture::SetTexture(CImage* texture, int32_t refresh) {
  // Setting the same image again must not delete it, since the pointer is stored straight
  // afterwards.
  if (texture != texture_) DropTexture();
  texture_ = texture;
  return ChangedThrough(this, refresh);
}

ResultCode CWidgetEffectTexture::SetBlend(int32_t blend, int32_t refresh) {
  blend_ = blend;
  return ChangedThrough(this, refresh);
}

// ---- border ----

uint32_t CWidgetEffectBorder::GetTypeTag() const { return kTypeTag; }

ResultCode CWidgetEffectBorder::Render(const Rect& rect, CImage* target, int32_t opacity) {
  const Rect b = GetRect();
  const Rect area = Intersect(rect, b);
  if (area.IsEmpty() || opacity <= 0) return kResultSuccess;
  const uint32_t p = static_cast<uint32_t>(opacity > 255 ? 255 : opacity);
  const auto line = [&](const Rect& r, uint32_t colour) {
    // At opacity 127 an edge alpha of 0x80 becomes 128 * 128 >> 8, or 64.
    const CPixel source = WithAlpha(colour, ((p + 1) * PixelAlpha(colour)) >> 8);
    effect_pixels::ForEachRow(target, r, [&](int32_t, int32_t x0, int32_t x1, CPixel* row) {
      for (int32_t x = x0; x < x1; ++x, ++row) CompositePixel(row, source);
    });
  };
  // An edge is drawn only by the piece of the pass that holds it.
  if (area.left == b.left) line({area.left, area.top, area.left + 1, area.bottom}, colours_[1]);
  if (area.top == b.top) line({area.left, area.top, area.right, area.top + 1}, colours_[0]);
  if (area.right == b.right) line({area.right - 1, area.top, area.right, area.bottom}, colours_[3]);
  if (area.bottom == b.bottom) line({area.left, area.bottom - 1, area.right, area.bottom}, colours_[2]);
  return kResultSuccess;
}

// The content is ignored because the border follows the widget's rectangle, not its visible shape.
ResultCode CWidgetEffectBorder::UpdateFromContent(CImage*) { return UpdateShape(); }

ResultCode CWidgetEffectBorder::UpdateShape() {
  if (widget_ != nullptr && !OwnRect(widget_).IsEmpty()) SetRect(OwnRect(widget_));
  return kResultSuccess;
}

ResultCode CWidgetEffectBorder::SetWidth(float width, int32_t refresh) {
  width_ = width;
  return ChangedThrough(this, refresh);
}

float CWidgetEffectBorder::GetWidth() const { return width_; }

namespace {
// Edge-mask bits in the order of the edge arrays: top, left, bottom, right.
constexpr int32_t kEdgeBits[4] = {CWidgetEffectBorder::kEdgeTop, CWidgetEffectBorder::kEdgeLeft,
                                  CWidgetEffectBorder::kEdgeBottom, CWidgetEffectBorder::kEdgeRight};
}  // namespace

ResultCode CWidgetEffectBorder::SetEdgePatterns(int32_t edges, uint32_t pattern, int32_t refresh) {
  for (int32_t i = 0; i < 4; ++i) {
    if (edges & kEdgeBits[i]) patterns_[i] = pattern;
  }
  return ChangedThrough(this, refresh);
}

// Bits and array positions are ordered differently, so the mask goes through kEdgeBits: top and
// left are 1 | 4 = 5, which sets entries 0 and 1. Edges not in the mask keep their colour.
ResultCode CWidgetEffectBorder::SetEdgeColours(int32_t edges, uint32_t colour, int32_t refresh) {
  for (int32_t i = 0; i < 4; ++i) {
    if (edges & kEdgeBits[i]) colours_[i] = colour;
  }
  return ChangedThrough(this, refresh);
}

ResultCode CWidgetEffectBorder::SetHighlightColour(uint32_t colour, int32_t refresh) {
  return SetEdgeColours(kEdgeTop | kEdgeLeft, colour, refresh);
}

// Goes through the virtual SetEdgeColours, so a subclass that overrides it sees this call too.
ResultCode CWidgetEffectBorder::SetShadowColour(uint32_t colour, int32_t refresh) {
  return SetEdgeColours(kEdgeBottom | kEdgeRight, colour, refresh);
}
