#pragma once
// What the view gestures (right-button drag, middle button, wheel, touch)
// and the move, rotate and zoom tools' presses ask of the objects around the
// canvas: the pointer and the keys, one step of the message pump, the root
// backdrop's modal stack and cursors, the script manager, the document's
// symmetry and overlays, the transform overlay's hover and the canvas's
// context menu. Those live in libraries above this one and answer here; each
// body is what the program does without the object it stands for.
//
// Main thread only.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CCanvas;
class CCanvasViewWidget;
class CDocument;

// What the transform tools act on, besides a layer index.
inline constexpr int32_t kTransformTargetView = -2;
inline constexpr int32_t kTransformTargetAllLayers = -1;

class CCanvasGestureHost {
 public:
  // ---- the pointer and the keys, as the gesture loops poll them ----
  // The cursor in root-widget coordinates; 0 when there is no pointer.
  virtual int32_t GetCursorPosition(Point* /*rootPoint*/) { return 0; }
  virtual int32_t IsPrimaryButtonDown() { return 0; }
  virtual int32_t IsSecondaryButtonDown() { return 0; }
  virtual int32_t IsSpaceDown() { return 0; }
  virtual int32_t IsAltDown() { return 0; }
  virtual int32_t IsControlDown() { return 0; }
  virtual int32_t IsShiftDown() { return 0; }
  // Any button of the pen (or the mouse) is held.
  virtual int32_t IsPenButtonDown() { return 0; }
  // One step of the message pump; a failure ends the gesture's loop.
  virtual ResultCode PumpStep() { return kResultSuccess; }
  // The tablet manager's stroke words are set for a press; 0 without a
  // tablet manager.
  virtual int32_t BeginPenPress() { return 0; }

  // ---- the root backdrop ----
  virtual void PushModal(CCanvasViewWidget* /*widget*/) {}
  virtual void PopModal(CCanvasViewWidget* /*widget*/) {}
  virtual void HideCursors() {}
  virtual void ShowCursors() {}
  // The cursor manager's cursor for the canvas (flag 1: at once).
  virtual void UpdateCursor(int32_t /*flag*/) {}
  // The canvas's context menu, with the UI manager as its target.
  virtual void ShowCanvasContextMenu() {}

  // ---- the script manager ----
  // 1 while a script plays: the view then follows the script only.
  virtual int32_t IsScriptPlaying() { return 0; }
  // While a script is recorded: one event with the canvas's view.
  virtual void WriteCanvasXForm(CCanvas* /*canvas*/) {}

  // ---- the document's aids and the backbone's overlays ----
  // A click the guide manager takes while it places a guide: 1.
  virtual int32_t HandleGuidePlacement(CDocument* /*document*/, Point /*viewPoint*/) { return 0; }
  // 1 when the document shows guides, the grid or perspective over the view.
  virtual int32_t ShowsViewOverlays(CDocument* /*document*/) { return 0; }
  // The symmetry control hides while the view moves (0) and comes back (1).
  virtual void SetSymmetryControlShown(int32_t /*shown*/) {}
  // The transform overlay's hover highlighting stops (0) and resumes (1).
  virtual void SetOverlayHover(int32_t /*on*/) {}
  // The backbone's switches that let touch zoom, rotate and pan.
  virtual void GetTouchSwitches(int32_t* zoom, int32_t* rotate, int32_t* pan) {
    *zoom = 1;
    *rotate = 1;
    *pan = 1;
  }
  // The transform tools' target: -2 the view, -1 every layer, n layer n.
  virtual int32_t GetTransformTarget(int32_t /*toolId*/) { return kTransformTargetView; }
  // A replayed view change hides an active transform overlay session and
  // shows it again afterwards, its client told each time.
  virtual void SuspendTransformOverlaySession() {}
  virtual void RestoreTransformOverlaySession() {}
  // The cursor manager's trail of points of the selection tool's polygon modes.
  virtual int32_t HasPointTrail() { return 0; }

  // ---- the heartbeat ----
  // The current layer's text widget, when it is a text layer, blinks its caret.
  virtual ResultCode PassHeartbeatToTextLayer(CCanvas* /*canvas*/) { return kResultSuccess; }

 protected:
  ~CCanvasGestureHost() = default;
};

// The host the application registered, or one that answers as a program
// without application objects.
CCanvasGestureHost* GetCanvasGestureHost();
void SetCanvasGestureHost(CCanvasGestureHost* host);

// An updater that keeps rectangles of its own in view coordinates (the
// canvas's shadow and cover) moves them with a scroll.
class CCanvasScrolledRects {
 public:
  virtual void ShiftViewRects(int32_t dx, int32_t dy) = 0;

 protected:
  ~CCanvasScrolledRects() = default;
};

// The touch manipulation as the widget reports it: scale, rotation in turns
// and translation, each from the gesture's start.
struct TouchGestureRecord {
  float scale = 1.0f;
  float rotation = 0.0f;
  float translationX = 0.0f;
  float translationY = 0.0f;
};

// The ladder the zoom steps climb.
inline constexpr float kZoomLadder[] = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.1f, 0.25f, 0.5f, 0.75f,
                                        1.0f,  2.0f,  3.0f,  4.0f,  5.0f,  6.0f, 7.0f, 8.0f};
