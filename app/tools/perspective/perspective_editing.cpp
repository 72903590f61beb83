// Editing the perspective guides with the mouse on the overlay widget while
// the perspective tool is current: the cursor over an item, the press that
// selects, adds, deletes or starts a drag, the drags of each kind of item
// with their snapping, the cancel that puts the set back as it was at the
// press, and the stepping of the selection through the walls.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_guides.h"
#include "app/canvas/canvas_stroke_services.h"
#include "app/tools/perspective/perspective_guides.h"
#include "framework/imaging/raster.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/message_hub.h"
#include "framework/ui/tablet_manager.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace {

using CPerspWall = CPerspectiveManager::CPerspWall;

constexpr uint32_t kKeyEscape = 0x1B;
constexpr uint32_t kMessageOnCanvasDrag = 0xFF0011E7;  // to the UI manager: {x, y, phase}
// Bounds depth along a wall: a press adds a depth line strictly between 0 and this, and
// MoveDepthLine clamps to it.
constexpr float kMostDepth = 50.0f;

// One drag at a time, on the main thread: what the press remembers.
struct EditDrag {
  // DragTo measures from this point rather than from the last event, so a snap at one move leaves
  // no offset in the next.
  Vec2 start;  // the pointer, normalised
  Vec2 last;
  // Set for wall items and vanishing points. MoveVanishingPointTo adds the pointer's way to it,
  // and the drags of cuts and construction lines take it as the point their wall runs to.
  Vec2 startPoint;  // the hit's vanishing point at the press, normalised
  Vec2 startHorizonA;
  Vec2 startHorizonB;
  // The wall's ends as they were at the press, or as AddItemAtPointer made them for a new wall.
  // MoveWall and MoveWallEnd work from these, not from the ends they wrote at the last move.
  Vec2 startEndA;
  Vec2 startEndB;
  // The wall's stretch over what StretchForEdge gave at the press. With a stretch of 3 and a base
  // of 2 it is 1.5, so an edge whose base becomes 4 gets a stretch of 6.
  float stretchRatio = 1.0f;
  // The set's own opacity, kept while a press shows the guides at full opacity.
  float opacity = 0.8f;
  // A press was taken: its release puts the opacity back.
  int32_t pressed = 0;
  // Owned here: made by OnPress, deleted at the release, on a failed snapshot, or by the next
  // press.
  CCaptureHolder* capture = nullptr;
};
EditDrag edit;

Vec2 Sub(Vec2 a, Vec2 b) { return Vec2{a.x - b.x, a.y - b.y}; }
Vec2 Plus(Vec2 a, Vec2 b) { return Vec2{a.x + b.x, a.y + b.y}; }
Vec2 Times(Vec2 a, float s) { return Vec2{a.x * s, a.y * s}; }
float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Squared(Vec2 a, Vec2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
// Tests for the marker of a position that does not exist, and for values that are not finite. A
// point must pass before its coordinates are used in a distance or stored.
bool Exists(Vec2 p) { return p.x != CDistortion::kNoPoint && std::isfinite(p.x) && std::isfinite(p.y); }
bool Crossing(Vec2 p) { return p.x != kNoIntersection && std::isfinite(p.x) && std::isfinite(p.y); }

// The overload with four points computes where two lines meet; the one with a single point tells
// whether that result is usable. Lines that do not meet are caught by the test, not here.
Vec2 Crossing(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) {
  Vec2 out{};
  IntersectLines(&out, a0, a1, b0, b1);
  return out;
}

// Grid positions round to the nearest division, halves to even; no grid
// without divisions.
bool GridValue(float value, int32_t divisions, float* out) {
  // With 8 divisions, 0.37 becomes 2.96, rounds to 3 and gives 0.375; 0.3125 is exactly 2.5 and
  // goes to 2, giving 0.25. On false, out is left untouched.
  if (divisions <= 0) return false;
  *out = static_cast<float>(std::nearbyint(static_cast<double>(value) * divisions)) / static_cast<float>(divisions);
  return true;
}

// Squared, because the snapping compares squared distances in view units and so needs no square
// root per candidate.
float SnapReachSquared() { return static_cast<float>(SnapDistance) * static_cast<float>(SnapDistance); }

bool KeyDown(uint32_t key) { return plat::IsAsyncKeyDown(key); }

// The mode of one press: deleting with the pen's eraser end or Ctrl, editing
// with Alt, else the set's own.
int32_t PressMode(int32_t mode) {
  // Tested before Alt, so holding both keys deletes.
  if (PenInverted != 0 || KeyDown(plat::kVirtualKeyControl)) return 1;
  if (KeyDown(plat::kVirtualKeyMenu)) return 0;
  return mode;
}

// The phase is 0 at the press, 1 at a move and 2 at the release or a cancel. The record lives on
// this stack frame and travels as a pointer split into two halves, so it is valid only until the
// send returns.
void NotifyOnCanvasDrag(CCanvas* canvas, Vec2 view, int32_t phase) {
  if (canvas == nullptr) return;
  int32_t record[3] = {static_cast<int32_t>(std::lround(view.x)), static_cast<int32_t>(std::lround(view.y)), phase};
  const int64_t param = ParamFromPointer(record);
  (void)canvas->SendToUIManagerFlagged(kMessageOnCanvasDrag, canvas, ParamLow(param), ParamHigh(param));
}

CCanvasDocumentServices* Services() { return GetCanvasDocumentServices(); }

// The document's guides when its guide snapping is on and they show.
const CGuideManager* SnappingGuides(CCanvas* canvas) {
  CCanvasDocumentServices* services = Services();
  const CGuideManager* guides = services != nullptr ? services->GetGuideManager(canvas) : nullptr;
  return guides != nullptr && guides->snap != 0 && guides->visible != 0 ? guides : nullptr;
}

// The lines of the guides near a view point, as lines with two points.
int32_t NearbyGuideLines(CCanvas* canvas, Vec2 at, Vec2 lines[4][2]) {
  const CGuideManager* guides = SnappingGuides(canvas);
  if (guides == nullptr) return 0;
  GuideSnapLine records[4];
  guides->GetNearbyGuideLines(at, &records[0], &records[1], &records[2], &records[3]);
  int32_t n = 0;
  for (const GuideSnapLine& r : records) {
    if (r.index < 0 || (r.x0 == r.x1 && r.y0 == r.y1)) continue;
    lines[n][0] = Vec2{r.x0, r.y0};
    lines[n][1] = Vec2{r.x1, r.y1};
    ++n;
  }
  return n;
}

int32_t SnapActive(CCanvas* canvas) {
  CCanvasDocumentServices* services = Services();
  return services != nullptr ? services->IsAnySnapActive(canvas) : 0;
}

// A view point snapped by the document (which works on canvas points), with
// its count of lines; 0 when it did not snap.
Vec2 DocumentSnapView(CCanvas* canvas, Vec2 view, int32_t* count) {
  *count = 0;
  CCanvasDocumentServices* services = Services();
  if (services == nullptr) return view;
  // The conversions work in place, so the point goes to canvas units and back through copies and
  // the caller's value stays as it was.
  Vec2 c = view;
  canvas->ViewToCanvas(&c);
  Vec2 snapped = services->SnapPointCounted(canvas, c, count);
  canvas->CanvasToView(&snapped);
  return snapped;
}

Vec2 DocumentSnapNormalised(CCanvas* canvas, Vec2 normalised, int32_t* count) {
  *count = 0;
  CCanvasDocumentServices* services = Services();
  // Without services the point comes back unsnapped and the count stays 0, which the callers read
  // as no snap.
  if (services == nullptr) return normalised;
  const Vec2 c = canvas->NormalizedToCanvas(normalised);
  return canvas->CanvasToNormalized(services->SnapPointCounted(canvas, c, count));
}

int32_t CaptureHandler(void* context, CWidget*, CWidget** out, Point point, int32_t phase) {
  auto* set = static_cast<CPerspectiveManager*>(context);
  const ResultCode code = set->OnCapturedMouse(phase, Vec2{static_cast<float>(point.x), static_cast<float>(point.y)});
  // Code 2 means the set took the event. Any other code, a failed snapshot included, returns 0 and
  // leaves out alone, so the event can go on.
  if (code == 2 && out != nullptr) *out = nullptr;
  return code == 2 ? 1 : 0;
}

int32_t RightDownHandler(void* context, CWidget*, CWidget**, Point) {
  return static_cast<CPerspectiveManager*>(context)->OnRightButtonDown();
}

int32_t KeyDownHandler(void* context, CWidget*, CWidget**, int32_t key) {
  return static_cast<CPerspectiveManager*>(context)->OnKeyDown(key);
}

}  // namespace

