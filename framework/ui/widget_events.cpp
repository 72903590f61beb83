// Handler installation, the dispatch of events down the tree, and focus.
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"

namespace {

CWidget* drag_capture_widget = nullptr;
CWidget* gesture_widget = nullptr;

bool Inside(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

template <typename F>
WidgetHandlerFunction Stored(F function) {
  return reinterpret_cast<WidgetHandlerFunction>(function);
}

}  // namespace

CWidget* GetDragCaptureWidget() { return drag_capture_widget; }
void SetDragCaptureWidget(CWidget* widget) { drag_capture_widget = widget; }
CWidget* GetGestureWidget() { return gesture_widget; }
void SetGestureWidget(CWidget* widget) { gesture_widget = widget; }

// ---- default handlers ----

int32_t CWidget::OnMessage(uint32_t, CWidget*, int32_t, int32_t) { return 0; }
int32_t CWidget::OnKeyDown(CWidget**, int32_t) { return 0; }
int32_t CWidget::OnKeyUp(CWidget**, int32_t) { return 0; }
int32_t CWidget::OnTimer(CWidget**, int32_t) { return 0; }
int32_t CWidget::OnHeartbeat() { return 0; }
int32_t CWidget::OnMouseMove(CWidget**, Point) { return 0; }
int32_t CWidget::OnLeftDown(CWidget**, Point) { return 0; }
int32_t CWidget::OnLeftUp(CWidget**, Point) { return 0; }
int32_t CWidget::OnMiddleDown(CWidget**, Point) { return 0; }
int32_t CWidget::OnMiddleUp(CWidget**, Point) { return 0; }
int32_t CWidget::OnWheel(CWidget**, int32_t, int32_t, Point) { return 0; }
int32_t CWidget::OnRightDown(CWidget**, Point) { return 0; }
int32_t CWidget::OnRightUp(CWidget**, Point) { return 0; }
int32_t CWidget::OnGesture(CWidget**, Point, const GestureRecord*, int32_t) { return 0; }

// ---- handlers ----

void CWidget::StoreHandler(int32_t kind, WidgetHandlerFunction function, void* context, uint32_t bits) {
  handlers_[kind].function = function;
  handlers_[kind].context = context;
  if (bits != 0) AddEventMask(bits, 0);
}

void CWidget::SetKeyDownHandler(KeyHandler f, void* c) { StoreHandler(kEventKeyDown, Stored(f), c, kMaskKeys); }
void CWidget::SetKeyUpHandler(KeyHandler f, void* c) { StoreHandler(kEventKeyUp, Stored(f), c, kMaskKeys); }
void CWidget::SetTimerHandler(TimerHandler f, void* c) { StoreHandler(kEventTimer, Stored(f), c, kMaskTimer); }
void CWidget::SetHeartbeatHandler(HeartbeatHandler f, void* c) {
  StoreHandler(kEventHeartbeat, Stored(f), c, kMaskHeartbeat);
}
void CWidget::SetMouseMoveHandler(PointHandler f, void* c) {
  StoreHandler(kEventMouseMove, Stored(f), c, kMaskMouseMove);
}
void CWidget::SetLeftDownHandler(PointHandler f, void* c) { StoreHandler(kEventLeftDown, Stored(f), c, kMaskLeft); }
void CWidget::SetLeftUpHandler(PointHandler f, void* c) { StoreHandler(kEventLeftUp, Stored(f), c, kMaskLeft); }
void CWidget::SetMiddleDownHandler(PointHandler f, void* c) {
  StoreHandler(kEventMiddleDown, Stored(f), c, kMaskMiddle);
}
void CWidget::SetMiddleUpHandler(PointHandler f, void* c) { StoreHandler(kEventMiddleUp, Stored(f), c, kMaskMiddle); }
void CWidget::SetRightDownHandler(PointHandler f, void* c) { StoreHandler(kEventRightDown, Stored(f), c, kMaskRight); }
void CWidget::SetRightUpHandler(PointHandler f, void* c) { StoreHandler(kEventRightUp, Stored(f), c, kMaskRight); }
void CWidget::SetMessageHandler(MessageHandler f, void* c) {
  StoreHandler(kEventMessage, Stored(f), c, kMaskMessage);
}
void CWidget::SetDrawHandler(DrawHandler f, void* c) { StoreHandler(kEventDraw, Stored(f), c, 0); }
void CWidget::SetWheelHandler(WheelHandler f, void* c) { StoreHandler(kEventWheel, Stored(f), c, kMaskWheel); }
void CWidget::SetGestureHandler(GestureHandler f, void* c) {
  StoreHandler(kEventGesture, Stored(f), c, kMaskGesture);
}
void CWidget::SetDragHandler(DragHandler f, void* c) { StoreHandler(kEventDrag, Stored(f), c, kMaskDrag); }

WidgetHandlerFunction CWidget::GetHandlerFunction(int32_t kind) const {
  return kind >= 0 && kind < kWidgetEventCount ? handlers_[kind].function : nullptr;
}

void* CWidget::GetHandlerContext(int32_t kind) const {
  return kind >= 0 && kind < kWidgetEventCount ? handlers_[kind].context : nullptr;
}

// One walk for every tree setter: a subtree whose top lacks the bit is left alone.
#define TINTORA_HANDLER_TREE(Name, Type, bit)                                  \
  void CWidget::Name##Tree(Type function, void* context, int32_t skip_self) { \
    if ((event_mask_ & (bit)) == 0) return;                                    \
    if (!skip_self) Name(function, context);                                   \
    for (int32_t i = 0; i < children_.count; ++i) {                            \
      children_.data[i]->Name##Tree(function, context, 0);                     \
    }                                                                          \
  }

