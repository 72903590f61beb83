#pragma once
// CGuideManager: one guide set of a document, straight lines at whole-pixel
// canvas positions, vertical (constant x) or horizontal (constant y), that
// points snap to. A set keeps two sorted guide lists with each guide's label
// (its position as text on a soft white halo), its look (shown, opacity,
// colour), its snap switch, its stored record (chunk 0xFF004900) and the
// undo records and script events of the changes made through it.
//
// A document embeds one set for its current guides and keeps further ones as
// saved sets; the canvas's document answers for the undo manager and the
// script manager (GetCanvasDocumentServices). The display (guide_display.cpp)
// lays each guide over the view, draws it with its label and drags guides
// out of the guide buttons and, with the move tool, across the canvas: one
// undo record per drag, Escape or the right button puts them back.
//
// Each set takes its id from a program-wide counter that starts at 0 and
// counts every set made; a stored id read back raises the counter past it.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/canvas_view_services.h"
#include "framework/core/cmd_target.h"
#include "framework/core/dictionary.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_file.h"
#include "framework/core/result_codes.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CCanvasViewWidget;
class CImage;
class CImNav;
class vCStream;
struct CanvasResizeRecord;

enum GuideOrientation : int32_t {
  kGuideVertical = 0,    // constant x
  kGuideHorizontal = 1,  // constant y
};

// The guide-set record: one chunk holding a list of chunks.
enum : uint32_t {
  kTagGuideSet = 0xFF004900,
  kTagGuideSetId = 0xFF004901,
  kTagGuideName = 0xFF004902,
  kTagGuideVisible = 0xFF004903,
  kTagGuideOpacity = 0xFF004904,
  kTagGuideColour = 0xFF004905,
  kTagGuideSnap = 0xFF004906,
  kTagGuideHorizontal = 0xFF004907,  // one chunk per horizontal guide
  kTagGuideVertical = 0xFF004908,    // one chunk per vertical guide
};

// The messages of the guides.
enum : uint32_t {
  kMessageEscapePressed = 0xF000000D,
  kMessageGuidesViewChanged = 0xFF0011DD,  // from the canvas
  kMessageGuidesShown = 0xFF0011DE,        // an int32
  kMessageGuidesOpacity = 0xFF0011DF,      // a float
  kMessageGuidesColour = 0xFF0011E0,       // an ARGB word
  kMessageGuidesSnap = 0xFF0011E1,         // an int32
  kMessageGuidesAroundSelection = 0xFF0011E2,  // the guide button's id
  kMessageClearGuides = 0xFF0011E6,
  kMessageGuideInsets = 0xFF0011E8,        // two int32, x and y
  kMessageDocumentCurrent = 0xFF00120A,    // from the document that became current
};

// The guide buttons: both orientations, horizontal ones, vertical ones.
enum : int32_t {
  kGuidePodBoth = 155461,
  kGuidePodHorizontal = 155462,
  kGuidePodVertical = 155463,
};

// The undo record of a guide set's earlier state.
inline constexpr int32_t kUndoGuideSet = 39;

// A guide's position before it has one.
inline constexpr int32_t kNoGuidePosition = -10000;

extern int32_t GuideSetIdCounter;

// A segment between two float points, in view coordinates.
struct LineF {
  LineF() = default;
  LineF(Vec2 a, Vec2 b) : x0(a.x), y0(a.y), x1(b.x), y1(b.y) {}
  // One pixel wide, anti-aliased, the colour's alpha its intensity; the line
  // is in the coordinates of the navigator's area.
  void Draw(uint32_t colour, CImNav* nav) const;
  // Marks the widget's area along the line for redraw, without refreshing.
  void Invalidate(float width, CCanvasViewWidget* widget) const;
  // The crossing of the segment's line with the line through a and b;
  // (kNoIntersection, kNoIntersection) when they are parallel.
  Vec2 Intersect(Vec2 a, Vec2 b) const;
  // Both ends less the point.
  LineF Offset(Vec2 point) const { return LineF(Vec2{x0 - point.x, y0 - point.y}, Vec2{x1 - point.x, y1 - point.y}); }
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
};

// Holds the pointer for the main window while it lives (or until Release).
class CCaptureHolder {
 public:
  CCaptureHolder();
  ~CCaptureHolder() { Release(); }
  CCaptureHolder(const CCaptureHolder&) = delete;
  CCaptureHolder& operator=(const CCaptureHolder&) = delete;
  void Release();

