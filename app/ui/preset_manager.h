#pragma once
// CTN3PresetManager: the tool presets of every tool, one resource collection
// of tool preset files a tool, made the first time that tool's presets are
// needed: the built-in folder is the program's "Tool Presets" folder (string
// 234, part 0) with the tool's command name, the user folder the same inside
// the user's resources folder (string 150175, part 1, then string 234, part
// 1), where the first start's installation copies the presets that ship. The
// preset menu offers the fixed preset commands and every category's presets;
// a preset chosen there becomes the collection's current item and is applied
// to its tool.
//
// The manager is one of the UI manager's; it hears which tool is current
// (0xFF000039), the menu's choices (0xFF001135, also those of the current
// tool's five modulation menus, which switch an entry's amount between 0
// and 1), the writing of the settings file (0xFF001111) and the questions
// of each tool's current category (0xFF001123). It adds presets from the
// tool's settings, imports preset files, opens a tool's preset folder and
// puts the current preset into the toolbox.
//
// The settings record 0xFF003F9B holds one text chunk (tag 0, UTF-16, CR LF,
// NUL) for each tool whose collection has a current category or preset: the
// tool's select-tool command as a signed decimal, "|", the category, "|"
// and the preset's full path. A tool's entry is restored when its
// collection is made, which is after the first tool change.
//
// Main thread only.
#include <cstdint>

#include "app/document/resource_collection.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CTextList;
class vCStream;

namespace preset_menu {
inline constexpr int32_t kListId = 100019;
inline constexpr uint32_t kCreateNewPreset = 0xB2DFA11Fu;
inline constexpr uint32_t kTogglePresetsPanel = 0xB2DFA0C3u;
inline constexpr uint32_t kAddPresetToToolbox = 0xB2DFA175u;
inline constexpr uint32_t kResetCurrentTool = 0xB2DFA071u;
inline constexpr uint32_t kSeparator = 0xB2DFA219u;
// The disabled entry of a menu that lists no preset.
inline constexpr uint32_t kNoPresets = 0xB2D05F14u;
// Folder names: part 0 beside the program, part 1 in the user's resources.
inline constexpr uint32_t kFolderNamesText = 234u;
inline constexpr uint32_t kResourceFoldersText = 150175u;
// The detail of a preset that could not be applied.
inline constexpr uint32_t kNotAppliedText = 0xB2D05EECu;
inline constexpr uint32_t kSettingsRecord = 0xFF003F9Bu;
inline constexpr uint32_t kExtensionText = 206u;
// The current tool's modulation menus, one a row.
inline constexpr int32_t kFirstModulationList = static_cast<int32_t>(0xB2D05EA2u);
inline constexpr int32_t kLastModulationList = static_cast<int32_t>(0xB2D05EA6u);
// To the UI manager, with the category as sender and the tool's command: a
// preset was added.
inline constexpr uint32_t kPresetAdded = 0xFF001121u;
inline constexpr uint32_t kCategoryQuery = 0xFF001123u;
// The messages of failures.
inline constexpr uint32_t kFolderNotOpenedText = 0xB2D05EE9u;
inline constexpr uint32_t kNoExtensionText = 0xB2D05EDAu;
inline constexpr uint32_t kNotWrittenText = 0xB2D05EDBu;
inline constexpr uint32_t kNotAPresetText = 0xB2D05EDCu;
inline constexpr uint32_t kNotImportedText = 0xB2D05EDEu;
inline constexpr uint32_t kNoFileNameText = 0xB2D05EDFu;
inline constexpr uint32_t kOtherToolText = 0xB2D05EE0u;
inline constexpr uint32_t kFileNotTakenText = 0xB2D05EEAu;
inline constexpr uint32_t kAlreadyThereText = 0xB2D05EEBu;
inline constexpr uint32_t kNotInToolboxText = 0xB2D060DBu;
inline constexpr uint32_t kSettingsDamagedText = 0xB2D05EE2u;
inline constexpr uint32_t kNoPresetsKeptText = 0xB2D05EEDu;
// The name prompt of "Create New Preset...", and the category a new preset
// goes to when the tool has no current one.
inline constexpr uint32_t kNameQuestionText = 0xB2D06474u;
inline constexpr uint32_t kFirstCategoryText = 0xB2D06473u;
inline constexpr uint32_t kNameConfirmed = 0xFF001063u;
}  // namespace preset_menu

