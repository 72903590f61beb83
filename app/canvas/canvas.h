#pragma once
// The painting surface of one document: its layers (through the embedded
// layer manager), the images the renderer draws into, the selection mask, the
// record of which rows and columns changed since the last redraw, and the view
// state that places the canvas in its widget (zoom, rotation, mirroring,
// position).
//
// The dirty bookkeeping is also called from the tools' work items during a
// stroke; those hold their tool's stroke lock while they mark, so the canvas
// takes none. Everything else runs on the main thread.
#include <climits>
#include <cstdint>

#include "app/canvas/canvas_stroke_services.h"
#include "app/canvas/canvas_updater.h"
#include "app/canvas/canvas_view_services.h"
#include "app/canvas/tracing_manager.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_block.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"

class CDocument;
class CCloneBrushSource;
class CToolBase;
class vCFPath;
struct TouchGestureRecord;

// Messages of the canvas.
enum : uint32_t {
  kMessageCanvasRedraw = 0xFF001001,        // a full redraw of the canvas
  kMessageSelectionChanged = 0xFF00112D,    // to the backbone: the selection flag changed
  kMessageNoProjectImage = 0xFF000031,      // to the backbone: a new painting without image file
  kMessageProjectImageFile = 0xFF00002C,    // to the backbone: the open project image file
  kMessageProjectImageLoaded = 0xFF00002E,  // to the backbone: the project image was handed over
  kMessageCanvasOrigin = 0xFF003023,        // the view rectangle's top-left (two int32)
  kMessageCanvasZoom = 0xFF00106B,          // the view's zoom (float)
  kMessageViewChanged = 0xFF00112E,         // to the backbone: the view moved, turned or zoomed
  kMessageViewChangeBracket = 0xFF0010A0,   // 0 before and 1 after a view change
  kMessagePerspectiveViewChanged = 0xFF0011CE,  // to the perspective manager: the view changed
  kMessageSampledColour = 0xFF001189,       // to the backbone: a picked colour (three floats 0..1)
  kMessageSampledMetal = 0xFF00107F,        // to the backbone: a picked metal value (float 0..1)
  kMessageCanvasResized = 0xFF0010A6,       // to the UI manager: the resize request
  kMessageCanvasTurned = 0xFF001199,        // to the UI manager: a quarter turn (1 - direction)
  kMessageCanvasMirrored = 0xFF00119A,      // to the UI manager: the canvas was mirrored
};

// Undo record types of the whole-canvas operations.
enum : int32_t {
  kUndoCanvasResize = 12,
  kUndoCanvasRotate = 35,
  kUndoCanvasFlip = 36,
};

// A length in the resize dialog's unit (0 pixels, 1 inches, 2 millimetres,
// 3 centimetres) as whole cells at the resolution in dots per inch; 0 for an
// unknown unit.
int32_t UnitsToPixels(int32_t unit, double value, double resolution);

class CCanvas : public vCCmdTarget, public CLayerManagerCanvas {
 public:
  CCanvas();
  ~CCanvas() override;
  CCanvas(const CCanvas&) = delete;
  CCanvas& operator=(const CCanvas&) = delete;

  // 0xFF001001 redraws the whole canvas through the program's renderer.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // Stores the document, points the layer manager at this canvas and sizes
  // the neutral grain to 4 x 4.
  virtual ResultCode AttachToDocument(CDocument* document);
  virtual int32_t GetSkipProjectImage() { return skipProjectImage; }
  virtual void SetSkipProjectImage(int32_t value) { skipProjectImage = value; }
  // Rebuilds the canvas for a painting of the description's size: 6 when
  // the width or the height is below 1, 24 when an image cannot be made, 5
  // when the span arrays cannot grow; the layer manager's, the project
  // image's and the final redraw's failures are answered. A project image
  // that cannot be opened has its path cleared.
  virtual ResultCode SetUp(CProjectInfo& project);
  // For a description the caller keeps as it is.
  ResultCode SetUp(const CProjectInfo& project) {
    CProjectInfo copy = project;
    return SetUp(copy);
  }

