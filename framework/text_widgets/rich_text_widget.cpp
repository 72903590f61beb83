// The rich-text widget's data, layout and caret geometry.
#include "framework/text_widgets/rich_text_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/text_widgets/rich_text_face.h"
#include "framework/ui/app_base.h"
#include "framework/ui/time_track.h"

namespace {

// Lays out rich text as a stack of line records, each with its own pictures, and works out where
// the caret and the selection anchor stand on them. Layout measures and draws the lines, and the
// caret and anchor are held as line and column against that table. A change that moves text
// between lines therefore turns them into text positions first, lays out, and turns them back.
// UpdateCaretPositions must follow such a change, because the x tables behind the caret rectangle
// and the hit tests describe just the caret's and the anchor's lines. Line tops count from the top
// of the content, and scroll_ is taken off to get widget coordinates.
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The track runs back and forth between 0 and 100, and the caller owns it.
CTimeTrack* NewBlinkTrack(int32_t milliseconds) {
  return new CTimeTrack(0.0f, 100.0f, static_cast<float>(milliseconds), 2.0f, CTimeTrack::kModeBackAndForth, 1);
}

bool IsLineBreak(char16_t c) { return c == 13 || c == 10; }

// Moves the indexes on past records that start at or before the position.
void SkipRecords(const CRichText& text, int32_t position, int32_t* paragraph_index, int32_t* run_index) {
  while (*run_index + 1 < text.runs.count && text.runs.data[*run_index + 1].start <= position) ++*run_index;
  // Both walks go forward only, so the indexes passed in must not already be past the position.
  // With no records the index stays as it was.
  while (*paragraph_index + 1 < text.paragraphs.count &&
         text.paragraphs.data[*paragraph_index + 1].start <= position) {
    ++*paragraph_index;
  }
}

}  // namespace

CRichTextWidget::CRichTextWidget() {
  colour_ = 0x00FFFFFFu;
  event_mask_ |= 0x17Du;
  SetFocusOnClick(1);
  blink_track_ = NewBlinkTrack(500);
}

CRichTextWidget::~CRichTextWidget() {
  if (mask_ != nullptr) mask_->destroy(1);
  FreeLines();
  delete blink_track_;
}

uint32_t CRichTextWidget::GetTypeTag() const { return WidgetTypeTag::kRichTextWidget; }

// The widget takes ownership of the mask and destroys it when it is replaced or when the widget
// goes. Passing the current mask again keeps it, and null removes it.
void CRichTextWidget::SetMaskImage(CImage8* mask) {
  if (mask_ != nullptr && mask_ != mask) mask_->destroy(1);
  mask_ = mask;
  InvalidateFrame(0);
}

// ---- lines ----

void CRichTextWidget::FreeLine(RichTextLine& line) {
  if (line.text_image != nullptr) line.text_image->destroy(1);
  if (line.plane_image != nullptr) line.plane_image->destroy(1);
  if (line.shadow != nullptr) line.shadow->destroy(1);
  // The pointers are cleared because a freed record can stay in the array: Layout does not shorten
  // it after a failure, and a later pass may fill or free the same record again.
  line.text_image = nullptr;
  line.plane_image = nullptr;
  line.shadow = nullptr;
}

void CRichTextWidget::FreeLines() {
  for (int32_t i = 0; i < lines_.count; ++i) FreeLine(lines_.data[i]);
  lines_.Free();
}

int32_t CRichTextWidget::GetLineCount() const { return lines_.count; }

// An index out of range gives the nearest line. The pointer leads into the line array, so it must
// not be kept across a layout.
const RichTextLine* CRichTextWidget::GetLine(int32_t line) const {
  if (lines_.count == 0) return nullptr;
  return &lines_.data[std::clamp(line, 0, lines_.count - 1)];
}

// The result points into the whole text and does not end at the line's end, so pair it with
// GetLineLength. The empty line after a final break starts at the text's length and gives null.
const char16_t* CRichTextWidget::GetLineText(int32_t line) const {
  if (line < 0 || line >= lines_.count || lines_.data[line].start >= text_.text.GetLength()) return nullptr;
  return text_.text.c_str() + lines_.data[line].start;
}

// The count runs up to the next line's start, so it includes the break or space that ends the
// line.
int32_t CRichTextWidget::GetLineLength(int32_t line) const {
  if (line < 0 || line >= lines_.count) return 0;
  const int32_t start = lines_.data[line].start;
  const int32_t end = line + 1 < lines_.count ? lines_.data[line + 1].start : text_.text.GetLength();
  return std::max(end - start, 0);
}

