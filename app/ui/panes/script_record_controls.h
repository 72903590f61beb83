#pragma once
// CTN3ScriptRecordControls (pane 129700): the panel that stays on screen
// while the front painting's script records: record / pause / resume, save
// (the script saver), a note the playback waits on, a plain note, a
// spotlight placed or changed, the spotlight taken away, and the state with
// a pulsing light. It follows the script's state notices.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"

class CCanvasHighlightOverlayManager;
class CScriptManager;
class CTN3UIManager;

namespace record_controls {
inline constexpr int32_t kPaneId = 129700;
inline constexpr int32_t kPanelStateKey = static_cast<int32_t>(0xFF003E9Cu);
inline constexpr int32_t kRecord = 129710;
inline constexpr int32_t kSave = 129711;
inline constexpr int32_t kWaitingNote = 129712;
inline constexpr int32_t kNote = 129713;
inline constexpr int32_t kSpotlight = 129714;
inline constexpr int32_t kRemoveSpotlight = 129715;
inline constexpr int32_t kIndicator = 129720;
inline constexpr int32_t kStatusText = 129721;
inline constexpr int32_t kSaverPaneId = 129900;
// A control of a pane above these that saves and closes them both.
inline constexpr int32_t kSaveAndClose = 200011;
inline constexpr int32_t kRecordPicture = 120093;
inline constexpr int32_t kRecordingPicture = 120096;
inline constexpr int32_t kPausedPicture = 120097;
inline constexpr uint32_t kIdleText = 0xB2D06066u;
inline constexpr uint32_t kRecordingText = 0xB2D06067u;
inline constexpr uint32_t kPlayingText = 0xB2D06069u;
inline constexpr uint32_t kPausedText = 0xB2D0606Cu;
}  // namespace record_controls

// What the controls show in a script state: the status text (0: left as
// it is), the record button's picture (0: left), and for the record button,
// the save button and the note and spotlight buttons 1 enabled, 0 dimmed,
// -1 left; the light pulsing (1), still (0) or left (-1).
struct RecordControlsLook {
  uint32_t text = 0;
  int32_t picture = 0;
  int32_t record = -1;
  int32_t save = -1;
  int32_t annotate = -1;
  int32_t pulse = -1;
};
RecordControlsLook RecordControlsLookOf(int32_t state);

// The spotlight a recording places on the front painting's view; null
// without the view's overlays.
CCanvasHighlightOverlayManager* FrontSpotlight(CTN3UIManager* ui);

class CTN3ScriptRecordControls : public CTN5Pane {
 public:
  CTN3ScriptRecordControls();
  ~CTN3ScriptRecordControls() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnUIState(const void* ui_state) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode GetPlacement(CTN5PanePositioner* positioner) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;

  // The look of the state (-1: the front script's).
  void ShowRecordState(int32_t state, int32_t redraw);
  // The spotlight's removal is offered while recording with one shown.
  void UpdateSpotlightButton(int32_t state, int32_t redraw);
  void PulseTick(CWidget* widget);

 private:
  CScriptManager* FrontScript() const;
  // Pauses a recording script: whether it did.
  bool PauseIfRecording(CScriptManager* script);
  void StartIndicator();
  void StopIndicator();
};
