// The script saver on the program's own layout, over a recording of the
// front painting's script: the names typed into its prompts, the preview
// dropped on it, Save with the file chosen, cancelled or failing, and the
// question Cancel asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/document/script_manager.h"
#include "app/document/script_test_support.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/drop_manager.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/script_record_controls.h"
#include "app/ui/panes/script_saver.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/panes/yes_no_dialog.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace script_saver;

// The script file's UTF-16 text narrowed.
std::string ScriptText(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are on disk; a newline translation would shift the
  // two-byte units against each other.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  // Starts at 2 to step over the two bytes ahead of the text, then takes units low byte first:
  // 'A', 0 gives "A", and a unit with a non-zero high byte gives "?". A lone last byte is dropped.
  // A file that could not be opened gives an empty string, so the searches in the tests fail
  // instead of crashing.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i + 1] == 0 ? bytes[i] : '?');
  return text;
}

// Each test starts with a recording already made and paused on script_, and with front_ standing
// in for the fixture's own ui_ as the program's manager. The helpers drive the saver through the
// handlers that input would reach, so a test reads as the painter's steps.
class ScriptSaverTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // The manager is swapped before any pane opens, so that what the saver looks up through the
    // program is front_, where the helpers look too.
    SetAppUIManager(&front_);
    front_.SetPaneAnimation(0);
    front_.front_script = &script_;
    // Paused after starting, because that is the state the tests later compare with: still paused
    // after a cancelled or failed save, idle after a saved or discarded recording.
    ASSERT_EQ(script_.StartRecording(0), kResultSuccess);
    script_.SetPaused(1);
  }
  void TearDown() override {
    // The question and the prompt go before the saver that opened them, and the record controls
    // last. A test that stopped at an ASSERT may have left any of them open; the ones not open are
    // passed over.
    for (const int32_t id : {kYesNoDialogPaneId, kStringPromptPaneId, kPaneId, record_controls::kPaneId}) {
      if (CTN5Pane* pane = front_.GetPane(id)) (void)pane->Dismiss(0, 1, 0);
    }
    // Dismissed panes are flushed while script_ is still recording and front_ is still the
    // program's manager. EndRecording's result is ignored, since a test that saved or discarded
    // has ended the recording already.
    front_.FlushClosedPanes();
    (void)script_.EndRecording(0);
    // ui_ is put back before the base class tears down, so the program no longer points at front_
    // when front_ is destroyed.
    SetAppUIManager(&ui_);
    ResourceControlTest::TearDown();
  }
  // The only set-up value the tests pass besides 0 is kCloseRecordControls. The result is null
  // when the pane is not open or is of another type, so callers assert on it first.
  CTN3ScriptSaver* Open(int32_t setup_value = 0) {
    (void)front_.OpenPane(kPaneId, setup_value, 0, nullptr, 0, nullptr);
    return dynamic_cast<CTN3ScriptSaver*>(front_.GetPane(kPaneId));
  }
  // A click on the text's row, the text typed into the prompt it opens, Enter.
  void Type(CTN3ScriptSaver* saver, int32_t row, const char16_t* text) {
    // An ASSERT in this helper leaves only the helper; the test itself goes on and fails at its
    // next check.
    CTN3Control* control = saver->FindControl(row);
    ASSERT_NE(control, nullptr) << row;
    (void)saver->OnButton(control, Point{});
    // The prompt is looked up straight after the click, so the click has to open it before
    // OnButton returns.
    auto* prompt = dynamic_cast<CStringPrompt*>(front_.GetPane(kStringPromptPaneId));
    ASSERT_NE(prompt, nullptr) << row;
    (void)prompt->GetEntry()->SetText(vCString(text), 1, 0);
    (void)prompt->EndWithResult(kPaneResultOK);
    // The answered prompt is flushed here, so that the next call finds the prompt its own click
    // opens.
    front_.FlushClosedPanes();
  }
  // A missing or non-text widget gives "(none)", which fails the comparison with a readable value.
  std::u16string Shown(CTN3ScriptSaver* saver, int32_t id) {
    auto* text = dynamic_cast<CTxWidget*>(saver->contentWidget->FindById(id));
    if (text == nullptr) return u"(none)";
    vCString value;
    text->GetText(value);
    return value.c_str();
  }
  CWidget* Widget(CTN3ScriptSaver* saver, int32_t id) { return saver->contentWidget->FindById(id); }
  // Cancel's question, answered with the button.
  void Answer(CTN3ScriptSaver* saver, int32_t button) {
    // Cancel reports success although the saver stays open; only the answer to the question
    // decides whether it closes.
    EXPECT_EQ(saver->EndWithResult(kPaneResultCancel), kResultSuccess);
    auto* question = dynamic_cast<CTN3YesNoDialog*>(front_.GetPane(kYesNoDialogPaneId));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->titleStringId, kQuestionId);
    ASSERT_TRUE(saver->IsShown()) << "the saver waits for the answer";
    (void)question->ChooseAnswer(button);
    front_.FlushClosedPanes();
  }
  // A drop of the file on the widget, as the drop manager offers it.
  int32_t Drop(CTN3ScriptSaver* saver, const std::filesystem::path& file, CWidget* on) {
    // The list holds a pointer to the local ref, and the event a pointer to the list, so all of it
    // is good only while HandleMessage runs. The event's address travels as two 32-bit halves.
    vCArray<vCFRef*> files;
    vCFRef ref(vCString(tintora_test::ProgramPath(file.string()).c_str()));
    (void)files.Add(&ref);
    CTN3DropManagerEvent event;
    event.files = &files;
    event.target = on;
    const int64_t address = ParamFromPointer(&event);
    (void)saver->HandleMessage(kMessageFilesDropped, nullptr, ParamLow(address), ParamHigh(address), 1);
    files.Free();
    // Written by the saver during the call: 1 when it took the drop as its own, 0 when it left it.
    return event.handled;
  }

  control_test::RecordingUIManager front_;
  // front_ holds a bare pointer to this from SetUp on. It is destroyed before front_, after
  // TearDown has closed the panes.
  CScriptManager script_;
  // The file the painter "chooses" for the script.
  script_test::ChosenScriptFile choice_;
  tintora_test::TempFolder folder_{"saver"};
  // The author line holds two forms parted by a bar; once "Ada" is typed the first is expected,
  // giving "by Ada".
  ui_test::AppStrings strings_{{{kNameHint, u"Name it"},
                                {kAuthorHint, u"Add the author"},
                                {kAuthorLine, u"by |by someone"},
                                {kCommentHintText, u"Add a comment"},
                                {kUntitled, u"Untitled"}}};
};

