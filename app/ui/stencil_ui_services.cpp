/*
 * Carries the stencils' requests to the UI manager and brings the answers of its dialogs back to
 * the stencil that asked. Commands, menus and toolbox items go straight through. The rotation
 * prompt and the library dialog take two steps: the request notes the stencil in an answer object
 * and sends a setup by address with that object as target, and the object's HandleMessage later
 * checks that the stencil is still listed and the answer is its own before it acts. Each answer
 * object remembers one stencil, so a new request replaces the one before.
 */
#include "app/ui/stencil_ui_services.h"

#include "app/document/resource_collection.h"
#include "app/ui/menu_manager.h"
#include "app/ui/stencil_library.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/folder_ref.h"

namespace {

constexpr uint32_t kShowStringPrompt = 0xB2DFA1C6u;
constexpr uint32_t kShowAddToCategory = 0xB2DFA1D5u;
// The add-to-category dialog's answer, and the notice of a category that
// took a file.
constexpr uint32_t kCategoryFileChosen = 0xFF00106Au;
constexpr uint32_t kLibraryCategoryChanged = 0xFF001157u;

// One of the stencils the manager still lists.
bool StillThere(const CFrisketWidget* stencil) {
  // The pointer is only compared with the listed ones and never followed, so it may name a stencil
  // that was deleted before the answer came.
  CTN3FrisketManager* manager = GetStencilManager();
  if (manager == nullptr || stencil == nullptr) return false;
  for (int32_t i = 0; i < manager->GetStencils().count; ++i)
    if (manager->GetStencils().data[i] == stencil) return true;
  return false;
}

}  // namespace

// Registers itself as the services the stencils ask, so making a second object replaces the first.
CTN3StencilUIServices::CTN3StencilUIServices(CTN3UIManager* ui) : ui_(ui) { SetStencilUIServices(this); }

CTN3StencilUIServices::~CTN3StencilUIServices() {
  // Only its own registration is taken back; services registered after this object stay in place.
  if (GetStencilUIServices() == this) SetStencilUIServices(nullptr);
}

ResultCode CTN3StencilUIServices::ExecuteCommand(uint32_t command, int64_t parameter, vCCmdTarget* target) {
  // The 64-bit parameter goes as two 32-bit halves, which a receiver joins again, as the
  // HandleMessage methods below do for pointers.
  return ui_->ExecuteCommand(static_cast<CommandId>(command), ParamLow(parameter), ParamHigh(parameter), target, 0);
}

CTextList* CTN3StencilUIServices::LoadTextList(int32_t id) { return ui_->LoadUITextList(id); }

ResultCode CTN3StencilUIServices::ShowPopupMenu(CTextList* list, int32_t menuId, vCArray<int32_t>* checked,
                                                vCArray<int32_t>* disabled, vCCmdTarget* target) {
  CTN3MenuManager* menus = ui_->GetMenuManager();
  // Without a menu manager or a list no menu appears, yet the caller gets success, so the result
  // does not tell whether one was shown.
  if (menus == nullptr || list == nullptr) return kResultSuccess;
  CTN3MenuInfo info;
  info.menu_list = list;
  info.menu_resource_id = menuId;
  info.checked_ids = checked;
  info.disabled_ids = disabled;
  return menus->ShowPopupMenu(&info, target);
}

ResultCode CTN3StencilUIServices::ShowRotationPrompt(CFrisketWidget* stencil, int32_t degrees, Point at) {
  rotationAnswer_.stencil = stencil;
  // Sixteen units hold any int32: the longest, -2147483648, takes eleven and the end mark one.
  char16_t buffer[16] = {};
  FormatWide(buffer, 16, u"%d", degrees);
  CTN3StringPromptSetup setup(static_cast<int32_t>(kStencilRotationPromptTitle), at, vCString(buffer), -1,
                              vCString(), -1);
  // The prompt's title tells its answer from other prompts' answers.
  AddDialogData(setup.custom_data,
                CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(kStencilRotationPromptTitle), -1));
  // setup is a local, so the address sent is good only until this method returns.
  const int64_t address = ParamFromPointer(&setup);
  return ui_->ExecuteCommand(static_cast<CommandId>(kShowStringPrompt), ParamLow(address), ParamHigh(address),
                             &rotationAnswer_, 1);
}

