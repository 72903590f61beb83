// The tool base's render side on the main thread: the walk along the stroke's
// spline, the cross-sections and segments built from its positions (fans at
// turns, caps at corner breaks and at the ends, the single dab of a tap), and
// the rendering of one segment in row bands on a job group.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_helpers.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_services.h"
#include "framework/core/job_group.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/raster.h"
#include "platform/clock.h"

// Shared by the walks of every tool instance: the symmetryIndex whose turn it is to place the next
// dwell dab. WalkStrokePiece moves it on after each dwell dab.
int32_t DwellCounter = 0;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831853071795864769f;
// The x of a midpoint not yet set in this stroke.
constexpr float kUnsetMidpoint = -2000000000.0f;
// No band of a segment or of a grain pass is split below this many rows, and
// a segment of no more rows is not split at all.
constexpr int32_t kMinimumBandRows = 4;
constexpr int32_t kLargestUnsplitSegment = 11;
constexpr int32_t kMostBands = 16;
// The grain pass does a compare or two a cell, so its bands pay only over
// far more cells than a segment's do.
constexpr int64_t kLeastBandedGrainCells = 16 * kLeastBandedCells;
// The minimum of a grain range that found nothing yet.
constexpr int32_t kNoGrainFound = 999999999;

Vec2 PositionOf(const StrokeSample& s) { return Vec2{s.x, s.y}; }
float LengthOf(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float DistanceSquared(Vec2 a, Vec2 b) {
  const Vec2 d = SubtractVec2(a, b);
  return d.x * d.x + d.y * d.y;
}
// A zero vector stays zero.
Vec2 Normalised(Vec2 v) {
  const float length = LengthOf(v);
  return length > 0.0f ? DivideVec2(v, length) : v;
}
// A quarter turn: (1, 0) gives (0, 1). SetCurrentEdges puts the left edge on the negative side of
// the normal and the right edge on the positive side.
Vec2 NormalOf(Vec2 direction) { return Vec2{-direction.y, direction.x}; }

// Nearest, ties to even; far-off positions stay far off instead of
// overflowing the conversion.
int32_t RoundCell(float v) {
  // The negated comparison also catches NaN, which no plain comparison would, and sends it to the
  // low limit.
  if (!(v > -1e9f)) return -1000000000;
  if (v > 1e9f) return 1000000000;
  return RoundToEven(static_cast<double>(v));
}

// Only the copy is limited. EmitStrokePosition's callers bound pressure from below alone, so a
// state's point may hold a pressure above 1, and sizes are taken from this copy instead.
StrokeSample Clamped(const StrokeSample& sample) {
  StrokeSample out = sample;
  out.pressure = std::clamp(out.pressure, 0.0f, 1.0f);
  return out;
}

bool Succeeded(ResultCode code) { return code == kResultSuccess || code == kResultHandled; }

// How many bands a pass is split into, or 0 to run it on this thread.
int32_t BandCount() {
  // Two workers give 5 bands, three give 7, and eight give 17, cut to 16. A nonzero result is thus
  // at least 5, so dividing by bands - 1 in RenderSegmentLocked is sound.
  if (MultithreadingEnabled == 0 || WorkerCount < 2) return 0;
  return std::min(2 * WorkerCount + 1, kMostBands);
}

ResultCode GrainBandItem(void* tool, void* job) {
  return RunGrainRangeJob(static_cast<CToolBase*>(tool), static_cast<GrainRangeJob*>(job));
}
ResultCode SegmentBandItem(void* tool, void* job) {
  return RunSegmentBandJob(static_cast<CToolBase*>(tool), static_cast<SegmentBandJob*>(job));
}

}  // namespace

// Cuts the rectangle into row bands and samples each. With threaded false the same bands run one
// after another on this thread, so the cut does not depend on the pool.
ResultCode SampleGrainRangeInBands(CToolBase* tool, CanvasOpRecord* target, const Rect& rect, float diameter,
                                   int32_t shift, int32_t bands, int32_t least, bool threaded) {
  const int32_t rows = rect.bottom - rect.top;
  if (bands <= 1) {
    SampleGrainRange(tool, diameter, target, rect, 0, rows, shift);
    return kResultSuccess;
  }
  // The array gets its full size before the first band is queued, because the jobs hold pointers
  // to its elements.
  if (tool->grainJobs.SetCount(bands) != kResultSuccess) return kResultOutOfMemory;
  // Rounding up past rows / (bands - 1) makes the bands cover every row. With 100 rows, 16 bands
  // and a least of 4, perBand is 100 / 15 + 1 = 7, so 15 bands are used and the last one has 2
  // rows. An empty rectangle queues nothing.
  const int32_t perBand = std::max(rows / (bands - 1) + 1, least);
  WorkJob job(0xFFFFFFFFu);
  for (int32_t k = 0; k < bands && k * perBand < rows; ++k) {
    GrainRangeJob& band = tool->grainJobs.data[k];
    band = GrainRangeJob{};
    band.target = target;
    band.rect = rect;
    band.diameter = diameter;
    band.firstRow = k * perBand;
    band.rowCount = std::min(perBand, rows - k * perBand);
    band.shift = shift;
    // A band that the group refuses is sampled here, so no rows drop out of the range.
    if (!threaded || job.Queue(GrainBandItem, tool, &band) != kResultSuccess) RunGrainRangeJob(tool, &band);
  }
  // The queued bands point into the tool's grainJobs and the caller reads the range next, so all
  // of them must be done before this returns.
  job.Wait();
  job.Close();
  return kResultSuccess;
}

