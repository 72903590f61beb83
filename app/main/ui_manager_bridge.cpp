/*
 * Passes the application's calls on to the UI manager, which callers hold only as a plain
 * vCCmdTarget pointer. CreateUIManager makes the manager and hands out that pointer; the methods
 * that need it cast it back, then forward to the manager itself or to one of its parts, such as
 * the persistency, menu, cursor or drop manager. A pointer that is null or of another type does
 * not crash a call: it ends early with a fallback result. The code keeps no state of its own
 * beyond the application-wide manager pointer, which creation sets and destruction clears.
 */
#include "app/main/ui_manager_bridge.h"

#include "app/core/kdw_app.h"
#include "app/ui/cursor_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/pods/pod_manager.h"
#include "app/ui/toolbox/workbench.h"
#include "app/ui/ui_base_object.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/string_table.h"
#include "framework/ui/widget.h"

namespace {

// The cast gives null both for a null pointer and for an object of another class, so one null test
// in the caller covers the two cases.
CTN3UIManager* AsUIManager(vCCmdTarget* ui) { return dynamic_cast<CTN3UIManager*>(ui); }

}  // namespace

vCCmdTarget* CTintoraUIManagerBridge::CreateUIManager() {
  auto* manager = new CTN3UIManager();
  if (manager == nullptr) return nullptr;
  // Registered before the caller can run Initialise, so code that asks GetAppUIManager during
  // start-up already finds this manager.
  SetAppUIManager(manager);
  return manager;
}

void CTintoraUIManagerBridge::DestroyUIManager(vCCmdTarget* ui) {
  CTN3UIManager* manager = AsUIManager(ui);
  if (manager == nullptr) return;
  // The application-wide pointer is cleared before the object is destroyed, so that it does not
  // dangle, and only if it names this manager: another one registered since stays in place.
  if (GetAppUIManager() == manager) SetAppUIManager(nullptr);
  manager->destroy(1);
}

void CTintoraUIManagerBridge::SetDelegate(vCCmdTarget* ui, vCCmdTarget* backdrop) {
  if (CTN3UIManager* manager = AsUIManager(ui)) manager->SetDelegate(backdrop);
}

ResultCode CTintoraUIManagerBridge::Initialise(vCCmdTarget* ui) {
  CTN3UIManager* manager = AsUIManager(ui);
  return manager != nullptr ? manager->Initialise() : kResultBadParameter;
}

ResultCode CTintoraUIManagerBridge::CreateStartupPanes(vCCmdTarget* ui) {
  CTN3UIManager* manager = AsUIManager(ui);
  return manager != nullptr ? manager->CreateStartupPanes() : kResultBadParameter;
}

ResultCode CTintoraUIManagerBridge::Shutdown(vCCmdTarget* ui) {
  CTN3UIManager* manager = AsUIManager(ui);
  // Nothing to shut down counts as success, whereas Initialise and CreateStartupPanes report a
  // missing manager as kResultBadParameter.
  return manager != nullptr ? manager->Shutdown() : kResultSuccess;
}

ResultCode CTintoraUIManagerBridge::ReadRecord(vCCmdTarget* ui, uint32_t record_id, void* destination, int32_t size) {
  CTN3UIManager* manager = AsUIManager(ui);
  // On this early return the destination is left untouched, so a caller must check the result
  // before using it.
  if (manager == nullptr || manager->GetPersistencyManager() == nullptr) return kResultBadParameter;
  return manager->GetPersistencyManager()->ReadRecord(record_id, destination, size);
}

ResultCode CTintoraUIManagerBridge::ReadTextRecord(vCCmdTarget* ui, uint32_t record_id, vCString& out) {
  CTN3UIManager* manager = AsUIManager(ui);
  if (manager == nullptr || manager->GetPersistencyManager() == nullptr) return kResultBadParameter;
  return manager->GetPersistencyManager()->ReadTextRecord(record_id, out);
}

// A success here does not prove that a file was written: a missing manager, a zero user_flag and a
// file reference without a path all answer kResultSuccess. Failures come from finding the file or
// from the write itself.
ResultCode CTintoraUIManagerBridge::WriteSettings(vCCmdTarget* ui, int32_t user_flag) {
  CTN3UIManager* manager = AsUIManager(ui);
  // The application's snapshots name files of their own, which this road
  // does not carry: only the settings file is written here.
  if (manager == nullptr || user_flag == 0) return kResultSuccess;
  vCFRef file;
  const ResultCode found = GetSettingsFileRef(&file, 1, 0);
  if (found != kResultSuccess) return found;
  // Without a per-user folder there is nowhere to keep them.
  if (!file.HasPath()) return kResultSuccess;
  return manager->WriteSettings(&file, 1);
}

