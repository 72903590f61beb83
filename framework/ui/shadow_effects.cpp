/*
 * Turns the alpha of a widget, or its plain rectangle, into a blurred shape and draws a colour
 * through it as a shadow, as added light or as inner shading. The update methods do the costly
 * work ahead and store a run-length mask, or two profiles for the shadow or glow of a rectangle;
 * Render reads that stored form, so an update has to come first. For shadow and glow a null mask_
 * selects the profiles, and shape_origin_ maps widget coordinates into either form. The glow
 * shares the shadow's updates and row walk but has its own pixel step. The cut-out keeps a source
 * shape as well, from which it can rebuild its mask.
 */
#include "framework/ui/shadow_effects.h"

#include <cmath>

#include "framework/imaging/blur.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/effect_pixels.h"
#include "framework/ui/frisket_shadow.h"
#include "framework/ui/widget.h"

// ShadeStencils returns at once while this is not above zero, which spares the walk up the widget
// tree.
int32_t g_frisketCount = 0;

using effect_pixels::Grow;
using effect_pixels::Intersect;
using effect_pixels::Move;

namespace {

Rect OwnRect(const CWidget* widget) { return {0, 0, widget->GetWidth(), widget->GetHeight()}; }

// Radii and offsets come from resource files. A blur of a few hundred pixels
// already spreads a shadow past seeing; holding both keeps the margin, the
// grown rectangle and its move within 32 bits, as widget positions are.
constexpr float kMaxRadius = 256.0f;
constexpr int32_t kMaxOffset = 1 << 28;

// With the radius held to 256 the margin of radius x 2.2 is at most 563 pixels.
float HeldRadius(float radius) {
  // The test is written as a negation because each comparison with NaN is false, so NaN ends here
  // as 0 and not in the return below.
  if (!(radius > 0.0f)) return 0.0f;  // NaN too
  return radius < kMaxRadius ? radius : kMaxRadius;
}

int32_t HeldOffset(int32_t offset) {
  if (offset < -kMaxOffset) return -kMaxOffset;
  return offset > kMaxOffset ? kMaxOffset : offset;
}

// A 32-bit image of the grown size holding the shape's alpha x 257 in the low
// half of each word, `margin` pixels in; null when it cannot be had.
CImage* NewShapeImage(int32_t width, int32_t height, int32_t margin, CImage* content) {
  // The margin is added on both sides to give the blur room to spread; a 100 pixel width with a
  // margin of 15 makes 130.
  CImage* shape = new CImage(width + 2 * margin, height + 2 * margin);
  if (shape == nullptr) return nullptr;
  CImNav nav(shape);
  if (!nav.IsValid()) {
    delete shape;
    return nullptr;
  }
  nav.Fill(0);
  // No content means the plain rectangle, opaque throughout; 0xFFFF is 255 x 257.
  if (content == nullptr) {
    for (int32_t y = 0; y < height; ++y) {
      CPixel* row = nav.GetRow(y + margin) + margin;
      for (int32_t x = 0; x < width; ++x) row[x] = 0xFFFF;
    }
    return shape;
  }
  CImNav source(content);
  if (!source.IsValid()) return shape;
  // Content smaller than the widget leaves the rest at 0, and larger content is cut, so the writes
  // stay inside the margin.
  const int32_t w = source.GetWidth() < width ? source.GetWidth() : width;
  const int32_t h = source.GetHeight() < height ? source.GetHeight() : height;
  for (int32_t y = 0; y < h; ++y) {
    const CPixel* in = source.GetRow(y);
    CPixel* out = nav.GetRow(y + margin) + margin;
    // The factor 257 repeats the alpha in both bytes, so 128 becomes 0x8080 and 255 becomes
    // 0xFFFF. The blur thus works on 16 bits while the upper byte still reads as the alpha.
    for (int32_t x = 0; x < w; ++x) out[x] = PixelAlpha(in[x]) * 257;
  }
  return shape;
}

// The content's alpha at a position, 0 off the content.
uint32_t ContentAlpha(const CImNav& content, int32_t x, int32_t y) {
  if (!content.IsValid() || x < 0 || y < 0 || x >= content.GetWidth() || y >= content.GetHeight()) return 0;
  return PixelAlpha(content.GetRow(y)[x]);
}

}  // namespace

