/*
 * Keeps one string, a table of line starts and two (column, line) pairs in step while the user
 * types, clicks and pastes. An edit changes text_ first and then goes through FinishEdit, which
 * rewraps from the edited line, turns the new caret index back into a position, measures and
 * scrolls. Mouse and keyboard handlers set caret_line_ and caret_column_ directly, so they call
 * UpdateLinePositions afterwards to clamp the pairs and reload the pixel positions that
 * GetCaretRect and the hit tests read. Character indexes survive a rewrap but (column, line) pairs
 * do not, so positions are carried across one as indexes.
 */
#include "framework/text_widgets/multi_line_edit.h"

#include <algorithm>
#include <cstdlib>

#include "framework/core/error_report.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/time_track.h"
#include "platform/clock.h"

namespace {

// Both codes count because InsertText, unlike SetText, does not turn line feeds into carriage
// returns, so a 10 can be present in text_.
bool IsBreak(char16_t c) { return c == 13 || c == 10; }

CTimeTrack* NewBlinkTrack(int32_t milliseconds) {
  return new CTimeTrack(0.0f, 100.0f, static_cast<float>(milliseconds), 2.0f, CTimeTrack::kModeBackAndForth, 1);
}

}  // namespace

CMLTxEdWidget::CMLTxEdWidget() {
  colour_ = 0xFFFFFFFFu;
  even_row_colour_ = 0xFFFFFFFFu;
  selected_row_colour_ = 0xA0000000u;
  cell_padding_ = 8;
  // The two styles share font and size and differ in colour, so pixel positions measured with
  // text_style_ also fit text shown as selected. Changing one font alone would break that match.
  text_style_.font_name = u"Helvetica";
  text_style_.point_size = 14.0f;
  text_style_.colour = 0xFF000000u;
  text_style_.alignment = CTextRenderer::kAlignLeft;
  selected_text_style_.font_name = u"Helvetica";
  selected_text_style_.point_size = 14.0f;
  selected_text_style_.colour = 0xFFFFFFFFu;
  selected_text_style_.alignment = CTextRenderer::kAlignLeft;
  text_shadow_ = 0;
  // The table's row selection is switched off; caret and anchor are the selection here.
  selectable_ = 0;
  multi_select_ = 0;
  AddEventMask(0xFFFFFFFFu, 0);
  SetFocusOnClick(1);
  blink_track_ = NewBlinkTrack(blink_time_);
}

CMLTxEdWidget::~CMLTxEdWidget() { delete blink_track_; }

uint32_t CMLTxEdWidget::GetTypeTag() const { return WidgetTypeTag::kMLTxEdWidget; }

// ---- lines ----

int32_t CMLTxEdWidget::LineLength(int32_t line) const {
  if (line < 0 || line >= rows_.count) return 0;
  const int32_t start = LineStart(line);
  if (line == rows_.count - 1) return std::max(text_.GetLength() - start, 0);
  return std::max(LineStart(line + 1) - start - 1, 0);
}

void CMLTxEdWidget::GetLineText(vCString* out, int32_t line) const {
  if (line < 0 || line >= rows_.count) {
    *out = vCString();
    return;
  }
  *out = text_.Mid(LineStart(line), LineLength(line));
}

int32_t CMLTxEdWidget::IsJustifiedPlainLine(int32_t line) const {
  // The last line of a paragraph is not stretched.
  if (line >= rows_.count - 1) return 1;
  const int32_t next = LineStart(line + 1);
  return next > 0 && next <= text_.GetLength() && IsBreak(text_[next - 1]) ? 1 : 0;
}

// Rewrap breaks lines at this width and MeasureLine stretches justified lines to it, so the two
// must keep using the same value.
int32_t CMLTxEdWidget::UsableWidth() const {
  return (columns_.count == 1 ? GetWidth() : columns_.data[0].width) - cell_padding_;
}

// Horizontal shift of a line's text, not counting the cell padding that GetCaretRect adds and
// PointToCaret takes off. Hit testing subtracts the shift and caret placement adds it, so both
// follow the alignment.
int32_t CMLTxEdWidget::LineOffset(int32_t line) const {
  if (rows_.count == 0 || line < 0 || line >= rows_.count || text_.IsEmpty()) return 0;
  const int32_t alignment = GetColumnAlignment(0);
  if (alignment == CTextRenderer::kAlignLeft) return 0;
  if (alignment == CTextRenderer::kAlignJustify) {
    // A stretched line starts at the cell's left edge, without the padding.
    return IsJustifiedPlainLine(line) ? 0 : -cell_padding_;
  }
  vCString own;
  GetLineText(&own, line);
  // With width 200, padding 8 and text 84 wide, the spare is 200 - 16 - 84 = 100: a centred line
  // moves by 50, and any alignment not handled above moves by the full 100.
  const int32_t spare =
      GetWidth() - 2 * cell_padding_ - const_cast<CTextRenderer&>(text_style_).MeasureWidth(own);
  return alignment == CTextRenderer::kAlignCentre ? spare / 2 : spare;
}

