/*
 * Asks how a script is to be recorded and then starts the recording. Build fits the dialog to its
 * text and adds the one toggle; ChosenFeatureFlags turns that toggle into flags; OnEndRequest acts
 * on the button pressed. On OK the record controls are brought up before the recording starts, and
 * the dialog is dismissed last. Any other result dismisses it and records nothing.
 */
#include "app/ui/panes/script_recorder.h"

#include <string>

#include "app/document/script_manager.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/panes/script_record_controls.h"
#include "app/ui/ui_manager.h"
#include "framework/core/error_report.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/widget.h"

namespace {

using namespace script_recorder;

constexpr int32_t kTallestText = 500;
constexpr int32_t kGapUnderText = 28;
constexpr uint32_t kPaneNotMade = 0xB2D05ED7u;
constexpr uint32_t kPaneNotShown = 0xB2D05ED8u;

}  // namespace

// Works on a copy, one character for one: "a@b" becomes "a", a line break, "b", and the length is
// unchanged.
vCString RecorderText(const vCString& text) {
  std::u16string out(text.c_str());
  for (char16_t& c : out) {
    if (c == u'@') c = u'\n';
  }
  return vCString(out.c_str());
}

CTN3ScriptRecorder::CTN3ScriptRecorder() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  hasButtonBar = 1;
  hasCloseButton = 0;
  modal = 1;
  deleteWhenClosed = 1;
  dockable = 0;
}

CTN3ScriptRecorder::~CTN3ScriptRecorder() = default;

// Lays the content out from the top, with y as the bottom of what has been placed so far. A
// missing text or option widget is passed over and adds no height.
ResultCode CTN3ScriptRecorder::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultCreateFailed;
  if (auto* ok = dynamic_cast<CTN3PushButton*>(FindControl(kPaneOkButtonId)))
    (void)ok->SetLabel(LoadAppString(kRecordLabel), 0);
  if (auto* cancel = dynamic_cast<CTN3PushButton*>(FindControl(kPaneCancelButtonId)))
    (void)cancel->SetLabel(LoadAppString(kCancelLabel), 0);
  int32_t y = 0;
  CTN3UIManager* ui = GetOwner();
  const int32_t dark = ui != nullptr ? ui->GetUILightingMode() : 0;
  if (auto* text = dynamic_cast<CTxWidget*>(contentWidget->FindById(kText))) {
    vCString shown;
    text->GetText(shown);
    (void)text->SetText(RecorderText(shown), 1, 0);
    text->SetColour(dark != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
    // The text is measured with its line breaks in, at the widget's own width. With the text at 10
    // and a measured height of 620, the height is held to 500 and the option row starts at 10 +
    // 500 + 28 = 538.
    int32_t height = text->GetTextRenderer().MeasureHeight(RecorderText(shown), text->GetWidth());
    if (height > kTallestText) height = kTallestText;
    (void)text->SetHeight(height, 0);
    y = text->GetPosition().y + height + kGapUnderText;
  }
  if (CWidget* option = contentWidget->FindById(kOnlyThisSize)) {
    auto* toggle = new CTN4ToggleControl();
    // The pane's control list takes the toggle only once it is attached. If either step fails the
    // toggle is destroyed here, and the row is left out of the content height.
    if (toggle != nullptr && toggle->Attach(option, this, 0, 0, option->GetResourceId()) == kResultSuccess &&
        controls.Add(toggle) == kResultSuccess) {
      (void)toggle->SetState(0, 0);
      // The label takes the row's width.
      if (CWidget* label = option->FindById(150301)) (void)label->SetWidth(option->GetWidth() - label->GetPosition().x, 0);
      (void)option->SetPosition(option->GetPosition().x, y, 0);
      y += option->GetHeight();
    } else if (toggle != nullptr) {
      toggle->destroy(1);
    }
  }
  (void)contentWidget->SetHeight(y, 0);
  return kResultSuccess;
}

// Without a toggle, as when Build could not attach one, the answer is the any-size flags.
uint32_t CTN3ScriptRecorder::ChosenFeatureFlags() const {
  auto* toggle = dynamic_cast<CTN4ToggleControl*>(FindControl(kOnlyThisSize));
  return toggle != nullptr && toggle->GetState() != 0 ? kThisSizeFlags : kAnySizeFlags;
}

ResultCode CTN3ScriptRecorder::OnEndRequest(int64_t result) {
  CTN3UIManager* ui = GetOwner();
  if (result != kPaneResultOK || ui == nullptr) return Dismiss(0, 1, 0) == kResultSuccess ? kResultHandled : kResultSuccess;
  // The choice is read while the toggle is still there, since the dialog is dismissed at the end
  // of this method.
  const uint32_t flags = ChosenFeatureFlags();
  CScriptManager* script = ui->GetFrontScriptManager();
  // The controls come up before StartRecording so that they are there for the state change it
  // makes. Failing to make or show them is reported, and the recording is started all the same.
  CTN5Pane* controls = ui->GetPane(record_controls::kPaneId, ui, 1, nullptr);
  if (controls == nullptr) {
    ui->ReportErrorText(kResultCreateFailed, kPaneNotMade);
  } else if (!controls->IsShown() && controls->Show(1, 1, 0, 0, ui) != kResultSuccess) {
    ui->ReportErrorText(kResultCreateFailed, kPaneNotShown);
  }
  if (script != nullptr) {
    const ResultCode started = script->StartRecording(flags);
    if (started != kResultSuccess) ReportErrorCode(started);
  }
  (void)Dismiss(0, 1, kPaneResultOK);
  return kResultHandled;
}