struct CTN4CreatePresetData;

// The question of 0xFF001123: a tool's current category by name, or set by
// key.
struct PresetCategoryQuery {
  int32_t tool_command = -1;
  vCString category;
  int32_t key = -1;
};

class CTN3PresetManager : public CTN3UIBaseObject {
 public:
  CTN3PresetManager() = default;
  ~CTN3PresetManager() override;
  CTN3PresetManager(const CTN3PresetManager&) = delete;
  CTN3PresetManager& operator=(const CTN3PresetManager&) = delete;

  // Reads the settings record. 0.
  ResultCode Initialise() {
    (void)ReadPresetSettings();
    return kResultSuccess;
  }
  // The preset collection of a tool (its select-tool command, -1 for the
  // current tool), made with its folders when create is set; null while the
  // current tool is not known, for a tool without presets (move, rotate,
  // zoom) and when the folder string or the tool's command name is missing.
  CTN3ResourceCollection* GetToolPresetCollection(int32_t tool_command, int32_t create);
  // The pop-up menu of the current tool's presets, at the screen point (null:
  // at the pointer). 0.
  ResultCode ShowPresetMenu(const Point* point);
  // The list becomes the preset menu of the tool: the fixed entries (less
  // those named in leave_out), then a separator and a sub-menu per category
  // with presets; a disabled placeholder when there are none. Disabled
  // values go to the array. 6 without list or array, 24 when the categories
  // cannot be added; 0, the list untouched, when the tool has no presets.
  ResultCode BuildPresetMenu(int32_t tool_command, CTextList* list, vCArray<int32_t>* disabled,
                             const vCArray<int32_t>* leave_out);
  // A choice of the menu: a fixed entry's command runs; a preset becomes the
  // current item of its collection and is applied. 2.
  ResultCode OnMenuChoice(int32_t list_id, int64_t value);

  // A new preset file of the tool's current settings (the record's tool,
  // -1 the current one) in the record's category (made when missing), named
  // after the record, whose name takes the extension; a name in use takes
  // the next free one ("_2", ...). The file is written beside and moved into
  // place. Failures are shown; 0.
  ResultCode AddPreset(CTN4CreatePresetData* record, vCFRef* out_file);
  // "Create New Preset...": asks for a name in the string prompt, whose
  // answer (0xFF001063) adds the preset to the tool's current category, or
  // to the first category of the string files when there is none. 0.
  ResultCode AskNewPresetName();
  // Asks for a preset file of the current tool and copies it into the
  // category. 24 when the tool has no collection, else 0 (failures shown).
  ResultCode ImportPreset(int32_t category_key);
  // Opens the current tool's user preset folder, made when missing. 24
  // without a collection, else 0.
  ResultCode ShowPresetFolder();
  // The current tool's current preset goes into the toolbox. 0.
  ResultCode AddCurrentPresetToToolbox();
  void GetCurrentCategoryName(PresetCategoryQuery* query);
  void SetCurrentCategoryByKey(const PresetCategoryQuery* query);
  // Record 0xFF003F9B: 0 or the write's error (nothing without an entry).
  ResultCode WritePresetSettings(vCStream* stream);
  // 0, or 2 after telling of a damaged record.
  ResultCode ReadPresetSettings();

  // The item check of every preset collection.
  static int32_t IsPresetFile(vCStream* file, CTN3ResourceCategory* category);
  // What choosing a preset does: it is applied to its tool, a failure shown
  // to the user. 6 for a missing collection, category or item, else 0.
  static ResultCode ApplyChosenPreset(CTN3ResourceCollection* collection, int32_t category_key, int32_t index);

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  int32_t GetCurrentTool() const { return current_tool_; }

 private:
  // The current tool's command, asked of the backbone when not known yet.
  int32_t ResolveCurrentTool();
  // The backbone's current tool, as its select-tool command.
  int32_t AskCurrentTool();
  // A modulation menu's choice.
  void ToggleModulation(int32_t list_id, int64_t value);
  // The kept settings entry of the collection's tool, applied once.
  void RestoreState(CTN3ResourceCollection* collection);

  int32_t current_tool_ = -1;
  int32_t menu_tool_ = -1;
  vCArray<CTN3ResourceCollection*> collections_;  // owned
  CTextList* menu_list_ = nullptr;                 // owned
  // Settings entries of tools whose collection is not made yet.
  vCArray<vCString> pending_state_;
};
