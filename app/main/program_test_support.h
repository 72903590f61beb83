#pragma once
// For the tests of the built program only: the program started as a user
// starts it, with a fresh data home and its output in files, the fixture that
// watches it on the test's display, and its main window found and read back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/core/geometry.h"
#include "platform/backend.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

extern char** environ;

namespace program_test {

using Clock = std::chrono::steady_clock;

// The temporary folder the program started on root is given.
inline std::filesystem::path ProgramTemporaryFolder(const std::filesystem::path& root) { return root / "tmp"; }

// The program, started with a fresh data home, a search path of only
// "<root>/bin" (empty unless the test puts a dialog program there, so that
// none can hold it up otherwise), a temporary folder "<root>/tmp" (a program
// the test kills, or whose fault it raises, leaves its undo and page files
// there, which go with the root, not in the machine's own) and its output in
// files. extra_env: more NAME=value entries of its environment.
class StartedProgram {
 public:
  StartedProgram(const std::filesystem::path& root, bool with_display, std::vector<std::string> arguments = {},
                 const std::vector<std::string>& extra_env = {})
      : root_(root) {
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(ProgramTemporaryFolder(root));
    std::vector<std::string> env = {"XDG_DATA_HOME=" + (root / "data").string(), "PATH=" + (root / "bin").string(),
                                    "HOME=" + root.string(), "TMPDIR=" + ProgramTemporaryFolder(root).string()};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("UBSAN_OPTIONS=", 0) == 0 ||
          (with_display && entry.rfind("DISPLAY=", 0) == 0)) {
        env.push_back(entry);
      }
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = TINTORA_PROGRAM;
    std::vector<char*> argv = {program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (root / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (root / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~StartedProgram() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The exit code, -1 when it did not end by itself within the time.
  int WaitForExit(std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (HasEnded()) return exit_code_;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  bool Signal(int signal_number) const { return pid_ > 0 && !ended_ && kill(pid_, signal_number) == 0; }
  // Once it has ended, WaitForExit still gives its exit code.
  bool HasEnded() {
    int status = 0;
    if (!ended_ && waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return ended_;
  }
  std::string Output() const { return tintora_test::ContentBelow(root_, "stdout.txt"); }
  std::string Errors() const { return tintora_test::ContentBelow(root_, "stderr.txt"); }

 private:
  std::filesystem::path root_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
};

// The program on the display the test also watches it through.
class ProgramOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::StartRealBackend()) {
      plat::SelectBackend(plat::Backend::kHeadless);
      GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
    }
  }
  void TearDown() override {
    plat::StopRealBackend();
    plat::SelectBackend(plat::Backend::kHeadless);
  }
};

// The pointer off the main window, below right of it: over the canvas the
// brush's outline is drawn around it, and over a control the control's hover
// look shows; pictures compared across steps want neither.
inline void ParkPointer(const plat::OtherClientWindow& main_window) {
  (void)plat::MovePointerForTesting(main_window.rect.right + 10, main_window.rect.bottom + 10);
}

// The splash comes and goes first; the main window is the one at the size of
// a first start on a large screen. Its id is 0 when it did not appear. The
// splash goes once the start-up has made the panes it opens, so the wait
// lasts until then: a loaded machine may show the main window long before.
inline plat::OtherClientWindow WaitForMainWindow(StartedProgram& program) {
  plat::OtherClientWindow main_window;
  const auto end = Clock::now() + std::chrono::seconds(60);
  bool splash_gone = false;
  while ((main_window.id == 0 || !splash_gone) && Clock::now() < end && !program.HasEnded()) {
    const std::vector<plat::OtherClientWindow> windows = plat::OtherClientWindowsForTesting();
    for (const plat::OtherClientWindow& w : windows) {
      if (w.rect.right - w.rect.left == 1280 && w.rect.bottom - w.rect.top == 1024) main_window = w;
    }
    splash_gone = main_window.id != 0 && windows.size() == 1;
    if (!splash_gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The server starts the pointer in the middle of the screen, over the canvas.
  if (main_window.id != 0) ParkPointer(main_window);
  return main_window;
}

// A pixel of a picture read back from the main window, (x, y) in its client area.
inline uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
  return pixels[static_cast<size_t>(y) * 1280u + static_cast<size_t>(x)];
}

// A key pressed and let go as a user types it, then settle_ms for the program
// to answer before the test looks.
inline void PressKey(const std::string& key, int settle_ms = 0) {
  ASSERT_TRUE(plat::SetKeyForTesting(key, true));
  ASSERT_TRUE(plat::SetKeyForTesting(key, false));
  if (settle_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
}

// Letters, digits, blanks and line breaks ('\r') typed on the keyboard, each
// key pressed and let go at once, capitals with Shift, pause_ms after each.
inline void TypeKeys(const std::string& text, int pause_ms) {
  for (const char c : text) {
    const bool capital = c >= 'A' && c <= 'Z';
    const std::string key = c == '\r'  ? "Return"
                            : c == ' ' ? "space"
                                       : std::string(1, capital ? static_cast<char>(c - 'A' + 'a') : c);
    if (capital) {
      ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", true));
    }
    ASSERT_TRUE(plat::SetKeyForTesting(key, true)) << c;
    ASSERT_TRUE(plat::SetKeyForTesting(key, false));
    if (capital) {
      ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", false));
    }
    if (pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
  }
}

// A key pressed with Control held, as a shortcut is typed.
inline void PressWithControl(const std::string& key) {
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  ASSERT_TRUE(plat::SetKeyForTesting(key, true));
  ASSERT_TRUE(plat::SetKeyForTesting(key, false));
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
}

// A key pressed with Control and Shift held, then half a second for the
// program to answer.
inline void PressWithControlShift(const std::string& key) {
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", true));
  ASSERT_TRUE(plat::SetKeyForTesting(key, true));
  ASSERT_TRUE(plat::SetKeyForTesting(key, false));
  ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", false));
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// Gives the window the keyboard focus, with time for the program to see it:
// no window manager runs here to give it back to the main window when a
// dialog closes, as one does.
inline void FocusWindow(uint64_t id) {
  plat::FocusOtherClientWindowForTesting(id);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// Waits up to 30 s for the window to go; true once it has.
inline bool WaitForWindowGone(uint64_t id) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    bool shown = false;
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) shown = shown || w.id == id;
    if (!shown) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The user's shortcut file, written before the program starts: its lines
// ("Name:\tKey=Z, Ctrl=On, Shift=Off, Alt=Off, \r\n") in UTF-16LE.
inline void WriteUserShortcuts(const std::filesystem::path& root, const std::u16string& text) {
  const std::filesystem::path user = root / "data" / "Vantrel Design" / "Tintora";
  std::filesystem::create_directories(user);
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  std::FILE* file = std::fopen((user / "currentshortcuts.sck").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ASSERT_EQ(std::fclose(file), 0);
  ASSERT_TRUE(written);
}

// What the main window's client area shows now.
inline std::vector<uint32_t> MainWindowPixels(const plat::OtherClientWindow& main_window) {
  return plat::ReadBackOtherClientWindowForTesting(main_window.id, 1280, 1024);
}

// The main window's picture once it has settled: two looks 200 ms apart see
// the same picture (a loaded machine may still be drawing the first one).
// A window not drawn yet reads back black throughout, which stays the same
// too: the looks wait for a first picture.
inline std::vector<uint32_t> SettledMainWindowPixels(const plat::OtherClientWindow& main_window) {
  std::vector<uint32_t> before = MainWindowPixels(main_window);
  for (int tries = 0; tries < 150; ++tries) {
    bool drawn = false;
    for (const uint32_t pixel : before) drawn = drawn || (pixel & 0xFFFFFFu) != 0;
    if (drawn) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    before = MainWindowPixels(main_window);
  }
  for (int tries = 0; tries < 50; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<uint32_t> again = MainWindowPixels(main_window);
    const bool settled = again == before;
    before = std::move(again);
    if (settled) break;
  }
  return before;
}

// Blank paper under the lights is a gently curved sheet (so that metallic
// paint's reflection varies across it): it shades by up to four levels across the
// window, while paint and the interface stand well apart from it.
inline bool LooksLikePaper(uint32_t pixel, uint32_t paper) {
  for (const int shift : {0, 8, 16}) {
    const int d = static_cast<int>((pixel >> shift) & 0xFFu) - static_cast<int>((paper >> shift) & 0xFFu);
    if (d > 4 || d < -4) return false;
  }
  return true;
}

// The first painting's blank canvas once the window shows it: a loaded
// machine may show the window, and keep it still, a while before the canvas
// is drawn. Its light paper spans the middle row.
inline bool ShowsBlankPaper(const std::vector<uint32_t>& pixels) {
  if (pixels.size() != 1280u * 1024u) return false;
  for (size_t x = 20; x < 1260; x += 20) {
    for (const int shift : {0, 8, 16}) {
      if (((pixels[512 * 1280 + x] >> shift) & 0xFFu) < 0xE0u) return false;
    }
  }
  return true;
}

// The main window's settled picture once shown(picture) holds, or the last
// settled one after 30 s. A picture the program has not begun to change is
// settled too: on a loaded machine a key or button the test sent may not have
// been handled yet when two looks agree.
template <typename Shown>
std::vector<uint32_t> SettledMainWindowPixelsShowing(const plat::OtherClientWindow& main_window, Shown shown) {
  std::vector<uint32_t> pixels = SettledMainWindowPixels(main_window);
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (!shown(pixels) && Clock::now() < end) pixels = SettledMainWindowPixels(main_window);
  return pixels;
}

inline std::vector<uint32_t> BlankCanvasPixels(const plat::OtherClientWindow& main_window) {
  return SettledMainWindowPixelsShowing(main_window, ShowsBlankPaper);
}

// A drag with the left button along a row of the main window, from x to the
// right in steps of 10 pixels every 10 ms, with time for the stroke to show;
// the pointer is then parked off the window.
inline void DragAlongRow(const plat::OtherClientWindow& main_window, int32_t y, int32_t x, int32_t steps) {
  const int32_t left = main_window.rect.left;
  const int32_t top = main_window.rect.top;
  ASSERT_TRUE(plat::MovePointerForTesting(left + x, top + y));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  for (int32_t i = 1; i <= steps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(plat::MovePointerForTesting(left + x + 10 * i, top + y));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  // Only once the stroke has been painted to its end: a stroke that lags
  // behind the pointer finds the release and the pointer's last place when
  // it looks, and a pointer already gone would cut its last stretch off.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  (void)SettledMainWindowPixels(main_window);
  ParkPointer(main_window);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// The rows of column x, within 150 rows of y, that differ between the two
// pictures: a stroke's width there.
inline int StrokeWidth(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int x, int y) {
  int rows = 0;
  for (int row = y - 150; row <= y + 150; ++row) rows += At(before, x, row) != At(after, x, row) ? 1 : 0;
  return rows;
}

// A drag along the row and its stroke's width at column 600; a press that
// only brought a late picture up to date is made once more.
inline int StrokeAlongRow(const plat::OtherClientWindow& main_window, const std::vector<uint32_t>& before, int32_t y) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    DragAlongRow(main_window, y, 420, 40);
    const int width = StrokeWidth(before, SettledMainWindowPixels(main_window), 600, y);
    if (width > 0) return width;
  }
  return 0;
}

// Waits until the window shows more than one colour and two looks a moment
// apart agree: a loaded machine may take seconds to draw a dialog.
inline void WaitForWindowDrawn(const plat::OtherClientWindow& window) {
  const int32_t width = window.rect.right - window.rect.left;
  const int32_t height = window.rect.bottom - window.rect.top;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<uint32_t> last;
  while (std::chrono::steady_clock::now() < end) {
    std::vector<uint32_t> now = plat::ReadBackOtherClientWindowForTesting(window.id, width, height);
    const bool drawn = !now.empty() && std::any_of(now.begin(), now.end(), [&](uint32_t p) { return p != now[0]; });
    if (drawn && now == last) return;
    last = std::move(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
}

// The middle of a pod of the window's left group, which stands above the
// docked tool picker in the bottom-left corner: 0 the Settings pod, lowest,
// 1 the Stencils pod above it, 2 the Stickers pod above that. Found by the
// pods' dark fill: rows mostly dark across the pods' column but not beside
// it (the wider picker is dark there too), their labels' and icons' light
// strokes bridged. (-1, -1) when there are not that many.
inline Point LeftPodMiddle(const std::vector<uint32_t>& pixels, size_t from_bottom) {
  const auto dark = [](uint32_t p) {
    return ((p >> 16) & 0xFFu) < 0x60u && ((p >> 8) & 0xFFu) < 0x60u && (p & 0xFFu) < 0x60u;
  };
  const auto podRow = [&](int32_t y) {
    int32_t n = 0;
    for (int32_t x = 12; x < 64; ++x) n += dark(At(pixels, x, y)) ? 1 : 0;
    return n > 26 && !dark(At(pixels, 100, y)) && !dark(At(pixels, 140, y));
  };
  std::vector<std::pair<int32_t, int32_t>> pods;
  int32_t y = 1000;
  while (y > 200 && pods.size() <= from_bottom) {
    while (y > 200 && !podRow(y)) --y;
    const int32_t bottom = y;
    int32_t gap = 0;
    while (y > 200 && gap <= 6) {
      gap = podRow(y) ? 0 : gap + 1;
      --y;
    }
    if (bottom - (y + gap) > 30) pods.push_back({y + gap, bottom});
  }
  if (pods.size() <= from_bottom) return Point{-1, -1};
  return Point{38, (pods[from_bottom].first + pods[from_bottom].second) / 2};
}

// The program's windows besides its main window (a pop-up menu, a floating
// picker, a prompt).
inline size_t OtherWindows(const plat::OtherClientWindow& main_window) {
  size_t n = 0;
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) n += w.id != main_window.id ? 1 : 0;
  return n;
}

// The first of the program's windows besides the main window and those
// known to appear within 20 s; id 0 when none did.
inline plat::OtherClientWindow WaitForNewWindow(const plat::OtherClientWindow& main_window,
                                                const std::vector<uint64_t>& known) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      bool seen = w.id == main_window.id;
      for (const uint64_t id : known) seen = seen || id == w.id;
      if (!seen) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// Waits up to 20 s for that many of them.
inline bool WaitForOtherWindows(const plat::OtherClientWindow& main_window, size_t count) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    if (OtherWindows(main_window) == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The first of the program's other windows at least 200 pixels wide (a
// dialog, not a menu or a tip); a null id when there is none.
inline plat::OtherClientWindow DialogWindow(const plat::OtherClientWindow& main_window) {
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
    if (w.id != main_window.id && w.rect.right - w.rect.left >= 200) return w;
  }
  return {};
}

// A stand-in for zenity in the program's search path: the file dialog is
// answered with the file, by default two seconds after it was asked for (the
// painter looks for it); every call is written down in "<root>/dialogs.txt",
// its arguments one a line, then a line "--end".
inline void WritePictureDialogStandIn(const std::filesystem::path& root, const std::filesystem::path& picture,
                                      int answer_after_seconds = 2) {
  const std::string r = root.string();
  const std::filesystem::path script = root / "bin" / "zenity";
  std::ofstream out(script);
  out << "#!/bin/sh\n"
      << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << r << "/dialogs.txt'; done\n"
      << "echo --end >> '" << r << "/dialogs.txt'\n"
      << "case \" $* \" in\n"
      << "  *\" --file-selection \"*) /bin/sleep " << answer_after_seconds << "; echo '" << picture.string()
      << "' ;;\n"
      << "esac\n"
      << "exit 0\n";
  out.close();
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

// Waits up to the limit for a file to appear (one the program writes, or a
// mark a stand-in program leaves); true once it is there.
inline bool WaitForFile(const std::filesystem::path& path, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A click of the left button at a point of the main window, with time for
// the program to answer: the picture still for a moment, or 3 s at most (a
// caret may blink), so that a loaded machine answers one click before the
// pointer moves on to the next.
inline void ClickAt(const plat::OtherClientWindow& main_window, int32_t x, int32_t y) {
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + x, main_window.rect.top + y));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  std::vector<uint32_t> before = MainWindowPixels(main_window);
  for (int tries = 0; tries < 20; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::vector<uint32_t> again = MainWindowPixels(main_window);
    if (again == before) break;
    before = std::move(again);
  }
}

// A close request, as the window manager sends it for the user, ends the
// program with 0 and nothing on standard error.
inline void CloseAndExpectCleanEnd(StartedProgram& program, const plat::OtherClientWindow& main_window) {
  plat::SendCloseRequestToOtherClientForTesting(main_window.id);
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

// The main window's middle shows the colour (the relief lighting aside):
// within the time, its strongest channel is the colour's.
inline bool ShowsColourInTheMiddle(uint64_t window, int channel_shift, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    const std::vector<uint32_t> shown = plat::ReadBackOtherClientWindowForTesting(window, 1280, 1024);
    if (shown.size() == 1280u * 1024u) {
      const uint32_t middle = shown[512 * 1280 + 640];
      const int strong = static_cast<int>((middle >> channel_shift) & 0xFFu);
      bool dominant = strong > 0x80;
      for (const int other : {0, 8, 16}) {
        if (other != channel_shift && static_cast<int>((middle >> other) & 0xFFu) + 0x40 > strong) dominant = false;
      }
      if (dominant) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A file's address as a drop names it (text/uri-list), blanks escaped.
inline std::string FileUri(const std::filesystem::path& path) {
  std::string uri = "file://" + path.string();
  for (size_t at = uri.find(' '); at != std::string::npos; at = uri.find(' ', at)) uri.replace(at, 1, "%20");
  return uri;
}

// Keeps a picture read back from the screen (0x00RRGGBB, rows of `width`) as
// a PNG file for a person to look at: a test's artefact. Stored blocks of
// the deflate format, so that it needs no library. False when the file
// cannot be written.
inline bool WriteScreenshotPng(const std::filesystem::path& path, const std::vector<uint32_t>& pixels, int width,
                               int height) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return false;
  }
  auto crc = [](const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (const unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto chunk = [&](const char* kind, const std::string& data) {
    const std::string body = std::string(kind, 4) + data;
    return be32(static_cast<uint32_t>(data.size())) + body + be32(crc(body));
  };
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // no filter
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      raw.push_back(static_cast<char>(p >> 16));
      raw.push_back(static_cast<char>(p >> 8));
      raw.push_back(static_cast<char>(p));
    }
  }
  std::string deflated = "\x78\x01";
  uint32_t a = 1, b = 0;
  for (const unsigned char c : raw) {
    a = (a + c) % 65521u;
    b = (b + a) % 65521u;
  }
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    deflated.push_back(at + n >= raw.size() ? '\x01' : '\x00');
    deflated.push_back(static_cast<char>(n & 0xFF));
    deflated.push_back(static_cast<char>(n >> 8));
    deflated.push_back(static_cast<char>(~n & 0xFF));
    deflated.push_back(static_cast<char>((~n >> 8) & 0xFF));
    deflated.append(raw, at, n);
  }
  deflated += be32((b << 16) | a);
  std::string header = be32(static_cast<uint32_t>(width)) + be32(static_cast<uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  const std::string png =
      std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", deflated) + chunk("IEND", "");
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && written;
}

// What the window shows now, kept as such a PNG file.
inline bool KeepWindowShot(const plat::OtherClientWindow& window, const std::filesystem::path& path) {
  const int32_t width = window.rect.right - window.rect.left;
  const int32_t height = window.rect.bottom - window.rect.top;
  return WriteScreenshotPng(path, plat::ReadBackOtherClientWindowForTesting(window.id, width, height), width, height);
}

// The part of a main-window picture inside the rectangle, rows of its width.
inline std::vector<uint32_t> PartOf(const std::vector<uint32_t>& pixels, int left, int top, int width, int height) {
  std::vector<uint32_t> part;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) part.push_back(At(pixels, x, y));
  }
  return part;
}

// ---- a floating pane's own window ----

// What a window of the program shows, read back from the display.
struct WindowLook {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; }
};

inline WindowLook LookAt(const plat::OtherClientWindow& window) {
  WindowLook look;
  look.width = window.rect.right - window.rect.left;
  look.height = window.rect.bottom - window.rect.top;
  look.pixels = plat::ReadBackOtherClientWindowForTesting(window.id, look.width, look.height);
  if (look.pixels.size() != static_cast<size_t>(look.width) * look.height) look.pixels.clear();
  return look;
}

// The window's look once two looks 200 ms apart agree and wanted(look)
// holds, or the last look after 30 s: a loaded machine may show a pane's
// frame, and keep it still, a while before what the pane holds.
template <typename Wanted>
WindowLook WindowLookShowing(const plat::OtherClientWindow& window, Wanted wanted) {
  WindowLook look = LookAt(window);
  for (const auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WindowLook again = LookAt(window);
    const bool settled = !again.pixels.empty() && again.pixels == look.pixels;
    look = std::move(again);
    if (settled && wanted(look)) break;
  }
  return look;
}

// The middles of the runs of a colour `least` to `most` pixels wide that go
// on 10 rows down (a field or a button, not a line of a frame), one a band of
// rows, from the top.
inline std::vector<Point> Runs(const WindowLook& look, uint32_t colour, int32_t least, int32_t most) {
  std::vector<Point> out;
  int32_t last_row = -10;
  for (int32_t y = 0; y < look.height && !look.pixels.empty(); ++y) {
    int32_t run = 0;
    for (int32_t x = 0; x <= look.width; ++x) {
      if (x < look.width && look.At(x, y) == colour) {
        ++run;
        continue;
      }
      const int32_t middle = x - run / 2;
      if (run >= least && run <= most && y + 10 < look.height && look.At(middle, y + 10) == colour) {
        if (y > last_row + 8) out.push_back(Point{middle, y + 10});
        last_row = y;
      }
      run = 0;
    }
  }
  return out;
}

// A point inside the right button of a pane's bottom button bar (OK in the
// transform pane) whose buttons are filled with the colour; x is -1 when no
// bar shows.
inline Point RightButtonOfBar(const WindowLook& look, uint32_t fill) {
  const std::vector<Point> bar = Runs(look, fill, 80, 100);
  if (bar.empty()) return Point{-1, -1};
  Point ok = bar.back();
  for (const Point& p : bar) {
    if (p.y == ok.y && p.x > ok.x) ok = p;
  }
  // The row holds both buttons: the right one of the pair.
  int32_t right_end = ok.x;
  while (right_end + 1 < look.width && look.At(right_end + 1, ok.y) == fill) ++right_end;
  for (int32_t x = look.width - 1; x > ok.x; --x) {
    if (look.At(x, ok.y) == fill) {
      right_end = x;
      break;
    }
  }
  return Point{right_end - 40, ok.y};
}

// A click of the button (1 left, 3 right) at a point of the window, with
// time for the program to answer.
inline void ClickInWindow(const plat::OtherClientWindow& window, int x, int y, uint32_t button = 1) {
  ASSERT_TRUE(plat::MovePointerForTesting(window.rect.left + x, window.rect.top + y));
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  ASSERT_TRUE(plat::SetButtonForTesting(button, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_TRUE(plat::SetButtonForTesting(button, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// The first window of the program besides the main one that is taller than
// a menu, once it is mapped (30 s at most); a window of id 0 if none came.
inline plat::OtherClientWindow WaitForPaneWindow(const plat::OtherClientWindow& main_window) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (w.id != main_window.id && w.rect.bottom - w.rect.top > 150) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// ---- the Presets pod and its pane ----

// The presets pod beside the tool pod, once Tab has taken the pickers away.
inline constexpr int kPresetsPodX = 120;
inline constexpr int kPresetsPodY = 985;
// Points of the floating preset pane, from its top-left corner: the grid's
// two columns, where its cells begin and the title's close button.
inline constexpr int kPresetFirstCellX = 250;
inline constexpr int kPresetSecondCellX = 380;
inline constexpr int kPresetGridTop = 90;
inline constexpr int kPresetCloseX = 449;
inline constexpr int kPresetCloseY = 35;
// A preset cell's face in the light shade, a column of the left cells that
// passes beside their icons and names, and the step from a row of cells to
// the next (a cell and the line between rows, which the glow of a lit cell
// may wash out to the face's white).
inline constexpr uint32_t kPresetCellFace = 0xFFFFFFu;
inline constexpr int kPresetFaceColumnX = 205;
inline constexpr int kPresetRowStep = 101;

// The rows where a cell's face begins in the preset grid's left column: one
// a row of cells.
inline std::vector<int> PresetCellTops(const WindowLook& look) {
  std::vector<int> tops;
  if (look.pixels.empty() || look.width <= kPresetFirstCellX) return tops;
  int first = kPresetGridTop;
  while (first < look.height && look.At(kPresetFaceColumnX, first) != kPresetCellFace) ++first;
  for (int top = first; top + 30 < look.height && look.At(kPresetFaceColumnX, top + 30) == kPresetCellFace;
       top += kPresetRowStep)
    tops.push_back(top);
  return tops;
}

// The pane's look once its grid shows at least that many rows of cells (5 s
// at most); the last look when it never did.
inline WindowLook WaitForPresetRows(const plat::OtherClientWindow& pane, size_t rows) {
  WindowLook look = LookAt(pane);
  for (int tries = 0; tries < 50 && PresetCellTops(look).size() < rows; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    look = LookAt(pane);
  }
  return look;
}

// The Presets pod's menu held open and its last category's first preset
// chosen with the keys: the oil brush's "Broad Impasto" in "Oils" (after
// "Glazes"), which makes "Oils" the brush's category.
inline void ChooseFirstOilsPresetFromThePod(const plat::OtherClientWindow& main_window) {
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + kPresetsPodX, main_window.rect.top + kPresetsPodY));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  EXPECT_TRUE(WaitForOtherWindows(main_window, 1)) << "the preset menu opens while the pod is held";
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  PressKey("Up", 200);
  PressKey("Right", 200);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 2)) << "the category's presets open beside it";
  PressKey("Return", 200);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 0)) << "the choice closes the menu";
  ParkPointer(main_window);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

}  // namespace program_test
