/*
 * Fills the resource pane's grid with the presets of one tool and applies the one clicked. Notices
 * from the backbone drive it: a change of tool or an opened painting swaps collection_ and then
 * selects a category, while a changed setting only relights the cells. Cells are built from item
 * indexes, and a click or context menu reads the index back from the cell. collection_ belongs to
 * the preset manager and is null when there is none to show, so the code that uses it checks
 * first. highlighted_ is an index into the grid now shown and is dropped when the collection
 * changes.
 */
#include "app/ui/panes/preset_pane.h"

#include "app/document/resource_collection.h"
#include "app/ui/command_table.h"
#include "app/ui/controls/control.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/menu_manager.h"
#include "app/ui/pods/pod_tool_picker.h"
#include "app/ui/preset_manager.h"
#include "app/ui/tool_preset.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/toolbox/toolbox_items.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/error_report.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace preset_pane;

// Both ends are valid ids, so there are 27 tools with indexes 0 to 26.
constexpr int32_t kFirstToolId = 4900;
constexpr int32_t kLastToolId = 4926;
constexpr uint32_t kNoCategoryShownText = 0xB2D05EEDu;
constexpr uint32_t kNotAppliedText = 0xB2D05EDEu;
constexpr uint32_t kNotInToolboxText = 0xB2D060DBu;
constexpr uint32_t kCellDark = 0xFF202020u;
constexpr uint32_t kCellLight = 0xFFFFFFFFu;

vCString TextOf(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

// Turns a tool id into its select-tool command: 4903 becomes index 3, which is then looked up. An
// id outside the range and an index without a command both give -1, so callers have one value to
// test.
int32_t CommandOfToolId(int32_t tool_id) {
  if (tool_id < kFirstToolId || tool_id > kLastToolId) return -1;
  const CommandId command = ToolIndexToCommand(tool_id - kFirstToolId);
  return command == kNoCommand ? -1 : static_cast<int32_t>(command);
}

// Null when there is no UI manager, so callers must check.
CTN3PresetManager* Presets() {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetPresetManager() : nullptr;
}

// The preset's icon, else its tool's picture, scaled into the icon area.
void ShowIcon(CWidget* area, const CTN3ToolPreset& preset) {
  // The cast also covers a missing area, since casting null gives null. The widget must already
  // hold an image, because that image is what the icon is scaled into.
  auto* icon = dynamic_cast<CImWidget*>(area);
  if (icon == nullptr || icon->GetImage() == nullptr) return;
  CImage* source = const_cast<CImage*>(preset.GetIcon());
  if (source == nullptr) {
    // A picture id of 0 means the tool has none.
    const int32_t picture = ToolPickerIconOf(static_cast<CommandId>(preset.GetTool()));
    source = picture != 0 ? LoadImageResource(picture, nullptr, nullptr) : nullptr;
  }
  if (source != nullptr && CopyImageInto(icon->GetImage(), source, 1) == kResultSuccess)
    (void)icon->UpdateAndInvalidate(0);
  // Shown whether or not a picture was copied in.
  icon->SetVisible(1, 0);
}

}  // namespace

CTN5PresetPane::CTN5PresetPane() {
  paneId = kPaneId;
  panelStateId = kPanelStateId;
  modal = 0;
  hasButtonBar = 0;
  hasCloseButton = 1;
  hasOptionsButton = 1;
  deleteWhenClosed = 1;
  // OnMenuChoice tests for this same list id, so the two must stay in step.
  item_menu_list_ = kItemMenu;
}

CTN5PresetPane::~CTN5PresetPane() = default;

int32_t CTN5PresetPane::CurrentToolCommand() {
  // Stays -1 if nobody answers, which lies below the first tool id and so comes out as no command.
  // The backbone is given this local's address, so the answer has to be written before the send
  // returns.
  int32_t tool_id = -1;
  const int64_t answer = ParamFromPointer(&tool_id);
  (void)SendToBackbone(ui_msg::kGetCurrentToolId, this, ParamLow(answer), ParamHigh(answer));
  return CommandOfToolId(tool_id);
}

CTN3ResourceCollection* CTN5PresetPane::GetCollection() { return collection_; }

