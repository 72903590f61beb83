// A script recorded on the running program and played back, as a painter
// does it: "Record Script" starts the recording, three strokes are painted
// with a change of colour before the third, the record controls' Save opens
// the script saver, where the script is named and saved; the painting is
// saved and closed, "Load Script" opens the script (a stand-in for zenity
// in the program's search path answers the file dialogs) and the player
// plays it into a new painting, which is saved too. Both files are read
// back: the played painting's cells are the recorded painting's.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "app/main/saved_painting_test_support.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::ClickAt;
using program_test::Clock;
using program_test::FocusWindow;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForFile;
using program_test::WaitForNewWindow;
using program_test::WaitForWindowGone;

// The file dialogs' stand-in: the script's name for a dialog of scripts,
// the recorded painting's for the first painting saved and the played
// one's after it, a second after each was asked for.
void WriteDialogStandIn(const std::filesystem::path& root, const std::filesystem::path& script,
                        const std::filesystem::path& recorded, const std::filesystem::path& played) {
  std::filesystem::create_directories(root / "bin");
  const std::filesystem::path stand_in = root / "bin" / "zenity";
  std::ofstream out(stand_in);
  out << "#!/bin/sh\n"
      << "echo \"$*\" >> '" << root.string() << "/dialogs.txt'\n"
      << "/bin/sleep 1\n"
      << "case \"$*\" in\n"
      << "  *Script*) echo '" << script.string() << "' ;;\n"
      << "  *--save*) if [ -e '" << recorded.string() << "' ]; then echo '" << played.string() << "';"
      << " else echo '" << recorded.string() << "'; fi ;;\n"
      << "esac\n"
      << "exit 0\n";
  out.close();
  std::filesystem::permissions(stand_in, std::filesystem::perms::owner_all);
}

void KeepShot(const plat::OtherClientWindow& window, const std::string& name) {
  (void)program_test::KeepWindowShot(window, std::filesystem::path(TINTORA_SCREENSHOT_DIR) / (name + ".png"));
}

// A click at a point of a pane's window.
void ClickIn(const plat::OtherClientWindow& w, int32_t x, int32_t y) {
  ASSERT_TRUE(plat::MovePointerForTesting(w.rect.left + x, w.rect.top + y));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

bool IsShown(uint64_t id) {
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
    if (w.id == id) return true;
  }
  return false;
}

// The pointer over the canvas, where the keys go.
void PointAtCanvas(const plat::OtherClientWindow& main_window) {
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 300));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// Small letters and blanks typed on the keyboard.
void TypeWords(const std::string& text) {
  for (const char c : text) {
    const std::string key = c == ' ' ? "space" : std::string(1, c);
    ASSERT_TRUE(plat::SetKeyForTesting(key, true)) << c;
    ASSERT_TRUE(plat::SetKeyForTesting(key, false));
  }
}

// The UTF-16 text of a file, narrowed.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i + 1] == 0 ? bytes[i] : '?');
  return text;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Waits for a file the program saves to appear and to stop growing.
bool WaitForSavedFile(const std::filesystem::path& path) {
  if (!WaitForFile(path, std::chrono::seconds(30))) return false;
  std::error_code error;
  uintmax_t size = 0;
  for (const auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const uintmax_t now = std::filesystem::file_size(path, error);
    if (!error && now == size && now > 0) return true;
    size = now;
  }
  return false;
}

