/*
 * Answers what canvases, tools and layers ask about their document, so that they can reach its
 * undo, script recording, guides and symmetry through service interfaces. One object registers
 * itself for seven of these interfaces while it lives. A typical call finds the document through
 * DocumentOf, from the given canvas or else the front of the list, and forwards to a part of that
 * document. Where no document is found, the call gives a neutral answer, such as success, zero or
 * an unchanged point, so the caller can carry on. References, the cursor and the transform overlay
 * are reached through global getters instead.
 */
#include "app/document/document_services.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_cursor_services.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/reference_record.h"
#include "app/layers/text_layer.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/painting/text/text_tool.h"
#include "framework/ui/tablet_manager.h"

// The document list is borrowed, not owned, and may be null; DocumentOf then finds no front
// document. Each registration made here needs its matching check in the destructor, or a dangling
// pointer would stay behind.
CDocumentServices::CDocumentServices(CDocumentManager* documents) : documents_(documents) {
  SetCanvasDocumentServices(this);
  SetToolDocumentServices(this);
  SetFrontDocumentLayerServices(this);
  SetCanvasOperationHost(this);
  SetWarpToolServices(this);
  SetStencilServices(this);
  SetCanvasGridServices(this);
}

// Clears a slot just where it still points to this object. If a second object has registered in
// the meantime, destroying the first one leaves the second in service.
CDocumentServices::~CDocumentServices() {
  if (GetCanvasDocumentServices() == this) SetCanvasDocumentServices(nullptr);
  if (GetToolDocumentServices() == this) SetToolDocumentServices(nullptr);
  if (GetFrontDocumentLayerServices() == this) SetFrontDocumentLayerServices(nullptr);
  if (GetCanvasOperationHost() == this) SetCanvasOperationHost(nullptr);
  if (GetWarpToolServices() == this) SetWarpToolServices(nullptr);
  if (GetStencilServices() == this) SetStencilServices(nullptr);
  if (GetCanvasGridServices() == this) SetCanvasGridServices(nullptr);
}

// A null canvas asks DocumentOf for the front document; the other calls here that pass null do the
// same.
CCanvasUndoSnapshots* CDocumentServices::GetFrontUndo() {
  CDocument* document = DocumentOf(nullptr);
  return document != nullptr ? document->undoManager.GetSnapshotSlots() : nullptr;
}

// Unlike the calls that go through DocumentOf, a null canvas gives null here and does not fall
// back to the front document.
CCanvasUndoSnapshots* CDocumentServices::GetDocumentUndo(CCanvas* canvas) {
  CDocument* document = canvas != nullptr ? canvas->document : nullptr;
  return document != nullptr ? document->undoManager.GetSnapshotSlots() : nullptr;
}

// Can be null even with a document open, when that document has no canvas.
CLayerManagerCanvas* CDocumentServices::GetActiveCanvas() {
  CDocument* document = DocumentOf(nullptr);
  return document != nullptr ? document->canvas : nullptr;
}

// Points into the document itself, so it must not be kept beyond the document's life.
CLayerUndoRecorder* CDocumentServices::GetFrontUndoManager() {
  CDocument* document = DocumentOf(nullptr);
  return document != nullptr ? &document->undoManager : nullptr;
}

// The resize is recorded with the front document, since the call names no canvas. Without a
// document there is nothing to record and the resize counts as successful.
ResultCode CDocumentServices::RecordResize(const vCArray<CLayerBase*>& layers, const CanvasResizeRecord& request,
                                           vCProgress* progress) {
  CDocument* document = DocumentOf(nullptr);
  return document != nullptr ? document->undoManager.RecordCanvasResize(layers, request, progress) : kResultSuccess;
}

ResultCode CDocumentServices::RecordWarp(CCanvas* canvas, CLayer* layer, const WarpVectorRecord& record) {
  CDocument* document = DocumentOf(canvas);
  if (document == nullptr || document->canvas == nullptr || layer == nullptr) return kResultSuccess;
  // The undo record names the layer by its place in the stack, not by pointer. A layer that is not
  // in this document's stack has no index and is passed over quietly.
  const int32_t index = document->canvas->layerManager.IndexOfLayer(layer);
  if (index < 0) return kResultSuccess;
  return document->undoManager.RecordWarp(index, record);
}