// On lines before the last, the place after the final character belongs to the next line, so it is
// left out. With "Hello" and a break before a line starting at 6, GetLineLength gives 6 and this
// gives 5, so the caret may stand at columns 0 to 5.
int32_t CRichTextWidget::CaretLineLength(int32_t line) const {
  if (line < 0 || line >= lines_.count) return 0;
  const int32_t start = lines_.data[line].start;
  if (line + 1 < lines_.count) return std::max(lines_.data[line + 1].start - start - 1, 0);
  return std::max(text_.text.GetLength() - start, 0);
}

int32_t CRichTextWidget::GetContentHeight() const {
  if (lines_.count == 0) return 0;
  return lines_.data[lines_.count - 1].top + lines_.data[lines_.count - 1].height;
}

// This can be zero or negative when the margins are wider than the widget; UpdateCaretPositions
// tests for that.
int32_t CRichTextWidget::TextWidth() const { return GetWidth() - Round(margin_left_ + margin_right_); }

// Makes a line's pictures fit, reusing those of the right size. The second picture is kept just
// while second_plane_ is on and is destroyed otherwise, which is why SetSecondPlane has to lay out
// again.
ResultCode CRichTextWidget::SizeLineImages(RichTextLine& line, int32_t width, int32_t height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (line.text_image == nullptr) line.text_image = new CImage(width, height);
  if (line.text_image == nullptr) return kResultOutOfMemory;
  if (line.text_image->GetWidth() != width || line.text_image->GetHeight() != height ||
      !line.text_image->HasPixels()) {
    if (line.text_image->Resize(width, height) != kResultSuccess) return kResultOutOfMemory;
  } else {
    // A reused picture still shows the text drawn in the last pass, which would otherwise remain
    // under the new text.
    line.text_image->ClearPixels();
  }
  if (!line.text_image->HasPixels()) return kResultOutOfMemory;
  if (second_plane_ != 0) {
    if (line.plane_image == nullptr) line.plane_image = new CImage(width, height);
    if (line.plane_image == nullptr) return kResultOutOfMemory;
    if (line.plane_image->GetWidth() != width || line.plane_image->GetHeight() != height) {
      if (line.plane_image->Resize(width, height) != kResultSuccess) return kResultOutOfMemory;
    }
  } else if (line.plane_image != nullptr) {
    line.plane_image->destroy(1);
    line.plane_image = nullptr;
  }
  return kResultSuccess;
}

// Measures a letter in a separate sample text that carries the pending typing style, so an empty
// widget gets the height of what is about to be typed. It also sets first_line_ascent_, so it is
// more than a query.
int32_t CRichTextWidget::GetEmptyLineHeight(int32_t with_margins) {
  CRichText sample;
  sample.defaultColour = text_.defaultColour;
  sample.defaultFontName = text_.defaultFontName;
  sample.AppendText(vCString(u"M"));
  if (typing_pending_ != 0) {
    CRichText::CCharProp run = typing_style_;
    run.start = 0;
    // The sample has its own font list, so an index into text_.fonts means nothing there. The font
    // is passed on by name below, a pending typing font coming before the one the style points to.
    run.font = 0;
    sample.ApplyCharProps(run, false);
    if (!typing_font_.name.IsEmpty()) {
      sample.SetFont(typing_font_, 0, 0);
    } else if (typing_style_.font >= 0 && typing_style_.font < text_.fonts.count) {
      CRichTextFont font;
      font.name = text_.fonts.data[typing_style_.font].faceName;
      sample.SetFont(font, 0, 0);
    }
    CRichText::CParaProp paragraph = typing_paragraph_;
    paragraph.start = 0;
    sample.ApplyParaProps(paragraph, false);
  }
  int32_t end = 0;
  const RichTextExtent size = renderer_.MeasureLine(10000, sample, 0, &end, 0, 0);
  first_line_ascent_ = static_cast<float>(std::abs(RichTextUnitsToPixels(size.ascent)));
  int32_t height = std::abs(RichTextUnitsToPixels(size.height));
  if (with_margins != 0) {
    height += Round(margin_top_) + Round(margin_bottom_);
    first_line_ascent_ += margin_top_;
  }
  return height;
}

// The two lines may come in either order and are clamped to the table. Nothing is repainted when
// the band lies wholly outside the widget.
void CRichTextWidget::InvalidateLineBand(int32_t first, int32_t last) {
  if (lines_.count == 0) return;
  if (first > last) std::swap(first, last);
  first = std::clamp(first, 0, lines_.count - 1);
  last = std::clamp(last, 0, lines_.count - 1);
  const Rect band{0, lines_.data[first].top - scroll_, GetWidth(),
                  lines_.data[last].top + lines_.data[last].height - scroll_};
  const Rect clipped = ClipRectToRect(band, {0, 0, GetWidth(), GetHeight()});
  if (!clipped.IsEmpty()) InvalidateRect(clipped, 0);
}

