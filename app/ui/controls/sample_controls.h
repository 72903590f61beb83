#pragma once
// The colour samples of a tool's settings: a label and a swatch of the
// property's colour on the row layout 156500.
//
// CTN5SampleControl: a click on the swatch opens the precise colour picker
// for it ("CID_ShowPreciseColourPickerForItem"); a press held longer than
// 500 ms opens the floating colour picker instead
// ("CID_TriggerFloatingColour") and no click follows. Both start from the
// swatch's colour and answer this control (0xFF001167 and 0xFF00111F with a
// ColourRecord); the swatch then shows the colour, opaque, and the target
// hears kColourChosen with the colour as 0xAARRGGBB, its alpha kept. The
// owner shows a colour with kColourChosen (flag set).
//
// CTN5FillBorderSampleControl: the fill tool's border colour. Its swatch
// shows the colour over a checkerboard that shows through as much as the
// colour is transparent; the button beside it ("pick") arms picking from the
// canvas: it stays lit and on top of the widget stack, so that the next
// press on the canvas samples the painting under the pointer for as long as
// it is held, each colour told to the target. A second click on the button
// leaves picking without sampling.
//
// The swatch's button is the row widget's user object 0, the pick button
// its user object 1. Main thread only; the hold and the picking run nested
// message pumps.
#include <cstdint>

#include "app/ui/controls/control.h"

class CTN3PushButton;
class CTN5BorderlessButton;

namespace sample_control {
inline constexpr int32_t kRowResource = 156500;
inline constexpr int32_t kSwatchId = 156501;
inline constexpr int32_t kPickButtonResource = 156502;
inline constexpr int32_t kLabelId = 156503;
inline constexpr int32_t kCheckerImage = 156504;
inline constexpr uint32_t kPickLabel = 120161u;
// The border sample's label makes room for the pick button.
inline constexpr int32_t kBorderLabelShift = 34;
inline constexpr uint32_t kHoldMilliseconds = 500;
inline constexpr float kLabelSize = 14.0f;
inline constexpr float kSmallestLabelSize = 9.0f;
// Messages.
inline constexpr uint32_t kColourChosen = 0xFF001045u;       // a 0xAARRGGBB word; flag set: show it
inline constexpr uint32_t kFloatingColourAnswer = 0xFF00111Fu;  // a ColourRecord, sender the control
inline constexpr uint32_t kPickedColourAnswer = 0xFF001167u;    // a ColourRecord
inline constexpr uint32_t kSamplingCanvas = 0xFF001144u;      // to the backbone: into a CCanvas*
inline constexpr uint32_t kToolProperty = 0xFF001076u;        // to the backbone: a {property, value} pair
inline constexpr uint32_t kCurrentLayerOnly = 0xB2D05E44u;
inline constexpr CommandId kShowPreciseColourPicker = 0xB2DFA1CDu;
inline constexpr CommandId kTriggerFloatingColour = 0xB2DFA1DEu;
// The pick button's handler takes the widget stack's presses outside it.
inline constexpr uint32_t kPressOutsideLeft = 0xF0000005u;
inline constexpr uint32_t kPressOutsideMiddle = 0xF0000006u;
inline constexpr uint32_t kPressOutsideRight = 0xF0000007u;
}  // namespace sample_control

class CTN5SampleControl : public CTN3Control {
 public:
  CTN5SampleControl();
  ~CTN5SampleControl() override;

  // The swatch's press is answered here (2 takes it: no click follows).
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // Argument 1 is the label's string id (none: the widget's own id); the
  // swatch gets its button. Always 0.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  ResultCode SetUIColour(uint32_t colour, int32_t flag) override;
  // The label white in the dark shade, black in the light one.
  ResultCode ApplyShade(int32_t shade) override;
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;

  // The swatch's colour as it shows (opaque).
  uint32_t GetShownColour() const;
  // The colour on the swatch, opaque; redrawn.
  virtual void ShowColour(uint32_t argb);
  CWidget* GetSwatch() const;
  CTN5BorderlessButton* GetSwatchButton() const;
  CTN3PushButton* GetPickButton() const;

 protected:
  // The label's text and fit, the swatch's button.
  ResultCode CreateParts(int64_t argument1, int64_t argument2);
  // Runs one of the two picker commands with the swatch's colour.
  void RunPickerCommand(CommandId command);
  // The press of the swatch: 2 when a hold opened the floating picker.
  ResultCode PressSwatch();
  // A picker's answer: shown, then told as 0xAARRGGBB.
  ResultCode TakeRecord(const void* record);
};

class CTN5FillBorderSampleControl : public CTN5SampleControl {
 public:
  CTN5FillBorderSampleControl();

  // The sample's parts, its checkerboard and the pick button.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;
  // The checkerboard shows 255 - alpha strong, the swatch the colour opaque.
  void ShowColour(uint32_t argb) override;

  // Picking from the canvas is armed.
  bool IsPicking() const;
  // The strength the checkerboard shows with (0 none).
  int32_t GetCheckerStrength() const;

  // The pick button's handler of the widget stack's messages.
  static int32_t OnPickMessage(void* control, CWidget* widget, uint32_t message, CWidget* source, int32_t low,
                               int32_t high);

 private:
  void TogglePicking();
  int32_t PickMessage(CWidget* widget, uint32_t message);
  // Ends picking: off the stack, the highlight let go.
  void StopPicking(CWidget* widget);

  int32_t picking_ = 0;
};
