/*
 * Runs a pane that shows one category of a resource collection: a column of category rows, a grid
 * of item cells, and menus and prompts to delete, rename, duplicate and move items. Derived panes
 * fill in the hooks that make cells and react to choices. Build finds the widgets and Setup picks
 * a category; from then on SelectCategory copies a category's items into items_ and
 * RebuildItemGrid makes a cell for them. OnMessage turns clicks and dialog answers into calls to
 * the item commands, which end by selecting the category again. Cells, menus and dialogs name an
 * item by its index in items_, so an index fits only the list it was taken from.
 */
#include "app/ui/panes/resource_pane.h"

#include <algorithm>
#include <cmath>

#include "app/document/resource_collection.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_utils.h"
#include "framework/core/resource_pool.h"
#include "framework/core/folder_ref.h"
#include "framework/core/shell_open.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/shadow_effects.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace resource_pane {

// Besides the listed characters, the control characters below 0x20 are refused; a space is 0x20
// and passes.
bool IsForbiddenNameCharacter(char16_t c) {
  switch (c) {
    case u'\\': case u'/': case u':': case u'*': case u'?': case u'<': case u'>': case u'"': case u'|':
      return true;
    default:
      return c < 0x20;
  }
}

// Replaces an accent too pale or dull to show on a row with kGreyTint. The two settings differ
// both ways: saturation 0.25 with lightness 0.6 turns grey when loose but stays when strict, while
// saturation 0.5 with lightness 0.4 stays when loose and turns grey when strict.
uint32_t RowHighlightColour(uint32_t accent, bool loose) {
  float lightness = 0.0f;
  float saturation = 0.0f;
  ColourLightnessSaturation(accent, &lightness, &saturation);
  const bool dull = loose ? saturation < 0.3f || lightness > 0.95f
                          : saturation < 0.2f || lightness < 0.5f || lightness > 0.95f;
  return dull ? kGreyTint : accent;
}

// Trims the ends and refuses the whole name if a forbidden character is left; nothing is cut out
// of the middle. " sky " gives "sky", and "a:b" gives an empty string. A blank name gives an empty
// string too, so callers that must tell the two apart have to trim the text themselves, as
// ValidateItemName does.
vCString CleanItemName(const vCString& name) {
  const vCString trimmed = name.Trimmed(vCString(u" \t\n\r"));
  for (int32_t i = 0; i < trimmed.GetLength(); ++i) {
    if (IsForbiddenNameCharacter(trimmed[i])) return vCString();
  }
  return trimmed;
}

}  // namespace resource_pane

namespace {

using namespace resource_pane;

constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr CommandId kShowAddItemToCategory = 0xB2DFA1D5u;
constexpr uint32_t kDeleteMessageText = 0xB2D060A9u;
constexpr int32_t kDeleteYes = static_cast<int32_t>(0xB2D05E23u);
constexpr int32_t kNotNow = static_cast<int32_t>(0xB2D05E0Eu);
constexpr uint32_t kFailureMessageText = 0xB2D060A5u;
constexpr int32_t kShowFolderButton = static_cast<int32_t>(0xB2D060A6u);
constexpr int32_t kNameTakenTitle = static_cast<int32_t>(0xB2D060AAu);
constexpr int32_t kNameTakenMessage = static_cast<int32_t>(0xB2D060ABu);
constexpr int32_t kNameRefusedMessage = static_cast<int32_t>(0xB2D0613Bu);
constexpr uint32_t kCopyWordText = 0xB2D0613Au;
constexpr uint32_t kNoFreeNameText = 0xB2D06137u;
constexpr uint32_t kFileMissingText = 0xB2D05EF0u;
constexpr uint32_t kFolderNotOpenedText = 0xB2D05EE9u;
constexpr uint32_t kCategoryNotShownText = 0xB2D05EEDu;
constexpr int32_t kRowHighlight = 90;
// Besides being opacities, this value and kRowHighlight are stored in a row button's user data 3,
// where HighlightType uses them to find the row held until now. They must stay different.
constexpr int32_t kHeldHighlight = 200;
constexpr int32_t kRowBlendMode = 5;
constexpr uint32_t kDarkCell = 0xFF303030u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int32_t kRowEffectLight = 128;
constexpr int32_t kRowEffectDark = 100;

// A string can have several parts; Build joins parts 0 and 1 of the empty-grid text.
vCString TextOf(uint32_t id, int32_t part = 0) {
  vCString text;
  GetResourceString(text, id, part);
  return text;
}

void ReportWithText(ResultCode code, uint32_t text_id) { ReportError(code, TextOf(text_id)); }

CWidget* MakeWidget(const char16_t* name) { return CreateWidgetByName(vCString(name), nullptr); }

void SetLabel(CWidget* widget, const vCString& text) {
  auto* label = dynamic_cast<CTxWidget*>(widget);
  if (label == nullptr) return;
  label->SetText(text, 1, 0);
  FitWidgetText(label, 0, 14.0f, 10.0f);
}

// Does nothing for null or for a widget that cannot take a colour, and leaves a widget alone when
// it already has the wanted one.
void Colour(CWidget* widget, uint32_t colour) {
  auto* coloured = dynamic_cast<CCoWidget*>(widget);
  if (coloured == nullptr) return;
  uint32_t now = 0;
  coloured->GetColour(&now);
  if (now != colour) coloured->SetColour(colour, 0);
}

// A composite cell's own face by the shade (other cells draw their own).
void ShadeCellFace(CWidget* cell, int32_t shade) {
  if (cell != nullptr && cell->GetTypeTag() == WidgetTypeTag::kCoWidget) Colour(cell, shade != 0 ? kDarkCell : kWhite);
}

// A category row by the shade: its label, its face and its first effect,
// and the button's first child.
void ShadeRow(CWidget* button_widget, int32_t shade) {
  // The button has to be a direct child of its row, because the row is reached through GetParent.
  CWidget* row = button_widget != nullptr ? button_widget->GetParent() : nullptr;
  if (row == nullptr) return;
  const bool dark = shade != 0;
  Colour(row->FindById(resource_pane::kCategoryLabel), dark ? kWhite : kBlack);
  Colour(row, dark ? kBlack : kWhite);
  if (CWidgetEffectBase* effect = row->GetEffect0(0)) (void)effect->SetOpacity(dark ? kRowEffectDark : kRowEffectLight, 0);
  if (button_widget->GetChildCount() > 0) Colour(button_widget->GetChild(0), dark ? kWhite : kBlack);
}

// The folder part of the item's path, with its separator.
vCString FolderOf(const vCFRef& item) { return item.GetFolder(); }

}  // namespace

CTN3ResourcePane::CTN3ResourcePane() {
  // The id also serves as the id of the pane menu and of the pooled category list, so panes with
  // the same id find the same pooled list.
  paneId = 124000;
  resizable = 1;
  minContentHeight = 200;
  current_item_ = new vCFRef();
}

CTN3ResourcePane::~CTN3ResourcePane() {
  DeleteItems();
  DeleteCells();
  DeleteCategoryButtons();
  // The special buttons last as long as the pane: RebuildCategoryList replaces the ordinary
  // category buttons but leaves these alone.
  for (int32_t i = 0; i < special_buttons_.count; ++i) special_buttons_.data[i]->destroy(1);
  special_buttons_.Free();
  delete current_item_;
  delete pane_menu_;
}

// items_ owns its entries. After this call any pointer from ItemAt is dangling, and the indices
// kept by cells no longer match an item until the grid is rebuilt.
void CTN3ResourcePane::DeleteItems() {
  for (int32_t i = 0; i < items_.count; ++i) delete items_.data[i];
  items_.Free();
}

// Destroys the button controls; the cell widgets they were attached to are removed separately by
// RebuildItemGrid, after this call.
void CTN3ResourcePane::DeleteCells() {
  for (int32_t i = 0; i < cells_.count; ++i) cells_.data[i]->destroy(1);
  cells_.Free();
}

void CTN3ResourcePane::DeleteCategoryButtons() {
  for (int32_t i = 0; i < category_buttons_.count; ++i) category_buttons_.data[i]->destroy(1);
  category_buttons_.Free();
}

const vCFRef* CTN3ResourcePane::ItemAt(int32_t index) const { return ValidIndex(index) ? items_.data[index] : nullptr; }

// The index counts cells, not items. RebuildItemGrid skips items that give no cell, so the two can
// drift apart: if item 1 of 3 has no cell, CellAt(1) is the cell of item 2. The item index is in
// the widget's user data 0.
CWidget* CTN3ResourcePane::CellAt(int32_t index) const {
  return index >= 0 && index < cells_.count ? cells_.data[index]->GetWidget() : nullptr;
}

CWidget* CTN3ResourcePane::CategoryButtonWidget(int32_t index) const {
  return index >= 0 && index < category_buttons_.count ? category_buttons_.data[index]->GetWidget() : nullptr;
}

vCString CTN3ResourcePane::ItemName(const vCFRef& item) { return item.ExtractName(); }