ResultCode CTN3StencilUIServices::AddToToolbox(CFrisketWidget* stencil) {
  CTN4Toolbox* toolbox = ui_->GetToolbox();
  if (toolbox == nullptr || stencil == nullptr) return kResultSuccess;
  return toolbox->AddStencil(static_cast<uint32_t>(stencil->Idx));
}

ResultCode CTN3StencilUIServices::ShowAddToLibrary(CFrisketWidget* stencil) {
  CTN3StencilLibrary* library = ui_->GetStencilLibrary();
  if (library == nullptr || library->GetCollection() == nullptr || stencil == nullptr) return kResultSuccess;
  // The dialog's answer does not name the stencil, so it is noted before the command is sent.
  libraryAnswer_.stencil = stencil;
  // One id gives both the dialog's text and the key by which LibraryAnswer knows that an answer is
  // meant for it.
  CTN4AddToCategorySetup setup(library->GetCollection(), LoadAppString(kStencilAddToLibraryItem),
                               vCString(u".png"), static_cast<int32_t>(kStencilAddToLibraryItem));
  const int64_t address = ParamFromPointer(&setup);
  return ui_->ExecuteCommand(static_cast<CommandId>(kShowAddToCategory), ParamLow(address), ParamHigh(address),
                             &libraryAnswer_, 1);
}

ResultCode CTN3StencilUIServices::LibraryAnswer::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low,
                                                               int32_t high, int32_t) {
  // Tested before anything touches the stencil, which may have gone while the dialog was open.
  if (message != kCategoryFileChosen || !StillThere(stencil)) return kResultSuccess;
  const auto* setup = dynamic_cast<const CTN4AddToCategorySetup*>(sender);
  const auto* file = PointerFromParam<const vCFRef>(low, high);
  CTN3UIManager* ui = GetAppUIManager();
  CTN3StencilLibrary* library = ui != nullptr ? ui->GetStencilLibrary() : nullptr;
  CTN3ResourceCollection* collection = library != nullptr ? library->GetCollection() : nullptr;
  if (setup == nullptr || setup->key != static_cast<int32_t>(kStencilAddToLibraryItem) || file == nullptr ||
      file->GetPath().IsEmpty() || collection == nullptr)
    return kResultSuccess;
  // Only into a folder of the library's own, not any folder of a category's name.
  vCFolderRef folder;
  // Tested before the write, so a folder that is refused gets no file; the message still counts as
  // handled.
  if (file->GetFolderRef(folder) != kResultSuccess || collection->IsCategoryFolder(&folder) == 0)
    return kResultHandled;
  const ResultCode saved = stencil->SaveBitmapFile(file);
  // A failed write goes back under its own code, with no rescan and no notice.
  if (saved != kResultSuccess) return saved;
  // The category whose folder the file went to lists it now.
  (void)collection->GetCategoryCount();
  const int32_t key = collection->IndexOfCategoryByName(folder.GetLastComponent());
  // The rescan precedes the notice, so its receivers find the new file listed. The key is sent as
  // a 64-bit number whose high half is its sign: 3 goes as 3 and 0, while a negative key would go
  // with -1.
  if (CTN3ResourceCategory* category = collection->FindCategoryByKey(key)) {
    (void)category->ScanFolder(0);
    (void)SendToUIManagerFlagged(kLibraryCategoryChanged, this, key, key < 0 ? -1 : 0);
  }
  return kResultHandled;
}

ResultCode CTN3StencilUIServices::RotationAnswer::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low,
                                                                int32_t high, int32_t) {
  if (message != CStringPrompt::kConfirmed || !StillThere(stencil)) return kResultSuccess;
  const auto* answer = PointerFromParam<StringPromptAnswer>(low, high);
  if (answer == nullptr) return kResultSuccess;
  const CTN4DialogCustomData* purpose = FindCommandParameter(answer->custom_data, kCustomDataPurpose);
  // The value has to equal the pair that ShowRotationPrompt stored, the title and -1 joined;
  // changing one side alone makes each answer go unheard.
  if (purpose == nullptr || purpose->value != JoinParam(static_cast<int32_t>(kStencilRotationPromptTitle), -1))
    return kResultSuccess;
  // The text is passed by address and still belongs to the prompt's answer, so the stencil has to
  // take it during this call.
  const int64_t text = ParamFromPointer(&answer->text);
  return stencil->HandleMessage(stencil_msg::kTextEntered, this, ParamLow(text), ParamHigh(text), 1);
}
