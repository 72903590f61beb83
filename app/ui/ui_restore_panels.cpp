// The panels that were open when the program last ran open again at start.
#include "app/ui/panel_state_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/toolbox/workbench.h"
#include "app/ui/ui_manager.h"

namespace {

// The script player and the panes that belong to one moment are never
// reopened; the pickers docked in the pods' corners come back with the pods.
bool NeverReopened(int32_t pane_id) {
  return pane_id == 129850 || pane_id == 155200 || pane_id == 156000 || pane_id == 156100;
}
bool BackWithThePods(int32_t pane_id) { return pane_id == 109100 || pane_id == 109200 || pane_id == 122300; }

// The side of the workbench a state was docked into, 0 for none.
int32_t DockedSide(const CTN3PanelState& state) {
  const int32_t side = state.dockSlot[0];
  if (side == workbench::kLeft || side == workbench::kRight) return side;
  return state.docked != 0 ? workbench::kLeft : 0;
}

}  // namespace

ResultCode CTN3UIManager::RestoreOpenPanes() {
  if (panel_state_manager_ == nullptr) return kResultSuccess;
  vCArray<SavedDockPlace> places[2];
  const vCArray<CTN3PanelState*>& states = panel_state_manager_->GetStates();
  for (int32_t i = 0; i < states.count; ++i) {
    const CTN3PanelState* state = states.data[i];
    if (state == nullptr || state->shown == 0) continue;
    const uint32_t slot = state->panelKey - panel_state::kFirstPanelKey;
    if (state->panelKey < panel_state::kFirstPanelKey || slot >= static_cast<uint32_t>(panel_state::kPanelKeyCount)) {
      continue;
    }
    const int32_t pane_id = PanelSlotToPaneId(static_cast<int32_t>(slot));
    if (pane_id == -1 || NeverReopened(pane_id)) continue;
    // In the main window (as the pickers are on a first run) or docked, the
    // pod manager puts them back itself.
    if (BackWithThePods(pane_id) && (state->embedded != 0 || state->docked != 0)) continue;
    // A panel this program does not make yet stays closed without a word
    // at every start.
    CTN5Pane* pane = GetPane(pane_id, nullptr, 1, nullptr);
    if (pane == nullptr) continue;
    const int32_t side = DockedSide(*state);
    if (workbench_ != nullptr && layout_mode_ == kLayoutTray && side != 0) {
      DockRecord record;
      record.pane = pane;
      record.side = side;
      if (workbench_->DockPane(record) != kResultSuccess) continue;
      SavedDockPlace place;
      place.pane_id = pane_id;
      place.index = state->dockSlot[1];
      (void)places[side - 1].Add(place);
      continue;
    }
    (void)OpenPane(pane_id, static_cast<int32_t>(state->panelKey), 0, nullptr, 0, nullptr);
  }
  for (int32_t side = 1; side <= 2 && workbench_ != nullptr; ++side) {
    if (places[side - 1].count > 0) workbench_->RestoreSideOrder(side, places[side - 1]);
  }
  return kResultSuccess;
}
