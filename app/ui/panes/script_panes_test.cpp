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

// Reads a text widget of the pane by its id. A pane without a root widget gives "(gone)"; an id
// that is not found, or a widget that is no CTxWidget, gives "(none)". So a failed comparison
// tells a closed pane from a missing widget, and neither can pass for an empty text.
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
  // The base goes first, since it prepares what ui_ works on. With the pane animation at 0 the
  // tests can ask IsShown directly after opening or dismissing a pane, without waiting.
  void SetUp() override {
    ResourceControlTest::SetUp();
    ui_.SetPaneAnimation(0);
  }
  void TearDown() override {
    // The two panes the tests open through ui_ and leave open are closed here; GetPane gives null
    // for one that is not open. The flush must come before the base's TearDown, while the UI
    // manager is still in use. Notes and editors are made by hand, and their tests destroy them.
    for (const int32_t id : {script_player::kPaneId, playback_controls::kPaneId}) {
      if (CTN5Pane* pane = ui_.GetPane(id)) (void)pane->Dismiss(0, 1, 0);
    }
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  // The player of a script with that header, as a load hands it over.
  CTN3ScriptPlayer* OpenPlayer(uint32_t flags, int32_t width, int32_t height) {
    // Made on the heap and not deleted here, as the player takes hold of it. It has to reach ui_
    // before OpenPane: nothing in that call names a script, so the player could not find it
    // otherwise.
    auto* script = new CScriptManager();
    script->header.featureFlags = flags;
    script->header.recordedWidth = width;
    script->header.recordedHeight = height;
    script->header.scriptName = u"Harbour";
    ui_.SetScriptForPlayer(script);
    (void)ui_.OpenPane(script_player::kPaneId, 0, 0, nullptr, 0, nullptr);
    return dynamic_cast<CTN3ScriptPlayer*>(ui_.GetPane(script_player::kPaneId));
  }
  // Texts for the ids the panes look up. The author label has two parts split by "|": the words
  // before a name and the words for no name. OpenPlayer sets no author, so the player shows "by "
  // followed by "by nobody", which is the "by by nobody" expected below.
  ui_test::AppStrings strings_{{{script_player::kAuthorLabel, u"by |by nobody"},
                                {script_player::kRecordedSizeText, u"Size:"},
                                {static_cast<uint32_t>(script_player::kSizeNoteText), u"Only here."},
                                {playback_controls::kDoneLabel, u"Close"},
                                {playback_controls::kStoppedText, u"Stopped"},
                                {bubble_editor::kStartText, u"Type here."}}};
};

TEST_F(ScriptPanesTest, AScriptOfItsRecordedSizeOnlyShowsTheSizeAndNoEntry) {
  // With these flags the player has no size entry, while the 0x1034 of the next test gives it one.
  // The sizes differ between the two tests as well, so neither can pass on a fixed default.
  CTN3ScriptPlayer* player = OpenPlayer(0xFFFFu, 800, 600);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->GetScript(), nullptr) << "the player holds the script";
  EXPECT_EQ(ShownText(player, script_player::kNameText), u"Harbour");
  EXPECT_EQ(ShownText(player, script_player::kAuthorText), u"by by nobody");
  // The note is put together from two strings and the header: "Only here.", then "Size:", then the
  // recorded 800 and 600.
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
  // The switch's change is reported by calling the handler directly: 0.0 is off, which frees the
  // entry, and 1.0 is on. kResultHandled says the player knew the control as its own.
  EXPECT_EQ(player->OnValueChanged(size, 0.0f, 1), kResultHandled);
  EXPECT_NE(entry->IsActive(), 0);
  // A size other than the recorded one has to be entered here. Without it the 640 by 480 below
  // would hold even if switching back did not reset the entry.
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
  // The progress is a fraction, not a percentage: 1.0 shows as "100%".
  controls->ShowProgress(1.0f, nullptr);
  EXPECT_EQ(ShownText(controls, playback_controls::kProgress), u"100%");
  (void)controls->HandleMessage(0xFF00117Au, nullptr, kScriptPlaybackEnded, 0, 1);
  EXPECT_FALSE(controls->IsShown()) << "the controls close themselves";
}

