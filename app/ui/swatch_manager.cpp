// The swatch sets' least form (declared with the other managers in
// ui_managers.h).
#include <algorithm>

#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"

namespace {
constexpr uint32_t kSwatchesRemoved = 0xFF001160u;
constexpr uint32_t kSwatchSetsChanged = 0xFF001161u;
constexpr uint32_t kSwatchChanged = 0xFF001163u;
constexpr uint32_t kPaintingModified = 0xFF00000Du;

bool KnownSet(int32_t set) { return set == CTN3SwatchManager::kGlobalSet || set == CTN3SwatchManager::kLocalSet; }
}  // namespace

CTN3SwatchManager::~CTN3SwatchManager() {
  for (vCArray<CTN3SwatchInfo*>& swatches : sets_) {
    for (int32_t i = 0; i < swatches.count; ++i) delete swatches.data[i];
    swatches.Free();
  }
}

ResultCode CTN3SwatchManager::AddSwatch(int32_t set, uint32_t colour, const vCString& name, int32_t announce,
                                        int32_t* id) {
  if (!KnownSet(set)) return kResultBadParameter;
  auto* swatch = new CTN3SwatchInfo();
  if (swatch == nullptr) return kResultOutOfMemory;
  swatch->colour = colour;
  swatch->name = name;
  swatch->id = next_id_++;
  if (sets_[set].Add(swatch) != kResultSuccess) {
    delete swatch;
    return kResultOutOfMemory;
  }
  if (id != nullptr) *id = swatch->id;
  CTN4Toolbox* toolbox = owner_ != nullptr ? owner_->GetToolbox() : nullptr;
  if (set == kLocalSet && toolbox != nullptr && !toolbox->HasLocalSwatchId(swatch->id)) {
    toolbox->AddLocalSwatchId(swatch->id);
  }
  if (announce != 0) {
    SendToUIManagerFlagged(kSwatchChanged, this, swatch->id, 0);
    if (set == kLocalSet) SendToBackboneFlagged(kPaintingModified, this, 0, 0);
  }
  return kResultSuccess;
}

int32_t CTN3SwatchManager::CountSwatches(int32_t set) const { return KnownSet(set) ? sets_[set].count : 0; }

const CTN3SwatchInfo* CTN3SwatchManager::SwatchAt(int32_t set, int32_t index) const {
  if (!KnownSet(set) || index < 0 || index >= sets_[set].count) return nullptr;
  return sets_[set].data[index];
}

const CTN3SwatchInfo* CTN3SwatchManager::FindSwatch(int32_t id, int32_t* set, int32_t* index) const {
  for (int32_t s = 0; s < 2; ++s) {
    for (int32_t i = 0; i < sets_[s].count; ++i) {
      if (sets_[s].data[i]->id != id) continue;
      if (set != nullptr) *set = s;
      if (index != nullptr) *index = i;
      return sets_[s].data[i];
    }
  }
  return nullptr;
}

ResultCode CTN3SwatchManager::RemoveSwatch(int32_t id, int32_t notice) {
  int32_t set = -1;
  int32_t index = -1;
  if (FindSwatch(id, &set, &index) == nullptr) return kResultHandled;
  delete sets_[set].data[index];
  sets_[set].RemoveAt(index);
  if (notice != 0) {
    int32_t record[2] = {id, set};
    const int64_t param = ParamFromPointer(record);
    SendToUIManagerFlagged(kSwatchesRemoved, this, ParamLow(param), ParamHigh(param));
  }
  return kResultSuccess;
}

ResultCode CTN3SwatchManager::ClearSet(int32_t set, int32_t notice) {
  if (!KnownSet(set)) return kResultBadParameter;
  for (int32_t i = 0; i < sets_[set].count; ++i) delete sets_[set].data[i];
  sets_[set].Free();
  if (notice != 0) {
    int32_t record[2] = {-1, set};
    const int64_t param = ParamFromPointer(record);
    SendToUIManagerFlagged(kSwatchesRemoved, this, ParamLow(param), ParamHigh(param));
  }
  return kResultSuccess;
}

ResultCode CTN3SwatchManager::RenameSwatch(int32_t id, const vCString& name) {
  int32_t set = -1;
  int32_t index = -1;
  if (FindSwatch(id, &set, &index) == nullptr) return kResultBadParameter;
  sets_[set].data[index]->name = name.IsEmpty() ? vCString(u"%%") : name;
  SendToUIManagerFlagged(kSwatchChanged, this, id, 0);
  return kResultSuccess;
}

ResultCode CTN3SwatchManager::MoveSwatch(int32_t id, int32_t target, int32_t set) {
  int32_t found_set = -1;
  int32_t index = -1;
  if (!KnownSet(set) || FindSwatch(id, &found_set, &index) == nullptr) return kResultHandled;
  CTN3SwatchInfo* moving = sets_[found_set].data[index];
  if (found_set != set) {
    // Into the other set, at the place asked (its end at most).
    vCArray<CTN3SwatchInfo*>& into = sets_[set];
    target = std::clamp(target, 0, into.count);
    if (into.InsertAt(target, moving) != kResultSuccess) return kResultOutOfMemory;
    sets_[found_set].RemoveAt(index);
    CTN4Toolbox* toolbox = owner_ != nullptr ? owner_->GetToolbox() : nullptr;
    if (set == kLocalSet && toolbox != nullptr && !toolbox->HasLocalSwatchId(id)) toolbox->AddLocalSwatchId(id);
    if (set == kLocalSet || found_set == kLocalSet) SendToBackboneFlagged(kPaintingModified, this, 0, 0);
    // Both sets changed.
    SendToUIManagerFlagged(kSwatchSetsChanged, this, 3, 0);
    return kResultSuccess;
  }
  vCArray<CTN3SwatchInfo*>& swatches = sets_[set];
  if (target < 0) target = 0;
  if (target > swatches.count - 1) target = swatches.count - 1;
  if (target == index) return kResultHandled;
  swatches.RemoveAt(index);
  swatches.InsertAt(target, moving);
  SendToUIManagerFlagged(kSwatchSetsChanged, this, set, 0);
  return kResultSuccess;
}