// The handlers get this set back as a bare context pointer, so it has to outlive them:
// ReleaseEditingHandlers must clear them before the set goes away.
void CPerspectiveManager::InstallEditingHandlers(CMaskWidget* widget) {
  widget->SetDragHandler(&CaptureHandler, this);
  widget->SetRightDownHandler(&RightDownHandler, this);
  widget->SetKeyDownHandler(&KeyDownHandler, this);
}

void CPerspectiveManager::ReleaseEditingHandlers(CMaskWidget* widget) {
  widget->SetDragHandler(nullptr, nullptr);
  widget->SetRightDownHandler(nullptr, nullptr);
  widget->SetKeyDownHandler(nullptr, nullptr);
}

bool CPerspectiveManager::Editable() const {
  // The null test of the canvas comes first because the last condition reads through it.
  return canvas != nullptr && GetPerspectiveOverlayWidget() != nullptr && visible != 0 && canvas->busy == 0;
}

// ---- the cursor ----

int32_t CPerspectiveManager::GetCursor() const {
  if (!Editable()) return 0;
  CAppBase* app = GetApp();
  if (app == nullptr) return 0;
  Point p = app->GetCursorPosition();
  GetPerspectiveOverlayWidget()->ScreenToLocal(&p);
  return CursorFor(HitTest(Vec2{static_cast<float>(p.x), static_cast<float>(p.y)}),
                   PenInverted != 0 || KeyDown(plat::kVirtualKeyControl), KeyDown(plat::kVirtualKeyMenu));
}

int32_t CPerspectiveManager::CursorFor(const PerspectiveHit& hit, bool deleting, bool alt) const {
  // Indexed by eighths of a turn. The second half repeats the first, since opposite directions
  // share a cursor.
  static constexpr int32_t kTable[8] = {32, 30, 33, 31, 32, 30, 33, 31};
  // Rounds turns to the nearest eighth and folds them into 0 to 7. The added 8 handles negative
  // remainders: -0.25 turns gives -2, which becomes 6.
  const auto octant = [](double turns) { return ((static_cast<int32_t>(std::lround(turns * 8.0)) % 8) + 8) % 8; };
  const int32_t r = octant(canvas != nullptr ? canvas->rotation : 0.0f);
  // Direction cursors show when a press would edit: not while deleting, and with Alt held even if
  // the set's own mode is 1.
  if (!deleting && (alt || mode != 1)) {
    if (hit.kind == kPerspectiveHitEdge) return 35;
    const CPerspWall* wall = WallAt(hit.vanishingPoint, hit.wall);
    // The range test depends on the order of the hit kinds from EndA to DepthLine.
    if (hit.kind >= kPerspectiveHitEndA && hit.kind <= kPerspectiveHitDepthLine && wall != nullptr) {
      const Vec2 v = ViewOf(points.data[hit.vanishingPoint]->location);
      Vec2 from;
      Vec2 to;
      // The cursor follows the line the item belongs to: the edge for an end, the line to the
      // vanishing point for a long line, and the wall's middle line for the others.
      if (hit.kind == kPerspectiveHitEndA || hit.kind == kPerspectiveHitEndB) {
        from = ViewOf(wall->endA);
        to = ViewOf(wall->endB);
      } else if (hit.kind == kPerspectiveHitLongLine && hit.line >= 0 && hit.line < wall->longLines.count) {
        from = wall->Forward(0.0f, wall->longLines.data[hit.line]);
        to = v;
      } else {
        from = wall->Forward(0.0f, 0.5f);
        to = v;
      }
      // The angle is turned from radians into turns below. The half turn added there does not
      // change the cursor: a line pointing right gives octant 4, and a long line then reads entry
      // 5, which equals entry 1.
      const double d = std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x));
      const int32_t k = hit.kind == kPerspectiveHitLongLine ? 1 : 3;
      const int32_t direction = octant(d / 6.283185307179586 + 0.5);
      return kTable[(k + direction) % 8];
    }
    if (hit.kind == kPerspectiveHitVanishingPoint) return kTable[(r + 3) % 8];
    if (hit.kind == kPerspectiveHitHorizon) return kTable[(r + 1) % 8];
  }
  // Reached when no direction cursor applies: 34 over empty space, a vanishing point or the
  // horizon, 43 over anything belonging to a wall.
  return hit.kind == kPerspectiveHitNone || hit.kind == kPerspectiveHitVanishingPoint ||
                 hit.kind == kPerspectiveHitHorizon
             ? 34
             : 43;
}