TEST_F(ScriptPanesTest, ANoteClosesByItsNumberOrAllAndAWaitingOneByItsKeys) {
  // Note number 3 is shown three times and told to close by number: 2 is another note's and leaves
  // it open, 3 is its own, and -1 stands for all notes.
  CTN3BubbleAnnotationData note(3, vCString(u"Look at the light here."));
  note.size = Vec2{200.0f, 40.0f};
  note.tailSide = kBubbleTailTop;
  note.tailPlace = 0.75f;
  for (const int64_t index : {int64_t{2}, int64_t{3}, int64_t{-1}}) {
    auto* bubble = new CTN3BubbleAnnotationPane(note);
    // The object has to outlive its own closing, since IsShown is read after the message or key
    // that dismisses it. With the flag at 0 the test owns the pane and ends it with destroy(1).
    bubble->deleteWhenClosed = 0;
    ASSERT_EQ(bubble->Create(&ui_, nullptr, 0, 0), kResultSuccess);
    ASSERT_EQ(bubble->Show(0, 1, 0, 0, &ui_), kResultSuccess);
    EXPECT_EQ(bubble->GetGeometry().variant, 3);
    // The note's width of 200 gives a bubble of 220, and the tail's length is added on both sides,
    // although the tail of this note is at the top.
    EXPECT_EQ(bubble->GetRootWidget()->GetWidth(), 220 + 2 * kBubbleTailLength);
    CWidget* handled = nullptr;
    // The result tells the two kinds of note apart: kResultSuccess leaves the key to others,
    // kResultHandled, as for the waiting note below, means it was used up.
    EXPECT_EQ(bubble->OnKeyDown(bubble, nullptr, &handled, 13), kResultSuccess) << "a plain note keeps its keys";
    (void)bubble->HandleMessage(bubble_pane::kDismissNotes, nullptr, ParamLow(index), ParamHigh(index), 1);
    // True for 2 alone. The note still open in that round is dismissed by hand before it is
    // destroyed.
    EXPECT_EQ(bubble->IsShown(), index == 2) << index;
    if (bubble->IsShown()) (void)bubble->Dismiss(0, 1, 0);
    bubble->destroy(1);
  }
  // The same data with wait set. A pane made from it closes on Enter (13), where the plain notes
  // above ignored it.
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
  // The fourth argument is the script state the editor is opened from: paused here, recording in
  // the layout test further down.
  ASSERT_EQ(editor->Show(0, 1, 1, kScriptRecordingPaused, &ui_), kResultSuccess);
  ASSERT_NE(editor->GetTextBox(), nullptr);
  EXPECT_EQ(std::u16string(editor->GetTextBox()->GetTextString().c_str()), u"Type here.");
  vCString selected;
  // The selection is compared with the whole text, so a caret merely placed in the box, or a part
  // selected, would fail.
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
  // A reference, not a copy: the checks after each drag read the layout as the drag left it.
  const NoteEditorLayout& layout = editor->GetLayout();
  // A waiting note: its own accept under the one line of text.
  CWidget* holder = content->FindById(bubble_editor::kWaitHolder);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->IsVisible(), 1);
  ASSERT_NE(editor->FindControl(bubble_editor::kWaitAccept), nullptr);
  EXPECT_EQ(layout.height, layout.textHeight + bubble_editor::kWaitingRoom);
  EXPECT_EQ(content->GetHeight(), layout.height);

  // A drag to 1000 stops at kWidest. The layout, the content widget and the text box are checked
  // one by one, because each has to follow the new width; the text box stays 120 narrower than the
  // bubble.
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
  // Taken before the drag, since the group's position changes with it. A smaller y afterwards
  // means the group moved up.
  const int32_t bottomY = group->GetPosition().y;
  // The point lies 10 above the bottom edge and 100 in from the right, near enough to the border
  // to be accepted. A point halfway down and well inside is refused with false.
  EXPECT_TRUE(editor->DragTailTo(Point{bubble_editor::kWidest - 100, layout.height - 10}));
  EXPECT_EQ(layout.tailSide, kBubbleTailBottom);
  EXPECT_EQ(tail->GetPosition(), layout.tail);
  EXPECT_LT(group->GetPosition().y, bottomY);
  EXPECT_FALSE(editor->DragTailTo(Point{300, layout.height / 2})) << "inside the bubble";

  CWidget* handled = nullptr;
  EXPECT_EQ(editor->OnKeyDown(editor, nullptr, &handled, 27), kResultHandled);
  editor->destroy(1);
}


