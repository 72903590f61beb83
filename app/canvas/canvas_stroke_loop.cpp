// Pen input on the canvas's view: the left-button press, which decides what
// the press means for the current tool and, for painting, runs a loop of its
// own until the button is released (one pump step per sample, so timers,
// redraws and other windows keep working while the stroke paints); the hover
// handler; the release; and the preparation of the current layer for a tool.
#include "app/canvas/canvas_stroke_loop.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_gesture_services.h"
#include "app/canvas/canvas_helpers.h"
#include "app/canvas/canvas_selection.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/paint_layer.h"
#include "framework/core/colour_record.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/window_base.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/input_state.h"
#include "platform/windows.h"

namespace {

CCanvasDocumentServices* g_services = nullptr;
uint32_t g_lastControlCommandTime = 0;
int32_t g_lastControlCommandSet = 0;
int32_t g_penServiceHolds = 0;
// One press for the whole program: a press that arrives while another is
// handled (from a nested pump step) is ignored.
int32_t g_pressInProgress = 0;

constexpr uint32_t kPressGuardMs = 100;

}  // namespace

CCanvasDocumentServices* GetCanvasDocumentServices() { return g_services; }
void SetCanvasDocumentServices(CCanvasDocumentServices* services) { g_services = services; }

uint32_t GetLastControlCommandTime() { return g_lastControlCommandTime; }
void SetLastControlCommandTime(uint32_t time) {
  g_lastControlCommandTime = time;
  g_lastControlCommandSet = 1;
}
int32_t IsControlPressGuardActive() {
  return g_lastControlCommandSet != 0 && plat::MillisecondClock() - g_lastControlCommandTime < kPressGuardMs ? 1 : 0;
}

namespace {

// The system's press-and-hold gesture on the main window: off while held.
void SetMainWindowPressAndHold(int32_t enable) {
  CWindowBase* window = GetMainWindow();
  if (window != nullptr) SetPenServiceProperty(window->GetWindowHandle(), enable);
}

}  // namespace

void AcquirePenServiceHold() {
  if (g_penServiceHolds++ == 0) SetMainWindowPressAndHold(0);
}
void ReleasePenServiceHold() {
  if (g_penServiceHolds <= 0) return;
  if (--g_penServiceHolds == 0) SetMainWindowPressAndHold(1);
}
int32_t GetPenServiceHoldCount() { return g_penServiceHolds; }

int32_t IsCanvasPressInProgress() { return g_pressInProgress; }

CCanvasTool* FindCanvasTool(vCCmdTarget* sender, int32_t id) {
  ToolLookup lookup;
  lookup.id = id;
  const int64_t param = ParamFromPointer(&lookup);
  sender->SendToBackbone(kMessageToolCollection, sender, ParamLow(param), ParamHigh(param));
  return lookup.tool;
}

TabletManager* CanvasTabletManager() {
  CAppBase* app = GetApp();
  return app != nullptr ? app->GetTabletManager() : nullptr;
}

int32_t IsCanvasKeyDown(uint32_t virtualKey) { return plat::IsAsyncKeyDown(virtualKey) ? 1 : 0; }

void CanvasPumpStep() {
  if (CAppBase* app = GetApp()) app->YieldToMessages(1);
}

float MapMousePressure(int32_t toolId, int32_t penDown) {
  const float g = PressureCurveMidpoint(GetBiasCurveInput(), PressureCurveBias);
  int32_t toolClass = 3;
  if (toolId == kToolOilPaint)
    toolClass = 0;
  else if (toolId == kToolPencil)
    toolClass = 1;
  else if (toolId == kToolAirbrush || toolId == kToolCloneBrush)
    toolClass = 2;
  const float u = 2.0f * g - 1.0f;
  float p = 0.0f;
  float bound = 1.224f;
  switch (toolClass) {
    case 0:
      p = g < 0.5f ? 1.4f * g + 0.05f : u * 0.25f + 0.75f;
      bound = 1.0f;
      break;
    case 1:
      p = g < 0.5f ? 1.8f * g + 0.075f : u * 0.274f + 0.975f;
      break;
    case 2:
      p = g < 0.5f ? 1.2f * g + 0.05f : u * 0.35f + 0.65f;
      bound = 1.0f;
      break;
    default:
      if (g < 0.5f)
        p = penDown != 0 ? 1.9f * g + 0.05f : 1.96f * g + 0.02f;
      else
        p = u * 2.74f + 1.0f;
      break;
  }
  return p > bound ? bound : p;
}

