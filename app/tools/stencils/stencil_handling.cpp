// Stencils handled on the canvas: the left-button drag (a ruler's ends turn
// and lengthen it; the space bar, Alt and Ctrl, or the rotate and zoom
// tools, move, turn and scale it), the move tool's press (the transform
// pane and its overlay's session), the right-button drag (moves, turns with
// Alt, scales with Ctrl, deletes with Ctrl+Shift; a click opens the
// stencil's menu), the touch gestures and a new stencil following the
// pointer out of the stencil pane. Each drag runs its own loop on the
// main thread, pumping the application's messages between steps, with the
// stencil holding the pointer.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_services.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "app/tools/stencils/stencil_manager.h"
#include "framework/core/text_list.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/frisket_shadow.h"
#include "framework/ui/gesture_record.h"
#include "platform/events.h"
#include "platform/input_state.h"

using namespace stencil_msg;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr uint32_t kKeySpace = 0x20;
constexpr uint32_t kCurrentToolQuery = 0xFF00003Bu;
constexpr int32_t kMoveTool = 4910;
constexpr int32_t kRotateTool = 4911;
constexpr int32_t kZoomTool = 4912;
constexpr uint32_t kRemoveSpecificStencil = 0xB2DFA1E6u;
// The right button's dead zone round the press, in view pixels.
constexpr int32_t kDeadZone = 4;

// A ruler has neither an inverted face nor a bitmap for the library.
constexpr uint32_t kRulerDisabledItems[2] = {kStencilInvertItem, kStencilAddToLibraryItem};

CStencilUIServices* g_stencilUIServices = nullptr;

bool KeyDown(uint32_t key) { return plat::IsAsyncKeyDown(key); }
bool AltDown() { return KeyDown(plat::kVirtualKeyMenu); }
bool CtrlDown() { return KeyDown(plat::kVirtualKeyControl); }
bool ShiftDown() { return KeyDown(plat::kVirtualKeyShift); }
bool SpaceDown() { return KeyDown(kKeySpace); }
bool SecondaryDown() {
  return KeyDown(plat::AreMouseButtonsSwapped() ? plat::kVirtualKeyLeftButton : plat::kVirtualKeyRightButton);
}

Vec2 Turn(Vec2 p, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return Vec2{static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c)};
}
Vec2 Minus(Vec2 a, Vec2 b) { return Vec2{a.x - b.x, a.y - b.y}; }
Vec2 Plus(Vec2 a, Vec2 b) { return Vec2{a.x + b.x, a.y + b.y}; }
float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

int64_t Address(const void* p) { return ParamFromPointer(p); }

int32_t CurrentTool(vCCmdTarget* asker) {
  int32_t tool = 0;
  (void)asker->SendToBackbone(kCurrentToolQuery, asker, ParamLow(Address(&tool)), ParamHigh(Address(&tool)));
  return tool;
}

// The start values of a drag or a gesture and whether it changed the
// stencil yet.
struct StencilDrag {
  CTN3FrisketManager* manager = nullptr;
  CFrisketWidget* widget = nullptr;
  float zoom = 1.0f;
  float viewTurn = 0.0f;
  Vec2 position;
  Rect canvasBounds;
  Rect viewRect;
  float scale = 1.0f;
  float rotation = 0.0f;
  float aspect = 1.0f;
  Vec2 anchor;
  Vec2 pinPoint;  // view
  double startAngle = 0.0;
  int32_t changed = 0;
  // A new stencil's first place is part of its addition: no undo step.
  int32_t recordsUndo = 1;
};

// The gesture's start values live across its calls; one gesture at a time.
StencilDrag g_gesture;

Vec2 HalfCanvas(const CFrisketWidget* w) {
  return w->canvas != nullptr
             ? Vec2{static_cast<float>(w->canvas->width) / 2.0f, static_cast<float>(w->canvas->height) / 2.0f}
             : Vec2{};
}

void Begin(StencilDrag* d, CTN3FrisketManager* manager, CFrisketWidget* w, Vec2 cursor) {
  d->manager = manager;
  d->widget = w;
  d->zoom = w->ViewZoom();
  d->viewTurn = w->ViewRotation();
  d->position = w->Loc;
  d->canvasBounds = w->GetCanvasBounds();
  d->viewRect = w->GetFrame();
  d->scale = w->Scale;
  d->rotation = w->Rot;
  d->aspect = w->Aspect;
  d->anchor = cursor;
  d->pinPoint = manager->CanvasToView(Plus(Plus(w->Pin, w->Loc), HalfCanvas(w)));
  d->startAngle = std::atan2(cursor.y - d->pinPoint.y, cursor.x - d->pinPoint.x);
  d->changed = 0;
}

