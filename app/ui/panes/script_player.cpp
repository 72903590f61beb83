/*
 * Fills a modal pane from a recorded script's header and turns the painter's answers into a new
 * painting that plays it. TakeScript has to come before Build, which does nothing without a
 * script; Build then stacks the visible pieces downward and creates the two switches and the size
 * entry. OnValueChanged keeps the size entry in step with its switch while the pane is open.
 * OnDismissed stores the result, and OnClosed acts on it: Play for OK, otherwise a stop of the
 * front script. script_manager_ owns the script until Play moves it into the front document.
 */
#include "app/ui/panes/script_player.h"

#include <cstdlib>

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/script_manager.h"
#include "app/layers/project_info.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/controls/xy_measure.h"
#include "app/ui/panes/playback_controls.h"
#include "app/ui/ui_manager.h"
#include "framework/core/app_services.h"
#include "framework/core/progress.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_scaling.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"

namespace {

using namespace script_player;

constexpr uint32_t kNewPainting = 0xFF001204u;      // to the backbone: a CProjectInfo*
constexpr uint32_t kPaintingMade = 0xFF001073u;     // to the backbone, after it
constexpr uint32_t kReleaseStencils = 0xFF0010A4u;  // to the UI manager, before it
constexpr uint32_t kStringProduct = 100;
constexpr uint32_t kDarkNote = 0xFF303030u;

vCString Trimmed(const vCString& text) { return text.Trimmed(vCString(u"\t \n\r")); }

// The whole leading number of a version part; anything behind its digits
// is passed over.
int64_t PartNumber(const vCString& part) {
  // Growth stops once the value has ten digits, so it never passes 9,999,999,999 and cannot
  // overflow; further digits are dropped. A part without leading digits, an empty one included,
  // reads as 0.
  int64_t value = 0;
  for (int32_t i = 0; i < part.GetLength() && part[i] >= u'0' && part[i] <= u'9'; ++i) {
    if (value < 1000000000) value = value * 10 + (part[i] - u'0');
  }
  return value;
}

vCArray<vCString> VersionParts(const vCString& text) {
  vCArray<vCString> parts;
  int32_t start = 0;
  // The loop runs one step past the last character so that the end of the text closes the last
  // part as a dot would. "4.5.10" gives "4", "5" and "10"; an empty text gives one empty part, not
  // none.
  for (int32_t i = 0; i <= text.GetLength(); ++i) {
    if (i < text.GetLength() && text[i] != u'.') continue;
    (void)parts.Add(text.Mid(start, i - start));
    start = i + 1;
  }
  return parts;
}

// A decimal number of the C locale, whatever the painter's.
double DecimalValue(const vCString& text) {
  char bytes[64] = {};
  int32_t n = 0;
  // Copying ends at the first character that cannot belong to a number, so "1.5 beta" reads as
  // 1.5, and at 63 characters, which leaves the buffer's last zero as the terminator. A text with
  // no number in front gives 0.
  for (int32_t i = 0; i < text.GetLength() && n < 63; ++i) {
    const char16_t c = text[i];
    if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E')) break;
    bytes[n++] = static_cast<char>(c);
  }
  char* end = nullptr;
  // strtod reads the locale's decimal point; the program runs in the C locale.
  return std::strtod(bytes, &end);
}

template <typename W>
W* Find(CWidget* root, int32_t id) {
  // A missing root, an unknown id and a widget of another type all come back as null, so callers
  // need a single test.
  return root != nullptr ? dynamic_cast<W*>(root->FindById(id)) : nullptr;
}

// A text widget's height for its text at its width, at most the limit.
void FitTextHeight(CTxWidget* text, const vCString& value) {
  int32_t height = text->GetTextRenderer().MeasureHeight(value, text->GetWidth());
  if (height > kTextHeightLimit) height = kTextHeightLimit;
  (void)text->SetHeight(height, 0);
  (void)text->SetText(value, 1, 0);
}

int32_t Bottom(CWidget* widget) { return widget->GetPosition().y + widget->GetHeight(); }

}  // namespace

