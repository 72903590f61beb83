/*
 * Lists the saved grid, guide or perspective sets, one kind at a time, and lets the user apply,
 * rename and delete them. kind_ selects a row of kKinds, whose message ids serve for both sending
 * and receiving, so one body of code handles all three kinds. A request goes to the backbone
 * without touching the list; the rows change when the matching message arrives in OnMessage.
 * Questions go out through dialogs that carry the set's id, and the answer, also arriving in
 * OnMessage, repeats the request as confirmed.
 */
#include "app/ui/panes/guide_set_manager_pane.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_guides.h"
#include "app/document/document.h"
#include "app/tools/perspective/perspective_guides.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "platform/cursors.h"

namespace guide_sets {

namespace {

// Each row holds one kind's tab and message ids, in the same column order, because the code picks
// a message by field. The ids in the last column form the range that OnMessage tests before it
// compares with kind.rename, so changing them means changing that range too.
constexpr SetKind kKinds[] = {
    {kGridSets, 0xB2D06161u, 0xFF0011EAu, 0xFF0011F0u, 0xFF0011F3u, 0xFF0011F6u, 0xFF0011F9u, 0xFF0011FCu, 0xFF0011FFu},
    {kGuideSets, 0xB2D06162u, 0xFF0011EBu, 0xFF0011F1u, 0xFF0011F4u, 0xFF0011F7u, 0xFF0011FAu, 0xFF0011FDu, 0xFF001200u},
    {kPerspectiveSets, 0xB2D06164u, 0xFF0011ECu, 0xFF0011F2u, 0xFF0011F5u, 0xFF0011F8u, 0xFF0011FBu, 0xFF0011FEu,
     0xFF001201u},
};

}  // namespace

// Returns null for an unknown kind, which Setup uses to check the value it is given.
const SetKind* FindSetKind(uint32_t kind) {
  for (const SetKind& row : kKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace guide_sets

namespace {

using namespace guide_sets;

constexpr uint32_t kStringAnswer = 0xFF001063u;
constexpr uint32_t kYesNoAnswer = 0xFF00113Du;
constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr uint32_t kDeleteQuestion = 0xB2D060A9u;
constexpr uint32_t kNameTakenQuestion = 0xB2D060ABu;
constexpr uint32_t kDeleteAllQuestion = 0xB2D06148u;
constexpr uint32_t kUnknownName = 0xB2D06019u;
constexpr int32_t kDivider = static_cast<int32_t>(0xB2D05E19u);
// The order here is the order of the entries at the top of the pane menu.
constexpr CommandId kSaveEntries[] = {0xB2DFA191u, 0xB2DFA190u, 0xB2DFA192u};
constexpr uint32_t kDarkRow = 0xFF303030u;
constexpr uint32_t kLightRow = 0xFFFFFFFFu;

vCString TextOf(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

// The id of a set object of the kind.
int32_t IdOfSet(uint32_t kind, void* set) {
  if (set == nullptr) return -1;
  // Only the kind says what the untyped pointer refers to, so it must be the kind whose message
  // returned the set. Anything but the first two is taken as a perspective set.
  if (kind == kGridSets) return static_cast<int32_t>(static_cast<CCanvasGridManager*>(set)->id);
  if (kind == kGuideSets) return static_cast<CGuideManager*>(set)->id;
  return static_cast<CPerspectiveManager*>(set)->id;
}

// Upper case makes the order ignore case: "apple" sorts before "Banana", which a plain comparison
// would put first. The comparison is by character code, not by the rules of a language.
std::u16string SortKey(const vCString& name) { return std::u16string(UpperCased(name).c_str()); }

// Gives -1 when there is no entry. A caller that must tell this from a stored -1 has to look for
// the entry itself.
int32_t SetIdOf(const CTN4DialogCustomDataArray* data) {
  const CTN4DialogCustomData* entry = FindCommandParameter(data, kSetIdKey);
  return entry != nullptr ? ParamLow(entry->value) : -1;
}

}  // namespace

CTN5GuideSetManagerPane::CTN5GuideSetManagerPane() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  panelStateId = kPanelStateId;
  resizable = 1;
  hasCloseButton = 1;
  hasOptionsButton = 1;
  deleteWhenClosed = 1;
  modal = 0;
}

// The row buttons are not among the pane's controls, so they are destroyed here. The two menus are
// made on first use and may still be null, which delete allows.
CTN5GuideSetManagerPane::~CTN5GuideSetManagerPane() {
  for (int32_t i = 0; i < rows_.count; ++i) {
    rows_.data[i].row->destroy(1);
    rows_.data[i].menu->destroy(1);
  }
  rows_.Free();
  delete row_menu_;
  delete pane_menu_;
}

// Falls back to the grid sets for an unknown kind_, so callers get a valid row without checking.
// This relies on kKinds containing kGridSets.
const SetKind& CTN5GuideSetManagerPane::Kind() const {
  const SetKind* kind = FindSetKind(kind_);
  return kind != nullptr ? *kind : *FindSetKind(kGridSets);
}

// Keeps the list's view and content for later. Either may be missing from the resource; the list
// methods then return early on a null list_content_.
ResultCode CTN5GuideSetManagerPane::Build(int32_t, int32_t) {
  CWidget* content = contentWidget != nullptr ? contentWidget : rootWidget;
  if (content == nullptr) return kResultSuccess;
  (void)AddTabControl(content->FindById(kTabs), 120133, 120132);
  list_view_ = content->FindById(kListView);
  list_content_ = list_view_ != nullptr ? list_view_->FindById(kListContent) : nullptr;
  if (list_view_ != nullptr && list_content_ != nullptr) {
    if (CWidget* bar = content->FindById(kScrollBar)) (void)AddScrollBar(bar, list_view_, list_content_, 1);
  }
  return kResultSuccess;
}

ResultCode CTN5GuideSetManagerPane::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  // Two zeros mean that no kind was asked for. In that case, or with an unknown kind, kind_ keeps
  // its value.
  if ((setup_value != 0 || setup_record != 0) && FindSetKind(static_cast<uint32_t>(setup_value)) != nullptr)
    kind_ = static_cast<uint32_t>(setup_value);
  RebuildList(0);
  // The tab is selected from kind_ so that it agrees with the list just built.
  if (auto* tabs = dynamic_cast<CTN4TabControl*>(FindControl(kTabs))) (void)tabs->SelectByValue(static_cast<int32_t>(Kind().tab));
  return kResultSuccess;
}

void CTN5GuideSetManagerPane::OnContentResized(int32_t, int32_t) {
  if (CTN3Control* bar = FindControl(kScrollBar)) (void)bar->Relayout(0);
}

// The index counts in name order, which can differ from the order of rows_. With rows A and B,
// renaming A to C leaves rows_ as it was, yet index 0 now gives B. Do not use this index on rows_.
// Rows with equal names keep their order from rows_.
CWidget* CTN5GuideSetManagerPane::RowWidgetAt(int32_t index) const {
  if (index < 0 || index >= rows_.count) return nullptr;
  std::vector<CWidget*> order;
  for (int32_t i = 0; i < rows_.count; ++i) order.push_back(rows_.data[i].row->GetWidget());
  std::stable_sort(order.begin(), order.end(),
                   [](CWidget* a, CWidget* b) { return SortKey(a->GetName()) < SortKey(b->GetName()); });
  return order[static_cast<size_t>(index)];
}

// Takes an index in name order, like RowWidgetAt, and finds the button by its widget.
CTN5BorderlessButton* CTN5GuideSetManagerPane::RowButtonAt(int32_t index) const {
  CWidget* widget = RowWidgetAt(index);
  for (int32_t i = 0; i < rows_.count && widget != nullptr; ++i) {
    if (rows_.data[i].row->GetWidget() == widget) return rows_.data[i].row;
  }
  return nullptr;
}

// Returns a position in rows_, not in name order, or -1. It compares the id that RebuildList
// stored in the widget's user data.
int32_t CTN5GuideSetManagerPane::IndexOfId(int32_t id) const {
  for (int32_t i = 0; i < rows_.count; ++i) {
    CWidget* widget = rows_.data[i].row->GetWidget();
    if (widget != nullptr && ParamLow(widget->GetUserData(0)) == id) return i;
  }
  return -1;
}

// Tells which row a message came from, and whether from its menu button or the row itself. *menu
// is written only when a row is found, so the caller must give it a value first.
int32_t CTN5GuideSetManagerPane::IndexOfRowFrom(const vCCmdTarget* sender, bool* menu) const {
  for (int32_t i = 0; i < rows_.count && sender != nullptr; ++i) {
    if (static_cast<const vCCmdTarget*>(rows_.data[i].row) == sender) {
      *menu = false;
      return i;
    }
    if (static_cast<const vCCmdTarget*>(rows_.data[i].menu) == sender) {
      *menu = true;
      return i;
    }
  }
  return -1;
}

// The index must be valid. The row is copied and its widget fetched before anything is destroyed,
// and both buttons go before the widgets they are attached to.
void CTN5GuideSetManagerPane::DeleteRow(int32_t index) {
  Row row = rows_.data[index];
  rows_.RemoveAt(index);
  CWidget* widget = row.row->GetWidget();
  row.menu->destroy(1);
  row.row->destroy(1);
  if (widget != nullptr && list_content_ != nullptr) (void)list_content_->DeleteChild(widget, 0);
}

// Discards all rows and asks the backbone for the sets of the current kind again, first their
// number and then each by position. A set that cannot be shown is skipped and the rest still
// appear.
void CTN5GuideSetManagerPane::RebuildList(int32_t redraw) {
  if (list_content_ == nullptr) return;
  while (rows_.count > 0) DeleteRow(rows_.count - 1);
  (void)list_content_->DeleteAllChildren(0);
  const SetKind& kind = Kind();
  // Starting at 0 means that an unanswered request leaves an empty list.
  int32_t count = 0;
  const int64_t asked = ParamFromPointer(&count);
  (void)SendToBackbone(kind.count, this, ParamLow(asked), ParamHigh(asked));
  for (int32_t i = 0; i < count; ++i) {
    // A fresh query for each position, so a request without an answer is seen as a null set and
    // not as the previous one.
    AidSetQuery query;
    query.key = i;
    const int64_t param = ParamFromPointer(&query);
    (void)SendToBackbone(kind.at, this, ParamLow(param), ParamHigh(param));
    if (query.set == nullptr || query.name.IsEmpty()) continue;
    CCoWidget* widget = NewCoWidget(kRow, nullptr, nullptr);
    if (widget == nullptr) continue;
    widget->SetColour(shade != 0 ? kDarkRow : kLightRow, 0);
    CWidget* menu_widget = widget->FindById(kRowMenuButton);
    // Until AddChild succeeds the widget belongs to this method and is destroyed directly.
    // Afterwards it is a child of the list content and has to be removed through DeleteChild, as
    // the later failure paths do.
    if (menu_widget == nullptr || list_content_->AddChild(widget, 0) != kResultSuccess) {
      widget->destroy(1);
      continue;
    }
    // The icon is the button's first child, coloured against the row: white on a dark row, black
    // on a light one.
    if (auto* icon = dynamic_cast<CCoWidget*>(menu_widget->GetChildCount() > 0 ? menu_widget->GetChild(0) : nullptr))
      icon->SetColour(shade != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
    widget->SetName(query.name);
    // The id stored here is what links a row to its set; clicks, menus and renames all read it
    // back. Names would not do, since two sets can share one.
    widget->SetUserData(0, IdOfSet(kind_, query.set), 0);
    if (auto* label = dynamic_cast<CTxWidget*>(widget->FindById(kRowName))) {
      (void)label->SetText(query.name, 1, 0);
      SetWidgetColourBlackWhite(label, shade != 0 ? 1 : 0);
    }
    Row row;
    row.row = new CTN5BorderlessButton();
    row.menu = new CTN5BorderlessButton();
    // If either button cannot be attached, both are destroyed and the row's widget is removed, so
    // no half-working row stays in the list.
    if (row.row == nullptr || row.menu == nullptr || row.row->Attach(widget, this, 0, 0, kRow) != kResultSuccess ||
        row.menu->Attach(menu_widget, this, 0, 0, kRowMenuButton) != kResultSuccess) {
      if (row.row != nullptr) row.row->destroy(1);
      if (row.menu != nullptr) row.menu->destroy(1);
      (void)list_content_->DeleteChild(widget, 0);
      continue;
    }
    // A double click on the row applies its set, so the button has to report one.
    row.row->SetDetectDoubleClicks(1);
    widget->AddEventMask(widget->GetEventMask(), 1);
    menu_widget->AddEventMask(menu_widget->GetEventMask(), 1);
    // Finds the place after every row whose name does not sort later, so equal names stay in the
    // order they were received. With "Alpha" and "beta" present, "Beta" passes both and goes in at
    // 2.
    int32_t at = 0;
    while (at < rows_.count && !(SortKey(query.name) < SortKey(rows_.data[at].row->GetWidget()->GetName()))) ++at;
    if (rows_.InsertAt(at, row) != kResultSuccess) {
      row.row->destroy(1);
      row.menu->destroy(1);
      (void)list_content_->DeleteChild(widget, 0);
    }
  }
  LayoutList(redraw);
}

// Stacks the rows from the top with one pixel between them and sizes the content to fit. Two rows
// of 24 pixels stand at 0 and 25, and the content becomes 50 high. The scroll bar is updated last
// because it depends on that height.
void CTN5GuideSetManagerPane::LayoutList(int32_t redraw) {
  if (list_content_ == nullptr) return;
  int32_t y = 0;
  for (int32_t i = 0; i < rows_.count; ++i) {
    // Going by name order lets a renamed row move to its new place without rows_ being rearranged.
    CWidget* widget = RowWidgetAt(i);
    if (widget == nullptr) continue;
    (void)widget->SetPosition(0, y, 0);
    y += widget->GetHeight() + 1;
  }
  (void)list_content_->SetHeight(y, 0);
  if (auto* bar = dynamic_cast<CTN3ScrollBar*>(FindControl(kScrollBar))) bar->UpdateLayout();
  if (redraw != 0) (void)list_content_->Refresh();
}

// An id of -1 removes every row, matching what DeleteAll sends. An unknown id removes nothing.
void CTN5GuideSetManagerPane::RemoveRow(int32_t id) {
  if (id == -1) {
    while (rows_.count > 0) DeleteRow(rows_.count - 1);
  } else if (const int32_t index = IndexOfId(id); index >= 0) {
    DeleteRow(index);
  }
  LayoutList(1);
}

// Opens the yes/no dialog and returns; the answer comes later as kYesNoAnswer. The set's id and,
// for a rename, the new name travel in the dialog's custom data, so the pane need not remember an
// open question.
ResultCode CTN5GuideSetManagerPane::Ask(int32_t prompt, uint32_t message_text, int32_t id, const vCString* name) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultSuccess;
  CTN3YesNoDialogSetup setup;
  // The title also identifies the question: OnMessage compares titleStringId to know what was
  // confirmed.
  setup.title_string_id = prompt;
  setup.message_text = TextOf(message_text);
  // An @ in the message text stands for a line break.
  setup.message_text.ReplaceChar(u'@', u'\n');
  // Only the question about deleting all goes without an id, as it concerns no single set.
  if (id != -1 || prompt != kDeleteAllEntry) (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kSetIdKey, id, 0));
  if (name != nullptr) (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(*name));
  const int64_t address = ParamFromPointer(&setup);
  return ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
}

// Runs in up to three passes. An empty name opens the prompt, whose answer calls this again with
// the text. If another set has that name, the user is asked, and a yes calls this once more with
// confirmed set, which skips the check and sends the request.
ResultCode CTN5GuideSetManagerPane::Rename(int32_t id, const vCString& name, int32_t confirmed) {
  const int32_t index = IndexOfId(id);
  if (name.IsEmpty()) {
    CTN3UIManager* ui = GetAppUIManager();
    if (ui == nullptr) return kResultSuccess;
    CTN3StringPromptSetup setup;
    setup.title_string_id = kRenameEntry;
    const plat::CursorPoint at = plat::GetCursorPos();
    setup.position = Point{at.x, at.y};
    // Offers the current name for editing, or a stock text when the set has no row.
    setup.default_text = index >= 0 ? rows_.data[index].row->GetWidget()->GetName() : TextOf(kUnknownName);
    (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kSetIdKey, id, 0));
    const int64_t address = ParamFromPointer(&setup);
    return ui->ExecuteCommand(kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 0);
  }
  if (confirmed == 0) {
    for (int32_t i = 0; i < rows_.count; ++i) {
      CWidget* widget = rows_.data[i].row->GetWidget();
      // The set's own row is left out, so changing only the case of a name, such as "grid a" to
      // "Grid A", raises no question.
      if (widget != nullptr && ParamLow(widget->GetUserData(0)) != id && SameTextIgnoringCase(widget->GetName(), name))
        return Ask(kRenameEntry, kNameTakenQuestion, id, &name);
    }
  }
  // The row still shows the old name after this; it changes when the rename message comes back to
  // OnMessage.
  AidSetName renamed;
  renamed.id = id;
  renamed.name = name;
  const int64_t param = ParamFromPointer(&renamed);
  return SendToBackboneFlagged(Kind().rename, this, ParamLow(param), ParamHigh(param));
}

