/*
 * Keeps one collection of preset files per tool, made when a tool's presets are first asked for,
 * and offers them through a popup menu, a name prompt, an import and the toolbox. Messages enter
 * at HandleMessage, which follows tool changes, passes on menu choices and takes the typed name to
 * AddPreset. Nearly every path goes through GetToolPresetCollection, which answers null until
 * current_tool_ is known, so callers resolve the tool first. The chosen category and preset of
 * each tool travel through the settings as text lines; lines for tools without a collection wait
 * in pending_state_ until RestoreState takes them.
 */
#include "app/ui/preset_manager.h"

#include "app/core/backbone.h"
#include "app/core/user_folders.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_properties.h"
#include "app/ui/command_table.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/tool_preset.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/toolbox/toolbox_items.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/core/relative_path.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/ui/app_base.h"
#include "platform/files.h"

namespace {

constexpr uint32_t kMenuChoice = 0xFF001135u;
// Tool ids from 4900 to 4926 map to the indexes 0 to 26 that ToolIndexToCommand takes; an id
// outside this range has no command here.
constexpr int32_t kFirstToolId = 4900;
constexpr int32_t kLastToolId = 4926;
// Menu choices carry a category key and an item index, each raised by 100. OnMenuChoice takes the
// offsets off again, so list 103 with value 102 means key 3, index 2.
constexpr int32_t kListIdOffset = 100;
constexpr int32_t kEntryValueOffset = 100;

// A string that begins with "%%" counts as a text the resources could not supply. Callers test for
// it before using the text in a path, so that such a marker never becomes a folder name or an
// extension.
bool IsMissingText(const vCString& text) { return text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%'; }

// Collections and menus are keyed by command, while the backbone speaks in tool ids. The result is
// -1 both for an id out of range and for a tool without a command, and callers read -1 as "no
// tool".
int32_t CommandOfToolId(int32_t tool_id) {
  if (tool_id < kFirstToolId || tool_id > kLastToolId) return -1;
  const CommandId command = ToolIndexToCommand(tool_id - kFirstToolId);
  return command == kNoCommand ? -1 : static_cast<int32_t>(command);
}

// A null array holds nothing, so a menu built without a leave_out list keeps all its fixed
// entries. Both sides are compared as unsigned because ids are stored in the array as int32_t and
// large ones turn negative there.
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

vCString TextPart(uint32_t id, int32_t part) {
  vCString text;
  GetResourceString(text, id, part);
  return text;
}

// A failure the painter hears of, with the text of the string.
ResultCode Tell(ResultCode code, uint32_t text_id) {
  // The code goes to the report and not to the caller: "return Tell(...)" ends a method with
  // success, since the failure has been told already. Code that must know whether the work was
  // done has to look at something other than the result.
  ReportError(code, TextPart(text_id, 0));
  return kResultSuccess;
}

// A name typed for a preset names a file of the category's folder and no
// other.
bool IsPlainFileName(const vCString& name) {
  // The name is joined to a folder path as plain text, so a separator, a colon or a dot name could
  // lead out of the folder. "Soft 2" passes, while "..", "a/b" and "c:x" are refused, as are
  // control characters.
  if (name.IsEmpty() || name == u"." || name == u"..") return false;
  for (int32_t i = 0; i < name.GetLength(); ++i) {
    const char16_t c = name[i];
    if (c < 0x20 || c == 0x7F || c == u'\\' || c == u'/' || c == u':') return false;
  }
  return true;
}

// Bounds the search for a free name in AddPreset: the last one tried ends in "_999".
constexpr int32_t kHighestNameNumber = 999;
constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;

}  // namespace

// The manager owns the collections and the menu list. The arrays hold only pointers to the
// collections, so these are deleted one by one before the array is freed.
CTN3PresetManager::~CTN3PresetManager() {
  for (int32_t i = 0; i < collections_.count; ++i) delete collections_.data[i];
  collections_.Free();
  delete menu_list_;
  menu_list_ = nullptr;
  pending_state_.Free();
}

// Handed to each collection as its item check, which is why it has the unused category parameter.
int32_t CTN3PresetManager::IsPresetFile(vCStream* file, CTN3ResourceCategory*) {
  return IsToolPresetFile(file) ? 1 : 0;
}

// Runs as the collection's item-chosen handler. Only an item that can't be found gives an error
// code; a preset that can't be read or applied is reported with its path and still ends in
// success, so the choice counts as dealt with.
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

// Asks the backbone only while the tool is unknown and keeps the answer. The address of a local
// travels as two 32-bit halves and the answer is written through it; if nothing is written,
// tool_id stays -1, current_tool_ stays -1 and the next call asks again.
int32_t CTN3PresetManager::ResolveCurrentTool() {
  if (current_tool_ == -1) {
    int32_t tool_id = -1;
    const int64_t answer = ParamFromPointer(&tool_id);
    (void)SendToBackbone(ui_msg::kGetCurrentToolId, this, ParamLow(answer), ParamHigh(answer));
    current_tool_ = CommandOfToolId(tool_id);
  }
  return current_tool_;
}

// Finds the tool's collection or, with create set, makes it with its folders. A tool_command of -1
// stands for the current tool. Null means no presets can be had: the tool is unknown or takes
// none, a folder text is missing, or a folder or the collection couldn't be set up.
CTN3ResourceCollection* CTN3PresetManager::GetToolPresetCollection(int32_t tool_command, int32_t create) {
  // This holds even when the caller names a tool, so AddPreset resolves the current tool before it
  // comes here with a command of its own.
  if (current_tool_ == -1) return nullptr;
  const int32_t command = tool_command == -1 ? current_tool_ : tool_command;
  const uint32_t tool_id = CommandToToolId(static_cast<CommandId>(command));
  if (tool_id == kNoCommand) return nullptr;
  FindToolRequest request;
  request.id = static_cast<int32_t>(tool_id);
  const int64_t asked = ParamFromPointer(&request);
  (void)SendToBackbone(backbone_msg::kFindTool, this, ParamLow(asked), ParamHigh(asked));
  // Only a tool that was found and declines presets ends the search; when the backbone supplies no
  // tool, the method goes on with the command alone.
  if (request.tool != nullptr && request.tool->SupportsPresets() == 0) return nullptr;
  for (int32_t i = 0; i < collections_.count; ++i) {
    if (collections_.data[i]->GetId() == command) return collections_.data[i];
  }
  if (create == 0) return nullptr;

  const vCString name = GetCommandName(static_cast<CommandId>(command));
  vCString builtin_part;
  GetResourceString(builtin_part, preset_menu::kFolderNamesText, 0);
  // The command name becomes the last folder of both paths, so without it different tools would
  // share one folder.
  if (name.IsEmpty() || IsMissingText(builtin_part)) return nullptr;
  vCFolderRef builtin;
  (void)builtin.SetPath(GetAppFolderText(0));
  (void)builtin.AppendSubPath(builtin_part);
  (void)builtin.AppendSubPath(name);
  // A built-in folder that can't be created doesn't stop the method, whereas the user's presets
  // folder must exist or be creatable, because new presets are written below it.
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
  // Add runs only after Open has succeeded, so a collection that failed to open never gets into
  // the array. On either failure the array doesn't own it and it is deleted here.
  if (collection->Open(command, this, &builtin, &user, 0, -1) != kResultSuccess ||
      collections_.Add(collection) != kResultSuccess) {
    delete collection;
    return nullptr;
  }
  collection->SetItemChosenHandler(ApplyChosenPreset);
  // Comes last because the remembered category and item can only be set on an opened collection.
  // It also takes the tool's line out of pending_state_, so the settings don't get it twice.
  RestoreState(collection);
  return collection;
}

// Fills the list with the fixed commands and then the categories, and collects in disabled the ids
// to be greyed out. A tool without presets gives success with the list untouched, so callers clear
// it first and check the count, as ShowPresetMenu does.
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
  // The count before the categories are added shows whether there were any. If it hasn't grown, a
  // separator and a disabled "no presets" entry take their place.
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
  // An empty label means no preset is in use, so there is nothing to put in the toolbox;
  // AddCurrentPresetToToolbox returns early on the same condition.
  if (current.IsEmpty()) (void)disabled->Add(static_cast<int32_t>(preset_menu::kAddPresetToToolbox));
  return kResultSuccess;
}

