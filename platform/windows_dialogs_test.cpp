/*
 * Checks cursors, window timers and message boxes through the public platform calls, with a
 * hand-moved clock and scripted answers in place of real time and a real user. The cursor state,
 * message queue, clock and dialog script are shared by the whole process, so tests that depend on
 * them reset them at the start and again at the end. The last test also changes the backend and
 * PATH for a moment and has to put both back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/windows.h"

namespace {

// The count has no stop at 0 in either direction: two hides reach -2 and three shows end at 1. The
// reset has to restore both the count and the arrow.
TEST(Cursors, EveryShowOrHideMovesTheCountByOne) {
  plat::ResetCursorState();
  EXPECT_EQ(plat::ShowCursor(false), -1);
  EXPECT_EQ(plat::ShowCursor(false), -2);
  EXPECT_EQ(plat::ShowCursor(true), -1);
  EXPECT_EQ(plat::ShowCursor(true), 0);
  EXPECT_EQ(plat::ShowCursor(true), 1);
  EXPECT_EQ(plat::CursorDisplayCount(), 1);
  plat::SetStandardCursor(plat::StandardCursor::kTextBeam);
  EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kTextBeam);
  plat::ResetCursorState();
  EXPECT_EQ(plat::CursorDisplayCount(), 0);
  EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kArrow);
}

TEST(Cursors, AnImageCursorThatCannotBeMadeIsTheArrow) {
  plat::ResetCursorState();
  // Six pixels are two rows of stride 3, enough for the one case that succeeds: 2 by 2 with a
  // spare pixel after each row.
  const uint32_t pixels[6] = {0xFF000000, 0xFFFFFFFF, 0, 0x80FF0000, 0, 0};
  struct Case {
    const uint32_t* pixels;
    int32_t width, height, stride, hot_x, hot_y;
    bool made;
  };
  // Refused in turn: no pixels, width 0, stride 1 under width 2, a hot spot at x 2 of a width of
  // 2, a hot spot at y -1, and a width of 257. The last claims more pixels than the array holds,
  // so it has to be refused before any are read.
  const Case cases[] = {
      {pixels, 2, 2, 3, 1, 1, true},   {nullptr, 2, 2, 2, 0, 0, false}, {pixels, 0, 2, 2, 0, 0, false},
      {pixels, 2, 2, 1, 0, 0, false},  {pixels, 2, 2, 2, 2, 0, false},  {pixels, 2, 2, 2, 0, -1, false},
      {pixels, 257, 1, 257, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Starts each case from a cursor that is neither expected result, so an arrow afterwards comes
    // from the refused call and is not left over.
    plat::SetStandardCursor(plat::StandardCursor::kWait);
    EXPECT_EQ(plat::SetImageCursor(c.pixels, c.width, c.height, c.stride, c.hot_x, c.hot_y), c.made) << c.width;
    EXPECT_EQ(plat::CurrentStandardCursor(), c.made ? plat::StandardCursor::kOwnImage : plat::StandardCursor::kArrow);
  }
  plat::ResetCursorState();
}

TEST(WindowTimers, SetKillAndEndWithTheWindow) {
  plat::WindowHandle window = plat::CreateNativeWindow();
  plat::WindowHandle other = plat::CreateNativeWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(other, nullptr);

  EXPECT_TRUE(plat::SetTimer(window, 31, 100));
  EXPECT_TRUE(plat::SetTimer(window, 0, 10));
  EXPECT_TRUE(plat::SetTimer(window, 0, 20));  // restarts, still one timer
  EXPECT_TRUE(plat::SetTimer(other, 5, 10));
  // Id 31 was set first but is listed last: the order is by id, not by time of setting.
  EXPECT_EQ(plat::ActiveTimers(window), (std::vector<uint32_t>{0, 31}));

  EXPECT_TRUE(plat::KillTimer(window, 31));
  EXPECT_FALSE(plat::KillTimer(window, 31));
  EXPECT_FALSE(plat::KillTimer(window, 5));  // the other window's timer stays
  EXPECT_EQ(plat::ActiveTimers(window), (std::vector<uint32_t>{0}));
  EXPECT_EQ(plat::ActiveTimers(other), (std::vector<uint32_t>{5}));

  plat::DestroyNativeWindow(window);
  // A stale handle is refused, never used.
  EXPECT_FALSE(plat::IsNativeWindow(window));
  EXPECT_FALSE(plat::SetTimer(window, 1, 10));
  EXPECT_FALSE(plat::KillTimer(window, 0));
  EXPECT_TRUE(plat::ActiveTimers(window).empty());
  EXPECT_FALSE(plat::SetTimer(nullptr, 1, 10));
  plat::DestroyNativeWindow(window);  // twice does nothing
  plat::DestroyNativeWindow(other);
}

// The ids of the timer messages that can be taken now, in order.
std::vector<uint64_t> TakeTimerMessages(plat::WindowHandle window) {
  std::vector<uint64_t> ids;
  plat::Message message;
  // The loop ends only because each message found is also removed. The range holds just the timer
  // message, and a null window takes the timers of every window.
  while (plat::PeekMessage(message, window, plat::kTimerMessage, plat::kTimerMessage, true)) {
    EXPECT_EQ(message.window, window);
    ids.push_back(message.wparam);
  }
  return ids;
}

TEST(WindowTimers, TheyComeOutOfTheQueueAtTheirPeriod) {
  plat::ResetMessageQueue();
  // The clock stands 16 ms before its wrap: timer 8 falls due before it, after 10 ms, while timers
  // 9 and 7 fall due at readings 14 and 34, after it.
  plat::ManualClock::SetMilliseconds(0xFFFFFFF0u);  // the periods run across the clock's wrap
  plat::WindowHandle window = plat::CreateNativeWindow();
  plat::WindowHandle other = plat::CreateNativeWindow();
  ASSERT_TRUE(plat::SetTimer(window, 7, 50));
  ASSERT_TRUE(plat::SetTimer(window, 8, 0));  // the least interval, 10 ms
  ASSERT_TRUE(plat::SetTimer(other, 9, 30));

  plat::ManualClock::Advance(9);
  EXPECT_TRUE(TakeTimerMessages(nullptr).empty());
  plat::ManualClock::Advance(1);
  EXPECT_EQ(TakeTimerMessages(window), (std::vector<uint64_t>{8}));
  // Four periods of 10 pass unseen: one message, and the next period starts
  // now; the timer due longest comes first.
  plat::ManualClock::Advance(40);
  // At 50 ms timer 8 has been due since 20 and timer 7 only since now, hence 8 before 7. Timer 9
  // is due as well but belongs to the other window.
  EXPECT_EQ(TakeTimerMessages(window), (std::vector<uint64_t>{8, 7}));
  EXPECT_EQ(TakeTimerMessages(other), (std::vector<uint64_t>{9}));
  plat::ManualClock::Advance(9);
  EXPECT_TRUE(TakeTimerMessages(nullptr).empty());

  // Whatever else waits comes first; a killed timer sends nothing more.
  plat::ManualClock::Advance(1);
  // Posted at 60 ms, when timer 8 is already due again, so the order of the next two messages
  // shows that posted ones go ahead of timers.
  plat::PostMessage(window, 0x8300, 0, 0);
  plat::Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.message, 0x8300u);
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.message, plat::kTimerMessage);
  EXPECT_EQ(message.wparam, 8u);
  EXPECT_TRUE(plat::KillTimer(window, 8));
  plat::ManualClock::Advance(100);
  // Timer 7 was due at 100 and 150 ms and it is now 160, yet one message comes.
  EXPECT_EQ(TakeTimerMessages(window), (std::vector<uint64_t>{7}));
  plat::DestroyNativeWindow(window);
  plat::DestroyNativeWindow(other);
  plat::ManualClock::Advance(100);
  EXPECT_TRUE(TakeTimerMessages(nullptr).empty());
  plat::ResetMessageQueue();
  plat::ManualClock::Reset();
}

TEST(MessageBoxes, HeadlessBoxesAreRecordedAndAnswerFromTheScript) {
  plat::HeadlessDialogs::Reset();
  plat::WindowHandle owner = plat::CreateNativeWindow();
  plat::HeadlessDialogs::QueueMessageBoxAnswer(7);
  plat::HeadlessDialogs::QueueMessageBoxAnswer(2);

  int opened = 0;
  plat::HeadlessDialogs::SetMessageBoxOpenCallback([&](const plat::MessageBoxRecord& box) {
    ++opened;
    // The record is there while the box is open.
    EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().back().text, box.text);
  });
  EXPECT_EQ(plat::MessageBox(owner, u"first", u"Error.", plat::MessageBoxButtons::kOk), 7);
  EXPECT_EQ(plat::MessageBox(nullptr, u"second", nullptr, plat::MessageBoxButtons::kOk), 2);
  // Both scripted answers are used up by now, so the third box falls back to OK. The null text is
  // recorded as an empty string.
  EXPECT_EQ(plat::MessageBox(nullptr, nullptr, u"third", plat::MessageBoxButtons::kOk), plat::kMessageBoxAnswerOk);
  EXPECT_EQ(opened, 3);

  const std::vector<plat::MessageBoxRecord> boxes = plat::HeadlessDialogs::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].owner, owner);
  EXPECT_EQ(boxes[0].text, u"first");
  EXPECT_EQ(boxes[0].caption, u"Error.");
  EXPECT_EQ(boxes[1].owner, nullptr);
  EXPECT_EQ(boxes[1].caption, u"");
  EXPECT_EQ(boxes[2].text, u"");

  // Without the headless backend nothing is recorded and the box answers OK
  // (with no dialog program to be found, so that none holds the test up).
  const char* path = std::getenv("PATH");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved_path = path != nullptr ? path : "";
  setenv("PATH", "", 1);
  plat::SelectBackend(plat::Backend::kX11);
  // An answer is left waiting in the script, so an OK below shows that the real backend does not
  // draw on it.
  plat::HeadlessDialogs::QueueMessageBoxAnswer(7);
  const int32_t answer = plat::MessageBox(owner, u"real", u"Error.", plat::MessageBoxButtons::kOk);
  // Backend and PATH are put back before the results are checked. A PATH that was not set is
  // removed again, since an empty one is not the same.
  plat::SelectBackend(plat::Backend::kHeadless);
  if (path != nullptr) {
    setenv("PATH", saved_path.c_str(), 1);
  } else {
    unsetenv("PATH");
  }
  EXPECT_EQ(answer, plat::kMessageBoxAnswerOk);
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 3u);

  plat::HeadlessDialogs::Reset();
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  plat::DestroyNativeWindow(owner);
}

}  // namespace
