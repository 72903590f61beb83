/*
 * Answers message boxes and file and folder dialogs from queues, with nothing put on screen. The
 * headless functions record each request and take the oldest queued answer, while the
 * HeadlessDialogs methods fill the queues, hand back the records and set the callbacks. Both sides
 * meet in one process-wide DialogScript, whose mutex guards every access. An empty queue yields a
 * default answer instead of a wait.
 */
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
  std::deque<FileDialogAnswer> file_answers;
  std::vector<FileDialogRequest> file_requests;
  std::function<void(const FileDialogRequest&)> on_file_open;
  std::deque<FolderDialogAnswer> folder_answers;
  std::vector<FolderDialogRequest> folder_requests;
};

// Built on first use and shared by the whole process. The reference comes back unlocked, so
// callers take script.mutex before touching a field.
DialogScript& Script() {
  static DialogScript script;
  return script;
}

}  // namespace

namespace headless {

// Takes the lock twice, once to record and once to answer, with the callback in between. With 6
// and 7 queued, the first box returns 6, the second 7 and a third kMessageBoxAnswerOk.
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
    // Recorded before the callback runs, so MessageBoxes() called from inside it already includes
    // this box.
    script.records.push_back(record);
    // A copy, so the callback can replace itself or call Reset() while it is running.
    on_open = script.on_open;
  }
  // Outside the lock: the callback may well show another box.
  if (on_open) on_open(record);

  // The answer is picked only now, so one queued by the callback can still serve this box. A box
  // shown from within the callback takes its answer first.
  std::lock_guard<std::mutex> guard(script.mutex);
  if (script.answers.empty()) return kMessageBoxAnswerOk;
  const int32_t answer = script.answers.front();
  script.answers.pop_front();
  return answer;
}

// Same two-lock sequence as MessageBox, with the file queues and callback. Without a queued answer
// the result is a default-constructed FileDialogAnswer.
FileDialogAnswer RunFileDialog(const FileDialogRequest& request) {
  DialogScript& script = Script();
  std::function<void(const FileDialogRequest&)> on_open;
  {
    std::lock_guard<std::mutex> guard(script.mutex);
    script.file_requests.push_back(request);
    on_open = script.on_file_open;
  }
  if (on_open) on_open(request);

  std::lock_guard<std::mutex> guard(script.mutex);
  if (script.file_answers.empty()) return FileDialogAnswer();
  FileDialogAnswer answer = script.file_answers.front();
  script.file_answers.pop_front();
  return answer;
}

// There is no open callback for folders, so recording and answering fit under a single lock.
FolderDialogAnswer RunFolderDialog(const FolderDialogRequest& request) {
  DialogScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  script.folder_requests.push_back(request);
  if (script.folder_answers.empty()) return FolderDialogAnswer();
  FolderDialogAnswer answer = script.folder_answers.front();
  script.folder_answers.pop_front();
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

// Returns a copy in the order the boxes were opened; later boxes or a Reset() do not change it.
std::vector<MessageBoxRecord> HeadlessDialogs::MessageBoxes() {
  DialogScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  return script.records;
}

void HeadlessDialogs::QueueFileDialogAnswer(const FileDialogAnswer& answer) {
  DialogScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  script.file_answers.push_back(answer);
}

void HeadlessDialogs::SetFileDialogOpenCallback(std::function<void(const FileDialogRequest&)> callback) {
  DialogScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  script.on_file_open = std::move(callback);
}

std::vector<FileDialogRequest> HeadlessDialogs::FileDialogs() {
  DialogScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  return script.file_requests;
}

void HeadlessDialogs::QueueFolderDialogAnswer(const FolderDialogAnswer& answer) {
  DialogScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  script.folder_answers.push_back(answer);
}

std::vector<FolderDialogRequest> HeadlessDialogs::FolderDialogs() {
  DialogScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  return script.folder_requests;
}

// Drops unused answers, records and both callbacks together, so nothing queued earlier reaches a
// later dialog.
void HeadlessDialogs::Reset() {
  DialogScript& script = Script();
  std::lock_guard<std::mutex> guard(script.mutex);
  script.answers.clear();
  script.records.clear();
  script.on_open = nullptr;
  script.file_answers.clear();
  script.file_requests.clear();
  script.on_file_open = nullptr;
  script.folder_answers.clear();
  script.folder_requests.clear();
}

}  // namespace plat
