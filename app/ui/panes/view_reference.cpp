/*
 * A reference card that shows a canvas's own display image and lets the user paint into that
 * canvas through it. Changed regions reported by the canvas are gathered in one dirty rectangle,
 * which is rendered when the report asks for it, when a stroke moves or ends, or on a canvas
 * message. A press on the picture runs PenDown, PenMove and PenUp on canvas coordinates, and an
 * open stroke is marked by context_ being set. Every stroke that has been opened must pass through
 * EndStroke, which closes the history snapshot and clears the canvas's stroke state. Undo and redo
 * are the painting's own and not the view's.
 */
#include "app/ui/panes/view_reference.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_helpers.h"
#include "app/canvas/canvas_selection.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/canvas/canvas_view_services.h"
#include "app/document/document.h"
#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_base.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/shortcut_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/imaging/image.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/tablet_manager.h"
#include "platform/events.h"

using namespace view_reference;

namespace {

constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr uint32_t kCurrentToolObject = 0xFF00110Cu;
constexpr uint32_t kWholeCanvasChanged = 0xFF001001u;
constexpr uint32_t kLayerPainted = 0xFF001087u;
// The script state in which PenDown takes no press.
constexpr int32_t kPlayingBack = 3;

// Right and bottom are exclusive, so a rectangle of no width or with swapped edges counts as
// empty. A default Rect therefore means that nothing is dirty.
bool IsEmptyRect(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

// A mouse sample at the canvas point, snapped to the document's aids.
StrokeSample SnappedSample(CCanvas* canvas, CCanvasDocumentServices* services, Vec2 point, float pressure) {
  StrokeSample sample;
  sample.pressure = pressure;
  // The point is a copy, so the caller's value stays unsnapped. Without services the sample uses
  // it as given.
  if (services != nullptr) services->SnapPoint(canvas, &point);
  sample.x = point.x;
  sample.y = point.y;
  return sample;
}

}  // namespace

CSubCanvasReference::CSubCanvasReference() { kind = reference_kind::kView; }

CSubCanvasReference::~CSubCanvasReference() {
  // A stroke cut short by the pane's end still ends on the tool and in the
  // painting's history.
  if (context_ != nullptr) (void)EndStroke(Vec2{});
  // The picture is the canvas's display image and not the view's, so it is marked as shared before
  // the base class is torn down.
  SetImageShared(1);
}

const char16_t* CSubCanvasReference::StripName() const { return u"ViewStrip"; }
uint32_t CSubCanvasReference::GetRecordTag() const { return reference_tag::kView; }
int32_t CSubCanvasReference::GetMenuId() const { return kMenu; }
vCString CSubCanvasReference::GetReferenceName() const { return vCString(); }
// The picture is taken from the canvas at Setup, so this class writes no content of its own.
ResultCode CSubCanvasReference::WriteReferenceContent(vCStream*) { return kResultSuccess; }
// The view's own chunk (0xFF0035D1) holds nothing it uses.
ResultCode CSubCanvasReference::ReadReferenceContent(vCStream*, uint32_t, int64_t) { return kResultSuccess; }

// Null while the owner has another canvas up, which stops painting, the grid and region updates.
// canvas_ itself is kept, so the view works again once the owner returns to it. Without an owner
// the stored canvas is used as it is.
CCanvas* CSubCanvasReference::GetCanvas() const {
  if (owner != nullptr && owner->canvas != canvas_) return nullptr;
  return canvas_;
}

// With fit_area 0 the stored area is left alone. With a null picture the view ends up without an
// image and the area also stays as it was.
void CSubCanvasReference::TakeCanvasImage(int32_t fit_area) {
  CImage* picture = canvas_ != nullptr ? canvas_->displayImage : nullptr;
  SetImage(picture);
  // Set after SetImage, so that the mark applies to the picture just taken.
  SetImageShared(1);
  if (picture == nullptr || fit_area == 0) return;
  const Point area = NewReferenceArea(picture->GetWidth(), picture->GetHeight());
  initial.areaWidth = area.x;
  initial.areaHeight = area.y;
}

ResultCode CSubCanvasReference::Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) {
  // A set-up without a canvas keeps the one from before, so the view can be set up again without
  // naming it.
  if (auto* canvas = PointerFromParam<CCanvas>(setup_value, setup_record)) canvas_ = canvas;
  if (canvas_ == nullptr || canvas_->displayImage == nullptr) return kResultBadParameter;
  // A new view's area is the canvas's, fitted; a record's its own.
  const bool fresh = initial.positionX < 0.0f;
  // The image is taken only if it differs, so a repeated set-up on the same canvas does not fit
  // the area again.
  if (GetImage() != canvas_->displayImage) TakeCanvasImage(fresh ? 1 : 0);
  // The set-up pair was the canvas pointer and is used up here, so the base gets zeros.
  return CTN2Reference::Setup(zero, refresh, 0, 0);
}

