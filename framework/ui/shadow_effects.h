#pragma once
// The effects that draw a colour through the widget's blurred shape: the drop
// shadow behind the widget, the glow that adds light instead, and the cut-out
// that shades the inside of the widget's own shape.
//
// The shape is the alpha of the widget's drawn content, or its plain rectangle
// when there is none. It is blurred once per change of the widget or of an
// effect parameter and kept run-length coded; a shadow of a plain rectangle
// keeps only two one-dimensional profiles.
#include <cstdint>
#include <vector>

#include "framework/core/array.h"
#include "framework/imaging/run_length.h"
#include "framework/ui/widget_effect.h"

class CImage8;

class CWidgetEffectShadow : public CWidgetEffectBase {
 public:
  static constexpr uint32_t kTypeTag = 0x73686678;  // 'shfx'

  CWidgetEffectShadow();
  ~CWidgetEffectShadow() override;

  uint32_t GetTypeTag() const override;
  ResultCode Render(const Rect& rect, CImage* target, int32_t opacity) override;
  ResultCode UpdateFromContent(CImage* content) override;
  ResultCode UpdateShape() override;
  ResultCode ShadeStencils(CWidget* widget, const Rect& rect) override;

  // Draws the shadow into the target inside the rectangle; a clip image
  // (the target's size, its own pixel coordinates) scales each pixel further.
  virtual ResultCode DrawShadow(const Rect& rect, CImage* target, int32_t opacity, CImage8* clip);
  // Stencil entries are ids of widgets under the owner whose stencil shadow
  // effects receive this shadow.
  virtual ResultCode AddStencil(int32_t entry, int32_t refresh);
  virtual ResultCode RemoveStencil(int32_t entry, int32_t refresh);
  virtual int32_t GetStencilCount() const;
  // The index is clamped into the list; 0 when it is empty.
  virtual int32_t GetStencil(int32_t index) const;
  // The window image for which the stencil drawing happens.
  virtual void SetStencilTarget(const CImage* target);
  virtual ResultCode BuildProfiles(int32_t width, int32_t height);

  // Only red, green and blue are taken; the stored alpha stays.
  void SetColour(uint32_t colour, int32_t refresh);
  ResultCode SetRadius(float radius, int32_t refresh);
  ResultCode SetOffset(int32_t x, int32_t y, int32_t refresh);
  ResultCode SetClip(int32_t clip, int32_t refresh);
  ResultCode SetKnockOut(int32_t knock_out, int32_t refresh);
  void SetCastOnStencils(int32_t cast) { cast_on_stencils_ = cast; }

  uint32_t GetColour() const { return colour_; }
  float GetRadius() const { return radius_; }
  int32_t GetOffsetX() const { return offset_x_; }
  int32_t GetOffsetY() const { return offset_y_; }
  int32_t GetClip() const { return clip_; }
  int32_t GetKnockOut() const { return knock_out_; }
  const CRLE8* GetMask() const { return mask_; }
  const std::vector<float>& GetProfileX() const { return profile_x_; }
  const std::vector<float>& GetProfileY() const { return profile_y_; }
  // The margin the blur needs around the shape.
  int32_t GetMargin() const { return static_cast<int32_t>(radius_ * 2.2f); }

 protected:
  // The blurred value (0..255) at a position of the widget's coordinates.
  int32_t MaskValueAt(int32_t x, int32_t y);
  // Calls pixel(x, y, target pixel, shape value 0..1 scaled to a float, or
  // the mask byte) for every pixel of the rectangle the shape covers.
  template <typename PixelFunction>
  void WalkShape(const Rect& rect, CImage* target, int32_t outside_widget_only, PixelFunction&& pixel);
  // Bounds of the unmoved shape, then moved and clipped.
  void PlaceBounds(const Rect& grown);
  ResultCode KeepSourceMask(CImage* shape);

  CRLE8* mask_ = nullptr;
  uint32_t colour_ = 0xFF000000;
  float radius_ = 7.0f;
  int32_t offset_x_ = 8;
  int32_t offset_y_ = 8;
  int32_t clip_ = 0;
  int32_t knock_out_ = 0;
  std::vector<float> profile_x_;
  std::vector<float> profile_y_;
  int32_t cast_on_stencils_ = 0;
  const CImage* stencil_target_ = nullptr;
  CRLE8* source_mask_ = nullptr;
  vCArray<int32_t> stencils_;
  // Where the shape's top-left pixel lies (widget coordinates) after the move.
  Point shape_origin_;
};

class CWidgetEffectGlow : public CWidgetEffectShadow {
 public:
  static constexpr uint32_t kTypeTag = 0x676C6678;  // 'glfx'

  CWidgetEffectGlow();
  uint32_t GetTypeTag() const override;
  ResultCode Render(const Rect& rect, CImage* target, int32_t opacity) override;
};

// Adds light of the colour at the strength (0..512) to the pixel.
void GlowPixel(CPixel* pixel, uint32_t colour, uint32_t strength);

class CWidgetEffectCutout : public CWidgetEffectBase {
 public:
  static constexpr uint32_t kTypeTag = 0x63746678;  // 'ctfx'

  CWidgetEffectCutout();
  ~CWidgetEffectCutout() override;

  uint32_t GetTypeTag() const override;
  ResultCode Render(const Rect& rect, CImage* target, int32_t opacity) override;
  ResultCode UpdateFromContent(CImage* content) override;
  ResultCode UpdateShape() override;

  void SetColour(uint32_t colour, int32_t refresh);
  ResultCode SetRadius(float radius, int32_t refresh);
  // Rebuilds the mask at once, then invalidates.
  ResultCode SetOffset(int32_t x, int32_t y, int32_t refresh);

  uint32_t GetColour() const { return colour_; }
  float GetRadius() const { return radius_; }
  int32_t GetOffsetX() const { return offset_x_; }
  int32_t GetOffsetY() const { return offset_y_; }
  const CRLE8* GetMask() const { return mask_; }

 private:
  ResultCode Rebuild();
  // The shape's run-length form replaces the held one, then the mask is rebuilt.
  ResultCode AdoptShape(CImNav8& shape);

  CRLE8* mask_ = nullptr;
  CRLE8* source_ = nullptr;
  uint32_t colour_ = 0xFF000000;
  float radius_ = 1.0f;
  int32_t offset_x_ = 1;
  int32_t offset_y_ = 1;
};
