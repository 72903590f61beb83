#pragma once
// CMLTxEdWidget: a multi-line plain-text editor. The whole text is one string
// whose line breaks are carriage returns (13); it is word-wrapped into lines,
// each shown as one row of a one-column table, so scrolling, row geometry
// and cell rendering come from CTableWidget. Row r's value is the index in
// the text where line r starts. A line's own text runs to one before the next
// line's start: the break (a carriage return, or the character at which the
// wrap broke) is not part of it.
//
// Caret and anchor are (column, line) pairs; the selection runs between them.
// The editor adds mouse selection with double, triple and quadruple clicks,
// keyboard editing and navigation, the clipboard, a maximum length and a
// blinking caret (multi_line_edit_draw.cpp draws selection and caret).
//
// It tells its owner about Ctrl+Enter (0xF0000003) and Escape (0xF0000004)
// through the application's messages. Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/wide_string.h"
#include "framework/text_widgets/edit_clipboard_messages.h"
#include "framework/text_widgets/table_widget.h"

class CTimeTrack;

enum : uint32_t {
  kMessageFocusGained = 0xF0000000,
  kMessageFocusLost = 0xF0000001,
  kMessageCtrlEnter = 0xF0000003,
  kMessageEscape = 0xF0000004,
};

struct TextPosition {
  int32_t column = 0;
  int32_t line = 0;
};

class CMLTxEdWidget : public CTableWidget {
 public:
  CMLTxEdWidget();
  ~CMLTxEdWidget() override;

  // ---- replaced operations ----
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  int32_t OnKeyDown(CWidget** out, int32_t key) override;
  int32_t OnHeartbeat() override;
  int32_t OnLeftDown(CWidget** out, Point point) override;
  int32_t DispatchMessage(uint32_t message, CWidget* source, int32_t low, int32_t high) override;
  uint32_t GetTypeTag() const override;
  ResultCode Draw(const Rect& rect, CImage* image, int32_t alpha) override;
  ResultCode RenderCell(int32_t row, int32_t column, const Rect& clip) override;
  ResultCode OnSized() override;
  int32_t OnNavigationKey(int32_t key) override;

  // ---- own operations ----
  virtual void SetBlinkTime(int32_t milliseconds);
  virtual int32_t GetBlinkTime() const;
  virtual void SelectAllText(int32_t refresh);
  virtual ResultCode CollapseSelection(int32_t refresh);
  virtual void ResetClickCount();
  // Line feeds become carriage returns; caret and anchor go to (0, 0).
  virtual ResultCode SetText(const char16_t* text, int32_t refresh);
  virtual const char16_t* GetTextBuffer() const;
  virtual const vCString& GetTextString() const;
  virtual void GetSelectedText(vCString* out, int32_t whole_if_none) const;
  virtual ResultCode DeleteSelection(int32_t clear_if_none, int32_t refresh);
  // A null text deletes the selection.
  virtual ResultCode InsertText(const char16_t* text, int32_t refresh);
  virtual ResultCode Cut();
  virtual ResultCode Copy();
  virtual ResultCode Paste();
  virtual void SetCaretIndex(int32_t index, int32_t extend);
  virtual int32_t GetCaretIndex() const;
  virtual void GetCaret(TextPosition* out) const;
  virtual void HideCaret(int32_t invalidate);
  virtual void RestartBlink();
  virtual ResultCode InsertChar(char16_t character);
  virtual ResultCode DeleteChar(int32_t backward);
  virtual ResultCode UpdateLinePositions();
  virtual int32_t PositionToIndex(int32_t column, int32_t line) const;
  virtual void IndexToPosition(TextPosition* out, int32_t index) const;
  virtual ResultCode Rewrap();
  virtual ResultCode RewrapAll();
  virtual void ShowCaret(int32_t restart, int32_t refresh);
  virtual void SetCaretColumnFromX(int32_t x);
  virtual void SetAnchorColumnFromX(int32_t x);

  // ---- helpers and plain settings ----
  Rect GetCaretRect() const;
  int32_t LineOffset(int32_t line) const;
  void GetLineText(vCString* out, int32_t line) const;
  int32_t GetLineCount() const { return rows_.count; }
  void GetAnchor(TextPosition* out) const { *out = {anchor_column_, anchor_line_}; }
  void SetMaxLength(int32_t length) { max_length_ = length; }
  int32_t GetMaxLength() const { return max_length_; }
  void SetCaretEnabled(int32_t flag) { caret_enabled_ = flag; }
  void SetCollapseOnFocusLoss(int32_t flag) { collapse_on_focus_loss_ = flag; }
  int32_t GetBlinkValue() const { return blink_value_; }
  int32_t GetClickCount() const { return click_count_; }

 protected:
  int32_t HasSelection() const { return caret_column_ != anchor_column_ || caret_line_ != anchor_line_; }
  int32_t LineStart(int32_t line) const { return rows_.data[line]->value; }
  // Characters of the line's own text (without its break).
  int32_t LineLength(int32_t line) const;
  int32_t IsJustifiedPlainLine(int32_t line) const;
  int32_t UsableWidth() const;
  void InvalidateLines(int32_t first, int32_t last);
  // The selection's indexes, smaller first.
  void SelectionRange(int32_t* low, int32_t* high) const;
  // Rewrap from the line of the edit's start, caret and anchor to the index,
  // keep the caret in view and refresh.
  ResultCode FinishEdit(int32_t edit_start, int32_t caret_index);
  // Removes the selection without finishing the edit; answers its start.
  int32_t RemoveSelectionText();
  ResultCode MeasureLine(int32_t line, vCArray<int32_t>* positions);
  int32_t ColumnFromX(const vCArray<int32_t>& positions, int32_t target) const;
  void PointToCaret(Point point);

  vCString text_;
  int32_t caret_column_ = 0;
  int32_t caret_line_ = 0;
  int32_t anchor_column_ = 0;
  int32_t anchor_line_ = 0;
  int32_t blink_value_ = 1;
  int32_t heartbeat_counter_ = 0;
  CTimeTrack* blink_track_ = nullptr;
  int32_t blink_time_ = 500;
  vCArray<int32_t> caret_positions_;
  vCArray<int32_t> anchor_positions_;
  int32_t caret_enabled_ = 1;
  int32_t collapse_on_focus_loss_ = 1;
  int32_t max_length_ = -1;
  uint32_t double_click_time_ = 250;
  uint32_t last_press_time_ = 0;
  int32_t click_count_ = 0;
  int32_t last_press_line_ = -999;
};
