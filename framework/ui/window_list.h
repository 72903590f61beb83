#pragma once
// The program-wide list of every open framework window, in the order they were
// registered. Modal dialogs walk it to disable the program's other windows.
// Main thread only; the list is unguarded.
#include "framework/core/array.h"

class CWindowBase;

// Appends the window (memory running out leaves it off the list: 5).
ResultCode RegisterWindow(CWindowBase* window);
// Removes every occurrence of the window.
void UnregisterWindow(CWindowBase* window);
// The list itself; the pointers are not owned.
const vCArray<CWindowBase*>& GetWindowList();
// Whether the window is on the list: a handler that may have closed its own
// window asks before touching it again.
bool IsListedWindow(const CWindowBase* window);
