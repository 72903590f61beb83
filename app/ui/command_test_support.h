#pragma once
// For the command tests only: a backbone that records every message and lets
// a test answer queries and read the records while they are alive, a script
// manager that records the events written to it, a UI manager whose front
// script manager is that one, and a delegate that keeps what the UI manager
// passes on.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/document/script_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/core/cmd_target.h"

namespace ui_test {

struct Message {
  uint32_t message;
  vCCmdTarget* sender;
  int64_t param;
  int32_t set;
};

class CommandBackbone : public vCCmdTarget {
 public:
  CommandBackbone() { SetGlobalBackbone(this); }
  ~CommandBackbone() override {
    if (GetGlobalBackbone() == this) SetGlobalBackbone(nullptr);
  }
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    sent.push_back({message, sender, JoinParam(low, high), set});
    return on_message ? on_message(message, sender, low, high, set) : kResultSuccess;
  }
  // The notifications (set 1) of the message, in order.
  std::vector<Message> Notified(uint32_t message) const {
    std::vector<Message> out;
    for (const Message& m : sent) {
      if (m.message == message && m.set == 1) out.push_back(m);
    }
    return out;
  }
  bool Got(uint32_t message) const {
    for (const Message& m : sent) {
      if (m.message == message) return true;
    }
    return false;
  }

  std::vector<Message> sent;
  std::function<ResultCode(uint32_t, vCCmdTarget*, int32_t, int32_t, int32_t)> on_message;
};

// The events a recording writes, one text each: "name" for a plain command,
// "name|type|value" for one with a parameter.
class RecordingScript : public CScriptManager {
 public:
  ScriptState GetState() const override { return state; }
  ResultCode WriteCommandEvent(const vCString& name, const vCString& type, const vCString& value) override {
    events.push_back(Narrow(name) + "|" + Narrow(type) + "|" + Narrow(value));
    return kResultSuccess;
  }
  ResultCode WriteCommandIdEvent(const vCString& name) override {
    events.push_back(Narrow(name));
    return kResultSuccess;
  }
  ResultCode WriteDeleteFrisketEvent(int32_t index) override {
    events.push_back("DeleteFrisket|" + std::to_string(index));
    return kResultSuccess;
  }
  static std::string Narrow(const vCString& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text[i]));
    return out;
  }

  ScriptState state = kScriptRecording;
  std::vector<std::string> events;
};

class ScriptedUIManager : public CTN3UIManager {
 public:
  CScriptManager* GetFrontScriptManager() override { return script; }
  CScriptManager* script = nullptr;
};

// Keeps the messages the UI manager hands its delegate.
class KeepingDelegate : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    got.push_back({message, sender, JoinParam(low, high), set});
    return kResultSuccess;
  }
  std::vector<Message> Of(uint32_t message) const {
    std::vector<Message> out;
    for (const Message& m : got) {
      if (m.message == message) out.push_back(m);
    }
    return out;
  }
  std::vector<Message> got;
};

}  // namespace ui_test