// ---- the press-scoped state ----

namespace {

// Restores what a press changes, on every way out of the handler.
class PressScope {
 public:
  explicit PressScope(CCanvas* canvas) : canvas_(canvas) { g_pressInProgress = 1; }
  ~PressScope() {
    canvas_->pressAllowed = 1;
    if (TabletManager* tablet = CanvasTabletManager()) tablet->FlushPenMessages();
    if (rebuiltCopies_ != 0)
      if (CCanvasDocumentServices* services = GetCanvasDocumentServices()) services->RebuildCopies(canvas_, 0);
    if (invertedTool_ != nullptr) invertedTool_->SetPenInverted(0);
    if (captured_ != 0) plat::ReleaseCapture();
    g_pressInProgress = 0;
  }
  PressScope(const PressScope&) = delete;
  PressScope& operator=(const PressScope&) = delete;

  // The tool strokes with the pen's eraser end until the press ends.
  void HoldPenInverted(CCanvasTool* tool) {
    invertedTool_ = tool;
    tool->SetPenInverted(1);
  }
  void RebuiltCopies() { rebuiltCopies_ = 1; }
  // The rest of the press sees every pointer event, even off the window.
  void CapturePointer() {
    CWindowBase* window = GetMainWindow();
    if (window != nullptr && window->GetWindowHandle() != nullptr)
      captured_ = plat::SetCapture(window->GetWindowHandle()) ? 1 : 0;
  }

 private:
  CCanvas* canvas_;
  int32_t captured_ = 0;
  CCanvasTool* invertedTool_ = nullptr;
  int32_t rebuiltCopies_ = 0;
};

// Clears the canvas's stroke state on every way out of a stroke.
class StrokeScope {
 public:
  StrokeScope(CCanvas* canvas, CToolBase* tool) : canvas_(canvas) { canvas_->strokeTool = tool; }
  ~StrokeScope() {
    canvas_->strokeTool = nullptr;
    canvas_->strokeActive = 0;
    if (hold_ != 0) ReleasePenServiceHold();
  }
  StrokeScope(const StrokeScope&) = delete;
  StrokeScope& operator=(const StrokeScope&) = delete;
  void TakeHold() {
    AcquirePenServiceHold();
    hold_ = 1;
  }

 private:
  CCanvas* canvas_;
  int32_t hold_ = 0;
};

bool IsPaintLockedLayer(const CLayerBase* layer) { return layer->lockAll != 0 || layer->preservePixels != 0; }

int32_t StickerMode(CCanvasTool* tool) { return tool->GetToolId() == kToolStickerGun && tool->GetModeWord() == 0; }

}  // namespace

CanvasOpContext::~CanvasOpContext() {
  delete cells_;
  delete composite_;
  delete grain_;
  delete selection_;
}
ResultCode CanvasOpContext::Build(CCanvas* canvas, CLayer* layer) {
  record.layer = layer;
  cells_ = new CPaintCellNav(layer->GetCells());
  if (cells_ == nullptr) return kResultOutOfMemory;
  record.cells = cells_;
  // What is not selected, and what a stencil covers, is kept from the paint.
  if (canvas->hasSelection != 0 || canvas->stencilFlag != 0) {
    CLayer* cache = canvas->layerManager.GetCompositeCache();
    if (cache != nullptr) {
      composite_ = new CPaintCellNav(cache->GetCells());
      if (composite_ == nullptr) return kResultOutOfMemory;
      record.composite = composite_;
    }
    if (canvas->selectionMask != nullptr) {
      selection_ = new CImNav16(canvas->selectionMask);
      if (selection_ == nullptr) return kResultOutOfMemory;
      record.selection = selection_;
    }
  }
  CImage8* image = nullptr;
  float depth = 0.0f;
  float scale = 0.5f;
  Vec2 offset;
  if (layer->grainImage != nullptr) {
    image = layer->grainImage;
    depth = std::fabs(layer->grainDepth);
    scale = layer->grainScale;
    offset = layer->GetGrainOffset();
  } else if (canvas->layerManager.paperGrain != nullptr) {
    image = canvas->layerManager.paperGrain;
    depth = canvas->layerManager.paperDepth;
    scale = canvas->layerManager.paperScale;
    offset = canvas->layerManager.grainOffset;
  } else {
    image = &canvas->neutralGrain;
  }
  grain_ = new CImNav8(image);
  if (grain_ == nullptr) return kResultOutOfMemory;
  record.grain = grain_;
  record.grainDepth = static_cast<int32_t>(std::lround(depth * 512.0f));
  const float q = QuadraticScaleCurve(scale);
  record.grainScale = q > 0.0f ? static_cast<int32_t>(std::lround(65536.0f / q)) : 65536;
  record.grainOffsetX = static_cast<int32_t>(std::lround(offset.x));
  record.grainOffsetY = static_cast<int32_t>(std::lround(offset.y));
  return kResultSuccess;
}

