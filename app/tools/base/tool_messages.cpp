// The tool's messages, its property list helpers, the modulation rows and the
// program-wide values the tools share.
#include <algorithm>
#include <cmath>

#include "app/cells/paint_mixing.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_services.h"

// Counts the original as well, so 1 means no symmetry copies.
int32_t SymmetryCopyCount = 1;
int32_t LayerRequestMark = 0;
ToolStrokeStash StrokeStateStash;

namespace {

// Stands in while no services are registered, so callers can use GetToolDocumentServices() without
// a null check.
struct NoDocumentServices final : CToolDocumentServices {};
NoDocumentServices noDocuments;
// Borrowed: nothing here deletes it, so the registered object has to live until another or null is
// set.
CToolDocumentServices* registeredServices = nullptr;

bool IsValidRow(int32_t row) { return row >= 0 && row < kModulationRowCount; }

}  // namespace

CToolDocumentServices* GetToolDocumentServices() {
  return registeredServices != nullptr ? registeredServices : &noDocuments;
}
void SetToolDocumentServices(CToolDocumentServices* services) { registeredServices = services; }

void FreeToolProperties(ToolPropertyList* list) {
  if (list == nullptr) return;
  // The list owns its properties. They are deleted first, because Free() drops the array that
  // holds the pointers.
  for (int32_t i = 0; i < list->count; ++i) delete list->data[i];
  list->Free();
}

ResultCode AddToolProperty(ToolPropertyList* list, uint32_t id, int32_t kind, int32_t count, int32_t listResource,
                           int32_t secondResource) {
  if (list == nullptr) return kResultBadParameter;
  auto* property = new CToolProperty(id, kind, count, listResource, secondResource);
  if (property == nullptr) return kResultOutOfMemory;
  const ResultCode added = list->Add(property);
  // A property the list did not take has no other owner.
  if (added != kResultSuccess) delete property;
  return added;
}

// ---- messages ----

ResultCode CToolBase::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                    int32_t set) {
  // Pointers arrive split over low and high, and a non-zero set means write. Cases that break go
  // on to OnMessage at the end; those that return keep the message from it.
  switch (message) {
    case kMessageListToolProperties: {
      auto* list = PointerFromParam<ToolPropertyList>(low, high);
      return list != nullptr ? ListProperties(list) : kResultBadParameter;
    }
    case kMessageToolProperty:
    case kMessageToolPropertyValue:
    case kPropertyToolValue: {
      auto* pair = PointerFromParam<ToolPropertyPair>(low, high);
      if (pair == nullptr) return kResultBadParameter;
      if (set == 0) {
        pair->value = GetProperty(pair->id);
        break;
      }
      // The other two messages write straight through, without the notice or the playback scaling
      // below.
      if (message != kMessageToolProperty) return SetProperty(pair->id, pair->value);
      if (pair->id != kPropertyToolSize) {
        SendSettingChangingNotice();
      } else if (GetToolDocumentServices()->GetScriptState(canvas) == 3) {
        // A recorded size plays back scaled with the painting.
        const float f = GetToolDocumentServices()->GetPlaybackAdjustedScale(canvas);
        // The factors multiply back to the recorded value: 3.0 at a scale of 2 is passed as 1.5
        // and 2. SetProperty is not called in this case.
        SetSizeFromFactors(pair->value / f, f);
        return kResultSuccess;
      }
      return SetProperty(pair->id, pair->value);
    }
    case kMessageToolChanged:
    case kMessageColourSettingsChanged:
      changed = 1;
      break;
    case kMessageToolMinimumSize:
    case kMessageToolMaximumSize:
      if (auto* value = PointerFromParam<float>(low, high))
        *value = message == kMessageToolMinimumSize ? GetMinSize() : GetMaxSize();
      break;
    case kMessageToolSize:
      if (auto* value = PointerFromParam<float>(low, high)) {
        if (set != 0)
          SetSize(*value);
        else
          *value = GetSize();
      }
      break;
    case kMessageResetTool:
      // Sent before the reset, while the old settings are still in place.
      SendSettingChangingNotice();
      ResetDefaults();
      break;
    case kMessagePigmentColours:
      if (auto* colours = PointerFromParam<CPixel>(low, high)) {
        if (set != 0)
          BuildPigmentTable(colours);
        else
          std::copy(PigmentColours, PigmentColours + 9, colours);
      }
      break;
    case kMessagePigmentMixing:
      if (auto* value = PointerFromParam<int32_t>(low, high)) {
        if (set != 0)
          PigmentMixing = *value;
        else
          *value = PigmentMixing;
      }
      break;
    case kMessageScriptStateChanged:
      // A paused playback keeps the stroke's state; resuming the playback
      // brings it back, so the interrupted stroke goes on where it stood.
      if (low == 4 && high == 0) {
        // There is one stash for the whole program, so a later pause overwrites an earlier one.
        std::copy(std::begin(lookAheadPoints), std::end(lookAheadPoints), StrokeStateStash.lookAheadPoints);
        StrokeStateStash.lastPoint = lastPoint;
        StrokeStateStash.pointBeforeLast = pointBeforeLast;
        StrokeStateStash.previousState = previousState;
        StrokeStateStash.currentState = currentState;
        StrokeStateStash.filled = 1;
      } else if (low == 3 && high == 0 && StrokeStateStash.filled != 0) {
        std::copy(std::begin(StrokeStateStash.lookAheadPoints), std::end(StrokeStateStash.lookAheadPoints),
                  lookAheadPoints);
        lastPoint = StrokeStateStash.lastPoint;
        pointBeforeLast = StrokeStateStash.pointBeforeLast;
        previousState = StrokeStateStash.previousState;
        currentState = StrokeStateStash.currentState;
        // Used once: a second resume without a new pause finds nothing to restore.
        StrokeStateStash.filled = 0;
      } else {
        // Any other state change drops the stash, so a later resume cannot bring back an outdated
        // stroke.
        StrokeStateStash.filled = 0;
      }
      break;
    case kMessageToolModulation:
      if (auto* query = PointerFromParam<ToolModulationQuery>(low, high)) {
        // A query for another tool leaves its amount untouched.
        if (query->toolId == toolId) {
          if (set != 0)
            EditModulationEntry(query->row, query->propertyId, query->amount);
          else
            query->amount = LookupModulation(query->row, query->propertyId);
        }
      }
      break;
    default:
      break;
  }
  return OnMessage(message, sender, low, high, set);
}

