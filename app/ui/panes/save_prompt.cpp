#include "app/ui/panes/save_prompt.h"

#include "app/core/kdw_app.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/string_table.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"

namespace {

constexpr uint32_t kTitleText = 0xB2D05FB3u;
constexpr uint32_t kQuestionText = 0xB2D0617Du;
constexpr uint32_t kPaintingExtensionText = 210;
// The question leaves room under it for the painting's name.
constexpr int32_t kSpaceUnderQuestion = 49;

struct AnswerButton {
  int32_t id;
  int64_t label;
};
constexpr AnswerButton kAnswerButtons[] = {
    {CTN5SavePrompt::kSaveButtonId, 1010},
    {CTN5SavePrompt::kDontSaveButtonId, 1011},
    {CTN5SavePrompt::kCancelButtonId, 0xB2D05E0E},
};

// A string-table text, empty for a missing one.
vCString TableText(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return IsMissingString(text) ? vCString() : text;
}

int64_t SerialOf(const CDocument* document) { return static_cast<int64_t>(document->serial); }

bool IsChanged(const CDocument* document) { return document != nullptr && document->projectInfo.modified != 0; }

}  // namespace

CTN5SavePrompt::CTN5SavePrompt() {
  paneId = kSavePromptPaneId;
  titleStringId = static_cast<int32_t>(kTitleText);
  hasButtonBar = 1;
  // Its own three buttons in place of OK and cancel.
  buttonBarButtons = 0;
  hasCloseButton = 0;
  placeFreshly = 1;
  // The outcome goes as the prompt closes, not a fade later.
  animate = 0;
  modal = 1;
  deleteWhenClosed = 1;
}

CTN5SavePrompt::~CTN5SavePrompt() { pendingDocuments.Free(); }

CDocument* CTN5SavePrompt::FrontDocument() {
  CDocument* front = nullptr;
  const int64_t answer = ParamFromPointer(&front);
  (void)SendToBackbone(kMessageFrontDocument, this, ParamLow(answer), ParamHigh(answer));
  return front;
}

void CTN5SavePrompt::BringToFront(int64_t serial) {
  (void)SendToBackboneFlagged(kMessageActivateBySerial, this, ParamLow(serial), ParamHigh(serial));
}

void CTN5SavePrompt::UseSystemCursor() {
  // The program's own cursors stay hidden under a modal pane: the system's
  // arrow answers it.
  CAppBase* app = GetApp();
  if (app == nullptr) return;
  (void)app->ShowSystemCursor();
  app->UpdateCursor();
}

// ---- building and showing ----

ResultCode CTN5SavePrompt::Build(int32_t, int32_t) {
  // The root's key handling is the base's, which Create installed.
  for (const AnswerButton& button : kAnswerButtons) (void)AddSection(1, button.id, button.label, 0, -1);
  if (contentWidget == nullptr) return kResultSuccess;
  if (auto* message = dynamic_cast<CTxWidget*>(contentWidget->FindById(kMessageTextId))) {
    (void)textWidgets.Add(message);
    // The question wraps in a language where it is long: the prompt grows
    // to hold it.
    const vCString question = TableText(kQuestionText);
    (void)message->SetHeight(message->GetTextRenderer().MeasureHeight(question, message->GetWidth()), 0);
    (void)message->SetText(question, 1, 1);
    (void)contentWidget->SetHeight(message->GetPosition().y + message->GetHeight() + kSpaceUnderQuestion, 0);
  }
  if (CWidget* name = contentWidget->FindById(kNameTextId)) (void)textWidgets.Add(name);
  return kResultSuccess;
}

ResultCode CTN5SavePrompt::Setup(int32_t, int32_t, int32_t setup_value, int32_t) {
  requestKind = setup_value;
  pendingDocuments.Free();
  currentDocumentId = 0;
  if (requestKind != 0) {
    CDocument* front = FrontDocument();
    if (IsChanged(front)) {
      const ResultCode added = pendingDocuments.Add(SerialOf(front));
      if (added != kResultSuccess) return added;
    }
  } else {
    int32_t count = 0;
    const int64_t answer = ParamFromPointer(&count);
    (void)SendToBackbone(kMessageDocumentCount, this, ParamLow(answer), ParamHigh(answer));
    for (int32_t i = 0; i < count; ++i) {
      DocumentRequest request;
      request.key = i;
      const int64_t param = ParamFromPointer(&request);
      (void)SendToBackbone(kMessageDocumentAtIndex, this, ParamLow(param), ParamHigh(param));
      if (!IsChanged(request.document)) continue;
      const ResultCode added = pendingDocuments.Add(SerialOf(request.document));
      if (added != kResultSuccess) return added;
    }
  }
  if (pendingDocuments.count == 0) {
    // Nothing unsaved to ask about, so nothing can be lost: the prompt does
    // not show, and answers as after "Don't Save" so that whatever asked for
    // it (quitting, closing) goes on. It is released first: what goes on may
    // ask for a prompt again.
    result = kPaneResultCancel;
    (void)Release();
    (void)OnClosed();
    return kResultHandled;
  }
  (void)ShowCurrentDocument(0);
  UseSystemCursor();
  return kResultSuccess;
}