ResultCode CSubCanvasReference::DrawOverlay(CImage* target, const Rect& area) {
  CCanvas* canvas = GetCanvas();
  CDocument* document = canvas != nullptr ? canvas->document : nullptr;
  if (document == nullptr || document->grid.visible == 0 || target == nullptr) return kResultSuccess;
  // The offset is rounded to whole pixels, so the grid moves in whole steps and does not start
  // between two pixels.
  const Vec2 offset = ClampedViewOffset();
  const ResultCode code = document->grid.DrawGridTransformed(
      target, Point{canvas->width, canvas->height}, area, zoom, Vec2{std::round(offset.x), std::round(offset.y)},
      nullptr);
  // A grid with nothing to draw at this size is no failure of the view.
  return code == kResultInvalidObject ? kResultSuccess : code;
}

// ---- what the canvas tells ----

ResultCode CSubCanvasReference::ShowDirty() {
  if (IsEmptyRect(dirty_)) return kResultSuccess;
  const Rect shown = dirty_;
  // Cleared before rendering, so a region reported while the render runs starts a new rectangle
  // and is not wiped afterwards.
  dirty_ = Rect{};
  return RenderSourceRect(shown, 1);
}

// Gathers the smallest rectangle that holds everything changed since the last render. For example,
// 10,10 to 20,20 joined with 50,5 to 60,15 becomes 10,5 to 60,20. With flag 0 the region is only
// remembered and waits for a later ShowDirty.
ResultCode CSubCanvasReference::OnCanvasRegionChanged(CCanvas* canvas, const Rect& rect, int32_t flag) {
  // Regions of other canvases, and those that arrive while the owner shows another canvas, are
  // dropped and not gathered.
  if (canvas == nullptr || canvas != canvas_ || GetCanvas() == nullptr) return kResultSuccess;
  if (!IsEmptyRect(rect)) {
    if (IsEmptyRect(dirty_)) {
      dirty_ = rect;
    } else {
      dirty_ = Rect{std::min(dirty_.left, rect.left), std::min(dirty_.top, rect.top),
                    std::max(dirty_.right, rect.right), std::max(dirty_.bottom, rect.bottom)};
    }
  }
  return flag != 0 ? ShowDirty() : kResultSuccess;
}

// The test is against canvas_ and not GetCanvas, so a view whose owner is showing another canvas
// also lets go of the old image.
ResultCode CSubCanvasReference::OnCanvasReplaced(CCanvas* canvas) {
  if (canvas == nullptr || canvas != canvas_) return kResultSuccess;
  // The old display image is gone: the view shows the new one (or, while the
  // canvas has none, nothing) from its top-left corner at its default size.
  ReleaseCloneSource();
  TakeCanvasImage(1);
  // The gathered region is in the old picture's coordinates and means nothing for the new one.
  dirty_ = Rect{};
  zoom = 1.0f;
  viewOffset = Vec2{};
  // With no image there is nothing to render, so the pixels of the last picture are wiped from the
  // view.
  if (GetImage() == nullptr) {
    if (CImage* view = GetViewImage()) view->ClearPixels();
    NotifyChanged();
    return kResultSuccess;
  }
  // The size is reset even if rendering fails, and the rendering error is the one returned.
  const ResultCode rendered = RenderView(1);
  const ResultCode sized = ResetSize();
  return rendered != kResultSuccess ? rendered : sized;
}

