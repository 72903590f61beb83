#include "app/ui/stencil_ui_services.h"

#include "app/ui/menu_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"

CTN3StencilUIServices::CTN3StencilUIServices(CTN3UIManager* ui) : ui_(ui) { SetStencilUIServices(this); }

CTN3StencilUIServices::~CTN3StencilUIServices() {
  if (GetStencilUIServices() == this) SetStencilUIServices(nullptr);
}

ResultCode CTN3StencilUIServices::ExecuteCommand(uint32_t command, int64_t parameter, vCCmdTarget* target) {
  return ui_->ExecuteCommand(static_cast<CommandId>(command), ParamLow(parameter), ParamHigh(parameter), target, 0);
}

CTextList* CTN3StencilUIServices::LoadTextList(int32_t id) { return ui_->LoadUITextList(id); }

ResultCode CTN3StencilUIServices::ShowPopupMenu(CTextList* list, int32_t menuId, vCArray<int32_t>* checked,
                                                vCArray<int32_t>* disabled, vCCmdTarget* target) {
  CTN3MenuManager* menus = ui_->GetMenuManager();
  if (menus == nullptr || list == nullptr) return kResultSuccess;
  CTN3MenuInfo info;
  info.menu_list = list;
  info.menu_resource_id = menuId;
  info.checked_ids = checked;
  info.disabled_ids = disabled;
  return menus->ShowPopupMenu(&info, target);
}
