#pragma once
// What the canvas's view drawing, its render and undo slots and its pen loops
// ask of the objects around it: the current tool, the front document (its
// undo manager, snapping, script manager, symmetry, guides and grid), the
// canvas's tracing image, the cursor manager and the overlays drawn on the
// view. Those live in subsystems above the canvas; they answer the small
// interfaces declared here and register them when they start. Where one is
// missing the canvas does what the program does without it: no document
// records nothing and snaps nothing, no symmetry manager hands pen down, move
// and the stroke end to the tool alone, no overlays draw nothing.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/pixel.h"

class CCanvas;
class CCanvasGridManager;
class CCanvasHighlightOverlayManager;
class CGuideManager;
class CImage;
class CImage8;
class CImNav;
class CImNav8;
class CImNav16;
class CLayer;
class CLayerBase;
class CPaintCellNav;
class CToolBase;
class vCMemFile;
struct ColourRecord;

// One pen sample as the tools take it: eight 32-bit words, the layout of the
// tablet's pen state with the position in canvas units.
struct StrokeSample {
  float x = 0.0f;
  float y = 0.0f;
  float pressure = 1.0f;  // after the pressure curve, 0..1
  float tilt = 1.0f;      // 1 for an upright pen and without a pen
  float azimuth = 0.0f;   // turns: where the pen leans
  int32_t penData = 0;    // 1 when the sample carries tablet data
  float rotation = 0.0f;  // barrel rotation; 0 when the device reports none
  float wheel = 1.0f;     // airbrush wheel; 1 when the device reports none
};

// The paint context handed to the tool with every pen call.
struct CanvasOpRecord {
  CLayer* layer = nullptr;
  CPaintCellNav* cells = nullptr;
  // Only while the canvas has a selection.
  CPaintCellNav* composite = nullptr;
  CImNav8* grain = nullptr;
  CImNav16* selection = nullptr;
  int32_t grainDepth = 0;  // round(depth x 512); 0 for the neutral grain
  int32_t grainScale = 65536;
  int32_t grainOffsetX = 0;
  int32_t grainOffsetY = 0;
};

// Tool ids the canvas tells apart.
enum : int32_t {
  kToolOilPaint = 4900,
  kToolPencil = 4901,
  kToolPaletteKnife = 4905,
  kToolEraser = 4906,
  kToolColourSampler = 4909,
  kToolMove = 4910,
  kToolRotate = 4911,
  kToolZoom = 4912,
  kToolAirbrush = 4914,
  kToolText = 4919,
  kToolStickerGun = 4920,
  kToolFill = 4921,
  kToolSelection = 4922,
  kToolCloneBrush = 4923,
  kToolWarp = 4926,
};

// Properties the canvas reads of the colour sampler.
enum : uint32_t {
  kPropertySampleCurrentLayerOnly = 0xB2D05E44,
  kPropertySampleRelief = 0xB2D05E45,
  kPropertyToolSize = 0xB2D05E64,
};

