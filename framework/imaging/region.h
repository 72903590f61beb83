#pragma once
// CRegion: an area as a list of integer rectangles with a bounding box. Dirty
// areas of widgets and the canvas, and the touched parts of a painting, are
// kept in regions.
//
// Rectangles without area are never stored. AddRect keeps the rectangles from
// overlapping by storing only the part of a new rectangle that is not covered
// yet (stored rectangles are never cut when adding); AppendRect stores as
// given, for callers whose rectangles are already disjoint. The bounding box
// always contains every stored rectangle; after exclusion or clipping it is
// exactly their box.
//
// The only failure is want of memory (5). The region then keeps what was
// stored before the failing step, and the bounding box may already include the
// new rectangle.
//
// Not locked: one thread at a time per region.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CRegion : public vCBaseObject {
 public:
  CRegion() = default;
  // The same bounding box and a copy of the list; when the copy cannot be
  // made the region starts empty.
  CRegion(const CRegion& other);
  CRegion& operator=(const CRegion&) = delete;
  virtual ~CRegion();

  // Adds the part of the rectangle not covered yet.
  ResultCode AddRect(const Rect& rect);
  // Appends the rectangle as it is and grows the bounding box.
  ResultCode AppendRect(const Rect& rect);
  // AddRect for each of the other's rectangles in order, up to the first failure.
  ResultCode AddRegion(const CRegion& other);
  // Removes the rectangle's area.
  ResultCode ExcludeRect(const Rect& rect);
  // Removes the area of each of the other's rectangles.
  ResultCode SubtractRegion(const CRegion& other);
  // Clips the region to the rectangle; 1 when something is left inside, else 0.
  int32_t IntersectRect(const Rect& rect);
  // Moves everything by the point; nothing for a region without rectangles.
  void Offset(Point by);
  // The bounding box made the box of the rectangles; all 0 when there are none.
  void UpdateBounds();
  // Makes the array an exact copy of the list.
  ResultCode CopyRectsTo(vCArray<Rect>& target) const;
  // Empty: zero bounding box, the list's storage freed.
  void Clear();

  // Empty when the bounding box has no area or there are no rectangles.
  bool IsEmpty() const { return bounds_.IsEmpty() || rects_.count == 0; }
  const Rect& GetBounds() const { return bounds_; }
  int32_t GetCount() const { return rects_.count; }
  const Rect& GetRect(int32_t index) const { return rects_.ElementAt(index); }
  const vCArray<Rect>& GetRects() const { return rects_; }

 private:
  void GrowBounds(const Rect& rect);
  // Removes the rectangles inside the one given and cuts the others around
  // it, without touching the bounding box; records whether any was removed.
  ResultCode CutAway(const Rect& rect, bool* removed);

  Rect bounds_;
  vCArray<Rect> rects_;
};