// Finds the control behind a message sender by comparing addresses, so the sender needs no
// downcast. Null means that the sender is neither a cell nor a category or special row, and
// OnMessage then leaves the click to the base pane.
CTN3Control* CTN3ResourcePane::RowButtonOf(vCCmdTarget* sender) const {
  if (sender == nullptr) return nullptr;
  for (const vCArray<CTN5BorderlessButton*>* list : {&cells_, &category_buttons_, &special_buttons_}) {
    for (int32_t i = 0; i < list->count; ++i) {
      if (static_cast<vCCmdTarget*>(list->data[i]) == sender) return list->data[i];
    }
  }
  return nullptr;
}

// ---- what a derived pane gives: the plain answers ----

ResultCode CTN3ResourcePane::PreviewNotification(uint32_t, vCCmdTarget*, int32_t, int32_t) { return kResultSuccess; }
ResultCode CTN3ResourcePane::AddSpecialCategories() { return kResultSuccess; }
ResultCode CTN3ResourcePane::BuildExtras() { return kResultSuccess; }
ResultCode CTN3ResourcePane::LoadSpecialCategory(int32_t) { return kResultSuccess; }
ResultCode CTN3ResourcePane::OnCategoryShown(int32_t) { return kResultSuccess; }
// A negative count tells RebuildItemGrid to use the number of loaded items; a derived pane returns
// its own count when its cells do not come one for one from items_.
int32_t CTN3ResourcePane::GetItemCount(int32_t) { return -1; }
// Null makes RebuildItemGrid skip the item without leaving a gap. A derived pane may return a cell
// without a parent or one it has already put into the grid.
CWidget* CTN3ResourcePane::BuildItemCell(int32_t, int32_t, CWidget*, int32_t) { return nullptr; }
// OnButton asks this first for each click, category rows and the add button included.
// kResultHandled ends the click there; other answers let OnButton go on.
ResultCode CTN3ResourcePane::OnItemChosen(CTN3Control*) { return kResultSuccess; }
ResultCode CTN3ResourcePane::OnItemContextMenu(CTN3Control*) { return kResultSuccess; }
ResultCode CTN3ResourcePane::OnAddCategory() { return kResultSuccess; }
ResultCode CTN3ResourcePane::AddPaneMenuEntries(CTextList*) { return kResultSuccess; }
void CTN3ResourcePane::AdjustPaneMenu(vCArray<int32_t>*, vCArray<int32_t>*, CTN3MenuInfo*) {}
ResultCode CTN3ResourcePane::OnPaneMenuCommand(int32_t) { return kResultSuccess; }
int32_t CTN3ResourcePane::CanShowItemMenu(int32_t) { return 1; }
int32_t CTN3ResourcePane::IsItemEditable(const vCFRef*) { return 1; }
// The item passed here is a local copy of DeleteItem's, valid only during the call, and its file
// may already be gone.
ResultCode CTN3ResourcePane::OnItemDeleted(int32_t, const vCFRef*) { return kResultSuccess; }
void CTN3ResourcePane::OnItemRenamed(int32_t, const vCFRef*, const vCString&) {}
void CTN3ResourcePane::OnItemDuplicated(int32_t, const vCFRef*, const vCString&) {}
void CTN3ResourcePane::OnItemMoved(int32_t, int32_t, const vCString&) {}
void CTN3ResourcePane::OnItemExtraCommand(const vCString&, const vCString&) {}
void CTN3ResourcePane::ApplyCellShade(CWidget*, int32_t) {}
ResultCode CTN3ResourcePane::OnListModeChanging(int32_t) { return kResultSuccess; }
void CTN3ResourcePane::OnItemsLoaded(int32_t) {}
void CTN3ResourcePane::BeforeClearGrid() {}

// Stores a copy of the reference, so the caller keeps its own. The index is clamped: with 3 items,
// -1 inserts at 0 and 9 appends at 3. Existing cells keep their old indices, so the grid has to be
// rebuilt afterwards.
ResultCode CTN3ResourcePane::InsertItem(int32_t index, const vCFRef& item) {
  auto* copy = new vCFRef(item);
  if (copy == nullptr) return kResultOutOfMemory;
  const ResultCode added = items_.InsertAt(std::clamp(index, 0, items_.count), copy);
  // The array did not take the copy, so it is still owned here.
  if (added != kResultSuccess) delete copy;
  return added;
}

// ---- what the derived panes share ----

ResultCode CTN3ResourcePane::AppendTextList(CTextList* list, int32_t text_list_id) {
  if (list == nullptr) return kResultBadParameter;
  CTextList* entries = LoadTextList(text_list_id, nullptr, nullptr, nullptr);
  // A list that does not load adds nothing and is no error, so the rest of the menu still appears.
  if (entries == nullptr) return kResultSuccess;
  for (int32_t i = 0; i < entries->GetCount(); ++i) {
    vCString text;
    entries->GetTextCopy(text, i);
    (void)list->AddEntry(text, entries->GetValue(i));
  }
  return kResultSuccess;
}

ResultCode CTN3ResourcePane::ShowCellMenu(CTN3Control* control, int32_t cell_id) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  // Controls other than the wanted kind of cell are ignored with success, because user data 0 is
  // an item index on cells only.
  if (widget == nullptr || widget->GetResourceId() != cell_id) return kResultSuccess;
  return ShowItemMenu(static_cast<int32_t>(widget->GetUserData(0)));
}

ResultCode CTN3ResourcePane::RunCommand(uint32_t command) {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->ExecuteCommand(command, 0, 0, this, 0) : kResultSuccess;
}

// ---- building and set-up ----

ResultCode CTN3ResourcePane::Build(int32_t, int32_t) {
  // The content widget is preferred; a pane without one keeps its layout directly under the root
  // widget.
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (root == nullptr) return kResultResourceNotFound;
  category_viewport_ = root->FindById(kCategoryViewport);
  category_content_ = category_viewport_ != nullptr ? category_viewport_->FindById(kCategoryContent) : nullptr;
  grid_viewport_ = root->FindById(kGridViewport);
  grid_content_ = grid_viewport_ != nullptr ? grid_viewport_->FindById(kGridContent) : nullptr;
  // The category column and the grid are required. The scroll bars, the empty text and the add
  // button below are optional, though a scroll bar that is there and cannot be attached fails the
  // build.
  if (category_content_ == nullptr || grid_content_ == nullptr) return kResultResourceNotFound;
  // Kept because SetListMode narrows the grid; returning to the normal look restores this width.
  grid_width_ = grid_content_->GetWidth();
  if (CWidget* bar = root->FindById(kCategoryScrollBar)) {
    category_scroll_ = AddScrollBar(bar, category_viewport_, category_content_, 0);
    if (category_scroll_ == nullptr) return kResultCreateFailed;
  }
  if (CWidget* bar = root->FindById(kGridScrollBar)) {
    grid_scroll_ = AddScrollBar(bar, grid_viewport_, grid_content_, 0);
    if (grid_scroll_ == nullptr) return kResultCreateFailed;
  }
  if (auto* empty = dynamic_cast<CTxWidget*>(root->FindById(kEmptyText))) {
    empty->SetText(TextOf(static_cast<uint32_t>(kEmptyText), 0) + vCString(u"\n") +
                       TextOf(static_cast<uint32_t>(kEmptyText), 1),
                   1, 0);
    (void)textWidgets.Add(empty);
  }
  // Read before the special categories are added, since MakeCategoryRow colours a new row from
  // accent_.
  if (CTN3UIManager* ui = GetAppUIManager()) accent_ = ui->GetInterfaceTint();
  if (CWidget* add = root->FindById(kAddCategory)) {
    // Without a control behind it the button could not answer a click, so it is hidden.
    if (AddPushButton(add, -1, 0, -1) == nullptr) add->SetVisible(0, 0);
  }
  // The derived pane's special rows come first, and its extras are built only when that succeeded.
  ResultCode code = AddSpecialCategories();
  if (code == kResultSuccess) code = BuildExtras();
  return code;
}

ResultCode CTN3ResourcePane::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  // This comes before the early return, so the pane opens with no current item even when it is
  // shown again as it was.
  SetCurrentItemPath(vCString());
  // Shown again as it was.
  if (setup_value == 1 && setup_record == 0 && current_type_ != -1) return kResultSuccess;
  DeleteItems();
  (void)RebuildCategoryList();
  CTN3ResourceCollection* collection = GetCollection();
  // A category name held by the collection takes precedence over the type this pane showed last.
  // If the name is empty or matches no category, previous_type_ stays as it was.
  if (collection != nullptr) {
    vCString kept;
    collection->GetName(kept);
    if (!kept.IsEmpty()) {
      if (CTN3ResourceCategory* category = collection->FindCategoryByName(kept)) previous_type_ = category->GetKey();
    }
  }
  const ResultCode shown = SelectCategory(previous_type_, 0);
  // The failure is reported to the user, but the set-up still succeeds so that the pane opens.
  if (shown != kResultSuccess) ReportWithText(shown, kCategoryNotShownText);
  return kResultSuccess;
}

void CTN3ResourcePane::SetCurrentItemPath(const vCString& path) {
  if (current_item_ != nullptr) (void)current_item_->SetPath(path);
}

// Gives the folder that GetFolder(1) names, or else the category's main folder. Recent items and
// special categories have no such folder, and when the answer is false out has not been changed.
bool CTN3ResourcePane::GetCategoryFolder(vCFRef* out) {
  CTN3ResourceCategory* category = current_type_ >= kFirstCategoryKey ? ShownCategory() : nullptr;
  if (category == nullptr || out == nullptr) return false;
  const vCFolderRef* folder = category->GetFolder(1);
  if (folder == nullptr) folder = category->GetMainFolder();
  if (folder == nullptr) return false;
  (void)out->SetPath(folder->GetPath());
  return true;
}