  // ---- whole-canvas operations; with no layers nothing happens (0) ----
  // The layers are cropped, extended or scaled to the request. A failure
  // leaves canvas and layers at the old size; the view-change bracket is
  // closed either way.
  ResultCode ResizeCanvas(const CanvasResizeRecord& request, int32_t recordUndo);
  // A quarter turn (direction as the layers' Rotate90 takes it), then the
  // view is fitted to the turned canvas.
  ResultCode RotateCanvas90(int32_t direction, int32_t recordUndo);
  ResultCode FlipCanvas(int32_t recordUndo);
  // Fresh, empty display, glow and selection images and dirty spans for a
  // new size: 6 when a side is below 1, 24 when an image cannot be made, 5
  // when the spans cannot grow.
  ResultCode ResizeCanvasImages(int32_t newWidth, int32_t newHeight);

  // ---- view gestures and the transform tools' presses; each brackets its
  // change with 0xFF0010A0 and pumps messages itself while a button is held ----
  // Right drag (also Space + left): pan, with Alt turn, with Ctrl or Shift
  // zoom; a click without movement opens the canvas's context menu.
  ResultCode OnRightButtonDown();
  // Fits the canvas into the window.
  ResultCode OnMiddleButtonDown();
  // Zooms (Ctrl, or while the wheel word is 0) or scrolls by a third of the
  // delta.
  ResultCode OnWheel(CCanvasViewWidget* widget, int32_t* handled, Point point, int32_t deltaX, int32_t deltaY);
  // Phases 0 start, 1 change, 2 end; the record holds the change since the start.
  ResultCode OnTouchGesture(const TouchGestureRecord& gesture, int32_t phase);
  // The next rung of the zoom ladder up (in 1) or down (in 0); nothing past
  // either end.
  ResultCode ZoomStep(int32_t in);
  // 0 when something moved, 2 for a click. press: where the button went
  // down (view coordinates), when the gesture comes from a press; without it
  // the gesture starts at the pointer.
  ResultCode PressMoveTool(CToolBase* tool, const Point* press = nullptr);
  ResultCode PressRotateTool(CToolBase* tool, const Point* press = nullptr);
  ResultCode PressZoomTool(CToolBase* tool, const Point* press = nullptr);
  // The renderer's pending transform of a layer (-1: every layer) changed
  // and its preview drawn again; a locked layer answers the refusal notice.
  ResultCode MoveTransformPreview(int32_t layerIndex, Vec2 baseOffset, Vec2 viewDelta);
  ResultCode ScaleTransformPreview(Vec2 viewDelta, float baseScaleX, float baseScaleY, int32_t layerIndex);
  ResultCode RotateTransformPreview(float angle, int32_t layerIndex);
  // A pasted picture becomes a new layer above the current one, previewed
  // and handed to the layer transform; nothing to add answers 0. The image
  // is the call's on every path.
  ResultCode PasteLayerAndTransform(CImage* image);
  // The view a script replays: rotation in turns, zoom (0.1 to 10), origin.
  ResultCode SetViewTransform(float turns, float scale, Vec2 origin);
  // The text caret blinks; the selection outline is redrawn while idle.
  ResultCode OnHeartbeat();
  // The pointer's last position during a gesture, in root-widget coordinates.
  Point viewLastPoint;
  // A touch gesture's values at its start and its last translation.
  float touchStartZoom = 1.0f;
  float touchStartRotation = 0.0f;
  Vec2 touchLastTranslation;

  // ---- the view ----
  // The first call takes the widget (or, for null, the main backdrop's view
  // area: 6 without one), binds the handlers, shows it and renders the whole
  // canvas; later calls fit the canvas into the view's container again.
  virtual ResultCode InitView(CCanvasViewWidget* widget);
  virtual void BindViewCallbacks(CCanvasViewWidget* widget);
  // Pulls the view rectangle back so the canvas never leaves the view.
  void ClampViewRect();
  // The painting's colour under a point of the root widget; 0 off the canvas.
  CPixel SampleColourAtWindowPoint(Point windowPoint, int32_t flag);
  // The colour sampler's pick: posts the colour (and, without relief, the
  // metal value) of the displayed cell under a canvas point.
  ResultCode PickColourAt(Point canvasPoint, float, float);
  // The displayed colour under a canvas point, or the screen's colour where
  // the view does not show the canvas.
  CPixel GetColourAtCanvasPoint(Point canvasPoint, int32_t, int32_t);
  // The view settled: guides and perspective follow it.
  ResultCode NotifyChanged();
  // The view starts to move: guides and the perspective overlay go away.
  void SuspendView();
  // Float corners through CanvasToView; not re-sorted.
  void CanvasRectToView(RRect* rect) const;
  // Repaints the view widget at once; nothing without one.
  void RefreshView() override {
    if (viewWidget != nullptr) viewWidget->Refresh();
  }
  // Marks a rectangle of the view (view coordinates) to be repainted by the
  // next refresh: a transform's preview renders into the display image and
  // leaves the repaint to the view.
  void InvalidateViewRect(const Rect& rect) override;

