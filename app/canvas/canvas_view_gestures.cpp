// How the user moves the view of a canvas (right-button drag, middle button,
// wheel, touch, the zoom ladder, a script's replayed view) and how the move,
// rotate and zoom tools act when pressed on it: on the view, or on the
// dynamic renderer's preview of a layer transform. The loops pump messages
// themselves while a button is held, as the stroke loop does.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_guides.h"
#include "app/canvas/canvas_gesture_services.h"
#include "app/canvas/canvas_selection.h"
#include "app/canvas/highlight_overlays.h"
#include "app/canvas/renderer.h"
#include "app/layers/layer_transform_services.h"
#include "framework/imaging/region.h"

namespace {

// Rotations are kept in turns, where 1.0 is a whole circle; this converts between them and the
// radians that atan2 gives and sin and cos take.
constexpr double kTwoPi = 6.2831855;
// The zoom range for the wheel, the drags and touch. SetViewTransform does not use it and has
// limits of its own.
constexpr float kMinZoom = 0.01f;
constexpr float kMaxZoom = 8.0f;
// Zoom change per pixel of horizontal drag, relative to the zoom.
constexpr float kDragZoomRate = 0.004f;
constexpr uint32_t kMessageCanvasRotation = 0xFF00106C;
constexpr uint32_t kMessageFitInWindow = 0xFF001073;
constexpr uint32_t kMessagePlaceSticker = 0xFF001101;
constexpr int32_t kToolIdRotate = 4911;
constexpr int32_t kToolIdZoom = 4912;
// The target that means the view itself. Every other value goes to the renderer's preview of a
// layer transform; negative ones pass the lock check, because they name no layer in the list.
constexpr int32_t kTargetView = -2;

// Answers with the base class's defaults while no host is registered, so that code using
// GetCanvasGestureHost needs no null check.
class AbsentGestureHost final : public CCanvasGestureHost {};
AbsentGestureHost absentGestureHost;
CCanvasGestureHost* registeredGestureHost = nullptr;

// Tells the backbone that a view change begins (end 0) or is over (end 1). Every path that sends a
// 0 has to reach a 1, or listeners stay inside an open change.
void Bracket(CCanvas& canvas, int32_t end) {
  canvas.SendToBackboneFlagged(kMessageViewChangeBracket, &canvas, end, 0);
}

void InvalidateView(CCanvas& canvas, int32_t repaint) {
  if (canvas.viewUpdater != nullptr) canvas.viewUpdater->InvalidateView(repaint);
}

// The drag and touch code calls this on both sides of a change, once for the area the view leaves
// and once for the one it takes.
void OverlayUpdate(CCanvas& canvas) {
  InvalidateView(canvas, 0);
  if (canvas.viewWidget != nullptr) GetCanvasViewHost()->UpdateTransformOverlay(0);
}

void RefreshWidget(CCanvas& canvas) {
  if (canvas.viewWidget != nullptr) canvas.viewWidget->Refresh();
}

// Sends the address of the local copy, split into two 32-bit halves. The copy is gone once this
// returns, so a receiver has to read it during the call, and as the same type T.
template <typename T>
void SendValue(CCanvas& canvas, uint32_t message, T value, bool toUIManager) {
  const int64_t param = ParamFromPointer(&value);
  if (toUIManager) {
    canvas.SendToUIManagerFlagged(message, &canvas, ParamLow(param), ParamHigh(param));
  } else {
    canvas.SendToBackboneFlagged(message, &canvas, ParamLow(param), ParamHigh(param));
  }
}

float ClampZoom(float z) { return std::clamp(z, kMinZoom, kMaxZoom); }

// Moves the view rectangle's top-left corner, through the updater when there
// is one (it keeps its own rectangles in step).
void MoveCanvasTo(CCanvas& canvas, int32_t left, int32_t top) {
  if (canvas.viewUpdater != nullptr) {
    canvas.viewUpdater->MoveCanvasTo(left, top);
    return;
  }
  // The size is read before the rectangle is replaced; only the position changes.
  const int32_t w = canvas.viewRect.Width();
  const int32_t h = canvas.viewRect.Height();
  canvas.viewRect = Rect{left, top, left + w, top + h};
}

// A point of the view in the root widget's coordinates, where the gesture
// loops poll the pointer.
Point ViewPointInRoot(const CCanvas& canvas, Point p) {
  if (canvas.viewWidget != nullptr) canvas.viewWidget->ViewToRoot(&p);
  return p;
}

// The turning point of a drag, in root coordinates as the pointer is: the
// view's centre, or the window's when the canvas fills most of it, so the
// part in sight stays in sight.
Point ViewPivot(const CCanvas& canvas) {
  const Rect& r = canvas.viewRect;
  Point root;
  // The size is multiplied before it is divided, to lose little to integer rounding. A view 900
  // wide gives 1000, so a window 1000 wide still turns about the view's centre; at 901 the product
  // is 1001 and the window's centre is taken. One dimension over the limit is enough.
  if (GetCanvasViewHost()->GetRootSize(&root) != 0 &&
      (root.x < r.Width() * 10 / 9 || root.y < r.Height() * 10 / 9)) {
    return Point{root.x >> 1, root.y >> 1};
  }
  return ViewPointInRoot(canvas, Point{(r.left + r.right) >> 1, (r.top + r.bottom) >> 1});
}

// Radians from -pi to pi, clockwise on the screen since y grows downwards. Left of the pivot the
// value jumps by a whole turn, which is the same direction again. A point on the pivot gives 0.
double AngleAbout(Point p, Point pivot) { return std::atan2(static_cast<double>(p.y - pivot.y), p.x - pivot.x); }

// The overlays of the view come back once it has settled.
void AfterViewChange(CCanvas& canvas) {
  CCanvasGestureHost* gestures = GetCanvasGestureHost();
  if (gestures->ShowsViewOverlays(canvas.document) != 0) {
    if (canvas.viewWidget != nullptr) canvas.viewWidget->InvalidateFrame(0);
  } else {
    OverlayUpdate(canvas);
  }
  canvas.RedrawTransformPreview(0);
}

// A layer locked in place keeps its preview; the refusal notice goes out.
bool RefusedAsLocked(CCanvas& canvas, int32_t index, ResultCode* answer) {
  // The targets below zero and indices past the last layer name no layer to look up, so they are
  // never refused here.
  if (index < 0 || index >= canvas.layerManager.GetLayerCount()) return false;
  CLayerBase* layer = canvas.layerManager.GetLayer(index);
  if (layer == nullptr || (layer->lockAll == 0 && layer->preservePosition == 0)) return false;
  int32_t refused = index;
  *answer = canvas.SendToUIManagerFlagged(kMessageLayerLocked, &canvas, ParamLow(ParamFromPointer(&refused)),
                                          ParamHigh(ParamFromPointer(&refused)));
  return true;
}

// A view vector in the canvas's own directions and cells.
Vec2 ViewDeltaToCanvas(const CCanvas& canvas, Vec2 delta) {
  // Turns the vector back by the view's rotation, then divides by the zoom. With a rotation of
  // 0.25 and a zoom of 0.5, a drag of 30 pixels down the screen becomes (60, 0) on the canvas.
  const double angle = -static_cast<double>(canvas.rotation) * kTwoPi;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // A zoom of zero or less counts as 1, which keeps the division defined.
  const double z = canvas.zoom > 0.0f ? canvas.zoom : 1.0f;
  return Vec2{static_cast<float>((delta.x * c - delta.y * s) / z), static_cast<float>((delta.x * s + delta.y * c) / z)};
}

// Where a transform tool's gesture starts, in the root widget's coordinates
// as the loops poll the pointer: the press's own point where there is one,
// since a busy program reaches the press after the pointer has moved on.
Point PressInRoot(CCanvas& canvas, const Point* press) {
  if (press != nullptr && canvas.viewWidget != nullptr) return ViewPointInRoot(canvas, *press);
  Point at;
  GetCanvasGestureHost()->GetCursorPosition(&at);
  return at;
}

// The press loop shared by the three transform tools: one step per pointer
// movement while a pen button is held; the first counts from 4 pixels.
template <typename Step>
ResultCode RunTransformPress(CCanvas& canvas, const Point* pressAt, bool* moved, Step step) {
  // While step runs, canvas.viewLastPoint still holds the last point handled, so a step can use
  // the movement since then or, from press, the whole movement. It is brought up to date only
  // after the step. The flag moved tells the caller a drag from a click.
  CCanvasGestureHost* gestures = GetCanvasGestureHost();
  CanvasBusyGuard busy(&canvas);
  gestures->UpdateCursor(1);
  const Point press = PressInRoot(canvas, pressAt);
  canvas.viewLastPoint = press;
  *moved = false;
  // Leaves before the modal state, the bracket and the hidden cursors are set up, so there is
  // nothing to undo; moved stays false.
  if (gestures->BeginPenPress() == 0) return kResultSuccess;
  gestures->PushModal(canvas.viewWidget);
  Bracket(canvas, 0);
  canvas.SuspendView();
  gestures->HideCursors();

  ResultCode code = kResultSuccess;
  while (gestures->IsPenButtonDown() != 0) {
    Point p;
    gestures->GetCursorPosition(&p);
    // Compared with the last handled point, which starts as the press and not as the pointer. A
    // pointer that moved before the loop began and then stands still therefore gets its step.
    const bool unchanged = p == canvas.viewLastPoint;
    const int32_t dx = p.x - press.x;
    const int32_t dy = p.y - press.y;
    // Squared distance against 4 squared: (2, 2) gives 8 and is still a click, (4, 0) gives 16 and
    // is a drag. Once moved is set the threshold no longer applies, so the pointer can be brought
    // back to the press.
    if (!unchanged && (*moved || dx * dx + dy * dy >= 16)) {
      *moved = true;
      code = step(p, press);
      canvas.viewLastPoint = p;
      if (code != kResultSuccess) break;
    }
    // Runs on every pass, also when the pointer stood still. Any code but success ends the loop
    // just as releasing the button does.
    code = gestures->PumpStep();
    if (code != kResultSuccess) break;
  }

  // Both breaks in the loop lead here too, so the bracket, the modal state and the cursors are put
  // back after an error as well.
  gestures->SetOverlayHover(1);
  gestures->SetSymmetryControlShown(1);
  canvas.NotifyChanged();
  InvalidateView(canvas, 1);
  Bracket(canvas, 1);
  gestures->PopModal(canvas.viewWidget);
  // A click changed nothing, so no view transform is written for it.
  if (*moved) gestures->WriteCanvasXForm(&canvas);
  gestures->ShowCursors();
  return code;
}

// A tool the view host does not know by toolId works on the view; for a match the gesture host
// chooses between the view and a layer.
int32_t ToolTarget(CToolBase* tool, int32_t toolId) {
  if (GetCanvasViewHost()->GetToolId(tool) != toolId) return kTargetView;
  return GetCanvasGestureHost()->GetTransformTarget(toolId);
}

// Copies the bits and does not convert the number: 1.0f gives 0x3F800000, where a cast would give
// 1.
uint32_t FloatWord(float f) {
  uint32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

// A right press on a sticker of the current sticker layer hands the sticker
// to the sticker gun's placement; answers whether it did, with the result.
bool PressOnSticker(CCanvas& canvas, Point point, ResultCode* answer) {
  // The answer is written only where this returns true. On false the press is still free and the
  // caller goes on to its drag loop.
  CLayerBase* layer = canvas.GetCurrentLayer();
  if (layer == nullptr || layer->layerType != kLayerTypeSticker) return false;
  // Tested before a sticker is looked for, so on a locked layer the press is used up wherever it
  // lands.
  if (layer->lockAll != 0 || layer->preservePixels != 0 || layer->preservePosition != 0) {
    *answer = layer->SendToUIManagerFlagged(kMessageLayerLocked, layer, 0, 0);
    return true;
  }
  // The layer type alone does not prove that the object has the sticker operations. Without them
  // the press goes back to the caller.
  auto* stickers = dynamic_cast<CStickerLayerOperations*>(layer);
  if (stickers == nullptr) return false;
  Vec2 at{static_cast<float>(point.x), static_cast<float>(point.y)};
  canvas.ViewToCanvas(&at);
  const int32_t found = stickers->FindStickerAt(at);
  if (found < 0) return false;
  StickerPlacementRecord record;
  // The defaults have to come first, since they overwrite the layer and sticker indices. The layer
  // fills in its part last and can replace any word. The record lives in this call, so whoever
  // handles the message has to copy what it wants to keep.
  InitPlacementRecord(&record);
  record.words[0] = static_cast<uint32_t>(canvas.GetCurrentLayerIndex());
  record.words[1] = static_cast<uint32_t>(found);
  stickers->FillStickerPlacement(found, &record);
  *answer = canvas.SendToBackboneFlagged(kMessagePlaceSticker, &canvas, ParamLow(ParamFromPointer(&record)),
                                         ParamHigh(ParamFromPointer(&record)));
  return true;
}

}  // namespace

void InitPlacementRecord(StickerPlacementRecord* record) {
  uint32_t* w = record->words;
  // Read before the loop clears every word and put back at the end: this one word keeps what the
  // caller had in it.
  const uint32_t kept = w[15];
  for (uint32_t& word : record->words) word = 0;
  // No layer and no sticker yet; PressOnSticker puts the two indices into these words.
  w[0] = static_cast<uint32_t>(-1);
  w[1] = static_cast<uint32_t>(-1);
  w[4] = FloatWord(1.0f);
  w[6] = FloatWord(1.0f);
  w[10] = FloatWord(1.0f);
  // Minus zero sets the sign bit, so this word is 0x80000000 and differs from the cleared ones.
  w[11] = FloatWord(-0.0f);
  w[12] = FloatWord(4.0f);
  // These two words hold plain integers, not the bits of a float.
  w[13] = 2;
  w[14] = 2;
  w[15] = kept;
}

CCanvasGestureHost* GetCanvasGestureHost() {
  return registeredGestureHost != nullptr ? registeredGestureHost : &absentGestureHost;
}

// Only the pointer is kept, so the host has to stay alive while it is registered. Null brings back
// the default answers.
void SetCanvasGestureHost(CCanvasGestureHost* host) { registeredGestureHost = host; }

// Offers the press in turn to a guide being dragged, guide placement, the point trail and the
// stickers; the first taker ends it. Only then does the drag loop start, so the early returns have
// no modal state or hidden cursors to undo.
ResultCode CCanvas::OnRightButtonDown() {
  // The right button during a guide's drag puts the guides back.
  if (CCanvasDocumentServices* services = GetCanvasDocumentServices()) {
    CGuideManager* guides = services->GetGuideManager(this);
    if (guides != nullptr && guides->dragging != 0) {
      guides->CancelDrag();
      return kResultSuccess;
    }
  }
  CCanvasGestureHost* gestures = GetCanvasGestureHost();
  CCanvasViewHost* host = GetCanvasViewHost();
  Point start;
  gestures->GetCursorPosition(&start);
  if (gestures->HandleGuidePlacement(document, start) != 0) return kResultSuccess;
  // Comes after the guide checks, so a guide's drag can be cancelled even while a script plays.
  if (gestures->IsScriptPlaying() != 0 || pressAllowed == 0) return kResultSuccess;
  const int32_t selectionMode = host->GetSelectionMode(host->GetCurrentTool());
  if (gestures->HasPointTrail() != 0 && (selectionMode == 2 || selectionMode == 3)) {
    host->ClearPointTrail();
    return kResultSuccess;
  }
  ResultCode stickerAnswer = kResultSuccess;
  if (PressOnSticker(*this, start, &stickerAnswer)) return stickerAnswer;

  bool dragged = false;
  ResultCode code = kResultSuccess;
  {
    // The guard lasts for this block only, and so ends before the context menu is opened below.
    CanvasBusyGuard busyGuard(this);
    gestures->UpdateCursor(1);
    viewLastPoint = start;
    gestures->PushModal(viewWidget);
    gestures->HideCursors();
    const Point pivot = ViewPivot(*this);
    // Turning works from the angle and rotation at the press, not from step to step, so rounding
    // does not add up over a long drag.
    const double startAngle = AngleAbout(start, pivot);
    const float startRotation = rotation;

    // The primary button with the space key held keeps the same loop going.
    while (gestures->IsSecondaryButtonDown() != 0 ||
           (gestures->IsPrimaryButtonDown() != 0 && gestures->IsSpaceDown() != 0)) {
      Point p;
      gestures->GetCursorPosition(&p);
      // More than 8 pixels along one axis makes a drag. From (100, 100), the point (104, 108) is
      // still a click and (109, 100) is not.
      if (!dragged && (std::abs(p.x - start.x) > 8 || std::abs(p.y - start.y) > 8)) {
        dragged = true;
        // Opened on the first real movement, so a plain click sends no bracket. The closing one
        // below hangs on the same flag.
        Bracket(*this, 0);
        SuspendView();
      }
      if (dragged && p != viewLastPoint) {
        // The keys are read at each movement, so the user can change between turning, panning and
        // zooming in mid-drag; Alt goes before Ctrl and Shift.
        if (gestures->IsAltDown() != 0) {
          InvalidateView(*this, 0);
          const float r = static_cast<float>((AngleAbout(p, pivot) - startAngle) / kTwoPi) + startRotation;
          OverlayUpdate(*this);
          SetRotation(r);
          SendValue(*this, kMessageCanvasRotation, r, false);
          OverlayUpdate(*this);
          RefreshWidget(*this);
        } else if (gestures->IsControlDown() == 0 && gestures->IsShiftDown() == 0) {
          gestures->SetOverlayHover(0);
          gestures->SetSymmetryControlShown(0);
          // A shown spotlight is wiped where it was and drawn where it lands.
          CCanvasDocumentServices* services = GetCanvasDocumentServices();
          CCanvasHighlightOverlayManager* highlight = services != nullptr ? services->GetHighlightManager() : nullptr;
          const bool lit = highlight != nullptr && highlight->IsActive() != 0;
          if (lit) highlight->RedrawArea(0);
          MoveCanvasTo(*this, viewRect.left + p.x - viewLastPoint.x, viewRect.top + p.y - viewLastPoint.y);
          if (lit) highlight->RedrawArea(0);
        } else {
          InvalidateView(*this, 0);
          // The change is in proportion to the current zoom, so a drag feels alike at every scale:
          // at zoom 2, 50 pixels to the right give 2 + 50 * 2 * 0.004 = 2.4.
          const float z = ClampZoom(zoom + static_cast<float>(p.x - viewLastPoint.x) * zoom * kDragZoomRate);
          // No message goes out at a limit or for a purely vertical movement. Otherwise the new
          // zoom is only sent; setting it on the canvas is left to the receiver, and the next step
          // counts from whatever zoom holds then.
          if (z != zoom) {
            OverlayUpdate(*this);
            SendValue(*this, kMessageCanvasZoom, z, false);
          }
          OverlayUpdate(*this);
          RefreshWidget(*this);
        }
        viewLastPoint = p;
      }
      code = gestures->PumpStep();
      if (code != kResultSuccess) break;
    }

    if (dragged) {
      gestures->SetOverlayHover(1);
      gestures->SetSymmetryControlShown(1);
      if (viewWidget != nullptr) viewWidget->InvalidateFrame(1);
      Bracket(*this, 1);
      NotifyChanged();
      gestures->WriteCanvasXForm(this);
    }
    // Matches the push above for clicks and drags alike.
    gestures->PopModal(viewWidget);
  }
  // The menu is for a click that ended without an error and was let go over this same view. The
  // modal state is already popped here.
  if (!dragged && code == kResultSuccess && viewWidget != nullptr) {
    Point release;
    gestures->GetCursorPosition(&release);
    if (host->IsViewWidgetAt(viewWidget, release) != 0) {
      gestures->UpdateCursor(1);
      gestures->ShowCanvasContextMenu();
    }
  }
  gestures->ShowCursors();
  return code;
}

ResultCode CCanvas::OnMiddleButtonDown() {
  CCanvasGestureHost* gestures = GetCanvasGestureHost();
  if (gestures->IsScriptPlaying() != 0) return kResultSuccess;
  // Sent before the transform is written, so that what is written follows the fit and not the old
  // view.
  SendToBackboneFlagged(kMessageFitInWindow, this, 0, 0);
  gestures->WriteCanvasXForm(this);
  return kResultSuccess;
}

ResultCode CCanvas::OnWheel(CCanvasViewWidget*, int32_t* handled, Point point, int32_t deltaX, int32_t deltaY) {
  CCanvasGestureHost* gestures = GetCanvasGestureHost();
  CCanvasViewHost* host = GetCanvasViewHost();
  if (gestures->IsScriptPlaying() != 0) return kResultSuccess;
  SendToBackboneFlagged(kMessageViewChanged, this, 0, 0);
  InvalidateView(*this, 0);
  // Ctrl zooms in either wheel mode; without it, mode 0 zooms and any other mode scrolls.
  if (gestures->IsControlDown() != 0 || GetCanvasViewSettings().wheelMode == 0) {
    // A positive deltaY zooms out: 120 takes 12 percent off the current zoom. From 1000 upwards
    // the result would be zero or less, and the clamp stops it at the lower limit.
    const float z = ClampZoom(zoom - zoom * 0.001f * static_cast<float>(deltaY));
    if (z != zoom) {
      host->HoldBackdrop(1);
      Bracket(*this, 0);
      OverlayUpdate(*this);
      SendValue(*this, kMessageCanvasZoom, z, false);
      Bracket(*this, 1);
      NotifyChanged();
      AfterViewChange(*this);
      host->HoldBackdrop(0);
      // The tool's hover follows the zoomed canvas under the pointer.
      int32_t hovered = 0;
      OnPointerMove(point, &hovered);
      host->RefreshRoot();
    }
  } else {
    host->HoldBackdrop(1);
    Bracket(*this, 0);
    // Whole-number division drops the fraction, so a delta of less than 3 either way does not
    // scroll.
    const int32_t dx = deltaX / 3;
    const int32_t dy = deltaY / 3;
    viewRect = Rect{viewRect.left - dx, viewRect.top - dy, viewRect.right - dx, viewRect.bottom - dy};
    // An updater with scrolled rectangles of its own gets the same shift, or they would fall out
    // of step with viewRect. The cast gives null for a null updater too.
    if (auto* scrolled = dynamic_cast<CCanvasScrolledRects*>(viewUpdater); scrolled != nullptr) {
      scrolled->ShiftViewRects(-dx, -dy);
    }
    // Clamped before the bracket closes, so listeners find the final rectangle.
    ClampViewRect();
    Bracket(*this, 1);
    NotifyChanged();
    RedrawTransformPreview(0);
    host->HoldBackdrop(0);
    if (viewWidget != nullptr) viewWidget->InvalidateFrame(1);
  }
  if (handled != nullptr) *handled = 1;
  gestures->WriteCanvasXForm(this);
  return kResultSuccess;
}

// Phase 0 starts a gesture, 2 ends it, and any other value is a step. Scale, rotation and
// translation are all totals since the start, so phase 0 has to come first to store what they are
// counted from.
ResultCode CCanvas::OnTouchGesture(const TouchGestureRecord& gesture, int32_t phase) {
  CCanvasGestureHost* gestures = GetCanvasGestureHost();
  if (gestures->IsScriptPlaying() != 0) return kResultSuccess;
  // Worked on as a copy, in which a part that is switched off is set to the value that changes
  // nothing: 1 for the scale, 0 for the rest.
  TouchGestureRecord g = gesture;
  int32_t canZoom = 1, canRotate = 1, canPan = 1;
  gestures->GetTouchSwitches(&canZoom, &canRotate, &canPan);
  if (canZoom == 0) g.scale = 1.0f;
  if (canRotate == 0) g.rotation = 0.0f;
  if (canPan == 0) g.translationX = g.translationY = 0.0f;

  if (phase == 0) {
    touchStartZoom = zoom;
    touchStartRotation = rotation;
    touchLastTranslation = Vec2{0.0f, 0.0f};
    // Set by hand because the gesture spans several calls; phase 2 clears it. Until then
    // OnHeartbeat draws no selection outline.
    busy = 1;
    // Listeners rely on the bracket's pair: the end of the gesture closes it.
    Bracket(*this, 0);
    GetCanvasViewHost()->EndTransformOverlaySession();
    gestures->SetSymmetryControlShown(0);
    return kResultSuccess;
  }
  const float z = ClampZoom(touchStartZoom * g.scale);
  // Brought into the range from 0 up to 1, since fmod keeps the sign: from rotation 0, a touch
  // rotation of 0.25 gives -0.25 and then 0.75.
  float r = std::fmod(touchStartRotation - g.rotation, 1.0f);
  if (r < 0.0f) r += 1.0f;
  const bool moved = g.translationX != touchLastTranslation.x || g.translationY != touchLastTranslation.y;
  if (z != zoom || r != rotation || moved) {
    InvalidateView(*this, 0);
    OverlayUpdate(*this);
    // Only the part since the last step moves the rectangle, as the record carries the whole
    // translation.
    const int32_t dx = static_cast<int32_t>(std::lround(g.translationX - touchLastTranslation.x));
    const int32_t dy = static_cast<int32_t>(std::lround(g.translationY - touchLastTranslation.y));
    viewRect = Rect{viewRect.left + dx, viewRect.top + dy, viewRect.right + dx, viewRect.bottom + dy};
    if (z != zoom) SetZoom(z);
    if (r != rotation) SetRotation(r);
    ClampViewRect();
    OverlayUpdate(*this);
    RefreshWidget(*this);
    touchLastTranslation = Vec2{g.translationX, g.translationY};
  }
  // The last record has been applied above like any step. Only now does the UI manager hear the
  // zoom and rotation; the steps send it nothing.
  if (phase == 2) {
    SendValue(*this, kMessageCanvasZoom, zoom, true);
    SendValue(*this, kMessageCanvasRotation, rotation, true);
    gestures->SetOverlayHover(1);
    gestures->SetSymmetryControlShown(1);
    InvalidateView(*this, 1);
    NotifyChanged();
    Bracket(*this, 1);
    busy = 0;
    gestures->WriteCanvasXForm(this);
  }
  return kResultSuccess;
}

ResultCode CCanvas::OnHeartbeat() {
  CCanvasGestureHost* gestures = GetCanvasGestureHost();
  const ResultCode code = gestures->PassHeartbeatToTextLayer(this);
  if (code != kResultSuccess) return code;
  // The marching ants move on while nothing else holds the canvas.
  if (busy != 0 || strokeActive != 0) return kResultSuccess;
  return GetCanvasSelectionServices()->DrawSelectionOutline(this, GetCanvasViewHost()->GetSelectionBackdrop(), 1, 1);
}

// Takes the nearest rung strictly above or below the zoom, so a zoom already on a rung moves on to
// the next. The search relies on kZoomLadder rising.
ResultCode CCanvas::ZoomStep(int32_t in) {
  float value = 0.0f;
  bool found = false;
  if (in != 0) {
    for (float rung : kZoomLadder) {
      if (rung > zoom) {
        value = rung;
        found = true;
        break;
      }
    }
  } else {
    for (auto it = std::rbegin(kZoomLadder); it != std::rend(kZoomLadder); ++it) {
      if (*it < zoom) {
        value = *it;
        found = true;
        break;
      }
    }
  }
  // Past either end of the ladder nothing is sent, not even a bracket.
  if (!found) return kResultSuccess;
  Bracket(*this, 0);
  if (viewWidget != nullptr) OverlayUpdate(*this);
  SendValue(*this, kMessageCanvasZoom, value, false);
  NotifyChanged();
  AfterViewChange(*this);
  Bracket(*this, 1);
  GetCanvasGestureHost()->WriteCanvasXForm(this);
  return kResultSuccess;
}

// The offset is read once, before the press, and each step sets it to that base plus the whole
// drag, so steps do not add up. A press without a drag answers kResultHandled, which lets the
// caller tell it from a move.
ResultCode CCanvas::PressMoveTool(CToolBase* tool, const Point* pressAt) {
  CCanvasGestureHost* gestures = GetCanvasGestureHost();
  CCanvasViewHost* host = GetCanvasViewHost();
  const int32_t target = ToolTarget(tool, kToolIdMove);
  CTN3Renderer* renderer = GetProgramRenderer();
  const Vec2 base = renderer != nullptr ? Vec2{renderer->dynamicRenderer.record.offsetX,
                                               renderer->dynamicRenderer.record.offsetY}
                                        : Vec2{0.0f, 0.0f};
  bool moved = false;
  const ResultCode code = RunTransformPress(*this, pressAt, &moved, [&](Point p, Point press) -> ResultCode {
    if (target == kTargetView) {
      host->EndTransformOverlaySession();
      host->UpdateTransformOverlay(0);
      gestures->SetSymmetryControlShown(0);
      MoveCanvasTo(*this, viewRect.left + p.x - viewLastPoint.x, viewRect.top + p.y - viewLastPoint.y);
      return kResultSuccess;
    }
    Vec2 delta{static_cast<float>(p.x - press.x), static_cast<float>(p.y - press.y)};
    // Shift keeps the movement on the axis it mostly follows.
    if (gestures->IsShiftDown() != 0) {
      // Decided anew at each step from the whole drag, so the axis can change on the way. When
      // both are equal the horizontal one stays.
      if (std::fabs(delta.x) < std::fabs(delta.y)) {
        delta.x = 0.0f;
      } else {
        delta.y = 0.0f;
      }
    }
    OverlayUpdate(*this);
    return MoveTransformPreview(target, base, delta);
  });
  if (code != kResultSuccess) return code;
  return moved ? kResultSuccess : kResultHandled;
}

ResultCode CCanvas::PressRotateTool(CToolBase* tool, const Point* pressAt) {
  CCanvasGestureHost* gestures = GetCanvasGestureHost();
  const int32_t target = ToolTarget(tool, kToolIdRotate);
  CTN3Renderer* renderer = GetProgramRenderer();
  Point pivot = ViewPivot(*this);
  float baseAngle = 0.0f;
  if (renderer != nullptr) {
    const TransformRecord& record = renderer->dynamicRenderer.record;
    baseAngle = record.rotation;
    // Centre of the canvas plus the pending offset: on a 300 by 200 canvas with offset (60, 0)
    // that is (210, 100). It goes through view to root coordinates because the pointer is measured
    // there.
    if (renderer->dynamicRenderer.layerIndex != kTargetView) {
      // The transform turns about the moved content's centre.
      Vec2 centre{static_cast<float>(width) * 0.5f + record.offsetX, static_cast<float>(height) * 0.5f + record.offsetY};
      CanvasToView(&centre);
      pivot = ViewPointInRoot(
          *this, Point{static_cast<int32_t>(std::lround(centre.x)), static_cast<int32_t>(std::lround(centre.y))});
    }
  }
  const double startAngle = AngleAbout(PressInRoot(*this, pressAt), pivot);
  const float startRotation = rotation;
  bool moved = false;
  return RunTransformPress(*this, pressAt, &moved, [&](Point p, Point) -> ResultCode {
    const double turned = (AngleAbout(p, pivot) - startAngle) / kTwoPi;
    if (target == kTargetView) {
      SetRotation(static_cast<float>(turned) + startRotation);
      OverlayUpdate(*this);
      RefreshWidget(*this);
      return kResultSuccess;
    }
    // The layer's angle runs against the pointer's, so a clockwise drag lowers it.
    float angle = baseAngle - static_cast<float>(turned);
    // Shift turns by whole steps of 15 degrees.
    if (gestures->IsShiftDown() != 0) angle = std::round(angle * 24.0f) / 24.0f;
    return RotateTransformPreview(angle, target);
  });
}

// On the view each step multiplies the current zoom by the movement since the last one; on a layer
// the whole drag is added to the scale read here at the start.
ResultCode CCanvas::PressZoomTool(CToolBase* tool, const Point* pressAt) {
  const int32_t target = ToolTarget(tool, kToolIdZoom);
  CTN3Renderer* renderer = GetProgramRenderer();
  const float baseX = renderer != nullptr ? renderer->dynamicRenderer.record.scaleX : 1.0f;
  const float baseY = renderer != nullptr ? renderer->dynamicRenderer.record.scaleY : 1.0f;
  bool moved = false;
  return RunTransformPress(*this, pressAt, &moved, [&](Point p, Point press) -> ResultCode {
    if (target == kTargetView) {
      const float z = ClampZoom(zoom + static_cast<float>(p.x - viewLastPoint.x) * zoom * kDragZoomRate);
      if (z != zoom) SendValue(*this, kMessageCanvasZoom, z, false);
      return kResultSuccess;
    }
    const Vec2 delta{static_cast<float>(p.x - press.x), static_cast<float>(p.y - press.y)};
    return ScaleTransformPreview(delta, baseX, baseY, target);
  });
}

namespace {

// The region the pending transform covers before and after the change, drawn
// again through the dynamic renderer.
template <typename Change>
ResultCode ChangeTransformPreview(CCanvas& canvas, int32_t index, Change change) {
  ResultCode answer = kResultSuccess;
  // Checked before anything is touched, so a refused layer keeps its record as it was.
  if (RefusedAsLocked(canvas, index, &answer)) return answer;
  CTN3Renderer* renderer = GetProgramRenderer();
  if (renderer == nullptr) return kResultSuccess;
  CRegion region;
  // Collected once with the old record and once more with the new one into the same region.
  // Without the first pass the preview would stay visible where the content used to be.
  ResultCode code = canvas.layerManager.AddLayerViewRegion(&region, index, renderer);
  if (code != kResultSuccess) return code;
  renderer->dynamicRenderer.layerIndex = index;
  change(renderer->dynamicRenderer.record);
  code = canvas.layerManager.AddLayerViewRegion(&region, index, renderer);
  if (code != kResultSuccess) return code;
  // The changed record stays in force even when there is nothing to draw.
  if (region.IsEmpty() || canvas.displayImage == nullptr) return kResultSuccess;
  code = renderer->dynamicRenderer.Render(canvas.displayImage, &canvas, region, index,
                                          renderer->dynamicRenderer.layerCentred, 0,
                                          canvas.layerManager.GetLayerCount() - 1);
  if (code != kResultSuccess) return code;
  if (canvas.viewWidget != nullptr) {
    // All areas are marked first and the widget refreshes once for them together.
    for (int32_t i = 0; i < region.GetCount(); ++i) canvas.viewWidget->InvalidateRect(region.GetRect(i), 0);
    canvas.viewWidget->Refresh();
  }
  return kResultSuccess;
}

}  // namespace

// Sets the offset from the base and never adds to the current one, so repeating a call gives the
// same result. The base must be the offset at the start of the gesture.
ResultCode CCanvas::MoveTransformPreview(int32_t layerIndex, Vec2 baseOffset, Vec2 viewDelta) {
  const Vec2 moved = ViewDeltaToCanvas(*this, viewDelta);
  return ChangeTransformPreview(*this, layerIndex, [&](TransformRecord& record) {
    record.offsetX = baseOffset.x + moved.x;
    record.offsetY = baseOffset.y + moved.y;
  });
}

ResultCode CCanvas::ScaleTransformPreview(Vec2 viewDelta, float baseScaleX, float baseScaleY, int32_t layerIndex) {
  // Only the part along the canvas's own x axis counts, 1000 cells to a whole unit of scale. At
  // zoom 0.5, 200 pixels to the right are 400 cells and add 0.4.
  const float s = ViewDeltaToCanvas(*this, viewDelta).x / 1000.0f;
  return ChangeTransformPreview(*this, layerIndex, [&](TransformRecord& record) {
    // The lower limit is above zero, so a long drag to the left can neither flatten the layer nor
    // mirror it.
    record.scaleX = std::clamp(baseScaleX + s, 0.05f, 20.0f);
    record.scaleY = std::clamp(baseScaleY + s, 0.05f, 20.0f);
  });
}

// The angle is absolute, in turns, and goes into the record without being wrapped.
ResultCode CCanvas::RotateTransformPreview(float angle, int32_t layerIndex) {
  return ChangeTransformPreview(*this, layerIndex, [&](TransformRecord& record) { record.rotation = angle; });
}

ResultCode CCanvas::SetViewTransform(float turns, float scale, Vec2 origin) {
  CCanvasGestureHost* gestures = GetCanvasGestureHost();
  Bracket(*this, 0);
  gestures->SuspendTransformOverlaySession();
  InvalidateView(*this, 0);
  float r = std::fmod(turns, 1.0f);
  if (r < 0.0f) r += 1.0f;
  if (!(r >= 0.0f && r < 1.0f)) r = 0.0f;  // not a number, or rounded up to a whole turn
  rotation = r;
  // Set before the rectangle is placed, because the lines below read its width and height again
  // after the zoom.
  SetZoom(std::clamp(scale, 0.1f, 10.0f));
  const int32_t left = static_cast<int32_t>(std::lround(origin.x));
  const int32_t top = static_cast<int32_t>(std::lround(origin.y));
  viewRect = Rect{left, top, left + viewRect.Width(), top + viewRect.Height()};
  if (viewWidget != nullptr) InvalidateView(*this, 0);
  // The clamp may move the view away from the origin asked for.
  ClampViewRect();
  gestures->RestoreTransformOverlaySession();
  gestures->SetSymmetryControlShown(1);
  Bracket(*this, 1);
  NotifyChanged();
  // Sends the values as the canvas now holds them, not the arguments, which may have been wrapped
  // or limited.
  SendValue(*this, kMessageCanvasZoom, zoom, true);
  SendValue(*this, kMessageCanvasRotation, rotation, true);
  if (viewWidget != nullptr) viewWidget->InvalidateFrame(0);
  RedrawTransformPreview(0);
  return kResultSuccess;
}
