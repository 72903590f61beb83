// The whole-canvas operations: resize, quarter turn and mirror. All three
// share one frame: progress, a hold on the root backdrop, an optional undo
// record, the end of a transform-overlay session, the view-change bracket
// around the change, fresh canvas images, the layer manager's pass over every
// layer and a full redraw.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_operation_services.h"
#include "app/canvas/canvas_selection.h"
#include "app/layers/layer_services.h"
#include "framework/core/progress.h"

namespace {

class AbsentOperationHost final : public CCanvasOperationHost {};
AbsentOperationHost absentOperationHost;
CCanvasOperationHost* registeredOperationHost = nullptr;

void SendBracket(CCanvas& canvas, int32_t end) {
  canvas.SendToBackboneFlagged(kMessageViewChangeBracket, &canvas, end, 0);
}

// An undo record without payload (the quarter turn and the mirror): undoing
// replays the opposite operation.
ResultCode RecordPlainUndo(int32_t type, int32_t first) {
  CLayerUndoRecorder* undo = GetFrontUndoRecorder();
  if (undo == nullptr) return kResultSuccess;
  if (undo->BeginRecord(type, first, 0) == nullptr) return kResultSuccess;
  return undo->CommitRecord();
}

// After a turn or a mirror the whole canvas is shown, upright and unmirrored.
void FitView(CCanvas& canvas) {
  canvas.SetRotation(0.0f);
  Point container;
  if (canvas.viewWidget != nullptr && canvas.viewWidget->GetContainerSize(&container) != 0 && canvas.width > 0 &&
      canvas.height > 0) {
    float fit = std::min(static_cast<float>(container.x) / static_cast<float>(canvas.width),
                         static_cast<float>(container.y) / static_cast<float>(canvas.height));
    if (fit >= 1.0f) fit = 1.0f;
    Point origin{(container.x >> 1) - static_cast<int32_t>(std::lround(canvas.width * fit * 0.5f)),
                 (container.y >> 1) - static_cast<int32_t>(std::lround(canvas.height * fit * 0.5f))};
    canvas.SendToBackboneFlagged(kMessageCanvasZoom, &canvas, ParamLow(ParamFromPointer(&fit)),
                                 ParamHigh(ParamFromPointer(&fit)));
    canvas.SendToBackboneFlagged(kMessageCanvasOrigin, &canvas, ParamLow(ParamFromPointer(&origin)),
                                 ParamHigh(ParamFromPointer(&origin)));
  }
  canvas.flipX = 0;
  canvas.flipY = 0;
}

}  // namespace

CCanvasOperationHost* GetCanvasOperationHost() {
  return registeredOperationHost != nullptr ? registeredOperationHost : &absentOperationHost;
}

void SetCanvasOperationHost(CCanvasOperationHost* host) { registeredOperationHost = host; }

int32_t UnitsToPixels(int32_t unit, double value, double resolution) {
  double cells = 0.0;
  switch (unit) {
    case 0: cells = value; break;
    case 1: cells = value * resolution; break;
    case 2: cells = value / 10.0 * resolution / 2.54; break;
    case 3: cells = resolution / 2.54 * value; break;
    default: return 0;
  }
  // Typed values can be anything: keep the answer a representable size.
  if (!(cells > static_cast<double>(INT32_MIN)) || !(cells < static_cast<double>(INT32_MAX))) {
    return cells > 0.0 ? INT32_MAX : (cells < 0.0 ? INT32_MIN : 0);
  }
  return static_cast<int32_t>(std::lround(cells));
}

ResultCode CCanvas::ResizeCanvasImages(int32_t newWidth, int32_t newHeight) {
  if (viewWidget != nullptr) viewWidget->InvalidateFrame(0);
  // A canvas needs at least one cell in each direction.
  if (newWidth < 1 || newHeight < 1) return kResultBadParameter;
  width = newWidth;
  height = newHeight;
  rotation = 0.0f;
  SetZoom(zoom);

  // The old images are gone from here on, whatever follows: the references
  // that show the display image take the new one (or none) before anything
  // can draw them, on every way out of every caller.
  const bool made = MakeImages();
  GetCanvasOperationHost()->UpdateReferencesForCanvas(this);
  if (!made) return kResultCreateFailed;

  const int32_t hadSelection = hasSelection;
  selectionState = 0;
  hasSelection = 0;
  if (hadSelection != 0) SendToBackboneFlagged(kMessageSelectionChanged, this, 0, 0);
  if (viewWidget != nullptr) {
    if (CSelectionBackdrop* backdrop = GetCanvasViewHost()->GetSelectionBackdrop()) {
      backdrop->outlineRect = Rect{};
      backdrop->outlineValid = 0;
    }
  }

  if (!spanMin.SetSize(height, 0) || !spanMax.SetSize(height, 0)) return kResultOutOfMemory;
  std::fill(spanMin.data, spanMin.data + height, INT_MAX);
  std::fill(spanMax.data, spanMax.data + height, -1);
  dirtyRowMin = INT_MAX;
  dirtyRowMax = -1;
  return kResultSuccess;
}

