/*
 * Builds a canvas with a live view and no application around it, for tests that draw or
 * invalidate. ViewFixture nests three widgets of equal size, wraps the innermost in a WidgetView
 * and registers a ViewHost for the process, so calls the canvas makes on its view reach real
 * widgets whose dirty regions can be read. The host stays registered for the fixture's lifetime,
 * so two fixtures must not overlap.
 */
#pragma once
// For the tests of the canvas's view drawing and pen loops: a canvas shown by
// a real widget (inside a container inside a root backdrop) through the view
// widget's interface, a host that says the view is under every point, and a
// display image filled by the test.
#include <gtest/gtest.h>

#include <functional>

#include "app/canvas/canvas.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"

namespace updater_test {

inline CProjectInfo Project(int32_t w, int32_t h) {
  CProjectInfo project;
  project.width = w;
  project.height = h;
  return project;
}

// The view widget's interface over a widget of the framework.
class WidgetView final : public CCanvasViewWidget {
 public:
  // The widget is borrowed and must outlive this wrapper.
  explicit WidgetView(CWidget* widget) : widget_(widget) {}
  void SetVisible(int32_t visible, int32_t refresh) override { widget_->SetVisible(visible, refresh); }
  void InvalidateFrame(int32_t refresh) override { widget_->InvalidateFrame(refresh); }
  void InvalidateRect(const Rect& rect, int32_t refresh) override { widget_->InvalidateRect(rect, refresh); }
  ResultCode Refresh() override { return widget_->Refresh(); }
  int32_t GetContainerSize(Point* size) override {
    CWidget* parent = widget_->GetParent();
    // Returns 0 and leaves size untouched without a parent. ClampViewRect and InitView test for
    // that before they use the size.
    if (parent == nullptr) return 0;
    *size = Point{parent->GetWidth(), parent->GetHeight()};
    return 1;
  }
  void BindCanvasHandlers(CCanvas*, CCanvasViewUpdater*) override {}
  int32_t GetViewSize(Point* size) override {
    *size = Point{widget_->GetWidth(), widget_->GetHeight()};
    return 1;
  }
  ResultCode ScrollArea(const CRegion& region, Point offset) override { return widget_->ScrollArea(region, offset); }
  void RootToView(Point* point) override { widget_->RootToLocal(point); }
  void ScreenToView(Point* point) override { widget_->ScreenToLocal(point); }
  void ViewToRoot(Point* point) override { widget_->LocalToRoot(point); }
  void ViewToScreen(Point* point) override { widget_->LocalToScreen(point); }
  // PushModal and PopModal balance to 0, which a test can check.
  void PushModal() override { ++modal; }
  void PopModal() override { --modal; }
  int32_t modal = 0;

 private:
  CWidget* widget_;
};

// The view is under every point; the screen shows one colour.
class ViewHost final : public CCanvasViewHost {
 public:
  int32_t IsViewWidgetAt(CCanvasViewWidget*, Point) override { return viewUnderPoint; }
  CPixel GetScreenColourAt(Point) override { return screenColour; }
  ResultCode RefreshRoot() override {
    ++rootRefreshes;
    return kResultSuccess;
  }
  // Setting this to 0 makes GetColourAtCanvasPoint answer with screenColour and
  // SampleColourAtWindowPoint with 0.
  int32_t viewUnderPoint = 1;
  CPixel screenColour = 0xFF102030u;
  int32_t rootRefreshes = 0;
};

struct ViewFixture {
  CBackdrop root;
  CWidget* container = nullptr;
  CWidget* view = nullptr;
  WidgetView* shown = nullptr;
  ViewHost host;
  CCanvas canvas;

  ViewFixture(int32_t canvasWidth, int32_t canvasHeight, int32_t viewWidth = 400, int32_t viewHeight = 300) {
    root.SetSize(viewWidth, viewHeight, 0);
    root.SetVisible(1, 0);
    container = new CWidget;
    container->SetSize(viewWidth, viewHeight, 0);
    container->SetVisible(1, 0);
    root.AddChild(container, 0);
    view = new CWidget;
    view->SetSize(viewWidth, viewHeight, 0);
    view->SetVisible(1, 0);
    view->SetHitOpacity(255);
    container->AddChild(view, 0);
    shown = new WidgetView(view);
    SetCanvasViewHost(&host);
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_EQ(kResultSuccess, canvas.SetUp(Project(canvasWidth, canvasHeight)));
    // The widget is attached by hand and not through InitView, so nothing is rendered and no
    // handlers are bound.
    canvas.viewWidget = shown;
    canvas.updater.canvas = &canvas;
  }
  ~ViewFixture() {
    // The canvas member is destroyed after this body, so its pointer is cleared before the wrapper
    // goes. The host is unregistered while it still exists.
    canvas.viewWidget = nullptr;
    delete shown;
    SetCanvasViewHost(nullptr);
  }
  // The updater points at this object's own canvas and the host is registered by address, so a
  // copy would refer to the original.
  ViewFixture(const ViewFixture&) = delete;
  ViewFixture& operator=(const ViewFixture&) = delete;

  // Calls colour once per pixel, left to right and top to bottom, so a callback may carry state
  // along. It writes the display image directly and invalidates nothing.
  void FillDisplay(const std::function<CPixel(int32_t, int32_t)>& colour) {
    CImNav nav(canvas.displayImage);
    for (int32_t y = 0; y < nav.GetHeight(); ++y)
      for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.GetRow(y)[x] = colour(x, y);
  }
};

// Coordinates are not checked here, so they must lie inside the image.
inline CPixel PixelAt(CImage* image, int32_t x, int32_t y) {
  CImNav nav(image);
  return nav.GetRow(y)[x];
}

}  // namespace updater_test