bool ScriptNeedsVersionWarning(const vCString& script_version, const vCString& recorded_by,
                               const vCString& this_program) {
  const vCString format = Trimmed(script_version);
  // A script version that is present decides alone, and the program versions are not looked at.
  // One that is not a number reads as 0 and so gives no warning.
  if (!format.IsEmpty()) return DecimalValue(format) > 1.0;
  const vCArray<vCString> recorded = VersionParts(Trimmed(recorded_by));
  const vCArray<vCString> running = VersionParts(Trimmed(this_program));
  // Only parts that both versions have are compared; a missing part does not count as 0. With
  // "4.6" recorded and "4.5.10" running, the first parts tie at 4, then 5 is below 6 and the
  // answer is true.
  const int32_t common = recorded.count < running.count ? recorded.count : running.count;
  for (int32_t i = 0; i < common; ++i) {
    const int64_t ours = PartNumber(running.data[i]);
    const int64_t theirs = PartNumber(recorded.data[i]);
    if (ours > theirs) return false;
    if (ours < theirs) return true;
  }
  return false;
}

CTN3ScriptPlayer::CTN3ScriptPlayer() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  hasButtonBar = 1;
  hasCloseButton = 0;
  animate = 0;
  modal = 1;
  deleteWhenClosed = 1;
}

CTN3ScriptPlayer::~CTN3ScriptPlayer() {
  // Only a script still held here is destroyed. After a successful handover in Play the pointer is
  // null and the painting keeps its script.
  if (script_manager_ != nullptr) script_manager_->destroy(1);
}

void CTN3ScriptPlayer::TakeScript(CScriptManager* script) {
  // Being handed the script already held must change nothing, since the next step would destroy
  // the very object being kept. A null script just empties the pane.
  if (script_manager_ == script) return;
  if (script_manager_ != nullptr) script_manager_->destroy(1);
  script_manager_ = script;
}

// ---- building ----

