// Drawing of the transformed view and fitting of the widget to it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"
#include "framework/ui/transform_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"
#include "platform/events.h"
#include "platform/windows.h"
#include "framework/ui/widget_effect.h"

namespace {

constexpr float kTurn = 6.2831855f;

// Conversions that hold values far past any image (a huge scale, or one that
// a receiver of the announcement set to 0) at +-2^29, so that sums and sizes
// of rectangles stay within 32 bits; NaN gives 0.
constexpr int32_t kHeldLimit = 1 << 29;
// The limits are tested before the cast because converting a floating value outside the range of
// int32_t is undefined behaviour.
int32_t Saturate(double v) {
  if (!(v == v)) return 0;
  if (v <= -kHeldLimit) return -kHeldLimit;
  if (v >= kHeldLimit) return kHeldLimit;
  return static_cast<int32_t>(v);
}
// Cuts toward zero, so 3.7 gives 3 and -3.7 gives -3. Callers that need a lower bound subtract 1
// or clamp at 0 afterwards.
int32_t Trunc(float v) { return Saturate(static_cast<double>(v)); }
// nearbyint follows the current rounding mode. In the default one, ties go to the even number, so
// 2.5 gives 2 and 3.5 gives 4.
int32_t Round(float v) { return Saturate(std::nearbyint(static_cast<double>(v))); }
// 16.16 fixed point: 1.5 becomes 98304. The limit of 2^29 corresponds to a source position of
// 8192.0.
int32_t Fixed(float v) { return Saturate(std::nearbyint(static_cast<double>(v) * 65536.0)); }

// The mix of two samples, b weighed by w out of 256.
CPixel MixSamples(CPixel a, CPixel b, uint32_t w) {
  // Colour and alpha are separate here, not premultiplied, so a fully transparent sample must not
  // lend its colour to the mix.
  const uint32_t alpha_a = a >> 24;
  const uint32_t alpha_b = b >> 24;
  // With a transparent, b keeps its colour and just fades in: alpha 255 at w = 128 gives 127.
  if (alpha_a == 0) return (b & 0xFFFFFFu) | (((w * alpha_b) >> 8) << 24);
  if (alpha_b == 0) return (a & 0xFFFFFFu) | (((alpha_a * (256 - w)) >> 8) << 24);
  if ((a & 0xFFFFFFu) == (b & 0xFFFFFFu)) {
    // Equal colours mix in alpha alone, rounded by the 127: from 100 to 200 at w = 128, (12800 +
    // 127) >> 8 adds 50 and gives 150. Two equal pixels come out unchanged.
    const uint32_t alpha = alpha_b >= alpha_a ? alpha_a + (((alpha_b - alpha_a) * w + 127) >> 8)
                                              : alpha_a - (((alpha_a - alpha_b) * w + 127) >> 8);
    return (a & 0xFFFFFFu) | (std::min(alpha, 255u) << 24);
  }
  // Each channel moves from a towards b by w / 256 of the gap. The larger value is the minuend in
  // both branches, since the unsigned difference would wrap otherwise. From 10 to 20 at w = 128
  // gives 15, and w = 256 reaches b exactly.
  CPixel out = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    const uint32_t x = (a >> shift) & 0xFF;
    const uint32_t y = (b >> shift) & 0xFF;
    const uint32_t v = y >= x ? x + (((y - x) * w) >> 8) : x - (((x - y) * w) >> 8);
    out |= std::min(v, 255u) << shift;
  }
  return out;
}

}  // namespace

// ---- level choice ----

void CXFormWidget::LevelsForMagnification(float m, int32_t level_count, int32_t* first, int32_t* second) {
  // Index -2 means that no second source is mixed, and -1 stands for the content image itself.
  // Indices from 0 up name pyramid levels. The pair brackets the wanted size, and LevelWeight
  // tells how far to lean to the second.
  if (m >= 1.0f) {
    *first = -2;
    *second = -2;
    return;
  }
  if (m > 0.5f) {
    *first = -1;
    *second = 0;
    return;
  }
  // Level d serves magnifications above 2^-(d+2) and up to 2^-(d+1). For 0.3, log2(3.33) is 1.74,
  // cut to 1, less 1 gives levels 0 and 1.
  int32_t d = Trunc(std::log2(1.0f / m)) - 1;
  // A very small view stays on the last level twice: 0.01 asks for level 5, and of five levels
  // both indices become 4. A magnification of 0 gives infinity, which Trunc holds at its limit
  // before this cap. Without levels both are -1.
  d = std::min(d, level_count - 1);
  *first = d;
  *second = std::min(d + 1, level_count - 1);
}

