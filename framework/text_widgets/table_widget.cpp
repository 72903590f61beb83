/*
 * Keeps a table's rows, columns, selection and scroll position, and draws its cells into a content
 * image the size of the widget. Mouse, key and wheel handlers work out a row or offset, then call
 * the same selection and scrolling methods that a program can call. Changes to cells re-render the
 * affected rectangle of the content image first, then invalidate that part on screen, and a
 * refresh flag decides whether it is shown at once. Notify then tells the listener. Each row
 * carries one cell, value and colour per column, and a column's kind decides how its cells are
 * stored and freed.
 */
#include "framework/text_widgets/table_widget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/memory_hooks.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget_data_block.h"
#include "framework/ui/widget_resource.h"

namespace {

// Rounds towards minus infinity where C++ division rounds towards zero. With a row height of 20, y
// = -1 gives -1 / 20 = 0 with a remainder of -1 and so row -1; plain division would report row 0
// for a point above the content.
int32_t FloorDiv(int32_t a, int32_t b) {
  const int32_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Returns a terminated copy that the caller owns and must release with MemFree, as FreeCell does.
// Null text becomes an empty string, so a null result can only mean that memory ran out.
char16_t* CopyText(const char16_t* text) {
  if (text == nullptr) text = u"";
  size_t length = 0;
  while (text[length] != 0) ++length;
  char16_t* copy = static_cast<char16_t*>(MemAlloc(static_cast<uint32_t>((length + 1) * sizeof(char16_t))));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
  return copy;
}

// A pooled image is left alone, because the table is not the one to delete it.
void DeleteImageUnlessPooled(CImage* image) {
  if (image != nullptr && image->IsPooled() == 0) delete image;
}

}  // namespace

// A new table already has one column. While it is the only one, GetColumnWidth reports the whole
// width of the table for it.
CTableWidget::CTableWidget() {
  columns_.Add(TableColumn{});
  text_style_.point_size = 12.0f;
  selected_text_style_.point_size = 12.0f;
  AddEventMask(kMaskWheel, 0);
}

// Rows must go while columns_ is still intact, since FreeCell looks up the column's kind to choose
// between deleting an image and freeing text. SetCount(0) by itself would drop the row pointers
// without freeing the records.
CTableWidget::~CTableWidget() {
  // No notifications from a table that is going: its listener may be gone too.
  for (int32_t i = 0; i < rows_.count; ++i) FreeRowRecord(rows_.data[i]);
  rows_.SetCount(0);
  FreeColumnImages();
}

uint32_t CTableWidget::GetTypeTag() const { return WidgetTypeTag::kTableWidget; }

namespace {

// Sends four chunk tags to the parser for co-widget data and the rest to the general widget
// parser. It holds a reference to the widget, so it must not outlive it; LoadDataBlock keeps it on
// the stack for one read.
class TableChunks : public CDataBlockChunkParser {
 public:
  explicit TableChunks(CTableWidget& widget) : widget_(widget) {}
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    switch (tag) {
      case MakeTypeTag("colr"):
      case MakeTypeTag("ctot"):
      case MakeTypeTag("grdf"):
      case MakeTypeTag("shad"):
        return ParseCoWidgetChunk(widget_, tag, block, holder);
      default:
        return ParseWidgetChunk(widget_, tag, block, holder);
    }
  }

 private:
  CTableWidget& widget_;
};

}  // namespace

ResultCode CTableWidget::LoadDataBlock(vCStream& stream) {
  CWidgetDataHolder holder;
  TableChunks parser(*this);
  return ReadBlockAndChildren(*this, stream, parser, holder);
}

// ---- helpers ----

int32_t CTableWidget::MaxScrollOffset() const { return std::max(ContentHeight() - VisibleHeight(), 0); }

// With no rows this gives 0, which is not a valid index, so callers test rows_.count before using
// the result. The inner max keeps the upper bound from falling to -1, below the lower one, which
// std::clamp does not allow.
int32_t CTableWidget::ClampRow(int32_t row) const { return std::clamp(row, 0, std::max(rows_.count - 1, 0)); }

int32_t CTableWidget::ClampColumn(int32_t column) const {
  return std::clamp(column, 0, std::max(columns_.count - 1, 0));
}

// The part of a row that lies inside the widget, across its full width. A row of height 20 at y =
// -5 gives the band from 0 to 15.
Rect CTableWidget::RowBand(int32_t row) const {
  const int32_t top = RowToY(row);
  return ClipRectToRect({0, top, GetWidth(), top + row_height_}, {0, 0, GetWidth(), GetHeight()});
}

// Each column starts where the one before it ends: widths 50, 30 and 20 give x = 0, 50 and 80. It
// must run after a stored width changes, because ColumnToX reads the stored x.
void CTableWidget::RecomputeColumnX() {
  int32_t x = 0;
  for (int32_t c = 0; c < columns_.count; ++c) {
    columns_.data[c].x = x;
    x += columns_.data[c].width;
  }
}

void CTableWidget::RefreshIf(int32_t refresh) {
  if (refresh) Refresh();
}

// For changes that alter the drawn cells. Setters whose change leaves the content image as it is
// call InvalidateFrame alone and save this work.
void CTableWidget::RenderAll(int32_t refresh) {
  RenderRect({0, 0, GetWidth(), GetHeight()});
  InvalidateFrame(refresh);
}

int32_t CTableWidget::CtrlDown() const { return GetApp() != nullptr ? GetApp()->IsControlDownForInput() : 0; }
int32_t CTableWidget::ShiftDown() const { return GetApp() != nullptr ? GetApp()->IsShiftDownForInput() : 0; }

// Being the focused child of the parent is not enough, as the parent itself may be outside the
// focus. The root backdrop must also name this widget as its focus widget.
int32_t CTableWidget::HasKeyboardFocus() {
  if (parent_ == nullptr || parent_->GetFocusedChild() != this) return 0;
  CWidget* root = GetRootBackdrop();
  if (root == nullptr) return 0;
  return static_cast<CBackdrop*>(root)->GetFocusWidget() == this ? 1 : 0;
}

