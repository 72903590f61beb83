/*
 * Holds one set of perspective guides as a tree: the set owns its vanishing points, a vanishing
 * point owns its walls, and a wall owns two lists of construction lines. Positions are stored
 * relative to the canvas, with the origin at its centre and y pointing up; RebuildWallMappings
 * turns them into quads in view coordinates, so a mapping is stale once a point, an edge or a
 * stretch changes. Messages, replayed events and stored chunks all work on the same fields. Points
 * and walls are named by index, with -1 for none, and an index is checked before it is used. A
 * stored number is brought into range as it is read, but references between objects can only be
 * settled once the whole record is in.
 */
#include "app/tools/perspective/perspective_guides.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "framework/core/stream.h"
#include "framework/imaging/raster.h"

// The id the next new set will take. The constructor counts it up, and reading a stored set lifts
// it past the id found there.
int32_t PerspectiveSetIdCounter = 0;

namespace {

// Measured from the canvas centre upwards, so 1/6 lies at 0.5 - 1/6 = 1/3 of the height from the
// top: 300 pixels down on a canvas 900 high.
constexpr float kDefaultHorizon = 1.0f / 6.0f;
constexpr float kDefaultStretch = 1.0f / 3.0f;
// A record holds a chunk of a few bytes per vanishing point, wall and line,
// and each wall brings its mapping with it and is visited for every snapped
// sample: a stored set is read no further than this, far beyond what a
// painter draws, so that a made-up file can neither fill the memory nor make
// every stroke crawl.
constexpr int32_t kMaxStoredPoints = 64;
constexpr int32_t kMaxStoredWalls = 256;  // of each vanishing point
constexpr int32_t kMaxStoredLines = 256;  // of each list of each wall

// A stored value in its range; a value that is not a number takes the
// fallback.
float ClampStored(float value, float low, float high, float fallback) {
  // This test has to come first: std::clamp compares, comparisons with NaN are false, and the NaN
  // would come back unchanged. Infinities need no test, as they end up at the nearer limit.
  if (std::isnan(value)) return fallback;
  return std::clamp(value, low, high);
}

// Reading several floats of one chunk.
ResultCode ReadFloats(vCStream* stream, int64_t payloadSize, float* out, int32_t count) {
  // The whole size is checked before the first read, so a short chunk fails here instead of taking
  // bytes that belong to the next one. Four floats need 16 bytes; a longer payload is accepted and
  // its rest left unread.
  if (payloadSize < 4 * static_cast<int64_t>(count)) return kResultFileReadWriteError;
  for (int32_t i = 0; i < count; ++i) {
    const ResultCode code = stream->ReadFloat(out[i]);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode ReadWord(vCStream* stream, int64_t payloadSize, int32_t* out) {
  if (payloadSize < 4) return kResultFileReadWriteError;
  return stream->ReadInt32(*out);
}

// A list nested in the chunk whose payload starts at the stream's position;
// a payload too short to hold one is left unread.
ResultCode ReadNested(vCPersistencyUtils* element, vCStream* stream, int64_t payloadSize) {
  // Read passes a length of 0 for the set's own record, so an empty nested chunk must not be
  // handed on with that same length.
  if (payloadSize <= 0) return kResultSuccess;
  return element->ReadChunks(stream, payloadSize);
}

// A text chunk: the line up to its NUL, never longer than the payload, its
// line end and blanks dropped.
ResultCode ReadNameChunk(vCStream* stream, int64_t payloadSize, vCString* name) {
  vCString text;
  const ResultCode code = stream->ReadString(text);
  if (code != kResultSuccess) return code;
  // A character takes two bytes, so a payload of 10 bytes can hold 5 of them at most. The caller's
  // name is replaced only after the read has succeeded; a failed read leaves it alone.
  if (text.GetLength() > payloadSize / 2) text = text.Left(static_cast<int32_t>(payloadSize / 2));
  text.TrimSet(vCString(u"\t \n\r"));
  *name = text;
  return kResultSuccess;
}

ResultCode CopyFloats(vCArray<float>& to, const vCArray<float>& from) {
  // Emptying the target first means it may not be the source as well; the callers rule that out.
  // If an Add fails, the target keeps the values copied so far and the error goes up.
  to.SetCount(0);
  for (int32_t i = 0; i < from.count; ++i) {
    const ResultCode code = to.Add(from.data[i]);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Vec2 Sub(Vec2 a, Vec2 b) { return Vec2{a.x - b.x, a.y - b.y}; }
Vec2 Lerp(Vec2 a, Vec2 b, float t) { return Vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

// ---- walls ----

CPerspectiveManager::CPerspWall::CPerspWall() {
  // A new wall starts out on the unit square, so its mapping is set up before RebuildWallMappings
  // has seen the wall's real corners.
  const Vec2 square[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  (void)mapping.SetQuad(square, RRect{0.0f, 0.0f, 1.0f, 1.0f});
}

ResultCode CPerspectiveManager::CPerspWall::CopyFrom(const CPerspWall& other) {
  // Needed for more than speed: copying a wall onto itself would empty its line lists before they
  // are read.
  if (&other == this) return kResultSuccess;
  endA = other.endA;
  endB = other.endB;
  mapping = other.mapping;
  perpendicular = other.perpendicular;
  stretch = other.stretch;
  cut = other.cut;
  const ResultCode code = CopyFloats(longLines, other.longLines);
  return code != kResultSuccess ? code : CopyFloats(depthLines, other.depthLines);
}

Vec2 CPerspectiveManager::CPerspWall::Forward(float u, float v) const {
  Vec2 out;
  mapping.RectToQuad(&out, Vec2{u, v});
  return out;
}

Vec2 CPerspectiveManager::CPerspWall::Inverse(Vec2 viewPoint) const {
  Vec2 out;
  mapping.QuadToRectUnclipped(&out, viewPoint);
  return out;
}

// Writes the wall as one chunk with smaller chunks inside, one for each construction line. The
// first failure stops the later steps, and the chunk is closed only if all of them succeeded. The
// mapping is not stored, because it follows from the edge, the stretch and the vanishing points.
ResultCode CPerspectiveManager::CPerspWall::Write(vCStream* stream) const {
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kTagPerspectiveWall, &start);
  if (code == kResultSuccess) code = WriteChunkFloat4(stream, kTagWallEdge, endA.x, endA.y, endB.x, endB.y);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagWallPerpendicular, perpendicular);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagWallStretch, stretch);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagWallCut, cut);
  for (int32_t i = 0; code == kResultSuccess && i < longLines.count; ++i)
    code = WriteChunkFloat(stream, kTagWallLongLine, longLines.data[i]);
  for (int32_t i = 0; code == kResultSuccess && i < depthLines.count; ++i)
    code = WriteChunkFloat(stream, kTagWallDepthLine, depthLines.data[i]);
  return code != kResultSuccess ? code : EndChunk(stream, start);
}

// Takes one chunk from inside a wall. A field whose chunk is absent keeps the value it had, and an
// unknown tag counts as success without touching the stream.
ResultCode CPerspectiveManager::CPerspWall::ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) {
  float values[4] = {};
  int32_t word = 0;
  ResultCode code = kResultSuccess;
  switch (static_cast<uint32_t>(tag)) {
    case kTagWallEdge:
      code = ReadFloats(stream, payloadSize, values, 4);
      if (code != kResultSuccess) return code;
      endA = Vec2{ClampStored(values[0], -100.0f, 100.0f, 0.0f), ClampStored(values[1], -100.0f, 100.0f, 0.0f)};
      endB = Vec2{ClampStored(values[2], -100.0f, 100.0f, 0.0f), ClampStored(values[3], -100.0f, 100.0f, 0.0f)};
      return kResultSuccess;
    case kTagWallPerpendicular:
      code = ReadWord(stream, payloadSize, &word);
      if (code != kResultSuccess) return code;
      // Only the fixed range can be checked here, so a stored 7 becomes -1. Whether a point of
      // that index exists is settled in Read, since the point may come later in the record than
      // the wall naming it.
      perpendicular = word >= -1 && word <= 3 ? word : -1;
      return kResultSuccess;
    case kTagWallStretch:
    case kTagWallCut:
      code = ReadFloats(stream, payloadSize, values, 1);
      if (code != kResultSuccess) return code;
      if (static_cast<uint32_t>(tag) == kTagWallStretch)
        stretch = ClampStored(values[0], 0.0f, 1.0f, kDefaultStretch);
      else
        cut = ClampStored(values[0], -1.0f, 1.0f, -1.0f);
      return kResultSuccess;
    case kTagWallLongLine:
    case kTagWallDepthLine: {
      const bool isLong = static_cast<uint32_t>(tag) == kTagWallLongLine;
      vCArray<float>& list = isLong ? longLines : depthLines;
      // A full list drops further lines but reports success, so the rest of the record is still
      // read.
      if (list.count >= kMaxStoredLines) return kResultSuccess;
      code = ReadFloats(stream, payloadSize, values, 1);
      if (code != kResultSuccess) return code;
      // The two lists have different ranges: long lines lie between 0 and 1, while depth lines may
      // go well beyond 1.
      return list.Add(isLong ? ClampStored(values[0], 0.0f, 1.0f, 0.0f) : ClampStored(values[0], 0.0f, 200.0f, 0.0f));
    }
    default:
      return kResultSuccess;
  }
}

// ---- vanishing points ----

CPerspectiveManager::CVanishingPoint::~CVanishingPoint() {
  // The list holds plain pointers and the vanishing point owns the walls behind them, so they are
  // deleted before the list gives up its storage.
  for (int32_t i = 0; i < walls.count; ++i) delete walls.data[i];
  walls.Free();
}

// Appends a wall with default values. The list owns it, so the caller may fill it in but must not
// delete it. A null result means that nothing was added.
CPerspectiveManager::CPerspWall* CPerspectiveManager::CVanishingPoint::AddWall() {
  auto* wall = new CPerspWall();
  if (wall == nullptr) return nullptr;
  if (walls.Add(wall) != kResultSuccess) {
    delete wall;
    return nullptr;
  }
  return wall;
}

// An index outside the list is ignored. Otherwise the wall is destroyed, and a pointer to it
// obtained from AddWall or WallAt must not be used afterwards.
void CPerspectiveManager::CVanishingPoint::RemoveWall(int32_t index) {
  if (index < 0 || index >= walls.count) return;
  delete walls.data[index];
  walls.RemoveAt(index);
}

ResultCode CPerspectiveManager::CVanishingPoint::CopyFrom(const CVanishingPoint& other) {
  // Without this the walls would be deleted below and then copied from the same, now empty, list.
  if (&other == this) return kResultSuccess;
  location = other.location;
  for (int32_t i = 0; i < walls.count; ++i) delete walls.data[i];
  walls.Free();
  for (int32_t i = 0; i < other.walls.count; ++i) {
    CPerspWall* wall = AddWall();
    if (wall == nullptr) return kResultOutOfMemory;
    const ResultCode code = wall->CopyFrom(*other.walls.data[i]);
    // A failure leaves the walls copied so far in place, still owned by this point; the old ones
    // are already gone.
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// The walls are written between the start and the end of this chunk. That nesting is what
// ReadChunk undoes when it hands a wall chunk's payload to the new wall.
ResultCode CPerspectiveManager::CVanishingPoint::Write(vCStream* stream) const {
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kTagVanishingPoint, &start);
  if (code == kResultSuccess) code = WriteChunkFloatPair(stream, kTagVanishingPointLocation, location.x, location.y);
  for (int32_t i = 0; code == kResultSuccess && i < walls.count; ++i) code = walls.data[i]->Write(stream);
  return code != kResultSuccess ? code : EndChunk(stream, start);
}

ResultCode CPerspectiveManager::CVanishingPoint::ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) {
  switch (static_cast<uint32_t>(tag)) {
    case kTagVanishingPointLocation: {
      float values[2] = {};
      const ResultCode code = ReadFloats(stream, payloadSize, values, 2);
      if (code != kResultSuccess) return code;
      location = Vec2{ClampStored(values[0], -100.0f, 100.0f, 0.0f), ClampStored(values[1], -100.0f, 100.0f, 0.0f)};
      return kResultSuccess;
    }
    case kTagPerspectiveWall: {
      if (walls.count >= kMaxStoredWalls) return kResultSuccess;
      // The wall joins the list before its contents are read, so if the nested read fails the
      // half-filled wall is still owned and gets released with the point.
      CPerspWall* wall = AddWall();
      if (wall == nullptr) return kResultOutOfMemory;
      return ReadNested(wall, stream, payloadSize);
    }
    default:
      return kResultSuccess;
  }
}

// ---- the set ----

CPerspectiveManager::CPerspectiveManager() : id(PerspectiveSetIdCounter) {
  // Counting in unsigned arithmetic avoids signed overflow, which is undefined, when the counter
  // reaches its largest value.
  PerspectiveSetIdCounter = static_cast<int32_t>(static_cast<uint32_t>(PerspectiveSetIdCounter) + 1u);
}

CPerspectiveManager::~CPerspectiveManager() {
  ReleaseOverlay();
  RemoveVanishingPoints();
}

// Deleting a vanishing point takes its walls along, so pointers to points and walls are dead after
// this. The selection is not touched here; SetupDefault and Read clear it themselves.
void CPerspectiveManager::RemoveVanishingPoints() {
  for (int32_t i = 0; i < points.count; ++i) delete points.data[i];
  points.Free();
}

// The new point goes to the end, so its index is the count from before the call. The set owns it,
// and null means that nothing was added.
CPerspectiveManager::CVanishingPoint* CPerspectiveManager::AddVanishingPoint(Vec2 location) {
  auto* point = new CVanishingPoint();
  if (point == nullptr) return nullptr;
  point->location = location;
  if (points.Add(point) != kResultSuccess) {
    delete point;
    return nullptr;
  }
  return point;
}

// The order of the tests matters: the point has to be known to exist before its wall list is
// looked up.
bool CPerspectiveManager::NamesWall(int32_t vanishingPoint, int32_t wall) const {
  return NamesVanishingPoint(vanishingPoint) && wall >= 0 && wall < points.data[vanishingPoint]->walls.count;
}

// Gives null for -1 as well as for an index that no longer fits, so callers handle no selection
// and an outdated one in the same way.
CPerspectiveManager::CPerspWall* CPerspectiveManager::WallAt(int32_t vanishingPoint, int32_t wall) const {
  return NamesWall(vanishingPoint, wall) ? points.data[vanishingPoint]->walls.data[wall] : nullptr;
}

int32_t CPerspectiveManager::WallCount() const {
  int32_t total = 0;
  for (int32_t i = 0; i < points.count; ++i) total += points.data[i]->walls.count;
  return total;
}

// Without a canvas the stored coordinates stand in for view coordinates, so the wall geometry can
// still be computed.
Vec2 CPerspectiveManager::ViewOf(Vec2 normalised) const {
  return canvas != nullptr ? canvas->NormalizedToView(normalised) : normalised;
}

// Takes over the look, the horizon and deep copies of the points. The id, canvas, mode and
// selection stay this set's own, so the copy remains a separate set under its own id.
ResultCode CPerspectiveManager::CopyFrom(const CPerspectiveManager& other) {
  if (&other == this) return kResultSuccess;
  name = other.name;
  opacity = other.opacity;
  colour = other.colour;
  gridU = other.gridU;
  gridV = other.gridV;
  visible = other.visible;
  horizonA = other.horizonA;
  horizonB = other.horizonB;
  snap = other.snap;
  RemoveVanishingPoints();
  for (int32_t i = 0; i < other.points.count; ++i) {
    CVanishingPoint* point = AddVanishingPoint(other.points.data[i]->location);
    if (point == nullptr || point->CopyFrom(*other.points.data[i]) != kResultSuccess) break;
  }
  return kResultSuccess;
}

// With 0 only the geometry goes: the points are removed and the horizon returns to its default
// height. Any other value also hides the set, turns snapping off, and restores grid, opacity and
// name. Colour and mode survive either way, and the view is not refreshed here.
void CPerspectiveManager::Reset(int32_t full) {
  RemoveVanishingPoints();
  horizonA = Vec2{-0.5f, kDefaultHorizon};
  horizonB = Vec2{0.5f, kDefaultHorizon};
  if (full != 0) {
    visible = 0;
    snap = 0;
    gridU = 4;
    gridV = 4;
    opacity = 0.8f;
    name = vCString();
  }
}

// Kind 0 gives one vanishing point with four walls, kind 1 two points with one wall each. Kinds 2
// and 3 place the same one or two points without walls.
ResultCode CPerspectiveManager::SetupDefault(int32_t kind) {
  RemoveVanishingPoints();
  selectedPoint = -1;
  selectedWall = -1;
  horizonA = Vec2{-0.5f, kDefaultHorizon};
  horizonB = Vec2{0.5f, kDefaultHorizon};
  // Tested only after the clearing above, so an unknown kind still leaves an empty set with the
  // default horizon and no selection.
  if (kind < 0 || kind > 3) return kResultNotImplemented;
  // A canvas without a size is laid out as a square.
  const float w = canvas != nullptr && canvas->width > 0 ? static_cast<float>(canvas->width) : 1.0f;
  const float h = canvas != nullptr && canvas->height > 0 ? static_cast<float>(canvas->height) : 1.0f;
  const float height = horizonA.y;
  if (kind == 0 || kind == 2) {
    if (AddVanishingPoint(Vec2{0.0f, height}) == nullptr) return kResultOutOfMemory;
  } else {
    // Puts the points half the longer side away from the centre. A wide canvas gets 0.5, its left
    // and right borders; one of 600 by 1200 gets 1200 / 600 * 0.5 = 1.0, which is 600 pixels from
    // the centre and so outside the canvas.
    const float x = w >= h ? 0.5f : h / w * 0.5f;
    if (AddVanishingPoint(Vec2{-x, height}) == nullptr || AddVanishingPoint(Vec2{x, height}) == nullptr)
      return kResultOutOfMemory;
  }
  const auto addWall = [&](int32_t point, Vec2 a, Vec2 b) -> CPerspWall* {
    CPerspWall* wall = points.data[point]->AddWall();
    if (wall == nullptr) return nullptr;
    wall->endA = a;
    wall->endB = b;
    return wall;
  };
  if (kind == 0) {
    Vec2 edges[4][2];
    if (w >= h) {
      // The four edges form a centred square as large as the shorter side, in the order left,
      // bottom, right, top. At 1200 by 600, e is 0.25: 0.25 * 1200 and 0.5 * 600 both give 300
      // pixels from the centre. The other branch does the same with the axes swapped.
      const float e = h / w * 0.5f;
      const Vec2 sides[4][2] = {{{-e, 0.5f}, {-e, -0.5f}}, {{-e, -0.5f}, {e, -0.5f}},
                                {{e, 0.5f}, {e, -0.5f}},   {{-e, 0.5f}, {e, 0.5f}}};
      std::copy(&sides[0][0], &sides[0][0] + 8, &edges[0][0]);
    } else {
      const float e = w / h * 0.5f;
      const Vec2 sides[4][2] = {{{-0.5f, e}, {-0.5f, -e}}, {{-0.5f, -e}, {0.5f, -e}},
                                {{0.5f, e}, {0.5f, -e}},   {{-0.5f, e}, {0.5f, e}}};
      std::copy(&sides[0][0], &sides[0][0] + 8, &edges[0][0]);
    }
    float stretchOfAll = kDefaultStretch;
    for (int32_t i = 0; i < 4; ++i) {
      CPerspWall* wall = addWall(0, edges[i][0], edges[i][1]);
      if (wall == nullptr) return kResultOutOfMemory;
      // The sides of the square are equally long in pixels, so the value of the first edge serves
      // for all four and the walls reach equally deep.
      if (i == 0) stretchOfAll = StretchForEdge(*wall);
      wall->stretch = stretchOfAll;
    }
  } else if (kind == 1) {
    for (int32_t point = 0; point < 2; ++point) {
      // Both walls stand on the same upright edge in the middle of the canvas, each running from
      // it towards its own vanishing point, like the two visible sides of a box seen corner on.
      CPerspWall* wall = addWall(point, Vec2{0.0f, 0.5f}, Vec2{0.0f, -0.5f});
      if (wall == nullptr) return kResultOutOfMemory;
      wall->stretch = StretchForEdge(*wall);
    }
  }
  // Comes last because a mapping depends on the finished edge and stretch, and on the positions of
  // the vanishing points.
  RebuildWallMappings();
  return kResultSuccess;
}

float CPerspectiveManager::StretchForEdge(const CPerspWall& wall) const {
  const float w = canvas != nullptr && canvas->width > 0 ? static_cast<float>(canvas->width) : 1.0f;
  const float h = canvas != nullptr && canvas->height > 0 ? static_cast<float>(canvas->height) : 1.0f;
  // The stored units differ in length along x and y unless the canvas is square, so the edge is
  // measured in pixels. An edge as long as the shorter side gives 1 / 2.1 + 0.08, about 0.56; one
  // half as long gives about 0.32.
  const Vec2 d{(wall.endB.x - wall.endA.x) * w, (wall.endB.y - wall.endA.y) * h};
  return Length(d) / std::min(w, h) / 2.1f + 0.08f;
}

void CPerspectiveManager::RebuildWallMappings() {
  const RRect unit{0.0f, 0.0f, 1.0f, 1.0f};
  for (int32_t i = 0; i < points.count; ++i) {
    const Vec2 v = ViewOf(points.data[i]->location);
    for (int32_t j = 0; j < points.data[i]->walls.count; ++j) {
      CPerspWall* wall = points.data[i]->walls.data[j];
      const Vec2 a = ViewOf(wall->endA);
      const Vec2 b = ViewOf(wall->endB);
      // How far the far edge lies on the way to the vanishing point: stretch 0 gives 0.1, 1/3
      // gives about 0.33 and 1 gives 0.8. For a stretch between 0 and 1 the wall thus keeps some
      // depth and stops short of the point, where its far corners would fall together.
      const float s = 0.1f + 0.7f * wall->stretch;
      const Vec2 farA = Lerp(a, v, s);
      Vec2 farB = Lerp(b, v, s);
      // The far edge of a two-point wall converges on the other vanishing
      // point; an index the list does not hold names none.
      const int32_t other = wall->perpendicular;
      // The wall's own point is excluded because both lines used below would then pass through it,
      // and the far corner would land on the vanishing point itself.
      if (other >= 0 && other != i && other < points.count) {
        Vec2 crossing;
        // The far corner of side B is where the line from b to the wall's own point meets the line
        // from farA to the other point. If the lines have no usable crossing, the corner found by
        // interpolation stays.
        IntersectLines(&crossing, b, v, farA, ViewOf(points.data[other]->location));
        if (crossing.x != kNoIntersection && std::isfinite(crossing.x) && std::isfinite(crossing.y))
          farB = crossing;
      }
      // The corners go round the quad in order: near and far end of side A, then far and near end
      // of side B. Swapping two of them would make the outline cross itself.
      const Vec2 corners[4] = {a, farA, farB, b};
      // Corners that admit no mapping (a vanishing point on the edge's line)
      // leave a mapping that maps nothing: no point then lies on the wall.
      (void)wall->mapping.SetQuad(corners, unit);
    }
  }
}

void CPerspectiveManager::SetVisible(int32_t shown) {
  if (needsDefault != 0) {
    needsDefault = 0;
    // The default is built only if the first point has no wall yet, so guides that already exist
    // are kept. The count is tested first because an empty list has no first element. Clearing the
    // flag above makes this happen at most once per request.
    if (points.count == 0 || points.data[0]->walls.count == 0) (void)SetupDefault(0);
  }
  visible = shown != 0 ? 1 : 0;
  if (visible == 0) {
    // A hidden set only needs the view drawn again without it; installing the hooks is left to the
    // branch that shows it.
    if (canvas != nullptr) canvas->RefreshView();
  } else {
    (void)InstallViewHooks(1);
  }
}

void CPerspectiveManager::SetSelectedWallStretch(float value, int32_t redraw) {
  if (CPerspWall* wall = WallAt(selectedPoint, selectedWall)) wall->stretch = value;
  if (visible != 0) (void)InstallViewHooks(redraw);
}

float CPerspectiveManager::GetSelectedWallStretch() const {
  const CPerspWall* wall = WallAt(selectedPoint, selectedWall);
  return wall != nullptr ? wall->stretch : 0.0f;
}

void CPerspectiveManager::Select(int32_t vanishingPoint, int32_t wall) {
  // An unchanged selection sends no notification, so a listener that answers one by setting the
  // same pair again does not start another round.
  if (vanishingPoint == selectedPoint && wall == selectedWall) return;
  // A pair that names no wall is ignored, so this method cannot clear a selection. DeleteObject
  // and SetParameters do that by setting the fields directly.
  if (!NamesWall(vanishingPoint, wall)) return;
  selectedPoint = vanishingPoint;
  selectedWall = wall;
  NotifySelection();
}

void CPerspectiveManager::NotifySelection() {
  // The message carries the address of this local array, so a receiver has to use the pair during
  // the call and must not keep the pointer. The address travels as two halves, which HandleMessage
  // joins again.
  int32_t pair[2] = {selectedPoint, selectedWall};
  const int64_t param = ParamFromPointer(pair);
  (void)SendToBackboneFlagged(kMessagePerspectiveSelection, this, ParamLow(param), ParamHigh(param));
}

// Moves the point and turns the near edges of walls that converge on it from other vanishing
// points. The moved point's own walls keep their edges. Mappings are not rebuilt here.
void CPerspectiveManager::MoveVanishingPoint(int32_t index, Vec2 delta) {
  if (!NamesVanishingPoint(index)) return;
  const Vec2 before = points.data[index]->location;
  const Vec2 after{before.x + delta.x, before.y + delta.y};
  points.data[index]->location = after;
  for (int32_t i = 0; i < points.count; ++i) {
    if (i == index) continue;
    for (int32_t j = 0; j < points.data[i]->walls.count; ++j) {
      CPerspWall* wall = points.data[i]->walls.data[j];
      if (wall->perpendicular != index) continue;
      const float fromA = Length(Sub(wall->endA, before));
      // An edge end on the vanishing point gives no direction to keep.
      if (!(fromA > 0.0f)) continue;
      // End A stays put, and end B is placed on the line from the moved point through A, with the
      // same ratio of distances as before. With the point at (0, 0), A at (0.2, 0) and B at (0.3,
      // 0) the ratio is 1.5; moving the point to (0, 0.4) puts B at (0.3, -0.2).
      const float ratio = Length(Sub(wall->endB, before)) / fromA;
      wall->endB = Vec2{after.x + (wall->endA.x - after.x) * ratio, after.y + (wall->endA.y - after.y) * ratio};
    }
  }
}

ResultCode CPerspectiveManager::RemapForResize(const CanvasResizeRecord& resize, Point oldSize) {
  // When the picture is stretched along with the canvas, relative positions remain right and
  // nothing has to change. The size tests also keep the divisions below from dividing by zero.
  if (resize.stretch != 0 || oldSize.x <= 0 || oldSize.y <= 0 || resize.newWidth <= 0 || resize.newHeight <= 0)
    return kResultSuccess;
  const auto remap = [&](Vec2* p) {
    // Goes from relative to old pixel coordinates, adds the offset, and divides by the new size.
    // Growing a width of 1000 to 1500 with offset 250 takes x = 0 to pixel 750 and back to 0; with
    // offset 0 it becomes 500 / 1500 - 0.5, about -0.17. Pixel rows count downwards, hence the
    // reversed sign for y.
    const double px = (static_cast<double>(p->x) + 0.5) * oldSize.x + resize.offsetX;
    const double py = (0.5 - static_cast<double>(p->y)) * oldSize.y + resize.offsetY;
    p->x = static_cast<float>(px / resize.newWidth - 0.5);
    p->y = static_cast<float>(0.5 - py / resize.newHeight);
  };
  remap(&horizonA);
  remap(&horizonB);
  for (int32_t i = 0; i < points.count; ++i) {
    remap(&points.data[i]->location);
    for (int32_t j = 0; j < points.data[i]->walls.count; ++j) {
      remap(&points.data[i]->walls.data[j]->endA);
      // The stretch needs no such step, since it only sets a fraction of the way from the edge to
      // the vanishing point.
      remap(&points.data[i]->walls.data[j]->endB);
    }
  }
  return kResultSuccess;
}


// ---- the record ----

ResultCode CPerspectiveManager::Write(vCStream* stream) const {
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kTagPerspectiveSet, &start);
  if (code == kResultSuccess) code = WriteChunkUInt32(stream, kTagPerspectiveSetId, static_cast<uint32_t>(id));
  if (code == kResultSuccess && !name.IsEmpty()) code = WriteChunkString(stream, kTagPerspectiveName, name);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagPerspectiveVisible, visible != 0 ? 1 : 0);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagPerspectiveOpacity, opacity);
  if (code == kResultSuccess) code = WriteChunkUInt32(stream, kTagPerspectiveColour, colour);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagPerspectiveSnap, snap != 0 ? 1 : 0);
  if (code == kResultSuccess)
    code = WriteChunkUInt32Pair(stream, kTagPerspectiveGrid, static_cast<uint32_t>(gridU), static_cast<uint32_t>(gridV));
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagPerspectiveSelectedPoint, selectedPoint);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagPerspectiveSelectedWall, selectedWall);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagPerspectiveMode, mode);
  if (code == kResultSuccess)
    code = WriteChunkFloat4(stream, kTagPerspectiveHorizon, horizonA.x, horizonA.y, horizonB.x, horizonB.y);
  // The points go out in list order and have to: the selection and each wall's perpendicular refer
  // to them by index.
  for (int32_t i = 0; code == kResultSuccess && i < points.count; ++i) code = points.data[i]->Write(stream);
  return code != kResultSuccess ? code : EndChunk(stream, start);
}

