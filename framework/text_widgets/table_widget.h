#pragma once
// CTableWidget: a vertically scrolling table of rows and columns whose cells
// hold text or an image. Rows share one height; columns have a width, an
// alignment, edge fades and a text offset. Rows can be selected (one or
// several), hovered and activated with the mouse or the keyboard; every change
// is reported to a listener through the notification codes below.
//
// Cells are rendered once into an off-screen content image that holds the
// visible part of the table at its scrolled position (table_widget_render.cpp);
// scrolling moves those pixels and renders only the uncovered band, and Draw
// composites the content over the row colours. The multi-line text edit is a
// table of one column with one row per displayed line.
//
// Index arguments are clamped into range (an empty array yields its first
// slot), so callers pass valid rows and columns; the cell setters and the
// cell-colour operations check theirs. Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/imaging/image.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/ui/co_widget.h"

// Notification codes; the parameter is the refresh flag unless said otherwise.
enum : uint32_t {
  kTableRowsChanged = 0xF0100001,     // rows added, inserted, deleted, cleared; row height; resize
  kTableColumnsChanged = 0xF0100002,  // a column added or resized; resize
  kTableScrolled = 0xF0100003,        // the scroll offset changed; all rows deleted
  kTableSelectionChanged = 0xF0100005,  // by mouse or keyboard (parameter 0)
  kTableCellPressed = 0xF0100006,     // before anything happens; parameter: TableCellRef*; 2 cancels
  kTableCellActivated = 0xF0100007,   // after the press; parameter: TableCellRef*
};

// What the press and activation notifications point at.
struct TableCellRef {
  int32_t column = 0;
  int32_t row = 0;
};

// The 64-bit notification parameter travels as two 32-bit halves.
inline int64_t TableNotifyParameter(int32_t low, int32_t high) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                              static_cast<uint32_t>(low));
}

inline constexpr int32_t kNoHoverRow = -1000000;

struct TableColumn {
  int32_t width = 0;
  int32_t alignment = 0;  // CTextRenderer's: 0 left, 1 right, 2 centred
  int32_t kind = 0;       // 0 text cells, 1 image cells
  int32_t flag = 1;
  int32_t x = 0;  // sum of the widths before it
  int32_t left_fade = 0;
  int32_t right_fade = 0;
  int32_t text_offset_x = 0;
  int32_t text_offset_y = 0;
};

struct TableRow {
  int32_t value = 0;
  int32_t selected = 0;
  // Per column: a text column's cell is a char16_t* of its own, an image
  // column's a CImage* (not deleted when pooled).
  vCArray<void*> cells;
  vCArray<uint32_t> cell_colours;
  vCArray<int32_t> cell_values;
  uint32_t default_colour = 0xFF000000u;
};

class CTableWidget : public CCoWidget {
 public:
  enum : int32_t { kTextColumn = 0, kImageColumn = 1 };

  CTableWidget();
  ~CTableWidget() override;

  // ---- replaced widget operations ----
  int32_t OnKeyDown(CWidget** out, int32_t key) override;
  int32_t OnHeartbeat() override;
  int32_t OnLeftDown(CWidget** out, Point point) override;
  int32_t OnWheel(CWidget** out, int32_t horizontal, int32_t vertical, Point point) override;
  uint32_t GetTypeTag() const override;
  // Of the composite widget's chunks only the colour, cut-out, gradient and
  // shadow: every other tag goes to the plain widget's chunks.
  ResultCode LoadDataBlock(vCStream& stream) override;
  ResultCode Draw(const Rect& rect, CImage* image, int32_t alpha) override;
  ResultCode OnSized() override;

