#pragma once
// The documents' answers to what the canvas's pen loops and view drawing and
// the tools ask of them: snapping to the aids of the canvas's document, the
// state of its script manager, its grid, the tool a stroke paints with and
// the change mark a stroke sets. The backbone makes one over its
// document manager; it is registered while it lives.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_operation_services.h"
#include "app/canvas/canvas_stroke_services.h"
#include "app/layers/layer_services.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/stencils/stencil_manager.h"
#include "app/tools/warp/warp_tool.h"

class CDocument;
class CDocumentManager;

class CDocumentServices final : public CCanvasDocumentServices,
                                public CToolDocumentServices,
                                public CFrontDocumentLayerServices,
                                public CCanvasOperationHost,
                                public CWarpToolServices,
                                public CStencilServices,
                                public CCanvasGridServices {
 public:
  explicit CDocumentServices(CDocumentManager* documents);
  ~CDocumentServices();
  CDocumentServices(const CDocumentServices&) = delete;
  CDocumentServices& operator=(const CDocumentServices&) = delete;

  // The undo managers of the front document and of the canvas's own.
  CCanvasUndoSnapshots* GetFrontUndo() override;
  CCanvasUndoSnapshots* GetDocumentUndo(CCanvas* canvas) override;
  void ResetSnapState(CCanvas* canvas) override;
  void SnapPoint(CCanvas* canvas, Vec2* point) override;
  // The canvas's document's script manager, the front document's for none.
  int32_t GetScriptState(CCanvas* canvas) override;
  // The playback's size factor of the canvas's document's script manager.
  float GetPlaybackAdjustedScale(CCanvas* canvas) override;
  // The canvas ends its script's wait for a click or for the pen.
  void CapturePointerPress(CCanvas* canvas, const StrokeSample& sample) override;
  void CapturePointerEvent(CCanvas* canvas, const StrokeSample& sample, int32_t phase) override;
  CCanvasGridManager* GetGridManager(CCanvas* canvas) override;
  CGuideManager* GetGuideManager(CCanvas* canvas) override;
  int32_t SnapToPerspectivePoints(CCanvas* canvas, Vec2 canvasPoint, Vec2* out, int32_t* snappedX,
                                  int32_t* snappedY) override;
  int32_t IsAnySnapActive(CCanvas* canvas) override;
  Vec2 SnapPointCounted(CCanvas* canvas, Vec2 point, int32_t* count) override;
  // The move tool's press on one of the canvas's document's guides drags it.
  int32_t DragGuideAt(CCanvas* canvas, Vec2 viewPoint, ResultCode* result) override;
  // While the canvas's document's script manager records.
  ResultCode WriteGuideEvent(CCanvas* canvas, int32_t index, int32_t horizontal, int32_t position, int32_t kind,
                             int32_t setId) override;
  int32_t GetFrontDocumentResolution() override;
  // The application's tool token is the tool itself.
  CCanvasTool* GetCanvasTool(CToolBase* tool) override;
  // The stroke block of the canvas's document's recording script.
  ResultCode RecordStrokeStart(CCanvas* canvas, const StrokeStartRecord& record) override;
  ResultCode RecordStrokeSample(CCanvas* canvas, const StrokePoint& point, CToolBase* tool) override;
  ResultCode RecordStrokeEnd(CCanvas* canvas, const StrokePoint& point, CToolBase* tool) override;
  // The clone brush's new source, as the canvas's document's recording
  // writes it.
  ResultCode WriteCloneSourceChange(CCanvas* canvas, CToolBase* tool, Point source, Point anchor, void* sourceObject,
                                    int32_t isReference) override;
  // While the canvas's document snaps to its grid.
  int32_t HasPaintTarget(CCanvas* canvas) override;
  // A stroke marks the canvas's document modified (through the backbone).
  void SetChangeMark(CCanvas* canvas) override;
  // The canvas's document's symmetry, while it is on and paints that canvas.
  int32_t GetSymmetryStrokes(CCanvas* canvas, int32_t* type) override;
  void TransformSymmetryCopy(CCanvas* canvas, int32_t copy, float* angle, Vec2* point) override;

  // ---- the cursor manager's outline and point trail over the view ----
  ResultCode DrawCursor(CCanvas* canvas, const Rect& rect, CImage* view, int32_t selection) override;
  void BeginPointTrail(Vec2 viewPoint) override;
  void ExtendPointTrail(Vec2 viewPoint) override;
  void EndPointTrail() override;
  void UpdateCursor() override;
  void UpdateCursor(CCanvas* canvas, const StrokeSample& sample, int32_t flag) override;

  // ---- the front document for the layer model ----
  CLayerManagerCanvas* GetActiveCanvas() override;
  CLayerUndoRecorder* GetFrontUndoManager() override;
  // The front document's perspective places the layer's paint on a wall.
  int32_t FillPerspectivePlane(CLayer* layer, CImNav16* mask, PerspectiveBlock* block) override;
  void ReleaseTransformOverlayFor(CLayer* /*layer*/) override {}
  // The backbone's, through the document host.
  CXFormOverlayServices* GetTransformOverlay() override;
  CLayerScriptRecorder* GetFrontScriptRecorder() override;
  // While the front document records: its LayerEffect event.
  ResultCode RecordLayerEffectsScript(CLayerEffectManager* effects, int32_t layerIndex,
                                      int32_t globalAngleChanged) override;

  // ---- the whole-canvas operations: the resize's undo record ----
  ResultCode RecordResize(const vCArray<CLayerBase*>& layers, const CanvasResizeRecord& request,
                          vCProgress* progress) override;
  // The front document's symmetry centre, which a resize and its undo move
  // with the painting, and its on-canvas control brought up to date.
  int32_t GetSymmetryCentre(Vec2* fractions) override;
  void SetSymmetryCentre(Vec2 fractions) override;
  void ShowSymmetryControl(int32_t show) override;
  // The resized document's guides and perspective follow the painting.
  void AdaptGuidesToResize(CDocument* document, const CanvasResizeRecord& request, Point oldSize) override;
  void AdaptPerspectiveToResize(CDocument* document, const CanvasResizeRecord& request, Point oldSize) override;
  // The reference panes that show the canvas: its display image made anew,
  // a rectangle of it rendered.
  void UpdateReferencesForCanvas(CCanvas* canvas) override;
  void RefreshReferences(CCanvas* canvas, const Rect& rect, int32_t flag) override;
  // A grid changed: the views of its canvas show the whole canvas again.
  void UpdateReferences(CCanvas* canvas, const Rect& canvasRect) override;

  // The canvas's document's symmetry manager and its tool copies.
  ResultCode StrokeBegin(CCanvas* canvas, CCanvasTool* tool, CanvasOpRecord* record, StrokeSample* sample) override;
  ResultCode StrokeMove(CCanvas* canvas, CCanvasTool* tool, CanvasOpRecord* record, StrokeSample* sample) override;
  uint32_t StrokeRestMs(CCanvas* canvas, CCanvasTool* tool) override;
  ResultCode StrokeStep(CCanvas* canvas, CCanvasTool* tool, CanvasOpRecord* record, StrokeSample* sample) override;
  void ForwardHover(CCanvas* canvas, StrokeSample* sample) override;
  void RebuildCopies(CCanvas* canvas, int32_t fromCanvasTool) override;
  int32_t IsSymmetryOn(CCanvas* canvas) override;
  void ShowSymmetryControl(CCanvas* canvas) override;

  // ---- the stencils: their script events and the transform overlay ----
  ResultCode WriteStencilXFormEvent(CCanvas* canvas, CFrisketWidget* stencil) override;
  // The ToolSettingEffect event of the canvas's document while it records.
  ResultCode WriteModulationEvent(CCanvas* canvas, int32_t row, int32_t toolId, uint32_t propertyId,
                                  float amount) override;
  ResultCode WriteShowStencilEvent(CCanvas* canvas, int32_t id, int32_t visible) override;
  void EndTransformSession(void* client) override;

  // ---- text layers ----
  // A press on the current text layer, else (text tool) on the topmost
  // visible text layer under the pen, else a new text layer for new text.
  ResultCode PressTextLayer(CCanvas* canvas, CLayerBase* layer, Point viewPoint) override;
  // The current text layer's selection and caret over the view image.
  ResultCode DrawTextDecorations(CCanvas* canvas, const Rect& rect, CImage* view) override;
  // A style message without a current text layer goes to the text tool.
  ResultCode SetTextToolDefault(uint32_t message, int32_t low, int32_t high) override;

  // ---- the warp tool: a committed warp into the canvas's document's undo ----
  ResultCode RecordWarp(CCanvas* canvas, CLayer* layer, const WarpVectorRecord& record) override;
  ResultCode WriteWarpVector(CCanvas* canvas, const WarpVectorRecord& record) override;

 private:
  // The canvas's document; the front document for a null canvas.
  CDocument* DocumentOf(CCanvas* canvas) const;

  CDocumentManager* documents_;
};
