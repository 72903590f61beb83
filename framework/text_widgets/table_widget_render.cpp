// The table's drawing pipeline: cells rendered once into per-column scratch
// images and copied (with shadow and fades) into the content image, which
// holds the visible rows at their scrolled place; Draw puts that content over
// the row colours.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/imaging/blur.h"
#include "framework/imaging/composite_pixels.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/table_widget.h"
#include "framework/ui/widget_effect.h"

namespace {

// Multiplying by alpha + 1 before the shift makes 255 leave the colour unchanged and 0 give a
// fully transparent one: alpha 0x80 with 127 becomes 128 * 128 >> 8 = 64. The colour channels are
// not premultiplied.
uint32_t ScaleAlpha(uint32_t colour, int32_t alpha) {
  const uint32_t a = ((colour >> 24) * (static_cast<uint32_t>(alpha) + 1)) >> 8;
  return (colour & 0xFFFFFFu) | (a << 24);
}

void ClearArea(CImage* image, const Rect& rect) {
  CImNav nav(image, &rect);
  if (!nav.IsValid()) return;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) std::memset(nav.GetRow(y), 0, nav.GetWidth() * 4u);
}

// Integer mean of the three channels, alpha ignored: 0x7F7F7F gives 127 and counts as light,
// 0x7E7E7E gives 126 and does not.
int32_t LightColour(uint32_t colour) {
  return (((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF)) / 3 > 126 ? 1 : 0;
}

}  // namespace

void CTableWidget::FreeColumnImages() {
  for (int32_t i = 0; i < column_text_images_.count; ++i) delete column_text_images_.data[i];
  for (int32_t i = 0; i < column_cell_images_.count; ++i) delete column_cell_images_.data[i];
  column_text_images_.SetCount(0);
  column_cell_images_.SetCount(0);
}

