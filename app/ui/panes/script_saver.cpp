/*
 * Collects a script's name, author, comment and preview, then writes them to the recording and
 * saves it. A press opens a prompt or file choice; a prompt's answer comes back through OnMessage
 * to the same Edit method, this time with apply set. The texts wait in this pane's fields and the
 * picture in the preview widget until OnEndRequest hands them to the script. Each way out by
 * Dismiss passes OnDismiss, where setupValue decides whether the record controls close too, so it
 * must be settled before Dismiss is called.
 */
#include "app/ui/panes/script_saver.h"

#include <utility>

#include "app/canvas/highlight_overlays.h"
#include "app/document/script_manager.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/drop_manager.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/script_record_controls.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/panes/yes_no_dialog.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_scaling.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "platform/cursors.h"

namespace {

using namespace script_saver;

constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
constexpr CommandId kShowLinesPrompt = 0xB2DFA1C7u;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr int32_t kLabelChild = 130305;
constexpr uint32_t kNameOpacity = 160;

// Null when the content, the child or its text type is missing, so callers need one check.
CTxWidget* TextOf(CWidget* content, int32_t id) {
  return content != nullptr ? dynamic_cast<CTxWidget*>(content->FindById(id)) : nullptr;
}

// Walks up the parents. The root counts as inside itself, and a null widget is inside nothing.
bool IsInside(const CWidget* widget, const CWidget* root) {
  for (const CWidget* w = widget; w != nullptr; w = w->GetParent()) {
    if (w == root) return true;
  }
  return false;
}

}  // namespace

CTN3ScriptSaver::CTN3ScriptSaver() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  hasButtonBar = 1;
  hasCloseButton = 0;
  modal = 1;
  deleteWhenClosed = 1;
}

CTN3ScriptSaver::~CTN3ScriptSaver() {
  // A saver taken down without being dismissed (the program ending) is
  // offered no drop after it has gone.
  CTN3UIManager* ui = GetOwner();
  if (ui != nullptr && ui->GetDropManager() != nullptr) (void)ui->GetDropManager()->RemoveDropTarget(this);
}

CScriptManager* CTN3ScriptSaver::FrontScript() const {
  CTN3UIManager* ui = GetOwner();
  return ui != nullptr ? ui->GetFrontScriptManager() : nullptr;
}

// Stacks preview, names and comment area from the top, with y as the next free line. Each section
// is looked up on its own, so one that is missing leaves no gap. LayoutSaver repeats this stacking
// once the comment's height changes.
ResultCode CTN3ScriptSaver::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultCreateFailed;
  if (auto* ok = dynamic_cast<CTN3PushButton*>(FindControl(kPaneOkButtonId))) {
    (void)ok->SetLabel(LoadAppString(kSaveLabel), 0);
    if (auto* label = dynamic_cast<CTxWidget*>(ok->GetWidget() != nullptr ? ok->GetWidget()->FindById(kLabelChild)
                                                                           : nullptr)) {
      (void)label->SetPointSize(14.0f, 1, 0);
      FitWidgetText(label, 0, 14.0f, 9.0f);
    }
  }
  int32_t y = 0;
  if (CWidget* preview = contentWidget->FindById(kPreview)) {
    if (CWidget* hint = preview->FindById(kPreviewHint)) (void)textWidgets.Add(hint);
    y = preview->GetPosition().y + preview->GetHeight();
    (void)AddBorderlessButton(preview, -1, 0, -1);
    // The preview begins fully transparent; ChoosePreview sets it to 255 when a picture is in.
    preview->SetOpacity(0, 0);
  }
  if (CWidget* names = contentWidget->FindById(kNames)) {
    (void)names->SetPosition(names->GetPosition().x, y, 0);
    y += names->GetHeight();
    // Name and author rows are made alike: each shows its hint at opacity 160 of 255 and becomes a
    // button whose id OnButton switches on.
    for (const auto& [id, hint] : {std::pair{kName, kNameHint}, std::pair{kAuthor, kAuthorHint}}) {
      CTxWidget* text = TextOf(names, id);
      if (text == nullptr) continue;
      (void)textWidgets.Add(text);
      (void)text->SetText(LoadAppString(hint), 1, 0);
      text->SetOpacity(kNameOpacity, 0);
      text->SetActive(1);
      (void)AddBorderlessButton(text, -1, 0, -1);
    }
  }
  if (CWidget* area = contentWidget->FindById(kCommentArea)) {
    (void)area->SetPosition(area->GetPosition().x, y, 0);
    y += area->GetHeight();
    (void)AddBorderlessButton(area, -1, 0, -1);
    if (CTxWidget* hint = TextOf(area, kCommentHint)) {
      (void)textWidgets.Add(hint);
      (void)hint->SetText(LoadAppString(kCommentHintText), 1, 0);
    }
    if (CTxWidget* text = TextOf(area, kComment)) {
      (void)textWidgets.Add(text);
      // The comment's text starts hidden with its hint showing; EditComment swaps the two.
      text->SetVisible(0, 0);
    }
  }
  (void)contentWidget->SetHeight(y - 1, 0);
  return kResultSuccess;
}