int32_t CMLTxEdWidget::PositionToIndex(int32_t column, int32_t line) const {
  if (rows_.count == 0) return 0;
  line = std::clamp(line, 0, rows_.count - 1);
  const int32_t start = LineStart(line);
  column = std::max(column, 0);
  if (line < rows_.count - 1) {
    const int32_t next = LineStart(line + 1);
    if (column >= next - start) return next;
    return start + column;
  }
  return std::min(start + column, text_.GetLength());
}

void CMLTxEdWidget::IndexToPosition(TextPosition* out, int32_t index) const {
  int32_t line = 0;
  // Line starts rise with the line, so the last one at or before the index
  // is found by bisection.
  int32_t low = 0, high = rows_.count - 1;
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    if (LineStart(mid) <= index) {
      line = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  out->line = line;
  out->column = rows_.count > 0 ? index - LineStart(line) : index;
}

// Rebuilds the line table from just before caret_line_, which serves as an input: callers set it
// to the first line that changed, or to 0 for a full rebuild. Caret and anchor are not adjusted
// here, so callers must map them onto the new table themselves.
ResultCode CMLTxEdWidget::Rewrap() {
  const int32_t old_count = rows_.count;
  // An edit can let a word move back to the line above, so the start of that line is worked out
  // afresh too. With caret_line_ 5, k is 4: rows 0 to 3 stay, and wrapping resumes at the start of
  // row 3 to produce row 4 and those after it.
  const int32_t k = std::min(std::max(caret_line_ - 1, 0), rows_.count);
  for (int32_t r = k; r < rows_.count; ++r) FreeRowRecord(rows_.data[r]);
  rows_.SetCount(k);
  int32_t p;
  // The first row exists even for empty text, since the loop below adds a row only for a line that
  // follows another.
  if (k == 0) {
    if (AddRow(0) != kResultSuccess) return kResultOutOfMemory;
    rows_.data[0]->value = 0;
    p = 0;
  } else {
    p = LineStart(k - 1);
  }
  const int32_t width = UsableWidth();
  const int32_t length = text_.GetLength();
  const char16_t* text = text_.c_str();
  while (p < length) {
    if (!IsBreak(text[p])) {
      // At least one character a line, so a width nothing fits in still ends.
      const int32_t n = text_style_.FindLineBreak(text + p, width);
      p += std::max(n, 1);
      // Text that runs out here gets no further row, while a trailing break does: "\r" leaves rows
      // starting at 0 and 1, the second one empty, so the caret can stand after the break.
      if (p < 1 || p >= length) break;
    }
    if (AddRow(0) != kResultSuccess) return kResultOutOfMemory;
    // The break is stepped over before the start is stored, so the new line begins with the
    // character after it.
    if (IsBreak(text[p])) ++p;
    rows_.data[rows_.count - 1]->value = p;
  }
  const int32_t top = std::max(RowToY(k), 0);
  // The larger of the two row counts sets the lower edge, so rows that vanished when the text
  // shrank are painted over as well.
  const int32_t bottom = std::min(RowToY(std::max(old_count, rows_.count)), GetHeight());
  const Rect band{0, top, GetWidth(), std::max(bottom, top)};
  const ResultCode result = RenderRect(band);
  InvalidateRect(band, 0);
  return result;
}

// Caret and anchor are saved as indexes through the old table before anything is reset, then
// looked up in the new one. Zeroing caret_line_ is what makes Rewrap start at the first line.
ResultCode CMLTxEdWidget::RewrapAll() {
  const int32_t caret = GetCaretIndex();
  const int32_t anchor = PositionToIndex(anchor_column_, anchor_line_);
  caret_column_ = caret_line_ = anchor_column_ = anchor_line_ = 0;
  const ResultCode result = Rewrap();
  TextPosition position;
  IndexToPosition(&position, caret);
  caret_column_ = position.column;
  caret_line_ = position.line;
  IndexToPosition(&position, anchor);
  anchor_column_ = position.column;
  anchor_line_ = position.line;
  UpdateLinePositions();
  ScrollToRow(caret_line_, 0);
  return result;
}

// Fills one pixel position per caret stop, so a line of n characters gets n + 1 entries. They are
// zeroed first, which leaves an empty line with the single entry 0.
ResultCode CMLTxEdWidget::MeasureLine(int32_t line, vCArray<int32_t>* positions) {
  vCString own;
  GetLineText(&own, line);
  if (positions->SetCount(own.GetLength() + 1) != kResultSuccess) return kResultOutOfMemory;
  for (int32_t i = 0; i < positions->count; ++i) positions->data[i] = 0;
  if (own.IsEmpty()) return kResultSuccess;
  float justify = 0.0f;
  const int32_t alignment = text_style_.alignment;
  if (alignment == CTextRenderer::kAlignJustify) {
    if (IsJustifiedPlainLine(line)) {
      // The shared text_style_ is switched to left alignment for this one measurement and put back
      // below. A return between the two would leave the whole editor left-aligned.
      text_style_.alignment = CTextRenderer::kAlignLeft;
    } else {
      justify = static_cast<float>(UsableWidth());
    }
  }
  const ResultCode result = text_style_.GetCharPositions(own, positions->data, justify);
  text_style_.alignment = alignment;
  return result;
}

// Clamps both pairs to the current table and reloads the two position arrays. Call it after any
// change to caret_line_ or anchor_line_; until then the arrays still describe the previous line
// and GetCaretRect would place the caret by them.
ResultCode CMLTxEdWidget::UpdateLinePositions() {
  if (rows_.count == 0 || text_.IsEmpty()) {
    caret_column_ = caret_line_ = anchor_column_ = anchor_line_ = 0;
    caret_positions_.SetCount(1);
    anchor_positions_.SetCount(1);
    if (caret_positions_.count == 1) caret_positions_.data[0] = 0;
    if (anchor_positions_.count == 1) anchor_positions_.data[0] = 0;
    return caret_positions_.count == 1 && anchor_positions_.count == 1 ? kResultSuccess : kResultOutOfMemory;
  }
  caret_line_ = std::clamp(caret_line_, 0, rows_.count - 1);
  caret_column_ = std::clamp(caret_column_, 0, LineLength(caret_line_));
  anchor_line_ = std::clamp(anchor_line_, 0, rows_.count - 1);
  anchor_column_ = std::clamp(anchor_column_, 0, LineLength(anchor_line_));
  ResultCode result = MeasureLine(caret_line_, &caret_positions_);
  if (result != kResultSuccess) return result;
  // Caret and anchor usually share a line, so the positions are copied instead of being measured a
  // second time.
  if (anchor_line_ == caret_line_) {
    result = anchor_positions_.SetCount(caret_positions_.count);
    if (result != kResultSuccess) return result;
    for (int32_t i = 0; i < caret_positions_.count; ++i) anchor_positions_.data[i] = caret_positions_.data[i];
    return kResultSuccess;
  }
  return MeasureLine(anchor_line_, &anchor_positions_);
}

// Picks the caret stop nearest to the target, a tie going to the right. With positions 0, 10, 20,
// target 14 gives column 1 (distance 4 against 6) and target 15 gives column 2. A target beyond
// the last entry gives the last column.
int32_t CMLTxEdWidget::ColumnFromX(const vCArray<int32_t>& positions, int32_t target) const {
  int32_t column = 0;
  for (int32_t k = 1; k < positions.count; ++k) {
    column = k;
    if (positions.data[k] >= target) {
      if (std::abs(positions.data[k - 1] - target) < std::abs(positions.data[k] - target)) column = k - 1;
      break;
    }
  }
  return column;
}

// Expects caret_line_ to be set already and x to exclude the cell padding. The positions are
// reloaded first, because the caller has usually just moved to another line.
void CMLTxEdWidget::SetCaretColumnFromX(int32_t x) {
  UpdateLinePositions();
  caret_column_ = ColumnFromX(caret_positions_, x - LineOffset(caret_line_));
}

void CMLTxEdWidget::SetAnchorColumnFromX(int32_t x) {
  UpdateLinePositions();
  anchor_column_ = ColumnFromX(anchor_positions_, x - LineOffset(anchor_line_));
}

// ---- caret ----

Rect CMLTxEdWidget::GetCaretRect() const {
  int32_t at = 0;
  // The caret stands one pixel left of the character's edge. Column 0, or a column the array does
  // not cover, falls back to the start of the line.
  if (caret_column_ > 0 && caret_column_ < caret_positions_.count) at = caret_positions_.data[caret_column_] - 1;
  const int32_t x = LineOffset(caret_line_) + cell_padding_ + at;
  const int32_t y = RowToY(caret_line_);
  return {x, y, x + 2, y + row_height_ - 1};
}

// Handlers call this twice: with restart 0 before moving the caret, which marks the old rectangle
// for repainting, and with restart 1 afterwards, which marks the new one and begins a fresh blink
// period. Skipping the first call could leave the old caret on screen.
void CMLTxEdWidget::ShowCaret(int32_t restart, int32_t refresh) {
  if (restart) {
    blink_track_->GetTimer().Reset();
    blink_value_ = static_cast<int32_t>(blink_track_->GetValue());
  } else {
    blink_value_ = 0;
  }
  InvalidateRect(GetCaretRect(), refresh);
}

// While the widget has focus this lasts only until OnHeartbeat next samples a different value from
// the blink track.
void CMLTxEdWidget::HideCaret(int32_t invalidate) {
  blink_value_ = 1;
  if (invalidate) InvalidateFrame(1);
}

void CMLTxEdWidget::RestartBlink() {
  blink_track_->GetTimer().Reset();
  blink_value_ = 0;
  InvalidateFrame(1);
}

void CMLTxEdWidget::SetBlinkTime(int32_t milliseconds) {
  CTimeTrack* track = NewBlinkTrack(milliseconds);
  if (track == nullptr) return;
  delete blink_track_;
  blink_track_ = track;
  blink_time_ = milliseconds;
}

int32_t CMLTxEdWidget::GetBlinkTime() const { return blink_time_; }

void CMLTxEdWidget::InvalidateLines(int32_t first, int32_t last) {
  // Callers pass old and new caret lines in either order, depending on which way the caret moved.
  if (first > last) std::swap(first, last);
  const Rect band = ClipRectToRect({0, RowToY(first), GetWidth(), RowToY(last) + row_height_},
                                   {0, 0, GetWidth(), GetHeight()});
  InvalidateRect(band, 0);
}

// ---- selection ----

void CMLTxEdWidget::SelectionRange(int32_t* low, int32_t* high) const {
  const int32_t caret = GetCaretIndex();
  const int32_t anchor = PositionToIndex(anchor_column_, anchor_line_);
  *low = std::min(caret, anchor);
  *high = std::max(caret, anchor);
}

// The caret goes to the start and the anchor to the end, so the view scrolls to the first line. A
// fourth quick click in OnLeftDown selects the same text the other way round.
void CMLTxEdWidget::SelectAllText(int32_t refresh) {
  ShowCaret(0, 0);
  caret_column_ = caret_line_ = 0;
  TextPosition end;
  IndexToPosition(&end, text_.GetLength());
  anchor_column_ = end.column;
  anchor_line_ = end.line;
  UpdateLinePositions();
  ScrollToRow(caret_line_, 1);
  InvalidateFrame(refresh);
}

ResultCode CMLTxEdWidget::CollapseSelection(int32_t refresh) {
  ShowCaret(0, 0);
  anchor_column_ = caret_column_;
  anchor_line_ = caret_line_;
  const ResultCode result = UpdateLinePositions();
  ScrollToRow(caret_line_, 0);
  InvalidateFrame(refresh);
  return result;
}

void CMLTxEdWidget::ResetClickCount() {
  click_count_ = 0;
  // A line number far outside the table, so the next press does not match it and counts as a first
  // click.
  last_press_line_ = -999;
}

void CMLTxEdWidget::GetSelectedText(vCString* out, int32_t whole_if_none) const {
  if (!HasSelection()) {
    *out = whole_if_none ? text_ : vCString();
    return;
  }
  int32_t low, high;
  SelectionRange(&low, &high);
  *out = text_.Mid(low, high - low);
}

void CMLTxEdWidget::SetCaretIndex(int32_t index, int32_t extend) {
  const int32_t had_selection = HasSelection();
  // The old range is taken before the caret moves, so that the former highlight is repainted along
  // with the new one.
  const int32_t old_low = std::min(caret_line_, anchor_line_), old_high = std::max(caret_line_, anchor_line_);
  TextPosition position;
  IndexToPosition(&position, std::clamp(index, 0, text_.GetLength()));
  caret_column_ = position.column;
  caret_line_ = position.line;
  if (!extend) {
    anchor_column_ = caret_column_;
    anchor_line_ = caret_line_;
  }
  UpdateLinePositions();
  ScrollToRow(caret_line_, 0);
  if (had_selection || extend) {
    InvalidateLines(std::min(old_low, caret_line_), std::max(old_high, caret_line_));
  }
  Refresh();
}

int32_t CMLTxEdWidget::GetCaretIndex() const { return PositionToIndex(caret_column_, caret_line_); }
void CMLTxEdWidget::GetCaret(TextPosition* out) const { *out = {caret_column_, caret_line_}; }

// ---- editing ----

ResultCode CMLTxEdWidget::SetText(const char16_t* text, int32_t refresh) {
  ShowCaret(0, 0);
  text_ = text != nullptr ? text : u"";
  text_.ReplaceChar(10, 13);
  caret_column_ = caret_line_ = anchor_column_ = anchor_line_ = 0;
  ResultCode result = kResultSuccess;
  // Without a width there is nothing to wrap to; OnSized wraps non-empty text once the widget has
  // a size.
  if (GetWidth() > 0) result = RewrapAll();
  if (refresh) Refresh();
  return result;
}

const char16_t* CMLTxEdWidget::GetTextBuffer() const { return text_.c_str(); }
const vCString& CMLTxEdWidget::GetTextString() const { return text_; }

// Last step of each edit, to be called after text_ has changed but while the line table is still
// the old one. The order inside matters: the edit's start is looked up before Rewrap, the caret
// index after it.
ResultCode CMLTxEdWidget::FinishEdit(int32_t edit_start, int32_t caret_index) {
  // The lines before the edit are unchanged, so the old table still finds the
  // line it starts on; rewrapping goes from there.
  TextPosition start;
  IndexToPosition(&start, edit_start);
  caret_line_ = start.line;
  const ResultCode result = Rewrap();
  TextPosition position;
  IndexToPosition(&position, std::clamp(caret_index, 0, text_.GetLength()));
  caret_column_ = anchor_column_ = position.column;
  caret_line_ = anchor_line_ = position.line;
  UpdateLinePositions();
  ScrollToRow(caret_line_, 1);
  Refresh();
  return result;
}

// Leaves the line table out of date, so each path after it must reach FinishEdit. With nothing
// selected, the returned start is the caret's index, which lets the insert methods treat both
// cases alike.
int32_t CMLTxEdWidget::RemoveSelectionText() {
  int32_t low, high;
  SelectionRange(&low, &high);
  if (high > low) text_.Delete(low, high - low);
  return low;
}

ResultCode CMLTxEdWidget::DeleteSelection(int32_t clear_if_none, int32_t refresh) {
  int32_t start;
  if (HasSelection()) {
    start = RemoveSelectionText();
  } else if (clear_if_none) {
    text_.Delete(0, text_.GetLength());
    start = 0;
  } else {
    if (refresh) Refresh();
    return kResultSuccess;
  }
  const ResultCode result = FinishEdit(start, start);
  if (refresh) Refresh();
  return result;
}

// Replaces the selection, or inserts at the caret if there is none. max_length_ is not consulted
// here; Paste tests it before calling.
ResultCode CMLTxEdWidget::InsertText(const char16_t* text, int32_t refresh) {
  if (text == nullptr) return DeleteSelection(0, refresh);
  const int32_t start = RemoveSelectionText();
  const vCString inserted(text);
  if (text_.Insert(inserted, start) != kResultSuccess) {
    // The selection is already gone when the insertion fails, so the edit is still finished to
    // bring lines and caret in step with the shorter text.
    FinishEdit(start, start);
    return kResultOutOfMemory;
  }
  const ResultCode result = FinishEdit(start, start + inserted.GetLength());
  if (refresh) Refresh();
  return result;
}

ResultCode CMLTxEdWidget::InsertChar(char16_t character) {
  const int32_t start = RemoveSelectionText();
  if (text_.InsertChar(character, start) != kResultSuccess) {
    FinishEdit(start, start);
    return kResultOutOfMemory;
  }
  return FinishEdit(start, start + 1);
}

ResultCode CMLTxEdWidget::DeleteChar(int32_t backward) {
  if (HasSelection()) {
    const int32_t start = RemoveSelectionText();
    return FinishEdit(start, start);
  }
  const int32_t caret = GetCaretIndex();
  if (backward) {
    // At the start of the text there is nothing before the caret, and at the end nothing after it;
    // both count as success and leave the text unchanged.
    if (caret == 0) return kResultSuccess;
    text_.Delete(caret - 1, 1);
    return FinishEdit(caret - 1, caret - 1);
  }
  if (caret >= text_.GetLength()) return kResultSuccess;
  text_.Delete(caret, 1);
  return FinishEdit(caret, caret);
}

// ---- clipboard ----

ResultCode CMLTxEdWidget::Copy() {
  vCString selected;
  GetSelectedText(&selected, 0);
  return CopyEditTextToClipboard(selected, false);
}

ResultCode CMLTxEdWidget::Cut() {
  vCString selected;
  GetSelectedText(&selected, 0);
  // With nothing selected the clipboard is left as it was. Below, the text is deleted only after
  // the copy has succeeded, so a clipboard failure loses nothing.
  if (selected.IsEmpty()) return kResultSuccess;
  const ResultCode result = CopyEditTextToClipboard(selected, true);
  if (result != kResultSuccess) return result;
  return DeleteSelection(0, 1);
}

ResultCode CMLTxEdWidget::Paste() {
  vCString text;
  const ResultCode result = GetApp() != nullptr ? GetApp()->PasteTextFromClipboard(text) : kResultHandled;
  // kResultHandled, also used when there is no application, ends the paste quietly without an
  // error report.
  if (result == kResultHandled) return kResultSuccess;
  if (result != kResultSuccess) {
    ReportError(result, vCString(u"Failed to paste clipboard text."));
    return result;
  }
  // Two-character breaks shrink to one carriage return, so "a\r\nb" becomes "a\rb" and wraps as
  // two lines, not three. This precedes the length test, which then counts what would really be
  // inserted.
  text.Replace(vCString(u"\r\n"), vCString(u"\r"));
  text.Replace(vCString(u"\n\r"), vCString(u"\r"));
  text.TrimSet(vCString(u"\t \n\r"));
  if (max_length_ >= 0) {
    int32_t low, high;
    SelectionRange(&low, &high);
    // The selection is about to be replaced, so its length is credited. With a limit of 100, a
    // text of 90 and 5 selected, pasting 15 gives exactly 100 and goes in; pasting 16 is refused
    // as a whole, not cut short.
    if (text_.GetLength() + text.GetLength() - (high - low) > max_length_) return kResultSuccess;
  }
  return InsertText(text.c_str(), 1);
}

ResultCode CMLTxEdWidget::HandleMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) {
  return HandleEditClipboardMessage(*this, message);
}

