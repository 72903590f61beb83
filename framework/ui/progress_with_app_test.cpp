/*
 * Checks vCProgress with time moved by hand. The fixture puts a RecordingListener on the
 * application; a test makes a reporter, steps the clock with At, reports progress and compares the
 * recorded notices with the expected ones, while the listener's answers decide what the reporter
 * gets back. Construction sends the begin notice and destruction the end notice, so several tests
 * keep the reporter in an inner block and read the list after it.
 */
#include "framework/core/progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "framework/ui/app_base.h"
#include "platform/clock.h"
#include "platform/cursors.h"

namespace {

struct Notice {
  uint32_t message;
  uint32_t at;  // milliseconds since the test's start
  int64_t param;
  int32_t mode;  // read from the sender, as the display panes do
};

// Listens to the application's messages, records the progress notices and
// answers each kind of notice with a value the test chooses.
class RecordingListener : public vCCmdTarget {
 public:
  int32_t HandleAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) override {
    auto* progress = dynamic_cast<vCProgress*>(sender);
    notices.push_back({message, plat::MillisecondClock() - start, JoinParam(low, high),
                       progress != nullptr ? progress->GetMode() : -1});
    // The answer is picked by offset from the begin message, which needs the four ids to be
    // consecutive in the order begin, show, update, end. Other messages are recorded too, but
    // answered with 0.
    if (message >= kProgressBeginMessage && message <= kProgressEndMessage) {
      return answers[message - kProgressBeginMessage];
    }
    return 0;
  }

  std::vector<uint32_t> Messages() const {
    std::vector<uint32_t> ids;
    for (const Notice& n : notices) ids.push_back(n.message);
    return ids;
  }

  uint32_t start = 0;
  int32_t answers[4] = {0, 0, 0, 0};  // begin, show, update, end
  std::vector<Notice> notices;
};

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ManualClock::Reset();
    plat::ResetCursorState();
    app_.AddListener(&listener_);
  }
  void TearDown() override {
    // listener_ is declared after app_ and so destroyed first; taking it off here keeps the
    // application from holding a dead pointer.
    app_.RemoveListener(&listener_);
    plat::ManualClock::Reset();
    plat::ResetCursorState();
  }

  // Moves the clock to ms after the test's start.
  void At(uint32_t ms) { plat::ManualClock::Advance(ms - (plat::MillisecondClock() - listener_.start)); }

  CAppBase app_;
  RecordingListener listener_;
};

constexpr uint32_t kBegin = kProgressBeginMessage;
constexpr uint32_t kShow = kProgressShowMessage;
constexpr uint32_t kUpdate = kProgressUpdateMessage;
constexpr uint32_t kEnd = kProgressEndMessage;

TEST_F(ProgressTest, ShortOperationSendsOnlyBeginAndEnd) {
  {
    vCProgress progress(100, vCString(u"Saving"), vCProgress::kModeProgress);
    EXPECT_EQ(progress.GetTitle(), vCString(u"Saving"));
    // At takes absolute times that must not go down within a test, since its step is an unsigned
    // difference. The loop stops at 199 ms, just short of the 200 ms at which the next test
    // expects the show notice.
    for (uint32_t ms = 1; ms < 200; ++ms) {
      At(ms);
      ASSERT_EQ(progress.Advance(0), kResultSuccess);
    }
    EXPECT_FLOAT_EQ(progress.GetFraction(), 0.0f);
  }
  EXPECT_EQ(listener_.Messages(), (std::vector<uint32_t>{kBegin, kEnd}));
  for (const Notice& n : listener_.notices) {
    EXPECT_EQ(n.param, 0);
    EXPECT_EQ(n.mode, vCProgress::kModeProgress);  // the sender is the reporter
  }
}

