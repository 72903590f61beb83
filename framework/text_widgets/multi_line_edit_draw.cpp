// The editor's drawing: one wrapped line per row rendered into the content
// image, and Draw with the row colours, the selection with its recoloured
// text, and the inverted caret.
#include <algorithm>

#include "framework/imaging/composite_pixels.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/multi_line_edit.h"
#include "framework/ui/widget_effect.h"

namespace {

uint32_t ScaleAlpha(uint32_t colour, int32_t alpha) {
  const uint32_t a = ((colour >> 24) * (static_cast<uint32_t>(alpha) + 1)) >> 8;
  return (colour & 0xFFFFFFu) | (a << 24);
}

// The pixel over the background: onto an opaque one by the opaque rule, onto
// a translucent one both through the widget pixel function.
inline void PutOver(CPixel* out, uint32_t background, CPixel pixel) {
  if ((background >> 24) == 0xFF) {
    CPixel p = background;
    if ((pixel >> 24) != 0) BlendPixelOpaque(&p, pixel);
    *out = p;
  } else {
    if ((background >> 24) != 0) CompositePixel(out, background);
    if ((pixel >> 24) != 0) CompositePixel(out, pixel);
  }
}

}  // namespace

ResultCode CMLTxEdWidget::RenderCell(int32_t line, int32_t column, const Rect& clip) {
  if (line < 0 || line >= rows_.count || column < 0 || column >= column_text_images_.count) return kResultSuccess;
  CImage* text_image = column_text_images_.data[column];
  CImage* cell_image = column_cell_images_.data[column];
  const int32_t x = ColumnToX(column);
  const int32_t y = RowToY(line);
  const Rect cell = ClipRectToRect({x, y, x + cell_image->GetWidth(), y + row_height_}, clip);
  if (cell.IsEmpty()) return kResultSuccess;
  CTextRenderer& style = text_style_;
  const int32_t alignment = style.alignment;
  if (alignment == CTextRenderer::kAlignJustify && IsJustifiedPlainLine(line)) style.alignment = CTextRenderer::kAlignLeft;
  const uint32_t colour = style.colour;
  style.light_colour = (((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF)) / 3 > 126 ? 1 : 0;
  const int32_t start = LineStart(line);
  const int32_t end = line + 1 < rows_.count ? LineStart(line + 1) : text_.GetLength();
  const ResultCode result = style.RenderText(text_.Mid(start, end - start), text_image, 0);
  const int32_t used = style.alignment;
  style.alignment = alignment;
  if (text_shadow_) {
    const ResultCode code = RenderCellWithShadow(column, cell, x, y);
    return result != kResultSuccess ? result : code;
  }
  CopyTextImage(column, cell, x + AlignmentOffset(used), y);
  return result;
}

ResultCode CMLTxEdWidget::Draw(const Rect& rect, CImage* image, int32_t alpha) {
  if (alpha == 0) return kResultSuccess;
  uint32_t odd = ScaleAlpha(colour_, alpha);
  uint32_t even = ScaleAlpha(even_row_colour_, alpha);
  uint32_t selection = ScaleAlpha(selected_row_colour_, alpha);
  const uint32_t selected_text = ScaleAlpha(selected_text_style_.colour, alpha);
  if (IsOpaque()) {
    odd |= 0xFF000000u;
    even |= 0xFF000000u;
    selection |= 0xFF000000u;
  }
  CImNav target(image, &rect);
  if (!target.IsValid()) return kResultOutOfMemory;
  const Point origin = image->GetOrigin();
  const Rect& got = target.GetRect();
  const int32_t left = got.left - origin.x;
  const int32_t top = got.top - origin.y;
  CImNav content(&content_image_);
  const int32_t content_width = content.IsValid() ? content.GetWidth() : 0;
  const int32_t content_height = content.IsValid() ? content.GetHeight() : 0;
  const uint32_t k = static_cast<uint32_t>(alpha) + 1;
  const bool selecting = HasSelection() && IsActive();
  const int32_t lo = std::min(caret_line_, anchor_line_);
  const int32_t hi = std::max(caret_line_, anchor_line_);
  const auto end_x = [&](const vCArray<int32_t>& positions, int32_t column, int32_t line) {
    const int32_t at = column >= 0 && column < positions.count ? positions.data[column] : 0;
    return LineOffset(line) + cell_padding_ + at;
  };
  const int32_t caret_x = end_x(caret_positions_, caret_column_, caret_line_);
  const int32_t anchor_x = end_x(anchor_positions_, anchor_column_, anchor_line_);
  for (int32_t t = 0; t < target.GetHeight(); ++t) {
    const int32_t y = top + t;
    const int32_t line = YToRow(y);
    const uint32_t w = (line & 1) == 0 ? even : odd;
    // The selected span of this pixel row, in widget x.
    int32_t from = 0, to = 0;
    if (selecting) {
      if (line > lo && line < hi) {
        from = INT32_MIN;
        to = INT32_MAX;
      } else if (line == lo && line == hi) {
        from = std::min(caret_x, anchor_x);
        to = std::max(caret_x, anchor_x);
      } else if (line == lo) {
        from = caret_line_ == lo ? caret_x : anchor_x;
        to = INT32_MAX;
      } else if (line == hi) {
        from = INT32_MIN;
        to = caret_line_ == hi ? caret_x : anchor_x;
      }
    }
    CPixel* out = target.GetRow(t);
    const CPixel* in = (y >= 0 && y < content_height) ? content.GetRow(y) : nullptr;
    for (int32_t i = 0; i < target.GetWidth(); ++i) {
      const int32_t x = left + i;
      const uint32_t coverage = (in != nullptr && x >= 0 && x < content_width) ? in[x] : 0;
      if (x >= from && x < to) {
        const uint32_t a = ((selected_text >> 24) * ((coverage >> 24) + 1)) >> 8;
        PutOver(out + i, selection, (selected_text & 0xFFFFFFu) | (a << 24));
      } else {
        PutOver(out + i, w, (coverage & 0xFFFFFFu) | ((((coverage >> 24) * k) >> 8) << 24));
      }
    }
  }
  if (!HasSelection() && caret_enabled_ && blink_value_ == 0 && IsActive()) {
    const Rect caret = ClipRectToRect(GetCaretRect(), rect);
    if (!caret.IsEmpty()) {
      CImNav nav(image, &caret);
      if (nav.IsValid()) {
        for (int32_t r = 0; r < nav.GetHeight(); ++r) {
          CPixel* row = nav.GetRow(r);
          for (int32_t i = 0; i < nav.GetWidth(); ++i) row[i] ^= 0xFFFFFFu;
        }
      }
    }
  }
  return kResultSuccess;
}