// ---- events ----

ResultCode CMLTxEdWidget::OnSized() {
  // Rounds the scroll offset down to a whole row before limiting it: with rows 20 high, an offset
  // of 50 becomes 40.
  scroll_offset_ = std::clamp((scroll_offset_ / row_height_) * row_height_, 0, MaxScrollOffset());
  ResultCode result = content_image_.Resize(GetWidth(), GetHeight());
  if (result == kResultSuccess && columns_.count == 1) result = RebuildColumnImages();
  if (!text_.IsEmpty()) {
    const ResultCode wrapped = RewrapAll();
    // The first failure is the one returned, but the text is rewrapped regardless, because the
    // line table depends on the new width.
    if (result == kResultSuccess) result = wrapped;
  }
  Notify(kTableRowsChanged, 0);
  Notify(kTableColumnsChanged, 0);
  return result;
}

int32_t CMLTxEdWidget::DispatchMessage(uint32_t message, CWidget* source, int32_t low, int32_t high) {
  if (message == kMessageFocusLost && source == this) {
    if (collapse_on_focus_loss_) {
      const ResultCode result = CollapseSelection(0);
      if (result != kResultSuccess) return result;
    }
    // Must follow CollapseSelection, whose ShowCaret call sets the blink value back to 0.
    blink_value_ = 1;
    InvalidateFrame(1);
  }
  return CWidget::DispatchMessage(message, source, low, high);
}