// Measures a new grain range into the current state and hands the one measured before it to the
// previous state, so the two states hold the ranges at the two ends of a segment.
ResultCode MeasureDabGrainRange(CToolBase* tool, CanvasOpRecord* target, const Rect& rect, float diameter,
                                int32_t shift, int32_t bands, int32_t least, bool threaded) {
  ToolStrokeState& current = tool->currentState;
  ToolStrokeState& previous = tool->previousState;
  // Saved before the reset below, since these values become the previous state's range at the end.
  const int32_t lastMinimum = current.grainMinimum;
  const int32_t lastMaximum = current.grainMaximum;
  current.grainMaximum = 0;
  current.grainMinimum = kNoGrainFound;
  if (target != nullptr && target->grainDepth != 0) {
    const ResultCode sampled = SampleGrainRangeInBands(tool, target, rect, diameter, shift, bands, least, threaded);
    if (sampled != kResultSuccess) return sampled;
  }
  // With no grain, or nothing found under the dab, the range becomes 0 to 0 instead of a minimum
  // far above the maximum.
  if (current.grainMinimum == kNoGrainFound) {
    current.grainMinimum = 0;
    current.grainMaximum = 0;
  }
  // A maximum of -1 marks a previous state without a range yet. It then takes the current one, so
  // the first segment has the same range at both ends.
  if (previous.grainMaximum == -1) {
    previous.grainMinimum = current.grainMinimum;
    previous.grainMaximum = current.grainMaximum;
  } else {
    previous.grainMinimum = lastMinimum;
    previous.grainMaximum = lastMaximum;
  }
  return kResultSuccess;
}

void MergeRect(Rect* into, const Rect& add) {
  // An empty rectangle must not take part in the minimum and maximum below, or its coordinates
  // would stretch the union towards them.
  if (add.IsEmpty()) return;
  if (into->IsEmpty()) {
    *into = add;
    return;
  }
  into->left = std::min(into->left, add.left);
  into->top = std::min(into->top, add.top);
  into->right = std::max(into->right, add.right);
  into->bottom = std::max(into->bottom, add.bottom);
}

// ---- the walk along the spline ----

void CToolBase::EmitStrokePosition(const StrokePoint& point, int32_t chord, int32_t dwell) {
  // The window of three positions moves on by one. The direction is taken towards the oldest of
  // them, so painting runs behind the walk and a corner is known before it is reached.
  // currentState.point is read here but not set.
  lookAheadPoints[0] = lookAheadPoints[1];
  lookAheadPoints[1] = lookAheadPoints[2];
  lookAheadPoints[2] = point;
  StrokePoint& oldest = lookAheadPoints[0];
  StrokePoint& middle = lookAheadPoints[1];
  StrokePoint& newest = lookAheadPoints[2];

  // The three turn back at the middle one: sharper than a right angle.
  const float first = DistanceSquared(PositionOf(oldest), PositionOf(middle));
  const float second = DistanceSquared(PositionOf(middle), PositionOf(newest));
  // By the law of cosines the two squared sides exceed the third only when the angle at the middle
  // is below 90 degrees. (0, 0), (10, 0), (5, 5) gives 100 + 50 > 50, a corner; with (10, 10) last
  // it is 200 against 200, which is none.
  bool corner = first + second > DistanceSquared(PositionOf(oldest), PositionOf(newest));
  if (chord != 0 || dwell != 0) {
    // Positions closer than 0.01 have no dependable direction. A resting pen emits the same place
    // again and again, and that must not count as turning back.
    corner = corner && first > 0.0001f && second > 0.0001f;
  } else {
    corner = corner && segmentCount > 0;
  }
  // The mark is put on the newest position and moves down the window with it, so anyCorner holds
  // for this call and the next two, which turns off the smoothing and the inertia around the turn.
  if (corner) newest.corner = 1;

  const bool anyCorner = oldest.corner != 0 || middle.corner != 0 || newest.corner != 0;
  if (chord != 0 && dwell == 0 && !anyCorner && guided == 0) middle = MeanPoint(oldest, newest);

  previousState.direction = currentState.direction;
  const Vec2 here = PositionOf(currentState.point);
  Vec2 direction;
  bool firstSegment = false;
  if (anyCorner) {
    // At a corner the old direction is left out, so the stroke can turn at once instead of being
    // rounded off.
    direction = SubtractVec2(PositionOf(oldest), here);
  } else if (segmentCount > 0) {
    // The difference is not normalised first, so long steps outweigh the inertia and short ones
    // barely turn the stroke. With an inertia of 3, a step of length 1 at right angles turns it by
    // about 18 degrees, a step of length 9 by about 72.
    direction = AddVec2(SubtractVec2(PositionOf(oldest), here),
                        ScaleVec2(previousState.direction, GetDirectionInertia()));
  } else {
    // Before the first segment there is no earlier direction to go by, so the window's older end
    // collapses onto the middle and the direction runs from there to the newest position.
    oldest = middle;
    if (chord != 0 && dwell == 0) middle = MeanPoint(oldest, newest);
    direction = SubtractVec2(PositionOf(newest), PositionOf(oldest));
    firstSegment = true;
  }
  currentState.direction = Normalised(direction);
  // Both states' directions are unit vectors: the first segment's previous
  // direction is the current one, not the unscaled difference.
  if (firstSegment || (previousState.direction.x == 0.0f && previousState.direction.y == 0.0f))
    previousState.direction = currentState.direction;
  if (fixedAngleOn == 0) {
    // The previous normal is worked out again too, because the previous direction may just have
    // been replaced above.
    previousState.normal = NormalOf(previousState.direction);
    currentState.normal = NormalOf(currentState.direction);
  } else {
    // The previous normal has to be copied before the current one is overwritten.
    previousState.normal = currentState.normal;
    // The angle and the azimuth are in whole turns. With both at 0, a is 1.75 turns and the normal
    // is (-1, 0), whatever way the stroke runs.
    const float a = (GetFixedAngle() + 1.75f - currentState.point.azimuth) * kTwoPi;
    currentState.normal = Vec2{std::sin(a), std::cos(a)};
  }
}

