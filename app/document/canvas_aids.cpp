/*
 * Keeps the straight guides and the perspective settings that belong to a painting, and stores
 * them as tagged chunks. Straight guides live in two ascending lists of whole positions;
 * insertion, snapping, shifting and scaling all work on that order, and the snap search depends on
 * it. Write nests the fields inside one set chunk, while Read goes through the chunk reader, with
 * ReadChunk taking one field by its tag and bringing stored values into range. New sets draw their
 * ids from two file-level counters, one for each kind of set.
 */
#include "app/document/canvas_aids.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/cells/paint_cell_nav.h"
#include "framework/core/stream.h"

// Shared by all guide sets: the constructor takes the present value and moves it on, and a stored
// id read from a painting can push it further.
int32_t GuideSetIdCounter = 0;
int32_t PerspectiveSetIdCounter = 0;

namespace {

// The counter's id, the counter moved on. A painting may store a set id as
// large as an id goes, which the counter then follows: past the largest it
// wraps round to the smallest rather than overflowing.
int32_t TakeSetId(int32_t& counter) {
  const int32_t id = counter;
  counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
  return id;
}

// Where a new guide goes: after every guide at or below its position.
int32_t InsertionIndex(const vCArray<int32_t>& list, int32_t position) {
  // The list must be ascending for this binary search. With 10, 20, 20, 30 and position 20 the
  // result is 3, so equal guides are kept side by side; an empty list gives 0.
  const int32_t* first = list.data;
  const int32_t* end = first + list.count;
  return static_cast<int32_t>(std::upper_bound(first, end, position) - first);
}

// The nearest guide of a list within the tolerance of a coordinate (strictly
// closer; between two the upper one on a tie), or the coordinate itself.
float SnapCoordinate(const vCArray<int32_t>& list, float value, float tolerance, int32_t* snapped) {
  *snapped = 0;
  if (list.count == 0) return value;
  // Guides sit on whole positions, so distances are measured from the rounded coordinate. When
  // nothing is near enough, the caller still gets its unrounded value back.
  const double key = std::nearbyint(static_cast<double>(value));
  // The last guide not above the key, -1 when every one is.
  const int32_t below = InsertionIndex(list, static_cast<int32_t>(std::clamp(key, -2.0e9, 2.0e9))) - 1;
  const double t = tolerance;
  // Every guide lies above the key, so the first one is the only candidate.
  if (below < 0) {
    if (list.data[0] - key < t) {
      *snapped = 1;
      return static_cast<float>(list.data[0]);
    }
    return value;
  }
  // No guide lies above the key, so there is no upper neighbour to read at below + 1.
  if (below == list.count - 1) {
    if (key - list.data[below] < t) {
      *snapped = 1;
      return static_cast<float>(list.data[below]);
    }
    return value;
  }
  // Between two guides: with 100 and 110, tolerance 8 and a value of 104.4, the key is 104, dl is
  // 4 and du is 6, so the result is 100. At 105 both distances are 5 and 110 wins.
  const double dl = key - list.data[below];
  const double du = list.data[below + 1] - key;
  if (dl < t) {
    *snapped = 1;
    return static_cast<float>(dl < du ? list.data[below] : list.data[below + 1]);
  }
  // Reached only when the lower guide is out of tolerance, so the upper one needs no comparison
  // with it.
  if (du < t) {
    *snapped = 1;
    return static_cast<float>(list.data[below + 1]);
  }
  return value;
}

// Replaces the content of the target. When an Add fails, the target keeps the entries copied so
// far and the caller gets the code.
ResultCode CopyList(vCArray<int32_t>& to, const vCArray<int32_t>& from) {
  to.SetCount(0);
  for (int32_t i = 0; i < from.count; ++i) {
    const ResultCode code = to.Add(from.data[i]);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// Positions moved by the offset; those that leave 0..limit - 1 go.
void ShiftList(vCArray<int32_t>& list, int32_t offset, int32_t limit) {
  // Walks backwards because RemoveAt moves the later entries down; going forwards would skip the
  // one after each removal. With offset -50 and limit 200, a guide at 30 goes and one at 120
  // becomes 70. A common offset keeps the list ascending.
  for (int32_t i = list.count - 1; i >= 0; --i) {
    // The sum is made in 64 bits so that an extreme stored position cannot overflow before the
    // range test.
    const int64_t moved = static_cast<int64_t>(list.data[i]) + offset;
    if (moved < 0 || moved >= limit) {
      list.RemoveAt(i);
    } else {
      list.data[i] = static_cast<int32_t>(moved);
    }
  }
}

void ScaleList(vCArray<int32_t>& list, float factor) {
  for (int32_t i = 0; i < list.count; ++i) {
    const double scaled = std::nearbyint(static_cast<double>(list.data[i]) * factor);
    // Clamped before the cast, since converting a double outside the int32_t range is undefined.
    // Guides that round to the same position both stay.
    list.data[i] = static_cast<int32_t>(std::clamp(scaled, -2.0e9, 2.0e9));
  }
}

// A text chunk: the line up to its NUL, never longer than the payload, its
// line end and blanks dropped.
ResultCode ReadNameChunk(vCStream* stream, int64_t payloadSize, vCString* name) {
  vCString text;
  const ResultCode code = stream->ReadString(text);
  if (code != kResultSuccess) return code;
  // Characters take two bytes, so a payload of 10 bytes keeps at most 5 of them.
  if (text.GetLength() > payloadSize / 2) text = text.Left(static_cast<int32_t>(payloadSize / 2));
  text.TrimSet(vCString(u"\t \n\r"));
  *name = text;
  return kResultSuccess;
}

}  // namespace

// ---- guides ----

CGuideManager::CGuideManager() : id(TakeSetId(GuideSetIdCounter)) {}

// The id is not copied, so the copy remains a set of its own. If copying a list fails, the
// settings and part of the guides have already been replaced.
ResultCode CGuideManager::CopyFrom(const CGuideManager& other) {
  // Without this test, copying a set onto itself would empty the very lists it is about to read.
  if (&other == this) return kResultSuccess;
  name = other.name;
  visible = other.visible;
  opacity = other.opacity;
  colour = other.colour;
  snap = other.snap;
  // Zero matters here: a full reset would undo the name, visibility and snap setting just copied.
  Clear(0);
  const ResultCode code = CopyList(vertical, other.vertical);
  if (code != kResultSuccess) return code;
  return CopyList(horizontal, other.horizontal);
}

// The guides always go; a non-zero reset also restores visibility, snapping and the name. Opacity,
// colour and id stay in both cases.
void CGuideManager::Clear(int32_t reset) {
  vertical.Free();
  horizontal.Free();
  if (reset != 0) {
    visible = 1;
    snap = 0;
    name = vCString();
  }
}

// Returns the index the guide landed on, or -1 when it could not be inserted. Any orientation
// other than kGuideHorizontal goes to the vertical list. Loading passes refresh as 0 to avoid
// redrawing for every guide.
int32_t CGuideManager::AddGuide(int32_t orientation, int32_t position, int32_t refresh) {
  vCArray<int32_t>& list = orientation == kGuideHorizontal ? horizontal : vertical;
  const int32_t index = InsertionIndex(list, position);
  if (list.InsertAt(index, position) != kResultSuccess) return -1;
  if (refresh != 0 && canvas != nullptr) canvas->RefreshView();
  return index;
}

Vec2 CGuideManager::SnapPoint(Vec2 point, int32_t* snappedX, int32_t* snappedY) const {
  *snappedX = 0;
  *snappedY = 0;
  // The negated comparison also turns away a NaN zoom, and it keeps the division below from
  // dividing by zero.
  if (snap == 0 || visible == 0 || HasGuides() == 0 || canvas == nullptr || !(canvas->zoom > 0.0f)) return point;
  // Dividing by the zoom keeps the reach constant on screen: at zoom 2 it covers half as many
  // canvas units as at zoom 1. Vertical guides hold x positions and horizontal ones y positions.
  const float tolerance = static_cast<float>(SnapDistance) / canvas->zoom;
  return Vec2{SnapCoordinate(vertical, point.x, tolerance, snappedX),
              SnapCoordinate(horizontal, point.y, tolerance, snappedY)};
}

// A stretch scales the guides with the picture: from width 800 to 400 a guide at 300 moves to 150.
// Otherwise they shift with the content, and those outside the new size are dropped. An old
// dimension of zero gives no ratio, so that list is left alone.
ResultCode CGuideManager::OnCanvasResized(const CanvasResizeRecord& resize, Point oldSize) {
  if (resize.stretch != 0) {
    if (oldSize.x > 0) ScaleList(vertical, static_cast<float>(resize.newWidth) / static_cast<float>(oldSize.x));
    if (oldSize.y > 0) ScaleList(horizontal, static_cast<float>(resize.newHeight) / static_cast<float>(oldSize.y));
    return kResultSuccess;
  }
  ShiftList(vertical, resize.offsetX, resize.newWidth);
  ShiftList(horizontal, resize.offsetY, resize.newHeight);
  return kResultSuccess;
}

ResultCode CGuideManager::Write(vCStream* stream) const {
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kTagGuideSet, &start);
  if (code != kResultSuccess) return code;
  // From here each write runs only while code is still success, so the first failure is the one
  // returned and the set chunk is then not ended.
  code = WriteChunkUInt32(stream, kTagGuideSetId, static_cast<uint32_t>(id));
  if (code == kResultSuccess && !name.IsEmpty()) code = WriteChunkString(stream, kTagGuideName, name);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagGuideVisible, visible != 0 ? 1 : 0);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagGuideOpacity, opacity);
  if (code == kResultSuccess) code = WriteChunkUInt32(stream, kTagGuideColour, colour);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagGuideSnap, snap != 0 ? 1 : 0);
  for (int32_t i = 0; code == kResultSuccess && i < horizontal.count; ++i)
    code = WriteChunkInt32(stream, kTagGuideHorizontal, horizontal.data[i]);
  for (int32_t i = 0; code == kResultSuccess && i < vertical.count; ++i)
    code = WriteChunkInt32(stream, kTagGuideVertical, vertical.data[i]);
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