TINTORA_HANDLER_TREE(SetKeyDownHandler, KeyHandler, kMaskKeys)
TINTORA_HANDLER_TREE(SetKeyUpHandler, KeyHandler, kMaskKeys)
TINTORA_HANDLER_TREE(SetTimerHandler, TimerHandler, kMaskTimer)
TINTORA_HANDLER_TREE(SetHeartbeatHandler, HeartbeatHandler, kMaskHeartbeat)
TINTORA_HANDLER_TREE(SetMouseMoveHandler, PointHandler, kMaskMouseMove)
TINTORA_HANDLER_TREE(SetLeftDownHandler, PointHandler, kMaskLeft)
TINTORA_HANDLER_TREE(SetLeftUpHandler, PointHandler, kMaskLeft)
TINTORA_HANDLER_TREE(SetMiddleDownHandler, PointHandler, kMaskMiddle)
TINTORA_HANDLER_TREE(SetMiddleUpHandler, PointHandler, kMaskMiddle)
TINTORA_HANDLER_TREE(SetRightDownHandler, PointHandler, kMaskRight)
TINTORA_HANDLER_TREE(SetRightUpHandler, PointHandler, kMaskRight)
TINTORA_HANDLER_TREE(SetMessageHandler, MessageHandler, kMaskMessage)
TINTORA_HANDLER_TREE(SetWheelHandler, WheelHandler, kMaskWheel)
TINTORA_HANDLER_TREE(SetGestureHandler, GestureHandler, kMaskGesture)

#undef TINTORA_HANDLER_TREE

void CWidget::AddEventMask(uint32_t bits, int32_t include_ancestors) {
  event_mask_ |= bits;
  if (include_ancestors) {
    for (CWidget* w = parent_; w != nullptr; w = w->parent_) w->event_mask_ |= bits;
  }
}

void CWidget::ClearEventMask(uint32_t bits) { event_mask_ &= ~bits; }
uint32_t CWidget::GetEventMask() const { return event_mask_; }

// ---- pointer events ----

int32_t CWidget::CallPointerHandler(int32_t kind, CWidget** out, Point point, int32_t horizontal, int32_t vertical) {
  void* context = handlers_[kind].context;
  if (kind == kEventWheel) {
    if (WheelHandler handler = HandlerOf<WheelHandler>(kind)) {
      return handler(context, this, out, point, horizontal, vertical);
    }
    return OnWheel(out, horizontal, vertical, point);
  }
  if (PointHandler handler = HandlerOf<PointHandler>(kind)) return handler(context, this, out, point);
  switch (kind) {
    case kEventMouseMove: return OnMouseMove(out, point);
    case kEventLeftDown: return OnLeftDown(out, point);
    case kEventLeftUp: return OnLeftUp(out, point);
    case kEventMiddleDown: return OnMiddleDown(out, point);
    case kEventMiddleUp: return OnMiddleUp(out, point);
    case kEventRightDown: return OnRightDown(out, point);
    case kEventRightUp: return OnRightUp(out, point);
    default: return 0;
  }
}

namespace {

// Children take pointer events through their own dispatch of each kind, so a
// widget that maps points for its content (a transform view) sees them too.
int32_t DispatchPointerToChild(CWidget* child, int32_t kind, CWidget** out, Point point, int32_t horizontal,
                               int32_t vertical) {
  switch (kind) {
    case kEventMouseMove:
      return child->DispatchMouseMove(out, point);
    case kEventLeftDown:
      return child->DispatchLeftDown(out, point);
    case kEventLeftUp:
      return child->DispatchLeftUp(out, point);
    case kEventMiddleDown:
      return child->DispatchMiddleDown(out, point);
    case kEventMiddleUp:
      return child->DispatchMiddleUp(out, point);
    case kEventRightDown:
      return child->DispatchRightDown(out, point);
    case kEventRightUp:
      return child->DispatchRightUp(out, point);
    case kEventWheel:
      return child->DispatchWheel(out, horizontal, vertical, point);
    default:
      return 0;
  }
}

}  // namespace

