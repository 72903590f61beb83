#pragma once
// CTN4FontPicker (pane 151600, "CID_ShowFontPicker"): the modal list in
// which the text tool's font is chosen. One row a font of the installed-font
// list the text tool chooses from, in the list's name order, with a scroll
// bar; a picture under the title shows "Aa Bb Cc 123" in the selected font at
// 40 points, centred in it. The selection moves with a click, the up and
// down arrows (wrapping at either end; the first row when none is
// selected), page up and page down (the list scrolls a view) and typing
// (the first font in name order whose name begins with the letters typed
// within 750 ms of each other). OK, Enter or a second click on the same row
// within 500 ms set the tool's font (0xFF001076, property 0xB2D05E54, the
// font's index); Cancel and Escape change nothing. A show selects the font
// the text tool uses (its name asked with 0xFF0010F3), letter case aside.
//
// A row is a layout 151630 in the list 151611 inside the view 151610: its
// child 151631 a borderless button (held lit while the row is selected),
// its child 151632 the name; user word 0 is the font's index, user word 1
// the row's place among the rows.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"
#include "framework/core/wide_string.h"

class CRichTextRenderer;
class CTimer;

class CTN4FontPicker : public CTN5Pane {
 public:
  static constexpr int32_t kPaneId = 151600;
  static constexpr int32_t kPreviewId = 151605;
  static constexpr int32_t kViewId = 151610;
  static constexpr int32_t kListId = 151611;
  static constexpr int32_t kScrollBarId = 151620;
  static constexpr int32_t kRowResource = 151630;
  static constexpr int32_t kRowButtonId = 151631;
  static constexpr int32_t kRowNameId = 151632;
  static constexpr uint32_t kLayoutMissingText = 0xB2D05ED7u;
  static constexpr uint32_t kFontProperty = 0xB2D05E54u;
  static constexpr uint32_t kToolProperty = 0xFF001076u;
  static constexpr uint32_t kTextStyleQuery = 0xFF0010F3u;
  static constexpr uint32_t kDoubleClickMilliseconds = 500;
  static constexpr float kPreviewSize = 40.0f;
  // The preview's background and text by shade.
  static constexpr uint32_t kPreviewBackLight = 0xFFFFFFFFu;
  static constexpr uint32_t kPreviewTextLight = 0xFF222222u;
  static constexpr uint32_t kPreviewBackDark = 0xFF303030u;
  static constexpr uint32_t kPreviewTextDark = 0xFFFFFFFFu;
  static constexpr uint32_t kRowDark = 0xFF303030u;
  // Its user words.
  static constexpr int32_t kFontIndexSlot = 0;
  static constexpr int32_t kPositionSlot = 1;

  CTN4FontPicker();
  ~CTN4FontPicker() override;

  // The view, the list and the scroll bar, then the rows. A layout without
  // the view or the list is reported and opens without rows; 24 when the
  // scroll bar cannot be made or attached.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // Selects the text tool's font; the click timer starts afresh.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // The rows' clicks reach OnButton.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnKeyDown(CTN5Pane* pane, CWidget* widget, CWidget** handled_by, int32_t key) override;
  // With OK the selected font goes to the tool; its refusal keeps the pane open.
  ResultCode OnDismiss(int32_t animate, int32_t refresh, int64_t result) override;
  void OnContentResized(int32_t width, int32_t height) override;
  // A row's click selects it; a second one in time ends the pane with OK.
  ResultCode OnButton(CTN3Control* control, Point point) override;

  // Rows for every font, the one of the name (letter case aside) selected.
  void BuildFontRows(const vCString& name);
  void ClearFontRows();
  // The first row showing the name: its selection's answer; 2 when none.
  ResultCode SelectFontByName(const vCString& name, int32_t redraw);
  // Nothing for no row or the selected one; else it is lit, scrolled into
  // view and previewed.
  ResultCode SelectFontRow(CTN5BorderlessButton* row, int32_t redraw);
  // The next (or previous) row, wrapping; the first without a selection.
  void MoveFontSelection(bool forward);
  // The preview of the font of the index (clamped into the list): 2 without
  // a font list or a renderer.
  ResultCode DrawFontPreview(int32_t font_index, int32_t redraw);

  int32_t GetRowCount() const { return rows_.count; }
  CTN5BorderlessButton* GetRow(int32_t position) const;
  CTN5BorderlessButton* GetSelectedRow() const { return selected_; }
  // The font index of the selected row, -1 without one.
  int32_t GetSelectedFontIndex() const;
  CTN3ScrollBar* GetScrollBar() const { return scroll_bar_; }
  CWidget* GetPreviewWidget() const { return preview_; }

 private:
  CWidget* list_ = nullptr;
  CWidget* view_ = nullptr;
  CTN3ScrollBar* scroll_bar_ = nullptr;  // owned
  vCArray<CTN5BorderlessButton*> rows_;  // owned
  CTN5BorderlessButton* selected_ = nullptr;
  CRichTextRenderer* renderer_ = nullptr;  // owned
  CWidget* preview_ = nullptr;
  CTimer* click_timer_ = nullptr;  // owned
  CTN5BorderlessButton* last_clicked_ = nullptr;
};