// Returns null for the special categories of a derived pane as well as for a missing collection,
// so callers have to test the result. The recent items are a category object of their own, not one
// found by key.
CTN3ResourceCategory* CTN3ResourcePane::ShownCategory() {
  CTN3ResourceCollection* collection = GetCollection();
  if (collection == nullptr) return nullptr;
  if (current_type_ == kRecentType) return collection->GetRecentItems();
  return current_type_ >= kFirstCategoryKey ? collection->FindCategoryByKey(current_type_) : nullptr;
}

// ---- the category column ----

CWidget* CTN3ResourcePane::MakeCategoryRow(int32_t type, int32_t index, const vCString& name,
                                           vCArray<CTN5BorderlessButton*>* into) {
  // On success the row is still without a parent, but its button is already the last entry of the
  // list passed in. A caller that cannot place the row has to take back both, as
  // RebuildCategoryList and AddSpecialCategoryButton do.
  CWidget* row = MakeWidget(kCategoryRowEntry);
  if (row == nullptr) return nullptr;
  CWidget* button_widget = row->FindById(kCategoryButton);
  if (button_widget == nullptr) {
    row->destroy(1);
    return nullptr;
  }
  // User data 0 is the row's position (the type itself for a special row) and 1 the type that a
  // click selects. A special row also gets its string id in 2, and HighlightType keeps its mark in
  // 3.
  button_widget->SetUserData(0, index, 0);
  button_widget->SetUserData(1, type, 0);
  if (auto* face = dynamic_cast<CCoWidget*>(button_widget)) {
    // The address of the list passed in tells the special rows apart; they use the loose colour
    // rule.
    face->SetColour(RowHighlightColour(accent_, into == &special_buttons_), 0);
    face->SetBlendMode(kRowBlendMode, 0);
  }
  auto* button = new CTN5BorderlessButton();
  if (button != nullptr) button->SetHoverOpacity(static_cast<float>(kRowHighlight));
  if (button == nullptr || button->Attach(button_widget, this, 0, 0, -1) != kResultSuccess ||
      into->Add(button) != kResultSuccess) {
    // The button goes before the row, because it may already be attached to a widget inside that
    // row.
    if (button != nullptr) button->destroy(1);
    row->destroy(1);
    return nullptr;
  }
  SetLabel(row->FindById(kCategoryLabel), name);
  // The row admits the button's presses; once it is in place the caller
  // passes them on up.
  button_widget->AddEventMask(button_widget->GetEventMask(), 1);
  ShadeRow(button_widget, shade);
  return row;
}

ResultCode CTN3ResourcePane::RebuildCategoryList() {
  if (category_content_ == nullptr) return kResultSuccess;
  // The buttons are attached to widgets inside these rows, so they are destroyed before the rows
  // are deleted.
  DeleteCategoryButtons();
  (void)category_content_->DeleteAllChildren(0);
  CTN3ResourceCollection* collection = GetCollection();
  CTN3Control* add = FindControl(kAddCategory);
  // Without a collection there is nothing to add a category to, so the button is made inactive.
  if (add != nullptr) (void)add->SetActive(collection != nullptr ? 1 : 0, 1, 0);
  int32_t y = 0;
  if (collection != nullptr) {
    const int32_t count = collection->GetCategoryCount();
    for (int32_t i = 0; i < count; ++i) {
      CTN3ResourceCategory* category = collection->GetCategoryAt(i);
      if (category == nullptr) continue;
      CWidget* row = MakeCategoryRow(category->GetKey(), i, category->GetPathText(), &category_buttons_);
      if (row == nullptr) continue;
      if (category_content_->AddChild(row, 0) != kResultSuccess) {
        // MakeCategoryRow appended the button last, so the last entry is the one to take back.
        // Left in the list, it would point at a destroyed row.
        category_buttons_.data[category_buttons_.count - 1]->destroy(1);
        category_buttons_.RemoveAt(category_buttons_.count - 1);
        row->destroy(1);
        continue;
      }
      // The buttons take the presses the row's parents let through.
      row->AddEventMask(row->GetEventMask(), 1);
      (void)row->SetPosition(0, y, 0);
      // y moves on only for rows that were placed, so skipped categories leave no gap. Rows 24
      // high lie at 0, 25 and 50.
      y += row->GetHeight() + 1;
    }
  }
  // A hidden pop-up can wait, since SetListMode fills it again when it shows it.
  if (category_popup_ != nullptr && category_popup_->IsVisible() != 0) FillCategoryPopup();
  (void)category_content_->SetPosition(category_content_->GetPosition().x, 0, 0);
  (void)category_content_->SetHeight(y, 0);
  // The scroll bar is laid out after the content has its new height and is back at the top.
  if (category_scroll_ != nullptr) category_scroll_->UpdateLayout();
  return kResultSuccess;
}

CTextList* CTN3ResourcePane::CategoryPopupList() {
  // The list belongs to the resource pool and is looked up by paneId, so the pane never deletes it
  // and later calls get the same list.
  if (CTextList* pooled = FindPooledById<CTextList>(kResourcePoolLists, paneId)) return pooled;
  CTextList* list = CTextList::New(kCategoryPopupSeed, nullptr, nullptr, nullptr);
  // The list starts from the seed, or empty when the seed gives none; FillCategoryPopup clears it
  // in either case.
  if (list == nullptr) list = new CTextList();
  if (list == nullptr) return nullptr;
  list->SetResourceId(paneId);
  if (AddToResourcePool(kResourcePoolLists, list) != kResultSuccess) {
    list->destroy(1);
    return nullptr;
  }
  return list;
}

void CTN3ResourcePane::FillCategoryPopup() {
  CTextList* list = CategoryPopupList();
  if (list == nullptr) return;
  list->Clear();
  for (int32_t i = 0; i < special_buttons_.count; ++i) {
    CWidget* widget = special_buttons_.data[i]->GetWidget();
    // For special rows, user data 2 is the string id and user data 0 the type, which becomes the
    // entry's value.
    if (widget == nullptr) continue;
    (void)list->AddEntry(TextOf(static_cast<uint32_t>(widget->GetUserData(2))), static_cast<int32_t>(widget->GetUserData(0)));
  }
  // The separator stands between special and ordinary categories, so it is left out when there are
  // no special ones.
  if (list->GetCount() > 0) (void)list->AddEntry(TextOf(static_cast<uint32_t>(kSeparatorEntry)), kSeparatorEntry);
  if (CTN3ResourceCollection* collection = GetCollection()) {
    const int32_t count = collection->GetCategoryCount();
    for (int32_t i = 0; i < count; ++i) {
      if (CTN3ResourceCategory* category = collection->GetCategoryAt(i))
        (void)list->AddEntry(category->GetPathText(), category->GetKey());
    }
  }
  // The entries were replaced, so the selection is set again by type rather than by its old
  // position.
  if (popup_control_ != nullptr) (void)popup_control_->SelectByValue(current_type_);
}

CWidget* CTN3ResourcePane::CreateCategoryPopup() {
  // The pop-up is made once, at the first switch to list mode, and is hidden rather than destroyed
  // afterwards.
  if (category_popup_ != nullptr) return category_popup_;
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  CWidget* popup = root != nullptr ? MakeWidget(kCategoryPopupEntry) : nullptr;
  if (popup == nullptr) return nullptr;
  if (root->AddChild(popup, 0) != kResultSuccess) {
    popup->destroy(1);
    return nullptr;
  }
  popup->AddEventMask(popup->GetEventMask(), 1);
  category_popup_ = popup;
  (void)CategoryPopupList();
  // Filled before the control is made, so AddPopupList finds the entries in place. popup_control_
  // is still null here, which is why the current type is selected once more below.
  FillCategoryPopup();
  popup_control_ = AddPopupList(popup->FindById(kCategoryPopupList), paneId, kCategoryPopupList);
  if (popup_control_ != nullptr) (void)popup_control_->SelectByValue(current_type_);
  return popup;
}

ResultCode CTN3ResourcePane::OnValueChanged(CTN3Control* control, float value, int32_t final) {
  if (control == nullptr || control != popup_control_) return CTN5Pane::OnValueChanged(control, value, final);
  CTextList* list = popup_control_->GetTextList();
  // The control reports the chosen entry's position as a float; it is rounded rather than
  // truncated, so 1.9999 still means entry 1 + 1 = 2.
  const int32_t index = static_cast<int32_t>(std::lround(value));
  const int32_t type = list != nullptr ? list->GetValue(index) : -1;
  // A position without a list, a negative value and the separator are not categories, so choosing
  // them changes nothing.
  if (type < 0 || type == kSeparatorEntry) return kResultSuccess;
  return SelectCategory(type, 1);
}