int32_t CCanvas::TakeSample(StrokeSample* sample, int32_t mapToCanvas, int32_t snap) {
  TabletManager* tablet = CanvasTabletManager();
  PenState state;
  const int32_t mouse = tablet != nullptr ? tablet->GetPenState(state) : 1;
  sample->x = state.x;
  sample->y = state.y;
  sample->pressure = state.pressure;
  sample->tilt = state.tilt;
  sample->azimuth = state.azimuth - rotation;
  sample->penData = state.fromPen;
  sample->rotation = 0.0f;
  sample->wheel = state.wheel;
  // Pen samples come in the root widget's coordinates, mouse samples in the
  // screen's; the view mapping wants the view widget's.
  if (viewWidget != nullptr) {
    Point p{static_cast<int32_t>(std::floor(sample->x)), static_cast<int32_t>(std::floor(sample->y))};
    const float fx = sample->x - static_cast<float>(p.x);
    const float fy = sample->y - static_cast<float>(p.y);
    if (mouse != 0)
      viewWidget->ScreenToView(&p);
    else
      viewWidget->RootToView(&p);
    sample->x = static_cast<float>(p.x) + fx;
    sample->y = static_cast<float>(p.y) + fy;
  }
  penState = *sample;
  if (mapToCanvas != 0) MapSampleToCanvas(sample, snap);
  return mouse;
}

void CCanvas::TakePressSample(StrokeSample* sample, Point press, int32_t toolId) {
  if (TakeSample(sample, 0, 0) == 0) return;
  sample->pressure = MapMousePressure(toolId, 1);
  // A busy program (a large tool's preview still drawing, say) reaches the
  // press after the pointer has moved on; the cursor then would start the
  // stroke there and the painter's first stretch would be lost. The press
  // itself says where the button went down.
  if (viewWidget != nullptr) {
    sample->x = static_cast<float>(press.x);
    sample->y = static_cast<float>(press.y);
  }
}

void CCanvas::MapSampleToCanvas(StrokeSample* sample, int32_t snap) {
  Vec2 p{sample->x, sample->y};
  ViewToCanvas(&p);
  if (snap != 0)
    if (CCanvasDocumentServices* services = GetCanvasDocumentServices()) services->SnapPoint(this, &p);
  sample->x = p.x;
  sample->y = p.y;
}

