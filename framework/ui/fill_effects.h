#pragma once
// The effects that lay colour over the widget's shape: a gradient ramp, a
// colour or tiled texture, and a one-pixel bevel border along the edges. The
// gradient and the texture combine with the pixels under them through a
// framework blend mode.
#include <cstdint>

#include "framework/imaging/gradient.h"
#include "framework/ui/widget_effect.h"

class CImage8;

class CWidgetEffectGradient : public CWidgetEffectBase {
 public:
  static constexpr uint32_t kTypeTag = 0x67726678;  // 'grfx'
  enum : int32_t { kLinear = 0, kRadial = 1, kAngular = 2 };

  CWidgetEffectGradient();
  ~CWidgetEffectGradient() override;

  uint32_t GetTypeTag() const override;
  ResultCode Render(const Rect& rect, CImage* target, int32_t opacity) override;
  // Pre-renders the ramp over the content's shape.
  ResultCode UpdateFromContent(CImage* content) override;
  // Drops the pre-rendered ramp; drawing computes it.
  ResultCode UpdateShape() override;

  ResultCode SetAngle(float angle, int32_t refresh);
  ResultCode SetBlend(int32_t blend, int32_t refresh);
  ResultCode SetType(int32_t type, int32_t refresh);
  ResultCode SetCentreX(float x, int32_t refresh);
  ResultCode SetCentreY(float y, int32_t refresh);

  // Points are added to the ramp directly.
  CGradient& GetGradient() { return gradient_; }
  float GetAngle() const { return angle_; }
  int32_t GetBlend() const { return blend_; }
  int32_t GetType() const { return type_; }
  float GetCentreX() const { return centre_x_; }
  float GetCentreY() const { return centre_y_; }
  const CImage* GetCache() const { return cache_; }

  // The ramp index (0..4095) at a position of the bounds of that size.
  int32_t RampIndex(int32_t x, int32_t y, int32_t width, int32_t height) const;

 private:
  ResultCode Changed(int32_t refresh);

  CImage* cache_ = nullptr;
  CGradient gradient_;
  float angle_ = 0.0f;
  int32_t type_ = kLinear;
  float centre_x_ = 0.5f;
  float centre_y_ = 0.5f;
  int32_t blend_ = 0;
};

class CWidgetEffectTexture : public CWidgetEffectBase {
 public:
  static constexpr uint32_t kTypeTag = 0x74787472;  // 'txtr'

  CWidgetEffectTexture();
  ~CWidgetEffectTexture() override;

  uint32_t GetTypeTag() const override;
  ResultCode Render(const Rect& rect, CImage* target, int32_t opacity) override;
  ResultCode UpdateFromContent(CImage* content) override;
  ResultCode UpdateShape() override;

  ResultCode SetColour(uint32_t colour, int32_t refresh);
  // Takes the image; the one before is deleted unless a pool holds it.
  ResultCode SetTexture(CImage* texture, int32_t refresh);
  ResultCode SetBlend(int32_t blend, int32_t refresh);

  uint32_t GetColour() const { return colour_; }
  const CImage* GetTexture() const { return texture_; }
  const CImage8* GetMask() const { return mask_; }

 private:
  void DropTexture();

  CImage8* mask_ = nullptr;
  CImage* texture_ = nullptr;
  uint32_t colour_ = 0xFFFFFF00;
  int32_t blend_ = 5;
};

class CWidgetEffectBorder : public CWidgetEffectBase {
 public:
  static constexpr uint32_t kTypeTag = 0x62646678;  // 'bdfx'
  enum : int32_t { kEdgeTop = 1, kEdgeBottom = 2, kEdgeLeft = 4, kEdgeRight = 8 };

  uint32_t GetTypeTag() const override;
  ResultCode Render(const Rect& rect, CImage* target, int32_t opacity) override;
  ResultCode UpdateFromContent(CImage* content) override;
  ResultCode UpdateShape() override;

  virtual ResultCode SetWidth(float width, int32_t refresh);
  virtual float GetWidth() const;
  virtual ResultCode SetEdgePatterns(int32_t edges, uint32_t pattern, int32_t refresh);
  virtual ResultCode SetEdgeColours(int32_t edges, uint32_t colour, int32_t refresh);
  virtual ResultCode SetHighlightColour(uint32_t colour, int32_t refresh);
  virtual ResultCode SetShadowColour(uint32_t colour, int32_t refresh);

  // Edge 0 top, 1 left, 2 bottom, 3 right.
  uint32_t GetEdgeColour(int32_t edge) const { return colours_[edge & 3]; }
  uint32_t GetEdgePattern(int32_t edge) const { return patterns_[edge & 3]; }

 private:
  // Top, left, bottom, right: light above and left, dark below and right.
  uint32_t colours_[4] = {0xA0FFFFFF, 0xA0FFFFFF, 0x80000000, 0x80000000};
  float width_ = 1.0f;
  uint32_t patterns_[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
};