ResultCode CTN3ResourcePane::AddSpecialCategoryButton(int32_t type, int32_t string_id) {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (root == nullptr) return kResultCreateFailed;
  CWidget* area = root->FindById(kSpecialArea);
  // The area for special rows is made with the first one and goes in as the holder's first child;
  // later rows find it and are added below.
  if (area == nullptr) {
    CWidget* holder = root->FindById(kSpecialHolder);
    area = holder != nullptr ? MakeWidget(kSpecialAreaEntry) : nullptr;
    if (area == nullptr || holder->InsertChild(area, 0, 0) != kResultSuccess) {
      if (area != nullptr) area->destroy(1);
      return kResultCreateFailed;
    }
  }
  // The type is passed as the index too, because FillCategoryPopup takes a special entry's value
  // from user data 0.
  CWidget* row = MakeCategoryRow(type, type, TextOf(static_cast<uint32_t>(string_id)), &special_buttons_);
  if (row == nullptr) return kResultCreateFailed;
  if (CWidget* button = row->FindById(kCategoryButton)) button->SetUserData(2, string_id, 0);
  // The area's present height is the place of the new row, and the area then grows by the row's
  // height and one unit.
  const int32_t top = area->GetHeight();
  if (area->AddChild(row, 0) != kResultSuccess) {
    // The row was refused, so its button, the last one in the list, is taken back before the row
    // is destroyed.
    special_buttons_.data[special_buttons_.count - 1]->destroy(1);
    special_buttons_.RemoveAt(special_buttons_.count - 1);
    row->destroy(1);
    return kResultCreateFailed;
  }
  row->AddEventMask(row->GetEventMask(), 1);
  (void)row->SetPosition(0, top, 0);
  const int32_t height = top + row->GetHeight() + 1;
  (void)area->SetHeight(height, 0);
  // The category column moves down under the special rows.
  if (category_viewport_ != nullptr) {
    const int32_t below = area->GetPosition().y + height + 10;
    // The viewport moves down and shrinks by the same amount, so its bottom edge stays put. For an
    // area at 40 and now 25 high, below is 75; a viewport at 60 with height 300 has grow -15 and
    // ends up at 75 with height 285, its bottom still at 360.
    const int32_t grow = category_viewport_->GetPosition().y - below;
    (void)category_viewport_->SetPosition(category_viewport_->GetPosition().x, below, 0);
    (void)category_viewport_->SetHeight(std::max(1, category_viewport_->GetHeight() + grow), 0);
    if (category_scroll_ != nullptr) {
      if (CWidget* bar = category_scroll_->GetWidget()) {
        (void)bar->SetPosition(bar->GetPosition().x, below - 1, 0);
        (void)bar->SetHeight(std::max(1, bar->GetHeight() + grow), 0);
      }
      category_scroll_->UpdateLayout();
    }
  }
  return kResultSuccess;
}

ResultCode CTN3ResourcePane::AddActionButton(CWidget* widget) {
  if (widget == nullptr) return kResultBadParameter;
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  CWidget* header = root != nullptr ? root->FindById(kHeader) : nullptr;
  if (header == nullptr) return kResultCreateFailed;
  // A widget that sits elsewhere in the layout is first detached from its parent; one already in
  // the header stays in place.
  if (CWidget* parent = widget->GetParent(); parent != nullptr && parent != header) {
    const int32_t at = parent->IndexOfChild(widget);
    if (at < 0 || parent->DetachChildAt(at, 0) != kResultSuccess) return kResultCreateFailed;
    if (header->AddChild(widget, 0) != kResultSuccess) {
      // Once detached, the widget has no owner left, so it is destroyed when the header refuses
      // it.
      widget->destroy(1);
      return kResultCreateFailed;
    }
  } else if (parent == nullptr && header->AddChild(widget, 0) != kResultSuccess) {
    // A widget that came without a parent was never taken over and remains the caller's.
    return kResultCreateFailed;
  }
  widget->AddEventMask(widget->GetEventMask(), 1);
  return AddPushButton(widget, -1, 0, -1) != nullptr ? kResultSuccess : kResultCreateFailed;
}

// Makes the row of the given type the held one and releases the one held before. A type that no
// row has leaves none held.
void CTN3ResourcePane::HighlightType(int32_t type) {
  for (vCArray<CTN5BorderlessButton*>* list : {&category_buttons_, &special_buttons_}) {
    for (int32_t i = 0; i < list->count; ++i) {
      CTN5BorderlessButton* button = list->data[i];
      CWidget* widget = button->GetWidget();
      const bool held = widget != nullptr && widget->GetUserData(1) == type;
      if (held) {
        button->SetHoverOpacity(static_cast<float>(kHeldHighlight));
        (void)button->ForceHighlight(1, 1, 0);
      } else if (widget != nullptr && widget->GetUserData(3) == kHeldHighlight) {
        // Only the row held until now lets go; the others keep following the pointer.
        button->SetHoverOpacity(static_cast<float>(kRowHighlight));
        (void)button->ResetLook();
      }
      // The mark is written after it was tested above, so the next call can tell which row has to
      // let go.
      if (widget != nullptr) widget->SetUserData(3, held ? kHeldHighlight : kRowHighlight, 0);
    }
  }
}

// Moves the column by the least amount that brings the category's row into view. Special rows are
// not searched, as they lie outside the scrolled content.
void CTN3ResourcePane::ScrollCategoryIntoView(int32_t type) {
  if (category_content_ == nullptr || category_viewport_ == nullptr) return;
  for (int32_t i = 0; i < category_buttons_.count; ++i) {
    CWidget* button = category_buttons_.data[i]->GetWidget();
    CWidget* row = button != nullptr ? button->GetParent() : nullptr;
    if (row == nullptr || button->GetUserData(1) != type) continue;
    const int32_t content_y = category_content_->GetPosition().y;
    const int32_t top = content_y + row->GetPosition().y + button->GetPosition().y;
    const int32_t bottom = content_y + row->GetPosition().y + row->GetHeight();
    int32_t moved = content_y;
    // With the content at -100 and a row at 50, top is -50, so the content moves to -50 and the
    // row meets the upper edge.
    if (top < 0) {
      moved -= top;
    } else if (bottom > category_viewport_->GetHeight()) {
      // With the content at 0, a row at 290 that is 24 high and a viewport of 300, bottom is 314,
      // so the content moves to -14.
      moved -= bottom - category_viewport_->GetHeight();
    }
    if (moved != content_y) {
      (void)category_content_->SetPosition(category_content_->GetPosition().x, moved, 0);
      if (category_scroll_ != nullptr) category_scroll_->PlaceThumb(0);
    }
    return;
  }
}

// ---- showing a category ----

ResultCode CTN3ResourcePane::SelectCategory(int32_t type, int32_t redraw) {
  CTN3ResourceCollection* collection = GetCollection();
  // Without a collection the grid is only cleared, and the empty text shows.
  if (collection == nullptr) return RebuildItemGrid(-1, redraw);
  // kPreviousType is replaced by the remembered type, which can itself be kDefaultType and is then
  // settled by the next test.
  if (type == kPreviousType) type = previous_type_ == kDefaultType ? kDefaultType : previous_type_;
  if (type == kDefaultType) {
    // The default is the recent items if there are any, otherwise the first category the
    // collection gives, otherwise an empty grid.
    if (collection->GetRecentItems()->GetItemCount() > 0) {
      type = kRecentType;
    } else {
      CTN3ResourceCategory* first = nullptr;
      const int32_t count = collection->GetCategoryCount();
      for (int32_t i = 0; i < count && first == nullptr; ++i) first = collection->GetCategoryAt(i);
      if (first == nullptr) {
        DeleteItems();
        return RebuildItemGrid(-1, redraw);
      }
      type = first->GetKey();
    }
  }
  ScrollCategoryIntoView(type);
  HighlightType(type);
  if (list_mode_ != 0 && popup_control_ != nullptr && category_popup_ != nullptr && category_popup_->IsVisible() != 0)
    (void)popup_control_->SelectByValue(type);
  DeleteItems();
  // Copies the references, since items_ deletes its entries in DeleteItems and must not share them
  // with the category. Missing entries are skipped, so an index in items_ need not be the item's
  // position in the category; the item commands look that position up by name.
  auto take = [this](CTN3ResourceCategory* category) {
    const int32_t count = category->GetItemCount();
    for (int32_t i = 0; i < count; ++i) {
      const vCFRef* item = category->GetItemAt(i);
      auto* copy = item != nullptr ? new vCFRef(*item) : nullptr;
      if (copy != nullptr && items_.Add(copy) != kResultSuccess) delete copy;
    }
  };
  if (type == kRecentType) {
    take(collection->GetRecentItems());
  } else if (type >= kFirstCategoryKey) {
    // The folder scan comes before the copying, so changes it makes to the category reach the
    // grid. Only this branch calls OnItemsLoaded; recent items and special categories do not.
    if (CTN3ResourceCategory* category = collection->FindCategoryByKey(type)) {
      (void)category->ScanFolder(0);
      take(category);
      OnItemsLoaded(type);
    }
  } else {
    (void)LoadSpecialCategory(type);
  }
  // Both are set before the grid is built and OnCategoryShown runs, so hooks that read them see
  // the new type. previous_type_ is what Setup selects when the collection keeps no category name
  // of its own.
  current_type_ = type;
  previous_type_ = type;
  (void)RebuildItemGrid(type, 0);
  (void)OnCategoryShown(type);
  // The grid was rebuilt without a redraw, so the pane is refreshed once here, after
  // OnCategoryShown has had its say.
  if (redraw != 0 && rootWidget != nullptr) (void)rootWidget->Refresh();
  return kResultSuccess;
}