ResultCode CSubCanvasReference::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                          int32_t set) {
  switch (message) {
    case kMessageStrokeEnd:
      // The end of a stroke on another canvas goes on to the base class. So does one that arrives
      // while the owner shows another canvas.
      if (sender == nullptr || sender != static_cast<vCCmdTarget*>(GetCanvas())) break;
      (void)ShowDirty();
      NotifyChanged();
      return kResultSuccess;
    case kWholeCanvasChanged:
      if (CCanvas* canvas = GetCanvas()) {
        // The whole canvas replaces whatever was gathered, since it covers it.
        dirty_ = Rect{0, 0, canvas->width, canvas->height};
        (void)ShowDirty();
        NotifyChanged();
      }
      return kResultSuccess;
    // Only shows what has been gathered. If no region was reported, nothing is rendered.
    case kLayerPainted:
      (void)ShowDirty();
      return kResultSuccess;
    default:
      break;
  }
  return CScrapReference::OnMessage(message, sender, low, high, set);
}

// ---- the strip and the menu: the painting's own history ----

ResultCode CSubCanvasReference::OnButton(CTN3Control* control, Point point) {
  if (control != nullptr && control->GetControlId() == kMenuButton) return ShowMenu(nullptr);
  return CTN2Reference::OnButton(control, point);
}

ResultCode CSubCanvasReference::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != kMenu) return kResultSuccess;
  // Undo and redo are handled here, every other item of this menu by the base class, and choices
  // from other menus are ignored.
  const int32_t item = static_cast<int32_t>(value);
  if (item != scrap_reference::kUndo && item != scrap_reference::kRedo)
    return CTN2Reference::OnMenuChoice(text_list_id, value);
  const bool undo = item == scrap_reference::kUndo;
  // Asked again at the moment of choice, because the answer may have changed since the menu was
  // built. It stays 0 if nobody answers, and the choice then does nothing.
  int32_t possible = 0;
  (void)ui_backbone::Ask(this, undo ? kCanUndo : kCanRedo, &possible);
  if (possible == 0) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultSuccess;
  return ui->ExecuteCommand(undo ? kCommandUndo : kCommandRedo, 0, 0, this, 0);
}

ResultCode CSubCanvasReference::ShowMenu(CWidget* at) {
  // Both start at 0, so a question left unanswered counts as not possible.
  int32_t can_undo = 0;
  int32_t can_redo = 0;
  (void)ui_backbone::Ask(this, kCanUndo, &can_undo);
  (void)ui_backbone::Ask(this, kCanRedo, &can_redo);
  return ShowHistoryMenu(at, kMenu, can_undo, can_redo);
}

// ---- strokes into the canvas ----