ResultCode CTN3PresetManager::ShowPresetMenu(const Point* point) {
  // The tool is remembered for OnMenuChoice, so that a choice goes to the tool the menu was built
  // for even if the current tool changes meanwhile.
  menu_tool_ = ResolveCurrentTool();
  if (menu_list_ == nullptr) {
    menu_list_ = new CTextList();
    if (menu_list_ == nullptr) return kResultSuccess;
  }
  vCArray<int32_t> disabled;
  menu_list_->Clear();
  // A zero count is the sign of a tool without a collection, for which BuildPresetMenu also
  // returns success. No empty menu is shown.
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

// Sorts a choice by its list: the main list's values are commands to run, a range of lists toggles
// modulation, and other list ids are tried as categories of the tool's collection. kResultHandled
// claims the choice; kResultSuccess leaves it to others.
ResultCode CTN3PresetManager::OnMenuChoice(int32_t list_id, int64_t value) {
  int32_t tool = menu_tool_ != -1 ? menu_tool_ : ResolveCurrentTool();
  CTN3ResourceCollection* collection = GetToolPresetCollection(tool, 1);
  if (list_id == preset_menu::kListId) {
    // The placeholder is no command, so it must not reach ExecuteCommand.
    if (value == static_cast<int64_t>(preset_menu::kNoPresets)) return kResultHandled;
    if (collection != nullptr) (void)collection->ReleasePoolEntries();
    if (CTN3UIManager* ui = GetAppUIManager()) {
      (void)ui->ExecuteCommand(static_cast<CommandId>(value), 0, 0, this, 0);
    }
    return kResultHandled;
  }
  if (list_id >= preset_menu::kFirstModulationList && list_id <= preset_menu::kLastModulationList) {
    ToggleModulation(list_id, value);
    return kResultHandled;
  }
  const int32_t key = list_id - kListIdOffset;
  // Only the choices of this manager's menus are its own.
  if (collection == nullptr || collection->FindCategoryByKey(key) == nullptr) return kResultSuccess;
  const int32_t index = static_cast<int32_t>(value) - kEntryValueOffset;
  (void)collection->SetCurrentItem(key, index);
  // The item is made current first and then the handler, ApplyChosenPreset for collections made
  // here, applies it to the tool.
  if (ResourceItemChosenHandler chosen = collection->GetItemChosenHandler()) (void)chosen(collection, key, index);
  (void)collection->ReleasePoolEntries();
  return kResultHandled;
}

ResultCode CTN3PresetManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                            int32_t set) {
  switch (message) {
    case ui_msg::kCurrentToolChanged:
      // An id without a command stores -1, which makes ResolveCurrentTool ask the backbone at its
      // next call.
      current_tool_ = CommandOfToolId(low);
      return kResultSuccess;
    case kMenuChoice:
      // For this message the sender argument carries the list id in place of an object and must
      // not be dereferenced. The value is joined from the two halves.
      return OnMenuChoice(static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)), JoinParam(low, high));
    case ui_msg::kSettingsBeingWritten:
      return WritePresetSettings(PointerFromParam<vCStream>(low, high));
    case preset_menu::kNameConfirmed:
      if (const auto* answer = PointerFromParam<StringPromptAnswer>(low, high)) {
        vCString name = answer->text;
        // Trimming comes before the empty check, so a name of blanks alone counts as no name and
        // makes no preset.
        name.TrimSet(vCString(u"\t \n\r"));
        const int32_t tool = ResolveCurrentTool();
        CTN3ResourceCollection* collection = tool == -1 ? nullptr : GetToolPresetCollection(tool, 1);
        if (name.IsEmpty() || collection == nullptr) return kResultSuccess;
        CTN4CreatePresetData record;
        collection->GetName(record.category);
        // Before a category has been chosen there is no name to file the preset under, so the
        // default category's text is used; AddPreset creates that category if needed.
        if (record.category.IsEmpty()) record.category = TextPart(preset_menu::kFirstCategoryText, 0);
        record.name = name;
        record.tool_id = static_cast<int32_t>(CommandToToolId(static_cast<CommandId>(tool)));
        vCFRef added;
        (void)AddPreset(&record, &added);
        // The new preset is the one in use.
        CTN3ResourceCategory* category = collection->FindCategoryByName(record.category);
        // AddPreset returns success after a reported failure too, and fills added before it
        // writes, so a path proves nothing. Finding the item in the rescanned category does;
        // otherwise the current preset stays as it was.
        const int32_t index = category != nullptr && added.HasPath() ? category->IndexOfItem(added.ExtractName()) : -1;
        if (index >= 0) (void)collection->SetCurrentItem(category->GetKey(), index);
      }
      return kResultSuccess;
    case preset_menu::kCategoryQuery:
      if (auto* query = PointerFromParam<PresetCategoryQuery>(low, high)) {
        // One message serves both directions: with set the query's key selects the category,
        // without it the current category's name is written into the query.
        if (set != 0) {
          SetCurrentCategoryByKey(query);
        } else {
          GetCurrentCategoryName(query);
        }
      }
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

