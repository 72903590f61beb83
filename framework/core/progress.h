#pragma once
// vCProgress: the progress reporter of long operations. The operation creates
// one at its start, feeds it with its progress and destroys it at its end. The
// reporter draws nothing; it tells the application when to begin, show, update
// and end a display, and decides the timing: nothing is shown for operations
// shorter than 200 ms, and updates go out at most every 50 ms.
//
// Notifications go through the application's SendAppMessage with the reporter
// as the sender (receivers read its mode and title from it). A non-zero answer
// to begin or show cancels the operation: every later report answers 4
// (kResultCancelled). A non-zero answer to an update is passed back by that
// report only. Mode 2 is silent: nothing is sent and nothing can cancel it.
//
// While a reporter lives the system cursor is shown as the wait cursor. Main
// thread only; a report may run other user-interface work through its receivers.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/timer.h"
#include "framework/core/wide_string.h"

enum : uint32_t {
  kProgressBeginMessage = 0xF1000300,   // parameter 0
  kProgressShowMessage = 0xF1000301,    // parameter 0
  kProgressUpdateMessage = 0xF1000302,  // the fraction done x 0xFFFFFF, 0 to 0xFFFFFF
  kProgressEndMessage = 0xF1000303,     // parameter 0
};

// Receivers scale an update's parameter by this to get the fraction back.
inline constexpr int32_t kProgressFullScale = 0xFFFFFF;

class vCProgress : public vCCmdTarget {
 public:
  enum : int32_t {
    kModeProgress = 0,  // for the application's progress display
    kModeBusy = 1,      // for the application's busy display
    kModeSilent = 2,
  };

  // total: the steps of the whole operation, at least 1.
  vCProgress(int32_t total, const vCString& title, int32_t mode);
  ~vCProgress() override;

  // Adds steps and reports count / total.
  ResultCode Advance(int32_t steps);
  // Sets the count, and the total unless it is -1, and reports count / total.
  ResultCode SetProgress(int32_t count, int32_t total);
  // Reports the fraction done (0 to 1): 0, 4 after a cancel, or a receiver's
  // non-zero answer to the show or update notification.
  ResultCode Report(float fraction);

  const vCString& GetTitle() const { return title_; }
  int32_t GetMode() const { return mode_; }
  int32_t GetTotal() const { return total_; }
  int32_t GetCount() const { return count_; }
  // The last fraction reported; -1 once cancelled.
  float GetFraction() const { return fraction_; }
  bool IsCancelled() const { return fraction_ == kCancelled; }

 private:
  static constexpr float kCancelled = -1.0f;

  int32_t Send(uint32_t message, int64_t param);

  vCString title_;
  int32_t mode_;
  int32_t total_;
  int32_t count_ = 0;
  float fraction_ = 0.0f;
  CTimer timer_;  // its start is the construction, later the last update sent
  uint32_t update_interval_ = 50;
  uint32_t show_delay_ = 200;
  int32_t not_yet_shown_ = 1;
  int32_t saved_cursor_type_ = 0;
};
