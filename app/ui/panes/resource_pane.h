#pragma once
// CTN3ResourcePane: the base of the panes that browse a resource collection
// (resource_collection.h): a column of category rows on the left (the
// special categories, such as the recently used items, above them), a grid
// of cells for the items of the category shown, a scroll bar for each, the
// pane menu and an item menu with the item commands (delete, rename,
// duplicate, move to another category, restoring the built-in items). A
// derived pane names its collection and makes each cell; the base keeps the
// category rows, the grid's geometry and the commands.
//
// A category is shown by its type: a category's key (1000 and above), or a
// special type below 1000 (1 the default: the recent items when there are
// any, else the first category; 2 the one shown last; 3 the recent items;
// other values a derived pane's own, which it fills in LoadSpecialCategory).
//
// Docked into a panel the pane is a one-column list 210 wide; floating it is
// 441 wide with the category column beside the grid.
//
// The commands ask through the prompts (the yes/no dialog, the string prompt,
// the add-to-category dialog) with the pane as their target; the item's index
// travels in the prompt's custom data and is checked again when the answer
// comes. Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"
#include "framework/core/wide_string.h"

class CTN3MenuInfo;
class CTN3PopupListControl;
class CTN3ResourceCategory;
class CTN3ResourceCollection;
class CTextList;
class CWidgetEffectBase;
class vCFRef;

namespace resource_pane {
// The layout's widgets, found by id.
inline constexpr int32_t kHeader = 123101;
inline constexpr int32_t kSpecialHolder = 123102;
inline constexpr int32_t kItemArea = 123104;
inline constexpr int32_t kItemMenu = 123107;
inline constexpr int32_t kItemMenuVariant = 123108;
inline constexpr int32_t kCategoryViewport = 123110;
inline constexpr int32_t kCategoryContent = 123111;
inline constexpr int32_t kSpecialArea = 123112;
inline constexpr int32_t kGridViewport = 123120;
inline constexpr int32_t kGridContent = 123121;
inline constexpr int32_t kEmptyText = 123122;
inline constexpr int32_t kCategoryScrollBar = 123130;
inline constexpr int32_t kGridScrollBar = 123131;
inline constexpr int32_t kFiller = 123140;
inline constexpr int32_t kCategoryRow = 123150;
inline constexpr int32_t kCategoryButton = 123152;
inline constexpr int32_t kCategoryLabel = 123153;
inline constexpr int32_t kAddCategory = 123160;
inline constexpr int32_t kCategoryPopup = 123165;
inline constexpr int32_t kCategoryPopupList = 123166;
inline constexpr int32_t kCategoryPopupSeed = 123169;
// The resource entries the pane makes widgets from, by name.
inline constexpr char16_t kCategoryRowEntry[] = u"ResourceCategoryRow";
inline constexpr char16_t kSpecialAreaEntry[] = u"ResourceSpecialArea";
// The filler is the stencil library's cell layout (124010) with its children
// taken away: one layout of the cells' size for every resource pane.
inline constexpr char16_t kFillerEntry[] = u"StencilLibraryCell";
inline constexpr char16_t kCategoryPopupEntry[] = u"ResourceCategoryPopup";

// Category types below the keys.
inline constexpr int32_t kDefaultType = 1;
inline constexpr int32_t kPreviousType = 2;
inline constexpr int32_t kRecentType = 3;
inline constexpr int32_t kFirstCategoryKey = 1000;

// The widths of the two looks.
inline constexpr int32_t kGridWidth = 441;
inline constexpr int32_t kListWidth = 210;
inline constexpr int32_t kGridAreaOffset = 175;

// Menu entries, prompt texts and the keys of the prompts' custom data.
inline constexpr int32_t kSeparatorEntry = static_cast<int32_t>(0xB2D05E19u);
inline constexpr int32_t kRestoreEntry = static_cast<int32_t>(0xB2D06181u);
inline constexpr int32_t kDeleteEntry = static_cast<int32_t>(0xB2D060A7u);
inline constexpr int32_t kRenameEntry = static_cast<int32_t>(0xB2D060A8u);
inline constexpr int32_t kExtraEntry = static_cast<int32_t>(0xB2D060D7u);
inline constexpr int32_t kMoveEntry = static_cast<int32_t>(0xB2D06135u);
inline constexpr int32_t kDuplicateEntry = static_cast<int32_t>(0xB2D06136u);
inline constexpr int32_t kAddPresetCategoryEntry = static_cast<int32_t>(0xB2DFA120u);
inline constexpr int32_t kItemKey = static_cast<int32_t>(0xB2DFA220u);
inline constexpr int32_t kPurposeKey = static_cast<int32_t>(0xB2DFA225u);
inline constexpr int32_t kFailureTitle = static_cast<int32_t>(0xB2D060A4u);

// Notices the pane follows.
inline constexpr uint32_t kCategoryScanned = 0xFF001157u;   // the category's key
inline constexpr uint32_t kCollectionReloaded = 0xFF001178u;
inline constexpr uint32_t kStringAnswer = 0xFF001063u;      // a StringPromptAnswer*
inline constexpr uint32_t kCategoryChosen = 0xFF00106Au;    // a vCFRef*, the set-up as sender
inline constexpr uint32_t kYesNoAnswer = 0xFF00113Du;       // 1 yes, 0 no; the dialog as sender
// To the owner of a pane closed with OK: the chosen item (a vCFRef*).
inline constexpr uint32_t kItemPicked = 0xFF001159u;

// The characters a name may not hold: a name holding any would lead its
// file into another folder or fail on some file systems.
bool IsForbiddenNameCharacter(char16_t c);
// The colour the category rows highlight in: the accent colour, or light
// grey where it is too grey or too pale to show (saturation below 0.2,
// lightness below 0.5 or above 0.95; the loose rule of a special row's
// first colouring: saturation below 0.3 or lightness above 0.95).
uint32_t RowHighlightColour(uint32_t accent, bool loose);
// The name as the rename takes it: blanks, tabs and line ends trimmed at both
// ends; empty when what remains holds a forbidden character.
vCString CleanItemName(const vCString& name);
}  // namespace resource_pane