ResultCode CTN3ScriptPlayer::Build(int32_t, int32_t) {
  if (script_manager_ == nullptr || contentWidget == nullptr) return kResultSuccess;
  CWidget* content = contentWidget;
  const ScriptHeaderInfo& header = script_manager_->header;
  int32_t y = 0;
  // y is the bottom edge of what has been stacked so far. A group that is hidden does not go
  // through place, so the next one closes the gap.
  auto place = [&y](CWidget* widget) {
    (void)widget->SetY(y, 0);
    y = Bottom(widget);
  };

  if (CWidget* preview = content->FindById(kPreview)) {
    auto* picture = dynamic_cast<CImWidget*>(preview);
    CImage* shown = picture != nullptr ? picture->GetImage() : nullptr;
    // y moves below the preview only when the picture was really copied. Without an image, or when
    // the copy fails, the preview is hidden and the name group starts at 0.
    if (script_manager_->previewImage == nullptr) {
      preview->SetVisible(0, 0);
    } else if (shown == nullptr || CopyImageInto(shown, script_manager_->previewImage, 1) != kResultSuccess) {
      preview->SetVisible(0, 0);
      (void)preview->Refresh();
    } else {
      // The preview keeps the place its layout gives it.
      y = Bottom(preview);
      (void)picture->UpdateAndInvalidate(0);
    }
  }

  if (CWidget* group = content->FindById(kNameGroup)) {
    if (auto* name = Find<CTxWidget>(group, kNameText)) {
      (void)textWidgets.Add(name);
      (void)name->SetText(PaintingName(), 1, 0);
    }
    if (auto* author = Find<CTxWidget>(group, kAuthorText)) {
      (void)textWidgets.Add(author);
      const vCString byline = LoadAppString(kAuthorLabel, 0) +
                              (header.author.IsEmpty() ? LoadAppString(kAuthorLabel, 1) : header.author);
      (void)author->SetText(byline, 1, 0);
    }
    place(group);
  }

  if (CWidget* group = content->FindById(kCommentGroup)) {
    auto* text = Find<CTxWidget>(group, kGroupText);
    if (header.comment.IsEmpty() || text == nullptr) {
      group->SetVisible(0, 0);
    } else {
      (void)textWidgets.Add(text);
      // The text has to be fitted before the group is sized: the group ends 7 below the text's
      // bottom, and place then reads the group's new height. A text at y 10 that reaches the limit
      // of 500 makes a group of 517.
      FitTextHeight(text, header.comment);
      (void)group->SetHeight(Bottom(text) + 7, 0);
      place(group);
    }
  }

  if (CWidget* group = content->FindById(kWarningGroup)) {
    auto* text = Find<CTxWidget>(group, kGroupText);
    const bool warn = ScriptNeedsVersionWarning(header.scriptVersion, header.version, LoadAppString(kStringProduct, 1));
    if (!warn || text == nullptr) {
      group->SetVisible(0, 0);
    } else {
      (void)textWidgets.Add(text);
      FitTextHeight(text, LoadAppString(kNewerScriptText) + vCString(u" ") + LoadAppString(kNewerProgramText));
      (void)group->SetHeight(Bottom(text) + 7, 0);
      place(group);
    }
  }

  // All sixteen low bits must be set. Flags of 0x0001 leave the size free, while 0x1FFFF still
  // fixes it.
  const bool recordedSizeOnly = (header.featureFlags & kRecordedSizeOnly) == kRecordedSizeOnly;
  CTN3UIManager* ui = GetOwner();
  if (CWidget* group = content->FindById(kOptionsGroup)) {
    // The loop relies on the two switch ids being neighbours: 0 is the skip-pauses switch, 1 the
    // recorded-size switch.
    for (int32_t i = 0; i < 2; ++i) {
      CWidget* widget = group->FindById(kSkipPausesToggle + i);
      if (widget == nullptr) continue;
      auto* toggle = new CTN4ToggleControl();
      if (toggle == nullptr) continue;
      // A switch that could not be attached or added is not in controls, so it is destroyed here.
      // The pane goes on without it, and ToggleState reports -1 for it later.
      if (toggle->Attach(widget, this, 0, 0, widget->GetResourceId()) != kResultSuccess ||
          controls.Add(toggle) != kResultSuccess) {
        toggle->destroy(1);
        continue;
      }
      if (ui != nullptr) {
        const uint32_t tint = ui->GetInterfaceTint();
        (void)toggle->SetUIColour(tint, 0);
        (void)toggle->ApplyShade(ui->GetUILightingMode());
      }
      (void)toggle->SetState(i == 0 ? 0 : 1, 0);
      // The recorded-size switch starts on. When the script allows no other size it is also made
      // inactive, so it stays on and Play takes the recorded size.
      if (i == 1 && recordedSizeOnly) (void)toggle->SetActive(0, 1, 0);
    }
    place(group);
  }

  CWidget* entry = content->FindById(kSizeEntry);
  CWidget* note = content->FindById(kSizeNoteGroup);
  const Point recorded = script_manager_->GetRecordedPaintingSize();
  // The note and the size entry exclude each other: one is placed and the other hidden, so only
  // one takes up height.
  if (recordedSizeOnly) {
    if (entry != nullptr) entry->SetVisible(0, 0);
    if (note != nullptr) {
      if (ui != nullptr && ui->GetUILightingMode() != 0) {
        if (auto* coloured = dynamic_cast<CCoWidget*>(note)) coloured->SetColour(kDarkNote, 0);
      }
      auto* text = Find<CTxWidget>(note, kSizeNoteText);
      if (text == nullptr) {
        note->SetVisible(0, 0);
      } else {
        (void)textWidgets.Add(text);
        const vCString value = LoadAppString(static_cast<uint32_t>(kSizeNoteText)) + vCString(u" ") +
                               LoadAppString(kRecordedSizeText) + vCString(u" ") + vCString(static_cast<int>(recorded.x)) +
                               vCString(u", ") + vCString(static_cast<int>(recorded.y)) + vCString(u".");
        FitTextHeight(text, value);
        (void)note->SetHeight(text->GetHeight() + 11, 0);
        place(note);
      }
    }
  } else {
    if (note != nullptr) note->SetVisible(0, 0);
    if (entry != nullptr) {
      // The entry starts at the recorded size and is set up for sides from 100 to 32000.
      CTN4XYMeasureSetup setup;
      setup.width = recorded.x;
      setup.height = recorded.y;
      setup.maximum_width = 32000;
      setup.maximum_height = 32000;
      setup.minimum_width = 100;
      setup.minimum_height = 100;
      setup.show_aspect_lock = 0;
      setup.resolution_editable = 1;
      auto* measure = new CTN4XYMeasure();
      if (measure == nullptr) return kResultCreateFailed;
      // Unlike a missing switch, a missing size entry ends Build at once, before the content gets
      // its height and the OK button its label.
      if (measure->Attach(entry, this, ParamFromPointer(&setup), 0, kSizeEntry) != kResultSuccess ||
          controls.Add(measure) != kResultSuccess) {
        measure->destroy(1);
        return kResultCreateFailed;
      }
      // The recorded size is the one played at until the switch frees it.
      (void)measure->SetActive(0, 1, 0);
      place(entry);
    }
  }

  (void)content->SetHeight(y, 0);
  (void)LayoutFrame(1);
  if (auto* ok = dynamic_cast<CTN3PushButton*>(FindControl(kPaneOkButtonId))) (void)ok->SetLabel(LoadAppString(kPlayLabel), 0);
  return kResultSuccess;
}

