// The UI manager's message and save-set prompts, the view rectangle the bars
// leave free, the layout switch and the tool that passing tools stand for.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/document/document.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "app/ui/ui_test_support.h"
#include "framework/ui/widget.h"

namespace {

// Repeated here because the prompts' own constants sit in an unnamed namespace and cannot be
// reached from another source file.
constexpr CommandId kSaveGuides = 0xB2DFA190u;
constexpr CommandId kSaveGrid = 0xB2DFA191u;
constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;

// What a prompt was opened with.
struct Prompt {
  CommandId command = 0;
  // Filled for the string prompt only; it stays -1 for a yes/no dialog.
  int32_t title_id = -1;
  std::u16string text;  // the string prompt's initial text, the dialog's message
  std::u16string title;
  int32_t buttons[3] = {-1, -1, -1};
  int32_t one_button = 0;
  int64_t asking = 0;           // the entry 0xB2DFA225
  std::u16string carried_name;  // the entry 0xB2DFA22F
};

// Notes each prompt instead of opening it. No answer comes by itself, so the tests give the
// answers, either by calling PromptSaveSet with the flags or through the Complete methods.
class PromptingUIManager : public CTN3UIManager {
 public:
  ResultCode RunToolCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget* sender) override {
    Prompt prompt;
    prompt.command = id;
    const CTN4DialogCustomDataArray* data = nullptr;
    if (id == kShowStringPrompt) {
      // The set-up lies on the caller's stack and is gone after this call, so the texts are copied
      // into the Prompt's own strings.
      const auto* setup = PointerFromParam<CTN3StringPromptSetup>(low, high);
      prompt.title_id = setup->title_string_id;
      prompt.text = setup->default_text.c_str();
      data = &setup->custom_data;
    } else if (id == kShowYesNoDialog) {
      const auto* setup = PointerFromParam<CTN3YesNoDialogSetup>(low, high);
      prompt.text = setup->message_text.c_str();
      prompt.title = setup->title_text.c_str();
      prompt.buttons[0] = setup->first_button_label;
      prompt.buttons[1] = setup->second_button_label;
      prompt.buttons[2] = setup->third_button_label;
      prompt.one_button = setup->hide_second_button;
      data = &setup->custom_data;
    } else {
      // Other commands run for real, which is how ExecuteCommand with a save command reaches
      // PromptSaveSet in these tests.
      return CTN3UIManager::RunToolCommand(id, low, high, sender);
    }
    if (const CTN4DialogCustomData* asking = FindCommandParameter(data, kCustomDataPurpose))
      prompt.asking = asking->value;
    if (const CTN4DialogCustomData* name = FindCommandParameter(data, kCustomDataText))
      prompt.carried_name = name->text.c_str();
    prompts.push_back(prompt);
    return kResultSuccess;
  }
  std::vector<Prompt> prompts;
};

// A workbench with bars of the test's sizes.
class SizedWorkbench : public CTN4Workbench {
 public:
  ResultCode SetActive(int32_t on) override {
    active = on;
    // Counted on every call, so a switch to the mode already set would show up.
    ++switches;
    return kResultSuccess;
  }
  // Follows the active flag: while the workbench is off, GetViewRect takes nothing off for its
  // bars or sides.
  int32_t IsTopBarShown() const override { return active; }
  int32_t GetTopBarHeight() const override { return 30; }
  int32_t IsSideShown(int32_t side) const override { return side == 1 ? left_shown : right_shown; }
  // The left side always exists and can only be hidden; the right one can be missing altogether.
  int32_t HasSide(int32_t side) const override { return side == 1 ? 1 : right_exists; }
  int32_t GetSideWidth(int32_t side) const override { return side == 1 ? 200 : 150; }
  int32_t active = 0, left_shown = 1, right_shown = 0, right_exists = 1, switches = 0;
};