// A command of -1 stands for the current tool. With no collection the selection still runs, so
// that the grid, pop-up and create button stop reflecting the previous tool.
void CTN5PresetPane::TakeToolCollection(int32_t tool_command) {
  CTN3PresetManager* presets = Presets();
  collection_ = presets != nullptr ? presets->GetToolPresetCollection(tool_command, 1) : nullptr;
  SelectCurrentToolCategory();
}

// Runs after collection_ has been set. The category list is rebuilt before a category is selected,
// so that the selection works on the new tool's rows.
void CTN5PresetPane::SelectCurrentToolCategory() {
  CTN3ResourceCollection* collection = GetCollection();
  // The index pointed into the previous grid and means nothing in the next one.
  highlighted_ = -1;
  // The menus and the category rows are those of the tool now in use.
  ForgetPaneMenu();
  (void)RebuildCategoryList();
  // The default type stands when there is no collection, no kept name, or no category by that name
  // any more.
  int32_t key = resource_pane::kDefaultType;
  if (collection != nullptr) {
    vCString kept;
    // The collection's name is used here as the name of the category it was last left on.
    collection->GetName(kept);
    if (!kept.IsEmpty()) {
      if (CTN3ResourceCategory* category = collection->FindCategoryByName(kept)) key = category->GetKey();
    }
  }
  const ResultCode shown = SelectCategory(key, 1);
  if (shown != kResultSuccess) {
    ReportError(shown, TextOf(kNoCategoryShownText));
    return;
  }
  // The docked look's category pop-up offers nothing for a tool without
  // categories of presets.
  CTN3Control* popup = FindControl(resource_pane::kCategoryPopupList);
  CWidget* popup_widget = popup != nullptr ? popup->GetWidget() : nullptr;
  // The pop-up is touched only while its parent is visible, that is, in the look that shows it.
  if (popup_widget != nullptr && popup_widget->GetParent() != nullptr && popup_widget->GetParent()->IsVisible() != 0) {
    const bool offers = collection != nullptr && collection->GetCategoryCount() > 0;
    (void)popup->SetActive(offers ? 1 : 0, 1, 0);
  }
  UpdateCreateButton();
}

// Active exactly when there is a collection to take the new preset.
void CTN5PresetPane::UpdateCreateButton() {
  if (CTN3Control* create = FindControl(kCreateButton)) (void)create->SetActive(collection_ != nullptr ? 1 : 0, 1, 0);
}

// The parameters differ by message: low is a tool id when the tool changes, but a tool command
// when a preset is added or the presets are rescanned, and for a setting the two halves make a
// tool's address. Success is returned in all cases.
ResultCode CTN5PresetPane::PreviewNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) {
  switch (message) {
    case ui_msg::kCurrentToolChanged:
      // The id must be turned into a command first, as collections are looked up by command.
      TakeToolCollection(CommandOfToolId(low));
      break;
    case ui_msg::kPaintingOpened:
      TakeToolCollection(-1);
      break;
    case ui_msg::kToolSettingChanging: {
      if (!IsShown() || JoinParam(low, high) == 0) break;
      void* tool = nullptr;
      const int64_t answer = ParamFromPointer(&tool);
      (void)SendToBackbone(ui_msg::kGetCurrentTool, this, ParamLow(answer), ParamHigh(answer));
      // A change to a tool other than the current one leaves the glow alone. When the sender is
      // not a preset the cast gives null, which HighlightMatchingPreset takes as a change by hand.
      if (tool != nullptr && PointerFromParam<void>(low, high) == tool)
        HighlightMatchingPreset(dynamic_cast<const CTN3ToolPreset*>(sender));
      break;
    }
    case preset_menu::kPresetAdded: {
      auto* category = dynamic_cast<CTN3ResourceCategory*>(sender);
      // Presets added for another tool are ignored. Otherwise the list is rebuilt first, so that a
      // category created along with the preset has its row before it is selected.
      if (category != nullptr && collection_ != nullptr && low == CurrentToolCommand()) {
        (void)RebuildCategoryList();
        (void)SelectCategory(category->GetKey(), 1);
      }
      break;
    }
    case 0xFF001177u:  // the tool's presets were rescanned (a package installed)
      if (IsShown() && Presets() != nullptr && low == CurrentToolCommand()) SelectCurrentToolCategory();
      break;
    default:
      break;
  }
  return kResultSuccess;
}

