/*
 * Builds popup menus from text lists, shows them and carries out the choice made. ShowPopupMenu
 * loads a list, gathers ticked and disabled values, builds the native menu with its sub-menus and
 * then applies those states. The choice arrives later through OnMenuCommand, which finds the
 * record attached to the menu and passes its list id and target on to OnItemChosen. There the
 * target is asked first, and what it leaves open is handled by command range or list id. The
 * entries given at opening stay in entries_ so that filling and choosing a blend mode work on the
 * same layer.
 */
#include "app/ui/menu_manager.h"

#include "app/core/kdw_app.h"
#include "app/core/menu_lists.h"
#include "app/layers/layer_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/app_services.h"
#include "framework/core/error_report.h"
#include "framework/core/path.h"
#include "framework/core/resource_pool.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"

namespace {

constexpr uint32_t kMenuFailedText = 0xB2D05EE4u;
constexpr uint32_t kFileChoiceFailedText = 0xB2D05EEFu;
constexpr uint32_t kSeparatorText = 0xB2DFA219u;
// The separator's string id doubles as its item value. It lies above kLastTableCommand, so
// IsTableCommand refuses it.
constexpr int32_t kSeparatorValue = static_cast<int32_t>(0xB2DFA219u);
constexpr uint32_t kHasSelection = 0xFF00112Cu;
constexpr uint32_t kForgetRecentFile = 0xFF0010CCu;
constexpr int32_t kContextLayerKey = static_cast<int32_t>(0xB2DFA220u);

constexpr uint32_t kFirstTableCommand = 0xB2DFA041u;
constexpr uint32_t kLastTableCommand = 0xB2DFA19Au;
constexpr int32_t kOrderPrints = static_cast<int32_t>(0xB2DFA04Bu);
constexpr CommandId kLoadSpecificFile = 0xB2DFA1C4u;
constexpr CommandId kSetLayerBlend = 0xB2DFA1B2u;
constexpr CommandId kSetLayerReliefBlend = 0xB2DFA1B3u;
constexpr int32_t kFirstRecentFileValue = kRecentFileValueBase;
// Twenty values, base to base + 19, stand for recent files; OnItemChosen subtracts the base to get
// an index from 0 to 19.
constexpr int32_t kLastRecentFileValue = kRecentFileValueBase + 19;

// The blend-mode menus: string ids, with kSeparatorValue for a separator.
constexpr int32_t S(uint32_t id) { return static_cast<int32_t>(id); }
constexpr int32_t kSep = kSeparatorValue;
// The part shared by the menus that have a head list. The heads end in kSep because this tail is
// appended directly after them.
constexpr int32_t kBlendTail[] = {
    S(0xB2D05EB2u), kSep,         S(0xB2D05EAAu), S(0xB2D05EB0u), S(0xB2D05EB9u), S(0xB2D05EBAu), kSep,
    S(0xB2D05EABu), S(0xB2D05EB1u), S(0xB2D05EB8u), S(0xB2D05EBBu), kSep,         S(0xB2D05EB3u), S(0xB2D05EB5u),
    S(0xB2D05EB4u), S(0xB2D05EBCu), S(0xB2D05EBDu), S(0xB2D05EBEu), S(0xB2D05EBFu), kSep,         S(0xB2D05EB6u),
    S(0xB2D05EB7u), kSep,         S(0xB2D05EACu), S(0xB2D05EADu), S(0xB2D05EAEu), S(0xB2D05EAFu),
};
constexpr int32_t kLayerBlendHead[] = {S(0xB2D05EA9u), kSep, S(0xB2D05EC2u), S(0xB2D05EC0u), S(0xB2D05EC1u),
                                       kSep,           S(0xB2D05EC3u), kSep};
constexpr int32_t kReliefBlendModes[] = {S(0xB2D05EC5u), S(0xB2D05EC6u), S(0xB2D05EC7u)};
constexpr int32_t kGroupBlendHead[] = {S(0xB2D05EC4u), kSep, S(0xB2D05EC3u), kSep, S(0xB2D05EA9u), kSep};
constexpr int32_t kGroupLayerBlendHead[] = {S(0xB2D05EC3u), kSep, S(0xB2D05EA9u), kSep};

bool IsBlendModeList(int32_t list_id) {
  // A range test, so the list ids from kLayerBlendModes to kGroupLayerBlendModes must stay
  // consecutive, with no unrelated list between them.
  return list_id >= menu_list::kLayerBlendModes && list_id <= menu_list::kGroupLayerBlendModes;
}

bool IsFilterSubmenu(int32_t list_id) {
  return list_id >= kFilterSubmenuListBase && list_id < kFilterSubmenuListBase + menu_list::kFilterSubmenuSpan;
}

bool IsTableCommand(int64_t value) {
  // Item values are 32-bit ids sign-extended to 64 bits, so the cast back must reproduce the value
  // before the range counts. For 0xB2DFA041, -1293967295 is accepted, while the same bits as the
  // positive number 3001000001 are refused.
  const uint32_t id = static_cast<uint32_t>(value);
  return static_cast<int64_t>(static_cast<int32_t>(id)) == value && id >= kFirstTableCommand &&
         id <= kLastTableCommand;
}

template <typename T>
int64_t Address(T* record) {
  return ParamFromPointer(record);
}

// The pointer of a text-list id as a message's sender, as the panes read it.
vCCmdTarget* ListIdAsSender(int32_t list_id) {
  // The result is a number in pointer form and must not be dereferenced; a receiver casts it back
  // to get the list id.
  return reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(list_id));
}