ResultCode CGuideManager::Read(vCStream* stream) {
  // The guide chunks add to the lists one at a time, so old guides must go first or they would mix
  // with those read.
  Clear(0);
  return ReadChunks(stream, 0);
}

ResultCode CGuideManager::ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) {
  ResultCode error = kResultSuccess;
  ChunkFieldCheck field(&error, payloadSize);
  int32_t value = 0;
  switch (static_cast<uint32_t>(tag)) {
    case kTagGuideSetId:
      if (!field.Need(4) || !field.Keep(stream->ReadInt32(value))) return error;
      id = value;
      // Moves the counter past a stored id so that the next new set does not repeat it: reading 7
      // while the counter is 3 makes it 8. The upper bound keeps value + 1 from overflowing.
      if (value >= GuideSetIdCounter && value < INT32_MAX) GuideSetIdCounter = value + 1;
      return kResultSuccess;
    case kTagGuideName:
      return ReadNameChunk(stream, payloadSize, &name);
    case kTagGuideVisible:
    case kTagGuideSnap:
      if (!field.Need(4) || !field.Keep(stream->ReadInt32(value))) return error;
      (static_cast<uint32_t>(tag) == kTagGuideVisible ? visible : snap) = value != 0 ? 1 : 0;
      return kResultSuccess;
    case kTagGuideOpacity: {
      float stored = 0.0f;
      if (!field.Need(4) || !field.Keep(stream->ReadFloat(stored))) return error;
      // NaN is tested first because std::clamp would let it through. A stored 1.5 becomes 1.
      opacity = std::isnan(stored) ? 0.0f : std::clamp(stored, 0.0f, 1.0f);
      return kResultSuccess;
    }
    case kTagGuideColour: {
      uint32_t stored = 0;
      if (!field.Need(4) || !field.Keep(stream->ReadUInt32(stored))) return error;
      // The top byte is forced to full, so 0x00336699 becomes 0xFF336699; opacity is a field of
      // its own.
      colour = stored | 0xFF000000u;
      return kResultSuccess;
    }
    case kTagGuideHorizontal:
    case kTagGuideVertical:
      if (!field.Need(4) || !field.Keep(stream->ReadInt32(value))) return error;
      // A guide that cannot be kept is dropped; the rest of the set still reads.
      (void)AddGuide(static_cast<uint32_t>(tag) == kTagGuideHorizontal ? kGuideHorizontal : kGuideVertical, value,
                     0);
      return kResultSuccess;
    // An unknown tag counts as success, so a set with additional fields still loads.
    default:
      return kResultSuccess;
  }
}