// ---- the mouse ----

ResultCode CPerspectiveManager::OnCapturedMouse(int32_t event, Vec2 view) {
  if (!Editable()) return kResultSuccess;
  // Read from the key state at the event itself, so a cancel is noticed at the next move even if
  // no key or button message came to the widget.
  const bool cancelRequested = KeyDown(plat::kVirtualKeyRightButton) || KeyDown(kKeyEscape);
  const Vec2 pointer = canvas->ViewToNormalized(view);
  if (event == 0) return OnPress(view, pointer);
  if (event == 1) {
    if (cancelRequested) {
      NotifyOnCanvasDrag(canvas, view, 2);
      (void)CancelDrag();
      return 2;
    }
    // Also covers the moves after a cancel: CancelDrag clears this flag, so they are swallowed
    // until the release.
    if (dragging == 0) return 2;
    // A repeated position would only redo the snapping, the wall mappings and the redraw for the
    // same result.
    if (pointer.x == edit.last.x && pointer.y == edit.last.y) return 2;
    DragTo(view, pointer);
    (void)InstallViewHooks(1);
    NotifyOnCanvasDrag(canvas, view, 1);
    edit.last = pointer;
    return 2;
  }
  // The release.
  delete edit.capture;
  edit.capture = nullptr;
  NotifyOnCanvasDrag(canvas, view, 2);
  // Sent for the kinds whose drag recomputes the stretch: the edge and its two ends. This has to
  // come before hover and changed are cleared below.
  if (CPerspWall* wall = WallAt(hover.vanishingPoint, hover.wall);
      wall != nullptr && hover.kind >= kPerspectiveHitEdge && hover.kind <= kPerspectiveHitEndB && changed != 0) {
    float stretch = wall->stretch;
    const int64_t param = ParamFromPointer(&stretch);
    (void)SendToBackboneFlagged(kMessagePerspectiveWallStretch, this, ParamLow(param), ParamHigh(param));
  }
  // The opacity goes back whether or not anything changed, as a plain selecting press raised it
  // too.
  if (edit.pressed != 0) {
    opacity = edit.opacity;
    edit.pressed = 0;
    (void)InstallViewHooks(1);
  }
  if (changed != 0) {
    CCanvasDocumentServices* services = Services();
    // The undo record takes the snapshot written at the press, that is the state before the edit.
    // After a cancel, changed is 0 and nothing is recorded.
    CCanvasUndoSnapshots* undo = services != nullptr ? services->GetDocumentUndo(canvas) : nullptr;
    if (undo != nullptr) (void)undo->RecordPerspectiveSet(id, snapshot);
    (void)canvas->SendToBackboneFlagged(0xFF00000D, nullptr, 0, 0);  // the painting changed
  }
  // Cleared last, because the stretch message and the undo record above still need them.
  snapshot.Reset();
  changed = 0;
  hover = PerspectiveHit{};
  dragging = 0;
  ResetSnapState();
  return 2;
}