// The grid: cells one unit apart, rows of the column count (one in list
// mode, where every cell takes the grid's width), and a filler in the free
// place at the end of an incomplete last row.
ResultCode CTN3ResourcePane::RebuildItemGrid(int32_t type, int32_t redraw) {
  if (grid_content_ == nullptr) return kResultSuccess;
  // Runs while the old cells still exist, the last moment for a derived pane to drop what it keeps
  // about them.
  BeforeClearGrid();
  // The buttons are destroyed first, while the cell widgets they are attached to are still there.
  DeleteCells();
  (void)grid_content_->DeleteAllChildren(0);
  (void)grid_content_->SetPosition(grid_content_->GetPosition().x, 0, 0);
  (void)grid_content_->SetHeight(0, 0);
  CTN3ResourceCollection* collection = GetCollection();
  int32_t count = 0;
  if (collection != nullptr) {
    // The column count is raised to at least 1, which also keeps the remainder taken for the
    // filler away from a division by zero.
    const int32_t columns = list_mode_ != 0 ? 1 : std::max(1, column_count_);
    const bool stretch = list_mode_ != 0;
    count = GetItemCount(type);
    if (count < 0) count = items_.count;
    const int32_t width = grid_content_->GetWidth();
    int32_t x = 0;
    int32_t y = 0;
    int32_t column = 0;
    int32_t placed = 0;
    for (int32_t j = 0; j < count; ++j) {
      CWidget* cell = BuildItemCell(type, j, grid_content_, list_mode_);
      // A skipped item moves neither x nor y, so the next cell takes its place; j still counts it,
      // so item indices stay right.
      if (cell == nullptr) continue;
      ShadeCellFace(cell, shade);
      ApplyCellShade(cell, shade);
      if (stretch) (void)cell->SetWidth(width, 0);
      // The derived pane may have put the cell into the grid itself, so only a cell without a
      // parent is added.
      if (cell->GetParent() == nullptr && grid_content_->AddChild(cell, 0) != kResultSuccess) {
        cell->destroy(1);
        continue;
      }
      // Item commands, menus and the chosen look all start from this index, not from the cell's
      // place in the grid.
      cell->SetUserData(0, j, 0);
      TintCell(cell, accent_);
      auto* button = new CTN5BorderlessButton();
      if (button == nullptr || button->Attach(cell, this, cell->GetResourceId(), 0, -1) != kResultSuccess ||
          cells_.Add(button) != kResultSuccess) {
        // A cell without a working button could not be clicked, so it is taken out of the grid
        // again and uses no place.
        if (button != nullptr) button->destroy(1);
        (void)grid_content_->DeleteChild(cell, 0);
        continue;
      }
      (void)button->SetUIColour(accent_, 0);
      (void)button->SetShade(shade, 0);
      cell->AddEventMask(cell->GetEventMask(), 1);
      (void)cell->SetPosition(x, y, 0);
      ++placed;
      if (list_mode_ != 0) {
        y += cell->GetHeight() + 1;
      } else {
        ++column;
        // A row ends at the column count or when the cell just placed passes the grid's width.
        // With 3 columns, width 300 and cells 99 wide, cells lie at 0, 100 and 200; the third
        // makes column 3, so the next one starts at x 0, one unit below.
        if (column < columns && x + cell->GetWidth() <= width) {
          x += cell->GetWidth() + 1;
        } else {
          column = 0;
          x = 0;
          y += cell->GetHeight() + 1;
        }
      }
      // The larger of both heights is kept, so a low cell placed after a taller one does not cut
      // the content short.
      const Point at = cell->GetPosition();
      (void)grid_content_->SetHeight(std::max(grid_content_->GetHeight(), at.y + cell->GetHeight() + 1), 0);
    }
    // Counts the placed cells, not the items: 7 cells in 3 columns leave 1 over, so a filler is
    // needed, while 6 leave none. It goes into the lower right corner, one unit from both edges.
    if (list_mode_ == 0 && placed > 0 && placed % columns != 0) {
      if (CWidget* filler = MakeWidget(kFillerEntry)) {
        (void)filler->DeleteAllChildren(0);
        filler->SetResourceId(kFiller);
        Colour(filler, shade != 0 ? kDarkCell : kWhite);
        if (grid_content_->AddChild(filler, 0) != kResultSuccess) {
          filler->destroy(1);
        } else {
          (void)filler->SetPosition(width - filler->GetWidth() - 1,
                                    grid_content_->GetHeight() - filler->GetHeight() - 1, 0);
        }
      }
    }
  }
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  // The text follows the item count, so it stays hidden when there are items but none of them gave
  // a cell. Without a collection the count is 0 and the text shows.
  if (CWidget* empty = root != nullptr ? root->FindById(kEmptyText) : nullptr) empty->SetVisible(count == 0 ? 1 : 0, 0);
  if (grid_scroll_ != nullptr) grid_scroll_->UpdateLayout();
  if (redraw != 0 && rootWidget != nullptr) (void)rootWidget->Refresh();
  return kResultSuccess;
}

ResultCode CTN3ResourcePane::SetListMode(int32_t list_mode) {
  // Brought to 0 or 1, so hooks and later tests see one value for list mode.
  list_mode = list_mode != 0 ? 1 : 0;
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (root != nullptr) {
    // In list mode the header, the special rows and the category column are hidden, and the pop-up
    // list takes over choosing a category.
    if (CWidget* header = root->FindById(kHeader)) header->SetVisible(list_mode == 0 ? 1 : 0, 0);
    if (CWidget* holder = root->FindById(kSpecialHolder)) holder->SetVisible(list_mode == 0 ? 1 : 0, 0);
    if (category_viewport_ != nullptr) category_viewport_->SetVisible(list_mode == 0 ? 1 : 0, 0);
    if (category_scroll_ != nullptr && category_scroll_->GetWidget() != nullptr)
      category_scroll_->GetWidget()->SetVisible(list_mode == 0 ? 1 : 0, 0);
    if (list_mode != 0) {
      if (CWidget* popup = CreateCategoryPopup()) {
        popup->SetVisible(1, 0);
        FillCategoryPopup();
      }
    } else if (category_popup_ != nullptr) {
      category_popup_->SetVisible(0, 0);
    }
    if (CWidget* area = root->FindById(kItemArea)) (void)area->SetX(list_mode != 0 ? 0 : kGridAreaOffset, 0);
    // The list takes the docked pane's width, less the scroll bar's room.
    if (grid_viewport_ != nullptr && grid_content_ != nullptr && grid_width_ > 0) {
      // Room is the scroll bar's width and a gap of 2, so a bar 12 wide takes 14 from the list;
      // without a bar nothing is taken.
      const int32_t room = grid_scroll_ != nullptr && grid_scroll_->GetWidget() != nullptr
                               ? grid_scroll_->GetWidget()->GetWidth() + 2
                               : 0;
      // Worked out from the width saved by Build, not the present one, so switching back and forth
      // does not shrink the grid step by step.
      const int32_t width = list_mode != 0 ? std::min(grid_width_, kListWidth - room) : grid_width_;
      (void)grid_viewport_->SetWidth(width, 0);
      (void)grid_content_->SetWidth(width, 0);
      if (room > 0) (void)grid_scroll_->GetWidget()->SetX(grid_viewport_->GetPosition().x + width + 2, 0);
    }
  }
  // The hook gets the new mode as its argument while list_mode_ still holds the old one. An answer
  // other than success ends the change here, before the grid is rebuilt.
  const ResultCode refused = OnListModeChanging(list_mode);
  if (refused != kResultSuccess) return refused;
  list_mode_ = list_mode;
  if (contentWidget != nullptr) {
    (void)SetSize(list_mode != 0 ? kListWidth : kGridWidth, contentWidget->GetHeight(), 0, 0);
  }
  // Needs list_mode_ and the new grid width in place, since both decide how the cells are laid
  // out.
  return RebuildItemGrid(current_type_, 0);
}

ResultCode CTN3ResourcePane::ResetToDefaultCategory() {
  if (GetCollection() == nullptr) return kResultSuccess;
  SetCurrentItemPath(vCString());
  DeleteItems();
  (void)RebuildCategoryList();
  // Forgets the category shown before, so the reloaded collection is opened at its default and not
  // by a key from the earlier load.
  previous_type_ = kDefaultType;
  const ResultCode shown = SelectCategory(kDefaultType, 0);
  if (shown != kResultSuccess) {
    ReportWithText(shown, kCategoryNotShownText);
  } else if (rootWidget != nullptr) {
    (void)rootWidget->Refresh();
  }
  return kResultSuccess;
}

ResultCode CTN3ResourcePane::RestoreBuiltInItems() {
  CTN3ResourceCollection* collection = GetCollection();
  // previous_type_ follows the shown type in SelectCategory. A type for which the collection finds
  // no category cannot be restored and gives kResultBadParameter.
  CTN3ResourceCategory* category = collection != nullptr ? collection->FindCategoryByKey(previous_type_) : nullptr;
  if (category == nullptr) return kResultBadParameter;
  (void)category->CopyBuiltInItems();
  // Selecting the category again reloads its items, so the restored ones appear in the grid.
  return SelectCategory(previous_type_, 1);
}

