#include "app/core/main_backdrop.h"

ResultCode CKDWBackdrop::Refresh() {
  if (hold_ > 0) return kResultSuccess;
  return CBackdrop::Refresh();
}