ResultCode CPerspectiveManager::Read(vCStream* stream) {
  // Cleared so that a record without any guides stays empty, instead of being given the default
  // ones when it is next shown.
  needsDefault = 0;
  selectedPoint = -1;
  selectedWall = -1;
  storedPoint_ = -1;
  storedWall_ = -1;
  RemoveVanishingPoints();
  // If this fails, the old points are already gone, whatever was read remains, and neither the
  // selection nor the view hooks are set up.
  const ResultCode code = ReadChunks(stream, 0);
  if (code != kResultSuccess) return code;
  // A stored index may name a vanishing point the record does not hold:
  // such a wall converges on none.
  for (int32_t i = 0; i < points.count; ++i) {
    for (int32_t j = 0; j < points.data[i]->walls.count; ++j) {
      CPerspWall* wall = points.data[i]->walls.data[j];
      if (wall->perpendicular >= points.count) wall->perpendicular = -1;
    }
  }
  // The selection chunks come before the points in the record, so their values wait in the two
  // stored fields until the points exist. A pair that names no wall leaves nothing selected.
  if (NamesWall(storedPoint_, storedWall_)) {
    selectedPoint = storedPoint_;
    selectedWall = storedWall_;
  }
  return InstallViewHooks(1);
}

ResultCode CPerspectiveManager::ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) {
  float values[4] = {};
  int32_t word = 0;
  ResultCode code = kResultSuccess;
  // Reads a switch and reduces any value other than 0 to 1. The field keeps its old value if the
  // read fails.
  const auto flag = [&](int32_t* field) {
    code = ReadWord(stream, payloadSize, &word);
    if (code == kResultSuccess) *field = word != 0 ? 1 : 0;
    return code;
  };
  switch (static_cast<uint32_t>(tag)) {
    case kTagPerspectiveSetId: {
      uint32_t value = 0;
      if (payloadSize < 4) return kResultFileReadWriteError;
      code = stream->ReadUInt32(value);
      if (code != kResultSuccess) return code;
      // The stored id replaces the one given by the constructor. If the counter stands at 3 and
      // the record holds 7, the next new set gets 8.
      id = static_cast<int32_t>(value);
      // Undo records find a set by its id: a set made later must not take
      // the id of one read back.
      if (PerspectiveSetIdCounter <= id) PerspectiveSetIdCounter = static_cast<int32_t>(value + 1u);
      return kResultSuccess;
    }
    case kTagPerspectiveName:
      return ReadNameChunk(stream, payloadSize, &name);
    case kTagPerspectiveVisible:
      return flag(&visible);
    case kTagPerspectiveSnap:
      return flag(&snap);
    case kTagPerspectiveOpacity:
      code = ReadFloats(stream, payloadSize, values, 1);
      if (code == kResultSuccess) opacity = ClampStored(values[0], 0.0f, 1.0f, 0.0f);
      return code;
    case kTagPerspectiveColour: {
      uint32_t value = 0;
      if (payloadSize < 4) return kResultFileReadWriteError;
      code = stream->ReadUInt32(value);
      // The top byte is forced to full, since transparency is kept apart in the opacity:
      // 0x00336699 becomes 0xFF336699.
      if (code == kResultSuccess) colour = value | 0xFF000000u;
      return code;
    }
    case kTagPerspectiveGrid: {
      int32_t second = 0;
      code = ReadWord(stream, payloadSize, &word);
      // The first number has used 4 bytes of the payload, so only the remainder may count for the
      // second. A chunk of 4 bytes fails here, and neither division is changed.
      if (code == kResultSuccess) code = ReadWord(stream, payloadSize - 4, &second);
      if (code != kResultSuccess) return code;
      gridU = std::clamp(word, 0, 20);
      gridV = std::clamp(second, 0, 20);
      return kResultSuccess;
    }
    case kTagPerspectiveSelectedPoint:
      code = ReadWord(stream, payloadSize, &word);
      if (code == kResultSuccess) storedPoint_ = word >= -1 && word <= 3 ? word : -1;
      return code;
    case kTagPerspectiveSelectedWall:
      code = ReadWord(stream, payloadSize, &word);
      if (code == kResultSuccess) storedWall_ = word >= -1 && word <= 1000 ? word : -1;
      return code;
    case kTagPerspectiveMode:
      code = ReadWord(stream, payloadSize, &word);
      if (code == kResultSuccess) mode = std::clamp(word, 0, 5);
      return code;
    case kTagPerspectiveHorizon:
      code = ReadFloats(stream, payloadSize, values, 4);
      if (code != kResultSuccess) return code;
      horizonA = Vec2{ClampStored(values[0], -100.0f, 100.0f, -0.5f), ClampStored(values[1], -100.0f, 100.0f, 0.0f)};
      horizonB = Vec2{ClampStored(values[2], -100.0f, 100.0f, 0.5f), ClampStored(values[3], -100.0f, 100.0f, 0.0f)};
      return kResultSuccess;
    case kTagVanishingPoint: {
      if (points.count >= kMaxStoredPoints) return kResultSuccess;
      // The location is only a placeholder until the nested location chunk is read. Adding the
      // point first means the set already owns it if the nested read fails.
      CVanishingPoint* point = AddVanishingPoint(Vec2{0.0f, 0.0f});
      if (point == nullptr) return kResultOutOfMemory;
      return ReadNested(point, stream, payloadSize);
    }
    default:
      return kResultSuccess;
  }
}

