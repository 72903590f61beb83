#pragma once
// The records that carry a pane's placement: where it is put when shown
// (CTN5PanePositioner, handed to CTN5Pane::Place and to a pane's own
// GetPlacement) and its drag as the pane reports it to the UI manager while
// the user moves it, so that the workbench can offer its sides and take the
// pane in (CTN5PaneDragStateData, message 0xFF00001B).
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CTN5Pane;

inline constexpr uint32_t kPaneDragMessage = 0xFF00001Bu;

// The reference frames of a placement (the frame kind).
namespace pane_frame {
inline constexpr int32_t kScreen = 0;     // the virtual screen; points as they are
inline constexpr int32_t kWorkArea = 1;   // the primary work area
inline constexpr int32_t kMainMonitor = 2;  // the work area of the monitor nearest the main window's middle
inline constexpr int32_t kMainWindow = 3;   // the main backdrop on the screen
inline constexpr int32_t kCursor = 4;       // around the pointer; points are offsets from it less 20
}  // namespace pane_frame

// Which part of the pane sits at a point (anchor flags; halves round toward
// zero). SetSize reads more of these bits (pane.h).
namespace pane_anchor {
inline constexpr int32_t kKeepTop = 0x01;     // SetSize: the top edge stays
inline constexpr int32_t kBottom = 0x02;      // the point is the pane's bottom
inline constexpr int32_t kKeepLeft = 0x04;    // SetSize: the left edge stays
inline constexpr int32_t kRight = 0x08;       // the point is the pane's right edge
inline constexpr int32_t kCentreX = 0x10;     // the point is the pane's middle across
inline constexpr int32_t kCentreY = 0x20;     // the point is the pane's middle down
}  // namespace pane_anchor

struct CTN5PanePositioner : public vCBaseObject {
  CTN5PanePositioner(int32_t x_in, int32_t y_in, int32_t frame_kind_in, int32_t anchor_flags_in)
      : x(x_in), y(y_in), frameKind(frame_kind_in), anchorFlags(anchor_flags_in) {}

  // Show places the pane only while this is set; a pane's GetPlacement may
  // clear it.
  int32_t apply = 1;
  // Set: the pane is centred in the reference frame; clear: put at the point.
  int32_t centred = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t frameKind = pane_frame::kScreen;
  int32_t anchorFlags = 0;
};

// The placement of the panes that open where the pointer is (the references,
// tracing and tool settings panes among them), for their GetPlacement: the
// pointer's screen point, the anchor flags as they were. 2, the positioner
// being filled.
ResultCode PlaceAtCursor(CTN5PanePositioner* positioner);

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