ResultCode CPerspectiveManager::OnPress(Vec2 view, Vec2 pointer) {
  const int32_t pressMode = PressMode(mode);
  const bool adds = pressMode >= 2 && pressMode <= 5;
  hover = HitTest(view);
  // A press on no item, outside the adding modes, selects the wall under it. It then carries on
  // with an empty hover, so it is taken but starts no drag.
  if (hover.kind == kPerspectiveHitNone && !adds) {
    int32_t vp = -1;
    int32_t wall = -1;
    if (FindWallAt(view, &vp, &wall) != kResultSuccess) return kResultSuccess;  // the press goes on to the canvas
    SelectAndRedraw(vp, wall);
  }
  snapshot.Reset();
  delete edit.capture;
  edit.capture = new CCaptureHolder();
  // Written before the opacity is raised and before anything is added or removed, so that reading
  // it back restores the state of the press. If it fails, no edit is begun.
  const ResultCode written = Write(&snapshot);
  if (written != kResultSuccess) {
    delete edit.capture;
    edit.capture = nullptr;
    return written;
  }
  changed = 0;
  if (const CPerspWall* wall = WallAt(hover.vanishingPoint, hover.wall)) {
    edit.startEndA = wall->endA;
    edit.startEndB = wall->endB;
  }
  edit.start = edit.last = pointer;
  edit.opacity = opacity;
  edit.pressed = 1;
  opacity = 1.0f;
  (void)InstallViewHooks(1);

  // In an adding mode, a press on an existing item drags that item instead of adding another.
  if (adds && hover.kind == kPerspectiveHitNone) {
    AddItemAtPointer(view, pointer, pressMode);
    // AddItemAtPointer reports success by filling hover. When it gave up, hover is still empty and
    // the press counts as no change.
    if (hover.kind != kPerspectiveHitNone) {
      changed = 1;
      if (const CPerspWall* wall = WallAt(hover.vanishingPoint, hover.wall)) {
        edit.startEndA = wall->endA;
        edit.startEndB = wall->endB;
      }
    }
  }

  // Deleting works on the item hit. An edge, an end or the cut's handle takes the whole wall with
  // it, a construction line just itself.
  if (pressMode == 1) {
    if (CPerspWall* wall = WallAt(hover.vanishingPoint, hover.wall)) {
      selectedPoint = hover.vanishingPoint;
      selectedWall = hover.wall;
      if (hover.kind >= kPerspectiveHitEdge && hover.kind <= kPerspectiveHitDepthHandle) {
        // The wall pointer must not be used after this. The vanishing point stays selected, now
        // without a wall.
        points.data[hover.vanishingPoint]->RemoveWall(hover.wall);
        selectedWall = -1;
        changed = 1;
      } else if (hover.kind == kPerspectiveHitLongLine && hover.line >= 0 && hover.line < wall->longLines.count) {
        wall->longLines.RemoveAt(hover.line);
        changed = 1;
      } else if (hover.kind == kPerspectiveHitDepthLine && hover.line >= 0 && hover.line < wall->depthLines.count) {
        wall->depthLines.RemoveAt(hover.line);
        changed = 1;
      }
    }
    // The indices may name a removed item now, so hover is emptied before anything else can look
    // it up.
    hover = PerspectiveHit{};
    NotifySelection();
    (void)InstallViewHooks(1);
    // Taken, so that the release comes back here for the undo record.
    return 2;
  }

  if (hover.kind == kPerspectiveHitHorizon) {
    edit.startHorizonA = horizonA;
    edit.startHorizonB = horizonB;
  } else if (hover.kind >= kPerspectiveHitEdge && hover.kind <= kPerspectiveHitVanishingPoint &&
             NamesVanishingPoint(hover.vanishingPoint)) {
    edit.startPoint = points.data[hover.vanishingPoint]->location;
    selectedPoint = hover.vanishingPoint;
    // A vanishing point can be hit without a wall, which selects the point alone.
    selectedWall = NamesWall(hover.vanishingPoint, hover.wall) ? hover.wall : -1;
    if (const CPerspWall* wall = WallAt(hover.vanishingPoint, hover.wall)) {
      // The guard avoids dividing by an edge that gives no stretch; the ratio is then 1 and the
      // drag follows StretchForEdge directly.
      const float base = StretchForEdge(*wall);
      edit.stretchRatio = base > 0.0f ? wall->stretch / base : 1.0f;
    }
    NotifySelection();
  }
  dragging = hover.kind != kPerspectiveHitNone ? 1 : 0;
  // Changed is set here only after an addition, since deleting has returned above. The new item is
  // snapped at once by a drag of zero length, without waiting for the first move.
  if (changed != 0 && SnapActive(canvas) != 0) DragTo(view, pointer);
  NotifyOnCanvasDrag(canvas, view, 0);
  return 2;
}

void CPerspectiveManager::SelectAndRedraw(int32_t vanishingPoint, int32_t wall) {
  // Called once while the old selection is still in place and again after the new one is set, so
  // both highlights are redrawn.
  InvalidateHighlight(0);
  selectedPoint = vanishingPoint;
  selectedWall = wall;
  NotifySelection();
  InvalidateHighlight(1);
}

// Edges, vanishing points and the horizon take the way from the press, in normalised units. The
// cut and the construction lines take the view position, since they go through the wall's Inverse.
void CPerspectiveManager::DragTo(Vec2 view, Vec2 pointer) {
  Vec2 delta = Sub(pointer, edit.start);
  CPerspWall* wall = WallAt(hover.vanishingPoint, hover.wall);
  switch (hover.kind) {
    case kPerspectiveHitEdge:
      if (wall == nullptr) return;
      if (KeyDown(plat::kVirtualKeyShift)) {
        // Shift keeps the larger part of the movement: (0.3, -0.1) becomes (0.3, 0). Equal parts
        // keep the vertical one.
        if (std::fabs(delta.x) > std::fabs(delta.y))
          delta.y = 0.0f;
        else
          delta.x = 0.0f;
      }
      MoveWall(delta);
      // Follows the new edge while keeping the proportion the wall had at the press.
      wall->stretch = StretchForEdge(*wall) * edit.stretchRatio;
      break;
    case kPerspectiveHitEndA:
    case kPerspectiveHitEndB:
      if (wall == nullptr) return;
      MoveWallEnd(pointer);
      wall->stretch = StretchForEdge(*wall) * edit.stretchRatio;
      break;
    case kPerspectiveHitDepthHandle:
      DragCut(view);
      break;
    case kPerspectiveHitLongLine:
      MoveLongLine(view);
      break;
    case kPerspectiveHitDepthLine:
      MoveDepthLine(view);
      break;
    case kPerspectiveHitVanishingPoint:
      MoveVanishingPointTo(delta);
      break;
    case kPerspectiveHitHorizon:
      MoveHorizon(delta);
      break;
    default:
      // A kind without a drag leaves changed alone, so its release makes no undo record.
      return;
  }
  changed = 1;
  // Forward and Inverse depend on the edge and the vanishing point just moved; the next move and
  // the redraw need them up to date.
  RebuildWallMappings();
}

ResultCode CPerspectiveManager::OnRightButtonDown() {
  if (dragging != 0 || changed != 0) (void)CancelDrag();
  ResetSnapState();
  return 1;
}

int32_t CPerspectiveManager::OnKeyDown(int32_t key) {
  // Escape is taken only while there is a press to cancel; otherwise 0 is returned, as for any key
  // not handled here.
  if (key == static_cast<int32_t>(kKeyEscape) && (dragging != 0 || changed != 0)) {
    (void)CancelDrag();
    return 1;
  }
  if (key == kKeyCodePageUp || key == kKeyCodePageDown)
    return SelectNextWall(key == kKeyCodePageUp ? 1 : 0, nullptr) != 0 ? 1 : 0;
  return 0;
}

ResultCode CPerspectiveManager::CancelDrag() {
  hover = PerspectiveHit{};
  ResultCode code = kResultSuccess;
  // The snapshot was left at its end by Write, so it is rewound before Read. Clearing changed
  // afterwards keeps the coming release from recording an undo step.
  if (changed != 0) {
    (void)snapshot.Seek(0);
    code = Read(&snapshot);
    snapshot.Reset();
    changed = 0;
    (void)InstallViewHooks(1);
  } else if (edit.pressed != 0) {
    opacity = edit.opacity;
    (void)InstallViewHooks(1);
  }
  dragging = 0;
  return code;
}