// The value is only kept here; OnDismiss acts on it.
ResultCode CTN3ScriptSaver::Setup(int32_t, int32_t, int32_t setup_value, int32_t) {
  CTN3UIManager* ui = GetOwner();
  if (ui != nullptr && ui->GetDropManager() != nullptr) (void)ui->GetDropManager()->AddDropTarget(this);
  setupValue = setup_value;
  return kResultSuccess;
}

// Runs for every dismissal, whatever the answer was. The drop target is removed first, so no drop
// reaches a saver that is closing.
ResultCode CTN3ScriptSaver::OnDismiss(int32_t, int32_t, int64_t) {
  CTN3UIManager* ui = GetOwner();
  if (ui == nullptr) return kResultSuccess;
  if (ui->GetDropManager() != nullptr) (void)ui->GetDropManager()->RemoveDropTarget(this);
  CCanvasHighlightOverlayManager* spotlight = FrontSpotlight(ui);
  if (spotlight != nullptr && spotlight->IsActive() != 0) (void)spotlight->StartFade();
  if (setupValue == kCloseRecordControls) {
    if (CTN5Pane* controls = ui->GetPane(record_controls::kPaneId)) (void)controls->Dismiss(1, 1, 0);
  }
  return kResultSuccess;
}

// The Edit calls pass apply 0, so the empty text is not stored: it only asks for a prompt.
ResultCode CTN3ScriptSaver::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  switch (control->GetControlId()) {
    case kName: EditScriptName(vCString(), 0, 1); return kResultHandled;
    case kAuthor: EditAuthorName(vCString(), 0, 1); return kResultHandled;
    case kPreview: ChoosePreview(nullptr); return kResultHandled;
    case kCommentArea: EditComment(vCString(), 0, 1); return kResultHandled;
    default: return kResultSuccess;
  }
}

// Opens a prompt at the cursor. The widget id travels in the custom data under kCustomDataPurpose,
// with 0 as its high half, and comes back with the answer; that is how OnMessage knows which of
// the three texts was asked for.
void CTN3ScriptSaver::AskForText(int32_t widget_id, const vCString& start, uint32_t title, int32_t limit,
                                 int32_t lines) {
  CTN3UIManager* ui = GetOwner();
  if (ui == nullptr) return;
  CTN3StringPromptSetup setup;
  const plat::CursorPoint at = plat::GetCursorPos();
  setup.position = Point{at.x, at.y};
  setup.default_text = start;
  setup.maximum_length = limit;
  setup.title_string_id = static_cast<int32_t>(title);
  (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kCustomDataPurpose, widget_id, 0));
  // The comment's own prompt takes several lines; until the program has
  // one, the one-line prompt asks for it.
  const CommandId command =
      lines != 0 && GetPaneClass(kMLStringPromptPaneId) != nullptr ? kShowLinesPrompt : kShowStringPrompt;
  // The address of the local setup is passed in two halves. It is valid only until this method
  // returns, so nothing may keep it.
  const int64_t address = ParamFromPointer(&setup);
  (void)ui->ExecuteCommand(command, ParamLow(address), ParamHigh(address), this, 0);
}

// Runs twice for one edit: with apply 0 it opens the prompt, starting from the current name or the
// untitled one, and with apply 1 it stores the answer. An empty answer clears the name and brings
// the hint back, and OnEndRequest then leaves the script's own name alone.
void CTN3ScriptSaver::EditScriptName(const vCString& text, int32_t apply, int32_t redraw) {
  if (apply == 0) {
    AskForText(kName, scriptName.IsEmpty() ? LoadAppString(kUntitled) : scriptName, kNameTitle, -1, 0);
    return;
  }
  scriptName = text;
  if (CTxWidget* shown = TextOf(contentWidget, kName))
    (void)shown->SetText(text.IsEmpty() ? LoadAppString(kNameHint) : text, 1, redraw);
}

