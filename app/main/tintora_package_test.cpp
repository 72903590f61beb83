// A resource package made in the package creator on the running program and
// installed again from its file: a group of the oil brush's presets named
// "Oils", two of the user's presets dropped on it, Create writing the package
// where the save dialog says. The two presets deleted from the user's folder
// through the Presets pod's pane leave one cell there; "Install Package File" with the
// package chosen, the installer's Enter and its log's Enter bring them back,
// byte for byte, and the pane shows the three presets again. The desktop's
// dialogs come from a stand-in for zenity that answers every file dialog
// with the package's path. The creator's picture is kept as
// "package_creator.png" in the build's screenshots folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/xdnd_drag_source.h"

namespace {

using namespace program_test;

// In the creator's window, from its top-left corner: the add-group button,
// and a point of the first group row's caption.
constexpr int kAddGroupX = 120;
constexpr int kAddGroupY = 228;
constexpr int kFirstRowX = 120;
constexpr int kFirstRowY = 257;
// The face of a button of a pane's bar in the light shade.
constexpr uint32_t kBarButtonFace = 0xE4E4E4u;

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file dialog answered with the package's path.
void WriteDialogStandIn(const std::filesystem::path& root, const std::filesystem::path& package) {
  const std::filesystem::path script = root / "bin" / "zenity";
  std::filesystem::create_directories(script.parent_path());
  std::ofstream out(script);
  out << "#!/bin/sh\n"
      << "case \" $* \" in\n"
      << "  *\" --file-selection \"*) echo '" << package.string() << "' ;;\n"
      << "esac\n"
      << "exit 0\n";
  out.close();
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

// The rows of cells the Presets pod's pane shows (waiting for as many as
// expected), the pane closed again; the windows known stay out of it.
size_t PresetRowsShown(const plat::OtherClientWindow& main_window, size_t expected,
                       const std::vector<uint64_t>& known) {
  FocusWindow(main_window.id);
  ClickAt(main_window, kPresetsPodX, kPresetsPodY);
  ParkPointer(main_window);
  const plat::OtherClientWindow pane = WaitForNewWindow(main_window, known);
  if (pane.id == 0) return 0;
  WaitForWindowDrawn(pane);
  const size_t rows = PresetCellTops(WaitForPresetRows(pane, expected)).size();
  ClickInWindow(pane, kPresetCloseX, kPresetCloseY);
  EXPECT_TRUE(WaitForWindowGone(pane.id)) << "the close button closes the pane";
  return rows;
}

TEST_F(ProgramOnDesktop, APackageMadeFromTwoPresetsBringsThemBackWhenInstalled) {
  tintora_test::TempFolder folder("package");
  const std::filesystem::path package = folder.root() / "Oils.tpk";
  WriteDialogStandIn(folder.root(), package);
  WriteUserShortcuts(folder.root(), u"Retract All Panels:\tKey=TAB, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                                    u"Create Package File:\tKey=K, Ctrl=On, Shift=Off, Alt=Off, \r\n"
                                    u"Install Package File:\tKey=I, Ctrl=On, Shift=Off, Alt=Off, \r\n");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const std::filesystem::path oils =
      folder.root() / "data/Vantrel Design/Tintora/Resources/Tool Presets/Oil Brush/Oils";
  const std::string broad = FileBytes(oils / "Broad Impasto.prs");
  const std::string fine = FileBytes(oils / "Fine Detail.prs");
  ASSERT_FALSE(broad.empty()) << "the first start copies the shipped presets";
  ASSERT_FALSE(fine.empty());

  // "Oils" becomes the oil brush's category: its three presets, two rows.
  PressKey("Tab", 400);
  ChooseFirstOilsPresetFromThePod(main_window);
  ASSERT_EQ(PresetRowsShown(main_window, 2, {}), 2u);

  // The creator: a group of oil brush presets named "Oils" through the
  // add-group menu's tool list and the name prompt.
  PressWithControl("k");
  const plat::OtherClientWindow creator = WaitForPaneWindow(main_window);
  ASSERT_NE(creator.id, 0u) << "the shortcut opens the creator " << program.Errors();
  WaitForWindowDrawn(creator);
  ClickInWindow(creator, kAddGroupX, kAddGroupY);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 2)) << "the add-group menu opens";
  PressKey("Down", 200);
  PressKey("Right", 300);
  EXPECT_TRUE(WaitForOtherWindows(main_window, 3)) << "the tools open beside it";
  PressKey("Return", 600);
  // The name of the presets' own category, so that they install into it.
  ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", true));
  PressKey("o", 60);
  ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", false));
  for (const char* key : {"i", "l", "s"}) PressKey(key, 60);
  PressKey("Return", 500);