// The script's variables as the language answers for them: a name, a
// kind and the value as its row's text.
class InputAnswers final : public CScriptInputServices {
 public:
  // The pane sees these as plain void pointers and hands them back to the services, which cast
  // them to Item. A test must therefore keep its items alive until the pane has ended.
  struct Item {
    std::u16string name;
    int32_t kind;
    std::u16string text;
  };
  vCString GetItemName(void* item) override { return vCString(static_cast<Item*>(item)->name.c_str()); }
  int32_t GetItemKind(void* item) override { return static_cast<Item*>(item)->kind; }
  vCString GetItemText(void* item) override { return vCString(static_cast<Item*>(item)->text.c_str()); }
  // Writes into the test's own Item, so a test reads the outcome of an OK straight from the text
  // of its local variable.
  ResultCode SetItemText(void* item, const vCString& text) override {
    static_cast<Item*>(item)->text = text.c_str();
    return kResultSuccess;
  }
};

// The widget at the end of the focus chain below the root.
CWidget* FocusedIn(CWidget* root) {
  // Follows the focused children down. A widget that names itself as its focused child ends the
  // walk, which would otherwise never stop. With no child focused the root itself comes back, so a
  // result equal to the root means that no field has the keys.
  CWidget* widget = root;
  while (widget != nullptr) {
    CWidget* next = widget->GetFocusedChild();
    if (next == nullptr || next == widget) return widget;
    widget = next;
  }
  return nullptr;
}

// Works for both entry fields and plain text. A null widget fails both casts and gives "(none)",
// so a wrong row index or widget kind shows up as a failed comparison.
std::u16string WidgetText(CWidget* widget) {
  vCString value;
  if (auto* field = dynamic_cast<CTxEdWidget*>(widget)) {
    field->GetText(value);
  } else if (auto* text = dynamic_cast<CTxWidget*>(widget)) {
    text->GetText(value);
  } else {
    return u"(none)";
  }
  return value.c_str();
}

// Adds to the panes' fixture a front script that is playing and services that answer for the
// script's variables. Ask puts the script into its wait and opens the pane; the tests then work
// the fields, end the pane and look at the items and the script's state.
class ScriptInputPaneTest : public ScriptPanesTest {
 protected:
  void SetUp() override {
    ScriptPanesTest::SetUp();
    SetScriptInputServices(&answers_);
    // The state has to be set before Ask begins the wait, because an OK returns the script to the
    // state it had before the wait.
    script_.SetState(kScriptPlaying);
    ui_.front_script = &script_;
  }
  void TearDown() override {
    // The pane goes first: closing it may still look for a waiting front script and for the
    // services. Both are withdrawn after the flush, and the base is taken down last.
    if (CTN5Pane* pane = ui_.GetPane(kScriptInputPaneId)) (void)pane->Dismiss(0, 1, 0);
    ui_.FlushClosedPanes();
    ui_.front_script = nullptr;
    SetScriptInputServices(nullptr);
    ScriptPanesTest::TearDown();
  }
  // The pane an InputBox of the text opens over the items, the script
  // waiting for it.
  CTN3ScriptInputPane* Ask(const char16_t* text, std::initializer_list<InputAnswers::Item*> items) {
    // EXPECT rather than ASSERT throughout, as a gtest ASSERT cannot be used in a function that
    // returns a value. Callers check the returned pane for null themselves.
    vCArray<void*> list;
    for (InputAnswers::Item* item : items) EXPECT_EQ(list.Add(item), kResultSuccess);
    // The wait begins before the pane is shown, so the pane finds a script that is waiting for it
    // from the start.
    script_.BeginWaitForPane();
    EXPECT_EQ(ui_.ShowScriptInputPane(vCString(text), list), kResultSuccess);
    auto* pane = dynamic_cast<CTN3ScriptInputPane*>(ui_.GetPane(kScriptInputPaneId));
    EXPECT_TRUE(pane != nullptr && pane->IsShown());
    return pane;
  }
  // The index counts entry rows alone, not lines of the text: plain lines and toggles have no
  // field. It is not checked against the count, so tests assert the count first or use a row they
  // know to exist.
  static CTxEdWidget* Field(CTN3ScriptInputPane* pane, int32_t i) {
    return dynamic_cast<CTxEdWidget*>(pane->GetTextFields().data[i]);
  }
  static std::u16string FieldText(CTN3ScriptInputPane* pane, int32_t i) { return WidgetText(Field(pane, i)); }
  // Calls the key handler directly instead of sending a key through the UI. The keys used are 9
  // for Tab and 13 for Enter.
  static int32_t Key(CTN3ScriptInputPane* pane, CWidget* widget, int32_t key) {
    CWidget* out = nullptr;
    return CTN3ScriptInputPane::OnInputFieldKey(pane, widget, &out, key);
  }

