#pragma once
// The two panes that show long operations, made hidden at start-up so that a
// progress report finds them: CTN2Progress, a progress bar with a percentage
// for reports of a known fraction, and CTN2Busy, a row of lights for reports
// without one. This is their least form: the pane with its id and its
// layout; the display and the progress notifications come with the progress
// display.
#include <cstdint>

#include "app/ui/panes/pane.h"

inline constexpr int32_t kBusyPaneId = 106000;
inline constexpr int32_t kProgressPaneId = 106500;

class CTN2Busy : public CTN5Pane {
 public:
  CTN2Busy() { paneId = kBusyPaneId; }
};

class CTN2Progress : public CTN5Pane {
 public:
  CTN2Progress() { paneId = kProgressPaneId; }
  // -1 until a fraction was shown, so that the first update always draws.
  float GetShownFraction() const { return shown_fraction_; }

 private:
  float shown_fraction_ = -1.0f;
};