// Left-aligned cells get the full padding and centred ones half of it, rounded down, so 5 becomes
// 2. Other alignments get no offset.
int32_t CTableWidget::AlignmentOffset(int32_t alignment) const {
  if (alignment == CTextRenderer::kAlignLeft) return cell_padding_;
  if (alignment == CTextRenderer::kAlignCentre) return cell_padding_ / 2;
  return 0;
}

// Builds a row with one slot per existing column in all three arrays, or returns null and leaves
// nothing behind. The caller owns the record until rows_ accepts it.
TableRow* CTableWidget::NewRowRecord() {
  TableRow* row = new TableRow;
  if (row == nullptr) return nullptr;
  row->default_colour = text_colour_;
  if (row->cells.SetCount(columns_.count) != kResultSuccess ||
      row->cell_colours.SetCount(columns_.count) != kResultSuccess ||
      row->cell_values.SetCount(columns_.count) != kResultSuccess) {
    delete row;
    return nullptr;
  }
  // The slots are filled explicitly, because FreeCell would treat a leftover value in cells as a
  // pointer to free.
  for (int32_t c = 0; c < columns_.count; ++c) {
    row->cells.data[c] = nullptr;
    row->cell_colours.data[c] = text_colour_;
    row->cell_values.data[c] = 0;
  }
  return row;
}

// Frees a cell by the present kind of its column, so a column's kind may change only after its
// cells are freed. A slot beyond the known columns counts as text. The slot is emptied before the
// release, so the row never holds a dangling pointer.
void CTableWidget::FreeCell(TableRow* row, int32_t column) {
  if (column < 0 || column >= row->cells.count) return;
  void* cell = row->cells.data[column];
  row->cells.data[column] = nullptr;
  if (cell == nullptr) return;
  const int32_t kind = column < columns_.count ? columns_.data[column].kind : kTextColumn;
  if (kind == kImageColumn) {
    DeleteImageUnlessPooled(static_cast<CImage*>(cell));
  } else {
    MemFree(cell);
  }
}

void CTableWidget::FreeRowRecord(TableRow* row) {
  if (row == nullptr) return;
  for (int32_t c = 0; c < row->cells.count; ++c) FreeCell(row, c);
  delete row;
}

// ---- widget operations ----

ResultCode CTableWidget::OnSized() {
  // Drops the offset to a row boundary before limiting it to the new size: with rows of 20, an
  // offset of 45 becomes 40.
  scroll_offset_ = std::clamp((scroll_offset_ / row_height_) * row_height_, 0, MaxScrollOffset());
  ResultCode result = content_image_.Resize(GetWidth(), GetHeight());
  // The width of a sole column follows the table, so its images depend on the new size. With
  // several columns the widths are stored and do not change here.
  if (result == kResultSuccess && columns_.count == 1) result = RebuildColumnImages();
  // Rendering comes after the resize, because it draws into the content image. It and both
  // notifications go ahead even when the resize failed; the failure is returned at the end.
  RenderAll(0);
  Notify(kTableRowsChanged, 0);
  Notify(kTableColumnsChanged, 0);
  return result;
}

int32_t CTableWidget::OnLeftDown(CWidget**, Point point) {
  // The cell lives on the stack and the listener gets its address, so the pointer is good only
  // during the call. Column and row may lie outside the table here, for instance -1.
  TableCellRef cell{XToColumn(point.x), YToRow(point.y)};
  const int32_t pressed = Notify(kTableCellPressed, reinterpret_cast<intptr_t>(&cell));
  // The listener can stop the press. An answer of 2 ends it with the result 1, another non-zero
  // answer is returned as it is, and 0 lets the selection below go ahead.
  if (pressed == 2) return 1;
  if (pressed != 0) return pressed;
  // A press outside the cells clears the selection. The test comes after the notification, so it
  // uses the row and column counts as the listener left them.
  if (cell.column < 0 || cell.column >= columns_.count || cell.row < 0 || cell.row >= rows_.count) {
    SelectAll(0, 1);
    Notify(kTableSelectionChanged, 0);
    return 1;
  }
  if (selectable_) {
    // Without Ctrl the row becomes the only selected one. With Ctrl it is toggled if several rows
    // may be selected; otherwise SelectRow selects it and clears the rest.
    if (!CtrlDown()) {
      SelectOnlyRow(cell.row, 1);
    } else if (multi_select_) {
      rows_.data[cell.row]->selected ^= 1;
      RedrawRow(cell.row, 1);
    } else {
      SelectRow(cell.row, 1);
    }
    Notify(kTableSelectionChanged, 0);
  }
  // Sent even when rows cannot be selected, and after the selection has changed, so the listener
  // sees the new state.
  Notify(kTableCellActivated, reinterpret_cast<intptr_t>(&cell));
  return 1;
}

int32_t CTableWidget::OnKeyDown(CWidget** out, int32_t key) {
  // A widget already named in out has taken the key, so the table leaves it alone.
  if (out != nullptr && *out != nullptr) return 0;
  if (!HasKeyboardFocus()) return 0;
  if (CtrlDown()) {
    // While Ctrl is down only these two keys are taken. The navigation keys and 13 are therefore
    // refused here and do not reach their branches below.
    if (key != 1 && key != 33) return 0;
    if (multi_select_) SelectAll(1, 1);
  } else if (key >= -256 && key <= -249) {
    return OnNavigationKey(key);
  } else if (key == 13) {
    int32_t first = 0;
    // Each selected row gets both notifications, with column 0. The search starts afresh after
    // each row, so it follows selection changes the listener makes further down. The first
    // non-zero answer becomes the result: answers 0, 3, 5 return 3, and all zeros return 1.
    for (int32_t row = FindNextSelected(0); row >= 0; row = FindNextSelected(row + 1)) {
      TableCellRef cell{0, row};
      int32_t answer = Notify(kTableCellPressed, reinterpret_cast<intptr_t>(&cell));
      if (first == 0) first = answer;
      answer = Notify(kTableCellActivated, reinterpret_cast<intptr_t>(&cell));
      if (first == 0) first = answer;
    }
    if (out != nullptr) *out = this;
    return first != 0 ? first : 1;
  } else {
    return 0;
  }
  if (out != nullptr) *out = this;
  return 1;
}