TEST_F(ProgramOnDesktop, AScriptRecordedAndSavedPlaysTheSamePaintingIntoANewOne) {
  tintora_test::TempFolder folder("recorded_script");
  const std::filesystem::path script = folder.root() / "three strokes.tsc";
  const std::filesystem::path recorded = folder.root() / "recorded.ptg";
  const std::filesystem::path played = folder.root() / "played.ptg";
  WriteDialogStandIn(folder.root(), script, recorded, played);
  program_test::WriteUserShortcuts(folder.root(), u"Record Script:\tKey=R, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                                                  u"Load Script:\tKey=L, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                                                  u"File Save:\tKey=S, Ctrl=On, Shift=Off, Alt=Off, \r\n"
                                                  u"File Close:\tKey=W, Ctrl=On, Shift=Off, Alt=Off, \r\n");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = program_test::WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  (void)program_test::BlankCanvasPixels(main_window);
  // A first start opens the colour picker in its corner; its title closes it.
  ClickAt(main_window, 1060, 790);

  // The recorder, then its Record with the pointer where the controls are
  // to open: away from the strokes.
  PointAtCanvas(main_window);
  PressKey("r", 300);
  const plat::OtherClientWindow recorder = WaitForNewWindow(main_window, {});
  ASSERT_NE(recorder.id, 0u) << "the recorder opens " << program.Errors();
  program_test::WaitForWindowDrawn(recorder);
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 330, main_window.rect.top + 110));
  PressKey("Return", 300);
  ASSERT_TRUE(WaitForWindowGone(recorder.id));
  const plat::OtherClientWindow controls = WaitForNewWindow(main_window, {recorder.id});
  ASSERT_NE(controls.id, 0u) << "the record controls open " << program.Errors();
  program_test::WaitForWindowDrawn(controls);

  // Two strokes, red from the colour pod's picker, the third stroke.
  program_test::DragAlongRow(main_window, 400, 300, 50);
  program_test::DragAlongRow(main_window, 500, 300, 50);
  ClickAt(main_window, 1234, 978);
  ClickAt(main_window, 1279, 797);
  ClickAt(main_window, 1279 - 147, 1022);
  program_test::DragAlongRow(main_window, 600, 300, 50);
  // Panels step aside while a stroke is painted; the controls come back.
  for (const auto end = Clock::now() + std::chrono::seconds(10); !IsShown(controls.id) && Clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(IsShown(controls.id));
  program_test::WaitForWindowDrawn(controls);

  // Save opens the saver; the script is named in its prompt.
  ClickIn(controls, 116, 73);
  const plat::OtherClientWindow saver = WaitForNewWindow(main_window, {controls.id});
  ASSERT_NE(saver.id, 0u) << "the saver opens " << program.Errors();
  program_test::WaitForWindowDrawn(saver);
  KeepShot(saver, "recorded_script_saver");
  ClickIn(saver, 180, 232);
  const plat::OtherClientWindow prompt = WaitForNewWindow(main_window, {controls.id, saver.id});
  ASSERT_NE(prompt.id, 0u) << "the name's prompt opens " << program.Errors();
  program_test::WaitForWindowDrawn(prompt);
  FocusWindow(prompt.id);
  TypeWords("three strokes");
  PressKey("Return", 300);
  ASSERT_TRUE(WaitForWindowGone(prompt.id)) << "Enter ends the prompt";
  program_test::WaitForWindowDrawn(saver);
  KeepShot(saver, "recorded_script_saver_named");
  FocusWindow(saver.id);
  PressKey("Return", 300);
  ASSERT_TRUE(WaitForSavedFile(script)) << "the script is saved where the dialog said " << program.Errors();
  ASSERT_TRUE(WaitForWindowGone(saver.id));
  const std::string text = FileText(script);
  EXPECT_NE(text.find("Script Name: \"three strokes\""), std::string::npos) << text.substr(0, 2000);
  EXPECT_EQ(Count(text, "<StrokeEvent>"), 3u) << text.substr(0, 2000);
  EXPECT_NE(text.find("SetForeColour"), std::string::npos);

  // The painting saved and closed.
  PointAtCanvas(main_window);
  program_test::PressWithControl("s");
  ASSERT_TRUE(WaitForSavedFile(recorded)) << program.Errors();
  PointAtCanvas(main_window);
  program_test::PressWithControl("w");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));

  // The script loaded and played into a new painting.
  PointAtCanvas(main_window);
  PressKey("l", 300);
  const plat::OtherClientWindow player = WaitForNewWindow(main_window, {controls.id, saver.id, prompt.id});
  ASSERT_NE(player.id, 0u) << "the script player opens " << program.Errors();
  program_test::WaitForWindowDrawn(player);
  KeepShot(player, "recorded_script_player");
  FocusWindow(player.id);
  PressKey("Return", 300);
  ASSERT_TRUE(WaitForWindowGone(player.id)) << "Play closes the player " << program.Errors();
  const plat::OtherClientWindow playing = WaitForNewWindow(main_window, {controls.id, saver.id, prompt.id, player.id});
  ASSERT_NE(playing.id, 0u) << "the playback controls open " << program.Errors();
  ASSERT_TRUE(WaitForWindowGone(playing.id)) << "the playback ends " << program.Errors();
  KeepShot(main_window, "recorded_script_played");
  PointAtCanvas(main_window);
  program_test::PressWithControl("s");
  ASSERT_TRUE(WaitForSavedFile(played)) << program.Errors();
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();

  const program_test::SavedCells before = program_test::ReadSavedCells(recorded);
  const program_test::SavedCells after = program_test::ReadSavedCells(played);
  ASSERT_GT(before.width, 0);
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  int64_t painted = 0;
  int64_t red = 0;
  int64_t differ = 0;
  for (size_t i = 0; i < before.colour.size(); ++i) {
    const uint32_t c = before.colour[i];
    painted += (c >> 24) != 0 ? 1 : 0;
    red += (c >> 24) != 0 && ((c >> 16) & 0xFFu) > ((c >> 8) & 0xFFu) + 80 ? 1 : 0;
    differ += c != after.colour[i] || before.surface[i] != after.surface[i] ? 1 : 0;
  }
  EXPECT_GT(painted, 3000) << "the three strokes were painted";
  EXPECT_GT(red, 500) << "the third in red";
  EXPECT_EQ(differ, 0) << "of " << painted << " painted cells";
}

}  // namespace