// ---- the pane base's hooks ----

ResultCode CTN3ResourcePane::OnDockLook(int32_t docked) {
  (void)SetListMode(docked);
  return kResultSuccess;
}

// The cell's first overlay effect is its glow, the same one that ShowChosenLook in the picker
// helpers fades in and out.
void CTN3ResourcePane::TintCell(CWidget* cell, uint32_t tint) {
  if (cell != nullptr) TintGlow(cell->GetEffect2(0), tint);
}

void CTN3ResourcePane::TintGlow(CWidgetEffectBase* glow, uint32_t tint) {
  if (glow == nullptr) return;
  // A shadow effect used as the glow takes the tint directly, or kGreyTint when the tint is too
  // grey or too dark: saturation 0.1 or lightness 0.1 gives grey. Other kinds of effect go through
  // TintHighlightEffect.
  if (auto* shadow = dynamic_cast<CWidgetEffectShadow*>(glow)) {
    float lightness = 0.0f;
    float saturation = 0.0f;
    ColourLightnessSaturation(tint, &lightness, &saturation);
    shadow->SetColour(saturation < 0.2f || lightness < 0.2f ? kGreyTint : tint, 0);
    return;
  }
  TintHighlightEffect(glow, tint);
}

ResultCode CTN3ResourcePane::OnUIState(const void* ui_state) {
  if (ui_state == nullptr) return kResultSuccess;
  // The state passed in must begin with the tint as a 32-bit value, since that is how it is read.
  // accent_ is stored first so that rows and cells made later use it too.
  accent_ = *static_cast<const uint32_t*>(ui_state);
  const uint32_t row_colour = RowHighlightColour(accent_, false);
  for (vCArray<CTN5BorderlessButton*>* list : {&category_buttons_, &special_buttons_}) {
    for (int32_t i = 0; i < list->count; ++i) Colour(list->data[i]->GetWidget(), row_colour);
  }
  for (int32_t i = 0; i < cells_.count; ++i) TintCell(cells_.data[i]->GetWidget(), accent_);
  // The scroll bars are controls of the pane: the base passes them the colour.
  return kResultSuccess;
}

ResultCode CTN3ResourcePane::OnShadeChanged(int32_t new_shade) {
  // The pop-up and the scroll bars are controls of the pane: the base shades them.
  for (vCArray<CTN5BorderlessButton*>* list : {&category_buttons_, &special_buttons_}) {
    // The new shade is taken from the argument throughout, so the result does not depend on
    // whether the pane's shade member has been updated yet.
    for (int32_t i = 0; i < list->count; ++i) ShadeRow(list->data[i]->GetWidget(), new_shade);
  }
  for (int32_t i = 0; i < cells_.count; ++i) {
    CTN5BorderlessButton* button = cells_.data[i];
    // Cells already in this shade are skipped, so ApplyCellShade runs only for a real change.
    if (button->GetShade() == new_shade) continue;
    (void)button->SetShade(new_shade, 0);
    ShadeCellFace(button->GetWidget(), new_shade);
    ApplyCellShade(button->GetWidget(), new_shade);
  }
  // The filler has no control and is in none of the button lists; it is found by the id that
  // RebuildItemGrid gave it.
  if (CWidget* filler = grid_content_ != nullptr ? grid_content_->FindById(kFiller) : nullptr)
    Colour(filler, new_shade != 0 ? kDarkCell : kWhite);
  return kResultSuccess;
}

ResultCode CTN3ResourcePane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  // The derived pane sees the click first, whatever was clicked; only when it does not answer
  // kResultHandled are the category rows and the add button tried.
  if (OnItemChosen(control) == kResultHandled) return kResultSuccess;
  CWidget* widget = control->GetWidget();
  if (widget != nullptr && widget->GetResourceId() == kCategoryButton) {
    return SelectCategory(static_cast<int32_t>(widget->GetUserData(1)), 1);
  }
  if (control->GetControlId() == kAddCategory) return OnAddCategory();
  return kResultSuccess;
}

ResultCode CTN3ResourcePane::OnControlRightClicked(CTN3Control* control, Point) {
  return control != nullptr ? OnItemContextMenu(control) : kResultSuccess;
}

ResultCode CTN3ResourcePane::OnOptionsButton(CTN3Control* control, int64_t) { return ShowPaneMenu(control); }

ResultCode CTN3ResourcePane::OnDismissed(int64_t result) {
  // The choice is reported only by a modal pane that has a target, was closed with OK and has a
  // current item whose file exists. Otherwise closing has no effect.
  if (modal == 0 || target == nullptr || result != kPaneResultOK || current_item_ == nullptr || !current_item_->Exists())
    return kResultSuccess;
  CTN3ResourceCollection* collection = GetCollection();
  if (collection != nullptr && current_type_ >= kFirstCategoryKey) {
    if (CTN3ResourceCategory* category = collection->FindCategoryByKey(current_type_))
      (void)collection->SetCurrentCategory(category->GetPathText());
  }
  // The item travels as a pointer split into two halves. It points at the pane's own
  // current_item_, which the destructor deletes, so a receiver that needs it longer has to copy
  // it.
  const int64_t param = ParamFromPointer(current_item_);
  (void)target->HandleMessage(kItemPicked, this, ParamLow(param), ParamHigh(param), 1);
  return kResultSuccess;
}

// ---- menus ----

void CTN3ResourcePane::ForgetPaneMenu() {
  // The menu list is kept between openings; after this call the next ShowPaneMenu builds it again
  // and asks AddPaneMenuEntries anew. A derived pane whose entries change has to call it.
  delete pane_menu_;
  pane_menu_ = nullptr;
}

ResultCode CTN3ResourcePane::ShowPaneMenu(CTN3Control* control) {
  if (pane_menu_ == nullptr) {
    pane_menu_ = new CTextList();
    if (pane_menu_ == nullptr) return kResultCreateFailed;
    (void)AddPaneMenuEntries(pane_menu_);
    (void)pane_menu_->AddEntry(TextOf(static_cast<uint32_t>(kSeparatorEntry)), kSeparatorEntry);
    (void)pane_menu_->AddEntry(TextOf(static_cast<uint32_t>(kRestoreEntry)), kRestoreEntry);
  }
  vCArray<int32_t> disabled;
  vCArray<int32_t> checked;
  if (GetCollection() == nullptr) {
    (void)disabled.Add(kRestoreEntry);
    (void)disabled.Add(kAddPresetCategoryEntry);
  }
  CTN3MenuInfo menu;
  menu.menu_list = pane_menu_;
  // The id comes back to OnMenuChoice as its text list id and marks the choice as one from the
  // pane menu.
  menu.menu_resource_id = paneId;
  menu.disabled_ids = &disabled;
  menu.checked_ids = &checked;
  PlaceMenuAtCorner(menu, control != nullptr ? control->GetWidget() : nullptr);
  // Called after the defaults are set, so a derived pane can change the disabled and checked
  // entries as well as the menu's place.
  AdjustPaneMenu(&disabled, &checked, &menu);
  ShowControlMenu(menu, this);
  return kResultSuccess;
}

ResultCode CTN3ResourcePane::ShowItemMenu(int32_t index) {
  CTN3ResourceCollection* collection = GetCollection();
  // Recent items have no item menu; the pane can refuse one for other types through
  // CanShowItemMenu.
  if (current_type_ == kRecentType || CanShowItemMenu(current_type_) == 0 || collection == nullptr ||
      !ValidIndex(index)) {
    return kResultSuccess;
  }
  const vCFRef* item = items_.data[index];
  const int32_t editable = IsItemEditable(item);
  vCArray<int32_t> disabled;
  if (editable == 0 || collection->IsDuplicateEnabled() == 0) (void)disabled.Add(kDuplicateEntry);
  // A built-in item can still be duplicated but not deleted, renamed or moved; an item that is not
  // editable allows none of the four.
  if (editable == 0 || collection->IsBuiltInItem(item) != 0) {
    for (int32_t entry : {kDeleteEntry, kRenameEntry, kMoveEntry}) (void)disabled.Add(entry);
  }
  // A list set by the derived pane wins over the variant flag, and the plain item menu is used
  // when neither is set.
  const int32_t list_id = item_menu_list_ != 0 ? item_menu_list_ : item_menu_variant_ != 0 ? kItemMenuVariant : kItemMenu;
  CTN3MenuInfo menu;
  menu.menu_list = LoadTextList(list_id, nullptr, nullptr, nullptr);
  if (menu.menu_list == nullptr) return kResultCreateFailed;
  // The list's id returns with the choice, and the item's index goes along as custom data under
  // kItemKey; OnMenuChoice needs both to find its way back to the item.
  menu.menu_resource_id = list_id;
  menu.disabled_ids = &disabled;
  (void)AddMenuCustomData(menu.custom_data, CTN3MenuCustomData(kItemKey, index));
  ShowControlMenu(menu, this);
  return kResultSuccess;
}

