/*
 * Keeps one saved state for each panel key, and undoes what dialogs and solo panes do to the other
 * panes. States are loaded in Initialise and written back as nested chunks when the settings are
 * being written. Dialogs and solo requests are two stacks with the current entry last; the panes
 * they dimmed or hid are noted, so that ending them restores those and no others. States and solo
 * records are owned and deleted here, but panes are only pointed to, so ForgetPane has to run
 * before a pane is destroyed.
 */
#include "app/ui/panel_state_manager.h"

#include <cstring>

#include "app/ui/panes/pane.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/pods/pod_manager.h"
#include "app/ui/record_chunks.h"
#include "app/ui/toolbox/workbench.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/app_services.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"

namespace {

using namespace panel_state;

constexpr int32_t kAllPodGroups = 7;

// A fade that neither shows nor closes the pane: dimming only.
constexpr int32_t kDimFadeMode = 2;

// The pane ids the 44 panel keys reopen.
constexpr int32_t kPaneOfSlot[kPanelKeyCount] = {
    155800, 122300, 150200, 109200, -1,     -1,     -1,     109100, -1,     -1,     118601,
    124200, -1,     124400, 113001, 119001, 124000, 124100, 124300, -1,     124600, -1,
    128000, 128800, 129700, 129850, 140250, -1,     -1,     150550, 150850, 151150, -1,
    -1,     -1,     -1,     -1,     155100, 155200, 155300, 155600, 155700, 156000, 156100,
};

// The bytes written so far into a memory stream as one chunk of the stream.
ResultCode AppendAsChunk(vCStream* stream, uint32_t tag, vCMemFile& payload) {
  const int64_t size = payload.GetLength();
  const uint8_t* bytes = payload.OwnedBlockData();
  if (bytes == nullptr) return kResultOutOfMemory;
  // The chunk writer takes a 32-bit length, so a larger payload is refused before the cast could
  // change its size.
  if (size > INT32_MAX) return kResultFileReadWriteError;
  return WriteChunkBytes(stream, tag, bytes, static_cast<int32_t>(size));
}

// A pane that is null or has no root widget counts as not visible, so callers may hide or dim
// whatever passes.
bool IsVisible(const CTN5Pane* pane) { return pane != nullptr && pane->GetRootWidget() != nullptr && pane->IsShown(); }

void FadePane(CTN5Pane* pane, float opacity) {
  if (pane == nullptr || pane->GetRootWidget() == nullptr) return;
  // A pane still fading in or out keeps its mode, so that it still finishes
  // showing or closing when it reaches the new opacity.
  pane->FadeTo(opacity, pane->fadeMode == -1 ? kDimFadeMode : pane->fadeMode, 0);
}

CBackdrop* MainWindowBackdrop() {
  CWindowBase* main = GetMainWindow();
  return main != nullptr ? main->GetBackdrop() : nullptr;
}

// The pods in the pod layout, else the workbench's bars.
void ShowPodsOrBars(CTN3UIManager* ui, int32_t show) {
  // In the pod layout the bars are left alone even when there are no pods to show yet.
  if (ui->GetLayoutMode() == kLayoutPods) {
    CTN3PodManager* pods = ui->GetPodManager();
    if (pods != nullptr && pods->GetContainer() != nullptr) (void)pods->ShowPods(show);
    return;
  }
  CTN4Workbench* workbench = ui->GetWorkbench();
  if (workbench != nullptr && workbench->GetTopBar() != nullptr) (void)workbench->ShowBars(show);
}

void LayoutPods(CTN3UIManager* ui) {
  CTN3PodManager* pods = ui != nullptr ? ui->GetPodManager() : nullptr;
  if (pods != nullptr && pods->GetContainer() != nullptr) (void)pods->Layout(kAllPodGroups);
}

void Remove(vCArray<CTN5Pane*>& list, const CTN5Pane* pane) {
  // Walking from the end keeps the entries still to be checked in place when one is removed, and
  // takes out duplicates as well.
  for (int32_t i = list.count - 1; i >= 0; --i) {
    if (list.data[i] == pane) list.RemoveAt(i);
  }
}

bool Contains(const vCArray<CTN5Pane*>& list, const CTN5Pane* pane) {
  for (int32_t i = 0; i < list.count; ++i) {
    if (list.data[i] == pane) return true;
  }
  return false;
}

}  // namespace

// A number out of range gives the same -1 as a key without a pane, so callers need one test for
// both.
int32_t PanelSlotToPaneId(int32_t n) { return n >= 0 && n < kPanelKeyCount ? kPaneOfSlot[n] : -1; }

