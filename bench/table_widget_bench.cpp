// The table and the text edit under load: scrolling a 10,000-row text table
// by a row and by a page (the rows that stay are moved, the uncovered band is
// rendered) and then drawing it, and typing one character into the middle of
// a text of 1,000 wrapped lines (rewrap from the caret's line on, render of
// the changed band).
//
// Fonts come from this machine's fontconfig: Liberation Sans.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "framework/core/resource_pool.h"
#include "framework/imaging/image.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/multi_line_edit.h"
#include "framework/text_widgets/table_widget.h"
#include "framework/text_widgets/text_renderer.h"
#include "platform/backend.h"

namespace {

struct FontWorld {
  FontWorld() {
    plat::SelectBackend(plat::Backend::kX11);
    SetAppResourcePools(&pools);
    StartFreeType();
    BuildCoverageTables(1.0f);
  }
  CResourcePoolSet pools;
};

void UseFont(CTextRenderer& renderer) {
  static FontWorld world;
  renderer.font_name = u"Liberation Sans";
  renderer.pixel_size = 13;
}

// 300 x 400 with two text columns, 10,000 rows of 18 pixels.
CTableWidget* MakeTable() {
  CTableWidget* table = new CTableWidget;
  UseFont(table->TextStyle());
  UseFont(table->SelectedTextStyle());
  table->SetSize(300, 400, 0);
  table->SetColumnWidth(0, 200, 0);
  table->AddColumn(100, 1, 0);
  table->SetRowHeight(18, 0);
  for (int32_t r = 0; r < 10000; ++r) {
    table->AddRow(0);
    const std::u16string name = u"Layer " + std::u16string(1, static_cast<char16_t>(u'A' + r % 26)) + u" copy";
    table->SetCellText(r, 0, name.c_str(), 0);
    table->SetCellText(r, 1, u"100 %", 0);
  }
  return table;
}

void ScrollTable(benchmark::State& state) {
  CTableWidget* table = MakeTable();
  CImage target(300, 400);
  const int32_t step = static_cast<int32_t>(state.range(0));
  int32_t offset = 0;
  for (auto _ : state) {
    offset += step;
    if (offset > 9000 * 18) offset = 0;
    table->ScrollTo(offset, 0);
    benchmark::DoNotOptimize(table->Draw({0, 0, 300, 400}, &target, 255));
  }
  delete table;
}
BENCHMARK(ScrollTable)->Arg(18)->Arg(400 - 18)->Unit(benchmark::kMicrosecond);

void TypeIntoText(benchmark::State& state) {
  CMLTxEdWidget* edit = new CMLTxEdWidget;
  UseFont(edit->TextStyle());
  edit->SetSize(400, 300, 0);
  std::u16string text;
  for (int32_t line = 0; line < 1000; ++line) {
    text += u"The quick brown fox jumps over the lazy dog, line ";
    text += static_cast<char16_t>(u'0' + line % 10);
    text += u'\r';
  }
  edit->SetText(text.c_str(), 0);
  const int32_t middle = static_cast<int32_t>(text.size() / 2);
  edit->SetCaretIndex(middle, 0);
  int32_t typed = 0;
  for (auto _ : state) {
    // Type a character and take it back again, so the text keeps its size.
    if (typed++ % 2 == 0) {
      edit->InsertChar(u'x');
    } else {
      edit->DeleteChar(1);
    }
  }
  state.counters["lines"] = edit->GetLineCount();
  delete edit;
}
BENCHMARK(TypeIntoText)->Unit(benchmark::kMicrosecond);

}  // namespace
