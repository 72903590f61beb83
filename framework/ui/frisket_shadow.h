#pragma once
// What widget shadows need of the stencil widgets of the canvas aids: the
// stencil's own shadow effect, which holds an image that the shadows of other
// widgets fall into, and the count of stencils alive in the program. The
// canvas aids fill these in; while they do not, no stencil exists and shadows
// draw normally.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/ui/widget_effect.h"

class CImage;

class CWidgetEffectFrisketShadow : public CWidgetEffectBase {
 public:
  static constexpr uint32_t kTypeTag = 0x6C736678;  // 'lsfx'

  uint32_t GetTypeTag() const override { return kTypeTag; }
  // The image shadows are drawn into; null while the stencil has none.
  virtual CImage* GetShadowImage() = 0;
  // Shades the area (the effect's own widget's coordinates) again.
  virtual ResultCode ShadeRect(const Rect& rect) = 0;
};

// The stencils of the whole program; 0 while there are none.
extern int32_t g_frisketCount;
