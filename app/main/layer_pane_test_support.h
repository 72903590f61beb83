#pragma once
// For the tests of the built program that use the layer pane: its window
// found beside the main window, and its list's rows read back from it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "platform/testing/other_client_windows.h"

namespace program_test {

// The list's viewport and the pane around it.
inline constexpr uint32_t kViewportGrey = 0xE8E8E8u;
inline constexpr uint32_t kPaneFill = 0xF2F2F2u;

// A band of rows of a pane's window.
struct RowBand {
  int32_t top = 0;
  int32_t bottom = 0;  // exclusive
  int32_t Middle() const { return (top + bottom) / 2; }
};

// What the pane's window shows, and where its list's rows are.
struct LayerPaneLook {
  std::vector<uint32_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
  int32_t left = -1;  // the viewport's left edge and its extent down
  int32_t top = -1;
  int32_t bottom = -1;
  std::vector<RowBand> rows;  // top to bottom
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; }
};

// The layer pane's window, once it shows (30 s at most): narrower than 600
// and taller than 250 pixels, none of the windows known; id 0 when none came.
inline plat::OtherClientWindow WaitForLayerPane(const plat::OtherClientWindow& main_window,
                                                const std::vector<uint64_t>& known = {}) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (std::find(known.begin(), known.end(), w.id) != known.end()) continue;
      if (w.id != main_window.id && w.rect.right - w.rect.left < 600 && w.rect.bottom - w.rect.top > 250) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

inline LayerPaneLook LookAtLayerPane(const plat::OtherClientWindow& pane) {
  LayerPaneLook look;
  look.width = pane.rect.right - pane.rect.left;
  look.height = pane.rect.bottom - pane.rect.top;
  look.pixels = plat::ReadBackOtherClientWindowForTesting(pane.id, look.width, look.height);
  if (look.pixels.size() != static_cast<size_t>(look.width) * look.height) return look;
  // The viewport: the first long run of its grey from the top.
  for (int32_t y = 0; y < look.height && look.top < 0; ++y) {
    int32_t run = 0;
    for (int32_t x = 0; x < look.width; ++x) {
      run = look.At(x, y) == kViewportGrey ? run + 1 : 0;
      if (run == 150) {
        look.left = x - 149;
        look.top = y;
        break;
      }
    }
  }
  if (look.top < 0) return look;
  look.bottom = look.top;
  const int32_t column = look.left + 3;
  while (look.bottom < look.height && look.At(column, look.bottom) != kPaneFill) ++look.bottom;
  // Rows are what is not the viewport's grey down its left margin.
  for (int32_t y = look.top; y < look.bottom; ++y) {
    const bool row = look.At(column, y) != kViewportGrey;
    if (row && (look.rows.empty() || look.rows.back().bottom != y)) look.rows.push_back({y, y + 1});
    if (row) look.rows.back().bottom = y + 1;
  }
  look.rows.erase(std::remove_if(look.rows.begin(), look.rows.end(), [](const RowBand& b) { return b.bottom - b.top < 20; }),
                  look.rows.end());
  return look;
}

// The pane's look once it has settled and shows what is wanted, or the last
// one after 30 s.
inline LayerPaneLook LayerPaneLookShowing(const plat::OtherClientWindow& pane,
                                          const std::function<bool(const LayerPaneLook&)>& wanted) {
  LayerPaneLook look = LookAtLayerPane(pane);
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    LayerPaneLook again = LookAtLayerPane(pane);
    const bool settled = again.pixels == look.pixels;
    look = std::move(again);
    if (settled && wanted(look)) break;
  }
  return look;
}

}  // namespace program_test