ResultCode CRichTextWidget::Layout() {
  if (auto_size_ != 0) {
    // AutoSize calls Layout itself, so the flag is off meanwhile; otherwise the two would call
    // each other without end.
    auto_size_ = 0;
    const ResultCode sized = AutoSize();
    auto_size_ = 1;
    return sized;
  }
  const int32_t width = GetWidth();
  int32_t s = lines_.count == 0 ? 0 : std::max(std::min(caret_line_, anchor_line_) - 1, 0);
  s = std::min(s, std::max(lines_.count - 1, 0));
  // Taken before the lines change, so the repaint at the end also covers the area that shorter
  // text gives up.
  const int32_t old_bottom = GetContentHeight() - scroll_;
  if (s == 0) {
    if (lines_.count == 0) {
      if (lines_.SetCount(1) != kResultSuccess) return kResultOutOfMemory;
      lines_.data[0] = RichTextLine{};
      const ResultCode sized = SizeLineImages(lines_.data[0], width, 20);
      if (sized != kResultSuccess) return sized;
    }
    lines_.data[0].start = 0;
    lines_.data[0].run_index = 0;
    lines_.data[0].paragraph_index = 0;
    lines_.data[0].top = 0;
  }
  const int32_t length = text_.text.GetLength();
  // A deletion at the end can leave the first line to redo past the text; the
  // line that now ends the text is laid out again (it takes the bottom margin).
  while (s > 0 && lines_.data[s].start >= length) --s;
  const int32_t band_top = lines_.data[s].top - scroll_;
  if (length == 0) {
    // Records hold plain pointers to their pictures, so these are freed before the array is cut to
    // one line.
    for (int32_t i = 1; i < lines_.count; ++i) FreeLine(lines_.data[i]);
    lines_.SetCount(1);
    RichTextLine& line = lines_.data[0];
    line.start = 0;
    line.top = 0;
    line.run_index = line.paragraph_index = 0;
    line.height = GetEmptyLineHeight(1);
    const ResultCode sized = SizeLineImages(line, width, line.height);
    if (sized != kResultSuccess) return sized;
    laid_out_length_ = 0;
    laid_out_width_ = width;
    // No old line is left to keep, so a pending request to reuse lines is dropped.
    reuse_after_ = -1;
    Notify(kRichTextLinesChanged, 0, 0);
    InvalidateFrame(0);
    return BuildLineShadow(0);
  }
  const char16_t* buffer = text_.text.c_str();
  const bool ends_with_break = IsLineBreak(buffer[length - 1]);
  const int32_t text_width = TextWidth();
  const int32_t left = Round(margin_left_);
  const int32_t right = width - Round(margin_right_);
  const int32_t top_margin = Round(margin_top_);
  const int32_t bottom_margin = Round(margin_bottom_);
  text_.GetCharProp(0);
  // The lines above s are kept, so the pass resumes from the text start and record indexes stored
  // with line s.
  int32_t p = lines_.data[s].start;
  int32_t ri = lines_.data[s].run_index;
  int32_t pi = lines_.data[s].paragraph_index;
  int32_t i = s;
  ResultCode result = kResultSuccess;
  // After an edit, the lines past it whose text did not change are kept (moved
  // by the edit's growth) once a new line starts where one of them did.
  const int32_t reuse_after = reuse_after_;
  reuse_after_ = -1;
  // Line ends depend on the width, so old lines are of use only if it is unchanged.
  const bool may_reuse = reuse_after >= 0 && width == laid_out_width_;
  const int32_t growth = length - laid_out_length_;
  int32_t reused_from = -1;
  // Shadows are made a few lines behind the layout, while those lines'
  // pictures are still in the processor's cache: a line's shadow once its
  // next line, which may not move any more, is laid out.
  int32_t shadows_from = std::max(s - 1, 0);
  ResultCode shadows = kResultSuccess;
  // The empty line after a final line break starts at the text's length.
  while (p < length || (p == length && ends_with_break)) {
    if (i - 2 - shadows_from >= 7) {
      const ResultCode built = BuildLineShadows(shadows_from, i - 2);
      if (shadows == kResultSuccess) shadows = built;
      shadows_from = i - 1;
    }
    if (may_reuse && i >= 1 && i < lines_.count) {
      // Growth is negative after a deletion. If the text went from 100 to 103 characters, a new
      // line at 60 matches an old line that started at 57.
      const int32_t old_start = p - growth;
      int32_t j = i;
      while (j < lines_.count && lines_.data[j].start < old_start) ++j;
      // The old line must also start at or after reuse_after, because text before that point may
      // have changed even where the starts agree.
      if (j < lines_.count && lines_.data[j].start == old_start && old_start >= reuse_after) {
        // Old lines that the new layout has swallowed are removed, so the kept lines follow
        // directly at index i.
        for (int32_t k = i; k < j; ++k) FreeLine(lines_.data[k]);
        lines_.RemoveAt(i, j - i);
        reused_from = i;
        break;
      }
    }
    if (i >= lines_.count) {
      if (lines_.SetCount(i + 1) != kResultSuccess) {
        result = kResultOutOfMemory;
        break;
      }
      lines_.data[i] = RichTextLine{};
    }
    RichTextLine& line = lines_.data[i];
    line.start = p;
    line.run_index = ri;
    line.paragraph_index = pi;
    line.top = i == 0 ? 0 : lines_.data[i - 1].top + lines_.data[i - 1].height;
    // The empty line after a final break has no character of its own, so the last character is
    // measured to give it a height.
    const int32_t measured_from = std::min(p, length - 1);
    int32_t line_end = length - 1;
    const RichTextExtent size = renderer_.MeasureLine(text_width, text_, measured_from, &line_end, pi, ri);
    int32_t height = std::abs(RichTextUnitsToPixels(size.height));
    const int32_t content = std::abs(RichTextUnitsToPixels(size.width - std::nearbyint(size.height * 0.25)));
    const int32_t ascent = std::abs(RichTextUnitsToPixels(size.ascent));
    if (i == 0) {
      first_line_ascent_ = static_cast<float>(ascent) + margin_top_;
      // The top margin is part of the first line's height and picture, which is why its text is
      // drawn lower by y0.
      height += top_margin;
    }
    const bool final_empty = p == length;
    // When the text ends with a break, the line holding that break is not the last one; the empty
    // line after it takes the bottom margin.
    const bool last = final_empty || (line_end >= length - 1 && !ends_with_break);
    if (last) height += bottom_margin;
    line.height = height;
    result = SizeLineImages(line, width + height, height);
    if (result != kResultSuccess) break;
    // Trailing control characters such as breaks are not drawn. For the final empty line the range
    // is empty from the start.
    int32_t drawn_last = final_empty ? p - 1 : line_end;
    while (drawn_last >= p && buffer[drawn_last] < 32) --drawn_last;
    // The line's record was filled before this step, so its indexes may lie behind those in force
    // at its start. FindRunAt and FindParagraphAt walk forward from them for that reason.
    SkipRecords(text_, p, &pi, &ri);
    if (drawn_last >= p && line.text_image->HasPixels()) {
      int32_t x0 = left;
      const int32_t alignment = pi < text_.paragraphs.count ? text_.paragraphs.data[pi].alignment : 0;
      // With left 10, right 210 and content 100, centred text starts at 60 and right-aligned text
      // at 110.
      if (alignment == 1) x0 = left + (right - content - left) / 2;
      if (alignment == 2 || alignment == 4) x0 = right - content;
      const int32_t y0 = i == 0 ? top_margin : 0;
      const RichTextTarget target{line.text_image, {x0, y0, right, height}};
      int32_t segment_length = 0;
      // DrawLine gets copies, so whatever it does to the indexes leaves those for the next line
      // alone.
      int32_t dpi = pi, dri = ri;
      result = renderer_.DrawLine(text_, target, &segment_length, p, drawn_last, &dpi, &dri, y0 + ascent,
                                  line.plane_image);
      if (result != kResultSuccess) break;
    }
    ++i;
    if (final_empty) break;
    // Moves on by at least one character even if the measured end lies before p, so the loop must
    // finish.
    p = std::max(line_end, p) + 1;
  }
  int32_t shadows_to = lines_.count - 1;
  if (reused_from >= 0) {
    // Kept lines need no new drawing, but their starts shift by the growth and their tops follow
    // from the line before. The record indexes are looked up again because the edit may have added
    // or removed runs or paragraphs.
    for (int32_t k = reused_from; k < lines_.count; ++k) {
      RichTextLine& line = lines_.data[k];
      line.start += growth;
      line.top = lines_.data[k - 1].top + lines_.data[k - 1].height;
      line.run_index = std::max(text_.FindCharPropIndex(line.start), 0);
      line.paragraph_index = std::max(text_.FindParagraphIndex(line.start), 0);
    }
    // The first kept line has a new line above it, so its shadow is rebuilt too; the lines after
    // it keep theirs.
    shadows_to = reused_from;
  } else {
    // Old lines past the new end lose their pictures. After a failure the array keeps its length,
    // with those records left without pictures.
    for (int32_t k = i; k < lines_.count; ++k) FreeLine(lines_.data[k]);
    if (result == kResultSuccess) lines_.SetCount(std::max(i, 1));
  }
  if (result == kResultSuccess) {
    laid_out_length_ = length;
    laid_out_width_ = width;
  }
  Notify(kRichTextLinesChanged, 0, 0);
  const int32_t new_bottom = GetContentHeight() - scroll_;
  const Rect band = ClipRectToRect({0, band_top, width, std::max(old_bottom, new_bottom)}, {0, 0, width, GetHeight()});
  if (!band.IsEmpty()) InvalidateRect(band, 0);
  const ResultCode built = BuildLineShadows(shadows_from, std::min(shadows_to, lines_.count - 1));
  if (shadows == kResultSuccess) shadows = built;
  // A layout failure is reported ahead of a shadow failure.
  return result != kResultSuccess ? result : shadows;
}

