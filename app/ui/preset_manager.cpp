#include "app/ui/preset_manager.h"

#include "app/core/backbone.h"
#include "app/core/user_folders.h"
#include "app/tools/base/tool_base.h"
#include "app/ui/command_table.h"
#include "app/ui/menu_manager.h"
#include "app/ui/tool_preset.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/relative_path.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"

namespace {

constexpr uint32_t kMenuChoice = 0xFF001135u;
constexpr int32_t kFirstToolId = 4900;
constexpr int32_t kLastToolId = 4926;
constexpr int32_t kListIdOffset = 100;
constexpr int32_t kEntryValueOffset = 100;

bool IsMissingText(const vCString& text) { return text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%'; }

int32_t CommandOfToolId(int32_t tool_id) {
  if (tool_id < kFirstToolId || tool_id > kLastToolId) return -1;
  const CommandId command = ToolIndexToCommand(tool_id - kFirstToolId);
  return command == kNoCommand ? -1 : static_cast<int32_t>(command);
}

bool Contains(const vCArray<int32_t>* values, uint32_t value) {
  if (values == nullptr) return false;
  for (int32_t i = 0; i < values->count; ++i) {
    if (static_cast<uint32_t>(values->data[i]) == value) return true;
  }
  return false;
}

vCString UIText(uint32_t id) {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->LoadStringById(id) : vCString();
}

}  // namespace

CTN3PresetManager::~CTN3PresetManager() {
  for (int32_t i = 0; i < collections_.count; ++i) delete collections_.data[i];
  collections_.Free();
  delete menu_list_;
  menu_list_ = nullptr;
}

int32_t CTN3PresetManager::IsPresetFile(vCStream* file, CTN3ResourceCategory*) {
  return IsToolPresetFile(file) ? 1 : 0;
}

ResultCode CTN3PresetManager::ApplyChosenPreset(CTN3ResourceCollection* collection, int32_t category_key,
                                                int32_t index) {
  CTN3ResourceCategory* category = collection != nullptr ? collection->FindCategoryByKey(category_key) : nullptr;
  const vCFRef* item = category != nullptr ? category->GetItemAt(index) : nullptr;
  if (item == nullptr) return kResultBadParameter;
  CTN3ToolPreset preset;
  ResultCode applied = preset.SetFileRef(item);
  if (applied == kResultSuccess) applied = preset.ApplyToTool();
  if (applied != kResultSuccess) {
    vCString detail;
    GetResourceString(detail, preset_menu::kNotAppliedText, 0);
    ReportError(applied, detail + vCString(u"\n") + item->GetPath());
  }
  return kResultSuccess;
}

int32_t CTN3PresetManager::ResolveCurrentTool() {
  if (current_tool_ == -1) {
    int32_t tool_id = -1;
    const int64_t answer = ParamFromPointer(&tool_id);
    (void)SendToBackbone(ui_msg::kGetCurrentToolId, this, ParamLow(answer), ParamHigh(answer));
    current_tool_ = CommandOfToolId(tool_id);
  }
  return current_tool_;
}

CTN3ResourceCollection* CTN3PresetManager::GetToolPresetCollection(int32_t tool_command, int32_t create) {
  if (current_tool_ == -1) return nullptr;
  const int32_t command = tool_command == -1 ? current_tool_ : tool_command;
  const uint32_t tool_id = CommandToToolId(static_cast<CommandId>(command));
  if (tool_id == kNoCommand) return nullptr;
  FindToolRequest request;
  request.id = static_cast<int32_t>(tool_id);
  const int64_t asked = ParamFromPointer(&request);
  (void)SendToBackbone(backbone_msg::kFindTool, this, ParamLow(asked), ParamHigh(asked));
  if (request.tool != nullptr && request.tool->SupportsPresets() == 0) return nullptr;
  for (int32_t i = 0; i < collections_.count; ++i) {
    if (collections_.data[i]->GetId() == command) return collections_.data[i];
  }
  if (create == 0) return nullptr;

  const vCString name = GetCommandName(static_cast<CommandId>(command));
  vCString builtin_part;
  GetResourceString(builtin_part, preset_menu::kFolderNamesText, 0);
  if (name.IsEmpty() || IsMissingText(builtin_part)) return nullptr;
  vCFolderRef builtin;
  (void)builtin.SetPath(GetAppFolderText(0));
  (void)builtin.AppendSubPath(builtin_part);
  (void)builtin.AppendSubPath(name);
  if (!builtin.Exists()) (void)builtin.Create();

  vCString resources_part;
  vCString user_part;
  GetResourceString(resources_part, preset_menu::kResourceFoldersText, 1);
  GetResourceString(user_part, preset_menu::kFolderNamesText, 1);
  if (IsMissingText(resources_part) || IsMissingText(user_part)) return nullptr;
  vCFolderRef user;
  if (GetUserDataFolder(&user) != kResultSuccess) return nullptr;
  (void)user.AppendSubPath(resources_part);
  (void)user.AppendSubPath(user_part);
  if (!user.Exists() && user.Create() != kResultSuccess) return nullptr;
  (void)user.AppendSubPath(name);

  auto* collection = new CTN3ResourceCollection();
  if (collection == nullptr) return nullptr;
  collection->SetItemCheck(IsPresetFile);
  if (collection->Open(command, this, &builtin, &user, 0, -1) != kResultSuccess ||
      collections_.Add(collection) != kResultSuccess) {
    delete collection;
    return nullptr;
  }
  collection->SetItemChosenHandler(ApplyChosenPreset);
  return collection;
}

ResultCode CTN3PresetManager::BuildPresetMenu(int32_t tool_command, CTextList* list, vCArray<int32_t>* disabled,
                                              const vCArray<int32_t>* leave_out) {
  if (list == nullptr || disabled == nullptr) return kResultBadParameter;
  CTN3ResourceCollection* collection = GetToolPresetCollection(tool_command, 1);
  if (collection == nullptr) return kResultSuccess;
  list->Clear();
  list->SetResourceId(preset_menu::kListId);
  const uint32_t fixed[] = {preset_menu::kCreateNewPreset,    preset_menu::kSeparator,
                            preset_menu::kTogglePresetsPanel, preset_menu::kAddPresetToToolbox,
                            preset_menu::kSeparator,          preset_menu::kResetCurrentTool};
  for (size_t i = 0; i < sizeof(fixed) / sizeof(fixed[0]); ++i) {
    const uint32_t id = fixed[i];
    if (Contains(leave_out, id)) continue;
    if (id == preset_menu::kSeparator && (i == 0 || fixed[i - 1] == preset_menu::kSeparator)) continue;
    (void)list->AddEntry(UIText(id), static_cast<int32_t>(id));
  }
  const int32_t before = list->GetCount();
  if (collection->BuildCategoryMenu(list) != kResultSuccess) return kResultCreateFailed;
  if (list->GetCount() == before) {
    (void)list->AddEntry(UIText(preset_menu::kSeparator), static_cast<int32_t>(preset_menu::kSeparator));
    vCString none;
    GetResourceString(none, preset_menu::kNoPresets, 0);
    (void)list->AddEntry(none, static_cast<int32_t>(preset_menu::kNoPresets));
    (void)disabled->Add(static_cast<int32_t>(preset_menu::kNoPresets));
  }
  vCString current;
  collection->GetLabel(current);
  if (current.IsEmpty()) (void)disabled->Add(static_cast<int32_t>(preset_menu::kAddPresetToToolbox));
  return kResultSuccess;
}

ResultCode CTN3PresetManager::ShowPresetMenu(const Point* point) {
  menu_tool_ = ResolveCurrentTool();
  if (menu_list_ == nullptr) {
    menu_list_ = new CTextList();
    if (menu_list_ == nullptr) return kResultSuccess;
  }
  vCArray<int32_t> disabled;
  menu_list_->Clear();
  if (BuildPresetMenu(menu_tool_, menu_list_, &disabled, nullptr) != kResultSuccess || menu_list_->GetCount() == 0) {
    return kResultSuccess;
  }
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr) return kResultSuccess;
  CTN3MenuInfo info;
  info.menu_list = menu_list_;
  info.menu_resource_id = preset_menu::kListId;
  info.disabled_ids = &disabled;
  if (point != nullptr) info.position = *point;
  return menus->ShowPopupMenu(&info, this);
}

