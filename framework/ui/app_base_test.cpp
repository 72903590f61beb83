/*
 * Checks the application object of the UI framework: its global pointer, the system cursor's
 * count, shape and saved state, application messages and their listeners, message boxes and the
 * busy mark. The tests drive CAppBase or the free functions, then read the effect back through the
 * plat layer, which holds the cursor count, the cursor shape and the recorded dialogs outside the
 * application object. That state and the main window pointer can outlast a single test, so the
 * fixture resets the platform state before a test and clears the pointer after it.
 */
#include "framework/ui/app_base.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/ui/window_base.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"

namespace {

class AppBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetCursorState();
    plat::HeadlessDialogs::Reset();
  }
  void TearDown() override {
    // The main window a test sets is a local of its body and is gone by now; the pointer must not
    // reach the next test.
    SetMainWindow(nullptr);
    plat::HeadlessDialogs::Reset();
  }
};

TEST_F(AppBaseTest, ApplicationPointerLivesWithTheObject) {
  EXPECT_EQ(GetApp(), nullptr);
  CWindowBase window;
  SetMainWindow(&window);
  EXPECT_EQ(GetMainWindow(), nullptr);  // no application object, no main window
  {
    CAppBase app;
    EXPECT_EQ(GetApp(), &app);
    // The window set before the object existed is still remembered: without an application the
    // pointer reads as null but is not lost.
    EXPECT_EQ(GetMainWindow(), &window);
    SetMainWindow(nullptr);
    EXPECT_EQ(GetMainWindow(), nullptr);
  }
  EXPECT_EQ(GetApp(), nullptr);
}

TEST_F(AppBaseTest, SystemCursorCountIsDrivenToExactlyShownOrHidden) {
  CAppBase app;
  EXPECT_EQ(app.IsSystemCursorVisible(), 1);

  // Whatever earlier calls left behind, one hide or show takes effect.
  plat::ShowCursor(true);
  plat::ShowCursor(true);
  // The return value is the resulting display count. After two extra shows a single decrement
  // would leave the cursor visible, so the hide has to go on until the count is -1.
  EXPECT_EQ(app.HideSystemCursor(), -1);
  // A repeated hide stays at -1 instead of sinking to -2, so one show is enough to undo it.
  EXPECT_EQ(app.HideSystemCursor(), -1);
  EXPECT_EQ(app.IsSystemCursorVisible(), 0);
  EXPECT_EQ(app.ShowSystemCursor(), 0);
  EXPECT_EQ(app.IsSystemCursorVisible(), 1);

  // The opposite case: three direct hides push the count well below zero, and one ShowSystemCursor
  // still has to end at exactly 0.
  for (int i = 0; i < 3; ++i) plat::ShowCursor(false);
  EXPECT_EQ(app.ShowSystemCursor(), 0);
  EXPECT_EQ(plat::CursorDisplayCount(), 0);
  app.HideAllCursors();
  EXPECT_EQ(plat::CursorDisplayCount(), -1);
  EXPECT_EQ(app.IsCustomCursorShown(), 0);  // no backdrop draws one
}

TEST_F(AppBaseTest, CursorTypeSetsTheShapeOnlyForStandardTypes) {
  CAppBase app;
  app.SetSystemCursorType(kCursorWait);
  EXPECT_EQ(app.GetSystemCursorType(), kCursorWait);
  EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kWait);

  // Type 7 has no standard shape. The type is remembered, while the shape stays the wait cursor
  // set above, which differs from the arrow and so proves that nothing was touched.
  app.SetSystemCursorType(7);
  EXPECT_EQ(app.GetSystemCursorType(), 7);
  EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kWait);

  // Showing the system cursor brings the arrow back.
  app.ShowSystemCursor();
  EXPECT_EQ(app.GetSystemCursorType(), kCursorArrow);
  EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kArrow);
}

// An application with its own cursor picture, as the program's has.
class OwnCursorApp : public CAppBase {
 public:
  void SetCustomSystemCursor() override {
    // The count shows how often the framework asks for the picture; the platform's answer is kept
    // apart in made, so a missing call and a refused image can be told from each other.
    ++calls;
    const uint32_t pixels[4] = {0xFF000000, 0xFFFFFFFF, 0x80FF0000, 0x00000000};
    made = plat::SetImageCursor(pixels, 2, 2, 2, 1, 1);
  }
  int32_t calls = 0;
  bool made = false;
};

TEST_F(AppBaseTest, TheOwnCursorTypeAsksTheApplicationForItsPicture) {
  OwnCursorApp app;
  app.SetSystemCursorType(kCursorCustom);
  EXPECT_EQ(app.calls, 1);
  EXPECT_TRUE(app.made);
  EXPECT_EQ(app.GetSystemCursorType(), kCursorCustom);
  EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kOwnImage);
  // Leaving the custom type sets the standard shape without asking for the picture again, so calls
  // stays at 1.
  app.SetSystemCursorType(kCursorHand);
  EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kHand);
  EXPECT_EQ(app.calls, 1);
}