// ---- messages ----

ResultCode CPerspectiveManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                              int32_t set) {
  // For most messages the parameter points to a value of the sender's: a nonzero set takes the new
  // value from there, while 0 writes the current one back. Its type depends on the message, so it
  // is cast again where it is not a list of integers.
  void* param = PointerFromParam<void>(low, high);
  auto* words = static_cast<int32_t*>(param);
  switch (message) {
    case kMessagePerspectiveEscape:
      if (dragging != 0 || changed != 0) return CancelDrag();
      return kResultSuccess;
    case kMessagePerspectiveCanvasChanged:
      // Changes of a canvas other than this set's own are ignored.
      if (canvas != nullptr && sender == canvas) return InstallViewHooks(1);
      return kResultSuccess;
    case kMessagePerspectiveSelection:
      if (words == nullptr) return kResultSuccess;
      // This set's own notification can come back here with set nonzero. It then takes the other
      // branch, which merely writes the current pair, so a notification never leads to another
      // one.
      if (set != 0 && sender != this) {
        Select(words[0], words[1]);
      } else {
        words[0] = selectedPoint;
        words[1] = selectedWall;
      }
      return kResultSuccess;
    case kMessagePerspectiveVisible:
      if (words == nullptr) return kResultSuccess;
      if (set != 0)
        SetVisible(words[0]);
      else
        words[0] = visible;
      return kResultSuccess;
    case kMessagePerspectiveGridDivisions:
      if (words == nullptr) return kResultSuccess;
      if (set != 0) {
        gridU = std::clamp(words[0], 0, 20);
        gridV = std::clamp(words[1], 0, 20);
        if (visible != 0) (void)InstallViewHooks(1);
      } else {
        words[0] = gridU;
        words[1] = gridV;
      }
      return kResultSuccess;
    case kMessagePerspectiveOpacity: {
      auto* value = static_cast<float*>(param);
      if (value == nullptr) return kResultSuccess;
      if (set != 0) {
        opacity = *value;
        if (visible != 0) (void)InstallViewHooks(1);
      } else {
        *value = ClampStored(opacity, 0.0f, 1.0f, 0.0f);
      }
      return kResultSuccess;
    }
    case kMessagePerspectiveColour: {
      auto* value = static_cast<uint32_t*>(param);
      if (value == nullptr) return kResultSuccess;
      if (set != 0) {
        colour = *value;
        if (visible != 0) (void)InstallViewHooks(1);
      } else {
        *value = colour;
      }
      return kResultSuccess;
    }
    case kMessagePerspectiveWallStretch: {
      auto* value = static_cast<float*>(param);
      if (value == nullptr) return kResultSuccess;
      if (set != 0) {
        SetSelectedWallStretch(*value, 0);
        if (visible != 0) (void)InstallViewHooks(1);
      } else {
        *value = ClampStored(GetSelectedWallStretch(), 0.0f, 1.0f, 0.0f);
      }
      return kResultSuccess;
    }
    case kMessagePerspectiveSnap:
      if (words == nullptr) return kResultSuccess;
      if (set != 0)
        snap = words[0];
      else
        words[0] = snap;
      return kResultSuccess;
    case kMessagePerspectiveReset:
      Reset(1);
      return kResultSuccess;
    case kMessagePerspectivePointCount:
      if (words != nullptr) words[0] = points.count;
      return kResultSuccess;
    case kMessagePerspectiveWallCount:
      if (words != nullptr) words[0] = WallCount();
      return kResultSuccess;
    case kMessagePerspectiveWrite:
      // Here the parameter is the stream itself. The flag keeps its sense: 0 gets the state out by
      // writing it, anything else puts a state in by reading it.
      if (param != nullptr && set == 0) (void)Write(static_cast<vCStream*>(param));
      return kResultSuccess;
    case kMessagePerspectiveRead:
      if (param != nullptr && set != 0) (void)Read(static_cast<vCStream*>(param));
      return kResultSuccess;
    case kMessagePerspectiveDocumentCurrent:
      // Only the document that this set's canvas belongs to counts; another one becoming current
      // changes nothing here.
      if (canvas == nullptr || sender == nullptr || sender != canvas->documentTarget) return kResultSuccess;
      // The default guides may be due either here or when the set is first shown. Whichever comes
      // first clears the flag, so the other does not build them again.
      if (needsDefault != 0) {
        needsDefault = 0;
        if (points.count == 0 || points.data[0]->walls.count == 0) (void)SetupDefault(0);
      }
      return InstallViewHooks(1);
    default:
      return kResultSuccess;
  }
}

