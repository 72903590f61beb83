#pragma once
// The shadow every stencil widget carries: it draws the stencil's own picture
// together with a soft black drop shadow, so the stencil reads as a sheet
// lying on the canvas. Resting, the shadow is tight and kept run-length coded
// at full size; lifted (while the stencil is dragged) it is wider and farther
// and kept at a quarter of the size, rebuilt on every step of the drag, so it
// is blurred by a cascade of [1 2 1] passes whose cost grows with the
// logarithm of the radius and drawn with bilinear upsampling.
//
// The effect belongs in list 0 of an image widget; once built it takes over
// the widget's own drawing (the widget's draw handler answers 0), since it
// draws the picture over its shadow in one pass.
//
// Widget shadows of the framework find a stencil's effect by its tag: the
// image they cast into (none: the stencil shadow keeps no colour image) and
// the shading of an area again.
//
// Main thread only.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/run_length.h"
#include "framework/ui/widget_effect.h"

class CImage;
class CImage8;

class CWidgetEffectFrisketShadow : public CWidgetEffectBase {
 public:
  static constexpr uint32_t kTypeTag = 0x6C736678;  // 'lsfx'

  // Softness 7.0 and offset (8, 8) in both states, resting, strength 180.
  CWidgetEffectFrisketShadow();
  ~CWidgetEffectFrisketShadow() override;

  uint32_t GetTypeTag() const override { return kTypeTag; }
  // The picture over its shadow inside the rectangle (the widget's
  // coordinates). Nothing for opacity 0, without a built shadow or owner; 5
  // when the picture has no pixels.
  ResultCode Render(const Rect& rect, CImage* target, int32_t opacity) override;
  // Builds the shadow from the stencil's rendered 32-bit picture; 5 when an
  // image or the buffer cannot be made (the previous buffer stays).
  ResultCode UpdateFromContent(CImage* content) override;
  ResultCode UpdateShape() override { return kResultSuccess; }

  virtual CImage* GetShadowImage() { return nullptr; }
  virtual ResultCode ShadeRect(const Rect& /*rect*/) { return kResultSuccess; }

  // Setting the offset of the state in use moves the effect's rectangle by
  // the change and invalidates the widget; the other state's only stores it.
  ResultCode SetRestingOffset(Point offset, int32_t refresh);
  ResultCode SetLiftedOffset(Point offset, int32_t refresh);
  void SetRestingSoftness(float softness) { resting_softness_ = softness; }
  void SetLiftedSoftness(float softness) { lifted_softness_ = softness; }
  // A change tells the widget that an effect changed, which rebuilds it.
  ResultCode SetLifted(int32_t lifted);
  // The strength (0..255) scales the shadow's darkness; the widget's own
  // opacity reaches Render as its opacity.
  void SetStrength(int32_t strength);

  int32_t IsLifted() const { return lifted_; }
  int32_t GetStrength() const { return strength_; }
  float GetRestingSoftness() const { return resting_softness_; }
  float GetLiftedSoftness() const { return lifted_softness_; }
  Point GetRestingOffset() const { return resting_offset_; }
  Point GetLiftedOffset() const { return lifted_offset_; }
  // The margin of the state in use: trunc(2.7 x softness).
  int32_t GetMargin() const;
  const CRLE8* GetBuffer() const { return buffer_; }

 private:
  CRLE8* buffer_ = nullptr;
  float resting_softness_ = 7.0f;
  float lifted_softness_ = 7.0f;
  Point resting_offset_{8, 8};
  Point lifted_offset_{8, 8};
  int32_t lifted_ = 0;
  int32_t strength_ = 180;
  // The margin and state the buffer was built with.
  int32_t built_margin_ = 0;
  int32_t built_lifted_ = 0;
};

// The cascade blur of a plain 8-bit buffer of width x height bytes (rows
// back to back): every row, then every column, a first weighted pass at the
// widest stride the radius asks for, then [1 2 1] passes at half the stride
// each down to 1, the ends repeating. Nothing below radius 1e-6.
void CascadeBlur8(uint8_t* pixels, int32_t width, int32_t height, float radius);

// The stencils of the whole program; 0 while there are none.
extern int32_t g_frisketCount;
