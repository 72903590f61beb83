// The widget's data, its tree and its plain setters.
#include "framework/ui/widget.h"

#include "framework/ui/backdrop.h"
#include "framework/ui/widget_effect.h"

CWidget::CWidget() = default;

CWidget::~CWidget() {
  if (GetDragCaptureWidget() == this) SetDragCaptureWidget(nullptr);
  if (GetGestureWidget() == this) SetGestureWidget(nullptr);
  if (CWidget* root = GetRootBackdrop(); root != nullptr && root != this) static_cast<CBackdrop*>(root)->ForgetWidget(this);
  NotifyAreaChanged(this, frame_);
  for (int32_t i = 0; i < children_.count; ++i) delete children_.data[i];
  children_.Free();
  DeleteAllEffects();
  DeleteUserObjects();
}

uint32_t CWidget::GetTypeTag() const { return WidgetTypeTag::kWidget; }

// ---- user objects and data ----

void CWidget::DeleteUserObjects() {
  for (vCCmdTarget*& slot : user_objects_) {
    vCCmdTarget* object = slot;
    slot = nullptr;
    if (object != nullptr) object->destroy(1);
  }
}

ResultCode CWidget::DeleteUserObject(int32_t index) {
  if (index < 0 || index >= kWidgetUserSlots) return kResultBadParameter;
  vCCmdTarget* object = user_objects_[index];
  if (object == nullptr) return kResultHandled;
  user_objects_[index] = nullptr;
  object->destroy(1);
  return kResultSuccess;
}

int32_t CWidget::SetUserData(int32_t index, int32_t low, int32_t high) {
  if (index < 0 || index >= kWidgetUserSlots) return 0;
  user_data_[index] = JoinParam(low, high);
  return 1;
}

int64_t CWidget::GetUserData(int32_t index) const {
  if (index < 0 || index >= kWidgetUserSlots) return 0;
  return user_data_[index];
}

void CWidget::SetUserObject(int32_t index, vCCmdTarget* object) {
  if (index < 0 || index >= kWidgetUserSlots) return;
  user_objects_[index] = object;
}

vCCmdTarget* CWidget::GetUserObject(int32_t index) const {
  if (index < 0 || index >= kWidgetUserSlots) return nullptr;
  return user_objects_[index];
}

// ---- flags ----

void CWidget::SetPropagateOpacity(int32_t flag, int32_t refresh) {
  propagate_opacity_ = flag;
  InvalidateFrame(refresh);
}
int32_t CWidget::GetPropagateOpacity() const { return propagate_opacity_; }

void CWidget::SetVisible(int32_t visible, int32_t refresh) {
  visible = visible != 0 ? 1 : 0;
  if (visible != visible_) {
    if (visible == 0) {
      // Notified and invalidated while still shown, so that the area is taken.
      NotifyAreaChanged(this, frame_);
      InvalidateExtent(0);
      visible_ = 0;
    } else {
      visible_ = 1;
      NotifyAreaChanged(this, frame_);
      InvalidateExtent(0);
    }
  }
  if (refresh) Refresh();
}

void CWidget::SetOpacity(uint32_t opacity, int32_t refresh) {
  if (opacity > 255) opacity = 255;
  if (opacity != opacity_) {
    opacity_ = opacity;
    if (visible_) {
      NotifyAreaChanged(this, frame_);
      InvalidateExtent(0);
    }
  }
  if (refresh) Refresh();
}

void CWidget::SetActive(int32_t active) { active_ = active; }
void CWidget::SetStayInParent(int32_t flag) { stay_in_parent_ = flag; }
void CWidget::SetHitOpacity(uint32_t value) { hit_opacity_ = value; }
void CWidget::SetOpaque(int32_t flag) { opaque_ = flag; }
void CWidget::SetBlitMove(int32_t flag) { blit_move_ = flag; }
void CWidget::SetFocusOnClick(int32_t flag) { focus_on_click_ = flag; }
int32_t CWidget::IsVisible() const { return visible_; }
int32_t CWidget::IsActive() const { return active_; }
uint32_t CWidget::GetOpacity() const { return opacity_; }
int32_t CWidget::GetWidth() const { return frame_.right - frame_.left; }
int32_t CWidget::GetHeight() const { return frame_.bottom - frame_.top; }
uint32_t CWidget::GetHitOpacity() const { return hit_opacity_; }
int32_t CWidget::IsOpaque() const { return opaque_; }
int32_t CWidget::IsBlitMove() const { return blit_move_; }
int32_t CWidget::IsFocusOnClick() const { return focus_on_click_; }
int32_t CWidget::IsStayInParent() const { return stay_in_parent_; }
WidgetLayoutSpec& CWidget::GetLayoutSpec() { return layout_; }