int32_t CToolBase::IsSymmetryCopy() const { return SymmetryCopyCount > 1 && symmetryIndex != 0 ? 1 : 0; }

void CToolBase::SendSettingChangingNotice() {
  // Only the tool with index 0 speaks for its copies, so one change does not give a notice per
  // copy.
  if (IsSymmetryCopy() != 0) return;
  const int64_t param = ParamFromPointer(this);
  SendToUIManagerFlagged(kMessageToolSettingChanging, this, ParamLow(param), ParamHigh(param));
}

// ---- modulation rows ----

float CToolBase::ModulatedValue(float input, float amount) { return amount > 0.0f ? input * amount : 1.0f + input * amount; }

ResultCode CToolBase::AssignModulationRow(int32_t row, const ModulationEntry* entries, int32_t count) {
  if (!IsValidRow(row) || count < 0 || (count > 0 && entries == nullptr)) return kResultBadParameter;
  ModulationRow& target = modulationRows[row];
  // An empty assignment frees the row, and only then may entries be null.
  if (count == 0) {
    target.Free();
    return kResultSuccess;
  }
  // A failed resize leaves the row's old entries in place.
  const ResultCode sized = target.SetCount(count);
  if (sized != kResultSuccess) return sized;
  std::copy(entries, entries + count, target.data);
  return kResultSuccess;
}

// The first matching entry wins. A bad row and a missing property both answer kNoModulation, so
// callers need one test for the two.
float CToolBase::LookupModulation(int32_t row, uint32_t propertyId) {
  if (!IsValidRow(row)) return kNoModulation;
  const ModulationRow& entries = modulationRows[row];
  for (int32_t i = 0; i < entries.count; ++i)
    if (entries.data[i].propertyId == propertyId) return entries.data[i].amount;
  return kNoModulation;
}

float CToolBase::PressureModulated(uint32_t propertyId, float value, float pressure) {
  const float a = LookupModulation(kModulationPressure, propertyId);
  if (!(a > kNoModulation)) return value;
  // With value 10 and pressure 0.5, an amount of 0.8 gives 10 * 0.5 * 0.8 = 4, while -0.4 gives 10
  // * (1 - 0.2) = 8. An amount of 0 leaves the value as it is.
  return a > 0.0f ? value * pressure * a : value * (1.0f + pressure * a);
}

// Changes existing entries only; a property the row lacks is not added.
void CToolBase::EditModulationEntry(int32_t row, uint32_t propertyId, float amount) {
  if (!IsValidRow(row)) return;
  ModulationRow& entries = modulationRows[row];
  for (int32_t i = 0; i < entries.count; ++i) {
    ModulationEntry& entry = entries.data[i];
    if (entry.propertyId != propertyId) continue;
    // An unchanged amount stops here, so it writes no event either.
    if (entry.amount == amount) return;
    entry.amount = amount;
    CToolDocumentServices* services = GetToolDocumentServices();
    // Symmetry copies stay silent, which keeps one edit from being written several times.
    if (symmetryIndex == 0 && services->GetScriptState(canvas) == 1)
      services->WriteModulationEvent(canvas, row, toolId, propertyId, amount);
    return;
  }
}

ResultCode CToolBase::ApplyWheelModulation(float value) {
  const ModulationRow& entries = modulationRows[kModulationWheel];
  for (int32_t i = 0; i < entries.count; ++i) {
    // A copy, so the id and amount hold still even if setting the property alters the row.
    const ModulationEntry entry = entries.data[i];
    // A zero amount has to be skipped: ModulatedValue would turn it into 1 + 0 = 1 and push the
    // property to its top.
    if (!(entry.amount > kNoModulation) || entry.amount == 0.0f) continue;
    float c = ModulatedValue(value, entry.amount);
    // Ends within a hundredth of 0 or 1 snap there, so the wheel's extremes
    // reach the property's.
    if (c <= 0.0f || c < 0.01f)
      c = 0.0f;
    else if (c >= 1.0f || c > 0.99f)
      c = 1.0f;
    // The first tool sends the value through the backbone, while copies set their own property.
    // The pair lives on the stack, so its address is good only during the send.
    if (symmetryIndex == 0) {
      ToolPropertyPair pair{entry.propertyId, c};
      const int64_t param = ParamFromPointer(&pair);
      SendToBackboneFlagged(kMessageToolProperty, this, ParamLow(param), ParamHigh(param));
      modulationApplied = 1;
    } else {
      SetProperty(entry.propertyId, c);
    }
  }
  // During a stroke the flag stays set, and the notice waits for a later call made outside one.
  // Several changed properties share a single notice.
  if (symmetryIndex == 0 && modulationApplied != 0 && inStroke == 0) {
    SendToBackboneFlagged(kMessageToolSettingsChanged, this, 0, 0);
    modulationApplied = 0;
  }
  return kResultSuccess;
}
