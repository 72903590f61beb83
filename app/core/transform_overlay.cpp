/*
 * Runs the frame with handles by which the user moves, scales, turns and flips content on the
 * canvas. A client opens a session with a transform state and a callback; mouse, keys, wheel,
 * gestures and menu choices then edit a working copy. Edits go through ApplyChange, which snaps,
 * fits the perspective, marks the old and new frame for redrawing, calls the client and tells the
 * UI manager. The state lives in canvas coordinates and is converted to view coordinates for
 * drawing and hit testing. The state at the start is kept apart for cancel and the resets. A new
 * session first ends the one before it.
 */
#include "app/core/transform_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_services.h"
#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/core/main_backdrop.h"
#include "app/core/ui_manager_link.h"
#include "app/document/document.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/transform/transform_tools.h"
#include "framework/core/colour_space.h"
#include "framework/core/float_math.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/raster.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/gesture_record.h"
#include "framework/ui/message_hub.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace {

// Rotations are held in turns, so 0.25 is a quarter turn; this factor gives radians for the
// trigonometry.
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kMinScale = 0.02f;
constexpr float kMaxScale = 50.0f;
// The wheel's own floor. Wheel uses it in place of ClampScale, so kMinScale and kMaxScale do not
// apply there.
constexpr float kMinWheelScale = 0.01f;
// How long the state must rest before the heartbeat brings the dimmed lines back to full strength.
constexpr uint32_t kQuietMs = 300;
constexpr int32_t kMoveToolId = 4910;
// The hit opacity set on the widget while no frame is shown; a shown session sets 0 instead.
constexpr uint32_t kPassThrough = 256;

enum : uint32_t {
  kMsgSelectTool = 0xFF000039u,
  kMsgCurrentToolId = 0xFF00003Bu,
  kMsgCanvasChanged = 0xFF001001u,
  kMsgFrontCanvas = 0xFF001007u,
  kMsgCursorQuery = 0xFF001060u,
  kMsgTintColour = 0xFF001130u,
  kMsgMenuChoice = 0xFF001135u,
  kMsgOverlayVisible = 0xFF001146u,
  kMsgPreCommand = 0xFF001147u,
  kMsgSessionQuery = 0xFF001148u,
  kMsgSessionStarted = 0xFF00114Cu,
  kMsgWholePixels = 0xFF00114Eu,
  kMsgTransformEnded = 0xFF00114Fu,
  kMsgShortcut = 0xFF001150u,
  kMsgQuickAction = 0xFF001151u,
  kMsgMenuDecision = 0xFF001153u,
  kMsgStateChanged = 0xFF001154u,
  kMsgScriptStopped = 0xFF00117Bu,
  kMsgModeChanged = 0xFF0011A2u,
  kMsgDocumentToFront = 0xFF00120Au,
};
// The id under which the context menu's text list is loaded, and by which HandleMessage knows that
// a choice came from it.
constexpr int32_t kMenuSender = 121002;

// The view commands a key bound to them still runs while a session is open.
bool IsShortcutPassedOn(uint32_t command) {
  switch (command) {
    case 0xB2DFA095u:  // "Canvas Zoom In"
    case 0xB2DFA096u:  // "Canvas Zoom Out"
    case 0xB2DFA098u:  // "Canvas reset Scale"
    case 0xB2DFA099u:  // "Canvas Reset Rotation"
    case 0xB2DFA09Au:  // "Canvas Reset Position"
    case 0xB2DFA09Bu:  // "Canvas Reset All"
    case 0xB2DFA09Cu:  // "Canvas Toggle Lighting"
    case 0xB2DFA0CCu:  // "Show Canvas Mover"
    case 0xB2DFA1FDu:  // "CID_SetSymmetryUIVisiblity"
      return true;
    default:
      return false;
  }
}

// One drag and one gesture at a time, program-wide: there is one overlay.
struct DragState {
  // What the press caught. Even values 0 to 6 are the corners, clockwise from the top left; odd
  // ones are the edges between them: 1 top, 3 right, 5 bottom, 7 left. kTransformHitNone means
  // that no drag runs, and later stages then do nothing.
  int32_t hit = kTransformHitNone;
  // The state at the press. Moves are worked out from it and not from the move before, so rounding
  // and snapping don't add up.
  TransformState start;
  Vec2 press;
  // The last handled pointer position in canvas coordinates, rounded to whole units.
  Point last;
  Vec2 pivot;
  Vec2 anchor;
  // From the press to the pivot; angle and length below belong to it and are what later pointer
  // positions are compared with.
  Vec2 toPivot;
  float angle = 0.0f;
  float length = 0.0f;
  // The perspective switch as it stood at the press, so that one drag keeps to one way of editing
  // even if the switch changes meanwhile.
  int32_t perspective = 0;
};
DragState g_drag;

struct GestureState {
  TransformState start;
  Vec2 anchor;
  // The gesture's total shift at the last step, in canvas units; the difference to the new total
  // is what gets added.
  Vec2 lastT;
};
GestureState g_gesture;

// With y growing downwards a positive angle turns clockwise on the screen: (1, 0) by a quarter
// turn gives (0, 1).
Vec2 Turn(Vec2 v, float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return Vec2{v.x * c - v.y * s, v.x * s + v.y * c};
}
Vec2 Add(Vec2 a, Vec2 b) { return Vec2{a.x + b.x, a.y + b.y}; }
Vec2 Sub(Vec2 a, Vec2 b) { return Vec2{a.x - b.x, a.y - b.y}; }
Vec2 Scale(Vec2 a, float s) { return Vec2{a.x * s, a.y * s}; }

Vec2 CentreOf(const TransformState& s) {
  return Vec2{(s.content.left + s.content.right) / 2.0f, (s.content.top + s.content.bottom) / 2.0f};
}
// The fixed point of scaling and turning, in canvas coordinates. Content from (0, 0) to (100, 50),
// an offset of (10, 0) and a translation of (5, 5) give (65, 30).
Vec2 PivotOf(const TransformState& s) { return Add(Add(CentreOf(s), s.pivotOffset), s.translation); }
// The pivot without the content's centre, (15, 5) for the same numbers. As the centre does not
// move, an edit that keeps this sum keeps the pivot in place.
Vec2 AnchorOf(const TransformState& s) { return Add(s.pivotOffset, s.translation); }

float ClampScale(float s) {
  // Written as a negation so that a NaN fails the test as well and becomes the minimum.
  if (!(s >= kMinScale)) return kMinScale;
  return s >= kMaxScale ? kMaxScale : s;
}

bool ValidRect(const RRect& r) { return r.left < r.right && r.top < r.bottom; }

int32_t PerspectiveOn() { return TransformOverlaySwitch != 0 ? 1 : 0; }

// Without an application object the keys' own state answers.
int32_t ShiftDown() {
  CAppBase* app = GetApp();
  if (app != nullptr) return app->IsShiftDown();
  return plat::IsAsyncKeyDown(plat::kVirtualKeyShift) ? 1 : 0;
}
int32_t ControlDown() {
  CAppBase* app = GetApp();
  if (app != nullptr) return app->IsControlDown();
  return plat::IsAsyncKeyDown(plat::kVirtualKeyControl) ? 1 : 0;
}

// Every corner p := P + R(rot) f R(-rot) (p - P).
void ScaleCornersAbout(TransformState* s, Vec2 pivot, float fx, float fy) {
  // The corner is turned back first, so that the factors act along the content's own edges;
  // applied to a turned frame directly, unequal factors would skew it.
  const float a = s->rotation * kTwoPi;
  for (Vec2& corner : s->corners) {
    Vec2 d = Turn(Sub(corner, pivot), -a);
    d = Vec2{d.x * fx, d.y * fy};
    corner = Add(pivot, Turn(d, a));
  }
}

// Reads the corners to turn from a separate array, which lets a drag turn the corners of its start
// instead of those the last move left.
void TurnCornersAbout(TransformState* s, const Vec2* from, Vec2 pivot, float radians) {
  for (int32_t k = 0; k < 4; ++k) s->corners[k] = Add(pivot, Turn(Sub(from[k], pivot), radians));
}

// Each corner must turn the same way by a cross product above 1. A square of 10 in the usual
// corner order gives 100 at its corners, a turned-over one gives -100, and a flat corner gives 0;
// the last two are refused.
bool Convex(const Vec2* c) {
  for (int32_t k = 0; k < 4; ++k) {
    const Vec2 a = Sub(c[k], c[(k + 3) % 4]);
    const Vec2 b = Sub(c[(k + 1) % 4], c[k]);
    if (!(a.x * b.y - a.y * b.x > 1.0f)) return false;
  }
  return true;
}

CDocument* DocumentOf(CCanvas* canvas) { return canvas != nullptr ? canvas->document : nullptr; }

// The document manager's active canvas, whose perspective the page keys step.
CCanvas* ActiveCanvas() {
  CKDWApp* app = GetKDWApp();
  CKDWBackbone* backbone = app != nullptr ? app->GetBackbone() : nullptr;
  return backbone != nullptr ? backbone->GetDocumentManager().GetActiveCanvas() : nullptr;
}

}  // namespace

CXFormOverlayManager::CXFormOverlayManager() {
  // Drags and the dim fade are timed to the millisecond.
  plat::BeginTimerResolution(1);
}

CXFormOverlayManager::~CXFormOverlayManager() {
  // An image that a resource pool holds is merely forgotten; the others belong to this object and
  // are destroyed.
  for (CImage** image : {&cornerImage_, &edgeImage_, &thirdImage_}) {
    if (*image != nullptr && (*image)->IsPooled() == 0) (*image)->destroy(1);
    *image = nullptr;
  }
  plat::EndTimerResolution(1);
}

// The precondition of drawing, hit testing and editing: a shown session with both a canvas and a
// widget.
bool CXFormOverlayManager::Ready() const {
  return shown_ != 0 && client_ != nullptr && callback_ != nullptr && canvas_ != nullptr && widget_ != nullptr;
}