  InputAnswers answers_;
  CScriptManager script_;
};

TEST_F(ScriptInputPaneTest, TheTextIsParsedIntoLabelsAndTheNamesOfKnownVariables) {
  InputAnswers::Item w{u"w", 2, u"800"};
  InputAnswers::Item h{u"h", 2, u"600"};
  InputAnswers::Item s{u"s", 1, u"1"};
  vCArray<void*> items;
  for (InputAnswers::Item* item : {&w, &h, &s}) ASSERT_EQ(items.Add(item), kResultSuccess);
  struct Case {
    const char16_t* text;
    ResultCode code;
    // label=name per entry, "|" between entries.
    const char16_t* entries;
  };
  // A text with a "\n" is split there, and a "\r" inside a line stays: "a\rb\nc" gives two
  // entries. Without any "\n" the "\r" splits. Blanks around a label go. The first marker of a
  // line counts, and its name ends at a blank or a sign such as "=": "$$h=5;" names h. A marker
  // without a name leaves its label as plain text, or nothing if that is empty too. Names keep the
  // case they were typed in, as "W" does.
  const Case cases[] = {
      {u"Width $$w\nHeight $$h", kResultSuccess, u"Width=w|Height=h"},
      {u"Pick a size\rScale $$s (percent)", kResultSuccess, u"Pick a size=|Scale=s"},
      {u"Size\t$$W", kResultSuccess, u"Size=W"},
      {u"Both $$w and $$h", kResultSuccess, u"Both=w"},
      {u"Gone $$nobody\nKept", kResultSuccess, u"Kept="},
      {u"$$h=5;", kResultSuccess, u"=h"},
      {u"Empty $$\n$$\n\n  \n", kResultSuccess, u"Empty="},
      {u"  Windows\r\nlines \r\n", kResultSuccess, u"Windows=|lines="},
      {u"a\rb\nc", kResultSuccess, u"a\rb=|c="},
      {u" \t\r\n ", kResultBadParameter, u""},
      {u"", kResultBadParameter, u""},
  };
  // One pane serves every case, so each parse has to replace the entries of the one before. It is
  // never created or shown, as parsing needs no widgets.
  CTN3ScriptInputPane pane;
  for (const Case& c : cases) {
    CTN3ScriptInputPaneData record(vCString(c.text), items);
    EXPECT_EQ(pane.ParseInputSpec(&record), c.code) << "case " << (&c - cases);
    std::u16string entries;
    // Labels and names are parallel arrays. The counts must agree before the loop uses one index
    // for both.
    ASSERT_EQ(pane.GetLabels().count, pane.GetVariableNames().count);
    for (int32_t i = 0; i < pane.GetLabels().count; ++i) {
      if (i > 0) entries += u"|";
      entries += std::u16string(pane.GetLabels().data[i].c_str()) + u"=" + pane.GetVariableNames().data[i].c_str();
    }
    EXPECT_EQ(entries, c.entries) << "case " << (&c - cases);
  }
  EXPECT_EQ(pane.ParseInputSpec(nullptr), kResultBadParameter);
  CTN3ScriptInputPaneData record(vCString(u"x"), items);
  // The record is passed in because this pane was never set up; without the argument the search
  // would go to its own copy.
  EXPECT_EQ(pane.FindVariable(vCString(u"H"), &record), &h) << "names match regardless of case";
  EXPECT_EQ(pane.FindVariable(vCString(u"hh"), &record), nullptr);
}