ResultCode CSubCanvasReference::PenDown(Vec2 point) {
  // A refused press returns success as well, so a caller must look at context_ to learn whether a
  // stroke began. The checks run before the stroke is marked as active, and the order matters
  // because later ones use the tool and layer that earlier ones settled.
  CCanvas* canvas = GetCanvas();
  if (canvas == nullptr || context_ != nullptr) return kResultSuccess;
  // A press just after a click on a control is that click's tail.
  if (IsControlPressGuardActive() != 0) return kResultSuccess;
  // The token is the tool object the program knows, and tool is the canvas's counterpart that does
  // the painting. The canvas is later told the token as its stroke tool.
  CToolBase* token = nullptr;
  (void)ui_backbone::Ask(this, kCurrentToolObject, &token);
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  CCanvasTool* tool = services != nullptr ? services->GetCanvasTool(token) : nullptr;
  TabletManager* tablet = CanvasTabletManager();
  if (tool == nullptr || tablet == nullptr) return kResultSuccess;
  if (services->GetScriptState(canvas) == kPlayingBack) return kResultSuccess;
  // A press on a picture that is not up to date would aim at what is no
  // longer there.
  if (GetCanvasViewHost()->FlushPendingRedraw() != 0) return kResultSuccess;
  int32_t toolId = tool->GetToolId();
  CCanvasSelectionServices* selection = GetCanvasSelectionServices();
  if (toolId != kToolSelection && selection->IsSelectionOverlayDrawn() != 0) {
    const ResultCode drawn =
        selection->DrawSelectionOutline(canvas, GetCanvasViewHost()->GetSelectionBackdrop(), 0, 1);
    if (drawn != kResultSuccess) return drawn;
    (void)canvas->SendToUIManagerFlagged(kMessageBeforeLayerOperation, canvas, 0, 0);
  }
  // Snapping starts afresh before the first sample is taken, so nothing carries over from an
  // earlier stroke.
  services->ResetSnapState(canvas);
  // The canvas may already have a stroke that did not start in this view, and a canvas runs one at
  // a time.
  if (canvas->strokeActive != 0) return kResultSuccess;
  // A copy, because only the layer preparation wants view coordinates. The stroke itself goes on
  // with the canvas point.
  Vec2 at = point;
  canvas->CanvasToView(&at);
  const ResultCode prepared = canvas->PrepareLayerForTool(
      tool, Point{static_cast<int32_t>(std::lround(at.x)), static_cast<int32_t>(std::lround(at.y))});
  // Handled means that the preparation has dealt with the press itself, so no stroke follows and
  // it is no error.
  if (prepared == kResultHandled) return kResultSuccess;
  if (prepared != kResultSuccess) return prepared;
  if (toolId == kToolSelection && tool->GetModeWord() != 5) return kResultSuccess;
  // The pen's eraser end paints with the canvas's tool for it.
  int32_t inverted = 0;
  // The swap comes before the layer checks, so they judge the tool that will really paint. If the
  // services have no canvas tool for the eraser end, the chosen tool stays.
  if (PenInverted != 0 && toolId != kToolSelection && toolId != kToolWarp && canvas->invertedPenTool != nullptr) {
    if (CCanvasTool* eraser = services->GetCanvasTool(canvas->invertedPenTool)) {
      token = canvas->invertedPenTool;
      tool = eraser;
      toolId = tool->GetToolId();
      inverted = 1;
    }
  }

  // The layer checks of a stroke on the canvas, each told to the interface.
  CLayerBase* layer = canvas->GetCurrentLayer();
  if (layer == nullptr) return kResultSuccess;
  const bool stickerSpray = toolId == kToolStickerGun && tool->GetModeWord() == 0;
  // These pairs are turned away before the request for another layer type below, so they end with
  // a notice.
  if ((layer->layerType == kLayerTypeSticker && toolId == kToolPaletteKnife) ||
      (layer->layerType == kLayerTypeText && (toolId == kToolPaletteKnife || toolId == kToolEraser)))
    return canvas->SendToUIManagerFlagged(kMessageToolNotUsable, canvas, 0, 0);
  // A sticker layer may be painted on directly by the eraser, or by the sticker gun when its mode
  // word is 0. Any other tool on it leads to the request below.
  const bool stickerPaint = layer->layerType == kLayerTypeSticker && (toolId == kToolEraser || stickerSpray);
  if (layer->layerType != kLayerTypePaint && !stickerPaint) {
    const ResultCode asked = canvas->SendToBackboneFlagged(kMessageNeedLayerType, canvas, 0, 0);
    if (asked != kResultSuccess) return asked;
    // The request may have changed the current layer, so it is read again.
    layer = canvas->GetCurrentLayer();
    if (layer == nullptr) return kResultSuccess;
  }
  if (layer->effectiveVisible == 0) return canvas->SendToUIManagerFlagged(kMessageLayerNotVisible, canvas, 0, 0);
  if (canvas->paintBlocked != 0) return canvas->SendToUIManagerFlagged(kMessagePaintingBlocked, canvas, 0, 0);
  if (layer->lockAll != 0 || layer->preservePixels != 0)
    return canvas->SendToUIManagerFlagged(kMessageLayerLocked, canvas, 0, 0);
  // The last check before anything is allocated: the cells must end exactly at the canvas's right
  // and bottom edges, and both the composite cache and display image must exist. Otherwise the
  // press is dropped without a notice.
  CLayer* paint = AsPaintLayer(layer);
  if (paint == nullptr || canvas->layerManager.GetCompositeCache() == nullptr ||
      paint->GetCells()->GetBounds().right != canvas->width ||
      paint->GetCells()->GetBounds().bottom != canvas->height || canvas->displayImage == nullptr)
    return kResultSuccess;

  // The context stays local until the stroke is certain. Up to then a failure only has to delete
  // it, and EndStroke has nothing to undo.
  auto* context = new CanvasOpContext();
  if (context == nullptr) return kResultOutOfMemory;
  ResultCode code = context->Build(canvas, paint);
  if (code == kResultSuccess) code = services->PostTracingColour(canvas, point);
  if (code != kResultSuccess) {
    delete context;
    return code;
  }

  // The stroke's gain follows the tool's own curve input.
  SetBiasCurveInput(tool->GetSecondParameter());
  StrokeSample sample = SnappedSample(canvas, services, point, MapMousePressure(toolId, 1));
  if (toolId == kToolPencil) (void)tool->SetStrokeCount(0);
  // The interface can still refuse here. Any result but success drops the stroke before the canvas
  // is marked as busy.
  code = canvas->SendToUIManagerFlagged(kMessageStrokeBegin, canvas, 0, 0);
  if (code != kResultSuccess) {
    delete context;
    return code;
  }
  // From here on the canvas counts as being painted on, so a later failure must go through
  // EndStroke or the canvas would refuse every further press.
  canvas->strokeActive = 1;
  tablet->BeginStroke();
  if (inverted != 0) services->RebuildCopies(canvas, 1);
  // Remembered so that EndStroke rebuilds the copies back only if they were rebuilt for the eraser
  // end.
  copies_rebuilt_ = inverted;
  context_ = context;
  tool_ = tool;
  tool_id_ = toolId;
  canvas->strokeTool = token;
  // The first match decides: the eraser gives 30 on a sticker layer but 0 on a paint layer. The
  // snapshot has to begin before the tool's first sample, so that it holds the layer as it was.
  const int32_t type = toolId == kToolSelection                                          ? 27
                       : stickerSpray                                                     ? 29
                       : toolId == kToolEraser && layer->layerType == kLayerTypeSticker ? 30
                                                                                         : 0;
  (void)canvas->BeginLayerSnapshot(type);
  (void)services->StrokeBegin(canvas, tool, &context_->record, &sample);
  code = tool->PenDown(canvas, &context_->record, &sample);
  if (code != kResultSuccess) {
    (void)EndStroke(point);
    return code;
  }
  // A press counts as a first move at the same point, so a click without movement also reaches the
  // tool's PenMove and is shown.
  return PenMove(point);
}

