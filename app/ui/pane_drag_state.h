#pragma once
// A pane's drag as the pane reports it to the UI manager while the user moves
// it, so that the workbench can offer its sides and take the pane in.
#include <cstdint>

#include "framework/core/cmd_target.h"

class CTN5Pane;

inline constexpr uint32_t kPaneDragMessage = 0xFF00001Bu;

class CTN5PaneDragStateData : public vCBaseObject {
 public:
  CTN5PaneDragStateData(int32_t x_in, int32_t y_in, CTN5Pane* pane_in) : x(x_in), y(y_in), pane(pane_in) {}

  int32_t word = 0;
  int32_t phase = 0;  // 0 the drag begins, 1 the pointer moved, 2 the drag ends
  int32_t x = 0;      // the pointer, in screen coordinates
  int32_t y = 0;
  // The pane when it drags its own window; null when it moves inside its parent.
  CTN5Pane* pane = nullptr;
  int32_t dockable = 0;
};