 private:
  int32_t held_ = 0;
};

// The cursors shown over a guide, by the view's rotation in eighths of a
// turn: over a horizontal guide entry (k + 1) mod 8, over a vertical one
// (k + 3) mod 8.
inline constexpr int32_t kGuideCursors[8] = {32, 30, 33, 31, 32, 30, 33, 31};
// The cursor over a guide of the orientation in a view turned by the
// rotation (turns).
int32_t GuideCursorFor(int32_t orientation, float rotation);

// One guide near a point, as the guides hand it to the perspective guides:
// the guide's index and orientation, the guide as a long line and its
// distance, both in view coordinates.
struct GuideSnapLine {
  int32_t index = -1;
  int32_t orientation = kGuideVertical;
  float x0 = -1.0f;
  float y0 = -1.0f;
  float x1 = -1.0f;
  float y1 = -1.0f;
  float distance = 1.0e11f;
  void Reset() { *this = GuideSnapLine{}; }
};

class CGuideManager : public vCBaseObject, public vCPersistencyUtils, public CCanvasGuides {
 public:
  class CGuide {
   public:
    CGuide() = default;
    // With a position other than kNoGuidePosition the label is built.
    explicit CGuide(int32_t position);
    ~CGuide();
    CGuide(const CGuide&) = delete;
    CGuide& operator=(const CGuide&) = delete;

    // 0 when the position is unchanged; otherwise BuildLabel's answer.
    ResultCode SetPosition(int32_t position);
    // 24 when the label image cannot be made (the guide then has none).
    ResultCode BuildLabel();

    int32_t position = kNoGuidePosition;
    CImage* label = nullptr;
    Rect labelRect;
    float viewLine[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  };
  // Ascending positions; the guide of lowest position at index 0.
  using GuideList = vCDictionary<CGuide*>;

  CGuideManager();
  virtual ~CGuideManager();
  CGuideManager(const CGuideManager&) = delete;
  CGuideManager& operator=(const CGuideManager&) = delete;

  void SetCanvas(CCanvas* canvas) { this->canvas = canvas; }
  // Name, look, snap switch and every guide; the id, the canvas and the
  // insets stay. Guides that cannot be made are left out.
  ResultCode CopyFrom(const CGuideManager& other);
  // Every guide goes; with reset also the name, visible 1 and snap 0.
  void Clear(int32_t reset);
  // The index of the new guide in its list, or -1 when it cannot be made or
  // placed. An equal position goes beside the guides it equals. No undo
  // record, no script event: the callers see to those.
  int32_t AddGuide(int32_t orientation, int32_t position, int32_t refresh);
  // The guide's new index, or -1 for an index outside the list (or a guide
  // that cannot be placed again, which is then gone).
  int32_t MoveGuide(int32_t index, int32_t orientation, int32_t position, int32_t refresh);
  // Guides on the rectangle's edges that carry none yet (sourceId: which
  // edges, kGuidePod*), each written as a script event while recording; the
  // painting is marked changed and the view repainted. The writer's error.
  ResultCode AddGuidesAroundRect(int32_t sourceId, const Rect& rect);

  // Each coordinate moved to the nearest guide strictly closer than the
  // snap distance over the zoom (between two, the upper on a tie; a coordinate
  // that does not snap keeps its unrounded value); the flags tell which moved.
  // Only while shown with snapping on.
  Vec2 SnapPoint(Vec2 point, int32_t* snappedX, int32_t* snappedY) const;
  // The guide within the tolerance (view pixels) of a view point, vertical
  // guides first: its index and orientation, or -1.
  int32_t HitTest(Vec2 viewPoint, float tolerance, int32_t* orientation) const;
  // The guides within the snap distance on each side of a view point, as
  // long lines in view coordinates; records without one are left as they are.
  void GetNearbyGuideLines(Vec2 viewPoint, GuideSnapLine* above, GuideSnapLine* below, GuideSnapLine* left,
                           GuideSnapLine* right) const;
  // Scaled content scales the positions; otherwise they move by the offset
  // and guides that leave 0..size go. No undo, no event.
  ResultCode OnCanvasResized(const CanvasResizeRecord& resize, Point oldSize);

