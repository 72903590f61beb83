/*
 * Passes the requests of the resource collections on to the UI manager, held as a bare pointer
 * that must stay valid throughout, with the dialog going through its command dispatch.
 */
#include "app/ui/collection_services.h"

#include "app/ui/persistency_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"

namespace {

constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;  // "CID_ShowYesNoDialog"

}  // namespace

CTN3CollectionServices::CTN3CollectionServices(CTN3UIManager* ui) : ui_(ui) { SetResourceCollectionServices(this); }

CTN3CollectionServices::~CTN3CollectionServices() {
  // Another object may have registered since; its registration must survive the end of this one.
  if (GetResourceCollectionServices() == this) SetResourceCollectionServices(nullptr);
}

vCString CTN3CollectionServices::LoadStringById(uint32_t id) { return ui_->LoadStringById(id); }

ResultCode CTN3CollectionServices::ReadRecord(uint32_t record_id, vCMemFile* payload) {
  const CTN3PersistencyManager* store = ui_->GetPersistencyManager();
  // With no store the payload is left untouched.
  return store != nullptr ? store->ReadRecord(record_id, payload) : kResultHandled;
}

ResultCode CTN3CollectionServices::ShowMessageDialog(int32_t title_string_id, const vCString& message,
                                                     int32_t button_label, vCCmdTarget* target) {
  CTN3YesNoDialogSetup setup;
  setup.title_string_id = title_string_id;
  setup.message_text = message;
  setup.first_button_label = button_label;
  setup.hide_second_button = 1;
  setup.target = target;
  // The address travels as two 32-bit halves. The setup lives in this stack frame, so the pointer
  // is good only until ExecuteCommand returns.
  const int64_t address = ParamFromPointer(&setup);
  return ui_->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), target, 0);
}
