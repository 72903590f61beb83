// The rich-text widget's appearance: the shadow kept per line, scrolling, the
// caret blink and the compositing of the visible line images.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/imaging/blur.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/rich_text_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/time_track.h"
#include "framework/ui/widget_effect.h"

namespace {

// Keeps the colour bits and scales the alpha by factor, where 0 clears it and 255 leaves it as it
// was. With alpha 200 and factor 127 it gives 200 * 128 >> 8 = 100. The factor has to lie in
// 0..255 for the new alpha to stay within its byte.
uint32_t ScaleAlpha(uint32_t colour, uint32_t factor) {
  const uint32_t a = ((colour >> 24) * (factor + 1)) >> 8;
  return (colour & 0xFFFFFFu) | (a << 24);
}

// p over b with 16-bit straight-alpha source-over.
uint32_t Over(uint32_t p, uint32_t b) {
  const uint32_t pa = p >> 24;
  if (pa == 0) return b;
  // An opaque p hides b, and a fully transparent b adds nothing, so p stands as it is with no
  // rounding.
  if (pa == 255 || (b >> 24) == 0) return p;
  // Multiplying by 257 widens a byte to 16 bits so that 255 becomes exactly 65535.
  const uint64_t as = pa * 257u;
  const uint64_t ad = (b >> 24) * 257u;
  const uint64_t a = 0xFFFFu - ((0xFFFFu - as) * (0xFFFFu - ad)) / 65536u;
  // With equal colours only the alpha can change; leaving here keeps the colour bits exact instead
  // of sending them through the division below.
  if (((p ^ b) & 0xFFFFFFu) == 0) return (b & 0xFFFFFFu) | (static_cast<uint32_t>(a >> 8) << 24);
  // The weight of b is its alpha times what p lets through. For p = 0x80FFFFFF over b =
  // 0xFF000000, as is 32896, a is 65535 and wd is 32638.
  const uint64_t wd = ((0xFFFFu - as) * ad) >> 16;
  // The reciprocal of a is taken once for the three channels, with the shift by 24 below taking
  // its scale out again. In the example above it is 257, so each channel becomes 255 * 32896 * 257
  // >> 24 = 128 and the result is 0xFF808080.
  const uint64_t scale = a != 0 ? 16843009u / a : 0;
  uint32_t out = static_cast<uint32_t>(a >> 8) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint64_t c = ((((p >> shift) & 0xFFu) * as + ((b >> shift) & 0xFFu) * wd) * scale) >> 24;
    out |= static_cast<uint32_t>(std::min<uint64_t>(c, 255)) << shift;
  }
  return out;
}

}  // namespace

// ---- shadows ----