// Always asks the backbone and leaves current_tool_ alone, unlike ResolveCurrentTool, which
// answers from the kept value.
int32_t CTN3PresetManager::AskCurrentTool() {
  int32_t tool_id = -1;
  const int64_t answer = ParamFromPointer(&tool_id);
  (void)SendToBackbone(ui_msg::kGetCurrentToolId, this, ParamLow(answer), ParamHigh(answer));
  return CommandOfToolId(tool_id);
}

// Switches one modulation entry of the current tool on or off. The change is sent to the backbone
// as a record and not written into the tool here.
void CTN3PresetManager::ToggleModulation(int32_t list_id, int64_t value) {
  const int32_t row = list_id - preset_menu::kFirstModulationList;
  (void)row;
  // The row sits in bits 16 to 31 and the entry in the low 16 bits, both counted from 1. A value
  // of 0x00030002 gives row 2 and entry 1.
  const int32_t menu_row = static_cast<int32_t>((value >> 16) & 0xFFFF) - 1;
  int32_t entry = static_cast<int32_t>(value & 0xFFFF) - 1;
  CToolBase* tool = nullptr;
  const int64_t answer = ParamFromPointer(&tool);
  (void)SendToBackbone(ui_msg::kGetCurrentTool, this, ParamLow(answer), ParamHigh(answer));
  // A row out of range is refused, while an entry out of range is moved to the nearest valid one
  // further down.
  if (tool == nullptr || menu_row < 0 || menu_row >= kModulationRowCount) return;
  const ModulationRow& entries = tool->modulationRows[menu_row];
  if (entries.count == 0) return;
  if (entry < 0) entry = 0;
  if (entry >= entries.count) entry = entries.count - 1;
  ToolModulationQuery change;
  change.toolId = tool->GetToolId();
  change.row = menu_row;
  change.propertyId = entries.data[entry].propertyId;
  // The toggle knows only off and full: 0 becomes 1, and another amount such as 0.4 becomes 0 and
  // isn't remembered.
  change.amount = entries.data[entry].amount == 0.0f ? 1.0f : 0.0f;
  const int64_t record = ParamFromPointer(&change);
  (void)SendToBackboneFlagged(kMessageToolModulation, this, ParamLow(record), ParamHigh(record));
}