// The painting tool as the canvas drives it through a stroke.
class CCanvasTool {
 public:
  virtual int32_t GetToolId() = 0;
  // The stroke gain input; 0.5 by default.
  virtual float GetSecondParameter() { return 0.5f; }
  // The stroke count, which also seeds the tool's random generator.
  virtual ResultCode SetStrokeCount(int32_t /*count*/) { return kResultSuccess; }
  // The tool's mode word: the selection tool's mode, the sticker gun's
  // sticker mode (0 sticker mode), the fill tool's mode.
  virtual int32_t GetModeWord() { return 0; }
  virtual void SetModeWord(int32_t /*word*/) {}
  virtual float GetProperty(uint32_t /*id*/) { return 0.0f; }
  // The colour sampler's four switches: which parts of a sample become the
  // current colour's hue, lightness and saturation, and whether its paint
  // parameter is taken.
  virtual int32_t TakesHue() { return 1; }
  virtual int32_t TakesLightness() { return 1; }
  virtual int32_t TakesSaturation() { return 1; }
  virtual int32_t TakesPaintParameter() { return 1; }
  virtual float GetSize() { return 0.0f; }
  virtual ResultCode PenDown(CCanvas* canvas, CanvasOpRecord* record, StrokeSample* sample) = 0;
  virtual ResultCode PenMove(CCanvas* canvas, CanvasOpRecord* record, StrokeSample* sample, int32_t flag) = 0;
  // After a pen move of the stroke loop: how many milliseconds the loop may
  // sleep waiting for the pen's next sample before the tool wants another
  // move anyway (paint that builds up while the pen rests, a sample taken
  // once its time is up). 0, as for a tool that does not say, while work is
  // left over from the move: the loop then goes straight on.
  virtual uint32_t StrokeRestMs() { return 0; }
  // Ends the stroke (commits pending transit paint and what follows it).
  virtual ResultCode PenUp(CCanvas* canvas, CanvasOpRecord* record, StrokeSample* sample) = 0;
  // A hover sample.
  virtual ResultCode ProcessSample(CCanvas* /*canvas*/, StrokeSample* /*sample*/) { return kResultSuccess; }
  // The selection tool's and other tools' own press handling; 2 consumed.
  virtual ResultCode OwnPress(CCanvas* /*canvas*/, Point /*point*/) { return kResultSuccess; }
  // A stroke of the selection brush with the pen's eraser end: 1 before the
  // stroke, 0 when its press ends.
  virtual void SetPenInverted(int32_t /*inverted*/) {}
  // The selection tool's pointer-move hook, before the hover sample; 2
  // consumed.
  virtual ResultCode OwnPointerMove(CCanvas* /*canvas*/, Point /*point*/) { return kResultSuccess; }

 protected:
  ~CCanvasTool() = default;
};

// The front document's undo manager as the canvas's undo slots write into it.
class CCanvasUndoSnapshots {
 public:
  virtual int32_t IsRecordFileOpen() = 0;
  virtual int32_t IsRecordOpen() = 0;
  virtual ResultCode BeginLayerSnapshot(int32_t type, int32_t layerIndex, int32_t parameter) = 0;
  // Every not yet saved 16 x 16 block of the current layer in the rectangle.
  virtual ResultCode SnapshotRegion(CCanvas* canvas, const Rect& rect) = 0;
  // The same from work items: each block is staged under the program-wide
  // snapshot lock.
  virtual ResultCode SnapshotRegionLocked(CCanvas* canvas, const Rect& rect) {
    LockSnapshots();
    const ResultCode result = SnapshotRegion(canvas, rect);
    UnlockSnapshots();
    return result;
  }
  virtual ResultCode CommitLayerSnapshot() = 0;
  virtual ResultCode RestoreBlocks(void* record) = 0;
  // A 4-byte kind and the 72-byte placement into the open record.
  virtual ResultCode RecordSticker(int32_t kind, const void* placement) = 0;
  virtual ResultCode WriteInt32(int32_t value) = 0;
  virtual ResultCode BeginRecord(int32_t type, int32_t first, int32_t second) = 0;
  virtual ResultCode CommitRecord() = 0;
  // The program-wide lock that guards block snapshots and temporary-file
  // naming, for snapshots taken from work items.
  virtual void LockSnapshots() = 0;
  virtual void UnlockSnapshots() = 0;
  // The type of the record begun last; 0 before any.
  virtual int32_t GetLastRecordType() { return 0; }
  // Type 39: a guide set's data from before a change, under its set id.
  virtual ResultCode RecordGuideSet(int32_t /*id*/, const vCMemFile& /*earlier*/) { return kResultSuccess; }
  // A perspective set's record from before a change, under its set id.
  virtual ResultCode RecordPerspectiveSet(int32_t /*id*/, const vCMemFile& /*earlier*/) { return kResultSuccess; }

 protected:
  ~CCanvasUndoSnapshots() = default;
};

// The documents around canvases: snapping, the script manager, symmetry,
// guides, the grid, the tracing image and the cursor manager. One object of
// the application answers for every canvas.
class CCanvasDocumentServices {
 public:
  // The front document's undo manager; null without a document.
  virtual CCanvasUndoSnapshots* GetFrontUndo() = 0;
  // The undo manager of the canvas's own document; null without one.
  virtual CCanvasUndoSnapshots* GetDocumentUndo(CCanvas* canvas) = 0;

