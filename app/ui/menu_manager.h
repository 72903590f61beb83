#pragma once
// CTN3MenuManager: every pop-up menu of the drawn interface (the panes'
// context menus, the menu bar's menus, the language, recent-file, filter and
// blend-mode menus) is built here on demand from a menu description
// (CTN3MenuInfo, ui_setup_records.h) and a text list, and opened through the
// platform's pop-up menus. The choice comes back later, posted as
// plat::kMenuCommandMessage, which the application's message filter hands to
// OnMenuCommand; the item then goes first to the target that opened the menu
// (message 0xFF001135, the menu's text-list id as sender, the item's value as
// parameter), then, when the target leaves it, a command id runs through the
// command dispatch and the special menus act on their own.
//
// Item labels in a text list: a leading '*' makes a radio-check item, a
// leading '+' is dropped, an empty label or the separator text (string
// 0xB2DFA219) is a separator, and "label>list name" opens the sub-menu built
// from the text list of that name. Separators never stand first, last or two
// in a row. An item whose value is a command with a keyboard shortcut shows
// the shortcut's text in a column of its own.
//
// The data the opener attached to command ids (the menu description's
// entries) is kept in the command-entry table while a chosen item is handled
// and read with FindMenuEntry. Main thread only.
#include <cstdint>

#include "app/ui/ui_base_object.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/array.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "platform/events.h"
#include "platform/menus.h"

class CTextList;

namespace menu_list {
inline constexpr int32_t kLanguages = 100010;
inline constexpr int32_t kRecentFiles = 100011;
inline constexpr int32_t kFilters = 100012;
inline constexpr int32_t kFilterCategories = 100013;
inline constexpr int32_t kLayerBlendModes = 100014;
inline constexpr int32_t kBlendModes = 100015;
inline constexpr int32_t kReliefBlendModes = 100016;
inline constexpr int32_t kGroupBlendModes = 100017;
inline constexpr int32_t kGroupLayerBlendModes = 100018;
// The filter category sub-menus take list ids from the filter menu's base
// (menu_lists.h) on, one per category.
inline constexpr int32_t kFilterSubmenuSpan = 0x100000;
}  // namespace menu_list

// What every menu the manager builds carries: the id of the text list it was
// built from and the target that opened it (null once that target is gone).
struct MenuData {
  int32_t listId = -1;
  vCCmdTarget* target = nullptr;
};

class CTN3MenuManager : public CTN3UIBaseObject {
 public:
  static constexpr uint32_t kSnapshotRecord = 0xFF003F8Eu;

  CTN3MenuManager() = default;
  ~CTN3MenuManager() override;

  // Builds and opens the menu the description names for the target; returns
  // when the menu has closed. Failures are reported to the user. Always 0.
  ResultCode ShowPopupMenu(const CTN3MenuInfo* info, vCCmdTarget* target);
  // The first entry of the command-entry table with the key, or null.
  const CTN3MenuCustomData* FindMenuEntry(int32_t key) const;
  // The command-entry table becomes a copy of the entries (5 without memory,
  // the table then empty).
  ResultCode SetMenuEntries(const CTN3MenuCustomDataArray& entries);
  // The posted choice (a plat::kMenuCommandMessage: the item's position in
  // wparam, its menu in lparam); anything else is left alone. Always 0.
  ResultCode OnMenuCommand(const plat::Message& message);
  // Runs the chosen item of the list: the target first, then a command id,
  // then the special menus' own actions.
  ResultCode OnItemChosen(int32_t list_id, int64_t value, vCCmdTarget* target);
  // The text list of the id, or of the name when one is given, completed for
  // the special menus and rid of the items no menu offers; the values the
  // state rules tick or disable are added to the lists given. 22 without a UI
  // manager, 24 without such a list (both reported).
  ResultCode LoadMenuList(int32_t list_id, CTextList** out, vCArray<int32_t>* ticked, vCArray<int32_t>* disabled,
                          const vCString& list_name);
  // The menu of the list (a pop-up, or a sub-menu when popup is 0) with its
  // sub-menus; null when one cannot be built.
  plat::MenuHandle BuildMenu(CTextList* list, vCArray<int32_t>* ticked, vCArray<int32_t>* disabled,
                             vCCmdTarget* target, int32_t popup);
  // The first item of the value in the menu tree: 2 changed or already so, 0
  // not found, 6 when an item cannot be read or changed. Ticking passes over
  // items that open a sub-menu.
  ResultCode SetItemEnabled(int32_t enable, int64_t value, plat::MenuHandle menu);
  ResultCode SetItemTicked(int32_t tick, int64_t value, plat::MenuHandle menu);
  ResultCode FillSpecialMenu(int32_t list_id, CTextList* list, vCArray<int32_t>* ticked,
                             vCArray<int32_t>* disabled);
  ResultCode FillBlendModeMenu(int32_t list_id, CTextList* list, vCArray<int32_t>* ticked);
  // The item state rules (menu_item_rules.cpp): 1 when the item of the list
  // shows a tick, respectively is disabled. List -1 stands for any menu: the
  // shortcuts ask whether a command may run with it.
  int32_t IsItemTicked(int32_t list_id, int32_t value);
  int32_t IsItemDisabled(int32_t list_id, int32_t value);
  // A target that goes away before its menu's choice arrives gets no choice.
  void ForgetTarget(const vCCmdTarget* target);

  // The settings being written (0xFF001111, set 1, the stream as parameter):
  // the record 0xFF003F8E. Every other message answers 0.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                           int32_t set) override;

  plat::MenuHandle GetPopupMenu() const { return popup_; }
  const vCArray<MenuData*>& GetMenuData() const { return menu_data_; }

 private:
  void ReleaseMenuData();
  void DestroyPopup();
  // The final step of a handled item: the table emptied, the cursor looked at again.
  ResultCode FinishItem();
  int32_t ContextLayer();
  void ReportFailure(ResultCode code) const;

  CTN3MenuCustomDataArray entries_;
  plat::MenuHandle popup_ = nullptr;
  vCArray<MenuData*> menu_data_;
  int32_t snapshot_flag_ = 1;
};
