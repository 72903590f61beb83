/*
 * Keeps one array of window pointers behind an accessor, built on first use so that a window
 * constructed during static initialisation finds it ready.
 */
#include "framework/ui/window_list.h"

namespace {

vCArray<CWindowBase*>& WindowList() {
  static vCArray<CWindowBase*> list;
  return list;
}

}  // namespace

ResultCode RegisterWindow(CWindowBase* window) { return WindowList().Add(window); }

void UnregisterWindow(CWindowBase* window) {
  vCArray<CWindowBase*>& list = WindowList();
  // Backwards, so a removal shifts only entries already checked.
  for (int32_t i = list.count - 1; i >= 0; --i)
    if (list.data[i] == window) list.RemoveAt(i);
}

const vCArray<CWindowBase*>& GetWindowList() { return WindowList(); }

bool IsListedWindow(const CWindowBase* window) {
  const vCArray<CWindowBase*>& list = WindowList();
  for (int32_t i = 0; i < list.count; ++i)
    if (list.data[i] == window) return true;
  return false;
}
