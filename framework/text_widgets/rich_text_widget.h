#pragma once
// CRichTextWidget: shows and edits a CRichText. The text is laid out as a list
// of lines, each with a pre-rendered 32-bit image (and, on request, a
// second-plane image of the runs' custom words and a blurred shadow mask);
// drawing only composites the visible line images with the selection, the
// shadow, the background and the blinking caret.
//
// Caret and anchor are (column, line) places; the selection runs between them.
// A line's caret places are its code units without its line break, plus the
// place after them. Typed line breaks are carriage returns (13), which do not
// start paragraphs; the model's paragraphs end at line feeds.
//
// An edit lays out from the line before it; once a new line starts where a
// line past the edit started (moved by the edit's growth), that line and all
// after it are kept with their images.
//
// rich_text_widget.cpp holds the data, layout and caret geometry,
// rich_text_widget_edit.cpp editing, styling, keys, mouse and clipboard, and
// rich_text_widget_draw.cpp shadows, scrolling, the caret blink and drawing.
//
// Copy and cut put the selection on the clipboard as RTF with plain text
// beside it; paste takes RTF when there is some, else plain text.
//
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/timer.h"
#include "framework/core/wide_string.h"
#include "framework/text/rich_text.h"
#include "framework/text_widgets/rich_text_renderer.h"
#include "framework/ui/co_widget.h"

class CImage;
class CImage8;
class CTimeTrack;
class vCCmdTarget;

enum : uint32_t {
  kRichTextLinesChanged = 0xF0100001,
  kRichTextRebuilt = 0xF0100002,
  kRichTextScrolled = 0xF0100003,
};

struct RichTextLine {
  int32_t height = 0;  // pixels, with the top margin on the first line and the bottom one on the last
  int32_t top = 0;     // content pixels
  int32_t start = 0;
  int32_t run_index = 0;
  int32_t paragraph_index = 0;
  CImage* text_image = nullptr;   // owned
  CImage* plane_image = nullptr;  // owned, while the second plane is on
  CImage8* shadow = nullptr;      // owned, while shadows are on
};

struct RichTextCaretPlace {
  int32_t column = 0;
  int32_t line = 0;
};

class CRichTextWidget : public CCoWidget {
 public:
  CRichTextWidget();
  ~CRichTextWidget() override;

  // ---- replaced operations ----
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  int32_t OnKeyDown(CWidget** out, int32_t key) override;
  int32_t OnHeartbeat() override;
  int32_t OnLeftDown(CWidget** out, Point point) override;
  int32_t OnWheel(CWidget** out, int32_t horizontal, int32_t vertical, Point point) override;
  int32_t DispatchMessage(uint32_t message, CWidget* source, int32_t low, int32_t high) override;
  uint32_t GetTypeTag() const override;
  ResultCode Draw(const Rect& rect, CImage* image, int32_t alpha) override;
  ResultCode OnSized() override;
  using CWidget::Layout;
  using CWidget::SetSize;
  // Lays the text out again keeping the selection's positions.
  virtual ResultCode Rebuild();

  // ---- caret blink and selection ----
  virtual void SetCaretBlinkTime(int32_t milliseconds);
  virtual int32_t GetCaretBlinkTime() const;
  virtual ResultCode SelectAll(int32_t refresh);
  virtual ResultCode SetSelection(int32_t caret_position, int32_t anchor_position, int32_t refresh);
  virtual ResultCode CollapseSelection(int32_t refresh);
  virtual void ResetClickCount();

  // ---- content ----
  virtual ResultCode SetRichText(const CRichText& model, int32_t refresh);
  virtual ResultCode SetPlainText(const char16_t* string, int32_t refresh);
  virtual const char16_t* GetTextBuffer() const;
  virtual CRichText& GetRichText();

  // ---- styling (the selection, or the typing style without one) ----
  virtual int32_t IsBold();
  virtual ResultCode SetBold(int32_t on, int32_t refresh);
  virtual int32_t IsItalic();
  virtual ResultCode SetItalic(int32_t on, int32_t refresh);
  virtual int32_t IsUnderlined();
  virtual ResultCode SetUnderline(int32_t on, int32_t refresh);
  // 0 off, 1 on, 2 mixed; kind 0 asks for plain (none of the three set).
  virtual int32_t GetStyleState(int32_t kind);
  virtual ResultCode SetStyleFlag(int32_t kind, int32_t on, int32_t refresh);
  // 0 when mixed.
  virtual float GetSelectionSize();
  virtual ResultCode SetSize(float size, int32_t refresh);
  // 0, 2 mixed or 25 when the selection starts before the run found.
  virtual ResultCode GetSelectionFont(CRichTextFont* out);
  virtual ResultCode SetFont(const CRichTextFont& font, int32_t refresh);
  virtual ResultCode GetSelectionColour(uint32_t* out);
  // Colours the selection's text (or the typing style); the background is
  // CCoWidget::SetColour's.
  void SetColour(uint32_t argb, int32_t refresh) override;
  virtual ResultCode GetSelectionCustomByte(int32_t index, uint8_t* out);
  virtual ResultCode SetCustomByte(int32_t index, uint32_t value, int32_t refresh);
  // The run covering the position, searched from the line's run index; -1 when none.
  virtual int32_t FindRunAt(int32_t position, int32_t line);
  virtual ResultCode ScaleFontSizes(float factor, int32_t refresh);
  virtual ResultCode SetAlignment(int32_t alignment, int32_t refresh);
  virtual ResultCode GetAlignment(int32_t* out);
  virtual ResultCode SetAlignmentAll(int32_t alignment, int32_t refresh);
  virtual ResultCode GetAlignmentAll(int32_t* out);
  virtual int32_t FindParagraphAt(int32_t position, int32_t line);
  virtual ResultCode SetSecondPlane(int32_t on, int32_t refresh);
  virtual int32_t GetSecondPlane() const;

