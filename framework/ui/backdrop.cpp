#include "framework/ui/backdrop.h"

#include <cstring>

#include "framework/core/app_services.h"
#include "framework/core/error_report.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

vCArray<CWidget*> modal_stack;

constexpr uint32_t kFocusGained = 0xF0000000;
constexpr uint32_t kFocusLost = 0xF0000001;

Rect Intersect(const Rect& a, const Rect& b) {
  Rect r = ClipRectToRect(a, b);
  if (r.IsEmpty()) return {};
  return r;
}

Rect Offset(const Rect& r, Point by) { return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

}  // namespace

CWidget* TopModalWidget() { return modal_stack.count > 0 ? modal_stack.data[modal_stack.count - 1] : nullptr; }

CBackdrop::CBackdrop() { event_mask_ = 0xFFFFFFFFu; }

CBackdrop::~CBackdrop() {
  // The tree goes before the image it draws into.
  DeleteChildrenQuiet();
  delete window_image_;
  window_image_ = nullptr;
}

uint32_t CBackdrop::GetTypeTag() const { return WidgetTypeTag::kBackdrop; }

ResultCode CBackdrop::SetSize(int32_t width, int32_t height, int32_t refresh) {
  if (window_image_ != nullptr) {
    const ResultCode resized = window_image_->Resize(width, height);
    if (resized != kResultSuccess) return resized;
  } else {
    window_image_ = new CImage(width, height, 1);
    if (window_image_ == nullptr) return kResultOutOfMemory;
    if (!window_image_->HasPixels()) {
      delete window_image_;
      window_image_ = nullptr;
      return kResultOutOfMemory;
    }
    CWidget::SetVisible(1, 0);
  }
  ClearDirtyRegion();
  return CWidget::SetSize(width, height, refresh);
}

void CBackdrop::InvalidateRect(const Rect& rect, int32_t refresh) {
  const Rect r = Intersect(rect, frame_);
  if (!r.IsEmpty()) dirty_region_.AddRect(r);
  if (refresh) Refresh();
}

ResultCode CBackdrop::AddScrollRect(const Rect& rect, Point offset) {
  const ResultCode added = scroll_list_.Add({rect, offset});
  if (added != kResultSuccess) return added;
  // Pixels not yet redrawn in the source would land stale; redraw them where they go.
  vCArray<Rect> stale;
  for (int32_t i = 0; i < dirty_region_.GetCount(); ++i) {
    const Rect part = Intersect(dirty_region_.GetRect(i), rect);
    if (!part.IsEmpty()) {
      const ResultCode kept = stale.Add(Offset(part, offset));
      if (kept != kResultSuccess) return kept;
    }
  }
  for (int32_t i = 0; i < stale.count; ++i) InvalidateRect(stale.data[i], 0);
  return kResultSuccess;
}

void CBackdrop::ApplyScrollsToImage() {
  if (window_image_ == nullptr) return;
  CImNav nav(window_image_);
  if (!nav.IsValid()) return;
  const Rect bounds{0, 0, nav.GetWidth(), nav.GetHeight()};
  for (int32_t i = 0; i < scroll_list_.count; ++i) {
    const ScrollEntry& entry = scroll_list_.data[i];
    // Clip the destination to the image, then the source, keeping them paired.
    Rect to = Intersect(Offset(entry.rect, entry.offset), bounds);
    Rect from = Intersect(Offset(to, {-entry.offset.x, -entry.offset.y}), bounds);
    to = Offset(from, entry.offset);
    if (from.IsEmpty()) continue;
    const size_t bytes = static_cast<size_t>(from.Width()) * sizeof(CPixel);
    // Rows in the order that never reads a row already overwritten.
    const bool downwards = entry.offset.y > 0;
    for (int32_t k = 0; k < from.Height(); ++k) {
      const int32_t row = downwards ? from.Height() - 1 - k : k;
      std::memmove(nav.GetRow(to.top + row) + to.left, nav.GetRow(from.top + row) + from.left, bytes);
    }
  }
}

ResultCode CBackdrop::RenderChildren(const Rect& rect) { return Composite(rect, this, window_image_); }

ResultCode CBackdrop::Refresh() {
  if (!ready_) return kResultSuccess;
  ApplyScrollsToImage();
  ResultCode result = kResultSuccess;
  for (int32_t i = 0; i < dirty_region_.GetCount() && result == kResultSuccess; ++i) {
    const Rect rect = dirty_region_.GetRect(i);
    result = PrePass(rect, window_image_, 255);
    if (result == kResultSuccess) result = RenderChildren(rect);
  }
  if (result != kResultSuccess) {
    ReportErrorCode(result);
  } else {
    vCArray<Rect> shown;
    ResultCode listed = dirty_region_.CopyRectsTo(shown);
    for (int32_t i = 0; i < scroll_list_.count && listed == kResultSuccess; ++i) {
      const ScrollEntry& entry = scroll_list_.data[i];
      const Rect to = Intersect(Offset(entry.rect, entry.offset), frame_);
      if (!to.IsEmpty()) listed = shown.Add(to);
    }
    if (listed == kResultSuccess) result = PresentImage(shown);
  }
  scroll_list_.Free();
  dirty_region_.Clear();
  ++refresh_count_;
  return result;
}

ResultCode CBackdrop::RenderDirtyRegion() {
  const int32_t count = dirty_region_.GetCount();
  for (int32_t i = 0; i < count; ++i) {
    const Rect rect = dirty_region_.GetRect(i);
    ResultCode result = PrePass(rect, window_image_, 255);
    if (result == kResultSuccess) result = RenderChildren(rect);
    if (result != kResultSuccess) {
      ReportErrorCode(result);
      return result;
    }
  }
  ++refresh_count_;
  return kResultSuccess;
}

ResultCode CBackdrop::PresentImage(const vCArray<Rect>&) { return kResultSuccess; }

void CBackdrop::ClearDirtyRegion() { dirty_region_.Clear(); }
void CBackdrop::SetReady() { ready_ = 1; }
int32_t CBackdrop::IsReady() const { return ready_; }
int32_t CBackdrop::GetRefreshCount() const { return refresh_count_; }

void CBackdrop::SetFocusChain(CWidget* child, CWidget* focus, int32_t notify) {
  if (!visible_ || !active_) return;
  focused_child_ = child;
  if (focus == focus_widget_) return;
  CWidget* const previous = focus_widget_;
  focus_widget_ = focus;
  if (vCAppServices* app = GetAppServices()) {
    app->SendAppMessage(kFocusLost, previous, 0, 0);
    if (notify) app->SendAppMessage(kFocusGained, focus, 0, 0);
  }
}

void CBackdrop::ForgetWidget(CWidget* widget) {
  if (focus_widget_ != nullptr && (focus_widget_ == widget || focus_widget_->IsDescendantOf(widget))) {
    focus_widget_ = nullptr;
  }
  if (hover_widget_ != nullptr && (hover_widget_ == widget || hover_widget_->IsDescendantOf(widget))) {
    hover_widget_ = nullptr;
  }
}

void CBackdrop::PushModal(CWidget* widget) {
  if (widget == nullptr) return;
  widget->SetModal(0);
  modal_stack.Add(widget);
}

void CBackdrop::PushModalKeepHeartbeat(CWidget* widget) {
  if (widget == nullptr) return;
  widget->SetModal(1);
  modal_stack.Add(widget);
}

int32_t CBackdrop::PopModal() {
  if (modal_stack.count == 0) return 0;
  modal_stack.RemoveAt(modal_stack.count - 1);
  if (modal_stack.count == 0) modal_stack.Free();
  return modal_stack.count;
}
