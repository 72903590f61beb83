#pragma once
// The guides and the perspective guides of a document. These are their least
// forms, the part a document keeps, copies, stores and snaps with: a guide
// set is two sorted lists of whole-pixel positions with its look and its snap
// switch, and a perspective set is its look, its switches, its mode and the
// remembered snap candidate, without vanishing points (so it snaps nothing).
// Labels, drawing, dragging, undo records and script events of the guides,
// and the perspective's walls and editing, come with the canvas aids.
//
// Each set carries an id from a program-wide counter of its kind, which
// starts at 0 and counts every set made; a stored id read back raises the
// guides' counter past it.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/canvas_view_services.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CDocument;
class vCStream;
struct CanvasResizeRecord;

// ---- guides ----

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

extern int32_t GuideSetIdCounter;

class CGuideManager : public vCBaseObject, public vCPersistencyUtils, public CCanvasGuides {
 public:
  CGuideManager();
  virtual ~CGuideManager() = default;
  CGuideManager(const CGuideManager&) = delete;
  CGuideManager& operator=(const CGuideManager&) = delete;

  void SetCanvas(CCanvas* canvas) { this->canvas = canvas; }
  // Name, look, snap switch and every guide; the id and the canvas stay.
  // 5 when a list cannot grow (the guides copied so far stay).
  ResultCode CopyFrom(const CGuideManager& other);
  // Every guide goes; with reset also the name, visible 1 and snap 0.
  void Clear(int32_t reset);
  // The index of the new guide in its list (ascending positions; an equal
  // position goes after the guides it equals), or -1 when the list cannot
  // grow. With refresh the canvas view is repainted at once.
  int32_t AddGuide(int32_t orientation, int32_t position, int32_t refresh);
  // The point with each coordinate moved to the nearest guide closer than the
  // snap distance over the zoom (a tie takes the upper guide); the flags tell
  // which moved. Only while shown with snapping on.
  Vec2 SnapPoint(Vec2 point, int32_t* snappedX, int32_t* snappedY) const;
  // Scaled content scales the positions; otherwise they move by the offset
  // and guides that leave the canvas go.
  ResultCode OnCanvasResized(const CanvasResizeRecord& resize, Point oldSize);
  ResultCode Write(vCStream* stream) const;
  // A guide-set chunk at the stream's position (its tag included): the guides
  // are replaced by the stored ones.
  ResultCode Read(vCStream* stream);
  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) override;
  // A guide button's press (phase 0), pointer move (1) and release (2) at a
  // point of the root backdrop; the button's widget id names the guides it
  // drags out (155461 a vertical and a horizontal one, 155462 a horizontal
  // one, 155463 a vertical one), whose list indices go into dragged (-1 for
  // none). Dragging guides out of the buttons comes with the canvas aids:
  // until then a press makes no guide.
  ResultCode HandleButtonEvent(int32_t /*widget_id*/, Point /*point*/, int32_t /*phase*/, int32_t dragged[2]) {
    if (dragged != nullptr) dragged[0] = dragged[1] = -1;
    return kResultSuccess;
  }
  // The guides' own messages.
  ResultCode HandleMessage(uint32_t /*message*/, vCCmdTarget* /*sender*/, int32_t /*low*/, int32_t /*high*/,
                           int32_t /*set*/) {
    return kResultSuccess;
  }
  int32_t HasGuides() const { return vertical.count > 0 || horizontal.count > 0 ? 1 : 0; }

  // ---- the canvas view's interface ----
  int32_t BelongsTo(CCanvas* other) override { return other == canvas ? 1 : 0; }
  void RedrawGuides(int32_t /*flag*/) override {}
  void ReplaceGuides() override {}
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
  vCArray<int32_t> vertical;    // ascending
  vCArray<int32_t> horizontal;  // ascending
};

// ---- perspective guides ----

enum : uint32_t {
  kTagPerspectiveSet = 0xFF004800,
  kTagPerspectiveSetId = 0xFF004801,
  kTagPerspectiveName = 0xFF004802,
  kTagPerspectiveVisible = 0xFF004804,
  kTagPerspectiveOpacity = 0xFF004805,
  kTagPerspectiveColour = 0xFF004806,
  kTagPerspectiveSnap = 0xFF004807,
  kTagPerspectiveMode = 0xFF00480B,
};

extern int32_t PerspectiveSetIdCounter;

// The last snap candidate of the perspective.
struct PerspectiveSnapState {
  int32_t firstLine = -1;
  int32_t secondLine = -1;
  int32_t count = 0;
  float coordinates[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  float bestDistance = 1.0e11f;
};

class CPerspectiveManager : public vCCmdTarget, public vCPersistencyUtils {
 public:
  CPerspectiveManager();
  ~CPerspectiveManager() override = default;
  CPerspectiveManager(const CPerspectiveManager&) = delete;
  CPerspectiveManager& operator=(const CPerspectiveManager&) = delete;

  void SetCanvas(CCanvas* canvas) { this->canvas = canvas; }
  // Name, look, switches and mode; the id and the canvas stay.
  ResultCode CopyFrom(const CPerspectiveManager& other);
  void SetMode(int32_t value) { mode = value; }
  void SetShown(int32_t shown) { visible = shown != 0 ? 1 : 0; }
  // The perspective's hooks into the canvas view.
  ResultCode InstallViewHooks(int32_t /*flag*/) { return kResultSuccess; }
  // Steps through the entries (1 for Page Up, 0 for Page Down); 0 when it
  // declines, as it does while there are no perspective planes.
  int32_t StepEntries(int32_t /*up*/) { return 0; }
  // The scale of the perspective at a view point of the document's canvas;
  // 1 while there are no perspective planes.
  float GetScaleAt(Vec2 /*viewPoint*/, const CDocument* /*document*/) const { return 1.0f; }
  // Whether the planes are mirrored, which picks the sign of the rotation of
  // the corners to project; not while there are none.
  int32_t IsMirrored() const { return 0; }
  // Projects the four canvas points in place through the planes about the
  // pivot, from the source rectangle: 1 when it did, 0 (the points as they
  // were) while there are no planes.
  int32_t ProjectQuad(Vec2* /*points*/, Vec2 /*pivot*/, const RRect& /*rect*/) const { return 0; }
  // Selects the previous (backwards) or next plane, from the one under the
  // canvas point when none is selected: 1 when the selection changed (0xFF0011CF
  // is then announced), 0 while there are no planes.
  int32_t StepPlane(int32_t /*backwards*/, const Vec2* /*point*/) { return 0; }
  // The point snapped to the perspective's lines, with the number of lines
  // used (1 a line, 2 a point); without vanishing points none.
  Vec2 SnapPoint(Vec2 point, int32_t* count) {
    *count = 0;
    return point;
  }
  ResultCode OnCanvasResized(const CanvasResizeRecord& /*resize*/, Point /*oldSize*/) { return kResultSuccess; }
  ResultCode Write(vCStream* stream) const;
  ResultCode Read(vCStream* stream);
  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) override;

  // ---- fields ----
  int32_t id = 0;
  vCString name;
  CCanvas* canvas = nullptr;
  float opacity = 0.8f;
  uint32_t colour = 0xFFFF8020u;
  int32_t visible = 0;
  int32_t snap = 0;
  int32_t mode = 0;
  PerspectiveSnapState snapState;
};
