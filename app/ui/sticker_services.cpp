#include "app/ui/sticker_services.h"

#include "app/core/user_folders.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/menu_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"

CTN3StickerServices::CTN3StickerServices(CTN3UIManager* ui) : ui_(ui) { SetStickerManagerServices(this); }

CTN3StickerServices::~CTN3StickerServices() {
  if (GetStickerManagerServices() == this) SetStickerManagerServices(nullptr);
}

ResultCode CTN3StickerServices::GetUserDataFolder(vCFolderRef* folder) { return ::GetUserDataFolder(folder); }

ResultCode CTN3StickerServices::ChooseStickerSheetFile(vCFRef* file) {
  CTN3FileLocationManager* locations = ui_->GetFileLocationManager();
  if (locations == nullptr) return kResultHandled;
  FileLocationRequest request;
  request.locationId = file_location::kStickers;
  request.mode = file_location::kOpen;
  request.path = file;
  return locations->ResolveFileLocation(request);
}

ResultCode CTN3StickerServices::ShowLibraryMenu(CTextList* list, vCCmdTarget* target) {
  CTN3MenuManager* menus = ui_->GetMenuManager();
  if (menus == nullptr || list == nullptr) return kResultSuccess;
  CTN3MenuInfo info;
  info.menu_list = list;
  info.menu_resource_id = kStickerLibraryMenuInfo;
  return menus->ShowPopupMenu(&info, target);
}

ResultCode CTN3StickerServices::ExecuteCommand(uint32_t command) {
  return ui_->ExecuteCommand(static_cast<CommandId>(command), 0, 0, nullptr, 0);
}

void CTN3StickerServices::ShowFloatingStickerSheet(const StickerSheetSummary& summary) {
  ui_->ShowFloatingStickerSheet(ParamFromPointer(&summary));
}