  virtual void ResetSnapState(CCanvas* /*canvas*/) {}
  // Replaces a canvas point by its snapped position when snapping is on.
  virtual void SnapPoint(CCanvas* /*canvas*/, Vec2* /*point*/) {}

  // The script manager's state (1 recording, 3 playing, 7 waiting for a
  // pointer press, 8 waiting for pointer events); 0 without one.
  virtual int32_t GetScriptState(CCanvas* /*canvas*/) { return 0; }
  // While the canvas's document's script manager records: a guide event
  // (kind 0 add, 1 move, 2 delete) of the guide set of that id.
  virtual ResultCode WriteGuideEvent(CCanvas* /*canvas*/, int32_t /*index*/, int32_t /*horizontal*/,
                                     int32_t /*position*/, int32_t /*kind*/, int32_t /*setId*/) {
    return kResultSuccess;
  }
  virtual void CapturePointerPress(CCanvas* /*canvas*/, const StrokeSample& /*sample*/) {}
  virtual void CapturePointerEvent(CCanvas* /*canvas*/, const StrokeSample& /*sample*/, int32_t /*phase*/) {}

  // The symmetry manager's copies of the stroke tool.
  virtual ResultCode StrokeBegin(CCanvas* /*canvas*/, CCanvasTool* /*tool*/, CanvasOpRecord* /*record*/,
                                 StrokeSample* /*sample*/) {
    return kResultSuccess;
  }
  virtual ResultCode StrokeMove(CCanvas* /*canvas*/, CCanvasTool* /*tool*/, CanvasOpRecord* /*record*/,
                                StrokeSample* /*sample*/) {
    return kResultSuccess;
  }
  // StrokeRestMs of the tool and of its copies together.
  virtual uint32_t StrokeRestMs(CCanvas* /*canvas*/, CCanvasTool* tool) { return tool->StrokeRestMs(); }
  // Ends the stroke on the tool and on its copies.
  virtual ResultCode StrokeStep(CCanvas* canvas, CCanvasTool* tool, CanvasOpRecord* record, StrokeSample* sample) {
    return tool->PenUp(canvas, record, sample);
  }
  virtual void ForwardHover(CCanvas* /*canvas*/, StrokeSample* /*sample*/) {}
  virtual void RebuildCopies(CCanvas* /*canvas*/, int32_t /*flag*/) {}
  virtual int32_t IsSymmetryOn(CCanvas* /*canvas*/) { return 0; }
  virtual void ShowSymmetryControl(CCanvas* /*canvas*/) {}

  // The canvas point snapped, each coordinate on its own, to the points of
  // the canvas's document's perspective while its snapping and display are
  // on: 1 with the snapped point and which coordinates moved, else 0.
  virtual int32_t SnapToPerspectivePoints(CCanvas* /*canvas*/, Vec2 /*canvasPoint*/, Vec2* /*out*/,
                                          int32_t* /*snappedX*/, int32_t* /*snappedY*/) {
    return 0;
  }
  // Whether the canvas's document snaps to any of its aids (grid, guides,
  // perspective) now.
  virtual int32_t IsAnySnapActive(CCanvas* /*canvas*/) { return 0; }
  // The canvas point snapped by the canvas's document, with the number of
  // lines it snapped to (0: the point as it was).
  virtual Vec2 SnapPointCounted(CCanvas* /*canvas*/, Vec2 point, int32_t* count) {
    *count = 0;
    return point;
  }
  // A guide within 4.0 of the view point: 1 with the drag's result in
  // *result, else 0.
  virtual int32_t DragGuideAt(CCanvas* /*canvas*/, Vec2 /*viewPoint*/, ResultCode* /*result*/) { return 0; }

  // A press on a text layer (given) or, with the text tool, on whatever text
  // layer lies under the view point (null): 2 when the text layer took the
  // press, an error, or 0 to go on.
  virtual ResultCode PressTextLayer(CCanvas* /*canvas*/, CLayerBase* /*layer*/, Point /*viewPoint*/) {
    return kResultSuccess;
  }

  // Posts the tracing image's colour under a canvas point (the canvas's
  // tracing manager's, canvas_updater.cpp).
  virtual ResultCode PostTracingColour(CCanvas* canvas, Vec2 point);