TEST_F(ScriptInputPaneTest, OkWritesEveryRowBackAndTheScriptGoesOn) {
  // The second value is the kind and decides the row: 1 a real, 2 a whole number and 3 a string
  // get an entry field, 4 a flag gets a toggle, and 6 gets no row although the variable is known.
  InputAnswers::Item w{u"w", 2, u"800"};
  InputAnswers::Item h{u"h", 2, u"600"};
  InputAnswers::Item half{u"half", 1, u"0.5"};
  InputAnswers::Item title{u"title", 3, u"Sea"};
  InputAnswers::Item glaze{u"glaze", 4, u"1"};
  InputAnswers::Item list{u"list", 6, u""};
  CTN3ScriptInputPane* pane = Ask(u"The canvas\nWidth $$w\nHeight $$h\nHalf $$half\nTitle $$title\nGlaze $$glaze\nList $$list",
                                  {&w, &h, &half, &title, &glaze, &list});
  ASSERT_NE(pane, nullptr);
  // A text line, four entry rows and a toggle row; the list has none.
  CWidget* content = pane->GetContentWidget();
  // Seven lines make six children, as the list's line is dropped. The plain line is child 0, so
  // the rows of variables start at child 1.
  ASSERT_EQ(content->GetChildCount(), 6);
  EXPECT_EQ(WidgetText(content->GetChild(0)), u"The canvas");
  ASSERT_EQ(pane->GetTextFields().count, 4);
  ASSERT_EQ(pane->GetValueControls().count, 5);
  EXPECT_EQ(FieldText(pane, 0), u"800");
  EXPECT_EQ(FieldText(pane, 1), u"600");
  EXPECT_EQ(FieldText(pane, 2), u"0.5");
  EXPECT_EQ(FieldText(pane, 3), u"Sea");
  // Every row uses the same ids, so a search from the root finds the label of the first row that
  // has one.
  EXPECT_EQ(ShownText(pane, kScriptInputLabelId), u"Width");
  // The rows stack downwards; a string's field is wider.
  for (int32_t i = 1; i < content->GetChildCount(); ++i)
    EXPECT_GT(content->GetChild(i)->GetPosition().y, content->GetChild(i - 1)->GetPosition().y) << i;
  // Child 4 is the title's row, the string; child 1 is the width's, a whole number.
  EXPECT_EQ(content->GetChild(4)->FindById(kScriptInputFieldId)->GetWidth(), 120);
  EXPECT_LT(content->GetChild(1)->FindById(kScriptInputFieldId)->GetWidth(), 120);
  EXPECT_GE(content->GetHeight(), content->GetChild(5)->GetPosition().y + content->GetChild(5)->GetHeight());
  // The value controls hold entries and toggles in row order: four entries take 0 to 3, the flag
  // is 4.
  auto* toggle = dynamic_cast<CTN4ToggleControl*>(pane->GetValueControls().data[4]);
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->GetState(), 1);
  EXPECT_EQ(FocusedIn(pane->GetRootWidget()), Field(pane, 0)) << "the first field takes the keys";

  (void)Field(pane, 0)->SetText(vCString(u"1024"), 1, 0);
  (void)Field(pane, 3)->SetText(vCString(u"Harbour"), 1, 0);
  (void)toggle->SetState(0, 0);
  // Changing the fields does not release the script; it waits until the pane ends.
  EXPECT_EQ(script_.GetState(), kScriptWaitingForPane);
  (void)pane->EndWithResult(kPaneResultOK);
  // The flush deletes the pane, so from here on its pointer must not be used. The checks read the
  // items and the script instead.
  ui_.FlushClosedPanes();
  EXPECT_EQ(ui_.GetPane(kScriptInputPaneId), nullptr) << "the closed pane is deleted";
  EXPECT_EQ(w.text, u"1024");
  EXPECT_EQ(h.text, u"600");
  EXPECT_EQ(half.text, u"0.5");
  EXPECT_EQ(title.text, u"Harbour");
  EXPECT_EQ(glaze.text, u"0");
  EXPECT_EQ(script_.GetState(), kScriptPlaying) << "back in the state it had before the statement";
}

