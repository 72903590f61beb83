#pragma once
// The UI manager's requests to the backbone that carry a record by address:
// Ask leaves the record to be filled (set flag 0), Tell hands it over as a
// change (the flagged send). Main thread only.
#include <cstdint>

#include "app/ui/ui_manager.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

namespace ui_backbone {

// Any command target may ask: the UI manager, its managers, panes and pods.
template <typename T, typename Sender = CTN3UIManager>
ResultCode Ask(Sender* manager, uint32_t message, T* answer) {
  const int64_t param = ParamFromPointer(answer);
  return manager->SendToBackbone(message, manager, ParamLow(param), ParamHigh(param));
}

template <typename T, typename Sender = CTN3UIManager>
ResultCode Tell(Sender* manager, uint32_t message, T* value) {
  const int64_t param = ParamFromPointer(value);
  return manager->SendToBackboneFlagged(message, manager, ParamLow(param), ParamHigh(param));
}

}  // namespace ui_backbone
