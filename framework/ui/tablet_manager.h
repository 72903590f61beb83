#pragma once
// TabletManager: gathers pen samples from the tablet interfaces into one pen
// state. This is its least form: no tablet interface is opened yet, so the
// program runs on mouse input alone and every input step finds nothing to do.
// The application owns the one tablet manager. Main thread only.
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class TabletManager : public vCCmdTarget {
 public:
  TabletManager() = default;
  ~TabletManager() override = default;

  // Opens the tablet interfaces the settings allow; 2 when none is there or
  // enabled, which is not an error.
  virtual ResultCode StartTabletInput();
  // The per-tick stylus step: takes one record of the real-time-stylus queue.
  virtual void QueryStylusState();
  // Drops the pen packets still waiting.
  virtual void DiscardPenPackets();
};