// ---- one state ----

ResultCode CTN3PanelState::Write(vCStream* stream) const {
  if (stream == nullptr) return kResultBadParameter;
  // The fields are gathered in memory first, so a field that fails leaves the caller's stream
  // untouched.
  vCMemFile payload;
  // The order of this array is part of the stored format: entry i is written with tag 4 + i, so x
  // gets 4, embedded gets 6 and docked gets 11, matching the cases in Read. A value inserted in
  // the middle would shift every tag after it.
  const int32_t words[] = {x, y, embedded != 0 ? 1 : 0, height, needsPlacement, dockSlot[0], dockSlot[1], docked};
  ResultCode written = WriteChunkUInt32(&payload, 0, panelKey);
  if (written == kResultSuccess) written = WriteChunkFloat(&payload, 2, rotation);
  if (written == kResultSuccess) written = WriteChunkInt32(&payload, 3, shown);
  for (int32_t i = 0; i < 8 && written == kResultSuccess; ++i) {
    written = WriteChunkInt32(&payload, static_cast<uint32_t>(4 + i), words[i]);
  }
  // Extra values use their own key as the tag. Read takes back as extras only keys above
  // kLastFixedTag; one from 0 to 11 would overwrite a fixed field instead.
  for (int32_t i = 0; i < extraValues.count && written == kResultSuccess; ++i) {
    written = WriteChunkInt32(&payload, static_cast<uint32_t>(extraValues.data[i].key), extraValues.data[i].value);
  }
  if (written != kResultSuccess) return written;
  return AppendAsChunk(stream, kStateChunk, payload);
}

ResultCode CTN3PanelState::Read(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  return WalkChunkList(stream, [&](uint32_t tag, int64_t payload, int64_t size, bool inside) -> ResultCode {
    const int32_t key = static_cast<int32_t>(tag);
    // A tag above INT32_MAX turns negative in the cast and is passed over, like the tags from 12
    // up to kLastFixedTag.
    if (key < 0 || (key > 11 && key <= kLastFixedTag)) return kResultSuccess;
    uint32_t word = 0;
    // A damaged or short field is skipped and its member keeps the value it had. Success is
    // returned all the same, so that one bad field does not end the walk over the others.
    if (!inside || size < 4 || stream->Seek(payload) != kResultSuccess || stream->ReadUInt32(word) != kResultSuccess) {
      return kResultSuccess;
    }
    const int32_t value = static_cast<int32_t>(word);
    float real = 0.0f;
    // The same four bytes are kept both as an integer and as a float; the tag decides which one is
    // used.
    std::memcpy(&real, &word, sizeof(real));
    switch (key) {
      case 0: panelKey = word; break;
      case 1: scale = appliedScale = real; break;
      case 2: rotation = real; break;
      case 3: shown = value; break;
      case 4: x = value; break;
      case 5: y = value; break;
      case 6: embedded = value != 0 ? 1 : 0; break;
      case 7: height = value; break;
      case 8: needsPlacement = value != 0 ? 1 : 0; break;
      case 9: dockSlot[0] = value; break;
      case 10: dockSlot[1] = value; break;
      case 11: docked = value; break;
      default: (void)extraValues.Add(PanelExtraValue{key, value}); break;
    }
    return kResultSuccess;
  });
}

// ---- the manager ----

CTN3PanelStateManager::~CTN3PanelStateManager() {
  (void)ClearStates();
  for (int32_t i = 0; i < solo_.count; ++i) delete solo_.data[i];
  solo_.Free();
  panes_to_show_.Free();
  sticker_sheet_panes_.Free();
  dialogs_.Free();
  dimmed_.Free();
}

ResultCode CTN3PanelStateManager::Initialise() {
  (void)LoadRecord();
  // This has to follow LoadRecord: a saved state is then found and kept, and a default one is made
  // only for a key the record did not hold.
  for (uint32_t key : {kColourPickerKey, kToolPickerKey, kPodPaneKey}) (void)FindPanelState(key, 1);
  return kResultSuccess;
}

// The first state with the key wins, so a second one loaded from the record stays in the list
// without being found. With create at 0 an unknown key gives null; the list keeps ownership of
// what is returned.
CTN3PanelState* CTN3PanelStateManager::FindPanelState(uint32_t panel_key, int32_t create) {
  for (int32_t i = 0; i < states_.count; ++i) {
    if (states_.data[i] != nullptr && states_.data[i]->panelKey == panel_key) return states_.data[i];
  }
  return create != 0 ? CreatePanelState(panel_key) : nullptr;
}

