#pragma once
// What the whole-canvas operations (resize, quarter turn, mirror) ask of the
// objects of later subsystems: the front document's undo manager for the
// resize record, the document's symmetry, guides and perspective and the
// reference images that show the canvas. Each operation's body here is what
// the program does without the object it stands for, so a canvas without an
// application still resizes.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/canvas_view_services.h"
#include "app/cells/paint_cell_nav.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CCanvas;
class CDocument;
class CLayerBase;
class vCProgress;

class CCanvasOperationHost {
 public:
  // The front document's undo record of a resize (type 12): the request and
  // the old content of every layer. Without a document nothing is recorded.
  virtual ResultCode RecordResize(const vCArray<CLayerBase*>& /*layers*/, const CanvasResizeRecord& /*request*/,
                                  vCProgress* /*progress*/) {
    return kResultSuccess;
  }
  // The symmetry centre as fractions of the canvas width and height; 0
  // without a symmetry manager.
  virtual int32_t GetSymmetryCentre(Vec2* /*fractions*/) { return 0; }
  virtual void SetSymmetryCentre(Vec2 /*fractions*/) {}
  // Shows (1) or hides (0) the symmetry manager's control on the view.
  virtual void ShowSymmetryControl(int32_t /*show*/) {}
  // The document's guides and stored guide sets follow a resize.
  virtual void AdaptGuidesToResize(CDocument* /*document*/, const CanvasResizeRecord& /*request*/,
                                   Point /*oldSize*/) {}
  // The document's perspective and stored perspective sets follow a resize.
  virtual void AdaptPerspectiveToResize(CDocument* /*document*/, const CanvasResizeRecord& /*request*/,
                                        Point /*oldSize*/) {}
  // The reference images that show this canvas draw it again.
  virtual void UpdateReferencesForCanvas(CCanvas* /*canvas*/) {}

 protected:
  ~CCanvasOperationHost() = default;
};

// The host the application registered, or one that answers as a program
// without application objects.
CCanvasOperationHost* GetCanvasOperationHost();
void SetCanvasOperationHost(CCanvasOperationHost* host);

// Keeps the root backdrop from repainting half-changed content while it lives.
class CanvasBackdropHold {
 public:
  CanvasBackdropHold() { GetCanvasViewHost()->HoldBackdrop(1); }
  ~CanvasBackdropHold() { GetCanvasViewHost()->HoldBackdrop(0); }
  CanvasBackdropHold(const CanvasBackdropHold&) = delete;
  CanvasBackdropHold& operator=(const CanvasBackdropHold&) = delete;
};