// Follows typed names all the way: into the saver's widgets, into the name suggested for the file,
// and into the saved text.
TEST_F(ScriptSaverTest, SaveGivesTheScriptItsNamesAndSavesItWhereThePainterChose) {
  CTN3ScriptSaver* saver = Open();
  ASSERT_NE(saver, nullptr);
  EXPECT_EQ(Shown(saver, kName), u"Name it");
  Type(saver, kName, u"Harbour at dusk");
  Type(saver, kAuthor, u"Ada");
  // The comment is clicked on its area but shown by another widget, kComment, which is the one
  // read below.
  Type(saver, kCommentArea, u"Boats, then the lights");
  EXPECT_EQ(Shown(saver, kName), u"Harbour at dusk");
  EXPECT_EQ(Shown(saver, kAuthor), u"by Ada");
  EXPECT_EQ(Shown(saver, kComment), u"Boats, then the lights");
  EXPECT_EQ(Widget(saver, kCommentHint)->IsVisible(), 0);

  // Set before OK, because the file is asked for inside EndWithResult.
  choice_.path = folder_.Path("Harbour.tsc");
  EXPECT_EQ(saver->EndWithResult(kPaneResultOK), kResultSuccess);
  front_.FlushClosedPanes();
  EXPECT_EQ(front_.GetPane(kPaneId), nullptr) << "the saver closes";
  ASSERT_EQ(choice_.asked.size(), 1u);
  // The script name just typed is what the file choice is offered, so the names must reach the
  // header before the question is put.
  EXPECT_EQ(choice_.asked[0], (std::pair<int32_t, std::u16string>{1, u"Harbour at dusk"}));
  EXPECT_EQ(script_.GetState(), kScriptIdle);
  const std::string text = ScriptText(folder_.root() / "Harbour.tsc");
  EXPECT_NE(text.find("Author Name: \"Ada\""), std::string::npos) << text;
  EXPECT_NE(text.find("Script Name: \"Harbour at dusk\""), std::string::npos) << text;
  EXPECT_NE(text.find("Comment: \"Boats, then the lights\""), std::string::npos) << text;
}

