/*
 * Shows how a playing script is getting on and lets the painter pause it, end it or cut a wait
 * short. Build prepares the widgets and Setup shows the current state; from then on messages lead
 * to ShowState and StartCountdown, while heartbeat handlers poll the script for progress, pulse
 * and time left. The timers and the pulse's track hang on the widgets as user objects, where the
 * ticks find them again. The front script is looked up on each use and may be null. Ending
 * playback also restores the application's settings snapshot.
 */
#include "app/ui/panes/playback_controls.h"

#include <cmath>

#include "app/core/kdw_app.h"
#include "app/document/script_manager.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/ui_manager.h"
#include "framework/core/colour_space.h"
#include "framework/core/timer.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/time_track.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"

namespace {

using namespace playback_controls;

constexpr uint32_t kShutdown = 0xFF0010F6u;
constexpr uint32_t kStateNotice = 0xFF00117Au;
constexpr uint32_t kRefreshState = 0xFF00120Au;
constexpr uint32_t kLongWait = 0xFF00117Du;
constexpr uint32_t kSoloClosed = 0xFF0010D7u;
constexpr uint32_t kPlaySound = 0xFF000024u;
constexpr int32_t kRecordControlsPaneId = 129700;
// Heartbeats may come far more often than a readable text should change. These two limits are the
// least time between updates of the percentage and of the countdown.
constexpr uint32_t kProgressMilliseconds = 400;
constexpr uint32_t kCountdownMilliseconds = 1000;
// The highest opacity of the pulse, which runs from 0 up to this and back.
constexpr float kPulseTop = 140.0f;
// Root events from 5 to 7, both included, count as clicks in OnRootEvent.
constexpr int32_t kRootClickFirst = 5;
constexpr int32_t kRootClickLast = 7;

// Halves to even, as the program rounds what it shows.
int32_t Nearest(float value) { return static_cast<int32_t>(std::nearbyint(value)); }

vCString Decimal(int32_t value) { return vCString(static_cast<int>(value)); }

// A heartbeat handler is a plain function, so the pane travels as the context given to
// SetHeartbeatHandler. The cast relies on that context being this class and nothing else.
int32_t HeartbeatProgress(void* context, CWidget* widget) {
  static_cast<CTN3PlaybackControls*>(context)->ProgressTick(widget);
  return 0;
}

int32_t HeartbeatPulse(void* context, CWidget* widget) {
  static_cast<CTN3PlaybackControls*>(context)->PulseTick(widget);
  return 0;
}

int32_t HeartbeatCountdown(void* context, CWidget* widget) {
  static_cast<CTN3PlaybackControls*>(context)->CountdownTick(widget);
  return 0;
}

// The difference is taken as an unsigned number, so it stays right when the clock wraps: a start
// of 0xFFFFFFF0 and a reading of 0x10 give 32 milliseconds.
uint32_t Since(const CTimer& timer) { return plat::MillisecondClock() - timer.GetStartMilliseconds(); }

}  // namespace

// Hours, minutes and seconds are written without leading zeros: 65 gives "0:1:5". For 3725 the
// first division gives 62 minutes and 5 seconds; as 62 is past an hour, h becomes 1 and m becomes
// 62 - 60 = 2, giving "1:2:5".
vCString PlaybackCountdownText(int32_t seconds) {
  const int32_t total = seconds;
  int32_t h = 0;
  int32_t m = 0;
  int32_t s = seconds;
  if (s >= 60) {
    m = s / 60;
    s %= 60;
    if (m >= 60) {
      h = total / 3600;
      m = total / 60 - h * 60;
    }
  }
  return Decimal(h) + vCString(u":") + Decimal(m) + vCString(u":") + Decimal(s);
}

// Takes a fraction where 1 is the whole. Halves go to the even number, so 0.125 shows as "12%".
vCString PlaybackPercentText(float fraction) { return Decimal(Nearest(fraction * 100.0f)) + vCString(u"%"); }

