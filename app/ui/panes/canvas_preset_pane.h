#pragma once
// CTN3CanvasPane: the canvas presets (".cpr" files) of the canvas preset
// manager's collection (resource_pane.h). Each cell shows the preset's paper
// as rendered on one small preview canvas the pane keeps for all its cells.
// As a browser a click applies the preset to the painting; as a modal picker
// (the new-painting dialog's) a click loads it into the pane's own preset and
// a second click on the same cell within half a second closes the pane with
// OK. The header holds the import button and the canvas menu (the paper
// grain picker, the canvas colour, forgetting the kept preset, a grain from
// a picture file). Main thread only.
#include <cstdint>

#include "app/ui/panes/resource_cells.h"
#include "app/ui/panes/resource_pane.h"

class CProxyCanvas;
class CTN3CanvasPreset;
class CTN3CanvasPresetManager;

namespace canvas_preset_pane {
inline constexpr int32_t kPaneId = 124400;
inline constexpr int32_t kImportButton = 124404;
inline constexpr int32_t kMenuButton = 124406;
inline constexpr int32_t kCell = 124410;
inline constexpr int32_t kName = 124411;
inline constexpr int32_t kThumbnail = 124412;
inline constexpr int32_t kCanvasMenu = 124420;
inline constexpr int32_t kPaneMenu = 100027;
inline constexpr char16_t kCellEntry[] = u"CanvasPresetCell";
// The preview canvas all cells are rendered on.
inline constexpr int32_t kPreviewWidth = 120;
inline constexpr int32_t kPreviewHeight = 82;
inline constexpr uint32_t kPreviewBackground = 0xFF6070A0u;
inline constexpr uint32_t kSampleColour = 0xFF6060FFu;
// The canvas menu's entries.
inline constexpr int32_t kGrainPickerEntry = static_cast<int32_t>(0xB2D05F85u);
inline constexpr int32_t kCanvasColourEntry = static_cast<int32_t>(0xB2D05F86u);
inline constexpr int32_t kNothingEntry = static_cast<int32_t>(0xB2D05F87u);
inline constexpr int32_t kForgetPresetEntry = static_cast<int32_t>(0xB2D05F88u);
inline constexpr int32_t kGrainFileEntry = static_cast<int32_t>(0xB2D05F89u);
inline constexpr int32_t kAddPresetEntry = static_cast<int32_t>(0xB2DFA09Fu);
}  // namespace canvas_preset_pane

class CTN3CanvasPane : public CTN3ResourcePane {
 public:
  CTN3CanvasPane();
  ~CTN3CanvasPane() override;

  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  CTN3ResourceCollection* GetCollection() override;
  ResultCode PreviewNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) override;
  ResultCode AddSpecialCategories() override;
  ResultCode BuildExtras() override;
  ResultCode OnCategoryShown(int32_t type) override;
  CWidget* BuildItemCell(int32_t type, int32_t index, CWidget* grid, int32_t list_mode) override;
  ResultCode OnItemChosen(CTN3Control* control) override;
  ResultCode OnItemContextMenu(CTN3Control* control) override;
  ResultCode OnAddCategory() override;
  ResultCode AddPaneMenuEntries(CTextList* list) override;
  ResultCode OnPaneMenuCommand(int32_t entry) override;
  void ApplyCellShade(CWidget* cell, int32_t shade) override;

  // Closes the pane through the pane base's dismiss with the result.
  virtual ResultCode CloseWithResult(int64_t result);

  // The canvas menu's entries: 2 for the menu's own, 0 for others.
  ResultCode OnCanvasMenuCommand(int32_t menu_id, int32_t entry);
  // The picker's preset: the owner gives one (the pane then owns it), and a
  // chosen cell's preset is loaded into it.
  void SetLoadedPreset(CTN3CanvasPreset* preset);
  CTN3CanvasPreset* GetLoadedPreset() const { return loaded_; }
  CProxyCanvas* GetPreviewCanvas() const { return preview_; }

 private:
  CTN3CanvasPresetManager* Manager() const;
  // The preset's paper rendered into the cell's thumbnail.
  void RenderPreset(CWidget* cell, const vCFRef& item);

  CProxyCanvas* preview_ = nullptr;    // owned
  CTN3CanvasPreset* loaded_ = nullptr;  // owned
  resource_cells::CClickTracker clicks_;
};