int32_t CTableWidget::OnNavigationKey(int32_t key) {
  if (rows_.count == 0) return 0;
  const int32_t n = GetSelectedCount();
  const int32_t previous = FindNextSelected(0);
  // Movement starts from the first selected row, or from row 0 if none is selected.
  int32_t r = std::max(previous, 0);
  const int32_t page = VisibleHeight() / row_height_;
  switch (key) {
    case -254:
      --r;
      break;
    case -253:
      ++r;
      break;
    case -252:
      r = 0;
      break;
    case -251:
      r = rows_.count - 1;
      break;
    // A page moves one row less than fits in the view, so a row stays in common. With 100 visible
    // pixels and rows of 20, page is 5, and from row 10 these two keys lead to rows 6 and 14.
    case -250:
      r = r + 1 - page;
      break;
    case -249:
      r = r + page - 1;
      break;
    default:
      return 0;
  }
  // Steps past either end stop at the first or last row.
  r = ClampRow(r);
  // The scroll is not refreshed, because the selection that follows refreshes and shows both
  // changes together.
  ScrollToRow(r, 0);
  const ResultCode result = SelectOnlyRow(r, 1);
  // The listener hears only of a real change. The count matters too: going from several selected
  // rows to the first of them alone keeps the same row but changes the selection.
  if (r != previous || n != 1) Notify(kTableSelectionChanged, 0);
  return result;
}

// Polls the cursor on each heartbeat to find the row under it. Only y counts, so the whole width
// of a row is sensitive, and a point above the first row or below the last gives no hover row.
int32_t CTableWidget::OnHeartbeat() {
  if (!hover_highlight_) return 0;
  int32_t row = kNoHoverRow;
  CWidget* root = GetRootBackdrop();
  if (root != nullptr && static_cast<CBackdrop*>(root)->GetHoverWidget() == this && GetApp() != nullptr) {
    Point point = GetApp()->GetCursorPosition();
    ScreenToLocal(&point);
    const int32_t under = YToRow(point.y);
    if (under >= 0 && under < rows_.count) row = under;
  }
  // Invalidates just the row that was left and the one entered, and nothing while the cursor stays
  // in the same row.
  if (row != hover_row_) {
    if (hover_row_ != kNoHoverRow) InvalidateRect(RowBand(hover_row_), 0);
    if (row != kNoHoverRow) InvalidateRect(RowBand(row), 0);
    hover_row_ = row;
  }
  return 0;
}

int32_t CTableWidget::OnWheel(CWidget** out, int32_t, int32_t vertical, Point) { return ScrollByWheel(out, vertical); }

int32_t CTableWidget::ScrollByWheel(CWidget** out, int32_t delta) {
  CWidget* root = GetRootBackdrop();
  if (root != nullptr) {
    CWidget* hover = static_cast<CBackdrop*>(root)->GetHoverWidget();
    // Another widget under the cursor that takes the focus on a click has the better claim to the
    // wheel, so the table declines.
    if (hover != nullptr && hover != this && hover->IsFocusOnClick()) return 0;
  }
  const int32_t step = wheel_step_ * row_height_;
  // A positive delta moves towards the top. ScrollTo limits the target, and the wheel counts as
  // handled even when the table is already at its end.
  ScrollTo(delta > 0 ? scroll_offset_ - step : scroll_offset_ + step, 1);
  if (out != nullptr) *out = this;
  return 1;
}

// Splits the 64-bit parameter into two 32-bit halves so that a pointer fits through the message
// interface: 0x0000000500000002 travels as low 2 and high 5. The casts to unsigned keep a sign bit
// from being spread by the shift. Without a listener the answer is 0, which callers treat as no
// objection.
int32_t CTableWidget::Notify(uint32_t code, int64_t parameter) {
  if (listener_ == nullptr) return 0;
  const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(parameter)));
  const int32_t high = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(parameter) >> 32));
  if (notify_through_handler_) return listener_->HandleMessage(code, this, low, high, 1);
  return listener_->HandleAppMessage(code, this, low, high);
}

// ---- colours, styles and shadows ----

void CTableWidget::SetTextColour(uint32_t colour, int32_t apply_to_cells, int32_t refresh) {
  text_colour_ = colour;
  for (int32_t r = 0; r < rows_.count; ++r) {
    TableRow* row = rows_.data[r];
    // The row's default changes even if its cells keep their colours, because AddColumn takes the
    // colour of a new cell from it.
    row->default_colour = colour;
    if (apply_to_cells) {
      for (int32_t c = 0; c < row->cell_colours.count; ++c) row->cell_colours.data[c] = colour;
    }
  }
  RenderAll(refresh);
}

void CTableWidget::SetRowColour(uint32_t colour, int32_t refresh) {
  even_row_colour_ = colour;
  InvalidateFrame(refresh);
}
void CTableWidget::GetRowColour(uint32_t* out) const { *out = even_row_colour_; }
void CTableWidget::SetSelectedRowColour(uint32_t colour, int32_t refresh) {
  selected_row_colour_ = colour;
  InvalidateFrame(refresh);
}
void CTableWidget::GetSelectedRowColour(uint32_t* out) const { *out = selected_row_colour_; }
int32_t CTableWidget::GetWheelStep() const { return wheel_step_; }
void CTableWidget::SetWheelStep(int32_t rows) { wheel_step_ = rows; }
int32_t CTableWidget::GetScrollOffset() const { return scroll_offset_; }