// ---- drop shadow ----

CWidgetEffectShadow::CWidgetEffectShadow() { opacity_ = 200; }

CWidgetEffectShadow::~CWidgetEffectShadow() {
  delete mask_;
  delete source_mask_;
}

uint32_t CWidgetEffectShadow::GetTypeTag() const { return kTypeTag; }

// shape_origin_ is taken before clipping. The mask and profiles cover the whole grown shape, so
// with clip_ set the bounds shrink but the lookup into the shape must not shift.
void CWidgetEffectShadow::PlaceBounds(const Rect& grown) {
  shape_origin_ = {grown.left + offset_x_, grown.top + offset_y_};
  Rect bounds = Move(grown, offset_x_, offset_y_);
  if (clip_ && widget_ != nullptr) bounds = Intersect(bounds, OwnRect(widget_));
  SetRect(bounds);
}

// Called with the shape before it is blurred, and only after the callers have checked widget_,
// which is used here without a test. With no stencil work to do the kept mask is dropped. The new
// mask replaces the old one only once it is encoded.
ResultCode CWidgetEffectShadow::KeepSourceMask(CImage* shape) {
  if (!cast_on_stencils_ && stencils_.count == 0) {
    delete source_mask_;
    source_mask_ = nullptr;
    return kResultSuccess;
  }
  CRLE8* kept = new CRLE8;
  if (kept == nullptr) return kResultOutOfMemory;
  // Bits 8 to 15 of alpha x 257 are the alpha itself.
  const ResultCode code = kept->EncodeImage(shape, 0);
  if (code != kResultSuccess) {
    delete kept;
    return code;
  }
  delete source_mask_;
  source_mask_ = kept;
  return ShadeStencils(widget_, widget_->GetFrame());
}

// Builds the shape from content in a fixed order: keep the sharp mask, blur, knock out, encode.
// Missing content or a hidden widget falls back to UpdateShape, and an empty widget keeps what was
// stored. A failed blur or encode leaves the old mask_, profiles and bounds in place.
ResultCode CWidgetEffectShadow::UpdateFromContent(CImage* content) {
  if (widget_ == nullptr) return kResultSuccess;
  if (content == nullptr || !widget_->IsVisible()) return UpdateShape();
  const Rect own = OwnRect(widget_);
  if (own.IsEmpty()) return kResultSuccess;
  const int32_t m = GetMargin();
  CImage* shape = NewShapeImage(own.right, own.bottom, m, content);
  if (shape == nullptr) return kResultOutOfMemory;
  ResultCode code = KeepSourceMask(shape);
  if (code == kResultSuccess && BlurImage32(shape, radius_, 0) == 0) code = kResultOutOfMemory;
  if (code == kResultSuccess && knock_out_) {
    // Each shape pixel lands, once moved by the offset, on the widget's own
    // pixel there; the widget's opaque parts take it away.
    CImNav nav(shape);
    CImNav source(content);
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      CPixel* row = nav.GetRow(y);
      for (int32_t x = 0; x < nav.GetWidth(); ++x) {
        const uint32_t a = ContentAlpha(source, x - m + offset_x_, y - m + offset_y_);
        // Scaling by 256 - a needs no division: a = 0 leaves the value as it is, and a = 255 turns
        // 0xFFFF into 255, whose upper byte is 0.
        row[x] = ((row[x] & 0xFFFF) * (256 - a)) >> 8;
      }
    }
  }
  if (code == kResultSuccess) {
    CRLE8* blurred = new CRLE8;
    code = blurred != nullptr ? blurred->EncodeImage(shape, 0) : kResultOutOfMemory;
    if (code == kResultSuccess) {
      delete mask_;
      mask_ = blurred;
    } else {
      delete blurred;
    }
  }
  delete shape;
  if (code != kResultSuccess) return code;
  // The mask now describes the shape, so the profiles of an earlier rectangle are dropped.
  profile_x_.clear();
  profile_y_.clear();
  PlaceBounds(Grow(own, m));
  return kResultSuccess;
}

