// The program as it is built, started as a user starts it: on a display its
// main window appears at the size start-up computes, showing the first
// painting's blank canvas, and stays until a close request ends the program
// with 0; without a display it starts up, says so
// and ends with 0. A normal start reports no error (the report would be on
// standard error, no dialog program being reachable). Files named on the
// command line or dropped on the window (through XDND, as a file manager
// drops them) open as documents the window shows, and take strokes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/painting_file.h"
#include "app/main/painting_files_test_support.h"
#include "app/main/program_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/backend.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/xdnd_drag_source.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::ClickAt;
using program_test::Clock;
using program_test::CloseAndExpectCleanEnd;
using program_test::DragAlongRow;
using program_test::ProgramOnDesktop;
using program_test::ShowsColourInTheMiddle;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;
using program_test::WritePaintingOfColour;
using program_test::WritePictureOfColour;

TEST(ProgramStart, WithoutADisplayItStartsUpAndEndsWithZero) {
  tintora_test::TempFolder folder("startup");
  StartedProgram program(folder.root(), false);
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_NE(program.Output().find("no display"), std::string::npos) << program.Output();
  EXPECT_EQ(program.Errors(), "");
}

// A restart painting reopened where nobody can see it would be taken out of
// the per-user folder for nothing: a start with "-rm" and no display leaves
// it there for the next start on the desktop to offer.
TEST(ProgramStart, WithoutADisplayARestartStartKeepsTheRestartPainting) {
  tintora_test::TempFolder folder("startup");
  const std::filesystem::path user = folder.root() / "data" / "Vantrel Design" / "Tintora";
  std::filesystem::create_directories(user);
  WritePaintingOfColour(user / "TNRestart.ptg", 300, 200, 0xFF1020E0u);
  StartedProgram program(folder.root(), false, {"-rm"});
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_NE(program.Output().find("no display"), std::string::npos) << program.Output();
  EXPECT_EQ(program.Errors(), "");
  EXPECT_TRUE(std::filesystem::exists(user / "TNRestart.ptg"));
  EXPECT_FALSE(std::filesystem::exists(user / "TNRestart_Old.ptg"));
}

TEST_F(ProgramOnDesktop, TheMainWindowStaysUntilACloseRequestEndsTheProgram) {
  tintora_test::TempFolder folder("startup");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());

  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << "no 1280x1024 window appeared\n" << program.Output() << program.Errors();

  // It stays, showing the first painting: a blank canvas of the window's
  // width and 30 pixels less than its height, in the middle of the painting
  // area, the area's background above and below it. The program waits for
  // the user.
  const std::vector<uint32_t> shown = program_test::BlankCanvasPixels(main_window);
  ASSERT_EQ(shown.size(), 1280u * 1024u);
  const uint32_t paper = shown[512 * 1280 + 640];
  for (const int shift : {0, 8, 16}) EXPECT_GE((paper >> shift) & 0xFFu, 0xE0u) << std::hex << paper;
  int off_paper = 0;
  for (int y = 15; y < 1009; ++y) {
    for (int x = 0; x < 1280; ++x) {
      // The pickers a first run opens stand in the two bottom corners, the
      // pods beside and above them, over the canvas; the pods' menu strip
      // runs across the top, their guide strip below it on the left.
      if (y < 30 || (x < 24 && y < 102)) continue;
      if (y >= 1024 - 300 && (x < 330 || x >= 1280 - 330)) continue;
      if (y >= 1024 - 490 && (x < 70 || x >= 1280 - 70)) continue;
      off_paper += program_test::LooksLikePaper(shown[static_cast<size_t>(y) * 1280 + x], paper) ? 0 : 1;
    }
  }
  EXPECT_EQ(off_paper, 0) << "every pixel of a blank canvas looks like paper";
  for (const int y : {0, 14, 1009, 1023}) {
    for (const int x : {0, 640, 1279}) {
      const uint32_t around = shown[static_cast<size_t>(y) * 1280 + x];
      EXPECT_NE(around, paper) << x << "," << y;
      EXPECT_NE(around, 0x3C3C46u) << "the painting area covers the backdrop";
    }
  }
  EXPECT_FALSE(program.HasEnded());
  EXPECT_EQ(plat::OtherClientWindowsForTesting().size(), 1u) << "the splash has gone";
  EXPECT_EQ(plat::OtherClientWindowPidForTesting(main_window.id), program.Pid()) << "as xdotool getwindowpid reads it";

  CloseAndExpectCleanEnd(program, main_window);
}