// Looks for the next position on one piece of the path. The whole part of dabCount is the piece's
// first point and the fraction is how far along it the walk has come; dabDistance is the length
// covered since the last position. Returns 1 after emitting one, 0 when the piece is used up, and
// -1 when a dwell dab is due but another copy has its turn.
int32_t CToolBase::WalkStrokePiece(float zoom) {
  const int32_t last = strokePath.count - 1;
  const auto i = static_cast<int32_t>(dabCount);
  const float t = dabCount - static_cast<float>(i);
  const StrokePoint* points = strokePath.data;
  // At either end of the path the missing neighbour is replaced by the end point itself.
  StrokePoint p0 = points[std::max(i - 1, 0)];
  const StrokePoint p1 = points[i];
  const StrokePoint p2 = points[std::min(i + 1, last)];
  StrokePoint p3 = points[std::min(i + 2, last)];
  // The outer point is mirrored instead of taken from the path: p1 at (10, 0) and p2 at (20, 0)
  // put p0 at (0, 0). With both outer points mirrored, as in a guided stroke, the four lie evenly
  // on one line and the curve is the straight line from p1 to p2.
  if (p2.corner != 0 || guided != 0) p0 = StrokePoint(p1 * 2.0f - p2);
  if (p3.corner != 0 || guided != 0) p3 = StrokePoint(p2 * 2.0f - p1);

  // The outer control points at the piece's own length keep the spline from
  // overshooting.
  const Vec2 a = PositionOf(p1);
  const Vec2 b = PositionOf(p2);
  Vec2 before = PositionOf(p0);
  Vec2 after = PositionOf(p3);
  const float length = LengthOf(SubtractVec2(b, a));
  const float lengthBefore = LengthOf(SubtractVec2(a, before));
  // A neighbour on the same spot, as at the path's start, has no direction to scale and stays
  // where it is; the test also avoids dividing by zero.
  if (lengthBefore > 0.0f) before = SubtractVec2(a, ScaleVec2(SubtractVec2(a, before), length / lengthBefore));
  const float lengthAfter = LengthOf(SubtractVec2(after, b));
  if (lengthAfter > 0.0f) after = AddVec2(b, ScaleVec2(SubtractVec2(after, b), length / lengthAfter));
  const auto curve = [&](float u) { return CatmullRomPoint(before, a, b, after, u); };

  // The spacing follows the pressure where this search starts, not where the next position will
  // land.
  StrokeSample sized = p1;
  sized.pressure = std::clamp(p1.pressure + (p2.pressure - p1.pressure) * t, 0.0f, 1.0f);
  const float spacing = GetDabSpacing(GetSizeInPixels(&sized));

  const auto emitAt = [&](Vec2 at, float u, int32_t chord) {
    StrokePoint point = p2;
    point.x = at.x;
    point.y = at.y;
    point.pressure = std::max(p1.pressure + (p2.pressure - p1.pressure) * u, 0.0f);
    point.tilt = std::clamp(p1.tilt + (p2.tilt - p1.tilt) * u, 0.0f, 1.0f);
    // The copy of p2 must not pass on its corner mark: EmitStrokePosition finds corners afresh
    // from the emitted positions.
    point.penData = 0;
    point.corner = 0;
    EmitStrokePosition(point, chord, 0);
  };

  if (IsBuildUp() == 0) {
    float step = spacing;
    if (zoom > 1.0f) step = std::max(spacing / zoom, toolId == kToolOilPaint || toolId == kToolPaletteKnife ? 1.1f : 0.5f);
    // A spacing of nothing would emit the same position for ever.
    step = std::max(step, 0.01f);
    // The piece is measured as a straight line, and ahead is the next position's distance from p1.
    // With length 10, step 4 and 1 carried over, positions fall at 3 and 7; the next would be at
    // 11, so 3 is carried and the following piece starts with one at 1.
    const float ahead = step - dabDistance + t * length;
    if (length > 0.0f && ahead < length) {
      // The carried length can exceed a step that has since shrunk with pressure or zoom. The
      // position then lands on the piece's start instead of before it.
      const float u = std::max(ahead / length, 0.0f);
      dabDistance = 0.0f;
      dabCount = static_cast<float>(i) + u;
      emitAt(curve(u), u, 1);
      return 1;
    }
    dabDistance += (1.0f - t) * length;
    dabCount = static_cast<float>(i + 1);
    return 0;
  }

  // Steps of about 1/40 of a screen pixel keep the spacing even along curves
  // at any zoom.
  const float z = zoom > 0.0f ? zoom : 1.0f;
  // A short probe near the middle of the curve measures how much u one unit of length takes. On an
  // even piece of length 10 the ratio is 0.1, so at zoom 1 delta is 0.0025 and the piece takes 400
  // steps. A curve that does not move gets a huge delta and ends in one step.
  const float probe = std::max(z, 1.0f) / 10000.0f;
  const float reach = LengthOf(SubtractVec2(curve(0.375f + probe), curve(0.375f)));
  const float ratio = reach > 0.0f ? probe / reach : 1000000.0f;
  const float delta = ratio / (40.0f * z);
  float u = t;
  // On a piece with almost no length the walk starts less than one step from the end, so a single
  // pass finishes it.
  if (length < 0.0002f) u = std::max(1.0f - 0.9f * delta, 0.0f);
  Vec2 previous = curve(u);
  while (u < 1.0f) {
    u = std::min(u + delta, 1.0f);
    const Vec2 at = curve(u);
    dabDistance += LengthOf(SubtractVec2(at, previous));
    previous = at;
    if (dabDistance >= spacing) {
      dabDistance = 0.0f;
      dabCount = static_cast<float>(i) + u;
      emitAt(at, u, 0);
      return 1;
    }
  }
  dabCount = static_cast<float>(i + 1);
  if (IsBuildUpOff() == 0 && guided == 0 &&
      plat::MillisecondClock() - interpolationTimer.GetStartMilliseconds() > 3u) {
    // While the pen rests, paint builds up: one dwell dab per copy in turn.
    if (symmetryIndex != DwellCounter) return -1;
    // The dwell dab sits on the path point itself, with that point's own pressure, and takes no
    // part in the smoothing.
    dabDistance = 0.0f;
    EmitStrokePosition(p2, 0, 1);
    // With three copies the turn goes 0, 1, 2, 0. The lower limit of 1 keeps the remainder from
    // dividing by zero.
    DwellCounter = (DwellCounter + 1) % std::max(SymmetryCopyCount, 1);
    return 1;
  }
  return 0;
}