// The step is the number of source pixels per view pixel in the first source. Its whole powers of
// two are already covered by the choice of level, so just the fraction of the logarithm becomes
// the weight.
int32_t CXFormWidget::LevelWeight(float step) {
  const float l = std::log2(step);
  // A step of 4/3 has a logarithm of 0.415, which gives 106. An infinite step, from a scale of 0,
  // makes this infinity less infinity, a NaN that Round turns into 0.
  int32_t w = Round((l - std::floor(l)) * 255.0f);
  w = std::clamp(w, 0, 255);
  // Spread to 0..256 (x 256 / 255, in one multiply and shift).
  return static_cast<int32_t>((static_cast<int64_t>(w) * 8454401) >> 23);
}

// ---- dirty content ----

void CXFormWidget::RenderDirtyContent() {
  // Changes pass through three stages in a fixed order: the container is redrawn into its own
  // image, the pyramid is brought up to date from that image, and the view is sampled from both.
  // Swapping stages would show old pixels.
  OverCompositingGuard over;
  CImage* content = container_.GetImage();
  const int32_t count = content_dirty_.GetCount();
  if (content != nullptr && content->HasPixels()) {
    for (int32_t i = 0; i < count; ++i) {
      const Rect r = content_dirty_.GetRect(i);
      {
        // The rectangle is emptied first so that translucent content is not composited over its
        // own earlier drawing. The inner scope ends the navigator before the container draws into
        // the same image.
        CImNav nav(content, &r);
        if (nav.IsValid()) nav.Fill(0);
      }
      container_.PrePass(r, content, 255);
      container_.Composite(r, &container_, content);
    }
    // A pyramid made for the present image size needs just the dirty rectangles. After a size
    // change its levels no longer match, so it is built again whole.
    if (pyramid_.GetWidth() == content->GetWidth() && pyramid_.GetHeight() == content->GetHeight() &&
        pyramid_.GetLevelCount() > 0) {
      for (int32_t i = 0; i < count; ++i) {
        const Rect r = content_dirty_.GetRect(i);
        pyramid_.UpdateRect(content, r.left, r.top, r.right, r.bottom);
      }
    } else {
      pyramid_.Build(content);
    }
  }
  // The bounds must be read before Clear empties the region. The count taken at the top still
  // tells afterwards whether there was something to draw.
  const Rect bounds = content_dirty_.GetBounds();
  content_dirty_.Clear();
  // One draw covers the bounding rectangle, even when the dirty parts lie far apart. No refresh is
  // asked for here; that is left to the callers.
  if (count > 0) RenderContentRect(bounds, 0);
}

// ---- the draw through the view ----

