/*
 * Keeps the two program-wide pixel functions and the state that effects share. Drawing code writes
 * through whichever pair is installed; a guard swaps the pair for the length of a scope, so nested
 * guards must end in the reverse order of their start. Changes to an effect's opacity or excluded
 * rectangles are passed on as invalidations of its widget, and are merely stored while no widget
 * is set.
 */
#include "framework/ui/widget_effect.h"

#include "framework/imaging/composite_pixels.h"
#include "framework/ui/widget.h"

CompositePixelFunction CompositePixel = BlendPixelOpaque;
CompositePixelAlphaFunction CompositePixelAlpha = BlendPixelOpaqueAlpha;

void CompositeSpan(CPixel* destination, CPixel source, int32_t count) {
  // The installed function picks the matching row loop; a form other than these two still works,
  // at one call per pixel.
  if (CompositePixel == BlendPixelOpaque) {
    BlendSpanOpaque(destination, source, count);
  } else if (CompositePixel == BlendPixelOver) {
    BlendSpanOver(destination, source, count);
  } else {
    for (int32_t i = 0; i < count; ++i) CompositePixel(destination + i, source);
  }
}

OverCompositingGuard::OverCompositingGuard() : saved_pixel_(CompositePixel), saved_alpha_(CompositePixelAlpha) {
  CompositePixel = BlendPixelOver;
  CompositePixelAlpha = BlendPixelOverAlpha;
}

OverCompositingGuard::~OverCompositingGuard() {
  CompositePixel = saved_pixel_;
  CompositePixelAlpha = saved_alpha_;
}

CWidgetEffectBase::~CWidgetEffectBase() = default;

uint32_t CWidgetEffectBase::GetTypeTag() const { return kTypeTag; }
ResultCode CWidgetEffectBase::RenderHook(const Rect&, CImage*, int32_t) { return kResultSuccess; }
ResultCode CWidgetEffectBase::ShadeStencils(CWidget*, const Rect&) { return kResultSuccess; }
void CWidgetEffectBase::SetList(int32_t list) { list_ = list; }
int32_t CWidgetEffectBase::GetList() const { return list_; }
ResultCode CWidgetEffectBase::SetOpacityEntry(int32_t opacity, int32_t refresh) { return SetOpacity(opacity, refresh); }
int32_t CWidgetEffectBase::GetOpacity() const { return opacity_; }

ResultCode CWidgetEffectBase::SetOpacity(int32_t opacity, int32_t refresh) {
  opacity_ = opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
  if (widget_ != nullptr) widget_->InvalidateExtent(refresh);
  return kResultSuccess;
}

ResultCode CWidgetEffectBase::AddExcludedRect(const Rect& rect, int32_t refresh) {
  const ResultCode added = excluded_.AddRect(rect);
  if (added != kResultSuccess) return added;
  if (widget_ != nullptr) {
    const Rect clipped = ClipRectToRect(rect, {0, 0, widget_->GetWidth(), widget_->GetHeight()});
    // The refresh is left to the line below, which runs even when no part of the rectangle lies on
    // the widget.
    if (!clipped.IsEmpty()) widget_->InvalidateRect(clipped, 0);
    if (refresh) widget_->Refresh();
  }
  return kResultSuccess;
}

void CWidgetEffectBase::ClearExcludedRects(int32_t refresh) {
  excluded_.Clear();
  if (widget_ != nullptr) widget_->InvalidateExtent(refresh);
}
