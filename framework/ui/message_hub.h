#pragma once
// CMessageHub: the application's list of message listeners. An application
// message goes to each listener in registration order until one answers with a
// value other than 0. The hub does not own its listeners. Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"

class CMessageHub : public vCCmdTarget {
 public:
  // The first non-zero answer of the listeners' HandleAppMessage, else 0.
  // The listener count is taken once: listeners added during the call are not
  // asked by it; once every listener has been removed during the call, no more are.
  int32_t HandleAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) override;

  // Appends the target (a target may stand in the list twice); when memory runs
  // out the target is not added.
  void AddListener(vCCmdTarget* target);
  // Removes the first entry of the target; nothing when it is not there.
  void RemoveListener(vCCmdTarget* target);
  int32_t GetListenerCount() const { return listeners_.count; }

 private:
  vCArray<vCCmdTarget*> listeners_;
};