ResultCode CSubCanvasReference::PenMove(Vec2 point) {
  CCanvas* canvas = GetCanvas();
  if (context_ == nullptr || canvas == nullptr) return kResultSuccess;
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  // 0 marks a sample that continues a stroke, where the press passes 1.
  StrokeSample sample = SnappedSample(canvas, services, point, MapMousePressure(tool_id_, 0));
  if (services != nullptr) (void)services->StrokeMove(canvas, tool_, &context_->record, &sample);
  const ResultCode code = tool_->PenMove(canvas, &context_->record, &sample, 1);
  // A tool that fails ends the stroke at this point. Its error is returned and not the result of
  // the ending.
  if (code != kResultSuccess) {
    (void)EndStroke(point);
    return code;
  }
  // The view shows its own stroke as it goes.
  return ShowDirty();
}

ResultCode CSubCanvasReference::PenUp(Vec2 point) {
  // Without an open stroke this does nothing, so a lift after a move that already ended the stroke
  // is harmless.
  if (context_ == nullptr) return kResultSuccess;
  return EndStroke(point);
}

ResultCode CSubCanvasReference::EndStroke(Vec2 point) {
  CanvasOpContext* context = context_;
  CCanvasTool* tool = tool_;
  // The members are cleared first, so a call that comes back in through the messages below finds
  // no open stroke and cannot end it twice.
  context_ = nullptr;
  tool_ = nullptr;
  CCanvas* canvas = GetCanvas();
  if (canvas == nullptr) {
    delete context;
    return kResultSuccess;
  }
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  StrokeSample sample = SnappedSample(canvas, services, point, MapMousePressure(tool_id_, 0));
  // Exactly one of the two ends the stroke: the services' step when there are services, otherwise
  // the tool's own PenUp.
  const ResultCode ended = services != nullptr ? services->StrokeStep(canvas, tool, &context->record, &sample)
                                               : tool->PenUp(canvas, &context->record, &sample);
  // The context goes only after the last sample, which still writes through its record.
  delete context;
  if (copies_rebuilt_ != 0 && services != nullptr) services->RebuildCopies(canvas, 0);
  copies_rebuilt_ = 0;
  // The stroke is one step of the painting's history.
  const ResultCode committed = canvas->CommitLayerSnapshot();
  // The canvas is free again before the end is announced, so a listener does not find it still
  // busy.
  canvas->strokeActive = 0;
  canvas->strokeTool = nullptr;
  (void)canvas->SendToBackboneFlagged(kMessageStrokeEnd, canvas, -1, -1);
  if (services != nullptr) services->ResetSnapState(canvas);
  const ResultCode shown = ShowDirty();
  NotifyChanged();
  // Every closing step has run by now whatever failed. The tool's error comes first, then the
  // history's, then the rendering's.
  if (ended != kResultSuccess) return ended;
  return committed != kResultSuccess ? committed : shown;
}

