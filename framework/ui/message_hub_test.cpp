#include "framework/ui/message_hub.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "platform/events.h"

namespace {

class Probe : public vCCmdTarget {
 public:
  Probe(std::vector<int>* log, int id, int32_t answer) : log_(log), id_(id), answer_(answer) {}
  int32_t HandleAppMessage(uint32_t, vCCmdTarget*, int32_t, int32_t) override {
    log_->push_back(id_);
    // Runs after the id is logged and before the answer is returned, so a hook changes the list in
    // the middle of the hub's loop.
    if (on_ask) on_ask();
    return answer_;
  }
  std::function<void()> on_ask;

 private:
  std::vector<int>* log_;
  int id_;
  int32_t answer_;
};

TEST(MessageHub, AListenerRemovedDuringTheCallIsNotAskedAndOneAddedWaitsForTheNext) {
  CMessageHub hub;
  std::vector<int> log;
  Probe first(&log, 1, 0);
  // Its answer of 5 would end the call and be returned, so a result of 0 also proves it was not
  // asked.
  auto* doomed = new Probe(&log, 2, 5);
  Probe third(&log, 3, 0);
  Probe late(&log, 4, 0);
  first.on_ask = [&] {
    hub.RemoveListener(doomed);
    delete doomed;  // gone before its turn: never touched again
    hub.AddListener(&late);
  };
  hub.AddListener(&first);
  hub.AddListener(doomed);
  hub.AddListener(&third);
  EXPECT_EQ(hub.HandleAppMessage(1, nullptr, 0, 0), 0);
  EXPECT_EQ(log, (std::vector<int>{1, 3}));

  // The hook has to go first: a second run would delete doomed again.
  first.on_ask = nullptr;
  log.clear();
  EXPECT_EQ(hub.HandleAppMessage(1, nullptr, 0, 0), 0);
  EXPECT_EQ(log, (std::vector<int>{1, 3, 4}));
}

TEST(MessageHub, LongListsKeepTheirOrder) {
  CMessageHub hub;
  std::vector<int> log;
  std::vector<Probe*> probes;
  // 40 listeners exceed the 16 slots of the stack copy, so this call goes through the heap copy.
  for (int i = 0; i < 40; ++i) {
    probes.push_back(new Probe(&log, i, i == 30 ? 9 : 0));
    hub.AddListener(probes.back());
  }
  EXPECT_EQ(hub.HandleAppMessage(1, nullptr, 0, 0), 9);
  // Probe 30 answers 9 and ends the call, so ids 0 to 30 are logged and 31 to 39 are not asked.
  ASSERT_EQ(log.size(), 31u);
  for (int i = 0; i <= 30; ++i) EXPECT_EQ(log[static_cast<size_t>(i)], i);
  for (Probe* probe : probes) delete probe;
}

class RecordingShortcuts : public CShortcutManagerBase {
 public:
  struct Call {
    int32_t key_code, shift, control, alt;
  };
  std::vector<Call> calls;
  ResultCode answer = kResultSuccess;
  // What the command does while it runs, as a nested pump would.
  std::function<void()> running;
  ResultCode HandleShortcut(int32_t key_code, int32_t shift, int32_t control, int32_t alt) override {
    calls.push_back({key_code, shift, control, alt});
    // HandleKeyDown has already set the consumed flag to 1 here, so the hook can see and clear it.
    if (running) running();
    return answer;
  }
};

// The key state is that of the last key message taken from the queue.
void Press(uint32_t virtual_key) {
  plat::PostThreadMessage(plat::kKeyDownMessage, virtual_key, 0);
  plat::Message message;
  ASSERT_TRUE(plat::GetMessage(message));
}

TEST(ShortcutManagerBase, KeysBecomeKeyCodesWithTheModifierState) {
  plat::ResetMessageQueue();
  RecordingShortcuts shortcuts;
  for (uint32_t modifier : {0x10u, 0x11u, 0x12u, 0x5Bu, 0xA0u, 0xA5u})
    EXPECT_EQ(shortcuts.HandleKeyDown(modifier), kResultSuccess);
  EXPECT_TRUE(shortcuts.calls.empty());

  Press(plat::kVirtualKeyShift);
  shortcuts.answer = kResultHandled;
  EXPECT_EQ(shortcuts.HandleKeyDown('A'), kResultHandled);
  EXPECT_EQ(shortcuts.WasConsumed(), 1);
  Press(plat::kVirtualKeyControl);
  shortcuts.answer = kResultSuccess;
  // The answer is not kResultHandled, so the flag left at 1 by the press before drops back to 0.
  EXPECT_EQ(shortcuts.HandleKeyDown(0x74), kResultSuccess);  // F5
  EXPECT_EQ(shortcuts.WasConsumed(), 0);
  ASSERT_EQ(shortcuts.calls.size(), 2u);
  EXPECT_EQ(shortcuts.calls[0].key_code, 65);
  EXPECT_EQ(shortcuts.calls[0].shift, 1);
  EXPECT_EQ(shortcuts.calls[0].control, 0);
  EXPECT_EQ(shortcuts.calls[1].key_code, -244);
  EXPECT_EQ(shortcuts.calls[1].control, 1);
  plat::ResetMessageQueue();

  // The first twelve pairs come from the key table; the last six are not in it and get their code
  // from the keyboard layout, 0 for a key without a character.
  const struct {
    uint32_t virtual_key;
    int32_t key_code;
  } kCodes[] = {{0x70, -248}, {0x7B, -237}, {0x2E, 127}, {0x2D, -228}, {0x25, -256}, {0x26, -254},
                {0x27, -255}, {0x28, -253}, {0x24, -252}, {0x23, -251}, {0x21, -250}, {0x22, -249},
                {'7', '7'},   {0xBD, '-'},  {0xC0, '`'},  {0x6B, '+'},  {0x0D, 13},   {0x90, 0}};
  for (const auto& c : kCodes) EXPECT_EQ(KeyCodeFromVirtualKey(c.virtual_key), c.key_code) << c.virtual_key;
}

TEST(ShortcutManagerBase, NoShortcutRunsWhileAModalWidgetIsOpenUnlessAlwaysActive) {
  RecordingShortcuts shortcuts;
  shortcuts.answer = kResultHandled;
  EXPECT_EQ(shortcuts.HandleKeyDown('S'), kResultHandled);
  CBackdrop backdrop;
  CWidget dialog;
  backdrop.PushModal(&dialog);
  shortcuts.answer = kResultSuccess;
  // The modal check returns before the flag is written or the manager asked, so the call count
  // stays at 1.
  EXPECT_EQ(shortcuts.HandleKeyDown('S'), kResultSuccess);
  EXPECT_EQ(shortcuts.calls.size(), 1u);
  EXPECT_EQ(shortcuts.WasConsumed(), 1);  // keeps its value
  shortcuts.SetAlwaysActive(1);
  EXPECT_EQ(shortcuts.HandleKeyDown('S'), kResultSuccess);
  EXPECT_EQ(shortcuts.calls.size(), 2u);
  EXPECT_EQ(shortcuts.WasConsumed(), 0);
  // Taken off while both objects still exist; dialog, declared last, is destroyed first.
  backdrop.PopModal();
}

// A command that pumps messages sees its key's character come while it runs:
// the window swallows it then, and the next key's character is not taken
// for it afterwards.
TEST(ShortcutManagerBase, AKeysCharacterHandedOnWhileItsCommandRunsIsSwallowedOnce) {
  RecordingShortcuts shortcuts;
  shortcuts.answer = kResultHandled;
  int32_t swallowed = 0;
  shortcuts.running = [&] {
    if (shortcuts.WasConsumed() != 0) {
      shortcuts.ClearConsumed();
      ++swallowed;
    }
  };
  EXPECT_EQ(shortcuts.HandleKeyDown(0x09), kResultHandled);  // Tab
  EXPECT_EQ(swallowed, 1) << "its character, during the command";
  // A handled answer leaves the flag as the command left it; setting it after the command instead
  // would give 1 here.
  EXPECT_EQ(shortcuts.WasConsumed(), 0) << "nothing left to swallow";
  // A key no shortcut takes swallows nothing, whatever ran.
  shortcuts.running = nullptr;
  shortcuts.answer = kResultSuccess;
  EXPECT_EQ(shortcuts.HandleKeyDown('Q'), kResultSuccess);
  EXPECT_EQ(shortcuts.WasConsumed(), 0);
}

TEST(ShortcutManagerBase, TheApplicationForgetsAManagerThatGoes) {
  CAppBase app;
  auto* shortcuts = new RecordingShortcuts();
  app.SetShortcutManager(shortcuts);
  // The destructor clears the application's pointer only when it equals the manager being
  // destroyed.
  delete new RecordingShortcuts();  // another manager going changes nothing
  EXPECT_EQ(app.GetShortcutManager(), shortcuts);
  delete shortcuts;
  EXPECT_EQ(app.GetShortcutManager(), nullptr);
}

}  // namespace