void CTableWidget::SetTextStyle(const CTextRenderer& renderer, int32_t refresh) {
  text_style_.Assign(renderer);
  RenderAll(refresh);
}
void CTableWidget::GetTextStyle(CTextRenderer* out) const { out->Assign(text_style_); }
void CTableWidget::SetSelectedTextStyle(const CTextRenderer& renderer, int32_t refresh) {
  selected_text_style_.Assign(renderer);
  RenderAll(refresh);
}
void CTableWidget::GetSelectedTextStyle(CTextRenderer* out) const { out->Assign(selected_text_style_); }

void CTableWidget::SetImageShadow(int32_t flag) {
  image_shadow_ = flag;
  RenderAll(0);
}
int32_t CTableWidget::GetImageShadow() const { return image_shadow_; }
void CTableWidget::SetTextShadow(int32_t flag) {
  text_shadow_ = flag;
  RenderAll(0);
}
int32_t CTableWidget::GetTextShadow() const { return text_shadow_; }

// Shadow settings show only through a shadow that is drawn.
#define TABLE_SHADOW_CHANGED(refresh) \
  do {                                \
    if (image_shadow_ || text_shadow_) { \
      RenderAll(refresh);             \
    } else {                          \
      RefreshIf(refresh);             \
    }                                 \
  } while (0)

void CTableWidget::SetShadowOffset(Point offset, int32_t refresh) {
  shadow_offset_ = offset;
  TABLE_SHADOW_CHANGED(refresh);
}
void CTableWidget::GetShadowOffset(Point* out) const { *out = shadow_offset_; }
void CTableWidget::SetShadowColour(uint32_t colour, int32_t refresh) {
  shadow_colour_ = colour;
  TABLE_SHADOW_CHANGED(refresh);
}
void CTableWidget::GetShadowColour(uint32_t* out) const { *out = shadow_colour_; }
void CTableWidget::SetShadowOpacity(int32_t opacity, int32_t refresh) {
  // Values outside the range are pulled in, so 300 is stored as 255.
  shadow_opacity_ = std::clamp(opacity, 0, 255);
  TABLE_SHADOW_CHANGED(refresh);
}
int32_t CTableWidget::GetShadowOpacity() const { return shadow_opacity_; }
void CTableWidget::SetShadowBlur(float radius, int32_t refresh) {
  shadow_blur_ = radius;
  TABLE_SHADOW_CHANGED(refresh);
}
float CTableWidget::GetShadowBlur() const { return shadow_blur_; }
#undef TABLE_SHADOW_CHANGED

ResultCode CTableWidget::SetRowCellColours(int32_t row, uint32_t colour, int32_t refresh) {
  // Unlike the cell setters, this refuses a row out of range instead of clamping it.
  if (row < 0 || row >= rows_.count) return kResultGenericFailure;
  TableRow* record = rows_.data[row];
  // The row's default colour stays as it was, so a column added later does not take this colour.
  for (int32_t c = 0; c < record->cell_colours.count; ++c) record->cell_colours.data[c] = colour;
  const Rect band = RowBand(row);
  RenderRect(band);
  InvalidateRect(band, refresh);
  return kResultSuccess;
}

ResultCode CTableWidget::GetRowCellColour(int32_t row, uint32_t* out) const {
  if (row < 0 || row >= rows_.count) return kResultGenericFailure;
  const TableRow* record = rows_.data[row];
  *out = record->cell_colours.count > 0 ? record->cell_colours.data[0] : 0;
  return kResultSuccess;
}

// ---- rows ----

void CTableWidget::SetRowHeight(int32_t height, int32_t refresh) {
  // A zero height would divide every row look-up by zero.
  height = std::max(height, 1);
  // Keeps the same row at the top. It must divide by the old height before the new one is stored:
  // an offset of 60 with rows of 20 is row 3, which becomes 90 with rows of 30.
  scroll_offset_ = height * (scroll_offset_ / row_height_);
  row_height_ = height;
  // Limited again once the new height is in place, as shorter rows can leave the old position past
  // the end.
  scroll_offset_ = std::clamp(scroll_offset_, 0, MaxScrollOffset());
  RebuildColumnImages();
  RenderAll(refresh);
  Notify(kTableRowsChanged, refresh);
}

int32_t CTableWidget::GetRowHeight() const { return row_height_; }
int32_t CTableWidget::GetRowCount() const { return rows_.count; }

ResultCode CTableWidget::AddRow(int32_t refresh) {
  TableRow* row = NewRowRecord();
  if (row == nullptr) return kResultOutOfMemory;
  if (rows_.Add(row) != kResultSuccess) {
    // The array did not take the record, so it is still ours to free.
    FreeRowRecord(row);
    return kResultOutOfMemory;
  }
  Notify(kTableRowsChanged, refresh);
  return kResultSuccess;
}

ResultCode CTableWidget::InsertRow(int32_t index, int32_t refresh) {
  TableRow* row = NewRowRecord();
  if (row == nullptr) return kResultOutOfMemory;
  // An index equal to the row count is allowed and appends the row.
  index = std::clamp(index, 0, rows_.count);
  if (rows_.InsertAt(index, row) != kResultSuccess) {
    FreeRowRecord(row);
    return kResultOutOfMemory;
  }
  if (IsRowVisible(index)) {
    // The rows below move down one row.
    const Rect below{0, std::max(RowToY(index), 0), GetWidth(), GetHeight()};
    RenderRect(below);
    InvalidateRect(below, 0);
  }
  Notify(kTableRowsChanged, refresh);
  RefreshIf(refresh);
  return kResultSuccess;
}