TEST_F(ScriptSaverTest, EmptyFieldsKeepTheScriptsOwnNames) {
  // Set before the saver opens, as names the script already has. The author is never touched
  // below, which covers a field left alone beside one typed and emptied.
  script_.header.scriptName = u"Walk";
  script_.header.author = u"Bo";
  CTN3ScriptSaver* saver = Open();
  ASSERT_NE(saver, nullptr);
  // A name typed, then emptied: the hint again, and the script's own name.
  Type(saver, kName, u"Run");
  Type(saver, kName, u"");
  EXPECT_EQ(Shown(saver, kName), u"Name it");
  // A comment typed, then emptied: the hint again, in an area 30 high.
  Type(saver, kCommentArea, u"one line\nand another\nand a third");
  // Three lines make the area grow past its empty height; without this check the return to that
  // height below would prove nothing.
  EXPECT_GT(Widget(saver, kCommentArea)->GetHeight(), kEmptyCommentHeight);
  Type(saver, kCommentArea, u"");
  EXPECT_EQ(Widget(saver, kCommentArea)->GetHeight(), kEmptyCommentHeight);
  EXPECT_NE(Widget(saver, kCommentHint)->IsVisible(), 0);
  EXPECT_EQ(Widget(saver, kComment)->IsVisible(), 0);

  choice_.path = folder_.Path("Walk.tsc");
  EXPECT_EQ(saver->EndWithResult(kPaneResultOK), kResultSuccess);
  ASSERT_EQ(choice_.asked.size(), 1u);
  // The emptied field falls back to "Walk", not to "Run", which was typed in between.
  EXPECT_EQ(choice_.asked[0].second, u"Walk");
  EXPECT_EQ(std::u16string(script_.header.author.c_str()), u"Bo");
  EXPECT_NE(ScriptText(folder_.root() / "Walk.tsc").find("Script Name: \"Walk\""), std::string::npos);
}

TEST_F(ScriptSaverTest, ACancelledChoiceOrAFailingSaveKeepsTheRecordingPaused) {
  // The choice cancelled: the saver goes, the recording waits.
  CTN3ScriptSaver* saver = Open();
  ASSERT_NE(saver, nullptr);
  // This answer stands for the painter closing the file choice without a file.
  choice_.answer = kResultHandled;
  EXPECT_EQ(saver->EndWithResult(kPaneResultOK), kResultSuccess);
  front_.FlushClosedPanes();
  EXPECT_EQ(front_.GetPane(kPaneId), nullptr);
  EXPECT_EQ(script_.GetState(), kScriptRecordingPaused);

  // A folder that is not there: the save fails, and the recording is
  // still there for another try.
  saver = Open();
  ASSERT_NE(saver, nullptr);
  choice_.answer = kResultSuccess;
  // The folder "missing" is never made, so the file cannot be created there.
  choice_.path = folder_.Path("missing/Lost.tsc");
  EXPECT_EQ(saver->EndWithResult(kPaneResultOK), kResultSuccess);
  front_.FlushClosedPanes();
  EXPECT_EQ(script_.GetState(), kScriptRecordingPaused);
  // The recorded path must outlive the failed save, since the third try below saves from it.
  ASSERT_NE(script_.GetRecordingPath(), nullptr);
  saver = Open();
  ASSERT_NE(saver, nullptr);
  choice_.path = folder_.Path("Found.tsc");
  EXPECT_EQ(saver->EndWithResult(kPaneResultOK), kResultSuccess);
  EXPECT_EQ(script_.GetState(), kScriptIdle);
  EXPECT_TRUE(std::filesystem::exists(folder_.root() / "Found.tsc"));
}

