// A message box of the desktop is modal to the main window, as a user knows
// modal boxes: what the user does to the canvas while it waits for an answer
// is not painted once it has gone. The box here is a stand-in for zenity, in
// the program's search path, that stays up until the test lets it go.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/main/program_test_support.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace program_test;

// Answers a file dialog with the damaged painting and keeps any other box up
// until "box_go" appears; "box_up" and "box_done" tell the test where it is.
void WriteDialogStandIn(const std::filesystem::path& root) {
  const std::string r = root.string();
  const std::filesystem::path script = root / "bin" / "zenity";
  std::ofstream out(script);
  out << "#!/bin/sh\n"
      << "case \" $* \" in\n"
      << "  *\" --file-selection \"*) echo '" << r << "/damaged.ptg'; exit 0 ;;\n"
      << "esac\n"
      << ": > '" << r << "/box_up'\n"
      << "while [ ! -e '" << r << "/box_go' ]; do /bin/sleep 0.05; done\n"
      << ": > '" << r << "/box_done'\n"
      << "exit 0\n";
  out.close();
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

TEST_F(ProgramOnDesktop, ADragOnTheCanvasWhileAMessageBoxWaitsIsNotPainted) {
  tintora_test::TempFolder folder("dialogs");
  std::filesystem::create_directories(folder.root() / "bin");
  WriteDialogStandIn(folder.root());
  {
    std::ofstream damaged(folder.root() / "damaged.ptg", std::ios::binary);
    damaged << "this is no painting";
  }
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  ASSERT_TRUE(ShowsBlankPaper(BlankCanvasPixels(main_window)));

  // Ctrl+O, the damaged painting chosen: the program says it could not open
  // it, in a box that waits.
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  PressKey("o");
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  ASSERT_TRUE(WaitForFile(folder.root() / "box_up", std::chrono::seconds(30))) << program.Errors();

  DragAlongRow(main_window, 512, 400, 40);
  { std::ofstream go(folder.root() / "box_go"); }
  ASSERT_TRUE(WaitForFile(folder.root() / "box_done", std::chrono::seconds(30)));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(ShowsBlankPaper(SettledMainWindowPixels(main_window)));

  // Once the box has gone the canvas takes the pen again.
  DragAlongRow(main_window, 512, 400, 40);
  EXPECT_FALSE(ShowsBlankPaper(SettledMainWindowPixels(main_window)));
  EXPECT_FALSE(program.HasEnded()) << program.Errors();
}

}  // namespace
