// The rich-text widget's editing: insertion and deletion with the typing
// style, styling and its queries, the clipboard, keys, mouse and focus.
#include <algorithm>
#include <cmath>

#include "framework/text_widgets/edit_clipboard_messages.h"
#include "framework/text_widgets/multi_line_edit.h"
#include "framework/text_widgets/rich_text_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/tablet_manager.h"
#include "platform/clock.h"

namespace {

// The editing functions change the text model first, then rebuild lines and caret through
// FinishEdit or Layout, because the caret and the anchor are kept as line and column and go stale
// once the text moves. Without a selection, a style change touches only the typing style, which
// ApplyTypingStyle gives to the next inserted text. The style queries start from QueryRun, so they
// read that same pending style or the run under the selection. Key, mouse and focus handlers sit
// on top and call these functions. Edits must set reuse_after_, in positions of the old text,
// before Layout runs.
CRichText::CCharProp DefaultRun(const CRichText& text) {
  CRichText::CCharProp run;
  run.colour = text.defaultColour;
  return run;
}

}  // namespace

// ---- content ----

ResultCode CRichTextWidget::SetRichText(const CRichText& model, int32_t refresh) {
  RestartCaretBlink(0, 0);
  ResultCode result = text_.CopyContentFrom(model);
  // Caret and anchor return to the start before the layout, since their old line and column may
  // lie beyond the end of the new text.
  caret_column_ = caret_line_ = anchor_column_ = anchor_line_ = 0;
  // With no width and no automatic sizing there is nothing to lay out against, so the lines are
  // left for a later layout.
  if (GetWidth() > 0 || auto_size_ != 0) {
    const ResultCode laid_out = RelayoutKeepSelection();
    // A failed copy outranks a layout error: the first failure is the one returned.
    if (result == kResultSuccess) result = laid_out;
  }
  if (refresh) Refresh();
  return result;
}

ResultCode CRichTextWidget::SetPlainText(const char16_t* string, int32_t refresh) {
  RestartCaretBlink(0, 0);
  text_.Clear();
  // A null string is accepted and simply leaves the text empty.
  ResultCode result = string != nullptr ? text_.AppendText(vCString(string)) : kResultSuccess;
  caret_column_ = caret_line_ = anchor_column_ = anchor_line_ = 0;
  if (GetWidth() > 0 || auto_size_ != 0) {
    const ResultCode laid_out = RelayoutKeepSelection();
    if (result == kResultSuccess) result = laid_out;
  }
  if (refresh) Refresh();
  return result;
}

ResultCode CRichTextWidget::ScaleFontSizes(float factor, int32_t refresh) {
  RestartCaretBlink(0, 0);
  // Only sizes change here, not text positions, so caret and anchor are left alone and the
  // selection survives the layout.
  text_.ScaleFontSizes(factor);
  ResultCode result = kResultSuccess;
  if (GetWidth() > 0 || auto_size_ != 0) result = RelayoutKeepSelection();
  if (refresh) Refresh();
  return result;
}

// ---- selection ----

ResultCode CRichTextWidget::SelectAll(int32_t refresh) {
  RestartCaretBlink(0, 0);
  // The caret goes to the start and the anchor to the end, so bringing the caret line into view
  // shows the top of the text rather than its last line.
  caret_column_ = caret_line_ = 0;
  const RichTextCaretPlace end = LineColumnFromPosition(text_.text.GetLength());
  anchor_column_ = end.column;
  anchor_line_ = end.line;
  const ResultCode result = UpdateCaretPositions();
  if (lines_.count > 0) EnsureLineVisible(caret_line_, 1);
  InvalidateFrame(refresh);
  return result;
}

ResultCode CRichTextWidget::SetSelection(int32_t caret_position, int32_t anchor_position, int32_t refresh) {
  // Without lines there is no line and column to turn a position into, so the call succeeds and
  // changes nothing.
  if (lines_.count == 0) return kResultSuccess;
  const int32_t had = HasSelection();
  const int32_t length = text_.text.GetLength();
  // Both ends are clamped, so -1 gives the start and anything above the length gives the end;
  // passing 0 and a huge number selects everything.
  const RichTextCaretPlace caret = LineColumnFromPosition(std::clamp(caret_position, 0, length));
  const RichTextCaretPlace anchor = LineColumnFromPosition(std::clamp(anchor_position, 0, length));
  caret_column_ = caret.column;
  caret_line_ = caret.line;
  anchor_column_ = anchor.column;
  anchor_line_ = anchor.line;
  const ResultCode result = UpdateCaretPositions();
  EnsureLineVisible(caret_line_, 0);
  // The old selection has to be erased as well as the new one drawn, so either of them is reason
  // enough to repaint.
  if (had || HasSelection()) InvalidateFrame(0);
  if (refresh) Refresh();
  return result;
}

ResultCode CRichTextWidget::CollapseSelection(int32_t refresh) {
  ResultCode result = kResultSuccess;
  // The anchor moves to the caret, never the other way round, so the insertion point stays where
  // the user left it.
  if (HasSelection()) {
    RestartCaretBlink(0, 0);
    anchor_column_ = caret_column_;
    anchor_line_ = caret_line_;
    result = UpdateCaretPositions();
    if (lines_.count > 0) EnsureLineVisible(caret_line_, 1);
    InvalidateFrame(0);
  }
  if (refresh) Refresh();
  return result;
}

ResultCode CRichTextWidget::SetCaretPosition(int32_t position, int32_t extend) {
  if (lines_.count == 0) return kResultSuccess;
  const int32_t had = HasSelection();
  const RichTextCaretPlace caret = LineColumnFromPosition(std::clamp(position, 0, text_.text.GetLength()));
  caret_column_ = caret.column;
  caret_line_ = caret.line;
  // When extending, the anchor stays behind and the text between it and the new caret becomes the
  // selection.
  if (!extend) {
    anchor_column_ = caret_column_;
    anchor_line_ = caret_line_;
  }
  const ResultCode result = UpdateCaretPositions();
  EnsureLineVisible(caret_line_, 0);
  if (had || extend) InvalidateFrame(0);
  Refresh();
  return result;
}