class CTN3ResourcePane : public CTN5Pane {
 public:
  CTN3ResourcePane();
  ~CTN3ResourcePane() override;

  // ---- the pane base's operations ----
  // 22 without the two viewports and their contents; 24 when a scroll bar
  // cannot be made; the derived pane's AddSpecialCategories and BuildExtras.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The category rows anew and the category the collection keeps (by name),
  // else the one shown last. The set-up (1, 0) shows the pane as it was.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnDockLook(int32_t docked) override;
  // The accent colour: the rows' highlight, the cells' selection glow.
  ResultCode OnUIState(const void* ui_state) override;
  uint32_t GetAccent() const { return accent_; }
  // The rows' and cells' faces and texts, the filler, the pop-up.
  ResultCode OnShadeChanged(int32_t new_shade) override;
  ResultCode OnDismissed(int64_t result) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnControlRightClicked(CTN3Control* control, Point point) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;
  // The list look's category pop-up: the chosen entry's category is shown.
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;

  // ---- what a derived pane gives ----
  virtual CTN3ResourceCollection* GetCollection() = 0;
  // Sees every message first; non-zero ends its handling.
  virtual ResultCode PreviewNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high);
  virtual ResultCode AddSpecialCategories();
  virtual ResultCode BuildExtras();
  virtual ResultCode LoadSpecialCategory(int32_t type);
  virtual ResultCode OnCategoryShown(int32_t type);
  // The number of cells; -1 the number of items.
  virtual int32_t GetItemCount(int32_t type);
  // One cell, added to the grid or not (the base adds it); null leaves it out.
  virtual CWidget* BuildItemCell(int32_t type, int32_t index, CWidget* grid, int32_t list_mode);
  // A control was pressed; 2 when the derived pane took it.
  virtual ResultCode OnItemChosen(CTN3Control* control);
  virtual ResultCode OnItemContextMenu(CTN3Control* control);
  virtual ResultCode OnAddCategory();
  virtual ResultCode AddPaneMenuEntries(CTextList* list);
  virtual void AdjustPaneMenu(vCArray<int32_t>* disabled, vCArray<int32_t>* checked, CTN3MenuInfo* info);
  virtual ResultCode OnPaneMenuCommand(int32_t entry);
  virtual int32_t CanShowItemMenu(int32_t type);
  virtual int32_t IsItemEditable(const vCFRef* item);
  virtual ResultCode OnItemDeleted(int32_t type, const vCFRef* item);
  virtual void OnItemRenamed(int32_t type, const vCFRef* item, const vCString& name);
  virtual void OnItemDuplicated(int32_t type, const vCFRef* item, const vCString& name);
  virtual void OnItemMoved(int32_t type, int32_t target_key, const vCString& target);
  virtual void OnItemExtraCommand(const vCString& folder_name, const vCString& item_name);
  virtual void ApplyCellShade(CWidget* cell, int32_t shade);
  // Non-zero refuses the switch.
  virtual ResultCode OnListModeChanging(int32_t list_mode);
  // A category's items were taken from the collection (before the cells).
  virtual void OnItemsLoaded(int32_t type);
  // The grid's cells are about to go.
  virtual void BeforeClearGrid();
  // A cell takes the interface tint: the base's, the selection glow over
  // the cell's children (a layout's list 1).
  virtual void TintCell(CWidget* cell, uint32_t tint);

  // ---- the pane's own ----
  ResultCode SelectCategory(int32_t type, int32_t redraw);
  ResultCode RebuildCategoryList();
  ResultCode RebuildItemGrid(int32_t type, int32_t redraw);
  // The category column scrolls the least that shows the type's row whole.
  void ScrollCategoryIntoView(int32_t type);
  ResultCode AddSpecialCategoryButton(int32_t type, int32_t string_id);
  // Moves the widget into the header and makes it a push button of the pane.
  ResultCode AddActionButton(CWidget* widget);
  ResultCode SetListMode(int32_t list_mode);
  ResultCode ResetToDefaultCategory();
  ResultCode RestoreBuiltInItems();
  ResultCode ShowPaneMenu(CTN3Control* control);
  ResultCode ShowItemMenu(int32_t index);
  // The list look's category pop-up, made in the root when missing, and its
  // entries: the special rows, a separator, then one per category (the
  // category's key as its value). Null without the pop-up's layout.
  CWidget* CreateCategoryPopup();
  void FillCategoryPopup();
  // The pane's list of the pop-up's entries, kept in the list pool under
  // the pane's id.
  CTextList* CategoryPopupList();

  // The item commands. Delete asks first unless confirmed or Shift is held;
  // rename without a name asks for one; move to key -1 asks for the category.
  ResultCode DeleteItem(int32_t index, int32_t confirmed);
  ResultCode RenameItem(int32_t index, const vCString& name, int32_t named);
  ResultCode DuplicateItem(int32_t index);
  ResultCode MoveItem(int32_t index, int32_t target_key, const vCString& target);
  // The rename prompt's check: refuses a name a file of the item's folder has.
  static int32_t ValidateItemName(CTN5Pane* prompt, const vCString& text, int32_t* message_id, int32_t* title_id);

  void SetCurrentItemPath(const vCString& path);
  vCFRef* GetCurrentItemRef() const { return current_item_; }
  // The folder new items of the category shown go to: false when a special
  // type is shown.
  bool GetCategoryFolder(vCFRef* out);

  int32_t GetCurrentType() const { return current_type_; }
  int32_t GetPreviousType() const { return previous_type_; }
  int32_t IsListMode() const { return list_mode_; }
  int32_t CountItems() const { return items_.count; }
  const vCFRef* ItemAt(int32_t index) const;
  int32_t CountCells() const { return cells_.count; }
  CWidget* CellAt(int32_t index) const;
  CTN5BorderlessButton* CellButtonAt(int32_t index) const {
    return index >= 0 && index < cells_.count ? cells_.data[index] : nullptr;
  }
  int32_t CountCategoryButtons() const { return category_buttons_.count; }
  CWidget* CategoryButtonWidget(int32_t index) const;
  CWidget* GetGridContent() const { return grid_content_; }

 protected:
  // The item's name: its file name without folder and extension.
  static vCString ItemName(const vCFRef& item);
  bool ValidIndex(int32_t index) const { return index >= 0 && index < items_.count; }
  // A copy of the item among the items shown, at the index (clamped).
  ResultCode InsertItem(int32_t index, const vCFRef& item);
  // The category of the type shown, or null.
  CTN3ResourceCategory* ShownCategory();
  // The entries of the text list appended to the list; 6 for a null list.
  static ResultCode AppendTextList(CTextList* list, int32_t text_list_id);
  // The item menu of a cell of the id (its index in the cell's user data 0);
  // nothing for another control.
  ResultCode ShowCellMenu(CTN3Control* control, int32_t cell_id);
  // The command run with the pane as its target.
  ResultCode RunCommand(uint32_t command);
  // The pane menu is built again when it next opens: a derived pane whose
  // entries follow what it shows.
  void ForgetPaneMenu();
  // A glow or gradient in the tint, grey where the tint is too dull to show.
  static void TintGlow(CWidgetEffectBase* glow, uint32_t tint);

  int32_t column_count_ = 2;
  int32_t item_menu_variant_ = 0;
  // A derived pane's own item menu (its entries the base's), 0 for the base's.
  int32_t item_menu_list_ = 0;

 private:
  void DeleteItems();
  void DeleteCells();
  void DeleteCategoryButtons();
  // A category row (from its entry) for the type, labelled with the text.
  CWidget* MakeCategoryRow(int32_t type, int32_t index, const vCString& name, vCArray<CTN5BorderlessButton*>* into);
  void HighlightType(int32_t type);
  // The yes/no prompt about the item at the index, "not now" its second
  // button.
  ResultCode AskYesNo(int32_t title, uint32_t message, int32_t yes_label, int32_t index);
  ResultCode ShowFailurePrompt(int32_t index);
  // The common start of the item commands: the item at the index; null
  // without a collection, for an index out of range, and (when refused) for
  // a built-in item.
  const vCFRef* CommandItem(int32_t index, bool refuse_built_in);
  void OpenItemFolder(int32_t index);
  ResultCode HandleYesNo(CTN5Pane* dialog, int64_t answer);
  // The cell or category row the sender is: these buttons are made with the
  // grid and the rows, outside the pane's controls, so the base routes none
  // of their clicks.
  CTN3Control* RowButtonOf(vCCmdTarget* sender) const;

  vCArray<vCFRef*> items_;                            // owned
  int32_t previous_type_ = resource_pane::kDefaultType;
  vCArray<CTN5BorderlessButton*> category_buttons_;   // owned
  vCArray<CTN5BorderlessButton*> special_buttons_;    // owned
  CWidget* category_content_ = nullptr;
  CWidget* category_viewport_ = nullptr;
  int32_t current_type_ = -1;
  vCArray<CTN5BorderlessButton*> cells_;              // owned
  CWidget* grid_content_ = nullptr;
  CWidget* grid_viewport_ = nullptr;
  int32_t grid_width_ = 0;  // the layout's, which the floating look keeps
  CTN3ScrollBar* category_scroll_ = nullptr;          // in the controls
  CTN3ScrollBar* grid_scroll_ = nullptr;              // in the controls
  vCFRef* current_item_ = nullptr;                    // owned
  int32_t list_mode_ = 0;
  uint32_t accent_ = 0xFFD0D0D0u;                     // the interface's, from Build on
  CTextList* pane_menu_ = nullptr;                    // owned
  CWidget* category_popup_ = nullptr;                 // in the root's tree
  CTN3PopupListControl* popup_control_ = nullptr;     // in the controls
};
