#pragma once
// For the document tests: receivers that stand in for the UI manager and the
// backbone and log what reaches them, and a fixture that publishes both.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "framework/core/cmd_target.h"

namespace document_test {

struct Received {
  uint32_t message = 0;
  vCCmdTarget* sender = nullptr;
  int64_t param = 0;
  int32_t set = 0;
};

// Logs what reaches it; with order set it also notes its index there, so that
// several receivers show the order they were reached in.
class Receiver : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    log.push_back({message, sender, JoinParam(low, high), set});
    if (order != nullptr) order->push_back(index);
    return answer ? answer(message, sender, JoinParam(low, high), set) : kResultSuccess;
  }
  std::vector<Received> Of(uint32_t message) const {
    std::vector<Received> out;
    for (const Received& r : log)
      if (r.message == message) out.push_back(r);
    return out;
  }
  std::vector<Received> log;
  std::function<ResultCode(uint32_t, vCCmdTarget*, int64_t, int32_t)> answer;
  std::vector<int32_t>* order = nullptr;
  int32_t index = -1;
};

struct ReceiverFixture : ::testing::Test {
  Receiver ui;
  Receiver backbone;
  void SetUp() override {
    SetGlobalUIManager(&ui);
    SetGlobalBackbone(&backbone);
  }
  void TearDown() override {
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
  }
};

// Sends a message whose parameter is the address of a record.
template <typename T>
ResultCode Send(vCCmdTarget& target, uint32_t message, T* record, int32_t set) {
  const int64_t param = ParamFromPointer(record);
  return target.HandleMessage(message, nullptr, ParamLow(param), ParamHigh(param), set);
}

inline ResultCode SendValue(vCCmdTarget& target, uint32_t message, int64_t value, int32_t set) {
  return target.HandleMessage(message, nullptr, ParamLow(value), ParamHigh(value), set);
}

}  // namespace document_test
