/*
 * Turns the sticker manager's requests into calls on the UI manager: menus and the file dialog go
 * through its menu and file location managers, the other dialogs through its command dispatcher. A
 * record meant for a dialog travels as an address split into two 32-bit halves. Answers go to the
 * target the caller passed in, except for the opacity prompt, whose answer is first checked by
 * opacityAnswer_ and then handed to the sticker manager. The object registers itself as the
 * sticker manager's services when constructed and withdraws when destroyed.
 */
#include "app/ui/sticker_services.h"

#include "app/core/user_folders.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/string_prompt.h"
#include "framework/ui/app_base.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"

CTN3StickerServices::CTN3StickerServices(CTN3UIManager* ui) : ui_(ui) { SetStickerManagerServices(this); }

CTN3StickerServices::~CTN3StickerServices() {
  // The comparison leaves a later registration alone: if another services object has taken the
  // place since, its pointer stays.
  if (GetStickerManagerServices() == this) SetStickerManagerServices(nullptr);
}

ResultCode CTN3StickerServices::GetUserDataFolder(vCFolderRef* folder) { return ::GetUserDataFolder(folder); }

ResultCode CTN3StickerServices::ChooseStickerSheetFile(vCFRef* file) {
  CTN3FileLocationManager* locations = ui_->GetFileLocationManager();
  // No file has been chosen here, so the result must differ from kResultSuccess, which would let
  // the caller take *file as filled in.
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

ResultCode CTN3StickerServices::ShowStickerMenu(CTextList* list, const vCArray<int32_t>& disabled,
                                                vCCmdTarget* target) {
  CTN3MenuManager* menus = ui_->GetMenuManager();
  if (menus == nullptr || list == nullptr) return kResultSuccess;
  // The list passed in is const, so the menu gets the address of this local copy, which lives
  // until ShowPopupMenu returns.
  vCArray<int32_t> off;
  for (int32_t i = 0; i < disabled.count; ++i) (void)off.Add(disabled.data[i]);
  CTN3MenuInfo info;
  info.menu_list = list;
  info.menu_resource_id = kPlacedStickerMenu;
  info.disabled_ids = &off;
  return menus->ShowPopupMenu(&info, target);
}

ResultCode CTN3StickerServices::ShowStickerOpacityPrompt(int32_t percent, int32_t layerIndex, int32_t stickerIndex,
                                                         CStickerManager* manager) {
  // Set before the prompt is asked for, because HandleMessage drops an answer that arrives while
  // the manager is null.
  opacityAnswer_.manager = manager;
  char16_t buffer[16] = {};
  FormatWide(buffer, 16, u"%d", percent);
  CAppBase* app = GetApp();
  const Point pointer = app != nullptr ? app->GetCursorPosition() : Point{};
  CTN3StringPromptSetup setup(kStickerOpacityPromptText, pointer, vCString(buffer), -1, vCString(), -1);
  // This pair marks the answer as belonging to the opacity prompt. HandleMessage looks it up by
  // the same key and compares both halves, so the text id and the -1 must stay the same in both
  // places.
  AddDialogData(setup.custom_data, CTN4DialogCustomData(kStickerPromptPurposeKey, kStickerOpacityPromptText, -1));
  AddDialogData(setup.custom_data, CTN4DialogCustomData(static_cast<int32_t>(0xB2DFA220u), layerIndex, 0));
  AddDialogData(setup.custom_data, CTN4DialogCustomData(static_cast<int32_t>(0xB2DFA221u), stickerIndex, 0));
  const int64_t address = ParamFromPointer(&setup);
  // The answer goes to a member, not a local, so the receiver outlives this call and stays valid
  // as long as the services object does.
  return ui_->ExecuteCommand(static_cast<CommandId>(0xB2DFA1C6u), ParamLow(address), ParamHigh(address),
                             &opacityAnswer_, 1);
}

ResultCode CTN3StickerServices::ShowStickerColourDialog(const ColourRecord& colour, vCCmdTarget* target) {
  // The dialog starts from its own copy of the colour.
  ColourRecord shown = colour;
  const int64_t address = ParamFromPointer(&shown);
  return ui_->ExecuteCommand(static_cast<CommandId>(0xB2DFA1CDu), ParamLow(address), ParamHigh(address), target, 0);
}

ResultCode CTN3StickerServices::ShowStickerShadowEditor(const ShadowSettings& settings, vCCmdTarget* target) {
  CTN3ShadowEditSetup setup;
  setup.settings = &settings;
  const int64_t param = ParamFromPointer(&setup);
  // "CID_ShowShadowEditDialog": the editor answers the target.
  return ui_->ExecuteCommand(static_cast<CommandId>(0xB2DFA1CCu), ParamLow(param), ParamHigh(param), target, 0);
}

ResultCode CTN3StickerServices::ExecuteCommandWith(uint32_t command, int64_t parameter) {
  return ui_->ExecuteCommand(static_cast<CommandId>(command), ParamLow(parameter), ParamHigh(parameter), nullptr, 0);
}

ResultCode CTN3StickerServices::OpacityAnswer::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low,
                                                             int32_t high, int32_t) {
  if (message != CStringPrompt::kConfirmed || manager == nullptr) return kResultSuccess;
  const auto* answer = PointerFromParam<StringPromptAnswer>(low, high);
  if (answer == nullptr) return kResultSuccess;
  const CTN4DialogCustomData* purpose = FindCommandParameter(answer->custom_data, kStickerPromptPurposeKey);
  // Confirmations of other string prompts can carry the same message, so one without the matching
  // purpose is passed over with success.
  if (purpose == nullptr || purpose->value != JoinParam(kStickerOpacityPromptText, -1)) return kResultSuccess;
  return manager->AnswerOpacityPrompt(answer->text);
}