// kAuthorLine has two parts split by "|". Part 1 is the prompt's starting text when no author is
// set; part 0 goes before the name on screen. The answer "Painter" is stored as "Painter" and
// shown as "by Painter", so the script's header gets the bare name.
void CTN3ScriptSaver::EditAuthorName(const vCString& text, int32_t apply, int32_t redraw) {
  if (apply == 0) {
    AskForText(kAuthor, authorName.IsEmpty() ? LoadAppString(kAuthorLine, 1) : authorName, kAuthorTitle, -1, 0);
    return;
  }
  authorName = text;
  if (CTxWidget* shown = TextOf(contentWidget, kAuthor))
    (void)shown->SetText(text.IsEmpty() ? LoadAppString(kAuthorHint) : LoadAppString(kAuthorLine, 0) + text, 1, redraw);
}

// Text and hint share the area and exactly one is visible: the text when there is a comment, the
// hint when it is empty. The comment is stored before LayoutSaver runs, because the layout
// measures the field.
void CTN3ScriptSaver::EditComment(const vCString& text, int32_t apply, int32_t redraw) {
  if (apply == 0) {
    AskForText(kComment, comment.IsEmpty() ? LoadAppString(kCommentStart) : comment, kCommentTitle, kCommentLimit, 1);
    return;
  }
  comment = text;
  CTxWidget* shown = TextOf(contentWidget, kComment);
  CWidget* hint = contentWidget != nullptr ? contentWidget->FindById(kCommentHint) : nullptr;
  if (shown != nullptr) {
    (void)shown->SetText(text, 1, 0);
    shown->SetVisible(text.IsEmpty() ? 0 : 1, 0);
  }
  if (hint != nullptr) hint->SetVisible(text.IsEmpty() ? 1 : 0, 0);
  LayoutSaver(redraw);
}

// Restacks the visible sections and fits the pane to them. With the preview ending at 200 and
// names 60 high, the comment area starts at 260. A comment measuring 80 whose text sits at 5 makes
// the area 5 + 80 + 7 = 92 high, so content and pane become 352 - 1 = 351. With no comment the
// area is 30 high and the result 289.
void CTN3ScriptSaver::LayoutSaver(int32_t redraw) {
  if (contentWidget == nullptr) return;
  int32_t y = 0;
  CWidget* preview = contentWidget->FindById(kPreview);
  if (preview != nullptr && preview->IsVisible() != 0) y = preview->GetPosition().y + preview->GetHeight();
  CWidget* names = contentWidget->FindById(kNames);
  if (names != nullptr && names->IsVisible() != 0) {
    (void)names->SetPosition(names->GetPosition().x, y, 0);
    y += names->GetHeight();
  }
  CWidget* area = contentWidget->FindById(kCommentArea);
  if (area != nullptr && area->IsVisible() != 0) {
    (void)area->SetPosition(area->GetPosition().x, y, 0);
    CTxWidget* shown = TextOf(area, kComment);
    int32_t height = kEmptyCommentHeight;
    if (!comment.IsEmpty() && shown != nullptr) {
      int32_t lines = shown->GetTextRenderer().MeasureHeight(comment, shown->GetWidth());
      // A longer comment is cut off at this height on screen only; the stored text stays whole.
      if (lines > kTallestComment) lines = kTallestComment;
      (void)shown->SetHeight(lines, 0);
      height = shown->GetPosition().y + lines + 7;
    }
    (void)area->SetHeight(height, 0);
    y = area->GetPosition().y + area->GetHeight();
  }
  (void)contentWidget->SetHeight(y - 1, 0);
  (void)SetSize(-1, y - 1, 0, 0);
  if (redraw != 0) contentWidget->InvalidateFrame(1);
}

