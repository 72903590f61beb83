/*
 * Drives the pane factory through a UI manager and checks what opening, toggling, closing and
 * flushing do to a pane. SetUp registers counting panes for four ids of the table, so a test can
 * open an id and then read g_deleted to see when the object really goes. Closing or deferring a
 * pane only queues it on the closed list, and FlushClosedPanes deletes it, so the count is
 * compared before and after a flush. The backbone's answers and the script handover go through
 * globals, because the functions registered for them carry no state of their own.
 */
#include "app/ui/panes/pane_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/panes/progress_panes.h"
#include "app/ui/panes/save_prompt.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_test_support.h"
#include "platform/dialogs.h"

namespace {

using ui_test::FakeBackbone;
using ui_test::LoggingPane;

// Ids of the table whose panes are not built, so that the test's classes
// stand in for none of the library's own.
constexpr int32_t kPaneA = 128600;
constexpr int32_t kPaneB = 124820;
constexpr int32_t kUnbuilt = 128800;  // an id of the table whose pane is not built

// Zeroed by SetUp for each test, and again for each case of the solo test, so an expected 1 means
// one deletion since then.
int32_t g_deleted = 0;

// A pane that counts its deletion.
class CountedPane : public LoggingPane {
 public:
  explicit CountedPane(int32_t id) : LoggingPane(id) {}
  ~CountedPane() override { ++g_deleted; }
};

// A PaneConstructor takes no arguments, so the id has to be part of the type: each id gets a
// function of its own whose address can be registered.
template <int32_t Id>
CTN5Pane* MakeCounted() {
  return new CountedPane(Id);
}

// The script player's stand-in: it keeps the script it is handed.
vCCmdTarget* g_handed = nullptr;
int32_t g_handovers = 0;
// Owns the script through g_handed, as a player would own it. The test that uses it must destroy
// the last script itself, since no pane here does.
void TakeScript(CTN5Pane*, vCCmdTarget* script) {
  ++g_handovers;
  if (g_handed != nullptr) g_handed->destroy(1);
  g_handed = script;
}

// The answer to the 0xFF00000E query; a negative value makes the query fail with 16 and leaves the
// caller's variable unwritten.
int32_t g_modified = 0;
// Not owned. It points at a document on a test's stack, so that test sets it back to null before
// it returns.
CDocument* g_front = nullptr;
// For both queries param is the address of the caller's variable, carried as an integer; it is
// written only when set is 0. Other messages succeed without touching param.
ResultCode AnswerModified(uint32_t message, int64_t param, int32_t set) {
  if (message == 0xFF00000Eu && set == 0) {
    if (g_modified < 0) return 16;
    *reinterpret_cast<int32_t*>(static_cast<intptr_t>(param)) = g_modified;
  }
  if (message == kMessageFrontDocument && set == 0) {
    *reinterpret_cast<CDocument**>(static_cast<intptr_t>(param)) = g_front;
  }
  return kResultSuccess;
}

class PaneFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    SetAppUIManager(&manager_);
    manager_.SetPaneAnimation(0);
    // No shortcut files here: a manager that reads none.
    manager_.SetShortcutManager(new CTN3ShortcutManager());
    // The managers are created only after the application's UI manager, the animation setting and
    // the shortcut manager are in place.
    ASSERT_EQ(manager_.CreateManagers(), kResultSuccess);
    g_deleted = 0;
    Register(kPaneA, &MakeCounted<kPaneA>);
    Register(kPaneB, &MakeCounted<kPaneB>);
    Register(kFloatingColourPickerPaneId, &MakeCounted<kFloatingColourPickerPaneId>);
    Register(kNewFilePaneId, &MakeCounted<kNewFilePaneId>);
  }
  void TearDown() override {
    // Latest first, so that an id replaced twice ends with the class it had
    // before the test.
    while (!stand_ins_.empty()) stand_ins_.pop_back();
    RegisterScriptPlayerHandover(program_handover_);
    // Panes a test left on the closed list are deleted while the manager is still the
    // application's UI manager, which the next line ends.
    manager_.FlushClosedPanes();
    SetAppUIManager(nullptr);
    plat::HeadlessDialogs::Reset();
  }
  void Register(int32_t id, PaneConstructor make) {
    // Each registration lasts as long as its entry here, so a test may replace a class SetUp
    // registered; TearDown undoes them by popping, since a vector's own destruction promises no
    // order.
    stand_ins_.push_back(std::make_unique<ui_test::ScopedPaneClass>(id, make));
  }
  bool IsOpen(int32_t id) { return manager_.GetPane(id) != nullptr; }

  // The program's own handover, given back after each test.
  ScriptPlayerHandover program_handover_ = GetScriptPlayerHandover();
  // Members are destroyed in reverse order, so the backbone outlives the manager declared after
  // it.
  FakeBackbone backbone_;
  CTN3UIManager manager_;
  ui_test::PaneResources layouts_{kPaneA,
                                  kPaneB,
                                  kFloatingColourPickerPaneId,
                                  kSavePromptPaneId,
                                  kNewFilePaneId,
                                  kStickerPaneId,
                                  kScriptPlayerPaneId};
  std::vector<std::unique_ptr<ui_test::ScopedPaneClass>> stand_ins_;
};