CTN3PanelState* CTN3PanelStateManager::CreatePanelState(uint32_t panel_key) {
  // Key 0 never gets a state, so FindPanelState can return null even when asked to create.
  if (panel_key == 0) return nullptr;
  auto* state = new CTN3PanelState();
  if (state == nullptr) return nullptr;
  state->panelKey = panel_key;
  state->needsPlacement = 1;
  if (panel_key == kColourPickerKey || panel_key == kToolPickerKey || panel_key == kPodPaneKey) {
    state->shown = 1;
    state->embedded = 1;
  }
  // The list owns the state only once it has been added; until then it must be deleted here.
  if (states_.Add(state) != kResultSuccess) {
    delete state;
    return nullptr;
  }
  return state;
}

// Pointers handed out earlier by FindPanelState are invalid after this.
ResultCode CTN3PanelStateManager::ClearStates() {
  for (int32_t i = 0; i < states_.count; ++i) delete states_.data[i];
  states_.Free();
  return kResultSuccess;
}

ResultCode CTN3PanelStateManager::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) {
  // The message carries the settings stream as a pointer split into two halves.
  if (message == ui_msg::kSettingsBeingWritten) return WriteRecord(PointerFromParam<vCStream>(low, high));
  return kResultSuccess;
}

ResultCode CTN3PanelStateManager::WriteRecord(vCStream* stream) {
  // With no states nothing is written at all, the three values included; LoadRecord likewise reads
  // those values only when it finds a state record.
  if (stream == nullptr || states_.count == 0) return kResultSuccess;
  vCMemFile payload;
  // A state that cannot be written is left out; the others still are.
  for (int32_t i = 0; i < states_.count; ++i) {
    if (states_.data[i] != nullptr) (void)states_.data[i]->Write(&payload);
  }
  const ResultCode written = AppendAsChunk(stream, kRecord, payload);
  if (written != kResultSuccess) return written;
  (void)WriteChunkUInt32(stream, kValueARecord, static_cast<uint32_t>(value_a_));
  (void)WriteChunkInt32(stream, kValueBRecord, value_b_);
  (void)WriteChunkUInt32(stream, kValueCRecord, static_cast<uint32_t>(value_c_));
  return kResultSuccess;
}

ResultCode CTN3PanelStateManager::LoadRecord() {
  CTN3PersistencyManager* persistency = owner_ != nullptr ? owner_->GetPersistencyManager() : nullptr;
  if (persistency == nullptr) return kResultSuccess;
  vCMemFile record;
  // A missing or empty record is the normal case of a first start, so the defaults stay and
  // success is returned.
  if (persistency->ReadRecord(kRecord, &record) != kResultSuccess || record.GetLength() == 0) return kResultSuccess;
  const ResultCode walked = WalkChunkList(&record, [&](uint32_t tag, int64_t payload, int64_t size, bool inside) {
    if (tag != kStateChunk || !inside) return kResultSuccess;
    // Read walks the whole stream it is given, so each state gets a copy of its own bytes; on the
    // shared record it would run on into the chunks of the next state. The copy is rewound because
    // reading starts at the current position.
    vCMemFile copy;
    auto* state = new CTN3PanelState();
    if (state == nullptr) return kResultSuccess;
    bool kept = copy.CopyFrom(record, payload, size) == kResultSuccess;
    if (kept) kept = copy.Rewind() == kResultSuccess && state->Read(&copy) == kResultSuccess;
    if (kept) kept = states_.Add(state) == kResultSuccess;
    // A state that fails at any step is dropped, and the walk goes on with the next one.
    if (!kept) delete state;
    return kResultSuccess;
  });
  if (walked != kResultSuccess) return walked;
  // A value that cannot be read keeps what the member already holds.
  auto read_value = [persistency](uint32_t id, int32_t* value) {
    int32_t stored = 0;
    if (persistency->ReadRecord(id, &stored, sizeof(stored)) == kResultSuccess) *value = stored;
  };
  read_value(kValueARecord, &value_a_);
  read_value(kValueBRecord, &value_b_);
  read_value(kValueCRecord, &value_c_);
  return kResultSuccess;
}

// ---- global scale and rotation ----