vCString CRichTextWidget::GetSelectedText(int32_t all_when_empty) {
  if (lines_.count == 0) return vCString();
  if (!HasSelection()) return all_when_empty ? text_.GetText() : vCString();
  const int32_t caret = GetCaretPosition();
  const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
  // The caret may lie on either side of the anchor: caret 3 and anchor 8 give Mid(3, 5), and so do
  // caret 8 and anchor 3.
  return text_.text.Mid(std::min(caret, anchor), std::abs(caret - anchor));
}

// ---- editing ----

ResultCode CRichTextWidget::FinishEdit(int32_t position, int32_t refresh, int32_t visible_refresh) {
  const ResultCode laid_out = Layout();
  const RichTextCaretPlace place = LineColumnFromPosition(std::clamp(position, 0, text_.text.GetLength()));
  caret_column_ = anchor_column_ = place.column;
  caret_line_ = anchor_line_ = place.line;
  ResultCode result = UpdateCaretPositions();
  if (lines_.count > 0) EnsureLineVisible(caret_line_, visible_refresh);
  if (refresh) Refresh();
  return laid_out != kResultSuccess ? laid_out : result;
}

// Gives the n units just inserted at b the pending style by splitting the run they landed in. With
// one run at 0, ten units of text and three more typed at 5, the typed run goes in at 5 and the
// old style resumes at 8, so the runs start at 0, 5 and 8. It must be called after the insertion,
// because it compares n with the new length.
ResultCode CRichTextWidget::ApplyTypingStyle(int32_t b, int32_t n) {
  // The typed units are already in the text, so a length equal to n means there was nothing before
  // them.
  const bool was_empty = text_.text.GetLength() == n;
  int32_t i = text_.FindCharPropIndex(b);
  const CRichText::CCharProp old = i >= 0 ? text_.runs.data[i] : DefaultRun(text_);
  CRichText::CCharProp typed = typing_style_;
  typed.start = b;
  ResultCode result = kResultSuccess;
  // A run that starts exactly at b is overwritten, since inserting beside it would leave two runs
  // with the same start. Its old style lives on in the copy taken above.
  if (i >= 0 && old.start == b) {
    text_.runs.data[i] = typed;
  } else {
    // With no run found, i is -1, so the new run goes in at index 0 and i then points to it.
    result = text_.InsertCharPropChecked(typed, i + 1);
    if (result != kResultSuccess) return result;
    ++i;
  }
  // The old style is resumed after the typed text, unless that text ends the whole text or another
  // run already begins right behind it.
  if (b + n != text_.text.GetLength() && !(i + 1 < text_.runs.count && text_.runs.data[i + 1].start == b + n)) {
    CRichText::CCharProp restored = old;
    restored.start = b + n;
    result = text_.InsertCharPropChecked(restored, i + 1);
    if (result != kResultSuccess) return result;
  }
  // A typing font is held by name, not by id, so it goes through SetFont, whose last position is
  // inclusive: b = 5 and n = 3 cover 5 to 7.
  if (!typing_font_.name.IsEmpty()) {
    result = text_.SetFont(typing_font_, b, b + n - 1);
    if (result != kResultSuccess) return result;
  }
  // A paragraph record starts a paragraph: the typing one goes in only when
  // the typed text is the whole text.
  if (was_empty) {
    CRichText::CParaProp paragraph = typing_paragraph_;
    paragraph.start = 0;
    if (text_.paragraphs.count == 0) {
      result = text_.ApplyParaProps(paragraph, false);
    } else {
      text_.paragraphs.data[0] = paragraph;
    }
    if (result != kResultSuccess) return result;
  }
  return text_.Compact();
}

// Replaces the selection with the string, or inserts at the caret when nothing is selected. A null
// string only deletes the selection. The caret ends behind the new text.
ResultCode CRichTextWidget::InsertText(const char16_t* string, int32_t refresh) {
  if (string == nullptr) return DeleteSelection(0, refresh);
  int32_t b = GetCaretPosition();
  // Taken before anything is deleted: from this position of the old text onward, nothing is
  // changed by the edit.
  const int32_t unchanged_from = std::max(b, PositionFromLineColumn(anchor_column_, anchor_line_));
  if (HasSelection()) {
    const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
    // DeleteRange takes an inclusive last position, hence the - 1: a selection between 2 and 5
    // removes units 2, 3 and 4.
    const ResultCode deleted = text_.DeleteRange(std::min(b, anchor), std::max(b, anchor) - 1);
    b = std::min(b, anchor);
    if (deleted != kResultSuccess) return deleted;
  }
  int32_t n = 0;
  while (string[n] != 0) ++n;
  ResultCode result = text_.InsertPlainText(string, b);
  if (result != kResultSuccess) return result;
  // An empty string must not reach ApplyTypingStyle: with n = 0 in front of other text, the typed
  // run and the resumed old run would both start at b.
  if (typing_pending_ != 0 && n > 0) {
    result = ApplyTypingStyle(b, n);
    if (result != kResultSuccess) return result;
  }
  // Set just ahead of FinishEdit, because the layout happens in there.
  reuse_after_ = unchanged_from;
  return FinishEdit(b + n, refresh, 1);
}

// Does for one unit what InsertText does for a string, but always refreshes, as it serves the
// keyboard.
ResultCode CRichTextWidget::InsertChar(char16_t unit) {
  int32_t b = GetCaretPosition();
  const int32_t unchanged_from = std::max(b, PositionFromLineColumn(anchor_column_, anchor_line_));
  if (HasSelection()) {
    const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
    const ResultCode deleted = text_.DeleteRange(std::min(b, anchor), std::max(b, anchor) - 1);
    b = std::min(b, anchor);
    if (deleted != kResultSuccess) return deleted;
  }
  ResultCode result = text_.InsertChar(unit, b);
  if (result != kResultSuccess) return result;
  if (typing_pending_ != 0) {
    result = ApplyTypingStyle(b, 1);
    if (result != kResultSuccess) return result;
  }
  reuse_after_ = unchanged_from;
  return FinishEdit(b + 1, 1, 1);
}