// Joins a recording UI manager to a fake backbone whose saved sets are a plain list of names. A
// test fills saved_sets_, makes the calls and reads prompts and saved_as_.
class UIPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAppUIManager(&ui_);
    // Two string sources are set up because the prompts use both: the command's own text comes
    // from this table through LoadStringById, the titles and the proposed name from the app
    // strings through LoadAppString.
    ui_.SetStringTable(ui_test::NewStringTable({{kSaveGrid, u"Save the grid as"}, {kSaveGuides, u"Save the guides as"}}));
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {0xB2D06065u, u"Tintora"}, {0xB2D06019u, u"Untitled"}, {0xB2D06173u, u"Replace?"}});
    // Plays the backbone for grids and guides. The parameter is the address of the caller's
    // record; set is 0 for a query and 1 for a message that saves. Anything else, the perspective
    // messages included, succeeds without touching the record.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      void* record = reinterpret_cast<void*>(static_cast<intptr_t>(param));
      if (set == 0 && (message == kMessageGridSetCount || message == kMessageGuideSetCount)) {
        *static_cast<int32_t*>(record) = static_cast<int32_t>(saved_sets_.size());
      } else if (set == 0 && (message == kMessageGridSetAt || message == kMessageGuideSetAt)) {
        auto* query = static_cast<AidSetQuery*>(record);
        // PromptSaveSet only tests this pointer for null, so any object will do as the set.
        query->set = this;
        // The key needs no range check here: PromptSaveSet counts it from 0 up to the size
        // answered above.
        query->name = saved_sets_[static_cast<size_t>(query->key)].c_str();
      } else if (set == 1 && (message == kMessageCopyGridSet || message == kMessageCopyGuideSet)) {
        // The name goes to saved_as_ and not to saved_sets_, so a save does not change what later
        // names are compared with.
        saved_as_.push_back(static_cast<AidSetQuery*>(record)->name.c_str());
      }
      return kResultSuccess;
    };
  }
  void TearDown() override {
    strings_.reset();
    // The app must let go of the manager here, since ui_ is destroyed only after TearDown.
    SetAppUIManager(nullptr);
  }

  // Declared before ui_ and so destroyed after it.
  ui_test::FakeBackbone backbone_;
  PromptingUIManager ui_;
  std::unique_ptr<ui_test::AppStrings> strings_;
  std::vector<std::u16string> saved_sets_;
  std::vector<std::u16string> saved_as_;
};

TEST_F(UIPromptTest, TheMessagePromptHasOneButton) {
  EXPECT_EQ(ui_.ShowMessagePrompt(vCString(u"Not while a script plays.")), kResultSuccess);
  ASSERT_EQ(ui_.prompts.size(), 1u);
  const Prompt& shown = ui_.prompts[0];
  EXPECT_EQ(shown.command, kShowYesNoDialog);
  EXPECT_EQ(shown.text, u"Not while a script plays.");
  EXPECT_EQ(shown.title, u"Tintora");
  EXPECT_EQ(shown.buttons[0], static_cast<int32_t>(0xB2D05E0Fu));
  // The third button needs no flag: its label stays at -1, which hides it.
  EXPECT_EQ(shown.one_button, 1);
}

TEST_F(UIPromptTest, ANameLikeASavedSetIsSavedOnlyAfterTheReplacePrompt) {
  // The match sits at index 1, so the comparison has to go past a set of another name.
  saved_sets_ = {u"Thirds", u"Grid Two"};
  // The command asks for a name first.
  ui_.PromptSaveSet(kSaveGrid, vCString(), 0, 0);
  ASSERT_EQ(ui_.prompts.size(), 1u);
  EXPECT_EQ(ui_.prompts[0].command, kShowStringPrompt);
  EXPECT_EQ(ui_.prompts[0].title_id, static_cast<int32_t>(kSaveGrid));
  EXPECT_EQ(ui_.prompts[0].text, u"Untitled");
  // The entry holds the id with its 32 high bits set, 0xFFFFFFFFB2DFA191; the cast drops them and
  // leaves 0xB2DFA191.
  EXPECT_EQ(static_cast<CommandId>(ui_.prompts[0].asking), kSaveGrid);

  // A name that differs only in case asks before replacing.
  ui_.PromptSaveSet(kSaveGrid, vCString(u"grid two"), 0, 0);
  ASSERT_EQ(ui_.prompts.size(), 2u);
  const Prompt& replace = ui_.prompts[1];
  EXPECT_EQ(replace.command, kShowYesNoDialog);
  EXPECT_EQ(replace.text, u"Save the grid as");
  EXPECT_EQ(replace.title, u"Replace?");
  EXPECT_EQ(replace.carried_name, u"grid two");
  EXPECT_EQ(static_cast<CommandId>(replace.asking), kSaveGrid);
  EXPECT_EQ(replace.buttons[2], static_cast<int32_t>(0xB2D05E0Eu));
  // The question alone must not save anything.
  EXPECT_TRUE(saved_as_.empty());

  // Yes saves under the typed name; No asks for a name again, the typed one first.
  ui_.PromptSaveSet(kSaveGrid, vCString(u"grid two"), 1, 0);
  // The typed spelling is what gets saved, not the stored "Grid Two".
  EXPECT_EQ(saved_as_, std::vector<std::u16string>{u"grid two"});
  ui_.PromptSaveSet(kSaveGrid, vCString(u"grid two"), 0, 1);
  ASSERT_EQ(ui_.prompts.size(), 3u);
  EXPECT_EQ(ui_.prompts[2].command, kShowStringPrompt);
  EXPECT_EQ(ui_.prompts[2].text, u"grid two");

  // A new name is saved at once.
  ui_.PromptSaveSet(kSaveGrid, vCString(u"Halves"), 0, 0);
  EXPECT_EQ(saved_as_.back(), u"Halves");
  // Still three: a name that matches no set raises no question.
  EXPECT_EQ(ui_.prompts.size(), 3u);
}