// Emits at most one position a call and returns 1 for it, so a caller can render it before asking
// for the next; 0 means the path has no more to give for now. Pieces too short to hold a position
// are passed over within the same call.
int32_t CToolBase::InterpolateStroke(CCanvas* c) {
  if (strokePath.count <= 3 && moveCount <= 3) return 0;
  const CCanvas* view = c != nullptr ? c : canvas;
  const float zoom = view != nullptr ? view->zoom : 1.0f;
  for (;;) {
    // A piece needs both its ends and a neighbour on either side, so the walk stops while only
    // three points are left.
    if (strokePath.count <= 3) return 0;
    int32_t emitted = 0;
    if (dabCount < static_cast<float>(strokePath.count - 1)) {
      emitted = WalkStrokePiece(zoom);
      if (emitted < 0) return 0;
    }
    // The path keeps one point before the piece being walked.
    if (dabCount >= 2.0f) {
      // Removing the first point moves every index down by one, so dabCount drops by one to stay
      // at the same place: 2.3 becomes 1.3.
      strokePath.RemoveAt(0);
      dabCount -= 1.0f;
    }
    if (emitted != 0) {
      // The dwell test in WalkStrokePiece counts its milliseconds from here, the last emitted
      // position.
      interpolationTimer.Reset();
      return 1;
    }
  }
}

// ---- cross-sections and segments ----

ResultCode CToolBase::RenderPiece(CanvasOpRecord* target, Rect* rect) {
  RunPipelineStep(target);
  Rect piece;
  const ResultCode code = RenderSegment(target, &piece);
  // RenderSegment clears the rectangle it is given, so each piece gets its own and is merged here.
  // This happens before the caller sees the code, so a failed piece's area is reported as well.
  MergeRect(rect, piece);
  return code;
}

void CToolBase::SetCurrentEdges(Vec2 at, float halfSize, Vec2 normal) {
  currentState.leftEdge = SubtractVec2(at, ScaleVec2(normal, halfSize));
  currentState.rightEdge = AddVec2(at, ScaleVec2(normal, halfSize));
}

