/*
 * Feeds the UI manager the answers a user could give to a prompt and checks what comes out of it.
 * Text, point and button answers go in through prompts built by hand, and the backbone's answer
 * callback keeps the records of the changes that result, so a test reads back clamped values,
 * layers and flags as raw words. Other effects are read from the backbone's sent messages, the
 * recording script and the headless shell and dialogs. Counts build up within a test, so a test
 * either clears them between steps or relies on the running total. Later tests cover the yes/no
 * prompt's set-up, a flip held by a key, and the opening of web links and the help file.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/document/document.h"
#include "app/layers/layer_manager.h"
#include "app/layers/project_info.h"
#include "app/ui/command_test_support.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/app_services_test_support.h"
#include "framework/ui/app_base.h"
#include "platform/input_state.h"
#include "platform/shell.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

// Message ids that the answer callback and the expectations share. The ones the callback has no
// branch or size for, such as kContentAnswer, simply succeed there and are checked through
// backbone_.Notified instead.
constexpr uint32_t kLayerOpacity = 0xFF00100Eu;
constexpr uint32_t kLayerName = 0xFF00101Eu;
constexpr uint32_t kCurrentLayer = 0xFF001004u;
constexpr uint32_t kSymmetryAxes = 0xFF001180u;
constexpr uint32_t kSymmetryAngle = 0xFF001181u;
constexpr uint32_t kSymmetryCentre = 0xFF001182u;
constexpr uint32_t kCanvasResize = 0xFF001081u;
constexpr uint32_t kResolution = 0xFF001082u;
constexpr uint32_t kGuidesAtPoint = 0xFF0011E5u;
constexpr uint32_t kFlipX = 0xFF001070u;
constexpr uint32_t kFlipY = 0xFF001071u;
constexpr uint32_t kContentAnswer = 0xFF00114Bu;
constexpr uint32_t kRestartPainting = 0xFF00116Du;
constexpr uint32_t kFrontPainting = 0xFF000005u;

// A prompt as it answers: a pane carrying its set-up's parameter block.
class AnsweringPrompt : public CTN5Pane {
 public:
  // The command and the question are two separate ways to say what is being answered: text and
  // point answers go by the purpose entry in customData, yes/no answers by titleStringId. With
  // asking 0 no purpose entry is added at all.
  explicit AnsweringPrompt(CommandId asking, int32_t question = -1) {
    titleStringId = question;
    if (asking != 0) AddDialogData(customData, CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(asking), -1));
  }
  // Names the layer the prompt is about. A negative layer also turns the entry's last value from 0
  // to -1.
  void Subject(int32_t layer) { AddDialogData(customData, CTN4DialogCustomData(kCustomDataSubject, layer, layer < 0 ? -1 : 0)); }
};

// Fixture whose backbone plays the document: it answers reads from the fields below and keeps the
// changes it is sent.
class PromptAnswersTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The shell's records are reached through static calls and outlive a test, so they are reset
    // on both sides for the counts of opened links and boxes to start from zero.
    plat::HeadlessShell::Reset();
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      // The parameter carries the address of the sender's record, split into a low and a high
      // half. With set 0 the record is filled in, with set 1 it holds a change.
      void* record = PointerFromParam<void>(ParamLow(param), ParamHigh(param));
      // With has_front off the read still succeeds but yields a null painting, which is how a test
      // gets the state of no open painting.
      if (message == kFrontPainting && set == 0) {
        *static_cast<CProjectInfo**>(record) = has_front ? &front_ : nullptr;
        return kResultSuccess;
      }
      // The current layer is fixed at 4, the value expected wherever a prompt names no layer.
      if (message == kCurrentLayer && set == 0) {
        *static_cast<int32_t*>(record) = 4;
        return kResultSuccess;
      }
      // The flips are real state, not just a log: the temporary flip has to read the present
      // value, change it and later put it back.
      if ((message == kFlipX || message == kFlipY) && record != nullptr) {
        int32_t& flip = message == kFlipX ? flip_x : flip_y;
        if (set == 0) {
          *static_cast<int32_t*>(record) = flip;
        } else {
          flip = *static_cast<int32_t*>(record);
        }
        return kResultSuccess;
      }
      // The changes asked for are kept as their records' first words.
      const std::map<uint32_t, size_t> sizes = {
          {kLayerOpacity, 12}, {kLayerName, 12},     {kSymmetryAxes, 4}, {kSymmetryAngle, 4}, {kSymmetryCentre, 8},
          {kCanvasResize, 32}, {kResolution, 4},     {0xFF001083u, 4},   {kGuidesAtPoint, 8}};
      // Reads, null records and messages without a listed size succeed without leaving an entry in
      // changes.
      const auto size = sizes.find(message);
      if (set != 1 || record == nullptr || size == sizes.end()) return kResultSuccess;
      // Eight words are 32 bytes, the largest size listed above; a longer record needs a longer
      // buffer here. Shorter records leave the remaining words zero.
      std::vector<uint32_t> words(8);
      std::memcpy(words.data(), record, size->second);
      // The record only points to the name, so the text is taken while the call is still running.
      if (message == kLayerName) name_sent = *static_cast<vCString*>(static_cast<LayerPropertyParam*>(record)->object);
      changes[message].push_back(words);
      // The change is stored before the refusal is returned, so changes shows what was asked for,
      // not what was accepted.
      return message == kLayerOpacity ? opacity_answer : kResultSuccess;
    };
    // The size the point answers are measured against: 200 of 800 across is 0.25, while 900 of 600
    // down would be 1.5 and is clamped to 1.
    front_.width = 800;
    front_.height = 600;
    front_.resolution = 72.0f;
  }
  void TearDown() override {
    plat::HeadlessShell::Reset();
    CommandTest::TearDown();
  }

  static float AsFloat(uint32_t word) { return std::bit_cast<float>(word); }

  CProjectInfo front_;
  bool has_front = true;
  ResultCode opacity_answer = kResultSuccess;
  int32_t flip_x = 0;
  int32_t flip_y = 0;
  vCString name_sent;
  // By message, then one entry per request in the order received. Indexing with a message that
  // never came adds an empty list, so changes.empty() must be asked before any such lookup.
  std::map<uint32_t, std::vector<std::vector<uint32_t>>> changes;
  ui_test::PaneResources layouts_{124800};
};

TEST_F(PromptAnswersTest, TypedOpacitiesAreClampedHundredthsOfTheNamedOrCurrentLayer) {
  // Text is read as a percentage, held to 0..100 and divided by 100: 150 gives 1.0, -5 gives 0.0
  // and 37 gives 0.37.
  struct Case {
    const char16_t* text;
    int32_t layer;  // -2: none named
    uint32_t sent_layer;
    float opacity;
  } cases[] = {
      {u"150", 2, 2, 1.0f}, {u"-5", 2, 2, 0.0f}, {u"37", -2, 4, 0.37f}, {u"", 1, 1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<char>(c.text[0]) << " layer " << c.layer);
    changes.clear();
    script_.events.clear();
    AnsweringPrompt prompt(0xB2DFA065u);
    // For -2 the subject entry is left out altogether, which sends the change to the current
    // layer, 4.
    if (c.layer != -2) prompt.Subject(c.layer);
    EXPECT_EQ(manager_.CompleteStringPrompt(&prompt, vCString(c.text)), kResultHandled);
    ASSERT_EQ(changes[kLayerOpacity].size(), 1u);
    // Word 0 of the record is the layer and word 2 holds the opacity's float bits.
    EXPECT_EQ(changes[kLayerOpacity][0][0], c.sent_layer);
    // A fraction, not the integer quotient.
    EXPECT_FLOAT_EQ(AsFloat(changes[kLayerOpacity][0][2]), c.opacity);
    ASSERT_EQ(script_.events.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the opacity's text after the layer is left open.
    EXPECT_EQ(script_.events[0].rfind("CID_SetSpecificLayerOpacity|LayerProp|" + std::to_string(c.sent_layer) + ", ", 0),
              0u);
  }
  // Events are cleared for each case, so this is the last one, layer 1 at opacity 0, compared in
  // full.
  EXPECT_EQ(script_.events[0], "CID_SetSpecificLayerOpacity|LayerProp|1, 0");
  // A refused change is reported and recorded nowhere.
  script_.events.clear();
  opacity_answer = kResultFileReadWriteError;
  AnsweringPrompt prompt(0xB2DFA065u);
  // The answer counts as handled even when the change is refused. One box in total also shows that
  // the accepted cases above raised none.
  EXPECT_EQ(manager_.CompleteStringPrompt(&prompt, vCString(u"50")), kResultHandled);
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
  EXPECT_TRUE(script_.events.empty());
}

TEST_F(PromptAnswersTest, SymmetryTextsAreClampedAndRunTheirCommands) {
  // Each text answers both prompts. Axes are held to 2..12, so 1 becomes 2 and 20 becomes 12;
  // degrees are held to 0..360 and sent as a fraction of a turn, so 90 becomes 0.25 and 400
  // becomes 1.0.
  const struct {
    const char16_t* text;
    int32_t axes;
    float turns;
  } cases[] = {{u"1", 2, 1.0f / 360.0f}, {u"20", 12, 20.0f / 360.0f}, {u"5", 5, 5.0f / 360.0f},
               {u"400", 12, 1.0f}, {u"-3", 2, 0.0f}, {u"90", 12, 0.25f}};
  for (const auto& c : cases) {
    changes.clear();
    AnsweringPrompt axes(0xB2DFA169u);
    EXPECT_EQ(manager_.CompleteStringPrompt(&axes, vCString(c.text)), kResultHandled);
    AnsweringPrompt angle(0xB2DFA168u);
    EXPECT_EQ(manager_.CompleteStringPrompt(&angle, vCString(c.text)), kResultHandled);
    ASSERT_EQ(changes[kSymmetryAxes].size(), 1u);
    ASSERT_EQ(changes[kSymmetryAngle].size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(changes[kSymmetryAxes][0][0]), c.axes);
    EXPECT_FLOAT_EQ(AsFloat(changes[kSymmetryAngle][0][0]), c.turns);
  }
}

TEST_F(PromptAnswersTest, TextAnswersWithoutTheirCommandDoNothing) {
  // Three ways to have nothing to do: no purpose entry, a command that takes no text answer, and
  // no pane at all. They return kResultSuccess, where a used text answer returns kResultHandled.
  AnsweringPrompt nameless(0);
  EXPECT_EQ(manager_.CompleteStringPrompt(&nameless, vCString(u"50")), kResultSuccess);
  AnsweringPrompt other(0xB2DFA0B5u);
  EXPECT_EQ(manager_.CompleteStringPrompt(&other, vCString(u"50")), kResultSuccess);
  EXPECT_EQ(manager_.HandleTextAnswer(nullptr, nullptr, vCString(u"50")), kResultSuccess);
  EXPECT_TRUE(changes.empty());
  // The name goes as it was typed; the message ends with the answer.
  AnsweringPrompt name(0xB2DFA066u);
  name.Subject(3);
  // The message carries only this string's address, so the string has to stay alive until
  // HandleMessage returns.
  const vCString text(u"Sky / sea");
  const int64_t address = ParamFromPointer(&text);
  manager_.HandleMessage(ui_msg::kStringAnswer, &name, ParamLow(address), ParamHigh(address), 1);
  ASSERT_EQ(changes[kLayerName].size(), 1u);
  EXPECT_EQ(changes[kLayerName][0][0], 3u);
  EXPECT_EQ(name_sent, vCString(u"Sky / sea"));
}

TEST_F(PromptAnswersTest, PointAnswersResizeClampedMoveTheCentreAndAddGuides) {
  AnsweringPrompt resize(0xB2DFA0B3u);
  // Both sides are clamped separately: 20 is raised to 50 and 40000 lowered to 32000.
  EXPECT_EQ(manager_.CompletePointInput(&resize, 20, 40000), kResultSuccess);
  ASSERT_EQ(changes[kCanvasResize].size(), 1u);
  const std::vector<uint32_t>& request = changes[kCanvasResize][0];
  EXPECT_EQ(request[0], 50u);
  EXPECT_EQ(request[1], 32000u);
  EXPECT_EQ(request[4], 1u) << "the painting is scaled";
  // The same size with no resize pane to tell another resolution: nothing.
  changes.clear();
  // 800 by 600 is the front painting's own size, so no request goes out.
  EXPECT_EQ(manager_.CompletePointInput(&resize, 800, 600), kResultSuccess);
  EXPECT_TRUE(changes.empty());

  AnsweringPrompt centre(0xB2DFA16Au);
  // The centre is sent as fractions of the painting's width and height, each clamped.
  manager_.CompletePointInput(&centre, 200, 900);
  ASSERT_EQ(changes[kSymmetryCentre].size(), 1u);
  EXPECT_FLOAT_EQ(AsFloat(changes[kSymmetryCentre][0][0]), 0.25f);
  EXPECT_FLOAT_EQ(AsFloat(changes[kSymmetryCentre][0][1]), 1.0f);
  has_front = false;
  // changes was not cleared after the first centre, so a count still at 1 means this answer sent
  // nothing.
  manager_.CompletePointInput(&centre, 10, 10);
  EXPECT_EQ(changes[kSymmetryCentre].size(), 1u) << "no painting, no centre";

  AnsweringPrompt guides(0xB2DFA189u);
  // has_front is still off: guides need no painting, and the point is passed in as it is, with the
  // negative coordinate kept in word 1.
  manager_.CompletePointInput(&guides, 12, -7);
  ASSERT_EQ(changes[kGuidesAtPoint].size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(changes[kGuidesAtPoint][0][1]), -7);
  EXPECT_FALSE(backbone_.Got(kResolution));
}

TEST_F(PromptAnswersTest, YesNoAnswersByQuestion) {
  // For the content question buttons 1, 0 and 2 send 1, 2 and 0, and the answer is handled. For
  // the restart question only button 1 sends 1, the other two send 0, and the result is
  // kResultSuccess.
  const struct {
    uint32_t question;
    int32_t button;
    uint32_t message;
    int64_t sent;
    ResultCode result;
  } cases[] = {
      {0xB2D05FE1u, 1, kContentAnswer, 1, kResultHandled}, {0xB2D05FE1u, 0, kContentAnswer, 2, kResultHandled},
      {0xB2D05FE1u, 2, kContentAnswer, 0, kResultHandled}, {0xB2D05FE7u, 1, kRestartPainting, 1, kResultSuccess},
      {0xB2D05FE7u, 0, kRestartPainting, 0, kResultSuccess}, {0xB2D05FE7u, 2, kRestartPainting, 0, kResultSuccess},
  };
  for (const auto& c : cases) {
    // Several cases share a message, so the log is emptied for each one to make the count of 1
    // mean this answer.
    backbone_.sent.clear();
    AnsweringPrompt prompt(0, static_cast<int32_t>(c.question));
    EXPECT_EQ(manager_.CompleteYesNoDialog(&prompt, c.button), c.result);
    const auto sent = backbone_.Notified(c.message);
    ASSERT_EQ(sent.size(), 1u) << std::hex << c.question << " " << c.button;
    EXPECT_EQ(sent[0].param, c.sent);
  }
  // The news question answers only to its first button.
  AnsweringPrompt news(0, static_cast<int32_t>(0xB2D06106u));
  EXPECT_EQ(manager_.CompleteYesNoDialog(&news, 0), kResultSuccess);
  // Any other answer to the script's version question gives the script up.
  struct StoppingScript : ui_test::RecordingScript {
    ResultCode Stop() override {
      ++stops;
      return kResultSuccess;
    }
    int32_t stops = 0;
  } script;
  manager_.script = &script;
  AnsweringPrompt version(0, 129800);
  // Buttons 2 and 0 each stop the script once, hence the total of 2.
  manager_.CompleteYesNoDialog(&version, 2);
  manager_.CompleteYesNoDialog(&version, 0);
  EXPECT_EQ(script.stops, 2);
  // The stopping script is local to this test while the manager belongs to the fixture, so the
  // pointer is put back before the local goes away.
  manager_.script = &script_;
}

TEST_F(PromptAnswersTest, TheReplaceQuestionSavesUnderTheNameOrAsksAgain) {
  AnsweringPrompt replace(0, static_cast<int32_t>(0xB2DFA191u));
  // The grid set's name travels in the prompt's own data, where the answer finds it.
  AddDialogData(replace.customData, CTN4DialogCustomData(vCString(u"Thirds")));
  manager_.CompleteYesNoDialog(&replace, 1);
  ASSERT_EQ(backbone_.Notified(kMessageCopyGridSet).size(), 1u);
  // Rename: the name prompt again, nothing saved.
  manager_.CompleteYesNoDialog(&replace, 0);
  // The log is not cleared, so a count still at 1 shows that neither button 0 nor button 2 saved
  // anything.
  manager_.CompleteYesNoDialog(&replace, 2);
  EXPECT_EQ(backbone_.Notified(kMessageCopyGridSet).size(), 1u);
}

// The yes/no prompt's stand-in: it keeps what its set-up asked.
CTN3YesNoDialogSetup* g_asked = nullptr;
// The pane factory creates this pane, so the test has no pointer to hand it; what it learns goes
// out through g_asked, which must be set before Setup runs.
class YesNoPane : public CTN5Pane {
 public:
  YesNoPane() { paneId = 124800; }
  ResultCode Setup(int32_t, int32_t, int32_t value, int32_t record) override {
    // The set-up record arrives as two integers. If they give no record of this type, nothing is
    // copied and the test's expectations fail on the untouched fields.
    if (const auto* setup = SetupRecord<CTN3YesNoDialogSetup>(value, record)) {
      g_asked->title_string_id = setup->title_string_id;
      g_asked->message_text = setup->message_text;
      g_asked->first_button_label = setup->first_button_label;
      g_asked->second_button_label = setup->second_button_label;
      g_asked->third_button_label = setup->third_button_label;
    }
    return kResultSuccess;
  }
};

TEST_F(PromptAnswersTest, TheContentQuestionAsksThroughTheYesNoPrompt) {
  CTN3YesNoDialogSetup asked;
  g_asked = &asked;
  // The library's own dialog is there again for the tests after this one.
  const PaneConstructor dialog_class = GetPaneClass(124800);
  RegisterPaneClass(124800, [] { return static_cast<CTN5Pane*>(new YesNoPane()); });
  ui_test::AppStrings strings({{0xB2D05FE2u, u"Layers hold text.@Go on?"}});
  const int64_t none = 0;
  manager_.HandleMessage(ui_msg::kAskYesNo, nullptr, ParamLow(none), ParamHigh(none), 1);
  EXPECT_EQ(asked.title_string_id, static_cast<int32_t>(0xB2D05FE1u)) << "the question its answer is matched on";
  // The @ in the string resource becomes a carriage return in the message shown.
  EXPECT_EQ(asked.message_text, vCString(u"Layers hold text.\rGo on?"));
  EXPECT_EQ(asked.first_button_label, static_cast<int32_t>(0xB2D05FE3u));
  EXPECT_EQ(asked.second_button_label, static_cast<int32_t>(0xB2D05E10u));
  EXPECT_EQ(asked.third_button_label, static_cast<int32_t>(0xB2D05E0Eu));
  if (CTN5Pane* pane = manager_.GetPane(124800)) manager_.ClosePane(pane);
  RegisterPaneClass(124800, dialog_class);
  g_asked = nullptr;
}

TEST_F(PromptAnswersTest, PickerKindsMapBothWays) {
  // Kinds 0 to 6 follow the commands in order, so offset 3 comes back as the first command plus 3.
  // Kinds outside that range fall back to the first command.
  for (int32_t offset = 0; offset <= 6; ++offset) {
    EXPECT_EQ(CommandFromPickerKind(PickerKindFromCommand(offset)), 0xB2DFA0D7u + static_cast<uint32_t>(offset));
  }
  for (int32_t kind : {-1, 7, 100}) EXPECT_EQ(CommandFromPickerKind(kind), 0xB2DFA0D7u);
}

// ---- the temporary flip ----

// The key's shortcut, and an application whose pump lets the key go.
class FlipKeys : public CTN3ShortcutManager {
 public:
  // Just the one bound command has a key; for others the null return is what the last part of the
  // flip test relies on.
  const CShortcutKeyData* FindShortcutForCommand(CommandId command) const override {
    return command == bound ? &binding : nullptr;
  }
  CommandId bound = 0xB2DFA0A0u;
  CShortcutKeyData binding{'H', 0, 0, 0};
};

class KeyReleasingApp : public CAppBase {
 public:
  ResultCode PumpMessage() override {
    ++pumps;
    // Samples the watched value before the key can be released in the same call, so each entry
    // shows the state while the key was still down.
    if (during != nullptr) seen.push_back(*during);
    // The second pump lets the key go. The flip lasts as long as the key is down, so without this
    // the wait would not end.
    if (pumps >= 2) plat::SetAsyncKeyDownForTesting('H', false);
    return kResultSuccess;
  }
  void DiscardKeyMessages() override { ++discards; }
  int32_t pumps = 0;
  int32_t discards = 0;
  const int32_t* during = nullptr;
  std::vector<int32_t> seen;
};

TEST_F(PromptAnswersTest, TheTemporaryFlipLastsWhileItsKeyIsHeldAndRestoresTheView) {
  auto* keys = new FlipKeys();
  manager_.SetShortcutManager(keys);
  KeyReleasingApp app;
  app.during = &flip_x;
  flip_x = 1;  // already flipped: the key shows it unflipped, then flipped again
  plat::SetAsyncKeyDownForTesting('H', true);
  // flip_x goes from 1 to 0, both pumps see 0, the key is released on the second, and flip_x
  // returns to 1.
  EXPECT_EQ(manager_.TemporaryFlip(0xB2DFA0A0u), kResultSuccess);
  EXPECT_EQ(flip_x, 1);
  EXPECT_EQ(flip_y, 0);
  ASSERT_GE(app.seen.size(), 2u);
  EXPECT_EQ(app.seen[0], 0);
  EXPECT_EQ(app.seen[1], 0);
  EXPECT_EQ(app.discards, 1);
  const auto brackets = backbone_.Notified(0xFF0010A0u);
  // The message is sent twice around the flip, first with 0 and then with 1.
  ASSERT_EQ(brackets.size(), 2u);
  EXPECT_EQ(brackets[0].param, 0);
  EXPECT_EQ(brackets[1].param, 1);

  // Without a shortcut for the command nothing happens.
  backbone_.sent.clear();
  EXPECT_EQ(manager_.TemporaryFlip(0xB2DFA0A1u), kResultSuccess);
  // Not a single message goes out, not even one to read the present flip.
  EXPECT_TRUE(backbone_.sent.empty());
  // Simulated key state is set through global functions and is not part of the fixture, so it is
  // reset here for the tests that follow.
  plat::ResetInputStateForTesting();
}

// ---- help and web links ----

TEST_F(PromptAnswersTest, WebLinksGoToTheOpenerAndFailuresAreShown) {
  ui_test::AppStrings strings({{0xB2D05E07u, u"https://example.org/a b?c=1;rm -rf"}, {0xB2D05F0Au, u"No page."}});
  manager_.ExecuteCommand(0xB2DFA127u, 0, 0, nullptr, 0);  // "Tintora forums"
  const auto opened = plat::HeadlessShell::Opened();
  ASSERT_EQ(opened.size(), 1u);
  // The spaces, semicolon and dashes reach the opener exactly as they stand in the string.
  EXPECT_EQ(opened[0].target, u"https://example.org/a b?c=1;rm -rf");
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  // The queued failure is meant for the second forum call. The missing address in between must
  // fail before it reaches the opener, or it would use up this result and there would be one box
  // instead of two.
  plat::HeadlessShell::QueueResult(plat::ShellOpenResult::kNoAssociation);
  manager_.ExecuteCommand(0xB2DFA128u, 0, 0, nullptr, 0);  // no address for "Tintora Member Area"
  manager_.ExecuteCommand(0xB2DFA127u, 0, 0, nullptr, 0);
  const auto boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[1], u"No page.")) << "the failure's text";
}

TEST_F(PromptAnswersTest, TheHelpFileOpensFromTheResourcesWhenTheLanguageHasNone) {
  const std::filesystem::path root = tintora_test::MakeTempFolder("help");
  ASSERT_FALSE(root.empty());
  tintora_test::MakeFileBelow(root, "Resources/Help.html", "<p>help</p>");
  // Makes the temporary folder the program's folder, so that the help file created above is the
  // one found.
  class ProgramFolder : public tintora_test::FakeAppServices {
   public:
    explicit ProgramFolder(vCString folder) : folder_(std::move(folder)) {}
    vCString GetProgramFolder() const override { return folder_; }
    vCString folder_;
  } services(vCString(tintora_test::PathBelow(root, "").c_str()));
  // String 230 names the resource folder below the program folder.
  manager_.SetStringTable(ui_test::NewStringTable({{230u, u"Resources"}}));
  {
    // Both strings last only for this block; after it the same call has no file name to look for.
    ui_test::AppStrings strings({{0xB2D05E02u, u"Help.html"}, {0xB2D05F08u, u"No help."}});
    EXPECT_EQ(manager_.ShowHelpFile(), kResultSuccess);
    const auto opened = plat::HeadlessShell::Opened();
    ASSERT_EQ(opened.size(), 1u);
    // The temporary folder's path varies, so only the end of the target is compared.
    EXPECT_TRUE(ui_test::EndsWith(opened[0].target, u"Resources\\Help.html"));
  }
  // Without the file's name the failure is shown.
  EXPECT_EQ(manager_.ShowHelpFile(), kResultSuccess);
  // The count stays at the one page opened earlier, and the failure shows up as a box, while the
  // call itself still returns kResultSuccess.
  EXPECT_EQ(plat::HeadlessShell::Opened().size(), 1u);
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
  std::filesystem::remove_all(root);
}

}  // namespace
