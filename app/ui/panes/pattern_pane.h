#pragma once
// CTN4PatternPane: the pattern pictures of the pattern manager's collection
// (resource_pane.h), each cell the picture fitted into its thumbnail; a
// pattern file that is gone or holds no pixels leaves its cell inactive. A
// click marks the cell and adds it to the recent patterns, a second click on
// the same cell within half a second closes the pane with OK for its owner.
// The header's import button copies a picture the user chooses into the
// category shown. Main thread only.
#include <cstdint>

#include "app/ui/panes/resource_cells.h"
#include "app/ui/panes/resource_pane.h"

class CTN4PatternManager;

namespace pattern_pane {
inline constexpr int32_t kPaneId = 150950;
inline constexpr int32_t kImportButton = 150951;
inline constexpr int32_t kCell = 124310;
inline constexpr int32_t kName = 124311;
inline constexpr int32_t kThumbnail = 124312;
inline constexpr int32_t kPaneMenu = 100054;
inline constexpr char16_t kCellEntry[] = u"PatternPaneCell";
}  // namespace pattern_pane

class CTN4PatternPane : public CTN3ResourcePane {
 public:
  CTN4PatternPane();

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

  // Does nothing.
  virtual ResultCode Reserved();
  // Closes the pane through the pane base's dismiss with the result.
  virtual ResultCode CloseWithResult(int64_t result);

 private:
  CTN4PatternManager* Manager() const;

  resource_cells::CClickTracker clicks_;
};
