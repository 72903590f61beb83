/*
 * Asks the user for one line of text in a modal pane and hands the answer to the pane's target.
 * Build binds a text edit to the field widget, Setup loads the question into the label, the entry
 * and the members, and OnShown places the prompt and gives the entry the focus. When the prompt
 * ends, OnEndRequest may hold it open, OnDismissed copies the result and the text into members,
 * and OnClosed sends what OnDismissed stored, so that order matters.
 */
#include "app/ui/panes/string_prompt.h"

#include "app/ui/controls/text_edit.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/ui_manager.h"
#include "framework/core/string_table.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget.h"

namespace {

constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr int32_t kAnyText = -1;
constexpr int32_t kWholeNumbers = 0;

// A string-table text, empty for a missing one.
vCString TableText(int32_t id) {
  vCString text;
  if (id == -1) return text;
  GetResourceString(text, static_cast<uint32_t>(id), 0);
  // A text that starts with a percent sign is turned into an empty one as well. The length is
  // tested first so that text[0] is not read from an empty string.
  return text.GetLength() > 0 && text[0] == u'%' ? vCString() : text;
}

}  // namespace

CStringPrompt::CStringPrompt() {
  paneId = kStringPromptPaneId;
  modal = 1;
  hasButtonBar = 1;
  titleStringId = -1;
  // The answer goes as the prompt closes, not a fade later.
  animate = 0;
}

CStringPrompt::~CStringPrompt() = default;

CTxEdWidget* CStringPrompt::GetEntry() const { return field_ != nullptr ? field_->GetEntry() : nullptr; }

ResultCode CStringPrompt::Build(int32_t, int32_t) {
  CWidget* widget = rootWidget != nullptr ? rootWidget->FindById(kStringPromptFieldId) : nullptr;
  if (widget == nullptr) return kResultResourceNotFound;
  auto* field = new CTN3TextEdit();
  if (field == nullptr) return kResultCreateFailed;
  // Until both steps succeed the control belongs to this method, which destroys it on failure.
  // field_ is set after them, so it does not point at a destroyed control.
  if (field->Attach(widget, this, 0, 0, kStringPromptFieldId) != kResultSuccess ||
      controls.Add(field) != kResultSuccess) {
    field->destroy(1);
    return kResultCreateFailed;
  }
  field_ = field;
  if (CTxEdWidget* entry = GetEntry()) {
    entry->SetKeyDownHandler(&CStringPrompt::OnEntryKey, this);
    // The pane's frame and content pass the keys down to it.
    entry->AddEventMask(entry->GetEventMask(), 1);
  }
  return kResultSuccess;
}

ResultCode CStringPrompt::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  if (IsShown()) return kResultHandled;
  auto* label = rootWidget != nullptr ? dynamic_cast<CTxWidget*>(rootWidget->FindById(kStringPromptLabelId)) : nullptr;
  if (label == nullptr) return kResultResourceNotFound;
  const auto* setup = SetupRecord<const CTN3StringPromptSetup>(setup_value, setup_record);
  if (setup == nullptr) return kResultBadParameter;

  FreeDialogDataArray(customData);
  for (int32_t i = 0; i < setup->custom_data.count; ++i) AddDialogData(customData, setup->custom_data.data[i]);
  check_ = setup->check;
  asked_at_ = setup->position;
  result_ = -1;
  result_text_ = vCString();
  UpdateControls();

  label->SetText(!setup->title_text.IsEmpty() ? setup->title_text : TableText(setup->title_string_id), 1, 0);
  CTxEdWidget* entry = GetEntry();
  if (entry == nullptr) return kResultCreateFailed;
  // An entry mode of -1 takes free text and sets both flags to 0. Mode 0 gives 1 and 0, whole
  // numbers; another value, such as 2, gives 1 and 1, real numbers.
  const bool numbers = setup->entry_mode != kAnyText;
  entry->SetNumeric(numbers ? 1 : 0, numbers && setup->entry_mode != kWholeNumbers ? 1 : 0);
  entry->max_length = setup->maximum_length > 0 ? setup->maximum_length : -1;
  (void)entry->SetText(setup->default_text, 1, 0);
  return kResultSuccess;
}

ResultCode CStringPrompt::OnShown() {
  // An x of -1 means no point was given, and the window is not moved here. Otherwise the root
  // widget's centre lands on the point: asked at x 500, with an inset of 10 and a width of 200,
  // the window goes to 390, and 390 + 10 + 100 is 500 again.
  if (window != nullptr && asked_at_.x != -1 && rootWidget != nullptr) {
    // The prompt stands over the point it was asked at, inside the screen.
    const Point inset = rootWidget->GetPosition();
    (void)window->MoveTo(asked_at_.x - inset.x - rootWidget->GetWidth() / 2,
                         asked_at_.y - inset.y - rootWidget->GetHeight() / 2, 0);
    ClampToWorkArea();
  }
  if (CTxEdWidget* entry = GetEntry()) {
    entry->SetFocus(1);
    entry->SelectAll(1);
  }
  return kResultSuccess;
}

int32_t CStringPrompt::OnEntryKey(void* context, CWidget* widget, CWidget** out, int32_t key) {
  auto* prompt = static_cast<CStringPrompt*>(context);
  if (key != 13 && key != 27) return widget->OnKeyDown(out, key);
  // Taken here, answered 0: a palette reports any other answer as a failure.
  if (out != nullptr) *out = widget;
  (void)prompt->EndWithResult(key == 13 ? kPaneResultOK : kPaneResultCancel);
  return 0;
}

ResultCode CStringPrompt::OnEndRequest(int64_t result) {
  if (result != kPaneResultOK || check_ == nullptr || field_ == nullptr) return kResultSuccess;
  vCString text;
  field_->GetText(text);
  int32_t message_id = -1;
  int32_t title_id = -1;
  // A non-zero answer from the check accepts the text. Both ids stay -1 unless the check sets
  // them, and a message id of -1 picks the standard message below.
  if (check_(this, text, &message_id, &title_id) != 0) return kResultSuccess;
  // Refused: the prompt stays, and the alert says why.
  CTN3YesNoDialogSetup alert;
  alert.title_string_id = title_id;
  alert.message_text = TableText(message_id != -1 ? message_id : static_cast<int32_t>(kRefusedText));
  alert.message_text.Replace(vCString(u"@"), vCString(u"\n"));
  alert.first_button_label = kAlertButton;
  alert.hide_second_button = 1;
  if (CTN3UIManager* ui = GetOwner()) {
    const int64_t address = ParamFromPointer(&alert);
    ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
  }
  return kResultHandled;
}

ResultCode CStringPrompt::OnDismissed(int64_t result) {
  result_ = result;
  if (field_ != nullptr) field_->GetText(result_text_);
  return kResultSuccess;
}

ResultCode CStringPrompt::OnClosed() {
  if (target == nullptr) return kResultSuccess;
  // The answer is a local that points at customData, so the target must copy what it wants to keep
  // before HandleMessage returns.
  StringPromptAnswer answer{result_text_, &customData};
  const int64_t address = ParamFromPointer(&answer);
  (void)target->HandleMessage(result_ == kPaneResultOK ? kConfirmed : kCancelled, this, ParamLow(address),
                              ParamHigh(address), 1);
  return kResultSuccess;
}