bool Contains(const vCArray<int32_t>* list, int32_t value) {
  if (list == nullptr) return false;
  for (int32_t i = 0; i < list->count; ++i) {
    if (list->data[i] == value) return true;
  }
  return false;
}

void AddUnique(vCArray<int32_t>* list, int32_t value) {
  // A null list is accepted, so callers need not test for one. The duplicate check lets the
  // caller's own ids and the rules' ids meet in one array.
  if (list != nullptr && !Contains(list, value)) (void)list->Add(value);  // an unticked item is no failure
}

void CopyIds(vCArray<int32_t>& to, const vCArray<int32_t>* from) {
  if (from == nullptr) return;
  for (int32_t i = 0; i < from->count; ++i) (void)to.Add(from->data[i]);
}

vCString ApplicationText(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

void RefreshMainRoot() {
  if (CWindowBase* window = GetMainWindow()) {
    if (CBackdrop* root = window->GetBackdrop()) (void)root->Refresh();
  }
}

// The point of the anchor position on the widget, in screen coordinates.
Point AnchorPoint(const CWidget* widget, int32_t position) {
  // Positions count row by row from the top left: position % 3 picks left, centre or right, and
  // position / 3 picks top, centre or bottom. Position 5 is therefore the middle of the right
  // edge. Any other number gives the top left corner. Centres use integer division, so edges 10
  // and 31 give 20.
  const Rect& frame = widget->GetFrame();
  const int32_t centre_x = (frame.left + frame.right) / 2;
  const int32_t centre_y = (frame.top + frame.bottom) / 2;
  Point point{frame.left, frame.top};
  switch (position) {
    case 0: point = {frame.left, frame.top}; break;
    case 1: point = {centre_x, frame.top}; break;
    case 2: point = {frame.right, frame.top}; break;
    case 3: point = {frame.left, centre_y}; break;
    case 4: point = {centre_x, centre_y}; break;
    case 5: point = {frame.right, centre_y}; break;
    case 6: point = {frame.left, frame.bottom}; break;
    case 7: point = {centre_x, frame.bottom}; break;
    case 8: point = {frame.right, frame.bottom}; break;
    default: break;
  }
  // The frame is taken in the parent's coordinates, so the parent converts the point. A widget
  // without a parent converts it itself, which first needs the frame's origin subtracted to make
  // the point local.
  if (const CWidget* parent = widget->GetParent()) {
    parent->LocalToScreen(&point);
  } else {
    Point local{point.x - frame.left, point.y - frame.top};
    widget->LocalToScreen(&local);
    point = local;
  }
  return point;
}

}  // namespace

CTN3MenuManager::~CTN3MenuManager() {
  DestroyPopup();
  entries_.Free();
}

void CTN3MenuManager::ReleaseMenuData() {
  // Every MenuData is owned by this array, while the native menus hold just its address. After
  // this call those addresses are stale and may be compared but not read.
  for (int32_t i = 0; i < menu_data_.count; ++i) delete menu_data_.data[i];
  menu_data_.Free();
}

