// A reference image on the running program, as a painter uses one: a key
// bound to "Load Reference Image" asks for a picture (a stand-in for zenity
// in the program's search path answers), the picture shows in a pane of its
// own, a click on it with the colour sampler makes its colour the brush's
// (the colour pod shows it, a stroke paints it), a scrap and a view of the
// painting take strokes (the view's into the painting, with its undo; the
// toolbox pane behind the view neither hides under it nor comes in front),
// and the references come back when the saved painting is opened again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace program_test;

constexpr uint32_t kReferenceGreen = 0xFF20B040u;

// The open dialog is answered with the picture, the save dialog with the
// painting's path, a second after each was asked for.
void WriteReferenceDialogStandIn(const std::filesystem::path& root, const std::filesystem::path& picture,
                                 const std::filesystem::path& painting) {
  const std::filesystem::path script = root / "bin" / "zenity";
  std::ofstream out(script);
  out << "#!/bin/sh\n"
      << "echo \"$*\" >> '" << root.string() << "/dialogs.txt'\n"
      << "case \" $* \" in\n"
      << "  *\" --save \"*) /bin/sleep 1; echo '" << painting.string() << "' ;;\n"
      << "  *\" --file-selection \"*) /bin/sleep 1; echo '" << picture.string() << "' ;;\n"
      << "esac\n"
      << "exit 0\n";
  out.close();
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

void WriteReferenceShortcuts(const std::filesystem::path& root) {
  const std::filesystem::path user = root / "data" / "Vantrel Design" / "Tintora";
  std::filesystem::create_directories(user);
  const std::u16string text =
      u"Load Reference Image:\tKey=R, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
      u"Sampler:\tKey=O, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
      u"Oil Brush:\tKey=B, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
      u"File Save:\tKey=S, Ctrl=On, Shift=Off, Alt=Off, \r\n"
      u"Add Scrap:\tKey=K, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
      u"Add View:\tKey=Y, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
      u"Toggle Toolbox:\tKey=T, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
      u"Undo:\tKey=Z, Ctrl=On, Shift=Off, Alt=Off, \r\n";
  std::ofstream out(user / "currentshortcuts.sck", std::ios::binary);
  for (char16_t c : text) {
    out.put(static_cast<char>(c & 0xFF));
    out.put(static_cast<char>(c >> 8));
  }
}

void WriteGreenPicture(const std::filesystem::path& path) {
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  CImage picture(240, 160);
  CImNav(&picture).Fill(kReferenceGreen);
  const vCFRef file(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  ASSERT_EQ(SaveImageToFile(&file, &picture, vCString(u"PNG"), nullptr), kResultSuccess);
}

int32_t RefChannel(uint32_t pixel, int shift) { return static_cast<int32_t>((pixel >> shift) & 0xFFu); }

// Green of the picture's kind: green well above red and blue.
bool LooksGreen(uint32_t pixel) {
  return RefChannel(pixel, 8) > RefChannel(pixel, 16) + 60 && RefChannel(pixel, 8) > RefChannel(pixel, 0) + 50;
}

// The program's one window besides the main one that shows the picture.
plat::OtherClientWindow WaitForReferenceWindow(const plat::OtherClientWindow& main_window, std::vector<uint32_t>* shown) {
  const auto end = Clock::now() + std::chrono::seconds(40);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (w.id == main_window.id) continue;
      const int32_t width = w.rect.right - w.rect.left;
      const int32_t height = w.rect.bottom - w.rect.top;
      if (width < 100 || height < 100 || width > 800) continue;
      std::vector<uint32_t> pixels = plat::ReadBackOtherClientWindowForTesting(w.id, width, height);
      int32_t green = 0;
      for (const uint32_t p : pixels) green += LooksGreen(p) ? 1 : 0;
      if (green > 200 * 140) {
        *shown = std::move(pixels);
        return w;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// Where a window shows green, and how much of it.
struct GreenArea {
  int32_t left = 0;
  int32_t right = -1;
  int32_t top = 0;
  int32_t bottom = -1;
  int32_t count = 0;
  int32_t MiddleX() const { return (left + right) / 2; }
  int32_t MiddleY() const { return (top + bottom) / 2; }
};

GreenArea GreenOn(const plat::OtherClientWindow& window, const std::vector<uint32_t>& pixels) {
  const int32_t width = window.rect.right - window.rect.left;
  const int32_t height = window.rect.bottom - window.rect.top;
  GreenArea area;
  area.left = width;
  area.top = height;
  if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(std::max(height, 0))) return area;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (LooksGreen(pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)])) {
        area.left = std::min(area.left, x);
        area.right = std::max(area.right, x);
        area.top = std::min(area.top, y);
        area.bottom = std::max(area.bottom, y);
        ++area.count;
      }
  return area;
}

// The green pixels of the main window that no other window of the program
// covers.
int32_t GreenOnPainting(const plat::OtherClientWindow& main_window, const std::vector<uint32_t>& pixels) {
  std::vector<plat::WindowRect> covered;
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting())
    if (w.id != main_window.id) covered.push_back(w.rect);
  int32_t green = 0;
  for (int32_t y = 0; y < 1024; ++y)
    for (int32_t x = 0; x < 1280; ++x) {
      const int32_t sx = main_window.rect.left + x;
      const int32_t sy = main_window.rect.top + y;
      bool hidden = false;
      for (const plat::WindowRect& r : covered) hidden = hidden || (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom);
      if (!hidden && LooksGreen(At(pixels, x, y))) ++green;
    }
  return green;
}

