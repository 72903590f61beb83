// A new painting of a chosen size and its resizing, on the running program
// as a painter does them: Ctrl+N opens the new-painting dialog, a size typed
// into it and OK make the painting, which the save dialog (zenity, answered
// by typing) writes; the resize dialog doubles it, Ctrl+Z takes that back,
// and each saved file is read back with the program's own reader.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/document/painting_file.h"
#include "app/layers/project_info.h"
#include "app/main/program_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::Clock;
using program_test::FocusWindow;
using program_test::PressWithControl;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;
using program_test::WaitForWindowGone;

const std::vector<std::string> kDialogEnvironment = {"GSETTINGS_BACKEND=memory"};

// The keys of the session, in the shortcut file the program reads.
void WriteShortcuts(const std::filesystem::path& root) {
  program_test::WriteUserShortcuts(
      root,
      u"File New:\tKey=N, Ctrl=On, Shift=Off, Alt=Off, \r\n"
      u"File Save:\tKey=S, Ctrl=On, Shift=Off, Alt=Off, \r\n"
      u"Undo:\tKey=Z, Ctrl=On, Shift=Off, Alt=Off, \r\n"
      u"Show PaintingResize Panel:\tKey=R, Ctrl=On, Shift=Off, Alt=Off, \r\n");
}

void Type(const std::string& text) {
  for (const char c : text) {
    const std::string name = c == '.' ? "period" : std::string(1, c);
    ASSERT_TRUE(plat::SetKeyForTesting(name, true)) << c;
    ASSERT_TRUE(plat::SetKeyForTesting(name, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void Press(const std::string& key) {
  ASSERT_TRUE(plat::SetKeyForTesting(key, true));
  ASSERT_TRUE(plat::SetKeyForTesting(key, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// The program's one window besides the main one, once it shows; id 0 when
// none came within the time.
plat::OtherClientWindow WaitForWindow(const plat::OtherClientWindow& main_window, int32_t min_width) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (w.id != main_window.id && w.rect.right - w.rect.left >= min_width) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// The save dialog answered as a user does: the name typed over the one it
// proposes, then Enter; answered again when a busy machine lost keys.
void AnswerSaveDialog(const plat::OtherClientWindow& main_window, const std::string& name) {
  const plat::OtherClientWindow dialog = WaitForWindow(main_window, 200);
  ASSERT_NE(dialog.id, 0u) << "the save dialog appeared";
  program_test::WaitForWindowDrawn(dialog);
  for (int attempt = 0; attempt < 3; ++attempt) {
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
    Press("Return");
    if (WaitForWindowGone(dialog.id)) return;
  }
  ADD_FAILURE() << "the save dialog took no answer";
}

// The size of the painting file, read back by the program's own reader;
// -1, -1 when it cannot be read.
std::pair<int32_t, int32_t> SavedSize(const std::filesystem::path& path) {
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  vCFile file;
  if (file.Open(&ref, kFileAccessRead) != kResultSuccess) return {-1, -1};
  CProjectInfo description;
  // Without a canvas the reader takes the description and passes over the
  // paint.
  if (ReadPaintingStream(&file, vCString(u"saved"), file.GetLength(), &description, nullptr) != kResultSuccess) {
    return {-1, -1};
  }
  return {description.width, description.height};
}

// Waits for the file to be written anew (its time moved on) and read whole.
std::pair<int32_t, int32_t> SizeOnceSaved(const std::filesystem::path& path, std::filesystem::file_time_type after) {
  const auto end = Clock::now() + std::chrono::seconds(60);
  std::pair<int32_t, int32_t> size{-1, -1};
  while (Clock::now() < end) {
    std::error_code error;
    if (std::filesystem::exists(path, error) && std::filesystem::last_write_time(path, error) != after) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      size = SavedSize(path);
      if (size.first > 0) return size;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return size;
}

// The window's pixels as a PPM file in the folder SHOT_DIR names, when it
// names one: a look at what the painter saw at that step.
void Shot(const plat::OtherClientWindow& window, const std::string& name) {
  const char* dir = std::getenv("SHOT_DIR");
  if (dir == nullptr) return;
  const int32_t width = window.rect.right - window.rect.left;
  const int32_t height = window.rect.bottom - window.rect.top;
  std::vector<uint32_t> px = plat::ReadBackOtherClientWindowForTesting(window.id, width, height);
  std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (uint32_t p : px) {
    out.put(static_cast<char>((p >> 16) & 0xFF));
    out.put(static_cast<char>((p >> 8) & 0xFF));
    out.put(static_cast<char>(p & 0xFF));
  }
}

// A dialog's size typed as a user types it: the width field has the
// keyboard with its text selected; Tab goes on to the height; Enter ends
// the typing and a second Enter is the dialog's OK.
void TypeSize(const std::string& width, const std::string& height) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Type(width);
  Press("Tab");
  Type(height);
  Press("Return");
  Press("Return");
}

TEST_F(ProgramOnDesktop, ANewPaintingOfATypedSizeIsDoubledAndTakenBack) {
  tintora_test::TempFolder folder("new-painting");
  WriteShortcuts(folder.root());
  std::filesystem::create_directories(folder.root() / "bin");
  std::filesystem::create_symlink("/usr/bin/zenity", folder.root() / "bin" / "zenity");
  const std::filesystem::path saved = folder.root() / "Documents" / "chosen.ptg";
  std::filesystem::create_directories(saved.parent_path());

  StartedProgram program(folder.root(), true, {}, kDialogEnvironment);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  (void)program_test::BlankCanvasPixels(main_window);

  PressWithControl("n");
  const plat::OtherClientWindow dialog = WaitForWindow(main_window, 200);
  ASSERT_NE(dialog.id, 0u) << "Ctrl+N opens the new-painting dialog " << program.Errors();
  program_test::WaitForWindowDrawn(dialog);
  TypeSize("1200", "900");
  Shot(dialog, "newfile-typed");
  ASSERT_TRUE(WaitForWindowGone(dialog.id)) << "OK closes the dialog " << program.Errors();
  FocusWindow(main_window.id);
  PressWithControl("s");
  AnswerSaveDialog(main_window, "chosen.ptg");
  ASSERT_TRUE(program_test::WaitForFile(saved, std::chrono::seconds(60))) << program.Errors();
  FocusWindow(main_window.id);
  EXPECT_EQ(SizeOnceSaved(saved, {}), std::make_pair(1200, 900)) << "the typed size";

  // Doubled in the resize dialog: the width typed, the height follows it.
  auto written = std::filesystem::last_write_time(saved);
  PressWithControl("r");
  const plat::OtherClientWindow resize = WaitForWindow(main_window, 200);
  ASSERT_NE(resize.id, 0u) << "the resize dialog opens " << program.Errors();
  program_test::WaitForWindowDrawn(resize);
  Shot(resize, "resize");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Type("2400");
  Press("Return");
  Press("Return");
  ASSERT_TRUE(WaitForWindowGone(resize.id)) << "OK closes the resize dialog";
  FocusWindow(main_window.id);
  PressWithControl("s");
  EXPECT_EQ(SizeOnceSaved(saved, written), std::make_pair(2400, 1800)) << "doubled";

  written = std::filesystem::last_write_time(saved);
  PressWithControl("z");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  PressWithControl("s");
  EXPECT_EQ(SizeOnceSaved(saved, written), std::make_pair(1200, 900)) << "Ctrl+Z takes the resize back";

  EXPECT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  std::filesystem::remove(folder.root() / "bin" / "zenity");
}

}  // namespace
