#pragma once
// What a backdrop paints behind its children: a plain colour or a tiled
// image, with an optional colour ramp laid over it linearly at an angle,
// vertically, or radially around a centre; and what a backdrop reads from its
// description besides the common widget chunks.
//
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/ui/widget_data_block.h"

class CGradient;
class CImage;
class vCStream;

class CBackdropBackground {
 public:
  static constexpr uint32_t kDefaultColour = 0xFF303050u;

  CBackdropBackground() = default;
  ~CBackdropBackground();
  CBackdropBackground(const CBackdropBackground&) = delete;
  CBackdropBackground& operator=(const CBackdropBackground&) = delete;

  // Paints the rectangle (backdrop coordinates, clipped to the target) of a
  // backdrop of width x height into the target at the same place. 5 when the
  // target's or the image's pixels cannot be reached.
  ResultCode Draw(const Rect& rect, int32_t width, int32_t height, CImage* target);

  // Takes the image (owned unless pooled), deleting the one before.
  void SetImage(CImage* image);
  // Deletes the image unless pooled and forgets it.
  void ClearImage();
  // Takes the gradient, deleting the one before.
  void SetGradient(CGradient* gradient);

  CImage* GetImage() const { return image_; }
  CGradient* GetGradient() const { return gradient_; }

  uint32_t colour = kDefaultColour;  // ARGB; its alpha counts only on a layered window
  uint32_t gradient_opacity = 200;   // 0..255 used; 0 draws no ramp
  float gradient_angle = 0.0f;       // in turns; exactly 0 is the vertical ramp
  int32_t radial = 0;
  float centre_x = 0.5f;  // fractions of the backdrop's width and height
  float centre_y = 0.5f;
  int32_t layered = 0;

 private:
  CImage* image_ = nullptr;
  CGradient* gradient_ = nullptr;
};

// What a backdrop's description collects until its block is read.
class CBWidgetDataHolder : public CWidgetDataHolder {
 public:
  vCArray<vCString> cursor_names;
  vCArray<Point> cursor_hotspots;  // entry i belongs to name i
  vCString default_cursor;
  vCString image_name;
  int32_t full_size = 0;
  vCString gradient_name;
};

// The backdrop's own chunks. known is cleared for every other tag, which the
// caller hands on to the common widget chunks. A failed payload read is
// reported (23, "Backdrop <tag>.") and its error answered; so is a cursor
// text without its hotspot (with the split's code, its name kept).
ResultCode ParseBackdropChunk(uint32_t tag, vCStream& block, CBWidgetDataHolder& holder,
                              CBackdropBackground& background, int32_t& standard_frame, bool& known);
// The tags after which a backdrop with a ramp repaints its frame.
bool ChangesBackgroundGeometry(uint32_t tag);

// The background image and ramp the description names: the image from the
// stream's own resource source, the ramp from the main resource file. A
// failure is reported (24, "Backdrop image load failed!" or "Backdrop
// gradient load failed!") and answers 23.
ResultCode LoadBackdropBackground(const CBWidgetDataHolder& holder, vCStream* stream, CBackdropBackground& background);
