#pragma once
// CCoWidget: the widget that draws something itself, a rectangle of one colour,
// optionally through a blend mode; panels, backgrounds and separators are
// composite widgets, and so are the bases of the image, mask, text and frame
// widgets.
#include <cstdint>

#include "framework/ui/widget.h"

class CCoWidget : public CWidget {
 public:
  // Opaque white, normal drawing.
  CCoWidget() = default;
  ~CCoWidget() override;

  uint32_t GetTypeTag() const override;
  // The colour and effect chunks, then those of every widget.
  ResultCode LoadDataBlock(vCStream& stream) override;
  // Fills the rectangle with the colour at the alpha (scaled by the colour's
  // own alpha); an opaque widget fills at full alpha.
  ResultCode Draw(const Rect& rect, CImage* image, int32_t alpha) override;
  // Hit when the opacity reaches the hit opacity, wherever the point lies.
  int32_t HitTest(Point point) override;
  // 255 where an opaque widget lies, else the colour's alpha.
  ResultCode RenderAlphaMask(CImageBase* mask) override;

  virtual void SetColour(uint32_t colour, int32_t refresh);
  virtual void GetColour(uint32_t* colour) const;
  virtual int32_t GetBlendMode() const;
  // 0 is normal drawing; other values are the framework's blend modes.
  virtual void SetBlendMode(int32_t mode, int32_t refresh);

  // Moves this widget to the front of its parent's list.
  ResultCode MakeFirstChild(int32_t refresh) { return CWidget::MakeFirstChild(refresh); }

 protected:
  uint32_t colour_ = 0xFFFFFFFFu;
  int32_t blend_mode_ = 0;
};