void FirstChange(StencilDrag* d) {
  if (d->changed != 0) return;
  d->changed = 1;
  if (d->recordsUndo == 0) return;
  const int64_t w = Address(d->widget);
  (void)d->manager->SendToBackboneFlagged(kRecordState, d->manager, ParamLow(w), ParamHigh(w));
}

void Lift(CFrisketWidget* w) {
  if (CWidgetEffectFrisketShadow* shadow = w->GetShadow()) (void)shadow->SetLifted(1);
  w->fastPreview = 1;
}

void Drop(CFrisketWidget* w) {
  if (CWidgetEffectFrisketShadow* shadow = w->GetShadow()) (void)shadow->SetLifted(0);
  w->fastPreview = 0;
  if (w->lastRenderFast != 0) {
    w->dirty = 1;
    (void)w->UpdateOutline(1);
  } else {
    w->InvalidateExtent(0);
  }
}

void RenderFast(CFrisketWidget* w) {
  w->dirty = 1;
  (void)w->UpdateOutline(1);
}

// Shift keeps the turn to whole 15-degree steps.
void RotateStep(StencilDrag* d, Vec2 cursor) {
  const double angle = std::atan2(cursor.y - d->pinPoint.y, cursor.x - d->pinPoint.x);
  float r = d->rotation + static_cast<float>((angle - d->startAngle) / kTwoPi);
  if (ShiftDown()) r = static_cast<float>(std::nearbyint(static_cast<double>(r) * 24.0) / 24.0);
  if (r != d->rotation) FirstChange(d);
  (void)d->widget->SetRotation(r, 1, 0);
}

// 100 view pixels to the right add 0.1 to the scale.
void ScaleStep(StencilDrag* d, Vec2 cursor) {
  const float s = d->scale + (cursor.x - d->anchor.x) * 0.001f;
  if (s != d->scale) FirstChange(d);
  (void)d->widget->SetScale(s, 1, 0);
}

void AspectStep(StencilDrag* d, Vec2 cursor) {
  const float a = d->aspect + (cursor.x - d->anchor.x) * 0.005f;
  if (a != d->aspect) FirstChange(d);
  (void)d->widget->SetAspect(a, 0);
}

// The pointer's way on the view, as canvas pixels, snapped as strokes are;
// Shift keeps the larger of its two parts only.
void MoveStep(StencilDrag* d, Vec2 cursor) {
  CFrisketWidget* w = d->widget;
  const Vec2 way{(cursor.x - d->anchor.x) / d->zoom, (cursor.y - d->anchor.y) / d->zoom};
  const Vec2 turned = Turn(way, -kTwoPi * d->viewTurn);
  Vec2 at = Plus(d->position, turned);
  if (CCanvasDocumentServices* services = GetCanvasDocumentServices(); services != nullptr && w->canvas != nullptr) {
    Vec2 point = Plus(at, HalfCanvas(w));
    services->ResetSnapState(w->canvas);
    services->SnapPoint(w->canvas, &point);
    services->ResetSnapState(w->canvas);
    at = Minus(point, HalfCanvas(w));
  }
  if (ShiftDown()) {
    const Vec2 moved = Minus(at, d->position);
    if (std::fabs(moved.x) > std::fabs(moved.y))
      at.y = d->position.y;
    else
      at.x = d->position.x;
  }
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
  at = Vec2{std::clamp(at.x, -kStencilMaxPosition, kStencilMaxPosition),
            std::clamp(at.y, -kStencilMaxPosition, kStencilMaxPosition)};
  if (at.x != d->position.x || at.y != d->position.y) FirstChange(d);
  w->Loc = at;
}

// A ruler's end follows the pointer along the ruler's long axis while the
// other end stays where it is.
struct LengthGrab {
  int32_t started = 0;
  float offset = 0.0f;
};

