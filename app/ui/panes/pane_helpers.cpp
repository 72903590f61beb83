#include "app/ui/panes/pane_helpers.h"

#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"

void SetWidgetColourBlackWhite(CWidget* widget, int32_t mode) {
  CCoWidget* coloured = dynamic_cast<CCoWidget*>(widget);
  if (coloured == nullptr || (mode != 0 && mode != 1)) return;
  const uint32_t wanted = mode == 0 ? 0xFF000000u : 0xFFFFFFFFu;
  uint32_t colour = 0;
  coloured->GetColour(&colour);
  if (colour != wanted) coloured->SetColour(wanted, 0);
}

vCString StringFromNumber(uint32_t number) {
  char16_t digits[11];
  int32_t at = 10;
  digits[at] = 0;
  do {
    digits[--at] = static_cast<char16_t>(u'0' + number % 10);
    number /= 10;
  } while (number != 0);
  return vCString(digits + at);
}

vCString StringPlusNumber(const vCString& text, uint32_t number) { return text + StringFromNumber(number); }

vCString ConcatTextAndString(const char16_t* text, const vCString& string) {
  if (text == nullptr || text[0] == 0) return string;
  return vCString(text) + string;
}

WidgetLayoutSpec& ClearPositionSpec(WidgetLayoutSpec& spec) {
  spec = WidgetLayoutSpec{};
  return spec;
}