// Writes the tool's settings as a new preset file and announces it. Problems are reported to the
// user and the method still returns success. The record is changed on the way: its name gains the
// number, if one was needed, and the extension.
ResultCode CTN3PresetManager::AddPreset(CTN4CreatePresetData* record, vCFRef* out_file) {
  if (record == nullptr) return kResultSuccess;
  int32_t command = record->tool_id == -1 ? AskCurrentTool() : CommandOfToolId(record->tool_id);
  // GetToolPresetCollection refuses to work while current_tool_ is unknown, even for the command
  // found above.
  if (current_tool_ == -1) (void)ResolveCurrentTool();
  CTN3ResourceCollection* collection = command == -1 ? nullptr : GetToolPresetCollection(command, 1);
  if (collection == nullptr) return Tell(kResultBadParameter, preset_menu::kFolderNotOpenedText);
  CTN3ResourceCategory* category = collection->FindCategoryByName(record->category);
  if (category == nullptr) {
    (void)collection->GetOrAddCategory(record->category, 0);
    // The category is looked up again after it was added, so one null check below covers a failure
    // to create it as well.
    category = collection->FindCategoryByName(record->category);
  }
  if (category == nullptr) return Tell(kResultBadParameter, preset_menu::kFolderNotOpenedText);
  vCFolderRef* folder = category->GetFolder(1);
  if (folder == nullptr) return Tell(kResultBadParameter, preset_menu::kFolderNotOpenedText);
  const vCString extension = TextPart(preset_menu::kExtensionText, 0);
  if (IsMissingText(extension) || extension.IsEmpty()) return Tell(kResultBadParameter, preset_menu::kNoExtensionText);

  // A name in use, on disk or in the category, takes the next free number:
  // an existing preset is never written over.
  vCFRef target;
  vCString name = record->name;
  bool formed = IsPlainFileName(name);
  // With "Soft" taken the loop tries "Soft_2", "Soft_3" and so on. It ends at a free name with
  // formed still true, or with formed false when the name isn't plain, no path can be made or the
  // number reaches 1000.
  for (int32_t n = 1; formed; ++n) {
    name = n == 1 ? record->name : record->name + vCString(u"_").PlusInt(n);
    formed = n <= kHighestNameNumber && target.SetPathText(folder->GetPath() + name + extension) == kResultSuccess &&
             target.HasPath();
    // Both checks are needed: the file check uses the full path in this folder, the category check
    // the bare name among the items it lists.
    if (formed && !target.Exists() && category->IndexOfItem(name) < 0) break;
  }
  if (!formed) {
    ReportError(kResultBadParameter, TextPart(preset_menu::kNoFileNameText, 0) + record->name + extension +
                                         TextPart(preset_menu::kNoFileNameText, 1));
    return kResultSuccess;
  }
  record->name = name + extension;
  // The caller gets the path before anything is written, so it may name a file that never comes to
  // exist.
  if (out_file != nullptr) out_file->Assign(target);

  FindToolRequest request;
  request.id = static_cast<int32_t>(CommandToToolId(static_cast<CommandId>(command)));
  const int64_t asked = ParamFromPointer(&request);
  (void)SendToBackbone(backbone_msg::kFindTool, this, ParamLow(asked), ParamHigh(asked));

  // Written beside its name and moved there: a failed write leaves nothing.
  const vCFRef beside = FreeSiblingName(target, u"_Tmp");
  // Exclusive creation fails if the name is already there, so another file is never taken for the
  // temporary one. From here on each failure has to delete it.
  if (!beside.HasPath() ||
      plat::CreateFileExclusive(beside.GetPath().c_str()) != plat::ExclusiveCreateResult::kCreated) {
    return Tell(kResultFileOpenError, preset_menu::kFileNotTakenText);
  }
  // The block ends the file's life before the move, so the temporary file is no longer open when
  // it is renamed.
  ResultCode written = kResultSuccess;
  {
    vCFile file;
    written = file.Open(&beside, kFileAccessReadWrite);
    if (written != kResultSuccess) {
      (void)DeleteFileText(beside.GetPath());
      return Tell(written, preset_menu::kFileNotTakenText);
    }
    CTN3ToolPreset preset;
    if (record->image != nullptr) (void)preset.SetIcon(record->image);
    preset.SetIncludeColour(record->include_colour);
    preset.SetIncludeSize(record->include_size);
    written = WriteToolPreset(&preset, &file, request.tool);
    const ResultCode closed = file.Close();
    // Closing can fail after a good write, and then the preset must not be moved into place. A
    // write error found earlier keeps its own code.
    if (written == kResultSuccess) written = closed;
  }
  // The rescan and the message follow only a successful move, so whoever hears of the new preset
  // can find its file.
  if (written == kResultSuccess) written = MoveFileText(beside.GetPath(), target.GetPath());
  if (written != kResultSuccess) {
    (void)DeleteFileText(beside.GetPath());
    return Tell(written, preset_menu::kNotWrittenText);
  }
  (void)category->ScanFolder(0);
  (void)SendToUIManagerFlagged(preset_menu::kPresetAdded, category, command, 0);
  return kResultSuccess;
}

