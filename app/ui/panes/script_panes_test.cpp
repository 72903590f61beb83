// The script player, the playback controls and a note's bubble built on the
// program's own layouts.
#include <gtest/gtest.h>

#include <string>

#include "app/document/script_manager.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/controls/xy_measure.h"
#include "app/ui/panes/bubble_annotation_editor.h"
#include "app/ui/panes/bubble_annotation_pane.h"
#include "app/ui/panes/playback_controls.h"
#include "app/ui/panes/script_input_pane.h"
#include "app/ui/panes/script_player.h"
#include "app/ui/panes/script_record_controls.h"
#include "app/ui/panes/script_recorder.h"
#include "app/ui/script_input_services.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/multi_line_edit.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/widget.h"

namespace {

std::u16string ShownText(CTN5Pane* pane, int32_t id) {
  if (pane->GetRootWidget() == nullptr) return u"(gone)";
  auto* text = dynamic_cast<CTxWidget*>(pane->GetRootWidget()->FindById(id));
  if (text == nullptr) return u"(none)";
  vCString value;
  text->GetText(value);
  return value.c_str();
}

class ScriptPanesTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ui_.SetPaneAnimation(0);
  }
  void TearDown() override {
    for (const int32_t id : {script_player::kPaneId, playback_controls::kPaneId}) {
      if (CTN5Pane* pane = ui_.GetPane(id)) (void)pane->Dismiss(0, 1, 0);
    }
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  // The player of a script with that header, as a load hands it over.
  CTN3ScriptPlayer* OpenPlayer(uint32_t flags, int32_t width, int32_t height) {
    auto* script = new CScriptManager();
    script->header.featureFlags = flags;
    script->header.recordedWidth = width;
    script->header.recordedHeight = height;
    script->header.scriptName = u"Harbour";
    ui_.SetScriptForPlayer(script);
    (void)ui_.OpenPane(script_player::kPaneId, 0, 0, nullptr, 0, nullptr);
    return dynamic_cast<CTN3ScriptPlayer*>(ui_.GetPane(script_player::kPaneId));
  }
  ui_test::AppStrings strings_{{{script_player::kAuthorLabel, u"by |by nobody"},
                                {script_player::kRecordedSizeText, u"Size:"},
                                {static_cast<uint32_t>(script_player::kSizeNoteText), u"Only here."},
                                {playback_controls::kDoneLabel, u"Close"},
                                {playback_controls::kStoppedText, u"Stopped"},
                                {bubble_editor::kStartText, u"Type here."}}};
};

TEST_F(ScriptPanesTest, AScriptOfItsRecordedSizeOnlyShowsTheSizeAndNoEntry) {
  CTN3ScriptPlayer* player = OpenPlayer(0xFFFFu, 800, 600);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->GetScript(), nullptr) << "the player holds the script";
  EXPECT_EQ(ShownText(player, script_player::kNameText), u"Harbour");
  EXPECT_EQ(ShownText(player, script_player::kAuthorText), u"by by nobody");
  EXPECT_EQ(ShownText(player, script_player::kSizeNoteText), u"Only here. Size: 800, 600.");
  EXPECT_EQ(player->FindControl(script_player::kSizeEntry), nullptr);
  CTN3Control* size = player->FindControl(script_player::kRecordedSizeToggle);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->IsActive(), 0) << "the recorded size cannot be switched off";
}

TEST_F(ScriptPanesTest, TheSizeEntryIsFreedByTheSwitchAndGoesBackToTheRecordedSize) {
  CTN3ScriptPlayer* player = OpenPlayer(0x1034u, 640, 480);
  ASSERT_NE(player, nullptr);
  auto* entry = dynamic_cast<CTN4XYMeasure*>(player->FindControl(script_player::kSizeEntry));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->IsActive(), 0) << "dimmed while the recorded size is played";
  EXPECT_EQ(entry->GetPixelSize(), (Point{640, 480}));
  CTN3Control* size = player->FindControl(script_player::kRecordedSizeToggle);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(player->OnValueChanged(size, 0.0f, 1), kResultHandled);
  EXPECT_NE(entry->IsActive(), 0);
  entry->SetValues(1, 0, 1000, 700);
  EXPECT_EQ(player->OnValueChanged(size, 1.0f, 1), kResultHandled);
  EXPECT_EQ(entry->IsActive(), 0);
  EXPECT_EQ(entry->GetPixelSize(), (Point{640, 480}));
  auto* name = player->GetRootWidget()->FindById(script_player::kSizeNoteGroup);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->IsVisible(), 0);
}