void CTN3MenuManager::DestroyPopup() {
  // The records go even when popup_ is null, which also clears those left behind by a build that
  // failed halfway.
  if (popup_ != nullptr) {
    plat::DestroyMenu(popup_);
    popup_ = nullptr;
  }
  // No menu that could still post a choice is left.
  ReleaseMenuData();
}

void CTN3MenuManager::ReportFailure(ResultCode code) const {
  vCString text;
  GetResourceString(text, kMenuFailedText, 0);
  ReportError(code, text);
}

void CTN3MenuManager::ForgetTarget(const vCCmdTarget* target) {
  // Clears the target in the records but keeps them, so a choice still to come finds its list id
  // and OnItemChosen skips the step that would call the target. A null argument has nothing to
  // clear.
  if (target == nullptr) return;
  for (int32_t i = 0; i < menu_data_.count; ++i) {
    if (menu_data_.data[i] != nullptr && menu_data_.data[i]->target == target) menu_data_.data[i]->target = nullptr;
  }
}

const CTN3MenuCustomData* CTN3MenuManager::FindMenuEntry(int32_t key) const {
  // With duplicate keys the first entry wins. The pointer leads into entries_ and ends with the
  // next SetMenuEntries or any Free of the array.
  for (int32_t i = 0; i < entries_.count; ++i) {
    if (entries_.data[i].key == key) return &entries_.data[i];
  }
  return nullptr;
}

ResultCode CTN3MenuManager::SetMenuEntries(const CTN3MenuCustomDataArray& entries) {
  // The old entries are dropped first, so the argument must not be entries_ itself. If an Add
  // fails the array is emptied again: a menu has all its entries or none.
  entries_.Free();
  for (int32_t i = 0; i < entries.count; ++i) {
    const ResultCode added = entries_.Add(entries.data[i]);
    if (added != kResultSuccess) {
      entries_.Free();
      return added;
    }
  }
  return kResultSuccess;
}

// ---- opening a menu ----

ResultCode CTN3MenuManager::ShowPopupMenu(const CTN3MenuInfo* info, vCCmdTarget* target) {
  // Failures are reported to the user from in here and the method still answers kResultSuccess, so
  // a caller cannot tell from the result whether a menu was shown. The entries are stored before
  // the list is loaded because filling a blend-mode list asks ContextLayer, which reads them.
  if (info == nullptr) {
    ReportFailure(kResultBadParameter);
    return kResultSuccess;
  }
  if (owner_ != nullptr) (void)owner_->HideToolTip(0);
  (void)SetMenuEntries(info->custom_data);

  // Working copies: loading the list and its sub-lists adds further ids, and the caller's arrays
  // stay as they were.
  vCArray<int32_t> ticked;
  vCArray<int32_t> disabled;
  CopyIds(ticked, info->checked_ids);
  CopyIds(disabled, info->disabled_ids);
  CTextList* list = info->menu_list;
  // A list handed in by the caller skips LoadMenuList, and with it the special filling, the
  // removal of entries and the tick and disable rules. Its sub-menus still go through all of that,
  // since BuildMenu loads them by name.
  if (list == nullptr &&
      LoadMenuList(info->menu_resource_id, &list, &ticked, &disabled, vCString()) != kResultSuccess) {
    return kResultSuccess;
  }

  ShowCursorRecord cursor;
  // From here on each return must be paired with EndShowCursor.
  BeginShowCursor(&cursor);
  if (target == nullptr) {
    ReportFailure(kResultBadParameter);
    EndShowCursor(&cursor);
    return kResultSuccess;
  }
  // The previous menu was kept for its posted choice. It must go before the build, because
  // DestroyPopup also frees menu_data_, which BuildMenu is about to fill.
  DestroyPopup();
  popup_ = BuildMenu(list, &ticked, &disabled, target, 1);
  if (popup_ == nullptr) {
    ReportFailure(kResultBadParameter);
    EndShowCursor(&cursor);
    return kResultSuccess;
  }
  // States are applied after the build because BuildMenu adds the sub-lists' ids to both arrays
  // while it runs. For each value just the first matching item is changed, with sub-menus searched
  // before the item that holds them.
  for (int32_t i = 0; i < disabled.count; ++i) (void)SetItemEnabled(0, disabled.data[i], popup_);
  for (int32_t i = 0; i < ticked.count; ++i) (void)SetItemTicked(1, ticked.data[i], popup_);

  Point point{info->position.x, info->position.y};
  if (info->anchor_widget != nullptr) {
    point = AnchorPoint(info->anchor_widget, info->anchor_point);
    point.x += info->offset.x;
    // An x of -1 alone asks for the cursor position; y is not looked at. An anchor widget takes
    // precedence over both.
    point.y += info->offset.y;
  } else if (point.x == -1) {
    CAppBase* app = GetApp();
    point = app != nullptr ? app->GetCursorPosition() : Point{0, 0};
  }
  uint32_t flags = 0;
  // Alignment works as two bits: 1 aligns right, 2 aligns to the bottom, 3 does both, and other
  // values leave the flags at 0.
  if (info->alignment == 1 || info->alignment == 3) flags |= plat::kTrackRightAlign;
  if (info->alignment == 2 || info->alignment == 3) flags |= plat::kTrackBottomAlign;
  // The menu runs its own loop inside; the choice is posted.
  if (!plat::TrackPopupMenu(popup_, flags, point.x, point.y, GetMainWindowHandle())) {
    // Nothing was shown and no choice can come.
    DestroyPopup();
    ReportFailure(kResultBadParameter);
  }
  // After a successful show popup_ and its records stay alive, since OnMenuCommand needs the menu
  // handle and the list id when the posted choice arrives. The next ShowPopupMenu or the
  // destructor removes them.
  EndShowCursor(&cursor);
  return kResultSuccess;
}

