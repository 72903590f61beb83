#pragma once
// CTNUTransferManager: the update and news transfers the backbone owns. This
// is its least form: no transfer ever runs, so its update step has nothing to
// do; it keeps the last query it was handed, which is what it would send. The
// HTTP client and the update service come with the network subsystem.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CTNUTransferManager : public vCCmdTarget {
 public:
  CTNUTransferManager() = default;
  ~CTNUTransferManager() override = default;
  CTNUTransferManager(const CTNUTransferManager&) = delete;
  CTNUTransferManager& operator=(const CTNUTransferManager&) = delete;

  // 1 while a transfer runs.
  int32_t GetState() const { return state_; }
  // Whether there is an update service to ask: none before the network comes.
  int32_t CanCheckForUpdates() const { return 0; }
  // One step of the running transfer, once a tick while the backbone asks.
  ResultCode Update() { return kResultSuccess; }
  // Starts the query: the endpoint, '|' and the request.
  ResultCode StartQuery(const vCString& text) {
    query_ = text;
    return kResultSuccess;
  }
  const vCString& GetQuery() const { return query_; }
  // A command of the update pane.
  ResultCode RunCommand(void* /*data*/) { return kResultSuccess; }
  void Cancel() { state_ = 0; }
  // The session has closed: it is marked for closing.
  void CloseSession() { state_ = 5; }

 private:
  int32_t state_ = 0;
  vCString query_;
};
