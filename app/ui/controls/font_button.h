#pragma once
// CTN4FontButton: the text tool's font in its settings: a push button whose
// label reads "Font: <name>", the name that of the entry of the installed-
// font list (the one the text tool chooses from) at the index the owner
// shows with kSetValue (the float truncated towards zero). An index outside
// the list, or no list, shows the label and ": " without a name. A click is
// told to the owner, which opens the font picker.
//
// Main thread only.
#include <cstdint>

#include "app/ui/controls/push_button.h"

class CTN4FontButton : public CTN3PushButton {
 public:
  static constexpr uint32_t kLabelString = 0xB2D05E54u;

  CTN4FontButton();

  // kSetValue with the flag shows the font of the index; always 0.
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;

  // The label for a font index, as the button shows it.
  static vCString LabelFor(float index);
};
