// A painting file cut short where its second layer begins, opened as a
// painter opens it (named on the command line): the program says which file
// is damaged and what was lost, opens what it could read as
// "<name> (recovered)", and Ctrl+S asks for a name rather than writing over
// the file, which stays as it was. The desktop's boxes and dialogs come from
// a stand-in for zenity in the program's search path that writes down what
// each was asked and answers the save dialog with a new name.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/document.h"
#include "app/document/painting_file.h"
#include "app/layers/paint_layer.h"
#include "app/main/program_test_support.h"
#include "framework/core/file_stream.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace program_test;

// A painting of two layers, green below and a red corner above, cut short
// where the upper layer's record begins.
std::string PaintingCutAtItsSecondLayer(const std::filesystem::path& path) {
  CCanvas canvas;
  CProjectInfo project(900, 700, vCString(u"Study"), vCString(), nullptr);
  EXPECT_EQ(canvas.SetUp(project), kResultSuccess);
  EXPECT_EQ(CanvasAddLayer(&canvas, 1, kLayerTypePaint, 1), kResultSuccess);
  for (int32_t i = 0; i < 2; ++i) {
    const Rect rect = i == 0 ? Rect{0, 0, 900, 700} : Rect{0, 0, 100, 100};
    CPaintCellNav nav(AsPaintLayer(canvas.layerManager.GetLayer(i))->GetCells(), &rect);
    CPaintCell cell{i == 0 ? 0xFF10D020u : 0xFFE01010u, 0, 0, 0};
    nav.FillCells(&cell);
  }
  {
    vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
    vCFile file;
    EXPECT_EQ(file.Open(&ref, kFileAccessWrite), kResultSuccess);
    EXPECT_EQ(WritePainting(&canvas, &project, &file, kSaveScrap), kResultSuccess);
  }
  const std::string bytes = tintora_test::ContentBelow(path.parent_path(), path.filename().string());
  // The chunks after the head (two lines and the version): the second
  // paint layer record is where the cut falls.
  size_t at = 29 + 2 + 9 + 2 + 4;
  int layers = 0;
  while (at + 12 <= bytes.size()) {
    uint32_t tag = 0;
    uint64_t size = 0;
    std::memcpy(&tag, bytes.data() + at, 4);
    std::memcpy(&size, bytes.data() + at + 4, 8);
    if (tag == 0xFF003086u && ++layers == 2) break;
    at += 12 + static_cast<size_t>(size);
  }
  EXPECT_EQ(layers, 2);
  const std::string cut = bytes.substr(0, at);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << cut;
  return cut;
}

std::string Dialogs(const std::filesystem::path& root) { return tintora_test::ContentBelow(root, "dialogs.txt"); }

bool WaitForDialogText(const std::filesystem::path& root, const std::string& text, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (Dialogs(root).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The window's title as the window manager would show it.
std::string WindowTitle(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return "";
  std::string title;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  if (XGetWindowProperty(display, static_cast<Window>(window), name, 0, 1024, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  XCloseDisplay(display);
  return title;
}

TEST_F(ProgramOnDesktop, APaintingCutShortOpensAsARecoveredCopyThatSavesUnderANewName) {
  tintora_test::TempFolder folder("damaged");
  std::filesystem::create_directories(folder.root() / "bin");
  // The file dialog is answered at once with the rescued copy's name.
  WritePictureDialogStandIn(folder.root(), folder.root() / "rescued.ptg", 0);
  const std::filesystem::path damaged = folder.root() / "study.ptg";
  const std::string bytes = PaintingCutAtItsSecondLayer(damaged);

  StartedProgram program(folder.root(), true, {damaged.string()});
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();

  // Told which file, and what of it was lost.
  ASSERT_TRUE(WaitForDialogText(folder.root(), "This painting is damaged: \"study.ptg\"", std::chrono::seconds(30)))
      << Dialogs(folder.root()) << program.Errors();
  EXPECT_NE(Dialogs(folder.root()).find("any layers above layer 1 from the bottom"), std::string::npos)
      << Dialogs(folder.root());
  // What was read shows, under a name of its own.
  EXPECT_TRUE(ShowsColourInTheMiddle(main_window.id, 8, std::chrono::seconds(30))) << program.Errors();
  const auto titled = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < titled && WindowTitle(main_window.id).find("study (recovered)") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(WindowTitle(main_window.id).find("study (recovered)"), std::string::npos) << WindowTitle(main_window.id);

  // Ctrl+S over the painting asks where to save it.
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 512));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  PressKey("s");
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  ASSERT_TRUE(WaitForFile(folder.root() / "rescued.ptg", std::chrono::seconds(30)))
      << Dialogs(folder.root()) << program.Errors();
  const std::string dialogs = Dialogs(folder.root());
  EXPECT_NE(dialogs.find("--file-selection\n--save\n"), std::string::npos) << dialogs;
  EXPECT_NE(dialogs.find("study (recovered).ptg"), std::string::npos) << dialogs;
  // A new file is written under its own name: it is whole once the painting
  // has taken that name.
  const auto saved = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < saved && WindowTitle(main_window.id).find("rescued") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(WindowTitle(main_window.id).find("rescued"), std::string::npos) << WindowTitle(main_window.id);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // The damaged file is as it was; the copy is a painting of its own.
  EXPECT_EQ(tintora_test::ContentBelow(folder.root(), "study.ptg"), bytes);
  {
    // Read as a document's painting (no program to set it up at its size).
    CDocument document;
    ASSERT_EQ(document.CreateCanvas(), kResultSuccess);
    CCanvas& canvas = *document.canvas;
    CProjectInfo description;
    PaintingDamage damage;
    vCFRef ref(vCString(tintora_test::ProgramPath((folder.root() / "rescued.ptg").string()).c_str()));
    vCFile file;
    ASSERT_EQ(file.Open(&ref, kFileAccessRead), kResultSuccess);
    ASSERT_EQ(ReadPaintingStream(&file, vCString(u"rescued"), file.GetLength(), &description, &canvas, &damage),
              kResultSuccess);
    const vCString lost = DescribePaintingDamage(damage);
    EXPECT_TRUE(damage.IsWhole()) << std::string(lost.c_str(), lost.c_str() + lost.GetLength());
    EXPECT_EQ(description.width, 900);
    EXPECT_EQ(canvas.layerManager.GetLayerCount(), 1);
  }

  // Saved, it closes without asking.
  CloseAndExpectCleanEnd(program, main_window);
}

}  // namespace