ResultCode CCanvas::ResizeCanvas(const CanvasResizeRecord& request, int32_t recordUndo) {
  if (layerManager.GetLayerCount() == 0) return kResultSuccess;
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  CCanvasOperationHost* operations = GetCanvasOperationHost();
  if (recordUndo != 0 && GetFrontUndoRecorder() != nullptr) {
    const ResultCode code = operations->RecordResize(layerManager.GetLayers(), request, &progress);
    if (code != kResultSuccess) return code;
  }
  GetCanvasViewHost()->EndTransformOverlaySession();

  SendBracket(*this, 0);
  CanvasResizeRecord sent = request;
  SendToUIManagerFlagged(kMessageCanvasResized, this, ParamLow(ParamFromPointer(&sent)),
                         ParamHigh(ParamFromPointer(&sent)));

  const Point oldSize{width, height};
  Vec2 centre{0.5f, 0.5f};
  const int32_t hasSymmetry = operations->GetSymmetryCentre(&centre);
  const Vec2 centreCells{static_cast<float>(oldSize.x) * centre.x, static_cast<float>(oldSize.y) * centre.y};

  // Listeners rely on the bracket being closed, and layers and canvas must
  // keep one size: every failure from here on restores the old size.
  ResultCode code = ResizeCanvasImages(request.newWidth, request.newHeight);
  if (code == kResultSuccess) {
    CanvasBackdropHold hold;
    code = layerManager.ResizeAllLayers(request, oldSize);
    if (code == kResultSuccess) {
      operations->AdaptGuidesToResize(document, request, oldSize);
      if (request.stretch == 0) {
        operations->AdaptPerspectiveToResize(document, request, oldSize);
        if (hasSymmetry != 0) {
          const Vec2 moved{std::clamp((centreCells.x + static_cast<float>(request.offsetX)) / width, 0.0f, 1.0f),
                           std::clamp((centreCells.y + static_cast<float>(request.offsetY)) / height, 0.0f, 1.0f)};
          operations->ShowSymmetryControl(0);
          operations->SetSymmetryCentre(moved);
          operations->ShowSymmetryControl(0);
        }
      }
      operations->UpdateReferencesForCanvas(this);
      NotifyChanged();
      SendBracket(*this, 1);
      SendToBackboneFlagged(kMessageCanvasRedraw, this, 0, 0);
      return kResultSuccess;
    }
  }
  if (width != oldSize.x || height != oldSize.y || displayImage == nullptr) {
    ResizeCanvasImages(oldSize.x, oldSize.y);
  }
  SendBracket(*this, 1);
  return code;
}

ResultCode CCanvas::RotateCanvas90(int32_t direction, int32_t recordUndo) {
  if (layerManager.GetLayerCount() == 0) return kResultSuccess;
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  CanvasBackdropHold hold;
  if (recordUndo != 0) {
    const ResultCode code = RecordPlainUndo(kUndoCanvasRotate, 1 - direction);
    if (code != kResultSuccess) return code;
  }
  GetCanvasViewHost()->EndTransformOverlaySession();
  SendBracket(*this, 0);
  SendToBackboneFlagged(kMessageViewChanged, this, 0, 0);
  SendToUIManagerFlagged(kMessageCanvasTurned, this, 1 - direction, 0);

  const Point oldSize{width, height};
  ResultCode code = ResizeCanvasImages(oldSize.y, oldSize.x);
  if (code == kResultSuccess) code = layerManager.RotateAllLayers(direction);
  if (code != kResultSuccess) {
    if (width != oldSize.x || height != oldSize.y || displayImage == nullptr) {
      ResizeCanvasImages(oldSize.x, oldSize.y);
    }
    SendBracket(*this, 1);
    return code;
  }
  FitView(*this);
  GetCanvasOperationHost()->UpdateReferencesForCanvas(this);
  NotifyChanged();
  SendBracket(*this, 1);
  SendToBackboneFlagged(kMessageCanvasRedraw, this, 0, 0);
  return kResultSuccess;
}

ResultCode CCanvas::FlipCanvas(int32_t recordUndo) {
  if (layerManager.GetLayerCount() == 0) return kResultSuccess;
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  CanvasBackdropHold hold;
  if (recordUndo != 0) {
    const ResultCode code = RecordPlainUndo(kUndoCanvasFlip, 0);
    if (code != kResultSuccess) return code;
  }
  GetCanvasViewHost()->EndTransformOverlaySession();
  SendBracket(*this, 0);
  SendToBackboneFlagged(kMessageViewChanged, this, 0, 0);
  SendToUIManagerFlagged(kMessageCanvasMirrored, this, 0, 0);

  ResultCode code = ResizeCanvasImages(width, height);
  if (code == kResultSuccess) code = layerManager.FlipAllLayers();
  if (code != kResultSuccess) {
    if (displayImage == nullptr) ResizeCanvasImages(width, height);
    SendBracket(*this, 1);
    return code;
  }
  FitView(*this);
  GetCanvasOperationHost()->UpdateReferencesForCanvas(this);
  SendBracket(*this, 1);
  SendToBackboneFlagged(kMessageCanvasRedraw, this, 0, 0);
  return kResultSuccess;
}