TEST_F(ScriptPanesTest, TheEndOfThePlaybackShowsAllReadAndClosesTheControls) {
  (void)ui_.OpenPane(playback_controls::kPaneId, 0, 0, nullptr, 0, nullptr);
  auto* controls = dynamic_cast<CTN3PlaybackControls*>(ui_.GetPane(playback_controls::kPaneId));
  ASSERT_NE(controls, nullptr);
  ASSERT_TRUE(controls->IsShown());
  EXPECT_EQ(ShownText(controls, playback_controls::kProgress), u"0%");
  EXPECT_EQ(ShownText(controls, playback_controls::kStatusText), u"Stopped");
  controls->ShowProgress(1.0f, nullptr);
  EXPECT_EQ(ShownText(controls, playback_controls::kProgress), u"100%");
  (void)controls->HandleMessage(0xFF00117Au, nullptr, kScriptPlaybackEnded, 0, 1);
  EXPECT_FALSE(controls->IsShown()) << "the controls close themselves";
}

TEST_F(ScriptPanesTest, ANoteClosesByItsNumberOrAllAndAWaitingOneByItsKeys) {
  CTN3BubbleAnnotationData note(3, vCString(u"Look at the light here."));
  note.size = Vec2{200.0f, 40.0f};
  note.tailSide = kBubbleTailTop;
  note.tailPlace = 0.75f;
  for (const int64_t index : {int64_t{2}, int64_t{3}, int64_t{-1}}) {
    auto* bubble = new CTN3BubbleAnnotationPane(note);
    bubble->deleteWhenClosed = 0;
    ASSERT_EQ(bubble->Create(&ui_, nullptr, 0, 0), kResultSuccess);
    ASSERT_EQ(bubble->Show(0, 1, 0, 0, &ui_), kResultSuccess);
    EXPECT_EQ(bubble->GetGeometry().variant, 3);
    EXPECT_EQ(bubble->GetRootWidget()->GetWidth(), 220 + 2 * kBubbleTailLength);
    CWidget* handled = nullptr;
    EXPECT_EQ(bubble->OnKeyDown(bubble, nullptr, &handled, 13), kResultSuccess) << "a plain note keeps its keys";
    (void)bubble->HandleMessage(bubble_pane::kDismissNotes, nullptr, ParamLow(index), ParamHigh(index), 1);
    EXPECT_EQ(bubble->IsShown(), index == 2) << index;
    if (bubble->IsShown()) (void)bubble->Dismiss(0, 1, 0);
    bubble->destroy(1);
  }
  note.wait = 1;
  auto* waiting = new CTN3BubbleAnnotationPane(note);
  waiting->deleteWhenClosed = 0;
  ASSERT_EQ(waiting->Create(&ui_, nullptr, 0, 0), kResultSuccess);
  ASSERT_EQ(waiting->Show(0, 1, 0, 0, &ui_), kResultSuccess);
  CWidget* handled = nullptr;
  EXPECT_EQ(waiting->OnKeyDown(waiting, nullptr, &handled, 13), kResultHandled);
  EXPECT_FALSE(waiting->IsShown()) << "Enter closes a note the playback waits on";
  waiting->destroy(1);
}

TEST_F(ScriptPanesTest, TheNoteEditorStartsWithItsTextSelectedAndEscapeDropsIt) {
  auto* editor = new CTN3BubbleAnnotationEditor();
  editor->deleteWhenClosed = 0;
  ASSERT_EQ(editor->Create(&ui_, nullptr, 0, 0), kResultSuccess);
  ASSERT_EQ(editor->Show(0, 1, 1, kScriptRecordingPaused, &ui_), kResultSuccess);
  ASSERT_NE(editor->GetTextBox(), nullptr);
  EXPECT_EQ(std::u16string(editor->GetTextBox()->GetTextString().c_str()), u"Type here.");
  vCString selected;
  editor->GetTextBox()->GetSelectedText(&selected, 0);
  EXPECT_EQ(std::u16string(selected.c_str()), u"Type here.") << "typing replaces it";
  CWidget* handled = nullptr;
  EXPECT_EQ(editor->OnKeyDown(editor, nullptr, &handled, 27), kResultHandled);
  EXPECT_FALSE(editor->IsShown());
  editor->destroy(1);
}

}  // namespace