// Removes the selection, or the whole text when nothing is selected and all_when_empty is set. The
// style at the start of the text is noted beforehand, so that text typed into an emptied widget
// looks like what was there.
ResultCode CRichTextWidget::DeleteSelection(int32_t all_when_empty, int32_t refresh) {
  if (lines_.count == 0 || text_.text.IsEmpty()) {
    if (refresh) Refresh();
    return kResultSuccess;
  }
  if (!HasSelection() && all_when_empty == 0) {
    if (refresh) Refresh();
    return kResultSuccess;
  }
  // Must be read before the deletion, as there may be no run left afterwards. The guard above
  // ensures that the text has a unit at 0.
  typing_style_ = *text_.GetCharProp(0);
  typing_font_ = CRichTextFont{};
  // The font is remembered by face name, because that is the form in which ApplyTypingStyle hands
  // it to SetFont.
  if (const CRichText::CFontProp* font = text_.GetFontProp(typing_style_.font)) typing_font_.name = font->faceName;
  typing_font_.valueA = typing_font_.valueB = 0;
  typing_paragraph_ = text_.paragraphs.count > 0 ? text_.paragraphs.data[0] : CRichText::CParaProp{};
  int32_t position = 0;
  // -1 stays in place when the whole text is cleared, since no tail of the old text survives.
  int32_t unchanged_from = -1;
  ResultCode result = kResultSuccess;
  if (HasSelection()) {
    const int32_t caret = GetCaretPosition();
    const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
    position = std::min(caret, anchor);
    result = text_.DeleteRange(position, std::max(caret, anchor) - 1);
    unchanged_from = std::max(caret, anchor);
  } else {
    text_.Clear();
    caret_column_ = caret_line_ = anchor_column_ = anchor_line_ = 0;
  }
  if (result != kResultSuccess) return result;
  // Once the text is empty, the noted style and paragraph become pending, so the next insertion
  // and the alignment queries use them.
  if (text_.text.IsEmpty()) typing_pending_ = empty_text_typing_ = 1;
  reuse_after_ = unchanged_from;
  return FinishEdit(position, refresh, 1);
}

// Deletes the selection if there is one, otherwise the unit before the caret (backspace nonzero)
// or the one after it.
ResultCode CRichTextWidget::DeleteChar(int32_t backspace) {
  if (lines_.count == 0) return kResultSuccess;
  if (!text_.text.IsEmpty()) {
    typing_style_ = *text_.GetCharProp(0);
    typing_font_ = CRichTextFont{};
    if (const CRichText::CFontProp* font = text_.GetFontProp(typing_style_.font)) typing_font_.name = font->faceName;
    typing_font_.valueA = typing_font_.valueB = 0;
    typing_paragraph_ = text_.paragraphs.count > 0 ? text_.paragraphs.data[0] : CRichText::CParaProp{};
  }
  int32_t position = GetCaretPosition();
  ResultCode result = kResultSuccess;
  int32_t unchanged_from = position;
  if (HasSelection()) {
    const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
    unchanged_from = std::max(position, anchor);
    result = text_.DeleteRange(std::min(position, anchor), std::max(position, anchor) - 1);
    position = std::min(position, anchor);
  } else if (backspace != 0) {
    // Backspace at 4 removes unit 3 and leaves the caret at 3. At the start nothing is removed,
    // but the layout and the refresh still run.
    if (position > 0) {
      result = text_.DeleteRange(position - 1, position - 1);
      --position;
    }
  } else if (position < text_.text.GetLength()) {
    result = text_.DeleteRange(position, position);
    // The deleted unit lies behind the caret, so the unchanged tail starts one further on. For
    // backspace it starts at the old caret itself.
    unchanged_from = position + 1;
  }
  if (result != kResultSuccess) return result;
  if (text_.text.IsEmpty()) typing_pending_ = empty_text_typing_ = 1;
  reuse_after_ = unchanged_from;
  return FinishEdit(position, 1, 1);
}

// ---- styling ----

void CRichTextWidget::StartTypingStyleFromCaret() {
  // A pending style is kept, so that settings add up: bold followed by italic gives both, where a
  // fresh start would lose the bold.
  if (typing_pending_ != 0) return;
  // Typing continues the style of the unit before the caret. If no run is found there, the first
  // run serves, and without any run the default one does.
  const int32_t i = text_.text.IsEmpty() ? -1 : text_.FindCharPropIndex(GetCaretPosition() - 1);
  typing_style_ = i >= 0 ? text_.runs.data[i] : (text_.runs.count > 0 ? text_.runs.data[0] : DefaultRun(text_));
  typing_font_ = CRichTextFont{};
  typing_pending_ = 1;
}

ResultCode CRichTextWidget::StyleSelection(int32_t kind, int32_t on, float size, const CRichTextFont* font,
                                           uint32_t colour, int32_t byte_index, uint32_t value, int32_t refresh) {
  // kind: 0..3 style flags, 10 size, 11 font, 12 colour, 13 custom byte.
  if (HasSelection()) {
    const int32_t caret = GetCaretPosition();
    const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
    const int32_t first = std::min(caret, anchor);
    int32_t last = std::max(caret, anchor) - 1;
    const char16_t* buffer = text_.text.c_str();
    // A selected line takes its line break along.
    while (last + 1 < text_.text.GetLength() && buffer[last + 1] < 32) ++last;
    ResultCode result;
    switch (kind) {
      case 10:
        result = text_.SetSize(size, first, last);
        break;
      case 11:
        result = text_.SetFont(*font, first, last);
        break;
      case 12:
        result = text_.SetColour(colour, first, last);
        break;
      case 13:
        result = text_.SetCustomByte(byte_index, value, first, last);
        break;
      default:
        result = text_.SetStyleFlag(kind, on, first, last);
        break;
    }
    if (result != kResultSuccess) return result;
    // Styling can change widths and heights up to last, but nothing behind it.
    reuse_after_ = last + 1;
    const ResultCode laid_out = Layout();
    UpdateCaretPositions();
    EnsureLineVisible(caret_line_, 0);
    InvalidateFrame(refresh);
    return laid_out;
  }
  StartTypingStyleFromCaret();
  switch (kind) {
    case 0:
      // Kind 0 is the plain style and works inversely: a nonzero on clears all three flags, zero
      // sets them all.
      typing_style_.bold = typing_style_.italic = typing_style_.underline = on == 0 ? 1 : 0;
      break;
    case 1:
      typing_style_.bold = on != 0 ? 1 : 0;
      break;
    case 2:
      typing_style_.italic = on != 0 ? 1 : 0;
      break;
    case 3:
      typing_style_.underline = on != 0 ? 1 : 0;
      break;
    case 10: {
      // Unlike the other kinds, size triggers a layout at once, because on an empty text it is the
      // typing style that gives the caret its height.
      typing_style_.size = size;
      // The caret takes the new height on an empty line.
      const ResultCode laid_out = Layout();
      if (text_.text.IsEmpty()) UpdateCaretPositions();
      InvalidateFrame(refresh);
      return laid_out;
    }
    case 11:
      typing_font_ = *font;
      break;
    case 12:
      typing_style_.colour = colour;
      break;
    case 13: {
      // Only the low two bits of the index count, which selects one of four bytes. Index 1 with
      // value 0xAB shifts by 8, clears 0x0000FF00 and puts in 0x0000AB00; the other three bytes
      // keep their values.
      const int32_t shift = (byte_index & 3) * 8;
      typing_style_.custom = (typing_style_.custom & ~(0xFFu << shift)) | ((value & 0xFFu) << shift);
      break;
    }
    default:
      return kResultBadParameter;
  }
  return kResultSuccess;
}

