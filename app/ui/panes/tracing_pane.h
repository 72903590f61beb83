#pragma once
// CTN3TracingPane (pane 118601): the front canvas's tracing image at a
// glance. Its preview shows the image fitted into the preview area (a click
// there loads another image), a button shows or hides the image, a button
// opens the transform of an image laid freely, and a slider sets how
// strongly the image shows. The image and its settings are the canvas's
// tracing manager's: the pane asks for them, runs the tracing commands and
// follows the manager's notices. It opens at the pointer.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"

class CImage;

namespace tracing_pane {
inline constexpr int32_t kPaneId = 118601;
inline constexpr int32_t kPreviewArea = 118604;
inline constexpr int32_t kPlaceholder = 118605;
inline constexpr int32_t kPreview = 118606;
inline constexpr int32_t kShownButton = 118611;
inline constexpr int32_t kTransformButton = 118612;
inline constexpr int32_t kOpacitySlider = 118615;
inline constexpr int32_t kOptionsMenu = 100008;
}  // namespace tracing_pane

struct TracePreviewSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The size an image of the size takes in an area of the size: its own when
// it fits, else scaled down by the side that needs it most (the other side
// by the same factor, rounded down), never below one pixel a side.
TracePreviewSize FitTracePreview(int32_t area_width, int32_t area_height, int32_t image_width,
                                 int32_t image_height);

class CTN3TracingPane : public CTN5Pane {
 public:
  CTN3TracingPane();

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnShadeChanged(int32_t shade) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode GetPlacement(CTN5PanePositioner* positioner) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;

  // The image given, else the manager's; without one the placeholder shows.
  void UpdateTracePreview(CImage* image, int32_t refresh);
  // -1 asks the image's opacity; the slider works only while there is an image.
  void UpdateTraceOpacity(float opacity, int32_t refresh);
  void UpdateTraceShownMark(int32_t refresh);
  // -1 asks the tracing mode; the transform applies to the free modes only.
  void UpdateTraceTransformButton(int32_t mode, int32_t refresh);
};