// Without confirmation this only asks; a yes calls it again with confirmed set to 1.
ResultCode CTN5GuideSetManagerPane::Delete(int32_t id, int32_t confirmed) {
  if (confirmed == 0) return Ask(kDeleteEntry, kDeleteQuestion, id, nullptr);
  return SendToBackboneFlagged(Kind().remove, this, id, 0);
}

ResultCode CTN5GuideSetManagerPane::DeleteAll(int32_t confirmed) {
  if (confirmed == 0) return Ask(kDeleteAllEntry, kDeleteAllQuestion, -1, nullptr);
  // -1 in place of an id stands for all sets of the current kind, and RemoveRow reads it the same
  // way when the message returns.
  return SendToBackboneFlagged(Kind().remove, this, -1, -1);
}

ResultCode CTN5GuideSetManagerPane::ApplySet(int32_t id) { return SendToBackboneFlagged(Kind().apply, this, id, 0); }

// Fixed messages are handled in the switch. Those of the current kind are compared afterwards,
// since their ids are known only at run time and cannot be case labels. What neither part takes
// goes to the base pane.
ResultCode CTN5GuideSetManagerPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                              int32_t set) {
  const SetKind& kind = Kind();
  switch (message) {
    case pane_msg::kControlClicked:
    case pane_msg::kControlDoubleClicked: {
      // The rows' buttons are the pane's own, outside its controls.
      bool menu = false;
      const int32_t index = IndexOfRowFrom(sender, &menu);
      // The sender is not a row button, so the message goes on to the base pane, which serves the
      // ordinary controls.
      if (index < 0) break;
      CWidget* widget = rows_.data[index].row->GetWidget();
      const int32_t id = widget != nullptr ? ParamLow(widget->GetUserData(0)) : -1;
      // A single click on the row itself and a double click on its menu button do nothing, but
      // still count as handled.
      if (menu && message == pane_msg::kControlClicked) ShowRowMenu(index);
      if (!menu && message == pane_msg::kControlDoubleClicked) (void)ApplySet(id);
      return kResultHandled;
    }
    case kStringAnswer: {
      const auto* answer = PointerFromParam<const StringPromptAnswer>(low, high);
      const int32_t id = answer != nullptr ? SetIdOf(answer->custom_data) : -1;
      // Looks for the entry and not for an id of -1, because an answer without a set id did not
      // come from a rename prompt.
      if (answer != nullptr && FindCommandParameter(answer->custom_data, kSetIdKey) != nullptr) {
        (void)Rename(id, answer->text, 0);
        return kResultHandled;
      }
      return kResultSuccess;
    }
    case kYesNoAnswer: {
      auto* prompt = dynamic_cast<CTN5Pane*>(sender);
      // Only an answer of 1 means yes; with any other the request is simply dropped.
      if (prompt == nullptr || JoinParam(low, high) != 1) return kResultSuccess;
      const CTN4DialogCustomData* entry = prompt->FindCustomData(kSetIdKey);
      const int32_t id = entry != nullptr ? ParamLow(entry->value) : -1;
      if (prompt->titleStringId == kDeleteEntry && entry != nullptr) (void)Delete(id, 1);
      if (prompt->titleStringId == kRenameEntry && entry != nullptr) {
        const CTN4DialogCustomData* name = prompt->FindCustomData(kNameKey);
        // The new name comes back with the question, since the row still carries the old one.
        if (name != nullptr) (void)Rename(id, name->text, 1);
      }
      if (prompt->titleStringId == kDeleteAllEntry) (void)DeleteAll(1);
      return kResultSuccess;
    }
    default:
      break;
  }
  // Compared with the current kind only, so deleting a set of another kind leaves this list alone.
  // low is the set's id, or -1 for all.
  if (message == kind.remove) {
    RemoveRow(low);
    return kResultSuccess;
  }
  // A new set needs a row in its sorted place, so the list is read again in full.
  if (message == kind.saved || message == kind.copied) {
    RebuildList(1);
    return kResultSuccess;
  }
  // Takes the rename messages of all three kinds, but looks for a row only when the kind is the
  // one shown; ids of another kind could match a wrong row.
  if (message >= 0xFF0011FFu && message <= 0xFF001201u) {
    const auto* renamed = PointerFromParam<const AidSetName>(low, high);
    const int32_t index = renamed != nullptr && message == kind.rename ? IndexOfId(renamed->id) : -1;
    if (index >= 0) {
      CWidget* widget = rows_.data[index].row->GetWidget();
      widget->SetName(renamed->name);
      if (auto* label = dynamic_cast<CTxWidget*>(widget->FindById(kRowName))) (void)label->SetText(renamed->name, 1, 0);
      // The row moves to its new place in name order, while its position in rows_ stays the same.
      LayoutList(1);
    }
    return kResultSuccess;
  }
  return CTN5Pane::OnMessage(message, sender, low, high, set);
}