ResultCode CTN3MenuManager::LoadMenuList(int32_t list_id, CTextList** out, vCArray<int32_t>* ticked,
                                         vCArray<int32_t>* disabled, const vCString& list_name) {
  if (owner_ == nullptr) {
    ReportFailure(kResultResourceNotFound);
    return kResultResourceNotFound;
  }
  CTextList* list = nullptr;
  // A name takes precedence and list_id is then ignored, which is why BuildMenu can pass -1. A
  // numeric id tries the owner first and the resource pool second.
  if (!list_name.IsEmpty()) {
    list = owner_->LoadUITextListByName(list_name);
  } else {
    list = owner_->LoadUITextList(list_id);
    if (list == nullptr) list = FindPooledById<CTextList>(kResourcePoolLists, list_id);
  }
  if (list == nullptr) {
    ReportFailure(kResultCreateFailed);
    return kResultCreateFailed;
  }
  // A list loaded by name is judged under its own resource id, so the rules of a sub-menu are
  // those of its list and not of the menu around it.
  const int32_t id = list_name.IsEmpty() ? list_id : list->GetResourceId();
  (void)FillSpecialMenu(id, list, ticked, disabled);
  // Runs after the special filling so that generated entries pass the same filter and rules. It
  // goes backwards because RemoveEntry shifts the later entries down; a forward loop would skip
  // the one after each removal.
  for (int32_t i = list->GetCount() - 1; i >= 0; --i) {
    const int32_t value = list->GetValue(i);
    if (value == kOrderPrints || CanTakeShortcut(static_cast<uint32_t>(value)) == 0) {
      (void)list->RemoveEntry(i);
      continue;
    }
    if (ticked != nullptr && IsItemTicked(id, value) != 0) AddUnique(ticked, value);
    if (disabled != nullptr && IsItemDisabled(id, value) != 0) AddUnique(disabled, value);
  }
  if (out != nullptr) *out = list;
  return kResultSuccess;
}

