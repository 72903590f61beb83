/*
 * Opens the yes/no dialog by its command and checks what it shows, who gets the answer and when it
 * goes away. A test fills a set-up record, Open passes its address to the UI manager, and Click or
 * Press gives the input; a YesNoListener then records the answer and the custom text of the dialog
 * that sent it. An answered dialog leaves the open panes at once but is deleted later, so
 * FlushClosedPanes ends each case of the loops. The UI manager's own questions are checked by what
 * it sends the fake backbone.
 */
#include "app/ui/panes/yes_no_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/command_test_support.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/ui_setup_records.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/palette_window.h"
#include "platform/dialogs.h"

namespace {

constexpr CommandId kShowYesNo = 0xB2DFA1CAu;
// Written out instead of taken from kAnswerMessage, so a changed message id in the class shows up
// here as answers that never arrive.
constexpr uint32_t kYesNoAnswerMessage = 0xFF00113Du;
constexpr int32_t kYesNoFirst = CTN3YesNoDialog::kFirstButtonId;
constexpr int32_t kYesNoSecond = CTN3YesNoDialog::kSecondButtonId;
constexpr int32_t kYesNoThird = CTN3YesNoDialog::kThirdButtonId;

// A null widget and one that holds no text both give an empty string, so a missing caption fails a
// comparison instead of crashing.
std::u16string YesNoCaption(CWidget* widget) {
  vCString text;
  if (auto* caption = dynamic_cast<CTxWidget*>(widget)) caption->GetText(text);
  return text.c_str();
}

// What reached a target: the answer, and the custom text the dialog that
// sent it carried.
struct YesNoHeard {
  int64_t answer;
  std::u16string text;
};

class YesNoListener : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) override {
    if (message != kYesNoAnswerMessage) return kResultSuccess;
    // The custom data is read from the sender during the call and its text copied, because the
    // dialog is on its way out and a later flush deletes it.
    auto* pane = dynamic_cast<CTN5Pane*>(sender);
    const CTN4DialogCustomData* entry = pane != nullptr ? pane->FindCustomData(kCustomDataText) : nullptr;
    heard.push_back({JoinParam(low, high), entry != nullptr ? entry->text.c_str() : u""});
    // Runs after the answer is recorded and still inside the dialog's close, which lets a test ask
    // the next question from within an answer.
    if (then) then();
    return kResultSuccess;
  }
  std::vector<YesNoHeard> heard;
  std::function<void()> then;
};