// The view points of a ruler's two ends: the grabbed one (1 the end in the
// direction of its turn, 0 the other) and the opposite one.
void RulerEnds(const StencilDrag& d, int32_t end, Vec2* axis, Vec2* grabbed, Vec2* opposite) {
  const CFrisketWidget* w = d.widget;
  const double angle = (static_cast<double>(w->Rot) + d.viewTurn) * kTwoPi;
  *axis = Vec2{static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
  const float side = end > 0 ? 1.0f : -1.0f;
  const float half = w->Len * w->Scale * d.zoom / 2.0f;
  const Vec2 centre = w->ViewPointOf(w->Loc);
  *grabbed = Vec2{centre.x + axis->x * side * half, centre.y + axis->y * side * half};
  *opposite = Vec2{centre.x - axis->x * side * half, centre.y - axis->y * side * half};
}

// How far from the end the press took hold of it: the end then keeps that
// distance from the pointer.
void GrabEnd(const StencilDrag& d, int32_t end, LengthGrab* grab) {
  Vec2 axis, grabbed, opposite;
  RulerEnds(d, end, &axis, &grabbed, &opposite);
  grab->offset = Distance(opposite, d.anchor) - Distance(opposite, grabbed);
  grab->started = 1;
}

void LengthStep(StencilDrag* d, int32_t end, LengthGrab* grab, Vec2 cursor) {
  CFrisketWidget* w = d->widget;
  if (grab->started == 0) GrabEnd(*d, end, grab);
  Vec2 axis, grabbed, opposite;
  RulerEnds(*d, end, &axis, &grabbed, &opposite);
  const float side = end > 0 ? 1.0f : -1.0f;
  const float factor = d->zoom * w->Scale;
  if (!(factor > 0.0f)) return;
  float length = (Distance(opposite, cursor) - grab->offset) / factor;
  length = std::clamp(std::isfinite(length) ? length : w->Len, kStencilMinLength, kStencilMaxLength);
  if (length == w->Len) return;
  FirstChange(d);
  // The centre moves half the change along the axis (canvas pixels); the
  // pin stays on its point of the canvas.
  const double canvasAngle = static_cast<double>(w->Rot) * kTwoPi;
  const float shift = (length - w->Len) * w->Scale / 2.0f * side;
  const Vec2 by{static_cast<float>(std::cos(canvasAngle)) * shift, static_cast<float>(std::sin(canvasAngle)) * shift};
  w->Len = length;
  w->dirty = 1;
  w->Loc = Plus(w->Loc, by);
  w->Pin = Minus(w->Pin, by);
}

// The masks over the stencil's old and new area and the script's line.
ResultCode Finish(StencilDrag* d, int32_t writeEvent) {
  CFrisketWidget* w = d->widget;
  ResultCode code = kResultSuccess;
  if (d->changed != 0) code = d->manager->MergeBufferLayer();
  if (code == kResultSuccess && (w->Mode == kStencilMask || w->Mode == kStencilMaskAndEdge))
    code = d->manager->UpdatePaintMask(d->canvasBounds, w->GetCanvasBounds());
  if (code == kResultSuccess && (w->Mode == kStencilMaskAndEdge || w->Mode == kStencilEdge))
    code = d->manager->UpdateEdgeMask(d->viewRect, w->GetFrame());
  if (code == kResultSuccess && writeEvent != 0) code = w->RecordTransform();
  return code;
}

CBackdrop* RootOf(CFrisketWidget* w) { return static_cast<CBackdrop*>(w->GetRootBackdrop()); }

}  // namespace

CStencilUIServices* GetStencilUIServices() { return g_stencilUIServices; }
void SetStencilUIServices(CStencilUIServices* services) { g_stencilUIServices = services; }

// ---- the handlers ----

