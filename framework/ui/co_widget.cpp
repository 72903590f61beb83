/*
 * Draws a rectangle in one colour and answers hit tests and alpha masks for it. Draw works out one
 * fill pixel for the whole rectangle, then blends, overwrites or composites it; the setters mark
 * the frame dirty only when the value changes.
 */
#include "framework/ui/co_widget.h"

#include "framework/imaging/blend_modes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/widget_effect.h"

CCoWidget::~CCoWidget() = default;

uint32_t CCoWidget::GetTypeTag() const { return WidgetTypeTag::kCoWidget; }

ResultCode CCoWidget::Draw(const Rect& rect, CImage* image, int32_t alpha) {
  if (alpha == 0) return kResultSuccess;
  CImNav nav(image, &rect);
  if (!nav.IsValid()) return kResultOutOfMemory;
  // The 32-bit product's top byte is the colour's alpha scaled by the drawing alpha.
  const uint32_t scaled = ((colour_ >> 8) * (static_cast<uint32_t>(alpha) + 1)) >> 24;
  const CPixel fill = (colour_ & 0xFFFFFFu) | ((opaque_ ? 0xFFu : scaled) << 24);
  const int32_t width = nav.GetWidth();
  const int32_t height = nav.GetHeight();
  if (blend_mode_ != 0) {
    const PixelBlendFunction blend = GetPixelBlendFunction(blend_mode_);
    if (blend == nullptr) return kResultBadParameter;
    for (int32_t y = 0; y < height; ++y) {
      CPixel* row = nav.GetRow(y);
      for (int32_t x = 0; x < width; ++x) blend(row + x, fill, row[x]);
    }
    return kResultSuccess;
  }
  // At full alpha nothing below shows through, so the pixels are overwritten.
  if ((fill >> 24) == 0xFF) {
    nav.Fill(fill);
    return kResultSuccess;
  }
  for (int32_t y = 0; y < height; ++y) CompositeSpan(nav.GetRow(y), fill, width);
  return kResultSuccess;
}

int32_t CCoWidget::HitTest(Point) { return opacity_ >= hit_opacity_ ? 1 : 0; }

ResultCode CCoWidget::RenderAlphaMask(CImageBase* mask) {
  if (mask == nullptr || !mask->HasPixels() || mask->IsCompressed()) return kResultSuccess;
  const Rect area = ClipRectToRect(mask->GetBounds(), {0, 0, GetWidth(), GetHeight()});
  if (area.IsEmpty()) return kResultSuccess;
  CImNav8 nav(mask, &area);
  if (!nav.IsValid()) return kResultOutOfMemory;
  nav.Fill(opaque_ ? 0xFF : static_cast<uint8_t>(colour_ >> 24));
  return kResultSuccess;
}

void CCoWidget::SetColour(uint32_t colour, int32_t refresh) {
  if (colour != colour_) {
    colour_ = colour;
    InvalidateFrame(0);
  }
  // Asked for separately: an unchanged colour still refreshes.
  if (refresh) Refresh();
}

void CCoWidget::GetColour(uint32_t* colour) const { *colour = colour_; }
int32_t CCoWidget::GetBlendMode() const { return blend_mode_; }

void CCoWidget::SetBlendMode(int32_t mode, int32_t refresh) {
  if (mode != blend_mode_) {
    blend_mode_ = mode;
    InvalidateFrame(0);
  }
  if (refresh) Refresh();
}