TEST_F(ScriptSaverTest, CancelAsksToGoOnRecordingOrThrowTheRecordingAway) {
  (void)front_.OpenPane(record_controls::kPaneId, 0, 0, nullptr, 0, nullptr);
  ASSERT_NE(front_.GetPane(record_controls::kPaneId), nullptr);

  // "Not now": nothing changes.
  CTN3ScriptSaver* saver = Open(kCloseRecordControls);
  ASSERT_NE(saver, nullptr);
  // This answer leaves the saver open, which is why the same pointer is used again for the next
  // answer.
  Answer(saver, CTN3YesNoDialog::kThirdButtonId);
  EXPECT_TRUE(saver->IsShown());
  EXPECT_EQ(script_.GetState(), kScriptRecordingPaused);

  // Go on: recording again, and the record controls stay although the
  // saver was to close them.
  Answer(saver, CTN3YesNoDialog::kFirstButtonId);
  EXPECT_EQ(front_.GetPane(kPaneId), nullptr);
  EXPECT_EQ(script_.GetState(), kScriptRecording);
  ASSERT_NE(front_.GetPane(record_controls::kPaneId), nullptr);
  EXPECT_TRUE(front_.GetPane(record_controls::kPaneId)->IsShown());

  // Throw away: nothing saved, and the record controls go with the saver.
  script_.SetPaused(1);
  saver = Open(kCloseRecordControls);
  ASSERT_NE(saver, nullptr);
  Answer(saver, CTN3YesNoDialog::kSecondButtonId);
  EXPECT_EQ(front_.GetPane(kPaneId), nullptr);
  EXPECT_EQ(script_.GetState(), kScriptIdle);
  // Covers the whole test: none of the three answers may ask for a file.
  EXPECT_TRUE(choice_.asked.empty());
  CTN5Pane* controls = front_.GetPane(record_controls::kPaneId);
  // Either outcome counts as closed: the pane gone from the manager, or still there but hidden.
  EXPECT_TRUE(controls == nullptr || !controls->IsShown());
}

TEST_F(ScriptSaverTest, APictureDroppedOnThePreviewBecomesTheScriptsPreview) {
  CImage picture(40, 20);
  ASSERT_NE(picture.HasPixels(), 0);
  // One flat colour, so that the middle pixel can be compared however the picture is scaled.
  CImNav(&picture).Fill(0xFF2050A0u);
  const vCFRef png(vCString(folder_.Path("boat.png").c_str()));
  ASSERT_EQ(SaveImageToFile(&png, &picture, vCString(u"PNG"), nullptr), kResultSuccess);
  folder_.Make("notes.txt", "not a picture");

  CTN3ScriptSaver* saver = Open();
  ASSERT_NE(saver, nullptr);
  auto* preview = dynamic_cast<CImWidget*>(Widget(saver, kPreview));
  ASSERT_NE(preview, nullptr);
  // Not a picture, or not on the preview: the preview stays empty.
  EXPECT_EQ(Drop(saver, folder_.root() / "notes.txt", preview), 1);
  // Both refused drops still answer 1: a drop anywhere on the saver is used up by it, even when it
  // changes nothing.
  EXPECT_EQ(Drop(saver, folder_.root() / "boat.png", Widget(saver, kNames)), 1);
  EXPECT_EQ(preview->GetUserData(0), 0);
  EXPECT_EQ(preview->GetOpacity(), 0u);
  // A drop outside the saver is not its own.
  CWidget elsewhere;
  EXPECT_EQ(Drop(saver, folder_.root() / "boat.png", &elsewhere), 0);

  EXPECT_EQ(Drop(saver, folder_.root() / "boat.png", preview), 1);
  EXPECT_EQ(preview->GetUserData(0), 1);
  EXPECT_EQ(preview->GetOpacity(), 255u);
  EXPECT_EQ(Widget(saver, kPreviewHint)->IsVisible(), 0);
  ASSERT_NE(preview->GetImage(), nullptr);
  EXPECT_EQ(CImNav(preview->GetImage()).GetRow(preview->GetHeight() / 2)[preview->GetWidth() / 2], 0xFF2050A0u);

  // Read before OK, because the preview belongs to the saver, which closes there. The script's
  // picture is expected at the widget's size, not at the 40 by 20 of the file.
  const int32_t width = preview->GetWidth();
  const int32_t height = preview->GetHeight();
  choice_.path = folder_.Path("Boats.tsc");
  EXPECT_EQ(saver->EndWithResult(kPaneResultOK), kResultSuccess);
  ASSERT_NE(script_.previewImage, nullptr);
  EXPECT_EQ(script_.previewImage->GetWidth(), width);
  EXPECT_EQ(script_.previewImage->GetHeight(), height);
  EXPECT_NE(ScriptText(folder_.root() / "Boats.tsc").find("Preview Image: {"), std::string::npos);
}

}  // namespace
