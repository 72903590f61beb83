#pragma once
// CTN5BorderlessButton: the control behind the panes' icon buttons and
// clickable pictures, and behind the inner parts of the scroll bar and the
// tabs of the tab control. It has no face of its own: it reports presses and
// clicks of its widget to its target, runs its command instead of reporting
// a click when it has one, and, for a widget drawn below full opacity, fades
// the widget towards the hover opacity while the pointer is over it.
//
// The widget's event flags decide what it takes: the left button (0x10) and
// the right button (0x40). A press tracks the widget in a nested message
// pump until the button is released; only a release over the widget counts.
// Main thread only.
#include <cstdint>

#include "app/ui/controls/control.h"

class CTimeStep;

class CTN5BorderlessButton : public CTN3Control {
 public:
  static constexpr float kHoverOpacity = 240.0f;

  CTN5BorderlessButton();
  ~CTN5BorderlessButton() override;

  // Installs the press handlers the widget's flags admit and the heartbeat;
  // a widget below full opacity gets the hover fade. Always 0.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  ResultCode ResetLook() override;
  ResultCode ForceHighlight(int32_t on, int32_t apply, int32_t redraw) override;
  ResultCode ReleaseHighlight() override;

  void SetHoverOpacity(float opacity) { hover_opacity_ = opacity; }
  float GetNormalOpacity() const { return normal_opacity_; }
  CTimeStep* GetHoverFade() const { return fade_; }

  static int32_t OnPress(void* button, CWidget* widget, CWidget** out, Point point);
  static int32_t OnRightPress(void* button, CWidget* widget, CWidget** out, Point point);
  static int32_t OnHeartbeat(void* button, CWidget* widget);

 private:
  int32_t Press(Point point);
  int32_t RightPress(Point point);
  void Heartbeat();
  void ApplyFade(int32_t redraw);

  float normal_opacity_ = 255.0f;
  float hover_opacity_ = kHoverOpacity;
  CTimeStep* fade_ = nullptr;
};
