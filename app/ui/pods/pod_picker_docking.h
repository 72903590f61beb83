#pragma once
// What the tool and the colour picker share about where they stand: docked
// in their corner of the pod container, or floating in a tool window of
// their own. The title's context menu (text list 200016) offers the other
// place, and a press on the title of a floating picker drags its window.
//
// A picker hands every message to PickerDockingMessage first, from its
// message operation; what that answers other than 0 is the picker's answer.
// The pod manager is told when a picker leaves its container and when one
// docks into it (pod_manager_msg::kPaneUndocked, kPaneDocked), and gives the
// corner to the picker or back to its pod. Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CTN5Pane;

namespace picker_docking {
inline constexpr int32_t kTitleMenu = 200015;
inline constexpr int32_t kTitleMenuList = 200016;
// The entries of the list: float (offered while docked), dock (offered while
// floating) and close (the tool picker's, while docked).
inline constexpr int32_t kFloatEntry = static_cast<int32_t>(0xB2D05F93u);
inline constexpr int32_t kDockEntry = static_cast<int32_t>(0xB2D05F92u);
inline constexpr int32_t kCloseEntry = static_cast<int32_t>(0xB2D05F91u);
}  // namespace picker_docking

// The title's right click opens its menu (2), the menu's choice docks,
// floats or closes (2), a press on the title of a floating picker drags its
// window (2); anything else 0.
ResultCode PickerDockingMessage(CTN5Pane& picker, int32_t title_id, uint32_t message, vCCmdTarget* sender,
                                int32_t low, int32_t high);

// The menu of the picker's title at its title widget.
ResultCode ShowPickerTitleMenu(CTN5Pane& picker, int32_t title_id);
// A docked picker goes into a tool window of its own where it stood on the
// screen, and its pod takes the corner again. 0 for a picker already
// floating; 24 when the window cannot be made (the picker stays docked).
ResultCode FloatPicker(CTN5Pane& picker);
// A floating picker goes into the pod container, placed in its corner in
// place of its pod. 0 for one already docked; 6 without a pod container.
ResultCode DockPicker(CTN5Pane& picker);
