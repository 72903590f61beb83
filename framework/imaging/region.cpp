/*
 * Keeps an area as a list of rectangles and edits it by cutting rectangles into pieces. AddRect
 * cuts the incoming rectangle against the stored ones in a per-thread scratch list, while CutAway
 * cuts the stored ones in place; both get their pieces from SubtractRect and put them back through
 * ReplaceByPieces. Growing operations widen the bounding box as they go, whereas removing ones
 * shrink the list first and then rebuild the box with UpdateBounds. An empty box marks a region
 * whose next rectangle sets the box instead of widening it.
 */
#include "framework/imaging/region.h"

#include <cstring>

#include "framework/imaging/raster.h"

namespace {

// Inner lies inside outer (edges may coincide).
inline bool Contains(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && outer.right >= inner.right && inner.top >= outer.top &&
         outer.bottom >= inner.bottom;
}

// The two share some area, not just an edge.
inline bool Overlaps(const Rect& a, const Rect& b) {
  const int32_t left = a.left > b.left ? a.left : b.left;
  const int32_t right = a.right < b.right ? a.right : b.right;
  const int32_t top = a.top > b.top ? a.top : b.top;
  const int32_t bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  // Strict comparisons leave out shared edges: {0,0,10,10} and {10,0,20,10} give left = right =
  // 10, so no overlap.
  return left < right && top < bottom;
}

// Working storage of AddRect, one per thread so that regions on different
// threads never share it; it keeps its storage between calls.
vCArray<Rect>& ScratchList() {
  // The list still holds the previous call's rectangles, so a user must set its count and contents
  // before reading it.
  thread_local vCArray<Rect> scratch;
  return scratch;
}

// Replaces element index by pieces[0] and appends the other pieces; the array
// is untouched when it cannot grow.
ResultCode ReplaceByPieces(vCArray<Rect>& list, int32_t index, const Rect* pieces, int32_t n) {
  // Needs n of at least 1, since pieces[0] is always read. With 3 elements and n = 4 the list
  // grows to 6: piece 0 takes the slot at index, pieces 1 to 3 go to slots 3 to 5.
  const int32_t old_count = list.count;
  if (n > 1) {
    const ResultCode grown = list.SetCount(old_count + n - 1);
    if (grown != kResultSuccess) return grown;
  }
  list.data[index] = pieces[0];
  for (int32_t k = 1; k < n; ++k) list.data[old_count + k - 1] = pieces[k];
  return kResultSuccess;
}

}  // namespace

CRegion::CRegion(const CRegion& other) : vCBaseObject() {
  if (other.rects_.count == 0) {
    bounds_ = other.bounds_;
    return;
  }
  // The box is copied only after the list has its storage, so a failed copy leaves box and list
  // both empty.
  if (rects_.SetCount(other.rects_.count) != kResultSuccess) return;
  std::memcpy(static_cast<void*>(rects_.data), static_cast<const void*>(other.rects_.data),
              static_cast<size_t>(other.rects_.count) * sizeof(Rect));
  bounds_ = other.bounds_;
}

CRegion::~CRegion() { rects_.Free(); }

void CRegion::GrowBounds(const Rect& rect) {
  if (rect.left < bounds_.left) bounds_.left = rect.left;
  if (rect.top < bounds_.top) bounds_.top = rect.top;
  if (rect.right > bounds_.right) bounds_.right = rect.right;
  if (rect.bottom > bounds_.bottom) bounds_.bottom = rect.bottom;
}

ResultCode CRegion::AddRect(const Rect& given) {
  const Rect rect = given;  // the caller's rectangle may live in this list
  if (rect.IsEmpty()) return kResultSuccess;
  // Widening an empty box would pull in the origin: {20,20,30,30} would give {0,0,30,30}. The
  // first rectangle therefore becomes the box.
  if (bounds_.IsEmpty()) {
    bounds_ = rect;
    return rects_.Add(rect);
  }
  GrowBounds(rect);

  bool overlapped = false;
  for (int32_t i = 0; i < rects_.count;) {
    const Rect& stored = rects_.data[i];
    // Tested before the reverse case, so an exact duplicate ends here and the stored one stays.
    if (Contains(stored, rect)) return kResultSuccess;
    if (Contains(rect, stored)) {
      // The index stays put because another element now occupies this slot.
      rects_.RemoveAt(i);
      continue;
    }
    if (Overlaps(stored, rect)) overlapped = true;
    ++i;
  }
  if (!overlapped) return rects_.Add(rect);

  // Only the new area is split: cut the new rectangle against every stored
  // one, the pieces made for one stored rectangle being cut by the next.
  vCArray<Rect>& scratch = ScratchList();
  ResultCode result = scratch.SetCount(1);
  if (result != kResultSuccess) return result;
  scratch.data[0] = rect;
  for (int32_t i = 0; i < rects_.count && scratch.count > 0; ++i) {
    const Rect stored = rects_.data[i];
    int32_t j = 0;
    // The count is taken before the pass, so pieces appended during it, which already lie outside
    // stored, add no further rounds.
    for (int32_t pending = scratch.count; pending > 0; --pending) {
      const Rect piece = scratch.data[j];
      if (Contains(stored, piece)) {
        scratch.RemoveAt(j);
        continue;
      }
      Rect pieces[4];
      // Stored {0,0,10,10} against piece {5,5,15,15} leaves {5,10,15,15} and {10,5,15,10}. A piece
      // that misses stored comes back whole as the single piece.
      const int32_t n = SubtractRect(piece, stored, pieces);
      result = ReplaceByPieces(scratch, j, pieces, n);
      if (result != kResultSuccess) return result;
      ++j;
    }
  }

  const int32_t old_count = rects_.count;
  const int32_t added = scratch.count;
  // Several stored rectangles can cover the new one together though none contains it alone;
  // nothing is left to store then.
  if (added == 0) return kResultSuccess;
  result = rects_.SetCount(old_count + added);
  if (result != kResultSuccess) return result;
  std::memcpy(static_cast<void*>(rects_.data + old_count), static_cast<const void*>(scratch.data),
              static_cast<size_t>(added) * sizeof(Rect));
  return kResultSuccess;
}

