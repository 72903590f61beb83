#include "framework/ui/transition_widget.h"

#include <algorithm>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/cross_fade_pixel.h"
#include "framework/ui/widget_effect.h"

namespace {

// round(f x 255) for f held to 0..1 (NaN counts as 0).
uint32_t Weight255(float f) {
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return 255;
  return static_cast<uint32_t>(RoundToEven(f * 255.0f));
}

// The pixel with its alpha scaled by factor / 256 (factor 1..256).
CPixel Fade(CPixel p, uint32_t factor) { return (p & 0xFFFFFFu) | ((((p >> 8) * factor) >> 24) << 24); }

Rect Placed(const CImage* picture, Point offset) {
  return {offset.x, offset.y, offset.x + picture->GetWidth(), offset.y + picture->GetHeight()};
}

Rect UnionOf(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool Covers(const Rect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

CTransitionWidget::~CTransitionWidget() {
  delete from_image_;
  delete to_image_;
}

uint32_t CTransitionWidget::GetTypeTag() const { return WidgetTypeTag::kTransitionWidget; }
ResultCode CTransitionWidget::PaintImage() { return kResultSuccess; }

ResultCode CTransitionWidget::CaptureWidget(CWidget* widget, int32_t into_target) {
  CImage*& picture = into_target ? to_image_ : from_image_;
  if (widget == nullptr) {
    delete picture;
    picture = nullptr;
    return kResultSuccess;
  }
  Point widget_origin{0, 0};
  widget->LocalToRoot(&widget_origin);
  Point own_origin{0, 0};
  LocalToRoot(&own_origin);
  CWidget* const parent = widget->GetParent();
  // Detached, the widget draws without touching the window it belongs to.
  widget->SetParent(nullptr);

  const Rect extent = widget->GetExtent();
  delete picture;
  picture = new CImage(extent.Width(), extent.Height());
  if (picture == nullptr || !picture->HasPixels()) {
    delete picture;
    picture = nullptr;
    widget->SetParent(parent);
    return kResultOutOfMemory;
  }
  const Point position = widget->GetPosition();
  Point& offset = into_target ? to_offset_ : from_offset_;
  offset = {widget_origin.x - own_origin.x - (position.x - extent.left),
            widget_origin.y - own_origin.y - (position.y - extent.top)};

  const int32_t was_visible = widget->IsVisible();
  widget->SetVisible(1, 1);
  picture->SetOrigin({-extent.left, -extent.top});
  ResultCode result;
  {
    OverCompositingGuard over;
    result = widget->Composite(extent, widget, picture);
  }
  picture->SetOrigin({0, 0});
  if (!was_visible) widget->SetVisible(0, 0);
  widget->SetParent(parent);
  progress_ = -1.0f;
  return result;
}

ResultCode CTransitionWidget::SetProgress(float progress, int32_t refresh) {
  const ResultCode sized = OnSized();
  if (sized != kResultSuccess) return sized;
  if ((from_image_ != nullptr || to_image_ != nullptr) && function_ != nullptr) {
    const ResultCode painted = function_(context_, this, progress);
    if (painted != kResultSuccess) return painted;
  }
  if (refresh) Refresh();
  progress_ = progress;
  return kResultSuccess;
}

ResultCode CTransitionWidget::CrossFade(int32_t, CTransitionWidget* widget, float t) {
  if (widget == nullptr) return kResultSuccess;
  CImage* target = widget->GetImage();
  if (target == nullptr || !target->HasPixels()) return kResultSuccess;
  CImNav nav(target);
  if (!nav.IsValid()) return kResultOutOfMemory;
  const Rect bounds = target->GetBounds();
  CImage* from = widget->from_image_;
  CImage* to = widget->to_image_;
  Rect painted;

  if (from == nullptr || to == nullptr) {
    CImage* picture = to != nullptr ? to : from;
    if (picture == nullptr) return kResultSuccess;
    const Point offset = to != nullptr ? widget->to_offset_ : widget->from_offset_;
    const float f = to != nullptr ? t : 1.0f - t;
    const uint32_t factor = Weight255(f) + 1;
    painted = ClipRectToRect(Placed(picture, offset), bounds);
    if (!painted.IsEmpty()) {
      CImNav source(picture);
      if (!source.IsValid()) return kResultOutOfMemory;
      for (int32_t y = painted.top; y < painted.bottom; ++y) {
        const CPixel* in = source.GetRow(y - offset.y);
        CPixel* out = nav.GetRow(y);
        for (int32_t x = painted.left; x < painted.right; ++x) out[x] = Fade(in[x - offset.x], factor);
      }
    }
  } else {
    const Rect from_rect = Placed(from, widget->from_offset_);
    const Rect to_rect = Placed(to, widget->to_offset_);
    painted = ClipRectToRect(UnionOf(from_rect, to_rect), bounds);
    const uint32_t k = Weight255(1.0f - t);
    if (!painted.IsEmpty()) {
      CImNav from_nav(from);
      CImNav to_nav(to);
      if (!from_nav.IsValid() || !to_nav.IsValid()) return kResultOutOfMemory;
      const Point fo = widget->from_offset_;
      const Point go = widget->to_offset_;
      for (int32_t y = painted.top; y < painted.bottom; ++y) {
        CPixel* out = nav.GetRow(y);
        for (int32_t x = painted.left; x < painted.right; ++x) {
          const bool has_from = Covers(from_rect, x, y);
          const bool has_to = Covers(to_rect, x, y);
          if (has_from && has_to) {
            out[x] = CrossFadePixel(from_nav.GetRow(y - fo.y)[x - fo.x], to_nav.GetRow(y - go.y)[x - go.x], 255 - k);
          } else if (has_from) {
            out[x] = Fade(from_nav.GetRow(y - fo.y)[x - fo.x], k + 1);
          } else if (has_to) {
            out[x] = Fade(to_nav.GetRow(y - go.y)[x - go.x], 256 - k);
          } else {
            out[x] = 0;
          }
        }
      }
    }
  }
  if (painted.IsEmpty()) painted = {};
  widget->InvalidateFrameRect(UnionOf(painted, widget->last_drawn_), 0);
  widget->last_drawn_ = painted;
  return kResultSuccess;
}
