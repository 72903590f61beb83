/*
 * Drives the save prompt from the tool command that opens it to the outcome message the UI
 * manager's delegate receives. A test puts paintings in a front-first list, opens the prompt with
 * a request kind, answers by key or button, then checks the lists of what was saved, closed and
 * brought to the front. The prompt reaches that list through backbone messages, which the fixture
 * answers and records. Rounds within one test share the fixture's state, so a round has to close
 * its prompt and empty the lists it checks before the next one begins.
 */
#include "app/ui/panes/save_prompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/ui/command_test_support.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/palette_window.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

constexpr CommandId kShowSavePrompt = 0xB2DFA1C5u;
constexpr uint32_t kOutcomeSaved = ui_msg::kSavePromptSaved;
constexpr uint32_t kOutcomeNotSaved = ui_msg::kSavePromptNotSaved;
constexpr uint32_t kOutcomeCancelled = ui_msg::kSavePromptCancelled;

// A null widget, or one that is no CTxWidget, gives the empty text, so a missing caption fails the
// comparison instead of crashing the test.
std::u16string CaptionText(CWidget* widget) {
  vCString text;
  if (auto* caption = dynamic_cast<CTxWidget*>(widget)) caption->GetText(text);
  return text.c_str();
}

// The prompt built from the program's own layouts and strings, over a
// document list kept by the backbone's stand-in as the document manager
// keeps it, front first: a painting brought to the front moves to the head
// of the list, and closing the front one (even the last one, so that the
// test sees it go) leaves the next one in front. A painting with a file is
// saved without a dialog; the save succeeds (and unmarks it) unless told to
// fail.
class SavePromptTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // The headless dialogs are static state that outlives a test, so they are reset here and again
    // in TearDown.
    plat::HeadlessDialogs::Reset();
    root_folder_ = tintora_test::MakeTempFolder("save-prompt");
    ASSERT_FALSE(root_folder_.empty());
    // HOME moves into the temporary folder and the XDG variables lose their values before the file
    // location manager is initialised below, so that the user's own folders stay out of the test.
    environment_.Set("HOME", (root_folder_ / "home").string().c_str());
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR"}) {
      environment_.Set(name, nullptr);
    }
    // The folder that the paths made by AddPainting point into.
    std::filesystem::create_directories(root_folder_ / "home/Documents");
    // The prompt's texts come from this table: 210 is appended to a painting's name, so "sea" is
    // shown as "sea.ptg". The third button reads "Not now", which a test can find only if the
    // label was really looked up.
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {210, u".ptg"},
        {0xB2D06011u, u"Tintora Painting"},
        {0xB2D0617Du, u"Save changes to this painting before closing?"},
        {1010, u"Save"},
        {1011, u"Don't Save"},
        {0xB2D05E0Eu, u"Not now"},
        {0xB2D05EF3u, u"The painting could not be saved."}});
    ui_.SetShortcutManager(new CTN3ShortcutManager());
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.GetFileLocationManager()->Initialise();
    ui_.SetDelegate(&delegate_);
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) { return Answer(message, param, set); };
  }
  // The order matters. A test that stopped early may have left the prompt open, so it is dismissed
  // and flushed while the paintings it asks the backbone for still exist. The delegate is detached
  // because it is a member of this class and is destroyed before the inherited ui_.
  void TearDown() override {
    if (CTN5Pane* prompt = ui_.GetPane(kSavePromptPaneId)) (void)prompt->Dismiss(0, 1, 0);
    ui_.FlushClosedPanes();
    ui_.SetDelegate(nullptr);
    // Closing moves a painting from documents_ to closed_, so no pointer stands in both lists and
    // each painting is destroyed once.
    for (CDocument* document : documents_) document->destroy(1);
    for (CDocument* document : closed_) document->destroy(1);
    strings_.reset();
    plat::HeadlessDialogs::Reset();
    ResourceControlTest::TearDown();
    if (!root_folder_.empty()) std::filesystem::remove_all(root_folder_);
  }

  // Adds at the back, so the first painting added is the front one. With a file, "sea" gets the
  // path home/Documents/sea.ptg below the temporary folder; only the path is set, no file is
  // written. The fixture owns the painting.
  CDocument* AddPainting(const char16_t* name, bool changed, bool with_file = true) {
    auto* document = new CDocument();
    document->projectInfo.name = name;
    document->projectInfo.modified = changed ? 1 : 0;
    if (with_file) {
      const std::string file = std::string("home/Documents/") + vCString(name).ToNarrow() + ".ptg";
      document->projectInfo.file.SetPathText(vCString(tintora_test::PathBelow(root_folder_, file).c_str()));
    }
    documents_.push_back(document);
    return document;
  }
  CDocument* Front() const { return documents_.empty() ? nullptr : documents_.front(); }
  static int64_t Serial(const CDocument* document) { return static_cast<int64_t>(document->serial); }

  // Plays the document manager. A query passes the address of a variable in param and is answered
  // for set 0; closing and saving act for set 1 only.
  ResultCode Answer(uint32_t message, int64_t param, int32_t set) {
    // Converted for every message but followed only where param holds an address. For
    // kMessageActivateBySerial param is the serial itself, and this pointer must not be read.
    void* record = PointerFromParam<void>(ParamLow(param), ParamHigh(param));
    switch (message) {
      case kMessageFrontDocument:
        if (set == 0) *static_cast<CDocument**>(record) = Front();
        return kResultSuccess;
      case kMessageDocumentCount:
        if (set == 0) *static_cast<int32_t*>(record) = static_cast<int32_t>(documents_.size());
        return kResultSuccess;
      case kMessageDocumentAtIndex: {
        auto* request = static_cast<DocumentRequest*>(record);
        const auto index = static_cast<size_t>(request->key);
        // An index past the end gives null, which the prompt's Setup skips like an unchanged
        // painting.
        request->document = index < documents_.size() ? documents_[index] : nullptr;
        return kResultSuccess;
      }
      case kMessageActivateBySerial:
        for (auto at = documents_.begin(); at != documents_.end(); ++at) {
          if (Serial(*at) == param) {
            // Noted before the rotation, because afterwards the iterator may stand on another
            // painting.
            fronted_.push_back((*at)->projectInfo.name.c_str());
            // Moves one painting to the head and keeps the order of the others: A, B, C with C
            // activated becomes C, A, B.
            std::rotate(documents_.begin(), at, at + 1);
            return kResultSuccess;
          }
        }
        return kResultBadParameter;
      case kMessageCloseFrontDocument:
        if (set == 1 && Front() != nullptr) {
          // Kept rather than destroyed, since the tests still read the names and changed marks of
          // closed paintings.
          closed_.push_back(Front());
          documents_.erase(documents_.begin());
        }
        return kResultSuccess;
      case ui_msg::kFrontProjectInfo:
        if (set == 0) *static_cast<CProjectInfo**>(record) = Front() != nullptr ? &Front()->projectInfo : nullptr;
        return kResultSuccess;
      case ui_msg::kSavePainting:
        if (set != 1) return kResultSuccess;
        // Written down before the result is decided, so saved_ holds failed attempts too.
        saved_.push_back(static_cast<CProjectInfo*>(record)->name.c_str());
        // The prompt looks at this mark again after a save and does not close a painting that
        // still carries it, so only a successful save may clear it.
        if (save_answer_ == kResultSuccess) Front()->projectInfo.modified = 0;
        return save_answer_;
      default:
        return kResultSuccess;
    }
  }

  // As the program asks for it when it is to quit or close.
  CTN5SavePrompt* Open(int32_t kind) {
    (void)ui_.RunToolCommand(kShowSavePrompt, kind, kind < 0 ? -1 : 0, &sender_);
    // Null when there was nothing to ask about: Setup has then released the prompt, and the UI
    // manager has no pane under its id.
    return dynamic_cast<CTN5SavePrompt*>(ui_.GetPane(kSavePromptPaneId));
  }
  // A key as the prompt's window hands it to its tree: whether a widget took
  // it. The window shows any answer but 0 as a failure.
  static bool Press(CTN5SavePrompt* prompt, int32_t key) {
    CWidget* out = nullptr;
    EXPECT_EQ(prompt->GetWindow()->GetBackdrop()->DispatchKeyDown(&out, key), 0);
    // OnKeyDown names its widget before it looks at the key, so a key without a meaning, such as a
    // space, counts as taken too.
    return out != nullptr;
  }
  static ResultCode Click(CTN5SavePrompt* prompt, int32_t button) {
    return prompt->HandleMessage(pane_msg::kControlClicked, prompt->FindControl(button), 0, 0, 1);
  }
  bool IsOpen() { return ui_.GetPane(kSavePromptPaneId) != nullptr; }
  // What the UI manager was told of the prompt's outcome: message and kind.
  std::vector<std::pair<uint32_t, int64_t>> Outcomes() const {
    std::vector<std::pair<uint32_t, int64_t>> out;
    for (const ui_test::SentMessage& m : delegate_.got) {
      // Whatever else the delegate has kept is passed over. The kept messages pile up over several
      // prompts until a test clears them.
      if (m.message == kOutcomeSaved || m.message == kOutcomeNotSaved || m.message == kOutcomeCancelled)
        out.emplace_back(m.message, m.param);
    }
    return out;
  }
  // Oldest first. The names are read from the paintings themselves, so call this before the closed
  // ones are destroyed.
  std::vector<std::u16string> ClosedNames() const {
    std::vector<std::u16string> out;
    for (const CDocument* document : closed_) out.push_back(document->projectInfo.name.c_str());
    return out;
  }

  ui_test::FakeBackbone backbone_;
  ui_test::KeepingDelegate delegate_;
  vCCmdTarget sender_;
  std::filesystem::path root_folder_;
  tintora_test::ScopedEnvironment environment_;
  std::unique_ptr<ui_test::AppStrings> strings_;
  // Owned by the fixture, front first; every answer about the front painting comes from the head
  // of this list.
  std::vector<CDocument*> documents_;
  std::vector<CDocument*> closed_;
  // Names in the order of activation, so an empty list proves that the prompt did not have to
  // change the front painting.
  std::vector<std::u16string> fronted_;
  std::vector<std::u16string> saved_;
  // What a save request gets back; any value but kResultSuccess leaves the painting marked as
  // changed.
  ResultCode save_answer_ = kResultSuccess;
};

