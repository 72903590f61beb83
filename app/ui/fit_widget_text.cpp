/*
 * Shrinks a caption's font in whole steps of 1.0, measuring on the widget's own renderer, then
 * commits the last size through SetPointSize.
 */
#include "app/ui/fit_widget_text.h"

#include "framework/core/wide_string.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_renderer.h"

void FitWidgetText(CTxWidget* widget, int32_t redraw, float size, float minimum) {
  if (widget == nullptr) return;
  const int32_t width = widget->GetWidth();
  if (width <= 0) return;
  if (size < 0.0f) {
    size = widget->GetPointSize();
    if (size <= 0.0f) size = static_cast<float>(widget->GetPixelSize());
  }
  vCString text;
  widget->GetText(text);
  // The sizes tried are only measured: the text is drawn once, at the size
  // that fits.
  CTextRenderer& renderer = widget->GetTextRenderer();
  renderer.pixel_size = 0;
  renderer.point_size = size;
  while (renderer.MeasureWidth(text) > width) {
    // With size 10 and minimum 8, text that never fits is measured at 10, 9, 8 and 7, and 7 is
    // set.
    if (size < minimum) break;
    size -= 1.0f;
    renderer.point_size = size;
  }
  widget->SetPointSize(size, 1, redraw);
}