// Serves two callers: a press passes null and the painter picks a file, while a drop passes a
// picture already read. Only a picture loaded here is held in loaded and freed here.
void CTN3ScriptSaver::ChoosePreview(CImage* image) {
  CTN3UIManager* ui = GetOwner();
  auto* preview = contentWidget != nullptr ? dynamic_cast<CImWidget*>(contentWidget->FindById(kPreview)) : nullptr;
  if (preview == nullptr || ui == nullptr) return;
  CImage* loaded = nullptr;
  if (image == nullptr) {
    if (ui->GetFileLocationManager() == nullptr) return;
    vCFRef chosen;
    FileLocationRequest request;
    request.locationId = file_location::kPackageIcons;
    request.mode = file_location::kOpen;
    request.path = &chosen;
    const ResultCode picked = ui->GetFileLocationManager()->ResolveFileLocation(request);
    // Handled means the painter gave up the choice, so the old preview stays and nothing is
    // reported.
    if (picked == kResultHandled) return;
    if (picked != kResultSuccess) {
      ui->ReportErrorText(picked, kImageNotChosen);
      return;
    }
    loaded = new CImage();
    if (loaded == nullptr) {
      ui->ReportErrorText(kResultOutOfMemory, kImageNotRead);
      return;
    }
    const ResultCode read = LoadImageFromFile(&chosen, loaded, nullptr);
    if (read != kResultSuccess) {
      delete loaded;
      ui->ReportErrorText(read, kImageNotRead);
      return;
    }
    image = loaded;
  }
  // The picture is resampled into the widget's own image, so that image must exist first. OnSized
  // is called to provide one; if there is still none, the failure is reported as out of memory.
  if (preview->GetImage() == nullptr) (void)preview->OnSized();
  const ResultCode fitted = preview->GetImage() != nullptr ? ResampleImage(preview->GetImage(), image) : kResultOutOfMemory;
  // The pixels are in the preview by now, or the resampling failed, so the source can go on both
  // paths. For a caller's picture this is null and deletes nothing.
  delete loaded;
  if (fitted != kResultSuccess) {
    ui->ReportErrorText(fitted, kImageNotFitted);
    return;
  }
  // The user data set to 1 below marks a picture as really chosen. OnEndRequest looks for that
  // mark, since the widget having an image does not prove it.
  preview->SetOpacity(255, 0);
  (void)preview->SetUserData(0, 1, 0);
  if (CWidget* hint = preview->FindById(kPreviewHint)) hint->SetVisible(0, 0);
  (void)preview->Refresh();
}

ResultCode CTN3ScriptSaver::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) {
  switch (message) {
    case CStringPrompt::kConfirmed: {
      const auto* answer = PointerFromParam<const StringPromptAnswer>(low, high);
      const CTN4DialogCustomData* asked =
          answer != nullptr ? FindCommandParameter(answer->custom_data, kCustomDataPurpose) : nullptr;
      // Accepts only what AskForText packed: an id in the low half and 0 in the high half. Other
      // answers are left unhandled.
      if (asked == nullptr || ParamHigh(asked->value) != 0) return kResultSuccess;
      switch (ParamLow(asked->value)) {
        case kName: EditScriptName(answer->text, 1, 1); return kResultHandled;
        case kAuthor: EditAuthorName(answer->text, 1, 1); return kResultHandled;
        case kComment: EditComment(answer->text, 1, 1); return kResultHandled;
        default: return kResultSuccess;
      }
    }
    case CTN3YesNoDialog::kAnswerMessage: {
      const auto* dialog = dynamic_cast<const CTN5Pane*>(sender);
      // Other yes/no dialogs send the same message, so the question is told apart by its title id.
      if (dialog == nullptr || dialog->titleStringId != kQuestionId) return kResultSuccess;
      return OnQuestionAnswered(JoinParam(low, high));
    }
    case kMessageFilesDropped:
      return OnFilesDropped(PointerFromParam<CTN3DropManagerEvent>(low, high));
    default:
      return kResultSuccess;
  }
}

// The first button resumes the recording, the second ends it, and both close the saver. Any other
// answer leaves the saver open and the recording as it was.
ResultCode CTN3ScriptSaver::OnQuestionAnswered(int64_t answer) {
  CScriptManager* script = FrontScript();
  CTN3UIManager* ui = GetOwner();
  if (answer == CTN3YesNoDialog::kAnswerFirst) {
    // Go on recording: the record controls stay.
    if (script != nullptr) script->SetPaused(0);
    // Cleared before Dismiss, because OnDismiss closes the record controls when it still finds
    // 200011 here.
    if (setupValue == kCloseRecordControls) setupValue = 0;
    (void)Dismiss(0, 1, 0);
    return kResultHandled;
  }
  if (answer == CTN3YesNoDialog::kAnswerSecond) {
    // Ended with no SaveRecording before it, which is what throws the recording away.
    if (script != nullptr) (void)script->EndRecording(0);
    if (ui != nullptr) (void)ui->NotifyScriptEvent(-1);
    (void)Dismiss(0, 1, 0);
    return kResultHandled;
  }
  return kResultHandled;
}