ResultCode CRichTextWidget::OnSized() {
  if (GetWidth() <= 0 && auto_size_ == 0) return kResultSuccess;
  return RelayoutKeepSelection();
}

ResultCode CRichTextWidget::RelayoutKeepSelection() {
  const int32_t caret = GetCaretPosition();
  const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
  // Zero lines make Layout start from the top instead of near the caret.
  caret_column_ = caret_line_ = anchor_column_ = anchor_line_ = 0;
  const ResultCode result = Layout();
  UpdateCaretPositions();
  const RichTextCaretPlace c = LineColumnFromPosition(caret);
  const RichTextCaretPlace a = LineColumnFromPosition(anchor);
  caret_column_ = c.column;
  caret_line_ = c.line;
  anchor_column_ = a.column;
  anchor_line_ = a.line;
  UpdateCaretPositions();
  if (lines_.count > 0) EnsureLineVisible(caret_line_, 0);
  return result;
}

ResultCode CRichTextWidget::Rebuild() {
  // Both positions are read before the relayout, while the line table they refer to still stands.
  const int32_t caret = GetCaretPosition();
  const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
  const ResultCode result = RelayoutKeepSelection();
  SetCaretPosition(anchor, 0);
  SetCaretPosition(caret, 1);
  if (lines_.count > 0) EnsureLineVisible(caret_line_, 0);
  Notify(kRichTextLinesChanged, 0, 0);
  Notify(kRichTextRebuilt, 0, 0);
  return result;
}

