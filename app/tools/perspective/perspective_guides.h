#pragma once
// CPerspectiveManager: one perspective-guide set of a document. A set holds a
// horizon, vanishing points and, for each vanishing point, walls with their
// construction lines; its look (visible, colour, opacity, grid divisions),
// its snap switch, its editing mode (0..5, the perspective tool's) and its
// selection (one vanishing point and one of its walls). It answers which
// item lies under a view point, where a painted point snaps, which wall holds
// a point and how large the wall's perspective is there, and where a layer's
// paint lies on a wall.
//
// Positions are normalised canvas coordinates: x from -0.5 (left edge) to
// 0.5 (right edge), y from -0.5 (bottom) to 0.5 (top); a canvas pixel is
// ((x + 0.5) x width, (0.5 - y) x height). A wall is the plane spanned by its
// edge (EndA to EndB) and its vanishing point; its coordinates are (u, v), v
// along the edge (0 at EndA, 1 at EndB) and u the depth (0 on the edge, 1 on
// the far side of the stretch's quadrilateral, the vanishing point at
// infinite u). Each wall keeps a mapping between (u, v) and the view,
// rebuilt from the view by RebuildWallMappings whenever it or the model
// changes; every query works on the view.
//
// A document embeds one set as its live perspective and keeps saved sets
// beside it; the perspective tool edits the live one. The set is drawn by
// the program's one overlay widget over the view (perspective_overlay.cpp):
// InstallViewHooks renders the lines into the widget's mask and hands the
// widget the set's draw and heartbeat handlers; with the perspective tool
// current the widget also shows the handles and the selection's highlight.
//
// Each set takes its id from a program-wide counter that starts at 0; a
// stored id read back replaces the set's.
//
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_file.h"
#include "framework/core/result_codes.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/quad_distortion.h"

class CCanvas;
class CImage;
class CImage8;
class CImNav16;
class CLayer;
class CMaskWidget;
class CWidget;
class vCStream;
struct CanvasResizeRecord;
struct PerspectiveBlock;

// The set's record and the records nested in it.
enum : uint32_t {
  kTagPerspectiveSet = 0xFF004800,
  kTagPerspectiveSetId = 0xFF004801,
  kTagPerspectiveName = 0xFF004802,
  kTagPerspectiveVisible = 0xFF004804,
  kTagPerspectiveOpacity = 0xFF004805,
  kTagPerspectiveColour = 0xFF004806,
  kTagPerspectiveSnap = 0xFF004807,
  kTagPerspectiveGrid = 0xFF004808,
  kTagPerspectiveSelectedPoint = 0xFF004809,
  kTagPerspectiveSelectedWall = 0xFF00480A,
  kTagPerspectiveMode = 0xFF00480B,
  kTagPerspectiveHorizon = 0xFF00480C,
  kTagVanishingPoint = 0xFF004820,
  kTagVanishingPointLocation = 0xFF004821,
  kTagPerspectiveWall = 0xFF004840,
  kTagWallEdge = 0xFF004841,
  kTagWallPerpendicular = 0xFF004842,
  kTagWallStretch = 0xFF004843,
  kTagWallCut = 0xFF004844,
  kTagWallLongLine = 0xFF004860,
  kTagWallDepthLine = 0xFF004861,
};

// The messages of the perspective guides.
enum : uint32_t {
  kMessagePerspectiveEscape = 0xF000000D,
  kMessagePerspectiveCanvasChanged = 0xFF0011CE,  // from the canvas
  kMessagePerspectiveSelection = 0xFF0011CF,      // two int32: vanishing point, wall
  kMessagePerspectiveVisible = 0xFF0011D0,        // an int32
  kMessagePerspectiveGridDivisions = 0xFF0011D1,  // two int32
  kMessagePerspectiveOpacity = 0xFF0011D2,        // a float
  kMessagePerspectiveColour = 0xFF0011D3,         // an ARGB word
  kMessagePerspectiveWallStretch = 0xFF0011D4,    // a float
  kMessagePerspectiveSnap = 0xFF0011D5,           // an int32
  kMessagePerspectiveReset = 0xFF0011D6,
  kMessagePerspectiveSetup = 0xFF0011D7,          // the document's: the kind 0..3
  kMessagePerspectivePointCount = 0xFF0011D8,     // into an int32
  kMessagePerspectiveWallCount = 0xFF0011D9,      // into an int32
  kMessagePerspectiveWrite = 0xFF0011DA,          // a stream
  kMessagePerspectiveRead = 0xFF0011DB,           // a stream
  kMessagePerspectiveDocumentCurrent = 0xFF00120A,
};

