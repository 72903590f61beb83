#pragma once
// The canvas's tracing image: a picture laid over the view that the user
// paints after, and whose colours a press can pick up. The manager keeps the
// image and its settings, which the painting file and the tracing messages
// set and ask; drawing the image over the view and sampling it come with the
// tracing tools and panes, until when nothing is drawn or sampled.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CImage;
class CImNav;

// Messages of the tracing image (set 1 stores, set 0 writes the value back).
enum : uint32_t {
  kMessageTracingSetImage = 0xFF00002D,   // a CImage the manager takes
  kMessageTracingShow = 0xFF00002E,       // by value: 0 hide, 1 show, 2 toggle
  kMessageTracingAuto = 0xFF00002F,       // an int32
  kMessageTracingImageQuery = 0xFF000030, // 0: into a CImage*
  kMessageTracingNoImage = 0xFF000031,
  kMessageTracingFit = 0xFF000032,        // an int32
  kMessageTracingStrengthValue = 0xFF000033,  // a float
  kMessageTracingScaleValue = 0xFF000034,     // a float
  kMessageTracingReservedValue = 0xFF000035,  // a float
  kMessageTracingOffsetValue = 0xFF000036,    // two int32
  kMessageTracingPathText = 0xFF000037,       // a vCString
};

struct CTracingImageDef {
  int32_t placement = 0;
  int32_t shown = 0;
  int32_t autoTrace = 1;
  // 0 stretch, 1 fit inside, 2 fill, 3 free, 4 free and tiled.
  int32_t fitMode = 1;
  float strength = 0.4f;
  float reserved = 0.0f;
  float scale = 0.5f;
  Point offset;
  // The file the image came from.
  vCString path;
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

  // The settings messages; see the enum above. 0 for everything else.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // Deletes the image unless it is borrowed; none after.
  void ReleaseImage();
  // Takes the image (none: just drops the old one) and redraws.
  void SetImage(CImage* image);
  // Drops the image and the path, as before a painting is read.
  void Clear();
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