plat::MenuHandle CTN3MenuManager::BuildMenu(CTextList* list, vCArray<int32_t>* ticked, vCArray<int32_t>* disabled,
                                            vCCmdTarget* target, int32_t popup) {
  // Calls itself for each sub-menu, so lists that name one another must not form a circle. Null
  // means failure, and the partly built menu has then been destroyed; its record stays in
  // menu_data_ until the next release.
  if (list == nullptr) return nullptr;
  plat::MenuHandle menu = popup != 0 ? plat::CreatePopupMenu() : plat::CreateMenu();
  if (menu == nullptr) return nullptr;
  // Each menu, sub-menus included, gets its own record, so a choice is reported with the id of the
  // list it was made in. The array takes ownership before the address is attached to the menu.
  auto* data = new MenuData{list->GetResourceId(), target};
  if (data == nullptr || menu_data_.Add(data) != kResultSuccess) {
    delete data;
    plat::DestroyMenu(menu);
    return nullptr;
  }
  plat::SetMenuInfo(menu, {plat::kMenuStyleNotifyByPosition, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data))});

  const vCString separator = owner_ != nullptr ? owner_->LoadStringById(kSeparatorText) : vCString(u"-");
  CTN3ShortcutManager* shortcuts = owner_ != nullptr ? owner_->GetShortcutManager() : nullptr;
  // A separator waits for the item after it, so none stands first, last or
  // beside another.
  bool separator_pending = false;
  int32_t inserted = 0;
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    vCString label;
    list->GetTextCopy(label, i);
    const int32_t value = list->GetValue(i);
    plat::MenuItem item;
    item.id = static_cast<uint32_t>(i + 1);
    // The value is sign-extended to 64 bits, the form that ChangeItem and IsTableCommand compare
    // against. The id is merely the list index plus one; choices are notified by position and read
    // from this data field.
    item.data = static_cast<uint64_t>(static_cast<int64_t>(value));
    // A leading '*' makes the item a radio check and a leading '+' is just dropped. Both go before
    // the empty test below, so a label of '*' alone counts as a separator.
    if (label.GetLength() > 0 && label[0] == u'*') {
      label = label.Right(label.GetLength() - 1);
      item.type = plat::kMenuItemRadioCheck;
    } else if (label.GetLength() > 0 && label[0] == u'+') {
      label = label.Right(label.GetLength() - 1);
    }
    if (label.IsEmpty() || label == separator) {
      // Separator, A, separator, separator, B, separator comes out as A, line, B: the first finds
      // nothing inserted, the middle two set the same flag, and the last has no item after it to
      // write the line.
      separator_pending = inserted > 0;
      continue;
    }
    // The text after '>' names the list of the sub-menu and the text before it is what the user
    // sees: "Blend>Modes" shows "Blend" and loads the list "Modes".
    const int32_t sub = label.FindOneOf(vCString(u">"));
    if (sub >= 0) {
      const vCString sub_name = label.Right(label.GetLength() - sub - 1);
      label = label.Left(sub);
      CTextList* sub_list = nullptr;
      if (LoadMenuList(-1, &sub_list, ticked, disabled, sub_name) != kResultSuccess) {
        plat::DestroyMenu(menu);
        return nullptr;
      }
      item.submenu = BuildMenu(sub_list, ticked, disabled, target, 0);
      if (item.submenu == nullptr) {
        plat::DestroyMenu(menu);
        return nullptr;
      }
    } else if (shortcuts != nullptr && IsTableCommand(value)) {
      if (const CShortcutKeyData* binding = shortcuts->FindShortcutForCommand(static_cast<CommandId>(value))) {
        // The shortcut text follows a tab, which native menus set in a column of its own.
        const vCString shown = GetShortcutDisplayText(*binding);
        if (!shown.IsEmpty()) label = label + vCString(u"\t") + shown;
      }
    }
    item.text = label.c_str();
    if (separator_pending) {
      plat::MenuItem line;
      line.type = plat::kMenuItemSeparator;
      line.data = static_cast<uint64_t>(static_cast<int64_t>(kSeparatorValue));
      if (!plat::InsertMenuItem(menu, -1, line)) {
        // Until it is inserted, a sub-menu does not belong to this menu, and destroying the menu
        // would not free it. The same holds for the failed insert below.
        if (item.submenu != nullptr) plat::DestroyMenu(item.submenu);
        plat::DestroyMenu(menu);
        return nullptr;
      }
      separator_pending = false;
    }
    if (!plat::InsertMenuItem(menu, -1, item)) {
      if (item.submenu != nullptr) plat::DestroyMenu(item.submenu);
      plat::DestroyMenu(menu);
      return nullptr;
    }
    ++inserted;
  }
  return menu;
}

// ---- item states ----

