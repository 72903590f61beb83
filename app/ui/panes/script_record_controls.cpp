/*
 * Runs the pane that records a script of the front painting. The script's state drives everything:
 * Setup and the state messages lead to ShowRecordState, which takes a look from
 * RecordControlsLookOf and applies it to the buttons, picture, status text and indicator. OnButton
 * goes the other way, pausing, resuming or writing to the script and opening editors. The script
 * and the spotlight are looked up at each use and not stored, so they follow whichever painting is
 * in front. The indicator's time track lives on its widget, where the heartbeat reads it.
 */
#include "app/ui/panes/script_record_controls.h"

#include <cmath>

#include "app/canvas/highlight_overlays.h"
#include "app/core/transform_overlay.h"
#include "app/document/script_manager.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/panes/playback_controls.h"
#include "app/ui/spotlight_editor.h"
#include "app/ui/ui_manager.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/time_track.h"
#include "framework/ui/widget.h"

namespace {

using namespace record_controls;

constexpr uint32_t kShutdown = 0xFF0010F6u;
constexpr uint32_t kStateNotice = 0xFF00117Au;
constexpr uint32_t kRefreshState = 0xFF00120Au;
constexpr uint32_t kTransformOverlayQuery = 0xFF001152u;
constexpr CommandId kRecordScript = 0xB2DFA160u;
constexpr CommandId kShowNoteEditor = 0xB2DFA1F2u;
constexpr CommandId kShowSpotlightEditor = 0xB2DFA1F3u;
constexpr float kPulseTop = 140.0f;
constexpr int32_t kStateChild = 130306;
constexpr int32_t kPictures = 120099;

int32_t HeartbeatPulse(void* context, CWidget* widget) {
  static_cast<CTN3ScriptRecordControls*>(context)->PulseTick(widget);
  return 0;
}

// A paused recording still counts as recording, so saving, notes and spotlights stay available
// during a pause.
bool IsRecordingState(int32_t state) { return state == kScriptRecording || state == kScriptRecordingPaused; }

}  // namespace

CCanvasHighlightOverlayManager* FrontSpotlight(CTN3UIManager* ui) {
  // The query writes its answer through this pointer, so a request that succeeds but finds no
  // overlay still leaves null. The result points into the overlay manager and is not the caller's
  // to delete.
  CXFormOverlayManager* overlay = nullptr;
  if (ui == nullptr || ui_backbone::Ask(ui, kTransformOverlayQuery, &overlay) != kResultSuccess || overlay == nullptr)
    return nullptr;
  return &overlay->GetHighlight();
}

// In a look, -1 means leave as it is: ShowRecordState skips a button with a negative setting and
// touches the indicator only for 1 or 0.
RecordControlsLook RecordControlsLookOf(int32_t state) {
  RecordControlsLook look;
  switch (state) {
    case kScriptIdle:
    case kScriptStopped:
    case kScriptPlaybackEnded:
      return {kIdleText, kRecordPicture, 1, 0, 0, 0};
    case kScriptRecording:
      return {kRecordingText, kRecordingPicture, 1, 1, 1, 0};
    case kScriptRecordingPaused:
      return {kPausedText, kPausedPicture, 1, 1, -1, 1};
    case kScriptPlaying:
    case kScriptPlayingPaused:
    case kScriptWaitingForPane:
    case kScriptWaitingForClick:
      return {kPlayingText, kRecordPicture, 0, 0, 0, 0};
    // For these states ShowRecordState applies just the text and the picture, and leaves the
    // buttons and the indicator alone.
    default:
      // Waiting for a sample, or no script: the look stays.
      look.text = kIdleText;
      look.picture = kRecordPicture;
      return look;
  }
}

CTN3ScriptRecordControls::CTN3ScriptRecordControls() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  panelStateId = kPanelStateKey;
  deleteWhenClosed = 1;
  dockable = 0;
}

CTN3ScriptRecordControls::~CTN3ScriptRecordControls() = default;

CScriptManager* CTN3ScriptRecordControls::FrontScript() const {
  CTN3UIManager* ui = GetOwner();
  return ui != nullptr ? ui->GetFrontScriptManager() : nullptr;
}