  // The application's current tool, as the tool-changed message gives it.
  CToolBase* currentTool = nullptr;
  CCanvasViewWidget* viewWidget = nullptr;
  // The dirty-rectangle updater the view draws through: the canvas's own
  // (below) unless a caller puts another in its place; null for none.
  CCanvasViewUpdater* viewUpdater = &updater;
  CTracingManager tracingManager;

  // ---- the layer manager's view of the canvas ----
  int32_t GetCanvasWidth() override { return width; }
  int32_t GetCanvasHeight() override { return height; }
  int32_t GetCanvasFlag() override { return canvasFlag_; }
  void SetCanvasFlag(int32_t flag) override { canvasFlag_ = flag; }
  CImage16* GetActiveSelectionMask() override { return hasSelection != 0 ? selectionMask : nullptr; }
  CLayerManager* GetLayerManager() override { return &layerManager; }
  float GetGlobalAngle() override { return globalAngle; }
  void SetGlobalAngle(float turns) override { globalAngle = turns; }
  int32_t AreEffectsSuspended() override { return effectsSuspended; }
  // Grown as GrowEffectScratchImage says; shared by every layer's effects.
  CImage* EnsureEffectScratchImage(int32_t w, int32_t h) override;

  // ---- what the layer messages ask of the canvas ----
  int32_t IsPaintBlocked() override { return paintBlocked; }
  // ---- what the filter plug-in exchange reads of the canvas ----
  CImage* GetDisplayImage() override { return displayImage; }
  CImage16* GetSelectionMaskImage() override { return selectionMask; }
  int32_t IsSelectionInUse() override { return selectionState != 0 || hasSelection != 0 ? 1 : 0; }

  // The layer at the current index clamped into the list; null without layers.
  CLayerBase* GetCurrentLayer() const;
  int32_t GetCurrentLayerIndex() const;

  // Sends 0xFF00112D with the new value when it changes.
  void SetSelectionFlag(int32_t value);
  // 0 on a document's own canvas; a proxy canvas answers 1. Strokes on a
  // canvas whose word is not 0 record nothing and have no render budget.
  virtual int32_t GetModeWord() { return 0; }

  // ---- dirty bookkeeping; rows and columns are clamped into the canvas ----
  void AddDirtyRows(int32_t r0, int32_t r1) override;
  // The row range is the caller's to add.
  void AddDirtySpan(int32_t row, int32_t c0, int32_t c1) override;
  void AddDirtyColumns(int32_t c0, int32_t c1) override;
  // Rows, spans and columns of a rectangle (right and bottom exclusive).
  void AddDirtyRect(const Rect& rect);
  void ResetDirtySpans() override;

  // ---- the view mapping, in the coordinates of the view's container ----
  void CanvasToView(Vec2* point) const;
  void ViewToCanvas(Vec2* point) const;
  // Both ends of a line through CanvasToView.
  void CanvasToViewLine(Vec2* a, Vec2* b) const;
  // Normalised positions run from -0.5 at the left edge to 0.5 at the right
  // and from -0.5 at the bottom to 0.5 at the top, whatever the canvas's size.
  Vec2 NormalizedToCanvas(Vec2 normalised) const;
  Vec2 CanvasToNormalized(Vec2 canvasPoint) const;
  Vec2 NormalizedToView(Vec2 normalised) const;
  Vec2 ViewToNormalized(Vec2 viewPoint) const;
  void SetZoom(float z);
  float GetViewZoom() override { return zoom; }
  Rect GetViewArea() override { return viewRect; }
  void ViewToCanvasPoint(Vec2* point) override { ViewToCanvas(point); }
  void CanvasToViewPoint(Vec2* point) override { CanvasToView(point); }
  float GetViewRotation() override { return rotation; }
  // The pointer in the view widget's coordinates; 0 without a view.
  int32_t GetCursorViewPoint(Vec2* out) override;
  Rect ZoomedCanvasRectToView(const RRect& rect) override;
  // Kept in [0, 1).
  void SetRotation(float r);

