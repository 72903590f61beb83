#pragma once
// The canvas's tracing image: a picture laid over the view that the user
// paints after, and whose colours a press can pick up. The tracing tools and
// panes fill in the image; until they do the canvas has none, and the manager
// answers as one without an image.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CCanvas;
class CImage;
class CImNav;

struct CTracingImageDef {
  int32_t placement = 0;
  int32_t shown = 0;
  // Reset to 1 whenever the canvas is set up for a new painting.
  int32_t fresh = 0;
  CImage* image = nullptr;
  // 1 when the image belongs to someone else and is only borrowed.
  int32_t borrowed = 0;
};

class CTracingManager : public vCCmdTarget {
 public:
  CTracingManager() = default;
  ~CTracingManager() override;
  CTracingManager(const CTracingManager&) = delete;
  CTracingManager& operator=(const CTracingManager&) = delete;

  // Deletes the image unless it is borrowed; none after.
  void ReleaseImage();
  // Posts the tracing image's colour under a canvas point (0xFF001189); 0
  // without an image.
  ResultCode PostSampledColour(Vec2 point);
  // Draw the tracing image over a part of the view image (rectangle relative
  // to the canvas's view rectangle), unrotated and rotated views.
  ResultCode DrawUnrotated(const Rect& rect, CImNav* view);
  ResultCode DrawRotated(const Rect& rect, CImNav* view);

  CCanvas* canvas = nullptr;
  CTracingImageDef definition;
};