extern int32_t PerspectiveSetIdCounter;

// What the overlay draws, one anti-aliased line (coverage 0..1) or one
// triangle with a coverage (0..255) at each corner at a time, in view
// coordinates.
class CPerspectiveOverlaySink {
 public:
  virtual void Line(Vec2 a, Vec2 b, float intensity) = 0;
  virtual void Triangle(Vec2 a, uint32_t va, Vec2 b, uint32_t vb, Vec2 c, uint32_t vc) = 0;

 protected:
  ~CPerspectiveOverlaySink() = default;
};

// The program's perspective overlay widget, made by the main backdrop over
// the canvas view (null before it and after it has gone).
CMaskWidget* GetPerspectiveOverlayWidget();
void SetPerspectiveOverlayWidget(CMaskWidget* widget);

// What lies under a view point: kind, the vanishing point, the wall and the
// construction line; -1 where there is none.
enum PerspectiveHitKind : int32_t {
  kPerspectiveHitNone = 0,
  kPerspectiveHitEdge = 1,
  kPerspectiveHitEndA = 2,
  kPerspectiveHitEndB = 3,
  kPerspectiveHitDepthHandle = 4,  // of the selected wall only
  kPerspectiveHitLongLine = 5,
  kPerspectiveHitDepthLine = 6,
  kPerspectiveHitVanishingPoint = 7,
  kPerspectiveHitHorizon = 8,
};
struct PerspectiveHit {
  int32_t kind = kPerspectiveHitNone;
  int32_t vanishingPoint = -1;
  int32_t wall = -1;
  int32_t line = -1;
};

// A line a point snaps to, in view coordinates: kind 5 a line converging on a
// vanishing point, 6 a line across a wall, 8 the horizon, 9 a guide; the
// distance in squared view pixels. The set keeps the line a stroke snapped
// to first as its snap state, so that the stroke keeps to it.
enum : int32_t {
  kSnapConverging = 5,
  kSnapAcross = 6,
  kSnapHorizon = 8,
  kSnapGuide = 9,
};
struct PerspectiveSnapCandidate {
  int32_t vanishingPoint = -1;
  int32_t wall = -1;  // -1 for lines of no wall
  int32_t kind = 0;
  Vec2 a{-1.0f, -1.0f};
  Vec2 b{-1.0f, -1.0f};
  float distance = 1.0e11f;
};

class CPerspectiveManager : public vCCmdTarget, public vCPersistencyUtils {
 public:
  class CPerspWall : public vCBaseObject, public vCPersistencyUtils {
   public:
    CPerspWall();
    virtual ~CPerspWall() = default;
    CPerspWall(const CPerspWall&) = delete;
    CPerspWall& operator=(const CPerspWall&) = delete;
    // Everything, the mapping included. 5 when a line list cannot grow.
    ResultCode CopyFrom(const CPerspWall& other);
    ResultCode Write(vCStream* stream) const;
    ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) override;

    // The cut, when strictly between 0 and 1: the wall ends at that
    // fraction of the way from the middle of its edge to its vanishing point.
    bool IsCut() const { return cut > 0.0f && cut < 1.0f; }
    // (u, v) to the view, and a view point to (u, v); (1e20, 1e20) where the
    // mapping gives no point.
    Vec2 Forward(float u, float v) const;
    Vec2 Inverse(Vec2 viewPoint) const;

