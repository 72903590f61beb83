// The selection tool's gestures: press, drag and release of a rectangle,
// ellipse, polygon vertex or freehand loop, the magic wand's click, the move
// of the selection by a drag that starts inside it, and the polygon's rubber
// band while the pointer hovers.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/layers/layer_services.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/selection/selection_services.h"
#include "app/tools/selection/selection_tool.h"
#include "framework/ui/tablet_manager.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace {

constexpr uint32_t kVirtualKeyEscape = 0x1B;
constexpr uint32_t kVirtualKeySpace = 0x20;

// A press that moves less than this many view pixels is a click.
constexpr float kDragDistance = 4.0f;
// A polygon closes on its first point, or on a second click near the last
// one within the double-click time.
constexpr float kCloseDistance = 4.0f;
constexpr float kClickDistance = 3.0f;
constexpr uint32_t kDoubleClickMs = 500;
// Far from any view position, so the distance test for a second click cannot pass until a real
// click is stored.
constexpr float kNoClick = -1e23f;

float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The query names a physical button, so with swapped buttons the left one is the secondary.
int32_t IsSecondaryButtonDown() {
  return IsCanvasKeyDown(plat::AreMouseButtonsSwapped() ? plat::kVirtualKeyLeftButton : plat::kVirtualKeyRightButton);
}

// The pen's position in the view, snapped in the canvas: to everything the
// document snaps to at the press, to the guides only while dragging. A
// mouse's press point, where given, stands for the pointer: a busy program
// reaches the press after the pointer has moved on.
Vec2 SnappedViewPoint(CCanvas* canvas, int32_t press, StrokeSample* taken, const Point* pressAt = nullptr) {
  StrokeSample sample;
  if (pressAt != nullptr) {
    canvas->TakePressSample(&sample, *pressAt, kToolSelection);
  } else {
    canvas->TakeSample(&sample, 0, 0);
  }
  Vec2 p{sample.x, sample.y};
  // Snapping works in canvas coordinates, so the point is converted there and back. The sample
  // handed out carries the snapped position but keeps its other values, such as the pressure.
  canvas->ViewToCanvas(&p);
  CCanvasDocumentServices* document = GetCanvasDocumentServices();
  if (press != 0) {
    if (document != nullptr) {
      document->ResetSnapState(canvas);
      document->SnapPoint(canvas, &p);
    }
  } else if (GetSelectionServices()->HasEnabledGuides(canvas) != 0) {
    GetSelectionServices()->SnapPointToGuides(canvas, &p);
  }
  canvas->CanvasToView(&p);
  sample.x = p.x;
  sample.y = p.y;
  if (taken != nullptr) *taken = sample;
  return p;
}

// What every way out of a gesture puts back: the tool's combine, the pan
// offset and the system's press-and-hold gestures.
class GestureScope {
 public:
  // Keeps a pointer to the tool's own field, so the tool must outlive the scope. The destructor
  // does the restoring, which covers the early returns as well as the normal end.
  GestureScope(int32_t* combine) : combine_(combine), saved_(*combine) { AcquirePenServiceHold(); }
  ~GestureScope() {
    *combine_ = saved_;
    GetSelectionDisplayState().panOffset = Point{};
    ReleasePenServiceHold();
  }
  GestureScope(const GestureScope&) = delete;
  GestureScope& operator=(const GestureScope&) = delete;

 private:
  int32_t* combine_;
  int32_t saved_;
};

}  // namespace

// A null canvas leaves the tool on the one it had. The point is a by-value copy whose address
// stays valid because the gesture finishes before this returns.
ResultCode CSelectionTool::OwnPress(CCanvas* pressed, Point point) {
  if (pressed != nullptr) canvas = pressed;
  return TrackSelectionGesture(&point);
}