int32_t CWidget::DispatchPointer(int32_t kind, uint32_t bit, CWidget** out, Point point, int32_t horizontal,
                                 int32_t vertical) {
  if (!visible_ || !active_ || (event_mask_ & bit) == 0) return 0;
  // The top of the modal stack still follows moves and left releases outside it.
  const bool modal_follows = (kind == kEventMouseMove || kind == kEventLeftUp) && TopModalWidget() == this;
  if (!Inside(frame_, point) && !modal_follows) return 0;
  Point local = point;
  PointFromParent(&local);
  for (int32_t i = 0; i < children_.count; ++i) {
    const int32_t handled = DispatchPointerToChild(children_.data[i], kind, out, local, horizontal, vertical);
    if (handled != 0) return handled;
    if (*out != nullptr) return 0;
  }
  if (!HitTest(local) && !modal_follows) return 0;
  const bool press = kind == kEventLeftDown;
  const bool focused = press && focus_on_click_;
  if (focused) SetFocus(1);
  int32_t handled;
  if (press && handlers_[kEventDrag].function != nullptr) {
    SetDragCaptureWidget(this);
    handled = HandlerOf<DragHandler>(kEventDrag)(handlers_[kEventDrag].context, this, out, local, 0);
  } else {
    handled = CallPointerHandler(kind, out, local, horizontal, vertical);
  }
  if (handled != 0) return handled;
  if (focused && *out == nullptr) *out = this;
  return 0;
}

int32_t CWidget::DispatchMouseMove(CWidget** out, Point point) {
  return DispatchPointer(kEventMouseMove, kMaskMouseMove, out, point, 0, 0);
}
int32_t CWidget::DispatchLeftDown(CWidget** out, Point point) {
  return DispatchPointer(kEventLeftDown, kMaskLeft, out, point, 0, 0);
}
int32_t CWidget::DispatchLeftUp(CWidget** out, Point point) {
  return DispatchPointer(kEventLeftUp, kMaskLeft, out, point, 0, 0);
}
int32_t CWidget::DispatchMiddleDown(CWidget** out, Point point) {
  return DispatchPointer(kEventMiddleDown, kMaskMiddle, out, point, 0, 0);
}
int32_t CWidget::DispatchMiddleUp(CWidget** out, Point point) {
  return DispatchPointer(kEventMiddleUp, kMaskMiddle, out, point, 0, 0);
}
int32_t CWidget::DispatchRightDown(CWidget** out, Point point) {
  return DispatchPointer(kEventRightDown, kMaskRight, out, point, 0, 0);
}
int32_t CWidget::DispatchRightUp(CWidget** out, Point point) {
  return DispatchPointer(kEventRightUp, kMaskRight, out, point, 0, 0);
}
int32_t CWidget::DispatchWheel(CWidget** out, int32_t horizontal, int32_t vertical, Point point) {
  return DispatchPointer(kEventWheel, kMaskWheel, out, point, horizontal, vertical);
}

// ---- keys, timers, heartbeat, messages ----

int32_t CWidget::DispatchKeyDown(CWidget** out, int32_t key) {
  if (!visible_ || !active_ || (event_mask_ & kMaskKeys) == 0) return 0;
  // The focused widget names itself at the end of the chain.
  if (focused_child_ != nullptr && focused_child_ != this) {
    const int32_t handled = focused_child_->DispatchKeyDown(out, key);
    if (handled != 0) return handled;
    if (*out != nullptr) return 0;
  }
  if (KeyHandler handler = HandlerOf<KeyHandler>(kEventKeyDown)) {
    return handler(handlers_[kEventKeyDown].context, this, out, key);
  }
  return OnKeyDown(out, key);
}

int32_t CWidget::DispatchKeyUp(CWidget** out, int32_t key) {
  if (!visible_ || !active_ || (event_mask_ & kMaskKeys) == 0) return 0;
  // The focused widget names itself at the end of the chain.
  if (focused_child_ != nullptr && focused_child_ != this) {
    const int32_t handled = focused_child_->DispatchKeyUp(out, key);
    if (handled != 0) return handled;
    if (*out != nullptr) return 0;
  }
  if (KeyHandler handler = HandlerOf<KeyHandler>(kEventKeyUp)) {
    return handler(handlers_[kEventKeyUp].context, this, out, key);
  }
  return OnKeyUp(out, key);
}