// Only opens the prompt. The typed name comes back as kNameConfirmed, and HandleMessage creates
// the preset from it.
ResultCode CTN3PresetManager::AskNewPresetName() {
  const int32_t tool = ResolveCurrentTool();
  CTN3ResourceCollection* collection = tool == -1 ? nullptr : GetToolPresetCollection(tool, 1);
  if (collection == nullptr) return Tell(kResultCreateFailed, preset_menu::kNoPresetsKeptText);
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultSuccess;
  CAppBase* app = GetApp();
  // Without an application object there is no cursor to ask, and (-1, -1) is passed instead.
  const Point pointer = app != nullptr ? app->GetCursorPosition() : Point{-1, -1};
  CTN3StringPromptSetup setup(-1, pointer, vCString(), -1, TextPart(preset_menu::kNameQuestionText, 0), 64);
  const int64_t address = ParamFromPointer(&setup);
  (void)ui->ExecuteCommand(kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 1);
  return kResultSuccess;
}

// Copies a chosen preset file into the category's folder. Name, format and tool are checked before
// the copy, so a refused file leaves nothing behind.
ResultCode CTN3PresetManager::ImportPreset(int32_t category_key) {
  const int32_t tool = ResolveCurrentTool();
  CTN3ResourceCollection* collection = tool == -1 ? nullptr : GetToolPresetCollection(tool, 1);
  if (collection == nullptr) return kResultCreateFailed;
  CTN3ResourceCategory* category = collection->FindCategoryByKey(category_key);
  if (category == nullptr) return kResultSuccess;

  CTN3UIManager* ui = GetAppUIManager();
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  if (locations == nullptr) return Tell(kResultBadParameter, preset_menu::kNotImportedText);
  vCFRef chosen;
  FileLocationRequest request;
  request.locationId = file_location::kToolPresets;
  request.mode = file_location::kOpen;
  request.path = &chosen;
  const ResultCode picked = locations->ResolveFileLocation(request);
  // kResultHandled from the file location manager ends the import quietly, without a message;
  // other codes apart from success are reported.
  if (picked == kResultHandled) return kResultSuccess;
  if (picked != kResultSuccess) return Tell(picked, preset_menu::kNotImportedText);
  // A file gone is told with the code of a missing file, not as a success.
  if (!chosen.Exists()) return Tell(kResultFileNotFound, preset_menu::kNotImportedText);

  vCFolderRef* folder = category->GetFolder(1);
  if (folder == nullptr) return Tell(kResultCreateFailed, preset_menu::kFolderNotOpenedText);
  vCFRef target;
  (void)target.SetPathText(folder->GetPath() + chosen.GetFileName());
  // A taken name is refused here, not numbered as in AddPreset. The disk is checked with the full
  // file name and the category with the name without its extension.
  if (target.Exists() || category->IndexOfItem(chosen.ExtractName()) >= 0) {
    return Tell(kResultFileReadWriteError, preset_menu::kAlreadyThereText);
  }
  CTN3ToolPreset preset;
  // Reading the file in full is the test that it is a preset, and it also yields the tool it was
  // made for.
  const ResultCode read = ReadToolPreset(&preset, &chosen, 1);
  if (read != kResultSuccess) return Tell(read, preset_menu::kNotAPresetText);
  // Both sides are commands, not tool ids. A preset of another tool is turned down because the
  // target folder belongs to the current tool.
  if (preset.GetTool() != tool) {
    vCString tool_text = preset.GetTool() == -1 ? vCString() : UIText(static_cast<uint32_t>(preset.GetTool()));
    // The command name stands in when the interface has no text for the tool, so that the message
    // can still say which tool the preset belongs to.
    if (tool_text.IsEmpty() && preset.GetTool() != -1) tool_text = GetCommandName(static_cast<CommandId>(preset.GetTool()));
    ReportError(kResultBadParameter, TextPart(preset_menu::kOtherToolText, 0) + tool_text + vCString(u"."));
    return kResultSuccess;
  }
  const ResultCode copied = CopyFileRef(chosen, target, 1);
  if (copied != kResultSuccess) return Tell(copied, preset_menu::kFileNotTakenText);
  (void)category->ScanFolder(1);
  return kResultSuccess;
}

