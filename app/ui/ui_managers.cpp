#include "app/ui/ui_managers.h"

#include "framework/core/app_services.h"

void CTN2CursorManager::ApplySystemCursorChoice() {
  if (vCAppServices* app = GetAppServices()) app->SetSystemCursorType(kCursorArrow);
}

ResultCode CTN3PanelStateManager::BeginSolo(CTN5Pane* pane) {
  if (pane == nullptr) return kResultSuccess;
  (void)solo_panes_.Add(pane);  // without memory there is no solo
  return kResultSuccess;
}

ResultCode CTN3PanelStateManager::EndSolo(CTN5Pane* pane, int32_t refresh) {
  (void)refresh;
  if (pane == nullptr || GetSoloPane() != pane) return kResultSuccess;
  solo_panes_.RemoveAt(solo_panes_.count - 1);
  return kResultSuccess;
}

void CTN3PanelStateManager::ForgetPane(CTN5Pane* pane) {
  for (int32_t i = solo_panes_.count - 1; i >= 0; --i) {
    if (solo_panes_.data[i] == pane) solo_panes_.RemoveAt(i);
  }
}