// The rectangle needs no blurred image: its coverage at a pixel is the product of one value per
// column and one per row. An image is made here just for the stencil mask and deleted straight
// after.
ResultCode CWidgetEffectShadow::UpdateShape() {
  if (widget_ == nullptr) return kResultSuccess;
  const Rect own = OwnRect(widget_);
  if (own.IsEmpty()) return kResultSuccess;
  const int32_t m = GetMargin();
  if (cast_on_stencils_ || stencils_.count > 0) {
    CImage* shape = NewShapeImage(own.right, own.bottom, m, nullptr);
    if (shape == nullptr) return kResultOutOfMemory;
    const ResultCode code = KeepSourceMask(shape);
    delete shape;
    if (code != kResultSuccess) return code;
  } else {
    delete source_mask_;
    source_mask_ = nullptr;
  }
  // mask_ must be null from here on, as WalkShape turns to the profiles only without a mask.
  delete mask_;
  mask_ = nullptr;
  const Rect grown = Grow(own, m);
  const ResultCode code = BuildProfiles(grown.Width(), grown.Height());
  if (code != kResultSuccess) return code;
  PlaceBounds(grown);
  return kResultSuccess;
}

// Fills each profile with 1 and lets both ends fall off along a Gaussian curve. With radius 10 and
// a length of 144 the ramp is 35 long: entries 34 and 109 are 1, and entries 0 and 143 are
// exp(-5.78), about 0.003.
ResultCode CWidgetEffectShadow::BuildProfiles(int32_t width, int32_t height) {
  const auto build = [this](std::vector<float>& profile, int32_t n) {
    profile.assign(n > 0 ? static_cast<size_t>(n) : 0, 1.0f);
    // Rounding up lets the two ramps meet in the middle entry of an odd length, and holding the
    // ramp to half keeps both inside the profile.
    const int32_t half = (n + 1) / 2;
    const int32_t reach = RoundToEven(3.5 * radius_);
    const int32_t r = half < reach ? half : reach;
    // The floor of 0.5 keeps the division below from meeting zero when the radius is 0. The ramp
    // is then empty and the profile stays at 1.
    const double spread = 3.5 * radius_ > 0.5 ? 3.5 * radius_ : 0.5;
    const double step = 3.5 / spread;
    // j counts outwards from the inner end of each ramp, so the value 1 is innermost and the
    // lowest value lands on the edge.
    for (int32_t j = 0; j < r; ++j) {
      const float v = static_cast<float>(std::exp(-0.5 * (j * step) * (j * step)));
      profile[r - 1 - j] = v;
      profile[n - r + j] = v;
    }
  };
  build(profile_x_, width);
  build(profile_y_, height);
  return kResultSuccess;
}

// Answers 0 outside the mask, and also while the shape is held as profiles.
int32_t CWidgetEffectShadow::MaskValueAt(int32_t x, int32_t y) {
  if (mask_ == nullptr) return 0;
  const int32_t mx = x - shape_origin_.x;
  const int32_t my = y - shape_origin_.y;
  if (mx < 0 || my < 0 || mx >= mask_->GetWidth() || my >= mask_->GetHeight()) return 0;
  mask_->SeekPixel(mx, my);
  return mask_->GetPixel();
}

// pixel(x, y, target pixel, mask byte or -1, profile product) for each pixel
// of the rectangle inside the bounds; the mask is walked row by row.
template <typename PixelFunction>
void CWidgetEffectShadow::WalkShape(const Rect& rect, CImage* target, int32_t outside_widget_only,
                                    PixelFunction&& pixel) {
  // Bounds clipped by PlaceBounds take effect here, as nothing outside GetRect() is walked.
  const Rect area = Intersect(rect, GetRect());
  if (area.IsEmpty()) return;
  Rect pieces[4];
  int32_t count = 1;
  pieces[0] = area;
  // Taking one rectangle out of another leaves at most four pieces, hence the size of the array.
  if (outside_widget_only && widget_ != nullptr) count = SubtractRect(area, OwnRect(widget_), pieces);
  for (int32_t i = 0; i < count; ++i) {
    effect_pixels::ForEachRow(target, pieces[i], [&](int32_t y, int32_t x0, int32_t x1, CPixel* row) {
      const int32_t my = y - shape_origin_.y;
      if (mask_ != nullptr) {
        if (my < 0 || my >= mask_->GetHeight()) return;
        int32_t start = x0 - shape_origin_.x;
        int32_t end = x1 - shape_origin_.x;
        if (end > mask_->GetWidth()) end = mask_->GetWidth();
        if (start < 0) {
          // start is negative here, so subtracting it moves forwards. With the shape at x = 8 and
          // a row from x = 5, start is -3: the row pointer advances by 3, x0 becomes 8 and reading
          // begins at mask column 0.
          row -= start;
          x0 -= start;
          start = 0;
        }
        if (start >= end) return;
        // One seek per row is enough, since ReadPixel steps through the run-length data in order.
        // Each column must therefore be read exactly once, even where nothing is drawn.
        mask_->SeekPixel(start, my);
        for (int32_t mx = start; mx < end; ++mx, ++row) pixel(x0 + mx - start, y, row, mask_->ReadPixel(), 0.0f);
        return;
      }
      const int32_t py = my;
      if (py < 0 || py >= static_cast<int32_t>(profile_y_.size())) return;
      const float fy = profile_y_[static_cast<size_t>(py)];
      for (int32_t x = x0; x < x1; ++x, ++row) {
        const int32_t px = x - shape_origin_.x;
        if (px < 0 || px >= static_cast<int32_t>(profile_x_.size())) continue;
        pixel(x, y, row, -1, profile_x_[static_cast<size_t>(px)] * fy);
      }
    });
  }
}