ResultCode CTN3ResourcePane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  const int32_t entry = static_cast<int32_t>(value);
  if (text_list_id == paneId) {
    if (entry == kRestoreEntry) {
      (void)RestoreBuiltInItems();
      return kResultHandled;
    }
    return OnPaneMenuCommand(entry);
  }
  // Choices from other menus are left alone. The derived pane's own list counts only when one is
  // set, so an id of 0 does not match by accident.
  if (text_list_id != kItemMenu && text_list_id != kItemMenuVariant &&
      (item_menu_list_ == 0 || text_list_id != item_menu_list_))
    return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  const CTN3MenuCustomData* data = menus != nullptr ? menus->FindMenuEntry(kItemKey) : nullptr;
  if (data == nullptr) return kResultSuccess;
  const int32_t index = static_cast<int32_t>(data->value);
  switch (entry) {
    // The last arguments start each command at its question: not confirmed, no name yet, no target
    // yet. The answers come back through OnMessage, which calls the command again with them filled
    // in.
    case kDeleteEntry: (void)DeleteItem(index, 0); break;
    case kRenameEntry: (void)RenameItem(index, vCString(), 0); break;
    case kMoveEntry: (void)MoveItem(index, -1, vCString()); break;
    case kDuplicateEntry: (void)DuplicateItem(index); break;
    case kExtraEntry:
      // The other commands check the index in CommandItem; this entry reads items_ directly and so
      // checks it here.
      if (ValidIndex(index)) {
        vCFolderRef folder;
        (void)folder.SetPath(FolderOf(*items_.data[index]));
        OnItemExtraCommand(folder.GetLastComponent(), ItemName(*items_.data[index]));
      }
      break;
    default: break;
  }
  return kResultHandled;
}

// ---- the answers ----

ResultCode CTN3ResourcePane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  // A derived pane can take over any message; an answer other than success goes straight back to
  // the sender and the handling below is skipped.
  const ResultCode preview = PreviewNotification(message, sender, low, high);
  if (preview != kResultSuccess) return preview;
  switch (message) {
    case pane_msg::kControlClicked:
    case pane_msg::kControlRightClicked: {
      CTN3Control* button = RowButtonOf(sender);
      if (button == nullptr) return CTN5Pane::OnMessage(message, sender, low, high, set);
      // The click's position arrives as a pointer in two halves; without one, a default Point is
      // used.
      const Point* at = PointerFromParam<const Point>(low, high);
      const Point point = at != nullptr ? *at : Point{};
      const ResultCode answer =
          message == pane_msg::kControlClicked ? OnButton(button, point) : OnControlRightClicked(button, point);
      // Success becomes kResultHandled, so the sender learns that the click was taken; errors pass
      // through unchanged.
      return answer == kResultSuccess ? kResultHandled : answer;
    }
    case kStringAnswer: {
      const auto* answer = PointerFromParam<const StringPromptAnswer>(low, high);
      if (answer == nullptr) return kResultSuccess;
      const CTN4DialogCustomData* purpose = FindCommandParameter(answer->custom_data, kPurposeKey);
      const CTN4DialogCustomData* item = FindCommandParameter(answer->custom_data, kItemKey);
      // RenameItem tags its prompt with this same pair of values, so answers to other string
      // prompts are not taken for a rename.
      if (purpose != nullptr && item != nullptr && purpose->value == JoinParam(kRenameEntry, -1)) {
        (void)RenameItem(static_cast<int32_t>(item->value), answer->text, 1);
        return kResultHandled;
      }
      return kResultSuccess;
    }
    case kCategoryChosen: {
      const auto* chooser = dynamic_cast<const CTN4AddToCategorySetup*>(sender);
      const vCFRef* file = PointerFromParam<const vCFRef>(low, high);
      CTN3ResourceCollection* collection = GetCollection();
      // The key given to the chooser by MoveItem marks the answer as belonging to a move; choosers
      // opened for other purposes are ignored.
      if (chooser == nullptr || file == nullptr || collection == nullptr || chooser->key != kMoveEntry)
        return kResultSuccess;
      vCFolderRef folder;
      if (file->GetFolderRef(folder) != kResultSuccess) return kResultSuccess;
      (void)collection->GetCategoryCount();
      // The category is worked out from the last part of the chosen file's folder, and that folder
      // is then checked, as folders elsewhere can bear the same name.
      const int32_t key = collection->IndexOfCategoryByName(folder.GetLastComponent());
      // Only into a folder of the collection's own, not any folder of that name.
      if (key >= 0 && collection->IsCategoryFolder(&folder) != 0 && ValidIndex(chooser->index))
        (void)MoveItem(chooser->index, key, file->GetPath());
      return kResultHandled;
    }
    case kYesNoAnswer:
      return HandleYesNo(dynamic_cast<CTN5Pane*>(sender), JoinParam(low, high));
    case kCategoryScanned: {
      CTN3ResourceCollection* collection = GetCollection();
      // A scan that ends while the pane is hidden is ignored, as is one for a category the
      // collection no longer has. Otherwise the scanned category becomes the shown one.
      if (IsShown() && collection != nullptr && collection->FindCategoryByKey(low) != nullptr) {
        (void)RebuildCategoryList();
        (void)SelectCategory(low, 1);
      }
      return kResultSuccess;
    }
    case kCollectionReloaded:
      return ResetToDefaultCategory();
    default:
      return CTN5Pane::OnMessage(message, sender, low, high, set);
  }
}

ResultCode CTN3ResourcePane::HandleYesNo(CTN5Pane* dialog, int64_t answer) {
  // Answer 1 is the dialog's first button, the one that goes ahead; with any other answer nothing
  // happens.
  if (dialog == nullptr || answer != 1) return kResultSuccess;
  const CTN4DialogCustomData* item = dialog->FindCustomData(kPurposeKey);
  if (item == nullptr) return kResultSuccess;
  const int32_t index = ParamLow(item->value);
  // Both questions carry just the item's index, so the dialog's title tells them apart: the
  // failure prompt opens the folder, the delete question deletes.
  if (dialog->titleStringId == kFailureTitle) {
    OpenItemFolder(index);
    return kResultHandled;
  }
  if (dialog->titleStringId == kDeleteEntry) {
    (void)DeleteItem(index, 1);
    return kResultHandled;
  }
  return kResultSuccess;
}

void CTN3ResourcePane::OpenItemFolder(int32_t index) {
  if (!ValidIndex(index)) {
    ReportWithText(kResultBadParameter, kFolderNotOpenedText);
    return;
  }
  vCFolderRef folder;
  (void)folder.SetPath(FolderOf(*items_.data[index]));
  const ResultCode opened = ShellOpenRef(folder, vCString());
  if (opened != kResultSuccess) ReportWithText(opened, kFolderNotOpenedText);
}

ResultCode CTN3ResourcePane::AskYesNo(int32_t title, uint32_t message, int32_t yes_label, int32_t index) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultSuccess;
  CTN3YesNoDialogSetup setup;
  setup.title_string_id = title;
  setup.message_text = TextOf(message);
  // The message text uses @ for a line break, so "One@Two" is shown on two lines.
  setup.message_text.ReplaceChar(u'@', u'\n');
  setup.first_button_label = yes_label;
  // The purpose key holds the item's index here, unlike in the rename prompt, where it names the
  // command and the index has a key of its own.
  setup.second_button_label = kNotNow;
  (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kPurposeKey, index, 0));
  // The command receives the address of a local object, which is valid only until this method
  // returns.
  const int64_t address = ParamFromPointer(&setup);
  return ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
}

ResultCode CTN3ResourcePane::ShowFailurePrompt(int32_t index) {
  // Tells the user that a command failed and offers to open the item's folder, which HandleYesNo
  // does when the first button is chosen.
  return AskYesNo(kFailureTitle, kFailureMessageText, kShowFolderButton, index);
}

// ---- the item commands ----

const vCFRef* CTN3ResourcePane::CommandItem(int32_t index, bool refuse_built_in) {
  // Shared entry check of the item commands. Null stands for a missing collection, an index out of
  // range or a built-in item that the command must not touch; the commands then end quietly with
  // success. The pointer leads into items_ and dies with the next SelectCategory.
  CTN3ResourceCollection* collection = GetCollection();
  if (collection == nullptr || !ValidIndex(index)) return nullptr;
  const vCFRef* item = items_.data[index];
  return refuse_built_in && collection->IsBuiltInItem(item) != 0 ? nullptr : item;
}

ResultCode CTN3ResourcePane::DeleteItem(int32_t index, int32_t confirmed) {
  const vCFRef* at_index = CommandItem(index, true);
  if (at_index == nullptr) return kResultSuccess;
  CTN3ResourceCollection* collection = GetCollection();
  // A copy is needed because SelectCategory deletes the entries of items_, and the hooks below
  // still need the item.
  const vCFRef item(*at_index);
  if (!item.Exists()) {
    // The file has vanished from outside, so there is nothing to delete; the hook still runs and
    // the category is reloaded, so that the stale cell can go.
    ReportWithText(kResultFileReadWriteError, kFileMissingText);
    (void)OnItemDeleted(current_type_, &item);
    return SelectCategory(current_type_, 1);
  }
  // Holding Shift skips the question. Otherwise this call ends here, and a yes brings HandleYesNo
  // back with confirmed set to 1.
  if (confirmed == 0 && !plat::IsAsyncKeyDown(plat::kVirtualKeyShift))
    return AskYesNo(kDeleteEntry, kDeleteMessageText, kDeleteYes, index);
  const vCString name = ItemName(item);
  CTN3ResourceCategory* category = ShownCategory();
  // The collection wants the item's position in the category, which can differ from the index in
  // items_, so it is looked up by name.
  const int32_t at = category != nullptr ? category->IndexOfItem(name) : -1;
  if (at < 0 || collection->DeleteItem(current_type_, at) != kResultSuccess) return ShowFailurePrompt(index);
  CTN3ResourceCategory* recent = collection->GetRecentItems();
  // Runs from the end because removing an entry shifts the later ones down: going upwards,
  // removing entry 2 would move entry 3 to its place and skip it.
  for (int32_t i = recent->GetItemCount() - 1; i >= 0; --i) {
    if (const vCFRef* entry = recent->GetItemAt(i); entry != nullptr && entry->IsSameFile(item)) (void)recent->RemoveItemAt(i);
  }
  (void)OnItemDeleted(current_type_, &item);
  return SelectCategory(current_type_, 1);
}