// Keeps the tint only when it is both colourful and light enough to be seen, with saturation and
// lightness above 0.2. A grey such as 0x808080 has no saturation and gives the plain colour. The
// top byte takes no part in the test but is returned with the tint.
uint32_t PlaybackIndicatorColour(uint32_t tint) {
  const float r = static_cast<float>((tint >> 16) & 0xFFu) / 255.0f;
  const float g = static_cast<float>((tint >> 8) & 0xFFu) / 255.0f;
  const float b = static_cast<float>(tint & 0xFFu) / 255.0f;
  float h = 0.0f;
  float l = 0.0f;
  float s = 0.0f;
  RGBToHLS(r, g, b, &h, &l, &s);
  return s > 0.2f && l > 0.2f ? tint : kPlainIndicator;
}

// The pane is modal and has no close button, so it is left through the end button or when playback
// ends. It is deleted on closing, so a pointer to it must not be kept beyond that.
CTN3PlaybackControls::CTN3PlaybackControls() {
  paneId = kPaneId;
  titleStringId = kTitleString;
  panelStateId = kPanelStateKey;
  hasCloseButton = 0;
  deleteWhenClosed = 1;
  modal = 1;
  dialog = 1;
  dockable = 0;
}

CTN3PlaybackControls::~CTN3PlaybackControls() = default;

// The answer is not stored, since another script may come to the front or none be left. Callers
// must expect null, also when the pane has no owner.
CScriptManager* CTN3PlaybackControls::FrontScript() const {
  CTN3UIManager* ui = GetOwner();
  return ui != nullptr ? ui->GetFrontScriptManager() : nullptr;
}

// ---- building ----

ResultCode CTN3PlaybackControls::Build(int32_t, int32_t) {
  CWidget* content = contentWidget;
  CWidget* play = content != nullptr ? content->FindById(kPlayPause) : nullptr;
  // The play button is the one part the pane cannot do without. The other widgets may be missing
  // from the layout, and the methods that use them look them up and return quietly.
  if (play == nullptr) return kResultCreateFailed;
  if (AddPushButton(play, -1, kPlayPicture, -1) != nullptr) {
    // Only the set of pictures is attached here; ShowState picks the one that fits the state.
    if (auto* state = dynamic_cast<CMaskWidget*>(play->FindById(kStateChild))) {
      if (vCImageList8* pictures = LoadImageList8(kPictures, nullptr, nullptr)) (void)state->SetImageList(pictures);
    }
  }
  if (CWidget* end = content->FindById(kEnd)) {
    (void)AddPushButton(end, -1, static_cast<int64_t>(static_cast<int32_t>(kEndLabel)), -1);
  }
  if (CWidget* percent = content->FindById(kProgress)) {
    (void)textWidgets.Add(percent);
    // ProgressTick looks for its timer in slot 0 of the same widget, so the two must agree on the
    // slot.
    if (auto* timer = new CTimer()) percent->SetUserObject(0, timer);
    percent->SetHeartbeatHandler(&HeartbeatProgress, this);
    ShowProgress(0.0f, percent);
  }
  if (CWidget* indicator = content->FindById(kIndicator)) {
    // Only the track is stored, without a heartbeat handler. The pulse stays still until
    // StartIndicator sets one for the paused state.
    if (auto* track = new CTimeTrack(0.0f, kPulseTop, 1000.0f, 200.0f, CTimeTrack::kModeBackAndForth, 1))
      indicator->SetUserObject(0, track);
  }
  if (CWidget* status = content->FindById(kStatusText)) (void)textWidgets.Add(status);
  CWidget* countdown = content->FindById(kCountdown);
  if (countdown == nullptr) return kResultSuccess;
  (void)AddBorderlessButton(countdown, -1, 0, -1);
  // A bare pointer into the widget tree, kept because the countdown uses it often. It must be
  // cleared whenever the widgets are destroyed, as the shutdown message does.
  countdown_text_ = countdown->FindById(kCountdownText);
  if (countdown_text_ != nullptr) (void)textWidgets.Add(countdown_text_);
  CTN3UIManager* ui = GetOwner();
  if (ui != nullptr && ui->GetUILightingMode() != 0) {
    if (auto* back = dynamic_cast<CCoWidget*>(countdown->FindById(kCountdownBack))) back->SetColour(0xFFFFFFFFu, 0);
  }
  return kResultSuccess;
}