TEST_F(PaneFactoryTest, TheTableHas75IdsAndOnlyTheyTakeAClass) {
  int32_t ids = 0;
  // Counting over the whole range finds a missing or an extra id alike, without repeating the
  // table here.
  for (int32_t id = 0; id < 200000; ++id) ids += IsFactoryPaneId(id) ? 1 : 0;
  EXPECT_EQ(ids, kFactoryPaneCount);
  EXPECT_EQ(RegisterPaneClass(999999, &MakeCounted<kPaneA>), kResultBadParameter);
  EXPECT_EQ(GetPaneClass(999999), nullptr);
  EXPECT_NE(GetPaneClass(kBusyPaneId), nullptr);  // the panes of this library are there from the start
  EXPECT_NE(GetPaneClass(kProgressPaneId), nullptr);
  EXPECT_NE(GetPaneClass(kSavePromptPaneId), nullptr);
  EXPECT_NE(GetPaneClass(kYesNoDialogPaneId), nullptr);
  EXPECT_EQ(GetPaneClass(kUnbuilt), nullptr);
}

TEST_F(PaneFactoryTest, APaneThatCannotBeMadeIsReportedAndOpeningStillAnswers0) {
  ui_test::AppStrings strings({{0xB2D05ED7u, u"That panel could not be opened."}});
  for (int32_t id : {kUnbuilt, 999999}) {
    plat::HeadlessDialogs::Reset();
    EXPECT_EQ(manager_.CreatePane(id, nullptr, nullptr), nullptr);
    EXPECT_EQ(manager_.OpenPane(id, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    // One box for the two calls: making a pane fails quietly, and only opening it tells the user.
    const std::vector<std::u16string> boxes = ui_test::BoxTexts();
    ASSERT_EQ(boxes.size(), 1u) << id;
    EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"That panel could not be opened."));
  }
  EXPECT_EQ(manager_.GetPaneList().count, 0);
}

TEST_F(PaneFactoryTest, OpeningShowsOnceAndTheToggleClosesWhatShows) {
  ASSERT_EQ(manager_.OpenPane(kPaneA, 5, 0, nullptr, 0, nullptr), kResultSuccess);
  auto* pane = static_cast<LoggingPane*>(manager_.GetPane(kPaneA));
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->IsShown());
  EXPECT_EQ(pane->setup_value, 5);
  EXPECT_EQ(pane->GetTarget(), &manager_);  // no target given: the UI manager
  // Cleared so that a second set-up would show: had the next opening reached the pane, the value
  // would be 6.
  pane->setup_value = 0;
  EXPECT_EQ(manager_.OpenPane(kPaneA, 6, 0, nullptr, 0, nullptr), kResultSuccess);
  EXPECT_EQ(pane->setup_value, 0);  // already showing: nothing happens
  EXPECT_TRUE(ui_test::BoxTexts().empty());
  // The fifth argument, 1, asks for a toggle. The pane is showing, so this call dismisses it, and
  // 1000 travels as the result instead of as a set-up value.
  EXPECT_EQ(manager_.OpenPane(kPaneA, 1000, 0, nullptr, 1, nullptr), kResultSuccess);
  EXPECT_EQ(pane->dismissed_with, 1000);  // the set-up words are the result
  EXPECT_FALSE(IsOpen(kPaneA));
  EXPECT_EQ(g_deleted, 0);
  manager_.FlushClosedPanes();
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(manager_.GetClosedList().count, 0);
  // Opening the id again makes a new pane.
  ASSERT_EQ(manager_.OpenPane(kPaneA, 0, 0, nullptr, 1, nullptr), kResultSuccess);
  // The toggle was asked for here too, but with nothing showing it opens the pane.
  EXPECT_TRUE(manager_.GetPane(kPaneA)->IsShown());
}