// Coverage comes from the shape, the opacity and the optional clip; the alpha stored in colour_
// plays no part. The opacity is held to 0..255 first, which keeps the integer products within 32
// bits.
ResultCode CWidgetEffectShadow::DrawShadow(const Rect& rect, CImage* target, int32_t opacity, CImage8* clip) {
  if (target == nullptr) return kResultSuccess;
  const uint32_t p = static_cast<uint32_t>(opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity));
  CImNav8 clip_nav(clip);
  const int32_t clipped = clip != nullptr && clip_nav.IsValid();
  const Point origin = target->GetOrigin();
  const auto clip_at = [&](int32_t x, int32_t y) -> uint32_t {
    // The target's origin turns widget coordinates into its pixel coordinates, which are also
    // those of the clip image.
    const int32_t ix = x + origin.x;
    const int32_t iy = y + origin.y;
    if (ix < 0 || iy < 0 || ix >= clip_nav.GetWidth() || iy >= clip_nav.GetHeight()) return 0;
    return clip_nav.GetRow(iy)[ix];
  };
  const uint32_t rgb = colour_ & 0x00FFFFFF;
  // The rectangle of the widget is left out only for profiles; in a mask the knock-out is already
  // part of the values.
  WalkShape(rect, target, knock_out_ && mask_ == nullptr, [&](int32_t x, int32_t y, CPixel* px, int32_t v, float f) {
    if (v >= 0) {
      // Using p + 1 lets a shift stand in for a division by 255: a mask value of 255 gives 255 at
      // opacity 255 and 200 at opacity 200.
      const uint32_t a = clipped ? (static_cast<uint32_t>(v) * clip_at(x, y) * (p + 1)) >> 16
                                 : (static_cast<uint32_t>(v) * (p + 1)) >> 8;
      CompositePixelAlpha(px, a, rgb);
      return;
    }
    int32_t a = clipped ? RoundToEven(clip_at(x, y) * f * (p + 1) / 255.0) : RoundToEven(f * (p + 1));
    // A profile product of 1 at opacity 255 gives 256, which would spill out of the alpha byte
    // when shifted.
    if (a > 255) a = 255;
    if (a > 0) CompositePixel(px, (static_cast<uint32_t>(a) << 24) | rgb);
  });
  return kResultSuccess;
}