TEST_F(ProgressTest, ShowsAfterTheDelayThenUpdatesAtMostEveryInterval) {
  // Started just before the millisecond clock wraps: elapsed times are unsigned.
  plat::ManualClock::SetMilliseconds(0xFFFFFFFFu - 300);
  // Taken after the clock was set, so notice times count from here. The clock wraps to 0 after 301
  // ms, in the middle of the updates, and the unsigned differences still come out as 302, 353 and
  // so on.
  listener_.start = plat::MillisecondClock();
  {
    vCProgress progress(1000, vCString(), vCProgress::kModeBusy);
    for (uint32_t ms = 1; ms <= 1000; ++ms) {
      At(ms);
      ASSERT_EQ(progress.Advance(1), kResultSuccess);
    }
    // The count filled up at 1000 ms, 35 ms after the update at 965, so the full value goes out in
    // no update, and these repeats stay silent however long they go on.
    for (uint32_t ms = 1001; ms <= 1300; ++ms) {  // already at the end
      At(ms);
      ASSERT_EQ(progress.Report(1.0f), kResultSuccess);
    }
  }
  const std::vector<Notice>& notices = listener_.notices;
  ASSERT_GE(notices.size(), 4u);
  EXPECT_EQ(notices.front().message, kBegin);
  EXPECT_EQ(notices[1].message, kShow);
  EXPECT_EQ(notices[1].at, 200u);
  EXPECT_EQ(notices.back().message, kEnd);
  EXPECT_EQ(notices.back().at, 1300u);

  // The report that finds the display shown updates at once (more than 50 ms
  // have passed since construction), later ones at least 50 ms apart.
  uint32_t last = 0;
  for (size_t i = 2; i + 1 < notices.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(notices[i].message, kUpdate);
    EXPECT_EQ(notices[i].mode, vCProgress::kModeBusy);
    if (i == 2) {
      EXPECT_EQ(notices[i].at, 200u);
    } else {
      EXPECT_GT(notices[i].at - last, 50u);
    }
    EXPECT_LE(notices[i].at, 1000u);  // nothing once the end was reported
    const float fraction = static_cast<float>(notices[i].at) / 1000.0f;  // count / total in float
    // One count per millisecond makes the count equal the notice's time: at 200 ms the fraction is
    // 0.2 and the parameter 0.2 * 16777215, rounded to 3355443.
    EXPECT_EQ(notices[i].param, std::lround(static_cast<double>(fraction) * 0xFFFFFF));
    last = notices[i].at;
  }
  // The gap must exceed 50 ms, so updates fall 51 ms apart: 200 + 15 * 51 = 965, and the next
  // would be due at 1016, past the end.
  EXPECT_EQ(notices.size(), 2u + 16u + 1u);  // updates at 200, 251, ..., 965
}

TEST_F(ProgressTest, UpdateParameterIsTheRoundedFraction) {
  struct Case {
    float fraction;
    int64_t param;
  };
  const Case cases[] = {
      {0.0f, 0},
      {0.25f, 4194304},  // 4194303.75
      {0.5f, 8388608},   // 8388607.5, to nearest even
      {1.0f, 0xFFFFFF},
      // Out of range (a count past its total, a total of 0) stays on the scale.
      {1.5f, 0xFFFFFF},
      {-0.25f, 0},
      {std::numeric_limits<float>::infinity(), 0xFFFFFF},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  uint32_t ms = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    vCProgress progress(1, vCString(), vCProgress::kModeProgress);
    // Each new reporter has to wait out its own delay, so the absolute target grows with each
    // case: 201, 402, 603.
    ms += 201;
    At(ms);
    // Drops this reporter's begin notice and the previous one's end notice, which leaves show at
    // index 0 and update at index 1.
    listener_.notices.clear();
    EXPECT_EQ(progress.Report(c.fraction), kResultSuccess);
    ASSERT_EQ(listener_.Messages(), (std::vector<uint32_t>{kShow, kUpdate}));
    EXPECT_EQ(listener_.notices[1].param, c.param);
  }
}

TEST_F(ProgressTest, StepsAndTotals) {
  vCProgress progress(8, vCString(), vCProgress::kModeProgress);
  At(300);
  EXPECT_EQ(progress.Advance(2), kResultSuccess);  // show, then update 2 / 8
  EXPECT_EQ(progress.GetCount(), 2);
  EXPECT_FLOAT_EQ(progress.GetFraction(), 0.25f);
  // Both SetProgress calls fall in the same millisecond as the first update, so they change the
  // count and total without sending a notice.
  EXPECT_EQ(progress.SetProgress(3, -1), kResultSuccess);  // keeps the total
  EXPECT_EQ(progress.GetTotal(), 8);
  EXPECT_FLOAT_EQ(progress.GetFraction(), 0.375f);
  EXPECT_EQ(progress.SetProgress(3, 4), kResultSuccess);
  EXPECT_EQ(progress.GetTotal(), 4);
  EXPECT_FLOAT_EQ(progress.GetFraction(), 0.75f);
  At(400);
  EXPECT_EQ(progress.Advance(1), kResultSuccess);
  EXPECT_EQ(progress.GetCount(), 4);
  ASSERT_EQ(listener_.Messages(), (std::vector<uint32_t>{kBegin, kShow, kUpdate, kUpdate}));
  EXPECT_EQ(listener_.notices[2].param, std::lround(0.25 * 0xFFFFFF));
  EXPECT_EQ(listener_.notices[3].param, 0xFFFFFF);
  // Further reports after the end change nothing.
  At(500);
  EXPECT_EQ(progress.SetProgress(1, 4), kResultSuccess);
  EXPECT_FLOAT_EQ(progress.GetFraction(), 1.0f);
  EXPECT_EQ(listener_.notices.size(), 4u);
}

