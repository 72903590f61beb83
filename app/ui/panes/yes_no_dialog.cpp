#include "app/ui/panes/yes_no_dialog.h"

#include "app/ui/controls/push_button.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget.h"

namespace {

constexpr int32_t kButtonIds[3] = {CTN3YesNoDialog::kFirstButtonId, CTN3YesNoDialog::kSecondButtonId,
                                   CTN3YesNoDialog::kThirdButtonId};
constexpr int64_t kAnswers[3] = {CTN3YesNoDialog::kAnswerFirst, CTN3YesNoDialog::kAnswerSecond,
                                 CTN3YesNoDialog::kAnswerThird};
// The message keeps this much of the content under it, as above it.
constexpr int32_t kSpaceUnderMessage = 14;

int32_t SlotOf(int32_t control_id) {
  for (int32_t i = 0; i < 3; ++i) {
    if (kButtonIds[i] == control_id) return i;
  }
  return -1;
}

}  // namespace

CTN3YesNoDialog::CTN3YesNoDialog() {
  paneId = kYesNoDialogPaneId;
  hasButtonBar = 1;
  // Its own buttons in place of OK and cancel.
  buttonBarButtons = 0;
  hasCloseButton = 0;
  placeFreshly = 1;
  // The answer goes as the dialog closes, not a fade later: what it answers
  // may ask the next question at once.
  animate = 0;
  modal = 1;
  deleteWhenClosed = 1;
}

CTN3YesNoDialog::~CTN3YesNoDialog() = default;

// ---- building and showing ----

ResultCode CTN3YesNoDialog::Build(int32_t, int32_t) {
  for (int32_t i = 0; i < 3; ++i) {
    CTN3Control* button = AddSection(1, kButtonIds[i], 0, 0, -1);
    sections_[i] = button != nullptr ? button->GetWidget() : nullptr;
    shown_[i] = sections_[i] != nullptr ? 1 : 0;
  }
  if (contentWidget != nullptr) {
    if (CWidget* message = contentWidget->FindById(kMessageTextId)) (void)textWidgets.Add(message);
  }
  return LayoutSections(1);
}

ResultCode CTN3YesNoDialog::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  if (IsShown()) return kResultHandled;
  const auto* setup = SetupRecord<const CTN3YesNoDialogSetup>(setup_value, setup_record);
  if (setup == nullptr) return kResultBadParameter;

  FreeDialogDataArray(customData);
  for (int32_t i = 0; i < setup->custom_data.count; ++i) (void)AddDialogData(customData, setup->custom_data.data[i]);
  answer = -1;
  answerTarget = setup->target;
  titleStringId = setup->title_string_id;
  (void)SetTitle(!setup->title_text.IsEmpty() ? setup->title_text
                                               : LoadAppString(static_cast<uint32_t>(setup->title_string_id)));

  auto* message = contentWidget != nullptr ? dynamic_cast<CTxWidget*>(contentWidget->FindById(kMessageTextId))
                                           : nullptr;
  if (message != nullptr) {
    // A long question, or one of several lines, makes the dialog taller
    // rather than running under the buttons.
    const int32_t height = message->GetTextRenderer().MeasureHeight(setup->message_text, message->GetWidth());
    (void)message->SetHeight(height, 0);
    (void)message->SetText(setup->message_text, 1, 0);
    (void)contentWidget->SetHeight(message->GetPosition().y + message->GetHeight() + kSpaceUnderMessage, 0);
  }

  const int32_t labels[3] = {setup->first_button_label, setup->second_button_label, setup->third_button_label};
  const int32_t shown[3] = {1, setup->hide_second_button == 0 ? 1 : 0, setup->third_button_label != -1 ? 1 : 0};
  // The bar lays out only the sections it lists: a hidden button leaves no
  // gap between the others.
  buttonSections.SetCount(0);
  for (int32_t i = 0; i < 3; ++i) {
    shown_[i] = sections_[i] != nullptr ? shown[i] : 0;
    if (sections_[i] == nullptr) continue;
    (void)sections_[i]->SetVisible(shown_[i], 0);
    if (shown_[i] != 0) (void)buttonSections.Add(sections_[i]);
    auto* button = dynamic_cast<CTN3PushButton*>(FindControl(kButtonIds[i]));
    if (button == nullptr) continue;
    const int32_t label = labels[i] != -1 ? labels[i] : kButtonIds[i];
    (void)button->SetLabel(LoadAppString(static_cast<uint32_t>(label)), 0);
  }
  FitFrame();
  return kResultSuccess;
}

void CTN3YesNoDialog::FitFrame() {
  // The window was made to the frame's size before there was a message.
  (void)LayoutFrame(1);
}

bool CTN3YesNoDialog::IsButtonShown(int32_t control_id) const {
  const int32_t slot = SlotOf(control_id);
  return slot >= 0 && shown_[slot] != 0;
}

int64_t CTN3YesNoDialog::EscapeAnswer() const {
  for (int32_t i = 2; i > 0; --i) {
    if (shown_[i] != 0) return kAnswers[i];
  }
  return kAnswerFirst;
}

// ---- answers ----

ResultCode CTN3YesNoDialog::ChooseAnswer(int32_t control_id) {
  if (!IsButtonShown(control_id)) return kResultSuccess;
  answer = kAnswers[SlotOf(control_id)];
  (void)Dismiss(0, 1, answer == kAnswerFirst ? kPaneResultOK : kPaneResultCancel);
  return 3;
}

ResultCode CTN3YesNoDialog::OnKeyDown(CTN5Pane*, CWidget* widget, CWidget** handled_by, int32_t key) {
  if (handled_by != nullptr) *handled_by = widget;
  if (key == 13) {
    (void)ChooseAnswer(kFirstButtonId);
  } else if (key == 27) {
    answer = EscapeAnswer();
    (void)Dismiss(0, 1, kPaneResultCancel);
  }
  // No key gets past a modal question to the painting.
  return 3;
}

ResultCode CTN3YesNoDialog::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  (void)ChooseAnswer(control->GetControlId());
  return 3;
}

// ---- the answer ----

ResultCode CTN3YesNoDialog::OnDismissed(int64_t result) {
  if (answer != -1) return kResultSuccess;
  if (result == kPaneResultOK) answer = kAnswerFirst;
  if (result == kPaneResultCancel) answer = EscapeAnswer();
  return kResultSuccess;
}

ResultCode CTN3YesNoDialog::OnClosed() {
  if (answer == -1) return kResultSuccess;
  vCCmdTarget* to = answerTarget != nullptr ? answerTarget : target;
  if (to == nullptr) return kResultSuccess;
  const int64_t given = answer;
  // Answered once: a second close of the same dialog says nothing.
  answer = -1;
  // Out of the open panes while the answer is handled, so that a question
  // the answer asks gets a dialog of its own instead of this one, which is
  // going; queued for deletion only afterwards, so that a flush during the
  // handling cannot delete it under the close that is still running.
  CTN3UIManager* manager = GetOwner();
  if (manager != nullptr) manager->ForgetPane(this);
  (void)to->HandleMessage(kAnswerMessage, this, ParamLow(given), ParamHigh(given), 1);
  if (manager != nullptr) (void)manager->DeferDelete(this);
  return kResultSuccess;
}
