// A painter's first session on the program as it is built, driven with real
// X input as a user drives it: a drag paints with the tool the program starts
// with, the pods change the tool and the colour for the next stroke, Ctrl+Z
// takes that stroke back, Ctrl+S saves through the desktop's own save dialog
// (zenity, answered by typing a name and Enter), and the painting comes back
// the same when the program is started on the file. The painting exported as
// a layered PSD file is read back by psd-tools, another program. A window
// closed with the pen still down waits for the stroke, then asks.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"

namespace {

using program_test::At;
using program_test::BlankCanvasPixels;
using program_test::ClickAt;
using program_test::Clock;
using program_test::DragAlongRow;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::WaitForFile;
using program_test::WaitForMainWindow;

// zenity keeps its settings in memory: without a session bus it would
// otherwise warn on standard error, which the program shares with it.
const std::vector<std::string> kDialogEnvironment = {"GSETTINGS_BACKEND=memory"};

constexpr int kWidth = 1280;
// The canvas of a first painting: the window's width, 30 pixels less than
// its height, in the middle.
constexpr int kCanvasTop = 15;
constexpr int kCanvasBottom = 1009;

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFFu); }

// The canvas's pixels that no pod or picker can cover: the pods and their
// pickers stand in the bottom corners (the side panels' pods rise above the
// open colour picker) and change with the tool and colour; the menu strip
// runs across the top and the guide strip stands below it on the left.
bool OutsideThePods(int x, int y) {
  if (y < 30 || (x < 24 && y < 102)) return false;
  return y < 520 || (x >= 270 && x < 940 && y < 940);
}

// How many canvas pixels differ between two looks, the pods' corners aside.
int CanvasDifferences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int differ = 0;
  for (int y = kCanvasTop; y < kCanvasBottom; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (OutsideThePods(x, y) && At(a, x, y) != At(b, x, y)) ++differ;
    }
  }
  return differ;
}

// Where the canvas pixels of a and b differ, for a failure's message: the
// box round them and the first, so that a rare failure says which stroke.
// at(x, y) reads b's pixel at window row y.
template <typename Other>
std::string WhereTheyDiffer(const std::vector<uint32_t>& a, Other at) {
  int left = kWidth, top = kCanvasBottom, right = -1, bottom = -1;
  char first[80] = "";
  for (int y = kCanvasTop; y < kCanvasBottom; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!OutsideThePods(x, y) || At(a, x, y) == at(x, y)) continue;
      if (right < 0) {
        std::snprintf(first, sizeof first, "(%d, %d) %08X where the screen showed %08X", x, y, at(x, y),
                      At(a, x, y));
      }
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return "";
  char box[160];
  std::snprintf(box, sizeof box, " in x %d..%d, y %d..%d, first at %s", left, right, top, bottom, first);
  return box;
}

std::string WhereTheyDiffer(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  return WhereTheyDiffer(a, [&](int x, int y) { return At(b, x, y); });
}

// What a drag along row y changed: pixels of that row between x 320 and 880,
// and pixels farther than 60 rows from it.
struct Change {
  int along = 0;
  int away = 0;
};
Change ChangeOfDrag(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int y) {
  Change change;
  for (int x = 320; x < 880; ++x) change.along += At(before, x, y) != At(after, x, y) ? 1 : 0;
  for (int row = kCanvasTop; row < kCanvasBottom; ++row) {
    if (row > y - 60 && row < y + 60) continue;
    for (int x = 0; x < kWidth; ++x) {
      if (OutsideThePods(x, row) && At(before, x, row) != At(after, x, row)) ++change.away;
    }
  }
  return change;
}

void PressWithControl(const std::string& key, bool shift = false) {
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  if (shift) {
    ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", true));
  }
  ASSERT_TRUE(plat::SetKeyForTesting(key, true));
  ASSERT_TRUE(plat::SetKeyForTesting(key, false));
  if (shift) {
    ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", false));
  }
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
}

// Types a name of small letters, digits and dots on the keyboard.
void Type(const std::string& text) {
  for (const char c : text) {
    const std::string name = c == '.' ? "period" : std::string(1, c);
    ASSERT_TRUE(plat::SetKeyForTesting(name, true)) << c;
    ASSERT_TRUE(plat::SetKeyForTesting(name, false));
  }
}

