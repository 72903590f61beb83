#pragma once
// CTN3CustomPickerPane: the pictures of the custom picker manager's
// collection (resource_pane.h), each a colour picker the user made; each
// cell the picture fitted into its thumbnail. A click makes the picture the
// current custom picker (a file gone meanwhile only has the collection read
// again). The header's buttons import a picture into the category shown and
// make a new picker for it; the item menu's extra entry puts the picker into
// the toolbox. Main thread only.
#include <cstdint>

#include "app/ui/panes/resource_pane.h"

class CTN3CustomPickerManager;

namespace custom_picker_pane {
inline constexpr int32_t kPaneId = 124300;
inline constexpr int32_t kCell = 124310;
inline constexpr int32_t kName = 124311;
inline constexpr int32_t kThumbnail = 124312;
inline constexpr int32_t kImportButton = 124313;
inline constexpr int32_t kCreateButton = 124314;
inline constexpr int32_t kPaneMenu = 100024;
inline constexpr char16_t kCellEntry[] = u"CustomPickerCell";
inline constexpr int32_t kCreatePickerEntry = static_cast<int32_t>(0xB2DFA0DFu);
}  // namespace custom_picker_pane

class CTN3CustomPickerPane : public CTN3ResourcePane {
 public:
  CTN3CustomPickerPane();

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
  void OnItemExtraCommand(const vCString& folder_name, const vCString& item_name) override;

  // A new picker for the category shown: nothing while a special type is
  // shown. 2 when it was asked for.
  ResultCode CreatePickerForCategory();

 private:
  CTN3CustomPickerManager* Manager() const;
};