namespace {

// Walks the menu tree for the first item of the value (sub-menus first) and
// hands it to the change; 2, 0 or 6 as SetItemEnabled answers.
template <typename Change>
ResultCode ChangeItem(plat::MenuHandle menu, int64_t value, bool skip_submenus, Change change) {
  const int32_t count = plat::GetMenuItemCount(menu);
  if (count < 0) return kResultBadParameter;
  for (int32_t position = 0; position < count; ++position) {
    plat::MenuItem item;
    if (!plat::GetMenuItem(menu, position, item)) return kResultBadParameter;
    if (item.submenu != nullptr) {
      // kResultSuccess means "not found here", so any other answer, found or failed, ends the
      // whole search.
      const ResultCode inner = ChangeItem(item.submenu, value, skip_submenus, change);
      if (inner != kResultSuccess) return inner;
      // When ticking, an item that opens a sub-menu is never changed itself, just the items inside
      // it. Disabling does not skip it, so a whole sub-menu can be greyed.
      if (skip_submenus) continue;
    }
    if (item.type == plat::kMenuItemSeparator) continue;
    if (static_cast<int64_t>(item.data) != value) continue;
    const uint32_t state = change(item.state);
    // An unchanged state counts as handled and saves the native call.
    if (state == item.state) return kResultHandled;
    return plat::SetMenuItemState(menu, position, state) ? kResultHandled : kResultBadParameter;
  }
  return kResultSuccess;
}

}  // namespace

ResultCode CTN3MenuManager::SetItemEnabled(int32_t enable, int64_t value, plat::MenuHandle menu) {
  constexpr uint32_t kOff = plat::kMenuStateDisabled | plat::kMenuStateGrayed;
  return ChangeItem(menu, value, false,
                    [enable](uint32_t state) { return enable != 0 ? state & ~kOff : state | kOff; });
}

ResultCode CTN3MenuManager::SetItemTicked(int32_t tick, int64_t value, plat::MenuHandle menu) {
  return ChangeItem(menu, value, true, [tick](uint32_t state) {
    return tick != 0 ? state | plat::kMenuStateChecked : state & ~plat::kMenuStateChecked;
  });
}


// ---- the special menus ----

ResultCode CTN3MenuManager::FillSpecialMenu(int32_t list_id, CTextList* list, vCArray<int32_t>* ticked,
                                            vCArray<int32_t>* disabled) {
  CKDWApp* app = GetKDWApp();
  switch (list_id) {
    case menu_list::kLanguages:
      if (app != nullptr) (void)app->BuildLanguageMenu(list);
      return kResultSuccess;
    case menu_list::kRecentFiles:
      // With no recent files there is nothing to clear, so the clear command is disabled.
      if (app == nullptr || app->BuildRecentFilesMenu(list) == 0) {
        AddUnique(disabled, static_cast<int32_t>(kCommandClearRecentFiles));
      }
      return kResultSuccess;
    case menu_list::kFilters: {
      LastFilterRequest last;
      // The backbone fills this record through the address sent below, and a filter id of -1 in
      // words[2] then disables the redo command. Sent unflagged the message asks for the last
      // request; OnItemChosen sends it flagged to run one.
      last.words[3] = 0;
      if (app != nullptr && app->BuildFilterMenu(list) > 0) {
        const int64_t param = Address(&last);
        SendToBackbone(kMessageLastFilter, this, ParamLow(param), ParamHigh(param));
      }
      if (last.words[2] == -1) AddUnique(disabled, static_cast<int32_t>(kCommandRedoLastFilter));
      return kResultSuccess;
    }
    default:
      if (IsBlendModeList(list_id)) return FillBlendModeMenu(list_id, list, ticked);
      return kResultSuccess;
  }
}

int32_t CTN3MenuManager::ContextLayer() {
  // An entry given at opening wins, so a menu can act on a layer other than the current one.
  // Without it the backbone is asked, and 0 stands if nothing answers.
  if (const CTN3MenuCustomData* entry = FindMenuEntry(kContextLayerKey)) return static_cast<int32_t>(entry->value);
  int32_t layer = 0;
  const int64_t answer = Address(&layer);
  SendToBackbone(kMessageCurrentLayerIndex, this, ParamLow(answer), ParamHigh(answer));
  return layer;
}