ResultCode CDocumentServices::WriteWarpVector(CCanvas* canvas, const WarpVectorRecord& record) {
  CDocument* document = DocumentOf(canvas);
  CScriptManager* script = document != nullptr ? document->scriptManager : nullptr;
  // A warp made while nothing is being recorded is no error, so the caller gets success.
  return script != nullptr && script->IsRecording() != 0 ? script->WriteWarpVector(record) : kResultSuccess;
}

// A given canvas decides alone: if it belongs to no document the answer is null, not the front
// document, so a detached canvas cannot change someone else's painting. Just a null canvas means
// the front one.
CDocument* CDocumentServices::DocumentOf(CCanvas* canvas) const {
  if (canvas != nullptr) return canvas->document;
  return documents_ != nullptr ? documents_->GetFrontDocument() : nullptr;
}

void CDocumentServices::ResetSnapState(CCanvas* canvas) {
  if (CDocument* document = DocumentOf(canvas)) document->ResetSnapState();
}

// The point is changed in place, and stays as it was when there is no document.
void CDocumentServices::SnapPoint(CCanvas* canvas, Vec2* point) {
  if (CDocument* document = DocumentOf(canvas)) document->SnapPoint(point);
}

// Zero stands in when there is no document or it has no script manager.
int32_t CDocumentServices::GetScriptState(CCanvas* canvas) {
  CDocument* document = DocumentOf(canvas);
  return document != nullptr && document->scriptManager != nullptr ? document->scriptManager->GetState() : 0;
}

float CDocumentServices::GetPlaybackAdjustedScale(CCanvas* canvas) {
  CDocument* document = DocumentOf(canvas);
  // The leading :: reaches the free function. Without it the name would resolve to this method,
  // which takes a canvas. A factor of 1.0 leaves sizes unchanged when there is no script to adjust
  // for.
  return document != nullptr && document->scriptManager != nullptr
             ? ::GetPlaybackAdjustedScale(document->scriptManager->transform)
             : 1.0f;
}

// The three stroke recorders pass their data on without checking the recording state here, and
// report success whatever happens, so recording cannot stop a stroke.
ResultCode CDocumentServices::RecordStrokeStart(CCanvas* canvas, const StrokeStartRecord& record) {
  CDocument* document = DocumentOf(canvas);
  if (document != nullptr && document->scriptManager != nullptr) document->scriptManager->RecordStrokeStart(record);
  return kResultSuccess;
}

ResultCode CDocumentServices::RecordStrokeSample(CCanvas* canvas, const StrokePoint& point, CToolBase* tool) {
  CDocument* document = DocumentOf(canvas);
  if (document != nullptr && document->scriptManager != nullptr) document->scriptManager->RecordStrokeSample(point, tool);
  return kResultSuccess;
}

ResultCode CDocumentServices::RecordStrokeEnd(CCanvas* canvas, const StrokePoint& point, CToolBase* tool) {
  CDocument* document = DocumentOf(canvas);
  if (document != nullptr && document->scriptManager != nullptr) document->scriptManager->RecordStrokeEnd(point, tool);
  return kResultSuccess;
}

ResultCode CDocumentServices::WriteCloneSourceChange(CCanvas* canvas, CToolBase* tool, Point source, Point anchor,
                                                     void* sourceObject, int32_t isReference) {
  CDocument* document = DocumentOf(canvas);
  CScriptManager* script = document != nullptr ? document->scriptManager : nullptr;
  // Here the state is checked first and the writer's own result is returned, so a failed write
  // does reach the caller.
  if (script == nullptr || script->IsRecording() == 0) return kResultSuccess;
  return script->WriteCloneSourceChange(tool, source, anchor, sourceObject, isReference);
}

// Pointer input goes to the script manager in whatever state it is; this method does not filter by
// state.
void CDocumentServices::CapturePointerPress(CCanvas* canvas, const StrokeSample& sample) {
  CDocument* document = DocumentOf(canvas);
  if (document != nullptr && document->scriptManager != nullptr)
    document->scriptManager->TakeCanvasClick(sample, PenInverted);
}

