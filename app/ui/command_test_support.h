#pragma once
// For the command tests only: a script manager that records the events
// written to it, a UI manager whose front script manager is that one, a
// delegate that keeps what the UI manager passes on, and the fixture that
// joins them with a recording backbone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/document/script_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/cmd_target.h"
#include "framework/core/stream.h"
#include "platform/dialogs.h"

namespace ui_test {

// The events a recording writes, one text each: "name" for a plain command,
// "name|type|value" for one with a parameter.
class RecordingScript : public CScriptManager {
 public:
  ScriptState GetState() const override { return state; }
  ResultCode WriteCommandEvent(const vCString& name, const vCString& type, const vCString& value) override {
    events.push_back(Narrow(name) + "|" + Narrow(type) + "|" + Narrow(value));
    return kResultSuccess;
  }
  ResultCode WriteBareCommandEvent(const vCString& name) override {
    events.push_back(Narrow(name));
    return kResultSuccess;
  }
  ResultCode WriteToolPresetEvent(int32_t tool_id, const vCString& name, vCStream* settings) override {
    events.push_back("ToolPreset|" + std::to_string(tool_id) + "|" + Narrow(name) + "|" +
                     std::to_string(settings != nullptr ? settings->GetLength() : -1));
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
  std::vector<SentMessage> Of(uint32_t message) const {
    std::vector<SentMessage> out;
    for (const SentMessage& m : got) {
      if (m.message == message) out.push_back(m);
    }
    return out;
  }
  std::vector<SentMessage> got;
};

// A UI manager (of the class the test needs) with its managers and a
// recording script, published with the backbone; panes show and go at once.
template <typename Manager>
class CommandTestOf : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    SetAppUIManager(&manager_);
    manager_.SetDelegate(&delegate_);
    manager_.SetPaneAnimation(0);
    // No shortcut files here: a manager that reads none.
    manager_.SetShortcutManager(new CTN3ShortcutManager());
    ASSERT_EQ(manager_.CreateManagers(), kResultSuccess);
    manager_.script = &script_;
    backbone_.sent.clear();
  }
  void TearDown() override {
    manager_.FlushClosedPanes();
    SetAppUIManager(nullptr);
    plat::HeadlessDialogs::Reset();
  }

  FakeBackbone backbone_;
  Manager manager_;
  KeepingDelegate delegate_;
  RecordingScript script_;
};
class CommandTest : public CommandTestOf<ScriptedUIManager> {};

}  // namespace ui_test