  // ---- own operations ----
  virtual void SetTextColour(uint32_t colour, int32_t apply_to_cells, int32_t refresh);
  virtual void SetRowColour(uint32_t colour, int32_t refresh);
  virtual void GetRowColour(uint32_t* out) const;
  virtual void SetSelectedRowColour(uint32_t colour, int32_t refresh);
  virtual void GetSelectedRowColour(uint32_t* out) const;
  virtual int32_t GetWheelStep() const;
  virtual void SetWheelStep(int32_t rows);
  virtual int32_t GetScrollOffset() const;
  virtual void SetTextStyle(const CTextRenderer& renderer, int32_t refresh);
  virtual void GetTextStyle(CTextRenderer* out) const;
  virtual void SetSelectedTextStyle(const CTextRenderer& renderer, int32_t refresh);
  virtual void GetSelectedTextStyle(CTextRenderer* out) const;
  virtual void SetImageShadow(int32_t flag);
  virtual int32_t GetImageShadow() const;
  virtual void SetTextShadow(int32_t flag);
  virtual int32_t GetTextShadow() const;
  virtual void SetShadowOffset(Point offset, int32_t refresh);
  virtual void GetShadowOffset(Point* out) const;
  virtual void SetShadowColour(uint32_t colour, int32_t refresh);
  virtual void GetShadowColour(uint32_t* out) const;
  virtual void SetShadowOpacity(int32_t opacity, int32_t refresh);
  virtual int32_t GetShadowOpacity() const;
  virtual void SetShadowBlur(float radius, int32_t refresh);
  virtual float GetShadowBlur() const;
  // 1 for a row outside the table.
  virtual ResultCode SetRowCellColours(int32_t row, uint32_t colour, int32_t refresh);
  virtual ResultCode GetRowCellColour(int32_t row, uint32_t* out) const;
  // Heights below 1 become 1. Keeps the first visible row in view.
  virtual void SetRowHeight(int32_t height, int32_t refresh);
  virtual int32_t GetRowHeight() const;
  virtual int32_t GetRowCount() const;
  // Renders nothing: the row shows after the next render of its area.
  virtual ResultCode AddRow(int32_t refresh);
  virtual ResultCode InsertRow(int32_t index, int32_t refresh);
  virtual void DeleteRow(int32_t index, int32_t refresh);
  virtual void DeleteAllRows(int32_t refresh);
  virtual int32_t IsRowVisible(int32_t row) const;
  virtual void ScrollToRow(int32_t row, int32_t refresh);
  virtual int32_t RowToY(int32_t row) const;
  virtual int32_t RowBottomY(int32_t row) const;
  virtual int32_t YToRow(int32_t y) const;
  // Stored and returned only; setting either re-applies the row height.
  virtual void SetLayoutValue1(int32_t value, int32_t refresh);
  virtual void SetLayoutValue2(int32_t value, int32_t refresh);
  virtual int32_t GetLayoutValue1() const;
  virtual int32_t GetLayoutValue2() const;
  virtual void SetRowValue(int32_t row, int32_t value);
  virtual int32_t GetRowValue(int32_t row) const;
  virtual int32_t FindRowByValue(int32_t value) const;
  // 6 for an image column, 5 without memory; a null text stores an empty one.
  virtual ResultCode SetCellText(int32_t row, int32_t column, const char16_t* text, int32_t refresh);
  virtual const char16_t* GetCellText(int32_t row, int32_t column) const;
  // 6 for a text column. The cell owns the image unless it is pooled.
  virtual ResultCode SetCellImage(int32_t row, int32_t column, CImage* image, int32_t refresh);
  virtual CImage* GetCellImage(int32_t row, int32_t column) const;
  virtual TableRow* GetRowRecord(int32_t row) const;
  virtual ResultCode RedrawRow(int32_t row, int32_t refresh);
  virtual ResultCode RedrawCell(int32_t row, int32_t column, int32_t refresh);
  virtual void SetGridColour(uint32_t colour, int32_t refresh);
  virtual void GetGridColour(uint32_t* out) const;
  virtual void SetGridLines(int32_t flag, int32_t refresh);
  virtual int32_t GetGridLines() const;
  virtual int32_t GetColumnCount() const;
  // text_column 0 makes an image column.
  virtual ResultCode AddColumn(int32_t width, int32_t text_column, int32_t refresh);
  virtual void SetColumnWidth(int32_t column, int32_t width, int32_t refresh);
  // With one column, the widget's width.
  virtual int32_t GetColumnWidth(int32_t column) const;
  virtual void SetColumnKind(int32_t column, int32_t kind, int32_t refresh);
  virtual int32_t GetColumnKind(int32_t column) const;
  virtual void SetColumnLeftFade(int32_t column, int32_t pixels, int32_t refresh);
  virtual void SetColumnRightFade(int32_t column, int32_t pixels, int32_t refresh);
  virtual int32_t GetColumnLeftFade(int32_t column) const;
  virtual int32_t GetColumnRightFade(int32_t column) const;
  virtual int32_t XToColumn(int32_t x) const;
  virtual int32_t ColumnToX(int32_t column) const;
  virtual void SetColumnAlignment(int32_t column, int32_t alignment, int32_t refresh);
  virtual int32_t GetColumnAlignment(int32_t column) const;
  virtual void SetCellPadding(int32_t pixels, int32_t refresh);
  virtual int32_t GetCellPadding() const;
  virtual void SetCellValue(int32_t row, int32_t column, int32_t value);
  virtual int32_t GetCellValue(int32_t row, int32_t column) const;
  virtual void GetColumnTextOffset(Point* out, int32_t column) const;
  virtual void SetColumnTextOffset(int32_t column, int32_t x, int32_t y);
  // rows -1 means all rows.
  virtual void ScrollToFraction(float fraction, int32_t rows, int32_t refresh);
  virtual void ScrollFromBarPosition(int32_t track_end, int32_t track_start, Point position, int32_t refresh);
  virtual void ScrollTo(int32_t offset, int32_t refresh);
  virtual void ScrollUpPixel(int32_t refresh);
  virtual void ScrollDownPixel(int32_t refresh);
  virtual void ScrollUpRow(int32_t refresh);
  virtual void ScrollDownRow(int32_t refresh);
  virtual void ScrollUpPage(int32_t refresh);
  virtual void ScrollDownPage(int32_t refresh);
  virtual void ScrollToTop(int32_t refresh);
  virtual void ScrollToBottom(int32_t refresh);
  virtual float GetScrollFraction(int32_t rows) const;
  virtual float GetVisibleFraction(int32_t rows) const;
  virtual ResultCode SelectRow(int32_t row, int32_t refresh);
  virtual ResultCode SelectOnlyRow(int32_t row, int32_t refresh);
  virtual ResultCode DeselectRow(int32_t row, int32_t refresh);
  virtual ResultCode SelectAll(int32_t select, int32_t refresh);
  virtual int32_t GetSelectedCount() const;
  virtual int32_t FindNextSelected(int32_t from) const;
  virtual void SetSelectable(int32_t flag);
  virtual int32_t IsSelectable() const;
  virtual void SetMultiSelect(int32_t flag, int32_t refresh);
  virtual int32_t IsMultiSelect() const;
  virtual int32_t GetHoverHighlight() const;
  virtual void SetHoverHighlight(int32_t flag, int32_t refresh);
  virtual void GetHoverColour(uint32_t* out) const;
  virtual void SetHoverColour(uint32_t colour, int32_t refresh);
  virtual int32_t ScrollByWheel(CWidget** out, int32_t delta);
  // The listener's answer; 0 without a listener.
  virtual int32_t Notify(uint32_t code, int64_t parameter);
  virtual int32_t OnNavigationKey(int32_t key);
  virtual void FreeRowRecord(TableRow* row);
  virtual ResultCode RenderRect(const Rect& rect);
  virtual void FreeColumnImages();
  virtual ResultCode RebuildColumnImages();
  virtual ResultCode RenderCell(int32_t row, int32_t column, const Rect& clip);
  // Moves the content image's pixels by delta rows of pixels (positive: the
  // content moves up), then renders (or clears) the uncovered band.
  virtual ResultCode ScrollContent(int32_t delta, int32_t render, int32_t refresh);
  virtual ResultCode RenderCellWithShadow(int32_t column, const Rect& rect, int32_t x, int32_t y);