// The given width includes the side margins. Empty text is a tenth as wide as it is high, but at
// least 4: a height of 30 gives 4, and 60 gives 6.
Point CRichTextWidget::MeasureContent(int32_t max_width) {
  const int32_t margins_x = Round(margin_left_ + margin_right_);
  if (!text_.text.IsEmpty()) {
    const Point size = renderer_.MeasureText(text_, max_width - margins_x);
    return {margins_x + size.x, size.y + Round(margin_top_ + margin_bottom_)};
  }
  const int32_t h = GetEmptyLineHeight(1);
  return {std::max(h / 10, 4), h};
}

ResultCode CRichTextWidget::AutoSize() {
  // The width is so large that ordinary text ends its lines at breaks rather than by wrapping.
  const Point size = MeasureContent(1000000);
  const Point origin = GetPosition();
  const ResultCode sized = SetSize(size.x, size.y, 1);
  if (sized != kResultSuccess) return sized;
  if (GetPosition() == origin) return Layout();
  return kResultSuccess;
}

// ---- positions ----

int32_t CRichTextWidget::PositionFromLineColumn(int32_t column, int32_t line) const {
  const int32_t length = text_.text.GetLength();
  if (lines_.count == 0 || length == 0) return 0;
  line = std::clamp(line, 0, lines_.count - 1);
  const int32_t start = lines_.data[line].start;
  // The span includes the character that ends the line, so the largest column on a line before the
  // last gives the next line's start.
  const int32_t span = line + 1 < lines_.count ? lines_.data[line + 1].start - start : length - start;
  return start + std::clamp(column, 0, std::max(span, 0));
}