// An index out of range is clamped, so it still deletes a row: index 99 in a table of five removes
// row 4. Only an empty table is left untouched.
void CTableWidget::DeleteRow(int32_t index, int32_t refresh) {
  if (rows_.count == 0) return;
  index = ClampRow(index);
  // Asked before the removal, because the row count and possibly the scroll offset change before
  // the answer is used.
  const int32_t was_visible = IsRowVisible(index);
  FreeRowRecord(rows_.data[index]);
  rows_.RemoveAt(index, 1);
  if (hover_row_ >= rows_.count) hover_row_ = kNoHoverRow;
  // Losing a row shortens the content, so a view at the very end has to move back up. This comes
  // before the redraw below, whose rectangle depends on the offset.
  if (scroll_offset_ > MaxScrollOffset()) ScrollTo(MaxScrollOffset(), 0);
  if (was_visible) {
    const Rect below{0, std::max(RowToY(index), 0), GetWidth(), GetHeight()};
    RenderRect(below);
    InvalidateRect(below, 0);
  }
  Notify(kTableRowsChanged, refresh);
  RefreshIf(refresh);
}

void CTableWidget::DeleteAllRows(int32_t refresh) {
  for (int32_t i = 0; i < rows_.count; ++i) FreeRowRecord(rows_.data[i]);
  rows_.SetCount(0);
  scroll_offset_ = 0;
  horizontal_offset_ = 0;
  hover_row_ = kNoHoverRow;
  RenderAll(refresh);
  // The scroll notification follows only if the listener answered the row change with 0.
  if (Notify(kTableRowsChanged, refresh) == 0) Notify(kTableScrolled, refresh);
}

int32_t CTableWidget::IsRowVisible(int32_t row) const {
  const int32_t y = RowToY(row);
  return y < VisibleHeight() && y > 1 - row_height_ ? 1 : 0;
}

void CTableWidget::ScrollToRow(int32_t row, int32_t refresh) {
  const int32_t y = RowToY(row);
  const int32_t visible = VisibleHeight();
  int32_t target;
  // Picks the smallest move that shows the row whole. With 20 rows of 20 in a view of 100 and
  // offset 0, row 7 ends at 160 and needs 160 - 100 = 60. From offset 60, row 1 lies above the
  // view and goes to the top, at 20.
  if (ContentHeight() <= visible) {
    target = 0;
  } else if (y < 0) {
    target = row * row_height_;
  } else if (y + row_height_ < visible) {
    // Pull the content up only when its end lies above the view's bottom.
    target = ContentHeight() - scroll_offset_ < visible ? ContentHeight() - visible : scroll_offset_;
  } else {
    target = (row + 1) * row_height_ - visible;
  }
  ScrollTo(target, refresh);
}

int32_t CTableWidget::RowToY(int32_t row) const { return row * row_height_ - scroll_offset_; }
// The last pixel line of the row, counted inclusively: row 2 with a height of 20 and no scrolling
// ends at 59.
int32_t CTableWidget::RowBottomY(int32_t row) const { return (row + 1) * row_height_ - scroll_offset_ - 1; }
// The result is not limited to existing rows, so callers must check it against the row count.
int32_t CTableWidget::YToRow(int32_t y) const { return FloorDiv(y + scroll_offset_, row_height_); }

void CTableWidget::SetLayoutValue1(int32_t value, int32_t refresh) {
  layout_value1_ = value;
  // Passing the unchanged height limits the scroll offset, renders the table and notifies the
  // listener. It also drops the offset to a row boundary.
  SetRowHeight(row_height_, refresh);
}
void CTableWidget::SetLayoutValue2(int32_t value, int32_t refresh) {
  layout_value2_ = value;
  SetRowHeight(row_height_, refresh);
}
int32_t CTableWidget::GetLayoutValue1() const { return layout_value1_; }
int32_t CTableWidget::GetLayoutValue2() const { return layout_value2_; }

void CTableWidget::SetRowValue(int32_t row, int32_t value) {
  if (rows_.count > 0) rows_.data[ClampRow(row)]->value = value;
}
int32_t CTableWidget::GetRowValue(int32_t row) const {
  return rows_.count > 0 ? rows_.data[ClampRow(row)]->value : 0;
}
// If several rows share the value, the lowest index wins; -1 means that none has it.
int32_t CTableWidget::FindRowByValue(int32_t value) const {
  for (int32_t r = 0; r < rows_.count; ++r) {
    if (rows_.data[r]->value == value) return r;
  }
  return -1;
}

// The record stays the table's property and is gone once its row is deleted.
TableRow* CTableWidget::GetRowRecord(int32_t row) const {
  return rows_.count > 0 ? rows_.data[ClampRow(row)] : nullptr;
}

// ---- cells ----

ResultCode CTableWidget::SetCellText(int32_t row, int32_t column, const char16_t* text, int32_t refresh) {
  if (rows_.count == 0) return kResultBadParameter;
  row = ClampRow(row);
  column = ClampColumn(column);
  if (columns_.data[column].kind != kTextColumn) return kResultBadParameter;
  // Copied before the old text is freed, so the caller may pass the cell's own text, and a failed
  // allocation leaves the cell unchanged.
  char16_t* copy = CopyText(text);
  if (copy == nullptr) return kResultOutOfMemory;
  FreeCell(rows_.data[row], column);
  rows_.data[row]->cells.data[column] = copy;
  return RedrawCell(row, column, refresh);
}

// The returned text belongs to the table and lasts until the cell is set again or its row or
// column contents are freed.
const char16_t* CTableWidget::GetCellText(int32_t row, int32_t column) const {
  if (rows_.count == 0) return nullptr;
  column = ClampColumn(column);
  if (columns_.data[column].kind != kTextColumn) return nullptr;
  return static_cast<const char16_t*>(rows_.data[ClampRow(row)]->cells.data[column]);
}

ResultCode CTableWidget::SetCellImage(int32_t row, int32_t column, CImage* image, int32_t refresh) {
  if (rows_.count == 0) return kResultBadParameter;
  row = ClampRow(row);
  column = ClampColumn(column);
  if (columns_.data[column].kind != kImageColumn) return kResultBadParameter;
  // The cell takes over the image and later deletes it unless it is pooled. Setting the same image
  // again must not free it first, or the cell would keep a dead pointer. After a refusal above,
  // the image is still the caller's.
  if (rows_.data[row]->cells.data[column] != image) FreeCell(rows_.data[row], column);
  rows_.data[row]->cells.data[column] = image;
  return RedrawCell(row, column, refresh);
}