ResultCode CRegion::AppendRect(const Rect& given) {
  const Rect rect = given;
  if (rect.IsEmpty()) return kResultSuccess;
  if (bounds_.IsEmpty()) {
    bounds_ = rect;
  } else {
    GrowBounds(rect);
  }
  return rects_.Add(rect);
}

ResultCode CRegion::AddRegion(const CRegion& other) {
  // Read by index and by value: adding a region to itself changes the list
  // being read.
  for (int32_t i = 0; i < other.rects_.count; ++i) {
    const Rect rect = other.rects_.data[i];
    const ResultCode result = AddRect(rect);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

ResultCode CRegion::CutAway(const Rect& rect, bool* changed) {
  bool removed = false;
  bool overlapped = false;
  for (int32_t i = 0; i < rects_.count;) {
    const Rect& stored = rects_.data[i];
    if (Contains(rect, stored)) {
      rects_.RemoveAt(i);
      removed = true;
      continue;
    }
    if (Overlaps(stored, rect)) overlapped = true;
    ++i;
  }
  *changed = removed || overlapped;
  if (!overlapped) return kResultSuccess;
  // Pieces appended at the end are outside the rectangle and not revisited.
  const int32_t present = rects_.count;
  for (int32_t i = 0; i < present; ++i) {
    Rect pieces[4];
    // Cutting {3,4,6,7} out of {0,0,10,10} gives four pieces: the top strip {0,0,10,4} takes slot
    // i and the other three are appended.
    const int32_t n = SubtractRect(rects_.data[i], rect, pieces);
    if (n == 0) continue;  // cannot happen: rectangles inside were removed above
    const ResultCode result = ReplaceByPieces(rects_, i, pieces, n);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

ResultCode CRegion::ExcludeRect(const Rect& given) {
  const Rect rect = given;
  if (rect.IsEmpty() || bounds_.IsEmpty() || rects_.count == 0) return kResultSuccess;
  bool changed = false;
  const ResultCode result = CutAway(rect, &changed);
  // Also runs after a failure, because rectangles may already have been removed or cut by then.
  if (changed) UpdateBounds();
  return result;
}

ResultCode CRegion::SubtractRegion(const CRegion& other) {
  // Cutting would otherwise change the very list the loop reads from.
  if (&other == this) {
    Clear();
    return kResultSuccess;
  }
  ResultCode result = kResultSuccess;
  for (int32_t i = 0; i < other.rects_.count && result == kResultSuccess; ++i) {
    // Not read here: the box is rebuilt once after the loop instead of after each cut.
    bool changed = false;
    result = CutAway(other.rects_.data[i], &changed);
  }
  UpdateBounds();
  return result;
}

int32_t CRegion::IntersectRect(const Rect& given) {
  const Rect clip = given;
  if (clip.IsEmpty() || bounds_.IsEmpty()) return 0;
  for (int32_t i = 0; i < rects_.count;) {
    const Rect& stored = rects_.data[i];
    if (Contains(clip, stored)) {
      ++i;
      continue;
    }
    // Clipping only shrinks a rectangle, so it fits its old slot: no memory is needed and disjoint
    // rectangles stay disjoint.
    const Rect part = ClipRectToRect(stored, clip);
    if (part.IsEmpty()) {
      rects_.RemoveAt(i);
      continue;
    }
    rects_.data[i] = part;
    ++i;
  }
  UpdateBounds();
  return rects_.count > 0 ? 1 : 0;
}

void CRegion::Offset(Point by) {
  if (rects_.count == 0) return;
  // Box and rectangles shift by the same amount, so the box needs no rebuilding.
  bounds_ = {bounds_.left + by.x, bounds_.top + by.y, bounds_.right + by.x, bounds_.bottom + by.y};
  for (int32_t i = 0; i < rects_.count; ++i) {
    Rect& r = rects_.data[i];
    r = {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
  }
}

void CRegion::UpdateBounds() {
  if (rects_.count == 0) {
    bounds_ = {};
    return;
  }
  // Starts from a real rectangle, since growing from a zero box would always include the origin.
  bounds_ = rects_.data[0];
  for (int32_t i = 1; i < rects_.count; ++i) GrowBounds(rects_.data[i]);
}

ResultCode CRegion::CopyRectsTo(vCArray<Rect>& target) const {
  if (&target == &rects_) return kResultSuccess;
  const ResultCode result = target.SetCount(rects_.count);
  if (result != kResultSuccess) return result;
  // An empty list may have no storage, and memcpy must not be given null pointers even for zero
  // bytes.
  if (rects_.count > 0) {
    std::memcpy(static_cast<void*>(target.data), static_cast<const void*>(rects_.data),
                static_cast<size_t>(rects_.count) * sizeof(Rect));
  }
  return kResultSuccess;
}

void CRegion::Clear() {
  // With the box zeroed, the next AddRect or AppendRect starts a new box rather than widening the
  // old one.
  bounds_ = {};
  rects_.Free();
}
