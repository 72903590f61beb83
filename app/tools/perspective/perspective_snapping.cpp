// The perspective guides' spatial questions, all on the wall mappings in view
// coordinates: which item lies under a point, where a point snaps, which
// wall holds a point and how large its perspective is there, and where a
// layer's paint lies on a wall.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_guides.h"
#include "app/canvas/canvas_stroke_services.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_base.h"
#include "app/layers/paint_layer.h"
#include "app/tools/perspective/perspective_guides.h"
#include "app/tools/transform/transform_tools.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"

namespace {

// Hit testing's fixed reaches: squared view pixels for lines, a half-width
// for vanishing points.
constexpr float kLineReach = 16.0f;
// Compared with the x and y distances separately and unsquared, unlike kLineReach, so a vanishing
// point answers in a square 18 pixels wide.
constexpr float kPointReach = 9.0f;
// Half the base of the depth handle's triangle. The height derives from it as 4.5 * sqrt(3), about
// 7.8, which makes the triangle equilateral.
constexpr float kHandleHalf = 4.5f;
// Depths beyond this count as the vanishing point itself.
constexpr float kDepthLimit = 50.0f;

Vec2 Sub(Vec2 a, Vec2 b) { return Vec2{a.x - b.x, a.y - b.y}; }
Vec2 Plus(Vec2 a, Vec2 b) { return Vec2{a.x + b.x, a.y + b.y}; }
Vec2 Times(Vec2 a, float s) { return Vec2{a.x * s, a.y * s}; }
float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float SquaredDistance(Vec2 a, Vec2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// A mapped position that exists: the mappings answer (1e20, 1e20) for none.
bool Exists(Vec2 p) { return p.x != CDistortion::kNoPoint && std::isfinite(p.x) && std::isfinite(p.y); }

// uv.x is the depth, 0 on the wall's edge and growing towards the vanishing point; uv.y runs
// across the wall from 0 to 1. A wall's cut is not considered here; IsPointInsideWall adds that.
bool OnWallArea(Vec2 uv, bool farEdgeIncluded) {
  return Exists(uv) && uv.x >= 0.0f && uv.x < kDepthLimit && uv.y >= 0.0f &&
         (farEdgeIncluded ? uv.y <= 1.0f : uv.y < 1.0f);
}

bool Crossing(Vec2 p) { return p.x != kNoIntersection && std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

using CPerspWall = CPerspectiveManager::CPerspWall;

// ---- hit testing ----

PerspectiveHit CPerspectiveManager::HitTest(Vec2 p) const {
  PerspectiveHit none;
  if (visible == 0 || canvas == nullptr) return none;
  // The selected point goes first and passes on its selected wall, so where items overlap, the
  // selection keeps the pointer.
  if (NamesVanishingPoint(selectedPoint)) {
    PerspectiveHit hit = HitTestVanishingPoint(p, selectedPoint, selectedWall);
    if (hit.kind != kPerspectiveHitNone) {
      hit.vanishingPoint = selectedPoint;
      return hit;
    }
  }
  for (int32_t i = 0; i < points.count; ++i) {
    if (i == selectedPoint) continue;
    // With -1 as the preferred wall no depth handle is tested, because only the selected wall has
    // one.
    PerspectiveHit hit = HitTestVanishingPoint(p, i, -1);
    if (hit.kind != kPerspectiveHitNone) {
      hit.vanishingPoint = i;
      return hit;
    }
  }
  Vec2 a;
  Vec2 b;
  HorizonLine(&a, &b);
  // The horizon comes last, so every point and wall item lying over it wins. The distance is to
  // the unbounded line, and 16 squared pixels means 4 pixels.
  if (DistanceToLineSquared(a, b, p) <= kLineReach) {
    none.kind = kPerspectiveHitHorizon;
  }
  return none;
}

// Gives the horizon in view coordinates, lengthened at both ends by 8 times the span between them:
// ends at x 0 and 2 become -16 and 18.
void CPerspectiveManager::HorizonLine(Vec2* a, Vec2* b) const {
  Vec2 d = Sub(horizonB, horizonA);
  // Ends less than one unit apart give no dependable direction, and coinciding ends would give a
  // line of no length, so a level direction stands in.
  if (d.x * d.x + d.y * d.y < 1.0f) d = Vec2{1.0f, 0.0f};
  *a = ViewOf(Sub(horizonA, Times(d, 8.0f)));
  *b = ViewOf(Plus(horizonB, Times(d, 8.0f)));
}

// Tests in order of priority: the point's own marker, the preferred wall's depth handle, the rest
// of that wall, then the other walls by index. The first hit wins, not the nearest. It fills in
// the kind, wall and line; HitTest adds the vanishing point's index.
PerspectiveHit CPerspectiveManager::HitTestVanishingPoint(Vec2 p, int32_t vanishingPoint, int32_t preferredWall) const {
  PerspectiveHit hit;
  if (!NamesVanishingPoint(vanishingPoint)) return hit;
  const CVanishingPoint& point = *points.data[vanishingPoint];
  const Vec2 v = ViewOf(point.location);
  if (std::fabs(p.x - v.x) <= kPointReach && std::fabs(p.y - v.y) <= kPointReach) {
    hit.kind = kPerspectiveHitVanishingPoint;
    return hit;
  }
  // The range check also turns away -1, the value for no preferred wall.
  if (preferredWall >= 0 && preferredWall < point.walls.count) {
    const CPerspWall& wall = *point.walls.data[preferredWall];
    // The depth handle: a small triangle on the middle of the edge (or of
    // the cut line), pointing away from the vanishing point.
    Vec2 from = ViewOf(wall.endA);
    Vec2 to = ViewOf(wall.endB);
    if (wall.IsCut()) {
      Vec2 coordinates;
      CutLine(wall, v, &from, &to, &coordinates);
    }
    const float length = Length(Sub(to, from));
    // The length is the divisor below, and a cut line can lie where the mapping has no point; in
    // both cases the handle is left out and the wall itself is still tested.
    if (length > 0.0f && Exists(from) && Exists(to)) {
      const Vec2 m = Times(Plus(from, to), 0.5f);
      const Vec2 n = Times(Sub(to, from), 1.0f / length);
      const Vec2 a = Sub(m, Times(n, kHandleHalf));
      const Vec2 b = Plus(m, Times(n, kHandleHalf));
      // The sign of the cross product tells on which side of the line a-b the vanishing point
      // lies, and so which of the two perpendiculars is taken.
      const Vec2 normal = Cross2D(a, b, v) > 0.0f ? Vec2{n.y, -n.x} : Vec2{-n.y, n.x};
      const Vec2 apex = Plus(m, Times(normal, kHandleHalf * std::sqrt(3.0f)));
      // The hit area is the triangle's bounding box with a margin of 1 pixel at left and top and 2
      // at right and bottom. With an upright edge whose middle is at y 250 it spans y 244.5 to
      // 256.5.
      const float left = std::min({a.x, b.x, apex.x}) - 1.0f;
      const float right = std::max({a.x, b.x, apex.x}) + 2.0f;
      const float top = std::min({a.y, b.y, apex.y}) - 1.0f;
      const float bottom = std::max({a.y, b.y, apex.y}) + 2.0f;
      const float x = std::nearbyint(p.x);
      const float y = std::nearbyint(p.y);
      if (x >= left && x <= right && y >= top && y <= bottom) {
        hit.kind = kPerspectiveHitDepthHandle;
        hit.wall = preferredWall;
        return hit;
      }
    }
    // This has to follow the handle's test: the handle sits on the edge, and the edge's own reach
    // would take most of the points near it.
    hit = HitTestWall(p, wall, v);
    if (hit.kind != kPerspectiveHitNone) {
      hit.wall = preferredWall;
      return hit;
    }
  }
  for (int32_t j = 0; j < point.walls.count; ++j) {
    if (j == preferredWall) continue;
    hit = HitTestWall(p, *point.walls.data[j], v);
    if (hit.kind != kPerspectiveHitNone) {
      hit.wall = j;
      return hit;
    }
  }
  return PerspectiveHit{};
}

// Finds the edge or one of its ends first, then the construction lines inside the wall. The wall's
// index is left for the caller to set. v must be the wall's vanishing point in view coordinates.
PerspectiveHit CPerspectiveManager::HitTestWall(Vec2 p, const CPerspWall& wall, Vec2 v) const {
  PerspectiveHit hit;
  const Vec2 a = ViewOf(wall.endA);
  const Vec2 b = ViewOf(wall.endB);
  if (DistanceToSegmentSquared(a, b, p) <= kLineReach) {
    // EndA is asked first, so on an edge so short that both ends are in reach, EndA wins. Three
    // pixels beside the middle of a long edge, 9 squared, gives the edge itself.
    hit.kind = SquaredDistance(p, a) < kLineReach   ? kPerspectiveHitEndA
               : SquaredDistance(p, b) < kLineReach ? kPerspectiveHitEndB
                                                    : kPerspectiveHitEdge;
    return hit;
  }
  if (IsPointInsideWall(wall, p, v) == 0) return hit;
  // One running best serves both lists, so a long line has to be strictly nearer than the nearest
  // depth line; on a tie the depth line stays.
  float best = kLineReach;
  for (int32_t i = 0; i < wall.depthLines.count; ++i) {
    const float d = wall.depthLines.data[i];
    const float distance = DistanceToSegmentSquared(wall.Forward(d, 0.0f), wall.Forward(d, 1.0f), p);
    if (distance < best) {
      best = distance;
      hit.kind = kPerspectiveHitDepthLine;
      hit.line = i;
    }
  }
  for (int32_t i = 0; i < wall.longLines.count; ++i) {
    // A long line starts on the edge at its stored position across the wall and ends in the
    // vanishing point.
    const float distance = DistanceToSegmentSquared(wall.Forward(0.0f, wall.longLines.data[i]), v, p);
    if (distance < best) {
      best = distance;
      hit.kind = kPerspectiveHitLongLine;
      hit.line = i;
    }
  }
  return hit;
}

// Compares depths to respect the cut: a point as deep as the cut line is still inside, a deeper
// one is not. v must be this wall's own vanishing point in view coordinates, because the cut is
// measured towards it.
int32_t CPerspectiveManager::IsPointInsideWall(const CPerspWall& wall, Vec2 p, Vec2 v) const {
  const Vec2 uv = wall.Inverse(p);
  if (!OnWallArea(uv, true)) return 0;
  if (!wall.IsCut()) return 1;
  Vec2 from;
  Vec2 to;
  Vec2 cutAt;
  CutLine(wall, v, &from, &to, &cutAt);
  return cutAt.x >= uv.x ? 1 : 0;
}

// The wall is looked up before points.data is indexed with the same number, so a pair of indices
// that names no wall answers 0.
int32_t CPerspectiveManager::IsPointOnWall(Vec2 p, int32_t vanishingPoint, int32_t wall) const {
  const CPerspWall* found = WallAt(vanishingPoint, wall);
  if (found == nullptr) return 0;
  return IsPointInsideWall(*found, p, ViewOf(points.data[vanishingPoint]->location));
}

void CPerspectiveManager::CutLine(const CPerspWall& wall, Vec2 v, Vec2* from, Vec2* to, Vec2* cutCoordinates) const {
  // An uncut wall answers with the vanishing point twice and depth 0. Callers must ask IsCut
  // before comparing with that depth, or everything behind the edge would count as cut off.
  if (!wall.IsCut()) {
    *from = v;
    *to = v;
    *cutCoordinates = Vec2{0.0f, 0.0f};
    return;
  }
  const Vec2 m = wall.Forward(0.0f, 0.5f);
  // The cut is a fraction of the way on screen from the middle of the edge to the vanishing point.
  // From (250, 250) towards (500, 166.67), a cut of 0.5 gives (375, 208.33).
  const Vec2 x = Plus(m, Times(Sub(v, m), wall.cut));
  // The fraction on screen is not a depth, so the point is mapped back to find its depth, and the
  // line is then drawn across the wall at that depth.
  const Vec2 uv = wall.Inverse(x);
  *cutCoordinates = uv;
  *from = wall.Forward(uv.x, 0.0f);
  *to = wall.Forward(uv.x, 1.0f);
}

// Searches every wall of every point and takes the one where p has the smallest depth; on a tie
// the earlier wall stays. When none holds p it returns kResultHandled and leaves the outputs
// alone. Either output pointer may be null.
ResultCode CPerspectiveManager::FindWallAt(Vec2 p, int32_t* vanishingPoint, int32_t* wall) const {
  float best = 1e23f;
  int32_t foundPoint = -1;
  int32_t foundWall = -1;
  for (int32_t i = 0; i < points.count; ++i) {
    for (int32_t j = 0; j < points.data[i]->walls.count; ++j) {
      const Vec2 uv = points.data[i]->walls.data[j]->Inverse(p);
      // The bounds are strict on all sides, so a point exactly on an edge, at depth 0, is in no
      // wall here, although OnWallArea accepts it. Cuts are ignored.
      if (!Exists(uv) || !(uv.x > 0.0f && uv.x < kDepthLimit && uv.y > 0.0f && uv.y < 1.0f)) continue;
      if (uv.x < best) {
        best = uv.x;
        foundPoint = i;
        foundWall = j;
      }
    }
  }
  if (foundPoint < 0) return kResultHandled;
  if (vanishingPoint != nullptr) *vanishingPoint = foundPoint;
  if (wall != nullptr) *wall = foundWall;
  return kResultSuccess;
}

// ---- snapping ----

void CPerspectiveManager::SnapPoint(Vec2* out, Vec2 canvasPoint, int32_t* count) {
  *count = 0;
  *out = canvasPoint;
  // The outputs are already set to the unsnapped point and a count of 0, so returning here leaves
  // the point where it was. The remembered line is kept too.
  if (snap == 0 || visible == 0 || canvas == nullptr || hover.kind == kPerspectiveHitHorizon) return;
  // Squared once, since the distances below are squared: a snap distance of 6 gives 36.
  const float reach = static_cast<float>(SnapDistance) * static_cast<float>(SnapDistance);
  // The work is done in view pixels, so the reach on screen is the same at every zoom.
  Vec2 v = canvasPoint;
  canvas->CanvasToView(&v);

  // At most one candidate of each of a wall's lines, the horizon and two
  // guides, plus the remembered one.
  vCArray<PerspectiveSnapCandidate> candidates;
  const auto add = [&](int32_t point, int32_t wall, int32_t kind, Vec2 a, Vec2 b, float distance) {
    PerspectiveSnapCandidate c;
    c.vanishingPoint = point;
    c.wall = wall;
    c.kind = kind;
    c.a = a;
    c.b = b;
    c.distance = distance;
    (void)candidates.Add(c);
  };
  // A remembered line whose two ends are the same has no direction to snap along and counts as
  // none.
  const bool remembered = snapState.kind != 0 && !(snapState.a == snapState.b);
  // It must be added before all others: the base line is later taken as index 0. Its stored
  // distance belongs to the earlier point that set it and plays no part in that choice.
  if (remembered) (void)candidates.Add(snapState);

  for (int32_t i = 0; i < points.count; ++i) {
    // While the pointer has hold of a vanishing point, none of the walls that converge on it offer
    // lines, since those lines depend on that point.
    if (hover.kind == kPerspectiveHitVanishingPoint && hover.vanishingPoint == i) continue;
    const CVanishingPoint& point = *points.data[i];
    const Vec2 w = ViewOf(point.location);
    for (int32_t j = 0; j < point.walls.count; ++j) {
      const bool hovered = hover.kind >= 1 && hover.vanishingPoint == i && hover.wall == j;
      if (hovered) continue;
      const CPerspWall& wall = *point.walls.data[j];
      const Vec2 a = ViewOf(wall.endA);
      const Vec2 b = ViewOf(wall.endB);
      // Nearest squared distance among the lines that run to the vanishing point: side lines, then
      // long lines, then the grid. Each later group must beat what the earlier ones left here.
      float best = reach;
      // a. the edge
      const float edgeDistance = DistanceToSegmentSquared(a, b, v);
      bool edgeNear = edgeDistance < reach;
      // b. the cut line
      Vec2 cutFrom;
      Vec2 cutTo;
      Vec2 cutAt{0.0f, 0.0f};
      float cutDistance = 1e23f;
      bool cutNear = false;
      if (wall.IsCut()) CutLine(wall, w, &cutFrom, &cutTo, &cutAt);
      if (wall.IsCut() && !(hover.kind == kPerspectiveHitDepthHandle && hover.vanishingPoint == i && hover.wall == j)) {
        cutDistance = DistanceToSegmentSquared(cutFrom, cutTo, v);
        cutNear = cutDistance < reach;
      }
      // c. the side lines, from each end to the vanishing point
      int32_t side = -1;  // 0 from EndA, 1 from EndB
      float sideDistance = reach;
      for (int32_t k = 0; k < 2; ++k) {
        const float d = DistanceToSegmentSquared(k == 0 ? a : b, w, v);
        if (d < best) {
          best = d;
          side = k;
          sideDistance = d;
        }
      }
      // d. nothing near and not on the wall: nothing of this wall snaps
      if (!edgeNear && !cutNear && side < 0 && IsPointInsideWall(wall, v, w) == 0) continue;
      // e. the construction lines, each list scanned while its lines come nearer
      const Vec2 uv = wall.Inverse(v);
      int32_t longLine = -1;
      // The early stop counts on a list in order of position. With distances of 30, 10, 20 and 5
      // and a reach of 36, the scan takes 10 and ends at 20, without seeing the 5.
      for (int32_t k = 0; k < wall.longLines.count; ++k) {
        const float d = DistanceToSegmentSquared(wall.Forward(0.0f, wall.longLines.data[k]), w, v);
        if (d < best) {
          best = d;
          longLine = k;
        } else if (longLine >= 0) {
          break;
        }
      }
      // Starts from the nearest of edge and cut line, so that a depth line or grid line is taken
      // only when it is closer than both.
      float depthBest = std::min({reach, edgeDistance, cutNear ? cutDistance : reach});
      int32_t depthLine = -1;
      for (int32_t k = 0; k < wall.depthLines.count; ++k) {
        const float depth = wall.depthLines.data[k];
        // Depth lines at or behind the cut are not part of the wall. They are passed over without
        // ending the scan.
        if (wall.IsCut() && !(depth < cutAt.x)) continue;
        const float d = DistanceToSegmentSquared(wall.Forward(depth, 0.0f), wall.Forward(depth, 1.0f), v);
        if (d < depthBest) {
          depthBest = d;
          depthLine = k;
        } else if (depthLine >= 0) {
          break;
        }
      }
      // f. the wall's grid; divisions of 0 draw no grid to snap to
      bool acrossWon = false;
      bool sideDropped = false;
      if (Exists(uv) && gridU > 0) {
        // Rounds the depth to the nearest grid division: with 8 divisions a depth of 0.37 becomes
        // 2.96, then 3, so 0.375.
        const float uq = std::nearbyint(uv.x * gridU) / static_cast<float>(gridU);
        const Vec2 from = wall.Forward(uq, 0.0f);
        const Vec2 to = wall.Forward(uq, 1.0f);
        const float d = DistanceToSegmentSquared(from, to, v);
        // Being under depthBest means this grid line is nearer than the edge, the cut line and any
        // depth line found, so it replaces them all as the wall's line across.
        if (Exists(from) && Exists(to) && d < depthBest && (!wall.IsCut() || uq < cutAt.x)) {
          add(i, j, kSnapAcross, from, to, d);
          acrossWon = true;
          edgeNear = false;
          cutNear = false;
          depthLine = -1;
        }
      }
      bool gridConverging = false;
      if (Exists(uv) && gridV > 0) {
        const float vq = std::nearbyint(uv.y * gridV) / static_cast<float>(gridV);
        const Vec2 from = wall.Forward(0.0f, vq);
        const float d = DistanceToSegmentSquared(from, w, v);
        // best is not lowered here. It still holds the long line's distance, which is needed only
        // when the grid offers nothing.
        if (Exists(from) && d < best) {
          add(i, j, kSnapConverging, from, w, d);
          gridConverging = true;
        }
      }
      if (!gridConverging && longLine >= 0) {
        add(i, j, kSnapConverging, wall.Forward(0.0f, wall.longLines.data[longLine]), w, best);
      }
      // Either of these lines was nearer than the side line, so the side line is no longer
      // offered.
      if (gridConverging || longLine >= 0) sideDropped = true;
      // g. what is left: a depth line, or the edge and the cut; a side line
      if (!acrossWon) {
        // A depth line got here by beating both the edge and the cut line. Without one, the edge
        // and the cut line may both be offered.
        if (depthLine >= 0) {
          const float depth = wall.depthLines.data[depthLine];
          add(i, j, kSnapAcross, wall.Forward(depth, 0.0f), wall.Forward(depth, 1.0f), depthBest);
        } else {
          if (edgeNear) add(i, j, kSnapAcross, a, b, edgeDistance);
          if (cutNear) add(i, j, kSnapAcross, cutFrom, cutTo, cutDistance);
        }
      }
      if (side >= 0 && !sideDropped) add(i, j, kSnapConverging, side == 0 ? a : b, w, sideDistance);
    }
  }

  // The horizon runs on without ends.
  Vec2 horizonFrom;
  Vec2 horizonTo;
  HorizonLine(&horizonFrom, &horizonTo);
  const float horizonDistance = DistanceToLineSquared(horizonFrom, horizonTo, v);
  // The -1 for point and wall marks a line that belongs to no wall, which lets the horizon and the
  // guides cross each other below.
  if (horizonDistance <= reach) add(-1, -1, kSnapHorizon, horizonFrom, horizonTo, horizonDistance);

  // The guides, the nearer of each orientation.
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  const CGuideManager* guides = services != nullptr ? services->GetGuideManager(canvas) : nullptr;
  if (guides != nullptr && guides->snap != 0 && guides->visible != 0) {
    GuideSnapLine lines[4];
    guides->GetNearbyGuideLines(v, &lines[0], &lines[1], &lines[2], &lines[3]);
    // The four lines come as two pairs, one for each orientation, and each pair gives at most its
    // nearer line.
    for (int32_t k = 0; k < 4; k += 2) {
      const GuideSnapLine& nearer = lines[k + 1].distance < lines[k].distance ? lines[k + 1] : lines[k];
      if (nearer.index < 0 || !(nearer.distance < reach)) continue;
      // The guide's distance is squared to compare with the other candidates: 3 becomes 9.
      add(-1, -1, kSnapGuide, Vec2{nearer.x0, nearer.y0}, Vec2{nearer.x1, nearer.y1}, nearer.distance * nearer.distance);
    }
  }

  if (candidates.count == 0) return;
  // The base line: the nearest within reach starts a stroke's line; once
  // set, the stroke keeps to it wherever it goes.
  int32_t base = 0;
  if (!remembered) {
    base = -1;
    for (int32_t k = 0; k < candidates.count; ++k) {
      // Strictly nearer only, so of equally distant lines the one added first becomes the base.
      if (candidates.data[k].distance < reach && (base < 0 || candidates.data[k].distance < candidates.data[base].distance))
        base = k;
    }
    if (base < 0) {
      ResetSnapState();
      return;
    }
    // Later calls find this line as the remembered one. It holds until ResetSnapState is called,
    // so that call has to come between two strokes.
    snapState = candidates.data[base];
  }
  const PerspectiveSnapCandidate& line = candidates.data[base];

  // The crossing of the base line with another line, the nearest in reach.
  Vec2 crossing;
  float crossingDistance = reach;
  bool crossed = false;
  for (int32_t k = 0; k < candidates.count; ++k) {
    if (k == base) continue;
    const PerspectiveSnapCandidate& other = candidates.data[k];
    const bool sameWall = line.wall >= 0 && other.vanishingPoint == line.vanishingPoint && other.wall == line.wall;
    Vec2 x;
    if (!sameWall) {
      IntersectSegments(&x, line.a, line.b, other.a, other.b);
    } else if (other.kind == line.kind) {
      // Skipping the same kind also keeps the remembered line from being crossed with itself, as
      // its wall may have offered it again in this call. Two converging lines would meet only in
      // the vanishing point they share.
      continue;
    } else {
      IntersectLines(&x, line.a, line.b, other.a, other.b);
    }
    if (!Crossing(x)) continue;
    // Measured from the pointer, not from the base line, so a crossing farther along the line than
    // the reach does not pull the point to it.
    const float d = SquaredDistance(x, v);
    if (d < crossingDistance) {
      crossingDistance = d;
      crossing = x;
      crossed = true;
    }
  }
  Vec2 result;
  // The count tells the caller how the point is held: 2 at a crossing, 1 on the base line alone, 0
  // when nothing snapped.
  if (crossed) {
    result = crossing;
    *count = 2;
  } else {
    ProjectPointOntoLine(&result, line.a, line.b, v.x, v.y);
    *count = 1;
  }
  canvas->ViewToCanvas(&result);
  *out = result;
}

void CPerspectiveManager::SnapGuidePoint(Vec2* out, Vec2 canvasPoint, int32_t* snappedX, int32_t* snappedY) {
  *snappedX = 0;
  *snappedY = 0;
  *out = canvasPoint;
  // Done before the checks, so the line of a stroke is forgotten even when snapping is off.
  ResetSnapState();
  if (snap == 0 || visible == 0 || canvas == nullptr || !(canvas->zoom > 0.0f)) return;
  // Distances here are in canvas units, so the reach is divided by the zoom: 6 pixels at zoom 2
  // are 3 units. The check above keeps zero out of the divisor.
  const float reach = static_cast<float>(SnapDistance) / canvas->zoom;
  float bestX = reach;
  float bestY = reach;
  // The two coordinates are judged on their own, so x may come from one point and y from another.
  // A distance equal to the reach does not snap.
  const auto test = [&](Vec2 canvasAt) {
    if (!Exists(canvasAt)) return;
    const float dx = std::fabs(canvasAt.x - canvasPoint.x);
    const float dy = std::fabs(canvasAt.y - canvasPoint.y);
    if (dx < bestX) {
      bestX = dx;
      out->x = canvasAt.x;
      *snappedX = 1;
    }
    if (dy < bestY) {
      bestY = dy;
      out->y = canvasAt.y;
      *snappedY = 1;
    }
  };
  const auto fromView = [&](Vec2 viewPoint) {
    // The value for no point is passed on unconverted; converting it would change it, and the test
    // for it would then miss it.
    if (!Exists(viewPoint)) return viewPoint;
    canvas->ViewToCanvas(&viewPoint);
    return viewPoint;
  };
  for (int32_t i = 0; i < points.count; ++i) {
    const CVanishingPoint& point = *points.data[i];
    test(canvas->NormalizedToCanvas(point.location));
    for (int32_t j = 0; j < point.walls.count; ++j) {
      const CPerspWall& wall = *point.walls.data[j];
      test(canvas->NormalizedToCanvas(wall.endA));
      test(canvas->NormalizedToCanvas(wall.endB));
      for (int32_t k = 0; k < wall.longLines.count; ++k) test(fromView(wall.Forward(0.0f, wall.longLines.data[k])));
      for (int32_t k = 0; k < wall.depthLines.count; ++k) {
        test(fromView(wall.Forward(wall.depthLines.data[k], 0.0f)));
        test(fromView(wall.Forward(wall.depthLines.data[k], 1.0f)));
      }
    }
  }
  ResetSnapState();
}

// ---- placing in perspective ----

float CPerspectiveManager::PerspectiveScaleAt(Vec2 p) {
  const CPerspWall* wall = WallAt(selectedPoint, selectedWall);
  // The selected wall is kept as long as it holds the point, even where another wall would be
  // nearer in depth.
  if (wall == nullptr || !OnWallArea(wall->Inverse(p), false)) {
    int32_t point = -1;
    int32_t found = -1;
    if (FindWallAt(p, &point, &found) != kResultSuccess) return 1.0f;
    if (point != selectedPoint || found != selectedWall) Select(point, found);
    wall = WallAt(point, found);
    if (wall == nullptr) return 1.0f;
  }
  const Vec2 uv = wall->Inverse(p);
  const float edge = Length(Sub(ViewOf(wall->endB), ViewOf(wall->endA)));
  const Vec2 near = wall->Forward(uv.x, 0.0f);
  const Vec2 far = wall->Forward(uv.x, 1.0f);
  // An edge with both ends together has no size to compare with.
  if (!(edge > 0.0f) || !Exists(uv) || !Exists(near) || !Exists(far)) return 1.0f;
  const float scale = Length(Sub(far, near)) / edge;
  return std::isfinite(scale) ? scale : 1.0f;
}

// Lays the quad on the selected wall, with the anchor staying at its place and the other offsets
// read as depth and position across. On failure it returns 0 with the quad unchanged; it never
// changes the selection.
int32_t CPerspectiveManager::MapQuadOntoWall(Vec2* quad, Vec2 anchor, const RRect& bounds) const {
  const CPerspWall* wall = WallAt(selectedPoint, selectedWall);
  if (wall == nullptr || quad == nullptr || canvas == nullptr) return 0;
  const float edge = Length(Sub(canvas->NormalizedToCanvas(wall->endB), canvas->NormalizedToCanvas(wall->endA)));
  // This many canvas units make one unit on the wall. With an edge of 500 and bounds 60 high, a
  // corner 20 left of and 30 above the anchor is offset by (-0.04, -0.06). Bounds higher than the
  // edge are shrunk to fit one unit.
  const float extent = std::max(edge, std::fabs(bounds.bottom - bounds.top));
  if (!(extent > 0.0f)) return 0;
  const float s = 1.0f / extent;
  Vec2 anchorView = anchor;
  canvas->CanvasToView(&anchorView);
  const Vec2 at = wall->Inverse(anchorView);
  if (!OnWallArea(at, true)) return 0;
  // The corners are gathered here and copied only at the end, so a corner without a mapped
  // position cannot leave the quad half changed.
  Vec2 mapped[4];
  for (int32_t i = 0; i < 4; ++i) {
    const Vec2 offset = Times(Sub(quad[i], anchor), s);
    Vec2 q = wall->Forward(offset.x + at.x, offset.y + at.y);
    if (!Exists(q)) return 0;
    canvas->ViewToCanvas(&q);
    mapped[i] = q;
  }
  // A quadrilateral that the mapping turned inside out is left as it was.
  if (Cross2D(quad[0], quad[1], quad[2]) * Cross2D(mapped[0], mapped[1], mapped[2]) < 0.0f) return 0;
  std::copy(mapped, mapped + 4, quad);
  return 1;
}

// Reads the sign in the stored coordinates, not in the view, so swapping EndA and EndB turns the
// answer round. With no wall selected, or the point in line with the edge, it is 0.
int32_t CPerspectiveManager::IsSelectedWallFacingAway() const {
  const CPerspWall* wall = WallAt(selectedPoint, selectedWall);
  if (wall == nullptr) return 0;
  return Cross2D(wall->endA, wall->endB, points.data[selectedPoint]->location) < 0.0f ? 1 : 0;
}

// Measures the painted cells in the wall's coordinates, then gives the enclosing box as four
// canvas corners and as an upright rectangle around its middle. It may change the selection, even
// if a later step fails. The placement is only to be used when 1 is returned, since corners are
// written one at a time.
int32_t CPerspectiveManager::FitLayerToWall(CLayer* layer, CImNav16* mask, PerspectiveBlock* placement) {
  if (TransformOverlaySwitch == 0 || layer == nullptr || placement == nullptr || canvas == nullptr) return 0;
  Rect bounds;
  layer->cells.GetPaintedBounds(&bounds);
  if (bounds.left < 0 || bounds.right <= bounds.left || bounds.bottom <= bounds.top) return 0;
  Vec2 centre{(bounds.left + bounds.right) * 0.5f, (bounds.top + bounds.bottom) * 0.5f};
  canvas->CanvasToView(&centre);
  // The selected wall stays if the centre of the paint lies on it before any cut; otherwise the
  // wall nearest in depth there is selected.
  if (IsPointOnWall(centre, selectedPoint, selectedWall) == 0) {
    int32_t point = -1;
    int32_t found = -1;
    if (FindWallAt(centre, &point, &found) != kResultSuccess) return 0;
    Select(point, found);
  }
  const CPerspWall* wall = WallAt(selectedPoint, selectedWall);
  if (wall == nullptr) return 0;

  const bool masked = mask != nullptr && mask->IsValid() != 0;
  const Rect maskRect = masked ? mask->GetRect() : Rect{0, 0, 0, 0};
  const auto excluded = [&](int32_t x, int32_t y) {
    if (!masked || x < maskRect.left || y < maskRect.top || x >= maskRect.right || y >= maskRect.bottom) return false;
    // Only mask values with a full high byte, 0xFF00 and up, leave a cell out; 0xFEFF still counts
    // it. Cells beyond the mask's rectangle are never left out.
    return (mask->GetRow(y - maskRect.top)[x - maskRect.left] >> 8) == 0xFFu;
  };
  // The limits start the wrong way round, so if no cell is counted the check after the loops fails
  // and the answer is 0.
  float uMin = 1e23f;
  float vMin = 1e23f;
  float uMax = -1e23f;
  float vMax = -1e23f;
  {
    CPaintCellNav cells(&layer->cells, &bounds);
    if (cells.IsValid() == 0) return 0;
    for (int32_t row = 0; row < cells.GetHeight(); ++row) {
      cells.BeginRow(row);
      const int32_t y = bounds.top + row;
      for (int32_t column = 0; column < cells.GetWidth(); ++column) {
        // Taken before any cell is skipped, so that the navigator moves on with the column and x
        // keeps matching the cell.
        const CPaintCell* cell = cells.Next();
        const int32_t x = bounds.left + column;
        if (cell == nullptr || cell->IsEmpty() != 0 || excluded(x, y)) continue;
        Vec2 at{static_cast<float>(x), static_cast<float>(y)};
        canvas->CanvasToView(&at);
        const Vec2 uv = wall->Inverse(at);
        if (!Exists(uv)) continue;
        uMin = std::min(uMin, uv.x);
        uMax = std::max(uMax, uv.x);
        vMin = std::min(vMin, uv.y);
        vMax = std::max(vMax, uv.y);
      }
    }
  }
  // A single painted cell has one depth and therefore no extent, and is refused here as well.
  if (!(uMax > uMin)) return 0;
  const Vec2 corners[4] = {{uMin, vMin}, {uMax, vMin}, {uMax, vMax}, {uMin, vMax}};
  for (int32_t i = 0; i < 4; ++i) {
    Vec2 q = wall->Forward(corners[i].x, corners[i].y);
    if (!Exists(q)) return 0;
    canvas->ViewToCanvas(&q);
    placement->corners[i] = q;
  }
  const float edge = Length(Sub(ViewOf(wall->endB), ViewOf(wall->endA)));
  const float width = (uMax - uMin) * edge;
  const float height = (vMax - vMin) * edge;
  Vec2 middle = wall->Forward((uMin + uMax) * 0.5f, (vMin + vMax) * 0.5f);
  if (!Exists(middle)) return 0;
  canvas->ViewToCanvas(&middle);
  const auto whole = [](float value) {
    // The clamp keeps the value within the range of int32_t, where the cast would otherwise be
    // undefined.
    return static_cast<int32_t>(std::clamp(std::nearbyint(static_cast<double>(value)), -2.0e9, 2.0e9));
  };
  placement->rect[0] = whole(middle.x - width * 0.5f);
  placement->rect[1] = whole(middle.y - height * 0.5f);
  placement->rect[2] = whole(middle.x + width * 0.5f);
  placement->rect[3] = whole(middle.y + height * 0.5f);
  return 1;
}