ResultCode CToolBase::StrokeBegin(CanvasOpRecord* target, Rect* rect) {
  Rect changed;
  const StrokeSample here = Clamped(currentState.point);
  const StrokeSample before = Clamped(previousState.point);
  const float r1 = GetSizeInPixels(&here) / 2.0f;
  const float r0 = GetSizeInPixels(&before) / 2.0f;
  // The cap's length goes by the mean of the two half sizes: 3 and 5 give 4, and a cap factor of
  // 0.5 starts the stroke 2 behind its point. Both cross-sections use the current normal, so the
  // cap does not twist.
  const float r = (r0 + r1) / 2.0f;
  const Vec2 normal = currentState.normal;
  SetCurrentEdges(PositionOf(currentState.point), r1, normal);
  // The start cap: the stroke begins a little behind its first point.
  const Vec2 start = SubtractVec2(PositionOf(currentState.point),
                                  ScaleVec2(currentState.direction, r * GetStartCapFactor()));
  previousState.point.x = start.x;
  previousState.point.y = start.y;
  previousState.point.corner = 0;
  previousState.leftEdge = SubtractVec2(start, ScaleVec2(normal, r0));
  previousState.rightEdge = AddVec2(start, ScaleVec2(normal, r0));
  SegmentKind = kSegmentFirst;
  const ResultCode code = RenderPiece(target, &changed);
  if (rect != nullptr) *rect = changed;
  if (!Succeeded(code)) return code;
  // The phase moves on only after a piece was rendered. Ties go to the even number, so an r of 4
  // gives 9.5 and adds 10, and an r of 5 gives 10.5 and adds 10 too.
  noisePhase += static_cast<uint32_t>(RoundCell(r + 5.5f));
  return code;
}

ResultCode CToolBase::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  Rect changed;
  ResultCode code = kResultSuccess;
  SegmentKind = kSegmentMiddle;
  const StrokeSample here = Clamped(currentState.point);
  const float r = GetSizeInPixels(&here) / 2.0f;
  const Vec2 point = PositionOf(currentState.point);
  const Vec2 previousPoint = PositionOf(previousState.point);
  const Vec2 previousNormal = previousState.normal;
  const Vec2 previousDirection = previousState.direction;
  const Vec2 normal = currentState.normal;
  const Vec2 direction = currentState.direction;
  const Vec2 normalSum = AddVec2(previousNormal, normal);
  // The squared length of two summed unit normals tells the turn without any trigonometry: 4 is
  // straight on, 3.879 is 20 degrees, 3.732 is 30, 2 is a right angle and 0 is straight back.
  // Under a fixed angle it is the turn of the normals, not of the stroke.
  const float m = normalSum.x * normalSum.x + normalSum.y * normalSum.y;  // 2 + 2 cos(turn)

  if (currentState.point.corner != 0) {
    // A corner break: the old part ends with a cap, the new one starts with one.
    const float cap = r * GetCornerCapFactor();
    SegmentKind = kSegmentCornerClose;
    // The current edges still hold the last rendered cross-section at this point, so pushing them
    // along the old direction closes the old part.
    currentState.leftEdge = AddVec2(currentState.leftEdge, ScaleVec2(previousDirection, cap));
    currentState.rightEdge = AddVec2(currentState.rightEdge, ScaleVec2(previousDirection, cap));
    code = RenderPiece(target, &changed);
    if (Succeeded(code)) {
      SegmentKind = kSegmentCornerOpen;
      bristleOrder = bristleOrder != 0 ? 0 : 1;
      // Both cross-sections are set anew, the previous one a cap's length behind the point, so the
      // new part is not joined to the old one.
      SetCurrentEdges(point, r, normal);
      previousState.leftEdge = SubtractVec2(currentState.leftEdge, ScaleVec2(direction, cap));
      previousState.rightEdge = SubtractVec2(currentState.rightEdge, ScaleVec2(direction, cap));
      code = RenderPiece(target, &changed);
    }
  } else if (m < 3.732051f) {
    // A turn above 30 degrees: a fan of four pieces turning in steps.
    Vec2 middleNormal;
    Vec2 middleDirection = Normalised(AddVec2(previousDirection, direction));
    // Opposite normals cancel out, and their sum has no direction left to divide out.
    if (m > 1e-12f) {
      middleNormal = DivideVec2(normalSum, std::sqrt(m));
    } else {
      // Straight back: either way round is a half turn; take the left one.
      if (middleDirection.x == 0.0f && middleDirection.y == 0.0f) middleDirection = previousNormal;
      middleNormal = NormalOf(middleDirection);
    }
    // Halving the turn twice gives even steps: a turn of 90 degrees passes through 22.5, 45, 67.5
    // and 90.
    const Vec2 normals[4] = {Normalised(AddVec2(previousNormal, middleNormal)), middleNormal,
                             Normalised(AddVec2(middleNormal, normal)), normal};
    const Vec2 directions[4] = {Normalised(AddVec2(previousDirection, middleDirection)), middleDirection,
                                Normalised(AddVec2(middleDirection, direction)), direction};
    for (int32_t k = 0; k < 4 && Succeeded(code); ++k) {
      const Vec2 end = LerpVec2(previousPoint, static_cast<float>(k + 1) / 4.0f, point);
      // RenderSegment reads the normal and direction for the grain's box and the fold test, so
      // they are set for each piece. The last step uses the real normal, direction and point,
      // which leaves the state as the next call expects it.
      currentState.normal = normals[k];
      currentState.direction = directions[k];
      SetCurrentEdges(end, r, normals[k]);
      code = RenderPiece(target, &changed);
    }
  } else if (m < 3.8793852f) {
    // A turn of 20 to 30 degrees: two pieces through the mid normal.
    const Vec2 middleNormal = DivideVec2(normalSum, std::sqrt(m));
    const Vec2 middleDirection = Normalised(AddVec2(previousDirection, direction));
    // This normal lies three quarters of the way round. For a turn of 24 degrees the
    // cross-sections stand at 12 and then 18 degrees, and the next segment takes up the rest.
    const Vec2 turnedNormal = Normalised(AddVec2(normal, middleNormal));
    currentState.direction = Normalised(AddVec2(direction, middleDirection));
    currentState.normal = turnedNormal;
    SetCurrentEdges(LerpVec2(previousPoint, 0.5f, point), r, middleNormal);
    code = RenderPiece(target, &changed);
    if (Succeeded(code)) {
      SetCurrentEdges(point, r, turnedNormal);
      // The state gets its full direction and normal back before the last piece, because
      // EmitStrokePosition derives the next previous direction from them.
      currentState.direction = direction;
      currentState.normal = normal;
      code = RenderPiece(target, &changed);
    }
  } else {
    SetCurrentEdges(point, r, normal);
    code = RenderPiece(target, &changed);
  }
  if (rect != nullptr) *rect = changed;
  if (!Succeeded(code)) return code;
  noisePhase += static_cast<uint32_t>(RoundCell(currentState.point.pressure * 20.0f + 5.5f));
  return code;
}

