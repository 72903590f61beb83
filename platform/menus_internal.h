#pragma once
// What the backends of the pop-up menus share (platform/menus.h).
#include <cstdint>

#include "platform/menus.h"

namespace plat {

// The item a user chose: its menu (the one opened or a sub-menu) and its
// position there.
struct MenuChoice {
  MenuHandle menu = nullptr;
  int32_t position = -1;
};

// Neither disabled nor grayed.
bool IsMenuItemEnabled(const MenuItem& item);
// A user can choose it: an enabled text item without a sub-menu.
bool IsMenuItemChoosable(const MenuItem& item);

// Tells the test's callback, if there is one, that a level is shown.
void CallMenuShownCallback(const ShownMenu& shown);

}  // namespace plat