ResultCode CTN3PresetManager::ShowPresetFolder() {
  const int32_t tool = ResolveCurrentTool();
  CTN3ResourceCollection* collection = tool == -1 ? nullptr : GetToolPresetCollection(tool, 1);
  if (collection == nullptr || collection->GetUserFolder() == nullptr) return kResultCreateFailed;
  vCFolderRef folder(*collection->GetUserFolder());
  // GetToolPresetCollection makes sure only of the folder above the tool's own, so this one may
  // still be missing when it is to be shown.
  if (!folder.Exists()) (void)folder.Create();
  const vCFRef shown(folder.GetPath());
  (void)shown.OpenInShell();
  return kResultSuccess;
}

ResultCode CTN3PresetManager::AddCurrentPresetToToolbox() {
  // The backbone is asked afresh, and current_tool_ is filled only if it was unknown, because
  // GetToolPresetCollection needs it set.
  const int32_t tool = AskCurrentTool();
  if (current_tool_ == -1) current_tool_ = tool;
  CTN3ResourceCollection* collection = tool == -1 ? nullptr : GetToolPresetCollection(tool, 1);
  if (collection == nullptr) return kResultSuccess;
  vCString current;
  collection->GetLabel(current);
  if (current.IsEmpty()) return kResultSuccess;
  CTN3ToolPreset preset;
  // The collection's label is the path of the current preset's file; the settings store the same
  // text and give it back through SetCurrentItemPath.
  const vCFRef file(current);
  if (ReadToolPreset(&preset, &file, 1) != kResultSuccess) return Tell(kResultCreateFailed, preset_menu::kNotAppliedText);
  CTN4CreatePresetData data;
  preset.GetName(data.name);
  collection->GetName(data.category);
  // The image is borrowed: the icon remains the preset's, so data is good only while preset lives,
  // which here is to the end of the method.
  data.image = const_cast<CImage*>(preset.GetIcon());
  data.include_size = preset.GetIncludeSize();
  data.include_colour = preset.GetIncludeColour();
  data.tool_id = static_cast<int32_t>(CommandToToolId(static_cast<CommandId>(tool)));
  CTN3UIManager* ui = GetAppUIManager();
  CTN4Toolbox* toolbox = ui != nullptr ? ui->GetToolbox() : nullptr;
  auto* item = new CTN4ToolboxPreset();
  // The order matters: item and toolbox are checked before the item is filled. Deleting a null
  // item does nothing, so one branch serves all three failures.
  if (item == nullptr || toolbox == nullptr || item->SetFromPresetData(&data, tool) != kResultSuccess) {
    delete item;
    return Tell(kResultCreateFailed, preset_menu::kNotInToolboxText);
  }
  if (toolbox->AddObject(item, 0) != kResultSuccess) return Tell(kResultCreateFailed, preset_menu::kNotInToolboxText);
  return kResultSuccess;
}