ResultCode CTN5PresetPane::BuildExtras() {
  // Falls back to the root when the pane has no separate content widget.
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (CWidget* create = root != nullptr ? root->FindById(kCreateButton) : nullptr) (void)AddActionButton(create);
  CTN3PresetManager* presets = Presets();
  // Only the collection is taken here, -1 meaning the current tool's; no category is selected yet.
  collection_ = presets != nullptr ? presets->GetToolPresetCollection(-1, 1) : nullptr;
  UpdateCreateButton();
  return kResultSuccess;
}

ResultCode CTN5PresetPane::OnCategoryShown(int32_t) {
  UpdateCreateButton();
  return kResultSuccess;
}

// Lights or dims a cell through the opacity of effects it already has, so the glow can move
// between cells without rebuilding the grid. A cell lacking either effect simply goes without it.
void CTN5PresetPane::ShowLit(CWidget* cell, bool lit) {
  if (cell == nullptr) return;
  if (CWidgetEffectBase* glow = cell->GetEffect1(0)) (void)glow->SetOpacity(lit ? kLitGlow : 0, 0);
  if (CWidgetEffectBase* shadow = cell->GetEffect0(0)) (void)shadow->SetOpacity(lit ? kLitShadow : 0, 0);
}

// Builds one cell, or returns null when the item gets none. Ownership passes at AddChild: before
// it succeeds the cell is destroyed directly, afterwards it is removed through the grid.
CWidget* CTN5PresetPane::BuildItemCell(int32_t, int32_t index, CWidget* grid, int32_t) {
  CTN3ResourceCollection* collection = GetCollection();
  const vCFRef* item = ItemAt(index);
  if (collection == nullptr || grid == nullptr || item == nullptr) return nullptr;
  CWidget* cell = CreateWidgetByName(vCString(kCellEntry), nullptr);
  if (cell == nullptr) return nullptr;
  if (grid->AddChild(cell, 0) != kResultSuccess) {
    cell->destroy(1);
    return nullptr;
  }
  // Only what reads as a preset gets a cell.
  CTN3ToolPreset preset;
  if (ReadToolPreset(&preset, item, 1) != kResultSuccess) {
    (void)grid->DeleteChild(cell, 0);
    return nullptr;
  }
  vCString name;
  preset.GetName(name);
  // HighlightMatchingPreset finds cells by this name, the preset's own. The visible label further
  // down is the item's file name, and the two may differ.
  cell->SetName(name);
  if (CWidget* mark = cell->FindById(kBuiltInMark)) mark->SetVisible(collection->IsBuiltInItem(item) != 0 ? 1 : 0, 0);
  ShowIcon(cell->FindById(kIconArea), preset);
  const bool dark = shade != 0;
  if (auto* plain = dynamic_cast<CCoWidget*>(cell)) plain->SetColour(dark ? kCellDark : kCellLight, 0);
  ApplyCellShade(cell, dark ? 1 : 0);
  vCString current;
  // What the collection returns here is the path of its current item, which is why it is compared
  // with the item's path. Empty means no preset is in use.
  collection->GetLabel(current);
  ShowLit(cell, !current.IsEmpty() && item->GetPath() == current);
  if (auto* label = dynamic_cast<CTxWidget*>(cell->FindById(kName))) {
    (void)label->SetText(item->ExtractName(), 1, 0);
    FitWidgetText(label, 0, 14.0f, 10.0f);
  }
  return cell;
}

// With a null preset the wanted name stays empty, so no cell can match and the loop dims them all.
void CTN5PresetPane::HighlightMatchingPreset(const CTN3ToolPreset* preset) {
  vCString wanted;
  if (preset != nullptr) preset->GetName(wanted);
  if (preset == nullptr) {
    // A setting changed by hand: no preset is in use any more.
    if (highlighted_ != -1 && collection_ != nullptr) (void)collection_->ClearCurrentItem(1);
    highlighted_ = -1;
  }
  for (int32_t i = 0; i < CountCells(); ++i) {
    CWidget* cell = CellAt(i);
    // The test for an empty name keeps unnamed cells from matching. If several cells bear the name
    // they all light, and highlighted_ ends as the last of them.
    const bool lit = cell != nullptr && !wanted.IsEmpty() && cell->GetName() == wanted;
    if (lit) highlighted_ = i;
    ShowLit(cell, lit);
  }
  if (rootWidget != nullptr) (void)rootWidget->Refresh();
}

