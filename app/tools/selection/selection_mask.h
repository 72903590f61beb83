#pragma once
// The operations on the canvas's whole selection mask (select all, deselect,
// invert, select a layer's contents, load a stored mask, move the mask) and
// the display of the selection: the outline bitmap built in backdrop pixels
// after every change of the mask or of the view, the marching ants drawn from
// it while the canvas is redrawn, the redraw of the outline in 100 x 100
// blocks that keeps the ants moving, and the tinted overlay that shows the
// mask while the selection brush is in use.
//
// Every change here except the load of a stored mask is one undo record of
// type 27 (a coalesced move: 28). Everything runs on the main thread except
// RenderSelectionOverlay, which may run in the redraw's band work items; those
// only read what the main thread does not change while a redraw runs.
#include <cstdint>

#include "app/canvas/canvas_selection.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CCanvas;
class CLayerBase;
class vCStream;

// Undo record types of the selection.
enum : int32_t {
  kUndoSelection = 27,
  kUndoSelectionMove = 28,
};

// Messages of the selection code.
enum : uint32_t {
  kMessageSelectionChanging = 0xFF0010B3,   // to the UI manager: the mask is about to change
  kMessageSelectionOutOfView = 0xFF0010D2,  // to the UI manager: nothing selected is in view
  kMessageCurrentTool = 0xFF00110C,         // to the backbone: the current tool, into a CToolBase*
  kMessageWholeCellMoves = 0xFF00114E,      // to the backbone: whether moves keep to whole cells
};

// The program-wide state of the selection display.
struct SelectionDisplayState {
  // Added to the outline while a move of the selection is dragged.
  Point panOffset;
  // Milliseconds since the animation started, divided by 16: the ants' phase.
  uint32_t phase = 0;
  uint32_t animationStart = 0;
  // The outline redraw's timing: how long the last pass took and when it
  // ended (its timer restarted), in milliseconds of the millisecond clock.
  uint32_t lastPassMs = 0;
  uint32_t outlineTimerStart = 0;
  // Set by a pass of the brush overlay, cleared by the ants.
  int32_t overlayDrawn = 0;
  // When the last move of the selection was made, for coalescing.
  uint32_t lastMoveTime = 0;
};
SelectionDisplayState& GetSelectionDisplayState();

// Every cell selected; the selection becomes active. 5 when the mask has no
// pixels. Missing canvas: 0.
ResultCode SelectAllMask(CCanvas* canvas);
// Every cell selected and the selection inactive; nothing (0) while no
// selection is active.
ResultCode ClearSelectionMask(CCanvas* canvas);
// Every masked amount m becomes 255 - m, active or not; the selection is
// active afterwards when any cell is selected at all.
ResultCode InvertSelectionMask(CCanvas* canvas);
// The layer's alpha becomes the selection: opaque cells selected, cells of
// missing tiles not selected.
ResultCode SelectLayerContents(CCanvas* canvas, CLayerBase* layer);
// An 8-bit picture of masked amounts from the stream, top-left aligned; the
// cells it does not cover are selected. No undo record.
ResultCode LoadSelectionMask(CCanvas* canvas, vCStream* stream);
// Moves the mask by (dx, dy) view pixels (the view's zoom and rotation turn
// it into cells); cells moved in from outside are not selected. coalesce
// joins the move with the last one into one undo record when that came within
// 3000 ms; refresh repaints the backdrop at once.
ResultCode PanSelectionMask(CCanvas* canvas, CSelectionBackdrop* backdrop, int32_t coalesce, int32_t refresh, float dx,
                            float dy);

// The outline bitmap from the mask through the view: 6 when the backdrop's
// bitmap is missing or does not fit the backdrop.
ResultCode RenderSelectionMaskToView(CCanvas* canvas, CSelectionBackdrop* backdrop);
ResultCode DrawSelectionOutline(CCanvas* canvas, CSelectionBackdrop* backdrop, int32_t throttle, int32_t refresh);
ResultCode RenderSelectionOverlay(const SelectionOverlayBand& band, CCanvas* canvas, CSelectionBackdrop* backdrop);

// Registers the operations above with the canvas and starts the ants' clock;
// the application calls it once when it starts.
void InstallSelectionOperations();