ResultCode CTN3PresetManager::OnMenuChoice(int32_t list_id, int64_t value) {
  int32_t tool = menu_tool_ != -1 ? menu_tool_ : ResolveCurrentTool();
  CTN3ResourceCollection* collection = GetToolPresetCollection(tool, 1);
  if (list_id == preset_menu::kListId) {
    if (value == static_cast<int64_t>(preset_menu::kNoPresets)) return kResultHandled;
    if (collection != nullptr) (void)collection->ReleasePoolEntries();
    if (CTN3UIManager* ui = GetAppUIManager()) {
      (void)ui->ExecuteCommand(static_cast<CommandId>(value), 0, 0, this, 0);
    }
    return kResultHandled;
  }
  const int32_t key = list_id - kListIdOffset;
  // Only the choices of this manager's menus are its own.
  if (collection == nullptr || collection->FindCategoryByKey(key) == nullptr) return kResultSuccess;
  const int32_t index = static_cast<int32_t>(value) - kEntryValueOffset;
  (void)collection->SetCurrentItem(key, index);
  if (ResourceItemChosenHandler chosen = collection->GetItemChosenHandler()) (void)chosen(collection, key, index);
  (void)collection->ReleasePoolEntries();
  return kResultHandled;
}

ResultCode CTN3PresetManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                            int32_t set) {
  (void)set;
  switch (message) {
    case ui_msg::kCurrentToolChanged:
      current_tool_ = CommandOfToolId(low);
      return kResultSuccess;
    case kMenuChoice:
      return OnMenuChoice(static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)), JoinParam(low, high));
    default:
      return kResultSuccess;
  }
}