void CDocumentServices::CapturePointerEvent(CCanvas* canvas, const StrokeSample& sample, int32_t phase) {
  CDocument* document = DocumentOf(canvas);
  if (document != nullptr && document->scriptManager != nullptr)
    document->scriptManager->TakeCanvasSample(sample, phase, PenInverted);
}

// The grid is a member of the document, so the pointer is good just as long as the document is.
// The same holds for the guides below.
CCanvasGridManager* CDocumentServices::GetGridManager(CCanvas* canvas) {
  CDocument* document = DocumentOf(canvas);
  return document != nullptr ? &document->grid : nullptr;
}

CGuideManager* CDocumentServices::GetGuideManager(CCanvas* canvas) {
  CDocument* document = DocumentOf(canvas);
  return document != nullptr ? &document->guides : nullptr;
}

int32_t CDocumentServices::SnapToPerspectivePoints(CCanvas* canvas, Vec2 canvasPoint, Vec2* out, int32_t* snappedX,
                                                   int32_t* snappedY) {
  CDocument* document = DocumentOf(canvas);
  if (document == nullptr || out == nullptr) return 0;
  // The return value of 1 says that a document was there to ask, not that the point snapped.
  // Callers have to read the outputs for that.
  document->perspective.SnapGuidePoint(out, canvasPoint, snappedX, snappedY);
  return 1;
}

int32_t CDocumentServices::IsAnySnapActive(CCanvas* canvas) {
  const CDocument* document = DocumentOf(canvas);
  return document != nullptr ? document->AnyAidSnaps() : 0;
}

// The count is set to zero before the lookup, so it is defined even when no document is found and
// the point comes back unchanged. It must not be null.
Vec2 CDocumentServices::SnapPointCounted(CCanvas* canvas, Vec2 point, int32_t* count) {
  *count = 0;
  CDocument* document = DocumentOf(canvas);
  return document != nullptr ? document->SnapPointToGuides(point, count) : point;
}

int32_t CDocumentServices::DragGuideAt(CCanvas* canvas, Vec2 viewPoint, ResultCode* result) {
  CDocument* document = DocumentOf(canvas);
  // A document's guides are tested just against its own canvas. This also turns away a null canvas
  // when the front document has one, though DocumentOf would accept it.
  if (document == nullptr || document->canvas != canvas) return 0;
  int32_t orientation = kGuideVertical;
  const int32_t index = document->guides.HitTest(viewPoint, 4.0f, &orientation);
  if (index < 0) return 0;
  // The hit test gives an orientation, while the drag wants a flag: 1 for horizontal, 0 for
  // vertical. The index counts within that orientation's hit, so both have to be passed together.
  const ResultCode code = document->guides.DragGuide(index, orientation == kGuideHorizontal ? 1 : 0);
  // Written just when a guide was hit. The return value of 1 means the press was used up, even if
  // the drag itself failed with an error in result.
  if (result != nullptr) *result = code;
  return 1;
}

ResultCode CDocumentServices::WriteGuideEvent(CCanvas* canvas, int32_t index, int32_t horizontal, int32_t position,
                                              int32_t kind, int32_t setId) {
  CDocument* document = DocumentOf(canvas);
  CScriptManager* script = document != nullptr ? document->scriptManager : nullptr;
  // Guide moves outside a recording are ordinary work and count as success. The modulation and
  // stencil writers below use the same test.
  if (script == nullptr || script->GetState() != kScriptRecording) return kResultSuccess;
  return script->WriteGuideEvent(index, horizontal, position, kind, setId);
}

ResultCode CDocumentServices::WriteModulationEvent(CCanvas* canvas, int32_t row, int32_t toolId, uint32_t propertyId,
                                                   float amount) {
  CDocument* document = DocumentOf(canvas);
  CScriptManager* script = document != nullptr ? document->scriptManager : nullptr;
  if (script == nullptr || script->GetState() != kScriptRecording) return kResultSuccess;
  return script->WriteToolSettingEffectEvent(row, toolId, propertyId, amount);
}

ResultCode CDocumentServices::WriteStencilXFormEvent(CCanvas* canvas, CFrisketWidget* stencil) {
  CDocument* document = DocumentOf(canvas);
  CScriptManager* script = document != nullptr ? document->scriptManager : nullptr;
  // A null stencil is treated like a script that is not recording: nothing is written and the call
  // succeeds.
  if (script == nullptr || stencil == nullptr || script->GetState() != kScriptRecording) return kResultSuccess;
  return script->WriteStencilXFormEvent(stencil);
}