ResultCode CRichTextWidget::SetStyleFlag(int32_t kind, int32_t on, int32_t refresh) {
  // The check is needed here because StyleSelection gives other meanings to 10 to 13; kind 11, for
  // one, would read through the null font passed below.
  if (kind < 0 || kind > 3) return kResultBadParameter;
  return StyleSelection(kind, on, 0.0f, nullptr, 0, 0, 0, refresh);
}
ResultCode CRichTextWidget::SetBold(int32_t on, int32_t refresh) { return SetStyleFlag(1, on, refresh); }
ResultCode CRichTextWidget::SetItalic(int32_t on, int32_t refresh) { return SetStyleFlag(2, on, refresh); }
ResultCode CRichTextWidget::SetUnderline(int32_t on, int32_t refresh) { return SetStyleFlag(3, on, refresh); }
ResultCode CRichTextWidget::SetSize(float size, int32_t refresh) {
  return StyleSelection(10, 0, size, nullptr, 0, 0, 0, refresh);
}
ResultCode CRichTextWidget::SetFont(const CRichTextFont& font, int32_t refresh) {
  return StyleSelection(11, 0, 0.0f, &font, 0, 0, 0, refresh);
}
void CRichTextWidget::SetColour(uint32_t argb, int32_t refresh) {
  StyleSelection(12, 0, 0.0f, nullptr, argb, 0, 0, refresh);
}
ResultCode CRichTextWidget::SetCustomByte(int32_t index, uint32_t value, int32_t refresh) {
  return StyleSelection(13, 0, 0.0f, nullptr, 0, index, value, refresh);
}

// Aligns the paragraphs of the selection, or the one at the caret. In the second case the
// alignment is also noted in the typing paragraph, so that an empty text remembers it.
ResultCode CRichTextWidget::SetAlignment(int32_t alignment, int32_t refresh) {
  const int32_t caret = GetCaretPosition();
  ResultCode result;
  if (HasSelection()) {
    const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
    result = text_.SetAlignment(alignment, std::min(caret, anchor), std::max(caret, anchor) - 1);
  } else {
    if (empty_text_typing_ == 0) {
      // Past column 0 the unit before the caret decides, since at the end of the text there is no
      // unit at the caret itself.
      const int32_t at = caret_column_ != 0 ? caret - 1 : caret;
      const int32_t i = text_.FindParagraphIndex(at);
      typing_paragraph_ = i >= 0 ? text_.paragraphs.data[i] : CRichText::CParaProp{};
      empty_text_typing_ = 1;
    }
    typing_paragraph_.alignment = alignment;
    result = text_.SetAlignment(alignment, caret, caret);
  }
  if (result != kResultSuccess) return result;
  // Caret and anchor are put back as line and column after the layout, not worked out again from a
  // position as FinishEdit does. Both lines are 0 while Layout runs.
  const RichTextCaretPlace saved{caret_column_, caret_line_};
  caret_line_ = 0;
  const int32_t anchor_line = anchor_line_;
  anchor_line_ = 0;
  const ResultCode laid_out = Layout();
  caret_column_ = saved.column;
  caret_line_ = saved.line;
  anchor_line_ = anchor_line;
  const int32_t keep = empty_text_typing_;
  UpdateCaretPositions();
  // The flag is saved across UpdateCaretPositions and put back when nothing is selected; otherwise
  // the alignment just chosen could stop counting as the typing alignment.
  if (!HasSelection()) empty_text_typing_ = keep;
  if (lines_.count > 0) EnsureLineVisible(caret_line_, 0);
  InvalidateFrame(refresh);
  return laid_out;
}

ResultCode CRichTextWidget::SetAlignmentAll(int32_t alignment, int32_t refresh) {
  ResultCode result = text_.SetAlignment(alignment, 0, text_.text.GetLength() - 1);
  if (result != kResultSuccess) return result;
  // The typing paragraph follows along, so that GetAlignmentAll gives the new value even when the
  // text is empty.
  typing_paragraph_.alignment = alignment;
  empty_text_typing_ = 1;
  const RichTextCaretPlace saved{caret_column_, caret_line_};
  const int32_t anchor_line = anchor_line_;
  caret_line_ = anchor_line_ = 0;
  result = Layout();
  caret_column_ = saved.column;
  caret_line_ = saved.line;
  anchor_line_ = anchor_line;
  UpdateCaretPositions();
  if (text_.text.IsEmpty()) empty_text_typing_ = 1;
  if (lines_.count > 0) EnsureLineVisible(caret_line_, 0);
  InvalidateFrame(refresh);
  return result;
}

// ---- style queries ----