  // ---- the overlays drawn on the view, each over a rectangle of the view
  // image; offset turns view coordinates into those of the canvas's view
  // rectangle ----
  // The canvas's tracing image, rotated or not as the view is (canvas_updater.cpp).
  virtual ResultCode DrawTracing(CCanvas* canvas, const Rect& rect, CImage* view);
  // The document's grid over the view image (canvas_updater.cpp).
  virtual ResultCode DrawGrid(CCanvas* canvas, const Rect& rect, CImage* view);
  // The canvas's guides (GetGuideManager's) over the view image (guide_display.cpp).
  virtual ResultCode DrawGuides(CCanvas* canvas, const Rect& rect, CImage* view);
  virtual ResultCode DrawTextDecorations(CCanvas* /*canvas*/, const Rect& /*rect*/, CImage* /*view*/) {
    return kResultSuccess;
  }
  // The brush cursor, and with selection the selection tool's cursor.
  virtual ResultCode DrawCursor(CCanvas* /*canvas*/, const Rect& /*rect*/, CImage* /*view*/, int32_t /*selection*/) {
    return kResultSuccess;
  }
  // The cursor manager's point trail of the straight line.
  virtual void BeginPointTrail(Vec2 /*viewPoint*/) {}
  virtual void ExtendPointTrail(Vec2 /*viewPoint*/) {}
  virtual void EndPointTrail() {}
  virtual void UpdateCursor() {}

  // Multi-document views draw the shadow for the first document's canvas
  // only and the background for the last one's; 1 and 1 otherwise.
  virtual void GetDrawFlags(CCanvas* /*canvas*/, int32_t* shadow, int32_t* background) {
    *shadow = 1;
    *background = 1;
  }
  // The main backdrop's background pattern; null without one.
  virtual CImage* GetBackgroundPattern() { return nullptr; }
  // Shows or hides the backbone's floating canvas widget, which is hidden
  // while the view scrolls; 0 when there is none.
  virtual int32_t SetFloatingCanvasWidgetVisible(int32_t /*visible*/) { return 0; }
  // The tool behind the application's tool token as the pen loops drive it;
  // null for none.
  virtual CCanvasTool* GetCanvasTool(CToolBase* /*tool*/) { return nullptr; }
  // Invalidates the area of a highlight shown on the canvas
  // (canvas_updater.cpp).
  virtual void InvalidateHighlight(CCanvas* canvas);
  // The canvas's document's grid, its current guides and the backbone's
  // highlight overlay; null without them.
  virtual CCanvasGridManager* GetGridManager(CCanvas* /*canvas*/) { return nullptr; }
  virtual CGuideManager* GetGuideManager(CCanvas* /*canvas*/) { return nullptr; }
  virtual CCanvasHighlightOverlayManager* GetHighlightManager() { return nullptr; }
  // The quality preference (0..1) and the front document's resolution in
  // pixels per inch, for exported pictures.
  virtual float GetExportQuality() { return 0.85f; }
  virtual int32_t GetFrontDocumentResolution() { return 72; }
  // The reference panes that show the canvas.
  virtual void RefreshReferences(CCanvas* /*canvas*/, const Rect& /*rect*/, int32_t /*flag*/) {}

 protected:
  ~CCanvasDocumentServices() = default;
};

// The application's answer, or null before it registers one.
CCanvasDocumentServices* GetCanvasDocumentServices();
void SetCanvasDocumentServices(CCanvasDocumentServices* services);

// The time (MillisecondClock) of the last command a control ran; presses
// within 100 ms of it are ignored. The controls set it.
uint32_t GetLastControlCommandTime();
void SetLastControlCommandTime(uint32_t time);
// 1 within 100 ms of the last command a control ran: a press then is the
// tail of the click on the control, not a stroke.
int32_t IsControlPressGuardActive();

// A counted hold that keeps the system's press-and-hold gesture on the main
// window off while a stroke runs: the first hold switches it off, the last
// release on again; a release without a hold does nothing.
void AcquirePenServiceHold();
void ReleasePenServiceHold();
int32_t GetPenServiceHoldCount();