// The -1 makes ShowState ask the front script, so a pane opened in the middle of playback starts
// with the right text and picture.
ResultCode CTN3PlaybackControls::Setup(int32_t, int32_t, int32_t, int32_t) {
  (void)ShowState(-1, 0);
  // Recording and playing are never both on screen.
  if (CTN3UIManager* ui = GetOwner()) {
    CTN5Pane* record = ui->GetPane(kRecordControlsPaneId);
    if (record != nullptr && record->IsShown()) (void)record->Dismiss(1, 1, 0);
  }
  return kResultSuccess;
}

ResultCode CTN3PlaybackControls::GetPlacement(CTN5PanePositioner* positioner) { return PlaceAtCursor(positioner); }

// ---- what the script says ----

ResultCode CTN3PlaybackControls::OnMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) {
  switch (message) {
    case kShutdown:
      // Cleared before the widgets go, so that no countdown method can reach a destroyed text
      // through it.
      countdown_text_ = nullptr;
      DestroyWidgets();
      return kResultSuccess;
    // This notice carries the new state in its low parameter, while the refresh below carries none
    // and has the script asked.
    case kStateNotice:
      (void)ShowState(low, 1);
      return kResultSuccess;
    case kRefreshState:
      (void)ShowState(-1, 1);
      return kResultSuccess;
    case kLongWait: {
      // The seconds arrive as a pointer split into two halves and are read during the call. A null
      // pointer starts no countdown.
      const float* seconds = PointerFromParam<const float>(low, high);
      if (seconds != nullptr) StartCountdown(*seconds);
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3PlaybackControls::OnUIState(const void* ui_state) {
  if (ui_state == nullptr || contentWidget == nullptr) return kResultSuccess;
  // The UI state is read as a 32-bit colour at its very start, so that must remain the first thing
  // it holds.
  if (auto* indicator = dynamic_cast<CCoWidget*>(contentWidget->FindById(kIndicator)))
    indicator->SetColour(PlaybackIndicatorColour(*static_cast<const uint32_t*>(ui_state)), 0);
  return kResultSuccess;
}

// Escape pauses a playing script and leaves the pane open. It is reported as handled even when
// nothing plays; other keys are left alone.
ResultCode CTN3PlaybackControls::OnKeyDown(CTN5Pane*, CWidget* widget, CWidget** handled_by, int32_t key) {
  if (key != 27) return kResultSuccess;
  if (CScriptManager* script = FrontScript(); script != nullptr && script->GetState() == kScriptPlaying) {
    if (script->annotations != nullptr) script->annotations->StopAudio();
    script->SetPaused(1);
  }
  if (handled_by != nullptr) *handled_by = widget;
  return kResultHandled;
}

ResultCode CTN3PlaybackControls::OnRootEvent(CTN5Pane*, CWidget*, uint32_t event, CWidget*, int32_t, int32_t) {
  // The click is only announced to the UI manager. The result stays kResultSuccess, so the event
  // is not claimed as handled.
  if (static_cast<int32_t>(event) >= kRootClickFirst && static_cast<int32_t>(event) <= kRootClickLast)
    (void)SendToUIManagerFlagged(kSoloClosed, this, 0, 0);
  return kResultSuccess;
}

// Brings the button, the indicator and the status text in line with a state. A state of -1 asks
// the front script, and 10 is used when there is none. The end of playback is dealt with first and
// closes the pane, so the status text below is not touched in that case.
ResultCode CTN3PlaybackControls::ShowState(int32_t state, int32_t redraw) {
  CScriptManager* script = FrontScript();
  if (state == -1) state = script != nullptr ? script->GetState() : 10;
  CWidget* content = contentWidget;
  if (content == nullptr) return kResultSuccess;
  if (state == kScriptPlaybackEnded) {
    if (CTN3Control* play = FindControl(kPlayPause)) (void)play->SetActive(0, 1, redraw);
    StopIndicator();
    ShowProgress(1.0f, nullptr);
    if (auto* end = dynamic_cast<CTN3PushButton*>(FindControl(kEnd))) (void)end->SetLabel(LoadAppString(kDoneLabel), redraw);
    (void)SendToUIManagerFlagged(kPlaySound, this, 0, 0);
    // The notice of the end can arrive while the script still reports that it is playing, so it is
    // stopped here before the settings are restored and the pane ends.
    if (script != nullptr && script->GetState() == kScriptPlaying) (void)script->Stop();
    if (CKDWApp* app = GetKDWApp()) (void)app->RestoreSettingsSnapshot();
    return EndWithResult(kPaneResultOK);
  }
  // These defaults hold for idle, stopped and any state the switch does not name; such an unnamed
  // state also leaves the indicator as it was.
  uint32_t text = kStoppedText;
  int32_t picture = kPlayPicture;
  switch (state) {
    case kScriptIdle:
    case kScriptStopped:
      StopIndicator();
      break;
    case kScriptPlaying:
      text = kPlayingText;
      picture = kPausePicture;
      StopIndicator();
      break;
    // The play picture stays, since a press now resumes. This is the only state that starts the
    // pulse; the other named ones stop it.
    case kScriptPlayingPaused:
      text = kPausedText;
      StartIndicator();
      break;
    case kScriptWaitingForPane:
    case kScriptWaitingForClick:
      text = kWaitingText;
      picture = kPausePicture;
      StopIndicator();
      break;
    default:
      break;
  }
  if (CWidget* play = content->FindById(kPlayPause)) {
    auto* mark = dynamic_cast<CMaskWidget*>(play->FindById(kStateChild));
    vCImageList8* pictures = mark != nullptr ? mark->GetImageList() : nullptr;
    if (pictures != nullptr) {
      const int32_t index = pictures->IndexOfId(picture);
      // An id missing from the list gives a negative index, and the picture shown before then
      // stays.
      if (index >= 0) (void)mark->SetImageIndex(index, 0, 0);
      CTN3UIManager* ui = GetOwner();
      const int32_t dark = ui != nullptr ? ui->GetUILightingMode() : 0;
      // The picture is a mask drawn in one colour, so it is turned white for a nonzero lighting
      // mode and black otherwise to stand out.
      mark->SetColour(dark != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
    }
  }
  // The size is set back to 14 before fitting. An earlier, longer text may have been shrunk, and
  // without the reset a short one after it would start from that smaller size.
  if (auto* status = dynamic_cast<CTxWidget*>(content->FindById(kStatusText))) {
    (void)status->SetText(LoadAppString(text), 1, redraw);
    (void)status->SetPointSize(14.0f, 1, 0);
    FitWidgetText(status, 0, status->GetPointSize(), 10.0f);
  }
  if (redraw != 0) content->InvalidateFrame(1);
  return kResultSuccess;
}

void CTN3PlaybackControls::StartIndicator() {
  CWidget* indicator = contentWidget != nullptr ? contentWidget->FindById(kIndicator) : nullptr;
  if (indicator == nullptr) return;
  if (auto* track = dynamic_cast<CTimeTrack*>(indicator->GetUserObject(0))) {
    // A fresh track of the same pulse: its clock starts now.
    auto* fresh = new CTimeTrack(track->GetFrom(), track->GetTo(), track->GetDuration(), track->GetSteps(),
                                 track->GetMode(), 1);
    // The new track has already copied its range, duration, steps and mode from the old one, so
    // the old one may be deleted only now.
    if (fresh != nullptr) {
      (void)indicator->DeleteUserObject(0);
      indicator->SetUserObject(0, fresh);
    }
  }
  indicator->SetHeartbeatHandler(&HeartbeatPulse, this);
}

void CTN3PlaybackControls::StopIndicator() {
  CWidget* indicator = contentWidget != nullptr ? contentWidget->FindById(kIndicator) : nullptr;
  if (indicator == nullptr) return;
  // The handler goes first, as another tick would raise the opacity again. The track stays in its
  // slot, ready for the next start.
  indicator->SetHeartbeatHandler(nullptr, nullptr);
  indicator->SetOpacity(0, 0);
}

// A null widget means the one in the content, and a fraction of -1 means the script's own
// progress, or 0 without a script. Build passes the widget it has just found, and the end of
// playback passes 1 to show "100%".
void CTN3PlaybackControls::ShowProgress(float fraction, CWidget* widget) {
  if (widget == nullptr) widget = contentWidget != nullptr ? contentWidget->FindById(kProgress) : nullptr;
  auto* text = dynamic_cast<CTxWidget*>(widget);
  if (text == nullptr) return;
  if (fraction == -1.0f) {
    CScriptManager* script = FrontScript();
    fraction = script != nullptr ? script->PlaybackProgress() : 0.0f;
  }
  (void)text->SetText(PlaybackPercentText(fraction), 1, 0);
  (void)text->SetPointSize(16.0f, 1, 0);
  FitWidgetText(text, 0, 16.0f, 10.0f);
}

void CTN3PlaybackControls::ProgressTick(CWidget* widget) {
  CScriptManager* script = FrontScript();
  // In any state but playing the percentage stands still, so a pause leaves the last value on
  // screen.
  if (script == nullptr || script->GetState() != kScriptPlaying || widget == nullptr) return;
  auto* timer = dynamic_cast<CTimer*>(widget->GetUserObject(0));
  auto* text = dynamic_cast<CTxWidget*>(widget);
  if (timer == nullptr || text == nullptr || Since(*timer) <= kProgressMilliseconds) return;
  (void)text->SetText(PlaybackPercentText(script->PlaybackProgress()), 1, 1);
  // Reset only after a new text is written. Ticks that come too early leave the timer running, so
  // the 400 milliseconds count from the last update.
  timer->Reset();
}

void CTN3PlaybackControls::PulseTick(CWidget* widget) {
  auto* track = widget != nullptr ? dynamic_cast<CTimeTrack*>(widget->GetUserObject(0)) : nullptr;
  if (track == nullptr) return;
  const uint32_t value = static_cast<uint32_t>(Nearest(track->GetCurrentValue()));
  // Many ticks round to the same opacity; skipping those avoids redrawing for no visible change.
  if (value != widget->GetOpacity()) widget->SetOpacity(value, 1);
}

// Shows the time left of a long wait in place of the indicator. A length of -1 asks the script for
// the remaining time. Nothing happens unless both the countdown and its text exist.
void CTN3PlaybackControls::StartCountdown(float seconds) {
  CWidget* countdown = contentWidget != nullptr ? contentWidget->FindById(kCountdown) : nullptr;
  if (countdown == nullptr || countdown_text_ == nullptr) return;
  if (seconds == -1.0f) {
    CScriptManager* script = FrontScript();
    seconds = script != nullptr ? script->PlaybackWaitRemaining() : 0.0f;
  }
  // One slot number serves two stores on the text widget: the timer as its user object and the
  // seconds shown as its user data. A second countdown finds the timer there and uses it again.
  auto* timer = dynamic_cast<CTimer*>(countdown_text_->GetUserObject(kCountdownSlot));
  if (timer == nullptr) {
    timer = new CTimer();
    if (timer == nullptr) return;
    countdown_text_->SetUserObject(kCountdownSlot, timer);
  }
  (void)countdown_text_->SetUserData(kCountdownSlot, Nearest(seconds), 0);
  countdown_text_->SetHeartbeatHandler(&HeartbeatCountdown, this);
  // The text is written while the countdown is still hidden, so the number of an earlier wait does
  // not flash up when it appears.
  UpdateCountdownText(0);
  if (CTN3Control* button = FindControl(kCountdown)) (void)button->ResetLook();
  countdown->SetVisible(1, 0);
  if (CWidget* indicator = contentWidget->FindById(kIndicator)) indicator->SetVisible(0, 1);
  // Restarted last, since a reused timer still holds the start of the previous countdown and would
  // let the first tick through at once.
  timer->Reset();
}

void CTN3PlaybackControls::UpdateCountdownText(int32_t redraw) {
  auto* text = dynamic_cast<CTxWidget*>(countdown_text_);
  if (text == nullptr) return;
  // The seconds come from the widget's user data, so whoever changes them must store them there
  // before calling this.
  const int32_t seconds = static_cast<int32_t>(text->GetUserData(kCountdownSlot) & 0xFFFFFFFF);
  (void)text->SetText(PlaybackCountdownText(seconds), 1, redraw);
}

// Asks the script for the time left at every update and does not count down by itself. A heartbeat
// three seconds late therefore skips three numbers and is right again. The time is rounded, halves
// to even: 0.6 still shows 1, while 0.5 becomes 0 and ends the countdown.
void CTN3PlaybackControls::CountdownTick(CWidget* widget) {
  auto* timer = widget != nullptr ? dynamic_cast<CTimer*>(widget->GetUserObject(kCountdownSlot)) : nullptr;
  if (timer == nullptr || Since(*timer) <= kCountdownMilliseconds) return;
  CScriptManager* script = FrontScript();
  const int32_t left = Nearest(script != nullptr ? script->PlaybackWaitRemaining() : 0.0f);
  if (left > 0) {
    (void)widget->SetUserData(kCountdownSlot, left, 0);
    UpdateCountdownText(1);
    timer->Reset();
    return;
  }
  HideCountdown();
  // Taken off here and not in HideCountdown: when a click hides the countdown, the handler keeps
  // ticking until no time is left and then removes itself.
  widget->SetHeartbeatHandler(nullptr, nullptr);
}

void CTN3PlaybackControls::HideCountdown() {
  CWidget* countdown = contentWidget != nullptr ? contentWidget->FindById(kCountdown) : nullptr;
  if (countdown == nullptr) return;
  // Only the visibility comes back. Whether the indicator can be seen also depends on its opacity,
  // which is 0 unless it was pulsing.
  if (CWidget* indicator = contentWidget->FindById(kIndicator)) indicator->SetVisible(1, 0);
  countdown->SetVisible(0, 1);
}

// ---- the painter's answers ----

ResultCode CTN3PlaybackControls::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  CScriptManager* script = FrontScript();
  switch (control->GetControlId()) {
    case kPlayPause:
      // Without a script there is nothing to pause. Otherwise a paused or stopped script is told
      // to go on, and any other state asks for a pause.
      if (script == nullptr) break;
      // In a wait for a note or a click the script is neither paused nor
      // resumed: the wait ends it.
      script->SetPaused(script->GetState() == kScriptPlayingPaused || script->GetState() == kScriptStopped ? 0 : 1);
      break;
    case kEnd:
      (void)EndWithResult(kPaneResultOK);
      break;
    case kCountdown:
      HideCountdown();
      // Setting the length of the wait to zero cuts it short, and only while time is left, so a
      // late click does not touch a wait that is already over.
      if (script != nullptr && script->PlaybackWaitRemaining() > 0.0f) script->wait.length = 0;
      break;
    default:
      break;
  }
  return kResultSuccess;
}

ResultCode CTN3PlaybackControls::OnEndRequest(int64_t) {
  // Only a playing script is stopped, but the settings snapshot is restored in every case, also
  // when no script is in front.
  if (CScriptManager* script = FrontScript(); script != nullptr && script->GetState() == kScriptPlaying)
    (void)script->Stop();
  if (CKDWApp* app = GetKDWApp()) (void)app->RestoreSettingsSnapshot();
  return kResultSuccess;
}

ResultCode CTN3PlaybackControls::OnDismissed(int64_t) {
  // Without an owner there is no one to tell. Otherwise the canvas highlight is ended as well, so
  // that it does not outlast the controls.
  if (CTN3UIManager* ui = GetOwner()) {
    // Every note the script left open goes with the controls.
    (void)ui->NotifyScriptEvent(-1);
    (void)ui->EndCanvasHighlight();
  }
  return kResultSuccess;
}
