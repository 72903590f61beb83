// A played "LayerAdjustment" line of the colour adjustment: its fields read
// as the player reads them (numbers, and flags as expressions of the script
// language), then the parameters read applied to a row of colours and to a
// few cells. The input is the line as 8-bit text, a character a byte.
#include <string>

#include "app/document/script_manager.h"
#include "app/features/adjustments/colour_adjustment.h"
#include "app/features/panes/colour_adjustment_dialog.h"
#include "app/script/script_interpreter.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  InstallScriptLanguage();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i < size && i < 4096; ++i) text.push_back(static_cast<char16_t>(data[i]));
  const vCString line(text.c_str());
  CScriptManager script;
  ColourAdjustmentRecord record;
  if (ReadColourAdjustmentLine(&script, line, &record) == kResultSuccess) {
    uint32_t row[64];
    for (uint32_t i = 0; i < 64; ++i) row[i] = 0xFF000000u | (i * 0x040404u) | (i << 24);
    const ColourAdjuster adjuster(record.parameters);
    adjuster.AdjustRow(row, row, 64);
    for (uint32_t colour : row) {
      if (AdjustColour(colour, record.parameters) != adjuster.Adjust(colour)) __builtin_trap();
    }
    CPaintCellMap cells(40, 3);
    (void)AdjustCellRect(&cells, &cells, Rect{0, 0, 40, 3}, record.parameters);
  }
  fuzz::ForgetReports();
  return 0;
}