ResultCode CTN3PanelStateManager::SetGlobalPanelScale(float scale) {
  for (int32_t i = 0; i < states_.count; ++i) {
    states_.data[i]->scale = scale;
    states_.data[i]->appliedScale = scale;
  }
  CBackdrop* backdrop = MainWindowBackdrop();
  // Without a main backdrop only the stored scales change; no message is sent and the pods are not
  // laid out.
  if (backdrop == nullptr) return kResultSuccess;
  backdrop->Hold(1);
  // The message carries the address of the local parameter, so it is valid only during the call
  // and a handler has to copy the number.
  const int64_t address = ParamFromPointer(&scale);
  if (owner_ != nullptr) (void)owner_->HandleMessage(ui_msg::kGlobalPanelScale, this, ParamLow(address), ParamHigh(address), 1);
  LayoutPods(owner_);
  backdrop->Hold(0);
  (void)backdrop->Refresh();
  return kResultSuccess;
}

ResultCode CTN3PanelStateManager::SetGlobalPanelRotation(float angle) {
  for (int32_t i = 0; i < states_.count; ++i) states_.data[i]->rotation = angle;
  CBackdrop* backdrop = MainWindowBackdrop();
  // Unlike the scale, the rotation is still announced when there is no backdrop; only the hold
  // around it is left out.
  if (backdrop != nullptr) backdrop->Hold(1);
  const int64_t address = ParamFromPointer(&angle);
  if (owner_ != nullptr) {
    (void)owner_->HandleMessage(ui_msg::kGlobalPanelRotation, this, ParamLow(address), ParamHigh(address), 1);
  }
  LayoutPods(owner_);
  if (backdrop != nullptr) backdrop->Hold(0);
  return kResultSuccess;
}

// ---- dialogs ----

ResultCode CTN3PanelStateManager::PushDialog(CTN5Pane* pane) {
  if (pane == nullptr || Contains(dialogs_, pane)) return kResultSuccess;
  // Only the first dialog dims the ordinary panes. A further dialog finds them dimmed already and
  // fades just the dialog before it.
  if (dialogs_.count == 0) {
    if (owner_ != nullptr) {
      const vCArray<CTN5Pane*>& panes = owner_->GetPaneList();
      for (int32_t i = 0; i < panes.count; ++i) {
        CTN5Pane* other = panes.data[i];
        if (other == pane || other->modal != 0 || !IsVisible(other)) continue;
        // The pane is noted before it is faded: one that could not be noted stays bright, because
        // PopDialog would not know to restore it.
        if (dimmed_.Add(other) != kResultSuccess) continue;
        FadePane(other, kDimmedOpacity);
      }
    }
  } else {
    FadePane(dialogs_.data[dialogs_.count - 1], kOlderDialogOpacity);
  }
  (void)dialogs_.Add(pane);
  return kResultSuccess;
}

// Dialogs opened after this one go with it. With A, B and C stacked, popping B restores and
// removes C, then B, and then brings A back to full opacity and leaves it as the current dialog.
ResultCode CTN3PanelStateManager::PopDialog(CTN5Pane* pane) {
  bool found = false;
  for (int32_t i = dialogs_.count - 1; i >= 0; --i) {
    CTN5Pane* entry = dialogs_.data[i];
    FadePane(entry, 1.0f);
    if (entry == pane) {
      found = true;
    } else if (found) {
      break;  // the older dialog stays, now at full opacity
    }
    dialogs_.RemoveAt(i);
  }
  // The ordinary panes stay dimmed until the last dialog has gone.
  if (dialogs_.count == 0) {
    for (int32_t i = 0; i < dimmed_.count; ++i) FadePane(dimmed_.data[i], 1.0f);
    dimmed_.Free();
  }
  return kResultSuccess;
}

// ---- solo mode ----

CTN5Pane* CTN3PanelStateManager::GetSoloPane() const {
  return solo_.count > 0 ? solo_.data[solo_.count - 1]->pane : nullptr;
}