  // ---- editing ----
  virtual vCString GetSelectedText(int32_t all_when_empty);
  virtual ResultCode DeleteSelection(int32_t all_when_empty, int32_t refresh);
  // A null string deletes the selection.
  virtual ResultCode InsertText(const char16_t* string, int32_t refresh);
  virtual ResultCode Cut();
  virtual ResultCode Copy();
  virtual ResultCode Paste();
  virtual int32_t CanPaste();
  virtual ResultCode SetCaretPosition(int32_t position, int32_t extend);
  virtual int32_t GetCaretPosition() const;
  virtual RichTextCaretPlace GetCaretLineColumn() const;

  // ---- scrolling ----
  virtual int32_t GetWheelStep() const;
  virtual void SetWheelStep(int32_t step);
  virtual int32_t GetScroll() const;
  virtual int32_t GetContentHeight() const;
  virtual ResultCode SetShadowEnabled(int32_t on, int32_t refresh);
  virtual int32_t GetShadowEnabled() const;
  virtual ResultCode SetShadowOffset(Point offset, int32_t refresh);
  virtual Point GetShadowOffset() const;
  virtual ResultCode SetShadowColour(uint32_t colour, int32_t refresh);
  virtual uint32_t GetShadowColour() const;
  virtual ResultCode SetShadowOpacity(int32_t opacity, int32_t refresh);
  virtual int32_t GetShadowOpacity() const;
  virtual ResultCode SetShadowBlur(float radius, int32_t refresh);
  virtual float GetShadowBlur() const;
  virtual ResultCode SetScrollFraction(float fraction, int32_t refresh);
  virtual ResultCode ScrollToRange(float a, float b, float range, int32_t refresh);
  virtual ResultCode SetScroll(int32_t pixels, int32_t refresh);
  virtual ResultCode ScrollUp(int32_t refresh);
  virtual ResultCode ScrollDown(int32_t refresh);
  virtual ResultCode ScrollToTop(int32_t refresh);
  virtual float GetScrollFraction() const;
  virtual float GetViewFraction() const;

  // ---- lines and geometry ----
  virtual Point MeasureContent(int32_t max_width);
  virtual int32_t IsLineVisible(int32_t line) const;
  virtual ResultCode EnsureLineVisible(int32_t line, int32_t refresh);
  virtual int32_t GetLineTop(int32_t line) const;
  virtual int32_t GetLineBottom(int32_t line) const;
  virtual int32_t LineAtY(int32_t y) const;
  virtual int32_t ColumnAtX(int32_t x) const;
  virtual const RichTextLine* GetLine(int32_t line) const;
  virtual ResultCode RelayoutKeepSelection();
  virtual int32_t GetLineCount() const;
  virtual const char16_t* GetLineText(int32_t line) const;
  virtual int32_t GetLineLength(int32_t line) const;
  virtual int32_t Notify(uint32_t message, int32_t a, int32_t b);
  virtual ResultCode FillBackground(const Rect& rect, CImage* target, int32_t alpha);
  virtual ResultCode AutoSize();
  virtual int32_t GetEmptyLineHeight(int32_t with_margins);
  virtual ResultCode RebuildShadows();
  virtual ResultCode BuildLineShadow(int32_t line);
  virtual ResultCode InsertChar(char16_t unit);
  virtual ResultCode DeleteChar(int32_t backspace);
  virtual ResultCode MoveCaret(int32_t key);
  virtual ResultCode UpdateCaretPositions();
  virtual int32_t PositionFromLineColumn(int32_t column, int32_t line) const;
  virtual RichTextCaretPlace LineColumnFromPosition(int32_t position) const;
  virtual ResultCode Layout();
  virtual void RestartCaretBlink(int32_t restart, int32_t refresh);
  virtual void SetCaretColumnFromX(int32_t x);
  virtual void SetAnchorColumnFromX(int32_t x);

  // ---- plain ----
  Rect GetCaretRect() const;
  ResultCode SetMargins(float left, float top, float right, float bottom, int32_t refresh);
  ResultCode SetDefaultColour(uint32_t rgb, int32_t refresh);
  void SetSelectionColour(uint32_t rgb, int32_t refresh);
  void FreeLines();