// Without stencils the shadow goes into the passed target. With stencils that target is left
// alone, and the shadow goes into the shadow image of each listed widget's stencil effects,
// provided the root's window image is the one given to SetStencilTarget. A shadow set to cast on
// stencils draws nothing here.
ResultCode CWidgetEffectShadow::Render(const Rect& rect, CImage* target, int32_t opacity) {
  if (opacity == 0 || cast_on_stencils_) return kResultSuccess;
  if (stencils_.count == 0) return DrawShadow(rect, target, opacity, nullptr);
  if (widget_ == nullptr) return kResultSuccess;
  CBackdrop* root = static_cast<CBackdrop*>(widget_->GetRootBackdrop());
  if (root == nullptr || root->GetWindowImage() != stencil_target_) return kResultSuccess;
  for (int32_t i = 0; i < stencils_.count; ++i) {
    CWidget* stencil = widget_->FindById(stencils_.data[i]);
    if (stencil == nullptr || stencil == widget_) continue;
    // The stencil's place in the owner's coordinates.
    Point at{0, 0};
    // Frames are relative to the parent, so the offsets add up on the way to the owner: a stencil
    // at (10, 5) inside a child at (20, 5) lies at (30, 10).
    for (const CWidget* w = stencil; w != nullptr && w != widget_; w = w->GetParent()) {
      at.x += w->GetFrame().left;
      at.y += w->GetFrame().top;
    }
    for (int32_t index = 0; index < kEffectsPerList; ++index) {
      CWidgetEffectBase* effect = stencil->GetEffect0(index);
      if (effect == nullptr || effect->GetTypeTag() != CWidgetEffectFrisketShadow::kTypeTag) continue;
      CImage* image = static_cast<CWidgetEffectFrisketShadow*>(effect)->GetShadowImage();
      if (image == nullptr) continue;
      const Point saved = image->GetOrigin();
      // The negative place lets the shadow be drawn in the owner's coordinates: with the stencil
      // at x = 30, owner x = 35 falls on image column 5.
      image->SetOrigin({-at.x, -at.y});
      const ResultCode code = DrawShadow(GetRect(), image, opacity, nullptr);
      // Put back before the result is looked at, so the image gets its own origin again on failure
      // too.
      image->SetOrigin(saved);
      if (code != kResultSuccess) return code;
    }
  }
  return kResultSuccess;
}

// Hands the rectangle to the stencil effects of the owner and of each widget above it, in all
// three effect lists. It does so only for its own widget and while casting is on, and stops at the
// first failure.
ResultCode CWidgetEffectShadow::ShadeStencils(CWidget* widget, const Rect& rect) {
  if (g_frisketCount <= 0 || widget == nullptr || widget != widget_ || !cast_on_stencils_) return kResultSuccess;
  // The rectangle is in the owner's parent's coordinates; each stencil shadow
  // takes it in its own widget's.
  Rect in_root = rect;
  if (widget_->GetParent() != nullptr) widget_->GetParent()->LocalRectToRoot(&in_root);
  for (CWidget* w = widget_; w != nullptr; w = w->GetParent()) {
    for (int32_t list = 0; list < kEffectLists; ++list) {
      for (int32_t index = 0; index < kEffectsPerList; ++index) {
        CWidgetEffectBase* effect =
            list == 0 ? w->GetEffect0(index) : (list == 1 ? w->GetEffect1(index) : w->GetEffect2(index));
        if (effect == nullptr || effect->GetTypeTag() != CWidgetEffectFrisketShadow::kTypeTag) continue;
        // A fresh copy for each effect, because the conversion writes into the rectangle it is
        // given.
        Rect local = in_root;
        w->RootRectToLocal(&local);
        const ResultCode code = static_cast<CWidgetEffectFrisketShadow*>(effect)->ShadeRect(local);
        if (code != kResultSuccess) return code;
      }
    }
  }
  return kResultSuccess;
}

// An entry already listed counts as success and causes no change notice, so the list holds each id
// once.
ResultCode CWidgetEffectShadow::AddStencil(int32_t entry, int32_t refresh) {
  for (int32_t i = 0; i < stencils_.count; ++i) {
    if (stencils_.data[i] == entry) return kResultSuccess;
  }
  const ResultCode code = stencils_.Add(entry);
  if (code != kResultSuccess) return code;
  return widget_ != nullptr ? widget_->EffectChanged(this, refresh) : kResultSuccess;
}

// Stopping at the first match is enough because AddStencil lets no duplicates in. An unknown entry
// is a success without a change notice.
ResultCode CWidgetEffectShadow::RemoveStencil(int32_t entry, int32_t refresh) {
  for (int32_t i = 0; i < stencils_.count; ++i) {
    if (stencils_.data[i] != entry) continue;
    stencils_.RemoveAt(i);
    return widget_ != nullptr ? widget_->EffectChanged(this, refresh) : kResultSuccess;
  }
  return kResultSuccess;
}

int32_t CWidgetEffectShadow::GetStencilCount() const { return stencils_.count; }