  // ---- plain settings ----
  void SetListener(vCCmdTarget* listener) { listener_ = listener; }
  vCCmdTarget* GetListener() const { return listener_; }
  void SetNotifyThroughMessageHandler(int32_t flag) { notify_through_handler_ = flag; }
  int32_t GetHoverRow() const { return hover_row_; }
  CImage& GetContentImage() { return content_image_; }
  CTextRenderer& TextStyle() { return text_style_; }
  CTextRenderer& SelectedTextStyle() { return selected_text_style_; }

 protected:
  // The visible height and the content height.
  int32_t VisibleHeight() const { return GetHeight(); }
  int32_t ContentHeight() const { return rows_.count * row_height_; }
  // The largest valid scroll offset, never below 0.
  int32_t MaxScrollOffset() const;
  int32_t ClampRow(int32_t row) const;
  int32_t ClampColumn(int32_t column) const;
  // The row's band in widget coordinates, clipped to the widget.
  Rect RowBand(int32_t row) const;
  // Every column's x from the widths before it.
  void RecomputeColumnX();
  // Re-renders everything and invalidates the widget.
  void RenderAll(int32_t refresh);
  void RefreshIf(int32_t refresh);
  // A new row record for the current columns, or null.
  TableRow* NewRowRecord();
  void FreeCell(TableRow* row, int32_t column);
  int32_t CtrlDown() const;
  int32_t ShiftDown() const;
  // The widget is its parent's focused child and its window's focus widget.
  int32_t HasKeyboardFocus();
  // The offset of a cell's text or image inside its cell by the alignment.
  int32_t AlignmentOffset(int32_t alignment) const;
  // Copies the column's text image into the content image at (x, y), clipped
  // to the rectangle.
  void CopyTextImage(int32_t column, const Rect& rect, int32_t x, int32_t y);
  // The edge fades of a column on its text image.
  void ApplyFades(int32_t column);