ResultCode CDocumentServices::WriteShowStencilEvent(CCanvas* canvas, int32_t id, int32_t visible) {
  CDocument* document = DocumentOf(canvas);
  CScriptManager* script = document != nullptr ? document->scriptManager : nullptr;
  if (script == nullptr || script->GetState() != kScriptRecording) return kResultSuccess;
  return script->WriteShowStencilEvent(id, visible);
}

void CDocumentServices::EndTransformSession(void* client) {
  // No overlay means no session to end. The client is handed on so that the overlay knows whose
  // session is meant.
  if (CXFormOverlayServices* overlay = GetTransformOverlay()) overlay->EndSession(client, 0);
}

// Fits against the front document's perspective, because the call carries a layer but no canvas.
// Zero also stands for no document.
int32_t CDocumentServices::FillPerspectivePlane(CLayer* layer, CImNav16* mask, PerspectiveBlock* block) {
  CDocument* document = DocumentOf(nullptr);
  return document != nullptr ? document->perspective.FitLayerToWall(layer, mask, block) : 0;
}

int32_t CDocumentServices::GetFrontDocumentResolution() {
  CDocument* document = DocumentOf(nullptr);
  // Callers get a usable resolution even with nothing open. Otherwise the value is rounded to the
  // nearest whole number, halves away from zero: 299.5 gives 300 and 72.4 gives 72.
  if (document == nullptr) return 72;
  return static_cast<int32_t>(std::lround(document->projectInfo.resolution));
}

// A tool is itself a canvas tool, so this is a plain upcast and null stays null.
CCanvasTool* CDocumentServices::GetCanvasTool(CToolBase* tool) { return tool; }

int32_t CDocumentServices::HasPaintTarget(CCanvas* canvas) {
  const CDocument* document = DocumentOf(canvas);
  // The answer rests on the grid alone: it must both snap and be shown. A grid that snaps while
  // hidden gives 0.
  return document != nullptr && document->grid.snap != 0 && document->grid.visible != 0 ? 1 : 0;
}

void CDocumentServices::SetChangeMark(CCanvas* canvas) {
  // The backbone keeps the painting's modified flag, as for the guides.
  if (CDocument* document = DocumentOf(canvas)) document->SendToBackboneFlagged(kMessagePaintingModified, nullptr, 0, 0);
}

// A document host has to be in place before this is called. The overlay it returns may be null,
// which EndTransformSession allows for.
CXFormOverlayServices* CDocumentServices::GetTransformOverlay() { return GetDocumentHost()->GetTransformOverlay(); }

// Returned whether or not it is recording, so callers ask IsRecording themselves, as
// PressTextLayer does.
CLayerScriptRecorder* CDocumentServices::GetFrontScriptRecorder() {
  CDocument* front = documents_ != nullptr ? documents_->GetFrontDocument() : nullptr;
  return front != nullptr ? front->scriptManager : nullptr;
}

ResultCode CDocumentServices::RecordLayerEffectsScript(CLayerEffectManager* effects, int32_t layerIndex,
                                                       int32_t globalAngleChanged) {
  CDocument* front = documents_ != nullptr ? documents_->GetFrontDocument() : nullptr;
  CScriptManager* script = front != nullptr ? front->scriptManager : nullptr;
  // The effects go to the front document's script, as no canvas is given; layerIndex is passed on
  // unchecked.
  if (script == nullptr || effects == nullptr || script->GetState() != kScriptRecording) return kResultSuccess;
  return script->WriteLayerEffectEvent(effects, layerIndex, globalAngleChanged);
}

// ---- symmetry ----

namespace {

// Null in gives null out, so the callers below need one check for both a missing document and its
// symmetry.
CPaintSymmetryManager* SymmetryOf(CDocument* document) { return document != nullptr ? &document->symmetry : nullptr; }

}  // namespace