const CRichText::CCharProp* CRichTextWidget::QueryRun(int32_t* a, int32_t* b, bool* selection) {
  const int32_t caret = GetCaretPosition();
  const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
  *a = std::min(caret, anchor);
  *b = std::max(caret, anchor);
  *selection = *a != *b;
  const int32_t length = text_.text.GetLength();
  const int32_t upper = std::min(caret_line_, anchor_line_);
  // The position is held inside the text: with length 5 and the caret at 5, the run of unit 4 is
  // looked up.
  int32_t q = length > 0 ? FindRunAt(std::max(std::min(*a, length - 1), 0), upper) : -1;
  if (!*selection || q < 0) {
    if (typing_pending_ != 0) return &typing_style_;
    // At column 0 the preceding unit belongs to the line above, so the run found at the caret
    // position stands.
    if (caret_column_ > 0) q = FindRunAt(caret - 1, caret_line_);
    if (q < 0) return nullptr;
  }
  return &text_.runs.data[q];
}

namespace {

// Walks the runs of the selection from q: 0 all alike, 2 mixed, 25 when the
// selection starts before q.
template <typename Same>
ResultCode CompareRuns(const CRichText& text, const CRichText::CCharProp* q, int32_t a, int32_t b, bool selection,
                       Same same) {
  // QueryRun may have returned the typing style, which lies outside the run array and has no
  // neighbours to walk; the range check catches that before q + 1 is formed.
  if (!selection || q < text.runs.data || q >= text.runs.data + text.runs.count) return kResultSuccess;
  if (a < q->start) return kResultDamagedObject;
  // b is exclusive. With runs at 0, 5 and 9 and a selection from 2 to 9, the run at 5 is compared
  // with the first, but the one at 9 is not.
  for (const CRichText::CCharProp* r = q + 1; r < text.runs.data + text.runs.count && r->start <= b - 1; ++r) {
    if (!same(*q, *r)) return kResultHandled;
  }
  return kResultSuccess;
}

}  // namespace

// Answers 1 when the style is on, 0 when it is off and 2 when the selection mixes both. Kind 0
// asks for plain text, with none of the three flags set.
int32_t CRichTextWidget::GetStyleState(int32_t kind) {
  if (lines_.count == 0) return 0;
  int32_t a = 0, b = 0;
  bool selection = false;
  const CRichText::CCharProp* q = QueryRun(&a, &b, &selection);
  if (q == nullptr) return 0;
  auto flag = [kind](const CRichText::CCharProp& run) -> int32_t {
    switch (kind) {
      case 0:
        return run.bold == 0 && run.italic == 0 && run.underline == 0 ? 1 : 0;
      case 1:
        return run.bold != 0 ? 1 : 0;
      case 2:
        return run.italic != 0 ? 1 : 0;
      case 3:
        return run.underline != 0 ? 1 : 0;
      default:
        return 0;
    }
  };
  const ResultCode compared = CompareRuns(text_, q, a, b, selection, [&](const auto& x, const auto& y) {
    // The flags are compared one by one, because a bold run and an italic run both count as not
    // plain and would otherwise pass as alike.
    if (kind == 0) return x.bold == y.bold && x.italic == y.italic && x.underline == y.underline;
    return flag(x) == flag(y);
  });
  if (compared == kResultDamagedObject) return 0;
  if (compared == kResultHandled) return 2;
  return flag(*q);
}

int32_t CRichTextWidget::IsBold() { return GetStyleState(1); }
int32_t CRichTextWidget::IsItalic() { return GetStyleState(2); }
int32_t CRichTextWidget::IsUnderlined() { return GetStyleState(3); }

float CRichTextWidget::GetSelectionSize() {
  if (lines_.count == 0) return 0.0f;
  int32_t a = 0, b = 0;
  bool selection = false;
  const CRichText::CCharProp* q = QueryRun(&a, &b, &selection);
  if (q == nullptr) return 0.0f;
  const ResultCode compared =
      CompareRuns(text_, q, a, b, selection, [](const auto& x, const auto& y) { return x.size == y.size; });
  // Mixed sizes give 0, the same answer as when there is no run at all.
  return compared == kResultHandled ? 0.0f : q->size;
}

ResultCode CRichTextWidget::GetSelectionFont(CRichTextFont* out) {
  *out = CRichTextFont{};
  if (lines_.count == 0) return kResultSuccess;
  int32_t a = 0, b = 0;
  bool selection = false;
  const CRichText::CCharProp* q = QueryRun(&a, &b, &selection);
  if (q == nullptr) return kResultSuccess;
  // A pending font has only a name so far, so it is taken directly and not looked up by the id in
  // the typing style.
  if (q == &typing_style_ && !typing_font_.name.IsEmpty()) {
    out->name = typing_font_.name;
    return kResultSuccess;
  }
  for (int32_t i = 0; i < text_.fonts.count; ++i) {
    if (text_.fonts.data[i].id == q->font) out->name = text_.fonts.data[i].faceName;
  }
  // In a mixed selection the name is that of the first run, and only the returned code tells the
  // caller that other fonts follow.
  return CompareRuns(text_, q, a, b, selection, [](const auto& x, const auto& y) { return x.font == y.font; });
}

ResultCode CRichTextWidget::GetSelectionColour(uint32_t* out) {
  *out = 0;
  if (lines_.count == 0) return kResultSuccess;
  int32_t a = 0, b = 0;
  bool selection = false;
  const CRichText::CCharProp* q = QueryRun(&a, &b, &selection);
  if (q == nullptr) return kResultSuccess;
  *out = q->colour;
  return CompareRuns(text_, q, a, b, selection, [](const auto& x, const auto& y) { return x.colour == y.colour; });
}

ResultCode CRichTextWidget::GetSelectionCustomByte(int32_t index, uint8_t* out) {
  *out = 0;
  if (lines_.count == 0) return kResultSuccess;
  int32_t a = 0, b = 0;
  bool selection = false;
  const CRichText::CCharProp* q = QueryRun(&a, &b, &selection);
  if (q == nullptr) return kResultSuccess;
  // Same numbering as in StyleSelection: index 2 shifts by 16. Only this byte is compared below,
  // so runs that differ in the other three still count as alike.
  const int32_t shift = (index & 3) * 8;
  *out = static_cast<uint8_t>(q->custom >> shift);
  return CompareRuns(text_, q, a, b, selection, [shift](const auto& x, const auto& y) {
    return ((x.custom >> shift) & 0xFFu) == ((y.custom >> shift) & 0xFFu);
  });
}