// ---- perspective guides ----

CPerspectiveManager::CPerspectiveManager() : id(TakeSetId(PerspectiveSetIdCounter)) {}

// Copies plain settings only, so nothing here can fail; the id stays the target's own.
ResultCode CPerspectiveManager::CopyFrom(const CPerspectiveManager& other) {
  if (&other == this) return kResultSuccess;
  name = other.name;
  opacity = other.opacity;
  colour = other.colour;
  visible = other.visible;
  snap = other.snap;
  mode = other.mode;
  return kResultSuccess;
}

ResultCode CPerspectiveManager::Write(vCStream* stream) const {
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kTagPerspectiveSet, &start);
  if (code != kResultSuccess) return code;
  code = WriteChunkUInt32(stream, kTagPerspectiveSetId, static_cast<uint32_t>(id));
  // An empty name gets no chunk at all.
  if (code == kResultSuccess && !name.IsEmpty()) code = WriteChunkString(stream, kTagPerspectiveName, name);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagPerspectiveVisible, visible != 0 ? 1 : 0);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagPerspectiveOpacity, opacity);
  if (code == kResultSuccess) code = WriteChunkUInt32(stream, kTagPerspectiveColour, colour);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagPerspectiveSnap, snap != 0 ? 1 : 0);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagPerspectiveMode, mode);
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