// Looks at the session alone, without canvas or widget. A session hidden by SetVisible answers 0
// although its client is still kept.
int32_t CXFormOverlayManager::IsSessionActive() const {
  return shown_ != 0 && client_ != nullptr && callback_ != nullptr ? 1 : 0;
}

void CXFormOverlayManager::AttachWidget(CWidget* widget) {
  widget_ = widget;
  // Null simply drops the widget; handlers are set on a new one only.
  if (widget == nullptr) return;
  widget->SetDrawHandler(&OnDraw, this);
  widget->SetKeyDownHandler(&OnKeyDown, this);
  widget->SetRightDownHandler(&OnRightDown, this);
  widget->SetLeftDownHandler(&OnLeftDown, this);
  widget->SetWheelHandler(&OnWheel, this);
  widget->SetHeartbeatHandler(&OnHeartbeat, this);
  widget->SetGestureHandler(&OnGesture, this);
  widget->SetHitOpacity(kPassThrough);
  // The highlights are placed with points of the canvas's view.
  highlight_.viewWidget = GetCanvasViewHost()->GetMainViewWidget();
}

void CXFormOverlayManager::SetHandleImages(CImage* corner, CImage* edge) {
  (void)UpdateTransformOverlay(0);
  // The update before this marks the area of the old handles while their sizes are still known,
  // and the one at the end marks that of the new ones. The images passed in are owned from here on
  // unless pooled.
  for (CImage** image : {&cornerImage_, &edgeImage_, &thirdImage_}) {
    if (*image != nullptr && (*image)->IsPooled() == 0) (*image)->destroy(1);
    *image = nullptr;
  }
  cornerImage_ = corner;
  edgeImage_ = edge;
  (void)UpdateTransformOverlay(1);
}

void CXFormOverlayManager::SetCanvas(CCanvas* canvas) {
  canvas_ = canvas;
  highlight_.canvas = canvas;
}

// ---- the session ----

void CXFormOverlayManager::SetPerspectiveFactor() {
  // The factor stays 1 without perspective or a document. Otherwise it is the scale at the pivot's
  // place in the view, so it has to be worked out again when the pivot moves.
  current_.uniformFactor = 1.0f;
  CDocument* document = DocumentOf(canvas_);
  if (PerspectiveOn() == 0 || document == nullptr) return;
  Vec2 pivot = PivotOf(current_);
  canvas_->CanvasToView(&pivot);
  current_.uniformFactor = document->perspective.PerspectiveScaleAt(pivot);
}

// Opens a session on the caller's state and also writes the starting corners and the perspective
// factor back into it. The order matters: the old session ends first, the tool is asked for and
// switched, the state is copied, the client hears of the start, and then the frame is shown.
void CXFormOverlayManager::BeginSession(TransformState* state, TransformClientCallback callback, void* client,
                                        int32_t firstWord, int32_t secondWord) {
  if (state == nullptr) return;
  uint32_t tint = 0;
  const int64_t tintParam = ParamFromPointer(&tint);
  SendToUIManager(kMsgTintColour, this, ParamLow(tintParam), ParamHigh(tintParam));
  Recolour(tint);
  // The session that makes way goes on as the new one: nothing closes.
  endTold_ = 1;
  // Comes before the query for the current tool below, because ending the old session asks for its
  // saved tool back; asked earlier, the answer could be the move tool that the old session had
  // switched on.
  if (client_ != nullptr) EndSession(client_, 0);
  // EndSession clears the mark itself, but it may not have been called or may have returned early.
  endTold_ = 0;
  client_ = client;
  firstWord_ = firstWord;
  secondWord_ = secondWord;
  callback_ = callback;

  savedToolId_ = 0;
  const int64_t toolParam = ParamFromPointer(&savedToolId_);
  SendToBackbone(kMsgCurrentToolId, this, ParamLow(toolParam), ParamHigh(toolParam));
  // Sent with this object as the sender, which HandleMessage does not take for the user choosing
  // another tool.
  if (savedToolId_ != kMoveToolId) SendToBackboneFlagged(kMsgSelectTool, this, kMoveToolId, 0);

  const RRect& r = state->content;
  // The starting corners are the content moved by the translation, clockwise from the top left.
  // Scale and rotation do not enter here.
  state->corners[0] = Vec2{r.left + state->translation.x, r.top + state->translation.y};
  state->corners[1] = Vec2{r.right + state->translation.x, r.top + state->translation.y};
  state->corners[2] = Vec2{r.right + state->translation.x, r.bottom + state->translation.y};
  state->corners[3] = Vec2{r.left + state->translation.x, r.bottom + state->translation.y};
  SendToBackboneFlagged(kMsgTransformEnded, this, (static_cast<uint32_t>(state->flags) & kTransformKeepMoveMode) != 0 ? 0 : 1,
                        0);
  // SetPerspectiveFactor works on current_, so the state is copied there first. The factor then
  // goes back into the caller's state, and both copies are taken from that.
  current_ = *state;
  SetPerspectiveFactor();
  state->uniformFactor = current_.uniformFactor;
  initial_ = *state;
  current_ = *state;
  // The working copy alone changes to the second rectangle. initial_ keeps both, which lets a
  // later mode change pick either one.
  if (PerspectiveOn() != 0 && ValidRect(initial_.secondRect)) current_.content = initial_.secondRect;

  if (widget_ != nullptr) widget_->SetHitOpacity(0);
  (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseStart);
  (void)ApplyChange(1);
  // Set after the first ApplyChange, which therefore lays out no frame yet; the update below fills
  // view_ for the first time.
  shown_ = 255;
  if (widget_ != nullptr) widget_->SetFocus(0);
  // The start notice dimmed the lines; a new frame is to appear at full strength.
  dim_ = 0;
  SendToUIManagerFlagged(kMsgSessionStarted, this, 0, 0);
  (void)UpdateTransformOverlay(1);
  std::memcpy(drawn_, view_, sizeof(view_));

  // A press on the overlay's own window that opened the session goes on at
  // once as a move, from where it was pressed: the pointer may have gone on
  // while the session was opened (a pane with it), and a press elsewhere (a
  // pane's, a menu's) is not the overlay's to take. A program busy opening
  // the session may find that press already come up: the move then goes to
  // where it came up.
  CAppBase* app = GetApp();
  TabletManager* tablet = app != nullptr ? app->GetTabletManager() : nullptr;
  // With a tablet manager the pen's buttons decide, else the application's primary button.
  const int32_t held = tablet != nullptr ? (tablet->GetPenButtons() != 0 ? 1 : 0) : (app != nullptr ? app->IsPrimaryButtonDown() : 0);
  auto* backdrop = widget_ != nullptr ? dynamic_cast<CKDWBackdrop*>(widget_->GetRootBackdrop()) : nullptr;
  Point press;
  Point up;
  // The release point is asked for just when nothing is held, and it then stands for a press that
  // has already ended.
  const bool released = held == 0 && plat::LastButtonReleasePoint(plat::kVirtualKeyLeftButton, &up.x, &up.y);
  if ((held != 0 || released) && (static_cast<uint32_t>(current_.flags) & kTransformMove) != 0 && backdrop != nullptr &&
      backdrop->GetPressBeingDispatched(&press)) {
    // The press is in the backdrop's coordinates and goes by way of the screen into the widget's,
    // which OnLeftDown expects.
    backdrop->LocalToScreen(&press);
    widget_->ScreenToLocal(&press);
    // OnLeftDown stays in its loop until the button comes up, so this method returns after that
    // drag. Everything the session needs must be set before this point.
    CWidget* out = nullptr;
    (void)OnLeftDown(this, widget_, &out, press);
  }
}

ResultCode CXFormOverlayManager::BeginSession(const TransformState& state, TransformClientCallback callback, void* client,
                                              int32_t clientValue) {
  if (canvas_ == nullptr || widget_ == nullptr) return kResultBadParameter;
  // The other overload writes into its state, so it gets a copy and the caller's stays as it was.
  TransformState copy = state;
  BeginSession(&copy, callback, client, clientValue, 0);
  return kResultSuccess;
}

// Hides the frame, gives the tool back and lets the client go. The callers here that commit or
// cancel send that phase first; what the client gets from this method is the quiet end. For a
// client other than the session's own, the frame goes but client and callback stay.
void CXFormOverlayManager::EndSession(void* client, int32_t refresh) {
  if (widget_ == nullptr || client_ == nullptr) return;
  (void)UpdateTransformOverlay(0);
  // Cleared after the update above, which skips a hidden frame and so would not mark its area for
  // redrawing.
  shown_ = 0;
  if (client == client_) {
    // Must come before client and callback are cleared, since the notice needs both.
    if (callback_ != nullptr) (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseEndQuietly);
    client_ = nullptr;
    callback_ = nullptr;
  }
  if (CWidget* root = widget_->GetRootBackdrop()) root->SetFocus(0);
  widget_->SetHitOpacity(kPassThrough);
  if (refresh != 0) (void)widget_->Refresh();
  drawnMark_ = 0;
  // Whatever ended the session, a pane beside it closes with it.
  if (endTold_ == 0) SendToUIManagerFlagged(kMsgMenuDecision, this, 0, 0);
  // The mark holds for one ending, so the next session's end is told again.
  endTold_ = 0;
  // Where the move tool was already chosen before the session there is nothing to switch back, and
  // its mode is reported instead.
  if (savedToolId_ == kMoveToolId)
    SendToBackboneFlagged(kMsgTransformEnded, this, 1, 0);
  else
    SendToBackboneFlagged(kMsgSelectTool, this, savedToolId_, 0);
  savedToolId_ = 0;
}