// The first window other than the program's main window to appear; id 0
// when none came within the time.
plat::OtherClientWindow WaitForDialog(const plat::OtherClientWindow& main_window) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (w.id != main_window.id && w.rect.right - w.rect.left > 200) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

bool DialogStillOpen(unsigned long id) {
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting())
    if (w.id == id) return true;
  return false;
}

// Answers the save dialog the program has opened as a user does: a click in
// its name field (along the top of zenity's dialog), the name there replaced
// by the one typed, then Enter. A dialog still open a while later lost some
// of it to a busy machine (a key before it took the keyboard), and is
// answered again, as a user would.
void AnswerSaveDialog(const plat::OtherClientWindow& main_window, const std::string& name) {
  const plat::OtherClientWindow dialog = WaitForDialog(main_window);
  ASSERT_NE(dialog.id, 0u) << "the save dialog appeared";
  program_test::WaitForWindowDrawn(dialog);
  for (int attempt = 0; attempt < 3; ++attempt) {
    // No window manager runs here to give the new dialog the keyboard, as
    // one does: the test does it.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetInputFocus(display, static_cast<Window>(dialog.id), RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    ASSERT_TRUE(plat::MovePointerForTesting(dialog.rect.left + 300, dialog.rect.top + 26));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(plat::ClickForTesting(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    PressWithControl("a");
    Type(name);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(plat::SetKeyForTesting("Return", true));
    ASSERT_TRUE(plat::SetKeyForTesting("Return", false));
    const auto end = Clock::now() + std::chrono::seconds(6);
    while (Clock::now() < end && DialogStillOpen(dialog.id))
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!DialogStillOpen(dialog.id)) return;
  }
  ADD_FAILURE() << "the save dialog took no answer";
}

// The window closed while the pen is still down: the stroke ends first, the
// program then asks about the unsaved painting, and "Don't Save" (N) ends it
// cleanly.
TEST_F(ProgramOnDesktop, AWindowClosedMidStrokeAsksOnceTheStrokeHasEnded) {
  tintora_test::TempFolder folder("close-mid-stroke");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  (void)BlankCanvasPixels(main_window);
  const size_t others = program_test::OtherWindows(main_window);
  const int32_t left = main_window.rect.left;
  const int32_t top = main_window.rect.top;
  ASSERT_TRUE(plat::MovePointerForTesting(left + 400, top + 300));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  for (int32_t i = 1; i <= 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(plat::MovePointerForTesting(left + 400 + 10 * i, top + 300));
  }
  plat::SendCloseRequestToOtherClientForTesting(main_window.id);
  for (int32_t i = 21; i <= 40; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(plat::MovePointerForTesting(left + 400 + 10 * i, top + 300));
  }
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  ASSERT_TRUE(program_test::WaitForOtherWindows(main_window, others + 1))
      << "the save prompt once the stroke has ended\n" << program.Errors();
  // The prompt stands in the middle of the window; the keys go where the
  // pointer is.
  ASSERT_TRUE(plat::MovePointerForTesting(left + 640, top + 512));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  program_test::PressKey("n");
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

// The session ends (SIGTERM) with the pen still down: the stroke ends there,
// and the painting is kept with it, instead of the end freeing the tablet
// under the stroke.
TEST_F(ProgramOnDesktop, ASessionEndMidStrokeKeepsThePainting) {
  tintora_test::TempFolder folder("end-mid-stroke");
  const std::filesystem::path restart = folder.root() / "data" / "Vantrel Design" / "Tintora" / "TNRestart.ptg";
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  (void)BlankCanvasPixels(main_window);
  const int32_t left = main_window.rect.left;
  const int32_t top = main_window.rect.top;
  ASSERT_TRUE(plat::MovePointerForTesting(left + 400, top + 300));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  for (int32_t i = 1; i <= 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(plat::MovePointerForTesting(left + 400 + 10 * i, top + 300));
  }
  ASSERT_TRUE(program.Signal(SIGTERM));
  for (int32_t i = 21; i <= 40 && !program.HasEnded(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    (void)plat::MovePointerForTesting(left + 400 + 10 * i, top + 300);
  }
  (void)plat::SetButtonForTesting(1, false);
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
  EXPECT_TRUE(std::filesystem::exists(restart));
}

// The session ends while the main menu is open: the menu closes and the
// painting is kept, rather than the program waiting in the menu until the
// session manager kills it.
TEST_F(ProgramOnDesktop, ASessionEndWithTheMenuOpenKeepsThePainting) {
  tintora_test::TempFolder folder("end-in-menu");
  const std::filesystem::path restart = folder.root() / "data" / "Vantrel Design" / "Tintora" / "TNRestart.ptg";
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  (void)BlankCanvasPixels(main_window);
  program_test::DragAlongRow(main_window, 300, 400, 30);
  const size_t others = program_test::OtherWindows(main_window);
  program_test::ClickAt(main_window, 24, 15);  // the strip's File title
  ASSERT_TRUE(program_test::WaitForOtherWindows(main_window, others + 1)) << "the File menu";
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
  EXPECT_TRUE(std::filesystem::exists(restart));
}

// A child process of the program by its name, from /proc; -1 when none.
pid_t ChildNamed(pid_t parent, const std::string& name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    if (line.substr(open + 1, close - open - 1) != name) continue;
    char state = 0;
    long ppid = -1;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent) {
      return static_cast<pid_t>(std::atol(line.c_str()));
    }
  }
  return -1;
}