CImage* CTableWidget::GetCellImage(int32_t row, int32_t column) const {
  if (rows_.count == 0) return nullptr;
  column = ClampColumn(column);
  if (columns_.data[column].kind != kImageColumn) return nullptr;
  return static_cast<CImage*>(rows_.data[ClampRow(row)]->cells.data[column]);
}

void CTableWidget::SetCellValue(int32_t row, int32_t column, int32_t value) {
  if (rows_.count == 0 || columns_.count == 0) return;
  rows_.data[ClampRow(row)]->cell_values.data[ClampColumn(column)] = value;
}

int32_t CTableWidget::GetCellValue(int32_t row, int32_t column) const {
  if (rows_.count == 0 || columns_.count == 0) return 0;
  return rows_.data[ClampRow(row)]->cell_values.data[ClampColumn(column)];
}

ResultCode CTableWidget::RedrawRow(int32_t row, int32_t refresh) {
  ResultCode result = kResultSuccess;
  if (IsRowVisible(row)) {
    const Rect band = RowBand(row);
    result = RenderRect(band);
    InvalidateRect(band, refresh);
  } else {
    RefreshIf(refresh);
  }
  return result;
}

ResultCode CTableWidget::RedrawCell(int32_t row, int32_t column, int32_t refresh) {
  ResultCode result = kResultSuccess;
  if (row >= 0 && row < rows_.count && column >= 0 && column < columns_.count) {
    const int32_t x = ColumnToX(column);
    const int32_t y = RowToY(row);
    // A column narrower than one pixel still gets one, and the part outside the widget is cut off.
    const Rect cell = ClipRectToRect({x, y, x + std::max(GetColumnWidth(column), 1), y + row_height_},
                                     {0, 0, GetWidth(), GetHeight()});
    if (!cell.IsEmpty()) {
      CImNav nav(&content_image_, &cell);
      if (nav.IsValid()) {
        // Clears the cell to transparent before it is drawn, so the former text or image does not
        // show through the new one. A pixel takes four bytes.
        for (int32_t r = 0; r < nav.GetHeight(); ++r) std::memset(nav.GetRow(r), 0, nav.GetWidth() * 4u);
      }
      result = RenderCell(row, column, cell);
      InvalidateRect(cell, 0);
    }
  }
  // The refresh happens even if the cell is out of view, so earlier changes made without one still
  // appear.
  RefreshIf(refresh);
  return result;
}

// ---- grid and columns ----

void CTableWidget::SetGridColour(uint32_t colour, int32_t refresh) {
  grid_colour_ = colour;
  InvalidateFrame(refresh);
}
void CTableWidget::GetGridColour(uint32_t* out) const { *out = grid_colour_; }
void CTableWidget::SetGridLines(int32_t flag, int32_t refresh) {
  grid_lines_ = flag;
  InvalidateFrame(refresh);
}
int32_t CTableWidget::GetGridLines() const { return grid_lines_; }
int32_t CTableWidget::GetColumnCount() const { return columns_.count; }

ResultCode CTableWidget::AddColumn(int32_t width, int32_t text_column, int32_t refresh) {
  TableColumn column;
  column.width = width;
  column.kind = text_column ? kTextColumn : kImageColumn;
  if (columns_.count > 0) {
    const TableColumn& last = columns_.data[columns_.count - 1];
    column.x = last.x + last.width;
  }
  // Every row gets its cell, value and colour together, or none of them.
  ResultCode result = kResultSuccess;
  int32_t extended = 0;
  for (; extended < rows_.count; ++extended) {
    TableRow* row = rows_.data[extended];
    if (row->cells.Add(nullptr) != kResultSuccess) {
      result = kResultOutOfMemory;
      break;
    }
    if (row->cell_values.Add(0) != kResultSuccess) {
      // Undoes the slot this row has just received. The clean-up below covers only the rows before
      // it: if row 3 fails, row 3 is restored here and rows 0 to 2 there.
      row->cells.SetCount(row->cells.count - 1);
      result = kResultOutOfMemory;
      break;
    }
    if (row->cell_colours.Add(row->default_colour) != kResultSuccess) {
      row->cells.SetCount(row->cells.count - 1);
      row->cell_values.SetCount(row->cell_values.count - 1);
      result = kResultOutOfMemory;
      break;
    }
  }
  // The column joins last, when all rows have room for it. Until then columns_.count is the old
  // count, which the clean-up relies on.
  if (result == kResultSuccess && columns_.Add(column) != kResultSuccess) result = kResultOutOfMemory;
  if (result != kResultSuccess) {
    // Rows extended already keep their extra slot; the column stays out, so
    // drop those slots again to keep every row in step with the columns.
    for (int32_t r = 0; r < extended; ++r) {
      TableRow* row = rows_.data[r];
      row->cells.SetCount(columns_.count);
      row->cell_values.SetCount(columns_.count);
      row->cell_colours.SetCount(columns_.count);
    }
    return result;
  }
  // A failure here is returned, but the column has been added and stays.
  result = RebuildColumnImages();
  RenderAll(refresh);
  Notify(kTableColumnsChanged, refresh);
  return result;
}

void CTableWidget::SetColumnWidth(int32_t column, int32_t width, int32_t refresh) {
  if (columns_.count == 0) return;
  columns_.data[ClampColumn(column)].width = width;
  // The start of each later column depends on this width, so the positions are brought up to date
  // before anything is drawn.
  RecomputeColumnX();
  RebuildColumnImages();
  RenderAll(refresh);
  Notify(kTableColumnsChanged, refresh);
}

int32_t CTableWidget::GetColumnWidth(int32_t column) const {
  // A sole column fills the table whatever its stored width. That stored width still matters to
  // AddColumn, which uses it to place the next column.
  if (columns_.count == 1) return GetWidth();
  if (columns_.count == 0) return 0;
  return columns_.data[ClampColumn(column)].width;
}