// Hides or shows the frame without ending the session: client, callback and state are kept.
// Showing has an effect only for a session that is hidden at the time.
void CXFormOverlayManager::SetVisible(int32_t show, int32_t refresh) {
  if (canvas_ == nullptr || widget_ == nullptr) return;
  if (show != 0) {
    if (client_ != nullptr && callback_ != nullptr && shown_ == 0) {
      shown_ = 255;
      widget_->SetHitOpacity(0);
      dim_ = 0;
      (void)UpdateTransformOverlay(0);
      (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseRefresh);
    }
  } else if (shown_ != 0) {
    widget_->SetHitOpacity(kPassThrough);
    (void)UpdateTransformOverlay(0);
    // Follows the update above, which has to mark the frame's area while it still counts as shown.
    shown_ = 0;
    drawnMark_ = 0;
    if (client_ != nullptr && callback_ != nullptr)
      (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseRefresh);
  }
  if (refresh != 0) (void)widget_->Refresh();
}

// Calls the client and returns its answer, or 0 without a client. The state pointer is handed
// through, so a client can change the session's own state during the call.
int32_t CXFormOverlayManager::NotifyTransformClient(void* client, int32_t firstWord, int32_t secondWord,
                                                    TransformState* state, int32_t phase) {
  if (callback_ == nullptr || client == nullptr) return 0;
  // While this is set, canvas-change messages caused by the client's own work do not end the
  // session.
  inCallback_ = 1;
  // The first notice at full strength dims the lines and marks their area for redrawing. When they
  // are dim already, the end of a drag restores them at once instead of after the quiet time.
  if (dim_ == 0) {
    InvalidateLastDrawn();
    dim_ = 1;
  } else if (phase == kTransformPhaseDragEnd) {
    dim_ = 0;
    (void)UpdateTransformOverlay(1);
  }
  const int32_t result = callback_(client, firstWord, secondWord, state, phase);
  inCallback_ = 0;
  return result;
}

