#include "framework/text_widgets/table_widget.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/resource_test_support.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/table_test_support.h"
#include "framework/ui/widget_resource_test_support.h"
#include "platform/dialogs.h"

namespace {

using table_test::Listener;

constexpr int32_t kNavUp = -254, kNavDown = -253, kNavEnd = -251, kNavPageUp = -250, kNavPageDown = -249;

class TableWidget : public table_test::WidgetFixture {
 protected:
  // A table of 100 x 80 (five rows of 16 in view) with the given rows.
  CTableWidget* MakeTable(int32_t rows) {
    table_ = Adopt(new CTableWidget, {10, 10, 110, 90});
    UseTestFont(table_->TextStyle(), 12);
    UseTestFont(table_->SelectedTextStyle(), 12);
    for (int32_t i = 0; i < rows; ++i) table_->AddRow(0);
    table_->SetListener(&listener_);
    return table_;
  }
  CTableWidget* table_ = nullptr;
  Listener listener_;
};

TEST_F(TableWidget, GeometryOfRowsAndColumns) {
  MakeTable(10);
  // One column is as wide as the widget, whatever its stored width.
  EXPECT_EQ(table_->GetColumnWidth(0), 100);
  EXPECT_EQ(table_->XToColumn(0), 0);
  EXPECT_EQ(table_->XToColumn(99), 0);
  EXPECT_EQ(table_->XToColumn(100), -1);
  table_->ScrollTo(20, 0);
  EXPECT_EQ(table_->RowToY(2), 12);
  EXPECT_EQ(table_->RowBottomY(2), 27);
  EXPECT_EQ(table_->YToRow(0), 1);
  EXPECT_EQ(table_->YToRow(-5), 0);
  EXPECT_EQ(table_->YToRow(-30), -1);

  table_->SetColumnWidth(0, 30, 0);
  table_->AddColumn(50, 1, 0);
  EXPECT_EQ(table_->GetColumnWidth(0), 30);
  EXPECT_EQ(table_->ColumnToX(1), 30);
  EXPECT_EQ(table_->XToColumn(29), 0);
  EXPECT_EQ(table_->XToColumn(30), 1);
  EXPECT_EQ(table_->XToColumn(80), -1);
  EXPECT_EQ(table_->GetRowRecord(3)->cells.count, 2);
}

TEST_F(TableWidget, RowHeightIsAtLeastOne) {
  MakeTable(300);
  table_->ScrollTo(48, 0);
  table_->SetRowHeight(0, 0);
  EXPECT_EQ(table_->GetRowHeight(), 1);
  EXPECT_EQ(table_->YToRow(10), 13);  // first visible row 3 kept
  EXPECT_EQ(table_->GetScrollOffset(), 3);
  table_->SetSize(100, 60, 0);
  EXPECT_EQ(table_->GetScrollOffset(), 3);
  table_->SetRowHeight(-4, 0);
  EXPECT_EQ(table_->GetRowHeight(), 1);
}

TEST_F(TableWidget, ScrollingClamps) {
  MakeTable(10);  // 160 pixels of content, 80 in view
  struct Case {
    int32_t offset, expected;
  } cases[] = {{-10, 0}, {0, 0}, {33, 33}, {80, 80}, {81, 80}, {100000, 80}};
  for (const Case& c : cases) {
    table_->ScrollTo(c.offset, 0);
    EXPECT_EQ(table_->GetScrollOffset(), c.expected) << c.offset;
  }
  table_->ScrollToTop(0);
  EXPECT_EQ(table_->GetScrollOffset(), 0);
  table_->ScrollToBottom(0);
  EXPECT_EQ(table_->GetScrollOffset(), 80);
  table_->ScrollToFraction(0.5f, -1, 0);
  EXPECT_EQ(table_->GetScrollOffset(), 40);
  table_->ScrollUpPage(0);  // (80 / 16 - 1) rows
  EXPECT_EQ(table_->GetScrollOffset(), 0);
  table_->ScrollFromBarPosition(100, 100, {0, 5}, 0);  // a track without length
  EXPECT_EQ(table_->GetScrollOffset(), 80);

  // Rows that fit leave every offset at 0.
  table_->DeleteAllRows(0);
  table_->AddRow(0);
  table_->AddRow(0);
  for (int32_t offset : {-5, 7, 500}) {
    table_->ScrollTo(offset, 0);
    EXPECT_EQ(table_->GetScrollOffset(), 0);
  }
}

TEST_F(TableWidget, ScrollToRowShowsTheRow) {
  MakeTable(10);
  table_->ScrollToRow(7, 0);  // below the view: its bottom at the view's bottom
  EXPECT_EQ(table_->GetScrollOffset(), 8 * 16 - 80);
  table_->ScrollToRow(1, 0);  // above: at the top
  EXPECT_EQ(table_->GetScrollOffset(), 16);
  table_->ScrollToRow(3, 0);  // inside: stays
  EXPECT_EQ(table_->GetScrollOffset(), 16);
  // Deleting rows pulls the content down to its end.
  table_->ScrollTo(80, 0);
  table_->DeleteRow(9, 0);
  EXPECT_EQ(table_->GetScrollOffset(), 64);
}

TEST_F(TableWidget, NotificationsOfRowsColumnsAndScrolling) {
  MakeTable(10);
  table_->AddRow(1);
  table_->InsertRow(0, 0);
  table_->DeleteRow(0, 0);
  table_->AddColumn(20, 1, 0);
  table_->ScrollTo(16, 0);
  table_->SetRowHeight(20, 0);
  EXPECT_EQ(listener_.Codes(), (std::vector<uint32_t>{kTableRowsChanged, kTableRowsChanged, kTableRowsChanged,
                                                      kTableColumnsChanged, kTableScrolled, kTableRowsChanged}));
  EXPECT_EQ(listener_.log[0].parameter, 1);  // the refresh flag

  listener_.Clear();
  table_->SetSize(100, 60, 0);
  EXPECT_EQ(listener_.Codes(), (std::vector<uint32_t>{kTableRowsChanged, kTableColumnsChanged}));

  // Clearing the table reports the scroll too, unless the first answer is not 0.
  listener_.Clear();
  table_->DeleteAllRows(0);
  EXPECT_EQ(listener_.Codes(), (std::vector<uint32_t>{kTableRowsChanged, kTableScrolled}));
  listener_.Clear();
  listener_.answer_code = kTableRowsChanged;
  listener_.answer = 1;
  table_->DeleteAllRows(0);
  EXPECT_EQ(listener_.Codes(), (std::vector<uint32_t>{kTableRowsChanged}));

  // Through the message handler when the table is told so.
  table_->SetNotifyThroughMessageHandler(1);
  table_->AddRow(0);
  EXPECT_EQ(listener_.handler_calls, 1);
}

TEST_F(TableWidget, ClicksSelectAndReport) {
  MakeTable(10);
  table_->AddColumn(0, 1, 0);
  table_->SetColumnWidth(0, 60, 0);
  table_->SetColumnWidth(1, 40, 0);
  listener_.Clear();
  table_->OnLeftDown(nullptr, {70, 35});
  EXPECT_EQ(table_->FindNextSelected(0), 2);
  EXPECT_EQ(table_->GetSelectedCount(), 1);
  ASSERT_EQ(listener_.Codes(), (std::vector<uint32_t>{kTableCellPressed, kTableSelectionChanged, kTableCellActivated}));
  EXPECT_EQ(listener_.log[0].cell.column, 1);
  EXPECT_EQ(listener_.log[0].cell.row, 2);
  EXPECT_EQ(listener_.log[2].cell.row, 2);

  // Ctrl toggles rows in and out of a multiple selection.
  app_->control = 1;
  table_->OnLeftDown(nullptr, {5, 70});
  table_->OnLeftDown(nullptr, {5, 35});
  EXPECT_EQ(table_->GetSelectedCount(), 1);
  EXPECT_EQ(table_->FindNextSelected(0), 4);
  app_->control = 0;

  // Below the last row: everything deselected, reported.
  table_->ScrollTo(80, 0);
  table_->DeleteAllRows(0);
  for (int32_t i = 0; i < 3; ++i) table_->AddRow(0);
  table_->SelectRow(1, 0);
  listener_.Clear();
  table_->OnLeftDown(nullptr, {5, 70});
  EXPECT_EQ(table_->GetSelectedCount(), 0);
  EXPECT_EQ(listener_.Codes(), (std::vector<uint32_t>{kTableCellPressed, kTableSelectionChanged}));

  // A listener that answers 2 to the press blocks everything.
  listener_.Clear();
  listener_.answer_code = kTableCellPressed;
  listener_.answer = 2;
  EXPECT_EQ(table_->OnLeftDown(nullptr, {5, 5}), 1);
  EXPECT_EQ(table_->GetSelectedCount(), 0);
  EXPECT_EQ(listener_.Codes(), (std::vector<uint32_t>{kTableCellPressed}));
}

TEST_F(TableWidget, SingleSelectionAndTurningMultipleOff) {
  MakeTable(8);
  table_->SelectRow(2, 0);
  table_->SelectRow(5, 0);
  EXPECT_EQ(table_->GetSelectedCount(), 2);
  table_->SetMultiSelect(0, 0);
  EXPECT_EQ(table_->GetSelectedCount(), 1);
  EXPECT_EQ(table_->FindNextSelected(0), 2);
  table_->SelectRow(6, 0);
  EXPECT_EQ(table_->GetSelectedCount(), 1);
  EXPECT_EQ(table_->FindNextSelected(0), 6);
  // Ctrl without multiple selection selects the one row.
  app_->control = 1;
  table_->OnLeftDown(nullptr, {5, 5});
  EXPECT_EQ(table_->FindNextSelected(0), 0);
  EXPECT_EQ(table_->GetSelectedCount(), 1);
  // Ctrl+A is taken but selects nothing more.
  CWidget* out = nullptr;
  EXPECT_EQ(table_->OnKeyDown(&out, 1), 1);
  EXPECT_EQ(table_->GetSelectedCount(), 1);
  table_->SetMultiSelect(1, 0);
  out = nullptr;
  EXPECT_EQ(table_->OnKeyDown(&out, 33), 1);
  EXPECT_EQ(table_->GetSelectedCount(), 8);
  out = nullptr;
  EXPECT_EQ(table_->OnKeyDown(&out, 2), 0);
}

TEST_F(TableWidget, NavigationKeys) {
  MakeTable(20);
  struct Step {
    int32_t key, row;
    bool reported;
  } steps[] = {
      {kNavDown, 1, true},        // from no selection: row 0 + 1
      {kNavUp, 0, true},          {kNavUp, 0, false},  // up on row 0 stays, unreported
      {kNavPageDown, 4, true},    // a page is one row less than the view
      {kNavPageUp, 0, true},      {kNavEnd, 19, true},
      {kNavDown, 19, false},
  };
  for (const Step& s : steps) {
    listener_.Clear();
    CWidget* out = nullptr;
    table_->OnKeyDown(&out, s.key);
    EXPECT_EQ(table_->FindNextSelected(0), s.row) << s.key;
    EXPECT_EQ(table_->GetSelectedCount(), 1);
    EXPECT_EQ(!listener_.log.empty() && listener_.log.back().code == kTableSelectionChanged, s.reported) << s.key;
    EXPECT_TRUE(table_->IsRowVisible(s.row));
    EXPECT_EQ(out, nullptr);  // navigation keys are not reported taken
  }
  EXPECT_EQ(table_->GetScrollOffset(), 20 * 16 - 80);

  // Enter presses and activates every selected row, in order.
  table_->SelectRow(3, 0);
  listener_.Clear();
  CWidget* out = nullptr;
  EXPECT_EQ(table_->OnKeyDown(&out, 13), 1);
  EXPECT_EQ(out, table_);
  ASSERT_EQ(listener_.Codes(), (std::vector<uint32_t>{kTableCellPressed, kTableCellActivated, kTableCellPressed,
                                                      kTableCellActivated}));
  EXPECT_EQ(listener_.log[0].cell.row, 3);
  EXPECT_EQ(listener_.log[2].cell.row, 19);

  // Without the focus no key is taken.
  CWidget* other = Adopt(new CWidget, {0, 150, 10, 160});
  other->SetFocus(0);
  out = nullptr;
  EXPECT_EQ(table_->OnKeyDown(&out, kNavDown), 0);
  EXPECT_EQ(table_->FindNextSelected(0), 3);
}

TEST_F(TableWidget, HoverAndWheel) {
  MakeTable(20);
  EXPECT_EQ(table_->GetHoverRow(), kNoHoverRow);
  table_->SetHoverHighlight(1, 0);
  backdrop_->SetHover(table_);
  app_->cursor = {20, 10 + 40};  // backdrop at the screen origin: row 2
  table_->OnHeartbeat();
  EXPECT_EQ(table_->GetHoverRow(), 2);
  backdrop_->SetHover(nullptr);
  table_->OnHeartbeat();
  EXPECT_EQ(table_->GetHoverRow(), kNoHoverRow);

  CWidget* out = nullptr;
  EXPECT_EQ(table_->OnWheel(&out, 0, -1, {}), 1);
  EXPECT_EQ(table_->GetScrollOffset(), 4 * 16);
  EXPECT_EQ(table_->OnWheel(&out, 0, 1, {}), 1);
  EXPECT_EQ(table_->GetScrollOffset(), 0);
  // Not while another widget that takes the focus on click is under the cursor.
  CWidget* other = Adopt(new CWidget, {150, 150, 160, 160});
  other->SetFocusOnClick(1);
  backdrop_->SetHover(other);
  out = nullptr;
  EXPECT_EQ(table_->OnWheel(&out, 0, -1, {}), 0);
  EXPECT_EQ(table_->GetScrollOffset(), 0);
}

// ---- drawing ----

TEST_F(TableWidget, RowColoursAlternateAndGridLinesStayTranslucent) {
  MakeTable(3);
  table_->SetColour(0xFF0000FFu, 0);  // odd rows
  table_->SetGridLines(0, 0);
  Drawn drawn = DrawOver(table_, 0xFF00FF00u);
  EXPECT_EQ(PixelAt(drawn, 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(drawn, 5, 20), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(drawn, 5, 60), 0xFF0000FFu);  // past the rows they still alternate

  // Transparent row colours and no cells: nothing changes.
  table_->SetColour(0x000000FFu, 0);
  table_->SetRowColour(0x00FFFFFFu, 0);
  drawn = DrawOver(table_, 0xFF00FF00u);
  for (int32_t y : {0, 15, 16, 79}) EXPECT_EQ(PixelAt(drawn, 50, y), 0xFF00FF00u);

  // The grid is the last pixel row of every row; the opaque mark leaves it translucent.
  table_->SetGridLines(1, 0);
  table_->SetGridColour(0x80000000u, 0);
  table_->SetOpaque(1);
  drawn = DrawOver(table_, 0xFF00FF00u);
  EXPECT_EQ(PixelAt(drawn, 50, 14), 0xFFFFFFFFu);  // the even colour made opaque
  const CPixel grid = PixelAt(drawn, 50, 15);
  EXPECT_NE(grid, 0xFF000000u);
  EXPECT_NE(grid, 0xFFFFFFFFu);
  EXPECT_LT((grid >> 8) & 0xFF, 0xA0u);
  EXPECT_GT((grid >> 8) & 0xFF, 0x60u);
}

TEST_F(TableWidget, SelectedRowsAndAddedRowsDraw) {
  MakeTable(3);
  table_->SetGridLines(0, 0);
  table_->SetSelectedRowColour(0xFFFF0000u, 0);
  table_->SelectRow(1, 0);
  Drawn drawn = DrawOver(table_, 0xFF000000u);
  EXPECT_EQ(PixelAt(drawn, 5, 20), 0xFFFF0000u);

  // A row added with AddRow shows its text only after its area is rendered.
  table_->SetTextShadow(0);
  table_->AddRow(0);
  table_->SetCellText(3, 0, u"WWWW", 0);  // renders the cell
  table_->AddRow(0);
  TableRow* late = table_->GetRowRecord(4);
  ASSERT_NE(late, nullptr);
  char16_t* text = static_cast<char16_t*>(MemAlloc(5 * sizeof(char16_t)));
  std::u16string(u"WWWW").copy(text, 4);
  text[4] = 0;
  late->cells.data[0] = text;
  CImNav content(&table_->GetContentImage());
  const auto inked = [&](int32_t row) {
    int32_t n = 0;
    for (int32_t y = row * 16; y < row * 16 + 16; ++y) {
      for (int32_t x = 0; x < 100; ++x) n += (content.GetRow(y)[x] >> 24) != 0;
    }
    return n;
  };
  EXPECT_GT(inked(3), 0);
  EXPECT_EQ(inked(4), 0);
  table_->RenderRect({0, 0, 100, 80});
  EXPECT_EQ(inked(4), inked(3));
}

TEST_F(TableWidget, ScrollingMovesRenderedPixels) {
  MakeTable(12);
  table_->SetTextShadow(0);
  for (int32_t r = 0; r < 12; ++r) {
    const std::u16string text = u"Row " + std::u16string(1, static_cast<char16_t>(u'A' + r));
    table_->SetCellText(r, 0, text.c_str(), 0);
  }
  table_->ScrollTo(37, 0);
  table_->ScrollTo(16, 0);
  CImage scrolled(&table_->GetContentImage());
  table_->RenderRect({0, 0, 100, 80});
  CImNav a(&scrolled), b(&table_->GetContentImage());
  int32_t differing = 0;
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 100; ++x) differing += a.GetRow(y)[x] != b.GetRow(y)[x];
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(TableWidget, FadesAndShadows) {
  MakeTable(1);
  table_->SetCellPadding(0, 0);
  table_->SetColumnAlignment(0, CTextRenderer::kAlignLeft, 0);
  table_->SetTextShadow(0);
  // A solid image cell shows the fade best.
  table_->SetColumnKind(0, CTableWidget::kImageColumn, 0);
  table_->SetImageShadow(0);
  CImage* solid = new CImage(100, 16);
  CImNav(solid).Fill(0xFF102030u);
  ASSERT_EQ(table_->SetCellImage(0, 0, solid, 0), kResultSuccess);
  table_->SetColumnRightFade(0, 10, 0);
  CImNav content(&table_->GetContentImage());
  EXPECT_EQ(content.GetRow(8)[50], 0xFF102030u);
  EXPECT_LE(content.GetRow(8)[99] >> 24, 1u);
  EXPECT_EQ(content.GetRow(8)[99] & 0xFFFFFFu, 0x102030u);
  EXPECT_GT(content.GetRow(8)[94] >> 24, 100u);

  // An image cell refuses text, a text cell an image.
  EXPECT_EQ(table_->SetCellText(0, 0, u"x", 0), kResultBadParameter);
  EXPECT_EQ(table_->GetCellText(0, 0), nullptr);

  // Shadow (1, 1): the shadow lies right of and below the content; (-1, -1) moves the content.
  table_->SetColumnRightFade(0, 0, 0);
  CImage* dot = new CImage(4, 4);
  CImNav(dot).Fill(0xFFFFFFFFu);
  table_->SetColumnAlignment(0, CTextRenderer::kAlignLeft, 0);
  table_->SetCellImage(0, 0, dot, 0);
  table_->SetShadowBlur(0.0f, 0);
  table_->SetShadowColour(0xFF000000u, 0);
  table_->SetImageShadow(1);
  // The dot sits at x 0..3, rows 6..9 (centred vertically).
  EXPECT_EQ(content.GetRow(6)[0], 0xFFFFFFFFu);
  EXPECT_EQ(content.GetRow(10)[4] >> 24, 0xFFu);  // shadow pixel below right
  EXPECT_EQ(content.GetRow(10)[4] & 0xFFFFFFu, 0u);
  EXPECT_EQ(content.GetRow(5)[0] >> 24, 0u);
  table_->SetShadowOffset({-1, -1}, 0);
  EXPECT_EQ(content.GetRow(6)[0] >> 24, 0xFFu);  // now the shadow
  EXPECT_EQ(content.GetRow(6)[0] & 0xFFFFFFu, 0u);
  EXPECT_EQ(content.GetRow(10)[4], 0xFFFFFFFFu);  // the moved content
}

TEST_F(TableWidget, ImageCellsKeepTheirAspect) {
  MakeTable(1);
  table_->SetCellPadding(0, 0);
  table_->SetColumnKind(0, CTableWidget::kImageColumn, 0);
  table_->SetImageShadow(0);
  CImage* wide = new CImage(200, 8);  // halved to 100 x 4
  CImNav(wide).Fill(0xFFFF0000u);
  table_->SetCellImage(0, 0, wide, 0);
  CImNav content(&table_->GetContentImage());
  int32_t rows_inked = 0;
  for (int32_t y = 0; y < 16; ++y) rows_inked += (content.GetRow(y)[50] >> 24) != 0;
  EXPECT_EQ(rows_inked, 4);
  CImage* small = new CImage(6, 6);  // not enlarged; centred by the alignment
  CImNav(small).Fill(0xFF00FF00u);
  table_->SetColumnAlignment(0, CTextRenderer::kAlignCentre, 0);
  table_->SetCellImage(0, 0, small, 0);
  int32_t inked = 0;
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 100; ++x) inked += (content.GetRow(y)[x] >> 24) != 0;
  }
  EXPECT_EQ(inked, 36);
  EXPECT_EQ(content.GetRow(5)[47], 0xFF00FF00u);
}

}  // namespace