ResultCode CTN3MenuManager::FillBlendModeMenu(int32_t list_id, CTextList* list, vCArray<int32_t>* ticked) {
  // A list with exactly one entry counts as not yet filled: that entry is cleared and the modes
  // are added. A list that already holds the modes is left alone, so they are not appended twice,
  // while the tick below is worked out on each call.
  if (list != nullptr && list->GetCount() == 1) {
    list->Clear();
    const vCString separator = owner_ != nullptr ? owner_->LoadStringById(kSeparatorText) : vCString(u"-");
    auto add = [&](const int32_t* ids, size_t count) {
      for (size_t i = 0; i < count; ++i) {
        const int32_t id = ids[i];
        (void)list->AddEntry(id == kSeparatorValue ? separator : ApplicationText(static_cast<uint32_t>(id)), id);
      }
    };
    auto add_tail = [&]() { add(kBlendTail, sizeof(kBlendTail) / sizeof(kBlendTail[0])); };
    switch (list_id) {
      case menu_list::kLayerBlendModes:
        add(kLayerBlendHead, sizeof(kLayerBlendHead) / sizeof(kLayerBlendHead[0]));
        add_tail();
        break;
      case menu_list::kBlendModes:
        add_tail();
        break;
      case menu_list::kReliefBlendModes:
        add(kReliefBlendModes, sizeof(kReliefBlendModes) / sizeof(kReliefBlendModes[0]));
        break;
      case menu_list::kGroupBlendModes:
        add(kGroupBlendHead, sizeof(kGroupBlendHead) / sizeof(kGroupBlendHead[0]));
        add_tail();
        break;
      // FillSpecialMenu calls this for blend-mode lists alone, so what remains here is
      // kGroupLayerBlendModes.
      default:
        add(kGroupLayerBlendHead, sizeof(kGroupLayerBlendHead) / sizeof(kGroupLayerBlendHead[0]));
        add_tail();
        break;
    }
  }
  LayerPropertyParam mode;
  mode.index = ContextLayer();
  const int64_t param = Address(&mode);
  SendToBackbone(list_id == menu_list::kReliefBlendModes ? kMessageBumpBlendMode : kMessageBlendMode, this,
                 ParamLow(param), ParamHigh(param));
  // Item values are the mode ids themselves, so the layer's current mode can be ticked as it is.
  AddUnique(ticked, mode.Integer());
  return kResultSuccess;
}

// ---- the choice ----

ResultCode CTN3MenuManager::OnMenuCommand(const plat::Message& message) {
  if (message.message != plat::kMenuCommandMessage || message.lparam == 0) return kResultSuccess;
  const plat::MenuHandle menu = plat::MenuFromParam(message.lparam);
  plat::MenuInfo info;
  const MenuData* data = nullptr;
  if (plat::GetMenuInfo(menu, info)) {
    // Only a record of a menu built here is read.
    for (int32_t i = 0; i < menu_data_.count; ++i) {
      // The menu's data is compared as a number with the addresses owned here and dereferenced
      // after a match, so a foreign or already released menu ends in the report below.
      if (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(menu_data_.data[i])) == info.data) data = menu_data_.data[i];
    }
  }
  if (data == nullptr) {
    ReportFailure(kResultBadParameter);
    return kResultSuccess;
  }
  // Both fields are copied out because the next call frees the record. The menu itself still
  // exists, so its item can be read afterwards. A second message from the same menu would find no
  // record.
  const int32_t list_id = data->listId;
  vCCmdTarget* target = data->target;
  ReleaseMenuData();
  plat::MenuItem item;
  // The limit is checked before the cast, which would otherwise turn a huge position into a wrong
  // or negative one.
  if (message.wparam > static_cast<uint64_t>(INT32_MAX) ||
      !plat::GetMenuItem(menu, static_cast<int32_t>(message.wparam), item)) {
    ReportFailure(kResultBadParameter);
    return kResultSuccess;
  }
  const ResultCode chosen = OnItemChosen(list_id, static_cast<int64_t>(item.data), target);
  if (!IsSuccess(chosen)) ReportFailure(chosen);
  return kResultSuccess;
}

ResultCode CTN3MenuManager::FinishItem() {
  // Runs after the command, because ContextLayer still needs the entries while a blend mode is
  // being set.
  entries_.Free();
  if (owner_ != nullptr && owner_->GetCursorManager() != nullptr) {
    owner_->GetCursorManager()->UpdateCursor(nullptr, nullptr, 1);
  }
  return kResultSuccess;
}