RichTextCaretPlace CRichTextWidget::LineColumnFromPosition(int32_t position) const {
  int32_t low = 0, high = lines_.count - 1, found = -1;
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    if (lines_.data[mid].start <= position) {
      found = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  if (found < 0) return {position, 0};
  return {position - lines_.data[found].start, found};
}

int32_t CRichTextWidget::GetCaretPosition() const { return PositionFromLineColumn(caret_column_, caret_line_); }
RichTextCaretPlace CRichTextWidget::GetCaretLineColumn() const { return {caret_column_, caret_line_}; }

// With width 200 and side margins 10 and 30, centred gives 90 and right-aligned 170. An unknown
// alignment gives -1, on which UpdateCaretPositions leaves its tables alone.
int32_t CRichTextWidget::EmptyLineX() const {
  const int32_t alignment = text_.paragraphs.count > 0 ? text_.paragraphs.data[0].alignment : 0;
  const int32_t w = GetWidth() - Round(margin_left_) - Round(margin_right_);
  switch (alignment) {
    case 1:
      return Round(w * 0.5 + margin_left_);
    case 2:
    case 4:
      return GetWidth() - Round(margin_right_);
    case 0:
    case 3:
      return Round(margin_left_);
    default:
      return -1;
  }
}

// Fills one x for each caret column, the place after the last character included. The line must be
// a valid index; the callers clamp it first.
ResultCode CRichTextWidget::LinePositions(int32_t line, int32_t column_count, vCArray<int32_t>& positions) {
  if (positions.SetCount(column_count) != kResultSuccess) return kResultOutOfMemory;
  const RichTextLine& record = lines_.data[line];
  if (record.start >= text_.text.GetLength()) {
    // The empty line after a final break: placed by the paragraph it ends.
    int32_t pi = std::max(text_.FindParagraphIndex(text_.text.GetLength() - 1), 0);
    const int32_t alignment = pi < text_.paragraphs.count ? text_.paragraphs.data[pi].alignment : 0;
    int32_t x = Round(margin_left_);
    if (alignment == 1) x = Round(TextWidth() * 0.5 + margin_left_);
    if (alignment == 2 || alignment == 4) x = GetWidth() - Round(margin_right_);
    for (int32_t i = 0; i < positions.count; ++i) positions.data[i] = x;
    return kResultSuccess;
  }
  int32_t height = 0;
  return renderer_.ComputeCaretPositions(text_, record.start, positions, Round(margin_left_),
                                         Round(margin_left_ + TextWidth()), &height, record.run_index,
                                         record.paragraph_index);
}

// Clamps the caret and anchor to the present lines and refills their x tables. Call it after a
// layout or after moving either of them.
ResultCode CRichTextWidget::UpdateCaretPositions() {
  if (!text_.text.IsEmpty()) {
    // Once there is text, its own runs set the style, so the style kept for typing into an empty
    // widget is dropped.
    typing_pending_ = 0;
    empty_text_typing_ = 0;
  }
  if (TextWidth() <= 0 || lines_.count == 0 || text_.text.IsEmpty()) {
    caret_column_ = caret_line_ = anchor_column_ = anchor_line_ = 0;
    const int32_t x = EmptyLineX();
    if (x < 0) return kResultSuccess;
    if (caret_positions_.SetCount(1) != kResultSuccess || anchor_positions_.SetCount(1) != kResultSuccess) {
      return kResultOutOfMemory;
    }
    caret_positions_.data[0] = x;
    anchor_positions_.data[0] = x;
    return kResultSuccess;
  }
  // The line is clamped before the column, as the column's limit depends on the line.
  caret_line_ = std::clamp(caret_line_, 0, lines_.count - 1);
  caret_column_ = std::clamp(caret_column_, 0, CaretLineLength(caret_line_));
  ResultCode result = LinePositions(caret_line_, CaretLineLength(caret_line_) + 1, caret_positions_);
  if (result != kResultSuccess) return result;
  anchor_line_ = std::clamp(anchor_line_, 0, lines_.count - 1);
  anchor_column_ = std::clamp(anchor_column_, 0, CaretLineLength(anchor_line_));
  // Both ends on one line share the same places, so the table is copied rather than measured
  // twice.
  if (anchor_line_ == caret_line_) {
    if (anchor_positions_.SetCount(caret_positions_.count) != kResultSuccess) return kResultOutOfMemory;
    for (int32_t i = 0; i < caret_positions_.count; ++i) anchor_positions_.data[i] = caret_positions_.data[i];
    return kResultSuccess;
  }
  return LinePositions(anchor_line_, CaretLineLength(anchor_line_) + 1, anchor_positions_);
}

namespace {

// Expects positions that rise from left to right. With 10, 20 and 30, an x of 24 gives column 1,
// and a tie at 25 goes to column 2. An x past the end gives the last column, and an empty table
// gives 0.
int32_t NearestColumn(const vCArray<int32_t>& positions, int32_t x) {
  int32_t column = 0;
  for (int32_t k = 1; k < positions.count; ++k) {
    column = k;
    if (positions.data[k] >= x) {
      if (std::abs(positions.data[k - 1] - x) < std::abs(positions.data[k] - x)) column = k - 1;
      break;
    }
  }
  return column;
}

}  // namespace

// caret_line_ must be set beforehand, since the update fills the table for that line and the
// search then reads it.
void CRichTextWidget::SetCaretColumnFromX(int32_t x) {
  caret_column_ = 0;
  UpdateCaretPositions();
  caret_column_ = NearestColumn(caret_positions_, x);
}

void CRichTextWidget::SetAnchorColumnFromX(int32_t x) {
  anchor_column_ = 0;
  UpdateCaretPositions();
  anchor_column_ = NearestColumn(anchor_positions_, x);
}

// The margins inside the first and last lines' heights are left out, so the caret spans just the
// text. It gets a pixel wider per 40 pixels of line height: at x 50 and height 40 it runs from 48
// to 50. At the left edge it stays at least one pixel wide.
Rect CRichTextWidget::GetCaretRect() const {
  if (lines_.count == 0) return {};
  const int32_t line = std::clamp(caret_line_, 0, lines_.count - 1);
  const RichTextLine& record = lines_.data[line];
  int32_t a = Round(margin_left_);
  if (caret_positions_.count > 0) a = caret_positions_.data[std::clamp(caret_column_, 0, caret_positions_.count - 1)] - 1;
  int32_t top = record.top - scroll_;
  if (line == 0) top += Round(margin_top_);
  int32_t bottom = record.top - scroll_ + record.height;
  if (line == lines_.count - 1) bottom -= Round(margin_bottom_);
  return {std::max(a - 1, 0), top, (a < 1 ? 1 : a) + record.height / 40, bottom};
}

// Above the first line gives -1, while below the last gives the last line. A line's bottom edge
// already belongs to the next line.
int32_t CRichTextWidget::LineAtY(int32_t y) const {
  if (y < -scroll_ || lines_.count == 0) return -1;
  for (int32_t i = 0; i < lines_.count; ++i) {
    if (lines_.data[i].top + lines_.data[i].height > y + scroll_) return i;
  }
  return lines_.count - 1;
}

// Looks at the caret's line alone and gives the last column at or left of x, without rounding to
// the nearest as NearestColumn does. Left of the first column gives -1.
int32_t CRichTextWidget::ColumnAtX(int32_t x) const {
  int32_t column = -1;
  for (int32_t i = 0; i < caret_positions_.count; ++i) {
    if (caret_positions_.data[i] <= x) column = i;
  }
  return column;
}

int32_t CRichTextWidget::IsLineVisible(int32_t line) const {
  if (line < 0 || line >= lines_.count) return 0;
  const int32_t rel = lines_.data[line].top - scroll_;
  return rel < ViewHeight() && rel > 1 - lines_.data[line].height ? 1 : 0;
}

int32_t CRichTextWidget::GetLineTop(int32_t line) const {
  if (line < 0 || line >= lines_.count) return 0;
  return lines_.data[line].top - scroll_;
}

// This is the last pixel row inside the line, so a line at top 0 with height 20 gives 19 when
// unscrolled.
int32_t CRichTextWidget::GetLineBottom(int32_t line) const {
  if (line < 0 || line >= lines_.count) return 0;
  return lines_.data[line].top + lines_.data[line].height - scroll_ - 1;
}

// The line is just a hint for where to start; a wrong one costs a search from the first run but
// does not change the result. Gives -1 when there are no runs or the first starts after the
// position.
int32_t CRichTextWidget::FindRunAt(int32_t position, int32_t line) {
  if (text_.runs.count == 0) return -1;
  int32_t i = 0;
  if (line >= 0 && line < lines_.count) i = std::clamp(lines_.data[line].run_index, 0, text_.runs.count - 1);
  if (text_.runs.data[i].start > position) i = 0;
  if (text_.runs.data[i].start > position) return -1;
  while (i + 1 < text_.runs.count && text_.runs.data[i + 1].start <= position) ++i;
  return i;
}

int32_t CRichTextWidget::FindParagraphAt(int32_t position, int32_t line) {
  if (text_.paragraphs.count == 0) return -1;
  int32_t i = 0;
  if (line >= 0 && line < lines_.count) {
    i = std::clamp(lines_.data[line].paragraph_index, 0, text_.paragraphs.count - 1);
  }
  if (text_.paragraphs.data[i].start > position) i = 0;
  if (text_.paragraphs.data[i].start > position) return -1;
  while (i + 1 < text_.paragraphs.count && text_.paragraphs.data[i + 1].start <= position) ++i;
  return i;
}

int32_t CRichTextWidget::Notify(uint32_t message, int32_t a, int32_t b) {
  if (listener_ == nullptr) return 0;
  return listener_->HandleAppMessage(message, this, a, b);
}

int32_t CRichTextWidget::CtrlDown() const { return GetApp() != nullptr ? GetApp()->IsControlDownForInput() : 0; }
int32_t CRichTextWidget::ShiftDown() const { return GetApp() != nullptr ? GetApp()->IsShiftDownForInput() : 0; }

// ---- plain settings ----

void CRichTextWidget::SetCaretBlinkTime(int32_t milliseconds) {
  CTimeTrack* track = NewBlinkTrack(milliseconds);
  if (track == nullptr) return;
  delete blink_track_;
  blink_track_ = track;
}

int32_t CRichTextWidget::GetCaretBlinkTime() const {
  return static_cast<int32_t>(blink_track_ != nullptr ? blink_track_->GetDuration() : 0.0f);
}

void CRichTextWidget::ResetClickCount() { click_count_ = 0; }
const char16_t* CRichTextWidget::GetTextBuffer() const { return text_.GetTextBuffer(); }
// Changes made through this reference are not laid out here; Rebuild does that.
CRichText& CRichTextWidget::GetRichText() { return text_; }
int32_t CRichTextWidget::GetSecondPlane() const { return second_plane_; }
int32_t CRichTextWidget::GetWheelStep() const { return wheel_step_; }
void CRichTextWidget::SetWheelStep(int32_t step) { wheel_step_ = step; }
int32_t CRichTextWidget::GetScroll() const { return scroll_; }

ResultCode CRichTextWidget::SetSecondPlane(int32_t on, int32_t refresh) {
  on = on != 0 ? 1 : 0;
  if (on == second_plane_) return kResultSuccess;
  second_plane_ = on;
  const RichTextCaretPlace caret{caret_column_, caret_line_};
  const RichTextCaretPlace anchor{anchor_column_, anchor_line_};
  // Zero lines force a layout from the top, so the lines gain or lose their second picture. The
  // caret's line and column are put back as they were, since this setting does not alter the
  // wrapping.
  caret_line_ = anchor_line_ = 0;
  const ResultCode result = Layout();
  caret_column_ = caret.column;
  caret_line_ = caret.line;
  anchor_column_ = anchor.column;
  anchor_line_ = anchor.line;
  UpdateCaretPositions();
  if (lines_.count > 0) EnsureLineVisible(caret_line_, 0);
  if (refresh) Refresh();
  return result;
}

ResultCode CRichTextWidget::SetMargins(float left, float top, float right, float bottom, int32_t refresh) {
  margin_left_ = left;
  margin_top_ = top;
  margin_right_ = right;
  margin_bottom_ = bottom;
  ResultCode result = kResultSuccess;
  // Before the first layout the margins are just stored. Afterwards the caret and anchor return by
  // line and column, and UpdateCaretPositions clamps them to the new lines.
  if (lines_.count > 0) {
    const RichTextCaretPlace caret{caret_column_, caret_line_};
    const RichTextCaretPlace anchor{anchor_column_, anchor_line_};
    caret_line_ = anchor_line_ = 0;
    result = Layout();
    caret_column_ = caret.column;
    caret_line_ = caret.line;
    anchor_column_ = anchor.column;
    anchor_line_ = anchor.line;
    UpdateCaretPositions();
    EnsureLineVisible(caret_line_, 0);
  }
  InvalidateFrame(refresh);
  return result;
}

ResultCode CRichTextWidget::SetDefaultColour(uint32_t rgb, int32_t refresh) {
  // The top byte is forced to full, so 0x112233 is stored as 0xFF112233.
  text_.defaultColour = rgb | 0xFF000000u;
  ResultCode result = kResultSuccess;
  // The colour is drawn into the line pictures, so a repaint alone would not show it.
  if (!text_.text.IsEmpty() && lines_.count > 0) result = RelayoutKeepSelection();
  if (refresh) Refresh();
  return result;
}

void CRichTextWidget::SetSelectionColour(uint32_t rgb, int32_t refresh) {
  selection_colour_ = rgb | 0xFF000000u;
  // The selection colour needs no new layout, just a repaint while something is selected.
  if (HasSelection()) InvalidateFrame(0);
  if (refresh) Refresh();
}
