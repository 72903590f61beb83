#include "app/ui/ui_managers.h"

#include "framework/core/app_services.h"

void CTN2CursorManager::ApplySystemCursorChoice() {
  if (vCAppServices* app = GetAppServices()) app->SetSystemCursorType(kCursorArrow);
}