int32_t CMLTxEdWidget::OnHeartbeat() {
  CWidget* root = GetRootBackdrop();
  if (root == nullptr || static_cast<CBackdrop*>(root)->GetFocusWidget() != this) return 0;
  // The blink track is sampled on one heartbeat in sixteen, and the caret is repainted only if the
  // value changed. The counter advances only while this widget has focus.
  if ((heartbeat_counter_++ & 15) == 0) {
    const int32_t value = static_cast<int32_t>(blink_track_->GetValue());
    if (value != blink_value_) {
      blink_value_ = value;
      InvalidateRect(GetCaretRect(), 1);
    }
  }
  return 0;
}

void CMLTxEdWidget::PointToCaret(Point point) {
  caret_line_ = YToRow(point.y);
  SetCaretColumnFromX(point.x - cell_padding_);
}

// Handles a press and, for a single click, the whole drag that follows. click_count_ is 0 for a
// first click; 1 selects a word, 2 a line, and 3 or more the whole text.
int32_t CMLTxEdWidget::OnLeftDown(CWidget** out, Point point) {
  if (out != nullptr) *out = this;
  if (rows_.count == 0) return 1;
  const uint32_t now = plat::MillisecondClock();
  const int32_t line = YToRow(point.y);
  // Each press is timed against the one before it, not the first of the series. The unsigned
  // subtraction stays right when the millisecond clock wraps round to 0.
  if (now - last_press_time_ < double_click_time_ && line == last_press_line_) {
    ++click_count_;
  } else {
    click_count_ = 0;
  }
  last_press_time_ = now;
  last_press_line_ = line;

  ShowCaret(0, 0);
  const int32_t old_low = std::min(caret_line_, anchor_line_), old_high = std::max(caret_line_, anchor_line_);
  const int32_t old_caret = caret_line_;
  PointToCaret(point);
  if (click_count_ == 0) {
    const int32_t shift = ShiftDown();
    // With Shift held the anchor stays where it was, so the click extends the existing selection.
    if (!shift) {
      anchor_column_ = caret_column_;
      anchor_line_ = caret_line_;
    }
    UpdateLinePositions();
    ScrollToRow(caret_line_, 0);
    if (shift) {
      InvalidateLines(old_caret, caret_line_);
    } else {
      InvalidateLines(old_low, old_high);
      InvalidateLines(caret_line_, caret_line_);
    }
    CAppBase* app = GetApp();
    Point last = point;
    // The drag runs inside this call until the button is released or the message pump stops
    // returning success. Messages are handled meanwhile, so other code can run between two passes.
    // The anchor keeps its place and the caret follows the cursor.
    while (app != nullptr && app->IsPrimaryButtonDown()) {
      Point now_point = app->GetCursorPosition();
      ScreenToLocal(&now_point);
      if (!(now_point == last)) {
        last = now_point;
        const int32_t previous = caret_line_;
        ShowCaret(0, 0);
        PointToCaret(now_point);
        UpdateLinePositions();
        ScrollToRow(caret_line_, 0);
        InvalidateLines(previous, caret_line_);
        ShowCaret(1, 1);
      }
      if (app->YieldToMessages(1) != kResultSuccess) break;
    }
  } else {
    vCString own;
    GetLineText(&own, caret_line_);
    if (click_count_ == 1) {
      // Only spaces end a word. In "one two" with the caret at column 5, the search to the left
      // stops at the space in column 3 and the one to the right at the end, 7, so columns 4 to 7,
      // "two", are selected.
      int32_t before = std::min(caret_column_, own.GetLength()) - 1;
      while (before >= 0 && own[before] != u' ') --before;
      int32_t after = caret_column_;
      while (after < own.GetLength() && own[after] != u' ') ++after;
      anchor_line_ = caret_line_;
      anchor_column_ = before + 1;
      caret_column_ = after;
      UpdateLinePositions();
      InvalidateLines(caret_line_, caret_line_);
    } else if (click_count_ == 2) {
      anchor_line_ = caret_line_;
      anchor_column_ = 0;
      caret_column_ = LineLength(caret_line_);
      UpdateLinePositions();
      InvalidateLines(caret_line_, caret_line_);
    } else {
      anchor_column_ = anchor_line_ = 0;
      caret_line_ = rows_.count - 1;
      caret_column_ = LineLength(caret_line_);
      UpdateLinePositions();
      InvalidateFrame(0);
    }
  }
  ShowCaret(1, 1);
  return 1;
}