  void SetListener(vCCmdTarget* listener) { listener_ = listener; }
  void SetAutoSize(int32_t flag) { auto_size_ = flag; }
  void SetTextInputScopeFlag(int32_t flag) { text_input_scope_ = flag; }
  void SetCollapseOnFocusLoss(int32_t flag) { collapse_on_focus_loss_ = flag; }
  void SetMaxLength(int32_t length) { max_length_ = length; }
  void SetCaretDrawing(int32_t flag) { caret_drawing_ = flag; }
  // The mask (not owned here: the widget takes it over and deletes it).
  void SetMaskImage(CImage8* mask);
  int32_t GetBlinkValue() const { return blink_value_; }
  int32_t GetClickCount() const { return click_count_; }
  RichTextCaretPlace GetAnchorLineColumn() const { return {anchor_column_, anchor_line_}; }
  const vCArray<int32_t>& GetCaretLinePositions() const { return caret_positions_; }
  const vCArray<int32_t>& GetAnchorLinePositions() const { return anchor_positions_; }
  float GetFirstLineAscent() const { return first_line_ascent_; }
  int32_t IsTypingStylePending() const { return typing_pending_; }
  const CRichText::CCharProp& GetTypingStyle() const { return typing_style_; }

 protected:
  int32_t HasSelection() const { return caret_column_ != anchor_column_ || caret_line_ != anchor_line_; }
  int32_t TextWidth() const;
  int32_t EmptyLineX() const;
  int32_t ViewHeight() const { return frame_.bottom - frame_.top; }
  int32_t CaretLineLength(int32_t line) const;
  int32_t CtrlDown() const;
  int32_t ShiftDown() const;
  // Fills one line's caret places.
  ResultCode LinePositions(int32_t line, int32_t column_count, vCArray<int32_t>& positions);
  ResultCode SizeLineImages(RichTextLine& line, int32_t width, int32_t height);
  void FreeLine(RichTextLine& line);
  // The shadows of lines first..last, as BuildLineShadow makes each.
  ResultCode BuildLineShadows(int32_t first, int32_t last);
  void InvalidateLineBand(int32_t first, int32_t last);
  // Ends an edit: lays out, puts caret and anchor at the position, keeps the
  // caret line visible and redraws when asked.
  ResultCode FinishEdit(int32_t position, int32_t refresh, int32_t visible_refresh);
  // Gives b..b+n-1 the typing style after an insertion.
  ResultCode ApplyTypingStyle(int32_t b, int32_t n);
  // The style of the selection's first run, or the typing style, for the queries.
  const CRichText::CCharProp* QueryRun(int32_t* a, int32_t* b, bool* selection);
  ResultCode ApplySelectionStyle(int32_t alignment_kind, int32_t refresh);
  void StartTypingStyleFromCaret();
  ResultCode StyleSelection(int32_t kind, int32_t on, float size, const CRichTextFont* font, uint32_t colour,
                            int32_t byte_index, uint32_t value, int32_t refresh);

  CRichText text_;
  CRichTextRenderer renderer_;
  vCArray<RichTextLine> lines_;
  int32_t text_input_scope_ = 0;
  int32_t auto_size_ = 0;
  int32_t second_plane_ = 0;
  CImage8* mask_ = nullptr;
  int32_t scroll_ = 0;
  int32_t wheel_step_ = 4;
  vCCmdTarget* listener_ = nullptr;
  int32_t shadow_enabled_ = 1;
  int32_t shadow_opacity_ = 225;
  Point shadow_offset_{1, 1};
  uint32_t shadow_colour_ = 0xFF000000u;
  float shadow_blur_ = 3.0f;
  int32_t shadows_dirty_ = 1;
  float margin_left_ = 4.0f;
  float margin_top_ = 4.0f;
  float margin_right_ = 4.0f;
  float margin_bottom_ = 4.0f;
  CRichText::CCharProp typing_style_;
  CRichText::CParaProp typing_paragraph_;
  CRichTextFont typing_font_;
  int32_t typing_pending_ = 0;
  int32_t empty_text_typing_ = 0;
  uint32_t selection_colour_ = 0xFF202050u;
  int32_t caret_column_ = 0;
  int32_t caret_line_ = 0;
  int32_t anchor_column_ = 0;
  int32_t anchor_line_ = 0;
  int32_t blink_value_ = 50;
  int32_t heartbeat_counter_ = 0;
  CTimeTrack* blink_track_ = nullptr;
  vCArray<int32_t> caret_positions_;
  vCArray<int32_t> anchor_positions_;
  int32_t caret_drawing_ = 1;
  uint32_t double_click_time_ = 250;
  CTimer click_timer_;
  int64_t last_click_microseconds_ = 0;
  int32_t has_clicked_ = 0;
  int32_t click_count_ = 0;
  int32_t last_click_column_ = -999;
  int32_t last_click_line_ = -999;
  int32_t collapse_on_focus_loss_ = 0;
  int32_t max_length_ = -1;
  float first_line_ascent_ = 0.0f;
  // The position (before the edit) from which an edit left the text as it
  // was, for the next layout; -1 when every line is to be laid out again.
  int32_t reuse_after_ = -1;
  int32_t laid_out_length_ = 0;
  int32_t laid_out_width_ = -1;
};