// The dialog built from the program's own layouts and strings.
class YesNoDialogTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    plat::HeadlessDialogs::Reset();
    // The first three ids are the buttons' control ids as well: a label of -1 falls back to the
    // button's own id, so the second button, 124811, reads "No".
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {124810, u"Yes"},
        {124811, u"No"},
        {124812, u"Cancel"},
        {0xB2D05E0Fu, u"OK"},
        {0xB2D05FE9u, u"Open it"},
        {0xB2D06065u, u"Tintora"},
    });
    ui_.SetShortcutManager(new CTN3ShortcutManager());
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetDelegate(&delegate_);
  }
  void TearDown() override {
    // A test that stopped early may leave its dialog open. Result 0 counts as neither OK nor
    // cancel, so no answer goes to a listener that ended with the test.
    if (CTN5Pane* dialog = ui_.GetPane(kYesNoDialogPaneId)) (void)dialog->Dismiss(0, 1, 0);
    ui_.FlushClosedPanes();
    // The UI manager belongs to the base class and outlives delegate_, so it must let go of the
    // pointer here.
    ui_.SetDelegate(nullptr);
    strings_.reset();
    plat::HeadlessDialogs::Reset();
    ResourceControlTest::TearDown();
  }

  // The address travels in two halves and Setup copies what it needs, so the record has to live
  // only for this call. A target named in it is kept as a pointer and must last until the answer;
  // without one the sender gets it.
  CTN3YesNoDialog* Open(const CTN3YesNoDialogSetup& setup, vCCmdTarget* sender) {
    const int64_t address = ParamFromPointer(&setup);
    (void)ui_.ExecuteCommand(kShowYesNo, ParamLow(address), ParamHigh(address), sender, 0);
    return dynamic_cast<CTN3YesNoDialog*>(ui_.GetPane(kYesNoDialogPaneId));
  }
  // A key as the dialog's window hands it to its tree: whether a widget took it.
  static bool Press(CTN3YesNoDialog* dialog, int32_t key) {
    // OnKeyDown names a taker for every key, so a letter that answers nothing still counts as
    // taken.
    CWidget* out = nullptr;
    EXPECT_EQ(dialog->GetWindow()->GetBackdrop()->DispatchKeyDown(&out, key), 0);
    return out != nullptr;
  }
  static void Click(CTN3YesNoDialog* dialog, int32_t button) {
    CTN3Control* control = dialog->FindControl(button);
    ASSERT_NE(control, nullptr);
    // Sent to the pane directly, so a hidden button can be clicked too: its control still exists,
    // and ChooseAnswer has to turn it away.
    EXPECT_EQ(dialog->HandleMessage(pane_msg::kControlClicked, control, 0, 0, 1), kResultSuccess);
  }
  // The buttons shown, from the right edge, with their labels.
  static std::vector<std::pair<int32_t, std::u16string>> ShownButtons(CTN3YesNoDialog* dialog) {
    std::vector<std::pair<int32_t, std::u16string>> out;
    // Starts as the bar's width and then holds the left edge of the section before, so each
    // section must end to the left of the one listed before it.
    int32_t right = dialog->buttonBar->GetWidth();
    for (int32_t i = 0; i < dialog->buttonSections.count; ++i) {
      CWidget* section = dialog->buttonSections.data[i];
      EXPECT_TRUE(section->IsVisible());
      EXPECT_LT(section->GetFrame().right, right) << "laid out from the right without gaps";
      right = section->GetFrame().left;
      out.emplace_back(section->GetResourceId(), YesNoCaption(section->FindById(kLabelChildId)));
    }
    return out;
  }

  ui_test::FakeBackbone backbone_;
  ui_test::KeepingDelegate delegate_;
  std::unique_ptr<ui_test::AppStrings> strings_;
};

TEST_F(YesNoDialogTest, ItShowsTheMessageAndTheButtonsItsSetUpAsksForFromTheRight) {
  using Buttons = std::vector<std::pair<int32_t, std::u16string>>;
  struct Case {
    int32_t first_label, second_label, third_label, hide_second;
    Buttons shown;
  };
  // A third label of -1 hides the third button, so a caller who wants its usual "Cancel" has to
  // name 124812, as the last case does.
  const Case cases[] = {
      {-1, -1, -1, 0, Buttons{{kYesNoFirst, u"Yes"}, {kYesNoSecond, u"No"}}},
      {-1, -1, -1, 1, Buttons{{kYesNoFirst, u"Yes"}}},
      {static_cast<int32_t>(0xB2D05FE9u), -1, static_cast<int32_t>(0xB2D05E0Fu), 0,
       Buttons{{kYesNoFirst, u"Open it"}, {kYesNoSecond, u"No"}, {kYesNoThird, u"OK"}}},
      {-1, -1, 124812, 1, Buttons{{kYesNoFirst, u"Yes"}, {kYesNoThird, u"Cancel"}}},
  };
  YesNoListener listener;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.third_label) + " " + std::to_string(c.hide_second));
    CTN3YesNoDialogSetup setup;
    setup.title_string_id = 0x51;
    setup.message_text = u"Tintora closed early.\nOpen the painting again?\nIt was not saved.";
    setup.first_button_label = c.first_label;
    setup.second_button_label = c.second_label;
    setup.third_button_label = c.third_label;
    setup.hide_second_button = c.hide_second;
    CTN3YesNoDialog* dialog = Open(setup, &listener);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_NE(dialog->modal, 0);
    EXPECT_EQ(dialog->titleStringId, 0x51) << "the question its answer is known by";
    EXPECT_EQ(ShownButtons(dialog), c.shown);
    // Build makes all three controls whatever the set-up says, so FindControl finds hidden ones
    // too and only their visibility differs.
    for (int32_t id : {kYesNoFirst, kYesNoSecond, kYesNoThird}) {
      bool listed = false;
      for (const auto& shown : c.shown) listed = listed || shown.first == id;
      EXPECT_EQ(dialog->FindControl(id)->GetWidget()->IsVisible(), listed) << id;
    }
    EXPECT_EQ(dialog->controls.count, 4) << "the title's drag handle, no OK or cancel of the frame's own";

    CWidget* content = dialog->GetContentWidget();
    CWidget* message = content->FindById(CTN3YesNoDialog::kMessageTextId);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(YesNoCaption(message), u"Tintora closed early.\nOpen the painting again?\nIt was not saved.");
    EXPECT_GE(message->GetHeight(), 3 * 14) << "every line of the message shows";
    EXPECT_LE(message->GetFrame().bottom, content->GetHeight());
    EXPECT_EQ(dialog->buttonBar->GetFrame().top, content->GetFrame().bottom) << "the buttons under the message";
    CWidget* root = dialog->GetRootWidget();
    EXPECT_EQ(root->GetHeight(), dialog->titleBar->GetHeight() + content->GetHeight() + dialog->buttonBar->GetHeight());
    // The root's offset counts twice, as the same margin is kept above and below it.
    EXPECT_EQ(dialog->GetWindow()->GetClientScreenRect().Height(), root->GetHeight() + 2 * root->GetPosition().y)
        << "the window holds it all";
    (void)dialog->Dismiss(0, 1, 0);
    ui_.FlushClosedPanes();
  }
  EXPECT_TRUE(listener.heard.empty()) << "closed by the program, not answered";
}