// The session ends while the desktop's save dialog is open. At a logout the
// dialog program is ended with the session; a SIGTERM to the program alone
// leaves the program to end it. Either way the program keeps the painting
// and ends, rather than raising an error box or waiting on the dialog.
TEST_F(ProgramOnDesktop, ASessionEndWithTheSaveDialogOpenKeepsThePainting) {
  for (const bool logout : {true, false}) {
    tintora_test::TempFolder folder("end-in-dialog");
    const std::filesystem::path restart = folder.root() / "data" / "Vantrel Design" / "Tintora" / "TNRestart.ptg";
    std::filesystem::create_directories(folder.root() / "bin");
    std::filesystem::create_symlink("/usr/bin/zenity", folder.root() / "bin" / "zenity");
    StartedProgram program(folder.root(), true, {}, kDialogEnvironment);
    ASSERT_TRUE(program.Started());
    const plat::OtherClientWindow main_window = WaitForMainWindow(program);
    ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
    (void)BlankCanvasPixels(main_window);
    program_test::DragAlongRow(main_window, 300, 400, 30);
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 512));
    ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
    ASSERT_TRUE(plat::SetKeyForTesting("s", true));
    ASSERT_TRUE(plat::SetKeyForTesting("s", false));
    ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
    pid_t dialog = -1;
    for (int32_t i = 0; i < 200 && dialog < 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      dialog = ChildNamed(program.Pid(), "zenity");
    }
    ASSERT_GT(dialog, 0) << "the save dialog";
    ASSERT_TRUE(program.Signal(SIGTERM));
    // The program may have ended the dialog already.
    if (logout) {
      EXPECT_TRUE(kill(dialog, SIGTERM) == 0 || errno == ESRCH);
    }
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << logout << program.Errors();
    EXPECT_TRUE(std::filesystem::exists(restart)) << logout;
  }
}