// The 0 for an empty list looks the same as a stored entry of 0; GetStencilCount tells them apart.
int32_t CWidgetEffectShadow::GetStencil(int32_t index) const {
  if (stencils_.count == 0) return 0;
  if (index < 0) index = 0;
  if (index >= stencils_.count) index = stencils_.count - 1;
  return stencils_.data[index];
}

// Held for comparison in Render; the image is never read or deleted through this pointer.
void CWidgetEffectShadow::SetStencilTarget(const CImage* target) { stencil_target_ = target; }

// The colour is applied while drawing, so mask, profiles and bounds stay valid and a repaint is
// enough. The alpha left in place matters to the glow, which scales its light by it.
void CWidgetEffectShadow::SetColour(uint32_t colour, int32_t refresh) {
  colour_ = (colour_ & 0xFF000000) | (colour & 0x00FFFFFF);
  if (widget_ != nullptr) widget_->InvalidateExtent(refresh);
}

// Blur, margin and bounds depend on the radius, so the widget is told that the effect changed.
// Without a widget the value is just stored.
ResultCode CWidgetEffectShadow::SetRadius(float radius, int32_t refresh) {
  radius_ = HeldRadius(radius);
  return widget_ != nullptr ? widget_->EffectChanged(this, refresh) : kResultSuccess;
}

ResultCode CWidgetEffectShadow::SetOffset(int32_t x, int32_t y, int32_t refresh) {
  // The offset is held before it is stored, so the sums in PlaceBounds and the knock-out loop work
  // with limited values.
  offset_x_ = HeldOffset(x);
  offset_y_ = HeldOffset(y);
  return widget_ != nullptr ? widget_->EffectChanged(this, refresh) : kResultSuccess;
}

ResultCode CWidgetEffectShadow::SetClip(int32_t clip, int32_t refresh) {
  clip_ = clip;
  return widget_ != nullptr ? widget_->EffectChanged(this, refresh) : kResultSuccess;
}

ResultCode CWidgetEffectShadow::SetKnockOut(int32_t knock_out, int32_t refresh) {
  // For a shape taken from content the knock-out is worked into the mask, so a repaint alone would
  // not show the change.
  knock_out_ = knock_out;
  return widget_ != nullptr ? widget_->EffectChanged(this, refresh) : kResultSuccess;
}

// ---- glow ----

CWidgetEffectGlow::CWidgetEffectGlow() {
  // These replace the shadow's defaults, set by the base constructor before this body runs: a glow
  // is centred on the widget and not moved.
  colour_ = 0xFFFFFF00;
  radius_ = 10.0f;
  offset_x_ = 0;
  offset_y_ = 0;
  opacity_ = 100;
}

uint32_t CWidgetEffectGlow::GetTypeTag() const { return kTypeTag; }

// Adds light to the three channels and writes the pixel back opaque. White is skipped, as it can
// take no more light. Yellow at strength 256 adds 254 to red and green, so (200, 100, 50) first
// becomes (454, 354, 50) and ends as (255, 255, 248).
void GlowPixel(CPixel* pixel, uint32_t colour, uint32_t strength) {
  const uint32_t ca = PixelAlpha(colour);
  if (strength == 0 || ca == 0 || (*pixel & 0x00FFFFFF) == 0x00FFFFFF) return;
  uint32_t channel[3] = {PixelRed(*pixel), PixelGreen(*pixel), PixelBlue(*pixel)};
  const uint32_t light[3] = {PixelRed(colour), PixelGreen(colour), PixelBlue(colour)};
  // The largest product, 255 x 512 x 255, fits in 32 bits and adds 508 to a channel.
  for (int32_t i = 0; i < 3; ++i) channel[i] += (light[i] * strength * ca) >> 16;
  // Light past white spills half and half into the two other channels.
  for (int32_t i = 0; i < 3; ++i) {
    if (channel[i] <= 255) continue;
    // In the example red passes on 99, making green 453 and blue 149; green then passes on 99 as
    // well, making blue 248 and red 354.
    const uint32_t half = (channel[i] - 255) / 2;
    channel[i] = 255;
    for (int32_t k = 1; k <= 2; ++k) {
      uint32_t& other = channel[(i + k) % 3];
      other += half;
    }
  }
  // A channel already cut to 255 can be lifted again by a later one, as red is in the example, so
  // a last cut is needed before packing.
  for (uint32_t& c : channel) c = c > 255 ? 255 : c;
  *pixel = MakePixel(255, channel[0], channel[1], channel[2]);
}

