#pragma once
// Modal message boxes, and the dialogs that ask the user for a file or a folder.
//
// On the headless backend a box is never drawn: it is recorded (owner, text,
// caption, buttons) and answers the next answer a test queued, OK when none is
// queued. A test can also be called back while the box counts as open, to see
// what happens when something arrives during a modal box. File and folder
// dialogs are scripted the same way; without a queued answer they are cancelled.
//
// On the real backend the file and folder dialogs are the desktop portal's
// file chooser where one answers on the session bus (folders from its version
// 3 on), else those of zenity or kdialog, when one of them is installed
// (started with an argument list, never through a shell); without any they
// answer as cancelled.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace plat {

enum class MessageBoxButtons : int32_t { kOk = 0, kYesNo = 4 };

// The button the user pressed.
inline constexpr int32_t kMessageBoxAnswerOk = 1;
inline constexpr int32_t kMessageBoxAnswerYes = 6;
inline constexpr int32_t kMessageBoxAnswerNo = 7;

// Shows a modal box over the owner (or over no window when it is null) and
// returns when the user closes it, with the button pressed. On the desktop
// the owner takes no input meanwhile (platform/window_enable.h), and so it
// is with the file and folder dialogs below and their owners.
int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                   MessageBoxButtons buttons);

struct MessageBoxRecord {
  WindowHandle owner = nullptr;
  std::u16string text;
  std::u16string caption;
  MessageBoxButtons buttons = MessageBoxButtons::kOk;
};

// ---- file dialogs ----

enum class FileDialogKind : int32_t { kOpen = 0, kSave = 1 };

// One filter: its label and its patterns, separated by ';' ("*.png;*.jpg").
struct FileDialogFilter {
  std::u16string label;
  std::u16string patterns;
};

// Paths are in the program's form (see platform/native_path.h).
struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::kOpen;
  WindowHandle owner = nullptr;  // the dialog is modal to it
  std::vector<FileDialogFilter> filters;
  // The filter shown first, counted from 1; 0 stands for the first.
  int32_t filterIndex = 0;
  // Where the dialog opens: the folder and name of fileName when that is given,
  // else initialFolder.
  std::u16string fileName;
  std::u16string initialFolder;
  // Without a dot. A saved name the user gave without any extension gets it.
  std::u16string defaultExtension;
  bool fileMustExist = false;    // open: only an existing file can be chosen
  bool overwritePrompt = false;  // save: choosing an existing file asks first
};

enum class FileDialogOutcome : int32_t { kChosen = 0, kCancelled = 1, kFailed = 2 };

// The failures a dialog reports, by kind.
enum : int32_t {
  kFileDialogErrorNone = 0,
  kFileDialogErrorInitialisation = 2,  // the dialog could not be started
  kFileDialogErrorTemplate = 3,
  kFileDialogErrorInstance = 4,
  kFileDialogErrorLoadString = 5,
  kFileDialogErrorFindResource = 6,
  kFileDialogErrorLoadResource = 7,
  kFileDialogErrorLockResource = 8,
  kFileDialogErrorMemory = 9,
  kFileDialogErrorMemoryLock = 10,
  kFileDialogErrorHook = 11,
  kFileDialogErrorDialogFailure = 0xFFFF,  // the dialog broke off
};

struct FileDialogAnswer {
  FileDialogOutcome outcome = FileDialogOutcome::kCancelled;
  std::u16string path;        // the chosen file, kChosen only
  int32_t filterIndex = -1;   // the filter chosen, from 1; -1: the one the dialog started with
  int32_t error = kFileDialogErrorNone;  // kFailed only
};

// Runs the modal dialog and returns when the user has chosen or cancelled.
FileDialogAnswer RunFileDialog(const FileDialogRequest& request);

// ---- folder dialog ----

struct FolderDialogRequest {
  WindowHandle owner = nullptr;
  std::u16string title;
  std::u16string initialFolder;  // selected when the dialog opens; may be empty
};

enum class FolderDialogOutcome : int32_t {
  kChosen = 0,
  kCancelled = 1,
  kNoFileSystemPath = 2,  // the choice is no folder of the file system
};

struct FolderDialogAnswer {
  FolderDialogOutcome outcome = FolderDialogOutcome::kCancelled;
  std::u16string path;  // without a closing separator, kChosen only
};

FolderDialogAnswer RunFolderDialog(const FolderDialogRequest& request);

// The headless backend's scripted boxes and dialogs.
class HeadlessDialogs {
 public:
  // Answers are taken first in, first out.
  static void QueueMessageBoxAnswer(int32_t answer);
  // Called with the box's record while the box is open (before it answers);
  // an empty function removes the callback.
  static void SetMessageBoxOpenCallback(std::function<void(const MessageBoxRecord&)> callback);
  // Every box shown since the last Reset, in order.
  static std::vector<MessageBoxRecord> MessageBoxes();

  // File dialogs: answers first in, first out; a file dialog without a queued
  // answer is cancelled. The callback runs while the dialog counts as open.
  static void QueueFileDialogAnswer(const FileDialogAnswer& answer);
  static void SetFileDialogOpenCallback(std::function<void(const FileDialogRequest&)> callback);
  static std::vector<FileDialogRequest> FileDialogs();

  // Folder dialogs, the same way.
  static void QueueFolderDialogAnswer(const FolderDialogAnswer& answer);
  static std::vector<FolderDialogRequest> FolderDialogs();

  // Forgets the records, the queued answers and the callbacks.
  static void Reset();
};

}  // namespace plat