ResultCode CToolBase::StrokeEnd(CanvasOpRecord* target, Rect* rect) {
  Rect changed;
  if (segmentCount == 0) {
    // A tap takes maxPressure in place of its last pressure. This has to come before the clamped
    // copy below, from which the dab's size is taken.
    currentState.point.pressure = maxPressure;
    previousState.point.pressure = maxPressure;
    strokeLength = 10000.0f;
  }
  const StrokeSample here = Clamped(currentState.point);
  const Vec2 point = PositionOf(here);
  if (segmentCount != 0) {
    const float r = GetSizeInPixels(&here) / 2.0f;
    const Vec2 direction = previousState.direction;
    const Vec2 normal = currentState.normal;
    if (toolId == kToolOilPaint && bluntEnds == 0) {
      // The oil brush ends in a point.
      currentState.leftEdge = AddVec2(point, ScaleVec2(SubtractVec2(direction, normal), 0.7f * r));
      currentState.rightEdge = AddVec2(point, ScaleVec2(AddVec2(direction, normal), 0.7f * r));
    } else {
      const Vec2 cap = ScaleVec2(direction, r * GetEndCapFactor());
      currentState.leftEdge = AddVec2(currentState.leftEdge, cap);
      currentState.rightEdge = AddVec2(currentState.rightEdge, cap);
    }
    SegmentKind = kSegmentEndCap;
  } else {
    // A tap: one square dab turned by the brush angle.
    const float r = GetDotSizeInPixels(&here) / 2.0f;
    float a = GetBrushAngle(&here);
    if (fixedAngleOn != 0) {
      previousState.normal = currentState.normal;
      const float b = (GetFixedAngle() + 1.5f - here.azimuth) * kTwoPi;
      // This is the same normal that EmitStrokePosition gets from 1.75 turns with sine and cosine:
      // the quarter turn less is made up by cosine and minus sine. across below then equals it.
      currentState.normal = Vec2{std::cos(b), -std::sin(b)};
      a = b;
    }
    // With a at 0, r at 5 and a medium factor of 1, the corners run from (-5, -5) to (5, 5) around
    // the point. The factor stretches or squeezes only the side along the stroke.
    const Vec2 across{std::cos(a), -std::sin(a)};
    const Vec2 along = ScaleVec2(Vec2{std::sin(a), std::cos(a)}, r * GetMediumFactor());
    currentState.leftEdge = AddVec2(SubtractVec2(point, ScaleVec2(across, r)), along);
    currentState.rightEdge = AddVec2(AddVec2(point, ScaleVec2(across, r)), along);
    previousState.leftEdge = SubtractVec2(currentState.leftEdge, ScaleVec2(along, 2.0f));
    previousState.rightEdge = SubtractVec2(currentState.rightEdge, ScaleVec2(along, 2.0f));
    SegmentKind = kSegmentSingleDab;
    RunPipelineStep(target);
  }
  const ResultCode code = RenderPiece(target, &changed);
  if (rect != nullptr) *rect = changed;
  if (!Succeeded(code)) return code;
  noisePhase += 500u;
  return code;
}

// ---- one segment ----

