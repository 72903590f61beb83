/*
 * Registers a maker function for the colour adjustment's pane id and returns the pane factory's
 * answer unchanged.
 */
#include "app/features/feature_panes.h"

#include "app/features/panes/colour_adjustment_dialog.h"
#include "app/ui/panes/pane_factory.h"

namespace {

CTN5Pane* MakeColourAdjustment() { return new CContrastDlg(); }

}  // namespace

ResultCode RegisterFeaturePanes() { return RegisterPaneClass(colour_adjustment::kPaneId, &MakeColourAdjustment); }