  // A replayed guide event, with its undo record: move 0 adds a guide, move 1
  // moves the guide of that index (a position off the canvas removes it).
  ResultCode ScriptSetGuide(int32_t index, int32_t orientation, int32_t position, int32_t move);
  ResultCode ScriptRemoveGuide(int32_t index, int32_t orientation);

  ResultCode Write(vCStream* stream) const;
  // A guide-set chunk at the stream's position (its tag included): the
  // guides are replaced by the stored ones. A malformed list fails with 16,
  // keeping what was read.
  ResultCode Read(vCStream* stream);
  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) override;
  // An undo record of type 39 with the set as it is now, for the canvas's
  // document.
  ResultCode RecordUndo();

  // The guides' messages; set 1 stores the value the parameter points to, 0
  // writes the current one there. Always 0.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set);

  // ---- the display: each guide's line and label on the view, kept by
  // UpdateGuideGeometry whenever the view or the guide changes ----
  void UpdateGuideGeometry(int32_t orientation, int32_t index);
  // Every vertical guide, then every horizontal one.
  void UpdateAllGeometry();
  // Marks the guide's line and label for redraw on the view.
  void InvalidateGuide(int32_t orientation, int32_t index, int32_t refresh);
  void InvalidateAll(int32_t refresh);
  // The guides over the dirty rectangle (view coordinates) of the view image
  // the navigator covers.
  ResultCode Draw(const Rect& dirty, CImNav* nav) const;
  // The cursor over the guide under the pointer; -1 for none.
  int32_t GetCursorAt() const;

  // ---- dragging ----
  // One step of a drag at a view point: phase 0 press, 1 move, 2 release.
  // source is the guide button the drag starts from (kGuidePod*); given
  // holds the list indices {vertical, horizontal} of the existing guide a
  // drag moves, -1 for none (a drag out of a button makes its guides).
  ResultCode TrackGuideDrag(int32_t source, Vec2 viewPoint, int32_t phase, const int32_t given[2]);
  // The drag of an existing guide while the primary button is held.
  ResultCode DragGuide(int32_t index, int32_t horizontal);
  // Every guide back where it was at the press; the drag makes no more
  // guides and records nothing.
  void CancelDrag();
  // The canvas point snapped to the press's snap rectangle, the grid and
  // the perspective, each coordinate on its own, rounded.
  Point SnapDraggedPoint(Vec2 canvasPoint) const;
  // A guide button's press (phase 0), pointer move (1) and release (2) at a
  // point of the root backdrop; the button's widget id names the guides it
  // drags out, whose list indices go into dragged (-1 for none).
  ResultCode HandleButtonEvent(int32_t widgetId, Point rootPoint, int32_t phase, int32_t dragged[2]);

  int32_t HasGuides() const { return vertical.count > 0 || horizontal.count > 0 ? 1 : 0; }
  GuideList& ListOf(int32_t orientation) { return orientation == kGuideHorizontal ? horizontal : vertical; }
  const GuideList& ListOf(int32_t orientation) const {
    return orientation == kGuideHorizontal ? horizontal : vertical;
  }
  // The position of the guide at the index; kNoGuidePosition outside the list.
  int32_t PositionAt(int32_t orientation, int32_t index) const;

  // ---- the canvas view's interface ----
  int32_t BelongsTo(CCanvas* other) override { return other == canvas ? 1 : 0; }
  void RedrawGuides(int32_t flag) override { InvalidateAll(flag); }
  void ReplaceGuides() override { UpdateAllGeometry(); }
  int32_t IsShown() override { return visible; }
  void SetShown(int32_t shown) override { visible = shown != 0 ? 1 : 0; }

  // ---- fields ----
  int32_t id = 0;
  vCString name;
  CCanvas* canvas = nullptr;
  int32_t visible = 1;
  float opacity = 0.75f;
  uint32_t colour = 0xFF50A0FFu;
  int32_t snap = 1;
  Point insets;
  GuideList vertical;
  GuideList horizontal;
  int32_t dragging = 0;
  int32_t draggedVertical = -1;
  int32_t draggedHorizontal = -1;
  vCMemFile snapshot;

 private:
  // Takes the guide out of its list and deletes it.
  void RemoveGuide(int32_t orientation, int32_t index);
  void DeleteGuides(GuideList& list);
};
