// The selection's bounds, the outline bitmap the main backdrop keeps, and the
// registration of the selection code.
#include "app/canvas/canvas_selection.h"

#include <algorithm>
#include <climits>

#include "app/canvas/canvas.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// A program without selection code: every operation does nothing.
class AbsentSelectionServices final : public CCanvasSelectionServices {};

AbsentSelectionServices g_absent;
CCanvasSelectionServices* g_services = &g_absent;

}  // namespace

CCanvasSelectionServices* GetCanvasSelectionServices() { return g_services; }
// Null puts the do-nothing services back, which keeps the getter from returning null. The object
// is not owned and must outlive its registration.
void SetCanvasSelectionServices(CCanvasSelectionServices* services) {
  g_services = services != nullptr ? services : &g_absent;
}

Rect GetSelectionMaskBounds(CCanvas* canvas, int32_t threshold) {
  if (canvas == nullptr) return Rect{};
  constexpr Rect kNone{-1, -1, -1, -1};
  if (canvas->hasSelection == 0) return kNone;
  CImNav16 nav(canvas->selectionMask, nullptr);
  if (canvas->selectionMask == nullptr || !nav.IsValid()) return Rect{};
  // The limit sits in the high byte, where the masked amount is. Threshold 0 gives 0xFF00 and
  // counts amounts up to 254; threshold 127 gives 0x8000 and counts 0 to 127.
  const uint32_t limit = static_cast<uint32_t>(255 - std::clamp(threshold, 0, 255)) << 8;
  int32_t left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  const int32_t width = nav.GetWidth();
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    const uint16_t* row = nav.GetRow(y);
    int32_t first = 0;
    while (first < width && (row[first] & 0xFF00u) >= limit) ++first;
    if (first == width) continue;
    // No lower bound is needed: the cell at first counts, so the scan stops there at the latest.
    int32_t last = width - 1;
    while ((row[last] & 0xFF00u) >= limit) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return kNone;
  // A single counted cell at (3, 5) gives (3, 5, 4, 6).
  return Rect{left, top, right + 1, bottom + 1};
}

CSelectionBackdrop::~CSelectionBackdrop() {
  if (outlineBitmap_ != nullptr) outlineBitmap_->destroy(1);
}

// The old bitmap goes first, so a size without area succeeds and leaves none.
ResultCode CSelectionBackdrop::SizeOutlineBitmap(int32_t width, int32_t height) {
  if (outlineBitmap_ != nullptr) outlineBitmap_->destroy(1);
  outlineBitmap_ = nullptr;
  if (width < 1 || height < 1) return kResultSuccess;
  outlineBitmap_ = new CImage(OutlineWordsForWidth(width), height);
  if (outlineBitmap_ == nullptr) return kResultOutOfMemory;
  // An image without pixels is dropped, so a bitmap that is present always has pixels.
  if (outlineBitmap_->HasPixels() == 0) {
    outlineBitmap_->destroy(1);
    outlineBitmap_ = nullptr;
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}