    Vec2 endA;
    Vec2 endB;
    vCArray<float> longLines;   // 0..1 along the edge, each towards the vanishing point
    vCArray<float> depthLines;  // depths u, each across the wall
    CDistortion::CPerspective mapping;
    int32_t perpendicular = -1;  // a second vanishing point the far edge converges on
    float stretch = 1.0f / 3.0f;
    float cut = -1.0f;
  };

  class CVanishingPoint : public vCBaseObject, public vCPersistencyUtils {
   public:
    CVanishingPoint() = default;
    virtual ~CVanishingPoint();
    CVanishingPoint(const CVanishingPoint&) = delete;
    CVanishingPoint& operator=(const CVanishingPoint&) = delete;
    ResultCode CopyFrom(const CVanishingPoint& other);
    ResultCode Write(vCStream* stream) const;
    ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) override;
    // A new default wall at the end; null when the list cannot grow.
    CPerspWall* AddWall();
    void RemoveWall(int32_t index);

    Vec2 location;
    vCArray<CPerspWall*> walls;
  };

  CPerspectiveManager();
  ~CPerspectiveManager() override;
  CPerspectiveManager(const CPerspectiveManager&) = delete;
  CPerspectiveManager& operator=(const CPerspectiveManager&) = delete;

  void SetCanvas(CCanvas* canvas) { this->canvas = canvas; }

  // ---- the model ----
  // Name, look, horizon, every vanishing point with its walls and the snap
  // switch; not the id, the canvas, the needs-default flag, the selection,
  // the mode or a drag. A copy cut short by memory is not reported.
  ResultCode CopyFrom(const CPerspectiveManager& other);
  // No vanishing points and the default horizon; full also hides the set,
  // turns snapping off and gives the look and the name their defaults.
  void Reset(int32_t full);
  // The default set-ups: 0 one vanishing point with the four sides of a
  // centred square, 1 two vanishing points with the corner of a box, 2 one
  // and 3 two vanishing points without walls. 10 for a kind above 3 (after
  // everything has been removed), 5 when memory runs out.
  ResultCode SetupDefault(int32_t kind);
  void RebuildWallMappings();
  // The default stretch for the wall's edge: an edge as long as the
  // shorter canvas side gives 0.5562.
  float StretchForEdge(const CPerspWall& wall) const;
  // The first showing builds the default set-up when the set has no wall.
  void SetVisible(int32_t shown);
  void SetSelectedWallStretch(float value, int32_t redraw);
  float GetSelectedWallStretch() const;
  // Nothing for the current selection or indices that name no wall.
  void Select(int32_t vanishingPoint, int32_t wall);
  // Sends 0xFF0011CF with the selection to the backbone.
  void NotifySelection();
  // Moves the vanishing point; the walls whose far edge converges on it
  // turn their EndB after it.
  void MoveVanishingPoint(int32_t index, Vec2 delta);
  // The positions follow a resize that does not scale the content.
  ResultCode RemapForResize(const CanvasResizeRecord& resize, Point oldSize);
  // The wall mappings follow the view; while the set is shown its lines are
  // rendered into the overlay widget's mask and the widget takes the set's
  // handlers. The widget takes mouse input only while the set is shown and
  // the perspective tool is current. The mask renderer's error.
  ResultCode InstallViewHooks(int32_t refresh);
  // The overlay widget's mask, cleared and drawn anew: 5 when it cannot be
  // reached.
  ResultCode RenderMask();
  // The lines into a mask of the view's size.
  ResultCode RenderMaskInto(CImage8* mask) const;
  // Every line and fade of the overlay handed to the sink, in drawing order.
  void TraceOverlay(CPerspectiveOverlaySink* sink) const;
  // The overlay widget's draw handler: the mask tinted with the set's colour
  // over the target, then, with the perspective tool current, the handles and
  // the highlight.
  static ResultCode DrawOverlay(CPerspectiveManager* set, CWidget* widget, const Rect& area, CImage* target,
                                int32_t alpha);
  // The highlight's pulse, redrawn at most every 20 ms.
  void OnHeartbeat();
  // Marks the selection's highlight for redraw.
  void InvalidateHighlight(int32_t refresh);
  // The widget gives up the set's handlers when it holds them.
  void ReleaseOverlay();

  // ---- editing with the mouse on the overlay widget (perspective_editing.cpp) ----
  // The cursor over the item under the pointer (30 to 35, 43); 0 for none.
  int32_t GetCursor() const;
  // The cursor over a hit, deleting (Ctrl or the pen's eraser) or with Alt.
  int32_t CursorFor(const PerspectiveHit& hit, bool deleting, bool alt) const;
  // The overlay's press (0), move (1) and release (2) at a view point: 2
  // when the event is taken, 0 when the press goes on to the canvas, or a
  // write error of the snapshot.
  ResultCode OnCapturedMouse(int32_t event, Vec2 viewPoint);
  // A drag under way is cancelled; always taken.
  int32_t OnRightButtonDown();
  // Escape cancels a drag, Page Up and Page Down step the selection: 1 when
  // the key is taken.
  int32_t OnKeyDown(int32_t key);
  // The set as it was at the press, the drag ended; the read's error.
  ResultCode CancelDrag();
  // The next (or previous) wall, wrapping through the vanishing points; with
  // a view point, the next one that holds it (none: no selection), or the one
  // under it when none is selected. 1 when the selection was set.
  int32_t SelectNextWall(int32_t previous, const Vec2* viewPoint);
  // The index names an existing vanishing point, and the wall one of its walls.
  bool NamesVanishingPoint(int32_t index) const { return index >= 0 && index < points.count; }
  bool NamesWall(int32_t vanishingPoint, int32_t wall) const;
  CPerspWall* WallAt(int32_t vanishingPoint, int32_t wall) const;
  int32_t WallCount() const;

  // ---- the record ----
  ResultCode Write(vCStream* stream) const;
  // A set's chunk at the stream's position (its tag included). A read error
  // is answered at once, the vanishing points read so far kept.
  ResultCode Read(vCStream* stream);
  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) override;

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // ---- replayed events: each ends by redrawing unless it did nothing ----
  ResultCode SetHorizonHeight(Vec2 point);
  ResultCode SetVanishingPointX(int32_t vanishingPoint, Vec2 point);
  ResultCode SetWall(int32_t vanishingPoint, int32_t wall, Vec2 endA, Vec2 endB, float stretch,
                     int32_t perpendicular);
  ResultCode SetConstructionLine(int32_t vanishingPoint, int32_t wall, int32_t line, int32_t isLong, float position);
  ResultCode DeleteObject(int32_t vanishingPoint, int32_t wall, int32_t line, int32_t isLong);
  ResultCode SetParameters(float opacity, uint32_t colour, int32_t gridU, int32_t gridV, int32_t shown,
                           int32_t vanishingPoint, int32_t wall);

  // ---- hit testing and snapping, in view coordinates unless said ----
  PerspectiveHit HitTest(Vec2 viewPoint) const;
  PerspectiveHit HitTestVanishingPoint(Vec2 viewPoint, int32_t vanishingPoint, int32_t preferredWall) const;
  PerspectiveHit HitTestWall(Vec2 viewPoint, const CPerspWall& wall, Vec2 vanishingPoint) const;
  // 0 with the wall of smallest depth holding the point, 2 for none.
  ResultCode FindWallAt(Vec2 viewPoint, int32_t* vanishingPoint, int32_t* wall) const;
  int32_t IsPointOnWall(Vec2 viewPoint, int32_t vanishingPoint, int32_t wall) const;
  int32_t IsPointInsideWall(const CPerspWall& wall, Vec2 viewPoint, Vec2 vanishingPoint) const;
  // The cut line across the wall and, in cut, its (u, v); for an uncut wall
  // the vanishing point twice and (0, 0).
  void CutLine(const CPerspWall& wall, Vec2 vanishingPoint, Vec2* from, Vec2* to, Vec2* cutCoordinates) const;
  // A canvas point snapped to the lines: count 0 not snapped (the point as
  // it was), 1 on a line, 2 on the crossing of two.
  void SnapPoint(Vec2* out, Vec2 canvasPoint, int32_t* count);
  // A canvas point snapped, each coordinate on its own, to the set's points.
  void SnapGuidePoint(Vec2* out, Vec2 canvasPoint, int32_t* snappedX, int32_t* snappedY);
  void ResetSnapState() { snapState = PerspectiveSnapCandidate{}; }
  // The size of the wall at the point's depth relative to its edge; 1 where
  // no wall holds the point. The wall found becomes the selection.
  float PerspectiveScaleAt(Vec2 viewPoint);
  // The four canvas points laid onto the selected wall about the anchor: 1
  // when they were replaced.
  int32_t MapQuadOntoWall(Vec2* points, Vec2 anchor, const RRect& bounds) const;
  int32_t IsSelectedWallFacingAway() const;
  // The placement of the layer's paint (leaving out what the mask excludes)
  // on the wall under it: 1 when placed, 0 otherwise (also while the
  // transform tools' perspective option is off).
  int32_t FitLayerToWall(CLayer* layer, CImNav16* mask, PerspectiveBlock* placement);

  // ---- fields ----
  int32_t id = 0;
  vCString name;
  CCanvas* canvas = nullptr;
  int32_t needsDefault = 1;
  float opacity = 0.8f;
  uint32_t colour = 0xFFFF8020u;
  int32_t gridU = 4;
  int32_t gridV = 4;
  int32_t visible = 0;
  Vec2 horizonA{-0.5f, 1.0f / 6.0f};
  Vec2 horizonB{0.5f, 1.0f / 6.0f};
  vCArray<CVanishingPoint*> points;
  int32_t selectedPoint = -1;
  int32_t selectedWall = -1;
  int32_t snap = 0;
  int32_t mode = 0;
  PerspectiveSnapCandidate snapState;
  PerspectiveHit hover;
  int32_t dragPoint = -1;
  int32_t dragWall = -1;
  int32_t dragItem = -1;
  int32_t dragging = 0;
  int32_t snapshotValid = 0;
  vCMemFile snapshot;
  // Set when handles or the highlight were drawn, cleared when the highlight
  // is marked for redraw.
  int32_t decorationsDrawn = 0;
  // The drag under way changed the set (the snapshot holds it as before).
  int32_t changed = 0;

 private:
  void RemoveVanishingPoints();
  void DrawDecorations(const Rect& area, CImage* target);
  static float HighlightValue();
  // The mouse and key handlers of the editing on the overlay widget.
  void InstallEditingHandlers(CMaskWidget* widget);
  static void ReleaseEditingHandlers(CMaskWidget* widget);
  bool Editable() const;
  ResultCode OnPress(Vec2 view, Vec2 pointer);
  void SelectAndRedraw(int32_t vanishingPoint, int32_t wall);
  // The drag step of the hit's kind to the pointer (view and normalised).
  void DragTo(Vec2 view, Vec2 pointer);
  // A new wall or construction line at the pointer (modes 2 to 5), made the
  // hover hit; the hit stays empty when nothing can be added.
  void AddItemAtPointer(Vec2 view, Vec2 pointer, int32_t pressMode);
  void MoveWall(Vec2 delta);
  void MoveWallEnd(Vec2 pointer);
  void DragCut(Vec2 viewPointer);
  void MoveLongLine(Vec2 viewPointer);
  void MoveDepthLine(Vec2 viewPointer);
  void MoveVanishingPointTo(Vec2 delta);
  void MoveHorizon(Vec2 delta);
  CVanishingPoint* AddVanishingPoint(Vec2 location);
  Vec2 ViewOf(Vec2 normalised) const;
  // The horizon drawn far past its ends, in view coordinates.
  void HorizonLine(Vec2* a, Vec2* b) const;

  // The selection a record holds, kept once the whole record has read.
  int32_t storedPoint_ = -1;
  int32_t storedWall_ = -1;
};