CWidget* CWidget::GetRootBackdrop() {
  CWidget* top = this;
  while (top->parent_ != nullptr) top = top->parent_;
  return top->GetTypeTag() == WidgetTypeTag::kBackdrop ? top : nullptr;
}

int32_t CWidget::HitTest(Point) { return hit_opacity_ != 0 ? 1 : 0; }
int32_t CWidget::HitTestGesture(Point point) { return HitTest(point); }

// ---- the tree ----

void CWidget::InvalidateChildArea(CWidget* child) {
  if (!child->visible_) return;
  if (child->IsContainer()) {
    child->InvalidateOwnExtent(0);
  } else {
    InvalidateRect(child->extent_, 0);  // the child's extent is in this widget's coordinates
  }
}

ResultCode CWidget::AddChild(CWidget* child, int32_t refresh) { return InsertChild(child, 0, refresh); }

ResultCode CWidget::InsertChild(CWidget* child, int32_t index, int32_t refresh) {
  if (child == nullptr) return kResultBadParameter;
  if (index < 0) index = 0;
  if (index > children_.count) index = children_.count;
  const ResultCode inserted = children_.InsertAt(index, child);
  if (inserted != kResultSuccess) return inserted;
  child->parent_ = this;
  const ResultCode laid_out = child->Layout(0);
  InvalidateChildArea(child);
  if (refresh) Refresh();
  return laid_out;
}

CWidget* CWidget::FindByName(const vCString& name) {
  if (name_ == name) return this;
  for (int32_t i = 0; i < children_.count; ++i) {
    if (CWidget* found = children_.data[i]->FindByName(name)) return found;
  }
  return nullptr;
}

CWidget* CWidget::FindById(int32_t id) {
  if (resource_id_ == id) return this;
  for (int32_t i = 0; i < children_.count; ++i) {
    if (CWidget* found = children_.data[i]->FindById(id)) return found;
  }
  return nullptr;
}

int32_t CWidget::IndexOfChild(const CWidget* child) const {
  for (int32_t i = 0; i < children_.count; ++i) {
    if (children_.data[i] == child) return i;
  }
  return -1;
}

int32_t CWidget::GetChildCount() const { return children_.count; }
CWidget* CWidget::GetChild(int32_t index) const { return children_.count > 0 ? children_.ElementAt(index) : nullptr; }

int32_t CWidget::CountWidgets() const {
  int32_t count = 1;
  for (int32_t i = 0; i < children_.count; ++i) count += children_.data[i]->CountWidgets();
  return count;
}

ResultCode CWidget::DeleteChildAt(int32_t index, int32_t refresh) {
  if (index < 0 || index >= children_.count) {
    if (refresh) Refresh();
    return kResultSuccess;
  }
  CWidget* child = children_.data[index];
  const Rect extent = child->extent_;
  const int32_t was_visible = child->visible_;
  if (focused_child_ == child) focused_child_ = nullptr;
  delete child;
  children_.RemoveAt(index);
  if (was_visible) {
    InvalidateRect(extent, refresh);
  } else if (refresh) {
    Refresh();
  }
  return kResultSuccess;
}

ResultCode CWidget::DeleteChild(CWidget* child, int32_t refresh) { return DeleteChildAt(IndexOfChild(child), refresh); }

ResultCode CWidget::DeleteChildByName(const vCString& name, int32_t refresh) {
  for (int32_t i = 0; i < children_.count; ++i) {
    if (children_.data[i]->name_ == name) return DeleteChildAt(i, refresh);
  }
  return DeleteChildAt(-1, refresh);
}

ResultCode CWidget::DeleteChildById(int32_t id, int32_t refresh) {
  for (int32_t i = 0; i < children_.count; ++i) {
    if (children_.data[i]->resource_id_ == id) return DeleteChildAt(i, refresh);
  }
  return DeleteChildAt(-1, refresh);
}

ResultCode CWidget::DeleteAllChildren(int32_t refresh) {
  for (int32_t i = children_.count - 1; i >= 0; --i) DeleteChildAt(i, 0);
  if (refresh) Refresh();
  return kResultSuccess;
}

ResultCode CWidget::DetachChildAt(int32_t index, int32_t refresh) {
  if (index < 0 || index >= children_.count) {
    if (refresh) Refresh();
    return kResultSuccess;
  }
  CWidget* child = children_.data[index];
  const Rect extent = child->extent_;
  const int32_t was_visible = child->visible_;
  if (focused_child_ == child) focused_child_ = nullptr;
  // The window's focus must not stay on a widget outside its tree.
  if (CWidget* root = GetRootBackdrop()) static_cast<CBackdrop*>(root)->ForgetWidget(child);
  children_.RemoveAt(index);
  if (was_visible) {
    InvalidateRect(extent, refresh);
  } else if (refresh) {
    Refresh();
  }
  return kResultSuccess;
}