namespace {

TEST_F(ScriptPanesTest, TheNoteEditorsHandlesWidenItAndTakeTheTailRoundItsBorder) {
  auto* editor = new CTN3BubbleAnnotationEditor();
  editor->deleteWhenClosed = 0;
  ASSERT_EQ(editor->Create(&ui_, nullptr, 0, 0), kResultSuccess);
  ASSERT_EQ(editor->Show(0, 1, 1, kScriptRecording, &ui_), kResultSuccess);
  CWidget* content = editor->GetContentWidget();
  ASSERT_NE(content, nullptr);
  const NoteEditorLayout& layout = editor->GetLayout();
  // A waiting note: its own accept under the one line of text.
  CWidget* holder = content->FindById(bubble_editor::kWaitHolder);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->IsVisible(), 1);
  ASSERT_NE(editor->FindControl(bubble_editor::kWaitAccept), nullptr);
  EXPECT_EQ(layout.height, layout.textHeight + bubble_editor::kWaitingRoom);
  EXPECT_EQ(content->GetHeight(), layout.height);

  editor->DragWidthTo(1000);
  EXPECT_EQ(layout.width, bubble_editor::kWidest);
  EXPECT_EQ(content->GetWidth(), bubble_editor::kWidest);
  EXPECT_EQ(editor->GetTextBox()->GetWidth(), bubble_editor::kWidest - 120);
  CWidget* right = content->FindById(bubble_editor::kRightWidthHandle);
  ASSERT_NE(right, nullptr);
  EXPECT_GT(right->GetPosition().x, bubble_editor::kWidest - 60) << "the handle went with the edge";

  // The tail taken along the bottom to the button group's corner sends the
  // group to the top.
  CWidget* group = content->FindById(bubble_editor::kButtonGroup);
  CWidget* tail = content->FindById(bubble_editor::kTailHandle);
  ASSERT_NE(group, nullptr);
  ASSERT_NE(tail, nullptr);
  const int32_t bottomY = group->GetPosition().y;
  EXPECT_TRUE(editor->DragTailTo(Point{bubble_editor::kWidest - 100, layout.height - 10}));
  EXPECT_EQ(layout.tailSide, kBubbleTailBottom);
  EXPECT_EQ(tail->GetPosition(), layout.tail);
  EXPECT_LT(group->GetPosition().y, bottomY);
  EXPECT_FALSE(editor->DragTailTo(Point{300, layout.height / 2})) << "inside the bubble";

  CWidget* handled = nullptr;
  EXPECT_EQ(editor->OnKeyDown(editor, nullptr, &handled, 27), kResultHandled);
  editor->destroy(1);
}


// The script's variables as the language answers for them: a number or a
// text each, a number refusing what is no number.
class InputAnswers final : public CScriptInputServices {
 public:
  struct Item {
    std::u16string name;
    std::u16string text;
    bool number = false;
  };
  vCString GetItemName(void* item) override { return vCString(static_cast<Item*>(item)->name.c_str()); }
  vCString GetItemText(void* item) override { return vCString(static_cast<Item*>(item)->text.c_str()); }
  ResultCode SetItemText(void* item, const vCString& text) override {
    auto* it = static_cast<Item*>(item);
    const std::u16string typed(text.c_str());
    if (it->number && typed.find_first_not_of(u"0123456789.") != std::u16string::npos) return kResultBadParameter;
    it->text = typed;
    return kResultSuccess;
  }
};