// The whole exchange as the user has it: the command asks for a name, the
// typed name meets a saved set, and the replace prompt's buttons decide.
TEST_F(UIPromptTest, TheSaveCommandsAskNameAndReplaceThroughTheirPromptsAnswers) {
  saved_sets_ = {u"Thirds"};
  // Both commands run the same steps, which checks that each table row pairs its own count, set
  // and save messages. The records are cleared first so the indexes below start at 0 again.
  for (const CommandId command : {kSaveGrid, kSaveGuides}) {
    ui_.prompts.clear();
    saved_as_.clear();
    // Goes through command dispatch, so the link from the command to PromptSaveSet is tested as
    // well.
    ASSERT_EQ(ui_.ExecuteCommand(command, 0, 0, nullptr, 0), kResultSuccess);
    ASSERT_EQ(ui_.prompts.size(), 1u);
    EXPECT_EQ(ui_.prompts[0].command, kShowStringPrompt);

    // The name prompt answers with its set-up's block.
    CTN5Pane name_prompt;
    // The answer carries only the text; the command that asked is known from this entry alone.
    AddDialogData(name_prompt.customData, CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(command), -1));
    ui_.CompleteStringPrompt(&name_prompt, vCString(u"thirds"));
    ASSERT_EQ(ui_.prompts.size(), 2u);
    EXPECT_EQ(ui_.prompts[1].command, kShowYesNoDialog);
    EXPECT_TRUE(saved_as_.empty()) << std::hex << command;

    CTN5Pane replace_prompt;
    // The dialog's answer is matched on this id, which PromptSaveSet sets to the command in its
    // set-up.
    replace_prompt.titleStringId = static_cast<int32_t>(command);
    AddDialogData(replace_prompt.customData, CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(command), -1));
    // Taken from the recorded prompt rather than written out, so a name lost on the way into the
    // dialog would fail the checks below.
    AddDialogData(replace_prompt.customData, CTN4DialogCustomData(vCString(ui_.prompts[1].carried_name.c_str())));
    // Cancel keeps everything; Rename asks for the name again with the typed one.
    ui_.CompleteYesNoDialog(&replace_prompt, 2);
    EXPECT_EQ(ui_.prompts.size(), 2u);
    // The answers by number: 1 is the first button and saves, 0 is the second and asks for the
    // name again, 2 is the third and does nothing.
    ui_.CompleteYesNoDialog(&replace_prompt, 0);
    ASSERT_EQ(ui_.prompts.size(), 3u);
    EXPECT_EQ(ui_.prompts[2].command, kShowStringPrompt);
    EXPECT_EQ(ui_.prompts[2].text, u"thirds");
    EXPECT_TRUE(saved_as_.empty());
    // The same pane answers a third time, now with yes; the name again comes from its custom data.
    ui_.CompleteYesNoDialog(&replace_prompt, 1);
    EXPECT_EQ(saved_as_, std::vector<std::u16string>{u"thirds"});

    // A new name is saved straight from the name prompt.
    ui_.CompleteStringPrompt(&name_prompt, vCString(u"Halves"));
    EXPECT_EQ(saved_as_.back(), u"Halves");
  }
}

