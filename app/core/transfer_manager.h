#pragma once
// CTNUTransferManager: the update and news transfers the backbone owns. This
// is its least form: no transfer ever runs, so its update step has nothing to
// do. The HTTP client and the update service come with the network subsystem.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CTNUTransferManager : public vCCmdTarget {
 public:
  CTNUTransferManager() = default;
  ~CTNUTransferManager() override = default;
  CTNUTransferManager(const CTNUTransferManager&) = delete;
  CTNUTransferManager& operator=(const CTNUTransferManager&) = delete;

  // 1 while a transfer runs.
  int32_t GetState() const { return state_; }
  // One step of the running transfer, once a tick while the backbone asks.
  ResultCode Update() { return kResultSuccess; }

 private:
  int32_t state_ = 0;
};