namespace {

// A widget handed to a handler is one of the manager's own.
CFrisketWidget* OwnStencil(CTN3FrisketManager* manager, CWidget* widget) {
  for (int32_t i = 0; i < manager->GetStencils().count; ++i)
    if (manager->GetStencils().data[i] == widget) return manager->GetStencils().data[i];
  return nullptr;
}

// The pointer in the coordinates of the stencils' host (the view's).
Vec2 CursorOnHost(CTN3FrisketManager* manager, CAppBase* app) {
  Point at = app->GetCursorPosition();
  if (CWidget* host = manager->GetHostWidget()) host->ScreenToLocal(&at);
  return Vec2{static_cast<float>(at.x), static_cast<float>(at.y)};
}

// Where the button came up, on the host; the pointer now when that is not
// known.
Vec2 ReleaseOnHost(CTN3FrisketManager* manager, CAppBase* app, uint32_t button) {
  Point at{};
  if (!plat::LastButtonReleasePoint(button, &at.x, &at.y)) return CursorOnHost(manager, app);
  if (CWidget* host = manager->GetHostWidget()) host->ScreenToLocal(&at);
  return Vec2{static_cast<float>(at.x), static_cast<float>(at.y)};
}

// The press's point (the stencil's coordinates) on the host. A drag starts
// there, not where the pointer is once the press is handled: on a busy
// machine the pointer may be well on its way by then.
Vec2 PressOnHost(const CFrisketWidget* w, Point point) {
  const Rect frame = w->GetFrame();
  return Vec2{static_cast<float>(frame.left + point.x), static_cast<float>(frame.top + point.y)};
}

// The left button's drag of the stencil: a step to the pointer each round of
// messages, the last to where the button came up. False when the stencil
// went with its document meanwhile (the root's modal is then given up).
template <typename Step>
bool FollowLeftButton(CTN3FrisketManager* manager, CFrisketWidget* w, CAppBase* app, CBackdrop* root, Step step) {
  while (app->IsPrimaryButtonDown() != 0) {
    (void)app->YieldToMessages(1);
    if (OwnStencil(manager, w) == nullptr) {
      if (root != nullptr) (void)root->PopModal();
      return false;
    }
    w->ShowPin();
    step(CursorOnHost(manager, app));
  }
  // The pointer may have moved on between the last look and the release:
  // the stencil ends where the button came up.
  step(ReleaseOnHost(manager, app, plat::kVirtualKeyLeftButton));
  return true;
}

}  // namespace

int32_t CTN3FrisketManager::OnStencilLeftDown(void* context, CWidget* widget, CWidget** out, Point point) {
  auto* manager = static_cast<CTN3FrisketManager*>(context);
  CFrisketWidget* w = manager != nullptr ? OwnStencil(manager, widget) : nullptr;
  if (w == nullptr) return 0;
  const int32_t tool = CurrentTool(manager);
  const bool onEnd = w->kind == kStencilRuler && w->HitRulerEnd(point) >= 0;
  if (!onEnd && !AltDown() && !CtrlDown() && !SpaceDown()) {
    // The rotate and zoom tools keep their own work on the view; the move
    // tool opens the transform pane for the stencil, whose overlay takes
    // the press on as a move.
    if (tool != kMoveTool) return 0;
    if (out != nullptr) *out = w;
    const int32_t index = manager->IndexOfStencil(w);
    (void)manager->OpenTransformPane(index >= 0 ? index : 0);
    return 1;
  }
  int32_t taken = 0;
  (void)manager->DragStencil(w, out, point, &taken);
  return taken;
}

ResultCode CTN3FrisketManager::DragStencil(CFrisketWidget* w, CWidget** out, Point point, int32_t* taken) {
  if (taken != nullptr) *taken = 0;
  CAppBase* app = GetApp();
  if (w == nullptr || app == nullptr || OwnStencil(this, w) == nullptr) return kResultSuccess;
  const int32_t tool = CurrentTool(this);
  const int32_t end = w->kind == kStencilRuler ? w->HitRulerEnd(point) : -1;
  if (!AltDown() && !CtrlDown() && !SpaceDown() && tool != kMoveTool && tool != kRotateTool && tool != kZoomTool &&
      end < 0)
    return kResultSuccess;
  if (taken != nullptr) *taken = 1;
  if (out != nullptr) *out = w;
  CBackdrop* root = RootOf(w);
  if (root != nullptr) root->PushModal(w);
  StencilDrag d;
  Begin(&d, this, w, PressOnHost(w, point));
  w->FadeIn(0);
  Lift(w);
  LengthGrab grab;
  if (end >= 0) GrabEnd(d, end, &grab);
  const auto step = [&](Vec2 cursor) {
    if (end >= 0) {
      if (!AltDown()) RotateStep(&d, cursor);
      if (!CtrlDown()) LengthStep(&d, end, &grab, cursor);
    } else if (SpaceDown() || tool == kMoveTool) {
      MoveStep(&d, cursor);
    } else if (AltDown() || tool == kRotateTool) {
      RotateStep(&d, cursor);
    } else if (CtrlDown() || tool == kZoomTool) {
      if (ShiftDown())
        AspectStep(&d, cursor);
      else
        ScaleStep(&d, cursor);
    }
    RenderFast(w);
  };
  if (!FollowLeftButton(this, w, app, root, step)) return kResultSuccess;
  ResultCode code = kResultSuccess;
  if (d.changed != 0) code = MergeBufferLayer();
  Drop(w);
  if (root != nullptr) (void)root->PopModal();
  const ResultCode finished = Finish(&d, 1);
  return code != kResultSuccess ? code : finished;
}