void CXFormOverlayManager::OrdinaryCorners(const TransformState& s, float factor, Vec2* out) const {
  // Scales about the content's centre, then turns, then moves; scaling first keeps the scales on
  // the content's own axes. Content from (0, 0) to (100, 50) with scaleX 2, scaleY 1, factor 1, no
  // rotation and a translation of (10, 0) puts the top left corner at 50 - 100 + 10 = -40 and 25 -
  // 25 = 0. The pivot offset plays no part, as edits have already worked its effect into the
  // translation.
  const Vec2 c = CentreOf(s);
  const RRect& r = s.content;
  const Vec2 rect[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  for (int32_t k = 0; k < 4; ++k) {
    Vec2 d = Sub(rect[k], c);
    d = Vec2{d.x * s.scaleX * factor, d.y * s.scaleY * factor};
    out[k] = Add(Add(c, s.translation), Turn(d, s.rotation * kTwoPi));
  }
}

// The common end of an edit. In order: whole pixels, snapping, projection onto the wall, marking
// the old and new frame, the client's turn, the UI manager. The client thus sees the adjusted
// state. It fails just when the four points can't be allocated, and then the client is not called.
ResultCode CXFormOverlayManager::ApplyChange(int32_t refresh) {
  const uint32_t flags = static_cast<uint32_t>(current_.flags);
  const bool freeCorners = (flags & kTransformFreeCorners) != 0;
  if (wholePixel_ != 0) {
    // Rounded first and offset afterwards: a translation of 12.7 with a pixel offset of 0.25
    // becomes 13.25.
    current_.translation.x = std::round(current_.translation.x) + current_.pixelOffset.x;
    current_.translation.y = std::round(current_.translation.y) + current_.pixelOffset.y;
  }
  CDocument* document = DocumentOf(canvas_);
  // Snapping measures the four corners as a group and gives one common offset, so the frame shifts
  // without changing its shape.
  if (document != nullptr && document->AnyAidSnaps() != 0) {
    vCArray<Vec2> points;
    if (points.SetCount(4) != kResultSuccess) return kResultOutOfMemory;
    if (freeCorners)
      std::copy(current_.corners, current_.corners + 4, points.data);
    else
      OrdinaryCorners(current_, 1.0f, points.data);
    int32_t mode = 0;
    const Vec2 offset = document->SnapPoints(points, &mode);
    points.Free();
    // Mode 0 means that nothing caught, and the offset is then left unused.
    if (mode != 0) {
      if (freeCorners) {
        for (Vec2& corner : current_.corners) corner = Add(corner, offset);
      } else {
        current_.translation = Add(current_.translation, offset);
      }
    }
  }
  // Under perspective the free corners are a result and not an input: they are laid out again from
  // content, scale, rotation and translation and then mapped onto the selected wall. Corners
  // edited directly would be lost here.
  if (PerspectiveOn() != 0 && freeCorners && document != nullptr) {
    vCArray<Vec2> points;
    if (points.SetCount(4) != kResultSuccess) return kResultOutOfMemory;
    // A copy, because the sign of the rotation is turned for the mapping alone while current_
    // keeps the user's value.
    TransformState turned = current_;
    if (document->perspective.IsSelectedWallFacingAway() == 0) turned.rotation = -current_.rotation;
    OrdinaryCorners(turned, 1.0f, points.data);
    if (document->perspective.MapQuadOntoWall(points.data, PivotOf(current_), current_.content) != 0) {
      int32_t mode = 0;
      (void)document->SnapPoints(points, &mode);  // the snap feedback only
      std::copy(points.data, points.data + 4, current_.corners);
    } else {
      // No plane to project on: the frame follows the object as it is.
      OrdinaryCorners(current_, 1.0f, current_.corners);
    }
    points.Free();
  }
  // The client may alter the state in the callback; this copy is what shows it.
  const TransformState before = current_;
  // Marks the old frame's area before the update lays out the new one and overwrites drawn_.
  InvalidateLastDrawn();
  (void)UpdateTransformOverlay(0);
  if (callback_ != nullptr && client_ != nullptr) {
    inCallback_ = 1;
    if (dim_ == 0) {
      InvalidateLastDrawn();
      dim_ = 1;
    }
    (void)callback_(client_, firstWord_, secondWord_, &current_, kTransformPhaseChanged);
    inCallback_ = 0;
  }
  // The client changed the state, so the frame just laid out no longer fits and is marked and laid
  // out once more.
  if (std::memcmp(&before, &current_, sizeof(TransformState)) != 0) {
    InvalidateLastDrawn();
    (void)UpdateTransformOverlay(0);
  }
  // One refresh after all the areas are marked, so the frame moves in a single redraw.
  if (refresh != 0 && widget_ != nullptr) (void)widget_->Refresh();
  const int64_t param = ParamFromPointer(&current_);
  SendToUIManagerFlagged(kMsgStateChanged, this, ParamLow(param), ParamHigh(param));
  // Starts the quiet time anew, so the lines stay dim while edits keep coming.
  lastChange_ = plat::MillisecondClock();
  return kResultSuccess;
}

// Takes a point of the widget and answers 0 to 7 for a handle, or inside, outline or none. The
// order sets the priority: corners, edges, inside, outline. On a small frame, where they overlap,
// a corner therefore wins.
int32_t CXFormOverlayManager::HitTest(Point p) const {
  if (!Ready()) return kTransformHitNone;
  // The area that catches around a handle: its image, but at least 10 to each side. An image of 32
  // by 12 gives -16 to 16 across and -10 to 10 down.
  auto box = [](const CImage* image, float* x0, float* y0, float* x1, float* y1) {
    *x0 = -10.0f;
    *y0 = -10.0f;
    *x1 = 10.0f;
    *y1 = 10.0f;
    if (image == nullptr) return;
    const float w = static_cast<float>(image->GetWidth());
    const float h = static_cast<float>(image->GetHeight());
    *x0 = std::min(*x0, -w / 2.0f);
    *x1 = std::max(*x1, -w / 2.0f + w);
    *y0 = std::min(*y0, -h / 2.0f);
    *y1 = std::max(*y1, -h / 2.0f + h);
  };
  float x0, y0, x1, y1;
  box(cornerImage_, &x0, &y0, &x1, &y1);
  const float a = canvas_->rotation + current_.rotation;
  const Vec2 pf{static_cast<float>(p.x), static_cast<float>(p.y)};
  for (int32_t i = 0; i < 4; ++i) {
    const Vec2 corner{std::round(view_[i].x), std::round(view_[i].y)};
    Vec2 d = Sub(pf, corner);
    d = (i & 1) == 0 ? Turn(d, a * kTwoPi) : Turn(d, (a + 0.25f) * -kTwoPi);
    if (d.x >= x0 && d.x <= x1 && d.y >= y0 && d.y <= y1) return 2 * i;
  }
  const uint32_t flags = static_cast<uint32_t>(current_.flags);
  // Edge handles need independent scaling. A frame with free corners has none unless perspective
  // is on, when its corners come from the scales again.
  if ((flags & kTransformIndependentScale) != 0 && ((flags & kTransformFreeCorners) == 0 || PerspectiveOn() != 0)) {
    box(edgeImage_, &x0, &y0, &x1, &y1);
    for (int32_t k = 0; k < 4; ++k) {
      const Vec2 from = view_[k];
      const Vec2 to = view_[(k + 1) % 4];
      const Vec2 m{std::round(from.x + (to.x - from.x) / 2.0f), std::round(from.y + (to.y - from.y) / 2.0f)};
      Vec2 d = Sub(pf, m);
      // The distance is turned back by the handle's own angle, so a plain box test will do. The
      // top and bottom handles, k 0 and 2, stand a quarter turn on from the sides.
      d = (k & 1) != 0 ? Turn(d, a * -kTwoPi) : Turn(d, (a + 0.25f) * -kTwoPi);
      if (d.x >= x0 && d.x <= x1 && d.y >= y0 && d.y <= y1) return 2 * k + 1;
    }
  }
  // The two triangles share the diagonal from corner 0 to 2 and together cover the frame however
  // it is turned.
  if (PointInTriangle(pf, view_[0], view_[1], view_[2]) != 0 || PointInTriangle(pf, view_[0], view_[2], view_[3]) != 0)
    return kTransformHitInside;
  float nearest = 1e30f;
  for (int32_t k = 0; k < 4; ++k) nearest = std::min(nearest, DistanceToSegmentSquared(view_[k], view_[(k + 1) % 4], pf));
  const float zoom = canvas_->zoom > 0.0f ? canvas_->zoom : 1.0f;
  // The distance is squared and so is the limit: 576 is 24 times 24. At zoom 4 the limit is 144, a
  // reach of 12. A zoom of 0 or less counts as 1.
  return nearest <= 576.0f / zoom ? kTransformHitOutline : kTransformHitNone;
}

ResultCode CXFormOverlayManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                               int32_t set) {
  // The two halves joined as an address. Some messages carry a number there instead, and their
  // cases use low, high or JoinParam.
  void* record = PointerFromParam<void>(low, high);
  switch (message) {
    case kMsgSelectTool:
      // Another tool chosen elsewhere commits the session. The overlay's own tool switches come
      // with itself as the sender and must not end what they belong to.
      if (low != kMoveToolId && IsSessionActive() != 0 && sender != this) {
        (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseEnd);
        EndSession(client_, 1);
      }
      return kResultSuccess;
    case kMsgCanvasChanged:
    case 0xFF001005u:
    case 0xFF00100Fu:
    case 0xFF001023u:
    case 0xFF001029u:
    case 0xFF00102Bu:
    case 0xFF00102Cu:
    case 0xFF00102Du:
    case kMsgPreCommand:
      // Abandoned (0): the client gets the state the session began with.
      if (message == kMsgPreCommand && set == 1 && JoinParam(low, high) == 0 && IsSessionActive() != 0 &&
          inCallback_ == 0) {
        CancelToInitial();
        return kResultSuccess;
      }
      // The inCallback_ test keeps the session alive when the client itself changes the canvas
      // from within its callback.
      if (set == 1 && IsSessionActive() != 0 && inCallback_ == 0) {
        const int64_t param = JoinParam(low, high);
        (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_,
                                    param == 0 ? kTransformPhaseApply : kTransformPhaseEnd);
        EndSession(client_, 1);
      }
      return kResultSuccess;
    case kMsgScriptStopped:
      if (set == 1 && IsSessionActive() != 0 && inCallback_ == 0) {
        (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseEnd);
        EndSession(client_, 1);
      }
      return kResultSuccess;
    case kMsgFrontCanvas:
      SetCanvas(static_cast<CCanvas*>(record));
      return kResultSuccess;
    // Needs no test for a session, since both calls below return at once without a client. The
    // session ends before the canvas changes, so the frame is still marked on the canvas it was
    // drawn over.
    case kMsgDocumentToFront: {
      (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseEnd);
      EndSession(client_, 1);
      auto* document = dynamic_cast<CDocument*>(sender);
      if (document != nullptr) SetCanvas(document->canvas);
      return kResultSuccess;
    }
    case kMsgCursorQuery:
      if (IsSessionActive() != 0 && canvas_ != nullptr && widget_ != nullptr && record != nullptr) {
        CAppBase* app = GetApp();
        Point p = app != nullptr ? app->GetCursorPosition() : Point{};
        widget_->ScreenToLocal(&p);
        *static_cast<int32_t*>(record) = GetCursorId(p);
      }
      return kResultSuccess;
    case kMsgTintColour:
      if (set == 1 && record != nullptr) {
        Recolour(*static_cast<uint32_t*>(record));
        (void)UpdateTransformOverlay(1);
      }
      return kResultSuccess;
    case kMsgMenuChoice:
      // The menu manager names the text list a choice came from by its id in
      // the sender's place; it is no object.
      if (reinterpret_cast<intptr_t>(sender) == kMenuSender) return RunMenuCommand(static_cast<uint32_t>(low), high);
      return kResultSuccess;
    case kMsgShortcut:
      // A parameter of -1 and commands outside the list are dropped here; the others run through
      // the UI manager.
      if (JoinParam(low, high) != -1 && IsShortcutPassedOn(static_cast<uint32_t>(low))) {
        vCCmdTarget* ui = nullptr;
        if (CKDWUIManagerLink* link = GetUIManagerLink(&ui)) return link->RunCommand(ui, static_cast<uint32_t>(low), 0, this);
      }
      return kResultSuccess;
    case kMsgOverlayVisible:
      SetVisible(JoinParam(low, high) != 0 ? 1 : 0, 0);
      return kResultSuccess;
    case kMsgSessionQuery:
      if (set == 0 && record != nullptr) *static_cast<int32_t*>(record) = IsSessionActive();
      return kResultSuccess;
    case kMsgWholePixels:
      if (record == nullptr) return kResultSuccess;
      if (set == 1)
        wholePixel_ = *static_cast<int32_t*>(record) != 0 ? 1 : 0;
      else
        *static_cast<int32_t*>(record) = wholePixel_;
      return kResultSuccess;
    case kMsgQuickAction:
      // Values from 0 to 8 alone are actions, 8 being the default branch of the switch. The flip
      // and reset actions share the menu's code; the turns are relative.
      if (high != 0 || low < 0 || low > 8) return kResultSuccess;
      switch (low) {
        case 0: return RunMenuCommand(kTransformMenuFlipH, 0);
        case 1: return RunMenuCommand(kTransformMenuFlipV, 0);
        case 2: RotateBy(-0.25f, 1); return kResultSuccess;
        case 3: RotateBy(0.25f, 1); return kResultSuccess;
        case 4: RotateBy(0.5f, 1); return kResultSuccess;
        case 5: return RunMenuCommand(kTransformMenuResetAll, 0);
        case 6: return RunMenuCommand(kTransformMenuResetPosition, 0);
        case 7: return RunMenuCommand(kTransformMenuResetScale, 0);
        default: return RunMenuCommand(kTransformMenuResetRotation, 0);
      }
    case kMsgModeChanged:
      if (set == 1 && IsSessionActive() != 0 && inCallback_ == 0) {
        // Goes back to the content the session began with when the mode is off or the second
        // rectangle is empty or turned over.
        current_.content = JoinParam(low, high) != 0 && ValidRect(initial_.secondRect) ? initial_.secondRect : initial_.content;
        SetPerspectiveFactor();
        (void)ApplyChange(0);
        (void)ApplyChange(1);
      }
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

// ---- drawing ----

void CXFormOverlayManager::Recolour(uint32_t argb) {
  // Keeps hue and saturation and sets the lightness to 0.8, so the frame is light whatever the
  // tint. By the usual HLS formulas pure red becomes 0xFF9999. A grey has no hue to keep and takes
  // 0xCC, which is 0.8 x 255.
  const float r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  const float g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  const float b = static_cast<float>(argb & 0xFF) / 255.0f;
  float h = 0.0f, l = 0.0f, s = 0.0f;
  RGBToHLS(r, g, b, &h, &l, &s);
  uint32_t rgb = 0xCCCCCCu;
  if (s != 0.0f) {
    float nr = 0.0f, ng = 0.0f, nb = 0.0f;
    HLSToRGB(h, 0.8f, s, &nr, &ng, &nb);
    const auto byte = [](float v) { return static_cast<uint32_t>(std::clamp<long>(std::lround(v * 255.0f), 0, 255)); };
    rgb = (byte(nr) << 16) | (byte(ng) << 8) | byte(nb);
  }
  // The alpha of colour_ is kept and that of the argument ignored.
  colour_ = (colour_ & 0xFF000000u) | rgb;
}

ResultCode CXFormOverlayManager::UpdateTransformOverlay(int32_t refresh) {
  if (canvas_ == nullptr || widget_ == nullptr) return kResultSuccess;
  // Lays the frame out in view coordinates, marks its area and notes it as drawn. This overwrites
  // the note of the old frame, so a caller that moves the frame calls InvalidateLastDrawn first.
  // Without a shown session nothing but the refresh is left.
  if (client_ != nullptr && callback_ != nullptr && shown_ != 0) {
    Vec2 points[5];
    // Free corners are taken as they stand; otherwise they are computed, under perspective with
    // the extra factor of the pivot's place.
    if ((static_cast<uint32_t>(current_.flags) & kTransformFreeCorners) != 0)
      std::copy(current_.corners, current_.corners + 4, points);
    else
      OrdinaryCorners(current_, PerspectiveOn() != 0 ? current_.uniformFactor : 1.0f, points);
    points[4] = Add(CentreOf(current_), current_.pivotOffset);
    for (Vec2& p : points) canvas_->CanvasToView(&p);
    std::copy(points, points + 5, view_);
    InvalidateOverlay(view_);
    std::copy(view_, view_ + 5, drawn_);
    drawnMark_ = 1;
  }
  if (refresh != 0) (void)widget_->Refresh();
  return kResultSuccess;
}

// Marks the four lines and the boxes of the handles, not the whole frame, so its inside need not
// be redrawn. The points must be view coordinates.
void CXFormOverlayManager::InvalidateOverlay(const Vec2* points) {
  if (canvas_ == nullptr || widget_ == nullptr || points == nullptr) return;
  for (int32_t k = 0; k < 4; ++k) InvalidateLineArea(points[k], points[(k + 1) % 4], 3.0f, widget_, 0);
  const float theta = (current_.rotation + canvas_->rotation) * kTwoPi;
  auto boxes = [&](const CImage* image, bool atCorners) {
    if (image == nullptr) return;
    const int32_t w = image->GetWidth();
    const int32_t h = image->GetHeight();
    // The halves are cut to whole numbers but the width is kept: 15 gives -7 to 8.
    const Rect centred{-w / 2, -h / 2, -w / 2 + w, -h / 2 + h};
    for (int32_t k = 0; k < 4; ++k) {
      Vec2 at = points[k];
      if (!atCorners) at = Vec2{(points[k].x + points[(k + 1) % 4].x) / 2.0f, (points[k].y + points[(k + 1) % 4].y) / 2.0f};
      // Corners 1 and 3 and edges 0 and 2 stand a quarter turn on.
      const bool quarter = atCorners ? (k & 1) != 0 : (k & 1) == 0;
      const Rect bounds = RotatedRectBounds(centred, quarter ? theta + kTwoPi / 4.0f : theta);
      const int32_t x = static_cast<int32_t>(std::lround(at.x));
      const int32_t y = static_cast<int32_t>(std::lround(at.y));
      // One pixel more on each side leaves room for the rounded centre and the soft rim of a
      // turned image.
      widget_->InvalidateRect(Rect{bounds.left + x - 1, bounds.top + y - 1, bounds.right + x + 1, bounds.bottom + y + 1}, 0);
    }
  };
  boxes(cornerImage_, true);
  boxes(edgeImage_, false);
}

void CXFormOverlayManager::InvalidateLastDrawn() {
  // drawn_ means something only once a frame has been laid out; drawnMark_ says so and is cleared
  // when the frame goes.
  if (drawnMark_ != 0 && canvas_ != nullptr && widget_ != nullptr && client_ != nullptr && callback_ != nullptr)
    InvalidateOverlay(drawn_);
}

// The direction that halves the corner, from the sum of the unit vectors to both neighbours; as
// unit vectors, a longer side pulls no harder. For a corner at (0, 0) with neighbours (0, 10) and
// (10, 0) the sum is (1, 1), an eighth of a turn.
float CXFormOverlayManager::CornerAngle(Vec2 previous, Vec2 corner, Vec2 next) {
  Vec2 a = Sub(previous, corner);
  Vec2 b = Sub(next, corner);
  const float la = std::hypot(a.x, a.y);
  const float lb = std::hypot(b.x, b.y);
  if (la > 0.0f) a = Scale(a, 1.0f / la);
  if (lb > 0.0f) b = Scale(b, 1.0f / lb);
  const Vec2 s = Add(a, b);
  // On a straight line the two vectors cancel out and the sum has no direction, so the one away
  // from the previous corner is used.
  if (s.x == 0.0f && s.y == 0.0f) return std::atan2(-a.y, -a.x);
  return std::atan2(s.y, s.x);
}

ResultCode CXFormOverlayManager::DrawEdge(const Rect& clip, CImageBase* image, Vec2 from, Vec2 to) const {
  const uint32_t alpha = colour_ >> 24;
  // Halves the way to 255, so 128 gives 191; darker halves the value, so 128 gives 64. Light and
  // dark together keep the line visible on bright and dark pictures alike.
  auto lighter = [](uint32_t x) { return x + (255 - x) / 2; };
  auto darker = [](uint32_t x) { return x - x / 2; };
  const uint32_t la = lighter(alpha);
  uint32_t light = (la << 24) | (lighter((colour_ >> 16) & 0xFF) << 16) | (lighter((colour_ >> 8) & 0xFF) << 8) |
                   lighter(colour_ & 0xFF);
  uint32_t dark = (la << 24) | (darker((colour_ >> 16) & 0xFF) << 16) | (darker((colour_ >> 8) & 0xFF) << 8) |
                  darker(colour_ & 0xFF);
  // Dimmed lines have a third of the strength, 85 instead of 255.
  const uint32_t level = dim_ != 0 ? static_cast<uint32_t>(shown_) / 3 : static_cast<uint32_t>(shown_);
  // Scales the alpha by (level + 1) / 256: level 255 leaves it as it is, and level 85 turns 255
  // into 85. The shift by 8 beforehand keeps the product within 32 bits.
  light = (light & 0x00FFFFFFu) | ((((light >> 8) * (level + 1)) >> 24) << 24);
  dark = (dark & 0x00FFFFFFu) | ((((dark >> 8) * (level + 1)) >> 24) << 24);
  return DrawTwoToneLine(light, dark, from, to, clip, image);
}

ResultCode CXFormOverlayManager::OnDraw(void* context, CWidget*, const Rect& clip, CImage* image, int32_t) {
  auto* self = static_cast<CXFormOverlayManager*>(context);
  if (self == nullptr || image == nullptr) return kResultSuccess;
  // Handles are drawn after the lines so that they lie on top. The highlight further down does not
  // depend on a session and comes last.
  if (self->Ready()) {
    const Vec2* c = self->view_;
    for (int32_t k = 0; k < 4; ++k) (void)self->DrawEdge(clip, image, c[k], c[(k + 1) % 4]);
    if (self->cornerImage_ != nullptr) {
      for (int32_t k = 0; k < 4; ++k) {
        const float angle = -CornerAngle(c[(k + 3) % 4], c[k], c[(k + 1) % 4]) - kTwoPi / 3.0f;
        (void)DrawImageRotated(image, clip, self->cornerImage_, c[k], angle);
      }
    }
    const Vec2 e0 = Sub(c[0], c[1]);
    const Vec2 e2 = Sub(c[2], c[1]);
    // The sign tells which way round the corners run. For an upright frame of w by h it is -w x h;
    // for a mirrored one it is positive, and the edge handles are then turned by a further half
    // turn.
    const float o = e0.x * e2.y - e0.y * e2.x;
    if (self->edgeImage_ != nullptr && (static_cast<uint32_t>(self->current_.flags) & kTransformIndependentScale) != 0) {
      for (int32_t k = 0; k < 4; ++k) {
        const Vec2 e = Sub(c[(k + 1) % 4], c[k]);
        const float phi = std::atan2(e.y, e.x);
        const float turn = (o < 0.0f ? kTwoPi / 4.0f : 3.0f * kTwoPi / 4.0f) - phi;
        (void)DrawImageRotated(image, clip, self->edgeImage_, Add(c[k], Scale(e, 0.5f)), turn);
      }
    }
  }
  if (self->highlight_.IsActive() != 0) (void)self->highlight_.DrawHighlight(clip, image);
  return kResultSuccess;
}

int32_t CXFormOverlayManager::OnHeartbeat(void* context, CWidget*) {
  auto* self = static_cast<CXFormOverlayManager*>(context);
  if (self == nullptr) return 0;
  (void)self->highlight_.TickFade();
  // Once the state has rested for longer than kQuietMs the lines return to full strength. A hidden
  // frame is left alone.
  if (self->dim_ != 0 && self->client_ != nullptr && self->callback_ != nullptr && self->shown_ != 0 &&
      plat::MillisecondClock() - self->lastChange_ > kQuietMs) {
    self->dim_ = 0;
    (void)self->UpdateTransformOverlay(1);
  }
  return 0;
}

int32_t CXFormOverlayManager::GetCursorId(Point viewPoint) const {
  if (!Ready()) return 0;
  static constexpr int32_t kResize[8] = {32, 30, 33, 31, 32, 30, 33, 31};
  // The angle in eighths of a turn, as neighbouring handles also lie an eighth apart. A quarter
  // turn gives 2, so handle 0 then takes the cursor that handle 2 has on an upright frame.
  int32_t q = static_cast<int32_t>(std::lround((canvas_->rotation + current_.rotation) * 8.0f)) % 8;
  // The remainder of a negative number is negative in C++: -1 becomes 7.
  if (q < 0) q += 8;
  const int32_t h = HitTest(viewPoint);
  if (h >= 0 && h <= 7) return kResize[(q + h) % 8];
  if (h == kTransformHitInside) return 35;
  if (h == kTransformHitOutline && (static_cast<uint32_t>(current_.flags) & kTransformRotate) != 0) return 40;
  return 41;
}

// ---- editing ----

int32_t CXFormOverlayManager::OnLeftDown(void* context, CWidget*, CWidget** out, Point point) {
  // Handles a whole drag within the press: it starts it, follows the pointer in a loop and ends
  // it. A highlight being placed takes the press before the frame does.
  auto* self = static_cast<CXFormOverlayManager*>(context);
  if (self == nullptr) return 0;
  if (self->highlight_.placing != 0) {
    if (out != nullptr) *out = self->widget_;
    Vec2 p{static_cast<float>(point.x), static_cast<float>(point.y)};
    return self->highlight_.PlaceByDrag(p) != kResultSuccess ? 1 : 1;
  }
  if (self->IsSessionActive() == 0 || self->canvas_ == nullptr) return 0;
  const int32_t hit = self->HitTest(point);
  const int32_t pressed = self->Drag(out, point, 0);
  if (pressed != 0) return pressed;
  if (hit != kTransformHitNone) {
    CAppBase* app = GetApp();
    // Follows the pointer by asking for its position, and lets messages through on each round so
    // that redrawing and timers go on. Those messages may end the session, which is why Drag tests
    // Ready again on every call.
    while (app != nullptr && app->IsPrimaryButtonDown() != 0) {
      Point p = app->GetCursorPosition();
      if (self->widget_ != nullptr) self->widget_->ScreenToLocal(&p);
      (void)self->Drag(out, p, 1);
      if (app->YieldToMessages(1) != kResultSuccess) break;
    }
    // A busy program may see the button up before the pointer's last moves:
    // the drag ends where the button came up.
    Point up;
    if (self->widget_ != nullptr && plat::LastButtonReleasePoint(plat::kVirtualKeyLeftButton, &up.x, &up.y)) {
      self->widget_->ScreenToLocal(&up);
      (void)self->Drag(out, up, 1);
    }
  }
  (void)self->Drag(out, point, 2);
  // The press counts as taken if Drag named the widget, which also covers some presses beside the
  // frame.
  return out != nullptr && *out != nullptr ? 1 : 0;
}

// Stage 0 is the press, 1 a move and 2 the release. The answer is 0 except where the canvas's own
// pan gives another; a caught handle shows in out and g_drag.hit instead.
int32_t CXFormOverlayManager::Drag(CWidget** out, Point point, int32_t stage) {
  if (!Ready()) return 0;
  auto capture = [&] {
    if (out != nullptr) *out = widget_;
  };
  if (stage == 0) {
    if (plat::IsAsyncKeyDown(0x20) && canvas_->busy == 0) {
      // The space bar pans the view, as it does over the bare canvas: the
      // view's drag runs until the button or the key comes up.
      g_drag.hit = kTransformHitNone;
      capture();
      return canvas_->OnRightButtonDown();
    }
    g_drag.hit = HitTest(point);
    if (g_drag.hit == kTransformHitNone) {
      CToolBase* tool = canvas_->currentTool;
      // A press beside the frame starts no drag. It is still claimed if the move tool is current
      // with its switch at 0 and the client is the canvas's current layer, compared by address.
      const bool moveTool = tool != nullptr && tool->GetToolId() == kMoveToolId &&
                            tool->GetProperty(kPropertyOptionSwitch) == 0.0f;
      if (moveTool && static_cast<void*>(canvas_->GetCurrentLayer()) == client_) capture();
      return 0;
    }
    capture();
    widget_->SetFocus(0);
    Vec2 press{static_cast<float>(point.x), static_cast<float>(point.y)};
    // Kept in canvas coordinates, so that distances fit the state whatever zoom and rotation the
    // view has.
    canvas_->ViewToCanvas(&press);
    if (CDocument* document = DocumentOf(canvas_)) (void)document->ResetSnapState();
    g_drag.start = current_;
    g_drag.press = press;
    g_drag.pivot = PivotOf(current_);
    g_drag.anchor = AnchorOf(current_);
    g_drag.toPivot = Sub(g_drag.pivot, press);
    g_drag.angle = std::atan2(g_drag.toPivot.y, g_drag.toPivot.x);
    g_drag.length = std::hypot(g_drag.toPivot.x, g_drag.toPivot.y);
    g_drag.perspective = PerspectiveOn();
    // The widget gets the input until the release, also when the pointer leaves it.
    if (auto* root = dynamic_cast<CBackdrop*>(widget_->GetRootBackdrop())) root->PushModal(widget_);
    g_drag.last = Point{static_cast<int32_t>(std::lround(press.x)), static_cast<int32_t>(std::lround(press.y))};
    (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseDragBegin);
    return 0;
  }
  if (g_drag.hit == kTransformHitNone) return 0;
  if (stage == 1) {
    DragMove(point);
    return 0;
  }
  (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseDragEnd);
  if (auto* root = dynamic_cast<CBackdrop*>(widget_->GetRootBackdrop())) {
    // Taken off only while it is still on top, so something modal that opened during the drag is
    // not closed in its place.
    if (TopModalWidget() == widget_) (void)root->PopModal();
  }
  if (CDocument* document = DocumentOf(canvas_)) (void)document->ResetSnapState();
  g_drag.hit = kTransformHitNone;
  return 0;
}

void CXFormOverlayManager::DragMove(Point point) {
  Vec2 m{static_cast<float>(point.x), static_cast<float>(point.y)};
  canvas_->ViewToCanvas(&m);
  // The loop asks again even while the mouse rests; a pointer still on the last point needs no new
  // work.
  if (m.x == static_cast<float>(g_drag.last.x) && m.y == static_cast<float>(g_drag.last.y)) return;
  const TransformState& s0 = g_drag.start;
  const uint32_t flags = static_cast<uint32_t>(current_.flags);
  const int32_t shift = ShiftDown();
  // Runs from the pointer to the pivot like toPivot at the press, so the difference of the two
  // angles is the turn made.
  const Vec2 v = Sub(g_drag.pivot, m);
  const float angle = std::atan2(v.y, v.x);
  Vec2 delta = Sub(m, g_drag.press);
  // Keeps the larger part: (7, -3) becomes (7, 0). Equal parts keep the vertical one.
  auto axisLock = [](Vec2 d) { return std::fabs(d.x) > std::fabs(d.y) ? Vec2{d.x, 0.0f} : Vec2{0.0f, d.y}; };
  auto turned = [&]() {
    float r = WrapTurn((angle - g_drag.angle) / kTwoPi + s0.rotation);
    // With Shift the rotation goes in steps of 15 degrees: 0.13 turns times 24 is 3.12, rounded to
    // 3, which gives 0.125.
    if (shift != 0) r = WrapTurn(std::round(r * 24.0f) / 24.0f);
    return r;
  };
  const int32_t hit = g_drag.hit;
  // With perspective on, ApplyChange builds the corners anew from the parameters, so such a drag
  // has to change scale, rotation and translation rather than corners.
  const bool freeCorners = (flags & kTransformFreeCorners) != 0 && g_drag.perspective == 0;
  auto moveAll = [&]() {
    if (shift != 0) delta = axisLock(delta);
    // Corners and translation move together, whichever of them defines the frame, so the pivot
    // stays with the content.
    for (int32_t k = 0; k < 4; ++k) current_.corners[k] = Add(s0.corners[k], delta);
    current_.translation = Add(s0.translation, delta);
  };
  if (freeCorners) {
    if (hit >= 0 && hit <= 7 && (hit & 1) == 0) {
      const int32_t i = hit / 2;
      Vec2 corners[4];
      std::copy(current_.corners, current_.corners + 4, corners);
      if (shift == 0) {
        corners[i] = Add(s0.corners[i], delta);
        if (CDocument* document = DocumentOf(canvas_)) document->SnapPoint(&corners[i]);
      } else {
        delta = axisLock(delta);
        Vec2 dragged = Add(s0.corners[i], delta);
        if (CDocument* document = DocumentOf(canvas_)) document->SnapPoint(&dragged);
        const Vec2 e = Sub(dragged, s0.corners[i]);
        corners[i] = dragged;
        // With Shift the opposite corner moves along and the two neighbours move the other way.
        // The four shifts add up to zero, so the middle of the corners stays put: dragging corner
        // 0 by (5, 0) moves 2 by (5, 0) and 1 and 3 by (-5, 0).
        corners[(i + 2) % 4] = Add(s0.corners[(i + 2) % 4], e);
        corners[(i + 1) % 4] = Sub(s0.corners[(i + 1) % 4], e);
        corners[(i + 3) % 4] = Sub(s0.corners[(i + 3) % 4], e);
      }
      // A fold or a turned-over frame is refused: the shape stays.
      if (Convex(corners)) std::copy(corners, corners + 4, current_.corners);
    } else if (hit == kTransformHitInside && (flags & kTransformMove) != 0) {
      moveAll();
    } else if (hit == kTransformHitOutline && (flags & kTransformRotate) != 0) {
      const float r = turned();
      TurnCornersAbout(&current_, s0.corners, g_drag.pivot, (r - s0.rotation) * kTwoPi);
      current_.rotation = r;
    }
  } else {
    if (hit >= 0 && hit <= 7 && (flags & kTransformScale) != 0) {
      // How much further from the pivot the pointer is than at the press: 150 against 100 gives
      // 1.5, and a scale of 2 becomes 3. A press right on the pivot has no length to divide by and
      // leaves the scale alone.
      const float ratio = g_drag.length > 0.0f ? std::hypot(v.x, v.y) / g_drag.length : 1.0f;
      float sx = s0.scaleX;
      float sy = s0.scaleY;
      // The right and left handles change the width alone, the top and bottom ones the height
      // alone, and a corner both.
      if ((flags & kTransformIndependentScale) != 0 && (hit == 3 || hit == 7)) {
        sx = ratio * s0.scaleX;
      } else if ((flags & kTransformIndependentScale) != 0 && (hit == 1 || hit == 5)) {
        sy = ratio * s0.scaleY;
      } else {
        sx = ratio * s0.scaleX;
        sy = ratio * s0.scaleY;
      }
      current_.scaleX = ClampScale(sx);
      current_.scaleY = ClampScale(sy);
      // Taken from the clamped scales, so pivot and corners follow what was really applied and not
      // what the pointer asked for.
      const float fx = s0.scaleX != 0.0f ? current_.scaleX / s0.scaleX : 1.0f;
      const float fy = s0.scaleY != 0.0f ? current_.scaleY / s0.scaleY : 1.0f;
      current_.pivotOffset = Vec2{s0.pivotOffset.x * fx, s0.pivotOffset.y * fy};
      // The pivot offset grows with the content and the translation gives way by the same amount,
      // so the pivot stays. With offset 10, translation 5 and twice the scale, the offset is 20
      // and the translation -5; the sum is 15 as before.
      current_.translation = Sub(Add(s0.translation, s0.pivotOffset), current_.pivotOffset);
      std::copy(s0.corners, s0.corners + 4, current_.corners);
      ScaleCornersAbout(&current_, g_drag.pivot, fx, fy);
    } else if (hit == kTransformHitInside && (flags & kTransformMove) != 0) {
      moveAll();
    } else if (hit == kTransformHitOutline && (flags & kTransformRotate) != 0) {
      const float r = turned();
      const float dr = (r - s0.rotation) * kTwoPi;
      // Keeps the pivot in place while the content turns around it. Offset (10, 0) and translation
      // (0, 0) after a quarter turn give translation (10, -10) and offset (0, 10), whose sum is
      // still (10, 0).
      current_.translation = Add(g_drag.anchor, Turn(Sub(s0.translation, g_drag.anchor), dr));
      current_.pivotOffset = Turn(s0.pivotOffset, dr);
      current_.rotation = r;
      TurnCornersAbout(&current_, s0.corners, g_drag.pivot, dr);
    }
  }
  // Rotations never snap to the grid.
  CDocument* document = DocumentOf(canvas_);
  // The document's own setting, switched off for this one ApplyChange and put back right after it.
  // A return added in between would leave the user's grid off.
  const int32_t gridSnap = document != nullptr ? document->grid.snap : 0;
  if (hit == kTransformHitOutline && document != nullptr) document->grid.snap = 0;
  SetPerspectiveFactor();
  (void)ApplyChange(1);
  if (document != nullptr) document->grid.snap = gridSnap;
  g_drag.last = Point{static_cast<int32_t>(std::lround(m.x)), static_cast<int32_t>(std::lround(m.y))};
}

// Turns by the given amount, or with relative 0 to it: from 0.1 to 0.25 is a turn of 0.15. Does
// nothing when the session does not allow rotation.
void CXFormOverlayManager::RotateBy(float turns, int32_t relative) {
  if (!Ready() || (static_cast<uint32_t>(current_.flags) & kTransformRotate) == 0) return;
  const float d = relative != 0 ? turns : turns - current_.rotation;
  const Vec2 pivot = PivotOf(current_);
  const Vec2 anchor = AnchorOf(current_);
  const float radians = d * kTwoPi;
  const bool freeCorners = (static_cast<uint32_t>(current_.flags) & kTransformFreeCorners) != 0 && PerspectiveOn() == 0;
  // Free corners are turned directly and keep translation and offset; otherwise both are turned so
  // that the pivot stays.
  if (!freeCorners) {
    current_.translation = Add(anchor, Turn(Sub(current_.translation, anchor), radians));
    current_.pivotOffset = Turn(current_.pivotOffset, radians);
  }
  const Vec2 corners[4] = {current_.corners[0], current_.corners[1], current_.corners[2], current_.corners[3]};
  TurnCornersAbout(&current_, corners, pivot, radians);
  current_.rotation = WrapTurn(current_.rotation + d);
  SetPerspectiveFactor();
  (void)ApplyChange(1);
}

// Takes two scales, but uses the first for both directions when the session does not allow
// independent scaling. The pivot keeps its place as in a drag.
void CXFormOverlayManager::ScaleTo(const float* scale) {
  if (!Ready() || scale == nullptr || (static_cast<uint32_t>(current_.flags) & kTransformScale) == 0) return;
  const float sx = ClampScale(scale[0]);
  const float sy = ClampScale((static_cast<uint32_t>(current_.flags) & kTransformIndependentScale) != 0 ? scale[1] : scale[0]);
  const Vec2 pivot = PivotOf(current_);
  // The corners know no scale of their own, so they are changed by the ratio of new to old; an old
  // scale of 0 has no ratio and counts as 1.
  const float fx = current_.scaleX != 0.0f ? sx / current_.scaleX : 1.0f;
  const float fy = current_.scaleY != 0.0f ? sy / current_.scaleY : 1.0f;
  const Vec2 old = current_.pivotOffset;
  current_.pivotOffset = Vec2{old.x * fx, old.y * fy};
  current_.translation = Sub(Add(current_.translation, old), current_.pivotOffset);
  ScaleCornersAbout(&current_, pivot, fx, fy);
  current_.scaleX = sx;
  current_.scaleY = sy;
  SetPerspectiveFactor();
  (void)ApplyChange(1);
}

void CXFormOverlayManager::SetScale(float scaleX, float scaleY) {
  const float scale[2] = {scaleX, scaleY};
  ScaleTo(scale);
}

void CXFormOverlayManager::SetRotation(float turns) { RotateBy(turns, 0); }

// Takes the same path as a key pressed on the widget, and answers 1 when the key was used.
int32_t CXFormOverlayManager::HandleKey(int32_t key) {
  CWidget* out = nullptr;
  return KeyDown(widget_, &out, key);
}

// The client is given the initial state to apply while the session still runs. The frame as it
// stands is marked for redrawing before current_ is replaced, and the quiet end that follows then
// carries the initial state too.
void CXFormOverlayManager::CancelToInitial() {
  (void)NotifyTransformClient(client_, firstWord_, secondWord_, &initial_, kTransformPhaseApply);
  (void)UpdateTransformOverlay(0);
  current_ = initial_;
  EndSession(client_, 1);
}

int32_t CXFormOverlayManager::OnKeyDown(void* context, CWidget* widget, CWidget** out, int32_t key) {
  auto* self = static_cast<CXFormOverlayManager*>(context);
  return self != nullptr ? self->KeyDown(widget, out, key) : 0;
}

int32_t CXFormOverlayManager::KeyDown(CWidget*, CWidget** out, int32_t key) {
  if (!Ready()) return 0;
  const uint32_t flags = static_cast<uint32_t>(current_.flags);
  auto consumed = [&] {
    if (out != nullptr) *out = widget_;
    return 1;
  };
  switch (key) {
    // Tab commits the state and then asks the client for its next object, or with Shift for the
    // previous one.
    case 9:
      (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseEnd);
      (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_,
                                  ShiftDown() != 0 ? kTransformPhasePrevious : kTransformPhaseNext);
      return consumed();
    case 'H':
    case 'h':
    case 'V':
    case 'v':
      if ((flags & kTransformFlip) != 0) {
        int32_t& flip = key == 'H' || key == 'h' ? current_.mirrorX : current_.mirrorY;
        // Mirroring is a flag in the state for the client to act on; the frame's corners are not
        // exchanged.
        flip = flip != 0 ? 0 : 1;
        (void)ApplyChange(1);
      }
      return consumed();
    case 'Z':
    case 'z':
      // A plain Z is not consumed and stays free for other uses. With Control it gives up the
      // whole session, not just the last step.
      if (ControlDown() == 0) return 0;
      CancelToInitial();
      return consumed();
    case kKeyCodeLeft:
    case kKeyCodeRight:
    case kKeyCodeUp:
    case kKeyCodeDown: {
      if ((flags & kTransformMove) == 0) return 0;
      const float step = ShiftDown() != 0 ? 10.0f : 1.0f;
      Vec2 d;
      if (key == kKeyCodeLeft) d.x = -step;
      if (key == kKeyCodeRight) d.x = step;
      if (key == kKeyCodeUp) d.y = -step;
      if (key == kKeyCodeDown) d.y = step;
      // Translation and corners both take the step, since which of them defines the frame depends
      // on the flags.
      current_.translation = Add(current_.translation, d);
      for (Vec2& corner : current_.corners) corner = Add(corner, d);
      (void)ApplyChange(1);
      return consumed();
    }
    case kKeyCodePageUp:
    case kKeyCodePageDown:
      if (PerspectiveOn() == 0) return 0;
      // Chooses the neighbouring wall of the active canvas's perspective at the pivot; ApplyChange
      // then fits the frame to the new wall.
      if (CCanvas* active = ActiveCanvas(); active != nullptr && DocumentOf(active) != nullptr) {
        Vec2 pivot = PivotOf(current_);
        active->CanvasToView(&pivot);
        (void)DocumentOf(active)->perspective.SelectNextWall(key == kKeyCodePageUp ? 1 : 0, &pivot);
      }
      (void)ApplyChange(1);
      return consumed();
    default:
      return 0;
  }
}

int32_t CXFormOverlayManager::OnWheel(void* context, CWidget* widget, CWidget** out, Point point, int32_t horizontal,
                                      int32_t vertical) {
  auto* self = static_cast<CXFormOverlayManager*>(context);
  return self != nullptr ? self->Wheel(widget, out, point, horizontal, vertical) : 0;
}

int32_t CXFormOverlayManager::Wheel(CWidget*, CWidget** out, Point point, int32_t horizontal, int32_t vertical) {
  if (highlight_.placing != 0) {
    if (out != nullptr) *out = widget_;
    return 1;
  }
  // Away from the frame the wheel is not consumed. While a highlight is being placed it is
  // swallowed.
  if (!Ready() || HitTest(point) == kTransformHitNone) return 0;
  if (out != nullptr) *out = widget_;
  // The canvas's wheel setting decides between moving and scaling, and Control always means
  // scaling. A move takes a third of the wheel's amount.
  if (ControlDown() == 0 && GetCanvasViewSettings().wheelMode != 0) {
    current_.translation = Sub(current_.translation,
                               Vec2{static_cast<float>(horizontal) / 3.0f, static_cast<float>(vertical) / 3.0f});
    (void)ApplyChange(1);
    return 1;
  }
  // In proportion to the present scale: a wheel value of 120 takes 12 percent off, so 1 becomes
  // 0.88, and -120 gives 1.12.
  const float sx = std::max(kMinWheelScale, current_.scaleX - current_.scaleX * 0.001f * static_cast<float>(vertical));
  const float sy = std::max(kMinWheelScale, current_.scaleY - current_.scaleY * 0.001f * static_cast<float>(vertical));
  if (sx != current_.scaleX || sy != current_.scaleY) {
    const Vec2 anchor = AnchorOf(current_);
    // The offset changes by the same ratio as the scale, 10 becoming 8.8 for a scale from 1 to
    // 0.88, and the translation makes up for it, so the anchor and with it the pivot stay.
    current_.pivotOffset = Vec2{current_.pivotOffset.x / (current_.scaleX / sx), current_.pivotOffset.y / (current_.scaleY / sy)};
    current_.translation = Sub(anchor, current_.pivotOffset);
    current_.scaleX = sx;
    current_.scaleY = sy;
    (void)ApplyChange(1);
  }
  return 1;
}

int32_t CXFormOverlayManager::OnGesture(void* context, CWidget* widget, CWidget** out, Point, const GestureRecord* gesture,
                                        int32_t stage) {
  auto* self = static_cast<CXFormOverlayManager*>(context);
  return self != nullptr ? self->Gesture(widget, out, gesture, stage) : 0;
}

int32_t CXFormOverlayManager::Gesture(CWidget*, CWidget** out, const GestureRecord* gesture, int32_t stage) {
  if (out != nullptr) *out = widget_;
  if (highlight_.placing != 0 || gesture == nullptr || !Ready()) return 1;
  const float zoom = canvas_->zoom > 0.0f ? canvas_->zoom : 1.0f;
  // The gesture's shift comes in view units: undoing the canvas's rotation and dividing by the
  // zoom gives canvas units, so 30 across at zoom 2 moves the content by 15.
  const Vec2 t = Scale(Turn(Vec2{gesture->dx, gesture->dy}, -canvas_->rotation * kTwoPi), 1.0f / zoom);
  const uint32_t flags = static_cast<uint32_t>(current_.flags);
  if (stage == 0) {
    widget_->SetFocus(0);
    g_gesture.start = current_;
    g_gesture.anchor = AnchorOf(current_);
    // Starts from the shift already made, so the first step doesn't jump.
    g_gesture.lastT = t;
    (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseDragBegin);
    return 1;
  }
  bool changed = false;
  if ((t.x != g_gesture.lastT.x || t.y != g_gesture.lastT.y) && (flags & kTransformMove) != 0) {
    const Vec2 step = Sub(t, g_gesture.lastT);
    current_.translation = Add(current_.translation, step);
    // The start state and the anchor go along with the move. A turn is worked out from them
    // further down and would otherwise throw the content back to where the gesture began.
    g_gesture.start.translation = Add(g_gesture.start.translation, step);
    g_gesture.anchor = Add(g_gesture.anchor, step);
    changed = true;
  }
  // The gesture's scale counts from its beginning, so it is applied to the start state and not to
  // the current one, where it would build up from step to step.
  const float sx = ClampScale(gesture->scale * g_gesture.start.scaleX);
  const float sy = ClampScale(gesture->scale * g_gesture.start.scaleY);
  if ((sx != current_.scaleX || sy != current_.scaleY) && (flags & kTransformScale) != 0) {
    current_.scaleX = sx;
    current_.scaleY = sy;
    changed = true;
  }
  CDocument* document = DocumentOf(canvas_);
  const int32_t gridSnap = document != nullptr ? document->grid.snap : 0;
  // The grid is off while the gesture's step is applied and gets its own setting back below,
  // whichever branch ran.
  if (document != nullptr) document->grid.snap = 0;
  const float r = WrapTurn(g_gesture.start.rotation - gesture->rotation);
  if (r != current_.rotation && (flags & kTransformRotate) != 0) {
    const float g = gesture->rotation * kTwoPi;
    current_.translation = Add(g_gesture.anchor, Turn(Sub(g_gesture.start.translation, g_gesture.anchor), g));
    current_.pivotOffset = Turn(g_gesture.start.pivotOffset, g);
    current_.rotation = r;
    (void)ApplyChange(1);
  } else if (changed) {
    (void)ApplyChange(1);
  }
  if (document != nullptr) document->grid.snap = gridSnap;
  if (stage == 2) (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseDragEnd);
  g_gesture.lastT = t;
  return 1;
}

int32_t CXFormOverlayManager::OnRightDown(void* context, CWidget*, CWidget** out, Point point) {
  auto* self = static_cast<CXFormOverlayManager*>(context);
  if (self == nullptr) return 0;
  if (self->highlight_.placing != 0) {
    if (out != nullptr) *out = self->widget_;
    return 1;
  }
  if (!self->Ready()) return 0;
  if (out != nullptr) *out = self->widget_;
  // A press beside the frame is consumed as well but opens no menu.
  if (self->HitTest(point) == kTransformHitNone) return 1;
  TransformMenu menu;
  if (self->BuildContextMenu(&menu) != kResultSuccess) return 1;
  vCCmdTarget* ui = nullptr;
  CKDWUIManagerLink* link = GetUIManagerLink(&ui);
  CTextList* list = LoadTextList(kMenuSender, nullptr, nullptr, nullptr);
  if (link == nullptr || list == nullptr) return 1;
  list->Clear();
  vCArray<int32_t> checked;
  vCArray<int32_t> disabled;
  // The first failure stops all the steps after it, and no incomplete menu is shown.
  ResultCode code = kResultSuccess;
  for (int32_t i = 0; i < menu.entries.count && code == kResultSuccess; ++i) {
    vCString text;
    // The command's id is also the id of its text, and it is stored with the entry, so the choice
    // comes back as a command for RunMenuCommand.
    GetResourceString(text, menu.entries.data[i], 0);
    code = list->AddEntry(text, static_cast<int32_t>(menu.entries.data[i]));
  }
  for (int32_t i = 0; i < menu.checked.count && code == kResultSuccess; ++i)
    code = checked.Add(static_cast<int32_t>(menu.checked.data[i]));
  for (int32_t i = 0; i < menu.disabled.count && code == kResultSuccess; ++i)
    code = disabled.Add(static_cast<int32_t>(menu.disabled.data[i]));
  // The menu manager sends the choice back as 0xFF001135 from 121002.
  if (code == kResultSuccess) link->ShowPopupMenu(ui, list, &checked, &disabled, self);
  checked.Free();
  disabled.Free();
  return 1;
}

// Fills the menu from what the session allows: commit and cancel first, then the flips, then the
// resets. The menu is emptied at the start, so one object can be used again.
ResultCode CXFormOverlayManager::BuildContextMenu(TransformMenu* menu) const {
  if (menu == nullptr) return kResultBadParameter;
  menu->entries.SetCount(0);
  menu->checked.SetCount(0);
  menu->disabled.SetCount(0);
  const uint32_t flags = static_cast<uint32_t>(initial_.flags);
  ResultCode code = menu->entries.Add(kTransformMenuCommit);
  if (code == kResultSuccess) code = menu->entries.Add(kTransformMenuCancel);
  // Counts the flips and resets on offer; together with disabled it decides about the entry that
  // resets everything.
  int32_t count = 0;
  if (code == kResultSuccess && (flags & kTransformFlip) != 0) {
    code = menu->entries.Add(kTransformMenuSeparator);
    if (code == kResultSuccess) code = menu->entries.Add(kTransformMenuFlipH);
    if (code == kResultSuccess && current_.mirrorX != 0) code = menu->checked.Add(kTransformMenuFlipH);
    if (code == kResultSuccess) code = menu->entries.Add(kTransformMenuFlipV);
    if (code == kResultSuccess && current_.mirrorY != 0) code = menu->checked.Add(kTransformMenuFlipV);
    count = 2;
  }
  int32_t disabled = 0;
  if (code == kResultSuccess && (flags & (kTransformMove | kTransformRotate | kTransformScale)) != 0) {
    code = menu->entries.Add(kTransformMenuSeparator);
    struct Entry {
      uint32_t flag;
      uint32_t id;
      bool same;
    };
    // A reset is greyed when its value equals the starting one exactly; there is nothing to take
    // back then.
    const Entry entries[] = {
        {kTransformMove, kTransformMenuResetPosition, current_.translation == initial_.translation},
        {kTransformScale, kTransformMenuResetScale,
         current_.scaleX == initial_.scaleX && current_.scaleY == initial_.scaleY},
        {kTransformRotate, kTransformMenuResetRotation, current_.rotation == initial_.rotation},
    };
    for (const Entry& e : entries) {
      if (code != kResultSuccess || (flags & e.flag) == 0) continue;
      code = menu->entries.Add(e.id);
      if (code == kResultSuccess && e.same) {
        code = menu->disabled.Add(e.id);
        ++disabled;
      }
      ++count;
    }
  }
  if (code == kResultSuccess && count > 1) {
    code = menu->entries.Add(kTransformMenuSeparator);
    if (code == kResultSuccess) code = menu->entries.Add(kTransformMenuResetAll);
    // Resetting everything needs more than one usable entry. Three resets with just the rotation
    // changed give 3 - 2 = 1, so it is greyed; with the two flips as well and nothing changed it
    // is 5 - 3 = 2, and it stays usable.
    if (code == kResultSuccess && count - disabled <= 1) code = menu->disabled.Add(kTransformMenuResetAll);
  }
  return code;
}

ResultCode CXFormOverlayManager::RunMenuCommand(uint32_t id, int32_t) {
  // The command draws at full strength, and the earlier dimming is put back after the last update.
  const int32_t keptDim = dim_;
  dim_ = 0;
  switch (id) {
    case kTransformMenuCommit:
      SendToUIManagerFlagged(kMsgMenuDecision, this, 1, 0);
      // Set from the session's state after the message, since handling that message may already
      // have ended the session. It keeps EndSession from sending a second decision, and a mark
      // left without a session would silence the next ending.
      endTold_ = IsSessionActive();
      if (IsSessionActive() != 0) {
        (void)NotifyTransformClient(client_, firstWord_, secondWord_, &current_, kTransformPhaseEnd);
        EndSession(client_, 1);
      }
      break;
    case kTransformMenuCancel:
      SendToUIManagerFlagged(kMsgMenuDecision, this, 0, 0);
      endTold_ = IsSessionActive();
      if (IsSessionActive() != 0) CancelToInitial();
      break;
    case kTransformMenuFlipH:
      current_.mirrorX = current_.mirrorX != 0 ? 0 : 1;
      (void)ApplyChange(1);
      break;
    case kTransformMenuFlipV:
      current_.mirrorY = current_.mirrorY != 0 ? 0 : 1;
      (void)ApplyChange(1);
      break;
    case kTransformMenuResetAll:
      // Takes the whole starting state back, with mirroring, pivot and corners, where the single
      // resets below change just their own values.
      current_ = initial_;
      (void)ApplyChange(1);
      break;
    case kTransformMenuResetPosition:
      current_.translation = initial_.translation;
      (void)ApplyChange(1);
      break;
    case kTransformMenuResetScale:
      current_.scaleX = initial_.scaleX;
      current_.scaleY = initial_.scaleY;
      (void)ApplyChange(1);
      break;
    case kTransformMenuResetRotation:
      current_.rotation = initial_.rotation;
      (void)ApplyChange(1);
      break;
    default:
      break;
  }
  dim_ = 0;
  (void)UpdateTransformOverlay(1);
  dim_ = keptDim;
  // Answered for an unknown id too, so the caller takes any choice from this menu as dealt with.
  return kResultHandled;
}
