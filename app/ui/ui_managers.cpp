#include "app/ui/ui_managers.h"

ResultCode CTN3PersistencyManager::ReadRecord(uint32_t record_id, void* destination, int32_t size) const {
  (void)record_id;
  (void)destination;
  (void)size;
  return kResultKeyNotFound;
}
