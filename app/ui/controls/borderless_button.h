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
// With double clicks told apart (the panes' title handles) a press is not
// tracked: a second press within 500 ms of the first is a double click, and
// a first press left alone is reported as a click once 501 ms have passed
// (on the heartbeat after that). Where the window system stamps its presses
// the two stamps are compared, and a press waiting in the queue within the
// time holds the click back, so that a busy program tells them as the user
// made them.
//
// An icon child id names the mask or text widget (the widget itself when the
// ids match) that the shade tints: black in the light shade, white in the
// dark one. Main thread only.
#include <cstdint>

#include "app/ui/controls/control.h"
#include "platform/events.h"

class CTimeStep;
class CTimer;

class CTN5BorderlessButton : public CTN3Control {
 public:
  static constexpr float kHoverOpacity = 240.0f;
  // A second press within this many milliseconds is a double click; a
  // single click is confirmed one millisecond later.
  static constexpr uint32_t kDoubleClickMilliseconds = 500;

  CTN5BorderlessButton();
  ~CTN5BorderlessButton() override;

  // Installs the press handlers the widget's flags admit and the heartbeat;
  // a widget below full opacity gets the hover fade. Always 0.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  ResultCode ResetLook() override;
  ResultCode ForceHighlight(int32_t on, int32_t apply, int32_t redraw) override;
  ResultCode ReleaseHighlight() override;
  // The widget's state word: a non-zero state (inactive) lets the highlight
  // go, a zero state holds the normal look (with apply).
  ResultCode SetActive(int32_t active, int32_t apply, int32_t redraw) override;
  int32_t IsActive() override;
  // Tints the icon child for the shade.
  ResultCode ApplyShade(int32_t shade) override;

  void SetHoverOpacity(float opacity) { hover_opacity_ = opacity; }
  void SetDetectDoubleClicks(int32_t on) { detect_double_clicks_ = on != 0 ? 1 : 0; }
  int32_t GetDetectDoubleClicks() const { return detect_double_clicks_; }
  void SetIconChildId(int32_t id) { icon_child_id_ = id; }
  int32_t GetIconChildId() const { return icon_child_id_; }
  int32_t IsClickPending() const { return click_pending_; }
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
  // The press of a button that tells double clicks apart.
  void PressForDoubleClick(const plat::TakenPress& taken);
  // A press of the left button waits in the queue, stamped within the
  // double-click time of the pending one.
  bool SecondPressWaiting() const;
  CWidget* IconChild() const;

  float normal_opacity_ = 255.0f;
  float hover_opacity_ = kHoverOpacity;
  CTimeStep* fade_ = nullptr;
  int32_t detect_double_clicks_ = 0;
  CTimer* click_timer_ = nullptr;
  int32_t click_pending_ = 0;
  Point click_point_;
  plat::TakenPress click_press_;
  int32_t icon_child_id_ = -1;
};
