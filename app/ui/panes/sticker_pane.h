#pragma once
// CTN3StickerPane: the sticker library's resource pane (resource_pane.h).
// Its items are the sticker sheet files of the sticker manager's collection;
// each cell shows the sheet's name and its preview, which the sticker manager
// draws. Choosing a cell opens the sheet in the floating sticker sheet pane;
// two header buttons import a sheet file into the category shown and make a
// new sheet for it. A sheet file deleted or renamed through the item menu
// leaves or follows the library with it. Main thread only.
#include <cstdint>

#include "app/ui/panes/resource_pane.h"

class CStickerManager;

namespace sticker_pane {
inline constexpr int32_t kPaneId = 124100;
inline constexpr int32_t kCell = 124110;
inline constexpr int32_t kName = 124112;
inline constexpr int32_t kThumbnail = 124113;
inline constexpr int32_t kBuiltInMark = 124114;
inline constexpr int32_t kImportButton = 124126;
inline constexpr int32_t kNewSheetButton = 124127;
inline constexpr int32_t kPaneMenu = 100023;
inline constexpr char16_t kCellEntry[] = u"StickerPaneCell";
// From the sticker manager: a sticker category changed (its key).
inline constexpr uint32_t kCategoryChanged = 0xFF001105u;
inline constexpr int32_t kRecentText = static_cast<int32_t>(0xB2D05F5Bu);
// The key of the menu's custom data that names the category shown.
inline constexpr int32_t kMenuCategoryKey = static_cast<int32_t>(0xB2DFA22Eu);
}  // namespace sticker_pane

class CTN3StickerPane : public CTN3ResourcePane {
 public:
  CTN3StickerPane();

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
  void AdjustPaneMenu(vCArray<int32_t>* disabled, vCArray<int32_t>* checked, CTN3MenuInfo* info) override;
  void ApplyCellShade(CWidget* cell, int32_t shade) override;
  ResultCode OnItemDeleted(int32_t type, const vCFRef* item) override;
  void OnItemRenamed(int32_t type, const vCFRef* item, const vCString& name) override;

  // The name label's fit: while wider than the cell less 6, at most six
  // times, one size smaller as long as the size was at least 10; then the
  // label's y by its size (9: 3, 10 and 11: 2, 12: 1, 13: 0).
  static void FitNameLabel(CWidget* label, int32_t cell_width);

 private:
  CStickerManager* Manager() const;
};
