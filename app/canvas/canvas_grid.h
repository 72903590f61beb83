#pragma once
// The grid of one document: lines drawn over the canvas view at a fixed
// spacing (or a fixed number of cells across the canvas), optionally used to
// snap points, with its settings stored in the painting.
//
// The document owns the grid, attaches it to its canvas, forwards the grid's
// messages and writes and reads its record. The view's updater draws it after
// the canvas content; a thumbnail draws it without a canvas through
// DrawGridTransformed.
//
// The settings record is a framed chunk list (tag 0xFF004680) of one chunk per
// setting; see Write for the order. Values read from a file are clamped into
// their ranges, and unknown chunks are skipped.
//
// Main thread only; the drawings run inside the updater's bands and only
// write the pixels of the navigator or rectangle they are given.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

class CCanvas;
class CCanvasViewWidget;
class vCStream;

// Chunk tags of the grid settings record.
enum : uint32_t {
  kTagGridRecord = 0xFF004680,
  kTagGridVisible = 0xFF004681,
  kTagGridSpacing = 0xFF004682,
  kTagGridOpacity = 0xFF004683,
  kTagGridColour = 0xFF004684,
  kTagGridSnap = 0xFF004685,
  kTagGridCentred = 0xFF004686,
  kTagGridType = 0xFF004687,
  kTagGridDivisions = 0xFF004688,
  kTagGridFloats = 0xFF004689,
  kTagGridId = 0xFF00468B,
  kTagGridName = 0xFF00468C,
};

// The grid's messages, forwarded by the document.
enum : uint32_t {
  kMessageGridVisible = 0xFF0011C3,    // int32
  kMessageGridSpacing = 0xFF0011C4,    // int32, set clamped to 4..200
  kMessageGridOpacity = 0xFF0011C5,    // float
  kMessageGridColour = 0xFF0011C6,     // int32 ARGB
  kMessageGridSnap = 0xFF0011C7,       // int32
  kMessageGridCentred = 0xFF0011C8,    // int32
  kMessageGridType = 0xFF0011C9,       // int32, set clamped to 0..2
  kMessageGridDivisions = 0xFF0011CA,  // two int32, each set clamped to 4..200
  kMessageGridSnapOff = 0xFF000002,    // no value: snapping is switched off
};

// The program-wide snap distance in view pixels (6 at start); the preferences
// keep it within 1..100.
extern int32_t SnapDistance;

// What the grid asks of the application's reference panes. With nothing
// registered, no pane is told.
class CCanvasGridServices {
 public:
  // The reference panes that show the canvas redraw a canvas rectangle.
  virtual void UpdateReferences(CCanvas* /*canvas*/, const Rect& /*canvasRect*/) {}

 protected:
  ~CCanvasGridServices() = default;
};
CCanvasGridServices* GetCanvasGridServices();
void SetCanvasGridServices(CCanvasGridServices* services);

class CCanvasGridManager : public vCBaseObject, public vCPersistencyUtils {
 public:
  // The id is taken from the program-wide grid counter, which then increases.
  CCanvasGridManager();
  virtual ~CCanvasGridManager() = default;
  CCanvasGridManager(const CCanvasGridManager&) = delete;
  CCanvasGridManager& operator=(const CCanvasGridManager&) = delete;

  // Divisions never set (both still 1) are derived from the canvas: a cell
  // of about 20 pixels, 4..200 across; 16 x 16 without a canvas.
  void SetCanvas(CCanvas* canvas);
  // The name and every setting; not the id, the canvas or the other view.
  ResultCode CopyFrom(const CCanvasGridManager& other);

  // With set non-zero stores the value behind the pointer, otherwise writes
  // the current value through it. Always 0; other messages are ignored.
  ResultCode HandleMessage(uint32_t message, void* value, int32_t unused, int32_t set);

  // Tells the reference panes and redraws the view (the other view without
  // a canvas).
  void UpdateViews();

  // The point snapped to the nearest grid line per axis within the snap
  // distance; each flag tells whether its axis moved. Only while the grid is
  // visible with snapping on, and attached to a canvas.
  Vec2 SnapPoint(Vec2* out, Vec2 point, int32_t* snappedX, int32_t* snappedY) const;

  // Draws into the view image over the navigator's area. For an unrotated
  // view, rect is the area relative to the canvas's view rectangle's top-left
  // and the navigator covers exactly those view-image pixels; a rotated view
  // is drawn by DrawGridTransformed over the navigator's rectangle of its
  // image (view coordinates). 8 for a degenerate cell size.
  ResultCode DrawGrid(const Rect& rect, CImNav* nav) const;
  // Lines from canvas edge to canvas edge, mapped into the image's rectangle:
  // through the canvas's view mapping, or without a canvas by
  // (point - viewOrigin) x scale, the scale being image size / canvas size x
  // scaleValue. 6 for a canvas size below 1, 8 for a degenerate cell size or
  // scale, 5 when the image cannot be navigated.
  ResultCode DrawGridTransformed(CImageBase* image, Point canvasSize, const Rect& rect, float scaleValue,
                                 Vec2 viewOrigin, CCanvas* canvas) const;

  ResultCode Write(vCStream* stream) const;
  // One chunk of the record.
  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payload_size) override;

  // ---- fields ----
  uint32_t id = 0;
  vCString name;
  CCanvas* canvas = nullptr;
  CCanvasViewWidget* otherView = nullptr;
  int32_t visible = 0;
  float opacity = 0.75f;
  uint32_t colour = 0xFF8080FFu;
  int32_t spacing = 10;
  int32_t divisionsX = 1;
  int32_t divisionsY = 1;
  float floatA = 10.0f;
  float floatB = 10.0f;
  int32_t snap = 0;
  int32_t centred = 0;
  int32_t type = 0;

 private:
  // Cell size and origin in canvas pixels for a canvas of the size.
  Vec2 CellSize(Point size) const;
  Point Origin(Point size) const;
  // The line colour for a line at distance d from the origin along an axis
  // of base step s.
  CPixel LineColour(double d, double s) const;
  // Opacity as the drawings use it.
  float DrawOpacity() const;
};