bool Listed(uint64_t id) {
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting())
    if (w.id == id) return true;
  return false;
}

// Where the front window lies over the one behind it, in the front one's
// coordinates.
Rect OverlapIn(const plat::OtherClientWindow& front, const plat::OtherClientWindow& behind) {
  return Rect{std::max(front.rect.left, behind.rect.left) - front.rect.left,
              std::max(front.rect.top, behind.rect.top) - front.rect.top,
              std::min(front.rect.right, behind.rect.right) - front.rect.left,
              std::min(front.rect.bottom, behind.rect.bottom) - front.rect.top};
}

// Whether the front window still shows its own pixels where it lies over
// the other: a window covered there reads back black.
bool ShowsOver(const plat::OtherClientWindow& front, const plat::OtherClientWindow& behind) {
  const int32_t width = front.rect.right - front.rect.left;
  const Rect over = OverlapIn(front, behind);
  const std::vector<uint32_t> pixels =
      plat::ReadBackOtherClientWindowForTesting(front.id, width, front.rect.bottom - front.rect.top);
  int32_t black = 0;
  for (int32_t y = over.top; y < over.bottom; ++y)
    for (int32_t x = over.left; x < over.right; ++x)
      black += (pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFFu) == 0;
  return black < over.Width() * over.Height() / 10;
}

void PressWithCtrl(const std::string& key) {
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  ASSERT_TRUE(plat::SetKeyForTesting(key, true));
  ASSERT_TRUE(plat::SetKeyForTesting(key, false));
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
}

