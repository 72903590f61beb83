#pragma once
// The canvas's tracing image: a picture laid faintly over the view that the
// user paints after, and whose colours tools and presses can pick up. The
// manager keeps the image and its settings, places the image over the canvas
// (stretched, fitted, filling, free or tiled), draws it over the view image
// and answers colour samples.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/pixel.h"

class CCanvas;
class CImage;
class CImNav;
class vCStream;
struct TransformState;

// Messages of the tracing image (set 1 stores, set 0 writes the value back).
enum : uint32_t {
  kMessageTracingLoadStream = 0xFF00002C, // a vCStream holding a picture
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
  kMessageTracingDefinition = 0xFF000038,     // a CTracingImageDef
  kMessageTracingToPaint = 0xFF00003D,
  kMessageTracingPlace = 0xFF001149,
  // The colour picked from the tracing image: three floats red, green, blue.
  kMessageTracingPickedColour = 0xFF001189,
};

// The tracing settings as painting files, toolbox items and scripts keep them.
class CTracingImageDef : public vCBaseObject {
 public:
  enum : int32_t {
    kFitStretch = 0,
    kFitInside = 1,
    kFitFill = 2,
    kFitFree = 3,
    kFitFreeTiled = 4,
  };

  CTracingImageDef() = default;
  CTracingImageDef(const CTracingImageDef&) = default;
  CTracingImageDef& operator=(const CTracingImageDef&) = default;
  virtual ~CTracingImageDef() = default;

  // Eight tagged chunks, tags 0 to 7 in order; 6 without a stream, else the
  // first failing write's code.
  ResultCode Write(vCStream* stream) const;
  // Reads chunks to the stream's end; unknown tags are skipped. A stream that
  // ends inside a chunk header answers 2 with what was read kept.
  ResultCode Read(vCStream* stream);
  void Assign(const CTracingImageDef& other) { *this = other; }

  int32_t shown = 0;
  int32_t autoTrace = 1;
  int32_t fitMode = kFitInside;
  float strength = 0.4f;
  // Kept and given back; nothing draws or samples by it.
  float reserved = 0.0f;
  // Canvas pixels per image pixel in the free modes.
  float scale = 0.5f;
  // The image centre's displacement from the canvas centre, in canvas pixels.
  Point offset;
  vCString path;
};

// Where a canvas point falls in the image: factors (image pixels per canvas
// pixel) and origins, both 16.16 fixed point.
struct TracingPlacement {
  int64_t fx = 0;
  int64_t fy = 0;
  int64_t ox = 0;
  int64_t oy = 0;
  int32_t tiled = 0;
};

// The placement of a w x h image over a W x H canvas by the definition's
// mode; every factor 0 when a side is not positive.
TracingPlacement ComputeTracingPlacement(const CTracingImageDef& def, int32_t canvasWidth, int32_t canvasHeight,
                                         int32_t imageWidth, int32_t imageHeight);
// The image's sample turned into the faint colour drawn over the view:
// white for (almost) transparent samples, at most about 47 % of the contrast.
CPixel TracingColour(CPixel sample);
// The view pixel moved towards the tracing colour by the weight (0 to 255);
// the view pixel's alpha is kept.
CPixel MixTracingColour(CPixel view, CPixel tracing, int32_t weight);
// round(strength x 220), clamped to 0 .. 255.
int32_t TracingMixWeight(float strength);

class CTracingManager : public vCCmdTarget {
 public:
  CTracingManager() = default;
  ~CTracingManager() override;
  CTracingManager(const CTracingManager&) = delete;
  CTracingManager& operator=(const CTracingManager&) = delete;

  // The tracing messages; see the enum above.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // The image's colour under a view point (the coordinates ViewToCanvas
  // takes) as ARGB; 0 without an image, with auto trace off unless forced, and
  // where the point's four neighbours are not all inside the image.
  CPixel SampleColour(Point viewPoint, int32_t force);
  // The same at a canvas point.
  CPixel SampleCanvasColour(Vec2 canvasPoint, int32_t force);
  // Sets the current colour from the image under the point (0xFF001189);
  // nothing where the sample is transparent.
  ResultCode PostSampledColour(Point viewPoint);
  ResultCode PostSampledCanvasColour(Vec2 canvasPoint);
  // Draw the tracing image over a rectangle of the view image (relative to
  // the canvas's view rectangle), for unrotated and rotated views; 5 when a
  // navigator cannot be had.
  ResultCode DrawIntoView(const Rect& rect, CImage* view);
  ResultCode DrawIntoRotatedView(const Rect& rect, CImage* view);

  // Reads a picture from the stream and hands it to the front canvas's
  // tracing manager through the backbone; 6 without a stream, 5 without
  // memory, 16 for a stream that holds no readable picture.
  ResultCode LoadImageFromStream(vCStream* stream);
  // Takes the image (none: drops the old one) and redraws.
  ResultCode SetImage(CImage* image);
  // Takes an image that stays its pool's: it is never deleted here.
  ResultCode SetPooledImage(CImage* image);
  // Drops the image and the path, as before a painting is read; the view
  // recomputes its display without a repaint.
  void Clear();
  // Opens the transform pane over the image in the free modes.
  ResultCode PlaceWithTransformPane();
  // The transform overlay's callback while the image is placed.
  static ResultCode OnTransform(void* client, int32_t words, TransformState* state, int32_t phase);
  // Loads the image the definition names and takes its settings; 9 when the
  // file is missing, 14 when it cannot be opened, 6 when it is no picture.
  // The settings stay as they were on every failure.
  ResultCode LoadDefinition(const CTracingImageDef& def);

  CImage* GetImage() const { return image; }

  CCanvas* canvas = nullptr;
  CTracingImageDef definition;
  CImage* image = nullptr;
  // 1 when the image belongs to a resource pool and is only borrowed.
  int32_t pooled = 0;
  // Reset to 1 whenever the canvas is set up for a new painting.
  int32_t fresh = 0;

 private:
  void ReleaseImage();
  void Redraw();
  TracingPlacement Placement() const;
  // The checks and navigators both drawing forms share; walk visits the
  // area's pixels with the mixing step.
  template <typename Walk>
  ResultCode DrawOver(const Rect& rect, CImage* view, Walk walk);
};

// Hands a new image through the backbone (0xFF00002D from the sender) to the
// tracing manager it goes to, which owns it from then on. When none took it
// (no front canvas, no backbone, or a refusal) the image is freed here, once,
// unless the keeper given holds it. The hand-over's result.
ResultCode HandOverTracingImage(vCCmdTarget* sender, CImage* image, const CTracingManager* keeper);