ResultCode CRichTextWidget::GetAlignment(int32_t* out) {
  *out = 0;
  if (lines_.count == 0) return kResultSuccess;
  const int32_t caret = GetCaretPosition();
  const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
  const int32_t a = std::min(caret, anchor), b = std::max(caret, anchor);
  // A bare caret with a noted typing paragraph answers from that, so an alignment set on an empty
  // text can be read back.
  if (a == b && empty_text_typing_ != 0) {
    *out = typing_paragraph_.alignment;
    return kResultSuccess;
  }
  const int32_t length = text_.text.GetLength();
  const int32_t q = length > 0 ? FindParagraphAt(std::max(std::min(a, length - 1), 0), std::min(caret_line_, anchor_line_))
                               : -1;
  if (q < 0) return kResultSuccess;
  const CRichText::CParaProp& record = text_.paragraphs.data[q];
  *out = record.alignment;
  if (a == b) return kResultSuccess;
  // The selection has to begin inside the paragraph record found for it; if it begins before, the
  // records do not fit the text.
  if (a < record.start) return kResultDamagedObject;
  // Only records that start inside the selection are compared, and the first different one settles
  // the answer as mixed, with out still holding the first alignment.
  for (int32_t i = q + 1; i < text_.paragraphs.count && text_.paragraphs.data[i].start <= b - 1; ++i) {
    if (text_.paragraphs.data[i].alignment != record.alignment) return kResultHandled;
  }
  return kResultSuccess;
}

ResultCode CRichTextWidget::GetAlignmentAll(int32_t* out) {
  *out = 0;
  // Without text there are no reliable records to ask, so the typing paragraph answers if it is
  // set, and otherwise 0 stands.
  if (text_.text.IsEmpty() || lines_.count == 0) {
    if (empty_text_typing_ != 0) *out = typing_paragraph_.alignment;
    return kResultSuccess;
  }
  if (text_.paragraphs.count == 0) return kResultSuccess;
  *out = text_.paragraphs.data[0].alignment;
  for (int32_t i = 1; i < text_.paragraphs.count; ++i) {
    if (text_.paragraphs.data[i].alignment != *out) return kResultHandled;
  }
  return kResultSuccess;
}

// ---- clipboard: RTF with plain text beside it ----

ResultCode CRichTextWidget::Copy() {
  if (!HasSelection()) return kResultSuccess;
  const int32_t caret = GetCaretPosition();
  const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
  // The last position is inclusive, so a selection between 2 and 5 copies units 2 to 4.
  return text_.CopyToClipboard(std::min(caret, anchor), std::max(caret, anchor) - 1);
}

ResultCode CRichTextWidget::Cut() {
  if (!HasSelection()) return kResultSuccess;
  const ResultCode copied = Copy();
  // The text is deleted only after the copy has succeeded, so a failing clipboard costs the user
  // nothing.
  if (copied != kResultSuccess) return copied;
  return DeleteSelection(0, 1);
}

int32_t CRichTextWidget::CanPaste() { return CanPasteText() ? 1 : 0; }

ResultCode CRichTextWidget::Paste() {
  if (lines_.count == 0) return kResultSuccess;
  // Read first: the selection goes only when something replaces it.
  CRichText pasted;
  // The temporary text gets this text's default colour and font name before it reads the
  // clipboard, so both work from the same defaults.
  pasted.defaultColour = text_.defaultColour;
  pasted.defaultFontName = text_.defaultFontName;
  // An unreadable or empty clipboard counts as success and leaves text and selection as they were.
  if (pasted.PasteFromClipboard(0) != kResultSuccess || pasted.text.IsEmpty()) return kResultSuccess;
  int32_t position = GetCaretPosition();
  const int32_t unchanged_from = std::max(position, PositionFromLineColumn(anchor_column_, anchor_line_));
  if (HasSelection()) {
    const int32_t anchor = PositionFromLineColumn(anchor_column_, anchor_line_);
    const ResultCode deleted = text_.DeleteRange(std::min(position, anchor), std::max(position, anchor) - 1);
    position = std::min(position, anchor);
    if (deleted != kResultSuccess) return deleted;
    const RichTextCaretPlace place = LineColumnFromPosition(position);
    caret_column_ = anchor_column_ = place.column;
    caret_line_ = anchor_line_ = place.line;
  }
  const int32_t before = text_.text.GetLength();
  text_.InsertRichText(pasted, position);
  reuse_after_ = unchanged_from;
  // The length inserted is measured, not assumed: if the text grows from 10 to 14 with the
  // insertion at 3, the caret lands at 7.
  return FinishEdit(position + text_.text.GetLength() - before, 1, 1);
}

ResultCode CRichTextWidget::HandleMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) {
  return HandleEditClipboardMessage(*this, message);
}

// ---- navigation ----