TEST_F(AppBaseTest, TheOwnCursorTypeOfAnApplicationWithoutAPictureIsTheArrow) {
  CAppBase app;
  // The wait shape comes first so that the arrow seen below must have been set by the custom type
  // and is not just the starting shape.
  app.SetSystemCursorType(kCursorWait);
  app.SetSystemCursorType(kCursorCustom);
  EXPECT_EQ(app.GetSystemCursorType(), kCursorCustom);
  EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kArrow);
}

TEST_F(AppBaseTest, SavedCursorStateDoesNotNest) {
  CAppBase app;
  app.HideSystemCursor();
  app.SaveCursorStateAndShow();
  EXPECT_EQ(app.IsSystemCursorVisible(), 1);
  // A second save while the first holds must not record "visible".
  app.SaveCursorStateAndShow();
  app.RestoreCursorState();
  // The first save recorded "hidden" and the second left that record alone. Had it stored the
  // state of that moment, the restore would leave the cursor visible.
  EXPECT_EQ(app.IsSystemCursorVisible(), 0);
  EXPECT_EQ(plat::CursorDisplayCount(), -1);

  app.ShowSystemCursor();
  // The earlier restore used up the saved state. If it were still held, this call would hide the
  // cursor again.
  app.RestoreCursorState();  // nothing saved: nothing happens
  EXPECT_EQ(app.IsSystemCursorVisible(), 1);

  // The same pair the other way round: "visible" is saved, the cursor is hidden in between, and
  // the restore shows it again.
  app.SaveCursorStateAndShow();
  app.HideSystemCursor();
  app.RestoreCursorState();
  EXPECT_EQ(app.IsSystemCursorVisible(), 1);
}

TEST_F(AppBaseTest, CursorScopePairs) {
  {
    // Without an application object the pairs change nothing.
    HideCursorsRecord hidden;
    ShowCursorRecord shown;
    BeginHideCursors(&hidden);
    BeginShowCursor(&shown);
    // The end functions must accept records whose begin found no application object, and leave the
    // count at 0.
    EndShowCursor(&shown);
    EndHideCursors(&hidden);
    EXPECT_EQ(plat::CursorDisplayCount(), 0);
  }
  CAppBase app;
  HideCursorsRecord hidden;
  BeginHideCursors(&hidden);
  EXPECT_EQ(app.IsSystemCursorVisible(), 0);
  EXPECT_TRUE(AreCursorsHiddenForScope());
  ShowCursorRecord shown;
  // The show scope sits inside the hide scope and ends first, so its end returns to "hidden", the
  // state at its own begin, and not to the state before both.
  BeginShowCursor(&shown);
  EXPECT_EQ(app.IsSystemCursorVisible(), 1);
  EndShowCursor(&shown);
  EXPECT_EQ(app.IsSystemCursorVisible(), 0);
  EndHideCursors(&hidden);
  EXPECT_EQ(app.IsSystemCursorVisible(), 1);
  EXPECT_FALSE(AreCursorsHiddenForScope());
  EXPECT_EQ(plat::CursorDisplayCount(), 0);

  // A cursor that was hidden at the begin stays hidden at the end.
  app.HideSystemCursor();
  // The record was already used and ended above; a new begin has to fill it afresh with the
  // present hidden state.
  BeginShowCursor(&shown);
  EXPECT_EQ(app.IsSystemCursorVisible(), 1);
  EndShowCursor(&shown);
  EXPECT_EQ(app.IsSystemCursorVisible(), 0);
}

// Answers a fixed value to application messages and counts the questions.
class Listener : public vCCmdTarget {
 public:
  explicit Listener(int32_t answer) : answer_(answer) {}
  int32_t HandleAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t) override {
    ++asked;
    last_message = message;
    last_sender = sender;
    last_low = low;
    // Runs before the answer is returned, while the hub is still walking its list, so a test can
    // change the list in the middle of a call.
    if (on_ask) on_ask();
    return answer_;
  }
  int asked = 0;
  uint32_t last_message = 0;
  vCCmdTarget* last_sender = nullptr;
  int32_t last_low = 0;
  // A plain function pointer, so a lambda stored here cannot capture anything.
  void (*on_ask)() = nullptr;

 private:
  // 0 means "not answered" and lets the message travel on; another value stops it.
  int32_t answer_;
};

// Replaces the application's own message handler with a settable answer, so a test decides whether
// a message gets past the application to the listeners.
class AnsweringApp : public CAppBase {
 public:
  int32_t HandleAppMessage(uint32_t, vCCmdTarget*, int32_t, int32_t) override {
    ++asked;
    return answer;
  }
  int32_t answer = 0;
  int asked = 0;
};