// ---- adding ----

void CPerspectiveManager::AddItemAtPointer(Vec2 view, Vec2 p, int32_t pressMode) {
  // Modes 2 and 3 add a wall, 4 a long line and 5 a depth line.
  if (pressMode == 2 || pressMode == 3) {
    // A wall needs a vanishing point, so an empty set first gets the default one.
    if (points.count == 0 && SetupDefault(2) != kResultSuccess) return;
    if (points.count == 0) return;
    // With nothing selected, -1 becomes 0 and the wall goes to the first point.
    const int32_t target = std::clamp(selectedPoint, 0, points.count - 1);
    Vec2 a;
    Vec2 b;
    int32_t perpendicularPoint = -1;
    // A vertical edge with the pointer at its middle, as long as the range -0.5 to 0.5 allows. At
    // y = 0.3 it runs from 0.5 to 0.1, at y = -0.2 from 0.1 to -0.5.
    if (pressMode == 2) {
      a = p.y > 0.0f ? Vec2{p.x, 0.5f} : Vec2{p.x, 2.0f * p.y + 0.5f};
      b = p.y > 0.0f ? Vec2{p.x, 2.0f * p.y - 0.5f} : Vec2{p.x, -0.5f};
    } else if (points.count == 1) {
      a = p.x > 0.0f ? Vec2{0.5f, p.y} : Vec2{2.0f * p.x + 0.5f, p.y};
      b = p.x > 0.0f ? Vec2{2.0f * p.x - 0.5f, p.y} : Vec2{-0.5f, p.y};
    } else {
      // With two points or more, the edge lies on the line from the pointer to a vanishing point
      // other than the wall's own.
      perpendicularPoint = target == 0 ? 1 : 0;
      Vec2 d = Sub(p, points.data[perpendicularPoint]->location);
      const float length = Length(d);
      // Limits the edge for far vanishing points. It reaches a third of d beyond the pointer and a
      // ninth back toward the point, so at the full 0.5 it is about 0.22 long.
      if (length > 0.5f) d = Times(d, 0.5f / length);
      a = Plus(p, Times(d, 1.0f / 3.0f));
      b = Sub(p, Times(d, 1.0f / 9.0f));
    }
    CVanishingPoint& point = *points.data[target];
    CPerspWall* wall = point.AddWall();
    if (wall == nullptr) return;
    wall->endA = a;
    wall->endB = b;
    wall->perpendicular = perpendicularPoint;
    // Needs both ends in place, and the mappings below are rebuilt after it.
    wall->stretch = StretchForEdge(*wall);
    RebuildWallMappings();
    hover = PerspectiveHit{kPerspectiveHitEdge, target, point.walls.count - 1, -1};
    selectedPoint = target;
    selectedWall = point.walls.count - 1;
    NotifySelection();
    return;
  }
  if (pressMode != 4 && pressMode != 5) return;
  int32_t vp = selectedPoint;
  int32_t index = selectedWall;
  // The selected wall has preference where walls overlap; another is looked for only when the
  // pointer is off it.
  if (IsPointOnWall(view, vp, index) == 0) {
    if (FindWallAt(view, &vp, &index) != kResultSuccess) return;
    SelectAndRedraw(vp, index);
  }
  CPerspWall* wall = WallAt(vp, index);
  if (wall == nullptr) return;
  const Vec2 uv = wall->Inverse(view);
  // x is the depth from the edge, y the position across it between the two ends. A press outside
  // the wall adds nothing.
  if (!Exists(uv) || !(uv.x > 0.0f && uv.x < kMostDepth && uv.y > 0.0f && uv.y < 1.0f)) return;
  if (pressMode == 4) {
    const Vec2 v = ViewOf(points.data[vp]->location);
    // A long line is stored as its position on the edge, so the pointer is carried along the line
    // from the vanishing point to where that meets the edge.
    const Vec2 onEdge = Crossing(v, view, ViewOf(wall->endA), ViewOf(wall->endB));
    if (!Crossing(onEdge)) return;
    const Vec2 along = wall->Inverse(onEdge);
    if (!Exists(along) || wall->longLines.Add(std::clamp(along.y, 0.0f, 1.0f)) != kResultSuccess) return;
    hover = PerspectiveHit{kPerspectiveHitLongLine, vp, index, wall->longLines.count - 1};
  } else {
    if (wall->depthLines.Add(uv.x) != kResultSuccess) return;
    hover = PerspectiveHit{kPerspectiveHitDepthLine, vp, index, wall->depthLines.count - 1};
  }
}

// ---- the drags ----

