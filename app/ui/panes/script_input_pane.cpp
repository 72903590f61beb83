#include "app/ui/panes/script_input_pane.h"

#include "app/document/script_manager.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/script_input_services.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/widget.h"

namespace {

constexpr int32_t kScriptInputNameId = 140307;

CScriptInputServices* g_input_services = nullptr;

}  // namespace

void SetScriptInputServices(CScriptInputServices* services) { g_input_services = services; }
CScriptInputServices* GetScriptInputServices() { return g_input_services; }

CTN3ScriptInputPane::CTN3ScriptInputPane() {
  paneId = kScriptInputPaneId;
  modal = 1;
  hasButtonBar = 1;
  titleStringId = -1;
  // The script goes on as the pane closes, not a fade later.
  animate = 0;
}

CTN3ScriptInputPane::~CTN3ScriptInputPane() = default;

ResultCode CTN3ScriptInputPane::Build(int32_t, int32_t) {
  CWidget* widget = rootWidget != nullptr ? rootWidget->FindById(kScriptInputFieldId) : nullptr;
  if (widget == nullptr) return kResultResourceNotFound;
  auto* field = new CTN3TextEdit();
  if (field == nullptr) return kResultCreateFailed;
  if (field->Attach(widget, this, 0, 0, kScriptInputFieldId) != kResultSuccess || controls.Add(field) != kResultSuccess) {
    field->destroy(1);
    return kResultCreateFailed;
  }
  field_ = field;
  if (CTxEdWidget* entry = field_->GetEntry()) {
    entry->SetKeyDownHandler(&CTN3ScriptInputPane::OnEntryKey, this);
    // The pane's frame and content pass the keys down to it.
    entry->AddEventMask(entry->GetEventMask(), 1);
  }
  return kResultSuccess;
}

ResultCode CTN3ScriptInputPane::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  if (IsShown()) return kResultHandled;
  if (rootWidget == nullptr || dynamic_cast<CTxWidget*>(rootWidget->FindById(kScriptInputLabelId)) == nullptr)
    return kResultResourceNotFound;
  const auto* setup = SetupRecord<const CTN3ScriptInputPaneData>(setup_value, setup_record);
  if (setup == nullptr) return kResultBadParameter;
  prompt_ = setup->text;
  items_.SetCount(0);
  // Without the language's answers the prompt stands alone.
  if (GetScriptInputServices() != nullptr) {
    for (int32_t i = 0; i < setup->items.count; ++i)
      if (items_.Add(setup->items.data[i]) != kResultSuccess) return kResultOutOfMemory;
  }
  UpdateControls();
  ShowItem(0);
  return kResultSuccess;
}

void CTN3ScriptInputPane::ShowItem(int32_t index) {
  shown_ = index;
  CScriptInputServices* services = GetScriptInputServices();
  const bool item = services != nullptr && index < items_.count;
  if (auto* label = dynamic_cast<CTxWidget*>(rootWidget->FindById(kScriptInputLabelId))) {
    // The marks that name the variables are the script's, not the painter's.
    vCString shown = prompt_;
    shown.Replace(vCString(u"$$"), vCString());
    label->SetText(shown, 1, 0);
  }
  if (auto* name = dynamic_cast<CTxWidget*>(rootWidget->FindById(kScriptInputNameId)))
    name->SetText(item ? services->GetItemName(items_.data[index]) : vCString(), 1, 0);
  CTxEdWidget* entry = field_ != nullptr ? field_->GetEntry() : nullptr;
  if (entry == nullptr) return;
  (void)entry->SetText(item ? services->GetItemText(items_.data[index]) : vCString(), 1, 0);
  entry->SelectAll(1);
}

ResultCode CTN3ScriptInputPane::OnShown() {
  if (CTxEdWidget* entry = field_ != nullptr ? field_->GetEntry() : nullptr) {
    entry->SetFocus(1);
    entry->SelectAll(1);
  }
  return kResultSuccess;
}

int32_t CTN3ScriptInputPane::OnEntryKey(void* context, CWidget* widget, CWidget** out, int32_t key) {
  auto* pane = static_cast<CTN3ScriptInputPane*>(context);
  if (key != 13 && key != 27) return widget->OnKeyDown(out, key);
  // Taken here, answered 0: a palette reports any other answer as a failure.
  if (out != nullptr) *out = widget;
  (void)pane->EndWithResult(key == 13 ? kPaneResultOK : kPaneResultCancel);
  return 0;
}

ResultCode CTN3ScriptInputPane::OnEndRequest(int64_t result) {
  CScriptInputServices* services = GetScriptInputServices();
  if (result != kPaneResultOK || services == nullptr || shown_ >= items_.count || field_ == nullptr)
    return kResultSuccess;
  // The variables live as long as the script waits for the pane.
  CTN3UIManager* ui = GetOwner();
  CScriptManager* script = ui != nullptr ? ui->GetFrontScriptManager() : nullptr;
  if (script == nullptr || script->GetState() != kScriptWaitingForPane) return kResultSuccess;
  vCString text;
  field_->GetText(text);
  if (services->SetItemText(items_.data[shown_], text) != kResultSuccess) {
    // Not a value of the variable's kind: asked again.
    if (CTxEdWidget* entry = field_->GetEntry()) entry->SelectAll(1);
    return kResultHandled;
  }
  if (shown_ + 1 >= items_.count) return kResultSuccess;
  ShowItem(shown_ + 1);
  return kResultHandled;
}

ResultCode CTN3ScriptInputPane::OnClosed() {
  items_.SetCount(0);
  CTN3UIManager* ui = GetOwner();
  if (CScriptManager* script = ui != nullptr ? ui->GetFrontScriptManager() : nullptr) script->EndInputWait(1);
  return kResultSuccess;
}