TEST_F(ScriptPanesTest, TheInputPaneAsksForEachVariableTheScriptNamedAndTheScriptGoesOn) {
  InputAnswers answers;
  SetScriptInputServices(&answers);
  InputAnswers::Item count{u"count", u"2", true};
  InputAnswers::Item title{u"title", u"Sea", false};
  vCArray<void*> items;
  ASSERT_EQ(items.Add(&count), kResultSuccess);
  ASSERT_EQ(items.Add(&title), kResultSuccess);
  CScriptManager script;
  script.SetState(kScriptPlaying);
  script.BeginWaitForPane();
  ui_.front_script = &script;
  ASSERT_EQ(ui_.ShowScriptInputPane(vCString(u"How many waves? $$count, $$title"), items), kResultSuccess);
  auto* pane = dynamic_cast<CTN3ScriptInputPane*>(ui_.GetPane(kScriptInputPaneId));
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->IsShown());
  EXPECT_EQ(ShownText(pane, kScriptInputLabelId), u"How many waves? count, title");
  EXPECT_EQ(ShownText(pane, 140307), u"count");
  vCString offered;
  pane->GetField()->GetText(offered);
  EXPECT_EQ(std::u16string(offered.c_str()), u"2");
  // A text the variable cannot take keeps the pane on it.
  const auto type = [&pane](const char16_t* text) { (void)pane->GetField()->GetEntry()->SetText(vCString(text), 1, 0); };
  type(u"many");
  (void)pane->EndWithResult(kPaneResultOK);
  EXPECT_TRUE(pane->IsShown());
  EXPECT_EQ(pane->GetShownIndex(), 0);
  EXPECT_EQ(count.text, u"2");
  type(u"5");
  (void)pane->EndWithResult(kPaneResultOK);
  EXPECT_EQ(count.text, u"5");
  ASSERT_TRUE(pane->IsShown());
  EXPECT_EQ(ShownText(pane, 140307), u"title");
  EXPECT_EQ(script.GetState(), kScriptWaitingForPane);
  type(u"Harbour");
  (void)pane->EndWithResult(kPaneResultOK);
  ui_.FlushClosedPanes();
  EXPECT_EQ(title.text, u"Harbour");
  EXPECT_EQ(script.GetState(), kScriptPlaying) << "the script goes on";

  // Escape leaves the values as they are; the script goes on too.
  script.BeginWaitForPane();
  ASSERT_EQ(ui_.ShowScriptInputPane(vCString(u"Again?"), items), kResultSuccess);
  pane = dynamic_cast<CTN3ScriptInputPane*>(ui_.GetPane(kScriptInputPaneId));
  ASSERT_NE(pane, nullptr);
  type(u"9");
  (void)pane->EndWithResult(kPaneResultCancel);
  ui_.FlushClosedPanes();
  EXPECT_EQ(count.text, u"5");
  EXPECT_EQ(script.GetState(), kScriptPlaying);
  ui_.front_script = nullptr;
  SetScriptInputServices(nullptr);
}

}  // namespace

