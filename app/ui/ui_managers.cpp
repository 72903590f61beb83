#include "app/ui/ui_managers.h"

#include "framework/core/app_services.h"

ResultCode CTN3PersistencyManager::ReadRecord(uint32_t record_id, void* destination, int32_t size) const {
  (void)record_id;
  (void)destination;
  (void)size;
  return kResultKeyNotFound;
}

ResultCode CTN3PersistencyManager::ReadTextRecord(uint32_t record_id, vCString& out) const {
  (void)record_id;
  (void)out;
  return kResultKeyNotFound;
}

ResultCode CTN3PersistencyManager::ReadRecord(uint32_t record_id, vCMemFile* payload) const {
  (void)record_id;
  (void)payload;
  return kResultKeyNotFound;
}

void CTN2CursorManager::ApplySystemCursorChoice() {
  if (vCAppServices* app = GetAppServices()) app->SetSystemCursorType(kCursorArrow);
}
