#include "app/ui/script_manager_services.h"

#include "app/ui/command_table.h"
#include "app/ui/file_location_manager.h"
#include "framework/core/folder_ref.h"
#include "framework/ui/app_base.h"
#include "framework/ui/window_base.h"
#include "framework/ui/backdrop.h"
#include "app/ui/ui_manager.h"

CTN3ScriptManagerServices::CTN3ScriptManagerServices() { SetScriptManagerServices(this); }

CTN3ScriptManagerServices::~CTN3ScriptManagerServices() {
  if (GetScriptManagerServices() == this) SetScriptManagerServices(nullptr);
}

ResultCode CTN3ScriptManagerServices::ChooseScriptFile(int32_t save, const vCString& proposedName, vCFRef* out) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  if (locations == nullptr || out == nullptr) return kResultBadParameter;
  FileLocationRequest request;
  request.locationId = file_location::kScripts;
  request.mode = save != 0 ? file_location::kSave : file_location::kOpen;
  request.path = out;
  request.proposedName = proposedName;
  return locations->ResolveFileLocation(request);
}

uint32_t CTN3ScriptManagerServices::FindCommandByName(const vCString& name) { return FindCommandIdByName(name); }

int32_t CTN3ScriptManagerServices::ToolOfCommand(uint32_t id) {
  const uint32_t tool = CommandToToolId(static_cast<CommandId>(id));
  return tool == kNoCommand ? -1 : static_cast<int32_t>(tool);
}

ResultCode CTN3ScriptManagerServices::RunRecordedCommand(uint32_t id, int32_t parameterised, int32_t low,
                                                         int32_t high) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr || id == kNoCommand) return kResultSuccess;
  if (parameterised == 0) return ui->RunMainCommand(static_cast<CommandId>(id), ui);
  return ui->RunToolCommand(static_cast<CommandId>(id), low, high, ui);
}

void CTN3ScriptManagerServices::RefreshMainWindow() {
  if (CWindowBase* window = GetMainWindow()) {
    if (CBackdrop* root = window->GetBackdrop()) (void)root->Refresh();
  }
}

ResultCode CTN3ScriptManagerServices::GetScriptsFolder(vCString* out) {
  if (out == nullptr) return kResultBadParameter;
  vCFolderRef folder{vCString()};
  const ResultCode found = GetContentFolder(file_location::kScripts, &folder, 0);
  if (found != kResultSuccess) return found;
  *out = folder.GetPath();
  return kResultSuccess;
}
