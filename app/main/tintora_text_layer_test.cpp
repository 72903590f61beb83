// Text on the running program, as a painter writes it: with the text tool
// current (a former session left it so), a click on the canvas starts new
// text there, "Hello" is typed and Ctrl+Enter ends the editing; the letters
// show on the canvas. A click on them edits them again ("!" typed), and
// Escape takes back an edit made after that. The painting the session keeps
// holds a text layer with the text in the tool's font. The window's picture
// is kept as "text_layer.png" in the build's screenshots folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/painting_file.h"
#include "app/layers/text_layer.h"
#include "app/main/program_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/backend.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::CloseAndExpectCleanEnd;
using program_test::MainWindowPixels;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

constexpr uint32_t kSettingsCurrentTool = 0xFF003004u;
// Where the text starts, in the main window (the canvas lies below the
// 30-pixel menu strip, one to one).
constexpr int32_t kClickX = 400;
constexpr int32_t kClickY = 420;

void AppendTextToolSession(const std::filesystem::path& settings) {
  vCMemFile current;
  ASSERT_EQ(kResultSuccess, current.WriteInt32(kTextToolId));
  std::string chunk(12, '\0');
  const uint32_t tag = kSettingsCurrentTool;
  const int64_t size = current.GetLength();
  std::memcpy(&chunk[0], &tag, 4);
  std::memcpy(&chunk[4], &size, 8);
  chunk.append(reinterpret_cast<const char*>(current.OwnedBlockData()), static_cast<size_t>(size));
  std::ofstream out(settings, std::ios::binary | std::ios::app);
  out << chunk;
  ASSERT_TRUE(out.good());
}

void Type(const std::string& keys) {
  for (char c : keys) {
    const bool shifted = (c >= 'A' && c <= 'Z') || c == '!';
    const std::string name = c == '!' ? "1" : std::string(1, static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    if (shifted) {
      ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", true));
    }
    program_test::PressKey(name, 60);
    if (shifted) {
      ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", false));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void ControlEnter() {
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  program_test::PressKey("Return", 60);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

// The pixels of the window's picture in a rectangle that differ from the
// blank paper's: the ink of the letters, in the current colour.
struct Ink {
  int32_t count = 0;
  int32_t left = 1 << 30;
  int32_t right = -1;
};
Ink InkIn(const std::vector<uint32_t>& pixels, const std::vector<uint32_t>& blank, int32_t x0, int32_t y0,
          int32_t x1, int32_t y1) {
  Ink ink;
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t p = program_test::At(pixels, x, y), b = program_test::At(blank, x, y);
      int32_t difference = 0;
      for (int shift : {0, 8, 16}) {
        difference += std::abs(static_cast<int32_t>((p >> shift) & 255) - static_cast<int32_t>((b >> shift) & 255));
      }
      if (difference < 90) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
    }
  }
  return ink;
}

void KeepScreenshot(const std::vector<uint32_t>& pixels, const std::string& name) {
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  CImage picture(1280, 1024);
  for (int32_t y = 0; y < 1024; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.GetPixels() + static_cast<ptrdiff_t>(y) * picture.GetRowBytes());
    for (int32_t x = 0; x < 1280; ++x) row[x] = 0xFF000000u | program_test::At(pixels, x, y);
  }
  const std::filesystem::path path = std::filesystem::path(TINTORA_SCREENSHOT_DIR) / name;
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  EXPECT_EQ(SaveImageToFile(&ref, &picture, vCString(u"PNG"), nullptr), kResultSuccess);
  ClearCodecTypeLists();
}

struct KeptText {
  int32_t textLayers = 0;
  std::u16string text;
  std::u16string font;
};

KeptText ReadKeptText(const std::filesystem::path& painting) {
  plat::SelectBackend(plat::Backend::kHeadless);
  KeptText kept;
  CCanvas canvas;
  CProjectInfo description;
  vCFRef ref(vCString(tintora_test::ProgramPath(painting.string()).c_str()));
  vCFile file;
  EXPECT_EQ(kResultSuccess, file.Open(&ref, kFileAccessRead));
  EXPECT_EQ(kResultSuccess, LoadPaintingIntoCanvas(&file, &description, 1.0f, file.GetLength(), &canvas));
  for (int32_t i = 0; i < canvas.layerManager.GetLayerCount(); ++i) {
    auto* text = dynamic_cast<CTextLayer*>(canvas.layerManager.GetLayer(i));
    if (text == nullptr) continue;
    ++kept.textLayers;
    CRichText& rich = text->widget.GetRichText();
    kept.text = rich.text.c_str();
    if (rich.runs.count > 0 && rich.fonts.count > 0) {
      const int32_t index = rich.runs.data[0].font;
      if (index >= 0 && index < rich.fonts.count) kept.font = rich.fonts.data[index].faceName.c_str();
    }
  }
  return kept;
}

TEST_F(ProgramOnDesktop, TheTextToolWritesTextThatStaysEditable) {
  tintora_test::TempFolder folder("text_layer");
  const std::filesystem::path user = folder.root() / "data" / "Vantrel Design" / "Tintora";
  {
    StartedProgram first(folder.root(), true);
    ASSERT_TRUE(first.Started());
    const plat::OtherClientWindow window = WaitForMainWindow(first);
    ASSERT_NE(window.id, 0u) << first.Output() << first.Errors();
    CloseAndExpectCleanEnd(first, window);
  }
  AppendTextToolSession(user / "TintoraTintora.prs");

  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const std::vector<uint32_t> blank = program_test::BlankCanvasPixels(main_window);

  program_test::ClickAt(main_window, kClickX, kClickY);
  Type("Hello");
  ControlEnter();
  program_test::ParkPointer(main_window);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<uint32_t> written = program_test::SettledMainWindowPixels(main_window);
  KeepScreenshot(written, "text_layer.png");
  // The letters stand on the baseline through the click, from the click on.
  const Ink hello = InkIn(written, blank, kClickX - 40, kClickY - 60, kClickX + 200, kClickY + 20);
  EXPECT_GT(hello.count, 60) << "the letters show on the canvas";
  EXPECT_GE(hello.left, kClickX - 2);
  EXPECT_GT(hello.right, kClickX + 30);
  EXPECT_EQ(InkIn(written, blank, kClickX - 40, kClickY + 10, kClickX + 200, kClickY + 60).count, 0)
      << "nothing below the baseline but the descenders' room";

  // A click just after the last letter edits the text again.
  program_test::ClickAt(main_window, hello.right + 3, kClickY - 8);
  Type("!");
  ControlEnter();
  // An edit Escape takes back.
  program_test::ClickAt(main_window, hello.right + 12, kClickY - 8);
  Type("X");
  program_test::PressKey("Escape", 400);
  program_test::ParkPointer(main_window);
  const std::vector<uint32_t> edited = program_test::SettledMainWindowPixels(main_window);
  const Ink again = InkIn(edited, blank, kClickX - 40, kClickY - 60, kClickX + 200, kClickY + 20);
  EXPECT_GT(again.right, hello.right + 2) << "the exclamation mark follows the letters";

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
  ASSERT_TRUE(std::filesystem::exists(user / "TNRestart.ptg")) << "the painting is kept";
  const KeptText kept = ReadKeptText(user / "TNRestart.ptg");
  EXPECT_EQ(kept.textLayers, 1);
  EXPECT_EQ(kept.text, u"Hello!");
  EXPECT_EQ(kept.font, u"Calibri") << "the text tool's font";
}

}  // namespace