// Points come in the container's coordinates and are turned into canvas points one by one. With a
// path its points are replayed, without one the held button is followed until it is let go or the
// stroke ends.
ResultCode CSubCanvasReference::PaintThrough(Point from, const Point* path, int32_t count) {
  ResultCode code = PenDown(ContainerToSource(from));
  // Success with no context means that the press was refused, so there is nothing to move or lift.
  if (code != kResultSuccess || context_ == nullptr) return code;
  // Holds the last point used, so the lift happens where the movement stopped and not at the
  // press.
  Point last = from;
  if (path != nullptr) {
    for (int32_t i = 0; i < count && code == kResultSuccess && context_ != nullptr; ++i) {
      last = path[i];
      code = PenMove(ContainerToSource(last));
    }
  } else {
    code = FollowHeldButton(
        &last, [this](Point at) { return PenMove(ContainerToSource(at)); }, [this] { return context_ != nullptr; });
  }
  const ResultCode ended = PenUp(ContainerToSource(last));
  // If a move failed, the stroke is already over and PenUp reports success, so the move's error
  // has to win.
  return code != kResultSuccess ? code : ended;
}

int32_t CSubCanvasReference::OnCardPress(Point point) {
  // A negative key state means that the key is down. With Alt, Space, Shift or Control held, the
  // press goes to the base class and does not paint.
  const bool alt = plat::GetKeyState(plat::kVirtualKeyMenu) < 0;
  const bool space = plat::GetKeyState(0x20) < 0;  // Space
  CAppBase* app = GetApp();
  const bool modified = app != nullptr && (app->IsShiftDown() != 0 || app->IsControlDown() != 0);
  if (GetCanvas() == nullptr || alt || space || modified || HitRegion(point) != reference_region::kPicture)
    return CTN2Reference::OnCardPress(point);
  // Stays -1 when nobody answers, so an unknown tool is judged like any other id.
  int32_t toolId = -1;
  (void)ui_backbone::Ask(this, kCurrentToolId, &toolId);
  if (!ReferencePaintsWithTool(toolId)) return CTN2Reference::OnCardPress(point);
  auto* root = card_ != nullptr ? static_cast<CBackdrop*>(card_->GetRootBackdrop()) : nullptr;
  // The card is modal while the stroke runs. PaintThrough returns only after the lift, so the pop
  // below always matches this push.
  if (root != nullptr) root->PushModal(card_);
  (void)PaintThrough(point, nullptr, 0);
  if (root != nullptr) (void)root->PopModal();
  // The press counts as used even if the stroke was refused, so the base class does not act on it
  // as well.
  return 1;
}
