/*
 * Shows one note as a frameless bubble whose tail tip points at a spot on the painting. Build fits
 * the body to the text and keeps the computed geometry; Setup then picks the tail picture and
 * moves the window from that geometry, so it relies on Build having run. A click, a matching
 * dismiss message or, on a waiting note, Enter or Escape leads to Dismiss. OnDismissed then
 * releases a script that waits on the note, once per pane.
 */
#include "app/ui/panes/bubble_annotation_pane.h"

#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_services.h"
#include "app/document/script_manager.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/ui_manager.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget.h"

namespace {

using namespace bubble_pane;

constexpr uint32_t kShutdown = 0xFF0010F6u;
constexpr uint32_t kCurrentCanvas = 0xFF001144u;

}  // namespace

CTN3BubbleAnnotationPane::CTN3BubbleAnnotationPane(const CTN3BubbleAnnotationData& note) : note_(note) {
  paneId = kPaneId;
  // A bubble and its tail, no frame around them.
  customRoot = 1;
  framed = 0;
  hasTitleBar = 0;
  hasCloseButton = 0;
  dropShadow = 0;
  animate = 0;
  placeFreshly = 1;
  panelStateId = 0;
  deleteWhenClosed = 1;
}

CTN3BubbleAnnotationPane::~CTN3BubbleAnnotationPane() = default;

CWidget* CTN3BubbleAnnotationPane::CreateRootWidget() {
  auto* root = new CWidget();
  if (root != nullptr) root->AddEventMask(kMaskLeft | kMaskKeys | kMaskHeartbeat, 0);
  return root;
}

ResultCode CTN3BubbleAnnotationPane::Build(int32_t, int32_t) {
  if (contentWidget == nullptr || rootWidget == nullptr) return kResultCreateFailed;
  CWidget* body = contentWidget->FindById(kBody);
  auto* text = dynamic_cast<CTxWidget*>(contentWidget->FindById(kText));
  CWidget* tail = contentWidget->FindById(kTail);
  if (body == nullptr || text == nullptr || tail == nullptr) return kResultCreateFailed;
  // A rounded width of 40 or less counts as unset: 40 gives 200, while 41 stays 41. The width must
  // be settled here because the text's height is measured against it.
  const int32_t width = std::lround(note_.size.x) > 40 ? static_cast<int32_t>(std::lround(note_.size.x)) : 200;
  int32_t height = static_cast<int32_t>(std::lround(note_.size.y));
  // The text is never cut: the body grows to hold it.
  const int32_t needed = text->GetTextRenderer().MeasureHeight(note_.text, width);
  // The note's height is only a minimum: 20 asked and 48 needed gives 48.
  if (height < needed) height = needed;
  if (height < 16) height = 16;
  (void)text->SetSize(width, height, 0);
  (void)text->SetPosition(kBodyMargin, kBodyMargin, 0);
  (void)text->SetText(note_.text, 1, 0);
  int32_t bodyHeight = height + 2 * kBodyMargin;
  // Unlike the body, text and tail, the hint may be missing; a waiting note then gets no extra
  // room.
  if (CWidget* hint = body->FindById(kWaitHint)) {
    if (note_.wait != 0) {
      (void)hint->SetPosition(kBodyMargin, bodyHeight - kBodyMargin / 2, 0);
      (void)hint->SetWidth(width, 0);
      // Added after the hint is placed, because the hint's top is counted from the height without
      // its own row.
      bodyHeight += kHintHeight;
    } else {
      hint->SetVisible(0, 0);
    }
  }
  const Point bodySize{width + 2 * kBodyMargin, bodyHeight};
  // Needs the final body size, hint row included. Setup later reads the variant, tail and tip from
  // this result.
  geometry_ = LayOutBubble(bodySize, note_.tailSide, note_.tailPlace);
  (void)body->SetSize(bodySize.x, bodySize.y, 0);
  (void)body->SetPosition(geometry_.body.x, geometry_.body.y, 0);
  (void)contentWidget->SetSize(geometry_.paneSize.x, geometry_.paneSize.y, 0);
  (void)contentWidget->SetPosition(0, 0, 0);
  (void)rootWidget->SetSize(geometry_.paneSize.x, geometry_.paneSize.y, 0);
  // A tail of another widget type, or a picture list that fails to load, does not fail the build.
  if (auto* picture = dynamic_cast<CMaskWidget*>(tail)) {
    if (vCImageList8* pictures = LoadImageList8(kTailPictures, nullptr, nullptr)) (void)picture->SetImageList(pictures);
  }
  // A click on the bubble closes it.
  (void)AddBorderlessButton(body, kBody, 0, -1);
  body->AddEventMask(body->GetEventMask(), 1);
  return kResultSuccess;
}

