/*
 * Keeps each pop-up menu in one process-wide map from serial number to data, and passes the serial
 * around disguised as a pointer that must not be dereferenced. Building calls look the handle up
 * and edit the entry, linking parent and sub-menu in both directions. A track either copies the
 * tree and takes a scripted choice or hands over to the X11 loop; both ways end in the same
 * posting step, so the owner gets the same messages in the same order. Nothing here locks, so the
 * store, the script and the callback rely on use from a single thread.
 */
#include "platform/menus.h"

#include <deque>
#include <map>
#include <utility>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/menus_internal.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_menus.h"

namespace plat {
namespace {

struct MenuData {
  MenuInfo info;
  // A sub-menu is held here by handle, not nested by value, so each level is a map entry of its
  // own and has to be erased separately.
  std::vector<MenuItem> items;
  MenuHandle parent = nullptr;  // the menu whose item holds this one
};

// Handles are serial numbers, never reused, so that a message that names a
// menu destroyed meanwhile names none rather than a newer one.
struct MenuStore {
  std::map<uintptr_t, MenuData> menus;
  // Starts at 1 because serial 0 would turn into the null handle, which stands for no menu.
  uintptr_t next = 1;
};

MenuStore& Store() {
  static MenuStore store;
  return store;
}

// Null and stale handles both give null. The pointer stays good while other menus are added or
// erased, since map nodes do not move, but it dangles once this menu is erased.
MenuData* Find(MenuHandle menu) {
  const auto it = Store().menus.find(reinterpret_cast<uintptr_t>(menu));
  return it != Store().menus.end() ? &it->second : nullptr;
}

MenuHandle NewMenu() {
  MenuStore& store = Store();
  const uintptr_t serial = store.next++;
  store.menus.emplace(serial, MenuData{});
  return reinterpret_cast<MenuHandle>(serial);
}

MenuTextPainter* g_painter = nullptr;
std::function<void(const ShownMenu&)> g_shown_callback;

struct HeadlessScript {
  std::deque<std::vector<int32_t>> choices;
  std::vector<TrackedMenuRecord> tracked;
};

HeadlessScript& Script() {
  static HeadlessScript script;
  return script;
}

// Copies the tree by value, so later edits or destruction leave the record as it was. The menu
// opened is depth 0; items at depth 64 are still copied, but without records for their sub-menus.
MenuRecord RecordOf(MenuHandle menu, int32_t depth) {
  MenuRecord record;
  record.menu = menu;
  const MenuData* data = Find(menu);
  if (data == nullptr) return record;
  record.info = data->info;
  for (const MenuItem& item : data->items) {
    MenuRecord::Item entry;
    entry.item = item;
    // Insertion refuses cycles; the depth bound only guards the recursion.
    if (item.submenu != nullptr && depth < 64) entry.submenu.push_back(RecordOf(item.submenu, depth + 1));
    record.items.push_back(std::move(entry));
  }
  return record;
}

// The scripted choice, when a user could have made it.
bool ScriptedChoice(MenuHandle menu, MenuChoice& out) {
  HeadlessScript& script = Script();
  if (script.choices.empty()) return false;
  // The path leaves the queue before it is checked, so an impossible choice is used up too and
  // cannot spill over into the next track.
  const std::vector<int32_t> path = std::move(script.choices.front());
  script.choices.pop_front();
  MenuHandle level = menu;
  for (size_t i = 0; i < path.size(); ++i) {
    const MenuData* data = Find(level);
    if (data == nullptr || path[i] < 0 || static_cast<size_t>(path[i]) >= data->items.size()) return false;
    const MenuItem& item = data->items[static_cast<size_t>(path[i])];
    // Every step but the last must go through an enabled item with a sub-menu. With {2, 0}, item 2
    // of the opened menu leads to its sub-menu, and item 0 there becomes the choice.
    if (i + 1 < path.size()) {
      if (item.submenu == nullptr || !IsMenuItemEnabled(item)) return false;
      level = item.submenu;
      continue;
    }
    if (!IsMenuItemChoosable(item)) return false;
    out.menu = level;
    out.position = path[i];
    return true;
  }
  return false;
}

// The close is posted first, even when nothing was chosen. A null choice means the menu was
// dismissed.
void PostChoice(WindowHandle owner, MenuHandle opened, const MenuChoice* choice) {
  (void)PostMessage(owner, kUninitMenuPopupMessage, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(opened)), 0);
  if (choice == nullptr) return;
  const MenuData* holder = Find(choice->menu);
  if (holder == nullptr || choice->position < 0 || static_cast<size_t>(choice->position) >= holder->items.size())
    return;
  // The style that counts is that of the menu holding the item, not that of the menu opened, so a
  // sub-menu needs the style set on itself.
  if ((holder->info.style & kMenuStyleNotifyByPosition) != 0) {
    (void)PostMessage(owner, kMenuCommandMessage, static_cast<uint64_t>(choice->position), MenuParam(choice->menu));
  } else {
    (void)PostMessage(owner, kCommandMessage, holder->items[static_cast<size_t>(choice->position)].id, 0);
  }
}

}  // namespace

bool IsMenuItemEnabled(const MenuItem& item) {
  return (item.state & (kMenuStateGrayed | kMenuStateDisabled)) == 0;
}

bool IsMenuItemChoosable(const MenuItem& item) {
  return (item.type & kMenuItemSeparator) == 0 && item.submenu == nullptr && IsMenuItemEnabled(item);
}

void CallMenuShownCallback(const ShownMenu& shown) {
  if (g_shown_callback) g_shown_callback(shown);
}

