/*
 * Switches the pen property through a count shared by all guards, with acquired_ letting each
 * guard add at most one to it.
 */
#include "framework/ui/press_and_hold_guard.h"

#include "framework/ui/tablet_manager.h"

namespace {

int32_t g_count = 0;

}  // namespace

void PressAndHoldGuard::Acquire(plat::WindowHandle window) {
  if (acquired_ != 0) return;
  window_ = window;
  if (g_count++ == 0) SetPenServiceProperty(window, 0);
  acquired_ = 1;
}

void PressAndHoldGuard::Release() {
  if (acquired_ == 0) return;
  if (--g_count == 0) SetPenServiceProperty(window_, 1);
  acquired_ = 0;
}

int32_t PressAndHoldGuard::GetCount() { return g_count; }