namespace {

TEST(RecordControlsLookTest, EachStateHasItsTextPictureAndButtons) {
  using namespace record_controls;
  struct Case {
    int32_t state;
    RecordControlsLook look;
  };
  const Case cases[] = {
      {kScriptIdle, {kIdleText, kRecordPicture, 1, 0, 0, 0}},
      {kScriptStopped, {kIdleText, kRecordPicture, 1, 0, 0, 0}},
      {kScriptPlaybackEnded, {kIdleText, kRecordPicture, 1, 0, 0, 0}},
      {kScriptRecording, {kRecordingText, kRecordingPicture, 1, 1, 1, 0}},
      {kScriptRecordingPaused, {kPausedText, kPausedPicture, 1, 1, -1, 1}},
      {kScriptPlaying, {kPlayingText, kRecordPicture, 0, 0, 0, 0}},
      {kScriptPlayingPaused, {kPlayingText, kRecordPicture, 0, 0, 0, 0}},
      {kScriptWaitingForPane, {kPlayingText, kRecordPicture, 0, 0, 0, 0}},
      {kScriptWaitingForClick, {kPlayingText, kRecordPicture, 0, 0, 0, 0}},
      {kScriptWaitingForSample, {kIdleText, kRecordPicture, -1, -1, -1, -1}},
      {10, {kIdleText, kRecordPicture, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    const RecordControlsLook look = RecordControlsLookOf(c.state);
    EXPECT_EQ(look.text, c.look.text) << c.state;
    EXPECT_EQ(look.picture, c.look.picture) << c.state;
    EXPECT_EQ(look.record, c.look.record) << c.state;
    EXPECT_EQ(look.save, c.look.save) << c.state;
    EXPECT_EQ(look.annotate, c.look.annotate) << c.state;
    EXPECT_EQ(look.pulse, c.look.pulse) << c.state;
  }
  EXPECT_EQ(std::u16string(RecorderText(vCString(u"one@two")).c_str()), u"one\ntwo");
}

// The front script of the record controls' tests.
class RecordingFrontUI : public control_test::RecordingUIManager {
 public:
  CScriptManager* GetFrontScriptManager() override { return script; }
  CScriptManager* script = nullptr;
};

class RecordControlsTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    SetAppUIManager(&front_);
    front_.SetPaneAnimation(0);
    front_.script = &script_;
  }
  void TearDown() override {
    for (const int32_t id : {record_controls::kPaneId, script_recorder::kPaneId}) {
      if (CTN5Pane* pane = front_.GetPane(id)) (void)pane->Dismiss(0, 1, 0);
    }
    front_.FlushClosedPanes();
    SetAppUIManager(&ui_);
    ResourceControlTest::TearDown();
  }
  CTN3ScriptRecordControls* Open() {
    (void)front_.OpenPane(record_controls::kPaneId, 0, 0, nullptr, 0, nullptr);
    return dynamic_cast<CTN3ScriptRecordControls*>(front_.GetPane(record_controls::kPaneId));
  }
  RecordingFrontUI front_;
  CScriptManager script_;
  ui_test::AppStrings strings_{{{record_controls::kIdleText, u"Not recording"},
                                {record_controls::kRecordingText, u"Recording"},
                                {record_controls::kPausedText, u"Recording paused"},
                                {record_controls::kPlayingText, u"Playing"}}};
};

TEST_F(RecordControlsTest, TheButtonsFollowTheStateAndTheRecordButtonPausesAndResumes) {
  CTN3ScriptRecordControls* controls = Open();
  ASSERT_NE(controls, nullptr);
  ASSERT_TRUE(controls->IsShown());
  CTN3Control* record = controls->FindControl(record_controls::kRecord);
  CTN3Control* save = controls->FindControl(record_controls::kSave);
  CTN3Control* note = controls->FindControl(record_controls::kNote);
  CTN3Control* remove = controls->FindControl(record_controls::kRemoveSpotlight);
  ASSERT_NE(record, nullptr);
  ASSERT_NE(save, nullptr);
  ASSERT_NE(note, nullptr);
  ASSERT_NE(remove, nullptr);
  EXPECT_NE(record->IsActive(), 0);
  EXPECT_EQ(save->IsActive(), 0) << "nothing to save while idle";
  EXPECT_EQ(ShownText(controls, record_controls::kStatusText), u"Not recording");

  script_.SetState(kScriptRecording);
  (void)controls->HandleMessage(0xFF00117Au, nullptr, kScriptRecording, 0, 1);
  EXPECT_NE(save->IsActive(), 0);
  EXPECT_NE(note->IsActive(), 0);
  EXPECT_EQ(remove->IsActive(), 0) << "no spotlight shown";
  EXPECT_EQ(ShownText(controls, record_controls::kStatusText), u"Recording");

  EXPECT_EQ(controls->OnButton(record, Point{}), kResultSuccess);
  EXPECT_EQ(script_.GetState(), kScriptRecordingPaused);
  (void)controls->HandleMessage(0xFF00117Au, nullptr, kScriptRecordingPaused, 0, 1);
  EXPECT_EQ(ShownText(controls, record_controls::kStatusText), u"Recording paused");
  EXPECT_EQ(controls->OnButton(record, Point{}), kResultSuccess);
  EXPECT_EQ(script_.GetState(), kScriptRecording);

  // Playing: the record button is dimmed and a click does nothing.
  script_.SetState(kScriptPlaying);
  (void)controls->HandleMessage(0xFF00117Au, nullptr, kScriptPlaying, 0, 1);
  EXPECT_EQ(record->IsActive(), 0);
  EXPECT_EQ(controls->OnButton(record, Point{}), kResultSuccess);
  EXPECT_EQ(script_.GetState(), kScriptPlaying);
  script_.SetState(kScriptIdle);
}

TEST_F(RecordControlsTest, TheRecorderChoosesTheSizesTheScriptPlaysAt) {
  (void)front_.OpenPane(script_recorder::kPaneId, 0, 0, nullptr, 0, nullptr);
  auto* recorder = dynamic_cast<CTN3ScriptRecorder*>(front_.GetPane(script_recorder::kPaneId));
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(recorder->ChosenFeatureFlags(), script_recorder::kAnySizeFlags);
  auto* only = dynamic_cast<CTN4ToggleControl*>(recorder->FindControl(script_recorder::kOnlyThisSize));
  ASSERT_NE(only, nullptr);
  (void)only->SetState(1, 0);
  EXPECT_EQ(recorder->ChosenFeatureFlags(), script_recorder::kThisSizeFlags);
  std::u16string text = ShownText(recorder, script_recorder::kText);
  EXPECT_NE(text.find(u'\n'), std::u16string::npos) << "the @ is a line break";
  EXPECT_EQ(text.find(u'@'), std::u16string::npos);
}

}  // namespace
