#pragma once
// Small helpers the panes and their controls share.
#include <cstdint>

class CWidget;

// Mode 0 makes a coloured widget opaque black, mode 1 opaque white, each only
// when its colour differs and without redraw; any other mode, and a widget
// that is not a coloured one, change nothing.
void SetWidgetColourBlackWhite(CWidget* widget, int32_t mode);