ResultCode CTN3FrisketManager::DragStencilContainer(CFrisketWidget* w, Point start) {
  CAppBase* app = GetApp();
  if (w == nullptr || app == nullptr || OwnStencil(this, w) == nullptr) return kResultSuccess;
  CBackdrop* root = RootOf(w);
  if (root != nullptr) root->PushModal(w);
  StencilDrag d;
  Begin(&d, this, w, PressOnHost(w, start));
  d.recordsUndo = 0;
  w->FadeIn(0);
  Lift(w);
  const auto step = [&](Vec2 cursor) {
    MoveStep(&d, cursor);
    RenderFast(w);
  };
  if (!FollowLeftButton(this, w, app, root, step)) return kResultSuccess;
  Drop(w);
  if (root != nullptr) (void)root->PopModal();
  return Finish(&d, 1);
}

int32_t CTN3FrisketManager::OnStencilRightDown(void* context, CWidget* widget, CWidget** out, Point point) {
  auto* manager = static_cast<CTN3FrisketManager*>(context);
  CFrisketWidget* w = manager != nullptr ? OwnStencil(manager, widget) : nullptr;
  if (w == nullptr || manager->GetCurrentCanvas() == nullptr) return 0;
  CAppBase* app = GetApp();
  if (app == nullptr || app->IsBusy() != 0) return 0;
  (void)manager->RightDragStencil(w, out, point);
  return 1;
}

ResultCode CTN3FrisketManager::RightDragStencil(CFrisketWidget* w, CWidget** out, Point point) {
  CAppBase* app = GetApp();
  if (w == nullptr || app == nullptr) return kResultSuccess;
  if (out != nullptr) *out = w;
  CBackdrop* root = RootOf(w);
  if (root != nullptr) root->PushModal(w);
  StencilDrag d;
  const Vec2 press = PressOnHost(w, point);
  Begin(&d, this, w, press);
  w->FadeIn(0);
  Lift(w);
  bool began = false;
  bool hidden = false;
  const auto showCursor = [&]() {
    if (hidden) (void)app->ShowSystemCursor();
    hidden = false;
  };
  const auto step = [&](Vec2 cursor) {
    if (AltDown())
      RotateStep(&d, cursor);
    else if (CtrlDown())
      ScaleStep(&d, cursor);
    else
      MoveStep(&d, cursor);
    RenderFast(w);
  };
  while (SecondaryDown()) {
    (void)app->YieldToMessages(1);
    if (OwnStencil(this, w) == nullptr) {
      if (root != nullptr) (void)root->PopModal();
      showCursor();
      return kResultSuccess;
    }
    const Vec2 cursor = CursorOnHost(this, app);
    w->ShowPin();
    if (!began) {
      if (std::fabs(cursor.x - press.x) <= kDeadZone && std::fabs(cursor.y - press.y) <= kDeadZone) continue;
      // The stencil then catches up with the pointer and stays under it
      // (the press stays the anchor); the undo step is taken once, before
      // the first change.
      began = true;
      FirstChange(&d);
      (void)app->HideSystemCursor();
      hidden = true;
    }
    if (CtrlDown() && ShiftDown() && !AltDown()) {
      if (root != nullptr) (void)root->PopModal();
      showCursor();
      if (CStencilUIServices* services = GetStencilUIServices())
        (void)services->ExecuteCommand(kRemoveSpecificStencil, Address(w), w);
      return kResultSuccess;
    }
    step(cursor);
  }
  if (began) {
    step(ReleaseOnHost(this, app, plat::AreMouseButtonsSwapped() ? plat::kVirtualKeyLeftButton
                                                                 : plat::kVirtualKeyRightButton));
    (void)MergeBufferLayer();
  }
  if (root != nullptr) (void)root->PopModal();
  Drop(w);
  showCursor();
  if (began) return Finish(&d, 1);
  return ShowStencilMenu(w);
}