void CTableWidget::SetColumnKind(int32_t column, int32_t kind, int32_t refresh) {
  if (columns_.count == 0) return;
  column = ClampColumn(column);
  if (columns_.data[column].kind != kind) {
    // Cells go before the kind changes, since FreeCell would otherwise delete text as an image or
    // free an image as text. Setting the same kind again keeps the contents.
    for (int32_t r = 0; r < rows_.count; ++r) FreeCell(rows_.data[r], column);
    columns_.data[column].kind = kind;
  }
  RenderAll(refresh);
}

int32_t CTableWidget::GetColumnKind(int32_t column) const {
  return columns_.count > 0 ? columns_.data[ClampColumn(column)].kind : 0;
}

void CTableWidget::SetColumnLeftFade(int32_t column, int32_t pixels, int32_t refresh) {
  if (columns_.count == 0) return;
  columns_.data[ClampColumn(column)].left_fade = pixels;
  RenderAll(refresh);
}
void CTableWidget::SetColumnRightFade(int32_t column, int32_t pixels, int32_t refresh) {
  if (columns_.count == 0) return;
  columns_.data[ClampColumn(column)].right_fade = pixels;
  RenderAll(refresh);
}
int32_t CTableWidget::GetColumnLeftFade(int32_t column) const {
  return columns_.count > 0 ? columns_.data[ClampColumn(column)].left_fade : 0;
}
int32_t CTableWidget::GetColumnRightFade(int32_t column) const {
  return columns_.count > 0 ? columns_.data[ClampColumn(column)].right_fade : 0;
}

int32_t CTableWidget::XToColumn(int32_t x) const {
  if (columns_.count == 1 && columns_.data[0].width == 0) return x >= 0 && x < GetWidth() ? 0 : -1;
  // Holds the last pixel of the column being tested, hence the -1. Widths 50 and 30 without
  // horizontal scrolling give 49 and 79, so x = 49 is column 0, x = 50 is column 1 and x = 80 is
  // none.
  int32_t edge = -horizontal_offset_ - 1;
  for (int32_t c = 0; c < columns_.count; ++c) {
    edge += GetColumnWidth(c);
    if (edge >= x) return c;
  }
  return -1;
}

int32_t CTableWidget::ColumnToX(int32_t column) const {
  return columns_.count > 0 ? columns_.data[ClampColumn(column)].x - horizontal_offset_ : -horizontal_offset_;
}

void CTableWidget::SetColumnAlignment(int32_t column, int32_t alignment, int32_t refresh) {
  if (columns_.count == 0) return;
  columns_.data[ClampColumn(column)].alignment = alignment;
  RenderAll(refresh);
}
int32_t CTableWidget::GetColumnAlignment(int32_t column) const {
  return columns_.count > 0 ? columns_.data[ClampColumn(column)].alignment : 0;
}

void CTableWidget::SetCellPadding(int32_t pixels, int32_t refresh) {
  cell_padding_ = std::max(pixels, 0);
  RebuildColumnImages();
  RenderAll(refresh);
}
int32_t CTableWidget::GetCellPadding() const { return cell_padding_; }

void CTableWidget::GetColumnTextOffset(Point* out, int32_t column) const {
  if (columns_.count == 0) {
    *out = {};
    return;
  }
  const TableColumn& c = columns_.data[ClampColumn(column)];
  *out = {c.text_offset_x, c.text_offset_y};
}

// Only stores the offset; nothing is rendered or invalidated here.
void CTableWidget::SetColumnTextOffset(int32_t column, int32_t x, int32_t y) {
  if (columns_.count == 0) return;
  TableColumn& c = columns_.data[ClampColumn(column)];
  c.text_offset_x = x;
  c.text_offset_y = y;
}

// ---- scrolling ----

void CTableWidget::ScrollToFraction(float fraction, int32_t rows, int32_t refresh) {
  if (rows == -1) rows = rows_.count;
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  // Worked out in 64 bits, as many tall rows could overflow 32. For 50 rows of 20 in a view of 100
  // the span is 900, and a fraction of 0.5 scrolls to 450.
  const int64_t span = static_cast<int64_t>(rows) * row_height_ - VisibleHeight();
  int32_t offset = 0;
  if (span > 0 && fraction != 0.0f) offset = static_cast<int32_t>(std::nearbyint(static_cast<double>(span) * fraction));
  ScrollTo(offset, refresh);
}

void CTableWidget::ScrollFromBarPosition(int32_t track_end, int32_t track_start, Point position, int32_t refresh) {
  const int32_t track = track_end - track_start;
  // Content that fits, or a position at or above zero, means the top. Otherwise y = 30 on a track
  // of 120 gives the fraction 0.25, and a position past the end is limited by ScrollToFraction.
  if (ContentHeight() > VisibleHeight() && position.y > 0) {
    // A track without length can only mean its end.
    ScrollToFraction(track > 0 ? static_cast<float>(position.y) / static_cast<float>(track) : 1.0f, -1, refresh);
  } else {
    ScrollTo(0, refresh);
  }
}

// The scrolling methods and the wheel end up here, so they may pass targets beyond either end. The
// listener is notified even if the offset did not change.
void CTableWidget::ScrollTo(int32_t offset, int32_t refresh) {
  offset = std::clamp(offset, 0, MaxScrollOffset());
  const int32_t delta = offset - scroll_offset_;
  scroll_offset_ = offset;
  if (delta != 0) {
    ScrollContent(delta, 1, refresh);
  } else {
    RefreshIf(refresh);
  }
  Notify(kTableScrolled, refresh);
}