// A drag from left to right across the middle of the canvas (y 500, x 300
// to 900).
void DragAcrossTheMiddle(const plat::OtherClientWindow& main_window) { DragAlongRow(main_window, 500, 300, 60); }

// Once the picture has settled, the drag across the middle paints a stroke
// along it, off the colour the painting showed there, and leaves rows away
// from it as they were.
void ExpectADragAcrossTheMiddleToPaintAStroke(const plat::OtherClientWindow& main_window) {
  const std::vector<uint32_t> before = SettledMainWindowPixels(main_window);
  ASSERT_EQ(before.size(), 1280u * 1024u);
  const uint32_t painting = before[500 * 1280 + 320];

  DragAcrossTheMiddle(main_window);

  const std::vector<uint32_t> after = SettledMainWindowPixels(main_window);
  ASSERT_EQ(after.size(), 1280u * 1024u);
  int painted = 0;
  for (int x = 320; x < 880; ++x) painted += after[500 * 1280 + x] != painting ? 1 : 0;
  EXPECT_GT(painted, 500) << "the stroke along the drag";
  int changedAway = 0;
  for (const int y : {100, 300, 700, 900}) {
    for (int x = 0; x < 1280; ++x) changedAway += after[y * 1280 + x] != before[y * 1280 + x] ? 1 : 0;
  }
  EXPECT_EQ(changedAway, 0) << "nothing away from the drag";
}