TEST_F(ScriptInputPaneTest, AnyOtherEndLeavesTheVariablesAndStopsTheScript) {
  InputAnswers::Item w{u"w", 2, u"800"};
  for (const int64_t result : {int64_t{kPaneResultCancel}, int64_t{0}}) {
    CTN3ScriptInputPane* pane = Ask(u"Width $$w", {&w});
    ASSERT_NE(pane, nullptr);
    (void)Field(pane, 0)->SetText(vCString(u"5"), 1, 0);
    (void)pane->EndWithResult(result);
    ui_.FlushClosedPanes();
    EXPECT_EQ(w.text, u"800") << result;
    // Both states are ruled out: the script must neither go on nor be left waiting for a pane that
    // has gone.
    EXPECT_NE(script_.GetState(), kScriptPlaying) << result;
    EXPECT_NE(script_.GetState(), kScriptWaitingForPane) << result;
    // Puts the script back for the next round, and after the last round for the case below.
    script_.SetState(kScriptPlaying);
  }
  // A script stopped while the pane is open has freed its variables:
  // nothing is written through them.
  CTN3ScriptInputPane* pane = Ask(u"Width $$w", {&w});
  ASSERT_NE(pane, nullptr);
  (void)Field(pane, 0)->SetText(vCString(u"5"), 1, 0);
  (void)script_.Stop();
  (void)pane->EndWithResult(kPaneResultOK);
  ui_.FlushClosedPanes();
  // This end was an OK, unlike those in the loop, so it is the stopped script that keeps the 800
  // in place.
  EXPECT_EQ(w.text, u"800");
}

TEST_F(ScriptInputPaneTest, TabGoesRoundTheFieldsAndEnterOnlyEndsTheEdit) {
  // The flag stands between the first and second entry on purpose. The fields are then a, c and d
  // at 0, 1 and 2, and Tab has to pass over the toggle's row.
  InputAnswers::Item a{u"a", 2, u"1"};
  InputAnswers::Item b{u"b", 4, u"0"};
  InputAnswers::Item c{u"c", 3, u"x"};
  InputAnswers::Item d{u"d", 1, u"2"};
  CTN3ScriptInputPane* pane = Ask(u"A $$a\nB $$b\nC $$c\nD $$d", {&a, &b, &c, &d});
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->GetTextFields().count, 3) << "the toggle takes no Tab";
  EXPECT_EQ(FieldText(pane, 2), u"2");
  CWidget* root = pane->GetRootWidget();
  EXPECT_EQ(Key(pane, Field(pane, 2), 9), 0);
  EXPECT_EQ(FocusedIn(root), Field(pane, 0)) << "Tab in the last goes to the first";
  // The handler reads Shift from the application, not from the key. It is released right after the
  // call so that the following keys count as plain ones.
  app_.shift = true;
  EXPECT_EQ(Key(pane, Field(pane, 0), 9), 0);
  app_.shift = false;
  EXPECT_EQ(FocusedIn(root), Field(pane, 2)) << "Shift+Tab in the first goes to the last";
  EXPECT_EQ(Key(pane, Field(pane, 2), 13), 0);
  EXPECT_EQ(FocusedIn(root), root) << "Enter ends the edit";
  EXPECT_TRUE(pane->IsShown()) << "and only that";
  EXPECT_EQ(script_.GetState(), kScriptWaitingForPane);
  (void)pane->EndWithResult(kPaneResultOK);
  ui_.FlushClosedPanes();

  // The first pane was deleted by the flush, so the variable takes a new one. With one field the
  // next and the first are the same.
  pane = Ask(u"A $$a", {&a});
  ASSERT_NE(pane, nullptr);
  Field(pane, 0)->SetFocus(1);
  EXPECT_EQ(Key(pane, Field(pane, 0), 9), 0);
  EXPECT_EQ(FocusedIn(pane->GetRootWidget()), Field(pane, 0)) << "a single field keeps the focus";
}