ResultCode CRichTextWidget::MoveCaret(int32_t key) {
  if (lines_.count == 0) return kResultSuccess;
  const int32_t ctrl = CtrlDown();
  const int32_t shift = ShiftDown();
  const int32_t had_selection = HasSelection();
  const int32_t old_low = std::min(caret_line_, anchor_line_);
  const int32_t old_high = std::max(caret_line_, anchor_line_);
  const int32_t old_line = caret_line_;
  const int32_t last_line = lines_.count - 1;
  const int32_t length = text_.text.GetLength();
  const char16_t* buffer = text_.text.c_str();
  // The positions must match the current caret line before x is read from them. Vertical moves
  // then look for the column nearest to this x on the new line.
  UpdateCaretPositions();
  const int32_t x = caret_positions_.count > 0
                        ? caret_positions_.data[std::clamp(caret_column_, 0, caret_positions_.count - 1)]
                        : 0;
  auto place_at = [&](int32_t position) {
    // Clamping makes a step left at 0 or right at the end stay where it is.
    const RichTextCaretPlace place = LineColumnFromPosition(std::clamp(position, 0, length));
    caret_column_ = place.column;
    caret_line_ = place.line;
  };
  auto unit = [&](int32_t line, int32_t column) { return buffer[lines_.data[line].start + column]; };
  switch (key) {
    case -256:
      if (ctrl) {
        // From column 0 or 1 there is no earlier word to find on this line, so the search goes on
        // from the end of the line above, if there is one.
        if (caret_column_ <= 1 && caret_line_ > 0) {
          --caret_line_;
          caret_column_ = CaretLineLength(caret_line_);
        }
        // The search starts two units back to skip a space directly before the caret. In "ab cd"
        // from column 5 it stops at the space at 2 and gives column 3; from column 3 it finds none
        // and gives column 0.
        int32_t i = caret_column_ - 2;
        while (i >= 0 && unit(caret_line_, i) != 32) --i;
        caret_column_ = i + 1;
      } else if (had_selection && !shift) {
        place_at(std::min(GetCaretPosition(), PositionFromLineColumn(anchor_column_, anchor_line_)));
      } else {
        place_at(GetCaretPosition() - 1);
      }
      break;
    case -255:
      if (ctrl) {
        const int32_t own = CaretLineLength(caret_line_);
        if (caret_column_ >= own) {
          if (caret_line_ < last_line) {
            ++caret_line_;
            caret_column_ = 0;
          }
        } else {
          // The caret goes behind the next space: in "ab cd", column 0 leads to 3. From 3 no space
          // follows, so it goes to the next line, or to the end of the line if this is the last.
          int32_t i = caret_column_ + 1;
          while (i < own && unit(caret_line_, i) != 32) ++i;
          if (i < own) {
            caret_column_ = i + 1;
          } else if (caret_line_ < last_line) {
            ++caret_line_;
            caret_column_ = 0;
          } else {
            caret_column_ = own;
          }
        }
      } else if (had_selection && !shift) {
        place_at(std::max(GetCaretPosition(), PositionFromLineColumn(anchor_column_, anchor_line_)));
      } else {
        place_at(GetCaretPosition() + 1);
      }
      break;
    case -254:
    case -253:
      caret_line_ = std::clamp(caret_line_ + (key == -254 ? -1 : 1), 0, last_line);
      SetCaretColumnFromX(x);
      break;
    case -252:
      caret_column_ = 0;
      if (ctrl) caret_line_ = 0;
      break;
    case -251:
      if (ctrl) caret_line_ = last_line;
      caret_column_ = CaretLineLength(caret_line_);
      break;
    case -250:
    case -249: {
      if (ctrl) return kResultSuccess;
      // A page is the number of lines between the top and bottom of the view, and at least 1, so
      // that a very low view still moves.
      const int32_t page = std::max(LineAtY(ViewHeight() - 1) - LineAtY(0), 1);
      caret_line_ = std::clamp(caret_line_ + (key == -250 ? -page : page), 0, last_line);
      SetCaretColumnFromX(x);
      break;
    }
    default:
      return kResultSuccess;
  }
  if (!shift) {
    anchor_column_ = caret_column_;
    anchor_line_ = caret_line_;
    // Losing the selection means that all lines it covered must be repainted, not just the
    // caret's.
    if (had_selection) InvalidateLineBand(old_low, old_high);
  } else {
    InvalidateLineBand(old_line, caret_line_);
  }
  const ResultCode result = UpdateCaretPositions();
  EnsureLineVisible(caret_line_, 0);
  InvalidateLineBand(caret_line_, caret_line_);
  Refresh();
  return result;
}

// ---- events ----

int32_t CRichTextWidget::OnKeyDown(CWidget** out, int32_t key) {
  if (out != nullptr && *out != nullptr) return 0;
  // A focused sibling, or a focus elsewhere under the root, keeps the key away. If nobody has the
  // focus, the key is accepted.
  if (parent_ != nullptr && parent_->GetFocusedChild() != nullptr && parent_->GetFocusedChild() != this) return 0;
  if (CWidget* root = GetRootBackdrop()) {
    CWidget* focus = static_cast<CBackdrop*>(root)->GetFocusWidget();
    if (focus != nullptr && focus != this) return 0;
  }
  RestartCaretBlink(0, 0);
  ResultCode result = kResultSuccess;
  if (CtrlDown()) {
    switch (key) {
      case -256:
      case -255:
      case -254:
      case -253:
      case -252:
      case -251:
        result = MoveCaret(key);
        break;
      // The letter keys come in two forms that lie 32 apart, such as 1 and 33, and both are
      // handled alike.
      case 1:
      case 33:
        result = SelectAll(1);
        break;
      case 2:
      case 34:
        // A mixed selection reports 2, not 1, so the first press turns bold on everywhere and the
        // next one turns it off.
        result = SetBold(IsBold() != 1 ? 1 : 0, 1);
        break;
      case 3:
      case 35:
        result = Copy();
        break;
      case 9:
      case 41:
        result = SetItalic(IsItalic() != 1 ? 1 : 0, 1);
        break;
      case 10:
        if (GetApp() != nullptr) GetApp()->SendAppMessage(kMessageCtrlEnter, this, 0, 0);
        break;
      case 21:
      case 53:
        result = SetUnderline(IsUnderlined() != 1 ? 1 : 0, 1);
        break;
      case 22:
      case 54:
        result = Paste();
        break;
      case 24:
      case 56:
        result = Cut();
        break;
      default:
        // Other ctrl combinations, including those with -250 and -249, are not claimed.
        return 0;
    }
  } else if ((key >= 32 && key <= 126) || key >= 128) {
    // A negative max_length_ means no limit. With a limit of 10, the tenth unit goes in and the
    // eleventh is dropped, though the key still counts as used.
    if (!(max_length_ >= 0 && text_.text.GetLength() + 1 > max_length_)) {
      result = InsertChar(static_cast<char16_t>(key));
    }
  } else if (key == 8 || key == 127) {
    result = DeleteChar(key == 8 ? 1 : 0);
  } else if (key >= -256 && key <= -249) {
    result = MoveCaret(key);
  } else if (key == 13 || key == 10) {
    // Both forms of the key store 13, so the text has one kind of typed line break.
    result = InsertChar(13);
  } else if (key == 27) {
    if (GetApp() != nullptr) GetApp()->SendAppMessage(kMessageEscape, this, 0, 0);
  } else {
    return 0;
  }
  RestartCaretBlink(1, 1);
  if (out != nullptr) *out = this;
  return result != kResultSuccess ? result : 1;
}

