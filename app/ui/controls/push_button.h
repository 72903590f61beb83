#pragma once
// CTN3PushButton: the clickable button of the panes and the base of the pods,
// the font button and the sticker sheet list. It shows a label and a picture
// from the resource files, lights up while the pointer is over it (the
// widget's third effect list, entry 1, fades between 0 and 180 at one unit a
// millisecond), tints that highlight with the UI colour, follows the interface
// shade, and on a click runs its command through the UI manager or, without
// one, tells its target.
//
// A press tracks the button in a nested message pump until the mouse button
// is released; only a release over the button counts. In double-click mode a
// first press waits up to 500 ms for a second one: a second press in time is
// a double click (kDoubleClicked), else the heartbeat reports the first press
// as a click. A right press is taken only when the widget's event flags admit
// the right button; it never runs the command.
//
// The highlight animation lives in the widget's user object 0 and belongs to
// the widget; the double-click timer belongs to the button. Main thread only.
#include <cstdint>

#include "app/ui/controls/control.h"

class CTimer;
class CTimeStep;
class CWidgetEffectBase;

class CTN3PushButton : public CTN3Control {
 public:
  static constexpr float kRestValue = 0.0f;
  static constexpr float kHighlightValue = 180.0f;
  static constexpr uint32_t kDoubleClickMilliseconds = 500;
  static constexpr float kLabelSize = 14.0f;
  static constexpr float kSmallestLabelSize = 9.0f;

  CTN3PushButton();
  ~CTN3PushButton() override;

  // Installs the press handlers and the heartbeat, takes the highlight, sets
  // the label (the string of argument 1, of the widget's id when both are 0)
  // and the picture (the image list or 8-bit image of argument 1; hidden
  // when both are 0 or neither exists). Always 0.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  ResultCode OnLayout(int32_t flag) override;
  ResultCode ResetLook() override;
  ResultCode Relayout(int32_t flag) override;
  ResultCode ForceHighlight(int32_t on, int32_t apply, int32_t redraw) override;
  ResultCode ReleaseHighlight() override;
  ResultCode SetActive(int32_t active, int32_t apply, int32_t redraw) override;
  int32_t IsActive() override;
  // A colour without much saturation or lightness (below 0.2) lights grey.
  ResultCode SetUIColour(uint32_t colour, int32_t flag) override;
  // A button without a label text takes the command's text.
  void OnCommandSet(CommandId command, int32_t redraw) override;
  ResultCode ApplyShade(int32_t shade) override;

  // The label's text, fitted from 14 down to 9 points. Always 0.
  ResultCode SetLabel(const vCString& text, int32_t redraw);

  void SetDoubleClickMode(int32_t on) { double_click_mode_ = on != 0 ? 1 : 0; }
  int32_t GetDoubleClickMode() const { return double_click_mode_; }
  void SetAutoStyle(int32_t on) { auto_style_ = on; }
  void SetRecolourLabel(int32_t on) { recolour_label_ = on; }
  int32_t IsWide() const { return wide_; }
  int32_t IsFirstPressPending() const { return first_press_pending_; }
  CWidgetEffectBase* GetHighlightEffect() const { return highlight_effect_; }
  // The widget's highlight animation, null without one.
  CTimeStep* GetHighlightAnimation() const;

  // The widget's handlers.
  static int32_t OnPress(void* button, CWidget* widget, CWidget** out, Point point);
  static int32_t OnRightPress(void* button, CWidget* widget, CWidget** out, Point point);
  static int32_t OnHeartbeat(void* button, CWidget* widget);

 protected:
  int32_t Press(Point point);
  int32_t RightPress(Point point);
  void Heartbeat();
  // The animation's value now: the running one, else where it stands.
  static float CurrentValue(CTimeStep* animation);

  float rest_value_ = kRestValue;
  float highlight_value_ = kHighlightValue;
  CWidgetEffectBase* highlight_effect_ = nullptr;
  int32_t wide_ = 1;
  int32_t auto_style_ = 1;
  int32_t recolour_label_ = 1;
  int32_t double_click_mode_ = 0;
  CTimer* double_click_timer_ = nullptr;
  int32_t first_press_pending_ = 0;
  Point first_press_point_;
};