TEST_F(AppBaseTest, AppMessageGoesToTheApplicationThenListenersUntilOneAnswers) {
  AnsweringApp app;
  Listener silent(0);
  Listener answering(7);
  Listener never(9);
  app.AddListener(&silent);
  app.AddListener(&answering);
  app.AddListener(&never);
  vCCmdTarget sender;

  // The application and silent both return 0, answering returns 7, and the walk ends there, so
  // never is not asked.
  EXPECT_EQ(app.SendAppMessage(0xF1000301, &sender, 40, 0), 7);
  EXPECT_EQ(app.asked, 1);
  EXPECT_EQ(silent.asked, 1);
  EXPECT_EQ(answering.last_message, 0xF1000301u);
  EXPECT_EQ(answering.last_sender, &sender);
  EXPECT_EQ(answering.last_low, 40);
  EXPECT_EQ(never.asked, 0);

  app.answer = 3;
  EXPECT_EQ(app.SendAppMessage(0xF1000301, &sender, 0, 0), 3);
  EXPECT_EQ(silent.asked, 1);  // the application answered first

  app.answer = 0;
  app.RemoveListener(&answering);
  app.RemoveListener(&never);
  // With the other two removed, silent is the last to be asked. Nobody answers, and the result is
  // 0.
  EXPECT_EQ(app.SendAppMessage(0xF1000301, &sender, 0, 0), 0);
  EXPECT_EQ(silent.asked, 2);
}

TEST_F(AppBaseTest, HubRemovesOneEntryAndSurvivesRemovalDuringTheCall) {
  CMessageHub hub;
  Listener twice(0);
  hub.AddListener(&twice);
  hub.AddListener(&twice);
  // The same listener may be in the list twice, and a removal takes out one entry: 2 becomes 1,
  // then 0.
  hub.RemoveListener(&twice);
  EXPECT_EQ(hub.GetListenerCount(), 1);
  hub.RemoveListener(&twice);
  hub.RemoveListener(&twice);  // not there: nothing
  EXPECT_EQ(hub.GetListenerCount(), 0);

  // Listeners that take entries out of the list while they are asked.
  static CMessageHub* current_hub;
  // Static because the lambdas below cannot capture locals; they reach the hub and the listeners
  // through these pointers.
  static Listener* first;
  static Listener* second;
  current_hub = &hub;
  Listener leaving(0);
  Listener after(0);
  first = &leaving;
  second = &after;
  leaving.on_ask = [] { current_hub->RemoveListener(first); };
  hub.AddListener(&leaving);
  hub.AddListener(&after);
  // leaving takes itself out while being asked, which moves after into its place. A walk that
  // simply stepped on would skip after; it must still be asked once.
  EXPECT_EQ(hub.HandleAppMessage(1, nullptr, 0, 0), 0);
  EXPECT_EQ(leaving.asked, 1);
  EXPECT_EQ(after.asked, 1);
  EXPECT_EQ(hub.GetListenerCount(), 1);

  // One that empties the list: the removed entries are never asked again.
  hub.RemoveListener(&after);
  leaving.on_ask = [] {
    current_hub->RemoveListener(first);
    current_hub->RemoveListener(second);
  };
  hub.AddListener(&leaving);
  hub.AddListener(&after);
  EXPECT_EQ(hub.HandleAppMessage(1, nullptr, 0, 0), 0);
  EXPECT_EQ(leaving.asked, 2);
  // Still 1 from the first walk: this time after was removed before its turn came.
  EXPECT_EQ(after.asked, 1);
  EXPECT_EQ(hub.GetListenerCount(), 0);
}

TEST_F(AppBaseTest, MessageBoxIsOwnedByTheMainWindowOrNone) {
  CAppBase app;
  EXPECT_EQ(ShowMessageBox(vCString(u"no window"), vCString(u"Caption")), plat::kMessageBoxAnswerOk);

  CWindowBase window;
  plat::WindowHandle handle = plat::CreateNativeWindow();
  window.SetWindowHandle(handle);
  SetMainWindow(&window);
  // The queued answer is handed to the next box; the first box had none queued and got the OK
  // answer.
  plat::HeadlessDialogs::QueueMessageBoxAnswer(2);
  EXPECT_EQ(ShowMessageBox(vCString(u"owned"), vCString(u"Caption")), 2);

  const std::vector<plat::MessageBoxRecord> boxes = plat::HeadlessDialogs::MessageBoxes();
  // Must stop the test when the count is wrong, since the lines below index both records.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].text, u"no window");
  EXPECT_EQ(boxes[0].caption, u"Caption");
  EXPECT_EQ(boxes[1].owner, handle);
  EXPECT_EQ(boxes[1].buttons, plat::MessageBoxButtons::kOk);
  plat::DestroyNativeWindow(handle);
}

TEST_F(AppBaseTest, BusyMark) {
  CAppBase app;
  EXPECT_EQ(app.IsBusy(), 0);
  app.SetBusy();
  EXPECT_EQ(app.IsBusy(), 1);
  app.ClearBusy();
  EXPECT_EQ(app.IsBusy(), 0);
}

}  // namespace
