#pragma once
// What a proxy canvas (app/canvas/proxy_canvas.h) needs to show the current
// tool's sample stroke in a pane: CToolPreviewView shows it through an image
// widget of the pane's layout, whose own image shapes the canvas, and
// CToolPreviewHost drives the program's tools for it (their properties, the
// stroke on the proxy's one layer, the backbone's colour while the sample is
// painted). Main thread only.
#include <cstdint>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/canvas/proxy_canvas.h"
#include "framework/core/colour_record.h"

class CImWidget;
class CWidget;

class CToolPreviewView final : public CProxyViewWidget {
 public:
  // The widget stays the pane's; the view takes its drawing over while the
  // canvas draws through it and gives it back when it goes.
  explicit CToolPreviewView(CImWidget* widget);
  ~CToolPreviewView();
  CToolPreviewView(const CToolPreviewView&) = delete;
  CToolPreviewView& operator=(const CToolPreviewView&) = delete;

  void SetVisible(int32_t visible, int32_t refresh) override;
  void InvalidateFrame(int32_t refresh) override;
  void InvalidateRect(const Rect& rect, int32_t refresh) override;
  ResultCode Refresh() override;
  int32_t GetContainerSize(Point* size) override;
  // A preview is not painted on: no pen handlers.
  void BindCanvasHandlers(CCanvas* canvas, CCanvasViewUpdater* updater) override;
  Point GetWidgetSize() override;
  void SetDrawHandler(ProxyDrawHandler handler, void* context) override;
  void InvalidateAll(int32_t refresh) override;
  ResultCode DrawOwn(const Rect& rect, CImage* target, int32_t flag) override;
  CImage* GetOwnImage() override;

  CImWidget* GetWidget() const { return widget_; }
  // The widget went with the pane's widgets: nothing is given back to it.
  void ForgetWidget() { widget_ = nullptr; }

 private:
  static ResultCode DrawThrough(void* context, CWidget* widget, const Rect& rect, CImage* image, int32_t alpha);

  CImWidget* widget_;
  ProxyDrawHandler handler_ = nullptr;
  void* context_ = nullptr;
};

// The program's tools as preview strokes drive them. One stroke at a time:
// its paint context lives from the pen down to the stroke's end.
class CToolPreviewHost final : public CProxyCanvasHost {
 public:
  int32_t GetToolProperty(CToolBase* tool, uint32_t property, float* value) override;
  void ReportError(ResultCode code, const vCString& detail) override;
  int32_t ToolHasProperty(CToolBase* tool, uint32_t property) override;
  float GetToolSecondParameter(CToolBase* tool) override;
  void SetToolSecondParameter(CToolBase* tool, float value) override;
  float GetToolSize(CToolBase* tool) override;
  // The stroke count and the noise phase: a sample stroke leaves the next
  // real stroke (and a script replaying it) the numbers it would have had.
  void SaveToolState(CToolBase* tool) override;
  void RestoreToolState(CToolBase* tool) override;
  void ResetTool(CToolBase* tool) override;
  ResultCode SendToolMessage(CToolBase* tool, uint32_t message, vCCmdTarget* sender, uint32_t value) override;
  ResultCode ToolPenDown(CToolBase* tool, CCanvas* canvas, Vec2 point, float pressure) override;
  ResultCode ToolPenMove(CToolBase* tool, CCanvas* canvas, Vec2 point, float pressure) override;
  ResultCode ToolStrokeEnd(CToolBase* tool, CCanvas* canvas, Vec2 point, float pressure) override;
  CToolBase* NewCrayon() override;
  void DeleteTool(CToolBase* tool) override;
  // The backbone's primary colour, read and set as it stands: the sample's
  // colour is no change of the user's, so nothing is announced.
  uint32_t GetCurrentColour() override;
  void SetCurrentColour(uint32_t colour) override;

 private:
  ResultCode Pen(int32_t phase, CToolBase* tool, CCanvas* canvas, Vec2 point, float pressure);

  CanvasOpContext* stroke_ = nullptr;  // owned while a stroke runs
  int32_t saved_stroke_count_ = 0;
  uint32_t saved_noise_phase_ = 0;
  ColourRecord saved_colour_;
  bool colour_saved_ = false;
};

// The host the program's tool previews run with; registered with the proxy
// canvases by InstallToolPreviewHost (again and again does no harm).
CToolPreviewHost& ToolPreviewHost();
void InstallToolPreviewHost();
