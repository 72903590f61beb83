#pragma once
// The texts of the desktop's pop-up menus (platform/menus.h) are drawn by the
// program's text renderer: the interface's face, at the size of a menu's
// text. The layer below cannot reach the renderer, so this library hands it
// down when the program starts. Main thread only.
#include "framework/core/result_codes.h"

// From now on the menus measure and draw their texts here.
void InstallMenuTextPainter();
// The menus draw no texts any more (before the fonts go).
void RemoveMenuTextPainter();