TEST_F(YesNoDialogTest, ButtonsAndKeysAnswerTheTargetOnceWithTheCustomData) {
  constexpr int32_t kKey = 0;
  constexpr int32_t kButton = 1;
  struct Case {
    int32_t buttons;  // 1, 2 or 3 shown
    int32_t by;
    int32_t input;
    int64_t answer;  // -1: none, the dialog stays
  };
  // Escape takes the last button shown: 2 with three buttons, 0 with two and 1 with only the
  // first. Enter gives 1.
  const Case cases[] = {
      {2, kButton, kYesNoFirst, 1},  {2, kButton, kYesNoSecond, 0}, {3, kButton, kYesNoThird, 2},
      {2, kButton, kYesNoThird, -1},  // a hidden button gives no answer
      {1, kButton, kYesNoSecond, -1}, {3, kKey, 13, 1},             {1, kKey, 27, 1},
      {2, kKey, 27, 0},              {3, kKey, 27, 2},              {2, kKey, 'y', -1},
  };
  // The animation of panes stays on: the dialog goes at once all the same.
  ui_.SetPaneAnimation(1);
  for (const Case& c : cases) {
    for (const bool own_target : {false, true}) {
      SCOPED_TRACE(std::to_string(c.buttons) + ":" + std::to_string(c.by) + ":" + std::to_string(c.input) +
                   (own_target ? " set-up target" : " opener"));
      YesNoListener opener;
      YesNoListener named;
      CTN3YesNoDialogSetup setup;
      setup.third_button_label = c.buttons == 3 ? 124812 : -1;
      setup.hide_second_button = c.buttons == 1 ? 1 : 0;
      if (own_target) setup.target = &named;
      (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(vCString(u"grid one")));
      CTN3YesNoDialog* dialog = Open(setup, &opener);
      ASSERT_NE(dialog, nullptr);
      // The dialog keeps a copy: the caller's set-up is gone by the answer.
      FreeDialogDataArray(setup.custom_data);
      if (c.by == kKey) {
        EXPECT_TRUE(Press(dialog, c.input)) << "no key gets past the dialog to the painting";
      } else {
        Click(dialog, c.input);
      }
      // A reference, not a copy, so the count after the flush below would also see a second answer
      // sent late.
      const std::vector<YesNoHeard>& heard = own_target ? named.heard : opener.heard;
      EXPECT_TRUE((own_target ? opener.heard : named.heard).empty());
      if (c.answer == -1) {
        EXPECT_TRUE(heard.empty());
        EXPECT_NE(ui_.GetPane(kYesNoDialogPaneId), nullptr);
        (void)dialog->Dismiss(0, 1, 0);
      } else {
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].answer, c.answer);
        EXPECT_EQ(heard[0].text, u"grid one");
        // Gone from the open panes before any flush, since the dialog is forgotten before its
        // answer is sent.
        EXPECT_EQ(ui_.GetPane(kYesNoDialogPaneId), nullptr);
      }
      ui_.FlushClosedPanes();
      EXPECT_EQ(heard.size(), c.answer == -1 ? 0u : 1u) << "answered once";
    }
  }
}