ResultCode CTN3ScriptRecordControls::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultCreateFailed;
  // The button ids have to form one unbroken run from kRecord to kRemoveSpotlight. An id without a
  // widget gets no button, and later lookups of its control are checked for null.
  for (int32_t id = kRecord; id <= kRemoveSpotlight; ++id) {
    CWidget* widget = contentWidget->FindById(id);
    if (widget == nullptr) continue;
    // The record button shows its picture, the others their labels.
    (void)AddPushButton(widget, -1, id == kRecord ? kRecordPicture : id, -1);
  }
  if (CWidget* record = contentWidget->FindById(kRecord)) {
    if (auto* state = dynamic_cast<CMaskWidget*>(record->FindById(kStateChild))) {
      if (vCImageList8* pictures = LoadImageList8(kPictures, nullptr, nullptr)) (void)state->SetImageList(pictures);
    }
  }
  if (CWidget* indicator = contentWidget->FindById(kIndicator)) {
    // The track swings between 0 and 140 and supplies the indicator's opacity. It is kept as user
    // object 0, the slot that StartIndicator and PulseTick read.
    if (auto* track = new CTimeTrack(0.0f, kPulseTop, 1000.0f, 200.0f, CTimeTrack::kModeBackAndForth, 1))
      indicator->SetUserObject(0, track);
  }
  if (CWidget* status = contentWidget->FindById(kStatusText)) (void)textWidgets.Add(status);
  return kResultSuccess;
}

ResultCode CTN3ScriptRecordControls::Setup(int32_t, int32_t, int32_t, int32_t) {
  // -1 makes ShowRecordState ask the front script for its state.
  ShowRecordState(-1, 0);
  return kResultSuccess;
}

ResultCode CTN3ScriptRecordControls::GetPlacement(CTN5PanePositioner* positioner) { return PlaceAtCursor(positioner); }