int32_t CDocumentServices::GetSymmetryStrokes(CCanvas* canvas, int32_t* type) {
  const CPaintSymmetryManager* symmetry = SymmetryOf(DocumentOf(canvas));
  // One stroke is the answer for plain painting. It is also given when symmetry is active but
  // attached to another canvas, so strokes are not copied onto the wrong one. In these cases type
  // is left untouched.
  if (symmetry == nullptr || symmetry->IsActive() == 0 || symmetry->GetCanvas() != canvas) return 1;
  if (type != nullptr) *type = symmetry->type;
  // A geometry that reports 0 strokes still gives 1, so the stroke the user paints is not lost.
  return std::max(symmetry->GetGeometry().strokes, 1);
}

void CDocumentServices::TransformSymmetryCopy(CCanvas* canvas, int32_t copy, float* angle, Vec2* point) {
  const CPaintSymmetryManager* symmetry = SymmetryOf(DocumentOf(canvas));
  // With no symmetry the angle and the point keep the values of the original stroke.
  if (symmetry != nullptr) symmetry->TransformForCopy(copy, angle, point);
}

ResultCode CDocumentServices::StrokeBegin(CCanvas* canvas, CCanvasTool*, CanvasOpRecord* record,
                                          StrokeSample* sample) {
  CPaintSymmetryManager* symmetry = SymmetryOf(DocumentOf(canvas));
  // The tool is not needed to start the copies. Without a sample there is no starting point, so
  // nothing begins.
  if (symmetry != nullptr && sample != nullptr) symmetry->StrokeBegin(canvas, record, *sample);
  return kResultSuccess;
}

ResultCode CDocumentServices::StrokeMove(CCanvas* canvas, CCanvasTool* tool, CanvasOpRecord* record,
                                         StrokeSample* sample) {
  CPaintSymmetryManager* symmetry = SymmetryOf(DocumentOf(canvas));
  // The polled samples belong to CToolBase, while the interface passes the wider CCanvasTool;
  // another kind of tool gives null here.
  auto* own = dynamic_cast<CToolBase*>(tool);
  if (symmetry != nullptr) {
    // The polled samples are handed on before the sample of this call. The tool may be null at
    // this point, so FollowPolledSamples has to accept that.
    symmetry->FollowPolledSamples(own, canvas, record);
  } else if (own != nullptr) {
    // Nobody else takes the samples here, so they are emptied; otherwise they would pile up from
    // one move to the next.
    own->polledSamples.SetCount(0);
  }
  if (symmetry != nullptr && sample != nullptr) symmetry->StrokeMove(canvas, record, *sample);
  return kResultSuccess;
}

// The tool names its own rest time first, and the symmetry may then replace it. The tool must not
// be null.
uint32_t CDocumentServices::StrokeRestMs(CCanvas* canvas, CCanvasTool* tool) {
  const uint32_t rest = tool->StrokeRestMs();
  CPaintSymmetryManager* symmetry = SymmetryOf(DocumentOf(canvas));
  return symmetry != nullptr ? symmetry->StrokeRestMs(canvas, rest) : rest;
}

ResultCode CDocumentServices::StrokeStep(CCanvas* canvas, CCanvasTool* tool, CanvasOpRecord* record,
                                         StrokeSample* sample) {
  CPaintSymmetryManager* symmetry = SymmetryOf(DocumentOf(canvas));
  auto* own = dynamic_cast<CToolBase*>(tool);
  // Despite the method's name this is where a stroke ends. Without a document, a CToolBase or a
  // sample, the tool's PenUp is called directly, so tool must not be null.
  if (symmetry == nullptr || own == nullptr || sample == nullptr) return tool->PenUp(canvas, record, sample);
  // On this path PenUp is not called here: the tool is handed over, and ending the stroke is left
  // to the symmetry.
  return symmetry->StrokeEnd(own, canvas, record, sample);
}

void CDocumentServices::ForwardHover(CCanvas* canvas, StrokeSample* sample) {
  CPaintSymmetryManager* symmetry = SymmetryOf(DocumentOf(canvas));
  if (symmetry != nullptr && sample != nullptr) symmetry->ProcessSample(canvas, *sample);
}

// The result is dropped because the caller has no way to receive it.
void CDocumentServices::RebuildCopies(CCanvas* canvas, int32_t fromCanvasTool) {
  CPaintSymmetryManager* symmetry = SymmetryOf(DocumentOf(canvas));
  if (symmetry != nullptr) (void)symmetry->RebuildCopies(fromCanvasTool);
}