void CPerspectiveManager::MoveWall(Vec2 delta) {
  CPerspWall* wall = WallAt(hover.vanishingPoint, hover.wall);
  if (wall == nullptr) return;
  const bool snapping = SnapActive(canvas) != 0;
  const int32_t other = wall->perpendicular;
  // The stored index counts only if it names an existing point other than the wall's own;
  // otherwise the wall moves freely.
  const bool perpendicular = other >= 0 && other != hover.vanishingPoint && NamesVanishingPoint(other);
  if (!perpendicular) {
    Vec2 a = Plus(edit.startEndA, delta);
    Vec2 b = Plus(edit.startEndB, delta);
    if (snapping) {
      int32_t countA = 0;
      int32_t countB = 0;
      const Vec2 sa = DocumentSnapNormalised(canvas, a, &countA);
      const Vec2 sb = DocumentSnapNormalised(canvas, b, &countB);
      const Vec2 ca = Sub(sa, a);
      const Vec2 cb = Sub(sb, b);
      Vec2 correction{0.0f, 0.0f};
      // Both ends get one correction, which keeps the edge's length and direction. The end snapped
      // to more lines decides, then the one that moves less: if A meets one line and B two, B's
      // shift moves both.
      if (countA > countB || (countA == countB && countA > 0 && Length(ca) <= Length(cb)))
        correction = ca;
      else if (countB > 0)
        correction = cb;
      a = Plus(a, correction);
      b = Plus(b, correction);
    }
    wall->endA = a;
    wall->endB = b;
    return;
  }
  // Both ends slide along their lines through the other vanishing point.
  const Vec2 w = points.data[other]->location;
  const Vec2 pointer = Plus(edit.start, delta);
  const float pressDistance = Length(Sub(edit.start, w));
  // A press exactly on the other vanishing point gives no ratio to scale by, so the wall stays
  // where it is.
  if (!(pressDistance > 0.0f)) return;
  const Vec2 toPointer = Sub(pointer, w);
  // The edge turns and scales about w. If the press was 2 away from w and end A 3, a pointer now 4
  // away puts A at 6.
  Vec2 a = Plus(w, Times(toPointer, Length(Sub(edit.startEndA, w)) / pressDistance));
  Vec2 b = Plus(w, Times(toPointer, Length(Sub(edit.startEndB, w)) / pressDistance));
  if (snapping) {
    int32_t countA = 0;
    int32_t countB = 0;
    const Vec2 sa = DocumentSnapNormalised(canvas, a, &countA);
    const Vec2 sb = DocumentSnapNormalised(canvas, b, &countB);
    const bool keepA = countA > countB || (countA == countB && Length(Sub(sa, a)) <= Length(Sub(sb, b)));
    if (countA > 0 || countB > 0) {
      const Vec2 kept = keepA ? sa : sb;
      const float keptStart = Length(Sub(keepA ? edit.startEndA : edit.startEndB, w));
      const float otherStart = Length(Sub(keepA ? edit.startEndB : edit.startEndA, w));
      // Shifting the other end by the same amount would take the edge off its line through w, so
      // it is placed by ratio instead. With starts of 3 and 2, an end snapped to distance 6 puts
      // the other at 4.
      const Vec2 placed = keptStart > 0.0f ? Plus(w, Times(Sub(kept, w), otherStart / keptStart)) : kept;
      a = keepA ? kept : placed;
      b = keepA ? placed : kept;
    }
  }
  wall->endA = a;
  wall->endB = b;
}

void CPerspectiveManager::MoveWallEnd(Vec2 p) {
  CPerspWall* wall = WallAt(hover.vanishingPoint, hover.wall);
  if (wall == nullptr) return;
  const bool draggingA = hover.kind == kPerspectiveHitEndA;
  Vec2 q = edit.startEndA;
  // The end slides along the edge as it was at the press. Coinciding ends define no line, and q
  // then stays at their common point.
  if (edit.startEndA.x != edit.startEndB.x || edit.startEndA.y != edit.startEndB.y)
    ProjectPointOntoLine(&q, edit.startEndA, edit.startEndB, p.x, p.y);
  Vec2& end = draggingA ? wall->endA : wall->endB;
  if (snap == 0 || visible == 0) {
    end = q;
    return;
  }
  const Vec2 qv = ViewOf(q);
  // Snapping looks for crossings on the line from the fixed end through q, so a snapped end does
  // not turn the edge.
  const Vec2 fixed = ViewOf(draggingA ? wall->endB : wall->endA);
  float best = SnapReachSquared();
  Vec2 target = qv;
  // Keeps the crossing nearest to q. As best starts at the snapping reach and the test is strict,
  // one at or beyond that reach is refused; the result stays q if none qualifies.
  const auto candidate = [&](Vec2 a, Vec2 b) {
    if (!Exists(a) || !Exists(b) || (a.x == b.x && a.y == b.y)) return;
    const Vec2 c = Crossing(fixed, qv, a, b);
    if (!Crossing(c)) return;
    const float d = Squared(c, qv);
    if (d < best) {
      best = d;
      target = c;
    }
  };
  for (int32_t i = 0; i < points.count; ++i) {
    const Vec2 w = ViewOf(points.data[i]->location);
    for (int32_t j = 0; j < points.data[i]->walls.count; ++j) {
      // The wall being dragged must not snap to its own lines.
      if (i == hover.vanishingPoint && j == hover.wall) continue;
      const CPerspWall& other = *points.data[i]->walls.data[j];
      const Vec2 a = ViewOf(other.endA);
      const Vec2 b = ViewOf(other.endB);
      candidate(a, b);
      if (other.IsCut()) {
        Vec2 c;
        Vec2 d;
        Vec2 cutAt;
        CutLine(other, w, &c, &d, &cutAt);
        candidate(c, d);
      }
      candidate(a, w);
      candidate(b, w);
      // Construction and grid lines count only with q inside that wall; its edge, cut and sides
      // count from outside too.
      if (IsPointInsideWall(other, qv, w) == 0) continue;
      // The nearest construction lines of the wall, each scan stopping once
      // it has passed its nearest.
      int32_t nearestLong = -1;
      // A separate minimum, because this is the distance to the line, while candidate measures to
      // the crossing. Only candidate may lower best.
      float longBest = best;
      for (int32_t k = 0; k < other.longLines.count; ++k) {
        const float d = DistanceToSegmentSquared(other.Forward(0.0f, other.longLines.data[k]), w, qv);
        if (d < longBest) {
          longBest = d;
          nearestLong = k;
        } else if (nearestLong >= 0) {
          break;
        }
      }
      int32_t nearestDepth = -1;
      float depthBest = best;
      for (int32_t k = 0; k < other.depthLines.count; ++k) {
        const float depth = other.depthLines.data[k];
        const float d = DistanceToSegmentSquared(other.Forward(depth, 0.0f), other.Forward(depth, 1.0f), qv);
        if (d < depthBest) {
          depthBest = d;
          nearestDepth = k;
        } else if (nearestDepth >= 0) {
          break;
        }
      }
      if (nearestLong >= 0) candidate(other.Forward(0.0f, other.longLines.data[nearestLong]), w);
      if (nearestDepth >= 0) {
        const float depth = other.depthLines.data[nearestDepth];
        candidate(other.Forward(depth, 0.0f), other.Forward(depth, 1.0f));
      }
      const Vec2 uv = other.Inverse(qv);
      if (!Exists(uv) || !(uv.x > 0.0f && uv.x < 8.0f && uv.y > 0.0f && uv.y < 1.0f)) continue;
      float uq = 0.0f;
      float vq = 0.0f;
      if (GridValue(uv.x, gridU, &uq)) candidate(other.Forward(uq, 0.0f), other.Forward(uq, 1.0f));
      if (GridValue(uv.y, gridV, &vq)) candidate(other.Forward(0.0f, vq), w);
    }
  }
  Vec2 guides[4][2];
  // Guides are looked up around the place found so far, but their crossings still have to be
  // nearer to q than it is.
  const int32_t n = NearbyGuideLines(canvas, target, guides);
  for (int32_t k = 0; k < n; ++k) candidate(guides[k][0], guides[k][1]);
  end = canvas->ViewToNormalized(target);
}

