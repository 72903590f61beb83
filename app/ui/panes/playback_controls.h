#pragma once
// CTN3PlaybackControls (pane 129850): the small modal panel that stays while
// a script plays in the front painting: play / pause, the button that ends
// the playback, the share of the script read so far, the state with a
// pulsing light, and the countdown of a long recorded pause with the button
// that skips it. It follows the front painting's script manager through its
// state notices and closes itself when the playback ends; closing it stops
// a script that still plays and gives the painter's settings back as they
// were before the playback.
//
// Escape pauses a playing script, as it does over the canvas, rather than
// ending the playback.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/wide_string.h"

class CScriptManager;
class CWidget;

namespace playback_controls {
inline constexpr int32_t kPaneId = 129850;
inline constexpr int32_t kTitleString = 129800;
inline constexpr int32_t kPanelStateKey = static_cast<int32_t>(0xFF003E9Du);
inline constexpr int32_t kPlayPause = 129851;
inline constexpr int32_t kProgress = 129853;
inline constexpr int32_t kEnd = 129854;
inline constexpr int32_t kCountdown = 129855;
inline constexpr int32_t kCountdownText = 129857;
inline constexpr int32_t kCountdownBack = 129858;
inline constexpr int32_t kIndicator = 129720;
inline constexpr int32_t kStatusText = 129721;
inline constexpr int32_t kStateChild = 130306;
inline constexpr int32_t kPlayPicture = 120095;
inline constexpr int32_t kPausePicture = 120096;
inline constexpr int32_t kPictures = 120099;
inline constexpr uint32_t kEndLabel = 0xB2D06070u;
inline constexpr uint32_t kDoneLabel = 0xB2D06051u;
inline constexpr uint32_t kStoppedText = 0xB2D06068u;
inline constexpr uint32_t kPlayingText = 0xB2D06069u;
inline constexpr uint32_t kPausedText = 0xB2D0606Au;
inline constexpr uint32_t kWaitingText = 0xB2D0606Du;
inline constexpr uint32_t kPlainIndicator = 0xFFD0D0D0u;
// The countdown's slot of its text widget: the timer and the seconds left.
inline constexpr int32_t kCountdownSlot = 6;
}  // namespace playback_controls

// The countdown's text for whole seconds: hours, minutes and seconds without
// zero padding, between colons ("0:1:5" for 65 seconds).
vCString PlaybackCountdownText(int32_t seconds);
// The percentage shown for a share of the script read, rounded ("99%").
vCString PlaybackPercentText(float fraction);
// The light's colour for the interface tint: the tint while both its
// saturation and its lightness exceed 0.2, else a plain light grey.
uint32_t PlaybackIndicatorColour(uint32_t tint);

class CTN3PlaybackControls : public CTN5Pane {
 public:
  CTN3PlaybackControls();
  ~CTN3PlaybackControls() override;

  // 24 without the play / pause button.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnUIState(const void* ui_state) override;
  ResultCode OnKeyDown(CTN5Pane* pane, CWidget* widget, CWidget** handled_by, int32_t key) override;
  ResultCode OnRootEvent(CTN5Pane* pane, CWidget* widget, uint32_t event, CWidget* source, int32_t low,
                         int32_t high) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDismissed(int64_t result) override;
  ResultCode OnEndRequest(int64_t result) override;
  ResultCode GetPlacement(CTN5PanePositioner* positioner) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;

  // The look of a script state (-1: the front script's); 9, the end of the
  // playback, closes the pane.
  ResultCode ShowState(int32_t state, int32_t redraw);
  // The share read (-1: the front script's) in the widget (null: the
  // percentage's).
  void ShowProgress(float fraction, CWidget* widget);
  // A countdown of the seconds (-1: the front script's pause) in place of
  // the light.
  void StartCountdown(float seconds);
  void UpdateCountdownText(int32_t redraw);
  void HideCountdown();
  // The ticks the widgets' heartbeats run.
  void ProgressTick(CWidget* widget);
  void PulseTick(CWidget* widget);
  void CountdownTick(CWidget* widget);

 private:
  CScriptManager* FrontScript() const;
  void StartIndicator();
  void StopIndicator();

  CWidget* countdown_text_ = nullptr;
};