// ---- replayed events ----

ResultCode CPerspectiveManager::SetHorizonHeight(Vec2 point) {
  const float y = ClampStored(point.y, -3.0f, 3.0f, 0.0f);
  // Has to be taken before the horizon is overwritten below. Raising it from 0.1 to 0.25 gives a
  // rise of 0.15, and every vanishing point moves by that much, which keeps its place relative to
  // the horizon.
  const float rise = y - horizonA.y;
  horizonA = Vec2{-0.5f, y};
  horizonB = Vec2{0.5f, y};
  for (int32_t i = 0; i < points.count; ++i) MoveVanishingPoint(i, Vec2{0.0f, rise});
  return InstallViewHooks(1);
}

ResultCode CPerspectiveManager::SetVanishingPointX(int32_t vanishingPoint, Vec2 point) {
  // An event may pass -1 to mean the selected point. If nothing is selected the index is still -1,
  // and the next test ends the call without a change.
  const int32_t index = vanishingPoint == -1 ? selectedPoint : vanishingPoint;
  if (!NamesVanishingPoint(index)) return kResultSuccess;
  const float x = ClampStored(point.x, -10.0f, 10.0f, 0.0f);
  // Only x changes, so the point keeps its height. Moving from -0.5 to 0.2 is a shift of 0.7, and
  // going through MoveVanishingPoint also adjusts the edges that converge on this point.
  MoveVanishingPoint(index, Vec2{x - points.data[index]->location.x, 0.0f});
  return InstallViewHooks(1);
}