ResultCode CTintoraUIManagerBridge::ShowSavePrompt(vCCmdTarget* ui, vCCmdTarget* sender) {
  CTN3UIManager* manager = AsUIManager(ui);
  if (manager == nullptr) return kResultBadParameter;
  // The command's own failure goes back unchanged; the pane is looked up only after the command
  // reports success.
  const ResultCode shown = manager->RunToolCommand(0xB2DFA1C5u, 0, 0, sender);
  if (!IsSuccess(shown)) return shown;
  // Opening a pane answers 0 also when the pane could not be made: without a
  // save prompt the window would stay open with nothing to decide it.
  return manager->GetPane(kSavePromptPaneId) != nullptr ? kResultSuccess : kResultCreateFailed;
}

ResultCode CTintoraUIManagerBridge::RunCommand(vCCmdTarget* ui, uint32_t command_id, int64_t param,
                                               vCCmdTarget* sender) {
  CTN3UIManager* manager = AsUIManager(ui);
  if (manager == nullptr) return kResultBadParameter;
  // The command takes its parameter as two parts, so the 64-bit value is split here; AskYesNo
  // sends a pointer the same way.
  return manager->ExecuteCommand(command_id, ParamLow(param), ParamHigh(param), sender, 0);
}

ResultCode CTintoraUIManagerBridge::AskYesNo(vCCmdTarget* ui, int32_t title_string_id, const vCString& text,
                                             int32_t first_button_label) {
  CTN3UIManager* manager = AsUIManager(ui);
  if (manager == nullptr) return kResultBadParameter;
  // The setup lives on this stack frame and only its address travels with the command, so whatever
  // handles the command must read or copy it before ExecuteCommand returns. The result tells how
  // the command went, not which button was chosen.
  CTN3YesNoDialogSetup setup;
  setup.title_string_id = title_string_id;
  setup.message_text = text;
  setup.first_button_label = first_button_label;
  const int64_t address = ParamFromPointer(&setup);
  // The UI manager opens it, so that the answer comes back to it.
  return manager->ExecuteCommand(kdw::kCommandShowYesNoDialog, ParamLow(address), ParamHigh(address), manager, 0);
}

// Dropped files and the command line's documents take the drop manager's road.
ResultCode CTintoraUIManagerBridge::HandleDroppedFiles(vCCmdTarget* ui, vCArray<vCString>& paths, int32_t startup) {
  CTN3UIManager* manager = AsUIManager(ui);
  if (manager == nullptr || manager->GetDropManager() == nullptr) return kResultSuccess;
  return manager->GetDropManager()->HandleDrop(&paths, startup);
}

void CTintoraUIManagerBridge::HandleMenuCommand(vCCmdTarget* ui, int64_t wparam, int64_t lparam) {
  CTN3UIManager* manager = AsUIManager(ui);
  if (manager == nullptr || manager->GetMenuManager() == nullptr) return;
  plat::Message message;
  message.message = plat::kMenuCommandMessage;
  // The cast keeps the bits: a wparam of -1 arrives as 0xFFFFFFFFFFFFFFFF.
  message.wparam = static_cast<uint64_t>(wparam);
  message.lparam = lparam;
  (void)manager->GetMenuManager()->OnMenuCommand(message);
}

vCString CTintoraUIManagerBridge::LoadUIString(vCCmdTarget* ui, uint32_t id) {
  // This marker text is what the caller gets when there is no manager or no string table, so a
  // failed lookup of that kind shows on screen instead of leaving a blank.
  vCString text(u"%%String Table Error");
  CTN3UIManager* manager = AsUIManager(ui);
  if (manager != nullptr && manager->GetStringTable() != nullptr) manager->GetStringTable()->GetString(text, id, 0);
  return text;
}

void CTintoraUIManagerBridge::ApplyCursor(vCCmdTarget* ui) {
  CTN3UIManager* manager = AsUIManager(ui);
  if (manager != nullptr && manager->GetCursorManager() != nullptr) manager->GetCursorManager()->ApplySystemCursorChoice();
}

void CTintoraUIManagerBridge::UpdateCursor(vCCmdTarget* ui, vCCmdTarget* widget) {
  CTN3UIManager* manager = AsUIManager(ui);
  if (manager == nullptr || manager->GetCursorManager() == nullptr) return;
  // A null widget, or a target that is not a CWidget, is passed on as null and does not stop the
  // update.
  manager->GetCursorManager()->UpdateCursor(dynamic_cast<CWidget*>(widget), nullptr, 1);
}

uint32_t CTintoraUIManagerBridge::GetLastUpdateCheck(vCCmdTarget* ui) {
  CTN3UIManager* manager = AsUIManager(ui);
  return manager != nullptr ? manager->GetLastUpdateCheck() : 0;
}