  // Two of the user's presets dropped on the group's row, where the
  // pointer lets go of them.
  ASSERT_TRUE(plat::MovePointerForTesting(creator.rect.left + kFirstRowX, creator.rect.top + kFirstRowY));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  plat::testing::XdndDragSource source;
  ASSERT_NE(source.display, nullptr);
  const std::string list = FileUri(oils / "Broad Impasto.prs") + "\r\n" + FileUri(oils / "Fine Detail.prs") + "\r\n";
  ASSERT_TRUE(source.Drop(static_cast<Window>(creator.id), list, creator.rect.left + kFirstRowX,
                          creator.rect.top + kFirstRowY))
      << program.Errors();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  EXPECT_TRUE(KeepWindowShot(creator, std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "package_creator.png"));

  // Create (the bar's right button): the save dialog's answer, then the
  // message that Enter closes.
  const Point create = RightButtonOfBar(LookAt(creator), kBarButtonFace);
  ASSERT_GE(create.x, 0) << "the creator's button bar";
  ClickInWindow(creator, create.x, create.y);
  ASSERT_TRUE(WaitForFile(package, std::chrono::seconds(20))) << program.Errors();
  const plat::OtherClientWindow message = WaitForNewWindow(main_window, {creator.id});
  ASSERT_NE(message.id, 0u) << "the message that the package is written";
  WaitForWindowDrawn(message);
  FocusWindow(message.id);
  PressKey("Return", 300);
  EXPECT_TRUE(WaitForWindowGone(message.id)) << "the message closed, the creator stays";

  // The two presets deleted through their cells' menus in the Presets
  // pod's pane (the last entry, and yes to its question): one row is left.
  for (const char* name : {"Broad Impasto.prs", "Fine Detail.prs"}) {
    FocusWindow(main_window.id);
    ClickAt(main_window, kPresetsPodX, kPresetsPodY);
    ParkPointer(main_window);
    const plat::OtherClientWindow pane = WaitForNewWindow(main_window, {creator.id});
    ASSERT_NE(pane.id, 0u) << "the pod opens the preset pane";
    WaitForWindowDrawn(pane);
    const std::vector<int> tops = PresetCellTops(WaitForPresetRows(pane, 1));
    ASSERT_FALSE(tops.empty());
    ClickInWindow(pane, kPresetFirstCellX, tops[0] + 30, 3);
    PressKey("Up", 200);
    PressKey("Return", 600);
    PressKey("Return", 300);
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (std::filesystem::exists(oils / name) && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(std::filesystem::exists(oils / name)) << name << " " << program.Errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ClickInWindow(pane, kPresetCloseX, kPresetCloseY);
    ASSERT_TRUE(WaitForWindowGone(pane.id));
  }
  ASSERT_TRUE(std::filesystem::exists(oils / "Flat Blunt.prs"));
  ASSERT_EQ(PresetRowsShown(main_window, 1, {creator.id}), 1u) << "one preset is left";

  // Installed again from the package: the installer's Enter, then its log's.
  FocusWindow(main_window.id);
  PressWithControl("i");
  const plat::OtherClientWindow installer = WaitForNewWindow(main_window, {creator.id});
  ASSERT_NE(installer.id, 0u) << "the installer opens " << program.Errors();
  WaitForWindowDrawn(installer);
  FocusWindow(installer.id);
  PressKey("Return", 300);
  ASSERT_TRUE(WaitForFile(oils / "Fine Detail.prs", std::chrono::seconds(20))) << program.Errors();
  PressKey("Return", 300);
  EXPECT_TRUE(WaitForWindowGone(installer.id)) << "the installer closes";
  EXPECT_EQ(FileBytes(oils / "Broad Impasto.prs"), broad);
  EXPECT_EQ(FileBytes(oils / "Fine Detail.prs"), fine);
  EXPECT_EQ(PresetRowsShown(main_window, 2, {creator.id}), 2u) << "the pane shows the three presets again";

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
}

}  // namespace