// A drop outside this pane is left for others. One inside is claimed even when it misses the
// preview or the file is no picture, and those cases end quietly.
ResultCode CTN3ScriptSaver::OnFilesDropped(void* drop) {
  auto* event = static_cast<CTN3DropManagerEvent*>(drop);
  if (event == nullptr || event->files == nullptr || event->files->count < 1 || event->target == nullptr ||
      !IsInside(event->target, rootWidget))
    return kResultSuccess;
  event->handled = 1;
  // Just the first file counts: of three dropped together, the other two are ignored.
  if (event->target->GetResourceId() != kPreview || event->files->data[0] == nullptr) return kResultHandled;
  vCFile file;
  if (file.Open(event->files->data[0], kFileAccessRead) != kResultSuccess) return kResultHandled;
  if (IsSupportedImage(&file) == 0) {
    (void)file.Close();
    return kResultHandled;
  }
  auto* image = new CImage();
  const ResultCode read = image != nullptr ? ReadImage(&file, image, nullptr) : kResultOutOfMemory;
  (void)file.Close();
  if (read != kResultSuccess) {
    if (CTN3UIManager* ui = GetOwner()) ui->ReportErrorText(read, kImageNotRead);
  } else {
    ChoosePreview(image);
  }
  // ChoosePreview does not take the picture over, so this one delete serves both success and
  // failure.
  delete image;
  return kResultHandled;
}

// Anything but OK asks the question and returns at once; the answer arrives later through
// OnMessage. OK runs in a fixed order: header texts, preview, file choice, save, end. Without a
// script or a manager there is nothing to save and the pane simply closes.
ResultCode CTN3ScriptSaver::OnEndRequest(int64_t result) {
  CScriptManager* script = FrontScript();
  CTN3UIManager* ui = GetOwner();
  if (script == nullptr || ui == nullptr) {
    (void)Dismiss(0, 1, 0);
    return kResultHandled;
  }
  if (result != kPaneResultOK) {
    CTN3YesNoDialogSetup setup;
    setup.title_string_id = kQuestionId;
    setup.message_text = LoadAppString(kQuestionText);
    setup.first_button_label = kGoOnButton;
    setup.second_button_label = kThrowAwayButton;
    setup.third_button_label = kNotNowButton;
    const int64_t address = ParamFromPointer(&setup);
    (void)ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
    return kResultHandled;
  }
  // Names left empty keep what the script already has.
  if (!scriptName.IsEmpty()) script->SetScriptName(scriptName);
  if (!authorName.IsEmpty()) script->SetAuthorName(authorName);
  if (!comment.IsEmpty()) script->SetComment(comment);
  auto* preview = contentWidget != nullptr ? dynamic_cast<CImWidget*>(contentWidget->FindById(kPreview)) : nullptr;
  // All three must hold: a widget, the mark ChoosePreview leaves, and pixels to copy. Otherwise
  // the script's preview is not touched.
  if (preview != nullptr && preview->GetUserData(0) == 1 && preview->GetImage() != nullptr) {
    // The script gets a copy of its own, because the widget's image stays with the widget. It is
    // deleted here only if it could not be filled; once handed to SetPreviewImage it is no longer
    // this method's to free.
    auto* picture = new CImage(preview->GetWidth(), preview->GetHeight());
    if (picture != nullptr && picture->HasPixels() != 0 && CopyImageOverlap(picture, preview->GetImage()) == kResultSuccess)
      script->SetPreviewImage(picture);
    else
      delete picture;
  }
  (void)ui->NotifyScriptEvent(-1);
  vCFRef chosen;
  // The script's name is passed to the file choice, so it has to be set before this point; a name
  // typed in the saver is then the one used.
  const ResultCode picked = GetScriptManagerServices()->ChooseScriptFile(1, script->header.scriptName, &chosen);
  // A choice cancelled closes the saver with the recording paused.
  if (picked == kResultHandled) return kResultSuccess;
  // Success without a path counts as a failure too and is reported as a bad parameter, so
  // SaveRecording is never given an empty destination.
  if (picked != kResultSuccess || !chosen.HasPath()) {
    ui->ReportErrorText(picked != kResultSuccess ? picked : kResultBadParameter, kImageNotChosen);
    return picked != kResultSuccess ? picked : kResultBadParameter;
  }
  // Saved first and only then ended: a save that fails keeps the recording,
  // paused, for another try.
  const ResultCode saved = script->SaveRecording(&chosen);
  if (saved != kResultSuccess) {
    ui->ShowFileErrorText(saved, 0, u"The script could not be saved as", chosen.GetPath());
    return saved;
  }
  return script->EndRecording(0);
}
