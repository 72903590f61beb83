// Files dropped on the running program through XDND, as a file manager drops
// them: a painting opens in front and a file that is gone beside it is
// passed over without a word.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/main/painting_files_test_support.h"
#include "app/main/program_test_support.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/xdnd_drag_source.h"

namespace {

using namespace program_test;

TEST_F(ProgramOnDesktop, APaintingDroppedBesideAMissingFileOpensWithoutAWord) {
  tintora_test::TempFolder folder("drops");
  WritePaintingOfColour(folder.root() / "green painting.ptg", 900, 700, 0xFF10D020u);
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();

  plat::testing::XdndDragSource source;
  ASSERT_NE(source.display, nullptr);
  const std::string list = FileUri(folder.root() / "gone.ptg") + "\r\n" +
                           FileUri(folder.root() / "green painting.ptg") + "\r\n";
  ASSERT_TRUE(source.Drop(static_cast<Window>(main_window.id), list, 640, 512)) << program.Errors();
  EXPECT_TRUE(ShowsColourInTheMiddle(main_window.id, 8, std::chrono::seconds(30))) << program.Errors();
  // The opened painting is unchanged: the close needs no save prompt, and
  // nothing was reported about the missing file.
  CloseAndExpectCleanEnd(program, main_window);
}

}  // namespace
