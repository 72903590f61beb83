#include "app/ui/panes/pane_helpers.h"

#include "framework/ui/co_widget.h"

void SetWidgetColourBlackWhite(CWidget* widget, int32_t mode) {
  CCoWidget* coloured = dynamic_cast<CCoWidget*>(widget);
  if (coloured == nullptr || (mode != 0 && mode != 1)) return;
  const uint32_t wanted = mode == 0 ? 0xFF000000u : 0xFFFFFFFFu;
  uint32_t colour = 0;
  coloured->GetColour(&colour);
  if (colour != wanted) coloured->SetColour(wanted, 0);
}
