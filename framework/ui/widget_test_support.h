#pragma once
// Helpers of the widget tests: trees of plain and composite widgets placed by
// pixel positions, a backdrop that "shows" its image on a screen picture of
// its own, and a draw handler that counts what each widget draws.
#include <cstdint>
#include <vector>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"

namespace tintora_test {

template <typename W>
W* Place(W* widget, const Rect& frame, int32_t visible = 1) {
  widget->SetPosition(frame.left, frame.top, 0);
  widget->SetSize(frame.right - frame.left, frame.bottom - frame.top, 0);
  widget->SetVisible(visible, 0);
  return widget;
}

inline CCoWidget* NewPanel(CWidget* parent, const Rect& frame, uint32_t colour) {
  CCoWidget* panel = new CCoWidget;
  panel->SetColour(colour, 0);
  Place(panel, frame);
  parent->AddChild(panel, 0);
  return panel;
}

inline CWidget* NewContainer(CWidget* parent, const Rect& frame) {
  CWidget* container = Place(new CWidget, frame);
  parent->AddChild(container, 0);
  return container;
}

// Counts the pixels each widget draws and the alphas it is drawn at, then draws.
struct DrawLog {
  int64_t pixels = 0;
  std::vector<int32_t> alphas;
};

inline ResultCode CountingDraw(void* context, CWidget* widget, const Rect& rect, CImage* image, int32_t alpha) {
  DrawLog* log = static_cast<DrawLog*>(context);
  log->pixels += static_cast<int64_t>(rect.Width()) * rect.Height();
  log->alphas.push_back(alpha);
  return widget->Draw(rect, image, alpha);
}

inline void Count(CWidget* widget, DrawLog* log) { widget->SetDrawHandler(CountingDraw, log); }

// A backdrop whose window is a picture: presenting copies image rectangles
// onto it, as the window's copy to the screen does.
class ScreenBackdrop : public CBackdrop {
 public:
  explicit ScreenBackdrop(int32_t width, int32_t height) : screen(width, height) {
    SetSize(width, height, 0);
    SetReady();
  }

  ResultCode PresentImage(const vCArray<Rect>& rects) override {
    CImNav from(window_image_);
    CImNav to(&screen);
    for (int32_t i = 0; i < rects.count; ++i) {
      const Rect r = ClipRectToRect(rects.data[i], {0, 0, to.GetWidth(), to.GetHeight()});
      for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) to.GetRow(y)[x] = from.GetRow(y)[x];
      }
    }
    presented += rects.count;
    return kResultSuccess;
  }

  CImage screen;
  int32_t presented = 0;
};

inline std::vector<CPixel> PixelsOf(CImage* image) {
  CImNav nav(image);
  std::vector<CPixel> pixels;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    for (int32_t x = 0; x < nav.GetWidth(); ++x) pixels.push_back(nav.GetRow(y)[x]);
  }
  return pixels;
}

inline void FillImage(CImage* image, CPixel value) {
  CImNav nav(image);
  nav.Fill(value);
}

}  // namespace tintora_test