// Leaves one text and one cell image per column, or none at all after a failure. RenderCell tests
// its column against this array, so after a failure it draws nothing rather than reading a missing
// image.
ResultCode CTableWidget::RebuildColumnImages() {
  FreeColumnImages();
  for (int32_t c = 0; c < columns_.count; ++c) {
    const int32_t stored = columns_.data[c].width;
    // A single column stored with width 0 takes the widget's width, so its images depend on the
    // widget's size and must be rebuilt when that changes.
    const int32_t width = (columns_.count == 1 && stored == 0) ? GetWidth() : stored;
    // The text image is narrower than its cell by the padding: width 100 with padding 8 gives 92
    // and 100. Both stay at least one pixel wide.
    CImage* text = new CImage(std::max(width - cell_padding_, 1), row_height_);
    CImage* cell = new CImage(std::max(width, 1), row_height_);
    const bool made = text != nullptr && cell != nullptr && text->HasPixels() && cell->HasPixels();
    if (!made || column_text_images_.Add(text) != kResultSuccess) {
      delete text;
      delete cell;
      FreeColumnImages();
      return kResultOutOfMemory;
    }
    if (column_cell_images_.Add(cell) != kResultSuccess) {
      // The text image already belongs to its array here and is deleted by FreeColumnImages; only
      // the cell image still needs deleting by hand.
      delete cell;
      FreeColumnImages();
      return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

// Renders the cells that touch a rectangle of the content image. A failing cell does not stop the
// others; the first failure is what gets returned.
ResultCode CTableWidget::RenderRect(const Rect& rect) {
  if (rect.IsEmpty()) return kResultSuccess;
  // Clearing comes before the early returns, so a table without rows or columns loses its old
  // pixels, and parts of the rectangle outside the cells end up transparent.
  ClearArea(&content_image_, rect);
  if (rows_.count == 0 || columns_.count == 0) return kResultSuccess;
  const int32_t first_column = XToColumn(rect.left);
  // A negative column means the left edge lies outside the columns. Left of column 0 the loop
  // still starts at 0; otherwise only the clearing was needed.
  if (first_column < 0 && !(rect.left < ColumnToX(0))) return kResultSuccess;
  ResultCode result = kResultSuccess;
  for (int32_t row = std::max(YToRow(rect.top), 0); row < rows_.count && RowToY(row) < rect.bottom; ++row) {
    for (int32_t column = std::max(first_column, 0); column < columns_.count && ColumnToX(column) < rect.right;
         ++column) {
      const ResultCode code = RenderCell(row, column, rect);
      if (code != kResultSuccess && result == kResultSuccess) result = code;
    }
  }
  return result;
}

void CTableWidget::ApplyFades(int32_t column) {
  const TableColumn& c = columns_.data[column];
  if (c.left_fade <= 0 && c.right_fade <= 0) return;
  CImNav nav(column_text_images_.data[column]);
  if (!nav.IsValid()) return;
  const int32_t width = nav.GetWidth();
  // Scales alpha by f / 256 with f from 1 to 256. Shifting the pixel down by 8 first keeps the
  // product within 32 bits, even for f = 256.
  const auto fade = [](CPixel* p, uint32_t f) { *p = (*p & 0xFFFFFFu) | ((((*p >> 8) * f) >> 24) << 24); };
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    CPixel* row = nav.GetRow(y);
    if (c.left_fade > 0) {
      const int32_t n = c.left_fade;
      // With a fade of 4 the factors are 64, 128, 192 and 256, so the fourth pixel already keeps
      // its full alpha.
      for (int32_t k = 0; k < std::min(width, n); ++k) fade(row + k, static_cast<uint32_t>(255 * (k + 1) / n + 1));
    }
    if (c.right_fade > 0) {
      const int32_t n = c.right_fade;
      // The last pixel gets factor 1, which always brings its alpha to 0. With a fade of 4 the
      // loop covers five pixels, the first at factor 256 and thus unchanged.
      for (int32_t k = std::max(width - 1 - n, 0); k < width; ++k) {
        fade(row + k, static_cast<uint32_t>(255 * (width - 1 - k) / n + 1));
      }
    }
  }
}

void CTableWidget::CopyTextImage(int32_t column, const Rect& rect, int32_t x, int32_t y) {
  CImage* text = column_text_images_.data[column];
  const Rect placed{x, y, x + text->GetWidth(), y + text->GetHeight()};
  const Rect area = ClipRectToRect(placed, rect);
  if (area.IsEmpty()) return;
  CImNav to(&content_image_, &area);
  if (!to.IsValid()) return;
  // The navigator's area in content coordinates (the content image has no origin).
  const Rect& got = to.GetRect();
  CImNav from(text);
  if (!from.IsValid()) return;
  for (int32_t r = 0; r < to.GetHeight(); ++r) {
    // The source position is measured from the clipped area: with x = 10 and got.left = 14 the
    // copy starts at text column 4. Pixels are replaced, not blended.
    std::memcpy(to.GetRow(r), from.GetRow(got.top + r - y) + (got.left - x), to.GetWidth() * 4u);
  }
}

// Draws one cell in two stages: its content goes into the column's scratch text image, which is
// then placed in the content image, with or without a shadow. Cells out of range or outside the
// clip count as success.
ResultCode CTableWidget::RenderCell(int32_t row, int32_t column, const Rect& clip) {
  if (row < 0 || row >= rows_.count || column < 0 || column >= column_text_images_.count) return kResultSuccess;
  CImage* text_image = column_text_images_.data[column];
  CImage* cell_image = column_cell_images_.data[column];
  const int32_t x = ColumnToX(column);
  const int32_t y = RowToY(row);
  const Rect cell = ClipRectToRect({x, y, x + cell_image->GetWidth(), y + row_height_}, clip);
  if (cell.IsEmpty()) return kResultSuccess;
  const TableColumn& c = columns_.data[column];
  TableRow* record = rows_.data[row];
  int32_t shadow;
  ResultCode result = kResultSuccess;
  if (c.kind == kImageColumn) {
    // All rows of a column share this scratch image, so a missing or smaller picture would
    // otherwise leave the previous row's pixels showing.
    text_image->ClearPixels();
    CImage* picture = static_cast<CImage*>(record->cells.data[column]);
    if (picture != nullptr && picture->HasPixels() && picture->GetWidth() > 0 && picture->GetHeight() > 0) {
      const int32_t tw = text_image->GetWidth(), th = text_image->GetHeight();
      int32_t w = picture->GetWidth(), h = picture->GetHeight();
      if (w > tw || h > th) {
        // Pictures are only ever shrunk, keeping their proportions. A 64x32 picture in a 92x16
        // image gets scale min(1.4375, 0.5) = 0.5 and becomes 32x16; centred, it starts at (92 -
        // 32) / 2 = 30.
        const double scale = std::min(static_cast<double>(tw) / w, static_cast<double>(th) / h);
        w = std::max(static_cast<int32_t>(std::nearbyint(w * scale)), 1);
        h = std::max(static_cast<int32_t>(std::nearbyint(h * scale)), 1);
      }
      int32_t px = 0;
      if (c.alignment == CTextRenderer::kAlignRight) px = tw - w;
      if (c.alignment == CTextRenderer::kAlignCentre) px = (tw - w) / 2;
      const Rect place{px, (th - h) / 2, px + w, (th - h) / 2 + h};
      CImNav target(text_image, &place);
      CImNav source(picture);
      if (target.IsValid() && source.IsValid()) {
        if (w == picture->GetWidth() && h == picture->GetHeight()) {
          result = CopyNavigatorPixels(&target, &source);
        } else {
          result = ScaledCopy(&target, &source, 0);
        }
      }
    }
    shadow = image_shadow_;
  } else {
    // This is the shared style itself, not a copy: alignment, colour, light colour and offsets are
    // overwritten for every text cell, so values set for them on the style do not last. Selection
    // changes the style, but the colour still comes from the cell.
    CTextRenderer& style = record->selected ? selected_text_style_ : text_style_;
    const uint32_t colour = column < record->cell_colours.count ? record->cell_colours.data[column] : text_colour_;
    style.alignment = c.alignment;
    style.colour = colour;
    style.light_colour = LightColour(colour);
    style.x_offset = static_cast<float>(c.text_offset_x);
    style.y_offset = static_cast<float>(c.text_offset_y);
    const char16_t* text = static_cast<const char16_t*>(record->cells.data[column]);
    result = style.RenderText(vCString(text != nullptr ? text : u""), text_image, 0);
    shadow = text_shadow_;
  }
  // Fades must precede the shadow, which is built from the text image's alpha and so fades along
  // with it.
  ApplyFades(column);
  if (shadow) {
    const ResultCode code = RenderCellWithShadow(column, cell, x, y);
    return result != kResultSuccess ? result : code;
  }
  CopyTextImage(column, cell, x + AlignmentOffset(c.alignment), y);
  return result;
}

// Builds the shadow in the cell image from the text image's alpha, blurs it, then writes shadow
// and content together into the content image. The shadow is confined to the cell image, so it
// cannot spill into neighbouring cells.
ResultCode CTableWidget::RenderCellWithShadow(int32_t column, const Rect& rect, int32_t x, int32_t y) {
  CImage* text_image = column_text_images_.data[column];
  CImage* cell_image = column_cell_images_.data[column];
  cell_image->ClearPixels();
  const int32_t align = AlignmentOffset(columns_.data[column].alignment);
  // A negative offset moves the content away from the shadow instead.
  const int32_t shadow_x = align + std::max(shadow_offset_.x, 0);
  const int32_t shadow_y = std::max(shadow_offset_.y, 0);
  // With an offset of (-2, 0) the shadow stays at the aligned position and the content moves 2
  // pixels right.
  const int32_t content_x = align + std::max(-shadow_offset_.x, 0);
  const int32_t content_y = std::max(-shadow_offset_.y, 0);
  const Rect shadow_area = ClipRectToRect(
      {shadow_x, shadow_y, shadow_x + text_image->GetWidth(), shadow_y + text_image->GetHeight()},
      cell_image->GetBounds());
  if (shadow_area.IsEmpty()) return kResultSuccess;
  CImNav text(text_image);
  if (!text.IsValid()) return kResultOutOfMemory;
  {
    CImNav cells(cell_image, &shadow_area);
    if (!cells.IsValid()) return kResultOutOfMemory;
    for (int32_t r = 0; r < cells.GetHeight(); ++r) {
      const CPixel* in = text.GetRow(shadow_area.top + r - shadow_y) + (shadow_area.left - shadow_x);
      CPixel* out = cells.GetRow(r);
      // Only the alpha is kept, as the shape of the shadow; its colour is added after the blur.
      for (int32_t k = 0; k < cells.GetWidth(); ++k) out[k] = in[k] & 0xFF000000u;
    }
  }
  if (BlurImage32(cell_image, shadow_blur_, 1) == 0) return kResultOutOfMemory;
  const uint32_t shadow_alpha = ScaleAlpha(shadow_colour_, shadow_opacity_) >> 24;
  const uint32_t shadow_rgb = shadow_colour_ & 0xFFFFFFu;
  CImNav blurred(cell_image);
  CImNav target(&content_image_, &rect);
  if (!blurred.IsValid() || !target.IsValid()) return kResultOutOfMemory;
  const Rect& got = target.GetRect();
  const int32_t tw = text_image->GetWidth(), th = text_image->GetHeight();
  for (int32_t r = 0; r < target.GetHeight(); ++r) {
    const int32_t cy = got.top + r - y;  // row in the cell image
    CPixel* out = target.GetRow(r);
    for (int32_t k = 0; k < target.GetWidth(); ++k) {
      const int32_t cx = got.left + k - x;
      uint32_t under = 0;
      if (cx >= 0 && cy >= 0 && cx < blurred.GetWidth() && cy < blurred.GetHeight()) {
        under = blurred.GetRow(cy)[cx] >> 24;
      }
      // An uncovered pixel gives (0 + 1) * shadow_alpha >> 8 = 0, so no shadow; a fully covered
      // one gets exactly shadow_alpha.
      CPixel pixel = shadow_rgb | ((((under + 1) * shadow_alpha) >> 8) << 24);
      const int32_t tx = cx - content_x, ty = cy - content_y;
      if (tx >= 0 && ty >= 0 && tx < tw && ty < th) {
        const CPixel s = text.GetRow(ty)[tx];
        const uint32_t a = s >> 24;
        if (a == 255) {
          pixel = s;
        } else if (a != 0) {
          BlendPixelOver(&pixel, s);
        }
      }
      // Every pixel of the rectangle is overwritten, so drawing a cell again does not darken its
      // shadow.
      out[k] = pixel;
    }
  }
  return kResultSuccess;
}

// RenderRect places rows by RowToY, so the scroll offset must already have its new value when this
// is called with render set.
ResultCode CTableWidget::ScrollContent(int32_t delta, int32_t render, int32_t refresh) {
  const int32_t height = content_image_.GetHeight();
  const int32_t width = content_image_.GetWidth();
  // The band stays the whole image unless pixels are really moved, so a delta of 0, or one of at
  // least the height, renders or clears everything.
  Rect band{0, 0, width, height};
  if (delta != 0 && std::abs(delta) < height && content_image_.HasPixels()) {
    CImNav nav(&content_image_);
    if (nav.IsValid()) {
      const size_t bytes = static_cast<size_t>(width) * 4u;
      if (delta > 0) {
        // Top to bottom, so each row is read before it is overwritten. At height 100 and delta 30,
        // rows 30 to 99 move to 0 to 69 and the band is 70 to 100.
        for (int32_t y = 0; y < height - delta; ++y) std::memcpy(nav.GetRow(y), nav.GetRow(y + delta), bytes);
        band = {0, height - delta, width, height};
      } else {
        // Moving down needs the opposite order: going from the top would overwrite rows still to
        // be copied.
        for (int32_t y = height - 1; y >= -delta; --y) std::memcpy(nav.GetRow(y), nav.GetRow(y + delta), bytes);
        band = {0, 0, width, -delta};
      }
    }
  }
  ResultCode result = kResultSuccess;
  if (render) {
    result = RenderRect(band);
  } else {
    ClearArea(&content_image_, band);
  }
  InvalidateFrame(refresh);
  return result;
}

// Works line by line: each line of the target gets one background colour from its table row, and
// the content image is laid over it. Selection and hover backgrounds are chosen here, so changing
// them alone needs no cell rendering.
ResultCode CTableWidget::Draw(const Rect& rect, CImage* image, int32_t alpha) {
  if (alpha == 0) return kResultSuccess;
  uint32_t odd = ScaleAlpha(colour_, alpha);
  uint32_t even = ScaleAlpha(even_row_colour_, alpha);
  uint32_t selected = ScaleAlpha(selected_row_colour_, alpha);
  uint32_t hover = ScaleAlpha(hover_colour_, alpha);
  const uint32_t grid = ScaleAlpha(grid_colour_, alpha);
  if (IsOpaque()) {
    odd |= 0xFF000000u;
    even |= 0xFF000000u;
    selected |= 0xFF000000u;
    hover |= 0xFF000000u;
  }
  CImNav target(image, &rect);
  if (!target.IsValid()) return kResultOutOfMemory;
  const Point origin = image->GetOrigin();
  const Rect& got = target.GetRect();
  const int32_t left = got.left - origin.x;  // widget coordinates of the area
  const int32_t top = got.top - origin.y;
  CImNav content(&content_image_);
  const int32_t content_width = content.IsValid() ? content.GetWidth() : 0;
  const int32_t content_height = content.IsValid() ? content.GetHeight() : 0;
  const uint32_t k = static_cast<uint32_t>(alpha) + 1;
  for (int32_t t = 0; t < target.GetHeight(); ++t) {
    const int32_t y = top + t;
    const int32_t u = YToRow(y);
    const bool exists = u >= 0 && u < rows_.count;
    uint32_t w;
    if (exists && rows_.data[u]->selected) {
      w = selected;
    } else {
      // Parity alone picks the stripe, so lines without an existing row are striped too. Hover
      // replaces the stripe but never the selection colour.
      w = (u & 1) == 0 ? even : odd;
      if (hover_highlight_ && exists && u == hover_row_) w = hover;
    }
    if (grid_lines_ && RowToY(u + 1) - y == 1) w = grid;
    CPixel* out = target.GetRow(t);
    const CPixel* in = (y >= 0 && y < content_height) ? content.GetRow(y) : nullptr;
    const bool opaque = (w >> 24) == 0xFF;
    for (int32_t i = 0; i < target.GetWidth(); ++i) {
      const int32_t x = left + i;
      CPixel c = 0;
      if (in != nullptr && x >= 0 && x < content_width) {
        c = in[x];
        c = (c & 0xFFFFFFu) | ((((c >> 24) * k) >> 8) << 24);
      }
      // An opaque background replaces the target's pixel outright; otherwise background and then
      // content are composited over what the image already holds.
      if (opaque) {
        CPixel p = w;
        if ((c >> 24) != 0) BlendPixelOpaque(&p, c);
        out[i] = p;
      } else {
        if ((w >> 24) != 0) CompositePixel(out + i, w);
        if ((c >> 24) != 0) CompositePixel(out + i, c);
      }
    }
  }
  return kResultSuccess;
}