ResultCode CTN3FrisketManager::ShowStencilMenu(CFrisketWidget* w) {
  CStencilUIServices* services = GetStencilUIServices();
  if (w == nullptr || services == nullptr) return kResultSuccess;
  const bool ruler = w->kind == kStencilRuler;
  const int32_t menuId = ruler ? kRulerMenu : kStencilMenu;
  CTextList* list = services->LoadTextList(menuId);
  if (list == nullptr) return kResultSuccess;
  if (ruler && (services->LoadTextList(kRulerUnitsAMenu) == nullptr || services->LoadTextList(kRulerUnitsBMenu) == nullptr))
    return kResultCreateFailed;
  vCArray<int32_t> checked;
  vCArray<int32_t> disabled;
  const auto tick = [&](uint32_t item) { (void)checked.Add(static_cast<int32_t>(item)); };
  if (w->IsVisible() == 0) tick(kStencilHideItem);
  if (w->Mode >= 0 && w->Mode <= 2) tick(kStencilModeItems[w->Mode]);
  if (ruler) {
    if (w->UnitA >= 0 && w->UnitA <= 3) tick(kStencilUnitAItems[w->UnitA]);
    if (w->UnitB >= 0 && w->UnitB <= 3) tick(kStencilUnitBItems[w->UnitB]);
    for (const uint32_t item : kRulerDisabledItems) (void)disabled.Add(static_cast<int32_t>(item));
  }
  const ResultCode shown = services->ShowPopupMenu(list, menuId, &checked, &disabled, w);
  checked.Free();
  disabled.Free();
  return shown;
}

// ---- gestures ----

int32_t CTN3FrisketManager::OnStencilGesture(void* context, CWidget* widget, CWidget** out, Point,
                                             const GestureRecord* gesture, int32_t phase) {
  auto* manager = static_cast<CTN3FrisketManager*>(context);
  CFrisketWidget* w = manager != nullptr ? OwnStencil(manager, widget) : nullptr;
  if (w == nullptr || gesture == nullptr) return 0;
  (void)manager->GestureOnStencil(w, out, *gesture, phase);
  return 1;
}

ResultCode CTN3FrisketManager::GestureOnStencil(CFrisketWidget* w, CWidget** out, const GestureRecord& gesture,
                                                int32_t phase) {
  if (out != nullptr) *out = w;
  StencilDrag& d = g_gesture;
  if (phase == 0) {
    Begin(&d, this, w, Vec2{});
    w->FadeIn(0);
    Lift(w);
    return kResultSuccess;
  }
  // A gesture whose start belonged to another stencil is not this one's.
  if (d.widget != w || d.manager != this) return kResultSuccess;
  const Vec2 way = Turn(Vec2{gesture.dx, gesture.dy}, -kTwoPi * d.viewTurn);
  const Vec2 moved{way.x / d.zoom, way.y / d.zoom};
  const float scale = gesture.scale * d.scale;
  if (std::isfinite(scale) && scale != w->Scale) {
    FirstChange(&d);
    (void)w->SetScale(scale, 0, 0);
  }
  const float rotation = WrapTurns(d.rotation - gesture.rotation);
  if (rotation != w->Rot) {
    FirstChange(&d);
    (void)w->SetRotation(rotation, 0, 0);
  }
  const Vec2 pin = Plus(Plus(w->Pin, d.position), HalfCanvas(w));
  Vec2 target = Plus(pin, moved);
  if (CCanvasDocumentServices* services = GetCanvasDocumentServices(); services != nullptr && w->canvas != nullptr) {
    services->ResetSnapState(w->canvas);
    services->SnapPoint(w->canvas, &target);
    services->ResetSnapState(w->canvas);
  }
  const Vec2 at = Plus(d.position, Minus(target, pin));
  if (std::isfinite(at.x) && std::isfinite(at.y) && (at.x != w->Loc.x || at.y != w->Loc.y)) {
    FirstChange(&d);
    w->Loc = Vec2{std::clamp(at.x, -kStencilMaxPosition, kStencilMaxPosition),
                  std::clamp(at.y, -kStencilMaxPosition, kStencilMaxPosition)};
  }
  RenderFast(w);
  w->InvalidateExtent(0);
  if (phase != 2) return kResultSuccess;
  ResultCode code = kResultSuccess;
  if (d.changed != 0) code = MergeBufferLayer();
  Drop(w);
  const ResultCode finished = Finish(&d, 1);
  d.widget = nullptr;
  return code != kResultSuccess ? code : finished;
}

// ---- the transform pane ----