int32_t CMLTxEdWidget::OnKeyDown(CWidget** out, int32_t key) {
  // Something already stored in out means the key has been taken, so it is left alone.
  if (out != nullptr && *out != nullptr) return 0;
  if (!HasKeyboardFocus()) return 0;
  ShowCaret(0, 0);
  if (CtrlDown()) {
    switch (key) {
      case -256:
      case -255:
      case -254:
      case -253:
      case -252:
      case -251:
        OnNavigationKey(key);
        if (out != nullptr) *out = this;
        return 1;
      // The four editing commands each answer to two codes that lie 32 apart.
      case 1:
      case 33:
        SelectAllText(1);
        break;
      case 3:
      case 35:
        Copy();
        break;
      case 22:
      case 54:
        Paste();
        break;
      case 24:
      case 56:
        Cut();
        break;
      case 10: {
        const int32_t answer = GetApp() != nullptr ? GetApp()->SendAppMessage(kMessageCtrlEnter, this, 0, 0) : 0;
        if (answer != 0) return answer;
        break;
      }
      default:
        return 0;
    }
  } else if ((key >= 32 && key <= 126) || key >= 128) {
    // Once the text has reached max_length_ the key is swallowed: nothing is inserted, yet it
    // still counts as handled.
    if (!(max_length_ >= 0 && text_.GetLength() >= max_length_)) InsertChar(static_cast<char16_t>(key));
  } else if (key == 8) {
    DeleteChar(1);
  } else if (key == 127) {
    DeleteChar(0);
  } else if (key == 10 || key == 13) {
    InsertChar(13);
  } else if (key == 27) {
    if (GetApp() != nullptr) GetApp()->SendAppMessage(kMessageEscape, this, 0, 0);
  } else if (key >= -256 && key <= -249) {
    OnNavigationKey(key);
  } else {
    return 0;
  }
  ShowCaret(1, 1);
  if (out != nullptr) *out = this;
  return 1;
}