TEST_F(PaneFactoryTest, ThePanelSoloPaneClosesWhenAnotherPaneOpensUnlessSpared) {
  struct Case {
    int32_t opening;
    bool keep_solo;
    bool solo_closes;
  };
  // An ordinary pane closes the solo pane; the floating colour picker does not, and neither does
  // an ordinary pane once SetKeepSolo has been called.
  for (const Case& c : {Case{kPaneB, false, true}, Case{kFloatingColourPickerPaneId, false, false},
                        Case{kPaneB, true, false}}) {
    ASSERT_EQ(manager_.OpenPane(kPaneA, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    CTN5Pane* solo = manager_.GetPane(kPaneA);
    ASSERT_NE(solo, nullptr);
    manager_.GetPanelStateManager()->BeginSolo(solo);
    if (c.keep_solo) manager_.SetKeepSolo();
    g_deleted = 0;
    ASSERT_EQ(manager_.OpenPane(c.opening, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    EXPECT_EQ(!IsOpen(kPaneA), c.solo_closes) << c.opening;
    EXPECT_EQ(g_deleted, c.solo_closes ? 1 : 0) << "the closed solo pane is flushed at once";
    EXPECT_TRUE(manager_.GetPane(c.opening)->IsShown());
    EXPECT_EQ(manager_.GetKeepSolo(), 0) << "every opening clears the flag";
    // Tidy up for the next case.
    for (int32_t id : {kPaneA, c.opening}) {
      // In the first case the solo pane is already gone, so the lookup gives null and only the
      // pane just opened is dismissed.
      if (CTN5Pane* pane = manager_.GetPane(id)) {
        manager_.GetPanelStateManager()->EndSolo(pane, 0);
        pane->Dismiss(0, 1, 0);
      }
    }
    manager_.FlushClosedPanes();
  }
}

TEST_F(PaneFactoryTest, TheStickerPaneAndTheScriptPlayerGetTheirOwnSteps) {
  // Made with id -1, so that the right id afterwards can only have come from the factory's own
  // step.
  Register(kStickerPaneId, [] { return static_cast<CTN5Pane*>(new LoggingPane(-1)); });
  CTN5Pane* stickers = manager_.CreatePane(kStickerPaneId, nullptr, nullptr);
  ASSERT_NE(stickers, nullptr);
  EXPECT_EQ(stickers->GetPaneId(), kStickerPaneId);
  EXPECT_EQ(stickers->panelStateId, kStickerPanelStateKey);
  EXPECT_EQ(stickers->hasOptionsButton, 1);

  Register(kScriptPlayerPaneId, &MakeCounted<kScriptPlayerPaneId>);
  RegisterScriptPlayerHandover(&TakeScript);
  g_handovers = 0;
  auto* script = new vCCmdTarget();
  manager_.SetScriptForPlayer(script);
  CTN5Pane* player = manager_.CreatePane(kScriptPlayerPaneId, nullptr, nullptr);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(g_handovers, 1);
  EXPECT_EQ(g_handed, script);
  // The manager gives its script away with the handover, which is why the second player below
  // finds none to take.
  EXPECT_EQ(manager_.GetScriptForPlayer(), nullptr);
  player->Dismiss(0, 1, 0);
  manager_.FlushClosedPanes();
  ASSERT_NE(manager_.CreatePane(kScriptPlayerPaneId, nullptr, nullptr), nullptr);
  EXPECT_EQ(g_handovers, 1) << "a later player gets none";
  g_handed->destroy(1);
  g_handed = nullptr;
}

TEST_F(PaneFactoryTest, DeferDeleteQueuesOnceAndTheFlushDeletesOnce) {
  // Made directly and not by the manager, so it is in no pane list; deferring alone must be enough
  // to queue it.
  auto* object = new CountedPane(kPaneB);
  auto* area = new CTN3PanelHideData();
  area->pane = object;
  ASSERT_EQ(manager_.AddHideArea(area), kResultSuccess);
  ASSERT_EQ(manager_.AddHiddenPane(object), kResultSuccess);
  EXPECT_EQ(manager_.DeferDelete(object), kResultSuccess);
  EXPECT_EQ(manager_.DeferDelete(object), kResultSuccess);
  EXPECT_EQ(manager_.GetClosedList().count, 1);
  EXPECT_EQ(manager_.GetHideAreas().count, 0);  // its hide area and hidden entry went with it
  EXPECT_EQ(manager_.GetHiddenPanes().count, 0);
  EXPECT_EQ(g_deleted, 0);
  EXPECT_EQ(manager_.FlushClosedPanes(), kResultSuccess);
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(manager_.GetClosedList().count, 0);
  EXPECT_EQ(manager_.FlushClosedPanes(), kResultSuccess);  // an empty list stays so
  EXPECT_EQ(g_deleted, 1);
}

TEST_F(PaneFactoryTest, ClosingAPaneThatIsNotOpenQueuesNothingButDropsItsHideAreas) {
  // On the stack, so it must not reach the closed list: a flush would delete an object that was
  // never allocated with new.
  CountedPane stray(kPaneB);
  auto* area = new CTN3PanelHideData();
  area->pane = &stray;
  manager_.AddHideArea(area);
  manager_.AddHiddenPane(&stray);
  EXPECT_EQ(manager_.ClosePane(&stray), kResultSuccess);
  EXPECT_EQ(manager_.GetClosedList().count, 0);
  EXPECT_EQ(manager_.GetHideAreas().count, 0);
  EXPECT_EQ(manager_.GetHiddenPanes().count, 0);
  // A pane closed twice, or closed and deferred, is deleted once.
  CTN5Pane* open = manager_.CreatePane(kPaneA, nullptr, nullptr);
  ASSERT_NE(open, nullptr);
  manager_.ClosePane(open);
  manager_.ClosePane(open);
  manager_.DeferDelete(open);
  EXPECT_EQ(manager_.GetClosedList().count, 1);
  manager_.FlushClosedPanes();
  // The stray pane is still alive here, so the one deletion counted is that of the pane closed and
  // deferred above.
  EXPECT_EQ(g_deleted, 1);
  // A pane deleted on its own leaves no entry behind.
  CTN5Pane* gone = manager_.CreatePane(kPaneA, nullptr, nullptr);
  manager_.DeferDelete(gone);
  // Deletes the pane while it is still queued; the closed list must drop it, or the next flush
  // would delete it again.
  gone->destroy(1);
  EXPECT_EQ(manager_.GetPaneList().count, 0);
  EXPECT_EQ(manager_.GetClosedList().count, 0);
}

TEST_F(PaneFactoryTest, FileCloseAsksToSaveAChangedPaintingAndClosesAnUnchangedOne) {
  // The factory's own save prompt asks about the front painting.
  CDocument front;
  front.projectInfo.modified = 1;
  g_front = &front;
  backbone_.answer = &AnswerModified;
  g_modified = 1;
  EXPECT_EQ(manager_.CloseOrPromptToSave(), kResultSuccess);
  auto* prompt = dynamic_cast<CTN5SavePrompt*>(manager_.GetPane(kSavePromptPaneId));
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(prompt->IsShown());
  EXPECT_EQ(prompt->requestKind, 6);
  ASSERT_EQ(prompt->pendingDocuments.count, 1);
  EXPECT_EQ(prompt->pendingDocuments.data[0], static_cast<int64_t>(front.serial));
  // With a changed painting the close waits for the prompt, so message 0xFF00120E has not gone out
  // yet; it goes out below once the query answers 0.
  EXPECT_TRUE(backbone_.Of(0xFF00120Eu).empty());
  g_modified = 0;
  EXPECT_EQ(manager_.CloseOrPromptToSave(), kResultSuccess);
  ASSERT_EQ(backbone_.Of(0xFF00120Eu).size(), 1u);
  EXPECT_EQ(backbone_.Of(0xFF00120Eu)[0].set, 1);
  g_modified = -1;  // the query fails
  EXPECT_EQ(manager_.CloseOrPromptToSave(), 16);
  // Still the one message from the unchanged case: a failed query returns its own code and closes
  // nothing.
  EXPECT_EQ(backbone_.Of(0xFF00120Eu).size(), 1u);
  // File New's pane, for the UI manager.
  EXPECT_EQ(manager_.OpenNewFilePane(), kResultSuccess);
  ASSERT_NE(manager_.GetPane(kNewFilePaneId), nullptr);
  EXPECT_EQ(manager_.GetPane(kNewFilePaneId)->GetTarget(), &manager_);
  g_front = nullptr;
}

}  // namespace