// Kind 7 stands for any value but 0 and asks about the front painting only.
TEST_F(SavePromptTest, ItShowsTheQuestionOverThePaintingsNameWithSaveDontSaveAndCancelFromTheRight) {
  AddPainting(u"sea", true);
  CTN5SavePrompt* prompt = Open(7);
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(prompt->IsShown());
  EXPECT_NE(prompt->modal, 0);
  CWidget* content = prompt->GetContentWidget();
  CWidget* question = content->FindById(CTN5SavePrompt::kMessageTextId);
  CWidget* name = content->FindById(CTN5SavePrompt::kNameTextId);
  ASSERT_NE(question, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(CaptionText(question), u"Save changes to this painting before closing?");
  EXPECT_EQ(CaptionText(name), u"sea.ptg");
  // Build sizes the content from the question's measured height. A question at y 20 that is 30
  // high gives a content height of 20 + 30 + 49 = 99.
  EXPECT_EQ(content->GetHeight(), question->GetFrame().bottom + 49);
  EXPECT_GE(name->GetFrame().top, question->GetFrame().bottom) << "the name stays clear of the question";
  EXPECT_LE(name->GetFrame().bottom, content->GetHeight());
  EXPECT_EQ(prompt->textWidgets.count, 3) << "the title's, the question's and the name's";

  ASSERT_NE(prompt->buttonBar, nullptr);
  EXPECT_EQ(prompt->buttonBar->GetFrame().top, content->GetFrame().bottom) << "the buttons under the content";
  // Walks leftwards from the bar's right edge: each button must end left of where the previous one
  // began, which makes Save the rightmost.
  int32_t right = prompt->buttonBar->GetWidth();
  for (const auto& [id, label] : {std::pair<int32_t, std::u16string>{CTN5SavePrompt::kSaveButtonId, u"Save"},
                                  {CTN5SavePrompt::kDontSaveButtonId, u"Don't Save"},
                                  {CTN5SavePrompt::kCancelButtonId, u"Not now"}}) {
    CTN3Control* button = prompt->FindControl(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(CaptionText(button->GetWidget()->FindById(kLabelChildId)), label);
    EXPECT_LT(button->GetWidget()->GetFrame().right, right) << id;
    right = button->GetWidget()->GetFrame().left;
  }
  EXPECT_EQ(prompt->controls.count, 4) << "the title's drag handle, no OK or cancel of the frame's own";
}

TEST_F(SavePromptTest, ItAsksAboutTheFrontPaintingOrEveryChangedOneInTheDocumentListsOrder) {
  struct Case {
    int32_t kind;
    std::vector<bool> changed;  // the paintings, front first
    std::vector<int32_t> asked;
    bool brought;  // the first one asked about is brought to the front
  };
  // In the last case the front painting is unchanged, so Setup lists paintings 1 and 2, and
  // ShowCurrentDocument takes the first of them and activates it. In the others the front painting
  // is itself changed and nothing is activated.
  for (const Case& c : {Case{3, {true, false, true}, {0}, false}, Case{-1, {true, true, false}, {0}, false},
                        Case{0, {true, false, true}, {0, 2}, false}, Case{0, {false, true, true}, {1, 2}, true}}) {
    SCOPED_TRACE(c.kind * 10 + static_cast<int32_t>(c.asked.size()));
    for (CDocument* document : documents_) document->destroy(1);
    // Emptied as soon as the paintings are destroyed, or TearDown would destroy them a second
    // time.
    documents_.clear();
    fronted_.clear();
    // Keeps the order of creation, which the indices in asked refer to; documents_ itself is
    // reordered when the prompt brings a painting to the front.
    std::vector<const CDocument*> paintings;
    for (bool changed : c.changed) paintings.push_back(AddPainting(u"painting", changed));
    CTN5SavePrompt* prompt = Open(c.kind);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->requestKind, c.kind);
    std::vector<int64_t> expected;
    for (int32_t index : c.asked) expected.push_back(Serial(paintings[static_cast<size_t>(index)]));
    EXPECT_EQ(std::vector<int64_t>(prompt->pendingDocuments.data,
                                   prompt->pendingDocuments.data + prompt->pendingDocuments.count),
              expected);
    EXPECT_EQ(prompt->currentDocumentId, expected.front());
    EXPECT_EQ(Serial(Front()), expected.front()) << "the user sees the painting asked about";
    EXPECT_EQ(fronted_.size(), c.brought ? 1u : 0u);
    (void)prompt->Dismiss(0, 1, 0);
    ui_.FlushClosedPanes();
  }
  // The rounds dismissed their prompts with 0, which is none of the results OnClosed turns into a
  // message.
  EXPECT_TRUE(Outcomes().empty());
  EXPECT_TRUE(closed_.empty());

  // Asked about an unchanged front painting there is nothing to lose: the
  // prompt does not show and lets the request go on as after "Don't Save".
  for (CDocument* document : documents_) document->destroy(1);
  documents_.clear();
  // The changed painting stands behind an unchanged one, and kind 4 looks only at the front, so
  // the prompt's list stays empty.
  AddPainting(u"plain", false);
  AddPainting(u"sea", true);
  EXPECT_EQ(Open(4), nullptr);
  EXPECT_EQ(Outcomes(), (std::vector<std::pair<uint32_t, int64_t>>{{kOutcomeNotSaved, 4}}));
  EXPECT_TRUE(closed_.empty());
  EXPECT_TRUE(saved_.empty());
  EXPECT_EQ(documents_[1]->projectInfo.modified, 1);
}

TEST_F(SavePromptTest, AfterTheFrontPaintingTheNextChangedOneIsBroughtToTheFrontUntilNoneIsLeft) {
  AddPainting(u"sky", true);
  AddPainting(u"plain", false);
  CDocument* sea = AddPainting(u"sea", true);
  CTN5SavePrompt* prompt = Open(0);
  ASSERT_NE(prompt, nullptr);
  CWidget* name = prompt->GetContentWidget()->FindById(CTN5SavePrompt::kNameTextId);
  EXPECT_EQ(CaptionText(name), u"sky.ptg") << "the painting in front first";
  // Closing sky leaves plain, sea. The front one is unchanged, so the prompt activates sea, the
  // first serial left in its list, and the order becomes sea, plain.
  EXPECT_TRUE(Press(prompt, 'n'));
  EXPECT_EQ(ClosedNames(), (std::vector<std::u16string>{u"sky"}));
  EXPECT_EQ(closed_.back()->projectInfo.modified, 0) << "unmarked, so that closing it asks nothing";
  // The unchanged painting now in front is not asked about.
  EXPECT_EQ(fronted_, (std::vector<std::u16string>{u"sea"}));
  ASSERT_TRUE(IsOpen());
  EXPECT_EQ(prompt->currentDocumentId, Serial(sea));
  EXPECT_EQ(CaptionText(name), u"sea.ptg");
  EXPECT_TRUE(Outcomes().empty());
  EXPECT_TRUE(Press(prompt, 'N'));
  EXPECT_EQ(ClosedNames(), (std::vector<std::u16string>{u"sky", u"sea"}));
  EXPECT_FALSE(IsOpen());
  // One message for the whole run, sent after the last answer; the first "no" reported nothing.
  EXPECT_EQ(Outcomes(), (std::vector<std::pair<uint32_t, int64_t>>{{kOutcomeNotSaved, 0}}));
  EXPECT_TRUE(saved_.empty());
}

TEST_F(SavePromptTest, KeysAndButtonsSaveCloseOrCancelAndTheOutcomeCarriesTheRequestKind) {
  constexpr int32_t kKey = 0;
  constexpr int32_t kButton = 1;
  struct Case {
    int32_t by;
    int32_t input;
    // Negative kinds check that the sign survives the trip through two 32-bit halves.
    int32_t kind;
    uint32_t outcome;  // 0: none, the prompt stays
    bool saved;
    bool closed;
  };
  const Case cases[] = {
      {kKey, 13, 0, kOutcomeSaved, true, true},
      {kKey, 'Y', 6, kOutcomeSaved, true, true},
      {kKey, 'y', -2, kOutcomeSaved, true, true},
      {kKey, 'N', 6, kOutcomeNotSaved, false, true},
      {kKey, 'n', -2, kOutcomeNotSaved, false, true},
      {kKey, 27, -2, kOutcomeCancelled, false, false},
      {kKey, ' ', 6, 0, false, false},
      {kKey, 'x', 6, 0, false, false},
      {kButton, CTN5SavePrompt::kSaveButtonId, 9, kOutcomeSaved, true, true},
      {kButton, CTN5SavePrompt::kDontSaveButtonId, 9, kOutcomeNotSaved, false, true},
      {kButton, CTN5SavePrompt::kCancelButtonId, 9, kOutcomeCancelled, false, false},
  };
  // The animation of panes stays on: the prompt goes at once all the same.
  ui_.SetPaneAnimation(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.by) + ":" + std::to_string(c.input));
    // The records of the previous case would otherwise be counted in this one.
    delegate_.got.clear();
    saved_.clear();
    for (CDocument* document : closed_) document->destroy(1);
    closed_.clear();
    for (CDocument* document : documents_) document->destroy(1);
    documents_.clear();
    // A single changed painting is asked about under any kind, so one answer is enough to end the
    // prompt.
    AddPainting(u"sea", true);
    CTN5SavePrompt* prompt = Open(c.kind);
    ASSERT_NE(prompt, nullptr);
    if (c.by == kKey) {
      EXPECT_TRUE(Press(prompt, c.input)) << "no key gets past the prompt to the painting";
    } else {
      // OnButton answers 3, but the message that carries the click must still come back as 0.
      EXPECT_EQ(Click(prompt, c.input), kResultSuccess);
    }
    EXPECT_EQ(saved_.size(), c.saved ? 1u : 0u);
    EXPECT_EQ(closed_.size(), c.closed ? 1u : 0u);
    EXPECT_EQ(IsOpen(), c.outcome == 0);
    std::vector<std::pair<uint32_t, int64_t>> expected;
    if (c.outcome != 0) expected.emplace_back(c.outcome, c.kind);
    EXPECT_EQ(Outcomes(), expected);
    if (c.outcome == 0) {
      // A key without a meaning leaves prompt and painting alone, so this case has to dismiss the
      // prompt itself before the next one opens.
      EXPECT_TRUE(prompt->IsShown());
      EXPECT_EQ(Front()->projectInfo.modified, 1);
      (void)prompt->Dismiss(0, 1, 0);
    }
    ui_.FlushClosedPanes();
  }
}