ResultCode CXFormWidget::RenderContentRect(const Rect& rect, int32_t refresh) {
  // Samples the content, or two neighbouring sizes of it, into the view wherever the transformed
  // rectangle falls. The view's image must already have its final size, because pixels past its
  // edges are dropped.
  CImage* view = GetImage();
  CImage* content = container_.GetImage();
  // Missing pixels count as nothing to draw, not as a failure, so a view can be handled before it
  // has content.
  if (view == nullptr || !view->HasPixels() || content == nullptr || !content->HasPixels()) return kResultSuccess;

  const ViewQuad quad = ContentRectToViewQuad({static_cast<float>(rect.left), static_cast<float>(rect.top),
                                               static_cast<float>(rect.right), static_cast<float>(rect.bottom)});
  const float content_width = static_cast<float>(container_.GetWidth());
  const float content_height = static_cast<float>(container_.GetHeight());
  // View pixels per pixel of the content image. With an image as large as the container this is
  // scale_; the larger axis decides, so that neither axis is drawn from too small a source.
  const float m = std::max(content_width * scale_ / static_cast<float>(content->GetWidth()),
                           content_height * scale_ / static_cast<float>(content->GetHeight()));

  CImageBase* a = content;
  CImageBase* b = nullptr;
  // At full size or larger the content is the single source and b stays null, which selects the
  // simpler row loop below.
  if (m < 1.0f) {
    // The pyramid may still be missing or have an old size when the view shrinks without a content
    // change, so it is made here on demand.
    if (pyramid_.GetWidth() != content->GetWidth() || pyramid_.GetHeight() != content->GetHeight()) {
      pyramid_.Build(content);
    }
    int32_t first;
    int32_t second;
    LevelsForMagnification(m, pyramid_.GetLevelCount(), &first, &second);
    a = first < 0 ? content : pyramid_.GetLevel(first);
    b = pyramid_.GetLevel(second);
    if (b == nullptr || !b->HasPixels()) return kResultDamagedObject;
  }
  if (a == nullptr || !a->HasPixels()) return kResultDamagedObject;

  // The draw walks the source backwards through the view: turned by -rotation.
  float angle = rotation_ * -kTurn;
  // Brings the negated angle into one turn for the table: a rotation of 0.25 gives -1.5708, then
  // 4.7124.
  if (angle < 0.0f) angle += kTurn;
  // A full turn comes to 7999 table steps. The angle 4.7124 lands at 5999.25, that is entry 5999
  // and a quarter of the way to the next one.
  const float e = angle * 63992.0f / 50.265484f;
  // The upper limit leaves room for reading entry index + 1.
  int32_t index = std::clamp(Trunc(e), 0, kSinCosEntries - 2);
  const float fraction = e - static_cast<float>(index);
  const float sine =
      SinCosTable[index].sine + (SinCosTable[index + 1].sine - SinCosTable[index].sine) * fraction;
  const float cosine =
      SinCosTable[index].cosine + (SinCosTable[index + 1].cosine - SinCosTable[index].cosine) * fraction;

  // A copy, because the branch below may round it; the stored origin must stay as it was set.
  Vec2 o = LocalOrigin();
  const float a_width = static_cast<float>(a->GetWidth());
  const float a_height = static_cast<float>(a->GetHeight());
  Vec2 centre_a{a_width / 2.0f, a_height / 2.0f};
  if (m == 1.0f && rotation_ == 0.0f) {
    // An unscaled, unrotated view copies whole pixels: whole centres and a
    // whole origin, the odd half-pixel taken on the origin's side.
    centre_a = {static_cast<float>(((a->GetWidth() + 1) & ~1) / 2), static_cast<float>(((a->GetHeight() + 1) & ~1) / 2)};
    // For width 31 the centre is 16. An origin of 20.5 is odd when doubled, so it becomes 21.5 and
    // is cut to 21: column 0 then lands at 21 - 16 = 5, exactly 20.5 - 15.5.
    if ((a->GetWidth() & 1) != 0 && (Round(2.0f * o.x) & 1) != 0) o.x += 1.0f;
    if ((a->GetHeight() & 1) != 0 && (Round(2.0f * o.y) & 1) != 0) o.y += 1.0f;
    o = {static_cast<float>(Trunc(o.x)), static_cast<float>(Trunc(o.y))};
  }
  // Source pixels per view pixel on each axis: a source 100 wide for content 200 wide at scale 0.4
  // gives 100 / 80 = 1.25.
  const float gx_a = a_width / (content_width * scale_);
  const float gy_a = a_height / (content_height * scale_);
  // Moving one pixel right in the view moves the source point by the cosine in x and the sine in
  // y, so these two steps are enough to walk a row.
  const int32_t step_x_a = Fixed(gx_a * cosine);
  const int32_t step_y_a = Fixed(gy_a * sine);
  float gx_b = 0.0f;
  float gy_b = 0.0f;
  Vec2 centre_b;
  int32_t step_x_b = 0;
  int32_t step_y_b = 0;
  uint32_t weight = 0;
  if (b != nullptr) {
    // The second source gets its own centre and ratios, so that both samples of a pixel hit the
    // same point of the content in spite of their different sizes.
    centre_b = {static_cast<float>(b->GetWidth()) / 2.0f, static_cast<float>(b->GetHeight()) / 2.0f};
    gx_b = static_cast<float>(b->GetWidth()) / (content_width * scale_);
    gy_b = static_cast<float>(b->GetHeight()) / (content_height * scale_);
    step_x_b = Fixed(gx_b * cosine);
    step_y_b = Fixed(gy_b * sine);
    weight = static_cast<uint32_t>(LevelWeight(std::max(gx_a, gy_a)));
  }

  CImNav target(view);
  CImNav source_a(a);
  if (!target.IsValid() || !source_a.IsValid()) return kResultOutOfMemory;
  // With a single source b is null, and the validity of this navigator is not asked for.
  CImNav source_b(b);
  if (b != nullptr && !source_b.IsValid()) return kResultOutOfMemory;

  float min_y = quad.corner[0].y;
  float max_y = quad.corner[0].y;
  for (const Vec2& p : quad.corner) {
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  // Corners from 3.2 to 8.7 give rows 2 to 9: a row of margin on both sides, cut to the image.
  const int32_t first_row = std::max(0, Trunc(min_y - 0.5f));
  const int32_t end_row = std::min(Round(max_y + 1.0f), target.GetHeight());
  for (int32_t y = first_row; y < end_row; ++y) {
    float span_min;
    float span_max;
    QuadRowSpan(quad, &span_min, &span_max, static_cast<float>(y), static_cast<float>(y + 1));
    // An inverted span is the answer for a row that the quad does not touch.
    if (span_min > span_max) continue;
    const int32_t first_x = std::max(0, Trunc(span_min));
    const int32_t end_x = std::min(Round(span_max) + 1, target.GetWidth());
    if (first_x >= end_x) continue;
    // The start of a row is computed afresh in floating point, so the rounding of the fixed-point
    // steps adds up along one row but not down the image. The pixel's corner is mapped, without a
    // half-pixel offset, as in the tests' comparison with ViewToContent.
    const float dx = static_cast<float>(first_x) - o.x;
    const float dy = static_cast<float>(y) - o.y;
    const float turned_x = dx * cosine - dy * sine;
    const float turned_y = dx * sine + dy * cosine;
    int32_t ax = Fixed(centre_a.x + gx_a * turned_x);
    int32_t ay = Fixed(centre_a.y + gy_a * turned_y);
    int32_t bx = 0;
    int32_t by = 0;
    if (b != nullptr) {
      bx = Fixed(centre_b.x + gx_b * turned_x);
      by = Fixed(centre_b.y + gy_b * turned_y);
    }
    CPixel* row = target.GetRow(y);
    if (b == nullptr) {
      for (int32_t x = first_x; x < end_x; ++x) {
        source_a.Sample(row + x, ax, ay);
        ax += step_x_a;
        ay += step_y_a;
      }
      continue;
    }
    for (int32_t x = first_x; x < end_x; ++x) {
      CPixel sample_a;
      CPixel sample_b;
      source_a.Sample(&sample_a, ax, ay);
      source_b.Sample(&sample_b, bx, by);
      // The mix replaces the view pixel instead of blending with it, so the content's transparency
      // carries over and a repeated draw does not build up.
      row[x] = MixSamples(sample_a, sample_b, weight);
      ax += step_x_a;
      ay += step_y_a;
      bx += step_x_b;
      by += step_y_b;
    }
  }

  // The quad is relative to the view, while the parent's region needs the frame's offset added.
  ViewQuad shown = quad;
  for (Vec2& p : shown.corner) {
    p.x += static_cast<float>(frame_.left);
    p.y += static_cast<float>(frame_.top);
  }
  InvalidateQuad(shown);
  if (refresh && parent_ != nullptr) return parent_->Refresh();
  return kResultSuccess;
}

// ---- quads ----

void CXFormWidget::QuadRowSpan(const ViewQuad& quad, float* min_x, float* max_x, float a, float b) {
  // Finds the range of x that a quad reaches between the lines y = a and y = b. For a convex shape
  // the extremes lie on corners inside the band or where edges cross its two lines. The inverted
  // start values remain when nothing is found, so callers test for min above max.
  float lo = 1e20f;
  float hi = -1e20f;
  auto take = [&](float x) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  };
  for (int32_t i = 0; i < 4; ++i) {
    const Vec2 p = quad.corner[i];
    const Vec2 q = quad.corner[(i + 1) & 3];
    if (p.y >= a && p.y <= b) take(p.x);
    for (const float line : {a, b}) {
      // The strict comparisons leave out horizontal edges, so the division below has no zero
      // divisor. An end lying exactly on a line is already taken as a corner.
      if ((p.y < line && q.y > line) || (p.y > line && q.y < line)) {
        // The edge from (10, 0) to (20, 10) crosses y = 3 at 10 + 10 * 3 / 10 = 13.
        take(p.x + (q.x - p.x) * (line - p.y) / (q.y - p.y));
      }
    }
  }
  *min_x = lo;
  *max_x = hi;
}

