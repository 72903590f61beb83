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
// script manager (GetCanvasDocumentServices). How the guides are laid over
// the view, drawn and dragged comes with the guide display; until then the
// geometry and invalidation steps do nothing beyond repainting the view when
// asked to.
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
class CImage;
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

  // ---- the guide display's steps: nothing until the display exists, but
  // the view is repainted when asked to ----
  void UpdateGuideGeometry(int32_t /*orientation*/, int32_t /*index*/) {}
  void UpdateAllGeometry() {}
  void InvalidateGuide(int32_t orientation, int32_t index, int32_t refresh);
  void InvalidateAll(int32_t refresh);
  void CancelDrag();
  // A guide button's press (phase 0), pointer move (1) and release (2) at a
  // point of the root backdrop; the button's widget id names the guides it
  // drags out, whose list indices go into dragged (-1 for none). Until the
  // guide display a press makes no guide.
  ResultCode HandleButtonEvent(int32_t /*widget_id*/, Point /*point*/, int32_t /*phase*/, int32_t dragged[2]) {
    if (dragged != nullptr) dragged[0] = dragged[1] = -1;
    return kResultSuccess;
  }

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
