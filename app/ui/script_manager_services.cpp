#include "app/ui/script_manager_services.h"

#include "app/ui/file_location_manager.h"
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