// A close or a session end that comes while the button is held on the
// colour disc waits for the disc's drag to end, rather than taking its
// widgets away under it.
TEST_F(ProgramOnDesktop, ALeaveWhileTheColourDiscIsHeldWaitsForTheRelease) {
  for (const bool session_end : {false, true}) {
    tintora_test::TempFolder folder("leave-mid-drag");
    StartedProgram program(folder.root(), true);
    ASSERT_TRUE(program.Started());
    const plat::OtherClientWindow main_window = WaitForMainWindow(program);
    ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
    (void)BlankCanvasPixels(main_window);
    // Inside the docked colour picker's disc, in the bottom-right corner.
    const int32_t x = main_window.rect.right - 78;
    const int32_t y = main_window.rect.bottom - 127;
    ASSERT_TRUE(plat::MovePointerForTesting(x, y));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_TRUE(plat::SetButtonForTesting(1, true));
    for (int32_t i = 0; i < 10; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      (void)plat::MovePointerForTesting(x + i, y);
    }
    if (session_end) {
      ASSERT_TRUE(program.Signal(SIGTERM));
    } else {
      plat::SendCloseRequestToOtherClientForTesting(main_window.id);
    }
    for (int32_t i = 0; i < 20 && !program.HasEnded(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      (void)plat::MovePointerForTesting(x + 10 - i, y);
    }
    (void)plat::SetButtonForTesting(1, false);
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << session_end << program.Errors();
    EXPECT_EQ(program.Errors(), "") << session_end;
  }
}

TEST_F(ProgramOnDesktop, APaintersFirstSessionPaintsUndoesSavesAndOpensTheSamePainting) {
  tintora_test::TempFolder folder("session");
  // A fresh home without a documents folder: the first save must still find
  // one to start in.
  std::filesystem::create_directories(folder.root() / "bin");
  std::filesystem::create_symlink("/usr/bin/zenity", folder.root() / "bin" / "zenity");
  const std::filesystem::path saved = folder.root() / "Documents" / "first.ptg";
  const std::filesystem::path exported = folder.root() / "Pictures" / "first.psd";
  std::vector<uint32_t> first_stroke;
  {
    StartedProgram program(folder.root(), true, {}, kDialogEnvironment);
    ASSERT_TRUE(program.Started());
    const plat::OtherClientWindow main_window = WaitForMainWindow(program);
    ASSERT_NE(main_window.id, 0u) << "no 1280x1024 window appeared\n" << program.Output() << program.Errors();
    const std::vector<uint32_t> blank = BlankCanvasPixels(main_window);
    ASSERT_TRUE(program_test::ShowsBlankPaper(blank)) << "the blank canvas";
    // A first start opens both pickers in the pods' corners; the colour
    // picker's title closes it, and the colour pod shows the colour.
    ClickAt(main_window, 1060, 790);
    const std::vector<uint32_t> pod_shown = SettledMainWindowPixels(main_window);
    const uint32_t first_colour = At(pod_shown, 1234, 977);
    EXPECT_TRUE(Channel(first_colour, 8) > 0xC0 && Channel(first_colour, 0) < 0x40)
        << std::hex << first_colour << ": the colour pod shows the first start's yellow-green";

    // The tool the program starts with paints along the drag, nothing else.
    DragAlongRow(main_window, 400, 300, 60);
    first_stroke = SettledMainWindowPixels(main_window);
    const Change first = ChangeOfDrag(blank, first_stroke, 400);
    EXPECT_GT(first.along, 500) << "the first stroke along the drag";
    EXPECT_EQ(first.away, 0) << "nothing away from the first drag";

    // The tool picker: the airbrush (the fourth cell), then its title
    // closes it. The colour pod's picker: full saturation on the outer
    // ring's top, red of lightness one half at the disc's bottom edge.
    ClickAt(main_window, 12 + 3 * 48 + 16, 724 + 140 + 16);
    ClickAt(main_window, 40, 724 + 16);
    ClickAt(main_window, 1234, 978);
    ClickAt(main_window, 1279, 797);
    ClickAt(main_window, 1279 - 147, 1022);
    const std::vector<uint32_t> picked = SettledMainWindowPixels(main_window);
    EXPECT_EQ(CanvasDifferences(first_stroke, picked), 0)
        << "picking paints nothing" << WhereTheyDiffer(first_stroke, picked);
    const uint32_t airbrush_icon = At(picked, 46, 966);
    EXPECT_GT(Channel(airbrush_icon, 0), Channel(airbrush_icon, 16)) << "the airbrush's cool icon on the tool pod";

    DragAlongRow(main_window, 600, 300, 60);
    const std::vector<uint32_t> second_stroke = SettledMainWindowPixels(main_window);
    const Change second = ChangeOfDrag(picked, second_stroke, 600);
    EXPECT_GT(second.along, 500) << "the second stroke along the drag";
    EXPECT_EQ(second.away, 0) << "nothing away from the second drag, the first stroke kept";
    int red = 0;
    for (int x = 320; x < 880; ++x) {
      const uint32_t p = At(second_stroke, x, 600);
      red += Channel(p, 16) > Channel(p, 8) + 40 && Channel(p, 16) > Channel(p, 0) + 40 ? 1 : 0;
    }
    EXPECT_GT(red, 300) << "the airbrush sprays the red picked";

    PressWithControl("z");
    const std::vector<uint32_t> undone = SettledMainWindowPixels(main_window);
    EXPECT_EQ(CanvasDifferences(first_stroke, undone), 0)
        << "Ctrl+Z shows the first stroke's canvas again" << WhereTheyDiffer(first_stroke, undone);

    PressWithControl("s");
    AnswerSaveDialog(main_window, "first.ptg");
    ASSERT_TRUE(WaitForFile(saved, std::chrono::seconds(20))) << program.Errors();
    // Back over the painting (the keys go where the pointer is).
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 300));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PressWithControl("e", true);
    AnswerSaveDialog(main_window, "first.psd");
    ASSERT_TRUE(WaitForFile(exported, std::chrono::seconds(20))) << program.Errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Saved, the painting closes without asking.
    plat::SendCloseRequestToOtherClientForTesting(main_window.id);
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
    EXPECT_EQ(program.Errors(), "");
  }
  // The undo store's files of the strokes went with the program.
  std::error_code listing;
  for (const auto& left :
       std::filesystem::directory_iterator(program_test::ProgramTemporaryFolder(folder.root()), listing))
    ADD_FAILURE() << left.path() << " was left behind";
  EXPECT_FALSE(listing) << listing.message();

  // Without the dialog program again, so that an error box would show on
  // standard error rather than wait for an answer.
  std::filesystem::remove(folder.root() / "bin" / "zenity");
  {
    StartedProgram program(folder.root(), true, {saved.string()});
    ASSERT_TRUE(program.Started());
    const plat::OtherClientWindow main_window = WaitForMainWindow(program);
    ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
    std::vector<uint32_t> reopened = SettledMainWindowPixels(main_window);
    // The painting may still be coming in when the window first shows.
    for (int tries = 0; tries < 50 && CanvasDifferences(first_stroke, reopened) != 0; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      reopened = SettledMainWindowPixels(main_window);
    }
    EXPECT_EQ(CanvasDifferences(first_stroke, reopened), 0)
        << "the saved painting shows as it was left" << WhereTheyDiffer(first_stroke, reopened);
    plat::SendCloseRequestToOtherClientForTesting(main_window.id);
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
    EXPECT_EQ(program.Errors(), "");
  }

  // psd-tools writes what it reads of the export's merged picture and its
  // layers' coverage; the merged picture is the canvas the screen showed.
  const std::filesystem::path dump = folder.root() / "psd.txt";
  const std::string command = std::string("/usr/bin/python3 ") + TINTORA_PSD_READER + " '" + exported.string() +
                              "' '" + dump.string() + "' " + std::to_string(400 - kCanvasTop) + " " +
                              std::to_string(200 - kCanvasTop);
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dump);
  int width = 0, height = 0, layers = 0, on_stroke = 0, on_blank = 0;
  in >> width >> height >> layers >> on_stroke >> on_blank;
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kCanvasBottom - kCanvasTop);
  EXPECT_EQ(layers, 2) << "the paper and the painted layer";
  EXPECT_GT(on_stroke, 500) << "the painted layer holds the stroke";
  EXPECT_EQ(on_blank, 0) << "and is clear away from it";
  std::vector<uint32_t> merged(static_cast<size_t>(width) * height);
  for (uint32_t& p : merged) in >> std::hex >> p;
  ASSERT_TRUE(in) << "the merged picture read whole";
  int differ = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (OutsideThePods(x, y + kCanvasTop) &&
          merged[static_cast<size_t>(y) * width + x] != At(first_stroke, x, y + kCanvasTop))
        ++differ;
    }
  }
  const auto merged_at = [&](int x, int y) {
    const size_t i = static_cast<size_t>(y - kCanvasTop) * static_cast<size_t>(width) + static_cast<size_t>(x);
    return x < width && i < merged.size() ? merged[i] : 0u;
  };
  EXPECT_EQ(differ, 0) << "psd-tools sees the pixels the screen showed" << WhereTheyDiffer(first_stroke, merged_at);
}

}  // namespace