// Nothing is cleared beforehand: a field whose chunk is absent keeps its present value.
ResultCode CPerspectiveManager::Read(vCStream* stream) { return ReadChunks(stream, 0); }

ResultCode CPerspectiveManager::ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) {
  ResultCode error = kResultSuccess;
  ChunkFieldCheck field(&error, payloadSize);
  int32_t value = 0;
  switch (static_cast<uint32_t>(tag)) {
    case kTagPerspectiveSetId:
      if (!field.Need(4) || !field.Keep(stream->ReadInt32(value))) return error;
      id = value;
      return kResultSuccess;
    case kTagPerspectiveName:
      return ReadNameChunk(stream, payloadSize, &name);
    case kTagPerspectiveVisible:
    case kTagPerspectiveSnap:
      if (!field.Need(4) || !field.Keep(stream->ReadInt32(value))) return error;
      (static_cast<uint32_t>(tag) == kTagPerspectiveVisible ? visible : snap) = value != 0 ? 1 : 0;
      return kResultSuccess;
    case kTagPerspectiveOpacity: {
      float stored = 0.0f;
      if (!field.Need(4) || !field.Keep(stream->ReadFloat(stored))) return error;
      opacity = std::isnan(stored) ? 0.0f : std::clamp(stored, 0.0f, 1.0f);
      return kResultSuccess;
    }
    case kTagPerspectiveColour: {
      uint32_t stored = 0;
      if (!field.Need(4) || !field.Keep(stream->ReadUInt32(stored))) return error;
      colour = stored | 0xFF000000u;
      return kResultSuccess;
    }
    case kTagPerspectiveMode:
      if (!field.Need(4) || !field.Keep(stream->ReadInt32(value))) return error;
      // Stored modes are brought into 0 to 5, so a 9 becomes 5 and a negative one 0.
      mode = std::clamp(value, 0, 5);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}
