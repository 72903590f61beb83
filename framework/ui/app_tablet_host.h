#pragma once
// The application's side of pen and touch input: what the tablet manager
// asks of the windows and the application, and the touch contacts of the
// system handed to the window they touched. The application object fills
// both in while it lives. Main thread only.
#include "framework/ui/tablet_manager.h"
#include "platform/pen_input.h"

class CAppTabletHost : public TabletHost, public plat::TouchListener {
 public:
  bool HasMainWindow() override;
  Point SystemCursorPosition() override;
  Point ScreenToRoot(Point screen) override;
  Point RootToScreen(Point root) override;
  int32_t IsPrimaryButtonDown() override;
  StylusAdapter* MainStylusAdapter() override;
  void RemoveOneLeftButtonDown() override;
  void OnPenWheelChanged(float value) override;
  void OnPenIdentityChanged(int32_t type, int32_t id) override;

  void OnTouch(const plat::TouchEvent& event) override;
};

// The one host of the program.
CAppTabletHost* GetAppTabletHost();