  // ---- the view's drawing, the render and undo slots and pen input
  // (canvas_updater.cpp, canvas_slots.cpp, canvas_stroke_loop.cpp,
  // canvas_press_gestures.cpp) ----
  // The canvas's own updater; viewUpdater points at it unless a caller puts
  // another in its place.
  CCanvasDirtyRectUpdater updater;
  // Used instead of currentTool while the pen's eraser end is in use.
  CToolBase* invertedPenTool = nullptr;
  // The tool of the stroke in progress; null outside a stroke.
  CToolBase* strokeTool = nullptr;
  virtual void SetInvertedPenTool(CToolBase* tool) { invertedPenTool = tool; }

  // The rectangle is in cells with right and bottom included: renders the
  // dirty rows and spans and invalidates what shows the rectangle; flag
  // repaints at once.
  ResultCode RenderRect(const Rect& rect, int32_t flag) override;
  // One layer (index 0 up) or the whole stack (below 0) into the display.
  virtual ResultCode RenderLayerRect(int32_t index, const Rect* rect, const void* opaquePaper);
  // The layers' form, where opaquePaper is a switch (the filter plug-in's
  // hold of the live rendering, with the paper opaque).
  ResultCode RenderLayerRect(int32_t index, const Rect* rect, int32_t opaquePaper) override {
    static const int32_t kOpaque = 1;
    return RenderLayerRect(index, rect, opaquePaper != 0 ? static_cast<const void*>(&kOpaque) : nullptr);
  }
  // The image replaces the current layer's paint, fitted by the mode.
  virtual ResultCode DrawImageIntoLayer(CImage* image, ImagePlacementMode mode);
  // Renders the squares of the layer's tiles and announces the change.
  ResultCode RedrawLayerTiles(CLayer* layer);
  // The layers' form: a change of a layer's look (opacity, visibility,
  // blend mode) redraws its tiles.
  void RedrawLayerTiles(CLayerBase* layer) override { (void)RedrawLayerTiles(AsPaintLayer(layer)); }
  // One layer alone into the target over the rectangle (right, bottom
  // exclusive), its opacity and visibility held at full for the call.
  ResultCode RenderLayerAlone(int32_t layerIndex, CImage* target, Rect rect);
  // While a layer transform is previewed: the dynamic renderer's picture of
  // the whole view; flag repaints at once.
  void RedrawTransformPreview(int32_t flag);
  // The painting as shown into an image file of the named format; formats
  // that store no alpha get the picture on opaque paper. The display is
  // rendered as it was afterwards.
  ResultCode ExportDisplayImage(const vCFPath* file, const vCString& format);

  // ---- undo slots: the front document's undo manager (RestoreBlocks: the
  // canvas's own document's); nothing without a document ----
  ResultCode SnapshotRegion(const Rect& rect) override;
  // The same from work items, under the program-wide snapshot lock.
  virtual ResultCode SnapshotRegionLocked(const Rect& rect);
  ResultCode BeginLayerSnapshot(int32_t type) override;
  ResultCode CommitLayerSnapshot() override;
  virtual void RecordLayersData(int32_t index);
  // Record types 29, 30 and 31: appended to an open snapshot, else a record
  // of its own.
  void RecordStickerElement(int32_t recordType, CLayerBase* layer, int32_t kind, const void* placement) override;
  void RecordStickerReorder(CLayerBase* layer, int32_t from, int32_t to, const void* placement) override {
    RecordStickerChange(layer, from, to, placement);
  }
  // Record type 32: kind, the placement and the value.
  virtual void RecordStickerChange(CLayerBase* layer, int32_t kind, int32_t value, const void* placement);
  virtual ResultCode RestoreBlocks(void* record);
  // Record type 9 without payload; answers the commit.
  ResultCode RecordLayerAddedUndo(int32_t layerIndex, int32_t layerType) override;