ResultCode CTN5SavePrompt::OnShown() {
  UseSystemCursor();
  // Asked while the program is behind other windows (the desktop closing
  // it), the prompt must not wait unseen.
  if (CWindowBase* main = GetMainWindow()) (void)main->Flash();
  return kResultSuccess;
}

ResultCode CTN5SavePrompt::ShowCurrentDocument(int32_t refresh) {
  currentDocumentId = 0;
  CDocument* front = FrontDocument();
  if (IsChanged(front)) {
    currentDocumentId = SerialOf(front);
  } else if (pendingDocuments.count > 0) {
    currentDocumentId = pendingDocuments.data[0];
    BringToFront(currentDocumentId);
  }
  front = FrontDocument();
  if (front == nullptr) return kResultBadParameter;
  auto* name = contentWidget != nullptr ? dynamic_cast<CTxWidget*>(contentWidget->FindById(kNameTextId)) : nullptr;
  if (name != nullptr) {
    vCString text = front->projectInfo.name;
    text.Append(TableText(kPaintingExtensionText));
    (void)name->SetText(text, 1, 1);
  }
  if (refresh != 0 && contentWidget != nullptr) (void)contentWidget->Refresh();
  return kResultSuccess;
}

// ---- answers ----

ResultCode CTN5SavePrompt::ChooseAnswer(int32_t control_id) {
  if (control_id == kCancelButtonId) {
    (void)Dismiss(1, 1, kResultCancelled);
    return kResultSuccess;
  }
  if (control_id != kSaveButtonId && control_id != kDontSaveButtonId) return kResultSuccess;
  const bool save = control_id == kSaveButtonId;
  CDocument* document = FrontDocument();
  if (document == nullptr || SerialOf(document) != currentDocumentId) {
    BringToFront(currentDocumentId);
    document = FrontDocument();
  }
  if (save) {
    CTN3UIManager* manager = GetOwner();
    if (manager == nullptr) return kResultSuccess;
    // Cancelled in the file dialog: nothing was saved, the user may answer
    // again.
    const ResultCode saved = manager->SaveDocument(0, nullptr);
    if (saved == kResultHandled) return kResultSuccess;
    // A save that failed has told the user why: closing the painting now
    // would lose it, whatever its changed mark says.
    document = FrontDocument();
    if (saved != kResultSuccess || IsChanged(document)) return kResultSuccess;
  }
  // Unmarked first, so that closing it does not ask again.
  if (document != nullptr) document->projectInfo.modified = 0;
  (void)SendToBackboneFlagged(kMessageCloseFrontDocument, this, 0, 0);
  for (int32_t i = pendingDocuments.count - 1; i >= 0; --i) {
    if (pendingDocuments.data[i] == currentDocumentId) pendingDocuments.RemoveAt(i);
  }
  if (pendingDocuments.count == 0) {
    (void)Dismiss(0, 1, save ? kPaneResultOK : kPaneResultCancel);
    return 3;
  }
  (void)ShowCurrentDocument(1);
  return kResultSuccess;
}

ResultCode CTN5SavePrompt::OnKeyDown(CTN5Pane*, CWidget* widget, CWidget** handled_by, int32_t key) {
  if (handled_by != nullptr) *handled_by = widget;
  switch (key) {
    case 13:
    case 'Y':
    case 'y':
      (void)ChooseAnswer(kSaveButtonId);
      return 3;
    case 'N':
    case 'n':
      (void)ChooseAnswer(kDontSaveButtonId);
      return 3;
    case 27:
      (void)Dismiss(1, 1, kResultCancelled);
      return 3;
    default:
      return kResultSuccess;
  }
}

ResultCode CTN5SavePrompt::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  (void)ChooseAnswer(control->GetControlId());
  return 3;
}

// ---- the outcome ----

ResultCode CTN5SavePrompt::OnDismissed(int64_t dismissed_with) {
  result = dismissed_with;
  return kResultSuccess;
}

ResultCode CTN5SavePrompt::OnClosed() {
  uint32_t message = 0;
  if (result == kPaneResultOK) {
    message = ui_msg::kSavePromptSaved;
  } else if (result == kPaneResultCancel) {
    message = ui_msg::kSavePromptNotSaved;
  } else if (result == kResultCancelled) {
    message = ui_msg::kSavePromptCancelled;
  }
  if (message == 0) return kResultSuccess;
  const int64_t kind = requestKind;
  return SendToUIManagerFlagged(message, this, ParamLow(kind), ParamHigh(kind));
}