TEST_F(ProgramOnDesktop, AReferencePictureShowsGivesItsColourAndComesBackWithThePainting) {
  tintora_test::TempFolder folder("reference");
  WriteGreenPicture(folder.root() / "green.png");
  const std::filesystem::path painting = folder.root() / "with_reference.ptg";
  WriteReferenceShortcuts(folder.root());
  {
    StartedProgram program(folder.root(), true);
    WriteReferenceDialogStandIn(folder.root(), folder.root() / "green.png", painting);
    ASSERT_TRUE(program.Started());
    const plat::OtherClientWindow main_window = WaitForMainWindow(program);
    ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
    const std::vector<uint32_t> blank = BlankCanvasPixels(main_window);
    ASSERT_TRUE(ShowsBlankPaper(blank));
    // A first start opens the colour picker in its corner; its title closes
    // it, and the colour pod shows the colour.
    ClickAt(main_window, 1060, 790);
    EXPECT_FALSE(LooksGreen(At(SettledMainWindowPixels(main_window), 1234, 977)))
        << "the colour pod starts with another colour";

    // The keys go where the pointer is: over the canvas.
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 500));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PressKey("r");
    ASSERT_TRUE(WaitForFile(folder.root() / "dialogs.txt", std::chrono::seconds(20))) << "the file dialog was asked";
    std::vector<uint32_t> shown;
    const plat::OtherClientWindow pane = WaitForReferenceWindow(main_window, &shown);
    ASSERT_NE(pane.id, 0u) << "the picture shows in a pane of its own" << program.Errors();
    GreenArea area = GreenOn(pane, shown);
    // A new reference lies a little askew: its picture covers its own area,
    // within a few pixels of its straight size each way.
    EXPECT_NEAR(area.count, 240 * 160, 240 * 160 / 30) << "the picture at its own size";
    EXPECT_NEAR(area.right - area.left + 1, 240, 12);
    EXPECT_NEAR(area.bottom - area.top + 1, 160, 14);

    // The colour sampler, then a click on the picture.
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 500));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PressKey("o", 300);
    ASSERT_TRUE(plat::MovePointerForTesting(pane.rect.left + area.MiddleX(), pane.rect.top + area.MiddleY()));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(plat::ClickForTesting(1));
    const std::vector<uint32_t> sampled = SettledMainWindowPixelsShowing(
        main_window, [](const std::vector<uint32_t>& now) { return LooksGreen(At(now, 1234, 977)); });
    EXPECT_TRUE(LooksGreen(At(sampled, 1234, 977))) << std::hex << At(sampled, 1234, 977)
                                                    << ": the colour pod shows the picture's colour";

    // The oil brush paints with it.
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 500));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PressKey("b", 300);
    DragAlongRow(main_window, 700, 300, 60);
    const std::vector<uint32_t> painted = SettledMainWindowPixelsShowing(main_window, [](const std::vector<uint32_t>& now) {
      int32_t green = 0;
      for (int32_t x = 320; x < 880; ++x) green += LooksGreen(At(now, x, 700)) ? 1 : 0;
      return green > 300;
    });
    int32_t green = 0;
    for (int32_t x = 320; x < 880; ++x) green += LooksGreen(At(painted, x, 700)) ? 1 : 0;
    EXPECT_GT(green, 300) << "the stroke is the sampled green";

    // A drag from the card's right edge round the picture's middle turns the
    // card: the picture shows turned, as large as before.
    plat::OtherClientWindow turned{};
    {
      const int32_t middle_x = pane.rect.left + area.MiddleX();
      const int32_t middle_y = pane.rect.top + area.MiddleY();
      const int32_t width = pane.rect.right - pane.rect.left;
      int32_t edge = -1;
      for (int32_t x = 0; x < width; ++x)
        if (LooksGreen(shown[static_cast<size_t>(area.MiddleY()) * static_cast<size_t>(width) + static_cast<size_t>(x)]))
          edge = x;
      ASSERT_GT(edge, 0);
      // Into the card's margin beyond the picture's right end.
      const double radius = pane.rect.left + edge + 5 - middle_x;
      ASSERT_TRUE(plat::MovePointerForTesting(pane.rect.left + edge + 5, middle_y));
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      ASSERT_TRUE(plat::SetButtonForTesting(1, true));
      for (int32_t i = 1; i <= 12; ++i) {
        const double angle = 0.05 * i;
        ASSERT_TRUE(plat::MovePointerForTesting(middle_x + static_cast<int32_t>(std::lround(radius * std::cos(angle))),
                                                middle_y + static_cast<int32_t>(std::lround(radius * std::sin(angle)))));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
      ASSERT_TRUE(plat::SetButtonForTesting(1, false));
      ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 500));
      const auto end = Clock::now() + std::chrono::seconds(10);
      do {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting())
          if (w.id == pane.id) turned = w;
        shown = plat::ReadBackOtherClientWindowForTesting(turned.id, turned.rect.right - turned.rect.left,
                                                          turned.rect.bottom - turned.rect.top);
        area = GreenOn(turned, shown);
      } while (area.bottom - area.top + 1 < 230 && Clock::now() < end);
      // Turned by 0.6: 240 x 160 covers about 288 x 268.
      EXPECT_GT(area.bottom - area.top + 1, 230) << "the picture shows turned";
      EXPECT_GT(area.right - area.left + 1, 260);
      EXPECT_NEAR(area.count, 240 * 160, 240 * 160 / 20) << "and as large as it was";
      EXPECT_NEAR((turned.rect.left + turned.rect.right) / 2, (pane.rect.left + pane.rect.right) / 2, 3)
          << "about the pane's middle";
    }

    // A plain drag on the picture carries its pane, out of the way of the
    // scrap's.
    {
      const int32_t x0 = turned.rect.left + area.MiddleX();
      const int32_t y0 = turned.rect.top + area.MiddleY();
      ASSERT_TRUE(plat::MovePointerForTesting(x0, y0));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ASSERT_TRUE(plat::SetButtonForTesting(1, true));
      for (int32_t i = 1; i <= 35; ++i) {
        ASSERT_TRUE(plat::MovePointerForTesting(x0 + i * 20, y0));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ASSERT_TRUE(plat::SetButtonForTesting(1, false));
      // A loaded machine may still be taking the drag's last moves.
      plat::OtherClientWindow moved{};
      for (const auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting())
          if (w.id == pane.id) moved = w;
        if (std::abs(moved.rect.left - turned.rect.left - 700) <= 20) break;
      }
      EXPECT_NEAR(moved.rect.left - turned.rect.left, 700, 20) << "the pane follows the drag";
    }

    // A scrap: a pane of its own with white paper, on which the brush
    // paints the green too.
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 500));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The toolbox pane, carried by its title to where the scrap's and the
    // view's panes will lie over it (new ones stand near the painting's
    // top-left corner).
    PressKey("t");
    plat::OtherClientWindow toolbox = WaitForNewWindow(main_window, {pane.id});
    ASSERT_NE(toolbox.id, 0u) << "the toolbox pane";
    WaitForWindowDrawn(toolbox);
    {
      const Point from{toolbox.rect.left + 60, toolbox.rect.top + 35};
      const Point to{main_window.rect.left + 250 + 60, main_window.rect.top + 60 + 35};
      ASSERT_TRUE(plat::MovePointerForTesting(from.x, from.y));
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      ASSERT_TRUE(plat::SetButtonForTesting(1, true));
      for (int32_t i = 1; i <= 20; ++i) {
        ASSERT_TRUE(plat::MovePointerForTesting(from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ASSERT_TRUE(plat::SetButtonForTesting(1, false));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting())
        if (w.id == toolbox.id) toolbox = w;
    }
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 500));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PressKey("k");
    plat::OtherClientWindow scrap{};
    const auto scrapEnd = Clock::now() + std::chrono::seconds(30);
    while (scrap.id == 0 && Clock::now() < scrapEnd) {
      for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting())
        if (w.id != main_window.id && w.id != pane.id && w.id != toolbox.id && w.rect.right - w.rect.left >= 400 &&
            w.rect.right - w.rect.left < 600)
          scrap = w;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(scrap.id, 0u) << "the scrap's pane" << program.Errors();
    WaitForWindowDrawn(scrap);
    const int32_t sw = scrap.rect.right - scrap.rect.left;
    const int32_t sh = scrap.rect.bottom - scrap.rect.top;
    const int32_t row = sh / 2;
    ASSERT_TRUE(plat::MovePointerForTesting(scrap.rect.left + sw / 4, scrap.rect.top + row));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(plat::SetButtonForTesting(1, true));
    for (int32_t i = 0; i <= 20; ++i) {
      ASSERT_TRUE(plat::MovePointerForTesting(scrap.rect.left + sw / 4 + i * sw / 40, scrap.rect.top + row));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(plat::SetButtonForTesting(1, false));
    int32_t onScrap = 0;
    const auto paintedEnd = Clock::now() + std::chrono::seconds(20);
    while (onScrap < 100 && Clock::now() < paintedEnd) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const std::vector<uint32_t> pixels = plat::ReadBackOtherClientWindowForTesting(scrap.id, sw, sh);
      onScrap = 0;
      for (int32_t x = 0; x < sw; ++x)
        onScrap += LooksGreen(pixels[static_cast<size_t>(row) * static_cast<size_t>(sw) + static_cast<size_t>(x)]) ? 1 : 0;
    }
    EXPECT_GT(onScrap, 100) << "the stroke on the scrap";
    // A view of the painting: a pane of its own that shows the canvas, the
    // green stroke on it too; a stroke through it lands in the painting, and
    // the painting's undo takes it back.
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 500));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int32_t greenBefore = GreenOnPainting(main_window, SettledMainWindowPixels(main_window));
    PressKey("y");
    plat::OtherClientWindow view{};
    const auto viewEnd = Clock::now() + std::chrono::seconds(30);
    while (view.id == 0 && Clock::now() < viewEnd) {
      for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting())
        if (w.id != main_window.id && w.id != pane.id && w.id != scrap.id && w.id != toolbox.id) view = w;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(view.id, 0u) << "the view's pane" << program.Errors();
    WaitForWindowDrawn(view);
    const int32_t vw = view.rect.right - view.rect.left;
    const int32_t vh = view.rect.bottom - view.rect.top;
    auto greenInView = [&] {
      int32_t n = 0;
      for (const uint32_t p : plat::ReadBackOtherClientWindowForTesting(view.id, vw, vh)) n += LooksGreen(p) ? 1 : 0;
      return n;
    };
    const int32_t viewGreen = greenInView();
    EXPECT_GT(viewGreen, 20) << "the view shows the painting's green stroke";
    // The picture lies 35 pixels in from the window's left and 52 from its
    // top; a stroke across its upper part. A press while the window still
    // has redraws to make is not taken (as on the canvas): the stroke is
    // tried again until the painting shows it.
    const int32_t vy = view.rect.top + 52 + 30;
    bool toolboxStayed = true;
    int32_t greenAfter = greenBefore;
    for (int32_t attempt = 0; attempt < 3 && greenAfter <= greenBefore + 300; ++attempt) {
      (void)SettledMainWindowPixels(main_window);
      ASSERT_TRUE(plat::MovePointerForTesting(view.rect.left + 75, vy));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ASSERT_TRUE(plat::SetButtonForTesting(1, true));
      for (int32_t i = 0; i <= 20; ++i) {
        ASSERT_TRUE(plat::MovePointerForTesting(view.rect.left + 75 + i * (vw - 150) / 20, vy));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        toolboxStayed = toolboxStayed && Listed(toolbox.id);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ASSERT_TRUE(plat::SetButtonForTesting(1, false));
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 500));
      const auto paintedEnd = Clock::now() + std::chrono::seconds(8);
      do {
        greenAfter = GreenOnPainting(main_window, SettledMainWindowPixels(main_window));
      } while (greenAfter <= greenBefore + 300 && Clock::now() < paintedEnd);
    }
    EXPECT_GT(greenAfter, greenBefore + 300) << "the stroke through the view is on the painting";
    // The stroke passed over the toolbox's place behind the view: the
    // toolbox stayed shown all along, behind the view.
    ASSERT_GT(OverlapIn(view, toolbox).Width(), 100) << "the view lies over the toolbox";
    ASSERT_LT(OverlapIn(view, toolbox).top, vy - view.rect.top);
    ASSERT_GT(OverlapIn(view, toolbox).bottom, vy - view.rect.top);
    EXPECT_TRUE(toolboxStayed) << "the toolbox pane does not hide under a stroke on the view";
    EXPECT_TRUE(ShowsOver(view, toolbox)) << "and the view stays in front of it";
    EXPECT_GT(greenInView(), viewGreen + 50) << "and on the view";
    PressWithCtrl("z");
    int32_t greenUndone = greenAfter;
    const auto undoneEnd = Clock::now() + std::chrono::seconds(8);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      greenUndone = GreenOnPainting(main_window, SettledMainWindowPixels(main_window));
    } while (greenUndone >= greenBefore + 100 && Clock::now() < undoneEnd);
    EXPECT_LT(greenUndone, greenBefore + 100) << "the painting's undo takes the view's stroke back";

    // Saved without the toolbox, the painting closes without asking.
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 500));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PressKey("t");
    ASSERT_TRUE(WaitForWindowGone(toolbox.id)) << "the toolbox pane closes";
    PressWithCtrl("s");
    ASSERT_TRUE(WaitForFile(painting, std::chrono::seconds(30))) << program.Errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    CloseAndExpectCleanEnd(program, main_window);
  }
  {
    // Opened again, the painting brings its reference back.
    StartedProgram program(folder.root(), true, {painting.string()});
    ASSERT_TRUE(program.Started());
    const plat::OtherClientWindow main_window = WaitForMainWindow(program);
    ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
    std::vector<uint32_t> shown;
    const plat::OtherClientWindow pane = WaitForReferenceWindow(main_window, &shown);
    EXPECT_NE(pane.id, 0u) << "the reference comes back with the painting" << program.Errors();
    // The scrap and the view with it: two more panes.
    EXPECT_TRUE(WaitForOtherWindows(main_window, 3)) << "the scrap and the view come back too";
    CloseAndExpectCleanEnd(program, main_window);
  }
}

}  // namespace