ResultCode CTN5GuideSetManagerPane::OnValueChanged(CTN3Control* control, float value, int32_t) {
  auto* tabs = dynamic_cast<CTN4TabControl*>(control);
  if (tabs == nullptr || control->GetControlId() != kTabs) return kResultSuccess;
  // The value is the tab's index as a float; adding 0.5 rounds it, so 0.9999 gives 1 and not 0.
  const uint32_t tab = static_cast<uint32_t>(tabs->GetTabValue(static_cast<int32_t>(value + 0.5f)));
  for (uint32_t kind : {kGridSets, kGuideSets, kPerspectiveSets}) {
    // Translates the tab into its kind. If no kind has this tab, kind_ is unchanged and the same
    // list is rebuilt.
    if (FindSetKind(kind)->tab == tab) kind_ = kind;
  }
  RebuildList(1);
  return kResultSuccess;
}

// The index is a position in rows_. The menu list is made once and shared by all rows, so the
// row's id is sent along as custom data, where OnMenuChoice finds it. An id stays right even if
// rows are added or removed while the menu is open.
void CTN5GuideSetManagerPane::ShowRowMenu(int32_t index) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr || index < 0 || index >= rows_.count) return;
  if (row_menu_ == nullptr) row_menu_ = CTextList::New(kRowMenu, nullptr, nullptr, nullptr);
  if (row_menu_ == nullptr) return;
  CWidget* widget = rows_.data[index].row->GetWidget();
  CWidget* button = rows_.data[index].menu->GetWidget();
  CTN3MenuInfo info;
  info.menu_list = row_menu_;
  info.menu_resource_id = kRowMenu;
  PlaceMenuAtCorner(info, button);
  if (button != nullptr) info.position.y -= 1;
  (void)AddMenuCustomData(info.custom_data, CTN3MenuCustomData(kSetIdKey, ParamLow(widget->GetUserData(0))));
  (void)menus->ShowPopupMenu(&info, this);
}