void CTableWidget::ScrollUpPixel(int32_t refresh) { ScrollTo(scroll_offset_ - 1, refresh); }
void CTableWidget::ScrollDownPixel(int32_t refresh) { ScrollTo(scroll_offset_ + 1, refresh); }
void CTableWidget::ScrollUpRow(int32_t refresh) { ScrollTo(scroll_offset_ - row_height_, refresh); }
void CTableWidget::ScrollDownRow(int32_t refresh) { ScrollTo(scroll_offset_ + row_height_, refresh); }
void CTableWidget::ScrollUpPage(int32_t refresh) {
  // Moves one row less than the view holds, so a row stays in sight: with 100 visible pixels and
  // rows of 20 the step is 80.
  ScrollTo(scroll_offset_ - (VisibleHeight() / row_height_ - 1) * row_height_, refresh);
}
void CTableWidget::ScrollDownPage(int32_t refresh) {
  ScrollTo(scroll_offset_ + (VisibleHeight() / row_height_ - 1) * row_height_, refresh);
}
void CTableWidget::ScrollToTop(int32_t refresh) { ScrollToFraction(0.0f, -1, refresh); }
void CTableWidget::ScrollToBottom(int32_t refresh) { ScrollToFraction(1.0f, -1, refresh); }

float CTableWidget::GetScrollFraction(int32_t rows) const {
  if (rows == -1) rows = rows_.count;
  if (RowBottomY(rows - 1) < VisibleHeight() || VisibleHeight() <= 0) return 0.0f;
  return static_cast<float>(scroll_offset_) / static_cast<float>(VisibleHeight());
}

float CTableWidget::GetVisibleFraction(int32_t rows) const {
  if (rows == -1) rows = rows_.count;
  const int32_t bottom = RowBottomY(rows - 1);
  if (bottom <= 0) return 1.0f;
  return std::min(static_cast<float>(VisibleHeight()) / static_cast<float>(bottom), 1.0f);
}

// ---- selection ----

ResultCode CTableWidget::SelectRow(int32_t row, int32_t refresh) {
  if (rows_.count == 0) return kResultSuccess;
  row = ClampRow(row);
  // Without multiple selection the other rows are cleared here, so one selected row at most
  // remains. The selection methods do not notify the listener; the input handlers do that after
  // calling them.
  if (!multi_select_) {
    for (int32_t r = 0; r < rows_.count; ++r) {
      if (r != row && rows_.data[r]->selected) {
        rows_.data[r]->selected = 0;
        RedrawRow(r, 0);
      }
    }
  }
  rows_.data[row]->selected = 1;
  return RedrawRow(row, refresh);
}

ResultCode CTableWidget::SelectOnlyRow(int32_t row, int32_t refresh) {
  if (rows_.count == 0) return kResultSuccess;
  row = ClampRow(row);
  // Clears the other rows even when several may be selected, which SelectRow would not do. Only
  // rows that change are redrawn, and the refresh is left to the last step.
  for (int32_t r = 0; r < rows_.count; ++r) {
    if (r != row && rows_.data[r]->selected) {
      rows_.data[r]->selected = 0;
      RedrawRow(r, 0);
    }
  }
  return SelectRow(row, refresh);
}

ResultCode CTableWidget::DeselectRow(int32_t row, int32_t refresh) {
  if (rows_.count == 0) return kResultSuccess;
  row = ClampRow(row);
  rows_.data[row]->selected = 0;
  return RedrawRow(row, refresh);
}

ResultCode CTableWidget::SelectAll(int32_t select, int32_t refresh) {
  ResultCode result = kResultSuccess;
  // Stops at the first failed redraw, so rows after it keep their state. Without multiple
  // selection each SelectRow clears the one before, and selecting all ends with just the last row
  // selected.
  for (int32_t r = 0; r < rows_.count && result == kResultSuccess; ++r) {
    if (select && !rows_.data[r]->selected) {
      result = SelectRow(r, 0);
    } else if (!select && rows_.data[r]->selected) {
      result = DeselectRow(r, 0);
    }
  }
  RefreshIf(refresh);
  return result;
}

int32_t CTableWidget::GetSelectedCount() const {
  int32_t n = 0;
  for (int32_t r = 0; r < rows_.count; ++r) n += rows_.data[r]->selected ? 1 : 0;
  return n;
}

// The search includes the row it starts from, so a loop over the selection must continue with the
// found row plus one.
int32_t CTableWidget::FindNextSelected(int32_t from) const {
  for (int32_t r = std::max(from, 0); r < rows_.count; ++r) {
    if (rows_.data[r]->selected) return r;
  }
  return -1;
}

void CTableWidget::SetSelectable(int32_t flag) { selectable_ = flag; }
int32_t CTableWidget::IsSelectable() const { return selectable_; }

void CTableWidget::SetMultiSelect(int32_t flag, int32_t refresh) {
  const int32_t was = multi_select_;
  multi_select_ = flag;
  // Leaving multiple selection keeps only the first selected row: 2, 5 and 7 shrink to 2. If
  // nothing is selected, just the refresh is left to do.
  if (was && !flag) {
    const int32_t first = FindNextSelected(0);
    if (first >= 0) {
      SelectOnlyRow(first, refresh);
      return;
    }
  }
  RefreshIf(refresh);
}
int32_t CTableWidget::IsMultiSelect() const { return multi_select_; }

int32_t CTableWidget::GetHoverHighlight() const { return hover_highlight_; }

void CTableWidget::SetHoverHighlight(int32_t flag, int32_t refresh) {
  // The old band is invalidated before the row is forgotten, or the highlight would stay on the
  // screen.
  if (!flag && hover_row_ != kNoHoverRow) InvalidateRect(RowBand(hover_row_), 0);
  hover_highlight_ = flag;
  hover_row_ = kNoHoverRow;
  RefreshIf(refresh);
}

void CTableWidget::GetHoverColour(uint32_t* out) const { *out = hover_colour_; }

void CTableWidget::SetHoverColour(uint32_t colour, int32_t refresh) {
  hover_colour_ = colour;
  if (hover_row_ != kNoHoverRow) InvalidateRect(RowBand(hover_row_), 0);
  // Forgetting the row makes the next heartbeat see it as newly entered and invalidate it again if
  // the cursor is still there.
  hover_row_ = kNoHoverRow;
  RefreshIf(refresh);
}
