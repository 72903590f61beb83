#pragma once
// What the selection tool asks of the subsystems above the tools: the cursor
// manager's point trail over the canvas view (the outline of a rectangle,
// polygon or freehand shape while it is drawn, and the rubber-band ellipse),
// the document's guide snapping, the script manager's selection events and
// the document's symmetry manager.
//
// The application registers one CSelectionServices when it starts. With none
// registered the tool runs as in a program without those objects: the trail
// keeps its points but draws nothing, nothing snaps, no event is written. A
// cursor manager that draws the trail keeps its points here too, calling the
// base's trail operations from its own.
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CCanvas;

class CSelectionServices {
 public:
  CSelectionServices() = default;
  CSelectionServices(const CSelectionServices&) = delete;
  CSelectionServices& operator=(const CSelectionServices&) = delete;

  // ---- the cursor manager's point trail, in view coordinates ----
  // Empties the trail and starts it with the point.
  virtual void BeginPointTrail(Vec2 point);
  // The rubber band: with fewer than 2 points the first is doubled; the last
  // point then moves to the given one.
  virtual void ExtendPointTrail(Vec2 point);
  // Appends a point; refresh repaints the view at once.
  virtual void AddTrailPoint(Vec2 point, int32_t refresh);
  // Replaces a point; an index outside the trail changes nothing.
  virtual void SetTrailPoint(int32_t index, Vec2 point);
  // Erases the drawn segments and empties the trail.
  virtual void DrawPointTrail(int32_t refresh);
  // The point at the index clamped into the trail; (0, 0) when it is empty.
  virtual Vec2 GetTrailPoint(int32_t index);
  virtual int32_t GetTrailPointCount();
  // The rubber-band ellipse inside the box of two corners.
  virtual void DrawTrailEllipse(Vec2 /*corner*/, Vec2 /*other*/) {}
  virtual void EraseTrailEllipse(Vec2 /*corner*/, Vec2 /*other*/) {}

  // ---- the document's snapping, in canvas coordinates ----
  // 1 when at least one of the document's three guide sets is enabled and
  // not empty.
  virtual int32_t HasEnabledGuides(CCanvas* /*canvas*/) { return 0; }
  // The point snapped to the nearest enabled grid, guide or perspective line.
  virtual void SnapPointToGuides(CCanvas* /*canvas*/, Vec2* /*point*/) {}
  // The smallest displacement that snaps the bounds or the centre of the
  // points; (0, 0) while no snapping is on.
  virtual Vec2 SnapPointSet(CCanvas* /*canvas*/, const Vec2* /*points*/, int32_t /*count*/) { return Vec2{}; }

  // ---- the script manager of the canvas's document, while it records ----
  virtual ResultCode WriteSelectionQuad(CCanvas* /*canvas*/, const Vec2* /*fourPoints*/, int32_t /*combine*/) {
    return kResultSuccess;
  }
  virtual ResultCode WriteSelectionEllipse(CCanvas* /*canvas*/, Vec2 /*centre*/, float /*rotation*/,
                                           float /*longRadius*/, float /*shortRadius*/, int32_t /*combine*/) {
    return kResultSuccess;
  }
  virtual ResultCode WriteSelectionPolygon(CCanvas* /*canvas*/, const Vec2* /*points*/, int32_t /*count*/,
                                           int32_t /*combine*/) {
    return kResultSuccess;
  }
  virtual ResultCode WriteSelectionMagicWand(CCanvas* /*canvas*/, Vec2 /*seed*/, int32_t /*combine*/) {
    return kResultSuccess;
  }
  virtual ResultCode WriteSelectionPan(CCanvas* /*canvas*/, Vec2 /*offset*/) { return kResultSuccess; }

  // ---- the document's symmetry manager ----
  virtual int32_t IsSymmetryActive(CCanvas* /*canvas*/) { return 0; }
  virtual void SetSymmetryActive(CCanvas* /*canvas*/, int32_t /*active*/, int32_t /*flag*/) {}

 protected:
  ~CSelectionServices();

 private:
  vCArray<Vec2> trail_;
};

// Never null: the answers of a program without those objects until the
// application registers its own (and after it unregisters with null).
CSelectionServices* GetSelectionServices();
void SetSelectionServices(CSelectionServices* services);