// The list is made on the first call and reused, and the pane keeps ownership. What is disabled
// depends on the rows of the moment, so it is worked out at each call.
CTextList* CTN5GuideSetManagerPane::BuildPaneMenu(vCArray<int32_t>* disabled) {
  if (pane_menu_ == nullptr) {
    pane_menu_ = new CTextList();
    if (pane_menu_ == nullptr) return nullptr;
    pane_menu_->SetResourceId(kPaneMenu);
    CTN3UIManager* ui = GetAppUIManager();
    for (CommandId command : kSaveEntries)
      (void)pane_menu_->AddEntry(ui != nullptr ? ui->LoadStringById(command) : TextOf(command), static_cast<int32_t>(command));
    (void)pane_menu_->AddEntry(TextOf(static_cast<uint32_t>(kDivider)), kDivider);
    (void)pane_menu_->AddEntry(TextOf(static_cast<uint32_t>(kDeleteAllEntry)), kDeleteAllEntry);
  }
  if (disabled != nullptr && rows_.count == 0) (void)disabled->Add(kDeleteAllEntry);
  return pane_menu_;
}

ResultCode CTN5GuideSetManagerPane::OnOptionsButton(CTN3Control* control, int64_t) {
  vCArray<int32_t> disabled;
  CTextList* list = BuildPaneMenu(&disabled);
  ShowMenuAtCorner(list, kPaneMenu, control != nullptr ? control->GetWidget() : nullptr, nullptr, &disabled, this);
  return kResultSuccess;
}

// The save entries are commands, not handled here, so they return kResultSuccess; kResultHandled
// is kept for choices the pane takes itself.
ResultCode CTN5GuideSetManagerPane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  const int32_t entry = static_cast<int32_t>(value);
  if (text_list_id == kPaneMenu) {
    if (entry == kDeleteAllEntry) {
      (void)DeleteAll(0);
      return kResultHandled;
    }
    return kResultSuccess;
  }
  if (text_list_id != kRowMenu) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  const CTN3MenuCustomData* data = menus != nullptr ? menus->FindMenuEntry(kSetIdKey) : nullptr;
  // Without the id there is no telling which row was meant, so the choice ends here with no
  // effect.
  if (data == nullptr) return kResultHandled;
  const int32_t id = static_cast<int32_t>(data->value);
  // Delete asks for confirmation first and Rename, given an empty name, opens its prompt; applying
  // a set happens at once.
  if (entry == kDeleteEntry) (void)Delete(id, 0);
  if (entry == kRenameEntry) (void)Rename(id, vCString(), 0);
  if (entry == kApplyEntry) (void)ApplySet(id);
  return kResultHandled;
}