ResultCode CTN3PanelStateManager::BeginSolo(CTN5Pane* pane) {
  if (pane == nullptr) return kResultSuccess;
  auto* record = new CTN5PanelSoloRecord();
  if (record == nullptr) return kResultSuccess;
  record->pane = pane;
  // The record must be on the stack before anything is hidden, since EndSolo restores the panes
  // from it.
  if (solo_.Add(record) != kResultSuccess) {
    delete record;
    return kResultSuccess;
  }
  // The solo pane before this one is hidden separately; EndSolo finds it again through the stack,
  // not through the list of hidden panes.
  if (solo_.count > 1) {
    CTN5Pane* older = solo_.data[solo_.count - 2]->pane;
    if (IsVisible(older)) older->SetVisible(0, 0);
  }
  if (owner_ != nullptr) {
    const vCArray<CTN5Pane*>& panes = owner_->GetPaneList();
    for (int32_t i = 0; i < panes.count; ++i) {
      CTN5Pane* other = panes.data[i];
      // Only panes visible now are noted, so one that was already hidden stays hidden when the
      // solo ends.
      if (other == pane || !IsVisible(other)) continue;
      other->SetVisible(0, 0);
      (void)record->hiddenPanes.Add(other);
    }
    if (owner_->GetPanelsHidden() == 0) {
      owner_->SetPanelsHidden(1);
      ShowPodsOrBars(owner_, 0);
    }
  }
  // EndSolo balances the modal count and the cursor by testing the same member, so it must not
  // change while the pane is solo.
  if (pane->modal != 0) {
    if (CAppBase* app = GetApp()) app->RaiseModalCount();
    BeginShowCursor(&record->cursor);
  }
  if (CBackdrop* backdrop = MainWindowBackdrop()) (void)backdrop->Refresh();
  return kResultSuccess;
}

ResultCode CTN3PanelStateManager::EndSolo(CTN5Pane* pane, int32_t refresh) {
  // Only the newest solo pane can end its request; for an older one the call does nothing.
  if (pane == nullptr || GetSoloPane() != pane) return kResultSuccess;
  CTN5PanelSoloRecord* record = solo_.data[solo_.count - 1];
  for (int32_t i = 0; i < record->hiddenPanes.count; ++i) {
    CTN5Pane* hidden = record->hiddenPanes.data[i];
    if (hidden->GetRootWidget() != nullptr && !hidden->IsShown()) hidden->SetVisible(1, 0);
  }
  // The cursor record is copied out because the solo record holding it is deleted before
  // EndShowCursor needs it.
  const ShowCursorRecord cursor = record->cursor;
  solo_.RemoveAt(solo_.count - 1);
  delete record;
  if (solo_.count > 0) {
    CTN5Pane* older = solo_.data[solo_.count - 1]->pane;
    if (older->GetRootWidget() != nullptr && !older->IsShown()) older->SetVisible(1, 0);
  }
  // Panes shown again above could cover an open dialog, so the newest one is brought back to the
  // front, by its own window when it has one, else among its sibling widgets.
  if (dialogs_.count > 0) {
    CTN5Pane* newest = dialogs_.data[dialogs_.count - 1];
    if (CPaletteWindow* window = newest->GetWindow()) {
      window->BringToTop();
    } else if (CWidget* root = newest->GetRootWidget()) {
      (void)root->MakeFirstChild(0);
    }
  }
  // The pods or bars return only when nothing else wants them hidden: neither a remaining solo
  // pane nor clear_canvas_.
  if (clear_canvas_ == 0 && solo_.count == 0 && owner_ != nullptr && owner_->GetPanelsHidden() != 0) {
    owner_->SetPanelsHidden(0);
    ShowPodsOrBars(owner_, 1);
  }
  if (pane->modal != 0) {
    if (CAppBase* app = GetApp()) app->LowerModalCount();
    EndShowCursor(&cursor);
  }
  if (refresh != 0) {
    if (CBackdrop* backdrop = MainWindowBackdrop()) (void)backdrop->Refresh();
  }
  return kResultSuccess;
}

// ---- the pane lists ----

void CTN3PanelStateManager::RemovePaneToShow(CTN5Pane* pane) { Remove(panes_to_show_, pane); }

void CTN3PanelStateManager::RemoveStickerSheetPane(CTN5Pane* pane) { Remove(sticker_sheet_panes_, pane); }

void CTN3PanelStateManager::ForgetPane(CTN5Pane* pane) {
  Remove(panes_to_show_, pane);
  Remove(sticker_sheet_panes_, pane);
  Remove(dialogs_, pane);
  Remove(dimmed_, pane);
  if (popup_pane_ == pane) popup_pane_ = nullptr;
  // The pane leaves every hidden list before EndSolo runs, which would otherwise try to show a
  // pane that is going away.
  for (int32_t i = 0; i < solo_.count; ++i) Remove(solo_.data[i]->hiddenPanes, pane);
  // A solo pane that goes away without ending its request ends it now, so
  // the panes it hid come back; an older request of it is dropped.
  while (solo_.count > 0 && GetSoloPane() == pane) (void)EndSolo(pane, 0);
  // The newest entry can no longer be this pane, so what is left to find here lies beneath another
  // solo request.
  for (int32_t i = solo_.count - 1; i >= 0; --i) {
    if (solo_.data[i]->pane != pane) continue;
    delete solo_.data[i];
    solo_.RemoveAt(i);
  }
}