ResultCode CTN3BubbleAnnotationPane::Setup(int32_t, int32_t, int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultSuccess;
  if (auto* tail = dynamic_cast<CMaskWidget*>(contentWidget->FindById(kTail))) {
    (void)tail->SetImageIndex(geometry_.variant, 1, 0);
    (void)tail->SetPosition(geometry_.tail.x, geometry_.tail.y, 0);
  }
  // The tip over the painting's spot, as the canvas's view shows it now.
  CCanvas* canvas = nullptr;
  // The address of the local pointer travels as two halves, so the answer must be written before
  // the send returns. With no answer canvas stays null and the window is not moved.
  const int64_t param = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(param), ParamHigh(param));
  if (canvas == nullptr || canvas->viewWidget == nullptr || window == nullptr) return kResultSuccess;
  // A copy, since the conversion works in place and note_.position has to stay in canvas
  // coordinates.
  Vec2 at = note_.position;
  canvas->CanvasToView(&at);
  // The window's corner is this spot less the tip's offset and the window margin: a spot at x 500
  // with the tip at 60 gives 440 less the margin. Clamping to the work area afterwards can shift
  // the tip off the spot.
  Point spot{static_cast<int32_t>(std::lround(at.x)), static_cast<int32_t>(std::lround(at.y))};
  canvas->viewWidget->ViewToScreen(&spot);
  (void)window->MoveTo(spot.x - geometry_.tip.x - kPaneWindowMargin, spot.y - geometry_.tip.y - kPaneWindowMargin, 0);
  (void)ClampToWorkArea();
  return kResultSuccess;
}

ResultCode CTN3BubbleAnnotationPane::GetPlacement(CTN5PanePositioner* positioner) {
  // Setup has placed it.
  if (positioner != nullptr) positioner->apply = 0;
  return kResultHandled;
}

ResultCode CTN3BubbleAnnotationPane::OnMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) {
  if (message == kShutdown) {
    DestroyWidgets();
    return kResultSuccess;
  }
  if (message == kDismissNotes && dismissed_ == 0) {
    const int64_t index = JoinParam(low, high);
    // An index of -1 closes whichever note receives it; any other closes only the note with that
    // number.
    if (index == -1 || index == note_.index) (void)Dismiss(0, 1, 0);
  }
  return kResultSuccess;
}

ResultCode CTN3BubbleAnnotationPane::OnKeyDown(CTN5Pane*, CWidget* widget, CWidget** handled_by, int32_t key) {
  // Keys close only a note that waits; 13 is Enter and 27 Escape.
  if (note_.wait == 0 || (key != 13 && key != 27)) return kResultSuccess;
  if (handled_by != nullptr) *handled_by = widget;
  (void)Dismiss(0, 1, 0);
  return kResultHandled;
}

ResultCode CTN3BubbleAnnotationPane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr || control->GetControlId() != kBody) return kResultSuccess;
  CTN3UIManager* ui = GetOwner();
  CScriptManager* script = ui != nullptr ? ui->GetFrontScriptManager() : nullptr;
  // Only a click writes the dismissal into the script, and only for a recorded note while
  // recording runs; note 3 adds DismissNoteBox(3) behind the wait prefix. It comes before Dismiss
  // because the pane is set to be deleted when closed.
  if (note_.recorded != 0 && script != nullptr && script->GetState() == kScriptRecording) {
    vCString line;
    script->WriteWaitPrefix(line);
    (void)script->WriteEventLine(line + vCString(u"\tDismissNoteBox(") + vCString(static_cast<int>(note_.index)) +
                                 vCString(u")"));
  }
  (void)Dismiss(0, 1, 0);
  return kResultSuccess;
}

ResultCode CTN3BubbleAnnotationPane::OnDismissed(int64_t) {
  if (dismissed_ != 0) return kResultSuccess;
  // Set before EndInputWait, so a repeated or nested call returns early and cannot end a wait
  // twice.
  dismissed_ = 1;
  if (note_.wait == 0) return kResultSuccess;
  CTN3UIManager* ui = GetOwner();
  if (CScriptManager* script = ui != nullptr ? ui->GetFrontScriptManager() : nullptr) script->EndInputWait(1);
  return kResultSuccess;
}
