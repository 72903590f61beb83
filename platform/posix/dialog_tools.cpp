/*
 * Shows file, folder and message dialogs by running zenity or kdialog as a child program. The
 * entry functions build the tool's arguments, Attach ties its window to the program's, and Run
 * starts it and collects its output while it keeps painting and watches for a session end. For
 * files and folders, Chosen then sorts the run into a choice, a cancel or a failure, and the
 * chosen path is turned back into the program's form. A message box needs just the exit status,
 * and prints to stderr when no tool gives one.
 */
#include "platform/posix/dialog_tools.h"

#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/events_internal.h"
#include "platform/native_path.h"
#include "platform/posix/native_call_path.h"
#include "platform/posix/spawn.h"

namespace plat::posix {
namespace {

bool Matches(const std::vector<std::string>& patterns, const std::string& name) {
  for (const std::string& pattern : patterns) {
    // "*.*" takes every file, also one without a dot.
    if (pattern == "*" || pattern == "*.*") return true;
    // fnmatch gives 0 for a match. Case is ignored, so "*.PNG" takes "a.png".
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return false;
}

// The filters with the one to show first at the front.
std::vector<size_t> FilterOrder(const FileDialogRequest& request, size_t first) {
  // With three filters and first 1 the order is 1, 0, 2. first is used unchecked, so the caller
  // must bring it into range.
  std::vector<size_t> order;
  if (request.filters.empty()) return order;
  order.push_back(first);
  for (size_t i = 0; i < request.filters.size(); ++i)
    if (i != first) order.push_back(i);
  return order;
}

// The forbidden characters are those the tool's filter syntax uses as separators, and a space
// takes their place. Going byte by byte is sound in UTF-8, as an ASCII byte never occurs inside a
// longer character.
std::string Label(const std::u16string& label, const char* forbidden) {
  std::string out = DialogUtf8(label);
  for (char& c : out)
    for (const char* f = forbidden; *f != 0; ++f)
      if (c == *f) c = ' ';
  return out;
}

struct ToolRun {
  int status = -1;  // the exit status, -1 when it did not run to an end
  // An errno value from making the pipe or starting the program, 0 when it started.
  int spawn_error = 0;
  std::string output;
};

ToolRun Run(const std::vector<std::string>& arguments) {
  ToolRun run;
  int pipe_fds[2];
  // Close-on-exec keeps these descriptors out of other programs started meanwhile, which could
  // otherwise hold the pipe open.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    run.spawn_error = errno;
    return run;
  }
  pid_t child = -1;
  run.spawn_error = SpawnProgram(arguments, pipe_fds[1], &child, true);
  // While this copy of the write end is open, the read below would never see the end of the
  // output.
  close(pipe_fds[1]);
  if (run.spawn_error != 0) {
    close(pipe_fds[0]);
    return run;
  }
  char buffer[4096];
  bool ended = false;
  for (;;) {
    // A session end while the dialog is up ends the dialog too: a SIGTERM to
    // the program alone leaves the dialog program running, and waiting for
    // an answer nobody gives would hold the program until it is killed, the
    // painting unkept.
    if (!ended && detail::IsSessionEndNoted()) {
      (void)kill(child, SIGTERM);
      // The signal is sent once. From here on poll waits without a time limit for the pipe to
      // close.
      ended = true;
    }
    // The program's windows are drawn again while the dialog is up, as the
    // dialog moves over them: the window system's requests wake the wait too.
    detail::DispatchModalPaints();
    pollfd watched[2] = {{pipe_fds[0], POLLIN, 0}, {detail::ModalWaitDescriptor(), POLLIN, 0}};
    // Without a window system descriptor just the pipe is watched.
    const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
    // The time limit brings the loop back to look at the session end even when neither descriptor
    // has news.
    const int ready = poll(watched, count, ended ? -1 : detail::kSessionEndLookMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    // A timeout or a window system request leaves the pipe empty, and reading it then would block
    // the painting. POLLHUP counts as news because the end of the output may come without POLLIN.
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    run.output.append(buffer, static_cast<size_t>(got));
  }
  close(pipe_fds[0]);
  // Waiting comes after the output is drained: a child blocked on a full pipe would never exit.
  run.status = WaitForProgram(child);
  // One path, ended by a line end.
  const size_t line_end = run.output.find('\n');
  if (line_end != std::string::npos) run.output.resize(line_end);
  return run;
}

// True when the run chose something; else error tells a failure from a cancel.
bool Chosen(const ToolRun& run, int& error) {
  error = kFileDialogErrorNone;
  if (run.spawn_error != 0) {
    error = run.spawn_error == ENOMEM ? kFileDialogErrorMemory : kFileDialogErrorInitialisation;
    return false;
  }
  // Exit status 1 is the tools' cancel. Success without a path is treated in the same way, with
  // error left at none.
  if (run.status == 1 || (run.status == 0 && run.output.empty())) return false;
  // At a session end the dialog program is ended with everything else: that
  // is no failure to report, with nobody left to read it.
  if (run.status < 0 && detail::IsSessionEndNoted()) return false;
  if (run.status != 0) {
    error = kFileDialogErrorDialogFailure;
    return false;
  }
  return true;
}

// Keeps the tool's window above the program's window and modal to it.
void Attach(DialogTool tool, unsigned long window, std::vector<std::string>& arguments) {
  // Window 0 means no parent. The tools differ in form: zenity takes the number joined to the
  // option, kdialog as an argument of its own. For kNone nothing is added, so an empty list stays
  // empty.
  if (window == 0) return;
  if (tool == DialogTool::kZenity) {
    arguments.push_back("--modal");
    arguments.push_back("--attach=" + std::to_string(window));
  } else if (tool == DialogTool::kKdialog) {
    arguments.push_back("--attach");
    arguments.push_back(std::to_string(window));
  }
}

}  // namespace

// Converts in two calls, one to measure and one to fill. A text that can't be converted gives an
// empty string, as an empty text does.
std::string DialogUtf8(const std::u16string& text) {
  if (text.empty()) return std::string();
  const int32_t size = WideToUtf8(text.c_str(), -1, nullptr, 0);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  if (WideToUtf8(text.c_str(), -1, out.data(), size) != size) return std::string();
  // With a length of -1 the size includes the closing zero, which must not stay in the string.
  out.resize(static_cast<size_t>(size - 1));
  return out;
}

// A path with no native form gives an empty string, which the dialogs take as no starting place.
std::string DialogNativePath(const std::u16string& path) {
  if (path.empty()) return std::string();
  char native[PATH_MAX];
  if (!NativeNewPath(path.c_str(), native)) return std::string();
  return native;
}

// "*.png; *.jpg" gives "*.png" and "*.jpg". Spaces around a pattern are trimmed and empty pieces
// dropped, so ";;" gives nothing.
std::vector<std::string> FilterPatterns(const std::u16string& patterns) {
  std::vector<std::string> out;
  const std::string text = DialogUtf8(patterns);
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(';', start);
    std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!piece.empty() && piece.front() == ' ') piece.erase(0, 1);
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    if (!piece.empty()) out.push_back(piece);
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// The tools' output doesn't say which filter was in use, so it is worked out from the chosen name.
// The requested filter is tried first and wins when several fit. With filters "*.bmp" and "*.png"
// and filterIndex 2, "a.bmp" gives 1, while "a.txt" fits neither and keeps 2. Indexes count from
// 1.
int32_t FilterIndexOfName(const FileDialogRequest& request, const std::string& name) {
  const size_t count = request.filters.size();
  if (count == 0) return 1;
  size_t first = request.filterIndex >= 1 ? static_cast<size_t>(request.filterIndex - 1) : 0;
  if (first >= count) first = 0;
  if (Matches(FilterPatterns(request.filters[first].patterns), name)) return static_cast<int32_t>(first + 1);
  for (size_t i = 0; i < count; ++i) {
    if (Matches(FilterPatterns(request.filters[i].patterns), name)) return static_cast<int32_t>(i + 1);
  }
  return static_cast<int32_t>(first + 1);
}

// zenity is preferred when both are installed.
DialogTool FindDialogTool() {
  if (!FindInPath("zenity").empty()) return DialogTool::kZenity;
  if (!FindInPath("kdialog").empty()) return DialogTool::kKdialog;
  return DialogTool::kNone;
}

FileDialogAnswer RunToolFileDialog(DialogTool tool, const FileDialogRequest& request, unsigned long attach_to) {
  FileDialogAnswer answer;
  if (tool == DialogTool::kNone) return answer;
  const bool save = request.kind == FileDialogKind::kSave;
  const size_t filter_count = request.filters.size();
  // filterIndex counts from 1, so 3 means element 2. Zero, negative and too large values fall back
  // to the first filter.
  size_t first = request.filterIndex >= 1 ? static_cast<size_t>(request.filterIndex - 1) : 0;
  if (first >= filter_count) first = 0;
  const std::vector<size_t> order = FilterOrder(request, first);

  // A file name takes precedence over the folder. The folder gets a closing slash so that its last
  // part isn't taken for a file name.
  std::string start = DialogNativePath(request.fileName);
  if (start.empty()) {
    start = DialogNativePath(request.initialFolder);
    if (!start.empty() && start.back() != '/') start += '/';
  }

  std::vector<std::string> arguments;
  if (tool == DialogTool::kZenity) {
    arguments = {"zenity", "--file-selection"};
    if (save) arguments.push_back("--save");
    if (save && request.overwritePrompt) arguments.push_back("--confirm-overwrite");
    if (!start.empty()) arguments.push_back("--filename=" + start);
    for (size_t index : order) {
      std::string patterns;
      for (const std::string& pattern : FilterPatterns(request.filters[index].patterns))
        patterns += (patterns.empty() ? "" : " ") + pattern;
      // Leaving out a filter without patterns doesn't shift the answer, since the index is worked
      // out from the request and not from this list.
      if (patterns.empty()) continue;
      // Each filter is an option of its own, as in "Images | *.png *.jpg".
      arguments.push_back("--file-filter=" + Label(request.filters[index].label, "|") + " | " + patterns);
    }
  } else {
    // The arguments go by position: the filter follows the start folder, so "." must hold that
    // place when there is none.
    arguments = {"kdialog", save ? "--getsavefilename" : "--getopenfilename", start.empty() ? "." : start};
    std::string filter;
    for (size_t index : order) {
      std::string patterns;
      for (const std::string& pattern : FilterPatterns(request.filters[index].patterns))
        patterns += (patterns.empty() ? "" : " ") + pattern;
      if (patterns.empty()) continue;
      // kdialog takes all filters in one argument, a line for each with the patterns first, as in
      // "*.png *.jpg|Images". That is why a label may hold no line end here.
      if (!filter.empty()) filter += "\n";
      filter += patterns + "|" + Label(request.filters[index].label, "|\n");
    }
    if (!filter.empty()) arguments.push_back(filter);
  }
  Attach(tool, attach_to, arguments);

  const ToolRun run = Run(arguments);
  int error = kFileDialogErrorNone;
  if (!Chosen(run, error)) {
    if (error != kFileDialogErrorNone) {
      answer.outcome = FileDialogOutcome::kFailed;
      answer.error = error;
    }
    return answer;
  }
  std::u16string path;
  // A path the program's form can't hold is reported as a failure, not passed on in a changed
  // form.
  if (!ProgramPathFromNative(run.output.c_str(), path)) {
    answer.outcome = FileDialogOutcome::kFailed;
    answer.error = kFileDialogErrorDialogFailure;
    return answer;
  }
  answer.outcome = FileDialogOutcome::kChosen;
  answer.path = std::move(path);

  // The patterns are matched against the last part alone: "image*" fits "image1.png" but not
  // "/home/a/image1.png".
  const size_t slash = run.output.find_last_of('/');
  answer.filterIndex =
      FilterIndexOfName(request, slash == std::string::npos ? run.output : run.output.substr(slash + 1));
  return answer;
}

FolderDialogAnswer RunToolFolderDialog(DialogTool tool, const FolderDialogRequest& request,
                                       unsigned long attach_to) {
  FolderDialogAnswer answer;
  if (tool == DialogTool::kNone) return answer;
  std::string start = DialogNativePath(request.initialFolder);
  if (!start.empty() && start.back() != '/') start += '/';
  const std::string title = DialogUtf8(request.title);
  std::vector<std::string> arguments;
  if (tool == DialogTool::kZenity) {
    arguments = {"zenity", "--file-selection", "--directory"};
    if (!title.empty()) arguments.push_back("--title=" + title);
    if (!start.empty()) arguments.push_back("--filename=" + start);
  } else {
    arguments = {"kdialog", "--getexistingdirectory", start.empty() ? "." : start};
    if (!title.empty()) {
      arguments.push_back("--title");
      arguments.push_back(title);
    }
  }
  Attach(tool, attach_to, arguments);
  const ToolRun run = Run(arguments);
  int error = kFileDialogErrorNone;
  // A failed run and a cancel both leave the answer as it was constructed; the error value goes no
  // further.
  if (!Chosen(run, error)) return answer;
  // A copy, so that closing slashes can come off: "/home/a/" becomes "/home/a", while "/" keeps
  // its one character.
  std::string chosen = run.output;
  std::u16string path;
  // Anything but an absolute path (a remote address) is no folder of the file system.
  if (chosen.empty() || chosen[0] != '/') {
    answer.outcome = FolderDialogOutcome::kNoFileSystemPath;
    return answer;
  }
  while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
  if (!ProgramPathFromNative(chosen.c_str(), path)) {
    answer.outcome = FolderDialogOutcome::kNoFileSystemPath;
    return answer;
  }
  answer.outcome = FolderDialogOutcome::kChosen;
  answer.path = std::move(path);
  return answer;
}

}  // namespace plat::posix

namespace plat::posix {

int32_t RunToolMessageBox(DialogTool tool, const std::u16string& text, const std::u16string& caption,
                          MessageBoxButtons buttons, unsigned long attach_to) {
  const bool question = buttons == MessageBoxButtons::kYesNo;
  // The answer given when nobody can be asked: No to a question, OK to a plain message.
  const int32_t refused = question ? kMessageBoxAnswerNo : kMessageBoxAnswerOk;
  // The session ends: a box now would hold the program up, unanswered,
  // until it is killed with the painting unkept.
  if (detail::IsSessionEndNoted()) return refused;
  const std::string message = DialogUtf8(text);
  const std::string title = DialogUtf8(caption);
  // Stays empty when there is no tool, which sends the message to stderr below.
  std::vector<std::string> arguments;
  if (tool == DialogTool::kZenity) {
    // The text is shown as it is, never read as markup.
    arguments = {"zenity", question ? "--question" : "--info", "--no-markup", "--title=" + title, "--text=" + message};
  } else if (tool == DialogTool::kKdialog) {
    arguments = {"kdialog", "--title", title, question ? "--yesno" : "--msgbox", message};
  }
  Attach(tool, attach_to, arguments);
  if (!arguments.empty()) {
    const ToolRun run = Run(arguments);
    // A tool that started and exited has given an answer. For a question, status 0 alone is Yes,
    // so closing the box counts as No.
    if (run.spawn_error == 0 && run.status >= 0) {
      if (!question) return kMessageBoxAnswerOk;
      return run.status == 0 ? kMessageBoxAnswerYes : kMessageBoxAnswerNo;
    }
  }
  // Reached with no tool, a failed start or a tool that did not run to its end. The answer assumed
  // is printed beside the text.
  std::fprintf(stderr, "%s: %s [%s]\n", title.c_str(), message.c_str(), refused == kMessageBoxAnswerNo ? "No" : "OK");
  return refused;
}

}  // namespace plat::posix