namespace {

// The transform pane's session of one stencil: where it began and whether
// it changed the stencil yet. One session runs at a time.
struct StencilPaneSession {
  int32_t index = -1;  // the stencil of the running session; -1 none
  int32_t changed = 0;
  Rect canvasBounds;
  Rect viewRect;
  Vec2 position;
  Vec2 pin;
  float rotation = 0.0f;
  float scale = 1.0f;
  float aspect = 1.0f;
  int32_t mirrorH = 0;
  int32_t mirrorV = 0;
};

StencilPaneSession g_paneSession;

// A circle's outline before its scale and aspect.
constexpr float kCircleSide = 300.0f;

CXFormOverlayServices* PaneOverlay() {
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  return services != nullptr ? services->GetTransformOverlay() : nullptr;
}

// The overlay's state of the stencil: its untransformed outline round the
// canvas's middle, moved by the stencil's place, the two scales the aspect
// parts the scale into, the turn, the pin and the flips.
void FillPaneState(const CFrisketWidget* w, TransformState* state) {
  InitTransformState(state);
  state->flags = stencil_pane::kOptions;
  const float s = w->Scale;
  const float z = w->ViewZoom();
  float width = 0.0f;
  float height = 0.0f;
  if (w->kind == kStencilRuler) {
    // A ruler's outline stays big enough on the view to take hold of.
    const float sz = s * z > 0.0f ? s * z : 1.0f;
    width = std::max(10.0f, w->Len * sz) / sz;
    height = std::max(2.0f, 65.0f * sz) / sz;
  } else if (w->kind == kStencilCircle) {
    width = kCircleSide;
    height = kCircleSide;
  } else {
    width = static_cast<float>(w->bitmapBounds.Width());
    height = static_cast<float>(w->bitmapBounds.Height());
  }
  const Vec2 middle = HalfCanvas(w);
  state->content = RRect{middle.x - width / 2.0f, middle.y - height / 2.0f, middle.x + width / 2.0f,
                         middle.y + height / 2.0f};
  const float root = std::sqrt(w->Aspect > 0.0f ? w->Aspect : 1.0f);
  state->scaleX = s * root;
  state->scaleY = s / root;
  state->rotation = w->Rot;
  state->translation = w->Loc;
  state->pivotOffset = w->Pin;
  state->mirrorX = w->MirH;
  state->mirrorY = w->MirV;
}

bool AtSessionStart(const CFrisketWidget* w, const StencilPaneSession& s) {
  return w->Loc.x == s.position.x && w->Loc.y == s.position.y && w->Pin.x == s.pin.x && w->Pin.y == s.pin.y &&
         w->Rot == s.rotation && w->Scale == s.scale && w->Aspect == s.aspect && w->MirH == s.mirrorH &&
         w->MirV == s.mirrorV;
}

// The pane's values on the stencil; true when one of them changed it.
bool ApplyPaneValues(CFrisketWidget* w, const TransformState& v) {
  bool changed = false;
  bool redraw = false;
  if (std::isfinite(v.translation.x) && std::isfinite(v.translation.y)) {
    const Vec2 at{std::clamp(v.translation.x, -kStencilMaxPosition, kStencilMaxPosition),
                  std::clamp(v.translation.y, -kStencilMaxPosition, kStencilMaxPosition)};
    if (at.x != w->Loc.x || at.y != w->Loc.y) {
      w->Loc = at;
      changed = true;
    }
  }
  if (std::isfinite(v.rotation)) {
    float r = std::fmod(v.rotation, 1.0f);
    if (r < 0.0f) r += 1.0f;
    if (r >= 1.0f) r = 0.0f;
    if (r != w->Rot) {
      (void)w->SetRotation(r, 0, 0);
      redraw = true;
    }
  }
  const float root = std::sqrt(w->Aspect > 0.0f ? w->Aspect : 1.0f);
  if (std::isfinite(v.scaleX) && std::isfinite(v.scaleY) && v.scaleX > 0.0f && v.scaleY > 0.0f &&
      (v.scaleX != w->Scale * root || v.scaleY != w->Scale / root)) {
    const float aspect = std::clamp(v.scaleX / v.scaleY, 0.1f, 10.0f);
    const float scale = v.scaleX / std::sqrt(aspect);
    if (aspect != w->Aspect || scale != w->Scale) {
      (void)w->SetAspect(aspect, 0);
      (void)w->SetScale(scale, 0, 0);
      redraw = true;
    }
  }
  if (std::isfinite(v.pivotOffset.x) && std::isfinite(v.pivotOffset.y) &&
      (v.pivotOffset.x != w->Pin.x || v.pivotOffset.y != w->Pin.y)) {
    w->Pin = v.pivotOffset;
    changed = true;
  }
  // The flips as they are: the place, turn and pin that go with them came
  // with the values already.
  const int32_t mirrorH = v.mirrorX != 0 ? 1 : 0;
  const int32_t mirrorV = v.mirrorY != 0 ? 1 : 0;
  if (mirrorH != w->MirH || mirrorV != w->MirV) {
    w->MirH = mirrorH;
    w->MirV = mirrorV;
    redraw = true;
  }
  if (redraw) w->dirty = 1;
  if (redraw || changed) (void)w->UpdateOutline(1);
  return redraw || changed;
}

}  // namespace