// The create button and the cells both arrive here and are told apart by resource id. Other
// widgets return plain success, not handled.
ResultCode CTN5PresetPane::OnItemChosen(CTN3Control* control) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  if (widget->GetResourceId() == kCreateButton) {
    if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->ExecuteCommand(preset_menu::kCreateNewPreset, 0, 0, this, 0);
    return kResultHandled;
  }
  if (widget->GetResourceId() != kCell) return kResultSuccess;
  // User data 0 of a cell holds its item index, which OnItemContextMenu reads too.
  const int32_t index = static_cast<int32_t>(widget->GetUserData(0));
  const vCFRef* item = ItemAt(index);
  CTN3PresetManager* presets = Presets();
  // The collection is asked for afresh by the tool's current command instead of being taken from
  // collection_.
  CTN3ResourceCollection* collection = presets != nullptr ? presets->GetToolPresetCollection(CurrentToolCommand(), 1) : nullptr;
  if (item == nullptr || collection == nullptr) return kResultHandled;
  const int32_t type = GetCurrentType();
  // Types below kFirstCategoryKey are built-in lists, not categories, so there is no category to
  // look up for them.
  CTN3ResourceCategory* category = type >= resource_pane::kFirstCategoryKey ? collection->FindCategoryByKey(type) : nullptr;
  // The recent items stand in no category of their own: the item's own is
  // the one recorded.
  const int32_t at = category != nullptr ? category->IndexOfItem(item->ExtractName()) : -1;
  // Inside a category the current item is recorded by key and place; otherwise its path alone
  // identifies it.
  if (at >= 0) {
    (void)collection->SetCurrentItem(type, at);
  } else {
    collection->SetCurrentItemPath(item->GetPath());
  }
  CTN3ToolPreset preset;
  // Each step runs only if the one before it succeeded, so a failure anywhere gives a single
  // report, and the click still counts as handled.
  ResultCode applied = preset.SetFileRef(item);
  if (applied == kResultSuccess) applied = ReadToolPreset(&preset, item, 0);
  if (applied == kResultSuccess) applied = preset.ApplyToTool();
  if (applied != kResultSuccess) ReportError(applied, TextOf(kNotAppliedText));
  return kResultHandled;
}

ResultCode CTN5PresetPane::OnItemContextMenu(CTN3Control* control) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget != nullptr && widget->GetResourceId() == kCell) return ShowItemMenu(static_cast<int32_t>(widget->GetUserData(0)));
  return kResultSuccess;
}

ResultCode CTN5PresetPane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  // The item menu's toolbox entry is the base's extra command.
  if (text_list_id == kItemMenu && value == kAddToToolboxEntry) value = resource_pane::kExtraEntry;
  return CTN3ResourcePane::OnMenuChoice(text_list_id, value);
}

ResultCode CTN5PresetPane::OnAddCategory() {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->ExecuteCommand(static_cast<CommandId>(resource_pane::kAddPresetCategoryEntry), 0, 0, this, 0)
                       : kResultSuccess;
}

// Gathers the shipped entries, a separator and the import entry in a local list, then copies them
// to the caller's. A missing shipped list just leaves the added entries.
ResultCode CTN5PresetPane::AddPaneMenuEntries(CTextList* list) {
  if (list == nullptr) return kResultBadParameter;
  CTextList entries;
  if (CTextList* shipped = LoadTextList(kPaneMenu, nullptr, nullptr, nullptr)) {
    for (int32_t i = 0; i < shipped->GetCount(); ++i) {
      vCString text;
      shipped->GetTextCopy(text, i);
      (void)entries.AddEntry(text, shipped->GetValue(i));
    }
  }
  CTN3UIManager* ui = GetAppUIManager();
  // Without a UI manager the text comes straight from the string table.
  auto command_text = [ui](uint32_t id) { return ui != nullptr ? ui->LoadStringById(id) : TextOf(id); };
  (void)entries.AddEntry(command_text(preset_menu::kSeparator), static_cast<int32_t>(preset_menu::kSeparator));
  (void)entries.AddEntry(TextOf(static_cast<uint32_t>(kImportPresetEntry)), kImportPresetEntry);
  // The entries depend on the tool, which is why SelectCurrentToolCategory forgets the menu when
  // the tool changes.
  if (CurrentToolCommand() == kStickerSprayCommand)
    (void)entries.AddEntry(command_text(static_cast<uint32_t>(kImportPSBrush)), kImportPSBrush);
  for (int32_t i = 0; i < entries.GetCount(); ++i) {
    vCString text;
    entries.GetTextCopy(text, i);
    (void)list->AddEntry(text, entries.GetValue(i));
  }
  return kResultSuccess;
}