TEST_F(ProgressTest, AnswerToShowCancelsTheOperation) {
  listener_.answers[1] = 1;
  {
    vCProgress progress(10, vCString(), vCProgress::kModeProgress);
    At(150);
    EXPECT_EQ(progress.Advance(1), kResultSuccess);
    At(200);
    // The report that sends the show notice returns the listener's own answer; later ones return
    // kResultCancelled. The end notice is still sent on destruction.
    EXPECT_EQ(progress.Advance(1), 1);
    EXPECT_TRUE(progress.IsCancelled());
    for (uint32_t ms : {201u, 400u, 800u}) {
      At(ms);
      EXPECT_EQ(progress.Advance(1), kResultCancelled);
      EXPECT_EQ(progress.Report(0.5f), kResultCancelled);
    }
  }
  EXPECT_EQ(listener_.Messages(), (std::vector<uint32_t>{kBegin, kShow, kEnd}));
}

TEST_F(ProgressTest, AnswerToBeginCancelsBeforeAnythingIsShown) {
  listener_.answers[0] = 3;
  {
    vCProgress progress(10, vCString(), vCProgress::kModeProgress);
    // A constructor cannot return the answer to begin, so the caller learns of it here or from its
    // next report.
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_EQ(progress.Advance(1), kResultCancelled);
    At(500);
    EXPECT_EQ(progress.Advance(1), kResultCancelled);
  }
  EXPECT_EQ(listener_.Messages(), (std::vector<uint32_t>{kBegin, kEnd}));
}

TEST_F(ProgressTest, AnswerToUpdateIsReturnedWithoutCancelling) {
  listener_.answers[2] = 5;
  vCProgress progress(10, vCString(), vCProgress::kModeProgress);
  At(250);
  EXPECT_EQ(progress.Advance(1), 5);
  // The timer was not reset, so the next report tries again at once.
  At(251);
  EXPECT_EQ(progress.Advance(1), 5);
  listener_.answers[2] = 0;
  // Same millisecond as the report before, yet it is sent, because that one was answered with 5
  // and left the timer alone.
  EXPECT_EQ(progress.Advance(1), kResultSuccess);
  EXPECT_FALSE(progress.IsCancelled());
  EXPECT_EQ(listener_.Messages(), (std::vector<uint32_t>{kBegin, kShow, kUpdate, kUpdate, kUpdate}));
}

TEST_F(ProgressTest, SilentModeSendsNothingAndCannotBeCancelled) {
  // An answer of 1 to begin or show would cancel the reporter, so the successes below also show
  // that the listener was not asked.
  for (int32_t& answer : listener_.answers) answer = 1;
  {
    vCProgress progress(4, vCString(), vCProgress::kModeSilent);
    EXPECT_EQ(app_.GetSystemCursorType(), kCursorWait);
    for (uint32_t ms : {100u, 200u, 300u, 400u}) {
      At(ms);
      EXPECT_EQ(progress.Advance(1), kResultSuccess);
    }
    EXPECT_FLOAT_EQ(progress.GetFraction(), 1.0f);
  }
  EXPECT_TRUE(listener_.notices.empty());
  EXPECT_EQ(app_.GetSystemCursorType(), kCursorArrow);
}

TEST_F(ProgressTest, ShowsTheWaitCursorWhileItLives) {
  app_.HideSystemCursor();
  {
    vCProgress progress(4, vCString(), vCProgress::kModeProgress);
    EXPECT_EQ(app_.IsSystemCursorVisible(), 1);
    EXPECT_EQ(app_.GetSystemCursorType(), kCursorWait);
    EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kWait);
  }
  EXPECT_EQ(app_.IsSystemCursorVisible(), 0);
  // The count is back at the single hide made above, so the reporter has balanced its own show.
  EXPECT_EQ(plat::CursorDisplayCount(), -1);
  EXPECT_EQ(app_.GetSystemCursorType(), kCursorArrow);

  app_.ShowSystemCursor();
  {
    vCProgress progress(4, vCString(), vCProgress::kModeProgress);
    EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kWait);
  }
  EXPECT_EQ(app_.IsSystemCursorVisible(), 1);
  EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kArrow);
}

TEST(ProgressWithoutApplication, ReportsQuietly) {
  plat::ManualClock::Reset();
  // No fixture here, so no CAppBase is alive. At 300 ms a show notice would be due, and the
  // reporter must cope with having nobody to send it to.
  ASSERT_EQ(GetApp(), nullptr);
  {
    vCProgress progress(2, vCString(), vCProgress::kModeProgress);
    plat::ManualClock::Advance(300);
    EXPECT_EQ(progress.Advance(1), kResultSuccess);
    EXPECT_EQ(progress.Advance(1), kResultSuccess);
    EXPECT_FLOAT_EQ(progress.GetFraction(), 1.0f);
  }
  plat::ManualClock::Reset();
}

}  // namespace