ResultCode CTN3FrisketManager::OpenTransformPane(int32_t index) {
  CFrisketWidget* w = index >= 0 ? CurrentStencilAt(index) : nullptr;
  if (w == nullptr) return kResultBadParameter;
  w->FadeIn(1);
  // While a stencil's session runs the pane stays and the session goes on
  // with this stencil.
  CXFormOverlayServices* overlay = PaneOverlay();
  if (g_paneSession.index >= 0 && overlay != nullptr && overlay->IsSessionActive() != 0) return BeginPaneSession(index);
  CStencilUIServices* ui = GetStencilUIServices();
  if (ui == nullptr) return kResultSuccess;
  CTN5TransformPaneSetup setup(-1);
  setup.stencil_index = index;
  setup.show_mode_tabs = 0;
  FillPaneState(w, &setup.state);
  const ResultCode code = ui->ExecuteCommand(kCommandTransformSpecificLayer, ParamFromPointer(&setup), this);
  DestroyTransformState(&setup.state);
  return code;
}

ResultCode CTN3FrisketManager::BeginPaneSession(int32_t index) {
  CFrisketWidget* w = index >= 0 ? CurrentStencilAt(index) : nullptr;
  if (w == nullptr) return kResultBadParameter;
  CXFormOverlayServices* overlay = PaneOverlay();
  if (overlay == nullptr) return kResultSuccess;
  TransformState state;
  FillPaneState(w, &state);
  const ResultCode code = overlay->BeginSession(state, &CTN3FrisketManager::OnTransformPaneChange, this, index);
  DestroyTransformState(&state);
  return code;
}

ResultCode CTN3FrisketManager::OnTransformPaneChange(void* context, int32_t index, int32_t, TransformState* values,
                                                     int32_t code) {
  auto* manager = static_cast<CTN3FrisketManager*>(context);
  CFrisketWidget* w = manager != nullptr && index >= 0 ? manager->CurrentStencilAt(index) : nullptr;
  if (w == nullptr) return kResultBadParameter;
  StencilPaneSession& s = g_paneSession;
  w->ShowPin();
  switch (code) {
    case stencil_pane::kBegin:
      s = StencilPaneSession{};
      s.index = index;
      s.canvasBounds = w->GetCanvasBounds();
      s.viewRect = w->GetFrame();
      s.position = w->Loc;
      s.pin = w->Pin;
      s.rotation = w->Rot;
      s.scale = w->Scale;
      s.aspect = w->Aspect;
      s.mirrorH = w->MirH;
      s.mirrorV = w->MirV;
      break;
    case stencil_pane::kClose: {
      if (s.index != index) return kResultSuccess;
      StencilDrag d;
      d.manager = manager;
      d.widget = w;
      d.canvasBounds = s.canvasBounds;
      d.viewRect = s.viewRect;
      d.changed = s.changed;
      s = StencilPaneSession{};
      return Finish(&d, 0);
    }
    case stencil_pane::kLift:
      Lift(w);
      break;
    case stencil_pane::kDrop:
      Drop(w);
      break;
    case stencil_pane::kNext:
    case stencil_pane::kPrevious: {
      const int32_t count = manager->CountCurrentStencils();
      const int32_t next = code == stencil_pane::kNext ? (index + 1) % count : (index == 0 ? count - 1 : index - 1);
      return next != index ? manager->OpenTransformPane(next) : kResultSuccess;
    }
    default:
      break;
  }
  if (values == nullptr || s.index != index) return kResultSuccess;
  if (s.changed == 0 && (code == stencil_pane::kChanged || code == stencil_pane::kFlipped || code == stencil_pane::kTurned)) {
    s.changed = 1;
    const int64_t address = Address(w);
    (void)manager->SendToBackboneFlagged(kRecordState, manager, ParamLow(address), ParamHigh(address));
  }
  (void)ApplyPaneValues(w, *values);
  if (code == stencil_pane::kDone) return w->RecordTransform();
  if (code == stencil_pane::kApply && s.changed != 0 && AtSessionStart(w, s)) {
    // Back where the session began (the pane's cancel): no undo step is left.
    s.changed = 0;
    (void)manager->SendToBackboneFlagged(kPopUndoStep, manager, 0, 0);
  }
  return kResultSuccess;
}