ResultCode CRichTextWidget::BuildLineShadow(int32_t index) {
  // Gathers the alpha of this line's picture and of its two neighbours in a 16-bit scratch with a
  // margin on every side, blurs that, and keeps the middle as the line's mask. The neighbours take
  // part because a blurred shadow spills over the line's edges, so a line whose picture changes
  // also alters the shadows of the lines next to it.
  if (index < 0 || index >= lines_.count) return kResultBadParameter;
  RichTextLine& line = lines_.data[index];
  // With shadows off this call frees the mask, so running it over the lines is also how their
  // shadow memory is given back.
  if (shadow_enabled_ == 0) {
    if (line.shadow != nullptr) line.shadow->destroy(1);
    line.shadow = nullptr;
    return kResultSuccess;
  }
  const int32_t width = std::max(GetWidth(), 1);
  const int32_t height = std::max(line.height, 1);
  if (line.shadow == nullptr) line.shadow = new CImage8(width, height);
  if (line.shadow == nullptr) return kResultOutOfMemory;
  if (line.shadow->GetWidth() != width || line.shadow->GetHeight() != height || !line.shadow->HasPixels()) {
    if (line.shadow->Resize(width, height) != kResultSuccess) return kResultOutOfMemory;
  }
  // The margin grows with the blur: a radius of 3.0 gives 6.6, rounded to 7, so the scratch is 14
  // pixels wider and taller than the line.
  const int32_t r = static_cast<int32_t>(std::nearbyint(shadow_blur_ * 2.2f));
  CImage16 scratch(width + 2 * r, height + 2 * r);
  CImNav16 lanes(&scratch);
  if (!scratch.HasPixels() || !lanes.IsValid()) return kResultOutOfMemory;
  // The loop below writes only where a picture lies, so the rest has to start as no shadow.
  lanes.Fill(0);
  for (int32_t k = std::max(index - 1, 0); k <= std::min(index + 1, lines_.count - 1); ++k) {
    const RichTextLine& source_line = lines_.data[k];
    CImNav text(source_line.text_image);
    if (!text.IsValid()) continue;
    const int32_t dy = source_line.top - line.top + shadow_offset_.y + r;
    const int32_t dx = shadow_offset_.x + r;
    // These limits clip the shifted picture to the scratch. A large negative offset makes dx
    // negative; x then starts at -dx, so out[x] never falls before the row's start.
    const int32_t x_begin = std::max(0, -dx);
    const int32_t x_end = std::min(text.GetWidth(), lanes.GetWidth() - dx);
    const int32_t y_begin = std::max(0, -dy);
    const int32_t y_end = std::min(text.GetHeight(), lanes.GetHeight() - dy);
    for (int32_t y = y_begin; y < y_end; ++y) {
      const CPixel* row = text.GetRow(y);
      uint16_t* out = lanes.GetRow(y + dy) + dx;
      // Only coverage is stored; Draw adds the shadow's colour and opacity.
      for (int32_t x = x_begin; x < x_end; ++x) out[x] = static_cast<uint16_t>((row[x] >> 24) * 257u);
    }
  }
  BlurNav16(&lanes, shadow_blur_);
  CImNav8 mask(line.shadow);
  if (!mask.IsValid()) return kResultOutOfMemory;
  for (int32_t y = 0; y < height; ++y) {
    // Skips the margin on the top and left, so the mask has the line's own size again.
    const uint16_t* in = lanes.GetRow(y + r) + r;
    uint8_t* out = mask.GetRow(y);
    for (int32_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(in[x] >> 8);
  }
  return kResultSuccess;
}

// Makes the same masks as calling BuildLineShadow for each line, but shares the row blur between
// lines where the layout allows it. The range is clamped to the existing lines, so an empty text
// gives an empty range and success.
ResultCode CRichTextWidget::BuildLineShadows(int32_t first, int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, lines_.count - 1);
  ResultCode result = kResultSuccess;
  const auto one_by_one = [&]() {
    for (int32_t k = first; k <= last; ++k) {
      const ResultCode built = BuildLineShadow(k);
      // Keeps the first failure but still tries the remaining lines.
      if (result == kResultSuccess) result = built;
    }
    return result;
  };
  if (shadow_enabled_ == 0 || last - first < 1) return one_by_one();
  // A line's shadow blurs the alpha of its own picture and of its two
  // neighbours'. Along a row the blur depends on that row alone, so the rows
  // of a few lines are blurred once, together, and each line then takes its
  // rows of that (rows of lines further off left clear, as its own scratch
  // has them) and blurs along its columns by itself. That holds while the
  // lines lie one under the next, each picture as tall as its line.
  const int32_t low = std::max(first - 1, 0), high = std::min(last + 1, lines_.count - 1);
  // The check reaches one line beyond the range on both sides, since those neighbours' pictures go
  // into the blur too.
  for (int32_t k = low; k <= high; ++k) {
    const RichTextLine& line = lines_.data[k];
    if (line.height < 1 || (k > low && line.top != lines_.data[k - 1].top + lines_.data[k - 1].height)) {
      return one_by_one();
    }
    if (line.text_image != nullptr && line.text_image->HasPixels() && line.text_image->GetHeight() != line.height) {
      return one_by_one();
    }
  }
  const int32_t width = std::max(GetWidth(), 1);
  const int32_t r = static_cast<int32_t>(std::nearbyint(shadow_blur_ * 2.2f));
  const int32_t dx = shadow_offset_.x + r;
  // A few lines at a time, so that their pictures and blurs stay in the
  // processor's cache.
  constexpr int32_t kLinesTogether = 8;
  CImage16 band;
  CImage16 scratch;
  vCArray<int32_t> owner;
  for (int32_t from = first; from <= last; from += kLinesTogether) {
    const int32_t to = std::min(from + kLinesTogether - 1, last);
    // Band row b stands for content row band_top + b, with the shadow offset and the margin
    // already taken off. For a first line at top 40, offset 1 and margin 7, band_top is 32; eight
    // lines of 20 pixels need 160 + 14 = 174 rows.
    const int32_t band_top = lines_.data[from].top - shadow_offset_.y - r;
    const int32_t band_rows = lines_.data[to].top + lines_.data[to].height - lines_.data[from].top + 2 * r;
    if (band.Resize(width + 2 * r, band_rows) != kResultSuccess || owner.SetCount(band_rows) != kResultSuccess) {
      return kResultOutOfMemory;
    }
    CImNav16 rows(&band);
    if (!band.HasPixels() || !rows.IsValid()) return kResultOutOfMemory;
    // For each band row, owner holds the index of the line whose picture lies there, or -1 where
    // no line reaches.
    for (int32_t i = 0; i < band_rows; ++i) owner.data[i] = -1;
    for (int32_t k = std::max(from - 1, 0); k <= std::min(to + 1, lines_.count - 1); ++k) {
      const RichTextLine& source_line = lines_.data[k];
      const int32_t y_from = std::max(band_top - source_line.top, 0);
      const int32_t y_to = std::min(source_line.height, band_top + band_rows - source_line.top);
      // Rows are claimed before the picture is checked.
      for (int32_t y = y_from; y < y_to; ++y) owner.data[source_line.top + y - band_top] = k;
      CImNav text(source_line.text_image);
      if (!text.IsValid()) continue;
      const int32_t x_begin = std::max(0, -dx);
      const int32_t x_end = std::min(text.GetWidth(), rows.GetWidth() - dx);
      for (int32_t y = y_from; y < y_to; ++y) {
        const CPixel* row = text.GetRow(y);
        uint16_t* out = rows.GetRow(source_line.top + y - band_top) + dx;
        for (int32_t x = x_begin; x < x_end; ++x) out[x] = static_cast<uint16_t>((row[x] >> 24) * 257u);
      }
    }
    BlurNav16Rows(&rows, shadow_blur_);
    for (int32_t index = from; index <= to; ++index) {
      RichTextLine& line = lines_.data[index];
      const int32_t height = line.height;
      if (line.shadow == nullptr) line.shadow = new CImage8(width, height);
      if (line.shadow == nullptr) return kResultOutOfMemory;
      if (line.shadow->GetWidth() != width || line.shadow->GetHeight() != height || !line.shadow->HasPixels()) {
        if (line.shadow->Resize(width, height) != kResultSuccess) return kResultOutOfMemory;
      }
      // Every pixel of the scratch and of the mask is written below.
      if ((scratch.GetWidth() != width + 2 * r || scratch.GetHeight() != height + 2 * r || !scratch.HasPixels()) &&
          scratch.Resize(width + 2 * r, height + 2 * r) != kResultSuccess) {
        return kResultOutOfMemory;
      }
      CImNav16 lanes(&scratch);
      CImNav8 mask(line.shadow);
      if (!scratch.HasPixels() || !lanes.IsValid() || !mask.IsValid()) return kResultOutOfMemory;
      // The band and the scratch are both width + 2 * r wide, so whole rows can be copied between
      // them.
      const size_t row_bytes = static_cast<size_t>(lanes.GetWidth()) * sizeof(uint16_t);
      for (int32_t sy = 0; sy < lanes.GetHeight(); ++sy) {
        // The offset and margin cancel against those in band_top: row 0 of the first line's
        // scratch is band row 0, and a line starting 20 pixels lower begins at band row 20.
        const int32_t b = line.top + sy - shadow_offset_.y - r - band_top;
        uint16_t* out = lanes.GetRow(sy);
        const int32_t k = b >= 0 && b < band_rows ? owner.data[b] : -1;
        if (k >= 0 && k >= index - 1 && k <= index + 1) {
          std::memcpy(out, rows.GetRow(b), row_bytes);
        } else {
          std::memset(out, 0, row_bytes);
        }
      }
      // The columns are blurred per line, after the clearing above, because which rows count
      // differs from line to line.
      BlurNav16Columns(&lanes, shadow_blur_);
      for (int32_t y = 0; y < height; ++y) {
        const uint16_t* in = lanes.GetRow(y + r) + r;
        uint8_t* out = mask.GetRow(y);
        for (int32_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(in[x] >> 8);
      }
    }
  }
  return result;
}

// Does the work put off by the shadow setters; Draw calls it before it uses the masks. The flag is
// dropped before the build, so a failed build is not repeated on each Draw.
ResultCode CRichTextWidget::RebuildShadows() {
  if (shadows_dirty_ == 0) return kResultSuccess;
  shadows_dirty_ = 0;
  return BuildLineShadows(0, lines_.count - 1);
}

namespace {

// Shared by the shadow setters. A changed value only marks the shadows dirty and invalidates the
// frame; the masks are rebuilt at the next Draw, so several settings changed in a row cost one
// rebuild. An unchanged value skips that but still refreshes when asked.
template <typename T>
ResultCode StoreShadowSetting(T& field, T value, int32_t& dirty, CWidget* widget, int32_t refresh) {
  if (!(field == value)) {
    field = value;
    dirty = 1;
    widget->InvalidateFrame(0);
  }
  if (refresh) widget->Refresh();
  return kResultSuccess;
}

}  // namespace

ResultCode CRichTextWidget::SetShadowEnabled(int32_t on, int32_t refresh) {
  // Any nonzero value is stored as 1, so switching on twice with different nonzero values does not
  // count as a change.
  return StoreShadowSetting(shadow_enabled_, on != 0 ? 1 : 0, shadows_dirty_, this, refresh);
}
int32_t CRichTextWidget::GetShadowEnabled() const { return shadow_enabled_; }
ResultCode CRichTextWidget::SetShadowOffset(Point offset, int32_t refresh) {
  return StoreShadowSetting(shadow_offset_, offset, shadows_dirty_, this, refresh);
}
Point CRichTextWidget::GetShadowOffset() const { return shadow_offset_; }
ResultCode CRichTextWidget::SetShadowColour(uint32_t colour, int32_t refresh) {
  return StoreShadowSetting(shadow_colour_, colour, shadows_dirty_, this, refresh);
}
uint32_t CRichTextWidget::GetShadowColour() const { return shadow_colour_; }
ResultCode CRichTextWidget::SetShadowOpacity(int32_t opacity, int32_t refresh) {
  return StoreShadowSetting(shadow_opacity_, opacity, shadows_dirty_, this, refresh);
}
int32_t CRichTextWidget::GetShadowOpacity() const { return shadow_opacity_; }
ResultCode CRichTextWidget::SetShadowBlur(float radius, int32_t refresh) {
  return StoreShadowSetting(shadow_blur_, radius, shadows_dirty_, this, refresh);
}
float CRichTextWidget::GetShadowBlur() const { return shadow_blur_; }

// ---- scrolling ----

ResultCode CRichTextWidget::SetScroll(int32_t pixels, int32_t refresh) {
  // The furthest scroll is what the view cannot hold: content of 500 pixels in a view of 200
  // allows 0 to 300, and a request for 350 ends at 300.
  const int32_t range = GetContentHeight() - ViewHeight();
  // Content that fits the view does not scroll.
  scroll_ = range > 0 ? std::clamp(pixels, 0, range) : 0;
  InvalidateFrame(0);
  // The listener is told even when the clamped value did not change. A nonzero answer is returned
  // to the caller and skips the refresh, but the new scroll stays in force.
  const int32_t answer = Notify(kRichTextScrolled, 0, 0);
  if (answer != 0) return answer;
  if (refresh) Refresh();
  return kResultSuccess;
}

ResultCode CRichTextWidget::SetScrollFraction(float fraction, int32_t refresh) {
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  const int32_t range = GetContentHeight() - ViewHeight();
  // The fraction is of the scroll range, not of the content: 0.5 with 500 pixels of content in a
  // 200-pixel view gives 150.
  const int32_t pixels = range > 0 && fraction != 0.0f ? static_cast<int32_t>(std::nearbyint(range * fraction)) : 0;
  return SetScroll(pixels, refresh);
}

ResultCode CRichTextWidget::ScrollToRange(float a, float b, float range, int32_t refresh) {
  // An equal a and b would divide by zero below, so that case goes to the top, as does a range
  // under 1.
  if (GetContentHeight() <= ViewHeight() || range < 1.0f || a == b) return SetScroll(0, refresh);
  return SetScrollFraction(std::clamp(range / (a - b), 0.0f, 1.0f), refresh);
}

// Moves by one pixel; SetScroll stops it at the ends.
ResultCode CRichTextWidget::ScrollUp(int32_t refresh) { return SetScroll(scroll_ - 1, refresh); }
ResultCode CRichTextWidget::ScrollDown(int32_t refresh) { return SetScroll(scroll_ + 1, refresh); }
// The range of 0 is what selects ScrollToRange's path to the top.
ResultCode CRichTextWidget::ScrollToTop(int32_t refresh) { return ScrollToRange(0.0f, -1.0f, 0.0f, refresh); }

float CRichTextWidget::GetScrollFraction() const {
  if (GetContentHeight() <= ViewHeight() || ViewHeight() <= 0) return 0.0f;
  return static_cast<float>(scroll_) / static_cast<float>(ViewHeight());
}

// The share of the content that fits in the view, such as 0.4 for 200 of 500 pixels; it is 1 when
// there is no content or all of it fits.
float CRichTextWidget::GetViewFraction() const {
  const int32_t content = GetContentHeight();
  if (content <= 0) return 1.0f;
  return std::min(static_cast<float>(ViewHeight()) / static_cast<float>(content), 1.0f);
}

ResultCode CRichTextWidget::EnsureLineVisible(int32_t line, int32_t refresh) {
  if (line < 0 || line >= lines_.count) return kResultBadParameter;
  const int32_t view = ViewHeight();
  const int32_t content = GetContentHeight();
  // SetScroll is called only when there is scroll to take back, which spares the listener a
  // needless notification.
  if (content <= view) return scroll_ != 0 ? SetScroll(0, refresh) : kResultSuccess;
  const RichTextLine& record = lines_.data[line];
  const int32_t rel = record.top - scroll_;
  if (rel < 0) return SetScroll(record.top, refresh);
  // Puts the line's bottom on the view's bottom. A line at 250 with height 20 in an unscrolled
  // view of 200 gives 70. A line that already ends exactly there also comes in here, but wanted
  // then equals scroll_ and nothing is sent.
  if (rel + record.height >= view) {
    const int32_t wanted = record.top + record.height - view;
    return wanted != scroll_ ? SetScroll(wanted, refresh) : kResultSuccess;
  }
  // Fully visible already: only take back scroll that shows space below the
  // content (after a deletion shortened it).
  if (scroll_ > content - view) return SetScroll(content - view, refresh);
  return kResultSuccess;
}

// ---- caret blink ----

void CRichTextWidget::RestartCaretBlink(int32_t restart, int32_t refresh) {
  // A nonzero restart rewinds the blink timer. Zero instead hides the caret, since Draw shows it
  // only while blink_value_ is 0.
  if (restart != 0) {
    if (blink_track_ != nullptr) blink_track_->GetTimer().Reset();
  } else {
    blink_value_ = 50;
  }
  // Draw paints the caret one pixel wider than GetCaretRect gives, so the invalidated area has to
  // be widened as well or a stale column could remain.
  Rect caret = GetCaretRect();
  ++caret.right;
  ++caret.bottom;
  InvalidateRect(caret, refresh);
}

int32_t CRichTextWidget::OnHeartbeat() {
  // Only the widget with the focus blinks. The cast relies on the root being a CBackdrop; without
  // a root the blink goes on.
  if (CWidget* root = GetRootBackdrop()) {
    if (static_cast<CBackdrop*>(root)->GetFocusWidget() != this) return 0;
  }
  // The counter advances on every beat that gets this far, and one beat in 16 looks at the track.
  if ((heartbeat_counter_++ % 16) != 0 || blink_track_ == nullptr) return 0;
  // A track that has stopped is read at its end value. The value is cut to a whole number below,
  // and the caret is redrawn only when that number changes.
  const float value = blink_track_->IsRunning() ? blink_track_->GetValue() : blink_track_->GetTo();
  const int32_t whole = static_cast<int32_t>(value);
  if (whole != blink_value_) {
    blink_value_ = whole;
    Rect caret = GetCaretRect();
    ++caret.right;
    ++caret.bottom;
    InvalidateRect(caret, 1);
  }
  return 0;
}

// ---- drawing ----

ResultCode CRichTextWidget::FillBackground(const Rect& rect, CImage* target, int32_t alpha) {
  Rect area = rect;
  if (mask_ != nullptr) area = ClipRectToRect(area, mask_->GetBounds());
  if (area.IsEmpty()) return kResultSuccess;
  CImNav out(target, &area);
  if (!out.IsValid()) return kResultOutOfMemory;
  const uint32_t fill = ScaleAlpha(colour_, static_cast<uint32_t>(alpha / 2));
  CImNav8 mask(mask_);
  // Subtracting the image's origin turns the navigator's corner into widget pixels, which is how
  // the mask is indexed.
  const Point origin = target->GetOrigin();
  const int32_t left = out.GetRect().left - origin.x;
  const int32_t top = out.GetRect().top - origin.y;
  for (int32_t y = 0; y < out.GetHeight(); ++y) {
    CPixel* row = out.GetRow(y);
    // The pointer is already moved by left, so it is indexed by x from 0 here, while Draw indexes
    // its mask row by the widget column.
    const uint8_t* mask_row = mask_ != nullptr && mask.IsValid() ? mask.GetRow(top + y) + left : nullptr;
    for (int32_t x = 0; x < out.GetWidth(); ++x) {
      if (mask_row != nullptr) {
        if (mask_row[x] == 0) continue;
        CompositePixel(row + x, ScaleAlpha(fill, mask_row[x]));
      } else {
        CompositePixel(row + x, fill);
      }
    }
  }
  return kResultSuccess;
}

ResultCode CRichTextWidget::Draw(const Rect& rect, CImage* image, int32_t alpha) {
  if (alpha == 0 || image == nullptr) return kResultSuccess;
  // The setters only mark the shadows, so they have to be brought up to date before any line is
  // composited.
  if (shadows_dirty_ != 0) RebuildShadows();
  if (lines_.count == 0) return FillBackground(rect, image, alpha);
  Rect area = rect;
  if (mask_ != nullptr) area = ClipRectToRect(area, mask_->GetBounds());
  if (area.IsEmpty()) return kResultSuccess;
  const int32_t width = GetWidth();
  // The selection is shown only while the widget is active.
  const bool selecting = HasSelection() && IsActive();
  const int32_t low_line = std::min(caret_line_, anchor_line_);
  const int32_t high_line = std::max(caret_line_, anchor_line_);
  // Turns a column into pixels, held to the places that exist; an empty list gives 0.
  auto place_x = [](const vCArray<int32_t>& positions, int32_t column) {
    return positions.count > 0 ? positions.data[std::clamp(column, 0, positions.count - 1)] : 0;
  };
  const int32_t caret_x = place_x(caret_positions_, caret_column_);
  const int32_t anchor_x = place_x(anchor_positions_, anchor_column_);
  const uint32_t shadow_base = ScaleAlpha(shadow_colour_, static_cast<uint32_t>(shadow_opacity_));
  uint32_t selection = selection_colour_;
  // A translucent selection colour is flattened onto the background once here, so the pixel loop
  // needs a single step for it.
  if ((selection >> 24) != 0xFF) selection = Over(selection, colour_);
  CImNav8 mask(mask_);
  const bool masked = mask_ != nullptr && mask.IsValid();
  // The bottom edge is exclusive, hence the - 1. A start above the first line is raised to 0, and
  // a negative last line leaves the loop without a pass.
  const int32_t first_line = std::max(LineAtY(area.top), 0);
  const int32_t last_line = LineAtY(area.bottom - 1);
  for (int32_t i = first_line; i <= last_line && i >= 0; ++i) {
    const RichTextLine& line = lines_.data[i];
    const int32_t line_top = line.top - scroll_;
    const Rect part = ClipRectToRect(area, {std::max(area.left, 0), line_top, std::min(area.right, width),
                                            line_top + line.height});
    if (part.IsEmpty()) continue;
    CImNav out(image, &part);
    CImNav text(line.text_image);
    if (!out.IsValid() || !text.IsValid()) continue;
    CImNav8 shadow(shadow_enabled_ != 0 ? line.shadow : nullptr);
    const bool shaded = shadow_enabled_ != 0 && line.shadow != nullptr && shadow.IsValid();
    int32_t from = 0, to = 0;
    if (selecting) {
      if (i > low_line && i < high_line) {
        from = INT32_MIN;
        to = INT32_MAX;
      } else if (i == low_line && i == high_line) {
        from = std::min(caret_x, anchor_x);
        to = std::max(caret_x, anchor_x);
      } else if (i == low_line) {
        from = caret_line_ == low_line ? caret_x : anchor_x;
        to = INT32_MAX;
      } else if (i == high_line) {
        from = INT32_MIN;
        to = caret_line_ == high_line ? caret_x : anchor_x;
      }
    }
    const Point origin = image->GetOrigin();
    const int32_t left = out.GetRect().left - origin.x;
    const int32_t top = out.GetRect().top - origin.y;
    for (int32_t y = 0; y < out.GetHeight(); ++y) {
      const int32_t ly = top + y - line_top;
      if (ly < 0 || ly >= text.GetHeight()) continue;
      CPixel* row = out.GetRow(y);
      const CPixel* text_row = text.GetRow(ly);
      const uint8_t* shadow_row = shaded && ly < shadow.GetHeight() ? shadow.GetRow(ly) : nullptr;
      const uint8_t* mask_row = masked ? mask.GetRow(top + y) : nullptr;
      for (int32_t x = 0; x < out.GetWidth(); ++x) {
        const int32_t wx = left + x;
        // A picture narrower than the widget counts as transparent beyond its edge, so the shadow
        // and background still get painted there.
        uint32_t p = wx < text.GetWidth() ? text_row[wx] : 0;
        if (shadow_row != nullptr && wx < shadow.GetWidth()) {
          // The layers are joined from the top down: text over shadow here, then that over the
          // selection or the background.
          p = Over(p, ScaleAlpha(shadow_base, shadow_row[wx]));
        }
        uint32_t result;
        if (wx >= from && wx < to) {
          // The colour bits of text and shadow are inverted where the selection has bits set, with
          // the alpha kept. White text on selection 0x202050 becomes 0xDFDFAF.
          p ^= selection & 0xFFFFFFu;
          result = Over(p, selection);
        } else {
          result = Over(p, colour_);
        }
        // The mask scales the finished pixel, so text, shadow and background fade together at its
        // edge.
        if (mask_row != nullptr) result = ScaleAlpha(result, mask_row[wx]);
        CompositePixel(row + x, result);
      }
    }
  }
  const int32_t content_bottom = GetContentHeight() - scroll_;
  // The lines paint their own background, so only the space under the last one is left to fill.
  if (area.bottom > content_bottom) {
    const Rect below{area.left, std::max(area.top, content_bottom), area.right, area.bottom};
    const ResultCode filled = FillBackground(below, image, alpha);
    if (filled != kResultSuccess) return filled;
  }
  // The caret comes last because it inverts the pixels already in the image. It shows only without
  // a selection, while the widget is active and the blink value is 0.
  if (!HasSelection() && caret_drawing_ != 0 && blink_value_ == 0 && IsActive()) {
    Rect caret = GetCaretRect();
    ++caret.right;
    caret = ClipRectToRect(caret, rect);
    if (!caret.IsEmpty()) {
      CImNav nav(image, &caret);
      if (nav.IsValid()) {
        for (int32_t y = 0; y < nav.GetHeight(); ++y) {
          CPixel* row = nav.GetRow(y);
          for (int32_t x = 0; x < nav.GetWidth(); ++x) row[x] ^= 0xFFFFFFu;
        }
      }
    }
  }
  return kResultSuccess;
}
