// The reference manager's list of reference panes (ui_managers.h).
#include "app/ui/panes/reference_pane.h"
#include "app/ui/ui_managers.h"

namespace {

constexpr uint32_t kReferenceAdded = 0xFF0010C3u;

}  // namespace

CTN3ReferenceManager::~CTN3ReferenceManager() { DeleteAllReferences(); }

void CTN3ReferenceManager::DeleteAllReferences() {
  for (int32_t i = references_.count - 1; i >= 0; --i) {
    if (references_.data[i] != nullptr) references_.data[i]->destroy(1);
  }
  references_.Free();
}

int32_t CTN3ReferenceManager::CountReferencesOfOwner(const CDocument* document) const {
  int32_t count = 0;
  for (int32_t i = 0; i < references_.count; ++i) count += references_.data[i]->owner == document ? 1 : 0;
  return count;
}

CTN2Reference* CTN3ReferenceManager::GetReferenceAt(int32_t index) const {
  return index >= 0 && index < references_.count ? references_.data[index] : nullptr;
}

ResultCode CTN3ReferenceManager::AppendReference(CTN2Reference* reference) {
  if (reference == nullptr) return kResultBadParameter;
  const ResultCode added = references_.Add(reference);
  if (added != kResultSuccess) return added;
  (void)SendToUIManagerFlagged(kReferenceAdded, reference, 0, 0);
  return kResultSuccess;
}
