#pragma once
// For the benchmarks that draw a canvas into a view: the canvas view widget's
// interface over a plain widget of the framework, its container its own size.
#include "app/canvas/canvas_view_services.h"
#include "framework/ui/widget.h"

namespace bench_view {

class WidgetView final : public CCanvasViewWidget {
 public:
  explicit WidgetView(CWidget* widget) : widget_(widget) {}
  void SetVisible(int32_t visible, int32_t refresh) override { widget_->SetVisible(visible, refresh); }
  void InvalidateFrame(int32_t refresh) override { widget_->InvalidateFrame(refresh); }
  void InvalidateRect(const Rect& rect, int32_t refresh) override { widget_->InvalidateRect(rect, refresh); }
  ResultCode Refresh() override { return widget_->Refresh(); }
  int32_t GetContainerSize(Point* size) override { return GetViewSize(size); }
  void BindCanvasHandlers(CCanvas*, CCanvasViewUpdater*) override {}
  int32_t GetViewSize(Point* size) override {
    *size = Point{widget_->GetWidth(), widget_->GetHeight()};
    return 1;
  }

 private:
  CWidget* widget_;
};

}  // namespace bench_view
