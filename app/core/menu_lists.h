#pragma once
// The menus whose entries change while the program runs, filled into text
// lists for the menu manager: the recent files and the filter plug-ins (the
// application's BuildRecentFilesMenu and BuildFilterMenu), and two helpers
// beside them: which commands may not take a keyboard shortcut, and the order
// file references sort in by name.
//
// An entry's value is the command to run or a value the menu manager maps
// (recent file i: 295 + i); a separator is an entry with the UI manager's
// text of 0xB2DFA219; a submenu is "name>list name", the list being a text
// list of that name in the application's pool.
#include <cstdint>

#include "framework/core/wide_string.h"

class vCFRef;

// The backbone's queries the menus ask.
enum : uint32_t {
  kMessageRecentFileCount = 0xFF0010CD,   // int32 out
  kMessageRecentFile = 0xFF0010CE,        // RecentFileRequest
  kMessageFilterCategoryCount = 0xFF0010DF,  // int32 out
  kMessageFilterCategory = 0xFF0010E0,    // FilterCategoryRequest
  kMessageFilterItem = 0xFF0010E1,        // FilterItemRequest
  kMessageLastFilter = 0xFF0010E2,        // LastFilterRequest
};

enum : uint32_t {
  kCommandClearRecentFiles = 0xB2DFA04A,
  kCommandRedoLastFilter = 0xB2DFA137,
  kValueRecentFilesSeparator = 0xB2D05E19,
  kStringFilterListPrefix = 280,
};

inline constexpr int32_t kRecentFileValueBase = 295;
inline constexpr int32_t kFilterMenuList = 100012;
inline constexpr int32_t kFilterSubmenuListBase = 0xB800000;

struct RecentFileRequest {
  int32_t index = 0;
  vCString path;  // out
};

struct FilterCategoryRequest {
  int32_t category = 0;
  vCString name;      // out
  int32_t count = 0;  // out
};

struct FilterItemRequest {
  int32_t category = 0;
  int32_t item = 0;
  vCString name;       // out
  int32_t value = 0;   // out: the command the item runs
  int32_t hidden = 0;  // out
};

// The last filter that ran; the third word is its command value.
struct LastFilterRequest {
  int32_t words[4] = {-1, -1, -1, -1};
};

// 0 for the commands that may not be bound to a keyboard shortcut, else 1.
int32_t CanTakeShortcut(uint32_t command_id);

// The sort order of file references by their names without folder and
// extension, letters A to Z taken as lower case: null references first, then
// empty names, then the names. Negative when a sorts first.
int32_t CompareFileRefsByName(const vCFRef* const* a, const vCFRef* const* b);