TEST_F(UIPromptTest, EverySavedSetIsComparedAndOtherCommandsSaveNothing) {
  saved_sets_ = {u"One", u"Two", u"Three"};
  // Matches only the last of three sets and only without regard to case, so a loop that ended one
  // short would save instead of asking.
  ui_.PromptSaveSet(kSaveGuides, vCString(u"THREE"), 0, 0);
  ASSERT_EQ(ui_.prompts.size(), 1u);
  EXPECT_EQ(ui_.prompts[0].command, kShowYesNoDialog);
  EXPECT_TRUE(saved_as_.empty());
  // Forgets the queries of the first call, so that the check below sees only the second one.
  backbone_.sent.clear();
  // This id is in no row of the table. The name equals a saved one, yet the command must end
  // before any comparison.
  EXPECT_EQ(ui_.PromptSaveSet(0xB2DFA044u, vCString(u"Three"), 0, 0), kResultSuccess);
  EXPECT_TRUE(backbone_.sent.empty()) << "no kind: nothing asked, nothing saved";
}

TEST_F(UIPromptTest, TheViewIsWhatTheBarsLeaveFree) {
  CWidget backdrop;
  ui_.SetDelegate(&backdrop);
  EXPECT_EQ(ui_.GetViewRect(), (Rect{0, 0, 0, 0})) << "an empty view is answered as it is";
  backdrop.SetSize(800, 600, 0);
  EXPECT_EQ(ui_.GetViewRect(), (Rect{0, 0, 800, 600}));

  auto* bench = new SizedWorkbench();
  ui_.SetWorkbench(bench);
  EXPECT_EQ(ui_.GetViewRect(), (Rect{0, 0, 800, 600})) << "the workbench is off";
  // The top bar, the shown left panel and the right panel, shown or not.
  bench->active = 1;
  // 0 + 200, 0 + 30, 800 - 150 = 650, and the bottom stays 600. right_shown is 0 here, yet the
  // right side's 150 is taken off.
  EXPECT_EQ(ui_.GetViewRect(), (Rect{200, 30, 650, 600}));
  bench->left_shown = 0;
  bench->right_exists = 0;
  // With the left side hidden and the right one gone, only the top bar's 30 remains.
  EXPECT_EQ(ui_.GetViewRect(), (Rect{0, 30, 800, 600}));
  // The backdrop is a local and dies before ui_, so the manager must not keep pointing at it.
  ui_.SetDelegate(nullptr);
}

TEST_F(UIPromptTest, SwitchingTheLayoutTurnsTheWorkbenchOnAndOff) {
  auto* bench = new SizedWorkbench();
  ui_.SetWorkbench(bench);
  ui_.SetLayoutMode(kLayoutTray, 0);
  EXPECT_EQ(ui_.GetLayoutMode(), kLayoutTray);
  EXPECT_EQ(bench->active, 1);
  ui_.SetLayoutMode(kLayoutTray, 0);
  EXPECT_EQ(bench->switches, 1) << "the current mode changes nothing";
  // A value that is no known mode falls back to the pods, and from the tray that is a real switch.
  ui_.SetLayoutMode(0x12345678u, 0);
  EXPECT_EQ(ui_.GetLayoutMode(), kLayoutPods);
  EXPECT_EQ(bench->active, 0);
  // The menu's two commands switch through the same path.
  EXPECT_EQ(ui_.ExecuteCommand(0xB2DFA0D4u, 0, 0, nullptr, 0), kResultSuccess);  // "Tray Mode"
  EXPECT_EQ(ui_.GetLayoutMode(), kLayoutTray);
  EXPECT_EQ(bench->active, 1);
  EXPECT_EQ(ui_.ExecuteCommand(0xB2DFA0D3u, 0, 0, nullptr, 0), kResultSuccess);  // "Pods Mode"
  EXPECT_EQ(ui_.GetLayoutMode(), kLayoutPods);
  EXPECT_EQ(bench->active, 0);
  // Tray, the fallback to pods, then the two commands; the repeated tray call is not among them.
  EXPECT_EQ(bench->switches, 4);
}

TEST_F(UIPromptTest, PassingToolsAreStoredAsThePaintingToolBehindThem) {
  // Must come before the first RememberPaintTool, since nothing sets the memory back to empty.
  EXPECT_EQ(ui_.ToolToStore(4926), 4900) << "none remembered";
  ui_.RememberPaintTool(4905);
  ui_.RememberPaintTool(4910);  // passing tools are never remembered
  for (const int32_t passing : {4910, 4924, 4926}) EXPECT_EQ(ui_.ToolToStore(passing), 4905) << passing;
  // Never remembered, but not a passing tool either, so it is answered as it is although 4905 is
  // in memory.
  EXPECT_EQ(ui_.ToolToStore(4916), 4916);
}

}  // namespace