ResultCode CTN3MenuManager::OnItemChosen(int32_t list_id, int64_t value, vCCmdTarget* target) {
  // The target has the first say. kResultSuccess from it means it left the choice open and the
  // handling below goes on; any other answer ends the matter and is returned, and OnMenuCommand
  // reports it if it is a failure.
  if (target != nullptr) {
    if (owner_ != nullptr) (void)owner_->PrepareCommand(static_cast<CommandId>(value));
    const ResultCode answered =
        target->HandleMessage(pane_msg::kMenuChoice, ListIdAsSender(list_id), ParamLow(value), ParamHigh(value), 1);
    if (answered != kResultSuccess) {
      entries_.Free();
      return answered;
    }
  }
  // Tested before the list ids, so a table command runs as a command whichever list it stands in.
  if (IsTableCommand(value)) {
    if (owner_ != nullptr) owner_->ExecuteCommand(static_cast<CommandId>(value), 0, 0, target, 0);
    return FinishItem();
  }
  if (list_id == menu_list::kLanguages) {
    if (CKDWApp* app = GetKDWApp()) (void)app->SwitchLanguage(static_cast<uint32_t>(value));
    return FinishItem();
  }
  if (list_id == menu_list::kRecentFiles) {
    if (value >= kFirstRecentFileValue && value <= kLastRecentFileValue) {
      RecentFileRequest request;
      request.index = static_cast<int32_t>(value) - kRecentFileValueBase;
      const int64_t asked = Address(&request);
      SendToBackbone(kMessageRecentFile, this, ParamLow(asked), ParamHigh(asked));
      vCFRef file(request.path);
      // A recent file that is gone is reported and its path sent to the backbone to be forgotten,
      // and no load command is run.
      if (request.path.IsEmpty() || !file.Exists()) {
        if (owner_ != nullptr) owner_->ShowErrorText(kResultFileReadWriteError, kFileChoiceFailedText);
        const int64_t path = Address(&request.path);
        SendToBackboneFlagged(kForgetRecentFile, this, ParamLow(path), ParamHigh(path));
        return kResultSuccess;
      }
      if (owner_ != nullptr) {
        const int64_t param = Address(&file);
        owner_->ExecuteCommand(kLoadSpecificFile, ParamLow(param), ParamHigh(param), target, 0);
      }
      return FinishItem();
    }
    // Values outside the twenty file slots are passed on as commands.
    if (owner_ != nullptr) owner_->ExecuteCommand(static_cast<CommandId>(value), 0, 0, target, 0);
    return FinishItem();
  }
  if (IsBlendModeList(list_id)) {
    LayerPropertyParam record;
    // Asks the same question as the filling did, so the mode goes to the layer whose mode was
    // ticked. The record lives on this stack frame and is passed by address, so the command has to
    // finish with it before returning.
    record.index = ContextLayer();
    record.second = 0;
    record.SetInteger(static_cast<int32_t>(value));
    const CommandId command = list_id == menu_list::kReliefBlendModes ? kSetLayerReliefBlend : kSetLayerBlend;
    if (owner_ != nullptr) {
      const int64_t param = Address(&record);
      owner_->ExecuteCommand(command, ParamLow(param), ParamHigh(param), this, 0);
    }
    RefreshMainRoot();
    return FinishItem();
  }
  if (IsFilterSubmenu(list_id)) {
    // Preset to -1 so that an unanswered query stops the filter instead of running it on layer 0.
    int32_t layer = -1;
    const int64_t layer_param = Address(&layer);
    SendToBackbone(kMessageCurrentLayerIndex, this, ParamLow(layer_param), ParamHigh(layer_param));
    if (layer < 0) return kResultSuccess;
    int32_t selection = 0;
    const int64_t selection_param = Address(&selection);
    SendToBackbone(kHasSelection, this, ParamLow(selection_param), ParamHigh(selection_param));
    LastFilterRequest run;
    // The request carries the layer, a 0, the chosen item's value as the filter and the selection
    // answer, in that order.
    run.words[0] = layer;
    run.words[1] = 0;
    run.words[2] = static_cast<int32_t>(value);
    run.words[3] = selection;
    const int64_t param = Address(&run);
    const ResultCode ran = SendToBackboneFlagged(kMessageLastFilter, this, ParamLow(param), ParamHigh(param));
    if (!IsSuccess(ran)) ReportError(ran, vCString());
    return kResultSuccess;
  }
  return FinishItem();
}

ResultCode CTN3MenuManager::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) {
  // Writes the flag as exactly 0 or 1 while settings are being saved. A null stream writes
  // nothing, and other messages are answered with kResultSuccess.
  if (message == ui_msg::kSettingsBeingWritten && set == 1) {
    if (vCStream* stream = PointerFromParam<vCStream>(low, high)) {
      return WriteChunkInt32(stream, kSnapshotRecord, snapshot_flag_ != 0 ? 1 : 0);
    }
  }
  return kResultSuccess;
}