// Null whenever the script plays only at its recorded size, because Build makes no entry then.
CTN4XYMeasure* CTN3ScriptPlayer::SizeEntry() const { return dynamic_cast<CTN4XYMeasure*>(FindControl(kSizeEntry)); }

// 1 on, 0 off, -1 for a switch that is not there.
int32_t CTN3ScriptPlayer::ToggleState(int32_t id) const {
  auto* toggle = dynamic_cast<CTN4ToggleControl*>(FindControl(id));
  // Play tests for exactly 1 or exactly 0, so the -1 of a missing switch falls to the defaults:
  // pauses kept, recorded size used.
  return toggle != nullptr ? (toggle->GetState() != 0 ? 1 : 0) : -1;
}

vCString CTN3ScriptPlayer::PaintingName() const {
  // Build shows this name and Play gives it to the new painting. A script without a name gets a
  // unique one from the document manager, asked for anew at each call.
  if (script_manager_ != nullptr && !script_manager_->header.scriptName.IsEmpty()) return script_manager_->header.scriptName;
  CKDWApp* app = GetKDWApp();
  return app != nullptr && app->GetBackbone() != nullptr ? app->GetBackbone()->GetDocumentManager().MakeUniqueName(vCString())
                                                         : vCString();
}

ResultCode CTN3ScriptPlayer::OnValueChanged(CTN3Control* control, float value, int32_t) {
  // The skip-pauses switch needs no action here, as Play reads its state on OK.
  if (control == nullptr || control->GetControlId() != kRecordedSizeToggle) return kResultSuccess;
  CTN4XYMeasure* measure = SizeEntry();
  if (measure == nullptr) return kResultHandled;
  if (value == 1.0f) {
    (void)measure->SetActive(0, 1, 1);
    // Switching back on replaces whatever size was typed with the recorded one. Switching off
    // leaves the shown values as the starting point for editing.
    const Point recorded = script_manager_ != nullptr ? script_manager_->GetRecordedPaintingSize() : Point{1024, 768};
    measure->SetValues(1, 1, recorded.x, recorded.y);
  } else {
    (void)measure->SetActive(1, 1, 1);
  }
  return kResultHandled;
}

