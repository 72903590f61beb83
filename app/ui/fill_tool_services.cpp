#include "app/ui/fill_tool_services.h"

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/core/texture_fill.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"

CTN3FillToolServices::CTN3FillToolServices(CTextureFillManager* textures) : textures_(textures) {
  SetFillToolServices(this);
}

CTN3FillToolServices::~CTN3FillToolServices() {
  if (GetFillToolServices() == this) SetFillToolServices(nullptr);
  if (CTN3UIManager* ui = GetAppUIManager()) {
    if (CTN3MenuManager* menus = ui->GetMenuManager()) menus->ForgetTarget(&relay_);
  }
}

CTextureFillManager* CTN3FillToolServices::Textures() const {
  if (textures_ != nullptr) return textures_;
  CKDWApp* app = GetKDWApp();
  CKDWBackbone* backbone = app != nullptr ? app->GetBackbone() : nullptr;
  return backbone != nullptr ? &backbone->GetTextureFillManager() : nullptr;
}

// ---- the fill texture ----

CImage* CTN3FillToolServices::GetFillTexture() {
  CTextureFillManager* textures = Textures();
  CImage* image = textures != nullptr ? textures->GetTexture().image : nullptr;
  // A picture that did not decode leaves an image without pixels behind.
  return image != nullptr && image->HasPixels() != 0 ? image : nullptr;
}

CImageBase* CTN3FillToolServices::GetFillTextureLevel(double scale) {
  CTextureFillManager* textures = Textures();
  return textures != nullptr ? textures->GetPyramid().GetLevelForScale(scale) : nullptr;
}

ResultCode CTN3FillToolServices::LoadFillTexture(vCStream* file, const vCString& name) {
  TextureFillTexture record;
  ClearTextureChoice(&record);
  const ResultCode loaded = record.Load(file);
  if (loaded != kResultSuccess) return loaded;
  record.name = name;
  // The backbone's road, so that whoever follows the texture hears of it.
  TextureFillTexture* chosen = &record;
  const int64_t param = ParamFromPointer(&chosen);
  return relay_.SendToBackboneFlagged(kMessageTextureChoice, &relay_, ParamLow(param), ParamHigh(param));
}

ResultCode CTN3FillToolServices::WriteFillTextureChunk(vCStream* stream) {
  CTextureFillManager* textures = Textures();
  if (textures == nullptr || stream == nullptr) return kResultSuccess;
  const TextureFillTexture& texture = textures->GetTexture();
  if (texture.image == nullptr && texture.name.IsEmpty()) return kResultSuccess;
  return textures->WriteTexture(*stream);
}

ResultCode CTN3FillToolServices::ReadFillTexture(vCStream* stream, int64_t size) {
  CTextureFillManager* textures = Textures();
  if (stream == nullptr) return kResultBadParameter;
  // Without a manager the chunk is only passed over by the caller.
  return textures != nullptr ? textures->ReadTexture(*stream, size) : kResultSuccess;
}

// ---- the UI manager ----

ResultCode CTN3FillToolServices::ResolveFileLocation(uint32_t location, int32_t /*ask*/, vCFRef* out) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  if (locations == nullptr || out == nullptr) return kResultBadParameter;
  FileLocationRequest request;
  request.locationId = static_cast<FileLocationId>(location);
  request.mode = file_location::kOpen;
  request.path = out;
  return locations->ResolveFileLocation(request);
}

ResultCode CTN3FillToolServices::ShowPopupMenu(CTextList* items, int32_t menuId, vCCmdTarget* target) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr || items == nullptr || target == nullptr) return kResultSuccess;
  relay_.target = target;
  relay_.menuId = menuId;
  CTN3MenuInfo info;
  info.menu_list = items;
  info.menu_resource_id = menuId;
  return menus->ShowPopupMenu(&info, &relay_);
}

ResultCode CTN3FillToolServices::MenuRelay::HandleMessage(uint32_t message, vCCmdTarget* /*sender*/, int32_t low,
                                                          int32_t /*high*/, int32_t set) {
  if (message != pane_msg::kMenuChoice || target == nullptr) return kResultSuccess;
  return target->HandleMessage(message, nullptr, menuId, low, set);
}
