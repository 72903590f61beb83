// Turning the layout rules into the frame, and walking the parent chain to
// convert between coordinate spaces.
#include <algorithm>

#include "framework/ui/widget.h"

namespace {

// Rounding of the 32-bit float to the nearest integer, halves to even. Layout
// values come from resource files: far-off ones are held where sums of a
// position and a size still fit in 32 bits.
int32_t Nearest(float value) {
  constexpr double kLimit = 1 << 28;
  const double v = static_cast<double>(value);
  if (!(v > -kLimit)) return v != v ? 0 : -static_cast<int32_t>(kLimit);
  return v < kLimit ? RoundToEven(v) : static_cast<int32_t>(kLimit);
}

int32_t AnyPlacementFlag(const WidgetLayoutSpec& s) {
  return s.x_relative | s.y_relative | s.x_from_right | s.y_from_bottom | s.width_relative | s.height_relative |
         s.width_inset | s.height_inset | s.x_anchors_right | s.y_anchors_bottom | s.x_centred | s.y_centred;
}

int32_t Extent(float value, int32_t parent, int32_t inset, int32_t relative) {
  if (inset) return parent - Nearest(value);
  if (relative) return Nearest(static_cast<float>(parent) * value);
  return Nearest(value);
}

int32_t Place(float value, int32_t parent, int32_t size, int32_t relative, int32_t from_far, int32_t anchors_far,
              int32_t centred) {
  if (centred) return Nearest(static_cast<float>(parent - size) * 0.5f);
  int32_t t = relative ? Nearest(static_cast<float>(parent) * value) : Nearest(value);
  if (from_far) t = parent - t;
  if (anchors_far) t -= size;
  return t;
}

// Only the near side is corrected: a frame wider than the parent keeps its far side outside.
int32_t StayShift(int32_t near, int32_t far, int32_t parent, int32_t centred) {
  if (centred) return 0;
  if (near < 0) return -near;
  if (far > parent) return parent - far;
  return 0;
}

Rect Offset(const Rect& r, int32_t dx, int32_t dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

ResultCode CWidget::Layout(int32_t refresh) {
  const WidgetLayoutSpec& s = layout_;
  int32_t pw = 0;
  int32_t ph = 0;
  if (parent_ != nullptr) {
    pw = parent_->GetWidth();
    ph = parent_->GetHeight();
  } else if (AnyPlacementFlag(s)) {
    // A root has nothing to be relative to: its frame stays as it is.
    return kResultSuccess;
  }

  const int32_t width = Extent(s.width_value, pw, s.width_inset, s.width_relative);
  const int32_t height = Extent(s.height_value, ph, s.height_inset, s.height_relative);
  const int32_t x = Place(s.x_value, pw, width, s.x_relative, s.x_from_right, s.x_anchors_right, s.x_centred);
  const int32_t y = Place(s.y_value, ph, height, s.y_relative, s.y_from_bottom, s.y_anchors_bottom, s.y_centred);
  Rect frame{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  if (parent_ != nullptr && stay_in_parent_) {
    frame = Offset(frame, StayShift(frame.left, frame.right, pw, s.x_centred),
                   StayShift(frame.top, frame.bottom, ph, s.y_centred));
  }

  if (frame != frame_) {
    const Rect old_frame = frame_;
    const Rect old_extent = extent_;
    const bool container = IsContainer() != 0;
    if (container && visible_) InvalidateOwnExtent(0);
    frame_ = frame;
    const bool resized = frame.Width() != old_frame.Width() || frame.Height() != old_frame.Height();
    if (!resized) {
      extent_ = Offset(extent_, frame.left - old_frame.left, frame.top - old_frame.top);
    } else {
      extent_ = frame;
      ResultCode result = OnSized();
      if (result != kResultSuccess) return result;
      result = UpdateEffects();
      if (result != kResultSuccess) return result;
      for (int32_t i = 0; i < children_.count; ++i) {
        result = children_.data[i]->Layout(0);
        if (result != kResultSuccess) return result;
      }
    }
    if (!(container && !visible_)) {
      if (container) InvalidateOwnExtent(0);
      if (visible_) {
        if (blit_move_ && !resized) {
          const ResultCode moved = MoveArea(old_frame, frame_);
          if (moved != kResultSuccess) return moved;
          // The effects' margins around the frames are not part of the moved pixels.
          CRegion margins;
          margins.AddRect(old_extent);
          margins.AddRect(extent_);
          margins.ExcludeRect(old_frame);
          margins.ExcludeRect(frame_);
          for (int32_t i = 0; i < margins.GetCount(); ++i) InvalidateParentRect(margins.GetRect(i), 0);
        } else if (!container) {
          if (!old_extent.IsEmpty()) InvalidateParentRect(old_extent, 0);
          if (!extent_.IsEmpty()) InvalidateParentRect(extent_, 0);
        }
        if (!old_frame.IsEmpty()) NotifyAreaChanged(this, old_frame);
        if (!frame_.IsEmpty()) NotifyAreaChanged(this, frame_);
      }
    }
    const ResultCode done = OnLayoutDone();
    if (done != kResultSuccess) return done;
  }
  if (refresh) Refresh();
  return kResultSuccess;
}

ResultCode CWidget::OnSized() { return kResultSuccess; }
ResultCode CWidget::OnLayoutDone() { return kResultSuccess; }

ResultCode CWidget::SetPosition(int32_t x, int32_t y, int32_t refresh) {
  layout_.x_value = static_cast<float>(x);
  layout_.y_value = static_cast<float>(y);
  layout_.x_relative = layout_.y_relative = 0;
  layout_.x_centred = layout_.y_centred = 0;
  return Layout(refresh);
}

ResultCode CWidget::SetPositionPoint(Point point, int32_t refresh) { return SetPosition(point.x, point.y, refresh); }

ResultCode CWidget::SetX(int32_t x, int32_t refresh) {
  layout_.x_value = static_cast<float>(x);
  layout_.x_relative = 0;
  layout_.x_centred = 0;
  return Layout(refresh);
}

ResultCode CWidget::SetY(int32_t y, int32_t refresh) {
  layout_.y_value = static_cast<float>(y);
  layout_.y_relative = 0;
  layout_.y_centred = 0;
  return Layout(refresh);
}

ResultCode CWidget::MoveBy(int32_t dx, int32_t dy, int32_t refresh) {
  layout_.x_value = static_cast<float>(frame_.left + dx);
  layout_.y_value = static_cast<float>(frame_.top + dy);
  layout_.x_relative = layout_.y_relative = 0;
  layout_.x_centred = layout_.y_centred = 0;
  return Layout(refresh);
}

ResultCode CWidget::MoveByPoint(Point delta, int32_t refresh) { return MoveBy(delta.x, delta.y, refresh); }

ResultCode CWidget::SetSize(int32_t width, int32_t height, int32_t refresh) {
  layout_.width_value = static_cast<float>(width);
  layout_.height_value = static_cast<float>(height);
  layout_.width_relative = layout_.height_relative = 0;
  layout_.width_inset = layout_.height_inset = 0;
  const ResultCode laid_out = Layout(0);
  if (laid_out != kResultSuccess) return laid_out;
  InvalidateExtent(0);
  if (refresh) Refresh();
  return kResultSuccess;
}

ResultCode CWidget::SetSizeForward(int32_t width, int32_t height, int32_t refresh) {
  return SetSize(width, height, refresh);
}

ResultCode CWidget::SetWidth(int32_t width, int32_t refresh) {
  layout_.width_value = static_cast<float>(width);
  layout_.width_relative = 0;
  layout_.width_inset = 0;
  const ResultCode laid_out = Layout(0);
  if (laid_out != kResultSuccess) return laid_out;
  InvalidateExtent(0);
  if (refresh) Refresh();
  return kResultSuccess;
}

ResultCode CWidget::SetHeight(int32_t height, int32_t refresh) {
  layout_.height_value = static_cast<float>(height);
  layout_.height_relative = 0;
  layout_.height_inset = 0;
  const ResultCode laid_out = Layout(0);
  if (laid_out != kResultSuccess) return laid_out;
  InvalidateExtent(0);
  if (refresh) Refresh();
  return kResultSuccess;
}

// ---- conversions ----

void CWidget::PointToParent(Point* point) const {
  point->x += frame_.left;
  point->y += frame_.top;
}

void CWidget::RectToParent(Rect* rect) const { *rect = Offset(*rect, frame_.left, frame_.top); }

void CWidget::PointFromParent(Point* point) const {
  point->x -= frame_.left;
  point->y -= frame_.top;
}

void CWidget::RectFromParent(Rect* rect) const { *rect = Offset(*rect, -frame_.left, -frame_.top); }

void CWidget::ScreenToLocal(Point* point) const {
  if (parent_ == nullptr) return;
  parent_->ScreenToLocal(point);
  PointFromParent(point);
}

void CWidget::ScreenRectToLocal(Rect* rect) const {
  if (parent_ == nullptr) return;
  parent_->ScreenRectToLocal(rect);
  RectFromParent(rect);
}

void CWidget::LocalToScreen(Point* point) const {
  if (parent_ == nullptr) return;
  PointToParent(point);
  parent_->LocalToScreen(point);
}

void CWidget::LocalRectToScreen(Rect* rect) const {
  if (parent_ == nullptr) return;
  RectToParent(rect);
  parent_->LocalRectToScreen(rect);
}

void CWidget::RootToLocal(Point* point) const {
  if (parent_ == nullptr) return;
  parent_->RootToLocal(point);
  PointFromParent(point);
}

void CWidget::RootRectToLocal(Rect* rect) const {
  if (parent_ == nullptr) return;
  parent_->RootRectToLocal(rect);
  RectFromParent(rect);
}

void CWidget::LocalToRoot(Point* point) const {
  if (parent_ == nullptr) return;
  PointToParent(point);
  parent_->LocalToRoot(point);
}

void CWidget::LocalRectToRoot(Rect* rect) const {
  if (parent_ == nullptr) return;
  RectToParent(rect);
  parent_->LocalRectToRoot(rect);
}