void CTN3PresetManager::GetCurrentCategoryName(PresetCategoryQuery* query) {
  if (query == nullptr) return;
  // With create at 0 a mere question makes no collection and no folders; the query's category then
  // stays as the caller left it.
  CTN3ResourceCollection* collection = GetToolPresetCollection(query->tool_command, 0);
  if (collection != nullptr) collection->GetName(query->category);
}

// Turns the key into the category's text, since SetCurrentCategory takes a name. An unknown key or
// a tool without a collection changes nothing.
void CTN3PresetManager::SetCurrentCategoryByKey(const PresetCategoryQuery* query) {
  if (query == nullptr) return;
  CTN3ResourceCollection* collection = GetToolPresetCollection(query->tool_command, 0);
  CTN3ResourceCategory* category = collection != nullptr ? collection->FindCategoryByKey(query->key) : nullptr;
  if (category == nullptr) return;
  vCString name;
  (void)category->GetPath(name);
  (void)collection->SetCurrentCategory(name);
}

// Gathers the entries in memory first, because they go out as the payload of a single chunk. If an
// entry fails, the stream has received nothing from here.
ResultCode CTN3PresetManager::WritePresetSettings(vCStream* stream) {
  if (stream == nullptr) return kResultSuccess;
  vCMemFile entries;
  int32_t written = 0;
  for (int32_t i = 0; i < collections_.count; ++i) {
    CTN3ResourceCollection* collection = collections_.data[i];
    vCString category;
    vCString item;
    collection->GetName(category);
    collection->GetLabel(item);
    if (category.IsEmpty() && item.IsEmpty()) continue;
    // Command 12 with category "Inks" and no preset in use gives "12|Inks|". RestoreState splits
    // at the same bar and reads the pieces in this order.
    const vCString text = vCString(collection->GetId()) + vCString(u"|") + category + vCString(u"|") + item;
    const ResultCode code = WriteChunkString(&entries, 0, text);
    if (code != kResultSuccess) return code;
    ++written;
  }
  // Tools whose collection was not made this run keep what they had.
  for (int32_t i = 0; i < pending_state_.count; ++i) {
    const ResultCode code = WriteChunkString(&entries, 0, pending_state_.data[i]);
    if (code != kResultSuccess) return code;
    ++written;
  }
  // With no entries no record is written. The length check protects the cast to int32_t below.
  if (written == 0 || entries.GetLength() > INT32_MAX) return kResultSuccess;
  return WriteChunkBytes(stream, preset_menu::kSettingsRecord, entries.OwnedBlockData(),
                         static_cast<int32_t>(entries.GetLength()));
}

