// The colour picker on the running program, as a painter uses it: a first
// start shows it docked in the bottom-right corner; a click on its disc
// picks a colour, which its swatch shows and the next stroke paints with; a
// click on its metallic ring makes the next stroke's paint metallic.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::At;
using program_test::BlankCanvasPixels;
using program_test::ClickAt;
using program_test::DragAlongRow;
using program_test::ProgramOnDesktop;
using program_test::SettledMainWindowPixels;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
// The docked picker's layout (250 by 250) in the bottom-right corner of the
// window: its swatch, and its disc (200 by 200 in the corner).
constexpr int kPickerLeft = kWidth - 250;
constexpr int kPickerTop = kHeight - 250;
constexpr int kSwatchX = kPickerLeft + 27;
constexpr int kSwatchY = kPickerTop + 51;
// Half way out along the disc's values, 0.65 of the way round from its
// bottom edge: a colour far from the first start's in every mode.
constexpr int kDiscX = kWidth - 1 - 77;
constexpr int kDiscY = kHeight - 1 - 126;
// The metallic ring (90 by 90 in the corner): a click 10 pixels in from its
// right edge and 60 up from its bottom picks about 90 %; half way along its
// diagonal the fill shows the value above a half.
constexpr int kMetallicX = kWidth - 1 - 9;
constexpr int kMetallicY = kHeight - 1 - 59;
constexpr int kMetallicFillX = kWidth - 1 - 40;
constexpr int kMetallicFillY = kHeight - 1 - 40;

int Channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFFu); }

int Grey(uint32_t colour) { return (Channel(colour, 0) + Channel(colour, 8) + Channel(colour, 16)) / 3; }

int Distance(uint32_t a, uint32_t b) {
  int most = 0;
  for (const int shift : {0, 8, 16}) most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
  return most;
}

// The mean colour of the pixels a stroke changed along its middle: the
// paint as the canvas shows it, its relief lighting averaged out.
uint32_t StrokeColour(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int y) {
  int64_t sums[3] = {0, 0, 0};
  int64_t n = 0;
  for (int row = y - 3; row <= y + 3; ++row) {
    for (int x = 450; x < 650; ++x) {
      if (Distance(At(before, x, row), At(after, x, row)) < 24) continue;
      for (int c = 0; c < 3; ++c) sums[c] += Channel(At(after, x, row), 16 - 8 * c);
      ++n;
    }
  }
  if (n < 200) return 0;
  return (static_cast<uint32_t>(sums[0] / n) << 16) | (static_cast<uint32_t>(sums[1] / n) << 8) |
         static_cast<uint32_t>(sums[2] / n);
}

// The pixels inside a stroke along its middle (none of the edge it blends
// into the paper with), as the canvas shows them, darkest first.
std::vector<uint32_t> StrokePixelsByGrey(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                                         int y) {
  const auto painted = [&](int x, int row) { return Distance(At(before, x, row), At(after, x, row)) >= 24; };
  std::vector<uint32_t> inside;
  for (int row = y - 10; row <= y + 10; ++row) {
    for (int x = 450; x < 650; ++x) {
      if (painted(x, row) && painted(x - 3, row) && painted(x + 3, row) && painted(x, row - 3) &&
          painted(x, row + 3)) {
        inside.push_back(At(after, x, row));
      }
    }
  }
  std::stable_sort(inside.begin(), inside.end(), [](uint32_t a, uint32_t b) { return Grey(a) < Grey(b); });
  return inside;
}

// The pixel that the share of the (sorted) pixels lies below.
uint32_t PixelAt(const std::vector<uint32_t>& sorted, double share) {
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(share * static_cast<double>(sorted.size())))];
}