TEST_F(SavePromptTest, ACancelledOrFailedSaveLeavesThePromptThePaintingAndTheListAsTheyWere) {
  for (const bool cancelled : {true, false}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "failed");
    for (CDocument* document : documents_) document->destroy(1);
    documents_.clear();
    // Clears the file dialogs recorded in the previous round, so that the count below belongs to
    // this round alone.
    plat::HeadlessDialogs::Reset();
    // Never saved, it asks for a file, and the user cancels; with a file,
    // the writing fails.
    CDocument* painting = AddPainting(u"sea", true, !cancelled);
    AddPainting(u"sky", true);
    if (cancelled) plat::HeadlessDialogs::QueueFileDialogAnswer(plat::FileDialogAnswer{});
    // In the cancelled round a save would succeed, so a painting that is still marked shows that
    // the dialog stopped it before any writing.
    save_answer_ = cancelled ? kResultSuccess : kResultFileReadWriteError;
    CTN5SavePrompt* prompt = Open(0);
    ASSERT_NE(prompt, nullptr);
    // A copy, because the prompt's own array is what the answer might change.
    const std::vector<int64_t> before(prompt->pendingDocuments.data,
                                      prompt->pendingDocuments.data + prompt->pendingDocuments.count);

    EXPECT_TRUE(Press(prompt, 13));
    EXPECT_EQ(plat::HeadlessDialogs::FileDialogs().size(), cancelled ? 1u : 0u);
    EXPECT_EQ(ui_test::BoxTexts().size(), cancelled ? 0u : 1u) << "a failed save tells the user";
    ASSERT_TRUE(IsOpen());
    EXPECT_TRUE(prompt->IsShown());
    EXPECT_EQ(Front(), painting);
    EXPECT_EQ(painting->projectInfo.modified, 1);
    EXPECT_TRUE(closed_.empty());
    EXPECT_EQ(prompt->currentDocumentId, Serial(painting));
    EXPECT_EQ(std::vector<int64_t>(prompt->pendingDocuments.data,
                                   prompt->pendingDocuments.data + prompt->pendingDocuments.count),
              before);
    EXPECT_TRUE(Outcomes().empty());
    // The front painting stayed the changed one throughout, so there was no reason to activate
    // another.
    EXPECT_TRUE(fronted_.empty());

    // The user may answer again.
    EXPECT_TRUE(Press(prompt, 'n'));
    EXPECT_EQ(ClosedNames(), (std::vector<std::u16string>{u"sea"}));
    (void)prompt->Dismiss(0, 1, 0);
    ui_.FlushClosedPanes();
    for (CDocument* document : closed_) document->destroy(1);
    // The next round compares the closed names from the start, and TearDown must not meet these
    // paintings again.
    closed_.clear();
  }
}