// Reads the entries WritePresetSettings made into pending_state_ and gives them to the collections
// that exist. A missing or empty record is no error; a damaged one is reported and answered with
// kResultHandled.
ResultCode CTN3PresetManager::ReadPresetSettings() {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3PersistencyManager* store = ui != nullptr ? ui->GetPersistencyManager() : nullptr;
  if (store == nullptr) return kResultSuccess;
  vCMemFile record;
  if (store->ReadRecord(preset_menu::kSettingsRecord, &record) != kResultSuccess || record.GetLength() <= 0) {
    return kResultSuccess;
  }
  const int64_t length = record.GetLength();
  int64_t at = 0;
  while (length - at >= 4) {
    // Each round seeks to the chunk's start, so the position doesn't depend on how much the string
    // reader consumed before.
    if (record.Seek(at) != kResultSuccess) break;
    uint32_t tag = 0;
    const ResultCode read = record.ReadUInt32(tag);
    if (read != kResultSuccess) {
      (void)Tell(read, preset_menu::kSettingsDamagedText);
      return kResultHandled;
    }
    // The size takes 8 bytes, so with no more than that left there is no payload. Reading stops
    // without a message, and an empty entry would not have been kept anyway.
    if (length - record.GetPosition() <= 8) break;
    int64_t size = 0;
    if (record.ReadInt64(size) != kResultSuccess) break;
    const int64_t payload = at + kChunkHeaderSize;
    // The size is compared with what is left, not added to the position first, since a huge value
    // could overflow the sum. Entries read before the damage stay in pending_state_ for
    // collections made later.
    if (size < 0 || size > length - payload) {
      (void)Tell(kResultFileReadWriteError, preset_menu::kSettingsDamagedText);
      return kResultHandled;
    }
    if (tag == 0) {
      vCString text;
      (void)ReadChunkStringPayload(&record, size, text);
      text.TrimSet(vCString(u"\t \n\r"));
      if (!text.IsEmpty()) (void)pending_state_.Add(text);
    }
    // Moves past the payload for unknown tags as well, so chunks with a tag other than 0 are
    // skipped.
    at = payload + size;
  }
  // Those of tools whose collection exists already are restored now.
  for (int32_t i = 0; i < collections_.count; ++i) RestoreState(collections_.data[i]);
  return kResultSuccess;
}

// Gives a collection the category and preset remembered for its tool and uses the line up. Without
// a matching line the collection stays as it is.
void CTN3PresetManager::RestoreState(CTN3ResourceCollection* collection) {
  for (int32_t i = 0; i < pending_state_.count; ++i) {
    vCArray<vCString> pieces;
    (void)pending_state_.data[i].SplitByChar(pieces, u'|');
    // The first piece is the command the collection uses as its id, so "12|Inks|" belongs to the
    // collection with id 12.
    const bool mine = pieces.count > 0 && pieces.data[0].ToInt() == collection->GetId();
    if (mine) {
      (void)collection->SetCurrentCategory(pieces.count > 1 ? pieces.data[1] : pieces.data[0]);
      if (pieces.count > 2) collection->SetCurrentItemPath(pieces.data[2]);
    }
    pieces.Free();
    if (mine) {
      // The line must go, or WritePresetSettings would write it next to the collection's live
      // state. Returning at once also means the loop never runs on over the shifted array.
      pending_state_.RemoveAt(i);
      return;
    }
  }
}