TEST_F(ProgramOnDesktop, AColourPickedInTheColourPickerIsTheColourTheNextStrokePaints) {
  tintora_test::TempFolder folder("colour_picker");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const std::vector<uint32_t> blank = BlankCanvasPixels(main_window);
  ASSERT_TRUE(program_test::ShowsBlankPaper(blank)) << "the blank canvas";
  const uint32_t first_swatch = At(blank, kSwatchX, kSwatchY) & 0xFFFFFFu;

  // A stroke in the colour of a first start.
  DragAlongRow(main_window, 300, 400, 30);
  const std::vector<uint32_t> first = SettledMainWindowPixels(main_window);
  const uint32_t first_paint = StrokeColour(blank, first, 300);
  ASSERT_NE(first_paint, 0u) << "the first stroke";
  EXPECT_LT(Distance(first_paint, first_swatch), 60) << std::hex << first_paint << " " << first_swatch;

  // A click on the picker between its parts reaches neither the picker nor
  // the canvas under it.
  ClickAt(main_window, kPickerLeft + 150, kPickerTop + 26);
  const std::vector<uint32_t> between = SettledMainWindowPixels(main_window);
  int changed = 0;
  for (int y = 100; y < 700; ++y) {
    for (int x = 300; x < 1000; ++x) changed += At(between, x, y) != At(first, x, y) ? 1 : 0;
  }
  EXPECT_EQ(changed, 0) << "the canvas is as it was";
  EXPECT_EQ(At(between, kSwatchX, kSwatchY), At(first, kSwatchX, kSwatchY)) << "and so is the colour";

  // A click on the disc: the swatch shows the colour picked.
  ClickAt(main_window, kDiscX, kDiscY);
  const std::vector<uint32_t> picked = SettledMainWindowPixels(main_window);
  const uint32_t swatch = At(picked, kSwatchX, kSwatchY) & 0xFFFFFFu;
  EXPECT_GT(Distance(swatch, first_swatch), 60) << "a new colour: " << std::hex << first_swatch << " then " << swatch;

  // The next stroke paints with it, not with the first colour.
  DragAlongRow(main_window, 500, 400, 30);
  const std::vector<uint32_t> second = SettledMainWindowPixels(main_window);
  const uint32_t second_paint = StrokeColour(picked, second, 500);
  ASSERT_NE(second_paint, 0u) << "the second stroke";
  EXPECT_LT(Distance(second_paint, swatch), 60) << std::hex << second_paint << " " << swatch;
  EXPECT_GT(Distance(second_paint, first_paint), 60) << std::hex << second_paint << " " << first_paint;

  EXPECT_FALSE(program.HasEnded());
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

// Metallic paint reflects the studio the renderer lights it with, whose
// lights and dark floor lie close round where a flat stroke looks: the
// ridges and grooves of a stroke catch the lights and the floor in streaks,
// where plain lighting only shades the paint's own colour a little. Each
// channel is lit as itself times the reflection, so where the lights show a
// full channel stays full, while a middling one darkens on the whole. The
// first start's yellow green (red 198, green 255) shows it.
TEST_F(ProgramOnDesktop, AStrokeAfterAClickOnTheMetallicRingIsMetallic) {
  tintora_test::TempFolder folder("colour_picker_metal");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  const std::vector<uint32_t> blank = BlankCanvasPixels(main_window);
  ASSERT_TRUE(program_test::ShowsBlankPaper(blank)) << "the blank canvas";

  DragAlongRow(main_window, 300, 400, 30);
  const std::vector<uint32_t> plain = SettledMainWindowPixels(main_window);
  const uint32_t plain_paint = StrokeColour(blank, plain, 300);
  ASSERT_NE(plain_paint, 0u) << "the plain stroke";

  ClickAt(main_window, kMetallicX, kMetallicY);
  const std::vector<uint32_t> picked = SettledMainWindowPixels(main_window);
  EXPECT_LT(Grey(At(picked, kMetallicFillX, kMetallicFillY)), Grey(At(plain, kMetallicFillX, kMetallicFillY)) - 30)
      << "the ring fills up to the click";

  DragAlongRow(main_window, 500, 400, 30);
  const std::vector<uint32_t> metallic = SettledMainWindowPixels(main_window);
  const uint32_t metal_paint = StrokeColour(picked, metallic, 500);
  ASSERT_NE(metal_paint, 0u) << "the metallic stroke";
  EXPECT_LT(Channel(metal_paint, 16), Channel(plain_paint, 16) - 15)
      << "the middling red darkens: " << std::hex << plain_paint << " then " << metal_paint;
  EXPECT_LT(Channel(metal_paint, 0), 40) << "and there is no blue to reflect";

  // The stroke's tenth darkest and tenth lightest pixels.
  const std::vector<uint32_t> plain_inside = StrokePixelsByGrey(blank, plain, 300);
  const std::vector<uint32_t> metal_inside = StrokePixelsByGrey(picked, metallic, 500);
  ASSERT_GT(plain_inside.size(), 1000u);
  ASSERT_GT(metal_inside.size(), 1000u);
  const int plain_dark = Grey(PixelAt(plain_inside, 0.1));
  const int plain_light = Grey(PixelAt(plain_inside, 0.9));
  const uint32_t metal_dark = PixelAt(metal_inside, 0.1);
  const uint32_t metal_light = PixelAt(metal_inside, 0.9);
  const auto levels = [&] {
    return ::testing::Message() << "plain " << plain_dark << ".." << plain_light << ", metal " << Grey(metal_dark)
                                << ".." << Grey(metal_light);
  };
  EXPECT_GT(Grey(metal_light) - Grey(metal_dark), 2 * (plain_light - plain_dark) + 24)
      << "the metal shows the lights and the floor in streaks: " << levels();
  EXPECT_LT(Grey(metal_dark), plain_dark - 40) << "its grooves go dark: " << levels();
  EXPECT_GT(Grey(metal_light), plain_dark) << "and it is not merely darker: " << levels();
  EXPECT_GE(Channel(metal_light, 8), Channel(plain_paint, 8) - 8)
      << "where the lights show, the full green stays: " << std::hex << plain_paint << " then " << metal_light;

  EXPECT_FALSE(program.HasEnded());
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");
}

}  // namespace