TEST_F(ScriptInputPaneTest, ALongLabelShrinksBySixSizesAtMostAndSitsLower) {
  InputAnswers::Item w{u"w", 2, u"1"};
  InputAnswers::Item h{u"h", 2, u"1"};
  // Two hundred wide letters are far more than a row can hold, so the shrinking runs to its limit.
  const std::u16string longest(200, u'M');
  const std::u16string text = u"Width $$w\n" + longest + u" $$h";
  CTN3ScriptInputPane* pane = Ask(text.c_str(), {&w, &h});
  ASSERT_NE(pane, nullptr);
  CWidget* content = pane->GetContentWidget();
  auto* fits = dynamic_cast<CTxWidget*>(content->GetChild(0)->FindById(kScriptInputLabelId));
  auto* shrunk = dynamic_cast<CTxWidget*>(content->GetChild(1)->FindById(kScriptInputLabelId));
  ASSERT_NE(fits, nullptr);
  ASSERT_NE(shrunk, nullptr);
  EXPECT_FLOAT_EQ(fits->GetPointSize(), 13.0f);
  EXPECT_EQ(fits->GetPosition().y, 11);
  EXPECT_FLOAT_EQ(shrunk->GetPointSize(), 9.0f) << "13 lowered while at least 10, six times at most";
  EXPECT_EQ(shrunk->GetPosition().y, 14);
  // The label begins 15 beyond the width of its own row's field, so it stands to the right of it
  // and moves with the field's width.
  EXPECT_EQ(shrunk->GetPosition().x, content->GetChild(1)->FindById(kScriptInputFieldId)->GetWidth() + 15);
}

}  // namespace

namespace {

// Checks the look as a plain function of the state, with no pane. Idle, stopped and ended share
// one look, and so do the playing and waiting states, apart from the wait for a sample. That one
// and the bare 10 give -1 for all four buttons' values.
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
  // Lets a test choose the front script by setting a pointer; it is null until the fixture's SetUp
  // fills it.
  CScriptManager* GetFrontScriptManager() override { return script; }
  CScriptManager* script = nullptr;
};

class RecordControlsTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // The application's UI manager is replaced by front_, so that the panes find the script of
    // this test through it.
    SetAppUIManager(&front_);
    front_.SetPaneAnimation(0);
    front_.script = &script_;
  }
  void TearDown() override {
    for (const int32_t id : {record_controls::kPaneId, script_recorder::kPaneId}) {
      if (CTN5Pane* pane = front_.GetPane(id)) (void)pane->Dismiss(0, 1, 0);
    }
    front_.FlushClosedPanes();
    // The base's own manager goes back before its TearDown runs, and after front_ has closed its
    // panes. front_ is destroyed with the fixture, so the application must not be left pointing to
    // it.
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

  // The script and the controls are told separately: SetState changes the script, and the message,
  // sent by hand, makes the controls take up the new look.
  script_.SetState(kScriptRecording);
  (void)controls->HandleMessage(0xFF00117Au, nullptr, kScriptRecording, 0, 1);
  EXPECT_NE(save->IsActive(), 0);
  EXPECT_NE(note->IsActive(), 0);
  EXPECT_EQ(remove->IsActive(), 0) << "no spotlight shown";
  EXPECT_EQ(ShownText(controls, record_controls::kStatusText), u"Recording");

  // One button does both: a click while recording pauses, the next one resumes. The script's state
  // is read directly after the click, before any message reaches the controls.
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
  // The result is kResultSuccess even when the click has no effect, so the unchanged state is what
  // proves it.
  EXPECT_EQ(controls->OnButton(record, Point{}), kResultSuccess);
  EXPECT_EQ(script_.GetState(), kScriptPlaying);
  script_.SetState(kScriptIdle);
}

TEST_F(RecordControlsTest, TheRecorderChoosesTheSizesTheScriptPlaysAt) {
  (void)front_.OpenPane(script_recorder::kPaneId, 0, 0, nullptr, 0, nullptr);
  auto* recorder = dynamic_cast<CTN3ScriptRecorder*>(front_.GetPane(script_recorder::kPaneId));
  ASSERT_NE(recorder, nullptr);
  // The recorder starts with any size allowed; switching the toggle on narrows the flags to the
  // recorded size.
  EXPECT_EQ(recorder->ChosenFeatureFlags(), script_recorder::kAnySizeFlags);
  auto* only = dynamic_cast<CTN4ToggleControl*>(recorder->FindControl(script_recorder::kOnlyThisSize));
  ASSERT_NE(only, nullptr);
  (void)only->SetState(1, 0);
  EXPECT_EQ(recorder->ChosenFeatureFlags(), script_recorder::kThisSizeFlags);
  // strings_ gives no text for this id, so the check looks for the line break and the absence of
  // "@", not for the wording.
  std::u16string text = ShownText(recorder, script_recorder::kText);
  EXPECT_NE(text.find(u'\n'), std::u16string::npos) << "the @ is a line break";
  EXPECT_EQ(text.find(u'@'), std::u16string::npos);
}

}  // namespace