ResultCode CTN3ResourcePane::RenameItem(int32_t index, const vCString& name, int32_t named) {
  const vCFRef* at_index = CommandItem(index, true);
  if (at_index == nullptr) return kResultSuccess;
  CTN3ResourceCollection* collection = GetCollection();
  const vCFRef item(*at_index);
  if (!item.Exists()) {
    ReportWithText(kResultFileReadWriteError, kFileMissingText);
    return kResultSuccess;
  }
  const vCString old_name = ItemName(item);
  // The first call only opens the prompt with the old name filled in. The answer reaches OnMessage
  // as kStringAnswer, which calls this method again with named set to 1.
  if (named == 0) {
    CTN3UIManager* ui = GetAppUIManager();
    if (ui == nullptr) return kResultSuccess;
    CTN3StringPromptSetup setup;
    const plat::CursorPoint at = plat::GetCursorPos();
    setup.position = Point{at.x, at.y};
    setup.default_text = old_name;
    setup.title_text = TextOf(static_cast<uint32_t>(kRenameEntry));
    // The prompt checks the text through this function, which finds the pane and the item from the
    // prompt's target and custom data.
    setup.check = ValidateItemName;
    (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kPurposeKey, kRenameEntry, -1));
    (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kItemKey, index, 0));
    const int64_t address = ParamFromPointer(&setup);
    return ui->ExecuteCommand(kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 0);
  }
  const vCString clean = CleanItemName(name);
  // A blank, refused or unchanged name ends the command without a message; the prompt's check has
  // already explained a refusal.
  if (clean.IsEmpty() || clean == old_name) return kResultSuccess;
  CTN3ResourceCategory* category = ShownCategory();
  const int32_t at = category != nullptr ? category->IndexOfItem(old_name) : -1;
  if (at < 0) return kResultBadParameter;
  if (collection->RenameItem(current_type_, at, clean) != kResultSuccess) return ShowFailurePrompt(index);
  // The recent items follow the file to its new name.
  vCFRef renamed(item);
  (void)renamed.SetName(clean);
  CTN3ResourceCategory* recent = collection->GetRecentItems();
  for (int32_t i = 0; i < recent->GetItemCount(); ++i) {
    // item still holds the old name, which is how the recent entries of this file are recognised;
    // they are renamed only after the collection has renamed the file.
    if (vCFRef* entry = recent->GetItemAt(i); entry != nullptr && entry->IsSameFile(item)) (void)entry->SetName(clean);
  }
  OnItemRenamed(current_type_, &item, clean);
  return SelectCategory(current_type_, 1);
}

int32_t CTN3ResourcePane::ValidateItemName(CTN5Pane* prompt, const vCString& text, int32_t* message_id,
                                           int32_t* title_id) {
  // The check has no pane of its own to work on, so it takes the one the prompt reports to and the
  // item index that RenameItem stored in the prompt.
  auto* pane = prompt != nullptr ? dynamic_cast<CTN3ResourcePane*>(prompt->GetTarget()) : nullptr;
  const CTN4DialogCustomData* item = prompt != nullptr ? prompt->FindCustomData(kItemKey) : nullptr;
  // Returns 1 to let the text through and 0 to refuse it. When the item cannot be found there is
  // nothing to compare with, so the text passes; RenameItem checks the item again.
  if (pane == nullptr || item == nullptr) return 1;
  const int32_t index = ParamLow(item->value);
  if (!pane->ValidIndex(index)) return 1;
  const vCFRef& file = *pane->items_.data[index];
  const vCString trimmed = text.Trimmed(vCString(u" \t\n\r"));
  // Blank and unchanged names are let through because RenameItem treats them as no change.
  if (trimmed.IsEmpty() || trimmed == ItemName(file)) return 1;
  const vCString clean = CleanItemName(text);
  // The text is known not to be blank at this point, so an empty result can only come from a
  // forbidden character.
  if (clean.IsEmpty()) {
    if (title_id != nullptr) *title_id = kNameTakenTitle;
    if (message_id != nullptr) *message_id = kNameRefusedMessage;
    return 0;
  }
  // The new name is tried on a copy of the reference, so asking whether such a file exists does
  // not touch the item.
  vCFRef renamed(file);
  if (renamed.SetName(clean) == kResultSuccess && renamed.Exists()) {
    if (title_id != nullptr) *title_id = kNameTakenTitle;
    if (message_id != nullptr) *message_id = kNameTakenMessage;
    return 0;
  }
  return 1;
}

ResultCode CTN3ResourcePane::DuplicateItem(int32_t index) {
  // Built-in items are admitted here, unlike in the other item commands, since copying leaves the
  // original as it is.
  const vCFRef* at_index = CommandItem(index, false);
  if (at_index == nullptr) return kResultSuccess;
  CTN3ResourceCollection* collection = GetCollection();
  const vCFRef item(*at_index);
  if (!item.Exists()) {
    ReportWithText(kResultFileReadWriteError, kFileMissingText);
    return kResultSuccess;
  }
  CTN3ResourceCategory* category = ShownCategory();
  // The copy goes into the folder that GetFolder(1) names. There is no falling back on the main
  // folder as in GetCategoryFolder; without that folder the command reports an error and stops.
  const vCFolderRef* folder = category != nullptr ? category->GetFolder(1) : nullptr;
  if (folder == nullptr || folder->GetPath().IsEmpty() || !folder->Exists()) {
    ReportWithText(kResultFileReadWriteError, kFileMissingText);
    return kResultSuccess;
  }
  // The target begins as the item's own file name in that folder and then takes the name with the
  // copy word after it. Folder path and file name are joined as they are, so the path has to end
  // with its separator.
  vCFRef target;
  (void)target.SetPath(folder->GetPath() + item.GetFileName());
  (void)target.SetName(ItemName(item) + TextOf(kCopyWordText));
  if (target.Exists()) {
    const ResultCode unique = MakeUniqueFileName(&target);
    // kResultHandled counts as a good answer here as well; anything else means that no free name
    // was found.
    if (unique != kResultSuccess && unique != kResultHandled) {
      ReportWithText(kResultFileReadWriteError, kNoFreeNameText);
      return kResultSuccess;
    }
  }
  if (collection->DuplicateItem(current_type_, ItemName(item), &target) != kResultSuccess) return ShowFailurePrompt(index);
  // The name is read back from the target, because MakeUniqueFileName may have changed it.
  OnItemDuplicated(current_type_, &item, target.ExtractName());
  return SelectCategory(current_type_, 1);
}

ResultCode CTN3ResourcePane::MoveItem(int32_t index, int32_t target_key, const vCString& target) {
  const vCFRef* at_index = CommandItem(index, true);
  if (at_index == nullptr) return kResultSuccess;
  CTN3ResourceCollection* collection = GetCollection();
  const vCFRef item(*at_index);
  if (!item.Exists()) {
    ReportWithText(kResultFileReadWriteError, kFileMissingText);
    return kResultSuccess;
  }
  // With -1 no category has been chosen yet, so the chooser is opened. Its answer arrives as
  // kCategoryChosen, and OnMessage calls this method again with the key and the full target path.
  if (target_key == -1) {
    CTN3UIManager* ui = GetAppUIManager();
    if (ui == nullptr) return kResultSuccess;
    CTN4AddToCategorySetup chooser(collection, TextOf(static_cast<uint32_t>(kMoveEntry)), item.GetExtension(),
                                   kMoveEntry);
    chooser.item_name = ItemName(item);
    // The chooser carries the shown type, and the index below lets the answer find the item again;
    // kMoveEntry is the key by which OnMessage recognises the purpose.
    chooser.own_category = current_type_;
    chooser.index = index;
    const int64_t address = ParamFromPointer(&chooser);
    return ui->ExecuteCommand(kShowAddItemToCategory, ParamLow(address), ParamHigh(address), this, 0);
  }
  CTN3ResourceCategory* category = ShownCategory();
  // As in DeleteItem, the position in the category is looked up by name and not taken from items_.
  const int32_t at = category != nullptr ? category->IndexOfItem(ItemName(item)) : -1;
  if (at < 0) return kResultBadParameter;
  const vCFRef to(target);
  if (collection->MoveItem(current_type_, at, &to, target_key) != kResultSuccess) return ShowFailurePrompt(index);
  OnItemMoved(current_type_, target_key, target);
  // The category the item came from is shown again, not the one it went to.
  return SelectCategory(current_type_, 1);
}