// The user drags the mouse over the first painting's canvas: the tool the
// settings start with (the oil brush) paints a stroke along the drag, in the
// window's pixels, and nothing beside it. The painting now has changes, which
// the session's end keeps (a close would ask the save prompt, not built yet).
TEST_F(ProgramOnDesktop, AMouseDragOverTheCanvasPaintsAStroke) {
  tintora_test::TempFolder folder("startup");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << "no 1280x1024 window appeared\n" << program.Output() << program.Errors();
  ExpectADragAcrossTheMiddleToPaintAStroke(main_window);
  EXPECT_FALSE(program.HasEnded());

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

// The painter picks a colour and a tool in the pickers a first run opens in
// the pods' corners; the next stroke paints with them, and the tool pod shows
// the tool once its picker closes.
TEST_F(ProgramOnDesktop, AToolAndAColourPickedInThePodsPaintTheNextStroke) {
  tintora_test::TempFolder folder("startup");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << "no 1280x1024 window appeared\n" << program.Output() << program.Errors();
  const std::vector<uint32_t> before = program_test::BlankCanvasPixels(main_window);
  ASSERT_EQ(before.size(), 1280u * 1024u);
  auto at = [](const std::vector<uint32_t>& pixels, int x, int y) { return pixels[static_cast<size_t>(y) * 1280 + x]; };
  auto channel = [](uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFFu); };
  const uint32_t paper = at(before, 640, 512);
  int covered = 0;
  for (int y = 730; y < 1020; ++y) {
    for (int x = 0; x < 255; ++x) covered += program_test::LooksLikePaper(at(before, x, y), paper) ? 0 : 1;
  }
  EXPECT_GT(covered, 40000) << "the tool picker stands in the bottom-left corner from the start";

  // The tool picker's second cell is the watercolour.
  ClickAt(main_window, 12 + 1 * 48 + 16, 724 + 140 + 16);

  // The colour picker's outer ring's top sets full saturation, then the
  // disc's bottom edge halfway out picks red of lightness one half.
  ClickAt(main_window, 1279, 797);
  ClickAt(main_window, 1279 - 147, 1022);

  DragAcrossTheMiddle(main_window);
  const std::vector<uint32_t> painted = SettledMainWindowPixels(main_window);
  int red = 0;
  for (int x = 320; x < 880; ++x) {
    const uint32_t p = at(painted, x, 500);
    red += channel(p, 16) > channel(p, 8) + 40 && channel(p, 16) > channel(p, 0) + 40 ? 1 : 0;
  }
  EXPECT_GT(red, 300) << "the stroke is red";

  // The tool picker's title closes it: the tool pod is back with the
  // airbrush's cool icon.
  ClickAt(main_window, 40, 724 + 16);
  const std::vector<uint32_t> closed = SettledMainWindowPixels(main_window);
  const uint32_t airbrush_icon = at(closed, 46, 966);
  EXPECT_GT(channel(airbrush_icon, 0), channel(airbrush_icon, 16)) << std::hex << airbrush_icon;
  EXPECT_FALSE(program.HasEnded());

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

// The keys of the shipped shortcut file run their commands: after a stroke,
// Ctrl+Z (pressed on the keyboard, as a user presses it) undoes it and Ctrl+Y
// brings it back. The first start left the shipped file as the user's.
TEST_F(ProgramOnDesktop, CtrlZUndoesAStrokeAndCtrlYRedoesIt) {
  tintora_test::TempFolder folder("startup");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  EXPECT_TRUE(std::filesystem::exists(folder.root() / "data" / "Vantrel Design" / "Tintora" / "currentshortcuts.sck"));
  const uint32_t paper = program_test::BlankCanvasPixels(main_window)[512 * 1280 + 640];

  DragAcrossTheMiddle(main_window);
  // The stroke's pixels along the drag once the picture has settled: a
  // loaded machine may still be drawing the stroke or its undo.
  const auto painted = [&] {
    const std::vector<uint32_t> shown = SettledMainWindowPixels(main_window);
    int count = 0;
    for (int x = 320; x < 680; ++x) count += program_test::LooksLikePaper(shown[500 * 1280 + x], paper) ? 0 : 1;
    return count;
  };
  ASSERT_GT(painted(), 300) << "the stroke";

  const auto press = [](const char* key) {
    ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
    ASSERT_TRUE(plat::SetKeyForTesting(key, true));
    ASSERT_TRUE(plat::SetKeyForTesting(key, false));
    ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  press("z");
  EXPECT_EQ(painted(), 0) << "undone";
  press("y");
  EXPECT_GT(painted(), 300) << "redone";
  EXPECT_FALSE(program.HasEnded());

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

// Another program may end the main window outright (a window manager killing
// it, xdotool windowkill): the program finishes as after a close, instead of
// running on without a window.
TEST_F(ProgramOnDesktop, ADestroyedMainWindowEndsTheProgramWithZero) {
  tintora_test::TempFolder folder("startup");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  plat::DestroyOtherClientWindowForTesting(main_window.id);
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

// A session manager ending the session sends SIGTERM (SIGHUP when the
// terminal goes): the program finishes in order, as at a close, rather than
// being killed by the signal.
TEST_F(ProgramOnDesktop, ASessionEndSignalEndsTheProgramWithZero) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    tintora_test::TempFolder folder("startup");
    StartedProgram program(folder.root(), true);
    ASSERT_TRUE(program.Started());
    ASSERT_NE(WaitForMainWindow(program).id, 0u) << program.Output() << program.Errors();
    ASSERT_TRUE(program.Signal(signal_number));
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << signal_number << program.Errors();
    EXPECT_EQ(program.Errors(), "");
  }
}

// An X server of the test's own, which the test can take away under the
// program. Its display (":N") is empty when it did not come up.
class PrivateServer {
 public:
  PrivateServer() {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end is closed first: it is often descriptor 3 itself, and
    // closing it after the dup would close the server's write end instead.
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = "Xvfb";
    std::string displayfd = "-displayfd", three = "3", noreset = "-noreset", nolisten = "-nolisten", tcp = "tcp",
                screen = "-screen", zero = "0", size = "1600x1200x24";
    char* argv[] = {program.data(), displayfd.data(), three.data(), noreset.data(), nolisten.data(), tcp.data(),
                    screen.data(), zero.data(), size.data(), nullptr};
    if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    const auto end = Clock::now() + std::chrono::seconds(15);
    while (pid_ > 0 && Clock::now() < end) {
      pollfd watched{pipe_ends[0], POLLIN, 0};
      if (poll(&watched, 1, 100) <= 0) continue;
      char c = 0;
      if (read(pipe_ends[0], &c, 1) != 1) break;
      if (c == '\n') {
        display_ = ":" + number;
        break;
      }
      number += c;
    }
    close(pipe_ends[0]);
  }
  ~PrivateServer() { Stop(); }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The X server going away (the desktop ending, the server crashing) ends the
// session too: the program finishes in order instead of being ended by Xlib.
TEST(ProgramStart, ALostDisplayEndsTheProgramWithZero) {
  PrivateServer server;
  if (server.display().empty()) GTEST_SKIP() << "no private Xvfb could be started";
  const char* outer = std::getenv("DISPLAY");
  const std::string outer_display = outer != nullptr ? outer : "";
  setenv("DISPLAY", server.display().c_str(), 1);
  ASSERT_TRUE(plat::StartRealBackend());
  tintora_test::TempFolder folder("startup");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const bool appeared = WaitForMainWindow(program).id != 0;
  plat::StopRealBackend();
  plat::SelectBackend(plat::Backend::kHeadless);
  if (outer_display.empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", outer_display.c_str(), 1);
  }
  ASSERT_TRUE(appeared) << program.Output() << program.Errors();
  server.Stop();
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

// ---- files opened as documents ----


// The program's window of that client size, once it is there; id 0 when none
// came within the time.
plat::OtherClientWindow WaitForWindowOfSize(StartedProgram& program, int32_t width, int32_t height) {
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end && !program.HasEnded()) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (w.rect.right - w.rect.left == width && w.rect.bottom - w.rect.top == height) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

TEST_F(ProgramOnDesktop, TheWindowsSizeAndPlaceSurviveARestart) {
  tintora_test::TempFolder folder("startup");
  const std::filesystem::path settings =
      folder.root() / "data" / "Vantrel Design" / "Tintora" / "TintoraTintora.prs";
  {
    StartedProgram program(folder.root(), true);
    ASSERT_TRUE(program.Started());
    const plat::OtherClientWindow main_window = WaitForMainWindow(program);
    ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
    EXPECT_TRUE(std::filesystem::exists(settings)) << "made from the default settings at the first start";
    // The user moves and resizes the window (no window manager runs here: the
    // request is the move itself).
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XMoveResizeWindow(display, static_cast<Window>(main_window.id), 120, 90, 1000, 760);
    XSync(display, False);
    XCloseDisplay(display);
    const plat::OtherClientWindow moved = WaitForWindowOfSize(program, 1000, 760);
    ASSERT_NE(moved.id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the program takes the new size
    CloseAndExpectCleanEnd(program, moved);
  }
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow again = WaitForWindowOfSize(program, 1000, 760);
  ASSERT_NE(again.id, 0u) << "the window comes back at the size it was left at\n" << program.Errors();
  EXPECT_EQ(again.rect.left, 120);
  EXPECT_EQ(again.rect.top, 90);
  CloseAndExpectCleanEnd(program, again);
}

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(ProgramOnDesktop, FilesNamedOnTheCommandLineOpenAndOneThatCannotBeReadIsReported) {
  tintora_test::TempFolder folder("startup");
  WritePaintingOfColour(folder.root() / "blue.ptg", 900, 700, 0xFF1020E0u);
  folder.Make("broken.ptg", "Vantrel Design Project file. \r\nsomething else\r\n");
  const std::string psd = std::string(TINTORA_TESTDATA_DIR) + "/im_rgb8_layers.psd";
  StartedProgram program(folder.root(), true,
                         {(folder.root() / "broken.ptg").string(), psd, (folder.root() / "blue.ptg").string()});
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  // The last file named is the painting in front.
  EXPECT_TRUE(ShowsColourInTheMiddle(main_window.id, 0, std::chrono::seconds(30))) << program.Errors();
  // The file that is no painting was reported in the error box (standard
  // error, with no dialog program reachable); the others opened without one.
  EXPECT_EQ(CountOf(program.Errors(), "Not a valid file"), 1) << program.Errors();
  EXPECT_FALSE(program.HasEnded());
  plat::SendCloseRequestToOtherClientForTesting(main_window.id);
  // The opened paintings are unchanged: the close needs no save prompt.
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
}

// A painting opened from the command line takes strokes like the first one:
// the file names no tool of its own (as no painting made elsewhere does), and
// the tool in use paints on it.
TEST_F(ProgramOnDesktop, ADragOverAPaintingNamedOnTheCommandLinePaintsAStroke) {
  tintora_test::TempFolder folder("startup");
  WritePaintingOfColour(folder.root() / "orange.ptg", 1000, 800, 0xFFE08060u);
  StartedProgram program(folder.root(), true, {(folder.root() / "orange.ptg").string()});
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(ShowsColourInTheMiddle(main_window.id, 16, std::chrono::seconds(30))) << program.Errors();
  ExpectADragAcrossTheMiddleToPaintAStroke(main_window);
  EXPECT_FALSE(program.HasEnded());
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

// The painting an ended run kept as the restart painting in the data home
// under root: restarted with "-rm", the program shows it again (its strongest
// channel at channel_shift) and offers it no more.
void ExpectTheKeptPaintingShownAfterARestart(const std::filesystem::path& root, int channel_shift) {
  const std::filesystem::path user = root / "data" / "Vantrel Design" / "Tintora";
  ASSERT_TRUE(std::filesystem::exists(user / "TNRestart.ptg"));
  StartedProgram program(root, true, {"-rm"});
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  EXPECT_TRUE(ShowsColourInTheMiddle(main_window.id, channel_shift, std::chrono::seconds(30))) << program.Errors();
  EXPECT_FALSE(std::filesystem::exists(user / "TNRestart.ptg"));
  EXPECT_TRUE(std::filesystem::exists(user / "TNRestart_Old.ptg"));
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

TEST_F(ProgramOnDesktop, APictureDroppedOnTheWindowOpensAsAPaintingThatTheSessionEndKeeps) {
  tintora_test::TempFolder folder("startup");
  WritePictureOfColour(folder.root() / "red picture.png", 1000, 800, 0xFFE01010u);
  {
    StartedProgram program(folder.root(), true);
    ASSERT_TRUE(program.Started());
    const plat::OtherClientWindow main_window = WaitForMainWindow(program);
    ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
    plat::testing::XdndDragSource source;
    ASSERT_NE(source.display, nullptr);
    const std::string uri = program_test::FileUri(folder.root() / "red picture.png");
    ASSERT_TRUE(source.Drop(static_cast<Window>(main_window.id), uri + "\r\n", 640, 512)) << program.Errors();
    ASSERT_TRUE(ShowsColourInTheMiddle(main_window.id, 16, std::chrono::seconds(30))) << program.Errors();
    // It takes strokes as the first painting does.
    ExpectADragAcrossTheMiddleToPaintAStroke(main_window);
    EXPECT_EQ(program.Errors(), "");
    // The picture is a painting not yet saved: the session's end keeps it.
    ASSERT_TRUE(program.Signal(SIGTERM));
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  }
  ExpectTheKeptPaintingShownAfterARestart(folder.root(), 16);
}

// A fault (here one sent to the main thread, as a bad access there raises it)
// still keeps an unsaved painting for the next start; the process then ends
// as the fault ends it.
TEST_F(ProgramOnDesktop, AFaultKeepsTheUnsavedPaintingForTheNextStart) {
  tintora_test::TempFolder folder("startup");
  WritePictureOfColour(folder.root() / "blue picture.png", 900, 700, 0xFF1020E0u);
  {
    StartedProgram program(folder.root(), true, {(folder.root() / "blue picture.png").string()});
    ASSERT_TRUE(program.Started());
    const plat::OtherClientWindow main_window = WaitForMainWindow(program);
    ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
    ASSERT_TRUE(ShowsColourInTheMiddle(main_window.id, 0, std::chrono::seconds(30))) << program.Errors();
    ASSERT_EQ(syscall(SYS_tgkill, program.Pid(), program.Pid(), SIGSEGV), 0);
    const int code = program.WaitForExit(std::chrono::seconds(60));
    EXPECT_NE(code, -1) << "it ends";
    EXPECT_NE(code, 0) << "as a fault";
  }
  ExpectTheKeptPaintingShownAfterARestart(folder.root(), 0);
}

// A painting kept at a session's end is offered at the next start: Enter
// takes the offer ("Open it") and the painting shows, offered no more.
TEST_F(ProgramOnDesktop, ARestartPaintingIsOfferedAtTheStartAndEnterOpensIt) {
  tintora_test::TempFolder folder("startup");
  const std::filesystem::path user = folder.root() / "data" / "Vantrel Design" / "Tintora";
  std::filesystem::create_directories(user);
  WritePaintingOfColour(user / "TNRestart.ptg", 900, 700, 0xFF1020E0u);
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  // The main window and the dialog over it, the splash gone: the dialog is
  // 340 wide in its window's margins of 20, the splash 480.
  plat::OtherClientWindow main_window;
  bool offered = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!offered && std::chrono::steady_clock::now() < end && !program.HasEnded()) {
    const std::vector<plat::OtherClientWindow> windows = plat::OtherClientWindowsForTesting();
    bool dialog = false;
    for (const plat::OtherClientWindow& w : windows) {
      const int32_t width = w.rect.right - w.rect.left;
      if (width == 1280 && w.rect.bottom - w.rect.top == 1024) main_window = w;
      dialog = dialog || width == 380;
    }
    offered = main_window.id != 0 && dialog && windows.size() == 2;
    if (!offered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(offered) << program.Output() << program.Errors();
  // The dialog stands in the middle of the window; the keys go where the
  // pointer is.
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 512));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  program_test::PressKey("Return");
  ASSERT_TRUE(program_test::WaitForOtherWindows(main_window, 0)) << program.Errors();
  EXPECT_TRUE(ShowsColourInTheMiddle(main_window.id, 0, std::chrono::seconds(30))) << program.Errors();
  EXPECT_FALSE(std::filesystem::exists(user / "TNRestart.ptg"));
  EXPECT_TRUE(std::filesystem::exists(user / "TNRestart_Old.ptg"));
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