// Places the caret and counts repeated clicks: the first sets the caret and follows a drag, the
// second selects the word, the third the line and the fourth the whole text, after which the count
// starts over.
int32_t CRichTextWidget::OnLeftDown(CWidget** out, Point point) {
  if (out != nullptr) *out = this;
  if (lines_.count == 0) return 1;
  const int32_t shift = ShiftDown();
  const int32_t had_selection = HasSelection();
  const int32_t line = std::max(LineAtY(point.y), 0);
  const uint32_t now = plat::MillisecondClock();
  // The unsigned difference stays correct when the millisecond clock wraps. has_clicked_ keeps the
  // very first click from being measured against a timer that was never started here.
  if (has_clicked_ != 0 && now - click_timer_.GetStartMilliseconds() < double_click_time_ &&
      line == last_click_line_) {
    // The caret positions must be those of the clicked line before ColumnAtX is asked, hence the
    // update first.
    caret_line_ = line;
    UpdateCaretPositions();
    if (ColumnAtX(point.x) == last_click_column_) click_count_ = (click_count_ + 1) % 4;
  } else {
    click_count_ = 0;
  }
  // The time runs from the latest click, so each further click gets the full interval again.
  click_timer_.Reset();
  has_clicked_ = 1;
  RestartCaretBlink(0, 0);
  caret_line_ = line;
  SetCaretColumnFromX(point.x);
  last_click_column_ = ColumnAtX(point.x);
  last_click_line_ = line;
  const int32_t last_line = lines_.count - 1;
  switch (click_count_) {
    case 0: {
      if (!shift) {
        anchor_column_ = caret_column_;
        anchor_line_ = caret_line_;
        if (had_selection) InvalidateFrame(0);
      } else {
        InvalidateFrame(0);
      }
      UpdateCaretPositions();
      EnsureLineVisible(caret_line_, 0);
      CAppBase* app = GetApp();
      Point last = point;
      // The drag is followed in a loop inside this handler until the button goes up or yielding
      // fails. The anchor stays where the press put it, so moving the caret alone stretches the
      // selection.
      while (app != nullptr && app->IsPrimaryButtonDown()) {
        Point now_point = app->GetCursorPosition();
        ScreenToLocal(&now_point);
        // Nothing is redrawn while the pointer rests, but messages are still let through on each
        // round.
        if (!(now_point == last)) {
          last = now_point;
          const int32_t previous = caret_line_;
          RestartCaretBlink(0, 0);
          caret_line_ = std::max(LineAtY(now_point.y), 0);
          SetCaretColumnFromX(now_point.x);
          UpdateCaretPositions();
          EnsureLineVisible(caret_line_, 0);
          // The band from the previous caret line to the new one covers the lines whose selection
          // changed.
          InvalidateLineBand(previous, caret_line_);
          RestartCaretBlink(1, 0);
        }
        if (app->YieldToMessages(1) != kResultSuccess) break;
      }
      break;
    }
    case 1: {
      const char16_t* buffer = text_.text.c_str();
      const int32_t start = lines_.data[caret_line_].start;
      const int32_t own = CaretLineLength(caret_line_);
      int32_t before = caret_column_;
      while (before > 0 && buffer[start + before - 1] >= 33) --before;
      int32_t after = caret_column_;
      while (after < own && buffer[start + after] >= 33) ++after;
      anchor_line_ = caret_line_;
      anchor_column_ = before;
      caret_column_ = after;
      UpdateCaretPositions();
      InvalidateLineBand(caret_line_, caret_line_);
      break;
    }
    case 2:
      caret_column_ = GetLineLength(caret_line_);
      anchor_line_ = caret_line_;
      anchor_column_ = 0;
      UpdateCaretPositions();
      InvalidateLineBand(caret_line_, caret_line_);
      break;
    default:
      // Here the caret takes the end and the anchor the start, the reverse of SelectAll, and the
      // view is not scrolled.
      caret_line_ = last_line;
      caret_column_ = CaretLineLength(last_line);
      anchor_column_ = anchor_line_ = 0;
      UpdateCaretPositions();
      InvalidateFrame(0);
      break;
  }
  RestartCaretBlink(1, 1);
  return 1;
}

int32_t CRichTextWidget::OnWheel(CWidget** out, int32_t, int32_t vertical, Point) {
  if (CWidget* root = GetRootBackdrop()) {
    CWidget* hover = static_cast<CBackdrop*>(root)->GetHoverWidget();
    // The wheel is left to the widget under the pointer if that is another one that takes the
    // focus on a click.
    if (hover != nullptr && hover != this && hover->IsFocusOnClick()) return 0;
  }
  const int32_t step = wheel_step_ * 24;
  // Values below 1, zero included, scroll forward and the others back. A wheel_step_ of 3 moves
  // the view by 72.
  SetScroll(vertical < 1 ? scroll_ + step : scroll_ - step, 1);
  if (out != nullptr) *out = this;
  return 1;
}

int32_t CRichTextWidget::DispatchMessage(uint32_t message, CWidget* source, int32_t low, int32_t high) {
  if (message == kMessageFocusLost) {
    TabletManager* tablet = GetApp() != nullptr ? GetApp()->GetTabletManager() : nullptr;
    // When this widget itself loses the focus, its text input scope is switched off.
    if (source == this) {
      if (collapse_on_focus_loss_ != 0) CollapseSelection(0);
      blink_value_ = 50;
      InvalidateFrame(0);
      if (text_input_scope_ != 0 && tablet != nullptr) tablet->SetTextInputScope(0);
    } else if (CWidget* root = GetRootBackdrop()) {
      // The message also comes when another widget loses the focus; if the root now names this one
      // as focused, the scope is switched on.
      if (static_cast<CBackdrop*>(root)->GetFocusWidget() == this && text_input_scope_ != 0 && tablet != nullptr) {
        tablet->SetTextInputScope(1);
      }
    }
  }
  // The base class gets every message, this one included, since the work above only adds to its
  // handling.
  return CWidget::DispatchMessage(message, source, low, high);
}
