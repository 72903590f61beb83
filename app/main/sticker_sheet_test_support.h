#pragma once
// For the tests of the built program that use the sticker library: the
// "Shapes" sheet of its "Basics" category floated from the Stickers pod, and
// what its windows show.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "app/main/program_test_support.h"
#include "framework/core/geometry.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"

namespace program_test {

// What the window shows once it is drawn.
inline std::vector<uint32_t> PixelsOf(const plat::OtherClientWindow& w) {
  WaitForWindowDrawn(w);
  return plat::ReadBackOtherClientWindowForTesting(w.id, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
}

// The program's window that is none of these, once there is one.
inline plat::OtherClientWindow AnotherWindow(const std::vector<uint64_t>& known) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (std::find(known.begin(), known.end(), w.id) == known.end()) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return plat::OtherClientWindow{};
}

// The box of the window's pixels that pass, within the area; left > right
// when none do.
template <typename Test>
Rect BoxOf(const std::vector<uint32_t>& pixels, int32_t width, Rect area, Test passes) {
  Rect box{area.right, area.bottom, area.left - 1, area.top - 1};
  for (int32_t y = area.top; y < area.bottom; ++y) {
    for (int32_t x = area.left; x < area.right; ++x) {
      if (!passes(pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)])) continue;
      box = Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    }
  }
  return box;
}

inline Point Middle(const Rect& box) { return Point{(box.left + box.right) / 2, (box.top + box.bottom) / 2}; }

// The red of the "Shapes" sheet's heart.
inline bool HeartRed(uint32_t pixel) {
  const int32_t r = static_cast<int32_t>((pixel >> 16) & 0xFFu);
  const int32_t g = static_cast<int32_t>((pixel >> 8) & 0xFFu);
  const int32_t b = static_cast<int32_t>(pixel & 0xFFu);
  // The star's dark orange edges are far less red than green.
  return r > 0xA0 && g < 0x60 && b < 0x80 && r - g > 0x90;
}

// The sticker library's pane and the sheet floated from it; ids 0 where a
// pane did not come (the failure is told).
struct FloatedSheet {
  plat::OtherClientWindow library;
  plat::OtherClientWindow sheet;
};

// A click on the Stickers pod (at pod) opens the library in a pane of its
// own; a click on its last category, "Basics" (the category column's rows
// are white bands down its right part), shows that category's one sheet in
// the grid, and a click on the sheet's cell floats it in a pane of its own.
// known: the program's windows already open.
inline FloatedSheet FloatTheShapesSheet(const plat::OtherClientWindow& main_window, Point pod,
                                        std::vector<uint64_t> known = {}) {
  constexpr uint32_t kWhite = 0xFFFFFFu;
  FloatedSheet floated;
  known.push_back(main_window.id);
  ClickAt(main_window, pod.x, pod.y);
  const plat::OtherClientWindow library = AnotherWindow(known);
  const int32_t library_width = library.rect.right - library.rect.left;
  const int32_t library_height = library.rect.bottom - library.rect.top;
  if (library.id == 0 || library_height <= 300) {
    ADD_FAILURE() << "the Stickers pod opens the sticker library's pane";
    return floated;
  }
  floated.library = library;
  const std::vector<uint32_t> first = PixelsOf(library);
  std::vector<std::pair<int32_t, int32_t>> rows;
  for (int32_t y = 40; y < library_height - 60; ++y) {
    const bool white = (first[static_cast<size_t>(y) * static_cast<size_t>(library_width) + 150] & 0xFFFFFFu) == kWhite;
    if (white && (rows.empty() || rows.back().second != y - 1)) rows.push_back({y, y});
    if (white) rows.back().second = y;
  }
  if (rows.size() < 2) {
    ADD_FAILURE() << "the library shows the recent row and the categories";
    return floated;
  }
  const Point basics{100, (rows.back().first + rows.back().second) / 2};
  const Rect grid{190, 85, library_width - 40, library_height - 40};
  const auto white_pixel = [](uint32_t p) { return (p & 0xFFFFFFu) == kWhite; };
  ClickInWindow(library, basics.x, basics.y);
  const Rect cell = BoxOf(PixelsOf(library), library_width, grid, white_pixel);
  if (cell.right - cell.left <= 60 || cell.bottom - cell.top <= 60) {
    ADD_FAILURE() << "the sheet's cell in the category's grid";
    return floated;
  }
  ClickInWindow(library, Middle(cell).x, Middle(cell).y);
  known.push_back(library.id);
  floated.sheet = AnotherWindow(known);
  if (floated.sheet.id == 0) ADD_FAILURE() << "the sheet floats in a pane of its own";
  return floated;
}

}  // namespace program_test