namespace {

using test_resources::I32;
using test_resources::U32;
using tintora_test::Chunks;

ResultCode LoadBlock(CTableWidget& table, const Chunks& chunks) {
  const std::string block = chunks.Block();
  vCMemFile stream;
  stream.WriteRaw(block.data(), static_cast<int32_t>(block.size()));
  stream.Rewind();
  return table.LoadDataBlock(stream);
}

TEST(TableWidgetDataBlock, TakesColourAndItsFourEffectsOnly) {
  plat::HeadlessDialogs::Reset();
  CTableWidget table;
  Chunks chunks;
  chunks.Int("colr", 0xFF102030u)
      .Raw(Chunks::TagBytes("ctot") + U32(0) + U32(0xFF0000FFu) + U32(0) + I32(2) + I32(3) + U32(128) + U32(0))
      .Int("opac", 200);
  ASSERT_EQ(LoadBlock(table, chunks), kResultSuccess);
  uint32_t colour = 0;
  table.GetColour(&colour);
  EXPECT_EQ(colour, 0xFF102030u);
  EXPECT_NE(table.GetEffect0(0), nullptr);

  // The glow and the border belong to other composite widgets: a table's
  // block naming them is refused as an unknown chunk.
  for (const char* tag : {"glow", "brde"}) {
    plat::HeadlessDialogs::Reset();
    CTableWidget other;
    EXPECT_EQ(LoadBlock(other, Chunks().Raw(Chunks::TagBytes(tag) + U32(0))), kResultBadParameter) << tag;
    const std::vector<std::u16string> details = tintora_test::ReportDetails();
    ASSERT_FALSE(details.empty());
    EXPECT_EQ(details.front(), u"Unrecognised chunk in widget: " + std::u16string(tag, tag + 4));
  }
  plat::HeadlessDialogs::Reset();
}

}  // namespace