int32_t CDocumentServices::IsSymmetryOn(CCanvas* canvas) {
  CPaintSymmetryManager* symmetry = SymmetryOf(DocumentOf(canvas));
  return symmetry != nullptr ? symmetry->IsActive() : 0;
}

void CDocumentServices::ShowSymmetryControl(CCanvas* canvas) {
  CPaintSymmetryManager* symmetry = SymmetryOf(DocumentOf(canvas));
  if (symmetry != nullptr) symmetry->UpdateControl(0);
}

// The centre is given as fractions, not as pixels, and SetSymmetryCentre takes it in the same
// form. A return of 0 means the output was not written.
int32_t CDocumentServices::GetSymmetryCentre(Vec2* fractions) {
  CPaintSymmetryManager* symmetry = SymmetryOf(DocumentOf(nullptr));
  if (symmetry == nullptr || fractions == nullptr) return 0;
  *fractions = Vec2{symmetry->centreX, symmetry->centreY};
  return 1;
}

void CDocumentServices::SetSymmetryCentre(Vec2 fractions) {
  CPaintSymmetryManager* symmetry = SymmetryOf(DocumentOf(nullptr));
  if (symmetry != nullptr) symmetry->SetCentre(fractions, 0);
}

// The argument is ignored: the control of the front document is updated for any value. The cast
// picks the canvas overload; a literal 0 would choose this one again and call itself without end.
void CDocumentServices::ShowSymmetryControl(int32_t /*show*/) { ShowSymmetryControl(static_cast<CCanvas*>(nullptr)); }

// The document is passed in directly, so a null one is skipped and not replaced by the front one.
// The old size comes along because the guides are adapted relative to it.
void CDocumentServices::AdaptGuidesToResize(CDocument* document, const CanvasResizeRecord& request, Point oldSize) {
  if (document != nullptr) document->ResizeGuides(request, oldSize);
}

void CDocumentServices::AdaptPerspectiveToResize(CDocument* document, const CanvasResizeRecord& request,
                                                 Point oldSize) {
  if (document != nullptr) document->ResizePerspective(request, oldSize);
}

void CDocumentServices::UpdateReferencesForCanvas(CCanvas* canvas) {
  // The references are reached globally and not through a document. A null canvas does nothing
  // here; it does not mean the front canvas.
  if (CCanvasReferences* references = GetCanvasReferences(); references != nullptr && canvas != nullptr)
    (void)references->UpdateForCanvas(canvas);
}

void CDocumentServices::RefreshReferences(CCanvas* canvas, const Rect& rect, int32_t flag) {
  if (CCanvasReferences* references = GetCanvasReferences(); references != nullptr && canvas != nullptr)
    (void)references->NotifyCanvasRegion(canvas, rect, flag);
}

// A shorthand for RefreshReferences with the flag set to 1.
void CDocumentServices::UpdateReferences(CCanvas* canvas, const Rect& canvasRect) {
  RefreshReferences(canvas, canvasRect, 1);
}

// ---- the cursor manager's outline and point trail over the view ----

ResultCode CDocumentServices::DrawCursor(CCanvas*, const Rect& rect, CImage* view, int32_t selection) {
  // The cursor services are used without a check, here and in the methods below, so they must be
  // registered before a canvas draws or moves the cursor.
  CCanvasCursorServices* cursor = GetCanvasCursorServices();
  // The outline goes into the view first, so a trail drawn afterwards lies over it.
  cursor->DrawOutline(rect, view);
  // The polygon selection's trail stays on show between its clicks.
  if (selection != 0) cursor->DrawPointTrail(rect, view);
  return kResultSuccess;
}

void CDocumentServices::BeginPointTrail(Vec2 viewPoint) { (void)GetCanvasCursorServices()->BeginPointTrail(viewPoint); }
void CDocumentServices::ExtendPointTrail(Vec2 viewPoint) { GetCanvasCursorServices()->ExtendPointTrail(viewPoint); }
void CDocumentServices::EndPointTrail() { GetCanvasCursorServices()->EndPointTrail(1); }
// With no sample to follow, null is passed; the overload below passes the painted sample instead.
void CDocumentServices::UpdateCursor() { GetCanvasCursorServices()->UpdateCanvasCursor(nullptr, 1); }
// The outline follows the pen through the stroke, at the sample just painted.
void CDocumentServices::UpdateCursor(CCanvas*, const StrokeSample& sample, int32_t flag) {
  // The address is that of the caller's sample, so it may be used during the call but not kept.
  GetCanvasCursorServices()->UpdateCanvasCursor(&sample, flag);
}