// Takes a quad in the parent's coordinates and marks it in bands of up to 100 rows, each as wide
// as the quad is there. A turned view thus leaves the empty corners of its bounding box alone.
void CXFormWidget::InvalidateQuad(const ViewQuad& quad) {
  if (parent_ == nullptr) return;
  float min_y = quad.corner[0].y;
  float max_y = quad.corner[0].y;
  for (const Vec2& p : quad.corner) {
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  const int32_t first = Trunc(min_y - 0.5f);
  const int32_t end = Round(max_y + 1.0f);
  for (int32_t c = first; c < end; c += 100) {
    const int32_t band_end = std::min(c + 100, end);
    float lo;
    float hi;
    QuadRowSpan(quad, &lo, &hi, static_cast<float>(c), static_cast<float>(band_end));
    if (lo > hi) continue;
    // One pixel more on the left and two on the right cover the cut of Trunc and the extra column
    // that the draw may fill.
    const Rect r{Trunc(lo - 1.0f), c, Trunc(hi + 2.0f), band_end};
    if (!r.IsEmpty()) parent_->InvalidateRect(r, 0);
  }
}

// ---- fitting ----

CBackdrop* CXFormWidget::WindowBackdrop() const {
  if (window_mode_ == 0) return nullptr;
  // The cast also answers null for a null parent, so a view outside a tree counts as not windowed.
  CBackdrop* const backdrop = dynamic_cast<CBackdrop*>(parent_);
  if (backdrop == nullptr || backdrop->GetWindow() == nullptr) return nullptr;
  return backdrop;
}

void CXFormWidget::PlaceWindow(CBackdrop* backdrop, const Rect& rect) {
  // The rectangle is the client area in screen coordinates. The window object takes just the size,
  // the native window both place and size.
  CWindowBase* const window = backdrop->GetWindow();
  window->SetPlacedSize(rect.Width(), rect.Height());
  (void)plat::SetClientRect(window->GetWindowHandle(), {rect.left, rect.top, rect.right, rect.bottom});
}

// Computes the bounds of the scaled and turned content, gives the widget that size and place,
// draws when a draw is owed, and then marks the old and new outlines. For a windowed view the
// bounds are just kept in pending_window_rect_; Refresh or RedrawAll applies them.
ResultCode CXFormWidget::UpdateView(int32_t refresh) {
  // A windowed view works in screen coordinates: it stays at the top-left of
  // its backdrop and its window is moved and sized around the content.
  CBackdrop* const windowed = WindowBackdrop();
  Vec2 working = origin_;
  Rect window_rect;
  if (windowed != nullptr) {
    window_rect = windowed->GetWindow()->GetClientScreenRect();
    if (frame_.left != 0 || frame_.top != 0) {
      // The frame's offset passes into the origin before the frame returns to (0, 0). The content
      // therefore keeps its place on the screen and the window will follow it.
      origin_ = {origin_.x + static_cast<float>(frame_.left), origin_.y + static_cast<float>(frame_.top)};
      const int32_t was_visible = visible_;
      visible_ = 0;
      (void)SetPosition(0, 0, 0);
      visible_ = was_visible;
      needs_render_ = 1;
    }
    working = {origin_.x + static_cast<float>(window_rect.left), origin_.y + static_cast<float>(window_rect.top)};
  }
  const float s = scale_;
  // The margin of 1 is in content units and grows with the scale: 100 x 50 counts as 102 x 52,
  // which at scale 2 is 204 x 104.
  const float half_w = static_cast<float>(container_.GetWidth()) / 2.0f + 1.0f;
  const float half_h = static_cast<float>(container_.GetHeight()) / 2.0f + 1.0f;
  const float theta = rotation_ * kTurn;
  const float c = std::cos(theta);
  const float sn = std::sin(theta);
  float min_x = 1e30f;
  float min_y = 1e30f;
  float max_x = -1e30f;
  float max_y = -1e30f;
  // After a turn, a different corner may be the extreme on each side, so the four are all mapped.
  for (const Vec2 corner : {Vec2{-half_w, -half_h}, Vec2{half_w, -half_h}, Vec2{half_w, half_h}, Vec2{-half_w, half_h}}) {
    const float x = working.x + (corner.x * s) * c - (corner.y * s) * sn;
    const float y = working.y + (corner.x * s) * sn + (corner.y * s) * c;
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
    max_x = std::max(max_x, x);
    max_y = std::max(max_y, y);
  }
  // The extra pixels make up for the cut toward zero on both sides of it: a minimum of -3.7 gives
  // -4 and a maximum of 149 gives 151.
  Rect bounds{Trunc(min_x) - 1, Trunc(min_y) - 1, Trunc(max_x) + 2, Trunc(max_y) + 2};
  if (windowed != nullptr) {
    // Back from the screen to the view's own coordinates: a centre at 123 in bounds that start at
    // 96 becomes 27.
    origin_ = {working.x - static_cast<float>(bounds.left), working.y - static_cast<float>(bounds.top)};
  }

  const Point old_position = GetPosition();
  const int32_t old_width = GetWidth();
  const int32_t old_height = GetHeight();
  bool resized = false;
  bool moved = false;
  CWidgetEffectBase* saved_effects[kEffectLists][kEffectsPerList] = {};
  bool effects_detached = false;
  const int32_t was_visible = visible_;
  visible_ = 0;  // the refit itself invalidates nothing
  ResultCode result = kResultSuccess;
  if (bounds.Width() != old_width || bounds.Height() != old_height) {
    // The resize runs without the effects. While their pointers are held here the method must not
    // return, or the widget would lose them; that is why failures are carried in result until they
    // are put back.
    for (int32_t list = 0; list < kEffectLists; ++list) {
      for (int32_t i = 0; i < kEffectsPerList; ++i) {
        saved_effects[list][i] = effects_[list][i];
        effects_[list][i] = nullptr;
      }
    }
    effects_detached = true;
    result = SetSize(bounds.Width(), bounds.Height(), 0);
    needs_render_ = 1;
    resized = true;
  }
  // In window mode the widget keeps its place in the parent, as the window moves instead.
  if (result == kResultSuccess && !window_mode_ && (bounds.left != old_position.x || bounds.top != old_position.y)) {
    result = SetPosition(bounds.left, bounds.top, 0);
    moved = true;
  }
  visible_ = was_visible;

  // Must come after the origin, size and position are settled, since the mapping depends on them.
  const ViewQuad quad = ContentRectToViewQuad(
      {0.0f, 0.0f, static_cast<float>(container_.GetWidth()), static_cast<float>(container_.GetHeight())});
  if (result == kResultSuccess && needs_render_) {
    // A turn can keep the bounds' size while the content moves inside them:
    // the old view must not show around the new one.
    if (!resized) {
      if (CImage* view = GetImage()) {
        CImNav nav(view);
        if (nav.IsValid()) nav.Fill(0);
      }
    }
    result = RenderContentRect({0, 0, container_.GetWidth(), container_.GetHeight()}, 0);
  }
  if (effects_detached) {
    for (int32_t list = 0; list < kEffectLists; ++list) {
      for (int32_t i = 0; i < kEffectsPerList; ++i) effects_[list][i] = saved_effects[list][i];
    }
  }
  // Leaving here keeps needs_render_ as it is, so a draw that is still owed is tried again by the
  // next call.
  if (result != kResultSuccess) return result;
  if (needs_render_) {
    // Runs after the effects are back in their lists, so that the extent read below can include
    // their reach.
    result = UpdateAndInvalidate(0);
    if (result != kResultSuccess) return result;
    // A shadow or glow reaching left of or above the view would fall outside
    // its window: the view moves in by that much and the window grows by it.
    if (windowed != nullptr) {
      // With a reach of 6 to the left, the view moves from x = 0 to 6 and the window's left edge
      // from 96 to 90. The content stays at the same place on the screen, and the right edge needs
      // no change.
      const int32_t over_x = std::max(0, frame_.left - extent_.left);
      const int32_t over_y = std::max(0, frame_.top - extent_.top);
      if (over_x > 0 || over_y > 0) {
        result = SetPosition(frame_.left + over_x, frame_.top + over_y, 0);
        if (result != kResultSuccess) return result;
        ComputeExtent();
        bounds.left -= over_x;
        bounds.top -= over_y;
      }
    }
  }
  ViewQuad shown = quad;
  for (Vec2& p : shown.corner) {
    p.x += static_cast<float>(frame_.left);
    p.y += static_cast<float>(frame_.top);
  }
  // The outline of the previous fit is marked as well, or the parent would keep showing the view
  // at its old place.
  if (resized || moved) {
    InvalidateQuad(previous_quad_);
    InvalidateQuad(shown);
  }
  if (windowed != nullptr && !(bounds == window_rect)) pending_window_rect_ = bounds;
  if (refresh) result = Refresh();
  previous_quad_ = shown;
  needs_render_ = 0;
  return result;
}

ResultCode CXFormWidget::RedrawAll(int32_t refresh) {
  // Drawing writes just inside the content's quad, so what lies around it must be emptied here.
  if (CImage* view = GetImage()) {
    CImNav nav(view);
    if (nav.IsValid()) nav.Fill(0);
  }
  CBackdrop* const windowed = WindowBackdrop();
  // Taken out and emptied before the work starts, so each way out below leaves no placement
  // waiting.
  const Rect pending = pending_window_rect_;
  pending_window_rect_ = {};
  if (windowed != nullptr && !pending.IsEmpty() && !(pending == windowed->GetWindow()->GetClientScreenRect())) {
    // The window takes its new size and place at once, drawn before it shows.
    if (pending.Width() != windowed->GetWidth() || pending.Height() != windowed->GetHeight()) {
      // The backdrop gets the new size and draws itself before the window is moved, so that the
      // enlarged window has pixels to show.
      const ResultCode sized = windowed->SetSize(pending.Width(), pending.Height(), 0);
      if (sized != kResultSuccess) return sized;
      (void)windowed->RenderDirtyRegion();
      windowed->ClearDirtyRegion();
    }
    container_.InvalidateFrameRect({0, 0, container_.GetWidth(), container_.GetHeight()}, 0);
    RenderDirtyContent();
    const ResultCode updated = UpdateAndInvalidate(1);
    {
      HoldBackdrop hold(windowed);
      PlaceWindow(windowed, pending);
      plat::InvalidateNativeWindow(windowed->GetWindow()->GetWindowHandle());
    }
    // A failed update is reported after the placement, so the window still matches the size
    // already given to the backdrop.
    if (updated != kResultSuccess) return updated;
    if (refresh && parent_ != nullptr) return parent_->Refresh();
    return kResultSuccess;
  }
  container_.InvalidateFrameRect({0, 0, container_.GetWidth(), container_.GetHeight()}, 0);
  RenderDirtyContent();
  const ResultCode updated = UpdateAndInvalidate(0);
  if (updated != kResultSuccess) return updated;
  if (refresh && parent_ != nullptr) return parent_->Refresh();
  return kResultSuccess;
}

// Brings the waiting content changes into the view, lets the parent show them, and places the
// window last. An error of the parent is returned, yet it does not hold back the placement.
ResultCode CXFormWidget::Refresh() {
  RenderDirtyContent();
  ResultCode result = kResultSuccess;
  if (parent_ != nullptr) result = parent_->Refresh();
  CBackdrop* const windowed = WindowBackdrop();
  if (windowed != nullptr && !pending_window_rect_.IsEmpty() &&
      !(pending_window_rect_ == windowed->GetWindow()->GetClientScreenRect())) {
    PlaceWindow(windowed, pending_window_rect_);
  }
  // Emptied even without a window, so that an old rectangle is not applied if the view becomes
  // windowed later.
  pending_window_rect_ = {};
  return result;
}