int32_t CWidget::DispatchTimer(CWidget** out, int32_t value) {
  if (!visible_ || !active_ || (event_mask_ & kMaskTimer) == 0) return 0;
  for (int32_t i = 0; i < children_.count; ++i) {
    const int32_t handled = children_.data[i]->DispatchTimer(out, value);
    if (handled != 0) return handled;
    if (*out != nullptr) return 0;
  }
  if (TimerHandler handler = HandlerOf<TimerHandler>(kEventTimer)) {
    return handler(handlers_[kEventTimer].context, this, out, value);
  }
  return OnTimer(out, value);
}

int32_t CWidget::DispatchHeartbeat() {
  if (!visible_ || !active_ || (event_mask_ & kMaskHeartbeat) == 0) return 0;
  // A heartbeat may close the main window; once it is gone the walk stops.
  const bool had_main_window = GetMainWindow() != nullptr;
  for (int32_t i = children_.count - 1; i >= 0; --i) {
    if (i >= children_.count) continue;  // a handler may have removed children
    const int32_t handled = children_.data[i]->DispatchHeartbeat();
    if (handled != 0) return handled;
    if (had_main_window && GetMainWindow() == nullptr) return 0;
  }
  if (HeartbeatHandler handler = HandlerOf<HeartbeatHandler>(kEventHeartbeat)) {
    return handler(handlers_[kEventHeartbeat].context, this);
  }
  return OnHeartbeat();
}

int32_t CWidget::DispatchMessage(uint32_t message, CWidget* source, int32_t low, int32_t high) {
  if (!visible_ || !active_ || (event_mask_ & kMaskMessage) == 0) return 0;
  int32_t handled;
  if (MessageHandler handler = HandlerOf<MessageHandler>(kEventMessage)) {
    handled = handler(handlers_[kEventMessage].context, this, message, source, low, high);
  } else {
    handled = OnMessage(message, source, low, high);
  }
  if (handled != 0) return handled;
  for (int32_t i = 0; i < children_.count; ++i) {
    handled = children_.data[i]->DispatchMessage(message, source, low, high);
    if (handled != 0) return handled;
  }
  return 0;
}

// ---- gestures and hit search ----

int32_t CWidget::DispatchGesture(CWidget** out, Point point, const GestureRecord* gesture, int32_t phase) {
  if (!visible_ || !active_) return 0;
  CWidget* const claimed = GetGestureWidget();
  SetGestureWidget(phase != 0 ? claimed : nullptr);
  Point local = point;
  PointFromParent(&local);
  auto handle = [&](int32_t at_phase) {
    if (GestureHandler handler = HandlerOf<GestureHandler>(kEventGesture)) {
      return handler(handlers_[kEventGesture].context, this, out, local, gesture, at_phase);
    }
    return OnGesture(out, local, gesture, at_phase);
  };
  if (phase == 0) {
    if ((event_mask_ & kMaskGesture) == 0 || !Inside(frame_, point)) return 0;
    for (int32_t i = 0; i < children_.count; ++i) {
      const int32_t handled = children_.data[i]->DispatchGesture(out, local, gesture, 0);
      if (handled != 0) return handled;
      SetGestureWidget(*out);
      if (*out != nullptr) return 0;
    }
    if (!HitTestGesture(local)) return 0;
    const int32_t handled = handle(0);
    if (handled != 0) return handled;
    SetGestureWidget(*out);
    return 0;
  }
  if (claimed == nullptr) return 0;
  for (int32_t i = 0; i < children_.count; ++i) {
    const int32_t handled = children_.data[i]->DispatchGesture(out, local, gesture, phase);
    if (handled != 0) return handled;
    if (*out != nullptr) return 0;
  }
  return this == claimed ? handle(phase) : 0;
}

void CWidget::FindDeepestAt(CWidget** out, Point point) {
  if (!visible_ || !active_ || !Inside(frame_, point)) return;
  Point local = point;
  PointFromParent(&local);
  for (int32_t i = 0; i < children_.count && *out == nullptr; ++i) children_.data[i]->FindDeepestAt(out, local);
  if (*out == nullptr && HitTest(local)) *out = this;
}

// ---- focus ----

void CWidget::SetFocus(int32_t notify) {
  if (visible_ && active_) SetFocusChain(this, this, notify);
}

void CWidget::SetFocusForward(int32_t notify) { SetFocus(notify); }

void CWidget::SetFocusChain(CWidget* child, CWidget* focus, int32_t notify) {
  if (!visible_ || !active_) return;
  focused_child_ = child;
  if (parent_ != nullptr) parent_->SetFocusChain(this, focus, notify);
}

CWidget* CWidget::GetFocusedChild() const { return focused_child_; }

int32_t CWidget::IsInFocusChain() const {
  const CWidget* w = this;
  while (w->parent_ != nullptr) {
    if (w->parent_->focused_child_ != w) return 0;
    w = w->parent_;
  }
  return 1;
}
