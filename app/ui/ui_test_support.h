#pragma once
// For the UI tests only: a backbone that records what it is sent, application
// string tables built in memory, and the message boxes the error report showed.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/cmd_target.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "framework/core/string_table_test_support.h"
#include "platform/dialogs.h"

namespace ui_test {

struct SentMessage {
  uint32_t message;
  vCCmdTarget* sender;
  int64_t param;
  int32_t set;
};

// Published as the program-wide backbone while it lives. Queries are answered by
// the callback when one is set.
class FakeBackbone : public vCCmdTarget {
 public:
  FakeBackbone() { SetGlobalBackbone(this); }
  ~FakeBackbone() override {
    if (GetGlobalBackbone() == this) SetGlobalBackbone(nullptr);
  }
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    sent.push_back({message, sender, JoinParam(low, high), set});
    return answer ? answer(message, JoinParam(low, high), set) : result;
  }
  // The notifications (set 1) of the message, in order.
  std::vector<SentMessage> Notified(uint32_t message) const {
    std::vector<SentMessage> out;
    for (const SentMessage& m : Of(message)) {
      if (m.set == 1) out.push_back(m);
    }
    return out;
  }
  bool Got(uint32_t message) const { return !Of(message).empty(); }
  std::vector<SentMessage> Of(uint32_t message) const {
    std::vector<SentMessage> out;
    for (const SentMessage& m : sent) {
      if (m.message == message) out.push_back(m);
    }
    return out;
  }

  std::vector<SentMessage> sent;
  ResultCode result = 0;
  // Answers every message when set; a query writes through the parameter.
  std::function<ResultCode(uint32_t message, int64_t param, int32_t set)> answer;
};

// Fills a string table with the texts.
inline void LoadStrings(vCStringTable& table, const std::vector<std::pair<uint32_t, std::u16string>>& texts) {
  (void)core_test::LoadTestStrings(table, texts);
}

// A new table of the texts, for an owner that takes it (the UI manager's).
inline vCStringTable* NewStringTable(const std::vector<std::pair<uint32_t, std::u16string>>& texts) {
  vCStringTable* table = new vCStringTable();
  if (table != nullptr) LoadStrings(*table, texts);
  return table;
}

// The application's string table, published while it lives.
class AppStrings {
 public:
  explicit AppStrings(const std::vector<std::pair<uint32_t, std::u16string>>& texts) {
    LoadStrings(table_, texts);
    SetGlobalStringTable(&table_);
  }
  ~AppStrings() {
    if (GetGlobalStringTable() == &table_) SetGlobalStringTable(nullptr);
  }
  AppStrings(const AppStrings&) = delete;
  AppStrings& operator=(const AppStrings&) = delete;

 private:
  vCStringTable table_;
};

// The texts of the message boxes shown since the last reset.
inline std::vector<std::u16string> BoxTexts() {
  std::vector<std::u16string> out;
  for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes()) out.push_back(box.text);
  return out;
}

inline bool EndsWith(const std::u16string& text, const std::u16string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace ui_test
