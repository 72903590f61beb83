#pragma once
// The pane factory's table: the 75 pane ids the UI manager makes panes for,
// each with the class that the library building that pane registers when the
// program starts (panes of the libraries above this one, such as the script
// panes, join the same way). An id of the table whose class is not
// registered yet makes no pane, like an id outside the table, and opening it
// tells the user the pane cannot be opened.
//
// Two rows do more than make their class: 124100, the sticker pane, is given
// its id, its panel-state key 0xFF003E95 and the options button of its frame;
// 129800, the script player, takes the script the UI manager holds for it.
//
// Main thread only; registration happens at start-up.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CTN3UIManager;
class CTN5Pane;

inline constexpr int32_t kFactoryPaneCount = 75;
// The ids of the table, in ascending order.
extern const int32_t kFactoryPaneIds[kFactoryPaneCount];

inline constexpr int32_t kSavePromptPaneId = 1000;
inline constexpr int32_t kNewFilePaneId = 2000;
inline constexpr int32_t kStringPromptPaneId = 101000;
inline constexpr int32_t kFloatingColourPickerPaneId = 122200;
inline constexpr int32_t kStickerPaneId = 124100;
inline constexpr int32_t kYesNoDialogPaneId = 124800;
inline constexpr int32_t kMLStringPromptPaneId = 129500;
inline constexpr int32_t kScriptPlayerPaneId = 129800;
inline constexpr int32_t kStickerPanelStateKey = static_cast<int32_t>(0xFF003E95u);

// A new pane of the class, built with no arguments; null when memory runs out.
using PaneConstructor = CTN5Pane* (*)();
// The script player takes the script (a script manager it then owns),
// deleting the one it held.
using ScriptPlayerHandover = void (*)(CTN5Pane* player, vCCmdTarget* script);

bool IsFactoryPaneId(int32_t pane_id);
// The class made for an id of the table (null withdraws it); 6 for any other id.
ResultCode RegisterPaneClass(int32_t pane_id, PaneConstructor constructor);
PaneConstructor GetPaneClass(int32_t pane_id);
void RegisterScriptPlayerHandover(ScriptPlayerHandover handover);
ScriptPlayerHandover GetScriptPlayerHandover();

// Dismisses the pane popped up from a menu bar and the panel-solo pane, if
// there are any, and flushes the closed list. 0.
ResultCode CloseSoloPane(CTN3UIManager* manager);
