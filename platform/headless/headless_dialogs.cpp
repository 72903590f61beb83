#include "platform/headless/headless_dialogs.h"

#include <deque>
#include <mutex>
#include <utility>

namespace plat {
namespace {

struct DialogScript {
  std::mutex mutex;
  std::deque<int32_t> answers;
  std::vector<MessageBoxRecord> records;
  std::function<void(const MessageBoxRecord&)> on_open;
};

DialogScript& Script() {
  static DialogScript script;
  return script;
}

}  // namespace

namespace headless {

int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                   MessageBoxButtons buttons) {
  MessageBoxRecord record;
  record.owner = owner;
  record.text = text != nullptr ? text : u"";
  record.caption = caption != nullptr ? caption : u"";
  record.buttons = buttons;

  DialogScript& script = Script();
  std::function<void(const MessageBoxRecord&)> on_open;
  {
    std::lock_guard<std::mutex> guard(script.mutex);
    script.records.push_back(record);
    on_open = script.on_open;
  }
  // Outside the lock: the callback may well show another box.
  if (on_open) on_open(record);

  std::lock_guard<std::mutex> guard(script.mutex);
  if (script.answers.empty()) return kMessageBoxAnswerOk;
  const int32_t answer = script.answers.front();
  script.answers.pop_front();
  return answer;
}

}  // namespace headless

void HeadlessDialogs::QueueMessageBoxAnswer(int32_t answer) {
  DialogScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  script.answers.push_back(answer);
}

void HeadlessDialogs::SetMessageBoxOpenCallback(std::function<void(const MessageBoxRecord&)> callback) {
  DialogScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  script.on_open = std::move(callback);
}

std::vector<MessageBoxRecord> HeadlessDialogs::MessageBoxes() {
  DialogScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  return script.records;
}

void HeadlessDialogs::Reset() {
  DialogScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  script.answers.clear();
  script.records.clear();
  script.on_open = nullptr;
}

}  // namespace plat