ResultCode CCanvas::OnLeftButtonDown(Point point, int32_t* handled) {
  if (IsControlPressGuardActive() != 0) {
    if (handled != nullptr) *handled = 1;
    return kResultSuccess;
  }
  if (g_pressInProgress != 0) return kResultSuccess;
  PressScope press(this);

  pressure = 0.75f;
  TabletManager* tablet = CanvasTabletManager();
  if (tablet == nullptr) return kResultSuccess;
  // A press on a picture that is not up to date would aim at what is no
  // longer there: the picture catches up and the press goes.
  if (GetCanvasViewHost()->FlushPendingRedraw() != 0) {
    if (handled != nullptr) *handled = 1;
    return kResultSuccess;
  }

  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  if (services != nullptr) {
    services->ResetSnapState(this);
    const int32_t state = services->GetScriptState(this);
    if (state == 7 || state == 8) {
      StrokeSample sample;
      TakeSample(&sample, 1, 0);
      if (state == 7)
        services->CapturePointerPress(this, sample);
      else
        services->CapturePointerEvent(this, sample, 0);
      return kResultSuccess;
    }
    if (state == 3) return kResultSuccess;
  }

  CToolBase* token = currentTool;
  CCanvasTool* tool = services != nullptr ? services->GetCanvasTool(token) : nullptr;
  const int32_t toolId = tool != nullptr ? tool->GetToolId() : 0;
  // The selection brush's overlay gives way to the outline once another tool
  // is used.
  CCanvasSelectionServices* selection = GetCanvasSelectionServices();
  if (toolId != kToolSelection && selection->IsSelectionOverlayDrawn() != 0) {
    const ResultCode drawn =
        selection->DrawSelectionOutline(this, GetCanvasViewHost()->GetSelectionBackdrop(), 0, 1);
    if (drawn != kResultSuccess) return drawn;
    SendToUIManagerFlagged(kMessageBeforeLayerOperation, this, 0, 0);
  }
  if (toolId == kToolMove && services != nullptr) {
    ResultCode dragged = kResultSuccess;
    if (services->DragGuideAt(this, Vec2{static_cast<float>(point.x), static_cast<float>(point.y)}, &dragged) != 0)
      return dragged;
  }

  ResultCode result = PrepareLayerForTool(tool, point);
  if (result == kResultHandled) return kResultSuccess;
  if (result != kResultSuccess) return result;

  if (handled != nullptr) *handled = 1;
  // Space drags the view as the right button does. That handler refuses
  // while a left press holds the canvas, so it runs before the hold.
  if (IsCanvasKeyDown(0x20) != 0) return OnRightButtonDown();
  press.CapturePointer();
  pressAllowed = 0;

  if (IsCanvasKeyDown(plat::kVirtualKeyMenu) != 0 && toolId != kToolSelection && toolId != kToolCloneBrush) {
    if (IsCanvasKeyDown(plat::kVirtualKeyControl) == 0) return SampleColourLoop(point);
    // Ctrl and Alt: the floating colour picker, started from the current colour.
    ColourRecord colour;
    const int64_t param = ParamFromPointer(&colour);
    SendToBackbone(kMessageCurrentColourRecord, this, ParamLow(param), ParamHigh(param));
    colour.alpha = 1.0f;
    auto* dispatch = dynamic_cast<CUICommandDispatch*>(GetGlobalUIManager());
    if (dispatch == nullptr) return kResultSuccess;
    return dispatch->ExecuteCommand(kCommandTriggerFloatingColour, param, 0, this);
  }

  switch (toolId) {
    case kToolColourSampler:
      return SampleColourLoop(point);
    case kToolMove:
    case kToolRotate:
    case kToolZoom: {
      CLayerBase* layer = GetCurrentLayer();
      if (toolId == kToolMove && layer != nullptr && (layer->lockAll != 0 || layer->preservePosition != 0))
        return layer->SendToUIManagerFlagged(kMessageLayerLocked, layer, 0, 0);
      // While the tools act on the view, a sticker under the pen is moved,
      // turned or scaled by itself.
      auto* stickers = layer != nullptr && layer->layerType == kLayerTypeSticker
                           ? dynamic_cast<CStickerLayerOperations*>(layer)
                           : nullptr;
      if (stickers != nullptr && GetCanvasGestureHost()->GetTransformTarget(toolId) == kTransformTargetView) {
        const ResultCode dragged = stickers->DragWithTool(toolId);
        if (dragged != kResultSuccess) return dragged == kResultHandled ? kResultSuccess : dragged;
      }
      const ResultCode pressed = toolId == kToolMove     ? PressMoveTool(token, &point)
                                 : toolId == kToolRotate ? PressRotateTool(token, &point)
                                                         : PressZoomTool(token, &point);
      // A click without movement is still a handled press.
      return pressed == kResultHandled ? kResultSuccess : pressed;
    }
    case kToolSelection:
      if (tool->GetModeWord() != 5) return tool->OwnPress(this, point);
      if (PenInverted != 0) press.HoldPenInverted(tool);
      break;
    case kToolWarp:
      break;
    default:
      if (tool == nullptr) break;
      if (PenInverted != 0 && invertedPenTool != nullptr && services != nullptr) {
        if (CCanvasTool* inverted = services->GetCanvasTool(invertedPenTool)) {
          token = invertedPenTool;
          tool = inverted;
          services->RebuildCopies(this, 1);
          press.RebuiltCopies();
        }
      }
      SetBiasCurveInput(tool->GetSecondParameter());
      break;
  }
  return PaintStroke(tool, token, point);
}