// Replaces the shadow's drawing completely, so stencil entries are not looked at here.
ResultCode CWidgetEffectGlow::Render(const Rect& rect, CImage* target, int32_t opacity) {
  if (opacity <= 0 || cast_on_stencils_ || target == nullptr) return kResultSuccess;
  const uint32_t p = static_cast<uint32_t>(opacity > 255 ? 255 : opacity);
  WalkShape(rect, target, knock_out_, [&](int32_t, int32_t, CPixel* px, int32_t v, float f) {
    // The factor 2p + 2 doubles the range: at opacity 255 a full mask byte gives 510 and a full
    // profile 512, so strong glows can push colours to white.
    const uint32_t strength =
        v >= 0 ? (static_cast<uint32_t>(v) * (2 * p + 2)) >> 8 : static_cast<uint32_t>(RoundToEven(f * (2 * p + 2)));
    GlowPixel(px, colour_, strength);
  });
  return kResultSuccess;
}

// ---- cut-out ----

CWidgetEffectCutout::CWidgetEffectCutout() = default;

CWidgetEffectCutout::~CWidgetEffectCutout() {
  delete mask_;
  delete source_;
}

uint32_t CWidgetEffectCutout::GetTypeTag() const { return kTypeTag; }

// Copies the content's alpha into an 8-bit shape of the widget's size. No margin is added here;
// Rebuild adds it for the blur.
ResultCode CWidgetEffectCutout::UpdateFromContent(CImage* content) {
  if (widget_ == nullptr) return kResultSuccess;
  if (content == nullptr || !widget_->IsVisible()) return UpdateShape();
  const Rect own = OwnRect(widget_);
  if (own.IsEmpty()) return kResultSuccess;
  CImage8 shape(own.right, own.bottom);
  CImNav8 out(&shape);
  if (!out.IsValid()) return kResultOutOfMemory;
  out.Fill(0);
  CImNav in(content);
  if (in.IsValid()) {
    // Both sizes are tested because content and widget may differ; what the content does not reach
    // keeps the 0 from the fill.
    for (int32_t y = 0; y < out.GetHeight() && y < in.GetHeight(); ++y) {
      for (int32_t x = 0; x < out.GetWidth() && x < in.GetWidth(); ++x) {
        out.GetRow(y)[x] = static_cast<uint8_t>(PixelAlpha(in.GetRow(y)[x]));
      }
    }
  }
  return AdoptShape(out);
}

ResultCode CWidgetEffectCutout::UpdateShape() {
  if (widget_ == nullptr) return kResultSuccess;
  const Rect own = OwnRect(widget_);
  if (own.IsEmpty()) return kResultSuccess;
  CImage8 shape(own.right, own.bottom);
  CImNav8 out(&shape);
  if (!out.IsValid()) return kResultOutOfMemory;
  // With no content the whole rectangle counts as opaque, so the shading follows the widget's
  // straight edges.
  out.Fill(255);
  return AdoptShape(out);
}

// Keeps the unblurred shape in source_, so that Rebuild can run again later without the widget's
// content. If encoding fails, the held source and mask stay as they were.
ResultCode CWidgetEffectCutout::AdoptShape(CImNav8& shape) {
  CRLE8* source = new CRLE8;
  if (source == nullptr) return kResultOutOfMemory;
  const ResultCode code = source->Encode8(shape);
  if (code != kResultSuccess) {
    delete source;
    return code;
  }
  delete source_;
  source_ = source;
  return Rebuild();
}