ResultCode CPerspectiveManager::SetWall(int32_t vanishingPoint, int32_t wall, Vec2 endA, Vec2 endB, float stretch,
                                        int32_t perpendicular) {
  const int32_t index = vanishingPoint == -1 ? selectedPoint : vanishingPoint;
  if (!NamesVanishingPoint(index)) return kResultSuccess;
  // Two equal ends mean that the event carries no edge. An existing wall then keeps its edge and
  // may only get a new stretch, and no wall is added.
  const bool edge = endA.x != endB.x || endA.y != endB.y;
  if (CPerspWall* existing = WallAt(index, wall)) {
    if (edge) {
      // Measured before the ends are replaced, because the old default is needed for the
      // proportion. If the old edge has default 0.556 and stretch 0.278, the wall is at half its
      // default; a new edge with default 0.318 then gets 0.159.
      const float before = StretchForEdge(*existing);
      existing->endA = endA;
      existing->endB = endB;
      if (stretch == -1.0f) {
        // The stretch keeps its proportion to the edge's default; an edge
        // whose default was nothing has no proportion to keep.
        if (before > 0.0f) existing->stretch = StretchForEdge(*existing) * (existing->stretch / before);
      } else {
        existing->stretch = ClampStored(stretch, 0.0f, 1.0f, kDefaultStretch);
      }
    } else if (stretch != -1.0f) {
      existing->stretch = ClampStored(stretch, 0.0f, 1.0f, kDefaultStretch);
    }
  } else if (edge) {
    // Reached when the index names no wall. The new wall goes to the end of the list, whatever
    // index was passed.
    CPerspWall* added = points.data[index]->AddWall();
    if (added == nullptr) return kResultOutOfMemory;
    added->endA = endA;
    added->endB = endB;
    // For a new wall -1 means the default for its edge, as there is no earlier stretch to carry
    // over.
    added->stretch = stretch == -1.0f ? StretchForEdge(*added) : ClampStored(stretch, 0.0f, 1.0f, kDefaultStretch);
    // A wall may converge on any existing point but its own; anything else is stored as none. An
    // existing wall keeps its perpendicular, as the argument is used only here.
    added->perpendicular = NamesVanishingPoint(perpendicular) && perpendicular != index ? perpendicular : -1;
  }
  return InstallViewHooks(1);
}

