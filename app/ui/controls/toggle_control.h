#pragma once
// CTN4ToggleControl: the on/off switch of the panes and preferences, a label
// and a knob that is itself a push button. A click on the toggle or on its
// knob flips the state, shows it on the knob (the frame of its state
// picture, a shadow that lies flat while on, a held highlight) and tells the
// target the new value, 0.0 or 1.0 (kValueChanged). Owners set and read the
// value with kSetValue.
//
// A toggle without a knob widget works without knob visuals; one without a
// label has none. Main thread only.
#include <cstdint>

#include "app/ui/controls/control.h"

class CTN3PushButton;

class CTN4ToggleControl : public CTN3Control {
 public:
  static constexpr int32_t kLabelId = 150301;
  static constexpr int32_t kKnobId = 150302;
  static constexpr int32_t kKnobPictureResource = 130070;
  static constexpr int32_t kKnobStatesList = 150305;

  CTN4ToggleControl();
  ~CTN4ToggleControl() override;

  // The click handler, the label (the string of the control id) and the
  // knob. Always 0.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  ResultCode ResetLook() override;
  ResultCode SetActive(int32_t active, int32_t apply, int32_t redraw) override;
  int32_t IsActive() override;
  // The knob's clicks and kSetValue.
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;
  ResultCode SetUIColour(uint32_t colour, int32_t flag) override;
  ResultCode ApplyShade(int32_t shade) override;

  // Shows the state and keeps it; nothing is told. Always 0.
  ResultCode SetState(int32_t on, int32_t redraw);
  int32_t GetState() const { return state_; }
  // Given to the label's sizing to its text at Create: 1 sizes it, 0 keeps
  // the label's frame; other values leave the label as its resource says.
  void SetLabelMode(int32_t mode) { label_mode_ = mode; }
  CTN3PushButton* GetKnob() const { return knob_; }
  int32_t GetKnobShadowOpacity() const { return knob_shadow_opacity_; }

  static int32_t OnClick(void* toggle, CWidget* widget, CWidget** out, Point point);

 private:
  int32_t Click();
  // Flips the state and tells the target.
  void Flip();

  int32_t state_ = 0;
  int32_t knob_shadow_opacity_ = 90;
  int32_t label_mode_ = 1;
  CTN3PushButton* knob_ = nullptr;
};
