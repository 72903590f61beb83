// The UI manager's floating sticker sheets: one pane 119200 per sheet GUID
// among the open panes.
#include <cstring>

#include "app/document/sticker_manager.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/panes/floating_sticker_sheet.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"

namespace {

bool IsClosed(const vCArray<CTN3UIBaseObject*>& closed, const CTN5Pane* pane) {
  for (int32_t i = 0; i < closed.count; ++i)
    if (closed.data[i] == pane) return true;
  return false;
}

}  // namespace

// The parameter carries the address of the GUID bytes, not a number; zero finds nothing. A pane on
// the closed list is passed over even if it is still in panes_, so its sheet counts as not open
// and ShowFloatingStickerSheet builds a new pane for it.
vCCmdTarget* CTN3UIManager::FindFloatingStickerSheet(int64_t sheet) {
  const auto* guid = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(sheet));
  if (guid == nullptr) return nullptr;
  for (int32_t i = 0; i < panes_.count; ++i) {
    auto* pane = dynamic_cast<CTN3FloatingStickerSheet*>(panes_.data[i]);
    if (pane != nullptr && pane->ShowsSheet(guid) && !IsClosed(closed_panes_, pane)) return pane;
  }
  return nullptr;
}

void CTN3UIManager::CloseFloatingStickerSheet(int64_t sheet) {
  auto* pane = dynamic_cast<CTN3FloatingStickerSheet*>(FindFloatingStickerSheet(sheet));
  if (pane == nullptr) return;
  if (pane->IsShown()) {
    (void)pane->Dismiss(0, 1, 0);
    return;
  }
  // A pane hidden under the pen is not shown, and goes all the same.
  (void)pane->Release();
}

void CTN3UIManager::ShowFloatingStickerSheet(int64_t sheet) {
  const auto* guid = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(sheet));
  if (guid == nullptr) return;
  if (auto* open = dynamic_cast<CTN3FloatingStickerSheet*>(FindFloatingStickerSheet(sheet))) {
    // This keeps one pane per sheet: a hidden one is shown again, one already on screen is left
    // alone.
    if (!open->IsShown()) (void)open->Show(0, 1, 0, 0, this);
    return;
  }
  CStickerManager* manager = nullptr;
  (void)ui_backbone::Ask(this, sticker_msg::kStickerManager, &manager);
  CStickerSheet* found = manager != nullptr ? manager->FindSheet(guid) : nullptr;
  // A missing manager and an unknown GUID both leave found null and end in the same error.
  if (found == nullptr) {
    ReportErrorText(kResultBadParameter, ui_text::kPaneNotMade);
    return;
  }
  const ResultCode loaded = found->EnsureLoaded();
  if (loaded != kResultSuccess) {
    ReportErrorText(loaded, ui_text::kPaneNotMade);
    return;
  }
  // The pane holds the sheet only while it is built.
  found->Retain();
  auto* pane = new CTN3FloatingStickerSheet();
  const int64_t record = ParamFromPointer(found);
  // The order of the tests matters: a pane joins panes_ only after its Create has succeeded.
  const bool made = pane != nullptr && pane->Create(this, nullptr, ParamLow(record), ParamHigh(record)) == kResultSuccess &&
                    panes_.Add(pane) == kResultSuccess;
  // Balances the Retain above on both outcomes, so it must stay ahead of the failure return.
  found->Release();
  if (!made) {
    if (pane != nullptr) {
      ForgetPane(pane);
      pane->destroy(1);
    }
    ReportErrorText(kResultCreateFailed, ui_text::kPaneNotMade);
    return;
  }
  // A failing result counts only if the pane is not on screen either. The pane is in panes_ by
  // now.
  if (pane->Show(1, 1, 0, 0, this) != kResultSuccess && !pane->IsShown()) {
    (void)pane->Release();
    ReportErrorText(kResultCreateFailed, ui_text::kPaneNotMade);
  }
}