ResultCode CPerspectiveManager::SetConstructionLine(int32_t vanishingPoint, int32_t wall, int32_t line,
                                                    int32_t isLong, float position) {
  // Point and wall can each be -1 for the selected one, independently of the other.
  CPerspWall* target = WallAt(vanishingPoint == -1 ? selectedPoint : vanishingPoint, wall == -1 ? selectedWall : wall);
  if (target == nullptr) return kResultSuccess;
  vCArray<float>& list = isLong != 0 ? target->longLines : target->depthLines;
  const float value = isLong != 0 ? ClampStored(position, 0.0f, 1.0f, 0.0f) : ClampStored(position, 0.0f, 80.0f, 0.0f);
  // An index in the list moves that line; any other index, negative ones included, appends a new
  // line.
  if (line >= 0 && line < list.count) {
    list.data[line] = value;
  } else if (list.Add(value) != kResultSuccess) {
    return kResultOutOfMemory;
  }
  return InstallViewHooks(1);
}

ResultCode CPerspectiveManager::DeleteObject(int32_t vanishingPoint, int32_t wall, int32_t line, int32_t isLong) {
  // Unlike the setters, this does not read -1 as the selection: such an index finds no wall and
  // nothing is deleted.
  CPerspWall* target = WallAt(vanishingPoint, wall);
  if (target == nullptr) return kResultSuccess;
  // A negative line means the whole wall. The target pointer is dead once RemoveWall returns, so
  // this branch goes on with the indices alone.
  if (line < 0) {
    points.data[vanishingPoint]->RemoveWall(wall);
    if (vanishingPoint == selectedPoint && wall == selectedWall) {
      selectedPoint = -1;
      selectedWall = -1;
      NotifySelection();
    }
  } else {
    vCArray<float>& list = isLong != 0 ? target->longLines : target->depthLines;
    // A line index past the end of the list removes nothing, but the view is still refreshed.
    if (line < list.count) list.RemoveAt(line);
  }
  return InstallViewHooks(1);
}

ResultCode CPerspectiveManager::SetParameters(float newOpacity, uint32_t newColour, int32_t newGridU,
                                              int32_t newGridV, int32_t shown, int32_t vanishingPoint, int32_t wall) {
  opacity = ClampStored(newOpacity, 0.0f, 1.0f, 0.0f);
  colour = newColour | 0xFF000000u;
  gridU = std::clamp(newGridU, 0, 20);
  gridV = std::clamp(newGridV, 0, 20);
  selectedPoint = NamesVanishingPoint(vanishingPoint) ? vanishingPoint : -1;
  // Depends on the point chosen just above: if that became -1, no wall can be named and both end
  // up unselected. A valid point with an invalid wall leaves the point selected alone.
  selectedWall = NamesWall(selectedPoint, wall) ? wall : -1;
  NotifySelection();
  // Comes after the other fields are set, because SetVisible does the refresh for both the shown
  // and the hidden case; no further call is needed here.
  SetVisible(shown);
  return kResultSuccess;
}
