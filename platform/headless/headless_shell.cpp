/*
 * Records requests to open a target and starts nothing. ShellOpen logs the request and returns the
 * oldest result queued through HeadlessShell, both under the one mutex of the shared ShellScript.
 */
#include "platform/headless/headless_shell.h"

#include <deque>
#include <mutex>

namespace plat {
namespace {

struct ShellScript {
  std::mutex mutex;
  std::deque<ShellOpenResult> results;
  std::vector<ShellOpenRecord> records;
};

ShellScript& Script() {
  static ShellScript script;
  return script;
}

}  // namespace

namespace headless {

ShellOpenResult ShellOpen(WindowHandle owner, const char16_t* target, const char16_t* parameters) {
  ShellOpenRecord record;
  record.owner = owner;
  record.target = target != nullptr ? target : u"";
  record.parameters = parameters != nullptr ? parameters : u"";
  ShellScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  script.records.push_back(std::move(record));
  // Success is the default: with one result queued, the first call returns it and the second
  // returns kStarted.
  if (script.results.empty()) return ShellOpenResult::kStarted;
  const ShellOpenResult result = script.results.front();
  script.results.pop_front();
  return result;
}

}  // namespace headless

void HeadlessShell::QueueResult(ShellOpenResult result) {
  ShellScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  script.results.push_back(result);
}

// Returns a copy in call order, unaffected by later calls.
std::vector<ShellOpenRecord> HeadlessShell::Opened() {
  ShellScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  return script.records;
}

// Clears unused results as well as records, so the next ShellOpen is back to the default.
void HeadlessShell::Reset() {
  ShellScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  script.results.clear();
  script.records.clear();
}

}  // namespace plat