ResultCode CTN3ScriptRecordControls::OnMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t, int32_t) {
  switch (message) {
    case kShutdown:
      DestroyWidgets();
      return kResultSuccess;
    case kStateNotice:
      // This message brings the new state along in its low parameter, while the refresh below has
      // none and has the script asked.
      ShowRecordState(low, 1);
      return kResultSuccess;
    case kRefreshState:
      ShowRecordState(-1, 1);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3ScriptRecordControls::OnUIState(const void* ui_state) {
  if (ui_state == nullptr || contentWidget == nullptr) return kResultSuccess;
  if (auto* indicator = dynamic_cast<CCoWidget*>(contentWidget->FindById(kIndicator)))
    indicator->SetColour(PlaybackIndicatorColour(*static_cast<const uint32_t*>(ui_state)), 0);
  return kResultSuccess;
}

void CTN3ScriptRecordControls::ShowRecordState(int32_t state, int32_t redraw) {
  CScriptManager* script = FrontScript();
  // With no script the state becomes 10, just outside the known range of 0 to 9. The buttons and
  // the indicator then stay as they were, while the text and the picture turn to idle.
  if (state == -1) state = script != nullptr ? static_cast<int32_t>(script->GetState()) : 10;
  if (contentWidget == nullptr) return;
  const RecordControlsLook look = RecordControlsLookOf(state);
  const bool known = state >= 0 && state <= 9 && state != kScriptWaitingForSample;
  if (known) {
    const auto enable = [this](int32_t id, int32_t on) {
      if (on < 0) return;
      if (CTN3Control* control = FindControl(id)) (void)control->SetActive(on, 1, 0);
    };
    enable(kRecord, look.record);
    enable(kSave, look.save);
    enable(kWaitingNote, look.annotate);
    enable(kNote, look.annotate);
    enable(kSpotlight, look.annotate);
    // Two separate tests, so that a pulse of -1 neither starts nor stops the indicator.
    if (look.pulse == 1) StartIndicator();
    if (look.pulse == 0) StopIndicator();
  }
  if (CWidget* record = contentWidget->FindById(kRecord)) {
    auto* mark = dynamic_cast<CMaskWidget*>(record->FindById(kStateChild));
    vCImageList8* pictures = mark != nullptr ? mark->GetImageList() : nullptr;
    if (pictures != nullptr) {
      // A picture the list does not have gives a negative index, and the mark keeps the one it
      // shows.
      const int32_t index = pictures->IndexOfId(look.picture);
      if (index >= 0) (void)mark->SetImageIndex(index, 0, 0);
      CTN3UIManager* ui = GetOwner();
      const int32_t dark = ui != nullptr ? ui->GetUILightingMode() : 0;
      // Red asks to record; a recording shows its mark in the text colour.
      mark->SetColour(look.picture == kRecordPicture ? 0xFFFF0000u : (dark != 0 ? 0xFFFFFFFFu : 0xFF000000u), 0);
    }
  }
  // The remove button is not among those enabled above because it depends on the spotlight as well
  // as on the state.
  UpdateSpotlightButton(state, 0);
  if (auto* status = dynamic_cast<CTxWidget*>(contentWidget->FindById(kStatusText))) {
    (void)status->SetText(LoadAppString(look.text), 1, redraw);
    (void)status->SetPointSize(14.0f, 1, 0);
    // The size was put back to 14 just before, so the fit of an earlier, longer text does not
    // carry over to this one.
    FitWidgetText(status, 0, 14.0f, 10.0f);
  }
  if (redraw != 0) contentWidget->InvalidateFrame(1);
}

void CTN3ScriptRecordControls::UpdateSpotlightButton(int32_t state, int32_t redraw) {
  CTN3Control* remove = FindControl(kRemoveSpotlight);
  if (remove == nullptr) return;
  if (state == -1) {
    CScriptManager* script = FrontScript();
    state = script != nullptr ? static_cast<int32_t>(script->GetState()) : 10;
  }
  CCanvasHighlightOverlayManager* spotlight = FrontSpotlight(GetOwner());
  // Both conditions must hold: a recording, running or paused, and a spotlight that is active in
  // the front painting.
  const int32_t on = IsRecordingState(state) && spotlight != nullptr && spotlight->IsActive() != 0 ? 1 : 0;
  (void)remove->SetActive(on, 1, redraw);
}

void CTN3ScriptRecordControls::StartIndicator() {
  CWidget* indicator = contentWidget != nullptr ? contentWidget->FindById(kIndicator) : nullptr;
  if (indicator == nullptr) return;
  if (auto* track = dynamic_cast<CTimeTrack*>(indicator->GetUserObject(0))) {
    // Each start gets a new track with the old one's settings. The old one is deleted only after
    // its values are read and the new one exists, so a failed creation leaves the slot filled.
    auto* fresh = new CTimeTrack(track->GetFrom(), track->GetTo(), track->GetDuration(), track->GetSteps(),
                                 track->GetMode(), 1);
    if (fresh != nullptr) {
      (void)indicator->DeleteUserObject(0);
      indicator->SetUserObject(0, fresh);
    }
  }
  indicator->SetHeartbeatHandler(&HeartbeatPulse, this);
}

void CTN3ScriptRecordControls::StopIndicator() {
  CWidget* indicator = contentWidget != nullptr ? contentWidget->FindById(kIndicator) : nullptr;
  if (indicator == nullptr) return;
  // The handler goes first, so no further tick can raise the opacity again after it is set to 0.
  // The track stays on the widget for the next start.
  indicator->SetHeartbeatHandler(nullptr, nullptr);
  indicator->SetOpacity(0, 0);
}

void CTN3ScriptRecordControls::PulseTick(CWidget* widget) {
  auto* track = widget != nullptr ? dynamic_cast<CTimeTrack*>(widget->GetUserObject(0)) : nullptr;
  if (track == nullptr) return;
  const uint32_t value = static_cast<uint32_t>(std::nearbyint(track->GetCurrentValue()));
  // The opacity is set only when the rounded value changes. Track values of 69.6 and 70.3 both
  // round to 70, so the second tick does nothing.
  if (value != widget->GetOpacity()) widget->SetOpacity(value, 1);
}

// True means that this call did the pausing. Callers resume only in that case, so a recording the
// painter had already paused stays paused.
bool CTN3ScriptRecordControls::PauseIfRecording(CScriptManager* script) {
  if (script == nullptr || script->GetState() != kScriptRecording) return false;
  script->SetPaused(1);
  return true;
}

ResultCode CTN3ScriptRecordControls::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  CTN3UIManager* ui = GetOwner();
  CScriptManager* script = FrontScript();
  if (ui == nullptr) return kResultSuccess;
  const int32_t id = control->GetControlId();
  // The state is read once, before anything changes it. Pausing in the record branch therefore
  // does not trigger the resume test right after it.
  const int32_t state = script != nullptr ? static_cast<int32_t>(script->GetState()) : -1;
  if (id == kRecord) {
    if (state == kScriptIdle || state == kScriptStopped) (void)ui->ExecuteCommand(kRecordScript, 0, 0, this, 0);
    if (state == kScriptRecording) script->SetPaused(1);
    if (state == kScriptRecordingPaused) script->SetPaused(0);
    return kResultSuccess;
  }
  // Past this point the script is not null, since a missing one has the state -1 and leaves here.
  // The cases below use it without a check.
  if (!IsRecordingState(state)) return kResultSuccess;
  switch (id) {
    case kSave:
    case kSaveAndClose: {
      // An open spotlight editor is closed before the saver appears. The recording is then paused
      // and not resumed here, unlike in the note and spotlight cases.
      if (auto* editor = dynamic_cast<CTN3SpotlightAnnotationEditor*>(ui->GetSpotlightEditor())) (void)editor->Close(0);
      (void)PauseIfRecording(script);
      // The saver closes these controls too when it was asked to.
      if (CTN5Pane* saver = ui->GetPane(kSaverPaneId, ui, 1, nullptr))
        (void)saver->Show(1, 1, id == kSaveAndClose ? kSaveAndClose : 0, 0, ui);
      return id == kSaveAndClose ? kResultHandled : kResultSuccess;
    }
    case kWaitingNote:
    case kNote: {
      const bool paused = PauseIfRecording(script);
      // The second number is the state from before the pause, so the receiver can tell a running
      // recording from one that was already paused.
      int32_t request[2] = {id == kWaitingNote ? 1 : 0, state};
      const int64_t param = ParamFromPointer(request);
      const CTN5Pane* before = ui->GetPane(140100);
      (void)ui->ExecuteCommand(kShowNoteEditor, ParamLow(param), ParamHigh(param), this, 0);
      // The same pane pointer before and after means the command opened no new editor, so the
      // pause made for it is undone. With a new editor the recording stays paused.
      if (paused && ui->GetPane(140100) == before) script->SetPaused(0);
      return kResultSuccess;
    }
    case kSpotlight: {
      const bool paused = PauseIfRecording(script);
      CTN3SpotlightData request;
      request.fromRecordingControls = 1;
      request.stateAtRequest = state;
      CCanvasHighlightOverlayManager* spotlight = FrontSpotlight(ui);
      // An active spotlight hands its centre, radius and colour to the editor; without one the
      // request asks for a centre in the view.
      if (spotlight != nullptr && spotlight->IsActive() != 0) {
        request.centre = spotlight->centre;
        request.radius = spotlight->radius;
        request.colour = spotlight->colour;
      } else {
        request.centreInView = 1;
      }
      const int64_t param = ParamFromPointer(&request);
      (void)ui->ExecuteCommand(kShowSpotlightEditor, ParamLow(param), ParamHigh(param), this, 0);
      // No editor after the command means nothing opened, and a recording paused only for it runs
      // on.
      if (paused && ui->GetSpotlightEditor() == nullptr) script->SetPaused(0);
      return kResultSuccess;
    }
    case kRemoveSpotlight: {
      CCanvasHighlightOverlayManager* spotlight = FrontSpotlight(ui);
      if (spotlight == nullptr || spotlight->IsActive() == 0) return kResultSuccess;
      // A paused recording still takes the removal: it records for the
      // moment of the line.
      if (state == kScriptRecordingPaused) script->SetPaused(0);
      // The script is asked again because the resume above may have changed its state. The local
      // state keeps the old value, which is how the step after the writing knows to pause again.
      if (script->GetState() == kScriptRecording) {
        vCString line;
        script->WriteWaitPrefix(line);
        (void)script->WriteEventLine(line + vCString(u"\tDismissCanvasHighlight()"));
      }
      if (state == kScriptRecordingPaused) script->SetPaused(1);
      (void)spotlight->StartFade();
      if (auto* editor = dynamic_cast<CTN3SpotlightAnnotationEditor*>(ui->GetSpotlightEditor())) (void)editor->Close(0);
      // -1 has the state read afresh, now that the recording may have been resumed and paused
      // again.
      UpdateSpotlightButton(-1, 1);
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}
