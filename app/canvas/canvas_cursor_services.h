#pragma once
// What the canvas's view, its pen loops and the selection tool ask of the
// cursor manager, which lives in a library above this one: the cursor for
// the widget under the pointer, the brush outline and the selection outlines
// drawn into the view image after the painting, and the point trail of the
// lasso, the polygon and the rubber band. View points are in the view's
// coordinates (CCanvas::CanvasToView).
//
// The cursor manager registers itself while it lives; without it the cursor
// stays as it is and nothing is drawn over the painting.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/canvas_stroke_services.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CImage;
class CWidget;

class CCanvasCursorServices {
 public:
  // The cursor for the widget under the pointer (null: none), from the pen
  // sample (null: the current tool's last); refresh repaints the view at once.
  virtual void UpdateCursor(CWidget* /*widget*/, const StrokeSample* /*sample*/, int32_t /*refresh*/) {}
  // The same for the canvas view itself, as its pen loops and hover ask.
  virtual void UpdateCanvasCursor(const StrokeSample* /*sample*/, int32_t /*refresh*/) {}
  // Over the rectangle of the view image just rendered.
  virtual void DrawOutline(const Rect& /*clip*/, CImage* /*image*/) {}
  virtual void DrawPointTrail(const Rect& /*clip*/, CImage* /*image*/) {}

  // ---- the point trail ----
  virtual ResultCode BeginPointTrail(Vec2 /*point*/) { return kResultSuccess; }
  virtual ResultCode AppendTrailPoint(Vec2 /*point*/, int32_t /*refresh*/) { return kResultSuccess; }
  virtual void ExtendPointTrail(Vec2 /*point*/) {}
  virtual void MoveTrailPoint(int32_t /*index*/, Vec2 /*point*/) {}
  virtual void EndPointTrail(int32_t /*refresh*/) {}
  virtual int32_t GetTrailPointCount() { return 0; }
  // ---- the ellipse marquee between two corners ----
  virtual void UpdateEllipseSelection(Vec2 /*c1*/, Vec2 /*c2*/) {}
  virtual void EndEllipseSelection(Vec2 /*c1*/, Vec2 /*c2*/) {}

 protected:
  ~CCanvasCursorServices() = default;
};

// Never null: the registered cursor manager, else one that does nothing.
CCanvasCursorServices* GetCanvasCursorServices();
// Null unregisters.
void SetCanvasCursorServices(CCanvasCursorServices* services);