void CTN5PresetPane::AdjustPaneMenu(vCArray<int32_t>* disabled, vCArray<int32_t>*, CTN3MenuInfo*) {
  // With a collection nothing is disabled. Without one, importing has no place to put a preset and
  // there is nothing to manage.
  if (disabled == nullptr || GetCollection() != nullptr) return;
  (void)disabled->Add(kImportPresetEntry);
  (void)disabled->Add(kManagePresets);
}

ResultCode CTN5PresetPane::OnPaneMenuCommand(int32_t entry) {
  if (entry != kImportPresetEntry) return kResultSuccess;
  // The preset is imported into the type now shown.
  if (CTN3PresetManager* presets = Presets()) (void)presets->ImportPreset(GetCurrentType());
  return kResultHandled;
}

void CTN5PresetPane::OnItemExtraCommand(const vCString& folder_name, const vCString& item_name) {
  (void)AddToToolbox(folder_name, item_name);
}

// Works from names, not cell indexes, looking up the category, then the item, then its file. If
// any of these is missing, or the preset can't be read, it ends quietly; only a failure to make or
// add the toolbox entry is reported. The result is success in all cases.
ResultCode CTN5PresetPane::AddToToolbox(const vCString& category_name, const vCString& item_name) {
  CTN3ResourceCollection* collection = GetCollection();
  CTN3ResourceCategory* category = collection != nullptr ? collection->FindCategoryByName(category_name) : nullptr;
  const int32_t at = category != nullptr ? category->IndexOfItem(item_name) : -1;
  const vCFRef* item = at >= 0 ? category->GetItemAt(at) : nullptr;
  if (item == nullptr || !item->Exists()) return kResultSuccess;
  CTN3ToolPreset preset;
  if (ReadToolPreset(&preset, item, 0) != kResultSuccess) return kResultSuccess;
  CTN4CreatePresetData data;
  data.name = item_name;
  // The toolbox finds the preset again by its category's name.
  data.category = category_name;
  // The image is the local preset's, so data must not be used after preset is gone.
  data.image = const_cast<CImage*>(preset.GetIcon());
  data.include_size = preset.GetIncludeSize();
  data.include_colour = preset.GetIncludeColour();
  // The collection's id is its tool's command. The data wants a tool id, so it is converted here,
  // while SetFromPresetData below gets the command itself.
  data.tool_id = static_cast<int32_t>(CommandToToolId(static_cast<CommandId>(collection->GetId())));
  CTN3UIManager* ui = GetAppUIManager();
  CTN4Toolbox* toolbox = ui != nullptr ? ui->GetToolbox() : nullptr;
  auto* entry = new CTN4ToolboxPreset();
  // The entry exists before the toolbox is checked, so this branch has to delete it. Deleting null
  // does nothing.
  if (entry == nullptr || toolbox == nullptr || entry->SetFromPresetData(&data, collection->GetId()) != kResultSuccess) {
    delete entry;
    ReportError(kResultCreateFailed, TextOf(kNotInToolboxText));
    return kResultSuccess;
  }
  if (toolbox->AddObject(entry, 0) != kResultSuccess) ReportError(kResultCreateFailed, TextOf(kNotInToolboxText));
  return kResultSuccess;
}

// Keeps the name readable on the background set in BuildItemCell: white on the dark cell, black on
// the light one. A missing cell or label is skipped.
void CTN5PresetPane::ApplyCellShade(CWidget* cell, int32_t shade) {
  if (auto* label = dynamic_cast<CCoWidget*>(cell != nullptr ? cell->FindById(kName) : nullptr))
    label->SetColour(shade != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
}

void CTN5PresetPane::TintCell(CWidget* cell, uint32_t tint) {
  // This is the same effect whose opacity ShowLit sets.
  if (cell != nullptr) TintGlow(cell->GetEffect1(0), tint);
}