// ---- text layers ----

ResultCode CDocumentServices::PressTextLayer(CCanvas* canvas, CLayerBase* layer, Point viewPoint) {
  // Finds a text layer for the press in three steps: the given layer if it is text, then the
  // topmost text layer under the point, then a new one. Whichever is found gets the press through
  // PenDown at the end.
  if (canvas == nullptr) return kResultSuccess;
  auto* text = dynamic_cast<CTextLayer*>(layer);
  CLayerManager& layers = canvas->layerManager;
  if (text == nullptr) {
    // The topmost shown text layer the press hits becomes current.
    const Vec2 view{static_cast<float>(viewPoint.x), static_cast<float>(viewPoint.y)};
    // Higher indices lie on top, so with three layers the order is 2, 1, 0. The loop stops as soon
    // as text is set, which leaves the layers below the hit alone.
    for (int32_t i = layers.GetLayerCount() - 1; i >= 0 && text == nullptr; --i) {
      auto* candidate = dynamic_cast<CTextLayer*>(layers.GetLayer(i));
      // Layers that are not text, are hidden or have no opacity are passed over, so a press goes
      // through them to visible text underneath.
      if (candidate == nullptr || candidate->visible == 0 || candidate->opacity <= 0.0f) continue;
      if (candidate->HitTestView(view) == 0) continue;
      // The message carries the address of this copy, split into two halves, so a receiver cannot
      // touch the loop counter. The address is good just until this pass of the loop ends.
      int32_t index = i;
      canvas->SendToBackboneFlagged(kMessageSetCurrentLayer, canvas, ParamLow(ParamFromPointer(&index)),
                                    ParamHigh(ParamFromPointer(&index)));
      // A receiver of the message may already have switched layers. If none did, the switch is
      // made here, since the text must be on the current layer.
      if (layers.GetCurrentIndex() != i) layers.SetCurrentLayer(i);
      text = candidate;
    }
    if (text == nullptr) {
      // New text goes on a new text layer above the current one.
      const ResultCode added = layers.AddLayer(1, 1, kLayerTypeText, layers.GetCurrentIndex() + 1, 0);
      // A failed add ends the press with its error, before any text or script event exists.
      if (added != kResultSuccess) return added;
      // Relies on AddLayer making the new layer current. If the current layer is not text, the
      // press ends quietly.
      text = dynamic_cast<CTextLayer*>(canvas->GetCurrentLayer());
      if (text == nullptr) return kResultSuccess;
      // A recording hears of the new layer: its text event names the layer
      // by index, which a playback finds only once the layer is there.
      CLayerScriptRecorder* recorder = GetFrontScriptRecorder();
      // The current index is the new layer's by now. The result is dropped, so a failed script
      // write does not keep the user from typing.
      if (recorder != nullptr && recorder->IsRecording() != 0) (void)recorder->RecordTextLayerAutoAdded(layers.GetCurrentIndex());
    }
  }
  // PenDown wants somewhere to report a capturing widget. This path has no use for it, so the
  // value is discarded.
  CWidget* capture = nullptr;
  return text->PenDown(nullptr, &capture, viewPoint);
}

ResultCode CDocumentServices::DrawTextDecorations(CCanvas* canvas, const Rect& rect, CImage* view) {
  if (canvas == nullptr) return kResultSuccess;
  // Just the current layer can show a text selection. Any other kind of layer, or none, draws
  // nothing and succeeds.
  auto* text = dynamic_cast<CTextLayer*>(canvas->GetCurrentLayer());
  return text != nullptr ? text->DrawSelectionOverlay(rect, view) : kResultSuccess;
}

ResultCode CDocumentServices::SetTextToolDefault(uint32_t message, int32_t low, int32_t high) {
  // The style belongs to the text tool and not to a document, so this works with no painting open.
  return CTextTool::ApplyStyleMessage(message, low, high);
}