  int32_t notify_through_handler_ = 0;
  int32_t row_height_ = 16;
  vCArray<TableColumn> columns_;
  vCArray<TableRow*> rows_;
  int32_t cell_padding_ = 8;
  uint32_t even_row_colour_ = 0xFFFFFFFFu;
  uint32_t selected_row_colour_ = 0xA0FFFFFFu;
  CTextRenderer text_style_;
  CTextRenderer selected_text_style_;
  uint32_t text_colour_ = 0xFF000000u;
  CImage content_image_;
  vCArray<CImage*> column_text_images_;
  vCArray<CImage*> column_cell_images_;
  int32_t scroll_offset_ = 0;
  int32_t horizontal_offset_ = 0;
  vCCmdTarget* listener_ = nullptr;
  int32_t image_shadow_ = 1;
  int32_t text_shadow_ = 1;
  int32_t shadow_opacity_ = 255;
  Point shadow_offset_{1, 1};
  uint32_t shadow_colour_ = 0x80000000u;
  float shadow_blur_ = 1.5f;
  int32_t selectable_ = 1;
  int32_t multi_select_ = 1;
  int32_t hover_highlight_ = 0;
  int32_t hover_row_ = kNoHoverRow;
  uint32_t hover_colour_ = 0x83FFFFFFu;
  int32_t layout_value1_ = 0;
  int32_t layout_value2_ = 0;
  int32_t wheel_step_ = 4;
  uint32_t grid_colour_ = 0x80808080u;
  int32_t grid_lines_ = 1;
};