void CPerspectiveManager::DragCut(Vec2 p) {
  CPerspWall* wall = WallAt(hover.vanishingPoint, hover.wall);
  if (wall == nullptr) return;
  const Vec2 v = ViewOf(edit.startPoint);
  const Vec2 uv = wall->Inverse(p);
  if (!Exists(uv)) return;
  // The pointer is moved to the wall's middle line at its own depth, so moving across the wall
  // does not alter the cut.
  const Vec2 x = wall->Forward(uv.x, 0.5f);
  const Vec2 m = Crossing(x, v, ViewOf(wall->endA), ViewOf(wall->endB));
  if (!Crossing(m) || !Exists(x)) return;
  const float l = Length(Sub(v, m));
  // In front of the edge, or as far from it as the vanishing point or farther, there is no cut,
  // which is stored as -1.
  if (uv.x <= 0.0f || !(l > 0.0f) || Length(Sub(x, m)) >= l) {
    wall->cut = -1.0f;
    return;
  }
  const auto cutFor = [&](Vec2 at) {
    // The share of the way from the edge to the vanishing point, in view units: with l = 200 and a
    // place 50 short of the point, the cut is 0.75.
    const float value = 1.0f - Length(Sub(v, at)) / l;
    return value > 0.0f && value < 1.0f ? value : -1.0f;
  };
  // Stored before the snapping because CutLine, below, works out the line's ends from the wall's
  // current cut.
  wall->cut = cutFor(x);
  if (wall->cut == -1.0f || SnapActive(canvas) == 0) return;
  float best = SnapReachSquared();
  Vec2 target = x;
  Vec2 k1;
  Vec2 k2;
  Vec2 cutAt;
  CutLine(*wall, v, &k1, &k2, &cutAt);
  if (snap != 0 && visible != 0) {
    for (int32_t i = 0; i < wall->depthLines.count; ++i) {
      const float depth = wall->depthLines.data[i];
      const float d = DistanceToSegmentSquared(wall->Forward(depth, 0.0f), wall->Forward(depth, 1.0f), x);
      if (d < best) {
        best = d;
        target = wall->Forward(depth, 0.5f);
      }
    }
    float uq = 0.0f;
    if (GridValue(cutAt.x, gridU, &uq)) {
      const float d = DistanceToSegmentSquared(wall->Forward(uq, 0.0f), wall->Forward(uq, 1.0f), x);
      if (d < best) {
        best = d;
        target = wall->Forward(uq, 0.5f);
      }
    }
  }
  int32_t count1 = 0;
  int32_t count2 = 0;
  const Vec2 s1 = DocumentSnapView(canvas, k1, &count1);
  const Vec2 s2 = DocumentSnapView(canvas, k2, &count2);
  const float d1 = Squared(s1, k1);
  const float d2 = Squared(s2, k2);
  // The document may snap either end of the cut line, but this replaces the wall's own depth and
  // grid lines only if an end moved less than their best distance.
  if ((count1 != 0 && d1 < best) || (count2 != 0 && d2 < best)) {
    const bool first = count1 > count2 || (count1 == count2 && d1 < d2);
    const Vec2 taken = wall->Inverse(first ? s1 : s2);
    // Just the depth of the snapped end is used; the cut is measured on the middle line again.
    if (Exists(taken)) target = wall->Forward(taken.x, 0.5f);
  }
  wall->cut = cutFor(target);
}

void CPerspectiveManager::MoveLongLine(Vec2 p) {
  CPerspWall* wall = WallAt(hover.vanishingPoint, hover.wall);
  if (wall == nullptr || hover.line < 0 || hover.line >= wall->longLines.count) return;
  const Vec2 v = ViewOf(edit.startPoint);
  const Vec2 a = ViewOf(wall->endA);
  const Vec2 b = ViewOf(wall->endB);
  const Vec2 onEdge = Crossing(v, p, a, b);
  if (!Crossing(onEdge)) return;
  const Vec2 along = wall->Inverse(onEdge);
  if (!Exists(along)) return;
  // The line must start on the edge, so a pointer beyond an end holds it at that end.
  float value = std::clamp(along.y, 0.0f, 1.0f);
  if (snap != 0 && visible != 0) {
    const Vec2 edgePoint = wall->Forward(0.0f, value);
    float best = SnapReachSquared();
    float tq = 0.0f;
    if (GridValue(value, gridV, &tq)) {
      const float d = Squared(wall->Forward(0.0f, tq), edgePoint);
      if (d < best) {
        best = d;
        value = tq;
      }
    }
    Vec2 guides[4][2];
    // Looked up around the unsnapped position, from which the grid's distance was measured as
    // well, so the nearer of the two wins.
    const int32_t n = NearbyGuideLines(canvas, edgePoint, guides);
    for (int32_t k = 0; k < n; ++k) {
      const Vec2 c = Crossing(a, b, guides[k][0], guides[k][1]);
      if (!Crossing(c)) continue;
      const float d = Squared(c, edgePoint);
      const Vec2 at = wall->Inverse(c);
      if (d < best && Exists(at)) {
        best = d;
        value = std::clamp(at.y, 0.0f, 1.0f);
      }
    }
  }
  wall->longLines.data[hover.line] = value;
}

