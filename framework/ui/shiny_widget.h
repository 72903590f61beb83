#pragma once
// CShinyWidget: a flat shape turned into a glossy, lit face. The alpha of the
// source image is a height field; blurred, it gives every pixel of the shape a
// surface normal, which is shaded by the background light, an optional
// reflected environment picture and a list of lights. The result is drawn
// turned by the angle and scaled into the widget image, which the image widget
// then composites like any picture.
//
// Made by code only (no resource entry): the owner gives it a source with
// SetSourceImage, sets the public settings and adds it to a parent. Settings
// other than the source take effect once shine_dirty is set (or the widget
// receives kMessageShineChanged). Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/imaging/light_source.h"
#include "framework/ui/image_widget.h"

class CImage;
class CImNav;

class CShinyWidget : public CImWidget {
 public:
  // Marks the shading stale; the next drawing redoes it.
  static constexpr uint32_t kMessageShineChanged = 0xF1000100u;

  CShinyWidget() = default;
  ~CShinyWidget() override;

  uint32_t GetTypeTag() const override;
  int32_t HandleAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) override;
  // Renders first when the heights or the shading are stale.
  ResultCode Draw(const Rect& rect, CImage* image, int32_t alpha) override;
  // Rebuilds the height map when stale, then shades and resamples into the
  // widget image. Nothing (0) unless the widget image, the height map and the
  // source all have pixels.
  ResultCode PaintImage() override;

  // Heights from the source's alpha (alpha x 257, so both low bytes agree and
  // their byte-wise blur stays one height), blurred by scale x blur factor.
  // 5 when the blur or its navigator fails.
  virtual ResultCode BuildHeightMap();

  // 6 for null. The widget takes the image (a compressed one is expanded),
  // deleting the previous source unless pooled, and sizes its height map to it.
  ResultCode SetSourceImage(CImage* image, int32_t refresh);

  // Public settings, set directly by the owner.
  CImage* source_image = nullptr;
  // One value 0..65535 per pixel; always owned.
  CImage* height_map = nullptr;
  CImage* environment_image = nullptr;
  int32_t environment_strength = 200;
  int32_t height_dirty = 1;
  int32_t shine_dirty = 1;
  float angle = 0.0f;  // radians
  float blur_factor = 7.0f;
  float scale = 1.0f;
  float curvature = 0.0f;
  float environment_divisor = 8.0f;
  float slope_factor = 1.0f;
  int32_t dome_normals = 0;
  // Empty: the program-wide default lights.
  vCArray<CLight> lights;
  vCArray<CLight> working_lights;

 private:
  ResultCode Shade();
};

// Normals in units where 16383 stands for 1.0.
struct ShinyNormal {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
};

// From the slopes a and b scaled by the slope factor f.
ShinyNormal ShinyNormalFromGradient(int32_t a, int32_t b, float f);
// The height h (0..65535) sets the normal's height component.
ShinyNormal ShinyNormalFromHeight(int32_t a, int32_t b, int32_t h, float f);

// The program-wide lights of every shiny widget without its own, two from the
// program's start: the default light, and a bluish one from (100, -100, 10)
// coloured 0x80D0D0FF.
extern vCArray<CLight> LightList;

// What the shading of one pixel needs besides its normals.
struct ShinyShadeInputs {
  const vCArray<CLight>* lights = nullptr;
  // The environment (null: no reflection), its strength and the 16.16 sine
  // and cosine of the turn.
  const CImNav* environment = nullptr;
  int32_t environment_strength = 0;
  int32_t s16 = 0;
  int32_t c16 = 65536;
};

// One shaded pixel with the source pixel's alpha.
uint32_t ShinyShadePixel(uint32_t source, const ShinyNormal& lighting, const ShinyNormal& reflection,
                         const ShinyShadeInputs& inputs);
