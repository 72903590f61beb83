#pragma once
// The desktop's pop-up menus (platform/menus.h): each open level in an
// override-redirect window of the layer's own, drawn by platform/menu_drawing.h,
// with the pointer and the keyboard grabbed while the menu is open. The
// menu's loop takes only the events of its windows from the connection; the
// rest wait there, in order, for the message queue. Main thread only.
#include <cstdint>

#include "platform/menus.h"
#include "platform/menus_internal.h"
#include "platform/windows.h"

namespace plat::x11 {

enum class MenuTrackResult : int32_t { kNotShown = 0, kDismissed = 1, kChosen = 2 };

// Shows the menu at the screen point and runs its loop until it closes; the
// choice, when one was made, goes to out.
MenuTrackResult TrackXMenu(MenuHandle menu, uint32_t flags, int32_t x, int32_t y, WindowHandle owner,
                           MenuChoice* out);

}  // namespace plat::x11