MenuHandle CreatePopupMenu() { return NewMenu(); }
MenuHandle CreateMenu() { return NewMenu(); }

bool DestroyMenu(MenuHandle menu) {
  MenuData* data = Find(menu);
  if (data == nullptr) return false;
  // The parent's item stays in place and loses just its link, so the positions of its neighbours
  // do not shift.
  if (MenuData* parent = Find(data->parent)) {
    for (MenuItem& item : parent->items) {
      if (item.submenu == menu) item.submenu = nullptr;
    }
  }
  // The children are gathered before the erase, because data and its items are gone after it.
  std::vector<MenuHandle> children;
  for (const MenuItem& item : data->items) {
    if (item.submenu != nullptr) children.push_back(item.submenu);
  }
  Store().menus.erase(reinterpret_cast<uintptr_t>(menu));
  for (MenuHandle child : children) {
    if (MenuData* c = Find(child)) c->parent = nullptr;
    (void)DestroyMenu(child);
  }
  return true;
}

bool IsMenu(MenuHandle menu) { return Find(menu) != nullptr; }

bool SetMenuInfo(MenuHandle menu, const MenuInfo& info) {
  MenuData* data = Find(menu);
  if (data == nullptr) return false;
  data->info = info;
  return true;
}

bool GetMenuInfo(MenuHandle menu, MenuInfo& out) {
  const MenuData* data = Find(menu);
  if (data == nullptr) return false;
  out = data->info;
  return true;
}

int32_t GetMenuItemCount(MenuHandle menu) {
  const MenuData* data = Find(menu);
  return data != nullptr ? static_cast<int32_t>(data->items.size()) : -1;
}

// Copies the item in. All refusals come before the first change, so a false result leaves both
// menus as they were.
bool InsertMenuItem(MenuHandle menu, int32_t position, const MenuItem& item) {
  MenuData* data = Find(menu);
  if (data == nullptr) return false;
  if (item.submenu != nullptr) {
    MenuData* sub = Find(item.submenu);
    if (sub == nullptr || sub->parent != nullptr) return false;
    // A sub-menu that passed the parent test is the root of its tree, so a cycle can arise just
    // when the target lies in that same tree. Walking up from the target, itself included, finds
    // this; letting it through would make this walk and DestroyMenu go round in circles.
    for (const MenuData* up = data; up != nullptr; up = Find(up->parent)) {
      if (up == sub) return false;
    }
    sub->parent = menu;
  }
  // With three items, positions -1, 3 and 5 all give 3, the end, while 1 puts the new item before
  // the second.
  const size_t at = position < 0 || static_cast<size_t>(position) > data->items.size()
                        ? data->items.size()
                        : static_cast<size_t>(position);
  data->items.insert(data->items.begin() + static_cast<std::ptrdiff_t>(at), item);
  return true;
}

bool GetMenuItem(MenuHandle menu, int32_t position, MenuItem& out) {
  const MenuData* data = Find(menu);
  if (data == nullptr || position < 0 || static_cast<size_t>(position) >= data->items.size()) return false;
  out = data->items[static_cast<size_t>(position)];
  return true;
}

bool SetMenuItemState(MenuHandle menu, int32_t position, uint32_t state) {
  MenuData* data = Find(menu);
  if (data == nullptr || position < 0 || static_cast<size_t>(position) >= data->items.size()) return false;
  data->items[static_cast<size_t>(position)].state = state;
  return true;
}

bool TrackPopupMenu(MenuHandle menu, uint32_t flags, int32_t x, int32_t y, WindowHandle owner) {
  if (!IsMenu(menu) || !IsNativeWindow(owner)) return false;
  MenuChoice choice;
  bool chosen = false;
  if (CurrentBackend() == Backend::kHeadless) {
    TrackedMenuRecord record;
    record.owner = owner;
    record.flags = flags;
    record.x = x;
    record.y = y;
    // Recorded before the scripted choice is looked at, so a dismissed track leaves a record as
    // well.
    record.tree = RecordOf(menu, 0);
    Script().tracked.push_back(std::move(record));
    chosen = ScriptedChoice(menu, choice);
  } else {
    if (x11::GetConnection() == nullptr) return false;
    // The menu takes the pointer for itself.
    if (CaptureWindow() != nullptr) ReleaseCapture();
    const x11::MenuTrackResult result = x11::TrackXMenu(menu, flags, x, y, owner, &choice);
    if (result == x11::MenuTrackResult::kNotShown) return false;
    chosen = result == x11::MenuTrackResult::kChosen;
  }
  // A choice made in a sub-menu that the loop's callers destroyed is none.
  if (chosen && !IsMenu(choice.menu)) chosen = false;
  // A dismissed menu still counts as a successful track: the close is posted and the result is
  // true.
  PostChoice(owner, menu, chosen ? &choice : nullptr);
  return true;
}

void SetMenuTextPainter(MenuTextPainter* painter) { g_painter = painter; }
MenuTextPainter* GetMenuTextPainter() { return g_painter; }

void SetMenuShownCallbackForTesting(std::function<void(const ShownMenu&)> callback) {
  g_shown_callback = std::move(callback);
}

void HeadlessMenus::QueueChoice(const std::vector<int32_t>& path) { Script().choices.push_back(path); }

std::vector<TrackedMenuRecord> HeadlessMenus::TrackedMenus() { return Script().tracked; }

void HeadlessMenus::Reset() {
  Script().choices.clear();
  Script().tracked.clear();
}

}  // namespace plat
