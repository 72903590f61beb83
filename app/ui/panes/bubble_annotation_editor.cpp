#include "app/ui/panes/bubble_annotation_editor.h"

#include <cmath>

#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "app/ui/script_annotations.h"
#include "app/ui/ui_manager.h"
#include "framework/text_widgets/multi_line_edit.h"
#include "framework/ui/widget.h"

namespace {

using namespace bubble_editor;

constexpr int32_t kTextMargin = 5;

vCString Whole(int32_t value) { return vCString(static_cast<int>(value)); }

}  // namespace

vCString MakeNoteBoxStatement(const vCString& text, int32_t width, int32_t height, float x, float y, int32_t side,
                              float place, int32_t index) {
  return vCString(u"\tNoteBox(") + QuoteScriptText(text) + vCString(u", ") + Whole(width) + vCString(u", ") +
         Whole(height) + vCString(u", ") + ExactFloatText(x) + vCString(u", ") + ExactFloatText(y) + vCString(u", ") +
         Whole(side) + vCString(u", ") + ExactFloatText(place) + vCString(u", ") + Whole(index) + vCString(u")");
}

CTN3BubbleAnnotationEditor::CTN3BubbleAnnotationEditor() {
  paneId = kPaneId;
  hasCloseButton = 0;
  animate = 0;
  modal = 1;
  panelStateId = 0;
  deleteWhenClosed = 1;
}

CTN3BubbleAnnotationEditor::~CTN3BubbleAnnotationEditor() = default;

ResultCode CTN3BubbleAnnotationEditor::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultCreateFailed;
  CWidget* area = contentWidget->FindById(kTextArea);
  CWidget* accept = contentWidget->FindById(kAccept);
  CWidget* cancel = contentWidget->FindById(kCancel);
  if (area == nullptr || accept == nullptr || cancel == nullptr) return kResultCreateFailed;
  auto* text = new CMLTxEdWidget();
  if (text == nullptr) return kResultCreateFailed;
  (void)text->SetPosition(kTextMargin, kTextMargin, 0);
  (void)text->SetSize(area->GetWidth() - 2 * kTextMargin, area->GetHeight() - 2 * kTextMargin, 0);
  text->SetVisible(1, 0);
  if (area->AddChild(text, 0) != kResultSuccess) {
    text->destroy(1);
    return kResultCreateFailed;
  }
  text->AddEventMask(kMaskKeys | kMaskLeft | kMaskMouseMove | kMaskHeartbeat, 1);
  text_ = text;
  if (AddPushButton(accept, -1, 0, -1) == nullptr || AddPushButton(cancel, -1, 0, -1) == nullptr)
    return kResultCreateFailed;
  return kResultSuccess;
}

ResultCode CTN3BubbleAnnotationEditor::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  wait_ = setup_value != 0 ? 1 : 0;
  state_at_request_ = setup_record;
  if (text_ != nullptr) {
    (void)text_->SetText(LoadAppString(kStartText).c_str(), 0);
    text_->SelectAllText(0);
    text_->SetFocus(1);
  }
  return kResultSuccess;
}

ResultCode CTN3BubbleAnnotationEditor::OnShown() {
  if (text_ != nullptr) text_->SetFocus(1);
  return kResultSuccess;
}

ResultCode CTN3BubbleAnnotationEditor::OnKeyDown(CTN5Pane*, CWidget* widget, CWidget** handled_by, int32_t key) {
  if (key != 13 && key != 27) return kResultSuccess;
  if (handled_by != nullptr) *handled_by = widget;
  (void)Dismiss(0, 1, key == 13 ? kRecordNote : 0);
  return kResultHandled;
}

ResultCode CTN3BubbleAnnotationEditor::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  if (control->GetControlId() == kAccept) (void)Dismiss(0, 1, kRecordNote);
  if (control->GetControlId() == kCancel) (void)Dismiss(0, 1, 0);
  return kResultSuccess;
}

Vec2 CTN3BubbleAnnotationEditor::TailOnCanvas() const {
  if (rootWidget == nullptr) return Vec2{};
  Point corner{static_cast<int32_t>(std::lround(rootWidget->GetWidth() * kTailPlace)), rootWidget->GetHeight()};
  rootWidget->LocalToScreen(&corner);
  Vec2 at;
  (void)ScreenPointOnCanvas(const_cast<CTN3BubbleAnnotationEditor*>(this), corner, &at);
  return at;
}

void CTN3BubbleAnnotationEditor::RecordNote(CScriptManager* script) {
  const vCString typed = text_ != nullptr ? text_->GetTextString() : vCString();
  if (typed.IsEmpty()) return;
  const int32_t width = text_ != nullptr ? text_->GetWidth() : 200;
  const int32_t height = text_ != nullptr ? text_->GetHeight() : 100;
  const Vec2 at = TailOnCanvas();
  int32_t index = -1;
  if (wait_ == 0) {
    index = script->noteCounter++;
    CTN3BubbleAnnotationData note(index, typed);
    note.recorded = 1;
    note.position = at;
    note.size = Vec2{static_cast<float>(width), static_cast<float>(height)};
    note.tailSide = kTailSide;
    note.tailPlace = kTailPlace;
    CTN3UIManager* ui = GetOwner();
    if (ui == nullptr || ui->ShowBubbleAnnotation(&note) != kResultSuccess) return;
  }
  vCString line;
  script->WriteWaitPrefix(line);
  (void)script->WriteEventLine(line + MakeNoteBoxStatement(typed, width, height, at.x, at.y, kTailSide, kTailPlace, index));
}

ResultCode CTN3BubbleAnnotationEditor::OnDismissed(int64_t result) {
  CTN3UIManager* ui = GetOwner();
  CScriptManager* script = ui != nullptr ? ui->GetFrontScriptManager() : nullptr;
  if (script == nullptr) return kResultSuccess;
  if (result == kRecordNote) RecordNote(script);
  // A recording the author had paused stays paused.
  if (state_at_request_ != kScriptRecordingPaused) script->SetPaused(0);
  return kResultSuccess;
}
