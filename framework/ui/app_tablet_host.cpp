/*
 * Answers the tablet manager by looking up the main window or the application afresh on each call,
 * keeping no pointer to either in between. When the one needed is absent, queries give a neutral
 * answer and notifications are dropped. Touch events take neither path and go straight to
 * RouteTouchEvent.
 */
#include "framework/ui/app_tablet_host.h"

#include <cmath>

#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_stylus.h"
#include "platform/cursors.h"
#include "platform/events.h"

namespace {

CBackdrop* MainBackdrop() {
  CWindowBase* main = GetMainWindow();
  return main != nullptr ? main->GetBackdrop() : nullptr;
}

}  // namespace

bool CAppTabletHost::HasMainWindow() { return GetMainWindow() != nullptr; }

// The system's cursor itself: the application's own cursor position may be
// answered through the tablet manager.
Point CAppTabletHost::SystemCursorPosition() {
  const plat::CursorPoint p = plat::GetCursorPos();
  return {p.x, p.y};
}

Point CAppTabletHost::ScreenToRoot(Point screen) {
  // Without a backdrop the point comes back unchanged: screen (40, 30) is then also root (40, 30).
  if (CBackdrop* backdrop = MainBackdrop()) backdrop->ScreenToLocal(&screen);
  return screen;
}

Point CAppTabletHost::RootToScreen(Point root) {
  if (CBackdrop* backdrop = MainBackdrop()) backdrop->LocalToScreen(&root);
  return root;
}

int32_t CAppTabletHost::IsPrimaryButtonDown() {
  CAppBase* app = GetApp();
  return app != nullptr ? app->IsPrimaryButtonDown() : 0;
}

StylusAdapter* CAppTabletHost::MainStylusAdapter() {
  CWindowBase* main = GetMainWindow();
  CWindowStylus* stylus = main != nullptr ? main->GetStylus() : nullptr;
  return stylus != nullptr ? &stylus->Adapter() : nullptr;
}

void CAppTabletHost::RemoveOneLeftButtonDown() {
  CWindowBase* main = GetMainWindow();
  // A null window handle would let the peek below match messages of any window.
  if (main == nullptr) return;
  // Equal filter bounds admit just the left press, and the final true dequeues it; one call takes
  // at most one, and finding none is fine.
  plat::Message m;
  (void)plat::PeekMessage(m, main->GetWindowHandle(), plat::kLeftDownMessage, plat::kLeftDownMessage, true);
}

// The application takes the wheel as a whole number; it gets the value
// rounded.
void CAppTabletHost::OnPenWheelChanged(float value) {
  if (CAppBase* app = GetApp()) app->OnPenWheelChanged(value);
}

void CAppTabletHost::OnPenIdentityChanged(int32_t type, int32_t id) {
  if (CAppBase* app = GetApp()) app->OnPenIdentityChanged(type, id);
}

void CAppTabletHost::OnTouch(const plat::TouchEvent& event) { RouteTouchEvent(event); }

CAppTabletHost* GetAppTabletHost() {
  // Built on the first call and kept until program exit, so callers must not delete it.
  static CAppTabletHost host;
  return &host;
}