  // ---- pen input on the view widget; points are in the view widget's
  // coordinates, and *handled is set to 1 when the event counts as handled ----
  ResultCode OnLeftButtonDown(Point point, int32_t* handled);
  ResultCode OnPointerMove(Point point, int32_t* handled);
  ResultCode OnLeftButtonUp(Point point, int32_t* handled);
  // 2: the press was consumed.
  ResultCode PrepareLayerForTool(CCanvasTool* tool, Point point);
  ResultCode DrawStraightLine(CCanvasTool* tool, Point point);
  ResultCode DragToolSize(Point point);
  ResultCode SampleColourLoop(Point point);
  // A sample from the tablet manager in the view widget's coordinates, with
  // mapToCanvas mapped to the canvas (and snapped with snap); answers 1 when
  // it came from the mouse.
  int32_t TakeSample(StrokeSample* sample, int32_t mapToCanvas, int32_t snap);
  // A press's first sample, unmapped: TakeSample's, but from the mouse at the
  // press's own point (view coordinates) with the tool's pen-down pressure.
  void TakePressSample(StrokeSample* sample, Point press, int32_t toolId);
  // ViewToCanvas and, with snap, the document's snapping.
  void MapSampleToCanvas(StrokeSample* sample, int32_t snap);
  // The painting stroke (after the press's checks); 0 from the refusals.
  ResultCode PaintStroke(CCanvasTool* tool, CToolBase* token, Point point);

  // ---- fields ----
  CDocument* document = nullptr;
  // The same document as the target of its messages, set by the document:
  // the aids tell their own document's notices from another's by it.
  vCCmdTarget* documentTarget = nullptr;
  // The document's sticker sheets, set by the document.
  DocumentSheetList* stickerSheets = nullptr;
  DocumentSheetList* GetStickerSheetList() override { return stickerSheets; }
  int32_t skipProjectImage = 0;
  float pressure = 0.0f;
  // The last pen sample TakeSample took, as taken (view coordinates): its
  // penData tells the tools whether a tablet drives the stroke.
  StrokeSample penState;
  int32_t width = 0;
  int32_t height = 0;
  float zoom = 1.0f;
  float rotation = 0.0f;
  CImage* displayImage = nullptr;
  CImage* glowImage = nullptr;
  CImage* glowBlurImage = nullptr;
  CImage16* selectionMask = nullptr;
  int32_t strokeActive = 0;
  CMemBlockT<int32_t> spanMin;
  CMemBlockT<int32_t> spanMax;
  int32_t dirtyRowMin = INT_MAX;
  int32_t dirtyRowMax = -1;
  int32_t dirtyColMin = INT_MAX;
  int32_t dirtyColMax = -1;
  int32_t pressAllowed = 1;
  Rect viewRect;
  int32_t busy = 0;
  int32_t flipX = 0;
  int32_t flipY = 0;
  CImage8 neutralGrain;
  int32_t selectionState = 0;
  int32_t hasSelection = 0;
  // Set while a stencil that keeps paint out touches the canvas: the low byte
  // of the selection mask then holds its coverage, and strokes keep off it
  // as they keep off what is not selected. edgeFlag: a stencil that guides
  // the pen touches the view.
  int32_t stencilFlag = 0;
  int32_t edgeFlag = 0;
  // Set by the outline's last build when no cell seen through the view was
  // selected at all.
  int32_t selectionOutOfView = 0;
  int32_t paintBlocked = 0;
  CLayerManager layerManager;
  int32_t reliefSwitch = 1;
  // The current tool as a clone source while it is the clone brush; null
  // otherwise. The renderer previews the brush's pending stroke from it.
  CCloneBrushSource* cloneBrush = nullptr;
  // The angle, in turns, of every layer effect that uses the global angle.
  float globalAngle = 0.375f;
  // 1 while layer effects are not computed.
  int32_t effectsSuspended = 0;
  CImage* effectScratch = nullptr;

 private:
  void DeleteImages();
  // The display, selection and glow images at the canvas's size, in place of
  // the ones before; false (and none kept) when one cannot be made.
  bool MakeImages();
  ResultCode HandOverProjectImage(CProjectInfo& project);
  int32_t canvasFlag_ = 1;
};

// While one lives the canvas's busy word is 1; counted program-wide.
class CanvasBusyGuard {
 public:
  explicit CanvasBusyGuard(CCanvas* canvas);
  ~CanvasBusyGuard();
  CanvasBusyGuard(const CanvasBusyGuard&) = delete;
  CanvasBusyGuard& operator=(const CanvasBusyGuard&) = delete;

 private:
  CCanvas* canvas_;
};
int32_t GetCanvasBusyCount();
// Clears the program-wide count when a view is first shown.
void ResetCanvasBusyCount();