ResultCode CCanvas::PaintStroke(CCanvasTool* tool, CToolBase* token, Point point) {
  StrokeScope scope(this, token);
  CLayerBase* layer = GetCurrentLayer();
  if (layer == nullptr || tool == nullptr) return kResultSuccess;
  const int32_t toolId = tool->GetToolId();

  if ((layer->layerType == kLayerTypeSticker && toolId == kToolPaletteKnife) ||
      (layer->layerType == kLayerTypeText && (toolId == kToolPaletteKnife || toolId == kToolEraser))) {
    SendToUIManagerFlagged(kMessageToolNotUsable, this, 0, 0);
    return kResultSuccess;
  }
  const bool stickerPaint = layer->layerType == kLayerTypeSticker && (toolId == kToolEraser || StickerMode(tool) != 0);
  if (layer->layerType != kLayerTypePaint && !stickerPaint) {
    const ResultCode asked = SendToBackboneFlagged(kMessageNeedLayerType, this, 0, 0);
    if (asked != kResultSuccess) return asked;
    layer = GetCurrentLayer();
    if (layer == nullptr) return kResultSuccess;
  }
  if (layer->effectiveVisible == 0) return SendToUIManagerFlagged(kMessageLayerNotVisible, this, 0, 0);
  if (paintBlocked != 0) return SendToUIManagerFlagged(kMessagePaintingBlocked, this, 0, 0);
  if (IsPaintLockedLayer(layer)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
  if (layerManager.GetCompositeCache() == nullptr) return kResultSuccess;
  CLayer* paint = AsPaintLayer(layer);
  if (paint == nullptr || paint->GetCells()->GetBounds().right != width ||
      paint->GetCells()->GetBounds().bottom != height)
    return kResultSuccess;
  if (displayImage == nullptr || displayImage->GetWidth() != width || displayImage->GetHeight() != height)
    return kResultSuccess;

  if (IsCanvasKeyDown(plat::kVirtualKeyControl) != 0 ||
      (toolId == kToolFill && (tool->GetModeWord() == 1 || tool->GetModeWord() == 2)))
    return DrawStraightLine(tool, point);
  if (IsCanvasKeyDown(plat::kVirtualKeyShift) != 0) return DragToolSize(point);

  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  CanvasOpContext holder;
  ResultCode result = holder.Build(this, paint);
  if (result != kResultSuccess) return result;
  CanvasOpRecord* record = &holder.record;
  if (services != nullptr) {
    Vec2 at{static_cast<float>(point.x), static_cast<float>(point.y)};
    ViewToCanvas(&at);
    result = services->PostTracingColour(this, at);
    if (result != kResultSuccess) return result;
  }

  strokeActive = 1;
  TabletManager* tablet = CanvasTabletManager();
  if (tablet != nullptr) tablet->BeginStroke();

  StrokeSample sample;
  TakePressSample(&sample, point, toolId);
  MapSampleToCanvas(&sample, 1);

  if (toolId == kToolPencil) tool->SetStrokeCount(0);
  result = SendToUIManagerFlagged(kMessageStrokeBegin, this, 0, 0);
  if (result != kResultSuccess) return result;

  int32_t type = 0;
  if (toolId == kToolSelection)
    type = 27;
  else if (StickerMode(tool) != 0)
    type = 29;
  else if (toolId == kToolEraser && layer->layerType == kLayerTypeSticker)
    type = 30;
  BeginLayerSnapshot(type);

  // From here every way out ends the stroke on the tool and closes the
  // stroke block that the start message opened, so that no pending paint is
  // left for the next stroke and no recorded script keeps an open block.
  auto finish = [&](ResultCode failure) -> ResultCode {
    const ResultCode ended = services != nullptr ? services->StrokeStep(this, tool, record, &sample)
                                                 : tool->PenUp(this, record, &sample);
    CommitLayerSnapshot();
    SendToBackboneFlagged(kMessageStrokeEnd, this, -1, -1);
    return failure != kResultSuccess ? failure : ended;
  };

  if (services != nullptr) services->StrokeBegin(this, tool, record, &sample);
  result = tool->PenDown(this, record, &sample);
  if (result != kResultSuccess) return finish(result);

  scope.TakeHold();

  do {
    StrokeSample taken;
    const int32_t mouse = TakeSample(&taken, 0, 0);
    if (mouse != 0) taken.pressure = MapMousePressure(toolId, 0);
    SendToUIManagerFlagged(kMessageStrokeSample, this, ParamLow(ParamFromPointer(&taken)),
                           ParamHigh(ParamFromPointer(&taken)));
    MapSampleToCanvas(&taken, 1);
    sample = taken;
    pressure = sample.pressure;
    if (services != nullptr) services->StrokeMove(this, tool, record, &sample);
    result = tool->PenMove(this, record, &sample, 1);
    if (result != kResultSuccess) return finish(result);
    CanvasPumpStep();
    // Between a pen's samples the move had nothing to paint: the loop sleeps
    // until the next sample or the tool's own time, rather than spinning a
    // core until the pen moves on.
    if (mouse == 0 && tablet != nullptr) {
      const uint32_t rest = services != nullptr ? services->StrokeRestMs(this, tool) : tool->StrokeRestMs();
      if (rest != 0) (void)tablet->WaitForPenSample(rest);
    }
    // A session end quits with the pen still down: the stroke ends here, so
    // that the painting is kept with it once the stack is back at the top.
  } while (tablet != nullptr && tablet->GetPenButtons() != 0 && (GetApp() == nullptr || GetApp()->IsQuitting() == 0));

  const int32_t mouse = TakeSample(&sample, 0, 0);
  if (mouse != 0 || toolId == kToolPencil) sample.pressure = pressure;
  MapSampleToCanvas(&sample, 1);
  pressure = sample.pressure;
  result = finish(kResultSuccess);
  if (result != kResultSuccess) return result;
  // A stroke begun over a palette leaves the keys with the painting.
  if (CWindowBase* window = GetMainWindow()) {
    const plat::WindowHandle handle = window->GetWindowHandle();
    if (handle != nullptr && plat::ActiveNativeWindow() != handle) plat::ActivateNativeWindow(handle);
  }
  if (services != nullptr) services->ResetSnapState(this);
  return kResultSuccess;
}

ResultCode CCanvas::OnPointerMove(Point point, int32_t* /*handled*/) {
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  if (services != nullptr && services->GetScriptState(this) == 3) return kResultSuccess;
  CCanvasTool* tool = services != nullptr ? services->GetCanvasTool(currentTool) : nullptr;
  if (strokeActive != 0 || tool == nullptr) return kResultSuccess;
  if (tool->GetToolId() == kToolSelection) {
    const ResultCode hooked = tool->OwnPointerMove(this, point);
    if (hooked != kResultSuccess) return hooked == kResultHandled ? kResultSuccess : hooked;
  }
  TabletManager* tablet = CanvasTabletManager();
  if (tablet == nullptr) return kResultSuccess;
  StrokeSample sample;
  if (TakeSample(&sample, 0, 0) != 0) sample.pressure = 0.0f;
  MapSampleToCanvas(&sample, 0);
  if (services != nullptr) {
    services->ResetSnapState(this);
    Vec2 p{sample.x, sample.y};
    services->SnapPoint(this, &p);
    sample.x = p.x;
    sample.y = p.y;
    services->ResetSnapState(this);
    if (services->GetScriptState(this) == 8 && tablet->GetPenButtons() != 0) {
      services->CapturePointerEvent(this, sample, 1);
      return kResultSuccess;
    }
    services->ForwardHover(this, &sample);
  }
  return tool->ProcessSample(this, &sample);
}

ResultCode CCanvas::OnLeftButtonUp(Point /*point*/, int32_t* handled) {
  const bool guarded = IsControlPressGuardActive() != 0;
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  if (!guarded && services != nullptr && services->GetScriptState(this) == 8) {
    StrokeSample sample;
    TakeSample(&sample, 1, 0);
    services->CapturePointerEvent(this, sample, 2);
  }
  if (handled != nullptr) *handled = 1;
  return kResultSuccess;
}

ResultCode CCanvas::PrepareLayerForTool(CCanvasTool* tool, Point point) {
  CLayerBase* layer = GetCurrentLayer();
  if (tool == nullptr || layer == nullptr) return kResultHandled;
  const int32_t toolId = tool->GetToolId();
  if (layer->autoAdded != 0) {
    if (IsPaintLockedLayer(layer)) {
      SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
      return kResultHandled;
    }
    const bool keeps =
        toolId == kToolMove || toolId == kToolSelection || toolId == kToolColourSampler || toolId == kToolEraser;
    const int32_t type = StickerMode(tool) != 0 ? kLayerTypeSticker : toolId == kToolText ? kLayerTypeText : 0;
    if (!keeps) RecordLayerAddedUndo(GetCurrentLayerIndex(), type);
    if (type != 0) {
      const int32_t index = GetCurrentLayerIndex();
      layerManager.DeleteLayer(index);
      const ResultCode added = layerManager.AddLayer(1, 0, type, index, 0);
      if (added != kResultSuccess) return added;
      if (type == kLayerTypeText) {
        CFrontDocumentLayerServices* front = GetFrontDocumentLayerServices();
        CLayerScriptRecorder* recorder = front != nullptr ? front->GetFrontScriptRecorder() : nullptr;
        if (recorder != nullptr && recorder->IsRecording() != 0) (void)recorder->RecordTextLayerAutoAdded(index);
      }
      SendToUIManagerFlagged(kMessageCanvasRedraw, this, 1, 0);
    } else if (!keeps) {
      layer->autoAdded = 0;
    }
    layer = GetCurrentLayer();
    if (layer == nullptr) return kResultHandled;
  }
  if (toolId == kToolMove) {
    if (layer->lockAll != 0 || layer->preservePosition != 0) {
      SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
      return kResultHandled;
    }
    // A press on paint transforms the layer it hit; a press beside all paint
    // drags the view, and a click there transforms by the tool's mode.
    Vec2 at{static_cast<float>(point.x), static_cast<float>(point.y)};
    ViewToCanvas(&at);
    int32_t hit = -1;
    const ResultCode picked = layerManager.FindLayerAt(at, &hit);
    if (picked == kResultSuccess) {
      const ResultCode begun = layerManager.TransformLayerAt(at, tool->GetModeWord());
      if (begun != kResultHandled) return begun;
    } else if (picked == kResultHandled) {
      const ResultCode pressed = PressMoveTool(currentTool, &point);
      if (pressed == kResultHandled) return layerManager.TransformLayerAt(at, tool->GetModeWord());
      if (pressed != kResultSuccess) return pressed;
    } else {
      return picked;
    }
  }
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  if (layer->layerType == kLayerTypeText) {
    if (IsPaintLockedLayer(layer)) {
      SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
      return kResultHandled;
    }
    // The transform tools set on every layer take the text layer with the
    // others instead of editing it.
    const bool transformsAll =
        (toolId == kToolMove || toolId == kToolRotate || toolId == kToolZoom) &&
        GetCanvasGestureHost()->GetTransformTarget(toolId) == kTransformTargetAllLayers;
    if (services != nullptr && !transformsAll) {
      const ResultCode pressed = services->PressTextLayer(this, layer, point);
      if (pressed != kResultSuccess) return pressed;
    }
  } else if (toolId == kToolText && services != nullptr) {
    const ResultCode pressed = services->PressTextLayer(this, nullptr, point);
    if (pressed != kResultSuccess) return pressed;
  }
  if (toolId == kToolStickerGun && layerManager.GetLayerCount() > 0) {
    if (IsPaintLockedLayer(layer)) {
      SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
      return kResultHandled;
    }
    const int32_t needed = StickerMode(tool) != 0 ? kLayerTypeSticker : kLayerTypePaint;
    if (layer->layerType != needed) {
      const ResultCode asked = SendToBackboneFlagged(kMessageNeedLayerType, this, needed, 0);
      if (asked != kResultSuccess) return asked;
    }
  }
  return kResultSuccess;
}
