#pragma once
// The panes of this library joining the UI manager's pane factory: the
// program calls this once at start, before any pane is made.
#include "framework/core/result_codes.h"

// The adjustment dialogs (the colour adjustment, pane 122121). 0, or the
// factory's refusal.
ResultCode RegisterFeaturePanes();
