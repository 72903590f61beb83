#pragma once
// CTxEdWidget: the one-line text field of the interface (sizes, names,
// numbers). A captioned image whose caption holds the edited text, with a
// caret and a selection, a blinking caret, typing, Backspace and Delete,
// caret movement with Shift and Ctrl, clicks, double and triple clicks, an
// optional numeric filter and maximum length, and sideways scrolling that
// keeps the caret in view. Enter and Escape are told to the listener. A
// numeric field asks the tablet manager for the number input scope while it
// has the focus.
//
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/timer.h"
#include "framework/text_widgets/captioned_image_widget.h"
#include "framework/text_widgets/edit_clipboard_messages.h"

class CTimeTrack;

class CTxEdWidget : public CTxImWidget {
 public:
  class CTxEdWidgetDataHolder : public CTxImWidgetDataHolder {
   public:
    uint32_t text_colour = 0xFF000000u;
  };

  static constexpr uint32_t kMessageEnter = 0xF0000003u;
  static constexpr uint32_t kMessageEscape = 0xF0000004u;
  static constexpr uint32_t kMessageFocusLost = 0xF0000001u;
  static constexpr uint32_t kMessageCut = edit_clipboard::kMessageCut;
  static constexpr uint32_t kMessageCopy = edit_clipboard::kMessageCopy;
  static constexpr uint32_t kMessagePaste = edit_clipboard::kMessagePaste;

  CTxEdWidget();
  ~CTxEdWidget() override;

  // A new field made from its entry and added to the parent (when given);
  // null on failure.
  static CTxEdWidget* NewByName(const vCString& name, CWidget* parent, vCStream* stream);

  uint32_t GetTypeTag() const override;
  // Cut, copy and paste; 0 for any other message.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  int32_t OnKeyDown(CWidget** out, int32_t key) override;
  int32_t OnHeartbeat() override;
  int32_t OnLeftDown(CWidget** out, Point point) override;
  int32_t DispatchMessage(uint32_t message, CWidget* source, int32_t low, int32_t high) override;
  // A field that receives the focus this way has all its text selected.
  void SetFocusForward(int32_t notify) override;
  ResultCode Render(const Rect& clip, CImage* image, int32_t alpha) override;
  ResultCode RenderOpaque(const Rect& clip, CImage* image, int32_t alpha, Rect* covered) override;
  // With the numeric filter a text that is no number answers 2 (an integer
  // field rounds a real); so does a text longer than the maximum length. The
  // new text is wholly selected and shown from its start.
  ResultCode SetText(const vCString& text, int32_t relayout, int32_t refresh) override;
  // How the caption sits in the field while it is narrower: 0 left, 1 right,
  // 2 centre (not the alignment of the caption's lines).
  int32_t GetAlignment() const override;
  ResultCode SetAlignment(int32_t mode, int32_t relayout, int32_t refresh) override;

  virtual void SetBlinkPeriod(int32_t milliseconds);
  virtual int32_t GetBlinkPeriod() const;
  virtual ResultCode SelectAll(int32_t refresh);
  virtual ResultCode CollapseSelection(int32_t refresh);
  // A press that its owner took for itself (the one that starts an edit)
  // begins a click series here, so that the next press within the
  // double-click time is the series' double click, not a first press.
  void BeginClickSeries();
  // Through the application's clipboard text; failures are reported to the
  // user and answered. An empty selection copies nothing; a paste the filter
  // or the maximum length refuses changes nothing.
  virtual ResultCode Cut();
  virtual ResultCode Copy();
  virtual ResultCode Paste();
  // 2 for an index past the positions.
  virtual ResultCode SetCaret(int32_t index, int32_t extend, int32_t refresh);
  virtual void SetNumeric(int32_t numeric_only, int32_t decimals_allowed);
  // The text less the selection with the character put where the selection
  // began; with advance the caret follows it.
  virtual ResultCode BuildEditedText(char16_t character, vCString& out, int32_t advance);
  virtual ResultCode InsertChar(char16_t character);
  virtual ResultCode DeleteChar(int32_t backwards);
  virtual ResultCode UpdateCharPositions();
  // Inverts the selection, or the caret while the blink shows it. The area is
  // in the widget's own coordinates.
  virtual ResultCode DrawCaretAndSelection(const Rect& area, CImage* target, int32_t alpha);
  virtual ResultCode InvalidateCaretAndSelection(int32_t restart_blink);
  virtual ResultCode ScrollToCaret(int32_t index);
  virtual ResultCode MoveCaret(int32_t key);

  // The characters between anchor and caret; with no selection the whole text
  // when `whole` is set, else nothing.
  void GetSelectedText(vCString& out, int32_t whole) const;
  ResultCode DeleteSelection(int32_t refresh);
  ResultCode InsertText(const vCString& text, int32_t refresh);
  void SetCaptionAlignment(int32_t mode);

  ResultCode ParseChunk(uint32_t tag, vCStream& block, CTxEdWidgetDataHolder& holder);
  ResultCode LoadTxImDataBlock(vCStream& stream) override;

  int32_t GetCaret() const { return caret_; }
  int32_t GetAnchor() const { return anchor_; }
  const vCArray<int32_t>& GetPositions() const { return positions_; }
  int32_t GetLastBlinkValue() const { return last_blink_; }

  // Set directly by owners.
  int32_t max_length = -1;            // -1: no limit
  vCCmdTarget* listener = nullptr;    // null: the application
  int32_t double_click_time = 200;    // milliseconds
  int32_t only_while_focused = 1;

 private:
  bool PassesNumericFilter(const vCString& text) const;
  int32_t HitPosition(int32_t x) const;
  int32_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  int32_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  int32_t TextLength() const;
  Rect CaretRect(bool truncate) const;
  bool IsFocusedHere() const;
  void RestartBlink();
  // Gives the caption the text (relayout on).
  ResultCode GiveCaption(const vCString& text, int32_t refresh);

  int32_t caret_ = 0;
  int32_t anchor_ = 0;
  vCArray<int32_t> positions_;
  CTimeTrack* blink_ = nullptr;
  int32_t blink_period_ = 500;
  int32_t last_blink_ = 0;
  int32_t caption_alignment_ = 0;
  int32_t numeric_only_ = 0;
  int32_t decimals_allowed_ = 1;
  CTimer click_timer_;
  int32_t click_count_ = 0;
};
