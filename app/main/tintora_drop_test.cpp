// Files dropped on the running program through XDND, as a file manager drops
// them: a painting opens in front and a file that is gone beside it is
// passed over without a word; a resource package opens the installer, whose
// Enter installs its files into the user's resources folder and whose log
// then closes with Enter again.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main/painting_files_test_support.h"
#include "app/main/program_test_support.h"
#include "app/ui/package_test_support.h"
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

  // A package of one stencil: the installer shows it, and Enter lands it in
  // the user's stencils, in a folder of its group's name.
  package_test::RawPackage package;
  package_test::RawGroup stencils;
  stencils.name = u"Dropped";
  stencils.files = {{u"C:\\Somebody\\square.png", "square bytes"}};
  package.groups = {stencils};
  {
    std::ofstream out(folder.root() / "shapes.tpk", std::ios::binary);
    out << package_test::Bytes(package);
  }
  ASSERT_TRUE(source.Drop(static_cast<Window>(main_window.id), FileUri(folder.root() / "shapes.tpk") + "\r\n", 640,
                          512))
      << program.Errors();
  const std::filesystem::path installed =
      folder.root() / "data/Vantrel Design/Tintora/Resources/Stencils/Dropped/square.png";
  ASSERT_TRUE(WaitForOtherWindows(main_window, 1)) << "the installer";
  for (const plat::OtherClientWindow& window : plat::OtherClientWindowsForTesting()) {
    if (window.id != main_window.id) WaitForWindowDrawn(window);
  }
  EXPECT_FALSE(std::filesystem::exists(installed)) << "nothing before Install";
  PressKey("Return", 300);
  ASSERT_TRUE(WaitForFile(installed, std::chrono::seconds(30))) << program.Errors();
  {
    std::ifstream in(installed, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "square bytes");
  }
  // The record is written once the files are in.
  EXPECT_TRUE(WaitForFile(folder.root() / "data/Vantrel Design/Tintora/Resources/Extras/shapes",
                          std::chrono::seconds(30)))
      << "the installation's record";
  PressKey("Return", 300);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 0)) << "the installer closed";
  // The opened painting is unchanged: the close needs no save prompt, and
  // nothing was reported about the missing file.
  CloseAndExpectCleanEnd(program, main_window);
}

}  // namespace