int32_t CMLTxEdWidget::OnNavigationKey(int32_t key) {
  if (rows_.count == 0) return 0;
  const int32_t ctrl = CtrlDown();
  const int32_t shift = ShiftDown();
  const int32_t had_selection = HasSelection();
  const int32_t old_low = std::min(caret_line_, anchor_line_), old_high = std::max(caret_line_, anchor_line_);
  const int32_t old_line = caret_line_;
  UpdateLinePositions();
  // The caret's pixel position is taken before it moves, so that moves between lines land near the
  // same x even where character widths differ. It is worked out afresh on each key press.
  const int32_t x = LineOffset(caret_line_) +
                    (caret_column_ < caret_positions_.count ? caret_positions_.data[caret_column_] : 0);
  // One row less than fits, so a page step keeps a row of context: 200 visible pixels with rows of
  // 20 give 10 - 1 = 9 lines.
  const int32_t page = VisibleHeight() / row_height_ - 1;
  TextPosition position;
  switch (key) {
    case -256:
      if (ctrl) {
        if (caret_column_ <= 1) {
          if (caret_line_ == 0) return 0;
          --caret_line_;
          caret_column_ = LineLength(caret_line_);
        }
        vCString own;
        GetLineText(&own, caret_line_);
        // Starting two columns back skips the space just before the caret. In "one two", column 7
        // moves to 4, and from 4 the search begins at column 2 and ends at 0.
        int32_t i = std::min(caret_column_ - 2, own.GetLength() - 1);
        while (i >= 0 && own[i] != u' ') --i;
        caret_column_ = i + 1;
      } else if (had_selection && !shift) {
        int32_t low, high;
        SelectionRange(&low, &high);
        IndexToPosition(&position, low);
        caret_column_ = position.column;
        caret_line_ = position.line;
      } else {
        // Stepping by index rather than by column carries the caret across line ends without a
        // special case.
        IndexToPosition(&position, std::max(GetCaretIndex() - 1, 0));
        caret_column_ = position.column;
        caret_line_ = position.line;
      }
      break;
    case -255:
      if (ctrl) {
        vCString own;
        GetLineText(&own, caret_line_);
        const int32_t last = caret_line_ == rows_.count - 1;
        if (caret_column_ >= own.GetLength()) {
          if (!last) {
            ++caret_line_;
            caret_column_ = 0;
          }
        } else {
          // Starting one past the caret skips a space the caret stands on. In "one two", column 0
          // moves to 4, just after the space; from there no space follows, so the caret goes to
          // the line's end or, if more lines follow, to the start of the next.
          int32_t i = caret_column_ + 1;
          while (i < own.GetLength() && own[i] != u' ') ++i;
          if (i < own.GetLength()) {
            caret_column_ = i + 1;
          } else if (last) {
            caret_column_ = own.GetLength();
          } else {
            ++caret_line_;
            caret_column_ = 0;
          }
        }
      } else if (had_selection && !shift) {
        int32_t low, high;
        SelectionRange(&low, &high);
        IndexToPosition(&position, high);
        caret_column_ = position.column;
        caret_line_ = position.line;
      } else {
        IndexToPosition(&position, std::min(GetCaretIndex() + 1, text_.GetLength()));
        caret_column_ = position.column;
        caret_line_ = position.line;
      }
      break;
    case -254:
    case -253:
    case -250:
    case -249: {
      const int32_t step = (key == -254 || key == -253) ? 1 : page;
      caret_line_ += (key == -254 || key == -250) ? -step : step;
      // The line must be valid before the column is derived, because SetCaretColumnFromX measures
      // the line that caret_line_ names.
      caret_line_ = std::clamp(caret_line_, 0, rows_.count - 1);
      SetCaretColumnFromX(x);
      break;
    }
    case -252:
      caret_column_ = 0;
      if (ctrl) caret_line_ = 0;
      break;
    case -251:
      // The line changes first, so that the length below is that of the last line.
      if (ctrl) caret_line_ = rows_.count - 1;
      caret_column_ = LineLength(caret_line_);
      break;
    default:
      return 0;
  }
  // With Shift the anchor stays and only the lines the caret passed over need repainting.
  // Otherwise the anchor joins the caret, and the lines of the former selection are repainted to
  // clear its highlight.
  if (shift) {
    InvalidateLines(old_line, caret_line_);
  } else {
    anchor_column_ = caret_column_;
    anchor_line_ = caret_line_;
    if (had_selection) InvalidateLines(old_low, old_high);
  }
  UpdateLinePositions();
  ScrollToRow(caret_line_, 0);
  ShowCaret(1, 0);
  Refresh();
  return 1;
}