TEST_F(SavePromptTest, CancellingAfterASaveLeavesThePaintingsNotYetAnsweredOpen) {
  AddPainting(u"sea", true);
  CDocument* sky = AddPainting(u"sky", true);
  CTN5SavePrompt* prompt = Open(0);
  ASSERT_NE(prompt, nullptr);
  // Saving unmarks and closes sea. Sky is then in front and changed, so the prompt goes on to it
  // without activating anything.
  EXPECT_TRUE(Press(prompt, 'y'));
  EXPECT_EQ(saved_, (std::vector<std::u16string>{u"sea"}));
  EXPECT_EQ(ClosedNames(), (std::vector<std::u16string>{u"sea"}));
  ASSERT_TRUE(IsOpen());
  EXPECT_EQ(prompt->currentDocumentId, Serial(sky));
  EXPECT_TRUE(Press(prompt, 27));
  EXPECT_FALSE(IsOpen());
  // The save of sea is not reported separately: the one outcome is the cancel, whatever was
  // answered before it.
  EXPECT_EQ(Outcomes(), (std::vector<std::pair<uint32_t, int64_t>>{{kOutcomeCancelled, 0}}));
  EXPECT_EQ(ClosedNames(), (std::vector<std::u16string>{u"sea"}));
  EXPECT_EQ(sky->projectInfo.modified, 1);
}

}  // namespace