// Runs a whole gesture in one call: it reads the press, decides between moving the selection and
// drawing a shape, then pumps messages until the pen is released or the gesture is cancelled.
// Release applies the result. Only a polygon spans several calls, with its vertices kept in the
// services' point trail and the last click kept in the tool. Points are in view pixels unless
// converted, and the mask is read in canvas cells.
ResultCode CSelectionTool::TrackSelectionGesture(const Point* press) {
  // Only the tool itself works on the selection, never a symmetry copy.
  if (IsSymmetryCopy() != 0) return kResultSuccess;
  if (canvas == nullptr) canvas = AskCurrentCanvas();
  if (canvas == nullptr) return kResultBadParameter;

  CSelectionServices* services = GetSelectionServices();
  CCanvasDocumentServices* document = GetCanvasDocumentServices();
  CSelectionBackdrop* backdrop = GetCanvasViewHost()->GetSelectionBackdrop();
  SelectionDisplayState& display = GetSelectionDisplayState();
  TabletManager* tablet = CanvasTabletManager();
  if (tablet != nullptr) tablet->BeginStroke();
  const Vec2 pressPoint = SnappedViewPoint(canvas, 1, nullptr, press);
  // Must be built before the modifiers change the combine below, so that the value it saves is the
  // tool's own setting.
  GestureScope scope(&combine);

  // With a selection in force, the modifiers at the press choose how the
  // gesture's shape combines with it.
  const int32_t shift = IsCanvasKeyDown(plat::kVirtualKeyShift);
  const int32_t alt = IsCanvasKeyDown(plat::kVirtualKeyMenu);
  int32_t modifiersInUse = 0;
  // Shift alone adds, Alt alone subtracts and both together intersect. Without a selection the
  // keys stay free to constrain the shape during the drag.
  if (canvas->hasSelection != 0 && (shift != 0 || alt != 0)) {
    combine = shift != 0 && alt != 0 ? kCombineIntersect : (shift != 0 ? kCombineAdd : kCombineSubtract);
    modifiersInUse = 1;
  }

  Vec2 pressCanvas = pressPoint;
  canvas->ViewToCanvas(&pressCanvas);
  int32_t inside = 0;
  // A press counts as inside where the masked amount is below 0x7F, so a cell of 0x7E00 is inside
  // and 0x7F00 is not. A press beyond the mask is outside. The range check has to come before the
  // row is read.
  if (canvas->hasSelection != 0 && canvas->selectionMask != nullptr) {
    const int32_t cx = static_cast<int32_t>(std::nearbyint(pressCanvas.x));
    const int32_t cy = static_cast<int32_t>(std::nearbyint(pressCanvas.y));
    CImNav16 mask(canvas->selectionMask);
    if (mask.IsValid() != 0 && cx >= 0 && cy >= 0 && cx < mask.GetWidth() && cy < mask.GetHeight())
      inside = (mask.GetRow(cy)[cx] & 0xFF00u) < 0x7F00u ? 1 : 0;
  }
  display.panOffset = Point{};

  const int32_t trailCount = services->GetTrailPointCount();
  // A drag moves the selection only when the combine is replace, so holding Shift or Alt over the
  // selection draws a new shape instead. A polygon with three or more points takes the press as
  // its next vertex, even inside the selection.
  const bool moving = inside != 0 && mode != kSelectionBrush && combine == kCombineReplace &&
                      !(mode == kSelectionPolygon && trailCount >= 3);
  vCArray<Vec2> corners;
  if (moving) {
    const Rect bounds = GetSelectionMaskBounds(canvas, 127);
    // The order is top left, top right, bottom left, bottom right. Entries 0 and 3 are therefore
    // opposite corners, and the drag loop averages them to get the centre.
    if (corners.SetCount(4) != kResultSuccess) return kResultOutOfMemory;
    corners.data[0] = Vec2{static_cast<float>(bounds.left), static_cast<float>(bounds.top)};
    corners.data[1] = Vec2{static_cast<float>(bounds.right), static_cast<float>(bounds.top)};
    corners.data[2] = Vec2{static_cast<float>(bounds.left), static_cast<float>(bounds.bottom)};
    corners.data[3] = Vec2{static_cast<float>(bounds.right), static_cast<float>(bounds.bottom)};
  }

  // Both the distance and the time must match. After a click at 100,100, a press at 102,102 is
  // about 2.8 pixels away and closes the polygon if it comes in time. More than two points are
  // needed for the shape to have an area. This path returns before any stroke message or modal
  // state, so it has nothing to undo.
  if (mode == kSelectionPolygon && trailCount > 2 && Distance(pressPoint, lastClickPoint) < kCloseDistance &&
      plat::MillisecondClock() - clickTimer.GetStartMilliseconds() < kDoubleClickMs) {
    services->AddTrailPoint(services->GetTrailPoint(0), 1);
    const ResultCode applied = ApplyGestureShape(0.0f, 0.0f, 0.0f, 0.0f);
    services->DrawPointTrail(1);
    return applied;
  }
  // The wand acts on the press itself. Inside the selection with replace it goes on instead, so
  // that a drag can move the selection and a plain click can drop it.
  if (mode == kSelectionMagicWand && !moving) return ApplyGestureShape(pressPoint.x, pressPoint.y, 0.0f, 0.0f);

  // There is no return between here and PopModal, so each begin gets its end and each push its
  // pop, also when the gesture is cancelled.
  SendToUIManagerFlagged(kMessageStrokeBegin, this, 0, 0);
  // A polygon in progress keeps its earlier vertices. Every other press starts a new trail at the
  // press point.
  if (!(mode == kSelectionPolygon && trailCount > 0)) services->BeginPointTrail(pressPoint);
  // Polygon and wand count as started at once, while the other modes wait for the drag distance.
  int32_t started = mode == kSelectionPolygon || mode == kSelectionMagicWand ? 1 : 0;
  // Once a polygon has more than one point, a plain click must add a vertex. Counting it as
  // dragged from the start keeps the release from treating it as an empty click.
  int32_t dragged = mode == kSelectionPolygon && services->GetTrailPointCount() > 1 ? 1 : 0;
  if (canvas->viewWidget != nullptr) canvas->viewWidget->PushModal();

  // The anchor can travel with Space, while pressPoint stays put because the drag distance is
  // measured from it.
  Vec2 anchor = pressPoint;
  Vec2 previous = pressPoint;
  Vec2 point = pressPoint;
  Vec2 first = pressPoint;
  Vec2 second = pressPoint;
  int32_t cancelled = 0;
  while (tablet != nullptr && tablet->GetPenButtons() != 0 && cancelled == 0) {
    // Once both keys are up the flag stays 0, and from then on Shift and Alt constrain the shape.
    // The combine chosen at the press stays in force, so Shift can be held to add, let go, then
    // held again for a square.
    if (modifiersInUse != 0 && IsCanvasKeyDown(plat::kVirtualKeyShift) == 0)
      modifiersInUse = IsCanvasKeyDown(plat::kVirtualKeyMenu);
    CanvasPumpStep();
    StrokeSample taken;
    point = SnappedViewPoint(canvas, 0, &taken);

    Vec2 candidate{};
    if (moving) {
      // The move is measured in canvas units from the press. The four corners and the centre are
      // offered for snapping at their shifted places, and the correction that comes back is added
      // to the drag. A drag of 37 with a correction of 3 moves the selection by 40.
      Vec2 here = point;
      canvas->ViewToCanvas(&here);
      const Vec2 d{here.x - pressCanvas.x, here.y - pressCanvas.y};
      Vec2 shifted[5];
      for (int32_t i = 0; i < 4; ++i) shifted[i] = Vec2{corners.data[i].x + d.x, corners.data[i].y + d.y};
      shifted[4] = Vec2{(shifted[0].x + shifted[3].x) / 2.0f, (shifted[0].y + shifted[3].y) / 2.0f};
      const Vec2 s = services->SnapPointSet(canvas, shifted, 5);
      Vec2 moved{d.x + s.x, d.y + s.y};
      // CanvasToView maps positions, so the mapped origin is subtracted to leave a pure offset.
      // With a zoom of 2 and a scroll of 50, a move of 10 maps to 70 and the origin to 50, which
      // gives 20 view pixels.
      Vec2 origin{};
      canvas->CanvasToView(&moved);
      canvas->CanvasToView(&origin);
      candidate = Vec2{moved.x - origin.x, moved.y - origin.y};
    }
    const bool changed = point.x != previous.x || point.y != previous.y ||
                         (moving && (candidate.x != static_cast<float>(display.panOffset.x) ||
                                     candidate.y != static_cast<float>(display.panOffset.y)));
    bool draw = changed;
    // The distance is taken from the press, not from the last step, so a slow drag still gets
    // started. Once started, the shape keeps following the pointer even when it comes back near
    // the press.
    if (draw && started == 0) {
      if (Distance(point, pressPoint) >= kDragDistance)
        started = 1;
      else
        draw = false;
    }
    if (draw && dragged == 0 && Distance(point, pressPoint) >= kDragDistance) dragged = 1;
    if (draw) {
      if (moving) {
        // The outline is taken away at the old offset before the offset changes, then drawn at the
        // new one. Changing the offset first would leave the old outline on screen.
        DrawSelectionOutline(canvas, backdrop, 0, 0);
        display.panOffset =
            Point{static_cast<int32_t>(std::nearbyint(candidate.x)), static_cast<int32_t>(std::nearbyint(candidate.y))};
        DrawSelectionOutline(canvas, backdrop, 0, 1);
      } else {
        Vec2 end = point;
        Vec2 from = anchor;
        if (mode == kSelectionRectangle || mode == kSelectionEllipse) {
          // Space carries the whole shape with the pointer; Shift makes it a
          // square or circle, Alt draws it from its centre.
          if (IsCanvasKeyDown(kVirtualKeySpace) != 0)
            anchor = Vec2{anchor.x + point.x - previous.x, anchor.y + point.y - previous.y};
          from = anchor;
          if (IsCanvasKeyDown(plat::kVirtualKeyShift) != 0 && modifiersInUse == 0) {
            // The shorter side wins and each direction is kept. From an anchor of 10,10 with the
            // pointer at 50,-20 the side is 30 and the end becomes 40,-20.
            const float m = std::min(std::fabs(end.x - anchor.x), std::fabs(end.y - anchor.y));
            end = Vec2{anchor.x + (end.x - anchor.x >= 0.0f ? m : -m), anchor.y + (end.y - anchor.y >= 0.0f ? m : -m)};
          }
          // Comes after Shift so that a square stays a square. In the same example the start is
          // mirrored to -20,40, which gives a square of 60 around the anchor.
          if (IsCanvasKeyDown(plat::kVirtualKeyMenu) != 0 && modifiersInUse == 0)
            from = Vec2{anchor.x - (end.x - anchor.x), anchor.y - (end.y - anchor.y)};
        }
        // Sorted so that first is the top left whichever way the drag went. Both corners outlive
        // the loop because the release erases or applies the shape from them.
        first = Vec2{std::min(from.x, end.x), std::min(from.y, end.y)};
        second = Vec2{std::max(from.x, end.x), std::max(from.y, end.y)};
        switch (mode) {
          case kSelectionRectangle:
            // The trail is rebuilt at each step: the old outline goes, then the four corners are
            // added and the path returns to the first. A shape with no extent at all is left out.
            if (first.x != second.x || first.y != second.y) {
              services->DrawPointTrail(0);
              services->BeginPointTrail(first);
              services->AddTrailPoint(Vec2{first.x, second.y}, 0);
              services->AddTrailPoint(second, 0);
              services->AddTrailPoint(Vec2{second.x, first.y}, 0);
              services->AddTrailPoint(first, 1);
            }
            break;
          case kSelectionEllipse:
            services->DrawTrailEllipse(first, second);
            break;
          case kSelectionPolygon:
            services->ExtendPointTrail(point);
            break;
          case kSelectionFreehand:
            services->AddTrailPoint(point, 1);
            break;
          default:
            break;
        }
      }
      previous = point;
      // The sample is a local of this pass, so the receiver has to read it during the send.
      SendToUIManagerFlagged(kMessageStrokeSample, this, ParamLow(ParamFromPointer(&taken)),
                             ParamHigh(ParamFromPointer(&taken)));
    }
    if (IsSecondaryButtonDown() != 0 || IsCanvasKeyDown(kVirtualKeyEscape) != 0) cancelled = 1;
    CanvasPumpStep();
  }

  SendToBackboneFlagged(kMessageStrokeEnd, this, -1, -1);
  if (canvas->viewWidget != nullptr) canvas->viewWidget->PopModal();
  if (document != nullptr) document->ResetSnapState(canvas);

  // Covers a press that never became a drag as well as a cancelled gesture. Nothing is applied to
  // the mask here. A polygon's first click also comes this way, and its trail is left standing so
  // that the vertex survives for the next press.
  if (started == 0 || cancelled != 0 || dragged == 0) {
    if (mode == kSelectionEllipse) {
      services->EraseTrailEllipse(first, second);
      // The press point left in the trail would start the next polygon.
      services->DrawPointTrail(0);
    } else if (started == 0 || (cancelled != 0 && mode != kSelectionPolygon)) {
      // A cancelled rectangle or loop leaves no outline behind.
      services->DrawPointTrail(1);
    }
    if (moving && (display.panOffset.x != 0 || display.panOffset.y != 0)) {
      // The outline goes back where the selection still is.
      DrawSelectionOutline(canvas, backdrop, 0, 0);
      display.panOffset = Point{};
      DrawSelectionOutline(canvas, backdrop, 0, 1);
    }
    // A plain click in replace mode drops the selection. The brush is left out, and so is a
    // gesture that was dragged before it was cancelled.
    if (dragged == 0 && mode != kSelectionBrush && combine == kCombineReplace) {
      if (auto* commands = dynamic_cast<CUICommandDispatch*>(GetGlobalUIManager()))
        commands->ExecuteCommand(kCommandDeselectAll, 0, 0, this);
    }
    return kResultSuccess;
  }

  if (moving) {
    DrawSelectionOutline(canvas, backdrop, 0, 0);
    services->DrawPointTrail(1);
    SendToUIManagerFlagged(kMessageSelectionChanging, this, 0, 0);
    // Until now only the outline has moved. The offset is copied, used to pan the mask itself and
    // to write the script entry when the script state is 1, and then cleared, so that the moved
    // selection is not shown shifted twice.
    const Point offset = display.panOffset;
    const ResultCode moved =
        PanSelectionMask(canvas, backdrop, 0, 1, static_cast<float>(offset.x), static_cast<float>(offset.y));
    if (GetToolDocumentServices()->GetScriptState(canvas) == 1)
      services->WriteSelectionPan(canvas, Vec2{static_cast<float>(offset.x), static_cast<float>(offset.y)});
    display.panOffset = Point{};
    return moved;
  }

  ResultCode applied = kResultSuccess;
  switch (mode) {
    case kSelectionPolygon:
      // Forgets the last click before this release is judged, so only a new plain click can arm
      // the double-click close.
      lastClickPoint = Vec2{kNoClick, kNoClick};
      if (services->GetTrailPointCount() > 2 && Distance(point, services->GetTrailPoint(0)) < kCloseDistance) {
        // The release was near the first point, not exactly on it, so the last point is set to it
        // and the outline closes without a gap.
        services->SetTrailPoint(services->GetTrailPointCount() - 1, services->GetTrailPoint(0));
        applied = ApplyGestureShape(0.0f, 0.0f, 0.0f, 0.0f);
        services->DrawPointTrail(1);
      } else {
        // Only a release close to its own press counts as a click, so dragging a vertex into place
        // never arms the double click. The timer starts at this release, and the next press is
        // measured against it.
        if (Distance(point, pressPoint) < kClickDistance) {
          lastClickPoint = pressPoint;
          clickTimer.Reset();
        }
        services->AddTrailPoint(point, 1);
      }
      break;
    case kSelectionFreehand:
      // The loop is closed with a straight segment back to its first point. The trail is drawn
      // away only after the shape has been applied.
      services->AddTrailPoint(services->GetTrailPoint(0), 1);
      applied = ApplyGestureShape(0.0f, 0.0f, 0.0f, 0.0f);
      services->DrawPointTrail(1);
      break;
    case kSelectionEllipse:
      // The ellipse is passed on by its two corners, so its preview and trail can go before the
      // shape is applied.
      services->EraseTrailEllipse(first, second);
      services->DrawPointTrail(0);
      applied = ApplyGestureShape(first.x, first.y, second.x, second.y);
      break;
    case kSelectionRectangle:
      applied = ApplyGestureShape(first.x, first.y, second.x, second.y);
      services->DrawPointTrail(1);
      break;
    default:
      break;
  }
  return applied;
}

// Moves the loose end of an unfinished polygon to the hovering pointer. It reports handled only
// when it did so. Other modes, symmetry copies, a null canvas and an empty trail all return plain
// success.
ResultCode CSelectionTool::TrackPolygonHover(CCanvas* hovered) {
  if (mode != kSelectionPolygon || IsSymmetryCopy() != 0 || hovered == nullptr) return kResultSuccess;
  CSelectionServices* services = GetSelectionServices();
  if (IsSecondaryButtonDown() != 0) {
    // The secondary button abandons the polygon.
    if (services->GetTrailPointCount() > 0) services->DrawPointTrail(1);
    return kResultSuccess;
  }
  if (services->GetTrailPointCount() == 0) return kResultSuccess;
  // Asks for the same snapping a press gets, so the band ends where a click would put the vertex.
  // The snap state is reset right after, so hovering leaves none behind.
  const Vec2 point = SnappedViewPoint(hovered, 1, nullptr);
  if (CCanvasDocumentServices* document = GetCanvasDocumentServices()) document->ResetSnapState(hovered);
  services->ExtendPointTrail(point);
  return kResultHandled;
}