void CTintoraUIManagerBridge::SetLastUpdateCheck(vCCmdTarget* ui, uint32_t seconds) {
  if (CTN3UIManager* manager = AsUIManager(ui)) manager->SetLastUpdateCheck(seconds);
}

void CTintoraUIManagerBridge::SetRestoreSize(vCCmdTarget* ui, int32_t width, int32_t height) {
  if (CTN3UIManager* manager = AsUIManager(ui)) manager->SetRestoreSize(width, height);
}

uint32_t CTintoraUIManagerBridge::GetLayoutMode(vCCmdTarget* ui) {
  CTN3UIManager* manager = AsUIManager(ui);
  // A 0 can also mean that there is no manager; the same holds for GetCurrentToolId and
  // GetLastUpdateCheck.
  return manager != nullptr ? manager->GetLayoutMode() : 0;
}

uint32_t CTintoraUIManagerBridge::GetCurrentToolId(vCCmdTarget* ui) {
  CTN3UIManager* manager = AsUIManager(ui);
  return manager != nullptr ? manager->GetCurrentToolId() : 0;
}

// No panel is docked while the panes do not exist.
void CTintoraUIManagerBridge::CountDockedPanels(vCCmdTarget*, int32_t* left, int32_t* right) {
  // Either pointer may be null here, unlike in GetRestoreSize, which writes through both without a
  // test.
  if (left != nullptr) *left = 0;
  if (right != nullptr) *right = 0;
}

void CTintoraUIManagerBridge::GetRestoreSize(vCCmdTarget* ui, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  if (CTN3UIManager* manager = AsUIManager(ui)) manager->GetRestoreSize(width, height);
}

int32_t CTintoraUIManagerBridge::PassKeyToTopPane(vCCmdTarget* ui, int32_t key) {
  CTN3UIManager* manager = AsUIManager(ui);
  if (manager == nullptr) return 0;
  const vCArray<CTN5Pane*>& panes = manager->GetPaneList();
  // Runs from the end of the list to its start; an empty list starts at -1 and falls through to 0.
  // With three panes and the last one hidden, pane 1 gets the key if it is shown and has a root
  // widget, and pane 0 is not asked.
  for (int32_t i = panes.count - 1; i >= 0; --i) {
    CTN5Pane* pane = panes.data[i];
    if (pane == nullptr || !pane->IsShown() || pane->GetRootWidget() == nullptr) continue;
    CWidget* out = nullptr;
    // The first pane that qualifies settles the matter, even when it does not take the key. The
    // key counts as taken if the dispatch returns non-zero or leaves a widget in out.
    return pane->GetRootWidget()->DispatchKeyDown(&out, key) != 0 || out != nullptr ? 1 : 0;
  }
  return 0;
}

// Only the old size travels with the message, so receivers have to get the new one elsewhere. Each
// part is optional and is skipped when null, and what it answers is ignored.
void CTintoraUIManagerBridge::NotifyBackdropResized(vCCmdTarget* ui, int32_t old_width, int32_t old_height) {
  CTN3UIManager* manager = AsUIManager(ui);
  if (manager == nullptr) return;
  constexpr uint32_t kBackdropResized = 0xFF00105Fu;
  if (CTN3FrisketManager* stencils = manager->GetFrisketManager())
    (void)stencils->HandleMessage(kBackdropResized, nullptr, old_width, old_height, 1);
  // The docked pickers keep to their corners of the new size.
  if (CTN3PodManager* pods = manager->GetPodManager())
    (void)pods->HandleMessage(kBackdropResized, nullptr, old_width, old_height, 1);
  // The workbench's bars follow the window's width.
  if (CTN4Workbench* workbench = manager->GetWorkbench())
    (void)workbench->HandleMessage(kBackdropResized, nullptr, old_width, old_height, 1);
  // The reference images keep their places over the painting.
  if (CTN3ReferenceManager* references = manager->GetReferenceManager())
    (void)references->HandleMessage(kBackdropResized, nullptr, old_width, old_height, 1);
}

void CTintoraUIManagerBridge::ShowPopupMenu(vCCmdTarget* ui, CTextList* list, vCArray<int32_t>* checked,
                                            vCArray<int32_t>* disabled, vCCmdTarget* target) {
  CTN3UIManager* manager = AsUIManager(ui);
  // A menu needs its list; the checked and disabled arrays are handed on as they come, null
  // included.
  if (manager == nullptr || manager->GetMenuManager() == nullptr || list == nullptr) return;
  CTN3MenuInfo info;
  info.menu_list = list;
  info.checked_ids = checked;
  info.disabled_ids = disabled;
  (void)manager->GetMenuManager()->ShowPopupMenu(&info, target);
}

void CTintoraUIManagerBridge::FlushClosedPanes(vCCmdTarget* ui) {
  if (CTN3UIManager* manager = AsUIManager(ui)) (void)manager->FlushClosedPanes();
}