// ---- the answer ----

ResultCode CTN3ScriptPlayer::OnDismissed(int64_t result) {
  close_result_ = result;
  return kResultSuccess;
}

ResultCode CTN3ScriptPlayer::OnClosed() {
  // On any other result the pane keeps its own script, which goes with it in the destructor; the
  // script stopped below is the front painting's.
  if (close_result_ == kPaneResultOK) return Play();
  CTN3UIManager* ui = GetOwner();
  if (CScriptManager* front = ui != nullptr ? ui->GetFrontScriptManager() : nullptr) (void)front->Stop();
  return kResultSuccess;
}

ResultCode CTN3ScriptPlayer::Play() {
  if (script_manager_ == nullptr) return kResultSuccess;
  // Only a switch that is on passes 0 to the script's Play; off or missing passes 1.
  const int32_t option = ToggleState(kSkipPausesToggle) == 1 ? 0 : 1;
  // This size survives only when the switch is off and there is no size entry to ask.
  Point size{1024, 768};
  if (ToggleState(kRecordedSizeToggle) == 0) {
    if (CTN4XYMeasure* measure = SizeEntry()) size = measure->GetPixelSize();
  } else {
    size = script_manager_->GetRecordedPaintingSize();
  }
  CProjectInfo description(size.x, size.y, PaintingName(), vCString(), nullptr);
  CTN3UIManager* ui = GetOwner();
  {
    // The inner block limits the life of the busy progress and the backdrop hold, so both are gone
    // before the playback pane opens.
    CWindowBase* main = GetMainWindow();
    HoldBackdrop hold(dynamic_cast<CBackdrop*>(main != nullptr ? main->GetBackdrop() : nullptr));
    if (ui != nullptr) (void)ui->EndCanvasHighlight();
    vCAppServices* services = GetAppServices();
    if (services == nullptr || services->AreTicksOn() == 0) (void)SendToUIManagerFlagged(kReleaseStencils, this, 0, 0);
    vCProgress progress(100, vCString(), vCProgress::kModeBusy);
    // The description's address travels as the two halves of the message's parameters.
    const int64_t param = ParamFromPointer(&description);
    const ResultCode made = SendToBackboneFlagged(kNewPainting, this, ParamLow(param), ParamHigh(param));
    if (made != kResultSuccess) {
      if (CAppBase* app = GetApp()) (void)app->ShowErrorMessage(made, LoadAppString(kPaintingFailedText));
      // The error has already been shown, so success is returned. The script was not handed over
      // and stays with the pane.
      return kResultSuccess;
    }
    // The hold is let go once the painting exists but before the message that announces it.
    hold.ReleaseBackdropHold();
    (void)SendToBackboneFlagged(kPaintingMade, this, 0, 0);
  }
  if (ui == nullptr) return kResultSuccess;
  (void)ui->OpenPane(playback_controls::kPaneId, 0, 0, nullptr, 0, nullptr);
  CKDWApp* app = GetKDWApp();
  CDocument* front =
      app != nullptr && app->GetBackbone() != nullptr ? app->GetBackbone()->GetDocumentManager().GetFrontDocument() : nullptr;
  // The front document is taken as the new painting. The script moves only after this check, so
  // without a document the pane still owns it.
  if (front == nullptr) return kResultInvalidObject;
  CScriptManager* script = script_manager_;
  // The pane lets go before the document takes over, so the script never has two owners and the
  // destructor leaves it alone.
  script_manager_ = nullptr;
  front->SetScriptManager(script);
  // Any flag at all turns scaling on, a wider test than the one that fixes the size in Build.
  if (script->header.featureFlags != 0) script->scaleToPainting = 1;
  if (app != nullptr) {
    // The snapshot comes before playback: if it fails, its code is returned and the script sits in
    // the painting without being started.
    const ResultCode saved = app->SaveSettingsSnapshot();
    if (saved != kResultSuccess) return saved;
  }
  return script->Play(option);
}
