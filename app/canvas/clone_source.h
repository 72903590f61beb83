#pragma once
// What the clone brush offers the canvas model: the source it paints from
// (an image, or a canvas whose current layer or whole composite is read), its
// two source switches and the offset between the clone points. The stroke-end
// commit of the clone brush's transit coverage reads its source through this.
#include <cstdint>

#include "framework/core/geometry.h"

class CCanvas;
class CImage;

// The clone brush's tool id.
inline constexpr int32_t kToolIdCloneBrush = 4923;

class CCloneBrushSource {
 public:
  virtual int32_t GetToolId() = 0;
  // The image cloned from, or null when the source is a canvas.
  virtual CImage* GetSourceImage() = 0;
  // The canvas cloned from, or null.
  virtual CCanvas* GetSourceCanvas() = 0;
  // The canvas the brush paints on.
  virtual CCanvas* GetOwnCanvas() = 0;
  // 1: the source canvas's current layer only; 0: the composite of its layers.
  virtual int32_t SamplesCurrentLayerOnly() = 0;
  // 1: the composite of the brush's own canvas keeps the current layer.
  virtual int32_t IncludesCurrentLayer() = 0;
  // Target cell (x, y) takes the source cell (x - offset.x, y - offset.y).
  virtual Point GetCloneOffset() = 0;

 protected:
  ~CCloneBrushSource() = default;
};