// Shades where the blurred and moved shape fails to cover the sharp one. A positive offset
// therefore darkens most along the top and left edges. Without a source there is nothing to build,
// and that counts as success.
ResultCode CWidgetEffectCutout::Rebuild() {
  if (source_ == nullptr) return kResultSuccess;
  const int32_t w = source_->GetWidth();
  const int32_t h = source_->GetHeight();
  if (w <= 0 || h <= 0) return kResultSuccess;
  const int32_t m = static_cast<int32_t>(radius_ * 2.2f);
  CImage blurred(w + 2 * m, h + 2 * m);
  CImNav nav(&blurred);
  if (!nav.IsValid()) return kResultOutOfMemory;
  nav.Fill(0);
  for (int32_t y = 0; y < h; ++y) {
    source_->SeekPixel(0, y);
    CPixel* row = nav.GetRow(y + m) + m;
    for (int32_t x = 0; x < w; ++x) row[x] = static_cast<uint32_t>(source_->ReadPixel()) * 257;
  }
  if (BlurImage32(&blurred, radius_, 0) == 0) return kResultOutOfMemory;
  CImage8 inner(w, h);
  CImNav8 out(&inner);
  if (!out.IsValid()) return kResultOutOfMemory;
  for (int32_t y = 0; y < h; ++y) {
    source_->SeekPixel(0, y);
    uint8_t* row = out.GetRow(y);
    // Moving the shape by the offset means reading the blurred image at the place it came from.
    // With radius 1 the margin is 2, so for an offset of 1 row 0 reads blurred row 1, which lies
    // in the margin above the shape.
    const int32_t by = y - offset_y_ + m;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t s = source_->ReadPixel();
      const int32_t bx = x - offset_x_ + m;
      // Where the move uncovers the shape nothing lights it: fully shaded,
      // but only as far as the shape itself reaches.
      const int32_t inside = bx >= 0 && by >= 0 && bx < nav.GetWidth() && by < nav.GetHeight();
      const uint32_t covered = inside ? nav.GetRow(by)[bx] & 0xFFFF : 0;
      // s + 1 with the shift keeps the result in a byte: an uncovered pixel gives 255 for s = 255
      // and 0 for s = 0, and half coverage of 32768 gives 127.
      row[x] = static_cast<uint8_t>(((65535 - covered) * (s + 1)) >> 16);
    }
  }
  CRLE8* mask = new CRLE8;
  if (mask == nullptr) return kResultOutOfMemory;
  const ResultCode code = mask->Encode8(out);
  if (code != kResultSuccess) {
    delete mask;
    return code;
  }
  // The old mask goes only after the new one is encoded, so an earlier failure leaves a mask that
  // Render can still use.
  delete mask_;
  mask_ = mask;
  SetRect({0, 0, w, h});
  return kResultSuccess;
}

ResultCode CWidgetEffectCutout::Render(const Rect& rect, CImage* target, int32_t opacity) {
  if (mask_ == nullptr || opacity <= 0) return kResultSuccess;
  const uint32_t p = static_cast<uint32_t>(opacity > 255 ? 255 : opacity);
  // Limiting the area to the mask keeps the seek and the reads below inside its rows and columns.
  const Rect area = Intersect(rect, {0, 0, mask_->GetWidth(), mask_->GetHeight()});
  const uint32_t rgb = colour_ & 0x00FFFFFF;
  effect_pixels::ForEachRow(target, area, [&](int32_t y, int32_t x0, int32_t x1, CPixel* row) {
    mask_->SeekPixel(x0, y);
    // ReadPixel sits in the call's argument, so the mask moves on by exactly one pixel for each
    // target pixel.
    for (int32_t x = x0; x < x1; ++x, ++row) CompositePixelAlpha(row, ((p + 1) * mask_->ReadPixel()) >> 8, rgb);
  });
  return kResultSuccess;
}

void CWidgetEffectCutout::SetColour(uint32_t colour, int32_t refresh) {
  colour_ = (colour_ & 0xFF000000) | (colour & 0x00FFFFFF);
  // The mask holds coverage without colour, so no rebuild is needed.
  if (widget_ != nullptr) widget_->InvalidateExtent(refresh);
}

ResultCode CWidgetEffectCutout::SetRadius(float radius, int32_t refresh) {
  // Unlike SetOffset, this does not rebuild the mask itself but reports the change to the widget.
  radius_ = HeldRadius(radius);
  return widget_ != nullptr ? widget_->EffectChanged(this, refresh) : kResultSuccess;
}

ResultCode CWidgetEffectCutout::SetOffset(int32_t x, int32_t y, int32_t refresh) {
  offset_x_ = HeldOffset(x);
  offset_y_ = HeldOffset(y);
  // source_ is still held, so the move needs no new content. The extent is invalidated even if the
  // rebuild fails, and the caller gets that result.
  const ResultCode code = Rebuild();
  if (widget_ != nullptr) widget_->InvalidateExtent(refresh);
  return code;
}
