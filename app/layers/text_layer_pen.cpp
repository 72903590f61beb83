// A text layer under the pen: new text, a click into the text, or a drag
// that moves, turns or scales the whole text; and the numeric transform
// pane's callback, which changes the same placement.
#include <algorithm>
#include <cmath>

#include "app/layers/layer_manager.h"
#include "app/layers/text_layer.h"
#include "framework/ui/app_base.h"
#include "platform/events.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

RRect Widened(const RRect& r, float by) { return RRect{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

enum class DragMode { kNone, kMove, kRotate, kScale };

// What the pane's callback keeps across its calls: one layer's state at a time.
struct PaneSession {
  // Scaling starts from this copy and not from the text on show, so successive pane values do not
  // multiply up.
  CRichText savedText;
  Vec2 savedAnchor;
  float savedRotation = 0.0f;
  // Becomes 1 at the first real change, when the saved values above are filled; until then a
  // cancel has nothing to restore.
  int32_t started = 0;
  int32_t wasEditing = 0;
  // The scale the text was last set to; the font sizes are touched only when the pane's value
  // differs from it.
  float lastScale = 1.0f;
};
PaneSession g_paneSession;

}  // namespace

ResultCode CTextLayer::PenDown(CWidget* viewWidget, CWidget** capture, Point viewPoint) {
  CAppBase* app = GetApp();
  CLayerManagerCanvas* canvas = GetCanvas();
  if (app == nullptr || canvas == nullptr) return kResultSuccess;
  // Stays 0 when nobody answers, which matches none of the tool ids tested below.
  int32_t tool = 0;
  SendToBackbone(kMessageTextCurrentToolId, this, ParamLow(ParamFromPointer(&tool)), ParamHigh(ParamFromPointer(&tool)));
  const Vec2 view{static_cast<float>(viewPoint.x), static_cast<float>(viewPoint.y)};
  const bool empty = widget.GetRichText().text.GetLength() == 0;
  // During an edit with the text tool, a press off the text's box does not place the caret: it can
  // drag the whole text.
  const bool outside = widget.editing != 0 && tool == kTextToolId && !empty && HitTestView(view) == 0;
  const bool control = app->IsControlDownForInput() != 0;
  const bool alt = plat::GetKeyState(plat::kVirtualKeyMenu) < 0;
  DragMode mode = DragMode::kNone;
  // The order sets the precedence: Control turns the text whatever the tool, and Alt scales it
  // unless Control or the rotate tool has already decided.
  if (control || tool == kTextRotateToolId) {
    mode = DragMode::kRotate;
  } else if (alt || tool == kTextZoomToolId) {
    mode = DragMode::kScale;
  } else if (tool == kTextMoveToolId || outside) {
    mode = DragMode::kMove;
  }

  if (mode == DragMode::kNone) {
    if (tool != kTextToolId) return kResultSuccess;
    if (empty) {
      Vec2 at = view;
      canvas->ViewToCanvasPoint(&at);
      const ResultCode placed = PlaceNewText(at.x, at.y);
      if (placed != kResultSuccess) return placed;
      SetEditing(1);
      return kResultHandled;
    }
    if (visible == 0 || HitTestView(view) == 0) return kResultSuccess;
    SetEditing(1);
    CWidget* out = nullptr;
    widget.OnLeftDown(&out, ViewToTextPoint(view));
    PublishStyle();
    // The view captures the pen only when the widget took the press.
    if (capture != nullptr && out != nullptr) *capture = viewWidget;
    return out != nullptr ? kResultHandled : kResultSuccess;
  }

  if (capture != nullptr) *capture = viewWidget;
  if (IsPositionLocked()) {
    SendLockedNotice();
    return kResultHandled;
  }
  // Every step of the drag is worked out from these start values and not from the previous step,
  // so rounding does not build up.
  const Vec2 a0 = widget.anchor;
  const float r0 = widget.rotation;
  const Vec2 centre = CanvasCentre();
  const Vec2 k{centre.x + a0.x, centre.y + a0.y};
  Vec2 s = view;
  canvas->ViewToCanvasPoint(&s);
  const float startAngle = std::atan2(k.y - s.y, k.x - s.x);
  CRichText copy;
  if (mode == DragMode::kScale) copy = widget.GetRichText();
  bool dragging = false;
  Vec2 last = s;
  ResultCode failure = kResultSuccess;
  while (app->IsPrimaryButtonDown() != 0) {
    Vec2 p;
    if (canvas->GetCursorViewPoint(&p) != 0) {
      canvas->ViewToCanvasPoint(&p);
      // A resting pen costs no rendering, and since last starts at the press point, a press
      // without movement never starts a drag.
      if (p.x != last.x || p.y != last.y) {
        last = p;
        if (!dragging) {
          const float dx = p.x - s.x, dy = p.y - s.y;
          // A press outside the text has to travel 4 canvas cells first: an offset of (3, 2) gives
          // 13 and waits, (4, 0) gives 16 and starts. Other drags start at the first movement.
          if (!outside || dx * dx + dy * dy >= 16.0f) {
            dragging = true;
            const int32_t index =
                canvas->GetLayerManager() != nullptr ? canvas->GetLayerManager()->IndexOfLayer(this) : -1;
            // Sent once per drag and before the first change, while the layer still holds its old
            // placement and text.
            SendToBackboneFlagged(kMessageTextEditingStarts, this, index, 0);
          }
        }
        if (dragging) {
          const RRect before = Widened(GetCanvasBounds(), 1.0f);
          if (mode == DragMode::kMove) {
            widget.anchor = Vec2{a0.x + p.x - s.x, a0.y + p.y - s.y};
          } else if (mode == DragMode::kRotate) {
            // With y growing downwards, a pen going clockwise from left of the pivot to above it
            // raises the angle from 0 to a quarter turn, so the rotation drops by 0.25. The value
            // is not wrapped here.
            float turned = r0 - (std::atan2(k.y - p.y, k.x - p.x) - startAngle) / kTwoPi;
            // Shift snaps the resulting angle, not the amount turned, to steps of 15 degrees: 0.26
            // becomes 6.24 twenty-fourths, then 6, then 0.25.
            if (app->IsShiftDown() != 0) turned = std::round(turned * 24.0f) / 24.0f;
            widget.rotation = turned;
          } else {
            // Dragging 200 cells to the right doubles the size and 100 to the left halves it. The
            // lower limit keeps the factor above zero however far left the pen goes.
            const float f = std::clamp((p.x - s.x) * 0.005f + 1.0f, 0.001f, 1000.0f);
            CRichText scaled = copy;
            scaled.ScaleFontSizes(f);
            const ResultCode set = widget.CRichTextWidget::SetRichText(scaled, 1);
            if (set != kResultSuccess) {
              failure = set;
              break;
            }
          }
          InvalidateCanvasArea(0, before);
          InvalidateCanvasArea(0, Widened(GetCanvasBounds(), 1.0f));
          RenderUnion(before, 1, 1);
        }
      }
    }
    if (app->YieldToMessages(1) != kResultSuccess) break;
  }
  // A press outside that never became a drag counts as a click: it drops the selection and redraws
  // the text, and editing stays on.
  if (outside && !dragging) {
    widget.CollapseSelection(1);
    RenderUnion(RRect{}, 1, 1);
  }
  RecordTextLayerEvent(-1);
  return failure != kResultSuccess ? failure : kResultHandled;
}

ResultCode CTextLayer::TextLayerTransformCallback(CTextLayer* layer, const TransformState& state, int32_t kind) {
  if (layer == nullptr || layer->GetCanvas() == nullptr) return kResultSuccess;
  PaneSession& session = g_paneSession;
  CLayerManagerCanvas* canvas = layer->GetCanvas();
  if (kind == 0) {
    session.started = 0;
    session.lastScale = state.scaleX;
    session.wasEditing = layer->widget.editing;
    // Editing is suspended while the pane is open and taken up again by kind 1. This branch does
    // not return, so opening also runs through the apply step.
    if (session.wasEditing != 0) layer->SetEditing(0);
  } else if (kind == 1) {
    session.savedText.Clear();
    // The pane scales the text without Reflow. Without this line the next Reflow would compare
    // against the ascent from before the scaling and shift the anchor by the difference.
    layer->lastRenderedAscent = layer->widget.FirstLineAscent();
    if (session.wasEditing != 0) layer->SetEditing(1);
    return kResultSuccess;
  } else if (kind == 10) {
    if (session.started != 0) {
      const RRect current = layer->GetCanvasBounds();
      layer->widget.rotation = session.savedRotation;
      layer->widget.anchor = session.savedAnchor;
      const ResultCode set = layer->widget.CRichTextWidget::SetRichText(session.savedText, 1);
      layer->InvalidateCanvasArea(0, Widened(current, 2.0f));
      layer->RenderUnion(Widened(current, 2.0f), 1, 1);
      // Takes back the record announced by kMessageTextEditingStarts at the first change, as the
      // cancel has restored the old state.
      layer->SendToBackboneFlagged(kMessageTextDropSnapshot, layer, 0, 0);
      session.started = 0;
      return set;
    }
    return kResultSuccess;
  } else if (kind == 11) {
    layer->RecordTextLayerEvent(-1);
  }
  // The apply step.
  const Vec2 centre = layer->CanvasCentre();
  // The pane gives the anchor point in canvas coordinates and turns the other way round. On an 800
  // by 600 canvas a translation of (500, 300) becomes the anchor (100, 0).
  const Vec2 anchor{state.translation.x - centre.x, state.translation.y - centre.y};
  const float rotation = -state.rotation;
  const bool changed = anchor.x != layer->widget.anchor.x || anchor.y != layer->widget.anchor.y ||
                       rotation != layer->widget.rotation || state.scaleX != session.lastScale;
  if (!changed) return kResultSuccess;
  if (session.started == 0) {
    session.started = 1;
    const int32_t index = canvas->GetLayerManager() != nullptr ? canvas->GetLayerManager()->IndexOfLayer(layer) : -1;
    layer->SendToBackboneFlagged(kMessageTextEditingStarts, layer, index, 0);
    session.savedText = layer->widget.GetRichText();
    session.savedAnchor = layer->widget.anchor;
    session.savedRotation = layer->widget.rotation;
  }
  const RRect before = Widened(layer->GetCanvasBounds(), 2.0f);
  layer->widget.anchor = anchor;
  layer->widget.rotation = rotation;
  if (state.scaleX != session.lastScale) {
    CRichText scaled = session.savedText;
    scaled.ScaleFontSizes(state.scaleX);
    const ResultCode set = layer->widget.CRichTextWidget::SetRichText(scaled, 1);
    // lastScale is left alone on failure, so a further call with the same scale tries again.
    if (set != kResultSuccess) return set;
    session.lastScale = state.scaleX;
  }
  layer->InvalidateCanvasArea(0, before);
  return layer->RenderUnion(before, 1, 1);
}
