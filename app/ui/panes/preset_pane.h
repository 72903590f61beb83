#pragma once
// CTN5PresetPane: the presets of the current tool, the resource pane
// (resource_pane.h) over the tool's preset collection (preset_manager.h).
// Each cell shows a preset's icon (or its tool's picture), its name and, for
// a preset that ships with the program, the built-in mark; a click applies
// the preset to its tool and makes it the collection's current preset. The
// cell of the preset in use glows: the one the collection remembers when the
// grid is built, then the one a preset applied names, until a setting is
// changed by hand. The pane follows the current tool: its collection is that
// tool's and its category the one the tool keeps. The header's button asks
// for a new preset of the tool's settings; the item menu also puts a preset
// into the toolbox. Main thread only.
#include <cstdint>

#include "app/ui/panes/resource_pane.h"

namespace preset_pane {
inline constexpr int32_t kPaneId = 155800;
inline constexpr int32_t kPanelStateId = static_cast<int32_t>(0xFF003E84u);
inline constexpr int32_t kCell = 155801;
inline constexpr int32_t kName = 155803;
inline constexpr int32_t kIconArea = 155804;
inline constexpr int32_t kCreateButton = 155806;
inline constexpr int32_t kItemMenu = 155807;
inline constexpr int32_t kBuiltInMark = 124114;
inline constexpr int32_t kPaneMenu = 100034;
inline constexpr char16_t kCellEntry[] = u"PresetPaneCell";
// The pane menu's import entry, and the sticker spray's one more.
inline constexpr int32_t kImportPresetEntry = static_cast<int32_t>(0xB2D05F19u);
inline constexpr int32_t kManagePresets = static_cast<int32_t>(0xB2DFA145u);
inline constexpr int32_t kImportPSBrush = static_cast<int32_t>(0xB2DFA15Au);
inline constexpr int32_t kStickerSprayCommand = static_cast<int32_t>(0xB2DFA07Eu);
// The item menu's entry that puts the preset into the toolbox.
inline constexpr int32_t kAddToToolboxEntry = static_cast<int32_t>(0xB2DFA175u);
// The glow of the cell of the preset in use.
inline constexpr int32_t kLitGlow = 220;
inline constexpr int32_t kLitShadow = 100;
}  // namespace preset_pane

class CTN3ToolPreset;

class CTN5PresetPane : public CTN3ResourcePane {
 public:
  CTN5PresetPane();
  ~CTN5PresetPane() override;

  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  CTN3ResourceCollection* GetCollection() override;
  ResultCode PreviewNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) override;
  ResultCode BuildExtras() override;
  ResultCode OnCategoryShown(int32_t type) override;
  CWidget* BuildItemCell(int32_t type, int32_t index, CWidget* grid, int32_t list_mode) override;
  ResultCode OnItemChosen(CTN3Control* control) override;
  ResultCode OnItemContextMenu(CTN3Control* control) override;
  ResultCode OnAddCategory() override;
  ResultCode AddPaneMenuEntries(CTextList* list) override;
  void AdjustPaneMenu(vCArray<int32_t>* disabled, vCArray<int32_t>* checked, CTN3MenuInfo* info) override;
  ResultCode OnPaneMenuCommand(int32_t entry) override;
  void OnItemExtraCommand(const vCString& folder_name, const vCString& item_name) override;
  void ApplyCellShade(CWidget* cell, int32_t shade) override;
  // The glow that lights the preset in use (the cell's first effect over
  // its content) takes the interface tint.
  void TintCell(CWidget* cell, uint32_t tint) override;

  // The current tool's select-tool command, -1 for none.
  int32_t CurrentToolCommand();
  // The collection of the tool's command (-1 the current tool's) becomes the
  // pane's; the category is the one the collection keeps, else the first.
  void TakeToolCollection(int32_t tool_command);
  void SelectCurrentToolCategory();
  // The cell whose preset bears the preset's name glows, and no other; no
  // preset (a setting changed by hand) also makes the collection forget its
  // current preset.
  void HighlightMatchingPreset(const CTN3ToolPreset* preset);
  int32_t GetHighlightedCell() const { return highlighted_; }
  // The preset of the category and item names goes into the toolbox.
  ResultCode AddToToolbox(const vCString& category_name, const vCString& item_name);

 private:
  static void ShowLit(CWidget* cell, bool lit);
  void UpdateCreateButton();

  int32_t highlighted_ = -1;
  CTN3ResourceCollection* collection_ = nullptr;  // the preset manager's
};