ResultCode CToolBase::RenderSegment(CanvasOpRecord* target, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  int32_t width = 0;
  int32_t height = 0;
  if (target != nullptr && target->cells != nullptr) {
    const Rect bounds = target->cells->GetMap()->GetBounds();
    width = bounds.right - bounds.left;
    height = bounds.bottom - bounds.top;
  }

  // The grain's range under the round dab at the current point.
  const StrokeSample here = Clamped(currentState.point);
  const float diameter = GetSizeInPixels(&here);
  const float r = diameter / 2.0f;
  // A size of zero paints nothing and leaves the edges, the grain range and the stroke length as
  // they were, with an empty rectangle reported.
  if (r == 0.0f) return kResultSuccess;
  const Vec2 point = PositionOf(here);
  const Vec2 along = ScaleVec2(previousState.direction, r);
  const Vec2 across = ScaleVec2(currentState.normal, r);
  // Half the width and height of the box around the turned dab: direction (0.6, 0.8), normal
  // (-0.8, 0.6) and r at 10 give 14 each way. Without cells the target's size is 0 and the box
  // comes out empty.
  const float extentX = std::fabs(along.x) + std::fabs(across.x);
  const float extentY = std::fabs(along.y) + std::fabs(across.y);
  Rect dab;
  dab.left = std::max(0, RoundCell(point.x - extentX - 1.0f));
  dab.top = std::max(0, RoundCell(point.y - extentY - 1.0f));
  dab.right = std::min(width, RoundCell(point.x + extentX + 1.0f));
  dab.bottom = std::min(height, RoundCell(point.y + extentY + 1.0f));

  {
    // The range depends on where the bands start, so they are the same at
    // any worker count; only whether they run on the pool changes.
    const int64_t dabCells = int64_t{std::max(0, dab.right - dab.left)} * std::max(0, dab.bottom - dab.top);
    const ResultCode sampled = MeasureDabGrainRange(this, target, dab, diameter, 1, kMostBands, kMinimumBandRows,
                                                    BandCount() != 0 && dabCells >= kLeastBandedGrainCells);
    if (sampled != kResultSuccess) return sampled;
  }

  const int32_t measuresInRender = MeasuresInRender();
  // The midpoint is measured either here or in RenderSegmentLocked. In the second case the length
  // is added after the render, below, so strokeLength then still excludes this segment while it is
  // painted.
  if (measuresInRender == 0) {
    currentMidpoint = LerpVec2(currentState.leftEdge, 0.5f, currentState.rightEdge);
    // The stroke's first segment measured here gets a length of 0, as both midpoints are the same.
    if (previousMidpoint.x == kUnsetMidpoint) previousMidpoint = currentMidpoint;
    segmentLength = LengthOf(SubtractVec2(currentMidpoint, previousMidpoint));
    strokeLength += segmentLength;
    previousMidpoint = currentMidpoint;
  }

  const Vec2 edges[4] = {previousState.leftEdge, previousState.rightEdge, currentState.leftEdge,
                         currentState.rightEdge};
  float minX = edges[0].x, maxX = edges[0].x, minY = edges[0].y, maxY = edges[0].y;
  for (const Vec2& e : edges) {
    minX = std::min(minX, e.x);
    maxX = std::max(maxX, e.x);
    minY = std::min(minY, e.y);
    maxY = std::max(maxY, e.y);
  }
  const Rect segment{RoundCell(minX - 2.0f), RoundCell(minY - 2.0f), RoundCell(maxX + 2.0f), RoundCell(maxY + 2.0f)};
  // Reported with its margin of two cells and not clipped to the canvas, even when nothing of it
  // lies on the canvas and the render is skipped.
  if (rect != nullptr) *rect = segment;

  const int32_t canvasWidth = canvas != nullptr ? canvas->width : width;
  const int32_t canvasHeight = canvas != nullptr ? canvas->height : height;
  if (std::max(segment.left, 0) < std::min(canvasWidth, segment.right) &&
      std::max(segment.top, 0) < std::min(canvasHeight, segment.bottom)) {
    // The snapshot is taken before the render changes the cells.
    if (canvas != nullptr) canvas->SnapshotRegion(segment);
    // Cross-sections that cross each other leave only the triangle on the
    // outer side of the crossing to paint.
    Vec2 fold;
    IntersectSegments(&fold, previousState.leftEdge, previousState.rightEdge, currentState.leftEdge,
                      currentState.rightEdge);
    int32_t kind = kQuadPlain;
    if (fold.x != kNoIntersection) {
      const Vec2 rp = previousState.rightEdge;
      const Vec2 rc = currentState.rightEdge;
      const float a1 = std::atan2(currentState.direction.y, currentState.direction.x);
      const float a2 = std::atan2(currentState.normal.y, currentState.normal.x);
      // The sign tells which side is the outer one. Going right with edges (10, -5) and (10, 5)
      // after (8, -5) and (12, 5), the fold is at (10, 0) and c is -10: the left edges move
      // forward, the right ones back, so the left side is painted.
      float c = (fold.y - rc.y) * (rp.x - rc.x) - (rp.y - rc.y) * (fold.x - rc.x);
      // Under a fixed angle the normal can lie on the other side of the direction, which reverses
      // the meaning of the sign.
      if (a1 - a2 > 0.0f && a1 - a2 < kPi) c = -c;
      kind = c > 0.0f ? kQuadFoldedRight : kQuadFoldedLeft;
    }
    const ResultCode code = RenderSegmentLocked(target, kind, fold);
    if (code != kResultSuccess) return code;
  }

  if (measuresInRender != 0) {
    strokeLength += LengthOf(SubtractVec2(currentMidpoint, previousMidpoint));
    previousMidpoint = currentMidpoint;
  }
  // The next piece starts where this one ended, which the fans and caps rely on. It also holds for
  // a piece off the canvas, so a stroke that comes back in joins up properly.
  previousState.leftEdge = currentState.leftEdge;
  previousState.rightEdge = currentState.rightEdge;
  return kResultSuccess;
}

