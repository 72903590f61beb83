#include "app/ui/fit_widget_text.h"

#include "framework/core/wide_string.h"
#include "framework/text_widgets/caption_widget.h"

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
  widget->SetPointSize(size, 0, 0);
  while (widget->GetTextRenderer().MeasureWidth(text) > width) {
    if (size < minimum) break;
    size -= 1.0f;
    widget->SetPointSize(size, 0, 0);
  }
  widget->SetPointSize(size, 1, redraw);
}
