#pragma once
// CTN3GrainPane: the paper grain pictures of the canvas preset manager's
// grain collection (resource_pane.h), each cell the picture fitted into its
// thumbnail. Opened as the grain picker ("CID_ShowCanvasGrainPicker") it
// tells its owner the grain chosen when closed with OK: a click marks the
// cell and adds it to the recent grains, a second click on the same cell
// within half a second closes the pane. The header's import button copies a
// picture the user chooses into the category shown. Main thread only.
#include <cstdint>

#include "app/ui/panes/resource_cells.h"
#include "app/ui/panes/resource_pane.h"

class CTN3CanvasPresetManager;

namespace grain_pane {
inline constexpr int32_t kPaneId = 124500;
inline constexpr int32_t kImportButton = 124513;
inline constexpr int32_t kCell = 124510;
inline constexpr int32_t kName = 124511;
inline constexpr int32_t kThumbnail = 124512;
inline constexpr int32_t kPaneMenu = 100028;
inline constexpr char16_t kCellEntry[] = u"GrainPaneCell";
}  // namespace grain_pane

class CTN3GrainPane : public CTN3ResourcePane {
 public:
  CTN3GrainPane();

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
  void ApplyCellShade(CWidget* cell, int32_t shade) override;

  // Closes the pane through the pane base's dismiss with the result.
  virtual ResultCode CloseWithResult(int64_t result);

 private:
  CTN3CanvasPresetManager* Manager() const;

  resource_cells::CClickTracker clicks_;
};