ResultCode CToolBase::RenderSegmentLocked(CanvasOpRecord* target, int32_t kind, Vec2 foldPoint) {
  if (target == nullptr || target->cells == nullptr || target->grain == nullptr) return kResultOutOfMemory;
  const Rect bounds = target->cells->GetMap()->GetBounds();
  const int32_t height = bounds.bottom - bounds.top;
  const Vec2 lp = previousState.leftEdge;
  const Vec2 rp = previousState.rightEdge;
  const Vec2 lc = currentState.leftEdge;
  const Vec2 rc = currentState.rightEdge;
  const float minY = std::min({lp.y, rp.y, lc.y, rc.y});
  const float maxY = std::max({lp.y, rp.y, lc.y, rc.y});
  // A horizontal side takes the quad's first or last row to itself (and the
  // rasteriser then leaves that row to the neighbouring segment).
  const bool leftFlat = lp.y == lc.y;
  const bool rightFlat = rp.y == rc.y;
  const float h0 = (leftFlat && lc.y < rc.y) || (rightFlat && rc.y < lc.y) ? 0.0f : 0.5f;
  const float h1 = (leftFlat && lc.y > rc.y) || (rightFlat && rc.y > lc.y) ? 1.0f : 0.5f;
  // A row counts when its own y lies within the quad: 3.2 to 7.2 gives rows 4 to 7. With a
  // horizontal side at 3.2 nothing is added and row 3 is taken as well.
  const int32_t top = RoundCell(std::max(0.0f, minY + h0));
  const int32_t end = std::min(height, RoundCell(maxY + h1));
  if (top >= end) return kResultSuccess;

  if (MeasuresInRender() != 0) {
    currentMidpoint = LerpVec2(lc, 0.5f, rc);
    // The first segment measured here starts from the previous cross-section's midpoint, so unlike
    // in RenderSegment its length counts the start cap.
    if (previousMidpoint.x == kUnsetMidpoint) previousMidpoint = LerpVec2(lp, 0.5f, rp);
    segmentLength = LengthOf(SubtractVec2(currentMidpoint, previousMidpoint));
  }

  const float minX = std::min({lp.x, rp.x, lc.x, rc.x});
  const float maxX = std::max({lp.x, rp.x, lc.x, rc.x});
  // Done once for the whole quad, before any band starts to paint.
  BackUpProtectedTiles(target, Rect{RoundCell(minX) - 2, top, RoundCell(maxX) + 3, end});

  // The quad's area from its diagonals: the cells it covers, near enough
  // (far-off corners count as large).
  const Vec2 d1 = SubtractVec2(rc, lp);
  const Vec2 d2 = SubtractVec2(lc, rp);
  // Half the cross product of the diagonals: a 10 by 4 rectangle has (10, 4) and (10, -4), which
  // gives 40.
  const float quadArea = std::fabs(d1.x * d2.y - d1.y * d2.x) * 0.5f;
  // The comparison is false for NaN too, so only values that fit are converted.
  const int64_t area = quadArea < 1e12f ? static_cast<int64_t>(quadArea) : int64_t{1} << 40;
  const int32_t bands = BandCount();
  if (bands == 0 || end - top <= kLargestUnsplitSegment || !BandsPayFor(area)) {
    return RasteriseSegmentRows(this, target, kind, foldPoint, top, end);
  }
  if (bandJobs.SetCount(bands) != kResultSuccess) return kResultOutOfMemory;
  // Twelve rows over 16 bands would come to one row each, so the minimum makes it three bands of
  // four rows.
  const int32_t perBand = std::max((end - top) / (bands - 1) + 1, kMinimumBandRows);
  WorkJob job(0xFFFFFFFFu);
  for (int32_t k = 0; k < bands && top + k * perBand < end; ++k) {
    SegmentBandJob& band = bandJobs.data[k];
    band = SegmentBandJob{};
    band.target = target;
    band.kind = kind;
    band.foldPoint = foldPoint;
    band.firstRow = top + k * perBand;
    band.endRow = std::min(band.firstRow + perBand, end);
    // A band the group cannot take is painted here, so nothing is lost.
    if (job.Queue(SegmentBandItem, this, &band) != kResultSuccess) RunSegmentBandJob(this, &band);
  }
  // The queued bands point into bandJobs, and RenderSegment moves the edges on as soon as this
  // returns, so the group has to finish first.
  job.Wait();
  job.Close();
  return kResultSuccess;
}