// The UI manager's own questions come back to it by their title: the
// message prompt's one button, and the restart painting's "Open it", which
// lets the backbone reopen the painting.
TEST_F(YesNoDialogTest, TheUIManagersQuestionsAreAnsweredToIt) {
  EXPECT_EQ(ui_.ShowMessagePrompt(vCString(u"Nothing can be dropped while a script plays.")), kResultSuccess);
  CTN3YesNoDialog* dialog = dynamic_cast<CTN3YesNoDialog*>(ui_.GetPane(kYesNoDialogPaneId));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ShownButtons(dialog), (std::vector<std::pair<int32_t, std::u16string>>{{kYesNoFirst, u"OK"}}));
  // With one button Escape has no other to fall back on and answers as the first.
  EXPECT_TRUE(Press(dialog, 27));
  EXPECT_EQ(ui_.GetPane(kYesNoDialogPaneId), nullptr);
  ui_.FlushClosedPanes();

  for (const auto& [button, restore] : {std::pair{kYesNoFirst, 1}, std::pair{kYesNoSecond, 0}}) {
    // Drops what the opening and the earlier case sent, so exactly one restart message can be
    // expected below.
    backbone_.sent.clear();
    CTN3YesNoDialogSetup setup;
    // The manager knows its question by this title id, and as the sender of the command with no
    // target in the set-up, it gets the answer itself.
    setup.title_string_id = static_cast<int32_t>(0xB2D05FE7u);
    setup.message_text = u"Open it again?";
    setup.first_button_label = static_cast<int32_t>(0xB2D05FE9u);
    dialog = Open(setup, &ui_);
    ASSERT_NE(dialog, nullptr);
    Click(dialog, button);
    const std::vector<ui_test::SentMessage> restart = backbone_.Notified(0xFF00116Du);
    ASSERT_EQ(restart.size(), 1u) << button;
    EXPECT_EQ(restart[0].param, restore);
    ui_.FlushClosedPanes();
  }
}

// What the answer does may ask the next question at once: it gets a dialog
// of its own, which the going one leaves alone.
TEST_F(YesNoDialogTest, AQuestionAskedFromAnAnswerShowsInAFreshDialog) {
  YesNoListener listener;
  CTN3YesNoDialogSetup second;
  second.message_text = u"And the next one?";
  bool asked = false;
  listener.then = [&] {
    // The second dialog answers the same listener; without this stop its answer would open a
    // third.
    if (asked) return;
    asked = true;
    (void)Open(second, &listener);
    // A flush while the answer is handled leaves the going dialog alone.
    ui_.FlushClosedPanes();
  };
  CTN3YesNoDialogSetup first;
  first.message_text = u"The first question";
  CTN3YesNoDialog* dialog = Open(first, &listener);
  ASSERT_NE(dialog, nullptr);
  Click(dialog, kYesNoSecond);
  // Only the first question is answered so far, though the second dialog was opened inside that
  // click.
  ASSERT_EQ(listener.heard.size(), 1u);
  ui_.FlushClosedPanes();
  // Both dialogs share one pane id; the first was forgotten before it answered, so the lookup
  // finds the second, which the flush must not have deleted.
  CTN3YesNoDialog* next = dynamic_cast<CTN3YesNoDialog*>(ui_.GetPane(kYesNoDialogPaneId));
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->IsShown());
  EXPECT_EQ(YesNoCaption(next->GetContentWidget()->FindById(CTN3YesNoDialog::kMessageTextId)), u"And the next one?");
  EXPECT_TRUE(Press(next, 13));
  ASSERT_EQ(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard[1].answer, 1);
}

}  // namespace