void CPerspectiveManager::MoveDepthLine(Vec2 p) {
  CPerspWall* wall = WallAt(hover.vanishingPoint, hover.wall);
  if (wall == nullptr || hover.line < 0 || hover.line >= wall->depthLines.count) return;
  const Vec2 uv = wall->Inverse(p);
  if (!Exists(uv)) return;
  float value = uv.x;
  if (snap != 0 && visible != 0) {
    float best = SnapReachSquared();
    float uq = 0.0f;
    if (GridValue(value, gridU, &uq)) {
      const float d = DistanceToLineSquared(wall->Forward(uq, 0.0f), wall->Forward(uq, 1.0f), p);
      if (d < best) {
        best = d;
        value = uq;
      }
    }
    if (SnappingGuides(canvas) != nullptr) {
      const Vec2 v = ViewOf(edit.startPoint);
      // Taken after the grid step, so guides are looked for at the ends of the line as the grid
      // left it. They stay fixed in the loop even when value changes.
      const Vec2 ends[2] = {wall->Forward(value, 0.0f), wall->Forward(value, 1.0f)};
      const Vec2 sides[2] = {ViewOf(wall->endA), ViewOf(wall->endB)};
      for (int32_t i = 0; i < 2; ++i) {
        Vec2 guides[4][2];
        const int32_t n = NearbyGuideLines(canvas, ends[i], guides);
        for (int32_t k = 0; k < n; ++k) {
          // A guide sets the depth where it crosses one of the wall's sides, the lines from the
          // edge's ends to the vanishing point.
          const Vec2 c = Crossing(guides[k][0], guides[k][1], sides[i], v);
          if (!Crossing(c)) continue;
          const float d = Squared(c, ends[i]);
          const Vec2 at = wall->Inverse(c);
          if (d < best && Exists(at)) {
            best = d;
            value = at.x;
          }
        }
      }
    }
  }
  wall->depthLines.data[hover.line] = std::clamp(value, 0.0f, kMostDepth);
}

void CPerspectiveManager::MoveVanishingPointTo(Vec2 delta) {
  if (!NamesVanishingPoint(hover.vanishingPoint)) return;
  // The point moves only sideways; its height belongs to the horizon.
  Vec2 target{edit.startPoint.x + delta.x, edit.startPoint.y};
  if (SnapActive(canvas) != 0) {
    int32_t count = 0;
    target = DocumentSnapNormalised(canvas, target, &count);
  }
  const Vec2 now = points.data[hover.vanishingPoint]->location;
  // MoveVanishingPoint takes a step from the present place, while target counts from the press.
  // From 0.2 with a delta of 0.4 and the point now at 0.5, the step is 0.1. A height changed by
  // the snap is dropped.
  MoveVanishingPoint(hover.vanishingPoint, Vec2{target.x - now.x, 0.0f});
}

void CPerspectiveManager::MoveHorizon(Vec2 delta) {
  Vec2 a{edit.startHorizonA.x, edit.startHorizonA.y + delta.y};
  Vec2 b{edit.startHorizonB.x, edit.startHorizonB.y + delta.y};
  CCanvasDocumentServices* services = Services();
  const CCanvasGridManager* grid = services != nullptr ? services->GetGridManager(canvas) : nullptr;
  if (grid != nullptr && grid->snap != 0 && grid->visible != 0) {
    int32_t count = 0;
    const Vec2 snapped = DocumentSnapNormalised(canvas, a, &count);
    // Both ends take the height snapped at end A. Without the grid each keeps its own height from
    // the press plus the movement.
    a.y = snapped.y;
    b.y = snapped.y;
  }
  // Must be read before horizonA is overwritten: it is the step since the last move, by which
  // every vanishing point follows the horizon.
  const float rise = a.y - horizonA.y;
  horizonA = a;
  horizonB = b;
  for (int32_t i = 0; i < points.count; ++i) MoveVanishingPoint(i, Vec2{0.0f, rise});
}

// ---- the selection ----

int32_t CPerspectiveManager::SelectNextWall(int32_t previous, const Vec2* viewPoint) {
  if (visible == 0 || points.count == 0) return 0;
  // Marks the old highlight before the selection changes; every path below reaches the matching
  // call at the end.
  InvalidateHighlight(0);
  const int32_t oldPoint = selectedPoint;
  const int32_t oldWall = selectedWall;
  int32_t result = 0;
  if (!NamesVanishingPoint(selectedPoint)) {
    if (viewPoint != nullptr) {
      int32_t vp = -1;
      int32_t wall = -1;
      if (FindWallAt(*viewPoint, &vp, &wall) == kResultSuccess) {
        selectedPoint = vp;
        selectedWall = wall;
        result = 1;
      }
    } else {
      selectedPoint = 0;
      selectedWall = points.data[0]->walls.count > 0 ? 0 : -1;
      result = 1;
    }
  } else {
    // A point without walls is a stop of its own, with wall -1. With 2 and 0 walls, stepping
    // forward from the first point's second wall gives point 1 with -1, then point 0 with wall 0.
    const auto step = [&] {
      if (previous != 0) {
        if (--selectedWall < 0) {
          selectedPoint = selectedPoint > 0 ? selectedPoint - 1 : points.count - 1;
          selectedWall = points.data[selectedPoint]->walls.count - 1;
        }
      } else if (++selectedWall >= points.data[selectedPoint]->walls.count) {
        selectedPoint = (selectedPoint + 1) % points.count;
        selectedWall = points.data[selectedPoint]->walls.count > 0 ? 0 : -1;
      }
    };
    step();
    result = 1;
    if (viewPoint != nullptr) {
      // Every wall is visited at most once before the stepping is back.
      const int32_t rounds = WallCount() + points.count + 1;
      int32_t held = IsPointOnWall(*viewPoint, selectedPoint, selectedWall);
      for (int32_t i = 0; held == 0 && i < rounds && !(selectedPoint == oldPoint && selectedWall == oldWall); ++i) {
        step();
        held = IsPointOnWall(*viewPoint, selectedPoint, selectedWall);
      }
      // No wall lies under the view point, not even the one selected before, so the selection is
      // cleared.
      if (held == 0) {
        selectedPoint = -1;
        selectedWall = -1;
        result = 0;
      }
    }
  }
  InvalidateHighlight(1);
  // Coming back to the same wall under the view point returns 1 but sends no notice.
  if (selectedPoint != oldPoint || selectedWall != oldWall) NotifySelection();
  return result;
}