ResultCode CWidget::DetachChild(CWidget* child, int32_t refresh) { return DetachChildAt(IndexOfChild(child), refresh); }

void CWidget::DeleteChildrenQuiet() {
  for (int32_t i = 0; i < children_.count; ++i) delete children_.data[i];
  children_.Free();
  focused_child_ = nullptr;
}

CWidget* CWidget::ChildAtPoint(Point point) {
  if (!visible_ || !active_) return nullptr;
  if (point.x < 0 || point.y < 0 || point.x >= GetWidth() || point.y >= GetHeight()) return nullptr;
  for (int32_t i = 0; i < children_.count; ++i) {
    CWidget* child = children_.data[i];
    Point local = point;
    child->PointFromParent(&local);
    if (CWidget* found = child->ChildAtPoint(local)) return found;
  }
  return HitTest(point) ? this : nullptr;
}

ResultCode CWidget::MakeFirstChild(int32_t refresh) {
  if (parent_ == nullptr) return kResultSuccess;
  const int32_t index = parent_->IndexOfChild(this);
  if (index > 0) {
    parent_->children_.RemoveAt(index);
    const ResultCode inserted = parent_->children_.InsertAt(0, this);
    if (inserted != kResultSuccess) {
      // Storage never shrinks on removal, so this cannot fail; keep the child listed regardless.
      parent_->children_.Add(this);
      return inserted;
    }
  }
  parent_->InvalidateChildArea(this);
  if (refresh) parent_->Refresh();
  return kResultSuccess;
}

ResultCode CWidget::MakeLastChild(int32_t refresh) {
  if (parent_ == nullptr) return kResultSuccess;
  const int32_t index = parent_->IndexOfChild(this);
  if (index >= 0 && index < parent_->children_.count - 1) {
    parent_->children_.RemoveAt(index);
    // The removal left room: the append cannot fail.
    parent_->children_.Add(this);
  }
  parent_->InvalidateChildArea(this);
  if (refresh) parent_->Refresh();
  return kResultSuccess;
}

ResultCode CWidget::MoveChildBefore(CWidget* child, CWidget* sibling, int32_t refresh) {
  const int32_t from = IndexOfChild(child);
  const int32_t to = IndexOfChild(sibling);
  if (from >= 0 && to >= 0 && child != sibling) {
    children_.RemoveAt(from);
    // Removing an entry before the sibling moves the sibling down by one.
    children_.InsertAt(from < to ? to - 1 : to, child);
    InvalidateChildArea(child);
  }
  if (refresh) Refresh();
  return kResultSuccess;
}

// ---- ancestry ----

int32_t CWidget::IsDescendantOf(const CWidget* widget) const {
  for (const CWidget* w = parent_; w != nullptr; w = w->parent_) {
    if (w == widget) return 1;
  }
  return 0;
}

int32_t CWidget::HasAncestorId(int32_t id) const { return FindAncestorById(id) != nullptr ? 1 : 0; }
int32_t CWidget::HasAncestorNamed(const vCString& name) const { return FindAncestorByName(name) != nullptr ? 1 : 0; }

CWidget* CWidget::FindAncestorById(int32_t id) const {
  for (CWidget* w = parent_; w != nullptr; w = w->parent_) {
    if (w->resource_id_ == id) return w;
  }
  return nullptr;
}

CWidget* CWidget::FindAncestorByName(const vCString& name) const {
  for (CWidget* w = parent_; w != nullptr; w = w->parent_) {
    if (w->name_ == name) return w;
  }
  return nullptr;
}

ResultCode CWidget::MoveToParent(CWidget* parent, int32_t refresh) {
  if (parent == nullptr) return kResultBadParameter;
  if (parent_ != nullptr) {
    const ResultCode detached = parent_->DetachChild(this, 0);
    if (detached != kResultSuccess) return detached;
  }
  parent_ = nullptr;
  return parent->AddChild(this, refresh);
}

ResultCode CWidget::DetachFromParent(int32_t refresh) {
  if (parent_ == nullptr) return kResultSuccess;
  const ResultCode detached = parent_->DetachChild(this, refresh);
  if (detached == kResultSuccess) parent_ = nullptr;
  return detached;
}

void CWidget::SetParent(CWidget* parent) { parent_ = parent; }
